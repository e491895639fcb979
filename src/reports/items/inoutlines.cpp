/*
 * Builds five report windows that list the stock movement lines of one product, customer or
 * employee in a period, for the outgoing or the incoming side. What differs between windows stands
 * in member; inOutLineDescription turns it into columns, cell rules and criteria through
 * partnerLayout or productLayout, and the frame takes that description at construction. readRows
 * then chooses the statement from the side box and returns a job that runs it. In product windows
 * the job also stores a table of product groups in SharedGroups, where the cells rewritten by
 * withGroupsByProduct look up each line's product.
 */
#include "reports/items/inoutlines.h"

#include "app/dbmdl.h"
#include "reports/details/detailparts.h"
#include "reports/details/goodsdetail.h"
#include "reports/frame/datesplit.h"
#include "reports/frame/itemlist.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>


namespace kovantu::reports {

using detail::kCount;
using detail::kSum;
using detail::s;
using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

namespace {

// Splits the windows into two families. The others list the lines of one product with their
// partners; these two list the lines of one customer or employee with their products. The answer
// decides the layout, the statement and whether groups are read apart.
bool productLines(InOutReport r)
{
    return r == InOutReport::CustomerByProduct || r == InOutReport::EmployeeByProduct;
}

// The product-line windows show the customer only where an employee is picked.
bool customerShown(InOutReport r)
{
    // Within productLayout only the second test matters: with a customer picked, each line would
    // show that same customer.
    return !productLines(r) || r == InOutReport::EmployeeByProduct;
}

// Each column is qualified with c, so a statement taking this list must join customer under that
// alias. The left joins in inOutLineSql leave these columns NULL for a line whose customer has no
// row.
const char *const kCustomerColumns =
    "c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, c.cu_uptae, c.cu_jongmok, "
    "c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang, c.cu_handphon, c.cu_email, c.cu_cudamdang2, c.cu_handphon2, "
    "c.cu_email2";

struct Subtotal {
    const char *button, *caption, *action, *actionCaption, *field;
};

// What sets one window apart from the others. The rows in member are filled by position, so a
// field added or moved here must be added or moved in each row there.
struct Member {
    InOutReport report;
    const char *title, *unit, *right;
    ItemKind kind;
    // The placeholder for the picked item's key. It has to be the word that inOutLineSql writes in
    // the where clause of this report, such as pr_no for :pr_no.
    const char *param;
    const char *noItem;
    const char *language;
    // Becomes openGrouping; in each row it is the field of the first subtotal.
    const char *grouping;
    std::vector<Subtotal> subtotals;
};

const Subtotal kByCustomer{"btn_customer", "거래처", "ac_GroupCustomer", "소계 거래처", "cxGrid1TV1customer"};
const Subtotal kByDate{"btn_dealdate", "일자", "ac_GroupWeekDate", "소계 일자", "cxGrid1TV1weekdate"};
const Subtotal kByPerson{"btn_person", "거래사원", "ac_GroupPerson", "소계 거래사원", "cxGrid1TV1person"};
// The button's caption "폼목" is the window's own, as the menu entry reads "소계 품목".
const Subtotal kByProduct12{"btn_product", "폼목", "ac_GroupProduct", "소계 품목", "cxGrid1TV1product"};
const Subtotal kByProduct{"btn_product", "품목", "ac_GroupProduct", "소계 품목", "cxGrid1TV1product"};
const Subtotal kByGroup{"btn_productgroup", "품목분류", "ac_GroupProductGroup", "소계 품목분류",
                        "cxGrid1TV1productgroup"};

const Member &member(InOutReport r)
{
    // Built on the first call and kept until the program ends, so the references handed out stay
    // valid.
    static const std::vector<Member> members = {
        {InOutReport::ProductByCustomer, "품목 거래처별 입출고 내역", "ReportProduct11", "da_rptproduct",
         ItemKind::Product, "pr_no", "조회할 품목이 선택되어있지 않습니다. 먼저 품목을 찾아 선택세요.",
         "ki_pr_language", "cxGrid1TV1customer", {kByCustomer, kByDate, kByPerson}},
        {InOutReport::ProductByDate, "품목 일자별 입출고 내역", "ReportProduct18", "da_rptproduct", ItemKind::Product,
         "pr_no", "조회할 품목이 선택되어있지 않습니다. 먼저 품목을 찾아 선택하세요.", "ki_pr_language",
         "cxGrid1TV1weekdate", {kByDate, kByCustomer, kByPerson}},
        {InOutReport::ProductByEmployee, "품목 거래사원별 입출고 내역", "ReportEmployee5", "da_rptproduct",
         ItemKind::Product, "pr_no", "조회할 품목이 선택되어있지 않습니다. 먼저 품목을 찾아 선택하세요.",
         "ki_pr_language", "cxGrid1TV1person", {kByPerson, kByDate, kByCustomer}},
        {InOutReport::CustomerByProduct, "거래처 품목별 입출고 내역", "ReportProduct12", "da_rptcustomer",
         ItemKind::Customer, "cu_no", "조회할 거래처가 선택되어있지 않습니다. 먼저 거래처를 찾아 선택하세요.",
         "ki_cu_language", "cxGrid1TV1product", {kByProduct12, kByGroup}},
        {InOutReport::EmployeeByProduct, "담당사원 품목별 입출고 내역", "ReportEmployee3", "da_rptemployee",
         ItemKind::Employee, "da_no", "조회할 담당사원이 선택되어있지 않습니다. 먼저 담당사원을 찾아 선택하세요.",
         "ki_cu_language", "cxGrid1TV1product", {kByProduct, kByGroup, kByCustomer}},
    };
    for (const Member &m : members)
        if (m.report == r)
            return m;
    // A report without a row gets the first one, so a new report needs its own row or it takes the
    // title and parameter of ProductByCustomer.
    return members.front();
}

GridColumn col(const char *field, const char *caption, int band, int width, ColumnKind kind = ColumnKind::Text)
{
    return detail::column(field, s(caption), band, width, kind);
}

// The date split with the line date named as these windows name it, without the month key.
std::vector<GridColumn> dateColumns(int extendedBand, int dateBand)
{
    std::vector<GridColumn> out;
    // dateCells drops and renames the same two fields. A column and its cell rule meet by field
    // name, so a change in one loop belongs in the other too.
    for (GridColumn &c : dateSplitColumns(extendedBand, dateBand, 80)) {
        if (c.field == QLatin1String("cxGrid1TV1yearmonth"))
            continue;
        if (c.field == QLatin1String("cxGrid1TV1DATE"))
            c.field = QStringLiteral("cxGrid1TV1date");
        out.push_back(std::move(c));
    }
    // The kind stands in the date band, but its cell rule comes from kindCell, since the word
    // depends on the report.
    out.push_back(col("cxGrid1TV1gubun", "구분", dateBand, 60));
    return out;
}

std::vector<CellRule> dateCells()
{
    std::vector<CellRule> out;
    for (CellRule &c : cells::dateSplit(QStringLiteral("ch_date"))) {
        if (c.field == QLatin1String("cxGrid1TV1yearmonth"))
            continue;
        if (c.field == QLatin1String("cxGrid1TV1DATE"))
            c.field = QStringLiteral("cxGrid1TV1date");
        out.push_back(std::move(c));
    }
    // "2024-05-01 수요일": the weekday text without its numeral.
    out.push_back({QStringLiteral("cxGrid1TV1weekdate"), {QStringLiteral("ch_date")},
                   [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                       // An index below zero means that the rows have no such column; the cell is
                       // then left blank.
                       if (c[0] < 0)
                           return QString();
                       const QStringView date = rows.text(row, c[0]);
                       const QString week = weekdayText(date);
                       // Keeps what follows the first blank of the weekday text. Without a blank
                       // indexOf gives -1, so mid(0) keeps the whole text.
                       return date.toString() + QLatin1Char(' ') + week.mid(week.indexOf(QLatin1Char(' ')) + 1);
                   }});
    return out;
}

// The report is captured by value because the rule lives on in the description after this call.
CellRule kindCell(InOutReport report)
{
    return {QStringLiteral("cxGrid1TV1gubun"), {QStringLiteral("ch_gbcode_first")},
            [report](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                return c[0] < 0 ? QString() : inOutKindWord(report, rows.text(row, c[0]));
            }};
}

// The quantity field is passed in because the layouts name it differently, cxGrid1TV1qty and
// cxGrid1TV1su. amountCells must get the same name, or the column has no rule.
std::vector<GridColumn> amountColumns(int band, const char *quantityField)
{
    const auto amount = [band](const char *field, const char *caption, int width, bool summed) {
        GridColumn a = col(field, caption, band, width, ColumnKind::Number);
        // Footer and group rows sum alike. The unit price is left out, as adding the prices of
        // separate lines gives no useful figure.
        if (summed)
            a.footer = a.group = kSum;
        return a;
    };
    return {amount(quantityField, "수량", 70, true), amount("cxGrid1TV1dan", "단가", 80, false),
            amount("cxGrid1TV1gum", "공급가액", 90, true), amount("cxGrid1TV1vat", "세액", 80, true),
            amount("cxGrid1TV1sum", "합계", 100, true)};
}

std::vector<CellRule> amountCells(const char *quantityField)
{
    std::vector<CellRule> out;
    const std::pair<const char *, const char *> numbers[] = {{quantityField, "ch_salesu"},
                                                             {"cxGrid1TV1dan", "ch_saledan"},
                                                             {"cxGrid1TV1gum", "ch_salegum"},
                                                             {"cxGrid1TV1vat", "ch_salevat"},
                                                             {"cxGrid1TV1sum", "ch_salesum"}};
    for (const auto &[field, source] : numbers)
        out.push_back(cells::number(QString::fromLatin1(field), QString::fromLatin1(source)));
    return out;
}

// Adds the customer's visible columns with their cell rules. It also makes the rules of the hidden
// cxGrid1TV1customer and cxGrid1TV1cuno, but not those columns: each layout adds them itself,
// after the amounts.
void addCustomerBands(ReportDescription &d, int customerBand, int extendedBand)
{
    d.columns.push_back(col("cxGrid1TV1cucode", "코드", customerBand, 60));
    d.columns.push_back(col("cxGrid1TV1cunick", "거래처명", customerBand, 130));
    std::vector<GridColumn> extension = detail::customerExtensionColumns(extendedBand);
    // d.unit is read in this loop, so inOutLineDescription has to set it before it calls a layout.
    for (GridColumn &e : extension) {
        // The employee's product window names this column as its own.
        if (d.unit == QLatin1String("ReportEmployee3") && e.field == QLatin1String("cxGrid1TV1handphon"))
            e.caption = s("후대폰1");
        d.columns.push_back(std::move(e));
    }
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1cucode"), QStringLiteral("ch_cucode")));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1cunick"), QStringLiteral("ch_cunick")));
    for (CellRule &e : detail::customerExtensionCells())
        d.cells.push_back(std::move(e));
    // Code and name together make the group key, so two customers of one name but different codes
    // fall into separate groups.
    d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1customer"), {QStringLiteral("ch_cucode"), QStringLiteral("ch_cunick")}));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("ch_cu_no")));
    d.zeroNo.push_back({QStringLiteral("cxGrid1TV1cuno"), {QStringLiteral("cxGrid1TV1cucode"), QStringLiteral("cxGrid1TV1cunick")}});
}

