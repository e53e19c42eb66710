#pragma once

#include "protocol/panels/PanelRow.h"

#include <span>

// The parameter panels of the main window: one captioned frame per device parameter. What each
// control's given name stands for: ControlNames.md in this folder.
std::span<const PanelRow> panelTable();
// The context its texts are translated in.
constexpr const char* kPanelContext = "PanelTable";

// Lists whose reply positions are checked against their length.
constexpr int kBaudListEntries = 12;
// "43000" can never be written: the baud list shows "9600" instead.
constexpr int kBaudListForbidden = 8;
constexpr int kBaudListReplacement = 5;
