// The browser engine plugin: Qt WebEngine's view.
#include "links/browser_engine.h"

#include <QObject>
#include <QUrl>
#include <QWebEngineView>

namespace werant::links {

// Exposed as a Qt plugin under the BrowserEngine interface id, so callers reach it only through
// that interface.
class WebEngineBrowser : public QObject, public BrowserEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WerantBrowserEngine_iid)
    Q_INTERFACES(werant::links::BrowserEngine)
public:
    QWidget* createView(QWidget* parent) override { return new QWebEngineView(parent); }
    // The cast assumes `view` came from createView of this same engine.
    void load(QWidget* view, const QUrl& address) override { static_cast<QWebEngineView*>(view)->load(address); }
};

}  // namespace werant::links

#include "web_engine_browser.moc"
