#pragma once

#include "app/programfolder.h"

#include <QByteArray>
#include <QString>

namespace kovantu::db {
class Database;
}

namespace kovantu::app {

// Protected storage of the passwords and link keys kept in the shared settings row.
//
// The key belongs to the business: 32 random bytes in the one row of business_key, read through
// the signed-in connection, so every computer that opens the database turns a stored form back
// into the plain value. It is made once, by the first computer that needs it, and never
// replaced; a computer whose older program kept a key file hands that key over instead, so what
// it protected before still opens. The key is never logged, shown or compiled in.
//
// Stored form: "enc1:" + base64(nonce[12] | AES-256-GCM ciphertext | tag[16]). A text without
// the prefix is a plain value left by an older program: it reads as it is and is protected at
// its next save.
class CredentialVault {
public:
    static constexpr const char *Prefix = "enc1:";

    // The key file of an older program on this computer: $KOVANTU_SECRET_KEY_FILE when set, else
    // kovantu.key in the program folder.
    static QString keyFilePath(const ProgramFolder &folder);

    // db: the signed-in connection to the business database; folder: where an older key file
    // may lie.
    CredentialVault(db::Database &db, const ProgramFolder &folder);

    static bool isProtected(const QString &stored);

    // Bytes of UTF-8 plain text whose protected form fits in storedWidth characters.
    static int maxPlainBytes(int storedWidth);

    // The stored form of a plain value; the empty text stays empty so that "not set" stays
    // visible to the checks that only look for a value. Makes the business's key when the
    // database has none, in a transaction of its own: call it before the save's transaction.
    // Throws UserError (a Korean sentence) when there is no key to protect with.
    QString protect(const QString &plain) const;

    // The plain value of a stored form. A plain (unprefixed) text comes back unchanged. A form
    // that does not open (no key, another business's key, a damaged text) reads as the empty
    // text and says why in *problem (also logged, never with the key); it never throws and
    // never makes a key.
    QString reveal(const QString &stored, QString *problem = nullptr) const;

private:
    // The business's key, read once; create makes it when the database has none.
    QByteArray key(bool create, QString *problem) const;
    // Stores candidate as the business's key unless another computer stored one first, then
    // reads back the one that is stored.
    QByteArray storeKey(const QByteArray &candidate, QString *problem) const;
    // The key of the older key file, empty when there is none that reads.
    QByteArray legacyKey() const;

    db::Database &db_;
    QString keyFile_;
    mutable QByteArray key_;
    mutable bool damaged_ = false; // the stored key is no key: it is never replaced
    mutable QByteArray legacy_;
    mutable bool legacyRead_ = false;
};

} // namespace kovantu::app
