/*
 * Sets up, runs and reports a test that polls many temperature modules on a borrowed line.
 * Starting turns the controls into a setup; an engine and a run are then built on the line, and
 * the run's signals drive the status line, both tables and the plots. When the run finishes, it
 * and its engine move to a second pair of members, so the results stay on view while the line is
 * given back. Text that depends on the language is kept as sources or functions and made again
 * when the language changes.
 */
#include "chamber/window/ChamberWindow.h"
#include "chamber/ChamberHistory.h"
#include "device/RegisterMap.h"
#include "history/HistoryStore.h"

#include "chamber/ChamberRun.h"
#include "chamber/StationList.h"
#include "chamber/window/PlotScale.h"
#include "device/RegisterMap.h"
#include "device/TransactionEngine.h"
#include "toolkit/LineLender.h"
#include "toolkit/SettledGiveBack.h"
#include "toolkit/plot/SegmentedSeries.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace {

using namespace std::chrono_literals;

// The table's columns; values show as "ch1 / ch2".
enum Column { Station, Id, Last, Min, Max, Mean, StdDev, Misses, Verdict, ColumnCount };
// Indexed by Column, so the order here must follow that enum. The macro only marks the texts for
// translation; the lookup happens in translated(), each time the headers are set.
const char* const kHeaders[] = {
    QT_TRANSLATE_NOOP("ChamberWindow", "站号"),   "ID",
    QT_TRANSLATE_NOOP("ChamberWindow", "当前值"), QT_TRANSLATE_NOOP("ChamberWindow", "最小"),
    QT_TRANSLATE_NOOP("ChamberWindow", "最大"),   QT_TRANSLATE_NOOP("ChamberWindow", "平均"),
    QT_TRANSLATE_NOOP("ChamberWindow", "标准差"), QT_TRANSLATE_NOOP("ChamberWindow", "漏读"),
    QT_TRANSLATE_NOOP("ChamberWindow", "判定")};
// Five texts for the five columns that buildControls() gives the step table, in the order in which
// fillSteps() builds its cells.
const char* const kStepHeaders[] = {
    QT_TRANSLATE_NOOP("ChamberWindow", "台阶"), QT_TRANSLATE_NOOP("ChamberWindow", "开始 s"),
    QT_TRANSLATE_NOOP("ChamberWindow", "结束 s"), QT_TRANSLATE_NOOP("ChamberWindow", "参考 °C"),
    QT_TRANSLATE_NOOP("ChamberWindow", "模块间差异 °C")};

// Looks the texts up at the time of the call, so a call after a language change gives the new
// language. The context must be the one in the QT_TRANSLATE_NOOP marks, or the lookup finds
// nothing and returns the source text.
QStringList translated(const auto& sources)
{
    QStringList texts;
    for (const char* source : sources)
        texts << QCoreApplication::translate("ChamberWindow", source);
    return texts;
}

// One colour per station, in station order, the same in both plots and in the table's station cell.
constexpr QRgb kStationColours[] = {
    0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd, 0x8c564b, 0xe377c2, 0x7f7f7f,
    0xbcbd22, 0x17becf, 0x393b79, 0xad494a, 0x637939, 0xe7ba52, 0x7b4173, 0x3182bd,
};
// Takes the module's index in the run, not its station number. The colours repeat after sixteen:
// index 17 gets the colour of index 1. QColor ignores the missing alpha byte of a QRgb, so the
// colours are opaque.
QColor stationColour(std::size_t module)
{
    return QColor(kStationColours[module % std::size(kStationColours)]);
}

// Ticks on the plots' axes, at most; labels stay apart at the window's width.
constexpr int kMaxTicks = 8;

// Leaves an axis that is not a QValueAxis as it is. The label format is a printf format built from
// the scale: decimals of 1 gives "%.1f".
void applyScale(QAbstractAxis* axis, const PlotScale& scale)
{
    auto* value = qobject_cast<QValueAxis*>(axis);
    if (!value)
        return;
    value->setRange(scale.min, scale.max);
    value->setTickCount(scale.tickCount());
    value->setLabelFormat(QStringLiteral("%.%1f").arg(scale.decimals));
}

// Every temperature of the module table to the same places, so that the columns read alike.
constexpr int kTablePlaces = 2;

// A missing value shows as "-", so it can't be mistaken for a reading of zero; 25 shows as
// "25.00".
QString number(std::optional<double> v, int decimals = 2)
{
    return v ? QString::number(*v, 'f', decimals) : QStringLiteral("-");
}

// A failure is told per module, by its first one, while the reason for not judging comes from the
// run and so reads the same for each module left unjudged. The Fail case dereferences
// firstFailure() and relies on a failed module having one.
QString verdictText(const ChamberRun& run, const ChamberModule& m)
{
    switch (m.verdict()) {
    case ChamberModule::Verdict::Pass:
        return QCoreApplication::translate("ChamberWindow", "合格");
    case ChamberModule::Verdict::Fail:
        return QCoreApplication::translate("ChamberWindow", "不合格: %1")
            .arg(describe(*m.firstFailure(), Speech::Voice::Current));
    case ChamberModule::Verdict::NotJudged:
        return QCoreApplication::translate("ChamberWindow", "未判定: %1")
            .arg(ChamberRun::describe(run.notJudgedReason(), nullptr, Speech::Voice::Current));
    case ChamberModule::Verdict::Running:
        break;
    }
    return QCoreApplication::translate("ChamberWindow", "进行中");
}

