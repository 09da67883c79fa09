// The update check end to end against a loopback update server: every way the wizard can go, each
// ending with the companion started and the program asked to end; what gets installed, and what a
// bad list or file leaves untouched.
#include "common/edition.h"
#include "common/error.h"
#include "support/environment.h"
#include "support/focus_stops.h"
#include "support/http_server.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "update/publisher.h"
#include "update/signing.h"
#include "update/update_check.h"
#include "update/web_update.h"
#include "update/web_update_wizard.h"
#include "widgets/program_style.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

using namespace werant;
using namespace werant::update;
using Outcome = WebUpdateWizard::Outcome;

namespace {

// JSON written with single quotes, readable in a test, turned into the real thing.
QByteArray json(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

const QString failedDownload = QStringLiteral("Nie udało sie pobrać aktualizacji");
const QString listPath = QStringLiteral("/update/wreantcentrum.txt");

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

}  // namespace

class UpdateCheckTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> programFolder;
    std::unique_ptr<QTemporaryDir> published;  // the maker's copy of the files, signed from here
    std::unique_ptr<QTemporaryDir> logFolder;
    std::unique_ptr<test::HttpServer> server;
    std::unique_ptr<test::ShellRecorder> shell;
    std::unique_ptr<test::MessageRecorder> messages;
    std::unique_ptr<QListWidget> statusList;
    signing::KeyPair keys;
    int quits = 0;

    QString inProgram(const QString& relative) const { return programFolder->filePath(relative); }

    // Every file of the program folder outside the update's work folder, with its content.
    QMap<QString, QByteArray> installation() const
    {
        QMap<QString, QByteArray> result;
        QDirIterator it(programFolder->path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(programFolder->path()).relativeFilePath(it.next());
            if (!relative.startsWith(QLatin1String(".aktualizacja")) && relative != UpdateCheck::restartFileName())
                result.insert(relative, read(it.filePath()));
        }
        return result;
    }

    std::unique_ptr<UpdateCheck> makeCheck(const QString& soft = edition::buildTitle())
    {
        auto check = std::make_unique<UpdateCheck>(soft, programFolder->path(), statusList.get(), [this] { ++quits; });
        check->WebUpdate1().setPublicKey(keys.publicKey);
        check->WebUpdate1().settings().logFolder = logFolder->path();
        check->WebUpdateWizard1().setAutoRunDelay(0);
        return check;
    }

    // Puts `files` (server name → content) on the maker's side and serves them with the list made from
    // `draft`, signed with the test key.
    void publish(const QByteArray& draft, const QMap<QString, QByteArray>& files = {})
    {
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            write(published->filePath(file.key()), file.value());
            server->serve(QStringLiteral("/update/") + file.key(), file.value());
        }
        server->serve(listPath, publishList(draft, published->path(), keys.secretKey, listPath.section('/', -1)));
    }

    // Runs the check as the button does and checks the hand-over that ends every run.
    void run(UpdateCheck& check, bool withButton = false)
    {
        bool stuck = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [&] {
            stuck = true;
            check.WebUpdateWizard1().reject();
        });
        watchdog.start(20000);
        if (withButton)
            check.AdvGlowButton45Click();
        else
            check.Button1Click();
        QVERIFY2(!stuck, "the wizard did not close by itself");
        QCOMPARE(shell->started, QStringList{QDir(programFolder->path()).absoluteFilePath("Roderedezida.exe")});
        QCOMPARE(quits, 1);
        QCOMPARE(QDir::currentPath(), QDir(programFolder->path()).canonicalPath());
        QVERIFY(!check.WebUpdateWizard1().isVisible());
    }

    // Answers the licence page, as a user would, while the modal wizard runs.
    void answerLicense(UpdateCheck& check, const char* choiceName, QString* captionSeen)
    {
        auto* clicker = new QTimer(&check);
        connect(clicker, &QTimer::timeout, this, [&check, clicker, choiceName, captionSeen] {
            auto* choice = check.WebUpdateWizard1().findChild<QRadioButton*>(choiceName);
            if (!choice->isVisible())
                return;
            clicker->stop();
            auto* next = check.WebUpdateWizard1().findChild<QPushButton*>("NextButton");
            QVERIFY(!next->isEnabled());
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
            *captionSeen = next->text();
            QTest::mouseClick(next, Qt::LeftButton);
        });
        clicker->start(20);
    }

    QString resultText(UpdateCheck& check) const
    {
        return check.WebUpdateWizard1().findChild<QLabel*>("ResultText")->text();
    }

