#include "http_client.h"

#include "common/error.h"
#include "confined_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace werant::platform {

namespace {

// Large receive blocks keep the copy cheap per byte; the file is written in blocks of its own size, and
// at most a fixed number of them wait for the disk, so memory stays flat however large the body.
constexpr long receiveBufferSize = 512 * 1024;
constexpr qsizetype fileBlock = 1024 * 1024;
// Write-back of what was written is started every few blocks, so the sync before the rename is short.
constexpr qint64 writeBackStep = 8 * fileBlock;
// No real answer has this much in its status line and headers.
constexpr qint64 headLimit = 64 * 1024;
// libcurl refuses a header line longer than it holds (100 KB) on its own, with "out of memory" before
// version 8.6 and with CURLE_TOO_LARGE, which older headers do not name, since.
constexpr int curlTooLarge = 100;
constexpr long connectTimeoutSeconds = 30;

// libcurl, opened when the first transfer starts rather than with the program: with it come a dozen
// more libraries (TLS, Kerberos, LDAP, SSH, ...) that every start would otherwise load and relocate.
struct Curl {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_pause) easy_pause;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_socket_action) multi_socket_action;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

template <class Function>
bool bind(void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Opened and initialised once; throws, saying why, when the library cannot be used.
const Curl& curl()
{
    static const std::pair<Curl, QString> loaded = [] {
        Curl api{};
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return std::pair(
                api, QStringLiteral("nie można wczytać biblioteki libcurl: %1").arg(QString::fromLocal8Bit(dlerror())));
        const bool bound =
            bind(library, api.global_init, "curl_global_init") && bind(library, api.easy_init, "curl_easy_init") &&
            bind(library, api.easy_setopt, "curl_easy_setopt") && bind(library, api.easy_pause, "curl_easy_pause") &&
            bind(library, api.easy_cleanup, "curl_easy_cleanup") && bind(library, api.multi_init, "curl_multi_init") &&
            bind(library, api.multi_setopt, "curl_multi_setopt") &&
            bind(library, api.multi_add_handle, "curl_multi_add_handle") &&
            bind(library, api.multi_remove_handle, "curl_multi_remove_handle") &&
            bind(library, api.multi_socket_action, "curl_multi_socket_action") &&
            bind(library, api.multi_info_read, "curl_multi_info_read") &&
            bind(library, api.multi_cleanup, "curl_multi_cleanup") &&
            bind(library, api.slist_append, "curl_slist_append") &&
            bind(library, api.slist_free_all, "curl_slist_free_all");
        if (!bound)
            return std::pair(
                api,
                QStringLiteral("biblioteka libcurl jest za stara: brak %1").arg(QString::fromLocal8Bit(dlerror())));
        if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return std::pair(api, QStringLiteral("nie można uruchomić biblioteki libcurl"));
        return std::pair(api, QString());
    }();
    if (!loaded.second.isEmpty())
        throw Error(loaded.second);
    return loaded.first;
}

// Text from the answer, fit to be shown: printable, and short.
QString printable(const QByteArray& text)
{
    QString result;
    for (const char c : text.left(80))
        result += uchar(c) >= 0x20 && uchar(c) != 0x7f ? QChar::fromLatin1(c) : QChar(u'?');
    return result;
}

QString headTooLarge()
{
    return QStringLiteral("nagłówki odpowiedzi serwera są za duże");
}

bool isToken(const QByteArray& name)
{
    static const QByteArray special = "!#$%&'*+-.^_`|~";
    for (const char c : name) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric && !special.contains(c))
            return false;
    }
    return !name.isEmpty();
}

}  // namespace

struct HttpGet::Private {
    enum class Head { Status, Fields, Body };

    struct Watch {
        QPointer<QSocketNotifier> read, write;
    };

