#pragma once

#include "device/Frame.h"
#include "device/Outcome.h"

#include <QString>

// The window's words for a checked reply that does not answer its request (the rule itself is the
// device core's replyMismatch), e.g. "站地址为 07, 请求的是 01"; empty for Echo::None.
QString describeMismatch(Outcome::Echo echo, const Frame& request, const Frame& reply);
