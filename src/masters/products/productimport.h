#pragma once

#include "app/importwindow.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kovantu::app {

// The template workbooks in exceldata.
inline const QString kProductTemplate = QStringLiteral("품목등록Ver7.0이상.xlsx");
inline const QString kProductGroupTemplate = QStringLiteral("품목분류등록Ver7.0이상.xlsx");
inline const QString kProductImportDone = QStringLiteral("품목 등록을 완료 하였습니다.");
inline const QString kProductGroupImportDone = QStringLiteral("품목분류 등록을 완료 하였습니다.");

// The 18 sheet columns A to R (the register's 가져오기용 A to R), and the group import's two.
const std::vector<ImportLayoutColumn> &productImportLayout();
const std::vector<ImportLayoutColumn> &productGroupImportLayout();

// Row 1 of the two templates.
QStringList productImportTemplateHeaders();
QStringList productGroupImportTemplateHeaders();

ImportDescription productImportDescription(const ProgramFolder &folder);
ImportDescription productGroupImportDescription(const ProgramFolder &folder);

// Step 3 of the product import: every row checked as the reading checks it, then in one
// transaction each row updates the one product of its code (every sheet column but the code;
// the present stock and the sale state stay the database's) or inserts one whose present stock
// is its opening stock; a code several products hold is left out with a notice. A group code
// nobody holds gives no group.
ImportWriteResult importProducts(db::Database &db, const std::vector<ImportRow> &rows,
                                 const std::function<void()> &step = {});
// Step 3 of the group import: a stored code gets the new name, a new code a new group.
ImportWriteResult importProductGroups(db::Database &db, const std::vector<ImportRow> &rows,
                                      const std::function<void()> &step = {});

// " 엑셀 제품 가져오기", opened modally by the product register's 가져오기; the quantity and price
// columns show the decimals of the settings.
class Tproduct_import_f : public ImportWindow {
    Q_OBJECT
public:
    Tproduct_import_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
};

// "품목분류 가져오기", opened modally by the group register's 가져오기.
class TProductGroupImport_f : public ImportWindow {
    Q_OBJECT
public:
    TProductGroupImport_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
};

} // namespace kovantu::app
