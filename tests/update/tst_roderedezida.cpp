// The companion updater on a real program folder: it waits for the program to end, then starts it
// again, and starts nothing outside its own folder.
#include "support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class RoderedezidaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    QString path(const char* name) const { return dir->filePath(QString::fromUtf8(name)); }

    void write(const char* name, const QByteArray& content, bool executable = false)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    int runCompanion()
    {
        QProcess companion;
        companion.start(path("Roderedezida.exe"), {});
        if (!companion.waitForFinished(20000))
            return -1;
        return companion.exitCode();
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QFile::copy(QString::fromUtf8(RODEREDEZIDA), path("Roderedezida.exe")));
        // The "program": leaves a mark where it was started.
        write("werant", "#!/bin/sh\necho \"$PWD\" > restarted\npwd -P >> restarted\n", true);
    }

    void shouldStartTheProgramAgainOnceItHasEnded()
    {
        // Detached, like the program that starts the companion: not a child the test has to reap.
        qint64 pid = 0;
        QVERIFY(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("1")}, {}, &pid));
        write("Roderedezida.restart", QByteArray::number(pid) + "\nwerant\n");

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(runCompanion(), 0);
        QVERIFY2(clock.elapsed() >= 700, "the companion did not wait for the program");
        QTRY_VERIFY(QFile::exists(path("restarted")));
        QFile mark(path("restarted"));
        QVERIFY(mark.open(QIODevice::ReadOnly));
        // Both the working folder itself and the PWD a shell reads name the program folder.
        const QString folder = QDir(dir->path()).canonicalPath();
        QCOMPARE(QDir(QString::fromUtf8(mark.readLine().trimmed())).canonicalPath(), folder);
        QCOMPARE(QDir(QString::fromUtf8(mark.readLine().trimmed())).canonicalPath(), folder);
        QVERIFY(!QFile::exists(path("Roderedezida.restart")));
    }

    void shouldStartNothingOutsideItsFolder_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("path") << QByteArray("/bin/sh");
        QTest::newRow("climbs out") << QByteArray("../werant");
        QTest::newRow("missing") << QByteArray("brak");
    }

    void shouldStartNothingOutsideItsFolder()
    {
        QFETCH(QByteArray, program);
        write("Roderedezida.restart", "1\n" + program + '\n');
        QCOMPARE(runCompanion(), 1);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(path("restarted")));
    }

    void shouldDoNothingWhenStartedByHand()
    {
        QCOMPARE(runCompanion(), 0);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(path("restarted")));
    }
};

WERANT_TEST_MAIN(RoderedezidaTest, QCoreApplication)

#include "tst_roderedezida.moc"
