#include "program_folder.h"

#include "common/edition.h"
#include "common/error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace werant {

ProgramFolder ProgramFolder::decide(const QString& executableFolder, const QString& givenFolder,
                                    const QStringList& databases)
{
    ProgramFolder folder;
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
        const QString target = to.filePath(from.relativeFilePath(source));
        const QFileInfo existing(target);
        if (existing.exists() || existing.isSymLink())
            continue;
        // QFile::copy writes a temporary file and renames it without replacing: a file that appeared
        // meanwhile stays as it is.
        QFile file(source);
        if (!QDir().mkpath(existing.absolutePath()) || !file.copy(target))
            throw Error(QStringLiteral("Nie można skopiować %1 do %2: %3").arg(source, target, file.errorString()));
        // The user's copy is the user's to change, whatever the shipped file's mode.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                          QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
}

ProgramFolderLock::ProgramFolderLock(const QString& folder) : file_(QDir(folder).filePath(fileName()))
{
    // A lock whose process has ended is stale at once; one older than the default stale time whose
    // process runs is still held, since Qt also keeps a system lock on the file while it is held.
    acquired_ = file_.tryLock(0);
}

QString ProgramFolderLock::fileName()
{
    return QStringLiteral("werant.lock");
}

}  // namespace werant
