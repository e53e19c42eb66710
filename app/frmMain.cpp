#include "frmMain.h"

#include "AppInfo.h"
#include "AutoDetectSession.h"
#include "Clock.h"
#include "FrameCodec.h"
#include "PanelTable.h"
#include "PortWatch.h"
#include "ReplyDecoder.h"
#include "RequestTable.h"
#include "ShellTable.h"
#include "WindowMetrics.h"
#include "Timer.h"
#include "cComm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kReplyDelay{300};
constexpr int kMonitorMaxLines = 20000; // a long session cannot make the monitor grow without end
const QString kPortPrefix = QStringLiteral("COM");
const QString kKeyComPort = QStringLiteral("Config/ComPort");
const QString kKeyBaudrate = QStringLiteral("Config/Baudrate");

// The monitor keeps lines as the text widget does; CR LF of the texts become its line breaks.
QString monitorForm(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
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
    return QStringLiteral("KT70 热敏电阻变送器 调试软 %1 V1.1").arg(AppInfo::kMakerWebAddress.toUpper());
}

QFont frmMain::defaultFont()
{
    return simSunFont(kMainFontPoints);
}

frmMain::frmMain(Clock& clock, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_clock(clock), m_services(std::move(services)), m_timerPCComm(clock.createTimer()),
      m_Timer1(clock.createTimer()), m_font(defaultFont()), m_controls(*this, m_font)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(caption());
    setFont(m_font);
    setFixedSize(twipsToPixels(kMainWidthTwips, logicalDpiX()),
                 twipsToPixels(kMainHeightTwips, logicalDpiY()));
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());

    m_controls.build(shellTable());
    m_controls.build(panelTable());
    get<GuardedComboBox>(QStringLiteral("bt"))->setGuard(kBaudListForbidden, kBaudListReplacement);
    get<QPlainTextEdit>(QStringLiteral("txtMonitor"))->setReadOnly(true);
    get<QPlainTextEdit>(QStringLiteral("txtMonitor"))->setMaximumBlockCount(kMonitorMaxLines);

    m_Timer1->setEnabled(false);
    m_Timer1->setInterval(int(kReplyDelay.count()));
    connect(m_Timer1.get(), &Timer::Tick, this, &frmMain::onTimer1Tick);

    Load();
    connectControls();
}

frmMain::~frmMain()
{
    Unload();
}

void frmMain::Load()
{
    auto* stopBit = get<QComboBox>(QStringLiteral("StopBit"));
    auto* parity = get<QComboBox>(QStringLiteral("Parity"));
    m_AllowMonitor = true;
    stopBit->setCurrentIndex(0);
    parity->setCurrentIndex(0);

    m_oAC = std::make_unique<AutoDetectSession>(m_clock, *this);
    m_oComm = std::make_unique<cComm>(m_clock);
    m_oComm->InitObject(m_timerPCComm.get());
    connect(m_oComm.get(), &cComm::OnComm, this, &frmMain::onComm);
    connect(m_oComm.get(), &cComm::OnLost, this, &frmMain::onPortLost);
    if (PortWatch* watch = m_services.portWatch) {
        watch->attach(*m_oComm);
        connect(watch, &PortWatch::monitorLine, this, &frmMain::AddMonitorLine);
        connect(watch, &PortWatch::reopened, this, &frmMain::onPortReopened);
    }

    stopBit->setCurrentIndex(0);
    parity->setCurrentIndex(0);
    SetButtonState();
    fillPortList();

    auto* combt = get<QComboBox>(QStringLiteral("Combt"));
    combt->setCurrentIndex(storedPosition(kKeyBaudrate, combt->count()));
}

