/*
 * Turns a list of tool descriptions into menu entries and opens each tool's window on demand. The
 * constructor pairs each tool that borrows the line with its own lender; addEntries() then fills
 * one menu place at a time, and open() creates a window once and raises it afterwards.
 */
#include "app/ToolMenu.h"

#include "app/MainWindowLender.h"
#include "app/frmMain.h"
#include "protocol/panels/RetranslatedTexts.h"

#include <QMenu>

ToolMenu::ToolMenu(frmMain& window, Clock& clock, QSettings* settings, std::vector<ToolWindow> tools)
    : m_window(window), m_clock(clock), m_settings(settings)
{
    for (ToolWindow& row : tools) {
        auto tool = std::make_unique<Tool>();
        // Made before the row is moved from, since it reads the title.
        if (row.borrowsLine)
            tool->lender = std::make_unique<MainWindowLender>(window, clock, row.title);
        tool->row = std::move(row);
        m_tools.push_back(std::move(tool));
    }
}

// The windows give their port back through their lenders, so they go first.
ToolMenu::~ToolMenu()
{
    closeWindows();
}

void ToolMenu::addEntries(QMenu& menu, RetranslatedTexts& texts, ToolWindow::Place place)
{
    for (const auto& tool : m_tools) {
        const ToolWindow& row = tool->row;
        if (row.place != place)
            continue;
        if (place == ToolWindow::Place::AtEndApart)
            menu.addSeparator();
        QAction* action = menu.addAction(QString());
        action->setObjectName(row.entryName);
        action->setMenuRole(row.role);
        texts.set(action, &QAction::setText, row.title);
        // Each Tool sits in its own allocation, so this pointer stays valid even if the vector
        // moves its elements.
        Tool* t = tool.get();
        QObject::connect(action, &QAction::triggered, &m_window, [this, t] { open(*t); });
    }
}

void ToolMenu::open(Tool& tool)
{
    // A tool that borrows no line gets a null lender.
    if (!tool.window)
        tool.window = tool.row.create({m_clock, tool.lender.get(), &m_window, m_settings});
    tool.window->show();
    tool.window->raise();
    tool.window->activateWindow();
}

// Null for an unknown name and for a tool without a window at the moment.
QWidget* ToolMenu::window(const QString& entryName) const
{
    for (const auto& tool : m_tools) {
        if (tool->row.entryName == entryName)
            return tool->window;
    }
    return nullptr;
}

void ToolMenu::closeWindows()
{
    // Deleting null does nothing, so tools without a window need no check.
    for (const auto& tool : m_tools)
        delete tool->window.data();
}
