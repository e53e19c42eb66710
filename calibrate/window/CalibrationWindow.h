#pragma once

#include "calibrate/CalibrationLog.h"
#include "calibrate/CalibrationMath.h"
#include "calibrate/CalibrationRun.h"
#include "history/HistoryStore.h"
#include "protocol/panels/RetranslatedTexts.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class DeviceClient;
class ErrorCurveChart;
class Line;
class LineLender;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TransactionEngine;

// The window "传感器校准": one channel in two reference baths. It borrows the main window's open port,
// shows the live resistance and temperature with the stability of the last readings, captures each
// point, shows the computed B and offset with the predicted error before anything is written, and on
// "写入" writes them with read-back, re-measures, and keeps the record: a row in the calibration log and
// a one-page certificate, which it opens in the desktop's viewer.
class CalibrationWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        QString logPath = CalibrationLog::defaultPath();
        // Every module's history, which gets each calibration; empty: none.
        QString historyPath = HistoryStore::defaultPath();
        QString certificateFolder; // default: beside the log
        std::function<void(const QUrl&)> openUrl;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    CalibrationWindow(Clock& clock, LineLender& lender, Services services, QWidget* parent = nullptr);
    ~CalibrationWindow() override;

    // What the result and record show, for tests.
    const std::optional<CalibrationMath::Result>& result() const { return m_result; }
    const std::optional<CalibrationRecord>& lastRecord() const { return m_record; }
    QString lastCertificate() const { return m_certificate; }
    CalibrationRun* run() const { return m_run.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using Text = std::function<QString()>; // a shown text, made again in a new language

    QLabel* caption(const char* source, QWidget* parent);
    void retranslate();
    void showText(QLabel* label, Text text);
    void paint(QLabel* label, Text text, const char* colour);
    QWidget* buildSetup();
    QWidget* buildLive();
    QWidget* buildResult();
    QWidget* buildWrite();

    void onStart();
    void onChannelChanged();
    void onSampled(const CalibrationRun::Live& live);
    void onSettingsRead(const ChannelSettings& settings);
    void onCapture(int index);
    void onWrite();
    void onApplied(const CalibrationRun::ApplyReport& report);
    void stopMeasuring();
    void forgetPoints();
    void recompute();
    void keepRecord(const CalibrationRun::ApplyReport& report);
    void syncButtons();
    void say(Text text, bool problem = false);
    double zeroAt() const;
    QDoubleSpinBox* referenceBox(int index) const;

    Clock& m_clock;
    LineLender& m_lender;
    Services m_services;
    Line* m_line = nullptr;
    std::unique_ptr<TransactionEngine> m_engine;
    std::unique_ptr<DeviceClient> m_client;
    std::unique_ptr<CalibrationRun> m_run;
    std::array<std::optional<CalibrationPoint>, 2> m_points;
    std::optional<CalibrationMath::Result> m_result;
    std::optional<CalibrationRecord> m_record;
    QString m_certificate;
    bool m_zeroAtEdited = false;

    QComboBox* m_channel = nullptr;
    QDoubleSpinBox* m_ref1 = nullptr;
    QDoubleSpinBox* m_ref2 = nullptr;
    QDoubleSpinBox* m_zeroAt = nullptr;
    QDoubleSpinBox* m_threshold = nullptr;
    QSpinBox* m_samples = nullptr;
    QPushButton* m_start = nullptr;
    QLabel* m_ohms = nullptr;
    QLabel* m_celsius = nullptr;
    QLabel* m_stdDev = nullptr;
    QLabel* m_stable = nullptr;
    std::array<QPushButton*, 2> m_capture{};
    std::array<QLabel*, 2> m_pointText{};
    QLabel* m_resultText = nullptr;
    ErrorCurveChart* m_chart = nullptr;
    QPushButton* m_write = nullptr;
    QLabel* m_residual = nullptr;
    QLabel* m_recordText = nullptr;
    QPushButton* m_openCertificate = nullptr;
    QLabel* m_message = nullptr;
    RetranslatedTexts m_texts{"CalibrationWindow"};
    QHash<QLabel*, Text> m_shown;
};
