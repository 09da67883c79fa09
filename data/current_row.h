// Where a query stands: the current visible row, and the row being inserted or edited with the values
// typed into it so far, kept apart from the stored values until it is posted.
#pragma once

#include <QVariant>
#include <QVariantList>

#include <functional>
#include <vector>

namespace werant::data {

class CurrentRow {
public:
    enum class State { Browse, Inserting, Editing };

    int position() const { return position_; }
    void setPosition(int position) { position_ = position; }

    State state() const { return state_; }
    // The store's index of the row being inserted or edited; -1 while browsing.
    int row() const { return row_; }
    const QVariantList& values() const { return values_; }

    // Starts inserting or editing store row `row`, whose values are `values` so far; nothing is touched yet.
    void begin(State state, int row, QVariantList values);
    void set(int column, const QVariant& value);
    // The columns to write: for a new row every column that was set, for an edited row every column set
    // to a value other than its stored one (`stored` gives it), where null, type and value all count.
    std::vector<bool> changedColumns(const std::function<QVariant(int)>& stored) const;
    // Back to browsing; the values typed are dropped.
    void end();

private:
    int position_ = -1;
    State state_ = State::Browse;
    int row_ = -1;
    QVariantList values_;
    std::vector<bool> touched_;
};

}  // namespace werant::data