void frmMain::fillPortList()
{
    QVector<qint32> ports;
    const qint32 count = m_oComm->GetComPortList(ports);
    if (m_services.refusedDevices) {
        for (const QString& device : m_services.refusedDevices())
            AddMonitorLine(QStringLiteral("无权打开串口 %1: 请把当前用户加入串口用户组 (如 dialout) 后重新登录").arg(device));
    }
    if (count <= 0) {
        showMessage(QMessageBox::Information, QStringLiteral("警告"), QStringLiteral("未发现串口!"));
        return;
    }
    auto* combo = get<QComboBox>(QStringLiteral("ComboPort"));
    combo->clear();
    for (qint32 i = 0; i < count; ++i) {
        combo->addItem(kPortPrefix + QString::number(ports[i]));
        if (m_services.describePort)
            combo->setItemData(i, m_services.describePort(ports[i]), Qt::ToolTipRole);
    }
    combo->setCurrentIndex(storedPosition(kKeyComPort, combo->count()));
}

void frmMain::connectControls()
{
    connect(get<QPushButton>(QStringLiteral("cmdOpenPort")), &QPushButton::clicked, this, &frmMain::onOpenPort);
    connect(get<QPushButton>(QStringLiteral("cmdClosePort")), &QPushButton::clicked, this, &frmMain::onClosePort);
    connect(get<QPushButton>(QStringLiteral("Command23")), &QPushButton::clicked, this, &frmMain::onClear);
    connect(get<QPushButton>(QStringLiteral("Command1")), &QPushButton::clicked, this, &frmMain::onAutoDetect);
    for (const QString& button : requestButtons()) {
        auto* b = get<QPushButton>(button);
        Q_ASSERT_X(b, "frmMain", qPrintable(button));
        connect(b, &QPushButton::clicked, this, [this, button] { onRequestButton(button); });
    }
}

void frmMain::SetButtonState()
{
    const bool open = m_oComm->PortOpen();
    control(QStringLiteral("ComboPort"))->setEnabled(!open);
    control(QStringLiteral("cmdOpenPort"))->setEnabled(!open);
    control(QStringLiteral("cmdClosePort"))->setEnabled(open);
}

void frmMain::AddMonitorLine(const QString& text)
{
    auto* monitor = get<QPlainTextEdit>(QStringLiteral("txtMonitor"));
    monitor->moveCursor(QTextCursor::End);
    monitor->insertPlainText(monitorForm(text) + QLatin1Char('\n'));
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
}

void frmMain::onOpenPort()
{
    auto* combo = get<QComboBox>(QStringLiteral("ComboPort"));
    auto* combt = get<QComboBox>(QStringLiteral("Combt"));
    if (combo->currentIndex() < 0)
        return;
    const qint32 port = combo->currentText().mid(kPortPrefix.size()).toInt();
    const qint32 baud = combt->currentText().toInt();
    const qint32 status = m_oComm->OpenComm(port, baud, position(QStringLiteral("StopBit")),
                                            position(QStringLiteral("Parity")));
    if (m_services.portWatch)
        m_services.portWatch->opened(status);
    SetButtonState();
    storePosition(kKeyComPort, combo->currentIndex());
    storePosition(kKeyBaudrate, combt->currentIndex());
    control(QStringLiteral("Command1"))->setEnabled(false);
}

void frmMain::onClosePort()
{
    if (m_services.portWatch)
        m_services.portWatch->closed();
    m_oComm->CloseComm();
    SetButtonState();
    control(QStringLiteral("Command1"))->setEnabled(true);
}

