// The update component (WebUpdate1): fetches and checks the edition's update list, downloads the files
// it names into a staging folder while hashing them, installs them, and reports every step as a status
// line (also appended to its log file). It needs no window; the wizard drives it.
#pragma once

#include "installer.h"
#include "platform/http_client.h"
#include "update_list.h"

#include <QObject>
#include <QUrl>

namespace werant::update {

struct WebUpdateSettings {
    QUrl url;  // the update list
    QString agent = QStringLiteral("TWebUpdate");
    QString dateFormat = QStringLiteral("dd/mm/yyyy");
    QString timeFormat = QStringLiteral("hh:nn");
    bool logging = true;
    QString logFileName = QStringLiteral("WUPDATE.LOG");
    QString logFolder;  // the user's documents folder; the temporary folder while that is not there
};

class WebUpdate : public QObject {
    Q_OBJECT
public:
    enum StatusCode {
        Connecting = 1,
        ListReceived,
        ListRefused,
        CannotConnect,
        NoNewVersion,
        NewVersion,
        DownloadingFile,
        FileReceived,
        DownloadFailed,
        DownloadCancelled,
        Installed,
        InstallFailed,
        CannotCheck,
    };

    // `installedVersion` is compared with the list's; `publicKey` checks the list's signature.
    WebUpdate(QString programFolder, QString installedVersion, QByteArray publicKey, QObject* parent = nullptr);
    ~WebUpdate() override;
    Q_DISABLE_COPY_MOVE(WebUpdate)

    WebUpdateSettings& settings() { return settings_; }
    void setPublicKey(const QByteArray& publicKey) { publicKey_ = publicKey; }
    QString installedVersion() const { return installedVersion_; }
    QString logFilePath() const;

    // Fetches the list at settings().url: listReceived() or cannotConnect() or listRefused() follows;
    // without a public key nothing is fetched and cannotCheck() follows at once.
    void fetchList();
    const UpdateList& list() const { return list_; }
    bool newerVersion() const;

    // Downloads the list's files into staging: downloadFinished() or downloadFailed() follows.
    void download();
    void cancel();
    // Puts the downloaded files in place; throws werant::Error with everything as it was on failure.
    void install();
    // What runs before an install replaces files (Installer::setBeforeReplacing).
    void setBeforeReplacing(std::function<void()> step) { installer_.setBeforeReplacing(std::move(step)); }

signals:
    void status(const QString& text, int statusCode, int errorCode);
    void listReceived();
    // This build has no key to check a list's signature with, so it accepts no list.
    void cannotCheck(const QString& reason);
    void cannotConnect(const QString& reason);
    void listRefused(const QString& reason);
    void fileProgress(qint64 received, qint64 total);
    void totalProgress(qint64 received, qint64 total);
    void downloadFinished();
    void downloadFailed(const QString& reason);

private:
    enum class Fetching { Nothing, List, File };

    platform::HttpGet::Options requestOptions(qint64 sizeLimit) const;
    void report(const QString& text, StatusCode code, int errorCode = 0);
    void listFinished();
    void listFailed(const QString& reason);
    void downloadNext();
    void fileData(qint64 received);
    void fileFinished();
    void fileFailed(const QString& reason);
    void failDownload(const QString& reason, StatusCode code = DownloadFailed);

    WebUpdateSettings settings_;
    QString installedVersion_;
    QByteArray publicKey_;
    Installer installer_;
    platform::HttpGet http_;
    Fetching fetching_ = Fetching::Nothing;
    UpdateList list_;

    int index_ = 0;
    qint64 totalReceived_ = 0;
    qint64 totalSize_ = 0;
};

}  // namespace werant::update
