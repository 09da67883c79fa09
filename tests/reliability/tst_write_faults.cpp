// What the program writes when writing goes wrong: a full disk and a read-only folder while a
// document is downloaded, the same for an update's download and install, and a transfer whose
// server is killed half-way. Every time the files that were there stay as they were and the user
// is told why.
#include "common/error.h"
#include "fault_tools.h"
#include "retrieval/download_window.h"
#include "retrieval/downloader.h"
#include "support/http_server.h"
#include "support/test_main.h"
#include "update/installer.h"
#include "update/signing.h"
#include "update/web_update.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::test;

namespace {

// Area names for the log: document downloads and updates.
const QString area = QStringLiteral("Pobieranie dokumentu");
const QString updateArea = QStringLiteral("Aktualizacja");
const QByteArray oldDocument = "stara umowa, pobrana wcześniej";
// 1 MiB, twice the 512 KiB disks below, so a download can never fit.
constexpr qint64 bodySize = 1024 * 1024;

QByteArray body(qint64 size)
{
    // Fills the data with a repeating 23-letter pattern, so corrupted or shifted bytes show up:
    // index 25 holds 'a' + 2, which is 'c'.
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char('a' + i % 23);
    return data;
}

QByteArray sha256(const QByteArray& data)
{
    update::signing::Sha256 hash;
    hash.add(data);
    return hash.result();
}

// The next line the helper process prints, without its line end; empty when none comes in time.
// Events go on meanwhile, so a transfer to the helper keeps moving.
QByteArray readLine(QProcess& process)
{
    QDeadlineTimer deadline(10000);
    // Polling through qWait keeps the event loop running, so a transfer from the helper goes on
    // while this waits.
    while (!process.canReadLine() && !deadline.hasExpired())
        QTest::qWait(10);
    return process.readLine().trimmed();
}

// The part of the program folder an update must leave as it was: all but its own work folder and
// the filler of a full disk.
QMap<QString, QByteArray> programFiles(const QString& folder)
{
    QMap<QString, QByteArray> files = folderState(folder);
    // The filler name matches the one SmallDisk::fill() creates in the disk's root.
    files.removeIf([](const auto& entry) {
        return entry.key().startsWith(QLatin1String(".aktualizacja")) || entry.key() == QLatin1String(".wypelniacz");
    });
    return files;
}

}  // namespace

// Each test makes a write fail during a download, an update or an install, then checks the text
// shown and that the folder is as it was before.
class WriteFaultsTest : public QObject {
    Q_OBJECT

    ResultLog log;
    // One key pair serves the whole test object: lists are signed with its secret key, and
    // WebUpdate checks them with its public key.
    update::signing::KeyPair keys = update::signing::generateKeyPair();

    // Starts the download of `url` into `folder` as "umowa.doc" with its progress window, and waits
    // for it to fail; returns what the window then says.
    QString downloadAndFail(documents::Downloader& downloader, const QUrl& url, const QString& folder)
    {
        documents::DownloadWindow window(downloader);
        window.show();
        // The spies are made before start(), so a failure signalled at once is not missed; the
        // wait is skipped when a signal has already come.
        QSignalSpy failed(&downloader, &documents::Downloader::failed);
        QSignalSpy finished(&downloader, &documents::Downloader::finished);
        downloader.start({url, folder, QStringLiteral("umowa.doc"), {}});
        if (failed.isEmpty() && finished.isEmpty())
            failed.wait(20000);
        // A finished download gives a fixed text, so the caller's startsWith check fails with
        // readable output.
        return finished.isEmpty() ? window.status()->text() : QStringLiteral("zakończone bez błędu");
    }

    // A signed update list "werant.lst" offering one file "werant" of `content` size and hash.
    QByteArray updateList(const QByteArray& content) const
    {
        // The size goes in as a double because JSON numbers are doubles.
        const QJsonObject file{{"name", "werant"},
                               {"size", double(content.size())},
                               {"sha256", QString::fromLatin1(sha256(content).toHex())}};
        const QJsonObject list{{"list", "werant.lst"}, {"version", "2.0"}, {"files", QJsonArray{file}}};
        return update::signing::sign(QJsonDocument(list).toJson(), keys.secretKey);
    }

