#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

namespace kovantu::test {

// One entry of a zip file read with libzip alone, so checks of a workbook never go through
// the program's own reader. Empty when the file or the entry is missing.
inline QByteArray zipEntry(const QString &path, const char *name)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return {};
    QByteArray out;
    if (zip_file_t *f = zip_fopen(z, name, 0)) {
        char buf[4096];
        zip_int64_t n = 0;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, qsizetype(n));
        zip_fclose(f);
    }
    zip_discard(z);
    return out;
}

} // namespace kovantu::test
