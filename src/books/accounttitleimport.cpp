/*
 * Reads income and expense titles from a workbook and writes them to the database. readTitleRow
 * turns a sheet row into three cells or a message that stops the reading; importAccountTitles then
 * checks the rows and updates or inserts a title for each accepted code.
 * accountTitleImportDescription bundles these functions with the texts and columns, and
 * ImportWindow runs the whole from that bundle.
 */
#include "books/accounttitleimport.h"

#include "books/booksimport.h"
#include "books/titlerecord.h"
#include "platform/xlsx/workbook.h"

#include <QDir>

#include <cmath>

namespace kovantu::app {

namespace {

const QString kAmountCondition = QStringLiteral("입력 조건 : [숫자], [빈 칸은 0].");
const QString kTitleCondition = QStringLiteral("입력 조건 : [필수입력], [한글10자], [특수문자 입력 안됨].");

// Expects the row number as Excel shows it, so readTitleRow passes r + 1: r = 4 is reported as row
// 5.
QString titleMissing(int sheetRow)
{
    return QStringLiteral("입출금 항목 가져오기 중 오류가 발생했습니다.\r오류 위치 : B열 %1행.\r").arg(sheetRow) +
           kTitleCondition;
}

QString amountRefused(int sheetRow, const QString &value)
{
    return QStringLiteral("기초금액 가져오기 중 오류가 발생했습니다.\r오류 위치 : C열 %1행.\r").arg(sheetRow) +
           QStringLiteral("\"%1\"은(는) 금액이 아닙니다.\r").arg(value) + kAmountCondition;
}

QString readFailure(int sheetRow)
{
    return QStringLiteral("[오류 위치]\r엑셀 문서 %1 열\r\r예기치 않은 오류가 발생하여 엑셀 문서의 금전출납 항목 LIST "
                          "가져오기를 완료하지 못했습니다.\r엑셀 문서 %1 열의 데이터를 확인하고 수정한 뒤 다시 작업을 "
                          "진행하세요.")
        .arg(sheetRow);
}

// One arg call fills each %1 in the text, so the code is passed once although it appears
// repeatedly.
QString duplicateCode(const QString &code)
{
    return QStringLiteral("[오류]\r코드 = %1인 금전출납 항목이 2개 이상 등록되어 있습니다.\r금전출납 항목 코드가 %1 인 "
                          "데이터를 확인하고 수정한 뒤 다시 작업을 진행하세요.\r금전출납 항목 코드가 %1 인 데이터는 "
                          "작업을 건너 뛰겠습니다.")
        .arg(code);
}

QString builtIn(const QString &code)
{
    return QStringLiteral("[기본 항목은 수정하거나 신규로 입력할 수 없습니다.]\r코드 = %1는 기본 항목입니다. 0001 ~ "
                          "0004번이 아닌 코드로 입력하세요.\r금전출납 항목 코드가 %1 인 데이터는 작업을 건너 뛰겠습니다.")
        .arg(code);
}

// Both values go into a single arg call, which replaces the markers in one pass; a "%2" inside the
// code would not be taken for the title's place.
QString writeFailure(const QString &code, const QString &title)
{
    return QStringLiteral("[오류 위치]\r코드 = %1\r금전출납 항목 = %2\r\r예기치 않은 오류가 발생하여 금전출납 항목 등록을 "
                          "완료하지 못했습니다.\r금전출납 항목 코드가 %1 인 데이터를 확인하고 수정한 뒤 다시 작업을 "
                          "진행하세요.")
        .arg(code, title);
}

// The index counts from 0 and the message from 1, so index 0 is reported as row 1 of the import
// list.
QString rowRefused(int index, const QString &code, const QString &what)
{
    return QStringLiteral("[오류 위치]\n가져올 목록 %1행, 금전출납 항목 코드 = %2\n\n").arg(index + 1).arg(code) + what +
           QStringLiteral("\n금전출납 항목은 하나도 등록되지 않았습니다. 이 행을 수정하거나 삭제한 뒤 다시 작업을 "
                          "진행하세요.");
}

// Uses the column's value as the cell index, so the row must already have its three cells.
QString text(const ImportRow &row, AccountTitleImportColumn c)
{
    return row.at(size_t(c)).toString();
}

ImportRowReading readTitleRow(const xlsx::WorkbookReader &sheet, int r)
{
    ImportRowReading read;
    const QString code = importCellText(sheet, r, 0, accountTitleColumnWidth(QStringLiteral("ac_code")));
    // A row without a code returns with the initial outcome and no cells; its title and amount are
    // not examined.
    if (code.isEmpty())
        return read;
    read.row.resize(3);
    read.row[TitleCode] = code;
    const QString title = importCellText(sheet, r, 1, accountTitleColumnWidth(QStringLiteral("ac_gwamok")));
    if (title.isEmpty()) {
        read.outcome = ImportRowReading::Stop;
        read.message = titleMissing(r + 1);
        return read;
    }
    read.row[TitleName] = title;
    // No value means the cell could not be taken as an amount. The message then quotes the cell's
    // own text, so the user can recognise it.
    const std::optional<double> amount = importCellNumber(sheet, r, 2);
    if (!amount) {
        read.outcome = ImportRowReading::Stop;
        read.message = amountRefused(r + 1, sheet.cell(r, 2).text);
        return read;
    }
    read.row[TitleAmount] = *amount;
    read.outcome = ImportRowReading::Row;
    return read;
}

} // namespace

ImportWriteResult importAccountTitles(db::Database &db, const std::vector<ImportRow> &rows,
                                      const std::function<void()> &step)
{
    ImportSteps steps;
    steps.check = [](const ImportRow &row, int index) {
        const QString code = text(row, TitleCode);
        // The code is tested first because the built-in test below needs it. A refusal returns its
        // message, and an accepted row returns QString().
        if (code.isEmpty())
            return rowRefused(index, code, QStringLiteral("코드가 없는 행은 금전출납 항목으로 등록할 수 없습니다."));
        // A built-in title's row is left out with its notice, whatever else it holds.
        if (isBuiltInAccountTitleCode(importCode(cutAccountTitleText(QStringLiteral("ac_code"), code))))
            return QString();
        if (text(row, TitleName).isEmpty())
            return rowRefused(index, code, QStringLiteral("항목이 입력되지 않았습니다.\n") + kTitleCondition);
        // Infinity and NaN are refused here, before they could reach the amount column.
        if (!std::isfinite(row.at(TitleAmount).toDouble()))
            return rowRefused(index, code,
                              QStringLiteral("기초금액 \"%1\"은(는) 금액이 아닙니다.\n").arg(text(row, TitleAmount)) +
                                  kAmountCondition);
        return QString();
    };
    steps.writeRow = [](db::Database &db, const ImportRow &row) {
        // Cut to the column width first and then passed through importCode, just as in the check,
        // so both steps judge built-in titles by the same form of the code.
        const QString code = importCode(cutAccountTitleText(QStringLiteral("ac_code"), text(row, TitleCode)));
        // The check lets a built-in title's row pass, so it has to be caught here; it returns its
        // notice before anything is written.
        if (isBuiltInAccountTitleCode(code))
            return builtIn(code);
        const QString title = text(row, TitleName);
        const double won = row.at(TitleAmount).toDouble();
        // The number of stored titles with this code decides the case. None means an insert and
        // one means a rewrite of that title; with more it is unclear which is meant, so the row is
        // left out with a notice. If two rows carry the new code "0100", the first inserts it and
        // the second finds and rewrites it.
        const std::vector<int> found = accountTitlesWithCode(db, code);
        if (found.size() > 1)
            return duplicateCode(code);
        if (found.size() == 1)
            rewriteAccountTitle(db, found.front(), title, won);
        else
            insertAccountTitle(db, code, title, won);
        return QString();
    };
    steps.writeFailure = [](const ImportRow &row) { return writeFailure(text(row, TitleCode), text(row, TitleName)); };
    steps.commitFailure = QStringLiteral("금전출납 항목 등록을 완료하지 못하여 모든 변경 내용을 취소하였습니다.");
    return runImport(db, rows, steps, step);
}

ImportDescription accountTitleImportDescription(const ProgramFolder &folder)
{
    ImportDescription d;
    d.className = QStringLiteral("TAccountTitleImport_f");
    d.caption = QStringLiteral("금전출납 항목 가져오기");
    d.title = QStringLiteral("입출금 항목 가져오기");
    d.templateName = kAccountTitlesTemplate;
    d.templateLabel = QStringLiteral("- 편집할 문서 -> ") +
                      QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata/") + kAccountTitlesTemplate)) +
                      QStringLiteral(" - 구 버전과 편집할 문서가 변경 되었음.");
    // Uses d.templateLabel, which must therefore be filled before this line.
    d.guidance = moneyImportGuidance(QStringLiteral("금전출납 항목"), d.templateLabel, folder);
    d.gridName = QStringLiteral("acGrid1TV1");
    // The columns follow the order of the cells that readTitleRow fills: code, title, amount.
    d.columns = {
        {QStringLiteral("acGrid1TV1code"), QStringLiteral("코드"), 60, false, false},
        {QStringLiteral("acGrid1TV1gwamok"), QStringLiteral("항목"), 120},
        {QStringLiteral("acGrid1TV1WON"), QStringLiteral("기초금액"), 100, true},
    };
    d.readRow = readTitleRow;
    d.readFailure = readFailure;
    d.write = [](db::Database &db, const std::vector<ImportRow> &rows, const std::function<void()> &step) {
        return importAccountTitles(db, rows, step);
    };
    d.completed = QStringLiteral("금전출납 항목 등록을 완료 하였습니다.");
    return d;
}

// Everything particular to titles reaches ImportWindow through the description, so a change in
// behaviour belongs there.
TAccountTitleImport_f::TAccountTitleImport_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : ImportWindow(dm, folder, accountTitleImportDescription(folder), parent)
{
}

} // namespace kovantu::app
