#include "installer.h"

#include "common/error.h"
#include "signing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace werant::update {

namespace {

const QString workFolder = QStringLiteral(".aktualizacja");

std::filesystem::path native(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Replaces `to` by `from` in one step: `to` never goes missing, even if the program stops half-way.
void renameOver(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(native(from), native(to), error);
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
    std::filesystem::rename(native(temporary), native(step.target), error);
    return !error;
}

}  // namespace

Installer::Installer(QString programFolder) : programFolder_(std::move(programFolder)) {}

QString Installer::stagingFolder() const
{
    return QDir(programFolder_).filePath(workFolder + QStringLiteral("/pobrane"));
}

QString Installer::stagedPath(int index) const
{
    return QDir(stagingFolder()).filePath(QString::number(index));
}

QString Installer::backupFolder(const QString& installedVersion) const
{
    return QDir(programFolder_).filePath(workFolder + QStringLiteral("/kopia-") + installedVersion);
}

void Installer::prepareStaging() const
{
    QDir staging(stagingFolder());
    if (staging.exists() && !staging.removeRecursively())
        throw Error(QStringLiteral("Nie można opróżnić folderu %1").arg(stagingFolder()));
    if (!QDir().mkpath(stagingFolder()))
        throw Error(QStringLiteral("Nie można utworzyć folderu %1").arg(stagingFolder()));
}

QString Installer::targetPath(const UpdateFile& file) const
{
    const QString relative = confinedRelativePath(file.target);
    // Compared without case: on Windows ".AKTUALIZACJA" is the same folder.
    if (relative.isEmpty() || relative.compare(workFolder, Qt::CaseInsensitive) == 0 ||
        relative.startsWith(workFolder + QLatin1Char('/'), Qt::CaseInsensitive))
        throw Error(QStringLiteral("Niedozwolone miejsce pliku aktualizacji: %1").arg(file.target));
    return QDir(programFolder_).filePath(relative);
}

void Installer::install(const QList<UpdateFile>& files, const QString& installedVersion) const
{
    QStringList targets;
    for (int i = 0; i < files.size(); ++i) {
        targets.append(targetPath(files[i]));
        if (signing::sha256File(stagedPath(i)) != files[i].sha256)
            throw Error(QStringLiteral("Plik %1 nie zgadza się z listą aktualizacji").arg(files[i].name));
    }

    // An earlier failed attempt's copies may be the only copies of the old files: never overwrite them.
    QString backups = backupFolder(installedVersion);
    for (int attempt = 2; QDir(backups).exists() && !QDir(backups).isEmpty(); ++attempt)
        backups = backupFolder(installedVersion) + QStringLiteral("-%1").arg(attempt);

    QList<Step> done;
    try {
        for (int i = 0; i < files.size(); ++i) {
            Step step{targets[i], {}};
            if (!QDir().mkpath(QFileInfo(step.target).absolutePath()))
                throw Error(QStringLiteral("Nie można utworzyć folderu dla %1").arg(step.target));
            if (QFileInfo::exists(step.target)) {
                step.backup = QDir(backups).filePath(confinedRelativePath(files[i].target));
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
    QDir(stagingFolder()).removeRecursively();
}

}  // namespace werant::update
