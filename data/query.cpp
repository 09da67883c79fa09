#include "query.h"

#include "common/error.h"
#include "common/guard.h"
#include "connection.h"
#include "file_table.h"
#include "statement.h"

#include <sqlite3.h>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace werant::data {

namespace {

const QRegularExpression& wholeTableSql()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^\s*select\s+\*\s+from\s+([A-Za-z_][A-Za-z0-9_]*)\s*;?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Whether `table` keeps a rowid for each row, so its rows can be written back: an ordinary table does;
// a view or a table WITHOUT ROWID does not, and its rows are only read.
bool hasRowid(const Connection& connection, const QString& table)
{
    Statement list(connection,
                   "SELECT type <> 'view' AND NOT wr FROM pragma_table_list(?) ORDER BY schema = 'temp' DESC");
    list.bind(1, table);
    return list.step() && list.value(0).toBool();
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

void Query::setHome(std::unique_ptr<TableHome> home)
{
    close();
    home_ = std::move(home);
}

QString Query::writableTable() const
{
    const QString table = tableName();
    if (home_ && !table.isEmpty())
        return table;
    if (table.isEmpty())
        throw Error(QStringLiteral("%1: wierszy zapytania \"%2\" nie można zapisać").arg(name_, sql_));
    if (!readsRowid_)
        throw Error(QStringLiteral("%1: wierszy zapytania \"%2\" nie można zapisać: %3 jest widokiem albo tabelą "
                                   "bez rowid (WITHOUT ROWID), więc jest tylko do odczytu")
                        .arg(name_, sql_, table));
    return table;
}

void Query::requireOpen() const
{
    if (!open_)
        throw Error(QStringLiteral("%1: zapytanie nie jest otwarte").arg(name_));
}

int Query::columnIndex(const QString& name) const
{
    return data::columnIndex(columns_, name);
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
    current_.setPosition(current);
    emit reset();
    emit currentChanged(current);
}

namespace {

// Enough rows for the first screen of any list; the rest follow in blocks between events.
constexpr int firstRows = 1000;
constexpr int rowsPerBlock = 5000;
// The first block waits for the window to be drawn; later blocks follow between events.
constexpr int firstBlockDelayMs = 30;

}  // namespace

void Query::setTextLimit(quint64 bytes)
{
    RowReader::setTextLimit(bytes);
}

void Query::open()
{
    if (open_)
        return;
    if (home_) {
        openElsewhere();
        return;
    }
    const QString table = tableName();
    readsRowid_ = !table.isEmpty() && hasRowid(connection_, table);
    const QByteArray text = readsRowid_ ? "SELECT rowid, * FROM " + quotedName(table) : sql_.toUtf8();
    auto statement = std::make_unique<Statement>(connection_, text);
    const int skip = readsRowid_ ? 1 : 0;

    beginReset();
    dropRows();
    for (int column = 0; column + skip < statement->columnCount(); ++column) {
        columns_.append(statement->columnName(column + skip));
        declaredTypes_.append(statement->declaredType(column + skip));
    }
    rows_.clear(int(columns_.size()));
    reader_.start(std::move(statement), readsRowid_);
    current_.end();
    try {
        if (readsRowid_)
            reader_.reserve(connection_, table, rows_);
        reader_.read(rows_, filtering() ? -1 : firstRows, name_);
        if (filtering())
            visible_.show(visibleRows());
        else
            visible_.showFirst(int(rows_.size()));
    } catch (...) {
        dropRows();
        endReset(-1);
        throw;
    }
    open_ = true;
    endReset(loadedCount() == 0 ? -1 : 0);
    if (reader_.pending())
        QTimer::singleShot(firstBlockDelayMs, this, [this] { guard([this] { fetchInBackground(); }); });
}

void Query::openElsewhere()
{
    writableTable();
    readsRowid_ = true;
    beginReset();
    dropRows();
    try {
        home_->readTable(columns_, declaredTypes_, rows_, RowReader::textLimit(), name_);
        if (filtering())
            visible_.show(visibleRows());
        else
            visible_.showFirst(int(rows_.size()));
    } catch (...) {
        dropRows();
        endReset(-1);
        throw;
    }
    open_ = true;
    endReset(loadedCount() == 0 ? -1 : 0);
}

void Query::fetchAll()
{
    if (reader_.pending())
        fetch(-1);
}

void Query::fetchInBackground()
{
    if (!reader_.pending())
        return;
    fetch(rowsPerBlock);
    if (reader_.pending())
        QTimer::singleShot(0, this, [this] { guard([this] { fetchInBackground(); }); });
}

void Query::fetch(int limit)
{
    const size_t before = rows_.size();
    const auto show = [&] {
        // Rows still to be read mean no filter is active (setting one reads them all first), so every
        // new row is visible.
        if (rows_.size() == before)
            return;
        emit aboutToAppend(loadedCount(), loadedCount() + int(rows_.size() - before) - 1);
        visible_.append(before, rows_.size());
        emit appended();
    };
    try {
        reader_.read(rows_, limit, name_);
    } catch (...) {
        show();
        throw;
    }
    show();
}

int Query::recordCount()
{
    requireOpen();
    fetchAll();
    return loadedCount();
}

int Query::storedCount() const
{
    int count = 0;
    for (size_t row = 0; row < rows_.size(); ++row) {
        if (!rows_.deleted(row))
            ++count;
    }
    return count;
}

void Query::close()
{
    if (!open_)
        return;
    beginReset();
    open_ = false;
    current_.end();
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
    reader_.stop();
    columns_.clear();
    declaredTypes_.clear();
    rows_.clear();
    visible_.showFirst(0);
}

QVariant Query::value(int row, int column) const
{
    if (row < 0 || row >= loadedCount() || column < 0 || column >= columns_.size())
        return {};
    const int index = visible_.storeIndex(row);
    if (index == current_.row())
        return current_.values().at(column);
    return rows_.value(size_t(index), column);
}

QVariant Query::field(const QString& column) const
{
    const int index = checkedColumn(column);
    if (current_.state() != State::Browse)
        return current_.values().at(index);
    return value(current_.position(), index);
}

void Query::setField(const QString& column, const QVariant& value)
{
    const int index = checkedColumn(column);
    if (current_.state() == State::Browse)
        throw Error(QStringLiteral("%1: żaden wiersz nie jest dodawany ani zmieniany").arg(name_));
    current_.set(index, value);
    emit rowChanged(current_.position());
}

void Query::setCurrentRow(int row)
{
    if (row < -1 || row >= loadedCount() || row == current_.position())
        return;
    post();
    current_.setPosition(row);
    emit currentChanged(row);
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
    if (current_.position() + 1 >= loadedCount())
        fetchAll();
    if (current_.position() < loadedCount()) {
        current_.setPosition(current_.position() + 1);
        emit currentChanged(current_.position());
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
    const int at = row < loadedCount() ? visible_.storeIndex(row) : int(rows_.size());
    beginReset();
    rows_.insert(size_t(at),
                 std::make_unique<RowStore::Change>(RowStore::Change{0, QVariantList(columns_.size()), {}}));
    visible_.insert(row, at);
    current_.begin(State::Inserting, at, QVariantList(columns_.size()));
    endReset(row);
}

void Query::edit()
{
    requireOpen();
    fetchAll();
    if (current_.state() != State::Browse)
        return;
    const int position = current_.position();
    if (position < 0 || position >= loadedCount())
        throw Error(QStringLiteral("%1: nie ma bieżącego wiersza do zmiany").arg(name_));
    const int row = visible_.storeIndex(position);
    QVariantList values;
    for (int column = 0; column < columns_.size(); ++column)
        values.append(rows_.value(size_t(row), column));
    current_.begin(State::Editing, row, std::move(values));
}

void Query::post()
{
    const State state = current_.state();
    if (state == State::Browse)
        return;
    const size_t row = size_t(current_.row());
    const std::vector<bool> changed = current_.changedColumns([&](int column) { return rows_.value(row, column); });
    if (state == State::Editing && std::find(changed.begin(), changed.end(), true) == changed.end()) {
        current_.end();
        return;
    }
    if (mode_ == Mode::Direct) {
        // Written first: when the file refuses the row, the typed values stay in the edit buffer.
        const qint64 rowid = home().write(columns_, rows_.stored(row), rows_.rowid(row), current_.values(), changed);
        RowStore::Change& change = rows_.makeChange(row);
        change.rowid = rowid;
        change.values = current_.values();
        rows_.setStored(row, true);
        rows_.setState(row, RowStore::State::Stored);
        reloadRow(row);
    } else {
        RowStore::Change& change = rows_.makeChange(row);
        change.values = current_.values();
        change.dirty.resize(changed.size(), false);
        for (size_t column = 0; column < changed.size(); ++column)
            change.dirty[column] = change.dirty[column] || changed[column];
        if (rows_.state(row) == RowStore::State::Stored)
            rows_.setState(row, RowStore::State::Modified);
    }
    current_.end();
    emit rowChanged(current_.position());
}

void Query::cancel()
{
    const State state = current_.state();
    if (state == State::Browse)
        return;
    if (state == State::Inserting) {
        const int row = current_.row();
        beginReset();
        rows_.erase(size_t(row));
        visible_.erase(row);
        current_.end();
        endReset(std::min(current_.position(), loadedCount() - 1));
        return;
    }
    current_.end();
    emit rowChanged(current_.position());
}

void Query::remove()
{
    requireOpen();
    fetchAll();
    if (current_.state() == State::Inserting) {
        cancel();
        return;
    }
    // Refused before the row leaves the list: a removal that could never be written would be lost in silence.
    writableTable();
    cancel();
    const int position = current_.position();
    if (position < 0 || position >= loadedCount())
        throw Error(QStringLiteral("%1: nie ma bieżącego wiersza do usunięcia").arg(name_));
    const size_t row = size_t(visible_.storeIndex(position));
    if (mode_ == Mode::Direct && rows_.stored(row)) {
        home().remove(columns_, rows_.rowid(row), storedValues(row));
        rows_.setStored(row, false);
    }
    if (rows_.state(row) == RowStore::State::Inserted)
        rows_.setStored(row, false);
    beginReset();
    rows_.setDeleted(row, true);
    visible_.hide(position);
    endReset(std::min(position, loadedCount() - 1));
}

bool Query::hasPendingChanges() const
{
    if (current_.state() != State::Browse)
        return true;
    for (size_t row = 0; row < rows_.size(); ++row) {
        if (rows_.deleted(row) ? rows_.stored(row) : rows_.state(row) != RowStore::State::Stored)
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
    const TableHome& writer = home();
    // One change is one statement, which the database writes all or nothing by itself.
    size_t changes = 0;
    for (size_t row = 0; row < rows_.size() && changes < 2; ++row) {
        if (rows_.deleted(row) ? rows_.stored(row) : rows_.state(row) != RowStore::State::Stored)
            ++changes;
    }
    const bool transaction = changes > 1;
    if (transaction)
        writer.begin();
    try {
        for (size_t row = 0; row < rows_.size(); ++row) {
            if (rows_.deleted(row) && rows_.stored(row))
                writer.remove(columns_, rows_.rowid(row), storedValues(row));
        }
        for (size_t row = 0; row < rows_.size(); ++row) {
            if (rows_.deleted(row) || rows_.state(row) == RowStore::State::Stored)
                continue;
            const RowStore::Change& change = *rows_.change(row);
            const qint64 rowid = writer.write(columns_, rows_.stored(row), change.rowid, change.values, change.dirty);
            if (!rows_.stored(row))
                inserted.emplace_back(row, rowid);
        }
        if (transaction)
            writer.commit();
    } catch (...) {
        if (transaction)
            writer.rollback();
        throw;
    }
    for (const auto& [row, rowid] : inserted) {
        rows_.setRowid(row, rowid);
        rows_.setStored(row, true);
    }
    for (size_t row = 0; row < rows_.size(); ++row) {
        if (rows_.deleted(row)) {
            rows_.setStored(row, false);
        } else if (rows_.state(row) != RowStore::State::Stored) {
            rows_.setState(row, RowStore::State::Stored);
            reloadRow(row);
        }
    }
    beginReset();
    endReset(current_.position());
}

const TableHome& Query::home() const
{
    const QString table = writableTable();
    if (home_)
        return *home_;
    if (!fileHome_)
        fileHome_ = std::make_unique<FileTable>(connection_, table);
    return *fileHome_;
}

QVariantList Query::storedValues(size_t row) const
{
    QVariantList values;
    for (int column = 0; column < columns_.size(); ++column)
        values.append(rows_.value(row, column));
    return values;
}

void Query::reloadRow(size_t row)
{
    // The row's changes are written then, so none is dirty any more.
    RowStore::Change& change = rows_.makeChange(row);
    if (std::optional<QVariantList> values = home().read(columns_, change.rowid))
        change.values = std::move(*values);
    change.dirty.clear();
}

std::optional<RowCopy> Query::copyRow(int row)
{
    requireOpen();
    fetchAll();
    const QString table = writableTable();
    if (row < 0 || row >= loadedCount())
        throw Error(QStringLiteral("%1: nie ma wiersza %2").arg(name_).arg(row));
    const size_t index = size_t(visible_.storeIndex(row));
    if (!rows_.stored(index) || home_)
        return std::nullopt;
    return RowCopy(connection_, table, rows_.rowid(index));
}

void Query::showStored(int row, qint64 rowid)
{
    requireOpen();
    fetchAll();
    post();
    std::optional<QVariantList> values = home().read(columns_, rowid);
    if (!values)
        throw Error(QStringLiteral("%1: plik nie ma wiersza o rowid %2").arg(name_).arg(rowid));
    row = std::clamp(row, 0, loadedCount());
    // Like a new row, it goes before the row shown at `row` in the table's order too.
    const int at = row < loadedCount() ? visible_.storeIndex(row) : int(rows_.size());
    beginReset();
    rows_.insert(size_t(at), std::make_unique<RowStore::Change>(RowStore::Change{rowid, std::move(*values), {}}));
    rows_.setStored(size_t(at), true);
    rows_.setState(size_t(at), RowStore::State::Stored);
    visible_.insert(row, at);
    endReset(row);
}

void Query::setFilter(const QString& text, const QVariantList& parameters)
{
    applyFilter(RowFilter(text, parameters), filtered_);
}

void Query::filterBy(const QString& text, const QVariantList& parameters)
{
    applyFilter(RowFilter(text, parameters), true);
}

void Query::setFiltered(bool on)
{
    applyFilter(filter_, on);
}

std::vector<int> Query::visibleRows() const
{
    std::vector<int> visible;
    const std::vector<bool> pass =
        filtering() ? filter_.evaluate(rows_, columns_, connection_, readsRowid_ && !home_ ? tableName() : QString())
                    : std::vector<bool>();
    for (size_t index = 0; index < rows_.size(); ++index) {
        if (!rows_.deleted(index) && (pass.empty() || pass[index]))
            visible.push_back(int(index));
    }
    return visible;
}

void Query::applyFilter(RowFilter filter, bool on)
{
    if (open_) {
        fetchAll();
        post();
    }
    // Evaluated before anything changes: a filter the database refuses leaves the query as it was.
    RowFilter previous = std::exchange(filter_, std::move(filter));
    const bool previousOn = std::exchange(filtered_, on);
    std::vector<int> visible;
    try {
        if (open_ && (on || previousOn))
            visible = visibleRows();
    } catch (...) {
        filter_ = std::move(previous);
        filtered_ = previousOn;
        throw;
    }
    if (!open_ || (!on && !previousOn))
        return;
    beginReset();
    visible_.show(std::move(visible));
    endReset(loadedCount() == 0 ? -1 : 0);
}

}  // namespace werant::data
