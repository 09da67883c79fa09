// One SQLite database file, opened from the parameters "DriverID=sqlite" and "Database=<full path>".
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct sqlite3;

namespace werant::data {

// Opens the SQLite file at `path` with `flags` (SQLITE_OPEN_*) as every connection of the program is
// opened: SQL kept in a file's schema (views, triggers, defaults) may call only functions without side
// effects, defensive mode refuses the settings that let SQL damage the file, and the program's
// Polish-aware lower/upper, plain and case-sensitive like are there. The caller closes the handle.
// Throws with SQLite's message and the path.
sqlite3* openDatabase(const QString& path, int flags);

// Copies the whole open database `source` over the open database `destination` through SQLite's online
// backup, in one step: the destination changes in one transaction, all or nothing. Returns SQLITE_OK, or
// SQLite's result code for a source it cannot read as a database (SQLITE_CORRUPT, SQLITE_NOTADB), so a
// damaged source can be told from other failures; throws with SQLite's message for any other failure
// (SQLite's "database is locked" when another program holds either file).
int copyDatabase(sqlite3* source, sqlite3* destination);

class Connection {
public:
    explicit Connection(QString name);
    ~Connection();
    Q_DISABLE_COPY_MOVE(Connection)

    const QString& name() const { return name_; }

    // Clearing the parameters closes an open connection.
    void clearParams();
    void addParam(const QString& entry);
    const QStringList& params() const { return params_; }
    // Clears the parameters and sets the two entries for `path`.
    void setDatabase(const QString& path);

    // Opens the file named by "Database=" through openDatabase, creating it when it is missing, with
    // exclusive locking, synchronous writes off and a cache of 10000 pages.
    void connect();
    void close();
    bool connected() const { return db_ != nullptr; }

    // A number that tells this opening of the connection from every other opening of any connection;
    // 0 while it is closed.
    quint64 opening() const { return opening_; }
    // The full path from "Database=".
    QString database() const;
    sqlite3* handle() const;

    // Runs SQL text that returns no rows.
    void exec(const char* sql);
    // Throws an Error with SQLite's latest message and the file name.
    [[noreturn]] void fail() const;
    [[noreturn]] void fail(const QString& message) const;

private:
    QString name_;
    QStringList params_;
    sqlite3* db_ = nullptr;
    quint64 opening_ = 0;
};

}  // namespace werant::data
