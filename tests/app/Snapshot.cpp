// Renders the main window offscreen to a PNG, for looking at the layout: snapshot FILE.png
#include "FakeSio.h"
#include "VirtualClock.h"
#include "frmMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    VirtualClock clock;
    FakeSio sio(clock);
    sio.addPort(1);
    sio.addPort(3);
    frmMain::Services services;
    services.message = [](QMessageBox::Icon, const QString&, const QString&) {};
    frmMain w(clock, services);
    w.get<QLineEdit>("CH1")->setText("25.3");
    w.get<QLineEdit>("CH2")->setText("-12.5");
    w.AddMonitorLine("发送: \r\n01 03 00 28 00 01 04 02");
    w.show();
    QApplication::processEvents();
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("frmMain.png");
    return w.grab().save(file) ? 0 : 1;
}
