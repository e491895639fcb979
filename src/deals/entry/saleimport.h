#pragma once

#include "app/importwindow.h"
#include "deals/entry/dealsave.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kovantu::app {

// The template workbook in exceldata.
inline const QString kSaleTemplate = QStringLiteral("거래등록Ver7.0이상.xlsx");
inline const QString kSaleImportDone = QStringLiteral("거래 등록을 완료 하였습니다.");

// The preview columns, in the workbook's column order A to R, then the sheet row.
enum SaleImportColumn {
    SaleGroup,
    SaleDate,
    SaleKind, // "매출", "매입", "반출" or "반입"
    SaleCustomerCode,
    SaleCustomerName,
    SaleEmployeeCode,
    SaleEmployeeName,
    SaleProductCode,
    SaleProductName,
    SaleSize,
    SaleUnit,
    SaleQuantity,
    SalePrice,
    SaleSupply,
    SaleVat,
    SaleTotal,
    SaleTax, // "포함", "별도", "면세", "영세" or "없음"
    SaleMemo,
    SaleSheetRow, // hidden
};

// Row 1 of the layout, as the detail reports' export writes it.
QStringList saleImportHeaders();

// The import as the shared window runs it.
ImportDescription saleImportDescription(const ProgramFolder &folder);

// Step 3: each run of consecutive rows with the same 그룹 is one goods deal: its first row gives
// the date, kind, customer, employee and memo, every row one line with the sheet's texts and
// amounts; the header sums the lines and names the first product (" 외 n"). Every row is
// checked first (a kind and tax word of the lists, a date "yyyy-mm-dd", a customer code the
// customers hold, the amounts): a refusal names its cell and nothing is written. Then all
// deals in one transaction.
ImportWriteResult importSales(db::Database &db, const std::vector<ImportRow> &rows,
                              const std::function<void()> &step = {}, const DealStamp &stamp = DealStamp::now());

// "엑셀 거래 가져오기", opened modally by the ledgers' "거래".
class Tsale_import_f : public ImportWindow {
    Q_OBJECT
public:
    Tsale_import_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
};

} // namespace kovantu::app