private slots:
    void initTestCase()
    {
        keys = signing::generateKeyPair();
        // The program's look: it is the style that shows where the keys are.
        widgets::ProgramStyle::apply(widgets::ColourScheme::Light);
    }

    void init()
    {
        programFolder = std::make_unique<QTemporaryDir>();
        published = std::make_unique<QTemporaryDir>();
        logFolder = std::make_unique<QTemporaryDir>();
        server = std::make_unique<test::HttpServer>();
        // One recorder at a time: an old one going away would put the real desktop back.
        shell.reset();
        shell = std::make_unique<test::ShellRecorder>();
        messages.reset();
        messages = std::make_unique<test::MessageRecorder>();
        statusList = std::make_unique<QListWidget>();
        quits = 0;
        qputenv("WERANT_UPDATE_SERVER", server->url().toString().toUtf8());
        write(inProgram("werant"), "program 1.0.0");
        write(inProgram("wzory/umowa.doc"), "umowa 1.0.0");
    }

    void shouldInstallANewerVersionAndKeepTheOldFiles()
    {
        publish(json("{'version': '1.1.0', 'date': '15/03/2025', 'time': '14:30', 'whatsNew': 'Nowe wzory umów',"
                     "'files': [{'name': '1.1.0/werant', 'target': 'werant'}, {'name': '1.1.0/umowa.doc',"
                     "'target': 'wzory/umowa.doc'}, {'name': '1.1.0/nowy.doc', 'target': 'wzory/nowy.doc'}]}"),
                {{"1.1.0/werant", "program 1.1.0"}, {"1.1.0/umowa.doc", "umowa 1.1.0"}, {"1.1.0/nowy.doc", "nowy"}});
        auto check = makeCheck();
        run(*check);

        QCOMPARE(check->WebUpdateWizard1().outcome(), Outcome::Installed);
        QCOMPARE(installation(),
                 (QMap<QString, QByteArray>{
                     {"werant", "program 1.1.0"}, {"wzory/umowa.doc", "umowa 1.1.0"}, {"wzory/nowy.doc", "nowy"}}));
        const QString backup = check->WebUpdate1().installedVersion();
        QCOMPARE(read(inProgram(".aktualizacja/kopia-" + backup + "/werant")), QByteArray("program 1.0.0"));
        QCOMPARE(read(inProgram(".aktualizacja/kopia-" + backup + "/wzory/umowa.doc")), QByteArray("umowa 1.0.0"));
        QVERIFY(messages->messages.isEmpty());
        QVERIFY(resultText(*check).startsWith("Znaleziono nową wersję"));
        QVERIFY(resultText(*check).contains("Aktualna wersja: " + edition::buildVersion()));
        QVERIFY(resultText(*check).contains("Nowa wersja: 1.1.0 (15/03/2025 14:30)"));
        QCOMPARE(check->WebUpdateWizard1().findChild<QPlainTextEdit*>("WhatsNewText")->toPlainText(),
                 "Nowe wzory umów");
        QCOMPARE(check->WebUpdateWizard1().findChild<QLabel*>("RestartInfo")->text(), "Naciśnij zakończ");

        // The component asks as "TWebUpdate", and the companion learns whom to wait for.
        QCOMPARE(server->requests().size(), 4);
        QCOMPARE(server->requests()[0].target, listPath.toUtf8());
        for (const auto& request : server->requests())
            QCOMPARE(request.headers.value("user-agent"), QByteArray("TWebUpdate"));
        QCOMPARE(read(inProgram(UpdateCheck::restartFileName())).split('\n').value(0),
                 QByteArray::number(QCoreApplication::applicationPid()));
    }

    // The program copies the firm's data before an update replaces files; without that copy the update
    // stops, says why, and replaces nothing.
    void shouldStopWithTheReasonWhenTheCopyBeforeReplacingFails()
    {
        publish(json("{'version': '1.1.0', 'files': [{'name': '1.1.0/werant', 'target': 'werant'}]}"),
                {{"1.1.0/werant", "program 1.1.0"}});
        auto check = makeCheck();
        check->WebUpdate1().setBeforeReplacing([] { throw Error(QStringLiteral("brak miejsca na dysku")); });
        const auto before = installation();
        run(*check);

        QCOMPARE(check->WebUpdateWizard1().outcome(), Outcome::Failed);
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY2(messages->messages.first().startsWith("Aktualizacja została przerwana, żaden plik nie został "
                                                       "zmieniony: brak miejsca na dysku"),
                 qPrintable(messages->messages.first()));
        QCOMPARE(installation(), before);
    }

    void shouldReportEveryStatusLineInOrder()
    {
        publish(json("{'version': '1.1.0', 'files': [{'name': 'werant'}]}"), {{"werant", "program 1.1.0"}});
        auto check = makeCheck();
        run(*check);

        QStringList lines;
        for (int row = 0; row < statusList->count(); ++row)
            lines.append(statusList->item(row)->text());
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines.first().startsWith("Łączenie z " + server->url().toString() + listPath));
        QCOMPARE(lines.last(), "Zainstalowano wersję 1.1.0");
        // The log holds the same lines, in the same order, each after its time stamp.
        const QStringList logged =
            QString::fromUtf8(read(logFolder->filePath("WUPDATE.LOG"))).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(logged.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(logged[i].endsWith(lines[i]), qPrintable(logged[i]));
        QVERIFY(!statusList->isVisible());
    }

    // Without a documents folder the log goes to the temporary folder, where nothing planted at its name
    // is written through.
    void shouldKeepTheLogInTheTemporaryFolderWithoutDocuments_data()
    {
        QTest::addColumn<QString>("planted");  // what lies at the log's name in the temporary folder
        QTest::newRow("nothing") << "";
        QTest::newRow("a link to a file elsewhere") << "link";
        QTest::newRow("a dangling link") << "dangling";
        QTest::newRow("a FIFO") << "fifo";
    }
    void shouldKeepTheLogInTheTemporaryFolderWithoutDocuments()
    {
        QFETCH(QString, planted);
        QTemporaryDir temporary, elsewhere;
        const QString log = temporary.filePath("WUPDATE.LOG"), victim = elsewhere.filePath("cudzy.txt");
        write(victim, "cudzy plik");
        if (planted == "link")
            QVERIFY(QFile::link(victim, log));
        else if (planted == "dangling")
            QVERIFY(QFile::link(elsewhere.filePath("nowy.txt"), log));
        else if (planted == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
        publish(json("{'version': '1.1.0', 'files': [{'name': 'werant'}]}"), {{"werant", "program 1.1.0"}});
        auto check = makeCheck();
        check->WebUpdate1().settings().logFolder = programFolder->filePath("Dokumenty");
        {
            test::Environment environment;
            environment.set("TMPDIR", QFile::encodeName(temporary.path()));
            run(*check);
        }

        QCOMPARE(check->WebUpdateWizard1().outcome(), Outcome::Installed);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{"cudzy.txt"});
        QCOMPARE(read(victim), QByteArray("cudzy plik"));
        QVERIFY(!QFileInfo::exists(programFolder->filePath("Dokumenty")));
        if (!planted.isEmpty())
            return;
        const QStringList logged = QString::fromUtf8(read(log)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(logged.size(), statusList->count());
        QVERIFY(logged.last().endsWith("Zainstalowano wersję 1.1.0"));
        QCOMPARE(QFile::permissions(log) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void shouldChooseTheListByTheExactEditionTitle_data()
    {
        QTest::addColumn<QString>("soft");
        QTest::addColumn<QByteArray>("requested");
        QTest::newRow("this build") << edition::buildTitle() << QByteArray("/update/wreantcentrum.txt");
        QTest::newRow("tenders") << "WERANT 2015-PRZETARGI" << QByteArray("/update/wreantprzetargi.txt");
        QTest::newRow("blanks around the hyphen: no row")
            << "WERANT 2015 - PRZETARGI" << QByteArray("/update/selupt.txt");
        QTest::newRow("no row") << "WERANT 2015 - DODATKI" << QByteArray("/update/selupt.txt");
    }

    void shouldChooseTheListByTheExactEditionTitle()
    {
        QFETCH(QString, soft);
        QFETCH(QByteArray, requested);
        // Nothing is served: the list is not found, and the wizard says so.
        auto check = makeCheck(soft);
        run(*check, true);

        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->requests()[0].target, requested);
        QCOMPARE(check->WebUpdateWizard1().outcome(), Outcome::CannotConnect);
        QCOMPARE(resultText(*check), "Brak połączenia z serwerem\nbrak aktualizacji na serwerze!");
    }

    void shouldSayWhenTheServerCannotBeReached()
    {
        server.reset();
        qputenv("WERANT_UPDATE_SERVER", "http://127.0.0.1:1");
        auto check = makeCheck();
        const auto before = installation();
        run(*check);

        QCOMPARE(check->WebUpdateWizard1().outcome(), Outcome::CannotConnect);
        QCOMPARE(resultText(*check), "Brak połączenia z serwerem\nbrak aktualizacji na serwerze!");
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(installation(), before);
    }

    // A build made without the maker's key accepts no list: it says so instead of reporting a failure,
    // and does not even ask the server.
    void shouldSayPlainlyWhenThisBuildCannotCheck()
    {
        publish(json("{'version': '1.1.0', 'files': [{'name': 'werant'}]}"), {{"werant", "program 1.1.0"}});
        auto check = makeCheck();
        check->WebUpdate1().setPublicKey({});
        const auto before = installation();
        run(*check);

        const QString reason =
            "Ta wersja programu nie może sprawdzać aktualizacji: nie ma klucza do sprawdzania "
            "podpisu listy aktualizacji.";
        QCOMPARE(check->WebUpdateWizard1().outcome(), Outcome::CannotCheck);
        QCOMPARE(resultText(*check), reason);
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(statusList->count(), 1);
        QCOMPARE(statusList->item(0)->text(), reason);
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(installation(), before);
    }

    void shouldSayWhenTheInstalledVersionIsCurrent()
    {
        publish(json("{'version': '") + edition::buildVersion().toUtf8() + json("', 'files': [{'name': 'werant'}]}"),
                {{"werant", "program ten sam"}});
        auto check = makeCheck();
        const auto before = installation();
        run(*check);

        QCOMPARE(check->WebUpdateWizard1().outcome(), Outcome::NoNewVersion);
        QCOMPARE(resultText(*check), "Nie znaleziono nowszej wersji");
        QCOMPARE(installation(), before);
        QCOMPARE(server->requests().size(), 1);
    }

    void shouldSayWhenTheListNamesNoFiles()
    {
        publish(json("{'version': '1.1.0', 'files': []}"));
        auto check = makeCheck();
        run(*check);

        QCOMPARE(check->WebUpdateWizard1().outcome(), Outcome::NoFiles);
        QCOMPARE(messages->messages, QStringList{"Nie odnaleziono plików na serwerze"});
    }

    void shouldGoOnOnlyAfterTheLicenceIsAccepted()
    {
        publish(json("{'version': '1.1.0', 'license': 'Umowa licencyjna', 'files': [{'name': 'werant'}]}"),
                {{"werant", "program 1.1.0"}});
        auto check = makeCheck();
        QString caption;
        answerLicense(*check, "AcceptLicense", &caption);
        run(*check);

        QCOMPARE(caption, "Dalej");
        QCOMPARE(check->WebUpdateWizard1().outcome(), Outcome::Installed);
        QCOMPARE(read(inProgram("werant")), QByteArray("program 1.1.0"));
    }

    void shouldCloseWithoutFetchingWhenTheLicenceIsRefused()
    {
        publish(json("{'version': '1.1.0', 'license': 'Umowa licencyjna', 'files': [{'name': 'werant'}]}"),
                {{"werant", "program 1.1.0"}});
        auto check = makeCheck();
        const auto before = installation();
        QString caption;
        answerLicense(*check, "NotAcceptLicense", &caption);
        run(*check);

        QCOMPARE(caption, "Wyjście");
        QCOMPARE(check->WebUpdateWizard1().outcome(), Outcome::LicenseRefused);
        QCOMPARE(installation(), before);
        QCOMPARE(server->requests().size(), 1);
        QVERIFY(messages->messages.isEmpty());
    }

    // The wizard by keys alone: Enter goes from page to page, Enter does nothing on the licence page until
    // a choice is made (Tab to it, Space), and Esc ends the wizard as "Anuluj" would, with nothing fetched
    // or replaced. On every page each control is named and described for a screen reader, and the focus
    // shows wherever Tab takes it.
    void shouldGoThroughTheWizardByKeysAlone_data()
    {
        QTest::addColumn<bool>("escapeAtLicence");
        QTest::newRow("Enter to the end") << false;
        QTest::newRow("Esc at the licence") << true;
    }
    void shouldGoThroughTheWizardByKeysAlone()
    {
        QFETCH(bool, escapeAtLicence);
        publish(json("{'version': '1.1.0', 'whatsNew': 'Nowe wzory', 'license': 'Umowa licencyjna',"
                     "'files': [{'name': 'werant'}]}"),
                {{"werant", "program 1.1.0"}});
        auto check = makeCheck();
        WebUpdateWizard& wizard = check->WebUpdateWizard1();
        wizard.setAutoRun(false);
        const auto before = installation();
        enum Page { Welcome, Result, WhatsNew, License, Components, Download, Last };
        test::FocusStops stops;
        QList<int> answered;
        bool enterWaitedForAChoice = false;
        QString downloadFocus;  // where the keys are once the download starts
        const auto key = [&wizard](Qt::Key pressed) {
            QWidget* target = QApplication::focusWidget();
            QTest::keyClick(target != nullptr ? target : &wizard, pressed);
        };
        QTimer typist;
        connect(&typist, &QTimer::timeout, this, [&] {
            auto* next = wizard.findChild<QPushButton*>("NextButton");
            const int page = wizard.findChild<QStackedWidget*>()->currentIndex();
            if (!wizard.isVisible() || page == Welcome || page == Download ||
                (!answered.isEmpty() && answered.back() == page) || (page != License && !next->isEnabled()))
                return;
            answered.append(page);
            stops.tellAll(wizard);
            test::tabRound(stops);
            if (page == License) {
                if (escapeAtLicence)
                    return key(Qt::Key_Escape);
                key(Qt::Key_Return);
                enterWaitedForAChoice = wizard.findChild<QStackedWidget*>()->currentIndex() == License;
                auto* accept = wizard.findChild<QRadioButton*>("AcceptLicense");
                for (int step = 0; step < 6 && QApplication::focusWidget() != accept; ++step)
                    key(Qt::Key_Tab);
                key(Qt::Key_Space);
                QVERIFY(accept->isChecked());
            }
            key(Qt::Key_Return);
            if (page == Components)
                downloadFocus = test::nameOf(QApplication::focusWidget());
        });
        typist.start(20);
        run(*check);
        typist.stop();

        QVERIFY2(stops.failures().isEmpty(), qPrintable(stops.failures().join(QStringLiteral("; "))));
        QVERIFY(messages->messages.isEmpty());
        if (escapeAtLicence) {
            QCOMPARE(answered, (QList<int>{Result, WhatsNew, License}));
            QCOMPARE(wizard.outcome(), Outcome::Cancelled);
            QCOMPARE(installation(), before);
            QCOMPARE(server->requests().size(), 1);
            return;
        }
        QCOMPARE(answered, (QList<int>{Result, WhatsNew, License, Components, Last}));
        QVERIFY(enterWaitedForAChoice);
        // "Dalej", which had the keys, is hidden while the files come: they go to "Anuluj".
        QCOMPARE(downloadFocus, QStringLiteral("CancelButton"));
        QCOMPARE(wizard.outcome(), Outcome::Installed);
        QCOMPARE(read(inProgram("werant")), QByteArray("program 1.1.0"));
    }

    void shouldRefuseABadListOrFileAndChangeNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("outcome");
        for (const char* fault : {"list not signed", "list signed by another key", "list changed after signing",
                                  "list not JSON", "list for another edition"})
            QTest::newRow(fault) << fault << int(Outcome::ListRefused);
        for (const char* fault :
             {"file changed on the server", "file dropped mid-way", "file shorter than listed", "second file missing"})
            QTest::newRow(fault) << fault << int(Outcome::Failed);
    }

    void shouldRefuseABadListOrFileAndChangeNothing()
    {
        QFETCH(QString, fault);
        QFETCH(int, outcome);
        const QByteArray big(200000, 'x');
        publish(json("{'version': '1.1.0', 'files': [{'name': 'werant'}, {'name': 'umowa.doc', 'target': "
                     "'wzory/umowa.doc'}]}"),
                {{"werant", big}, {"umowa.doc", "umowa 1.1.0"}});
        const QByteArray body = json("{'version': '1.1.0', 'files': []}");
        test::HttpServer::Response response;
        if (fault == "list not signed") {
            server->serve(listPath, body);
        } else if (fault == "list signed by another key") {
            server->serve(listPath, signing::sign(body, signing::generateKeyPair().secretKey));
        } else if (fault == "list changed after signing") {
            QByteArray list = publishList(json("{'version': '1.1.0', 'files': [{'name': 'werant'}]}"),
                                          published->path(), keys.secretKey, listPath.section('/', -1));
            server->serve(listPath, list.replace("\"werant\"", "\"wzory/werant\""));
        } else if (fault == "list for another edition") {
            server->serve(listPath, publishList(json("{'version': '1.1.0', 'files': [{'name': 'werant'}]}"),
                                                published->path(), keys.secretKey, "wreant.txt"));
        } else if (fault == "list not JSON") {
            server->serve(listPath, signing::sign("version=1.1.0", keys.secretKey));
        } else if (fault == "file changed on the server") {
            server->serve("/update/umowa.doc", QByteArray("umowa 6.6.6"));
        } else if (fault == "file dropped mid-way") {
            response.body = big;
            response.behaviour = test::HttpServer::Behaviour::DropMidBody;
            server->serve("/update/werant", response);
        } else if (fault == "file shorter than listed") {
            response.body = "umowa 1.1.";
            server->serve("/update/umowa.doc", response);
        } else if (fault == "second file missing") {
            response.status = 404;
            server->serve("/update/umowa.doc", response);
        }
        auto check = makeCheck();
        const auto before = installation();
        run(*check);

        QCOMPARE(int(check->WebUpdateWizard1().outcome()), outcome);
        QCOMPARE(messages->messages, QStringList{failedDownload});
        if (fault == "second file missing")
            QCOMPARE(statusList->item(statusList->count() - 1)->text(), "Nie ma pliku umowa.doc na serwerze (404)");
        QCOMPARE(installation(), before);
        // Not even an empty work folder stays behind.
        QVERIFY(!QFileInfo::exists(inProgram(".aktualizacja")));
    }

    void shouldInstallAnUpdatePublishedWithTheMakersTool()
    {
        // GIVEN a key pair and a list made by the signer, published on the update server
        QTemporaryDir maker;
        QProcess signer;
        signer.start(UPDATE_SIGNER, {"keygen", maker.filePath("klucz")});
        QVERIFY(signer.waitForFinished());
        QCOMPARE(signer.exitCode(), 0);
        const QByteArray publicKey = QByteArray::fromHex(signer.readAllStandardOutput().trimmed());
        QCOMPARE(publicKey.size(), 32);
        QCOMPARE(QFile::permissions(maker.filePath("klucz")) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        write(maker.filePath("pliki/werant"), "program 2.0");
        write(maker.filePath("pliki/dodatki/kalkulator"), "kalkulator 2.0");
        write(maker.filePath("szkic.json"), json("{'version': '2.0', 'files': [{'name': 'werant'},"
                                                 "{'name': 'dodatki/kalkulator'}]}"));
        signer.start(UPDATE_SIGNER, {"sign", maker.filePath("klucz"), maker.filePath("szkic.json"),
                                     maker.filePath("pliki"), maker.filePath("wreantcentrum.txt")});
        QVERIFY(signer.waitForFinished());
        QCOMPARE(signer.exitCode(), 0);
        server->serve(listPath, read(maker.filePath("wreantcentrum.txt")));
        server->serve("/update/werant", read(maker.filePath("pliki/werant")));
        server->serve("/update/dodatki/kalkulator", read(maker.filePath("pliki/dodatki/kalkulator")));

        // WHEN the program with the maker's public key checks for updates
        auto check = makeCheck();
        check->WebUpdate1().setPublicKey(publicKey);
        run(*check);

        // THEN the new files are in place and the replaced one kept
        QCOMPARE(check->WebUpdateWizard1().outcome(), Outcome::Installed);
        QCOMPARE(read(inProgram("werant")), QByteArray("program 2.0"));
        QCOMPARE(read(inProgram("dodatki/kalkulator")), QByteArray("kalkulator 2.0"));
        QCOMPARE(read(inProgram(".aktualizacja/kopia-" + edition::buildVersion() + "/werant")),
                 QByteArray("program 1.0.0"));
    }

    // Where the system's package manager owns the program's files, the check only tells: it fetches the
    // list and nothing else, writes nothing into the program folder, starts no companion and the program
    // stays open, whatever the list says.
    void shouldOnlyTellWhereThePackageManagerInstalls_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("result");
        QTest::newRow("newer version") << "1.1.0" << int(Outcome::NewVersionFound)
                                       << "Znaleziono nową wersję\n\nAktualna wersja: " + edition::buildVersion() +
                                              "\nNowa wersja: 1.1.0\n\nProgram zainstalowano z pakietu systemowego: "
                                              "nowszą wersję zainstaluje systemowy menedżer pakietów razem z innymi "
                                              "aktualizacjami systemu.";
        QTest::newRow("current version") << edition::buildVersion() << int(Outcome::NoNewVersion)
                                         << "Nie znaleziono nowszej wersji";
        QTest::newRow("no list on the server")
            << "" << int(Outcome::CannotConnect) << "Brak połączenia z serwerem\nbrak aktualizacji na serwerze!";
    }
    void shouldOnlyTellWhereThePackageManagerInstalls()
    {
        QFETCH(QString, offered);
        QFETCH(int, outcome);
        QFETCH(QString, result);
        if (!offered.isEmpty())
            publish(json("{'version': '") + offered.toUtf8() + json("', 'files': [{'name': 'werant'}]}"),
                    {{"werant", "program " + offered.toUtf8()}});
        auto check = makeCheck();
        check->setInstallsUpdates(false);
        const QString currentBefore = QDir::currentPath();
        QStringList before;
        for (QDirIterator it(programFolder->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            before.append(it.next());
        before.sort();
        const auto contents = installation();
        // A newer version stays on screen until the user closes the wizard.
        QString shownUntilClosed;
        auto* reader = new QTimer(check.get());
        connect(reader, &QTimer::timeout, this, [&] {
            auto* exit = check->WebUpdateWizard1().findChild<QPushButton*>("NextButton");
            if (outcome != int(Outcome::NewVersionFound) || resultText(*check).isEmpty() || !exit->isVisible())
                return;
            reader->stop();
            QTest::qWait(100);
            shownUntilClosed = exit->text();
            QTest::mouseClick(exit, Qt::LeftButton);
        });
        reader->start(20);
        check->AdvGlowButton45Click();

        QCOMPARE(int(check->WebUpdateWizard1().outcome()), outcome);
        QCOMPARE(resultText(*check), result);
        if (outcome == int(Outcome::NewVersionFound))
            QCOMPARE(shownUntilClosed, "Wyjście");
        QVERIFY(shell->started.isEmpty());
        QCOMPARE(quits, 0);
        QCOMPARE(server->requests().size(), 1);
        QStringList after;
        for (QDirIterator it(programFolder->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            after.append(it.next());
        after.sort();
        QCOMPARE(after, before);
        QCOMPARE(installation(), contents);
        QCOMPARE(QDir::currentPath(), currentBefore);
        QVERIFY(messages->messages.isEmpty());
    }

    // "View in Notepad" hands the editor a file of its own, in a folder of its own: nothing planted at a
    // fixed name in the shared temporary folder is written through, and the files go with the wizard.
    void viewInNotepadWritesAFileOfItsOwn()
    {
        QTemporaryDir temporary, elsewhere;
        const QString victim = elsewhere.filePath("cudzy.txt");
        write(victim, "cudzy plik");
        QVERIFY(QFile::link(victim, temporary.filePath("Roderedezida.txt")));
        auto check = makeCheck();
        WebUpdateWizard& wizard = check->WebUpdateWizard1();
        const QMap<QString, QString> texts{{"WhatsNewText", "Nowe wzory umów"}, {"LicenseText", "Umowa licencyjna"}};
        {
            test::Environment environment;
            environment.set("TMPDIR", QFile::encodeName(temporary.path()));
            for (auto text = texts.cbegin(); text != texts.cend(); ++text) {
                auto* panel = wizard.findChild<QPlainTextEdit*>(text.key());
                panel->setPlainText(text.value());
                QCOMPARE(panel->actions().size(), 1);
                QCOMPARE(panel->actions().front()->text(), "View in Notepad");
                panel->actions().front()->trigger();
            }
        }

        QCOMPARE(read(victim), QByteArray("cudzy plik"));
        QCOMPARE(shell->opened.size(), 2);
        QStringList shown;
        for (const QUrl& opened : shell->opened) {
            const QFileInfo file(opened.toLocalFile());
            QVERIFY(file.isFile() && !file.isSymLink());
            QCOMPARE(file.dir().canonicalPath(), QFileInfo(shell->opened.front().toLocalFile()).dir().canonicalPath());
            QCOMPARE(QFileInfo(file.path()).dir().canonicalPath(), QDir(temporary.path()).canonicalPath());
            QCOMPARE(QFile::permissions(file.path()) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                     QFile::Permissions());
            shown.append(QString::fromUtf8(read(file.filePath())));
        }
        QCOMPARE(shown, QStringList(texts.values()));
        QVERIFY(shell->opened[0] != shell->opened[1]);

        const QString folder = QFileInfo(shell->opened.front().toLocalFile()).path();
        check.reset();
        QVERIFY(!QFileInfo::exists(folder));
    }

    void shouldShowTheWizardTextsWordForWord()
    {
        auto check = makeCheck();
        WebUpdateWizard& wizard = check->WebUpdateWizard1();
        QCOMPARE(wizard.windowTitle(), "Roderedezida");
        QCOMPARE(wizard.findChild<QRadioButton*>("AcceptLicense")->text(), "Akceptujê licencjê");
        QCOMPARE(wizard.findChild<QRadioButton*>("NotAcceptLicense")->text(), "Nie akceptujê licencji");
        QCOMPARE(wizard.findChild<QProgressBar*>("CurrentProgress")->accessibleName(), "Postęp  pliku");
        QCOMPARE(wizard.findChild<QProgressBar*>("TotalProgress")->accessibleName(), "Łączny postęp");
        QCOMPARE(wizard.findChild<QLabel*>("WelcomeText")->text(),
                 "Naciśnij START aby sprawdzić dostępność uaktualnień");
        QCOMPARE(wizard.findChild<QPushButton*>("CancelButton")->text(), "Anuluj");
    }
};

WERANT_TEST_MAIN(UpdateCheckTest, QApplication)

#include "tst_update_check.moc"
