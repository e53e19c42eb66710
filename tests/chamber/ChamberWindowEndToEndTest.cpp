// The window "多模块测试" against kt70sim carrying sixteen stations on a pseudo-terminal, on Qt's clock:
// the chamber at 25, 40 and 10 °C, two modules out of tolerance and one silent; the table's verdicts,
// the record and the report.
#include "base/QtClock.h"
#include "chamber/ChamberRun.h"
#include "chamber/window/ChamberWindow.h"
#include "device/SerialLine.h"
#include "record/PollCsvReader.h"
#include "tests/support/SimProcess.h"
#include "toolkit/LineLender.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the whole chain from simulator process to PDF in real time. SimLender opens the simulator's
// device as a real serial port whenever the window borrows a line, and closes it when the line is
// given back. The test takes the bath through three temperatures, moving on only once the run has
// found a step at the current one, then stops and compares table, CSV record and report.
class SimLender : public LineLender {
public:
    // Path and baud rate are read once here, so the simulator has to be started before the lender
    // is made.
    explicit SimLender(const SimProcess& sim)
    {
        m_settings.port = sim.devicePath();
        m_settings.baud = int(sim.baudRate());
    }
    Line* borrow(QString* why) override
    {
        if (!m_line.open(m_settings).ok()) {
            *why = QStringLiteral("cannot open");
            return nullptr;
        }
        return &m_line;
    }
    void giveBack() override { m_line.close(); }
    bool reconnect() override { return false; }
    PortSettings settings() const override { return m_settings; }

private:
    PortSettings m_settings;
    SerialLine m_line;
};

TEST(ChamberWindowEndToEnd, SixteenStationsJudgedRecordedAndReported)
{
    SimProcess sim;
    ASSERT_TRUE(
        sim.start({"--stations", "1-16", "--baud", "115200", "--no-drift", "--ch1", "25", "--ch2", "25"}))
        << qPrintable(sim.errorString());
    // Shifts one sensor on each of two stations: station 5 then reads ch1 over 1 °C low, station
    // 12 reads ch2 over 1 °C high.
    for (const char* c : {"station 5 sensor 1 10500 3950", "station 12 sensor 2 9500 3950"})
        ASSERT_TRUE(sim.command(QString::fromUtf8(c)).startsWith(QLatin1String("ok"))) << c;
    QtClock clock;
    SimLender lender(sim);
    QStringList opened;
    const QString report = sim.overrideDir() + QStringLiteral("/report.pdf");
    const QString csv = sim.overrideDir() + QStringLiteral("/chamber.csv");
    ChamberWindow::Services services;
    // The callbacks hold references to the locals above, which are declared before the window and
    // so outlive it.
    services.openFile = [&](const QString& path) { opened << path; };
    services.reportPath = [&] { return report; };
    ChamberWindow w(clock, lender, services);
    w.findChild<QLineEdit*>("stations")->setText(QStringLiteral("1-16"));
    w.findChild<QSpinBox*>("interval")->setValue(250);
    w.findChild<QComboBox*>("reference")->setCurrentIndex(1);
    // One second of hold, at four cycles a second, lets each step be found within the 5 s waits
    // below.
    w.findChild<QSpinBox*>("hold")->setValue(1);
    w.findChild<QSpinBox*>("maxMisses")->setValue(2);
    w.findChild<QLineEdit*>("recordFile")->setText(csv);
    w.findChild<QPushButton*>("start")->click();
    ASSERT_TRUE(w.run());
    auto steps = [&] { return w.run()->steps().size(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps() == 1; }, 5000));
    // Muted only after the first step, so station 9 has already answered and its ID can still be
    // checked in the table.
    sim.command(QStringLiteral("station 9 mute"));
    sim.command(QStringLiteral("bath all 40"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps() == 2; }, 5000));
    sim.command(QStringLiteral("bath all 10"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps() == 3; }, 5000));
    // The run does not end inside the click; the report button becoming enabled is the sign that
    // results can be read.
    w.findChild<QPushButton*>("stop")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.findChild<QPushButton*>("report")->isEnabled(); }, 2000));

    QTableWidget* table = w.findChild<QTableWidget*>("modules");
    ASSERT_EQ(table->rowCount(), 16);
    for (int r = 0; r < 16; ++r) {
        const int station = r + 1;
        const QString verdict = table->item(r, 8)->text();
        // Only the start of the text is compared, as the decimals come from a measurement: "-1."
        // takes in -1.00 to -1.99.
        if (station == 5)
            EXPECT_TRUE(verdict.startsWith(QStringLiteral("不合格: 第 1 步 ch1 误差 -1.")))
                << qPrintable(verdict);
        else if (station == 12)
            EXPECT_TRUE(verdict.startsWith(QStringLiteral("不合格: 第 1 步 ch2 误差 +1.")))
                << qPrintable(verdict);
        else if (station == 9)
            EXPECT_EQ(verdict, QStringLiteral("不合格: 漏读 3 次, 最多允许 2 次"));
        else
            EXPECT_EQ(verdict, QStringLiteral("合格")) << station;
        // IDs count up from station 1: row 4, station 5, shows "23104 (0x5A40)".
        EXPECT_EQ(table->item(r, 1)->text(),
                  QStringLiteral("%1 (0x%2)").arg(0x5A3C + r).arg(QString::number(0x5A3C + r, 16).toUpper()));
    }

    QString error;
    const std::optional<PollCsvContent> record = PollCsvReader::readFile(csv, &error);
    ASSERT_TRUE(record) << qPrintable(error);
    // Summed from the run itself, since the number of cycles on a real clock differs from one
    // execution to the next.
    int polls = 0;
    for (const ChamberModule& m : w.run()->modules())
        polls += m.statistics().polls();
    EXPECT_EQ(int(record->rows.size()), polls);
    // Joined so that station 9 is found wherever it stands in the list; its ID is 0x5A3C + 8 =
    // 23108.
    EXPECT_TRUE(
        record->runs.back().verdicts.join(u'\n').contains(QStringLiteral("station 9 (ID 23108): FAIL")));

    // Nothing waits after this click, so the file must be written and openFile called before it
    // returns.
    w.findChild<QPushButton*>("report")->click();
    ASSERT_EQ(opened, QStringList{report});
    QFile pdf(report);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));
}

} // namespace
