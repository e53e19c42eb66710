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

    Frame() = default;
    // Station, function and data, with the check sequence appended.
    static Frame create(quint8 station, quint8 function, const QByteArray& data);
    static Frame readHolding(quint8 station, quint16 first, quint16 count);
    static Frame writeSingle(quint8 station, quint16 reg, quint16 value);
    static Frame writeMultiple(quint8 station, quint16 first, const QVector<quint16>& values);
    // The bytes as they came, not checked: ask checksumOk() and the accessors.
    static Frame fromBytes(const QByteArray& bytes);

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

    friend bool operator==(const Frame&, const Frame&) = default;

private:
    explicit Frame(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    quint16 wordAt(int offset) const;

    QByteArray m_bytes;
};
