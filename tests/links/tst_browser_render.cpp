// The real web view behind a web-link button, on pages from a loopback server.
#include "links/browser_sheet.h"
#include "links/web_links.h"
#include "support/http_server.h"
#include "support/recorders.h"
#include "support/test_main.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>

using namespace werant;
using namespace werant::links;

class BrowserRenderTest : public QObject {
    Q_OBJECT

    static QByteArray page(const char* title, const char* text, const char* background = "#ffffff")
    {
        return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title +
               "</title></head><body style=\"background:" + background + "\"><p>" + text + "</p></body></html>";
    }

    static test::HttpServer::Response html(const QByteArray& body)
    {
        test::HttpServer::Response response;
        response.body = body;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
        return response;
    }

    // The browser's view: a blank page until a page is asked for, then the engine's view.
    static QWidget* view(BrowserSheet& browser) { return browser.findChild<QWidget*>(QStringLiteral("WebBrowser1")); }

    // What the X server shows in the middle of the view.
    static QColor shownColour(QWidget* view)
    {
        const QPoint middle = view->mapTo(view->window(), view->rect().center());
        const QImage shot = view->screen()->grabWindow(view->window()->winId()).toImage();
        return shot.pixelColor(middle);
    }

    // How many colours the X server shows in the view: a page with text shows more than its background.
    static int shownColours(QWidget* view)
    {
        const QRect area(view->mapTo(view->window(), QPoint(0, 0)), view->size());
        const QImage shot = view->screen()->grabWindow(view->window()->winId()).toImage().copy(area);
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2)
                colours.insert(shot.pixel(x, y));
        }
        return int(colours.size());
    }

    // Points the portal button at `address` and presses it.
    static void pressPortal(WebLinks& links, const QUrl& address)
    {
        qputenv("WERANT_PORTAL", address.toString().toUtf8());
        links.AdvGlowButton29Click();
    }

private slots:
    // The window is up before the engine is loaded: the first press loads it, and it renders the page.
    void portalButtonRendersTheServedPage()
    {
        test::HttpServer server;
        server.serve(QStringLiteral("/"), html(page("Portal budowlany", "Przetargi na roboty budowlane", "#2a7ab0")));
        BrowserSheet browser;
        browser.resize(1000, 700);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        QList<int> shown;
        WebLinks links(browser, [&shown](int sheet) { shown.append(sheet); });

        pressPortal(links, server.url());

        QCOMPARE(shown, QList<int>{5});
        QWidget* loaded = view(browser);
        QCOMPARE(loaded->metaObject()->className(), "QWebEngineView");
        QCOMPARE(loaded->accessibleName(), QStringLiteral("Przeglądarka"));
        QSignalSpy finished(loaded, SIGNAL(loadFinished(bool)));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(loaded->property("url").toUrl(), QUrl(server.url().toString() + QStringLiteral("/")));
        QCOMPARE(loaded->property("title").toString(), QStringLiteral("Portal budowlany"));
        QTRY_COMPARE_WITH_TIMEOUT(shownColour(loaded), QColor(0x2a, 0x7a, 0xb0), 10000);
        QCOMPARE(server.requests().first().target, QByteArray("/"));
    }

    // A press while a slow page is still loading replaces it: the slow page never takes the view back.
    void newPressReplacesWhatIsLoading()
    {
        test::HttpServer slowServer;
        test::HttpServer::Response slow = html(page("Wolna strona", "wolna") + QByteArray(4000, ' '));
        slow.behaviour = test::HttpServer::Behaviour::Slow;
        slow.pieceSize = 64;
        slow.pieceDelayMs = 40;
        slowServer.serve(QStringLiteral("/"), slow);
        test::HttpServer fastServer;
        fastServer.serve(QStringLiteral("/"), html(page("Szybka strona", "szybka", "#20a040")));
        BrowserSheet browser;
        browser.resize(800, 600);
        browser.show();
        WebLinks links(browser, [](int) {});

        pressPortal(links, slowServer.url());
        QTRY_VERIFY_WITH_TIMEOUT(!slowServer.requests().isEmpty(), 30000);
        pressPortal(links, fastServer.url());

        QWidget* loaded = view(browser);
        QTRY_COMPARE_WITH_TIMEOUT(loaded->property("title").toString(), QStringLiteral("Szybka strona"), 30000);
        QTest::qWait(4000);  // longer than the slow page takes to finish sending
        QCOMPARE(loaded->property("title").toString(), QStringLiteral("Szybka strona"));
        QTRY_COMPARE_WITH_TIMEOUT(shownColour(loaded), QColor(0x20, 0xa0, 0x40), 10000);
        QCOMPARE(browser.requestedUrl().port(), fastServer.url().port());
    }

    // Nothing listens on the address: the browser shows its own error page, the program says nothing.
    void unreachableAddressShowsTheBrowsersErrorPage()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QUrl closed(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
        probe.close();
        test::MessageRecorder messages;
        BrowserSheet browser;
        browser.resize(800, 600);
        browser.show();
        WebLinks links(browser, [](int) {});

        pressPortal(links, closed);

        QWidget* loaded = view(browser);
        QSignalSpy finished(loaded, SIGNAL(loadFinished(bool)));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), false);
        QTRY_VERIFY_WITH_TIMEOUT(shownColours(loaded) > 2, 10000);
        QVERIFY(messages.messages.isEmpty());
    }
};

// Before the application object exists, as in the program.
static const bool browserPrepared = (BrowserSheet::prepareApplication(), true);

WERANT_TEST_MAIN(BrowserRenderTest, QApplication)
#include "tst_browser_render.moc"
