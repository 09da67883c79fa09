// Installing staged update files: hashes checked before anything moves, replaced files kept, and a
// failure part-way leaving the program folder exactly as it was.
#include "common/error.h"
#include "support/test_main.h"
#include "update/installer.h"
#include "update/signing.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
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
    }

    void shouldPutEverythingBackWhenAFileCannotBePlaced()
    {
        stage("werant", "nowy program");
        stage("dodatki/nowy", "nowy dodatek");
        // A folder where the last file must go: renaming a file over it fails.
        QDir().mkpath(path("zajete/plik"));
        write(path("zajete/plik/w_srodku"), "x");
        stage("zajete/plik", "nie do zapisania");
        const auto before = programFiles();

        QVERIFY_THROWS_EXCEPTION(Error, installer->install(files, "1.0.0"));
        QCOMPARE(programFiles(), before);
        QVERIFY(QFileInfo(path("werant")).isExecutable());
    }

    void shouldNotWriteIntoItsOwnWorkFolder()
    {
        stage(".aktualizacja/kopia-1.0.0/werant", "podrzucony");
        QVERIFY_THROWS_EXCEPTION(Error, installer->install(files, "1.0.0"));
        QCOMPARE(read(path("werant")), QByteArray("stary program"));
    }
};

WERANT_TEST_MAIN(InstallerTest, QCoreApplication)

#include "tst_installer.moc"
