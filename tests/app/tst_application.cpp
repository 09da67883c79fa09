// The general error handler and the theme.
#include "app/application.h"
#include "app/theme.h"
#include "common/error.h"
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

    void themeIsAppliedOrReported()
    {
        applyTheme(*qApp, QStringLiteral("Silver"));
        QVERIFY(qApp->styleSheet().contains(QLatin1String("QToolButton")));
        QVERIFY_THROWS_EXCEPTION(Error, applyTheme(*qApp, QStringLiteral("Brak")));
    }
};

WERANT_TEST_MAIN(ApplicationTest, werant::Application)
#include "tst_application.moc"
