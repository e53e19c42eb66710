#pragma once

#include "trend/LineLender.h"

#include <memory>

class Clock;
class SioLine;
class frmMain;

// The main window's open port, lent to one tool window at a time over an sio_ line: while it is lent
// the main window neither reads the port nor sends on it.
class MainWindowLender : public LineLender {
public:
    // borrower names the window that polls, in the main window's monitor.
    MainWindowLender(frmMain& window, Clock& clock, QString borrower);
    ~MainWindowLender() override;

    Line* borrow(QString* why) override;
    void giveBack() override;
    bool reconnect() override;
    // The open port's COM number, rate and framing, and the station in the window's address box
    // (1 when it holds none or the broadcast address).
    PortSettings settings() const override;

private:
    frmMain& m_window;
    Clock& m_clock;
    QString m_borrower;
    std::unique_ptr<SioLine> m_line;
};
