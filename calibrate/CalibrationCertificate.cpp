/*
 * Turns a finished calibration record into a printable A4 certificate. html() builds the whole
 * page as one string, computing the predicted errors from the record on the way, and write() lays
 * that string out as a PDF in memory and passes the bytes to OutputFile::save. The functions are
 * static and share no state, so the same record gives the same page content wherever it is drawn.
 */
#include "calibrate/CalibrationCertificate.h"

#include "fileio/OutputFile.h"

#include "calibrate/CalibrationMath.h"
#include "calibrate/CalibrationText.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace {

using CalibrationText::degrees;
using CalibrationText::settings;
using CalibrationText::signedDegrees;

// Both texts are escaped, so a "<" or "&" in them cannot break the table. The two-argument arg()
// fills both places in one pass, so a "%1" inside the label is not replaced again by the value.
QString row(const QString& label, const QString& value)
{
    return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
        .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
}

// The first arg() takes %1 and the second fills the remaining three together. A resistance of
// 10000 shows as "10000.0 Ω"; a point captured without the module's own reading shows a dash.
QString pointRow(int n, const CalibrationPoint& p)
{
    return QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3 Ω</td><td>%4</td></tr>")
        .arg(n)
        .arg(degrees(p.referenceCelsius), QString::number(p.ohms, 'f', 1),
             p.moduleCelsius ? degrees(*p.moduleCelsius) : QStringLiteral("–"));
}

} // namespace

// The time goes down to the second, so two records of one module and channel share a name only
// when they fall in the same second.
QString CalibrationCertificate::fileName(const CalibrationRecord& record)
{
    return QStringLiteral("kt70_calibration_%1_ch%2_%3.pdf")
        .arg(record.moduleId)
        .arg(record.channel)
        .arg(record.time.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString CalibrationCertificate::html(const CalibrationRecord& r)
{
    // A missing residual is spelled out in words rather than printed as zero, which would read as
    // a perfect result.
    const QString residual =
        r.residualCelsius ? signedDegrees(*r.residualCelsius) : QStringLiteral("not measured");
    const QString check = r.checkReferenceCelsius ? degrees(*r.checkReferenceCelsius) : QStringLiteral("–");
    // What the module would show for the captured resistance under the new settings, minus the
    // reference. With a computed 25.04 and a reference of 25.00 the error is +0.04, so a positive
    // figure means the module reads high. This is calculated; the residual further down is
    // measured.
    const double predicted1 =
        CalibrationMath::moduleCelsius(r.point1.ohms, r.after) - r.point1.referenceCelsius;
    const double predicted2 =
        CalibrationMath::moduleCelsius(r.point2.ohms, r.after) - r.point2.referenceCelsius;
    QString page;
    page += QStringLiteral("<h2>传感器校准证书 &nbsp; Sensor calibration certificate</h2>");
    page += QStringLiteral("<p>KT70 NTC thermistor transmitter, two-point calibration of one channel.</p>");
    page += QStringLiteral("<table cellpadding='4'>");
    page += row(QStringLiteral("Module ID"), QString::number(r.moduleId));
    page += row(QStringLiteral("Channel"), QString::number(r.channel));
    page += row(QStringLiteral("Calibrated"), r.time.toString(Qt::ISODate));
    page += QStringLiteral("</table><h3>Reference points</h3>");
    page += QStringLiteral("<table border='1' cellspacing='0' cellpadding='4'><tr><th>Point</th>"
                           "<th>Reference</th><th>Resistance</th><th>Module read (before)</th></tr>");
    page += pointRow(1, r.point1) + pointRow(2, r.point2);
    page += QStringLiteral("</table><h3>Settings</h3><table cellpadding='4'>");
    page += row(QStringLiteral("Before"), settings(r.before));
    page += row(QStringLiteral("After (read back)"), settings(r.after));
    page += row(QStringLiteral("Offset zeroes the error at"), degrees(r.zeroAtCelsius));
    page += row(QStringLiteral("Predicted error at the points"),
                QStringLiteral("%1, %2").arg(signedDegrees(predicted1), signedDegrees(predicted2)));
    page += QStringLiteral("</table><h3>Check after writing</h3><table cellpadding='4'>");
    page += row(QStringLiteral("Bath reference"), check);
    page += row(QStringLiteral("Residual (module − reference)"), residual);
    page += QStringLiteral("</table><p><br/>Checked by: ____________________ &nbsp; Date: ____________</p>");
    return page;
}

bool CalibrationCertificate::write(const CalibrationRecord& record, const QString& path, QString* error)
{
    // Drawn in memory first, then saved whole: a failed save leaves an earlier certificate as it was.
    QByteArray pdf;
    {
        // The inner scope destroys the document, the writer and the buffer, in that order, before
        // the bytes are looked at, so nothing still writes into pdf when it is saved.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("KT70 calibration certificate"));
        writer.setCreator(QStringLiteral("kt70tool"));
        QTextDocument document;
        // The heading holds Chinese characters, hence a font that covers them; Qt substitutes
        // another when it is not installed.
        document.setDefaultFont(QFont(QStringLiteral("Noto Sans CJK SC"), 11));
        document.setHtml(html(record));
        document.print(&writer);
    }
    // Caught before saving, so that an empty result does not replace an earlier certificate.
    if (pdf.isEmpty()) {
        if (error)
            *error = QStringLiteral("cannot write %1: the page could not be drawn").arg(path);
        return false;
    }
    return OutputFile::save(path, pdf, error);
}
