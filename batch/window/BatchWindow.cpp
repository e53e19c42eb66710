/*
 * Runs a production batch from one window: the line is borrowed, a runner takes one unit at a
 * time, and its signals fill the verdict, the progress text and the table. onStart() builds the
 * runner, onNext() starts each unit, onUnitFinished() shows and publishes the record, and
 * release() hands the line back. Shown texts are kept as functions, not strings, so retranslate()
 * can make them again in another language. The buttons take their state from the runner, the
 * profile and the table, so code that changes one of these calls syncButtons() afterwards.
 */
#include "batch/window/BatchWindow.h"

#include "toolkit/LineLender.h"
#include "toolkit/SettledGiveBack.h"

#include "batch/window/BatchPdfReport.h"
#include "batch/window/ProfileRefusalText.h"
#include "batch/window/UnitFailureText.h"

#include "batch/BatchRunner.h"
#include "batch/UnitCsv.h"
#include "batch/UnitRecordJson.h"

#include "device/Line.h"
#include "device/RegisterMap.h"
#include "fileio/OutputFile.h"
#include "history/HistoryJson.h"
#include "mqtt/PollPublisher.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// Holds the source text, not a translation: stepText() translates at each call, so the table can
// be constant and still follow the language.
struct StepText {
    BatchStep step;
    const char* text;
};

// The context in each row must equal the one stepText() passes to translate(), or the source text
// comes out untranslated. A new step needs a row here and a larger array size.
constexpr std::array<StepText, 10> kStepTexts = {{
    {BatchStep::Wait, QT_TRANSLATE_NOOP("BatchWindow", "等待模块")},
    {BatchStep::Identify, QT_TRANSLATE_NOOP("BatchWindow", "读取ID")},
    {BatchStep::ReadBefore, QT_TRANSLATE_NOOP("BatchWindow", "读取原有参数")},
    {BatchStep::Write, QT_TRANSLATE_NOOP("BatchWindow", "写入配置")},
    {BatchStep::Follow, QT_TRANSLATE_NOOP("BatchWindow", "切换到新地址和波特率")},
    {BatchStep::Restart, QT_TRANSLATE_NOOP("BatchWindow", "请重新上电模块")},
    {BatchStep::ReadBack, QT_TRANSLATE_NOOP("BatchWindow", "回读校验")},
    {BatchStep::Check, QT_TRANSLATE_NOOP("BatchWindow", "快速检测")},
    {BatchStep::Record, QT_TRANSLATE_NOOP("BatchWindow", "保存记录")},
    {BatchStep::Done, QT_TRANSLATE_NOOP("BatchWindow", "完成")},
}};

// Looks the step up by value, so the order of the rows does not matter; a step without a row gives
// an empty string.
QString stepText(BatchStep step)
{
    for (const StepText& row : kStepTexts) {
        if (row.step == step)
            return QCoreApplication::translate("BatchWindow", row.text);
    }
    return QString();
}

// kHeaders and the cell list in fillRow() follow this order by position, so a new column must be
// added in all three. ColCount stays last, as it sizes the header array and the table.
enum Column { ColNumber, ColTime, ColId, ColVerdict, ColStep, ColReason, ColCount };
const char* const kHeaders[ColCount] = {
    QT_TRANSLATE_NOOP("BatchWindow", "序号"),   QT_TRANSLATE_NOOP("BatchWindow", "时间"),
    QT_TRANSLATE_NOOP("BatchWindow", "模块ID"), QT_TRANSLATE_NOOP("BatchWindow", "结果"),
    QT_TRANSLATE_NOOP("BatchWindow", "步骤"),   QT_TRANSLATE_NOOP("BatchWindow", "原因")};

// A text that does not change with the language.
std::function<QString()> fixed(const QString& text)
{
    // Captured by value: showText() keeps the function long after the caller's string is gone.
    return [text] { return text; };
}

// The colours go into a style sheet in showVerdict() and into QColor in fillRow(), so they must be
// written in a form both can read.
const QString kPassColour = QStringLiteral("#1b8a2f");
const QString kFailColour = QStringLiteral("#c62828");
const QString kIdleColour = QStringLiteral("#606060");

// A failure the runner found in this session in the window's language; a stored record has only its
// English reason.
QString reasonText(const UnitRecord& u)
{
    return u.failure.kind == UnitFailure::Kind::None ? u.reason : UnitFailureText::of(u.failure);
}

} // namespace

