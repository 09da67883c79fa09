/*
 * Wraps libpq for the register server. ServerConnection builds connection parameters around the
 * URI and connects. Every statement goes through exec(), execPrepared() or execScript(), and each
 * of them turns a failed status into an Error through fail(). Results come back as ServerResult,
 * which owns its pg_result, clears it when destroyed, and converts cells according to the column's
 * type number. execPrepared() keeps a table of the statements already prepared in this session,
 * which close() empties.
 */
#include "server_connection.h"

#include "common/error.h"

#include <libpq-fe.h>

#include <utility>
#include <vector>

namespace werant::data {

namespace {

// Type numbers of the server's built-in types (pg_type.oid), fixed since its first releases.
constexpr Oid int8Type = 20;
constexpr Oid int2Type = 21;
constexpr Oid int4Type = 23;
constexpr Oid float4Type = 700;
constexpr Oid float8Type = 701;

QString libpqText(const char* text)
{
    // libpq's messages may end in a newline; trimmed() keeps it out of the sentences they are put
    // into.
    return QString::fromUtf8(text).trimmed();
}

struct ConninfoOptions {
    PQconninfoOption* options;
    // Frees the parsed options when the holder goes out of scope, including when an Error is
    // thrown past it.
    ~ConninfoOptions() { PQconninfoFree(options); }
};

// Parameters as the text libpq sends, null for SQL NULL.
class BoundTexts {
public:
    explicit BoundTexts(const QVariantList& parameters)
    {
        // texts_ is reserved for every parameter up front, so it never reallocates while pointers_
        // fills.
        texts_.reserve(size_t(parameters.size()));
        for (const QVariant& parameter : parameters) {
            if (parameter.isNull()) {
                // A null pointer is how libpq receives SQL NULL, so no text is stored for it.
                pointers_.push_back(nullptr);
                continue;
            }
            // Doubles are written with 17 significant digits, which is enough for the server to
            // parse back the same double; other values use QVariant's text form.
            texts_.push_back(parameter.typeId() == QMetaType::Double ? QByteArray::number(parameter.toDouble(), 'g', 17)
                                                                     : parameter.toString().toUtf8());
            pointers_.push_back(texts_.back().constData());
        }
    }

