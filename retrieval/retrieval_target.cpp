#include "retrieval_target.h"

#include "common/error.h"
#include "platform/confined_folder.h"

#include <QDir>

namespace werant::documents {

RetrievalTarget RetrievalTarget::form(const QString& downloadsFolder, const QString& server, const QString& basePath,
                                      const QString& patch, const QString& nazwa)
{
    using platform::ConfinedFolder;
    // The name is one step of its own: the rule for paths from outside, without a separator.
    const std::optional<QString> name = ConfinedFolder::relativePath(nazwa);
    if (!name || name->contains(u'/'))
        throw Error(QStringLiteral("Nieprawidłowa nazwa dokumentu „%1”: nie można jej zapisać w folderze %2")
                        .arg(nazwa, QDir::toNativeSeparators(downloadsFolder)));
    const std::optional<QString> folder = ConfinedFolder::relativePath(patch, ConfinedFolder::Steps::Dropped);
    if (!folder)
        throw Error(QStringLiteral("Nieprawidłowa ścieżka dokumentu „%1”: wychodzi poza folder %2")
                        .arg(patch, QDir::toNativeSeparators(downloadsFolder)));

    RetrievalTarget target;
    const QString root = QDir::cleanPath(downloadsFolder);
    target.localFolder = folder->isEmpty() ? root : root + u'/' + *folder;
    target.localCopy = target.localFolder + u'/' + nazwa;

    // The address names the folder the copy is saved in, so the two always agree: a `patch` without its
    // closing "\" (or with a doubled one) is fetched from the folder it is saved under.
    const QString path = basePath + (folder->isEmpty() ? QString() : *folder + u'/') + nazwa;
    target.address = server + path;
    target.url = QUrl(server);
    target.url.setPath(target.url.path() + path, QUrl::DecodedMode);
    return target;
}

}  // namespace werant::documents
