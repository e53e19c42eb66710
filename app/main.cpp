#include "app/AppInfo.h"
#include "app/LanguageMenu.h"
#include "app/MainWindowLender.h"
#include "app/Module1.h"
#include "app/QtClock.h"
#include "app/StartOptions.h"
#include "app/frmMain.h"
#include "batch/window/BatchWindowLauncher.h"
#include "calibrate/CalibrationMenuEntry.h"
#include "history/window/HistoryMenuEntry.h"
#include "serial/PortDiagnosis.h"
#include "serial/PortInventory.h"
#include "serial/PortWatch.h"
#include "serial/QSerialPortBackend.h"
#include "serial/Sio.h"
#include "trafficlog/TrafficLog.h"

#include <QApplication>
#include <QComboBox>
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
    const PortInventory inventory(serial.map());
    services.describePort = [&inventory](int port) { return portToolTip(inventory.identify(port)); };
    PortWatch portWatch(clock, inventory, PortDiagnosis(),
                        [&serial](int com, const QString& device) { serial.moveTo(com, device); });
    services.portWatch = &portWatch;

    std::unique_ptr<frmMain> window;
    std::unique_ptr<BatchWindowLauncher> batch;
    std::unique_ptr<MainWindowLender> lender;
    std::unique_ptr<MainWindowLender> historyLender;
    Module1::Main(clock, [&] {
        window = std::make_unique<frmMain>(clock, services);
        lender =
            std::make_unique<MainWindowLender>(*window, clock, QT_TRANSLATE_NOOP("frmMain", "传感器校准"));
        addCalibrationEntry(*window, clock, *lender);
        historyLender =
            std::make_unique<MainWindowLender>(*window, clock, QT_TRANSLATE_NOOP("frmMain", "模块档案"));
        addHistoryEntry(*window, clock, *historyLender);
        // The batch uses the main window's port, which the main window closes before the first unit.
        BatchWindow::Services batchServices;
        batchServices.portName = [&] {
            return window->get<QComboBox>(QStringLiteral("ComboPort"))->currentText();
        };
        batchServices.takePort = [&] {
            if (auto* close = window->get<QPushButton>(QStringLiteral("cmdClosePort")); close->isEnabled())
                close->click();
        };
        batch = std::make_unique<BatchWindowLauncher>(clock, *window->toolsMenu(), batchServices);
        window->show();
    });
    const int rc = QApplication::exec();
    batch.reset();
    // The tool windows (children of the main window) give the port back before the lender goes.
    window.reset();
    lender.reset();
    historyLender.reset();
    sio_setBackend(nullptr);
    return rc;
}
