/*
 * Fetches one file over plain HTTP/1.1 on a TCP socket and streams its body into a save file in
 * the target folder. start resets the state and connects, and onConnected sends a GET. onReadyRead
 * reads the socket in blocks: readHead takes the status line and headers, then consume stores the
 * body by length, by chunks or until the server closes. complete commits the file. fail and cancel
 * drop the partial file and any folders this transfer made. Both outcomes end in release, which
 * drops the socket, so only one transfer runs at a time.
 */
#include "downloader.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTcpSocket>

#include <cerrno>

namespace werant::documents {

namespace {

// Large blocks keep the copy cheap per byte; the socket buffers at most a few of them, so memory
// stays flat however large the file and however slow the disk.
constexpr qsizetype blockSize = 1024 * 1024;
constexpr qint64 replyBufferSize = 16 * blockSize;

// Before the header is complete, each read takes at most this many bytes, and a header that
// reaches this size without its blank line is rejected.
constexpr qsizetype headLimit = 64 * 1024;

// Common socket errors get their own Polish messages, and any other error carries the socket's own
// error text.
QString describe(QAbstractSocket::SocketError error, const QString& detail)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("serwer odmówił połączenia");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("nie znaleziono serwera");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("serwer przerwał połączenie");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("serwer nie odpowiada");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("brak połączenia z siecią");
    default:
        return QStringLiteral("błąd sieci (%1)").arg(detail);
    }
}

QString brokenAnswer()
{
    return QStringLiteral("nieprawidłowa odpowiedź serwera");
}

}  // namespace

// One block is allocated here and reused for every read, so a transfer allocates nothing per read.
Downloader::Downloader(QObject* parent) : QObject(parent), block_(blockSize, Qt::Uninitialized) {}

Downloader::~Downloader()
{
    discard();
    release();
}

// With TargetDir "C:/dl/" and no file name given, a URL path "/x/plik.pdf" gives "C:/dl/plik.pdf".
// cleanPath drops the trailing slash before one is added.
QString Downloader::targetFile() const
{
    const QString name = item_.fileName.isEmpty() ? item_.URL.fileName() : item_.fileName;
    return QDir::cleanPath(item_.TargetDir) + u'/' + name;
}

qint64 Downloader::elapsedMs() const
{
    return busy() ? clock_.elapsed() : lastElapsed_;
}

// Returns false only when a transfer is already running. Every field of the previous transfer is
// reset before the socket is made.
bool Downloader::start(const Item& item)
{
    if (busy())
        return false;
    item_ = item;
    received_ = 0;
    total_ = -1;
    createdFolder_.clear();
    file_.reset();
    head_.clear();
    line_.clear();
    headDone_ = false;
    body_ = Body::UntilClose;
    chunk_ = Chunk::Size;
    chunkLeft_ = 0;

    clock_.start();
    lastElapsed_ = 0;
    socket_ = new QTcpSocket(this);
    socket_->setReadBufferSize(replyBufferSize);
    connect(socket_, &QTcpSocket::connected, this, &Downloader::onConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &Downloader::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &Downloader::onDisconnected);
    // A close reported as an error is treated as a close, so the data still waiting is read and an
    // until-close body completes. Errors are ignored once the socket has been released.
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            onDisconnected();
        else if (socket_)
            fail(describe(error, socket_->errorString()));
    });
    emit started();
    // An unsupported address still counts as started: failed is emitted at once, so the caller
    // gets true and one outcome signal.
    if (item_.URL.scheme() != QLatin1String("http") || item_.URL.host().isEmpty()) {
        fail(QStringLiteral("nieobsługiwany adres %1").arg(item_.URL.toDisplayString()));
        return true;
    }
    // The socket is opened unbuffered, which the read loop in onReadyRead relies on. Port 80 is
    // used when the URL names none.
    socket_->connectToHost(item_.URL.host(), quint16(item_.URL.port(80)), QIODevice::ReadWrite | QIODevice::Unbuffered);
    return true;
}

void Downloader::cancel()
{
    if (!busy())
        return;
    discard();
    release();
    emit cancelled();
}

void Downloader::onConnected()
{
    // The request target is the encoded path and query, or "/" when the path is empty. An IPv6
    // host is bracketed, and a port is added only when the URL names one: host ::1 with port 8080
    // gives "[::1]:8080". The identity encoding keeps the body as sent, and closing the connection
    // lets the close end an unmarked body.
    QByteArray target = item_.URL.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (item_.URL.hasQuery())
        target += '?' + item_.URL.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = item_.URL.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (item_.URL.port() >= 0)
        host += ':' + QByteArray::number(item_.URL.port());
    socket_->write("GET " + target + " HTTP/1.1\r\nHost: " + host +
                   "\r\nUser-Agent: WebCopy\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n");
}

