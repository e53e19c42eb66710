// Start-up and the splash window: its timeline on the virtual clock, clicks, re-activation, the
// link's colour and its opener, the layout in twips, the pictures, and the real start-up on Qt's
// own timers and event loop.
#include "app/AppInfo.h"
#include "app/ModOpenFile.h"
#include "app/Module1.h"
#include "app/frmSplash.h"
#include "base/QtClock.h"
#include "base/Timer.h"
#include "protocol/panels/WindowMetrics.h"
#include "tests/support/VirtualClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Parts of the splash a test can point at. Apart from Picture, the enumerators are spelled like
// the object names of the widgets they stand for, which lets spotName() serve for lookups as well
// as for messages.
enum class Spot { Picture, Frame1, Label1, labURL };

// For the three widgets the result must equal the object name, because pointOn() and the pointer
// test pass it to findChild(). "picture" is for messages only, as no child widget is looked up by
// it.
const char* spotName(Spot s)
{
    switch (s) {
    case Spot::Picture:
        return "picture";
    case Spot::Frame1:
        return "Frame1";
    case Spot::Label1:
        return "Label1";
    case Spot::labURL:
        return "labURL";
    }
    return "?";
}

// Main is given no way to hand its window back, so the splash is searched for among the top-level
// widgets. A splash that is closed but not yet deleted would still be found, hence the
// flushDeletes() calls in the fixture.
frmSplash* findSplash()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<frmSplash*>(w); s && s->objectName() == QLatin1String("frmSplash"))
            return s;
    }
    return nullptr;
}

// Sends the activation directly and synchronously, so the tests decide when it happens and do not
// depend on a window system granting focus.
void activate(QWidget* w)
{
    QEvent event(QEvent::WindowActivate);
    QApplication::sendEvent(w, &event);
}

