// Renders the main window offscreen to a PNG, for looking at the layout:
// snapshot FILE.png [advanced] [en]
// A read that gets no reply fills the monitor and the status line.
#include "app/frmMain.h"
#include "tests/support/FakeSio.h"
#include "tests/support/VirtualClock.h"
#include "translations/Translator.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("en")))
        Translator::apply(Translator::Language::English);
    VirtualClock clock;
    FakeSio sio(clock);
    sio.addPort(1);
    sio.addPort(3);
    frmMain::Services services;
    services.message = [](QMessageBox::Icon, const QString&, const QString&) {};
    frmMain w(clock, services);
    w.findChild<QLineEdit*>("CH1")->setText("25.3");
    w.findChild<QLineEdit*>("CH2")->setText("-12.5");
    w.findChild<QLineEdit*>("Slaveaddr")->setText("1");
    if (args.contains(QStringLiteral("advanced")))
        w.findChild<QAction*>(QStringLiteral("actionAdvanced"))->setChecked(true);
    w.findChild<QPushButton*>("cmdOpenPort")->click();
    w.findChild<QPushButton*>("Command9")->click();
    clock.advance(1000);
    w.show();
    QApplication::processEvents();
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("frmMain.png");
    return w.grab().save(file) ? 0 : 1;
}
