// The whole program started on the firm's register on a real PostgreSQL server: the password typed in
// the program's own box and kept out of every message and the log, the link's state in the status bar,
// and the policies read from the server.
#include "app/log_file.h"
#include "app/program.h"
#include "data/register_schema.h"
#include "data/register_transfer.h"
#include "data/server_connection.h"
#include "fleet/policy_sheet.h"
#include "fleet/vehicle_sheet.h"
#include "support/environment.h"
#include "support/postgres_server.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/status_strip.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace werant;

class ServerRegisterTest : public QObject {
    Q_OBJECT

    test::PostgresServer server;
    QTemporaryDir dir;
    int folders = 0;
    QString folder;

    // GIVEN the demo firm's vehicles and policies moved into a fresh register on `on`; returns its URI.
    QString demoRegister(test::PostgresServer& on)
    {
        folder = dir.filePath(QStringLiteral("firma%1").arg(++folders));
        demo::make(folder);
        QDir::setCurrent(folder);
        const QString uri = on.freshDatabase();
        data::ServerConnection connection(uri);
        connection.connect();
        data::initRegister(connection);
        data::importRegister(connection, folder + QStringLiteral("/auta.db"));
        return uri;
    }

    std::unique_ptr<Program> start(const QString& uri)
    {
        auto program = std::make_unique<Program>(folder, QStringLiteral("WERANT 2015 - DEKLARACJE"));
        program->gl.setRegister(uri);
        program->gl.resize(1200, 800);
        program->gl.show();
        return program;
    }

    static QString registerState(const Program& program)
    {
        const QLabel* state = program.gl.statusStrip()->registerState();
        return state->isVisibleTo(&program.gl) ? state->text() : QString();
    }

private slots:
    void initTestCase()
    {
        if (!server.running())
            QSKIP(qPrintable(server.skipReason()));
    }

    void shouldAskForThePasswordInItsBoxAndNeverTellIt()
    {
        const QString wrong = QStringLiteral("zle-haslo-4521");
        const QString logPath = dir.filePath(QStringLiteral("werant.log"));
        log::install(logPath);
        // GIVEN a register for which libpq finds no password anywhere
        test::Environment environment;
        environment.set("PGPASSWORD", QByteArray());
        const QString uri = QString(demoRegister(server))
                                .replace("passfile=" + server.passwordFile(), QStringLiteral("passfile=/nonexistent"));
        // WHEN the user types a wrong password, is told, clicks "Ponów" and types the right one
        test::MessageRecorder messages(QMessageBox::Retry);
        QStringList toType{wrong, test::PostgresServer::password()};
        QStringList asked;
        QTimer typist;
        typist.setInterval(20);
        connect(&typist, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (box == nullptr || box->objectName() != QLatin1String("RegisterPassword") || toType.isEmpty())
                return;
            auto* field = box->findChild<QLineEdit*>(QStringLiteral("RegisterPasswordText"));
            if (field == nullptr)
                return;
            asked.append(box->labelText());
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            QVERIFY(!field->accessibleName().isEmpty());
            QTest::keyClicks(field, toType.takeFirst());
            QTest::keyClick(field, Qt::Key_Return);
        });
        typist.start();
        const std::unique_ptr<Program> program = start(uri);
        typist.stop();
        // THEN the program works on the server
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked[0].contains("127.0.0.1") && !asked[0].contains(test::PostgresServer::password()),
                 qPrintable(asked[0]));
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].startsWith("Nie można połączyć się z serwerem rejestru pojazdów: ") &&
                     messages.messages[0].contains("Ponów"),
                 qPrintable(messages.messages[0]));
        QVERIFY(program->fdb.registerServer() != nullptr && program->fdb.registerServer()->connected());
        QCOMPARE(registerState(*program), QStringLiteral("Rejestr pojazdów: serwer, połączenie nieszyfrowane"));
        // the policies come from the server
        const fleet::PolicySheet* policies = program->gl.policies();
        QTRY_VERIFY(policies->PolicyGrid()->rowCount() > 0);
        QVERIFY2(policies->skippedNote()->text().isEmpty(), qPrintable(policies->skippedNote()->text()));
        // and neither password was told anywhere
        qWarning("koniec startu");
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY(logged.contains("koniec startu"));
        for (const QString& password : {wrong, test::PostgresServer::password()}) {
            QVERIFY(!logged.contains(password));
            QVERIFY(!messages.messages.join(u'\n').contains(password));
        }
    }

    void shouldShowAnEncryptedLinkAndItsLossInTheStatusBar()
    {
        // GIVEN a server that offers TLS, reached with the program's default sslmode (prefer)
        test::PostgresServer tls(test::PostgresServer::Tls::On);
        if (!tls.running())
            QSKIP(qPrintable(tls.skipReason()));
        test::MessageRecorder messages;
        const std::unique_ptr<Program> program = start(demoRegister(tls));
        QCOMPARE(messages.messages, QStringList());
        // THEN the status bar says the link is encrypted, on every sheet
        QCOMPARE(registerState(*program), QStringLiteral("Rejestr pojazdów: serwer, połączenie szyfrowane"));
        program->gl.showSheet(fleet::VehicleSheet::sheetNumber);
        QCOMPARE(registerState(*program), QStringLiteral("Rejestr pojazdów: serwer, połączenie szyfrowane"));
        // "Kopie zapasowe" says the server keeps the register's copies, and opens no window over the files
        QToolButton* backups = program->gl.ribbonButton(QStringLiteral("AdvPage5"), QStringLiteral("AdvGlowButton57"));
        QVERIFY(backups != nullptr);
        QObject thisCase;
        QString opened;
        QTimer::singleShot(0, &thisCase, [&opened] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                opened = window->objectName();
                window->close();
            }
        });
        backups->click();
        QCOMPARE(opened, QString());
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages[0].startsWith("Rejestr pojazdów jest na serwerze firmy, więc jego kopie zapasowe "
                                                 "wykonuje serwer"),
                 qPrintable(messages.messages[0]));
        // WHEN the server goes away, THEN the status bar says so by itself
        tls.stop();
        QTRY_COMPARE(registerState(*program), QStringLiteral("Rejestr pojazdów: brak połączenia z serwerem"));
    }

    void shouldNameNoServerWhileTheFleetIsInTheFiles()
    {
        folder = dir.filePath(QStringLiteral("pliki"));
        demo::make(folder);
        QDir::setCurrent(folder);
        test::MessageRecorder messages;
        const std::unique_ptr<Program> program = start(QString());
        QCOMPARE(registerState(*program), QString());
    }
};

WERANT_TEST_MAIN(ServerRegisterTest, QApplication)
#include "tst_server_register.moc"
