#pragma once

#include "trafficlog/TrafficEntry.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class Clock;
class Line;
class TrafficLog;
class TransactionEngine;
struct TransactionResult;

// Writes every frame an engine sends and receives into a traffic log, each with what became of it:
// a request as sent; the reply as decoded, confirmed (a write's echo) or an exception; nothing back as
// no reply; bytes passed over before a reply as dropped, except a checked frame among them, which
// is filed as other station or unexpected, and a reply-shaped frame that failed its check; bytes that
// came while nothing was asked (a late reply, what followed a reply) as late, when they came.
class TrafficRecorder : public QObject {
    Q_OBJECT
public:
    // device: what the line's port name stands for, for the log's readers.
    TrafficRecorder(TransactionEngine& engine, const Line& line, TrafficLog& log, QString device,
                    QObject* parent = nullptr);
    ~TrafficRecorder() override;

    // A log in file form (kt70ctl --log FILE): appended to, its problems said once each on stderr.
    static std::unique_ptr<TrafficLog> openFileLog(Clock& clock, const QString& path);

private:
    void onSent(const QByteArray& bytes);
    void onReceived(const QByteArray& bytes);
    void onSkipped(const QByteArray& bytes);
    void onLate(const QByteArray& bytes);
    void onFinished(quint64 id, const TransactionResult& result);

    TrafficEntry entry(TrafficEntry::Direction direction, const QByteArray& bytes,
                       TrafficEntry::Outcome outcome) const;
    // The bytes passed over in this transaction, in order, as the entries they make.
    void appendSkipped(const TransactionResult& result);

    const Line& m_line;
    TrafficLog& m_log;
    QString m_device;
    std::vector<TrafficEntry> m_skipped; // stamped as they came, filed when the transaction ends
    TrafficEntry m_reply;
};
