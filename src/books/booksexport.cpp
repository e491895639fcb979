/*
 * Copies the filtered book list into plain rows and writes such rows to a workbook in the import's
 * column layout. The two functions share only BookImportRow, so the writing needs no grid.
 */
#include "books/booksexport.h"

#include "books/books.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"

namespace kovantu::app {

std::vector<BookImportRow> bookImportRows(const grid::Grid &list, const std::function<void()> &step)
{
    std::vector<BookImportRow> rows;
    for (int r : list.filteredRecords()) {
        rows.push_back({list.value(r, kBooksFieldCode).toString(), list.value(r, kBooksFieldName).toString(),
                        list.value(r, kBooksFieldOpening).toDouble(), list.value(r, kBooksFieldType).toString(),
                        list.value(r, kBooksFieldMemo).toString()});
        if (step)
            step();
    }
    return rows;
}

bool writeBookImportWorkbook(const QString &path, const std::vector<BookImportRow> &rows, QString *error)
{
    xlsx::WorkbookWriter book(path);
    book.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < kBookImportHeaders.size(); ++c)
        book.writeText(0, c, kBookImportHeaders[c]);
    // Sheet row 0 holds the headings, so rows[0] goes to sheet row 1. The column numbers 0 to 4
    // below follow the order of kBookImportHeaders and must change with it.
    for (int r = 0; r < int(rows.size()); ++r) {
        const BookImportRow &row = rows[size_t(r)];
        // A string cell: Excel keeps "0012" as the text it is.
        if (!row.code.isEmpty())
            book.writeText(r + 1, 0, row.code);
        if (!row.name.isEmpty())
            book.writeText(r + 1, 1, row.name);
        // The balance is written even when it is 0, while an empty text gets no cell.
        book.writeNumber(r + 1, 2, row.opening);
        if (!row.type.isEmpty())
            book.writeText(r + 1, 3, row.type);
        if (!row.memo.isEmpty())
            book.writeText(r + 1, 4, row.memo);
    }
    return book.close(error);
}

} // namespace kovantu::app
