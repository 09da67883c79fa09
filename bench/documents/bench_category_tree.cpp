// Loading a 100,000-line category file, beside reading and splitting the same file into lines.
#include "bench/support/bench_table.h"
#include "data/fdb.h"
#include "documents/catalogue_sheet.h"
#include "documents/category_tree_file.h"
#include "documents/retriever.h"
#include "documents/tszukdok.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace werant;

namespace {

// Best of several runs, in milliseconds.
double best(int runs, const std::function<void()>& work)
{
    double result = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        result = std::min(result, timer.nsecsElapsed() / 1e6);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tree.txt"));
    {
        // Categories four levels deep with Polish names, in Windows-1250 like the real files.
        QByteArray text = "\xEF\xBB\xBF";
        for (int line = 0; line < 100000; ++line) {
            const int level = line % 4;
            text +=
                QByteArray(level, '\t') + "Kategoria \xC5\x9Bwiadectwa i umowy nr " + QByteArray::number(line) + "\r\n";
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(text);
    }

    std::size_t sink = 0;
    const double baseline = best(7, [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QString text = QString::fromUtf8(file.readAll());
        sink += text.split(QStringLiteral("\r\n")).size();
    });
    const double parse = best(7, [&] { sink += documents::CategoryTreeFile::read(path).nodes().size(); });

    data::Tfdb fdb(dir.path());
    documents::Tszukdok szukdok;
    documents::Retriever retriever(
        dir.path(), [] { return QString(); }, nullptr);
    // The program loads the tree once, into an empty view: each run gets a fresh sheet.
    double load = 1e300;
    for (int run = 0; run < 5; ++run) {
        documents::CatalogueSheet sheet(fdb, szukdok, retriever, {});
        sheet.show();
        QElapsedTimer timer;
        timer.start();
        sheet.loadCategoryTree(path);
        load = std::min(load, timer.nsecsElapsed() / 1e6);
        sink += sheet.TreeView2()->topLevelItemCount();
    }

    // Baseline: read the file, decode it and split it into lines.
    bench::printHeader();
    bench::printTimes("category file, 100,000 lines: read and build the node list", parse, baseline, "≤ 2");
    bench::printTimes("category file, 100,000 lines: load into an empty TreeView2", load, baseline, "≤ 2");
    if (sink == 0)
        std::fprintf(stderr, "nothing was read\n");
    return 0;
}
