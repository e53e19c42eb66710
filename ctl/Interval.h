#pragma once

#include <QStringView>

#include <chrono>
#include <optional>

// A poll interval as a technician types it: a whole number and a unit, "200ms", "1s", "5min".
// Nothing for anything else, zero included: a monitor that never waits would flood the line.
std::optional<std::chrono::milliseconds> parseInterval(QStringView text);
