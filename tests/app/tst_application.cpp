// The general error handler, the log file that keeps its lines, and the theme.
#include "app/application.h"
#include "app/log_file.h"
#include "common/error.h"
#include "common/guard.h"
#include "support/planted_fifo.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "ui/main/colour_choice.h"
#include "widgets/program_style.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

using namespace werant;

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    // Two exceptions of different types are thrown from timer events. A later timer still fires,
    // which shows the event loop survived both. QTRY_VERIFY spins the loop until that happens.
    void anErrorLeavingAnEventHandlerIsShownAndTheProgramGoesOn()
    {
        test::MessageRecorder messages;
        bool laterEventHandled = false;
        QTimer::singleShot(0, this, [] { throw Error(QStringLiteral("no such table: dokumenty (trovix.db)")); });
        QTimer::singleShot(0, this, [] { throw std::runtime_error("disk full"); });
        QTimer::singleShot(10, this, [&] { laterEventHandled = true; });
        QTRY_VERIFY(laterEventHandled);
        // One message per throw, in order: the Error's own text and the std::exception's what().
        QCOMPARE(messages.messages,
                 QStringList({QStringLiteral("no such table: dokumenty (trovix.db)"), QStringLiteral("disk full")}));
    }

    // An error stops in the handler's guard: the emitting code and the slots after it go on, and the
    // user sees the message once.
    void anErrorInAGuardedSlotStopsThereAndIsShown()
    {
        test::MessageRecorder messages;
        QObject sender;
        QStringList seen;
        // Two slots share one signal: the first always throws, the second records the new name.
        // Each setObjectName emission runs both.
        connect(&sender, &QObject::objectNameChanged, this,
                guarded([] { throw Error(QStringLiteral("database is locked (auta.db)")); }));
        connect(&sender, &QObject::objectNameChanged, this,
                guarded([&seen](const QString& name) { seen.append(name); }));
        sender.setObjectName(QStringLiteral("Ok"));
        sender.setObjectName(QStringLiteral("Anuluj"));
        QCOMPARE(seen, QStringList({QStringLiteral("Ok"), QStringLiteral("Anuluj")}));
        // The identical messages come from the two emissions, one each. The second slot still saw
        // both names despite the throw before it.
        QCOMPARE(messages.messages, QStringList({QStringLiteral("database is locked (auta.db)"),
                                                 QStringLiteral("database is locked (auta.db)")}));
    }

    void warningsAndErrorsAlsoGoToTheLogFileWhichStaysSmall()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("stan/werant/werant.log");
        // Reads the harness's handler by swapping in null and putting it straight back, so it can
        // be reinstalled after log::install replaces it.
        const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(testHandler);
        // A 2000-byte bound, small enough that the hundred warnings below pass it and force a
        // rotation.
        log::install(path, 2000);

        test::MessageRecorder messages;
        Application::showError(QStringLiteral("Nie można otworzyć pliku auta.db"));
        qDebug("tylko na terminal");
        qWarning("ostrzeżenie");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // SkipEmptyParts drops empty pieces, such as the one after a trailing newline.
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        file.close();
        // Two lines: the shown error, logged as a warning with a "werant: error: " prefix, and the
        // qWarning. The qDebug line is not written to the file.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith("warning: werant: error: Nie można otworzyć pliku auta.db"), qPrintable(lines[0]));
        QVERIFY(lines[1].endsWith("warning: ostrzeżenie"));

        // Past its bound the file starts anew and the one before is kept beside it; no more is kept.
        for (int i = 0; i < 100; ++i)
            qWarning("wiersz %d", i);
        // The harness handler is back before the checks, so the log file no longer grows while its
        // size and listing are examined.
        qInstallMessageHandler(testHandler);
        QVERIFY(QFileInfo(path).size() <= 2000);
        QVERIFY(QFileInfo(path + ".1").size() <= 2000);
        // Only the current log and one predecessor exist; no file with a higher number is kept.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
                 QStringList({"werant.log", "werant.log.1"}));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // `file` still refers to the log path, so the reopened file is the newest log, ending with
        // the last warning.
        QVERIFY(file.readAll().trimmed().endsWith("warning: wiersz 99"));
    }

    // Only a regular file is the log: a FIFO there would keep the first warning waiting for a reader,
    // a link would lead the lines elsewhere. Either is named once, left as it is, and the lines go on
    // to the terminal alone.
    void aLogThatIsNoRegularFileIsNamedOnceAndLeftAsItIs_data()
    {
        // `%1` in a reason is filled with the link's target, so a link row's message must name
        // where the link leads.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a FIFO") << "fifo"
                                << "jest kolejką FIFO";
        QTest::newRow("a link to another file") << "link"
                                                << "jest dowiązaniem symbolicznym do %1";
        QTest::newRow("a link leading nowhere") << "dangling link"
                                                << "jest dowiązaniem symbolicznym do %1";
        QTest::newRow("a folder") << "folder"
                                  << "jest folderem";
    }
    void aLogThatIsNoRegularFileIsNamedOnceAndLeftAsItIs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("werant.log"), elsewhere = dir.filePath("cudzy.txt");
        // Only the "link" row creates `elsewhere`. For "dangling link" it never exists, so the
        // link points at nothing.
        if (kind == "link") {
            QFile other(elsewhere);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("cudzy plik\n");
        }
        std::unique_ptr<test::PlantedFifo> fifo;
        if (kind == "fifo")
            fifo = std::make_unique<test::PlantedFifo>(path);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::link(elsewhere, path));
        // System is included so a FIFO or broken link is listed too. Compared afterwards, the
        // listing shows nothing was created, removed or replaced.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

        {
            test::WarningRecorder recorder;
            log::install(path, 2000);
            for (int i = 0; i < 100; ++i)
                qWarning("wiersz %d", i);
            // 101 is one warning naming the refused path plus the hundred lines, so the refusal is
            // reported once rather than per line.
            QCOMPARE(recorder.warnings.size(), 101);
            // The first warning holds the path followed by the row's reason, with the link's
            // target put in for link rows.
            QVERIFY2(recorder.warnings[0].contains(path + ' ' + reason.arg(elsewhere)),
                     qPrintable(recorder.warnings[0]));
            QCOMPARE(recorder.warnings[1], QStringLiteral("wiersz 0"));
        }

        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
        QFile other(elsewhere);
        if (kind == "link") {
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), QByteArray("cudzy plik\n"));
        }
        // The planted entry keeps its kind: links stay links and the folder stays a folder.
        QVERIFY(QFileInfo(path).isSymLink() == kind.endsWith("link"));
        QCOMPARE(QFileInfo(path).isDir(), kind == "folder");
    }

    // The look is a style over Fusion with the palette of the chosen scheme, no style sheet; a choice
    // made later replaces it.
    void coloursAreTheProgramStyleOverFusion()
    {
        // Dark is applied after Light, so the second pass also shows that a later choice replaces
        // the earlier style and palette.
        for (const auto& [choice, scheme] : {std::pair{ui::ColourChoice::Light, widgets::ColourScheme::Light},
                                             std::pair{ui::ColourChoice::Dark, widgets::ColourScheme::Dark}}) {
            ui::applyColourChoice(choice);
            const auto* style = qobject_cast<const widgets::ProgramStyle*>(QApplication::style());
            QVERIFY(style != nullptr);
            QCOMPARE(style->scheme(), scheme);
            QCOMPARE(style->baseStyle()->name(), QStringLiteral("fusion"));
            QCOMPARE(QApplication::palette().color(QPalette::Window),
                     widgets::schemePalette(scheme).color(QPalette::Window));
        }
        // Checked after both passes: neither choice set a style sheet.
        QCOMPARE(qApp->styleSheet(), QString());
    }
};

WERANT_TEST_MAIN(ApplicationTest, werant::Application)
#include "tst_application.moc"
