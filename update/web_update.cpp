/*
 * Drives one update run over HTTP. fetchList gets and parses the signed list, download fetches its
 * files one at a time into the installer's staging folder, and install hands them to the
 * installer. All transfers share one HttpGet, and fetching_ tells which transfer its finished,
 * failed and progress signals belong to. So fetching_ is set before each request and reset to
 * Nothing when a transfer ends. index_ walks the list's files, while totalReceived_ and totalSize_
 * feed overall progress; every step is reported through report, which writes the log line before
 * emitting status.
 */
#include "web_update.h"

#include "common/error.h"
#include "common/guard.h"
#include "common/regular_file.h"
#include "signing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace werant::update {

namespace {

// An update list is a few kilobytes; anything far larger is not one.
constexpr qint64 largestList = 4 * 1024 * 1024;
// The update server must keep sending: a transfer with nothing arriving for this long fails.
constexpr int stallSeconds = 30;

// Appends `line` to the log at `path`. The log is a diagnostic aid: a line that cannot be written costs
// nothing else. In the shared temporary folder anyone may have put something at its name first, so a
// link there is never followed and only a regular file of this user's is appended to.
void appendToLog(const QString& path, const QByteArray& line)
{
    // A negative descriptor means nothing was opened, so the line is simply dropped.
    const int descriptor = RegularFile::openForAppend(path, 0600);
    if (descriptor < 0)
        return;
    QFile log;
    struct stat status {};
    // The owner check refuses a file someone else created at that name; on any refusal the
    // descriptor is closed here because the QFile does not own it yet.
    if (::fstat(descriptor, &status) != 0 || status.st_uid != ::geteuid() ||
        !log.open(descriptor, QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return;
    }
    // Opened with AutoCloseHandle, the QFile closes the descriptor when it goes out of scope.
    log.write(line);
}

QString capitalised(const QString& text)
{
    // Only the first character is raised: "brak miejsca" becomes "Brak miejsca"; an empty text
    // stays empty.
    return text.left(1).toUpper() + text.mid(1);
}

}  // namespace

WebUpdate::WebUpdate(QString programFolder, QString installedVersion, QByteArray publicKey, QObject* parent)
    : QObject(parent),
      installedVersion_(std::move(installedVersion)),
      publicKey_(std::move(publicKey)),
      installer_(std::move(programFolder))
{
    // Only the starting log folder; settings() may change it before the first report.
    settings_.logFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    connect(&http_, &platform::HttpGet::progress, this, [this](qint64 received) {
        // Progress is relayed only during a file transfer, not while the list is fetched.
        if (fetching_ == Fetching::File)
            fileData(received);
    });
    connect(&http_, &platform::HttpGet::finished, this, guarded([this] {
        if (fetching_ == Fetching::List)
            listFinished();
        else if (fetching_ == Fetching::File)
            fileFinished();
    }));
    connect(&http_, &platform::HttpGet::failed, this, guarded([this](const QString& reason) {
        if (fetching_ == Fetching::List)
            listFailed(reason);
        else if (fetching_ == Fetching::File)
            fileFailed(reason);
    }));
}

WebUpdate::~WebUpdate() = default;

QString WebUpdate::logFilePath() const
{
    // A documents folder that was never made is as good as none: the log goes to the temporary folder.
    const QString folder = QFileInfo(settings_.logFolder).isDir() ? settings_.logFolder : QDir::tempPath();
    // With default settings this is WUPDATE.LOG in the documents folder.
    return QDir(folder).filePath(settings_.logFileName);
}

platform::HttpGet::Options WebUpdate::requestOptions(qint64 sizeLimit) const
{
    // The size limit makes HttpGet stop with Failure::TooLarge once more arrives than the limit
    // allows.
    return {settings_.agent.toUtf8(), sizeLimit, stallSeconds};
}

void WebUpdate::report(const QString& text, StatusCode code, int errorCode)
{
    // Each log line starts with the local time in the yyyy-MM-dd HH:mm:ss format and a space.
    if (settings_.logging)
        appendToLog(
            logFilePath(),
            (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text + u'\n').toUtf8());
    emit status(text, code, errorCode);
}

void WebUpdate::fetchList()
{
    // Cancelled and cleared first, so a transfer still running cannot deliver into this fetch and
    // a failed fetch leaves no earlier list behind.
    http_.cancel();
    list_ = {};
    if (publicKey_.isEmpty()) {
        const QString reason = QStringLiteral(
            "Ta wersja programu nie może sprawdzać aktualizacji: nie ma klucza do sprawdzania podpisu listy "
            "aktualizacji.");
        report(reason, CannotCheck);
        emit cannotCheck(reason);
        return;
    }
    report(QStringLiteral("Łączenie z %1").arg(settings_.url.toDisplayString()), Connecting);
    // Set before the request so that the signals it raises reach listFinished or listFailed.
    fetching_ = Fetching::List;
    http_.toMemory(settings_.url, requestOptions(largestList));
}

void WebUpdate::listFailed(const QString& reason)
{
    fetching_ = Fetching::Nothing;
    // An oversized list counts as refused rather than as a connection problem; only the other
    // failures carry the HTTP status.
    if (http_.failure() == platform::HttpGet::Failure::TooLarge) {
        const QString refused = QStringLiteral("Lista aktualizacji jest za duża");
        report(refused, ListRefused);
        emit listRefused(refused);
        return;
    }
    report(QStringLiteral("Brak listy aktualizacji: %1").arg(reason), CannotConnect, http_.status());
    emit cannotConnect(reason);
}

void WebUpdate::listFinished()
{
    fetching_ = Fetching::Nothing;
    try {
        // The expected list name is the last part of the URL's path, so each edition accepts only
        // a list signed under its own file name.
        list_ = UpdateList::parse(http_.body(), publicKey_, settings_.url.fileName(), settings_.dateFormat,
                                  settings_.timeFormat);
    } catch (const Error& error) {
        // Cleared so that a refused list's version and files are never used.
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
    // An empty version, as after a failed or refused fetch, never counts as newer.
    return !list_.version.isEmpty() && compareVersions(list_.version, installedVersion_) > 0;
}

void WebUpdate::download()
{
    http_.cancel();
    try {
        // Staging is prepared before any request, and if that fails nothing is fetched.
        installer_.prepareStaging();
    } catch (const Error& error) {
        return failDownload(error.message());
    }
    index_ = 0;
    totalReceived_ = 0;
    totalSize_ = 0;
    // The sum of the listed sizes is the total that totalProgress reports against.
    for (const UpdateFile& file : list_.files)
        totalSize_ += file.size;
    downloadNext();
}

void WebUpdate::downloadNext()
{
    // Reached after the last file passes its checks, or at once when the list has no files.
    if (index_ == list_.files.size()) {
        fetching_ = Fetching::Nothing;
        emit downloadFinished();
        return;
    }
    const UpdateFile& file = list_.files[index_];
    QUrl relative;
    // The name is set decoded, so a '%' in it is taken literally; resolving against the list's URL
    // puts the file beside the list, so ".../selupt.txt" with "bin/a.dll" gives ".../bin/a.dll".
    relative.setPath(file.name, QUrl::DecodedMode);
    const QUrl address = settings_.url.resolved(relative);
    report(QStringLiteral("Pobieranie %1").arg(address.toDisplayString()), DownloadingFile);
    emit fileProgress(0, file.size);
    fetching_ = Fetching::File;
    // Each file goes to its own staged path by index, and its listed size is also the transfer's
    // size limit.
    http_.toFile(address, installer_.stagedPath(index_), installer_.stagingFolder(), requestOptions(file.size));
}

void WebUpdate::fileData(qint64 received)
{
    emit fileProgress(received, list_.files[index_].size);
    // Bytes of the files already checked are added to those of the current one.
    emit totalProgress(totalReceived_ + received, totalSize_);
}

void WebUpdate::fileFailed(const QString& reason)
{
    const UpdateFile& file = list_.files[index_];
    switch (http_.failure()) {
    case platform::HttpGet::Failure::TooLarge:
        return failDownload(QStringLiteral("Plik %1 jest większy niż podaje lista").arg(file.name));
    case platform::HttpGet::Failure::Status:
        // Any other HTTP status falls through to the general message with the reason.
        if (http_.status() == 404)
            return failDownload(QStringLiteral("Nie ma pliku %1 na serwerze (404)").arg(file.name));
        break;
    case platform::HttpGet::Failure::Disk:
        // A disk failure's reason is already a full sentence and is only capitalised here.
        return failDownload(capitalised(reason));
    default:
        break;
    }
    failDownload(QStringLiteral("Nie pobrano pliku %1: %2").arg(file.name, reason));
}

void WebUpdate::fileFinished()
{
    const UpdateFile& file = list_.files[index_];
    // A short file ends without an error from HttpGet, so its length is checked here; a longer one
    // was already stopped by the size limit.
    if (http_.received() != file.size)
        return failDownload(QStringLiteral("Plik %1 jest niepełny").arg(file.name));
    QByteArray digest;
    try {
        // The hash is taken from the staged file on disk, so the bytes checked are the ones the
        // installer will use.
        digest = signing::sha256File(installer_.stagedPath(index_));
    } catch (const Error& error) {
        return failDownload(error.message());
    }
    if (digest != file.sha256)
        return failDownload(QStringLiteral("Plik %1 ma inny skrót SHA-256 niż podaje lista").arg(file.name));
    totalReceived_ += file.size;
    emit fileProgress(file.size, file.size);
    emit totalProgress(totalReceived_, totalSize_);
    report(QStringLiteral("Pobrano %1").arg(file.name), FileReceived);
    // Moving on from inside the finished handler chains the files one after another until
    // downloadNext reaches the end.
    ++index_;
    downloadNext();
}

void WebUpdate::failDownload(const QString& reason, StatusCode code)
{
    // Cancelled and reset before reporting so no later signal from this transfer reaches the file
    // handlers; removing staging discards any partial files.
    http_.cancel();
    fetching_ = Fetching::Nothing;
    installer_.removeStaging();
    report(reason, code);
    emit downloadFailed(reason);
}

void WebUpdate::cancel()
{
    // With no transfer running there is nothing to stop and no signal follows.
    if (http_.busy())
        failDownload(QStringLiteral("Pobieranie przerwane"), DownloadCancelled);
}

void WebUpdate::install()
{
    try {
        installer_.install(list_.files, installedVersion_);
    } catch (const Error& error) {
        report(error.message(), InstallFailed);
        // Rethrown after reporting, so the caller still decides what the failure means.
        throw;
    }
    report(QStringLiteral("Zainstalowano wersję %1").arg(list_.version), Installed);
}

}  // namespace werant::update
