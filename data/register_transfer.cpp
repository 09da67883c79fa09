/*
 * Copies the register's tables between SQLite files and the PostgreSQL server, in either
 * direction. importRegister opens the vehicles file read-only, and selvo.db beside it only when
 * that file has no table id. It locks the server's tables, refuses a register that holds any row,
 * and copies each table through copyTable, all in one server transaction. exportRegister reads
 * every table in one read-only snapshot and declares each one in a new SQLite file, using
 * serverColumns' types converted by fileType. The file is renamed into place only after both
 * transactions commit, and both functions roll back through rollbackQuietly on any exception.
 */
#include "register_transfer.h"

#include "common/error.h"
#include "connection.h"
#include "server_connection.h"
#include "server_table.h"
#include "statement.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <memory>

namespace werant::data {

namespace {

// The order here is the order in which rows are copied and reported; the counter table is always
// handled after these.
const QStringList vehicleTables{QStringLiteral("auta"), QStringLiteral("oc"), QStringLiteral("ac"),
                                QStringLiteral("nw"), QStringLiteral("wineta")};
const QString counterTable = QStringLiteral("id");

// Owns one opened handle and closes it when destroyed; with copy and move disabled, the handle is
// closed exactly once.
struct SqliteFile {
    explicit SqliteFile(sqlite3* opened) : handle(opened) {}
    ~SqliteFile() { sqlite3_close(handle); }
    Q_DISABLE_COPY_MOVE(SqliteFile)

