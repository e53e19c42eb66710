/*
 * Adds the batch entry to a tools menu and opens its window on demand. The window is made at the
 * first trigger and kept, so a later one shows the same profile and units again.
 */
#include "batch/window/BatchWindowLauncher.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

BatchWindowLauncher::BatchWindowLauncher(Clock& clock, LineLender& lender, QMenu& tools,
                                         BatchWindow::Services services, QObject* parent)
    : QObject(parent), m_clock(clock), m_lender(lender), m_services(std::move(services))
{
    m_action = tools.addAction(tr("批量配置"));
    m_action->setObjectName(QStringLiteral("actionBatch"));
    // An action receives no LanguageChange event of its own, but the menu does, so the menu's
    // events are watched.
    tools.installEventFilter(this);
    connect(m_action, &QAction::triggered, this, &BatchWindowLauncher::onOpen);
}

BatchWindowLauncher::~BatchWindowLauncher() = default;

bool BatchWindowLauncher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_action->setText(tr("批量配置"));
    return QObject::eventFilter(watched, event);
}

void BatchWindowLauncher::onOpen()
{
    if (!m_window)
        m_window = std::make_unique<BatchWindow>(m_clock, m_lender, m_services);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
