/*
 * Runs the main window: builds its controls from tables, opens and closes the serial port, sends
 * what the request buttons compose and shows the replies. A click goes through composeRequest and
 * SendCommand to m_session, whose outcome and decoded signals come back to onOutcome and
 * onDecoded, which fill the monitor, the status line and the fields. The port object m_oComm also
 * serves the automatic search and the tool windows that borrow the port, so m_portLent and the
 * button states keep these users apart. Construction has a fixed order, and Unload ends the port's
 * users before the port object.
 */
#include "app/frmMain.h"

#include "app/AppInfo.h"
#include "app/LanguageMenu.h"
#include "app/ShellTable.h"
#include "app/ToolMenu.h"
#include "app/WindowWriteHistory.h"
#include "base/Clock.h"
#include "base/Timer.h"
#include "detect/AutoDetectSession.h"
#include "device/Frame.h"
#include "device/RegisterMap.h"
#include "device/SioLine.h"
#include "gateway/GatewaySetting.h"
#include "gateway/window/GatewayDialog.h"
#include "protocol/FrameCodec.h"
#include "protocol/ReplyDecoder.h"
#include "protocol/RequestTable.h"
#include "protocol/panels/PanelTable.h"
#include "protocol/panels/WindowMetrics.h"
#include "serial/PortWatch.h"
#include "serial/Sio.h"
#include "serial/SioStatusText.h"
#include "serial/cComm.h"
#include "session/RequestOutcome.h"
#include "session/RequestSession.h"
#include "trafficlog/MonitorStamp.h"
#include "trafficlog/SessionTraffic.h"
#include "trafficlog/TrafficLog.h"
#include "translations/Translator.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>

