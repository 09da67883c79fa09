// A query over one table with one fixed SQL text ("select * from <table>"): its rows are read into
// memory, shown through a filter, changed in place and written back by rowid, at once (direct mode)
// or when the owner saves (held changes). A view or a table WITHOUT ROWID is read the same way and
// only read. The rows live in a RowStore, read by a RowReader, held once for every query over the same
// text of an unchanged file (SharedRows) and shown through VisibleRows; the condition is a RowFilter,
// the cursor with its edit buffer a CurrentRow, and a RowWriter writes the rows back. The query ties
// them to the file and to its views. Where a table lives and how its rows are written back is the
// query's TableHome: its SQLite file, or the firm's register on a server.
#pragma once

#include "current_row.h"
#include "row_copy.h"
#include "row_filter.h"
#include "shared_rows.h"
#include "table_home.h"
#include "visible_rows.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace werant::data {

class Connection;

class Query : public QObject {
    Q_OBJECT
public:
    enum class Mode { Direct, Held };
    using State = CurrentRow::State;

    Query(QString name, Connection& connection, QString sql, Mode mode, QObject* parent = nullptr);
    ~Query() override;
    Q_DISABLE_COPY_MOVE(Query)

    const QString& name() const { return name_; }
    const QString& sql() const { return sql_; }
    Mode mode() const { return mode_; }
    Connection& connection() const { return connection_; }
    // Puts the query's table in `home` (the register on a server) instead of its file; null puts it back.
    // Closes the query first.
    void setHome(std::unique_ptr<TableHome> home);
    // Whether the table lives elsewhere than in the query's file.
    bool elsewhere() const { return home_ != nullptr; }

    // Runs the SQL text; the first visible row becomes current. Throws with SQLite's message.
    void open();
    // Drops the rows and every held change.
    void close();
    // Drops every held change and reads the table again.
    void revert();
    bool isOpen() const { return open_; }

    const QStringList& columns() const { return columns_; }
    // Index of the column, matched regardless of case; -1 when there is none.
    int columnIndex(const QString& name) const;
    // The declared SQL type of a column, such as "VARCHAR(20)"; empty when the table declares none.
    QString declaredType(int column) const;

    // Visible rows: those that pass the filter and are not deleted. Reads every row of the file first.
    int recordCount();
    // The visible rows shown so far: open() reads the first rows at once and the rest in the background,
    // a block at a time, and shows them a few times a second, so a large table shows at once and its list
    // is laid out a few times, not once a block. Everything that needs all rows reads and shows them first.
    int loadedCount() const { return visible_.count(); }
    // The rows read so far that are not deleted, whatever the filter.
    int storedCount() const;
    bool fetchingRows() const { return reading_; }
    // Reads every row not read yet.
    void fetchAll();
    // The most text and blob bytes the rows of one query may hold in memory; reading beyond it stops
    // with an error naming the query. The default is the most a cached row can address.
    static void setTextLimit(quint64 bytes);
    // Bytes of text and blobs read from the file and held in memory.
    quint64 textBytes() const { return rows().textBytes(); }
    int currentRow() const { return current_.position(); }
    void setCurrentRow(int row);
    void first();
    void next();
    bool eof() const { return current_.position() < 0 || current_.position() >= loadedCount(); }
    QVariant value(int row, int column) const;
    // A column of the current row (or of the row being inserted or edited); throws for an unknown column.
    QVariant field(const QString& column) const;
    // Sets a column of the row being inserted or edited.
    void setField(const QString& column, const QVariant& value);

    State state() const { return current_.state(); }
    // Starts a new row after the last one.
    void insert();
    // Starts a new row shown at visible position `row` (from 0 to the row count); the rows from there
    // move down. Saving writes it like any new row, and the list keeps it where it stands.
    void insertAt(int row);
    void edit();
    void post();
    void cancel();
    // Removes the current row: written at once in direct mode, held otherwise.
    void remove();
    // Posts a pending insert or edit, then writes every held change in one transaction. A change the
    // database refuses is reported with its reason; nothing is written then and every change stays held.
    void save();
    bool hasPendingChanges() const;

    // The row shown at visible position `row` as the file holds it, every column with its type; none for
    // a row not written to the file yet, and for a table kept elsewhere than in the file. Throws when the
    // rows cannot be written back (a view).
    std::optional<RowCopy> copyRow(int row);
    // Shows the row the file holds under `rowid`, written there past this query (a deleted row put back),
    // at visible position `row` (from 0 to the row count) and makes it current; the rows from there move
    // down. Throws, changing nothing, when the file holds no such row.
    void showStored(int row, qint64 rowid);

    // A condition in SQL WHERE syntax over one row; `parameters` are bound to its `?` marks, so text
    // from a user or a file never becomes SQL. Takes effect while the filter is switched on.
    void setFilter(const QString& text, const QVariantList& parameters = {});
    // Sets the filter and switches it on, showing the rows that pass in one reset.
    void filterBy(const QString& text, const QVariantList& parameters = {});
    const QString& filter() const { return filter_.text(); }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

signals:
    void aboutToReset();
    void reset();
    // Rows read in the background are about to be shown at the visible positions first to last.
    void aboutToAppend(int first, int last);
    void appended();
    void rowChanged(int row);
    void currentChanged(int row);

private:
    void requireOpen() const;
    int checkedColumn(const QString& column) const;
    QString tableName() const;
    // The table the rows are written back to by rowid; throws when the SQL text reads no whole table or
    // the table has no rowids.
    QString writableTable() const;
    bool filtering() const { return filtered_ && !filter_.empty(); }
    std::vector<int> visibleRows() const;
    void applyFilter(RowFilter filter, bool on);
    // Where the rows are written back; throws as writableTable() does.
    const TableHome& home() const;
    // Reads back the stored row `row` as the file holds it, once its changes are written.
    void reloadRow(size_t row);
    // Reads every row from the table's home elsewhere than in the file.
    void openElsewhere();
    // Reads the first rows with `read`, inside a reset begun by the caller, and shows them; a failed read
    // leaves the query closed and empty.
    void showAfter(const std::function<void()>& read);
    // The values the row `row` holds now; its version, which no window edits, is the one it was read in.
    QVariantList storedValues(size_t row) const;
    void beginReset();
    void endReset(int current);
    void dropRows();
    // Reads up to `limit` more rows (every one with -1) and shows them.
    void fetch(int limit);
    void fetchInBackground();
    // Reads up to `limit` more rows (every one with -1) without showing them yet.
    void read(int limit);
    // Shows the rows read and not shown yet, telling the views once.
    void showRead();
    const RowStore& rows() const { return shared_->store; }
    // The rows, as this query's own, to be changed.
    RowStore& changeRows();

    QString name_;
    Connection& connection_;
    QString sql_;
    Mode mode_;
    std::unique_ptr<TableHome> home_;
    mutable std::unique_ptr<TableHome> fileHome_;

    bool open_ = false;
    QStringList columns_;
    QStringList declaredTypes_;
    // The rows, shared with the other queries that show the same reading of the same file.
    std::shared_ptr<SharedRows> shared_;
    bool readsRowid_ = false;
    VisibleRows visible_;
    // Rows still arrive: the first `shownRows_` rows of the store are shown, the others not yet.
    bool reading_ = false;
    size_t shownRows_ = 0;
    QElapsedTimer sinceShown_;
    CurrentRow current_;

    RowFilter filter_;
    bool filtered_ = false;
};

}  // namespace werant::data
