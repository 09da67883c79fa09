/*
 * Works out where a fetched document goes on disk and which address it comes from. `form` checks
 * the name and the relative path before joining anything. It then checks again, on the cleaned
 * result, that the folder lies inside the downloads folder. It fills localFolder, localCopy,
 * address and url from the same slash-form path, and every refusal throws werant::Error with a
 * Polish message.
 */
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

// Each step between separators is checked. For example, "a/../b" splits into "a", "..", "b" and is
// refused, while "a//b" gives an empty step, which passes.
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
    // The name has to be one path step, since it is joined under the folder as it stands.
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
    // The "/" after `root` keeps "/d/xy" from passing for a root of "/d/x". The check runs after
    // cleanPath, so any ".." left in the joined path has already been resolved.
    if (target.localFolder != root && !target.localFolder.startsWith(root + u'/'))
        throw Error(QStringLiteral("Nieprawidłowa ścieżka dokumentu „%1”: wychodzi poza folder %2")
                        .arg(patch, QDir::toNativeSeparators(downloadsFolder)));

    // The parts are joined as given, with no separator added. For example, patch "a/b/" and name
    // "x.pdf" give "…a/b/x.pdf".
    target.address = server + basePath + serverPath + nazwa;
    target.url = QUrl(server);
    // DecodedMode takes spaces and '%' in the names literally and lets QUrl encode them.
    target.url.setPath(target.url.path() + basePath + serverPath + nazwa, QUrl::DecodedMode);
    return target;
}

}  // namespace werant::documents
