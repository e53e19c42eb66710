// The window "传感器校准" offscreen, on the virtual clock, against the simulator's register model on a
// scripted line lent as the main window lends its port.
#include "calibrate/window/CalibrationWindow.h"

#include "calibrate/CalibrationCertificate.h"
#include "calibrate/CalibrationHistory.h"
#include "calibrate/window/ErrorCurveChart.h"
#include "history/HistoryStore.h"
#include "tests/calibrate/CalibrationRig.h"
#include "toolkit/LineLender.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Works the calibration window as a user would, by finding its widgets by object name, clicking
// them and reading its labels, while the simulated module answers on the rig's line. The Window
// fixture builds the window on the rig's virtual clock, so polls, settling and timeouts happen
// only inside advance calls. RigLender stands between the two: it can refuse the line, and it
// records whether the line is out on loan. Results are checked on the labels and also where they
// land: the module's registers, the CSV log, the history database and the certificate PDF.
class RigLender : public LineLender {
public:
    explicit RigLender(CalibrationRig& rig) : m_rig(rig) {}
    Line* borrow(QString* why) override
    {
        // A refusal must fill in the reason, because the window shows it to the user. The flag
        // lent stays false.
        if (!portOpen) {
            *why = QStringLiteral("请先在主窗口打开串口");
            return nullptr;
        }
        lent = true;
        return &m_rig.line;
    }
    void giveBack() override { lent = false; }
    bool reconnect() override { return true; }
    PortSettings settings() const override { return m_rig.line.settings(); }

    bool portOpen = true;
    bool lent = false;

private:
    CalibrationRig& m_rig;
};

// Gives each test a fresh rig, lender, temporary folder and visible window. URLs the window wants
// opened are collected in opened, so no viewer starts during a test.
class Window : public ::testing::Test {
protected:
    Window()
    {
        CalibrationWindow::Services services;
        services.logPath = dir.filePath(QStringLiteral("log.csv"));
        services.openUrl = [this](const QUrl& url) { opened.push_back(url); };
        // Wall time is 09:00 plus the virtual milliseconds elapsed, which makes the timestamp in
        // the certificate's file name predictable.
        services.now = [this] {
            return QDateTime(QDate(2026, 12, 31), QTime(9, 0)).addMSecs(rig.clock.now());
        };
        window = std::make_unique<CalibrationWindow>(rig.clock, lender, services);
        window->show();
    }

