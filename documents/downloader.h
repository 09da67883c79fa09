// The file downloader `WebCopy1`: fetches one address with a plain GET into a file, one transfer at a
// time. The body goes to a temporary file beside the target and takes the target's name only when
// all of it has arrived, so a failed or cancelled transfer leaves nothing behind.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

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

    bool busy() const { return reply_ != nullptr; }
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
    void onMetaData();
    void onReadyRead();
    void onFinished();
    bool openTarget();
    void drain();
    void fail(const QString& reason);
    void discard();
    void release();

    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    std::unique_ptr<QSaveFile> file_;
    QByteArray block_;
    Item item_;
    QString createdFolder_;  // the outermost folder this transfer created; removed again if empty
    qint64 received_ = 0;
    qint64 total_ = -1;
    QElapsedTimer clock_;
    qint64 lastElapsed_ = 0;
    bool failed_ = false;
};

}  // namespace werant::documents
