#pragma once

#include "sim/ToolLine.h"

#include <optional>

// Reads the settings of a pseudo-terminal's slave end through its master: on Linux the terminal ioctls on
// a master act on the slave. Rates outside the classic constants are read exactly (termios2).
std::optional<ToolLine> readSlaveLine(int masterFd);

// Puts the slave end into raw 8-bit mode, so that nothing is echoed or translated before a program opens
// it and sets its own mode. The rate is left alone.
bool makeSlaveRaw(int masterFd);
