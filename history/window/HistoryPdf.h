#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// One module's history as a PDF: the title, the timeline as a table and the plot of its errors, on A4
// landscape pages.
namespace HistoryPdf {

struct Page {
    QString title;
    QStringList headers;
    QList<QStringList> rows;
    QImage chart;
};

// The page as HTML (the chart as the image "chart.png"), for the PDF and for tests that read it.
QString html(const Page& page);
// False, with the reason, when the file cannot be written.
bool write(const Page& page, const QString& path, QString* error);

} // namespace HistoryPdf
