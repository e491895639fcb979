#pragma once

// A workbook as a user fills an import template: the header row, then the rows; a null cell
// stays blank.

#include "platform/xlsx/workbook.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

#include <vector>

namespace kovantu::test {

using ImportSheet = std::vector<QVariantList>;

inline void writeImportRows(xlsx::WorkbookWriter &w, const QStringList &headers, const ImportSheet &rows)
{
    for (int c = 0; c < headers.size(); ++c)
        w.writeText(0, c, headers[c]);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            if (const QVariant &v = rows[size_t(r)][c]; !v.isNull())
                w.write(r + 1, c, v);
}

inline QString writeImportSheet(const QString &path, const QStringList &headers, const ImportSheet &rows)
{
    xlsx::WorkbookWriter w(path);
    writeImportRows(w, headers, rows);
    QString error;
    EXPECT_TRUE(w.close(&error)) << error.toStdString();
    return path;
}

} // namespace kovantu::test
