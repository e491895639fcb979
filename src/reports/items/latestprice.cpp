/*
 * Lists, for one picked product or customer, the goods lines of the last day on which each
 * counterpart dealt in the chosen kind, with their unit prices. latestPriceDescription joins the
 * layout from customerDescription or productDescription with the statement from latestPriceQuery,
 * and the window's constructor passes the result to TReportFrame_f. readLatestPrices runs the same
 * statement without a window. The picked item and the rows are opposites: a product yields rows
 * per customer, a customer yields rows per product. Column names, SQL column names and
 * placeholders are matched as text across all these steps.
 */
#include "reports/items/latestprice.h"

#include "app/dbmdl.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "platform/text/datetext.h"
#include "reports/details/detailparts.h"
#include "reports/frame/itemlist.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace kovantu::reports {

using detail::s;
using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using grid::Summary;
using grid::SummaryKind;

namespace {

// This name serves as the criterion's name, the key for finding its box, the bound parameter and
// the first focus. Both statements also spell it out as :cmb_gubun, so a rename must reach them
// too.
const QString kCriterion = QStringLiteral("cmb_gubun");

// The figures every row reads, in the band "최근 단가".
const char *const kLineColumns = "m.ch_no, m.ch_date, m.ch_gbcode_first, m.ch_salesu, m.ch_saledan, m.ch_salegum, "
                                 "m.ch_salevat, m.ch_salesum";

// The last dates are grouped by an expression of the key: the engine then sorts the item's few
// lines, where grouping by the column itself walks that column's whole index in its order.
QString customerQuery()
{
    // The inner select finds the last date per customer for the product and kind, over all dates;
    // the period is applied afterwards to the joined lines. With deals on day 3 and day 8 and a
    // period ending on day 5, last_date is day 8 and the customer has no row. The outer part does
    // not repeat the kind, so every line of the product with that customer on the last date comes
    // through, several rows if there are several lines.
    return QStringLiteral("select %1, m.ch_cu_no, m.ch_cucode, m.ch_cunick, m.ch_da_no, m.ch_dacode, m.ch_daname, "
                          "c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, c.cu_uptae, "
                          "c.cu_jongmok, c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang, c.cu_handphon, c.cu_email, "
                          "c.cu_cudamdang2, c.cu_handphon2, c.cu_email2 "
                          "from maechul m "
                          "join (select ch_cu_no + 0 as last_cu_no, max(ch_date) as last_date from maechul "
                          "where ch_pr_no = :pr_no and ch_gbcode_first = :cmb_gubun group by ch_cu_no + 0) l "
                          "on l.last_cu_no = m.ch_cu_no and l.last_date = m.ch_date "
                          "left join customer c on c.cu_no = m.ch_cu_no "
                          "where m.ch_pr_no = :pr_no and m.ch_date between :startdate and :enddate")
        .arg(QLatin1String(kLineColumns));
}

QString productQuery()
{
    // The mirror of customerQuery: the last date is found per product for one customer, and the
    // same period and kind rules apply. Code, name, size and unit are the line's own copies, while
    // the group comes from the product's present row. Both left joins keep a line whose product or
    // group row is absent, with pb_code and pb_name null.
    return QStringLiteral("select %1, m.ch_pr_no, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi, "
                          "b.pb_code, b.pb_name "
                          "from maechul m "
                          "join (select ch_pr_no + 0 as last_pr_no, max(ch_date) as last_date from maechul "
                          "where ch_cu_no = :cu_no and ch_gbcode_first = :cmb_gubun group by ch_pr_no + 0) l "
                          "on l.last_pr_no = m.ch_pr_no and l.last_date = m.ch_date "
                          "left join product p on p.pr_no = m.ch_pr_no "
                          "left join pr_bunryu b on b.pb_no = p.pr_pb_no "
                          "where m.ch_cu_no = :cu_no and m.ch_date between :startdate and :enddate")
        .arg(QLatin1String(kLineColumns));
}

// "평균=#,##0.00" and its kin by the decimals setting; any other setting: no format.
Summary priceSummary(SummaryKind kind, const QString &prefix, const QString &decimals)
{
    static const QStringList patterns = {QStringLiteral("#,##0"), QStringLiteral("#,##0.0"),
                                         QStringLiteral("#,##0.00"), QStringLiteral("#,##0.000")};
    bool ok = false;
    const int d = decimals.toInt(&ok);
    // The length test rejects texts that toInt accepts but that are not a single digit, such as
    // "02" or "+1". The range test keeps the index inside patterns, and it must hold before
    // patterns[d] is evaluated: "2" with "평균=" gives "평균=#,##0.00", whereas "4" or an empty
    // setting gives an empty format.
    const bool known = ok && decimals.size() == 1 && d >= 0 && d <= 3;
    return {kind, known ? prefix + patterns[d] : QString()};
}

// Adds the columns shared by both layouts. The band is a parameter because the price band is
// number 3 in the customer layout and number 2 in the product layout. Every name used here except
// the date and the kind needs its entry in kNumbers, and all need a cell in addLineCells.
void addLineColumns(std::vector<GridColumn> &c, int band, int dateWidth, const QString &decimals)
{
    c.push_back(detail::column("cxGrid1TV1date", s("거래일자"), band, dateWidth));
    c.push_back(detail::column("cxGrid1TV1gubun", s("구분"), band, 60));
    c.push_back(detail::column("cxGrid1TV1su", s("수량"), band, 90, ColumnKind::Number));
    GridColumn dan = detail::column("cxGrid1TV1dan", s("단가"), band, 90, ColumnKind::Number);
    // The unit price is summarised by average, maximum and minimum, since a sum of prices would
    // mean nothing. The group footers repeat the same three.
    dan.footer = priceSummary(SummaryKind::Average, s("평균="), decimals);
    dan.footerMore = {priceSummary(SummaryKind::Max, s("최대="), decimals),
                      priceSummary(SummaryKind::Min, s("최소="), decimals)};
    dan.group = dan.footer;
    dan.groupMore = dan.footerMore;
    c.push_back(dan);
    c.push_back(detail::column("cxGrid1TV1gum", s("공급가액"), band, 90, ColumnKind::Number));
    c.push_back(detail::column("cxGrid1TV1vat", s("세액"), band, 90, ColumnKind::Number));
    c.push_back(detail::column("cxGrid1TV1sum", s("합계"), band, 100, ColumnKind::Number));
}

// Fills the columns of addLineColumns from the fields of kLineColumns, and adds the line's key
// ch_no to the hidden column that each layout declares for itself.
void addLineCells(std::vector<CellRule> &r)
{
    r.push_back(cells::copy(QStringLiteral("cxGrid1TV1date"), QStringLiteral("ch_date")));
    r.push_back({QStringLiteral("cxGrid1TV1gubun"), {QStringLiteral("ch_gbcode_first")},
                 [](const db::RowSet &rows, int row, const std::vector<int> &cols) -> QVariant {
                     // A negative index means the source column was not found in the rows; the
                     // cell then stays empty instead of reading outside the row.
                     return cols[0] < 0 ? QString() : latestPriceKindLabel(rows.text(row, cols[0]));
                 }});
    for (const auto &[field, source] : {std::pair{"cxGrid1TV1su", "ch_salesu"}, std::pair{"cxGrid1TV1dan", "ch_saledan"},
                                        std::pair{"cxGrid1TV1gum", "ch_salegum"}, std::pair{"cxGrid1TV1vat", "ch_salevat"},
                                        std::pair{"cxGrid1TV1sum", "ch_salesum"}})
        r.push_back(cells::number(QString::fromLatin1(field), QString::fromLatin1(source)));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1no"), QStringLiteral("ch_no")));
}

// Applies to both layouts, which is possible because addLineColumns gives the figures the same
// names in each.
const std::map<QString, NumberRule> kNumbers = {
    {QStringLiteral("cxGrid1TV1su"), NumberRule::Quantity}, {QStringLiteral("cxGrid1TV1dan"), NumberRule::UnitPrice},
    {QStringLiteral("cxGrid1TV1gum"), NumberRule::Amount},  {QStringLiteral("cxGrid1TV1vat"), NumberRule::Amount},
    {QStringLiteral("cxGrid1TV1sum"), NumberRule::Amount}};

ReportDescription customerDescription(const QString &decimals)
{
    // The values double as positions in d.bands, so the enum and the band list must keep the same
    // order; extendedBands and each column refer to bands by these numbers.
    enum Band { CustomerBand, CustomerExtBand, PersonBand, PriceBand };
    ReportDescription d;
    d.title = s("품목 거래처별 최근 단가");
    d.unit = QStringLiteral("ReportProduct9");
    d.bands = {GridBand(s("거래처"), true, QStringLiteral("band0")),
               GridBand(s("거래처 확장"), true, QStringLiteral("band1")),
               GridBand(s("거래사원"), true, QStringLiteral("band2")),
               GridBand(s("최근 단가"), true, QStringLiteral("band3"))};
    d.extendedBands = {CustomerExtBand};

    std::vector<GridColumn> c;
    c.push_back(detail::column("cxGrid1TV1cucode", s("코드"), CustomerBand, 50));
    GridColumn nick = detail::column("cxGrid1TV1cunick", s("거래처명"), CustomerBand, 150);
    nick.footer = nick.group = detail::kCount;
    c.push_back(nick);
    // These columns get their values from customerExtensionCells below, which reads the customer
    // fields that customerQuery selects; the three have to stay in step.
    for (GridColumn &e : detail::customerExtensionColumns(CustomerExtBand))
        c.push_back(std::move(e));
    c.push_back(detail::column("cxGrid1TV1dacode", s("코드"), PersonBand, 50));
    c.push_back(detail::column("cxGrid1TV1daname", s("사원명"), PersonBand, 100));
    addLineColumns(c, PriceBand, 70, decimals);
    // The grouping key of "소계 거래사원"; in no band.
    // The grouping key of "소계 거래사원", in no band; the user may place it in one.
    GridColumn person = detail::hiddenColumn("cxGrid1TV1Person", s("거래사원"), false);
    person.customizable = true;
    c.push_back(person);
    c.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1dano", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1no", QStringLiteral("no"), true));
    d.columns = std::move(c);

    std::vector<CellRule> r;
    for (const auto &[field, source] : {std::pair{"cxGrid1TV1cucode", "ch_cucode"}, std::pair{"cxGrid1TV1cunick", "ch_cunick"},
                                        std::pair{"cxGrid1TV1dacode", "ch_dacode"}, std::pair{"cxGrid1TV1daname", "ch_daname"}})
        r.push_back(cells::copy(QString::fromLatin1(field), QString::fromLatin1(source)));
    for (CellRule &e : detail::customerExtensionCells())
        r.push_back(std::move(e));
    addLineCells(r);
    // Code and name together form the grouping text, so two employees with the same name but
    // different codes fall into separate groups.
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1Person"), {QStringLiteral("ch_dacode"), QStringLiteral("ch_daname")}));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("ch_cu_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("ch_da_no")));
    d.cells = std::move(r);

    d.groupLinked = detail::names({"cxGrid1TV1date", "cxGrid1TV1gubun", "cxGrid1TV1cucode", "cxGrid1TV1cunick",
                                   "cxGrid1TV1dacode", "cxGrid1TV1daname", "cxGrid1TV1Person"});
    // Each hidden key column is tied to the code and name columns it governs: cuno to the
    // customer's, dano to the employee's.
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), {QStringLiteral("cxGrid1TV1cucode"), QStringLiteral("cxGrid1TV1cunick")}},
                {QStringLiteral("cxGrid1TV1dano"), {QStringLiteral("cxGrid1TV1dacode"), QStringLiteral("cxGrid1TV1daname")}}};
    // The menu action groups by the hidden column cxGrid1TV1Person, so that column and its joined
    // cell must both exist under this name.
    d.subtotals = {SubtotalMenu{QStringLiteral("btn_person"), s("거래사원"), QString(),
                                {{QStringLiteral("ac_GroupPerson"), s("소계 거래사원"), QStringLiteral("cxGrid1TV1Person"), {}, {}}}}};

    ItemReport item;
    item.kind = ItemKind::Product;
    // The same name as the placeholder :pr_no in customerQuery, through which the picked product
    // reaches the statement.
    item.param = QStringLiteral("pr_no");
    item.noItemMessage = s("조회할 제품이 선택되어있지 않습니다. 먼저 제품을 찾아 선택한뒤 조회하세요.");
    d.item = item;
    // The box offers sales and purchases, yet rows may also carry the return letters D and C,
    // because the statement limits the kind in its inner select alone.
    d.criteria = {Criterion{kCriterion, s("구분"), {s("매출"), s("매입")}, {QStringLiteral("A"), QStringLiteral("B")}}};
    return d;
}

