// The program's one HTTP client, on libcurl: a GET into a file or into memory. It runs on the event loop
// of the thread that made it (curl's multi interface driven by socket notifiers and a timer), so the
// window stays responsive and every signal arrives on that thread; a file is written by a thread of its
// own, so a slow disk does not hold the window either. Only a complete "200" answer
// succeeds: any other status (redirects are not followed), a body cut short, conflicting lengths, an
// encoding that was not asked for or a malformed answer fails with a Polish reason and leaves nothing.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace werant::platform {

class HttpGet : public QObject {
    Q_OBJECT
public:
    struct Options {
        QByteArray userAgent;
        qint64 sizeLimit = -1;                 // a longer body fails with Failure::TooLarge; -1: no limit
        int stallSeconds = 0;                  // fails when nothing arrives for this long; 0: no time-out of its own
        qint64 writeAhead = 32 * 1024 * 1024;  // received bytes not yet on disk before the transfer pauses
    };

    enum class Failure {
        None,
        Network,    // no connection, or the connection broke off
        Status,     // an answer other than 200; status() holds it
        Malformed,  // an answer that breaks HTTP or carries what was not asked for
        TooLarge,
        Disk,  // the file or its folder could not be written
    };

    explicit HttpGet(QObject* parent = nullptr);
    // Cancels a running transfer.
    ~HttpGet() override;
    Q_DISABLE_COPY_MOVE(HttpGet)

    // Fetches `url` into the file `target`, which must lie below the folder `root` (see ConfinedFolder).
    // The body goes to a temporary file beside the target, made durable and renamed to the target's
    // name only when all of it has arrived; a file or link of that name is replaced, never written
    // through. Folders are created only once the answer is known to be good.
    void toFile(const QUrl& url, const QString& target, const QString& root, const Options& options);
    // Fetches `url` into memory; body() holds it once finished() has come.
    void toMemory(const QUrl& url, const Options& options);
    // Stops the running transfer and removes what it wrote; no signal follows. No-op when idle.
    void cancel();

    bool busy() const;
    qint64 received() const;
    qint64 total() const;  // -1 while unknown
    int status() const;    // status of the last answer, 0 before one arrived
    Failure failure() const;
    const QByteArray& body() const;

signals:
    void progress(qint64 received, qint64 total);
    void finished();
    // `reason` in Polish; failure() says what kind.
    void failed(const QString& reason);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace werant::platform
