/*
 * Reuses the rows of an earlier reading when a query is opened again. A static list holds weak
 * references to every reading started, so it never keeps one alive. open() returns a listed
 * reading only when it is still shareable and matches the connection, the SQL text and the file
 * state; otherwise it prepares a statement, records the columns and hands the statement to the
 * reader. copy() duplicates the rows and column lists into a new object that is never listed and
 * stays unshareable.
 */
#include "shared_rows.h"

#include "connection.h"
#include "statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace werant::data {

namespace {

// Whether `table` keeps a rowid for each row, so its rows can be written back: an ordinary table does;
// a view or a table WITHOUT ROWID does not, and its rows are only read.
bool hasRowid(const Connection& connection, const QString& table)
{
    // `wr` marks a table WITHOUT ROWID, and a view has no rowid either. Listing the temp schema
    // first makes a temp table that shadows a main one the one checked. A missing table gives no
    // row and reads as false.
    Statement list(connection,
                   "SELECT type <> 'view' AND NOT wr FROM pragma_table_list(?) ORDER BY schema = 'temp' DESC");
    list.bind(1, table);
    return list.step() && list.value(0).toBool();
}

// Every reading that may still be shared. Queries live on the user-interface thread alone.
std::vector<std::weak_ptr<SharedRows>>& readings()
{
    static std::vector<std::weak_ptr<SharedRows>> all;
    return all;
}

}  // namespace

SharedRows::SharedRows() = default;

SharedRows::~SharedRows() = default;

SharedRows::FileState SharedRows::fileState(Connection& connection)
{
    Statement data(connection, "PRAGMA data_version");
    Statement schema(connection, "PRAGMA schema_version");
    FileState state;
    state.opening = connection.opening();
    state.changes = sqlite3_total_changes64(connection.handle());
    state.dataVersion = data.step() ? data.value(0).toLongLong() : -1;
    state.schemaVersion = schema.step() ? schema.value(0).toLongLong() : -1;
    return state;
}

std::shared_ptr<SharedRows> SharedRows::open(Connection& connection, const QString& sql, const QString& table)
{
    const FileState now = fileState(connection);
    auto& all = readings();
    // Expired entries are dropped first, so lock() in the loop below returns a live reading.
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& reading) { return reading.expired(); }), all.end());
    for (const std::weak_ptr<SharedRows>& held : all) {
        std::shared_ptr<SharedRows> reading = held.lock();
        // A reading marked by keepPrivate() is skipped even when everything else matches.
        if (reading->shareable_ && reading->connection_ == &connection && reading->sql_ == sql &&
            reading->state_ == now)
            return reading;
    }

    auto reading = std::make_shared<SharedRows>();
    reading->readsRowid = !table.isEmpty() && hasRowid(connection, table);
    // A table with rowids is read through this text rather than `sql`; `sql_` still keeps the
    // caller's text, which later opens are matched against.
    const QByteArray text = reading->readsRowid ? "SELECT rowid, * FROM " + quotedName(table) : sql.toUtf8();
    auto statement = std::make_unique<Statement>(connection, text);
    // The leading rowid is left out of `columns`: a table of 3 columns gives 4 statement columns,
    // and the loop reads 1 to 3 into positions 0 to 2.
    const int skip = reading->readsRowid ? 1 : 0;
    for (int column = 0; column + skip < statement->columnCount(); ++column) {
        reading->columns.append(statement->columnName(column + skip));
        reading->declaredTypes.append(statement->declaredType(column + skip));
    }
    reading->store.clear(int(reading->columns.size()));
    if (reading->readsRowid)
        reading->reader.reserve(connection, table, reading->store);
    reading->reader.start(std::move(statement), reading->readsRowid);
    reading->connection_ = &connection;
    reading->sql_ = sql;
    reading->state_ = now;
    reading->shareable_ = true;
    all.push_back(reading);
    return reading;
}

std::shared_ptr<SharedRows> SharedRows::copy() const
{
    // The reader is not copied, so nothing arrives into the copy, and `shareable_` keeps its false
    // default.
    auto copied = std::make_shared<SharedRows>();
    copied->store.copyFrom(store);
    copied->columns = columns;
    copied->declaredTypes = declaredTypes;
    copied->readsRowid = readsRowid;
    copied->connection_ = connection_;
    copied->sql_ = sql_;
    copied->state_ = state_;
    return copied;
}

}  // namespace werant::data
