/*
 * Builds and runs the SQL for one row of a table at a time, addressed by rowid. write() gathers
 * the dirty column indices and then either inserts them, or a row of defaults when none is dirty,
 * or updates them in the matching row. Values are bound in column order, with the rowid after
 * them. remove() and read() address the row the same way, and read() returns one value for each of
 * the query's columns.
 */
#include "row_writer.h"

#include "connection.h"
#include "statement.h"

#include <sqlite3.h>

#include <utility>

namespace werant::data {

RowWriter::RowWriter(Connection& connection, QString table, const QStringList& columns)
    : connection_(connection), table_(std::move(table)), columns_(columns)
{}

qint64 RowWriter::write(bool stored, qint64 rowid, const QVariantList& values, const std::vector<bool>& dirty) const
{
    QList<int> columns;
    for (int column = 0; column < columns_.size(); ++column) {
        // Columns past the end of `dirty` count as clean.
        if (column < int(dirty.size()) && dirty[column])
            columns.append(column);
    }
    QByteArray sql;
    if (!stored) {
        if (columns.isEmpty()) {
            // An insert with nothing dirty still creates the row, with every column at its
            // default.
            sql = "INSERT INTO " + quotedName(table_) + " DEFAULT VALUES";
        } else {
            QByteArrayList names, marks;
            for (int column : columns) {
                names.append(quotedName(columns_[column]));
                marks.append("?");
            }
            sql = "INSERT INTO " + quotedName(table_) + " (" + names.join(',') + ") VALUES (" + marks.join(',') + ")";
        }
    } else {
        if (columns.isEmpty())
            return rowid;
        QByteArrayList sets;
        for (int column : columns)
            sets.append(quotedName(columns_[column]) + "=?");
        sql = "UPDATE " + quotedName(table_) + " SET " + sets.join(',') + " WHERE rowid=?";
    }
    Statement statement(connection_, sql);
    // Placeholders are numbered from 1 in column order, and for an update the rowid takes the next
    // one: with two dirty columns, the values bind at 1 and 2 and the rowid at 3.
    int mark = 1;
    for (int column : columns)
        statement.bind(mark++, values.at(column));
    if (stored)
        statement.bind(mark, rowid);
    statement.step();
    // For an insert, the new rowid is read from the connection straight after the step.
    return stored ? rowid : sqlite3_last_insert_rowid(connection_.handle());
}

void RowWriter::remove(qint64 rowid) const
{
    Statement statement(connection_, "DELETE FROM " + quotedName(table_) + " WHERE rowid=?");
    statement.bind(1, rowid);
    statement.step();
}

std::optional<QVariantList> RowWriter::read(qint64 rowid) const
{
    Statement statement(connection_, "SELECT * FROM " + quotedName(table_) + " WHERE rowid=?");
    statement.bind(1, rowid);
    if (!statement.step())
        return std::nullopt;
    QVariantList values;
    // Only the first columns_.size() columns of SELECT * are read, in the table's column order.
    for (int column = 0; column < columns_.size(); ++column)
        values.append(statement.value(column));
    return values;
}

}  // namespace werant::data
