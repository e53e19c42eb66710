/*
 * Opens and closes SQLite connections by name. open() drops any earlier connection of that name,
 * checks the path, opens the file and has HistorySchema prepare it; each failure path closes the
 * connection again. Qt wants no QSqlDatabase copy alive when a connection is removed, which is why
 * handles live in inner blocks here.
 */
#include "history/HistoryConnection.h"

#include "history/HistorySchema.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A writer waits this long for another one (the window, kt70ctl, a batch) before it gives up.
const QString kOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000");

// Returns false so that open() can report and leave in one statement. It also serves refusals made
// before the connection exists, since close() ignores an unknown name.
bool refuse(const QString& connection, QString* error, const QString& why)
{
    *error = why;
    HistoryConnection::close(connection);
    return false;
}

} // namespace

namespace HistoryConnection {

bool open(const QString& connection, const QString& path, QString* error)
{
    close(connection);
    const QFileInfo file(path);
    if (file.isDir())
        return refuse(connection, error, QStringLiteral("%1 is a folder, not a database file").arg(path));
    if (!file.absoluteDir().exists() && !QDir().mkpath(file.absolutePath()))
        return refuse(connection, error,
                      QStringLiteral("cannot make the folder %1").arg(file.absolutePath()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(kOptions);
        if (!db.open()) {
            const QString why = QStringLiteral("cannot open %1: %2").arg(path, errorText(db.lastError()));
            // Lets go of this handle first, as refuse() removes the connection while the block's
            // variable is still in scope.
            db = QSqlDatabase();
            return refuse(connection, error, why);
        }
    }
    if (!HistorySchema::prepare(QSqlDatabase::database(connection, false), path, error)) {
        close(connection);
        return false;
    }
    return true;
}

void close(const QString& connection)
{
    if (!QSqlDatabase::contains(connection))
        return;
    {
        // The false keeps Qt from opening a closed connection merely because it was looked up.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

bool isOpen(const QString& connection)
{
    return QSqlDatabase::contains(connection) && QSqlDatabase::database(connection, false).isOpen();
}

QString errorText(const QSqlError& e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

} // namespace HistoryConnection