// Lays out the windows of one product. The cell sources named here have to be in the column list
// of the first statement in inOutLineSql.
void partnerLayout(ReportDescription &d, InOutReport report)
{
    // Bands in the model's order; the employee window puts 거래사원 before the customer.
    const bool personFirst = report == InOutReport::ProductByEmployee;
    enum { DateExt = 0, Date = 1 };
    // A column points at its band by number, so these must be the places in the bands list. With
    // the employee first, person is 2, customer 3 and its extension 4; otherwise customer is 2,
    // its extension 3 and person 4.
    const int customer = personFirst ? 3 : 2, customerExt = personFirst ? 4 : 3, person = personFirst ? 2 : 4,
              amount = 5;
    QStringList bands(6);
    bands[DateExt] = s("거래일자 확장");
    bands[Date] = s("거래일자");
    bands[customer] = s("거래처");
    bands[customerExt] = s("거래처 확장");
    bands[person] = s("거래사원");
    bands[amount] = s("거래");
    for (int i = 0; i < bands.size(); ++i)
        d.bands.push_back(GridBand(bands[i], true, QStringLiteral("band%1").arg(i)));
    d.extendedBands = {DateExt, customerExt};

    // This line and the next replace the whole lists, so they have to come before anything is
    // appended.
    d.columns = dateColumns(DateExt, Date);
    d.cells = dateCells();
    d.cells.push_back(kindCell(report));
    addCustomerBands(d, customer, customerExt);
    // The column came from addCustomerBands, which the product layout shares. The count is set
    // only here, because there it stands under the product name.
    for (GridColumn &c : d.columns)
        if (c.field == QLatin1String("cxGrid1TV1cunick"))
            c.footer = kCount;
    d.columns.push_back(col("cxGrid1TV1dacode", "코드", person, 50));
    d.columns.push_back(col("cxGrid1TV1daname", "사원명", person, 100));
    for (GridColumn &a : amountColumns(amount, "cxGrid1TV1qty"))
        d.columns.push_back(std::move(a));
    // The hidden columns that the subtotals group by; their names must match the fields of
    // kByCustomer, kByPerson and kByDate.
    GridColumn customerKey = detail::hiddenColumn("cxGrid1TV1customer", s("거래처"), false);
    GridColumn personKey = detail::hiddenColumn("cxGrid1TV1person", s("거래사원"), false);
    personKey.customizable = true;
    GridColumn dateKey = detail::hiddenColumn("cxGrid1TV1weekdate", s("거래일자"), false);
    dateKey.customizable = true;
    d.columns.push_back(customerKey);
    d.columns.push_back(personKey);
    d.columns.push_back(dateKey);
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1dano", QString(), true));

    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1dacode"), QStringLiteral("ch_dacode")));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1daname"), QStringLiteral("ch_daname")));
    for (CellRule &a : amountCells("cxGrid1TV1qty"))
        d.cells.push_back(std::move(a));
    d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1person"), {QStringLiteral("ch_dacode"), QStringLiteral("ch_daname")}));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("ch_da_no")));
    d.zeroNo.push_back({QStringLiteral("cxGrid1TV1dano"), {QStringLiteral("cxGrid1TV1dacode"), QStringLiteral("cxGrid1TV1daname")}});
    d.groupLinked = detail::names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week",
                                   "cxGrid1TV1weeknum", "cxGrid1TV1date", "cxGrid1TV1gubun", "cxGrid1TV1cucode",
                                   "cxGrid1TV1cunick", "cxGrid1TV1dacode", "cxGrid1TV1daname", "cxGrid1TV1customer",
                                   "cxGrid1TV1person", "cxGrid1TV1weekdate"});
    // Set in each layout because the quantity's field name differs; the rules of price and amounts
    // are common and set in inOutLineDescription.
    d.numbers[QStringLiteral("cxGrid1TV1qty")] = NumberRule::Quantity;
}