    sqlite3* const handle;
};

// The register's columns of `table` that hold data, with their types as the server names them.
QList<QPair<QString, QString>> serverColumns(const ServerConnection& server, const QString& table)
{
    // The table name is passed quoted and cast to regclass, so it resolves as an identifier.
    // attnum > 0 skips system columns, and dropped columns are left out; rows come in definition
    // order with types such as "character varying(40)".
    const ServerResult shape = server.exec(
        "SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
        "$1::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
        {QString::fromUtf8(quotedName(table))});
    QList<QPair<QString, QString>> columns;
    for (int row = 0; row < shape.rows(); ++row) {
        // Columns that ServerTable::bookkeeping names are neither filled by an import nor written
        // by an export.
        if (!ServerTable::bookkeeping(shape.value(row, 0).toString()))
            columns.append({shape.value(row, 0).toString(), shape.value(row, 1).toString()});
    }
    return columns;
}

bool hasTable(sqlite3* file, const QString& table)
{
    Statement found(file, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE");
    found.bind(1, table);
    return found.step();
}

// Copies the rows of `table` in `file` into the register; returns how many.
int copyTable(const ServerConnection& server, sqlite3* file, const QString& table, const QString& fileName)
{
    // Maps each file column to a server column. With file columns (a, b) and server columns (b, a,
    // c), the insert names "a","b" with $1,$2, and c gets the server's default.
    const QList<QPair<QString, QString>> target = serverColumns(server, table);
    QStringList targetNames;
    for (const auto& column : target)
        targetNames.append(column.first);
    Statement rows(file, "SELECT * FROM " + quotedName(table));
    QList<int> targetOf;
    QStringList homeless;
    QByteArrayList names, marks;
    for (int column = 0; column < rows.columnCount(); ++column) {
        const int at = columnIndex(targetNames, rows.columnName(column));
        targetOf.append(at);
        if (at < 0) {
            homeless.append(rows.columnName(column));
            continue;
        }
        names.append(quotedName(targetNames[at]));
        // Marks are numbered only over columns that found a place, so they stay consecutive and
        // line up with the values gathered below.
        marks.append('$' + QByteArray::number(marks.size() + 1));
    }
    // Throws before any row is inserted; the caller's transaction then undoes the tables copied
    // earlier.
    if (!homeless.isEmpty())
        throw Error(QStringLiteral("Tabela %1 w pliku %2 ma kolumny, których rejestr na serwerze nie ma: %3. "
                                   "Nic nie zostało przeniesione.")
                        .arg(table, fileName, homeless.join(QStringLiteral(", "))));
    const QByteArray insert =
        "INSERT INTO " + quotedName(table) + " (" + names.join(',') + ") VALUES (" + marks.join(',') + ")";
    int count = 0;
    while (rows.step()) {
        QVariantList values;
        for (int column = 0; column < rows.columnCount(); ++column) {
            // Skipping columns without a place keeps the values aligned with the $ marks, in file
            // column order.
            if (targetOf[column] >= 0)
                values.append(rows.value(column));
        }
        // One INSERT per row, inside the caller's transaction.
        server.exec(insert, values);
        ++count;
    }
    return count;
}

// noexcept because it runs inside catch blocks right before a rethrow, so a failing ROLLBACK
// cannot replace the original error.
void rollbackQuietly(const ServerConnection& server) noexcept
{
    try {
        if (server.connected())
            server.execScript("ROLLBACK");
    } catch (const Error&) {
        // The server undid the transaction with the connection it lost.
    }
}

// A server type as a SQLite file declares it.
QByteArray fileType(const QString& serverType)
{
    // Converts the type name, for example "character varying(40)" to "VARCHAR(40)" and
    // "numeric(10,2)" to "NUMERIC(10,2)"; only the exact names integer, bigint and smallint become
    // INTEGER.
    QString type = serverType;
    type.replace(QLatin1String("character varying"), QLatin1String("VARCHAR"));
    if (type == QLatin1String("integer") || type == QLatin1String("bigint") || type == QLatin1String("smallint"))
        return "INTEGER";
    return type.toUpper().toUtf8();
}

}  // namespace

// Gives, for example, "auta: 3, oc: 4" for the entries (auta, 3) and (oc, 4).
QString TransferReport::text() const
{
    QStringList parts;
    for (const auto& [table, rows] : tables)
        parts.append(QStringLiteral("%1: %2").arg(table).arg(rows));
    return parts.join(QStringLiteral(", "));
}

TransferReport importRegister(const ServerConnection& server, const QString& vehiclesFile)
{
    if (!QFileInfo(vehiclesFile).isFile())
        throw Error(QStringLiteral("Nie ma pliku %1").arg(vehiclesFile));
    const SqliteFile vehicles(openDatabase(vehiclesFile, SQLITE_OPEN_READONLY));
    std::unique_ptr<SqliteFile> counterFile;
    // The counter is read from the vehicles file itself by default; counterName is kept only for
    // error messages.
    QString counterName = vehiclesFile;
    sqlite3* counter = vehicles.handle;
    if (!hasTable(vehicles.handle, counterTable)) {
        counterName = QFileInfo(vehiclesFile).dir().filePath(QStringLiteral("selvo.db"));
        if (!QFileInfo(counterName).isFile())
            throw Error(QStringLiteral("Nie ma pliku %1 z licznikiem identyfikatorów").arg(counterName));
        // counterFile owns the second handle, so selvo.db is closed when the function returns or
        // throws.
        counterFile = std::make_unique<SqliteFile>(openDatabase(counterName, SQLITE_OPEN_READONLY));
        counter = counterFile->handle;
    }
    TransferReport report;
    // BEGIN comes before the try, so a failed BEGIN leaves nothing to roll back.
    server.execScript("BEGIN");
    try {
        // Two imports at once wait for each other, so the second finds the register filled and stops.
        server.execScript("LOCK TABLE auta, oc, ac, nw, wineta, id IN EXCLUSIVE MODE");
        QStringList filled;
        for (const QString& table : vehicleTables + QStringList{counterTable}) {
            // The counter table is counted too; one row in any table stops the import, with a list
            // such as "auta: 12, id: 1".
            const qint64 rows = server.exec("SELECT count(*) FROM " + quotedName(table)).value(0, 0).toLongLong();
            if (rows > 0)
                filled.append(QStringLiteral("%1: %2").arg(table).arg(rows));
        }
        if (!filled.isEmpty())
            throw Error(QStringLiteral("Rejestr pojazdów na serwerze nie jest pusty (%1); pojazdy przenosi się "
                                       "tylko do pustego rejestru. Nic nie zostało przeniesione.")
                            .arg(filled.join(QStringLiteral(", "))));
        for (const QString& table : vehicleTables) {
            if (!hasTable(vehicles.handle, table))
                throw Error(
                    QStringLiteral("Plik %1 nie ma tabeli %2. Nic nie zostało przeniesione.").arg(vehiclesFile, table));
            report.tables.append({table, copyTable(server, vehicles.handle, table, vehiclesFile)});
        }
        // The counter is checked only after the vehicle tables are copied; a missing table id
        // undoes those rows through the rollback.
        if (!hasTable(counter, counterTable))
            throw Error(QStringLiteral("Plik %1 nie ma tabeli id. Nic nie zostało przeniesione.").arg(counterName));
        report.tables.append({counterTable, copyTable(server, counter, counterTable, counterName)});
        // If COMMIT itself throws, the catch still rolls back; the report is returned only after a
        // successful commit.
        server.execScript("COMMIT");
    } catch (...) {
        rollbackQuietly(server);
        throw;
    }
    return report;
}

TransferReport exportRegister(const ServerConnection& server, const QString& target)
{
    if (QFileInfo::exists(target))
        throw Error(QStringLiteral("Plik %1 już istnieje; rejestr zapisuje się tylko do nowego pliku").arg(target));
    // Rows go into a separate file with the suffix ".czesc", so the target name never refers to a
    // half-written file.
    const QString partial = target + QStringLiteral(".czesc");
    // Removes any file left under the partial name, so CREATE TABLE starts in an empty file.
    QFile::remove(partial);
    TransferReport report;
    try {
        // The file is declared inside the try block, so it is closed before the handler removes it
        // and before the rename.
        const SqliteFile file(openDatabase(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
        // Each statement this helper runs takes exactly one step; the result rows are ignored.
        const auto exec = [&](const QByteArray& sql) {
            Statement statement(file.handle, sql);
            statement.step();
        };
        // One SQLite transaction covers every CREATE and INSERT in the file.
        exec("BEGIN");
        // One snapshot of the server for every table.
        server.execScript("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        for (const QString& table : vehicleTables + QStringList{counterTable}) {
            const QList<QPair<QString, QString>> columns = serverColumns(server, table);
            QByteArrayList declared, names, marks;
            for (const auto& [name, type] : columns) {
                declared.append(quotedName(name) + ' ' + fileType(type));
                names.append(quotedName(name));
                marks.append("?");
            }
            exec("CREATE TABLE " + quotedName(table) + " (" + declared.join(", ") + ")");
            // Rows are read in key order, so they are written to the file in that order.
            const ServerResult rows =
                server.exec("SELECT " + names.join(',') + " FROM " + quotedName(table) + " ORDER BY " +
                            quotedName(QString::fromLatin1(ServerTable::keyColumn)));
            // The INSERT gives no column list; it relies on the table just created, whose columns
            // follow the same order as the select.
            Statement insert(file.handle, "INSERT INTO " + quotedName(table) + " VALUES (" + marks.join(',') + ")");
            for (int row = 0; row < rows.rows(); ++row) {
                for (int column = 0; column < rows.columns(); ++column)
                    insert.bind(column + 1, rows.value(row, column));
                insert.step();
                // The reset lets the same statement run again; every column is bound afresh for
                // the next row.
                sqlite3_reset(insert.get());
            }
            report.tables.append({table, rows.rows()});
        }
        // The server's read-only transaction is committed first; the file's commit then makes the
        // rows durable.
        server.execScript("COMMIT");
        exec("COMMIT");
    } catch (...) {
        rollbackQuietly(server);
        QFile::remove(partial);
        throw;
    }
    // QFile::rename does not overwrite an existing file, so a target that appeared in the meantime
    // makes this fail, and the partial file is removed.
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Nie można zapisać pliku %1").arg(target));
    }
    return report;
}

}  // namespace werant::data
