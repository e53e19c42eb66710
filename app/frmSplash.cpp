#include "app/frmSplash.h"

#include "app/AppInfo.h"
#include "app/ModOpenFile.h"
#include "app/Module1.h"
#include "base/Clock.h"
#include "base/Timer.h"
#include "protocol/panels/WindowMetrics.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kTimer1IntervalMs = 100;
constexpr int kMainWindowTick = 15; // 1.5 s after the splash first became active
constexpr int kCloseTick = 20;      // 2.0 s

// Places and sizes in twips, as the window was laid out.
struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};
constexpr int kFormWidthTwips = 12015;
constexpr int kFormHeightTwips = 10680;
constexpr TwipsRect kFrame1Twips{0, 9630, 12030, 1005};
constexpr TwipsRect kLabel1Twips{135, 270, 7260, 285};
constexpr TwipsRect kLabURLTwips{5190, 540, 2160, 180};

// The picture's pixels are screen pixels at the usual 96 dots per inch; at other resolutions it
// is scaled with the twips so that it still fills the window above Frame1.
constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 641;
constexpr int kPictureDpi = 96;

const QColor kLinkHoverColour(0, 0, 255);
const QColor kLinkIdleColour(0, 0, 0);

QString picturePath()
{
    return QStringLiteral(":/kt70/splash.jpg");
}

QString productText()
{
    return QCoreApplication::translate("frmSplash", "KT70 温度变送模块调试软件 Veltrona") + QLatin1Char(' ') +
           QStringLiteral("V1.0");
}

QFont splashFont()
{
    return simSunFont(9);
}

void describe(QWidget* widget, const QString& name, const QString& givenName)
{
    widget->setObjectName(givenName);
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(givenName);
}

bool isLeftClick(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

bool isMouseEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

} // namespace

frmSplash::frmSplash(Clock& clock, std::function<void()> showMainWindow, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) // a tool window stays off the task bar
      ,
      m_Timer1(clock.createTimer()), m_showMainWindow(std::move(showMainWindow)), m_picture(picturePath())
{
    // Tool windows do not end the program by default; this one must when it is the last.
    setAttribute(Qt::WA_QuitOnClose, true);
    setAttribute(Qt::WA_DeleteOnClose, true);
    describe(this, tr("启动画面"), QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(splashFont());

    m_Timer1->setInterval(kTimer1IntervalMs);
    m_Timer1->setEnabled(false);
    connect(m_Timer1.get(), &Timer::Tick, this, &frmSplash::onTimer1Tick);

    buildControls();
    onFormLoad();
    layOut();
    centreOnScreen();
}

frmSplash::~frmSplash() = default;

QRect frmSplash::pictureRect() const
{
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    return {0, 0, qRound(kPictureWidth * double(dpiX) / kPictureDpi),
            qRound(kPictureHeight * double(dpiY) / kPictureDpi)};
}

void frmSplash::buildControls()
{
    m_Frame1 = new QGroupBox(tr("版权信息"), this);
    describe(m_Frame1, tr("版权信息"), QStringLiteral("Frame1"));

    m_Label1 = new QLabel(m_Frame1);
    describe(m_Label1, tr("软件名称"), QStringLiteral("Label1"));

    m_labURL = new QLabel(AppInfo::kMakerWebAddress, m_Frame1);
    describe(m_labURL, tr("厂商网址"), QStringLiteral("labURL"));
    m_labURL->setAlignment(Qt::AlignRight | Qt::AlignTop);

    // The frame and its labels take their own mouse events: they are not the splash's surface,
    // and moves reach them without a button held.
    for (QWidget* w : {static_cast<QWidget*>(m_Frame1), static_cast<QWidget*>(m_Label1),
                       static_cast<QWidget*>(m_labURL)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void frmSplash::onFormLoad()
{
    m_Label1->setText(productText());
}

void frmSplash::layOut()
{
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    auto place = [dpiX, dpiY](const TwipsRect& r) {
        return QRect(twipsToPixels(r.left, dpiX), twipsToPixels(r.top, dpiY), twipsToPixels(r.width, dpiX),
                     twipsToPixels(r.height, dpiY));
    };

    setFixedSize(twipsToPixels(kFormWidthTwips, dpiX), twipsToPixels(kFormHeightTwips, dpiY));

    // Frame1 is laid out 15 twips wider than the window; kept inside it so its right edge shows.
    QRect frame = place(kFrame1Twips);
    frame.setWidth(qMin(frame.width(), width() - frame.left()));
    m_Frame1->setGeometry(frame);
    m_Label1->setGeometry(place(kLabel1Twips));

    // labURL is sized to its text and, being right-aligned, keeps the right edge it was laid out with.
    const QRect url = place(kLabURLTwips);
    m_labURL->adjustSize();
    m_labURL->move(url.right() + 1 - m_labURL->width(), url.top());
}

void frmSplash::centreOnScreen()
{
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

bool frmSplash::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        onFormActivate();
    return QWidget::event(event);
}

void frmSplash::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), m_picture);
}

void frmSplash::mouseReleaseEvent(QMouseEvent* event)
{
    // Only presses on the splash's own surface end up here: the frame and its labels keep theirs.
    if (isLeftClick(event) && rect().contains(event->position().toPoint()))
        onFormClick();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (!isMouseEvent(event->type()))
        return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::MouseMove) {
        if (watched == m_labURL)
            onlabURLMouseMove();
        else if (watched == m_Frame1)
            onFrame1MouseMove();
    } else if (watched == m_labURL && isLeftClick(event)) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (m_labURL->rect().contains(mouse->position().toPoint()))
            onlabURLClick();
    }
    return true;
}

void frmSplash::onFormActivate()
{
    // Once the main window is up, activating the splash again stops its count: it then stays.
    m_Timer1->setEnabled(Module1::SplashTimerOn);
}

void frmSplash::onTimer1Tick()
{
    ++m_splashTicks;
    if (m_splashTicks == kMainWindowTick) {
        Module1::SplashTimerOn = false;
        if (m_showMainWindow)
            m_showMainWindow();
    }
    if (m_splashTicks == kCloseTick) {
        m_Timer1->setEnabled(false);
        m_splashTicks = 0;
        close();
    }
}

void frmSplash::onFormClick()
{
    m_Timer1->setEnabled(false);
    close();
}

void frmSplash::onFrame1MouseMove()
{
    setUrlColour(kLinkIdleColour);
}

void frmSplash::onlabURLMouseMove()
{
    setUrlColour(kLinkHoverColour);
}

void frmSplash::onlabURLClick()
{
    ModOpenFile::ShellOpen(m_labURL->text(), QString(), ModOpenFile::kShowNoActivate);
}

void frmSplash::setUrlColour(const QColor& colour)
{
    QPalette palette = m_labURL->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_labURL->setPalette(palette);
}