// Lays out the windows that list products. The employee's window gets the customer bands as well;
// the customer's window does not, and its statement reads no customer columns either.
void productLayout(ReportDescription &d, InOutReport report)
{
    const bool customers = customerShown(report);
    enum { DateExt = 0, Date = 1, Group = 2, Product = 3 };
    // Without customers the amounts move from band 6 to band 4, and the two customer numbers go
    // unused. The numbers must agree with the order in which the bands are listed below.
    const int customer = 4, customerExt = 5, amount = customers ? 6 : 4;
    QStringList bands{s("거래일자 확장"), s("거래일자"), s("품목분류"), s("품목")};
    if (customers)
        bands << s("거래처") << s("거래처 확장");
    bands << s("거래");
    for (int i = 0; i < bands.size(); ++i)
        d.bands.push_back(GridBand(bands[i], true, QStringLiteral("band%1").arg(i)));
    d.extendedBands = {DateExt};
    if (customers)
        d.extendedBands.push_back(customerExt);

    d.columns = dateColumns(DateExt, Date);
    d.cells = dateCells();
    d.cells.push_back(kindCell(report));
    d.columns.push_back(col("cxGrid1TV1pbcode", "코드", Group, 50));
    d.columns.push_back(col("cxGrid1TV1pbname", "분류명", Group, 100));
    d.columns.push_back(col("cxGrid1TV1prcode", "코드", Product, 50));
    GridColumn name = col("cxGrid1TV1pummyung", "품명", Product, 120);
    name.footer = kCount;
    d.columns.push_back(name);
    d.columns.push_back(col("cxGrid1TV1gukuk", "규격", Product, 100));
    d.columns.push_back(col("cxGrid1TV1danwi", "단위", Product, 40));
    // pb_code and pb_name are not in the lines' statement. withGroupsByProduct later turns the
    // rules that name them to the group table.
    const std::pair<const char *, const char *> copies[] = {
        {"cxGrid1TV1pbcode", "pb_code"},      {"cxGrid1TV1pbname", "pb_name"},
        {"cxGrid1TV1prcode", "ch_pr_code"},   {"cxGrid1TV1pummyung", "ch_pr_pummyung"},
        {"cxGrid1TV1gukuk", "ch_pr_gukuk"},   {"cxGrid1TV1danwi", "ch_pr_danwi"}};
    for (const auto &[field, source] : copies)
        d.cells.push_back(cells::copy(QString::fromLatin1(field), QString::fromLatin1(source)));
    if (customers)
        addCustomerBands(d, customer, customerExt);
    for (GridColumn &a : amountColumns(amount, "cxGrid1TV1su"))
        d.columns.push_back(std::move(a));
    for (CellRule &a : amountCells("cxGrid1TV1su"))
        d.cells.push_back(std::move(a));

    GridColumn groupKey = detail::hiddenColumn("cxGrid1TV1productgroup", s("품목분류"), false);
    groupKey.customizable = report == InOutReport::CustomerByProduct;
    d.columns.push_back(groupKey);
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1product", s("품목"), false));
    if (customers)
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1customer", s("거래처"), false));
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1pbno", QString(), true));
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1prno", QString(), true));
    if (customers)
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
    // Made of group columns alone, which lets withGroupsByProduct take the rule over. A rule
    // mixing pb_ and ch_ sources would stay on the lines, where the pb_ columns are absent.
    d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1productgroup"), {QStringLiteral("pb_code"), QStringLiteral("pb_name")}));
    // Four parts form the group key, so one product name in two sizes makes two groups.
    d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1product"),
                                    {QStringLiteral("ch_pr_code"), QStringLiteral("ch_pr_pummyung"),
                                     QStringLiteral("ch_pr_gukuk"), QStringLiteral("ch_pr_danwi")}));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1pbno"), QStringLiteral("pb_no")));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1prno"), QStringLiteral("ch_pr_no")));
    d.zeroNo.push_back({QStringLiteral("cxGrid1TV1pbno"), {QStringLiteral("cxGrid1TV1pbcode"), QStringLiteral("cxGrid1TV1pbname")}});
    d.zeroNo.push_back({QStringLiteral("cxGrid1TV1prno"),
                        {QStringLiteral("cxGrid1TV1prcode"), QStringLiteral("cxGrid1TV1pummyung"),
                         QStringLiteral("cxGrid1TV1gukuk"), QStringLiteral("cxGrid1TV1danwi")}});
    d.groupLinked = detail::names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week",
                                   "cxGrid1TV1weeknum", "cxGrid1TV1date", "cxGrid1TV1gubun", "cxGrid1TV1pbcode",
                                   "cxGrid1TV1pbname", "cxGrid1TV1prcode", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk",
                                   "cxGrid1TV1danwi", "cxGrid1TV1productgroup", "cxGrid1TV1product"});
    if (customers)
        d.groupLinked << QStringLiteral("cxGrid1TV1cucode") << QStringLiteral("cxGrid1TV1cunick")
                      << QStringLiteral("cxGrid1TV1customer");
    d.numbers[QStringLiteral("cxGrid1TV1su")] = NumberRule::Quantity;
}

} // namespace

