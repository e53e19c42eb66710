/*
 * Runs whole detection sweeps on a virtual clock and a fake serial library, with a view that
 * records what the session tells it. A sweep goes port by port and, on a port that opens, rate by
 * rate, until a module answers or COM16 has been tried. The tests compare the monitor lines in
 * order, then the selections, the button and the port left behind. Others restart a sweep, take
 * its timer away or use the port after it ended, to show that a finished or replaced detector has
 * no further effect.
 */
#include "detect/AutoDetectSession.h"
#include "detect/DetectView.h"
#include "tests/detect/SweepRig.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace {

// Holds 43000, which the sweep does not try, so a rate's index here differs from its place in the
// sweep from 56000 on.
const QStringList kBaudEntries = {"300",   "600",   "1200",  "2400",  "4800",  "9600",
                                  "19200", "38400", "43000", "56000", "57600", "115200"};

// The window's monitor, port group and Command1 as plain records.
class FakeDetectView : public DetectView {
public:
    explicit FakeDetectView(std::initializer_list<int> ports)
    {
        for (int p : ports)
            comPorts << QStringLiteral("COM%1").arg(p);
    }

    void AddMonitorLine(const QString& text) override { lines << text; }
    QStringList comPortEntries() const override { return comPorts; }
    QStringList baudEntries() const override { return bauds; }
    void selectComPortEntry(int index) override { comPortIndex = index; }
    void selectBaudEntry(int index) override { baudIndex = index; }
    // Keeps the history and not just the last state, so a test can see that the button went off
    // once and came back once.
    void setDetectButtonEnabled(bool on) override { buttonStates.push_back(on); }

    QStringList lines;
    QStringList comPorts;
    QStringList bauds = kBaudEntries;
    // Starts at the first entry, so a test that expects 0 cannot tell a selection of that entry
    // from none.
    int comPortIndex = 0;
    int baudIndex = 5; // "9600", as restored at load
    std::vector<bool> buttonStates;
};

// The monitor lines of a port that opens but stays silent: a start and an end for each of the 11
// rates. 56000 is among them although the port object has no code for it, as the session reports
// that try too.
QStringList silentPortLines(int port)
{
    QStringList out;
    for (const RateWait& r : sweepRates())
        out << AutoDetectSession::startDetectText(port, r.baud)
            << AutoDetectSession::endDetectText(port, r.baud, false);
    return out;
}

// Joins the serial rig, the recording view and the session under test. The session comes last
// because it is built on the rig's clock and the view.
struct SessionRig {
    explicit SessionRig(std::initializer_list<int> listed) : view(listed) {}

    // Returns false if the session is still running when the time limit on the virtual clock is
    // reached, so callers assert the result before they look at the lines.
    bool runToEnd()
    {
        return rig.clock.advanceUntil([this] { return !session.running(); }, 200000, 5);
    }

    SweepRig rig;
    FakeDetectView view;
    AutoDetectSession session{rig.clock, view};
};

TEST(AutoDetectSession, ProbeFrameIsReadFiveRegistersOfStationZero)
{
    // The bytes are station 00, function 03, start 0000 and count 0005, followed by the check
    // bytes 84 18.
    EXPECT_EQ(AutoDetectSession::probeFrame(), QByteArray::fromHex("0003000000058418"));
}

TEST(AutoDetectSession, MonitorShowsEveryTryAndTheReplyOfAModuleAtCom2)
{
    SessionRig s({1, 2});
    s.rig.addPorts({1, 2});
    FakeModule module;
    module.port = 2;
    // 300 is the first rate of a sweep, so COM2 answers at its first try, after COM1 has gone
    // through its whole list.
    module.baud = 300;
    module.attach(s.rig);

    s.session.start(*s.rig.comm, *s.rig.timer1);
    EXPECT_TRUE(s.session.running());
    ASSERT_TRUE(s.runToEnd());

    // COM1 gives 22 lines, two for each of 11 rates; COM2 adds its start, the reply, its end and
    // the closing line, 26 in total.
    QStringList expected = silentPortLines(1);
    expected << "开始检测: COM-2, 波特率 = 300"
             << "收到: \r\n    " + GetHEXString(moduleReply()) << "完成检测: COM-2, 波特率 = 300, 通讯正常"
             << "检测完成!";
    EXPECT_EQ(s.view.lines, expected);
    // The expected list takes its COM1 texts from the session itself, so these two literals are
    // what pins their wording.
    EXPECT_EQ(s.view.lines.first(), "开始检测: COM-1, 波特率 = 300");
    EXPECT_EQ(s.view.lines[1], "完成检测: COM-1, 波特率 = 300, 通讯超时");
    EXPECT_EQ(s.view.comPortIndex, 1);
    // The view started at entry 5, so 0 shows that the rate 300 was really selected.
    EXPECT_EQ(s.view.baudIndex, 0);
    EXPECT_FALSE(s.rig.comm->PortOpen());
    EXPECT_EQ(s.view.buttonStates, (std::vector<bool>{false, true}));
    EXPECT_EQ(s.session.autoDetector(), nullptr);
    EXPECT_EQ(s.session.lastFailure(), cAutoComm::Failure::None);
}

