/*
 * Fills and reads a RowStore. append() and appendCells() collect a row's cells in the reused
 * reading_ buffer, and pack() writes them as one record at the end of bytes_, storing the record's
 * offset and flags in rows_. Reads decode a record on demand by skipping the rowid and the earlier
 * cells up to the wanted column. Once insert() or makeChange() gives a row a Change, its rows_
 * entry holds an index into changes_ instead of an offset, and rowid(), value() and cell() use
 * that Change instead of the packed bytes.
 */
#include "row_store.h"

#include "cell_encoding.h"

#include <sqlite3.h>

#include <cstring>

namespace werant::data {

using namespace packed;

void RowStore::clear(int width)
{
    rows_.clear();
    bytes_.clear();
    // Swapping with an empty vector also releases the capacity of changes_, which clear() would
    // keep.
    std::vector<std::unique_ptr<Change>>().swap(changes_);
    textBytes_ = 0;
    deletedRows_ = 0;
    width_ = width;
}

void RowStore::copyFrom(const RowStore& other)
{
    clear(other.width_);
    rows_.assign(other.rows_);
    bytes_.assign(other.bytes_);
    changes_.reserve(other.changes_.size());
    for (const std::unique_ptr<Change>& change : other.changes_)
        changes_.push_back(change ? std::make_unique<Change>(*change) : nullptr);
    textBytes_ = other.textBytes_;
    deletedRows_ = other.deletedRows_;
}

void RowStore::reserve(size_t rows, size_t bytes)
{
    rows_.reserve(rows);
    bytes_.reserve(bytes);
}

bool RowStore::append(sqlite3_stmt* statement, bool withRowid, quint64 textLimit)
{
    // With a rowid, the statement's column 0 holds it and the cells start at column 1, so each
    // cell's column is shifted by one.
    const int skip = withRowid ? 1 : 0;
    // reading_ is kept between calls so each row reuses its memory; its string_views point into
    // the statement's buffers and only last until pack() copies them.
    reading_.resize(size_t(width_));
    for (int column = 0; column < width_; ++column) {
        Cell& read = reading_[size_t(column)];
        read.type = sqlite3_column_type(statement, column + skip);
        switch (read.type) {
        case SQLITE_INTEGER:
            read.integer = sqlite3_column_int64(statement, column + skip);
            break;
        case SQLITE_FLOAT:
            read.real = sqlite3_column_double(statement, column + skip);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            // Text before its length: SQLite then counts the bytes of the text it hands out.
            const void* data = read.type == SQLITE_TEXT
                                   ? static_cast<const void*>(sqlite3_column_text(statement, column + skip))
                                   : sqlite3_column_blob(statement, column + skip);
            const int size = sqlite3_column_bytes(statement, column + skip);
            // An empty blob comes without bytes: SQLite gives no pointer for it.
            read.bytes = size > 0 ? std::string_view(static_cast<const char*>(data), size_t(size)) : std::string_view();
            break;
        }
        // Any other type, NULL included, is stored as a null cell.
        default:
            read.type = SQLITE_NULL;
        }
    }
    return pack(withRowid ? sqlite3_column_int64(statement, 0) : 0, withRowid, textLimit);
}

bool RowStore::appendCells(qint64 rowid, const std::vector<Cell>& cells, quint64 textLimit)
{
    reading_.assign(cells.begin(), cells.end());
    // Missing trailing cells come out of resize() with type 0, which pack() writes as Null; cells
    // beyond width_ are cut off.
    reading_.resize(size_t(width_));
    return pack(rowid, true, textLimit);
}

