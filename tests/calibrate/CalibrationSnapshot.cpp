// Renders the calibration window offscreen at each step, for the README: calibration_snapshot FOLDER
// writes calibration-1-measuring.png, -2-computed.png, -3-written.png and the certificate PDF, for a
// sensor whose true B is 5 % above the module's 3950, on the simulator's register model.
#include "calibrate/window/CalibrationWindow.h"
#include "tests/calibrate/CalibrationRig.h"
#include "toolkit/LineLender.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPushButton>

namespace {

// Drives a CalibrationWindow through a two-point calibration of the simulated module and saves a
// picture after each stage. RigLender hands the rig's own line to the window, while main moves the
// bath and presses the buttons. Readings arrive only as the rig's clock is advanced, so each
// capture must follow an advance long enough to settle. The exit code is 0 only if the pictures
// were saved, a record exists and the PDF, if one was made, was moved.
class RigLender : public LineLender {
public:
    explicit RigLender(CalibrationRig& rig) : m_rig(rig) {}
    Line* borrow(QString*) override { return &m_rig.line; }
    void giveBack() override {}
    bool reconnect() override { return true; }
    PortSettings settings() const override { return m_rig.line.settings(); }

private:
    CalibrationRig& m_rig;
};

bool save(QWidget& w, const QDir& folder, const char* name)
{
    // Without focus, no text cursor or focus frame ends up in the picture.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    QApplication::processEvents();
    return w.grab().save(folder.filePath(QString::fromLatin1(name)));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to come first. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    CalibrationRig rig;
    rig.module.setNoise(0, 0.004);
    RigLender lender(rig);
    CalibrationWindow::Services services;
    services.logPath = folder.filePath(QStringLiteral("calibration-log.csv"));
    services.openUrl = [](const QUrl&) {};
    CalibrationWindow w(rig.clock, lender, services);
    w.show();
    const auto click = [&](const char* name) {
        w.findChild<QPushButton*>(QString::fromLatin1(name))->click();
    };

    click("cmdStart");
    rig.clock.advance(7000);
    bool ok = save(w, folder, "calibration-1-measuring.png");
    click("cmdCapture1");
    rig.module.setBath(0, 50.0); // the model counts channels from 0
    rig.clock.advance(7000);
    click("cmdCapture2");
    // save() stands left of && so the picture is taken even when an earlier one failed.
    ok = save(w, folder, "calibration-2-computed.png") && ok;
    click("cmdWrite");
    rig.clock.advanceUntil([&] { return w.lastRecord().has_value(); }, 30000);
    ok = save(w, folder, "calibration-3-written.png") && ok;
    if (!w.lastCertificate().isEmpty()) {
        const QString pdf = folder.filePath(QStringLiteral("calibration-certificate.pdf"));
        // QFile::rename does not overwrite, so a PDF left by an earlier run would make it fail.
        QFile::remove(pdf);
        ok = QFile::rename(w.lastCertificate(), pdf) && ok;
    }
    return ok && w.lastRecord() ? 0 : 1;
}
