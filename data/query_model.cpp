/*
 * Adapts a Query to Qt's table model. The query's reset, append and row-change signals are
 * forwarded as model notifications, and the row count is the number of rows the query has shown so
 * far. Each model column is mapped to a query column by name on every call. Displayed cells get
 * bounded text, the edit role gets the raw value and the tooltip gets plain text.
 */
#include "query_model.h"

#include "common/shown_text.h"
#include "data_source.h"
#include "query.h"

namespace werant::data {

QueryModel::QueryModel(DataSource& source, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(source.query()), columns_(std::move(columns))
{
    // Without a query the model stays unconnected and empty, and rowCount answers 0.
    if (!query_)
        return;
    connect(query_, &Query::aboutToReset, this, &QueryModel::beginResetModel);
    connect(query_, &Query::reset, this, &QueryModel::endResetModel);
    // Rows read in the background arrive as insertions at visible positions first to last, so
    // views keep their place instead of being reset.
    connect(query_, &Query::aboutToAppend, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(query_, &Query::appended, this, &QueryModel::endInsertRows);
    connect(query_, &Query::rowChanged, this, [this](int row) {
        // A negative row names no visible row, so no cell is refreshed.
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

Query* QueryModel::query() const
{
    return query_;
}

const QueryModel::Column& QueryModel::column(int index) const
{
    return columns_[index];
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    // Uses loadedCount, not recordCount, so asking for the row count never forces every row to be
    // read.
    return parent.isValid() || !query_ ? 0 : query_->loadedCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

int QueryModel::queryColumn(int column) const
{
    return query_ ? query_->columnIndex(columns_.value(column).field) : -1;
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    const QVariant value = query_->value(index.row(), queryColumn(index.column()));
    if (role == Qt::EditRole)
        return value;
    // A cell shows a bounded part of a long value, and its tooltip shows the value as it is, never as markup.
    if (role == Qt::ToolTipRole)
        return value.isNull() ? QVariant() : QVariant(plainToolTip(value.toString()));
    // Blobs are shown as text as well, through QVariant's string conversion.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return shownText(value.toString());
    return value;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& column = columns_[section];
    if (!column.title.isEmpty())
        return column.title;
    const int index = queryColumn(section);
    // The header keeps the database's spelling of the name, or falls back to the configured field
    // when the query has no such column.
    return index >= 0 ? query_->columns().at(index) : column.field;
}

}  // namespace werant::data