bool RowStore::pack(qint64 rowid, bool stored, quint64 textLimit)
{
    // Only text and blob bytes count towards textLimit; numbers and cell heads do not.
    quint64 text = 0;
    for (const Cell& read : reading_) {
        if (read.type == SQLITE_TEXT || read.type == SQLITE_BLOB)
            text += read.bytes.size();
    }
    // The record's offset must fit the 48 bits of positionMask, because it shares its rows_ entry
    // with the flag bits; a row that breaks either limit is refused before anything is written.
    if (textBytes_ + text > textLimit || bytes_.size() > positionMask)
        return false;
    // Room is taken for the worst case: one rowid varint, the longest head for each cell, and the
    // text. For example, 3 columns holding one 5-byte text take longestVarint + 3 ×
    // longestCellHead + 5; grow() below accounts only for out - start, the bytes actually written.
    char* const start = bytes_.extend(longestVarint + size_t(width_) * longestCellHead + text);
    // Zigzag encoding keeps small negative rowids as short varints.
    char* out = putVarint(start, zigzag(rowid));
    for (const Cell& read : reading_) {
        switch (read.type) {
        case SQLITE_INTEGER:
            *out++ = char(Integer);
            out = putVarint(out, zigzag(read.integer));
            break;
        case SQLITE_FLOAT:
            *out++ = char(Real);
            // A real is stored as its raw bytes, so it comes back bit for bit.
            std::memcpy(out, &read.real, sizeof read.real);
            out += sizeof read.real;
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            out = putBytesHead(out, read.type == SQLITE_TEXT ? Text : Blob, read.bytes.size());
            // The copy is skipped for an empty value, whose data() may be null.
            if (!read.bytes.empty())
                std::memcpy(out, read.bytes.data(), read.bytes.size());
            out += read.bytes.size();
            break;
        }
        default:
            *out++ = char(Null);
        }
    }
    // The entry takes bytes_.size() before grow(), which is the offset where this record starts.
    rows_.push_back(quint64(bytes_.size()) | (stored ? storedBit : 0));
    bytes_.grow(size_t(out - start));
    textBytes_ += text;
    return true;
}

void RowStore::insert(size_t at, std::unique_ptr<Change> change)
{
    changes_.push_back(std::move(change));
    // The Change goes to the end of changes_, and the entry holds its index with changedBit and
    // State::Inserted; storedBit stays clear, so stored() is false until setStored().
    rows_.insert(at, quint64(changes_.size() - 1) | changedBit | (quint64(State::Inserted) << stateShift));
}

void RowStore::erase(size_t at)
{
    if (rows_[at] & changedBit)
        changes_[rows_[at] & positionMask].reset();
    if (deleted(at))
        --deletedRows_;
    rows_.erase(at);
}

qint64 RowStore::rowid(size_t row) const
{
    if (const Change* changed = change(row))
        return changed->rowid;
    const char* in = record(row);
    // A packed record starts with the zigzagged rowid, so reading the first varint is enough.
    return unzigzag(getVarint(in));
}

void RowStore::setRowid(size_t row, qint64 rowid)
{
    makeChange(row).rowid = rowid;
}

void RowStore::setState(size_t row, State state)
{
    // The state takes two bits at stateShift; both are cleared before the new state is set.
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
    // The rowid and values are read from the packed record before the entry is switched, because
    // afterwards the entry no longer holds the record's offset.
    made->rowid = rowid(row);
    for (int column = 0; column < width_; ++column)
        made->values.append(value(row, column));
    changes_.push_back(std::move(made));
    // Only the offset bits are replaced, by the index in changes_; storedBit, deletedBit and the
    // state are kept. The old record stays in bytes_ but is no longer reached.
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
    // Each earlier cell is skipped in turn, so reading column n walks n cells.
    for (int skipped = 0; skipped < column; ++skipped)
        skipCell(in);
    const quint8 tag = quint8(*in++);
    // The low three bits of the tag give the cell's kind.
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
        const size_t size = bytesLength(tag, in);
        // The view points into the store's own bytes and is not a copy.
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
        // Text was stored as the bytes SQLite gave and is read back as UTF-8.
        return QString::fromUtf8(read.bytes.data(), qsizetype(read.bytes.size()));
    case SQLITE_BLOB:
        return QByteArray(read.bytes.data(), qsizetype(read.bytes.size()));
    default:
        return {};
    }
}

}  // namespace werant::data
