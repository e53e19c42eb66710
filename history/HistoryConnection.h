#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// The one way to open the history file on a named connection: the history store and the batch's unit
// records share the file, so both wait for each other's writes the same way and see the same schema.
namespace HistoryConnection {

// Makes the folder if needed, opens the file with a busy timeout and brings the schema up to date
// (HistorySchema); false, with the reason in *error, when the file is refused. The connection is
// closed again on failure.
bool open(const QString& connection, const QString& path, QString* error);
void close(const QString& connection);
bool isOpen(const QString& connection);

// SQLite's own words where it gave any, Qt's otherwise.
QString errorText(const QSqlError& e);

} // namespace HistoryConnection
