#include "batch/window/BatchWindow.h"

#include "batch/window/BatchPdfReport.h"

#include "batch/BatchRunner.h"
#include "batch/UnitCsv.h"
#include "batch/UnitRecordJson.h"

#include "device/Line.h"
#include "device/RegisterMap.h"
#include "mqtt/PollPublisher.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace {

struct StepText {
    BatchStep step;
    const char* text;
};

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

QString stepText(BatchStep step)
{
    for (const StepText& row : kStepTexts) {
        if (row.step == step)
            return QCoreApplication::translate("BatchWindow", row.text);
    }
    return QString();
}

enum Column { ColNumber, ColTime, ColId, ColVerdict, ColStep, ColReason, ColCount };

const QString kPassColour = QStringLiteral("#1b8a2f");
const QString kFailColour = QStringLiteral("#c62828");
const QString kIdleColour = QStringLiteral("#606060");

} // namespace

BatchWindow::BatchWindow(Clock& clock, Line& line, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_clock(clock), m_line(line), m_services(std::move(services))
{
    setObjectName(QStringLiteral("BatchWindow"));
    setWindowTitle(tr("批量配置"));
    build();
    m_database->setText(UnitRecordStore::defaultPath());
    if (m_services.portName)
        m_port->setText(m_services.portName());
    showVerdict(QStringLiteral("—"), kIdleColour, tr("载入配置文件, 然后按 开始"));
    syncButtons();
}

BatchWindow::~BatchWindow() = default;

void BatchWindow::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* profileRow = new QHBoxLayout;
    m_profilePath = new QLineEdit(this);
    m_profilePath->setReadOnly(true);
    auto* browse = new QPushButton(tr("载入配置…"), this);
    browse->setObjectName(QStringLiteral("cmdLoadProfile"));
    profileRow->addWidget(m_profilePath);
    profileRow->addWidget(browse);
    form->addRow(tr("配置文件"), profileRow);
    m_profileInfo = new QLabel(this);
    m_profileInfo->setWordWrap(true);
    form->addRow(QString(), m_profileInfo);
    m_database = new QLineEdit(this);
    form->addRow(tr("数据库"), m_database);
    m_operator = new QLineEdit(this);
    form->addRow(tr("操作员"), m_operator);
    m_bench = new QLineEdit(this);
    form->addRow(tr("工位"), m_bench);
    m_port = new QLabel(this);
    form->addRow(tr("串口"), m_port);
    m_mqtt = new QCheckBox(tr("发布到 MQTT"), this);
    m_mqtt->setObjectName(QStringLiteral("checkMqtt"));
    m_mqtt->setToolTip(tr("每台的记录发布到 MQTT 服务器 (地址, 主题和凭据见设置文件)"));
    form->addRow(QString(), m_mqtt);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    m_start = new QPushButton(tr("开始"), this);
    m_next = new QPushButton(tr("下一台"), this);
    m_stop = new QPushButton(tr("停止"), this);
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

    m_table = new QTableWidget(0, ColCount, this);
    m_table->setHorizontalHeaderLabels(
        {tr("序号"), tr("时间"), tr("模块ID"), tr("结果"), tr("步骤"), tr("原因")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table, 1);

    auto* reports = new QHBoxLayout;
    m_csv = new QPushButton(tr("导出CSV…"), this);
    m_pdf = new QPushButton(tr("PDF报告…"), this);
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

bool BatchWindow::loadProfile(const QString& path)
{
    const BatchProfileResult loaded = BatchProfile::load(path);
    m_profilePath->setText(path);
    if (!loaded.profile) {
        m_profile.reset();
        m_profileInfo->setText(tr("配置文件有误: %1").arg(loaded.error));
        syncButtons();
        return false;
    }
    m_profile = loaded.profile;
    m_profileInfo->setText(tr("%1, %2 项参数, %3 项检测, SHA-256 %4")
                               .arg(m_profile->name)
                               .arg(m_profile->plan.writes.size())
                               .arg(m_profile->checks.size())
                               .arg(QString::fromLatin1(m_profile->sha256.left(16))));
    syncButtons();
    return true;
}

void BatchWindow::setDatabasePath(const QString& path)
{
    m_database->setText(path);
}

void BatchWindow::onBrowseProfile()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("载入配置"), QString(), tr("配置文件 (*.json)"));
    if (!path.isEmpty())
        loadProfile(path);
}

void BatchWindow::onStart()
{
    if (!m_profile || (m_runner && m_runner->isRunning()))
        return;
    // The record must be writable before the first module is touched.
    if (!m_store.open(m_database->text())) {
        showVerdict(tr("无法记录"), kFailColour, m_store.error());
        return;
    }
    if (!startPublishing())
        return;
    if (m_services.takePort)
        m_services.takePort();
    BatchRunner::Options options;
    options.factory.port = m_services.portName ? m_services.portName() : QString();
    options.factory = m_profile->factory.over(options.factory);
    m_port->setText(options.factory.port);
    m_batchId = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    m_runner =
        std::make_unique<BatchRunner>(m_clock, m_line, *m_profile, m_store,
                                      BatchContext{m_batchId, m_operator->text(), m_bench->text()}, options);
    connect(m_runner.get(), &BatchRunner::stepStarted, this, &BatchWindow::onStep);
    connect(m_runner.get(), &BatchRunner::unitFinished, this, &BatchWindow::onUnitFinished);
    m_table->setRowCount(0);
    onNext();
}

