/*
 * Delivers a finished mail message over SMTP with libcurl and turns the outcome into a small
 * result. sendMail builds one easy handle per call, hands it the server address, the login, the
 * envelope and the message, then blocks in curl_easy_perform. While that runs, libcurl pulls the
 * message piece by piece through readMessage, whose position is kept in an Upload on sendMail's
 * stack. A failed transfer goes through failureOf for its category and gets libcurl's own text as
 * detail.
 */
#include "platform/mail/smtpclient.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace kovantu::mail {

namespace {

// Holds a reference, not a copy: the message must outlive the transfer. `at` counts the bytes
// already handed over.
struct Upload {
    const QByteArray &data;
    qsizetype at = 0;
};

// Copies what fits and moves on; with a 16384-byte buffer, a 40000-byte message goes out as 16384,
// 16384 and 7232 bytes. The next call returns 0, which tells libcurl the message is complete.
size_t readMessage(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *u = static_cast<Upload *>(userdata);
    const size_t n = std::min<size_t>(size * count, size_t(u->data.size() - u->at));
    std::memcpy(buffer, u->data.constData() + u->at, n);
    u->at += qsizetype(n);
    return n;
}

// A timeout counts as Connect even in the middle of the exchange, since libcurl reports both of
// its time limits with the same code.
SmtpFailure failureOf(CURLcode rc)
{
    switch (rc) {
    case CURLE_OK:
        return SmtpFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_URL_MALFORMAT:
        return SmtpFailure::Connect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
        return SmtpFailure::Certificate;
    case CURLE_LOGIN_DENIED:
        return SmtpFailure::Login;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_WEIRD_SERVER_REPLY:
        return SmtpFailure::Refused;
    default:
        return SmtpFailure::Other;
    }
}

QByteArray angle(const QString &address)
{
    return "<" + address.toUtf8() + ">";
}

} // namespace

SmtpResult sendMail(const SmtpServer &server, const QString &from, const QStringList &to,
                    const QByteArray &message)
{
    // The global setup must run once per process; call_once makes threads that arrive together
    // wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return {SmtpFailure::Other, QStringLiteral("curl_easy_init failed")};
    CURL *c = curl.get();

    // An IPv6 literal needs brackets inside an address.
    const QString host = server.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + server.host + QLatin1Char(']')
                                                                : server.host;
    const QByteArray url = QStringLiteral("smtps://%1:%2").arg(host).arg(server.port).toUtf8();
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray mailFrom = angle(from);
    const QByteArray caFile = server.caFile.toLocal8Bit();

    // libcurl keeps only the pointer to this list, so it has to live until the transfer is over.
    std::unique_ptr<curl_slist, void (*)(curl_slist *)> rcpt(nullptr, curl_slist_free_all);
    // Appending returns the list's head, so ownership is released for the call and taken back from
    // its result.
    for (const QString &address : to)
        rcpt.reset(curl_slist_append(rcpt.release(), angle(address).constData()));

    // Zeroed, so that an empty text afterwards means libcurl had nothing to add.
    char error[CURL_ERROR_SIZE] = {};
    Upload upload{message};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtps");
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    // Without this libcurl would choose among the login methods the server offers.
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // curl_easy_setopt is variadic and converts nothing, hence the exact curl_off_t here and the
    // long values elsewhere.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(server.timeoutSeconds));
    // Keeps libcurl from using signals for its timeouts, which matters in a program with threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK)
        return {};
    QString detail = QString::fromUtf8(curl_easy_strerror(rc));
    if (error[0])
        detail += QStringLiteral(": ") + QString::fromUtf8(error).trimmed();
    return {failureOf(rc), detail};
}

} // namespace kovantu::mail
