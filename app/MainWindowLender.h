#pragma once

#include "toolkit/LineLender.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class Clock;
class SioLine;
class frmMain;

// The main window's open port, lent to one tool window ("趋势与记录", "多模块测试", "传感器校准",
// "批量配置") as a
// device-core line over the same sio_ port; borrower, the source text of the window's name in the
// "frmMain" context, names it in the main window's monitor in the language of the moment. While it
// is lent the main window's own reading is paused and its request buttons are off, so that only one
// master talks on the line. A borrower may open the line again at other settings (the batch follows a
// module to its new rate and station); the port is given back with the settings the window opened it
// with. After an unplug it reopens the same COM number with the settings the port had when it was lent.
// With a gateway chosen in "网络连接…" the line lent is a connection to the gateway instead, and the main
// window keeps its serial port and its own reading.
class MainWindowLender : public LineLender {
    Q_DECLARE_TR_FUNCTIONS(MainWindowLender)

public:
    MainWindowLender(frmMain& window, Clock& clock, const char* borrower);
    ~MainWindowLender() override;

    Line* borrow(QString* why) override;
    void giveBack() override;
    void giveBackWhileOwed() override;
    bool reconnect() override;
    // While lent, the settings it was lent with; before, the window's lineSettings().
    PortSettings settings() const override;

private:
    PortSettings gatewaySettings(const QString& address) const;
    Line* borrowGateway(const QString& address, QString* why);

    frmMain& m_window;
    Clock& m_clock;
    const char* m_borrower;
    std::unique_ptr<SioLine> m_line;
    std::unique_ptr<Line> m_gatewayLine;
    PortSettings m_settings;
};
