#pragma once

#include "protocol/panels/PanelRow.h"

#include <span>

// The main window's own controls: title, port group, address box and monitor. What each control's
// given name stands for: protocol/panels/ControlNames.md.
std::span<const PanelRow> shellTable();
// The context its texts are translated in.
constexpr const char* kShellContext = "ShellTable";

// The window: client area in twips, and its default font (SimSun 14.25 pt).
constexpr int kMainWidthTwips = 10245;
constexpr int kMainHeightTwips = 7680;
constexpr double kMainFontPoints = 14.25;
constexpr double kStatusFontPoints = 9;
