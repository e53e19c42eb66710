#pragma once

#include <QString>

class QFileDevice;

// The system's reason for a failed file call as the tail of a sentence: "no space left on device",
// never "Unknown error" (a failure that left errno clear says that the write did not complete).
namespace SystemReason {

QString of(int error);
// The device's own error text when it has one, else the reason for error.
QString of(const QFileDevice& device, int error);

} // namespace SystemReason
