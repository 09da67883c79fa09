/*
 * Takes, lists, rotates, checks and restores copies of the program's two SQLite databases in
 * "kopie" under the program folder. `write` builds each copy in a ".nowa-" folder, copies every
 * database into it, syncs it and renames it to its time-stamped name; a half-built copy never has
 * a name `copies` accepts. `take` and `restore` both call `write` and then `rotate`, which removes
 * what `expired` picks. `restore` checks the chosen copy first, keeps a copy of the current data,
 * and puts that data back if replacing fails partway. `writeTo` exports the databases to any
 * folder.
 */
#include "backups.h"

#include "common/database_files.h"
#include "common/error.h"
#include "common/native_path.h"
#include "common/regular_file.h"
#include "data/connection.h"
#include "data/statement.h"
#include "platform/confined_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <memory>
#include <utility>

namespace werant::fleet {

namespace {

namespace fs = std::filesystem;

// The same format builds a copy's name and parses it back in nameParts, so the name carries the
// time the copy was taken, to the second.
const QString nameFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
// The leading dot keeps unfinished copies out of plain listings, and the name can never match the
// pattern in nameParts.
const QString temporaryPrefix = QStringLiteral(".nowa-");

// The tables the program reads from each database: a copy without one of them is no copy of its data.
struct Tables {
    QLatin1String file;
    std::vector<const char*> names;
};
// check() requires every table listed here in its file.
const Tables requiredTables[] = {{databaseFiles::vehicles, {"auta", "ac", "oc", "nw", "wineta"}},
                                 {databaseFiles::counter, {"id"}}};

void close(sqlite3* database)
{
    sqlite3_close_v2(database);
}

using Database = std::unique_ptr<sqlite3, void (*)(sqlite3*)>;

// The returned handle is closed with sqlite3_close_v2 when it goes out of scope.
Database open(const QString& path, int flags)
{
    return Database(data::openDatabase(path, flags), close);
}

// The time and the number within its second of a copy's name; an invalid time for any other name.
std::pair<QDateTime, int> nameParts(const QString& name)
{
    // The optional suffix is 2 to 9999 with no leading zero, so "_1" or "_02" is no copy. For
    // example, "…_17" gives 17, and a name with no suffix gives 1.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})(?:_([2-9]|[1-9]\d{1,3}))?$)"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return {};
    return {QDateTime::fromString(match.captured(1), nameFormat),
            match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()};
}

fs::file_type typeAt(const QString& path)
{
    std::error_code error;
    // Links are not followed, so a link to a folder reports symlink, not directory. not_found
    // comes back only when nothing is at the path.
    return fs::symlink_status(nativePath(path), error).type();
}

bool isRealFolder(const QString& path)
{
    return typeAt(path) == fs::file_type::directory;
}

// Removes what is at `path`: a folder with everything in it, a link or a file as itself, never what a
// link leads to.
void removeEntry(const QString& path)
{
    std::error_code error;
    // remove_all on a link removes the link itself.
    fs::remove_all(nativePath(path), error);
    if (error)
        throw Error(QStringLiteral("Nie można usunąć %1: %2").arg(path, QString::fromLocal8Bit(error.message())));
}

// Makes the system write the file or folder at `path` to the disk before the program goes on.
void syncToDisk(const QString& path, bool folder)
{
    // O_NOFOLLOW makes open fail on a link. A folder is opened with O_DIRECTORY so that fsync
    // records the entries created or renamed in it.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (descriptor < 0 || ::fsync(descriptor) != 0) {
        // errno is saved before close can change it.
        const int reason = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        throw Error(QStringLiteral("nie można zapisać na dysku %1: %2").arg(path, qt_error_string(reason)));
    }
    ::close(descriptor);
}

// The first value of the first row `sql` answers, as text; empty when there is no row.
QString firstValue(sqlite3* database, const char* sql, const QString& parameter = {})
{
    data::Statement statement(database, sql);
    // An empty parameter binds nothing, so queries without a placeholder pass none.
    if (!parameter.isEmpty())
        statement.bind(1, parameter);
    return statement.step() ? statement.value(0).toString() : QString();
}

// Writes the open database `source` (the file `shownSource`) into the new file `copy` and puts it on disk.
void copyToFile(sqlite3* source, const QString& shownSource, const QString& copy)
{
    {
        // The inner block closes the destination before syncToDisk, so SQLite has finished writing
        // the file when it is synced.
        const Database destination = open(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        const int read = data::copyDatabase(source, destination.get());
        if (read != SQLITE_OK)
            throw Error(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errstr(read)), shownSource));
    }
    syncToDisk(copy, false);
}

}  // namespace

