// The file downloader `WebCopy1`: fetches one address with a plain GET into a file, one transfer at a
// time, through the program's HTTP client. The file lands below the downloads folder and nowhere else,
// and takes its name only when all of it has arrived, so a failed or cancelled transfer leaves nothing.
#pragma once

#include "platform/http_client.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

namespace werant::documents {

class Downloader : public QObject {
    Q_OBJECT
public:
    // The single transfer item: what to fetch and where to put it.
    struct Item {
        QUrl URL;
        QString TargetDir;
        QString fileName;  // the name in TargetDir; empty: the address's last path segment
        QString root;      // the folder nothing may be written outside of; empty: TargetDir itself
    };

    explicit Downloader(QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(Downloader)

    // Starts fetching `item` and returns at once. While a transfer runs a new one is refused (false)
    // and the running one goes on undisturbed.
    bool start(const Item& item);
    // Stops the running transfer and removes what it wrote; no-op when idle.
    void cancel();

    bool busy() const { return http_.busy(); }
    const Item& item() const { return item_; }
    // Full path of the file the current (or last) transfer writes.
    QString targetFile() const;
    qint64 received() const { return http_.received(); }
    qint64 total() const { return http_.total(); }  // -1 while unknown
    qint64 elapsedMs() const;

signals:
    void started();
    void progress(qint64 received, qint64 total);
    void finished();
    // `reason` in Polish, for the progress window.
    void failed(const QString& reason);
    void cancelled();

private:
    void stopClock();

    platform::HttpGet http_;
    Item item_;
    QElapsedTimer clock_;
    qint64 lastElapsed_ = 0;
};

}  // namespace werant::documents
