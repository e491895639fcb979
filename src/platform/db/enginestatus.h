#pragma once

// Inside the database library only: it needs the engine's client header.

#include <QString>

#include <ibase.h>

namespace kovantu::db {

// The engine's messages in a status vector, one per entry, joined by the separator.
inline QString engineStatusText(const ISC_STATUS *status, const QString &separator)
{
    QString text;
    char buf[512];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!text.isEmpty())
            text += separator;
        text += QString::fromUtf8(buf);
    }
    return text;
}

} // namespace kovantu::db
