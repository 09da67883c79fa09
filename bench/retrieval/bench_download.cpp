// Downloading a 1 GiB file from a loopback server through the Downloader, beside curl fetching the
// same file from the same server; with the growth of our peak memory and the longest pause of the
// event loop (the window's, in the program) while it runs.
#include "retrieval/downloader.h"
#include "support/http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace werant;

namespace {

constexpr qint64 fileSize = qint64(1) << 30;

qint64 statusKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--serve") == 0) {
        test::HttpServer server;
        test::HttpServer::Response response;
        response.file = QString::fromLocal8Bit(argv[2]);
        server.serve(QStringLiteral("/trovix/duzy.bin"), response);
        std::printf("%s\n", qPrintable(server.url().toString()));
        std::fflush(stdout);
        return application.exec();
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(4 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 + 7);
        for (qint64 written = 0; written < fileSize; written += block.size())
            file.write(block);
    }

    // The server runs in a process of its own (this program, started again), so curl and we are
    // measured alike: each a client process beside the same server.
    QProcess serverProcess;
    serverProcess.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), source});
    if (!serverProcess.waitForReadyRead(10000))
        return 1;
    const QString url = QString::fromUtf8(serverProcess.readLine().trimmed()) + QStringLiteral("/trovix/duzy.bin");

    const int runs = 3;
    double curlBest = 1e300, curlSyncedBest = 1e300, oursBest = 1e300;
    qint64 growthWorst = 0;
    double longestPauseWorst = 0;
    bool ok = true;
    for (int run = 0; run < runs; ++run) {
        const QString curlOut = dir.filePath(QStringLiteral("curl.bin"));
        QElapsedTimer timer;
        timer.start();
        const int curl =
            QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), curlOut, url});
        curlBest = std::min(curlBest, timer.nsecsElapsed() / 1e9);
        // Our downloader makes the file durable (fdatasync) before renaming it into place; curl does
        // not, so the like-for-like figure adds a sync of curl's file.
        QProcess::execute(QStringLiteral("sync"), {curlOut});
        curlSyncedBest = std::min(curlSyncedBest, timer.nsecsElapsed() / 1e9);
        ok = ok && curl == 0 && QFile(curlOut).size() == fileSize;
        QFile::remove(curlOut);

        documents::Downloader downloader;
        QEventLoop loop;
        QObject::connect(&downloader, &documents::Downloader::finished, &loop, &QEventLoop::quit);
        QObject::connect(&downloader, &documents::Downloader::failed, &loop, [&](const QString& reason) {
            std::printf("failed: %s\n", qPrintable(reason));
            ok = false;
            loop.quit();
        });
        // The transfer runs on the event loop of the window's thread: a timer shows how long that loop
        // is ever kept from other work.
        QTimer tick;
        QElapsedTimer sinceTick;
        qint64 longestGapNs = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        tick.start(5);
        sinceTick.start();
        resetPeak();
        const qint64 before = statusKib("VmRSS:");
        timer.restart();
        downloader.start({QUrl(url), dir.filePath(QStringLiteral("Pobrane")), {}, {}});
        loop.exec();
        tick.stop();
        longestPauseWorst = std::max(longestPauseWorst, longestGapNs / 1e6);
        oursBest = std::min(oursBest, timer.nsecsElapsed() / 1e9);
        growthWorst = std::max(growthWorst, statusKib("VmHWM:") - before);
        ok = ok &&
             QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), source, downloader.targetFile()}) == 0;
        QFile::remove(downloader.targetFile());
    }

    const double mib = double(fileSize) / (1024 * 1024);
    // Throughput is better when higher: the ratio is ours / curl's, aim at least 0.9.
    std::printf("| figure | ours | baseline | ratio | aim |\n|---|---|---|---|---|\n");
    std::printf("| 1 GiB over loopback, best of %d (baseline: curl -o) | %.1f MiB/s | %.1f MiB/s | %.2f | ≥ 0.9 |\n",
                runs, mib / oursBest, mib / curlBest, curlBest / oursBest);
    std::printf("| the same, baseline curl -o and a sync of its file | %.1f MiB/s | %.1f MiB/s | %.2f | ≥ 0.9 |\n",
                mib / oursBest, mib / curlSyncedBest, curlSyncedBest / oursBest);
    std::printf("| peak memory growth during the download | %.1f MiB | | | < 64 MiB |\n", growthWorst / 1024.0);
    std::printf(
        "| longest pause of the window's event loop during the download (timer every 5 ms) | %.0f ms | | "
        "| < 100 ms |\n",
        longestPauseWorst);
    std::printf("| file complete, byte for byte | %s | | | yes |\n", ok ? "yes" : "NO");
    serverProcess.kill();
    serverProcess.waitForFinished();
    return 0;
}
