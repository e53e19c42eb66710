#pragma once

#include "calibrate/CalibrationWindow.h"

class Clock;
class LineLender;
class frmMain;

// "传感器校准" in the main window's menu "工具": opens the calibration window (one at a time), which
// borrows the main window's open port while it measures. Without an openUrl in services the
// certificate opens with the desktop's viewer.
void addCalibrationEntry(frmMain& window, Clock& clock, LineLender& lender,
                         CalibrationWindow::Services services = {});
