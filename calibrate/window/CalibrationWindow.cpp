/*
 * Runs a two-point sensor calibration from one window, with the line borrowed only while a
 * measurement runs. onStart() stacks engine, client and run on that line; the run's signals then
 * drive the live labels, and onCapture() stores a point for each reference. recompute() turns the
 * two points into m_result, onWrite() hands that to the run, and onApplied() reports the outcome
 * and keeps the record. Changes of state end in syncButtons(), which derives what is enabled from
 * the run, the result and the certificate. Texts that depend on the language are stored as
 * functions, so retranslate() can make them again.
 */
#include "calibrate/window/CalibrationWindow.h"

#include "calibrate/CalibrationCertificate.h"
#include "calibrate/CalibrationHistory.h"
#include "calibrate/CalibrationText.h"
#include "calibrate/window/ErrorCurveChart.h"
#include "device/DeviceClient.h"
#include "device/RegisterMap.h"
#include "device/TransactionEngine.h"
#include "toolkit/LineLender.h"
#include "toolkit/SettledGiveBack.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using namespace std::chrono_literals;
using CalibrationText::degrees;
using CalibrationText::signedDegrees;

// The zero-error box starts midway between these two, at 25.0 °C.
constexpr double kDefaultRef1 = 0.0;
constexpr double kDefaultRef2 = 50.0;
constexpr auto kSettleLimit = StabilityWindow::kDefaultTimeLimit;

QDoubleSpinBox* temperatureBox(const QString& name, double value, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    // The range comes before the value because setValue() clamps to it; the spin box's own default
    // range starts at 0 and would reject baths below freezing.
    box->setRange(-50.0, 150.0);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" °C"));
    box->setValue(value);
    return box;
}

QLabel* valueLabel(const QString& name, QWidget* parent)
{
    // The dash is set directly and not through showText(), so retranslate() leaves it alone until
    // a real text is registered for the label.
    auto* label = new QLabel(QStringLiteral("–"), parent);
    label->setObjectName(name);
    label->setMinimumWidth(120);
    return label;
}

// A text that does not change with the language.
std::function<QString()> fixed(const QString& text)
{
    return [text] { return text; };
}

} // namespace

// The text goes through showText() and so follows a language change; the colour goes into the
// style sheet as it stands, so a name such as gray works as well as a hex value.
void CalibrationWindow::paint(QLabel* label, Text text, const char* colour)
{
    showText(label, std::move(text));
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; padding: 2px 8px; }")
                             .arg(QLatin1String(colour)));
}

CalibrationWindow::CalibrationWindow(Clock& clock, LineLender& lender, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_clock(clock), m_lender(lender), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmCalibration"));
    m_texts.set<QWidget>(this, &QWidget::setWindowTitle, QT_TR_NOOP("传感器校准"));
    // An empty folder means beside the log: the absolute path of the log file without its name.
    if (m_services.certificateFolder.isEmpty())
        m_services.certificateFolder = QFileInfo(m_services.logPath).absolutePath();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildSetup());
    layout->addWidget(buildLive());
    layout->addWidget(buildResult(), 1);
    layout->addWidget(buildWrite());
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    resize(760, 820);
    // Both calls need all four groups built: retranslate() fills in the captions the builders left
    // empty, and syncButtons() touches buttons from several groups.
    retranslate();
    syncButtons();
}

CalibrationWindow::~CalibrationWindow()
{
    // The child widgets still exist here, as QWidget deletes them only after this body, so
    // stopMeasuring() can still change their texts.
    stopMeasuring();
}

