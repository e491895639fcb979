/*
 * Builds the stock-by-product report window: opening stock, the period's movements, closing stock
 * with its cost and value, and the gap to the safety stock. A description handed to the frame
 * holds the columns, filters, cell sources and row rule. readRows fixes the chosen settings in
 * run_ and returns the function that does the query. workOut then turns the fetched rows into six
 * figures a row, which the stock filter and the cells take up. Quantity and cost come either from
 * the statement's own columns or from the moving-average walks in walks_.
 */
#include "reports/summaries/inventory.h"


#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/windowread.h"
#include "masters/products/productfind.h"
#include "platform/text/datetext.h"
#include "reports/details/detailparts.h"
#include "stock/stockcount.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kovantu::reports {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using detail::kCount;
using detail::kSum;
using detail::s;
using text::dateText;

// An item's position is its meaning: rule.keep in inventoryDescription switches on the combo's
// index, not on the text, so reordering items here needs the same change there.
QStringList stockFilterItems()
{
    return {s("모두"),
            s("재고가 0 인 품목만"),
            s("재고가 + 인 품목만"),
            s("재고가 - 인 품목만"),
            s("재고가 0 이 아닌(+ 또는 - 인) 품목만"),
            s("재고가 0 또는 + 인 품목만"),
            s("재고가 0 또는 - 인 품목만")};
}

// Money value of the gap to the safety stock, negative when short: 3 in stock, safety 10 and cost
// 500 give (3 - 10) * 500 = -3500. A quantity or cost of 0 gives 0 whatever the safety figure.
double shortageValue(double quantity, double safety, double cost)
{
    return quantity != 0 && cost != 0 ? (quantity - safety) * cost : 0.0;
}

namespace {

using Self = std::shared_ptr<TReportFrame_f *>;

// Offsets of the figures within one row's slice of the output array. The order must match
// rule.outputs, which names the same slots for the cells; kOutputs, coming last, is the row width.
enum Out { Qty, Cost, Value, Last, Less, LessMoney, kOutputs };

} // namespace

// Puts one conditional sum per entry over a union of maechul lines, product edits (given kind 'Z')
// and one zero line per product, so that a product without movements still comes out. An entry's
// when and value see the union's aliases g, d, q, gum and sm, while lines and edits sit inside the
// branches and must use the tables' own column names.
QString productSumsSql(const std::vector<ProductSum> &sums, const QString &lines, const QString &edits)
{
    QStringList columns;
    for (const ProductSum &sum : sums) {
        QStringList kinds;
        // Each character is a kind of its own: "AC" becomes 'A','C' in the list. Empty kinds would
        // leave in (), which is not valid SQL.
        for (QChar k : sum.kinds)
            kinds << QLatin1Char('\'') + k + QLatin1Char('\'');
        columns << QStringLiteral("sum(case when g in (%1) and %2 then %3 else 0 end) %4")
                       .arg(kinds.join(QLatin1Char(',')), sum.when, sum.value, sum.name);
    }
    // One arg call replaces the markers in a single pass; chained calls would also look for
    // markers in text already inserted.
    return QStringLiteral("select k, %1 from (select ch_pr_no k, ch_gbcode_first g, ch_date d, coalesce(ch_salesu, 0) q,"
                          " coalesce(ch_salegum, 0) gum, coalesce(ch_salesum, 0) sm from maechul where %2"
                          " union all select pe_pr_no, 'Z', pe_date, coalesce(pe_su, 0), 0, 0 from product_edit where %3"
                          " union all select pr_no, '', '', 0, 0, 0 from product) u group by k")
        .arg(columns.join(QLatin1String(", ")), lines, edits);
}

namespace {

// A summed column totals in the footer and the group rows, with negative totals in red. Unit price
// and safety stock pass false and get no total.
GridColumn number(const char *field, const QString &caption, int band, bool summed)
{
    GridColumn c = detail::column(field, caption, band, 75, ColumnKind::Number);
    if (summed) {
        c.footer = c.group = kSum;
        c.negativeSummaryRed = true;
    }
    return c;
}

// Finds the combo through self at call time. The description is built before the window, so its
// lambdas hold this shared slot and must not run until the constructor has filled it; before that
// *self is null.
int combo(const Self &self, const char *name)
{
    return (*self)->criteria.at(QString::fromLatin1(name))->currentIndex();
}

} // namespace

