// Sheet 5 of the main window: the embedded web browser `WebBrowser1`, nothing else. A build without
// Qt WebEngine hands the addresses to the system's browser instead and says so on the sheet.
#pragma once

#include <QUrl>
#include <QWidget>

namespace werant::links {

class BrowserSheet : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowserSheet)
public:
    explicit BrowserSheet(QWidget* parent = nullptr);

    // What the embedded browser needs set before the application object is made (the program's
    // main calls it first thing).
    static void prepareApplication();

    // A plain load request; whatever is still loading is dropped.
    void load(const QUrl& address);
    // The address the sheet was last asked to load.
    QUrl requestedUrl() const { return requested_; }

private:
    QWidget* browser_;
    QUrl requested_;
};

}  // namespace werant::links