// build() comes first because the calls after it use the widgets it makes; retranslate() then
// supplies the table headers, which build() leaves out.
BatchWindow::BatchWindow(Clock& clock, LineLender& lender, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_clock(clock), m_lender(lender), m_services(std::move(services))
{
    setObjectName(QStringLiteral("BatchWindow"));
    m_texts.set<QWidget>(this, &QWidget::setWindowTitle, QT_TR_NOOP("批量配置"));
    build();
    retranslate();
    m_database->setText(UnitRecordStore::defaultPath());
    m_port->setText(m_lender.settings().port);
    showVerdict(fixed(QStringLiteral("—")), kIdleColour, [] { return tr("载入配置文件, 然后按 开始"); });
    syncButtons();
}

// release() has to run while the members are alive. A runner it moves to m_settling is destroyed
// with them right after, and a give-back still waiting goes then.
BatchWindow::~BatchWindow()
{
    release();
}

// Makes the widgets once and connects them at the end. Fixed texts are handed to m_texts or
// caption() as source strings, since one set with a plain setText() would stay in the first
// language.
void BatchWindow::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* profileRow = new QHBoxLayout;
    m_profilePath = new QLineEdit(this);
    m_profilePath->setReadOnly(true);
    auto* browse = m_loadProfile = new QPushButton(this);
    browse->setObjectName(QStringLiteral("cmdLoadProfile"));
    m_texts.set<QAbstractButton>(browse, &QAbstractButton::setText, QT_TR_NOOP("载入配置…"));
    profileRow->addWidget(m_profilePath);
    profileRow->addWidget(browse);
    form->addRow(caption(QT_TR_NOOP("配置文件")), profileRow);
    m_profileInfo = new QLabel(this);
    m_profileInfo->setWordWrap(true);
    form->addRow(QString(), m_profileInfo);
    // The path is read only in onStart(); an edit during a batch applies from the next start.
    m_database = new QLineEdit(this);
    form->addRow(caption(QT_TR_NOOP("数据库")), m_database);
    // Operator and bench are also read once, at the start, so the units of one batch carry the
    // same names.
    m_operator = new QLineEdit(this);
    form->addRow(caption(QT_TR_NOOP("操作员")), m_operator);
    m_bench = new QLineEdit(this);
    form->addRow(caption(QT_TR_NOOP("工位")), m_bench);
    m_port = new QLabel(this);
    form->addRow(caption(QT_TR_NOOP("串口")), m_port);
    m_mqtt = new QCheckBox(this);
    m_mqtt->setObjectName(QStringLiteral("checkMqtt"));
    m_texts.set<QAbstractButton>(m_mqtt, &QAbstractButton::setText, QT_TR_NOOP("发布到 MQTT"));
    m_texts.set<QWidget>(m_mqtt, &QWidget::setToolTip,
                         QT_TR_NOOP("每台的记录发布到 MQTT 服务器 (地址, 主题和凭据见设置文件)"));
    form->addRow(QString(), m_mqtt);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    m_start = new QPushButton(this);
    m_next = new QPushButton(this);
    m_stop = new QPushButton(this);
    m_texts.set<QAbstractButton>(m_start, &QAbstractButton::setText, QT_TR_NOOP("开始"));
    m_texts.set<QAbstractButton>(m_next, &QAbstractButton::setText, QT_TR_NOOP("下一台"));
    m_texts.set<QAbstractButton>(m_stop, &QAbstractButton::setText, QT_TR_NOOP("停止"));
    for (QPushButton* b : {m_start, m_next, m_stop})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("batchProgress"));
    layout->addWidget(m_progress);
    m_verdict = new QLabel(this);
    m_verdict->setObjectName(QStringLiteral("batchVerdict"));
    m_verdict->setAlignment(Qt::AlignCenter);
    QFont big = m_verdict->font();
    big.setPointSize(40);
    big.setBold(true);
    m_verdict->setFont(big);
    m_verdict->setMinimumHeight(90);
    layout->addWidget(m_verdict);
    m_reason = new QLabel(this);
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setWordWrap(true);
    layout->addWidget(m_reason);

    // The number of rows doubles as the number of finished units: onStep() and onUnitFinished()
    // number the units by it, so no other kind of row may be added.
    m_table = new QTableWidget(0, ColCount, this);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table, 1);

    auto* reports = new QHBoxLayout;
    m_csv = new QPushButton(this);
    m_pdf = new QPushButton(this);
    m_texts.set<QAbstractButton>(m_csv, &QAbstractButton::setText, QT_TR_NOOP("导出CSV…"));
    m_texts.set<QAbstractButton>(m_pdf, &QAbstractButton::setText, QT_TR_NOOP("PDF报告…"));
    reports->addStretch();
    reports->addWidget(m_csv);
    reports->addWidget(m_pdf);
    layout->addLayout(reports);
    resize(760, 620);

    connect(browse, &QPushButton::clicked, this, &BatchWindow::onBrowseProfile);
    connect(m_start, &QPushButton::clicked, this, &BatchWindow::onStart);
    connect(m_next, &QPushButton::clicked, this, &BatchWindow::onNext);
    connect(m_stop, &QPushButton::clicked, this, &BatchWindow::onStop);
    connect(m_csv, &QPushButton::clicked, this, &BatchWindow::onExportCsv);
    connect(m_pdf, &QPushButton::clicked, this, &BatchWindow::onExportPdf);
}

