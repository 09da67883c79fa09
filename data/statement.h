// A prepared SQLite statement that finalises itself; every failure throws with SQLite's message.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace werant::data {

class Connection;

// An identifier as SQL text between double quotes, so any table or column name is read as a name.
QByteArray quotedName(const QString& identifier);

// The position of the column `name` in `columns`, found without regard to case as SQLite finds a
// column by its name: the first that matches; -1 when none does.
int columnIndex(const QStringList& columns, const QString& name);

class Statement {
public:
    // Failures throw with SQLite's message and the connection's file.
    Statement(const Connection& connection, const QByteArray& sql);
    // On a handle the caller opened and closes: failures throw with SQLite's message alone.
    Statement(sqlite3* database, const QByteArray& sql);
    ~Statement();
    Q_DISABLE_COPY_MOVE(Statement)

    // Binds parameter `index` (counted from 1); a null QVariant binds NULL.
    void bind(int index, const QVariant& value);
    // Advances to the next row; false when there is none.
    bool step();

    int columnCount() const;
    QString columnName(int column) const;
    QString declaredType(int column) const;
    QVariant value(int column) const;
    sqlite3_stmt* get() const { return statement_; }

private:
    Statement(sqlite3* database, const QByteArray& sql, const Connection* connection);
    [[noreturn]] void fail() const;

    const Connection* connection_ = nullptr;
    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace werant::data
