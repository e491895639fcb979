/*
 * Splits a setting into host, port and path and joins them again for the client; an empty host
 * marks a local file.
 */
#include "platform/db/location.h"

namespace kovantu::db {

QString Location::connectString() const
{
    if (!isRemote())
        return path;
    if (port > 0)
        return host + QLatin1Char('/') + QString::number(port) + QLatin1Char(':') + path;
    return host + QLatin1Char(':') + path;
}

Location Location::parse(const QString &text)
{
    Location loc;
    const QString t = text.trimmed();
    // "C:\a.fdb" has its colon at 1 and a bare name gives -1, so both are local.
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    // No colon, a leading path separator, or a single drive letter: a local file.
    if (colon <= 1 || t.startsWith(QLatin1Char('/')) || t.startsWith(QLatin1Char('\\'))) {
        loc.path = t;
        return loc;
    }
    QString server = t.left(colon);
    loc.path = t.mid(colon + 1);
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    if (slash > 0) {
        bool ok = false;
        const int port = server.mid(slash + 1).toInt(&ok);
        // "srv/3051:/a.fdb" gives port 3051; a port that does not parse or is out of range leaves
        // 0.
        if (ok && port > 0 && port < 65536)
            loc.port = port;
        server = server.left(slash);
    }
    loc.host = server;
    return loc;
}

} // namespace kovantu::db