// FAIL in red, NOT JUDGED in amber: a run that judged nothing must not read as a pass at a glance.
std::optional<QColor> verdictColour(ChamberModule::Verdict v)
{
    if (v == ChamberModule::Verdict::Fail)
        return QColor(0xb0, 0, 0);
    if (v == ChamberModule::Verdict::NotJudged)
        return QColor(0xb0, 0x60, 0);
    // No colour of its own: fillTable() then leaves the cell in the table's normal text colour.
    return std::nullopt;
}

} // namespace

// The widgets must exist before retranslate(), which writes into them. It also fills the reference
// choices and sets the Start button for the first time, since buildControls() connects its signals
// only after the initial values are in.
ChamberWindow::ChamberWindow(Clock& clock, LineLender& lender, Services services, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_lender(lender), m_services(std::move(services))
{
    m_texts.set<QWidget>(this, &QWidget::setWindowTitle, QT_TRANSLATE_NOOP("ChamberWindow", "多模块测试"));
    setObjectName(QStringLiteral("frmChamber"));
    buildControls();
    retranslate(); // the captions, the reference choices and the capacity note
    resize(1400, 900);
}

ChamberWindow::~ChamberWindow()
{
    // m_run is set only from onStart() until onFinished() has moved it away. Without it the line
    // has already been handed back or was never borrowed.
    if (!m_run)
        return;
    // onFinished() is connected through the queue and can't run for a window being destroyed, so
    // its work of giving the line back is done here. The run goes before the engine it was built
    // on, and the engine must still exist for giveBackWhenSettled().
    m_run->stop();
    m_run.reset();
    // Closed mid-run: the engine goes with the window, and if a reply may still come the main window
    // waits for the line to settle before its next request.
    giveBackWhenSettled(*m_engine, m_lender);
    m_engine.reset();
}

// Creates the widgets with their defaults and limits, lays them out, and connects the signals
// last, so that setting a default calls no slot. Captions are registered with m_texts as source
// texts, which lets retranslate() set them again.
void ChamberWindow::buildControls()
{
    auto* form = new QFormLayout;
    // Each field as wide as what it holds; the window's width goes to the plots and the tables.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto* stationsRow = new QHBoxLayout;
    m_stations = new QLineEdit(QStringLiteral("1-16"));
    m_stations->setObjectName(QStringLiteral("stations"));
    m_scan = new QCheckBox;
    m_scan->setObjectName(QStringLiteral("scan"));
    m_texts.set<QAbstractButton>(m_scan, &QAbstractButton::setText,
                                 QT_TRANSLATE_NOOP("ChamberWindow", "扫描 1-247"));
    stationsRow->addWidget(m_stations);
    stationsRow->addWidget(m_scan);
    form->addRow(caption(QT_TRANSLATE_NOOP("ChamberWindow", "站号")), stationsRow);

    auto* intervalRow = new QHBoxLayout;
    m_interval = new QSpinBox;
    m_interval->setObjectName(QStringLiteral("interval"));
    // From 10 ms to one hour. Whether the line can keep up with the chosen interval is a separate
    // check, made in updateCapacity().
    m_interval->setRange(10, 3'600'000);
    m_interval->setValue(5000);
    m_interval->setSuffix(QStringLiteral(" ms"));
    m_capacity = new QLabel;
    m_capacity->setObjectName(QStringLiteral("capacity"));
    intervalRow->addWidget(m_interval);
    intervalRow->addWidget(m_capacity, 1);
    form->addRow(caption(QT_TRANSLATE_NOOP("ChamberWindow", "周期")), intervalRow);

    auto* refRow = new QHBoxLayout;
    m_reference = new QComboBox;
    m_reference->setObjectName(QStringLiteral("reference"));
    m_referenceValue = new QDoubleSpinBox;
    m_referenceValue->setObjectName(QStringLiteral("referenceValue"));
    m_referenceValue->setRange(-200, 300);
    m_referenceValue->setDecimals(2);
    m_referenceValue->setValue(25.0);
    m_referenceValue->setSuffix(QStringLiteral(" °C"));
    refRow->addWidget(m_reference);
    refRow->addWidget(m_referenceValue);
    form->addRow(caption(QT_TRANSLATE_NOOP("ChamberWindow", "参考")), refRow);

    auto* stepRow = new QHBoxLayout;
    m_band = new QDoubleSpinBox;
    m_band->setObjectName(QStringLiteral("band"));
    m_band->setRange(0.01, 10);
    m_band->setValue(0.2);
    m_band->setSuffix(QStringLiteral(" °C"));
    m_hold = new QSpinBox;
    m_hold->setObjectName(QStringLiteral("hold"));
    m_hold->setRange(1, 36000);
    m_hold->setValue(120);
    m_hold->setSuffix(QStringLiteral(" s"));
    stepRow->addWidget(caption(QT_TRANSLATE_NOOP("ChamberWindow", "稳定带")));
    stepRow->addWidget(m_band);
    stepRow->addWidget(caption(QT_TRANSLATE_NOOP("ChamberWindow", "持续")));
    stepRow->addWidget(m_hold);
    form->addRow(caption(QT_TRANSLATE_NOOP("ChamberWindow", "温度台阶")), stepRow);

    auto* criteriaRow = new QHBoxLayout;
    m_stepError = new QDoubleSpinBox;
    m_stepError->setObjectName(QStringLiteral("stepError"));
    m_stepError->setRange(0.01, 20);
    m_stepError->setValue(0.5);
    m_stepError->setPrefix(QStringLiteral("±"));
    m_stepError->setSuffix(QStringLiteral(" °C"));
    m_maxMisses = new QSpinBox;
    m_maxMisses->setObjectName(QStringLiteral("maxMisses"));
    m_maxMisses->setRange(0, 1'000'000);
    m_maxMisses->setValue(10);
    m_maxStdDev = new QDoubleSpinBox;
    m_maxStdDev->setObjectName(QStringLiteral("maxStdDev"));
    m_maxStdDev->setRange(0.001, 10);
    m_maxStdDev->setDecimals(3);
    m_maxStdDev->setValue(0.1);
    m_maxStdDev->setSuffix(QStringLiteral(" °C"));
    criteriaRow->addWidget(caption(QT_TRANSLATE_NOOP("ChamberWindow", "台阶误差")));
    criteriaRow->addWidget(m_stepError);
    criteriaRow->addWidget(caption(QT_TRANSLATE_NOOP("ChamberWindow", "漏读至多")));
    criteriaRow->addWidget(m_maxMisses);
    criteriaRow->addWidget(caption(QT_TRANSLATE_NOOP("ChamberWindow", "噪声至多")));
    criteriaRow->addWidget(m_maxStdDev);
    form->addRow(caption(QT_TRANSLATE_NOOP("ChamberWindow", "判定")), criteriaRow);

    m_record = new QLineEdit;
    m_record->setObjectName(QStringLiteral("recordFile"));
    m_texts.set(m_record, &QLineEdit::setPlaceholderText,
                QT_TRANSLATE_NOOP("ChamberWindow", "不记录 (CSV 文件路径, 每次轮询一行)"));
    form->addRow(caption(QT_TRANSLATE_NOOP("ChamberWindow", "记录文件")), m_record);

    auto* buttons = new QHBoxLayout;
    // Holds the address of each button member, so that one loop can create the button, store it in
    // its member and register its caption.
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
    } buttonRows[] = {
        {&m_start, "start", QT_TRANSLATE_NOOP("ChamberWindow", "开始")},
        {&m_stop, "stop", QT_TRANSLATE_NOOP("ChamberWindow", "停止")},
        {&m_mark, "markStep", QT_TRANSLATE_NOOP("ChamberWindow", "标记台阶")},
        {&m_endStep, "endStep", QT_TRANSLATE_NOOP("ChamberWindow", "结束台阶")},
        {&m_export, "report", QT_TRANSLATE_NOOP("ChamberWindow", "PDF 报告…")},
    };
    for (const auto& row : buttonRows) {
        *row.button = new QPushButton;
        (*row.button)->setObjectName(QLatin1String(row.name));
        m_texts.set<QAbstractButton>(*row.button, &QAbstractButton::setText, row.caption);
        buttons->addWidget(*row.button);
    }
    buttons->addStretch();
    // These four have nothing to act on before a first run. Start is not set here because
    // updateCapacity() decides it from the stations and the interval.
    m_stop->setEnabled(false);
    m_mark->setEnabled(false);
    m_endStep->setEnabled(false);
    m_export->setEnabled(false);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));

    m_table = new QTableWidget(0, ColumnCount);
    m_table->setObjectName(QStringLiteral("modules"));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_steps = new QTableWidget(0, 5);
    m_steps->setObjectName(QStringLiteral("steps"));
    m_steps->horizontalHeader()->setStretchLastSection(true);
    m_steps->verticalHeader()->hide();
    m_steps->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* plots = new QHBoxLayout;
    // One chart per reading column of a default setup. setupFromControls() leaves the columns
    // alone, so index c means the same column here, in m_series and in the run's setup.
    for (const ReadingColumn& c : ChamberSetup{}.columns) {
        auto* chart = new QChart;
        chart->setTitle(c.name());
        // The stations' numbers under the plot, small enough for sixteen in a row.
        chart->legend()->setVisible(true);
        chart->legend()->setAlignment(Qt::AlignBottom);
        QFont legendFont = chart->legend()->font();
        legendFont.setPointSizeF(7);
        chart->legend()->setFont(legendFont);
        auto* time = new QValueAxis;
        time->setTitleText(QStringLiteral("s"));
        applyScale(time, PlotScale::fitTime(0, kMaxTicks).scale);
        auto* value = new QValueAxis;
        value->setTitleText(QStringLiteral("°C"));
        applyScale(value, PlotScale::fit(24, 26, kMaxTicks));
        // The time axis must be added first: fillPlots() takes the axes by position, time at 0 and
        // value at 1.
        chart->addAxis(time, Qt::AlignBottom);
        chart->addAxis(value, Qt::AlignLeft);
        auto* view = new QChartView(chart);
        view->setObjectName(QStringLiteral("plot-%1").arg(c.name()));
        view->setMinimumHeight(220);
        m_plots.push_back(view);
        // An empty list that keeps m_series as long as m_plots; onModulesKnown() puts one series
        // per module into it.
        m_series.emplace_back();
        plots->addWidget(view);
    }

    // The module table has the window's width, so that its verdict column is in view.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    // The stretch factors share spare height 3 to 2 to 1 between the plots, the module table and
    // the step table.
    layout->addLayout(plots, 3);
    layout->addWidget(m_table, 2);
    layout->addWidget(m_steps, 1);

    connect(m_start, &QPushButton::clicked, this, &ChamberWindow::onStart);
    connect(m_stop, &QPushButton::clicked, this, &ChamberWindow::onStop);
    connect(m_export, &QPushButton::clicked, this, &ChamberWindow::onExport);
    // The run is looked up at each click rather than captured, because every start makes a new one
    // and there is none between runs.
    connect(m_mark, &QPushButton::clicked, this, [this] {
        if (m_run)
            m_run->markStep();
    });
    connect(m_endStep, &QPushButton::clicked, this, [this] {
        if (m_run)
            m_run->endStep();
    });
    connect(m_stations, &QLineEdit::textChanged, this, &ChamberWindow::updateCapacity);
    connect(m_stations, &QLineEdit::textChanged, this, &ChamberWindow::fillReferenceChoices);
    connect(m_interval, &QSpinBox::valueChanged, this, &ChamberWindow::updateCapacity);
    connect(m_scan, &QCheckBox::toggled, this, &ChamberWindow::updateCapacity);
    // Each choice carries a station number as its data, with 0 for the typed value. The value
    // field can be edited only while 0 is chosen.
    connect(m_reference, &QComboBox::currentIndexChanged, this,
            [this] { m_referenceValue->setEnabled(m_reference->currentData().toInt() == 0); });
}

