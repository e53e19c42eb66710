#pragma once

#include "device/Line.h"
#include "toolkit/LineLender.h"

// Lends a test's line as the main window lends its port: refused with the window's reason while the
// port is closed; counts what was borrowed and given back, and takes the line back at the settings it
// lent it with when the borrower moved it to others.
class FakeLender : public LineLender {
public:
    explicit FakeLender(Line& line, QString port = QStringLiteral("COM4"))
        : m_line(line), m_port(std::move(port))
    {
    }

    Line* borrow(QString* why) override
    {
        if (!portOpen) {
            *why = QStringLiteral("串口未打开: 请先在主窗口打开串口");
            return nullptr;
        }
        ++borrowed;
        lent = true;
        m_lentOpen = m_line.isOpen();
        m_lentWith = m_line.settings();
        return &m_line;
    }
    void giveBack() override
    {
        ++givenBack;
        lent = false;
        if (!m_lentOpen || (m_line.isOpen() && m_line.settings() == m_lentWith))
            return;
        m_line.close();
        m_line.open(m_lentWith);
        ++restored;
    }
    void giveBackWhileOwed() override
    {
        ++givenBackWhileOwed;
        giveBack();
    }
    bool reconnect() override { return true; }
    PortSettings settings() const override
    {
        PortSettings s;
        s.port = m_port;
        return s;
    }

    bool portOpen = true;
    bool lent = false;
    int borrowed = 0;
    int givenBack = 0;
    int givenBackWhileOwed = 0; // of givenBack
    int restored = 0;           // give-backs that found the line moved to other settings

private:
    Line& m_line;
    QString m_port;
    bool m_lentOpen = false;
    PortSettings m_lentWith;
};
