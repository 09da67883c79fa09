#include "retrieval_target.h"

#include "common/error.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace werant::documents {

namespace {

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

bool escapes(const QString& patch)
{
    if (!patch.isEmpty() && isSeparator(patch.front()))
        return true;
    const QStringList steps = patch.split(QRegularExpression(QStringLiteral("[\\\\/]")));
    for (const QString& step : steps) {
        if (step == QLatin1String("..") || step.contains(u':') || step.contains(QChar(0)))
            return true;
    }
    return false;
}

}  // namespace

RetrievalTarget RetrievalTarget::form(const QString& downloadsFolder, const QString& server, const QString& basePath,
                                      const QString& patch, const QString& nazwa)
{
    if (nazwa.isEmpty() || nazwa == QLatin1String(".") || nazwa == QLatin1String("..") ||
        std::any_of(nazwa.begin(), nazwa.end(), [](QChar c) { return isSeparator(c) || c == u':' || c.isNull(); }))
        throw Error(QStringLiteral("Nieprawidłowa nazwa dokumentu „%1”: nie można jej zapisać w folderze %2")
                        .arg(nazwa, QDir::toNativeSeparators(downloadsFolder)));
    if (escapes(patch))
        throw Error(QStringLiteral("Nieprawidłowa ścieżka dokumentu „%1”: wychodzi poza folder %2")
                        .arg(patch, QDir::toNativeSeparators(downloadsFolder)));

    QString serverPath = patch;
    serverPath.replace(u'\\', u'/');

    RetrievalTarget target;
    target.localFolder = QDir::cleanPath(downloadsFolder + u'/' + serverPath);
    target.localCopy = target.localFolder + u'/' + nazwa;
    const QString root = QDir::cleanPath(downloadsFolder);
    if (target.localFolder != root && !target.localFolder.startsWith(root + u'/'))
        throw Error(QStringLiteral("Nieprawidłowa ścieżka dokumentu „%1”: wychodzi poza folder %2")
                        .arg(patch, QDir::toNativeSeparators(downloadsFolder)));

    // The address names the folder the copy is saved in, so the two always agree: a `patch` without its
    // closing "\" (or with a doubled one) is fetched from the folder it is saved under.
    const QString folder = target.localFolder.mid(root.size() + 1);
    const QString path = basePath + (folder.isEmpty() ? QString() : folder + u'/') + nazwa;
    target.address = server + path;
    target.url = QUrl(server);
    target.url.setPath(target.url.path() + path, QUrl::DecodedMode);
    return target;
}

}  // namespace werant::documents