    explicit Private(HttpGet* owner) : q(owner)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, q, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    }

    ~Private()
    {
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
    // The writer thread: writes the blocks handed to it, then makes the file durable and closes it.
    void writeFile(int file, quint64 running);
    void stopWriter();
    void resume(quint64 running);

    void watch(curl_socket_t socket, int what);
    void want(QPointer<QSocketNotifier>& notifier, curl_socket_t socket, QSocketNotifier::Type type, bool wanted);
    void act(curl_socket_t socket, int events);
    void done(CURLcode result);
    void release();
    void discard();

    bool header(QByteArray line);
    bool field(const QByteArray& line);
    bool endOfHead();
    size_t store(const char* data, qsizetype size);
    bool openFile();
    bool flush();
    // Hands the last block to the writer, which makes the file durable (a sync can take a while, and
    // the window must not wait); synced() follows on this thread.
    void complete();
    void synced(quint64 generation, int error);
    bool busy() const { return easy != nullptr || writer.joinable(); }
    // Records why the transfer stops; false, so that a callback returning it makes curl stop.
    bool stop(Failure kind, const QString& why);
    QString writeError(int error) const;
    QString describe(CURLcode result) const;

    HttpGet* q;
    // The file is written on a thread of its own: a disk that holds a write back holds no window.
    std::thread writer;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<QByteArray> queue;   // the rest, under `lock`
    std::vector<QByteArray> spare;  // written blocks, kept for their memory
    qint64 queued = 0;
    bool ending = false;
    bool quitting = false;
    bool waitingForRoom = false;
    int writeFailure = 0;
    quint64 generation = 0;  // tells what a writer of a cancelled transfer reports from the running one
    const Curl* api = nullptr;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* requestHeaders = nullptr;
    QTimer timer;
    std::map<curl_socket_t, Watch> watches;
    Options options;
    bool httpAddress = false;

    Head head = Head::Status;
    int status = 0;
    QByteArray phrase;
    qint64 headBytes = 0;
    qint64 contentLength = -1;
    bool chunked = false;
    qint64 received = 0;
    qint64 total = -1;
    qint64 reported = 0;
    Failure failure = Failure::None;
    QString reason;
    char curlError[CURL_ERROR_SIZE] = {};

    bool intoFile = false;
    QString target, root, temporary, realTarget;
    QStringList created;
    QByteArray block;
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
    if (milliseconds < 0)
        d->timer.stop();
    else
        d->timer.start(int(qMin(milliseconds, long(INT_MAX))));
    return 0;
}

size_t HttpGet::Private::onHeader(char* data, size_t size, size_t count, void* self)
{
    const size_t length = size * count;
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
    api->multi_socket_action(multi, socket, events, &running);
    int left = 0;
    while (CURLMsg* message = api->multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            return done(message->data.result);
    }
    // Signals go out only here, outside curl's callbacks, so a slot may cancel or start anew.
    if (easy && received != reported) {
        reported = received;
        emit q->progress(received, total);
    }
}

void HttpGet::Private::start(const QUrl& url, const Options& chosen, const QString& file, const QString& fileRoot)
{
    cancel();
    options = chosen;
    intoFile = !file.isEmpty();
    target = QDir::cleanPath(file);
    root = QDir::cleanPath(fileRoot);
    httpAddress = url.scheme() == QLatin1String("http");
    head = Head::Status;
    status = 0;
    phrase.clear();
    headBytes = 0;
    contentLength = -1;
    chunked = false;
    received = 0;
    total = -1;
    reported = 0;
    failure = Failure::None;
    reason.clear();
    temporary.clear();
    realTarget.clear();
    created.clear();
    block.clear();
    memory.clear();

    prepare();
    easy = api->easy_init();
    if (easy == nullptr)
        throw Error(QStringLiteral("nie można uruchomić pobierania"));
    requestHeaders = api->slist_append(nullptr, "Accept-Encoding: identity");
    const QByteArray address = url.toEncoded();
    api->easy_setopt(easy, CURLOPT_URL, address.constData());
    api->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    api->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    api->easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    api->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    api->easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.constData());
    api->easy_setopt(easy, CURLOPT_HTTPHEADER, requestHeaders);
    api->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    if (options.stallSeconds > 0) {
        api->easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        api->easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(options.stallSeconds));
    }
    api->easy_setopt(easy, CURLOPT_BUFFERSIZE, receiveBufferSize);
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
    ++generation;
    if (easy)
        release();
    discard();
}

