/*
 * Builds the description of a report over the sugum money rows of a period and opens it in two
 * windows, one for kind E and one for kind F. cashDetailDescription puts together the query, grid
 * columns, cells, subtotal menus and import layout, and the two constructors hand the result to
 * TReportFrame_f. The parts meet by name: a field such as cxGrid1TV1bono must be spelled alike in
 * columns, cells and rule lists, and each cell source must be a column of the query. The two kinds
 * differ in title, unit, kind letter and kind word only.
 */
#include "reports/details/cashdetail.h"

#include "books/bookrecord.h"
#include "reports/details/detailparts.h"

namespace kovantu::reports {

using detail::column;
using detail::hiddenColumn;
using detail::kCount;
using detail::kSum;
using detail::names;
using detail::s;
using grid::GridBand;
using grid::GridColumn;

namespace {

// The values are positions in the d.bands list of cashDetailDescription, 0 for DateExtBand up to 6
// for AmountBand. A band inserted here has to go in at the same place there, or the columns after
// it land under the wrong heading.
enum Band { DateExtBand, DateBand, CustomerBand, CustomerExtBand, PersonBand, BookBand, AmountBand };

std::vector<GridColumn> cashColumns()
{
    std::vector<GridColumn> c = dateSplitColumns(DateExtBand, DateBand, 75);
    c.push_back(column("cxGrid1TV1CUCODE", s("코드"), CustomerBand, 50));
    GridColumn nick = column("cxGrid1TV1CUNICK", s("거래처명"), CustomerBand, 140);
    nick.footer = kCount;
    c.push_back(nick);
    for (GridColumn &e : detail::customerExtensionColumns(CustomerExtBand))
        c.push_back(std::move(e));
    c.push_back(column("cxGrid1TV1DACODE", s("코드"), PersonBand, 50));
    c.push_back(column("cxGrid1TV1DANAME", s("사원명"), PersonBand, 100));
    c.push_back(column("cxGrid1TV1botype", s("장부구분"), BookBand, 120));
    c.push_back(column("cxGrid1TV1bocode", s("코드"), BookBand, 50));
    c.push_back(column("cxGrid1TV1boname", s("장부명"), BookBand, 160));
    GridColumn amount = column("cxGrid1TV1SUM", s("금액"), AmountBand, 100, grid::ColumnKind::Number);
    amount.footer = amount.group = kSum;
    c.push_back(amount);
    // Hidden texts to group by: each carries the code and name of its party as one value, so a
    // subtotal needs only a single field.
    c.push_back(hiddenColumn("cxGrid1TV1customer", s("거래처"), false));
    c.push_back(hiddenColumn("cxGrid1TV1person", s("거래사원"), false));
    c.push_back(hiddenColumn("cxGrid1TV1books", s("장부"), false));
    c.push_back(hiddenColumn("cxGrid1TV1cuno", {}, true));
    c.push_back(hiddenColumn("cxGrid1TV1dano", {}, true));
    c.push_back(hiddenColumn("cxGrid1TV1bono", {}, true));
    c.push_back(hiddenColumn("cxGrid1TV1no", QStringLiteral("no"), true));
    return c;
}

// Turns the stored bo_type into its caption. A negative column gives an empty string, so the row
// set is not asked for a column it lacks.
QString bookTypeWord(const db::RowSet &rows, int row, int column)
{
    return column < 0 ? QString() : app::bookTypeCaption(rows.string(row, column));
}

std::vector<CellRule> cashCells()
{
    std::vector<CellRule> r = cells::dateSplit(QStringLiteral("su_date"));
    // The su_ sources are read from the money row itself, while bo_code and bo_name come from the
    // joined books row, so a renamed book shows its new name on old rows too.
    const std::pair<const char *, const char *> copies[] = {
        {"cxGrid1TV1CUCODE", "su_cucode"}, {"cxGrid1TV1CUNICK", "su_cunick"}, {"cxGrid1TV1DACODE", "su_dacode"},
        {"cxGrid1TV1DANAME", "su_daname"}, {"cxGrid1TV1bocode", "bo_code"},   {"cxGrid1TV1boname", "bo_name"}};
    for (const auto &[field, source] : copies)
        r.push_back({QString::fromLatin1(field), {QString::fromLatin1(source)}, {}});
    for (CellRule &e : detail::customerExtensionCells())
        r.push_back(std::move(e));
    // The present book: a book deleted since leaves every book cell empty and its key 0.
    r.push_back({QStringLiteral("cxGrid1TV1botype"), {QStringLiteral("bo_type")},
                 [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                     return bookTypeWord(rows, row, c[0]);
                 }});
    // Sources arrive in the order listed, so c[0] is the type, c[1] the code and c[2] the name.
    // With the type word in front, books that share code and name but differ in type word form
    // separate groups.
    r.push_back({QStringLiteral("cxGrid1TV1books"),
                 {QStringLiteral("bo_type"), QStringLiteral("bo_code"), QStringLiteral("bo_name")},
                 [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                     const auto text = [&](int i) { return c[i] < 0 ? QString() : rows.string(row, c[i]); };
                     return bookTypeWord(rows, row, c[0]) + QLatin1Char(' ') + text(1) + QLatin1Char(' ') + text(2);
                 }});
    r.push_back(cells::number(QStringLiteral("cxGrid1TV1SUM"), QStringLiteral("su_won")));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1customer"), {QStringLiteral("su_cucode"), QStringLiteral("su_cunick")}));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1person"), {QStringLiteral("su_dacode"), QStringLiteral("su_daname")}));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("su_cu_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("su_da_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1bono"), QStringLiteral("bo_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1no"), QStringLiteral("su_no")));
    return r;
}

