#include "AppInfo.h"
#include "QSerialPortBackend.h"
#include "QtClock.h"
#include "Sio.h"
#include "frmMain.h"

#include <QApplication>
#include <QSettings>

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
    frmMain window(clock, services);
    window.show();
    const int rc = QApplication::exec();
    sio_setBackend(nullptr);
    return rc;
}
