/*
 * Describes the customer workbook once, as one ordered column layout, and builds the rest on it.
 * The layout gives the preview grid its columns, the reader its cell rules, the template its
 * headings and runImportByCode its target columns. customerImportDescription bundles these with
 * texts and callbacks for the shared ImportWindow. Writing goes from the window's write callback
 * through importCustomers to insertCustomer or updateCustomer. Column position ties it together:
 * the index constants, the heading overrides and the sheet count from the same order.
 */
#include "masters/customers/customerimport.h"

#include "app/dbmdl.h"
#include "masters/customers/customerrecord.h"
#include <QDir>

namespace kovantu::app {

namespace {

// The 20 Hangul named here are the 40 CP949 bytes that cu_nick and cu_name allow, at two bytes
// each, so this text has to follow a change of those widths.
const QString kNameCondition = QStringLiteral("입력 조건 : [필수입력], [한글20자], [특수문자 입력 안됨].");
// Zero-based positions in customerImportLayout and so in an ImportRow: the code is sheet column A,
// the nick B, the employee AA (26) and the book AB (27). A column inserted or moved in the layout
// shifts them without a compile error.
constexpr size_t kCode = 0, kNick = 1, kEmployee = 26, kBook = 27;

QString readFailure(int sheetRow)
{
    return QStringLiteral("[오류 위치]\n엑셀 문서 %1 열\n\n예기치 않은 오류가 발생하여 엑셀 문서의 거래처LIST 가져오기를 "
                          "완료하지 못했습니다.\n엑셀 문서 %1 열의 데이터를 확인하고 수정한 다음 다시 작업을 진행하세요.")
        .arg(sheetRow);
}

QString duplicateCode(const QString &code)
{
    // One arg call fills all three markers, because arg replaces each occurrence of the
    // lowest-numbered one.
    return QStringLiteral("[오류]\n코드 = %1인 거래처가 2개 이상 등록되어 있습니다.\n거래처 코드가 %1 인 데이터를 확인하고 "
                          "수정한다음 다시 작업을 진행하세요.\n거래처 코드가 %1 인 데이터는 작업을 건너 뛰겠습니다.")
        .arg(code);
}

QString writeFailure(const QString &code, const QString &name)
{
    // Both values go in through one arg call, so a code that itself contains %2 is not taken for
    // the marker of the name, as it would be with chained calls.
    return QStringLiteral("[오류 위치]\n코드 = %1\n거래처명 = %2\n\n예기치 않은 오류가 발생하여 거래처 등록을 완료하지 "
                          "못했습니다.\n거래처 코드가 %1 인 데이터를 확인하고 수정한다음 다시 작업을 진행하세요.")
        .arg(code, name);
}

} // namespace

const std::vector<ImportLayoutColumn> &customerImportLayout()
{
    using L = ImportLayoutColumn;
    // The width argument is for the grid, while the byte limit is looked up from the table column,
    // so the preview and the stored text share one limit. For cu_cadd1 that is 200 in the grid and
    // 70 bytes in the table.
    auto text = [](const char *field, const char *caption, const char *column, int width = 100) {
        const QString c = QString::fromLatin1(column);
        return L{QString::fromLatin1(field), QString::fromUtf8(caption), width, L::Text, customerColumnWidth(c),
                 false, {}, {}, {}, c};
    };
    auto required = [&](const char *field, const char *caption, const char *column) {
        // Builds on text, so the byte limit still comes from customerColumnWidth.
        L l = text(field, caption, column, 140);
        l.required = true;
        l.what = QString::fromUtf8(caption);
        l.condition = kNameCondition;
        return l;
    };
    auto letter = [](const char *field, const char *caption, const char *column, const char *letters,
                     const char *what, const char *condition) {
        // Declares a required one-letter cell: 1 is the length, true the required flag and letters
        // the accepted set, such as IOM for cu_gubun. The set and the condition text spell out the
        // same choices and have to change together.
        return L{QString::fromLatin1(field), QString::fromUtf8(caption), 70, L::Letter, 1, true,
                 QString::fromLatin1(letters), QString::fromUtf8(what), QString::fromUtf8(condition),
                 QString::fromLatin1(column)};
    };
    auto whole = [](const char *field, const char *caption, const char *column) {
        // The 0 stands where text columns carry their byte limit; a number has none.
        return L{QString::fromLatin1(field), QString::fromUtf8(caption), 90, L::Whole, 0, false, {}, {}, {},
                 QString::fromLatin1(column)};
    };
    // Entries must stay in the order of the sheet columns. The last two leave the table column
    // empty, since importCustomers fills cu_da_no and cu_bo_no through its lookups.
    static const std::vector<ImportLayoutColumn> layout{
        text("cuGrid1TV1code", "코드", "cu_code", 80),
        required("cuGrid1TV1nick", "거래처명", "cu_nick"),
        required("cuGrid1TV1name", "상호", "cu_name"),
        text("cuGrid1TV1daepyo", "대표명", "cu_daepyo", 80),
        text("cuGrid1TV1saupcode", "사업자번호", "cu_saupcode"),
        text("cuGrid1TV1subcode", "종사업장번호", "cu_subcode", 80),
        text("cuGrid1TV1post", "우편번호", "cu_cpost", 70),
        text("cuGrid1TV1add1", "주소1", "cu_cadd1", 200),
        text("cuGrid1TV1add2", "주소2", "cu_cadd2", 140),
        text("cuGrid1TV1uptae", "업태", "cu_uptae"),
        text("cuGrid1TV1jongmok", "종목", "cu_jongmok"),
        letter("cuGrid1TV1gubun", "거래처구분", "cu_gubun", "IOM", "거래처 구분",
               "입력 조건 : [필수입력], [영문1자], [매입처 : I(영문자), 매출처 : O, 혼합처 : M중 선택]."),
        letter("cuGrid1TV1clas", "출고가등급", "cu_class", "ABCDEF", "출고가 등급",
               "입력 조건 : [필수입력], [영문1자], [A~F중 선택]."),
        letter("cuGrid1TV1cu_tax", "과세여부", "cu_tax", "IOZNE", "과세구분",
               "입력 조건 : [필수입력], [영문1자], [포함:I, 별도:O, 영세:Z, 면세:N, 없음:E (영문자)중 선택]."),
        whole("cuGrid1TV1won", "기초잔액", "cu_won"),
        whole("cuGrid1TV1safewon", "적정잔액", "cu_safewon"),
        text("cuGrid1TV1tel1", "전화1", "cu_tel1"),
        text("cuGrid1TV1tel2", "전화2", "cu_tel2"),
        text("cuGrid1TV1fax", "Fax", "cu_fax"),
        text("cuGrid1TV1cudamdang", "거래처담당자1", "cu_cudamdang"),
        text("cuGrid1TV1handphon", "휴대폰1", "cu_handphon"),
        text("cuGrid1TV1email", "메일1", "cu_email", 140),
        text("cuGrid1TV1cudamdang2", "거래처담당자2", "cu_cudamdang2"),
        text("cuGrid1TV1handphon2", "휴대폰2", "cu_handphon2"),
        text("cuGrid1TV1email2", "메일2", "cu_email2", 140),
        text("cuGrid1TV1memo", "메모", "cu_memo", 200),
        // The two codes are looked up: their keys are written, not the texts.
        L{QStringLiteral("cuGrid1TV1dacode"), QStringLiteral("담당사원코드"), 90, L::Text, 20, false, {}, {}, {}, {}},
        L{QStringLiteral("cuGrid1TV1bocode"), QStringLiteral("주결제장부코드"), 100, L::Text, 20, false, {}, {}, {},
          {}},
    };
    return layout;
}

QStringList customerImportTemplateHeaders()
{
    QStringList headers;
    for (const ImportLayoutColumn &c : customerImportLayout())
        headers << c.caption;
    // Positions 11 to 13 are cu_gubun, cu_class and cu_tax; their headings add the accepted
    // letters to the short grid caption. Moving a column in the layout means renumbering these
    // lines.
    headers[11] = QStringLiteral("거래처구분 매입처:I, 매출처:O, 혼합처:M");
    headers[12] = QStringLiteral("출고가등급 A~F");
    headers[13] = QStringLiteral("과세여부 포함 : I, 별도 : O, 영세 :Z, 면세 : N, 없음 : E");
    return headers;
}

ImportWriteResult importCustomers(db::Database &db, const std::vector<ImportRow> &rows,
                                  const std::function<void()> &step)
{
    ImportByCode how;
    how.table = QStringLiteral("customer");
    how.keyColumn = QStringLiteral("cu_no");
    how.codeColumn = QStringLiteral("cu_code");
    // Each lookup turns the code text of one cell into a key: cell 26 is searched in
    // damdang.da_code and its da_no goes to cu_da_no, and cell 27 goes through books into cu_bo_no
    // in the same way.
    how.lookups = {{kEmployee, QStringLiteral("cu_da_no"), QStringLiteral("damdang"), QStringLiteral("da_no"),
                    QStringLiteral("da_code")},
                   {kBook, QStringLiteral("cu_bo_no"), QStringLiteral("books"), QStringLiteral("bo_no"),
                    QStringLiteral("bo_code")}};
    how.insert = [](db::Database &db, const db::Params &columns) { return insertCustomer(db, columns); };
    // The bool of updateCustomer is dropped, so a row with nothing to write passes here just like
    // a written one.
    how.update = [](db::Database &db, int no, std::vector<db::ColumnChange> changes) {
        updateCustomer(db, no, std::move(changes));
    };
    how.duplicate = duplicateCode;
    how.writeFailure = [](const ImportRow &row) {
        return writeFailure(importCode(row[kCode].toString()), row[kNick].toString());
    };
    // This text promises that every change was undone, which rests on the rows sharing one
    // transaction.
    how.commitFailure = QStringLiteral("거래처 등록을 완료하지 못하여 모든 변경 내용을 취소하였습니다.");
    return runImportByCode(db, rows, customerImportLayout(), how, step);
}

ImportDescription customerImportDescription(const ProgramFolder &folder)
{
    ImportDescription d;
    d.className = QStringLiteral("Tcustomer_import_f");
    d.caption = QStringLiteral(" 엑셀 거래처 가져오기");
    d.title = d.caption.trimmed();
    d.templateName = kCustomerTemplate;
    // The path is shown to the user, so its forward slashes become the platform's own separators,
    // backslashes on Windows.
    const QString path =
        QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata/") + kCustomerTemplate));
    d.templateLabel = QStringLiteral("- 편집할 문서 -> %1 - 구 버전과 편집할 문서가 변경 되었음.").arg(path);
    // These lines state rules kept elsewhere and must follow them. That an update leaves the
    // present balance alone comes from customerTable, which bars cu_nowwon from a register save.
    // The amounts that become 0 when empty are the Whole columns cu_won and cu_safewon.
    d.guidance = {
        QStringLiteral("****** [ Excel 문서 작성시 유의 사항 ]******"),
        QStringLiteral("- 편집할 문서 -> %1").arg(path),
        QStringLiteral("- 거래처 코드를 기준으로 동일 코드의 존재 여부에 따라 신규 등록 및 기존 데이터의 수정이 이루어집니다."),
        QStringLiteral(" Excel Data의 거래처 코드가 코반투에 이미 등록된 코드라면 Excel Data의 내용으로 등록된 거래처가 "
                       "수정되고(현잔액은 바뀌지 않습니다), 등록되지 않은 코드라면 신규 등록됩니다."),
        QStringLiteral("- Excel 문서의 제목 행에 적힌 입력 조건을 모두 지켜야 합니다. 금액 쎌에 값이 없으면 0으로 가져옵니다."),
        QString(),
        QStringLiteral("*************** [ 사용방법 ]***************"),
        QStringLiteral("1. 편집할  Excel 문서 열기."),
        QStringLiteral("  - 버튼을 클릭하면 자동으로 편집 가능한 Excel 문서가 열립니다."),
        QStringLiteral("  - Excel 문서 작성이 완료되면 저장후 문서를 닫습니다. "),
        QString(),
        QStringLiteral("2.  Excel Data  불러오기."),
        QStringLiteral("  - Excel문서에서 불러온 데이터중 오타가 났거나 수정할 내용은 직접 쎌을 선택하여 수정할 수 있습니다."),
        QStringLiteral("  - 왼쪽 하단의 Navigator를 이용하여 추가 또는 삭제등이 가능합니다."),
        QString(),
        QStringLiteral("3. 코반투로 넣기."),
        QStringLiteral("순으로 진행하시면 코반투에 거래처가 등록및 수정됩니다."),
        QString(),
        QStringLiteral(" ***********[ Excel 문서의 위치 ]***********"),
        QStringLiteral("%1 에 Excel 문서가 있으므로 편집하거나 불러오기 할 때 사용하십시오.")
            .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("exceldata")))),
    };
    d.gridName = QStringLiteral("cuGrid1TV1");
    d.columns = importLayoutGridColumns(customerImportLayout());
    // Reads by the same layout that gave d.columns, so a cell's position in the row is also its
    // grid column.
    d.readRow = [](const xlsx::WorkbookReader &sheet, int r) {
        return readImportLayoutRow(sheet, r, customerImportLayout());
    };
    d.readFailure = readFailure;
    d.write = [](db::Database &db, const std::vector<ImportRow> &rows, const std::function<void()> &step) {
        return importCustomers(db, rows, step);
    };
    d.completed = kCustomerImportDone;
    return d;
}

Tcustomer_import_f::Tcustomer_import_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : ImportWindow(dm, folder, customerImportDescription(folder), parent)
{
}

} // namespace kovantu::app
