// kt70ctl, the built binary, against the simulated module on a pseudo-terminal.
#include "tests/ctl/CtlRun.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SimProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Lets the tests write command lines as plain literals. The text is read as UTF-8.
QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* w : list)
        out << QString::fromUtf8(w);
    return out;
}

// There is no SetUp: each test calls startSim with the module it needs, and that call also creates
// ctlRun. The helpers below that run kt70ctl use ctlRun, so startSim has to come first.
class CtlEndToEnd : public ::testing::Test {
protected:
    SimProcess sim;
    std::unique_ptr<CtlRun> ctlRun;

    void startSim(std::initializer_list<const char*> args)
    {
        // Adds COM4 when the test names no port of its own, so a test that does not care about the
        // number can pass an empty list.
        QStringList all = words(args);
        if (!all.contains(QStringLiteral("--com")))
            all << QStringLiteral("--com") << QStringLiteral("4");
        // Added for every test, because many compare readings exactly, such as 25.3 for ch1.
        all << QStringLiteral("--no-drift");
        ASSERT_TRUE(sim.start(all)) << qPrintable(sim.errorString());
        ctlRun = std::make_unique<CtlRun>(sim.overrideDir());
    }

    // Built from the simulator's own number on each call, so it is right for tests that chose
    // another port through --com.
    QStringList port() const
    {
        return {QStringLiteral("--port"), QStringLiteral("COM%1").arg(sim.comNumber())};
    }

    // kt70ctl with these words and the simulator's port.
    CtlRun::Result ctl(std::initializer_list<const char*> args) { return ctlRun->run(words(args) + port()); }
    // For commands that take no --port, and for tests about what happens when it is left out.
    CtlRun::Result ctlWithout(std::initializer_list<const char*> args) { return ctlRun->run(words(args)); }

    // Reads parameters through a new kt70ctl process, so what it returns comes from the module and
    // not from the run that wrote it. ASSERT cannot be used in a function that returns a value, so
    // a failed read is recorded by EXPECT and the object may be empty. A missing key then reads as
    // 0, which means a zero seen by the caller counts only together with the exit code checked
    // here.
    QJsonObject readJson(std::initializer_list<const char*> params)
    {
        QStringList args{QStringLiteral("read"), QStringLiteral("--json")};
        args << words(params) << port();
        const CtlRun::Result r = ctlRun->run(args);
        EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }
};