    // Fetches the list at `url` and downloads its files into `programFolder`; returns the reason
    // of the failure the download must end with.
    QString updateAndFail(const QString& programFolder, const QUrl& url, const std::function<void()>& midway = {})
    {
        QTemporaryDir logs;
        update::WebUpdate updater(programFolder, QStringLiteral("1.0"), keys.publicKey);
        updater.settings().url = url;
        updater.settings().logFolder = logs.path();
        QSignalSpy received(&updater, &update::WebUpdate::listReceived);
        updater.fetchList();
        // A list that never arrives is returned as a reason, which makes the caller's check fail.
        if (!received.wait(10000))
            return QStringLiteral("lista nie dotarła");
        QSignalSpy failed(&updater, &update::WebUpdate::downloadFailed);
        QSignalSpy finished(&updater, &update::WebUpdate::downloadFinished);
        updater.download();
        // midway runs after download() has started and the spies are in place, so it can kill the
        // server while the transfer is going on.
        if (midway)
            midway();
        if (failed.isEmpty() && finished.isEmpty())
            failed.wait(20000);
        if (!finished.isEmpty())
            return QStringLiteral("zakończone bez błędu");
        // The first argument of the first downloadFailed signal is the reason.
        return failed.isEmpty() ? QStringLiteral("brak odpowiedzi") : failed.front().front().toString();
    }

    // The helper process serving the list of `content` and announcing the file whole, but sending
    // only its first `sent` bytes. Waits for its port.
    QUrl startDyingServer(QProcess& server, const QByteArray& content, qint64 sent, QTemporaryDir& work)
    {
        // The list is written into the test's own temporary folder, and the helper serves it for
        // every path ending in ".lst".
        const QString listFile = work.filePath("werant.lst");
        writeFile(listFile, updateList(content));
        server.start(QStringLiteral(RELIABILITY_HELPER),
                     {"serve", listFile, QString::number(content.size()), QString::number(sent)});
        // The helper prints its port first; if none comes, the port is empty, and callers check
        // for that with port() > 0.
        const QByteArray port = readLine(server);
        return QUrl(QStringLiteral("http://127.0.0.1:%1/werant.lst").arg(QString::fromLatin1(port)));
    }

private slots:
    void cleanup() { log.end(); }

    void aFullDiskDuringADownloadKeepsTheEarlierFile()
    {
        // A disk of 512 KiB for a 1 MiB body.
        SmallDisk disk(512 * 1024);
        QVERIFY(disk.isValid());
        log.begin(area, QStringLiteral("pełny dysk w trakcie zapisu pliku 1 MiB (%1)").arg(disk.method()));
        log.mask(disk.path());
        // The files sit in a subfolder, so the filler in the disk's root never appears in
        // folderState(folder).
        const QString folder = disk.path() + "/Pobrane/Kadry";
        writeFile(folder + "/umowa.doc", oldDocument);
        writeFile(folder + "/inna.doc", "inny dokument");
        HttpServer server;
        server.serve("/umowa.doc", body(bodySize));
        const auto before = folderState(folder);
        // The disk is filled only after the files and the earlier state are written: 16 KiB of
        // room is left.
        disk.fill(16 * 1024);

        documents::Downloader downloader;
        const QString shown = downloadAndFail(downloader, QUrl(server.url().toString() + "/umowa.doc"), folder);
        // release() lifts the shortage before the checks and before the log is written; on an
        // early return, the destructor does the same.
        disk.release();
        log.observed(shown);
        QVERIFY2(shown.startsWith("Pobieranie nie powiodło się: nie można zapisać pliku " + folder + "/umowa.doc"),
                 qPrintable(shown));
        // The old document and its neighbour must be unchanged, and no partial file may be left
        // behind.
        QCOMPARE(folderState(folder), before);
    }

