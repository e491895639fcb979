/*
 * Imports collections and payments from a workbook in the steps of the shared import window.
 * readCollectionRow turns a sheet row into cells indexed by CollectionImportColumn, and those rows
 * come back to importCollections when they are to be written. There checkCollectionRow judges rows
 * and groups, and the writeHeader and writeRow steps turn a group into one header and its money
 * rows, all driven by runDealImport. The column enum ties the parts together: headers, fields,
 * widths and cells are all indexed by it.
 */
#include "deals/entry/collectionimport.h"

#include "app/dealrowlocks.h"
#include "deals/entry/dealimportrules.h"
#include "deals/entry/lineamount.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"

#include <QAbstractItemView>
#include <QDir>
#include <QHash>
#include <QTreeView>

#include <cmath>

namespace kovantu::app {

namespace {

// Indexed by CollectionImportColumn, from CollectionGroup (0) to CollectionMemo (10). The hidden
// sheet row, index 11, has no header here.
const QStringList kHeaders{QStringLiteral("거래그룹"), QStringLiteral("날짜"),     QStringLiteral("구분"),
                           QStringLiteral("거래처코드"), QStringLiteral("거래처명"), QStringLiteral("사원코드"),
                           QStringLiteral("사원명"),   QStringLiteral("장부코드"), QStringLiteral("장부명"),
                           QStringLiteral("결제액"),   QStringLiteral("메모")};

const QString kCollection = QStringLiteral("수금");
const QString kPayment = QStringLiteral("지불");

// arg() replaces both %1 marks with the same row number, which is the 1-based row as Excel shows
// it.
QString readFailure(int sheetRow)
{
    return QStringLiteral("[오류 위치]\n엑셀 문서 %1 열\n\n예기치 않은 오류가 발생하여 엑셀 문서의 결제LIST 가져오기를 "
                          "완료하지 못했습니다.\n엑셀 문서 %1 열의 데이터를 확인하고 수정한다음 다시 작업을 진행하세요.")
        .arg(sheetRow);
}

// Both texts go in through one arg() call, so a "%2" typed inside a group name is not taken for a
// mark. The book code fills both %2 marks.
QString writeFailure(const QString &group, const QString &book)
{
    return QStringLiteral("[오류 위치]\n그룹 = %1\n장부코드 = %2\n\n예기치 않은 오류가 발생하여 결제 등록을 완료하지 "
                          "못했습니다.\n장부코드가 %2 인 데이터를 확인하고 수정한다음 다시 작업을 진행하세요.")
        .arg(group, book);
}

QString text(const ImportRow &row, CollectionImportColumn c)
{
    return row.at(size_t(c)).toString();
}

// Reads sheet row r, counted from 0. A blank group cell returns at once, with no cells and the
// outcome at its default; otherwise the cells are filled from left to right until the amount stops
// the reading or the memo is reached.
ImportRowReading readCollectionRow(const xlsx::WorkbookReader &sheet, int r)
{
    ImportRowReading read;
    if (dealImportCellText(sheet, r, CollectionGroup).trimmed().isEmpty())
        return read;
    // Twelve cells, the last for the row number. It is stored from 1, so r = 4 is kept as 5 and
    // messages can name the row the user sees.
    read.row.resize(CollectionSheetRow + 1);
    read.row[CollectionSheetRow] = r + 1;
    for (int c = CollectionGroup; c <= CollectionMemo; ++c) {
        if (c != CollectionAmount) {
            read.row[size_t(c)] = dealImportCellText(sheet, r, c);
            continue;
        }
        // The amount must be a number: an empty cell or words stop the reading at this row.
        const xlsx::Cell cell = sheet.cell(r, c);
        QString t = cell.text.trimmed();
        // t serves the test alone; the value itself comes from importCellNumber. A text cell
        // "1,250,000" becomes "1250000" and passes, while a worded amount fails.
        t.remove(QLatin1Char(','));
        bool ok = cell.kind == xlsx::Cell::Number || cell.kind == xlsx::Cell::Date;
        if (!ok && cell.kind == xlsx::Cell::Text)
            t.toDouble(&ok);
        const std::optional<double> v = ok ? importCellNumber(sheet, r, c) : std::nullopt;
        if (!v) {
            // Cutting to 9 cells and growing back to 12 keeps what was read before the amount and
            // leaves amount and memo null. The cut also drops the row number, so it is set again.
            read.row.resize(CollectionAmount);
            read.row.resize(CollectionSheetRow + 1);
            read.row[CollectionSheetRow] = r + 1;
            read.outcome = ImportRowReading::Stop;
            // An error value or a formula without its result is told by its cell; an empty or
            // worded amount keeps the reading's own box.
            read.message = cell.kind == xlsx::Cell::Error || cell.kind == xlsx::Cell::Formula || ok
                               ? dealImportRefusal(kHeaders.at(c), c, r + 1, kImportNumberCondition)
                               : readFailure(r + 1);
            return read;
        }
        read.row[size_t(c)] = *v;
    }
    read.outcome = ImportRowReading::Row;
    return read;
}

using Keys = DealImportCodeKeys; // rowCodes: the books

const DealImportHeaderColumns kHeaderColumns{CollectionDate,         CollectionCustomerCode, CollectionCustomerName,
                                             CollectionEmployeeCode, CollectionEmployeeName, CollectionMemo};

// Returns the first refusal for the row at index, or an empty text when it passes. The rules that
// concern a whole group are tested on its first row, before that row's own date, book and amount.
QString checkCollectionRow(const std::vector<ImportRow> &rows, const std::vector<DealImportGroup> &groups,
                           const Keys &keys, int index)
{
    const ImportRow &row = rows[size_t(index)];
    const int at = dealImportSheetRow(row, CollectionSheetRow, index);
    const DealImportGroup &g = dealImportGroupOf(groups, index);
    // The header is made from the group's first row, so group, kind and customer are judged there
    // alone. What later rows hold in those columns is not checked.
    if (g.first == index) {
        if (g.text.trimmed().isEmpty())
            return dealImportRefusal(QStringLiteral("거래그룹"), CollectionGroup, at,
                                     QStringLiteral("입력 조건 : [필수입력]."));
        const QString kind = text(row, CollectionKind);
        if (kind != kCollection && kind != kPayment)
            return dealImportRefusal(QStringLiteral("구분"), CollectionKind, at,
                                     QStringLiteral("입력 조건 : [필수입력], [수금, 지불 중 선택]."));
        if (!keys.customers.contains(importCode(text(row, CollectionCustomerCode))))
            return dealImportRefusal(QStringLiteral("거래처코드"), CollectionCustomerCode, at,
                                     QStringLiteral("입력 조건 : [필수입력], [코반투에 등록된 거래처코드]."));
        // Amounts that fit one by one can still add up past what the header can store: two rows of
        // 600조 make 1,200조, above the 1,000조 named in the message.
        double sum = 0;
        for (int i = g.first; i < g.first + g.count; ++i)
            sum += rows[size_t(i)].at(CollectionAmount).toDouble();
        if (!storableAmount(sum))
            return dealImportRefusal(QStringLiteral("결제액"), CollectionAmount, at,
                                     QStringLiteral("입력 조건 : [그룹의 합계가 1,000조보다 작은 숫자]."));
    }
    // Tested on every row, not just the first, because each money row is written with its own
    // date.
    if (!isDealImportDate(text(row, CollectionDate)))
        return dealImportRefusal(QStringLiteral("날짜"), CollectionDate, at,
                                 QStringLiteral("입력 조건 : [필수입력], [yyyy-mm-dd 형식의 날짜]."));
    if (!keys.rowCodes.contains(importCode(text(row, CollectionBookCode))))
        return dealImportRefusal(QStringLiteral("장부코드"), CollectionBookCode, at,
                                 QStringLiteral("입력 조건 : [필수입력], [코반투에 등록된 장부코드]."));
    const QVariant amount = row.at(CollectionAmount);
    bool ok = false;
    const double v = amount.toDouble(&ok);
    if (amount.isNull() || !ok || !storableAmount(v))
        return dealImportRefusal(QStringLiteral("결제액"), CollectionAmount, at,
                                 QStringLiteral("입력 조건 : [필수입력], [숫자]."));
    return {};
}

} // namespace

QStringList collectionImportHeaders()
{
    return kHeaders;
}

ImportWriteResult importCollections(db::Database &db, const std::vector<ImportRow> &rows,
                                    const std::function<void()> &step, const DealStamp &stamp)
{
    DealImportSteps how;
    how.groupColumn = CollectionGroup;
    how.columns = kHeaderColumns;
    // The book code column is matched with bo_code in books. The bo_no found for it is what
    // writeRow takes from keys.rowCodes.
    how.rowCodes = {CollectionBookCode, QStringLiteral("books"), QStringLiteral("bo_no"), QStringLiteral("bo_code")};
    how.rowMasters = &DealMasterKeys::books;
    how.unexpected = QStringLiteral("예기치 않은 오류가 발생하여 결제 등록을 완료하지 못했습니다.");
    how.commitFailure = QStringLiteral("결제 등록을 완료하지 못하여 모든 변경 내용을 취소하였습니다.");
    how.check = [&rows](const std::vector<DealImportGroup> &groups, const Keys &keys, int index) {
        return checkCollectionRow(rows, groups, keys, index);
    };
    how.writeHeader = [&rows](db::Database &db, const DealImportGroup &g, DealHeader &header) {
        const ImportRow &first = rows[size_t(g.first)];
        const QString book = text(first, CollectionBookName);
        // One row gives just the book name, "Cash"; three rows give "Cash 외 2", the first book and
        // the number of further rows.
        header.detail = g.count == 1 ? book : book + QStringLiteral(" 외 ") + QString::number(g.count - 1);
        // The amounts are added to what salesum already holds, so the header has to arrive with 0
        // there.
        for (int i = g.first; i < g.first + g.count; ++i)
            header.salesum += rows[size_t(i)].at(CollectionAmount).toDouble();
        // Any word but 수금 would become "F" here. That holds only because checkCollectionRow has
        // refused every word other than 수금 and 지불.
        header.kind = text(first, CollectionKind) == kCollection ? QStringLiteral("E") : QStringLiteral("F");
        return InsertMoneyHeader(db, header);
    };
    how.writeRow = [](db::Database &db, const ImportRow &row, const DealHeader &header, int dno, const Keys &keys) {
        MoneyRow money;
        money.bookscode = importCode(text(row, CollectionBookCode));
        money.books = text(row, CollectionBookName);
        money.sum = row.at(CollectionAmount).toDouble();
        // value() gives a default key for an unknown code, so this relies on the book check having
        // run before the write.
        money.bono = keys.rowCodes.value(money.bookscode);
        // Called once per row with lists of one entry, the money row and its date side by side.
        InsertMoneyRows(db, header, dno, {money}, {text(row, CollectionDate)});
    };
    // Only the group is known at this point, so the message names the book of its first row even
    // when a later row failed.
    how.writeFailure = [&rows](const DealImportGroup &g) {
        return writeFailure(g.text, text(rows[size_t(g.first)], CollectionBookCode));
    };
    return runDealImport(db, rows, how, step, stamp);
}

ImportDescription collectionImportDescription(const ProgramFolder &folder)
{
    ImportDescription d;
    d.className = QStringLiteral("Tcollection_import_f");
    d.caption = QStringLiteral(" 엑셀 결제 가져오기");
    d.title = d.caption;
    d.templateName = kCollectionTemplate;
    const QString path =
        QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata/") + kCollectionTemplate));
    d.templateLabel = QStringLiteral("- 편집할 문서 -> %1 - 구 버전과 편집할 문서가 변경 되었음.").arg(path);
    d.guidance = {
        QStringLiteral("- 편집할 문서 -> %1").arg(path),
        QStringLiteral("- 엑셀로 정리된 결제(수금, 지불)의 입력 기능만 수행합니다. 같은 Data로 3번을 두 번 진행하면 "
                       "결제가 두 번 등록됩니다."),
        QStringLiteral("- 결제는 그룹별로 만들어집니다. 날짜, 구분, 거래처, 사원, 메모는 그룹의 첫 행을 따르고, 장부와 "
                       "결제액, 날짜는 행마다 등록됩니다."),
        QStringLiteral("- 구분은 수금, 지불 중 하나를 정확히 입력해야 합니다. 날짜는 yyyy-mm-dd 형식으로, 거래처코드와 "
                       "장부코드는 코반투에 등록된 코드로 입력해야 합니다."),
        QStringLiteral("- Excel 문서의 열 순서는 바꾸지 마십시오."),
        QString(),
        QStringLiteral("*************** [ 사용방법 ]***************"),
        QStringLiteral("1. 편집할 Excel 문서 열기 : 문서에 결제 Data를 작성하고 저장한 뒤 닫습니다."),
        QStringLiteral("2. Excel Data 불러오기 : 불러온 행은 Navigator로 삭제할 수 있습니다."),
        QStringLiteral("3. 코반투로 넣기 : 모든 그룹이 하나의 작업으로 등록됩니다. 오류가 있으면 하나도 등록되지 않습니다."),
        QString(),
        QStringLiteral(" ***********[ Excel 문서의 위치 ]***********"),
        QStringLiteral("%1 에 Excel 문서가 있으므로 편집하거나 불러오기 할 때 사용하십시오.")
            .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata")))),
    };
    d.gridName = QStringLiteral("CGrid1TableView1");
    // fields, widths and kHeaders are read with the same index c. A new column needs its entry at
    // the same place in all three, as well as in the enum.
    const char *const fields[] = {"ctv1_group",  "ctv1_date",   "ctv1_gbcodefirst", "ctv1_cucode",
                                  "ctv1_cuname", "ctv1_dacode", "ctv1_daname",      "ctv1_bocode",
                                  "ctv1_boname", "ctv1_sum",    "ctv1_memo"};
    const int widths[] = {44, 80, 50, 80, 140, 70, 80, 70, 110, 90, 220};
    for (int c = CollectionGroup; c <= CollectionMemo; ++c)
        d.columns.push_back({QLatin1String(fields[c]), kHeaders[c], widths[c], c == CollectionAmount, false});
    // Added after the visible columns so that it lands at index 11, CollectionSheetRow, where
    // readCollectionRow stores the row number.
    ImportColumn sheetRow{kImportSheetRowField, QString(), 0, false, false};
    sheetRow.hidden = true;
    d.columns.push_back(sheetRow);
    d.readRow = readCollectionRow;
    d.readFailure = readFailure;
    d.readCompleted = QStringLiteral("결제(수금, 지불) LIST 불러오기 완료.");
    d.appendRows = false;
    // No stamp is passed, so DealStamp::now() is evaluated when the write starts and not when the
    // window opens.
    d.write = [](db::Database &db, const std::vector<ImportRow> &rows, const std::function<void()> &step) {
        return importCollections(db, rows, step);
    };
    d.completed = kCollectionImportDone;
    return d;
}

Tcollection_import_f::Tcollection_import_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : ImportWindow(dm, folder, collectionImportDescription(folder), parent)
{
    grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    styleDealImportPreview(*this);
}

} // namespace kovantu::app
