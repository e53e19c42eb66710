#pragma once

#include "batch/window/BatchWindow.h"

#include <QObject>

#include <memory>

class LineLender;
class QMenu;

// The "批量配置" entry of a tools menu: opens the window once and raises it after. The window borrows
// the main window's port through the lender, as the other tool windows do.
class BatchWindowLauncher : public QObject {
    Q_OBJECT
public:
    BatchWindowLauncher(Clock& clock, LineLender& lender, QMenu& tools, BatchWindow::Services services,
                        QObject* parent = nullptr);
    ~BatchWindowLauncher() override;

    QAction* action() const { return m_action; }
    BatchWindow* window() const { return m_window.get(); }

protected:
    // The menu's change of language names the entry anew.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onOpen();

    Clock& m_clock;
    LineLender& m_lender;
    BatchWindow::Services m_services;
    QAction* m_action = nullptr;
    std::unique_ptr<BatchWindow> m_window;
};
