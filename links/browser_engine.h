// The embedded web browser's engine, kept in a plugin of its own (werant_browser) so the program loads
// its libraries, its OpenGL context and its memory only when a web link is first used.
#pragma once

#include <QtPlugin>

class QUrl;
class QWidget;

namespace werant::links {

class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    // A web view, a child of `parent`, showing nothing yet.
    virtual QWidget* createView(QWidget* parent) = 0;
    // Loads `address` into a view made by createView; whatever the view is still loading is dropped.
    virtual void load(QWidget* view, const QUrl& address) = 0;
};

}  // namespace werant::links

#define WerantBrowserEngine_iid "pl.trovix.werant.BrowserEngine/1"
Q_DECLARE_INTERFACE(werant::links::BrowserEngine, WerantBrowserEngine_iid)
