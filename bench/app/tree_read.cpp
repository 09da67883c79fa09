// The floor for loading a category tree file, in a fresh process: read the file, decode it from
// Windows-1250 as the program does and split it into lines. tree_read <file> prints the milliseconds
// that took, timed inside the process, so its own start is not counted.
#include "catalogue/category_tree_file.h"

#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tree_read <file>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QString text = werant::documents::CategoryTreeFile::decodeWindows1250(file.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.2f\n", ms);
    std::fprintf(stderr, "%lld lines\n", static_cast<long long>(lines.size()));
    return 0;
}
