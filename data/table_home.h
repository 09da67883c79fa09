// Where the rows of a query's table are kept and written back: a SQLite file, by rowid (FileTable), or
// the firm's register on a PostgreSQL server, by a key column and checked against each row's version
// (ServerTable). A query reads and writes through its home, so the same windows and the same held
// changes work over either.
#pragma once

#include "common/error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace werant::data {

class RowStore;

// A row changed or deleted elsewhere since it was read: nothing of the save was written.
class RowConflict : public Error {
public:
    RowConflict(const QString& message, QString computer, QDateTime when)
        : Error(message), computer_(std::move(computer)), when_(std::move(when))
    {}

    // Who changed it and when, where the home records it; empty for a row deleted meanwhile.
    const QString& computer() const { return computer_; }
    const QDateTime& when() const { return when_; }

private:
    QString computer_;
    QDateTime when_;
};

class TableHome {
public:
    virtual ~TableHome() = default;

    // Whether the rows are read by readTable (all at once) rather than from the file a block at a time.
    virtual bool readsWholeTable() const = 0;
    // Reads every row of the table into `rows`, each under its key, with the columns and their declared
    // types; throws naming the query `name`.
    virtual void readTable(QStringList& columns, QStringList& declaredTypes, RowStore& rows, quint64 textLimit,
                           const QString& name) const = 0;

    virtual void begin() const = 0;
    virtual void commit() const = 0;
    virtual void rollback() const noexcept = 0;

    // Writes the `dirty` columns of `values` (in the order of `columns`): inserted unless `stored`, else
    // updated in the row `key`. Returns the row's key; an update with nothing dirty writes nothing.
    // Throws RowConflict when the row changed or went since it was read.
    virtual qint64 write(const QStringList& columns, bool stored, qint64 key, const QVariantList& values,
                         const std::vector<bool>& dirty) const = 0;
    // Deletes the row `key`, whose values as read are `values`; throws RowConflict as write() does.
    virtual void remove(const QStringList& columns, qint64 key, const QVariantList& values) const = 0;
    // The row's values in the order of `columns`, as the home holds them; nothing when there is no such row.
    virtual std::optional<QVariantList> read(const QStringList& columns, qint64 key) const = 0;
};

}  // namespace werant::data
