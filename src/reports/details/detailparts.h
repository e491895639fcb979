#pragma once

// What the detail report windows build their descriptions from: the column makers, the
// count and sum summaries, and the customer-extension band every one of them shows.

#include "reports/frame/reportframe.h"

#include <initializer_list>

namespace kovantu::reports::detail {

inline QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Latin-1 names ("cxGrid1TV1CUCODE", ...) as a list.
QStringList names(std::initializer_list<const char *> latin1);

grid::GridColumn column(const char *field, const QString &caption, int band, int width,
                        grid::ColumnKind kind = grid::ColumnKind::Text);
// A column with no band, never shown nor offered in the column chooser; a key column is an
// integer with no number format.
grid::GridColumn hiddenColumn(const char *field, const QString &caption, bool key);

inline const grid::Summary kCount{grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
inline const grid::Summary kSum{grid::SummaryKind::Sum, QStringLiteral("#,##0")};

// The 17 columns of "거래처 확장" (사업자번호 … e-mail2) in `band`.
std::vector<grid::GridColumn> customerExtensionColumns(int band);
// Their cells: the customer's present row (cu_saupcode … cu_email2).
std::vector<CellRule> customerExtensionCells();

} // namespace kovantu::reports::detail
