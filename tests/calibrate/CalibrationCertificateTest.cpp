// The certificate page: what it says, one page of PDF, and a file it cannot write.
#include "calibrate/CalibrationCertificate.h"
#include "calibrate/CalibrationText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Supplies one complete calibration as input for the page, the file name and the PDF. Both points
// belong to the module named in the record and were taken before its time, ten minutes and one
// minute earlier.
CalibrationRecord record()
{
    CalibrationRecord r;
    r.time = QDateTime(QDate(2026, 12, 31), QTime(9, 15, 2));
    r.moduleId = 23100;
    r.channel = 2;
    r.point1 = {0.0, 35722.0, -1.14, 23100, false, r.time.addSecs(-600)};
    r.point2 = {50.0, 3409.0, 51.36, 23100, false, r.time.addSecs(-60)};
    r.before = {3950, 0};
    // The offset counts tenths of a degree, so -3 must appear on the page as -0.3 °C.
    r.after = {4147, -3};
    r.zeroAtCelsius = 25.0;
    r.checkReferenceCelsius = 50.0;
    // Small enough to round to zero at two decimals, so the page has to print +0.00 and not -0.00.
    r.residualCelsius = -0.004;
    return r;
}

TEST(CalibrationCertificateTest, SaysWhatWasCalibratedAndHow)
{
    const QString page = CalibrationCertificate::html(record());
    // Fragments that run across the cell markup tie a label to its value; a bare 2 could match
    // anywhere on the page.
    for (const char* text : {"Module ID</td><td>23100", "Channel</td><td>2", "<td>35722.0 Ω</td>",
                             "<td>51.36 °C</td>", "B 3950, offset 0.0 °C", "B 4147, offset -0.3 °C",
                             "Residual (module − reference)</td><td>+0.00 °C"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(CalibrationCertificate::fileName(record()),
              QStringLiteral("kt70_calibration_23100_ch2_20261231-091502.pdf"));

    // Without a residual the page must say so instead of showing a number, even though the check
    // reference is still set.
    CalibrationRecord unchecked = record();
    unchecked.residualCelsius.reset();
    EXPECT_TRUE(CalibrationCertificate::html(unchecked).contains(QStringLiteral("not measured")));
}

TEST(CalibrationCertificateTest, WritesOnePageOfPdfOrSaysWhyNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.pdf"));
    ASSERT_TRUE(CalibrationCertificate::write(record(), path));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // The page tree of a PDF gives its number of pages as /Count.
    EXPECT_TRUE(bytes.contains("/Count 1")) << "one page";

    QString error;
    // The parent folder is missing, so write returns false and its message names the path.
    EXPECT_FALSE(CalibrationCertificate::write(record(), dir.filePath(QStringLiteral("no/such/folder/c.pdf")),
                                               &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no/such/folder"))) << qPrintable(error);
}

TEST(CalibrationTextTest, SignedDegreesNeverShowNegativeZero)
{
    // The sign follows the rounded value: -0.004 becomes 0.00 and takes a plus, while -0.006
    // becomes 0.01 and keeps its minus.
    EXPECT_EQ(CalibrationText::signedDegrees(-0.004), QStringLiteral("+0.00 °C"));
    EXPECT_EQ(CalibrationText::signedDegrees(-0.006), QStringLiteral("-0.01 °C"));
    EXPECT_EQ(CalibrationText::signedDegrees(0.034), QStringLiteral("+0.03 °C"));
    EXPECT_EQ(CalibrationText::degrees(-1.14), QStringLiteral("-1.14 °C"));
}

} // namespace
