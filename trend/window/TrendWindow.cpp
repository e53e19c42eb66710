/*
 * Lets the user set up, start and watch one trend run at a time, and shows its plot, statistics,
 * soak verdict and MQTT state. start() saves the controls, checks the MQTT settings and hands a
 * setup to m_run; from then on the run's signals drive the window. onStarted() prepares plot,
 * table and publisher, onPolled() publishes each row and redraws at a limited rate, onJudged()
 * shows the verdict, and onEnded() draws the final state. Controls are enabled from m_run.active()
 * in syncControls(). Messages are stored as functions, so that a language change can build them
 * again.
 */
#include "trend/window/TrendWindow.h"
#include "history/HistoryJson.h"
#include "trend/SoakHistory.h"

#include "device/RegisterMap.h"
#include "mqtt/PollPublisher.h"
#include "record/PollCsv.h"
#include "trend/window/TrendPlot.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using std::chrono::milliseconds;

// The key Soak in the group Trend holds whether a soak test is switched on; the nested group
// Trend/Soak holds its criteria.
const QString kGroup = QStringLiteral("Trend");
const QString kSoakGroup = QStringLiteral("Trend/Soak");

// The statistics table's columns.
enum StatColumn {
    // Used directly as column indexes by fillStatistics(), so the order must match kStatHeaders.
    StatCurrent,
    StatMin,
    StatMax,
    StatMean,
    StatStdDev,
    StatDrift,
    StatPolls,
    StatMisses,
    StatFaults
};
// Source texts only, marked for translation; retranslate() looks them up in the same context.
// Their number sets the table's column count, so a new statistic needs an entry here and in
// StatColumn.
const char* const kStatHeaders[] = {
    QT_TRANSLATE_NOOP("TrendWindow", "当前"),   QT_TRANSLATE_NOOP("TrendWindow", "最小"),
    QT_TRANSLATE_NOOP("TrendWindow", "最大"),   QT_TRANSLATE_NOOP("TrendWindow", "平均"),
    QT_TRANSLATE_NOOP("TrendWindow", "标准差"), QT_TRANSLATE_NOOP("TrendWindow", "漂移 /h"),
    QT_TRANSLATE_NOOP("TrendWindow", "轮询"),   QT_TRANSLATE_NOOP("TrendWindow", "丢失"),
    QT_TRANSLATE_NOOP("TrendWindow", "故障")};

// No value gives an empty text, so the cell stays blank instead of showing a 0 that was never
// measured.
QString number(std::optional<double> value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : QString();
}

// The label shown in the plot and the table. startMqtt() uses column.name() instead, so what is
// published does not depend on this translated text.
QString readingLabel(const ReadingColumn& column)
{
    switch (column.reading) {
    case ReadingColumn::Reading::Ch1:
        return QStringLiteral("CH1");
    case ReadingColumn::Reading::Ch2:
        return QStringLiteral("CH2");
    case ReadingColumn::Reading::ModuleTemperature:
        break;
    }
    return QCoreApplication::translate("TrendWindow", "模块温度");
}

QDoubleSpinBox* doubleBox(double min, double max, double value, int decimals, const QString& name)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    // Range and decimals come before the value, because setValue() clamps and rounds to those in
    // force. A new QDoubleSpinBox has 0 to 99.99 and two decimals, which would cut a larger start
    // value.
    box->setRange(min, max);
    box->setDecimals(decimals);
    box->setValue(value);
    return box;
}

QSpinBox* intBox(int min, int max, int value, const QString& name)
{
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

// Captions come as source texts: set now in the current language, and again when it changes.
QCheckBox* checkBox(RetranslatedTexts& texts, const char* source, const QString& name, bool on)
{
    auto* box = new QCheckBox;
    box->setObjectName(name);
    box->setChecked(on);
    // The template argument is spelled out because setText() belongs to QAbstractButton, while box
    // is a QCheckBox pointer.
    texts.set<QAbstractButton>(box, &QAbstractButton::setText, source);
    return box;
}

QPushButton* button(RetranslatedTexts& texts, const char* source, const QString& name)
{
    auto* b = new QPushButton;
    b->setObjectName(name);
    texts.set<QAbstractButton>(b, &QAbstractButton::setText, source);
    return b;
}

// Puts the widgets side by side and makes the new container their parent. Without margins the row
// lines up with the other form rows, and the stretch at the end keeps the widgets packed to the
// left.
QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* child : widgets)
        layout->addWidget(child);
    layout->addStretch();
    return w;
}

// The order CH1, CH2, module is the order of the run's columns, and so of plot lines, table rows
// and published names, which are matched by index. The module temperature stays at tenths whatever
// resolution is chosen. With no box ticked the result is empty, and it is not rejected here.
ReadingColumns columnsOf(bool ch1, bool ch2, bool module, Resolution resolution)
{
    ReadingColumns columns;
    if (ch1)
        columns.push_back({ReadingColumn::Reading::Ch1, resolution});
    if (ch2)
        columns.push_back({ReadingColumn::Reading::Ch2, resolution});
    if (module)
        columns.push_back({ReadingColumn::Reading::ModuleTemperature, Resolution::Tenths});
    return columns;
}

} // namespace

