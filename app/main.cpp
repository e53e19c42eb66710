#include "AppInfo.h"
#include "Module1.h"
#include "PortDescription.h"
#include "QSerialPortBackend.h"
#include "QtClock.h"
#include "Sio.h"
#include "frmMain.h"
#include "trafficlog/TrafficLog.h"

#include <QApplication>
#include <QSettings>
#include <memory>

int main(int argc, char** argv)
{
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
    services.describePort = [&serial](int port) { return describePort(serial.map(), port); };
    services.devicePath = [&serial](int port) { return serial.map().devicePath(port); };
    services.trafficFolder = TrafficLog::defaultFolder();

    std::unique_ptr<frmMain> window;
    Module1::Main(clock, [&] {
        window = std::make_unique<frmMain>(clock, services);
        window->show();
    });
    const int rc = QApplication::exec();
    window.reset();
    sio_setBackend(nullptr);
    return rc;
}
