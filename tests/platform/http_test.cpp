// HTTPS through libcurl against a local server with a test authority, the percent-encoding of
// query values, downloads with stop, and the detached-signature check.
#include "platform/http/http.h"
#include "platform/http/signature.h"
#include "support/httpsserver.h"
#include "platform/signing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// Names the server's own authority as the one to trust. Tests that want the certificate refused
// pass default Options instead.
http::Options trusting(const HttpsServer &server, long timeout = 10)
{
    http::Options o;
    o.caFile = server.caFile();
    o.timeoutSeconds = timeout;
    return o;
}

// The marker text keeps a file that cannot be opened apart from an empty one, so a comparison
// fails with a readable value.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves this helper but not the
// calling test. WriteOnly empties an existing file first, and the data is flushed when f goes out
// of scope.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(PercentEncode, KeepsOnlyUnreservedAndWritesUtf8)
{
    // Encoding works on UTF-8 bytes: 세 becomes the three bytes EC 84 B8. A space turns into %20,
    // not a plus sign, and a percent sign is itself encoded, so encoding a value twice changes it.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"a+b/c=d&e", "a%2Bb%2Fc%3Dd%26e"},
        {"세종대로 209", "%EC%84%B8%EC%A2%85%EB%8C%80%EB%A1%9C%20209"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"%?#", "%25%3F%23"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(http::percentEncode(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(HttpsGet, TrustedServerAnswersWithTheBodyAndTheQueryAsSent)
{
    HttpsServer server([](const HttpRequest &, TlsStream &s) { s.write(httpResponse(200, "<results/>")); });
    // Just the value goes through percentEncode; encoding the whole URL would also turn its own
    // separators into data.
    const QByteArray body = http::get(server.base() + QStringLiteral("/a?k=") + http::percentEncode(QStringLiteral("x+y")),
                                      trusting(server));
    EXPECT_EQ(body, "<results/>");
    ASSERT_EQ(server.requests().size(), 1u);
    // The target is compared as it arrived, still encoded. A bare plus could be read as a space by
    // a server that decodes form data.
    EXPECT_EQ(server.requests()[0].target(), "/a?k=x%2By");
}

TEST(HttpsGet, FailuresRaiseWithTheirReason)
{
    HttpsServer ok([](const HttpRequest &, TlsStream &s) { s.write(httpResponse(200, "fine")); });
    HttpsServer broken([](const HttpRequest &, TlsStream &s) { s.write(httpResponse(500, "oops")); });
    // The three-second sleep outlasts the one-second limit used for this server below, so the
    // client gives up first.
    HttpsServer silent([](const HttpRequest &, TlsStream &) { std::this_thread::sleep_for(std::chrono::seconds(3)); });

    // The first case differs from a working request in its options alone: the default ones do not
    // name the test authority.
    const struct {
        const char *what;
        QString url;
        http::Options options;
        const char *reason; // part of the message
    } cases[] = {
        {"untrusted certificate", ok.base() + QStringLiteral("/"), http::Options{}, "certificate"},
        {"HTTP error", broken.base() + QStringLiteral("/"), trusting(broken), "500"},
        {"time-out", silent.base() + QStringLiteral("/"), trusting(silent, 1), "timed out"},
        {"plain http", QStringLiteral("http://127.0.0.1:1/"), trusting(ok), "http"},
    };
    for (const auto &c : cases) {
        // A try block is used in place of EXPECT_THROW because the message is examined as well.
        // ADD_FAILURE is reached when get returns normally, and the loop then goes on to the next
        // case.
        try {
            http::get(c.url, c.options);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const http::HttpError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason), Qt::CaseInsensitive))
                << c.what << ": " << e.message().toStdString();
        }
    }
}

TEST(HttpsPost, SendsBodyTypeAndHeadersAndFailsLikeAGet)
{
    // Echoing the body lets the reply show what the server received, while the path /fail selects
    // the error answer.
    HttpsServer server([](const HttpRequest &r, TlsStream &s) {
        s.write(r.target() == "/fail" ? httpResponse(500, "oops") : httpResponse(200, "got " + r.body));
    });
    // Bytes a text-minded transfer would cut: a NUL and a UTF-8 Hangul syllable.
    const QByteArray body = QByteArray("<a>\0") + QString::fromUtf8("한").toUtf8() + "</a>";
    // Extra headers are passed as whole lines of name, colon and value; the content type has its
    // own argument.
    const QByteArray reply = http::post(server.base() + QStringLiteral("/in"), body, "application/xml; charset=UTF-8",
                                        {"X-Link-Key: k-123"}, trusting(server));
    EXPECT_EQ(reply, "got " + body);
    // The count is taken before the loop below sends further requests to the same server.
    ASSERT_EQ(server.requests().size(), 1u);
    const HttpRequest r = server.requests()[0];
    EXPECT_EQ(r.method(), "POST");
    EXPECT_EQ(r.target(), "/in");
    EXPECT_EQ(r.header("Content-Type"), "application/xml; charset=UTF-8");
    EXPECT_EQ(r.header("X-Link-Key"), "k-123");

    // The first pair trusts the server and gets status 500; the second has a good path but no
    // trusted authority. Both must end in the same exception type.
    for (const auto &[url, options] : {std::pair{server.base() + QStringLiteral("/fail"), trusting(server)},
                                       std::pair{server.base() + QStringLiteral("/in"), http::Options{}}}) {
        EXPECT_THROW(http::post(url, body, "text/plain", {}, options), http::HttpError) << url.toStdString();
    }
}

TEST(Download, WritesTheFileAskingPastCachesAndReportsProgress)
{
    // Multiplying by 7 and cutting to one byte runs through all 256 values before repeating, so
    // zero bytes and line ends are covered as well.
    QByteArray payload;
    for (int i = 0; i < 200000; ++i)
        payload.append(char(i * 7));
    HttpsServer server(serveFile("/setup.bin", payload));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("setup.bin"));

    // Each report overwrites the last, so after the download these hold the final one, which must
    // show the full size. Returning true lets the transfer go on.
    qint64 lastReceived = 0, lastTotal = 0;
    const http::DownloadOutcome outcome = http::download(
        server.base() + QStringLiteral("/setup.bin"), target,
        [&](qint64 received, qint64 total) {
            lastReceived = received;
            lastTotal = total;
            return true;
        },
        trusting(server));
    ASSERT_EQ(outcome.result, http::DownloadResult::Completed) << outcome.error.toStdString();
    EXPECT_EQ(readAll(target), payload);
    EXPECT_EQ(lastReceived, payload.size());
    EXPECT_EQ(lastTotal, payload.size());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].hasHeader("Cache-Control: no-cache"));
}

