// The real kt70sim binary on its pseudo-terminal, driven through QSerialPort as the tool would.
#include "tests/sim/ToolPort.h"
#include "tests/support/Frames.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Stop = QSerialPort::StopBits;

// Reads register 0x0028 of station 1. This is a whole frame, with 04 02 as its check sequence, and
// is sent without framed().
const QByteArray kReadCh1 = hexBytes("01 03 00 28 00 01 04 02");
constexpr qsizetype kOneRegisterReply = 7;

// Switches drift off, so that whole replies can be compared byte for byte.
QStringList exact(QStringList args)
{
    return args << QStringLiteral("--no-drift");
}

// A file that cannot be opened reads as empty text, so logGets() goes on waiting for a log that is
// not there yet.
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The simulator's request log is written line by line: waits, bounded, until it holds text. A loaded
// machine may schedule the simulator well after the test's own step.
bool logGets(const QString& path, const char* text, std::chrono::milliseconds limit = 5s)
{
    // Reads the whole file again at each try and returns as soon as the text is found; false means
    // the limit ran out.
    return QTest::qWaitFor([&] { return fileText(path).contains(QLatin1String(text)); }, int(limit.count()));
}

// Waits, bounded, until at least count bytes have arrived on the descriptor.
bool bytesArrive(int fd, int count, std::chrono::milliseconds limit = 2s)
{
    QElapsedTimer timer;
    timer.start();
    int available = 0;
    // FIONREAD counts the waiting bytes without taking them, so the reply is still unread
    // afterwards. This is what the unread-reply test depends on.
    while (::ioctl(fd, FIONREAD, &available) == 0 && available < count && timer.elapsed() < limit.count()) {
        pollfd p{fd, POLLIN, 10};
        ::poll(&p, 1, 10);
    }
    // The loop also ends on a failed ioctl or at the time limit, so the last count decides.
    return available >= count;
}

