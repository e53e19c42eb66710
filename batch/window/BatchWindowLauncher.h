#pragma once

#include "batch/window/BatchWindow.h"

#include <QObject>

#include <memory>

class QMenu;
class SerialLine;

// The "批量配置" entry of a tools menu: opens the window once and raises it after. The batch talks on
// its own serial line, since it moves to each module's new rate; the port it uses comes from the main
// window, which lets it go before the first unit (services.takePort).
class BatchWindowLauncher : public QObject {
    Q_OBJECT
public:
    BatchWindowLauncher(Clock& clock, QMenu& tools, BatchWindow::Services services,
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
    BatchWindow::Services m_services;
    QAction* m_action = nullptr;
    std::unique_ptr<SerialLine> m_line;
    std::unique_ptr<BatchWindow> m_window;
};