ReportDescription productDescription(const QString &decimals)
{
    // As in the customer layout, these values are positions in d.bands; here the prices stand at
    // 2.
    enum Band { GroupBand, ProductBand, PriceBand };
    ReportDescription d;
    d.title = s("거래처 품목별 최근 단가");
    d.unit = QStringLiteral("ReportProduct10");
    d.bands = {GridBand(s("품목분류"), true, QStringLiteral("band0")), GridBand(s("품목"), true, QStringLiteral("band1")),
               GridBand(s("최근 단가"), true, QStringLiteral("band2"))};
    d.detailLayout = false;

    std::vector<GridColumn> c;
    c.push_back(detail::column("cxGrid1TV1pb_code", s("코드"), GroupBand, 50));
    c.push_back(detail::column("cxGrid1TV1pb_name", s("분류명"), GroupBand, 115));
    c.push_back(detail::column("cxGrid1TV1prcode", s("코드"), ProductBand, 50));
    GridColumn name = detail::column("cxGrid1TV1pummyung", s("품명"), ProductBand, 120);
    name.footer = name.group = detail::kCount;
    c.push_back(name);
    c.push_back(detail::column("cxGrid1TV1gukuk", s("규격"), ProductBand, 120));
    c.push_back(detail::column("cxGrid1TV1danwi", s("단위"), ProductBand, 40));
    addLineColumns(c, PriceBand, 90, decimals);
    // The grouping key of "소계 품목분류", in no band; the user may place it in one.
    GridColumn group = detail::hiddenColumn("cxGrid1TV1productgroup", s("품목분류"), false);
    group.customizable = true;
    c.push_back(group);
    c.push_back(detail::hiddenColumn("cxGrid1TV1no", QStringLiteral("no"), true));
    d.columns = std::move(c);

    std::vector<CellRule> r;
    for (const auto &[field, source] :
         {std::pair{"cxGrid1TV1pb_code", "pb_code"}, std::pair{"cxGrid1TV1pb_name", "pb_name"},
          std::pair{"cxGrid1TV1prcode", "ch_pr_code"}, std::pair{"cxGrid1TV1pummyung", "ch_pr_pummyung"},
          std::pair{"cxGrid1TV1gukuk", "ch_pr_gukuk"}, std::pair{"cxGrid1TV1danwi", "ch_pr_danwi"}})
        r.push_back(cells::copy(QString::fromLatin1(field), QString::fromLatin1(source)));
    addLineCells(r);
    // The subtotal menu below groups by this joined text of group code and name. For a product
    // without a group, neither source has a value.
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1productgroup"), {QStringLiteral("pb_code"), QStringLiteral("pb_name")}));
    d.cells = std::move(r);

    d.groupLinked = detail::names({"cxGrid1TV1date", "cxGrid1TV1gubun", "cxGrid1TV1pb_code", "cxGrid1TV1pb_name",
                                   "cxGrid1TV1prcode", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi",
                                   "cxGrid1TV1productgroup"});
    d.subtotals = {SubtotalMenu{QStringLiteral("btn_productgroup"), s("품목분류"), QString(),
                                {{QStringLiteral("ac_GroupProductGroup"), s("소계 품목분류"),
                                  QStringLiteral("cxGrid1TV1productgroup"), {}, {}}}}};

    ItemReport item;
    item.kind = ItemKind::Customer;
    // Must equal the placeholder :cu_no of productQuery.
    item.param = QStringLiteral("cu_no");
    item.modeCaptions = {s("거래처명으로"), s("이름으로"), s("전화번호로"), s("주소로"), s("코드로")};
    item.languageSetting = QStringLiteral("ki_cu_language");
    item.noItemMessage = s("조회할 거래처가 선택되어있지 않습니다. 먼저 거래처를 찾아 선택한뒤 조회하세요.");
    d.item = item;
    // The captions differ from those of the product window, but the letters A and B are the same;
    // in the rows, latestPriceKindLabel still writes "매출" and "매입".
    d.criteria = {Criterion{kCriterion, s("구분"), {s("출고"), s("입고")}, {QStringLiteral("A"), QStringLiteral("B")}}};
    return d;
}

} // namespace

