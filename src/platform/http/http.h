#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

namespace kovantu::http {

// Only https:// addresses are fetched, with the peer's certificate and host name checked.
struct Options {
    QString caFile;                  // trusted authorities as PEM; empty: the system's
    long timeoutSeconds = 20;        // the whole transfer; 0: none
    long connectTimeoutSeconds = 10;
};
// What every request starts from; tests point caFile at their own authority.
Options &defaultOptions();

class HttpError : public std::runtime_error {
public:
    explicit HttpError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// A query value as UTF-8 with every byte outside A-Z a-z 0-9 - . _ ~ written as %XX.
QString percentEncode(const QString &value);

// The body of a GET. A transport failure, a time-out or an HTTP status of 400 or more raises
// HttpError with libcurl's description.
QByteArray get(const QString &url, const Options &options = defaultOptions());

// A header line of a request, as "Name: value".
using Headers = QList<QByteArray>;

// The body of a POST of `body` with the given content type and extra header lines, under the
// same certificate checks and time-outs as a GET; failures raise HttpError in the same way.
// Neither the body nor the headers are ever written to a log: they carry secrets.
QByteArray post(const QString &url, const QByteArray &body, const QByteArray &contentType,
                const Headers &headers = {}, const Options &options = defaultOptions());

enum class DownloadResult { Completed, Stopped, Failed };
struct DownloadOutcome {
    DownloadResult result = DownloadResult::Failed;
    QString error; // why it failed; empty when it completed or was stopped
};
// Called during the transfer with the bytes received and the total (0 while unknown); false
// stops the download.
using Progress = std::function<bool(qint64 received, qint64 total)>;
// Fetches the address into a new file at path, bypassing caches on the way. A path that exists
// already is never overwritten (Failed). After a stop or a failure the file is gone.
DownloadOutcome download(const QString &url, const QString &path, const Progress &progress,
                         const Options &options = defaultOptions());

} // namespace kovantu::http
