#pragma once

#include "batch/BatchProfile.h"
#include "batch/UnitRecord.h"
#include "batch/UnitRecordStore.h"
#include "protocol/panels/RetranslatedTexts.h"

#include <QHash>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BatchRunner;
class MqttPublisher;
class QCheckBox;
class Clock;
class Line;
class LineLender;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "批量配置": the production loop in a window. Load a profile, press 开始, and each unit runs through
// the batch steps with its progress shown; its verdict appears large with the reason, and 下一台 starts
// the next. The units of this batch fill the table; CSV and PDF reports come from the database. The port
// is borrowed from the main window at 开始, followed to each module's new rate, and given back as it was
// at 停止 and when the window closes.
class BatchWindow : public QWidget {
    Q_OBJECT
public:
    // What the window needs from its surroundings, replaceable in tests.
    struct Services {
        // Where to save a report (empty: cancelled); a file dialog when empty.
        std::function<QString(const QString& suggestedName)> savePath;
        // Opens a file with the desktop's viewer; QDesktopServices when empty.
        std::function<bool(const QUrl&)> openUrl;
        // The MQTT settings file (broker, credentials, topic) for "发布到 MQTT"; empty: the default one.
        QString mqttSettingsPath;
    };

    BatchWindow(Clock& clock, LineLender& lender, Services services, QWidget* parent = nullptr);
    ~BatchWindow() override;

    // Loads a profile; false with the fault shown when it is refused.
    bool loadProfile(const QString& path);
    void setDatabasePath(const QString& path);

    // For tests and the menu: what the window shows.
    QPushButton* startButton() const { return m_start; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* csvButton() const { return m_csv; }
    QPushButton* pdfButton() const { return m_pdf; }
    QLabel* verdictLabel() const { return m_verdict; }
    QLabel* reasonLabel() const { return m_reason; }
    QLabel* progressLabel() const { return m_progress; }
    QLabel* profileLabel() const { return m_profileInfo; }
    QTableWidget* unitTable() const { return m_table; }
    QLineEdit* operatorEdit() const { return m_operator; }
    QLineEdit* benchEdit() const { return m_bench; }
    QCheckBox* mqttCheck() const { return m_mqtt; }
    QString batchId() const { return m_batchId; }
    // This batch's units as the database holds them.
    QVector<UnitRecord> units() { return m_store.units(m_batchId); }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    using Text = std::function<QString()>; // a shown text, made again in a new language

    void build();
    QLabel* caption(const char* source);
    void retranslate();
    void showText(QLabel* label, Text text);
    void onBrowseProfile();
    void onStart();
    void onNext();
    void onStop();
    // Ends the batch and gives the port back.
    void release();
    void onStep(BatchStep step, const QString& detail);
    std::function<QString()> stepDetail(const QString& detail) const;
    void onUnitFinished(const UnitRecord& unit);
    void onExportCsv();
    void onExportPdf();
    void showVerdict(Text text, const QString& colour, Text reason);
    void appendRow(const UnitRecord& unit);
    void fillRow(int row, const UnitRecord& unit);
    void syncButtons();
    // Where a new module answers: the profile's factory line over the main window's port.
    PortSettings factoryLine() const;
    bool startPublishing();
    QString askPath(const QString& suggested, const QString& filter);

    Clock& m_clock;
    LineLender& m_lender;
    Line* m_line = nullptr; // while borrowed
    Services m_services;
    std::optional<BatchProfile> m_profile;
    UnitRecordStore m_store;
    std::unique_ptr<BatchRunner> m_runner;
    std::unique_ptr<BatchRunner> m_settling;    // a released runner, until its engine gives the line back
    std::unique_ptr<MqttPublisher> m_publisher; // while a batch that publishes its records runs
    QString m_batchId;
    QVector<UnitRecord> m_rows; // the table's units, for their texts in a new language
    RetranslatedTexts m_texts{"BatchWindow"};
    QHash<QLabel*, Text> m_shown;

    QLineEdit* m_profilePath = nullptr;
    QPushButton* m_loadProfile = nullptr;
    QLabel* m_profileInfo = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_operator = nullptr;
    QLineEdit* m_bench = nullptr;
    QCheckBox* m_mqtt = nullptr;
    QLabel* m_port = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_stop = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_verdict = nullptr;
    QLabel* m_reason = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_csv = nullptr;
    QPushButton* m_pdf = nullptr;
};