    template <typename T> T* find(const char* name) const
    {
        // The names are Qt object names, so renaming a widget in the window breaks these tests at
        // run time and not at compile time.
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QString text(const char* label) const { return find<QLabel>(label)->text(); }
    void click(const char* button) { find<QPushButton>(button)->click(); }

    // The bath moves, the window fills with its readings and settles.
    void settleAt(double bath)
    {
        rig.module.setBath(0, bath); // the model counts channels from 0
        rig.clock.advance(6000);
        // The first capture button serves as the sign of a stable window for both points; the
        // label in the message tells why it is not.
        ASSERT_TRUE(find<QPushButton>("cmdCapture1")->isEnabled()) << qPrintable(text("lblStable"));
    }

    CalibrationRig rig;
    RigLender lender{rig};
    QTemporaryDir dir;
    std::vector<QUrl> opened;
    // Declared last and so destroyed first, while the rig and the lender it refers to still exist.
    std::unique_ptr<CalibrationWindow> window;
};

TEST_F(Window, TwoPointsShowTheSettingsAndCurveBeforeWritingThenWriteAndRecord)
{
    EXPECT_FALSE(find<QPushButton>("cmdCapture1")->isEnabled());
    click("cmdStart");
    EXPECT_TRUE(lender.lent);
    settleAt(0.0);
    EXPECT_EQ(text("lblOhms"), QStringLiteral("35722 Ω"));
    EXPECT_EQ(text("lblCelsius"), QStringLiteral("-1.14 °C"));
    EXPECT_EQ(text("lblStable"), QStringLiteral("稳定"));
    click("cmdCapture1");
    settleAt(50.0);
    click("cmdCapture2");

    // Computed and plotted, nothing written yet.
    ASSERT_TRUE(window->result());
    // The module reports whole ohms, so the true 4147.5 comes back only roughly: ln(35722 / 3409)
    // / 0.000566454 is about 4147.46, and the register takes a whole number.
    EXPECT_NEAR(window->result()->settings.bValue, 4147.5, 1.0);
    EXPECT_TRUE(
        text("lblResult").contains(QStringLiteral("B 值: 3950 → %1").arg(window->result()->settings.bValue)))
        << qPrintable(text("lblResult"));
    const auto* chart = window->findChild<ErrorCurveChart*>();
    ASSERT_TRUE(chart);
    // One point per degree from -20 to 100 °C makes 121, and index 20 is -20 + 20 = 0 °C.
    ASSERT_EQ(chart->currentSeries()->count(), 121);
    ASSERT_EQ(chart->newSeries()->count(), 121);
    // At 0 °C (the 21st point) the old B reads 1.14 low, the new one right.
    EXPECT_NEAR(chart->currentSeries()->at(20).y(), -1.14, 0.01);
    EXPECT_NEAR(chart->newSeries()->at(20).y(), 0.0, 0.01);
    EXPECT_EQ(rig.writesSent(), 0);
    EXPECT_EQ(rig.module.read(0x0258), 3950);

    click("cmdWrite");
    // Stops as soon as the record appears, or after 20 s of virtual time. The assertion below
    // tells the two apart and prints the residual label if no record came.
    rig.clock.advanceUntil([&] { return window->lastRecord().has_value(); }, 20000);
    ASSERT_TRUE(window->lastRecord()) << qPrintable(text("lblResidual"));
    EXPECT_EQ(rig.module.read(0x0258), window->result()->settings.bValue);
    EXPECT_TRUE(
        text("lblResidual").contains(QStringLiteral("在 50.00 °C 重新测量: 读数 50.00 °C, 残差 +0.00 °C")))
        << qPrintable(text("lblResidual"));

    QFile log(dir.filePath(QStringLiteral("log.csv")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // A heading row and the one calibration.
    ASSERT_EQ(rows.size(), 2);
    // Module, channel, both points as reference and ohms, then the B and the offset from before
    // the write.
    EXPECT_TRUE(rows.at(1).contains(QStringLiteral(",23100,1,0.00,35722.0,50.00,3409.0,3950,0.0,")))
        << qPrintable(rows.at(1));
    // The 25.00 is the temperature where the offset is zeroed, the midpoint (0 + 50) / 2. The last
    // field is the residual.
    EXPECT_TRUE(rows.at(1).endsWith(QStringLiteral(",25.00,50.00,0.00"))) << qPrintable(rows.at(1));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().toLocalFile(), window->lastCertificate());
    QFile pdf(window->lastCertificate());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));
    // The name ends in the time of day. The run takes well under ten virtual minutes from 09:00,
    // so "090" matches without fixing the last digits.
    EXPECT_TRUE(window->lastCertificate().contains(QStringLiteral("kt70_calibration_23100_ch1_20261231-090")))
        << qPrintable(window->lastCertificate());
    EXPECT_TRUE(find<QPushButton>("cmdOpenCertificate")->isEnabled());
}

