#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kovantu::mail {

// Where and how to deliver: implicit TLS (the handshake starts at once), AUTH LOGIN, the
// server's certificate and host name checked.
struct SmtpServer {
    QString host;
    int port = 465;
    QString user;
    QString password;
    // Trusted authorities instead of the system's (tests); empty: the system's.
    QString caFile;
    int connectTimeoutSeconds = 20;
    int timeoutSeconds = 120; // the whole exchange
};

enum class SmtpFailure { None, Connect, Certificate, Login, Refused, Other };

struct SmtpResult {
    SmtpFailure failure = SmtpFailure::None;
    QString detail; // the mail component's own words
    bool ok() const { return failure == SmtpFailure::None; }
};

// Delivers one prepared message (buildMessage) from `from` to every address. Blocks until the
// server has accepted the message or the exchange failed; the connection is closed either way.
SmtpResult sendMail(const SmtpServer &server, const QString &from, const QStringList &to,
                    const QByteArray &message);

} // namespace kovantu::mail
