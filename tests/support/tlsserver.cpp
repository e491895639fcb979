/*
 * Runs a small TLS server for tests on OpenSSL and POSIX sockets, with certificates made on the
 * spot. TestCertificates creates an authority and a server certificate signed by it and writes
 * them as PEM files, which the TlsServer constructor loads before it opens the port and starts the
 * thread. That thread accepts one client at a time, does the handshake and passes the handler an
 * SslStream. The atomic stop flag and handshake count are what the thread shares with its owner
 * while running.
 */
#include "support/tlsserver.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace kovantu::test {

namespace {

// Takes the earliest entry from this thread's OpenSSL error queue, so it suits only failures of
// OpenSSL calls; socket and file errors are thrown directly.
[[noreturn]] void fail(const char *what)
{
    char buf[256] = {};
    ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
    throw std::runtime_error(std::string(what) + ": " + buf);
}

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

Key newKey()
{
    Key k(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free);
    if (!k)
        fail("key");
    return k;
}

// The context names both certificates because some values are computed from them: "hash" from the
// subject's own public key, "keyid" from the issuer's key identifier. The issuer must therefore
// already carry that identifier.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext || !X509_add_ext(cert, ext, -1))
        fail("extension");
    X509_EXTENSION_free(ext);
}

// Without an issuer the result is a self-signed authority; with one it is a server certificate
// signed by issuerKey. The public key has to be set before the extensions, as the key identifier
// is derived from it.
Cert newCert(EVP_PKEY *key, const char *commonName, long serial, X509 *issuer, EVP_PKEY *issuerKey)
{
    Cert c(X509_new(), &X509_free);
    // X.509 numbers versions from zero, so 2 means version 3, which extensions require.
    X509_set_version(c.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.get()), serial);
    // Valid from an hour ago until 30 days ahead (3600 * 24 * 30 = 2592000 seconds), so a client
    // clock slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(c.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c.get()), 3600L * 24 * 30);
    X509_set_pubkey(c.get(), key);
    X509_NAME *name = X509_get_subject_name(c.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    // A self-signed certificate names itself as issuer, so its subject must be filled in before it
    // is copied here.
    X509 *signer = issuer ? issuer : c.get();
    X509_set_issuer_name(c.get(), X509_get_subject_name(signer));
    if (!issuer) {
        addExtension(c.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(c.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(c.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(c.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(c.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(c.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(c.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(c.get(), signer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers every field and extension set above.
    if (!X509_sign(c.get(), issuerKey ? issuerKey : key, EVP_sha256()))
        fail("sign");
    return c;
}

void writePem(const QString &path, const std::function<int(FILE *)> &write)
{
    FILE *f = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path.toStdString());
    const int ok = write(f);
    // Closed before the result is checked, so the handle is released even when fail throws.
    std::fclose(f);
    if (!ok)
        fail("pem");
}

// Borrows the SSL object; run() frees it after the handler returns, so a handler must not keep the
// stream.
class SslStream : public TlsStream {
public:
    explicit SslStream(SSL *ssl) : ssl_(ssl) {}
    QByteArray readLine() override
    {
        QByteArray line;
        char c = 0;
        // Reading single bytes stops exactly after the line end, leaving whatever follows for the
        // next readLine or read.
        while (SSL_read(ssl_, &c, 1) == 1) {
            line += c;
            if (line.endsWith("\r\n"))
                break;
        }
        return line;
    }
    QByteArray read(int n) override
    {
        QByteArray data;
        char buf[4096];
        while (data.size() < n) {
            // Never asks for more than is still missing: with n = 5000 the first call requests
            // 4096 bytes, and after a full read the next requests 904.
            const int got = SSL_read(ssl_, buf, std::min<int>(int(sizeof buf), n - int(data.size())));
            if (got <= 0)
                break;
            data.append(buf, got);
        }
        return data;
    }
    void write(const QByteArray &data) override { SSL_write(ssl_, data.constData(), int(data.size())); }

private:
    SSL *ssl_;
};

} // namespace

TestCertificates::TestCertificates()
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    Key caKey = newKey();
    Cert ca = newCert(caKey.get(), "Kovantu Test CA", 1, nullptr, nullptr);
    Key serverKey = newKey();
    Cert server = newCert(serverKey.get(), "localhost", 2, ca.get(), caKey.get());
    writePem(caFile(), [&](FILE *f) { return PEM_write_X509(f, ca.get()); });
    writePem(certFile(), [&](FILE *f) { return PEM_write_X509(f, server.get()); });
    writePem(keyFile(), [&](FILE *f) {
        return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
}

struct TlsServer::Context {
    SSL_CTX *ctx = nullptr;
    ~Context() { SSL_CTX_free(ctx); }
};

TlsServer::TlsServer(const TestCertificates &certs, Handler handler)
    : handler_(std::move(handler)), ctx_(std::make_unique<Context>())
{
    // The certificate is loaded before the key, and OpenSSL then rejects a key that does not match
    // it.
    ctx_->ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx_->ctx || SSL_CTX_use_certificate_file(ctx_->ctx, certs.certFile().toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_use_PrivateKey_file(ctx_->ctx, certs.keyFile().toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1)
        fail("server context");

    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it chose.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(listenFd_, 8) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
    // Started last, since run() uses the context and the listening socket at once.
    thread_ = std::thread([this] { run(); });
}

TlsServer::~TlsServer()
{
    // The order matters: the flag ends the loop, join waits for a connection still being served,
    // and only then is the socket closed that the thread was polling.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

void TlsServer::run()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit lets the loop look at stop_ again even when no client connects.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0)
            continue;
        SSL *ssl = SSL_new(ctx_->ctx);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            // Counted before the handler runs, so SmtpServer::sessions() also waits for a session
            // still in progress.
            ++handshakes_;
            SslStream stream(ssl);
            handler_(stream);
            SSL_shutdown(ssl);
        }
        // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it and a
        // separate close is needed, also after a failed handshake.
        SSL_free(ssl);
        ::close(fd);
    }
}

} // namespace kovantu::test
