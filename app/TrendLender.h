#pragma once

#include "trend/LineLender.h"

#include <QString>
#include <memory>

class Clock;
class SioLine;
class frmMain;

// The main window's open port, lent to a tool window ("趋势与记录", "多模块测试") as a device-core line
// over the same sio_ port; borrower names it in the main window's monitor. While it is lent the main window's
// own reading is paused and its request buttons are off, so that only one master talks on the line. After an
// unplug it reopens the same COM number with the settings the port had when it was lent.
class TrendLender : public LineLender {
public:
    TrendLender(Clock& clock, frmMain& window, QString borrower);
    ~TrendLender() override;

    Line* borrow(QString* why) override;
    void giveBack() override;
    bool reconnect() override;
    PortSettings settings() const override { return m_settings; }

private:
    struct OpenArguments {
        int port = 1;
        int baud = 9600;
        int stopBit = 0; // the window's list positions
        int parity = 0;
    };

    Clock& m_clock;
    frmMain& m_window;
    std::unique_ptr<SioLine> m_line;
    OpenArguments m_open;
    PortSettings m_settings;
    QString m_borrower;
};
