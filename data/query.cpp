/*
 * A query holds the rows of one select in a store that other queries may share, and shows them
 * through a visible list that maps display positions to store indexes. A current-row buffer holds
 * the row being inserted or edited. open reads the first rows at once and the rest in timed
 * blocks, announcing them with aboutToAppend and appended. Every method that changes rows reads
 * them all first and copies a shared store before changing it. Direct queries write each posted
 * row through their home at once, while Held ones mark rows and write them all in save.
 */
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
#include <limits>

namespace werant::data {

namespace {

const QRegularExpression& wholeTableSql()
{
    // Matches only a plain `select * from name`, in any case, with an optional semicolon, and
    // captures the name. For "SELECT * FROM auta;" it gives "auta". A column list, a where or a
    // join gives an empty name, and such rows cannot be written.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^\s*select\s+\*\s+from\s+([A-Za-z_][A-Za-z0-9_]*)\s*;?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

}  // namespace

Query::Query(QString name, Connection& connection, QString sql, Mode mode, QObject* parent)
    : QObject(parent),
      name_(std::move(name)),
      connection_(connection),
      sql_(std::move(sql)),
      mode_(mode),
      shared_(std::make_shared<SharedRows>())
{
    setObjectName(name_);
}

Query::~Query() = default;

QString Query::tableName() const
{
    return wholeTableSql().match(sql_).captured(1);
}

// Closing first drops rows read from the old home. The query reads from the new one only when
// open() is called again.
void Query::setHome(std::unique_ptr<TableHome> home)
{
    close();
    home_ = std::move(home);
}

QString Query::writableTable() const
{
    // With a home, the table name is enough. For a file table, the rows must also have been read
    // with their rowid, which open records in readsRowid_.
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
    // A column past the end gives an empty type rather than failing.
    return declaredTypes_.value(column);
}

void Query::beginReset()
{
    emit aboutToReset();
}

// `current` is the display row to make current, -1 for none. Every wholesale change of rows is
// framed by beginReset and endReset.
void Query::endReset(int current)
{
    current_.setPosition(current);
    emit reset();
    emit currentChanged(current);
}

namespace {

// Enough rows for the first screen of any list; the rest follow in blocks between events, each short
// enough to leave input waiting for no more than a few milliseconds.
constexpr int firstRows = 1000;
constexpr int rowsPerBlock = 5000;
// The first block waits for the window to be drawn; later blocks follow between events.
constexpr int firstBlockDelayMs = 30;
// While rows arrive in the background, the views are told about them at most this often: each telling
// lays out and redraws the list, which costs more than reading a block.
constexpr int showIntervalMs = 100;

}  // namespace

void Query::setTextLimit(quint64 bytes)
{
    // The limit belongs to RowReader itself, so it holds for every query's reads, not this one's
    // alone.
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
    // Views are told before the old rows go, so none keeps an index into them.
    beginReset();
    dropRows();
    current_.end();
    showAfter([this] {
        shared_ = SharedRows::open(connection_, sql_, tableName());
        columns_ = shared_->columns;
        declaredTypes_ = shared_->declaredTypes;
        readsRowid_ = shared_->readsRowid;
        // A filter needs every row to be evaluated, so all are read now. Otherwise rows are read
        // up to firstRows, and only the difference when another query sharing the store has read
        // some already. With 400 read, 600 more are read here.
        const size_t wanted = filtering() ? std::numeric_limits<size_t>::max() : size_t(firstRows);
        if (shared_->reader.pending() && rows().size() < wanted) {
            try {
                shared_->reader.read(shared_->store, filtering() ? -1 : int(wanted - rows().size()), name_);
            } catch (...) {
                // The store holds rows cut short by the failure. keepPrivate stops it from being
                // handed to queries opened later.
                shared_->keepPrivate();
                throw;
            }
        }
        reading_ = shared_->reader.pending();
    });
    sinceShown_.start();
    // reading_ is set inside showAfter, which throws when reading fails, so the background reading
    // starts only after a successful open. The first block waits firstBlockDelayMs, and later ones
    // wait 0 ms.
    if (reading_)
        QTimer::singleShot(firstBlockDelayMs, this, [this] { guard([this] { fetchInBackground(); }); });
}

void Query::openElsewhere()
{
    // Throws before anything is dropped when the SQL names no table.
    writableTable();
    // Marked true so the rows count as writable. Filters still leave the table's SQL out, because
    // home_ is set.
    readsRowid_ = true;
    beginReset();
    dropRows();
    // Rows from elsewhere are this query's alone: dropRows() gave it a store no other query shares.
    showAfter([this] { home_->readTable(columns_, declaredTypes_, shared_->store, RowReader::textLimit(), name_); });
}

void Query::showAfter(const std::function<void()>& read)
{
    try {
        // open_ is set only after reading succeeds. On any failure, views are reset to no rows and
        // no current row, and the query stays closed.
        read();
        // shownRows_ counts the store rows the views know of; showRead appends from there.
        shownRows_ = rows().size();
        if (filtering())
            visible_.show(visibleRows());
        else
            visible_.showFirst(int(shownRows_));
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
    if (reading_)
        fetch(-1);
}

void Query::fetchInBackground()
{
    if (!reading_)
        return;
    // Another query showing the same rows may have read them to the end already.
    if (shared_->reader.pending())
        read(rowsPerBlock);
    // Views hear only at the end of the rows or once showIntervalMs has passed, not after every
    // block. If blocks of 5000 rows each took 20 ms, about five blocks would share one redraw.
    if (!shared_->reader.pending() || sinceShown_.hasExpired(showIntervalMs))
        showRead();
    // A throw from read skips this, so no further block is scheduled.
    if (reading_)
        QTimer::singleShot(0, this, [this] { guard([this] { fetchInBackground(); }); });
}

void Query::fetch(int limit)
{
    // A limit of -1 reads to the end.
    if (shared_->reader.pending())
        read(limit);
    showRead();
}

void Query::read(int limit)
{
    try {
        shared_->reader.read(shared_->store, limit, name_);
    } catch (...) {
        // Rows cut short are this query's alone: a query opened later reads the table again.
        shared_->keepPrivate();
        // Views still learn of the rows read before the failure.
        showRead();
        throw;
    }
}

void Query::showRead()
{
    sinceShown_.start();
    // Rows still to be read mean no filter is active (setting one reads them all first), and nothing
    // changes the rows before they are all read and shown, so every new row is visible, after the others.
    const size_t count = rows().size();
    if (count > shownRows_) {
        // The new rows take display positions after those shown. With 1000 rows shown and 6000 in
        // the store, that is 1000 through 5999.
        emit aboutToAppend(loadedCount(), loadedCount() + int(count - shownRows_) - 1);
        visible_.append(shownRows_, count);
        shownRows_ = count;
        emit appended();
    }
    // reading_ clears only once the reader has nothing left, which stops fetchInBackground.
    if (!shared_->reader.pending())
        reading_ = false;
}

int Query::recordCount()
{
    requireOpen();
    // Every row is read first, so the count covers the whole result as shown, not just the part
    // loaded so far.
    fetchAll();
    return loadedCount();
}

int Query::storedCount() const
{
    // Counts only the rows read so far, less those marked deleted, whatever the filter shows.
    const RowStore& store = rows();
    return int(store.size() - store.deletedRows());
}

void Query::close()
{
    if (!open_)
        return;
    beginReset();
    // open_ goes false before the rows are dropped, and views end on no current row.
    open_ = false;
    current_.end();
    dropRows();
    endReset(-1);
}

void Query::revert()
{
    // Drops held changes by reading the rows again. An open that fails leaves the query closed.
    close();
    open();
}

void Query::dropRows()
{
    // A fresh store detaches this query from any that shared the old one; those keep their rows.
    shared_ = std::make_shared<SharedRows>();
    reading_ = false;
    shownRows_ = 0;
    columns_.clear();
    declaredTypes_.clear();
    visible_.showFirst(0);
}

RowStore& Query::changeRows()
{
    // Changes follow a full read (every change reads the rest first), so a copy holds every row.
    if (shared_.use_count() > 1)
        shared_ = shared_->copy();
    // Changed rows are this query's own, so later opens do not share them.
    shared_->keepPrivate();
    return shared_->store;
}

QVariant Query::value(int row, int column) const
{
    if (row < 0 || row >= loadedCount() || column < 0 || column >= columns_.size())
        return {};
    const int index = visible_.storeIndex(row);
    // The row being inserted or edited reads from current_'s buffer, so typed values show before
    // post(). Any row or column out of range gives a null value.
    if (index == current_.row())
        return current_.values().at(column);
    return rows().value(size_t(index), column);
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
    // Fields can be set only after insert() or edit() has begun a row.
    if (current_.state() == State::Browse)
        throw Error(QStringLiteral("%1: żaden wiersz nie jest dodawany ani zmieniany").arg(name_));
    current_.set(index, value);
    emit rowChanged(current_.position());
}

void Query::setCurrentRow(int row)
{
    if (row < -1 || row >= loadedCount() || row == current_.position())
        return;
    // The row being left is posted first, as a grid does. A post that throws leaves the position
    // unchanged.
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
    // At the last loaded row the rest are read, so next() walks the whole result.
    if (current_.position() + 1 >= loadedCount())
        fetchAll();
    // The position may reach loadedCount(), one past the last row. With 3 rows, a call from 2
    // moves to 3, and the next call stays there.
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
    // Out-of-range requests land at the start or the end.
    row = std::clamp(row, 0, loadedCount());
    // The new row goes before the row shown at `row` in the table's order too, so a new filter keeps it there.
    const int at = row < loadedCount() ? visible_.storeIndex(row) : int(rows().size());
    beginReset();
    // The store gets a change with rowid 0 and null values in every column. current_ then begins
    // inserting at that store index.
    changeRows().insert(size_t(at),
                        std::make_unique<RowStore::Change>(RowStore::Change{0, QVariantList(columns_.size()), {}}));
    visible_.insert(row, at);
    current_.begin(State::Inserting, at, QVariantList(columns_.size()));
    endReset(row);
}

void Query::edit()
{
    requireOpen();
    fetchAll();
    // A row already being inserted or edited is left as it is.
    if (current_.state() != State::Browse)
        return;
    const int position = current_.position();
    if (position < 0 || position >= loadedCount())
        throw Error(QStringLiteral("%1: nie ma bieżącego wiersza do zmiany").arg(name_));
    const int row = visible_.storeIndex(position);
    QVariantList values;
    // The buffer starts from the row's values, so post() can tell which columns changed.
    for (int column = 0; column < columns_.size(); ++column)
        values.append(rows().value(size_t(row), column));
    current_.begin(State::Editing, row, std::move(values));
}

void Query::post()
{
    const State state = current_.state();
    if (state == State::Browse)
        return;
    const size_t row = size_t(current_.row());
    const std::vector<bool> changed = current_.changedColumns([&](int column) { return rows().value(row, column); });
    // An edit that changed nothing ends without writing or marking the row.
    if (state == State::Editing && std::find(changed.begin(), changed.end(), true) == changed.end()) {
        current_.end();
        return;
    }
    if (mode_ == Mode::Direct) {
        // Written first: when the file refuses the row, the typed values stay in the edit buffer.
        const qint64 rowid = home().write(columns_, rows().stored(row), rows().rowid(row), current_.values(), changed);
        RowStore& store = changeRows();
        RowStore::Change& change = store.makeChange(row);
        change.rowid = rowid;
        change.values = current_.values();
        store.setStored(row, true);
        store.setState(row, RowStore::State::Stored);
        // Reread so the row shows what the database holds, which can differ from what was typed.
        reloadRow(row);
    } else {
        RowStore& store = changeRows();
        RowStore::Change& change = store.makeChange(row);
        change.values = current_.values();
        // Marks combine with those of earlier posts. A column changed in one edit stays marked
        // through later edits of the row until save() writes it.
        change.dirty.resize(changed.size(), false);
        for (size_t column = 0; column < changed.size(); ++column)
            change.dirty[column] = change.dirty[column] || changed[column];
        // A row not yet stored keeps its state; only a stored one becomes Modified.
        if (store.state(row) == RowStore::State::Stored)
            store.setState(row, RowStore::State::Modified);
    }
    current_.end();
    emit rowChanged(current_.position());
}

void Query::cancel()
{
    const State state = current_.state();
    if (state == State::Browse)
        return;
    // An inserted row leaves the store and the view entirely.
    if (state == State::Inserting) {
        const int row = current_.row();
        beginReset();
        changeRows().erase(size_t(row));
        visible_.erase(row);
        current_.end();
        // The current row stays at the same position, or moves to the last row, or to -1 when no
        // rows are left.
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
    // Drops an edit in progress, so the values passed for removal are the stored ones.
    cancel();
    const int position = current_.position();
    if (position < 0 || position >= loadedCount())
        throw Error(QStringLiteral("%1: nie ma bieżącego wiersza do usunięcia").arg(name_));
    const size_t row = size_t(visible_.storeIndex(position));
    // A Direct query deletes the row from its home at once, before the row leaves the list.
    if (mode_ == Mode::Direct && rows().stored(row)) {
        home().remove(columns_, rows().rowid(row), storedValues(row));
        changeRows().setStored(row, false);
    }
    if (rows().state(row) == RowStore::State::Inserted)
        changeRows().setStored(row, false);
    beginReset();
    // The row stays in the store, marked deleted and hidden from view, so save() can still find
    // it.
    changeRows().setDeleted(row, true);
    visible_.hide(position);
    endReset(std::min(position, loadedCount() - 1));
}

bool Query::hasPendingChanges() const
{
    if (current_.state() != State::Browse)
        return true;
    for (size_t row = 0; row < rows().size(); ++row) {
        // A deleted row counts only while it is still stored, and a live one while its state is
        // not Stored. Once posted, Direct rows count as no change.
        if (rows().deleted(row) ? rows().stored(row) : rows().state(row) != RowStore::State::Stored)
            return true;
    }
    return false;
}

void Query::save()
{
    requireOpen();
    fetchAll();
    post();
    // Direct rows were written by post() already.
    if (mode_ == Mode::Direct)
        return;
    // The held changes, found in one pass over the rows: stored rows to delete, rows to write.
    std::vector<size_t> deletions;
    std::vector<size_t> writes;
    for (size_t row = 0; row < rows().size(); ++row) {
        if (rows().deleted(row)) {
            if (rows().stored(row))
                deletions.push_back(row);
        } else if (rows().state(row) != RowStore::State::Stored) {
            writes.push_back(row);
        }
    }
    if (deletions.empty() && writes.empty())
        return;
    std::vector<std::pair<size_t, qint64>> inserted;
    const TableHome& writer = home();
    // One change is one statement, which the database writes all or nothing by itself.
    const bool transaction = deletions.size() + writes.size() > 1;
    if (transaction)
        writer.begin();
    try {
        for (size_t row : deletions)
            writer.remove(columns_, rows().rowid(row), storedValues(row));
        for (size_t row : writes) {
            const RowStore::Change& change = *rows().change(row);
            const qint64 rowid = writer.write(columns_, rows().stored(row), change.rowid, change.values, change.dirty);
            // Rows not stored before are inserts, and their new rowids are kept for the store.
            if (!rows().stored(row))
                inserted.emplace_back(row, rowid);
        }
        if (transaction)
            writer.commit();
    } catch (...) {
        if (transaction)
            writer.rollback();
        throw;
    }
    // The store changes only after every write succeeds. A failed save leaves all changes held, to
    // be tried again.
    RowStore& store = changeRows();
    for (const auto& [row, rowid] : inserted) {
        store.setRowid(row, rowid);
        store.setStored(row, true);
    }
    for (size_t row : deletions)
        store.setStored(row, false);
    for (size_t row : writes) {
        store.setState(row, RowStore::State::Stored);
        reloadRow(row);
    }
    // Views are reset with the same current row, so they reread the rows that were just reloaded.
    beginReset();
    endReset(current_.position());
}

const TableHome& Query::home() const
{
    // Throws for SQL that cannot be written before any home is handed out. A FileTable is made on
    // first need and kept.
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
    // From the store, not current_'s buffer, unlike value().
    for (int column = 0; column < columns_.size(); ++column)
        values.append(rows().value(row, column));
    return values;
}

void Query::reloadRow(size_t row)
{
    // The row's changes are written then, so none is dirty any more.
    RowStore::Change& change = changeRows().makeChange(row);
    // When the home has no row of that rowid, the values written are kept.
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
    // No copy is made for a row never stored, or for any query with a home: only a file row is
    // copied by rowid.
    if (!rows().stored(index) || home_)
        return std::nullopt;
    return RowCopy(connection_, table, rows().rowid(index));
}

void Query::showStored(int row, qint64 rowid)
{
    requireOpen();
    fetchAll();
    post();
    std::optional<QVariantList> values = home().read(columns_, rowid);
    // Throws before anything changes when the home has no such row.
    if (!values)
        throw Error(QStringLiteral("%1: plik nie ma wiersza o rowid %2").arg(name_).arg(rowid));
    row = std::clamp(row, 0, loadedCount());
    // Like a new row, it goes before the row shown at `row` in the table's order too.
    const int at = row < loadedCount() ? visible_.storeIndex(row) : int(rows().size());
    beginReset();
    RowStore& store = changeRows();
    store.insert(size_t(at), std::make_unique<RowStore::Change>(RowStore::Change{rowid, std::move(*values), {}}));
    store.setStored(size_t(at), true);
    store.setState(size_t(at), RowStore::State::Stored);
    visible_.insert(row, at);
    endReset(row);
}

void Query::setFilter(const QString& text, const QVariantList& parameters)
{
    // Replaces the filter but keeps it on or off as it was; filterBy also turns it on.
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
        filtering() ? filter_.evaluate(rows(), columns_, connection_, readsRowid_ && !home_ ? tableName() : QString())
                    : std::vector<bool>();
    for (size_t index = 0; index < rows().size(); ++index) {
        if (!rows().deleted(index) && (pass.empty() || pass[index]))
            visible.push_back(int(index));
    }
    return visible;
}

void Query::applyFilter(RowFilter filter, bool on)
{
    if (open_) {
        // All rows are read and the current row is posted first, so the filter sees every row as
        // it stands.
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
    // When the query is closed, or the filter is off both before and after, the filter is only
    // stored and views get no reset.
    if (!open_ || (!on && !previousOn))
        return;
    beginReset();
    visible_.show(std::move(visible));
    endReset(loadedCount() == 0 ? -1 : 0);
}

}  // namespace werant::data
