/*
 * Adds the calibration action to the tools menu and opens its window on demand, reusing the one
 * already open.
 */
#include "calibrate/CalibrationMenuEntry.h"

#include "app/frmMain.h"
#include "calibrate/CalibrationWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>

void addCalibrationEntry(frmMain& window, Clock& clock, LineLender& lender,
                         CalibrationWindow::Services services)
{
    QAction* action = window.toolsMenu()->addAction(QString());
    window.menuTexts().set(action, &QAction::setText, QT_TRANSLATE_NOOP("frmMain", "传感器校准"));
    action->setObjectName(QStringLiteral("actionCalibration"));
    if (!services.openUrl)
        services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // Shared so that the const lambda can still assign it. WA_DeleteOnClose destroys the closed
    // window, which clears the QPointer, and the next trigger builds a new one.
    auto open = std::make_shared<QPointer<CalibrationWindow>>();
    QObject::connect(action, &QAction::triggered, &window, [&window, &clock, &lender, services, open] {
        if (!*open) {
            *open = new CalibrationWindow(clock, lender, services, &window);
            (*open)->setAttribute(Qt::WA_DeleteOnClose);
        }
        (*open)->show();
        (*open)->raise();
        (*open)->activateWindow();
    });
}
