// The catalogue's first full read as the user meets it, in a fresh process each time: opening `addok`
// and reading every row, beside a bare SQLite C read of every column of the same table, also in a fresh
// process of its own. Each child times its own work, so both pay the first touch of their memory and
// neither pays for starting the process. Interleaved runs: bench_first_read [runs]
// The same children report the memory the catalogue holds: the growth of the process's private memory
// (anonymous resident pages; the file's pages mapped for reading are the system's cache and not counted)
// from before the connection opens to after the last row is read, beside the bytes of text and blobs
// the rows hold.
#include "bench/support/bench_table.h"
#include "bench/support/sqlite_read.h"
#include "data/connection.h"
#include "data/query.h"
#include "tools/demo/demo_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

using namespace werant;

namespace {

double sinceMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The process's anonymous resident memory in bytes.
double privateBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toDouble() * 1024;
    }
    return 0;
}

struct Child {
    double ms = -1;
    double grownBytes = 0;
    double textBytes = 0;
};

int readOurs(const QString& path)
{
    const double before = privateBytes();
    const auto start = std::chrono::steady_clock::now();
    data::Connection connection(QStringLiteral("adConnection1"));
    connection.setDatabase(path);
    connection.connect();
    data::Query addok(QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"),
                      data::Query::Mode::Direct);
    addok.open();
    const int rows = addok.recordCount();
    const double ms = sinceMs(start);
    std::printf("%.3f %.0f %llu\n", ms, privateBytes() - before, static_cast<unsigned long long>(addok.textBytes()));
    return rows > 0 ? 0 : 1;
}

int readBare(const QString& path)
{
    const auto start = std::chrono::steady_clock::now();
    const size_t bytes = bench::sqliteReadAll(path, "select * from dokumenty");
    std::printf("%.3f\n", sinceMs(start));
    return bytes > 0 ? 0 : 1;
}

Child runChild(const QString& self, const QString& mode, const QString& path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--child"), mode, path});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed\n", qPrintable(mode));
        return {};
    }
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    return {figures.value(0).toDouble(), figures.value(1).toDouble(), figures.value(2).toDouble()};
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
        std::vector<double> ours, bare, grown;
        double text = 0;
        for (int run = 0; run < runs; ++run) {
            bare.push_back(runChild(self, QStringLiteral("bare"), path).ms);
            const Child child = runChild(self, QStringLiteral("ours"), path);
            ours.push_back(child.ms);
            grown.push_back(child.grownBytes);
            text = child.textBytes;
        }
        bench::printSpreads("first open of addok and every row read, fresh process, " + std::to_string(documents) +
                                " documents (baseline: SQLite C read, fresh process)",
                            bench::spreadOf(ours), bench::spreadOf(bare), "≤ 1.5");
        bench::printSizes("memory held for the catalogue, " + std::to_string(documents) +
                              " documents: growth of private memory over the first full read, median (baseline: "
                              "bytes of text the rows hold)",
                          bench::spreadOf(grown).median, text, "≤ 1.5");
    }
    return 0;
}
