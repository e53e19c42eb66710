#pragma once

#include "sim/LineSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one line the simulator prints on stdout once it serves, for people and for test harnesses:
//   kt70sim: serving COM3 on /dev/pts/7 (link /home/u/.config/kt70tool/ports/com3) at 19200 8N1, station 1
// Without a COM number (--link PATH) the "COMn on " part is left out. Several stations end the line
// with "stations 1,2,5,6" instead. Behind a gateway (--tcp-listen, --rtu-tcp-listen) it says where it
// listens instead: "kt70sim: listening on tcp://127.0.0.1:40123 at 9600 8N1, station 1".
struct ReadyLine {
    int com = 0; // 0: linked at a path of its own
    QString device;
    QString link;
    LineSettings line;
    quint16 station = 1;     // the first of stations
    QList<quint16> stations; // empty: station alone

    QString text() const;
    // Behind a gateway: "kt70sim: listening on tcp://127.0.0.1:40123 at 9600 8N1, station 1".
    QString networkText(const QString& addresses) const;
    static std::optional<ReadyLine> parse(const QString& text);
    // The addresses of a line that says where the simulator listens; empty for a serving line.
    static QStringList addressesIn(const QString& text);
};
