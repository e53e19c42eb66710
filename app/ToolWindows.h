#pragma once

#include "about/AboutDialog.h"
#include "batch/window/BatchWindow.h"
#include "calibrate/window/CalibrationWindow.h"
#include "history/window/HistoryWindow.h"
#include "toolkit/window/ToolWindow.h"

#include <vector>

class QSettings;

// What the tool windows are given besides the clock and the port, replaceable in tests.
struct ToolServices {
    CalibrationWindow::Services calibration;
    HistoryWindow::Services history;
    BatchWindow::Services batch;
    AboutDialog::Services about;
};

// Every tool window of the menu "工具", in the menu's order: the one list the tool registers them in.
std::vector<ToolWindow> toolWindows(ToolServices services = {});
// Where the tool keeps what it writes, for "关于".
AboutDialog::Services aboutServices(const QSettings& settings);