// The simulator's options beside the settings the tool uses. The two must agree for a reply to
// come, so a case that changes --baud or --stop changes baud or stop too.
struct AnswerCase {
    const char* name;
    QStringList simArgs;
    qint32 baud;
    Stop stop;
    const char* request; // message; its check sequence is appended
    const char* reply;
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class SimAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(SimAnswers, AnswersAToolAtItsSettings)
{
    const AnswerCase& c = GetParam();
    SimProcess sim;
    ASSERT_TRUE(sim.start(exact(c.simArgs))) << qPrintable(sim.errorString());
    ToolPort tool;
    ASSERT_TRUE(tool.open(sim.devicePath(), c.baud, c.stop)) << qPrintable(tool.errorString());
    // The expected frame also tells transact() how many bytes to wait for. Both sides are compared
    // as hex text, which keeps a mismatch readable.
    const QByteArray expected = framed(c.reply);
    EXPECT_EQ(GetHEXString(tool.transact(framed(c.request), expected.size())), GetHEXString(expected));
}

// Reply data, by example: 00 FD is 253, or 25.3 degrees; FD DA is -550 and 0B D1 is 3025, the
// hundredths of -5.5 and 30.25; F8 00 is the fault value -2048. Register 0x0003 gives the position
// of the rate, 8 for 43000 and 9 for 56000, and 0 for 300, which has none. The probe to address 00
// reads five registers, ten bytes, with 00 11 for address 17 and 00 05 for 9600. An exception sets
// the top bit of the function, 03 to 83, followed by its code.
const AnswerCase kAnswers[] = {
    {"Default9600", {}, 9600, Stop::OneStop, "01 03 00 28 00 01", "01 03 02 00 FD"},
    {"Rate19200TwoStop",
     {"--baud", "19200", "--stop", "2"},
     19200,
     Stop::TwoStop,
     "01 03 00 28 00 01",
     "01 03 02 00 FD"},
    {"Rate43000", {"--baud", "43000"}, 43000, Stop::OneStop, "01 03 00 03 00 01", "01 03 02 00 08"},
    {"Rate56000", {"--baud", "56000"}, 56000, Stop::OneStop, "01 03 00 03 00 01", "01 03 02 00 09"},
    {"Rate115200", {"--baud", "115200"}, 115200, Stop::OneStop, "01 03 00 03 00 01", "01 03 02 00 0B"},
    {"Rate300HasNoPosition", {"--baud", "300"}, 300, Stop::OneStop, "01 03 00 03 00 01", "01 03 02 00 00"},
    {"OneAndAHalfStopTakesTwo",
     {"--stop", "1.5"},
     9600,
     Stop::TwoStop,
     "01 03 00 08 00 01",
     "01 03 02 00 01"},
    {"Station17AndProbe",
     {"--address", "17"},
     9600,
     Stop::OneStop,
     "00 03 00 00 00 05",
     "00 03 0A 00 00 00 11 00 00 00 05 00 00"},
    {"ChannelsSetOnCommandLine",
     {"--ch1", "-5.5", "--ch2", "30.25"},
     9600,
     Stop::OneStop,
     "01 03 00 3C 00 02",
     "01 03 04 FD DA 0B D1"},
    {"FaultOnChannel1", {"--fault", "1"}, 9600, Stop::OneStop, "01 03 00 28 00 02", "01 03 04 F8 00 00 F6"},
    {"HardwareId", {"--id", "0x1234"}, 9600, Stop::OneStop, "01 03 00 21 00 01", "01 03 02 12 34"},
    {"ParityCannotBeChecked",
     {"--parity", "even"},
     9600,
     Stop::OneStop,
     "01 03 00 09 00 01",
     "01 03 02 00 02"},
    {"ExceptionOutsideBlocks", {}, 9600, Stop::OneStop, "01 03 00 30 00 01", "01 83 02"},
};
// The case name ends up in the test name, so it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Line, SimAnswers, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// The wrong settings are used both before and after the right ones.
struct WrongLineCase {
    const char* name;
    QStringList simArgs;
    qint32 wrongBaud;
    Stop wrongStop;
    qint32 rightBaud;
    Stop rightStop;
};

void PrintTo(const WrongLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class SimIgnoresWrongLine : public ::testing::TestWithParam<WrongLineCase> {};

// Silence at the wrong settings, then, on the same open port reconfigured, an answer: the simulator
// reads the settings for every frame.
TEST_P(SimIgnoresWrongLine, SilentUntilTheToolMatchesItsLine)
{
    const WrongLineCase& c = GetParam();
    SimProcess sim;
    ASSERT_TRUE(sim.start(exact(c.simArgs))) << qPrintable(sim.errorString());
    ToolPort tool;
    ASSERT_TRUE(tool.open(sim.devicePath(), c.wrongBaud, c.wrongStop));
    EXPECT_TRUE(tool.transact(kReadCh1, kOneRegisterReply, ToolPort::kSilence).isEmpty());
    // Changes the settings without closing the port, so the simulator gets no new opening to
    // notice them by.
    ASSERT_TRUE(tool.configure(c.rightBaud, c.rightStop));
    EXPECT_EQ(tool.transact(kReadCh1, kOneRegisterReply).size(), kOneRegisterReply);
    // Going back to the wrong settings shows that one match does not make the simulator accept
    // later frames unchecked.
    ASSERT_TRUE(tool.configure(c.wrongBaud, c.wrongStop));
    EXPECT_TRUE(tool.transact(kReadCh1, kOneRegisterReply, ToolPort::kSilence).isEmpty());
}

// The wrong values include near neighbours: 57600 is less than 3 % above 56000 and still must get
// no answer. Stop bits are tried in both directions with the rate unchanged.
const WrongLineCase kWrongLines[] = {
    {"HigherBaud", {}, 19200, Stop::OneStop, 9600, Stop::OneStop},
    {"LowerBaud", {"--baud", "19200"}, 9600, Stop::OneStop, 19200, Stop::OneStop},
    {"TwoStopBitsForOne", {}, 9600, Stop::TwoStop, 9600, Stop::OneStop},
    {"OneStopBitForTwo", {"--stop", "2"}, 9600, Stop::OneStop, 9600, Stop::TwoStop},
    {"ClassicRateNextToCustom", {"--baud", "43000"}, 38400, Stop::OneStop, 43000, Stop::OneStop},
    {"CustomRateNextToCustom", {"--baud", "56000"}, 57600, Stop::OneStop, 56000, Stop::OneStop},
};
INSTANTIATE_TEST_SUITE_P(Line, SimIgnoresWrongLine, ::testing::ValuesIn(kWrongLines),
                         [](const auto& info) { return std::string(info.param.name); });

// The write is answered at the old rate; from then on only the new rate gets answers.
TEST(SimLineChange, BaudWriteTakesEffectAfterItsReply)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start(exact({}))) << qPrintable(sim.errorString());
    ToolPort tool;
    ASSERT_TRUE(tool.open(sim.devicePath(), 9600));
    // Writes 6, the position of 19200, to register 0x0003. The reply to a write repeats it, so the
    // frame is also the expected answer.
    const QByteArray write = framed("01 06 00 03 00 06");
    EXPECT_EQ(GetHEXString(tool.transact(write, write.size())), GetHEXString(write));
    // The tool is still at 9600 here while the simulator has moved on to 19200.
    EXPECT_TRUE(tool.transact(kReadCh1, kOneRegisterReply, ToolPort::kSilence).isEmpty());
    ASSERT_TRUE(tool.configure(19200));
    // Reading the position back at 19200 proves both that the rate is in use and that the register
    // kept 6.
    EXPECT_EQ(GetHEXString(tool.transact(framed("01 03 00 03 00 01"), kOneRegisterReply)),
              GetHEXString(framed("01 03 02 00 06")));
}