// Rows of the monitor's stdout after the column row.
QStringList rowsOf(const QString& out)
{
    // Empty output gives an empty list, and output with only the column row gives no rows, so the
    // tests can call this while output is still arriving. A last line without its newline already
    // counts as a row.
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

std::string describeRun(const CtlRun::Result& r)
{
    // The exit code is filled in first, then both streams together, so text in stdout cannot
    // disturb the place of stderr.
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

TEST_F(CtlEndToEnd, ReadsValuesInTheirUnitsInEachForm)
{
    startSim({"--ch1", "-7.5", "--id", "0x1234"});
    // One request list mixes scaled readings, plain numbers and a named setting, so each JSON form
    // is seen once: -7.5 as a number, 9600 as a whole number and "none" as text.
    const QJsonObject json = readJson({"ch1", "ch2-fine", "offset1", "baud", "parity", "stop", "id", "res2"});
    EXPECT_DOUBLE_EQ(json.value("ch1").toDouble(), -7.5);
    EXPECT_DOUBLE_EQ(json.value("ch2-fine").toDouble(), 24.6);
    EXPECT_DOUBLE_EQ(json.value("offset1").toDouble(), 0.0);
    EXPECT_EQ(json.value("baud").toInt(), 9600);
    EXPECT_EQ(json.value("parity").toString(), QStringLiteral("none"));
    EXPECT_EQ(json.value("id").toInt(), 0x1234);
    // Only a lower bound is checked for this value, not an exact number.
    EXPECT_GT(json.value("res2").toInt(), 9000);

    // The line options may come first; all parameters when none is named.
    const CtlRun::Result table = ctlRun->run(port() + words({"read"}));
    ASSERT_EQ(table.exitCode, 0) << describeRun(table);
    // The table pads name and value into columns, so the spaces in these strings are part of what
    // is checked.
    EXPECT_TRUE(table.out.contains(QStringLiteral("ch1          -7.5           °C\n")))
        << qPrintable(table.out);
    EXPECT_TRUE(table.out.contains(QStringLiteral("id           4660 (0x1234)\n"))) << qPrintable(table.out);
    EXPECT_TRUE(table.out.contains(QStringLiteral("b2           3950\n"))) << qPrintable(table.out);
    EXPECT_EQ(table.out.count(QLatin1Char('\n')), 17); // header and sixteen parameters

    // The CSV keeps the order in which the parameters were named and gives the unit a column of
    // its own.
    const CtlRun::Result csv = ctl({"read", "ch1", "baud", "--csv"});
    EXPECT_EQ(csv.out, QStringLiteral("param,value,unit\nch1,-7.5,°C\nbaud,9600,bit/s\n"));
    // With --raw-values the register content is printed unscaled and the unit stays empty: -75
    // tenths is the -7.5 above, and 5 is the code that stands for 9600.
    const CtlRun::Result raw = ctl({"read", "ch1", "baud", "--csv", "--raw-values"});
    EXPECT_EQ(raw.out, QStringLiteral("param,value,unit\nch1,-75,\nbaud,5,\n"));
}

TEST_F(CtlEndToEnd, WithoutPortTheWindowsRememberedLineIsUsed)
{
    // Port and rate both differ from what the other tests use by default, so an answer shows that
    // both were taken from the settings file.
    startSim({"--com", "6", "--baud", "19200"});
    {
        // The scope ends before kt70ctl runs because QSettings writes its changes out when it is
        // destroyed.
        QSettings window(ctlRun->windowSettingsFile(), QSettings::IniFormat);
        window.setValue(QStringLiteral("Config/ComNumber"), 6);
        window.setValue(QStringLiteral("Config/Baudrate"), 6); // 19200 in the window's rate list
    }
    // Neither --port nor --baud is given. An answer of 25.3 means the line was opened as COM6 at
    // 19200.
    const CtlRun::Result r = ctlWithout({"read", "ch1", "--csv"});
    ASSERT_EQ(r.exitCode, 0) << describeRun(r);
    EXPECT_EQ(r.out, QStringLiteral("param,value,unit\nch1,25.3,°C\n"));
}

// The window remembered its first port, COM1, which another program now holds; a silent pseudo-terminal
// stands behind COM2. kt70ctl must say COM1 is busy, not talk to COM2.
TEST_F(CtlEndToEnd, ARememberedPortThatIsBusyIsReportedNotReplaced)
{
    startSim({"--com", "1"});
    PtyPair other;
    ASSERT_TRUE(other.ok());
    // The link gives the pseudo-terminal the name com2 in the folder kt70ctl was told to use, so
    // COM2 exists and could be opened by mistake.
    ASSERT_TRUE(QFile::link(other.slavePath(), sim.overrideDir() + QStringLiteral("/com2")));
    {
        QSettings window(ctlRun->windowSettingsFile(), QSettings::IniFormat);
        // This key holds a position counted from 0, so 0 stands for COM1. The test above stores
        // the port number itself under another key.
        window.setValue(QStringLiteral("Config/ComPort"), 0);
    }
    QProcess holder;
    holder.start(QStringLiteral(KT70_PORTHOLDER_PATH), {sim.devicePath()});
    // kt70ctl must not start before the helper has shown that it runs, or it might find COM1 still
    // free.
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    const CtlRun::Result r = ctlWithout({"read", "ch1"});
    // The holder is stopped before the checks, since the second run below needs the port free.
    holder.kill();
    holder.waitForFinished(5000);
    EXPECT_EQ(r.exitCode, 5) << describeRun(r);
    // startsWith requires the complaint about COM1 to be the first thing on stderr, with no other
    // message before it.
    EXPECT_TRUE(r.err.startsWith(QLatin1String("kt70ctl: cannot open COM1 "))) << describeRun(r);
    EXPECT_TRUE(r.err.contains(QLatin1String("port in use by another program\n"))) << describeRun(r);
    EXPECT_FALSE(r.err.contains(QLatin1String("COM2"))) << describeRun(r);
    // Looks at the other end of the COM2 pseudo-terminal. A single byte there would mean that
    // kt70ctl had tried that port.
    EXPECT_TRUE(other.read(1, 0).isEmpty()) << "nothing may be sent to the port behind the busy one";

    // Once free, the same remembered position reaches the module.
    const CtlRun::Result freed = ctlWithout({"read", "ch1", "--csv"});
    // The settings file was not touched in between, so the only change from the failed run is that
    // the port is free.
    ASSERT_EQ(freed.exitCode, 0) << describeRun(freed);
    EXPECT_EQ(freed.out, QStringLiteral("param,value,unit\nch1,25.3,°C\n"));
}

TEST_F(CtlEndToEnd, WriteReadsBackEveryValue)
{
    startSim({});
    // The assignments are given as offset1, b2, offset2, but the output lists offset1, offset2,
    // b2: the result follows kt70ctl's own order, not that of the command line.
    const CtlRun::Result r = ctl({"write", "offset1=1.5", "b2=3900", "offset2=-0.2"});
    ASSERT_EQ(r.exitCode, 0) << describeRun(r);
    EXPECT_EQ(r.out, QStringLiteral("offset1 = 1.5 °C (read back)\noffset2 = -0.2 °C (read back)\n"
                                    "b2 = 3900 (read back)\n"));
    const QJsonObject json = readJson({"offset1", "offset2", "b2", "ch1"});
    EXPECT_DOUBLE_EQ(json.value("offset1").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(json.value("offset2").toDouble(), -0.2);
    EXPECT_EQ(json.value("b2").toInt(), 3900);
    // The module's 25.3 plus the offset of 1.5 just written gives 26.8.
    EXPECT_DOUBLE_EQ(json.value("ch1").toDouble(), 26.8); // the offset moves the reading
}

TEST_F(CtlEndToEnd, OneRefusedValueWritesNothing)
{
    startSim({});
    // The bad value comes last on purpose. If values were checked one at a time while writing,
    // offset1 and b1 would already have reached the module.
    const CtlRun::Result r = ctl({"write", "offset1=2.0", "b1=4000", "offset2=13"});
    EXPECT_EQ(r.exitCode, 1) << describeRun(r);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
    // The limits are those of a signed byte counted in tenths: -128 to 127 gives -12.8 to 12.7.
    EXPECT_EQ(r.err, QStringLiteral("kt70ctl: offset2: 13 is outside -12.8 .. 12.7; nothing written\n"));
    // The two values that were good in themselves must still be the module's starting ones, 0.0
    // and 3950.
    const QJsonObject json = readJson({"offset1", "b1"});
    EXPECT_DOUBLE_EQ(json.value("offset1").toDouble(), 0.0);
    EXPECT_EQ(json.value("b1").toInt(), 3950);

    // The same rule for a parameter that cannot be written: ch1 is a reading, and naming it also
    // stops the offset1 in front of it.
    const CtlRun::Result readOnly = ctl({"write", "offset1=2.0", "ch1=30"});
    EXPECT_EQ(readOnly.exitCode, 1) << describeRun(readOnly);
    EXPECT_DOUBLE_EQ(readJson({"offset1"}).value("offset1").toDouble(), 0.0);
}

// A value the register cannot hold is refused with what it can hold, and the module keeps its station.
TEST_F(CtlEndToEnd, AValueBetweenTwoTheRegisterHoldsIsRefusedNotRounded)
{
    startSim({});
    // Each message names the two neighbours that the register can hold. For example 0.55 is 5.5
    // tenths, which lies between 5 and 6, so 0.5 and 0.6 are offered.
    const std::pair<const char*, const char*> cases[] = {
        {"address=1.5", "kt70ctl: address holds whole numbers: 1 or 2, not 1.5; nothing written\n"},
        {"offset1=0.05", "kt70ctl: offset1 holds tenths: 0.0 or 0.1, not 0.05; nothing written\n"},
        {"offset1=0.55", "kt70ctl: offset1 holds tenths: 0.5 or 0.6, not 0.55; nothing written\n"},
        {"b1=3950.5", "kt70ctl: b1 holds whole numbers: 3950 or 3951, not 3950.5; nothing written\n"},
    };
    for (const auto& [assignment, message] : cases) {
        const CtlRun::Result r = ctl({"write", assignment});
        EXPECT_EQ(r.exitCode, 1) << assignment << "\n" << describeRun(r);
        // The whole of stderr is compared, so a second message or a different pair of neighbours
        // fails.
        EXPECT_EQ(r.err, QString::fromUtf8(message)) << assignment;
        EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
    }
    // The read goes to station 1. Had 1.5 been rounded up to 2, the module would no longer answer
    // there and this read would fail.
    const QJsonObject json = readJson({"address", "offset1", "b1"}); // still at station 1
    EXPECT_EQ(json.value("address").toInt(), 1);
    EXPECT_DOUBLE_EQ(json.value("offset1").toDouble(), 0.0);
    EXPECT_EQ(json.value("b1").toInt(), 3950);
}

// The module acknowledges the new station but stays where it was: the message says so, at the station
// that was written, and the exit is that of no reply.
TEST_F(CtlEndToEnd, AnAcknowledgedAddressThatDoesNotAnswerThereIsSaid)
{
    startSim({});
    // Makes the simulator acknowledge writes to the address register while keeping the old value.
    // Its answer is checked because without this state the write would simply succeed.
    ASSERT_EQ(sim.command(QStringLiteral("stuck 0x0001")).left(2), QStringLiteral("ok"));
    const CtlRun::Result r = ctl({"write", "address=7"});
    // Exit 2 is the code for no reply: the acknowledgement alone does not count as success, since
    // the value is confirmed at the new station.
    EXPECT_EQ(r.exitCode, 2) << describeRun(r);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
    EXPECT_TRUE(
        r.err.startsWith(QLatin1String("kt70ctl: address: the module acknowledged station 7 and did not "
                                       "answer there (")))
        << qPrintable(r.err);
    // The bracket after the message describes the line on which the read back was tried, and it
    // has to name station 7, not the old station 1.
    EXPECT_TRUE(r.err.contains(QLatin1String("station 7): no reply"))) << qPrintable(r.err);
    // Found at station 1 by a plain read, which shows that the module did not move.
    EXPECT_EQ(readJson({"address"}).value("address").toInt(), 1);

    // Taken, it answers there and reads back.
    ASSERT_EQ(sim.command(QStringLiteral("stuck 0x0001 off")).left(2), QStringLiteral("ok"));
    // The same command as before with the register released. The read back now has to be made at
    // station 7, because the module has left station 1.
    const CtlRun::Result moved = ctl({"write", "address=7"});
    EXPECT_EQ(moved.exitCode, 0) << describeRun(moved);
    EXPECT_EQ(moved.out, QStringLiteral("address = 7 (read back)\n"));
}

TEST_F(CtlEndToEnd, MonitorCountWithoutAGoodReadingExitsTwoAndEveryRunSaysWhatItGot)
{
    // The module is there and the port opens, but no request is answered, which sets this case
    // apart from a missing port.
    startSim({"--mute"});
    const CtlRun::Result silent = ctl({"monitor", "--interval", "50ms", "--count", "3"});
    EXPECT_EQ(silent.exitCode, 2) << describeRun(silent);
    // A missed poll still gives a row, so three polls give three rows although none has a reading.
    EXPECT_EQ(rowsOf(silent.out).size(), 3) << qPrintable(silent.out);
    // endsWith, because other lines may come before the summary in a run that fails. In the good
    // run below the summary is the whole of stderr.
    EXPECT_TRUE(
        silent.err.endsWith(QLatin1String("kt70ctl: 3 polls: 0 answered, 3 missed, 0 with a sensor fault\n")))
        << describeRun(silent);

    // The same simulator goes on, now answering, so the two runs differ only in whether the module
    // replies.
    ASSERT_EQ(sim.command(QStringLiteral("unmute")), QStringLiteral("ok unmute"));
    const CtlRun::Result good = ctl({"monitor", "--interval", "50ms", "--count", "2"});
    EXPECT_EQ(good.exitCode, 0) << describeRun(good);
    EXPECT_EQ(good.err, QStringLiteral("kt70ctl: 2 polls: 2 answered, 0 missed, 0 with a sensor fault\n"));
}

TEST_F(CtlEndToEnd, DumpThenApplyRestoresTheProfile)
{
    startSim({});
    // Gives three parameters values other than their starting ones, so the dump has something to
    // restore.
    ASSERT_EQ(ctl({"write", "offset1=-0.7", "b2=4100", "offset2=3"}).exitCode, 0);
    const CtlRun::Result dump = ctl({"dump"});
    ASSERT_EQ(dump.exitCode, 0) << describeRun(dump);
    const QJsonObject profile = QJsonDocument::fromJson(dump.out.toUtf8()).object();
    EXPECT_EQ(profile.value("id").toInt(), 0x5A3C);
    const QJsonObject values = profile.value("parameters").toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. It holds the
    // eight settings and no reading such as ch1, because a dump is meant to be written back.
    EXPECT_EQ(values.keys(), words({"address", "b1", "b2", "baud", "offset1", "offset2", "parity", "stop"}));
    EXPECT_DOUBLE_EQ(values.value("offset1").toDouble(), -0.7);

    const QString path = sim.overrideDir() + QStringLiteral("/profile.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dump.out.toUtf8());
    // Closed so that the text is in the file before another process reads it.
    file.close();
    // Moves the three values away from the profile. Without this the checks after apply would pass
    // even if apply wrote nothing.
    ASSERT_EQ(ctl({"write", "offset1=0", "b2=3950", "offset2=0"}).exitCode, 0);

    const CtlRun::Result apply = ctlRun->run(words({"apply"}) << path << port());
    ASSERT_EQ(apply.exitCode, 0) << describeRun(apply);
    // One line for each of the eight parameters in the profile, including those that already had
    // the right value.
    EXPECT_EQ(apply.out.count(QStringLiteral("(read back)")), 8) << qPrintable(apply.out);
    const QJsonObject back = readJson({"offset1", "offset2", "b2", "baud"});
    EXPECT_DOUBLE_EQ(back.value("offset1").toDouble(), -0.7);
    EXPECT_DOUBLE_EQ(back.value("offset2").toDouble(), 3.0);
    EXPECT_EQ(back.value("b2").toInt(), 4100);
    EXPECT_EQ(back.value("baud").toInt(), 9600);

    // A profile with one bad value is refused whole.
    QByteArray bad = dump.out.toUtf8().replace("\"offset2\": 3", "\"offset2\": 30");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bad);
    file.close();
    // The bad profile still asks for offset1 = -0.7. Setting it to 0 first makes a partly applied
    // profile visible in the last check.
    ASSERT_EQ(ctl({"write", "offset1=0"}).exitCode, 0);
    const CtlRun::Result refused = ctlRun->run(words({"apply"}) << path << port());
    EXPECT_EQ(refused.exitCode, 1) << describeRun(refused);
    EXPECT_DOUBLE_EQ(readJson({"offset1"}).value("offset1").toDouble(), 0.0);
}

TEST_F(CtlEndToEnd, WritingTheBaudRateMovesTheLineAndReadsBackThere)
{
    startSim({});
    // The rate is named first but has to be written last. Once the module has changed its rate, a
    // value still sent at 9600 would get no answer.
    const CtlRun::Result r = ctl({"write", "baud=19200", "offset1=0.5"});
    ASSERT_EQ(r.exitCode, 0) << describeRun(r);
    // The order of the lines shows it: offset1 was done before baud, and baud was read back after
    // the line had moved to 19200.
    EXPECT_EQ(r.out, QStringLiteral("offset1 = 0.5 °C (read back)\nbaud = 19200 bit/s (read back)\n"));
    EXPECT_EQ(ctl({"read", "ch1"}).exitCode, 2); // the module has left 9600
    // Reads at the new rate, which proves both that the module listens there and that offset1 was
    // stored.
    const CtlRun::Result there = ctl({"read", "offset1", "--baud", "19200", "--csv"});
    EXPECT_EQ(there.out, QStringLiteral("param,value,unit\noffset1,0.5,°C\n"));
}

TEST_F(CtlEndToEnd, DetectFindsPortRateAndStation)
{
    // Port, rate and station all differ from the defaults, so detect cannot succeed by trying the
    // default line alone.
    startSim({"--com", "5", "--baud", "38400", "--address", "7"});
    const CtlRun::Result r = ctlWithout({"detect", "--json"});
    ASSERT_EQ(r.exitCode, 0) << describeRun(r);
    const QJsonArray found = QJsonDocument::fromJson(r.out.toUtf8()).array();
    // Exactly one entry: the module must not be listed again for another rate or station.
    ASSERT_EQ(found.size(), 1) << qPrintable(r.out);
    const QJsonObject m = found.at(0).toObject();
    EXPECT_EQ(m.value("port").toString(), QStringLiteral("COM5"));
    // The entry gives the device behind the COM name too, which must be the path that the
    // simulator reports.
    EXPECT_EQ(m.value("device").toString(), sim.devicePath());
    EXPECT_EQ(m.value("baud").toInt(), 38400);
    EXPECT_EQ(m.value("station").toInt(), 7);
    EXPECT_EQ(m.value("id").toInt(), 0x5A3C);

    // Narrowed to ports where it is not, it finds nothing.
    const CtlRun::Result elsewhere = ctlWithout({"detect", "--ports", "COM1-COM4"});
    EXPECT_EQ(elsewhere.exitCode, 5) << describeRun(elsewhere); // none of them has a device
    // The port is right and opens, but the module runs at 38400. The result is therefore 2,
    // nothing answered, and not the 5 of a port that cannot be opened.
    const CtlRun::Result wrongRate = ctlWithout({"detect", "--ports", "COM5", "--baud", "9600"});
    EXPECT_EQ(wrongRate.exitCode, 2) << describeRun(wrongRate);
}

TEST_F(CtlEndToEnd, ScanListsEveryStationOnTheLineWithItsId)
{
    // One simulator answers for two stations on the same line. The rate is set here and has to be
    // repeated in each scan below.
    startSim({"--stations", "3,9", "--baud", "115200"});
    const CtlRun::Result r = ctl({"scan", "--baud", "115200", "--stations", "1-12", "--json"});
    ASSERT_EQ(r.exitCode, 0) << describeRun(r);
    const QJsonArray found = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(found.size(), 2) << qPrintable(r.out);
    // Whole objects are compared, so an extra key would fail too. The second ID is 6 above the
    // first: 0x5A3C + 6 is 0x5A42, or 23106, the number in the table below.
    EXPECT_EQ(found.at(0).toObject(), (QJsonObject{{"station", 3}, {"id", 0x5A3C}}));
    EXPECT_EQ(found.at(1).toObject(), (QJsonObject{{"station", 9}, {"id", 0x5A3C + 6}}));

    // Station 8 is silent and gets no row, so the table has the heading and station 9 only.
    const CtlRun::Result table = ctl({"scan", "--baud", "115200", "--stations", "8-9"});
    EXPECT_EQ(table.out, QStringLiteral("STATION  ID\n9        23106 (0x5A42)\n"));
    // The range lies between the two stations. A scan that finds nothing ends with the code for no
    // reply, not with success and an empty list.
    EXPECT_EQ(ctl({"scan", "--baud", "115200", "--stations", "4-8"}).exitCode, 2);
}

TEST_F(CtlEndToEnd, ScanAndDetectShowProgressOnlyOnATerminal)
{
    startSim({"--address", "3", "--baud", "115200"});
    // detect needs the bare port name for --ports, while port() returns it together with the
    // --port option.
    const QString simPort = QStringLiteral("COM%1").arg(sim.comNumber());

    // To a pipe, as scripts and these tests read it: the messages of before, no progress line.
    const CtlRun::Result piped = ctl({"scan", "--baud", "115200", "--stations", "1-4"});
    ASSERT_EQ(piped.exitCode, 0) << describeRun(piped);
    // A carriage return is how the progress line is redrawn, so its absence shows that no such
    // line was written to the pipe.
    EXPECT_FALSE(piped.err.contains(QLatin1Char('\r'))) << describeRun(piped);
    EXPECT_FALSE(piped.err.contains(QStringLiteral("scan:"))) << describeRun(piped);
    const CtlRun::Result pipedDetect =
        ctlWithout({"detect", "--baud", "115200", "--ports", qPrintable(simPort)});
    ASSERT_EQ(pipedDetect.exitCode, 0) << describeRun(pipedDetect);
    EXPECT_FALSE(pipedDetect.err.contains(QStringLiteral("detect:"))) << describeRun(pipedDetect);

    // script comes with bsdutils, which every Debian system has.
    ASSERT_TRUE(CtlRun::terminalRunsAvailable()) << "no script (bsdutils) to give kt70ctl a terminal";
    // On a terminal stdout and stderr arrive as one stream, so the progress text is looked for in
    // out. The terminal also turns each newline into \r\n, which the strings below take into
    // account.
    const CtlRun::Result scan =
        ctlRun->runOnTerminal(words({"scan", "--baud", "115200", "--stations", "1-4"}) + port());
    ASSERT_EQ(scan.exitCode, 0) << describeRun(scan);
    // The module is station 3, so nothing is found yet at station 1 of 4, and one is found by
    // station 4 of 4.
    EXPECT_TRUE(scan.out.contains(QStringLiteral("\rscan: station 1/4, 0 found"))) << describeRun(scan);
    EXPECT_TRUE(scan.out.contains(QStringLiteral("\rscan: station 4/4, 1 found"))) << describeRun(scan);
    // The line is ended before the table, which starts on a line of its own.
    EXPECT_TRUE(scan.out.contains(QStringLiteral("1 found\r\nSTATION"))) << describeRun(scan);

    // No rate is given here, so detect has to find the 115200 of this module by itself.
    const CtlRun::Result detect = ctlRun->runOnTerminal(words({"detect", "--ports"}) << simPort);
    ASSERT_EQ(detect.exitCode, 0) << describeRun(detect);
    EXPECT_TRUE(detect.out.contains(QStringLiteral("\rdetect: %1 ").arg(simPort))) << describeRun(detect);
    // The closing state of the progress line for this port, after the search has ended and the
    // module has been counted.
    EXPECT_TRUE(detect.out.contains(QStringLiteral("\rdetect: %1 done, 1 found").arg(simPort)))
        << describeRun(detect);
    // As with scan, the progress line is ended before the table begins.
    EXPECT_TRUE(detect.out.contains(QStringLiteral("\r\nPORT"))) << describeRun(detect);
}

TEST_F(CtlEndToEnd, ApplyRefusesWhatBatchRefuses)
{
    startSim({});
    const QString path = sim.overrideDir() + QStringLiteral("/profile.json");
    // A key given twice, a misspelt section, an incomplete check and a value between two tenths.
    // The first three also hold a usable offset1, so a profile that was only partly refused would
    // leave a trace in the module.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"parameters": {"offset1": 1.0, "offset1": 2.0}})", "\"parameters.offset1\" is given twice"},
        {R"({"parameters": {"offset1": 1.0}, "paramters": {"b1": 4000}})", "unknown key \"paramters\""},
        {R"({"parameters": {"offset1": 1.0}, "check": {"ch1": {"reference": 25}}})", "check \"ch1\" needs"},
        {R"({"parameters": {"offset1": 0.05}})", "offset1 holds tenths: 0.0 or 0.1"},
    };
    for (const auto& [json, message] : cases) {
        QFile file(path);
        // The same path is used for each case, so the text of the case before has to go first.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
        file.close();
        const CtlRun::Result r = ctlRun->run(words({"apply"}) << path << port());
        EXPECT_EQ(r.exitCode, 1) << json << "\n" << describeRun(r);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(message))) << json << "\n" << describeRun(r);
        // Whatever the reason, the message has to end by saying that the module was left as it
        // was.
        EXPECT_TRUE(r.err.endsWith(QLatin1String("; nothing written\n"))) << describeRun(r);
    }
    // One read after the loop covers the four cases: had any of them been written, offset1 would
    // be 1.0, 2.0 or a tenth, not 0.0.
    EXPECT_DOUBLE_EQ(readJson({"offset1"}).value("offset1").toDouble(), 0.0);
}

