// The downloads tree over a 20,000-folder tree: the folder walk alone and the whole rebuild of the
// sheet's tree, each beside a bare recursive walk of the same tree (the standard library's iterator).
#include "bench/support/bench_table.h"
#include "downloads/downloads_sheet.h"
#include "downloads/folder_walk.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// 20 folders, 20 in each, 49 in each of those: 20,020 folders, with a file in every middle one.
int makeTree(const QString& root)
{
    int folders = 0;
    for (int top = 0; top < 20; ++top) {
        for (int middle = 0; middle < 20; ++middle) {
            const QString middlePath = QStringLiteral("%1/Kategoria %2/Podkategoria %3").arg(root).arg(top).arg(middle);
            for (int leaf = 0; leaf < 49; ++leaf)
                QDir().mkpath(QStringLiteral("%1/Rok %2").arg(middlePath).arg(2000 + leaf));
            QFile file(middlePath + QStringLiteral("/dokument.pdf"));
            file.open(QIODevice::WriteOnly);
            folders += 49 + 1;
        }
        ++folders;
    }
    return folders;
}

std::size_t bareWalk(const QString& root)
{
    std::size_t folders = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(QFile::encodeName(root).toStdString(), error), end; it != end;
         it.increment(error)) {
        if (it->is_directory(error))
            ++folders;
    }
    return folders;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir program;
    const QString downloads = program.filePath(QStringLiteral("Pobrane"));
    const int folders = makeTree(downloads);
    std::printf("%d folders in %s\n\n", folders, qPrintable(downloads));

    werant::documents::DownloadsSheet sheet(program.path(), [](int) {});
    const int runs = 15;
    std::size_t counted = 0;
    qsizetype walked = 0;
    int drawn = 0;
    // Warm the file system's caches so every figure reads the same cached tree.
    bareWalk(downloads);

    // The three take turns, so a change in the machine's load falls on all of them alike.
    std::vector<double> bare, walk, rebuild;
    for (int run = 0; run < runs; ++run) {
        bare.push_back(werant::bench::medianMs(1, [&] { counted = bareWalk(downloads); }));
        walk.push_back(werant::bench::medianMs(1, [&] { walked = werant::documents::walkFolders(downloads).size(); }));
        rebuild.push_back(werant::bench::medianMs(1, [&] {
            sheet.Button5Click();
            drawn = sheet.findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItemCount();
        }));
    }

    werant::bench::printHeader();
    werant::bench::printTimes("folder walk (GetDirectories2's pass)", median(walk), median(bare), "at most 1.5");
    werant::bench::printTimes("tree rebuild with its nodes (Button5Click)", median(rebuild), median(bare), "informs");
    std::printf("\nbare walk counted %zu folders, ours %lld, %d top-level nodes\n", counted, qlonglong(walked), drawn);
    return 0;
}
