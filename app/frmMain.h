#pragma once

#include "detect/DetectView.h"
#include "device/PortSettings.h"
#include "protocol/FieldSource.h"
#include "protocol/panels/ControlBuilder.h"
#include "protocol/panels/GuardedComboBox.h"
#include "protocol/panels/RetranslatedTexts.h"
#include "session/RequestOutcome.h"
#include "toolkit/window/ToolWindow.h"
#include "trafficlog/MonitorLog.h"
#include "trafficlog/SessionTraffic.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMessageBox>
#include <QPalette>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AutoDetectSession;
class LanguageMenu;
class Clock;
class QAction;
class QMenu;
class QMenuBar;
class PortWatch;
class QSettings;
class QStatusBar;
class RequestSession;
class TrafficLog;
class Timer;
class ToolMenu;
class WindowWriteHistory;
class cComm;
class Frame;
struct DecodedReply;
struct FieldChange;
struct FieldUpdate;

// The tool's working window: port group, station address, parameter panels and the monitor, under a
// menu bar "工具" and above a status line that says what became of the last request. It owns the port
// object for its whole life; the exchange itself runs in a RequestSession, whose every outcome is
// logged in the monitor.
class frmMain : public QWidget, public DetectView, private FieldSource {
    Q_OBJECT
public:
    static constexpr int kPortListPollMs = 2000;

    // What the window needs from its surroundings, replaceable in tests.
    struct Services {
        QSettings* settings = nullptr; // the per-user store, section "Config"
        std::function<void(QMessageBox::Icon, const QString& title, const QString& text)> message;
        // Devices that exist but that this user may not open, to be named once at start.
        std::function<QStringList()> refusedDevices;
        // A description of the device behind a COM number, shown as the port entry's tool tip.
        std::function<QString(int port)> describePort;
        // The device behind a COM number, for the traffic log.
        std::function<QString(int port)> devicePath;
        // The traffic log's folder; empty: the window keeps no traffic log.
        QString trafficFolder;
        // The local wall time of the monitor's stamps and the traffic log; the system's when empty.
        std::function<QDateTime()> now;
        // Where to save the monitor (empty: the technician cancelled); a file dialog when empty.
        std::function<QString()> saveMonitorPath;
        // Asks for the days the traffic log keeps (nothing: cancelled); an input dialog when empty.
        std::function<std::optional<int>(int current)> askKeepDays;
        // Shows a folder in the desktop's file manager; QDesktopServices when empty.
        std::function<void(const QString& folder)> openFolder;
        // Names what is wrong with a port that fails and reopens one whose adapter comes back.
        PortWatch* portWatch = nullptr;
        // COM numbers whose device another program held when the list was made: listed all the same.
        std::function<QList<int>()> busyPorts;
        // The monitor's lines that name what holds a busy port.
        std::function<QStringList(int port)> portHolders;
        // The COM numbers that have a device now, found without opening any: watched every
        // kPortListPollMs while the port is closed, and the list made again when they change.
        std::function<QList<int>()> presentPorts;
        // The module history that confirmed writes go into; empty: they are not kept.
        QString historyPath;
        // The tool windows the menu "工具" opens, in the menu's order.
        std::vector<ToolWindow> tools;
    };

    frmMain(Clock& clock, Services services, QWidget* parent = nullptr);
    ~frmMain() override;

    void AddMonitorLine(const QString& text) override;
    void SetButtonState();
    // A request typed as text (check sequence appended), or built from the request table.
    void SendCommand(const QString& text);
    void SendCommand(const Frame& frame);
    void ParseReply();

    qint32 PendingCmd() const;
    float Nums() const;
    const QByteArray& RecvBytes() const;
    cComm& comm() const { return *m_oComm; }
    RequestSession& session() const { return *m_session; }
    Timer& timer1() const;
    // The line this window talks on. While the port is open: the COM number, rate and framing it is
    // open at (the rate and framing lists are not locked and may already show others). While it is
    // closed: what the selected entries of the port group's lists stand for. The station is the
    // address box's, 1 when it holds none or the broadcast address. The port opens with it, the
    // tool windows borrow it and the traffic log records it.
    PortSettings lineSettings() const;
    QString monitorText() const;
    // The menu "工具"; the tool windows' entries come from Services::tools.
    QMenu* toolsMenu() const { return m_toolsMenu; }
    // The monitor's context menu: the text box's own entries, then "保存记录…"; the caller owns it.
    QMenu* createMonitorMenu();
    const MonitorLog& monitorLog() const { return m_monitorLog; }
    // The tool window whose menu entry has that object name, once made; null before.
    QWidget* toolWindow(const QString& entryName) const;

