/*
 * Looks at files from outside the classes under test, as raw bytes or as one value read over a
 * separate SQLite connection.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>
#include <ostream>

// GoogleTest finds this through the argument's type and prints readable text when a QString
// comparison fails.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One value from a file, on a connection of its own that is closed again: what another program sees.
inline QVariant sqlValue(const QString& path, const QString& sql, int column = 0)
{
    // Qt keeps connections in one global list by name, so each call needs a new name.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("history-test-%1").arg(++counter);
    QVariant value;
    {
        // The inner block ends the query and the handle before removeDatabase, which warns about a
        // connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(column);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}
