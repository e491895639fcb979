// The test TLS server: a client trusting the test authority completes the handshake and gets
// the handler's answer; one trusting only the system's authorities refuses the server.
#include "support/tlsserver.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

using namespace kovantu::test;

namespace {

// libcurl may deliver a body in several pieces, so each is appended; returning a count other than
// the one received would abort the transfer.
size_t collect(char *data, size_t size, size_t n, void *out)
{
    static_cast<std::string *>(out)->append(data, size * n);
    return size * n;
}

CURLcode get(int port, const QString &caFile, std::string *body)
{
    CURL *c = curl_easy_init();
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/x";
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // With no file given, libcurl keeps its default authorities, which is the untrusting case.
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.toLocal8Bit().constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, body);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_cleanup(c);
    return rc;
}

void answerHello(TlsStream &s)
{
    // The request is read through the blank line ending its headers before the answer goes out.
    while (s.readLine() != "\r\n") {
    }
    s.write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
}

} // namespace

TEST(TlsServer, TrustedClientIsServedAndUntrustedRefuses)
{
    TestCertificates certs;
    TlsServer server(certs, answerHello);

    std::string body;
    EXPECT_EQ(get(server.port(), certs.caFile(), &body), CURLE_OK);
    EXPECT_EQ(body, "hello");

    std::string refused;
    const CURLcode rc = get(server.port(), {}, &refused);
    // The code depends on the machine: the default authorities may load and not match, or fail to
    // load.
    EXPECT_TRUE(rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE) << curl_easy_strerror(rc);
    EXPECT_TRUE(refused.empty());
    // Only the first client's handshake counts as completed.
    EXPECT_EQ(server.handshakes(), 1);
}
