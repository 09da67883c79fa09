// A second start on a program folder in use: the running program's window comes to the front and the
// second start ends without a word; only when the running program does not answer is the user told.
// Every case runs the real program binary, beside the program (or a stand-in holding the folder) run
// by the test.
#include "app/application.h"
#include "app/program.h"
#include "app/program_channel.h"
#include "app/program_folder.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

using namespace werant;

namespace {

const QString alreadyRunning = QStringLiteral("Program jest już uruchomiony w folderze");
const QString broughtToFront = QStringLiteral("okno programu przeniesione na wierzch");

}  // namespace

class SecondStartTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QTemporaryDir home;  // the started programs' settings and log
    QString folder;

    // The real program on the demo folder, offscreen.
    std::unique_ptr<QProcess> run()
    {
        auto werant = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("WERANT_UPDATE_SERVER"), QStringLiteral("http://127.0.0.1:1"));
        werant->setProcessEnvironment(environment);
        werant->start(QStringLiteral(WERANT_PROGRAM), {QStringLiteral("--program-folder"), folder});
        return werant;
    }

    static void end(QProcess& werant)
    {
        werant.kill();
        werant.waitForFinished(10000);
    }

    // Starts a second program on the folder and waits until it has ended with `exitCode`; what it wrote
    // on its error output goes to `said`.
    void secondStart(int exitCode, QString& said)
    {
        std::unique_ptr<QProcess> second = run();
        // The first program answers from this process in some cases: its events go on meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 60000);
        said = QString::fromLocal8Bit(second->readAllStandardError());
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QVERIFY2(second->exitCode() == exitCode, qPrintable(said));
    }

private slots:
    void initTestCase()
    {
        folder = dir.filePath(QStringLiteral("Werant"));
        demo::make(folder);
    }

    void aSecondStartBringsTheRunningProgramsWindowToTheFront()
    {
        std::unique_ptr<QProcess> first = run();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ProgramChannel::socketPath(folder)), 60000);
        QString firstSaid, error;
        secondStart(0, error);
        QVERIFY2(!error.contains(alreadyRunning), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(
            (firstSaid += QString::fromLocal8Bit(first->readAllStandardError())).contains(broughtToFront), 10000);
        QCOMPARE(first->state(), QProcess::Running);

        // Killed, the program leaves its lock and its socket behind; the next start takes both over
        // and is brought to the front in its turn.
        end(*first);
        QVERIFY(QFileInfo::exists(ProgramChannel::socketPath(folder)));
        std::unique_ptr<QProcess> next = run();
        QTRY_VERIFY_WITH_TIMEOUT(ProgramChannel::askToBringToFront(folder, 1000), 60000);
        secondStart(0, error);
        QVERIFY2(!error.contains(alreadyRunning), qPrintable(error));
        QCOMPARE(next->state(), QProcess::Running);
        end(*next);
    }

    void theMinimisedWindowComesBackAndIsActive()
    {
        test::MessageRecorder messages;
        ProgramFolderLock lock(folder);
        QVERIFY(lock.acquired());
        Program program(folder, QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
        program.gl.showMinimized();
        QVERIFY(program.gl.isMinimized());
        const ProgramChannel channel(folder, [&program] { return program.gl.bringToFront(); });
        QVERIFY(channel.listening());
        QString error;
        secondStart(0, error);
        QVERIFY2(!error.contains(alreadyRunning), qPrintable(error));
        QVERIFY(!program.gl.isMinimized());
        QVERIFY(program.gl.isVisible());
        QTRY_VERIFY(program.gl.isActiveWindow());
    }

    void aRunningProgramThatCannotBringItsWindowUpIsNamedInAMessage_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("nothing listens") << "none";
        QTest::newRow("the window cannot be shown") << "not shown";
        QTest::newRow("no answer comes") << "silent";
    }
    void aRunningProgramThatCannotBringItsWindowUpIsNamedInAMessage()
    {
        QFETCH(QString, answer);
        ProgramFolderLock lock(folder);
        QVERIFY(lock.acquired());
        std::unique_ptr<ProgramChannel> channel;
        QLocalServer silent;
        if (answer == QLatin1String("not shown"))
            channel = std::make_unique<ProgramChannel>(folder, [] { return false; });
        if (answer == QLatin1String("silent")) {
            QLocalServer::removeServer(ProgramChannel::socketPath(folder));
            QVERIFY(silent.listen(ProgramChannel::socketPath(folder)));
        }
        // The message box of the second start waits for the user: what it says is on its error output too.
        std::unique_ptr<QProcess> second = run();
        QString said;
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += QString::fromLocal8Bit(second->readAllStandardError())).contains(alreadyRunning), 60000);
        QVERIFY2(said.contains(folder), qPrintable(said));
        end(*second);
    }

    void theSameFolderByAnyPathIsOneSocket()
    {
        QVERIFY(QFile::link(folder, dir.filePath(QStringLiteral("skrót"))));
        const QString socket = ProgramChannel::socketPath(folder);
        QCOMPARE(ProgramChannel::socketPath(dir.filePath(QStringLiteral("skrót"))), socket);
        QCOMPARE(ProgramChannel::socketPath(folder + QStringLiteral("/../Werant/")), socket);
        QVERIFY(ProgramChannel::socketPath(dir.path()) != socket);
        // Unix sockets have short names: the folder's path is not part of it.
        QVERIFY(QFileInfo(socket).fileName().size() < 64);
    }
};

WERANT_TEST_MAIN(SecondStartTest, werant::Application)
#include "tst_second_start.moc"
