#include "installer.h"

#include "common/error.h"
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

fs::path native(const QString& path)
{
    return fs::path(path.toStdU16String());
}

// What is at `path` itself: a link there is a link, not what it points to.
enum class Kind { Missing, Folder, Other };

Kind kindOf(const QString& path)
{
    std::error_code error;
    const fs::file_type type = fs::symlink_status(native(path), error).type();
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
    fs::create_directory(native(path), error);
    if (error)
        throw Error(QStringLiteral("Nie można utworzyć folderu %1: %2")
                        .arg(QDir::toNativeSeparators(path), QString::fromStdString(error.message())));
}

// `path` is to be written: the deepest folder on its way that exists already, once its links are
// resolved, must be the program folder (real path `programFolder`) or lie in it. A dangling link
// resolves to nothing and is refused too.
void refuseOutside(const QString& path, const QString& programFolder)
{
    QString folder = QFileInfo(path).absolutePath();
    while (kindOf(folder) == Kind::Missing)
        folder = QFileInfo(folder).absolutePath();
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || (real != programFolder && !real.startsWith(programFolder + QLatin1Char('/'))))
        throw Error(
            QStringLiteral("Plik %1 znalazłby się poza folderem programu: folder %2 prowadzi do %3")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder),
                     real.isEmpty() ? QStringLiteral("nieistniejącego miejsca") : QDir::toNativeSeparators(real)));
}

// Replaces `to` by `from` in one step: `to` never goes missing, even if the program stops half-way.
void renameOver(const QString& from, const QString& to)
{
    std::error_code error;
    fs::rename(native(from), native(to), error);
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
    fs::rename(native(temporary), native(step.target), error);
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
    fs::remove_all(native(stagingFolder()), error);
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
        fs::remove_all(native(stagingFolder()), error);
    // Removing a folder that is not empty fails, and leaves it as it is.
    if (createdWorkFolder_ && kindOf(work) == Kind::Folder)
        fs::remove(native(work), error);
    createdWorkFolder_ = false;
}

QString Installer::targetPath(const UpdateFile& file) const
{
    const QString relative = confinedRelativePath(file.target);
    if (relative.isEmpty() || inWorkFolder(relative))
        throw Error(QStringLiteral("Niedozwolone miejsce pliku aktualizacji: %1").arg(file.target));
    return QDir(programFolder_).filePath(relative);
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
    refuseUnlessFolderOrMissing(QDir(programFolder_).filePath(workFolderName()));
    refuseUnlessFolderOrMissing(stagingFolder());
    const QString programReal = QFileInfo(programFolder_).canonicalFilePath();

    // An earlier failed attempt's copies may be the only copies of the old files: never overwrite them.
    QString backups = backupFolder(installedVersion);
    for (int attempt = 2; QDir(backups).exists() && !QDir(backups).isEmpty(); ++attempt)
        backups = backupFolder(installedVersion) + QStringLiteral("-%1").arg(attempt);

    QList<Step> steps;
    for (int i = 0; i < files.size(); ++i) {
        const Step step{targetPath(files[i]), QDir(backups).filePath(confinedRelativePath(files[i].target))};
        refuseOutside(step.target, programReal);
        refuseOutside(step.backup, programReal);
        if (signing::sha256File(stagedPath(i)) != files[i].sha256)
            throw Error(QStringLiteral("Plik %1 nie zgadza się z listą aktualizacji").arg(files[i].name));
        steps.append(step);
    }
    if (beforeReplacing_ &&
        std::any_of(steps.cbegin(), steps.cend(), [](const Step& step) { return QFileInfo::exists(step.target); })) {
        try {
            beforeReplacing_();
        } catch (const Error& failure) {
            throw NotReady(QStringLiteral("Aktualizacja została przerwana, żaden plik nie został zmieniony: %1")
                               .arg(failure.message()));
        }
    }

    QList<Step> done;
    try {
        for (int i = 0; i < files.size(); ++i) {
            Step step{steps[i].target, {}};
            if (!QDir().mkpath(QFileInfo(step.target).absolutePath()))
                throw Error(QStringLiteral("Nie można utworzyć folderu dla %1").arg(step.target));
            if (QFileInfo::exists(step.target)) {
                step.backup = steps[i].backup;
                if (!QDir().mkpath(QFileInfo(step.backup).absolutePath()) || !QFile::copy(step.target, step.backup))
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
        if (!restored)
            throw Error(error.message() + QStringLiteral("; poprzednie pliki są w folderze %1").arg(backups));
        throw;
    }
}

}  // namespace werant::update