TEST_F(CtlEndToEnd, MonitorWritesARowForEveryPollFailuresIncluded)
{
    // Puts a sensor fault on the second channel, so the first rows have one good reading and one
    // that is missing.
    startSim({"--fault", "2"});
    // Started without waiting, since the module has to be muted while the monitor is running.
    ctlRun->start(words({"monitor", "--interval", "100ms", "--count", "6"}) + port());
    QProcess& p = ctlRun->process();
    QString out;
    // Mute the module once two rows are in.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Reading takes the bytes out of the process, so they are collected in out. What
            // finish() returns later is only the rest and is appended to it.
            out += QString::fromUtf8(p.readAllStandardOutput());
            return rowsOf(out).size() >= 2;
        },
        5000));
    // Two of the six rows are in and the polls are 100 ms apart, so there is time for the mute to
    // take effect before the last poll.
    ASSERT_EQ(sim.command(QStringLiteral("mute")), QStringLiteral("ok mute"));
    CtlRun::Result r = ctlRun->finish();
    out += r.out;
    // Exit 0 although polls were missed: the code 2 of the test with a muted module is for a run
    // that got no good reading at all, and the first rows here had one for ch1.
    EXPECT_EQ(r.exitCode, 0) << describeRun(r);
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The column row and six polls. The muted polls are counted as well.
    ASSERT_EQ(lines.size(), 7) << qPrintable(out);
    EXPECT_EQ(lines[0], QStringLiteral("time,elapsed_s,ch1,ch2,outcome"));
    // The channel with the sensor fault has no number, and the row says why.
    EXPECT_TRUE(lines[1].endsWith(QLatin1String(",25.3,,fault"))) << qPrintable(lines[1]);
    // Both value columns are empty when nothing came back, while the fault row above kept the
    // reading of the healthy channel.
    EXPECT_TRUE(lines[6].endsWith(QLatin1String(",,,no-reply"))) << qPrintable(lines[6]);
    // ISO-8601 local time with the UTC offset, then seconds since the start.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d,0\.000,)"))
            .match(lines[1])
            .hasMatch())
        << qPrintable(lines[1]);
}

