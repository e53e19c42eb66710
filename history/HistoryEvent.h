#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <optional>

// What was done to a module: configured in a batch, calibrated, run in a chamber or on a soak, or
// written by hand.
enum class HistoryKind {
    BatchConfigured,
    Calibrated,
    ChamberRun,
    SoakRun,
    Written,
};

// "batch-configured", "calibrated", "chamber-run", "soak-run", "written": the words the database, the
// JSON, the CSV and kt70ctl's --kind carry.
QString kindName(HistoryKind kind);
std::optional<HistoryKind> kindFromName(const QString& name);

// One parameter as the module had it, as it was asked to hold it, and as it read back; any may be
// missing (a parameter left alone has no written value).
struct HistoryValue {
    QString param; // kt70ctl's name: "baud", "offset1", "b1" ...
    std::optional<double> before;
    std::optional<double> written;
    std::optional<double> readBack;

    friend bool operator==(const HistoryValue&, const HistoryValue&) = default;
};

// One event of one module's life, as the history database keeps it.
struct HistoryEvent {
    qint64 rowId = 0; // given by the store
    quint16 moduleId = 0;
    HistoryKind kind = HistoryKind::Written;
    QDateTime time; // with the UTC offset it was made at
    QString tool;   // "kt70tool", "kt70ctl"
    QString toolVersion;
    QString operatorName;
    QString bench;
    QString line;    // the port, rate, framing and station it was on
    QString verdict; // "PASS", "FAIL" or empty when the event judges nothing
    QString summary; // one line: why it failed, which batch, which channel
    QVector<HistoryValue> values;
    QString filePath; // the file that holds the detail: certificate, poll record, profile
    QString fileSha256;
    // What a kind keeps beyond the common columns (a calibration's points, a chamber run's step errors).
    QJsonObject detail;
    // Names the event's source (a batch row, a log row, a record) so that an import never takes it twice.
    QString sourceKey;
};

// A module's run in a poll record (a chamber run, a soak run) is the same run in any copy of the record:
// when it started (the record's "started"), its station and its ID. The run's writer and the import of
// the record both key the event so.
QString recordSourceKey(const QString& started, int station, quint16 moduleId);

// "0x5A3C" and "23100" both name module 23100; false for anything else.
std::optional<quint16> parseModuleId(const QString& text);
QString moduleIdText(quint16 moduleId);