// Translates the stored kind letter into the text of the "구분" column. The comparison is exact, so
// a lower-case letter, an empty text or any other value gives an empty label.
QString latestPriceKindLabel(QStringView kind)
{
    if (kind == QLatin1String("A"))
        return s("매출");
    if (kind == QLatin1String("D"))
        return s("반입");
    if (kind == QLatin1String("B"))
        return s("매입");
    if (kind == QLatin1String("C"))
        return s("반출");
    return {};
}

// Picks the statement by the item searched for and appends the order of the rows it yields, so
// Product leads to customer columns. Products sorted by name are sorted by size as well, which
// keeps the sizes of one name in order. Any other ListOrder adds no order clause and leaves the
// sequence to the database.
QString latestPriceQuery(LatestPriceItem item, app::ListOrder order)
{
    const bool product = item == LatestPriceItem::Product;
    QString sql = product ? customerQuery() : productQuery();
    if (order == app::ListOrder::ByCode)
        sql += product ? QStringLiteral(" order by m.ch_cucode") : QStringLiteral(" order by m.ch_pr_code");
    else if (order == app::ListOrder::ByName)
        sql += product ? QStringLiteral(" order by m.ch_cunick") : QStringLiteral(" order by m.ch_pr_pummyung, m.ch_pr_gukuk");
    return sql;
}

