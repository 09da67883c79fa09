// The main window around the browser sheet, on a virtual X screen with a window manager. The first web
// page loads the browser engine, whose view draws through OpenGL; Qt then makes the window's native
// window anew. The window stays as it was, and so does what is kept of it for the next start.
#include "app/program.h"
#include "links/browser_sheet.h"
#include "support/http_server.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/placement.h"
#include "ui/main/tgl.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace werant;

class BrowserWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        demo::make(dir.path());
        QDir::setCurrent(dir.path());
    }

    void windowStaysAsItWasWhenTheFirstPageLoads_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("maximised") << true;
        QTest::newRow("restored") << false;
    }
    void windowStaysAsItWasWhenTheFirstPageLoads()
    {
        QFETCH(bool, maximized);
        test::HttpServer server;
        server.serve(QStringLiteral("/"), QByteArray("<!DOCTYPE html><html><head><title>Portal</title></head>"
                                                     "<body style=\"background:#2a7ab0\">Przetargi</body></html>"));
        qputenv("WERANT_PORTAL", server.url().toString().toUtf8());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect normal(available.topLeft() + QPoint(40, 30), available.size() / 2);
        ui::Placement{normal, maximized}.save();
        test::ShellRecorder shell;
        test::MessageRecorder messages;
        Program program(dir.path(), QStringLiteral("WERANT 2015 - DODATKI"));
        ui::Tgl& gl = program.gl;
        gl.showAtStart();
        QVERIFY(QTest::qWaitForWindowExposed(&gl));
        QTRY_COMPARE(gl.isMaximized(), maximized);
        QTRY_COMPARE(gl.geometry(), maximized ? available : normal);

        QTest::mouseClick(gl.ribbonButton(QStringLiteral("AdvPage8"), QStringLiteral("AdvGlowButton29")),
                          Qt::LeftButton);
        QWidget* view = gl.browser()->findChild<QWidget*>(QStringLiteral("WebBrowser1"));
        QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
        QVERIFY(loaded.wait(30000));
        QCOMPARE(view->property("title").toString(), QStringLiteral("Portal"));
        QCOMPARE(gl.currentSheet(), 5);
        // The window manager has its say about the new native window within this.
        QTest::qWait(1500);
        QCOMPARE(gl.isMaximized(), maximized);
        QCOMPARE(gl.windowHandle()->windowStates().testFlag(Qt::WindowMaximized), maximized);
        QCOMPARE(gl.geometry(), maximized ? available : normal);
        QVERIFY(gl.isVisible());

        // Ended here, the program keeps the window as it was for the next start.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        const ui::Placement kept = ui::Placement::load();
        QCOMPARE(kept.maximized, maximized);
        if (!maximized)
            QCOMPARE(kept.normal, normal);
        QVERIFY(shell.opened.isEmpty());
        QCOMPARE(messages.messages, QStringList());
    }
};

// Before the application object exists, as in the program.
static const bool browserPrepared = (links::BrowserSheet::prepareApplication(), true);

WERANT_TEST_MAIN(BrowserWindowTest, QApplication)
#include "tst_browser_window.moc"
