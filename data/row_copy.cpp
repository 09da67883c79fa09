#include "row_copy.h"

#include "common/error.h"
#include "connection.h"
#include "statement.h"

#include <sqlite3.h>

namespace werant::data {

// Frees values made by sqlite3_value_dup when their owning unique_ptr lets them go.
void RowCopy::FreeValue::operator()(sqlite3_value* value) const
{
    sqlite3_value_free(value);
}

RowCopy::RowCopy(const Connection& connection, QString table, qint64 rowid) : table_(std::move(table)), rowid_(rowid)
{
    // Hidden columns are those of a virtual table and generated ones: no row is given a value for them.
    Statement names(connection, "SELECT name FROM pragma_table_xinfo(?) WHERE hidden = 0 ORDER BY cid");
    names.bind(1, table_);
    QByteArrayList selected;
    while (names.step()) {
        columns_.append(names.value(0).toString());
        selected.append(quotedName(columns_.last()));
    }
    if (columns_.isEmpty())
        connection.fail(QStringLiteral("nie ma tabeli %1").arg(table_));
    Statement row(connection, "SELECT " + selected.join(',') + " FROM " + quotedName(table_) + " WHERE rowid=?");
    row.bind(1, rowid_);
    if (!row.step())
        connection.fail(QStringLiteral("tabela %1 nie ma wiersza o rowid %2").arg(table_).arg(rowid_));
    for (int column = 0; column < columns_.size(); ++column) {
        // A value from sqlite3_column_value is only valid until the statement moves on, so each
        // one is duplicated; a null result means the duplicate could not be allocated.
        values_.emplace_back(sqlite3_value_dup(sqlite3_column_value(row.get(), column)));
        if (!values_.back())
            connection.fail(QStringLiteral("brak pamięci na kopię wiersza tabeli %1").arg(table_));
    }
}

QVariant RowCopy::value(const QString& column) const
{
    const int index = columnIndex(columns_, column);
    if (index < 0)
        return {};
    sqlite3_value* value = values_[size_t(index)].get();
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT:
        // The length comes from sqlite3_value_bytes, called after the text, so the whole stored
        // text is kept.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    // A NULL value gives an invalid QVariant, the same as a column the copy does not hold.
    default:
        return {};
    }
}

qint64 RowCopy::insert(const Connection& connection) const
{
    Statement taken(connection, "SELECT 1 FROM " + quotedName(table_) + " WHERE rowid=?");
    taken.bind(1, rowid_);
    // If the former rowid is free, the INSERT names it explicitly; otherwise SQLite assigns a new
    // rowid, which is returned below.
    const bool keepRowid = !taken.step();
    QByteArrayList names, marks;
    if (keepRowid) {
        names.append("rowid");
        marks.append("?");
    }
    for (const QString& column : columns_) {
        names.append(quotedName(column));
        marks.append("?");
    }
    Statement statement(connection, "INSERT INTO " + quotedName(table_) + " (" + names.join(',') + ") VALUES (" +
                                        marks.join(',') + ")");
    int mark = 1;
    if (keepRowid)
        statement.bind(mark++, rowid_);
    for (const auto& value : values_) {
        if (sqlite3_bind_value(statement.get(), mark++, value.get()) != SQLITE_OK)
            connection.fail();
    }
    statement.step();
    return sqlite3_last_insert_rowid(connection.handle());
}

}  // namespace werant::data