// Runs the statement with values from the request. The key's parameter name has to follow the
// item, because customerQuery knows :pr_no and productQuery :cu_no. request.kind is compared with
// ch_gbcode_first, so it must be the letter, such as "A", and not the caption.
db::RowSet readLatestPrices(db::Database &db, const LatestPriceRequest &request)
{
    const QString key = request.item == LatestPriceItem::Product ? QStringLiteral("pr_no") : QStringLiteral("cu_no");
    return db::readRows(db, latestPriceQuery(request.item, request.order),
                        {{key, request.key},
                         {kCriterion, request.kind},
                         {QStringLiteral("startdate"), request.start},
                         {QStringLiteral("enddate"), request.end}});
}

// Completes either layout with what both share. The decimals and the order are worked into the
// summary formats and the query here, so a later change of these settings does not alter a
// description already built.
ReportDescription latestPriceDescription(LatestPriceItem item, const QString &priceDecimals, app::ListOrder order)
{
    ReportDescription d = item == LatestPriceItem::Product ? customerDescription(priceDecimals)
                                                            : productDescription(priceDecimals);
    d.viewRight = QStringLiteral("da_rptrecentprice");
    d.printRight = QStringLiteral("da_rptrecentprice_p");
    d.query = latestPriceQuery(item, order);
    d.numbers = kNumbers;
    d.groupEmptyName = QStringLiteral("ac_GroupEmpty");
    // Relies on both layout functions having set d.item; a new layout has to do so before this
    // line dereferences it.
    d.item->firstFocus = kCriterion;
    return d;
}

