// `werant --register URI --init-register / --import-register FILE / --export-register FILE`, run from the
// real program against a real PostgreSQL server, without a window.
#include "data/server_connection.h"
#include "support/postgres_server.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace werant;

class RegisterCommandsTest : public QObject {
    Q_OBJECT

    test::PostgresServer server;
    QTemporaryDir dir;

    struct Run {
        int exitCode;
        QString out;
        QString error;
    };

    Run werant(const QStringList& arguments)
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No window may be needed: no display, and a platform that needs one.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        program.setProcessEnvironment(environment);
        program.start(WERANT_PROGRAM, arguments);
        if (!program.waitForFinished(60000))
            return {-1, {}, QStringLiteral("timed out")};
        return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardOutput()),
                QString::fromLocal8Bit(program.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
    }

    void shouldSetUpImportAndExportWithoutAWindow()
    {
        const QString uri = server.freshDatabase();
        test::execSql(dir.filePath("auta.db"),
                      {"CREATE TABLE auta (id INTEGER, NRREJ VARCHAR(10))", "CREATE TABLE oc (id INTEGER)",
                       "CREATE TABLE ac (id INTEGER)", "CREATE TABLE nw (id INTEGER)",
                       "CREATE TABLE wineta (id INTEGER)", "INSERT INTO auta VALUES (3, 'WE 4521K')"});
        test::execSql(dir.filePath("selvo.db"), {"CREATE TABLE id (id INTEGER)", "INSERT INTO id VALUES (4)"});

        // Before the register is set up, the import says what to do.
        Run run = werant({"--register", uri, "--import-register", dir.filePath("auta.db")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.error.contains("--init-register"), qPrintable(run.error));

        run = werant({"--register", uri, "--init-register", "--import-register", dir.filePath("auta.db")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.error));
        QVERIFY2(run.out.contains("auta: 1, oc: 0, ac: 0, nw: 0, wineta: 0, id: 1"), qPrintable(run.out));

        // A second import finds the register filled and copies nothing.
        run = werant({"--register", uri, "--import-register", dir.filePath("auta.db")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.error.contains("nie jest pusty"), qPrintable(run.error));

        run = werant({"--register", uri, "--export-register", dir.filePath("kopia.db")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.error));
        QCOMPARE(test::selectRows(dir.filePath("kopia.db"), "SELECT id, NRREJ FROM auta"), QStringList{"3|WE 4521K"});
        QCOMPARE(test::selectRows(dir.filePath("kopia.db"), "SELECT id FROM id"), QStringList{"4"});
    }

    void shouldRefuseAPasswordInTheAddressAndNeverPrintIt()
    {
        const Run run = werant(
            {"--register", QStringLiteral("postgresql://werant:tajne-haslo@127.0.0.1:%1/postgres").arg(server.port()),
             "--init-register"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.error.contains("nie może zawierać hasła"), qPrintable(run.error));
        QVERIFY(!run.error.contains("tajne-haslo"));
        QVERIFY(!run.out.contains("tajne-haslo"));
    }
};

WERANT_TEST_MAIN(RegisterCommandsTest, QCoreApplication)
#include "tst_register_commands.moc"