// While a unit runs the profile stays (its record names the profile it was written with); between
// units of a batch another profile applies from the next unit on, and the window says so. A file that
// does not load keeps a batch on the profile it has.
bool BatchWindow::loadProfile(const QString& path)
{
    // Checked here although the button is disabled during a unit, because loadProfile() is public
    // and can be called without it.
    if (m_runner && m_runner->isRunning()) {
        showText(m_profileInfo, [] { return tr("本台进行中, 配置文件未更换"); });
        return false;
    }
    const BatchProfileResult loaded = BatchProfile::load(path);
    if (!loaded.profile) {
        // With a batch at hand, the path field and m_profile stay as they are. Without one, the
        // refused file clears the profile, which also disables 开始.
        if (m_runner && m_profile) {
            // The refusal itself is kept, not its wording, so that ProfileRefusalText can word it
            // again after a change of language.
            showText(m_profileInfo, [refusal = loaded.refusal, name = m_profile->name] {
                return tr("配置文件有误: %1; 仍使用 %2").arg(ProfileRefusalText::of(refusal), name);
            });
            return false;
        }
        m_profilePath->setText(path);
        m_profile.reset();
        showText(m_profileInfo, [refusal = loaded.refusal] {
            return tr("配置文件有误: %1").arg(ProfileRefusalText::of(refusal));
        });
        syncButtons();
        return false;
    }
    m_profilePath->setText(path);
    m_profile = loaded.profile;
    // m_profile must already be the new one here, because factoryLine() reads it. Without a runner
    // fromNext is false, and the profile waits in m_profile for onStart().
    const bool fromNext = m_runner && m_runner->setProfile(*m_profile, factoryLine());
    // The figures are copied out of the profile, so the text made again later still describes the
    // file that was loaded here.
    showText(m_profileInfo, [name = m_profile->name, writes = m_profile->plan.writes.size(),
                             checks = m_profile->checks.size(),
                             hash = QString::fromLatin1(m_profile->sha256.left(16)), fromNext] {
        const QString text =
            tr("%1, %2 项参数, %3 项检测, SHA-256 %4").arg(name).arg(writes).arg(checks).arg(hash);
        return fromNext ? text + tr(" (从下一台起使用)") : text;
    });
    syncButtons();
    return true;
}

// Lays three sources over each other: the runner's default options, then the lender's port, then
// the profile's own factory settings. m_profile must be set, since it is used without a check.
PortSettings BatchWindow::factoryLine() const
{
    PortSettings fallback = BatchRunner::Options{}.factory;
    fallback.port = m_lender.settings().port;
    return m_profile->factory.over(fallback);
}

// Only fills the field; the store is opened from it in onStart().
void BatchWindow::setDatabasePath(const QString& path)
{
    m_database->setText(path);
}

void BatchWindow::onBrowseProfile()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("载入配置"), QString(), tr("配置文件 (*.json)"));
    // A cancelled dialog gives an empty path, and the present profile stays.
    if (!path.isEmpty())
        loadProfile(path);
}

