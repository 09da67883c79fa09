#include "downloader.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace werant::documents {

namespace {

// Large blocks keep the copy cheap per byte; the reply buffers at most a few of them, so memory
// stays flat however large the file and however slow the disk.
constexpr qsizetype blockSize = 1024 * 1024;
constexpr qint64 replyBufferSize = 4 * blockSize;

QString describe(QNetworkReply::NetworkError error, const QString& detail)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("serwer odmówił połączenia");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("nie znaleziono serwera");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("serwer przerwał połączenie");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("serwer nie odpowiada");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("brak połączenia z siecią");
    default:
        return QStringLiteral("błąd sieci (%1)").arg(detail);
    }
}

}  // namespace

Downloader::Downloader(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)), block_(blockSize, Qt::Uninitialized)
{}

Downloader::~Downloader()
{
    discard();
    release();
}

QString Downloader::targetFile() const
{
    const QString name = item_.fileName.isEmpty() ? item_.URL.fileName() : item_.fileName;
    return QDir::cleanPath(item_.TargetDir) + u'/' + name;
}

qint64 Downloader::elapsedMs() const
{
    return busy() ? clock_.elapsed() : lastElapsed_;
}

bool Downloader::start(const Item& item)
{
    if (busy())
        return false;
    item_ = item;
    received_ = 0;
    total_ = -1;
    failed_ = false;
    createdFolder_.clear();
    file_.reset();

    QNetworkRequest request(item_.URL);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("WebCopy"));
    // The body is stored byte for byte; a compressed answer would not match its Content-Length.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(0);

    clock_.start();
    lastElapsed_ = 0;
    reply_ = network_->get(request);
    reply_->setReadBufferSize(replyBufferSize);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &Downloader::onMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &Downloader::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &Downloader::onFinished);
    emit started();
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

void Downloader::onMetaData()
{
    if (file_ || failed_ || !reply_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    if (status.toInt() >= 300 || status.toInt() < 200) {
        const QString phrase = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return fail(QStringLiteral("serwer odpowiedział kodem %1 %2").arg(status.toInt()).arg(phrase).trimmed());
    }
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    total_ = length.isValid() ? length.toLongLong() : -1;
    openTarget();
}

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
    if (!file_->open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("nie można zapisać pliku %1: %2")
                 .arg(QDir::toNativeSeparators(targetFile()), file_->errorString()));
        return false;
    }
    return true;
}

void Downloader::onReadyRead()
{
    if (!file_) {
        onMetaData();
        if (!file_)
            return;
    }
    drain();
}

void Downloader::drain()
{
    bool moved = false;
    while (reply_ && file_ && reply_->bytesAvailable() > 0) {
        const qint64 read = reply_->read(block_.data(), block_.size());
        if (read <= 0)
            break;
        if (file_->write(block_.constData(), read) != read)
            return fail(QStringLiteral("nie można zapisać pliku %1: %2")
                            .arg(QDir::toNativeSeparators(targetFile()), file_->errorString()));
        received_ += read;
        moved = true;
    }
    if (moved)
        emit progress(received_, total_);
}

void Downloader::onFinished()
{
    if (!reply_ || failed_)
        return;
    if (reply_->error() != QNetworkReply::NoError) {
        // A status of 300 or more also ends here with an error; report the status, it says more.
        onMetaData();
        if (!failed_)
            fail(describe(reply_->error(), reply_->errorString()));
        return;
    }
    if (!file_) {
        onMetaData();
        if (!file_) {
            if (!failed_)
                fail(QStringLiteral("serwer nie przysłał odpowiedzi"));
            return;
        }
    }
    drain();
    if (failed_)
        return;
    if (total_ >= 0 && received_ != total_)
        return fail(QStringLiteral("otrzymano %1 z %2 bajtów").arg(received_).arg(total_));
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

void Downloader::fail(const QString& reason)
{
    failed_ = true;
    discard();
    release();
    emit failed(reason);
}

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
    for (QString path = QDir::cleanPath(item_.TargetDir);; path = QFileInfo(path).path()) {
        if (!dir.rmdir(path) || path == createdFolder_)
            break;
    }
    createdFolder_.clear();
}

void Downloader::release()
{
    if (reply_) {
        lastElapsed_ = clock_.elapsed();
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
}

}  // namespace werant::documents
