// The connection to a register on a real PostgreSQL server: reaching it, the ways it refuses the
// program, and losing it during work, each with libpq's reason and never with a password in the text.
#include "common/error.h"
#include "data/server_connection.h"
#include "support/environment.h"
#include "support/postgres_server.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::data;

class TestServerConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!server_.running())
            QSKIP(qPrintable(server_.skipReason()));
    }

    void shouldReadTypedValuesWithBoundParameters()
    {
        // GIVEN a connection with the password from libpq's password file
        ServerConnection connection(server_.uri());
        connection.connect();
        QVERIFY(connection.connected());
        // WHEN a statement binds text with quotes and a null
        const ServerResult result = connection.exec("SELECT $1::text, $2::integer, 2.5::float8, $3::text IS NULL",
                                                    {QStringLiteral("O'Brien; DROP"), 7, QVariant()});
        // THEN the text is data, numbers come back as numbers
        QCOMPARE(result.value(0, 0), QVariant(QStringLiteral("O'Brien; DROP")));
        QCOMPARE(result.value(0, 1), QVariant(qint64(7)));
        QCOMPARE(result.value(0, 2), QVariant(2.5));
        QCOMPARE(result.value(0, 3).toString(), QStringLiteral("t"));
    }

    void shouldRefuseWithLibpqReasonAndNoPassword_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << QStringLiteral(
                                               "postgresql://werant@127.0.0.1:%1/postgres?passfile=/nonexistent")
                                        << QStringLiteral("zle-haslo-123")
                                        << QStringLiteral("password authentication failed");
        QTest::newRow("TLS required, server has none")
            << QStringLiteral("postgresql://werant@127.0.0.1:%1/postgres?sslmode=require&passfile=/nonexistent")
            << QStringLiteral("haslo-testowe") << QStringLiteral("SSL");
        QTest::newRow("no server on the port") << QStringLiteral("postgresql://werant@127.0.0.1:1/postgres")
                                               << QStringLiteral("sekretne-haslo") << QStringLiteral("127.0.0.1");
    }

    void shouldRefuseWithLibpqReasonAndNoPassword()
    {
        QFETCH(QString, uri);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        ServerConnection connection(uri.contains(QLatin1String("%1")) ? uri.arg(server_.port()) : uri);
        try {
            connection.connect(password);
            QFAIL("connected");
        } catch (const Error& error) {
            QVERIFY2(
                error.message().startsWith(QStringLiteral("Nie można połączyć się z serwerem rejestru pojazdów: ")),
                qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
            QVERIFY2(!error.message().contains(password), qPrintable(error.message()));
        }
        QVERIFY(!connection.connected());
    }

    void shouldSayWhenThePasswordIsMissing()
    {
        test::Environment environment;
        environment.set("PGPASSWORD", QByteArray());
        ServerConnection connection(
            QStringLiteral("postgresql://werant@127.0.0.1:%1/postgres?passfile=/nonexistent").arg(server_.port()));
        QVERIFY_THROWS_EXCEPTION(Error, connection.connect());
        QVERIFY(connection.needsPassword());
        // The password typed at start is used for that connection only.
        connection.connect(test::PostgresServer::password());
        QVERIFY(connection.connected());
        QVERIFY(!connection.encrypted());
    }

    void shouldRefuseAUriThatHoldsAPassword_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << QStringLiteral("postgresql://biuro@serwer.firma/rejestr") << true;
        QTest::newRow("key=value") << QStringLiteral("host=127.0.0.1 dbname=rejestr sslmode=require") << true;
        QTest::newRow("password in the user part")
            << QStringLiteral("postgresql://biuro:tajne@serwer/rejestr") << false;
        QTest::newRow("password as an option") << QStringLiteral("postgresql://serwer/rejestr?password=tajne") << false;
        QTest::newRow("not a URI") << QStringLiteral("postgresql://[nawias/rejestr") << false;
    }

    void shouldRefuseAUriThatHoldsAPassword()
    {
        QFETCH(QString, uri);
        QFETCH(bool, accepted);
        try {
            ServerConnection::checkUri(uri);
            QVERIFY(accepted);
        } catch (const Error& error) {
            QVERIFY2(!accepted, qPrintable(error.message()));
            QVERIFY(!error.message().contains(QStringLiteral("tajne")));
        }
        QVERIFY(!ServerConnection::shownUri(uri).contains(QStringLiteral("tajne")));
    }

    void shouldReportALostServerAndWorkAgainOnceItIsBack()
    {
        ServerConnection connection(server_.uri());
        connection.connect();
        server_.stop();
        try {
            connection.exec("SELECT 1");
            QFAIL("the statement ran on a stopped server");
        } catch (const Error& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Utracono połączenie z serwerem rejestru pojazdów")),
                     qPrintable(error.message()));
        }
        server_.start();
        QVERIFY(server_.running());
        connection.connect();
        QCOMPARE(connection.exec("SELECT 1").value(0, 0), QVariant(qint64(1)));
    }

    void shouldEncryptTheLinkAndRefuseAnUntrustedCertificate_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("connects");
        QTest::newRow("prefer, the program's default") << QString() << true;
        QTest::newRow("require") << QStringLiteral("&sslmode=require") << true;
        QTest::newRow("verify-ca, the server's own certificate trusted")
            << QStringLiteral("&sslmode=verify-ca&sslrootcert=%1") << true;
        QTest::newRow("verify-full, another authority's certificate")
            << QStringLiteral("&sslmode=verify-full&sslrootcert=%2") << false;
        QTest::newRow("verify-full, no authority at all")
            << QStringLiteral("&sslmode=verify-full&sslrootcert=/nonexistent/root.crt") << false;
    }

    void shouldEncryptTheLinkAndRefuseAnUntrustedCertificate()
    {
        QFETCH(QString, options);
        QFETCH(bool, connects);
        // GIVEN a server that offers TLS under a self-signed certificate, and an authority it is not from
        if (!tls_)
            tls_ = std::make_unique<test::PostgresServer>(test::PostgresServer::Tls::On);
        const test::PostgresServer& tls = *tls_;
        if (!tls.running())
            QSKIP(qPrintable(tls.skipReason()));
        QTemporaryDir other;
        const QString otherAuthority = other.filePath(QStringLiteral("root.crt"));
        QCOMPARE(
            QProcess::execute(QStringLiteral("openssl"),
                              {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                               "-keyout", other.filePath(QStringLiteral("root.key")), "-out", otherAuthority}),
            0);
        ServerConnection connection(tls.uri() + QString(options)
                                                    .replace(QLatin1String("%1"), tls.certificate())
                                                    .replace(QLatin1String("%2"), otherAuthority));
        if (connects) {
            // THEN the link is encrypted
            connection.connect();
            QVERIFY(connection.encrypted());
            return;
        }
        // THEN no link, and the message says the certificate is not trusted
        try {
            connection.connect(test::PostgresServer::password());
            QFAIL("connected to a server whose certificate is not trusted");
        } catch (const Error& error) {
            QVERIFY2(
                error.message().startsWith(QStringLiteral("Nie można połączyć się z serwerem rejestru pojazdów: ")) &&
                    error.message().contains(QStringLiteral("Certyfikat serwera nie pochodzi od urzędu")),
                qPrintable(error.message()));
            QVERIFY(!error.message().contains(test::PostgresServer::password()));
        }
        QVERIFY(!connection.connected());
    }

private:
    test::PostgresServer server_;
    // Started by the first case that needs it.
    std::unique_ptr<test::PostgresServer> tls_;
};

WERANT_TEST_MAIN(TestServerConnection, QCoreApplication)
#include "tst_server_connection.moc"
