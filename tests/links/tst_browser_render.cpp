// The real web view behind a web-link button, on pages from a loopback server.
#include "links/browser_sheet.h"
#include "links/web_links.h"
#include "support/http_server.h"
#include "support/recorders.h"
#include "support/test_main.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace werant;
using namespace werant::links;

class BrowserRenderTest : public QObject {
    Q_OBJECT

    static QByteArray page(const char* title, const char* text)
    {
        return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title +
               "</title></head><body><p>" + text + "</p></body></html>";
    }

    static test::HttpServer::Response html(const QByteArray& body)
    {
        test::HttpServer::Response response;
        response.body = body;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
        return response;
    }

    static QString plainText(QWebEnginePage* page)
    {
        QString text;
        bool done = false;
        page->toPlainText([&](const QString& result) {
            text = result;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("<no answer>");
        return text;
    }

    static QVariant evaluate(QWebEnginePage* page, const QString& script)
    {
        QVariant value;
        bool done = false;
        page->runJavaScript(script, [&](const QVariant& result) {
            value = result;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("<no answer>");
        return value;
    }

    // Points the portal button at `address` and presses it.
    static void pressPortal(WebLinks& links, const QUrl& address)
    {
        qputenv("WERANT_PORTAL", address.toString().toUtf8());
        links.AdvGlowButton29Click();
    }

private slots:
    void portalButtonRendersTheServedPage()
    {
        test::HttpServer server;
        server.serve(QStringLiteral("/"), html(page("Portal budowlany", "Przetargi na roboty budowlane")));
        BrowserSheet browser;
        browser.resize(1000, 700);
        browser.show();
        auto* view = browser.findChild<QWebEngineView*>(QStringLiteral("WebBrowser1"));
        QVERIFY(view != nullptr);
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        QList<int> shown;
        WebLinks links(browser, [&shown](int sheet) { shown.append(sheet); });

        pressPortal(links, server.url());

        QCOMPARE(shown, QList<int>{5});
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(view->url(), QUrl(server.url().toString() + QStringLiteral("/")));
        QCOMPARE(view->title(), QStringLiteral("Portal budowlany"));
        QCOMPARE(evaluate(view->page(), QStringLiteral("document.title")).toString(),
                 QStringLiteral("Portal budowlany"));
        QVERIFY(plainText(view->page()).contains(QStringLiteral("Przetargi na roboty budowlane")));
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
        fastServer.serve(QStringLiteral("/"), html(page("Szybka strona", "szybka")));
        BrowserSheet browser;
        browser.show();
        auto* view = browser.findChild<QWebEngineView*>(QStringLiteral("WebBrowser1"));
        WebLinks links(browser, [](int) {});

        pressPortal(links, slowServer.url());
        QTRY_VERIFY_WITH_TIMEOUT(!slowServer.requests().isEmpty(), 30000);
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        pressPortal(links, fastServer.url());

        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Szybka strona"), 30000);
        QTest::qWait(4000);  // longer than the slow page takes to finish sending
        QCOMPARE(view->title(), QStringLiteral("Szybka strona"));
        QVERIFY(plainText(view->page()).contains(QStringLiteral("szybka")));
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
        browser.show();
        auto* view = browser.findChild<QWebEngineView*>(QStringLiteral("WebBrowser1"));
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        WebLinks links(browser, [](int) {});

        pressPortal(links, closed);

        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), false);
        QTRY_VERIFY_WITH_TIMEOUT(!plainText(view->page()).trimmed().isEmpty(), 10000);
        QVERIFY(messages.messages.isEmpty());
    }
};

// Before the application object exists, as in the program.
static const bool browserPrepared = (BrowserSheet::prepareApplication(), true);

WERANT_TEST_MAIN(BrowserRenderTest, QApplication)
#include "tst_browser_render.moc"