// Reads the controls without changing anything, so updateCapacity() can call it on each edit and
// onStart() can take a setup that later edits don't touch.
ChamberSetup ChamberWindow::setupFromControls() const
{
    ChamberSetup s;
    s.line = m_lender.settings();
    // With a scan the station list stays empty, as the stations are not known yet. A list that
    // can't be parsed also ends up empty, but without a scan range, and updateCapacity() then
    // keeps Start disabled.
    if (m_scan->isChecked())
        s.scan = ChamberSetup::ScanRange{};
    else
        s.stations = parseStationList(m_stations->text()).value_or(QVector<int>{});
    s.interval = std::chrono::milliseconds(m_interval->value());
    // Data of 0, or an empty combo box, leaves the reference without a station, and the typed
    // value below serves as the reference.
    if (const int station = m_reference->currentData().toInt(); station > 0)
        s.reference.station = station;
    s.reference.value = m_referenceValue->value();
    s.stepBand = m_band->value();
    s.stepHold = std::chrono::seconds(m_hold->value());
    s.criteria.stepError = m_stepError->value();
    s.criteria.maxMisses = m_maxMisses->value();
    s.criteria.maxStdDev = m_maxStdDev->value();
    s.csvPath = m_record->text().trimmed();
    // Replaces the setup's own clock function only when the caller supplied one; otherwise the
    // default stays.
    if (m_services.now)
        s.now = m_services.now;
    return s;
}