// Begins a new batch and its first unit. The store, the broker settings and the line are settled
// in turn before a runner is made, so a refusal at one of them shows its reason and no unit is
// started.
void BatchWindow::onStart()
{
    if (!m_profile || (m_runner && m_runner->isRunning()))
        return;
    // The record must be writable before the first module is touched.
    if (!m_store.open(m_database->text())) {
        showVerdict([] { return tr("无法记录"); }, kFailColour, fixed(m_store.error()));
        return;
    }
    if (!startPublishing())
        return;
    // The same lender as the other tool windows: the main window pauses and says who has its port.
    m_runner.reset();
    m_settling.reset(); // a give-back still waiting goes now, before the line is borrowed again
    // m_line stays set from one batch to the next and only release() clears it, so a second start
    // in an open window borrows nothing.
    if (!m_line) {
        QString why;
        m_line = m_lender.borrow(&why);
        if (!m_line) {
            // No batch will run, so the publisher started a moment ago goes too.
            m_publisher.reset();
            showVerdict([] { return tr("无法使用串口"); }, kFailColour, fixed(why));
            return;
        }
    }
    BatchRunner::Options options;
    options.factory = factoryLine();
    m_port->setText(options.factory.port);
    // The milliseconds keep two starts within one second apart. The id selects this batch's
    // records from the store in units() and names the report files.
    m_batchId = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    m_runner =
        std::make_unique<BatchRunner>(m_clock, *m_line, *m_profile, m_store,
                                      BatchContext{m_batchId, m_operator->text(), m_bench->text()}, options);
    // Connected before onNext() below, so that the first step of the first unit already reaches
    // the window.
    connect(m_runner.get(), &BatchRunner::stepStarted, this, &BatchWindow::onStep);
    connect(m_runner.get(), &BatchRunner::unitFinished, this, &BatchWindow::onUnitFinished);
    // The table and m_rows are emptied together, as row n of one is unit n of the other. This also
    // starts the unit numbers at 1 again.
    m_table->setRowCount(0);
    m_rows.clear();
    onNext();
}

// Settings that others may read, or that name no broker, keep the batch from starting; a broker that is
// only away does not (the records wait for it).
bool BatchWindow::startPublishing()
{
    // The last batch's publisher goes even when the box is now unchecked, because onUnitFinished()
    // publishes whenever one is set.
    m_publisher.reset();
    if (!m_mqtt->isChecked())
        return true;
    const QString path =
        m_services.mqttSettingsPath.isEmpty() ? MqttSettings::defaultPath() : m_services.mqttSettingsPath;
    const auto resolved = MqttSettings::resolve(path, QString(), QString());
    if (const auto* failure = std::get_if<MqttFailure>(&resolved)) {
        // The failure is worded once, so after a change of language only the headline above it
        // changes.
        showVerdict([] { return tr("无法发布"); }, kFailColour, fixed(describe(*failure)));
        return false;
    }
    m_publisher = std::make_unique<MqttPublisher>(m_clock, std::get<MqttSettings>(resolved));
    m_publisher->start();
    return true;
}

// Serves the button and the end of onStart(). It does nothing without a runner or during a unit,
// so a second call cannot start the unit twice.
void BatchWindow::onNext()
{
    if (!m_runner || m_runner->isRunning())
        return;
    // Cleared before start(), so that whatever the new unit reports comes after it and is not
    // wiped out.
    showVerdict(fixed(QStringLiteral("…")), kIdleColour, fixed(QString()));
    m_runner->start();
    syncButtons();
}

// The runner stays until its engine has settled: it gives the line back then, or as it goes.
void BatchWindow::release()
{
    if (m_runner)
        m_runner->cancel();
    // Nothing is borrowed, so there is no engine to wait for and the runner can go at once.
    if (!m_line) {
        m_runner.reset();
        return;
    }
    // Cleared before the hand-over, so that a second call, such as closing the window and then
    // destroying it, does not give the line back twice.
    m_line = nullptr;
    if (!m_runner) {
        m_lender.giveBack();
        return;
    }
    // Moved, not destroyed: m_runner is empty from here on, so the buttons and onNext() see no
    // batch, while the engine lives on until it has settled.
    m_settling = std::move(m_runner);
    giveBackWhenSettled(m_settling->engine(), m_lender);
}

