/*
 * Runs HTTP GET transfers with libcurl's multi socket interface, driven by Qt's event loop. curl's
 * socket callback makes a QSocketNotifier per socket and direction, and its timer callback arms a
 * QTimer. Both lead to act(), which lets curl proceed and picks up the finished transfer.
 * readHeadLine checks each header line, and the body goes to memory or to a FileSink. done()
 * settles the outcome. A file transfer ends only when the sink's synced() event comes back on this
 * thread. The generation counter makes events from a cancelled transfer's sink be ignored.
 */
#include "http_client.h"

#include "common/error.h"
#include "curl_library.h"
#include "file_sink.h"
#include "http_head.h"

#include <QDir>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <map>

namespace werant::platform {

namespace {

constexpr long connectTimeoutSeconds = 30;

HttpGet::Failure failureOf(HeadCheck::Fault fault)
{
    switch (fault) {
    case HeadCheck::Fault::None:
        return HttpGet::Failure::None;
    case HeadCheck::Fault::Status:
        return HttpGet::Failure::Status;
    case HeadCheck::Fault::TooLarge:
        return HttpGet::Failure::TooLarge;
    case HeadCheck::Fault::Malformed:
        break;
    }
    // Malformed, and any value the switch does not name, ends here.
    return HttpGet::Failure::Malformed;
}

}  // namespace

struct HttpGet::Private {
    struct Watch {
        QPointer<QSocketNotifier> read, write;
    };

    explicit Private(HttpGet* owner) : q(owner)
    {
        timer.setSingleShot(true);
        // A timeout is reported to curl as an action on no socket.
        QObject::connect(&timer, &QTimer::timeout, q, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    }

    ~Private()
    {
        // The socket and timer callbacks are cleared before multi_cleanup, so cleanup cannot call
        // back into this object while it is being destroyed.
        cancel();
        if (multi == nullptr)
            return;
        api->multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, nullptr);
        api->multi_setopt(multi, CURLMOPT_TIMERFUNCTION, nullptr);
        api->multi_cleanup(multi);
    }

    // The transfer machinery, made by the first transfer.
    void prepare()
    {
        if (multi != nullptr)
            return;
        // curl() throws when libcurl cannot be used, so the first transfer reports this rather
        // than the program's start. The multi handle then serves every later transfer.
        api = &curl();
        if ((multi = api->multi_init()) == nullptr)
            throw Error(QStringLiteral("nie można uruchomić biblioteki libcurl"));
        api->multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Private::onSocket);
        api->multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        api->multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Private::onTimer);
        api->multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    }

    void start(const QUrl& url, const Options& chosen, const QString& file, const QString& fileRoot);
    void cancel();

    static int onSocket(CURL*, curl_socket_t socket, int what, void* self, void*);
    static int onTimer(CURLM*, long milliseconds, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);

    void watch(curl_socket_t socket, int what);
    void want(QPointer<QSocketNotifier>& notifier, curl_socket_t socket, QSocketNotifier::Type type, bool wanted);
    void act(curl_socket_t socket, int events);
    void done(CURLcode result);
    void release();
    void discard();

    bool header(const QByteArray& line);
    size_t store(const char* data, qsizetype size);
    // Hands the last block to the sink, which makes the file durable (a sync can take a while, and the
    // window must not wait); synced() follows on this thread.
    void complete();
    void resume(quint64 running);
    void synced(quint64 running, int error);
    bool busy() const { return easy != nullptr || sink != nullptr; }
    // Records why the transfer stops; false, so that a callback returning it makes curl stop.
    bool stop(Failure kind, const QString& why);
    QString describe(CURLcode result) const;

    HttpGet* q;
    const Curl* api = nullptr;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* requestHeaders = nullptr;
    QTimer timer;
    std::map<curl_socket_t, Watch> watches;
    Options options;
    bool httpAddress = false;
    quint64 generation = 0;  // tells what the sink of a cancelled transfer reports from the running one

    HttpHead head;
    qint64 received = 0;
    qint64 reported = 0;
    Failure failure = Failure::None;
    QString reason;
    char curlError[CURL_ERROR_SIZE] = {};

    std::unique_ptr<FileSink> sink;  // while a transfer into a file runs
    QByteArray memory;
};

