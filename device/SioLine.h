#pragma once

#include "device/Line.h"
#include "serial/Clock.h"

#include <memory>

class Timer;

// A line over a COM port that the sio_ layer has open already, so that a window can lend its open port
// to the core. sio_ has no readiness signal, so the line polls sio_read on a clock timer every
// kPollIntervalMs. open() takes the port as it is set up (it neither opens nor configures it) and close()
// leaves it open. While the line is open the lender must pause its own reading of the port, or the two
// would take each other's bytes.
class SioLine : public Line {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 2;
    static constexpr int kReadChunk = 512;

    SioLine(Clock& clock, int comNumber, QObject* parent = nullptr);
    ~SioLine() override;

    // NotOpen when the sio_ port is not open; the settings are recorded for the timing they imply.
    Outcome open(const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    Outcome write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    void discardInput() override;
    PortSettings settings() const override { return m_settings; }

private:
    void onPoll();

    int m_com;
    std::unique_ptr<Timer> m_poll;
    PortSettings m_settings;
    QByteArray m_buffer;
    bool m_open = false;
};
