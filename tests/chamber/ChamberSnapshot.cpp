// Renders the window "多模块测试" offscreen to a PNG with a run in progress: chamber_snapshot FILE.png
// Sixteen simulated modules on one line at 115200, 5 s cycles on the virtual clock, the chamber going
// 25 -> 40 -> -10 °C; station 4 reads 0.8 °C high, station 7 is noisy and station 9 goes silent.
#include "chamber/window/ChamberWindow.h"
#include "tests/chamber/ChamberBus.h"
#include "toolkit/LineLender.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Drives a ChamberWindow over a simulated bus into the middle of a run and saves the picture. main
// prepares the bus, lends its line to the window, fills in the widgets by object name and clicks
// start. Time passes for the run as main advances the bus clock, while profile supplies the
// chamber temperature.
class BusLender : public LineLender {
public:
    explicit BusLender(ChamberBus& bus) : m_bus(bus) {}
    Line* borrow(QString*) override { return &m_bus.line; }
    void giveBack() override {}
    bool reconnect() override { return true; }
    PortSettings settings() const override
    {
        PortSettings s = m_bus.line.settings();
        s.port = QStringLiteral("COM3");
        return s;
    }

private:
    ChamberBus& m_bus;
};

// The segments meet at their ends, so there are no jumps: 70 min falls on the way down and gives
// 40 - 10 × 2 = 20 °C.
double profile(qint64 ms)
{
    const double min = double(ms) / 60000.0;
    if (min < 20)
        return 25.0;
    if (min < 35)
        return 25.0 + (min - 20) * 1.0;
    if (min < 60)
        return 40.0;
    if (min < 85)
        return 40.0 - (min - 60) * 2.0;
    return -10.0;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication, which picks its platform plugin on construction; a value already in
    // the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> stations;
    for (int i = 1; i <= 16; ++i)
        stations << i;
    ChamberBus bus(stations, 115200, false);
    bus.profile = profile;
    bus.offset[4] = 0.8;
    // Added to what is there, so station 4 ends at 0.8 + 0.08 - 0.04 = 0.84.
    for (int st : stations)
        bus.offset[st] += 0.02 * (st % 5) - 0.04;
    bus.modules[7]->setNoise(0, 0.3);
    BusLender lender(bus);
    ChamberWindow::Services services;
    services.now = [] { return QDateTime(QDate(2026, 12, 31), QTime(9, 0, 0)); };
    ChamberWindow w(bus.clock, lender, services);
    w.findChild<QLineEdit*>("stations")->setText(QStringLiteral("1-16"));
    w.findChild<QSpinBox*>("interval")->setValue(5000);
    w.findChild<QComboBox*>("reference")->setCurrentIndex(1);
    w.findChild<QSpinBox*>("hold")->setValue(300);
    w.findChild<QPushButton*>("start")->click();
    bus.clock.advance(70 * 60'000);
    // Muted only now, so station 9 has 70 minutes of curve before its silence.
    bus.muted = {9};
    bus.clock.advance(40 * 60'000);
    w.show();
    QApplication::processEvents();
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("chamber.png");
    return w.grab().save(file) ? 0 : 1;
}