struct SelectionCase {
    const char* name;
    std::vector<int> listed; // ComboPort's entries
    int modulePort;
    qint32 moduleBaud;
    int comPortIndex; // 0 also when unchanged
    int baudIndex;
};
// gtest finds this by argument-dependent lookup and prints the case's name instead of a dump of
// the struct's bytes.
void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SessionSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SessionSelectionTest, SelectsThePortAndRateOfTheReply)
{
    const SelectionCase& c = GetParam();
    SessionRig s({});
    for (int p : c.listed)
        s.view.comPorts << QStringLiteral("COM%1").arg(p);
    // Ports 1 to 3 exist in each case, whatever the view lists. A module on COM3 is thus found
    // even if the list lacks it: the rate is selected and the port selection stays as it was.
    s.rig.addPorts({1, 2, 3});
    FakeModule module;
    module.port = c.modulePort;
    module.baud = c.moduleBaud;
    module.attach(s.rig);

    s.session.start(*s.rig.comm, *s.rig.timer1);
    ASSERT_TRUE(s.runToEnd());

    EXPECT_EQ(s.view.lines.back(), "检测完成!");
    EXPECT_EQ(s.view.lines[s.view.lines.size() - 2],
              AutoDetectSession::endDetectText(c.modulePort, c.moduleBaud, true));
    EXPECT_EQ(s.view.comPortIndex, c.comPortIndex);
    EXPECT_EQ(s.view.baudIndex, c.baudIndex);
}

