#include "trafficlog/LoggedOutcome.h"

namespace {

TrafficEntry::Outcome mismatchOutcome(const Outcome& o, bool isWrite)
{
    using E = Outcome::Echo;
    using L = TrafficEntry::Outcome;
    if (o.echo == E::Station)
        return L::OtherStation;
    // A write answered with its own function and length but other values: the module refused it.
    const bool echoDiffers = o.echo == E::Address || o.echo == E::Value || o.echo == E::Count;
    return isWrite && echoDiffers ? L::Refused : L::Unexpected;
}

} // namespace

TrafficEntry::Outcome loggedOutcome(const Outcome& o, bool isWrite)
{
    using K = Outcome::Kind;
    using L = TrafficEntry::Outcome;
    switch (o.kind) {
    case K::Ok:
        return isWrite ? L::Confirmed : L::Decoded;
    case K::Exception:
        return L::Exception;
    case K::NoReply:
        return L::NoReply;
    case K::CheckFailed:
        return L::CheckFailed;
    case K::EchoMismatch:
        return mismatchOutcome(o, isWrite);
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
