// A category click on the documents sheet as the user meets it: the click's handler narrows `addok` and
// the list is drawn again, beside sqlite3 counting the same rows with `lower(patch) like`. Both run in
// this process on warm data (the catalogue is open and read, the baseline's connection is open), the
// two categories clicked in turn, the runs interleaved. bench_category_click [runs [documents]]
#include "bench/support/bench_table.h"
#include "catalogue/catalogue_sheet.h"
#include "catalogue/tszukdok.h"
#include "data/fdb.h"
#include "retrieval/retriever.h"
#include "tools/demo/demo_folder.h"
#include "widgets/db_grid.h"

#include <sqlite3.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>

#include <chrono>

using namespace werant;

namespace {

double sinceMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// sqlite3's own count of the rows under a category, on a connection of its own.
class BareCount {
public:
    explicit BareCount(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db_);
        sqlite3_prepare_v2(db_, "select count(*) from dokumenty where lower(patch) like ?", -1, &statement_, nullptr);
    }
    ~BareCount()
    {
        sqlite3_finalize(statement_);
        sqlite3_close(db_);
    }
    int count(const QByteArray& pattern)
    {
        sqlite3_reset(statement_);
        sqlite3_bind_text(statement_, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        return sqlite3_step(statement_) == SQLITE_ROW ? sqlite3_column_int(statement_, 0) : -1;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 15;
    bench::printHeader();
    const std::vector<int> sizes =
        argc > 2 ? std::vector<int>{QByteArray(argv[2]).toInt()} : std::vector<int>{10000, 100000, 1000000, 3000000};
    for (int documents : sizes) {
        QTemporaryDir dir;
        demo::make(dir.path(), documents);
        data::Tfdb fdb(dir.path());
        fdb.connectDocuments(QStringLiteral("trovix.db"));
        fdb.addok.open();
        fdb.addok.recordCount();
        documents::Tszukdok szukdok;
        documents::Retriever retriever(
            dir.path(), [] { return QString(); }, nullptr);
        documents::CatalogueSheet sheet(fdb, szukdok, retriever, {});
        sheet.resize(1280, 800);
        sheet.loadCategoryTree(dir.filePath(QStringLiteral("tree.txt")));
        sheet.show();
        QApplication::processEvents();
        QWidget* list = sheet.DBGrid2()->viewport();
        BareCount bare(dir.filePath(QStringLiteral("trovix.db")));

        const QStringList categories{QStringLiteral("Umowy"), QStringLiteral("Kadry")};
        std::vector<double> ours, baseline;
        int shown = 0, counted = 0;
        for (int run = 0; run < runs; ++run) {
            const QString& category = categories[run % categories.size()];
            QAbstractItemModel* tree = sheet.TreeView2()->model();
            const QModelIndex node =
                tree->match(tree->index(0, 0), Qt::DisplayRole, category, 1, Qt::MatchExactly | Qt::MatchRecursive)
                    .value(0);
            if (!node.isValid()) {
                std::fprintf(stderr, "no category %s\n", qPrintable(category));
                return 1;
            }
            sheet.TreeView2()->setCurrentIndex(node);
            // The event loop runs between two clicks of a user.
            QApplication::processEvents();
            auto start = std::chrono::steady_clock::now();
            sheet.TreeView2Click();
            list->repaint();
            ours.push_back(sinceMs(start));
            shown = fdb.addok.recordCount();

            start = std::chrono::steady_clock::now();
            counted = bare.count("%" + category.toLower().toUtf8() + "%");
            baseline.push_back(sinceMs(start));
            if (shown != counted)
                std::fprintf(stderr, "%s: %d rows shown, %d counted\n", qPrintable(category), shown, counted);
        }
        bench::printSpreads("category click, " + std::to_string(documents) +
                                " documents, list redrawn (in-process, warm; baseline: sqlite3's count(*) where "
                                "lower(patch) like, in-process, warm)",
                            bench::spreadOf(ours), bench::spreadOf(baseline), "≤ 1.0");
    }
    return 0;
}
