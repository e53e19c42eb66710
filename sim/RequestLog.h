#pragma once

#include <QFile>
#include <QString>

#include <chrono>

// The --log file: one line per request and per change of the port's state, written through at once so
// that a test can read it while the simulator runs.
class RequestLog {
public:
    bool open(const QString& path, QString* error);
    bool isOpen() const { return m_file.isOpen(); }
    // "[   12.345] text"
    void write(std::chrono::milliseconds sinceStart, const QString& text);

private:
    QFile m_file;
};
