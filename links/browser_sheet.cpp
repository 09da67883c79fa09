#include "browser_sheet.h"

#include "browser_engine.h"
#include "platform/outside_text.h"
#include "platform/shell.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QVBoxLayout>
#include <QWindow>

#ifdef WERANT_LATE_GL_SHARING
QT_BEGIN_NAMESPACE
// Qt's own (exported, not public): the context every OpenGL context of the program shares with.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE
#endif

namespace werant::links {

#ifdef WERANT_HAS_WEBENGINE
namespace {

// Made just before the engine is first loaded, as the engine's own start makes it when Qt is told at
// start: one context every window's context shares with, for as long as the program runs.
void shareOpenGLContexts()
{
#ifdef WERANT_LATE_GL_SHARING
    if (QOpenGLContext::globalShareContext() != nullptr)
        return;
    auto* context = new QOpenGLContext(qApp);
    context->create();
    qt_gl_set_global_share_context(context);
#endif
}

}  // namespace
#endif

BrowserSheet::BrowserSheet(QWidget* parent) : QWidget(parent)
{
    browser_ = new QWidget(this);
    browser_->setObjectName(QStringLiteral("WebBrowser1"));
    browser_->setAccessibleName(QStringLiteral("Przeglądarka"));
    browser_->setAccessibleDescription(QStringLiteral("Strona serwisu wybranego na wstążce"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

void BrowserSheet::prepareApplication()
{
#if defined(WERANT_HAS_WEBENGINE) && !defined(WERANT_LATE_GL_SHARING)
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
}

QString BrowserSheet::engineFile()
{
#ifdef WERANT_HAS_WEBENGINE
    const QString chosen = qEnvironmentVariable("WERANT_BROWSER_ENGINE");
    if (!chosen.isEmpty())
        return chosen;
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {programDir.filePath(QStringLiteral("werant_browser.so")),
                                     programDir.filePath(QStringLiteral(WERANT_ENGINE_FOLDER "/werant_browser.so"))}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
#endif
    return {};
}

// Loaded once; a failure is written to the log and remembered, and the system's browser serves instead.
BrowserEngine* BrowserSheet::loadEngine()
{
#ifdef WERANT_HAS_WEBENGINE
    static BrowserEngine* const engine = []() -> BrowserEngine* {
        const QString file = engineFile();
        if (file.isEmpty()) {
            qWarning().noquote() << "werant: the browser engine werant_browser.so is not installed";
            return nullptr;
        }
        shareOpenGLContexts();
        QPluginLoader loader(file);
        auto* loaded = qobject_cast<BrowserEngine*>(loader.instance());
        if (loaded == nullptr)
            qWarning().noquote() << "werant: the browser engine cannot be loaded:" << loader.errorString();
        return loaded;
    }();
    return engine;
#else
    return nullptr;
#endif
}

// The engine's view draws through OpenGL, and when it first enters the window Qt makes the window's
// native window anew for that. The new one would start restored (and with the window manager's say,
// the window would then be restored for good): it gets the window's state before it is shown.
bool BrowserSheet::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* shown = window();
    if (event->type() == QEvent::WinIdChange && watched == shown && shown->internalWinId() != 0 &&
        shown->windowHandle() != nullptr)
        shown->windowHandle()->setWindowStates(shown->windowState() & ~Qt::WindowActive);
    return QWidget::eventFilter(watched, event);
}

void BrowserSheet::replaceBrowser(QWidget* browser)
{
    browser->setObjectName(QStringLiteral("WebBrowser1"));
    browser->setAccessibleName(QStringLiteral("Przeglądarka"));
    browser->setAccessibleDescription(QStringLiteral("Strona serwisu wybranego na wstążce"));
    delete layout()->replaceWidget(browser_, browser);
    delete browser_;
    browser_ = browser;
}

void BrowserSheet::load(const QUrl& address)
{
    requested_ = address;
    if (!engineTried_) {
        engineTried_ = true;
        engine_ = loadEngine();
        if (engine_ != nullptr) {
            window()->installEventFilter(this);
            replaceBrowser(engine_->createView(this));
        } else {
            auto* note = new QLabel(this);
            note->setAlignment(Qt::AlignCenter);
            note->setWordWrap(true);
            note->setTextInteractionFlags(Qt::TextSelectableByMouse);
            replaceBrowser(note);
        }
    }
    if (engine_ != nullptr) {
        engine_->load(browser_, address);
        return;
    }
    platform::Shell::instance().open(address);
    platform::showOutsideText(
        static_cast<QLabel*>(browser_),
        QStringLiteral("Strona %1 została otwarta w przeglądarce systemu.").arg(address.toDisplayString()));
}

}  // namespace werant::links
