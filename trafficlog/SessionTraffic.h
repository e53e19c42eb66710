#pragma once

#include "trafficlog/TrafficEntry.h"

#include <QObject>
#include <QString>
#include <functional>

class RequestSession;
class TrafficLog;
struct DecodedReply;
struct RequestOutcome;

// Feeds the traffic log from a request session: every outcome becomes one entry with the line it
// was on, whether or not the monitor shows it; a decoded reply carries the values it put in the
// window's fields.
class SessionTraffic : public QObject {
    Q_OBJECT
public:
    // The port and line settings at the moment of an outcome.
    struct Line {
        QString port;   // "COM3"
        QString device; // what is behind it
        int baud = 0;   // for frames that answer no request; a request's outcome has its own
        TrafficEntry::Parity parity = TrafficEntry::Parity::None;
        int stopBits = 1;
    };

    SessionTraffic(RequestSession& session, TrafficLog& log, std::function<Line()> line,
                   QObject* parent = nullptr);

    void record(const RequestOutcome& outcome);

private:
    void onDecoded(const DecodedReply& reply);

    TrafficLog& m_log;
    std::function<Line()> m_line;
    QString m_values;        // of the reply decoded just before its outcome
    qint64 m_lastUtcMs = -1; // the stamp of the last entry: stamps never go back
};

// The entry of an outcome, without time or line; values: the decoded readings, if any. A received
// frame is filed under the address it carries, anything else under the request's.
TrafficEntry trafficEntryFor(const RequestOutcome& outcome, const QString& values);
