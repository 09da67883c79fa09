// The data module on a real program folder: the pending-database swap, the start-up order and the
// record identifier counter.
#include "common/error.h"
#include "data/fdb.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace werant;
using namespace werant::data;

namespace {

// Marks a file immutable for its lifetime where the process may (root with CAP_LINUX_IMMUTABLE, on a
// file system that has the flag): then nobody can rename, remove or change it.
class ImmutableFile {
public:
    explicit ImmutableFile(const QString& path) : path_(path) { pinned_ = setFlag(true); }
    ~ImmutableFile()
    {
        if (pinned_)
            setFlag(false);
    }
    Q_DISABLE_COPY_MOVE(ImmutableFile)
    bool isPinned() const { return pinned_; }

private:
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

class FdbTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    QString file(const char* name) const { return dir->filePath(QString::fromUtf8(name)); }

    void writeText(const char* name, const QByteArray& text)
    {
        QFile out(file(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    QByteArray readText(const char* name)
    {
        QFile in(file(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    // A complete program folder: every table the start-up queries read.
    void makeDatabases()
    {
        const QString dokumenty = QStringLiteral("create table dokumenty (nazwa text, patch text)");
        test::execSql(file("trovix.db"), {dokumenty});
        test::execSql(file("deklaracje.db"), {dokumenty});
        test::execSql(file("selvo.db"), {QStringLiteral("create table id (id integer)")});
        QStringList vehicles;
        for (const char* table : {"auta", "ac", "oc", "nw", "wineta"})
            vehicles.append(QStringLiteral("create table %1 (id integer)").arg(QString::fromUtf8(table)));
        test::execSql(file("auta.db"), vehicles);
    }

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

    // A declarations database of `rows` declarations named "<prefix> 1", "<prefix> 2", …
    void makeDeclarations(const char* name, const char* prefix, int rows)
    {
        test::execSql(file(name), {QStringLiteral("create table dokumenty (nazwa text, patch text)"),
                                   QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                                  "where i < %1) insert into dokumenty select '%2 ' || i, "
                                                  "'deklaracje' from n")
                                       .arg(rows)
                                       .arg(QString::fromUtf8(prefix))});
    }

    QString declarationCount(const char* name)
    {
        return test::selectRows(file(name), QStringLiteral("select count(*) from dokumenty")).value(0);
    }

    void swapTakesOnlyASoundDeclarationsDatabase_data()
    {
        QTest::addColumn<QString>("pending");  // what waits as deklaracje.db.NEW
        QTest::addColumn<bool>("oldPresent");
        QTest::addColumn<bool>("swapped");
        QTest::newRow("sound database") << "sound" << true << true;
        QTest::newRow("sound database, no old one") << "sound" << false << true;
        QTest::newRow("nothing waiting") << "" << true << false;
        QTest::newRow("random bytes") << "random" << true << false;
        QTest::newRow("truncated copy") << "truncated" << true << false;
        QTest::newRow("empty file") << "empty" << true << false;
        QTest::newRow("database without dokumenty") << "no table" << true << false;
    }
    void swapTakesOnlyASoundDeclarationsDatabase()
    {
        QFETCH(QString, pending);
        QFETCH(bool, oldPresent);
        QFETCH(bool, swapped);
        // GIVEN 19 declarations, a copy kept from an earlier swap, and a file waiting to replace them
        if (oldPresent)
            makeDeclarations("deklaracje.db", "stara", 19);
        writeText("deklaracje.db.old", "najstarsza");
        if (pending == "sound") {
            makeDeclarations("deklaracje.db.NEW", "nowa", 25);
        } else if (pending == "random") {
            QByteArray bytes(5000, Qt::Uninitialized);
            for (char& byte : bytes)
                byte = char(QRandomGenerator::global()->bounded(256));
            writeText("deklaracje.db.NEW", bytes);
        } else if (pending == "truncated") {
            makeDeclarations("deklaracje.db.NEW", "nowa", 5000);
            QVERIFY(QFile::resize(file("deklaracje.db.NEW"), QFileInfo(file("deklaracje.db.NEW")).size() / 2));
        } else if (pending == "empty") {
            writeText("deklaracje.db.NEW", "");
        } else if (pending == "no table") {
            test::execSql(file("deklaracje.db.NEW"), {QStringLiteral("create table inne (nazwa text)")});
        }
        const QByteArray oldBytes = readText("deklaracje.db");
        const QByteArray pendingBytes = readText("deklaracje.db.NEW");

        // WHEN the program starts
        Tfdb fdb(dir->path());
        QString error;
        try {
            fdb.swapPendingDeclarations();
        } catch (const Error& e) {
            error = e.message();
        }

        // THEN a sound database takes the old one's place and the old one is kept; anything else is
        // refused by name, with every file as it was
        if (swapped) {
            QCOMPARE(error, QString());
            QCOMPARE(declarationCount("deklaracje.db"), QStringLiteral("25"));
            QVERIFY(!QFile::exists(file("deklaracje.db.NEW")));
            QCOMPARE(readText("deklaracje.db.old"), oldPresent ? oldBytes : QByteArray("najstarsza"));
        } else {
            QCOMPARE(error.isEmpty(), pending.isEmpty());
            QVERIFY2(pending.isEmpty() || error.startsWith("Plik " + file("deklaracje.db.NEW") + " jest uszkodzony"),
                     qPrintable(error));
            QCOMPARE(readText("deklaracje.db"), oldBytes);
            QCOMPARE(declarationCount("deklaracje.db"), QStringLiteral("19"));
            QCOMPARE(readText("deklaracje.db.NEW"), pendingBytes);
            QCOMPARE(readText("deklaracje.db.old"), QByteArray("najstarsza"));
        }
        QVERIFY(!QFile::exists(file("deklaracje.db.old.tmp")));
    }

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
        if (!pinned.isPinned())
            QSKIP("this file system or process cannot mark a file immutable (needs CAP_LINUX_IMMUTABLE)");
        Tfdb fdb(dir->path());
        try {
            fdb.swapPendingDeclarations();
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(file("deklaracje.db.NEW")), qPrintable(error.message()));
        }
        QCOMPARE(declarationCount("deklaracje.db"), QStringLiteral("19"));
        QCOMPARE(declarationCount("deklaracje.db.NEW"), QStringLiteral("25"));
        QVERIFY(!QFile::exists(file("deklaracje.db.old")));
        QVERIFY(!QFile::exists(file("deklaracje.db.old.tmp")));
    }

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
        const int failing = missing == QLatin1String("trovix.db")       ? 0
                            : missing == QLatin1String("deklaracje.db") ? 1
                            : missing == QLatin1String("selvo.db")      ? 3
                                                                        : 4;
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(order[i]->isOpen(), i < failing);
    }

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

    void counterIsSeededReadAndAdvanced()
    {
        makeDatabases();
        Tfdb fdb(dir->path());
        startUp(fdb);
        QCOMPARE(fdb.readCounter(), 1);
        QCOMPARE(fdb.readCounter(), 1);  // reading does not advance
        fdb.advanceCounter();
        fdb.advanceCounter();
        QCOMPARE(fdb.readCounter(), 3);
        QVERIFY(fdb.adid.isOpen());
        fdb.adConnection2.close();
        QCOMPARE(test::selectRows(file("selvo.db"), QStringLiteral("select id from id")), QStringList{"3"});
    }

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
        try {
            fdb.advanceCounter();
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
