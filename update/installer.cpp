#include "installer.h"

#include "common/error.h"
#include "common/native_path.h"
#include "platform/confined_folder.h"
#include "signing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace werant::update {

namespace {

namespace fs = std::filesystem;

// What is at `path` itself: a link there is a link, not what it points to.
enum class Kind { Missing, Folder, Other };

Kind kindOf(const QString& path)
{
    std::error_code error;
    const fs::file_type type = fs::symlink_status(nativePath(path), error).type();
    if (type == fs::file_type::not_found)
        return Kind::Missing;
    return type == fs::file_type::directory ? Kind::Folder : Kind::Other;
}

// A link planted at the work folder or at one of its sub-folders would make the updater write, or
// empty, whatever folder it points to.
void refuseUnlessFolderOrMissing(const QString& path)
{
    if (kindOf(path) == Kind::Other)
        throw Error(QStringLiteral("%1 nie jest zwykłym folderem (jest dowiązaniem symbolicznym albo plikiem): "
                                   "aktualizacja z niego nie korzysta")
                        .arg(QDir::toNativeSeparators(path)));
}

void createFolder(const QString& path)
{
    std::error_code error;
    fs::create_directory(nativePath(path), error);
    if (error)
        throw Error(QStringLiteral("Nie można utworzyć folderu %1: %2")
                        .arg(QDir::toNativeSeparators(path), QString::fromStdString(error.message())));
}

// Replaces `to` by `from` in one step: `to` never goes missing, even if the program stops half-way.
void renameOver(const QString& from, const QString& to)
{
    std::error_code error;
    fs::rename(nativePath(from), nativePath(to), error);
    if (error)
        throw Error(QStringLiteral("Nie można zapisać pliku %1: %2").arg(to, QString::fromStdString(error.message())));
}

struct Step {
    QString target;
    QString backup;  // empty when the target did not exist before
};

// Puts a replaced file back from its backup (or removes a file the update added); false if it cannot.
bool restore(const Step& step)
{
    if (step.backup.isEmpty())
        return QFile::remove(step.target);
    const QString temporary = step.target + QStringLiteral(".przywracany");
    QFile::remove(temporary);
    if (!QFile::copy(step.backup, temporary))
        return false;
    std::error_code error;
    fs::rename(nativePath(temporary), nativePath(step.target), error);
    return !error;
}

}  // namespace

Installer::Installer(QString programFolder) : programFolder_(std::move(programFolder)) {}

QString Installer::stagingFolder() const
{
    return QDir(programFolder_).filePath(workFolderName() + QStringLiteral("/pobrane"));
}

QString Installer::stagedPath(int index) const
{
    return QDir(stagingFolder()).filePath(QString::number(index));
}

QString Installer::backupFolder(const QString& installedVersion) const
{
    return QDir(programFolder_).filePath(workFolderName() + QStringLiteral("/kopia-") + installedVersion);
}

void Installer::prepareStaging()
{
    const QString work = QDir(programFolder_).filePath(workFolderName());
    refuseUnlessFolderOrMissing(work);
    refuseUnlessFolderOrMissing(stagingFolder());
    if (kindOf(work) == Kind::Missing) {
        createFolder(work);
        createdWorkFolder_ = true;
    }
    std::error_code error;
    fs::remove_all(nativePath(stagingFolder()), error);
    if (error)
        throw Error(QStringLiteral("Nie można opróżnić folderu %1: %2")
                        .arg(QDir::toNativeSeparators(stagingFolder()), QString::fromStdString(error.message())));
    createFolder(stagingFolder());
}

void Installer::removeStaging()
{
    const QString work = QDir(programFolder_).filePath(workFolderName());
    std::error_code error;
    // Only below a real work folder: through a link there the staging path would be somewhere else.
    // remove_all removes a link as a link, at the top and below.
    if (kindOf(work) == Kind::Folder)
        fs::remove_all(nativePath(stagingFolder()), error);
    // Removing a folder that is not empty fails, and leaves it as it is.
    if (createdWorkFolder_ && kindOf(work) == Kind::Folder)
        fs::remove(nativePath(work), error);
    createdWorkFolder_ = false;
}

