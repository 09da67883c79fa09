// A prepared SQLite statement that finalises itself; every failure throws with SQLite's message.
#pragma once

#include <QByteArray>
#include <QVariant>

struct sqlite3_stmt;

namespace werant::data {

class Connection;

// An identifier as SQL text between double quotes, so any table or column name is read as a name.
QByteArray quotedName(const QString& identifier);

class Statement {
public:
    Statement(const Connection& connection, const QByteArray& sql);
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
    const Connection& connection_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace werant::data
