// The downloader against servers that misbehave and folders with links planted in them: every broken
// answer fails with a Polish reason in the progress window and leaves neither file nor folder; no link
// leads a download outside "Pobrane". Also the proxy from the environment and a real nginx.
#include "data/connection.h"
#include "data/query.h"
#include "platform/http_client.h"
#include "retrieval/download_window.h"
#include "retrieval/downloader.h"
#include "retrieval/retriever.h"
#include "support/http_server.h"
#include "support/recorders.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::documents;
using test::HttpServer;

namespace {

// Every file, folder and link below `path` (links as "-> target", folders as "<folder>"), with content.
QMap<QString, QByteArray> state(const QString& path)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = QDir(path).relativeFilePath(entry.filePath());
        if (entry.isSymLink()) {
            result.insert(relative, "-> " + entry.symLinkTarget().toUtf8());
        } else if (entry.isDir()) {
            result.insert(relative, "<folder>");
        } else {
            QFile file(entry.filePath());
            result.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
    }
    return result;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

}  // namespace

// Each test function, and each row of a data-driven one, runs in a fresh temporary folder that
// holds "program" and its sibling "outside", with a fresh local HTTP server; no download may ever
// change anything in "outside".
class DownloadSafetyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Scripted server: serve() maps a path, or a full absolute address, to an answer, and
    // requests() holds what arrived, so a test can check the request target.
    std::unique_ptr<HttpServer> http;
    QString program, outside;

    // Every download in these tests must stay below this folder, and any link found on the way is
    // judged against it.
    QString downloads() const { return program + QStringLiteral("/Pobrane"); }

    // The connection is declared before the query, so it is destroyed after it and outlives every
    // use the query makes of it.
    struct Catalogue {
        data::Connection connection{QStringLiteral("adConnection1")};
        std::unique_ptr<data::Query> query;
    };
    // Builds a one-row table "dokumenty" with the given name and folder in trovix.db and opens a
    // direct query on it; the retriever reads the document to fetch from the query's current row.
    std::unique_ptr<Catalogue> catalogue(const QString& nazwa, const QString& patch)
    {
        const QString path = dir->filePath(QStringLiteral("trovix.db"));
        test::execSql(path, {QStringLiteral("create table dokumenty (nazwa text, patch text)"),
                             QStringLiteral("insert into dokumenty values ('%1', '%2')").arg(nazwa, patch)});
        // Heap allocation keeps the connection at one address for as long as the query built on it
        // exists, even while the result is handed back to the caller.
        auto result = std::make_unique<Catalogue>();
        result->connection.setDatabase(path);
        result->connection.connect();
        result->query =
            std::make_unique<data::Query>(QStringLiteral("addok"), result->connection,
                                          QStringLiteral("select * from dokumenty"), data::Query::Mode::Direct);
        result->query->open();
        return result;
    }

    // Fetches `address` into Pobrane/Kadry/Nowe/doc.bin with the progress window open; returns what the
    // window says at the end.
    QString download(const QUrl& address, bool* succeeded = nullptr)
    {
        // The window is built on the downloader, so its status label shows the outcome; the window
        // is what the test reads back at the end, not the spy.
        Downloader downloader;
        DownloadWindow window(downloader);
        window.show();
        QSignalSpy finished(&downloader, &Downloader::finished);
        QSignalSpy failed(&downloader, &Downloader::failed);
        // The download goes to Pobrane/Kadry/Nowe/doc.bin, and the last field names Pobrane as the
        // folder it must stay within, which is why a link inside Pobrane is followed.
        downloader.start(
            {address, downloads() + QStringLiteral("/Kadry/Nowe"), QStringLiteral("doc.bin"), downloads()});
        // qWaitFor spins the event loop until the downloader is idle; after 15 s it returns a
        // marker, so a hung download fails a text check instead of blocking the run.
        if (!QTest::qWaitFor([&] { return !downloader.busy(); }, 15000))
            return QStringLiteral("<still running>");
        // Success means exactly one finished signal. On a timeout the function returns before
        // this, leaving the caller's flag at its starting value.
        if (succeeded)
            *succeeded = finished.size() == 1;
        return window.status()->text();
    }