QWidget* CalibrationWindow::buildSetup()
{
    auto* box = new QGroupBox(this);
    m_texts.set(box, &QGroupBox::setTitle, QT_TR_NOOP("1. 通道与参考温度"));
    auto* grid = new QGridLayout(box);
    m_channel = new QComboBox(box);
    m_channel->setObjectName(QStringLiteral("cboChannel"));
    // The channel number travels as item data, which onStart() and onChannelChanged() read, so the
    // visible text can change with the language.
    m_channel->addItem(QString(), 1); // captions: retranslate()
    m_channel->addItem(QString(), 2);
    m_ref1 = temperatureBox(QStringLiteral("spnRef1"), kDefaultRef1, box);
    m_ref2 = temperatureBox(QStringLiteral("spnRef2"), kDefaultRef2, box);
    m_zeroAt = temperatureBox(QStringLiteral("spnZeroAt"), (kDefaultRef1 + kDefaultRef2) / 2, box);
    m_texts.set<QWidget>(m_zeroAt, &QWidget::setToolTip,
                         QT_TR_NOOP("偏移量使该温度处的误差为零 (默认: 两点中间)"));
    grid->addWidget(caption(QT_TR_NOOP("通道"), box), 0, 0);
    grid->addWidget(m_channel, 0, 1);
    grid->addWidget(caption(QT_TR_NOOP("参考温度 1"), box), 0, 2);
    grid->addWidget(m_ref1, 0, 3);
    grid->addWidget(caption(QT_TR_NOOP("参考温度 2"), box), 0, 4);
    grid->addWidget(m_ref2, 0, 5);
    grid->addWidget(caption(QT_TR_NOOP("零误差于"), box), 1, 2);
    grid->addWidget(m_zeroAt, 1, 3);

    // Connected only after the list is filled. The first addItem() makes index 0 current, and
    // onChannelChanged() would then reach for labels and a chart that are not built yet.
    connect(m_channel, &QComboBox::currentIndexChanged, this, &CalibrationWindow::onChannelChanged);
    for (QDoubleSpinBox* ref : {m_ref1, m_ref2}) {
        connect(ref, &QDoubleSpinBox::valueChanged, this, [this] {
            // Until the user sets a zero-error temperature, it follows the midpoint: references 0
            // and 60 give 30. The blocker keeps this setValue() from reaching the handler below,
            // which would take it for an edit and end the following.
            if (!m_zeroAtEdited) {
                const QSignalBlocker block(m_zeroAt);
                m_zeroAt->setValue((m_ref1->value() + m_ref2->value()) / 2);
            }
        });
    }
    connect(m_zeroAt, &QDoubleSpinBox::valueChanged, this, [this] {
        // From the first edit on, the box keeps the user's value for the life of the window,
        // whatever the references become.
        m_zeroAtEdited = true;
        recompute();
    });
    return box;
}

