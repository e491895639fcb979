#pragma once

#include <QString>

namespace kovantu::db {

// Where a database lives: a file opened by the embedded engine, or "host:path" /
// "host/port:path" on a Firebird server reached over TCP. "C:\..." is a drive letter, a path.
struct Location {
    QString host;
    int port = 0; // 0: the server's default port
    QString path;

    bool isRemote() const { return !host.isEmpty(); }
    // The text the Firebird client takes.
    QString connectString() const;

    static Location parse(const QString &text);
};

} // namespace kovantu::db
