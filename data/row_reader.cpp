#include "row_reader.h"

#include "common/error.h"
#include "connection.h"
#include "row_store.h"
#include "statement.h"

#include <sqlite3.h>
#include <QScopeGuard>

#include <algorithm>
#include <limits>

namespace werant::data {

namespace {

constexpr quint64 largestTextPosition = (quint64(1) << 48) - 1;
constexpr int rowsBetweenReleases = 4096;
quint64 limitBytes = largestTextPosition;

}  // namespace

RowReader::RowReader() = default;

RowReader::~RowReader() = default;

void RowReader::setTextLimit(quint64 bytes)
{
    limitBytes = std::min(bytes, largestTextPosition);
}

quint64 RowReader::textLimit()
{
    return limitBytes;
}

void RowReader::start(std::unique_ptr<Statement> statement, bool withRowid)
{
    statement_ = std::move(statement);
    withRowid_ = withRowid;
}

void RowReader::stop()
{
    statement_.reset();
}

void RowReader::reserve(const Connection& connection, const QString& table, RowStore& rows) const
{
    // The largest rowid is the row count of a table that was never thinned out (read from the index's
    // edge, not by a scan), and the file's size bounds both it and the bytes the rows can take.
    // Reserved memory is only touched when filled.
    Statement largest(connection, "SELECT max(rowid) FROM " + quotedName(table));
    Statement pages(connection, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
    if (!largest.step() || !pages.step())
        return;
    const qint64 fileBytes = pages.value(0).toLongLong();
    const qint64 count = std::min(largest.value(0).toLongLong(), fileBytes / 4);
    if (count <= 0)
        return;
    rows.reserve(size_t(count), size_t(std::min<quint64>(quint64(fileBytes), limitBytes)));
}

void RowReader::read(RowStore& rows, int limit, const QString& name)
{
    sqlite3_stmt* raw = statement_->get();
    sqlite3* database = sqlite3_db_handle(raw);
    // The pages a full read goes through are each needed once: the cache gives back those it has read
    // every few thousand rows, so it never holds a large table's pages beside its rows.
    const auto releasePages = qScopeGuard([database] { sqlite3_db_release_memory(database); });
    try {
        for (int read = 0; limit < 0 || read < limit; ++read) {
            if (read % rowsBetweenReleases == rowsBetweenReleases - 1)
                sqlite3_db_release_memory(database);
            if (!statement_->step()) {
                statement_.reset();
                return;
            }
            if (rows.size() >= size_t(std::numeric_limits<int>::max()))
                throw Error(
                    QStringLiteral("%1: za dużo wierszy do przechowania w pamięci (%2)").arg(name).arg(rows.size()));
            if (!rows.append(raw, withRowid_, limitBytes))
                throw Error(QStringLiteral("%1: za dużo tekstu do przechowania w pamięci (ponad %2 bajtów)")
                                .arg(name)
                                .arg(limitBytes));
        }
    } catch (...) {
        statement_.reset();
        throw;
    }
}

}  // namespace werant::data
