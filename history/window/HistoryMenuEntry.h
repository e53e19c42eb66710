#pragma once

#include "history/window/HistoryWindow.h"

class Clock;
class LineLender;
class frmMain;

// "模块档案" in the main window's menu "工具": opens the history window (one at a time), which borrows
// the main window's open port for the one question of a module's ID.
void addHistoryEntry(frmMain& window, Clock& clock, LineLender& lender,
                     HistoryWindow::Services services = {});
