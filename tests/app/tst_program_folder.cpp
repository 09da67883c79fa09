// Which program folder the program uses, how the user's folder is laid out from the shipped files, and
// the lock that keeps a second program off a folder in use.
#include "app/program_folder.h"
#include "common/error.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace werant;
using Layout = ProgramFolder::Layout;

namespace {

void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class ProgramFolderTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString executable;  // the executable's folder, bin/ under a prefix
    QString shipped;     // share/werant under the same prefix
    QString user;        // the user's program folder

    ProgramFolder installed() const
    {
        ProgramFolder folder;
        folder.layout = Layout::Installed;
        folder.path = user;
        folder.shipped = shipped;
        return folder;
    }

private slots:
    void init()
    {
        QDir(dir.path()).removeRecursively();
        executable = dir.filePath("usr/bin");
        shipped = dir.filePath("usr/share/werant");
        user = dir.filePath("home/.local/share/werant");
        QDir().mkpath(executable);
        write(shipped + "/trovix.db", "katalog");
        write(shipped + "/auta.db", "auta");
        write(shipped + "/tree.txt", "Kadry\r\n");
        write(shipped + "/dodatki/kalkulator.txt", "dodatek");
    }

    void theLayoutFollowsTheExecutablesFolderUnlessAFolderIsGiven_data()
    {
        QTest::addColumn<QStringList>("besideExecutable");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("portable");

        const QString centre = "WERANT 2015 - DERAVOV DAVIZURODODO";
        QTest::newRow("nothing beside it: installed") << QStringList() << "" << centre << false;
        QTest::newRow("the document database") << QStringList{"trovix.db"} << "" << centre << true;
        QTest::newRow("the vehicles database alone") << QStringList{"auta.db"} << "" << centre << true;
        QTest::newRow("the identifier database alone") << QStringList{"selvo.db"} << "" << centre << true;
        QTest::newRow("another edition's document database") << QStringList{"przetargi.db"} << "" << centre << false;
        QTest::newRow("the tenders edition's own") << QStringList{"przetargi.db"} << ""
                                                   << "WERANT 2015 - PRZETARGI" << true;
        QTest::newRow("Selvo's replacement database") << QStringList{"rolnik.db"} << ""
                                                      << "Selvo ZR" << true;
        QTest::newRow("a tree file is no database") << QStringList{"tree.txt"} << "" << centre << false;
        QTest::newRow("a folder by a database's name") << QStringList{"trovix.db/"} << "" << centre << false;
        QTest::newRow("a given folder wins") << QStringList{"trovix.db"} << "firma" << centre << true;
        QTest::newRow("a given folder on an install") << QStringList() << "firma" << centre << true;
    }
    void theLayoutFollowsTheExecutablesFolderUnlessAFolderIsGiven()
    {
        QFETCH(QStringList, besideExecutable);
        QFETCH(QString, given);
        QFETCH(QString, title);
        QFETCH(bool, portable);
        for (const QString& name : besideExecutable) {
            if (name.endsWith('/'))
                QDir().mkpath(executable + '/' + name);
            else
                write(executable + '/' + name, "baza");
        }
        const QString givenPath = given.isEmpty() ? QString() : dir.filePath(given);

        const ProgramFolder folder = ProgramFolder::decide(executable, givenPath, ProgramFolder::databaseFiles(title));

        if (!portable) {
            QCOMPARE(folder.layout, Layout::Installed);
            QCOMPARE(folder.path, QDir::cleanPath(ProgramFolder::userFolder()));
            QCOMPARE(folder.shipped, shipped);
            QVERIFY(folder.becomesCurrent);
        } else {
            QCOMPARE(folder.layout, Layout::Portable);
            QCOMPARE(folder.path, given.isEmpty() ? executable : givenPath);
            // Only a given folder moves the current folder: the executable's own keeps the old rule.
            QCOMPARE(folder.becomesCurrent, !given.isEmpty());
        }
        QVERIFY(!QFileInfo::exists(user));
    }

    void theFirstStartLaysOutTheShippedFiles()
    {
        // A shipped file is read-only for the user; the user's copy must be writable.
        QFile::setPermissions(shipped + "/trovix.db", QFileDevice::ReadOwner | QFileDevice::ReadOther);
        const ProgramFolder folder = installed();
        folder.prepare();
        folder.layOut();

        QCOMPARE(read(user + "/trovix.db"), QByteArray("katalog"));
        QCOMPARE(read(user + "/auta.db"), QByteArray("auta"));
        QCOMPARE(read(user + "/tree.txt"), QByteArray("Kadry\r\n"));
        QCOMPARE(read(user + "/dodatki/kalkulator.txt"), QByteArray("dodatek"));
        QVERIFY(QFileInfo(user + "/trovix.db").isWritable());
    }

    void aLaterStartKeepsWhatTheUserHasAndAddsOnlyWhatIsMissing()
    {
        const ProgramFolder folder = installed();
        folder.prepare();
        folder.layOut();
        write(user + "/auta.db", "auta użytkownika");
        QFile::remove(user + "/tree.txt");
        // A link the user put in place of a shipped file is theirs too, even one that leads nowhere.
        QFile::remove(user + "/trovix.db");
        QVERIFY(QFile::link(dir.filePath("gdzie-indziej.db"), user + "/trovix.db"));

        folder.layOut();

        QCOMPARE(read(user + "/auta.db"), QByteArray("auta użytkownika"));
        QCOMPARE(read(user + "/tree.txt"), QByteArray("Kadry\r\n"));
        QVERIFY(QFileInfo(user + "/trovix.db").isSymLink());
        QVERIFY(!QFileInfo::exists(dir.filePath("gdzie-indziej.db")));
    }

    void withoutShippedFilesTheFolderIsMadeEmpty()
    {
        QDir(shipped).removeRecursively();
        const ProgramFolder folder = installed();
        folder.prepare();
        folder.layOut();
        QVERIFY(QFileInfo(user).isDir());
        QCOMPARE(QDir(user).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void aGivenFolderThatIsMissingIsAnError()
    {
        ProgramFolder folder;
        folder.path = dir.filePath("nie-ma");
        QVERIFY_THROWS_EXCEPTION(Error, folder.prepare());
        QVERIFY(!QFileInfo::exists(folder.path));
        write(dir.filePath("plik"), "");
        folder.path = dir.filePath("plik");
        QVERIFY_THROWS_EXCEPTION(Error, folder.prepare());
    }

    void aFolderInUseIsRefusedUntilItIsFreed()
    {
        auto first = std::make_unique<ProgramFolderLock>(executable);
        QVERIFY(first->acquired());
        QVERIFY(QFileInfo::exists(executable + '/' + ProgramFolderLock::fileName()));
        QVERIFY(!ProgramFolderLock(executable).acquired());
        first.reset();
        QVERIFY(!QFileInfo::exists(executable + '/' + ProgramFolderLock::fileName()));
        QVERIFY(ProgramFolderLock(executable).acquired());
    }

    void aLockLeftByAKilledProgramIsTakenOver()
    {
        // The lock file as a program that was killed leaves it: its process number no longer runs.
        QProcess ended;
        ended.start("sh", {"-c", "echo $$"});
        QVERIFY(ended.waitForFinished());
        const QByteArray pid = ended.readAllStandardOutput().trimmed();
        QVERIFY(!pid.isEmpty());
        write(executable + '/' + ProgramFolderLock::fileName(),
              pid + "\nwerant\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        QVERIFY(ProgramFolderLock(executable).acquired());
    }
};

WERANT_TEST_MAIN(ProgramFolderTest, QCoreApplication)
#include "tst_program_folder.moc"
