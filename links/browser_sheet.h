// Sheet 5 of the main window: the embedded web browser `WebBrowser1`, nothing else. The browser engine
// is a plugin loaded when the first page is asked for; a build without it, or a program whose engine
// cannot be loaded, hands the addresses to the system's browser instead and says so on the sheet.
#pragma once

#include <QUrl>
#include <QWidget>

namespace werant::links {

class BrowserEngine;

class BrowserSheet : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowserSheet)
public:
    explicit BrowserSheet(QWidget* parent = nullptr);

    // What the embedded browser needs set before the application object is made (the program's
    // main calls it first thing). Where Qt lets the program prepare the engine later, nothing.
    static void prepareApplication();
    // A plain load request; whatever is still loading is dropped.
    void load(const QUrl& address);
    // The address the sheet was last asked to load.
    QUrl requestedUrl() const { return requested_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The engine plugin: WERANT_BROWSER_ENGINE when set, else beside the program, else in the
    // installed program's library folder. Empty when none is there.
    static QString engineFile();
    static BrowserEngine* loadEngine();
    void replaceBrowser(QWidget* browser);

    QWidget* browser_;  // a blank page until the first load, then the engine's view or the note
    bool engineTried_ = false;
    BrowserEngine* engine_ = nullptr;
    QUrl requested_;
};

}  // namespace werant::links
