// What grids and edit fields name to reach a query; with no query attached it shows nothing.
#pragma once

#include <QObject>
#include <QPointer>

namespace werant::data {

class Query;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(const QString& name, Query* query = nullptr, QObject* parent = nullptr);

    Query* query() const { return query_; }

private:
    QPointer<Query> query_;
};

}  // namespace werant::data
