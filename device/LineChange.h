#pragma once

#include "device/Param.h"
#include "device/PortSettings.h"

#include <QtGlobal>

// The line a module talks on once it has taken a write of raw to param: a new station, rate, parity or
// stop bits; any other parameter leaves the line as it was. kt70ctl's write and apply follow the module
// there, and so does a production batch. A list position outside the module's documented list names no
// line and leaves the setting as it was.
PortSettings settingsAfterWrite(PortSettings settings, Param param, quint16 raw);
