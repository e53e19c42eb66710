#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where control commands come from: the simulator's stdin, or a FIFO that any program can write lines
// to. A FIFO is opened for reading and writing, so that it never reports end of file when a writer
// closes it; one the simulator created is removed when it ends. stdin ends with its end of file, or
// when it is a terminal and the simulator runs in the background (SIGTTIN is ignored, so the read fails).
class ControlSource {
public:
    ControlSource() = default;
    ~ControlSource();
    ControlSource(const ControlSource&) = delete;
    ControlSource& operator=(const ControlSource&) = delete;

    void openStdin();
    bool openFifo(const QString& path, QString* error);

    // -1 once the source has ended.
    int fd() const { return m_fd; }
    // Call when poll() reports the descriptor readable: the complete lines read, without their ends.
    QStringList readLines();

private:
    void close();

    int m_fd = -1;
    bool m_ownFd = false;
    QString m_createdFifo;
    QByteArray m_partial;
};