// Names a line's kind letter for the grid. A and D come on the outgoing side of inOutLineSql, B
// and C on the incoming one, so returned goods are listed beside the movement they reverse. D
// reads 반품입고 in the customer's window and 반입 in the others; an unknown letter gives an empty text.
QString inOutKindWord(InOutReport report, QStringView kind)
{
    const bool returns = report == InOutReport::CustomerByProduct;
    if (kind == u"A")
        return s("매출");
    if (kind == u"B")
        return s("매입");
    if (kind == u"D")
        return returns ? s("반품입고") : s("반입");
    if (kind == u"C")
        return returns ? s("반품출고") : s("반출");
    return {};
}

// Writes the statement for one report and side. The key and dates stay placeholders; only fixed
// texts chosen by the arguments go into it. The order has an effect in the windows of one product
// alone.
QString inOutLineSql(InOutReport report, InOutSide side, app::ListOrder order)
{
    // The lines are sorted before the joins, so the sort carries their own columns only; the
    // joins look each customer, product and group up in that order.
    const QString kinds = side == InOutSide::Out ? QStringLiteral("('A', 'D')") : QStringLiteral("('B', 'C')");
    const QString customerColumns = QString::fromLatin1(kCustomerColumns);
    if (!productLines(report)) {
        const bool byEmployee = report == InOutReport::ProductByEmployee;
        QString orderBy;
        // The customer or employee comes first, then the date, then ch_no to settle the order
        // within a day. A list order other than these two leaves the clause empty.
        if (order == app::ListOrder::ByCode)
            orderBy = byEmployee ? QStringLiteral(" order by ch_dacode, ch_date, ch_no")
                                 : QStringLiteral(" order by ch_cucode, ch_date, ch_no");
        else if (order == app::ListOrder::ByName)
            orderBy = byEmployee ? QStringLiteral(" order by ch_daname, ch_date, ch_no")
                                 : QStringLiteral(" order by ch_cunick, ch_date, ch_no");
        // Each column the outer select takes from m has to be in the inner list too. %3 follows
        // the bracket of the kinds directly, so orderBy brings its own leading blank.
        return QStringLiteral("select m.ch_no, m.ch_gbcode_first, m.ch_date, m.ch_cu_no, m.ch_cucode, m.ch_cunick, "
                              "m.ch_da_no, m.ch_dacode, m.ch_daname, m.ch_salesu, m.ch_saledan, m.ch_salegum, "
                              "m.ch_salevat, m.ch_salesum, %1 from (select ch_no, ch_gbcode_first, ch_date, ch_cu_no, "
                              "ch_cucode, ch_cunick, ch_da_no, ch_dacode, ch_daname, ch_salesu, ch_saledan, ch_salegum, "
                              "ch_salevat, ch_salesum from maechul where ch_pr_no = :pr_no and ch_date between :startdate "
                              "and :enddate and ch_gbcode_first in %2%3) m left join customer c on m.ch_cu_no = c.cu_no")
            .arg(customerColumns, kinds, orderBy);
    }
    // No order and no join to the products and groups: a sort by the engine sorts whole rows,
    // and a look-up per line of its product and group costs more than every product's group
    // read once; the lines are put in order after the read.
    const bool employee = report == InOutReport::EmployeeByProduct;
    // The customer part brings its own leading comma, so without it the list ends at ch_salesum.
    // For EmployeeByProduct on the outgoing side the conditions are m.ch_da_no = :da_no, the
    // period, and kinds ('A', 'D').
    return QStringLiteral("select m.ch_no, m.ch_gbcode_first, m.ch_date, m.ch_pr_no, m.ch_pr_code, m.ch_pr_pummyung, "
                          "m.ch_pr_gukuk, m.ch_pr_danwi, m.ch_salesu, m.ch_saledan, m.ch_salegum, m.ch_salevat, "
                          "m.ch_salesum%1 from maechul m %2where m.%3 and m.ch_date between :startdate and :enddate "
                          "and m.ch_gbcode_first in %4")
        .arg(employee ? QStringLiteral(", m.ch_cu_no, m.ch_cucode, m.ch_cunick, ") + customerColumns : QString(),
             employee ? QStringLiteral("left join customer c on m.ch_cu_no = c.cu_no ") : QString(),
             employee ? QStringLiteral("ch_da_no = :da_no") : QStringLiteral("ch_cu_no = :cu_no"), kinds);
}

