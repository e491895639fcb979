/*
 * Describes the product and product group imports to the shared import window and supplies their
 * write step. One layout table per import feeds the grid columns, the reading of a sheet row and
 * the writing, so a column's position means the same in all three. The import functions name the
 * table, key and code columns in an ImportByCode, add callbacks for insert, update and messages,
 * and leave the row loop to runImportByCode. The description functions bundle the texts and
 * callbacks which the two window classes pass to their base.
 */
#include "masters/products/productimport.h"

#include "app/dbmdl.h"
#include "app/settings.h"
#include "masters/products/productgroup.h"
#include "masters/products/productrecord.h"
#include "platform/grid/grid.h"

#include <QDir>

namespace kovantu::app {

namespace {

// Positions in a product import row, counted from 0 in the order of productImportLayout; the group
// code is the 18th column, hence 17. Moving a layout column means changing these as well.
constexpr size_t kCode = 0, kName = 1, kGroupCode = 17;

// Gives the line that shows the user where the template lies, with the platform's own path
// separators; changed appends the remark that the document differs from older releases.
QString templateLabel(const ProgramFolder &folder, const QString &name, bool changed)
{
    const QString path = QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata/") + name));
    return QStringLiteral("- 편집할 문서 -> ") + path + (changed ? QStringLiteral(" - 구 버전과 편집할 문서가 변경 되었음.") : QString());
}

// Puts the label and the import's own rules in front of the usage steps common to both imports.
// The word in what is set into the sentence about what gets registered, and the folder gives the
// path in the last line.
QStringList guidance(const QString &label, const QStringList &rules, const QString &what,
                     const ProgramFolder &folder)
{
    QStringList g{QStringLiteral("****** [ Excel 문서 작성시 유의 사항 ]******"), label};
    g << rules;
    g << QString() << QStringLiteral("*************** [ 사용방법 ]***************")
      << QStringLiteral("1. 편집할  Excel 문서 열기.")
      << QStringLiteral("  - 버튼을 클릭하면 자동으로 편집 가능한 Excel 문서가 열립니다.")
      << QStringLiteral("  - Excel 문서 작성이 완료되면 저장후 문서를 닫습니다. ") << QString()
      << QStringLiteral("2.  Excel Data  불러오기.")
      << QStringLiteral("  - Excel문서에서 불러온 데이터중 오타가 났거나 수정할 내용은 직접 쎌을 선택하여 수정할 수 있습니다.")
      << QStringLiteral("  - 왼쪽 하단의 Navigator를 이용하여 추가 또는 삭제등이 가능합니다.") << QString()
      << QStringLiteral("3. 코반투로 넣기.")
      << QStringLiteral("순으로 진행하시면 코반투에 %1이(가) 등록및 수정됩니다.").arg(what) << QString()
      << QStringLiteral(" ***********[ Excel 문서의 위치 ]***********")
      << QStringLiteral("%1 에 Excel 문서가 있으므로 편집하거나 불러오기 할 때 사용하십시오.")
             .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata"))));
    return g;
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Its order is that of the sheet columns, and kCode, kName, kGroupCode and the heading
// index 14 all count on it.
const std::vector<ImportLayoutColumn> &productImportLayout()
{
    using L = ImportLayoutColumn;
    // A text column takes its length limit from the database column it is written to, so the sheet
    // and the product table share one limit.
    auto text = [](const char *field, const char *caption, const char *column, int width = 100) {
        const QString c = QString::fromLatin1(column);
        return L{QString::fromLatin1(field), QString::fromUtf8(caption), width, L::Text, productColumnWidth(c),
                 false, {}, {}, {}, c};
    };
    // Number columns carry no length limit and are not required.
    auto number = [](const char *field, const char *caption, const char *column) {
        return L{QString::fromLatin1(field), QString::fromUtf8(caption), 80, L::Real, 0, false, {}, {}, {},
                 QString::fromLatin1(column)};
    };
    // Made outside the table because it is the one text column that is required and so also needs
    // a name and a condition text for the user.
    L name = text("prGrid1TV1pummyung", "품명", "pr_pummyung", 160);
    name.required = true;
    name.what = QStringLiteral("품명");
    name.condition = QStringLiteral("입력 조건 : [필수입력], [한글20자], [특수문자 입력 안됨].");
    static const std::vector<ImportLayoutColumn> layout{
        text("prGrid1TV1code", "코드", "pr_code", 80),
        name,
        text("prGrid1TV1gukuk", "규격", "pr_gukuk"),
        text("prGrid1TV1danwi", "단위", "pr_danwi", 60),
        number("prGrid1TV1inprice", "입고가", "pr_inprice"),
        number("prGrid1TV1outpriceA", "출고가A", "pr_outprice"),
        number("prGrid1TV1outpriceB", "출고가B", "pr_outprice_b"),
        number("prGrid1TV1outpriceC", "출고가C", "pr_outprice_c"),
        number("prGrid1TV1outpriceD", "출고가D", "pr_outprice_d"),
        number("prGrid1TV1outpriceE", "출고가E", "pr_outprice_e"),
        number("prGrid1TV1outpriceF", "출고가F", "pr_outprice_f"),
        number("prGrid1TV1openingivtr", "기초재고", "pr_su"),
        number("prGrid1TV1openingprice", "기초재고단가", "pr_baseprice"),
        number("prGrid1TV1safeivtr", "적정재고", "pr_safesu"),
        L{QStringLiteral("prGrid1TV1taxtype"), QStringLiteral("과세구분"), 70, L::Letter, 1, true,
          QStringLiteral("IOZNE"), QStringLiteral("과세구분"),
          QStringLiteral("입력 조건 : [필수입력], [영문1자], [포함:I, 별도:O, 영세:Z, 면세:N, 없음:E (영문자)중 선택]."),
          QStringLiteral("pr_tex")},
        text("prGrid1TV1memo", "메모", "pr_memo", 160),
        text("prGrid1TV1barcode", "바코드", "pr_barcode"),
        // Looked up: the group's key is written.
        L{QStringLiteral("prGrid1TV1pg1code"), QStringLiteral("분류코드"), 80, L::Text, 20, false, {}, {}, {}, {}},
    };
    return layout;
}

const std::vector<ImportLayoutColumn> &productGroupImportLayout()
{
    using L = ImportLayoutColumn;
    // The code may stay empty, but the name is required. Both limits of 20 equal the 20 bytes
    // insertProductGroup cuts to, and ten Hangul letters at two bytes each fill them exactly, as
    // the condition text says. The code must stay before the name, because the insert callback in
    // importProductGroups takes them by position.
    static const std::vector<ImportLayoutColumn> layout{
        L{QStringLiteral("piGrid1TV1pbcode"), QStringLiteral("코드"), 120, L::Text, 20, false, {}, {}, {},
          QStringLiteral("pb_code")},
        L{QStringLiteral("piGrid1TV1pbname"), QStringLiteral("분류명"), 240, L::Text, 20, true, {},
          QStringLiteral("분류명"), QStringLiteral("입력 조건 : [필수입력], [한글10자], [특수문자 입력 안됨]."),
          QStringLiteral("pb_name")},
    };
    return layout;
}

QStringList productImportTemplateHeaders()
{
    QStringList headers;
    for (const ImportLayoutColumn &c : productImportLayout())
        headers << c.caption;
    // Index 14 is sheet column O, the tax type. The template heading lists the permitted letters
    // too, while the layout keeps the short caption for the grid.
    headers[14] = QStringLiteral("과세구분 포함:I, 별도:O, 면세:N, 영세:Z, 없음:E");
    return headers;
}

QStringList productGroupImportTemplateHeaders()
{
    return {QStringLiteral("코드"), QStringLiteral("분류명")};
}

ImportWriteResult importProducts(db::Database &db, const std::vector<ImportRow> &rows,
                                 const std::function<void()> &step)
{
    ImportByCode how;
    how.table = QStringLiteral("product");
    how.keyColumn = QStringLiteral("pr_no");
    how.codeColumn = QStringLiteral("pr_code");
    // The text in column 17 is looked up in pb_code of pr_bunryu, and the pb_no found there goes
    // into pr_pb_no. That is why the layout entry of the group code names no database column of
    // its own.
    how.lookups = {{kGroupCode, QStringLiteral("pr_pb_no"), QStringLiteral("pr_bunryu"), QStringLiteral("pb_no"),
                    QStringLiteral("pb_code")}};
    how.insert = [](db::Database &db, const db::Params &columns) { return insertProduct(db, columns); };
    how.update = [](db::Database &db, int no, std::vector<db::ColumnChange> changes) {
        updateProduct(db, no, std::move(changes));
    };
    // A single arg call replaces each %1 in the text, so the code appears in all three places.
    how.duplicate = [](const QString &code) {
        return QStringLiteral("[오류]\n코드 = %1인 품목이 2개 이상 등록되어 있습니다.\n품목 코드가 %1 인 데이터를 확인하고 "
                              "수정한다음 다시 작업을 진행하세요.\n품목 코드가 %1 인 데이터는 작업을 건너 뛰겠습니다.")
            .arg(code);
    };
    how.writeFailure = [](const ImportRow &row) {
        // Both values go into one arg call, so a code or name that itself contains something like
        // %2 is not filled in a second time.
        return QStringLiteral("[오류 위치]\n코드 = %1\n품명 = %2\n\n예기치 않은 오류가 발생하여 품목 등록을 완료하지 "
                              "못했습니다.\n품목 코드가 %1 인 데이터를 확인하고 수정한다음 다시 작업을 진행하세요.")
            .arg(importCode(row[kCode].toString()), row[kName].toString());
    };
    how.commitFailure = QStringLiteral("품목 등록을 완료하지 못하여 모든 변경 내용을 취소하였습니다.");
    // The rows have to come from the same layout, since the cells are matched to database columns
    // by position.
    return runImportByCode(db, rows, productImportLayout(), how, step);
}

ImportWriteResult importProductGroups(db::Database &db, const std::vector<ImportRow> &rows,
                                      const std::function<void()> &step)
{
    ImportByCode how;
    how.table = QStringLiteral("pr_bunryu");
    how.keyColumn = QStringLiteral("pb_no");
    how.codeColumn = QStringLiteral("pb_code");
    // Relies on the columns arriving in layout order: 0 is pb_code and 1 is pb_name. The key of
    // the new group is passed back.
    how.insert = [](db::Database &db, const db::Params &columns) {
        return insertProductGroup(db, columns[0].second.toString(), columns[1].second.toString());
    };
    // The result of updateProductGroup is dropped on purpose: false only says that nothing
    // differed, and a row that no longer holds what was read raises db::StaleRecord instead.
    how.update = [](db::Database &db, int no, std::vector<db::ColumnChange> changes) {
        updateProductGroup(db, no, std::move(changes));
    };
    how.duplicate = [](const QString &code) {
        return QStringLiteral("[오류]\n코드 = %1인 품목분류가 2개 이상 등록되어 있습니다.\n품목분류 코드가 %1 인 데이터를 "
                              "확인하고 수정한 뒤 다시 작업을 진행하세요.\n품목분류 코드가 %1 인 데이터는 작업을 건너 "
                              "뛰겠습니다.")
            .arg(code);
    };
    // Reads cells 0 and 1 directly, which are the code and the name in the group layout.
    how.writeFailure = [](const ImportRow &row) {
        return QStringLiteral("[오류 위치]\n코드 = %1\n품목분류 = %2\n\n예기치 않은 오류가 발생하여 품목분류 등록을 완료하지 "
                              "못했습니다.\n품목분류 코드가 %1 인 데이터를 확인하고 수정한 뒤 다시 작업을 진행하세요.")
            .arg(importCode(row[0].toString()), row[1].toString());
    };
    how.commitFailure = QStringLiteral("품목분류 등록을 완료하지 못하여 모든 변경 내용을 취소하였습니다.");
    return runImportByCode(db, rows, productGroupImportLayout(), how, step);
}

ImportDescription productImportDescription(const ProgramFolder &folder)
{
    ImportDescription d;
    d.className = QStringLiteral("Tproduct_import_f");
    d.caption = QStringLiteral(" 엑셀 제품 가져오기");
    d.title = QStringLiteral("엑셀 품목 가져오기");
    d.templateName = kProductTemplate;
    d.templateLabel = templateLabel(folder, kProductTemplate, true);
    // The guidance gets the label without the remark about the changed document, so the remark
    // appears only in templateLabel.
    d.guidance = guidance(
        templateLabel(folder, kProductTemplate, false),
        {QStringLiteral("- 품목 코드를 기준으로 동일 코드의 존재 여부에 따라 신규 등록 및 기존 데이터의 수정이 이루어집니다."),
         QStringLiteral(" Excel Data의 품목 코드가 코반투에 이미 등록된 코드라면 Excel Data의 내용으로 등록된 품목이 "
                        "수정되고(현재고는 바뀌지 않습니다), 등록되지 않은 코드라면 신규 등록됩니다."),
         QStringLiteral("- Excel 문서의 제목 행에 적힌 입력 조건을 모두 지켜야 합니다. 숫자 쎌에 값이 없으면 0으로 가져옵니다.")},
        QStringLiteral("품목"), folder);
    d.gridName = QStringLiteral("prGrid1TV1");
    // Grid, row reader and write step all take the same layout, so a cell the user corrects in the
    // grid still lands in the right column.
    d.columns = importLayoutGridColumns(productImportLayout());
    d.readRow = [](const xlsx::WorkbookReader &sheet, int r) {
        return readImportLayoutRow(sheet, r, productImportLayout());
    };
    // The same sheet row number is set into both places of the message, so the user can find the
    // row in the workbook.
    d.readFailure = [](int sheetRow) {
        return QStringLiteral("[오류 위치]\n엑셀 문서 %1 열\n\n예기치 않은 오류가 발생하여 엑셀 문서의 제품LIST 가져오기를 "
                              "완료하지 못했습니다.\n엑셀 문서 %1 열의 데이터를 확인하고 수정한 다음 다시 작업을 진행하세요.")
            .arg(sheetRow);
    };
    d.write = [](db::Database &db, const std::vector<ImportRow> &rows, const std::function<void()> &step) {
        return importProducts(db, rows, step);
    };
    d.completed = kProductImportDone;
    return d;
}

ImportDescription productGroupImportDescription(const ProgramFolder &folder)
{
    ImportDescription d;
    d.className = QStringLiteral("TProductGroupImport_f");
    d.caption = QStringLiteral("품목분류 가져오기");
    d.title = QStringLiteral("품목 분류 가져오기");
    d.templateName = kProductGroupTemplate;
    d.templateLabel = templateLabel(folder, kProductGroupTemplate, false);
    // Uses the label set just above, so templateLabel has to be assigned first. Unlike the product
    // import, both places show the same text.
    d.guidance = guidance(
        d.templateLabel,
        {QStringLiteral("- 품목분류 코드를 기준으로 동일 코드의 존재 여부에 따라 신규 등록 및 기존 데이터의 수정이 이루어집니다."),
         QStringLiteral(" Excel Data의 분류 코드가 코반투에 이미 등록된 코드라면 분류명이 Excel Data의 내용으로 수정되고, "
                        "등록되지 않은 코드라면 신규 등록됩니다."),
         QStringLiteral("- 품목분류를 등록 및 수정합니다. 분류명은 꼭 입력해야 합니다.")},
        QStringLiteral("품목분류"), folder);
    d.gridName = QStringLiteral("piGrid1TV1");
    d.columns = importLayoutGridColumns(productGroupImportLayout());
    d.readRow = [](const xlsx::WorkbookReader &sheet, int r) {
        return readImportLayoutRow(sheet, r, productGroupImportLayout());
    };
    d.readFailure = [](int sheetRow) {
        return QStringLiteral("[오류 위치]\n엑셀 문서 %1 열\n\n예기치 않은 오류가 발생하여 엑셀 문서의 품목 분류 LIST "
                              "가져오기를 완료하지 못했습니다.\n엑셀 문서 %1 열의 데이터를 확인하고 수정한 뒤 다시 작업을 "
                              "진행하세요.")
            .arg(sheetRow);
    };
    d.write = [](db::Database &db, const std::vector<ImportRow> &rows, const std::function<void()> &step) {
        return importProductGroups(db, rows, step);
    };
    d.completed = kProductGroupImportDone;
    return d;
}

// The base window builds its grid from the description first; only then can the number formats be
// adjusted to the settings.
Tproduct_import_f::Tproduct_import_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : ImportWindow(dm, folder, productImportDescription(folder), parent)
{
    const Settings settings(dm.InfoData1);
    grid::GridModel &m = grid->model();
    // Without a setting the column keeps the format of its layout. Otherwise the cells and the
    // footer get the same number of decimals: 0 gives a footer of "#,##0", and 2 gives "#,##0.00".
    auto decimals = [&m](const QString &field, std::optional<int> places) {
        if (!places)
            return;
        m.updateColumn(m.columnIndex(field), [&](grid::GridColumn &c) {
            c.numberFormat = text::decimalsFormat(QString::number(*places));
            c.footer.format = *places == 0 ? QStringLiteral("#,##0")
                                           : QStringLiteral("#,##0.") + QString(*places, QLatin1Char('0'));
        });
    };
    // Columns are found by field name, so these names have to match the fields in
    // productImportLayout.
    for (const char *f : {"prGrid1TV1openingivtr", "prGrid1TV1safeivtr"})
        decimals(QLatin1String(f), settings.quantityDecimals());
    for (const char *f : {"prGrid1TV1inprice", "prGrid1TV1outpriceA", "prGrid1TV1outpriceB", "prGrid1TV1outpriceC",
                          "prGrid1TV1outpriceD", "prGrid1TV1outpriceE", "prGrid1TV1outpriceF"})
        decimals(QLatin1String(f), settings.priceDecimals());
}

// Both group columns are text, so there are no decimals to set.
TProductGroupImport_f::TProductGroupImport_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : ImportWindow(dm, folder, productGroupImportDescription(folder), parent)
{
}

} // namespace kovantu::app