int HttpGet::Private::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*)
{
    static_cast<Private*>(self)->watch(socket, what);
    return 0;
}

int HttpGet::Private::onTimer(CURLM*, long milliseconds, void* self)
{
    auto* d = static_cast<Private*>(self);
    // curl passes -1 to drop the timer and 0 to act at once, which a zero QTimer does on the
    // loop's next pass. Larger values are capped at INT_MAX milliseconds.
    if (milliseconds < 0)
        d->timer.stop();
    else
        d->timer.start(int(qMin(milliseconds, long(INT_MAX))));
    return 0;
}

size_t HttpGet::Private::onHeader(char* data, size_t size, size_t count, void* self)
{
    const size_t length = size * count;
    // Returning fewer bytes than given makes curl abort the transfer, which is how a rejected
    // header line ends it.
    return static_cast<Private*>(self)->header(QByteArray(data, qsizetype(length))) ? length : 0;
}

size_t HttpGet::Private::onBody(char* data, size_t size, size_t count, void* self)
{
    return static_cast<Private*>(self)->store(data, qsizetype(size * count));
}

void HttpGet::Private::watch(curl_socket_t socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        const auto found = watches.find(socket);
        if (found == watches.end())
            return;
        // The notifier may be the one whose signal runs now: it goes once control is back in the loop.
        for (QSocketNotifier* notifier : {found->second.read.data(), found->second.write.data()}) {
            if (notifier) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
        watches.erase(found);
        return;
    }
    // operator[] makes the entry on the first call for a socket. Each direction's notifier is made
    // only when first wanted, and after that it is switched on or off.
    Watch& entry = watches[socket];
    want(entry.read, socket, QSocketNotifier::Read, what & CURL_POLL_IN);
    want(entry.write, socket, QSocketNotifier::Write, what & CURL_POLL_OUT);
}

void HttpGet::Private::want(QPointer<QSocketNotifier>& notifier, curl_socket_t socket, QSocketNotifier::Type type,
                            bool wanted)
{
    if (!notifier) {
        if (!wanted)
            return;
        notifier = new QSocketNotifier(socket, type, q);
        const int events = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
        QObject::connect(notifier, &QSocketNotifier::activated, q, [this, socket, events] { act(socket, events); });
    }
    notifier->setEnabled(wanted);
}

void HttpGet::Private::act(curl_socket_t socket, int events)
{
    int running = 0;
    // The count of running transfers is not needed; the finished one is found through
    // multi_info_read.
    api->multi_socket_action(multi, socket, events, &running);
    int left = 0;
    while (CURLMsg* message = api->multi_info_read(multi, &left)) {
        // Only the current handle is ours. Once it is done, done() decides the outcome and no
        // progress is emitted.
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            return done(message->data.result);
    }
    // Signals go out only here, outside curl's callbacks, so a slot may cancel or start anew.
    if (easy && received != reported) {
        reported = received;
        emit q->progress(received, head.total);
    }
}

