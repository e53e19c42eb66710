#pragma once

#include <QIcon>
#include <functional>

class Clock;

// The program's start-up.
namespace Module1 {

// True from start-up until the splash brings up the main window; while it holds, each activation
// of the splash lets the splash's timer run.
extern bool SplashTimerOn;

// Shows frmSplash (not modal) and returns at once. At tick 15 the splash calls showMainWindow,
// which creates and shows the main window. The program ends when its last window closes
// (QApplication's quitOnLastWindowClosed). clock must outlive the splash.
// Also gives every window of the application its icon.
void Main(Clock& clock, std::function<void()> showMainWindow);

// The application icon in each size it is drawn in.
QIcon ApplicationIcon();

} // namespace Module1
