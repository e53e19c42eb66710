#pragma once

#include "record/ReadingColumn.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What a poll record says about itself before its first row: the module, the line, the tool, the
// start, and which columns follow.
struct PollCsvHeader {
    QString tool; // the program writing: kt70ctl, kt70tool
    QString version = QStringLiteral(KT70_VERSION);
    std::optional<quint16> moduleId; // the module's hardware ID, when it was read
    QString port;                    // COM3, /dev/ttyUSB0
    quint32 baud = 9600;
    QString framing = QStringLiteral("8N1");
    std::optional<int> station; // one station polled; a chamber run uses the station column
    QDateTime started;
    QList<QPair<QString, QString>> extra; // further "# key: value" lines (interval, criteria ...)

    ReadingColumns columns;
    bool stationColumn = false;
};