namespace {

// Serves both readInOutLines and the window's own job. For the windows of one product the
// statement does the ordering, and groups comes back empty.
InOutLinesRead readLines(db::Database &db, InOutReport report, const QString &sql, const db::Params &params)
{
    if (!productLines(report))
        return {db::readRows(db, sql, params), {}};
    // Held until the function returns, so groups and lines come from one state of the books.
    // Otherwise a product added between the two reads could have lines but no group.
    const db::ReadSnapshot snapshot(db);
    InOutLinesRead r;
    r.groups = db::readRows(db, productGroupSql());
    // In (product, date, key) order, a line of no product first, as the engine ordered them.
    r.lines = db::inDateAndKeyOrder(db::readRows(db, sql, params), u"ch_date", u"ch_no", u"ch_pr_no");
    return r;
}

// The description with every cell made of the group's columns alone taken from the last read's
// groups by the line's product; a line of a product of no group shows them as a left join
// leaves them, NULL.
ReportDescription withGroupsByProduct(ReportDescription d, const std::shared_ptr<TInOutLines_f::SharedGroups> &groups)
{
    const QStringList groupColumns{QStringLiteral("pb_no"), QStringLiteral("pb_code"), QStringLiteral("pb_name")};
    for (CellRule &cell : d.cells) {
        // A source's index is its place in groupColumns plus one: pb_no 1, pb_code 2, pb_name 3.
        // The rule of cxGrid1TV1productgroup thus gets {2, 3}. This holds only while
        // productGroupSql selects its columns in that order.
        std::vector<int> at; // the sources' columns in the groups' read, after its product key
        for (const QString &source : cell.sources)
            if (const qsizetype i = groupColumns.indexOf(source); i >= 0)
                at.push_back(int(i) + 1);
        // Rules with no group source, with sources of both kinds or without a make function stay
        // as they are.
        if (at.empty() || at.size() != size_t(cell.sources.size()) || !cell.make)
            continue;
        const std::vector<int> none(at.size(), -1);
        // The new rule needs only ch_pr_no from the line and hands the old make function a row of
        // the group table. The loaded pointer is held during the call, so a read that stores a new
        // table meanwhile does not free this one.
        cell = {cell.field, {QStringLiteral("ch_pr_no")},
                [groups, make = cell.make, at, none](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                    if (const auto g = groups->groups.load(); g && k[0] >= 0)
                        if (const auto found = g->rowOf.find(rows.integer(row, k[0])); found != g->rowOf.end())
                            return make(g->rows, found->second, at);
                    // With no table yet, no product column or no group for the product, the old
                    // make function runs on an empty row set with -1 for each column, as if its
                    // sources were absent.
                    static const db::RowSet nothing;
                    return make(nothing, 0, none);
                }};
    }
    return d;
}

} // namespace

