// The file downloader `WebCopy1`: fetches one address with a plain GET into a file, one transfer at a
// time. The body goes to a temporary file beside the target and takes the target's name only when
// all of it has arrived, so a failed or cancelled transfer leaves nothing behind. It speaks HTTP/1.1
// over a socket of its own on the calling thread: QNetworkAccessManager hands every block across
// threads and reaches about a third of the loopback rate curl gets on the same file.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QSaveFile;
class QTcpSocket;

namespace werant::documents {

class Downloader : public QObject {
    Q_OBJECT
public:
    // The single transfer item: what to fetch and where to put it.
    struct Item {
        QUrl URL;
        QString TargetDir;
        QString fileName;  // the name in TargetDir; empty: the address's last path segment
    };

    explicit Downloader(QObject* parent = nullptr);
    ~Downloader() override;
    Q_DISABLE_COPY_MOVE(Downloader)

    // Starts fetching `item` and returns at once. While a transfer runs a new one is refused (false)
    // and the running one goes on undisturbed.
    bool start(const Item& item);
    // Stops the running transfer and removes what it wrote; no-op when idle.
    void cancel();

    bool busy() const { return socket_ != nullptr; }
    const Item& item() const { return item_; }
    // Full path of the file the current (or last) transfer writes.
    QString targetFile() const;
    qint64 received() const { return received_; }
    qint64 total() const { return total_; }  // -1 while unknown
    qint64 elapsedMs() const;

signals:
    void started();
    void progress(qint64 received, qint64 total);
    void finished();
    // `reason` in Polish, for the progress window.
    void failed(const QString& reason);
    void cancelled();

private:
    enum class Body { Length, UntilClose, Chunked };
    enum class Chunk { Size, Data, DataEnd, Trailer, Done };

    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onClosed();
    bool readHead(const char* data, qint64 size);
    bool consume(const char* data, qint64 size);
    bool consumeChunked(const char* data, qint64 size);
    bool store(const char* data, qint64 size);
    bool openTarget();
    void complete();
    void fail(const QString& reason);
    void discard();
    void release();

    QTcpSocket* socket_ = nullptr;
    std::unique_ptr<QSaveFile> file_;
    QByteArray block_;
    QByteArray head_;  // the answer's status line and headers while they arrive
    QByteArray line_;  // a chunk-size or trailer line while it arrives
    Item item_;
    QString createdFolder_;  // the outermost folder this transfer created; removed again if empty
    Body body_ = Body::UntilClose;
    Chunk chunk_ = Chunk::Size;
    qint64 chunkLeft_ = 0;
    bool headDone_ = false;
    qint64 received_ = 0;
    qint64 total_ = -1;
    QElapsedTimer clock_;
    qint64 lastElapsed_ = 0;
};

}  // namespace werant::documents
