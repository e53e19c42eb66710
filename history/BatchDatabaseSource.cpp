/*
 * Turns the rows of a batch's units table into history events, handed to take one by one in id
 * order. accepts() judges by the file header alone, so another SQLite database gets as far as
 * read() and fails there at the first query.
 */
#include "history/BatchDatabaseSource.h"

#include "history/UnitEvents.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

bool BatchDatabaseSource::accepts(const QString&, const QByteArray& head) const
{
    // The literal's explicit NUL counts, so all 16 bytes of SQLite's header string are compared.
    return head.startsWith(QByteArrayLiteral("SQLite format 3\0"));
}

bool BatchDatabaseSource::read(const QString& path, const QString&, const Take& take, QString* error) const
{
    static std::atomic<int> counter{0};
    // Connection names are shared by the whole process; the counter gives each read its own.
    const QString connection = QStringLiteral("kt70-history-import-%1").arg(++counter);
    // The inner block ends the database handle and the query before removeDatabase(), which needs
    // the connection out of use.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery units(db);
        units.setForwardOnly(true);
        if (!db.open()) {
            *error = db.lastError().databaseText();
        } else if (!units.exec(QStringLiteral("SELECT id FROM units ORDER BY id"))) {
            *error = QStringLiteral("not a batch database: %1").arg(units.lastError().databaseText());
        } else {
            ok = true;
            while (ok && units.next()) {
                std::optional<HistoryEvent> e = UnitEvents::event(db, units.value(0).toLongLong(), error);
                // No event with an empty error skips the unit; with an error text it ends the
                // loop. *error must therefore be empty on entry.
                if (e)
                    take(*e);
                else
                    ok = error->isEmpty();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}