TEST(SimLineChange, WrongCrcGetsNoAnswerButTheNextFrameDoes)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start(exact({}))) << qPrintable(sim.errorString());
    ToolPort tool;
    ASSERT_TRUE(tool.open(sim.devicePath(), 9600));
    // The same request as kReadCh1 with its last byte changed from 02 to 03. A single byte of
    // reply would already fail the check.
    EXPECT_TRUE(tool.transact(hexBytes("01 03 00 28 00 01 04 03"), 1, ToolPort::kSilence).isEmpty());
    // The rejected frame must be dropped whole; remains of it in front of this one would spoil its
    // check sequence.
    EXPECT_EQ(tool.transact(kReadCh1, kOneRegisterReply).size(), kOneRegisterReply);
}

// A program that closes the port without reading the reply leaves nothing behind for the next one, as with
// a serial port, whose driver drops unread input on close.
TEST(SimLineChange, UnreadReplyDoesNotReachTheNextProgram)
{
    SimProcess sim;
    // The directory is available before the start, so the log path can be passed as an option.
    const QString logPath = sim.overrideDir() + QStringLiteral("/requests.log");
    ASSERT_TRUE(sim.start(exact({"--log", logPath}))) << qPrintable(sim.errorString());
    {
        // A bare descriptor, so that no library reads the reply behind the test's back.
        const int careless = ::open(QFile::encodeName(sim.devicePath()).constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(careless, 0);
        // The line has to be set by hand: at a speed other than the simulator's 9600 the request
        // would be ignored and there would be no reply to leave unread. The calls to cfmakeraw and
        // cfsetspeed change only this structure; tcsetattr applies it.
        termios t{};
        ASSERT_EQ(::tcgetattr(careless, &t), 0);
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, B9600);
        ASSERT_EQ(::tcsetattr(careless, TCSANOW, &t), 0);
        ASSERT_EQ(::write(careless, kReadCh1.constData(), size_t(kReadCh1.size())), kReadCh1.size());
        // The whole reply, paced a character at a time, lies unread when the program closes.
        ASSERT_TRUE(bytesArrive(careless, kOneRegisterReply)) << "the reply is there";
        ::close(careless);
    }
    // The next program comes once the simulator has seen the first one go.
    ASSERT_TRUE(logGets(logPath, "port closed")) << qPrintable(fileText(logPath));
    // Opening earlier could overlap with the first program's departure, and the simulator might
    // then never see the port closed.
    ToolPort next;
    ASSERT_TRUE(next.open(sim.devicePath(), 9600));
    // Listens without sending anything, so whatever arrived here would be left over from the first
    // program.
    EXPECT_TRUE(next.collect(ToolPort::kSilence).isEmpty());
    EXPECT_EQ(next.transact(kReadCh1, kOneRegisterReply).size(), kOneRegisterReply);
}

