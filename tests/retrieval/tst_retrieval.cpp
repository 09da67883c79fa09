// Retrieval of a catalogue row: where its copy and address lie, opening a local copy, and the
// downloader against a loopback server that misbehaves on purpose.
#include "common/error.h"
#include "data/connection.h"
#include "data/query.h"
#include "retrieval/download_window.h"
#include "retrieval/downloader.h"
#include "retrieval/retrieval_target.h"
#include "retrieval/retriever.h"
#include "support/http_server.h"
#include "support/recorders.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::documents;
using test::HttpServer;

namespace {

// Only passed to RetrievalTarget::form and compared against in the address tests; every transfer
// in this file goes to the loopback server's own URL instead.
const QString server = QStringLiteral("http://127.0.0.1:8080");

// Every file below `folder`, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList result;
    // Hidden and System are included so that any dot-file or leftover partial file still counts.
    // On a folder that does not exist the iterator yields nothing, so the cancel test gets an
    // empty list rather than an error.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        result.append(QDir(folder).relativeFilePath(it.next()));
    // Sorted so that comparisons with an expected QStringList do not depend on the order the file
    // system lists entries in.
    result.sort();
    return result;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives the "<missing>" marker, never an empty array. So the
    // empty-body case in storesBodyWhateverItsFraming still fails when no file was written at all,
    // and a failing QCOMPARE shows a readable value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

// Each test function, and each data row, runs with a fresh temporary folder and a fresh loopback
// server, because init and cleanup rebuild both around it.
class RetrievalTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // init exports this server's URL as WERANT_DOCUMENT_SERVER, and the request counts below show
    // that Retriever's transfers arrive here.
    std::unique_ptr<HttpServer> http;
    // The program folder inside the temporary folder; downloads() is its "Pobrane" sub-folder. The
    // catalogue file sits beside it, not inside it.
    QString program;

    // A one-row `dokumenty` table on a real file, opened as `addok` would be.
    struct Catalogue {
        data::Connection connection{QStringLiteral("adConnection1")};
        // Declared after `connection`, so it is destroyed first, while the connection it was built
        // on still exists.
        std::unique_ptr<data::Query> query;
    };
    // `more` are further rows' names, in the same folder.
    std::unique_ptr<Catalogue> catalogue(const QVariant& nazwa, const QVariant& patch, bool empty = false,
                                         const QStringList& more = {})
    {
        // Every call in one test writes the same file name in the same temporary folder, so each
        // test builds its catalogue once.
        const QString path = dir->filePath(QStringLiteral("trovix.db"));
        QStringList sql{QStringLiteral("create table dokumenty (nazwa text, patch text)")};
        // The further rows go in before the main row and share its patch. Since rows are read in
        // insertion order, the main row comes last.
        for (const QString& name : more)
            sql.append(QStringLiteral("insert into dokumenty values ('%1', '%2')").arg(name, patch.toString()));
        // With `empty` set the table has no main row, so a query without `more` has no current row
        // at all.
        if (!empty)
            sql.append(
                QStringLiteral("insert into dokumenty values (%1, %2)")
                    .arg(nazwa.isNull() ? QStringLiteral("null") : "'" + nazwa.toString().replace("'", "''") + "'",
                         patch.isNull() ? QStringLiteral("null") : "'" + patch.toString().replace("'", "''") + "'"));
        test::execSql(path, sql);
        auto result = std::make_unique<Catalogue>();
        result->connection.setDatabase(path);
        result->connection.connect();
        // Opened in Direct mode on the same named query the tests hand to Retriever; after open()
        // the current row is the first row read.
        result->query =
            std::make_unique<data::Query>(QStringLiteral("addok"), result->connection,
                                          QStringLiteral("select * from dokumenty"), data::Query::Mode::Direct);
        result->query->open();
        return result;
    }

    QString downloads() const { return program + QStringLiteral("/Pobrane"); }

    // Waits for the downloader to end one way or another.
    static bool settle(Downloader& downloader)
    {
        // qWaitFor keeps the event loop running, so the transfer can progress. It returns false
        // after 10 seconds, and QVERIFY then fails instead of hanging; it is true at once if no
        // transfer was ever started.
        return QTest::qWaitFor([&] { return !downloader.busy(); }, 10000);
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        program = dir->filePath(QStringLiteral("program"));
        QDir().mkpath(program);
        http = std::make_unique<HttpServer>();
        // Process-wide, so the unreachable case in failedTransferWritesNothingAndSaysWhy can
        // override it for one row, and the next init sets it back to the new server.
        qputenv("WERANT_DOCUMENT_SERVER", http->url().toString().toUtf8());
    }
    void cleanup()
    {
        // The server is stopped before the temporary folder is removed.
        http.reset();
        dir.reset();
    }