TEST_F(CtlEndToEnd, MonitorCtrlCFlushesTheCsvAndExitsZero)
{
    // No --count is given below, so the run goes on until the signal ends it.
    startSim({});
    const QString csv = sim.overrideDir() + QStringLiteral("/poll.csv");
    // With a file for --csv the rows still appear on stdout, and the test compares the two.
    ctlRun->start(words({"monitor", "ch1", "module-temp", "--interval", "50ms", "--csv"}) << csv << port());
    QProcess& p = ctlRun->process();
    QString out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Collects output until three rows have been seen, so that the signal arrives in the
            // middle of a running log.
            out += QString::fromUtf8(p.readAllStandardOutput());
            return rowsOf(out).size() >= 3;
        },
        5000));
    ::kill(pid_t(p.processId()), SIGINT);
    const CtlRun::Result r = ctlRun->finish(5s);
    // NormalExit means that the program handled SIGINT and returned by itself. A process killed by
    // the signal would be reported as a crash.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 0) << describeRun(r);
    // Rows printed between the last read and the exit are added too, so the comparison with the
    // file covers the end of the run.
    out += r.out;

    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The file starts with comment lines that stdout does not have, so the column row is looked
    // for further down and not at the start.
    EXPECT_TRUE(text.startsWith(QLatin1String("# tool: kt70ctl "))) << qPrintable(text);
    // 23100 is 0x5A3C, the simulator's ID in decimal.
    EXPECT_TRUE(text.contains(QLatin1String("# module-id: 23100\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QLatin1String("\ntime,elapsed_s,ch1,module-temp,outcome\n")))
        << qPrintable(text);
    // Every row shown was written to the file before the process ended.
    for (const QString& row : rowsOf(out))
        EXPECT_TRUE(text.contains(row + QLatin1Char('\n'))) << qPrintable(row);
    // Keeps the loop above from passing on an empty list.
    EXPECT_GE(rowsOf(out).size(), 3);
}

TEST_F(CtlEndToEnd, MonitorEndsWithItsRowWhenThePortGoes)
{
    startSim({});
    // Without --count, the loss of the port is what has to end this run.
    ctlRun->start(words({"monitor", "--interval", "50ms"}) + port());
    QProcess& p = ctlRun->process();
    QString out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += QString::fromUtf8(p.readAllStandardOutput());
            return rowsOf(out).size() >= 2;
        },
        5000));
    // Killing the simulator closes its side of the pseudo-terminal, so the device goes away under
    // the running monitor.
    sim.signal(SIGKILL); // the adapter pulled out
    const CtlRun::Result r = ctlRun->finish(5s);
    out += r.out;
    // 5 is the code for the port, although two or more polls were answered before it went.
    EXPECT_EQ(r.exitCode, 5) << describeRun(r);
    // The poll that met the loss is still written as a row with empty values, so the output does
    // not just stop.
    EXPECT_TRUE(rowsOf(out).last().endsWith(QLatin1String(",,,no-reply"))) << qPrintable(out);
}