// The index is the entry's place in the list, not the port number less one: with {1, 3} COM3 is
// entry 1, and with {2, 1} COM1 is entry 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionSelectionTest,
    ::testing::Values(SelectionCase{"second_entry_for_com3", {1, 3}, 3, 9600, 1, 5},
                      SelectionCase{"port_not_listed_keeps_the_selection", {1, 2}, 3, 19200, 0, 6},
                      SelectionCase{"fastest_rate", {1, 2, 3}, 3, 115200, 2, 11},
                      SelectionCase{"rate_above_56000", {1, 2, 3}, 2, 57600, 1, 10},
                      SelectionCase{"slowest_rate_on_com1_listed_second", {2, 1}, 1, 300, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoDetectSession, NoModuleEndsAfterCom16WithTheSelectionsUnchanged)
{
    SessionRig s({1, 2});
    s.rig.addPorts({1, 2});
    // Moved off the default, so that an unwanted selection of the first entry would show.
    s.view.comPortIndex = 1;
    s.session.start(*s.rig.comm, *s.rig.timer1);
    ASSERT_TRUE(s.runToEnd());

    QStringList expected = silentPortLines(1) + silentPortLines(2);
    // Ports 3 to 16 were not added to the fake, so they do not open and the sweep leaves each
    // after its first rate, 300.
    for (int port = 3; port <= 16; ++port)
        expected << AutoDetectSession::startDetectText(port, 300)
                 << AutoDetectSession::endDetectText(port, 300, false);
    expected << AutoDetectSession::nothingFoundText() << "检测完成!";
    EXPECT_EQ(s.view.lines, expected);
    EXPECT_EQ(s.view.comPortIndex, 1);
    EXPECT_EQ(s.view.baudIndex, 5);
    EXPECT_FALSE(s.rig.timer1->isEnabled());
    EXPECT_EQ(s.rig.timer1->interval(), 10);
    EXPECT_EQ(s.view.buttonStates, (std::vector<bool>{false, true}));
}

TEST(AutoDetectSession, ReleasedDetectorNoLongerHearsThePortOrTheTimer)
{
    SessionRig s({1});
    s.rig.addPorts({1});
    s.session.start(*s.rig.comm, *s.rig.timer1);
    // A QPointer turns null when its object is deleted, which lets the test tell a detector the
    // session has let go from one that is really gone.
    const QPointer<cAutoComm> first = s.session.autoDetector();
    ASSERT_TRUE(first);
    ASSERT_TRUE(s.runToEnd());
    EXPECT_EQ(s.session.autoDetector(), nullptr);

    // The window uses the port again before the released object is gone: a frame completes.
    ASSERT_EQ(s.rig.comm->OpenComm(1, 9600, 0, 0), cComm::Opened);
    // A complete reply, delivered while the released object may still exist, is what would wake a
    // detector that had stayed connected.
    s.rig.sio.deliver(1, s.rig.clock.now() + 5, moduleReply());
    s.rig.clock.advance(400);
    EXPECT_FALSE(s.rig.timer1->isEnabled()) << "a subscribed detector restarts Timer1 on OnComm";
    EXPECT_EQ(s.rig.timer1->interval(), 10);
    EXPECT_EQ(s.view.lines.back(), "检测完成!");

    // Delivers the pending deferred deletion by hand; after it the detector must be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST(AutoDetectSession, RestartReplacesTheDetector)
{
    SessionRig s({1});
    s.rig.addPorts({1});
    s.session.start(*s.rig.comm, *s.rig.timer1);
    const QPointer<cAutoComm> first = s.session.autoDetector();
    // Lets the first sweep get under way, so that the second start() has an open port and a
    // working detector to replace.
    s.rig.clock.advance(300);
    s.session.start(*s.rig.comm, *s.rig.timer1);
    EXPECT_NE(s.session.autoDetector(), first.data());
    EXPECT_FALSE(s.rig.comm->PortOpen()) << "a new sweep closes the port first";

    // Only the new detector acts on Timer1: one probe per try, one line per event.
    s.view.lines.clear();
    // Clearing the lines and the recorded calls makes the counts below those of the second sweep
    // alone.
    s.rig.sio.clearCalls();
    // 300 ms bring the first probe, 1200 are the probe time at 300 baud, and kTryExtraMs covers
    // the turnaround allowance and the announcement. The last 10 reach into the try at 600.
    s.rig.clock.advance(300 + 1200 + kTryExtraMs + 10);
    EXPECT_EQ(s.view.lines, (QStringList{AutoDetectSession::startDetectText(1, 300),
                                         AutoDetectSession::endDetectText(1, 300, false),
                                         AutoDetectSession::startDetectText(1, 600)}));
    // One write at 300 and one at 600; a first detector still connected to Timer1 would add its
    // own.
    EXPECT_EQ(s.rig.sio.countOf("sio_write"), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST(AutoDetectSession, SweepThatLosesItsTimerStillEnds)
{
    SessionRig s({1});
    s.rig.addPorts({1});
    s.rig.clock.onProcessEvents = [&s] {
        // Destroys Timer1 after the first probe went out, while the detector is in the middle of a
        // try. Running again before a second write does no harm, as resetting an empty pointer
        // does nothing.
        if (s.rig.sio.countOf("sio_write") == 1)
            s.rig.timer1.reset();
    };
    s.session.start(*s.rig.comm, *s.rig.timer1);
    s.rig.clock.advance(300);

    EXPECT_FALSE(s.session.running());
    EXPECT_EQ(s.session.lastFailure(), cAutoComm::Failure::NoTimer);
    // The broken try gets no end line, but the closing line, the button and the port are handled
    // as after a normal sweep.
    EXPECT_EQ(s.view.lines, (QStringList{AutoDetectSession::startDetectText(1, 300), "检测完成!"}));
    EXPECT_EQ(s.view.buttonStates, (std::vector<bool>{false, true}));
    EXPECT_FALSE(s.rig.comm->PortOpen());
}

// Each row goes through both lookups with the same value, so one that suits a port list expects -1
// for the rate and the other way round.
struct EntryCase {
    const char* name;
    QStringList entries;
    qint32 value;
    int comPortIndex;
    int baudIndex;
};
void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

class EntryLookupTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryLookupTest, FindsTheEntryOrNone)
{
    const EntryCase& c = GetParam();
    EXPECT_EQ(AutoDetectSession::comPortEntryFor(c.entries, c.value), c.comPortIndex);
    EXPECT_EQ(AutoDetectSession::baudEntryFor(c.entries, c.value), c.baudIndex);
}

// COM11 must not match port 1, so the whole number counts and not a prefix. Value 0 must match
// nothing, though "COM", "" and "abc" would give 0 from a failed number conversion. Of two entries
// with the same number the first wins.
INSTANTIATE_TEST_SUITE_P(
    Lists, EntryLookupTest,
    ::testing::Values(EntryCase{"com3_is_second", {"COM1", "COM3"}, 3, 1, -1},
                      EntryCase{"com1_is_not_com11", {"COM11", "COM1"}, 1, 1, -1},
                      EntryCase{"port_not_listed", {"COM1", "COM2"}, 3, -1, -1},
                      EntryCase{"first_baud_entry", kBaudEntries, 300, -1, 0},
                      EntryCase{"baud_43000_entry", kBaudEntries, 43000, -1, 8},
                      EntryCase{"last_baud_entry", kBaudEntries, 115200, -1, 11},
                      EntryCase{"no_rate_matches_nothing", {"COM", "", "abc", "300"}, 0, -1, -1},
                      EntryCase{"first_of_two_equal", {"9600", "09600"}, 9600, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
