/*
 * Runs a loopback HTTP/1.1 server on the caller's event loop. Each accepted socket collects bytes
 * in pending_ until the blank line that ends the request head. readRequest then parses that head,
 * records the request and emits requestReceived. It looks up the decoded path in routes_, which
 * serve fills beforehand, and passes the chosen Response to respond. respond either writes a
 * misbehaving answer at once, or builds a status line and headers and then sends the body whole,
 * partly, slowly or streamed from a file.
 */
#include "http_server.h"

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <sys/socket.h>

namespace werant::test {

namespace {

// Gives the reason phrase for the status line. Codes not listed get the generic word "Status", so
// 418 goes out as "HTTP/1.1 418 Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

}  // namespace

HttpServer::HttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this))
{
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const QByteArray current = qgetenv(name);
        if (!current.contains("127.0.0.1"))
            qputenv(name, current.isEmpty() ? QByteArray("127.0.0.1,localhost") : current + ",127.0.0.1,localhost");
    }
    // Port 0 lets the system pick a free port; url() reads the chosen one back through
    // serverPort().
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // Drains every queued connection in one signal, since several can queue before the slot
        // runs.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Erasing the socket's buffer when the socket is destroyed keeps deleted sockets out
            // of pending_'s keys.
            connect(socket, &QObject::destroyed, this, [this, socket] { pending_.remove(socket); });
            // A head may arrive in several pieces, so readRequest runs again for each piece until
            // the head is complete.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        }
    });
}

HttpServer::~HttpServer() = default;

QUrl HttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_->serverPort()));
}

void HttpServer::serve(const QString& path, const Response& response)
{
    // A later serve for the same path replaces the earlier response, because QHash::insert
    // overwrites.
    routes_.insert(path, response);
}

void HttpServer::serve(const QString& path, const QByteArray& body)
{
    // A plain body takes the Response defaults: status 200, Behaviour::Normal and no extra
    // headers.
    Response response;
    response.body = body;
    serve(path, response);
}

void HttpServer::readRequest(QTcpSocket* socket)
{
    // operator[] creates an empty buffer on a socket's first read, so the head can accumulate
    // across readyRead signals.
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    // Without the blank line the head is incomplete, and the bytes stay buffered until more
    // arrive.
    if (end < 0)
        return;
    // Splitting on \n leaves a trailing \r on each line, which trimmed() removes below. Only the
    // head is parsed, and clear() drops the rest of the buffer.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    // "GET /a?b=1 HTTP/1.1" splits into method GET and target /a?b=1. value() yields empty arrays
    // when parts are missing.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = first.value(0);
    request.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        // colon > 0 skips lines that have no header name. Names are lowered so that tests look
        // headers up in one case.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    requests_.append(request);
    emit requestReceived(request);
    // The query is cut off and the path percent-decoded before lookup, so a target "/x%20y?q=1"
    // matches the route "/x y".
    const QString path = QUrl::fromPercentEncoding(
        request.target.left(request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?')));
    Response response;
    if (routes_.contains(path)) {
        response = routes_.value(path);
    } else {
        response.status = 404;
        response.body = "not found";
    }
    respond(socket, response);
}

void HttpServer::respond(QTcpSocket* socket, const Response& response)
{
    // Shared ownership keeps the file open after this call returns, while the refill lambda goes
    // on streaming it.
    std::shared_ptr<QFile> file;
    qint64 length = response.body.size();
    if (!response.file.isEmpty()) {
        file = std::make_shared<QFile>(response.file);
        // An unreadable file aborts the connection before any status line is sent.
        if (!file->open(QIODevice::ReadOnly))
            return socket->abort();
        length = file->size();
    }
    // These three behaviours write their own bytes and return before a head is built.
    switch (response.behaviour) {
    case Behaviour::Raw:
        socket->write(response.body);
        socket->disconnectFromHost();
        return;
    case Behaviour::RawReset: {
        socket->write(response.body);
        socket->flush();
        // Closing with a zero linger time sends a reset instead of the orderly end.
        const linger reset{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        // The short delay lets the flushed bytes leave before abort() closes the descriptor with
        // zero linger.
        QTimer::singleShot(50, socket, [socket] { socket->abort(); });
        return;
    }
    case Behaviour::EndlessHeaders: {
        socket->write("HTTP/1.1 200 OK\r\n");
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] {
            // Every millisecond, writes a 1000-byte filler line while the unsent backlog is under
            // 64 KiB. The head therefore never ends, and the buffer stays bounded.
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 64 * 1024)
                socket->write(QByteArray("X-Filler: ") + QByteArray(1000, 'a') + "\r\n");
        });
        timer->start(1);
        return;
    }
    default:
        break;
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    bool chunked = false;
    // A route that sets Transfer-Encoding itself, in any letter case, suppresses Content-Length
    // and leaves the framing to the body the test supplies.
    for (const auto& [name, value] : response.headers)
        chunked = chunked || name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0;
    if (!chunked)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);

    if (file) {
        // Streams the file, refilling the socket's buffer as it drains, so memory stays flat.
        auto refill = [socket, file] {
            // Tops the outgoing buffer up to 4 MiB in 1 MiB reads. Each bytesWritten signal calls
            // this again, and the socket disconnects only once the file is exhausted and nothing
            // is left to write.
            while (socket->bytesToWrite() < 4 * 1024 * 1024 && !file->atEnd())
                socket->write(file->read(1024 * 1024));
            if (file->atEnd() && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, refill);
        refill();
        return;
    }

    switch (response.behaviour) {
    case Behaviour::Normal:
        socket->write(response.body);
        socket->disconnectFromHost();
        break;
    case Behaviour::DropMidBody:
        // Sends half the body, rounded down: a 9-byte body sends 4 bytes after a head that
        // announces 9.
        socket->write(response.body.left(response.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        break;
    case Behaviour::ShortBody:
        // A 10-byte body is announced as 10 bytes but only 9 are sent.
        socket->write(response.body.left(response.body.size() - 1));
        socket->disconnectFromHost();
        break;
    case Behaviour::Raw:
    case Behaviour::RawReset:
    case Behaviour::EndlessHeaders:
        break;
    case Behaviour::Slow: {
        auto* timer = new QTimer(socket);
        // The shared offset lets each tick continue where the last one stopped. response is
        // captured by value because the caller's argument does not outlive this call.
        auto offset = std::make_shared<qsizetype>(0);
        QPointer<QTcpSocket> guarded(socket);
        connect(timer, &QTimer::timeout, socket, [guarded, timer, offset, response] {
            // Stops the timer once the socket is gone or no longer connected.
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
                return timer->stop();
            guarded->write(response.body.mid(*offset, response.pieceSize));
            *offset += response.pieceSize;
            // A 2500-byte body with pieceSize 1024 goes out as 1024, 1024 and 452 bytes, one piece
            // per pieceDelayMs, and then the socket closes.
            if (*offset >= response.body.size()) {
                timer->stop();
                guarded->disconnectFromHost();
            }
        });
        timer->start(response.pieceDelayMs);
        break;
    }
    }
}

}  // namespace werant::test
