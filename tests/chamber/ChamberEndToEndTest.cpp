// kt70ctl chamber against kt70sim carrying sixteen stations: the chamber steps from 25 to 40 to 10 °C,
// three modules are out of tolerance and one falls silent.
#include "record/PollCsvReader.h"
#include "tests/ctl/CtlRun.h"
#include "tests/support/SimProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Compares the whole first field, so station 1 does not match the row of 16. Runs of spaces are
// collapsed, which lets callers compare a row without knowing the column widths. The first match
// wins, and an empty string means the station has no row.
QString verdictRow(const QString& out, int station)
{
    for (const QString& line : out.split(u'\n')) {
        if (line.section(u' ', 0, 0) == QString::number(station))
            return line.simplified();
    }
    return {};
}

// The simulator numbers its modules 0x5A3C up from station 1; the table shows each ID in decimal and hex.
QString simulatedId(int station)
{
    // Station 16 gives 23100 + 15 = 23115, shown as 23115 (0x5A4B).
    const int id = 0x5A3C + station - 1;
    return QStringLiteral("%1 (0x%2)").arg(id).arg(QString::number(id, 16).toUpper());
}

TEST(ChamberEndToEnd, RefusesAnIntervalTheLineCannotCarryBeforeTouchingIt)
{
    QTemporaryDir ports; // no port at all: the refusal comes first
    CtlRun ctl(ports.path());
    // A station costs about 14.97 ms at this rate, as the LineCapacity test works out, so sixteen
    // need 239.5 ms, rounded up to 240.
    const CtlRun::Result r = ctl.run(
        {"chamber", "--port", "COM99", "--baud", "115200", "--stations", "1-16", "--interval", "200ms"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("an interval of 200 ms is too short for 16 stations at 115200 bit/s: "
                                      "the line carries one cycle in 240 ms at the least")))
        << qPrintable(r.err);
    // A list of stations and a scan exclude each other, and the message has to name the option.
    const CtlRun::Result both = ctl.run({"chamber", "--port", "COM99", "--stations", "1-2", "--scan"});
    EXPECT_EQ(both.exitCode, 1);
    EXPECT_TRUE(both.err.contains(QStringLiteral("--stations"))) << qPrintable(both.err);
}

// Criteria that could judge nothing are refused before the port is looked at.
TEST(ChamberEndToEnd, RefusesCriteriaThatCannotJudge)
{
    QTemporaryDir ports;
    CtlRun ctl(ports.path());
    // The base command is valid apart from its port, so each refusal is due to the added option
    // alone.
    const std::pair<QStringList, const char*> cases[] = {
        {{"--reference", "nan"}, "the reference must be a temperature in °C, not nan"},
        {{"--reference", "inf"}, "the reference must be a temperature in °C, not inf"},
        {{"--band", "0"}, "the step band must be above 0 °C, not 0"},
        {{"--band", "-0.2"}, "the step band must be above 0 °C, not -0.2"},
        {{"--hold", "0s"}, "--hold takes a time such as 500ms"},
        {{"--reference-station", "3"}, "the reference station 3 is not among the polled stations"},
    };
    for (const auto& [extra, message] : cases) {
        const CtlRun::Result r =
            ctl.run(QStringList{"chamber", "--port", "COM99", "--stations", "1-2"} + extra);
        EXPECT_EQ(r.exitCode, 1) << qPrintable(extra.join(u' ') + u'\n' + r.err);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(message))) << qPrintable(r.err);
        // The port's name in the error would mean that the port was tried before the criteria were
        // checked.
        EXPECT_FALSE(r.err.contains(QLatin1String("COM99"))) << qPrintable(r.err);
    }
}

