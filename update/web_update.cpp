#include "web_update.h"

#include "common/error.h"

#include <QDateTime>
#include <QDir>
#include <QNetworkReply>
#include <QStandardPaths>

#include <cerrno>

namespace werant::update {

namespace {

// An update list is a few kilobytes; anything far larger is not one.
constexpr qint64 largestList = 4 * 1024 * 1024;
constexpr int transferTimeoutMs = 30000;

QString defaultLogFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::tempPath() : documents;
}

QString networkError(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status != 200)
        return QStringLiteral("HTTP %1").arg(status);
    return reply->errorString();
}

}  // namespace

WebUpdate::WebUpdate(QString programFolder, QString installedVersion, QByteArray publicKey, QObject* parent)
    : QObject(parent),
      installedVersion_(std::move(installedVersion)),
      publicKey_(std::move(publicKey)),
      installer_(std::move(programFolder))
{
    settings_.logFolder = defaultLogFolder();
}

WebUpdate::~WebUpdate()
{
    dropReply();
}

QString WebUpdate::logFilePath() const
{
    return QDir(settings_.logFolder).filePath(settings_.logFileName);
}

QNetworkReply* WebUpdate::get(const QUrl& address)
{
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, settings_.agent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(transferTimeoutMs);
    return network_.get(request);
}

void WebUpdate::report(const QString& text, StatusCode code, int errorCode)
{
    if (settings_.logging) {
        // The log is a diagnostic aid: a line that cannot be written costs nothing else.
        QFile log(logFilePath());
        if (log.open(QIODevice::Append | QIODevice::Text))
            log.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text + u'\n')
                          .toUtf8());
    }
    emit status(text, code, errorCode);
}

void WebUpdate::dropReply()
{
    if (!reply_)
        return;
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
    reply_ = nullptr;
}

void WebUpdate::fetchList()
{
    dropReply();
    list_ = {};
    report(QStringLiteral("Łączenie z %1").arg(settings_.url.toDisplayString()), Connecting);
    reply_ = get(settings_.url);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received) {
        if (received <= largestList)
            return;
        dropReply();
        const QString reason = QStringLiteral("Lista aktualizacji jest za duża");
        report(reason, ListRefused);
        emit listRefused(reason);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { listFinished(reply); });
}

void WebUpdate::listFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    reply_ = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        const QString reason = networkError(reply);
        report(QStringLiteral("Brak listy aktualizacji: %1").arg(reason), CannotConnect, reply->error());
        emit cannotConnect(reason);
        return;
    }
    try {
        list_ = UpdateList::parse(reply->readAll(), publicKey_, settings_.url.fileName(), settings_.dateFormat,
                                  settings_.timeFormat);
    } catch (const Error& error) {
        list_ = {};
        report(error.message(), ListRefused);
        emit listRefused(error.message());
        return;
    }
    report(QStringLiteral("Lista aktualizacji: wersja %1, plików %2").arg(list_.version).arg(list_.files.size()),
           ListReceived);
    if (newerVersion())
        report(QStringLiteral("Nowa wersja %1 (zainstalowana %2)").arg(list_.version, installedVersion_), NewVersion);
    else
        report(QStringLiteral("Zainstalowana wersja %1 jest aktualna").arg(installedVersion_), NoNewVersion);
    emit listReceived();
}

bool WebUpdate::newerVersion() const
{
    return !list_.version.isEmpty() && compareVersions(list_.version, installedVersion_) > 0;
}

void WebUpdate::download()
{
    dropReply();
    try {
        installer_.prepareStaging();
    } catch (const Error& error) {
        return failDownload(error.message());
    }
    index_ = 0;
    totalReceived_ = 0;
    totalSize_ = 0;
    for (const UpdateFile& file : list_.files)
        totalSize_ += file.size;
    downloadNext();
}

void WebUpdate::downloadNext()
{
    if (index_ == list_.files.size()) {
        emit downloadFinished();
        return;
    }
    const UpdateFile& file = list_.files[index_];
    output_ = std::make_unique<QFile>(installer_.stagedPath(index_));
    if (!output_->open(QIODevice::WriteOnly))
        return failDownload(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(output_->fileName(), output_->errorString()));
    hash_ = std::make_unique<signing::Sha256>();
    received_ = 0;
    QUrl relative;
    relative.setPath(file.name, QUrl::DecodedMode);
    const QUrl address = settings_.url.resolved(relative);
    report(QStringLiteral("Pobieranie %1").arg(address.toDisplayString()), DownloadingFile);
    emit fileProgress(0, file.size);
    reply_ = get(address);
    connect(reply_, &QNetworkReply::readyRead, this, &WebUpdate::fileData);
    connect(reply_, &QNetworkReply::finished, this, &WebUpdate::fileFinished);
}

void WebUpdate::fileData()
{
    const UpdateFile& file = list_.files[index_];
    const QByteArray data = reply_->readAll();
    received_ += data.size();
    if (received_ > file.size)
        return failDownload(QStringLiteral("Plik %1 jest większy niż podaje lista").arg(file.name));
    errno = 0;
    if (output_->write(data) != data.size()) {
        // A full disk shows as a short write, which QFile reports as "Unknown error": the system says why.
        const QString reason = errno != 0 ? qt_error_string(errno) : output_->errorString();
        return failDownload(QStringLiteral("Nie można zapisać pliku %1: %2").arg(output_->fileName(), reason));
    }
    hash_->add(data);
    emit fileProgress(received_, file.size);
    emit totalProgress(totalReceived_ + received_, totalSize_);
}

void WebUpdate::fileFinished()
{
    const UpdateFile& file = list_.files[index_];
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply_->error() != QNetworkReply::NoError || status != 200)
        return failDownload(QStringLiteral("Nie pobrano pliku %1: %2").arg(file.name, networkError(reply_)));
    fileData();
    if (!reply_)
        return;
    reply_->deleteLater();
    reply_ = nullptr;
    if (!output_->flush())
        return failDownload(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(output_->fileName(), output_->errorString()));
    output_->close();
    if (received_ != file.size)
        return failDownload(QStringLiteral("Plik %1 jest niepełny").arg(file.name));
    if (hash_->result() != file.sha256)
        return failDownload(QStringLiteral("Plik %1 ma inny skrót SHA-256 niż podaje lista").arg(file.name));
    totalReceived_ += file.size;
    report(QStringLiteral("Pobrano %1").arg(file.name), FileReceived);
    ++index_;
    downloadNext();
}

void WebUpdate::failDownload(const QString& reason, StatusCode code)
{
    dropReply();
    output_.reset();
    installer_.removeStaging();
    report(reason, code);
    emit downloadFailed(reason);
}

void WebUpdate::cancel()
{
    if (reply_)
        failDownload(QStringLiteral("Pobieranie przerwane"), DownloadCancelled);
}

void WebUpdate::install()
{
    try {
        installer_.install(list_.files, installedVersion_);
    } catch (const Error& error) {
        report(error.message(), InstallFailed);
        throw;
    }
    report(QStringLiteral("Zainstalowano wersję %1").arg(list_.version), Installed);
}

}  // namespace werant::update
