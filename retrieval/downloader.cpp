/*
 * Wraps one platform::HttpGet with a clock. start records the item, starts the clock and hands the
 * address, target path and confining folder to the client. Progress is forwarded unchanged.
 * Finished, failed and cancel each freeze the elapsed time through stopClock before emitting, so
 * elapsedMs keeps the last transfer's duration once busy() is false.
 */
#include "downloader.h"

#include <QDir>

namespace werant::documents {

Downloader::Downloader(QObject* parent) : QObject(parent)
{
    connect(&http_, &platform::HttpGet::progress, this, &Downloader::progress);
    connect(&http_, &platform::HttpGet::finished, this, [this] {
        stopClock();
        emit finished();
    });
    connect(&http_, &platform::HttpGet::failed, this, [this](const QString& reason) {
        stopClock();
        emit failed(reason);
    });
}

QString Downloader::targetFile() const
{
    const QString name = item_.fileName.isEmpty() ? item_.URL.fileName() : item_.fileName;
    return QDir::cleanPath(item_.TargetDir) + u'/' + name;
}

qint64 Downloader::elapsedMs() const
{
    // While running, the live clock is read. Afterwards callers get the value stopClock froze, so
    // a finished transfer's time stops growing.
    return busy() ? clock_.elapsed() : lastElapsed_;
}

bool Downloader::start(const Item& item)
{
    if (busy())
        return false;
    item_ = item;
    clock_.start();
    lastElapsed_ = 0;
    // The user agent is the downloader's name; there is no time-out of its own.
    http_.toFile(item_.URL, targetFile(), item_.root.isEmpty() ? item_.TargetDir : item_.root,
                 {QByteArrayLiteral("WebCopy")});
    emit started();
    return true;
}

void Downloader::cancel()
{
    if (!busy())
        return;
    http_.cancel();
    stopClock();
    emit cancelled();
}

void Downloader::stopClock()
{
    lastElapsed_ = clock_.elapsed();
}

}  // namespace werant::documents
