#include "program_folder.h"

#include "common/edition.h"
#include "common/error.h"
#include "common/regular_file.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>

namespace werant {

namespace {

// Whether the shipped file `relative` may be laid out in `folder`: nothing is at its name, and none
// of the folders on the way is a link, which would lead the copy elsewhere.
bool freeToLayOut(const QString& folder, const QString& relative)
{
    QString step = folder;
    for (const QString& name : relative.split(u'/')) {
        step += u'/' + name;
        struct stat status {};
        if (::lstat(QFile::encodeName(step).constData(), &status) != 0)
            return true;
        if (S_ISLNK(status.st_mode) || !S_ISDIR(status.st_mode))
            return false;
    }
    return false;
}

}  // namespace

ProgramFolder ProgramFolder::decide(const QString& executableFolder, const QString& givenFolder,
                                    const QStringList& databases)
{
    ProgramFolder folder;
    folder.databases = databases;
    if (!givenFolder.isEmpty()) {
        folder.path = QDir::cleanPath(QDir(givenFolder).absolutePath());
        folder.becomesCurrent = true;
        return folder;
    }
    const QDir executable(executableFolder);
    for (const QString& database : databases) {
        if (QFileInfo(executable.filePath(database)).isFile()) {
            folder.path = QDir::cleanPath(executable.absolutePath());
            return folder;
        }
    }
    folder.layout = Layout::Installed;
    folder.path = QDir::cleanPath(userFolder());
    folder.shipped = shippedFolder(executableFolder);
    folder.becomesCurrent = true;
    return folder;
}

QStringList ProgramFolder::databaseFiles(const QString& title)
{
    const edition::Edition choices = edition::forTitle(title);
    QStringList files = {choices.documentDatabase, QStringLiteral("selvo.db"), QStringLiteral("deklaracje.db"),
                         QStringLiteral("auta.db")};
    if (!choices.documentDatabaseReplaced.isEmpty())
        files.append(choices.documentDatabaseReplaced);
    return files;
}

QString ProgramFolder::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString ProgramFolder::shippedFolder(const QString& executableFolder)
{
    return QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(WERANT_SHIPPED_DATA)));
}

void ProgramFolder::prepare() const
{
    if (layout == Layout::Installed && !QDir().mkpath(path))
        throw Error(QStringLiteral("Nie można utworzyć folderu programu %1").arg(path));
    if (!QFileInfo(path).isDir())
        throw Error(QStringLiteral("Folder programu %1 nie istnieje").arg(path));
}

void ProgramFolder::layOut() const
{
    if (layout != Layout::Installed || shipped.isEmpty() || !QFileInfo(shipped).isDir())
        return;
    const QDir from(shipped), to(path);
    QDirIterator it(shipped, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = from.relativeFilePath(source);
        if (!freeToLayOut(path, relative))
            continue;
        const QString target = to.filePath(relative);
        // QFile::copy writes a temporary file and renames it without replacing: a file that appeared
        // meanwhile stays as it is.
        QFile file(source);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !file.copy(target))
            throw Error(QStringLiteral("Nie można skopiować %1 do %2: %3").arg(source, target, file.errorString()));
        // The user's copy is the user's to change, whatever the shipped file's mode.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                          QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
}

void ProgramFolder::checkDatabases() const
{
    for (const QString& name : databases) {
        const QString file = QDir(path).filePath(name);
        const QFileInfo info(file);
        if (info.isSymLink() && !info.exists())
            throw Error(QStringLiteral("Plik bazy danych %1 jest dowiązaniem do %2, którego nie ma. Program nie "
                                       "tworzy bazy danych w miejscu, na które wskazuje dowiązanie: przywróć ten plik "
                                       "albo usuń dowiązanie.")
                            .arg(file, info.symLinkTarget()));
        if (info.exists() && !info.isFile())
            throw Error(QStringLiteral("Plik bazy danych %1 nie jest zwykłym plikiem (jest folderem, urządzeniem albo "
                                       "kolejką FIFO): program go nie otwiera.")
                            .arg(file));
    }
}

ProgramFolderLock::ProgramFolderLock(const QString& folder) : path_(QDir(folder).filePath(fileName())), file_(path_)
{
    // QLockFile reads a lock file it cannot take, to see whether its process still runs, and its
    // ".rmlock" helper too: a FIFO at either name would keep the program waiting before any window.
    // Qt writes a few short lines; a larger file is no lock of a program.
    constexpr qint64 largestLock = 4096;
    const QString& lockPath = path_;
    for (const QString& path : {lockPath, lockPath + QStringLiteral(".rmlock")}) {
        const QString refusal = RegularFile::refusal(path, largestLock);
        if (!refusal.isEmpty())
            throw Error(
                QStringLiteral("Nie można zająć folderu programu %1: plik blokady %2 %3.").arg(folder, path, refusal));
    }
    // A lock whose process has ended is stale at once; one older than the default stale time whose
    // process runs is still held, since Qt also keeps a system lock on the file while it is held.
    errno = 0;
    acquired_ = file_.tryLock(0);
    // QLockFile names no reason: the system's is what its last attempt to make a file left in errno.
    const int reason = errno;
    if (acquired_ || (file_.error() == QLockFile::LockFailedError && heldByRunningProgram()))
        return;
    const QString why = reason != 0 && reason != EEXIST               ? qt_error_string(reason)
                        : file_.error() == QLockFile::PermissionError ? QStringLiteral("brak prawa zapisu")
                                                                      : QStringLiteral("nieznany błąd");
    throw Error(QStringLiteral("Nie można zająć folderu programu %1: nie można utworzyć pliku blokady %2: %3.")
                    .arg(folder, lockPath, why));
}

bool ProgramFolderLock::heldByRunningProgram() const
{
    qint64 pid = 0;
    QString host, application;
    // A lock that cannot be read may be one another program is writing this moment; an older one that
    // cannot be read (no right to read it, say) is no sign of a running program.
    if (!file_.getLockInfo(&pid, &host, &application)) {
        const QDateTime written = QFileInfo(path_).lastModified();
        return written.isValid() && written.secsTo(QDateTime::currentDateTime()) < 5;
    }
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString ProgramFolderLock::fileName()
{
    return QStringLiteral("werant.lock");
}

}  // namespace werant
