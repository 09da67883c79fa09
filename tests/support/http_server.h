// A loopback HTTP/1.1 server for tests: serves bodies by path and can misbehave on purpose
// (any status, a redirect, a connection dropped mid-body, a body shorter than its Content-Length,
// a slow body, raw bytes of any answer, a reset). Runs on the test's own event loop. Loopback
// addresses are added to `no_proxy`, so a proxy named by the environment does not come between.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace werant::test {

class HttpServer : public QObject {
    Q_OBJECT
public:
    enum class Behaviour {
        Normal,
        DropMidBody,  // sends half of the body, then closes the connection
        ShortBody,    // announces the whole length, sends all but the last byte, then closes
        Slow,         // sends the body in small pieces, one every `pieceDelayMs`
        Raw,          // sends `body` as the whole answer, byte for byte (status line and headers included), then closes
        RawReset,     // the same, then resets the connection (TCP RST) instead of closing it
        EndlessHeaders,  // a "200" status line, then header lines that never end, until the client goes away
    };

    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        Behaviour behaviour = Behaviour::Normal;
        int pieceDelayMs = 50;
        int pieceSize = 1024;
        QString file;  // when set, the body is streamed from this file
    };

    struct Request {
        QByteArray method;
        QByteArray target;                      // as sent: path and query, percent-encoded
        QHash<QByteArray, QByteArray> headers;  // names in lower case
    };

    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    // "http://127.0.0.1:<port>"
    QUrl url() const;
    // Serves `response` for the decoded path `path` (such as "/trovix/Kadry/umowa ą.doc").
    void serve(const QString& path, const Response& response);
    void serve(const QString& path, const QByteArray& body);
    // Answers 404 to every path not served.
    const QList<Request>& requests() const { return requests_; }

signals:
    void requestReceived(const werant::test::HttpServer::Request& request);

private:
    void readRequest(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Response& response);

    QTcpServer* server_;
    QHash<QString, Response> routes_;
    QList<Request> requests_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

}  // namespace werant::test
