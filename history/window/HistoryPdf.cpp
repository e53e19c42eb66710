/*
 * Lays a title, a table and an optional chart out as HTML and prints that to a landscape A4 PDF
 * through a QTextDocument. The texts are escaped on the way in, so a "<" in a cell shows as
 * itself.
 */
#include "history/window/HistoryPdf.h"

#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

namespace HistoryPdf {

QString html(const Page& page)
{
    QString out = QStringLiteral("<h2>%1</h2><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>")
                      .arg(page.title.toHtmlEscaped());
    for (const QString& h : page.headers)
        out += QStringLiteral("<th>%1</th>").arg(h.toHtmlEscaped());
    out += QStringLiteral("</tr>");
    for (const QStringList& row : page.rows) {
        out += QStringLiteral("<tr>");
        for (const QString& cell : row)
            out += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
        out += QStringLiteral("</tr>");
    }
    out += QStringLiteral("</table>");
    // chart.png is no file on disk but the name under which write registers the image, so both
    // places have to use the same one.
    if (!page.chart.isNull())
        out += QStringLiteral("<p><img src=\"chart.png\" width=\"900\"></p>");
    return out;
}

bool write(const Page& page, const QString& path, QString* error)
{
    // QPdfWriter says nothing when it cannot write; find out first.
    QFile probe(path);
    // Opening for writing creates the file or empties an existing one, even before the PDF is
    // written.
    if (!probe.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, probe.errorString());
        return false;
    }
    probe.close();
    QPdfWriter pdf(path);
    pdf.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12)));
    pdf.setTitle(page.title);
    pdf.setCreator(QStringLiteral("kt70tool"));
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart.png")), page.chart);
    doc.setHtml(html(page));
    // Measured in the writer's own pixels, so that pages break at its printable area.
    doc.setPageSize(pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
    doc.print(&pdf);
    return true;
}

} // namespace HistoryPdf
