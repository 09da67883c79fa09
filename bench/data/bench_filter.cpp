// Narrowing `addok` by category and searching names without Polish marks over a large `dokumenty`,
// beside SQLite's own LIKE scans of the same table. (The first read is bench_first_read's.)
#include "bench/support/bench_table.h"
#include "bench/support/sqlite_read.h"
#include "data/connection.h"
#include "data/query.h"
#include "tools/demo/demo_folder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace werant;

namespace {

void scan(const QString& path, const char* sql)
{
    if (bench::sqliteReadAll(path, sql) == 0)
        std::fprintf(stderr, "no rows read\n");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    bench::printHeader();
    for (int documents : {10000, 100000, 1000000}) {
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
        const double filter = bench::medianMs(runs, [&] {
            addok.setFiltered(false);
            addok.setFilter(QStringLiteral("LOWER(patch) like ?"), {QStringLiteral("%umowy%")});
            addok.setFiltered(true);
        });
        // The search window with a phrase typed without Polish marks.
        const double plainSearch = bench::medianMs(runs, [&] {
            addok.setFiltered(false);
            addok.setFilter(QStringLiteral("PLAIN(nazwa) like ?"), {QStringLiteral("%swiadectwo%")});
            addok.setFiltered(true);
        });
        connection.close();

        const double likeScan =
            bench::medianMs(runs, [&] { scan(path, "select * from dokumenty where lower(patch) like '%umowy%'"); });
        const double nameScan = bench::medianMs(
            runs, [&] { scan(path, "select * from dokumenty where lower(nazwa) like '%swiadectwo%'"); });
        const std::string size = std::to_string(documents) + " documents";
        bench::printTimes("category filter, " + size, filter, likeScan, "≤ 1.0");
        bench::printTimes("search without Polish marks, " + size, plainSearch, nameScan, "≤ 1.0");
    }
    return 0;
}
