#include "confined_folder.h"

#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace werant::platform {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The real path of an existing folder, links and "." steps resolved; empty when it cannot be resolved.
QString realPath(const QString& path)
{
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), resolved) == nullptr)
        return {};
    return QFile::decodeName(resolved);
}

bool inside(const QString& path, const QString& root)
{
    return path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

[[noreturn]] void leadsOutside(const QString& folder, const QString& root)
{
    throw Error(QStringLiteral("folder %1 jest dowiązaniem prowadzącym poza folder %2; nic nie zapisano")
                    .arg(shown(folder), shown(root)));
}

// Creates `path` as a real folder, never through a link at that name; false when it exists already.
bool makeFolder(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw Error(QStringLiteral("nie można utworzyć folderu %1: %2").arg(shown(path), qt_error_string(errno)));
}

}  // namespace

QString ConfinedFolder::prepare(const QString& root, const QString& folder, QStringList& created)
{
    const QString cleanRoot = QDir::cleanPath(root), cleanFolder = QDir::cleanPath(folder);
    if (!inside(cleanFolder, cleanRoot))
        throw Error(QStringLiteral("folder %1 leży poza folderem %2").arg(shown(cleanFolder), shown(cleanRoot)));

    struct stat status {};
    if (::lstat(QFile::encodeName(cleanRoot).constData(), &status) != 0) {
        // The root's parents are the program's own folders.
        const QString parent = QDir::cleanPath(cleanRoot + QStringLiteral("/.."));
        if (!QDir().mkpath(parent))
            throw Error(QStringLiteral("nie można utworzyć folderu %1").arg(shown(parent)));
        if (makeFolder(cleanRoot))
            created.append(cleanRoot);
        if (::lstat(QFile::encodeName(cleanRoot).constData(), &status) != 0)
            throw Error(QStringLiteral("nie można utworzyć folderu %1").arg(shown(cleanRoot)));
    }
    // Wherever it leads, even to a folder beside it, a link is not the folder files are kept in.
    if (S_ISLNK(status.st_mode))
        throw Error(QStringLiteral("folder %1 jest dowiązaniem do %2, a nie zwykłym folderem; nic nie zapisano")
                        .arg(shown(cleanRoot), shown(QFileInfo(cleanRoot).symLinkTarget())));
    if (!S_ISDIR(status.st_mode))
        throw Error(QStringLiteral("nie można utworzyć folderu %1: w tym miejscu jest plik").arg(shown(cleanRoot)));
    const QString realRoot = realPath(cleanRoot);
    if (realRoot.isEmpty())
        throw Error(QStringLiteral("nie można odczytać folderu %1").arg(shown(cleanRoot)));

    QString path = cleanRoot;
    const QStringList steps = cleanFolder.mid(cleanRoot.size()).split(u'/', Qt::SkipEmptyParts);
    for (const QString& step : steps) {
        path += u'/' + step;
        const QByteArray name = QFile::encodeName(path);
        if (::lstat(name.constData(), &status) != 0) {
            if (makeFolder(path)) {
                created.append(path);
                continue;
            }
            if (::lstat(name.constData(), &status) != 0)
                throw Error(QStringLiteral("nie można utworzyć folderu %1").arg(shown(path)));
        }
        if (S_ISLNK(status.st_mode)) {
            // A link may stand for a folder of the root; a dangling one or one leading out may not.
            struct stat followed {};
            if (::stat(name.constData(), &followed) != 0 || !S_ISDIR(followed.st_mode) ||
                !inside(realPath(path), realRoot))
                leadsOutside(path, cleanRoot);
        } else if (!S_ISDIR(status.st_mode)) {
            throw Error(QStringLiteral("nie można utworzyć folderu %1: w tym miejscu jest plik").arg(shown(path)));
        }
    }
    const QString real = realPath(cleanFolder);
    if (real.isEmpty() || !inside(real, realRoot))
        leadsOutside(cleanFolder, cleanRoot);
    return real;
}

void ConfinedFolder::removeCreated(const QStringList& created)
{
    for (auto folder = created.crbegin(); folder != created.crend(); ++folder) {
        if (::rmdir(QFile::encodeName(*folder).constData()) != 0)
            break;
    }
}

}  // namespace werant::platform
