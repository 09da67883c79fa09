/*
 * Owns one Downloader for its lifetime and creates the progress window lazily, on the first
 * retrieval that needs a fetch. Both public entry points go through retrieve. It turns the query's
 * current row into a RetrievalTarget and opens an existing local copy with the shell. Otherwise it
 * starts the download, or reports a refusal, then brings the window forward.
 */
#include "retriever.h"

#include "common/edition.h"
#include "common/settings.h"
#include "data/query.h"
#include "platform/shell.h"
#include "retrieval/download_window.h"
#include "retrieval/downloader.h"
#include "retrieval/retrieval_target.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace werant::documents {

struct Retriever::Private {
    QString programFolder;
    std::function<QString()> ribbonTitle;
    QPointer<QWidget> window;
    Downloader* downloader = nullptr;
    QPointer<DownloadWindow> progress;
};

Retriever::Retriever(QString programFolder, std::function<QString()> ribbonTitle, QWidget* window, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->programFolder = std::move(programFolder);
    d->ribbonTitle = std::move(ribbonTitle);
    d->window = window;
    d->downloader = new Downloader(this);
}

Retriever::~Retriever()
{
    // The progress window is parented to `window`, not to this object, so it is deleted here. The
    // QPointer is null when the window was never made or is already gone, and then the delete does
    // nothing.
    delete d->progress;
}

Downloader& Retriever::WebCopy1()
{
    return *d->downloader;
}

DownloadWindow* Retriever::progressWindow() const
{
    return d->progress;
}

void Retriever::retrieveDocument(data::Query& addok)
{
    retrieve(addok, QStringLiteral("/Pobrane"), edition::documentBasePath(d->ribbonTitle()));
}

void Retriever::retrieveDeclaration(data::Query& addekl)
{
    retrieve(addekl, QStringLiteral("/Pobrane/e-deklaracje"), QStringLiteral("/deklaracje/"));
}

void Retriever::retrieve(data::Query& query, const QString& downloads, const QString& basePath)
{
    if (!query.isOpen() || query.eof())
        return;
    // form throws for a row whose patch or nazwa would lead outside the downloads folder, so
    // nothing is opened or started for such a row.
    const RetrievalTarget target = RetrievalTarget::form(
        d->programFolder + downloads, settings::value(settings::Key::DocumentServer), basePath,
        query.field(QStringLiteral("patch")).toString(), query.field(QStringLiteral("nazwa")).toString());
    if (QFileInfo(target.localCopy).isFile()) {
        platform::Shell::instance().open(QUrl::fromLocalFile(target.localCopy));
        return;
    }
    if (!d->progress) {
        d->progress = new DownloadWindow(*d->downloader, d->window);
        // Qt::Window keeps the parented dialog a separate top-level window instead of an embedded
        // child.
        d->progress->setWindowFlag(Qt::Window);
    }
    // One transfer at a time: a request while one runs is refused, and the window says so.
    const QString name = QFileInfo(target.localCopy).fileName();
    // The confining root is the whole "Pobrane" folder for both kinds of list, so declarations
    // under "Pobrane/e-deklaracje" fall inside it too.
    if (!d->downloader->start({target.url, target.localFolder, name, d->programFolder + QStringLiteral("/Pobrane")}))
        d->progress->showRefused(name);
    d->progress->show();
    d->progress->raise();
    d->progress->activateWindow();
}

}  // namespace werant::documents
