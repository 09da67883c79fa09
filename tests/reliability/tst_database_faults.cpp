// Databases the program cannot use: one another process holds locked, one whose file is damaged,
// one whose name is taken by a folder. Start-up stops at that database and the general error
// handler names the file and SQLite's reason; the main window stays up and the file as it was.
#include "app/application.h"
#include "app/program.h"
#include "fault_tools.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::test;

namespace {

// The area column of each record this test writes to the log.
const QString area = QStringLiteral("Baza danych");
const QString title = QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO");

// An unreadable file gives "<unreadable>", so a before-and-after comparison still has something to
// compare.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace

// Each test builds a fresh program folder, damages or locks its database, starts the program, and
// checks the one error message and that the file is unchanged.
class DatabaseFaultsTest : public QObject {
    Q_OBJECT

    ResultLog log;
    // The working folder from before the tests, restored after each one because
    // makeProgramFolder() changes it.
    QString previousFolder;
    std::unique_ptr<QTemporaryDir> dir;

    void makeProgramFolder()
    {
        // A new temporary folder for each test function; the previous one goes away when the
        // pointer is replaced.
        dir = std::make_unique<QTemporaryDir>();
        demo::make(dir->path());
        writeFile(dir->filePath("tree.txt"), "Drzewo\r\n");
        QDir::setCurrent(dir->path());
        // The temporary path is masked, so the log does not depend on where the folder was made.
        log.mask(dir->path());
    }

    // Starts the program on the folder and checks it stopped at `database` with one message that
    // names the file and contains `reason`, its window still shown and working.
    void startAndExpect(const QString& database, const QString& reason)
    {
        MessageRecorder messages;
        Program program(dir->path(), title);
        program.gl.show();
        // Waiting lets queued events run, so messages shown after start-up are recorded too.
        QTest::qWait(50);
        log.observed(messages.messages.join(" | "));
        // Exactly one message: a second one would mean start-up went on past the broken database.
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].contains(reason), qPrintable(messages.messages[0]));
        QVERIFY2(messages.messages[0].contains(dir->filePath(database)), qPrintable(messages.messages[0]));
        QVERIFY(program.gl.isVisible());
        // The database connection must not be left open after the failure.
        QVERIFY(!program.fdb.addok.isOpen());
        // Switching sheets shows the window still answers.
        program.gl.showSheet(1);
        QCOMPARE(program.gl.currentSheet(), 1);
    }

private slots:
    void initTestCase() { previousFolder = QDir::currentPath(); }
    // log.end() reads the outcome of the test function that just ended, so it has to run in
    // cleanup().
    void cleanup()
    {
        log.end();
        QDir::setCurrent(previousFolder);
    }

    void aDatabaseLockedByAnotherProcess()
    {
        log.begin(area, QStringLiteral("trovix.db zablokowana przez inny proces (BEGIN EXCLUSIVE)"));
        makeProgramFolder();
        const QString database = dir->filePath("trovix.db");
        // The file is read before the helper locks it, to prove later that nothing was written.
        const QByteArray before = readAll(database);
        QProcess holder;
        holder.start(QStringLiteral(RELIABILITY_HELPER), {"lock", database});
        // Start-up has to wait for "locked"; before that line the lock may not be held yet.
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

        startAndExpect("trovix.db", "database is locked");
        // Closing the helper's standard input ends its reading loop, so it rolls back, closes and
        // exits with 0.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitCode(), 0);
        QCOMPARE(readAll(database), before);
    }

    void aDamagedDatabaseFile_data()
    {
        // Each row gives a damage kind and a piece of SQLite's reason.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database at all") << "text"
                                               << "file is not a database";
        QTest::newRow("header overwritten") << "header"
                                            << "file is not a database";
        QTest::newRow("pages overwritten") << "pages"
                                           << "malformed";
        // An empty file opens as an empty database, so the failure comes only when a table is
        // looked up.
        QTest::newRow("empty file") << "empty"
                                    << "no such table";
    }
    void aDamagedDatabaseFile()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        log.begin(area, QStringLiteral("uszkodzony plik trovix.db"));
        makeProgramFolder();
        const QString database = dir->filePath("trovix.db");
        QByteArray content = readAll(database);
        // The demo database must be larger than 8,192 bytes, so the "pages" damage, which keeps
        // only the first 4,096 bytes, really overwrites pages.
        QVERIFY(content.size() > 8192);
        if (damage == "text")
            content = QByteArray("To nie jest baza danych, tylko notatka.\r\n").repeated(200);
        else if (damage == "header")
            content.replace(0, 100, QByteArray(100, '\xA5'));
        else if (damage == "pages")
            content.replace(4096, content.size() - 4096, QByteArray(content.size() - 4096, '\xA5'));
        else
            content.clear();
        // The damaged content is written back, and afterwards it must be unchanged byte for byte.
        writeFile(database, content);

        startAndExpect("trovix.db", reason);
        QCOMPARE(readAll(database), content);
    }

    void aDatabaseNameTakenByAFolder()
    {
        log.begin(area, QStringLiteral("trovix.db jest folderem"));
        makeProgramFolder();
        const QString database = dir->filePath("trovix.db");
        // The file is removed and a folder of the same name made in its place.
        QVERIFY(QFile::remove(database));
        QVERIFY(QDir().mkpath(database));

        startAndExpect("trovix.db", "unable to open database file");
        QVERIFY(QFileInfo(database).isDir());
        // The folder must still be empty afterwards: the program put nothing into it.
        QVERIFY(QDir(database).isEmpty());
    }
};

WERANT_TEST_MAIN(DatabaseFaultsTest, werant::Application)

#include "tst_database_faults.moc"
