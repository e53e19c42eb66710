#include "calibrate/CalibrationMenuEntry.h"

#include "calibrate/CalibrationWindow.h"
#include "frmMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>

void addCalibrationEntry(frmMain& window, Clock& clock, LineLender& lender)
{
    QAction* action = window.toolsMenu()->addAction(QStringLiteral("传感器校准"));
    action->setObjectName(QStringLiteral("actionCalibration"));
    auto open = std::make_shared<QPointer<CalibrationWindow>>();
    QObject::connect(action, &QAction::triggered, &window, [&window, &clock, &lender, open] {
        if (!*open) {
            CalibrationWindow::Services services;
            services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
            *open = new CalibrationWindow(clock, lender, services, &window);
            (*open)->setAttribute(Qt::WA_DeleteOnClose);
        }
        (*open)->show();
        (*open)->raise();
        (*open)->activateWindow();
    });
}
