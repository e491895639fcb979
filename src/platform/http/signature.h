#pragma once

#include <QByteArray>
#include <QString>

namespace kovantu::http {

// True when signature (64 raw bytes) is a valid Ed25519 signature of the whole file made with
// the private half of publicKeyPem. Anything else (an unreadable file or key, a key of another
// kind, a wrong length) is false with the reason in why.
bool verifyFileSignature(const QString &filePath, const QByteArray &signature, const QByteArray &publicKeyPem,
                         QString *why = nullptr);

} // namespace kovantu::http
