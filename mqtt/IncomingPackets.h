#pragma once

#include <QString>

#include <optional>

// What a broker sends, read packet by packet from the fixed header (MQTT Version 3.1.1, section 2.2):
// the packet type, then the remaining length in one to four bytes of seven bits each.
// Only the headers are looked at; a body is counted off, never held. The first fault is said:
// a packet type no client receives, anything but CONNACK first, a length that is no MQTT length, or a
// packet larger than the client takes.
class IncomingPackets {
public:
    explicit IncomingPackets(quint32 maxPacket) : m_maxPacket(maxPacket) {}

    // The next bytes in the order they came; the fault they show, or nothing.
    std::optional<QString> take(const char* data, qsizetype size);
    bool connacked() const { return m_connacked; }

private:
    void headerDone();

    enum class State { Type, Length, Body };
    quint32 m_maxPacket;
    State m_state = State::Type;
    quint8 m_type = 0;
    quint32 m_length = 0;
    int m_lengthBytes = 0;
    quint64 m_bodyLeft = 0;
    bool m_connacked = false;
};
