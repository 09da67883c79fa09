#include "row_store.h"

#include <sqlite3.h>

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace werant::data {

namespace {

// A cell's tag: its type in the low three bits; for text and blobs the length above them when it is
// below `longText`, otherwise the length follows as a varint. Numbers follow the tag.
enum Kind : quint8 { Null, Integer, Real, Text, Blob };
constexpr quint8 longText = 31;

quint64 zigzag(qint64 value)
{
    return (quint64(value) << 1) ^ quint64(value >> 63);
}

qint64 unzigzag(quint64 value)
{
    return qint64(value >> 1) ^ -qint64(value & 1);
}

// The most bytes a varint takes, and a cell's tag with its number or text length.
constexpr size_t longestVarint = 10;
constexpr size_t longestCellHead = 1 + longestVarint;

char* putVarint(char* out, quint64 value)
{
    while (value >= 0x80) {
        *out++ = char(quint8(value) | 0x80);
        value >>= 7;
    }
    *out++ = char(value);
    return out;
}

quint64 getVarint(const char*& in)
{
    quint64 value = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 byte = quint8(*in++);
        value |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

void skipVarint(const char*& in)
{
    while (quint8(*in++) & 0x80) {
    }
}

// Moves `in` past the cell it points at.
void skipCell(const char*& in)
{
    const quint8 tag = quint8(*in++);
    switch (tag & 7) {
    case Integer:
        skipVarint(in);
        break;
    case Real:
        in += sizeof(double);
        break;
    case Text:
    case Blob:
        in += (tag >> 3) < longText ? (tag >> 3) : getVarint(in);
        break;
    default:
        break;
    }
}

// A store is filled once from start to end: large pages spare the system a page fault per 4 KiB.
void preferLargePages(const void* start, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t large = 2 * 1024 * 1024;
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
void LargeArray<T>::reserve(size_t count)
{
    if (count <= capacity_)
        return;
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

void RowStore::clear(int width)
{
    rows_.clear();
    bytes_.clear();
    std::vector<std::unique_ptr<Change>>().swap(changes_);
    textBytes_ = 0;
    width_ = width;
}

void RowStore::reserve(size_t rows, size_t bytes)
{
    rows_.reserve(rows);
    bytes_.reserve(bytes);
}

bool RowStore::append(sqlite3_stmt* statement, bool withRowid, quint64 textLimit)
{
    const int skip = withRowid ? 1 : 0;
    reading_.resize(size_t(width_));
    quint64 text = 0;
    for (int column = 0; column < width_; ++column) {
        Read& read = reading_[size_t(column)];
        read.type = sqlite3_column_type(statement, column + skip);
        if (read.type == SQLITE_TEXT || read.type == SQLITE_BLOB) {
            // Text before its length: SQLite then counts the bytes of the text it hands out.
            read.data = read.type == SQLITE_TEXT
                            ? static_cast<const void*>(sqlite3_column_text(statement, column + skip))
                            : sqlite3_column_blob(statement, column + skip);
            read.size = sqlite3_column_bytes(statement, column + skip);
            text += quint64(read.size);
        }
    }
    if (textBytes_ + text > textLimit || bytes_.size() > positionMask)
        return false;
    char* const start = bytes_.extend(longestVarint + size_t(width_) * longestCellHead + text);
    char* out = putVarint(start, zigzag(withRowid ? sqlite3_column_int64(statement, 0) : 0));
    for (int column = 0; column < width_; ++column) {
        const Read& read = reading_[size_t(column)];
        switch (read.type) {
        case SQLITE_INTEGER:
            *out++ = char(Integer);
            out = putVarint(out, zigzag(sqlite3_column_int64(statement, column + skip)));
            break;
        case SQLITE_FLOAT: {
            const double real = sqlite3_column_double(statement, column + skip);
            *out++ = char(Real);
            std::memcpy(out, &real, sizeof real);
            out += sizeof real;
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const quint8 kind = read.type == SQLITE_TEXT ? Text : Blob;
            const size_t size = size_t(read.size);
            if (size < longText) {
                *out++ = char(kind | (size << 3));
            } else {
                *out++ = char(kind | (longText << 3));
                out = putVarint(out, size);
            }
            // An empty blob comes without bytes: SQLite gives no pointer for it.
            if (size > 0)
                std::memcpy(out, read.data, size);
            out += size;
            break;
        }
        default:
            *out++ = char(Null);
        }
    }
    rows_.push_back(quint64(bytes_.size()) | (withRowid ? storedBit : 0));
    bytes_.grow(size_t(out - start));
    textBytes_ += text;
    return true;
}

void RowStore::insert(size_t at, std::unique_ptr<Change> change)
{
    changes_.push_back(std::move(change));
    rows_.insert(at, quint64(changes_.size() - 1) | changedBit | (quint64(State::Inserted) << stateShift));
}

void RowStore::erase(size_t at)
{
    if (rows_[at] & changedBit)
        changes_[rows_[at] & positionMask].reset();
    rows_.erase(at);
}

qint64 RowStore::rowid(size_t row) const
{
    if (const Change* changed = change(row))
        return changed->rowid;
    const char* in = record(row);
    return unzigzag(getVarint(in));
}

void RowStore::setRowid(size_t row, qint64 rowid)
{
    makeChange(row).rowid = rowid;
}

void RowStore::setState(size_t row, State state)
{
    rows_[row] = (rows_[row] & ~(quint64(3) << stateShift)) | (quint64(state) << stateShift);
}

RowStore::Change* RowStore::change(size_t row) const
{
    return rows_[row] & changedBit ? changes_[rows_[row] & positionMask].get() : nullptr;
}

RowStore::Change& RowStore::makeChange(size_t row)
{
    if (Change* changed = change(row))
        return *changed;
    auto made = std::make_unique<Change>();
    made->rowid = rowid(row);
    for (int column = 0; column < width_; ++column)
        made->values.append(value(row, column));
    changes_.push_back(std::move(made));
    rows_[row] = (rows_[row] & ~positionMask) | changedBit | quint64(changes_.size() - 1);
    return *changes_.back();
}

RowStore::Cell RowStore::cell(size_t row, int column) const
{
    Cell cell;
    if (rows_[row] & changedBit)
        return cell;
    const char* in = record(row);
    skipVarint(in);
    for (int skipped = 0; skipped < column; ++skipped)
        skipCell(in);
    const quint8 tag = quint8(*in++);
    switch (tag & 7) {
    case Integer:
        cell.type = SQLITE_INTEGER;
        cell.integer = unzigzag(getVarint(in));
        break;
    case Real:
        cell.type = SQLITE_FLOAT;
        std::memcpy(&cell.real, in, sizeof cell.real);
        break;
    case Text:
    case Blob: {
        cell.type = (tag & 7) == Text ? SQLITE_TEXT : SQLITE_BLOB;
        const size_t size = (tag >> 3) < longText ? (tag >> 3) : getVarint(in);
        cell.bytes = std::string_view(in, size);
        break;
    }
    default:
        cell.type = SQLITE_NULL;
    }
    return cell;
}

QVariant RowStore::value(size_t row, int column) const
{
    if (const Change* changed = change(row))
        return changed->values.at(column);
    const Cell read = cell(row, column);
    switch (read.type) {
    case SQLITE_INTEGER:
        return qlonglong(read.integer);
    case SQLITE_FLOAT:
        return read.real;
    case SQLITE_TEXT:
        return QString::fromUtf8(read.bytes.data(), qsizetype(read.bytes.size()));
    case SQLITE_BLOB:
        return QByteArray(read.bytes.data(), qsizetype(read.bytes.size()));
    default:
        return {};
    }
}

}  // namespace werant::data
