#pragma once

#include "history/HistoryEvent.h"

#include <QString>
#include <QUrl>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class DeviceClient;
class HistoryChart;
class LineLender;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TransactionEngine;

// The window "模块档案": one module's history by its hardware ID, typed in or read from the module on
// the main window's port (borrowed for one question). The timeline in time order with its verdicts in
// colour, the module's error at each step of its chamber and soak runs over its life, the file behind
// an event, and the whole history as a PDF.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        QString historyPath; // empty: HistoryStore::defaultPath()
        // Opens a file with the desktop's viewer; QDesktopServices when empty.
        std::function<bool(const QUrl&)> openUrl;
        // Where to write the PDF (empty: cancelled); a file dialog when empty.
        std::function<QString(const QString& suggestedName)> savePath;
    };

    HistoryWindow(Clock& clock, LineLender& lender, Services services, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // Shows the module's history; false (and says so) for a malformed ID or one never seen.
    bool showModule(const QString& idText);
    const QVector<HistoryEvent>& events() const { return m_events; }
    // "批量配置", "校准", "多模块测试", "老化测试", "手动写入"
    static QString kindText(HistoryKind kind);
    HistoryChart* chart() const { return m_chart; }
    QString statusText() const;
    // Writes the shown history as PDF; false with the reason said when it cannot.
    bool writePdf(const QString& path);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void fillTable();
    void onSearch();
    void onReadId();
    void onOpenFile();
    void onExport();
    void say(const QString& text, bool problem = false);
    QString databasePath() const;

    Clock& m_clock;
    LineLender& m_lender;
    Services m_services;
    std::unique_ptr<TransactionEngine> m_engine;
    std::unique_ptr<DeviceClient> m_client;
    QVector<HistoryEvent> m_events;
    std::optional<quint16> m_moduleId;
    QLineEdit* m_id = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_readId = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_export = nullptr;
    QTableWidget* m_table = nullptr;
    HistoryChart* m_chart = nullptr;
    QLabel* m_status = nullptr;
};