// Closing only hides the window, so the line is given back here and not first in the destructor.
// The profile, the table and the batch id stay, and the reports can still be exported when the
// window is shown again.
void BatchWindow::closeEvent(QCloseEvent* event)
{
    release();
    syncButtons();
    QWidget::closeEvent(event);
}

// Cancels the unit but keeps the runner, the line and the publisher, so 下一台 can go on with the
// same batch.
void BatchWindow::onStop()
{
    if (m_runner)
        m_runner->cancel();
    // Shown after cancel(), so that these texts replace anything the cancelled unit reported last.
    showText(m_progress, [] { return tr("已停止"); });
    showVerdict(fixed(QStringLiteral("—")), kIdleColour, fixed(QString()));
    syncButtons();
}

void BatchWindow::onStep(BatchStep step, const QString& detail)
{
    // The running unit has no row yet: after 4 finished units the table has 4 rows and this is
    // unit 5.
    const int unit = m_table->rowCount() + 1;
    showText(m_progress, [unit, step, words = stepDetail(detail)] {
        // The two texts go into one arg() call, so a percent sign with a digit inside the first is
        // not taken for the place of the second.
        return tr("第 %1 台: %2 %3").arg(unit).arg(stepText(step), words());
    });
    // The operator has to act now, so the request takes the large label too. Later steps leave it
    // there until the unit's verdict replaces it.
    if (step == BatchStep::Restart)
        showVerdict([] { return tr("请重新上电"); }, kIdleColour, fixed(detail));
}

// What the step is about in the window's language: the runner's detail is kt70ctl's English. A line
// reads "COM1, 9600 8N1, 站号 1"; the other details (a value written) have no words of either language.
std::function<QString()> BatchWindow::stepDetail(const QString& detail) const
{
    // A step about a line carries its settings, and these are worded in place of the English
    // detail. They are copied because the text may be made again when the runner is at another
    // step. Needs m_runner to be set.
    if (const std::optional<PortSettings>& line = m_runner->stepLine())
        return [line = *line] { return UnitFailureText::ofLine(line); };
    return [detail] { return detail; };
}

void BatchWindow::onUnitFinished(const UnitRecord& unit)
{
    // The row comes first: the progress text below counts the rows, and syncButtons() enables the
    // reports by them.
    appendRow(unit);
    if (m_publisher) {
        // A unit can fail before its ID is read; "unknown" is the name handed over for that case.
        const QString module = PollPublisher::moduleName(unit.moduleId, QStringLiteral("unknown"));
        m_publisher->publishRecord(module, unitRecordJson(unit));
        if (const std::optional<HistoryEvent>& event = m_store.lastEvent())
            m_publisher->publishHistory(module, toJson(*event));
    }
    const QString id = unit.moduleId ? moduleIdShown(*unit.moduleId) : QString();
    const bool repeated = unit.duplicate;
    // A function, not a string, because the verdict texts below call it again after a change of
    // language.
    const auto duplicate = [repeated] { return repeated ? tr("  该ID已记录过 (重复)") : QString(); };
    if (unit.pass)
        showVerdict(fixed(QStringLiteral("PASS")), kPassColour,
                    [id, duplicate] { return tr("模块ID %1%2").arg(id, duplicate()); });
    else
        showVerdict(fixed(QStringLiteral("FAIL")), kFailColour, [step = unit.failedStep, unit, duplicate] {
            return tr("%1: %2%3").arg(stepText(step), reasonText(unit), duplicate());
        });
    if (m_runner && m_runner->isHalted())
        // Nothing more is configured that could not be recorded; the operator frees the disk and starts
        // again.
        showText(m_progress,
                 [why = m_store.error()] { return tr("批次已停止: 无法保存记录 (%1)").arg(why); });
    else
        showText(m_progress, [units = m_table->rowCount()] {
            return tr("第 %1 台完成; 接上下一台后按 下一台").arg(units);
        });
    syncButtons();
}

// The table and m_rows grow only here, one entry each, which keeps their indexes equal.
void BatchWindow::appendRow(const UnitRecord& u)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_rows.append(u);
    fillRow(row, u);
    m_table->scrollToBottom();
}

