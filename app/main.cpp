#include "app/AppInfo.h"
#include "app/LanguageMenu.h"
#include "app/Module1.h"
#include "app/StartOptions.h"
#include "app/ToolWindows.h"
#include "app/frmMain.h"
#include "base/QtClock.h"
#include "history/HistoryStore.h"
#include "serial/PortDiagnosis.h"
#include "serial/PortInventory.h"
#include "serial/PortWatch.h"
#include "serial/QSerialPortBackend.h"
#include "serial/Sio.h"
#include "trafficlog/TrafficLog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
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
    LanguageMenu::applyStored(&settings); // before the splash, which speaks it too

    frmMain::Services services;
    services.settings = &settings;
    services.refusedDevices = [&serial] { return serial.permissionRefusals(); };
    services.devicePath = [&serial](int port) { return serial.map().devicePath(port); };
    services.trafficFolder = TrafficLog::defaultFolder();
    services.historyPath = HistoryStore::defaultPath();
    const PortInventory inventory(serial.map());
    services.describePort = [&inventory](int port) { return portToolTip(inventory.identify(port)); };
    PortWatch portWatch(clock, inventory, PortDiagnosis(),
                        [&serial](int com, const QString& device) { serial.moveTo(com, device); });
    services.portWatch = &portWatch;
    services.busyPorts = [&serial] { return serial.busyPorts(); };
    services.portHolders = [&inventory](int port) {
        return holderMonitorLines(inventory.identify(port), PortDiagnosis());
    };
    services.presentPorts = [&serial] {
        QList<int> ports;
        for (int com = ComPortMap::kFirstPort; com <= ComPortMap::kLastPort; ++com) {
            const QString device = serial.map().devicePath(com);
            if (!device.isEmpty() && QFileInfo::exists(device))
                ports << com;
        }
        return ports;
    };

    ToolServices tools;
    tools.about = aboutServices(settings);
    services.tools = toolWindows(tools);

    std::unique_ptr<frmMain> window;
    Module1::Main(clock, [&] {
        window = std::make_unique<frmMain>(clock, services);
        window->show();
    });
    const int rc = QApplication::exec();
    // The tool windows give the port back before the port object goes.
    window.reset();
    sio_setBackend(nullptr);
    return rc;
}
