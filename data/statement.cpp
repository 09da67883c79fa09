/*
 * Wraps SQLite's C interface. Statement prepares its text in the constructor and finalises it in
 * the destructor. bind() maps a QVariant's type onto an SQLite bind call, and value() maps the
 * column's stored type back to a QVariant. Every result other than success goes through fail(),
 * which throws. quotedName() and columnIndex() are helpers for building and reading statements by
 * name.
 */
#include "statement.h"

#include "common/error.h"
#include "connection.h"

#include <sqlite3.h>

namespace werant::data {

QByteArray quotedName(const QString& identifier)
{
    QString text = identifier;
    // Doubling an embedded quote is SQL's escape, so a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + text.toUtf8() + '"';
}

int columnIndex(const QStringList& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Statement::Statement(const Connection& connection, const QByteArray& sql)
    : Statement(connection.handle(), sql, &connection)
{}

Statement::Statement(sqlite3* database, const QByteArray& sql) : Statement(database, sql, nullptr) {}

Statement::Statement(sqlite3* database, const QByteArray& sql, const Connection* connection)
    : connection_(connection), database_(database)
{
    // The byte count is passed, so the text need not end in a nul.
    if (sqlite3_prepare_v2(database, sql.constData(), int(sql.size()), &statement_, nullptr) != SQLITE_OK)
        fail();
}

Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

void Statement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    // Null is tested before the type, so a null QVariant of any type binds NULL.
    if (value.isNull()) {
        rc = sqlite3_bind_null(statement_, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Bool and the unsigned types are bound as 64-bit integers too.
            rc = sqlite3_bind_int64(statement_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(statement_, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        // Strings and any other type, dates included, are bound as the UTF-8 text of toString().
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(statement_, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail();
}

bool Statement::step()
{
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // fail() never returns, so no value follows.
    fail();
}

void Statement::fail() const
{
    // On a statement made over a Connection, that connection's fail() runs first; the plain Error
    // below is thrown only if it returns.
    if (connection_ != nullptr)
        connection_->fail();
    // The message is the handle's latest error, so it describes the call that just failed.
    throw Error(QString::fromUtf8(sqlite3_errmsg(database_)));
}

int Statement::columnCount() const
{
    return sqlite3_column_count(statement_);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(statement_, column));
}

QString Statement::declaredType(int column) const
{
    // An expression column has no declared type and gives an empty string.
    return QString::fromUtf8(sqlite3_column_decltype(statement_, column));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement_, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement_, column);
    case SQLITE_TEXT:
        // The byte length is passed, so text holding a nul byte is kept whole.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                                 sqlite3_column_bytes(statement_, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                          sqlite3_column_bytes(statement_, column));
    // SQLITE_NULL comes back as an invalid QVariant.
    default:
        return {};
    }
}

}  // namespace werant::data
