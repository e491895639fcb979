/*
 * Reads money books from an Excel sheet into preview rows, checks them and writes them to the
 * database. booksImportDescription gathers the texts, the columns and the callbacks that the
 * shared import window runs. Reading turns one sheet row at a time into a preview row, and writing
 * hands all preview rows to importBooks, which describes the check and the write of a row to
 * runImport. The rules are tested in both phases because the preview can be edited in between.
 * Cells are addressed by BookImportColumn throughout.
 */
#include "books/booksimport.h"

#include "books/bookrecord.h"
#include "platform/xlsx/workbook.h"

#include <QDir>

#include <cmath>

namespace kovantu::app {

namespace {

const QString kNameCondition = QStringLiteral("입력 조건 : [필수입력], [한글15자], [특수문자 입력 안됨].");
const QString kAmountCondition = QStringLiteral("입력 조건 : [숫자], [빈 칸은 0].");
const QString kTypeCondition =
    QStringLiteral("입력 조건 : [필수입력], [현금, 통장, 카드매출, 신용카드, 받을어음, 지급어음 중 선택].");

QString nameMissing(int sheetRow)
{
    return QStringLiteral("장부명 가져오기 중 오류가 발생했습니다.\r오류 위치 : B열 %1행.\r").arg(sheetRow) +
           kNameCondition;
}

QString typeRefused(int sheetRow)
{
    return QStringLiteral("장부구분 가져오기 중 오류가 발생했습니다.\r오류 위치 : D열 %1행.\r").arg(sheetRow) +
           kTypeCondition;
}

QString amountRefused(int sheetRow, const QString &value)
{
    // Each literal has its own %1 and is filled before the parts are joined, so the row number and
    // the refused value cannot land in each other's place.
    return QStringLiteral("기초잔액 가져오기 중 오류가 발생했습니다.\r오류 위치 : C열 %1행.\r").arg(sheetRow) +
           QStringLiteral("\"%1\"은(는) 금액이 아닙니다.\r").arg(value) + kAmountCondition;
}

QString readFailure(int sheetRow)
{
    return QStringLiteral("[오류 위치]\r엑셀 문서 %1 열\r\r예기치 않은 오류가 발생하여 엑셀 문서의 장부 LIST 가져오기를 "
                          "완료하지 못했습니다.\r엑셀 문서 %1 열의 데이터를 확인하고 수정한 뒤 다시 작업을 진행하세요.")
        .arg(sheetRow);
}

QString duplicateCode(const QString &code)
{
    // One arg call fills all three places marked %1.
    return QStringLiteral("[오류]\r코드 = %1인 장부명이 2개 이상 등록되어 있습니다.\r장부 코드가 %1 인 데이터를 확인하고 "
                          "수정한 뒤 다시 작업을 진행하세요.\r장부 코드가 %1 인 데이터는 작업을 건너 뛰겠습니다.")
        .arg(code);
}

QString writeFailure(const QString &code, const QString &name)
{
    // The code appears twice and the name once. The two-argument arg fills them in a single pass,
    // so a "%2" inside a code is not mistaken for the place of the name.
    return QStringLiteral("[오류 위치]\r코드 = %1\r장부명 = %2\r\r예기치 않은 오류가 발생하여 장부 등록을 완료하지 "
                          "못했습니다.\r장부 코드가 %1 인 데이터를 확인하고 수정한 뒤 다시 작업을 진행하세요.")
        .arg(code, name);
}

// Rows the preview holds that the sheet never gave: typed in by hand or edited.
QString rowRefused(int index, const QString &code, const QString &what)
{
    // The index counts from 0 and the message from 1, so index 0 is shown as row 1.
    return QStringLiteral("[오류 위치]\n가져올 목록 %1행, 장부 코드 = %2\n\n").arg(index + 1).arg(code) + what +
           QStringLiteral("\n장부는 하나도 등록되지 않았습니다. 이 행을 수정하거나 삭제한 뒤 다시 작업을 진행하세요.");
}

QString text(const ImportRow &row, BookImportColumn c)
{
    // The enum value is the cell's position in the row, from BookCode at 0 to BookMemo at 4.
    return row.at(size_t(c)).toString();
}

// Reads sheet row r, counted from 0, into a preview row. An empty code returns at once with no
// cells and no message. A missing name, an unreadable amount or an unknown type stops with a
// message that names the row as Excel counts it, so r = 4 is reported as row 5. The tests run from
// left to right, so a row with several faults reports the first.
ImportRowReading readBookRow(const xlsx::WorkbookReader &sheet, int r)
{
    ImportRowReading read;
    const QString code = importCellText(sheet, r, 0, bookColumnWidth(QStringLiteral("bo_code")));
    if (code.isEmpty())
        return read;
    read.row.resize(5);
    read.row[BookCode] = code;
    const QString name = importCellText(sheet, r, 1, bookColumnWidth(QStringLiteral("bo_name")));
    if (name.isEmpty()) {
        read.outcome = ImportRowReading::Stop;
        read.message = nameMissing(r + 1);
        return read;
    }
    read.row[BookName] = name;
    const std::optional<double> opening = importCellNumber(sheet, r, 2);
    // The test asks whether a number was read, not whether it is nonzero, so an opening balance of
    // 0 passes.
    if (!opening) {
        read.outcome = ImportRowReading::Stop;
        read.message = amountRefused(r + 1, sheet.cell(r, 2).text);
        return read;
    }
    read.row[BookOpening] = *opening;
    // Hangul has no letter case; the captions compare case-blind all the same. Trailing blanks
    // stay and refuse the caption.
    const QString type = importCellText(sheet, r, 3, 1000);
    // The whole caption has to match; a part of one is refused. The preview keeps the caption
    // itself, and importBooks later turns it into the stored type code.
    const bool known = std::any_of(kBookTypeCaptions.begin(), kBookTypeCaptions.end(), [&](const QString &c) {
        return c.compare(type, Qt::CaseInsensitive) == 0;
    });
    if (!known) {
        read.outcome = ImportRowReading::Stop;
        read.message = typeRefused(r + 1);
        return read;
    }
    read.row[BookType] = type;
    read.row[BookMemo] = importCellText(sheet, r, 4, bookColumnWidth(QStringLiteral("bo_memo")));
    // Set last, so a row that left early is never marked as complete.
    read.outcome = ImportRowReading::Row;
    return read;
}

} // namespace

// The word fills %1 and the particle %2 in the lines below. Only "장부" gets "가" and any other word
// gets "이", so a new word that ends in a vowel needs its own case here.
QStringList moneyImportGuidance(const QString &word, const QString &templateLine, const ProgramFolder &folder)
{
    // The subject particle after the word: "장부가", "금전출납 항목이".
    const QString particle = word == QStringLiteral("장부") ? QStringLiteral("가") : QStringLiteral("이");
    // Each entry is one line of the guidance, and the empty strings separate its sections.
    return {
        QStringLiteral("****** [ Excel 문서 작성시 유의 사항 ]******"),
        templateLine,
        QStringLiteral("- %1 코드를 기준으로 동일 코드의 존재 여부에 따라 신규 등록 및 기존 데이터의 수정이 이루어집니다.")
            .arg(word),
        QStringLiteral(" Excel Data의 내용중 %1 코드가 코반투에 이미 등록된 코드라면 Excel Data의 내용으로 등록된 %1%2 "
                       "수정되고,  등록되지 않은 코드라면 신규로 등록됩니다. ")
            .arg(word, particle),
        QStringLiteral("- 편집할 Excel 문서의 제목에 표시된 조건에 무조건 맞춰야 합니다."),
        QStringLiteral("- 모든 쎌에는 값이 있어야 합니다. (예 : 잔액이 없는 경우에도 무조건 0이 입력되야 합니다.)"),
        QString(),
        QStringLiteral("*************** [ 사용방법 ]***************"),
        QStringLiteral("1. 편집할  Excel 문서 열기."),
        QStringLiteral("  - 버튼을 클릭하면 자동으로 편집 가능한 Excel 문서가 열립니다."),
        QStringLiteral("  - 이미 파일로 정리된 Excel 문서등이 있다면 그 문서의 내용을 복사및 붙여넣기 기능을 이용하여 열린 "
                       "문서에 Data를 작성하십시오."),
        QStringLiteral("  - Excel 문서 작성이 완료되면 저장후 문서를 닫습니다. "),
        QString(),
        QStringLiteral("2.  Excel Data  불러오기."),
        QStringLiteral("  - Excel문서에서 불러온 데이터중 오타가 났거나 수정할 내용은 직접 쎌을 선택하여 수정할 수 있습니다."),
        QStringLiteral("  - 왼쪽 하단의 Navigator를 이용하여 추가 또는 삭제등이 가능합니다."),
        QString(),
        QStringLiteral("3. 코반투로 넣기."),
        QStringLiteral("순으로 진행하시면 코반투에 %1%2 등록및 수정됩니다.")
            .arg(word, particle),
        QString(),
        QStringLiteral(" ***********[ Excel 문서의 위치 ]***********"),
        QStringLiteral("%1 에 Excel 문서가 있으므로 편집하거나 불러오기 할 때 사용하십시오.")
            .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata")))),
    };
}

ImportWriteResult importBooks(db::Database &db, const std::vector<ImportRow> &rows, const std::function<void()> &step)
{
    ImportSteps steps;
    // An empty string accepts the row and anything else is the reason for refusing it. The tests
    // return at the first fault, in the order code, name, amount, type.
    steps.check = [](const ImportRow &row, int index) {
        const QString code = text(row, BookCode);
        if (code.isEmpty())
            return rowRefused(index, code, QStringLiteral("코드가 없는 행은 장부로 등록할 수 없습니다."));
        if (text(row, BookName).isEmpty())
            return rowRefused(index, code, QStringLiteral("장부명이 입력되지 않았습니다.\n") + kNameCondition);
        if (!std::isfinite(row.at(BookOpening).toDouble()))
            return rowRefused(index, code,
                              QStringLiteral("기초잔액 \"%1\"은(는) 금액이 아닙니다.\n").arg(text(row, BookOpening)) +
                                  kAmountCondition);
        // The same conversion is used when the row is written, so a row that passes here has a
        // type code to store.
        if (bookTypeCode(text(row, BookType)).isEmpty())
            return rowRefused(index, code,
                              QStringLiteral("장부구분 \"%1\"은(는) 장부구분이 아닙니다.\n").arg(text(row, BookType)) +
                                  kTypeCondition);
        return QString();
    };
    // Works on the database passed in as a parameter, which hides the outer db. The result follows
    // the same convention as the check: empty when the row was written, otherwise a message.
    steps.writeRow = [](db::Database &db, const ImportRow &row) {
        BookValues book;
        // The code is brought to its stored form before the lookup, so the search and the write
        // use the same value.
        book.code = importCode(cutBookText(QStringLiteral("bo_code"), text(row, BookCode)));
        book.name = text(row, BookName);
        book.type = bookTypeCode(text(row, BookType));
        book.opening = row.at(BookOpening).toDouble();
        book.memo = text(row, BookMemo);
        const std::vector<int> found = booksWithCode(db, book.code);
        // With two or more matches there is no telling which book is meant, so neither is touched.
        // No match inserts and a single match updates.
        if (found.size() > 1)
            return duplicateCode(book.code);
        // A new code that stands twice in the list is inserted by the first row and found by the
        // second, which updates it, so the later row's values remain.
        if (found.size() == 1)
            updateBook(db, found.front(), book);
        else
            insertBook(db, book);
        return QString();
    };
    // Names the row by its preview texts, before any cutting, so the user can find it in the list.
    steps.writeFailure = [](const ImportRow &row) { return writeFailure(text(row, BookCode), text(row, BookName)); };
    steps.commitFailure = QStringLiteral("장부 등록을 완료하지 못하여 모든 변경 내용을 취소하였습니다.");
    return runImport(db, rows, steps, step);
}

ImportDescription booksImportDescription(const ProgramFolder &folder)
{
    ImportDescription d;
    d.className = QStringLiteral("TBooksImport_f");
    d.caption = QStringLiteral("장부 가져오기");
    d.title = d.caption;
    d.templateName = kBooksTemplate;
    d.templateLabel = QStringLiteral("- 편집할 문서 -> ") +
                      QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata/") + kBooksTemplate));
    // Has to follow the assignment of templateLabel, which it passes on as the second line of the
    // guidance.
    d.guidance = moneyImportGuidance(QStringLiteral("장부"), d.templateLabel, folder);
    d.gridName = QStringLiteral("biGrid1TV1");
    // The columns stand in BookImportColumn order, because readBookRow fills the cells and
    // importBooks reads them by that index.
    d.columns = {
        {QStringLiteral("biGrid1TV1bocode"), QStringLiteral("코드"), 60, false, false},
        {QStringLiteral("biGrid1TV1boname"), QStringLiteral("장부명"), 106},
        {QStringLiteral("biGrid1TV1bgbalance"), QStringLiteral("기초잔액"), 98, true},
        {QStringLiteral("biGrid1TV1type"), QStringLiteral("장부구분"), 96},
        {QStringLiteral("biGrid1TV1memo"), QStringLiteral("메모"), 443},
    };
    d.readRow = readBookRow;
    d.readFailure = readFailure;
    d.write = [](db::Database &db, const std::vector<ImportRow> &rows, const std::function<void()> &step) {
        return importBooks(db, rows, step);
    };
    d.completed = QStringLiteral("장부 등록을 완료 하였습니다.");
    return d;
}

// Adds no state of its own; what makes this a book import is the description handed to the base
// class.
TBooksImport_f::TBooksImport_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : ImportWindow(dm, folder, booksImportDescription(folder), parent)
{
}

} // namespace kovantu::app