// Five keys, each a menu of its own action and its four pairs, in the order 년월, 거래처,
// 거래사원, 장부구분, 장부.
std::vector<SubtotalMenu> cashSubtotals()
{
    struct Key {
        const char *name, *caption, *field, *button, *popup;
    };
    const Key keys[] = {
        {"Month", "년월", "cxGrid1TV1yearmonth", "btn_month", "PopupMonth"},
        {"Customer", "거래처", "cxGrid1TV1customer", "btn_customer", "PopupCustomer"},
        {"Person", "거래사원", "cxGrid1TV1person", "btn_person", "PopupPerson"},
        {"BooksType", "장부구분", "cxGrid1TV1botype", "btn_bookstype", "PopupBooksType"},
        {"Books", "장부", "cxGrid1TV1books", "btn_books", "PopupBooks"},
    };
    std::vector<SubtotalMenu> menus;
    // Each ordered pair of different keys gets an action, so 5 keys give 5 menus of 1 + 4 actions,
    // 25 in all. A sixth key would add its own menu and one action to each of the others, 36 in
    // all.
    for (const Key &first : keys) {
        SubtotalMenu m{QString::fromLatin1(first.button), s(first.caption), QString::fromLatin1(first.popup), {}, {}};
        // Action names are joined from key names: Month alone gives ac_GroupMonth, Month with
        // Customer gives ac_GroupMonthCustomer, captioned 년월 - 거래처. Renaming a key also renames
        // the actions of the other menus that end in it.
        const QString name = QStringLiteral("ac_Group") + QLatin1String(first.name);
        m.actions.push_back({name, m.caption, QString::fromLatin1(first.field), {}, {}});
        // Comparing addresses works because both loops walk the same array by reference; a copy in
        // either loop would let a key be paired with itself.
        for (const Key &second : keys)
            if (&second != &first)
                m.actions.push_back({name + QLatin1String(second.name), m.caption + QStringLiteral(" - ") + s(second.caption),
                                     QString::fromLatin1(first.field), QString::fromLatin1(second.field), {}});
        menus.push_back(std::move(m));
    }
    return menus;
}

ImportLayout cashImportLayout(const QString &kindWord)
{
    ImportLayout l;
    l.action = QStringLiteral("ac_excelexport");
    // The row's own copies, the book's included: they name the book as it was when saved.
    l.select = QStringLiteral(
        "select su_no, su_dno, su_date, su_cucode, su_cunick, su_dacode, su_daname, su_bocode, su_boname, su_won "
        "from sugum where su_no in (%1)");
    l.groupSource = QStringLiteral("su_dno");
    l.memoSelect = QStringLiteral("select cs_no, cs_memo from maechul_sum where cs_no in (%1)");
    // Position of 메모 in the headers, counted from 0. The cell at that place is a fixed empty text,
    // as the select above returns no memo.
    l.memoColumn = 10;
    using K = ImportColumn;
    const auto text = [](const char *source) { return CellRule{{}, {QString::fromLatin1(source)}, {}}; };
    const QStringList headers = cashImportHeaders();
    // Headers are taken by position, 0 to 10, so an entry inserted into or removed from
    // cashImportHeaders shifts the titles here, and memoColumn has to move with it. A shorter list
    // would be indexed past its end.
    l.columns = {
        {headers[0], K::Text, cells::key({}, QStringLiteral("su_dno"))},
        {headers[1], K::Text, text("su_date")},
        {headers[2], K::Text, cells::fixed({}, kindWord)},
        {headers[3], K::Text, text("su_cucode")},
        {headers[4], K::Text, text("su_cunick")},
        {headers[5], K::Text, text("su_dacode")},
        {headers[6], K::Text, text("su_daname")},
        {headers[7], K::Text, text("su_bocode")},
        {headers[8], K::Text, text("su_boname")},
        {headers[9], K::Number, text("su_won")},
        {headers[10], K::Text, cells::fixed({}, QString())},
    };
    return l;
}

} // namespace

