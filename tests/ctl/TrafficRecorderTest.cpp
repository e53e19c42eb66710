// What kt70ctl --log writes: the engine's traffic over a scripted line on the virtual clock, read back
// from the log file.
#include "ctl/TrafficRecorder.h"
#include "base/HexText.h"
#include "device/TransactionEngine.h"
#include "trafficlog/LogError.h"
#include "trafficlog/LogShow.h"
#include "trafficlog/TrafficLog.h"
#include "trafficlog/TrafficLogReader.h"
#include "translations/Translator.h"

#include "tests/support/FakeLine.h"
#include "tests/support/Frames.h"
#include "tests/support/VirtualClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Dir = TrafficEntry::Direction;
using Logged = TrafficEntry::Outcome;

// One log entry as it should read back from the file. Station is -1 where the bytes belong to no
// frame, as with noise.
struct Expected {
    Dir direction;
    Logged outcome;
    QByteArray bytes; // empty for events
    int station;
    QString value; // decoded values, or empty
};

// One request with what the line sends back. An empty reply script stands for a silent line.
struct RecorderCase {
    const char* name;
    Frame request;
    FakeLine::Script reply;
    std::vector<Expected> entries; // after the request's own "sent" line
};

// Register 0x0028 is logged as ch1 in tenths: the reply's 00 FD is 253, so the log says 25.3.
const Frame kReadCh1 = Frame::readHolding(1, 0x0028, 1);
const QByteArray kCh1 = framed("01 03 02 00 FD");

// Builds the table of requests, scripted replies and the entries expected after "sent", in the
// order they are logged. Values are signed tenths: FF 38 is -200 and reads as ch2=-20.0.
std::vector<RecorderCase> cases()
{
    const Frame readBoth = Frame::readHolding(1, 0x0028, 2);
    // A write of one register is echoed unchanged, so the request's own bytes serve as the reply.
    // The 12 is logged as offset1=1.2.
    const Frame writeOffset = Frame::writeSingle(1, 0x01F4, 12);
    // Spelled out with hexBytes() because framed() would append the right check bytes; the two
    // zero bytes at the end take their place.
    const QByteArray badCheck = hexBytes("01 03 02 00 FD 00 00");
    const QByteArray station5 = framed("05 03 02 00 FD");
    // A well-formed reply to a read of two registers. Sent in answer to a request for one, it is
    // wrong in its count alone.
    const QByteArray twoWords = framed("01 03 04 00 FD 00 F6");
    const QByteArray noise = hexBytes("FF 00");
    // Silence gives a NoReply event, but where a foreign or unexpected frame came in, that frame's
    // entry is the sole one after "sent". Bytes that arrive in one piece are still split: noise +
    // station5 becomes a Dropped entry and an OtherStation entry.
    return {
        {"a read is decoded by parameter name",
         readBoth,
         {{12, framed("01 03 04 00 FD FF 38")}},
         {{Dir::Received, Logged::Decoded, framed("01 03 04 00 FD FF 38"), 1, "ch1=25.3, ch2=-20.0"}}},
        {"a write's echo is confirmed",
         writeOffset,
         {{12, writeOffset.bytes()}},
         {{Dir::Received, Logged::Confirmed, writeOffset.bytes(), 1, "offset1=1.2"}}},
        {"an exception keeps its frame",
         kReadCh1,
         {{9, framed("01 83 02")}},
         {{Dir::Received, Logged::Exception, framed("01 83 02"), 1, ""}}},
        {"silence is no reply", kReadCh1, {}, {{Dir::Event, Logged::NoReply, {}, 1, ""}}},
        {"noise before the reply is dropped",
         kReadCh1,
         {{5, noise}, {12, kCh1}},
         {{Dir::Received, Logged::Dropped, noise, -1, ""},
          {Dir::Received, Logged::Decoded, kCh1, 1, "ch1=25.3"}}},
        {"a reply that fails its check",
         kReadCh1,
         {{12, badCheck}},
         {{Dir::Received, Logged::CheckFailed, badCheck, 1, ""}}},
        {"another station's frame, then silence",
         kReadCh1,
         {{12, station5}},
         {{Dir::Received, Logged::OtherStation, station5, 5, ""}}},
        {"noise, another station, then the reply",
         kReadCh1,
         {{4, noise + station5}, {20, kCh1}},
         {{Dir::Received, Logged::Dropped, noise, -1, ""},
          {Dir::Received, Logged::OtherStation, station5, 5, ""},
          {Dir::Received, Logged::Decoded, kCh1, 1, "ch1=25.3"}}},
        {"what follows the reply is logged whole, after it, as late",
         kReadCh1,
         {{12, kCh1 + noise}},
         {{Dir::Received, Logged::Decoded, kCh1, 1, "ch1=25.3"},
          {Dir::Received, Logged::Late, noise, -1, ""}}},
        {"a frame of another function is unexpected, not silence",
         kReadCh1,
         {{12, framed("01 04 02 00 FD")}},
         {{Dir::Received, Logged::Unexpected, framed("01 04 02 00 FD"), 1, ""}}},
        {"a frame with the wrong count is unexpected",
         kReadCh1,
         {{12, twoWords}},
         {{Dir::Received, Logged::Unexpected, twoWords, 1, ""}}},
    };
}

// Keeps one open line and one engine for the whole test, while run() makes a new log and recorder
// for each request. What a request leaves behind on the line is therefore still there for the next
// one.
class Recorder : public ::testing::Test {
protected:
    Recorder()
    {
        // Data and stop bits keep their defaults, which the test reads back as the 8 and the 1 of
        // "19200 8E1".
        PortSettings s;
        s.port = QStringLiteral("COM3");
        s.baud = 19200;
        s.parity = PortSettings::Parity::Even;
        line.open(s);
    }