void HttpGet::Private::start(const QUrl& url, const Options& chosen, const QString& file, const QString& fileRoot)
{
    // A new transfer first cancels the running one and resets every per-transfer field.
    cancel();
    options = chosen;
    httpAddress = url.scheme() == QLatin1String("http");
    head = HttpHead();
    received = 0;
    reported = 0;
    failure = Failure::None;
    reason.clear();
    memory.clear();
    prepare();
    easy = api->easy_init();
    if (easy == nullptr)
        throw Error(QStringLiteral("nie można uruchomić pobierania"));
    if (!file.isEmpty()) {
        // The sink's events come on the writer thread. They are queued to q's thread, tagged with
        // the generation they belong to.
        const quint64 running = generation;
        sink = std::make_unique<FileSink>(
            QDir::cleanPath(file), QDir::cleanPath(fileRoot), options.writeAhead,
            FileSink::Events{[this, running] {
                                 QMetaObject::invokeMethod(
                                     q, [this, running] { resume(running); }, Qt::QueuedConnection);
                             },
                             [this, running](int error) {
                                 QMetaObject::invokeMethod(
                                     q, [this, running, error] { synced(running, error); }, Qt::QueuedConnection);
                             }});
    }
    // With identity encoding, the body bytes are the ones counted against Content-Length and are
    // written as they come.
    requestHeaders = api->slist_append(nullptr, "Accept-Encoding: identity");
    const QByteArray address = url.toEncoded();
    api->easy_setopt(easy, CURLOPT_URL, address.constData());
    // Only plain http is allowed, so an https address ends with CURLE_UNSUPPORTED_PROTOCOL.
    // Redirects are not followed, and HTTP/1.1 is asked for.
    api->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    api->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    api->easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    api->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    api->easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.constData());
    api->easy_setopt(easy, CURLOPT_HTTPHEADER, requestHeaders);
    api->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    // If the rate stays below 1 byte per second for stallSeconds, curl gives up with a timeout. A
    // value of 0 or less sets no such limit.
    if (options.stallSeconds > 0) {
        api->easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        api->easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(options.stallSeconds));
    }
    // The receive buffer size bounds each piece onBody() gets, and FileSink's blocks make room for
    // one such piece.
    api->easy_setopt(easy, CURLOPT_BUFFERSIZE, receivePiece);
    curlError[0] = '\0';
    api->easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError);
    api->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Private::onHeader);
    api->easy_setopt(easy, CURLOPT_HEADERDATA, this);
    api->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Private::onBody);
    api->easy_setopt(easy, CURLOPT_WRITEDATA, this);
    api->multi_add_handle(multi, easy);
}

void HttpGet::Private::cancel()
{
    // Bumping the generation first makes any queued resume() or synced() of the old sink be
    // ignored.
    ++generation;
    if (easy)
        release();
    discard();
}

void HttpGet::Private::release()
{
    // The handle leaves the multi handle before it is freed, and the header list is freed only
    // after curl no longer uses it.
    api->multi_remove_handle(multi, easy);
    api->easy_cleanup(easy);
    easy = nullptr;
    api->slist_free_all(requestHeaders);
    requestHeaders = nullptr;
}

void HttpGet::Private::discard()
{
    sink.reset();
}

void HttpGet::Private::done(CURLcode result)
{
    release();
    // curl reports a header line too large for it with out-of-memory or its too-large code. Before
    // the body stage, that means a malformed head rather than a lack of memory.
    if (failure == Failure::None && head.stage != HttpHead::Stage::Body &&
        (result == CURLE_OUT_OF_MEMORY || int(result) == curlTooLarge))
        stop(Failure::Malformed, headTooLarge());
    // stop() keeps the first reason, so a cause recorded in a callback, such as a disk error or a
    // size limit, is not overwritten by the curl code that followed it.
    if (failure == Failure::None && result != CURLE_OK)
        stop(result == CURLE_WEIRD_SERVER_REPLY || (result == CURLE_UNSUPPORTED_PROTOCOL && httpAddress) ||
                     QByteArray(curlError).contains("chunk")
                 ? Failure::Malformed
                 : Failure::Network,
             describe(result));
    if (failure == Failure::None && !head.accepted())
        stop(Failure::Malformed, QStringLiteral("nieprawidłowa odpowiedź serwera"));
    // For example, Content-Length 1000 with 800 bytes received fails as a network error naming
    // both counts.
    if (failure == Failure::None && head.contentLength >= 0 && received != head.contentLength)
        stop(Failure::Network, QStringLiteral("serwer przerwał połączenie: otrzymano %1 z %2 bajtów")
                                   .arg(received)
                                   .arg(head.contentLength));
    // A file transfer reports finished() only from synced(), once the file is durable and renamed.
    if (failure == Failure::None && sink)
        return complete();
    if (failure != Failure::None) {
        // Dropping the sink removes its temporary file and folders before failed() goes out.
        discard();
        emit q->failed(reason);
        return;
    }
    emit q->finished();
}

bool HttpGet::Private::stop(Failure kind, const QString& why)
{
    if (failure == Failure::None) {
        failure = kind;
        reason = why;
    }
    return false;
}