TEST(SimTiming, ReplyComesAfterTheDelay)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start(exact({"--delay-ms", "250"}))) << qPrintable(sim.errorString());
    ToolPort tool;
    ASSERT_TRUE(tool.open(sim.devicePath(), 9600));
    // Started before the request is sent, so the time measured includes the whole delay. Only the
    // lower bound is checked, as a loaded machine may add any amount.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(tool.transact(kReadCh1, kOneRegisterReply).size(), kOneRegisterReply);
    EXPECT_GE(timer.elapsed(), 250);
}

// ownPath chooses between a link given with --link and the com link the simulator picks for
// itself.
struct LinkCase {
    const char* name;
    int signalNumber;
    bool ownPath;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class SimLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SimLink, LinkNamesTheDeviceUntilTheSignal)
{
    const LinkCase& c = GetParam();
    SimProcess sim;
    QStringList args;
    // The path has a space in it and a folder that this test does not create.
    const QString own = sim.overrideDir() + QStringLiteral("/sub dir/port");
    if (c.ownPath)
        args << QStringLiteral("--link") << own;
    ASSERT_TRUE(sim.start(args)) << qPrintable(sim.errorString());
    // A link at a path of its own has no com number, which reads as 0; otherwise the empty
    // directory gives com1.
    EXPECT_EQ(sim.comNumber(), c.ownPath ? 0 : 1);
    EXPECT_EQ(sim.linkPath(), c.ownPath ? own : sim.overrideDir() + QStringLiteral("/com1"));
    EXPECT_EQ(QFileInfo(sim.linkPath()).symLinkTarget(), sim.devicePath());
    // The signal has to lead to an orderly end: exit code 0 and the link removed, not death by the
    // signal.
    sim.signal(c.signalNumber);
    ASSERT_TRUE(sim.waitForFinished(3s));
    EXPECT_EQ(sim.exitCode(), 0);
    // Both checks are needed. exists() follows the link and is false for one whose device has
    // gone, so a link left behind would show only in isSymLink().
    EXPECT_FALSE(QFileInfo(sim.linkPath()).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(sim.linkPath()));
}

const LinkCase kLinks[] = {
    {"ComOnTerm", SIGTERM, false},
    {"ComOnInt", SIGINT, false},
    {"ComOnHup", SIGHUP, false},
    {"OwnPathOnTerm", SIGTERM, true},
};
INSTANTIATE_TEST_SUITE_P(Signals, SimLink, ::testing::ValuesIn(kLinks),
                         [](const auto& info) { return std::string(info.param.name); });

// A case is the state of the directory before the start, the options given and the com number that
// must come out.
struct ComChoiceCase {
    const char* name;
    const char* existing; // what com1 in the directory links to before the start; empty: nothing
    QStringList args;
    int expectedCom; // 0: the start fails
};

