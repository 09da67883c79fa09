/*
 * Checks a fixed-name file through its own status, without following a link at its name, and opens
 * one for appending only after the opened descriptor proves to be a regular file.
 */
#include "regular_file.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace werant {

namespace {

// Uses the largest unit that divides the limit exactly: 1048576 gives "1 MiB", 2048 gives "2 KiB",
// and 1536 gives "1536 B".
QString size(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    if (bytes >= mebibyte && bytes % mebibyte == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mebibyte);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 B").arg(bytes);
}

}  // namespace

QString RegularFile::refusal(const QString& path, qint64 largest)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        // A missing file is no reason to refuse, since the program will create it.
        if (errno == ENOENT)
            return {};
        return QStringLiteral("nie daje się sprawdzić: %1").arg(qt_error_string(errno));
    }
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("jest dowiązaniem symbolicznym do %1").arg(QFile::symLinkTarget(path));
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("jest kolejką FIFO");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("jest folderem");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("jest urządzeniem");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("nie jest zwykłym plikiem");
    if (status.st_size > largest)
        return QStringLiteral("ma ponad %1").arg(size(largest));
    return {};
}

int RegularFile::openForAppend(const QString& path, unsigned mode)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode_t(mode));
    if (descriptor < 0)
        return -1;
    struct stat status {};
    // The check runs on the open descriptor, so it judges the very file opened and not one found
    // again by name.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        // Set after close, which may itself change errno.
        errno = EINVAL;
        return -1;
    }
    return descriptor;
}

}  // namespace werant
