#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

// One column of the "가져오기용" workbook (A to T): the product import reads A to R back, S and
// T are for reading only.
struct ProductImportColumn {
    enum Kind { Text, KeptText, Number };
    const char *header; // null for F to K, which carry the names of the six price levels
    const char *field;  // the register list's field
    Kind kind;          // KeptText: a string cell, so a code 00012 stays 00012
};
const std::vector<ProductImportColumn> &productImportColumns();

// The twenty headers, F to K from the price level names (ki_price_a … ki_price_f).
QStringList productImportHeaders(const QStringList &priceNames);

// One row of 20 values per list row that passes the list's filter, in the list's order. The tax
// type is its letter from the list's hidden column. progress is called once per row with the
// number of rows done.
using ProductImportRows = std::vector<std::vector<QVariant>>;
ProductImportRows productImportRows(const grid::Grid &list, const std::function<void(int)> &progress = {});

// Writes the header row and the rows into sheet 1. False with *error when the file cannot be
// written.
bool writeProductImportWorkbook(const QString &path, const QStringList &headers, const ProductImportRows &rows,
                                QString *error = nullptr);

} // namespace kovantu::app
