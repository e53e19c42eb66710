#include "device/ReplyMatch.h"

namespace {

using E = Outcome::Echo;

E readMismatch(const Frame& request, const Frame& reply)
{
    if (reply.size() != Frame::kReadReplyOverhead + reply.byteCount())
        return E::Length;
    return reply.byteCount() == 2 * request.count() ? E::None : E::Count;
}

E writeMismatch(const Frame& request, const Frame& reply)
{
    if (reply.size() != Frame::kEchoReplyLength)
        return E::Length;
    if (reply.address() != request.address())
        return E::Address;
    if (request.function() == Frame::kWriteSingle)
        return reply.value() == request.value() ? E::None : E::Value;
    return reply.count() == request.count() ? E::None : E::Count;
}

} // namespace

Outcome::Echo replyMismatch(const Frame& request, const Frame& reply)
{
    // Station 0 asks whoever is on the line; a module answers with its own address or with 0.
    if (request.station() != 0 && reply.station() != request.station())
        return E::Station;
    if (quint8(reply.function() & ~Frame::kExceptionFlag) != request.function())
        return E::Function;
    if (reply.isException())
        return reply.size() == Frame::kExceptionLength ? E::None : E::Length;
    switch (request.function()) {
    case Frame::kReadHolding:
        return readMismatch(request, reply);
    case Frame::kWriteSingle:
    case Frame::kWriteMultiple:
        return writeMismatch(request, reply);
    default:
        // A function this module does not speak (typed by hand): its reply is taken at echo length.
        return reply.size() == Frame::kEchoReplyLength ? E::None : E::Length;
    }
}

bool carriesFewerRegisters(const Frame& request, const Frame& reply)
{
    const int bytes = reply.byteCount();
    return request.function() == Frame::kReadHolding && !reply.isException() &&
           replyMismatch(request, reply) == E::Count && bytes > 0 && bytes % 2 == 0 &&
           bytes < 2 * request.count();
}
