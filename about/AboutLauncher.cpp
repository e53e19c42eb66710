/*
 * Adds the about entry to a tools menu and creates the dialog on the first click, keeping it for
 * later ones. The launcher filters the menu's events to learn of a language change, while an
 * existing dialog renames its own texts.
 */
#include "about/AboutLauncher.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

AboutLauncher::AboutLauncher(QMenu& tools, AboutDialog::Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    tools.addSeparator();
    m_action = tools.addAction(tr("关于"));
    m_action->setObjectName(QStringLiteral("actionAbout"));
    m_action->setMenuRole(QAction::AboutRole);
    tools.installEventFilter(this);
    connect(m_action, &QAction::triggered, this, &AboutLauncher::onOpen);
}

AboutLauncher::~AboutLauncher() = default;

bool AboutLauncher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_action->setText(tr("关于"));
    // The base class returns false, so the menu still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void AboutLauncher::onOpen()
{
    // The dialog gets no parent, so m_dialog is its only owner; dialog() returns null until this
    // has run.
    if (!m_dialog)
        m_dialog = std::make_unique<AboutDialog>(m_services);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}