TEST_F(CtlEndToEnd, RawAppendsTheCheckAndDecodesTheReply)
{
    startSim({});
    // The request is given without its two check bytes. It asks for one register from 0x0028, and
    // the reply carries 00 FD, which is 253 and so 25.3 °C in tenths.
    const CtlRun::Result r = ctl({"raw", "01 03 00 28 00 01"});
    ASSERT_EQ(r.exitCode, 0) << describeRun(r);
    // Check sequences worked out apart from the code under test (CRC-16/MODBUS, low byte first).
    EXPECT_EQ(r.out, QStringLiteral("sent:  01 03 00 28 00 01 04 02\nreply: 01 03 02 00 FD 79 C5\n"
                                    "station 1, read 1 register: 0x0028 = 253 (ch1 25.3 °C)\n"));
}

struct ExitCase {
    const char* name;
    std::initializer_list<const char*> args;
    int exitCode;
    const char* message; // part of stderr
};

TEST_F(CtlEndToEnd, EachExitCode)
{
    startSim({});
    // Codes 0 to 3 follow from the arguments alone, so a table is enough for them. Codes 4 and 5
    // need the simulator or the port in a certain state and are checked after the loop.
    const ExitCase cases[] = {
        {"success", {"read", "ch1"}, 0, ""},
        {"unknown parameter", {"read", "ch3"}, 1, "unknown parameter \"ch3\""},
        {"bad option value", {"read", "--baud", "fast"}, 1, "--baud"},
        {"unknown command", {"reed"}, 1, "unknown command \"reed\""},
        {"no reply at another rate", {"read", "ch1", "--baud", "19200"}, 2, "no reply"},
        {"exception", {"raw", "01 03 00 30 00 01"}, 3, "exception 02 (illegal data address)"},
    };
    for (const ExitCase& c : cases) {
        const CtlRun::Result r = ctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << describeRun(r);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << c.name << "\n" << describeRun(r);
    }

    // 4: the module acknowledges the write but keeps its old value.
    ASSERT_EQ(sim.command(QStringLiteral("stuck 0x01F4")).left(2), QStringLiteral("ok"));
    // Exit 4 differs from the stuck address: the module still answers on the same line, but with
    // its old value 0 instead of 1.2.
    const CtlRun::Result stuck = ctl({"write", "offset1=1.2"});
    EXPECT_EQ(stuck.exitCode, 4) << describeRun(stuck);
    EXPECT_TRUE(stuck.err.contains(QLatin1String("offset1: wrote 1.2 but read back 0")))
        << describeRun(stuck);

    // 5: missing, and busy while another program holds the port.
    const CtlRun::Result missing = ctlRun->run(words({"read", "ch1", "--port", "COM42"}));
    EXPECT_EQ(missing.exitCode, 5) << describeRun(missing);
    EXPECT_TRUE(missing.err.contains(QLatin1String("no such port"))) << describeRun(missing);
    // The test program itself holds the port here. The object stays open to the end of the test,
    // so it covers the run below.
    QSerialPort holder(sim.devicePath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << qPrintable(holder.errorString());
    const CtlRun::Result busy = ctl({"read", "ch1"});
    EXPECT_EQ(busy.exitCode, 5) << describeRun(busy);
    EXPECT_TRUE(busy.err.contains(QLatin1String("in use"))) << describeRun(busy);
}

// Three runs append to one log: a read that is answered, a request that gets an exception and one to a
// station that is not there; log show reads it back whole and filtered.
TEST_F(CtlEndToEnd, LogRecordsEveryFrameAndLogShowFiltersIt)
{
    startSim({"--ch1", "21.5"});
    QTemporaryDir dir;
    // The file does not exist yet, so the first run has to create it and the next two must append.
    const QString log = dir.filePath(QStringLiteral("bench.log"));
    const QStringList logOption{QStringLiteral("--log"), log};
    // --log stands before the command here and after the other options in the next two runs, so
    // both places are tried.
    EXPECT_EQ(
        ctlRun
            ->run(QStringList{QStringLiteral("--log"), log, QStringLiteral("read"), QStringLiteral("ch1")} +
                  port())
            .exitCode,
        0);
    // The exit code stays that of the exception. Logging does not change the result of the
    // command.
    EXPECT_EQ(ctlRun->run(words({"raw", "01 03 00 30 00 01"}) + port() + logOption).exitCode, 3);
    // Nothing answers at station 9. The short timeout only shortens the wait.
    EXPECT_EQ(ctlRun->run(words({"read", "ch1", "--address", "9", "--timeout", "60ms"}) + port() + logOption)
                  .exitCode,
              2);

    // log show needs a file name and does not fall back on a log of its own choice.
    const CtlRun::Result all = ctlWithout({"log", "show"});
    EXPECT_EQ(all.exitCode, 1) << describeRun(all);
    const CtlRun::Result shown = ctlRun->run(words({"log", "show"}) << log);
    ASSERT_EQ(shown.exitCode, 0) << describeRun(shown);
    QStringList rows = shown.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 7) << qPrintable(shown.out); // heading, three requests, two answers, no reply
    const QString com = QStringLiteral("COM%1").arg(sim.comNumber());
    // Direction and the rest of each row as a pattern, starting with the station. The values
    // follow from the frames: 00 D7 is 215, so 21.5, and 83 is function 03 with its top bit set,
    // which marks an exception. The bytes matched by the open hex class include the check
    // sequence.
    const char* const expected[][2] = {
        {"tx", "1 +sent +01 03 00 28 00 01 [0-9A-F ]+$"},
        {"rx", "1 +decoded +01 03 02 00 D7 [0-9A-F ]+ch1=21.5$"},
        {"tx", "1 +sent +01 03 00 30 00 01 [0-9A-F ]+$"},
        {"rx", "1 +exception +01 83 02 [0-9A-F ]+code 2; exception 02 \\(illegal data address\\)$"},
        {"tx", "9 +sent +09 03 00 28 00 01 [0-9A-F ]+$"},
        {"ev", "9 +no-reply +no reply$"},
    };
    // rows[0] is the heading, so the first expected entry belongs to rows[1]. The date and time
    // are matched by shape only.
    for (int i = 0; i < 6; ++i) {
        const QRegularExpression row(
            QStringLiteral("^[-0-9]+ [0-9:.]+ +%1 +%2 +9600 8N1 +%3")
                .arg(QLatin1String(expected[i][0]), com, QLatin1String(expected[i][1])));
        EXPECT_TRUE(row.match(rows[i + 1]).hasMatch()) << expected[i][1] << "\n" << qPrintable(rows[i + 1]);
    }

    // Two outcomes joined by a comma select rows with either one, and the rows keep the order of
    // the log: the exception came first.
    const CtlRun::Result failures =
        ctlRun->run(words({"log", "show", "--outcome", "no-reply,exception"}) << log);
    ASSERT_EQ(failures.exitCode, 0) << describeRun(failures);
    rows = failures.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The heading and two rows. The sent frames are left out because their outcome is "sent".
    ASSERT_EQ(rows.size(), 3) << qPrintable(failures.out);
    EXPECT_TRUE(rows[1].contains(QLatin1String("exception")) && rows[2].contains(QLatin1String("no-reply")))
        << qPrintable(failures.out);
    // Three lines: the heading, the request to station 9 and its missing reply. Rows of station 1
    // are filtered out.
    const CtlRun::Result station9 =
        ctlRun->run(QStringList{QStringLiteral("log"), QStringLiteral("show"), log,
                                QStringLiteral("--station"), QStringLiteral("9")});
    EXPECT_EQ(station9.out.count(QLatin1Char('\n')), 3) << qPrintable(station9.out);

    // A station that is no number is a usage error, not a filter that matches nothing.
    const CtlRun::Result missing = ctlRun->run(words({"log", "show", "--station", "x"}) << log);
    EXPECT_EQ(missing.exitCode, 1) << describeRun(missing);
    EXPECT_TRUE(missing.err.contains(QLatin1String("cannot use the option --station x")))
        << describeRun(missing);
    // A file that does not exist gives exit 1 as well, not the 5 kept for ports.
    const CtlRun::Result unreadable = ctlRun->run(words({"log", "show"}) << dir.filePath("none.log"));
    EXPECT_EQ(unreadable.exitCode, 1) << describeRun(unreadable);
    EXPECT_TRUE(unreadable.err.contains(QLatin1String("cannot read the file"))) << describeRun(unreadable);
}