QStringList cashImportHeaders()
{
    return {s("거래그룹"), s("날짜"),   s("구분"),   s("거래처코드"), s("거래처명"), s("사원코드"),
            s("사원명"),   s("장부코드"), s("장부명"), s("결제액"),     s("메모")};
}

ReportDescription cashDetailDescription(const QString &kind)
{
    // Only F selects payments; any other string, an empty one included, gives collections.
    const bool payment = kind == QLatin1String("F");
    ReportDescription d;
    d.title = payment ? s("지불 내역") : s("수금 내역");
    d.unit = payment ? QStringLiteral("ReportCommon4") : QStringLiteral("ReportCommon3");
    d.viewRight = QStringLiteral("da_rpttransaction");
    d.printRight = QStringLiteral("da_rpttransaction_p");
    // The period takes in both end dates. The left joins keep a money row whose customer or book
    // is gone, with NULL in the joined columns; an inner join would drop the row and lower the
    // totals. Ordering by su_no after the date gives rows of one day a fixed order. The kind
    // letter is written into the text, while startdate and enddate remain parameters.
    d.query = QStringLiteral(
        "select s.su_no, s.su_date, s.su_cu_no, s.su_cucode, s.su_cunick, s.su_da_no, s.su_dacode, s.su_daname, "
        "s.su_won, c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, c.cu_uptae, "
        "c.cu_jongmok, c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang, c.cu_handphon, c.cu_email, "
        "c.cu_cudamdang2, c.cu_handphon2, c.cu_email2, b.bo_type, b.bo_no, b.bo_code, b.bo_name "
        "from sugum s left join customer c on s.su_cu_no = c.cu_no left join books b on s.su_bo_no = b.bo_no "
        "where s.su_date between :startdate and :enddate and s.su_gbcode_first = '%1' "
        "order by s.su_date, s.su_no")
                  .arg(payment ? QLatin1Char('F') : QLatin1Char('E'));
    d.cells = cashCells();
    d.bands = {GridBand(s("거래일자 확장"), true, QStringLiteral("band0")),
               GridBand(s("거래일자"), true, QStringLiteral("band1")),
               GridBand(s("거래처"), true, QStringLiteral("band2")),
               GridBand(s("거래처 확장"), true, QStringLiteral("band3")),
               GridBand(s("거래사원"), true, QStringLiteral("band4")),
               GridBand(s("장부"), true, QStringLiteral("band5")),
               GridBand(s("금액"), true, QStringLiteral("band6"))};
    d.extendedBands = {DateExtBand, CustomerExtBand};
    d.columns = cashColumns();
    d.groupLinked = names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week",
                           "cxGrid1TV1weeknum", "cxGrid1TV1DATE", "cxGrid1TV1CUCODE", "cxGrid1TV1CUNICK",
                           "cxGrid1TV1DACODE", "cxGrid1TV1DANAME", "cxGrid1TV1botype", "cxGrid1TV1bocode",
                           "cxGrid1TV1boname", "cxGrid1TV1yearmonth", "cxGrid1TV1customer", "cxGrid1TV1person",
                           "cxGrid1TV1books"});
    d.numbers = {{QStringLiteral("cxGrid1TV1SUM"), NumberRule::Amount}};
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), names({"cxGrid1TV1CUCODE", "cxGrid1TV1CUNICK"})},
                {QStringLiteral("cxGrid1TV1dano"), names({"cxGrid1TV1DACODE", "cxGrid1TV1DANAME"})},
                {QStringLiteral("cxGrid1TV1bono"), names({"cxGrid1TV1bocode", "cxGrid1TV1boname"})}};
    d.subtotals = cashSubtotals();
    d.groupEmptyName = QStringLiteral("ac_GroupEmpty");
    // Both windows start the import-layout export from the face of 엑셀.
    d.excelFace = ExcelFace::Import;
    d.enterKeys = EnterKeys::PeriodOnly;
    d.focusStartdate = true;
    d.dateHint = s("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다.");
    // The kind word becomes the fixed 구분 text of each exported row, since the layout's select does
    // not return the kind.
    d.importLayout = cashImportLayout(payment ? s("지불") : s("수금"));
    return d;
}

TReportCommon3_f::TReportCommon3_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                   QWidget *parent)
    : TReportFrame_f(cashDetailDescription(QStringLiteral("E")), dm, folder, nowdate, parent)
{
}

TReportCommon4_f::TReportCommon4_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                   QWidget *parent)
    : TReportFrame_f(cashDetailDescription(QStringLiteral("F")), dm, folder, nowdate, parent)
{
}

} // namespace kovantu::reports
