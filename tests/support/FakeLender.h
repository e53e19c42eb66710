#pragma once

#include "device/Line.h"
#include "trend/LineLender.h"

// Lends a test's line as the main window lends its port: refused with the window's reason while the
// port is closed; counts what was borrowed and given back.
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
        return &m_line;
    }
    void giveBack() override
    {
        ++givenBack;
        lent = false;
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

private:
    Line& m_line;
    QString m_port;
};
