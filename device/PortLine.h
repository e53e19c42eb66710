#pragma once

// The line a program that owns its port opens: on Linux straight on the terminal calls (no lock file
// to write at every open, any rate), elsewhere over QSerialPort. Both take COMn names or device paths.
#ifdef Q_OS_LINUX
#include "device/PosixSerialLine.h"
using PortLine = PosixSerialLine;
#else
#include "device/SerialLine.h"
using PortLine = SerialLine;
#endif
