#include "log_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace werant::log {

namespace {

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
    const QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + " [" +
                            QByteArray::number(QCoreApplication::applicationPid()) + "] " + kind(type) + ": " +
                            text.toUtf8() + '\n';
    const std::lock_guard<std::mutex> guard(lock);
    const QFileInfo info(filePath);
    if (info.exists() && info.size() + line.size() > fileBound) {
        const QString older = filePath + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(filePath, older);
    }
    QDir().mkpath(info.absolutePath());
    QFile file(filePath);
    // Nowhere to report a failure here: the previous handler has the message already.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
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
    {
        const std::lock_guard<std::mutex> guard(lock);
        filePath = path;
        fileBound = bound;
    }
    const QtMessageHandler before = qInstallMessageHandler(handle);
    if (before != handle)
        previous = before;
}

}  // namespace werant::log
