#include "query.h"

#include "common/error.h"
#include "common/guard.h"
#include "connection.h"
#include "statement.h"
#include "text_match.h"

#include <sqlite3.h>
#include <QRegularExpression>
#include <QTimer>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace werant::data {

// Sixteen bytes a cell. A text or blob is a position and a length in the arena; positions take 48 bits,
// so they reach far beyond any memory the cache can have and never wrap to another row's text.
struct Query::Cell {
    union {
        qint64 integer;
        double real;
        struct {
            quint32 offsetLow;
            quint32 size;
        } text;
    };
    quint16 offsetHigh;
    quint8 type;

    void setText(quint64 offset, quint32 length)
    {
        text.offsetLow = quint32(offset);
        offsetHigh = quint16(offset >> 32);
        text.size = length;
    }
    std::string_view bytes(const std::string& arena) const
    {
        return {arena.data() + ((quint64(offsetHigh) << 32) | text.offsetLow), text.size};
    }
};

// A row changed or inserted in memory: its values, and the columns still to be written.
struct Query::Change {
    QVariantList values;
    std::vector<bool> dirty;
};

// Kept small: a catalogue holds hundreds of thousands of rows, and most are never changed.
struct Query::Row {
    qint64 rowid = 0;
    quint32 firstCell = 0;
    bool stored = false;  // rowid names a row of the file
    bool deleted = false;
    RowState state = RowState::Stored;
    std::unique_ptr<Change> change;
};

namespace {

const QRegularExpression& wholeTableSql()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^\s*select\s+\*\s+from\s+([A-Za-z_][A-Za-z0-9_]*)\s*;?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The filter forms the program sets on its catalogues, evaluated over the rows in memory:
// lower(column) like 'pattern', upper(column) like ? or plain(column) like ? (with the pattern bound).
const QRegularExpression& foldedLikeFilter()
{
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(^\s*(lower|upper|plain)\s*\(\s*"?([A-Za-z_][A-Za-z0-9_]*)"?\s*\)\s+like\s+(?:'((?:[^']|'')*)'|(\?))\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QByteArray quoted(const QString& identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + text.toUtf8() + '"';
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

}  // namespace

Query::Query(QString name, Connection& connection, QString sql, Mode mode, QObject* parent)
    : QObject(parent), name_(std::move(name)), connection_(connection), sql_(std::move(sql)), mode_(mode)
{
    setObjectName(name_);
}

Query::~Query() = default;

QString Query::tableName() const
{
    return wholeTableSql().match(sql_).captured(1);
}

void Query::requireOpen() const
{
    if (!open_)
        throw Error(QStringLiteral("%1: zapytanie nie jest otwarte").arg(name_));
}

int Query::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Query::checkedColumn(const QString& column) const
{
    requireOpen();
    const int index = columnIndex(column);
    if (index < 0)
        throw Error(QStringLiteral("%1: nie ma pola '%2'").arg(name_, column));
    return index;
}

QString Query::declaredType(int column) const
{
    return declaredTypes_.value(column);
}

void Query::beginReset()
{
    emit aboutToReset();
}

void Query::endReset(int current)
{
    current_ = current;
    emit reset();
    emit currentChanged(current_);
}

