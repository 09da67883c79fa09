#include "connection.h"

#include "common/error.h"
#include "common/regular_file.h"
#include "text_match.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <limits>

namespace werant::data {

namespace {

const QString databaseKey = QStringLiteral("Database=");

std::string_view argumentText(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return {text, size_t(sqlite3_value_bytes(value))};
}

template <Fold how>
void foldFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const QByteArray folded = foldText(argumentText(argv[0]), how);
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    }
    char32_t escape = 0;
    if (argc == 3) {
        const std::string_view text = argumentText(argv[2]);
        const QString escapeText = QString::fromUtf8(text.data(), qsizetype(text.size()));
        if (escapeText.toUcs4().size() != 1)
            return sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
        escape = escapeText.toUcs4().front();
    }
    // like(pattern, text): SQLite passes the pattern first.
    sqlite3_result_int(context, likeMatch(argumentText(argv[0]), argumentText(argv[1]), Fold::None, escape));
}

}  // namespace

sqlite3* openDatabase(const QString& path, int flags)
{
    // SQLite reads the database and the files it keeps beside it (the rollback journal, the write-ahead
    // log and its index) as any reader does: a FIFO or a device at one of those names would keep the
    // program waiting for ever, and a link beside it would take its writes elsewhere. The database itself
    // may be a link to a file.
    const QFileInfo database(path);
    if (database.exists() && !database.isFile() && !database.isDir())
        throw Error(QStringLiteral("Plik bazy danych %1 nie jest zwykłym plikiem (jest kolejką FIFO, gniazdem albo "
                                   "urządzeniem): program go nie otwiera.")
                        .arg(path));
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        const QString beside = path + QLatin1String(companion);
        const QString refusal = RegularFile::refusal(beside, std::numeric_limits<qint64>::max());
        if (!refusal.isEmpty())
            throw Error(QStringLiteral("Plik %1 obok bazy danych %2 %3: program nie otwiera tej bazy.")
                            .arg(beside, path, refusal));
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    // The functions have no side effects and depend on their arguments alone, so a file's schema may use them.
    const int functionFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const bool ready =
        rc == SQLITE_OK && sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK &&
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK &&
        sqlite3_create_function_v2(db, "lower", 1, functionFlags, nullptr, foldFunction<Fold::Lower>, nullptr, nullptr,
                                   nullptr) == SQLITE_OK &&
        sqlite3_create_function_v2(db, "upper", 1, functionFlags, nullptr, foldFunction<Fold::Upper>, nullptr, nullptr,
                                   nullptr) == SQLITE_OK &&
        sqlite3_create_function_v2(db, "plain", 1, functionFlags, nullptr, foldFunction<Fold::Plain>, nullptr, nullptr,
                                   nullptr) == SQLITE_OK &&
        sqlite3_create_function_v2(db, "like", 2, functionFlags, nullptr, likeFunction, nullptr, nullptr, nullptr) ==
            SQLITE_OK &&
        sqlite3_create_function_v2(db, "like", 3, functionFlags, nullptr, likeFunction, nullptr, nullptr, nullptr) ==
            SQLITE_OK;
    if (!ready) {
        const QString message = QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw Error(QStringLiteral("%1 (%2)").arg(message, path));
    }
    return db;
}

int copyDatabase(sqlite3* source, sqlite3* destination)
{
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (backup == nullptr)
        throw Error(QString::fromUtf8(sqlite3_errmsg(destination)));
    const int stepped = sqlite3_backup_step(backup, -1) & 0xff;
    const int finished = sqlite3_backup_finish(backup);
    if (stepped == SQLITE_DONE && finished == SQLITE_OK)
        return SQLITE_OK;
    if (stepped == SQLITE_CORRUPT || stepped == SQLITE_NOTADB)
        return stepped;
    // A busy or locked file is no error of the destination's own: SQLite's text for the code says it.
    const int failed = stepped != SQLITE_DONE ? stepped : finished;
    throw Error(QString::fromUtf8(sqlite3_errcode(destination) != SQLITE_OK ? sqlite3_errmsg(destination)
                                                                            : sqlite3_errstr(failed)));
}

Connection::Connection(QString name) : name_(std::move(name)) {}

Connection::~Connection()
{
    close();
}

void Connection::clearParams()
{
    close();
    params_.clear();
}

void Connection::addParam(const QString& entry)
{
    params_.append(entry);
}

void Connection::setDatabase(const QString& path)
{
    clearParams();
    addParam(QStringLiteral("DriverID=sqlite"));
    addParam(databaseKey + path);
}

QString Connection::database() const
{
    for (const QString& entry : params_) {
        if (entry.startsWith(databaseKey))
            return entry.mid(databaseKey.size());
    }
    return {};
}

void Connection::connect()
{
    if (db_ != nullptr)
        return;
    const QString path = database();
    if (path.isEmpty())
        throw Error(QStringLiteral("%1: nie wskazano pliku bazy danych").arg(name_));
    // Each connection is used from the user-interface thread alone, so SQLite's per-call locking is not needed.
    db_ = openDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    try {
        // Pages are read into SQLite's own cache, not through a mapping of the file: every mapped page a
        // full read of a large table touches would be held by the program as long as the connection is
        // open, beside the rows the query keeps. The reading empties the cache as it goes (RowReader).
        exec("PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=OFF; PRAGMA cache_size=10000;");
    } catch (...) {
        close();
        throw;
    }
    static quint64 openings = 0;
    opening_ = ++openings;
}

void Connection::close()
{
    if (db_ == nullptr)
        return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    opening_ = 0;
}

sqlite3* Connection::handle() const
{
    if (db_ == nullptr)
        throw Error(QStringLiteral("%1: połączenie z bazą danych nie jest otwarte (%2)").arg(name_, database()));
    return db_;
}

void Connection::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(handle(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message != nullptr ? message : sqlite3_errmsg(db_));
        sqlite3_free(message);
        fail(text);
    }
}

void Connection::fail() const
{
    fail(QString::fromUtf8(db_ != nullptr ? sqlite3_errmsg(db_) : "the connection is not open"));
}

void Connection::fail(const QString& message) const
{
    throw Error(QStringLiteral("%1 (%2)").arg(message, database()));
}

}  // namespace werant::data