void HttpGet::Private::release()
{
    api->multi_remove_handle(multi, easy);
    api->easy_cleanup(easy);
    easy = nullptr;
    api->slist_free_all(requestHeaders);
    requestHeaders = nullptr;
}

void HttpGet::Private::discard()
{
    stopWriter();
    if (!temporary.isEmpty()) {
        ::unlink(QFile::encodeName(temporary).constData());
        temporary.clear();
    }
    ConfinedFolder::removeCreated(created);
    created.clear();
    block.clear();
}

void HttpGet::Private::done(CURLcode result)
{
    release();
    if (failure == Failure::None && head != Head::Body &&
        (result == CURLE_OUT_OF_MEMORY || int(result) == curlTooLarge))
        stop(Failure::Malformed, headTooLarge());
    if (failure == Failure::None && result != CURLE_OK)
        stop(result == CURLE_WEIRD_SERVER_REPLY || (result == CURLE_UNSUPPORTED_PROTOCOL && httpAddress) ||
                     QByteArray(curlError).contains("chunk")
                 ? Failure::Malformed
                 : Failure::Network,
             describe(result));
    if (failure == Failure::None && (head != Head::Body || status != 200))
        stop(Failure::Malformed, QStringLiteral("nieprawidłowa odpowiedź serwera"));
    if (failure == Failure::None && contentLength >= 0 && received != contentLength)
        stop(Failure::Network,
             QStringLiteral("serwer przerwał połączenie: otrzymano %1 z %2 bajtów").arg(received).arg(contentLength));
    if (failure == Failure::None && intoFile)
        return complete();
    if (failure != Failure::None) {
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
    const QString got = total >= 0 ? QStringLiteral(": otrzymano %1 z %2 bajtów").arg(received).arg(total)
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

bool HttpGet::Private::header(QByteArray line)
{
    headBytes += line.size();
    if (headBytes > headLimit)
        return stop(Failure::Malformed, headTooLarge());
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    switch (head) {
    case Head::Status: {
        static const QRegularExpression statusLine(QStringLiteral("^HTTP/1\\.[01] ([1-9][0-9][0-9])(?: (.*))?$"));
        const QRegularExpressionMatch match = statusLine.match(QString::fromLatin1(line));
        if (!match.hasMatch())
            return stop(Failure::Malformed,
                        QStringLiteral("nieprawidłowy wiersz stanu odpowiedzi: %1").arg(printable(line)));
        status = match.captured(1).toInt();
        phrase = match.captured(2).toLatin1().trimmed();
        contentLength = -1;
        chunked = false;
        head = Head::Fields;
        return true;
    }
    case Head::Fields:
        return line.isEmpty() ? endOfHead() : field(line);
    case Head::Body:
        // The trailer of a chunked body; whatever follows its last chunk must still be header fields.
        if (line.isEmpty() || (line.indexOf(':') > 0 && isToken(line.left(line.indexOf(':')))))
            return true;
        return stop(Failure::Malformed, QStringLiteral("nieprawidłowy podział odpowiedzi na części"));
    }
    return false;
}

bool HttpGet::Private::field(const QByteArray& line)
{
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon).toLower(), value = line.mid(colon + 1).trimmed();
    if (colon <= 0 || !isToken(name))
        return stop(Failure::Malformed, QStringLiteral("nieprawidłowy nagłówek odpowiedzi: %1").arg(printable(line)));
    if (name == "content-length") {
        bool digits = !value.isEmpty() && value.size() <= 18;
        for (const char c : value)
            digits = digits && c >= '0' && c <= '9';
        if (!digits)
            return stop(Failure::Malformed,
                        QStringLiteral("nieprawidłowa długość odpowiedzi (Content-Length: %1)").arg(printable(value)));
        const qint64 length = value.toLongLong();
        if (contentLength >= 0 && contentLength != length)
            return stop(Failure::Malformed, QStringLiteral("sprzeczne długości odpowiedzi (Content-Length: %1 i %2)")
                                                .arg(contentLength)
                                                .arg(length));
        contentLength = length;
    } else if (name == "transfer-encoding") {
        if (chunked || value.toLower() != "chunked")
            return stop(
                Failure::Malformed,
                QStringLiteral("nieoczekiwane kodowanie odpowiedzi (Transfer-Encoding: %1)").arg(printable(value)));
        chunked = true;
    } else if (name == "content-encoding" && value.toLower() != "identity") {
        return stop(Failure::Malformed,
                    QStringLiteral("nieoczekiwane kodowanie odpowiedzi (Content-Encoding: %1)").arg(printable(value)));
    }
    return true;
}

bool HttpGet::Private::endOfHead()
{
    if (status >= 100 && status < 200 && status != 101) {
        head = Head::Status;  // an interim answer; the real one follows
        return true;
    }
    head = Head::Body;
    if (status != 200)
        return stop(Failure::Status,
                    QStringLiteral("serwer odpowiedział kodem %1 %2").arg(status).arg(printable(phrase)).trimmed());
    if (chunked && contentLength >= 0)
        return stop(Failure::Malformed, QStringLiteral("odpowiedź podaje zarazem długość i podział na części"));
    total = contentLength;
    if (options.sizeLimit >= 0 && total > options.sizeLimit)
        return stop(Failure::TooLarge,
                    QStringLiteral("odpowiedź ma %1 bajtów, więcej niż %2").arg(total).arg(options.sizeLimit));
    return true;
}

size_t HttpGet::Private::store(const char* data, qsizetype size)
{
    if (head != Head::Body || status != 200)
        return stop(Failure::Malformed, QStringLiteral("nieprawidłowa odpowiedź serwera")) ? size_t(size) : 0;
    if (intoFile && writer.joinable()) {
        const std::lock_guard<std::mutex> guard(lock);
        if (writeFailure != 0)
            return stop(Failure::Disk, writeError(writeFailure)) ? size_t(size) : 0;
        if (queued >= options.writeAhead) {
            // curl keeps this data and hands it over again once resume() has let it go on.
            waitingForRoom = true;
            return CURL_WRITEFUNC_PAUSE;
        }
    }
    received += size;
    if (options.sizeLimit >= 0 && received > options.sizeLimit)
        return stop(Failure::TooLarge, QStringLiteral("odpowiedź jest większa niż %1 bajtów").arg(options.sizeLimit))
                   ? size_t(size)
                   : 0;
    if (!intoFile) {
        memory.append(data, size);
        return size_t(size);
    }
    block.append(data, size);
    return block.size() < fileBlock || flush() ? size_t(size) : 0;
}

QString HttpGet::Private::writeError(int error) const
{
    return QStringLiteral("nie można zapisać pliku %1: %2")
        .arg(QDir::toNativeSeparators(target), qt_error_string(error));
}

bool HttpGet::Private::openFile()
{
    QString folder;
    try {
        folder = ConfinedFolder::prepare(root, QFileInfo(target).path(), created);
    } catch (const Error& error) {
        return stop(Failure::Disk, error.message());
    }
    realTarget = folder + u'/' + QFileInfo(target).fileName();
    // A name of our own beside the target, made new: nothing that lies there already is written through.
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const QString candidate =
            folder + QStringLiteral("/.pobieranie-%1")
                         .arg(qulonglong(QRandomGenerator::global()->generate64()), 16, 16, QChar(u'0'));
        fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0666);
        if (fd >= 0)
            temporary = candidate;
        else if (errno != EEXIST)
            return stop(Failure::Disk, writeError(errno));
    }
    if (fd < 0)
        return stop(Failure::Disk, writeError(EEXIST));
    queue.clear();
    spare.clear();
    queued = 0;
    ending = quitting = waitingForRoom = false;
    writeFailure = 0;
    const quint64 running = generation;
    writer = std::thread([this, fd, running] { writeFile(fd, running); });
    return true;
}

