/*
 * Stores the query it is given and makes `name` its Qt object name.
 */
#include "data_source.h"

#include "query.h"

namespace werant::data {

DataSource::DataSource(const QString& name, Query* query, QObject* parent) : QObject(parent), query_(query)
{
    setObjectName(name);
}

}  // namespace werant::data
