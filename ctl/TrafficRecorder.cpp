/*
 * Turns the signals of a transaction engine into log entries. Sent requests and late bytes are
 * logged at once; a reply and skipped bytes are held in m_reply and m_skipped, because what to
 * call them is known only when the transaction finishes. onFinished() then files the skipped bytes
 * first and the reply or an event after them, and empties both buffers for the next transaction.
 */
#include "ctl/TrafficRecorder.h"

#include "ctl/Console.h"

#include "device/Line.h"
#include "device/RegisterMap.h"
#include "device/TransactionEngine.h"
#include "trafficlog/LoggedOutcome.h"
#include "trafficlog/TrafficLog.h"

#include <QStringList>

#include <utility>

namespace {

using Direction = TrafficEntry::Direction;
using Logged = TrafficEntry::Outcome;
using K = Outcome::Kind;

bool isWrite(quint8 function)
{
    return function == Frame::kWriteSingle || function == Frame::kWriteMultiple;
}

QString registerText(quint16 reg, quint16 raw)
{
    if (const std::optional<Param> p = paramAtRegister(reg))
        return QStringLiteral("%1=%2").arg(QLatin1String(info(*p).name), plainText(*p, raw));
    // Used for a register that belongs to no parameter: register 26 holding 255 would read
    // "0x001A=0x00FF". Only the digits are upper-cased, so the prefix stays "0x".
    const auto hex = [](quint16 word) {
        return QStringLiteral("0x") + QString::number(word, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    };
    return hex(reg) + QLatin1Char('=') + hex(raw);
}

// "ch1=23.5, ch2=24.6": the registers a read brought or a write set, by their command-line names.
QString valuesText(const Frame& request, const Frame& reply)
{
    QVector<quint16> words;
    switch (request.function()) {
    case Frame::kReadHolding:
        words = reply.registers();
        break;
    case Frame::kWriteSingle:
        words = {request.value()};
        break;
    case Frame::kWriteMultiple:
        words = request.writtenValues();
        break;
    default:
        return {};
    }
    QStringList parts;
    // A read reply carries values but no addresses, so the numbering comes from the request: three
    // words from address 4 are registers 4, 5 and 6.
    for (int i = 0; i < words.size(); ++i)
        parts << registerText(quint16(request.address() + i), words[i]);
    return parts.join(QStringLiteral(", "));
}

Logged otherFrameOutcome(const Frame& request, const Frame& frame)
{
    // Station 0 is the broadcast address, so no particular station was asked and a frame cannot
    // come from a wrong one. For a request to station 5, a frame from 7 is OtherStation and one
    // from 5 is Unexpected.
    const bool otherStation = request.station() != 0 && frame.station() != request.station();
    return otherStation ? Logged::OtherStation : Logged::Unexpected;
}

} // namespace

TrafficRecorder::TrafficRecorder(TransactionEngine& engine, const Line& line, TrafficLog& log, QString device,
                                 QObject* parent)
    : QObject(parent), m_line(line), m_log(log), m_device(std::move(device))
{
    connect(&engine, &TransactionEngine::sent, this, &TrafficRecorder::onSent);
    connect(&engine, &TransactionEngine::received, this, &TrafficRecorder::onReceived);
    connect(&engine, &TransactionEngine::skipped, this, &TrafficRecorder::onSkipped);
    connect(&engine, &TransactionEngine::late, this, &TrafficRecorder::onLate);
    connect(&engine, &TransactionEngine::finished, this, &TrafficRecorder::onFinished);
}

TrafficRecorder::~TrafficRecorder() = default;

std::unique_ptr<TrafficLog> TrafficRecorder::openFileLog(Clock& clock, const QString& path)
{
    TrafficLog::Options options;
    options.file = path;
    auto log = std::make_unique<TrafficLog>(clock, options);
    // Connected before start(), so that a problem raised while starting is reported too. The log
    // is also the context object, which ends the connection with it.
    QObject::connect(log.get(), &TrafficLog::problem, log.get(),
                     [](LogError, const QString& text) { Console::message(text); });
    log->start();
    return log;
}

TrafficEntry TrafficRecorder::entry(Direction direction, const QByteArray& bytes, Logged outcome) const
{
    // Read afresh for each entry, since the line may be given new settings during a session. The
    // time is also taken here, so an entry built on arrival keeps its arrival time even if it is
    // logged later.
    const PortSettings s = m_line.settings();
    TrafficEntry e;
    e.stamp(m_log.now());
    e.direction = direction;
    e.port = s.port;
    e.device = m_device;
    e.baud = s.baud;
    e.parity = s.parity;
    e.stopBits = s.stopBits == PortSettings::StopBits::Two ? 2 : 1;
    e.bytes = bytes;
    e.outcome = outcome;
    if (!bytes.isEmpty())
        e.station = Frame::fromBytes(bytes).station();
    return e;
}

void TrafficRecorder::onSent(const QByteArray& bytes)
{
    m_log.append(entry(Direction::Sent, bytes, Logged::Sent));
}

void TrafficRecorder::onReceived(const QByteArray& bytes)
{
    // Decoded is provisional: onFinished() sets the final outcome. Nothing is logged yet, so that
    // skipped bytes can be filed ahead of the reply.
    m_reply = entry(Direction::Received, bytes, Logged::Decoded);
}

void TrafficRecorder::onSkipped(const QByteArray& bytes)
{
    TrafficEntry e = entry(Direction::Received, bytes, Logged::Dropped);
    e.station = -1; // bytes that are no frame name no station
    m_skipped.push_back(e);
}

void TrafficRecorder::onLate(const QByteArray& bytes)
{
    TrafficEntry e = entry(Direction::Received, bytes, Logged::Late);
    const Frame frame = Frame::fromBytes(bytes);
    // With a bad checksum the station byte itself may be damaged, so no station is named.
    e.station = frame.checksumOk() ? frame.station() : -1;
    e.detail = describe(Outcome::of(K::Late));
    m_log.append(e);
}

void TrafficRecorder::appendSkipped(const TransactionResult& result)
{
    const Frame& request = result.request;
    // With nothing skipped this wraps to the largest size_t, which does no harm because the loop
    // then has no turn.
    const std::size_t last = m_skipped.size() - 1;
    for (std::size_t i = 0; i < m_skipped.size(); ++i) {
        TrafficEntry& e = m_skipped[i];
        const int at = Frame::checkedFrameAtEnd(e.bytes);
        if (at >= 0) {
            // The chunk is split where the checked frame starts: 10 bytes with the frame at 3 give
            // an entry of 3 dropped bytes and one of 7 for the frame. Both keep the arrival time.
            // The copy must be taken before the truncation, and a frame at 0 leaves no dropped
            // part to log.
            TrafficEntry frame = e;
            frame.bytes = e.bytes.mid(at);
            const Frame other = Frame::fromBytes(frame.bytes);
            frame.station = other.station();
            frame.outcome = otherFrameOutcome(request, other);
            e.bytes.truncate(at);
            if (!e.bytes.isEmpty())
                m_log.append(e);
            m_log.append(frame);
        } else {
            // What the engine had left at the timeout holds the frame that failed its check.
            if (i == last && result.outcome.kind == K::CheckFailed) {
                e.outcome = Logged::CheckFailed;
                e.station = Frame::fromBytes(e.bytes).station();
                e.detail = describe(result.outcome);
            }
            m_log.append(e);
        }
    }
}

void TrafficRecorder::onFinished(quint64, const TransactionResult& result)
{
    const Outcome& o = result.outcome;
    // Must be read before m_skipped is cleared. If a failed check left skipped bytes,
    // appendSkipped() files them and the switch adds nothing; if it left none, the event entry
    // below is the only trace of the failure.
    const bool checkFailLogged = o.kind == K::CheckFailed && !m_skipped.empty();
    appendSkipped(result);
    m_skipped.clear();
    // Emptied here, so that a later transaction without a reply cannot log this one again.
    const TrafficEntry reply = std::exchange(m_reply, TrafficEntry());
    // The entry for a transaction without a reply to show. It has no bytes to take a station from,
    // so the request's station is used.
    TrafficEntry e = entry(Direction::Event, {}, Logged::Note);
    e.station = result.request.station();
    e.detail = describe(o);
    const Logged logged = loggedOutcome(o, isWrite(result.request.function()));
    switch (o.kind) {
    case K::Ok:
        if (reply.bytes.isEmpty())
            return; // a broadcast: nothing comes back
        e = reply;
        e.value = valuesText(result.request, result.reply);
        break;
    case K::Exception:
        // Replaces the prepared event as a whole, arrival time and station included, so the detail
        // has to be set again.
        e = reply;
        e.exceptionCode = o.exceptionCode;
        e.detail = describe(o);
        break;
    case K::CheckFailed:
        if (checkFailLogged)
            return;
        break;
    case K::EchoMismatch:
        return; // its frame is among the skipped bytes
    default:
        break; // an event: no reply, cancelled, not written, the port lost (a note with the reason)
    }
    // Overrides the provisional Decoded or Note; whether the request was a write has already been
    // taken into account in choosing it.
    e.outcome = logged;
    m_log.append(e);
}
