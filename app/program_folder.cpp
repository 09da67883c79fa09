#include "program_folder.h"

#include "common/database_files.h"
#include "common/edition.h"
#include "common/error.h"
#include "common/regular_file.h"
#include "data/connection.h"
#include "data/fdb.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace werant {

namespace {

// The mode of a laid-out file: the user's copy is the user's to change, whatever the shipped file's mode.
constexpr QFileDevice::Permissions laidOutPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                        QFileDevice::ReadGroup | QFileDevice::ReadOther;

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

// Whether `relative` in `folder` is a regular file reached through real folders: one the program may
// replace. A link in its place or in place of a folder on the way is the user's.
bool replaceable(const QString& folder, const QString& relative)
{
    QString step = folder;
    const QStringList names = relative.split(u'/');
    for (qsizetype i = 0; i < names.size(); ++i) {
        step += u'/' + names[i];
        struct stat status {};
        if (::lstat(QFile::encodeName(step).constData(), &status) != 0)
            return false;
        if (i + 1 < names.size() ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode))
            return false;
    }
    return true;
}

// Whether the program may write `relative` in `folder`: nothing is there, or a file it may replace.
bool writable(const QString& folder, const QString& relative)
{
    return freeToLayOut(folder, relative) || replaceable(folder, relative);
}

QString stampOf(const QString& file)
{
    return file + QStringLiteral(".version");
}

// The data version of the database at `path` (its `PRAGMA user_version`), opened read-only: nothing
// is written there, not even a journal. Throws with SQLite's message and the path.
int databaseVersion(const QString& path)
{
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> database(data::openDatabase(path, SQLITE_OPEN_READONLY),
                                                                         sqlite3_close_v2);
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database.get(), "PRAGMA user_version", -1, &prepared, nullptr) != SQLITE_OK)
        throw Error(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(database.get())), path));
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(prepared, sqlite3_finalize);
    if (sqlite3_step(prepared) != SQLITE_ROW)
        throw Error(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(database.get())), path));
    return sqlite3_column_int(prepared, 0);
}

// The data version in the stamp at `path`: 0 when nothing is there. Throws naming the file when it is
// no small regular file holding a number.
int stampVersion(const QString& path)
{
    constexpr qint64 largestStamp = 64;
    const QString refusal = RegularFile::refusal(path, largestStamp);
    if (!refusal.isEmpty())
        throw Error(QStringLiteral("plik %1 %2").arg(path, refusal));
    QFile file(path);
    if (!file.exists())
        return 0;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("nie można odczytać pliku %1: %2").arg(path, file.errorString()));
    bool number = false;
    const int version = file.readAll().trimmed().toInt(&number);
    if (!number || version < 0)
        throw Error(QStringLiteral("plik %1 nie zawiera numeru wersji danych").arg(path));
    return version;
}

// Flushes the names in `folder` to the disk, so a rename in it outlives a power cut.
void syncFolder(const QString& folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// Puts what `source` (the file `from`) holds at `target` in one rename, so no one ever finds part of a
// file there: the copy is written beside the target under a temporary name, flushed to the disk, handed
// to `check`, which throws to refuse it, and renamed over the target (a link there is replaced, never
// written through). Throws naming the file; the target is then as it was, and no copy is left behind.
void replaceAtOnce(QIODevice& source, const QString& from, const QString& target,
                   const std::function<void(const QString&)>& check = nullptr)
{
    QTemporaryFile copy(target + QStringLiteral(".XXXXXX"));
    if (!copy.open())
        throw Error(QStringLiteral("nie można utworzyć pliku obok %1: %2").arg(target, copy.errorString()));
    const auto unwritten = [&copy](const QString& reason) {
        return Error(QStringLiteral("nie można zapisać pliku %1: %2").arg(copy.fileName(), reason));
    };
    char block[64 * 1024];
    for (qint64 read = 0; (read = source.read(block, sizeof block)) != 0;) {
        if (read < 0)
            throw Error(QStringLiteral("nie można odczytać pliku %1: %2").arg(from, source.errorString()));
        if (copy.write(block, read) != read)
            throw unwritten(copy.errorString());
    }
    if (!copy.flush())
        throw unwritten(copy.errorString());
    if (::fsync(copy.handle()) != 0)
        throw unwritten(qt_error_string(errno));
    copy.close();
    if (check)
        check(copy.fileName());
    if (!copy.setPermissions(laidOutPermissions))
        throw unwritten(copy.errorString());
    if (::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        throw Error(QStringLiteral("nie można zastąpić pliku %1 plikiem %2: %3")
                        .arg(target, copy.fileName(), qt_error_string(errno)));
    copy.setAutoRemove(false);
    syncFolder(QFileInfo(target).absolutePath());
}

void replaceAtOnce(const QString& source, const QString& target,
                   const std::function<void(const QString&)>& check = nullptr)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("nie można odczytać pliku %1: %2").arg(source, file.errorString()));
    replaceAtOnce(file, source, target, check);
}

