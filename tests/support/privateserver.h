#pragma once

#include "platform/db/database.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace kovantu::test {

// A Firebird server of the test's own: its own configuration, security database and random
// SYSDBA password, bound to 127.0.0.1 on a free port, so nothing of the machine's set-up is
// touched. Stopped when destroyed.
class PrivateServer {
public:
    ~PrivateServer();

    // Empty when the server runs; otherwise why it could not start.
    QString start();
    // Ends the server at once, as a crash or a pulled plug does, and starts it again on the
    // same port and files; empty when it runs again.
    void kill();
    QString restart();

    // A database file in the server's folder, reached over TCP.
    db::ConnectionSettings settings(const QString &file) const;
    int port() const { return port_; }
    const QString &password() const { return password_; }
    QString folder() const { return root_.path(); }

private:
    QTemporaryDir root_;
    QString launch();

    QProcess server_;
    QProcessEnvironment env_;
    int port_ = 0;
    QString password_;
};

} // namespace kovantu::test
