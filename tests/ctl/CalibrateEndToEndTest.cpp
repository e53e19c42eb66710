// kt70ctl calibrate, the built binary, against the simulated module with a sensor whose true B is 5 %
// above the module's configured 3950: two baths, apply, and the module then reads the baths.
#include "tests/ctl/CtlRun.h"
#include "tests/support/SimProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the calibration as a user would, with separate kt70ctl processes talking to one simulated
// module. SetUp starts the simulator and then the runner; bath() sets the simulated temperature,
// calibrate() runs one step and read() fetches values from the module. Captured points pass from
// one process to the next through the state folder in files, so the order of the steps matters:
// two captures in different baths, then apply. Each test has its own simulator and folder, so no
// points or log rows carry over.
class CalibrateEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The true B is 3950 * 1.05 = 4147.5. Channel 1 starts at 0.0, so the first capture needs
        // no bath() call. A failed start is fatal here, and googletest then skips the test body.
        ASSERT_TRUE(sim.start({QStringLiteral("--com"), QStringLiteral("4"), QStringLiteral("--no-drift"),
                               QStringLiteral("--sensor"), QStringLiteral("1:10000:4147.5"),
                               QStringLiteral("--ch1"), QStringLiteral("0.0")}))
            << qPrintable(sim.errorString());
        ctl = std::make_unique<CtlRun>(sim.overrideDir());
    }

    // kt70ctl calibrate with these words, the simulator's port, a short stability window and private
    // state and log files.
    CtlRun::Result calibrate(const QStringList& words)
    {
        // The caller's words go first, so the action directly follows "calibrate". Four samples at
        // 100 ms keep a capture short, and 5 s bounds one that does not settle.
        return ctl->run(QStringList{QStringLiteral("calibrate")} + words +
                        QStringList{QStringLiteral("--port"), QStringLiteral("COM%1").arg(sim.comNumber()),
                                    QStringLiteral("--samples"), QStringLiteral("4"),
                                    QStringLiteral("--interval"), QStringLiteral("100ms"),
                                    QStringLiteral("--time-limit"), QStringLiteral("5s"),
                                    QStringLiteral("--state"), files.path(),
                                    QStringLiteral("--calibration-log"), logPath()});
    }

    QJsonObject read(const QStringList& params)
    {
        const CtlRun::Result r =
            ctl->run(QStringList{QStringLiteral("read"), QStringLiteral("--json")} + params +
                     QStringList{QStringLiteral("--port"), QStringLiteral("COM%1").arg(sim.comNumber())});
        // A function that returns a value cannot use ASSERT, so a failed run is recorded and the
        // caller goes on with what the output parses to, an empty object if it is not JSON.
        EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }

    void bath(double celsius)
    {
        // One decimal gives "bath 1 50.0" for 50, and the simulator must echo the command after
        // "ok". A mismatch leaves this helper but not the calling test.
        const QString command = QStringLiteral("bath 1 %1").arg(celsius, 0, 'f', 1);
        ASSERT_EQ(sim.command(command), QStringLiteral("ok ") + command);
    }

    // The fixture does not create this file, so finding it means that a calibrate run wrote it.
    QString logPath() const { return files.filePath(QStringLiteral("calibration.csv")); }

    SimProcess sim;
    std::unique_ptr<CtlRun> ctl;
    QTemporaryDir files;
};

