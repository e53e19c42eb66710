#pragma once

#include "device/PortSettings.h"

// Sets an open terminal to raw 8-bit mode with the settings' rate, parity and stop bits, no flow
// control. Any rate, not only the classic ones: the rate goes to the kernel as a number (termios2).
// False when the driver refuses.
bool setRawLine(int fd, const PortSettings& settings);
// Drops what has arrived and not been read.
void flushInput(int fd);
