/*
 * Generates an Ed25519 key through OpenSSL when the object is built, then derives from it what a
 * signature check needs: the public half as PEM and signatures over given messages. The key does
 * not change afterwards, so PEM and signatures from one object match, while a second object holds
 * an unrelated key.
 */
#pragma once

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

namespace kovantu::test {

// An Ed25519 key pair made for one test: its public key as PEM and raw detached signatures.
class SigningKey {
public:
    SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free)
    {
        if (!key_)
            throw std::runtime_error("no Ed25519 key");
    }
    QByteArray publicPem() const
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
        PEM_write_bio_PUBKEY(bio.get(), key_.get());
        char *data = nullptr;
        // The pointer leads into the BIO's own buffer, so the bytes are copied out before bio is
        // freed on return.
        const long n = BIO_get_mem_data(bio.get(), &data);
        return QByteArray(data, n);
    }
    QByteArray sign(const QByteArray &message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        size_t length = size_t(signature.size());
        // Ed25519 does its own hashing: the digest stays null and the whole message goes into one
        // call.
        if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1
            || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                              reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) != 1)
            throw std::runtime_error("signing failed");
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

} // namespace kovantu::test
