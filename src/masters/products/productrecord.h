#pragma once

#include "app/codewords.h"

#include <QString>
#include <QStringList>

namespace kovantu::app {

// ---- column widths of `product` and `pr_bunryu` (CP949 bytes) ----

// The byte width of a text column of `product` or `pr_bunryu` ("pr_pummyung" → 40); 0 for a
// column without one.
int productColumnWidth(const QString &column);
// The text cut to its column's width; a column without a width keeps the text whole.
QString cutProductText(const QString &column, const QString &text);

// ---- the sale state ----

// pr_inout: "I" on sale (판매), "O" stopped (중단).
inline const QString kProductOnSale = QStringLiteral("I");
inline const QString kProductStopped = QStringLiteral("O");

} // namespace kovantu::app
