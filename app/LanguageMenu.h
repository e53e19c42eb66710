#pragma once

#include "translations/Translator.h"

#include <QMenu>

class QActionGroup;
class QSettings;

// "语言 / Language" in the menu "工具": automatic (the desktop's language), Chinese or English. The
// choice is remembered in section Config and takes effect at once, in every open window.
class LanguageMenu : public QMenu {
    Q_OBJECT
public:
    LanguageMenu(QSettings* settings, QWidget* parent = nullptr);

    QAction* action(Translator::Choice choice) const;

    // The remembered choice (automatic when none), and the language it gives on this desktop.
    static Translator::Choice storedChoice(const QSettings* settings);
    static void applyStored(const QSettings* settings);

protected:
    void changeEvent(QEvent* event) override;

private:
    void onChosen(Translator::Choice choice);
    void retranslate();

    QSettings* m_settings;
    QActionGroup* m_group;
};
