/*
 * Offers the language choices as an exclusive group of checkable entries and keeps the chosen one
 * in the settings. A click goes to onChosen(), which stores the choice, resolves it against the
 * system locale and applies the result. applyStored() takes the same path from the remembered
 * choice and is static, so it needs no menu.
 */
#include "app/LanguageMenu.h"

#include <QActionGroup>
#include <QEvent>
#include <QSettings>

namespace {

const QString kKeyLanguage = QStringLiteral("Config/Language");

struct Entry {
    Translator::Choice choice;
    const char* text;
};
// Each language named so that a reader of the other one still finds it.
constexpr Entry kEntries[] = {
    {Translator::Choice::Automatic, QT_TRANSLATE_NOOP("LanguageMenu", "自动")},
    {Translator::Choice::Chinese, QT_TRANSLATE_NOOP("LanguageMenu", "中文")},
    {Translator::Choice::English, QT_TRANSLATE_NOOP("LanguageMenu", "English")},
};

} // namespace

LanguageMenu::LanguageMenu(QSettings* settings, QWidget* parent)
    : QMenu(parent), m_settings(settings), m_group(new QActionGroup(this))
{
    setObjectName(QStringLiteral("menuLanguage"));
    m_group->setExclusive(true);
    const Translator::Choice stored = storedChoice(settings);
    for (const Entry& entry : kEntries) {
        QAction* action = addAction(QString());
        action->setCheckable(true);
        action->setChecked(entry.choice == stored);
        // The key ties the entry to its choice independently of the displayed text; action()
        // searches by it.
        action->setData(Translator::key(entry.choice));
        m_group->addAction(action);
        // Uses triggered, which setChecked() does not emit, so ticking the stored entry does not
        // store or apply it again.
        connect(action, &QAction::triggered, this, [this, choice = entry.choice] { onChosen(choice); });
    }
    retranslate();
}

QAction* LanguageMenu::action(Translator::Choice choice) const
{
    for (QAction* action : m_group->actions())
        if (action->data().toString() == Translator::key(choice))
            return action;
    return nullptr;
}

// Null settings give Automatic.
Translator::Choice LanguageMenu::storedChoice(const QSettings* settings)
{
    return settings ? Translator::fromKey(settings->value(kKeyLanguage).toString())
                    : Translator::Choice::Automatic;
}

void LanguageMenu::applyStored(const QSettings* settings)
{
    Translator::apply(Translator::resolve(storedChoice(settings), QLocale::system()));
}

void LanguageMenu::onChosen(Translator::Choice choice)
{
    // Stores the choice, not the language it resolves to, so Automatic keeps following the desktop
    // at later starts. Without settings the choice still applies, but is not remembered.
    if (m_settings)
        m_settings->setValue(kKeyLanguage, Translator::key(choice));
    Translator::apply(Translator::resolve(choice, QLocale::system()));
}

void LanguageMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMenu::changeEvent(event);
}

void LanguageMenu::retranslate()
{
    setTitle(tr("语言 / Language"));
    // Actions and kEntries are matched by index, which holds because the constructor adds the
    // actions in table order.
    const QList<QAction*> actions = m_group->actions();
    for (int i = 0; i < actions.size() && i < int(std::size(kEntries)); ++i)
        actions[i]->setText(tr(kEntries[i].text));
}
