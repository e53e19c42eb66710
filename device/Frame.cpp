#include "device/Frame.h"

#include "protocol/FrameCodec.h"

namespace {

// Field offsets of an RTU frame; the check sequence is the last two bytes, low byte first.
constexpr int kStation = 0;
constexpr int kFunction = 1;
constexpr int kAddress = 2;        // requests, and the echo of 06 and 16 replies
constexpr int kCount = 4;          // 03 and 16 requests, 16 replies
constexpr int kValue = 4;          // 06 request and reply
constexpr int kByteCount = 2;      // 03 replies
constexpr int kReplyData = 3;      // 03 replies
constexpr int kWriteByteCount = 6; // 16 requests
constexpr int kWriteData = 7;      // 16 requests
constexpr int kExceptionCode = 2;
constexpr int kCrcBytes = 2;
constexpr int kMinFrame = 4; // station, function, check sequence
constexpr int kEchoReplyLength = 8;
constexpr int kReadReplyOverhead = 5; // station, function, byte count, check sequence

void appendWord(QByteArray& bytes, quint16 word)
{
    bytes.append(char(word >> 8));
    bytes.append(char(word & 0xFF));
}

} // namespace

Frame Frame::create(quint8 station, quint8 function, const QByteArray& data)
{
    QByteArray message;
    message.append(char(station));
    message.append(char(function));
    message.append(data);
    return Frame(AppendCRC(message));
}

Frame Frame::readHolding(quint8 station, quint16 first, quint16 count)
{
    QByteArray data;
    appendWord(data, first);
    appendWord(data, count);
    return create(station, kReadHolding, data);
}

Frame Frame::writeSingle(quint8 station, quint16 reg, quint16 value)
{
    QByteArray data;
    appendWord(data, reg);
    appendWord(data, value);
    return create(station, kWriteSingle, data);
}

Frame Frame::writeMultiple(quint8 station, quint16 first, const QVector<quint16>& values)
{
    QByteArray data;
    appendWord(data, first);
    appendWord(data, quint16(values.size()));
    data.append(char(values.size() * 2));
    for (quint16 v : values)
        appendWord(data, v);
    return create(station, kWriteMultiple, data);
}

Frame Frame::fromBytes(const QByteArray& bytes)
{
    return Frame(bytes);
}

bool Frame::checksumOk() const
{
    return size() >= kMinFrame && CheckCRC(m_bytes, size());
}

quint8 Frame::station() const
{
    return size() > kStation ? quint8(m_bytes[kStation]) : 0;
}

quint8 Frame::function() const
{
    return size() > kFunction ? quint8(m_bytes[kFunction]) : 0;
}

bool Frame::isException() const
{
    return function() & kExceptionFlag;
}

quint8 Frame::exceptionCode() const
{
    return isException() && size() > kExceptionCode + kCrcBytes ? quint8(m_bytes[kExceptionCode]) : 0;
}

quint16 Frame::wordAt(int offset) const
{
    if (offset + 1 >= size())
        return 0;
    return quint16((quint8(m_bytes[offset]) << 8) | quint8(m_bytes[offset + 1]));
}

quint16 Frame::address() const
{
    return wordAt(kAddress);
}

quint16 Frame::count() const
{
    return wordAt(kCount);
}

quint16 Frame::value() const
{
    return wordAt(kValue);
}

int Frame::byteCount() const
{
    return size() > kByteCount ? quint8(m_bytes[kByteCount]) : 0;
}

QVector<quint16> Frame::registers() const
{
    QVector<quint16> words;
    const int end = std::min(kReplyData + byteCount(), size() - kCrcBytes);
    for (int at = kReplyData; at + 1 < end; at += 2)
        words.append(wordAt(at));
    return words;
}

QVector<quint16> Frame::writtenValues() const
{
    QVector<quint16> words;
    if (size() <= kWriteByteCount)
        return words;
    const int end = std::min(kWriteData + int(quint8(m_bytes[kWriteByteCount])), size() - kCrcBytes);
    for (int at = kWriteData; at + 1 < end; at += 2)
        words.append(wordAt(at));
    return words;
}

int Frame::expectedReplyLength() const
{
    switch (function()) {
    case kReadHolding:
        return kReadReplyOverhead + 2 * count();
    case kWriteSingle:
    case kWriteMultiple:
        return kEchoReplyLength;
    default:
        return 0;
    }
}

std::optional<int> Frame::replyLengthAt(const QByteArray& bytes, int offset)
{
    const int available = int(bytes.size()) - offset;
    if (available <= kFunction)
        return std::nullopt;
    const quint8 function = quint8(bytes[offset + kFunction]);
    if (function & kExceptionFlag)
        return kExceptionLength;
    switch (function) {
    case kReadHolding:
        if (available <= kByteCount)
            return std::nullopt;
        return kReadReplyOverhead + quint8(bytes[offset + kByteCount]);
    case kWriteSingle:
    case kWriteMultiple:
        return kEchoReplyLength;
    default:
        return 0;
    }
}