// dm is captured by reference and must outlive the returned range; folder is copied. onSaleOnly
// narrows just the first and last code queries, so a caller passing true has to put the same
// pr_inout condition into its own row statement, as kProductCondition does.
CodeRange productCodeRange(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QString &startTag,
                           const QString &endTag, const QString &pickClass, bool onSaleOnly)
{
    CodeRange range;
    range.caption = s("품목");
    range.startEdit = QStringLiteral("startproduct");
    range.endEdit = QStringLiteral("endproduct");
    range.startTag = startTag;
    range.endTag = endTag;
    range.pickClass = pickClass;
    const QString where = onSaleOnly ? QStringLiteral(" where pr_inout = 'I'") : QString();
    range.firstSql = QStringLiteral("select first 1 pr_code, pr_pummyung from product%1 order by pr_code").arg(where);
    range.lastSql = QStringLiteral("select first 1 pr_code, pr_pummyung from product%1 order by pr_code desc").arg(where);
    range.openPicker = [&dm, folder](QWidget *window, const QString &tag, const QString &text) {
        app::callerTags.ProductFindCaller = tag;
        app::TProductFind_f picker(dm, folder, window);
        picker.edt_find->setText(text);
        picker.exec();
    };
    return range;
}

namespace {

// Runs as an argument to the base constructor, so whatever needs the window goes into a lambda
// over self. Field names tie the parts together: a column must be spelt the same in columns,
// numbers, signStyled and cells.
ReportDescription inventoryDescription(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const Self &self)
{
    ReportDescription d;
    d.title = s("품목별 재고");
    d.unit = QStringLiteral("PresentInventory");
    d.viewRight = QStringLiteral("da_rptproduct");
    d.printRight = QStringLiteral("da_rptproduct_p");
    d.detailLayout = false;
    // Opens on the first of nowdate's month and closes on the machine's current date: a nowdate of
    // 15 March opens the period on 1 March.
    d.defaultPeriod = [](const QDate &nowdate) {
        return app::DateRange{QDate(nowdate.year(), nowdate.month(), 1), QDate::currentDate()};
    };
    d.criteria = {{QStringLiteral("cmb_cost"), s("원가"), {s("등록단가"), s("이동평균")}, {}, true},
                  {QStringLiteral("cmb_tax"), s("세액"), taxChoiceItems(), {}, true},
                  {QStringLiteral("cmb_jango"), s("재고"), stockFilterItems(), {}, true}};
    // The columns below refer to these bands by position, 0 to 6, so a band inserted in the middle
    // shifts the band number of the columns after it.
    d.bands = {GridBand(s("품목 분류"), true, QStringLiteral("band0")), GridBand(s("품목"), true, QStringLiteral("band1")),
               GridBand(s("이전 재고"), true, QStringLiteral("band2")), GridBand(s("기간 내 입출고"), true, QStringLiteral("band3")),
               GridBand(s("현재고"), true, QStringLiteral("band4")), GridBand(s("적정 재고"), true, QStringLiteral("band5")),
               GridBand(s("과부족 재고"), true, QStringLiteral("band6"))};
    std::vector<GridColumn> &c = d.columns;
    c.push_back(detail::column("cxGrid1TV1pb_code", s("코드"), 0, 50));
    c.push_back(detail::column("cxGrid1TV1pb_name", s("분류명"), 0, 90));
    c.push_back(detail::column("cxGrid1TV1code", s("코드"), 1, 60));
    GridColumn name = detail::column("cxGrid1TV1pummyung", s("품명"), 1, 120);
    name.footer = name.group = kCount;
    c.push_back(name);
    c.push_back(detail::column("cxGrid1TV1gukuk", s("규격"), 1, 80));
    c.push_back(detail::column("cxGrid1TV1danwi", s("단위"), 1, 40));
    c.push_back(number("cxGrid1TV1lastinventory", s("수량"), 2, true));
    c.push_back(number("cxGrid1TV1mi", s("매입"), 3, true));
    c.push_back(number("cxGrid1TV1mc", s("매출"), 3, true));
    c.push_back(number("cxGrid1TV1bi", s("반품입고"), 3, true));
    c.push_back(number("cxGrid1TV1bc", s("반품출고"), 3, true));
    c.push_back(number("cxGrid1TV1jj", s("조정"), 3, true));
    c.push_back(number("cxGrid1TV1presentinventory", s("수량"), 4, true));
    c.push_back(number("cxGrid1TV1PresentUnitPrice", s("단가"), 4, false));
    c.push_back(number("cxGrid1TV1presentmoney", s("재고액"), 4, true));
    c.push_back(number("cxGrid1TV1safesu", s("수량"), 5, false));
    c.push_back(number("cxGrid1TV1lessinventory", s("수량"), 6, true));
    c.push_back(number("cxGrid1TV1lessmoney", s("재고액"), 6, true));
    // The hidden columns serve as keys: productgroup is what the subtotal groups by, and prno is
    // the row key.
    c.push_back(detail::hiddenColumn("cxGrid1TV1productgroup", s("품목분류"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1pbno", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1prno", QString(), true));
    d.rowKey = QStringLiteral("cxGrid1TV1prno");
    d.groupLinked = detail::names({"cxGrid1TV1pb_code", "cxGrid1TV1pb_name", "cxGrid1TV1code", "cxGrid1TV1pummyung",
                                   "cxGrid1TV1gukuk", "cxGrid1TV1danwi", "cxGrid1TV1safesu", "cxGrid1TV1productgroup"});
    for (const char *q : {"cxGrid1TV1lastinventory", "cxGrid1TV1mi", "cxGrid1TV1mc", "cxGrid1TV1bi", "cxGrid1TV1bc",
                          "cxGrid1TV1jj", "cxGrid1TV1presentinventory", "cxGrid1TV1safesu", "cxGrid1TV1lessinventory"})
        d.numbers[QString::fromLatin1(q)] = NumberRule::Quantity;
    d.numbers[QStringLiteral("cxGrid1TV1PresentUnitPrice")] = NumberRule::UnitPrice;
    d.numbers[QStringLiteral("cxGrid1TV1presentmoney")] = NumberRule::Amount;
    d.numbers[QStringLiteral("cxGrid1TV1lessmoney")] = NumberRule::Amount;
    d.signStyled = detail::names({"cxGrid1TV1lastinventory", "cxGrid1TV1presentinventory", "cxGrid1TV1presentmoney",
                                  "cxGrid1TV1lessinventory", "cxGrid1TV1lessmoney"});
    // Ties text columns to the id they belong to. The statement turns a missing pb_no into 0, so a
    // product without a category has 0 there.
    d.zeroNo = {{QStringLiteral("cxGrid1TV1pbno"), detail::names({"cxGrid1TV1pb_code", "cxGrid1TV1pb_name"})},
                {QStringLiteral("cxGrid1TV1prno"),
                 detail::names({"cxGrid1TV1code", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi"})}};

    const std::pair<const char *, const char *> copies[] = {
        {"cxGrid1TV1pb_code", "pb_code"}, {"cxGrid1TV1pb_name", "pb_name"},   {"cxGrid1TV1code", "pr_code"},
        {"cxGrid1TV1pummyung", "pr_pummyung"}, {"cxGrid1TV1gukuk", "pr_gukuk"}, {"cxGrid1TV1danwi", "pr_danwi"}};
    for (const auto &[field, source] : copies)
        d.cells.push_back(cells::copy(QString::fromLatin1(field), QString::fromLatin1(source)));
    const std::pair<const char *, const char *> sums[] = {{"cxGrid1TV1mi", "period_misu"}, {"cxGrid1TV1mc", "period_mcsu"},
                                                          {"cxGrid1TV1bi", "period_bisu"}, {"cxGrid1TV1bc", "period_bcsu"},
                                                          {"cxGrid1TV1jj", "period_jjsu"}, {"cxGrid1TV1safesu", "pr_safesu"}};
    for (const auto &[field, source] : sums)
        d.cells.push_back(cells::number(QString::fromLatin1(field), QString::fromLatin1(source)));
    // The names after "=" are those in rule.outputs: these cells show workOut's figures, not
    // columns of the statement.
    const std::pair<const char *, const char *> outs[] = {
        {"cxGrid1TV1presentinventory", "=qty"}, {"cxGrid1TV1PresentUnitPrice", "=cost"}, {"cxGrid1TV1presentmoney", "=value"},
        {"cxGrid1TV1lastinventory", "=last"},   {"cxGrid1TV1lessinventory", "=less"},    {"cxGrid1TV1lessmoney", "=lessmoney"}};
    for (const auto &[field, source] : outs)
        d.cells.push_back({QString::fromLatin1(field), {QString::fromLatin1(source)}, {}});
    d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1productgroup"), {QStringLiteral("pb_code"), QStringLiteral("pb_name")}));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1pbno"), QStringLiteral("pb_no")));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1prno"), QStringLiteral("pr_no")));

    RowRule rule;
    rule.outputs = {QStringLiteral("qty"), QStringLiteral("cost"), QStringLiteral("value"),
                    QStringLiteral("last"), QStringLiteral("less"), QStringLiteral("lessmoney")};
    // The cast holds because this description is built only by TPresentInventory_f's constructor,
    // which puts its own this into the slot.
    rule.make = [self](db::Database &db, const db::RowSet &rows, std::vector<double> &out) {
        static_cast<TPresentInventory_f *>(*self)->workOut(db, rows, out);
    };
    // Tests the closing quantity, not the opening one, by exact comparison. A quantity of -2
    // passes items 0, 3, 4 and 6; 0 passes items 0, 1, 5 and 6. With nothing selected the index is
    // -1 and no row is kept.
    rule.keep = [self](const double *v) {
        const double q = v[Qty];
        switch (combo(self, "cmb_jango")) {
        case 0: return true;
        case 1: return q == 0;
        case 2: return q > 0;
        case 3: return q < 0;
        case 4: return q != 0;
        case 5: return q >= 0;
        case 6: return q <= 0;
        default: return false;
        }
    };
    d.rowRule = rule;
    d.groupEmptyName = QStringLiteral("ac_GroupEmpty");
    // Grouping by the joined code and name keeps apart two categories that share a name but not a
    // code.
    d.subtotals = {{QStringLiteral("btn_productgroup"), s("품목분류"), QString(),
                    {SubtotalAction{QStringLiteral("ac_GroupProductGroup"), s("소계 품목분류"),
                                    QStringLiteral("cxGrid1TV1productgroup"), {}, {}}},
                    s("소계 품목분류")}};

    d.codeRange = productCodeRange(dm, folder, QStringLiteral("PresentInventoryStart"),
                                   QStringLiteral("PresentInventoryEnd"), QStringLiteral("TPresentInventory_f"), true);
    // The period arrives as text; the rest is read from the window when the title is asked for.
    // Carriage returns part the criteria, the product range and the period.
    d.reportTitle = [self](const QString &start, const QString &end) {
        TReportFrame_f *w = *self;
        const auto text = [w](const char *name) { return w->criteria.at(QString::fromLatin1(name))->currentText(); };
        return s("원가 : ") + text("cmb_cost") + s(", 세액 : ") + text("cmb_tax") + s(", 재고 : ") + text("cmb_jango") +
               QLatin1Char('\r') + s("품목 : ") + w->startRange->text() + QStringLiteral(" ~ ") + w->endRange->text() +
               QLatin1Char('\r') + s("기간 : ") + start + QStringLiteral(" ~ ") + end;
    };
    return d;
}

// Used by inventorySql when no condition is passed, with :startcode and :endcode bound in
// readRows. A condition passed instead must also use the alias p for product.
const QString kProductCondition = QStringLiteral("p.pr_inout = 'I' and p.pr_code between :startcode and :endcode");

} // namespace

// The slot is made here because it has to reach both the description, before the base exists, and
// the private constructor's body, which fills it.
TPresentInventory_f::TPresentInventory_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                         QWidget *parent)
    : TPresentInventory_f(dm, folder, nowdate, parent, std::make_shared<TReportFrame_f *>(nullptr))
{
}

TPresentInventory_f::TPresentInventory_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                         QWidget *parent, std::shared_ptr<TReportFrame_f *> self)
    : TReportFrame_f(inventoryDescription(dm, folder, self), dm, folder, nowdate, parent)
{
    *self = this;
    setObjectName(QStringLiteral("TPresentInventory_f"));
    // The base has created these combos from the description's criteria, so the names must be the
    // ones given there.
    cmb_cost = criteria.at(QStringLiteral("cmb_cost"));
    cmb_tax = criteria.at(QStringLiteral("cmb_tax"));
    cmb_jango = criteria.at(QStringLiteral("cmb_jango"));
    lab_notice = new QLabel(s("입출고 수량은 등록된 품목의 입출고 수량이므로 삭제한 품목의 수량은 집계에서 제외됩니다."), this);
    lab_notice->setObjectName(QStringLiteral("lab_notice"));
    if (auto *top = qobject_cast<QVBoxLayout *>(layout()))
        top->insertWidget(1, lab_notice);
}