// Reads until the socket has nothing left, the transfer ends, or a handler returns false. Progress
// is emitted only when bytes were stored and the transfer is still running.
void Downloader::onReadyRead()
{
    const qint64 before = received_;
    // The socket is unbuffered: each read goes straight to the system, and only a read learns that
    // the server has closed the connection (it then returns -1 and the socket signals nothing).
    while (socket_) {
        const qint64 read = socket_->read(block_.data(), headDone_ ? block_.size() : headLimit);
        if (!socket_ || read == 0)
            break;
        if (read < 0) {
            onClosed();
            break;
        }
        if (!(headDone_ ? consume(block_.constData(), read) : readHead(block_.constData(), read)))
            break;
    }
    if (socket_ && received_ != before)
        emit progress(received_, total_);
}

// Header bytes are collected in head_ until the blank line arrives. An interim 1xx answer is
// dropped and the search runs again, since the final answer may already be there. Any code outside
// 200–299 fails: "HTTP/1.1 404 Not Found" gives "serwer odpowiedział kodem 404 Not Found". The
// target is opened only after a 2xx answer, so an error reply creates no file. Bytes after the
// header go straight to consume.
bool Downloader::readHead(const char* data, qint64 size)
{
    head_.append(data, size);
    for (;;) {
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head_.size() < headLimit)
                return true;
            fail(brokenAnswer());
            return false;
        }
        // Lines are split at '\n'. Each keeps its '\r', which trimmed() removes below.
        const QList<QByteArray> lines = head_.left(end).split('\n');
        const QList<QByteArray> status = lines.front().simplified().split(' ');
        bool numeric = false;
        const int code = status.value(1).toInt(&numeric);
        if (!status.front().startsWith("HTTP/") || !numeric) {
            fail(brokenAnswer());
            return false;
        }
        if (code >= 100 && code < 200) {
            head_.remove(0, end + 4);  // an interim answer; the real one follows
            continue;
        }
        if (code < 200 || code >= 300) {
            const QString phrase = QString::fromLatin1(status.mid(2).join(' '));
            fail(QStringLiteral("serwer odpowiedział kodem %1 %2").arg(code).arg(phrase).trimmed());
            return false;
        }
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower(), value = line.mid(colon + 1).trimmed();
            if (colon <= 0)
                continue;
            if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                body_ = Body::Chunked;
            } else if (name == "content-length") {
                bool valid = false;
                total_ = value.toLongLong(&valid);
                if (!valid || total_ < 0) {
                    fail(brokenAnswer());
                    return false;
                }
            }
        }
        // Chunked transfer wins over any Content-Length, and the total is then unknown (-1), as it
        // is for an until-close body.
        if (body_ == Body::Chunked)
            total_ = -1;
        else
            body_ = total_ >= 0 ? Body::Length : Body::UntilClose;
        headDone_ = true;
        const QByteArray rest = head_.mid(end + 4);
        head_.clear();
        if (!openTarget())
            return false;
        // A zero-length body completes without waiting for more data.
        if (body_ == Body::Length && total_ == 0) {
            complete();
            return false;
        }
        return consume(rest.constData(), rest.size());
    }
}

bool Downloader::consume(const char* data, qint64 size)
{
    switch (body_) {
    case Body::Length: {
        // Bytes past Content-Length are ignored. With total 1000, 900 received and 300 read, 100
        // are stored and the transfer completes.
        const qint64 take = qMin(size, total_ - received_);
        if (!store(data, take))
            return false;
        if (received_ < total_)
            return true;
        complete();
        return false;
    }
    case Body::UntilClose:
        return store(data, size);
    case Body::Chunked:
        return consumeChunked(data, size);
    }
    return false;
}

// A state machine that can stop and resume anywhere in the stream. A line split across reads is
// kept in line_ until its newline arrives. Size lines are hex with optional ";extensions": "1a;x"
// gives 26 data bytes. A size of 0 moves to the trailer, and the first empty trailer line
// completes the file. A line over 4096 bytes fails.
bool Downloader::consumeChunked(const char* data, qint64 size)
{
    qint64 at = 0;
    while (at < size) {
        if (chunk_ == Chunk::Data) {
            const qint64 take = qMin(chunkLeft_, size - at);
            if (!store(data + at, take))
                return false;
            at += take;
            chunkLeft_ -= take;
            if (chunkLeft_ == 0)
                chunk_ = Chunk::DataEnd;
            continue;
        }
        // The other states read one line each: a chunk size, the end of a chunk, a trailer.
        const char* newline = static_cast<const char*>(memchr(data + at, '\n', size_t(size - at)));
        const qint64 end = newline ? newline - data : size;
        line_.append(data + at, end - at);
        at = newline ? end + 1 : size;
        if (line_.size() > 4096) {
            fail(brokenAnswer());
            return false;
        }
        if (!newline)
            break;
        const QByteArray line = line_.trimmed();
        line_.clear();
        if (chunk_ == Chunk::Size) {
            bool valid = false;
            chunkLeft_ =
                line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed().toLongLong(&valid, 16);
            if (!valid || chunkLeft_ < 0) {
                fail(brokenAnswer());
                return false;
            }
            chunk_ = chunkLeft_ == 0 ? Chunk::Trailer : Chunk::Data;
        } else if (chunk_ == Chunk::DataEnd) {
            chunk_ = Chunk::Size;
        } else if (chunk_ == Chunk::Trailer && line.isEmpty()) {
            chunk_ = Chunk::Done;
            complete();
            return false;
        }
    }
    return true;
}

