/*
 * Encrypts credential texts for storage and opens them again with one AES-256-GCM key kept in a
 * database row. protect and reveal both get that key through key(), which remembers it once it was
 * found; only protect lets it generate a new one, but either call can move an older key file's key
 * into the row. A failure to get the key comes back as an empty key with a problem text, which
 * protect turns into a UserError, while reveal still tries the key file before it gives an empty
 * result. The remembered state is mutable, so const calls change it.
 */
#include "app/credentials.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace kovantu::app {
namespace {

// unseal cuts a stored value by these nonce and tag sizes, so changing them would make the values
// already stored unreadable.
constexpr int KeyBytes = 32;
constexpr int NonceBytes = 12;
constexpr int TagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    // The pointer carries its own release function, so the context is freed on every way out, also
    // when seal throws.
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
    // data() detaches a shared array first, so OpenSSL writes into this array alone and not into a
    // copy held elsewhere.
    return reinterpret_cast<unsigned char *>(a.data());
}

// nonce | ciphertext | tag
QByteArray seal(const QByteArray &key, const QByteArray &plain)
{
    // GCM must not see the same nonce twice under one key, so each call draws a new one. The same
    // plain text therefore gives a different stored form each time.
    QByteArray nonce(NonceBytes, '\0');
    if (RAND_bytes(bytes(nonce), NonceBytes) != 1)
        throw std::runtime_error("no random bytes for a nonce");
    CipherContext ctx = newContext();
    QByteArray out(plain.size() + 16, '\0');
    int len = 0;
    int tail = 0;
    QByteArray tag(TagBytes, '\0');
    // The order is fixed: cipher, nonce length, then key and nonce, and the tag can be fetched
    // only after the final step.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), bytes(out), &len, bytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), bytes(out) + len, &tail) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, tag.data()) != 1)
        throw std::runtime_error("encryption failed");
    // GCM gives as many bytes as it takes in, so this cuts off the 16 spare ones.
    out.resize(len + tail);
    return nonce + out + tag;
}

// False when the tag does not match: another key, or a changed text.
bool unseal(const QByteArray &key, const QByteArray &sealed, QByteArray *plain)
{
    // Shorter input cannot hold both nonce and tag, and the body length below would turn negative.
    // Exactly 28 bytes is the form of an empty text.
    if (sealed.size() < NonceBytes + TagBytes)
        return false;
    const QByteArray nonce = sealed.left(NonceBytes);
    const QByteArray body = sealed.mid(NonceBytes, sealed.size() - NonceBytes - TagBytes);
    QByteArray tag = sealed.right(TagBytes);
    CipherContext ctx = newContext();
    QByteArray out(body.size() + 16, '\0');
    int len = 0;
    int tail = 0;
    // The update step already writes text that is not yet verified. The tag has to be set before
    // the final step, which fails on a mismatch, so *plain is written only after the whole chain
    // has succeeded.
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
    // OpenSSL reads 32 bytes from the key pointer without being told a length, so a key of another
    // size must not get past this point.
    if (!decoded || decoded.decoded.size() != KeyBytes)
        return {};
    return decoded.decoded;
}

const QString kKeyDamaged =
    QStringLiteral("데이터베이스에 저장된 비밀번호 보호 키가 손상되어 비밀번호를 저장할 수 없습니다.");
const QString kKeyUnavailable =
    QStringLiteral("데이터베이스에서 비밀번호 보호 키를 읽거나 만들지 못해 비밀번호를 저장할 수 없습니다.");

// The key stored in the database: absent (empty, no problem), damaged or unreadable (empty, with
// the problem), or the key.
QByteArray readStoredKey(db::Database &db, bool *damaged, QString *problem)
{
    *damaged = false;
    try {
        QSqlQuery q = db::exec(db, QStringLiteral("select bk_key from business_key where bk_no = 1"));
        if (!q.next())
            return {};
        const QByteArray k = parseKey(db::asText(q.value(0)).toLatin1());
        // Setting a problem here keeps key() from taking the damaged row for a missing one and
        // making a new key.
        if (k.isEmpty()) {
            *damaged = true;
            *problem = QStringLiteral("the business's key stored in the database is damaged");
        }
        return k;
    } catch (const db::DbError &e) {
        *problem = QStringLiteral("the business's key cannot be read: ") + e.text();
        return {};
    }
}

} // namespace

QString CredentialVault::keyFilePath(const ProgramFolder &folder)
{
    const QString env = qEnvironmentVariable("KOVANTU_SECRET_KEY_FILE");
    // A variable that is set but empty counts as not set.
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return folder.filePath(QStringLiteral("kovantu.key"));
}

CredentialVault::CredentialVault(db::Database &db, const ProgramFolder &folder)
    : db_(db), keyFile_(keyFilePath(folder))
{
}

bool CredentialVault::isProtected(const QString &stored)
{
    // Only the prefix is looked at: a text that has it but is broken behind it counts as protected
    // and fails later in reveal.
    return stored.startsWith(QLatin1String(Prefix));
}

