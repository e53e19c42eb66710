#pragma once

#include <QString>

// Wakes the simulator the moment a program opens its pseudo-terminal: an inotify watch for opens of the
// slave device. Without it the idle loop could only look again after a pause, and a program that sends
// at once after opening would wait for the simulator's next look — a delay no real line has.
class OpenWatch {
public:
    explicit OpenWatch(const QString& devicePath);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Readable when an open happened; -1 when the system gave no watch (the caller's pause still works).
    int fd() const { return m_fd; }
    // Forgets the events read so far.
    void drain();

private:
    int m_fd = -1;
};