// Settings that others may read, or that name no broker, keep the batch from starting; a broker that is
// only away does not (the records wait for it).
bool BatchWindow::startPublishing()
{
    m_publisher.reset();
    if (!m_mqtt->isChecked())
        return true;
    const QString path =
        m_services.mqttSettingsPath.isEmpty() ? MqttSettings::defaultPath() : m_services.mqttSettingsPath;
    const auto resolved = MqttSettings::resolve(path, QString(), QString());
    if (const auto* failure = std::get_if<MqttFailure>(&resolved)) {
        showVerdict(tr("无法发布"), kFailColour, describe(*failure));
        return false;
    }
    m_publisher = std::make_unique<MqttPublisher>(m_clock, std::get<MqttSettings>(resolved));
    m_publisher->start();
    return true;
}

void BatchWindow::onNext()
{
    if (!m_runner || m_runner->isRunning())
        return;
    showVerdict(QStringLiteral("…"), kIdleColour, QString());
    m_runner->start();
    syncButtons();
}

void BatchWindow::onStop()
{
    if (m_runner)
        m_runner->cancel();
    m_progress->setText(tr("已停止"));
    showVerdict(QStringLiteral("—"), kIdleColour, QString());
    syncButtons();
}

void BatchWindow::onStep(BatchStep step, const QString& detail)
{
    const int unit = m_table->rowCount() + 1;
    m_progress->setText(tr("第 %1 台: %2 %3").arg(unit).arg(stepText(step), detail));
    if (step == BatchStep::Restart)
        showVerdict(tr("请重新上电"), kIdleColour, detail);
}

void BatchWindow::onUnitFinished(const UnitRecord& unit)
{
    appendRow(unit);
    if (m_publisher)
        m_publisher->publishRecord(PollPublisher::moduleName(unit.moduleId, QStringLiteral("unknown")),
                                   unitRecordJson(unit));
    const QString id = unit.moduleId ? plainText(Param::Id, *unit.moduleId) : QString();
    const QString duplicate = unit.duplicate ? tr("  该ID已记录过 (重复)") : QString();
    if (unit.pass)
        showVerdict(QStringLiteral("PASS"), kPassColour, tr("模块ID %1%2").arg(id, duplicate));
    else
        showVerdict(QStringLiteral("FAIL"), kFailColour,
                    tr("%1: %2%3").arg(stepText(unit.failedStep), unit.reason, duplicate));
    m_progress->setText(tr("第 %1 台完成; 接上下一台后按 下一台").arg(m_table->rowCount()));
    syncButtons();
}

void BatchWindow::appendRow(const UnitRecord& u)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    const QStringList cells{QString::number(row + 1),
                            u.time.toLocalTime().toString(QStringLiteral("HH:mm:ss")),
                            (u.moduleId ? plainText(Param::Id, *u.moduleId) : QStringLiteral("—")) +
                                (u.duplicate ? tr(" (重复)") : QString()),
                            u.pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
                            u.pass ? QString() : stepText(u.failedStep),
                            u.reason};
    for (int c = 0; c < ColCount; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == ColVerdict)
            item->setForeground(QColor(u.pass ? kPassColour : kFailColour));
        m_table->setItem(row, c, item);
    }
    m_table->scrollToBottom();
}

void BatchWindow::showVerdict(const QString& text, const QString& colour, const QString& reason)
{
    m_verdict->setText(text);
    m_verdict->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    m_reason->setText(reason);
}

void BatchWindow::syncButtons()
{
    const bool running = m_runner && m_runner->isRunning();
    m_start->setEnabled(m_profile.has_value() && !running);
    m_next->setEnabled(m_runner && !running);
    m_stop->setEnabled(running);
    const bool rows = m_table->rowCount() > 0;
    m_csv->setEnabled(rows && !running);
    m_pdf->setEnabled(rows && !running);
}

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(UnitCsv::write(units())) < 0 || !file.commit())
        m_progress->setText(tr("无法保存 %1: %2").arg(path, file.errorString()));
    else
        m_progress->setText(tr("已保存 %1").arg(path));
}

void BatchWindow::onExportPdf()
{
    const QString path = askPath(QStringLiteral("batch-%1.pdf").arg(m_batchId), tr("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!BatchPdfReport::write(path, units(), &error)) {
        m_progress->setText(error);
        return;
    }
    m_progress->setText(tr("已保存 %1").arg(path));
    const QUrl url = QUrl::fromLocalFile(path);
    if (m_services.openUrl)
        m_services.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}
