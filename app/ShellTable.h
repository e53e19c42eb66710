#pragma once

#include "device/PortSettings.h"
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

// What the entries of the port group's lists "StopBit" and "Parity" stand for, in the order of their
// texts ("1|2", "None|Odd|Even"); "Combt" lists kPcBaudRates and "ComboPort" the COM numbers found.
// The window keeps them as the entries' item data and sets the line from them, never from the texts.
constexpr PortSettings::StopBits kStopBitEntries[] = {PortSettings::StopBits::One,
                                                      PortSettings::StopBits::Two};
constexpr PortSettings::Parity kParityEntries[] = {PortSettings::Parity::None, PortSettings::Parity::Odd,
                                                   PortSettings::Parity::Even};
