// The rows a query holds in memory. The rows read from the file are packed one after another in one
// large block of bytes (a LargeArray), each as its rowid and its cells (a short tag, then the number or
// the text as SQLite gave it; cell_encoding.h), so the store costs little beyond the text it holds; a
// row only becomes a list of values once it is changed or inserted.
#pragma once

#include "large_array.h"

#include <QVariant>
#include <QVariantList>

#include <memory>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace werant::data {

class RowStore {
public:
    enum class State : quint8 { Stored, Inserted, Modified };

    // The values of a changed or inserted row, and the columns still to be written.
    struct Change {
        qint64 rowid = 0;
        QVariantList values;
        std::vector<bool> dirty;
    };

    // A cell as it was read: its SQLite type (SQLITE_INTEGER and the rest) and, for text and blobs,
    // its bytes; `type` is 0 for a cell of a changed row, whose value only value() gives.
    struct Cell {
        int type = 0;
        qint64 integer = 0;
        double real = 0;
        std::string_view bytes;
    };

    RowStore() = default;
    Q_DISABLE_COPY_MOVE(RowStore)

    // Drops every row and sets the number of columns of the rows to come.
    void clear(int width = 0);
    // Holds the rows `other` holds, changed ones too, in memory of its own.
    void copyFrom(const RowStore& other);
    // Room for `rows` rows and `bytes` bytes of packed cells, taken at once so reading grows by no copies;
    // memory that is reserved is only paid for when it is filled.
    void reserve(size_t rows, size_t bytes);

    // Appends the row `statement` stands on: the rowid from column 0 when `withRowid`, the cells from
    // the columns after it. Returns false, and appends nothing, when the row's text and blobs would take
    // the text held beyond `textLimit` bytes.
    bool append(sqlite3_stmt* statement, bool withRowid, quint64 textLimit);
    // Appends a stored row under the key `rowid` from its cells (types as SQLite names them, text and
    // blobs as bytes that are copied); the same limit applies.
    bool appendCells(qint64 rowid, const std::vector<Cell>& cells, quint64 textLimit);
    // Inserts a new row, not stored in the file yet, before row `at`.
    void insert(size_t at, std::unique_ptr<Change> change);
    void erase(size_t at);

    size_t size() const { return rows_.size(); }
    int width() const { return width_; }
    // Bytes of text and blobs read from the file and held.
    quint64 textBytes() const { return textBytes_; }

    qint64 rowid(size_t row) const;
    void setRowid(size_t row, qint64 rowid);
    bool stored(size_t row) const { return rows_[row] & storedBit; }
    void setStored(size_t row, bool on) { setBit(row, storedBit, on); }
    bool deleted(size_t row) const { return rows_[row] & deletedBit; }
    void setDeleted(size_t row, bool on)
    {
        if (deleted(row) != on)
            on ? ++deletedRows_ : --deletedRows_;
        setBit(row, deletedBit, on);
    }
    // Rows marked deleted, kept so the rows still standing are counted without a pass over them all.
    size_t deletedRows() const { return deletedRows_; }
    State state(size_t row) const { return State((rows_[row] >> stateShift) & 3); }
    void setState(size_t row, State state);

    // The values of a changed or inserted row; null for a row as it was read.
    Change* change(size_t row) const;
    // Gives the row a change of its own, holding its current values and no dirty column, and returns it.
    Change& makeChange(size_t row);

    QVariant value(size_t row, int column) const;
    Cell cell(size_t row, int column) const;

private:
    static constexpr quint64 positionMask = (quint64(1) << 48) - 1;
    static constexpr quint64 changedBit = quint64(1) << 48;
    static constexpr quint64 storedBit = quint64(1) << 49;
    static constexpr quint64 deletedBit = quint64(1) << 50;
    static constexpr int stateShift = 51;

    void setBit(size_t row, quint64 bit, bool on) { rows_[row] = on ? rows_[row] | bit : rows_[row] & ~bit; }
    const char* record(size_t row) const { return bytes_.data() + (rows_[row] & positionMask); }

    // Packs the cells in reading_ as a new row.
    bool pack(qint64 rowid, bool stored, quint64 textLimit);

    // Per row: where its record starts in bytes_ (or, with changedBit, its index in changes_) and its flags.
    LargeArray<quint64> rows_;
    LargeArray<char> bytes_;
    std::vector<Cell> reading_;
    std::vector<std::unique_ptr<Change>> changes_;
    quint64 textBytes_ = 0;
    size_t deletedRows_ = 0;
    int width_ = 0;
};

}  // namespace werant::data
