#pragma once

#include "chamber/ChamberSetup.h"
#include "protocol/panels/RetranslatedTexts.h"

#include <QWidget>

#include <functional>
#include <memory>

class ChamberRun;
class Clock;
class LineLender;
class QChartView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TransactionEngine;
class QLineSeries;
class SegmentedSeries;

// The window "多模块测试": many modules on the main window's line, polled in turn; a plot per channel
// with a series per module, a row per module with its statistics and verdict so far, the steps with
// their spread, and a PDF report.
class ChamberWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // Shows a finished report; QDesktopServices when empty.
        std::function<void(const QString& path)> openFile;
        // Where to write the report; a file dialog when empty (empty result: cancelled).
        std::function<QString()> reportPath;
        std::function<QDateTime()> now;
        // Every module's history, which gets each module's run; empty: HistoryStore::defaultPath().
        QString historyPath;
    };

    ChamberWindow(Clock& clock, LineLender& lender, Services services = {}, QWidget* parent = nullptr);
    ~ChamberWindow() override;

    // The setup the controls describe, on the lender's line.
    ChamberSetup setupFromControls() const;
    const ChamberRun* run() const { return m_run ? m_run.get() : m_finished.get(); }
    // Writes the report to path: one line per module and the plots.
    bool writeReport(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    QLabel* caption(const char* source);
    void retranslate();
    void showStatus(std::function<QString()> text);
    void onStart();
    void onStop();
    void onExport();
    void onFinished();
    void onModulesKnown();
    void onTurnaroundMeasured();
    void onCycle();
    void updateCapacity();
    void fillReferenceChoices();
    void fillTable();
    void fillSteps();
    void fillPlots();

    Clock& m_clock;
    LineLender& m_lender;
    Services m_services;
    RetranslatedTexts m_texts{"ChamberWindow"};
    std::function<QString()> m_statusText; // the status line, made again in a new language
    std::unique_ptr<TransactionEngine> m_engine;
    std::unique_ptr<ChamberRun> m_run;
    // The last run, kept for its table and report once its line is given back.
    std::unique_ptr<TransactionEngine> m_finishedEngine;
    std::unique_ptr<ChamberRun> m_finished;

    QLineEdit* m_stations = nullptr;
    QCheckBox* m_scan = nullptr;
    QSpinBox* m_interval = nullptr;
    QLabel* m_capacity = nullptr;
    QComboBox* m_reference = nullptr;
    QDoubleSpinBox* m_referenceValue = nullptr;
    QDoubleSpinBox* m_band = nullptr;
    QSpinBox* m_hold = nullptr;
    QLineEdit* m_record = nullptr;
    QDoubleSpinBox* m_stepError = nullptr;
    QSpinBox* m_maxMisses = nullptr;
    QDoubleSpinBox* m_maxStdDev = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_mark = nullptr;
    QPushButton* m_endStep = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_status = nullptr;
    QTableWidget* m_table = nullptr;
    QTableWidget* m_steps = nullptr;
    std::vector<QChartView*> m_plots;
    std::vector<std::vector<std::unique_ptr<SegmentedSeries>>> m_series; // [column][module]
};
