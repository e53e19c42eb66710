#include "AppInfo.h"
#include "MainWindowLender.h"
#include "Module1.h"
#include "PortDiagnosis.h"
#include "PortInventory.h"
#include "PortWatch.h"
#include "QSerialPortBackend.h"
#include "QtClock.h"
#include "Sio.h"
#include "StartOptions.h"
#include "calibrate/CalibrationMenuEntry.h"
#include "frmMain.h"
#include "trafficlog/TrafficLog.h"

#include <QApplication>
#include <QSettings>
#include <memory>

int main(int argc, char** argv)
{
    if (const auto rc = answerInfoOptions(argc, argv))
        return *rc;
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::kExecutableName);

    QtClock clock;
    QSerialPortBackend serial;
    sio_setBackend(&serial);

    // A demo run keeps its remembered port apart from the user's real one.
    const QString scope = qEnvironmentVariable("KT70_SETTINGS_NAME", AppInfo::kExecutableName);
    QSettings settings(scope, AppInfo::kExecutableName);

    frmMain::Services services;
    services.settings = &settings;
    services.refusedDevices = [&serial] { return serial.permissionRefusals(); };
    services.devicePath = [&serial](int port) { return serial.map().devicePath(port); };
    services.trafficFolder = TrafficLog::defaultFolder();
    const PortInventory inventory(serial.map());
    services.describePort = [&inventory](int port) { return portToolTip(inventory.identify(port)); };
    PortWatch portWatch(clock, inventory, PortDiagnosis(),
                        [&serial](int com, const QString& device) { serial.moveTo(com, device); });
    services.portWatch = &portWatch;

    std::unique_ptr<frmMain> window;
    std::unique_ptr<MainWindowLender> lender;
    Module1::Main(clock, [&] {
        window = std::make_unique<frmMain>(clock, services);
        lender = std::make_unique<MainWindowLender>(*window, clock);
        addCalibrationEntry(*window, clock, *lender);
        window->show();
    });
    const int rc = QApplication::exec();
    // The tool windows (children of the main window) give the port back before the lender goes.
    window.reset();
    lender.reset();
    sio_setBackend(nullptr);
    return rc;
}
