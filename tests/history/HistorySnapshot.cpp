// Renders the window "模块档案" offscreen for the README: history_snapshot FOLDER writes history.png for
// a module with a batch, a calibration and two chamber runs.
#include "history/window/HistoryWindow.h"
#include "tests/history/HistoryWindowRig.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QTemporaryDir dir;
    HistoryStore store;
    if (!store.open(dir.filePath(QStringLiteral("units.sqlite"))))
        return 1;
    for (HistoryEvent& e : aModulesLife(CalibrationRig::kModuleId, QStringLiteral("/home/zhang/Documents")))
        store.record(e);
    store.close();
    CalibrationRig rig;
    RigLender lender(rig);
    HistoryWindow::Services services;
    services.historyPath = dir.filePath(QStringLiteral("units.sqlite"));
    HistoryWindow w(rig.clock, lender, services);
    w.resize(1200, 720);
    w.show();
    w.showModule(QStringLiteral("0x5A3C"));
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    QApplication::processEvents();
    return w.grab().save(folder.filePath(QStringLiteral("history.png"))) ? 0 : 1;
}
