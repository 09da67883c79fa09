// Start-up as the user meets it: from starting the process to its main window being mapped on the X
// server, watched from outside by map_watch, for the program on a folder of 100,000 documents and for a
// separate minimal Qt Widgets program built with the same flags. Fresh processes, interleaved runs.
// Needs an X display (scripts/bench runs it under Xvfb): bench_startup <map_watch> <minimal_window>
// <werant> [runs]
#include "bench/support/bench_table.h"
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
    }
    return 0;
}
