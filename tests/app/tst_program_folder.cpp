// Which program folder the program uses, how the user's folder is laid out from the shipped files and
// its tree file renewed, the downloads folder, and the lock that keeps a second program off a folder in
// use. (Renewed databases, through the whole start-up: tst_startup.)
#include "app/environment.h"
#include "app/program_folder.h"
#include "common/error.h"
#include "reliability/fault_tools.h"
#include "support/planted_fifo.h"
#include "support/recorders.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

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

// What stands at `path`, without following a link there: its type and size.
QString entry(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("<missing>");
    return QStringLiteral("%1 %2").arg(status.st_mode & S_IFMT).arg(status.st_size);
}

// The Error `action` throws, or an empty text when it throws none.
template <typename Action>
QString errorOf(Action action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.message();
    }
    return {};
}

// A lock file as a program that was killed leaves it: its process number no longer runs.
void writeStaleLock(const QString& path)
{
    QProcess ended;
    ended.start("sh", {"-c", "echo $$"});
    QVERIFY(ended.waitForFinished());
    const QByteArray pid = ended.readAllStandardOutput().trimmed();
    QVERIFY(!pid.isEmpty());
    write(path, pid + "\nwerant\n" + QSysInfo::machineHostName().toUtf8() + '\n');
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
        folder.makers = ProgramFolder::makersFiles("WERANT 2015 - DERAVOV DAVIZURODODO");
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

        const ProgramFolder folder = ProgramFolder::decide(executable, givenPath, title);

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
        QVERIFY(QFileInfo(user + "/Pobrane").isDir());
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
        // So is a link in place of a folder: nothing is laid out through it, where it leads.
        QVERIFY(QDir(user + "/dodatki").removeRecursively());
        QVERIFY(QDir().mkpath(dir.filePath("dodatki-gdzie-indziej")));
        QVERIFY(QFile::link(dir.filePath("dodatki-gdzie-indziej"), user + "/dodatki"));

        folder.layOut();

        QCOMPARE(read(user + "/auta.db"), QByteArray("auta użytkownika"));
        QCOMPARE(read(user + "/tree.txt"), QByteArray("Kadry\r\n"));
        QVERIFY(QFileInfo(user + "/trovix.db").isSymLink());
        QVERIFY(!QFileInfo::exists(dir.filePath("gdzie-indziej.db")));
        QVERIFY(QFileInfo(user + "/dodatki").isSymLink());
        QCOMPARE(QDir(dir.filePath("dodatki-gdzie-indziej")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // SQLite makes a database that is missing, also where a dangling link points, and waits on a FIFO
    // for ever: start-up names such a file instead of opening it.
    void aDatabaseIsOpenedOnlyWhenItIsARegularFileOrMissing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");  // empty when the database may be opened
        QTest::newRow("laid out") << ""
                                  << "";
        QTest::newRow("missing: SQLite makes it") << "missing"
                                                  << "";
        QTest::newRow("a link to a database elsewhere") << "link"
                                                        << "";
        QTest::newRow("a link leading nowhere") << "dangling link"
                                                << "jest dowiązaniem do %1, którego nie ma";
        QTest::newRow("a FIFO") << "fifo"
                                << "nie jest zwykłym plikiem";
        QTest::newRow("a folder") << "folder"
                                  << "nie jest zwykłym plikiem";
    }
    void aDatabaseIsOpenedOnlyWhenItIsARegularFileOrMissing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        ProgramFolder folder = installed();
        folder.databases = ProgramFolder::databaseFiles("WERANT 2015 - DERAVOV DAVIZURODODO");
        folder.prepare();
        folder.layOut();
        const QString database = user + "/trovix.db", elsewhere = dir.filePath("gdzie-indziej.db");
        if (!kind.isEmpty())
            QVERIFY(QFile::remove(database));
        if (kind == "link") {
            write(elsewhere, "katalog");
            QVERIFY(QFile::link(elsewhere, database));
        } else if (kind == "dangling link") {
            QVERIFY(QFile::link(elsewhere, database));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(database).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(database));
        }
        const QString before = entry(database);

        const QString error = errorOf([&] { folder.checkDatabases(); });

        if (reason.isEmpty()) {
            QCOMPARE(error, QString());
        } else {
            QVERIFY2(error.contains(database + ' ' + reason.arg(elsewhere)), qPrintable(error));
            QCOMPARE(entry(database), before);
            QCOMPARE(entry(elsewhere), QStringLiteral("<missing>"));
        }
    }

    void withoutShippedFilesTheFolderGetsOnlyTheDownloadsFolder()
    {
        QDir(shipped).removeRecursively();
        const ProgramFolder folder = installed();
        folder.prepare();
        folder.layOut();
        QVERIFY(QFileInfo(user).isDir());
        QCOMPARE(QDir(user).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Pobrane"});
    }

    // "Pobrane" is the firm's: made where nothing stands at its name, in every layout, and never in
    // place of what the user put there.
    void theDownloadsFolderIsMadeWhereNothingStandsAtItsName_data()
    {
        QTest::addColumn<bool>("isInstalled");
        QTest::addColumn<QString>("kind");      // what stands at "Pobrane" before
        QTest::addColumn<QString>("expected");  // what stands there after: "folder", or as it was
        QTest::newRow("installed, first start") << true << ""
                                                << "folder";
        QTest::newRow("a given folder without it") << false << ""
                                                   << "folder";
        QTest::newRow("a folder with downloads") << false << "folder"
                                                 << "folder";
        QTest::newRow("a file at its name") << false << "file"
                                            << "file";
        QTest::newRow("a link leading nowhere") << true << "dangling link"
                                                << "link";
        QTest::newRow("a folder that cannot be written") << false << "read-only"
                                                         << "missing";
    }
    void theDownloadsFolderIsMadeWhereNothingStandsAtItsName()
    {
        QFETCH(bool, isInstalled);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        ProgramFolder folder = installed();
        if (!isInstalled) {
            folder = ProgramFolder();
            folder.path = dir.filePath("firma");
            QVERIFY(QDir().mkpath(folder.path));
        }
        const QString downloads = folder.path + "/Pobrane", elsewhere = dir.filePath("gdzie-indziej");
        QVERIFY(QDir().mkpath(folder.path));
        if (kind == "folder")
            write(downloads + "/Kadry/umowa.doc", "umowa");
        else if (kind == "file")
            write(downloads, "plik");
        else if (kind == "dangling link")
            QVERIFY(QFile::link(elsewhere, downloads));
        std::unique_ptr<test::ReadOnlyFolder> readOnly;
        if (kind == "read-only") {
            readOnly = std::make_unique<test::ReadOnlyFolder>(folder.path);
            if (!readOnly->effective())
                QSKIP("this process writes into a read-only folder");
        }

        folder.prepare();
        folder.layOut();

        const QFileInfo found(downloads);
        const QString now = found.isSymLink() ? "link" : found.isDir() ? "folder" : found.isFile() ? "file" : "missing";
        QCOMPARE(now, expected);
        if (kind == "folder")
            QCOMPARE(read(downloads + "/Kadry/umowa.doc"), QByteArray("umowa"));
        if (kind == "file")
            QCOMPARE(read(downloads), QByteArray("plik"));
        QVERIFY(!QFileInfo::exists(elsewhere));
    }

    // A category tree file carries its data version in the stamp "<name>.version" beside it, shipped and
    // laid out with it. Only a shipped stamp newer than the user's replaces the user's tree.
    void theTreeFileIsReplacedOnlyByANewerOne_data()
    {
        QTest::addColumn<QByteArray>("shippedStamp");  // empty: none shipped
        QTest::addColumn<QString>("shippedTree");      // "file", or "folder": one that cannot be read
        QTest::addColumn<QString>("userStamp");        // "<missing>", "link", or what it holds
        QTest::addColumn<QString>("userTree");         // "file" or "link"
        QTest::addColumn<bool>("replaced");
        QTest::newRow("newer") << QByteArray("2\n") << "file"
                               << "1\n"
                               << "file" << true;
        QTest::newRow("much newer, no line end") << QByteArray("12") << "file"
                                                 << "3"
                                                 << "file" << true;
        QTest::newRow("equal") << QByteArray("2\n") << "file"
                               << "2\n"
                               << "file" << false;
        QTest::newRow("older") << QByteArray("1\n") << "file"
                               << "2\n"
                               << "file" << false;
        QTest::newRow("a tree laid out before trees had stamps") << QByteArray("1\n") << "file"
                                                                 << "<missing>"
                                                                 << "file" << true;
        QTest::newRow("no stamp shipped") << QByteArray() << "file"
                                          << "<missing>"
                                          << "file" << false;
        QTest::newRow("the user's stamp holds no number") << QByteArray("2\n") << "file"
                                                          << "dwa"
                                                          << "file" << true;
        QTest::newRow("a link in place of the user's stamp") << QByteArray("2\n") << "file"
                                                             << "link"
                                                             << "file" << false;
        QTest::newRow("a link in place of the user's tree") << QByteArray("2\n") << "file"
                                                            << "1\n"
                                                            << "link" << false;
        // Its stamp alone would make the user's old tree pass for the new one.
        QTest::newRow("a shipped tree that cannot be read") << QByteArray("2\n") << "folder"
                                                            << "<missing>"
                                                            << "file" << false;
    }
    void theTreeFileIsReplacedOnlyByANewerOne()
    {
        QFETCH(QByteArray, shippedStamp);
        QFETCH(QString, shippedTree);
        QFETCH(QString, userStamp);
        QFETCH(QString, userTree);
        QFETCH(bool, replaced);
        // GIVEN a user's folder laid out before, with a tree of the user's and the shipped one renewed
        const ProgramFolder folder = installed();
        folder.prepare();
        folder.layOut();
        const QString tree = user + "/tree.txt", stamp = user + "/tree.txt.version";
        const QString elsewhere = dir.filePath("drzewo-gdzie-indziej.txt");
        const QByteArray userContent = "Drzewo użytkownika\r\n";
        if (userTree == "link") {
            write(elsewhere, userContent);
            QVERIFY(QFile::remove(tree));
            QVERIFY(QFile::link(elsewhere, tree));
        } else {
            write(tree, userContent);
        }
        const QString stampElsewhere = dir.filePath("wersja-gdzie-indziej");
        if (userStamp == "link") {
            write(stampElsewhere, "1\n");
            QVERIFY(QFile::link(stampElsewhere, stamp));
        } else if (userStamp != "<missing>") {
            write(stamp, userStamp.toUtf8());
        }
        if (shippedTree == "file") {
            write(shipped + "/tree.txt", "Drzewo nowe\r\n");
        } else {
            QVERIFY(QFile::remove(shipped + "/tree.txt"));
            QVERIFY(QDir().mkpath(shipped + "/tree.txt"));
        }
        if (!shippedStamp.isEmpty())
            write(shipped + "/tree.txt.version", shippedStamp);
        const QString stampBefore = entry(stamp);

        // WHEN the program starts again
        test::WarningRecorder warnings;
        folder.layOut();

        // THEN the tree is the shipped one and the stamp its version, or both are as they were
        if (replaced) {
            QVERIFY(!QFileInfo(tree).isSymLink());
            QCOMPARE(read(tree), QByteArray("Drzewo nowe\r\n"));
            QCOMPARE(read(stamp), shippedStamp.trimmed() + '\n');
            QVERIFY(QFileInfo(tree).permissions().testFlags(QFileDevice::WriteOwner | QFileDevice::ReadOther));
        } else {
            QCOMPARE(read(tree), userContent);
            QCOMPARE(QFileInfo(tree).isSymLink(), userTree == "link");
            QCOMPARE(entry(stamp), stampBefore);
        }
        QCOMPARE(read(stampElsewhere), QByteArray(userStamp == "link" ? "1\n" : "<missing>"));
        // No copy left beside; only a shipped tree that cannot be read is named.
        QStringList beside = QDir(user).entryList({"tree.txt.*"}, QDir::AllEntries | QDir::System);
        beside.removeAll("tree.txt.version");
        QCOMPARE(beside, QStringList());
        QCOMPARE(warnings.warnings.filter(user + "/tree.txt nie został zastąpiony").size(),
                 shippedTree == "file" ? 0 : 1);
    }

    // The folder is laid out, and its files renewed, only by the program that holds its lock.
    void aFolderInUseIsNotLaidOut()
    {
        const ProgramFolder folder = installed();
        folder.prepare();
        const ProgramFolderLock running(user);
        QVERIFY(running.acquired());

        const std::unique_ptr<ProgramFolderLock> second = folder.take();

        QVERIFY(!second->acquired());
        QCOMPARE(QDir(user).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{ProgramFolderLock::fileName()});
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
        writeStaleLock(executable + '/' + ProgramFolderLock::fileName());
        QVERIFY(ProgramFolderLock(executable).acquired());
    }

    // A lock that cannot be made is no sign of a running program: the message says what failed, with
    // the system's reason, also where a killed program's lock could not be taken over.
    void aLockThatCannotBeMadeIsNamedWithTheSystemsReason_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("left");  // the lock a killed program left: none, one, or one no one may read
        QTest::newRow("no write right") << "read-only"
                                        << "";
        QTest::newRow("no write right, a killed program's lock") << "read-only"
                                                                 << "stale";
        QTest::newRow("no write right, an hour-old lock no one may read") << "read-only"
                                                                          << "unreadable";
        QTest::newRow("a full disk") << "full"
                                     << "";
    }
    void aLockThatCannotBeMadeIsNamedWithTheSystemsReason()
    {
        QFETCH(QString, fault);
        QFETCH(QString, left);
        test::SmallDisk disk(64 * 1024);
        const QString folder = fault == "full" ? disk.path() : executable;
        const QString lock = folder + '/' + ProgramFolderLock::fileName();
        if (!left.isEmpty())
            writeStaleLock(lock);
        if (left == "unreadable") {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
            file.close();
            QVERIFY(QFile::setPermissions(lock, {}));
        }
        const QString before = entry(lock);
        QString error, reason;
        if (fault == "full") {
            disk.fill(0);
            error = errorOf([&] { ProgramFolderLock taken(folder); });
            disk.release();
            reason = qt_error_string(disk.mounted() ? ENOSPC : EFBIG);
        } else {
            test::ReadOnlyFolder readOnly(folder);
            if (!readOnly.effective())
                QSKIP("this process writes into a read-only folder");
            error = errorOf([&] { ProgramFolderLock taken(folder); });
            reason = qt_error_string(EACCES);
        }
        QVERIFY2(error.contains(lock + ": " + reason), qPrintable(error));
        QVERIFY(!error.contains("uruchomiony"));
        QCOMPARE(entry(lock), before);
    }

    // Only a running program's lock means the folder is in use; anything else at the lock's name is
    // named with what it is, left as it is, and never waited on. (A read-only file system:
    // tst_program_binary.)
    void somethingElseAtTheLockIsNamedAndLeftAsItIs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");    // what stands where
        QTest::addColumn<QString>("reason");  // follows the file's name in the message
        const QString lock = "werant.lock", helper = "werant.lock.rmlock";
        QTest::newRow("a FIFO") << "fifo" << lock << "jest kolejką FIFO";
        QTest::newRow("a link leading nowhere") << "dangling link" << lock << "jest dowiązaniem symbolicznym do %1";
        QTest::newRow("a link to a file") << "link" << lock << "jest dowiązaniem symbolicznym do %1";
        QTest::newRow("a folder") << "folder" << lock << "jest folderem";
        QTest::newRow("a file too large for a lock") << "large" << lock << "ma ponad 4 KiB";
        QTest::newRow("a FIFO at the helper of a stale lock") << "fifo" << helper << "jest kolejką FIFO";
    }
    void somethingElseAtTheLockIsNamedAndLeftAsItIs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString path = executable + '/' + name, elsewhere = dir.filePath("gdzie-indziej");
        if (name != ProgramFolderLock::fileName())
            writeStaleLock(executable + '/' + ProgramFolderLock::fileName());
        std::unique_ptr<test::PlantedFifo> fifo;
        if (kind == "fifo") {
            fifo = std::make_unique<test::PlantedFifo>(path);
            QVERIFY(fifo->made);
        } else if (kind == "dangling link") {
            QVERIFY(QFile::link(elsewhere, path));
        } else if (kind == "link") {
            write(elsewhere, "12345\nwerant\n");
            QVERIFY(QFile::link(elsewhere, path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "large") {
            write(path, QByteArray(4097, 'x'));
        }
        const QString before = entry(path), target = entry(elsewhere);

        const QString error = errorOf([&] { ProgramFolderLock lock(executable); });

        QVERIFY2(error.contains(path + ' ' + reason.arg(elsewhere)), qPrintable(error));
        QVERIFY(!error.contains("uruchomiony"));
        QCOMPARE(entry(path), before);
        QCOMPARE(entry(elsewhere), target);
    }

    // XDG folders hold absolute paths; a relative one is ignored, as if it were not set, before Qt
    // reads it, so the program folder never depends on the folder the program was started from.
    void relativeXdgFoldersAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("kept");  // empty: unset
        QTest::newRow("data home, relative") << QByteArray("XDG_DATA_HOME") << QByteArray("dane") << QByteArray();
        QTest::newRow("data home, absolute")
            << QByteArray("XDG_DATA_HOME") << QByteArray("/home/ala/dane") << QByteArray("/home/ala/dane");
        QTest::newRow("config home, ./") << QByteArray("XDG_CONFIG_HOME") << QByteArray("./konf") << QByteArray();
        QTest::newRow("state home, empty") << QByteArray("XDG_STATE_HOME") << QByteArray("") << QByteArray();
        QTest::newRow("cache home, ../") << QByteArray("XDG_CACHE_HOME") << QByteArray("../cache") << QByteArray();
        QTest::newRow("runtime folder") << QByteArray("XDG_RUNTIME_DIR") << QByteArray("run") << QByteArray();
        QTest::newRow("data folders, some relative")
            << QByteArray("XDG_DATA_DIRS") << QByteArray("share:/usr/share::../x:/usr/local/share")
            << QByteArray("/usr/share:/usr/local/share");
        QTest::newRow("config folders, all relative")
            << QByteArray("XDG_CONFIG_DIRS") << QByteArray("etc/xdg:etc") << QByteArray();
        QTest::newRow("config folders, absolute")
            << QByteArray("XDG_CONFIG_DIRS") << QByteArray("/etc/xdg:/opt/xdg") << QByteArray("/etc/xdg:/opt/xdg");
        QTest::newRow("not a folder") << QByteArray("XDG_SESSION_TYPE") << QByteArray("x11") << QByteArray("x11");
    }
    void relativeXdgFoldersAreIgnored()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, kept);
        const bool wasSet = qEnvironmentVariableIsSet(name.constData());
        const QByteArray previous = qgetenv(name.constData());
        qputenv(name.constData(), value);

        ignoreRelativeXdgFolders();

        const bool set = qEnvironmentVariableIsSet(name.constData());
        const QByteArray now = qgetenv(name.constData());
        if (wasSet)
            qputenv(name.constData(), previous);
        else
            qunsetenv(name.constData());
        QCOMPARE(set, !kept.isEmpty());
        QCOMPARE(now, kept);
    }
};

WERANT_TEST_MAIN(ProgramFolderTest, QCoreApplication)
#include "tst_program_folder.moc"
