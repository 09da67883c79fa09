// The catalogue's first full read as the user meets it, in a fresh process each time: opening `addok`
// and reading every row, beside a bare SQLite C read of every column of the same table, also in a fresh
// process of its own. Each child times its own work, so both pay the first touch of their memory and
// neither pays for starting the process. Interleaved runs: bench_first_read [runs]
#include "bench/support/bench_table.h"
#include "bench/support/sqlite_read.h"
#include "data/connection.h"
#include "data/query.h"
#include "tools/demo/demo_folder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

using namespace werant;

namespace {

double sinceMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int readOurs(const QString& path)
{
    const auto start = std::chrono::steady_clock::now();
    data::Connection connection(QStringLiteral("adConnection1"));
    connection.setDatabase(path);
    connection.connect();
    data::Query addok(QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"),
                      data::Query::Mode::Direct);
    addok.open();
    const int rows = addok.recordCount();
    std::printf("%.3f\n", sinceMs(start));
    return rows > 0 ? 0 : 1;
}

int readBare(const QString& path)
{
    const auto start = std::chrono::steady_clock::now();
    const size_t bytes = bench::sqliteReadAll(path, "select * from dokumenty");
    std::printf("%.3f\n", sinceMs(start));
    return bytes > 0 ? 0 : 1;
}

double childMs(const QString& self, const QString& mode, const QString& path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--child"), mode, path});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed\n", qPrintable(mode));
        return -1;
    }
    return child.readAllStandardOutput().trimmed().toDouble();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        QCoreApplication child(argc, argv);
        const QString path = QString::fromLocal8Bit(argv[3]);
        return QByteArray(argv[2]) == "ours" ? readOurs(path) : readBare(path);
    }
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 15;
    const QString self = QCoreApplication::applicationFilePath();
    bench::printHeader();
    for (int documents : {100000, 1000000}) {
        QTemporaryDir dir;
        demo::make(dir.path(), documents);
        const QString path = dir.filePath(QStringLiteral("trovix.db"));
        std::vector<double> ours, bare;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(childMs(self, QStringLiteral("bare"), path));
            ours.push_back(childMs(self, QStringLiteral("ours"), path));
        }
        bench::printSpreads("first open of addok and every row read, fresh process, " + std::to_string(documents) +
                                " documents (baseline: SQLite C read, fresh process)",
                            bench::spreadOf(ours), bench::spreadOf(bare), "≤ 1.5");
    }
    return 0;
}
