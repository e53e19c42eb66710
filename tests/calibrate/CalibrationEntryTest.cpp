// The entry "传感器校准" in the main window's menu "工具", and the main window lending its open port:
// offscreen on the virtual clock and the fake serial library.
#include "tests/app/MainWindowFixture.h"

#include "app/MainWindowLender.h"
#include "calibrate/window/CalibrationWindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

class CalibrationEntry : public MainWindowFixture {
protected:
    void SetUp() override
    {
        sio.addPort(1);
        w = makeWindow();
        // A lender of its own on the same window: it sees what the entry's lender lent.
        lender = std::make_unique<MainWindowLender>(*w, clock, "传感器校准");
    }

    CalibrationWindow* openCalibration()
    {
        QAction* action = nullptr;
        for (QAction* a : w->toolsMenu()->actions()) {
            if (a->objectName() == QLatin1String("actionCalibration"))
                action = a;
        }
        EXPECT_TRUE(action);
        if (!action)
            return nullptr;
        EXPECT_EQ(action->text(), QStringLiteral("传感器校准"));
        action->trigger();
        return w->findChild<CalibrationWindow*>();
    }

    void clickStart(CalibrationWindow* c) { c->findChild<QPushButton*>(QStringLiteral("cmdStart"))->click(); }

    std::unique_ptr<MainWindowLender> lender;
};

TEST_F(CalibrationEntry, TheOpenPortIsLentWithItsSettingsAndGivenBack)
{
    combo("Parity")->setCurrentIndex(2);
    open(0, "19200");
    box("Slaveaddr")->setText("7");
    CalibrationWindow* c = openCalibration();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isVisible());
    // The same window comes up again.
    EXPECT_EQ(openCalibration(), c);

    const PortSettings s = lender->settings();
    EXPECT_EQ(s.port, QStringLiteral("COM1"));
    EXPECT_EQ(s.baud, 19200);
    EXPECT_EQ(s.parity, PortSettings::Parity::Even);
    EXPECT_EQ(s.station, 7);

    const int writesBefore = sio.countOf(QStringLiteral("sio_write"), 1);
    clickStart(c);
    EXPECT_TRUE(w->portLent());
    EXPECT_FALSE(control(QStringLiteral("Command8"))->isEnabled()) << "the main window may still send";
    EXPECT_TRUE(w->monitorText().contains(QStringLiteral("传感器校准正在轮询")));
    clock.advance(50);
    // The calibration window asks station 7 with function 03 over the main window's port.
    const QByteArray sent = sio.written(1);
    ASSERT_GT(sio.countOf(QStringLiteral("sio_write"), 1), writesBefore);
    EXPECT_EQ(quint8(sent.at(sent.size() - 8)), 7);
    EXPECT_EQ(quint8(sent.at(sent.size() - 7)), 0x03);
    // Only one borrower at a time.
    QString why;
    EXPECT_EQ(lender->borrow(&why), nullptr);
    EXPECT_FALSE(why.isEmpty());

    c->close();
    // The module did not answer: the port goes back once the line has settled, and the main window
    // stays paused meanwhile.
    EXPECT_TRUE(w->portLent());
    clock.advance(1000);
    EXPECT_FALSE(w->portLent());
    EXPECT_TRUE(control(QStringLiteral("Command8"))->isEnabled());
}

TEST_F(CalibrationEntry, AnotherWindowsLenderIsRefusedWhileThePortIsLent)
{
    open(0, "9600");
    MainWindowLender trend(*w, clock, "趋势与记录");
    QString why;
    ASSERT_TRUE(trend.borrow(&why)) << why.toStdString();
    EXPECT_EQ(lender->borrow(&why), nullptr);
    EXPECT_EQ(why, QStringLiteral("串口正由另一个窗口使用"));
    trend.giveBack();
    EXPECT_FALSE(w->portLent());
    ASSERT_TRUE(lender->borrow(&why)) << why.toStdString();
    EXPECT_TRUE(w->monitorText().contains(QStringLiteral("传感器校准正在轮询")));
    lender->giveBack();
}

TEST_F(CalibrationEntry, WithThePortClosedNothingIsLent)
{
    CalibrationWindow* c = openCalibration();
    ASSERT_TRUE(c);
    clickStart(c);
    EXPECT_FALSE(w->portLent());
    EXPECT_EQ(c->findChild<QLabel*>(QStringLiteral("lblMessage"))->text(),
              QStringLiteral("串口未打开: 请先在主窗口打开串口"));
}

TEST_F(CalibrationEntry, TheMainWindowGoesWhileTheCalibrationWindowHoldsThePort)
{
    open(0, "9600");
    CalibrationWindow* c = openCalibration();
    ASSERT_TRUE(c);
    clickStart(c);
    clock.advance(200);
    ASSERT_TRUE(w->portLent());
    // The calibration window goes first and gives the port back to a main window still whole (the
    // sanitizer builds catch a use after it went); the main window then closes its port.
    w.reset();
    lender.reset();
    EXPECT_FALSE(sio.isOpen(1));
}

} // namespace
