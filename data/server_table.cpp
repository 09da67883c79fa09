/*
 * Keeps a table on the server in step with a query's rows. readTable() reads the table's columns
 * and all its rows into a RowStore, keyed by keyColumn, with the key itself left out of the
 * columns. write() and remove() change one row by key and set the bookkeeping columns themselves.
 * When the query holds the version column, they only succeed if the row still has the version that
 * was read; when no row matches, conflict() looks up the row and throws RowConflict. The row an
 * insert or update returns is remembered, so the next read() of that key gets it without another
 * query, and begin() and rollback() drop it.
 */
#include "server_table.h"

#include "row_store.h"
#include "server_connection.h"
#include "statement.h"

#include <sqlite3.h>
#include <QSysInfo>

#include <numeric>
#include <utility>

namespace werant::data {

namespace {

QByteArray name(const char* column)
{
    return quotedName(QString::fromLatin1(column));
}

// The server's type names as a SQLite file declares them, so a text box takes as many characters as
// the column does: "character varying(10)" is VARCHAR(10).
QString declaredType(QString serverType)
{
    // The longer name is replaced first; the other way round, "character varying(10)" would become
    // "CHAR varying(10)", whereas "character(5)" becomes CHAR(5) either way.
    serverType.replace(QLatin1String("character varying"), QLatin1String("VARCHAR"));
    serverType.replace(QLatin1String("character"), QLatin1String("CHAR"));
    return serverType;
}

QByteArray selectedColumns(const QStringList& columns, const std::vector<int>& which)
{
    QByteArrayList selected;
    for (int column : which)
        selected.append(quotedName(columns[column]));
    return selected.join(',');
}

std::vector<int> everyColumn(const QStringList& columns)
{
    std::vector<int> every(size_t(columns.size()));
    // Three columns give {0, 1, 2}.
    std::iota(every.begin(), every.end(), 0);
    return every;
}

}  // namespace

bool ServerTable::bookkeeping(const QString& column)
{
    for (const char* own : {keyColumn, versionColumn, computerColumn, changedColumn}) {
        // The comparison ignores case, so a column named in any case counts as bookkeeping and is
        // never written from the user's values.
        if (column.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

ServerTable::ServerTable(ServerConnection& connection, QString table)
    : connection_(connection), table_(std::move(table))
{}

void ServerTable::readTable(QStringList& columns, QStringList& declaredTypes, RowStore& rows, quint64 textLimit,
                            const QString& queryName) const
{
    // The quoted name is cast to regclass so the table is found as SQL would name it; system
    // columns (attnum ≤ 0) and dropped columns are left out.
    const ServerResult shape = connection_.exec(
        "SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = $1::regclass "
        "AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
        {QString::fromUtf8(quotedName(table_))});
    QByteArrayList selected{name(keyColumn)};
    for (int row = 0; row < shape.rows(); ++row) {
        const QString column = shape.value(row, 0).toString();
        // The key is left out of the user's columns but selected first, so each result row has the
        // key at 0 and column n at n + 1.
        if (column == QLatin1String(keyColumn))
            continue;
        columns.append(column);
        declaredTypes.append(declaredType(shape.value(row, 1).toString()));
        selected.append(quotedName(column));
    }
    // In the order the rows were added, as a file gives them.
    const ServerResult result = connection_.exec("SELECT " + selected.join(',') + " FROM " + quotedName(table_) +
                                                 " ORDER BY " + name(keyColumn));
    rows.clear(int(columns.size()));
    // Only row slots are reserved, since the amount of text is not known until the rows are read.
    rows.reserve(size_t(result.rows()), 0);
    std::vector<RowStore::Cell> cells(size_t(columns.size()));
    for (int row = 0; row < result.rows(); ++row) {
        for (int column = 0; column < columns.size(); ++column) {
            RowStore::Cell& cell = cells[size_t(column)];
            const int at = column + 1;
            // The cells borrow the result's text without copying; appendCells() copies it into the
            // store before the next row overwrites `cells`.
            if (result.isNull(row, at)) {
                cell.type = SQLITE_NULL;
            } else if (result.integral(at)) {
                cell.type = SQLITE_INTEGER;
                cell.integer = QByteArray::fromRawData(result.text(row, at), result.length(row, at)).toLongLong();
            } else if (result.real(at)) {
                cell.type = SQLITE_FLOAT;
                cell.real = QByteArray::fromRawData(result.text(row, at), result.length(row, at)).toDouble();
            } else {
                cell.type = SQLITE_TEXT;
                cell.bytes = std::string_view(result.text(row, at), size_t(result.length(row, at)));
            }
        }
        const qint64 key = QByteArray::fromRawData(result.text(row, 0), result.length(row, 0)).toLongLong();
        // A row over the text limit stops the whole read with an Error naming the query and the
        // limit; rows appended before it stay in `rows`.
        if (!rows.appendCells(key, cells, textLimit))
            throw Error(QStringLiteral("%1: za dużo tekstu do przechowania w pamięci (ponad %2 bajtów)")
                            .arg(queryName)
                            .arg(textLimit));
    }
}

void ServerTable::begin() const
{
    // A remembered row belongs to the previous transaction, so it is dropped.
    remembered_.reset();
    connection_.execScript("BEGIN");
}

void ServerTable::commit() const
{
    connection_.execScript("COMMIT");
}

void ServerTable::rollback() const noexcept
{
    remembered_.reset();
    // Errors are caught so that rollback() can run during cleanup, and nothing is sent when the
    // connection is already gone.
    try {
        if (connection_.connected())
            connection_.execScript("ROLLBACK");
    } catch (const Error&) {
        // A transaction that cannot be rolled back ended with its connection; the server undid it.
    }
}

qint64 ServerTable::write(const QStringList& columns, bool stored, qint64 key, const QVariantList& values,
                          const std::vector<bool>& dirty) const
{
    QVariantList parameters;
    QByteArrayList names;
    for (int column = 0; column < columns.size(); ++column) {
        // Bookkeeping columns are never taken from the user's values; write() sets them itself.
        if (column < int(dirty.size()) && dirty[column] && !bookkeeping(columns[column])) {
            names.append(quotedName(columns[column]));
            parameters.append(values.at(column));
        }
    }
    const QByteArray table = quotedName(table_);
    // The host name follows the user's values, so its mark is their count plus one: with two dirty
    // columns it is $3.
    parameters.append(QSysInfo::machineHostName());
    const QByteArray computerMark = '$' + QByteArray::number(parameters.size());
    if (!stored) {
        QByteArrayList marks;
        for (int mark = 1; mark <= names.size(); ++mark)
            marks.append('$' + QByteArray::number(mark));
        names.append(name(computerColumn));
        marks.append(computerMark);
        // An insert returns the key and every column, so the remembered row holds the values as
        // the server stored them, defaults included.
        const std::vector<int> every = everyColumn(columns);
        const ServerResult result =
            connection_.execPrepared("INSERT INTO " + table + " (" + names.join(',') + ") VALUES (" + marks.join(',') +
                                         ") RETURNING " + name(keyColumn) + ',' + selectedColumns(columns, every),
                                     parameters);
        // The key is column 0 of the RETURNING row.
        const qint64 inserted = result.value(0, 0).toLongLong();
        remember(inserted, columns, values, every, result);
        return inserted;
    }
    // An update with none of the user's columns to write sends nothing, not even the bookkeeping.
    if (names.size() == 0)
        return key;
    QByteArrayList sets;
    for (int mark = 1; mark <= names.size(); ++mark)
        sets.append(names[mark - 1] + "=$" + QByteArray::number(mark));
    // Each update raises the version by one and records the time and the computer, which
    // conflict() reads back for another writer.
    sets.append(name(versionColumn) + '=' + name(versionColumn) + "+1");
    sets.append(name(changedColumn) + "=now()");
    sets.append(name(computerColumn) + '=' + computerMark);
    // The key comes after the host name: with two dirty columns the host is $3, the key $4 and,
    // when there is one, the version $5.
    parameters.append(key);
    QByteArray sql = "UPDATE " + table + " SET " + sets.join(',') + " WHERE " + name(keyColumn) + "=$" +
                     QByteArray::number(parameters.size());
    const int version = columnIndex(columns, QString::fromLatin1(versionColumn));
    // Written in the version it was read in, the row holds what was read in every column not written:
    // only the written columns and the bookkeeping come back, as the server now holds them.
    std::vector<int> returned;
    if (version >= 0) {
        // The version is the one held in the values as they were read, so a row updated elsewhere
        // since then matches no row.
        parameters.append(values.at(version));
        sql += " AND " + name(versionColumn) + "=$" + QByteArray::number(parameters.size());
        for (int column = 0; column < columns.size(); ++column) {
            if (bookkeeping(columns[column]) || (column < int(dirty.size()) && dirty[column]))
                returned.push_back(column);
        }
    } else {
        // Without a version column, every column is read back.
        returned = everyColumn(columns);
    }
    sql += " RETURNING " + name(keyColumn);
    if (!returned.empty())
        sql += ',' + selectedColumns(columns, returned);
    const ServerResult result = connection_.execPrepared(sql, parameters);
    // Zero rows touched means the key is gone or, with a version, the row's version has changed;
    // conflict() tells the two apart.
    if (result.affected() == 0)
        conflict(key, false);
    remember(key, columns, values, returned, result);
    return key;
}

void ServerTable::remove(const QStringList& columns, qint64 key, const QVariantList& values) const
{
    QVariantList parameters{key};
    // The key is always $1, and the version, when the query has one, is $2.
    QByteArray sql = "DELETE FROM " + quotedName(table_) + " WHERE " + name(keyColumn) + "=$1";
    const int version = columnIndex(columns, QString::fromLatin1(versionColumn));
    if (version >= 0) {
        parameters.append(values.at(version));
        sql += " AND " + name(versionColumn) + "=$2";
    }
    // A row deleted elsewhere already is gone as the user wanted; one changed elsewhere is not deleted unseen.
    if (connection_.execPrepared(sql, parameters).affected() == 0)
        conflict(key, true);
}

void ServerTable::conflict(qint64 key, bool goneIsFine) const
{
    // The change time is formatted in UTC as ISO text so that QDateTime can parse it with
    // Qt::ISODate.
    const ServerResult holder = connection_.exec("SELECT " + name(computerColumn) + ", to_char(" + name(changedColumn) +
                                                     " AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') FROM " +
                                                     quotedName(table_) + " WHERE " + name(keyColumn) + "=$1",
                                                 {key});
    if (holder.rows() == 0) {
        // When deleting, a row that is already gone counts as done.
        if (goneIsFine)
            return;
        throw RowConflict(QStringLiteral("Wiersz usunięto w międzyczasie na innym komputerze"), {}, {});
    }
    throw RowConflict(QStringLiteral("Wiersz zmieniono w międzyczasie na innym komputerze"),
                      holder.value(0, 0).toString(), QDateTime::fromString(holder.value(0, 1).toString(), Qt::ISODate));
}

void ServerTable::remember(qint64 key, const QStringList& columns, QVariantList values,
                           const std::vector<int>& returnedColumns, const ServerResult& returned) const
{
    // The values are padded to the full width so the returned columns can be put in place.
    while (values.size() < columns.size())
        values.append(QVariant());
    for (size_t at = 0; at < returnedColumns.size(); ++at)
        values[returnedColumns[at]] = returned.value(0, int(at) + 1);
    rememberedKey_ = key;
    rememberedColumns_ = columns;
    remembered_ = std::move(values);
}

std::optional<QVariantList> ServerTable::read(const QStringList& columns, qint64 key) const
{
    // The remembered row serves only the same key read with the same columns, and it is handed out
    // once and then forgotten.
    if (remembered_ && rememberedKey_ == key && rememberedColumns_ == columns)
        return std::exchange(remembered_, std::nullopt);
    QByteArrayList selected;
    for (const QString& column : columns)
        selected.append(quotedName(column));
    const ServerResult result = connection_.exec(
        "SELECT " + selected.join(',') + " FROM " + quotedName(table_) + " WHERE " + name(keyColumn) + "=$1", {key});
    if (result.rows() == 0)
        return std::nullopt;
    QVariantList values;
    // Values are converted by ServerResult::value(), so whole numbers and reals come back as
    // numbers and every other type as text.
    for (int column = 0; column < columns.size(); ++column)
        values.append(result.value(0, column));
    return values;
}

}  // namespace werant::data
