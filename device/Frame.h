#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

#include <optional>

// One Modbus RTU frame (station, function, data, check sequence), requests and replies alike. The byte
// offsets of the fields live here and nowhere else.
class Frame {
public:
    static constexpr quint8 kReadHolding = 0x03;
    static constexpr quint8 kWriteSingle = 0x06;
    static constexpr quint8 kWriteMultiple = 0x10;
    static constexpr quint8 kExceptionFlag = 0x80;
    static constexpr int kExceptionLength = 5; // station, function, code, two check bytes
    static constexpr int kMaxLength = 256;     // Modbus over Serial Line's largest RTU frame

    // Field offsets; the check sequence is the last two bytes, low byte first.
    static constexpr int kStation = 0;
    static constexpr int kFunction = 1;
    static constexpr int kAddress = 2;        // requests, and the echo of 06 and 16 replies
    static constexpr int kCount = 4;          // 03 and 16 requests, 16 replies
    static constexpr int kValue = 4;          // 06 request and reply
    static constexpr int kByteCount = 2;      // 03 replies
    static constexpr int kReplyData = 3;      // 03 replies
    static constexpr int kWriteByteCount = 6; // 16 requests
    static constexpr int kWriteData = 7;      // 16 requests
    static constexpr int kExceptionCode = 2;
    static constexpr int kCrcBytes = 2;
    static constexpr int kMinFrame = 4; // station, function, check sequence
    static constexpr int kEchoReplyLength = 8;
    static constexpr int kReadReplyOverhead = 5; // station, function, byte count, check sequence

    Frame() = default;
    // Station, function and data, with the check sequence appended.
    static Frame create(quint8 station, quint8 function, const QByteArray& data);
    static Frame readHolding(quint8 station, quint16 first, quint16 count);
    static Frame writeSingle(quint8 station, quint16 reg, quint16 value);
    static Frame writeMultiple(quint8 station, quint16 first, const QVector<quint16>& values);
    // The bytes as they came, not checked: ask checksumOk() and the accessors.
    static Frame fromBytes(const QByteArray& bytes);
    // Any message, however short, with its check sequence appended (the window sends what is typed).
    static Frame fromMessage(QByteArray message);
    // CRC-16/MODBUS of count bytes; on the wire its low byte comes first.
    static quint16 crc16(const char* data, int count);
    // Whether the last two of the first count bytes are the check sequence of the bytes before them.
    static bool checksumMatches(const QByteArray& bytes, int count);

    const QByteArray& bytes() const { return m_bytes; }
    int size() const { return int(m_bytes.size()); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // At least station, function and check sequence, and the check sequence matches.
    bool checksumOk() const;

    quint8 station() const;
    // The function byte as sent, exception flag included.
    quint8 function() const;
    bool isException() const;
    quint8 exceptionCode() const;
    // Requests of 03, 06 and 16 and the replies of 06 and 16: the first register.
    quint16 address() const;
    // Requests of 03 and 16 and the reply of 16: the number of registers.
    quint16 count() const;
    // Request and reply of 06: the value written.
    quint16 value() const;
    // Reply of 03: the byte count and the registers it carries.
    int byteCount() const;
    QVector<quint16> registers() const;
    // Request of 16: the values it writes.
    QVector<quint16> writtenValues() const;

    // For a request: the length of its normal reply (03: 5 + 2 * count; 06 and 16: 8), 0 when unknown.
    int expectedReplyLength() const;

    // The length of the reply-shaped frame that starts at offset of bytes, judged from its header for the
    // functions this module speaks and exception replies; nullopt when too few bytes are in to tell, 0 when
    // the header fits no known reply.
    static std::optional<int> replyLengthAt(const QByteArray& bytes, int offset);
    // The reply-shaped frames among bytes that pass their check, in order; what lies between them is
    // passed over.
    static QVector<Frame> checkedRepliesIn(const QByteArray& bytes);
    // Where a frame that passes its check and ends the bytes begins, whatever its function or length;
    // -1 when the bytes do not end in one.
    static int checkedFrameAtEnd(const QByteArray& bytes);

    friend bool operator==(const Frame&, const Frame&) = default;

private:
    explicit Frame(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    quint16 wordAt(int offset) const;

    QByteArray m_bytes;
};
