// One connection to the firm's register on a PostgreSQL server, through libpq: a connection URI, the
// password from libpq's own sources (~/.pgpass, PGPASSWORD, a service file) or typed at start and kept
// only in memory, and every failure thrown with libpq's reason in a Polish sentence.
#pragma once

#include "common/error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct pg_conn;
struct pg_result;

namespace werant::data {

// The rows of one statement; frees itself.
class ServerResult {
public:
    explicit ServerResult(pg_result* result);
    ~ServerResult();
    ServerResult(ServerResult&& other) noexcept;
    ServerResult& operator=(ServerResult&&) = delete;
    Q_DISABLE_COPY(ServerResult)

    int rows() const;
    int columns() const;
    QString columnName(int column) const;
    // Null for SQL NULL; whole numbers as qint64, reals as double, everything else as text.
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    // The text of a cell as the server sent it, without a copy; valid while the result lives.
    const char* text(int row, int column) const;
    int length(int row, int column) const;
    // Whether the column holds whole numbers or reals, as its type says.
    bool integral(int column) const;
    bool real(int column) const;
    // Rows an INSERT, UPDATE or DELETE touched.
    qint64 affected() const;
    pg_result* get() const { return result_; }

private:
    pg_result* result_;
};

// The server asks for a password that none of libpq's sources (~/.pgpass, PGPASSWORD, a service file)
// had: the program may ask the user for one.
class PasswordNeeded : public Error {
public:
    using Error::Error;
};

class ServerConnection {
public:
    // `uri` is a libpq connection URI or key=value string. Nothing connects yet.
    explicit ServerConnection(QString uri);
    ~ServerConnection();
    Q_DISABLE_COPY_MOVE(ServerConnection)

    // Throws, saying why, for a URI libpq cannot read or one that holds a password: the program never
    // keeps a password, so it is not accepted where it would be written to the settings.
    static void checkUri(const QString& uri);
    // The URI with any password left out, for messages.
    static QString shownUri(const QString& uri);

    const QString& uri() const { return uri_; }
    // Connects, with sslmode "prefer" unless the URI or PGSSLMODE says otherwise; `password`, when
    // given, is used for this connection only. Throws with libpq's reason: PasswordNeeded when the server
    // asked for a password and none was given or found.
    void connect(const QString& password = {});
    void close();
    bool connected() const;
    // After a failed connect: whether the server asked for a password that none of libpq's sources had.
    bool needsPassword() const { return needsPassword_; }
    // Whether the link to the server is encrypted (TLS).
    bool encrypted() const;

    // Runs one statement with `parameters` bound to $1, $2…; throws with the server's message.
    ServerResult exec(const QByteArray& sql, const QVariantList& parameters = {}) const;
    // Runs one statement as exec() does, prepared on the server the first time its text runs on this
    // connection and only executed after that: a statement run again and again, such as the save of a
    // row, is parsed and planned once.
    ServerResult execPrepared(const QByteArray& sql, const QVariantList& parameters = {}) const;
    // Runs SQL text that may hold several statements and returns no rows.
    void execScript(const QByteArray& sql) const;
    // Reads what the server sent and returns the channels other connections notified since the last call.
    QStringList notifications() const;
    // The socket the connection reads from, to watch for notifications; -1 when not connected.
    int socket() const;
    pg_conn* handle() const { return connection_; }

    [[noreturn]] void fail(const QString& what) const;

private:
    // The statements prepared on this connection at most at once.
    static constexpr int mostPrepared = 100;

    // The result of a statement; throws with the server's message unless it succeeded.
    ServerResult checked(pg_result* answer) const;

    QString uri_;
    pg_conn* connection_ = nullptr;
    // The statements prepared in this session, by their text, under their names on the server.
    mutable QHash<QByteArray, QByteArray> prepared_;
    mutable int preparedCount_ = 0;
    bool needsPassword_ = false;
};

// The Polish sentence for a server that cannot be reached or refused the program, with libpq's reason.
QString serverFailure(const QString& reason);

}  // namespace werant::data
