#include "app/credentials.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace kovantu::app {
namespace {

constexpr int KeyBytes = 32;
constexpr int NonceBytes = 12;
constexpr int TagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw std::runtime_error("cannot allocate a cipher context");
    return ctx;
}

const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

unsigned char *bytes(QByteArray &a)
{
    return reinterpret_cast<unsigned char *>(a.data());
}

// nonce | ciphertext | tag
QByteArray seal(const QByteArray &key, const QByteArray &plain)
{
    QByteArray nonce(NonceBytes, '\0');
    if (RAND_bytes(bytes(nonce), NonceBytes) != 1)
        throw std::runtime_error("no random bytes for a nonce");
    CipherContext ctx = newContext();
    QByteArray out(plain.size() + 16, '\0');
    int len = 0;
    int tail = 0;
    QByteArray tag(TagBytes, '\0');
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), bytes(out), &len, bytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), bytes(out) + len, &tail) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, tag.data()) != 1)
        throw std::runtime_error("encryption failed");
    out.resize(len + tail);
    return nonce + out + tag;
}

// False when the tag does not match: another key, or a changed text.
bool unseal(const QByteArray &key, const QByteArray &sealed, QByteArray *plain)
{
    if (sealed.size() < NonceBytes + TagBytes)
        return false;
    const QByteArray nonce = sealed.left(NonceBytes);
    const QByteArray body = sealed.mid(NonceBytes, sealed.size() - NonceBytes - TagBytes);
    QByteArray tag = sealed.right(TagBytes);
    CipherContext ctx = newContext();
    QByteArray out(body.size() + 16, '\0');
    int len = 0;
    int tail = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), bytes(out), &len, bytes(body), int(body.size())) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(out) + len, &tail) != 1)
        return false;
    out.resize(len + tail);
    *plain = out;
    return true;
}

// The key of a key file's text, empty when the text is not one.
QByteArray parseKey(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != KeyBytes)
        return {};
    return decoded.decoded;
}

bool readKeyFile(const QString &path, QByteArray *key, QString *problem)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read the key file %1: %2").arg(path, f.errorString());
        return false;
    }
    *key = parseKey(f.readAll());
    if (key->isEmpty()) {
        *problem = QStringLiteral("the key file %1 holds no key").arg(path);
        return false;
    }
    return true;
}

// Writes a new key file readable by its owner only. Two programs starting at once must end
// with the same key, so the check for an existing file and the creation happen under a lock.
bool createKeyFile(const QString &path, QByteArray *key, QString *problem)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(10000)) {
        *problem = QStringLiteral("cannot lock %1 to create the key").arg(path);
        return false;
    }
    if (QFileInfo::exists(path))
        return readKeyFile(path, key, problem);
    QByteArray fresh(KeyBytes, '\0');
    if (RAND_bytes(bytes(fresh), KeyBytes) != 1) {
        *problem = QStringLiteral("no random bytes for a key");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *problem = QStringLiteral("cannot create the key file %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray text = fresh.toBase64() + '\n';
    if (f.write(text) != text.size() || !f.flush()) {
        *problem = QStringLiteral("cannot write the key file %1: %2").arg(path, f.errorString());
        f.close();
        f.remove();
        return false;
    }
    f.close();
    *key = fresh;
    return true;
}

} // namespace

QString CredentialVault::keyFilePath(const ProgramFolder &folder)
{
    const QString env = qEnvironmentVariable("KOVANTU_SECRET_KEY_FILE");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return folder.filePath(QStringLiteral("kovantu.key"));
}

CredentialVault CredentialVault::forInstallation(const ProgramFolder &folder)
{
    return CredentialVault(keyFilePath(folder));
}

CredentialVault::CredentialVault(QString keyFile) : keyFile_(std::move(keyFile)) {}

bool CredentialVault::isProtected(const QString &stored)
{
    return stored.startsWith(QLatin1String(Prefix));
}

int CredentialVault::maxPlainBytes(int storedWidth)
{
    const int base64Chars = storedWidth - int(qstrlen(Prefix));
    return base64Chars / 4 * 3 - NonceBytes - TagBytes;
}

QByteArray CredentialVault::key(bool create, QString *problem) const
{
    if (!key_.isEmpty())
        return key_;
    QByteArray k;
    if (QFileInfo::exists(keyFile_)) {
        if (!readKeyFile(keyFile_, &k, problem))
            return {};
    } else if (!create) {
        *problem = QStringLiteral("the key file %1 is missing").arg(keyFile_);
        return {};
    } else if (!createKeyFile(keyFile_, &k, problem)) {
        return {};
    }
    key_ = k;
    return key_;
}

QString CredentialVault::protect(const QString &plain) const
{
    if (plain.isEmpty())
        return {};
    QString problem;
    const QByteArray k = key(true, &problem);
    if (k.isEmpty())
        throw std::runtime_error(problem.toStdString());
    return QLatin1String(Prefix) + QString::fromLatin1(seal(k, plain.toUtf8()).toBase64());
}

QString CredentialVault::reveal(const QString &stored, QString *problem) const
{
    if (problem)
        problem->clear();
    if (!isProtected(stored))
        return stored;
    QString why;
    QByteArray plain;
    const QByteArray k = key(false, &why);
    if (!k.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(
            stored.mid(int(qstrlen(Prefix))).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !unseal(k, decoded.decoded, &plain))
            why = QStringLiteral("a stored credential does not open with the key of %1 "
                                 "(another installation's key, or a damaged value)")
                      .arg(keyFile_);
    }
    if (!why.isEmpty()) {
        qWarning().noquote() << why;
        if (problem)
            *problem = why;
        return {};
    }
    return QString::fromUtf8(plain);
}

} // namespace kovantu::app
