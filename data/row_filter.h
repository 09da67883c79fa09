// A condition in SQL WHERE syntax over the rows of a query. The forms the program sets on its
// catalogues (lower(column) like 'pattern', upper(column) like ?, plain(column) like ?) are matched over
// the rows in memory; any other condition is left to SQLite, over the file's rows by rowid and over a
// changed or new row as a one-row sub-select of its values, so both give the same answer.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace werant::data {

class Connection;
class RowStore;

class RowFilter {
public:
    RowFilter() = default;
    RowFilter(QString text, QVariantList parameters);

    const QString& text() const { return text_; }
    const QVariantList& parameters() const { return parameters_; }
    bool empty() const { return text_.trimmed().isEmpty(); }

    // Whether each row of `store` passes; a deleted row never does. `columns` names the store's
    // columns; `table` is the file's table the stored rows come from (empty: none, every row is
    // evaluated by itself). Throws with SQLite's message for a condition it refuses.
    std::vector<bool> evaluate(const RowStore& store, const QStringList& columns, Connection& connection,
                               const QString& table) const;

private:
    bool inMemory(const RowStore& store, const QStringList& columns, std::vector<bool>& pass) const;
    bool matchesRow(const RowStore& store, size_t row, const QStringList& columns, Connection& connection) const;

    QString text_;
    QVariantList parameters_;
};

}  // namespace werant::data
