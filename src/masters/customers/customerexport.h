#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

// One column of the customer list in the layout the customer import reads back (columns 1 to
// 28), followed by three columns for reading only.
struct CustomerImportColumn {
    enum Kind { Text, KeptText, Number, WholeNumber };
    const char *header;
    const char *field; // the register list's field
    Kind kind;         // KeptText: stored as text so leading zeros and hyphens survive
};
const std::vector<CustomerImportColumn> &customerImportColumns();

// The body of the "가져오기용" workbook: one row of 31 values per list row that passes the
// list's filter, in the list's order (texts as QString, amounts as double). The letters of kind,
// price level and tax type come from the list's hidden code fields. progress is called once
// per row with the number of rows done.
using CustomerImportRows = std::vector<std::vector<QVariant>>;
CustomerImportRows customerImportRows(const grid::Grid &list, const std::function<void(int)> &progress = {});

// Writes the header row and the rows. False with *error when the file cannot be written.
bool writeCustomerImportWorkbook(const QString &path, const CustomerImportRows &rows, QString *error = nullptr);

} // namespace kovantu::app