void frmMain::onPortLost(int status)
{
    Q_UNUSED(status);
    AddMonitorLine(QStringLiteral("串口 COM%1 已断开, 请检查连接后重新打开").arg(m_oComm->CommParam().Port));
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
    m_PendingCmd = -1;
    m_oAC->start(*m_oComm, *m_Timer1);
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

void frmMain::setDetectButtonEnabled(bool on)
{
    control(QStringLiteral("Command1"))->setEnabled(on);
}

void frmMain::onRequestButton(const QString& button)
{
    const Request request = composeRequest(button, *this);
    if (request.refusal) {
        showMessage(request.refusal->informationIcon ? QMessageBox::Information : QMessageBox::NoIcon,
                    AppInfo::kAppTitle, request.refusal->message);
        return;
    }
    if (request.pendingCmd)
        m_PendingCmd = *request.pendingCmd;
    for (const FieldChange& change : request.changes)
        applyChange(change);
    if (request.sends)
        SendCommand(request.frameText);
}

void frmMain::SendCommand(const QString& text)
{
    const HexTextResult parsed = GetByteArrForHexString(text, QStringLiteral(" "));
    if (!parsed.ok()) {
        showMessage(QMessageBox::Warning, AppInfo::kAppTitle, describe(parsed));
        return;
    }
    const QByteArray frame = AppendCRC(parsed.bytes);
    if (!m_oComm->PortOpen()) {
        showMessage(QMessageBox::Information, AppInfo::kAppTitle, QStringLiteral("串口未打开!"));
        return;
    }
    // Whatever arrived unasked (a late reply, noise, the rest of a sweep) must not be joined to
    // the reply of this request.
    m_oComm->GetData();
    m_oComm->SendData(frame);
    if (m_AllowMonitor)
        AddMonitorLine(QStringLiteral("发送: \r\n") + GetHEXString(frame));
}

void frmMain::onComm()
{
    if (m_PendingCmd == -1)
        return;
    m_Timer1->setEnabled(false);
    m_Timer1->setEnabled(true);
}

void frmMain::onTimer1Tick()
{
    m_Timer1->setEnabled(false);
    if (m_PendingCmd != -1)
        ParseReply();
}

void frmMain::ParseReply()
{
    if (m_PendingCmd == -1)
        return;
    m_RecvBytes = m_oComm->GetData();
    if (m_RecvBytes.size() < 2)
        return;
    const DecodedReply reply = decodeReply(m_RecvBytes, m_PendingCmd, checked(QStringLiteral("temp_High")), m_Nums,
                                           QLocale());
    if (!reply.accepted)
        return;
    for (const FieldUpdate& update : reply.updates)
        applyUpdate(update);
    m_Nums = reply.nums;
    if (m_AllowMonitor) {
        for (const QString& line : reply.monitorLines)
            AddMonitorLine(line);
    }
}

void frmMain::applyChange(const FieldChange& change)
{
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
        if (list && update.position >= 0 && update.position < list->count())
            list->setCurrentIndex(update.position);
        return;
    }
    auto* box = get<QLineEdit>(update.field);
    if (!box)
        return;
    box->setText(update.text);
    if (update.colour == FieldUpdate::Colour::Unchanged)
        return;
    QPalette palette = box->palette();
    const QColor colour = update.colour == FieldUpdate::Colour::Red ? QColor(255, 0, 0)
                                                                    : QApplication::palette().color(QPalette::ButtonText);
    palette.setColor(QPalette::Text, colour);
    box->setPalette(palette);
}

void frmMain::showMessage(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    if (m_services.message) {
        m_services.message(icon, title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    box.exec();
}

int frmMain::storedPosition(const QString& key, int entries) const
{
    // A value that is missing, not a whole number or outside the list counts as no stored value.
    if (!m_services.settings)
        return entries > 0 ? 0 : -1;
    bool ok = false;
    const int stored = m_services.settings->value(key).toString().trimmed().toInt(&ok);
    if (ok && stored >= 0 && stored < entries)
        return stored;
    return entries > 0 ? 0 : -1;
}

void frmMain::storePosition(const QString& key, int position)
{
    if (m_services.settings)
        m_services.settings->setValue(key, QString::number(position));
}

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

void frmMain::closeEvent(QCloseEvent* event)
{
    Unload();
    event->accept();
}

void frmMain::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_oComm->CloseComm();
    m_oAC.reset();
    m_oComm.reset();
}
