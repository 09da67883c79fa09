// Start-up as the user meets it, watched from outside by map_watch: from starting the process to its
// main window being mapped on the X server and to the window going quiet with every row of the catalogue
// in its list, with the peak memory, how often the window drew and the longest wait of its event loop on
// the way; for the program on folders of 10,000 up to 3,000,000 documents, beside separate small programs
// built with the same flags: a minimal Qt Widgets window, and a window that reads every row with the
// bare SQLite C API (floor_list, found beside this benchmark; alone and with a plain QTableView). And
// what a 100,000-line category tree file adds to the start, beside reading, decoding and splitting the
// file in a separate small program (tree_read). Fresh processes, interleaved runs.
// Needs an X display (scripts/bench runs it under Xvfb):
// bench_startup <map_watch> <minimal_window> <werant> [runs [growth.tsv [documents...]]]
// The growth file gets one line per folder size: documents, then the medians of ours and the floor's
// time to quiet (ms) and peak memory (MiB).
#include "bench/support/bench_table.h"
#include "bench/support/category_tree.h"
#include "tools/demo/demo_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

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

// A window left alone this long after its last drawing counts as quiet.
constexpr int quietMs = 1500;

// What map_watch --quiet saw of one start.
struct Settled {
    double mapped = -1;
    double quiet = -1;
    double drawings = 0;
    double peakMib = 0;
    double longestWaitMs = 0;
};

