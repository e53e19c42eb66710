#pragma once

#include "ControlBuilder.h"
#include "DetectView.h"
#include "GuardedComboBox.h"
#include "FieldSource.h"

#include <QByteArray>
#include <QMessageBox>
#include <QWidget>
#include <functional>
#include <memory>

class AutoDetectSession;
class Clock;
class PortWatch;
class QSettings;
class Timer;
class cComm;
struct FieldChange;
struct FieldUpdate;

// The tool's working window: port group, station address, parameter panels and the monitor.
// It owns the port object for its whole life; every frame sent and received is logged in the monitor.
class frmMain : public QWidget, public DetectView, private FieldSource {
    Q_OBJECT
public:
    // What the window needs from its surroundings, replaceable in tests.
    struct Services {
        QSettings* settings = nullptr; // the per-user store, section "Config"
        std::function<void(QMessageBox::Icon, const QString& title, const QString& text)> message;
        // Devices that exist but that this user may not open, to be named once at start.
        std::function<QStringList()> refusedDevices;
        // A description of the device behind a COM number, shown as the port entry's tool tip.
        std::function<QString(int port)> describePort;
        // Names what is wrong with a port that fails and reopens one whose adapter comes back.
        PortWatch* portWatch = nullptr;
    };

    frmMain(Clock& clock, Services services, QWidget* parent = nullptr);
    ~frmMain() override;

    void AddMonitorLine(const QString& text) override;
    void SetButtonState();
    void SendCommand(const QString& text);
    void ParseReply();

    qint32 PendingCmd() const { return m_PendingCmd; }
    float Nums() const { return m_Nums; }
    cComm& comm() const { return *m_oComm; }
    AutoDetectSession& autoDetect() const { return *m_oAC; }
    Timer& timer1() const { return *m_Timer1; }
    QWidget* control(const QString& name) const { return m_controls.control(name); }
    template <typename T> T* get(const QString& name) const { return m_controls.get<T>(name); }
    QString monitorText() const;

    static QString caption();
    static QFont defaultFont();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Load();
    void connectControls();
    void fillPortList();
    void onOpenPort();
    void onClosePort();
    void onClear();
    void onRequestButton(const QString& button);
    void onComm();
    void onTimer1Tick();
    void onPortLost(int status);
    void onPortReopened();
    void onAutoDetect();
    void Unload();

    void applyChange(const FieldChange& change);
    void applyUpdate(const FieldUpdate& update);
    void showMessage(QMessageBox::Icon icon, const QString& title, const QString& text);
    int storedPosition(const QString& key, int entries) const;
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
    std::unique_ptr<Timer> m_Timer1;
    std::unique_ptr<cComm> m_oComm;
    std::unique_ptr<AutoDetectSession> m_oAC;
    QFont m_font;
    ControlBuilder m_controls;
    bool m_unloaded = false;

    bool m_AllowMonitor = false;
    qint32 m_PendingCmd = 0;
    QByteArray m_RecvBytes;
    float m_Nums = 0;
};
