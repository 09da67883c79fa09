// The data module on a real program folder: the pending-database swap, the start-up order and the
// record identifier counter.
#include "common/error.h"
#include "data/fdb.h"
#include "fleet/vehicle_identifiers.h"
#include "reliability/fault_tools.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace werant;
using namespace werant::data;

namespace {

// A change that touches every page of a declarations database and adds a megabyte, more than a small
// cache holds: written in a transaction, its pages spill into the file before it commits.
const QString spillingChange = QStringLiteral(
    "update dokumenty set nazwa = 'zmieniona', patch = 'zmieniona'; with recursive n(i) as (select 1 union all "
    "select i + 1 from n where i < 500) insert into dokumenty select 'dopisana ' || i, randomblob(2000) from n");

// Marks a file immutable for its lifetime where the process may (root with CAP_LINUX_IMMUTABLE, on a
// file system that has the flag): then nobody can rename, remove or change it.
class ImmutableFile {
public:
    // pinned_ records whether setting the flag succeeded, so the destructor clears only a flag
    // this object set.
    explicit ImmutableFile(const QString& path) : path_(path) { pinned_ = setFlag(true); }
    ~ImmutableFile()
    {
        if (pinned_)
            setFlag(false);
    }
    // Copies are disabled so the immutable flag is cleared exactly once.
    Q_DISABLE_COPY_MOVE(ImmutableFile)
    bool isPinned() const { return pinned_; }

private:
    // Reads the file's flags, changes only the FS_IMMUTABLE_FL bit and writes them back. It
    // returns false if the open or either ioctl fails, and the second ioctl is skipped when the
    // first fails. The descriptor is closed in every case after a successful open.
    bool setFlag(bool on) const
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QString path_;
    bool pinned_ = false;
};

}  // namespace

// Each test runs in a fresh temporary program folder and drives Tfdb's start-up steps directly,
// checking the files on disk afterwards through separate SQLite connections.
class FdbTest : public QObject {
    Q_OBJECT

    test::ResultLog log;
    // init() replaces this before each test, and destroying the previous QTemporaryDir removes its
    // folder.
    std::unique_ptr<QTemporaryDir> dir;

    QString file(const char* name) const { return dir->filePath(QString::fromUtf8(name)); }

