// Moving a register between a program folder's files and a real PostgreSQL server, and back.
#include "common/error.h"
#include "data/register_schema.h"
#include "data/register_transfer.h"
#include "data/server_connection.h"
#include "support/postgres_server.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::data;

namespace {

// The five tables of a folder's vehicles file, with column names in capitals; each is created
// empty, and makeFolder adds its rows after them.
const QStringList folderTables{
    "CREATE TABLE auta (id INTEGER, NRREJ VARCHAR(10), MARKA VARCHAR(30), ROKPR VARCHAR(4), DATAREJ DATE, "
    "UWAGI TEXT, PRZEBIEG VARCHAR(10))",
    "CREATE TABLE oc (id INTEGER, WAZNADO DATE, UBEZPIECZYCIEL VARCHAR(40), NRPOLISY VARCHAR(30), WART NUMERIC)",
    "CREATE TABLE ac (id INTEGER, WAZNA DATE, UBEZP VARCHAR(40), NR VARCHAR(30), WART NUMERIC)",
    "CREATE TABLE nw (id INTEGER, WAZNA DATE, UBEZP VARCHAR(40), NRPOLISY VARCHAR(30), WARTOSC NUMERIC)",
    "CREATE TABLE wineta (id INTEGER, WAZNA DATE, UBEZP VARCHAR(40), NRPOLISY VARCHAR(30), WARTOSC NUMERIC)"};

// Hashes the whole file with SHA-256, so equal digests before and after a step show the step left
// the file's bytes alone.
QByteArray digest(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty digest, so two unreadable files would still
    // compare equal.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

// Each test gets its own database on the server through freshRegister, while folders and exported
// files share one temporary directory that lives as long as the test object.
class RegisterTransferTest : public QObject {
    Q_OBJECT

    test::PostgresServer server;
    QTemporaryDir dir;
    // Counts the folders made so far, so each makeFolder call gets a new directory and each export
    // file a new name.
    int folders = 0;

    // A program folder with two vehicles (Polish letters, a quote, nulls, a date), one policy and the
    // counter at 12.
    QString makeFolder(const QStringList& extra = {})
    {
        // The counter is raised before use, so the first folder is folder1, and the export name in
        // shouldGiveTheSameRegisterBackThroughAnExport reuses the number just taken.
        const QString folder = dir.filePath(QStringLiteral("folder%1").arg(++folders));
        // The directory is made before either database file is written into it.
        QDir().mkpath(folder);
        // The doubled quote in the SQL literal stores Żuk 'Lublin' with a single quote, and the
        // second vehicle sets only id and NRREJ, leaving its other columns NULL; the extra
        // statements run last, so a test can add a row or alter a table.
        test::execSql(folder + "/auta.db",
                      folderTables +
                          QStringList{"INSERT INTO auta VALUES (7, 'WE 4521K', 'Żuk ''Lublin''', '1979', "
                                      "'1999-09-09', 'skrzynia\nplandeka', '210000')",
                                      "INSERT INTO auta (id, NRREJ) VALUES (11, 'WX 2002')",
                                      "INSERT INTO oc VALUES (7, '2027-01-31', 'Zakład Ubezpieczeń', 'OC/1', 812)"} +
                          extra);
        // The counter sits in selvo.db beside auta.db, yet the import is given only the auta.db
        // path and still brings the value 12 across.
        test::execSql(folder + "/selvo.db", {"CREATE TABLE id (id INTEGER)", "INSERT INTO id VALUES (12)"});
        return folder;
    }

    // Each call gives a newly created database, connected and given the register schema by
    // initRegister, and the caller owns the connection.
    std::unique_ptr<ServerConnection> freshRegister()
    {
        auto connection = std::make_unique<ServerConnection>(server.freshDatabase());
        connection->connect();
        initRegister(*connection);
        return connection;
    }

    // Every table, the counter included, is read in rowid order and each row is prefixed with its
    // table name, so two files compare equal only if they hold the same rows in the same order.
    static QStringList everything(const QString& file)
    {
        QStringList rows;
        for (const char* table : {"auta", "oc", "ac", "nw", "wineta", "id"})
            rows += test::selectRows(file, QStringLiteral("SELECT '%1', * FROM %1 ORDER BY rowid").arg(table));
        return rows;
    }

private slots:
    void initTestCase()
    {
        // With no server running, the whole test case is skipped, not failed.
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
    }

    void shouldCopyTheFolderAndLeaveItsFilesAsTheyWere()
    {
        const QString folder = makeFolder();
        const QByteArray vehiclesBefore = digest(folder + "/auta.db");
        const QByteArray counterBefore = digest(folder + "/selvo.db");
        const auto connection = freshRegister();

        const TransferReport report = importRegister(*connection, folder + "/auta.db");

        // Counts follow the table order auta, oc, ac, nw, wineta, id, and id: 1 is the single
        // counter row.
        QCOMPARE(report.text(), QStringLiteral("auta: 2, oc: 1, ac: 0, nw: 0, wineta: 0, id: 1"));
        QCOMPARE(digest(folder + "/auta.db"), vehiclesBefore);
        QCOMPARE(digest(folder + "/selvo.db"), counterBefore);
        // Column names are quoted because PostgreSQL folds unquoted names to lower case and the
        // capital names are kept on the server; klucz is a server column that the folder file does
        // not have.
        const ServerResult vehicles =
            connection->exec("SELECT id, \"MARKA\", \"DATAREJ\", \"UWAGI\" FROM auta ORDER BY klucz");
        QCOMPARE(vehicles.rows(), 2);
        QCOMPARE(vehicles.value(0, 1).toString(), QStringLiteral("Żuk 'Lublin'"));
        QCOMPARE(vehicles.value(0, 2).toString(), QStringLiteral("1999-09-09"));
        QCOMPARE(vehicles.value(0, 3).toString(), QStringLiteral("skrzynia\nplandeka"));
        // The second vehicle's MARKA arrives as NULL, not as empty text.
        QVERIFY(vehicles.isNull(1, 1));
        // The counter comes back from the server as a 64-bit integer.
        QCOMPARE(connection->exec("SELECT id FROM id").value(0, 0), QVariant(qint64(12)));
    }

    void shouldReadADateWrittenDayFirstAsTheFirmsFilesHoldIt()
    {
        const auto connection = freshRegister();
        importRegister(*connection,
                       makeFolder({"INSERT INTO oc VALUES (11, '05.03.2027', 'PZU', 'OC/2', 300)"}) + "/auta.db");
        // The date is read day first: 05.03.2027 is day 5 of month 3, stored as 2027-03-05.
        QCOMPARE(connection->exec("SELECT \"WAZNADO\" FROM oc WHERE \"NRPOLISY\" = 'OC/2'").value(0, 0).toString(),
                 QStringLiteral("2027-03-05"));
    }

    void shouldGiveTheSameRegisterBackThroughAnExport()
    {
        const auto first = freshRegister();
        importRegister(*first, makeFolder() + "/auta.db");
        const QString exported = dir.filePath(QStringLiteral("kopia%1.db").arg(folders));
        const TransferReport written = exportRegister(*first, exported);
        QCOMPARE(written.text(), QStringLiteral("auta: 2, oc: 1, ac: 0, nw: 0, wineta: 0, id: 1"));

        // The exported file holds the counter itself and is read back into another register.
        const auto second = freshRegister();
        importRegister(*second, exported);
        const QString again = exported + QStringLiteral(".2.db");
        exportRegister(*second, again);
        // Importing an export and exporting again must give the same rows, so one round trip loses
        // nothing that this dump shows.
        QCOMPARE(everything(again), everything(exported));
        // The export uses the folder's form again: capital column names, the date as text and
        // NULLs, which selectRows shows as <null>.
        QCOMPARE(test::selectRows(exported, "SELECT id, NRREJ, MARKA, ROKPR, DATAREJ, UWAGI, PRZEBIEG FROM auta"),
                 (QStringList{"7|WE 4521K|Żuk 'Lublin'|1979|1999-09-09|skrzynia\nplandeka|210000",
                              "11|WX 2002|<null>|<null>|<null>|<null>|<null>"}));
        QCOMPARE(test::selectRows(exported, "SELECT id FROM id"), QStringList{"12"});
    }

    void shouldRefuseAndCopyNothing_data()
    {
        QTest::addColumn<bool>("filledFirst");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("reason");
        // In each row, reason is only part of the Polish error message and is matched with
        // contains.
        QTest::newRow("the register holds vehicles already")
            << true << QStringList() << QStringLiteral("Rejestr pojazdów na serwerze nie jest pusty (auta: 2");
        QTest::newRow("a column the register has no place for")
            << false << QStringList{"ALTER TABLE auta ADD COLUMN VIN TEXT"}
            << QStringLiteral("ma kolumny, których rejestr na serwerze nie ma: VIN");
    }

    void shouldRefuseAndCopyNothing()
    {
        QFETCH(bool, filledFirst);
        QFETCH(QStringList, extra);
        QFETCH(QString, reason);
        const auto connection = freshRegister();
        // The first import leaves two vehicles and one policy, so the second import must be
        // refused because the register is not empty.
        if (filledFirst)
            importRegister(*connection, makeFolder() + "/auta.db");
        const QString folder = makeFolder(extra);
        const QByteArray before = digest(folder + "/auta.db");
        const qint64 rowsBefore = connection->exec("SELECT count(*) FROM auta").value(0, 0).toLongLong();
        try {
            importRegister(*connection, folder + "/auta.db");
            // This line is reached only if the import threw nothing.
            QFAIL("imported");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        // After the refusal, no table has gained rows: oc holds the one policy from the first
        // import, or nothing at all.
        QCOMPARE(connection->exec("SELECT count(*) FROM auta").value(0, 0).toLongLong(), rowsBefore);
        QCOMPARE(connection->exec("SELECT count(*) FROM oc").value(0, 0).toLongLong(), filledFirst ? 1 : 0);
        // Even a refused import must leave the source file's bytes unchanged.
        QCOMPARE(digest(folder + "/auta.db"), before);
    }

    void shouldNotWriteOverAnExistingFile()
    {
        const auto connection = freshRegister();
        const QString target = dir.filePath(QStringLiteral("istniejacy.db"));
        // The target already exists and holds an unrelated table, so its digest shows it was
        // neither overwritten nor truncated.
        test::execSql(target, {"CREATE TABLE moje (x)"});
        const QByteArray before = digest(target);
        QVERIFY_THROWS_EXCEPTION(Error, exportRegister(*connection, target));
        QCOMPARE(digest(target), before);
    }

    void shouldMoveARegisterOfTheFirstVersionOnKeepingItsRows()
    {
        // GIVEN a register as the first version made it, holding a vehicle and a policy: no word of policy
        // changes to the other computers
        const auto connection = freshRegister();
        importRegister(*connection, makeFolder() + "/auta.db");
        // This makes the register look like version 1: CASCADE also drops whatever depends on the
        // notify function, and the version row is set to 1.
        connection->execScript("DROP FUNCTION werant_powiadom_polisy() CASCADE; UPDATE werant_rejestr SET wersja = 1");
        // WHEN the program connects: it says how to move the register on
        try {
            checkRegister(*connection);
            QFAIL("a register of the first version was taken as it is");
        } catch (const Error& error) {
            // The refusal must name the version found and the --init-register option, so the user
            // knows how to move the register on.
            QVERIFY2(error.message().contains("ma wersję 1") && error.message().contains("--init-register"),
                     qPrintable(error.message()));
        }
        // WHEN it is moved on: this version, the rows kept, and a policy change is told to a listener
        initRegister(*connection);
        checkRegister(*connection);
        QCOMPARE(registerVersion(*connection), registerSchemaVersion);
        QCOMPARE(connection->exec("SELECT count(*) FROM auta").value(0, 0).toLongLong(), 2);
        // A second connection to the same database listens on the policies channel, so the update
        // from the first connection has to reach it as a notification.
        ServerConnection listener(connection->uri());
        listener.connect();
        listener.execScript(QByteArray("LISTEN ") + policiesChannel);
        connection->execScript("UPDATE oc SET \"WART\" = 900");
        QStringList heard;
        // QTRY_VERIFY polls until it times out, and heard keeps what every poll returned, so a
        // notification from an earlier poll still counts.
        QTRY_VERIFY((heard += listener.notifications()).contains(QString::fromLatin1(policiesChannel)));
        // Moving on once more does nothing.
        initRegister(*connection);
        // A second initRegister on a current register leaves the version where it is.
        QCOMPARE(registerVersion(*connection), registerSchemaVersion);
    }

    void shouldRefuseARegisterOfALaterVersion()
    {
        const auto connection = freshRegister();
        connection->execScript("UPDATE werant_rejestr SET wersja = 99");
        QVERIFY_THROWS_EXCEPTION(Error, checkRegister(*connection));
        // Both calls throw, and initRegister does not lower the version: it stays at 99.
        QVERIFY_THROWS_EXCEPTION(Error, initRegister(*connection));
        QCOMPARE(registerVersion(*connection), 99);
    }
};

WERANT_TEST_MAIN(RegisterTransferTest, QCoreApplication)
#include "tst_register_transfer.moc"