    void formsLocalCopyAndAddress_data()
    {
        QTest::addColumn<QString>("downloadsFolder");
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("nazwa");
        QTest::addColumn<QString>("localCopy");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("encodedPath");
        // Worked example: the patch's backslashes become slashes, so "/p/Pobrane" + "Kadry/Umowy/"
        // + "umowa.doc" gives the copy. The address is the server + "/trovix/" + the same relative
        // path.
        QTest::newRow("worked example") << "/p/Pobrane"
                                        << "/trovix/"
                                        << "Kadry\\Umowy\\"
                                        << "umowa.doc"
                                        << "/p/Pobrane/Kadry/Umowy/umowa.doc"
                                        << server + "/trovix/Kadry/Umowy/umowa.doc"
                                        << "/trovix/Kadry/Umowy/umowa.doc";
        // The address is fetched into the folder the copy is looked for in, whatever the separators.
        QTest::newRow("patch without its closing backslash")
            << "/p/Pobrane"
            << "/trovix/"
            << "Kadry\\Umowy"
            << "umowa.doc"
            << "/p/Pobrane/Kadry/Umowy/umowa.doc" << server + "/trovix/Kadry/Umowy/umowa.doc"
            << "/trovix/Kadry/Umowy/umowa.doc";
        QTest::newRow("doubled and current-folder steps")
            << "/p/Pobrane"
            << "/trovix/"
            << "Kadry\\\\.\\Umowy/\\"
            << "umowa.doc"
            << "/p/Pobrane/Kadry/Umowy/umowa.doc" << server + "/trovix/Kadry/Umowy/umowa.doc"
            << "/trovix/Kadry/Umowy/umowa.doc";
        // With no patch the copy lies straight in the downloads folder, and the address is the
        // base path followed by the name.
        QTest::newRow("empty patch") << "/p/Pobrane"
                                     << "/selvo/"
                                     << ""
                                     << "a.pdf"
                                     << "/p/Pobrane/a.pdf" << server + "/selvo/a.pdf"
                                     << "/selvo/a.pdf";
        // A declaration's sub-folder is carried by downloadsFolder itself, so the patch is placed
        // below it unchanged.
        QTest::newRow("declaration") << "/p/Pobrane/e-deklaracje"
                                     << "/deklaracje/"
                                     << "CIT\\"
                                     << "cit-8.pdf"
                                     << "/p/Pobrane/e-deklaracje/CIT/cit-8.pdf" << server + "/deklaracje/CIT/cit-8.pdf"
                                     << "/deklaracje/CIT/cit-8.pdf";
        QTest::newRow("case kept") << "/p/Pobrane"
                                   << "/trovix/"
                                   << "KaDRY\\umowy\\"
                                   << "A.doc"
                                   << "/p/Pobrane/KaDRY/umowy/A.doc" << server + "/trovix/KaDRY/umowy/A.doc"
                                   << "/trovix/KaDRY/umowy/A.doc";
        // Spaces and Polish letters stay as they are in the copy and in `address`. Only the fully
        // encoded URL percent-encodes them, as UTF-8 bytes.
        QTest::newRow("blanks and polish letters unchanged, encoded for the wire")
            << "/p/Pobrane"
            << "/trovix/"
            << "Świadectwa pracy\\"
            << "wzór ą.doc"
            << "/p/Pobrane/Świadectwa pracy/wzór ą.doc" << server + "/trovix/Świadectwa pracy/wzór ą.doc"
            << "/trovix/%C5%9Awiadectwa%20pracy/wz%C3%B3r%20%C4%85.doc";
        // '#', '?' and '%' are part of the file name. They come out as %23, %3F and %25 rather
        // than starting a fragment or a query, or being read as an escape.
        QTest::newRow("url syntax in a name is a letter") << "/p/Pobrane"
                                                          << "/trovix/"
                                                          << ""
                                                          << "a#1?%.doc"
                                                          << "/p/Pobrane/a#1?%.doc" << server + "/trovix/a#1?%.doc"
                                                          << "/trovix/a%231%3F%25.doc";
        // ".." only climbs when it is a whole step; "v1..2" and "..a" are ordinary names.
        QTest::newRow("dots inside names are fine") << "/p/Pobrane"
                                                    << "/trovix/"
                                                    << "v1..2\\"
                                                    << "..a"
                                                    << "/p/Pobrane/v1..2/..a" << server + "/trovix/v1..2/..a"
                                                    << "/trovix/v1..2/..a";
    }
    void formsLocalCopyAndAddress()
    {
        QFETCH(QString, downloadsFolder);
        QFETCH(QString, basePath);
        QFETCH(QString, patch);
        QFETCH(QString, nazwa);
        QFETCH(QString, localCopy);
        QFETCH(QString, address);
        QFETCH(QString, encodedPath);
        // The downloads folder and the server are passed in, so this test touches neither the
        // environment nor the disk.
        const RetrievalTarget target = RetrievalTarget::form(downloadsFolder, server, basePath, patch, nazwa);
        QCOMPARE(target.localCopy, localCopy);
        // localFolder must always be the folder part of localCopy, so the folder that is made is
        // the one the copy is looked for in.
        QCOMPARE(target.localFolder, QFileInfo(localCopy).path());
        QCOMPARE(target.address, address);
        QCOMPARE(target.url.toString(QUrl::FullyEncoded), server + encodedPath);
    }