// Reads a report's lines without a window. The key is bound under the member's param, so one call
// serves product, customer and employee keys.
InOutLinesRead readInOutLines(db::Database &db, InOutReport report, qint64 key, const QString &start, const QString &end,
                              InOutSide side, app::ListOrder order)
{
    return readLines(db, report, inOutLineSql(report, side, order),
                     {{QString::fromLatin1(member(report).param), key},
                      {QStringLiteral("startdate"), start},
                      {QStringLiteral("enddate"), end}});
}

// Puts together what the frame needs to build the window. The group cells still name pb_ columns
// here; for product windows the constructor passes the result through withGroupsByProduct.
ReportDescription inOutLineDescription(InOutReport report)
{
    const Member &m = member(report);
    ReportDescription d;
    d.title = s(m.title);
    d.unit = QString::fromLatin1(m.unit);
    d.viewRight = QString::fromLatin1(m.right);
    d.printRight = d.viewRight + QStringLiteral("_p");
    // The side is a fixed list: its statement text is chosen by the index, nothing typed is read.
    Criterion side;
    side.name = QStringLiteral("cmb_gubun");
    side.caption = s("구분");
    // The order matters: readRows takes index 1 as incoming and any other index as outgoing.
    side.items = QStringList{s("출고"), s("입고")};
    side.bound = false;
    d.criteria.push_back(side);
    // A statement for the first side, by code. readRows writes its own for each read, from the
    // side and list order set at that moment.
    d.query = inOutLineSql(report, InOutSide::Out, app::ListOrder::ByCode);
    if (productLines(report))
        productLayout(d, report);
    else
        partnerLayout(d, report);
    d.numbers[QStringLiteral("cxGrid1TV1dan")] = NumberRule::UnitPrice;
    for (const char *amount : {"cxGrid1TV1gum", "cxGrid1TV1vat", "cxGrid1TV1sum"})
        d.numbers[QString::fromLatin1(amount)] = NumberRule::Amount;
    // Each subtotal becomes one button with one action; the constructor later finds two of these
    // actions by the names given here.
    for (const Subtotal &t : m.subtotals)
        d.subtotals.push_back({QString::fromLatin1(t.button), s(t.caption), QString(),
                               {{QString::fromLatin1(t.action), s(t.actionCaption), QString::fromLatin1(t.field), {}, {}}}});
    d.groupEmptyShown = false;
    d.groupEmptyName = report == InOutReport::ProductByEmployee ? QStringLiteral("ac_GroupEnpty")
                                                                : QStringLiteral("ac_GroupEmpty");
    d.openGrouping = QStringList{QString::fromLatin1(m.grouping)};

    ItemReport item;
    item.kind = m.kind;
    item.param = QString::fromLatin1(m.param);
    item.noItemMessage = s(m.noItem);
    item.languageSetting = QString::fromLatin1(m.language);
    // Agrees with placeSideFirst, which starts the tab order at the same box.
    item.firstFocus = side.name;
    item.codeWithGroup = !productLines(report);
    if (report == InOutReport::CustomerByProduct)
        item.modeCaptions = QStringList{s("거래처명으로"), s("이름으로"), s("전화번호로"), s("주소로"), s("코드로")};
    d.item = item;
    return d;
}

