#pragma once

#include "device/Frame.h"
#include "device/Outcome.h"

// Whether a frame that passed its check answers a request: None when it does, else the first field
// that says it does not (station, function, length, then the register count, address or value the
// reply echoes). An exception reply answers when it is five bytes long. Every master uses this one
// rule, the window's exchange and the transaction engine alike.
Outcome::Echo replyMismatch(const Frame& request, const Frame& reply);

// A read's reply of whole registers, at least one and fewer than asked (replyMismatch says Count): no
// answer for the engine, which needs every register it asked for; the window decodes such a reply as
// far as it goes.
bool carriesFewerRegisters(const Frame& request, const Frame& reply);
