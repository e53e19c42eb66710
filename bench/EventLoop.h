#pragma once

#include <functional>

// Runs the event loop for this long.
void runFor(int ms);
// Runs the event loop until the condition holds (checked every millisecond) or the time is up.
bool runUntil(const std::function<bool()>& done, int timeoutMs);
