#pragma once

#include "record/PollRow.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The monitor's rows in the shared poll record layout: the column row and one line per poll for
// stdout, and the same rows appended to a file with its header block. It keeps the record's own
// column types to itself, so that the commands see names and rows only.
class MonitorRecord {
public:
    struct Line {
        QString port;
        quint32 baud = 9600;
        QString framing;
        int station = 1;
        std::optional<quint16> moduleId;
        QString interval;
    };

    // ch1, ch2, ch1-fine, ch2-fine, module-temp.
    static bool isColumn(const QString& name);

    MonitorRecord(const QStringList& columns, const Line& line);
    ~MonitorRecord();

    QString columnRow() const;
    QString rowText(const PollRow& row) const;

    // Appends to path; false with the reason when the file cannot take a record (before any poll).
    bool openFile(const QString& path, QString* error);
    bool isFileOpen() const;
    bool write(const PollRow& row, QString* error);
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