// Rebuilds the capacity note and decides whether Start is allowed. It runs after edits to the
// stations, the interval or the scan box, after a language change and at the end of a run.
void ChamberWindow::updateCapacity()
{
    const ChamberSetup s = setupFromControls();
    const int stations = int(s.stations.size());
    QString text;
    if (s.scan)
        text = tr("线路 %1 bit/s: 扫描后计算最短周期").arg(s.line.baud);
    else if (stations == 0)
        text = tr("站号如 1,2,5-8");
    else
        text = tr("线路 %1 bit/s 可承载: %2 站最短周期 %3 ms")
                   .arg(s.line.baud)
                   .arg(stations)
                   .arg(ChamberRun::shortestInterval(s, stations).count());
    // A scan can't be checked here because the number of stations is still unknown;
    // onModulesKnown() makes the same check once the modules have been found.
    const bool refused = !s.scan && stations > 0 && ChamberRun::intervalRefusal(s, stations);
    m_capacity->setStyleSheet(refused ? QStringLiteral("color: #b00000") : QString());
    // A language change can bring us here in the middle of a run, so m_run is checked too, or
    // Start would come back to life while the line is in use.
    m_start->setEnabled(!m_run && (s.scan || (stations > 0 && !refused)));
    m_capacity->setText(refused ? text + tr(" (周期太短)") : text);
}