// Runs the deletions that close() with WA_DeleteOnClose leaves for the event loop.
void flushDeletes()
{
    // The tests on the virtual clock run no event loop, so deferred deletions would stay queued
    // and a QPointer to a closed window would not become null. Naming the event type makes Qt
    // carry them out here, for whichever objects have one pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A point on the given part of the splash, in the splash's coordinates.
QPoint pointOn(const frmSplash& splash, Spot spot)
{
    const auto* frame = splash.findChild<QGroupBox*>(QStringLiteral("Frame1"));
    switch (spot) {
    case Spot::Picture:
        // The picture is an area of the splash itself, so its rectangle is already in the splash's
        // coordinates.
        return splash.pictureRect().center();
    case Spot::Frame1:
        // Low on the right of the frame, clear of the caption and both labels.
        return frame->geometry().bottomRight() - QPoint(30, 8);
    case Spot::Label1:
    case Spot::labURL: {
        const auto* label = splash.findChild<QLabel*>(QLatin1String(spotName(spot)));
        // The labels are children of Frame1, so their own coordinates have to be mapped up through
        // the frame to the splash.
        return label->mapTo(&splash, label->rect().center());
    }
    }
    return {};
}

// Delivers a mouse event the way Qt does: to the widget under the point, in its coordinates,
// letting the application propagate it from there.
void deliverMouse(frmSplash& splash, QEvent::Type type, QPoint inSplash,
                  Qt::MouseButton button = Qt::NoButton)
{
    // childAt() gives null where no child lies under the point, as on the picture; the splash
    // itself then receives the event.
    QWidget* target = splash.childAt(inSplash);
    if (!target)
        target = &splash;
    const QPoint local = target->mapFrom(&splash, inSplash);
    // Qt reports in buttons() what is held after the event: the button itself on a press, nothing
    // on a release or on a plain move.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Both events go to the same point, since a click consists of a press and a release on one widget.
void click(frmSplash& splash, Spot spot, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint p = pointOn(splash, spot);
    deliverMouse(splash, QEvent::MouseButtonPress, p, button);
    deliverMouse(splash, QEvent::MouseButtonRelease, p, button);
}

// The move is sent straight to the widget with no button held, so it arrives whether or not the
// widget has mouse tracking switched on.
void moveOver(frmSplash& splash, Spot spot)
{
    deliverMouse(splash, QEvent::MouseMove, pointOn(splash, spot));
}

// Reads the palette role a QLabel draws its text with, so no rendering is needed to learn the
// colour.
QColor urlColour(const frmSplash& splash)
{
    return splash.findChild<QLabel*>(QStringLiteral("labURL"))->palette().color(QPalette::WindowText);
}

// One request as the opener received it: the resolved address and the show code passed along with
// it.
struct OpenCall {
    QUrl target;
    int show;
};

// Puts a recording opener in place for the life of the object.
class RecordingOpener {
public:
    RecordingOpener()
    {
        // The lambda keeps a pointer to this object, so the recorder must stay where it was built
        // for as long as it is installed. The opener it replaces is kept for the destructor.
        m_previous = ModOpenFile::setOpener([this](const QUrl& url, int show) {
            calls.push_back({url, show});
        });
    }
    // Puts the earlier opener back, so later tests do not call into a destroyed recorder. Nested
    // recorders have to end in reverse order of creation, which local variables do by themselves.
    ~RecordingOpener() { ModOpenFile::setOpener(m_previous); }
    std::vector<OpenCall> calls;

private:
    ModOpenFile::Opener m_previous;
};

// Counts the visible top-level windows whose closing matters to Qt's "quit when the last window
// closes". Zero means the program would have ended by then, which the virtual clock alone cannot
// show.
int visibleWindowsThatKeepTheProgram()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() && w->testAttribute(Qt::WA_QuitOnClose);
    return n;
}

// Start-up on the virtual clock, with a plain window standing in for the main window.
class SplashFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The QPointers are null if the windows have already deleted themselves, and deleting null
        // does nothing. This runs before the members are destroyed, so the splash goes while the
        // clock it was built on still exists.
        delete m_splash.data();
        delete m_mainWindow.data();
        flushDeletes();
    }

    // Main, then the activation that comes with showing the splash, at time 0.
    void start(bool activated = true)
    {
        // The flag is static and keeps its value from one test to the next, so it is reset;
        // finding it true afterwards is then the work of Main.
        Module1::SplashTimerOn = false;
        Module1::Main(m_clock, [this] { showMainWindow(); });
        m_splash = findSplash();
        // A fatal assertion in a helper leaves only the helper; the return keeps activate() from
        // being handed a null pointer.
        ASSERT_NE(m_splash, nullptr);
        if (activated)
            activate(m_splash);
    }

    // Advances the clock to the given time since start.
    void at(qint64 ms)
    {
        // Times are absolute and can only go forward: at(1499) followed by at(1500) advances the
        // clock by 1 ms, while going back to 1000 fails here.
        ASSERT_GE(ms, m_clock.now());
        m_clock.advance(ms - m_clock.now());
        // A splash closed by the timeline is deleted here, so that m_splash is null as soon as
        // at() returns.
        flushDeletes();
    }

    // Covers both ways of being gone: the pointer is null after deletion, and the window is
    // invisible between closing and deletion.
    bool splashOpen() const { return m_splash && m_splash->isVisible(); }

    void showMainWindow()
    {
        ++m_mainShown;
        // The virtual time of the call; it stays at -1 if the main window never comes.
        m_mainShownAt = m_clock.now();
        // Created without a parent, which makes it a top-level window that counts for ending the
        // program. TearDown() deletes it if it is still there.
        m_mainWindow = new QWidget;
        m_mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_mainWindow->show();
    }

    VirtualClock m_clock;
    // QPointers because both windows delete themselves on closing; a plain pointer would be left
    // dangling.
    QPointer<frmSplash> m_splash;
    QPointer<QWidget> m_mainWindow;
    int m_mainShown = 0;
    qint64 m_mainShownAt = -1;
};

// --- The timeline without a click ---------------------------------------------------------------

TEST_F(SplashFixture, MainShowsTheSplashAndReturnsAtOnce)
{
    // No splash from an earlier test may be left over, or findSplash() in start() could return the
    // wrong one.
    ASSERT_FALSE(findSplash());
    start(false);
    EXPECT_TRUE(Module1::SplashTimerOn);
    EXPECT_TRUE(m_splash->isVisible());
    EXPECT_FALSE(m_splash->isModal());
    EXPECT_EQ(m_mainShown, 0);
    EXPECT_EQ(m_splash->SplashTicks(), 0);
    // The interval sets the scale of the timeline: 15 ticks of 100 ms make 1.5 s and 20 make 2 s.
    EXPECT_EQ(m_splash->Timer1().interval(), 100);
    EXPECT_FALSE(m_splash->Timer1().isEnabled()) << "the timer waits for the splash to become active";
}

