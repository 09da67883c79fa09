// The ribbon's close button ends the program at once while a document downloads, and the download
// leaves nothing behind. The program runs as a process of its own (this test, started again with
// "--program"), with its real windows, and is driven through its controls; the slow document server
// runs in the test.
#include "app/application.h"
#include "app/program.h"
#include "links/browser_sheet.h"
#include "retrieval/downloader.h"
#include "retrieval/retriever.h"
#include "support/http_server.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/ribbon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace werant;

namespace {

// The program on `folder`, as main() makes it; once the window is up, a double-click on the first
// document, then, while it downloads, a click on the close button. Returns the program's exit code.
int runProgram(int argc, char** argv, const QString& folder)
{
    links::BrowserSheet::prepareApplication();
    Application application(argc, argv);
    Program program(folder, QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
    program.gl.showMaximized();
    auto* driver = new QTimer(&application);
    int step = 0;
    QObject::connect(driver, &QTimer::timeout, &application, [&] {
        auto* grid = program.gl.findChild<QAbstractItemView*>(QStringLiteral("DBGrid2"));
        if (step == 0 && grid && grid->isVisible() && grid->model()->rowCount() > 0) {
            const QRect row = grid->visualRect(grid->model()->index(0, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row.center());
            step = 1;
        } else if (step == 1 && program.gl.findChild<documents::Downloader*>()->received() > 0) {
            std::printf("downloading\n");
            std::fflush(stdout);
            QTest::mouseClick(program.gl.AdvToolBarPager1()->findChild<QToolButton*>(QStringLiteral("CloseButton")),
                              Qt::LeftButton);
            step = 2;
        }
    });
    driver->start(50);
    const int code = Application::exec();
    std::printf("ended\n");
    return code;
}

}  // namespace

class CloseWhileDownloadingTest : public QObject {
    Q_OBJECT

private slots:
    void closeButtonEndsTheProgramAndLeavesNothing()
    {
        QTemporaryDir dir;
        demo::make(dir.path());
        test::HttpServer http;
        // Whatever the first document is, it comes slowly: 2 MB in pieces of 4 KiB every 10 ms.
        test::HttpServer::Response slow;
        slow.behaviour = test::HttpServer::Behaviour::Slow;
        slow.body = QByteArray(2 * 1024 * 1024, 's');
        slow.pieceSize = 4096;
        slow.pieceDelayMs = 10;
        connect(&http, &test::HttpServer::requestReceived, this, [&](const test::HttpServer::Request& request) {
            http.serve(QUrl::fromPercentEncoding(request.target), slow);
        });

        for (int attempt = 1; attempt <= 5; ++attempt) {
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("WERANT_DOCUMENT_SERVER"), http.url().toString());
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            program.setProcessEnvironment(environment);
            program.setWorkingDirectory(dir.path());
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program"), dir.path()});
            QVERIFY(program.waitForStarted());
            const bool ended = QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 30000);
            if (!ended) {
                program.kill();
                program.waitForFinished();
            }
            QVERIFY2(ended, qPrintable(QStringLiteral("attempt %1: the program did not end").arg(attempt)));
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
            QCOMPARE(program.readAllStandardOutput(), QByteArray("downloading\nended\n"));
            QStringList left;
            QDirIterator it(dir.filePath(QStringLiteral("Pobrane")),
                            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
                left.append(it.next());
            QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Pobrane"))));
        }
        QVERIFY(http.requests().size() >= 5);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv, QString::fromLocal8Bit(argv[2]));
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    CloseWhileDownloadingTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_close_while_downloading.moc"