void PrintTo(const ComChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class SimComChoice : public ::testing::TestWithParam<ComChoiceCase> {};

TEST_P(SimComChoice, TakesAFreeNumberOrRefuses)
{
    const ComChoiceCase& c = GetParam();
    SimProcess sim;
    const QString com1 = sim.overrideDir() + QStringLiteral("/com1");
    // Tests the first character: an empty string means that no link is made.
    if (*c.existing) {
        // A link can be made to a target that does not exist, which is how the stale cases come
        // about.
        ASSERT_TRUE(QFile::link(QString::fromLatin1(c.existing), com1));
    }
    const bool started = sim.start(c.args);
    // After a refused start the link must still point where it did: the simulator may not take
    // over a name in use.
    if (c.expectedCom == 0) {
        EXPECT_FALSE(started);
        EXPECT_EQ(QFileInfo(com1).symLinkTarget(), QString::fromLatin1(c.existing)) << "left alone";
        return;
    }
    ASSERT_TRUE(started) << qPrintable(sim.errorString());
    EXPECT_EQ(sim.comNumber(), c.expectedCom);
}

// /dev/null exists, so a link to it counts as live; the path under /dev/pts does not, so that link
// is stale. With com1 live the free choice moves on to 2, while --com 1 is refused. With com1
// stale both take number 1.
const ComChoiceCase kComChoices[] = {
    {"EmptyDirectoryGivesCom1", "", {}, 1},
    {"LiveLinkIsSkipped", "/dev/null", {}, 2},
    {"StaleLinkIsReplaced", "/dev/pts/no-such-device", {}, 1},
    {"ExplicitComNumber", "", {"--com", "16"}, 16},
    {"ExplicitComTakenLive", "/dev/null", {"--com", "1"}, 0},
    {"ExplicitComStale", "/dev/pts/no-such-device", {"--com", "1"}, 1},
};
INSTANTIATE_TEST_SUITE_P(Port, SimComChoice, ::testing::ValuesIn(kComChoices),
                         [](const auto& info) { return std::string(info.param.name); });

// Nobody holds the port: first before any program came, then after one came and went (the master then
// reports a hang-up that a careless loop would poll without end). The simulator must serve again after.
TEST(SimIdle, DoesNotSpinWhileThePortIsClosedAndServesAgain)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start(exact({}))) << qPrintable(sim.errorString());
    {
        // The inner scope destroys the tool at its end, so the port is let go before the CPU time
        // is taken.
        ToolPort tool;
        ASSERT_TRUE(tool.open(sim.devicePath(), 9600));
        EXPECT_EQ(tool.transact(kReadCh1, kOneRegisterReply).size(), kOneRegisterReply);
    }
    const std::chrono::milliseconds before = sim.cpuTime();
    // A negative value would make the difference below meaningless, so the test stops here.
    ASSERT_GE(before.count(), 0);
    QElapsedTimer idle;
    idle.start();
    QTest::qWait(2000);
    const std::chrono::milliseconds used = sim.cpuTime() - before;
    // Less than a tenth of the time that really passed: with 2000 ms idle, under 200 ms of CPU. A
    // loop polling without pause would use nearly all of it.
    EXPECT_LT(used.count() * 10, idle.elapsed())
        << "used " << used.count() << " ms of CPU in " << idle.elapsed() << " ms";
    ToolPort again;
    ASSERT_TRUE(again.open(sim.devicePath(), 9600));
    // Staying idle is not enough; the simulator must also notice the new program and answer it.
    EXPECT_EQ(again.transact(kReadCh1, kOneRegisterReply).size(), kOneRegisterReply);
}

