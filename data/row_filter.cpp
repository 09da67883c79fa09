/*
 * Decides which rows of a RowStore pass a SQL condition. evaluate first tries inMemory, which
 * handles only the single-column lower, upper and plain LIKE forms by running likeMatch on each
 * cell. For any other condition, it asks SQLite once for the rowids of the file's table that pass.
 * Rows changed in the store, or every row when no table is given, go to matchesRow instead, which
 * binds the row's values into a one-row sub-select under the same condition.
 */
#include "row_filter.h"

#include "row_store.h"
#include "statement.h"
#include "text_match.h"

#include <sqlite3.h>
#include <QRegularExpression>

#include <unordered_set>

namespace werant::data {

namespace {

// lower(column) like 'pattern', upper(column) like ? or plain(column) like ? (with the pattern bound).
const QRegularExpression& foldedLikeFilter()
{
    // Groups: 1 is the function, 2 the column (optionally in double quotes), 3 a quoted pattern
    // with doubled quotes, and 4 a '?' mark. For example, "lower(nazwa) like '%a''b%'" gives
    // lower, nazwa and %a''b%, which becomes %a'b% below.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(^\s*(lower|upper|plain)\s*\(\s*"?([A-Za-z_][A-Za-z0-9_]*)"?\s*\)\s+like\s+(?:'((?:[^']|'')*)'|(\?))\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

}  // namespace

RowFilter::RowFilter(QString text, QVariantList parameters) : text_(std::move(text)), parameters_(std::move(parameters))
{}

std::vector<bool> RowFilter::evaluate(const RowStore& store, const QStringList& columns, Connection& connection,
                                      const QString& table) const
{
    // Every entry starts as false, so deleted rows, which are skipped below, never pass.
    std::vector<bool> pass(store.size(), false);
    if (inMemory(store, columns, pass))
        return pass;
    std::unordered_set<qint64> matching;
    if (!table.isEmpty()) {
        Statement statement(connection, "SELECT rowid FROM " + quotedName(table) + " WHERE (" + text_.toUtf8() + ")");
        int mark = 1;
        for (const QVariant& parameter : parameters_)
            statement.bind(mark++, parameter);
        while (statement.step())
            matching.insert(sqlite3_column_int64(statement.get(), 0));
    }
    for (size_t row = 0; row < store.size(); ++row) {
        if (store.deleted(row))
            continue;
        // A changed row's values may differ from the file's, so it is evaluated by itself; an
        // unchanged row is looked up by its rowid.
        pass[row] = (store.change(row) || table.isEmpty()) ? matchesRow(store, row, columns, connection)
                                                           : matching.count(store.rowid(row)) > 0;
    }
    return pass;
}

bool RowFilter::inMemory(const RowStore& store, const QStringList& columns, std::vector<bool>& pass) const
{
    const QRegularExpressionMatch form = foldedLikeFilter().match(text_);
    const int column = form.hasMatch() ? columnIndex(columns, form.captured(2)) : -1;
    // Falls back to SQLite when the column is not among the store's columns, or when the form uses
    // ? without exactly one parameter.
    if (column < 0 || (!form.captured(4).isEmpty() && parameters_.size() != 1))
        return false;
    const QVariant patternValue = form.captured(4).isEmpty()
                                      ? QVariant(form.captured(3).replace(QLatin1String("''"), QLatin1String("'")))
                                      : parameters_.front();
    // LIKE against a NULL pattern is never true, so every row is left false.
    if (patternValue.isNull())
        return true;
    const QByteArray pattern = patternValue.toString().toUtf8();
    const std::string_view patternView(pattern.constData(), size_t(pattern.size()));
    const QString function = form.captured(1).toLower();
    const Fold fold = function == QLatin1String("lower")   ? Fold::Lower
                      : function == QLatin1String("upper") ? Fold::Upper
                                                           : Fold::Plain;
    for (size_t row = 0; row < store.size(); ++row) {
        if (store.deleted(row))
            continue;
        const RowStore::Cell cell = store.cell(row, column);
        // Text cells are matched on their stored bytes. Other cells are converted through
        // store.value: blobs keep their bytes, and other values use their string form.
        if (cell.type == SQLITE_TEXT) {
            pass[row] = likeMatch(patternView, cell.bytes, fold);
            continue;
        }
        if (cell.type == SQLITE_NULL)
            continue;
        const QVariant value = store.value(row, column);
        if (value.isNull())
            continue;
        const QByteArray text =
            value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        pass[row] = likeMatch(patternView, std::string_view(text.constData(), size_t(text.size())), fold);
    }
    return true;
}

bool RowFilter::matchesRow(const RowStore& store, size_t row, const QStringList& columns, Connection& connection) const
{
    QByteArrayList selected;
    for (const QString& column : columns)
        selected.append("? AS " + quotedName(column));
    // The row's values come first as "? AS name" marks, so the condition's own marks follow them
    // and take the parameters bound after the columns.
    Statement statement(connection, "SELECT 1 FROM (SELECT " + selected.join(',') + ") WHERE (" + text_.toUtf8() + ")");
    int mark = 1;
    for (int column = 0; column < columns.size(); ++column)
        statement.bind(mark++, store.value(row, column));
    for (const QVariant& parameter : parameters_)
        statement.bind(mark++, parameter);
    return statement.step();
}

}  // namespace werant::data
