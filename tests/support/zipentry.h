#pragma once

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <map>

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

// Rewrites cells of the first sheet of a workbook the program wrote: each cell named in `cells`
// ("P2") becomes the given <c> element, for what the writer does not write (an error value, a
// formula without its result). False when the sheet or a cell is missing.
inline bool replaceSheetCells(const QString &path, const std::map<QString, QString> &cells)
{
    const char *name = "xl/worksheets/sheet1.xml";
    QString xml = QString::fromUtf8(zipEntry(path, name));
    for (const auto &[ref, element] : cells) {
        const QRegularExpression cell(QStringLiteral("<c r=\"%1\"(?:[^>]*/>|[^>]*>.*?</c>)").arg(ref));
        const QRegularExpressionMatch m = cell.match(xml);
        if (!m.hasMatch())
            return false;
        xml.replace(m.capturedStart(), m.capturedLength(), element);
    }
    const QByteArray data = xml.toUtf8();
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!z)
        return false;
    zip_source_t *src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
    const zip_int64_t index = zip_name_locate(z, name, 0);
    const bool replaced = src && index >= 0 && zip_file_replace(z, zip_uint64_t(index), src, 0) == 0;
    if (!replaced) {
        zip_source_free(src);
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

} // namespace kovantu::test