// Rebuilds the choices from the station list and keeps the user's choice where it still exists.
void ChamberWindow::fillReferenceChoices()
{
    const int chosen = m_reference->currentData().toInt();
    const QVector<int> stations = parseStationList(m_stations->text()).value_or(QVector<int>{});
    // Clearing and refilling moves the current index several times. With signals blocked, the
    // value field doesn't follow those passing states, but it must then be set by hand at the end.
    m_reference->blockSignals(true);
    m_reference->clear();
    m_reference->addItem(tr("输入值"), 0);
    for (const int s : stations)
        m_reference->addItem(tr("站 %1 ch1").arg(s), s);
    // findData() gives -1 for a station no longer listed, which becomes 0, the typed value. With
    // station 7 chosen and the list cut to 1-5, the choice falls back to the typed value.
    m_reference->setCurrentIndex(std::max(0, m_reference->findData(chosen)));
    m_reference->blockSignals(false);
    m_referenceValue->setEnabled(m_reference->currentData().toInt() == 0);
}

// Borrows the line, builds the engine and the run on it, connects the signals and starts. If the
// line is refused, the lender's reason is shown and the last finished run stays on view.
void ChamberWindow::onStart()
{
    if (m_run)
        return;
    const ChamberSetup setup = setupFromControls();
    // The last run's engine may still wait to give the line back: it goes now, so the line can be
    // borrowed again. The finished run no longer asks it anything.
    m_finishedEngine.reset();
    QString why;
    Line* line = m_lender.borrow(&why);
    if (!line) {
        showStatus([why] { return why; });
        return;
    }
    // The run works through this engine, so the engine is made first and must outlive the run. The
    // order of the members in the class keeps this on destruction as well.
    m_engine = std::make_unique<TransactionEngine>(*line, m_clock);
    m_run = std::make_unique<ChamberRun>(*m_engine, m_clock, setup);
    connect(m_run.get(), &ChamberRun::modulesKnown, this, &ChamberWindow::onModulesKnown);
    connect(m_run.get(), &ChamberRun::cycleDone, this, &ChamberWindow::onCycle);
    connect(m_run.get(), &ChamberRun::turnaroundMeasured, this, &ChamberWindow::onTurnaroundMeasured);
    connect(m_run.get(), &ChamberRun::stepsChanged, this, &ChamberWindow::fillSteps);
    // Queued, so that onFinished() runs from the event loop and not inside the run's own call, as
    // it moves the run and drops the one before. Until then m_run is still set although its phase
    // is Finished. All connections are made before start(), so that no signal sent from within it
    // is missed.
    connect(m_run.get(), &ChamberRun::finished, this, &ChamberWindow::onFinished, Qt::QueuedConnection);
    // The band, the hold time and the criteria stay editable, but the setup was read above, so a
    // change to them counts for the next run.
    for (QWidget* w : std::initializer_list<QWidget*>{m_start, m_stations, m_scan, m_interval, m_reference,
                                                      m_referenceValue, m_record, m_export})
        w->setEnabled(false);
    m_stop->setEnabled(true);
    m_mark->setEnabled(true);
    m_endStep->setEnabled(true);
    showStatus([scan = bool(setup.scan)] { return scan ? tr("扫描中…") : tr("读取 ID…"); });
    m_run->start();
}

// Only asks the run to stop; the clean-up follows in onFinished(). The phase is checked because a
// finished run stays in m_run until the queued signal arrives. With no run it does nothing, so
// closeEvent() can call it at any time.
void ChamberWindow::onStop()
{
    if (m_run && m_run->phase() != ChamberRun::Phase::Finished)
        m_run->stop();
}

