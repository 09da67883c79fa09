/*
 * Opens a separate SQLite connection on the given path for each call and closes it before
 * returning. execSql runs statements in order and stops at the first failure. selectRows flattens
 * a query's rows into strings. exactRows uses selectRows twice: first to list a table's columns,
 * then to select each one as its type and hex bytes. Errors surface as std::runtime_error carrying
 * SQLite's message.
 */
#include "sqlite_fixture.h"

#include <sqlite3.h>
#include <QTest>

#include <stdexcept>

namespace werant::test {

namespace {

sqlite3* openFile(const QString& path)
{
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file. The error text is read from the handle the call
    // returns.
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return db;
}

}  // namespace

void execSql(const QString& path, const QStringList& statements)
{
    sqlite3* db = openFile(path);
    for (const QString& statement : statements) {
        char* message = nullptr;
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            // sqlite3_exec allocates the message, so it is copied before being freed, and the
            // handle is closed before the throw.
            const std::string text = message != nullptr ? message : "?";
            sqlite3_free(message);
            sqlite3_close(db);
            throw std::runtime_error(text + " in " + statement.toStdString());
        }
    }
    sqlite3_close(db);
}

QStringList selectRows(const QString& path, const QString& sql)
{
    sqlite3* db = openFile(path);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        const std::string text = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(text);
    }
    QStringList rows;
    // Stepping stops at SQLITE_DONE or at an error, so a failing step ends the rows early without
    // an exception.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList columns;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            // NULL becomes <null> so that it differs from an empty string: a row (1, NULL, 'a')
            // reads "1|<null>|a".
            columns.append(
                sqlite3_column_type(statement, column) == SQLITE_NULL
                    ? QStringLiteral("<null>")
                    : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column))));
        }
        rows.append(columns.join(QLatin1Char('|')));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

QStringList exactRows(const QString& path, const QString& table, const QString& order)
{
    QStringList cells{QStringLiteral("rowid")};
    for (const QString& column :
         selectRows(path, QStringLiteral("select name from pragma_table_xinfo('%1')").arg(table)))
        cells.append(QStringLiteral("typeof(\"%1\") || ':' || hex(\"%1\")").arg(column));
    return selectRows(path, QStringLiteral("select %1 from %2 order by %3").arg(cells.join(u','), table, order));
}

}  // namespace werant::test