// ---- the windows ----

TLatestPriceReport_f::TLatestPriceReport_f(LatestPriceItem item, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                           const QDate &nowdate, QWidget *parent)
    : TReportFrame_f(latestPriceDescription(item, dm.setting(QStringLiteral("ki_sosu_dan")),
                                            app::Settings(dm.InfoData1).listOrder()),
                     dm, folder, nowdate, parent),
      cmb_gubun(criteria.at(kCriterion)), item_(item)
{
    // The kind box leads the criteria bar, before the item's search box.
    if (auto *box = qobject_cast<QGroupBox *>(cmb_gubun->parentWidget())) {
        // removeWidget takes the box out of the layout without deleting it, so the same widget can
        // be inserted again at the front.
        criteriaBar->removeWidget(box);
        criteriaBar->insertWidget(0, box);
    }
    // Moving a widget within a layout does not change the tab order, so it is set separately. A
    // window may have no item pane, hence the test.
    if (itemPane)
        QWidget::setTabOrder(cmb_gubun, itemPane->edt_find);
    // Makes the group summaries of the unit price visible beneath each group.
    cxGrid1TV1->setGroupFootersVisible(true);

}

void TLatestPriceReport_f::showEvent(QShowEvent *event)
{
    // The frame's handler runs first, so the selection below is made on top of whatever it sets
    // up.
    TReportFrame_f::showEvent(event);
    // Qt sends a show event each time the window appears again. The flag limits the reset to the
    // first one, so a kind chosen by the user survives hiding and showing.
    if (!shownOnce_) {
        shownOnce_ = true;
        cmb_gubun->setCurrentIndex(0);
    }
}