    void refusesRowsThatLeaveTheDownloadsFolder_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("nazwa");
        // Every row here must make form throw Error, whether it climbs out, is absolute, or gives
        // a name the file system would read otherwise.
        QTest::newRow("parent step") << "..\\"
                                     << "a.doc";
        QTest::newRow("parent step inside") << "Kadry\\..\\..\\"
                                            << "a.doc";
        QTest::newRow("forward slashes") << "Kadry/../../"
                                         << "a.doc";
        QTest::newRow("absolute") << "\\etc\\"
                                  << "a.doc";
        QTest::newRow("absolute unix") << "/etc/"
                                       << "a.doc";
        // A drive letter counts as absolute even though the tests run on systems where it is just
        // text.
        QTest::newRow("drive letter") << "C:\\Windows\\"
                                      << "a.doc";
        QTest::newRow("name climbs") << ""
                                     << "..";
        QTest::newRow("name with a path") << ""
                                          << "..\\a.doc";
        QTest::newRow("name with a slash") << "Kadry\\"
                                           << "../../a.doc";
        // An empty name would make the copy be the folder itself.
        QTest::newRow("empty name") << "Kadry\\"
                                    << "";
        // The system would end the name at the NUL and replace another file.
        QTest::newRow("name with a NUL") << "Kadry\\" << QStringLiteral("ok").append(QChar(0)).append(u"A.bin");
        // A NUL in the patch is refused just like one in the name.
        QTest::newRow("patch with a NUL") << QStringLiteral("Kadry").append(QChar(0)).append(u"\\") << "a.doc";
    }
    void refusesRowsThatLeaveTheDownloadsFolder()
    {
        QFETCH(QString, patch);
        QFETCH(QString, nazwa);
        // Only the row's values vary; the downloads folder and base path are the same legal ones
        // as in formsLocalCopyAndAddress.
        QVERIFY_THROWS_EXCEPTION(Error, RetrievalTarget::form(QStringLiteral("/p/Pobrane"), server,
                                                              QStringLiteral("/trovix/"), patch, nazwa));
    }

    void shouldChooseBasePathByRibbonTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("basePath");
        // The first two titles map to /trovix/, the tenders title to /przetargi/, and any other
        // title to /selvo/. That includes "WERANT 2015-DEKLARACJE", which has no spaces around its
        // dash.
        QTest::newRow("centre") << "WERANT 2015 - DERAVOV DAVIZURODODO"
                                << "/trovix/";
        QTest::newRow("trovix") << "Trovix ZR"
                                << "/trovix/";
        QTest::newRow("tenders") << "WERANT 2015 - PRZETARGI"
                                 << "/przetargi/";
        QTest::newRow("other") << "WERANT 2015-DEKLARACJE"
                               << "/selvo/";
    }
    void shouldChooseBasePathByRibbonTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, basePath);
        test::ShellRecorder shell;
        auto rows = catalogue("a.doc", "Kadry\\");
        // The title is read through the callback, so each data row can give its own title to an
        // otherwise identical Retriever.
        Retriever retriever(
            program, [title] { return title; }, nullptr);
        retriever.retrieveDocument(*rows->query);
        QVERIFY(settle(retriever.WebCopy1()));
        QCOMPARE(http->requests().size(), 1);
        // Nothing is served at this path. Only the request target is checked here, not whether the
        // transfer succeeded.
        QCOMPARE(http->requests().front().target, (basePath + "Kadry/a.doc").toUtf8());

        // Declarations come from their own folder whatever the title, into their own sub-folder.
        retriever.retrieveDeclaration(*rows->query);
        QVERIFY(settle(retriever.WebCopy1()));
        QCOMPARE(http->requests().size(), 2);
        QCOMPARE(http->requests().back().target, QByteArray("/deklaracje/Kadry/a.doc"));
        // Whatever the title, the declaration lands under the e-deklaracje folder of the downloads
        // folder, keeping the row's patch below it.
        QCOMPARE(retriever.WebCopy1().targetFile(), downloads() + "/e-deklaracje/Kadry/a.doc");
    }

    void shouldDownloadIntoMirrorFolderThenOpenTheCopy()
    {
        test::ShellRecorder shell;
        test::MessageRecorder messages;
        http->serve(QStringLiteral("/trovix/Kadry/Umowy/umowa zlecenia ąę.doc"), QByteArray("treść umowy"));
        auto rows = catalogue("umowa zlecenia ąę.doc", "Kadry\\Umowy\\");
        Retriever retriever(
            program, [] { return QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"); }, nullptr);

        retriever.retrieveDocument(*rows->query);
        // Checked straight after the call, before any event loop runs, so retrieveDocument must
        // have started the transfer and returned without waiting for it.
        QVERIFY(retriever.WebCopy1().busy());  // returns before the transfer
        QVERIFY(settle(retriever.WebCopy1()));
        const QString copy = downloads() + "/Kadry/Umowy/umowa zlecenia ąę.doc";
        QCOMPARE(readAll(copy), QByteArray("treść umowy"));
        // Only the finished copy is left in the downloads tree: no partial or temporary file, and
        // no other folders.
        QCOMPARE(filesUnder(downloads()), QStringList{"Kadry/Umowy/umowa zlecenia ąę.doc"});
        QCOMPARE(http->requests().front().headers.value("user-agent"), QByteArray("WebCopy"));
        QCOMPARE(http->requests().front().method, QByteArray("GET"));

        DownloadWindow* window = retriever.progressWindow();
        // The progress window is expected to stay shown after the transfer, without blocking the
        // rest of the application.
        QVERIFY(window && window->isVisible() && !window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Pobieranie"));
        QCOMPARE(window->status()->text(), QStringLiteral("Zakończono"));
        auto* openFile = window->findChild<QPushButton*>(QStringLiteral("openFileButton"));
        auto* openFolder = window->findChild<QPushButton*>(QStringLiteral("openFolderButton"));
        QVERIFY(openFile->isVisible() && openFolder->isVisible());
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isVisible());
        QTest::mouseClick(openFile, Qt::LeftButton);
        QTest::mouseClick(openFolder, Qt::LeftButton);
        // ShellRecorder keeps opens in the order of the clicks: the file first, then its folder.
        QCOMPARE(shell.opened,
                 (QList<QUrl>{QUrl::fromLocalFile(copy), QUrl::fromLocalFile(downloads() + "/Kadry/Umowy")}));

        // The next double-click finds the copy and opens it without asking the server.
        shell.opened.clear();
        // The copy now exists, so the same row is opened straight from disk. The request count
        // staying at 1 and busy() being false show that no second transfer began.
        retriever.retrieveDocument(*rows->query);
        QCOMPARE(shell.opened, QList<QUrl>{QUrl::fromLocalFile(copy)});
        QCOMPARE(http->requests().size(), 1);
        QVERIFY(!retriever.WebCopy1().busy());
        QVERIFY(messages.messages.isEmpty());
    }

    void storesBodyWhateverItsFraming_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<QPair<QByteArray, QByteArray>>>("headers");
        QTest::addColumn<QByteArray>("stored");
        using Headers = QList<QPair<QByteArray, QByteArray>>;
        // An empty body must still leave an empty file behind; readAll returns "<missing>"
        // otherwise, which does not compare equal.
        QTest::newRow("empty body") << QByteArray() << Headers{} << QByteArray();
        // The chunk sizes are hex: 5 ("hello"), 1 (" ") and A = 10 ("0123456789"). The ";x=1"
        // extension and the X-Sum trailer are dropped, which leaves the 16 bytes "hello
        // 0123456789".
        QTest::newRow("chunked with extension and trailer")
            << QByteArray("5;x=1\r\nhello\r\n1\r\n \r\nA\r\n0123456789\r\n0\r\nX-Sum: 1\r\n\r\n")
            << Headers{{"Transfer-Encoding", "chunked"}} << QByteArray("hello 0123456789");
    }
    void storesBodyWhateverItsFraming()
    {
        QFETCH(QByteArray, body);
        using Headers = QList<QPair<QByteArray, QByteArray>>;
        QFETCH(Headers, headers);
        QFETCH(QByteArray, stored);
        HttpServer::Response response;
        response.body = body;
        response.headers = headers;
        http->serve(QStringLiteral("/trovix/plik.txt"), response);
        Downloader downloader;
        QSignalSpy finished(&downloader, &Downloader::finished);
        // The downloads folder is not made beforehand here, and the stored file takes its name
        // from the URL's last step.
        QVERIFY(downloader.start({QUrl(http->url().toString() + "/trovix/plik.txt"), downloads(), {}, {}}));
        QVERIFY(settle(downloader));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(readAll(downloads() + "/plik.txt"), stored);
    }

    void shouldStoreRowWithEmptyPatchDirectlyInDownloads()
    {
        test::ShellRecorder shell;
        http->serve(QStringLiteral("/trovix/a.pdf"), QByteArray("pdf"));
        // A null patch, not just an empty one, must also store the copy directly in the downloads
        // folder.
        auto rows = catalogue("a.pdf", QVariant());
        Retriever retriever(
            program, [] { return QStringLiteral("Trovix ZR"); }, nullptr);
        retriever.retrieveDocument(*rows->query);
        QVERIFY(settle(retriever.WebCopy1()));
        QCOMPARE(filesUnder(downloads()), QStringList{"a.pdf"});
    }

    void shouldDoNothingWithoutCurrentRow()
    {
        test::ShellRecorder shell;
        // An empty table means the query has no current row. The call must then start nothing,
        // open nothing and not even create a progress window.
        auto rows = catalogue({}, {}, true);
        Retriever retriever(
            program, [] { return QStringLiteral("Trovix ZR"); }, nullptr);
        retriever.retrieveDocument(*rows->query);
        QVERIFY(!retriever.WebCopy1().busy());
        QVERIFY(shell.opened.isEmpty());
        QVERIFY(!retriever.progressWindow());
    }

    void shouldRefuseTraversalWithoutWritingOrOpening()
    {
        test::ShellRecorder shell;
        // Even when the file the row points at exists, it is neither opened nor replaced.
        QFile outside(program + "/secret.txt");
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("keep");
        outside.close();
        // secret.txt sits in the program folder, one step above Pobrane, so "..\" with this name
        // points exactly at an existing file.
        auto rows = catalogue("secret.txt", "..\\");
        Retriever retriever(
            program, [] { return QStringLiteral("Trovix ZR"); }, nullptr);
        QVERIFY_THROWS_EXCEPTION(Error, retriever.retrieveDocument(*rows->query));
        QVERIFY(shell.opened.isEmpty());
        QVERIFY(!retriever.WebCopy1().busy());
        // Waits briefly so that a request sent by mistake would have time to reach the server
        // before the count is checked.
        QTest::qWait(50);
        QVERIFY(http->requests().isEmpty());
        QCOMPARE(readAll(program + "/secret.txt"), QByteArray("keep"));
    }

    void failedTransferWritesNothingAndSaysWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QString>("reason");
        // The behaviour goes through the data table as an int and is cast back to the enum in the
        // test.
        const int normal = int(HttpServer::Behaviour::Normal);
        QTest::newRow("404") << 404 << normal << "404";
        QTest::newRow("500") << 500 << normal << "500";
        QTest::newRow("302 is not followed") << 302 << normal << "302";
        QTest::newRow("401 login") << 401 << normal << "401";
        // An empty reason only requires that a failure message exists, since every string contains
        // "".
        QTest::newRow("dropped mid-body") << 200 << int(HttpServer::Behaviour::DropMidBody) << "";
        QTest::newRow("short body") << 200 << int(HttpServer::Behaviour::ShortBody) << "";
        QTest::newRow("unreachable") << 0 << normal << "";
    }
    void failedTransferWritesNothingAndSaysWhy()
    {
        QFETCH(int, status);
        QFETCH(int, behaviour);
        QFETCH(QString, reason);
        test::ShellRecorder shell;
        test::MessageRecorder messages;
        HttpServer::Response response;
        response.status = status;
        response.behaviour = HttpServer::Behaviour(behaviour);
        // A 256 KiB body leaves room for the server to drop or cut the transfer part-way.
        response.body = QByteArray(256 * 1024, 'x');
        // Every response carries a Location pointing at a file that is really served. A 302 that
        // was followed would succeed and fire `finished`, which the test forbids.
        response.headers = {{"Location", http->url().toString().toUtf8() + "/trovix/inne.doc"}};
        http->serve(QStringLiteral("/trovix/Kadry/Nowe/a.doc"), response);
        http->serve(QStringLiteral("/trovix/inne.doc"), QByteArray("redirected"));
        if (status == 0) {
            // A port that was just free and nothing listens on.
            QTcpServer probe;
            // The probe is destroyed at the end of this block, so the port it found is free again,
            // and nothing listens there when the retriever connects.
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            qputenv("WERANT_DOCUMENT_SERVER", QByteArray("http://127.0.0.1:") + QByteArray::number(probe.serverPort()));
        }
        QVERIFY(QDir().mkpath(downloads()));
        auto rows = catalogue("a.doc", "Kadry\\Nowe\\");
        Retriever retriever(
            program, [] { return QStringLiteral("Trovix ZR"); }, nullptr);
        QSignalSpy failed(&retriever.WebCopy1(), &Downloader::failed);
        QSignalSpy finished(&retriever.WebCopy1(), &Downloader::finished);
        retriever.retrieveDocument(*rows->query);
        QVERIFY(settle(retriever.WebCopy1()));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(finished.size(), 0);
        // The first argument of the single `failed` signal is the reason, for example it must
        // mention "404" for the 404 row.
        QVERIFY(failed.front().front().toString().contains(reason));

        const QString text = retriever.progressWindow()->status()->text();
        QVERIFY2(text.startsWith(QStringLiteral("Pobieranie nie powiodło się: ")), qPrintable(text));
        QVERIFY(!retriever.progressWindow()->findChild<QPushButton*>(QStringLiteral("openFileButton"))->isVisible());
        QVERIFY(retriever.progressWindow()->findChild<QPushButton*>(QStringLiteral("closeButton"))->isVisible());
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(filesUnder(downloads()).isEmpty());
        QVERIFY(!QFileInfo::exists(downloads() + "/Kadry"));  // folders it made are gone again
        // An unreachable server never reaches the loopback server, so it records no request; every
        // other row records exactly one.
        QCOMPARE(http->requests().size(), status == 0 ? 0 : 1);
    }

    void cancelStopsSlowTransferAndLeavesNothing()
    {
        test::ShellRecorder shell;
        HttpServer::Response slow;
        // The 200 KiB body goes out in pieces 20 ms apart, so the transfer is still running while
        // the test looks at it.
        slow.behaviour = HttpServer::Behaviour::Slow;
        slow.body = QByteArray(200 * 1024, 'y');
        slow.pieceDelayMs = 20;
        http->serve(QStringLiteral("/trovix/Kadry/wolny.doc"), slow);
        auto rows = catalogue("wolny.doc", "Kadry\\");
        Retriever retriever(
            program, [] { return QStringLiteral("Trovix ZR"); }, nullptr);
        Downloader& downloader = retriever.WebCopy1();
        retriever.retrieveDocument(*rows->query);
        QVERIFY(QTest::qWaitFor([&] { return downloader.received() > 0; }, 5000));
        QVERIFY(downloader.busy());
        // Bytes have already arrived, yet the copy's final path does not exist: what is received
        // is kept elsewhere until the transfer ends.
        QVERIFY(!QFileInfo::exists(downloads() + "/Kadry/wolny.doc"));

        auto* cancel = retriever.progressWindow()->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        QCOMPARE(cancel->text(), QStringLiteral("Anuluj"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Checked straight after the click, without an event loop in between, so cancelling must
        // stop the transfer at once.
        QVERIFY(!downloader.busy());
        QVERIFY(!retriever.progressWindow()->isVisible());
        QTest::qWait(100);
        QVERIFY(filesUnder(downloads()).isEmpty());
        // Unlike the failed-transfer test, the downloads folder did not exist before, so it too
        // has to be removed.
        QVERIFY(!QFileInfo::exists(downloads()));  // nor the folders it made
    }

    void secondRequestWhileBusyLeavesFirstUndisturbed()
    {
        test::ShellRecorder shell;
        HttpServer::Response slow;
        slow.behaviour = HttpServer::Behaviour::Slow;
        slow.body = QByteArray(40 * 1024, 'z');
        slow.pieceDelayMs = 10;
        http->serve(QStringLiteral("/trovix/a.doc"), slow);
        http->serve(QStringLiteral("/trovix/b.doc"), QByteArray("b"));
        // The rows are read in order of insertion: "b.doc" first, then "a.doc".
        auto rows = catalogue("a.doc", "", false, {QStringLiteral("b.doc")});
        rows->query->next();
        Retriever retriever(
            program, [] { return QStringLiteral("Trovix ZR"); }, nullptr);
        QSignalSpy finished(&retriever.WebCopy1(), &Downloader::finished);

        // The same row double-clicked twice, then another row, then a direct request for another file.
        retriever.retrieveDocument(*rows->query);
        QLabel* notice = retriever.progressWindow()->notice();
        QVERIFY(!notice->isVisible());
        // The same row again while it is downloading only shows the notice; it starts nothing new.
        retriever.retrieveDocument(*rows->query);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Plik „a.doc” jest już pobierany."));
        // first() moves back to b.doc. Its refusal notice names both files, and b.doc is not
        // queued for later.
        rows->query->first();
        retriever.retrieveDocument(*rows->query);
        QCOMPARE(notice->text(), QStringLiteral("Trwa pobieranie pliku „a.doc”. Plik „b.doc” nie został pobrany: "
                                                "kliknij go ponownie, gdy to pobieranie się zakończy."));
        // A direct start while busy returns false and leaves the running transfer as it was.
        QVERIFY(!retriever.WebCopy1().start({QUrl(http->url().toString() + "/trovix/b.doc"), downloads(), {}, {}}));
        QVERIFY(settle(retriever.WebCopy1()));
        QCOMPARE(finished.size(), 1);
        // One request, one `finished`, and a.doc's full 40 KiB body show that the three refused
        // requests touched neither the server nor the disk.
        QCOMPARE(http->requests().size(), 1);
        QCOMPARE(readAll(downloads() + "/a.doc"), slow.body);
        QCOMPARE(filesUnder(downloads()), QStringList{"a.doc"});
        QCOMPARE(retriever.progressWindow()->status()->text(), QStringLiteral("Zakończono"));

        // The next transfer starts with the notice gone.
        retriever.retrieveDocument(*rows->query);
        QVERIFY(!notice->isVisible());
        QVERIFY(settle(retriever.WebCopy1()));
        QCOMPARE(filesUnder(downloads()), (QStringList{"a.doc", "b.doc"}));
    }

    void progressWindowTexts()
    {
        QCOMPARE(DownloadWindow::formatDuration(0), QStringLiteral("0 sek"));
        QCOMPARE(DownloadWindow::formatDuration(59), QStringLiteral("59 sek"));
        // Worked example: 125 seconds is 2 minutes and 5 seconds, and the seconds are shown even
        // when minutes are present.
        QCOMPARE(DownloadWindow::formatDuration(125), QStringLiteral("2 min 5 sek"));
        // 1536 bytes per second is 1536 / 1024 = 1.5 kB/s, written with a decimal comma.
        QCOMPARE(DownloadWindow::formatRate(1536), QStringLiteral("1,5 kB/s"));

        Downloader downloader;
        DownloadWindow window(downloader);
        QStringList labels;
        for (QLabel* label : window.findChildren<QLabel*>())
            labels.append(label->text());
        // The labels are compared exactly, including the two spaces in "Czas  :".
        for (const char* text : {"Plik :", "Postęp :", "Szybkość :", "Czas do końca :", "Czas  :"})
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
        QStringList buttons;
        for (QPushButton* button : window.findChildren<QPushButton*>())
            buttons.append(button->text());
        // Sorted so that the order in which findChildren returns the buttons does not matter.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Anuluj", "Otwórz folder", "Otwórz plik", "Zamknij"}));
    }
};

// Run with a QApplication, because the tests create and click widgets.
WERANT_TEST_MAIN(RetrievalTest, QApplication)
#include "tst_retrieval.moc"