// The calibration goes into the module's history with what its certificate needs, so the history alone
// can draw the certificate again.
TEST_F(Window, AWrittenCalibrationIsAnEventOfTheModulesHistory)
{
    CalibrationWindow::Services services;
    services.logPath = dir.filePath(QStringLiteral("log.csv"));
    services.historyPath = dir.filePath(QStringLiteral("units.sqlite"));
    services.openUrl = [](const QUrl&) {};
    // Replaces the fixture's window, whose services have no history path. That one was never
    // started, so it has not borrowed the line.
    window = std::make_unique<CalibrationWindow>(rig.clock, lender, services);
    window->show();
    click("cmdStart");
    settleAt(0.0);
    click("cmdCapture1");
    settleAt(50.0);
    click("cmdCapture2");
    click("cmdWrite");
    rig.clock.advanceUntil([&] { return window->lastRecord().has_value(); }, 20000);
    ASSERT_TRUE(window->lastRecord()) << qPrintable(text("lblResidual"));

    HistoryStore store;
    ASSERT_TRUE(store.open(services.historyPath));
    const QVector<HistoryEvent> events = store.events(HistoryFilter{});
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].moduleId, 23100);
    EXPECT_EQ(events[0].kind, HistoryKind::Calibrated);
    EXPECT_EQ(events[0].verdict, QStringLiteral("PASS"));
    EXPECT_EQ(events[0].filePath, window->lastCertificate());
    // A SHA-256 is 32 bytes, written here as 64 hex digits.
    EXPECT_EQ(events[0].fileSha256.size(), 64);
    const std::optional<CalibrationRecord> back = CalibrationHistory::record(events[0]);
    ASSERT_TRUE(back);
    const CalibrationRecord& made = *window->lastRecord();
    EXPECT_EQ(back->time, made.time);
    EXPECT_EQ(back->channel, made.channel);
    EXPECT_EQ(back->before, made.before);
    EXPECT_EQ(back->after, made.after);
    EXPECT_DOUBLE_EQ(back->point1.ohms, made.point1.ohms);
    EXPECT_DOUBLE_EQ(back->point2.referenceCelsius, made.point2.referenceCelsius);
    EXPECT_DOUBLE_EQ(back->zeroAtCelsius, made.zeroAtCelsius);
    EXPECT_EQ(back->residualCelsius, made.residualCelsius);
    // The certificate drawn from the event says what the one drawn at the time said.
    EXPECT_EQ(CalibrationCertificate::html(*back).toStdString(),
              CalibrationCertificate::html(made).toStdString());
}

TEST_F(Window, PointsTooCloseAreRefusedAndNothingCanBeWritten)
{
    click("cmdStart");
    settleAt(0.0);
    click("cmdCapture1");
    // The reference typed for point 2 has to follow the bath. Both are 5 °C, so the points are 5 K
    // apart, under the 10 K needed.
    find<QDoubleSpinBox>("spnRef2")->setValue(5.0);
    settleAt(5.0);
    click("cmdCapture2");
    EXPECT_FALSE(window->result());
    EXPECT_TRUE(text("lblResult").contains(QStringLiteral("两个参考温度相差不到 10 K")))
        << qPrintable(text("lblResult"));
    EXPECT_FALSE(find<QPushButton>("cmdWrite")->isEnabled());
    EXPECT_EQ(window->findChild<ErrorCurveChart*>()->newSeries()->count(), 0);
    // click() does nothing on a disabled button. The 2 s after it would let a write that had been
    // started anyway show up on the line.
    click("cmdWrite");
    rig.clock.advance(2000);
    EXPECT_EQ(rig.writesSent(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("log.csv"))));
}

TEST_F(Window, PointsFromTwoModulesAreRefused)
{
    click("cmdStart");
    settleAt(0.0);
    click("cmdCapture1");
    // Only the ID changes; the sensor and the line stay the same. The readings settle as before,
    // and the refusal can come only from comparing the two points' IDs.
    rig.module.setHardwareId(4242); // another module on the line
    settleAt(50.0);
    click("cmdCapture2");
    EXPECT_FALSE(window->result());
    EXPECT_TRUE(text("lblPoint2").contains(QStringLiteral("模块 ID 4242"))) << qPrintable(text("lblPoint2"));
    EXPECT_TRUE(text("lblResult").contains(QStringLiteral("两个点来自 ID 不同的模块")))
        << qPrintable(text("lblResult"));
    EXPECT_FALSE(find<QPushButton>("cmdWrite")->isEnabled());
}

