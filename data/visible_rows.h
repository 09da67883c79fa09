// Which rows of a query's store are shown, in order: the store's index of the row at each visible
// position. Until a row is filtered out, removed or inserted, the visible rows are the first rows of
// the store in order, and no list is kept, so a large table shows without one.
#pragma once

#include <cstddef>
#include <vector>

namespace werant::data {

class VisibleRows {
public:
    int count() const { return all_ ? shown_ : int(list_.size()); }
    // The store's index of the row shown at visible position `position`.
    int storeIndex(int position) const { return all_ ? position : list_[size_t(position)]; }

    // Shows the first `count` rows of the store, in order.
    void showFirst(int count);
    // Shows the rows of the store at `indices`, in that order.
    void show(std::vector<int> indices);
    // Shows after the others the rows the store appended at `from` up to, not including, `to`.
    void append(size_t from, size_t to);
    // A row inserted into the store at `index` is shown at visible position `position`; the rows after
    // it in the store move one down.
    void insert(int position, int index);
    // The row shown at visible position `position` is shown no more.
    void hide(int position);
    // The store's row `index` is erased: it is shown no more, and the rows after it move one up.
    void erase(int index);

private:
    // Lists the visible rows one by one, so they can be changed.
    void list();

    std::vector<int> list_;
    bool all_ = true;
    int shown_ = 0;
};

}  // namespace werant::data