bool HttpGet::Private::flush()
{
    if (!writer.joinable() && !openFile())
        return false;
    if (block.isEmpty())
        return true;
    {
        const std::lock_guard<std::mutex> guard(lock);
        queued += block.size();
        queue.push_back(std::exchange(block, QByteArray()));
        if (!spare.empty()) {
            block = std::move(spare.back());
            spare.pop_back();
        }
    }
    wake.notify_one();
    block.reserve(fileBlock + receiveBufferSize);
    return true;
}

void HttpGet::Private::writeFile(int file, quint64 running)
{
    int error = 0;
    qint64 written = 0, writtenBack = 0;
    for (;;) {
        QByteArray next;
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [this] { return quitting || ending || !queue.empty(); });
            if (quitting || queue.empty())
                break;
            next = std::move(queue.front());
            queue.pop_front();
        }
        // After a failure the blocks are only dropped, so the transfer never waits for room in vain.
        for (qsizetype at = 0; error == 0 && at < next.size();) {
            const ssize_t count = ::write(file, next.constData() + at, size_t(next.size() - at));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                error = count < 0 ? errno : ENOSPC;
            else
                at += count;
        }
        written += next.size();
#ifdef SYNC_FILE_RANGE_WRITE
        if (error == 0 && written - writtenBack >= writeBackStep) {
            ::sync_file_range(file, writtenBack, written - writtenBack, SYNC_FILE_RANGE_WRITE);
            writtenBack = written;
        }
