/*
 * Holds the visible rows either as the first `shown_` rows (`all_`) or as an explicit list of row
 * indices. Each edit calls list() first to build the explicit form.
 */
#include "visible_rows.h"

#include <algorithm>
#include <utility>

namespace werant::data {

void VisibleRows::showFirst(int count)
{
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<int>().swap(list_);
    all_ = true;
    shown_ = count;
}

void VisibleRows::show(std::vector<int> indices)
{
    list_ = std::move(indices);
    all_ = false;
}

void VisibleRows::append(size_t from, size_t to)
{
    if (all_) {
        // In the counted form, appended rows only raise the count to `to`.
        shown_ = int(to);
        return;
    }
    for (size_t index = from; index < to; ++index)
        list_.push_back(int(index));
}

void VisibleRows::insert(int position, int index)
{
    list();
    for (int& shown : list_) {
        // Indices at or after the inserted one shift up by one, so each entry still names the same
        // row.
        if (shown >= index)
            ++shown;
    }
    list_.insert(list_.begin() + position, index);
}

void VisibleRows::hide(int position)
{
    list();
    list_.erase(list_.begin() + position);
}

void VisibleRows::erase(int index)
{
    list();
    list_.erase(std::find(list_.begin(), list_.end(), index));
    for (int& shown : list_) {
        if (shown > index)
            --shown;
    }
}

void VisibleRows::list()
{
    if (!all_)
        return;
    // Example: `shown_` of 3 gives the list {0, 1, 2}.
    list_.resize(size_t(shown_));
    for (int index = 0; index < shown_; ++index)
        list_[size_t(index)] = index;
    all_ = false;
}

}  // namespace werant::data
