// Renders the window "趋势与记录" offscreen to a PNG with a run in progress: trend_snapshot FILE.png [en]
// Twenty virtual minutes at 1 s of a scripted module: CH1 creeping up, a silent half minute, a CH2
// sensor fault, a soak test of an hour under way.
#include "tests/trend/TrendRig.h"
#include "translations/Translator.h"
#include "trend/window/TrendWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("en")))
        Translator::apply(Translator::Language::English);
    QTemporaryDir dir;
    TrendRig rig;
    rig.module.setNoise(0, 0.01);
    rig.module.setNoise(1, 0.01);
    rig.module.setDrift(0, 0.004);

    TrendWindow::Services services;
    services.now = [] { return QDateTime(QDate(2026, 12, 31), QTime(9, 0, 0)); };
    TrendWindow w(rig.clock, rig, services);
    w.setRecordPath(dir.filePath(QStringLiteral("kt70_2026-12-31_23100.csv")));
    w.findChild<QComboBox*>("comboResolution")->setCurrentIndex(1);
    w.findChild<QCheckBox*>("checkModuleTemp")->setChecked(false);
    w.findChild<QDoubleSpinBox*>("spinInterval")->setValue(1.0);
    w.findChild<QGroupBox*>("groupSoak")->setChecked(true);
    w.findChild<QDoubleSpinBox*>("spinDuration")->setValue(60.0);
    w.findChild<QCheckBox*>("checkBand")->setChecked(true);
    w.findChild<QDoubleSpinBox*>("spinBandReference")->setValue(25.0);
    w.findChild<QDoubleSpinBox*>("spinBandTolerance")->setValue(0.5);
    w.findChild<QCheckBox*>("checkMisses")->setChecked(true);
    w.findChild<QSpinBox*>("spinMisses")->setValue(60);
    w.findChild<QPushButton*>("cmdStart")->click();

    rig.runUntil(8 * 60'000);
    rig.plan(rig.clock.now(), TrendRig::Answer::Silent);
    rig.plan(rig.clock.now() + 30'000, TrendRig::Answer::Normal);
    rig.runUntil(14 * 60'000);
    rig.module.setSensorFault(1, true);
    rig.runUntil(14 * 60'000 + 20'000);
    rig.module.setSensorFault(1, false);
    rig.runUntil(20 * 60'000 + 500);
    w.refreshPlot();
    w.show();
    QApplication::processEvents();
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("trend.png");
    return w.grab().save(file) ? 0 : 1;
}