// Fills a new row, and fills it again after a change of language. setItem() takes ownership of the
// new item and deletes the one it replaces.
void BatchWindow::fillRow(int row, const UnitRecord& u)
{
    // One cell for each Column, in the enum's order; the loop below reads ColCount entries, so the
    // list may not be shorter.
    const QStringList cells{QString::number(row + 1),
                            u.time.toLocalTime().toString(QStringLiteral("HH:mm:ss")),
                            (u.moduleId ? moduleIdShown(*u.moduleId) : QStringLiteral("—")) +
                                (u.duplicate ? tr(" (重复)") : QString()),
                            u.pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
                            u.pass ? QString() : stepText(u.failedStep),
                            reasonText(u)};
    for (int c = 0; c < ColCount; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == ColVerdict)
            item->setForeground(QColor(u.pass ? kPassColour : kFailColour));
        m_table->setItem(row, c, item);
    }
}

// Sets the reason with each verdict, so a caller without one passes an empty text to clear the
// last.
void BatchWindow::showVerdict(Text text, const QString& colour, Text reason)
{
    showText(m_verdict, std::move(text));
    m_verdict->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    showText(m_reason, std::move(reason));
}

// Keeps one function for each label, the newest, so a change of language repeats only what is
// shown now. The function must own what it captures. A label used here should not get a plain
// setText() elsewhere, or the next change of language brings the older text back.
void BatchWindow::showText(QLabel* label, Text text)
{
    // Called before the move below, which leaves the function without its target.
    label->setText(text());
    m_shown.insert(label, std::move(text));
}

// Takes the untranslated source, marked with QT_TR_NOOP by the caller; a text that is already
// translated could not follow the language.
QLabel* BatchWindow::caption(const char* source)
{
    auto* label = new QLabel(this);
    m_texts.set(label, &QLabel::setText, source);
    return label;
}

void BatchWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Captions, the table's headers and steps, and what the batch reported, in the current language.
void BatchWindow::retranslate()
{
    m_texts.retranslate();
    QStringList headers;
    for (const char* header : kHeaders)
        headers << QCoreApplication::translate("BatchWindow", header);
    m_table->setHorizontalHeaderLabels(headers);
    for (int row = 0; row < m_rows.size() && row < m_table->rowCount(); ++row)
        fillRow(row, m_rows[row]);
    // Calls setText() directly, because showText() would write to the hash that is being walked.
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
        it.key()->setText(it.value()());
}

// Works out the button states afresh from what the members hold now, so it can be called at any
// time after build().
void BatchWindow::syncButtons()
{
    const bool running = m_runner && m_runner->isRunning();
    m_start->setEnabled(m_profile.has_value() && !running);
    // A halted batch is not continued; 开始 makes a new runner instead.
    m_next->setEnabled(m_runner && !running && !m_runner->isHalted());
    m_stop->setEnabled(running);
    m_loadProfile->setEnabled(!running);
    const bool rows = m_table->rowCount() > 0;
    m_csv->setEnabled(rows && !running);
    m_pdf->setEnabled(rows && !running);
}

// An empty result means cancelled, from the service as from the dialog. The service gets only the
// suggested name; the filter is for the dialog.
QString BatchWindow::askPath(const QString& suggested, const QString& filter)
{
    if (m_services.savePath)
        return m_services.savePath(suggested);
    return QFileDialog::getSaveFileName(this, tr("保存报告"), suggested, filter);
}

void BatchWindow::onExportCsv()
{
    const QString path = askPath(QStringLiteral("batch-%1.csv").arg(m_batchId), tr("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    OutputFile file(path);
    // The chain stops at the first step that fails, so commit() is reached only after the whole
    // text was written. The units come from the store, not from the table.
    if (!file.open() || !file.write(UnitCsv::write(units())) || !file.commit())
        showText(m_progress, [path, why = file.reason()] { return tr("无法保存 %1: %2").arg(path, why); });
    else
        showText(m_progress, [path] { return tr("已保存 %1").arg(path); });
}

void BatchWindow::onExportPdf()
{
    const QString path = askPath(QStringLiteral("batch-%1.pdf").arg(m_batchId), tr("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!BatchPdfReport::write(path, units(), &error)) {
        showText(m_progress, fixed(error));
        return;
    }
    showText(m_progress, [path] { return tr("已保存 %1").arg(path); });
    // Reached only after the report was written, so the viewer is not sent to a file that failed.
    const QUrl url = QUrl::fromLocalFile(path);
    if (m_services.openUrl)
        m_services.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}
