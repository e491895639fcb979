#pragma once

#include "app/importwindow.h"

#include <QString>
#include <QStringList>

namespace kovantu::app {

// The template workbooks in exceldata.
inline const QString kBooksTemplate = QStringLiteral("장부등록Ver7.0이상.xlsx");
inline const QString kAccountTitlesTemplate = QStringLiteral("금전출납항목등록Ver7.0이상.xlsx");

// The guidance pane of the money-book and title imports; `word` names what is imported
// ("장부", "금전출납 항목").
QStringList moneyImportGuidance(const QString &word, const QString &templateLine, const ProgramFolder &folder);

// The preview columns of the book import: code, name, opening balance, type caption, memo.
enum BookImportColumn { BookCode, BookName, BookOpening, BookType, BookMemo };

// The book import as the shared window runs it.
ImportDescription booksImportDescription(const ProgramFolder &folder);
// Step 3 of the book import: every row checked (code, name, type caption), then each upserted
// by its exact code in one transaction; codes held twice in the table are left out.
ImportWriteResult importBooks(db::Database &db, const std::vector<ImportRow> &rows,
                              const std::function<void()> &step = {});

// "장부 가져오기", opened modally by the book register's 가져오기.
class TBooksImport_f : public ImportWindow {
    Q_OBJECT
public:
    TBooksImport_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
};

} // namespace kovantu::app
