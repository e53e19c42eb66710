#pragma once

#include "chamber/ChamberCriteria.h"
#include "device/PortSettings.h"
#include "device/ReplyTiming.h"
#include "record/ReadingColumn.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <chrono>
#include <functional>
#include <optional>

// Where the chamber's true temperature comes from: one module's reading, or a value typed in (a
// reference thermometer read off by the technician).
struct ChamberReference {
    std::optional<int> station;                        // that module's reading when set
    ReadingColumn column{ReadingColumn::Reading::Ch1}; // which of its readings
    double value = 25.0;                               // else this, °C
};

// Everything a chamber run is started with; the window and kt70ctl fill it.
struct ChamberSetup {
    struct ScanRange {
        int first = 1;
        int last = 247;
    };

    PortSettings line;             // the line's settings, for its capacity and the record
    QVector<int> stations;         // polled in this order, a reference last, unless a scan finds them
    std::optional<ScanRange> scan; // scan these first and poll what answers
    std::chrono::milliseconds interval{std::chrono::seconds(5)}; // one cycle over every station
    std::optional<int> cycles;                                   // stop after this many
    std::optional<std::chrono::milliseconds> duration;           // or after this long
    ReadingColumns columns{{ReadingColumn::Reading::Ch1}, {ReadingColumn::Reading::Ch2}};
    ChamberReference reference;
    // Steps found from the reference: stable within band (°C, highest minus lowest) for hold.
    bool findSteps = true;
    double stepBand = 0.2;
    std::chrono::milliseconds stepHold{std::chrono::minutes(2)};
    ChamberCriteria criteria;
    // Wait for a station's answer to start, also each scan try: the allowance every master gives.
    // A silent station costs it once a cycle; the others keep their pace.
    std::chrono::milliseconds turnaround = ReplyTiming::kTurnaround;

    QString csvPath; // a record of every poll when set
    QString tool = QStringLiteral("kt70tool");
    std::function<QDateTime()> now = &QDateTime::currentDateTime;
};