std::string describeRun(const CtlRun::Result& r)
{
    // The last two texts go in with one arg() call, so a "%3" that happens to be in stdout is not
    // taken for a place to fill.
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

TEST_F(CalibrateEndToEnd, TwoBathsThenApplyBringTheReadingOntoBothBaths)
{
    // Before: B 3950 reads the 0 °C bath as -1.14 °C.
    EXPECT_NEAR(read({QStringLiteral("ch1-fine")}).value("ch1-fine").toDouble(), -1.14, 0.02);
    const CtlRun::Result first =
        calibrate({QStringLiteral("capture"), QStringLiteral("--ref"), QStringLiteral("0.0")});
    ASSERT_EQ(first.exitCode, 0) << describeRun(first);
    // The resistance follows from the sensor, not from the module's B: 10000 * exp(4147.5 *
    // (1/273.15 - 1/298.15)) = 35722 Ω. Turned back with B 3950, the same resistance gives the
    // -1.14 °C read above.
    EXPECT_TRUE(first.out.contains(QStringLiteral("35722.0 Ω"))) << qPrintable(first.out);
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("channel 1 of module 23100 (0x5A3C): captured ")))
        << qPrintable(first.out);
    bath(50.0);
    const CtlRun::Result second =
        calibrate({QStringLiteral("capture"), QStringLiteral("--ref"), QStringLiteral("50.0")});
    ASSERT_EQ(second.exitCode, 0) << describeRun(second);
    // Two points after the second process shows that the first one's point was kept in the state
    // folder.
    EXPECT_TRUE(second.out.contains(QStringLiteral("2 point(s) kept"))) << qPrintable(second.out);

    const CtlRun::Result shown = calibrate({QStringLiteral("show")});
    ASSERT_EQ(shown.exitCode, 0) << describeRun(shown);
    EXPECT_TRUE(shown.out.contains(QStringLiteral("(now B 3950, offset 0.0 °C)"))) << qPrintable(shown.out);

    const QString certificate = files.filePath(QStringLiteral("certificate.pdf"));
    const CtlRun::Result applied =
        calibrate({QStringLiteral("apply"), QStringLiteral("--certificate"), certificate});
    ASSERT_EQ(applied.exitCode, 0) << describeRun(applied);
    std::cout << applied.out.toStdString();
    // The bath still stands at 50 °C from the second capture, so that is where apply measures
    // again. Moving the bath before apply would change this line.
    EXPECT_TRUE(applied.out.contains(QStringLiteral("re-measured at 50.00 °C"))) << qPrintable(applied.out);

    const QJsonObject after =
        read({QStringLiteral("b1"), QStringLiteral("offset1"), QStringLiteral("ch1-fine")});
    // The value is read as a whole number, so a perfect fit is already 0.5 away from 4147.5.
    EXPECT_NEAR(after.value("b1").toInt(), 4147.5, 1.0);
    EXPECT_DOUBLE_EQ(after.value("offset1").toDouble(), 0.0);
    const double at50 = after.value("ch1-fine").toDouble();
    bath(0.0);
    // The 0 °C bath is read again after the write, because a fit that is right at 50 °C could
    // still be wrong at the other end.
    const double at0 = read({QStringLiteral("ch1-fine")}).value("ch1-fine").toDouble();
    std::cout << "residuals after calibration: at 50 °C " << at50 - 50.0 << " °C, at 0 °C " << at0 << " °C\n";
    EXPECT_NEAR(at50, 50.0, 0.05);
    EXPECT_NEAR(at0, 0.0, 0.05);

    // The record: the log's header and one row, and the certificate.
    QFile log(logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Module and channel, then each bath with its resistance, then the B and offset from before
    // the write. At 50 °C the sensor has 10000 * exp(4147.5 * (1/323.15 - 1/298.15)) = 3409 Ω.
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral(",23100,1,0.00,35722.0,50.00,3409.0,3950,0.0,")))
        << qPrintable(lines.at(1));
    QFile pdf(certificate);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 1000);

    // clear forgets the points; apply then has nothing to work with.
    EXPECT_EQ(calibrate({QStringLiteral("clear")}).exitCode, 0);
    const CtlRun::Result empty = calibrate({QStringLiteral("apply")});
    EXPECT_EQ(empty.exitCode, 1) << describeRun(empty);
    EXPECT_TRUE(empty.err.contains(QStringLiteral("two captured points are needed")))
        << qPrintable(empty.err);
}

// Drives three refusals in one session, baths too close, a sensor fault and a reading that does
// not settle, then reads the module to see that B and offset are as before.
TEST_F(CalibrateEndToEnd, RefusalsSayWhyAndWriteNothing)
{
    ASSERT_EQ(calibrate({QStringLiteral("capture"), QStringLiteral("--ref"), QStringLiteral("0.0")}).exitCode,
              0);
    // 5 K from the first bath, half of the 10 K that apply asks for. Both captures succeed; the
    // refusal belongs to apply.
    bath(5.0);
    ASSERT_EQ(calibrate({QStringLiteral("capture"), QStringLiteral("--ref"), QStringLiteral("5.0")}).exitCode,
              0);
    const CtlRun::Result close = calibrate({QStringLiteral("apply")});
    EXPECT_EQ(close.exitCode, 1) << describeRun(close);
    EXPECT_TRUE(
        close.err.contains(QStringLiteral("refused: the two reference temperatures are less than 10 K "
                                          "apart; nothing written")))
        << qPrintable(close.err);

    ASSERT_EQ(sim.command(QStringLiteral("fault 1 on")), QStringLiteral("ok fault 1 on"));
    const CtlRun::Result fault =
        calibrate({QStringLiteral("capture"), QStringLiteral("--ref"), QStringLiteral("50")});
    EXPECT_EQ(fault.exitCode, 1) << describeRun(fault);
    EXPECT_TRUE(fault.err.contains(QStringLiteral("sensor fault"))) << qPrintable(fault.err);
    // The fault has to be off before the noise goes on, or the next capture would meet both and
    // not show which one stopped it.
    ASSERT_EQ(sim.command(QStringLiteral("fault 1 off")), QStringLiteral("ok fault 1 off"));

    // Noise far above the threshold: the capture gives up at its time limit.
    ASSERT_EQ(sim.command(QStringLiteral("noise 1 0.5")), QStringLiteral("ok noise 1 0.5"));
    // Called without calibrate(), which would add its own 5 s limit and its sample count. The
    // state folder is the same.
    const CtlRun::Result noisy =
        ctl->run({QStringLiteral("calibrate"), QStringLiteral("capture"), QStringLiteral("--ref"),
                  QStringLiteral("5"), QStringLiteral("--port"), QStringLiteral("COM%1").arg(sim.comNumber()),
                  QStringLiteral("--interval"), QStringLiteral("100ms"), QStringLiteral("--time-limit"),
                  QStringLiteral("1s"), QStringLiteral("--state"), files.path()});
    EXPECT_EQ(noisy.exitCode, 1) << describeRun(noisy);
    EXPECT_TRUE(noisy.err.contains(QStringLiteral("did not become stable"))) << qPrintable(noisy.err);

    const QJsonObject after = read({QStringLiteral("b1"), QStringLiteral("offset1")});
    EXPECT_EQ(after.value("b1").toInt(), 3950);
    EXPECT_DOUBLE_EQ(after.value("offset1").toDouble(), 0.0);
    // calibrate() named this log in the refused apply as well, so its absence shows that no record
    // was started.
    EXPECT_FALSE(QFile::exists(logPath()));
}

} // namespace