// Shows the last state, adds the run to the module history, gives the line back and makes the
// window ready for another start.
void ChamberWindow::onFinished()
{
    if (!m_run)
        return;
    fillTable();
    fillSteps();
    fillPlots();
    const QString failure = m_run->failure();
    // The returned text is empty when the history was kept; otherwise it is added to the status
    // line as the reason.
    const QString unrecorded = ChamberHistory::keep(
        *m_run, m_services.historyPath.isEmpty() ? HistoryStore::defaultPath() : m_services.historyPath);
    // A run that ended without a failure and without a cycle leaves the status as it is. This
    // keeps the refusal that onModulesKnown() shows just before it stops a scan, which "0 cycles"
    // would otherwise replace.
    if (!failure.isEmpty() || m_run->cycles() > 0)
        showStatus([failure, cycles = m_run->cycles(), unrecorded] {
            const QString ended =
                failure.isEmpty() ? tr("结束: %1 个周期").arg(cycles) : tr("结束: %1").arg(failure);
            return unrecorded.isEmpty() ? ended : ended + tr("; 模块档案未记录: %1").arg(unrecorded);
        });
    // Open requests are dropped first, then the line goes back once it has settled. That may take
    // a while, so the engine is kept in m_finishedEngine and not destroyed here.
    m_engine->cancelAll();
    giveBackWhenSettled(*m_engine, m_lender);
    m_stop->setEnabled(false);
    m_mark->setEnabled(false);
    m_endStep->setEnabled(false);
    m_export->setEnabled(true);
    // Start and the reference value are left out: updateCapacity() decides the first, and the
    // chosen reference decides the second.
    for (QWidget* w : std::initializer_list<QWidget*>{m_stations, m_scan, m_interval, m_reference, m_record})
        w->setEnabled(true);
    m_referenceValue->setEnabled(m_reference->currentData().toInt() == 0);
    // From here the tables and the report read m_finished. The move must come before
    // updateCapacity(), which keeps Start disabled while m_run is set.
    m_finished = std::move(m_run);
    m_finishedEngine = std::move(m_engine);
    updateCapacity();
}

// The first cycle showed what the modules take to answer: the capacity is said with it, and an
// interval too short for it is pointed out.
void ChamberWindow::onTurnaroundMeasured()
{
    const int stations = int(m_run->modules().size());
    const std::optional<QString> refusal = m_run->intervalRefusal(stations);
    // The measured time is divided by 1000 to show milliseconds with one decimal: a count of 12345
    // reads as 12.3 ms.
    const QString text = tr("线路 %1 bit/s 可承载: %2 站最短周期 %3 ms (首周期应答最长 %4 ms)")
                             .arg(m_run->setup().line.baud)
                             .arg(stations)
                             .arg(m_run->shortestInterval(stations).count())
                             .arg(double(m_run->measuredTurnaround()->count()) / 1000.0, 0, 'f', 1);
    m_capacity->setStyleSheet(refusal ? QStringLiteral("color: #b00000") : QString());
    m_capacity->setText(refusal ? text + tr(" (周期太短)") : text);
    // The run goes on: its cycles then follow one another back to back. What the first cycle showed
    // includes this process's own delays, which a long run should not be stopped over.
    if (refusal)
        showStatus([why = *refusal] { return why; });
}

// Prepares the table and the plots once the run knows its modules, whether they were listed or
// found by a scan.
void ChamberWindow::onModulesKnown()
{
    const std::vector<ChamberModule>& modules = m_run->modules();
    // Only a scanned run is stopped here. A listed one had its interval checked before Start was
    // enabled, while the station count of a scan is first known now.
    if (const std::optional<QString> refusal = m_run->intervalRefusal(int(modules.size()));
        refusal && m_run->setup().scan) {
        // Shown before stop(), because onFinished() leaves this text in place when no cycle was
        // made.
        showStatus([why = *refusal] { return why; });
        m_run->stop();
        return;
    }
    m_table->setRowCount(int(modules.size()));
    for (std::size_t c = 0; c < m_plots.size(); ++c) {
        QChart* chart = m_plots[c]->chart();
        // Drops the series of the run before. The new ones follow the order of the modules, so the
        // index gives a station the same colour here and in its table row.
        m_series[c].clear();
        for (std::size_t i = 0; i < modules.size(); ++i)
            m_series[c].push_back(std::make_unique<SegmentedSeries>(
                *chart, chart->axes(), QString::number(modules[i].station()), stationColour(i)));
    }
    fillTable();
}

void ChamberWindow::onCycle()
{
    // Copies the numbers instead of keeping the run, as the function is called again on a language
    // change, when the run may be further on or gone.
    showStatus([cycles = m_run->cycles(), time = m_run->lastCycleTime().count(),
                reference = number(m_run->reference())] {
        return tr("周期 %1, 用时 %2 ms, 参考 %3 °C").arg(cycles).arg(time).arg(reference);
    });
    fillTable();
    fillSteps();
    fillPlots();
}

