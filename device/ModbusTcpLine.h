#pragma once

#include "device/Line.h"

#include <memory>

class Clock;
#include <optional>

// Modbus TCP over a byte line to a gateway (a TcpLine; a fake one in tests), seen by the transaction
// engine as an RTU line. Each RTU request written goes out as an ADU under a new transaction id, the
// unit id being the station; a reply comes back as an RTU frame, its check sequence made here, but
// only when its transaction id is the request's and its length fits its function. Anything else is
// dropped, said by dropped() and kept for replyFault(): a late reply under an old id, a header with a
// protocol id other than 0, a length of 0 or beyond the frame. Unit, function and the rest are the
// engine's to match, as on a serial line.
class ModbusTcpLine : public Line {
    Q_OBJECT
public:
    // Over a transport of the caller's, or over a TcpLine of its own on the clock.
    explicit ModbusTcpLine(Line& transport, QObject* parent = nullptr);
    explicit ModbusTcpLine(Clock& clock, QObject* parent = nullptr);
    ~ModbusTcpLine() override;

    Outcome open(const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    Outcome write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    void discardInput() override;
    PortSettings settings() const override;
    std::chrono::milliseconds transitAllowance() const override;
    Outcome lossOutcome() const override;
    std::optional<Outcome> replyFault() const override;
    bool marksReplies() const override { return true; }

    // The transaction id of the last request written.
    quint16 lastTransaction() const { return m_transaction; }

signals:
    // bytes from the gateway that answer nothing, and why.
    void dropped(Outcome::Gateway why, const QByteArray& bytes);

private:
    void onTransportReady();
    // Takes every complete ADU off the front of m_buffer; true when a reply was handed on.
    bool takeAdus();
    void drop(Outcome::Gateway why, int count);

    std::unique_ptr<Line> m_own;
    Line& m_transport;
    QByteArray m_buffer;  // from the gateway, not yet a whole ADU
    QByteArray m_replies; // RTU frames for the engine
    quint16 m_transaction = 0;
    bool m_awaiting = false; // a request is out and its reply has not come
    Outcome::Gateway m_fault = Outcome::Gateway::None;
};
