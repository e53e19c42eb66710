#include "StationBus.h"

#include "FrameCodec.h"

#include <algorithm>

StationBus::StationBus(const ModuleSetup& setup, const QList<quint16>& addresses)
{
    const quint16 lowest =
        addresses.isEmpty() ? setup.station : *std::min_element(addresses.begin(), addresses.end());
    for (const quint16 address : addresses.isEmpty() ? QList<quint16>{setup.station} : addresses) {
        ModuleSetup own = setup;
        own.station = address;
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

StationBus::Answer StationBus::respond(const FrameAssembler::Frame& frame, std::chrono::milliseconds elapsed)
{
    using Outcome = ModbusResponse::Outcome;
    QList<int> hearing;
    for (int i = 0; i < size(); ++i) {
        if (hears(i, frame))
            hearing << i;
    }
    Answer answer;
    const QByteArray& bytes = frame.bytes;
    const int addressed = bytes.isEmpty() ? -1 : indexOf(quint8(bytes[0]));
    if (hearing.isEmpty()) {
        answer.refusal = refusal(addressed >= 0 ? addressed : 0, frame);
        return answer;
    }
    if (bytes.size() < ModbusResponder::kMinFrame || !CheckCRC(bytes, int(bytes.size()))) {
        answer.response.outcome =
            bytes.size() < ModbusResponder::kMinFrame ? Outcome::TooShort : Outcome::BadCrc;
        return answer;
    }
    const bool broadcast = quint8(bytes[0]) == ModbusResponder::kAnyStation;
    if (broadcast && hearing.size() > 1) {
        answer.response.outcome = Outcome::Collision;
        return answer;
    }
    const int target = broadcast ? hearing.first() : addressed;
    if (target < 0) {
        answer.response.outcome = Outcome::OtherStation;
        return answer;
    }
    if (!hearing.contains(target)) {
        answer.refusal = refusal(target, frame);
        return answer;
    }
    SimStation& station = *m_stations[std::size_t(target)];
    station.registers().setElapsed(elapsed);
    answer.station = target;
    answer.line = station.registers().line();
    answer.response = station.respond(bytes);
    return answer;
}
