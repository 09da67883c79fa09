/*
 * Keeps the typed values of one row beside a flag per column and compares them with the stored
 * values only when changedColumns is asked.
 */
#include "current_row.h"

namespace werant::data {

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Null equals only null, whatever its type.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // An int 1 and a double 1.0 differ here, since the types must match as well.
    return a.typeId() == b.typeId() && a == b;
}

}  // namespace

void CurrentRow::begin(State state, int row, QVariantList values)
{
    state_ = state;
    row_ = row;
    // One flag per value, all false, so set() takes only a column below values.size().
    touched_.assign(size_t(values.size()), false);
    values_ = std::move(values);
}

void CurrentRow::set(int column, const QVariant& value)
{
    values_[column] = value;
    touched_[size_t(column)] = true;
}

std::vector<bool> CurrentRow::changedColumns(const std::function<QVariant(int)>& stored) const
{
    std::vector<bool> changed(touched_.size(), false);
    for (size_t column = 0; column < touched_.size(); ++column)
        changed[column] = touched_[column] &&
                          (state_ == State::Inserting || !sameValue(values_[qsizetype(column)], stored(int(column))));
    return changed;
}

void CurrentRow::end()
{
    state_ = State::Browse;
    row_ = -1;
    values_.clear();
    touched_.clear();
}

}  // namespace werant::data