const QStringList& Backups::databaseFiles()
{
    static const QStringList files{databaseFiles::vehicles, databaseFiles::counter};
    return files;
}

QString Backups::folderName()
{
    return QStringLiteral("kopie");
}

// An empty Clock falls back to the current local time.
Backups::Backups(QString programFolder, QList<const data::Connection*> held, Clock clock)
    : programFolder_(std::move(programFolder)),
      held_(std::move(held)),
      clock_(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{}

QString Backups::folder() const
{
    return QDir(programFolder_).filePath(folderName());
}

QString Backups::databasePath(const QString& fileName) const
{
    return QDir(programFolder_).filePath(fileName);
}

sqlite3* Backups::database(const QString& fileName, std::unique_ptr<sqlite3, void (*)(sqlite3*)>& own) const
{
    const QString path = databasePath(fileName);
    // An open connection to the same cleaned path is used in place of a second opening. Otherwise
    // the file is opened into `own`, which the caller keeps alive for as long as it uses the
    // handle.
    for (const data::Connection* connection : held_) {
        if (connection->connected() && QDir::cleanPath(connection->database()) == QDir::cleanPath(path))
            return connection->handle();
    }
    if (typeAt(path) == fs::file_type::not_found)
        throw Error(QStringLiteral("nie ma pliku %1").arg(path));
    own.reset(data::openDatabase(path, SQLITE_OPEN_READWRITE));
    // A program that holds the file under its exclusive lock lets no one else read it.
    if ((sqlite3_exec(own.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) & 0xff) ==
        SQLITE_BUSY)
        throw Error(QStringLiteral("Program jest uruchomiony i trzyma plik %1; zamknij go albo użyj kopii z folderu %2")
                        .arg(path, folder()));
    return own.get();
}

QList<Backups::Copy> Backups::copies() const
{
    QList<Copy> found;
    // A "kopie" that is missing or is a link lists no copies.
    if (!isRealFolder(folder()))
        return found;
    const QStringList names =
        QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QDateTime taken = nameParts(name).first;
        const QString path = QDir(folder()).filePath(name);
        if (taken.isValid() && isRealFolder(path))
            found.append(Copy{name, path, taken});
    }
    // Newest first, then higher number first within one second. For example, the pairs (T,2) and
    // (T,1) put "T_2" before "T".
    std::sort(found.begin(), found.end(), [](const Copy& a, const Copy& b) {
        return std::pair(a.taken, nameParts(a.name).second) > std::pair(b.taken, nameParts(b.name).second);
    });
    return found;
}

QString Backups::preparedFolder() const
{
    // canonicalFilePath resolves links and is empty when the folder is not there.
    const QString root = QFileInfo(programFolder_).canonicalFilePath();
    if (root.isEmpty())
        throw Error(QStringLiteral("folder programu %1 nie istnieje").arg(programFolder_));
    const QString wanted = QDir(root).filePath(folderName());
    QStringList created;
    // Any answer other than `wanted` is refused with the link message.
    if (platform::ConfinedFolder::prepare(root, wanted, created) != wanted)
        throw Error(
            QStringLiteral("folder %1 jest dowiązaniem, a nie zwykłym folderem; nic w nim nie zapisano").arg(folder()));
    return folder();
}