    void aReadOnlyDownloadsFolderIsReported_data()
    {
        QTest::addColumn<QString>("below");  // where the document goes below the read-only folder
        QTest::addColumn<QString>("message");
        // An existing folder makes the file write fail; a subfolder still to be made makes the
        // folder creation fail first.
        QTest::newRow("folder exists") << ""
                                       << "nie można zapisać pliku";
        QTest::newRow("folder to be made") << "/Nowa kategoria"
                                           << "nie można utworzyć folderu";
    }
    void aReadOnlyDownloadsFolderIsReported()
    {
        QFETCH(QString, below);
        QFETCH(QString, message);
        log.begin(area, QStringLiteral("folder „Pobrane” tylko do odczytu"));
        QTemporaryDir dir;
        log.mask(dir.path());
        const QString downloads = dir.filePath("Pobrane");
        writeFile(downloads + "/umowa.doc", oldDocument);
        HttpServer server;
        server.serve("/umowa.doc", body(1024));
        const auto before = folderState(dir.path());

        QString shown;
        {
            // The scope ends the read-only state before the folder is compared, so folderState can
            // read everything again.
            ReadOnlyFolder readOnly(downloads);
            // The test fails if the folder stays writable, for example when the capabilities could
            // not be dropped.
            QVERIFY2(readOnly.effective(), "the folder stays writable for this process");
            documents::Downloader downloader;
            shown = downloadAndFail(downloader, QUrl(server.url().toString() + "/umowa.doc"), downloads + below);
        }
        log.observed(shown);
        QVERIFY2(shown.startsWith("Pobieranie nie powiodło się: " + message), qPrintable(shown));
        QCOMPARE(folderState(dir.path()), before);
    }

    void aServerKilledMidBodyFailsTheDownload()
    {
        log.begin(area, QStringLiteral("proces serwera zabity w połowie pliku (SIGKILL)"));
        QTemporaryDir dir;
        log.mask(dir.path());
        const QString folder = dir.filePath("Pobrane");
        writeFile(folder + "/umowa.doc", oldDocument);
        const auto before = folderState(folder);
        QProcess server;
        // The helper announces 1,048,576 bytes but sends only 65,536.
        const QUrl list = startDyingServer(server, body(bodySize), 64 * 1024, dir);
        QVERIFY(list.port() > 0);

        documents::Downloader downloader;
        documents::DownloadWindow window(downloader);
        window.show();
        QSignalSpy failed(&downloader, &documents::Downloader::failed);
        QSignalSpy progress(&downloader, &documents::Downloader::progress);
        // Resolving "umowa.doc" against the list URL keeps the helper's host and port; the helper
        // answers any path not ending in ".lst" with the cut-off body.
        downloader.start({list.resolved(QUrl("umowa.doc")), folder, QStringLiteral("umowa.doc"), {}});
        QCOMPARE(readLine(server), QByteArray("sent"));
        // The kill waits until all 65,536 sent bytes have arrived, which makes the "65536 z
        // 1048576" in the message certain.
        QTRY_VERIFY_WITH_TIMEOUT(downloader.received() == 64 * 1024, 10000);
        server.kill();
        server.waitForFinished();
        // The download has to fail exactly once after the server dies.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        const QString shown = window.status()->text();
        log.observed(shown);
        QVERIFY2(shown.startsWith("Pobieranie nie powiodło się: "), qPrintable(shown));
        QVERIFY2(shown.contains("65536 z 1048576"), qPrintable(shown));
        QCOMPARE(folderState(folder), before);
    }

    void aServerKilledMidBodyFailsTheUpdateDownload()
    {
        log.begin(updateArea, QStringLiteral("proces serwera zabity w połowie pobierania pliku (SIGKILL)"));
        QTemporaryDir dir;
        log.mask(dir.path());
        const QString program = dir.filePath("program");
        writeFile(program + "/werant", "program 1.0");
        const auto before = programFiles(program);
        QProcess server;
        const QUrl list = startDyingServer(server, body(bodySize), 64 * 1024, dir);
        QVERIFY(list.port() > 0);

        // The helper is killed 200 ms after it reports "sent", in the middle of the update's
        // download.
        const QString reason = updateAndFail(program, list, [&server] {
            if (readLine(server) == "sent") {
                QTest::qWait(200);
                server.kill();
            }
        });
        log.observed(reason);
        // Either of two failure reasons is accepted here.
        QVERIFY2(reason.startsWith("Nie pobrano pliku werant") || reason.startsWith("Plik werant jest niepełny"),
                 qPrintable(reason));
        QCOMPARE(programFiles(program), before);
        // The failed update must leave no staging folder behind.
        QVERIFY(!QFileInfo::exists(update::Installer(program).stagingFolder()));
    }

