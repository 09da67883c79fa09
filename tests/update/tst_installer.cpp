// Installing staged update files: hashes checked before anything moves, replaced files kept, a
// failure part-way leaving the program folder exactly as it was, and nothing outside the program
// folder touched through planted links.
#include "common/error.h"
#include "reliability/fault_tools.h"
#include "support/http_server.h"
#include "support/test_main.h"
#include "update/installer.h"
#include "update/publisher.h"
#include "update/signing.h"
#include "update/web_update.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::update;

class InstallerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Installer> installer;
    QList<UpdateFile> files;

    QString path(const QString& relative) const { return dir->filePath(relative); }

    static void write(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Every file of the program folder outside the update's own work folder, with its content.
    QMap<QString, QByteArray> programFiles() const
    {
        QMap<QString, QByteArray> result;
        QDirIterator it(dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(dir->path()).relativeFilePath(it.next());
            if (!relative.startsWith(QLatin1String(".aktualizacja/")))
                result.insert(relative, read(it.filePath()));
        }
        return result;
    }

    // Stages `content` as the next file of the update, installed at `target`.
    void stage(const QString& target, const QByteArray& content)
    {
        const int index = int(files.size());
        write(installer->stagedPath(index), content);
        files.append({target, target, content.size(), signing::sha256File(installer->stagedPath(index))});
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        installer = std::make_unique<Installer>(dir->path());
        installer->prepareStaging();
        files.clear();
        write(path("werant"), "stary program");
        write(path("dodatki/kalkulator"), "stary kalkulator");
        QFile::setPermissions(path("werant"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void shouldReplaceFilesAndKeepTheOldOnes()
    {
        stage("werant", "nowy program");
        stage("dodatki/nowy", "nowy dodatek");
        installer->install(files, "1.0.0");

        QCOMPARE(read(path("werant")), QByteArray("nowy program"));
        QCOMPARE(read(path("dodatki/nowy")), QByteArray("nowy dodatek"));
        QCOMPARE(read(path("dodatki/kalkulator")), QByteArray("stary kalkulator"));
        QVERIFY(QFileInfo(path("werant")).isExecutable());
        QCOMPARE(read(installer->backupFolder("1.0.0") + "/werant"), QByteArray("stary program"));
        QVERIFY(!QFileInfo::exists(installer->backupFolder("1.0.0") + "/dodatki/nowy"));
        QVERIFY(!QFileInfo::exists(installer->stagingFolder()));
    }

    // The firm's data is copied once every file is checked and before any is replaced; a copy that
    // fails stops the update with nothing replaced.
    void shouldBackUpBeforeReplacingAndStopWhenThatFails_data()
    {
        QTest::addColumn<bool>("backupFails");
        QTest::addColumn<bool>("replacesFiles");
        QTest::addColumn<int>("backups");
        QTest::newRow("copy taken") << false << true << 1;
        QTest::newRow("copy fails") << true << true << 1;
        QTest::newRow("only new files") << false << false << 0;
    }
    void shouldBackUpBeforeReplacingAndStopWhenThatFails()
    {
        QFETCH(bool, backupFails);
        QFETCH(bool, replacesFiles);
        QFETCH(int, backups);
        stage(replacesFiles ? "werant" : "nowy", "nowy program");
        stage("dodatki/nowy", "nowy dodatek");
        const auto before = programFiles();
        QList<QMap<QString, QByteArray>> seen;
        installer->setBeforeReplacing([&] {
            seen.append(programFiles());
            if (backupFails)
                throw Error("brak miejsca na dysku");
        });

        QString failure;
        try {
            installer->install(files, "1.0.0");
        } catch (const Installer::NotReady& error) {
            failure = error.message();
        }
        QCOMPARE(seen.size(), backups);
        if (backups > 0)
            QCOMPARE(seen.first(), before);
        if (!backupFails) {
            QCOMPARE(failure, QString());
            QCOMPARE(read(path(replacesFiles ? "werant" : "nowy")), QByteArray("nowy program"));
            return;
        }
        QVERIFY2(failure.contains("Aktualizacja została przerwana") && failure.contains("brak miejsca na dysku"),
                 qPrintable(failure));
        QCOMPARE(programFiles(), before);
        QVERIFY(!QFileInfo::exists(installer->stagingFolder()));
    }

    void shouldTouchNothingWhenAStagedFileDoesNotMatch_data()
    {
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("changed after download") << QByteArray("podmieniony program");
        QTest::newRow("missing") << QByteArray();
    }

    void shouldTouchNothingWhenAStagedFileDoesNotMatch()
    {
        QFETCH(QByteArray, onDisk);
        stage("dodatki/kalkulator", "nowy kalkulator");
        stage("werant", "nowy program");
        if (onDisk.isEmpty())
            QFile::remove(installer->stagedPath(1));
        else
            write(installer->stagedPath(1), onDisk);
        const auto before = programFiles();

        QVERIFY_THROWS_EXCEPTION(Error, installer->install(files, "1.0.0"));
        QCOMPARE(programFiles(), before);
        QVERIFY(!QFileInfo::exists(installer->stagingFolder()));
    }

    void shouldPutEverythingBackWhenAFileCannotBePlaced()
    {
        stage("werant", "nowy program");
        stage("dodatki/nowy", "nowy dodatek");
        stage("nowe/glebiej/plik", "w nowym folderze");
        // A folder where the last file must go: renaming a file over it fails.
        QDir().mkpath(path("zajete/plik"));
        write(path("zajete/plik/w_srodku"), "x");
        stage("zajete/plik", "nie do zapisania");
        const auto before = programFiles();

        QVERIFY_THROWS_EXCEPTION(Error, installer->install(files, "1.0.0"));
        QCOMPARE(programFiles(), before);
        QVERIFY(QFileInfo(path("werant")).isExecutable());
        // The folders the update made are gone again.
        QVERIFY(!QFileInfo::exists(path("nowe")));
    }

    void shouldNotWriteIntoItsOwnWorkFolder_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("as written") << ".aktualizacja/kopia-1.0.0/werant";
        QTest::newRow("in capitals") << ".AKTUALIZACJA/pobrane/0";
    }
    void shouldNotWriteIntoItsOwnWorkFolder()
    {
        QFETCH(QString, target);
        stage(target, "podrzucony");
        QVERIFY_THROWS_EXCEPTION(Error, installer->install(files, "1.0.0"));
        QCOMPARE(read(path("werant")), QByteArray("stary program"));
    }

    // A symbolic link planted in the program folder, pointing at a folder elsewhere that holds files
    // ("cel"), at a file there or at nothing. Whatever the updater then does, nothing outside the program
    // folder changes.
    void shouldChangeNothingOutsideThroughAPlantedLink_data()
    {
        QTest::addColumn<QString>("link");      // in the program folder
        QTest::addColumn<QString>("pointsTo");  // in the outside folder
        QTest::addColumn<QString>("action");    // prepare, remove or install
        QTest::addColumn<QString>("target");    // of the one staged file, for install
        QTest::addColumn<bool>("refused");

        QTest::newRow("work folder, emptied") << ".aktualizacja"
                                              << "cel"
                                              << "prepare"
                                              << "" << true;
        QTest::newRow("work folder, removed") << ".aktualizacja"
                                              << "cel"
                                              << "remove"
                                              << "" << false;
        QTest::newRow("staging, emptied") << ".aktualizacja/pobrane"
                                          << "cel"
                                          << "prepare"
                                          << "" << true;
        QTest::newRow("staging, removed") << ".aktualizacja/pobrane"
                                          << "cel"
                                          << "remove"
                                          << "" << false;
        QTest::newRow("staging, installed from") << ".aktualizacja/pobrane"
                                                 << "cel"
                                                 << "install"
                                                 << "nowy" << true;
        QTest::newRow("inside staging, emptied") << ".aktualizacja/pobrane/7"
                                                 << "cel"
                                                 << "prepare"
                                                 << "" << false;
        QTest::newRow("inside staging, removed") << ".aktualizacja/pobrane/7"
                                                 << "cel"
                                                 << "remove"
                                                 << "" << false;
        QTest::newRow("target folder") << "dodatki"
                                       << "cel"
                                       << "install"
                                       << "dodatki/kalkulator" << true;
        QTest::newRow("target folder, file not there yet") << "dodatki"
                                                           << "cel"
                                                           << "install"
                                                           << "dodatki/nowy" << true;
        QTest::newRow("target folder, deeper") << "dodatki"
                                               << "cel"
                                               << "install"
                                               << "dodatki/sub/x/nowy" << true;
        QTest::newRow("target folder, dangling") << "dodatki"
                                                 << "brak"
                                                 << "install"
                                                 << "dodatki/nowy" << true;
        QTest::newRow("backup folder") << ".aktualizacja/kopia-1.0.0"
                                       << "pusty"
                                       << "install"
                                       << "werant" << true;
        // The new file takes the name by rename: the link goes, the file it pointed to stays as it was.
        QTest::newRow("target file") << "werant"
                                     << "cel/a"
                                     << "install"
                                     << "werant" << false;
    }
    void shouldChangeNothingOutsideThroughAPlantedLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, pointsTo);
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(bool, refused);

        // GIVEN a folder outside the program folder, and a link to it planted where the updater works
        QTemporaryDir outside;
        test::writeFile(outside.filePath("cel/a"), "cudzy plik");
        test::writeFile(outside.filePath("cel/sub/b"), "cudzy plik w podfolderze");
        QVERIFY(QDir().mkpath(outside.filePath("pusty")));
        if (target.isEmpty()) {
            installer->removeStaging();
        } else {
            stage(target, "nowa treść");
            QVERIFY(QDir().mkpath(path(".aktualizacja/kopia-1.0.0")));
        }
        QVERIFY(QDir().mkpath(QFileInfo(path(link)).absolutePath()));
        if (QFileInfo(path(link)).isDir())
            QVERIFY(QDir(path(link)).removeRecursively());
        else
            QFile::remove(path(link));
        QVERIFY(QFile::link(outside.filePath(pointsTo), path(link)));
        const auto outsideBefore = test::folderState(outside.path());

        // WHEN the updater prepares its staging, removes it, or installs
        QString error;
        try {
            if (action == "prepare")
                installer->prepareStaging();
            else if (action == "remove")
                installer->removeStaging();
            else
                installer->install(files, "1.0.0");
        } catch (const Error& e) {
            error = e.message();
        }

        // THEN what the link points to is as it was, and a refusal says why
        QCOMPARE(test::folderState(outside.path()), outsideBefore);
        QVERIFY(action != "install" || !QFileInfo::exists(installer->stagingFolder()));
        QVERIFY(!QFileInfo::exists(outside.filePath("brak")));
        QVERIFY2(error.isEmpty() != refused, qPrintable(error));
        if (refused && action != "install")
            QVERIFY2(error.contains(QDir::toNativeSeparators(path(link))) && error.contains("dowiązaniem"),
                     qPrintable(error));
        if (refused && action == "install")
            QVERIFY2(error.contains("poza folderem programu") || error.contains("dowiązaniem"), qPrintable(error));
        if (link == "werant") {
            QVERIFY(!QFileInfo(path("werant")).isSymLink());
            QCOMPARE(read(path("werant")), QByteArray("nowa treść"));
        }
    }

    // A link planted, once every file is checked, where the update is about to make a folder for a new
    // file or for the copy of a replaced one (here by the step before replacing; as well by anyone
    // else at that moment). The folder is made without following it: the update stops, every file is
    // put back, and nothing outside the program folder changes.
    void shouldNotFollowALinkPlantedWhereItMakesAFolder_data()
    {
        QTest::addColumn<QString>("link");    // in the program folder
        QTest::addColumn<QString>("target");  // of the second staged file; the first replaces "werant"
        QTest::newRow("a new folder") << "nowe"
                                      << "nowe/plik";
        QTest::newRow("a new folder deeper") << "dodatki/sub"
                                             << "dodatki/sub/x/plik";
        QTest::newRow("the folder of the copies") << ".aktualizacja/kopia-1.0.0"
                                                  << "dodatki/kalkulator";
    }
    void shouldNotFollowALinkPlantedWhereItMakesAFolder()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        // GIVEN two checked files, and a folder elsewhere that a link is planted to before replacing
        QTemporaryDir outside;
        test::writeFile(outside.filePath("cudzy"), "cudzy plik");
        stage("werant", "nowy program");
        stage(target, "nowa treść");
        const auto before = programFiles();
        const auto outsideBefore = test::folderState(outside.path());
        installer->setBeforeReplacing([&] { QVERIFY(QFile::link(outside.path(), path(link))); });

        // WHEN the update is installed
        QString error;
        try {
            installer->install(files, "1.0.0");
        } catch (const Error& e) {
            error = e.message();
        }

        // THEN nothing is written outside, everything is as it was, and the refusal names the link
        QCOMPARE(test::folderState(outside.path()), outsideBefore);
        QCOMPARE(programFiles(), before);
        QVERIFY2(error.contains(QDir::toNativeSeparators(path(link))) && error.contains("dowiązaniem"),
                 qPrintable(error));
    }

    // The whole updater against a loopback update server, with a link planted at its work folder or at
    // its staging folder: whether the user cancels while the list loads or a signed newer list is
    // downloaded, the folder the link points to keeps everything in it.
    void shouldNotEmptyTheFolderALinkPointsTo_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("cancelled");
        for (const char* link : {".aktualizacja", ".aktualizacja/pobrane"}) {
            QTest::addRow("%s, cancelled while the list loads", link) << link << true;
            QTest::addRow("%s, signed newer list", link) << link << false;
        }
    }
    void shouldNotEmptyTheFolderALinkPointsTo()
    {
        QFETCH(QString, link);
        QFETCH(bool, cancelled);
        // GIVEN a program folder with a link to a folder elsewhere, and an update server
        QTemporaryDir program, outside, published, logs;
        test::writeFile(outside.filePath("dokumenty/umowa.doc"), "cudzy plik");
        test::writeFile(outside.filePath("0"), "cudzy plik o nazwie pobranego");
        // What the staging folder is called, reached through a link at the work folder.
        test::writeFile(outside.filePath("pobrane/faktura.pdf"), "cudza faktura");
        test::writeFile(program.filePath("werant"), "program 1.0");
        test::writeFile(published.filePath("werant"), "program 2.0");
        QVERIFY(QDir().mkpath(QFileInfo(program.filePath(link)).absolutePath()));
        QVERIFY(QFile::link(outside.path(), program.filePath(link)));
        const auto before = test::folderState(outside.path());
        const signing::KeyPair keys = signing::generateKeyPair();
        test::HttpServer server;
        test::HttpServer::Response list;
        list.body = publishList(R"({"version": "2.0", "files": [{"name": "werant"}]})", published.path(),
                                keys.secretKey, QStringLiteral("selupt.txt"));
        if (cancelled) {
            list.behaviour = test::HttpServer::Behaviour::Slow;
            list.pieceSize = 1;
            list.pieceDelayMs = 1000;
        }
        server.serve("/update/selupt.txt", list);
        server.serve("/update/werant", QByteArray("program 2.0"));
        WebUpdate updater(program.path(), QStringLiteral("1.0"), keys.publicKey);
        updater.settings().url = QUrl(server.url().toString() + "/update/selupt.txt");
        updater.settings().logFolder = logs.path();
        QSignalSpy received(&updater, &WebUpdate::listReceived);
        QSignalSpy failed(&updater, &WebUpdate::downloadFailed);

        // WHEN the user cancels while the list loads, or the newer version is downloaded
        updater.fetchList();
        if (cancelled) {
            QSignalSpy asked(&server, &test::HttpServer::requestReceived);
            QVERIFY(asked.wait(10000));
            updater.cancel();
        } else {
            QVERIFY(received.wait(10000));
            updater.download();
            QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
            // THEN the download is refused, naming the link
            QVERIFY2(failed[0][0].toString().contains(QDir::toNativeSeparators(program.filePath(link))),
                     qPrintable(failed[0][0].toString()));
        }

        // THEN nothing outside changed, and the program is as it was
        QCOMPARE(test::folderState(outside.path()), before);
        QCOMPARE(test::folderState(program.path()).value("werant"), QByteArray("program 1.0"));
    }

    void shouldLeaveNoWorkFolderItDidNotFind_data()
    {
        QTest::addColumn<QStringList>("before");  // what the work folder holds before; null: no work folder
        QTest::addColumn<bool>("kept");
        QTest::newRow("none before") << QStringList() << false;
        QTest::newRow("empty before") << QStringList{""} << true;
        QTest::newRow("backups before") << QStringList{"kopia-0.9/werant"} << true;
    }
    void shouldLeaveNoWorkFolderItDidNotFind()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, kept);
        Installer fresh(dir->path());
        QVERIFY(QDir(path(".aktualizacja")).removeRecursively());
        for (const QString& file : before) {
            if (file.isEmpty())
                QVERIFY(QDir().mkpath(path(".aktualizacja")));
            else
                test::writeFile(path(".aktualizacja/" + file), "stary");
        }
        fresh.prepareStaging();
        QVERIFY(QFileInfo(fresh.stagingFolder()).isDir());
        fresh.removeStaging();
        QVERIFY(!QFileInfo::exists(fresh.stagingFolder()));
        QCOMPARE(QFileInfo::exists(path(".aktualizacja")), kept);
        for (const QString& file : before)
            QVERIFY(QFileInfo::exists(path(".aktualizacja/" + file)));
    }
};

WERANT_TEST_MAIN(InstallerTest, QCoreApplication)

#include "tst_installer.moc"