int CredentialVault::maxPlainBytes(int storedWidth)
{
    // Base64 turns 3 bytes into 4 characters, padded to whole groups. For a width of 100, 95
    // characters remain, 23 groups hold 69 bytes, and 41 are left after nonce and tag. A narrow
    // column gives a negative result.
    const int base64Chars = storedWidth - int(qstrlen(Prefix));
    return base64Chars / 4 * 3 - NonceBytes - TagBytes;
}

QByteArray CredentialVault::legacyKey() const
{
    if (!legacyRead_) {
        // Set before the file is opened, so a missing file is remembered too and not looked for
        // again by this object.
        legacyRead_ = true;
        QFile f(keyFile_);
        if (f.open(QIODevice::ReadOnly))
            legacy_ = parseKey(f.readAll());
    }
    return legacy_;
}

QByteArray CredentialVault::storeKey(const QByteArray &candidate, QString *problem) const
{
    // The key is read back after the commit, which shows the one another computer stored first;
    // inside a save's transaction it would not.
    if (db_.inTransaction()) {
        *problem = QStringLiteral("the business's key is made outside a save's transaction");
        return {};
    }
    try {
        db::withTransaction(db_, [&] {
            // rdb$database has a single row, so the test runs once, and a row that already has
            // bk_no 1 is left untouched.
            db::execWrite(db_,
                          QStringLiteral("merge into business_key k using rdb$database on k.bk_no = 1 "
                                         "when not matched then insert (bk_no, bk_key) values (1, :k)"),
                          {{QStringLiteral("k"), QString::fromLatin1(candidate.toBase64())}});
        });
    } catch (const db::DbError &e) {
        // Another computer stored its key first: its row holds the key, read below.
        qWarning().noquote() << "the business's key was not stored from here:" << e.text();
    }
    // The candidate itself is not returned: if another computer's key won, values sealed with the
    // candidate could not be opened with the stored key.
    return readStoredKey(db_, &damaged_, problem);
}

QByteArray CredentialVault::key(bool create, QString *problem) const
{
    // Only a usable key is kept. After a failure key_ stays empty and the next call asks the
    // database again.
    if (!key_.isEmpty())
        return key_;
    QByteArray k = readStoredKey(db_, &damaged_, problem);
    // An empty problem means the row is absent, while a damaged or unreadable key skips this
    // block. This relies on callers passing in an empty problem text.
    if (k.isEmpty() && problem->isEmpty()) {
        // None yet: this computer's older key file becomes the business's, else a new one.
        QByteArray candidate = legacyKey();
        if (candidate.isEmpty() && create) {
            candidate = QByteArray(KeyBytes, '\0');
            if (RAND_bytes(bytes(candidate), KeyBytes) != 1) {
                *problem = QStringLiteral("no random bytes for a key");
                return {};
            }
        }
        if (candidate.isEmpty()) {
            *problem = QStringLiteral("the database holds no key for its credentials yet");
            return {};
        }
        k = storeKey(candidate, problem);
        if (k.isEmpty() && problem->isEmpty())
            *problem = QStringLiteral("the business's key was neither stored nor found");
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
    if (k.isEmpty()) {
        qWarning().noquote() << "a credential was not protected:" << problem;
        // The details go to the log only; damaged_, set by the last read of the row, picks the
        // sentence for the user.
        throw UserError(damaged_ ? kKeyDamaged : kKeyUnavailable);
    }
    // UTF-8 bytes are sealed, which is why maxPlainBytes counts bytes and not characters: one
    // Hangul syllable takes three.
    return QLatin1String(Prefix) + QString::fromLatin1(seal(k, plain.toUtf8()).toBase64());
}

QString CredentialVault::reveal(const QString &stored, QString *problem) const
{
    if (problem)
        problem->clear();
    if (!isProtected(stored))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(int(qstrlen(Prefix))).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QString why;
    QByteArray plain;
    bool opened = false;
    // Text that is not valid base64 skips both keys and ends in the general message below.
    if (decoded) {
        const QByteArray k = key(false, &why);
        opened = !k.isEmpty() && unseal(k, decoded.decoded, &plain);
        // A value an older program of this computer protected opens with its key file until the
        // next save protects it with the business's key.
        const QByteArray old = legacyKey();
        // When key() has just stored the file's key as the business's, both are equal and a second
        // try would be pointless. With no key from the database, the file's key can still open the
        // value.
        if (!opened && !old.isEmpty() && old != k)
            opened = unseal(old, decoded.decoded, &plain);
    }
    if (!opened) {
        // why is already filled when there was no key to try; it is empty when the value did not
        // decode or no key opened it.
        if (why.isEmpty())
            why = QStringLiteral("a stored credential does not open with the business's key "
                                 "(another database's key, or a damaged value)");
        qWarning().noquote() << why;
        if (problem)
            *problem = why;
        return {};
    }
    return QString::fromUtf8(plain);
}

} // namespace kovantu::app