private slots:
    // init runs before every row, so a link or file planted by one row never reaches the next.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        program = dir->filePath(QStringLiteral("program"));
        outside = dir->filePath(QStringLiteral("outside"));
        QDir().mkpath(program);
        QDir().mkpath(outside);
        http = std::make_unique<HttpServer>();
        // Publishes the server's base address, so a download whose address is built from this
        // variable reaches the test server.
        qputenv("WERANT_DOCUMENT_SERVER", http->url().toString().toUtf8());
    }
    void cleanup()
    {
        // The server stops before its temporary folder is removed.
        http.reset();
        dir.reset();
    }

    // Each row gives the server behaviour, the exact bytes sent back, and a fragment the failure
    // text must contain.
    void aBrokenAnswerFailsAndLeavesNothing_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("reason");
        // Going by the row names, Raw sends the answer and closes the connection, while RawReset
        // sends it and then resets the connection.
        const int raw = int(HttpServer::Behaviour::Raw), reset = int(HttpServer::Behaviour::RawReset);
        const QByteArray ok = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
        // One body of 100 bytes keeps the numbers in the reasons predictable: Content-Length 1000
        // with 100 sent must report 100 of 1000.
        const QByteArray body(100, 'x');
        QTest::newRow("reset after 100 bytes, no length")
            << reset << ok + "\r\n" + body << QStringLiteral("serwer przerwał połączenie po 100 bajtach");
        QTest::newRow("reset after 100 of 1000 bytes")
            << reset << ok + "Content-Length: 1000\r\n\r\n" + body << QStringLiteral("otrzymano 100 z 1000 bajtów");
        QTest::newRow("closed after 100 of 1000 bytes")
            << raw << ok + "Content-Length: 1000\r\n\r\n" + body << QStringLiteral("otrzymano 100 z 1000 bajtów");
        // Chunk size 64 is hexadecimal, so 100 bytes are promised, but only 50 arrive before the
        // close.
        QTest::newRow("closed inside a chunk")
            << raw << chunked + "64\r\n" + body.left(50) << QStringLiteral("serwer przerwał połączenie");
        // One complete 5-byte chunk arrives, but the closing zero-size chunk never does, so a
        // cut-off body is not taken as whole.
        QTest::newRow("closed before the last chunk") << raw << chunked + "5\r\nhello\r\n"
                                                      << QStringLiteral("serwer przerwał połączenie");
        QTest::newRow("206 partial content")
            << raw
            << QByteArray(
                   "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-4/10\r\nContent-Length: 5\r\n\r\nhello")
            << QStringLiteral("serwer odpowiedział kodem 206 Partial Content");
        // A 204 may carry no body, so trailing bytes after it make the answer invalid rather than
        // being ignored.
        QTest::newRow("204 with a body") << raw << QByteArray("HTTP/1.1 204 No Content\r\n\r\nhello")
                                         << QStringLiteral("serwer odpowiedział kodem 204 No Content");
        // Lengths 5 and 6 conflict, and neither is chosen over the other.
        QTest::newRow("two different lengths") << raw << ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!"
                                               << QStringLiteral("sprzeczne długości odpowiedzi");
        QTest::newRow("length and chunks") << raw
                                           << ok + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                   "5\r\nhello\r\n0\r\n\r\n"
                                           << QStringLiteral("zarazem długość i podział na części");
        // Only plain chunked transfer is accepted; the reason quotes the offending header back.
        QTest::newRow("gzip, chunked") << raw << ok + "Transfer-Encoding: gzip, chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
                                       << QStringLiteral("Transfer-Encoding: gzip, chunked");
        // The request asks for no compression, so a compressed body is refused instead of being
        // stored as it arrived.
        QTest::newRow("content encoding not asked for") << raw
                                                        << ok + "Content-Encoding: gzip\r\nContent-Length: 5\r\n\r\n"
                                                                "hello"
                                                        << QStringLiteral("Content-Encoding: gzip");
        // This row and the ones below check a strict grammar: a version needs its digits, a status
        // and a length take no sign, a header needs a colon, and a chunk size is bare hexadecimal.
        QTest::newRow("no version number") << raw << QByteArray("HTTP/ 200 OK\r\nContent-Length: 5\r\n\r\nhello")
                                           << QStringLiteral("nieprawidłowa odpowiedź serwera");
        QTest::newRow("signed status") << raw << QByteArray("HTTP/1.1 +200 OK\r\nContent-Length: 5\r\n\r\nhello")
                                       << QStringLiteral("nieprawidłowa odpowiedź serwera");
        QTest::newRow("signed length") << raw << ok + "Content-Length: +5\r\n\r\nhello"
                                       << QStringLiteral("Content-Length: +5");
        QTest::newRow("header without a colon")
            << raw << ok + "Content-Length 5\r\n\r\nhello" << QStringLiteral("nieprawidłowa odpowiedź serwera");
        QTest::newRow("chunk size 0x5") << raw << chunked + "0x5\r\nhello\r\n0\r\n\r\n"
                                        << QStringLiteral("podział odpowiedzi na części");
        QTest::newRow("chunk size +5") << raw << chunked + "+5\r\nhello\r\n0\r\n\r\n"
                                       << QStringLiteral("podział odpowiedzi na części");
        // Chunk data must be followed by CRLF; here "XX" stands where the CRLF belongs after
        // "hello".
        QTest::newRow("chunk not followed by CRLF") << raw << chunked + "5\r\nhelloXX0\r\n\r\n"
                                                    << QStringLiteral("podział odpowiedzi na części");
        // The connection closes without sending a single byte.
        QTest::newRow("nothing at all") << raw << QByteArray() << QStringLiteral("bez odpowiedzi");
        // The server keeps sending header lines without end; the download must stop at a size
        // limit and report it.
        QTest::newRow("endless headers") << int(HttpServer::Behaviour::EndlessHeaders) << QByteArray()
                                         << QStringLiteral("nagłówki odpowiedzi serwera są za duże");
        // One line longer than libcurl holds: it stops on its own, saying it is out of memory.
        QTest::newRow("a 200 KB header line")
            << raw << ok + "X-Filler: " + QByteArray(200 * 1024, 'a') + "\r\n\r\nhello"
            << QStringLiteral("nagłówki odpowiedzi serwera są za duże");
        // An oversized status line is reported with the same reason as an oversized header.
        QTest::newRow("a 200 KB status line")
            << raw << "HTTP/1.1 200 " + QByteArray(200 * 1024, 'O') + "\r\nContent-Length: 5\r\n\r\nhello"
            << QStringLiteral("nagłówki odpowiedzi serwera są za duże");
    }
    void aBrokenAnswerFailsAndLeavesNothing()
    {
        QFETCH(int, behaviour);
        QFETCH(QByteArray, answer);
        QFETCH(QString, reason);
        HttpServer::Response response;
        response.behaviour = HttpServer::Behaviour(behaviour);
        response.body = answer;
        http->serve(QStringLiteral("/doc.bin"), response);

        // Starts true, so a timeout, which leaves the flag untouched, fails the check below.
        bool succeeded = true;
        const QString shown = download(QUrl(http->url().toString() + QStringLiteral("/doc.bin")), &succeeded);
        QVERIFY(!succeeded);
        QVERIFY2(shown.startsWith(QStringLiteral("Pobieranie nie powiodło się: ")) && shown.contains(reason),
                 qPrintable(shown));
        // An empty snapshot of the program folder means not even Pobrane or Kadry was created: no
        // partial file and no empty folders remain.
        QCOMPARE(state(program), (QMap<QString, QByteArray>{}));
    }

    // The same server answers well when it keeps to the rules, so the table above fails for its faults.
    void aSoundAnswerIsStored_data()
    {
        // Each row is a complete answer that keeps to the rules and must be stored as exactly
        // "hello".
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        // Lower-case "Chunked", a chunk extension ";x=1" and a trailer line are all allowed; the
        // two chunks "he" and "llo" join into "hello".
        QTest::newRow("chunks with a trailer") << QByteArray(
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n2;x=1\r\nhe\r\n3\r\nllo\r\n0\r\nX-Sum: "
            "1\r\n\r\n");
        // With HTTP/1.0 and no length, the body runs until the server closes the connection.
        QTest::newRow("until closed") << QByteArray("HTTP/1.0 200 OK\r\n\r\nhello");
        // A 100 Continue answer comes before the real one and must be skipped, not stored.
        QTest::newRow("after an interim answer")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    }
    void aSoundAnswerIsStored()
    {
        QFETCH(QByteArray, answer);
        HttpServer::Response response;
        response.behaviour = HttpServer::Behaviour::Raw;
        response.body = answer;
        http->serve(QStringLiteral("/doc.bin"), response);
        // Starts false, so a timeout fails the check below.
        bool succeeded = false;
        const QString shown = download(QUrl(http->url().toString() + QStringLiteral("/doc.bin")), &succeeded);
        QVERIFY2(succeeded, qPrintable(shown));
        // An exact map: the two folders and the one file, with no temporary or leftover file
        // beside it.
        QCOMPARE(state(downloads()),
                 (QMap<QString, QByteArray>{
                     {"Kadry", "<folder>"}, {"Kadry/Nowe", "<folder>"}, {"Kadry/Nowe/doc.bin", "hello"}}));
    }

    // Many blocks through the writer, with the transfer held whenever a block still waits for the disk:
    // every byte lands once, in order.
    void aLargeBodyArrivesWholeThroughPauses()
    {
        // 24 MiB with a varying pattern: byte i is (i*7919)>>8 truncated to a char, so i=1 gives
        // 30 and i=2 gives 61, and a dropped, repeated or swapped block changes the content.
        QByteArray body(24 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char((i * 7919) >> 8);
        const QString source = dir->filePath(QStringLiteral("duzy.bin"));
        writeFile(source, body);
        HttpServer::Response response;
        response.file = source;
        http->serve(QStringLiteral("/duzy.bin"), response);
        // HttpGet is used directly so that writeAhead can be set, which the Downloader interface
        // does not offer here.
        platform::HttpGet get;
        QSignalSpy finished(&get, &platform::HttpGet::finished);
        QSignalSpy failed(&get, &platform::HttpGet::failed);
        platform::HttpGet::Options options{"WebCopy"};
        options.writeAhead = 1;  // any block not yet on disk holds the transfer
        // As with the downloader, the last folder argument is the one the file must stay within.
        get.toFile(QUrl(http->url().toString() + QStringLiteral("/duzy.bin")), downloads() + "/duzy.bin", downloads(),
                   options);
        QVERIFY(QTest::qWaitFor([&] { return !get.busy(); }, 30000));
        // The message reads failed.front() only when there is a failure to read.
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.front().front().toString()));
        QCOMPARE(finished.size(), 1);
        QFile copy(downloads() + QStringLiteral("/duzy.bin"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.readAll() == body);
        // Hidden files are listed too, so a temporary file left by the writer would show up beside
        // duzy.bin.
        QCOMPARE(QDir(downloads()).entryList(QDir::Files | QDir::Hidden), QStringList{"duzy.bin"});
    }

    void theProxyOfTheEnvironmentIsUsed()
    {
        // The address names a loopback host outside no_proxy; the request must go to the proxy instead.
        const QString address = QStringLiteral("http://127.0.0.2:9/trovix/doc.bin");
        // Served under the full absolute address, which is the request target a client sends to a
        // proxy.
        http->serve(address, QByteArray("przez serwer pośredniczący"));
        qputenv("http_proxy", http->url().toString().toUtf8());
        bool succeeded = false;
        const QString shown = download(QUrl(address), &succeeded);
        // Unset before any check, because a failing QVERIFY returns at once and would leave the
        // proxy set for later tests.
        qunsetenv("http_proxy");
        QVERIFY2(succeeded, qPrintable(shown));
        QCOMPARE(http->requests().size(), 1);
        // An absolute-form target proves the request went through the proxy rather than straight
        // to a server.
        QCOMPARE(http->requests().front().target, address.toUtf8());
        QCOMPARE(state(downloads()).value("Kadry/Nowe/doc.bin"), QByteArray("przez serwer pośredniczący"));
    }

    void plantedLinksNeverLeadOutside_data()
    {
        QTest::addColumn<QString>("link");      // below the program folder
        QTest::addColumn<QString>("pointsTo");  // below the test's folder, which holds "program" and "outside"
        QTest::addColumn<bool>("declaration");
        QTest::addColumn<QString>("reason");  // empty: the download succeeds, replacing the link
        // $PROGRAM stands for the program folder.
        QTest::newRow("target file a dangling link to outside") << "Pobrane/Kadry/doc.bin"
                                                                << "outside/secret.bin" << false << "";
        QTest::newRow("target folder a link to outside")
            << "Pobrane/Kadry"
            << "outside" << false << "Kadry jest dowiązaniem prowadzącym poza";
        QTest::newRow("target folder a dangling link")
            << "Pobrane/Kadry"
            << "outside/missing" << false << "Kadry jest dowiązaniem prowadzącym poza";
        // Archiwum lies inside the program folder, but outside Pobrane, so it is still outside.
        QTest::newRow("target folder a link beside Pobrane")
            << "Pobrane/Kadry"
            << "program/Archiwum" << false << "Kadry jest dowiązaniem prowadzącym poza folder $PROGRAM/Pobrane;";
        QTest::newRow("Pobrane itself a link") << "Pobrane"
                                               << "outside" << false << "Pobrane jest dowiązaniem do ";
        // A link, wherever it leads, is not the folder downloads are kept in, and is not said to lead out.
        QTest::newRow("Pobrane a link to a folder of the program")
            << "Pobrane"
            << "program/Archiwum" << false << "Pobrane jest dowiązaniem do $PROGRAM/Archiwum, a nie zwykłym folderem";
        QTest::newRow("declarations folder a link")
            << "Pobrane/e-deklaracje"
            << "outside" << true << "e-deklaracje jest dowiązaniem prowadzącym poza";
    }
    void plantedLinksNeverLeadOutside()
    {
        QFETCH(QString, link);
        QFETCH(QString, pointsTo);
        QFETCH(bool, declaration);
        QFETCH(QString, reason);
        // Turns the placeholder into the native path, for example "<temp>/program" on Unix, so the
        // reason matches the text the window shows.
        reason.replace(QStringLiteral("$PROGRAM"), QDir::toNativeSeparators(program));
        test::ShellRecorder shell;
        const QString archive = program + "/Archiwum";
        writeFile(outside + "/keep.txt", "poza folderem programu");
        writeFile(archive + "/keep.txt", "archiwum programu");
        // Parent folders come first, because the link itself is created at the last path
        // component. For the dangling rows its target does not exist.
        QDir().mkpath(QFileInfo(program + "/" + link).path());
        QVERIFY(QFile::link(dir->filePath(pointsTo), program + "/" + link));
        // Snapshots taken before the download; any change to a file, folder or link under them
        // fails the comparisons below.
        const auto before = state(outside);
        const auto archived = state(archive);
        // Both routes are served, so the document and the declaration paths each find an answer
        // and only the link decides the outcome.
        http->serve(QStringLiteral("/trovix/Kadry/doc.bin"), QByteArray("dokument"));
        http->serve(QStringLiteral("/deklaracje/Kadry/doc.bin"), QByteArray("dokument"));
        // The folder is stored with a backslash; the success row shows it lands as
        // Pobrane/Kadry/doc.bin.
        auto rows = catalogue(QStringLiteral("doc.bin"), QStringLiteral("Kadry\\"));
        Retriever retriever(
            program, [] { return QStringLiteral("Trovix ZR"); }, nullptr);
        // Spies on the retriever's own downloader, whose busy state is also polled below.
        QSignalSpy finished(&retriever.WebCopy1(), &Downloader::finished);

        if (declaration)
            retriever.retrieveDeclaration(*rows->query);
        else
            retriever.retrieveDocument(*rows->query);
        QVERIFY(QTest::qWaitFor([&] { return !retriever.WebCopy1().busy(); }, 10000));

        // In every row, neither "outside" nor Archiwum changes, whether the download failed or
        // replaced a link.
        QCOMPARE(state(outside), before);
        QCOMPARE(state(archive), archived);
        const QString shown = retriever.progressWindow()->status()->text();
        if (reason.isEmpty()) {
            QCOMPARE(finished.size(), 1);
            const QFileInfo copy(program + "/" + link);
            // On success the planted link is gone, replaced by an ordinary file with the content.
            QVERIFY(!copy.isSymLink() && copy.isFile());
            QCOMPARE(state(downloads()).value("Kadry/doc.bin"), QByteArray("dokument"));
        } else {
            QVERIFY2(shown.startsWith(QStringLiteral("Pobieranie nie powiodło się: ")) && shown.contains(reason),
                     qPrintable(shown));
            // On failure the planted link is left where it was, neither removed nor followed.
            QVERIFY(QFileInfo(program + "/" + link).isSymLink());
        }
    }

    // A link that stays inside Pobrane is followed, so the file lands in Archiwum/Nowe through
    // Kadry.
    void aLinkToAFolderInsidePobraneIsFollowed()
    {
        QDir().mkpath(downloads() + "/Archiwum");
        QVERIFY(QFile::link(downloads() + "/Archiwum", downloads() + "/Kadry"));
        http->serve(QStringLiteral("/doc.bin"), QByteArray("w archiwum"));
        bool succeeded = false;
        const QString shown = download(QUrl(http->url().toString() + QStringLiteral("/doc.bin")), &succeeded);
        QVERIFY2(succeeded, qPrintable(shown));
        QCOMPARE(state(downloads() + "/Archiwum"),
                 (QMap<QString, QByteArray>{{"Nowe", "<folder>"}, {"Nowe/doc.bin", "w archiwum"}}));
    }

    // A real web server: a Polish name percent-encoded on the wire, a chunked answer, and a 404.
    void worksWithNginx()
    {
        // With a path list given, findExecutable searches only /usr/sbin, not PATH.
        const QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
        if (nginx.isEmpty())
            QSKIP("nginx is not installed (Debian package nginx-light)");
        const QString root = dir->filePath(QStringLiteral("www")), work = dir->filePath(QStringLiteral("nginx"));
        const QByteArray document(300 * 1024, 'd');
        writeFile(root + QStringLiteral("/trovix/Umowy/umowa zlecenia ąę.doc"), document);
        writeFile(root + QStringLiteral("/trovix/strona.html"), "<p>" + QByteArray(50 * 1024, 'p') + "</p>");
        QDir().mkpath(work + "/tmp");
        // The probe takes a free loopback port and releases it when its scope ends, so nginx can
        // bind that port.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        // gzip on for html, but only for clients that ask: the answer to us must come plain and chunked.
        const QByteArray config =
            "daemon off; master_process off; worker_processes 1; pid " + work.toUtf8() +
            "/nginx.pid;\n"
            "error_log " +
            work.toUtf8() +
            "/error.log;\nevents { worker_connections 16; }\n"
            "http { access_log off; client_body_temp_path " +
            work.toUtf8() + "/tmp; proxy_temp_path " + work.toUtf8() + "/tmp; fastcgi_temp_path " + work.toUtf8() +
            "/tmp; uwsgi_temp_path " + work.toUtf8() + "/tmp; scgi_temp_path " + work.toUtf8() +
            "/tmp;\n"
            "  server { listen 127.0.0.1:" +
            QByteArray::number(port) + "; root " + root.toUtf8() +
            ";\n"
            "    location /trovix/strona.html { gzip on; gzip_types text/html; gzip_min_length 1; }\n"
            "    location /trovix/dynamiczny.txt { ssi on; ssi_types text/plain; default_type text/plain; }\n"
            "  }\n}\n";
        writeFile(work + "/nginx.conf", config);
        writeFile(root + QStringLiteral("/trovix/dynamiczny.txt"), "treść <!--# echo var=\"host\" --> koniec");
        QProcess server;
        // -p sets the prefix folder and -c the configuration written above.
        server.start(nginx, {QStringLiteral("-p"), work, QStringLiteral("-c"), work + "/nginx.conf"});
        QTcpSocket probe;
        // Tries to connect every 100 ms for up to 5 s until nginx accepts connections.
        const bool up = QTest::qWaitFor(
            [&] {
                probe.connectToHost(QHostAddress::LocalHost, port);
                return probe.waitForConnected(100);
            },
            5000);
        probe.abort();
        // A server that never came up is killed and the test is skipped, with nginx's error output
        // as the reason.
        if (!up) {
            server.kill();
            server.waitForFinished();
            QSKIP(qPrintable(QStringLiteral("nginx did not start on a loopback port: %1")
                                 .arg(QString::fromUtf8(server.readAllStandardError()))));
        }
        const QString base = QStringLiteral("http://127.0.0.1:%1/trovix/").arg(port);

        bool succeeded = false;
        // The space and Polish letters are percent-encoded in the request; the copy is saved as
        // doc.bin whatever the remote name.
        QString shown = download(QUrl(base + QStringLiteral("Umowy/umowa zlecenia ąę.doc")), &succeeded);
        QVERIFY2(succeeded, qPrintable(shown));
        QCOMPARE(state(downloads()).value("Kadry/Nowe/doc.bin"), document);

        // Server-side includes make nginx answer without a length, in chunks.
        shown = download(QUrl(base + QStringLiteral("dynamiczny.txt")), &succeeded);
        QVERIFY2(succeeded, qPrintable(shown));
        QCOMPARE(state(downloads()).value("Kadry/Nowe/doc.bin"), QByteArray("treść 127.0.0.1 koniec"));

        // Content starting with "<p>ppp" proves the HTML arrived uncompressed, since this client
        // never asks for gzip.
        shown = download(QUrl(base + QStringLiteral("strona.html")), &succeeded);
        QVERIFY2(succeeded, qPrintable(shown));
        QVERIFY(state(downloads()).value("Kadry/Nowe/doc.bin").startsWith("<p>ppp"));

        // Pobrane is removed first, so the empty snapshot after the 404 proves the failure itself
        // created nothing.
        QVERIFY(QDir(downloads()).removeRecursively());
        shown = download(QUrl(base + QStringLiteral("brak.doc")), &succeeded);
        QVERIFY(!succeeded);
        // An exact comparison: for an ordinary error answer the window shows just the status code
        // and reason phrase.
        QCOMPARE(shown, QStringLiteral("Pobieranie nie powiodło się: serwer odpowiedział kodem 404 Not Found"));
        QCOMPARE(state(program), (QMap<QString, QByteArray>{}));

        // Asks nginx to stop and kills it if it has not exited after 5 s.
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
    }
};

// QApplication rather than a core application, because the tests show a DownloadWindow.
WERANT_TEST_MAIN(DownloadSafetyTest, QApplication)
#include "tst_download_safety.moc"
