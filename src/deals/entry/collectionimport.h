#pragma once

#include "app/importwindow.h"
#include "deals/entry/dealsave.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kovantu::app {

// The template workbook in exceldata.
inline const QString kCollectionTemplate = QStringLiteral("결제등록Ver7.0이상.xlsx");
inline const QString kCollectionImportDone = QStringLiteral("결제 등록을 완료 하였습니다.");

// The preview columns, in the workbook's column order A to K, then the sheet row.
enum CollectionImportColumn {
    CollectionGroup,
    CollectionDate,
    CollectionKind, // "수금" or "지불"
    CollectionCustomerCode,
    CollectionCustomerName,
    CollectionEmployeeCode,
    CollectionEmployeeName,
    CollectionBookCode,
    CollectionBookName,
    CollectionAmount,
    CollectionMemo,
    CollectionSheetRow, // hidden
};

// Row 1 of the layout, as the detail reports' export writes it.
QStringList collectionImportHeaders();

ImportDescription collectionImportDescription(const ProgramFolder &folder);

// Step 3: each run of consecutive rows with the same 그룹 is one collection (수금) or payment
// (지불): its first row gives the header's date, kind, customer, employee and memo, every row
// one money row with its own date, book and amount; the header's total is their sum and its
// summary the first book's name (" 외 n"). Every row is checked first (the kind word, dates
// "yyyy-mm-dd", a customer code the customers hold, book codes the books hold): a refusal
// names its cell and nothing is written. Then all of it in one transaction.
ImportWriteResult importCollections(db::Database &db, const std::vector<ImportRow> &rows,
                                    const std::function<void()> &step = {},
                                    const DealStamp &stamp = DealStamp::now());

// " 엑셀 결제 가져오기", opened modally by the ledgers' "결제". Its preview selects whole rows;
// rows can be deleted, not edited.
class Tcollection_import_f : public ImportWindow {
    Q_OBJECT
public:
    Tcollection_import_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
};

} // namespace kovantu::app
