/*
 * Makes the PDF report of a batch in two stages. lines() turns the records into a flat list of
 * styled text lines: the heading, then the counts and failures from one BatchSummary. write() has
 * draw() set that list on A4 pages, and draw() alone deals with coordinates, wrapping and page
 * breaks, so a change of wording needs no change of layout.
 */
#include "batch/window/BatchPdfReport.h"

#include "batch/BatchSummary.h"

#include "device/RegisterMap.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

using Lines = QVector<BatchPdfReport::Line>;

constexpr int kResolution = 300; // dots per inch of the page's coordinates
constexpr int kMargin = 150;     // half an inch
// In dots like the margin: 60 at 300 per inch is 0.2 inch. A higher kResolution alone would shrink
// both on paper.
constexpr int kGap = 60;
const QString kFont = QStringLiteral("Noto Sans CJK SC");
const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString idText(const UnitRecord& u)
{
    return u.moduleId ? plainText(Param::Id, *u.moduleId) : QStringLiteral("—");
}

void header(Lines& out, const QVector<UnitRecord>& units)
{
    out.push_back({QStringLiteral("KT70 批量配置报告"), 18, true, false});
    // Returns before first() and last(), which need a non-empty vector. The counts and the failure
    // list still follow.
    if (units.isEmpty()) {
        out.push_back({QStringLiteral("本批次没有记录。"), 10, false, false});
        return;
    }
    // The first unit speaks for the whole batch: its profile, operator and bench are printed even
    // if later units differ. The time span runs from first to last in list order, so the units
    // must come in the order they ran.
    const UnitRecord& first = units.first();
    out.push_back({QStringLiteral("批次 %1").arg(first.batchId), 10, false, false});
    out.push_back({QStringLiteral("配置 %1").arg(first.profileName), 10, false, false});
    out.push_back({QStringLiteral("SHA-256 %1").arg(first.profileHash), 8, false, false});
    out.push_back(
        {QStringLiteral("操作员 %1    工位 %2").arg(first.operatorName, first.bench), 10, false, false});
    out.push_back({QStringLiteral("时间 %1 至 %2 (UTC)")
                       .arg(first.time.toUTC().toString(kTime), units.last().time.toUTC().toString(kTime)),
                   10, false, false});
}

void counts(Lines& out, const BatchSummary& s)
{
    out.push_back({QStringLiteral("总数 %1    合格 %2    不合格 %3    合格率 %4 %")
                       .arg(s.units)
                       .arg(s.passed)
                       .arg(s.failed)
                       .arg(s.yieldPercent(), 0, 'f', 1),
                   13, true, true});
    if (s.duplicates > 0)
        out.push_back({QStringLiteral("重复ID %1 台").arg(s.duplicates), 10, false, false});
}

void failures(Lines& out, const BatchSummary& s)
{
    out.push_back({QStringLiteral("不合格清单"), 13, true, true});
    if (s.failures.isEmpty())
        out.push_back({QStringLiteral("无"), 10, false, false});
    for (const UnitRecord& u : s.failures) {
        // The texts go in through one arg() call, which fills its markers in a single pass: a "%2"
        // inside a reason is printed as it is, not replaced.
        out.push_back(
            {QStringLiteral("#%1  %2  ID %3  步骤 %4: %5%6")
                 .arg(u.rowId)
                 .arg(u.time.toUTC().toString(QStringLiteral("HH:mm:ss")), idText(u), stepName(u.failedStep),
                      u.reason, u.duplicate ? QStringLiteral("  (重复ID)") : QString()),
             10, false, false});
    }
}

// Top to bottom, a new page when the next line would not fit.
void draw(QPdfWriter& pdf, const Lines& lines)
{
    QPainter painter(&pdf);
    const int width = pdf.width() - 2 * kMargin;
    int y = kMargin;
    for (const BatchPdfReport::Line& line : lines) {
        QFont font(kFont, line.pointSize);
        font.setBold(line.bold);
        painter.setFont(font);
        // Measured for the PDF device, so heights come in the page's dots; screen metrics would
        // not match what is drawn.
        const QFontMetrics metrics(font, &pdf);
        // The height of 100000 is just room to spare: the width forces the wrapping, and the box
        // returned has the height needed. Wrapping anywhere also breaks a long hash that has no
        // spaces.
        const QRect box = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWrapAnywhere, line.text);
        y += line.gapBefore ? kGap : 0;
        // The gap is already in y, and is dropped when a new page starts. On a page 3000 high the
        // limit is 2850: a box of 50 at 2790 fits, but with a gap it would end at 2900 and moves
        // to the next page, at y = 150.
        if (y + box.height() > pdf.height() - kMargin) {
            pdf.newPage();
            y = kMargin;
        }
        painter.drawText(QRect(kMargin, y, width, box.height()), Qt::TextWrapAnywhere, line.text);
        y += box.height() + metrics.height() / 4;
    }
}

} // namespace

namespace BatchPdfReport {

QVector<Line> lines(const QVector<UnitRecord>& units)
{
    Lines out;
    const BatchSummary summary = BatchSummary::of(units);
    header(out, units);
    counts(out, summary);
    failures(out, summary);
    return out;
}

bool write(const QString& path, const QVector<UnitRecord>& units, QString* error)
{
    // QPdfWriter says nothing when it cannot write; find out first.
    QFile probe(path);
    // Opening for writing creates the file, or empties one already there.
    if (!probe.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, probe.errorString());
        return false;
    }
    probe.close();
    QPdfWriter pdf(path);
    // Size and resolution are set before draw(), which takes its width and page limit from them.
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(kResolution);
    pdf.setTitle(QStringLiteral("KT70 批量配置报告"));
    pdf.setCreator(QStringLiteral("kt70tool"));
    draw(pdf, lines(units));
    return true;
}

} // namespace BatchPdfReport
