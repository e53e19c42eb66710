#pragma once

#include "app/frmMain.h"
#include "tests/support/ToolRig.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// The tool as a technician runs it, offscreen: real Qt timers, the QSerialPort backend and a
// simulated module on a pseudo-terminal in a private port directory.
class EndToEndFixture : public ::testing::Test {
protected:
    static constexpr int kReplyWaitMs = 3000;

    // Starts the simulator, then the window on its port directory.
    void startTool(const QStringList& simArguments)
    {
        ASSERT_TRUE(rig.start(simArguments)) << qPrintable(rig.error());
        window = &rig.window();
    }

    void openSimPort(const QString& baud) { rig.openPort(baud.toInt()); }

    // Clicks a read or write button and waits until the reply has been taken and logged.
    bool exchange(const QString& button)
    {
        const int before = window->monitorText().count("接收");
        click(button);
        return QTest::qWaitFor([&] { return window->monitorText().count("接收") > before; }, kReplyWaitMs);
    }

    void click(const QString& name) { rig.click(name); }
    QComboBox* combo(const QString& name) const { return rig.combo(name); }
    QLineEdit* box(const QString& name) const { return rig.box(name); }

    ToolRig rig;
    SimProcess& sim = rig.sim();
    const QStringList& messages = rig.messages();
    frmMain* window = nullptr;
};