// Rebuilds the whole table from the current run or, failing that, the last finished one. Before
// the first run there is neither, and the table stays empty.
void ChamberWindow::fillTable()
{
    const ChamberRun* run = m_run ? m_run.get() : m_finished.get();
    if (!run)
        return;
    const std::vector<ChamberModule>& modules = run->modules();
    m_table->setRowCount(int(modules.size()));
    const std::size_t columns = run->setup().columns.size();
    // Joins one value per reading column, as in "25.01 / 25.03". A missing value keeps its place
    // as "25.01 / -", so the position still tells the channel.
    auto pair = [&](auto get) {
        QStringList parts;
        for (std::size_t c = 0; c < columns; ++c)
            parts << get(c);
        return parts.join(QStringLiteral(" / "));
    };
    for (int r = 0; r < int(modules.size()); ++r) {
        const ChamberModule& m = modules[std::size_t(r)];
        const RunStatistics& s = m.statistics();
        // The cells stand in the order of Column, which the loop below uses as their index.
        const QStringList cells = {
            QString::number(m.station()),
            m.id() ? moduleIdShown(*m.id()) : QStringLiteral("-"),
            pair([&](std::size_t c) { return number(m.last(c), kTablePlaces); }),
            pair([&](std::size_t c) { return number(s.reading(c).min(), kTablePlaces); }),
            pair([&](std::size_t c) { return number(s.reading(c).max(), kTablePlaces); }),
            pair([&](std::size_t c) { return number(s.reading(c).mean(), kTablePlaces); }),
            pair([&](std::size_t c) { return number(s.reading(c).stdDev(), kTablePlaces); }),
            QString::number(s.misses()) + (m.isSilent() ? tr(" (无应答)") : QString()),
            verdictText(*run, m),
        };
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (const std::optional<QColor> colour = verdictColour(m.verdict()); c == Verdict && colour)
                item->setForeground(*colour);
            // A colour as decoration is drawn as a small swatch, which links the row to its line
            // in the plots.
            if (c == Station)
                item->setData(Qt::DecorationRole, stationColour(std::size_t(r)));
            if (c == Verdict)
                item->setToolTip(cells[c]); // the whole text where the column cuts it short
            // The table takes ownership of the new item and deletes the one it replaces.
            m_table->setItem(r, c, item);
        }
    }
    // The verdict is left out because it is the last column and stretches over the remaining
    // width.
    for (int c = 0; c < Verdict; ++c)
        m_table->resizeColumnToContents(c);
}

// Rebuilds the step table from the same run as fillTable(). A step still under way has no end yet
// and shows "…" there.
void ChamberWindow::fillSteps()
{
    const ChamberRun* run = m_run ? m_run.get() : m_finished.get();
    if (!run)
        return;
    m_steps->setRowCount(int(run->steps().size()));
    int r = 0;
    for (const ChamberStep& s : run->steps()) {
        QStringList spread;
        for (std::size_t c = 0; c < run->setup().columns.size(); ++c)
            spread << QStringLiteral("%1 %2").arg(run->setup().columns[c].name(), number(s.spread(c)));
        // Times are kept in milliseconds and shown in seconds with one decimal: 90500 becomes
        // "90.5".
        const QStringList cells = {
            QString::number(s.number()) + (s.isMarked() ? tr(" (标记)") : QString()),
            QString::number(double(s.start().count()) / 1000.0, 'f', 1),
            s.end() ? QString::number(double(s.end()->count()) / 1000.0, 'f', 1) : QStringLiteral("…"),
            number(s.reference().mean()),
            spread.join(QStringLiteral(", ")),
        };
        for (int c = 0; c < cells.size(); ++c)
            m_steps->setItem(r, c, new QTableWidgetItem(cells[c]));
        ++r;
    }
    m_steps->resizeColumnsToContents();
}

// Works in two passes per plot: the first collects the curves and their extremes over all modules,
// the second draws them. The time unit depends on the longest time, so nothing can be drawn before
// the first pass is done.
void ChamberWindow::fillPlots()
{
    const ChamberRun* run = m_run ? m_run.get() : m_finished.get();
    if (!run)
        return;
    // Both sizes are checked, here and for the modules below, because the series may not yet match
    // the run, for example before onModulesKnown() has made them.
    for (std::size_t c = 0; c < m_series.size() && c < run->setup().columns.size(); ++c) {
        // These stay empty until a point is seen, so no made-up start value can widen the axis.
        // Readings of 24.8 and 25.3 give exactly those limits to the scale.
        std::optional<double> lo, hi;
        // Starts at one second, so that the time axis has a length even when the only point lies
        // at 0.
        double tMax = 1.0;
        std::vector<QList<QList<QPointF>>> drawn;
        for (std::size_t m = 0; m < m_series[c].size() && m < run->modules().size(); ++m) {
            drawn.push_back(run->modules()[m].plot(c).segments());
            for (const QList<QPointF>& segment : drawn.back()) {
                for (const QPointF& p : segment) {
                    lo = lo ? std::min(*lo, p.y()) : p.y();
                    hi = hi ? std::max(*hi, p.y()) : p.y();
                    tMax = std::max(tMax, p.x());
                }
            }
        }
        // Seconds for a short run, minutes for a long one, each tick on a whole one.
        const PlotScale::Time time = PlotScale::fitTime(tMax, kMaxTicks);
        // Points are kept in seconds and divided only while drawing. With a divisor of 60, a point
        // at 600 s is drawn at 10.
        for (std::size_t m = 0; m < drawn.size(); ++m)
            m_series[c][m]->draw(drawn[m], [divisor = time.divisor](double t) { return t / divisor; });
        const QList<QAbstractAxis*> axes = m_plots[c]->chart()->axes();
        // With no points at all the axes keep their last scale, since there is no range to fit.
        if (axes.size() != 2 || !lo)
            continue;
        applyScale(axes[0], time.scale);
        axes[0]->setTitleText(time.unit);
        applyScale(axes[1], PlotScale::fit(*lo, *hi, kMaxTicks));
    }
}

