/*
 * Mirrors warnings, critical messages and fatal ones into a log file of bounded size. install
 * checks the path once, stores it and the bound under a mutex, and puts handle in front of the
 * earlier Qt message handler. handle passes every message on; write then appends one line per
 * message and moves the file to "<path>.1" when that line would take it past the bound. An empty
 * stored path, left when install refused the path, makes write return at once.
 */
#include "log_file.h"

#include "common/regular_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <limits>
#include <mutex>

namespace werant::log {

namespace {

// Shared by every thread that logs. The mutex guards filePath and fileBound and keeps rotation and
// appending from interleaving.
std::mutex lock;
QString filePath;
qint64 fileBound = 0;
QtMessageHandler previous = nullptr;

const char* kind(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    default:
        return "info";
    }
}

void write(QtMsgType type, const QString& text)
{
    // The line is built before the lock is taken: a UTC time with milliseconds, the process id in
    // brackets, the kind, then the text.
    const QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + " [" +
                            QByteArray::number(QCoreApplication::applicationPid()) + "] " + kind(type) + ": " +
                            text.toUtf8() + '\n';
    const std::lock_guard<std::mutex> guard(lock);
    if (filePath.isEmpty())
        return;
    struct stat status {};
    // lstat does not follow a link, so only a regular file is rotated. With the 1 MiB bound, a
    // 1,048,500-byte file and a 100-byte line give 1,048,600 > 1,048,576, so the file becomes ".1"
    // and a new one begins.
    if (::lstat(QFile::encodeName(filePath).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size + line.size() > fileBound) {
        const QString older = filePath + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(filePath, older);
    }
    // The folder is made again on every write, so a removed folder comes back with the next
    // message.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // Nowhere to report a failure here: the previous handler has the message already. Something other
    // than a regular file that took the file's place meanwhile is left alone, as at start.
    const int descriptor = RegularFile::openForAppend(filePath);
    QFile file;
    if (descriptor >= 0 &&
        file.open(descriptor, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle))
        file.write(line);
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (previous != nullptr)
        previous(type, context, text);
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        write(type, text);
}

}  // namespace

QString defaultPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/werant/werant.log");
}

void install(const QString& path, qint64 bound)
{
    // Only a regular file is written; a file past the bound is not read, only set aside at the first line.
    const QString refusal = RegularFile::refusal(path, std::numeric_limits<qint64>::max());
    {
        const std::lock_guard<std::mutex> guard(lock);
        filePath = refusal.isEmpty() ? path : QString();
        fileBound = bound;
    }
    const QtMessageHandler before = qInstallMessageHandler(handle);
    // Without this check, a second install would make handle its own predecessor and call itself
    // on every message.
    if (before != handle)
        previous = before;
    if (!refusal.isEmpty())
        qWarning().noquote() << QStringLiteral(
                                    "werant: plik dziennika %1 %2; komunikaty trafiają tylko na "
                                    "standardowe wyjście błędów")
                                    .arg(path, refusal);
}

}  // namespace werant::log
