#pragma once

#include "detect/cAutoComm.h"
#include "protocol/FrameCodec.h"
#include "serial/cComm.h"
#include "tests/support/FakeSio.h"
#include "tests/support/Frames.h"
#include "tests/support/VirtualClock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The main window's pieces that a sweep borrows, on the virtual clock and the fake serial library:
// the port object with its 50 ms polling timer, and Timer1 with the window's own tick handler
// connected first, as at the window's load (with PendingCmd -1 it only disables Timer1).
struct SweepRig {
    SweepRig()
    {
        comm->InitObject(pollTimer.get());
        timer1->setInterval(300);
        QObject::connect(timer1.get(), &Timer::Tick, timer1.get(), [this] { timer1->setEnabled(false); });
    }

    void addPorts(std::initializer_list<int> ports)
    {
        for (int p : ports)
            sio.addPort(p);
    }

    VirtualClock clock;
    FakeSio sio{clock};
    std::unique_ptr<Timer> pollTimer = clock.createTimer();
    std::unique_ptr<Timer> timer1 = clock.createTimer();
    std::unique_ptr<cComm> comm = std::make_unique<cComm>(clock);
};

// The probe as the window builds it.
inline QByteArray probe()
{
    return framed("00 03 00 00 00 05");
}

// A read reply of five registers from station 1.
inline QByteArray moduleReply()
{
    return framed("01 03 0A 00 FD 01 04 00 01 00 02 00 0C");
}

// A module on one port that answers a well-formed request at its own rate, promptly: the reply's
// bytes arrive one by one at the pace of the line, after the request has gone out and a short
// turnaround. At other rates it can put noise on the line.
struct FakeModule {
    int port = 3;
    int baud = 9600;
    int turnaroundMs = 5;
    QByteArray reply = moduleReply();
    QByteArray noise;         // bytes seen at the other rates, empty for none
    qint64 noiseDelayMs = 20; // after the request was written
    qint32 noiseBaud = 0;     // the one rate with noise; 0 for every other rate

    void attach(SweepRig& rig) const
    {
        FakeModule self = *this;
        FakeSio* sio = &rig.sio;
        VirtualClock* clock = &rig.clock;
        rig.sio.onWrite = [self, sio, clock](int p, const QByteArray& bytes) {
            if (p != self.port)
                return;
            const qint64 now = clock->now();
            if (sio->baudRate(p) != self.baud) {
                if (!self.noise.isEmpty() && (self.noiseBaud == 0 || self.noiseBaud == sio->baudRate(p)))
                    sio->deliver(p, now + self.noiseDelayMs, self.noise);
                return;
            }
            if (!CheckCRC(bytes, int(bytes.size())))
                return;
            const double charMs = 10000.0 / self.baud;
            const double start = bytes.size() * charMs + self.turnaroundMs;
            for (int i = 0; i < self.reply.size(); ++i) {
                const qint64 at = now + qint64(std::ceil(start + (i + 1) * charMs));
                sio->deliver(p, at, self.reply.mid(i, 1));
            }
        };
    }
};

// The auto-detector's events as short texts, with their virtual times.
struct EventLog {
    void watch(cAutoComm& ac, VirtualClock& clock)
    {
        QObject::connect(&ac, &cAutoComm::StartDetect, &ac, [this, &clock](qint32 port, qint32 baud) {
            add(QStringLiteral("S %1 %2").arg(port).arg(baud), clock);
        });
        QObject::connect(&ac, &cAutoComm::EndDetect, &ac, [this, &clock](qint32 port, qint32 baud, bool ok) {
            add(QStringLiteral("E %1 %2 %3").arg(port).arg(baud).arg(ok ? "ok" : "-"), clock);
        });
        QObject::connect(
            &ac, &cAutoComm::RecvData, &ac,
            [this, &clock](QByteArray& data, bool& isContinue) {
                add(QStringLiteral("R ") + GetHEXString(data), clock);
                isContinue = answerContinue;
            },
            Qt::DirectConnection);
        QObject::connect(&ac, &cAutoComm::AllOK, &ac, [this, &clock] { add(QStringLiteral("A"), clock); });
        QObject::connect(&ac, &cAutoComm::Failed, &ac, [this, &clock](cAutoComm::Failure f) {
            add(QStringLiteral("F %1").arg(int(f)), clock);
        });
    }

    void add(const QString& text, VirtualClock& clock)
    {
        texts.append(text);
        times.push_back(clock.now());
    }

    int count(const QString& text) const { return int(texts.count(text)); }
    qint64 timeOf(const QString& text) const
    {
        const qsizetype i = texts.indexOf(text);
        return i < 0 ? -1 : times[size_t(i)];
    }
    bool ended() const { return texts.contains(QStringLiteral("A")); }

    QStringList texts;
    std::vector<qint64> times;
    bool answerContinue = false;
};

// The rates of a sweep and the probe time of each for the 8-byte probe.
struct RateWait {
    qint32 baud;
    int probeTimeMs; // 0: the port object has no code for the rate
};
inline const std::vector<RateWait>& sweepRates()
{
    static const std::vector<RateWait> rates = {
        {300, 1200},  {600, 600},   {1200, 300}, {2400, 150},  {4800, 100},   {9600, 100},
        {19200, 100}, {38400, 100}, {56000, 0},  {57600, 100}, {115200, 100},
    };
    return rates;
}

// What the port object needs beyond the probe time to announce a reply: 100 ms of silence, two polls.
constexpr int kAnnounceMs = 100 + 2 * 50;
// What a try waits beyond the probe time: the module's turnaround allowance and the announcement.
constexpr int kTryExtraMs = cAutoComm::kTurnaroundAllowance + kAnnounceMs;

// StartDetect/EndDetect pairs of a port where nothing answers.
inline QStringList silentPort(int port, bool opens)
{
    QStringList out;
    for (const RateWait& r : sweepRates()) {
        out << QStringLiteral("S %1 %2").arg(port).arg(r.baud)
            << QStringLiteral("E %1 %2 -").arg(port).arg(r.baud);
        if (!opens)
            break;
    }
    return out;
}
