/*
 * Keeps the array in one malloc block that grows through realloc, which may move it. After each
 * growth, huge pages are requested for the part of the block that is aligned to 2 MiB. Values move
 * with memcpy and memmove, which the trivially copyable rule allows.
 */
#include "large_array.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace werant::data {

namespace {

// A store is filled once from start to end: large pages spare the system a page fault per 4 KiB.
void preferLargePages(const void* start, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t large = 2 * 1024 * 1024;
    // Only whole 2 MiB pages inside the block are advised. For a 5 MiB block at 0x1F0000, `from`
    // rounds up to 0x200000 and the end, 0x6F0000, rounds down to 0x600000, giving two pages.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + large - 1) & ~(large - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(large - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(start)
    Q_UNUSED(bytes)
#endif
}

}  // namespace

template <typename T>
void LargeArray<T>::clear()
{
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

template <typename T>
void LargeArray<T>::assign(const LargeArray& other)
{
    clear();
    reserve(other.size_);
    if (other.size_ > 0)
        std::memcpy(data_, other.data_, other.size_ * sizeof(T));
    size_ = other.size_;
}

template <typename T>
void LargeArray<T>::reserve(size_t count)
{
    if (count <= capacity_)
        return;
    // On failure realloc keeps the old block, so the throw leaves data_ and capacity_ as they
    // were.
    void* moved = std::realloc(data_, count * sizeof(T));
    if (moved == nullptr)
        throw std::bad_alloc();
    data_ = static_cast<T*>(moved);
    capacity_ = count;
    preferLargePages(data_, capacity_ * sizeof(T));
}

template <typename T>
void LargeArray<T>::insert(size_t at, T value)
{
    extend(1);
    std::memmove(data_ + at + 1, data_ + at, (size_ - at) * sizeof(T));
    data_[at] = value;
    ++size_;
}

template <typename T>
void LargeArray<T>::erase(size_t at)
{
    std::memmove(data_ + at, data_ + at + 1, (size_ - at - 1) * sizeof(T));
    --size_;
}

template class LargeArray<quint64>;
template class LargeArray<char>;

}  // namespace werant::data
