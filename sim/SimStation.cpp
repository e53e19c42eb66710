/*
 * Passes requests to the responder unless the station is muted, either directly or by a countdown
 * of writes that runs out.
 */
#include "sim/SimStation.h"

#include "device/Frame.h"

namespace {

bool isWrite(const QByteArray& frame)
{
    const quint8 function = Frame::fromBytes(frame).function();
    return function == Frame::kWriteSingle || function == Frame::kWriteMultiple;
}

ModbusResponse silentlyMuted()
{
    return {ModbusResponse::Outcome::Muted, ModbusException::None, {}};
}

} // namespace

SimStation::SimStation(const ModuleSetup& setup) : m_registers(setup), m_responder(m_registers) {}

ModbusResponse SimStation::respond(const QByteArray& frame)
{
    if (m_muted)
        return silentlyMuted();
    // A write is counted by function code alone, whatever the responder then makes of it. After
    // muteAfterWrites(2), two writes pass and the third mutes the station.
    if (m_writesLeft && isWrite(frame)) {
        if (*m_writesLeft == 0) {
            m_writesLeft.reset();
            m_muted = true;
            return silentlyMuted();
        }
        --*m_writesLeft;
    }
    return m_responder.respond(frame);
}

void SimStation::setMuted(bool muted)
{
    m_muted = muted;
    m_writesLeft.reset();
}