// Asks for a path, writes the report and opens it. The functions in m_services, where set, take
// the place of the file dialog and the desktop's viewer.
void ChamberWindow::onExport()
{
    const QString path = m_services.reportPath ? m_services.reportPath()
                                               : QFileDialog::getSaveFileName(this, tr("PDF 报告"),
                                                                              QStringLiteral("chamber.pdf"),
                                                                              QStringLiteral("PDF (*.pdf)"));
    // An empty path means the user cancelled, so the status line stays unchanged.
    if (path.isEmpty())
        return;
    if (!writeReport(path)) {
        showStatus([path] { return tr("无法写入 %1").arg(path); });
        return;
    }
    if (m_services.openFile)
        m_services.openFile(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Draws the report from the current run or the last finished one, so it can also be called in the
// middle of a run. Returns false when there is no run or the file can't be opened or completed.
bool ChamberWindow::writeReport(const QString& path)
{
    const ChamberRun* run = m_run ? m_run.get() : m_finished.get();
    if (!run)
        return false;
    QPdfWriter pdf(path);
    // The page size and resolution are set before painting begins, as the first page, its pixel
    // size and the font metrics below depend on them.
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(150);
    pdf.setTitle(QStringLiteral("多模块测试"));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    const int width = pdf.width();
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    const int line = painter.fontMetrics().height() + 4;
    // drawText() takes the baseline, not the top of the text; starting at 0 would put the first
    // line above the page.
    int y = line;
    // The heading and the step lines are fixed literals, not looked up through tr(), so they stay
    // the same in each interface language.
    painter.drawText(0, y,
                     QStringLiteral("多模块测试 %1, %2 bit/s, %3 个周期, 周期 %4 ms")
                         .arg(run->setup().line.port)
                         .arg(run->setup().line.baud)
                         .arg(run->cycles())
                         .arg(run->setup().interval.count()));
    y += line;
    for (const QString& text : run->verdictLines()) {
        painter.drawText(0, y, text);
        y += line;
    }
    for (const ChamberStep& s : run->steps()) {
        QStringList spread;
        for (std::size_t c = 0; c < run->setup().columns.size(); ++c)
            spread << QStringLiteral("%1 %2 °C").arg(run->setup().columns[c].name(), number(s.spread(c)));
        painter.drawText(0, y,
                         QStringLiteral("台阶 %1: 参考 %2 °C, 模块间差异 %3")
                             .arg(s.number())
                             .arg(number(s.reference().mean()), spread.join(QStringLiteral(", "))));
        y += line;
    }
    y += line;
    const int plotHeight = width / 2;
    for (QChartView* view : m_plots) {
        // A plot that doesn't fit on the rest of the page moves whole to the top of a new one.
        if (y + plotHeight > pdf.height()) {
            pdf.newPage();
            y = 0;
        }
        // Renders the chart's scene as it stands on screen, with the axes last set by fillPlots().
        // The proportions are kept, so the chart may not fill the whole rectangle.
        view->chart()->scene()->render(&painter, QRectF(0, y, width, plotHeight),
                                       view->chart()->sceneBoundingRect());
        y += plotHeight + line;
    }
    return painter.end();
}

// Expects the untranslated source text, marked with QT_TRANSLATE_NOOP; m_texts puts it on the
// label in the current language. The label has no parent until the caller adds it to a layout.
QLabel* ChamberWindow::caption(const char* source)
{
    auto* label = new QLabel;
    m_texts.set(label, &QLabel::setText, source);
    return label;
}

// Takes a function instead of a text, so that retranslate() can make the same message again. The
// function must not be empty, as it is called at once, and should capture values rather than the
// run, which it can outlive.
void ChamberWindow::showStatus(std::function<QString()> text)
{
    m_statusText = std::move(text);
    m_status->setText(m_statusText());
}

void ChamberWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Captions, headers and everything made from the run's state, in the current language.
void ChamberWindow::retranslate()
{
    // Must come first, as the width below is measured on the new placeholder text.
    m_texts.retranslate();
    const QFontMetrics metrics(m_record->font());
    // The form keeps fields at their size hint, which would cut the long placeholder short. One
    // line height is added as a margin.
    m_record->setMinimumWidth(metrics.horizontalAdvance(m_record->placeholderText()) + metrics.height());
    m_table->setHorizontalHeaderLabels(translated(kHeaders));
    m_steps->setHorizontalHeaderLabels(translated(kStepHeaders));
    fillReferenceChoices();
    updateCapacity();
    // Empty until the first showStatus(), and calling an empty function would throw.
    if (m_statusText)
        m_status->setText(m_statusText());
    fillTable();
    fillSteps();
}

// Closing stops the run. If the window lives on, onFinished() then stores the results and gives
// the line back; if it is destroyed first, the destructor gives the line back.
void ChamberWindow::closeEvent(QCloseEvent* event)
{
    onStop();
    QWidget::closeEvent(event);
}