TEST_F(SplashFixture, NothingHappensUntilTheSplashIsActive)
{
    start(false);
    at(5000);
    EXPECT_EQ(m_mainShown, 0);
    EXPECT_TRUE(splashOpen());
    activate(m_splash);
    at(6500);
    // The 1.5 s count from the activation, not from the showing: 5000 + 1500 = 6500.
    EXPECT_EQ(m_mainShownAt, 6500);
}

TEST_F(SplashFixture, MainWindowAtOnePointFiveSecondsSplashClosesAtTwo)
{
    struct Checkpoint {
        qint64 ms;
        int mainShown;
        bool splashOpen;
        bool timerOn;
        int ticks; // -1 once the splash is gone
    };
    // The rows sit on both sides of each change. The tick count is the time divided by 100,
    // rounded down: 14 at 1499 and 15 at 1500, when the main window comes and the flag falls. The
    // 20th tick, at 2000, closes the splash, so there is no count left to read.
    const Checkpoint timeline[] = {
        {99, 0, true, true, 0},       {100, 0, true, true, 1},    {1499, 0, true, true, 14},
        {1500, 1, true, false, 15},   {1999, 1, true, false, 19}, {2000, 1, false, false, -1},
        {10000, 1, false, false, -1},
    };
    start();
    for (const Checkpoint& c : timeline) {
        SCOPED_TRACE(testing::Message() << "at " << c.ms << " ms");
        at(c.ms);
        EXPECT_EQ(m_mainShown, c.mainShown);
        EXPECT_EQ(splashOpen(), c.splashOpen);
        EXPECT_EQ(Module1::SplashTimerOn, c.timerOn);
        // Ticks can be read only while the splash exists; a row with -1 requires it to have been
        // deleted instead.
        if (c.ticks >= 0) {
            ASSERT_TRUE(m_splash);
            EXPECT_EQ(m_splash->SplashTicks(), c.ticks);
        } else {
            EXPECT_TRUE(m_splash.isNull()) << "closing the splash also unloads it";
        }
    }
    EXPECT_EQ(m_mainShownAt, 1500);
    EXPECT_TRUE(m_mainWindow && m_mainWindow->isVisible());
}

// --- Clicks -------------------------------------------------------------------------------------

struct ClickCase {
    const char* name;
    qint64 atMs;
    Spot spot;
    Qt::MouseButton button;
    bool splashOpenAfter; // right after the click
    int mainShown;        // by 10 s
    int windowsLeft;      // windows that keep the program running, at 10 s
    int opened;           // addresses handed to the opener
};

// GoogleTest finds this overload through the namespace of ClickCase and prints the case by name
// instead of dumping its bytes.
void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplashClick : public SplashFixture, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(SplashClick, ClosesOnlyFromThePicture)
{
    const ClickCase& c = GetParam();
    RecordingOpener opener;
    start();
    at(c.atMs);
    click(*m_splash, c.spot, c.button);
    // The click closes the splash but its deletion is deferred; it has to be carried out before
    // m_splash can be expected to be null.
    flushDeletes();
    EXPECT_EQ(splashOpen(), c.splashOpenAfter);
    if (!c.splashOpenAfter) {
        EXPECT_TRUE(m_splash.isNull()) << "the click unloads the splash";
    }
    // Far beyond the 2 s timeline, so a timer that went on running after the splash was closed
    // would show up as a main window.
    at(10000);
    EXPECT_EQ(m_mainShown, c.mainShown);
    EXPECT_EQ(visibleWindowsThatKeepTheProgram(), c.windowsLeft);
    EXPECT_EQ(int(opener.calls.size()), c.opened);
}