namespace {

constexpr int kMonitorMaxLines = 20000; // a long session cannot make the monitor grow without end
// Wide enough for the panels beyond the right edge (NTC resistance, parity, stop bits) and a margin.
constexpr int kAdvancedWidthTwips = 13575;
const QString kPortPrefix = QStringLiteral("COM");
// ComPort holds a position in the port list, ComNumber the COM number itself, and selectStoredPort
// prefers the number. Baudrate is a list position too, not a rate.
const QString kKeyComPort = QStringLiteral("Config/ComPort");
const QString kKeyComNumber = QStringLiteral("Config/ComNumber");
const QString kKeyBaudrate = QStringLiteral("Config/Baudrate");
// Switches are stored as the texts "1" and "0" and compared as text, so a stored value other than
// "1" reads as off.
const QString kKeyAdvanced = QStringLiteral("Config/Advanced");
const QString kKeyMonitorTime = QStringLiteral("Config/MonitorTime");
const QString kKeyTrafficLog = QStringLiteral("Config/TrafficLog");
const QString kKeyTrafficKeepDays = QStringLiteral("Config/TrafficKeepDays");
constexpr int kUsualBaud = 9600; // the module's rate as it leaves the factory
const QStringList kAdvancedControls = {QStringLiteral("Frame8"), QStringLiteral("Frame23"),
                                       QStringLiteral("Frame24"), QStringLiteral("temp_High")};
const QColor kStaleText(128, 128, 128);

// The monitor keeps lines as the text widget does; CR LF of the texts become its line breaks.
QString monitorForm(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// An outcome in the current language: its label as the button's request is called now, and why it
// failed as its exception code, the library's status or the refused check says it now.
RequestOutcome relabelled(RequestOutcome outcome, const QString& button)
{
    // Without a button the outcome keeps the label it came with, in the language of that time.
    if (!button.isEmpty())
        outcome.label = requestLabel(button);
    outcome.detail = detailText(outcome);
    return outcome;
}

// Goes back from a label to its button by comparing it with the labels in the current language, so
// it finds nothing if the language has changed since the request was labelled. With equal labels
// the first button wins.
QString requestButtonFor(const QString& label)
{
    for (const QString& button : requestButtons())
        if (requestLabel(button) == label)
            return button;
    return {};
}

// Each entry of a list gets what it stands for as its item data, in the order of its texts.
template <typename Values> void setItemValues(QComboBox& list, const Values& values)
{
    // The assertion catches a list and a table of different lengths in debug builds; the loop's
    // double bound keeps release builds inside both.
    Q_ASSERT_X(list.count() == int(std::size(values)), "setItemValues", qPrintable(list.objectName()));
    for (int i = 0; i < list.count() && i < int(std::size(values)); ++i)
        list.setItemData(i, QVariant::fromValue(values[i]));
}

TrafficEntry::Parity trafficParity(PortSettings::Parity parity)
{
    switch (parity) {
    case PortSettings::Parity::Odd:
        return TrafficEntry::Parity::Odd;
    case PortSettings::Parity::Even:
        return TrafficEntry::Parity::Even;
    case PortSettings::Parity::None:
        break;
    }
    return TrafficEntry::Parity::None;
}

// cComm's OpenComm takes the framing as its own list codes: stop bits 0 one, 1 two; parity 0 none,
// 1 odd, 2 even.
qint32 openCode(PortSettings::StopBits stopBits)
{
    return stopBits == PortSettings::StopBits::Two ? 1 : 0;
}

qint32 openCode(PortSettings::Parity parity)
{
    switch (parity) {
    case PortSettings::Parity::Odd:
        return 1;
    case PortSettings::Parity::Even:
        return 2;
    case PortSettings::Parity::None:
        break;
    }
    return 0;
}

QStringList itemTexts(const QComboBox& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}

} // namespace

QString frmMain::caption()
{
    return tr("KT70 热敏电阻变送器 调试软 %1 V1.1").arg(AppInfo::kMakerWebAddress.toUpper());
}

QFont frmMain::defaultFont()
{
    return windowFont(kMainFontPoints);
}

// SimSun for the Chinese window, as laid out; a Latin face for the English one.
QFont frmMain::windowFont(double points)
{
    return Translator::current() == Translator::Language::English ? latinFont(points) : simSunFont(points);
}

double frmMain::pointScale()
{
    // Goes with windowFont: both switch on the same language, so the Latin face comes with its own
    // scale and the Chinese one with 1.0.
    return Translator::current() == Translator::Language::English ? kLatinScale : 1.0;
}

frmMain::frmMain(Clock& clock, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_clock(clock), m_services(std::move(services)), m_timerPCComm(clock.createTimer()),
      m_portListPoll(clock.createTimer()), m_session(std::make_unique<RequestSession>(clock)),
      m_font(defaultFont()), m_client(new QWidget(this)), m_controls(*m_client, m_font), m_texts("frmMain")
{
    setObjectName(QStringLiteral("frmMain"));
    m_client->setObjectName(QStringLiteral("frmMainClient"));
    setWindowTitle(caption());
    setFont(m_font);

    m_controls.refont(pointScale());
    m_controls.build(shellTable(), kShellContext);
    m_controls.build(panelTable(), kPanelContext);
    // The plain tool tips are kept before a note is added to one: showNote builds on them and
    // markFresh puts them back.
    for (auto it = m_controls.controls().begin(); it != m_controls.controls().end(); ++it)
        m_baseToolTips.insert(it.key(), it.value()->toolTip());
    get<GuardedComboBox>(QStringLiteral("bt"))->setGuard(kBaudListForbidden, kBaudListReplacement);
    // The values behind the entries have to be there before Load, which finds the usual baud rate
    // by its item data, and before lineSettings reads the lists.
    setItemValues(*get<QComboBox>(QStringLiteral("Combt")), kPcBaudRates);
    setItemValues(*get<QComboBox>(QStringLiteral("StopBit")), kStopBitEntries);
    setItemValues(*get<QComboBox>(QStringLiteral("Parity")), kParityEntries);
    get<QPlainTextEdit>(QStringLiteral("txtMonitor"))->setReadOnly(true);
    get<QPlainTextEdit>(QStringLiteral("txtMonitor"))->setMaximumBlockCount(kMonitorMaxLines);
    // Made before buildMenuAndStatus, which already adds entries through it. The tool list is
    // moved out of m_services, so it must not be read from there afterwards.
    m_tools = std::make_unique<ToolMenu>(*this, clock, m_services.settings, std::move(m_services.tools));
    // Entries appear in the menu in the order in which these calls add them, and
    // buildRecordEntries needs the menu that is made here.
    buildMenuAndStatus();
    buildRecordEntries();
    m_toolsMenu->addSeparator();
    m_languageMenu = new LanguageMenu(m_services.settings, m_toolsMenu);
    m_toolsMenu->addMenu(m_languageMenu);
    m_tools->addEntries(*m_toolsMenu, m_texts, ToolWindow::Place::AtEnd);
    m_tools->addEntries(*m_toolsMenu, m_texts, ToolWindow::Place::AtEndApart);
    // Sized before the window is centred, since rect() below has to be the final one.
    layoutWindow();
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    // A callback and not a value: it reads the box at the moment the session calls it.
    m_session->setTempHigh([this] { return checked(QStringLiteral("temp_High")); });
    connect(m_session.get(), &RequestSession::outcome, this, &frmMain::onOutcome);
    connect(m_session.get(), &RequestSession::decoded, this, &frmMain::onDecoded);
    // Connected after onOutcome, so Qt calls it second: the monitor gets the outcome's own line
    // first, then what the history has to say about it.
    m_writeHistory = std::make_unique<WindowWriteHistory>(
        *m_session, WindowWriteHistory::Services{m_services.historyPath, [this] { return trafficLine(); },
                                                 [this] { return wallTime(); },
                                                 [this](const QString& text) { AddMonitorLine(text); }});

    // Load sets menu actions and may write monitor lines, so the menu and the record entries must
    // be in place by now.
    Load();
    connectControls();
    startTrafficLog();
}

// The monitor's time stamps, its save and the traffic log, at the end of the menu "工具".
void frmMain::buildRecordEntries()
{
    auto* monitor = get<QPlainTextEdit>(QStringLiteral("txtMonitor"));
    // The monitor's opening lines (43000 not supported, one device for the sweep ...) are part of what
    // a save writes.
    QString opening = monitor->toPlainText();
    // The break that ends the last opening line is dropped, as AddMonitorLine also hands the log
    // its text without one.
    if (opening.endsWith(QLatin1Char('\n')))
        opening.chop(1);
    if (!opening.isEmpty())
        m_monitorLog.add(wallTime(), opening);

    m_toolsMenu->addSeparator();
    m_stampAction = m_toolsMenu->addAction(QString());
    m_texts.set(m_stampAction, &QAction::setText, QT_TR_NOOP("显示时间"));
    m_stampAction->setObjectName(QStringLiteral("actionMonitorTime"));
    m_stampAction->setCheckable(true);
    // Set before toggled is connected, so restoring the stored state does not write it back.
    // Without settings the stamps start off.
    m_stampAction->setChecked(m_services.settings &&
                              m_services.settings->value(kKeyMonitorTime).toString() == "1");
    connect(m_stampAction, &QAction::toggled, this, [this](bool on) {
        if (m_services.settings)
            m_services.settings->setValue(kKeyMonitorTime, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    m_saveMonitorAction = m_toolsMenu->addAction(QString());
    m_texts.set(m_saveMonitorAction, &QAction::setText, QT_TR_NOOP("保存记录…"));
    m_saveMonitorAction->setObjectName(QStringLiteral("actionSaveMonitor"));
    connect(m_saveMonitorAction, &QAction::triggered, this, &frmMain::onSaveMonitor);
    m_trafficLogAction = m_toolsMenu->addAction(QString());
    m_texts.set(m_trafficLogAction, &QAction::setText, QT_TR_NOOP("通讯记录"));
    m_trafficLogAction->setObjectName(QStringLiteral("actionTrafficLog"));
    m_trafficLogAction->setCheckable(true);
    // On unless the settings say otherwise: no settings object and a missing key both give on, a
    // stored "0" gives off.
    m_trafficLogAction->setChecked(
        !m_services.settings ||
        m_services.settings->value(kKeyTrafficLog, QStringLiteral("1")).toString() == "1");
    connect(m_trafficLogAction, &QAction::toggled, this, [this](bool on) {
        // Null until startTrafficLog has run, and for good when no traffic folder was given.
        if (m_trafficLog)
            m_trafficLog->setEnabled(on);
        if (m_services.settings)
            m_services.settings->setValue(kKeyTrafficLog, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    m_keepDaysAction = m_toolsMenu->addAction(QString());
    m_texts.set(m_keepDaysAction, &QAction::setText, QT_TR_NOOP("通讯记录保存天数…"));
    m_keepDaysAction->setObjectName(QStringLiteral("actionKeepDays"));
    connect(m_keepDaysAction, &QAction::triggered, this, &frmMain::onKeepDays);
    m_logFolderAction = m_toolsMenu->addAction(QString());
    m_texts.set(m_logFolderAction, &QAction::setText, QT_TR_NOOP("打开日志文件夹"));
    m_logFolderAction->setObjectName(QStringLiteral("actionLogFolder"));
    connect(m_logFolderAction, &QAction::triggered, this, &frmMain::onOpenLogFolder);

    monitor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(monitor, &QWidget::customContextMenuRequested, this, [this, monitor](const QPoint& at) {
        std::unique_ptr<QMenu> menu(createMonitorMenu());
        menu->exec(monitor->mapToGlobal(at));
    });
}

// The caller owns the menu. The save entry in it belongs to the tools menu, so deleting this menu
// leaves that action alive.
QMenu* frmMain::createMonitorMenu()
{
    QMenu* menu = get<QPlainTextEdit>(QStringLiteral("txtMonitor"))->createStandardContextMenu();
    menu->addSeparator();
    menu->addAction(m_saveMonitorAction);
    return menu;
}

void frmMain::startTrafficLog()
{
    // An empty folder means no log: the three entries are greyed and m_trafficLog stays null,
    // which onKeepDays and onOpenLogFolder test for.
    const bool logging = !m_services.trafficFolder.isEmpty();
    m_trafficLogAction->setEnabled(logging);
    m_logFolderAction->setEnabled(logging);
    m_keepDaysAction->setEnabled(logging);
    if (!logging)
        return;
    TrafficLog::Options options;
    options.folder = m_services.trafficFolder;
    options.now = [this] { return wallTime(); };
    // A missing, unreadable, zero or negative number leaves the default of Options in place.
    if (const std::optional<int> days = storedNumber(kKeyTrafficKeepDays); days && *days > 0)
        options.keepDays = *days;
    m_trafficLog = std::make_unique<TrafficLog>(m_clock, options);
    m_trafficLog->setEnabled(m_trafficLogAction->isChecked());
    // Said once in the monitor; the tool goes on without a log.
    connect(m_trafficLog.get(), &TrafficLog::problem, this,
            [this](LogError, const QString& text) { AddMonitorLine(text); });
    m_sessionTraffic =
        std::make_unique<SessionTraffic>(*m_session, *m_trafficLog, [this] { return trafficLine(); });
    // Started last, so that a problem met at the start already reaches the monitor and
    // SessionTraffic is in place.
    m_trafficLog->start();
}

// The line for the traffic log, with the device behind its COM number.
SessionTraffic::Line frmMain::trafficLine() const
{
    // These are the open port's own settings or, while it is closed, those of the lists. Without a
    // devicePath function the device stays empty.
    const PortSettings settings = lineSettings();
    const int port = lineComNumber();
    SessionTraffic::Line line;
    line.port = settings.port;
    line.device = m_services.devicePath ? m_services.devicePath(port) : QString();
    line.baud = settings.baud;
    line.parity = trafficParity(settings.parity);
    line.stopBits = settings.stopBits == PortSettings::StopBits::Two ? 2 : 1;
    return line;
}

PortSettings frmMain::lineSettings() const
{
    PortSettings s;
    // An open port answers with the parameters it was opened with, not with the lists. Parity,
    // byte size and stop bits are joined into one mode value for settingsOf.
    if (m_oComm && m_oComm->PortOpen()) {
        const cComm::CommParamRecord& p = m_oComm->CommParam();
        s = SioLine::settingsOf(p.Port, p.Baud, p.Parity | p.ByteSize | p.StopBits);
    } else {
        s.port = kPortPrefix + QString::number(lineComNumber());
        s.baud = get<QComboBox>(QStringLiteral("Combt"))->currentData().toInt();
        s.parity = get<QComboBox>(QStringLiteral("Parity"))->currentData().value<PortSettings::Parity>();
        s.stopBits = get<QComboBox>(QStringLiteral("StopBit"))->currentData().value<PortSettings::StopBits>();
    }
    bool ok = false;
    const int station = text(QStringLiteral("Slaveaddr")).trimmed().toInt(&ok);
    // An empty box, a text that is no number and a number outside 1 to 247 give station 1, so "0"
    // and "300" both do.
    s.station = quint8(ok && station >= 1 && station <= 247 ? station : 1);
    return s;
}

// Empty when no entry is selected. The item data is the COM number that fillPortList put there, so
// the answer does not depend on the entry's text or position.
std::optional<int> frmMain::selectedPort() const
{
    const QVariant number = get<QComboBox>(QStringLiteral("ComboPort"))->currentData();
    return number.isValid() ? std::optional<int>(number.toInt()) : std::nullopt;
}

// The open port's number; while it is closed the selected entry's, or the last one opened when
// none is selected.
int frmMain::lineComNumber() const
{
    // Before Load has made the port object and after Unload has dropped it, 1 takes the place of
    // the last port.
    const int last = m_oComm ? m_oComm->CommParam().Port : 1;
    if (m_oComm && m_oComm->PortOpen())
        return last;
    return selectedPort().value_or(last);
}

QDateTime frmMain::wallTime() const
{
    return m_services.now ? m_services.now() : QDateTime::currentDateTime();
}

void frmMain::onSaveMonitor()
{
    // Only the dialog uses this name; a saveMonitorPath function decides the whole path itself. An
    // empty path means that nothing is to be saved.
    const QString name =
        QStringLiteral("kt70-monitor-%1.txt").arg(wallTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString path = m_services.saveMonitorPath
                             ? m_services.saveMonitorPath()
                             : QFileDialog::getSaveFileName(this, tr("保存记录"), QDir::home().filePath(name),
                                                            tr("文本文件 (*.txt);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    QString reason;
    if (const std::optional<LogError> error = m_monitorLog.save(path, &reason))
        showMessage(QMessageBox::Warning, AppInfo::appTitle(), describe(*error, path) + u'\n' + reason);
    else
        showStatus([path] { return tr("记录已保存: %1").arg(QDir::toNativeSeparators(path)); });
}

void frmMain::onKeepDays()
{
    if (!m_trafficLog)
        return;
    constexpr int kMostDays = 3650;
    const int current = m_trafficLog->keepDays();
    std::optional<int> days;
    if (m_services.askKeepDays) {
        days = m_services.askKeepDays(current);
    } else {
        bool ok = false;
        const int chosen =
            QInputDialog::getInt(this, tr("通讯记录"), tr("保存天数:"), current, 1, kMostDays, 1, &ok);
        if (ok)
            days = chosen;
    }
    // Checked here as well because askKeepDays is not bound by the dialog's limits: 1 and 3650
    // pass, while 0 and 3651 leave the old setting.
    if (!days || *days < 1 || *days > kMostDays)
        return;
    m_trafficLog->setKeepDays(*days); // older files go at once
    if (m_services.settings)
        m_services.settings->setValue(kKeyTrafficKeepDays, QString::number(*days));
}

void frmMain::onOpenLogFolder()
{
    if (!m_trafficLog)
        return;
    const QString folder = m_trafficLog->folder();
    // The folder may not exist yet; mkpath makes it with its parents and leaves an existing one
    // alone.
    QDir().mkpath(folder);
    if (m_services.openFolder)
        m_services.openFolder(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void frmMain::buildMenuAndStatus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setNativeMenuBar(false); // it is part of the window's height
    m_toolsMenu = m_menuBar->addMenu(QString());
    m_texts.set(m_toolsMenu, &QMenu::setTitle, QT_TR_NOOP("工具"));
    m_detectAction = m_toolsMenu->addAction(QString());
    m_detectAction->setObjectName(QStringLiteral("actionAutoDetect"));
    m_texts.set(m_detectAction, &QAction::setText, QT_TR_NOOP("自动查找"));
    m_texts.set(m_detectAction, &QAction::setToolTip, QT_TR_NOOP("请先关闭串口"));
    m_advancedAction = m_toolsMenu->addAction(QString());
    m_texts.set(m_advancedAction, &QAction::setText, QT_TR_NOOP("高级参数"));
    m_advancedAction->setObjectName(QStringLiteral("actionAdvanced"));
    m_advancedAction->setCheckable(true);
    // The menu entry and the button start the same search, so the button's state is asked again
    // here: a disabled Command1 stops the menu entry too.
    connect(m_detectAction, &QAction::triggered, this, [this] {
        if (control(QStringLiteral("Command1"))->isEnabled())
            onAutoDetect();
    });
    connect(m_advancedAction, &QAction::toggled, this, &frmMain::onAdvanced);
    // The place of this call sets the place in the menu: after the advanced switch and before the
    // gateway entry.
    m_tools->addEntries(*m_toolsMenu, m_texts, ToolWindow::Place::BesideRequests);
    m_gatewayAction = m_toolsMenu->addAction(QString());
    m_gatewayAction->setObjectName(QStringLiteral("actionGateway"));
    m_texts.set(m_gatewayAction, &QAction::setText, QT_TR_NOOP("网络连接…"));
    connect(m_gatewayAction, &QAction::triggered, this, &frmMain::openGatewayDialog);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusLine"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setFont(windowFont(kStatusFontPoints));
}

// Menu bar, the client area in twips, the status line: the window grows by the bars' heights.
void frmMain::layoutWindow()
{
    // A twip is 1/1440 inch, so the 13575 twips of the wide form are 905 pixels at 96 dpi. The
    // advanced switch changes the width alone.
    const bool wide = m_advancedAction->isChecked();
    const int width = twipsToPixels(wide ? kAdvancedWidthTwips : kMainWidthTwips, logicalDpiX());
    const int clientHeight = twipsToPixels(kMainHeightTwips, logicalDpiY());
    const int menuHeight = m_menuBar->sizeHint().height();
    const int statusHeight = m_statusBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width, menuHeight);
    m_client->setGeometry(0, menuHeight, width, clientHeight);
    m_statusBar->setGeometry(0, menuHeight + clientHeight, width, statusHeight);
    // The size is fixed, so a change of the advanced switch or of the fonts has to come through
    // here again.
    setFixedSize(width, menuHeight + clientHeight + statusHeight);
}

void frmMain::onAdvanced(bool on)
{
    for (const QString& name : kAdvancedControls)
        control(name)->setVisible(on);
    // Hidden, the hundredths box must not change what the reads ask for.
    if (!on)
        get<QCheckBox>(QStringLiteral("temp_High"))->setChecked(false);
    layoutWindow();
    if (m_services.settings)
        m_services.settings->setValue(kKeyAdvanced, on ? QStringLiteral("1") : QStringLiteral("0"));
}

frmMain::~frmMain()
{
    // Tool windows borrow the port through this window: they go while it is still whole.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Direct children that are windows of their own, such as an open dialog, are deleted here;
        // m_client and the two bars are no windows and are left to Qt.
        if (child->isWindow())
            delete child;
    }
    Unload();
}

void frmMain::Load()
{
    get<QComboBox>(QStringLiteral("StopBit"))->setCurrentIndex(0);
    get<QComboBox>(QStringLiteral("Parity"))->setCurrentIndex(0);

    m_oAC = std::make_unique<AutoDetectSession>(m_clock, *this);
    m_oComm = std::make_unique<cComm>(m_clock);
    // The timer belongs to the window and the port object only borrows it, so the port object has
    // to go first, as it does in Unload.
    m_oComm->InitObject(m_timerPCComm.get());
    m_session->attach(m_oComm.get());
    connect(m_oComm.get(), &cComm::OnLost, this, &frmMain::onPortLost);
    if (PortWatch* watch = m_services.portWatch) {
        watch->attach(*m_oComm);
        connect(watch, &PortWatch::monitorLine, this, &frmMain::AddMonitorLine);
        connect(watch, &PortWatch::reopened, this, &frmMain::onPortReopened);
    }

    // SetButtonState and fillPortList ask m_oComm, so neither may run before it exists.
    SetButtonState();
    fillPortList();
    selectStoredBaud();
    if (m_services.presentPorts) {
        // The first look is remembered before the polling starts, so a poll refills the list only
        // after a port has come or gone.
        m_presentPorts = m_services.presentPorts();
        m_portListPoll->setInterval(kPortListPollMs);
        connect(m_portListPoll.get(), &Timer::Tick, this, &frmMain::onPortListPoll);
        m_portListPoll->setEnabled(true);
    }

    const bool advanced = m_services.settings && m_services.settings->value(kKeyAdvanced).toString() == "1";
    // toggled fires only on a change: a stored "1" runs onAdvanced, which widens the window, while
    // any other value leaves the layout the constructor made.
    m_advancedAction->setChecked(advanced);
    syncDetectAction();
}

void frmMain::selectStoredBaud()
{
    auto* combt = get<QComboBox>(QStringLiteral("Combt"));
    // The stored number is a position in the list. A missing one or one outside the list falls
    // back to 9600, found by its item data, and the monitor says so: with 8 entries, 0 to 7 are
    // taken and 8 is not.
    const std::optional<int> stored = storedNumber(kKeyBaudrate);
    if (stored && *stored >= 0 && *stored < combt->count()) {
        combt->setCurrentIndex(*stored);
        return;
    }
    combt->setCurrentIndex(combt->findData(kUsualBaud));
    AddMonitorLine(tr("没有记住的波特率: 已选择模块常用的 %1").arg(kUsualBaud));
}

// The COM number wins over the list position: with another adapter plugged in, the position names
// another port. A remembered port that is not listed is not replaced by another one.
void frmMain::selectStoredPort()
{
    auto* combo = get<QComboBox>(QStringLiteral("ComboPort"));
    if (const std::optional<int> number = storedNumber(kKeyComNumber)) {
        // findData gives -1 for a port that is not listed, which clears the selection; onOpenPort
        // then does nothing until the user picks a port.
        combo->setCurrentIndex(combo->findData(*number));
        return;
    }
    // Settings without a COM number have at most the position. With three entries a stored 2
    // selects the last one, a stored 5 selects none, and nothing stored selects the first.
    const std::optional<int> stored = storedNumber(kKeyComPort);
    if (!stored)
        combo->setCurrentIndex(0);
    else
        combo->setCurrentIndex(*stored >= 0 && *stored < combo->count() ? *stored : -1);
}

// The ports that open, and those another program holds (named in the monitor once): a port busy at
// start would otherwise never be offered, even after the other program let it go.
void frmMain::fillPortList(bool atStart)
{
    QVector<qint32> ports;
    const qint32 count = m_oComm->GetComPortList(ports);
    if (atStart && m_services.refusedDevices) {
        for (const QString& device : m_services.refusedDevices())
            AddMonitorLine(
                tr("无权打开串口 %1: 请把当前用户加入串口用户组 (如 dialout) 后重新登录").arg(device));
    }
    // max turns a negative count into an empty list instead of an end that lies before the
    // beginning.
    QList<int> listed(ports.begin(), ports.begin() + std::max(count, 0));
    const QList<int> busy = m_services.busyPorts ? m_services.busyPorts() : QList<int>();
    // With ports 1 and 3 found and 3 and 5 busy, the list becomes 1, 3, 5: a port named by both
    // sides is listed once.
    for (int port : busy) {
        if (!listed.contains(port))
            listed << port;
    }
    std::sort(listed.begin(), listed.end());
    for (int port : busy) {
        if (m_namedBusy.contains(port) || !m_services.portHolders)
            continue;
        m_namedBusy.insert(port);
        for (const QString& line : m_services.portHolders(port))
            AddMonitorLine(line);
    }
    // Ports that are no longer busy are forgotten here, so one that becomes busy again later is
    // named again in the monitor.
    m_namedBusy.intersect(QSet<int>(busy.begin(), busy.end()));
    // With nothing to list, the box keeps its present entries. The message belongs to the start
    // alone; a later poll stays silent.
    if (listed.isEmpty()) {
        if (atStart)
            showMessage(QMessageBox::Information, tr("警告"), tr("未发现串口!"));
        return;
    }
    auto* combo = get<QComboBox>(QStringLiteral("ComboPort"));
    const QVariant selected = combo->currentData(); // the COM number, which keeps its entry's text
    combo->clear();
    for (int i = 0; i < listed.size(); ++i) {
        combo->addItem(kPortPrefix + QString::number(listed[i]), listed[i]);
        if (m_services.describePort)
            combo->setItemData(i, m_services.describePort(listed[i]), Qt::ToolTipRole);
    }
    // A selected port that is still listed stays selected although its position may move: with
    // COM3 selected among 1 and 3, a new COM2 leaves COM3 selected, now at position 2. Otherwise
    // the stored port is tried again.
    if (atStart || !selected.isValid() || combo->findData(selected) < 0)
        selectStoredPort();
    else
        combo->setCurrentIndex(combo->findData(selected));
}

void frmMain::refreshPortList()
{
    // Returning before m_presentPorts is updated keeps a change pending: the first poll after the
    // port is closed, given back or released by the search still sees the difference.
    if (!m_services.presentPorts || m_oComm->PortOpen() || m_portLent || m_oAC->running())
        return;
    const QList<int> present = m_services.presentPorts();
    if (present == m_presentPorts)
        return;
    m_presentPorts = present;
    fillPortList(false);
}

void frmMain::onPortListPoll()
{
    refreshPortList();
}

void frmMain::connectControls()
{
    connect(get<QPushButton>(QStringLiteral("cmdOpenPort")), &QPushButton::clicked, this,
            &frmMain::onOpenPort);
    connect(get<QPushButton>(QStringLiteral("cmdClosePort")), &QPushButton::clicked, this,
            &frmMain::onClosePort);
    connect(get<QPushButton>(QStringLiteral("Command23")), &QPushButton::clicked, this, &frmMain::onClear);
    connect(get<QPushButton>(QStringLiteral("Command1")), &QPushButton::clicked, this,
            &frmMain::onAutoDetect);
    // One handler serves the request buttons and finds the request by the button's name, so the
    // name is captured by value for each connection.
    for (const QString& button : requestButtons()) {
        auto* b = get<QPushButton>(button);
        Q_ASSERT_X(b, "frmMain", qPrintable(button));
        connect(b, &QPushButton::clicked, this, [this, button] { onRequestButton(button); });
    }
}

void frmMain::SetButtonState()
{
    // The close button is the reverse of the port list and the open button. While the port is
    // lent, lendPort overrides the close button after calling this.
    const bool open = m_oComm->PortOpen();
    control(QStringLiteral("ComboPort"))->setEnabled(!open);
    control(QStringLiteral("cmdOpenPort"))->setEnabled(!open);
    control(QStringLiteral("cmdClosePort"))->setEnabled(open);
}

void frmMain::AddMonitorLine(const QString& text)
{
    // One time is taken for both, so the log and the stamp in the window agree. The log gets the
    // time whether or not stamps are shown.
    const QDateTime now = wallTime();
    m_monitorLog.add(now, text);
    auto* monitor = get<QPlainTextEdit>(QStringLiteral("txtMonitor"));
    // insertPlainText writes at the cursor, which the user may have moved by clicking or selecting
    // in the monitor.
    monitor->moveCursor(QTextCursor::End);
    const bool stamps = m_stampAction && m_stampAction->isChecked();
    monitor->insertPlainText(monitorForm(monitorEntryText(now, text, stamps)) + QLatin1Char('\n'));
    monitor->moveCursor(QTextCursor::End);
    monitor->ensureCursorVisible();
}

QString frmMain::monitorText() const
{
    return get<QPlainTextEdit>(QStringLiteral("txtMonitor"))->toPlainText();
}

void frmMain::onClear()
{
    get<QPlainTextEdit>(QStringLiteral("txtMonitor"))->setPlainText(QStringLiteral(" "));
    m_monitorLog.clear();
}

void frmMain::onOpenPort()
{
    const std::optional<int> port = selectedPort();
    if (!port)
        return;
    // The open button is enabled only while the port is closed, so these settings come from the
    // lists and not from an earlier opening.
    const PortSettings line = lineSettings();
    const qint32 status = m_oComm->OpenComm(*port, line.baud, openCode(line.stopBits), openCode(line.parity));
    if (m_services.portWatch)
        m_services.portWatch->opened(status);
    SetButtonState();
    if (!m_oComm->PortOpen())
        reportOpenFailure(*port, line.baud, status);
    // Stored whether or not the port opened: the port as position and as COM number, the baud rate
    // as position.
    storePosition(kKeyComPort, position(QStringLiteral("ComboPort")));
    storePosition(kKeyComNumber, *port);
    storePosition(kKeyBaudrate, position(QStringLiteral("Combt")));
    control(QStringLiteral("Command1"))->setEnabled(false);
    syncDetectAction();
}

// The port object says only that the library refused; asking the library once more names why.
void frmMain::reportOpenFailure(qint32 port, qint32 baud, qint32 status)
{
    // Stays SIO_OK for the failures that status alone explains. For a refusal the port is tried
    // once more and closed again at once, in case the second try succeeds.
    int why = SIO_OK;
    if (status == cComm::Refused) {
        why = sio_open(port);
        sio_close(port);
    }
    AddMonitorLine(describeOpenFailure(port, baud, status, why));
}

void frmMain::onClosePort()
{
    // onPortLost comes through here as well and reports the loss afterwards, so the watch hears
    // closed() before lost().
    if (m_services.portWatch)
        m_services.portWatch->closed();
    m_oComm->CloseComm();
    SetButtonState();
    control(QStringLiteral("Command1"))->setEnabled(true);
    syncDetectAction();
}

void frmMain::syncDetectAction()
{
    // The entry needs four things at once: the button enabled, the port closed, no search running
    // and the port not lent. Code that changes one of them has to call this afterwards.
    const bool idle = !m_oAC || !m_oAC->running();
    m_detectAction->setEnabled(control(QStringLiteral("Command1"))->isEnabled() && !m_oComm->PortOpen() &&
                               idle && !m_portLent);
}

void frmMain::onPortLost(int status)
{
    Q_UNUSED(status);
    AddMonitorLine(tr("串口 COM%1 已断开, 请检查连接后重新打开").arg(m_oComm->CommParam().Port));
    // A sweep closes and reopens the port itself, and Command1 stays disabled until it ends.
    if (m_oAC->running()) {
        m_oComm->CloseComm();
        return;
    }
    onClosePort();
    if (m_services.portWatch)
        m_services.portWatch->lost();
}

void frmMain::onPortReopened()
{
    SetButtonState();
    control(QStringLiteral("Command1"))->setEnabled(false);
}

void frmMain::onAutoDetect()
{
    get<QLineEdit>(QStringLiteral("CH1"))->setText(QStringLiteral(" "));
    get<QComboBox>(QStringLiteral("bt"))->setCurrentIndex(0);
    get<QLineEdit>(QStringLiteral("just1"))->setText(QStringLiteral(" "));
    get<QLineEdit>(QStringLiteral("fhGPRSaddr"))->setText(QStringLiteral(" "));
    m_session->cancel(); // the sweep takes the line: a request still waiting gets no reply
    m_session->setPendingCmd(-1);
    // An adapter plugged in since the last look must be in the list, or the port where the module is
    // found could not be selected.
    refreshPortList();
    // Started after the refresh, because refreshPortList returns at once while a search is
    // running. The search works with the session's own timer.
    m_oAC->start(*m_oComm, m_session->timer1());
    syncDetectAction();
}

QStringList frmMain::comPortEntries() const
{
    return itemTexts(*get<QComboBox>(QStringLiteral("ComboPort")));
}

QStringList frmMain::baudEntries() const
{
    return itemTexts(*get<QComboBox>(QStringLiteral("Combt")));
}

void frmMain::selectComPortEntry(int index)
{
    get<QComboBox>(QStringLiteral("ComboPort"))->setCurrentIndex(index);
}

void frmMain::selectBaudEntry(int index)
{
    get<QComboBox>(QStringLiteral("Combt"))->setCurrentIndex(index);
}

// Goes on to syncDetectAction, so that the menu entry follows the button.
void frmMain::setDetectButtonEnabled(bool on)
{
    control(QStringLiteral("Command1"))->setEnabled(on);
    syncDetectAction();
}

void frmMain::onRequestButton(const QString& button)
{
    const Request request = composeRequest(button, *this);
    // A refusal ends here, before the pending command or a field has been changed.
    if (request.refusal) {
        showMessage(request.refusal->informationIcon ? QMessageBox::Information : QMessageBox::NoIcon,
                    AppInfo::appTitle(), request.refusal->message);
        return;
    }
    if (request.pendingCmd)
        m_session->setPendingCmd(*request.pendingCmd);
    for (const FieldChange& change : request.changes)
        applyChange(change);
    // A request may be there only to change fields: its pending command and its changes are
    // applied by now, and nothing goes to the port.
    if (!request.sends)
        return;
    // Told before the frame goes out, and only when it does.
    if (m_oComm->PortOpen())
        for (const ValueNote& note : request.notes)
            AddMonitorLine(describe(note, QLocale()));
    // The label travels in a member because SendCommand takes only the text or the frame. It is
    // cleared afterwards, so a frame sent by another caller does not carry it.
    m_requestLabel = request.label;
    SendCommand(request.frame);
    m_requestLabel.clear();
}

void frmMain::SendCommand(const QString& text)
{
    // The text holds hexadecimal bytes separated by spaces. If it does not parse, the reason is
    // shown and nothing is sent.
    const HexTextResult parsed = GetByteArrForHexString(text, QStringLiteral(" "));
    if (!parsed.ok()) {
        showMessage(QMessageBox::Warning, AppInfo::appTitle(), describe(parsed));
        return;
    }
    SendCommand(Frame::fromMessage(parsed.bytes));
}

void frmMain::SendCommand(const Frame& frame)
{
    // Only a closed port is told by a message box here; how a request ends comes back through
    // onOutcome.
    if (m_session->send(frame, m_requestLabel) == RequestSession::SendResult::PortClosed)
        showMessage(QMessageBox::Information, AppInfo::appTitle(), tr("串口未打开!"));
}

void frmMain::ParseReply()
{
    m_session->ParseReply();
}

qint32 frmMain::PendingCmd() const
{
    return m_session->PendingCmd();
}

float frmMain::Nums() const
{
    return m_session->Nums();
}

const QByteArray& frmMain::RecvBytes() const
{
    return m_session->RecvBytes();
}

Timer& frmMain::timer1() const
{
    return m_session->timer1();
}

void frmMain::onDecoded(const DecodedReply& reply)
{
    for (const FieldUpdate& update : reply.updates) {
        // A greyed field gets its own colours back before the new reading may colour it.
        if (m_freshPalettes.contains(update.field))
            control(update.field)->setPalette(m_freshPalettes.take(update.field));
        applyUpdate(update);
    }
}

void frmMain::onOutcome(const RequestOutcome& reported)
{
    // A copy, because addressFilledIn is set on it and the status line keeps it to be worded again
    // after a change of language.
    RequestOutcome o = reported;
    using K = Outcome::Kind;
    // After a confirmed change of its address the module answers at the new one, so the box
    // follows and the next request reaches it.
    if (o.writeConfirmed() && o.setting == RequestOutcome::Setting::StationAddress && o.settingValue <= 255) {
        get<QLineEdit>(QStringLiteral("Slaveaddr"))->setText(QString::number(o.settingValue));
        o.addressFilledIn = true;
    }
    AddMonitorLine(describe(o));
    // The button's name does not change with the language, so the status line and the notes can
    // look up the label again through it.
    const QString button = requestButtonFor(o.label);
    showStatus([o, button] { return statusText(relabelled(o, button)); });
    // Late and WaitingForLine do not end a request, and Sent only begins it, so the fields are
    // left as they are until a final outcome comes.
    if (o.answered())
        markFresh(o.pendingCmd);
    else if (o.direction() != RequestOutcome::Direction::Sent && o.kind != K::Late &&
             o.kind != K::WaitingForLine && !o.valid())
        markUnanswered(o, button);
}

// The fields of a request that got no valid reply say so; a reading they still hold is greyed.
void frmMain::markUnanswered(const RequestOutcome& outcome, const QString& button)
{
    for (const QString& field : decodedFields(outcome.pendingCmd)) {
        QWidget* widget = control(field);
        if (!widget)
            continue;
        // A box holds a reading while it shows text, a list (the module's rate) while it has a selection.
        const bool shown = get<QLineEdit>(field) ? !text(field).trimmed().isEmpty() : position(field) >= 0;
        // A stale reading needs both a time of reading and something shown: what the user typed
        // into a field that was never read is not greyed.
        const bool holdsReading = m_readAt.contains(field) && shown;
        m_notes.insert(field, {outcome, button, holdsReading});
        showNote(field);
        if (holdsReading) {
            // Only the first failure stores the palette. A second one in a row would store the
            // grey as the field's own colours, and onDecoded would put the grey back.
            if (!m_freshPalettes.contains(field))
                m_freshPalettes.insert(field, widget->palette());
            QPalette grey = widget->palette();
            grey.setColor(QPalette::Text, kStaleText);
            grey.setColor(QPalette::ButtonText, kStaleText);
            widget->setPalette(grey);
        }
    }
}

// A field's tool tip with the note of the request that got no valid reply, in the current language.
void frmMain::showNote(const QString& field)
{
    // The tip is built anew from the base tip, so repeated failures do not pile up notes. It has
    // up to three parts, each starting a line: the base tip, the failure and, for a stale field,
    // the time of its last reading.
    const FieldNote& n = m_notes[field];
    const QString note = fieldNote(relabelled(n.outcome, n.button));
    QString tip = m_baseToolTips.value(field);
    tip = tip.isEmpty() ? note : tip + QLatin1Char('\n') + note;
    if (n.stale)
        tip += QLatin1Char('\n') +
               tr("上次读数: %1").arg(m_readAt.value(field).toString(QStringLiteral("HH:mm:ss")));
    control(field)->setToolTip(tip);
}

// Counterpart of markUnanswered: the base tip comes back, the note goes and the reading gets a new
// time. The colours are given back in onDecoded.
void frmMain::markFresh(qint32 pendingCmd)
{
    for (const QString& field : decodedFields(pendingCmd)) {
        if (QWidget* widget = control(field))
            widget->setToolTip(m_baseToolTips.value(field));
        m_notes.remove(field);
        m_readAt.insert(field, QDateTime::currentDateTime());
    }
}

void frmMain::applyChange(const FieldChange& change)
{
    // A change either clears a list's selection or sets a box's text; a field that is not of the
    // fitting kind is skipped.
    if (change.kind == FieldChange::Kind::ClearSelection) {
        if (auto* list = get<QComboBox>(change.field))
            list->setCurrentIndex(-1);
    } else if (auto* box = get<QLineEdit>(change.field)) {
        box->setText(change.text);
    }
}

void frmMain::applyUpdate(const FieldUpdate& update)
{
    if (update.kind == FieldUpdate::Kind::Select) {
        auto* list = get<QComboBox>(update.field);
        // A position outside the list leaves the selection as it was, where setCurrentIndex(-1)
        // would clear it.
        if (list && update.position >= 0 && update.position < list->count())
            list->setCurrentIndex(update.position);
        return;
    }
    auto* box = get<QLineEdit>(update.field);
    if (!box)
        return;
    box->setText(fieldText(update, QLocale()));
    // Unchanged keeps the present colour. Any value other than red sets the application's
    // ButtonText colour, so an earlier red goes away.
    if (update.colour == FieldUpdate::Colour::Unchanged)
        return;
    QPalette palette = box->palette();
    const QColor colour = update.colour == FieldUpdate::Colour::Red
                              ? QColor(255, 0, 0)
                              : QApplication::palette().color(QPalette::ButtonText);
    palette.setColor(QPalette::Text, colour);
    box->setPalette(palette);
}

void frmMain::showMessage(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // With a message function no box opens, so nothing waits for the user; without one, exec
    // returns only after the box is closed.
    if (m_services.message) {
        m_services.message(icon, title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    box.exec();
}

std::optional<int> frmMain::storedNumber(const QString& key) const
{
    // A value that is missing or not a whole number counts as no stored value.
    if (!m_services.settings)
        return std::nullopt;
    bool ok = false;
    // Read through its text, so " 3 " gives 3, while an empty value or "3.5" gives none.
    const int stored = m_services.settings->value(key).toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(stored) : std::nullopt;
}

void frmMain::storePosition(const QString& key, int position)
{
    if (m_services.settings)
        m_services.settings->setValue(key, QString::number(position));
}

// This and the two readers after it answer for a missing field, or one of another kind, with an
// empty text, -1 or false, so their callers need no check of their own.
QString frmMain::text(const QString& field) const
{
    const auto* box = get<QLineEdit>(field);
    return box ? box->text() : QString();
}

int frmMain::position(const QString& field) const
{
    const auto* list = get<QComboBox>(field);
    return list ? list->currentIndex() : -1;
}

bool frmMain::checked(const QString& field) const
{
    const auto* box = get<QCheckBox>(field);
    return box && box->isChecked();
}

// A status line that says what it says in the current language, also after a change of language.
void frmMain::showStatus(std::function<QString()> text)
{
    // The function is kept and not its text, so retranslate can run it again. It outlives its
    // caller, so what it needs has to be captured by value.
    m_statusText = std::move(text);
    m_statusBar->showMessage(m_statusText());
}

void frmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Every caption, tool tip, menu entry and the status line in the new language; lines already in
// the monitor stay as they were written.
void frmMain::retranslate()
{
    setWindowTitle(caption());
    // The tips are emptied first, so that a note added by showNote cannot be taken for part of a
    // base tip when the tips are read back below.
    for (auto it = m_controls.controls().begin(); it != m_controls.controls().end(); ++it)
        it.value()->setToolTip(QString());
    m_controls.retranslate();
    for (auto it = m_controls.controls().begin(); it != m_controls.controls().end(); ++it)
        m_baseToolTips.insert(it.key(), it.value()->toolTip());
    // Only after the new base tips are in, since showNote builds on them.
    for (auto it = m_notes.cbegin(); it != m_notes.cend(); ++it)
        showNote(it.key());
    m_texts.retranslate();
    m_font = defaultFont();
    setFont(m_font);
    m_controls.refont(pointScale());
    m_statusBar->setFont(windowFont(kStatusFontPoints));
    // A message that has been cleared meanwhile is not brought back.
    if (m_statusText && !m_statusBar->currentMessage().isEmpty())
        m_statusBar->showMessage(m_statusText());
    // Comes last because the new fonts can change the heights of the menu bar and the status line.
    layoutWindow();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    Unload();
    event->accept();
}

void frmMain::Unload()
{
    // closeEvent and the destructor both come here, and the first run leaves m_oComm null.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // A tool window's run gives the port back, so it goes while the port object is still here.
    m_tools->closeWindows();
    // Nothing may parse once the port object has gone, whatever keeps the event loop alive.
    m_session->shutdown();
    // The port is closed first, then the search goes, and only then the port object that the
    // search was started with.
    m_oComm->CloseComm();
    m_oAC.reset();
    m_oComm.reset();
}

QString frmMain::gatewayAddress() const
{
    return m_services.settings ? GatewaySetting::read(*m_services.settings) : QString();
}

// Not modal to the event loop: the windows that poll keep polling while the address is typed.
void frmMain::openGatewayDialog()
{
    // The dialog deletes itself on its close, and the address reaches the settings only when one
    // is chosen.
    auto* dialog = new GatewayDialog(gatewayAddress(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &GatewayDialog::chosen, this, [this](const QString& address) {
        if (m_services.settings)
            GatewaySetting::write(*m_services.settings, address);
    });
    dialog->open();
}

QWidget* frmMain::toolWindow(const QString& entryName) const
{
    return m_tools->window(entryName);
}

void frmMain::lendPort(bool lent, const char* borrower)
{
    // The port object's poll is the window's only reader of the port.
    m_timerPCComm->setEnabled(!lent && m_oComm->PortOpen());
    // A repeated call with the same state ends here and has served the timer alone:
    // TrendLender::reconnect lends again because reopening the port has resumed the poll.
    if (lent == m_portLent)
        return;
    m_portLent = lent;
    // Once another window talks on the line, a request still waiting could not be matched with a
    // reply of its own.
    if (lent)
        m_session->cancel();
    for (const QString& button : requestButtons())
        control(button)->setEnabled(!lent);
    // SetButtonState enables the close button for an open port, so the line after it has to come
    // second: a lent port must not be closed by hand.
    SetButtonState();
    control(QStringLiteral("cmdClosePort"))->setEnabled(!lent && m_oComm->PortOpen());
    // Lost while lent and not back: the port is closed, as after any loss.
    if (!lent && !m_oComm->PortOpen())
        control(QStringLiteral("Command1"))->setEnabled(true);
    syncDetectAction();
    // The borrower's name is translated here, not when its lender was made: the language may have changed.
    const QString name = tr(borrower);
    AddMonitorLine(lent ? tr("%1正在轮询: 串口由它使用, 请求按钮已停用").arg(name)
                        : tr("%1已停止轮询: 串口交还主窗口").arg(name));
}