bool Downloader::store(const char* data, qint64 size)
{
    // errno is cleared first, so a nonzero value after a short write comes from this write.
    errno = 0;
    if (size > 0 && file_->write(data, size) != size) {
        // A full disk shows as a short write, which QFile reports as "Unknown error": the system says why.
        const QString reason = errno != 0 ? qt_error_string(errno) : file_->errorString();
        fail(QStringLiteral("nie można zapisać pliku %1: %2").arg(QDir::toNativeSeparators(targetFile()), reason));
        return false;
    }
    received_ += size;
    return true;
}

// The data that arrived before the close is read first, and only then is the close judged.
void Downloader::onDisconnected()
{
    if (!socket_)
        return;
    // What arrived before the close still counts.
    onReadyRead();
    if (socket_)
        onClosed();
}

// Only an until-close body ends well on a close. A short length body reports its counts, such as
// "otrzymano 900 z 1000 bajtów". A close during the header or mid-chunk is a broken connection.
void Downloader::onClosed()
{
    if (headDone_ && body_ == Body::UntilClose)
        return complete();
    if (headDone_ && body_ == Body::Length)
        return fail(QStringLiteral("otrzymano %1 z %2 bajtów").arg(received_).arg(total_));
    fail(QStringLiteral("serwer przerwał połączenie"));
}

// Before mkpath, the topmost missing folder is found, so discard can remove only what this
// transfer made. For TargetDir a/b/c where only a exists, missing ends as a/b. It is recorded only
// once mkpath succeeds.
bool Downloader::openTarget()
{
    const QString folder = QDir::cleanPath(item_.TargetDir);
    QString missing;
    for (QString path = folder; !path.isEmpty() && !QFileInfo::exists(path);) {
        missing = path;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("nie można utworzyć folderu %1").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    createdFolder_ = missing;
    file_ = std::make_unique<QSaveFile>(targetFile());
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(QStringLiteral("nie można zapisać pliku %1: %2")
                 .arg(QDir::toNativeSeparators(targetFile()), file_->errorString()));
        return false;
    }
    return true;
}

// The commit puts the written file in place of the target. On failure file_ is reset first, so
// fail's discard does not cancel it again, but createdFolder_ is kept, so the new folders are
// removed. On success it is cleared, so a later discard keeps the folders.
void Downloader::complete()
{
    if (!file_->commit()) {
        const QString reason = file_->errorString();
        file_.reset();
        return fail(
            QStringLiteral("nie można zapisać pliku %1: %2").arg(QDir::toNativeSeparators(targetFile()), reason));
    }
    file_.reset();
    createdFolder_.clear();
    release();
    emit finished();
}

// The partial file and the socket are dropped before failed is emitted.
void Downloader::fail(const QString& reason)
{
    discard();
    release();
    emit failed(reason);
}

// Cancelling the save file leaves any file already at the target as it was.
void Downloader::discard()
{
    if (file_) {
        file_->cancelWriting();
        file_.reset();
    }
    if (createdFolder_.isEmpty())
        return;
    // Only folders this transfer made, and only while they are empty.
    QDir dir;
    // Walks up from the target folder and removes each folder while it is empty. It stops at the
    // recorded topmost one or at the first folder that cannot be removed: for a/b/c with a/b
    // recorded, it removes a/b/c, then a/b.
    for (QString path = QDir::cleanPath(item_.TargetDir);; path = QFileInfo(path).path()) {
        if (!dir.rmdir(path) || path == createdFolder_)
            break;
    }
    createdFolder_.clear();
}

// The elapsed time is kept for elapsedMs. The socket's signals are cut from this object before
// abort, so aborting calls no handler here. The socket is deleted later, since this may run inside
// one of its own signals.
void Downloader::release()
{
    if (!socket_)
        return;
    lastElapsed_ = clock_.elapsed();
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

}  // namespace werant::documents
