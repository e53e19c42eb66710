/*
 * Builds the stations and decides which of them, if any, handles a frame. respond() first finds
 * who can hear the frame at its line settings, then checks length, CRC and address, and hands it
 * to one station at most. The resulting Answer carries either a refusal text or a response
 * outcome.
 */
#include "sim/StationBus.h"

#include "device/Frame.h"
#include "protocol/FrameCodec.h"

#include <algorithm>

StationBus::StationBus(const ModuleSetup& setup, const QList<quint16>& addresses)
{
    // The test for empty comes first because min_element would return end(), which must not be
    // dereferenced.
    const quint16 lowest =
        addresses.isEmpty() ? setup.station : *std::min_element(addresses.begin(), addresses.end());
    for (const quint16 address : addresses.isEmpty() ? QList<quint16>{setup.station} : addresses) {
        ModuleSetup own = setup;
        own.station = address;
        // With addresses 3 and 5 the hardware IDs are the setup's own and that plus 2; the cast
        // wraps the sum at 16 bits.
        own.hardwareId = quint16(setup.hardwareId + (address - lowest));
        own.seed = setup.seed + quint32(address - lowest);
        m_stations.push_back(std::make_unique<SimStation>(own));
    }
}

int StationBus::indexOf(quint16 address) const
{
    for (std::size_t i = 0; i < m_stations.size(); ++i) {
        if (m_stations[i]->registers().station() == address)
            return int(i);
    }
    return -1;
}

// A frame whose settings could not be read is heard by no station.
bool StationBus::hears(int index, const FrameAssembler::Frame& frame) const
{
    return frame.line && frame.line->matches(m_stations[std::size_t(index)]->registers().line());
}

QString StationBus::refusal(int index, const FrameAssembler::Frame& frame) const
{
    return QStringLiteral("ignored: sent at %1; module at %2")
        .arg(frame.line ? frame.line->text() : QStringLiteral("unknown settings"),
             m_stations[std::size_t(index)]->registers().line().text());
}

QList<int> StationBus::hearing(const FrameAssembler::Frame& frame) const
{
    QList<int> stations;
    for (int i = 0; i < size(); ++i) {
        if (hears(i, frame))
            stations << i;
    }
    return stations;
}

StationBus::Answer StationBus::respond(const FrameAssembler::Frame& frame, std::chrono::milliseconds elapsed)
{
    using Outcome = ModbusResponse::Outcome;
    const QByteArray& bytes = frame.bytes;
    const QList<int> listening = hearing(frame);
    const quint8 addressedStation = Frame::fromBytes(bytes).station();
    const int addressed = bytes.isEmpty() ? -1 : indexOf(addressedStation);
    // The text names the addressed station's line, or station 0's when the address is unknown or
    // the frame is empty. This precedes the length and CRC checks, since a station at another rate
    // could not judge the bytes.
    if (listening.isEmpty())
        return refused(refusal(addressed >= 0 ? addressed : 0, frame));
    if (bytes.size() < ModbusResponder::kMinFrame)
        return silent(Outcome::TooShort);
    if (!CheckCRC(bytes, int(bytes.size())))
        return silent(Outcome::BadCrc);
    const bool broadcast = addressedStation == ModbusResponder::kAnyStation;
    if (broadcast && listening.size() > 1)
        return silent(Outcome::Collision);
    const int target = broadcast ? listening.first() : addressed;
    if (target < 0)
        return silent(Outcome::OtherStation);
    // Other stations heard the frame, but the one it addresses runs at different settings.
    if (!listening.contains(target))
        return refused(refusal(target, frame));

    SimStation& station = *m_stations[std::size_t(target)];
    // Set before respond(), so the registers know the time when the request is carried out.
    station.registers().setElapsed(elapsed);
    Answer answer;
    answer.station = target;
    // Copied before respond(), so a write that changes the line settings cannot alter the rate its
    // own reply leaves at.
    answer.line = station.registers().line();
    answer.response = station.respond(bytes);
    return answer;
}

StationBus::Answer StationBus::silent(ModbusResponse::Outcome outcome)
{
    Answer answer;
    answer.response.outcome = outcome;
    return answer;
}

StationBus::Answer StationBus::refused(const QString& why)
{
    Answer answer;
    answer.refusal = why;
    return answer;
}
