#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal whose slave side stands in for a serial device; the test holds the master.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return m_master >= 0; }
    const QString& slavePath() const { return m_slave; }
    int masterFd() const { return m_master; }

    void write(const QByteArray& bytes);
    // Reads what the slave side wrote, waiting at most timeoutMs for count bytes.
    QByteArray read(int count, int timeoutMs);
    void closeMaster();

private:
    int m_master = -1;
    QString m_slave;
};
