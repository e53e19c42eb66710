#pragma once

#include "toolkit/window/ToolWindow.h"

#include <QPointer>

#include <memory>
#include <vector>

class Clock;
class MainWindowLender;
class QMenu;
class RetranslatedTexts;
class frmMain;

// The tool windows' entries in the main window's menu "工具", each with the lender of the window's
// port it borrows through and the window once made: one window per entry, raised again on each use.
class ToolMenu {
public:
    ToolMenu(frmMain& window, Clock& clock, QSettings* settings, std::vector<ToolWindow> tools);
    ~ToolMenu();

    // The entries of one place, in the list's order, named through texts.
    void addEntries(QMenu& menu, RetranslatedTexts& texts, ToolWindow::Place place);
    // The window of the entry of that object name, while it is open; null before.
    QWidget* window(const QString& entryName) const;
    // Every window goes, giving back the port it holds, while the main window's port is still there.
    void closeWindows();

private:
    struct Tool {
        ToolWindow row;
        std::unique_ptr<MainWindowLender> lender;
        QPointer<QWidget> window;
    };
    void open(Tool& tool);

    frmMain& m_window;
    Clock& m_clock;
    QSettings* m_settings;
    std::vector<std::unique_ptr<Tool>> m_tools;
};
