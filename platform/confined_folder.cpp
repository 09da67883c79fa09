#include "confined_folder.h"

#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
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

[[noreturn]] void fileInTheWay(const QString& path)
{
    throw Error(QStringLiteral("nie można utworzyć folderu %1: w tym miejscu jest plik").arg(shown(path)));
}

// The root's real path, once it is known to be a real folder: wherever it leads, even to a folder beside
// it, a link is not the folder files are kept in.
QString realRoot(const QString& root, const struct stat& status)
{
    if (S_ISLNK(status.st_mode))
        throw Error(QStringLiteral("folder %1 jest dowiązaniem do %2, a nie zwykłym folderem; nic nie zapisano")
                        .arg(shown(root), shown(QFileInfo(root).symLinkTarget())));
    if (!S_ISDIR(status.st_mode))
        fileInTheWay(root);
    const QString real = realPath(root);
    if (real.isEmpty())
        throw Error(QStringLiteral("nie można odczytać folderu %1").arg(shown(root)));
    return real;
}

// A folder on the way below the root whose status (not following a link) is `status`: a folder, or a
// link standing for a folder of the root. A dangling link or one leading out is refused.
void refuseUnlessFolderInside(const QString& path, const struct stat& status, const QString& root,
                              const QString& rootReal)
{
    if (S_ISLNK(status.st_mode)) {
        struct stat followed {};
        if (::stat(QFile::encodeName(path).constData(), &followed) != 0 || !S_ISDIR(followed.st_mode) ||
            !inside(realPath(path), rootReal))
            leadsOutside(path, root);
    } else if (!S_ISDIR(status.st_mode)) {
        fileInTheWay(path);
    }
}

// A descriptor of an open folder, closed when it goes.
class OpenFolder {
public:
    explicit OpenFolder(int fd) : fd_(fd) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { reset(-1); }

    int fd() const { return fd_; }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Flags that open a folder and nothing else: a link at the name is not followed, and a FIFO there
// does not keep the open waiting.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

[[noreturn]] void cannotOpen(const QString& path, int error)
{
    throw Error(QStringLiteral("nie można otworzyć folderu %1: %2").arg(shown(path), qt_error_string(error)));
}

}  // namespace

std::optional<QString> ConfinedFolder::relativePath(const QString& path, Steps steps)
{
    if (!path.isValidUtf16() || path.contains(QChar(0)) || path.contains(u':'))
        return std::nullopt;
    QString normal = path;
    normal.replace(u'\\', u'/');
    if (normal.startsWith(u'/') || (normal.isEmpty() && steps == Steps::Refused))
        return std::nullopt;
    QStringList kept;
    for (const QString& step : normal.split(u'/')) {
        if (step == QLatin1String(".."))
            return std::nullopt;
        if (step.isEmpty() || step == QLatin1String(".")) {
            if (steps == Steps::Refused)
                return std::nullopt;
            continue;
        }
        kept.append(step);
    }
    return kept.join(u'/');
}

void ConfinedFolder::check(const QString& root, const QString& relative)
{
    const QString cleanRoot = QDir::cleanPath(root);
    const std::optional<QString> normal = relativePath(relative);
    if (!normal)
        throw Error(
            QStringLiteral("ścieżka „%1” prowadzi poza folder %2; nic nie zapisano").arg(relative, shown(cleanRoot)));

    struct stat status {};
    if (::lstat(QFile::encodeName(cleanRoot).constData(), &status) != 0) {
        if (errno == ENOENT)
            return;
        throw Error(QStringLiteral("nie można odczytać folderu %1: %2").arg(shown(cleanRoot), qt_error_string(errno)));
    }
    const QString rootReal = realRoot(cleanRoot, status);

    QString path = cleanRoot;
    const QStringList steps = normal->split(u'/');
    for (qsizetype i = 0; i < steps.size(); ++i) {
        path += u'/' + steps[i];
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
            if (errno == ENOENT)
                return;
            throw Error(QStringLiteral("nie można odczytać %1: %2").arg(shown(path), qt_error_string(errno)));
        }
        if (i + 1 < steps.size())
            refuseUnlessFolderInside(path, status, cleanRoot, rootReal);
        else if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
            throw Error(
                QStringLiteral("w miejscu pliku %1 jest kolejka FIFO, gniazdo albo urządzenie; nic nie zapisano")
                    .arg(shown(path)));
    }
}

QString ConfinedFolder::prepare(const QString& root, const QString& folder, QStringList& created)
{
    const QString cleanRoot = QDir::cleanPath(root), cleanFolder = QDir::cleanPath(folder);
    if (!inside(cleanFolder, cleanRoot))
        throw Error(QStringLiteral("folder %1 leży poza folderem %2").arg(shown(cleanFolder), shown(cleanRoot)));

    struct stat status {};
    const QByteArray rootName = QFile::encodeName(cleanRoot);
    if (::lstat(rootName.constData(), &status) != 0) {
        // The root's parents are the program's own folders.
        const QString parent = QDir::cleanPath(cleanRoot + QStringLiteral("/.."));
        if (!QDir().mkpath(parent))
            throw Error(QStringLiteral("nie można utworzyć folderu %1").arg(shown(parent)));
        if (::mkdir(rootName.constData(), 0777) == 0)
            created.append(cleanRoot);
        else if (errno != EEXIST)
            throw Error(
                QStringLiteral("nie można utworzyć folderu %1: %2").arg(shown(cleanRoot), qt_error_string(errno)));
        if (::lstat(rootName.constData(), &status) != 0)
            throw Error(QStringLiteral("nie można utworzyć folderu %1").arg(shown(cleanRoot)));
    }
    const QString rootReal = realRoot(cleanRoot, status);
    OpenFolder current(::open(rootName.constData(), folderFlags));
    if (current.fd() < 0)
        cannotOpen(cleanRoot, errno);

    // Each folder is made and opened inside the one opened above it, so a link planted at its name
    // between the two steps is never followed.
    QString path = cleanRoot;
    const QStringList steps = cleanFolder.mid(cleanRoot.size()).split(u'/', Qt::SkipEmptyParts);
    for (const QString& step : steps) {
        path += u'/' + step;
        const QByteArray name = QFile::encodeName(step);
        if (::mkdirat(current.fd(), name.constData(), 0777) == 0)
            created.append(path);
        else if (errno != EEXIST)
            throw Error(QStringLiteral("nie można utworzyć folderu %1: %2").arg(shown(path), qt_error_string(errno)));
        int next = ::openat(current.fd(), name.constData(), folderFlags);
        if (next < 0) {
            const int error = errno;
            if (::fstatat(current.fd(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                cannotOpen(path, error);
            refuseUnlessFolderInside(path, status, cleanRoot, rootReal);
            if (!S_ISLNK(status.st_mode))
                cannotOpen(path, error);
            // A link standing for a folder of the root: what it stands for, opened by its real path.
            next = ::open(QFile::encodeName(realPath(path)).constData(), folderFlags);
            if (next < 0)
                cannotOpen(path, errno);
        }
        current.reset(next);
    }
    const QString real = realPath(cleanFolder);
    if (real.isEmpty() || !inside(real, rootReal))
        leadsOutside(cleanFolder, cleanRoot);
    return real;
}

void ConfinedFolder::removeCreated(const QStringList& created)
{
    // A folder that is not empty, or no longer a folder, stays as it is.
    for (auto folder = created.crbegin(); folder != created.crend(); ++folder)
        ::rmdir(QFile::encodeName(*folder).constData());
}

}  // namespace werant::platform