    // Sends one request through the engine while a recorder listens, and returns the log's entries
    // as read back from the file, the "sent" entry first.
    QList<TrafficEntry> run(const Frame& request, const FakeLine::Script& reply)
    {
        const QString path = dir.filePath(QStringLiteral("traffic.log"));
        // Starting without a file means that the entries read back can come from this run alone.
        QFile::remove(path);
        {
            // The inner block destroys the recorder and then the log before the file is read, in
            // that order because locals go in reverse. Declaring the recorder first would leave it
            // holding a log that is already gone.
            TrafficLog::Options options;
            options.file = path;
            TrafficLog log(clock, options);
            // Must exist before submit(), or the request's own "sent" entry would be missing.
            TrafficRecorder recorder(engine, line, log, QStringLiteral("/dev/ttyUSB0"));
            if (!reply.empty())
                line.script(reply);
            bool done = false;
            engine.submit(request, [&](const TransactionResult&) { done = true; });
            // A case after a miss waits for the line to settle first.
            EXPECT_TRUE(clock.advanceUntil([&] { return done; }, 3000));
        }
        const TrafficLogReader::Result read = TrafficLogReader::read(path);
        // A log just written has to read back without an error and without a skipped line, or the
        // entries below would prove little.
        EXPECT_FALSE(read.error);
        EXPECT_EQ(read.skippedLines, 0);
        return read.entries;
    }

    QTemporaryDir dir;
    VirtualClock clock;
    // The order of these members matters: the line is built on the clock, and the engine on both.
    FakeLine line{clock};
    TransactionEngine engine{line, clock};
};

TEST_F(Recorder, EveryFrameWithWhatBecameOfIt)
{
    for (const RecorderCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const QList<TrafficEntry> entries = run(c.request, c.reply);
        // The extra one is the "sent" entry, which the table leaves out. A mismatch has to stop
        // here, since the loop below indexes entries by the table's size.
        ASSERT_EQ(entries.size(), qsizetype(c.entries.size() + 1));
        const TrafficEntry& sent = entries.first();
        EXPECT_EQ(sent.direction, Dir::Sent);
        EXPECT_EQ(sent.outcome, Logged::Sent);
        EXPECT_EQ(sent.bytes, c.request.bytes());
        // The port name and settings come from the opened line, the device path from the
        // recorder's constructor; they are expected on events such as NoReply too.
        for (const TrafficEntry& e : entries) {
            EXPECT_EQ(e.port, QStringLiteral("COM3"));
            EXPECT_EQ(e.device, QStringLiteral("/dev/ttyUSB0"));
            EXPECT_EQ(lineSettingsText(e), QStringLiteral("19200 8E1"));
        }
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const Expected& want = c.entries[i];
            const TrafficEntry& got = entries[qsizetype(i + 1)];
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(got.direction, want.direction);
            // Comparing keywords instead of enum values lets a failure print the outcome as a
            // word.
            EXPECT_EQ(outcomeKeyword(got.outcome), outcomeKeyword(want.outcome));
            EXPECT_EQ(hexBytes(got.bytes), hexBytes(want.bytes));
            EXPECT_EQ(got.station, want.station);
            EXPECT_EQ(got.value, want.value);
        }
    }
}

TEST_F(Recorder, AnExceptionCarriesItsCodeAndNoReplyItsReason)
{
    // In 01 83 02 the function byte is 03 with its high bit set, which marks an exception, and 02
    // is the code, illegal data address.
    const QList<TrafficEntry> exception = run(kReadCh1, {{9, framed("01 83 02")}});
    ASSERT_EQ(exception.size(), 2);
    EXPECT_EQ(exception[1].exceptionCode, 2);
    EXPECT_TRUE(exception[1].detail.contains(QLatin1String("illegal data address")))
        << exception[1].detail.toStdString();
    const QList<TrafficEntry> silent = run(kReadCh1, {});
    ASSERT_EQ(silent.size(), 2);
    EXPECT_EQ(silent[1].detail, QStringLiteral("no reply"));
}

// kt70ctl's messages are English, also those of the log library, whose source texts are Chinese: kt70ctl
// speaks the tool's English catalogue.
TEST(EnglishMessagesTest, TheLogLibrarysMessagesComeInEnglish)
{
    ASSERT_TRUE(Translator::apply(Translator::Language::English));
    // Besides ideographs the ranges cover CJK punctuation and full-width forms, so a full-width
    // colon left in an English message fails as well.
    const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    for (LogError e : {LogError::FolderUnwritable, LogError::FileUnwritable, LogError::WriteFailed,
                       LogError::LogFull, LogError::FileUnreadable, LogError::BadOption}) {
        const QString text = describe(e, QStringLiteral("/tmp/x.log"));
        EXPECT_FALSE(cjk.match(text).hasMatch()) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("/tmp/x.log"))) << text.toStdString();
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two lines that are no entries, then a real entry cut to 5 characters with no newline. The
    // cut one is reported apart as the last line, so the count of unreadable lines stays at 2.
    file.write(logHeaderLine() + "\nnot an entry\nalso not\n" + toLogLine(TrafficEntry()).left(5));
    file.close();
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    // Unreadable lines are reported on the error stream but do not change the exit code.
    EXPECT_EQ(showLog({path}, outStream, errStream), LogShow::kExitOk);
    // QTextStream buffers what it writes, so err may be incomplete until the flush.
    errStream.flush();
    EXPECT_FALSE(cjk.match(err).hasMatch()) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("2 lines could not be read"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("last line"))) << err.toStdString();
    // The language is set for the whole process, so it is put back for the tests that run after
    // this one.
    Translator::apply(Translator::Language::Chinese);
}

} // namespace
