#pragma once

#include <QSqlDatabase>
#include <QString>

// The layout of the history database and the steps from older ones. Version 0 is a file made before
// there was a history: empty, or the batch's units alone; it is copied beside itself and then brought up
// to date in one transaction, every unit becoming an event of its module. A newer version is refused
// with its number; a file that is no database is refused with SQLite's own words and left as it is.
class HistorySchema {
public:
    static constexpr int kVersion = 1;

    // Brings the open connection's file to kVersion (path names it in messages and for the backup);
    // false with the reason in *error, the file unchanged.
    static bool prepare(QSqlDatabase db, const QString& path, QString* error);
    // Where the copy of an older file goes before it is migrated: units.sqlite.v0.bak, never over one.
    static QString backupPath(const QString& path, int version);
    // The batch's tables as they have always been (made where missing), for the unit store and for the
    // migration alike; false with SQLite's reason in *error.
    static bool createUnitTables(QSqlDatabase db, QString* error);
};