TEST_F(CtlEndToEnd, PortsListsTheLinkedDeviceAndWhetherItMayBeOpened)
{
    startSim({"--com", "7"});
    const CtlRun::Result r = ctlWithout({"ports", "--json"});
    ASSERT_EQ(r.exitCode, 0) << describeRun(r);
    const QJsonArray ports = QJsonDocument::fromJson(r.out.toUtf8()).array();
    // Searched by number instead of taking the first entry, since the machine that runs the tests
    // may have ports of its own. An entry without a number reads as 0 and does not match.
    const auto com7 = std::find_if(ports.begin(), ports.end(), [](const QJsonValue& p) {
        return p.toObject().value("com").toInt() == 7;
    });
    // Must be an ASSERT: the lines below dereference the iterator.
    ASSERT_NE(com7, ports.end()) << qPrintable(r.out);
    EXPECT_EQ(com7->toObject().value("port").toString(), QStringLiteral("COM7"));
    EXPECT_EQ(com7->toObject().value("device").toString(), sim.devicePath());
    EXPECT_TRUE(com7->toObject().value("may_open").toBool());
    const CtlRun::Result table = ctlWithout({"ports"});
    // The row has to begin with the port, go on with its device and end in "yes", the table's form
    // of may_open.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\nCOM7 +%1 .* yes\n").arg(sim.devicePath()))
                    .match(table.out)
                    .hasMatch())
        << qPrintable(table.out);
}