    // A QVERIFY failure here only returns from this helper, so callers that go on must check
    // QTest::currentTestFailed().
    void writeText(const char* name, const QByteArray& text)
    {
        QFile out(file(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    // "<missing>" marks a file that cannot be opened, so comparisons tell a missing file from an
    // empty one.
    QByteArray readText(const char* name)
    {
        QFile in(file(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    // A complete program folder: every table the start-up queries read.
    void makeDatabases()
    {
        // Documents and declarations share one schema but live in separate files.
        const QString dokumenty = QStringLiteral("create table dokumenty (nazwa text, patch text)");
        test::execSql(file("trovix.db"), {dokumenty});
        test::execSql(file("deklaracje.db"), {dokumenty});
        test::execSql(file("selvo.db"), {QStringLiteral("create table id (id integer)")});
        QStringList vehicles;
        // auta.db gets five tables (auta, ac, oc, nw, wineta), one per entry in the list.
        for (const char* table : {"auta", "ac", "oc", "nw", "wineta"})
            vehicles.append(QStringLiteral("create table %1 (id integer)").arg(QString::fromUtf8(table)));
        test::execSql(file("auta.db"), vehicles);
    }

    // Runs the five start-up steps in this order, starting with the pending-declarations swap, for
    // tests that need a fully started program.
    void startUp(Tfdb& fdb, const QString& documents = QStringLiteral("trovix.db"))
    {
        fdb.swapPendingDeclarations();
        fdb.connectDocuments(documents);
        fdb.connectOthers();
        fdb.openStartupQueries();
        fdb.seedCounter();
    }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { log.end(); }

    // A declarations database of `rows` declarations named "<prefix> 1", "<prefix> 2", …
    void makeDeclarations(const char* name, const char* prefix, int rows)
    {
        // The recursive CTE counts 1..rows; for example rows = 3 and prefix "nowa" gives "nowa 1",
        // "nowa 2", "nowa 3", each with patch 'deklaracje'.
        test::execSql(file(name), {QStringLiteral("create table dokumenty (nazwa text, patch text)"),
                                   QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                                  "where i < %1) insert into dokumenty select '%2 ' || i, "
                                                  "'deklaracje' from n")
                                       .arg(rows)
                                       .arg(QString::fromUtf8(prefix))});
    }

    // How many declarations `name` holds (with a name like `like`).
    QString declarationCount(const char* name, const char* like = "%")
    {
        // Returns the count as text. If the query returns no rows, value(0) gives an empty string.
        return test::selectRows(
                   file(name),
                   QStringLiteral("select count(*) from dokumenty where nazwa like '%1'").arg(QString::fromUtf8(like)))
            .value(0);
    }

    // Another program crashes while writing `name`: it runs `sql` in a transaction it leaves open
    // ("journal": the changes spilled into the file beside a hot rollback journal) or commits it to a
    // write-ahead log never checkpointed ("wal"), and is killed before it can clean up.
    void crashWhileWriting(const char* name, const char* mode, const QString& sql)
    {
        // Snapshot taken so the journal case can prove the main file really was torn.
        const QByteArray before = readText(name);
        QProcess writer;
        writer.start(QStringLiteral(RELIABILITY_HELPER),
                     {QStringLiteral("crash"), file(name), QString::fromUtf8(mode), sql});
        // The helper prints "written" once its change has reached the disk; killing it right after
        // leaves the transaction or log exactly as a crash would.
        QVERIFY(writer.waitForReadyRead(10000));
        QCOMPARE(writer.readLine().trimmed(), QByteArray("written"));
        writer.kill();
        QVERIFY(writer.waitForFinished());
        // The companion file named after the mode must be left behind and non-empty, or the crash
        // did not leave what this test needs.
        const bool journal = qstrcmp(mode, "journal") == 0;
        QVERIFY(QFileInfo(file(name) + (journal ? "-journal" : "-wal")).size() > 0);
        if (journal)
            QVERIFY(readText(name) != before);  // the file itself is torn
    }

    // A file of a kind the swap table names, at `name`: "sound" holds 25 declarations "nowa 1", "nowa 2", …;
    // "hot journal" and "committed wal" hold them after a crashed writer's change.
    void makePending(const QString& kind, const char* name)
    {
        // A recursive CTE with no stop condition, shared by the two view kinds below.
        const QString endless =
            QStringLiteral("create view dokumenty as with recursive n(i) as (select 1 union all select i + 1 from n) ");
        if (kind == "sound") {
            makeDeclarations(name, "nowa", 25);
        } else if (kind == "random") {
            // 5000 random bytes, almost surely not a valid database header.
            QByteArray bytes(5000, Qt::Uninitialized);
            for (char& byte : bytes)
                byte = char(QRandomGenerator::global()->bounded(256));
            writeText(name, bytes);
        } else if (kind == "truncated") {
            // 5000 rows make the file big enough that cutting it in half drops real pages.
            makeDeclarations(name, "nowa", 5000);
            QVERIFY(QFile::resize(file(name), QFileInfo(file(name)).size() / 2));
        } else if (kind == "empty") {
            writeText(name, "");
        } else if (kind == "no table") {
            test::execSql(file(name), {QStringLiteral("create table inne (nazwa text)")});
        } else if (kind == "view") {
            // The data lives in formularze, and dokumenty is only a view over it, so the swap must
            // accept a view by that name.
            makeDeclarations(name, "nowa", 25);
            test::execSql(file(name), {QStringLiteral("alter table dokumenty rename to formularze"),
                                       QStringLiteral("create view dokumenty as select * from formularze")});
        } else if (kind == "without rowid") {
            test::execSql(
                file(name),
                {QStringLiteral("create table dokumenty (nazwa text primary key, patch text) without rowid"),
                 QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 25) "
                                "insert into dokumenty select 'nowa ' || i, 'deklaracje' from n")});
        } else if (kind == "recursive view") {
            // The WHERE clause i < 0 never matches, so a query on this view runs forever without
            // returning a row.
            test::execSql(file(name),
                          {endless + QStringLiteral("select 'a' as nazwa, 'b' as patch from n where i < 0")});
        } else if (kind == "endless view") {
            // This view keeps producing rows and never ends.
            test::execSql(file(name), {endless + QStringLiteral("select 'nowa ' || i as nazwa, 'b' as patch from n")});
        } else if (kind == "hot journal") {
            makeDeclarations(name, "nowa", 25);
            // 25 rows, then a crashed spilling update: reading the file rolls the journal back to
            // the 25 original rows.
            crashWhileWriting(name, "journal", spillingChange);
        } else if (kind == "committed wal") {
            // 20 rows plus 5 committed in the WAL (nowa 21 to nowa 25), so a reader that applies
            // the log also sees 25.
            makeDeclarations(name, "nowa", 20);
            crashWhileWriting(name, "wal",
                              QStringLiteral("insert into dokumenty select 'nowa ' || (20 + value), 'deklaracje' "
                                             "from (select 1 as value union select 2 union select 3 union select 4 "
                                             "union select 5)"));
        } else if (kind == "fifo") {
            // A named pipe: opening it for reading blocks until a writer opens the other end.
            QCOMPARE(::mkfifo(QFile::encodeName(file(name)).constData(), 0600), 0);
        } else if (kind == "link") {
            // A symbolic link pointing at a sound database elsewhere in the folder.
            makeDeclarations("gdzie-indziej.db", "nowa", 25);
            QVERIFY(QFile::link(file("gdzie-indziej.db"), file(name)));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(file(name)));
        }
    }

    // An empty "pending" string matches no kind in makePending, so nothing waits. "old" = "none"
    // means no deklaracje.db is created.
    void swapTakesOnlyASoundDeclarationsDatabase_data()
    {
        QTest::addColumn<QString>("pending");  // what waits as deklaracje.db.NEW
        QTest::addColumn<QString>("old");      // what deklaracje.db is
        QTest::addColumn<bool>("swapped");
        QTest::addColumn<QString>("reason");  // part of the refusal
        QTest::newRow("sound database") << "sound"
                                        << "sound" << true << "";
        QTest::newRow("sound database, no old one") << "sound"
                                                    << "none" << true << "";
        QTest::newRow("nothing waiting") << ""
                                         << "sound" << false << "";
        QTest::newRow("random bytes") << "random"
                                      << "sound" << false << "";
        QTest::newRow("truncated copy") << "truncated"
                                        << "sound" << false << "";
        QTest::newRow("empty file") << "empty"
                                    << "sound" << false << "";
        QTest::newRow("database without dokumenty") << "no table"
                                                    << "sound" << false << "no such table";
        // The view and WITHOUT ROWID forms are accepted; the later read through addekl checks that
        // the program can use them.
        QTest::newRow("dokumenty as a view") << "view"
                                             << "sound" << true << "";
        QTest::newRow("dokumenty without rowid") << "without rowid"
                                                 << "sound" << true << "";
        // Checks on these views must stop within the time limit; the refusal names that the check
        // was cut short.
        QTest::newRow("a recursive view that never answers") << "recursive view"
                                                             << "sound" << false << "sprawdzanie przerwano";
        QTest::newRow("a view without end") << "endless view"
                                            << "sound" << false << "sprawdzanie przerwano";
        QTest::newRow("waiting file with its own hot journal") << "hot journal"
                                                               << "sound" << true << "";
        QTest::newRow("waiting file with its own committed log") << "committed wal"
                                                                 << "sound" << true << "";
        // The old file's own crash must be resolved before it is kept: after rollback it keeps its
        // 19 rows.
        QTest::newRow("hot journal beside the old file") << "sound"
                                                         << "hot journal" << true << "";
        QTest::newRow("committed log beside the old file") << "sound"
                                                           << "committed wal" << true << "";
        // A damaged old file is not checked, just kept byte for byte as the copy.
        QTest::newRow("old file damaged: kept as it is") << "sound"
                                                         << "random" << true << "";
        QTest::newRow("a FIFO waiting") << "fifo"
                                        << "sound" << false << "kolejka FIFO";
        QTest::newRow("a link waiting") << "link"
                                        << "sound" << false << "dowiązanie";
        QTest::newRow("a folder waiting") << "folder"
                                          << "sound" << false << "folder";
    }
    void swapTakesOnlyASoundDeclarationsDatabase()
    {
        QFETCH(QString, pending);
        QFETCH(QString, old);
        QFETCH(bool, swapped);
        QFETCH(QString, reason);
        log.begin(QStringLiteral("Baza deklaracji"), QStringLiteral("deklaracje.db.NEW przy starcie programu"));
        log.mask(dir->path());
        // GIVEN 19 declarations (or another writer's crash over them), a copy kept from an earlier swap,
        // and a file waiting to replace them
        if (old == "random") {
            makePending(old, "deklaracje.db");
        } else if (old != "none") {
            makeDeclarations("deklaracje.db", "stara", 19);
            if (old == "hot journal")
                crashWhileWriting("deklaracje.db", "journal", spillingChange);
            if (old == "committed wal")
                crashWhileWriting("deklaracje.db", "wal",
                                  QStringLiteral("insert into dokumenty values ('stara 20', 'deklaracje')"));
        }
        // A copy left from an earlier swap, with known text, shows whether the swap replaced it.
        writeText("deklaracje.db.old", "najstarsza");
        makePending(pending, "deklaracje.db.NEW");
        // The helpers verify with QVERIFY, which only leaves the helper, so a failed setup stops
        // the test here.
        if (QTest::currentTestFailed())
            return;
        const QByteArray oldBytes = readText("deklaracje.db");
        const QFileInfo waiting(file("deklaracje.db.NEW"));
        // Only a regular, non-link file is read: reading a FIFO would block, and a folder or link
        // is compared another way.
        const bool regular = waiting.isFile() && !waiting.isSymLink();
        const QByteArray pendingBytes = regular ? readText("deklaracje.db.NEW") : QByteArray();

        // WHEN the program starts (with a FIFO waiting, its other end is opened after a while, so a
        // start that blocks on it fails here instead of hanging)
        std::atomic<bool> done = false;
        // Waits up to 100 × 50 ms = 5 s. For a FIFO it then opens the write end without blocking,
        // which releases a start stuck opening the pipe; that start takes over 4 s and fails the
        // time check below.
        std::thread watchdog([&] {
            for (int waited = 0; waited < 100 && !done; ++waited)
                QThread::msleep(50);
            if (done || pending != "fifo")
                return;
            const int end = ::open(QFile::encodeName(file("deklaracje.db.NEW")).constData(), O_WRONLY | O_NONBLOCK);
            if (end >= 0)
                ::close(end);
        });
        QElapsedTimer clock;
        clock.start();
        Tfdb fdb(dir->path());
        QString error;
        // A refusal comes as an Error, and its message is kept for the checks and the log.
        try {
            fdb.swapPendingDeclarations();
        } catch (const Error& e) {
            error = e.message();
        }
        done = true;
        watchdog.join();
        log.observed(error.isEmpty() ? QStringLiteral("bez komunikatu") : error);
        // Every case, including the endless views and the FIFO, must finish within 4000 ms.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));

        // THEN a sound database takes the old one's place, and the old one, as SQLite resolves what a
        // crashed writer left, is kept; no journal or log of either is left to meet the new file.
        // Anything else is refused by name, with every file as it was.
        for (const char* companion : {"-journal", "-wal", "-shm"}) {
            // None of the three files may keep a -journal, -wal or -shm companion: nine names, all
            // checked.
            for (const char* name : {"deklaracje.db", "deklaracje.db.NEW", "deklaracje.db.old"})
                QVERIFY2(!QFile::exists(file(name) + companion), qPrintable(file(name) + companion));
        }
        if (swapped) {
            QCOMPARE(error, QString());
            // The swapped-in file must pass quick_check and hold exactly the 25 "nowa" rows.
            QCOMPARE(test::selectRows(file("deklaracje.db"), QStringLiteral("PRAGMA quick_check")), QStringList{"ok"});
            QCOMPARE(declarationCount("deklaracje.db"), QStringLiteral("25"));
            QCOMPARE(declarationCount("deklaracje.db", "nowa %"), QStringLiteral("25"));
            QVERIFY(!QFile::exists(file("deklaracje.db.NEW")));
            // With no old database there is nothing to keep, so the earlier copy stays
            // "najstarsza".
            if (old == "none") {
                QCOMPARE(readText("deklaracje.db.old"), QByteArray("najstarsza"));
            } else if (old == "random") {
                QCOMPARE(readText("deklaracje.db.old"), oldBytes);
            } else {
                QCOMPARE(test::selectRows(file("deklaracje.db.old"), QStringLiteral("PRAGMA quick_check")),
                         QStringList{"ok"});
                // The committed WAL case keeps 19 + 1 = 20 rows. The hot-journal case rolls back
                // to 19.
                const QString kept = old == "committed wal" ? QStringLiteral("20") : QStringLiteral("19");
                QCOMPARE(declarationCount("deklaracje.db.old", "stara %"), kept);
                QCOMPARE(declarationCount("deklaracje.db.old"), kept);
            }
            // The program reads the new declarations, whatever form dokumenty takes.
            fdb.aDConnection3.setDatabase(file("deklaracje.db"));
            fdb.aDConnection3.connect();
            fdb.addekl.open();
            QCOMPARE(fdb.addekl.recordCount(), 25);
        } else {
            // An error is expected exactly when something was waiting.
            QCOMPARE(error.isEmpty(), pending.isEmpty());
            // Every refusal starts by naming deklaracje.db.NEW as damaged and then gives the
            // reason.
            QVERIFY2(pending.isEmpty() || error.startsWith("Plik " + file("deklaracje.db.NEW") + " jest uszkodzony"),
                     qPrintable(error));
            QVERIFY2(error.contains(reason), qPrintable(error));
            QCOMPARE(readText("deklaracje.db"), oldBytes);
            QCOMPARE(declarationCount("deklaracje.db"), QStringLiteral("19"));
            // A regular waiting file must be untouched byte for byte. A FIFO, link or folder must
            // still be there, and be a symlink only in the link case.
            if (regular)
                QCOMPARE(readText("deklaracje.db.NEW"), pendingBytes);
            else if (!pending.isEmpty())
                QCOMPARE(QFileInfo(file("deklaracje.db.NEW")).isSymLink(), pending == "link");
            QCOMPARE(readText("deklaracje.db.old"), QByteArray("najstarsza"));
        }
        // In every case the temporary copy name must be gone.
        QVERIFY(!QFile::exists(file("deklaracje.db.old.tmp")));
    }

    // A non-empty folder at deklaracje.db makes the swap fail. The error must name the waiting
    // file, the folder must stay, and the waiting file must be unchanged.
    void failedSwapKeepsOldFileAndNewOneWaiting()
    {
        // A folder in the way can be neither kept as a copy nor replaced by a file.
        QVERIFY(QDir().mkpath(file("deklaracje.db/zajęte")));
        makeDeclarations("deklaracje.db.NEW", "nowa", 3);
        const QByteArray pendingBytes = readText("deklaracje.db.NEW");
        Tfdb fdb(dir->path());
        try {
            fdb.swapPendingDeclarations();
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(file("deklaracje.db.NEW")), qPrintable(error.message()));
        }
        QVERIFY(QFileInfo(file("deklaracje.db")).isDir());
        QCOMPARE(readText("deklaracje.db.NEW"), pendingBytes);
    }

    // A sound waiting file that cannot be renamed (marked immutable, which even root cannot rename):
    // a swap that removed or moved the old database before the rename would lose it here.
    void swapThatCannotRenameKeepsTheOldDatabase()
    {
        makeDeclarations("deklaracje.db", "stara", 19);
        makeDeclarations("deklaracje.db.NEW", "nowa", 25);
        ImmutableFile pinned(file("deklaracje.db.NEW"));
        // Without CAP_LINUX_IMMUTABLE or file-system support there is no way to make the rename
        // fail, so the test is skipped.
        if (!pinned.isPinned())
            QSKIP("this file system or process cannot mark a file immutable (needs CAP_LINUX_IMMUTABLE)");
        Tfdb fdb(dir->path());
        try {
            fdb.swapPendingDeclarations();
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(file("deklaracje.db.NEW")), qPrintable(error.message()));
        }
        // The failed rename must leave both databases as they were, with no kept copy and no
        // temporary copy left behind.
        QCOMPARE(declarationCount("deklaracje.db"), QStringLiteral("19"));
        QCOMPARE(declarationCount("deklaracje.db.NEW"), QStringLiteral("25"));
        QVERIFY(!QFile::exists(file("deklaracje.db.old")));
        QVERIFY(!QFile::exists(file("deklaracje.db.old.tmp")));
    }

