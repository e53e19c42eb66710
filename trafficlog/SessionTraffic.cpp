#include "trafficlog/SessionTraffic.h"

#include "device/Frame.h"
#include "protocol/ReplyDecoder.h"
#include "session/RequestOutcome.h"
#include "session/RequestSession.h"
#include "trafficlog/TrafficLog.h"

#include <QStringList>

namespace {

using Kind = RequestOutcome::Kind;
using Outcome = TrafficEntry::Outcome;

struct KindRow {
    Kind kind;
    Outcome outcome;
};

constexpr KindRow kKinds[] = {
    {Kind::Sent, Outcome::Sent},
    {Kind::SendFailed, Outcome::WriteFailed},
    {Kind::Answered, Outcome::Decoded},
    {Kind::WriteConfirmed, Outcome::Confirmed},
    {Kind::WriteRefused, Outcome::Refused},
    {Kind::Exception, Outcome::Exception},
    {Kind::NoReply, Outcome::NoReply},
    {Kind::Cancelled, Outcome::Cancelled},
    {Kind::BadCheck, Outcome::CheckFailed},
    {Kind::WrongReply, Outcome::Unexpected},
    {Kind::LateReply, Outcome::Late},
};

Outcome outcomeOf(const RequestOutcome& o)
{
    // A checked frame from another address is the commonest wrong reply on a shared line.
    if (o.kind == Kind::WrongReply && !o.frame.isEmpty() && o.station != 0 &&
        Frame::fromBytes(o.frame).station() != o.station)
        return Outcome::OtherStation;
    for (const KindRow& row : kKinds) {
        if (row.kind == o.kind)
            return row.outcome;
    }
    return Outcome::Note;
}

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
    e.outcome = outcomeOf(o);
    e.baud = o.baud;
    e.station = o.station;
    // An event has no bytes of its own: the request it is about is in the line before.
    if (e.direction != TrafficEntry::Direction::Event)
        e.bytes = o.frame;
    if (e.direction == TrafficEntry::Direction::Received && !o.frame.isEmpty())
        e.station = Frame::fromBytes(o.frame).station();
    if (o.kind == Kind::Exception)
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
    TrafficEntry e = trafficEntryFor(outcome, m_values);
    m_values.clear();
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