QWidget* CalibrationWindow::buildLive()
{
    auto* box = new QGroupBox(this);
    m_texts.set(box, &QGroupBox::setTitle, QT_TR_NOOP("2. 实时读数与采集"));
    auto* grid = new QGridLayout(box);
    m_start = new QPushButton(box); // its caption follows the measurement: retranslate()
    m_start->setObjectName(QStringLiteral("cmdStart"));
    m_ohms = valueLabel(QStringLiteral("lblOhms"), box);
    m_celsius = valueLabel(QStringLiteral("lblCelsius"), box);
    m_stdDev = valueLabel(QStringLiteral("lblStdDev"), box);
    m_stable = valueLabel(QStringLiteral("lblStable"), box);
    m_threshold = new QDoubleSpinBox(box);
    m_threshold->setObjectName(QStringLiteral("spnThreshold"));
    m_threshold->setRange(0.001, 5.0);
    // Three decimals, because the lowest threshold is 0.001 and the step 0.005; two would round
    // both away.
    m_threshold->setDecimals(3);
    m_threshold->setSingleStep(0.005);
    m_threshold->setSuffix(QStringLiteral(" °C"));
    m_threshold->setValue(StabilityWindow::kDefaultThreshold);
    m_samples = new QSpinBox(box);
    m_samples->setObjectName(QStringLiteral("spnSamples"));
    m_samples->setRange(3, 100);
    m_samples->setValue(StabilityWindow::kDefaultCount);

    grid->addWidget(m_start, 0, 0);
    grid->addWidget(caption(QT_TR_NOOP("电阻"), box), 0, 1);
    grid->addWidget(m_ohms, 0, 2);
    grid->addWidget(caption(QT_TR_NOOP("温度"), box), 0, 3);
    grid->addWidget(m_celsius, 0, 4);
    grid->addWidget(m_stable, 0, 5);
    grid->addWidget(caption(QT_TR_NOOP("标准差"), box), 1, 1);
    grid->addWidget(m_stdDev, 1, 2);
    grid->addWidget(caption(QT_TR_NOOP("阈值"), box), 1, 3);
    grid->addWidget(m_threshold, 1, 4);
    grid->addWidget(caption(QT_TR_NOOP("读数个数"), box), 2, 3);
    grid->addWidget(m_samples, 2, 4);
    // Index i is zero-based, while object names and captions count from one: index 0 is
    // cmdCapture1 in grid row 3, index 1 is cmdCapture2 in row 4.
    for (int i = 0; i < 2; ++i) {
        m_capture[std::size_t(i)] = new QPushButton(box); // caption: retranslate()
        m_capture[std::size_t(i)]->setObjectName(QStringLiteral("cmdCapture%1").arg(i + 1));
        m_pointText[std::size_t(i)] = valueLabel(QStringLiteral("lblPoint%1").arg(i + 1), box);
        grid->addWidget(m_capture[std::size_t(i)], 3 + i, 0);
        grid->addWidget(m_pointText[std::size_t(i)], 3 + i, 1, 1, 5);
        // Taken on the press: a reading that unsettles the window before the button is let go would
        // otherwise disable it under the finger and the point would be lost.
        connect(m_capture[std::size_t(i)], &QPushButton::pressed, this, [this, i] { onCapture(i); });
    }

    connect(m_start, &QPushButton::clicked, this, &CalibrationWindow::onStart);
    // A new threshold reaches a running measurement at once; with no run there is nothing to tell,
    // as onStart() reads the box itself.
    connect(m_threshold, &QDoubleSpinBox::valueChanged, this, [this](double t) {
        if (m_run)
            m_run->setThreshold(t);
    });
    // The count is passed on together with the threshold now in its box and the same time limit as
    // in onStart(), so changing one setting does not reset the others.
    connect(m_samples, &QSpinBox::valueChanged, this, [this](int n) {
        if (m_run)
            m_run->setStability(n, m_threshold->value(), kSettleLimit);
    });
    return box;
}

QWidget* CalibrationWindow::buildResult()
{
    auto* box = new QGroupBox(this);
    m_texts.set(box, &QGroupBox::setTitle, QT_TR_NOOP("3. 计算结果 (尚未写入)"));
    auto* layout = new QVBoxLayout(box);
    m_resultText = new QLabel(box);
    // Registered through showText(), so the prompt is translated again until recompute() replaces
    // it with a result or a refusal.
    showText(m_resultText, [] { return tr("采集两个点后显示 B 值和偏移量"); });
    m_resultText->setObjectName(QStringLiteral("lblResult"));
    m_resultText->setWordWrap(true);
    m_chart = new ErrorCurveChart(box);
    m_chart->setMinimumHeight(280);
    layout->addWidget(m_resultText);
    layout->addWidget(m_chart, 1);
    return box;
}

