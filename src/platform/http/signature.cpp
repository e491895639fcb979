/*
 * Checks a file's detached Ed25519 signature with OpenSSL. The key and the signature length are
 * tested before the file is read into memory, and each failing step leaves through refuse, which
 * records the reason and yields false. The OpenSSL objects sit in unique_ptrs, so every early
 * return frees them.
 */
#include "platform/http/signature.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace kovantu::http {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct BioDeleter {
    void operator()(BIO *b) const { BIO_free(b); }
};
struct MdDeleter {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};

// Returns false so that a caller can record the reason and leave in one statement; why may be
// null.
bool refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

bool verifyFileSignature(const QString &filePath, const QByteArray &signature, const QByteArray &publicKeyPem,
                         QString *why)
{
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return refuse(why, QStringLiteral("no Ed25519 public key"));
    if (signature.size() != 64)
        return refuse(why, QStringLiteral("the signature is not 64 bytes"));

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(why, file.errorString());
    // Ed25519 signs the message itself, not a digest, so the whole file is read.
    const QByteArray data = file.readAll();
    // readAll returns what it got even after a read error, so only the error state tells a partial
    // read from a whole file.
    if (file.error() != QFileDevice::NoError)
        return refuse(why, file.errorString());

    std::unique_ptr<EVP_MD_CTX, MdDeleter> ctx(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, so the digest argument must be null.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return refuse(why, QStringLiteral("OpenSSL could not start the check"));
    const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                    size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                                    size_t(data.size()));
    // Only 1 means a match. OpenSSL may also return negative values for errors, which would count
    // as true in a plain test.
    return ok == 1 || refuse(why, QStringLiteral("the signature does not match"));
}

} // namespace kovantu::http
