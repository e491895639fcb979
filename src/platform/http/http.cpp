/*
 * Performs HTTPS transfers through libcurl's easy interface: fetching into memory, posting a body,
 * and saving to a new file. Each request gets its handle from makeHandle, which sets the shared
 * protocol, certificate and redirect rules, then adds its own options and blocks in
 * curl_easy_perform. Received bytes reach a buffer or file through C callbacks that get the target
 * as a void pointer. The error buffer, posted body, header list and targets are handed over by
 * address, so they must live until the transfer ends. get and post report failure by throwing,
 * download through its returned outcome.
 */
#include "platform/http/http.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kovantu::http {

namespace {

struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using Curl = std::unique_ptr<CURL, CurlDeleter>;

// errors must hold CURL_ERROR_SIZE bytes and outlive the handle: libcurl keeps the pointer and
// writes to it during the transfer.
Curl makeHandle(const Options &options, char *errors, const QByteArray &urlBytes,
                const QByteArray &caBytes)
{
    static std::once_flag once;
    // curl_easy_init would otherwise do the global set-up itself on first use, which two threads
    // could enter at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Curl c(curl_easy_init());
    if (!c)
        throw HttpError(QStringLiteral("libcurl could not start a transfer"));
    curl_easy_setopt(c.get(), CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host in the URL; VERIFYPEER alone only checks who
    // issued it.
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBytes.isEmpty())
        curl_easy_setopt(c.get(), CURLOPT_CAINFO, caBytes.constData());
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    // Without this a 404 page would count as a successful transfer and be returned as the body.
    curl_easy_setopt(c.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_USERAGENT, "Kovantu");
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, errors);
    // libcurl may fail without writing a message; describe tells that case by the empty first byte
    // and falls back to the general text for the code.
    errors[0] = '\0';
    return c;
}

QString describe(CURLcode rc, const char *errors)
{
    return QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(rc));
}

size_t appendTo(char *data, size_t size, size_t n, void *out)
{
    static_cast<QByteArray *>(out)->append(data, qsizetype(size * n));
    return size * n;
}

// Returning a count other than the one offered makes libcurl stop with a write error, so a short
// write ends the download. The outcome then carries libcurl's text, not the file's.
size_t writeTo(char *data, size_t size, size_t n, void *out)
{
    const qint64 written = static_cast<QFile *>(out)->write(data, qint64(size * n));
    return written == qint64(size * n) ? size * n : 0;
}

// Zero lets the transfer go on, anything else aborts it with CURLE_ABORTED_BY_CALLBACK, which
// download turns into Stopped. An empty Progress never stops it.
int reportProgress(void *progress, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    const auto &p = *static_cast<const Progress *>(progress);
    return !p || p(qint64(now), qint64(total)) ? 0 : 1;
}

} // namespace

// One shared, changeable object: a change reaches every later call that leaves out its options
// argument.
Options &defaultOptions()
{
    static Options options;
    return options;
}

// The encoded form is pure ASCII, so Latin-1 loses nothing: "a&b" becomes "a%26b".
QString percentEncode(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QByteArray get(const QString &url, const Options &options)
{
    char errors[CURL_ERROR_SIZE];
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray caBytes = options.caFile.toLocal8Bit();
    Curl c = makeHandle(options, errors, urlBytes, caBytes);
    QByteArray body;
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, options.timeoutSeconds);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, appendTo);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(c.get());
    if (rc != CURLE_OK)
        throw HttpError(describe(rc, errors));
    return body;
}

QByteArray post(const QString &url, const QByteArray &body, const QByteArray &contentType, const Headers &headers,
                const Options &options)
{
    char errors[CURL_ERROR_SIZE];
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray caBytes = options.caFile.toLocal8Bit();
    Curl c = makeHandle(options, errors, urlBytes, caBytes);
    // A redirect would send the body and its headers on to another address.
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 0L);
    // The first append creates the list; later ones add at its tail and leave the head, which the
    // unique_ptr owns, unchanged.
    std::unique_ptr<curl_slist, SlistDeleter> list(
        curl_slist_append(nullptr, QByteArray("Content-Type: " + contentType).constData()));
    // curl would otherwise wait for a "100 Continue" before larger bodies.
    curl_slist_append(list.get(), "Expect:");
    for (const QByteArray &h : headers)
        curl_slist_append(list.get(), h.constData());
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(c.get(), CURLOPT_POST, 1L);
    // libcurl reads the body in place without copying it. The explicit size below lets it contain
    // zero bytes.
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    QByteArray reply;
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, options.timeoutSeconds);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, appendTo);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &reply);
    const CURLcode rc = curl_easy_perform(c.get());
    if (rc != CURLE_OK)
        throw HttpError(describe(rc, errors));
    return reply;
}

DownloadOutcome download(const QString &url, const QString &path, const Progress &progress,
                         const Options &options)
{
    // NewOnly makes open fail when the path exists. That return comes before the removal at the
    // end, so a file that was already there is left alone.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {DownloadResult::Failed, file.errorString()};

    DownloadOutcome outcome;
    char errors[CURL_ERROR_SIZE];
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray caBytes = options.caFile.toLocal8Bit();
    try {
        Curl c = makeHandle(options, errors, urlBytes, caBytes);
        // An installer may take long; only a stalled transfer times out.
        curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Here timeoutSeconds limits a stall, not the whole transfer: with 20, less than 1 byte
        // per second for 20 seconds ends it. 0 gives 60 seconds rather than no limit.
        curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, options.timeoutSeconds > 0 ? options.timeoutSeconds : 60L);
        std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
        curl_slist_append(headers.get(), "Pragma: no-cache");
        curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, writeTo);
        curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &file);
        curl_easy_setopt(c.get(), CURLOPT_XFERINFOFUNCTION, reportProgress);
        curl_easy_setopt(c.get(), CURLOPT_XFERINFODATA, &progress);
        // libcurl leaves the progress callback uncalled unless this is switched off.
        curl_easy_setopt(c.get(), CURLOPT_NOPROGRESS, 0L);
        const CURLcode rc = curl_easy_perform(c.get());
        // QFile buffers its writes, so the last bytes may fail only at the flush; a full disk must
        // not be reported as Completed.
        if (rc == CURLE_OK && file.flush())
            outcome.result = DownloadResult::Completed;
        else if (rc == CURLE_ABORTED_BY_CALLBACK)
            outcome.result = DownloadResult::Stopped;
        else
            outcome.error = rc == CURLE_OK ? file.errorString() : describe(rc, errors);
    } catch (const HttpError &e) {
        outcome.error = e.message();
    }
    // Closed before the removal, because Windows does not delete a file that is still open.
    file.close();
    if (outcome.result != DownloadResult::Completed)
        QFile::remove(path);
    return outcome;
}

} // namespace kovantu::http
