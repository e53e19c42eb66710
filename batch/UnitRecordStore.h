#pragma once

#include "batch/UnitRecord.h"
#include "history/HistoryEvent.h"

#include <QString>
#include <QVector>

#include <optional>

// Every unit of every batch in one SQLite file. A unit goes in as one transaction, so a crash or an
// unplug leaves either the whole row (with its values and checks) or nothing of it. Opening creates the
// schema and proves the file writable, so that a database that cannot take rows is refused before the
// first module is touched. The file holds every module's history too (history/HistoryStore.h): each unit
// is also an event of its module, written in the unit's transaction.
class UnitRecordStore {
public:
    UnitRecordStore();
    ~UnitRecordStore();
    UnitRecordStore(const UnitRecordStore&) = delete;
    UnitRecordStore& operator=(const UnitRecordStore&) = delete;

    // The history's file when none is chosen (HistoryStore::defaultPath(): kt70tool/units.sqlite in the
    // user's data folder); kt70ctl uses the same file.
    static QString defaultPath();

    // False, with the reason in error(), when the file cannot be opened, is not a database of units, or
    // cannot be written.
    bool open(const QString& path);
    void close();
    bool isOpen() const;
    const QString& path() const { return m_path; }
    const QString& error() const { return m_error; }

    // Stores the unit whole and sets its rowId; false, with error(), when nothing was stored.
    bool record(UnitRecord& unit);
    // The history event of the unit recorded last (none for a unit without an ID), for publishing.
    const std::optional<HistoryEvent>& lastEvent() const { return m_lastEvent; }
    // Whether a unit with this module ID is in the database already.
    bool seenBefore(quint16 moduleId);
    // The units of one batch in the order they were recorded (all batches for an empty id).
    QVector<UnitRecord> units(const QString& batchId = QString());

private:
    bool exec(const QString& sql);
    bool createSchema();
    bool probeWrite();
    static UnitRecord probeUnit();
    bool insert(UnitRecord& unit);
    bool insertHistory(const UnitRecord& unit);
    void loadDetails(UnitRecord& unit);

    QString m_connection;
    QString m_path;
    QString m_error;
    std::optional<HistoryEvent> m_lastEvent;
};