// The cases at 1499 and 1500 lie either side of the 15th tick: closing 1 ms earlier leaves no
// window, closing at 1500 leaves the main window. The case names become part of the test names, so
// they have to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Splash, SplashClick,
    ::testing::Values(
        // Before 1.5 s no window is left and the program ends; the main window never comes.
        ClickCase{"PictureAtStart", 0, Spot::Picture, Qt::LeftButton, false, 0, 0, 0},
        ClickCase{"PictureAt1000", 1000, Spot::Picture, Qt::LeftButton, false, 0, 0, 0},
        ClickCase{"PictureAt1499", 1499, Spot::Picture, Qt::LeftButton, false, 0, 0, 0},
        // After the main window is up only the splash goes.
        ClickCase{"PictureAt1500", 1500, Spot::Picture, Qt::LeftButton, false, 1, 1, 0},
        ClickCase{"PictureAt1999", 1999, Spot::Picture, Qt::LeftButton, false, 1, 1, 0},
        // The frame and its labels are not the splash's surface: the timeline runs on.
        ClickCase{"Frame1At1000", 1000, Spot::Frame1, Qt::LeftButton, true, 1, 1, 0},
        ClickCase{"Label1At1000", 1000, Spot::Label1, Qt::LeftButton, true, 1, 1, 0},
        ClickCase{"labURLAt1000", 1000, Spot::labURL, Qt::LeftButton, true, 1, 1, 1},
        ClickCase{"labURLAt1700", 1700, Spot::labURL, Qt::LeftButton, true, 1, 1, 1},
        // Only the left button clicks.
        ClickCase{"PictureRightButtonAt1000", 1000, Spot::Picture, Qt::RightButton, true, 1, 1, 0},
        ClickCase{"labURLRightButtonAt1000", 1000, Spot::labURL, Qt::RightButton, true, 1, 1, 0}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(SplashFixture, LinkClickHandsTheAddressToTheOpener)
{
    RecordingOpener opener;
    start();
    const auto* url = m_splash->findChild<QLabel*>(QStringLiteral("labURL"));
    ASSERT_EQ(url->text(), AppInfo::kMakerWebAddress);
    click(*m_splash, Spot::labURL);
    ASSERT_EQ(opener.calls.size(), 1u);
    // The label shows the address without a scheme, while the opener must receive it as a complete
    // http URL.
    EXPECT_EQ(opener.calls[0].target, QUrl(QStringLiteral("http://") + AppInfo::kMakerWebAddress));
    EXPECT_EQ(opener.calls[0].show, ModOpenFile::kShowNoActivate);
    // Pins the number itself, which the comparison above with the constant would not notice
    // changing.
    EXPECT_EQ(ModOpenFile::kShowNoActivate, 4);
}

// --- Re-activation ------------------------------------------------------------------------------

struct ActivationCase {
    const char* name;
    qint64 atMs;
    bool splashStays; // still open at 10 s
    int ticksKept;    // ticks counted when the timer stopped (when it stays)
};

void PrintTo(const ActivationCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplashReactivation : public SplashFixture, public ::testing::WithParamInterface<ActivationCase> {};

// The same event has two effects depending on the time. Before 1500 ms the timeline runs on
// unchanged; from 1500 on the timer stops, so the closing tick at 2000 is never reached. With
// activation at 1650, for example, 16 ticks have been counted and the splash is still open at 10
// s.
TEST_P(SplashReactivation, StopsTheTimerOnceTheMainWindowIsUp)
{
    const ActivationCase& c = GetParam();
    start();
    // For the case at 1500 the tick due at that moment has already run, so the main window is up
    // when the activation arrives.
    at(c.atMs);
    activate(m_splash);
    at(10000);
    EXPECT_EQ(m_mainShown, 1);
    EXPECT_EQ(m_mainShownAt, 1500) << "an activation before the main window changes nothing";
    // Fatal, because the checks below dereference the splash if it is expected to have stayed.
    ASSERT_EQ(splashOpen(), c.splashStays);
    // A splash that closed on time has no timer or tick count to look at, so ticksKept is unused
    // in those cases.
    if (!c.splashStays)
        return;
    EXPECT_FALSE(m_splash->Timer1().isEnabled());
    EXPECT_EQ(m_splash->SplashTicks(), c.ticksKept);
    // It stays until its picture is clicked, and that leaves the main window alone.
    click(*m_splash, Spot::Picture);
    flushDeletes();
    EXPECT_TRUE(m_splash.isNull());
    EXPECT_TRUE(m_mainWindow && m_mainWindow->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Splash, SplashReactivation,
    ::testing::Values(ActivationCase{"At1000", 1000, false, 0}, ActivationCase{"At1499", 1499, false, 0},
                      ActivationCase{"At1500", 1500, true, 15}, ActivationCase{"At1650", 1650, true, 16},
                      ActivationCase{"At1999", 1999, true, 19}),
    [](const ::testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.name); });

// Stopped at 1600 with 16 ticks, the splash gets a further activation at 3000. If that started the
// timer again, the count would rise and the splash would close.
TEST_F(SplashFixture, ActivationAfterTheSplashStoppedLeavesItStopped)
{
    start();
    at(1600);
    activate(m_splash);
    at(3000);
    ASSERT_TRUE(splashOpen());
    activate(m_splash);
    at(10000);
    ASSERT_TRUE(splashOpen());
    EXPECT_EQ(m_splash->SplashTicks(), 16);
}

// --- The link's colour --------------------------------------------------------------------------

struct PointerCase {
    const char* name;
    std::vector<Spot> path;
    std::optional<QColor> colour; // none: the colour it had before
};

void PrintTo(const PointerCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplashPointer : public SplashFixture, public ::testing::WithParamInterface<PointerCase> {};

// Walks the pointer along the path and compares the colour at the end. The link turns blue under
// the pointer and black once the frame is reached; the picture and Label1 change nothing, so the
// colour left by the previous step remains.
TEST_P(SplashPointer, LinkColourFollowsThePointer)
{
    const PointerCase& c = GetParam();
    start();
    // Taken before any movement, as the expected result for the paths that touch neither the link
    // nor the frame.
    const QColor before = urlColour(*m_splash);
    for (Spot s : c.path) {
        // Confirms that the point hits the intended part, since a shifted layout would otherwise
        // test another widget. On the picture childAt() has to be null, because no child covers
        // it.
        ASSERT_EQ(m_splash->childAt(pointOn(*m_splash, s)),
                  s == Spot::Picture ? nullptr : m_splash->findChild<QWidget*>(QLatin1String(spotName(s))))
            << "the point for " << spotName(s) << " lies on it";
        moveOver(*m_splash, s);
    }
    EXPECT_EQ(urlColour(*m_splash), c.colour.value_or(before));
}

const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Splash, SplashPointer,
    ::testing::Values(PointerCase{"OnLink", {Spot::labURL}, kBlue},
                      PointerCase{"OnFrame", {Spot::Frame1}, kBlack},
                      PointerCase{"LinkThenFrame", {Spot::labURL, Spot::Frame1}, kBlack},
                      PointerCase{"FrameThenLink", {Spot::Frame1, Spot::labURL}, kBlue},
                      PointerCase{"LinkThenPicture", {Spot::labURL, Spot::Picture}, kBlue},
                      PointerCase{"FrameThenPicture", {Spot::labURL, Spot::Frame1, Spot::Picture}, kBlack},
                      PointerCase{"LinkThenLabel1", {Spot::labURL, Spot::Label1}, kBlue},
                      PointerCase{"PictureOnly", {Spot::Picture}, std::nullopt},
                      PointerCase{"Label1Only", {Spot::Label1}, std::nullopt}),
    [](const ::testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

// --- Layout -------------------------------------------------------------------------------------

TEST(SplashGeometry, TwipsToPixels)
{
    struct Row {
        int twips;
        int dpi;
        int pixels;
    };
    // A twip is 1/1440 inch, so pixels = twips * dpi / 1440, rounded to the nearest. 12015 at 96
    // dpi gives 801 exactly; at 120 it is 1001.25, so 1001; at 144 it is 1201.5, so 1202. The rows
    // with 7 and 8 twips lie either side of half a pixel: 0.47 becomes 0 and 0.53 becomes 1.
    const Row rows[] = {
        {12015, 96, 801}, {10680, 96, 712},   {9630, 96, 642},    {12030, 96, 802},
        {1005, 96, 67},   {12015, 120, 1001}, {12015, 144, 1202}, {0, 96, 0},
        {7, 96, 0},       {8, 96, 1},         {1440, 72, 72},
    };
    for (const Row& r : rows)
        EXPECT_EQ(twipsToPixels(r.twips, r.dpi), r.pixels) << r.twips << " twips at " << r.dpi << " dpi";
}

class SplashLayout : public SplashFixture {
protected:
    // Started without activation, so the timer does not run and the splash stays open while it is
    // measured.
    void SetUp() override { start(false); }
    // Uses the resolution the splash reports, so the expected positions also hold where it is not
    // 96 dpi.
    int px(int twips) const { return twipsToPixels(twips, m_splash->logicalDpiX()); }
    int py(int twips) const { return twipsToPixels(twips, m_splash->logicalDpiY()); }
    template <class W> W* control(const char* name) const
    {
        auto* w = m_splash->findChild<W*>(QLatin1String(name));
        // Not fatal, because ASSERT_NE can only be used in a function returning void. Callers that
        // use the result have to check it for null themselves.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

TEST_F(SplashLayout, WindowIsBorderlessOffTheTaskBarAndCentred)
{
    EXPECT_EQ(m_splash->size(), QSize(px(12015), py(10680)));
    EXPECT_TRUE(m_splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(m_splash->windowType(), Qt::Tool);
    // Qt sets this attribute by default for ordinary windows but not for Qt::Tool ones, so the
    // splash has to carry it explicitly; otherwise closing it early would not end the program.
    EXPECT_TRUE(m_splash->testAttribute(Qt::WA_QuitOnClose)) << "the splash alone must end the program";
    EXPECT_EQ(m_splash->windowTitle(), QStringLiteral("Form1"));
    const QPoint offCentre = m_splash->geometry().center() - m_splash->screen()->availableGeometry().center();
    // One pixel is allowed because centres are whole pixels and an odd difference in size cannot
    // be split evenly.
    EXPECT_LE(offCentre.manhattanLength(), 1);
}

TEST_F(SplashLayout, ControlsStandWhereTheTwipsPutThem)
{
    auto* frame = control<QGroupBox>("Frame1");
    auto* label1 = control<QLabel>("Label1");
    auto* url = control<QLabel>("labURL");
    ASSERT_TRUE(frame && label1 && url);

    EXPECT_EQ(frame->title(), QStringLiteral("版权信息"));
    EXPECT_EQ(frame->pos(), QPoint(0, py(9630)));
    EXPECT_EQ(frame->height(), py(1005));
    // 12030 twips are wider than the window's 12015: at 96 dpi 802 against 801 pixels. The frame
    // is therefore held to the window's width.
    EXPECT_EQ(frame->width(), qMin(px(12030), m_splash->width()));
    EXPECT_TRUE(m_splash->rect().contains(frame->geometry())) << "Frame1 is not clipped by the window";

    EXPECT_EQ(label1->parentWidget(), frame);
    // Positions of the labels are relative to Frame1, their parent, not to the window.
    EXPECT_EQ(label1->geometry(), QRect(px(135), py(270), px(7260), py(285)));
    EXPECT_EQ(label1->text(), QStringLiteral("KT70 温度变送模块调试软件 Veltrona V1.0"));

    EXPECT_EQ(url->parentWidget(), frame);
    EXPECT_EQ(url->text(), AppInfo::kMakerWebAddress);
    EXPECT_TRUE(url->alignment() & Qt::AlignRight);
    EXPECT_EQ(url->size(), url->sizeHint()) << "sized to its text";
    // The label shrinks or grows to its text, so its left edge depends on the font and only the
    // right one is fixed: at 96 dpi 346 + 144 = 490. QRect::right() is the last pixel inside,
    // hence the + 1.
    EXPECT_EQ(url->geometry().right() + 1, px(5190) + px(2160)) << "keeps its right edge";
    EXPECT_EQ(url->y(), py(540));

    for (QLabel* l : {label1, url}) {
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_TRUE(frame->rect().contains(l->geometry())) << "inside Frame1";
        EXPECT_GE(l->width(), l->sizeHint().width()) << "text not clipped";
    }
}

TEST_F(SplashLayout, PictureFillsTheWindowAboveFrame1)
{
    const QRect picture = m_splash->pictureRect();
    const auto* frame = control<QGroupBox>("Frame1");
    ASSERT_TRUE(frame);
    EXPECT_EQ(picture.topLeft(), QPoint(0, 0));
    // The image of 800 by 641 pixels is meant for 96 dpi and grows with the resolution, as the
    // twips do.
    EXPECT_EQ(picture.size(), QSize(qRound(800 * m_splash->logicalDpiX() / 96.0),
                                    qRound(641 * m_splash->logicalDpiY() / 96.0)));
    EXPECT_LE(picture.bottom(), frame->y()) << "the picture ends above Frame1";
    // At 96 dpi the picture's last row is 640 and Frame1 starts at 642, a difference of exactly 2.
    // Across, 801 - 800 leaves 1.
    EXPECT_LE(frame->y() - picture.bottom(), 2) << "and reaches down to it";
    EXPECT_LE(m_splash->width() - picture.width(), 2) << "and across the window";
}

TEST_F(SplashLayout, FontsAndAccessibleNames)
{
    struct Row {
        const char* givenName;
        const char* accessibleName;
    };
    const Row rows[] = {
        {"frmSplash", "启动画面"}, {"Frame1", "版权信息"}, {"Label1", "软件名称"}, {"labURL", "厂商网址"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.givenName);
        // findChild() searches only the descendants, so the splash cannot be found from itself and
        // is taken directly.
        QWidget* w = QLatin1String(r.givenName) == QLatin1String("frmSplash")
                         ? m_splash.data()
                         : m_splash->findChild<QWidget*>(QLatin1String(r.givenName));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->accessibleName(), QString::fromUtf8(r.accessibleName));
        // The accessible description repeats the object name, while the accessible name carries
        // the Chinese wording for the user.
        EXPECT_EQ(w->accessibleDescription(), QLatin1String(r.givenName));
        EXPECT_EQ(w->font().pointSize(), 9);
        ASSERT_FALSE(w->font().families().isEmpty());
        // The order of the families matters: Qt tries SimSun first and goes on to the later ones
        // where it is not installed.
        EXPECT_EQ(w->font().families().first(), QStringLiteral("SimSun"));
        EXPECT_TRUE(w->font().families().contains(QStringLiteral("Noto Sans CJK SC"))) << "a free stand-in";
    }
}

// --- Pictures and icon --------------------------------------------------------------------------

TEST(SplashResources, PictureIsAJpegOf800By641)
{
    QImageReader reader(QStringLiteral(":/kt70/splash.jpg"));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(800, 641));
    // The format and size come from the header alone; only read() decodes the image and so proves
    // the data complete enough to show.
    EXPECT_FALSE(reader.read().isNull()) << reader.errorString().toStdString();
    const qint64 bytes = QFile(QStringLiteral(":/kt70/splash.jpg")).size();
    EXPECT_GT(bytes, 100 * 1024);
    EXPECT_LT(bytes, 200 * 1024);
}

TEST(SplashResources, IconHasEverySizeItIsInstalledIn)
{
    const QIcon icon = Module1::ApplicationIcon();
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        // A single arg() replaces both occurrences of %1, so 48 gives the folder 48x48.
        const QImage image(QStringLiteral(":/kt70/icons/hicolor/%1x%1/apps/kt70tool.png").arg(size));
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

TEST_F(SplashFixture, MainGivesTheApplicationItsIconAndDesktopName)
{
    // The window icon belongs to the application and would still be set from an earlier start, so
    // it is cleared first.
    QApplication::setWindowIcon(QIcon());
    start();
    EXPECT_TRUE(QApplication::windowIcon().availableSizes().contains(QSize(256, 256)));
    EXPECT_EQ(QGuiApplication::desktopFileName(), AppInfo::kExecutableName);
}

// --- Opening a file or address ------------------------------------------------------------------

TEST(ModOpenFile, ShellOpenResolvesWhatTheShellWouldOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty file is enough: it only has to exist so that a bare name can be found in the
    // directory passed along.
    QFile notes(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    struct Row {
        const char* name;
        QString file;
        QString directory;
        QUrl expected;
    };
    const Row rows[] = {
        {"bare web address", QStringLiteral("www.veltrona.example"), {}, QUrl("http://www.veltrona.example")},
        {"full web address",
         QStringLiteral("https://www.veltrona.example/kt70"),
         {},
         QUrl("https://www.veltrona.example/kt70")},
        {"absolute path",
         dir.filePath(QStringLiteral("notes.txt")),
         {},
         QUrl::fromLocalFile(notes.fileName())},
        {"file in the directory", QStringLiteral("notes.txt"), dir.path(),
         QUrl::fromLocalFile(notes.fileName())},
        {"address despite a directory", QStringLiteral("www.veltrona.example"), dir.path(),
         QUrl("http://www.veltrona.example")},
    };
    RecordingOpener opener;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Cleared per row, so that each call has to produce exactly one request.
        opener.calls.clear();
        ModOpenFile::ShellOpen(r.file, r.directory, ModOpenFile::kShowNormal);
        ASSERT_EQ(opener.calls.size(), 1u);
        EXPECT_EQ(opener.calls[0].target, r.expected) << opener.calls[0].target.toString().toStdString();
        EXPECT_EQ(opener.calls[0].show, ModOpenFile::kShowNormal);
    }
}

TEST(ModOpenFile, SetOpenerHandsBackTheOneItReplaces)
{
    int firstCalls = 0;
    int secondCalls = 0;
    // The two openers are installed one after the other. The second setOpener() must return the
    // first lambda, so ShellOpen() raises only secondCalls, and calling the returned opener
    // directly raises only firstCalls.
    ModOpenFile::Opener original = ModOpenFile::setOpener([&](const QUrl&, int) { ++firstCalls; });
    ModOpenFile::Opener first = ModOpenFile::setOpener([&](const QUrl&, int) { ++secondCalls; });
    ModOpenFile::ShellOpen(QStringLiteral("www.veltrona.example"), {}, 1);
    ASSERT_TRUE(first);
    first(QUrl(), 1);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
    // Both lambdas refer to local counters, so neither may remain installed after the test ends.
    ModOpenFile::setOpener(original);
    EXPECT_TRUE(original) << "the default opener is a real one";
}

// --- Start-up on Qt's timers and event loop -----------------------------------------------------

// Runs the application's event loop until it ends by itself, or fails after limitMs.
int runEventLoop(int limitMs)
{
    QTimer guard;
    guard.setSingleShot(true);
    // 99 marks a loop that had to be stopped; one that ends because the last window closed returns
    // 0, so the callers can tell the two apart.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(limitMs);
    return QApplication::exec();
}

// Nothing here calls activate(): the activation that starts the timer has to come from showing the
// window. The bounds are wider than on the virtual clock because real timers may fire a little
// early or, on a busy machine, late.
TEST(SplashOnQtTimers, ProgramRunsThroughSplashAndMainWindowThenEnds)
{
    QtClock clock;
    QElapsedTimer elapsed;
    qint64 mainShownAt = -1;
    qint64 splashGoneAt = -1;
    QPointer<QWidget> mainWindow;
    // The end of the loop depends on this application-wide setting, so the test sets it itself and
    // does not rely on its current value.
    QApplication::setQuitOnLastWindowClosed(true);

    // Started before Main, so the measured times include the showing of the splash.
    elapsed.start();
    Module1::Main(clock, [&] {
        mainShownAt = elapsed.elapsed();
        mainWindow = new QWidget;
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();
        // The stand-in main window closes itself once the splash has gone.
        QTimer::singleShot(800, mainWindow, [&] { mainWindow->close(); });
    });
    QPointer<frmSplash> splash = findSplash();
    ASSERT_TRUE(splash);
    // The deletion is recorded rather than the closing; the two lie close together because the
    // running event loop carries out deferred deletions.
    QObject::connect(splash, &QObject::destroyed, [&] { splashGoneAt = elapsed.elapsed(); });

    EXPECT_EQ(runEventLoop(6000), 0) << "the program ends when its last window closes";
    EXPECT_GE(mainShownAt, 1450);
    EXPECT_LT(mainShownAt, 2500);
    // Nominally 2000 - 1500 = 500 ms; 400 to 800 is accepted. The main window closes itself after
    // 800, so the splash has to go first for the main window to be the last one.
    EXPECT_GE(splashGoneAt - mainShownAt, 400)
        << "the splash closes half a second after the main window came";
    EXPECT_LE(splashGoneAt - mainShownAt, 800);
    EXPECT_TRUE(mainWindow.isNull());
}

TEST(SplashOnQtTimers, EarlyClickOnThePictureEndsTheProgram)
{
    QtClock clock;
    int mainShown = 0;
    QApplication::setQuitOnLastWindowClosed(true);
    Module1::Main(clock, [&] { ++mainShown; });
    QPointer<frmSplash> splash = findSplash();
    ASSERT_TRUE(splash);
    // 300 ms is well before the main window is due at 1.5 s. With the splash as context the shot
    // is dropped if the splash is destroyed first, so the lambda cannot use a dead window.
    QTimer::singleShot(
        300, splash, [&] { QTest::mouseClick(splash, Qt::LeftButton, {}, splash->pictureRect().center()); });

    // 0 rather than 99: closing the only window ended the loop, with no help from the guard.
    EXPECT_EQ(runEventLoop(5000), 0);
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(mainShown, 0);
}

} // namespace
