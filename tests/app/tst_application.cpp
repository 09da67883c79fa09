// The general error handler, the log file that keeps its lines, and the theme.
#include "app/application.h"
#include "app/log_file.h"
#include "app/theme.h"
#include "common/error.h"
#include "common/guard.h"
#include "support/recorders.h"
#include "support/test_main.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

using namespace werant;

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void anErrorLeavingAnEventHandlerIsShownAndTheProgramGoesOn()
    {
        test::MessageRecorder messages;
        bool laterEventHandled = false;
        QTimer::singleShot(0, this, [] { throw Error(QStringLiteral("no such table: dokumenty (trovix.db)")); });
        QTimer::singleShot(0, this, [] { throw std::runtime_error("disk full"); });
        QTimer::singleShot(10, this, [&] { laterEventHandled = true; });
        QTRY_VERIFY(laterEventHandled);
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
        connect(&sender, &QObject::objectNameChanged, this,
                guarded([] { throw Error(QStringLiteral("database is locked (auta.db)")); }));
        connect(&sender, &QObject::objectNameChanged, this,
                guarded([&seen](const QString& name) { seen.append(name); }));
        sender.setObjectName(QStringLiteral("Ok"));
        sender.setObjectName(QStringLiteral("Anuluj"));
        QCOMPARE(seen, QStringList({QStringLiteral("Ok"), QStringLiteral("Anuluj")}));
        QCOMPARE(messages.messages, QStringList({QStringLiteral("database is locked (auta.db)"),
                                                 QStringLiteral("database is locked (auta.db)")}));
    }

    void warningsAndErrorsAlsoGoToTheLogFileWhichStaysSmall()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("stan/werant/werant.log");
        const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(testHandler);
        log::install(path, 2000);

        test::MessageRecorder messages;
        Application::showError(QStringLiteral("Nie można otworzyć pliku auta.db"));
        qDebug("tylko na terminal");
        qWarning("ostrzeżenie");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        file.close();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith("warning: werant: error: Nie można otworzyć pliku auta.db"), qPrintable(lines[0]));
        QVERIFY(lines[1].endsWith("warning: ostrzeżenie"));

        // Past its bound the file starts anew and the one before is kept beside it; no more is kept.
        for (int i = 0; i < 100; ++i)
            qWarning("wiersz %d", i);
        qInstallMessageHandler(testHandler);
        QVERIFY(QFileInfo(path).size() <= 2000);
        QVERIFY(QFileInfo(path + ".1").size() <= 2000);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
                 QStringList({"werant.log", "werant.log.1"}));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().trimmed().endsWith("warning: wiersz 99"));
    }

    void themeIsAppliedOrReported()
    {
        applyTheme(*qApp, QStringLiteral("Silver"));
        QVERIFY(qApp->styleSheet().contains(QLatin1String("QToolButton")));
        QVERIFY_THROWS_EXCEPTION(Error, applyTheme(*qApp, QStringLiteral("Brak")));
    }
};

WERANT_TEST_MAIN(ApplicationTest, werant::Application)
#include "tst_application.moc"