    // Another window (named by borrower) polls on the open port: the port object's reading pauses, the
    // request buttons and the port's close are off, and the monitor says so; false gives it all back.
    void lendPort(bool lent, const char* borrower);
    bool portLent() const { return m_portLent; }
    // The gateway chosen in "网络连接…" for the tool windows; empty: they borrow the serial port.
    QString gatewayAddress() const;

    static QString caption();
    // The window's face in the language it speaks: SimSun in Chinese, a Latin face in English.
    static QFont defaultFont();
    static QFont windowFont(double points);
    // What a control's own point size is multiplied by in the window's face.
    static double pointScale();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* control(const QString& name) const { return m_controls.control(name); }
    template <typename T> T* get(const QString& name) const { return m_controls.get<T>(name); }
    // The COM number of the port list's selected entry; nothing when none is selected.
    std::optional<int> selectedPort() const;
    int lineComNumber() const;
    void Load();
    void connectControls();
    void fillPortList(bool atStart = true);
    // The list made again when adapters came or went; the selected port stays selected.
    void refreshPortList();
    void onPortListPoll();
    void onOpenPort();
    void onClosePort();
    void onClear();
    void onRequestButton(const QString& button);
    void onPortLost(int status);
    void onPortReopened();
    void onAutoDetect();
    void onAdvanced(bool on);
    void onOutcome(const RequestOutcome& outcome);
    void onDecoded(const DecodedReply& reply);
    void Unload();

    void buildMenuAndStatus();
    void retranslate();
    void showStatus(std::function<QString()> text);
    void buildRecordEntries();
    void startTrafficLog();
    void onSaveMonitor();
    void onOpenLogFolder();
    void onKeepDays();
    QDateTime wallTime() const;
    SessionTraffic::Line trafficLine() const;
    void layoutWindow();
    void syncDetectAction();
    void openGatewayDialog();
    void selectStoredPort();
    void selectStoredBaud();
    void reportOpenFailure(qint32 port, qint32 baud, qint32 status);
    void markUnanswered(const RequestOutcome& outcome, const QString& button);
    void showNote(const QString& field);
    void markFresh(qint32 pendingCmd);

    void applyChange(const FieldChange& change);
    void applyUpdate(const FieldUpdate& update);
    void showMessage(QMessageBox::Icon icon, const QString& title, const QString& text);
    std::optional<int> storedNumber(const QString& key) const;
    void storePosition(const QString& key, int position);

    // DetectView
    QStringList comPortEntries() const override;
    QStringList baudEntries() const override;
    void selectComPortEntry(int index) override;
    void selectBaudEntry(int index) override;
    void setDetectButtonEnabled(bool on) override;

    // FieldSource
    QString text(const QString& field) const override;
    int position(const QString& field) const override;
    bool checked(const QString& field) const override;

    Clock& m_clock;
    Services m_services;
    std::unique_ptr<Timer> m_timerPCComm;
    std::unique_ptr<Timer> m_portListPoll;
    QList<int> m_presentPorts;
    QSet<int> m_namedBusy; // busy ports whose holders the monitor has named
    std::unique_ptr<RequestSession> m_session;
    std::unique_ptr<WindowWriteHistory> m_writeHistory;
    QAction* m_gatewayAction = nullptr;
    std::unique_ptr<ToolMenu> m_tools;
    bool m_portLent = false;
    std::unique_ptr<cComm> m_oComm;
    std::unique_ptr<AutoDetectSession> m_oAC;
    QFont m_font;
    QWidget* m_client;
    ControlBuilder m_controls;
    RetranslatedTexts m_texts; // menu entries and their tool tips
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QAction* m_detectAction = nullptr;
    QAction* m_advancedAction = nullptr;
    QAction* m_stampAction = nullptr;
    QAction* m_saveMonitorAction = nullptr;
    QAction* m_trafficLogAction = nullptr;
    QAction* m_logFolderAction = nullptr;
    QAction* m_keepDaysAction = nullptr;
    LanguageMenu* m_languageMenu = nullptr;
    MonitorLog m_monitorLog;
    std::unique_ptr<TrafficLog> m_trafficLog;
    std::unique_ptr<SessionTraffic> m_sessionTraffic;
    QStatusBar* m_statusBar = nullptr;
    std::function<QString()> m_statusText; // what the status line says, in the current language
    bool m_unloaded = false;
    QString m_requestLabel;                   // the label of the button whose request SendCommand sends next
    QHash<QString, QString> m_baseToolTips;   // the fields' own tool tips, before any note
    QHash<QString, QDateTime> m_readAt;       // when each field last got a valid reading
    QHash<QString, QPalette> m_freshPalettes; // the palette of a field before it was greyed
    struct FieldNote {
        RequestOutcome outcome; // the request that got no valid reply
        QString button;         // whose label it carries, to name it in another language
        bool stale = false;     // the field still holds an older reading
    };
    QHash<QString, FieldNote> m_notes;
};
