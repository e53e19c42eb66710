/*
 * Judges whether a received frame answers a request. checkReply is the entry for a frame straight
 * from the line: it tests the checksum, then lets replyMismatch compare station, function and
 * length, and turns the result into an Outcome. replyMismatch hands reads and writes to their own
 * helpers, which check what the reply echoes. The first field that disagrees decides, so the order
 * of the tests is part of the result.
 */
#include "device/ReplyMatch.h"

namespace {

using E = Outcome::Echo;

E readMismatch(const Frame& request, const Frame& reply, RegisterCount count)
{
    const int bytes = reply.byteCount();
    if (reply.size() != Frame::kReadReplyOverhead + bytes)
        return E::Length;
    // A register is two bytes: a request for 10 registers wants exactly 20 here.
    if (bytes == 2 * request.count())
        return E::None;
    // With 10 registers asked for, 6 bytes pass under AtMost as three whole registers; 0, 7 or 22
    // bytes give Count in either mode.
    const bool wholeRegistersFewer = bytes > 0 && bytes % 2 == 0 && bytes < 2 * request.count();
    return count == RegisterCount::AtMost && wholeRegistersFewer ? E::None : E::Count;
}

E writeMismatch(const Frame& request, const Frame& reply)
{
    if (reply.size() != Frame::kEchoReplyLength)
        return E::Length;
    if (reply.address() != request.address())
        return E::Address;
    // A single write is answered with the value written, a multiple write with the number of
    // registers.
    if (request.function() == Frame::kWriteSingle)
        return reply.value() == request.value() ? E::None : E::Value;
    return reply.count() == request.count() ? E::None : E::Count;
}

} // namespace

Outcome::Echo replyMismatch(const Frame& request, const Frame& reply, RegisterCount count)
{
    // Station 0 asks whoever is on the line; a module answers with its own address or with 0.
    if (request.station() != 0 && reply.station() != request.station())
        return E::Station;
    // An exception reply carries the request's function with the flag bit set, so the flag is
    // masked off before comparing.
    if (quint8(reply.function() & ~Frame::kExceptionFlag) != request.function())
        return E::Function;
    if (reply.isException())
        return reply.size() == Frame::kExceptionLength ? E::None : E::Length;
    switch (request.function()) {
    case Frame::kReadHolding:
        return readMismatch(request, reply, count);
    case Frame::kWriteSingle:
    case Frame::kWriteMultiple:
        return writeMismatch(request, reply);
    default:
        // A function this module does not speak (typed by hand): its reply is taken at echo length.
        return reply.size() == Frame::kEchoReplyLength ? E::None : E::Length;
    }
}

Outcome checkReply(const Frame& request, const Frame& reply, RegisterCount count)
{
    // Comes first because no field of a damaged frame can be relied on to name a mismatch.
    if (!reply.checksumOk())
        return Outcome::of(Outcome::Kind::CheckFailed);
    Outcome o;
    o.echo = replyMismatch(request, reply, count);
    if (o.echo != E::None) {
        o.kind = Outcome::Kind::EchoMismatch;
        return o;
    }
    o.kind = reply.isException() ? Outcome::Kind::Exception : Outcome::Kind::Ok;
    o.exceptionCode = reply.exceptionCode();
    return o;
}
