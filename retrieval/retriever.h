// Retrieval of the highlighted row of a catalogue: opens the local copy under "Pobrane" with the
// shell when it is there, otherwise fetches it from the document server with the downloader.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace werant::data {
class Query;
}

namespace werant::documents {

class Downloader;
class DownloadWindow;

class Retriever : public QObject {
    Q_OBJECT
public:
    // `programFolder` without a trailing separator; `ribbonTitle` is read at each retrieval and chooses
    // the document list's base path on the server; `window` parents the shell and progress windows.
    Retriever(QString programFolder, std::function<QString()> ribbonTitle, QWidget* window, QObject* parent = nullptr);
    ~Retriever() override;
    Q_DISABLE_COPY_MOVE(Retriever)

    // The document list's double-click: the current row of `addok`, below the ribbon title's base path.
    void retrieveDocument(data::Query& addok);
    // The declarations list's double-click: the current row of `addekl`, below "/deklaracje/",
    // stored under "Pobrane/e-deklaracje".
    void retrieveDeclaration(data::Query& addekl);

    // The downloader `WebCopy1`, one for the whole run.
    Downloader& WebCopy1();
    // The downloader's progress window; null until the first transfer.
    DownloadWindow* progressWindow() const;

private:
    void retrieve(data::Query& query, const QString& downloads, const QString& basePath);

    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace werant::documents