// A run too short for the hold time judges nothing: every module is NOT JUDGED, with the reason, on
// stdout and in the record, and the exit says so.
TEST(ChamberEndToEnd, AShortRunJudgesNobodyAndSaysSo)
{
    SimProcess sim;
    // Channel 1 at 80 is there to tempt a verdict: however a module reads, a run without a step
    // must neither pass nor fail it.
    ASSERT_TRUE(
        sim.start({"--stations", "1-2", "--baud", "115200", "--no-drift", "--ch1", "80", "--com", "5"}))
        << qPrintable(sim.errorString());
    CtlRun ctl(sim.overrideDir());
    const QString csv = sim.overrideDir() + QStringLiteral("/chamber.csv");
    // Four cycles of 200 ms last under a second. Neither band nor hold is given, so the defaults
    // named in the reason below apply, and 120 s cannot be reached.
    const CtlRun::Result r =
        ctl.run({"chamber", "--port", QStringLiteral("COM%1").arg(sim.comNumber()), "--baud", "115200",
                 "--stations", "1-2", "--interval", "200ms", "--count", "4", "--csv", csv});
    // 7 stands for a run that judged nobody, as against the 6 expected below when modules fail.
    EXPECT_EQ(r.exitCode, 7) << qPrintable(r.out + r.err);
    const QString reason =
        QStringLiteral("no step found: the reference never stayed within the band (0.20 °C) "
                       "for the hold time (120 s)");
    for (int st = 1; st <= 2; ++st)
        EXPECT_EQ(verdictRow(r.out, st),
                  QStringLiteral("%1 %2 NOT JUDGED %3").arg(st).arg(simulatedId(st), reason))
            << qPrintable(r.out);
    EXPECT_FALSE(r.out.contains(QLatin1String("PASS"))) << qPrintable(r.out);

    QString error;
    const std::optional<PollCsvContent> record = PollCsvReader::readFile(csv, &error);
    ASSERT_TRUE(record) << qPrintable(error);
    ASSERT_FALSE(record->runs.isEmpty());
    // The record words the verdict differently from the table: the ID in decimal only, and a colon
    // before the reason.
    EXPECT_EQ(record->runs.back().verdicts,
              (QStringList{QStringLiteral("station 1 (ID %1): NOT JUDGED: %2").arg(0x5A3C).arg(reason),
                           QStringLiteral("station 2 (ID %1): NOT JUDGED: %2").arg(0x5A3C + 1).arg(reason)}));
}

