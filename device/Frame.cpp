#include "device/Frame.h"

#include <algorithm>

namespace {

void appendWord(QByteArray& bytes, quint16 word)
{
    bytes.append(char(word >> 8));
    bytes.append(char(word & 0xFF));
}

} // namespace

quint16 Frame::crc16(const char* data, int count)
{
    quint32 crc = 0xFFFF;
    for (int i = 0; i < count; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return quint16(crc);
}

bool Frame::checksumMatches(const QByteArray& bytes, int count)
{
    if (count < kCrcBytes || count > bytes.size())
        return false;
    const quint16 crc = crc16(bytes.constData(), count - kCrcBytes);
    return quint8(bytes[count - 2]) == (crc & 0xFF) && quint8(bytes[count - 1]) == (crc >> 8);
}

Frame Frame::fromMessage(QByteArray message)
{
    const quint16 crc = crc16(message.constData(), int(message.size()));
    message.append(char(crc & 0xFF));
    message.append(char(crc >> 8));
    return Frame(std::move(message));
}

Frame Frame::create(quint8 station, quint8 function, const QByteArray& data)
{
    QByteArray message;
    message.append(char(station));
    message.append(char(function));
    message.append(data);
    return fromMessage(std::move(message));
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
    return size() >= kMinFrame && checksumMatches(m_bytes, size());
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

QVector<Frame> Frame::checkedRepliesIn(const QByteArray& bytes)
{
    QVector<Frame> frames;
    for (int at = 0; at < bytes.size(); ++at) {
        const std::optional<int> length = replyLengthAt(bytes, at);
        if (!length || *length == 0 || at + *length > bytes.size())
            continue;
        const Frame frame = fromBytes(bytes.mid(at, *length));
        if (frame.checksumOk()) {
            frames.append(frame);
            at += *length - 1;
        }
    }
    return frames;
}

int Frame::checkedFrameAtEnd(const QByteArray& bytes)
{
    for (int at = 0; at + kMinFrame <= bytes.size(); ++at) {
        if (checksumMatches(bytes.mid(at), int(bytes.size()) - at))
            return at;
    }
    return -1;
}
