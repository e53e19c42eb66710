#include "about/AboutLauncher.h"
#include "app/AppInfo.h"
#include "app/LanguageMenu.h"
#include "app/MainWindowLender.h"
#include "app/Module1.h"
#include "app/StartOptions.h"
#include "app/frmMain.h"
#include "base/QtClock.h"
#include "batch/UnitRecordStore.h"
#include "batch/window/BatchWindowLauncher.h"
#include "calibrate/CalibrationMenuEntry.h"
#include "history/HistoryStore.h"
#include "history/window/HistoryMenuEntry.h"
#include "record/PollCsv.h"
#include "serial/PortDiagnosis.h"
#include "serial/PortInventory.h"
#include "serial/PortWatch.h"
#include "serial/QSerialPortBackend.h"
#include "serial/Sio.h"
#include "trafficlog/TrafficLog.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <memory>

namespace {

// Where the tool keeps what it writes, for "关于".
AboutDialog::Services aboutServices(const QSettings& settings)
{
    const auto folderOf = [](const QString& file) { return QFileInfo(file).absolutePath(); };
    AboutDialog::Services about;
    about.title = [] { return AppInfo::appTitle(); };
    about.folders = {
        {AboutDialog::Place::Settings, settings.fileName(), folderOf(settings.fileName())},
        {AboutDialog::Place::Records, PollCsv::defaultFolder(), PollCsv::defaultFolder()},
        {AboutDialog::Place::Logs, TrafficLog::defaultFolder(), TrafficLog::defaultFolder()},
        {AboutDialog::Place::Databases, UnitRecordStore::defaultPath(),
         folderOf(UnitRecordStore::defaultPath())},
    };
    about.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return about;
}

} // namespace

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

    std::unique_ptr<frmMain> window;
    std::unique_ptr<BatchWindowLauncher> batch;
    std::unique_ptr<MainWindowLender> lender;
    std::unique_ptr<MainWindowLender> batchLender;
    std::unique_ptr<AboutLauncher> about;
    std::unique_ptr<MainWindowLender> historyLender;
    Module1::Main(clock, [&] {
        window = std::make_unique<frmMain>(clock, services);
        lender =
            std::make_unique<MainWindowLender>(*window, clock, QT_TRANSLATE_NOOP("frmMain", "传感器校准"));
        addCalibrationEntry(*window, clock, *lender);
        historyLender =
            std::make_unique<MainWindowLender>(*window, clock, QT_TRANSLATE_NOOP("frmMain", "模块档案"));
        addHistoryEntry(*window, clock, *historyLender);
        batchLender =
            std::make_unique<MainWindowLender>(*window, clock, QT_TRANSLATE_NOOP("frmMain", "批量配置"));
        batch = std::make_unique<BatchWindowLauncher>(clock, *batchLender, *window->toolsMenu(),
                                                      BatchWindow::Services{});
        about = std::make_unique<AboutLauncher>(*window->toolsMenu(), aboutServices(settings));
        window->show();
    });
    const int rc = QApplication::exec();
    about.reset();
    batch.reset(); // gives the port back before its lender goes
    batchLender.reset();
    // The tool windows (children of the main window) give the port back before the lender goes.
    window.reset();
    lender.reset();
    historyLender.reset();
    sio_setBackend(nullptr);
    return rc;
}
