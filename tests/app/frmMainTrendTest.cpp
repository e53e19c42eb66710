// The main window lends its open port to the window "趋势与记录": one master on the line at a time.
#include "protocol/RequestTable.h"
#include "sim/ModbusResponder.h"
#include "sim/ModuleRegisters.h"
#include "tests/app/MainWindowFixture.h"
#include "trend/window/TrendWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>

namespace {

// cComm reads a whole buffer at a time, the core's line over the same port a smaller chunk: the calls'
// lengths tell the two readers apart.
constexpr int kWindowReadLength = 1024;

class frmMainTrend : public MainWindowFixture {
protected:
    void SetUp() override
    {
        sio.addPort(1);
        w = makeWindow();
        box("Slaveaddr")->setText("1");
        open();
        sio.onWrite = [this](int port, const QByteArray& bytes) {
            module.setElapsed(std::chrono::milliseconds(clock.now()));
            const ModbusResponse r = responder.respond(bytes);
            if (!r.reply.isEmpty())
                sio.deliver(port, clock.now() + 40, r.reply);
        };
        trend = openTool<TrendWindow>("actionTrend");
        ASSERT_TRUE(trend);
        trend->findChild<QCheckBox*>("checkRecord")->setChecked(false);
        trend->findChild<QDoubleSpinBox*>("spinInterval")->setValue(0.5);
    }
    int windowReads() const
    {
        int n = 0;
        for (const auto& call : sio.callsNamed("sio_read"))
            n += call.args.value(1) == kWindowReadLength;
        return n;
    }
    bool requestButtonsEnabled(bool enabled) const
    {
        for (const QString& button : requestButtons())
            if (control(button)->isEnabled() != enabled)
                return false;
        return true;
    }

    ModuleSetup setup()
    {
        ModuleSetup s;
        s.drift = false;
        return s;
    }
    ModuleRegisters module{setup()};
    ModbusResponder responder{module};
    TrendWindow* trend = nullptr;
};

TEST_F(frmMainTrend, WhileTheTrendPollsTheMainWindowNeitherReadsNorSends)
{
    ASSERT_TRUE(requestButtonsEnabled(true));
    trend->start();
    clock.advance(100); // the module's ID first
    ASSERT_EQ(trend->run().state(), TrendRun::State::Polling) << qPrintable(trend->noteText());
    EXPECT_TRUE(w->portLent());
    EXPECT_TRUE(requestButtonsEnabled(false));
    EXPECT_FALSE(control("cmdClosePort")->isEnabled());
    EXPECT_TRUE(w->monitorText().contains(QStringLiteral("趋势与记录正在轮询")));

    sio.clearCalls();
    clock.advance(3000);
    EXPECT_EQ(windowReads(), 0) << "the main window read the lent port";
    const RunStatistics* stats = trend->run().statistics();
    ASSERT_TRUE(stats);
    EXPECT_GE(stats->polls(), 6);
    EXPECT_EQ(stats->misses(), 0) << "replies went astray";

    trend->stop();
    EXPECT_FALSE(w->portLent());
    EXPECT_TRUE(requestButtonsEnabled(true));
    EXPECT_TRUE(control("cmdClosePort")->isEnabled());
    EXPECT_TRUE(w->monitorText().contains(QStringLiteral("串口交还主窗口")));
    sio.clearCalls();
    clock.advance(200);
    EXPECT_GT(windowReads(), 0) << "the main window did not take its port back";
}

TEST_F(frmMainTrend, ClosingTheTrendWindowGivesThePortBack)
{
    trend->start();
    clock.advance(1000);
    ASSERT_TRUE(w->portLent());
    trend->close();
    EXPECT_FALSE(w->portLent());
    EXPECT_TRUE(requestButtonsEnabled(true));
}

TEST_F(frmMainTrend, AnUnpluggedPortIsReopenedAndPollingResumes)
{
    trend->start();
    clock.advance(1200);
    // Unplugged: the read fails, and the device stays away for two tries to reopen it.
    sio.failCall("sio_read", 1, SIO_IOERROR, 1);
    sio.failCall("sio_open", 1, SIO_BADPORT, 2);
    const int opens = sio.countOf("sio_open", 1);
    clock.advance(3000);
    const RunStatistics* stats = trend->run().statistics();
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->misses(), 2) << "one miss a slot while the port is away";
    EXPECT_EQ(sio.countOf("sio_open", 1) - opens, 3) << "one try to reopen a slot until it works";
    EXPECT_TRUE(stats->reading(0).current().has_value()) << "polling did not resume";
    EXPECT_TRUE(w->portLent());
    clock.advance(1000);
    EXPECT_EQ(windowReads(), 0) << "reopening the port resumed the main window's reading";
}

TEST_F(frmMainTrend, WithThePortClosedTheTrendRefusesToStart)
{
    click("cmdClosePort");
    trend->start();
    EXPECT_NE(trend->run().state(), TrendRun::State::Polling);
    EXPECT_TRUE(trend->noteText().contains(QStringLiteral("串口未打开"))) << qPrintable(trend->noteText());
    EXPECT_FALSE(w->portLent());
}

} // namespace