Backups::Copy Backups::write()
{
    QString temporary;
    try {
        const QString root = preparedFolder();
        // What a copy cut short left behind is no copy: a real folder goes with what is in it, anything
        // else there as itself.
        for (const QString& left :
             QDir(root).entryList({temporaryPrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System))
            removeEntry(QDir(root).filePath(left));

        const QString base = clock_().toString(nameFormat);
        QString name = base;
        // A file or link already at a name also counts as taken. For example, with base and base_2
        // both present, the loop settles on base_3.
        for (int number = 2; typeAt(QDir(root).filePath(name)) != fs::file_type::not_found; ++number)
            name = base + QStringLiteral("_%1").arg(number);
        temporary = QDir(root).filePath(temporaryPrefix + name);
        // mkdir fails when anything appeared at the name in the meantime. `temporary` is then
        // cleared so the catch does not remove something this call did not create.
        if (::mkdir(QFile::encodeName(temporary).constData(), 0700) != 0) {
            const int reason = errno;
            temporary.clear();
            throw Error(QStringLiteral("nie można utworzyć folderu %1: %2")
                            .arg(QDir(root).filePath(temporaryPrefix + name), qt_error_string(reason)));
        }
        for (const QString& file : databaseFiles()) {
            // `own` lives only for one database, so each opened file is closed before the next
            // one.
            Database own(nullptr, close);
            sqlite3* source = database(file, own);
            copyToFile(source, databasePath(file), QDir(temporary).filePath(file));
        }
        // The new folder's entries are synced before the rename, and `root` is synced after it, so
        // the rename itself is on disk.
        syncToDisk(temporary, true);
        const QString finished = QDir(root).filePath(name);
        std::error_code error;
        fs::rename(nativePath(temporary), nativePath(finished), error);
        if (error)
            throw Error(QStringLiteral("nie można nadać folderowi %1 nazwy %2: %3")
                            .arg(temporary, finished, QString::fromLocal8Bit(error.message())));
        // Cleared once renamed, so the catch never removes the finished copy.
        temporary.clear();
        syncToDisk(root, true);
        return Copy{name, finished, nameParts(name).first};
    } catch (const Error& failure) {
        if (!temporary.isEmpty()) {
            std::error_code ignored;
            fs::remove_all(nativePath(temporary), ignored);
        }
        throw Error(QStringLiteral("Nie można wykonać kopii zapasowej baz %1 w folderze %2: %3")
                        .arg(databaseFiles().join(QStringLiteral(" i ")), folder(), failure.message()));
    }
}

Backups::Copy Backups::take()
{
    const Copy taken = write();
    // rotate runs after write, so the new copy is counted among today's copies.
    rotate();
    return taken;
}

bool Backups::takeDaily()
{
    const QDate today = clock_().date();
    const QList<Copy> present = copies();
    // Any listed copy dated today is enough to skip the copy and return false.
    if (std::any_of(present.begin(), present.end(), [&](const Copy& copy) { return copy.taken.date() == today; }))
        return false;
    take();
    return true;
}

// Picks what to drop, walking copies newest first. Every copy dated today or later stays, and
// today also takes one of the dailyCopies places. Older days keep their newest copy while fewer
// than dailyCopies days are kept. After that, one copy each is kept for up to weeklyCopies ISO
// weeks. For example, with dailyCopies 3 and copies from today, two from yesterday, and one from
// each of two and three days ago: yesterday's older copy goes, and the one from three days ago
// falls to the weekly rule.
QList<Backups::Copy> Backups::expired(const QList<Copy>& copies, QDate today)
{
    QList<Copy> newestFirst = copies;
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const Copy& a, const Copy& b) { return a.taken > b.taken; });
    QList<QDate> days;
    QList<std::pair<int, int>> weeks;
    QList<Copy> removed;
    for (const Copy& copy : newestFirst) {
        const QDate day = copy.taken.date();
        // Today may have several copies (at start, before an update, before a restore): all stay.
        if (day >= today) {
            if (!days.contains(day))
                days.append(day);
            continue;
        }
        if (days.contains(day)) {
            removed.append(copy);
            continue;
        }
        if (days.size() < dailyCopies) {
            days.append(day);
            continue;
        }
        int year = 0;
        // Weeks are (year, week) pairs, so a week spanning the new year counts once.
        const int week = day.weekNumber(&year);
        if (weeks.size() < weeklyCopies && !weeks.contains(std::pair(year, week)))
            weeks.append(std::pair(year, week));
        else
            removed.append(copy);
    }
    return removed;
}

void Backups::rotate()
{
    // preparedFolder refuses when "kopie" has become a link, so nothing is removed through one.
    const QString root = preparedFolder();
    for (const Copy& copy : expired(copies(), clock_().date())) {
        // Listed copies are real folders in "kopie"; a link put in one's place since is not followed.
        const QString path = QDir(root).filePath(copy.name);
        if (isRealFolder(path))
            removeEntry(path);
    }
}

