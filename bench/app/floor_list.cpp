// The floors for the catalogue at start, each in a fresh process and watched from outside like the
// program: a maximised window that, once shown, reads every row of `dokumenty` from trovix.db in the
// working folder with the bare SQLite C API into one packed block of bytes (`read`), and the same with a
// plain QTableView over those rows (`view`). floor_list read|view
#include <sqlite3.h>
#include <QAbstractTableModel>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTableView>
#include <QTimer>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Every cell of every row as text, one after another, with where each row starts.
struct PackedRows {
    int columns = 0;
    std::vector<char> bytes;
    std::vector<size_t> starts;

    // The cell `column` of row `row`: each cell is its length in four bytes, then its bytes.
    QString cell(size_t row, int column) const
    {
        const char* at = bytes.data() + starts[row];
        quint32 size = 0;
        for (int skipped = 0;; ++skipped) {
            std::memcpy(&size, at, sizeof size);
            at += sizeof size;
            if (skipped == column)
                return QString::fromUtf8(at, qsizetype(size));
            at += size;
        }
    }
};

PackedRows readAll(const char* path)
{
    PackedRows rows;
    sqlite3* db = nullptr;
    sqlite3_open(path, &db);
    sqlite3_stmt* statement = nullptr;
    // Room taken at once, as large as the file and the largest rowid, so nothing grows by copies.
    sqlite3_prepare_v2(db, "select page_count * page_size from pragma_page_count(), pragma_page_size()", -1, &statement,
                       nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW)
        rows.bytes.reserve(size_t(sqlite3_column_int64(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "select max(rowid) from dokumenty", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW)
        rows.starts.reserve(size_t(sqlite3_column_int64(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "select * from dokumenty", -1, &statement, nullptr);
    rows.columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        rows.starts.push_back(rows.bytes.size());
        for (int column = 0; column < rows.columns; ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            const quint32 size = quint32(sqlite3_column_bytes(statement, column));
            const char* head = reinterpret_cast<const char*>(&size);
            rows.bytes.insert(rows.bytes.end(), head, head + sizeof size);
            if (size > 0)
                rows.bytes.insert(rows.bytes.end(), text, text + size);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

class RowsModel : public QAbstractTableModel {
public:
    explicit RowsModel(const PackedRows& rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows_.starts.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.columns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return rows_.cell(size_t(index.row()), index.column());
    }

private:
    const PackedRows& rows_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const bool view = argc > 1 && std::strcmp(argv[1], "view") == 0;
    QMainWindow window;
    auto* count = new QLabel(&window);
    window.setCentralWidget(count);
    PackedRows rows;
    std::unique_ptr<RowsModel> model;
    window.showMaximized();
    QTimer::singleShot(0, &window, [&] {
        rows = readAll("trovix.db");
        if (view) {
            model = std::make_unique<RowsModel>(rows);
            auto* table = new QTableView(&window);
            table->setModel(model.get());
            window.setCentralWidget(table);
        } else {
            count->setText(QString::number(rows.starts.size()));
        }
    });
    return QApplication::exec();
}