// A module that takes its time to answer, within the allowance every command gives it by default.
class CtlSlowModule : public CtlEndToEnd, public ::testing::WithParamInterface<const char*> {};

// Runs one command after another against the same slow module and gives no timeout or turnaround
// to any of them, so each has to get along with its defaults.
TEST_P(CtlSlowModule, EveryCommandReachesItWithTheDefaults)
{
    // The parameter is a string because it is passed straight on as a command line argument.
    startSim({"--delay-ms", GetParam(), "--ch1", "-7.5"});
    EXPECT_DOUBLE_EQ(readJson({"ch1"}).value("ch1").toDouble(), -7.5);

    // The write is confirmed by a read back, so it needs more than one slow reply to succeed. Its
    // offset also changes the readings checked further down.
    const CtlRun::Result write = ctl({"write", "offset1=1.5"});
    ASSERT_EQ(write.exitCode, 0) << describeRun(write);
    const CtlRun::Result dump = ctl({"dump"});
    ASSERT_EQ(dump.exitCode, 0) << describeRun(dump);
    const QString path = sim.overrideDir() + QStringLiteral("/profile.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dump.out.toUtf8());
    file.close();
    const CtlRun::Result apply = ctlRun->run(words({"apply"}) << path << port());
    EXPECT_EQ(apply.exitCode, 0) << describeRun(apply);
    // The profile was dumped after the write, so applying it has to leave 1.5 in place.
    EXPECT_DOUBLE_EQ(readJson({"offset1"}).value("offset1").toDouble(), 1.5);

    // Station 2 does not exist, so the scan has to wait for a slow answer at one station and give
    // up at the other, and still list exactly one.
    const CtlRun::Result scan = ctl({"scan", "--stations", "1-2", "--json"});
    ASSERT_EQ(scan.exitCode, 0) << describeRun(scan);
    EXPECT_EQ(QJsonDocument::fromJson(scan.out.toUtf8()).array().size(), 1) << qPrintable(scan.out);

    // Narrowed to one port, but not to a rate, so detect has to wait long enough at 9600 before it
    // moves on.
    const CtlRun::Result detect =
        ctlWithout({"detect", "--json", "--ports", qPrintable(QStringLiteral("COM%1").arg(sim.comNumber()))});
    ASSERT_EQ(detect.exitCode, 0) << describeRun(detect);
    const QJsonArray found = QJsonDocument::fromJson(detect.out.toUtf8()).array();
    ASSERT_EQ(found.size(), 1) << qPrintable(detect.out);
    EXPECT_EQ(found.at(0).toObject().value("baud").toInt(), 9600);

    // The interval is shorter than the module's delay, and the run still has to give three
    // complete rows with exit 0.
    const CtlRun::Result monitor = ctl({"monitor", "ch1", "--interval", "100ms", "--count", "3"});
    ASSERT_EQ(monitor.exitCode, 0) << describeRun(monitor);
    const QStringList rows = rowsOf(monitor.out);
    ASSERT_EQ(rows.size(), 3) << qPrintable(monitor.out);
    for (const QString& row : rows) // the offset written above moves the reading
        EXPECT_TRUE(row.endsWith(QLatin1String(",-6.0,ok"))) << qPrintable(row);

    // A second is too short for a step (NOT JUDGED, exit 7), and long enough to poll the module and read
    // its ID: a module that never answered would have neither.
    const CtlRun::Result chamber =
        ctl({"chamber", "--stations", "1", "--interval", "500ms", "--duration", "1s"});
    ASSERT_EQ(chamber.exitCode, 7) << describeRun(chamber);
    // The row for station 1 carries the ID 23100, which could only be read from a module that
    // answered.
    EXPECT_TRUE(
        chamber.out.contains(QRegularExpression(QStringLiteral("\\n1 +23100 \\(0x5A3C\\) +NOT JUDGED"))))
        << qPrintable(chamber.out);
    // One station is counted as one in the first cycle's capacity line.
    EXPECT_TRUE(chamber.out.contains(QLatin1String("first cycle: the module took up to ")))
        << qPrintable(chamber.out);
    // Checks the singular: "1 station needs", not "1 stations need".
    EXPECT_TRUE(chamber.out.contains(QLatin1String(" ms to answer; 1 station needs ")))
        << qPrintable(chamber.out);
}

// The help gives 250 ms as the default turnaround, so 240 lies just inside it and 150 well inside.
// The name generator yields DelayMs150 and DelayMs240, since GoogleTest takes only letters, digits
// and underscores in test names.
INSTANTIATE_TEST_SUITE_P(Turnaround, CtlSlowModule, ::testing::Values("150", "240"),
                         [](const auto& info) { return std::string("DelayMs") + info.param; });

// A module slower than the allowance: every request misses, and its reply comes within the settle time.
// The next process on the port, even one that allows that long, never takes it for its own.
TEST_F(CtlEndToEnd, BackToBackProcessesNeverPrintAnotherRegistersValue)
{
    // 700 ms is well beyond the default allowance of 250 ms but inside the 900 ms used below. The
    // channels get different values, so a mix-up between them would show as well.
    startSim({"--delay-ms", "700", "--ch1", "50", "--ch2", "60"});
    // This request is given up, and its answer, the station number 1, is still on its way when the
    // process ends.
    const CtlRun::Result address = ctl({"read", "address"});
    EXPECT_EQ(address.exitCode, 2) << describeRun(address);
    // This process waits long enough to hear a late answer. If it took the one meant for the
    // address, baud would not come out as 9600.
    const CtlRun::Result baud = ctl({"read", "baud", "--json", "--turnaround", "900"});
    ASSERT_EQ(baud.exitCode, 0) << describeRun(baud);
    EXPECT_EQ(QJsonDocument::fromJson(baud.out.toUtf8()).object().value("baud").toInt(), 9600);

    // The same again with two values in each request, so a late reply to this one resembles the
    // reply that the next process waits for.
    const CtlRun::Result coarse = ctl({"read", "ch1", "ch2"});
    EXPECT_EQ(coarse.exitCode, 2) << describeRun(coarse);
    // Asks for the fine readings of the same channels. Taking over the late coarse values would
    // give numbers other than 50.0 and 60.0.
    const CtlRun::Result fine = ctl({"read", "ch1-fine", "ch2-fine", "--json", "--turnaround", "900"});
    ASSERT_EQ(fine.exitCode, 0) << describeRun(fine);
    const QJsonObject values = QJsonDocument::fromJson(fine.out.toUtf8()).object();
    EXPECT_DOUBLE_EQ(values.value("ch1-fine").toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(values.value("ch2-fine").toDouble(), 60.0);
}

TEST_F(CtlEndToEnd, HelpListsCommandsAndExitCodesAndVersionIsShared)
{
    startSim({});
    const CtlRun::Result help = ctlWithout({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Some commands and options, the default turnaround and the start of the list of exit codes.
    // The leading spaces of "  4" belong to the layout of that list.
    for (const char* word :
         {"ports", "read", "write", "dump", "apply", "detect", "scan", "monitor", "raw", "--timeout",
          "--turnaround", "(default 250 ms)", "Exit codes:", "  4  a written value read back differently"})
        // The help wraps at 80 columns, so a phrase may run over a line end.
        EXPECT_TRUE(help.out.contains(QLatin1String(word)) ||
                    help.out.simplified().contains(QLatin1String(word)))
            << word << "\n"
            << qPrintable(help.out);
    // The help of a single command has to show its own option, --interval, as well as the shared
    // --port.
    const CtlRun::Result monitorHelp = ctlWithout({"monitor", "--help"});
    EXPECT_TRUE(monitorHelp.out.contains(QLatin1String("--interval"))) << qPrintable(monitorHelp.out);
    EXPECT_TRUE(monitorHelp.out.contains(QLatin1String("--port"))) << qPrintable(monitorHelp.out);
    // Compared with the version that is built into the tests, so program and tests must come from
    // the same setting.
    EXPECT_EQ(ctlWithout({"--version"}).out,
              QStringLiteral("kt70ctl %1\n").arg(QStringLiteral(KT70_VERSION)));
    // Without a command the result is a usage error, whereas asking for help by --help succeeds.
    EXPECT_EQ(ctlWithout({}).exitCode, 1);
}

// Each command's help ends with two examples of that command, and both are ones kt70ctl takes: run
// with --help added (a shell redirection left off), an unknown option or a misspelt command fails.
// The commands that take parameter names list them, as the shell's completion reads them there.
TEST_F(CtlEndToEnd, EveryCommandsHelpEndsWithTwoExamplesItAccepts)
{
    startSim({});
    const CtlRun::Result general = ctlWithout({"--help"});
    // Cuts the list out of the general help: from the line after "Commands:" to the next blank
    // line. The commands are thus taken from the program, and a new one is tested without a change
    // here.
    const QString list =
        general.out.section(QStringLiteral("Commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    QStringList commands;
    // The first word of each line is the command, and the rest is its description.
    for (const QString& line : list.split(QLatin1Char('\n')))
        commands << line.trimmed().section(QLatin1Char(' '), 0, 0);
    // If the layout of the help changed, the list could come out empty and the loop below would
    // check nothing.
    ASSERT_GE(commands.size(), 13) << qPrintable(general.out);
    for (const QString& command : commands) {
        // Adds the command's name to each failure inside the loop, since the checks themselves do
        // not all print it.
        SCOPED_TRACE(qPrintable(command));
        const CtlRun::Result help = ctlRun->run({command, QStringLiteral("--help")});
        ASSERT_EQ(help.exitCode, 0) << qPrintable(help.err);
        // Trimmed first, so that the last two lines are the examples and not blank ones.
        const QStringList lines = help.out.trimmed().split(QLatin1Char('\n'));
        // The lines are indexed from the end, so there must be at least three.
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[lines.size() - 3], QStringLiteral("Examples:"));
        for (int i = lines.size() - 2; i < lines.size(); ++i) {
            // Cuts off everything from the first ">" on. splitCommand then separates the words and
            // honours double quotes, so a quoted argument stays in one piece.
            const QString example = lines[i].section(QLatin1Char('>'), 0, 0).trimmed();
            QStringList args = QProcess::splitCommand(example);
            ASSERT_GE(args.size(), 2) << qPrintable(lines[i]);
            // Takes the program name off, which leaves the arguments that run() expects.
            EXPECT_EQ(args.takeFirst(), QStringLiteral("kt70ctl"));
            EXPECT_EQ(args.first(), command) << qPrintable(lines[i]);
            // With --help the run checks the arguments and prints help instead of carrying out the
            // example, so nothing is written to the module.
            const CtlRun::Result parsed = ctlRun->run(args << QStringLiteral("--help"));
            EXPECT_EQ(parsed.exitCode, 0) << qPrintable(lines[i] + "\n" + parsed.err);
        }
    }
    // One name that must be listed and one that must not. write leaves out the reading ch1-fine
    // and monitor leaves out the setting b1, while for read no name is checked as absent.
    const struct {
        const char* command;
        const char* listed;
        const char* notListed;
    } names[] = {
        {"read", "res2", nullptr}, {"write", "offset1", "ch1-fine"}, {"monitor", "module-temp", "b1"}};
    for (const auto& row : names) {
        const QString help = ctlWithout({row.command, "--help"}).out;
        // Only the block under "Parameters:" is searched, because a name may also occur elsewhere
        // in the help, for instance in an example.
        const QString listed =
            help.section(QStringLiteral("Parameters:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
        EXPECT_TRUE(listed.contains(QLatin1String(row.listed))) << row.command << "\n" << qPrintable(help);
        if (row.notListed) {
            EXPECT_FALSE(listed.contains(QLatin1String(row.notListed))) << row.command << "\n"
                                                                        << qPrintable(help);
        }
    }
}

} // namespace