// One start of `program` (with `arguments`) in `folder`, watched until its window is quiet; none when it
// showed no window or never went quiet.
std::optional<Settled> settledStart(const QString& watcher, const QString& program, const QStringList& arguments,
                                    const QString& folder)
{
    QProcess watch;
    watch.setWorkingDirectory(folder);
    watch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    watch.start(watcher, QStringList{QStringLiteral("--quiet"), QString::number(quietMs), program} + arguments);
    if (!watch.waitForFinished(180000) || watch.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = watch.readAllStandardOutput().simplified().split(' ');
    if (fields.size() != 5)
        return std::nullopt;
    return Settled{fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble() / 1024,
                   fields[4].toDouble()};
}

// One field of every start.
std::vector<double> fieldOf(const std::vector<Settled>& starts, double Settled::*field)
{
    std::vector<double> values;
    for (const Settled& start : starts)
        values.push_back(start.*field);
    return values;
}

// A row whose figures are not times: medians with min–max, `unit` after each.
void printAmounts(const std::string& figure, const bench::Spread& ours, const bench::Spread& baseline, const char* unit,
                  const std::string& aim)
{
    std::printf("| %s | %.0f%s (%.0f–%.0f) | %.0f%s (%.0f–%.0f) | %.2f | %s |\n", figure.c_str(), ours.median, unit,
                ours.min, ours.max, baseline.median, unit, baseline.min, baseline.max,
                baseline.median > 0 ? ours.median / baseline.median : 0.0, aim.c_str());
    std::fflush(stdout);
}

// The program, the minimal window and both floors started in `folder` of `documents` documents, in
// turn, `runs` times; prints their rows and adds a line to `growth`. False when a start failed.
bool printSettledRows(const QString& watcher, const QString& minimal, const QString& program, const QString& folder,
                      int documents, int runs, QFile& growth)
{
    const QString floorList = QCoreApplication::applicationDirPath() + QStringLiteral("/floor_list");
    std::vector<Settled> ours, bare, table;
    std::vector<double> window;
    for (int run = 0; run < runs; ++run) {
        window.push_back(watchedStart(watcher, minimal, folder));
        const auto floorRead = settledStart(watcher, floorList, {QStringLiteral("read")}, folder);
        const auto floorView = settledStart(watcher, floorList, {QStringLiteral("view")}, folder);
        const auto werant = settledStart(watcher, program, {}, folder);
        if (window.back() < 0 || !floorRead || !floorView || !werant)
            return false;
        bare.push_back(*floorRead);
        table.push_back(*floorView);
        ours.push_back(*werant);
    }
    const std::string size = std::to_string(documents) + " documents";
    bench::printSpreads("start to main window mapped, " + size + " (baseline: minimal Qt window)",
                        bench::spreadOf(fieldOf(ours, &Settled::mapped)), bench::spreadOf(window), "≤ 1.5");
    const bench::Spread quiet = bench::spreadOf(fieldOf(ours, &Settled::quiet));
    const bench::Spread bareQuiet = bench::spreadOf(fieldOf(bare, &Settled::quiet));
    bench::printSpreads("start until the window is quiet with every row in the list, " + size +
                            " (baseline: a window and a bare SQLite read of every row, fresh process)",
                        quiet, bareQuiet, "≤ 1.3");
    bench::printSpreads("the same, " + size + " (baseline: that read shown in a plain QTableView)", quiet,
                        bench::spreadOf(fieldOf(table, &Settled::quiet)), "informs");
    const bench::Spread peak = bench::spreadOf(fieldOf(ours, &Settled::peakMib));
    const bench::Spread barePeak = bench::spreadOf(fieldOf(bare, &Settled::peakMib));
    printAmounts("peak memory (VmHWM), " + size + " (baseline: the window and bare read holding the rows)", peak,
                 barePeak, " MiB", "≤ 1.3");
    printAmounts("peak memory (VmHWM), " + size + " (baseline: that read shown in a plain QTableView)", peak,
                 bench::spreadOf(fieldOf(table, &Settled::peakMib)), " MiB", "informs");
    printAmounts("times the window drew until quiet, " + size + " (baseline: the plain QTableView)",
                 bench::spreadOf(fieldOf(ours, &Settled::drawings)),
                 bench::spreadOf(fieldOf(table, &Settled::drawings)), "", "informs");
    printAmounts("longest wait of the event loop for input while rows arrive (ping answer), " + size +
                     " (baseline: the plain QTableView, which reads before it answers)",
                 bench::spreadOf(fieldOf(ours, &Settled::longestWaitMs)),
                 bench::spreadOf(fieldOf(table, &Settled::longestWaitMs)), " ms", "≤ 50 ms");
    if (!growth.isOpen())
        return true;
    growth.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                     .arg(documents)
                     .arg(quiet.median, 0, 'f', 1)
                     .arg(bareQuiet.median, 0, 'f', 1)
                     .arg(peak.median, 0, 'f', 1)
                     .arg(barePeak.median, 0, 'f', 1)
                     .toUtf8());
    growth.flush();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: bench_startup <map_watch> <minimal_window> <werant> [runs [growth.tsv [documents...]]]\n");
        return 2;
    }
    // Absolute: each program is started in the program folder.
    const QString watcher = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString minimal = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const int runs = argc > 4 ? QByteArray(argv[4]).toInt() : 15;
    // Both programs show real windows on the X server, whatever platform the caller chose for itself.
    qputenv("QT_QPA_PLATFORM", "xcb");

    QFile growth(argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString());
    if (argc > 5 && !growth.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[5]);
        return 2;
    }
    std::vector<int> sizes;
    for (int arg = 6; arg < argc; ++arg)
        sizes.push_back(QByteArray(argv[arg]).toInt());
    if (sizes.empty())
        sizes = {10000, 100000, 1000000, 3000000};

    bench::printHeader();
    for (int documents : sizes) {
        // A portable program folder: the program beside its databases, started there.
        QTemporaryDir dir;
        demo::make(dir.path(), documents);
        const QString program = dir.filePath(QStringLiteral("werant"));
        QFile::copy(QString::fromLocal8Bit(argv[3]), program);
        if (!printSettledRows(watcher, minimal, program, dir.path(), documents, runs, growth)) {
            std::fprintf(stderr, "a start showed no window or never went quiet\n");
            return 1;
        }
        if (documents != 100000)
            continue;
        const QString reader = QCoreApplication::applicationDirPath() + QStringLiteral("/tree_read");
        if (!printTreeFileRow(watcher, reader, program, dir.path(), runs)) {
            std::fprintf(stderr, "the category tree row failed\n");
            return 1;
        }
    }
    return 0;
}
