// A row of a table copied from its file exactly as SQLite holds it, each value with its own type and
// bytes, so that the row can be written back after it was deleted.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3_value;

namespace werant::data {

class Connection;

class RowCopy {
public:
    // Copies the row `rowid` of `table`: every column a row is given a value for (a generated column
    // is computed again when the row is written back). Throws with SQLite's message, and when the table
    // holds no such row.
    RowCopy(const Connection& connection, QString table, qint64 rowid);

    const QString& table() const { return table_; }
    qint64 rowid() const { return rowid_; }
    const QStringList& columns() const { return columns_; }
    // A column's value as a query reads it, the column matched regardless of case; null for a column
    // the copy does not hold.
    QVariant value(const QString& column) const;

    // Writes the row back into its table, every column with the value and type it had, under its former
    // rowid, or under a new one when another row took that rowid meanwhile. Returns the rowid it got.
    // Throws with SQLite's reason when the table refuses the row; nothing is written then.
    qint64 insert(const Connection& connection) const;

private:
    struct FreeValue {
        void operator()(sqlite3_value* value) const;
    };

    QString table_;
    qint64 rowid_;
    QStringList columns_;
    std::vector<std::unique_ptr<sqlite3_value, FreeValue>> values_;
};

}  // namespace werant::data
