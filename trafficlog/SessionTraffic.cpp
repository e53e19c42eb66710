#include "trafficlog/SessionTraffic.h"

#include "device/Frame.h"
#include "protocol/ReplyDecoder.h"
#include "session/RequestOutcome.h"
#include "session/RequestSession.h"
#include "trafficlog/LoggedOutcome.h"
#include "trafficlog/TrafficLog.h"

#include <QStringList>

namespace {

TrafficEntry::Direction directionOf(const RequestOutcome& o)
{
    switch (o.direction()) {
    case RequestOutcome::Direction::Sent:
        return TrafficEntry::Direction::Sent;
    case RequestOutcome::Direction::Received:
        return TrafficEntry::Direction::Received;
    case RequestOutcome::Direction::None:
        break;
    }
    return TrafficEntry::Direction::Event;
}

} // namespace

TrafficEntry trafficEntryFor(const RequestOutcome& o, const QString& values)
{
    TrafficEntry e;
    e.direction = directionOf(o);
    e.outcome = loggedOutcome(o.kind, o.echo, o.isWrite);
    e.baud = o.baud;
    e.station = o.station;
    // An event has no bytes of its own: the request it is about is in the line before.
    if (e.direction != TrafficEntry::Direction::Event)
        e.bytes = o.frame;
    if (e.direction == TrafficEntry::Direction::Received && !o.frame.isEmpty())
        e.station = Frame::fromBytes(o.frame).station();
    if (o.kind == Outcome::Kind::Exception)
        e.exceptionCode = o.exceptionCode;
    if (o.valid())
        e.value = values;
    e.detail = o.detail.isEmpty() ? o.label : o.label + QStringLiteral(": ") + o.detail;
    return e;
}

SessionTraffic::SessionTraffic(RequestSession& session, TrafficLog& log, std::function<Line()> line,
                               QObject* parent)
    : QObject(parent), m_log(log), m_line(std::move(line))
{
    connect(&session, &RequestSession::decoded, this, &SessionTraffic::onDecoded);
    connect(&session, &RequestSession::outcome, this, &SessionTraffic::record);
}

void SessionTraffic::onDecoded(const DecodedReply& reply)
{
    QStringList values;
    for (const FieldUpdate& u : reply.updates)
        values << u.field + QLatin1Char('=') +
                      (u.kind == FieldUpdate::Kind::Select ? QString::number(u.position)
                                                           : fieldText(u, QLocale()));
    m_values = values.join(QStringLiteral(", "));
}

void SessionTraffic::record(const RequestOutcome& outcome)
{
    if (outcome.kind == Outcome::Kind::WaitingForLine)
        return; // nothing on the line yet: the request is logged when it goes out
    TrafficEntry e = trafficEntryFor(outcome, m_values);
    m_values.clear();
    // A reply is filed at the moment it came in, not when the window got round to parsing it; the
    // status line's "用时" runs from the request's stamp to this one.
    QDateTime at = m_log.now().addMSecs(-outcome.receivedAgoMs);
    if (m_lastUtcMs >= 0 && at.toMSecsSinceEpoch() < m_lastUtcMs)
        at = at.addMSecs(m_lastUtcMs - at.toMSecsSinceEpoch());
    e.stamp(at);
    m_lastUtcMs = at.toMSecsSinceEpoch();
    if (m_line) {
        const Line line = m_line();
        e.port = line.port;
        e.device = line.device;
        e.parity = line.parity;
        e.stopBits = line.stopBits;
        if (e.baud <= 0)
            e.baud = line.baud;
    }
    m_log.append(e);
}