// Garbage at baud/10 bytes per second while the flood lasts, normal answers after it.
TEST(SimFlood, FloodsAtTheLineRateThenAnswers)
{
    SimProcess sim;
    // Runs from before the process is started, so the wait for 1700 ms below has 200 ms beyond the
    // 1.5 s of flood to cover the start-up.
    QElapsedTimer sinceStart;
    sinceStart.start();
    ASSERT_TRUE(sim.start(exact({"--baud", "19200", "--flood-seconds", "1.5"})))
        << qPrintable(sim.errorString());
    ToolPort tool;
    ASSERT_TRUE(tool.open(sim.devicePath(), 19200));
    tool.collect(100ms); // the first bytes may have waited for the open
    QElapsedTimer window;
    window.start();
    const QByteArray garbage = tool.collect(500ms);
    // Divides by the time measured, not by the 500 ms asked for, since collect() may run longer. A
    // character takes ten bits with its start and stop bit, so 19200 baud gives 1920 bytes per
    // second, about 960 in this window; the limits are 1344 and 2496.
    const double rate = garbage.size() * 1000.0 / double(window.elapsed());
    EXPECT_GT(rate, 1920 * 0.7) << garbage.size() << " bytes in " << window.elapsed() << " ms";
    EXPECT_LT(rate, 1920 * 1.3) << garbage.size() << " bytes in " << window.elapsed() << " ms";
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinceStart.elapsed() > 1700; }, 3000));
    // Takes what is left of the flood and drops the rest, so that no garbage ends up in front of
    // the reply compared next.
    tool.collect(50ms);
    tool.discardInput();
    EXPECT_EQ(GetHEXString(tool.transact(kReadCh1, kOneRegisterReply)),
              GetHEXString(framed("01 03 02 00 FD")));
}

// Sends three requests with three outcomes: answered, refused for its check sequence, and ignored
// for its speed. The log is then searched for the line of each.
TEST(SimLog, RecordsEveryRequestAndWhatBecameOfIt)
{
    SimProcess sim;
    const QString logPath = sim.overrideDir() + QStringLiteral("/requests.log");
    ASSERT_TRUE(sim.start(exact({"--log", logPath}))) << qPrintable(sim.errorString());
    ToolPort tool;
    ASSERT_TRUE(tool.open(sim.devicePath(), 9600));
    EXPECT_EQ(tool.transact(kReadCh1, kOneRegisterReply).size(), kOneRegisterReply);
    EXPECT_TRUE(tool.transact(hexBytes("01 03 00 28 00 01 04 03"), 1, ToolPort::kSilence).isEmpty());
    // The request that follows is a correct frame, so the speed alone is the reason it is ignored.
    ASSERT_TRUE(tool.configure(19200));
    EXPECT_TRUE(tool.transact(kReadCh1, kOneRegisterReply, ToolPort::kSilence).isEmpty());
    // Silence says nothing came back, not that the simulator has taken the request yet.
    EXPECT_TRUE(logGets(logPath, "ignored: sent at 19200")) << qPrintable(fileText(logPath));
    // Closing the port produces the "port closed" line; the simulator must still be running to see
    // it.
    tool.close();
    EXPECT_TRUE(logGets(logPath, "port closed")) << qPrintable(fileText(logPath));
    // Stopped before the final reading, so that the log no longer grows while it is checked.
    ASSERT_TRUE(sim.stop());

    const QString text = fileText(logPath);
    // Each text is looked for anywhere in the log, so neither the order of the lines nor what
    // surrounds them on a line matters. The TX part includes the check sequence 79 C5 of the
    // reply.
    for (const char* expected : {
             "RX 01 03 00 28 00 01 04 02 -> answered, TX 01 03 02 00 FD 79 C5",
             "RX 01 03 00 28 00 01 04 03 -> no reply: wrong CRC",
             "RX 01 03 00 28 00 01 04 02 -> ignored: sent at 19200 bit/s, 1 stop bit; module at 9600 8N1",
             "port opened",
             "port closed",
         })
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\nlog:\n" << qPrintable(text);
}

TEST(SimCommandLine, BadOptionEndsWithUsageError)
{
    SimProcess sim;
    // "fast" is not a number, so the simulator ends instead of getting ready and start() reports
    // failure.
    EXPECT_FALSE(sim.start({QStringLiteral("--baud"), QStringLiteral("fast")}, 2s));
    // The exit code is meaningful only once the process has ended.
    ASSERT_TRUE(sim.waitForFinished(2s));
    EXPECT_EQ(sim.exitCode(), 2);
    // The message has to name the option at fault, not just say that the command line is wrong.
    EXPECT_TRUE(sim.errorString().contains(QLatin1String("--baud"))) << qPrintable(sim.errorString());
}

} // namespace
