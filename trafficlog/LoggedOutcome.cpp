/*
 * Maps the kind of a request's outcome to the kind the traffic log files it under. Both overloads
 * end in one switch; whether the request was a write decides how Ok is filed and, with the field
 * that differed, how an echo mismatch is.
 */
#include "trafficlog/LoggedOutcome.h"

namespace {

TrafficEntry::Outcome mismatchOutcome(Outcome::Echo echo, bool isWrite)
{
    using E = Outcome::Echo;
    using L = TrafficEntry::Outcome;
    if (echo == E::Station)
        return L::OtherStation;
    // A read is never filed as Refused: for it, a mismatch in any field but the station gives
    // Unexpected.
    return isWrite && Outcome::refusesWrite(echo) ? L::Refused : L::Unexpected;
}

} // namespace

TrafficEntry::Outcome loggedOutcome(const Outcome& o, bool isWrite)
{
    return loggedOutcome(o.kind, o.echo, isWrite);
}

TrafficEntry::Outcome loggedOutcome(Outcome::Kind kind, Outcome::Echo echo, bool isWrite)
{
    using K = Outcome::Kind;
    using L = TrafficEntry::Outcome;
    switch (kind) {
    case K::Ok:
        return isWrite ? L::Confirmed : L::Decoded;
    case K::Exception:
        return L::Exception;
    case K::NoReply:
        return L::NoReply;
    case K::CheckFailed:
        return L::CheckFailed;
    case K::EchoMismatch:
        return mismatchOutcome(echo, isWrite);
    case K::Cancelled:
    case K::Replaced:
        return L::Cancelled;
    case K::WriteFailed:
    case K::NotOpen:
        return L::WriteFailed;
    case K::Sent:
        return L::Sent;
    case K::Late:
        return L::Late;
    default:
        return L::Note; // the port lost, a wait for the line: a note with the reason
    }
}
