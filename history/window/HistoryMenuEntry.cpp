/*
 * Adds the menu action that opens the history window, or brings forward the one already open.
 */
#include "history/window/HistoryMenuEntry.h"

#include "app/frmMain.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

void addHistoryEntry(frmMain& window, Clock& clock, LineLender& lender, HistoryWindow::Services services)
{
    QAction* action = window.toolsMenu()->addAction(QString());
    window.menuTexts().set(action, &QAction::setText, QT_TRANSLATE_NOOP("frmMain", "模块档案"));
    action->setObjectName(QStringLiteral("actionHistory"));
    // Shared so that it outlives this function inside the slot. The QPointer goes null when the
    // closed window is deleted, and the next trigger makes a new one.
    auto open = std::make_shared<QPointer<HistoryWindow>>();
    QObject::connect(action, &QAction::triggered, &window, [&window, &clock, &lender, services, open] {
        if (!*open) {
            *open = new HistoryWindow(clock, lender, services, &window);
            (*open)->setAttribute(Qt::WA_DeleteOnClose);
        }
        (*open)->show();
        (*open)->raise();
        (*open)->activateWindow();
    });
}
