#pragma once

#include "about/AboutDialog.h"

#include <QObject>

#include <memory>

class QAction;
class QMenu;

// The entry "关于" at the end of a tools menu: opens the dialog once and raises it after.
class AboutLauncher : public QObject {
    Q_OBJECT
public:
    AboutLauncher(QMenu& tools, AboutDialog::Services services, QObject* parent = nullptr);
    ~AboutLauncher() override;

    QAction* action() const { return m_action; }
    AboutDialog* dialog() const { return m_dialog.get(); }

protected:
    // The menu's change of language names the entry anew.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onOpen();

    AboutDialog::Services m_services;
    QAction* m_action = nullptr;
    std::unique_ptr<AboutDialog> m_dialog;
};
