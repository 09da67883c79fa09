// The first web page, from starting the process to the page loaded, for the program's browser sheet (its
// engine loaded by that first page) and for a separate plain Qt WebEngine program. Fresh processes,
// interleaved runs. Needs an X display: bench_browser <first_page_ours> <first_page_plain> <engine> [runs]
#include "bench/support/bench_table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

using namespace werant;

namespace {

// Milliseconds from starting `program` to its "shown"; -1 when it never said so.
double firstPage(const QString& program)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, {});
    while (child.waitForReadyRead(60000)) {
        if (child.readAllStandardOutput().contains("shown")) {
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            child.waitForFinished(60000);
            return ms;
        }
    }
    child.kill();
    child.waitForFinished();
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_browser <first_page_ours> <first_page_plain> <engine> [runs]\n");
        return 2;
    }
    const QString ours = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString plain = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    qputenv("WERANT_BROWSER_ENGINE", QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath().toLocal8Bit());
    const int runs = argc > 4 ? QByteArray(argv[4]).toInt() : 9;
    qputenv("QT_QPA_PLATFORM", "xcb");
    // A page of its own, and every other request to a closed loopback port, so nothing leaves the machine.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--proxy-server=http://127.0.0.1:1");
    qputenv("BENCH_PAGE", "data:text/html;charset=utf-8,<title>Strona</title><p>Przetargi na roboty budowlane</p>");

    std::vector<double> oursTimes, plainTimes;
    for (int run = 0; run < runs; ++run) {
        plainTimes.push_back(firstPage(plain));
        oursTimes.push_back(firstPage(ours));
    }
    if (std::count(oursTimes.begin(), oursTimes.end(), -1.0) + std::count(plainTimes.begin(), plainTimes.end(), -1.0)) {
        std::fprintf(stderr, "a page never loaded\n");
        return 1;
    }
    bench::printHeader();
    bench::printSpreads(
        "start to first web page loaded, engine loaded by the page (baseline: plain Qt WebEngine "
        "program)",
        bench::spreadOf(oursTimes), bench::spreadOf(plainTimes), "≤ 1.5");
    return 0;
}
