#pragma once

#include "support/tlsserver.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kovantu::test {

// What a client asked: the request line ("GET /path?query HTTP/1.1"), its header lines and the
// body its Content-Length announced.
struct HttpRequest {
    QByteArray line;
    QList<QByteArray> headers;
    QByteArray body;
    QByteArray target() const { return line.split(' ').value(1); }
    QByteArray method() const { return line.split(' ').value(0); }
    // The value of the first header of that name, empty when there is none.
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &h : headers) {
            const qsizetype colon = h.indexOf(':');
            if (colon > 0 && h.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return h.mid(colon + 1).trimmed();
        }
        return {};
    }
    bool hasHeader(const QByteArray &header) const
    {
        for (const QByteArray &h : headers)
            if (h.trimmed().compare(header, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

inline QByteArray httpResponse(int status, const QByteArray &body,
                               const QByteArray &type = QByteArrayLiteral("text/xml;charset=UTF-8"))
{
    return "HTTP/1.1 " + QByteArray::number(status) + (status < 400 ? " OK" : " Error") + "\r\nContent-Type: " + type
           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// An HTTPS server on 127.0.0.1 with a test authority of its own that records every request
// and answers it with the responder.
class HttpsServer {
public:
    using Responder = std::function<void(const HttpRequest &, TlsStream &)>;
    explicit HttpsServer(Responder responder)
        : responder_(std::move(responder)), server_(certs_, [this](TlsStream &s) { serve(s); })
    {
        // A client that gives up mid-answer must not end the test process.
        std::signal(SIGPIPE, SIG_IGN);
    }

    QString caFile() const { return certs_.caFile(); }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(server_.port()); }
    std::vector<HttpRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve(TlsStream &s)
    {
        HttpRequest request;
        request.line = s.readLine().trimmed();
        for (QByteArray h = s.readLine(); !h.isEmpty() && h != "\r\n"; h = s.readLine())
            request.headers << h.trimmed();
        if (const int length = request.header("Content-Length").toInt(); length > 0)
            request.body = s.read(length);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        responder_(request, s);
    }

    Responder responder_;
    TestCertificates certs_;
    mutable std::mutex mutex_;
    std::vector<HttpRequest> requests_;
    TlsServer server_;
};

// Answers with the body, or 404 for any other path than the one given.
inline HttpsServer::Responder serveFile(const QByteArray &path, const QByteArray &body)
{
    return [path, body](const HttpRequest &r, TlsStream &s) {
        s.write(r.target() == path ? httpResponse(200, body, "application/octet-stream")
                                   : httpResponse(404, "no such file"));
    };
}

} // namespace kovantu::test