// Replaces the user's copy `name` in `folder` by the one in `shipped` when the shipped data version is
// the newer; a copy that is missing, or a link or anything else in its place, is left to the layout.
// A user's copy whose version cannot be read counts as the oldest. Throws with the reason the shipped
// file could not be taken.
void renew(const QString& folder, const QString& shipped, const QString& name)
{
    if (!replaceable(folder, name))
        return;
    const QString source = shipped + u'/' + name, target = folder + u'/' + name;
    if (!name.endsWith(QLatin1String(".db"))) {
        const QString stamp = stampOf(name);
        const int offered = stampVersion(stampOf(source));
        if (!writable(folder, stamp))
            return;
        int held = 0;
        try {
            held = stampVersion(stampOf(target));
        } catch (const Error&) {
            // A stamp that holds no number stands for no version.
        }
        if (offered <= held)
            return;
        replaceAtOnce(source, target);
        QByteArray number = QByteArray::number(offered) + '\n';
        QBuffer version(&number);
        version.open(QIODevice::ReadOnly);
        replaceAtOnce(version, stampOf(source), folder + u'/' + stamp);
        return;
    }
    const int offered = databaseVersion(source);
    int held = 0;
    try {
        held = databaseVersion(target);
    } catch (const Error&) {
        // A copy SQLite cannot read is older than any it can.
    }
    if (offered <= held)
        return;
    if (name == databaseFiles::declarations) {
        // The waiting file is checked and swapped in when the program opens its databases.
        const QString pending = name + QStringLiteral(".NEW");
        if (!writable(folder, pending))
            throw Error(QStringLiteral("w miejscu pliku %1 jest dowiązanie albo inny niezwykły plik")
                            .arg(folder + u'/' + pending));
        replaceAtOnce(source, folder + u'/' + pending);
        return;
    }
    // SQLite would apply what a crashed writer left beside the copy to the file that replaces it.
    for (const char* left : {"-journal", "-wal"}) {
        const QFileInfo companion(target + QLatin1String(left));
        if (companion.exists() || companion.isSymLink())
            throw Error(QStringLiteral("obok leży plik %1, który SQLite najpierw zastosuje do dotychczasowej "
                                       "bazy; plik zostanie zastąpiony przy następnym uruchomieniu")
                            .arg(companion.filePath()));
    }
    replaceAtOnce(source, target, [](const QString& copy) { data::Tfdb::checkCatalogue(copy); });
}

// Makes the downloads folder where nothing stands at its name. A folder the program cannot write
// goes without: retrieval names the reason when it needs the folder.
void makeDownloadsFolder(const QString& folder)
{
    const QString downloads = folder + QStringLiteral("/Pobrane");
    struct stat status {};
    if (::lstat(QFile::encodeName(downloads).constData(), &status) != 0)
        ::mkdir(QFile::encodeName(downloads).constData(), 0777);
}

}  // namespace

ProgramFolder ProgramFolder::decide(const QString& executableFolder, const QString& givenFolder, const QString& title)
{
    ProgramFolder folder;
    folder.databases = databaseFiles(title);
    folder.makers = makersFiles(title);
    if (!givenFolder.isEmpty()) {
        folder.path = QDir::cleanPath(QDir(givenFolder).absolutePath());
        folder.becomesCurrent = true;
        return folder;
    }
    const QDir executable(executableFolder);
    for (const QString& database : std::as_const(folder.databases)) {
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
    QStringList files = {choices.documentDatabase, databaseFiles::counter, databaseFiles::declarations,
                         databaseFiles::vehicles};
    if (!choices.documentDatabaseReplaced.isEmpty())
        files.append(choices.documentDatabaseReplaced);
    return files;
}

QStringList ProgramFolder::makersFiles(const QString& title)
{
    const edition::Edition choices = edition::forTitle(title);
    QStringList files = {choices.documentDatabase, databaseFiles::declarations, choices.treeFile};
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

std::unique_ptr<ProgramFolderLock> ProgramFolder::take() const
{
    prepare();
    auto lock = std::make_unique<ProgramFolderLock>(path);
    if (!lock->acquired())
        return lock;
    layOut();
    checkDatabases();
    return lock;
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
    if (layout == Layout::Installed && !shipped.isEmpty() && QFileInfo(shipped).isDir())
        layOutShipped();
    makeDownloadsFolder(path);
}

void ProgramFolder::layOutShipped() const
{
    // A tree file's stamp comes with its tree: laid out beside a tree that stayed, the version of a
    // newer tree would pass for the old one's.
    QStringList heldBack;
    for (const QString& name : makers) {
        if (!freeToLayOut(path, name))
            heldBack.append(stampOf(name));
        try {
            renew(path, shipped, name);
        } catch (const Error& error) {
            qWarning().noquote() << QStringLiteral(
                                        "werant: plik %1 nie został zastąpiony nowszym z %2: %3. Program pracuje "
                                        "na dotychczasowym pliku.")
                                        .arg(QDir(path).filePath(name), shipped, error.message());
        }
    }
    const QDir from(shipped), to(path);
    QDirIterator it(shipped, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = from.relativeFilePath(source);
        if (heldBack.contains(relative) || !freeToLayOut(path, relative))
            continue;
        const QString target = to.filePath(relative);
        // QFile::copy writes a temporary file and renames it without replacing: a file that appeared
        // meanwhile stays as it is.
        QFile file(source);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !file.copy(target))
            throw Error(QStringLiteral("Nie można skopiować %1 do %2: %3").arg(source, target, file.errorString()));
        QFile::setPermissions(target, laidOutPermissions);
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