// This class's members are destroyed before the base destructor runs, so the read has to stop
// here, while run_ and walks_ still exist.
TPresentInventory_f::~TPresentInventory_f()
{
    viewRead()->stop(); // the walk reads run_
}

// Index 1 is 이동평균 in the cmb_cost items; index 0 or no selection counts as the registered price.
bool TPresentInventory_f::movingAverage() const
{
    return cmb_cost->currentIndex() == 1;
}

// No tax selection (-1) becomes choice 0, and the cast relies on the combo items following
// TaxChoice's order. Decimals are accepted only as a single digit from 0 to 3: "2" gives 2, while
// "", "4" and "10" give 0.
CostOptions TPresentInventory_f::costOptions() const
{
    CostOptions o;
    o.tax = TaxChoice(std::max(0, cmb_tax->currentIndex()));
    const QString decimals = dm_.setting(QStringLiteral("ki_sosu_su"));
    o.quantityDecimals = decimals.size() == 1 && decimals.at(0) >= u'0' && decimals.at(0) <= u'3' ? decimals.toInt() : 0;
    return o;
}

// The inner join to product drops sums whose product is gone, which is what the window's notice
// tells the user. The left join to pr_bunryu keeps products without a category. The moving form
// has no endsu column, so a reader must know which form it asked for.
QString inventorySql(bool moving, const QString &productCondition)
{
    const QString inPeriod = QStringLiteral("d between :startdate and :enddate");
    // By the captions of the columns they fill, A is sales, B purchases, C returns out, D returns
    // in and Z adjustments. The names must match the column list below and the cells.
    std::vector<ProductSum> sums = {{QStringLiteral("period_mcsu"), QStringLiteral("A"), inPeriod},
                                    {QStringLiteral("period_misu"), QStringLiteral("B"), inPeriod},
                                    {QStringLiteral("period_bcsu"), QStringLiteral("C"), inPeriod},
                                    {QStringLiteral("period_bisu"), QStringLiteral("D"), inPeriod},
                                    {QStringLiteral("period_jjsu"), QStringLiteral("Z"), inPeriod}};
    const QString columns = QStringLiteral(", s.period_mcsu, s.period_misu, s.period_bcsu, s.period_bisu, s.period_jjsu") +
                            (moving ? QString() : QStringLiteral(", st.nowsu endsu"));
    // These narrow the movements inside the union; the zero lines from product are left alone, so
    // products idle in the period stay in the report.
    const QString lines = QStringLiteral("ch_date between :startdate and :enddate"),
                  edits = QStringLiteral("pe_date between :startdate and :enddate");
    // Under the moving average the walk's own read gives the stock and the opening sums.
    // Otherwise the stock at the period end, as the stock count counts it.
    const QString join =
        moving ? QString() : QStringLiteral(" join (%1) st on st.pr_no = s.k").arg(stock::stockCountedForwardsSql());
    return QStringLiteral("select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, coalesce(p.pr_su, 0) pr_su,"
                          " coalesce(p.pr_safesu, 0) pr_safesu, coalesce(p.pr_baseprice, 0) pr_baseprice,"
                          " coalesce(p.pr_inprice, 0) pr_inprice, p.pr_tex, coalesce(b.pb_no, 0) pb_no, b.pb_code, b.pb_name%1"
                          " from (%2) s%3 join product p on p.pr_no = s.k left join pr_bunryu b on b.pb_no = p.pr_pb_no"
                          " where %4 order by p.pr_code, p.pr_no")
        .arg(columns, productSumsSql(sums, lines, edits), join,
             productCondition.isEmpty() ? kProductCondition : productCondition);
}

