#pragma once

// The two ways of writing one upload workbook from its block of cells (uploadBlock).

#include "invoices/hometax/uploadrecord.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kovantu::invoices::hometax {

// Way [B]: a new workbook with the sheets "엑셀업로드양식" (the block with every format of the
// upload sheet) and "항목설명". Rows up to `formatThrough` (1-based, at least the block's last
// row) get the data rows' look, so an empty template can carry the look of a full file.
bool writeUploadWorkbook(const QString &path, const HomeTaxKind &kind, const std::vector<QStringList> &block,
                         QString *error, int formatThrough = 0);

// Way [A]: a copy of the template whose first sheet's cells of the block's range take the
// block's texts (keeping each cell's look); every other part of the file stays as it was.
bool writeFromTemplate(const QString &templatePath, const QString &path, const std::vector<QStringList> &block,
                       QString *error);

// Whether the workbook at path reads back (the sheet it opens on) with every cell of the block
// holding the block's text; false with the reason, the first cell that differs.
bool readsBackWhole(const QString &path, const std::vector<QStringList> &block, QString *error);

} // namespace kovantu::invoices::hometax
