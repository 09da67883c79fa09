#include "declarations_swap.h"

#include "common/database_files.h"
#include "common/error.h"
#include "common/native_path.h"
#include "connection.h"
#include "statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <memory>

namespace werant::data {

namespace {

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;

Database open(const QString& path, int flags = SQLITE_OPEN_READWRITE)
{
    return Database(openDatabase(path, flags), sqlite3_close_v2);
}

// Opens the database at `path` so that SQLite can resolve what a crashed writer left beside it: without
// the right to write the file, SQLite opens it read-only and can neither roll a journal back nor take a
// log in, and that is what the refusal says.
Database openToResolve(const QString& path)
{
    Database database = open(path);
    if (sqlite3_db_readonly(database.get(), "main") == 1) {
        for (const char* left : {"-journal", "-wal"}) {
            if (QFileInfo::exists(path + QLatin1String(left)))
                throw Error(QStringLiteral("brak prawa zapisu do pliku %1, więc SQLite nie może zastosować "
                                           "pozostawionego obok pliku %2")
                                .arg(path, path + QLatin1String(left)));
        }
    }
    return database;
}

[[noreturn]] void fail(sqlite3* database)
{
    throw Error(QString::fromUtf8(sqlite3_errmsg(database)));
}

// Steps through every row `sql` answers and gives the first value (empty when no row); throws with
// SQLite's message when it fails.
QString readAll(sqlite3* database, const char* sql)
{
    Statement statement(database, sql);
    if (!statement.step())
        return {};
    const QString first = statement.value(0).toString();
    while (statement.step()) {
    }
    return first;
}

// The files SQLite keeps beside a database while it is written: the rollback journal, or the
// write-ahead log and its index. A crashed writer leaves them behind, and SQLite applies them to
// whatever file next bears the database's name.
const std::array<QLatin1String, 3> companionSuffixes = {QLatin1String("-journal"), QLatin1String("-wal"),
                                                        QLatin1String("-shm")};

// Removes the companions of `path` once SQLite has opened and closed the database there: it rolled
// back a hot journal or checkpointed a log then, so what is left no longer belongs to the data.
// A log that outlived the close means another program has the database open: that throws.
void removeCompanions(const QString& path, bool databaseClosed)
{
    if (databaseClosed && QFileInfo::exists(path + QLatin1String("-wal")))
        throw Error(QStringLiteral("plik %1 jest otwarty w innym programie (został plik %2)")
                        .arg(path, path + QLatin1String("-wal")));
    for (const QLatin1String& suffix : companionSuffixes) {
        std::error_code error;
        std::filesystem::remove(nativePath(path + suffix), error);
        if (error)
            throw Error(QStringLiteral("nie można usunąć pliku %1: %2")
                            .arg(path + suffix, QString::fromLocal8Bit(error.message())));
    }
}

// The type of the file at `path`, of a link itself unless `followLinks`; throws with the system's
// reason when it cannot be told.
std::filesystem::file_type typeOf(const QString& path, bool followLinks)
{
    std::error_code error;
    const std::filesystem::file_status status = followLinks ? std::filesystem::status(nativePath(path), error)
                                                            : std::filesystem::symlink_status(nativePath(path), error);
    if (status.type() == std::filesystem::file_type::none)
        throw Error(QString::fromLocal8Bit(error.message()));
    return status.type();
}

// What a file that is not a regular one is, in words.
QString fileKind(std::filesystem::file_type type)
{
    switch (type) {
    case std::filesystem::file_type::directory:
        return QStringLiteral("folder");
    case std::filesystem::file_type::symlink:
        return QStringLiteral("dowiązanie");
    case std::filesystem::file_type::fifo:
        return QStringLiteral("kolejka FIFO");
    case std::filesystem::file_type::socket:
        return QStringLiteral("gniazdo");
    default:
        return QStringLiteral("plik urządzenia albo inny plik specjalny");
    }
}

// Ends a check that runs past a bound: reading a real table takes a few steps of SQLite's virtual
// machine per byte of its file, while a view may compute without end (a recursive one never finishes).
class WorkBound {
public:
    WorkBound(sqlite3* database, qint64 fileBytes)
        : left_((baseSteps + stepsPerByte * fileBytes) / stepsPerCall + 1), database_(database)
    {
        sqlite3_progress_handler(database, stepsPerCall, &WorkBound::step, this);
    }
    ~WorkBound() { sqlite3_progress_handler(database_, 0, nullptr, nullptr); }
    Q_DISABLE_COPY_MOVE(WorkBound)

    bool exceeded() const { return left_ <= 0; }

private:
    static constexpr qint64 baseSteps = 10'000'000;
    static constexpr qint64 stepsPerByte = 16;
    static constexpr int stepsPerCall = 1000;

    static int step(void* bound) { return --static_cast<WorkBound*>(bound)->left_ <= 0 ? 1 : 0; }