TEST(Download, StopOrFailureLeavesNoFileAndAnExistingFileIsNeverOverwritten)
{
    // Declared before the server that refers to it, so it is destroyed after it. It is atomic
    // because the test sets it while the handler may still be looping.
    std::atomic<bool> abandon{false};
    HttpsServer slow([&abandon](const HttpRequest &, TlsStream &s) {
        // The promised 1,000,000 bytes equal 100 blocks of 10,000. With 50 ms after each block the
        // whole body takes about five seconds, which leaves time to stop midway.
        s.write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < 100 && !abandon; ++i) {
            s.write(QByteArray(10000, 'x'));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    HttpsServer missing(serveFile("/other", "x"));
    QTemporaryDir dir;

    const QString stopped = dir.filePath(QStringLiteral("stopped.bin"));
    // The callback agrees while nothing has been received and returns false at the first data,
    // which asks for the stop.
    const http::DownloadOutcome a = http::download(
        slow.base() + QStringLiteral("/s"), stopped, [](qint64 received, qint64) { return received == 0; },
        trusting(slow));
    // Lets the handler leave its loop at the next check instead of sending the remaining blocks.
    abandon = true;
    EXPECT_EQ(a.result, http::DownloadResult::Stopped);
    EXPECT_FALSE(QFile::exists(stopped));

    const QString failed = dir.filePath(QStringLiteral("failed.bin"));
    // This server knows just /other, so /setup is answered with 404. An empty progress callback is
    // accepted.
    const http::DownloadOutcome b = http::download(missing.base() + QStringLiteral("/setup"), failed, {}, trusting(missing));
    EXPECT_EQ(b.result, http::DownloadResult::Failed);
    EXPECT_TRUE(b.error.contains(QLatin1String("404"))) << b.error.toStdString();
    EXPECT_FALSE(QFile::exists(failed));

    const QString existing = dir.filePath(QStringLiteral("existing.bin"));
    writeFile(existing, "keep me");
    // The path is one the server does serve, so the failure comes from the file already standing
    // at the target.
    const http::DownloadOutcome c = http::download(missing.base() + QStringLiteral("/other"), existing, {}, trusting(missing));
    EXPECT_EQ(c.result, http::DownloadResult::Failed);
    EXPECT_EQ(readAll(existing), "keep me");
}

TEST(Signature, OnlyTheSignedBytesUnderTheRightKeyPass)
{
    SigningKey publisher, stranger;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("setup.bin"));
    const QByteArray content = QByteArray("installer ") + QByteArray(5000, 'z');
    writeFile(file, content);
    const QByteArray good = publisher.sign(content);

    // The accepted call comes first: it shows that file, signature and key fit together, so each
    // refusal below is due to its one changed argument.
    EXPECT_TRUE(http::verifyFileSignature(file, good, publisher.publicPem()));

    QByteArray flipped = good;
    // Flips the lowest bit of one byte, which leaves the length as it was; the shortened signature
    // is a separate case.
    flipped[10] = char(flipped[10] ^ 1);
    const struct {
        const char *what;
        QString file;
        QByteArray signature, key;
    } refused[] = {
        {"other key", file, good, stranger.publicPem()},
        {"altered signature", file, flipped, publisher.publicPem()},
        {"short signature", file, good.left(63), publisher.publicPem()},
        {"no key", file, good, QByteArray("not a key")},
        {"missing file", dir.filePath(QStringLiteral("none")), good, publisher.publicPem()},
    };
    for (const auto &c : refused) {
        // The reason is an optional last argument, left out in the other calls. When given, it
        // must be filled for every kind of refusal, including a key that cannot be parsed and a
        // file that does not exist.
        QString why;
        EXPECT_FALSE(http::verifyFileSignature(c.file, c.signature, c.key, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }

    // The file is rewritten with one byte more while signature and key stay the same, so bytes
    // added after the signed content must be noticed too.
    writeFile(file, content + "!");
    EXPECT_FALSE(http::verifyFileSignature(file, good, publisher.publicPem()));
}
