// Program start to the first shown window on a program folder with many documents, beside the start of
// an empty Qt Widgets window, each in a fresh process: bench_startup [runs]
#include "app/application.h"
#include "app/program.h"
#include "bench/support/bench_table.h"
#include "common/edition.h"
#include "tools/demo/demo_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace werant;

namespace {

// Runs inside a child: shows the window, waits until it is on screen, and ends.
int showAndExit(int argc, char** argv, const QString& mode, const QString& folder)
{
    Application application(argc, argv);
    if (mode == QLatin1String("empty")) {
        QWidget window;
        window.showMaximized();
        return QTest::qWaitForWindowExposed(&window) ? 0 : 1;
    }
    QDir::setCurrent(folder);
    Program program(folder, edition::buildTitle());
    program.gl.showMaximized();
    return QTest::qWaitForWindowExposed(&program.gl) && program.fdb.adwin.isOpen() ? 0 : 1;
}

double childMs(const QString& self, const QStringList& arguments, int runs)
{
    return bench::medianMs(runs, [&] {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, arguments);
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            std::fprintf(stderr, "child %s failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return showAndExit(argc, argv, QString::fromLocal8Bit(argv[2]),
                           QString::fromLocal8Bit(argc > 3 ? argv[3] : ""));

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    const QString self = QCoreApplication::applicationFilePath();
    bench::printHeader();
    for (int documents : {10000, 100000, 1000000}) {
        QTemporaryDir dir;
        demo::make(dir.path(), documents);
        const double empty = childMs(self, {QStringLiteral("--child"), QStringLiteral("empty")}, runs);
        const double ours = childMs(self, {QStringLiteral("--child"), QStringLiteral("program"), dir.path()}, runs);
        bench::printTimes("start to first shown window, " + std::to_string(documents) + " documents", ours, empty,
                          "≤ 1.5");
    }
    return 0;
}
