// Narrowing `addok` by category and searching names without Polish marks over a large `dokumenty`,
// beside SQLite's own LIKE scans of the same table finding the same rows. (The first read is
// bench_first_read's; the click with the list redrawn is bench_category_click's.)
#include "bench/support/bench_table.h"
#include "bench/support/sqlite_read.h"
#include "data/connection.h"
#include "data/query.h"
#include "tools/demo/demo_folder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace werant;

namespace {

// SQLite's scan, which must find as many rows as the program's filter did.
void scan(const QString& path, const char* sql, int expected)
{
    size_t found = 0;
    bench::sqliteReadAll(path, sql, &found);
    if (found == 0 || found != size_t(expected))
        std::fprintf(stderr, "%s: %zu rows, the program found %d\n", sql, found, expected);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    bench::printHeader();
    for (int documents : {10000, 100000, 1000000, 3000000}) {
        QTemporaryDir dir;
        demo::make(dir.path(), documents);
        const QString path = dir.filePath(QStringLiteral("trovix.db"));
        const int runs = documents >= 1000000 ? 3 : 7;

        data::Connection connection(QStringLiteral("adConnection1"));
        connection.setDatabase(path);
        connection.connect();
        data::Query addok(QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"),
                          data::Query::Mode::Direct);
        addok.open();
        addok.recordCount();
        // Set in one step, as a category click does; every call filters every row again.
        const double filter = bench::medianMs(
            runs, [&] { addok.filterBy(QStringLiteral("LOWER(patch) like ?"), {QStringLiteral("%umowy%")}); });
        const int categoryRows = addok.recordCount();
        // The search window with a phrase typed without Polish marks: it finds "Świadectwo" and "swiadectwo".
        const double plainSearch = bench::medianMs(
            runs, [&] { addok.filterBy(QStringLiteral("PLAIN(nazwa) like ?"), {QStringLiteral("%swiadectwo%")}); });
        const int searchRows = addok.recordCount();
        connection.close();

        const double likeScan = bench::medianMs(
            runs, [&] { scan(path, "select * from dokumenty where lower(patch) like '%umowy%'", categoryRows); });
        // SQLite's lower() leaves "Ś" as it is: the part after it finds the same documents.
        const double nameScan = bench::medianMs(
            runs, [&] { scan(path, "select * from dokumenty where lower(nazwa) like '%wiadectwo%'", searchRows); });
        const std::string size = std::to_string(documents) + " documents";
        bench::printTimes("category filter, " + size, filter, likeScan, "≤ 1.0");
        bench::printTimes("search without Polish marks, " + size, plainSearch, nameScan, "≤ 1.0");
    }
    return 0;
}
