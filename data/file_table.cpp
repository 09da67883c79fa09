/*
 * Writes a query's rows back into their SQLite table. Each write, removal and reread builds a
 * RowWriter over the connection, the table and the query's columns. Transactions are plain
 * statements on that same connection. readTable refuses, because for a file table the query reads
 * the rows itself.
 */
#include "file_table.h"

#include "connection.h"
#include "row_writer.h"

#include <sqlite3.h>

namespace werant::data {

FileTable::FileTable(Connection& connection, QString table) : connection_(connection), table_(std::move(table)) {}

void FileTable::readTable(QStringList&, QStringList&, RowStore&, quint64, const QString& name) const
{
    throw Error(QStringLiteral("%1: wiersze pliku czyta samo zapytanie").arg(name));
}

void FileTable::begin() const
{
    connection_.exec("BEGIN");
}

void FileTable::commit() const
{
    connection_.exec("COMMIT");
}

void FileTable::rollback() const noexcept
{
    // Run through sqlite3_exec directly so nothing can throw, as noexcept requires. Its result is
    // ignored.
    sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

qint64 FileTable::write(const QStringList& columns, bool stored, qint64 key, const QVariantList& values,
                        const std::vector<bool>& dirty) const
{
    return RowWriter(connection_, table_, columns).write(stored, key, values, dirty);
}

void FileTable::remove(const QStringList& columns, qint64 key, const QVariantList&) const
{
    RowWriter(connection_, table_, columns).remove(key);
}

std::optional<QVariantList> FileTable::read(const QStringList& columns, qint64 key) const
{
    return RowWriter(connection_, table_, columns).read(key);
}

}  // namespace werant::data