    int count() const { return int(pointers_.size()); }
    const char* const* values() const { return pointers_.data(); }

private:
    std::vector<QByteArray> texts_;
    std::vector<const char*> pointers_;
};

}  // namespace

QString serverFailure(const QString& reason)
{
    QString text = QStringLiteral("Nie można połączyć się z serwerem rejestru pojazdów: %1").arg(reason);
    // libpq's words for a certificate the link was asked to check and could not trust.
    for (const char* untrusted : {"certificate verify failed", "root certificate file", "server certificate for"}) {
        // Only the first matching phrase adds the certificate hint; the break keeps it from being
        // added twice.
        if (reason.contains(QLatin1String(untrusted))) {
            text += QStringLiteral(
                "\nCertyfikat serwera nie pochodzi od urzędu, któremu ufa ten komputer (sslrootcert w adresie "
                "rejestru), albo nie należy do tego serwera. Połączenia nie nawiązano.");
            break;
        }
    }
    return text;
}

ServerResult::ServerResult(pg_result* result) : result_(result) {}

ServerResult::~ServerResult()
{
    PQclear(result_);
}

// The moved-from result is left null, so its destructor has nothing to clear.
ServerResult::ServerResult(ServerResult&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}

int ServerResult::rows() const
{
    return PQntuples(result_);
}

int ServerResult::columns() const
{
    return PQnfields(result_);
}

QString ServerResult::columnName(int column) const
{
    return QString::fromUtf8(PQfname(result_, column));
}

bool ServerResult::isNull(int row, int column) const
{
    return PQgetisnull(result_, row, column) != 0;
}

const char* ServerResult::text(int row, int column) const
{
    return PQgetvalue(result_, row, column);
}

int ServerResult::length(int row, int column) const
{
    return PQgetlength(result_, row, column);
}

bool ServerResult::integral(int column) const
{
    const Oid type = PQftype(result_, column);
    return type == int2Type || type == int4Type || type == int8Type;
}

bool ServerResult::real(int column) const
{
    const Oid type = PQftype(result_, column);
    return type == float4Type || type == float8Type;
}

QVariant ServerResult::value(int row, int column) const
{
    if (isNull(row, column))
        return {};
    // fromRawData wraps libpq's buffer without copying; the conversions below copy out of it while
    // the result is still alive.
    const QByteArray text = QByteArray::fromRawData(PQgetvalue(result_, row, column), length(row, column));
    // int2, int4 and int8 become qlonglong, and float4 and float8 become double; numeric and every
    // other type stay text.
    if (integral(column))
        return text.toLongLong();
    if (real(column))
        return text.toDouble();
    return QString::fromUtf8(text);
}

qint64 ServerResult::affected() const
{
    // PQcmdTuples gives the count as text, which is empty for commands that report none, and
    // toLongLong() reads that as 0.
    return QByteArray(PQcmdTuples(result_)).toLongLong();
}

ServerConnection::ServerConnection(QString uri) : uri_(std::move(uri)) {}

ServerConnection::~ServerConnection()
{
    close();
}

void ServerConnection::checkUri(const QString& uri)
{
    char* message = nullptr;
    // The URI is only parsed, never connected, to read its options.
    const ConninfoOptions parsed{PQconninfoParse(uri.toUtf8().constData(), &message)};
    if (parsed.options == nullptr) {
        // With no message, the reason given is that memory ran out.
        const QString reason = message != nullptr ? libpqText(message) : QStringLiteral("brak pamięci");
        PQfreemem(message);
        throw Error(QStringLiteral("Adres rejestru pojazdów jest niepoprawny: %1").arg(reason));
    }
    for (const PQconninfoOption* option = parsed.options; option->keyword != nullptr; ++option) {
        // Only a non-empty password is refused; an empty password= passes.
        if (qstrcmp(option->keyword, "password") == 0 && option->val != nullptr && *option->val != '\0')
            throw Error(
                QStringLiteral("Adres rejestru pojazdów nie może zawierać hasła: program go nie zapisuje. "
                               "Hasło podaj w pliku ~/.pgpass, w zmiennej PGPASSWORD albo przy starcie."));
    }
}

QString ServerConnection::shownUri(const QString& uri)
{
    const ConninfoOptions parsed{PQconninfoParse(uri.toUtf8().constData(), nullptr)};
    if (parsed.options == nullptr)
        return QStringLiteral("(niepoprawny adres)");
    QStringList parts;
    for (const PQconninfoOption* option = parsed.options; option->keyword != nullptr; ++option) {
        // Empty options and the password are left out, so the text shows only the settings
        // actually given, as key=value pairs separated by spaces.
        if (option->val == nullptr || *option->val == '\0' || qstrcmp(option->keyword, "password") == 0)
            continue;
        parts.append(QStringLiteral("%1=%2").arg(QString::fromUtf8(option->keyword), QString::fromUtf8(option->val)));
    }
    return parts.join(QLatin1Char(' '));
}

void ServerConnection::connect(const QString& password)
{
    // Closing first also forgets the prepared statements of any earlier session.
    close();
    needsPassword_ = false;
    // Entries before "dbname" are defaults the URI overrides; the password after it overrides the URI.
    std::vector<const char*> keywords;
    std::vector<QByteArray> values;
    const auto add = [&](const char* keyword, const QByteArray& value) {
        keywords.push_back(keyword);
        values.push_back(value);
    };
    // These defaults are added only when the matching environment variable is unset, so PGSSLMODE
    // and PGCONNECT_TIMEOUT still take effect.
    if (!qEnvironmentVariableIsSet("PGSSLMODE"))
        add("sslmode", "prefer");
    if (!qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT"))
        add("connect_timeout", "10");
    add("application_name", "werant");
    // Dates written the Polish way, day first ("25.12.2026", as the firm's files hold them), read as such.
    add("options", "-c DateStyle=ISO,DMY");
    // The URI goes in as dbname, and the final argument 1 to PQconnectdbParams makes libpq expand
    // it into its parts.
    add("dbname", uri_.toUtf8());
    if (!password.isEmpty())
        add("password", password.toUtf8());
    std::vector<const char*> texts;
    for (const QByteArray& value : values)
        texts.push_back(value.constData());
    // Both arrays end in a null entry, which is where PQconnectdbParams stops reading them.
    keywords.push_back(nullptr);
    texts.push_back(nullptr);
    connection_ = PQconnectdbParams(keywords.data(), texts.data(), 1);
    if (connection_ == nullptr)
        throw Error(serverFailure(QStringLiteral("brak pamięci")));
    if (PQstatus(connection_) != CONNECTION_OK) {
        // needsPassword_ and the message are read before close(), which frees the connection they
        // come from; close() leaves needsPassword_ as it is.
        needsPassword_ = PQconnectionNeedsPassword(connection_) != 0;
        const QString reason = libpqText(PQerrorMessage(connection_));
        close();
        // PasswordNeeded is thrown only when no password was given, so a typed password that the
        // server rejects ends in a plain Error.
        if (needsPassword_ && password.isEmpty())
            throw PasswordNeeded(serverFailure(reason));
        throw Error(serverFailure(reason));
    }
    // Text then travels as UTF-8, matching the toUtf8() and fromUtf8() conversions used
    // throughout.
    PQsetClientEncoding(connection_, "UTF8");
}

void ServerConnection::close()
{
    // Statements prepared on the server end with the session.
    prepared_.clear();
    if (connection_ != nullptr)
        PQfinish(std::exchange(connection_, nullptr));
}

bool ServerConnection::connected() const
{
    return connection_ != nullptr && PQstatus(connection_) == CONNECTION_OK;
}

bool ServerConnection::encrypted() const
{
    return connection_ != nullptr && PQsslInUse(connection_) != 0;
}

void ServerConnection::fail(const QString& what) const
{
    const QString reason = connection_ != nullptr ? libpqText(PQerrorMessage(connection_)) : QString();
    // An absent or broken connection gives the lost-connection sentence whatever `what` says;
    // otherwise `what` prefixes the server's message, or the message stands alone when `what` is
    // empty.
    if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK)
        throw Error(QStringLiteral("Utracono połączenie z serwerem rejestru pojazdów: %1")
                        .arg(reason.isEmpty() ? QStringLiteral("brak połączenia") : reason));
    throw Error(what.isEmpty() ? reason : QStringLiteral("%1: %2").arg(what, reason));
}

ServerResult ServerConnection::exec(const QByteArray& sql, const QVariantList& parameters) const
{
    if (connection_ == nullptr)
        fail({});
    const BoundTexts bound(parameters);
    // No parameter types are passed, so the server infers each one from the statement and reads
    // the values from their text.
    return checked(
        PQexecParams(connection_, sql.constData(), bound.count(), nullptr, bound.values(), nullptr, nullptr, 0));
}

ServerResult ServerConnection::execPrepared(const QByteArray& sql, const QVariantList& parameters) const
{
    if (connection_ == nullptr)
        fail({});
    const BoundTexts bound(parameters);
    // Prepared statements are keyed by their exact SQL text, so texts that differ only in spacing
    // are prepared separately.
    auto known = prepared_.constFind(sql);
    if (known == prepared_.constEnd()) {
        // A bounded number of them: past it the server forgets them all, and they are prepared anew.
        if (prepared_.size() >= mostPrepared) {
            execScript("DEALLOCATE ALL");
            prepared_.clear();
        }
        // The counter keeps rising across DEALLOCATE ALL and close(), so names are not reused on
        // this object.
        const QByteArray name = "werant_" + QByteArray::number(++preparedCount_);
        // When preparing fails, checked() throws before the entry is added, so the same text is
        // prepared again next time.
        checked(PQprepare(connection_, name.constData(), sql.constData(), bound.count(), nullptr));
        known = prepared_.insert(sql, name);
    }
    return checked(PQexecPrepared(connection_, known->constData(), bound.count(), bound.values(), nullptr, nullptr, 0));
}

ServerResult ServerConnection::checked(pg_result* answer) const
{
    // The result is wrapped first so that it is freed even when fail() throws.
    ServerResult result(answer);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail({});
    return result;
}

void ServerConnection::execScript(const QByteArray& sql) const
{
    if (connection_ == nullptr)
        fail({});
    // Wrapped so the result is freed, also when fail() throws below.
    const ServerResult result(PQexec(connection_, sql.constData()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail({});
}

QStringList ServerConnection::notifications() const
{
    QStringList channels;
    if (connection_ == nullptr)
        return channels;
    // Notifications are only seen after pending input is consumed; each one is freed once it has
    // been read.
    PQconsumeInput(connection_);
    const int own = PQbackendPID(connection_);
    while (PGnotify* notify = PQnotifies(connection_)) {
        // Notifications sent by this connection's own backend are dropped.
        if (notify->be_pid != own)
            channels.append(QString::fromUtf8(notify->relname));
        PQfreemem(notify);
    }
    return channels;
}

int ServerConnection::socket() const
{
    return connection_ != nullptr ? PQsocket(connection_) : -1;
}

}  // namespace werant::data
