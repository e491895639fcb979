#pragma once

#include "app/importwindow.h"

namespace kovantu::app {

// The preview columns of the title import: code, title, default amount.
enum AccountTitleImportColumn { TitleCode, TitleName, TitleAmount };

// The title import as the shared window runs it.
ImportDescription accountTitleImportDescription(const ProgramFolder &folder);
// Step 3 of the title import: every row checked (code, title), then each upserted by its exact
// code in one transaction; built-in codes and codes held twice in the table are left out.
ImportWriteResult importAccountTitles(db::Database &db, const std::vector<ImportRow> &rows,
                                      const std::function<void()> &step = {});

// "금전출납 항목 가져오기", opened modally by the title register's 가져오기.
class TAccountTitleImport_f : public ImportWindow {
    Q_OBJECT
public:
    TAccountTitleImport_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
};

} // namespace kovantu::app