    // "missing" is the file removed before start-up, and "failingQuery" is the table the first
    // failing query names.
    void startUpCreatesMissingFilesInOrderAndStopsAtFirstMissingTable_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("failingQuery");
        QTest::newRow("documents") << "trovix.db"
                                   << "dokumenty";
        QTest::newRow("declarations") << "deklaracje.db"
                                      << "dokumenty";
        QTest::newRow("identifiers") << "selvo.db"
                                     << "id";
        QTest::newRow("vehicles") << "auta.db"
                                  << "auta";
    }
    // connectOthers and connectDocuments create the missing file empty, so the first query reading
    // it fails with "no such table".
    void startUpCreatesMissingFilesInOrderAndStopsAtFirstMissingTable()
    {
        QFETCH(QString, missing);
        QFETCH(QString, failingQuery);
        makeDatabases();
        QFile::remove(dir->filePath(missing));
        Tfdb fdb(dir->path());
        fdb.connectDocuments(QStringLiteral("trovix.db"));
        fdb.connectOthers();
        QVERIFY(QFile::exists(dir->filePath(missing)));
        try {
            fdb.openStartupQueries();
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("no such table: ") + failingQuery),
                     qPrintable(error.message()));
            QVERIFY(error.message().contains(dir->filePath(missing)));
        }
        // The queries before the failing one are open, the rest are not.
        const QList<Query*> order = {&fdb.addok, &fdb.addekl, &fdb.adprac, &fdb.adid, &fdb.adauta};
        // The index of the first query expected to fail. For example, with selvo.db missing,
        // addok, addekl and adprac (0 to 2) open, and adid (3) throws, so adauta never opens.
        const int failing = missing == QLatin1String("trovix.db")       ? 0
                            : missing == QLatin1String("deklaracje.db") ? 1
                            : missing == QLatin1String("selvo.db")      ? 3
                                                                        : 4;
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(order[i]->isOpen(), i < failing);
    }

    // Calling connectDocuments again with another file name creates that file, and the
    // connection's last parameter is its Database= path.
    void selvoEditionCreatesTrovixBeforeMovingToRolnik()
    {
        Tfdb fdb(dir->path());
        fdb.connectDocuments(QStringLiteral("trovix.db"));
        QVERIFY(QFile::exists(file("trovix.db")));
        QVERIFY(!QFile::exists(file("rolnik.db")));
        fdb.connectDocuments(QStringLiteral("rolnik.db"));
        QVERIFY(QFile::exists(file("rolnik.db")));
        QCOMPARE(fdb.adConnection1.params().last(), QStringLiteral("Database=") + file("rolnik.db"));
    }

    // Each query must read its own file: one row from trovix.db, two from deklaracje.db. adspoz
    // stays closed at start-up, Datadok is bound to addok and Dataid to no query.
    void documentAndDeclarationTablesAreSeparate()
    {
        makeDatabases();
        test::execSql(file("trovix.db"), {QStringLiteral("insert into dokumenty values ('umowa.doc', 'Kadry\\')")});
        test::execSql(file("deklaracje.db"),
                      {QStringLiteral("insert into dokumenty values ('a.pdf', 'CIT\\'), ('b.pdf', 'PIT\\')")});
        Tfdb fdb(dir->path());
        startUp(fdb);
        QCOMPARE(fdb.addok.recordCount(), 1);
        QCOMPARE(fdb.addekl.recordCount(), 2);
        QCOMPARE(fdb.adprac.recordCount(), 1);
        QVERIFY(!fdb.adspoz.isOpen());
        QCOMPARE(fdb.Datadok.query(), &fdb.addok);
        QCOMPARE(fdb.Dataid.query(), nullptr);
    }

    // An empty id table is seeded to 1. Reading does not change it, and each advanceCounter adds
    // one: 1 + 2 = 3.
    void counterIsSeededReadAndAdvanced()
    {
        makeDatabases();
        Tfdb fdb(dir->path());
        startUp(fdb);
        QCOMPARE(fdb.readCounter(), 1);
        QCOMPARE(fdb.readCounter(), 1);  // reading does not advance
        fleet::advanceCounter(fdb);
        fleet::advanceCounter(fdb);
        QCOMPARE(fdb.readCounter(), 3);
        QVERIFY(fdb.adid.isOpen());
        // The connection is closed before a separate connection reads the stored value from
        // selvo.db.
        fdb.adConnection2.close();
        QCOMPARE(test::selectRows(file("selvo.db"), QStringLiteral("select id from id")), QStringList{"3"});
    }

    // "rows" is inserted into the id table before start-up. "readError" is part of the expected
    // read failure, or empty when reading succeeds. "afterAdvance" is the table content after
    // advanceCounter, rows joined by commas.
    void counterBadValues_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("readError");
        QTest::addColumn<QString>("afterAdvance");
        QTest::newRow("null: read fails, advance leaves it empty") << "(NULL)"
                                                                   << "puste"
                                                                   << "<null>";
        QTest::newRow("text") << "('abc')"
                              << "'abc'"
                              << "abc";
        QTest::newRow("beyond 32 bits") << "(3000000000)"
                                        << "'3000000000'"
                                        << "3000000000";
        QTest::newRow("maximum does not wrap") << "(2147483647)"
                                               << ""
                                               << "2147483647";
        // With two rows only the first is used: 7 becomes 8 and 100 stays.
        QTest::newRow("only the first of two rows") << "(7), (100)"
                                                    << ""
                                                    << "8,100";
    }
    void counterBadValues()
    {
        QFETCH(QString, rows);
        QFETCH(QString, readError);
        QFETCH(QString, afterAdvance);
        makeDatabases();
        // The row exists before seedCounter runs, so seeding keeps it; the (7) case shows this,
        // since advancing gives 8, not 2.
        test::execSql(file("selvo.db"), {QStringLiteral("insert into id values ") + rows});
        Tfdb fdb(dir->path());
        startUp(fdb);
        if (!readError.isEmpty()) {
            try {
                fdb.readCounter();
                QFAIL("no error");
            } catch (const Error& error) {
                QVERIFY2(error.message().contains(readError), qPrintable(error.message()));
            }
        }
        // Advancing may throw only when reading already fails or at 2147483647. At the maximum it
        // must throw and leave the value unchanged rather than wrap.
        try {
            fleet::advanceCounter(fdb);
            QVERIFY(afterAdvance != QLatin1String("2147483647"));
        } catch (const Error& error) {
            QVERIFY2(!readError.isEmpty() || afterAdvance == QLatin1String("2147483647"), qPrintable(error.message()));
        }
        fdb.adConnection2.close();
        QCOMPARE(test::selectRows(file("selvo.db"), QStringLiteral("select id from id")).join(QLatin1Char(',')),
                 afterAdvance);
    }
};

WERANT_TEST_MAIN(FdbTest, QCoreApplication)
#include "tst_fdb.moc"
