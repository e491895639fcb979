#pragma once

#include "app/importwindow.h"
#include "deals/entry/dealsave.h"

#include <QString>

namespace kovantu::app {

// The template workbook in exceldata.
inline const QString kDiscountTemplate = QStringLiteral("할인등록Ver7.0이상.xlsx");
inline const QString kDiscountImportDone = QStringLiteral("할인 등록을 완료 하였습니다.");
inline const QString kDiscountListRead = QStringLiteral("할인(수금할인, 지불할인) LIST 불러오기 완료.");

// The preview columns, in the workbook's column order A to J.
enum DiscountImportColumn {
    DiscountGroup,
    DiscountDate,
    DiscountSide, // 구분: "수할" or "지할"
    DiscountCustomerCode,
    DiscountCustomerName,
    DiscountEmployeeCode,
    DiscountEmployeeName,
    DiscountType, // 할인종류: a word of discountKinds()
    DiscountAmount,
    DiscountMemo,
};

// The import as the shared window runs it.
ImportDescription discountImportDescription(const ProgramFolder &folder);

// Step 3: each run of consecutive rows with the same group text is one discount deal; its first
// row gives the header (kind, customer, employee, kind word with " 외 n", memo) and every row its
// own discount row with its own date and amount. Every group is checked first (구분, 할인종류,
// a customer code the customers hold, dates "yyyy-mm-dd", amounts); a refused group writes
// nothing and names the group at its first row. Then all groups in one transaction.
ImportWriteResult importDiscounts(db::Database &db, const std::vector<ImportRow> &rows,
                                  const std::function<void()> &step = {}, const DealStamp &stamp = DealStamp::now());

// "엑셀 할인 가져오기", opened modally by the ledgers' "할인".
class TDiscountImport_f : public ImportWindow {
    Q_OBJECT
public:
    TDiscountImport_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
};

} // namespace kovantu::app
