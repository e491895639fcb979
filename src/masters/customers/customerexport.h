#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

// One column of the customer list in the layout the customer import reads back (columns 1 to
// 28), followed by three columns for reading only.
struct ImportColumn {
    enum Kind { Text, KeptText, Number, WholeNumber };
    const char *header;
    const char *field; // the register list's field
    Kind kind;         // KeptText: stored as text so leading zeros and hyphens survive
};
const std::vector<ImportColumn> &customerImportColumns();

// Writes the list's rows that pass its filter, in its order, as the "가져오기용" workbook. The
// letters of kind, price level and tax type come from the list's hidden code fields. progress
// is called once per row. False with *error when the file cannot be written.
bool writeCustomerImportWorkbook(const QString &path, const grid::Grid &list, QString *error = nullptr,
                                 const std::function<void(int)> &progress = {});

} // namespace kovantu::app
