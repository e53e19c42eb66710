#pragma once

#include <QString>

// Whether a path can stand for a serial port at all: a character device. A regular file, a FIFO, a
// folder or a socket cannot, and is refused before it is opened (opening a FIFO would hang a reader
// on its far end, and a file would take the requests as its contents).
bool isCharacterDevice(const QString& path);
// Whether an open descriptor is a terminal: /dev/null and other character devices are not.
bool isTerminal(int fd);