QWidget* CalibrationWindow::buildWrite()
{
    auto* box = new QGroupBox(this);
    m_texts.set(box, &QGroupBox::setTitle, QT_TR_NOOP("4. 写入与记录"));
    auto* grid = new QGridLayout(box);
    m_write = new QPushButton(box);
    m_texts.set<QAbstractButton>(m_write, &QAbstractButton::setText, QT_TR_NOOP("写入"));
    m_write->setObjectName(QStringLiteral("cmdWrite"));
    m_residual = valueLabel(QStringLiteral("lblResidual"), box);
    m_residual->setWordWrap(true);
    m_recordText = valueLabel(QStringLiteral("lblRecord"), box);
    m_recordText->setWordWrap(true);
    // Lets the user copy the log and certificate paths.
    m_recordText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_openCertificate = new QPushButton(box);
    m_texts.set<QAbstractButton>(m_openCertificate, &QAbstractButton::setText, QT_TR_NOOP("打开证书"));
    m_openCertificate->setObjectName(QStringLiteral("cmdOpenCertificate"));
    grid->addWidget(m_write, 0, 0);
    grid->addWidget(m_residual, 0, 1, 1, 2);
    grid->addWidget(m_openCertificate, 1, 0);
    grid->addWidget(m_recordText, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    connect(m_write, &QPushButton::clicked, this, &CalibrationWindow::onWrite);
    connect(m_openCertificate, &QPushButton::clicked, this, [this] {
        // openUrl may be left unset in Services, and calling an empty std::function throws, so it
        // is tested here and in keepRecord().
        if (!m_certificate.isEmpty() && m_services.openUrl)
            m_services.openUrl(QUrl::fromLocalFile(m_certificate));
    });
    return box;
}

void CalibrationWindow::closeEvent(QCloseEvent* event)
{
    // Closing gives the line back, but the captured points and the result stay in the window
    // object.
    stopMeasuring();
    syncButtons();
    event->accept();
}

void CalibrationWindow::onStart()
{
    // One button does both jobs: while a run exists, a click ends it.
    if (m_run) {
        stopMeasuring();
        syncButtons();
        return;
    }
    m_engine.reset(); // a give-back still waiting goes now, before the line is borrowed again
    QString why;
    m_line = m_lender.borrow(&why);
    // On refusal no run has been made, so the window stays in its stopped state and only the
    // lender's reason is shown.
    if (!m_line) {
        say(fixed(why), true);
        return;
    }
    // Each object is built on the one before: engine on the line, client on the engine, run on the
    // client. stopMeasuring() takes them down from the other end.
    m_engine = std::make_unique<TransactionEngine>(*m_line, m_clock);
    m_client = std::make_unique<DeviceClient>(*m_engine, m_lender.settings().station);
    m_run = std::make_unique<CalibrationRun>(*m_client, m_clock);
    // The run is configured and its signals are connected before start(), so its first report
    // already uses these settings and finds its handlers. The date source is the one keepRecord()
    // uses for the record's time.
    m_run->setNow(m_services.now);
    m_run->setChannel(m_channel->currentData().toInt());
    m_run->setStability(m_samples->value(), m_threshold->value(), kSettleLimit);
    connect(m_run.get(), &CalibrationRun::sampled, this, &CalibrationWindow::onSampled);
    connect(m_run.get(), &CalibrationRun::settingsRead, this, &CalibrationWindow::onSettingsRead);
    connect(m_run.get(), &CalibrationRun::applied, this, &CalibrationWindow::onApplied);
    connect(m_run.get(), &CalibrationRun::readFailed, this,
            [this](const Outcome& o) { say([o] { return tr("读取失败: %1").arg(describe(o)); }, true); });
    connect(m_run.get(), &CalibrationRun::timedOut, this,
            [this] { say([] { return describe(CalibrationRefusal::NotStable); }, true); });
    // Copied into the text, so that a later language change still names the port and station this
    // measurement began with.
    const PortSettings line = m_lender.settings();
    say([line] { return tr("测量中: %1, %2, 站地址 %3").arg(line.port, line.text()).arg(line.station); });
    m_start->setText(tr("停止测量"));
    m_run->start();
    syncButtons();
}

void CalibrationWindow::stopMeasuring()
{
    // Makes a second call harmless: the button, closing and the destructor may all come here, in
    // any order.
    if (!m_run)
        return;
    m_run->stop();
    m_engine->cancelAll();
    // Run and client go before the engine because they were built on references to what lies below
    // them. Points and result are kept, but writing needs a run again.
    m_run.reset();
    m_client.reset();
    // The line belongs to the lender, so the pointer is dropped and nothing is deleted.
    m_line = nullptr;
    // The engine stays until the line has settled; it gives the line back then, or as it goes.
    giveBackWhenSettled(*m_engine, m_lender);
    m_start->setText(tr("开始测量"));
    paint(
        m_stable, [] { return tr("已停止"); }, "gray");
}

void CalibrationWindow::onChannelChanged()
{
    // Points of one channel must not be paired with points of another, so both go even when
    // nothing is being measured.
    forgetPoints();
    if (m_run) {
        m_run->setChannel(m_channel->currentData().toInt());
        m_run->start();
    }
    syncButtons();
}

void CalibrationWindow::forgetPoints()
{
    m_points = {};
    // The dash must go through showText(): it replaces the stored text of the old point, which the
    // next language change would otherwise bring back.
    for (QLabel* label : m_pointText)
        showText(label, fixed(QStringLiteral("–")));
    recompute();
}

void CalibrationWindow::onSampled(const CalibrationRun::Live& live)
{
    m_ohms->setText(live.ohms ? QStringLiteral("%1 Ω").arg(*live.ohms, 0, 'f', 0) : QStringLiteral("–"));
    m_celsius->setText(live.celsius ? degrees(*live.celsius) : QStringLiteral("–"));
    // Until the window is full there is no deviation and the label counts readings, such as 4/10.
    // The number also goes through showText(), although it needs no translation, so that it
    // displaces the stored counter.
    if (live.stdDev)
        showText(m_stdDev, fixed(QStringLiteral("%1 °C").arg(*live.stdDev, 0, 'f', 3)));
    else
        showText(m_stdDev, [filled = live.filled, count = live.count] {
            return tr("%1/%2 个读数").arg(filled).arg(count);
        });
    // The order matters: a fault is named before a plain missing reading, and stability is
    // considered only when there is a resistance to show.
    if (live.fault)
        paint(
            m_stable, [] { return tr("传感器故障"); }, "#c0392b");
    else if (!live.ohms)
        paint(
            m_stable, [] { return tr("无读数"); }, "gray");
    else if (live.stable)
        paint(
            m_stable, [] { return tr("稳定"); }, "#27ae60");
    else
        paint(
            m_stable, [] { return tr("未稳定"); }, "#e67e22");
    // Stability can change with each sample, and the capture buttons follow it.
    syncButtons();
}

void CalibrationWindow::onSettingsRead(const ChannelSettings&)
{
    // Read back after writing: the result keeps showing what was there before.
    if (!m_run->isApplying())
        recompute();
}

void CalibrationWindow::onCapture(int index)
{
    if (!m_run)
        return;
    // The reference is read at the moment of capture; editing the box afterwards does not alter a
    // stored point.
    const double reference = referenceBox(index)->value();
    const auto captured = m_run->capture(reference);
    // A refusal leaves the earlier point in this slot as it was; a success overwrites it, so a
    // point can be captured again.
    if (const auto* refusal = std::get_if<CalibrationRefusal>(&captured)) {
        say([r = *refusal] { return tr("采集被拒绝: %1").arg(describe(r)); }, true);
        return;
    }
    const CalibrationPoint& p = std::get<CalibrationPoint>(captured);
    m_points[std::size_t(index)] = p;
    showText(m_pointText[std::size_t(index)], [p] {
        return tr("%1: %2 Ω, 模块读数 %3 (模块 ID %4)")
            .arg(degrees(p.referenceCelsius))
            .arg(p.ohms, 0, 'f', 1)
            .arg(degrees(p.moduleCelsius.value_or(0.0)))
            .arg(p.moduleId ? moduleIdShown(*p.moduleId) : QStringLiteral("-"));
    });
    say([index] { return tr("已采集点 %1").arg(index + 1); });
    recompute();
}

QDoubleSpinBox* CalibrationWindow::referenceBox(int index) const
{
    // Index 0 is the first reference; any other index gives the second.
    return index == 0 ? m_ref1 : m_ref2;
}

double CalibrationWindow::zeroAt() const
{
    return m_zeroAt->value();
}

void CalibrationWindow::recompute()
{
    // Dropped first, so that each early return below leaves no result and syncButtons() keeps the
    // write button off.
    m_result.reset();
    if (!m_points[0] || !m_points[1]) {
        m_chart->clearCurve();
        syncButtons();
        return;
    }
    CalibrationMath::Options options;
    options.zeroAtCelsius = zeroAt();
    const CalibrationMath::Outcome computed = CalibrationMath::compute(*m_points[0], *m_points[1], options);
    if (!computed.result) {
        showText(m_resultText, [r = computed.refusal] { return tr("无法计算: %1").arg(describe(r)); });
        m_chart->clearCurve();
        syncButtons();
        return;
    }
    m_result = computed.result;
    // Without a run, or before its settings have arrived, the comparison starts from a default
    // ChannelSettings.
    const ChannelSettings current =
        m_run && m_run->currentSettings() ? *m_run->currentSettings() : ChannelSettings{};
    const ChannelSettings& proposed = m_result->settings;
    // The text holds copies, because it may run again after m_result has been reset or replaced.
    showText(m_resultText, [current, r = *m_result] {
        return tr("B 值: %1 → %2 (两点计算 %3)\n偏移量: %4 → %5 (在 %6 处误差为零)\n"
                  "新设置在两点的预计误差: %7, %8")
            .arg(current.bValue)
            .arg(r.settings.bValue)
            .arg(r.exactB, 0, 'f', 1)
            .arg(degrees(current.offsetCelsius(), 1), degrees(r.settings.offsetCelsius(), 1),
                 degrees(r.zeroAtCelsius), signedDegrees(r.residual1), signedDegrees(r.residual2));
    });
    m_chart->showCurve(CalibrationMath::errorCurve(*m_points[0], *m_points[1], current, proposed),
                       *m_points[0], *m_points[1]);
    syncButtons();
}

void CalibrationWindow::onWrite()
{
    // A result exists only if recompute() found both points, so they can be dereferenced below.
    if (!m_run || !m_result || m_run->isApplying())
        return;
    // The probe is in the bath of the point captured last.
    const auto later = [](const CalibrationPoint& a, const CalibrationPoint& b) {
        return a.captured > b.captured;
    };
    // If point 1 was taken at 10:20 and point 2 at 10:05, the new settings are checked against
    // reference 1. Equal times choose point 2.
    const CalibrationPoint& last = later(*m_points[0], *m_points[1]) ? *m_points[0] : *m_points[1];
    showText(m_residual,
             [at = last.referenceCelsius] { return tr("写入中, 然后在 %1 重新测量…").arg(degrees(at)); });
    // The module ID of point 1 goes along with the settings; a ModuleChanged refusal comes back
    // through onApplied() and is shown as not written.
    m_run->apply(m_result->settings, m_points[0]->moduleId, last.referenceCelsius);
    syncButtons();
}

// Only a write that succeeded is recorded. A missing residual does not count as failure: the
// settings were written and read back, but the channel did not settle for the check, and the
// record is kept without a residual.
void CalibrationWindow::onApplied(const CalibrationRun::ApplyReport& report)
{
    if (report.refusal == CalibrationRefusal::ModuleChanged) {
        showText(m_residual, [r = report.refusal] { return tr("未写入: %1").arg(describe(r)); });
    } else if (!report.outcome.ok() || !report.written) {
        showText(m_residual, [o = report.outcome] { return tr("写入失败: %1").arg(describe(o)); });
    } else {
        showText(m_residual, [report] {
            return report.residualCelsius
                       ? tr("已写入并读回 B %1, 偏移量 %2. 在 %3 重新测量: 读数 %4, 残差 %5")
                             .arg(report.after.bValue)
                             .arg(degrees(report.after.offsetCelsius(), 1),
                                  degrees(report.checkReferenceCelsius), degrees(*report.checkCelsius),
                                  signedDegrees(*report.residualCelsius))
                       : tr("已写入并读回 B %1, 偏移量 %2. 重新测量: %3")
                             .arg(report.after.bValue)
                             .arg(degrees(report.after.offsetCelsius(), 1),
                                  describe(CalibrationRefusal::NotStable));
        });
        keepRecord(report);
    }
    syncButtons();
}

void CalibrationWindow::keepRecord(const CalibrationRun::ApplyReport& report)
{
    CalibrationRecord record;
    record.time = m_services.now();
    record.moduleId = m_points[0]->moduleId.value_or(0);
    record.channel = m_run->channel();
    record.point1 = *m_points[0];
    record.point2 = *m_points[1];
    record.before = report.before;
    record.after = report.after;
    record.zeroAtCelsius = m_result->zeroAtCelsius;
    record.checkReferenceCelsius = report.checkReferenceCelsius;
    record.residualCelsius = report.residualCelsius;
    // Set before any file is touched, so lastRecord() has the calibration even if saving fails.
    m_record = record;

    QString error;
    // Log, certificate and history are written in this order, and a failure in the first two ends
    // the method. A failed certificate therefore leaves a log row but no history entry.
    if (!CalibrationLog(m_services.logPath).append(record, &error)) {
        say([error] { return tr("校准记录未保存: %1").arg(error); }, true);
        return;
    }
    // Creates missing parent folders too, and does nothing if the folder is already there.
    QDir().mkpath(m_services.certificateFolder);
    const QString certificate =
        QDir(m_services.certificateFolder).filePath(CalibrationCertificate::fileName(record));
    if (!CalibrationCertificate::write(record, certificate, &error)) {
        say([error] { return tr("证书未保存: %1").arg(error); }, true);
        return;
    }
    // Set only after a successful write, so the open button keeps pointing to the last certificate
    // that was written.
    m_certificate = certificate;
    showText(m_recordText, [log = m_services.logPath, certificate] {
        return tr("记录: %1\n证书: %2").arg(log, certificate);
    });
    // An empty string means success. A history problem is only reported, since log and certificate
    // are already saved, and the certificate still opens.
    if (const QString problem = CalibrationHistory::keep(record, certificate, m_services.historyPath);
        !problem.isEmpty())
        say([problem] { return tr("校准已记录, 但模块档案未记录: %1").arg(problem); }, true);
    else
        say([] { return tr("校准已记录"); });
    if (m_services.openUrl)
        m_services.openUrl(QUrl::fromLocalFile(certificate));
}

void CalibrationWindow::syncButtons()
{
    const bool measuring = m_run != nullptr;
    const bool applying = measuring && m_run->isApplying();
    // Without a run this is false and live() is not called, so the capture buttons go off when
    // measuring stops.
    const bool stable = measuring && m_run->live().stable;
    for (QPushButton* b : m_capture)
        b->setEnabled(stable && !applying);
    m_write->setEnabled(measuring && m_result.has_value() && !applying);
    // Locked during a write, because changing the channel would empty the points that keepRecord()
    // reads when the write is done.
    m_channel->setEnabled(!applying);
    m_openCertificate->setEnabled(!m_certificate.isEmpty());
}

void CalibrationWindow::say(Text text, bool problem)
{
    showText(m_message, std::move(text));
    // An empty style sheet takes the red off again after an earlier problem.
    m_message->setStyleSheet(problem ? QStringLiteral("QLabel { color: #c0392b; }") : QString());
}

void CalibrationWindow::showText(QLabel* label, Text text)
{
    // The text is made before the function is moved away; the other way round would call an
    // emptied one. insert() replaces the label's earlier entry, so each label has one current
    // text.
    label->setText(text());
    m_shown.insert(label, std::move(text));
}

QLabel* CalibrationWindow::caption(const char* source, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The source is an untranslated string marked with QT_TR_NOOP; m_texts looks after its
    // translation.
    m_texts.set(label, &QLabel::setText, source);
    return label;
}

void CalibrationWindow::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed. The base class still gets it
    // afterwards.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Captions, the channel list, and every text made from a reading or a result, in the current language.
void CalibrationWindow::retranslate()
{
    m_texts.retranslate();
    // Changing an item's text leaves the current index alone, so onChannelChanged() does not run
    // and the captured points survive a language change.
    m_channel->setItemText(0, tr("通道 1"));
    m_channel->setItemText(1, tr("通道 2"));
    m_start->setText(m_run ? tr("停止测量") : tr("开始测量"));
    for (std::size_t i = 0; i < m_capture.size(); ++i)
        m_capture[i]->setText(tr("采集 %1").arg(i + 1));
    // Calls setText() directly, because showText() would insert into m_shown while it is being
    // walked.
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
        it.key()->setText(it.value()());
}
