#include "access/passwords.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace kovantu::app {
namespace {

const QLatin1String kScheme("pbkdf2-sha256");
constexpr int kIterations = 210000;
// A stored count beyond this is no hash of ours: computing it would hold the sign-in for hours.
constexpr int kMaxIterations = 10 * kIterations;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kLegacyWidth = 20;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray pw = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

} // namespace

QString hashPassword(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        qFatal("no random source for password salts");
    const QByteArray hash = derive(password, salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isHashedPassword(const QString &stored)
{
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

bool verifyPassword(const QString &typed, const QString &stored)
{
    if (!isHashedPassword(stored))
        return stored.size() <= kLegacyWidth && !stored.isEmpty() && typed == stored;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray actual = derive(typed, salt, iterations);
    return expected.size() == kHashBytes && actual.size() == kHashBytes
           && CRYPTO_memcmp(actual.constData(), expected.constData(), kHashBytes) == 0;
}

QString newPasswordProblem(const QString &password, const QString &repeated, const QString &initialPassword)
{
    if (password.size() < kMinimumPasswordLength)
        return QStringLiteral("비밀번호는 %1자 이상으로 입력하세요.").arg(kMinimumPasswordLength);
    if (password != repeated)
        return QStringLiteral("두 번 입력한 비밀번호가 서로 다릅니다. 다시 입력하세요.");
    if (password == initialPassword)
        return QStringLiteral("초기 비밀번호는 사용할 수 없습니다. 다른 비밀번호를 입력하세요.");
    return {};
}

} // namespace kovantu::app
