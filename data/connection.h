// One SQLite database file, opened from the parameters "DriverID=sqlite" and "Database=<full path>".
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct sqlite3;

namespace werant::data {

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

    // Opens the file named by "Database=", creating it when it is missing, with exclusive locking,
    // synchronous writes off, a cache of 10000 pages, Polish-aware lower/upper and a case-sensitive like.
    void connect();
    void close();
    bool connected() const { return db_ != nullptr; }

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
};

}  // namespace werant::data
