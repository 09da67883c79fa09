// The rows one reading of a query's SQL text gives, held once for every query that shows them: a query
// opened over the same connection and text while the file is as it was when another query began to read
// it shows that query's rows, read or still arriving, in place of a copy of its own. A query that is
// about to change its rows takes a copy of its own first, and rows once changed are never shared again.
#pragma once

#include "row_reader.h"
#include "row_store.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace werant::data {

class Connection;

class SharedRows {
public:
    SharedRows();
    ~SharedRows();
    Q_DISABLE_COPY_MOVE(SharedRows)

    // The rows of `sql` on `connection`: those of an unchanged earlier reading when the file has not
    // changed since it began, otherwise a new reading, started with no rows read yet. `table` is the table
    // the text reads whole (empty: none); the rows of a table with rowids are read with them.
    static std::shared_ptr<SharedRows> open(Connection& connection, const QString& sql, const QString& table);

    // A copy of the rows, read to the end, for a query that changes them.
    std::shared_ptr<SharedRows> copy() const;
    // The rows are changed or their reading failed: they are never shared again.
    void keepPrivate() { shareable_ = false; }

    RowStore store;
    RowReader reader;
    QStringList columns;
    QStringList declaredTypes;
    bool readsRowid = false;

private:
    // What tells the file as it is now from the file as it was when a reading began.
    struct FileState {
        quint64 opening = 0;
        qint64 changes = 0;
        qint64 dataVersion = 0;
        qint64 schemaVersion = 0;
        bool operator==(const FileState&) const = default;
    };
    static FileState fileState(Connection& connection);

    Connection* connection_ = nullptr;
    QString sql_;
    FileState state_;
    bool shareable_ = false;
};

}  // namespace werant::data
