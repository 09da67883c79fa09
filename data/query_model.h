// Shows the visible rows of a data source's query to a view, one view column per chosen query column.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

namespace werant::data {

class DataSource;
class Query;

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;  // column of the query, matched regardless of case
        QString title;  // empty: the column's name as the database gives it
        int width = 0;  // starting width in pixels; 0: the view's own
    };

    QueryModel(DataSource& source, QList<Column> columns, QObject* parent = nullptr);

    Query* query() const;
    const Column& column(int index) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int queryColumn(int column) const;

    QPointer<Query> query_;
    QList<Column> columns_;
};

}  // namespace werant::data
