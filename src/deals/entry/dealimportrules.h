#pragma once

#include "app/importwindow.h"
#include "app/dealrowlocks.h"
#include "deals/entry/dealsave.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kovantu::app {

// What the deal and the collection/payment imports share.

// A cell of a deal sheet as text: its value as text (a date cell "yyyy-mm-dd"), leading blanks
// and control characters removed, trailing blanks kept, nothing cut.
QString dealImportCellText(const xlsx::WorkbookReader &sheet, int row, int column);

// One deal of the preview: a maximal run of consecutive rows whose 그룹 texts are equal.
struct DealImportGroup {
    int first = 0; // preview row
    int count = 0;
    QString text;
};
std::vector<DealImportGroup> dealImportGroups(const std::vector<ImportRow> &rows, size_t groupColumn);
// The group holding preview row `row`.
const DealImportGroup &dealImportGroupOf(const std::vector<DealImportGroup> &groups, int row);

// A date as the deals store it: "yyyy-mm-dd" of a real day.
bool isDealImportDate(const QString &text);

// The keys of the codes (trailing blanks cut) among the rows of `table`: a few statements for
// any number of codes; a code several rows hold gives the smallest key, an unknown one none.
QHash<QString, int> dealImportKeys(db::Database &db, const QString &table, const QString &keyColumn,
                                   const QString &codeColumn, const QStringList &codes);

// Where a deal sheet keeps what every header takes from its group's first row.
struct DealImportHeaderColumns {
    size_t date, customerCode, customerName, employeeCode, employeeName, memo;
};

// The keys of a run's codes: the groups' customers and employees, and in rowCodes the code every
// row holds in one more column (products or books). Throws db::DbError.
struct DealImportCodeKeys {
    QHash<QString, int> customers, employees, rowCodes;
};
struct DealImportRowCodes {
    size_t column;
    QString table, keyColumn, codeColumn;
};
DealImportCodeKeys dealImportCodeKeys(db::Database &db, const std::vector<ImportRow> &rows,
                                      const std::vector<DealImportGroup> &groups,
                                      const DealImportHeaderColumns &columns, const DealImportRowCodes &rowCodes);

// A header as its group's first row gives it: date, customer and employee (codes, names, keys),
// memo, the stamp and the empty group key of every one-part deal. Amounts, kind and summary are
// the import's own.
DealHeader dealImportHeader(const ImportRow &first, const DealImportHeaderColumns &columns,
                            const DealImportCodeKeys &keys, const DealStamp &stamp);

// What a deal-sheet import gives the shared run.
struct DealImportSteps {
    size_t groupColumn = 0;
    DealImportHeaderColumns columns{};
    DealImportRowCodes rowCodes;
    std::vector<int> DealMasterKeys::*rowMasters = nullptr; // the masters the row codes name
    QString unexpected;                                     // "예기치 않은 오류가 발생하여 …"
    QString commitFailure;
    // Why preview row `index` may not be written; empty when it may.
    std::function<QString(const std::vector<DealImportGroup> &, const DealImportCodeKeys &, int index)> check;
    // At a group's first row: completes the header dealImportHeader filled and writes it; its key.
    std::function<int(db::Database &, const DealImportGroup &, DealHeader &header)> writeHeader;
    // Every row's own part under the group's header.
    std::function<void(db::Database &, const ImportRow &, const DealHeader &, int dno, const DealImportCodeKeys &)>
        writeRow;
    // The message of a write that failed in the group.
    std::function<QString(const DealImportGroup &)> writeFailure;
};

// One run: the codes looked up once, every row checked before the transaction, the masters
// locked in a deal save's order before the first write, a header at each group's first row and
// every row's part after it, all in one prepared transaction; a write that fails focuses its
// group's first row.
ImportWriteResult runDealImport(db::Database &db, const std::vector<ImportRow> &rows, const DealImportSteps &how,
                                const std::function<void()> &step, const DealStamp &stamp);

// The sheet row (from 1) of preview row `index` for the refusals: the hidden sheet-row column
// `column`, or the row's place in the preview for a row added there.
int dealImportSheetRow(const ImportRow &row, size_t column, int index);
// "{what} 가져오기 중 오류가 발생했습니다." / "오류 위치 : {letter}열 {row}행." / condition.
QString dealImportRefusal(const QString &what, int column, int sheetRow, const QString &condition);

// The preview's looks: rows shaded by even and odd 그룹, the 구분 cell coloured by its word.
void styleDealImportPreview(ImportWindow &window);

} // namespace kovantu::app