QString HttpGet::Private::describe(CURLcode result) const
{
    // curl says "... in chunked-encoding" of a broken chunk, whatever code it gives.
    if (QByteArray(curlError).contains("chunk"))
        return QStringLiteral("nieprawidłowy podział odpowiedzi na części");
    const QString got = head.total >= 0 ? QStringLiteral(": otrzymano %1 z %2 bajtów").arg(received).arg(head.total)
                                        : QStringLiteral(" po %1 bajtach").arg(received);
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("nie znaleziono serwera");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("nie znaleziono serwera pośredniczącego (proxy)");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("nie można połączyć się z serwerem");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("serwer nie odpowiada");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("serwer zamknął połączenie bez odpowiedzi");
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return QStringLiteral("serwer przerwał połączenie") + got;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return QStringLiteral("nieprawidłowa odpowiedź serwera");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return httpAddress ? QStringLiteral("nieprawidłowa odpowiedź serwera")
                           : QStringLiteral("nieobsługiwany adres (tylko http)");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("nieprawidłowy adres");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("brak pamięci");
    default:
        return QStringLiteral("błąd połączenia (kod %1 biblioteki libcurl)").arg(int(result));
    }
}

bool HttpGet::Private::header(const QByteArray& line)
{
    const HeadCheck check = readHeadLine(head, line, options.sizeLimit);
    return check.fault == HeadCheck::Fault::None || stop(failureOf(check.fault), check.reason);
}

size_t HttpGet::Private::store(const char* data, qsizetype size)
{
    if (!head.accepted())
        return stop(Failure::Malformed, QStringLiteral("nieprawidłowa odpowiedź serwera")) ? size_t(size) : 0;
    try {
        // curl keeps the data of a pause and hands it over again once resume() has let it go on.
        if (sink && !sink->hasRoom())
            return CURL_WRITEFUNC_PAUSE;
        received += size;
        // A negative sizeLimit means no limit. For example, with a limit of 1000, a running total
        // of 1200 bytes stops the transfer as TooLarge.
        if (options.sizeLimit >= 0 && received > options.sizeLimit)
            return stop(Failure::TooLarge,
                        QStringLiteral("odpowiedź jest większa niż %1 bajtów").arg(options.sizeLimit))
                       ? size_t(size)
                       : 0;
        if (sink)
            sink->add(data, size);
        else
            memory.append(data, size);
        return size_t(size);
    } catch (const Error& error) {
        return stop(Failure::Disk, error.message()) ? size_t(size) : 0;
    }
}

void HttpGet::Private::complete()
{
    try {
        // finish() can throw when the file is first opened here, as for an empty body. Otherwise
        // the outcome comes later through synced().
        sink->finish();
    } catch (const Error& error) {
        stop(Failure::Disk, error.message());
        discard();
        emit q->failed(reason);
    }
}

void HttpGet::Private::resume(quint64 running)
{
    // A resume for a cancelled or already finished transfer does nothing.
    if (running == generation && easy)
        api->easy_pause(easy, CURLPAUSE_CONT);
}

void HttpGet::Private::synced(quint64 running, int error)
{
    if (running != generation)
        return;  // cancelled meanwhile: cancel() stopped the sink, which removed the file
    try {
        sink->commit(error);
    } catch (const Error& commitError) {
        stop(Failure::Disk, commitError.message());
        discard();
        emit q->failed(reason);
        return;
    }
    // The sink is dropped only after a successful commit, which leaves the file in place. busy()
    // turns false before finished() goes out.
    sink.reset();
    emit q->finished();
}

HttpGet::HttpGet(QObject* parent) : QObject(parent), d(std::make_unique<Private>(this)) {}

HttpGet::~HttpGet() = default;

void HttpGet::toFile(const QUrl& url, const QString& target, const QString& root, const Options& options)
{
    d->start(url, options, target, root);
}

void HttpGet::toMemory(const QUrl& url, const Options& options)
{
    // Empty file and root mean no sink: the body collects in memory and is read through body().
    d->start(url, options, {}, {});
}

void HttpGet::cancel()
{
    d->cancel();
}

bool HttpGet::busy() const
{
    return d->busy();
}

qint64 HttpGet::received() const
{
    return d->received;
}

qint64 HttpGet::total() const
{
    return d->head.total;
}

int HttpGet::status() const
{
    return d->head.status;
}

HttpGet::Failure HttpGet::failure() const
{
    return d->failure;
}

const QByteArray& HttpGet::body() const
{
    return d->memory;
}

}  // namespace werant::platform