    void aFullDiskDuringTheUpdateDownloadKeepsTheProgram()
    {
        SmallDisk disk(512 * 1024);
        QVERIFY(disk.isValid());
        log.begin(updateArea, QStringLiteral("pełny dysk w trakcie pobierania pliku 1 MiB (%1)").arg(disk.method()));
        log.mask(disk.path());
        writeFile(disk.path() + "/werant", "program 1.0");
        const QByteArray content = body(bodySize);
        HttpServer server;
        // The same local server serves both the signed list and the 1 MiB file the list offers.
        server.serve("/werant.lst", updateList(content));
        server.serve("/werant", content);
        const auto before = programFiles(disk.path());
        // 16 KiB of room is left, far less than the 1 MiB download.
        disk.fill(16 * 1024);

        const QString reason = updateAndFail(disk.path(), QUrl(server.url().toString() + "/werant.lst"));
        disk.release();
        log.observed(reason);
        QVERIFY2(reason.startsWith("Nie można zapisać pliku"), qPrintable(reason));
        QCOMPARE(programFiles(disk.path()), before);
        QVERIFY(!QFileInfo::exists(update::Installer(disk.path()).stagingFolder()));
    }

    // Two files: the first goes where it can, the second cannot, so the first must be put back.
    void aFailedInstallPutsEveryFileBack_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("read-only program folder") << false;
        QTest::newRow("full disk") << true;
    }
    void aFailedInstallPutsEveryFileBack()
    {
        QFETCH(bool, fullDisk);
        SmallDisk disk(512 * 1024);
        QVERIFY(disk.isValid());
        log.begin(updateArea, fullDisk ? QStringLiteral("pełny dysk przy instalacji (%1)").arg(disk.method())
                                       : QStringLiteral("folder programu tylko do odczytu przy instalacji"));
        log.mask(disk.path());
        const QString program = disk.path();
        writeFile(program + "/wzory/umowa.doc", body(6 * 1024));
        writeFile(program + "/werant", body(64 * 1024));
        update::Installer installer(program);
        // The staging folder comes first; stagedPath(0) and stagedPath(1) follow the order of the
        // files list below.
        installer.prepareStaging();
        const QByteArray newForm = QByteArray(6 * 1024, 'n'), newProgram = QByteArray(64 * 1024, 'p');
        writeFile(installer.stagedPath(0), newForm);
        writeFile(installer.stagedPath(1), newProgram);
        const QList<update::UpdateFile> files = {
            {"wzory/umowa.doc", "wzory/umowa.doc", newForm.size(), sha256(newForm)},
            {"werant", "werant", newProgram.size(), sha256(newProgram)}};
        // The state is taken after staging, and programFiles() leaves out the work folder, so the
        // staged files do not count.
        const auto before = programFiles(program);

        QString shown;
        {
            std::unique_ptr<ReadOnlyFolder> readOnly;
            if (fullDisk) {
                // 12 KiB of room: room for the 6 KiB form, but not for the 64 KiB program.
                disk.fill(12 * 1024);
            } else {
                readOnly = std::make_unique<ReadOnlyFolder>(program);
                QVERIFY2(readOnly->effective(), "the folder stays writable for this process");
            }
            try {
                // A failed install is signalled with an Error, whose message becomes the text
                // checked below.
                installer.install(files, "1.0");
                shown = QStringLiteral("zainstalowano bez błędu");
            } catch (const Error& error) {
                shown = error.message();
            }
            // The shortage is lifted inside the block, and leaving the block restores the folder's
            // permissions, before anything is checked.
            disk.release();
        }
        log.observed(shown);
        // A full disk is expected to fail while keeping a copy of the program file; a read-only
        // folder while writing it.
        QVERIFY2(shown.startsWith(fullDisk ? "Nie można zachować kopii pliku " + program + "/werant"
                                           : "Nie można zapisać pliku " + program + "/werant"),
                 qPrintable(shown));
        // Every file, the form included, must be as it was before the install.
        QCOMPARE(programFiles(program), before);
    }
};

WERANT_TEST_MAIN(WriteFaultsTest, QApplication)

#include "tst_write_faults.moc"
