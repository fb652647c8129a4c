#include "imaging/url_download.h"

#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/stream.h"
#include "platform/build_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace {
constexpr int kPollMilliseconds = 50;
constexpr char kProtocols[] = "http,https,ftp";

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

/// Takes the easy handle out of the multi handle before both go.
class MultiTransfer {
public:
    explicit MultiTransfer(CURL* easy) : multi_(curl_multi_init()), easy_(easy)
    {
        if (multi_ && curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
            curl_multi_cleanup(multi_);
            multi_ = nullptr;
        }
    }
    ~MultiTransfer()
    {
        if (multi_) {
            curl_multi_remove_handle(multi_, easy_);
            curl_multi_cleanup(multi_);
        }
    }
    MultiTransfer(const MultiTransfer&) = delete;
    MultiTransfer& operator=(const MultiTransfer&) = delete;

    CURLM* Multi() const { return multi_; }

private:
    CURLM* multi_;
    CURL* easy_;
};

/// What the callbacks share with the loop.
struct TransferState {
    TPVStream& Stream;
    const std::atomic<bool>* Aborting;
    bool StoppedByFlag = false;
    bool ShortWrite = false;
    QByteArray StatusLine;  ///< The last HTTP status line, such as "HTTP/1.1 404 Not Found".

    bool AbortRequested() const { return Aborting && Aborting->load(); }
};

void InitialiseCurl()
{
    // Made once before the first handle: a later call from another thread would race with the first.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(initialised);
}

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    const qint64 bytes = qint64(size * count);
    if (state.AbortRequested()) {
        state.StoppedByFlag = true;
        return 0;
    }
    qint64 written = 0;
    while (written < bytes) {
        const qint64 step = state.Stream.Write(data + written, bytes - written);
        if (step <= 0)
            break;
        written += step;
    }
    if (written < bytes) {
        state.ShortWrite = true;
        return 0;
    }
    return size_t(bytes);
}

size_t ReadHeader(char* data, size_t size, size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // Each response of a redirect or of a proxy's log-on starts with its own status line.
    if (line.startsWith("HTTP/"))
        state.StatusLine = line;
    return size * count;
}

int CheckAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& state = *static_cast<TransferState*>(user);
    if (!state.AbortRequested())
        return 0;
    state.StoppedByFlag = true;
    return 1;
}

bool OnMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

/// Sets every option of the transfer; false when libcurl refuses one.
bool Configure(CURL* easy, const TPVDownloadRequest& request, TransferState& state, char* errorText)
{
    const QByteArray url = request.Url.toUtf8();
    const QByteArray userAgent = ("Quorvane/" + BuildSettings::Version()).toUtf8();
    const QByteArray caFile = CurrentLibraryContext().Settings().DownloadCAFile.toLocal8Bit();
    bool ok = curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, url.constData());
    set(CURLOPT_PROTOCOLS_STR, kProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxDownloadRedirects);
    set(CURLOPT_FAILONERROR, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_USERAGENT, userAgent.constData());
    set(CURLOPT_CONNECTTIMEOUT, kDownloadConnectSeconds);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, kDownloadStallSeconds);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        // The file stands in for the system's store, so that the system's folder of authorities is left out too.
        set(CURLOPT_CAINFO, caFile.constData());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        set(CURLOPT_PROXY_CAINFO, caFile.constData());
        set(CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
    }
    if (!request.ProxyAddress.isEmpty()) {
        set(CURLOPT_PROXY, request.ProxyAddress.toUtf8().constData());
        if (!request.ProxyUser.isEmpty()) {
            set(CURLOPT_PROXYUSERNAME, request.ProxyUser.toUtf8().constData());
            set(CURLOPT_PROXYPASSWORD, request.ProxyPassword.toUtf8().constData());
            set(CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
        }
    }
    set(CURLOPT_WRITEFUNCTION, WriteBody);
    set(CURLOPT_WRITEDATA, &state);
    set(CURLOPT_HEADERFUNCTION, ReadHeader);
    set(CURLOPT_HEADERDATA, &state);
    set(CURLOPT_XFERINFOFUNCTION, CheckAbort);
    set(CURLOPT_XFERINFODATA, &state);
    set(CURLOPT_NOPROGRESS, 0L);
    return ok;
}

/// Runs the transfer until it ends or the flag stops it; the transfer's own result.
CURLcode Run(CURL* easy, TransferState& state)
{
    const MultiTransfer transfer(easy);
    if (!transfer.Multi())
        return CURLE_OUT_OF_MEMORY;
    // The program's main thread handles its events between polls, as its other waits do; a loader thread has none.
    const bool mainThread = OnMainThread();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    int running = 1;
    while (running) {
        if (state.AbortRequested()) {
            state.StoppedByFlag = true;
            return CURLE_ABORTED_BY_CALLBACK;
        }
        if (curl_multi_perform(transfer.Multi(), &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (running && curl_multi_poll(transfer.Multi(), nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (mainThread && sinceEvents.elapsed() >= kPollMilliseconds) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
    }
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(transfer.Multi(), &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            return message->data.result;
    return CURLE_FAILED_INIT;
}

bool IsHttp(CURL* easy)
{
    const char* scheme = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_SCHEME, &scheme) != CURLE_OK || !scheme)
        return false;
    const QByteArray name = QByteArray(scheme).toLower();
    return name == "http" || name == "https";
}

QString HttpStatusText(CURL* easy, const TransferState& state)
{
    // "HTTP/1.1 404 Not Found" becomes "404 Not Found"; HTTP/2 has no reason phrase.
    const qsizetype space = state.StatusLine.indexOf(' ');
    if (space > 0)
        return "The server answered " + QString::fromLatin1(state.StatusLine.mid(space + 1)).trimmed() + ".";
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return QString("The server answered %1.").arg(status);
}

/// Takes the passwords out of a failure's text, in case a message of the library quotes an address.
QString WithoutSecrets(QString text, const TPVDownloadRequest& request)
{
    for (const QString& secret : {request.ProxyPassword, QUrl(request.Url).password()})
        if (!secret.isEmpty())
            text.replace(secret, "********");
    return text;
}

QString FailureText(CURL* easy, CURLcode result, const TransferState& state, const char* errorText)
{
    if (state.StoppedByFlag)
        return "The download was stopped.";
    if (state.ShortWrite)
        return "The downloaded data could not all be written.";
    if (result == CURLE_HTTP_RETURNED_ERROR || result == CURLE_OK)
        return HttpStatusText(easy, state);
    const QString detail = QString::fromUtf8(errorText).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(result)) : detail;
}
}  // namespace

bool DownloadURLToStream(const TPVDownloadRequest& request, TPVStream& stream, QString& failure)
{
    failure.clear();
    TransferState state{.Stream = stream, .Aborting = request.Aborting};
    if (state.AbortRequested()) {
        failure = "The download was stopped.";
        return false;
    }
    InitialiseCurl();
    const EasyHandle easy(curl_easy_init());
    char errorText[CURL_ERROR_SIZE] = {};
    if (!easy || !Configure(easy.get(), request, state, errorText)) {
        failure = "The download could not be prepared.";
        return false;
    }
    const CURLcode result = Run(easy.get(), state);
    bool ok = result == CURLE_OK && !state.StoppedByFlag && !state.ShortWrite;
    // A failed log-on can get past the error check, which leaves such answers to the log-on.
    if (ok && IsHttp(easy.get())) {
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        ok = status < 400;
    }
    if (!ok)
        failure = WithoutSecrets(FailureText(easy.get(), result, state, errorText), request);
    return ok;
}