TEST_F(Window, UnsettledOrFaultedReadingsCannotBeCaptured)
{
    rig.module.setNoise(0, 0.2);
    click("cmdStart");
    rig.clock.advance(8000);
    EXPECT_EQ(text("lblStable"), QStringLiteral("未稳定"));
    EXPECT_FALSE(find<QPushButton>("cmdCapture1")->isEnabled());
    // The user widens the threshold: the same readings count as stable.
    find<QDoubleSpinBox>("spnThreshold")->setValue(2.0);
    // The 600 ms are far less than the 6000 ms settleAt() allows, so the readings already taken
    // have to be judged again by the new threshold.
    rig.clock.advance(600);
    EXPECT_TRUE(find<QPushButton>("cmdCapture1")->isEnabled());

    // The wide threshold still applies here, so it is the fault and not the scatter that blocks
    // the capture.
    rig.module.setSensorFault(0, true);
    rig.clock.advance(600);
    EXPECT_EQ(text("lblStable"), QStringLiteral("传感器故障"));
    EXPECT_FALSE(find<QPushButton>("cmdCapture1")->isEnabled());
}

// The user presses 采集 as 稳定 appears; the bath moves before the button is let go.
TEST_F(Window, CapturePressedWhileStableTakesThePointThoughTheNextReadingUnsettles)
{
    click("cmdStart");
    settleAt(0.0);
    auto* capture = find<QPushButton>("cmdCapture1");
    // Press and release are sent separately so that polls can run while the button is held down,
    // which click() would not allow.
    QTest::mousePress(capture, Qt::LeftButton);
    rig.module.setBath(0, 50.0);
    rig.clock.advance(1200);
    EXPECT_EQ(text("lblStable"), QStringLiteral("未稳定"));
    QTest::mouseRelease(capture, Qt::LeftButton);
    // 35722 Ω belongs to the 0 °C bath and 50 °C would give 3409 Ω, so the point must hold the
    // readings from the press and not from the release.
    EXPECT_TRUE(text("lblPoint1").contains(QStringLiteral(": 35722.0 Ω"))) << qPrintable(text("lblPoint1"));
    EXPECT_EQ(text("lblMessage"), QStringLiteral("已采集点 1"));
}

// One lost frame neither clears the readings nor says the read failed; the point can still be taken.
TEST_F(Window, ASingleLostReplyKeepsTheWindowSettled)
{
    click("cmdStart");
    settleAt(0.0);
    const QString before = text("lblMessage");
    // A copy of the rig's handler. The replacement below passes requests on to it, and calling
    // rig.line.responder there would call itself without end.
    auto answer = rig.line.responder;
    bool dropped = false;
    rig.line.responder = [&](const QByteArray& request) -> FakeLine::Script {
        if (!dropped) {
            dropped = true;
            // An empty script means the line stays silent, so the request runs into its timeout.
            return {};
        }
        return answer(request);
    };
    rig.clock.advance(2000);
    // Proves that a request really was lost; otherwise the checks below would pass without testing
    // anything.
    ASSERT_TRUE(dropped);
    EXPECT_EQ(text("lblStable"), QStringLiteral("稳定"));
    EXPECT_EQ(text("lblMessage"), before);
    click("cmdCapture1");
    EXPECT_EQ(text("lblMessage"), QStringLiteral("已采集点 1"));
}

TEST_F(Window, WithoutAnOpenPortItSaysSoAndClosingGivesThePortBack)
{
    lender.portOpen = false;
    // The lender's reason has to reach the message label word for word, and the window must remain
    // usable for a second start once the port is open.
    click("cmdStart");
    EXPECT_EQ(text("lblMessage"), QStringLiteral("请先在主窗口打开串口"));
    EXPECT_FALSE(lender.lent);

    lender.portOpen = true;
    click("cmdStart");
    EXPECT_TRUE(lender.lent);
    window->close();
    // The first read's reply is still owed: it comes late, and the port goes back once the line has
    // been quiet for the settle time after it.
    EXPECT_TRUE(lender.lent);
    rig.clock.advance(2000);
    EXPECT_FALSE(lender.lent);
}

} // namespace
