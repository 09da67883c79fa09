/*
 * Lets a second start on the same program folder bring the running program's window forward. The
 * running program's ProgramChannel listens on a user-only local socket whose name is derived from
 * the folder. A second start calls askToBringToFront, which writes one request line and waits for
 * one reply line. answer accepts only the exact request, calls the bringToFront callback, replies
 * whether the window is shown and disconnects.
 */
#include "program_channel.h"

#include "common/guard.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace werant {

namespace {

// Every message ends in a newline, and both sides use it to find the end of a line.
const QByteArray request = QByteArrayLiteral("raise\n");
const QByteArray shown = QByteArrayLiteral("shown\n");
const QByteArray notShown = QByteArrayLiteral("not-shown\n");
// A request is one short line; anything longer is no second start of this program.
constexpr qint64 longestRequest = 64;

}  // namespace

ProgramChannel::ProgramChannel(const QString& programFolder, std::function<bool()> bringToFront, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), bringToFront_(std::move(bringToFront))
{
    const QString path = socketPath(programFolder);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The folder's lock is ours: a socket there was left by a program that ended without removing it.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        qWarning().noquote() << QStringLiteral(
                                    "werant: gniazdo %1 nie powstało (%2): drugie uruchomienie w tym "
                                    "folderze nie przeniesie okna programu na wierzch.")
                                    .arg(path, server_->errorString());
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, guarded([this] {
                // Takes every pending connection at once. Each socket deletes itself when it
                // disconnects, and answer runs each time data arrives, until a full line is there.
                while (QLocalSocket* socket = server_->nextPendingConnection()) {
                    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                    connect(socket, &QLocalSocket::readyRead, this, guarded([this, socket] { answer(socket); }));
                }
            }));
}

ProgramChannel::~ProgramChannel() = default;

bool ProgramChannel::listening() const
{
    return server_->isListening();
}

QString ProgramChannel::socketPath(const QString& programFolder)
{
    const QFileInfo folder(programFolder);
    // A folder that does not exist has no canonical path, so its cleaned absolute path is used.
    // SHA-256 in hex, cut to 24 characters, gives a socket name of fixed length whatever the
    // folder's path is.
    const QString canonical = folder.exists() ? folder.canonicalFilePath() : QDir::cleanPath(folder.absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime).filePath(QStringLiteral("werant-%1.socket").arg(QString::fromLatin1(digest.left(24))));
}

bool ProgramChannel::askToBringToFront(const QString& programFolder, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(programFolder));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    // Reads until a newline arrives or 64 bytes have come. A reply that is not exactly the "shown"
    // line counts as false.
    while (!reply.endsWith('\n') && reply.size() < longestRequest) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        reply += socket.read(longestRequest - reply.size());
    }
    return reply == shown;
}

void ProgramChannel::answer(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        // A partial line is waited for, but 64 bytes without a newline end the connection.
        if (socket->bytesAvailable() >= longestRequest)
            socket->abort();
        return;
    }
    // readLine with a limit of 65 reads at most 64 bytes, the same bound as the check above.
    const QByteArray line = socket->readLine(longestRequest + 1);
    if (line != request) {
        socket->abort();
        return;
    }
    // The callback runs on the event loop's thread. Its result is sent back whether or not the
    // window came forward.
    const bool front = bringToFront_();
    if (front)
        qInfo().noquote() << "werant: drugie uruchomienie w tym folderze: okno programu przeniesione na wierzch.";
    socket->write(front ? shown : notShown);
    socket->flush();
    socket->disconnectFromServer();
}

}  // namespace werant
