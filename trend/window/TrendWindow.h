#pragma once

#include "history/HistoryStore.h"
#include "mqtt/MqttSettings.h"
#include "protocol/panels/RetranslatedTexts.h"
#include "trend/SoakCriteria.h"
#include "trend/TrendRun.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class LineLender;
class PollPublisher;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QSpinBox;
class QTableWidget;
class TrendPlot;

// The window "趋势与记录": polls the chosen readings of the module on the main window's port at a chosen
// interval, plots them live, keeps their statistics, records every poll to CSV and, for a soak test, judges
// the run against the user's criteria. Everything the run does lives in TrendRun; the window sets it up,
// shows what it reports and stops it when it closes.
class TrendWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        QSettings* settings = nullptr; // where the soak criteria and the last choices are remembered
        // Asks for a record file; empty when the user cancels.
        std::function<QString(const QString& suggested)> pickRecordFile;
        std::function<QString(const QString& suggested)> pickImageFile;
        std::function<QDateTime()> now = &QDateTime::currentDateTime;
        QString recordFolder; // of the default record; empty: the user's documents folder
        // The MQTT settings file (broker, credentials, topic) for "发布到 MQTT"; empty: the default one.
        QString mqttSettingsPath;
        // Every module's history, which gets each judged soak run; empty: none.
        QString historyPath = HistoryStore::defaultPath();
    };

    // How often a fast run's plot, statistics and soak progress follow its polls.
    static constexpr int kRefreshMs = 1000;

    TrendWindow(Clock& clock, LineLender& lender, Services services, QWidget* parent = nullptr);
    ~TrendWindow() override;

    TrendRun& run() { return m_run; }
    TrendPlot* plot() const { return m_plot; }
    // What start() will do with the controls as they are.
    TrendRunSetup setupFromControls() const;
    SoakCriteria criteriaFromControls() const;
    void setRecordPath(const QString& path);
    QString recordPathText() const;
    QString verdictText() const;
    QString failureText() const;
    QString noteText() const;
    // The statistics table's cell, as shown.
    QString statisticsCell(int row, int column) const;
    void refreshPlot();
    bool exportPlot(const QString& path);

    void start();
    void stop();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildReadings();
    QWidget* buildRecording();
    QWidget* buildSoak();
    QWidget* buildPlotControls();
    void connectControls();
    QLabel* caption(const char* source);
    void retranslate();
    void showText(QLabel* label, std::function<QString()> text);
    QStringList readingNames() const;
    void loadSettings();
    void saveSettings() const;
    void showCriteria(const SoakCriteria& criteria);
    void syncControls();
    void showDefaultPath();

    void onStarted(const QString& recordPath);
    void onRefused(const QString& why);
    void onPolled(const PollRow& row);
    void onLineLost(bool lost);
    void onJudged();
    void showSoakProgress(const SoakJudge& judge, const PollRow& row);
    static QString failureLine(const SoakCriteria& criteria, const SoakFailure& failure);
    void onEnded();
    void onPickFile();
    void onExport();
    void onViewChanged();
    void onRangeChanged();
    void fillStatistics();
    void setNote(std::function<QString()> text, bool error = false);
    bool prepareMqtt();
    void startMqtt();
    void onMqttConnection(bool connected);

    Clock& m_clock;
    Services m_services;
    TrendRun m_run;
    quint32 m_lastRefresh = 0;
    QString m_chosenPath; // empty: the default name
    bool m_startRefused = false;
    RetranslatedTexts m_texts{"TrendWindow"};
    // The labels whose text is made from the run's state, made again in a new language.
    QHash<QLabel*, std::function<QString()>> m_shown;

    QCheckBox* m_ch1;
    QCheckBox* m_ch2;
    QCheckBox* m_moduleTemp;
    QComboBox* m_resolution;
    QDoubleSpinBox* m_interval;
    QPushButton* m_start;
    QPushButton* m_stop;
    QCheckBox* m_record;
    QCheckBox* m_mqtt;
    QLabel* m_mqttState;
    std::optional<MqttSettings> m_mqttSettings; // resolved when a run that publishes starts
    std::unique_ptr<PollPublisher> m_publisher;
    QLineEdit* m_path;
    QPushButton* m_pick;
    QPushButton* m_defaultPath;
    QGroupBox* m_soak;
    QDoubleSpinBox* m_duration;
    QCheckBox* m_bandOn;
    QDoubleSpinBox* m_bandReference;
    QDoubleSpinBox* m_bandTolerance;
    QCheckBox* m_withinOn;
    QDoubleSpinBox* m_within;
    QCheckBox* m_missesOn;
    QSpinBox* m_misses;
    QCheckBox* m_faultsOn;
    QSpinBox* m_faults;
    QCheckBox* m_stdDevOn;
    QDoubleSpinBox* m_stdDev;
    TrendPlot* m_plot;
    QComboBox* m_view;
    QSpinBox* m_recentMinutes;
    QCheckBox* m_autoScale;
    QDoubleSpinBox* m_rangeMin;
    QDoubleSpinBox* m_rangeMax;
    QPushButton* m_resetView;
    QPushButton* m_export;
    QTableWidget* m_table;
    QLabel* m_verdict;
    QLabel* m_failure;
    QLabel* m_note;
};