// The clock and the lender are held by reference and must outlive the window. Qt::Window makes it
// a window of its own even when it has a parent.
TrendWindow::TrendWindow(Clock& clock, LineLender& lender, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_clock(clock), m_services(std::move(services)), m_run(clock, lender)
{
    setObjectName(QStringLiteral("TrendWindow"));
    m_texts.set<QWidget>(this, &QWidget::setWindowTitle, QT_TR_NOOP("趋势与记录"));
    // Closing only hides the window, so the same object can be shown again with its controls and
    // last results.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(buildReadings());
    leftLayout->addWidget(buildRecording());
    leftLayout->addWidget(buildSoak());
    m_verdict = new QLabel;
    m_verdict->setObjectName(QStringLiteral("verdictLabel"));
    QFont big = m_verdict->font();
    big.setPointSize(28);
    big.setBold(true);
    m_verdict->setFont(big);
    m_verdict->setAlignment(Qt::AlignCenter);
    m_failure = new QLabel;
    m_failure->setObjectName(QStringLiteral("failureLabel"));
    m_failure->setWordWrap(true);
    leftLayout->addWidget(m_verdict);
    leftLayout->addWidget(m_failure);
    leftLayout->addStretch();

    m_plot = new TrendPlot;
    m_plot->setMinimumSize(480, 280);
    // Starts without rows; onStarted() sets them once the readings of a run are known.
    m_table = new QTableWidget(0, int(std::size(kStatHeaders)));
    m_table->setObjectName(QStringLiteral("statisticsTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setMaximumHeight(140);
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("noteLabel"));
    m_note->setWordWrap(true);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(m_plot, 1);
    rightLayout->addWidget(buildPlotControls());
    rightLayout->addWidget(m_table);
    rightLayout->addWidget(m_note);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left);
    layout->addWidget(right, 1);

    // The order matters: the stored settings go into the controls before any handler is connected,
    // so loading triggers none of them. syncControls() then does once what the toggled signals
    // would have done.
    loadSettings();
    connectControls();
    retranslate();
    showDefaultPath();
    syncControls();
    resize(1100, 640);
}

TrendWindow::~TrendWindow()
{
    // Stops the run while the members still exist, because the handlers of its signals use the
    // publisher, the labels and the table.
    m_run.stop();
}

QWidget* TrendWindow::buildReadings()
{
    auto* group = new QGroupBox;
    m_texts.set(group, &QGroupBox::setTitle, QT_TR_NOOP("读数"));
    auto* form = new QFormLayout(group);
    m_ch1 = checkBox(m_texts, "CH1", QStringLiteral("checkCh1"), true);
    m_ch2 = checkBox(m_texts, "CH2", QStringLiteral("checkCh2"), true);
    m_moduleTemp = checkBox(m_texts, QT_TR_NOOP("模块温度"), QStringLiteral("checkModuleTemp"), false);
    form->addRow(row({m_ch1, m_ch2, m_moduleTemp}));
    m_resolution = new QComboBox;
    m_resolution->setObjectName(QStringLiteral("comboResolution"));
    // The position counts as well as the data: the settings store Fine as index 1, while
    // setupFromControls() reads the Resolution from the item data.
    m_resolution->addItem(QStringLiteral("0.1 °C"), int(Resolution::Tenths));
    m_resolution->addItem(QStringLiteral("0.01 °C"), int(Resolution::Hundredths));
    form->addRow(caption(QT_TR_NOOP("分辨率")), m_resolution);
    m_interval = doubleBox(0.1, 600.0, 1.0, 1, QStringLiteral("spinInterval"));
    m_interval->setSuffix(QStringLiteral(" s"));
    form->addRow(caption(QT_TR_NOOP("间隔")), m_interval);
    m_start = button(m_texts, QT_TR_NOOP("开始"), QStringLiteral("cmdStart"));
    m_stop = button(m_texts, QT_TR_NOOP("停止"), QStringLiteral("cmdStop"));
    form->addRow(row({m_start, m_stop}));
    return group;
}

QWidget* TrendWindow::buildRecording()
{
    auto* group = new QGroupBox;
    m_texts.set(group, &QGroupBox::setTitle, QT_TR_NOOP("记录"));
    auto* layout = new QVBoxLayout(group);
    m_record = checkBox(m_texts, QT_TR_NOOP("记录到 CSV 文件"), QStringLiteral("checkRecord"), true);
    m_path = new QLineEdit;
    m_path->setObjectName(QStringLiteral("txtRecordPath"));
    // The field only displays. A path changes through setRecordPath(), which keeps it in
    // m_chosenPath, or is shown by onStarted() when the run reports its file.
    m_path->setReadOnly(true);
    m_pick = button(m_texts, QT_TR_NOOP("选择文件..."), QStringLiteral("cmdPickFile"));
    m_defaultPath = button(m_texts, QT_TR_NOOP("默认文件"), QStringLiteral("cmdDefaultFile"));
    m_mqtt = checkBox(m_texts, QT_TR_NOOP("发布到 MQTT"), QStringLiteral("checkMqtt"), false);
    m_mqttState = new QLabel;
    m_mqttState->setObjectName(QStringLiteral("labelMqttState"));
    layout->addWidget(m_record);
    layout->addWidget(m_path);
    layout->addWidget(row({m_pick, m_defaultPath}));
    layout->addWidget(m_mqtt);
    layout->addWidget(m_mqttState);
    return group;
}

QWidget* TrendWindow::buildSoak()
{
    m_soak = new QGroupBox;
    m_texts.set(m_soak, &QGroupBox::setTitle, QT_TR_NOOP("浸泡/验收测试"));
    m_soak->setObjectName(QStringLiteral("groupSoak"));
    // The title's check box decides whether a run is a soak test. When it is off, Qt disables the
    // controls inside, but their values are still saved.
    m_soak->setCheckable(true);
    m_soak->setChecked(false);
    auto* form = new QFormLayout(m_soak);
    // The upper limit is one week: 7 * 24 * 60 = 10080 minutes.
    m_duration = doubleBox(0.1, 7 * 24 * 60.0, 60.0, 1, QStringLiteral("spinDuration"));
    m_duration->setSuffix(QStringLiteral(" min"));
    form->addRow(caption(QT_TR_NOOP("时长")), m_duration);
    m_bandOn = checkBox(m_texts, QT_TR_NOOP("范围"), QStringLiteral("checkBand"), false);
    m_bandReference = doubleBox(-200, 400, 25.0, 2, QStringLiteral("spinBandReference"));
    m_bandTolerance = doubleBox(0, 100, 0.5, 2, QStringLiteral("spinBandTolerance"));
    form->addRow(m_bandOn, row({m_bandReference, new QLabel(QStringLiteral("±")), m_bandTolerance}));
    m_withinOn = checkBox(m_texts, QT_TR_NOOP("CH1-CH2 之差"), QStringLiteral("checkWithin"), false);
    m_within = doubleBox(0, 100, 0.3, 2, QStringLiteral("spinWithin"));
    form->addRow(m_withinOn, m_within);
    // Unticked means no limit at all, whereas ticked with the default 0 means that a single miss
    // is too many. The same holds for the faults below.
    m_missesOn = checkBox(m_texts, QT_TR_NOOP("丢失至多"), QStringLiteral("checkMisses"), false);
    m_misses = intBox(0, 1000000, 0, QStringLiteral("spinMisses"));
    form->addRow(m_missesOn, m_misses);
    m_faultsOn = checkBox(m_texts, QT_TR_NOOP("故障至多"), QStringLiteral("checkFaults"), false);
    m_faults = intBox(0, 1000000, 0, QStringLiteral("spinFaults"));
    form->addRow(m_faultsOn, m_faults);
    m_stdDevOn = checkBox(m_texts, QT_TR_NOOP("标准差至多"), QStringLiteral("checkStdDev"), false);
    m_stdDev = doubleBox(0, 100, 0.05, 3, QStringLiteral("spinStdDev"));
    form->addRow(m_stdDevOn, m_stdDev);
    return m_soak;
}

QWidget* TrendWindow::buildPlotControls()
{
    m_view = new QComboBox;
    m_view->setObjectName(QStringLiteral("comboView"));
    // The positions are fixed: retranslate() fills in the captions by index, and onViewChanged()
    // takes index 1 as the recent view.
    m_view->addItem(QString(), int(TrendPlot::View::WholeRun)); // captions: retranslate()
    m_view->addItem(QString(), int(TrendPlot::View::Recent));
    m_recentMinutes = intBox(1, 24 * 60, 10, QStringLiteral("spinRecentMinutes"));
    m_recentMinutes->setSuffix(QStringLiteral(" min"));
    m_autoScale = checkBox(m_texts, QT_TR_NOOP("自动量程"), QStringLiteral("checkAutoScale"), true);
    m_rangeMin = doubleBox(-300, 400, 20.0, 2, QStringLiteral("spinRangeMin"));
    m_rangeMax = doubleBox(-300, 400, 30.0, 2, QStringLiteral("spinRangeMax"));
    m_resetView = button(m_texts, QT_TR_NOOP("复位视图"), QStringLiteral("cmdResetView"));
    m_export = button(m_texts, QT_TR_NOOP("导出 PNG..."), QStringLiteral("cmdExportPng"));
    return row({m_view, m_recentMinutes, m_autoScale, m_rangeMin, new QLabel(QStringLiteral("..")),
                m_rangeMax, m_resetView, m_export});
}

void TrendWindow::connectControls()
{
    connect(m_start, &QPushButton::clicked, this, &TrendWindow::start);
    connect(m_stop, &QPushButton::clicked, this, &TrendWindow::stop);
    connect(m_pick, &QPushButton::clicked, this, &TrendWindow::onPickFile);
    // An empty path stands for the default file name.
    connect(m_defaultPath, &QPushButton::clicked, this, [this] { setRecordPath(QString()); });
    connect(m_record, &QCheckBox::toggled, this, &TrendWindow::syncControls);
    connect(m_soak, &QGroupBox::toggled, this, &TrendWindow::syncControls);
    connect(m_export, &QPushButton::clicked, this, &TrendWindow::onExport);
    connect(m_view, &QComboBox::currentIndexChanged, this, &TrendWindow::onViewChanged);
    connect(m_recentMinutes, &QSpinBox::valueChanged, this, &TrendWindow::onViewChanged);
    connect(m_autoScale, &QCheckBox::toggled, this, &TrendWindow::onRangeChanged);
    connect(m_rangeMin, &QDoubleSpinBox::valueChanged, this, &TrendWindow::onRangeChanged);
    connect(m_rangeMax, &QDoubleSpinBox::valueChanged, this, &TrendWindow::onRangeChanged);
    // resetView() only lets the plot follow again; the redraw is what moves the axes.
    connect(m_resetView, &QPushButton::clicked, this, [this] {
        m_plot->resetView();
        refreshPlot();
    });
    connect(&m_run, &TrendRun::pollingStarted, this, &TrendWindow::onStarted);
    connect(&m_run, &TrendRun::refused, this, &TrendWindow::onRefused);
    connect(&m_run, &TrendRun::polled, this, &TrendWindow::onPolled);
    connect(&m_run, &TrendRun::lineLostChanged, this, &TrendWindow::onLineLost);
    // Polling goes on without the record, so this only puts a red note up and leaves the controls
    // alone.
    connect(&m_run, &TrendRun::recordFailed, this,
            [this](const QString& why) { setNote([why] { return tr("记录失败: %1").arg(why); }, true); });
    connect(&m_run, &TrendRun::judged, this, &TrendWindow::onJudged);
    connect(&m_run, &TrendRun::ended, this, &TrendWindow::onEnded);
}

TrendRunSetup TrendWindow::setupFromControls() const
{
    TrendRunSetup setup;
    setup.columns = columnsOf(m_ch1->isChecked(), m_ch2->isChecked(), m_moduleTemp->isChecked(),
                              Resolution(m_resolution->currentData().toInt()));
    // Rounded rather than cut off, since a decimal such as 0.1 has no exact binary form and the
    // product may land just below the whole millisecond. 1.5 s gives 1500 ms.
    setup.interval = milliseconds(qRound64(m_interval->value() * 1000.0));
    setup.record = m_record->isChecked();
    // Taken from m_chosenPath, not from the text field, because the field may show a default name
    // with a placeholder for the ID. Empty lets the run build the name itself.
    setup.path = m_chosenPath;
    setup.folder = m_services.recordFolder;
    // Without criteria the run is a plain one that goes on until it is stopped.
    if (m_soak->isChecked())
        setup.soak = criteriaFromControls();
    return setup;
}

// Reads the criteria whether or not the soak group is ticked, so that saveSettings() can keep them
// for later. A criterion whose own box is off stays empty in the result.
SoakCriteria TrendWindow::criteriaFromControls() const
{
    SoakCriteria c;
    // 60'000 ms to the minute: the smallest setting, 0.1 min, gives 6000 ms.
    c.duration = milliseconds(qRound64(m_duration->value() * 60'000.0));
    if (m_bandOn->isChecked())
        c.band = SoakCriteria::Band{m_bandReference->value(), m_bandTolerance->value()};
    if (m_withinOn->isChecked())
        c.channelsWithin = m_within->value();
    if (m_missesOn->isChecked())
        c.maxMisses = m_misses->value();
    if (m_faultsOn->isChecked())
        c.maxFaults = m_faults->value();
    if (m_stdDevOn->isChecked())
        c.maxStdDev = m_stdDev->value();
    return c;
}

// The reverse of criteriaFromControls(). An absent criterion unticks its box but leaves the number
// in place, so the user finds a usable value when ticking it again.
void TrendWindow::showCriteria(const SoakCriteria& c)
{
    m_duration->setValue(double(c.duration.count()) / 60'000.0);
    m_bandOn->setChecked(c.band.has_value());
    if (c.band) {
        m_bandReference->setValue(c.band->reference);
        m_bandTolerance->setValue(c.band->tolerance);
    }
    m_withinOn->setChecked(c.channelsWithin.has_value());
    m_within->setValue(c.channelsWithin.value_or(m_within->value()));
    m_missesOn->setChecked(c.maxMisses.has_value());
    m_misses->setValue(c.maxMisses.value_or(m_misses->value()));
    m_faultsOn->setChecked(c.maxFaults.has_value());
    m_faults->setValue(c.maxFaults.value_or(m_faults->value()));
    m_stdDevOn->setChecked(c.maxStdDev.has_value());
    m_stdDev->setValue(c.maxStdDev.value_or(m_stdDev->value()));
}

void TrendWindow::loadSettings()
{
    // Without a settings store the controls keep the values they were built with, and
    // saveSettings() does nothing.
    QSettings* s = m_services.settings;
    if (!s)
        return;
    s->beginGroup(kSoakGroup);
    // With nothing stored yet, the defaults from buildSoak() stay instead of being replaced by
    // whatever load() gives for an empty group.
    if (!s->childKeys().isEmpty())
        showCriteria(SoakCriteria::load(*s));
    // Each beginGroup() needs its endGroup(); otherwise the next group would be looked up inside
    // Trend/Soak.
    s->endGroup();
    s->beginGroup(kGroup);
    // The spin box clamps what was stored: a text that is no number reads as 0 and becomes 0.1 s.
    m_interval->setValue(s->value(QStringLiteral("IntervalSeconds"), m_interval->value()).toDouble());
    m_ch1->setChecked(s->value(QStringLiteral("Ch1"), true).toBool());
    m_ch2->setChecked(s->value(QStringLiteral("Ch2"), true).toBool());
    m_moduleTemp->setChecked(s->value(QStringLiteral("ModuleTemp"), false).toBool());
    m_resolution->setCurrentIndex(s->value(QStringLiteral("Fine"), false).toBool() ? 1 : 0);
    m_soak->setChecked(s->value(QStringLiteral("Soak"), false).toBool());
    m_mqtt->setChecked(s->value(QStringLiteral("Mqtt"), false).toBool());
    s->endGroup();
}

// Called at each start and when the window closes. The keys must match those in loadSettings().
// The plot's view, its value range and the chosen file are not stored.
void TrendWindow::saveSettings() const
{
    QSettings* s = m_services.settings;
    if (!s)
        return;
    s->beginGroup(kSoakGroup);
    criteriaFromControls().save(*s);
    s->endGroup();
    s->beginGroup(kGroup);
    s->setValue(QStringLiteral("IntervalSeconds"), m_interval->value());
    s->setValue(QStringLiteral("Ch1"), m_ch1->isChecked());
    s->setValue(QStringLiteral("Ch2"), m_ch2->isChecked());
    s->setValue(QStringLiteral("ModuleTemp"), m_moduleTemp->isChecked());
    s->setValue(QStringLiteral("Fine"), m_resolution->currentIndex() == 1);
    s->setValue(QStringLiteral("Soak"), m_soak->isChecked());
    s->setValue(QStringLiteral("Mqtt"), m_mqtt->isChecked());
    s->endGroup();
}

// Sets what can be used from the state of the run and the record box, so it can be called at any
// time and must be called after the run changes state. A run still asking for the module's ID
// counts as active, so Stop already works then. The plot controls are left out and stay usable
// during a run.
void TrendWindow::syncControls()
{
    const bool busy = m_run.active();
    // Disabling the soak group disables the criteria inside it too.
    for (QWidget* w : std::initializer_list<QWidget*>{m_ch1, m_ch2, m_moduleTemp, m_resolution, m_interval,
                                                      m_record, m_mqtt, m_soak})
        w->setEnabled(!busy);
    m_pick->setEnabled(!busy && m_record->isChecked());
    m_defaultPath->setEnabled(!busy && m_record->isChecked());
    m_path->setEnabled(m_record->isChecked());
    m_start->setEnabled(!busy);
    m_stop->setEnabled(busy);
}

void TrendWindow::showDefaultPath()
{
    // A file the user picked is shown as it is, without the placeholder.
    if (!m_chosenPath.isEmpty()) {
        m_path->setText(m_chosenPath);
        return;
    }
    // The module's ID completes the name once the run has asked for it.
    m_path->setText(TrendRun::defaultPath(m_services.recordFolder, m_services.now().date(), std::nullopt)
                        .replace(QStringLiteral(".csv"), QStringLiteral("_<ID>.csv")));
}

// An empty path goes back to the default file.
void TrendWindow::setRecordPath(const QString& path)
{
    m_chosenPath = path;
    showDefaultPath();
}

QString TrendWindow::recordPathText() const
{
    return m_path->text();
}

void TrendWindow::onPickFile()
{
    // The file dialog is supplied from outside; without it the button does nothing.
    if (!m_services.pickRecordFile)
        return;
    const QString path =
        m_services.pickRecordFile(m_chosenPath.isEmpty() ? PollCsv::defaultFolder() : m_chosenPath);
    // An empty answer means that nothing was picked, so the earlier choice stays.
    if (!path.isEmpty())
        setRecordPath(path);
}

void TrendWindow::start()
{
    if (m_run.active())
        return;
    // Saved before anything can refuse the start, so the settings are kept even if the run does
    // not begin.
    saveSettings();
    m_verdict->clear();
    m_failure->clear();
    // Checked before the run borrows the line. prepareMqtt() has already put the reason in the
    // note.
    if (!prepareMqtt())
        return;
    // Cleared before m_run.start(), because a refusal may arrive during that call and sets it
    // again. The note below is set first for the same reason: set afterwards, it would cover the
    // refusal.
    m_startRefused = false;
    setNote([] { return tr("正在读取模块 ID..."); });
    m_run.setNow(m_services.now);
    m_run.start(setupFromControls());
    // No signal announces that the run is now asking for the ID, so the buttons are switched here.
    syncControls();
}

void TrendWindow::stop()
{
    // Only asks the run to stop. The window is brought up to date by the run's signals, with
    // judged() for a soak run not yet judged and ended() at the end.
    m_run.stop();
}

void TrendWindow::onStarted(const QString& recordPath)
{
    const QStringList names = readingNames();
    // Comes before the two calls below: setReadings() puts the axes back to their starting ranges,
    // and onViewChanged() and onRangeChanged() then apply the chosen view and the fixed value
    // range again.
    m_plot->setReadings(names, m_run.started());
    onViewChanged();
    onRangeChanged();
    if (!recordPath.isEmpty())
        m_path->setText(recordPath);
    // The ID and the path are copied into the function, because it runs again at a language change
    // and must still give the values of this start.
    const auto moduleId = m_run.moduleId();
    setNote([moduleId, recordPath] {
        const QString id = moduleId ? moduleIdShown(*moduleId) : tr("未知");
        return recordPath.isEmpty() ? tr("轮询中 (模块 ID %1), 不记录").arg(id)
                                    : tr("轮询中 (模块 ID %1), 记录到 %2").arg(id, recordPath);
    });
    // One row per reading, and a last one for CH1-CH2 when the run keeps that difference.
    // fillStatistics() writes its rows in the same order.
    m_table->setRowCount(int(names.size()) + (m_run.statistics()->difference() ? 1 : 0));
    QStringList rows = names;
    if (m_run.statistics()->difference())
        rows.append(QStringLiteral("CH1-CH2"));
    m_table->setVerticalHeaderLabels(rows);
    // Must follow onViewChanged() and onRangeChanged(), which redraw and thereby set m_lastRefresh
    // to the present. onPolled() skips only while less than kRefreshMs has passed, so exactly
    // kRefreshMs is enough.
    m_lastRefresh = m_clock.tickCount() - quint32(kRefreshMs); // the first poll shows at once
    // Only possible now, since the name to publish under is built from the module's ID.
    startMqtt();
    syncControls();
    fillStatistics();
}

// A run that publishes needs settings that hold before it starts: a broker that is only away is no
// reason to refuse (readings wait for it), a file that others can read or that names no broker is.
bool TrendWindow::prepareMqtt()
{
    // Forgets the settings of the last run. startMqtt() takes a missing value as "do not publish",
    // which is what an unticked box must lead to.
    m_mqttSettings.reset();
    m_mqttState->clear();
    if (!m_mqtt->isChecked())
        return true;
    const QString path =
        m_services.mqttSettingsPath.isEmpty() ? MqttSettings::defaultPath() : m_services.mqttSettingsPath;
    const auto resolved = MqttSettings::resolve(path, QString(), QString());
    if (const auto* failure = std::get_if<MqttFailure>(&resolved)) {
        const QString why = describe(*failure);
        // onEnded() reads this flag and leaves the reason in the note.
        m_startRefused = true;
        setNote([why] { return tr("未开始: MQTT 设置不可用: %1").arg(why); }, true);
        return false;
    }
    // Kept until polling begins, so the publisher uses exactly the settings that were checked
    // here.
    m_mqttSettings = std::get<MqttSettings>(resolved);
    return true;
}

void TrendWindow::startMqtt()
{
    // Dropped even when the new run does not publish; otherwise onPolled() would go on handing
    // rows to the publisher of the last run.
    m_publisher.reset();
    if (!m_mqttSettings)
        return;
    QStringList names;
    for (const ReadingColumn& column : m_run.setup().columns)
        names.append(column.name());
    m_publisher = std::make_unique<PollPublisher>(
        m_clock, *m_mqttSettings, PollPublisher::moduleName(m_run.moduleId(), m_mqttSettings->benchName),
        names);
    // Connected before start() below, so that the first change of the connection is not missed.
    connect(&m_publisher->publisher(), &MqttPublisher::connectionChanged, this,
            &TrendWindow::onMqttConnection);
    const QString broker = m_mqttSettings->brokerUrl();
    showText(m_mqttState, [broker] { return tr("MQTT: 正在连接 %1").arg(broker); });
    m_publisher->publisher().start();
}

void TrendWindow::onMqttConnection(bool connected)
{
    const QString broker = m_mqttSettings->brokerUrl();
    // Taken out as a plain number, so that the text can be built again after the publisher is
    // gone.
    const auto capacity = m_publisher->publisher().queue().capacity();
    showText(m_mqttState, [connected, broker, capacity] {
        return connected ? tr("MQTT: 已连接 %1").arg(broker)
                         : tr("MQTT: 服务器不可达, 读数排队等待 (最多 %1 条)").arg(capacity);
    });
}

void TrendWindow::onRefused(const QString& why)
{
    // Tells onEnded() that the note holds the reason of a refusal, which "stopped" must not
    // replace.
    m_startRefused = true;
    setNote([why] { return tr("未开始: %1").arg(why); }, true);
    syncControls();
}

void TrendWindow::onPolled(const PollRow& row)
{
    // Ahead of the rate limit below, so each poll is published even when the view skips it.
    if (m_publisher)
        m_publisher->publish(row);
    // Redrawing thousands of points and the table at every poll of a fast run would cost more than the
    // polling: the view follows at most once a refresh period, and at every poll of a slower run.
    if (m_clock.tickCount() - m_lastRefresh < quint32(kRefreshMs))
        return;
    fillStatistics();
    // Once the judge has finished, the label belongs to PASS or FAIL and must not go back to
    // showing progress.
    if (const SoakJudge* judge = m_run.judge(); judge && !judge->finished())
        showSoakProgress(*judge, row);
    // Also sets m_lastRefresh, which starts the next refresh period.
    refreshPlot();
}

void TrendWindow::onLineLost(bool lost)
{
    if (lost)
        setNote([] { return tr("串口已断开: 每次轮询记为丢失, 串口恢复后自动继续"); }, true);
    else
        setNote([] { return tr("串口已恢复, 继续轮询"); });
}

// A soak run under way says how far it is, and names a criterion as soon as it has failed.
void TrendWindow::showSoakProgress(const SoakJudge& judge, const PollRow& row)
{
    const std::optional<SoakFailure> f = judge.firstFailure();
    // Elapsed and total minutes with one decimal: 90 000 ms of a one-hour test reads "1.5 / 60.0
    // min".
    m_verdict->setText(
        QStringLiteral("%1 / %2 min")
            .arg(QString::number(double(row.elapsed.count()) / 60'000.0, 'f', 1),
                 QString::number(double(judge.criteria().duration.count()) / 60'000.0, 'f', 1)));
    m_verdict->setStyleSheet(f ? QStringLiteral("color: #c00000;") : QStringLiteral("color: #606060;"));
    // The function holds copies of the criteria and the failure, not the judge, which belongs to
    // the run and may be gone when the text is built again.
    if (f)
        showText(m_failure,
                 [criteria = judge.criteria(), failure = *f] { return failureLine(criteria, failure); });
    else
        showText(m_failure, [] { return tr("测试进行中, 目前全部判据合格"); });
}

// Puts the criterion, the elapsed time and the time of day of the first failure in one text. It is
// called again at each language change, so nothing translated is kept between calls.
QString TrendWindow::failureLine(const SoakCriteria& criteria, const SoakFailure& f)
{
    return tr("首个不合格: %1\n在 %2 s (%3)")
        .arg(SoakJudge::describe(criteria, f, Speech::Voice::Current), PollCsv::formatElapsed(f.elapsed),
             f.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void TrendWindow::onJudged()
{
    // Outside the rate limit, so that the table shows the figures the verdict rests on, including
    // polls the view had skipped.
    fillStatistics();
    const SoakJudge* judge = m_run.judge();
    const bool passed = judge->state() == SoakJudge::State::Passed;
    // Set directly and not through showText(), since PASS and FAIL stay the same in every language
    // and need no rebuilding.
    m_verdict->setText(passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
    m_verdict->setStyleSheet(passed ? QStringLiteral("color: #1a7f1a;") : QStringLiteral("color: #c00000;"));
    if (const std::optional<SoakFailure> f = judge->firstFailure())
        showText(m_failure,
                 [criteria = judge->criteria(), failure = *f] { return failureLine(criteria, failure); });
    else
        showText(m_failure, [] { return tr("全部判据合格"); });
    // keep() answers with the problem as text, and an empty text means there was none. The verdict
    // on screen stands either way.
    if (const QString problem = SoakHistory::keep(m_run, m_services.historyPath); !problem.isEmpty())
        setNote([problem] { return tr("模块档案未记录: %1").arg(problem); }, true);
    // With publishing on, the event follows the run's readings on the same queue.
    if (const std::optional<HistoryEvent> event = SoakHistory::event(m_run); event && m_publisher)
        m_publisher->publisher().publishHistory(
            PollPublisher::moduleName(m_run.moduleId(),
                                      m_mqttSettings ? m_mqttSettings->benchName : QString()),
            toJson(*event));
}

void TrendWindow::onEnded()
{
    // Stopped but not deleted: the object stays until the next startMqtt() replaces it.
    if (m_publisher)
        m_publisher->publisher().stop();
    // A run can end before there are any statistics. Otherwise this last redraw shows the polls
    // since the last refresh, which the rate limit had held back.
    if (m_run.statistics()) {
        fillStatistics();
        refreshPlot();
    }
    if (!m_startRefused)
        setNote([path = m_run.recordPath()] {
            return path.isEmpty() ? tr("已停止") : tr("已停止, 记录在 %1").arg(path);
        });
    syncControls();
}

void TrendWindow::refreshPlot()
{
    // Set at each call, so a redraw caused by a control also puts off the next one from polling.
    m_lastRefresh = m_clock.tickCount();
    if (!m_run.statistics())
        return;
    std::vector<const PlotDecimator*> plots;
    // In the order of setup().columns, as are the names given to setReadings(), so each decimator
    // meets its own line. The pointers lead into the run and are used only during refresh().
    for (std::size_t i = 0; i < m_run.setup().columns.size(); ++i)
        plots.push_back(&m_run.plot(i));
    m_plot->refresh(plots);
}

void TrendWindow::onViewChanged()
{
    // Choosing a view also makes the plot follow again, even if the user had zoomed or panned.
    m_plot->setView(TrendPlot::View(m_view->currentData().toInt()),
                    std::chrono::minutes(m_recentMinutes->value()));
    m_recentMinutes->setEnabled(m_view->currentIndex() == 1);
    refreshPlot();
}

void TrendWindow::onRangeChanged()
{
    const bool manual = !m_autoScale->isChecked();
    m_rangeMin->setEnabled(manual);
    m_rangeMax->setEnabled(manual);
    // The limits may be the wrong way round while the user is still changing them; the plot puts
    // them in order. No range means auto-scale, which takes effect with the redraw below.
    m_plot->setValueRange(manual ? std::optional(std::pair(m_rangeMin->value(), m_rangeMax->value()))
                                 : std::nullopt);
    refreshPlot();
}

bool TrendWindow::exportPlot(const QString& path)
{
    // The picture is taken from the screen, which may lag behind the run by up to one refresh
    // period, so it is redrawn first.
    refreshPlot();
    const bool ok = m_plot->exportPng(path);
    setNote([ok, path] { return ok ? tr("图像已保存: %1").arg(path) : tr("图像无法保存: %1").arg(path); },
            !ok);
    return ok;
}

void TrendWindow::onExport()
{
    // As with the record file, no dialog means no action and an empty answer changes nothing.
    if (!m_services.pickImageFile)
        return;
    const QString path = m_services.pickImageFile(QStringLiteral("trend.png"));
    if (!path.isEmpty())
        exportPlot(path);
}

// Writes the current figures into the table, one row per reading. The rows must already be there,
// which onStarted() sees to before its first call.
void TrendWindow::fillStatistics()
{
    const RunStatistics* stats = m_run.statistics();
    if (!stats)
        return;
    auto put = [this](int r, int c, const QString& text) {
        QTableWidgetItem* item = m_table->item(r, c);
        // An item is created once, when its cell is first written, and then belongs to the table.
        // Later calls set only a text that differs, which spares the table needless updates.
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
        if (item->text() != text)
            item->setText(text);
    };
    auto putStats = [&](int r, const RunningStats& s, int d, std::optional<double> drift) {
        put(r, StatCurrent, number(s.current(), d));
        put(r, StatMin, number(s.min(), d));
        put(r, StatMax, number(s.max(), d));
        // Mean and drift get one decimal more than the reading and the standard deviation two, as
        // they can be finer than a single value. At 0.01 °C that makes 3 and 4 decimals.
        put(r, StatMean, number(s.mean(), d + 1));
        put(r, StatStdDev, number(s.stdDev(), d + 2));
        put(r, StatDrift, number(drift, d + 1));
        put(r, StatPolls, QString::number(s.polls()));
        put(r, StatMisses, QString::number(s.misses()));
        put(r, StatFaults, QString::number(s.faults()));
    };
    int r = 0;
    for (std::size_t i = 0; i < stats->columns().size(); ++i, ++r)
        putStats(r, stats->reading(i), stats->columns()[i].decimals(), stats->driftPerHour(i));
    // r now stands just past the readings, on the extra row. The difference has no drift, so that
    // cell stays blank.
    if (const ChannelDifference* diff = stats->difference())
        putStats(r, diff->stats(), 2, std::nullopt);
}

// A cell that has not been written yet has no item and reads as empty.
QString TrendWindow::statisticsCell(int row, int column) const
{
    const QTableWidgetItem* item = m_table->item(row, column);
    return item ? item->text() : QString();
}

QString TrendWindow::verdictText() const
{
    return m_verdict->text();
}

QString TrendWindow::failureText() const
{
    return m_failure->text();
}

QString TrendWindow::noteText() const
{
    return m_note->text();
}

// An ordinary note also clears the red left by an earlier error.
void TrendWindow::setNote(std::function<QString()> text, bool error)
{
    showText(m_note, std::move(text));
    m_note->setStyleSheet(error ? QStringLiteral("color: #c00000;") : QString());
}

// Shows the text now and keeps the function for retranslate(), replacing the label's earlier one.
// The function may run much later, so it has to hold copies of what it needs.
void TrendWindow::showText(QLabel* label, std::function<QString()> text)
{
    label->setText(text());
    m_shown.insert(label, std::move(text));
}

QLabel* TrendWindow::caption(const char* source)
{
    auto* label = new QLabel;
    m_texts.set(label, &QLabel::setText, source);
    return label;
}

QStringList TrendWindow::readingNames() const
{
    // Read from the run's setup and not from the check boxes, which the user may change after the
    // run while its plot and table are still shown.
    QStringList names;
    for (const ReadingColumn& column : m_run.setup().columns)
        names.append(readingLabel(column));
    return names;
}

void TrendWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// The texts that are not simple captions: lists, headers, texts with values, what the run reported.
void TrendWindow::retranslate()
{
    m_texts.retranslate();
    m_view->setItemText(0, tr("整个运行"));
    m_view->setItemText(1, tr("最近"));
    QStringList headers;
    for (const char* header : kStatHeaders)
        headers << QCoreApplication::translate("TrendWindow", header);
    m_table->setHorizontalHeaderLabels(headers);
    m_mqtt->setToolTip(tr("每次轮询的读数发布到 MQTT 服务器 (地址, 主题和凭据见设置文件 %1)")
                           .arg(m_services.mqttSettingsPath.isEmpty() ? MqttSettings::defaultPath()
                                                                      : m_services.mqttSettingsPath));
    // start() clears the failure label but leaves its function here. Skipping empty labels keeps
    // the text of the last run from coming back.
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
        if (!it.key()->text().isEmpty())
            it.key()->setText(it.value()());
    if (m_run.statistics()) {
        const QStringList names = readingNames();
        m_plot->renameReadings(names);
        // Covers only the readings. The CH1-CH2 row after them has the same label in every
        // language.
        for (int r = 0; r < names.size() && r < m_table->rowCount(); ++r)
            m_table->setVerticalHeaderItem(r, new QTableWidgetItem(names[r]));
    }
}

void TrendWindow::closeEvent(QCloseEvent* event)
{
    // Stopping first gives the line back, so a hidden window does not go on polling. The settings
    // are saved again because the controls may have changed since the last start.
    m_run.stop();
    saveSettings();
    event->accept();
}