QString Installer::targetPath(const UpdateFile& file) const
{
    const QString relative = confinedRelativePath(file.target);
    if (relative.isEmpty() || inWorkFolder(relative))
        throw Error(QStringLiteral("Niedozwolone miejsce pliku aktualizacji: %1").arg(file.target));
    return relative;
}

void Installer::install(const QList<UpdateFile>& files, const QString& installedVersion)
{
    try {
        putInPlace(files, installedVersion);
    } catch (const Error&) {
        // Nothing of a failed attempt waits in staging: the next one downloads anew.
        removeStaging();
        throw;
    }
    removeStaging();
}

void Installer::putInPlace(const QList<UpdateFile>& files, const QString& installedVersion) const
{
    using platform::ConfinedFolder;
    refuseUnlessFolderOrMissing(QDir(programFolder_).filePath(workFolderName()));
    refuseUnlessFolderOrMissing(stagingFolder());
    // The program folder itself is the user's choice, reached by whatever links lead to it; below it,
    // nothing is written through a link that leads out.
    const QString root = QFileInfo(programFolder_).canonicalFilePath();
    if (root.isEmpty())
        throw Error(QStringLiteral("Folder programu %1 nie istnieje").arg(QDir::toNativeSeparators(programFolder_)));

    // An earlier failed attempt's copies may be the only copies of the old files: never overwrite them.
    QString backups = backupFolder(installedVersion);
    for (int attempt = 2; QDir(backups).exists() && !QDir(backups).isEmpty(); ++attempt)
        backups = backupFolder(installedVersion) + QStringLiteral("-%1").arg(attempt);
    const QString backupsRelative = QDir(programFolder_).relativeFilePath(backups);

    // Every file is checked before the first one is touched: one refused file leaves all as they were.
    QStringList targets;
    for (int i = 0; i < files.size(); ++i) {
        targets.append(targetPath(files[i]));
        ConfinedFolder::check(root, targets.last());
        ConfinedFolder::check(root, backupsRelative + u'/' + targets.last());
        if (signing::sha256File(stagedPath(i)) != files[i].sha256)
            throw Error(QStringLiteral("Plik %1 nie zgadza się z listą aktualizacji").arg(files[i].name));
    }
    if (beforeReplacing_ && std::any_of(targets.cbegin(), targets.cend(), [&](const QString& target) {
            return QFileInfo::exists(QDir(root).filePath(target));
        })) {
        try {
            beforeReplacing_();
        } catch (const Error& failure) {
            throw NotReady(QStringLiteral("Aktualizacja została przerwana, żaden plik nie został zmieniony: %1")
                               .arg(failure.message()));
        }
    }

    // The folders are made as the files are put in place, each one checked again as it is made: a link
    // planted since the check is refused, not followed.
    QList<Step> done;
    QStringList made, madeForBackups;
    try {
        for (int i = 0; i < files.size(); ++i) {
            const QFileInfo target(QDir(root).filePath(targets[i]));
            Step step{ConfinedFolder::prepare(root, target.path(), made) + u'/' + target.fileName(), {}};
            if (QFileInfo::exists(step.target)) {
                const QFileInfo backup(QDir(root).filePath(backupsRelative + u'/' + targets[i]));
                step.backup = ConfinedFolder::prepare(root, backup.path(), madeForBackups) + u'/' + backup.fileName();
                if (!QFile::copy(step.target, step.backup))
                    throw Error(QStringLiteral("Nie można zachować kopii pliku %1").arg(step.target));
                // The new file keeps the permissions of the one it replaces (a program stays executable).
                QFile::setPermissions(stagedPath(i), QFileInfo(step.target).permissions());
            }
            renameOver(stagedPath(i), step.target);
            done.append(step);
        }
    } catch (const Error& error) {
        bool restored = true;
        for (auto step = done.crbegin(); step != done.crend(); ++step)
            restored = restore(*step) && restored;
        ConfinedFolder::removeCreated(made);
        ConfinedFolder::removeCreated(madeForBackups);
        if (!restored)
            throw Error(error.message() + QStringLiteral("; poprzednie pliki są w folderze %1").arg(backups));
        throw;
    }
}

}  // namespace werant::update
