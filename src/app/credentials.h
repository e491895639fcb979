#pragma once

#include "app/programfolder.h"

#include <QByteArray>
#include <QString>

namespace kovantu::app {

// Protected storage of the passwords and link keys kept in the shared settings row.
//
// Every computer that shares the database must turn the stored form back into the plain value,
// so the protection is a symmetric key of the installation: 32 random bytes in a key file of
// the program folder, created on first need and copied by the installer to the other computers.
// The key is never in the database and never in the program.
//
// Stored form: "enc1:" + base64(nonce[12] | AES-256-GCM ciphertext | tag[16]). A text without
// the prefix is a plain value left by an older program: it reads as it is and is protected at
// its next save.
class CredentialVault {
public:
    static constexpr const char *Prefix = "enc1:";

    // The installation's key file: $KOVANTU_SECRET_KEY_FILE when set, else kovantu.key in the
    // program folder.
    static QString keyFilePath(const ProgramFolder &folder);
    static CredentialVault forInstallation(const ProgramFolder &folder = ProgramFolder());

    explicit CredentialVault(QString keyFile);

    const QString &keyFile() const { return keyFile_; }

    static bool isProtected(const QString &stored);

    // Bytes of UTF-8 plain text whose protected form fits in storedWidth characters.
    static int maxPlainBytes(int storedWidth);

    // The stored form of a plain value; the empty text stays empty so that "not set" stays
    // visible to the checks that only look for a value. Creates the key file (mode 0600) when
    // there is none; throws std::runtime_error when it can be neither read nor created.
    QString protect(const QString &plain) const;

    // The plain value of a stored form. A plain (unprefixed) text comes back unchanged. A form
    // that cannot be opened (no key file, another installation's key, damaged text) reads as
    // the empty text and says why in *problem (also logged); it never throws.
    QString reveal(const QString &stored, QString *problem = nullptr) const;

private:
    // The key, read once; create makes the file when it is missing.
    QByteArray key(bool create, QString *problem) const;

    QString keyFile_;
    mutable QByteArray key_;
};

} // namespace kovantu::app
