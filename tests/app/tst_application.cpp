// The general error handler and the theme.
#include "app/application.h"
#include "app/theme.h"
#include "common/error.h"
#include "common/guard.h"
#include "support/recorders.h"
#include "support/test_main.h"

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

    void themeIsAppliedOrReported()
    {
        applyTheme(*qApp, QStringLiteral("Silver"));
        QVERIFY(qApp->styleSheet().contains(QLatin1String("QToolButton")));
        QVERIFY_THROWS_EXCEPTION(Error, applyTheme(*qApp, QStringLiteral("Brak")));
    }
};

WERANT_TEST_MAIN(ApplicationTest, werant::Application)
#include "tst_application.moc"
