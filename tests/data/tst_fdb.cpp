// The data module on a real program folder: the pending-database swap, the start-up order and the
// record identifier counter.
#include "common/error.h"
#include "data/fdb.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::data;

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

    void swapReplacesDeclarationsAtomically_data()
    {
        QTest::addColumn<bool>("oldPresent");
        QTest::addColumn<bool>("newPresent");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("new only") << false << true << QByteArray("new");
        QTest::newRow("both") << true << true << QByteArray("new");
        QTest::newRow("old only") << true << false << QByteArray("old");
        QTest::newRow("neither") << false << false << QByteArray("<missing>");
    }
    void swapReplacesDeclarationsAtomically()
    {
        QFETCH(bool, oldPresent);
        QFETCH(bool, newPresent);
        QFETCH(QByteArray, expected);
        if (oldPresent)
            writeText("deklaracje.db", "old");
        if (newPresent)
            writeText("deklaracje.db.NEW", "new");
        Tfdb fdb(dir->path());
        fdb.swapPendingDeclarations();
        QCOMPARE(readText("deklaracje.db"), expected);
        QVERIFY(!QFile::exists(file("deklaracje.db.NEW")));
    }

    void failedSwapKeepsOldFileAndNewOneWaiting()
    {
        // A folder in the way cannot be replaced by a file: the rename fails.
        QVERIFY(QDir().mkpath(file("deklaracje.db/zajęte")));
        writeText("deklaracje.db.NEW", "new");
        Tfdb fdb(dir->path());
        try {
            fdb.swapPendingDeclarations();
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(file("deklaracje.db.NEW")), qPrintable(error.message()));
        }
        QVERIFY(QFileInfo(file("deklaracje.db")).isDir());
        QCOMPARE(readText("deklaracje.db.NEW"), QByteArray("new"));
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
