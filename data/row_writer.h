// The SQL that writes a query's rows back to their table by rowid: an insert or an update of the
// columns changed, a delete, and the read back of a row as the file holds it. Names go in quoted and
// values as bound parameters, so no text from a user or a file ever becomes SQL.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace werant::data {

class Connection;

class RowWriter {
public:
    // `table` keeps rowids; `columns` are the query's, in the order of the values.
    RowWriter(Connection& connection, QString table, const QStringList& columns);

    // Writes the `dirty` columns of `values`: inserted as a new row unless `stored`, else updated in
    // the row `rowid`. Returns the row's rowid; an update with nothing dirty writes nothing.
    qint64 write(bool stored, qint64 rowid, const QVariantList& values, const std::vector<bool>& dirty) const;
    void remove(qint64 rowid) const;
    // The row's values as the file holds them, defaults and conversions of its column types included;
    // nothing when there is no such row.
    std::optional<QVariantList> read(qint64 rowid) const;

private:
    Connection& connection_;
    QString table_;
    const QStringList& columns_;
};

}  // namespace werant::data
