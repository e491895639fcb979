#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kovantu::app {

// The stored form of a sign-in password: "pbkdf2-sha256$<iterations>$<salt>$<hash>" with a
// random salt per call, so two accounts with one password store different texts.
QString hashPassword(const QString &password);
// The same with a chosen salt (kPasswordSaltBytes random bytes from newPasswordSalt).
inline constexpr int kPasswordSaltBytes = 16;
QString hashPassword(const QString &password, const QByteArray &salt);
QByteArray newPasswordSalt();
// The stored forms of `password`, one per salt and in their order, each exactly what
// hashPassword(password, salt) gives. A hash takes about a tenth of a second, so they are made
// on the thread pool while the calling thread keeps processing its events; `done` runs on the
// calling thread once for each finished hash (a gauge's step).
QStringList hashPasswords(const QString &password, const std::vector<QByteArray> &salts,
                          const std::function<void()> &done = {});

// True when typed matches stored: a hashed form is recomputed with its own salt and
// iterations; a value in clear (older databases, at most 20 characters) is compared as is.
// A hashed form whose iteration count is below 1 or above ten times the program's own is
// invalid and matches nothing.
bool verifyPassword(const QString &typed, const QString &stored);
bool isHashedPassword(const QString &stored);

// Why a new password is not accepted, or empty when it is: at least kMinimumPasswordLength
// characters, both entries equal, different from the installation's initial password.
inline constexpr int kMinimumPasswordLength = 6;
QString newPasswordProblem(const QString &password, const QString &repeated, const QString &initialPassword);

} // namespace kovantu::app
