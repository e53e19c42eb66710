/*
 * Looks up one module's history in the store and shows it as a table and a chart. A typed ID and
 * an ID read from the port both end in showModule(), the one place that sets m_moduleId and
 * m_events and refills the views from them. Table row N stands for m_events[N], and opening a file
 * relies on that. writePdf() takes its texts back from the table, so fillTable() must have run for
 * the events shown.
 */
#include "history/window/HistoryWindow.h"

#include "device/DeviceClient.h"
#include "device/RegisterMap.h"
#include "device/TransactionEngine.h"
#include "history/HistoryCsv.h"
#include "history/HistoryStore.h"
#include "history/window/HistoryChart.h"
#include "history/window/HistoryPdf.h"
#include "toolkit/LineLender.h"
#include "toolkit/SettledGiveBack.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace {

const QColor kPass(0xd8, 0xf0, 0xd8);
const QColor kFail(0xf6, 0xd0, 0xd0);
// A run that judged nothing in amber, as the chamber window shows it: never read as a pass.
const QColor kNotJudged(0xf6, 0xe4, 0xc0);

// The order is shared with kHeaders and the cells in fillTable(): a column moved or added here
// must change in both, or texts land under the wrong heading. ColumnCount stays last, since it
// sizes the header array and bounds the cell loops.
enum Column { Time, Kind, Verdict, Tool, Who, Values, File, Summary, ColumnCount };

// Only marked for translation here; tr() runs at each use, so a language change takes effect. The
// context must stay "HistoryWindow", where tr() looks the texts up.
constexpr std::array<const char*, ColumnCount> kHeaders = {
    QT_TRANSLATE_NOOP("HistoryWindow", "时间"),   QT_TRANSLATE_NOOP("HistoryWindow", "类型"),
    QT_TRANSLATE_NOOP("HistoryWindow", "结果"),   QT_TRANSLATE_NOOP("HistoryWindow", "工具"),
    QT_TRANSLATE_NOOP("HistoryWindow", "操作员"), QT_TRANSLATE_NOOP("HistoryWindow", "数值 (原值>写入>读回)"),
    QT_TRANSLATE_NOOP("HistoryWindow", "文件"),   QT_TRANSLATE_NOOP("HistoryWindow", "说明"),
};

} // namespace