namespace {

// Enough rows for the first screen of any list; the rest follow in blocks between events.
constexpr int firstRows = 1000;
constexpr int rowsPerBlock = 5000;
// The first block waits for the window to be drawn; later blocks follow between events.
constexpr int firstBlockDelayMs = 30;

constexpr quint64 largestCellPosition = (quint64(1) << 48) - 1;
quint64 textLimit = largestCellPosition;

// A large store is filled once from start to end: large pages spare the system a fault per 4 KiB.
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

void Query::setTextLimit(quint64 bytes)
{
    textLimit = std::min(bytes, largestCellPosition);
}

void Query::open()
{
    if (open_)
        return;
    const QString table = tableName();
    const QByteArray text = table.isEmpty() ? sql_.toUtf8() : "SELECT rowid, * FROM " + quoted(table);
    auto statement = std::make_unique<Statement>(connection_, text);
    readsRowid_ = !table.isEmpty();
    const int skip = readsRowid_ ? 1 : 0;

    beginReset();
    dropRows();
    for (int column = 0; column + skip < statement->columnCount(); ++column) {
        columns_.append(statement->columnName(column + skip));
        declaredTypes_.append(statement->declaredType(column + skip));
    }
    pending_ = std::move(statement);
    state_ = State::Browse;
    editRow_ = -1;
    try {
        if (readsRowid_)
            reserveRows(table);
        readRows(filtered_ && !filterText_.trimmed().isEmpty() ? -1 : firstRows);
        visible_ = visibleRows();
    } catch (...) {
        dropRows();
        endReset(-1);
        throw;
    }
    open_ = true;
    endReset(visible_.empty() ? -1 : 0);
    if (pending_)
        QTimer::singleShot(firstBlockDelayMs, this, [this] { guard([this] { fetchInBackground(); }); });
}

void Query::reserveRows(const QString& table)
{
    // Room for every row at once, so the store grows by no copies: the largest rowid is the row count
    // of a table that was never thinned out (read from the index's edge, not by a scan), and the file's
    // size bounds both it and the text the rows can hold. Reserved memory is only touched when filled.
    Statement largest(connection_, "SELECT max(rowid) FROM " + quoted(table));
    Statement pages(connection_, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
    if (!largest.step() || !pages.step())
        return;
    const qint64 fileBytes = pages.value(0).toLongLong();
    const qint64 rows = std::min(largest.value(0).toLongLong(), fileBytes / 4);
    if (rows <= 0)
        return;
    rows_.reserve(size_t(rows));
    cells_.reserve(size_t(rows) * size_t(columns_.size()));
    arena_.reserve(size_t(std::min<qint64>(fileBytes, qint64(textLimit))));
    preferLargePages(rows_.data(), rows_.capacity() * sizeof(Row));
    preferLargePages(cells_.data(), cells_.capacity() * sizeof(Cell));
    preferLargePages(arena_.data(), arena_.capacity());
}

void Query::readRows(int limit)
{
    sqlite3_stmt* raw = pending_->get();
    const int skip = readsRowid_ ? 1 : 0;
    const int width = int(columns_.size());
    static_assert(sizeof(Cell) == 16);
    try {
        for (int read = 0; limit < 0 || read < limit; ++read) {
            if (!pending_->step()) {
                pending_.reset();
                return;
            }
            if (cells_.size() + size_t(width) > std::numeric_limits<quint32>::max())
                throw Error(
                    QStringLiteral("%1: za dużo wierszy do przechowania w pamięci (%2)").arg(name_).arg(rows_.size()));
            Row row;
            row.firstCell = quint32(cells_.size());
            if (readsRowid_) {
                row.rowid = sqlite3_column_int64(raw, 0);
                row.stored = true;
            }
            for (int column = skip; column < width + skip; ++column) {
                Cell cell;
                cell.type = sqlite3_column_type(raw, column);
                switch (cell.type) {
                case SQLITE_INTEGER:
                    cell.integer = sqlite3_column_int64(raw, column);
                    break;
                case SQLITE_FLOAT:
                    cell.real = sqlite3_column_double(raw, column);
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    const void* data =
                        cell.type == SQLITE_TEXT ? sqlite3_column_text(raw, column) : sqlite3_column_blob(raw, column);
                    const int size = sqlite3_column_bytes(raw, column);
                    if (arena_.size() + size_t(size) > textLimit)
                        throw Error(QStringLiteral("%1: za dużo tekstu do przechowania w pamięci (ponad %2 bajtów)")
                                        .arg(name_)
                                        .arg(textLimit));
                    cell.setText(arena_.size(), quint32(size));
                    arena_.append(static_cast<const char*>(data), size_t(size));
                    break;
                }
                default:
                    cell.integer = 0;
                }
                cells_.push_back(cell);
            }
            rows_.push_back(std::move(row));
        }
    } catch (...) {
        pending_.reset();
        throw;
    }
}

void Query::fetchAll()
{
    if (!pending_)
        return;
    const size_t before = rows_.size();
    try {
        readRows(-1);
    } catch (...) {
        showRowsFrom(before);
        throw;
    }
    showRowsFrom(before);
}

void Query::showRowsFrom(size_t before)
{
    // Rows still to be read mean no filter is active (setting one reads them all first), so every new
    // row is visible.
    if (rows_.size() == before)
        return;
    emit aboutToAppend(int(visible_.size()), int(visible_.size() + (rows_.size() - before)) - 1);
    for (size_t index = before; index < rows_.size(); ++index)
        visible_.push_back(int(index));
    emit appended();
}

void Query::fetchInBackground()
{
    if (!pending_)
        return;
    const size_t before = rows_.size();
    try {
        readRows(rowsPerBlock);
    } catch (...) {
        showRowsFrom(before);
        throw;
    }
    showRowsFrom(before);
    if (pending_)
        QTimer::singleShot(0, this, [this] { guard([this] { fetchInBackground(); }); });
}

int Query::recordCount()
{
    requireOpen();
    fetchAll();
    return int(visible_.size());
}

void Query::close()
{
    if (!open_)
        return;
    beginReset();
    open_ = false;
    state_ = State::Browse;
    editRow_ = -1;
    dropRows();
    endReset(-1);
}

void Query::revert()
{
    close();
    open();
}

void Query::dropRows()
{
    pending_.reset();
    columns_.clear();
    declaredTypes_.clear();
    cells_.clear();
    arena_.clear();
    rows_.clear();
    visible_.clear();
}

QVariant Query::cellValue(const Row& row, int column) const
{
    if (row.change)
        return row.change->values.at(column);
    const Cell& cell = cells_[row.firstCell + column];
    switch (cell.type) {
    case SQLITE_INTEGER:
        return qlonglong(cell.integer);
    case SQLITE_FLOAT:
        return cell.real;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const std::string_view bytes = cell.bytes(arena_);
        if (cell.type == SQLITE_TEXT)
            return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    default:
        return {};
    }
}

QVariant Query::value(int row, int column) const
{
    if (row < 0 || row >= loadedCount() || column < 0 || column >= columns_.size())
        return {};
    const int index = visible_[row];
    if (index == editRow_)
        return editValues_.at(column);
    return cellValue(rows_[index], column);
}

QVariant Query::field(const QString& column) const
{
    const int index = checkedColumn(column);
    if (state_ != State::Browse)
        return editValues_.at(index);
    return value(current_, index);
}

void Query::setField(const QString& column, const QVariant& value)
{
    const int index = checkedColumn(column);
    if (state_ == State::Browse)
        throw Error(QStringLiteral("%1: żaden wiersz nie jest dodawany ani zmieniany").arg(name_));
    editValues_[index] = value;
    editTouched_[index] = true;
    emit rowChanged(current_);
}

void Query::setCurrentRow(int row)
{
    if (row < -1 || row >= loadedCount() || row == current_)
        return;
    post();
    current_ = row;
    emit currentChanged(current_);
}

void Query::first()
{
    requireOpen();
    setCurrentRow(loadedCount() > 0 ? 0 : -1);
}

void Query::next()
{
    requireOpen();
    post();
    if (current_ + 1 >= loadedCount())
        fetchAll();
    if (current_ < loadedCount()) {
        ++current_;
        emit currentChanged(current_);
    }
}

void Query::insert()
{
    requireOpen();
    fetchAll();
    insertAt(loadedCount());
}

void Query::insertAt(int row)
{
    requireOpen();
    fetchAll();
    post();
    row = std::clamp(row, 0, loadedCount());
    // The new row goes before the row shown at `row` in the table's order too, so a new filter keeps it there.
    const int at = row < loadedCount() ? visible_[row] : int(rows_.size());
    beginReset();
    Row added;
    added.state = RowState::Inserted;
    added.change = std::make_unique<Change>(Change{QVariantList(columns_.size()), {}});
    rows_.insert(rows_.begin() + at, std::move(added));
    for (int& index : visible_) {
        if (index >= at)
            ++index;
    }
    visible_.insert(visible_.begin() + row, at);
    editRow_ = at;
    editValues_ = QVariantList(columns_.size());
    editTouched_.assign(size_t(columns_.size()), false);
    state_ = State::Inserting;
    endReset(row);
}

void Query::edit()
{
    requireOpen();
    fetchAll();
    if (state_ != State::Browse)
        return;
    if (current_ < 0 || current_ >= loadedCount())
        throw Error(QStringLiteral("%1: nie ma bieżącego wiersza do zmiany").arg(name_));
    editRow_ = visible_[current_];
    editValues_.clear();
    for (int column = 0; column < columns_.size(); ++column)
        editValues_.append(cellValue(rows_[editRow_], column));
    editTouched_.assign(size_t(columns_.size()), false);
    state_ = State::Editing;
}

void Query::post()
{
    if (state_ == State::Browse)
        return;
    Row& row = rows_[editRow_];
    std::vector<bool> changed(size_t(columns_.size()), false);
    bool any = false;
    for (int column = 0; column < columns_.size(); ++column) {
        changed[column] = state_ == State::Inserting
                              ? bool(editTouched_[column])
                              : editTouched_[column] && !sameValue(editValues_[column], cellValue(row, column));
        any = any || changed[column];
    }
    if (state_ == State::Editing && !any) {
        state_ = State::Browse;
        editRow_ = -1;
        return;
    }
    if (mode_ == Mode::Direct) {
        // Written first: when the file refuses the row, the typed values stay in the edit buffer.
        Row written;
        written.rowid = row.rowid;
        written.stored = row.stored;
        written.state = state_ == State::Inserting ? RowState::Inserted : RowState::Modified;
        written.change = std::make_unique<Change>(Change{editValues_, changed});
        writeRow(written);
        row.rowid = written.rowid;
        row.stored = true;
        row.state = RowState::Stored;
        row.change = std::move(written.change);
        row.change->dirty.clear();
        reloadRow(row);
    } else {
        if (!row.change)
            row.change = std::make_unique<Change>();
        row.change->values = editValues_;
        std::vector<bool>& dirty = row.change->dirty;
        dirty.resize(changed.size(), false);
        for (size_t column = 0; column < changed.size(); ++column)
            dirty[column] = dirty[column] || changed[column];
        if (row.state == RowState::Stored)
            row.state = RowState::Modified;
    }
    state_ = State::Browse;
    editRow_ = -1;
    emit rowChanged(current_);
}

void Query::cancel()
{
    if (state_ == State::Browse)
        return;
    if (state_ == State::Inserting) {
        beginReset();
        rows_.erase(rows_.begin() + editRow_);
        visible_.erase(std::find(visible_.begin(), visible_.end(), editRow_));
        for (int& index : visible_) {
            if (index > editRow_)
                --index;
        }
        state_ = State::Browse;
        editRow_ = -1;
        endReset(std::min(current_, loadedCount() - 1));
        return;
    }
    state_ = State::Browse;
    editRow_ = -1;
    emit rowChanged(current_);
}

void Query::remove()
{
    requireOpen();
    fetchAll();
    if (state_ == State::Inserting) {
        cancel();
        return;
    }
    cancel();
    if (current_ < 0 || current_ >= loadedCount())
        throw Error(QStringLiteral("%1: nie ma bieżącego wiersza do usunięcia").arg(name_));
    Row& row = rows_[visible_[current_]];
    if (mode_ == Mode::Direct && row.stored) {
        deleteStored(row.rowid);
        row.stored = false;
    }
    if (row.state == RowState::Inserted)
        row.stored = false;
    beginReset();
    row.deleted = true;
    visible_.erase(visible_.begin() + current_);
    endReset(std::min(current_, loadedCount() - 1));
}

bool Query::hasPendingChanges() const
{
    if (state_ != State::Browse)
        return true;
    for (const Row& row : rows_) {
        if (row.deleted ? row.stored : row.state != RowState::Stored)
            return true;
    }
    return false;
}

void Query::save()
{
    requireOpen();
    fetchAll();
    post();
    if (mode_ == Mode::Direct || !hasPendingChanges())
        return;
    std::vector<std::pair<size_t, qint64>> inserted;
    connection_.exec("BEGIN");
    try {
        for (const Row& row : rows_) {
            if (row.deleted && row.stored)
                deleteStored(row.rowid);
        }
        for (size_t index = 0; index < rows_.size(); ++index) {
            Row& row = rows_[index];
            if (row.deleted || row.state == RowState::Stored)
                continue;
            const qint64 before = row.rowid;
            const bool wasStored = row.stored;
            writeRow(row);
            if (!wasStored)
                inserted.emplace_back(index, row.rowid);
            row.rowid = before;
            row.stored = wasStored;
        }
        connection_.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    for (const auto& [index, rowid] : inserted) {
        rows_[index].rowid = rowid;
        rows_[index].stored = true;
    }
    for (Row& row : rows_) {
        if (row.deleted) {
            row.stored = false;
        } else if (row.state != RowState::Stored) {
            row.state = RowState::Stored;
            row.change->dirty.clear();
            reloadRow(row);
        }
    }
    beginReset();
    endReset(current_);
}

void Query::writeRow(Row& row)
{
    const QString table = tableName();
    if (table.isEmpty())
        throw Error(QStringLiteral("%1: wierszy zapytania \"%2\" nie można zapisać").arg(name_, sql_));
    QList<int> columns;
    for (int column = 0; column < columns_.size(); ++column) {
        if (row.change && column < int(row.change->dirty.size()) && row.change->dirty[column])
            columns.append(column);
    }
    QByteArray sql;
    if (!row.stored) {
        if (columns.isEmpty()) {
            sql = "INSERT INTO " + quoted(table) + " DEFAULT VALUES";
        } else {
            QByteArrayList names, marks;
            for (int column : columns) {
                names.append(quoted(columns_[column]));
                marks.append("?");
            }
            sql = "INSERT INTO " + quoted(table) + " (" + names.join(',') + ") VALUES (" + marks.join(',') + ")";
        }
    } else {
        if (columns.isEmpty())
            return;
        QByteArrayList sets;
        for (int column : columns)
            sets.append(quoted(columns_[column]) + "=?");
        sql = "UPDATE " + quoted(table) + " SET " + sets.join(',') + " WHERE rowid=?";
    }
    Statement statement(connection_, sql);
    int mark = 1;
    for (int column : columns)
        statement.bind(mark++, row.change->values.at(column));
    if (row.stored)
        statement.bind(mark, row.rowid);
    statement.step();
    if (!row.stored) {
        row.rowid = sqlite3_last_insert_rowid(connection_.handle());
        row.stored = true;
    }
}

void Query::deleteStored(qint64 rowid)
{
    Statement statement(connection_, "DELETE FROM " + quoted(tableName()) + " WHERE rowid=?");
    statement.bind(1, rowid);
    statement.step();
}

void Query::reloadRow(Row& row)
{
    // Reads back what the file holds, defaults and conversions of its column types included.
    Statement statement(connection_, "SELECT * FROM " + quoted(tableName()) + " WHERE rowid=?");
    statement.bind(1, row.rowid);
    if (!statement.step())
        return;
    auto change = std::make_unique<Change>();
    for (int column = 0; column < columns_.size(); ++column)
        change->values.append(statement.value(column));
    row.change = std::move(change);
}

void Query::setFilter(const QString& text, const QVariantList& parameters)
{
    applyFilter(text, parameters, filtered_);
}

void Query::setFiltered(bool on)
{
    applyFilter(filterText_, filterParameters_, on);
}

std::vector<int> Query::visibleRows() const
{
    std::vector<int> visible;
    const bool filtering = filtered_ && !filterText_.trimmed().isEmpty();
    const std::vector<bool> pass = filtering ? evaluateFilter() : std::vector<bool>();
    for (size_t index = 0; index < rows_.size(); ++index) {
        if (!rows_[index].deleted && (!filtering || pass[index]))
            visible.push_back(int(index));
    }
    return visible;
}

void Query::applyFilter(QString text, QVariantList parameters, bool on)
{
    if (open_) {
        fetchAll();
        post();
    }
    // Evaluated before anything changes: a filter the database refuses leaves the query as it was.
    const QString previousText = std::exchange(filterText_, std::move(text));
    const QVariantList previousParameters = std::exchange(filterParameters_, std::move(parameters));
    const bool previousOn = std::exchange(filtered_, on);
    std::vector<int> visible;
    try {
        if (open_)
            visible = visibleRows();
    } catch (...) {
        filterText_ = previousText;
        filterParameters_ = previousParameters;
        filtered_ = previousOn;
        throw;
    }
    if (!open_ || (!on && !previousOn))
        return;
    beginReset();
    visible_ = std::move(visible);
    endReset(visible_.empty() ? -1 : 0);
}

bool Query::matchesInMemory(const Row& row) const
{
    // One row given as a sub-select of bound values, so any WHERE text sees the same columns.
    QByteArrayList selected;
    for (const QString& column : columns_)
        selected.append("? AS " + quoted(column));
    Statement statement(connection_,
                        "SELECT 1 FROM (SELECT " + selected.join(',') + ") WHERE (" + filterText_.toUtf8() + ")");
    int mark = 1;
    for (int column = 0; column < columns_.size(); ++column)
        statement.bind(mark++, cellValue(row, column));
    for (const QVariant& parameter : filterParameters_)
        statement.bind(mark++, parameter);
    return statement.step();
}

std::vector<bool> Query::evaluateFilter() const
{
    std::vector<bool> pass(rows_.size(), false);
    const QRegularExpressionMatch form = foldedLikeFilter().match(filterText_);
    const int column = form.hasMatch() ? columnIndex(form.captured(2)) : -1;
    if (column >= 0 && (form.captured(4).isEmpty() || filterParameters_.size() == 1)) {
        const QVariant patternValue = form.captured(4).isEmpty()
                                          ? QVariant(form.captured(3).replace(QLatin1String("''"), QLatin1String("'")))
                                          : filterParameters_.front();
        if (patternValue.isNull())
            return pass;
        const QByteArray pattern = patternValue.toString().toUtf8();
        const std::string_view patternView(pattern.constData(), size_t(pattern.size()));
        const QString function = form.captured(1).toLower();
        const Fold fold = function == QLatin1String("lower")   ? Fold::Lower
                          : function == QLatin1String("upper") ? Fold::Upper
                                                               : Fold::Plain;
        for (size_t index = 0; index < rows_.size(); ++index) {
            const Row& row = rows_[index];
            if (row.deleted)
                continue;
            if (!row.change) {
                const Cell& cell = cells_[row.firstCell + column];
                if (cell.type == SQLITE_TEXT) {
                    pass[index] = likeMatch(patternView, cell.bytes(arena_), fold);
                    continue;
                }
                if (cell.type == SQLITE_NULL)
                    continue;
            }
            const QVariant value = cellValue(row, column);
            if (value.isNull())
                continue;
            const QByteArray text =
                value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
            pass[index] = likeMatch(patternView, std::string_view(text.constData(), size_t(text.size())), fold);
        }
        return pass;
    }

    const QString table = tableName();
    std::unordered_set<qint64> matching;
    if (!table.isEmpty()) {
        Statement statement(connection_,
                            "SELECT rowid FROM " + quoted(table) + " WHERE (" + filterText_.toUtf8() + ")");
        int mark = 1;
        for (const QVariant& parameter : filterParameters_)
            statement.bind(mark++, parameter);
        while (statement.step())
            matching.insert(sqlite3_column_int64(statement.get(), 0));
    }
    for (size_t index = 0; index < rows_.size(); ++index) {
        const Row& row = rows_[index];
        if (row.deleted)
            continue;
        pass[index] = (row.change || table.isEmpty()) ? matchesInMemory(row) : matching.count(row.rowid) > 0;
    }
    return pass;
}

}  // namespace werant::data
