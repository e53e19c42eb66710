#pragma once

#include "device/Frame.h"
#include "device/Outcome.h"

// How a read's reply is held to the register count it asked for.
enum class RegisterCount {
    Exact,  // every register asked for, no more and no fewer
    AtMost, // whole registers, at least one, up to the count asked for: decoded as far as it goes
};

// Whether a frame that passed its check answers a request: None when it does, else the first field
// that says it does not (station, function, length, then the register count, address or value the
// reply echoes). An exception reply answers when it is five bytes long. Every master uses this one
// rule, the window's exchange and the transaction engine alike; the window takes a read reply under
// RegisterCount::AtMost, the engine (by default) under Exact.
Outcome::Echo replyMismatch(const Frame& request, const Frame& reply,
                            RegisterCount count = RegisterCount::Exact);

// What a frame that came as a request's reply says about it: Ok, Exception (with its code), CheckFailed
// (its check sequence is wrong) or EchoMismatch (with the field that disagreed, see replyMismatch).
Outcome checkReply(const Frame& request, const Frame& reply, RegisterCount count = RegisterCount::Exact);
