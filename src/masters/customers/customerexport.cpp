/*
 * Turns the customer list into a spreadsheet whose columns follow one fixed table.
 * customerImportRows() reads the filtered records through that table, and
 * writeCustomerImportWorkbook() writes the table's headers and then the values, so a value is tied
 * to its column by position alone. The kind of a column counts twice: in how the value is taken
 * from the grid and in whether it becomes a number or a string cell.
 */
#include "masters/customers/customerexport.h"

#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"

#include <cmath>

namespace kovantu::app {

const std::vector<CustomerImportColumn> &customerImportColumns()
{
    using K = CustomerImportColumn;
    // Built at the first call and shared from then on. Inserting or moving an entry shifts the
    // columns after it in the rows and in the file alike, and with them the layout the import
    // expects.
    static const std::vector<CustomerImportColumn> columns{
        {"코드", "cu_code", K::KeptText},
        {"거래처명", "cu_nick", K::Text},
        {"상호", "cu_name", K::Text},
        {"대표명", "cu_daepyo", K::Text},
        {"사업자번호", "cu_saupcode", K::KeptText},
        {"종사업장번호", "cu_subcode", K::KeptText},
        {"우편번호", "cu_cpost", K::KeptText},
        {"주소1", "cu_cadd1", K::Text},
        {"주소2", "cu_cadd2", K::Text},
        {"업태", "cu_uptae", K::Text},
        {"종목", "cu_jongmok", K::Text},
        {"거래처구분 매입처:I, 매출처:O, 혼합처:M", "cu_gubun", K::Text},
        {"출고가등급", "cu_class", K::Text},
        {"과세여부 포함 : I, 별도 : O, 영세 :Z, 면세 : N, 없음 : E", "cu_tax", K::Text},
        {"기초잔액", "cu_won", K::Number},
        {"적정잔액", "cu_safewon", K::WholeNumber},
        {"전화번호1", "cu_tel1", K::KeptText},
        {"전화번호2", "cu_tel2", K::KeptText},
        {"Fax", "cu_fax", K::KeptText},
        {"거래처담당자1", "cu_cudamdang", K::Text},
        {"휴대폰1", "cu_handphon", K::KeptText},
        {"e-mail1", "cu_email", K::Text},
        {"거래처담당자2", "cu_cudamdang2", K::Text},
        {"휴대폰2", "cu_handphon2", K::KeptText},
        {"e-mail2", "cu_email2", K::Text},
        {"메모", "cu_memo", K::Text},
        {"담당사원코드", "da_code", K::KeptText},
        {"주결제장부코드", "bo_code", K::KeptText},
        {"담당사원명", "da_name", K::Text},
        {"주결제장부명", "bo_name", K::Text},
        {"현잔액", "cu_nowwon", K::Number},
    };
    return columns;
}

CustomerImportRows customerImportRows(const grid::Grid &list, const std::function<void(int)> &progress)
{
    const std::vector<CustomerImportColumn> &columns = customerImportColumns();
    CustomerImportRows rows;
    for (int record : list.filteredRecords()) {
        std::vector<QVariant> row;
        row.reserve(columns.size());
        for (const CustomerImportColumn &column : columns) {
            const QVariant v = list.value(record, QString::fromLatin1(column.field));
            switch (column.kind) {
            case CustomerImportColumn::Number:
                // An empty or non-numeric value turns into 0 here, so the amount cell is written
                // as 0 and not left blank.
                row.emplace_back(v.toDouble());
                break;
            case CustomerImportColumn::WholeNumber:
                // Halves round away from zero: 1500.5 becomes 1501 and -1500.5 becomes -1501.
                row.emplace_back(std::round(v.toDouble()));
                break;
            case CustomerImportColumn::Text:
            case CustomerImportColumn::KeptText:
                row.emplace_back(v.toString());
                break;
            }
        }
        rows.push_back(std::move(row));
        // The size is taken after the push, so the first call reports 1. The test is needed
        // because calling the default empty std::function would throw.
        if (progress)
            progress(int(rows.size()));
    }
    return rows;
}

bool writeCustomerImportWorkbook(const QString &path, const CustomerImportRows &rows, QString *error)
{
    const std::vector<CustomerImportColumn> &columns = customerImportColumns();
    xlsx::WorkbookWriter book(path);
    book.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < int(columns.size()); ++c)
        book.writeText(0, c, QString::fromUtf8(columns[c].header));
    for (int r = 0; r < int(rows.size()); ++r) {
        // A row shorter than the table just ends early, and values beyond the last column are
        // ignored.
        for (int c = 0; c < int(columns.size()) && c < int(rows[r].size()); ++c) {
            const QVariant &v = rows[r][c];
            // Record 0 goes to sheet row 1, below the headers. An empty text writes no cell at
            // all, while a number column gets a cell even for 0.
            if (columns[c].kind == CustomerImportColumn::Number || columns[c].kind == CustomerImportColumn::WholeNumber)
                book.writeNumber(r + 1, c, v.toDouble());
            // A string cell: Excel keeps "000123" and "010-1234-5678" as the texts they are.
            else if (const QString text = v.toString(); !text.isEmpty())
                book.writeText(r + 1, c, text);
        }
    }
    return book.close(error);
}

} // namespace kovantu::app
