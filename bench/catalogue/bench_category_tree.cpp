// The category tree file's load split into its parts, in one process and warm: parsing the file into
// nodes, and the whole load into a shown sheet with the view's first layout, each beside reading,
// decoding and splitting the same file in the same process. What the file adds to start-up, in fresh
// processes, is bench_startup's row; these rows show where that time goes. Freed memory is kept for
// reuse, so no run pays for page faults another run did not pay for.
#include "bench/support/bench_table.h"
#include "bench/support/category_tree.h"
#include "catalogue/catalogue_sheet.h"
#include "catalogue/category_tree_file.h"
#include "catalogue/tszukdok.h"
#include "data/fdb.h"
#include "retrieval/retriever.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <malloc.h>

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
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tree.txt"));
    if (!bench::writeCategoryTree(path, 100000))
        return 1;

    std::size_t sink = 0;
    const double baseline = best(7, [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QString text = documents::CategoryTreeFile::decodeWindows1250(file.readAll());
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
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        sheet.loadCategoryTree(path);
        // The view lays its rows out and paints them when events are next handled.
        QApplication::processEvents();
        load = std::min(load, timer.nsecsElapsed() / 1e6);
        sink += size_t(sheet.TreeView2()->model()->rowCount());
    }

    bench::printHeader();
    bench::printTimes(
        "category file, 100,000 lines, in process, warm: read and build the node list (baseline: read, "
        "decode from Windows-1250 and split into lines, same process)",
        parse, baseline, "informs");
    bench::printTimes(
        "category file, 100,000 lines, in process, warm: load into a shown TreeView2 and lay it out "
        "(baseline as above)",
        load, baseline, "informs");
    if (sink == 0)
        std::fprintf(stderr, "nothing was read\n");
    return 0;
}
