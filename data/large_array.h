// A growing array of plain values in one block of memory taken from the system, for the rows a query
// holds: growing it moves no bytes where the system can remap the block, and a large block is backed
// by large pages. Made for quint64 and char (large_array.cpp).
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace werant::data {

template <typename T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    LargeArray() = default;
    ~LargeArray() { std::free(data_); }
    Q_DISABLE_COPY_MOVE(LargeArray)

    void clear();
    // Holds the values `other` holds, in a block of its own.
    void assign(const LargeArray& other);
    // Makes room for `count` values in all.
    void reserve(size_t count);
    // Room for `count` more values; the caller then writes them at end() and calls grow().
    T* extend(size_t count)
    {
        if (size_ + count > capacity_)
            reserve(std::max(size_ + count, capacity_ * 2));
        return data_ + size_;
    }
    void grow(size_t count) { size_ += count; }
    void push_back(T value) { *extend(1) = value, ++size_; }
    void insert(size_t at, T value);
    void erase(size_t at);

    size_t size() const { return size_; }
    const T* data() const { return data_; }
    T& operator[](size_t index) { return data_[index]; }
    const T& operator[](size_t index) const { return data_[index]; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace werant::data