// Checks each required file in turn: it must be present, accepted by RegularFile, pass
// integrity_check and hold every required table. Any failure is rethrown naming the copy, the
// reason and the file. It returns the number of rows in "auta".
int Backups::check(const Copy& copy)
{
    int vehicles = 0;
    for (const Tables& tables : requiredTables) {
        const QString path = QDir(copy.path).filePath(tables.file);
        try {
            if (typeAt(path) == fs::file_type::not_found)
                throw Error(QStringLiteral("brak pliku"));
            // The largest qint64 sets no size limit; only the kind of file is checked.
            const QString refusal = RegularFile::refusal(path, std::numeric_limits<qint64>::max());
            if (!refusal.isEmpty())
                throw Error(QStringLiteral("plik ") + refusal);
            const Database database = open(path, SQLITE_OPEN_READONLY);
            const QString integrity = firstValue(database.get(), "PRAGMA integrity_check");
            if (integrity != QLatin1String("ok"))
                throw Error(integrity);
            for (const char* table : tables.names) {
                if (firstValue(database.get(), "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?",
                               QString::fromLatin1(table))
                        .isEmpty())
                    throw Error(QStringLiteral("brak tabeli %1").arg(QString::fromLatin1(table)));
            }
            if (tables.file == databaseFiles::vehicles)
                vehicles = firstValue(database.get(), "SELECT count(*) FROM auta").toInt();
        } catch (const Error& damage) {
            throw Error(
                QStringLiteral("Kopia zapasowa %1 jest uszkodzona: %2 (%3).").arg(copy.name, damage.message(), path));
        }
    }
    return vehicles;
}

void Backups::restore(const Copy& copy)
{
    try {
        // The copy is checked before anything changes, so a damaged copy leaves the data
        // untouched.
        check(copy);
    } catch (const Error& damage) {
        throw Error(damage.message() + QStringLiteral(" Nie przywrócono jej; dane programu zostały bez zmian."));
    }
    // A full copy of the current data is taken first. It is what `done` is put back from, and it
    // stays in "kopie" as a listed copy.
    const Copy before = write();

    // Puts the database `file` of the copy in `from` in place through the connection that holds it.
    const auto put = [this](const QString& from, const QString& file) {
        const Database source = open(QDir(from).filePath(file), SQLITE_OPEN_READONLY);
        Database own(nullptr, close);
        sqlite3* destination = database(file, own);
        if (data::copyDatabase(source.get(), destination) != SQLITE_OK)
            throw Error(QStringLiteral("plik %1 nie jest bazą danych").arg(QDir(from).filePath(file)));
    };
    // `done` lists only the files already replaced. For example, if the second file fails, only
    // the first is put back from `before`.
    QStringList done;
    try {
        for (const QString& file : databaseFiles()) {
            put(copy.path, file);
            done.append(file);
        }
    } catch (const Error& failure) {
        QString message =
            QStringLiteral("Nie można przywrócić kopii zapasowej %1: %2. ").arg(copy.name, failure.message());
        try {
            for (const QString& file : done)
                put(before.path, file);
            message += QStringLiteral("Dane programu zostały bez zmian.");
        } catch (const Error& undo) {
            message += QStringLiteral("Nie można też przywrócić danych sprzed tej próby (%1); są w kopii %2.")
                           .arg(undo.message(), before.name);
        }
        throw Error(message);
    }
    // rotate runs only after a full restore, and then counts `before` among today's copies.
    rotate();
}

// Each database is written as "<name>.nowa" beside its target and then renamed over any existing
// export, so a failure leaves the previous export in place. The target folder is synced once, at
// the end.
void Backups::writeTo(const QString& target) const
{
    if (!QDir().mkpath(target))
        throw Error(QStringLiteral("Nie można utworzyć folderu %1.").arg(target));
    for (const QString& file : databaseFiles()) {
        const QString path = databasePath(file);
        const QString copy = QDir(target).filePath(file);
        const QString temporary = copy + QStringLiteral(".nowa");
        try {
            // A "-journal" left by an earlier attempt is removed too, so SQLite does not apply it
            // to the new file.
            for (const char* beside : {"", "-journal"})
                removeEntry(temporary + QLatin1String(beside));
            {
                Database own(nullptr, close);
                copyToFile(database(file, own), path, temporary);
            }
            std::error_code error;
            fs::rename(nativePath(temporary), nativePath(copy), error);
            if (error)
                throw Error(QString::fromLocal8Bit(error.message()));
        } catch (const Error& failure) {
            std::error_code ignored;
            // Only the temporary file is removed here; its journal is left.
            fs::remove(nativePath(temporary), ignored);
            throw Error(
                QStringLiteral("Nie można zapisać kopii bazy %1 jako %2: %3").arg(path, copy, failure.message()));
        }
    }
    syncToDisk(target, true);
}

}  // namespace werant::fleet
