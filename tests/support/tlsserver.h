#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace kovantu::test {

// A certificate authority of the test's own and a server certificate it signed for 127.0.0.1
// and localhost, written as PEM files into a private folder. A client that trusts caFile()
// accepts the server; one that trusts only the system's authorities refuses it.
class TestCertificates {
public:
    TestCertificates(); // throws std::runtime_error when OpenSSL fails
    QString caFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }
    QString certFile() const { return dir_.filePath(QStringLiteral("server.pem")); }
    QString keyFile() const { return dir_.filePath(QStringLiteral("server.key")); }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// One accepted TLS connection, read and written by the server's handler.
class TlsStream {
public:
    virtual ~TlsStream() = default;
    // A line up to and including "\r\n" (or what came before the peer closed); empty at the end.
    virtual QByteArray readLine() = 0;
    // Exactly n bytes, fewer only when the peer closed.
    virtual QByteArray read(int n) = 0;
    virtual void write(const QByteArray &data) = 0;
};

// A TLS server on 127.0.0.1 and a free port, serving each connection in turn on its own thread
// with `handler`, until it is destroyed. The handshake uses the given certificates; a failed
// handshake (a client that refuses the certificate) just ends that connection.
class TlsServer {
public:
    using Handler = std::function<void(TlsStream &)>;
    TlsServer(const TestCertificates &certs, Handler handler); // throws std::runtime_error
    ~TlsServer();
    TlsServer(const TlsServer &) = delete;
    TlsServer &operator=(const TlsServer &) = delete;

    int port() const { return port_; }
    // Connections whose handshake completed.
    int handshakes() const { return handshakes_; }

private:
    void run();

    Handler handler_;
    struct Context;
    std::unique_ptr<Context> ctx_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> handshakes_{0};
    std::thread thread_;
};

} // namespace kovantu::test
