#pragma once

#include "sim/FrameAssembler.h"
#include "sim/LineSettings.h"
#include "sim/ModbusResponder.h"
#include "sim/SimStation.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

// The stations that share the simulator's line, each with its own registers, answering its own address.
// A station receives only frames sent at its own rate and stop bits. Address 00 is answered like the
// station's own when one station hears the line; with several, their replies would collide, so none
// answers and none takes the request.
class StationBus {
public:
    // One station per address; each gets the setup with its address and, so that the hardware IDs
    // differ, setup.hardwareId + (address - lowest address). Noise seeds differ the same way.
    StationBus(const ModuleSetup& setup, const QList<quint16>& addresses);

    int size() const { return int(m_stations.size()); }
    SimStation& station(int index) { return *m_stations[std::size_t(index)]; }
    // The first station answering this address, or -1.
    int indexOf(quint16 address) const;

    struct Answer {
        QString refusal; // why no station received the frame; empty when one did
        ModbusResponse response;
        int station = -1;  // the station that looked at it
        LineSettings line; // that station's line as the request found it: the reply leaves at it
    };
    Answer respond(const FrameAssembler::Frame& frame, std::chrono::milliseconds elapsed);

private:
    static Answer silent(ModbusResponse::Outcome outcome);
    static Answer refused(const QString& why);
    bool hears(int index, const FrameAssembler::Frame& frame) const;
    QList<int> hearing(const FrameAssembler::Frame& frame) const;
    QString refusal(int index, const FrameAssembler::Frame& frame) const;

    std::vector<std::unique_ptr<SimStation>> m_stations;
};
