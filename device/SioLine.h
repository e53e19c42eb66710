#pragma once

#include "base/Clock.h"
#include "device/Line.h"

#include <memory>
#include <optional>

class Timer;

// A line over a COM port that the sio_ layer has open already, so that a window can lend its open port
// to the core. sio_ has no readiness signal, so the line polls sio_read on a clock timer every
// kPollIntervalMs. The first open() takes the port as it is set up (it neither opens nor configures it);
// a later open() with another rate, parity or stop bits sets them on the port (a borrower that follows a
// module to its new rate), and the lender sets its own again when it takes the port back. close() leaves
// the port open. While the line is open the lender must pause its own reading of the port, or the two
// would take each other's bytes.
class SioLine : public Line {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 2;
    static constexpr int kReadChunk = 512;

    SioLine(Clock& clock, int comNumber, QObject* parent = nullptr);
    ~SioLine() override;

    // NotOpen when the sio_ port is not open; UnsupportedRate when the port refuses other settings (a rate
    // the serial library has no code for). The settings are recorded for the timing they imply.
    Outcome open(const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    Outcome write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    void discardInput() override;
    PortSettings settings() const override { return m_settings; }
    // Whether an open() has set other line settings on the port than it had when it was first taken.
    bool changedPort() const { return m_changedPort; }
    // The settings of a port that sio_ioctl set to this rate code and mode (parity | data bits | stop
    // bits), named as the core names them; the port is "COM" and its number.
    static PortSettings settingsOf(int comNumber, int baudCode, int mode);

private:
    Outcome setOnPort(const PortSettings& settings);

    void onPoll();

    int m_com;
    std::unique_ptr<Timer> m_poll;
    PortSettings m_settings;
    QByteArray m_buffer;
    bool m_open = false;
    std::optional<PortSettings> m_onPort; // what the port is set to, as far as this line knows
    bool m_changedPort = false;
};
