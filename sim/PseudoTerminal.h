#pragma once

#include <QByteArray>
#include <QString>

// The master end of a pseudo-terminal; its slave end is the "serial port" that programs open.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens a master in non-blocking mode, puts the slave into raw mode and leaves it closed.
    bool open(QString* error);

    int masterFd() const { return m_master; }
    const QString& slavePath() const { return m_slavePath; }

    // Whether a program holds the slave end open. Until the first program opens it, and after the last
    // one closes it, the master reports a hang-up.
    bool peerOpen() const;

    enum class ReadStatus { Data, Nothing, HungUp };
    // Everything queued now; HungUp once the slave end is closed and its last bytes have been read.
    ReadStatus read(QByteArray& into);
    // Writes as much as the slave's input queue takes; returns the bytes written.
    qsizetype write(const QByteArray& bytes);
    // Throws away what was written to the slave and not read before its program closed it. A pseudo-
    // terminal keeps those bytes for the next program, where a serial port's driver would drop them.
    void discardUnread();

private:
    int m_master = -1;
    QString m_slavePath;
};