    qint64 left_;
    sqlite3* database_;
};

qint64 sizeOf(const QString& path)
{
    return QFileInfo(path).size();
}

// Throws, in SQLite's words, unless the regular file at `path` is an SQLite database that passes
// SQLite's quick check (its answer is "ok" alone, or the problems found) and whose dokumenty (a table
// or a view) the program can read to its end, all within a bound of work. It is opened for writing, so
// SQLite first rolls back a journal or takes in a log that a crashed writer left beside it, and closed
// before its companions are removed.
void checkDeclarations(const QString& path)
{
    const std::filesystem::file_type type = typeOf(path, false);
    if (type != std::filesystem::file_type::regular)
        throw Error(QStringLiteral("to nie zwykły plik, lecz %1").arg(fileKind(type)));
    {
        const Database database = openToResolve(path);
        const WorkBound bound(database.get(), sizeOf(path) + sizeOf(path + QLatin1String("-wal")));
        try {
            const QString check = readAll(database.get(), "PRAGMA quick_check");
            if (check != QLatin1String("ok"))
                throw Error(check);
            readAll(database.get(), "select * from dokumenty");
        } catch (const Error&) {
            if (!bound.exceeded())
                throw;
            throw Error(
                QStringLiteral("sprawdzanie przerwano: odczyt wymagał więcej pracy, niż potrzeba na plik tej "
                               "wielkości, na przykład dokumenty to widok bez końca"));
        }
    }
    removeCompanions(path, true);
}

// Writes a copy of the open `source` to `copy` through SQLite's backup, page by page as SQLite reads
// them; gives SQLite's result code for the source, so a damaged one can be told from other failures.
int backUp(sqlite3* source, const QString& copy)
{
    QFile::remove(copy);
    removeCompanions(copy, false);
    const Database destination = open(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    return copyDatabase(source, destination.get());
}

// Keeps the declarations database at `path` as `copy`. SQLite resolves what a crashed writer left
// beside it first, so the copy is the sound database it stands for and no journal or log of the name
// is left to meet the file that replaces it. A file SQLite cannot read as a database is kept byte for
// byte, as it is.
void keepDeclarations(const QString& path, const QString& copy)
{
    int read = SQLITE_OK;
    {
        const Database database = openToResolve(path);
        read = sqlite3_exec(database.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) & 0xff;
        if (read == SQLITE_OK)
            read = backUp(database.get(), copy);
        else if (read != SQLITE_CORRUPT && read != SQLITE_NOTADB)
            fail(database.get());
    }
    removeCompanions(path, true);
    if (read != SQLITE_OK) {
        QFile::remove(copy);
        QFile damaged(path);
        if (!damaged.copy(copy))
            throw Error(damaged.errorString());
    }
}

}  // namespace

void swapPendingDeclarations(const QString& programFolder)
{
    const auto pathOf = [&](const QString& name) {
        return programFolder + QDir::separator() + name;
    };
    const QString pending = pathOf(databaseFiles::declarations + QStringLiteral(".NEW"));
    if (std::error_code missing;
        std::filesystem::symlink_status(nativePath(pending), missing).type() == std::filesystem::file_type::not_found)
        return;
    const QString target = pathOf(databaseFiles::declarations);
    try {
        checkDeclarations(pending);
    } catch (const Error& defect) {
        throw Error(QStringLiteral("Plik %1 jest uszkodzony albo nie jest bazą deklaracji (%2). Program pracuje "
                                   "dalej z dotychczasową bazą %3; oba pliki zostały bez zmian.")
                        .arg(pending, defect.message(), target));
    }

    // The copy waits under a temporary name until the swap is done, so a failed swap leaves the
    // previous "deklaracje.db.old" as it was.
    const QString kept = pathOf(databaseFiles::declarations + QStringLiteral(".old"));
    const QString keeping = kept + QStringLiteral(".tmp");
    bool replacing = true;
    try {
        const std::filesystem::file_type targetType = typeOf(target, true);
        replacing = targetType != std::filesystem::file_type::not_found;
        if (replacing && targetType != std::filesystem::file_type::regular)
            throw Error(QStringLiteral("to nie zwykły plik, lecz %1").arg(fileKind(targetType)));
        if (replacing)
            keepDeclarations(target, keeping);
        else
            removeCompanions(target, false);
    } catch (const Error& failure) {
        QFile::remove(keeping);
        throw Error(QStringLiteral("Nie można zachować kopii pliku %1 przed zastąpieniem go plikiem %2: %3")
                        .arg(target, pending, failure.message()));
    }
    // One rename replaces the target on every system, so there is no moment without a declarations
    // database: when it fails, the old file is still in place and the new one waits for the next start.
    std::error_code error;
    std::filesystem::rename(nativePath(pending), nativePath(target), error);
    if (error) {
        QFile::remove(keeping);
        throw Error(QStringLiteral("Nie można zastąpić pliku %1 plikiem %2: %3")
                        .arg(target, pending, QString::fromLocal8Bit(error.message())));
    }
    if (!replacing)
        return;
    try {
        removeCompanions(kept, false);
        std::filesystem::rename(nativePath(keeping), nativePath(kept), error);
        if (error)
            throw Error(QString::fromLocal8Bit(error.message()));
    } catch (const Error& failure) {
        throw Error(QStringLiteral("Baza deklaracji %1 została zastąpiona, ale poprzedniej nie można zachować jako "
                                   "%2: %3 (jest w pliku %4)")
                        .arg(target, kept, failure.message(), keeping));
    }
}

void checkCatalogue(const QString& path)
{
    checkDeclarations(path);
}

}  // namespace werant::data
