/*
 * Imports goods deals from a workbook: a sheet row becomes a preview row, the preview rows are
 * checked, and each group of them is stored as one header with its lines. saleImportDescription
 * hands the reader and the writer to the shared import window as callbacks; importSales in turn
 * gives runDealImport its check and write callbacks and leaves the sequence to it.
 * SaleImportColumn indexes the preview row, the titles and the grid columns alike, so their orders
 * must agree. The signs of the amounts are set once, at reading; the check, the sums and the lines
 * take them as they stand.
 */
#include "deals/entry/saleimport.h"

#include "app/dbmdl.h"
#include "app/dealrowlocks.h"
#include "app/settings.h"
#include "deals/entry/dealimportrules.h"
#include "deals/entry/lineamount.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "platform/text/cp949.h"
#include "platform/xlsx/workbook.h"

#include <QDir>
#include <QHash>

#include <cmath>
#include <optional>

namespace kovantu::app {

namespace {

// Indexed by SaleImportColumn, so each title must stand at its enumerator's place; the hidden
// SaleSheetRow, one past the last, has no title.
const QStringList kHeaders{QStringLiteral("거래그룹"), QStringLiteral("날짜"),   QStringLiteral("구분"),
                           QStringLiteral("거래처코드"), QStringLiteral("거래처명"), QStringLiteral("사원코드"),
                           QStringLiteral("사원명"),   QStringLiteral("품목코드"), QStringLiteral("품명"),
                           QStringLiteral("규격"),     QStringLiteral("단위"),     QStringLiteral("수량"),
                           QStringLiteral("단가"),     QStringLiteral("공급가액"), QStringLiteral("세액"),
                           QStringLiteral("합계액"),   QStringLiteral("과세구분"), QStringLiteral("메모")};

// The check tests a row's word against these keys and the header is written with the letter found
// here, so one entry both admits and stores a word. Its sign is decided separately, in
// readSaleRow.
const QHash<QString, QString> &kindLetters()
{
    static const QHash<QString, QString> k{{QStringLiteral("매출"), QStringLiteral("A")},
                                           {QStringLiteral("매입"), QStringLiteral("B")},
                                           {QStringLiteral("반출"), QStringLiteral("C")},
                                           {QStringLiteral("반입"), QStringLiteral("D")}};
    return k;
}

// The words compared exactly: "영세율" or "매출 " is no word of the lists.
const QHash<QString, QString> &taxLetters()
{
    // value() gives an empty string for an unknown word, so checkSaleRow refuses such a word
    // before writeRow needs its letter.
    static const QHash<QString, QString> t{{QStringLiteral("포함"), QStringLiteral("I")},
                                           {QStringLiteral("별도"), QStringLiteral("O")},
                                           {QStringLiteral("면세"), QStringLiteral("N")},
                                           {QStringLiteral("영세"), QStringLiteral("Z")},
                                           {QStringLiteral("없음"), QStringLiteral("E")}};
    return t;
}

// sheetRow is counted from 1, as a spreadsheet shows it. The marker stands twice in the text and
// the one arg fills both.
QString readFailure(int sheetRow)
{
    return QStringLiteral("[오류 위치]\n엑셀 문서 %1 열\n\n예기치 않은 오류가 발생하여 엑셀 문서의 거래LIST 가져오기를 "
                          "완료하지 못했습니다.\n엑셀 문서 %1 열의 데이터를 확인하고 수정한다음 다시 작업을 진행하세요.")
        .arg(sheetRow);
}

// Both texts go into one arg call, which replaces the markers in a single pass: a product name
// that itself contains "%1" is not expanded.
QString writeFailure(const QString &group, const QString &name)
{
    return QStringLiteral("[오류 위치]\n그룹 = %1\n품명 = %2\n\n예기치 않은 오류가 발생하여 거래 등록을 완료하지 "
                          "못했습니다.\n품명이 %2 인 데이터를 확인하고 수정한다음 다시 작업을 진행하세요.")
        .arg(group, name);
}

// An unset cell reads as an empty string, so callers compare and look up words without a null
// test.
QString text(const ImportRow &row, SaleImportColumn c)
{
    return row.at(size_t(c)).toString();
}

// Words in a number cell, which the import cell rule reads as 0.
bool isWords(const xlsx::Cell &cell)
{
    // Separators are dropped before the test: a text cell "1,200" parses as 1200 and is no words,
    // "10개" does not parse and is. A blank text cell is no words either, so it keeps the number
    // the cell rule gives it.
    QString t = cell.text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    t.toDouble(&ok);
    return cell.kind == xlsx::Cell::Text && !ok && !t.isEmpty();
}

// Fills one preview row from sheet row r, counted from 0. It ends in one of three ways: the
// default outcome, untouched, for a row with no group; Stop with a message at the first bad number
// cell; or Row once the whole row is read.
ImportRowReading readSaleRow(const xlsx::WorkbookReader &sheet, int r)
{
    ImportRowReading read;
    if (dealImportCellText(sheet, r, SaleGroup).isEmpty())
        return read;
    read.row.resize(SaleSheetRow + 1);
    // Kept counted from 1, so that a later refusal can name the sheet's own row: r = 4 is stored
    // as 5.
    read.row[SaleSheetRow] = r + 1;
    for (int c = SaleGroup; c <= SaleUnit; ++c)
        read.row[size_t(c)] = dealImportCellText(sheet, r, c);
    // Each row's own word decides its signs: a return counts against the deal.
    const QString word = text(read.row, SaleKind);
    // Purchases are not returns: "매입" keeps its signs, and the side of the deal is told by the
    // kind letter instead.
    const bool back = word == u"반입" || word == u"반출";
    for (int c = SaleQuantity; c <= SaleTotal; ++c) {
        const std::optional<double> v = importCellNumber(sheet, r, c);
        // Two failures with two messages: a cell that gives no number is refused by its column
        // title, while words that were read as 0 get the general message for the row. Without the
        // second test such words would enter the deal as an amount of 0.
        if (!v || isWords(sheet.cell(r, c))) {
            read.outcome = ImportRowReading::Stop;
            read.message = v ? readFailure(r + 1) : dealImportRefusal(kHeaders.at(c), c, r + 1, kImportNumberCondition);
            return read;
        }
        // The price stays a magnitude and the sign sits on the quantity and the amounts: a return
        // of 2 at 500 gives -2, 500 and -1000, whether the sheet has 2 or -2. Other kinds keep the
        // sheet's sign, so a negative sale line stays negative.
        read.row[size_t(c)] = c == SalePrice ? std::abs(*v) : back ? -std::abs(*v) : *v;
    }
    read.row[SaleTax] = dealImportCellText(sheet, r, SaleTax);
    read.row[SaleMemo] = dealImportCellText(sheet, r, SaleMemo);
    read.outcome = ImportRowReading::Row;
    return read;
}

using Keys = DealImportCodeKeys; // rowCodes: the products

// Filled by position. The kind is not among these columns, as writeHeader sets it itself from the
// group's first row.
const DealImportHeaderColumns kHeaderColumns{SaleDate,         SaleCustomerCode, SaleCustomerName,
                                             SaleEmployeeCode, SaleEmployeeName, SaleMemo};

// Why preview row `index` may not be written; empty when it may.
QString checkSaleRow(const std::vector<ImportRow> &rows, const std::vector<DealImportGroup> &groups,
                     const Keys &keys, int index)
{
    const ImportRow &row = rows[size_t(index)];
    const int at = dealImportSheetRow(row, SaleSheetRow, index);
    const DealImportGroup &g = dealImportGroupOf(groups, index);
    // Group tests run once, at the first row, because the date, customer and header kind are taken
    // from there; a different date or customer on a later row is not looked at.
    if (g.first == index) {
        if (g.text.trimmed().isEmpty())
            return dealImportRefusal(QStringLiteral("거래그룹"), SaleGroup, at, QStringLiteral("입력 조건 : [필수입력]."));
        if (!isDealImportDate(text(row, SaleDate)))
            return dealImportRefusal(QStringLiteral("날짜"), SaleDate, at,
                                     QStringLiteral("입력 조건 : [필수입력], [yyyy-mm-dd 형식의 날짜]."));
        if (!kindLetters().contains(text(row, SaleKind)))
            return dealImportRefusal(QStringLiteral("구분"), SaleKind, at,
                                     QStringLiteral("입력 조건 : [필수입력], [매출, 매입, 반출, 반입 중 선택]."));
        // The code passes through importCode before the lookup, as the product code does in
        // writeRow, so both are compared in the same form.
        if (!keys.customers.contains(importCode(text(row, SaleCustomerCode))))
            return dealImportRefusal(QStringLiteral("거래처코드"), SaleCustomerCode, at,
                                     QStringLiteral("입력 조건 : [필수입력], [코반투에 등록된 거래처코드]."));
        // The header stores these sums, and lines that each fit may not fit together: two of 600조
        // pass alone but add up to 1,200조. The loop relies on SaleSupply, SaleVat and SaleTotal
        // being neighbours in the enum. A cell that is no number adds 0 here and is refused by its
        // own row's test below.
        double sums[3] = {0, 0, 0};
        for (int i = g.first; i < g.first + g.count; ++i)
            for (int k = 0; k < 3; ++k)
                sums[k] += rows[size_t(i)].at(size_t(SaleSupply + k)).toDouble();
        for (double s : sums)
            if (!storableAmount(s))
                return dealImportRefusal(QStringLiteral("합계액"), SaleTotal, at,
                                         QStringLiteral("입력 조건 : [거래의 합계가 1,000조보다 작은 숫자]."));
    }
    // Every row's word signs its own amounts, so every row's word must be one of the four.
    if (!kindLetters().contains(text(row, SaleKind)))
        return dealImportRefusal(QStringLiteral("구분"), SaleKind, at,
                                 QStringLiteral("입력 조건 : [필수입력], [매출, 매입, 반출, 반입 중 선택]."));
    // Tested again although readSaleRow has read numbers, because the preview's cells can be
    // edited after loading and may then hold text or nothing.
    for (int c = SaleQuantity; c <= SaleTotal; ++c) {
        const QVariant v = row.at(size_t(c));
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (v.isNull() || !ok || !storableAmount(d))
            return dealImportRefusal(kHeaders[c], c, at, QStringLiteral("입력 조건 : [필수입력], [숫자]."));
    }
    if (!taxLetters().contains(text(row, SaleTax)))
        return dealImportRefusal(QStringLiteral("과세구분"), SaleTax, at,
                                 QStringLiteral("입력 조건 : [필수입력], [포함, 별도, 면세, 영세, 없음 중 선택]."));
    // The product code has no test here, so a line may carry a code that is not registered.
    return {};
}

// Cutting the name to 90 instead of 100 leaves room for the suffix, which counts the lines besides
// the first: three lines of "용지" give "용지 외 2".
QString summaryOf(const QString &name, int lines)
{
    if (lines <= 1)
        return text::cutCp949(name, 100);
    return text::cutCp949(name, 90) + QStringLiteral(" 외 ") + QString::number(lines - 1);
}

} // namespace

QStringList saleImportHeaders()
{
    return kHeaders;
}

// Describes the import to runDealImport and runs it. The callbacks hold rows by reference and must
// not be kept beyond this call.
ImportWriteResult importSales(db::Database &db, const std::vector<ImportRow> &rows,
                              const std::function<void()> &step, const DealStamp &stamp)
{
    DealImportSteps how;
    how.groupColumn = SaleGroup;
    how.columns = kHeaderColumns;
    // Names the preview column with the product code and the table and columns it is looked up in;
    // writeRow takes the product number from the resulting keys.rowCodes.
    how.rowCodes = {SaleProductCode, QStringLiteral("product"), QStringLiteral("pr_no"), QStringLiteral("pr_code")};
    how.rowMasters = &DealMasterKeys::products;
    how.unexpected = QStringLiteral("예기치 않은 오류가 발생하여 거래 등록을 완료하지 못했습니다.");
    how.commitFailure = QStringLiteral("거래 등록을 완료하지 못하여 모든 변경 내용을 취소하였습니다.");
    how.check = [&rows](const std::vector<DealImportGroup> &groups, const Keys &keys, int index) {
        return checkSaleRow(rows, groups, keys, index);
    };
    how.writeHeader = [&rows](db::Database &db, const DealImportGroup &g, DealHeader &header) {
        const ImportRow &first = rows[size_t(g.first)];
        header.detail = summaryOf(text(first, SaleProductName), g.count);
        // The sums are added to what the header already holds, so it has to arrive with zeros.
        // Return rows are negative and reduce the deal: a sale line of 1,100 and a "반입" line of
        // -300 give 800, under the kind of the first row.
        for (int i = g.first; i < g.first + g.count; ++i) {
            header.supplyamt += rows[size_t(i)].at(SaleSupply).toDouble();
            header.vatamt += rows[size_t(i)].at(SaleVat).toDouble();
            header.salesum += rows[size_t(i)].at(SaleTotal).toDouble();
        }
        header.kind = kindLetters().value(text(first, SaleKind));
        return InsertGoodsHeader(db, header);
    };
    how.writeRow = [](db::Database &db, const ImportRow &row, const DealHeader &header, int dno, const Keys &keys) {
        GoodsLine line;
        line.code = importCode(text(row, SaleProductCode));
        line.pummyung = text(row, SaleProductName);
        line.gukuk = text(row, SaleSize);
        line.danwi = text(row, SaleUnit);
        line.su = row.at(SaleQuantity).toDouble();
        line.dan = row.at(SalePrice).toDouble();
        line.gum = row.at(SaleSupply).toDouble();
        line.vat = row.at(SaleVat).toDouble();
        line.sum = row.at(SaleTotal).toDouble();
        line.prvat = taxLetters().value(text(row, SaleTax));
        // An unknown or blank product code gets number 0; the line still keeps the code and the
        // texts from the sheet.
        line.prno = keys.rowCodes.value(line.code, 0);
        InsertGoodsLines(db, header, dno, {line});
    };
    // Receives the group and not the failing row, so the message names the group's first product
    // whichever line failed.
    how.writeFailure = [&rows](const DealImportGroup &g) {
        return writeFailure(g.text, text(rows[size_t(g.first)], SaleProductName));
    };
    return runDealImport(db, rows, how, step, stamp);
}

ImportDescription saleImportDescription(const ProgramFolder &folder)
{
    ImportDescription d;
    d.className = QStringLiteral("Tsale_import_f");
    d.caption = QStringLiteral("엑셀 거래 가져오기");
    d.title = d.caption;
    d.templateName = kSaleTemplate;
    const QString path = QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata/") + kSaleTemplate));
    d.templateLabel = QStringLiteral("- 편집할 문서 -> %1 - 구 버전과 편집할 문서가 변경 되었음.").arg(path);
    d.guidance = {
        QStringLiteral("- 편집할 문서 -> %1").arg(path),
        QStringLiteral("- 엑셀로 정리된 거래(매입, 매출, 반입, 반출)의 입력 기능만 수행합니다. 같은 Data로 3번을 두 번 "
                       "진행하면 거래가 두 번 등록됩니다."),
        QStringLiteral("- 거래는 그룹별로 만들어집니다. 예) 그룹 1인 행이 3개, 그룹 2인 행이 4개이면 거래 2건이 "
                       "등록됩니다."),
        QStringLiteral("- 날짜, 구분, 거래처코드, 거래처명, 담당자코드, 담당자명, 메모는 그룹의 첫 행의 내용을 따르며, "
                       "다음 행의 내용은 달라도 반영되지 않습니다."),
        QStringLiteral("- 구분과 과세구분은 Excel 문서의 제목 행에 적힌 단어 중 하나를 정확히 입력해야 합니다. 날짜는 "
                       "yyyy-mm-dd 형식으로, 거래처코드는 코반투에 등록된 코드로 입력해야 합니다."),
        QStringLiteral("- Excel 문서의 열 순서는 바꾸지 마십시오."),
        QString(),
        QStringLiteral("*************** [ 사용방법 ]***************"),
        QStringLiteral("1. 편집할 Excel 문서 열기 : 문서에 거래 Data를 작성하고 저장한 뒤 닫습니다."),
        QStringLiteral("2. Excel Data 불러오기 : 불러온 데이터는 쎌을 선택하여 직접 수정할 수 있습니다."),
        QStringLiteral("3. 코반투로 넣기 : 모든 그룹이 하나의 작업으로 등록됩니다. 오류가 있으면 하나도 등록되지 않습니다."),
        QString(),
        QStringLiteral(" ***********[ Excel 문서의 위치 ]***********"),
        QStringLiteral("%1 에 Excel 문서가 있으므로 편집하거나 불러오기 할 때 사용하십시오.")
            .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata")))),
    };
    d.gridName = QStringLiteral("CGrid1TableView1");
    // Both arrays are indexed by the column enum, like kHeaders; a column added to the enum needs
    // an entry in all three at the same place.
    const char *const fields[] = {"ctv1_group",  "ctv1_date",     "ctv1_gbcodefirst", "ctv1_cucode", "ctv1_cuname",
                                  "ctv1_dacode", "ctv1_daname",   "ctv1_prcode",      "ctv1_pummyung", "ctv1_gukuk",
                                  "ctv1_danwi",  "ctv1_su",       "ctv1_dan",         "ctv1_gum",    "ctv1_vat",
                                  "ctv1_sum",    "ctv1_tax",      "ctv1_memo"};
    const int widths[] = {44, 80, 44, 70, 120, 60, 70, 70, 130, 70, 44, 60, 70, 84, 70, 84, 56, 160};
    for (int c = SaleGroup; c <= SaleMemo; ++c) {
        ImportColumn column{QLatin1String(fields[c]), c == SalePrice ? QString() : kHeaders[c], widths[c],
                            c >= SaleQuantity && c <= SaleTotal};
        // Quantity and price take fractions; the window's constructor then sets how many decimals
        // they show.
        column.fraction = c == SaleQuantity || c == SalePrice;
        d.columns.push_back(column);
    }
    // Appended last, so its grid index equals SaleSheetRow and a preview row lines up with the
    // grid column by column.
    ImportColumn sheetRow{kImportSheetRowField, QString(), 0, false, false};
    sheetRow.hidden = true;
    d.columns.push_back(sheetRow);
    d.readRow = readSaleRow;
    d.readFailure = readFailure;
    d.readCompleted = QStringLiteral("거래(매입, 매출, 반입, 반출) LIST 불러오기 완료.");
    // Passes no stamp, so the default DealStamp::now() is taken when the write runs, not when this
    // description is built.
    d.write = [](db::Database &db, const std::vector<ImportRow> &rows, const std::function<void()> &step) {
        return importSales(db, rows, step);
    };
    d.completed = kSaleImportDone;
    return d;
}

// The base class is built from the description first, so the grid and its columns exist when the
// formats below are set.
Tsale_import_f::Tsale_import_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : ImportWindow(dm, folder, saleImportDescription(folder), parent)
{
    const Settings settings(dm.InfoData1);
    grid::GridModel &m = grid->model();
    // A setting without a value leaves the column's format alone. Two places give the footer
    // "#,##0.00"; none gives "#,##0", without a trailing point.
    auto decimals = [&m](const char *field, std::optional<int> places) {
        if (!places)
            return;
        m.updateColumn(m.columnIndex(QLatin1String(field)), [&](grid::GridColumn &c) {
            c.numberFormat = text::decimalsFormat(QString::number(*places));
            c.footer.format = *places == 0 ? QStringLiteral("#,##0")
                                           : QStringLiteral("#,##0.") + QString(*places, QLatin1Char('0'));
        });
    };
    decimals("ctv1_su", settings.quantityDecimals());
    decimals("ctv1_dan", settings.priceDecimals());
    styleDealImportPreview(*this);
}

} // namespace kovantu::app
