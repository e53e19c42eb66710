// The calibration window from the main window's menu, against kt70sim through the real serial layer
// and Qt's timers: a sensor whose true B is 5 % above the module's 3950, two baths, "写入", and the
// module then reads both baths.
#include "app/frmMain.h"
#include "base/QtClock.h"
#include "calibrate/window/CalibrationWindow.h"
#include "tests/support/ToolRig.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Upper limit in milliseconds for each wait. A wait ends as soon as its condition holds, so the
// full time is spent only on a failure.
constexpr int kWaitMs = 5000;

// SetUp points the calibration services at temporary files, starts the simulator, opens the port
// at the simulator's rate and then opens the tool window from the menu. Each step is asserted,
// because the later ones need it.
class CalibrationEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        CalibrationWindow::Services& services = rig.toolServices().calibration;
        services.logPath = files.filePath(QStringLiteral("log.csv"));
        // Records the path instead of launching a viewer, so the test can count what was opened
        // and look for the file.
        services.openUrl = [this](const QUrl& url) { opened << url.toLocalFile(); };
        // 4147.5 is 3950 × 1.05, the sensor's true B. Channel 1 starts in a 0 °C bath, and without
        // drift the readings can be compared as exact label text.
        ASSERT_TRUE(
            rig.start({QStringLiteral("--baud"), QStringLiteral("19200"), QStringLiteral("--no-drift"),
                       QStringLiteral("--sensor"), QStringLiteral("1:10000:4147.5"), QStringLiteral("--ch1"),
                       QStringLiteral("0.0")}))
            << qPrintable(rig.error());
        ASSERT_TRUE(rig.openPort(19200));
        window = qobject_cast<CalibrationWindow*>(rig.openTool("actionCalibration"));
        ASSERT_TRUE(window);
        window->findChild<QSpinBox*>(QStringLiteral("spnSamples"))->setValue(3);
    }

    void TearDown() override
    {
        // The tool windows go with the main window, before their lenders.
        delete window;
    }

    QPushButton* button(const char* name) const
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const
    {
        return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    // Waits until the channel reads this (the label's text) and is stable.
    bool settledAt(const QString& reading)
    {
        // qWaitFor keeps the event loop running, so polling and timers go on. The text alone is
        // not enough: the capture button must be enabled too before a click on it can count.
        return QTest::qWaitFor(
            [&] { return text("lblCelsius") == reading && button("cmdCapture1")->isEnabled(); }, kWaitMs);
    }

    ToolRig rig;
    QTemporaryDir files;
    // A QPointer turns null when its window is destroyed, so the delete in TearDown does no harm
    // if SetUp stopped early or the window is already gone.
    QPointer<CalibrationWindow> window;
    QStringList opened;
};

TEST_F(CalibrationEndToEnd, TheModuleReadsBothBathsAfterCalibration)
{
    button("cmdStart")->click();
    ASSERT_TRUE(rig.window().portLent());
    // The module still converts with B 3950, so the sensor's resistance at 0 °C reads as -1.14 °C,
    // and at 50 °C as 51.36 °C. These errors are what the two points correct.
    ASSERT_TRUE(settledAt(QStringLiteral("-1.14 °C"))) << qPrintable(text("lblCelsius"));
    button("cmdCapture1")->click();
    // The bath moves only after the first capture, and the second capture waits for the new
    // reading to settle; otherwise both points could come from one temperature.
    ASSERT_EQ(rig.sim().command(QStringLiteral("bath 1 50.0")), QStringLiteral("ok bath 1 50.0"));
    ASSERT_TRUE(settledAt(QStringLiteral("51.36 °C"))) << qPrintable(text("lblCelsius"));
    button("cmdCapture2")->click();
    ASSERT_TRUE(window->result()) << qPrintable(text("lblResult"));
    EXPECT_NEAR(window->result()->settings.bValue, 4147.5, 1.0);

    button("cmdWrite")->click();
    // The record appears some time after the click. The bath is still at 50 °C, so the residual
    // compares the module's new reading with that reference.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->lastRecord().has_value(); }, kWaitMs))
        << qPrintable(text("lblResidual"));
    ASSERT_TRUE(window->lastRecord()->residualCelsius);
    std::cout << "residual at 50 °C after writing: " << *window->lastRecord()->residualCelsius << " °C\n";
    EXPECT_LT(std::abs(*window->lastRecord()->residualCelsius), 0.05);
    // Going back to the first bath shows that the fit holds at both ends: what read -1.14 °C now
    // reads 0.00 °C.
    ASSERT_EQ(rig.sim().command(QStringLiteral("bath 1 0.0")), QStringLiteral("ok bath 1 0.0"));
    EXPECT_TRUE(settledAt(QStringLiteral("0.00 °C"))) << qPrintable(text("lblCelsius"));

    EXPECT_TRUE(QFile::exists(files.filePath(QStringLiteral("log.csv"))));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFile::exists(opened.front()));

    // The port must be free as soon as close returns, with no further wait.
    window->close();
    EXPECT_FALSE(rig.window().portLent());
}

} // namespace
