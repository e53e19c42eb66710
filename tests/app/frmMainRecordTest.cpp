/*
 * Checks the records the main window keeps of its traffic: the monitor with optional time stamps,
 * the monitor saved to a text file, and the daily traffic log with its limit on days kept. The
 * window gets its wall time, folders and dialog answers from the fixture's members, which have to
 * be set before start(), since the window takes them as it is made. A fake module answers writes
 * while `answer` is set. Log files are read back through TrafficLogReader, so writer and reader
 * are checked together.
 */
#include "protocol/FrameCodec.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/Frames.h"
#include "trafficlog/TrafficLog.h"
#include "trafficlog/TrafficLogReader.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// The fixed offset of 8 hours makes stamps and file dates the same on machines in different time
// zones.
const QDateTime kStart(QDate(2026, 12, 31), QTime(9, 15, 0), QTimeZone(8 * 3600));

// The window on COM1 at 9600, station 1, its wall time following the virtual clock; a module that
// answers a read of CH1 with 25.3 after 20 ms.
class frmMainRecord : public MainWindowFixture {
protected:
    // The reply does not depend on the bytes written, so these tests are limited to reads of CH1.
    // `answer` is looked up at each write and can be changed while the window is open.
    void SetUp() override
    {
        sio.addPort(1);
        now = [this] { return kStart.addMSecs(clock.now()); };
        sio.onWrite = [this](int port, const QByteArray&) {
            if (answer)
                sio.deliver(port, clock.now() + 20, framed("01 03 02 00 FD"));
        };
    }
    // Makes a window on the current settings and services; after w.reset() it serves as a restart.
    void start()
    {
        w = makeWindow();
        box("Slaveaddr")->setText("1");
        open(0);
    }
    // A read of CH1 answered; then the line is quiet.
    void readCh1()
    {
        click("Command8");
        clock.advance(2000);
    }
    // Takes milliseconds on the virtual clock: stamp(0) is "09:15:00.000 ", 13 characters with the
    // trailing space.
    QString stamp(qint64 atMs) const { return kStart.addMSecs(atMs).toString("HH:mm:ss.zzz "); }
    QString file(const QString& name) const { return dir.filePath(name); }
    // Today's traffic log, where the technician finds it.
    QString trafficFile() const
    {
        // The date is that of kStart, so a test must stay within the 14 h 45 min of virtual time
        // left before midnight.
        return QDir(trafficFolder).filePath(TrafficLog::fileNameFor(kStart.date()));
    }

    bool answer = true;
};

TEST_F(frmMainRecord, StampsOffLeaveTheMonitorAsItWasAndOnPutTheTimeBeforeEachEntry)
{
    start();
    click("Command23");
    readCh1();
    const QString unstamped = w->monitorText();
    EXPECT_EQ(unstamped, " 发送: \n" + GetHEXString(framed("01 03 00 28 00 01")) + "\n接收: \n" +
                             GetHEXString(framed("01 03 02 00 FD")) + "\n");

    action(QStringLiteral("actionMonitorTime"))->setChecked(true);
    click("Command23");
    // The click sends without moving the virtual clock, so the time read just before it is exactly
    // the stamp of the sent entry.
    const qint64 sentAt = clock.now();
    readCh1();
    // The stamps are those of the entries, the texts after them unchanged.
    const QStringList lines = w->monitorText().split('\n');
    // Four lines of text and the empty piece after the last newline.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], " " + stamp(sentAt) + "发送: ");
    EXPECT_EQ(lines[1], GetHEXString(framed("01 03 00 28 00 01")));
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} 接收: $").match(lines[2]).hasMatch())
        << lines[2].toStdString();
    EXPECT_EQ(lines[3], GetHEXString(framed("01 03 02 00 FD")));
    // The first line has a leading space, hence mid(1, 13) against left(13).
    EXPECT_NE(lines[2].left(13), lines[0].mid(1, 13)) << "the reply's own time, not the request's";

    action(QStringLiteral("actionMonitorTime"))->setChecked(false);
    click("Command23");
    readCh1();
    EXPECT_EQ(w->monitorText(), unstamped);
}

TEST_F(frmMainRecord, StampsAreRemembered)
{
    start();
    EXPECT_FALSE(action(QStringLiteral("actionMonitorTime"))->isChecked()) << "off by default";
    action(QStringLiteral("actionMonitorTime"))->setChecked(true);
    // The first window is destroyed before the second is made, so the setting has to come from the
    // stored file.
    w.reset();
    start();
    EXPECT_TRUE(action(QStringLiteral("actionMonitorTime"))->isChecked());
    EXPECT_EQ(settings->value("Config/MonitorTime").toString(), "1");
}