// Moves the side box before the other criteria and makes the tab order follow. The parent of the
// combo box is what moves, so it must be the widget that sits in criteriaBar.
void placeSideFirst(TReportFrame_f &window, QHBoxLayout *criteriaBar, QComboBox *side)
{
    QWidget *box = side->parentWidget();
    // This only takes the box out of the layout; the widget is not deleted and can be inserted
    // again.
    criteriaBar->removeWidget(box);
    criteriaBar->insertWidget(0, box);
    const std::vector<QWidget *> order{side,
                                       window.itemPane->edt_find,
                                       window.itemPane->cmb_find,
                                       window.itemPane->btn_find,
                                       window.itemPane->btn_all,
                                       window.itemPane->cxGrid2TV1,
                                       window.startdate,
                                       window.btn_date,
                                       window.enddate,
                                       window.btn_view};
    // Qt links two widgets per call, so the chain is built in order from the front: ten widgets
    // take nine calls.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// The holder must exist before the base class is built, because the description given to the base
// already carries it in its cells. It is therefore made here as an argument for the other
// constructor.
TInOutLines_f::TInOutLines_f(InOutReport report, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                             const QDate &nowdate, QWidget *parent)
    : TInOutLines_f(report, dm, folder, nowdate, parent, std::make_shared<SharedGroups>())
{
}

// The base is initialised first, and in product windows its cell rules copy the pointer; only then
// is groups moved into groups_. Both point at one holder, through which a later read reaches the
// cells.
TInOutLines_f::TInOutLines_f(InOutReport report, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                             const QDate &nowdate, QWidget *parent, std::shared_ptr<SharedGroups> groups)
    : TReportFrame_f(productLines(report) ? withGroupsByProduct(inOutLineDescription(report), groups)
                                          : inOutLineDescription(report),
                     dm, folder, nowdate, parent),
      report_(report), groups_(std::move(groups))
{
    cmb_gubun = criteria.at(QStringLiteral("cmb_gubun"));
    placeSideFirst(*this, criteriaBar, cmb_gubun);
    // The customer's product window lists 품목분류 before 품목 in the grid's menu.
    if (report == InOutReport::CustomerByProduct) {
        // In member the subtotals run product first, then group; that list stays as it is, and
        // only the menu changes.
        QAction *group = subtotalAction(QStringLiteral("ac_GroupProductGroup"));
        QAction *product = subtotalAction(QStringLiteral("ac_GroupProduct"));
        Popup_grid1->removeAction(group);
        Popup_grid1->insertAction(product, group);
    }
}

// Takes the side, settings and parameters now and returns a job that holds copies of them and the
// shared holder. The job does not touch the window, and a later change of the side box does not
// affect it.
RowRead TInOutLines_f::readRows()
{
    const InOutSide side = cmb_gubun->currentIndex() == 1 ? InOutSide::In : InOutSide::Out;
    return [report = report_, sql = inOutLineSql(report_, side, app::Settings(dm_.InfoData1).listOrder()),
            params = queryParams(), shared = groups_](db::Database &db) {
        InOutLinesRead read = readLines(db, report, sql, params);
        if (productLines(report)) {
            // A new table is filled completely before it is stored, so a cell sees either the old
            // one or the new one whole.
            auto g = std::make_shared<Groups>();
            g->rows = std::move(read.groups);
            g->rowOf.reserve(size_t(g->rows.rowCount()));
            // Column 0 of the groups' read is the product key. emplace keeps the first row if a
            // key comes twice.
            for (int r = 0; r < g->rows.rowCount(); ++r)
                g->rowOf.emplace(g->rows.integer(r, 0), r);
            // Stored before the lines are returned, so the new lines find their groups once shown.
            // Rows of the previous read look into the new table until then.
            shared->groups.store(std::move(g));
        }
        // lines is a member of a local object, so without the move it would be copied.
        return std::move(read.lines);
    };
}

QString TInOutLines_f::printTitle() const
{
    // The side goes on a line of its own above the frame's title, for example 구분 : 출고.
    return s("구분 : ") + cmb_gubun->currentText() + QLatin1Char('\n') + TReportFrame_f::printTitle();
}

} // namespace kovantu::reports