QString HistoryWindow::kindText(HistoryKind kind)
{
    switch (kind) {
    case HistoryKind::BatchConfigured:
        return tr("批量配置");
    case HistoryKind::Calibrated:
        return tr("校准");
    case HistoryKind::ChamberRun:
        return tr("多模块测试");
    case HistoryKind::SoakRun:
        return tr("老化测试");
    case HistoryKind::Written:
        return tr("手动写入");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind has no case.
    return QString();
}

HistoryWindow::HistoryWindow(Clock& clock, LineLender& lender, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_clock(clock), m_lender(lender), m_services(std::move(services))
{
    setObjectName(QStringLiteral("HistoryWindow"));
    resize(1100, 700);
    m_id = new QLineEdit;
    m_id->setObjectName(QStringLiteral("moduleId"));
    m_id->setPlaceholderText(QStringLiteral("0x5A3C / 23100"));
    m_id->setMaximumWidth(160);
    m_search = new QPushButton;
    m_search->setObjectName(QStringLiteral("cmdSearch"));
    m_readId = new QPushButton;
    m_readId->setObjectName(QStringLiteral("cmdReadId"));
    m_open = new QPushButton;
    m_open->setObjectName(QStringLiteral("cmdOpenFile"));
    m_export = new QPushButton;
    m_export->setObjectName(QStringLiteral("cmdExportPdf"));
    // Both start disabled: export waits for a module with events, opening for a selected row whose
    // file exists.
    m_open->setEnabled(false);
    m_export->setEnabled(false);
    auto* top = new QHBoxLayout;
    top->addWidget(m_id);
    for (QPushButton* b : {m_search, m_readId, m_open, m_export})
        top->addWidget(b);
    top->addStretch();

    m_table = new QTableWidget(0, ColumnCount);
    m_table->setObjectName(QStringLiteral("timeline"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_chart = new HistoryChart;
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(m_table);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addWidget(m_status);

    connect(m_search, &QPushButton::clicked, this, &HistoryWindow::onSearch);
    connect(m_id, &QLineEdit::returnPressed, this, &HistoryWindow::onSearch);
    connect(m_readId, &QPushButton::clicked, this, &HistoryWindow::onReadId);
    connect(m_open, &QPushButton::clicked, this, &HistoryWindow::onOpenFile);
    connect(m_export, &QPushButton::clicked, this, &HistoryWindow::onExport);
    // The disk is asked at each selection, so the button follows whether the file is there now.
    // Without a current row currentRow() is -1, hence the lower bound.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = m_table->currentRow();
        m_open->setEnabled(row >= 0 && row < m_events.size() && QFileInfo::exists(m_events[row].filePath));
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { onOpenFile(); });
    // Last, because it sets texts on the buttons, the table and the chart, which must exist by
    // then.
    retranslate();
}

// Defined here, where DeviceClient and TransactionEngine are complete types, as their unique_ptr
// members need. m_client is declared after m_engine and so is destroyed before it.
HistoryWindow::~HistoryWindow() = default;

QString HistoryWindow::databasePath() const
{
    return m_services.historyPath.isEmpty() ? HistoryStore::defaultPath() : m_services.historyPath;
}

void HistoryWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void HistoryWindow::retranslate()
{
    setWindowTitle(tr("模块档案"));
    m_search->setText(tr("查询"));
    m_readId->setText(tr("读取端口上的模块"));
    m_open->setText(tr("打开文件"));
    m_export->setText(tr("导出 PDF"));
    QStringList headers;
    for (const char* h : kHeaders)
        headers << tr(h);
    m_table->setHorizontalHeaderLabels(headers);
    m_chart->retranslate();
    // The kind column holds translated text, so the rows are rebuilt from m_events, without asking
    // the store again.
    if (!m_events.isEmpty())
        fillTable();
}

QString HistoryWindow::statusText() const
{
    return m_status->text();
}

void HistoryWindow::say(const QString& text, bool problem)
{
    m_status->setText(text);
    // An empty style sheet takes back the red of an earlier problem.
    m_status->setStyleSheet(problem ? QStringLiteral("color: #c00000;") : QString());
}

// A malformed ID or a store that fails to open returns before m_events changes, so the earlier
// history stays on screen. An ID without events does replace it: table and chart go empty, export
// is disabled and the result is false.
bool HistoryWindow::showModule(const QString& idText)
{
    const std::optional<quint16> id = parseModuleId(idText);
    if (!id) {
        say(tr("模块 ID 为 0..65535, 十进制或 0x5A3C: \"%1\"").arg(idText), true);
        return false;
    }
    m_id->setText(moduleIdText(*id));
    HistoryStore store;
    const QString path = databasePath();
    QVector<HistoryEvent> events;
    // A database file that does not exist counts as an empty history, not as an error, and is not
    // opened at all.
    if (QFileInfo::exists(path)) {
        if (!store.open(path)) {
            say(store.error(), true);
            return false;
        }
        HistoryFilter filter;
        filter.moduleId = id;
        events = store.events(filter);
    }
    m_moduleId = id;
    m_events = events;
    fillTable();
    m_chart->setEvents(m_events);
    m_export->setEnabled(!m_events.isEmpty());
    if (m_events.isEmpty()) {
        say(tr("模块 %1 没有档案").arg(moduleIdShown(*id)), true);
        return false;
    }
    say(tr("模块 %1: %2 条记录").arg(moduleIdShown(*id)).arg(m_events.size()));
    return true;
}

void HistoryWindow::fillTable()
{
    m_table->setRowCount(int(m_events.size()));
    for (int row = 0; row < m_events.size(); ++row) {
        const HistoryEvent& e = m_events[row];
        // In the order of Column. The time gets a fixed UTC offset first, so that the t in the
        // format prints that offset and not a zone's abbreviation. trimmed() removes the space
        // join() leaves when one of the two parts is empty.
        const QStringList cells = {
            e.time.toOffsetFromUtc(e.time.offsetFromUtc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t")),
            kindText(e.kind),
            e.verdict,
            QStringList({e.tool, e.toolVersion}).join(QLatin1Char(' ')).trimmed(),
            QStringList({e.operatorName, e.bench}).join(QLatin1Char(' ')).trimmed(),
            HistoryCsv::valuesText(e.values),
            e.filePath,
            e.summary,
        };
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The verdict is compared as stored, untranslated. One that is none of these three,
            // such as an empty one, leaves the row without a colour.
            if (e.verdict == QLatin1String("PASS"))
                item->setBackground(kPass);
            else if (e.verdict == QLatin1String("FAIL"))
                item->setBackground(kFail);
            else if (e.verdict == QLatin1String("NOT JUDGED"))
                item->setBackground(kNotJudged);
            m_table->setItem(row, c, item);
        }
    }
    m_table->resizeColumnsToContents();
}

void HistoryWindow::onSearch()
{
    showModule(m_id->text());
}

// One question on the borrowed port: the module's ID, then the port goes back to the main window.
void HistoryWindow::onReadId()
{
    m_engine.reset(); // a give-back still waiting goes now, before the line is borrowed again
    QString why;
    Line* line = m_lender.borrow(&why);
    if (!line) {
        say(tr("无法读取模块 ID: %1").arg(why), true);
        return;
    }
    // Off until the line has gone back, so that a second click cannot replace the engine while its
    // question is running.
    m_readId->setEnabled(false);
    m_engine = std::make_unique<TransactionEngine>(*line, m_clock);
    m_client = std::make_unique<DeviceClient>(*m_engine, m_lender.settings().station);
    // The answer is handled in a queued call, because m_client.reset() must not destroy the client
    // inside its own callback. With this window as the context, Qt drops the call if the window is
    // gone by then.
    m_client->identify([this](const ReadResult& r) {
        const std::optional<Reading> id = r.find(Param::Id);
        const QString failure = r.outcome.ok() ? QString() : describe(r.outcome);
        // The engine is done with the line: it goes back before anything else, once a reply it still
        // owes can no longer come; the button waits for it.
        QMetaObject::invokeMethod(
            this,
            [this, id, failure] {
                m_client.reset();
                giveBackWhenSettled(*m_engine, m_lender, [this] { m_readId->setEnabled(true); });
                if (!id) {
                    say(tr("无法读取模块 ID: %1").arg(failure), true);
                    return;
                }
                // The raw value takes the same path as typed text: 0x5A3C arrives as "23100".
                showModule(QString::number(id->raw));
            },
            Qt::QueuedConnection);
    });
}

void HistoryWindow::onOpenFile()
{
    // Checked again here, since a double-click comes without the button's check.
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_events.size())
        return;
    const QUrl url = QUrl::fromLocalFile(m_events[row].filePath);
    const bool opened = m_services.openUrl ? m_services.openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened)
        say(tr("无法打开 %1").arg(m_events[row].filePath), true);
}

void HistoryWindow::onExport()
{
    if (!m_moduleId)
        return;
    const QString suggested = QStringLiteral("kt70_history_%1.pdf").arg(moduleIdText(*m_moduleId));
    const QString path = m_services.savePath ? m_services.savePath(suggested)
                                             : QFileDialog::getSaveFileName(this, tr("导出 PDF"), suggested,
                                                                            QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // A failure has been said by writePdf() already, so only success is said here.
    if (writePdf(path))
        say(tr("已导出 %1").arg(path));
}

bool HistoryWindow::writePdf(const QString& path)
{
    QString error;
    QStringList headers;
    for (const char* h : kHeaders)
        headers << tr(h);
    QList<QStringList> rows;
    // Reading the cells back gives the PDF the same texts and order as the window. item() is null
    // for a cell never set, so this relies on fillTable() filling every column of each row.
    for (int r = 0; r < m_table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < ColumnCount; ++c)
            row << m_table->item(r, c)->text();
        rows << row;
    }
    // grab() renders the chart widget at its present size, so resizing the window changes the
    // picture handed to the PDF.
    const HistoryPdf::Page page{tr("模块档案 %1").arg(m_moduleId ? moduleIdText(*m_moduleId) : QString()),
                                headers, rows, m_chart->grab().toImage()};
    if (HistoryPdf::write(page, path, &error))
        return true;
    say(tr("PDF 未保存: %1").arg(error), true);
    return false;
}
