/*
 * Builds a disposable PostgreSQL cluster in a QTemporaryDir. The constructor finds initdb and
 * pg_ctl and writes a superuser password file for initdb and a libpq password file. It then runs
 * initdb for role werant with scram-sha-256, optionally makes a TLS certificate, picks a loopback
 * port and calls start. Any step that fails sets failure_ and returns, leaving running_ false so
 * that a test can skip with skipReason. Every external program goes through run, which uses
 * runuser to switch to postgres when the tests run as root.
 */
#include "postgres_server.h"

#include "data/server_connection.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

namespace werant::test {

namespace {

// Where Debian puts the server's programs, newest release first; 15 is the one the tests expect.
QString serverBinaries()
{
    // Sorts by numeric version, highest first, then puts 15 at the front if it is installed. For
    // example, {13, 16, 15} becomes {15, 16, 15, 13}; the duplicate does no harm because the first
    // match returns.
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    if (versions.contains(QStringLiteral("15")))
        versions.prepend(QStringLiteral("15"));
    for (const QString& version : versions) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        // Only a version that has both programs counts. The empty result tells the constructor
        // that no server is installed.
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

int freeLoopbackPort()
{
    // Listens on port 0 to learn a free port, and the probe closes when it leaves scope. A return
    // of 0 means listening failed, which start() reports.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

}  // namespace

PostgresServer::PostgresServer(Tls tls) : tls_(tls == Tls::On)
{
    bin_ = serverBinaries();
    if (bin_.isEmpty()) {
        failure_ = QStringLiteral("no initdb/pg_ctl under /usr/lib/postgresql (package postgresql)");
        return;
    }
    if (!folder_.isValid()) {
        failure_ = QStringLiteral("no temporary folder");
        return;
    }
    data_ = folder_.filePath(QStringLiteral("data"));
    // initdb's --pwfile reads the superuser password from this file, which is removed once initdb
    // has run.
    const QString pwfile = folder_.filePath(QStringLiteral("superuser-password"));
    {
        QFile file(pwfile);
        if (!file.open(QIODevice::WriteOnly) || file.write(password().toUtf8() + '\n') < 0) {
            failure_ = QStringLiteral("cannot write %1").arg(pwfile);
            return;
        }
    }
    // Each libpq passfile line is host:port:database:user:password. The wildcards match any server
    // for user werant. Owner-only permissions are needed because libpq ignores a passfile that
    // others can read.
    QFile passfile(passwordFile());
    if (!passfile.open(QIODevice::WriteOnly) ||
        passfile.write(QStringLiteral("*:*:*:werant:%1\n").arg(password()).toUtf8()) < 0) {
        failure_ = QStringLiteral("cannot write %1").arg(passfile.fileName());
        return;
    }
    passfile.close();
    passfile.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // initdb refuses to run as root: the folder then goes to the system user the package made.
    if (geteuid() == 0) {
        const passwd* postgres = getpwnam("postgres");
        if (postgres == nullptr) {
            failure_ = QStringLiteral("running as root and there is no unprivileged user \"postgres\"");
            return;
        }
        asPostgres_ = true;
        const QByteArray path = folder_.path().toLocal8Bit();
        if (chown(path.constData(), postgres->pw_uid, postgres->pw_gid) != 0 ||
            chown(pwfile.toLocal8Bit().constData(), postgres->pw_uid, postgres->pw_gid) != 0) {
            failure_ = QStringLiteral("cannot hand %1 to the user postgres").arg(folder_.path());
            return;
        }
    }
    QString output;
    // --no-sync skips flushing to disk, which a throwaway cluster does not need. The C.UTF-8
    // locale and UTF8 encoding fix the collation and character set of the cluster.
    if (!run(binary(QStringLiteral("initdb")),
             {QStringLiteral("-D"), data_, QStringLiteral("-U"), QStringLiteral("werant"), QStringLiteral("-A"),
              QStringLiteral("scram-sha-256"), QStringLiteral("--pwfile"), pwfile, QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
             &output)) {
        failure_ = QStringLiteral("initdb failed: %1").arg(output.trimmed());
        return;
    }
    // The plaintext password file is not needed once initdb has stored the password.
    QFile::remove(pwfile);
    if (tls_ && !makeCertificate())
        return;
    // The port is chosen once here, so that stop followed by start reuses it.
    port_ = freeLoopbackPort();
    start();
}

PostgresServer::~PostgresServer()
{
    if (running_)
        stop();
}

QString PostgresServer::skipReason() const
{
    return QStringLiteral("PostgreSQL test server could not start: %1").arg(failure_);
}

bool PostgresServer::makeCertificate()
{
    // The key and certificate go into the data folder, where a server with ssl=on looks for
    // server.key and server.crt by default.
    const QString key = data_ + QStringLiteral("/server.key");
    QString output;
    // Made by the user the server runs as, so the key is that user's own and readable by nobody else.
    if (!run(QStringLiteral("openssl"),
             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
              QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
              QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate()},
             &output) ||
        !run(QStringLiteral("chmod"), {QStringLiteral("600"), key}, &output)) {
        // Either openssl or chmod can fail here. output holds the text of the one that ran last.
        failure_ = QStringLiteral("no certificate for TLS: %1").arg(output.trimmed());
        return false;
    }
    return true;
}

QString PostgresServer::certificate() const
{
    return data_ + QStringLiteral("/server.crt");
}

QString PostgresServer::binary(const QString& name) const
{
    return bin_ + QLatin1Char('/') + name;
}

bool PostgresServer::run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    // Merging the channels lets error text from either stream reach output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folder_.path());
    // As root, every program, openssl and chmod included, runs as postgres, so the files it makes
    // belong to that user.
    if (asPostgres_)
        process.start(
            QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + arguments);
    else
        process.start(program, arguments);
    // Waits at most two minutes; a hung process is killed and counts as a failure.
    const bool finished = process.waitForFinished(120000);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    if (output != nullptr)
        *output = QString::fromLocal8Bit(process.readAll());
    // Success needs a normal exit with code 0. A crash, a timeout or a program that did not start
    // returns false.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void PostgresServer::start()
{
    // A zero port from freeLoopbackPort leaves no address to start on.
    if (port_ == 0) {
        failure_ = QStringLiteral("no free loopback port");
        return;
    }
    // Loopback TCP only; the Unix socket lives in the fixture's folder, out of every other server's way.
    const QString options = QStringLiteral(
                                "-p %1 -c listen_addresses=127.0.0.1 -c unix_socket_directories=%2 "
                                "-c fsync=off -c full_page_writes=off%3")
                                .arg(port_)
                                .arg(folder_.path(), tls_ ? QStringLiteral(" -c ssl=on") : QString());
    // fsync and full_page_writes are turned off for speed. -o passes these settings through pg_ctl
    // to the server.
    QString output;
    // -w waits up to 60 seconds (-t) for the server to accept connections, so running_ becomes
    // true only once the server is ready.
    running_ = run(binary(QStringLiteral("pg_ctl")),
                   {QStringLiteral("-D"), data_, QStringLiteral("-l"), folder_.filePath(QStringLiteral("server.log")),
                    QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                    QStringLiteral("start")},
                   &output);
    if (!running_) {
        // The server writes its startup errors to the log named by -l, so that log is added to
        // pg_ctl's own output.
        QFile log(folder_.filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        failure_ = QStringLiteral("pg_ctl start failed: %1 %2").arg(output.trimmed(), QString::fromUtf8(log.readAll()));
    }
}

void PostgresServer::stop()
{
    // Immediate mode stops the server without a clean shutdown. The result is ignored, and
    // running_ is cleared regardless.
    run(binary(QStringLiteral("pg_ctl")), {QStringLiteral("-D"), data_, QStringLiteral("-m"),
                                           QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    running_ = false;
}

QString PostgresServer::passwordFile() const
{
    return folder_.filePath(QStringLiteral("pgpass"));
}

QString PostgresServer::uri(const QString& database) const
{
    return QStringLiteral("postgresql://werant@127.0.0.1:%1/%2?passfile=%3").arg(port_).arg(database, passwordFile());
}

QString PostgresServer::freshDatabase()
{
    // The counter makes names unique within this fixture: rejestr1, rejestr2 and so on.
    const QString name = QStringLiteral("rejestr%1").arg(++databases_);
    // CREATE DATABASE is issued from the maintenance database postgres. werant owns the new
    // database because werant creates it.
    data::ServerConnection admin(uri(QStringLiteral("postgres")));
    admin.connect();
    admin.execScript("CREATE DATABASE " + name.toUtf8());
    return uri(name);
}

}  // namespace werant::test