// Builds the heading of the printout from the current state of the boxes: the kind's caption, the
// focused item's line and the period. Without a focused item the middle line is left out, giving
// two lines instead of three.
QString TLatestPriceReport_f::printTitle() const
{
    QStringList lines{s("구분 : ") + cmb_gubun->currentText()};
    if (const ItemCard *card = focusedItem())
        lines << itemTitleLine(description().item->kind, *card);
    lines << s("기간 : ") + text::dateText(startdate->date()) + QStringLiteral(" ~ ") + text::dateText(enddate->date());
    return lines.join(QLatin1Char('\n'));
}

TReportProduct9_f::TReportProduct9_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent)
    : TLatestPriceReport_f(LatestPriceItem::Product, dm, folder, nowdate, parent)
{
    // The object name is the class name without its leading T; the registration below uses the
    // full class name.
    setObjectName(QStringLiteral("ReportProduct9_f"));
}

TReportProduct10_f::TReportProduct10_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent)
    : TLatestPriceReport_f(LatestPriceItem::Customer, dm, folder, nowdate, parent)
{
    setObjectName(QStringLiteral("ReportProduct10_f"));
}

// Makes both windows available under their class names. The lambdas run when a window is
// requested, so the date is the one the main window holds at that moment and not at registration.
// No parent is passed, and each call returns a new window.
void registerLatestPriceWindows()
{
    app::registerWindow(QStringLiteral("TReportProduct9_f"), [](app::Tmain_f &m) {
        return new TReportProduct9_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
    app::registerWindow(QStringLiteral("TReportProduct10_f"), [](app::Tmain_f &m) {
        return new TReportProduct10_f(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace kovantu::reports