// Drives both programs in step: each change of the bath waits until the run has reported the step
// before it, so the steps depend on what the run has seen and not on fixed delays. The table on
// stdout and the CSV record are then checked separately.
TEST(ChamberEndToEnd, SixteenStationsThroughAChamberProfile)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start(
        {"--stations", "1-16", "--baud", "115200", "--no-drift", "--ch1", "25", "--ch2", "25", "--com", "5"}))
        << qPrintable(sim.errorString());
    // Station 4's first sensor reads low (a higher R25), station 7's second high; both of station 13's
    // read low.
    for (const char* c : {"station 4 sensor 1 10500 3950", "station 7 sensor 2 9500 3950",
                          "station 13 sensor all 10300 3950"})
        ASSERT_TRUE(sim.command(QString::fromUtf8(c)).startsWith(QLatin1String("ok"))) << c;

    CtlRun ctl(sim.overrideDir());
    const QString csv = sim.overrideDir() + QStringLiteral("/chamber.csv");
    const QString criteria = sim.overrideDir() + QStringLiteral("/criteria.json");
    QFile c(criteria);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    // With two misses allowed, the third one fails station 9. The 0.5 °C limit lies below the
    // errors given to stations 4, 7 and 13.
    c.write(R"({"step_error": 0.5, "max_misses": 2, "max_std_dev": 0.15})");
    c.close();
    // Started without waiting, as the simulator must be commanded while the run goes on. The 250
    // ms interval is just above the 240 ms sixteen stations need, and without a count or duration
    // the run goes on until it is interrupted.
    ctl.start({"chamber", "--port", QStringLiteral("COM%1").arg(sim.comNumber()), "--baud", "115200",
               "--stations", "1-16", "--interval", "250ms", "--reference-station", "1", "--band", "0.3",
               "--hold", "1s", "--csv", csv, "--criteria", criteria});
    QProcess& p = ctl.process();
    QString out;
    auto waitFor = [&](const QString& text) {
        return QTest::qWaitFor(
            [&] {
                // Reading takes the text out of the pipe, so it is gathered in out for the later
                // checks. A wait also searches what came before, which is why each awaited text
                // carries its step number.
                out += QString::fromUtf8(p.readAllStandardOutput());
                return out.contains(text);
            },
            5000);
    };
    ASSERT_TRUE(waitFor(QStringLiteral("step 1 from"))) << qPrintable(out);
    // Muted once step 1 has begun, so its ID and first readings are already in. A silent station
    // is tried again after two and then four cycles, so the third miss comes about six cycles, or
    // 1.5 s, after the first. The two steps still to come, each with a 1 s hold, leave time for
    // it.
    ASSERT_EQ(sim.command(QStringLiteral("station 9 mute")), QStringLiteral("ok station 9 mute"));
    ASSERT_TRUE(sim.command(QStringLiteral("bath all 40")).startsWith(QLatin1String("ok")));
    ASSERT_TRUE(waitFor(QStringLiteral("step 2 from"))) << qPrintable(out);
    ASSERT_TRUE(sim.command(QStringLiteral("bath all 10")).startsWith(QLatin1String("ok")));
    ASSERT_TRUE(waitFor(QStringLiteral("step 3 from"))) << qPrintable(out);
    ::kill(pid_t(p.processId()), SIGINT);
    const CtlRun::Result r = ctl.finish();
    // Joined to what waitFor already took, so the checks below see the output of the whole run.
    out += r.out;
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 6) << qPrintable(out + r.err);

    // What the first cycle showed is said once, with the shortest interval it gives.
    EXPECT_EQ(out.count(QStringLiteral("first cycle: the modules took up to ")), 1) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral(" ms to answer; 16 stations need "))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("step 1 ended"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("step 2 ended"))) << qPrintable(out);
    // Step 3 is still open when the interrupt comes, so ending the run has to close it as well.
    EXPECT_TRUE(out.contains(QStringLiteral("step 3 ended"))) << qPrintable(out);
    EXPECT_FALSE(out.contains(QStringLiteral("step 4"))) << qPrintable(out);
    // The expected errors match a conversion that assumes 10000 ohm at 25 °C and a B of 3950,
    // where the shift is about 22.5 °C times ln(R25 / 10000): 10500 reads 1.1 low, 9500 reads 1.15
    // high and 10300 reads 0.67 low. Only the leading digit is compared. Station 13 is off on both
    // channels, but its row names the first failure, ch1.
    for (int st = 1; st <= 16; ++st) {
        const QString row = verdictRow(out, st);
        ASSERT_FALSE(row.isEmpty()) << st << qPrintable(out);
        if (st == 4)
            EXPECT_TRUE(row.contains(QLatin1String("FAIL step 1 ch1 error -1."))) << qPrintable(row);
        else if (st == 7)
            EXPECT_TRUE(row.contains(QLatin1String("FAIL step 1 ch2 error +1."))) << qPrintable(row);
        else if (st == 9)
            EXPECT_TRUE(row.contains(QLatin1String("FAIL 3 polls missed, at most 2 allowed")))
                << qPrintable(row);
        else if (st == 13)
            EXPECT_TRUE(row.contains(QLatin1String("FAIL step 1 ch1 error -0."))) << qPrintable(row);
        else
            EXPECT_EQ(row, QStringLiteral("%1 %2 PASS -").arg(st).arg(simulatedId(st))) << qPrintable(row);
    }

    QString error;
    const std::optional<PollCsvContent> record = PollCsvReader::readFile(csv, &error);
    ASSERT_TRUE(record) << qPrintable(error);
    EXPECT_TRUE(record->stationColumn);
    EXPECT_TRUE(record->malformedLines.isEmpty());
    // Every cycle polls the fifteen answering stations; 9 only on its tries once silent.
    int perStation[17] = {};
    // Index 0 collects rows without a station, and 1 to 16 are the stations themselves.
    for (const PollRow& row : record->rows)
        ++perStation[row.station.value_or(0)];
    for (int st = 1; st <= 16; ++st) {
        if (st != 9) {
            // Equal counts also mean that the interrupt left no half cycle in the record, which
            // would show as a difference of one.
            EXPECT_EQ(perStation[st], perStation[1]) << st;
        }
    }
    // Keeps the equality above from holding on an empty record. Three holds of 1 s at 250 ms take
    // about four cycles each, so more than ten polls are due.
    EXPECT_GT(perStation[1], 10);
    EXPECT_LT(perStation[9], perStation[1]);
    ASSERT_FALSE(record->runs.isEmpty());
    const QString verdicts = record->runs.back().verdicts.join(u'\n');
    EXPECT_TRUE(verdicts.contains(QStringLiteral("station 2 (ID %1): PASS").arg(0x5A3C + 1)))
        << qPrintable(verdicts);
    // The verdict lines of the record also cover the steps, down to the one closed by the
    // interrupt.
    EXPECT_TRUE(verdicts.contains(QStringLiteral("step 3:"))) << qPrintable(verdicts);
}

} // namespace