RowRead TPresentInventory_f::readRows()
{
    // Cost choice, tax, period and codes are taken from the window once, so a combo changed during
    // the read does not mix two settings in one result.
    run_ = {costOptions(), movingAverage(), startdate->date(), enddate->date(), StartCode, EndCode};
    db::Params p{{QStringLiteral("startdate"), dateText(run_.start)},
                 {QStringLiteral("enddate"), dateText(run_.end)},
                 {QStringLiteral("startcode"), StartCode},
                 {QStringLiteral("endcode"), EndCode}};
    // Only the registered-price statement joins the stock count, so these two are added just for
    // it. Both are the period end, the day endsu stands for.
    if (!run_.moving) {
        p.emplace_back(QStringLiteral("linedate"), dateText(run_.end));
        p.emplace_back(QStringLiteral("editdate"), dateText(run_.end));
    }
    // The walks are the read's own: a 조회 over this one waits for it to let go first.
    return [this, run = run_, sql = inventorySql(run_.moving), p](db::Database &db) {
        return readRowsWithWalks(db, walks_, run.options, run.moving, run.start, run.end, sql, p);
    };
}

// out must already have room for kOutputs values per row. Under the moving average, walks_ must
// hold the read that belongs to these same rows.
void TPresentInventory_f::workOut(db::Database &, const db::RowSet &rows, std::vector<double> &out) const
{
    const auto col = [&](const char *name) { return rows.columnIndex(QLatin1String(name)); };
    const int no = col("pr_no"), su = col("pr_su"), safe = col("pr_safesu"), base = col("pr_baseprice"),
              inprice = col("pr_inprice"), tex = col("pr_tex"), mc = col("period_mcsu"), mi = col("period_misu"),
              bc = col("period_bcsu"), bi = col("period_bisu"), jj = col("period_jjsu");
    const CostOptions options = run_.options;
    const bool moving = run_.moving;
    for (int r = 0; r < rows.rowCount(); ++r) {
        double quantity = 0, cost = 0;
        if (moving) {
            // The walk is seeded with the product's own stock, base price and tax type, then run
            // through its movements. Its end state gives both quantity and cost.
            OpeningSums o;
            o.su = rows.real(r, su);
            o.baseprice = rows.real(r, base);
            o.tex = rows.string(r, tex);
            const qint64 product = rows.integer(r, no);
            MovingAverageCost walk = walks_.start(product, o);
            const StockCost state = walks_.movements().walk(walk, product);
            quantity = state.quantity;
            cost = state.cost;
        } else {
            // endsu is looked up here and not with the columns above because only this branch's
            // statement has it.
            quantity = rows.real(r, col("endsu"));
            cost = ConvertPriceByTaxType(rows.real(r, inprice), rows.text(r, tex), options.tax);
        }
        // Row r starts at r * 6, so row 2 fills elements 12 to 17.
        double *v = out.data() + size_t(r) * kOutputs;
        v[Qty] = quantity;
        v[Cost] = cost;
        v[Value] = quantity * cost;
        // Undoes the period's movements from the closing stock: closing 10 with sales 4, purchases
        // 6 and adjustment 1 gives 10 + 4 - 6 - 1 = 7 before the period. Kind D takes the same
        // sign as sales, kind C the same as purchases.
        v[Last] = quantity + rows.real(r, mc) - rows.real(r, mi) + rows.real(r, bi) - rows.real(r, bc) - rows.real(r, jj);
        // Below zero is a shortage, above it a surplus: 3 in stock against a safety stock of 10
        // gives -7.
        v[Less] = quantity - rows.real(r, safe);
        v[LessMoney] = shortageValue(quantity, rows.real(r, safe), cost);
    }
}

} // namespace kovantu::reports
