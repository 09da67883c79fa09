// Start-up as the user meets it: from starting the process to its main window being mapped on the X
// server, watched from outside by map_watch, for the program on a folder of 100,000 documents and for a
// separate minimal Qt Widgets program built with the same flags; and what a 100,000-line category tree
// file adds to that start, beside reading, decoding and splitting the file in a separate small program
// (tree_read, found beside this benchmark). Fresh processes, interleaved runs.
// Needs an X display (scripts/bench runs it under Xvfb): bench_startup <map_watch> <minimal_window>
// <werant> [runs]
#include "bench/support/bench_table.h"
#include "bench/support/category_tree.h"
#include "tools/demo/demo_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace werant;

namespace {

// One start of `program` in `folder`, in milliseconds to its window; -1 when it showed none.
double watchedStart(const QString& watcher, const QString& program, const QString& folder)
{
    QProcess watch;
    watch.setWorkingDirectory(folder);
    watch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    watch.start(watcher, {program});
    if (!watch.waitForFinished(120000) || watch.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ms = watch.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

// The milliseconds tree_read reports for `file`; -1 when it failed.
double treeReadMs(const QString& reader, const QString& file)
{
    QProcess read;
    read.start(reader, {file});
    if (!read.waitForFinished(60000) || read.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ms = read.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

// The program in `folder` started without a category tree file and with a 100,000-line one, in turn;
// each difference of a pair is one figure. The same databases serve both starts: only the tree file
// is moved in and out of place. Returns false when a start showed no window.
bool printTreeFileRow(const QString& watcher, const QString& reader, const QString& program, const QString& folder,
                      int runs)
{
    constexpr int lines = 100000;
    const QString tree = folder + QStringLiteral("/tree.txt");
    const QString aside = folder + QStringLiteral("/tree.large");
    QFile::remove(tree);
    if (!bench::writeCategoryTree(aside, lines))
        return false;
    std::vector<double> without, with, extra, read;
    for (int run = 0; run < runs; ++run) {
        read.push_back(treeReadMs(reader, aside));
        without.push_back(watchedStart(watcher, program, folder));
        QFile::rename(aside, tree);
        with.push_back(watchedStart(watcher, program, folder));
        QFile::rename(tree, aside);
        extra.push_back(with.back() - without.back());
    }
    if (std::count(without.begin(), without.end(), -1.0) + std::count(with.begin(), with.end(), -1.0) +
            std::count(read.begin(), read.end(), -1.0) >
        0)
        return false;
    char figure[400];
    std::snprintf(figure, sizeof figure,
                  "extra start-up of a %d-line tree.txt: start to main window mapped with it minus without it, "
                  "pairs of runs (medians %.1f ms with, %.1f ms without) (baseline: read, decode from Windows-1250 "
                  "and split it in a separate small program, fresh process)",
                  lines, bench::spreadOf(with).median, bench::spreadOf(without).median);
    bench::printSpreads(figure, bench::spreadOf(extra), bench::spreadOf(read), "≤ 2");
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_startup <map_watch> <minimal_window> <werant> [runs]\n");
        return 2;
    }
    // Absolute: each program is started in the program folder.
    const QString watcher = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString minimal = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const int runs = argc > 4 ? QByteArray(argv[4]).toInt() : 15;
    // Both programs show real windows on the X server, whatever platform the caller chose for itself.
    qputenv("QT_QPA_PLATFORM", "xcb");

    bench::printHeader();
    for (int documents : {100000}) {
        // A portable program folder: the program beside its databases, started there.
        QTemporaryDir dir;
        demo::make(dir.path(), documents);
        const QString program = dir.filePath(QStringLiteral("werant"));
        QFile::copy(QString::fromLocal8Bit(argv[3]), program);
        std::vector<double> ours, floor;
        for (int run = 0; run < runs; ++run) {
            floor.push_back(watchedStart(watcher, minimal, dir.path()));
            ours.push_back(watchedStart(watcher, program, dir.path()));
        }
        if (std::count(ours.begin(), ours.end(), -1.0) + std::count(floor.begin(), floor.end(), -1.0) > 0) {
            std::fprintf(stderr, "a start showed no window\n");
            return 1;
        }
        bench::printSpreads(
            "start to main window mapped, " + std::to_string(documents) + " documents (baseline: minimal Qt window)",
            bench::spreadOf(ours), bench::spreadOf(floor), "≤ 1.5");
        const QString reader = QCoreApplication::applicationDirPath() + QStringLiteral("/tree_read");
        if (!printTreeFileRow(watcher, reader, program, dir.path(), runs)) {
            std::fprintf(stderr, "the category tree row failed\n");
            return 1;
        }
    }
    return 0;
}
