#include "browser_sheet.h"

#include "platform/shell.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#ifdef WERANT_HAS_WEBENGINE
#include <QWebEngineView>
#else
#include <QLabel>
#endif

namespace werant::links {

BrowserSheet::BrowserSheet(QWidget* parent) : QWidget(parent)
{
#ifdef WERANT_HAS_WEBENGINE
    browser_ = new QWebEngineView(this);
#else
    auto* note = new QLabel(this);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    browser_ = note;
#endif
    browser_->setObjectName(QStringLiteral("WebBrowser1"));
    browser_->setAccessibleName(QStringLiteral("Przeglądarka"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

void BrowserSheet::prepareApplication()
{
#ifdef WERANT_HAS_WEBENGINE
    // The web view's renderer shares OpenGL contexts with the widgets' windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
}

void BrowserSheet::load(const QUrl& address)
{
    requested_ = address;
#ifdef WERANT_HAS_WEBENGINE
    static_cast<QWebEngineView*>(browser_)->load(address);
#else
    platform::Shell::instance().open(address);
    static_cast<QLabel*>(browser_)->setText(
        QStringLiteral("Strona %1 została otwarta w przeglądarce systemu.").arg(address.toDisplayString()));
#endif
}

}  // namespace werant::links
