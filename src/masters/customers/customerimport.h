#pragma once

#include "app/importwindow.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kovantu::app {

// The template workbook in exceldata.
inline const QString kCustomerTemplate = QStringLiteral("거래처등록Ver7.0이상.xlsx");
inline const QString kCustomerImportDone = QStringLiteral("거래처 등록을 완료 하였습니다.");

// The 28 sheet columns A to AB as the preview holds them.
const std::vector<ImportLayoutColumn> &customerImportLayout();
// Row 1 of the template.
QStringList customerImportTemplateHeaders();

// The import as the shared window runs it.
ImportDescription customerImportDescription(const ProgramFolder &folder);

// Step 3: every row checked as the reading checks it, then in one transaction each row updates
// the one customer of its code (every sheet column but the code; the present balance and the
// in-trade flag stay the database's) or inserts a new one; a code several customers hold is
// left out with a notice. Employee and book codes nobody holds give 0.
ImportWriteResult importCustomers(db::Database &db, const std::vector<ImportRow> &rows,
                                  const std::function<void()> &step = {});

// " 엑셀 거래처 가져오기", opened modally by the customer register's 가져오기.
class Tcustomer_import_f : public ImportWindow {
    Q_OBJECT
public:
    Tcustomer_import_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
};

} // namespace kovantu::app