#endif
        bool wake = false;
        {
            const std::lock_guard<std::mutex> guard(lock);
            queued -= next.size();
            next.resize(0);
            spare.push_back(std::move(next));
            if (error != 0 && writeFailure == 0)
                writeFailure = error;
            if (waitingForRoom && queued <= options.writeAhead * 3 / 4) {
                waitingForRoom = false;
                wake = true;
            }
        }
        if (wake)
            QMetaObject::invokeMethod(
                q, [this, running] { resume(running); }, Qt::QueuedConnection);
    }
    bool finishing = false;
    {
        const std::lock_guard<std::mutex> guard(lock);
        finishing = !quitting;
    }
    if (finishing && error == 0 && ::fdatasync(file) != 0)
        error = errno;
    if (::close(file) != 0 && error == 0)
        error = errno;
    if (finishing)
        QMetaObject::invokeMethod(
            q, [this, running, error] { synced(running, error); }, Qt::QueuedConnection);
}

void HttpGet::Private::stopWriter()
{
    if (!writer.joinable())
        return;
    {
        const std::lock_guard<std::mutex> guard(lock);
        quitting = true;
    }
    wake.notify_one();
    writer.join();
}

void HttpGet::Private::resume(quint64 running)
{
    if (running == generation && easy)
        api->easy_pause(easy, CURLPAUSE_CONT);
}

void HttpGet::Private::complete()
{
    if (!flush()) {
        discard();
        emit q->failed(reason);
        return;
    }
    {
        const std::lock_guard<std::mutex> guard(lock);
        ending = true;
    }
    wake.notify_one();
}

void HttpGet::Private::synced(quint64 running, int error)
{
    if (running != generation)
        return;  // cancelled meanwhile: cancel() waited for the writer and removed the file
    writer.join();
    if (error != 0)
        stop(Failure::Disk, writeError(error));
    else if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(realTarget).constData()) != 0)
        stop(Failure::Disk, writeError(errno));
    if (failure != Failure::None) {
        discard();
        emit q->failed(reason);
        return;
    }
    temporary.clear();
    created.clear();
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
    return d->total;
}

int HttpGet::status() const
{
    return d->status;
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
