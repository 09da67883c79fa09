// A throwaway PostgreSQL server for one test executable: initdb and pg_ctl into a temporary folder,
// listening on a loopback port only, run as the unprivileged "postgres" user when the tests run as
// root, and stopped when the fixture goes. The superuser role "werant" logs in
// with a password (from a password file the fixture writes, so no URI holds it). With Tls::On the server
// also offers encrypted links, under a throwaway self-signed certificate made at start.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace werant::test {

class PostgresServer {
public:
    enum class Tls { Off, On };

    // Starts the server; when it cannot start, running() is false and failure() says why.
    explicit PostgresServer(Tls tls = Tls::Off);
    ~PostgresServer();
    Q_DISABLE_COPY_MOVE(PostgresServer)

    bool running() const { return running_; }
    const QString& failure() const { return failure_; }
    // The sentence a test passes to QSKIP when the server could not start.
    QString skipReason() const;

    int port() const { return port_; }
    // A URI for the role "werant" on the database `database`, the password coming from the fixture's
    // password file.
    QString uri(const QString& database = QStringLiteral("postgres")) const;
    // The self-signed certificate of a server with Tls::On, as a client's sslrootcert names it.
    QString certificate() const;
    // The password file that holds the role's password, as libpq's passfile reads it.
    QString passwordFile() const;
    static QString password() { return QStringLiteral("haslo-testowe"); }

    // Makes an empty database owned by "werant" and returns its URI.
    QString freshDatabase();
    // Stops the server at once (as a crash or a pulled cable would) and starts it again on the same port.
    void stop();
    void start();

private:
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);
    QString binary(const QString& name) const;
    bool makeCertificate();

    QTemporaryDir folder_;
    QString bin_;
    QString data_;
    int port_ = 0;
    int databases_ = 0;
    bool asPostgres_ = false;
    bool running_ = false;
    bool tls_ = false;
    QString failure_;
};

}  // namespace werant::test