TEST_F(frmMainRecord, SaveWritesWhatTheMonitorHoldsWithStampsAsUtf8)
{
    start();
    const QString path = file("monitor.txt");
    saveMonitorPath = [&] { return path; };
    w.reset();
    start(); // the window takes the services as it is made
    readCh1();
    ASSERT_FALSE(action(QStringLiteral("actionMonitorTime"))->isChecked());
    action(QStringLiteral("actionSaveMonitor"))->trigger();

    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.startsWith(stamp(0) + "本软件不支持43000波特率\n自动查找功能只能接一个设备\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("发送: \n" + GetHEXString(framed("01 03 00 28 00 01")) + "\n"));
    EXPECT_TRUE(text.contains("接收: \n" + GetHEXString(framed("01 03 02 00 FD")) + "\n"));
    // Every entry the monitor shows has its line in the file, stamped.
    for (const QString& line : w->monitorText().split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
    // An entry can span two lines, label and hex bytes, but gets one stamp. Counting stamped lines
    // therefore gives the number of entries, not of lines.
    EXPECT_EQ(text.count(
                  QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ", QRegularExpression::MultilineOption)),
              w->monitorLog().entries().size());
    EXPECT_TRUE(messages.empty());
}

TEST_F(frmMainRecord, SaveThatFailsSaysSoAndCancelWritesNothing)
{
    // `path` is captured by reference, so changing it below changes the next answer. An empty path
    // means the dialog was cancelled, which must give no second message.
    QString path = file("no-such-folder/monitor.txt");
    saveMonitorPath = [&] { return path; };
    start();
    action(QStringLiteral("actionSaveMonitor"))->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(messages[0].text.contains(path));

    path.clear();
    action(QStringLiteral("actionSaveMonitor"))->trigger();
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(frmMainRecord, ContextMenuKeepsCopyAndSelectAllAndOffersSave)
{
    start();
    // The caller owns the menu; the save action in it belongs to the window and is the same object
    // as in the tools menu.
    std::unique_ptr<QMenu> menu(w->createMonitorMenu());
    QStringList names;
    for (const QAction* a : menu->actions())
        names << a->objectName();
    EXPECT_TRUE(names.contains("edit-copy")) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains("select-all")) << names.join(',').toStdString();
    EXPECT_TRUE(menu->actions().contains(action(QStringLiteral("actionSaveMonitor"))));
    EXPECT_EQ(action(QStringLiteral("actionSaveMonitor"))->text(), "保存记录…");

    // The monitor's own select-all still takes everything it holds.
    auto* monitor = w->findChild<QPlainTextEdit*>("txtMonitor");
    // selectedText() puts a paragraph separator where the plain text has a newline, one character
    // for one, so the sizes can be compared but the texts cannot.
    monitor->selectAll();
    EXPECT_EQ(monitor->textCursor().selectedText().size(), monitor->toPlainText().size());
}

TEST_F(frmMainRecord, TrafficLogGetsEveryFrameWithItsLine)
{
    trafficFolder = file("traffic");
    start();
    const qint64 sentAt = clock.now();
    readCh1();
    // From here the module is silent, so the second read gives a sent entry and a no-reply entry:
    // four entries in all.
    answer = false;
    readCh1();

    ASSERT_TRUE(QFile::exists(trafficFile()));
    const TrafficLogReader::Result r = TrafficLogReader::read(trafficFile());
    ASSERT_EQ(r.entries.size(), 4);
    EXPECT_EQ(r.entries[0].outcome, TrafficEntry::Outcome::Sent);
    EXPECT_EQ(r.entries[0].bytes, framed("01 03 00 28 00 01"));
    EXPECT_EQ(r.entries[1].outcome, TrafficEntry::Outcome::Decoded);
    EXPECT_TRUE(r.entries[1].value.contains("25.3"));
    EXPECT_EQ(r.entries[3].outcome, TrafficEntry::Outcome::NoReply);
    for (const TrafficEntry& e : r.entries) {
        EXPECT_EQ(e.port, "COM1");
        EXPECT_EQ(lineSettingsText(e), "9600 8N1");
        EXPECT_EQ(e.station, 1);
    }
    EXPECT_EQ(r.entries[0].localTime().toString(Qt::ISODateWithMs),
              kStart.addMSecs(sentAt).toString(Qt::ISODateWithMs));
    EXPECT_EQ(r.entries[1].localTime().toString(Qt::ISODateWithMs),
              kStart.addMSecs(sentAt + 200).toString(Qt::ISODateWithMs))
        << "when the reply came in (its OnComm at 200 ms, the status line's 用时), not when the reply "
           "timer handed it over 300 ms later";

    QString shown;
    openFolder = [&](const QString& folder) { shown = folder; };
    // A new window is needed for it to take the openFolder set just above.
    w.reset();
    start();
    action(QStringLiteral("actionLogFolder"))->trigger();
    EXPECT_EQ(shown, trafficFolder);
}

TEST_F(frmMainRecord, TrafficLogTakesTheParityAndStopBitsOfThePortGroup)
{
    trafficFolder = file("traffic");
    w = makeWindow();
    box("Slaveaddr")->setText("1");
    // Both lists are set before open(), and the expected text 8O2 stands for 8 data bits, odd
    // parity and 2 stop bits.
    combo("Parity")->setCurrentIndex(1);  // Odd
    combo("StopBit")->setCurrentIndex(1); // 2
    open(0, "19200");
    readCh1();
    const TrafficLogReader::Result r = TrafficLogReader::read(trafficFile());
    ASSERT_FALSE(r.entries.isEmpty());
    EXPECT_EQ(lineSettingsText(r.entries[0]), "19200 8O2");
}

TEST_F(frmMainRecord, AFrameThatAnswersNoRequestIsLoggedAtTheRateThePortIsOpenAt)
{
    trafficFolder = file("traffic");
    start();
    // The list and the open port now disagree. With no request to take the settings from, the
    // entry must follow the port: 9600, not 19200.
    combo("Combt")->setCurrentText("19200"); // chosen, not yet opened at
    sio.deliver(1, clock.now() + 20, framed("01 03 02 00 FD"));
    clock.advance(2000);
    const TrafficLogReader::Result r = TrafficLogReader::read(trafficFile());
    ASSERT_EQ(r.entries.size(), 1);
    EXPECT_EQ(lineSettingsText(r.entries[0]), "9600 8N1");
}

TEST_F(frmMainRecord, TrafficLogOffWritesNothingAndIsRemembered)
{
    trafficFolder = file("traffic");
    start();
    EXPECT_TRUE(action(QStringLiteral("actionTrafficLog"))->isChecked()) << "on by default";
    action(QStringLiteral("actionTrafficLog"))->setChecked(false);
    readCh1();
    EXPECT_FALSE(QFile::exists(trafficFile()));
    w.reset();
    start();
    EXPECT_FALSE(action(QStringLiteral("actionTrafficLog"))->isChecked());
}

TEST_F(frmMainRecord, KeepDaysAreAskedAppliedAtOnceAndRemembered)
{
    trafficFolder = file("traffic");
    QDir().mkpath(trafficFolder);
    // One file a day for 20 days, today's included. The default of 14 leaves 14 of them at the
    // start, and the answer 3 leaves 3 without a restart.
    for (int age = 0; age < 20; ++age) {
        QFile old(QDir(trafficFolder).filePath(TrafficLog::fileNameFor(kStart.date().addDays(-age))));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    int asked = 0;
    // An empty optional stands for a cancelled dialog. The lambda holds `reply` by reference, so
    // reset() below turns the later answers into cancels.
    std::optional<int> reply = 3;
    askKeepDays = [&](int current) {
        asked = current;
        return reply;
    };
    start();
    EXPECT_EQ(QDir(trafficFolder).entryList(QDir::Files).size(), 14);

    action(QStringLiteral("actionKeepDays"))->trigger();
    EXPECT_EQ(asked, 14) << "the default";
    EXPECT_EQ(QDir(trafficFolder).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(settings->value("Config/TrafficKeepDays").toString(), "3");

    reply.reset();
    // The second trigger is there to show which value is current after the cancel.
    action(QStringLiteral("actionKeepDays"))->trigger(); // cancelled
    action(QStringLiteral("actionKeepDays"))->trigger();
    EXPECT_EQ(asked, 3) << "a cancel keeps the days";
    w.reset();
    start();
    action(QStringLiteral("actionKeepDays"))->trigger();
    EXPECT_EQ(asked, 3) << "remembered";
}

TEST_F(frmMainRecord, UnwritableLogFolderIsSaidOnceInTheMonitorAndRequestsGoOn)
{
    // A plain file stands where the parent folder should be, so creating the folder fails whatever
    // rights the test runs with.
    QFile plain(file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    trafficFolder = file("plain/traffic");
    start();
    readCh1();
    readCh1();
    // Two reads mean several attempts to log, but the message may appear once and must not stop
    // the requests.
    EXPECT_EQ(w->monitorText().count("通讯记录文件夹无法写入"), 1) << w->monitorText().toStdString();
    EXPECT_EQ(w->monitorText().count("接收: "), 2) << "the requests still ran";
    EXPECT_EQ(box("CH1")->text(), "25.3");
}

} // namespace
