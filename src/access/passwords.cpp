/*
 * Turns sign-in passwords into salted PBKDF2 texts and checks typed passwords against them.
 * Hashing and checking both go through derive, so a stored text can be recomputed from the salt
 * and count it carries. The batch form runs the single form on the thread pool and keeps the
 * caller's event loop turning meanwhile. No state outlives a call.
 */
#include "access/passwords.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QStringList>
#include <QtConcurrent/QtConcurrentMap>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace kovantu::app {
namespace {

const QLatin1String kScheme("pbkdf2-sha256");
// Written into each new text, so raising it leaves stored passwords valid; lowering it also lowers
// kMaxIterations, now 2,100,000.
constexpr int kIterations = 210000;
// A stored count beyond this is no hash of ours: computing it would hold the sign-in for hours.
constexpr int kMaxIterations = 10 * kIterations;
constexpr int kHashBytes = 32;
constexpr int kLegacyWidth = 20;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray pw = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    // OpenSSL returns 1 on success; a failure becomes an empty array, which the length test in
    // verifyPassword turns down.
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

} // namespace

QByteArray newPasswordSalt()
{
    QByteArray salt(kPasswordSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kPasswordSaltBytes) != 1)
        qFatal("no random source for password salts");
    return salt;
}

QString hashPassword(const QString &password, const QByteArray &salt)
{
    const QByteArray hash = derive(password, salt, kIterations);
    // Base64 has no '$', so the text splits back into four parts. With a 16-byte salt it has 13 +
    // 1 + 6 + 1 + 24 + 1 + 44 = 90 characters.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

QString hashPassword(const QString &password)
{
    return hashPassword(password, newPasswordSalt());
}

QStringList hashPasswords(const QString &password, const std::vector<QByteArray> &salts,
                          const std::function<void()> &done)
{
    if (salts.empty())
        return {};
    QFuture<QString> hashing =
        QtConcurrent::mapped(salts, [password](const QByteArray &salt) { return hashPassword(password, salt); });
    QFutureWatcher<QString> watcher;
    QEventLoop loop;
    int told = 0;
    // Progress comes in bursts (the pool reports at most a few times a second): each finished
    // hash is one step all the same.
    QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged, &loop, [&](int finished) {
        // One report may jump from 2 to 5; the loop then calls done three times.
        for (; told < finished; ++told)
            if (done)
                done();
    });
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // Both signals are connected before this, so a future that finishes early cannot slip past the
    // loop's quit.
    watcher.setFuture(hashing);
    // The window stays drawn and its gauge moves; what the user clicks meanwhile waits.
    if (!hashing.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    hashing.waitForFinished();
    // Makes up the steps not reported yet, for instance when the loop was skipped, so done runs
    // salts.size() times in total.
    for (; told < int(salts.size()); ++told)
        if (done)
            done();
    return hashing.results();
}

bool isHashedPassword(const QString &stored)
{
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

bool verifyPassword(const QString &typed, const QString &stored)
{
    // An empty stored value matches nothing, not even an empty entry.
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
    // The lengths come first because the comparison reads 32 bytes from both sides; its running
    // time does not depend on where they differ.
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
