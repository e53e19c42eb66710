#pragma once

#include <QAction>
#include <QString>

#include <functional>

class Clock;
class LineLender;
class QSettings;
class QWidget;

// One window the main window opens from its menu "工具": what its entry says, where the entry goes
// and how the window is made. The main window knows its tools only as a list of these: it names each
// entry in the language of the moment (again after every change of language), lends the port to the
// tools that borrow it, makes a window on its entry's first use and raises the same window after.
struct ToolWindow {
    // Where the entry goes in the menu.
    enum class Place {
        BesideRequests, // after "高级参数", before "网络连接…"
        AtEnd,          // after "语言 / Language"
        AtEndApart,     // at the end, after a separator
    };

    // What a window is made with; all of it outlives the window.
    struct Context {
        Clock& clock;
        LineLender* lender;  // the main window's port, lent under the title; null when it borrows none
        QWidget* owner;      // the main window, parent of the windows that close with it
        QSettings* settings; // the per-user store; may be null
    };
    using Factory = std::function<QWidget*(const Context&)>;

    // The entry's text as a source text in the context "frmMain"; the main window's monitor names a
    // borrower of its port with it too.
    const char* title = nullptr;
    QString entryName; // the entry's object name
    Place place = Place::AtEnd;
    bool borrowsLine = true;
    QAction::MenuRole role = QAction::NoRole;
    // The window, shown and raised by the caller. The main window deletes it before its own port goes,
    // whether it is the window's parent or not; a window may delete itself on close.
    Factory create;
};
