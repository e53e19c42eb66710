// The batch window on the main window's port against the simulated module: it borrows the open port,
// follows the module to its new rate and station, and gives the port back as the window had it.
#include "app/MainWindowLender.h"
#include "batch/window/BatchWindow.h"
#include "tests/e2e/EndToEndFixture.h"

#include "serial/Sio.h"
#include "serial/cComm.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

constexpr int kUnitWaitMs = 20000;

class BatchWindowEndToEnd : public EndToEndFixture {
protected:
    void SetUp() override
    {
        startTool({QStringLiteral("--no-drift"), QStringLiteral("--ch1"), QStringLiteral("25")});
        ASSERT_TRUE(rig.openPort(9600)) << qPrintable(rig.error());
        QFile profile(files.filePath(QStringLiteral("line.json")));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write(R"({"name": "line A", "parameters": {"address": 7, "baud": 19200, "offset1": 0.5},
            "check": {"ch1": {"reference": 25.5, "band": 1.0}}})");
        profile.close();
        lender = std::make_unique<MainWindowLender>(*window, clock, "批量配置");
        BatchWindow::Services services;
        services.savePath = [this](const QString& name) { return files.filePath(name); };
        batch = std::make_unique<BatchWindow>(clock, *lender, services);
        batch->setDatabasePath(files.filePath(QStringLiteral("units.sqlite")));
        ASSERT_TRUE(batch->loadProfile(files.filePath(QStringLiteral("line.json"))));
        batch->show();
    }

    void TearDown() override
    {
        batch.reset();
        lender.reset();
    }

    int com() const { return window->comm().CommParam().Port; }

    QTemporaryDir files;
    QtClock clock;
    std::unique_ptr<MainWindowLender> lender;
    std::unique_ptr<BatchWindow> batch;
};

TEST_F(BatchWindowEndToEnd, BorrowsThePortFollowsTheModuleAndGivesThePortBackAsItWas)
{
    batch->startButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !batch->stopButton()->isEnabled(); }, kUnitWaitMs));
    EXPECT_EQ(batch->verdictLabel()->text(), QStringLiteral("PASS"))
        << qPrintable(batch->reasonLabel()->text());
    // The main window kept its port and knows who has it.
    EXPECT_TRUE(window->comm().PortOpen());
    EXPECT_TRUE(window->portLent());
    EXPECT_TRUE(window->monitorText().contains(QStringLiteral("批量配置正在轮询")))
        << qPrintable(window->monitorText());
    EXPECT_EQ(sio_getbaud(com()), 19200) << "the batch followed the module to its new rate";

    batch->close();
    EXPECT_FALSE(window->portLent());
    EXPECT_TRUE(window->monitorText().contains(QStringLiteral("批量配置已停止轮询: 串口交还主窗口")));
    EXPECT_EQ(sio_getbaud(com()), 9600) << "given back at the rate the window opened it with";
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("cmdClosePort"))->isEnabled());

    // Nothing of the tool holds the port any more: the window closes and opens it again, at the
    // module's new line, and reads it there.
    click(QStringLiteral("cmdClosePort"));
    ASSERT_FALSE(window->comm().PortOpen());
    ASSERT_TRUE(rig.openPort(19200)) << qPrintable(rig.error());
    box(QStringLiteral("Slaveaddr"))->setText(QStringLiteral("7"));
    EXPECT_FALSE(window->monitorText().contains(QStringLiteral("被其他程序占用")))
        << qPrintable(window->monitorText());
    EXPECT_TRUE(exchange(QStringLiteral("Command8"))) << qPrintable(window->monitorText());
}

TEST_F(BatchWindowEndToEnd, WithThePortClosedStartSaysSoAndTouchesNothing)
{
    click(QStringLiteral("cmdClosePort"));
    batch->startButton()->click();
    EXPECT_EQ(batch->verdictLabel()->text(), QStringLiteral("无法使用串口"));
    EXPECT_TRUE(batch->reasonLabel()->text().contains(QStringLiteral("请先在主窗口打开串口")))
        << qPrintable(batch->reasonLabel()->text());
    EXPECT_FALSE(window->portLent());
    EXPECT_FALSE(batch->stopButton()->isEnabled());
}

} // namespace
