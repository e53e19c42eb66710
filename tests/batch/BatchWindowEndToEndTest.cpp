// The window "批量配置" against kt70sim on a pseudo-terminal, on Qt's clock: another profile loaded
// between units is the one the next unit is written with and recorded under.
#include "batch/window/BatchWindow.h"

#include "base/QtClock.h"
#include "device/RegisterMap.h"
#include "device/SerialLine.h"
#include "tests/support/FakeLender.h"
#include "tests/support/SimProcess.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The ASSERT leaves only this helper, not the test that called it. The QFile closes on return, so
// the text is on disk before a profile is loaded from it.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(BatchWindowEndToEnd, AProfileLoadedBetweenUnitsWritesTheNextUnit)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--no-drift"})) << qPrintable(sim.errorString());
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.json"));
    const QString b = dir.filePath(QStringLiteral("b.json"));
    writeFile(a, R"({"name": "line A", "parameters": {"offset1": 0.5, "b1": 3900}})");
    writeFile(b, R"({"name": "line B", "parameters": {"offset1": -0.5}})");

    QtClock clock;
    SerialLine line;
    FakeLender lender(line, sim.devicePath());
    // Empty callbacks are enough here, as the test clicks neither report button.
    BatchWindow window(clock, lender, BatchWindow::Services{});
    window.setDatabasePath(dir.filePath(QStringLiteral("units.sqlite")));
    // Waits in real time, up to 10 s, with the event loop running so that timers and the serial
    // line go on. Both conditions are needed: the stop button is also disabled before a unit, and
    // the count shows that the unit was recorded.
    auto unitDone = [&](int units) {
        return QTest::qWaitFor(
            [&] { return !window.stopButton()->isEnabled() && window.units().size() == units; }, 10000);
    };

    ASSERT_TRUE(window.loadProfile(a));
    window.startButton()->click();
    ASSERT_TRUE(unitDone(1));
    ASSERT_EQ(window.verdictLabel()->text(), QStringLiteral("PASS"))
        << window.reasonLabel()->text().toStdString();

    // Unit 1 is over, so the load is accepted, and the label says that it counts from the next
    // unit.
    ASSERT_TRUE(window.loadProfile(b));
    EXPECT_TRUE(window.profileLabel()->text().endsWith(QStringLiteral(" (从下一台起使用)")))
        << window.profileLabel()->text().toStdString();
    // The simulator is not restarted: unit 2 meets the same module with the values unit 1 left in
    // it. That is why its offset1 reads 0.5 before the write and -0.5 after.
    window.nextButton()->click();
    ASSERT_TRUE(unitDone(2));
    ASSERT_EQ(window.verdictLabel()->text(), QStringLiteral("PASS"))
        << window.reasonLabel()->text().toStdString();

    const QVector<UnitRecord> units = window.units();
    EXPECT_EQ(units[0].profileName, QStringLiteral("line A"));
    EXPECT_EQ(units[1].profileName, QStringLiteral("line B"));
    EXPECT_NE(units[0].profileHash, units[1].profileHash);
    // What the module holds after each unit, as it read back.
    EXPECT_EQ(units[0].value(Param::Offset1)->readBack, std::optional<double>(0.5));
    EXPECT_EQ(units[1].value(Param::Offset1)->before, std::optional<double>(0.5));
    EXPECT_EQ(units[1].value(Param::Offset1)->written, std::optional<double>(-0.5));
    EXPECT_EQ(units[1].value(Param::Offset1)->readBack, std::optional<double>(-0.5));
    // A parameter the profile does not name has no written value but is still read back: b1 keeps
    // the 3900 from line A.
    EXPECT_FALSE(units[1].value(Param::B1)->written); // line B leaves it
    EXPECT_EQ(units[1].value(Param::B1)->readBack, std::optional<double>(3900));
}

} // namespace
