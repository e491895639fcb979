/*
 * Shows, for the products that pass the pr_inout filter, the stock, the shortage against the
 * safety stock and the quantity to order, with their values at a chosen cost. readRows fixes the
 * choices of the window in run_ and returns the job that runs the query and, with the moving
 * average, prepares walks_. The row rule in the description then calls workOut, which takes run_
 * and walks_ as readRows left them and writes seven figures per row through orderFigures. The
 * grid's cells pick these figures up by name.
 */
#include "reports/profit/expectedorder.h"

#include "app/dbmdl.h"
#include "app/smallwindows.h"
#include "app/windowread.h"
#include "platform/text/datetext.h"
#include "reports/details/detailparts.h"
#include "reports/summaries/inventory.h"

#include <QComboBox>
#include <QDateEdit>

namespace kovantu::reports {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using detail::kCount;
using detail::kSum;
using detail::s;
using text::dateText;

// With stock 3, safety 10, sales 5 and cost 100 the shortage is 7 and the order 12, worth 300 in
// stock, 700 in shortage and 1200 in order. A negative stock adds to the shortage: −2 against a
// safety stock of 0 gives 2.
OrderFigures orderFigures(double stock, double safety, double sales, double cost)
{
    OrderFigures f;
    f.stock = stock;
    f.cost = cost;
    // Stock equal to the safety stock counts as enough. The order then keeps its initial value
    // however much was sold, because sales are added only on top of a shortage.
    if (safety > stock) {
        f.shortage = safety - stock;
        f.order = f.shortage + sales;
    }
    // Without a cost the money figures keep their initial values; multiplying a negative stock by
    // 0 would give a negative zero.
    if (cost != 0) {
        f.value = stock * cost;
        f.shortageValue = f.shortage * cost;
        f.orderValue = f.order * cost;
    }
    return f;
}

namespace {

using Self = std::shared_ptr<TReportFrame_f *>;

// The alias p has to be the one inventorySql gives the product table, since this text becomes part
// of its statement.
const QString kOnSale = QStringLiteral("p.pr_inout = 'I'");

// A summed column gets its total in both the footer and the group rows, with negative totals in
// red. The unit price is added without this, as a total of prices says nothing.
GridColumn number(const char *field, const QString &caption, int band, bool summed)
{
    GridColumn c = detail::column(field, caption, band, 75, ColumnKind::Number);
    if (summed) {
        c.footer = c.group = kSum;
        c.negativeSummaryRed = true;
    }
    return c;
}

ReportDescription expectedOrderDescription(const Self &self)
{
    ReportDescription d;
    d.title = s("품목별 예상 발주량");
    d.unit = QStringLiteral("ReportProduct8");
    d.viewRight = QStringLiteral("da_rptproduct");
    d.printRight = QStringLiteral("da_rptproduct_p");
    d.detailLayout = false;
    // The start follows the program's working date and the end the computer's clock: a working
    // date of 15 March starts the period on 1 March.
    d.defaultPeriod = [](const QDate &nowdate) {
        return app::DateRange{QDate(nowdate.year(), nowdate.month(), 1), QDate::currentDate()};
    };
    // The order of the items matters: movingAverage tests for index 1, and costOptions casts the
    // tax box's index straight to TaxChoice.
    d.criteria = {{QStringLiteral("cmb_cost"), s("원가"), {s("등록단가"), s("이동평균")}, {}, true},
                  {QStringLiteral("cmb_tax"), s("세액"), taxChoiceItems(), {}, true}};
    // The band numbers given to the columns below, 0 to 6, are positions in this list.
    d.bands = {GridBand(s("품목 분류"), true, QStringLiteral("band0")), GridBand(s("품목"), true, QStringLiteral("band1")),
               GridBand(s("현재고"), true, QStringLiteral("band2")),    GridBand(s("적정 재고"), true, QStringLiteral("band3")),
               GridBand(s("부족 재고"), true, QStringLiteral("band4")), GridBand(s("매출"), true, QStringLiteral("band5")),
               GridBand(s("예상 발주"), true, QStringLiteral("band6"))};
    std::vector<GridColumn> &c = d.columns;
    c.push_back(detail::column("cxGrid1TV1pb_code", s("코드"), 0, 50));
    c.push_back(detail::column("cxGrid1TV1pb_name", s("분류명"), 0, 90));
    c.push_back(detail::column("cxGrid1TV1code", s("코드"), 1, 60));
    GridColumn name = detail::column("cxGrid1TV1pummyung", s("품명"), 1, 120);
    name.footer = name.group = kCount;
    c.push_back(name);
    c.push_back(detail::column("cxGrid1TV1gukuk", s("규격"), 1, 80));
    c.push_back(detail::column("cxGrid1TV1danwi", s("단위"), 1, 40));
    c.push_back(number("cxGrid1TV1presentqty", s("수량"), 2, true));
    c.push_back(number("cxGrid1TV1PresentUnitPrice", s("단가"), 2, false));
    c.push_back(number("cxGrid1TV1presentmoney", s("재고액"), 2, true));
    c.push_back(number("cxGrid1TV1safeqty", s("수량"), 3, true));
    c.push_back(number("cxGrid1TV1lessqty", s("수량"), 4, true));
    c.push_back(number("cxGrid1TV1lessmoney", s("금액"), 4, true));
    c.push_back(number("cxGrid1TV1mc", s("수량"), 5, true));
    c.push_back(number("cxGrid1TV1expectationqty", s("수량"), 6, true));
    c.push_back(number("cxGrid1TV1expectationmoney", s("금액"), 6, true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1productgroup", s("품목분류"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1pbno", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1prno", QString(), true));
    d.rowKey = QStringLiteral("cxGrid1TV1prno");
    d.groupLinked = detail::names({"cxGrid1TV1pb_code", "cxGrid1TV1pb_name", "cxGrid1TV1code", "cxGrid1TV1pummyung",
                                   "cxGrid1TV1gukuk", "cxGrid1TV1danwi", "cxGrid1TV1productgroup"});
    for (const char *q : {"cxGrid1TV1presentqty", "cxGrid1TV1safeqty", "cxGrid1TV1lessqty", "cxGrid1TV1mc",
                          "cxGrid1TV1expectationqty"})
        d.numbers[QString::fromLatin1(q)] = NumberRule::Quantity;
    d.numbers[QStringLiteral("cxGrid1TV1PresentUnitPrice")] = NumberRule::UnitPrice;
    for (const char *a : {"cxGrid1TV1presentmoney", "cxGrid1TV1lessmoney", "cxGrid1TV1expectationmoney"})
        d.numbers[QString::fromLatin1(a)] = NumberRule::Amount;
    d.signStyled = detail::names({"cxGrid1TV1presentqty", "cxGrid1TV1presentmoney"});
    d.zeroNo = {{QStringLiteral("cxGrid1TV1pbno"), detail::names({"cxGrid1TV1pb_code", "cxGrid1TV1pb_name"})},
                {QStringLiteral("cxGrid1TV1prno"),
                 detail::names({"cxGrid1TV1code", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi"})}};

    const std::pair<const char *, const char *> copies[] = {
        {"cxGrid1TV1pb_code", "pb_code"}, {"cxGrid1TV1pb_name", "pb_name"},   {"cxGrid1TV1code", "pr_code"},
        {"cxGrid1TV1pummyung", "pr_pummyung"}, {"cxGrid1TV1gukuk", "pr_gukuk"}, {"cxGrid1TV1danwi", "pr_danwi"}};
    for (const auto &[field, source] : copies)
        d.cells.push_back(cells::copy(QString::fromLatin1(field), QString::fromLatin1(source)));
    // The safety stock and the period's sales are shown as read. workOut takes the same two
    // columns as input for the shortage and the order.
    d.cells.push_back(cells::number(QStringLiteral("cxGrid1TV1safeqty"), QStringLiteral("pr_safesu")));
    d.cells.push_back(cells::number(QStringLiteral("cxGrid1TV1mc"), QStringLiteral("period_mcsu")));
    RowRule rule;
    // The order is a contract with workOut, which writes its figures by position, and with the
    // column names in outs below.
    rule.outputs = {QStringLiteral("qty"),  QStringLiteral("cost"),     QStringLiteral("value"),     QStringLiteral("less"),
                    QStringLiteral("lessmoney"), QStringLiteral("order"), QStringLiteral("ordermoney")};
    const char *outs[] = {"cxGrid1TV1presentqty", "cxGrid1TV1PresentUnitPrice", "cxGrid1TV1presentmoney",
                          "cxGrid1TV1lessqty",    "cxGrid1TV1lessmoney",        "cxGrid1TV1expectationqty",
                          "cxGrid1TV1expectationmoney"};
    // The leading '=' marks a source as an output of the row rule rather than a column of the
    // query. The 7 is also the row width workOut uses, so another output means changing both.
    for (int i = 0; i < 7; ++i)
        d.cells.push_back({QString::fromLatin1(outs[i]), {QLatin1Char('=') + rule.outputs.at(i)}, {}});
    d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1productgroup"), {QStringLiteral("pb_code"), QStringLiteral("pb_name")}));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1pbno"), QStringLiteral("pb_no")));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1prno"), QStringLiteral("pr_no")));
    rule.make = [self](db::Database &db, const db::RowSet &rows, std::vector<double> &out) {
        // The downcast holds because the constructor of TReportProduct8_f is what fills this
        // holder. There is no test for null, so the rule must not run before that.
        static_cast<TReportProduct8_f *>(*self)->workOut(db, rows, out);
    };
    d.rowRule = rule;

    d.groupEmptyName = QStringLiteral("ac_GroupEmpty");
    d.subtotals = {{QStringLiteral("btn_productgroup"), s("품목분류"), QString(),
                    {SubtotalAction{QStringLiteral("ac_GroupProductGroup"), s("소계 품목분류"),
                                    QStringLiteral("cxGrid1TV1productgroup"), {}, {}}},
                    s("소계 품목분류")}};
    // The cost and tax texts are read from the boxes when the title is made, while the dates are
    // handed in by the caller.
    d.reportTitle = [self](const QString &start, const QString &end) {
        TReportFrame_f *w = *self;
        const auto text = [w](const char *name) { return w->criteria.at(QString::fromLatin1(name))->currentText(); };
        return s("원가 : ") + text("cmb_cost") + s(", 세액 : ") + text("cmb_tax") + QLatin1Char('\r') + s("기간 : ") + start +
               QStringLiteral(" ~ ") + end;
    };
    return d;
}

} // namespace

QString expectedOrderSql(bool movingAverage)
{
    return inventorySql(movingAverage, kOnSale);
}


// Creates the holder first, because the description passed to the base class already captures it;
// the private constructor fills it once the base is built.
TReportProduct8_f::TReportProduct8_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent)
    : TReportProduct8_f(dm, folder, nowdate, parent, std::make_shared<TReportFrame_f *>(nullptr))
{
}

TReportProduct8_f::TReportProduct8_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent, std::shared_ptr<TReportFrame_f *> self)
    : TReportFrame_f(expectedOrderDescription(self), dm, folder, nowdate, parent)
{
    *self = this;
    setObjectName(QStringLiteral("TReportProduct8_f"));
    cmb_cost = criteria.at(QStringLiteral("cmb_cost"));
    cmb_tax = criteria.at(QStringLiteral("cmb_tax"));
}

// A box without a selection has index −1 and so counts as the registered price.
bool TReportProduct8_f::movingAverage() const
{
    return cmb_cost->currentIndex() == 1;
}

CostOptions TReportProduct8_f::costOptions() const
{
    CostOptions o;
    // max turns the −1 of an empty selection into the first tax choice, so the cast gets no
    // negative value.
    o.tax = TaxChoice(std::max(0, cmb_tax->currentIndex()));
    o.limitSpan = 365;
    // Rounded as everywhere else the walk tests the stock: a floating residue just above 0 after
    // a purchase would otherwise divide the value by it.
    const QString decimals = dm_.setting(QStringLiteral("ki_sosu_su"));
    // Accepts exactly one digit from 0 to 3: "2" gives 2, while an empty text, "4" or "10" gives
    // 0.
    o.quantityDecimals = decimals.size() == 1 && decimals.at(0) >= u'0' && decimals.at(0) <= u'3' ? decimals.toInt() : 0;
    return o;
}

RowRead TReportProduct8_f::readRows()
{
    // A reversed period runs no query. The job drops the walks of the previous read and returns a
    // row set without rows, for which workOut leaves at once.
    if (startdate->date() > enddate->date())
        return [this](db::Database &) {
            walks_ = CostWalks();
            return db::RowSet();
        };
    // Taken once per read, so that changing a box while it runs can't mix two cost methods. The
    // job gets its own copy, and workOut reads the member.
    run_ = {costOptions(), movingAverage(), startdate->date(), enddate->date()};
    db::Params p{{QStringLiteral("startdate"), dateText(run_.start)}, {QStringLiteral("enddate"), dateText(run_.end)}};
    // These two are added just for the registered price, where the closing stock comes from the
    // query's endsu column instead of a walk.
    if (!run_.moving) {
        p.emplace_back(QStringLiteral("linedate"), dateText(run_.end));
        p.emplace_back(QStringLiteral("editdate"), dateText(run_.end));
    }
    // The walks are the read's own: a 조회 over this one waits for it to let go first.
    return [this, run = run_, sql = expectedOrderSql(run_.moving), p](db::Database &db) {
        return readRowsWithWalks(db, walks_, run.options, run.moving, run.start, run.end, sql, p);
    };
}

// Stopping has to happen here and not in the base class: run_ and walks_ are members of this class
// and are destroyed before the base destructor runs.
TReportProduct8_f::~TReportProduct8_f()
{
    viewRead()->stop(); // the walk reads run_
}

// Expects out to have room for seven numbers per row. It does no query of its own: the movements
// were loaded with the rows, which is why the database parameter has no name.
void TReportProduct8_f::workOut(db::Database &, const db::RowSet &rows, std::vector<double> &out) const
{
    // An empty result may have no columns either, so the look-ups below are skipped.
    if (rows.rowCount() == 0)
        return;
    const auto col = [&](const char *name) { return rows.columnIndex(QLatin1String(name)); };
    const int no = col("pr_no"), su = col("pr_su"), safe = col("pr_safesu"), base = col("pr_baseprice"),
              inprice = col("pr_inprice"), tex = col("pr_tex"), mc = col("period_mcsu");
    const CostOptions options = run_.options;
    const bool moving = run_.moving;
    app::GaugeScope gauge(rows.rowCount());
    // Looked up just for the registered price; with the moving average the −1 is not used, as the
    // stock comes from the walk.
    const int endsu = moving ? -1 : col("endsu");
    for (int r = 0; r < rows.rowCount(); ++r) {
        double stock = 0, cost = 0;
        if (moving) {
            // The walk starts from the product's own opening quantity, base price and tax type and
            // goes through its movements. Quantity and cost both come from the state it returns,
            // so they belong together.
            OpeningSums o;
            o.su = rows.real(r, su);
            o.baseprice = rows.real(r, base);
            o.tex = rows.string(r, tex);
            const qint64 product = rows.integer(r, no);
            MovingAverageCost walk = walks_.start(product, o);
            const StockCost state = walks_.movements().walk(walk, product);
            stock = state.quantity;
            cost = state.cost;
        } else {
            stock = rows.real(r, endsu);
            // The registered purchase price is converted by the product's tax type and the chosen
            // tax option before it values the stock.
            cost = ConvertPriceByTaxType(rows.real(r, inprice), rows.text(r, tex), options.tax);
        }
        const OrderFigures f = orderFigures(stock, rows.real(r, safe), rows.real(r, mc), cost);
        // Rows lie one after another, seven numbers wide: row 2 starts at 14 and its order
        // quantity is at 19. The cast comes before the multiplication so that the offset is
        // computed in size_t and not in int.
        double *v = out.data() + size_t(r) * 7;
        v[0] = f.stock;
        v[1] = f.cost;
        v[2] = f.value;
        v[3] = f.shortage;
        v[4] = f.shortageValue;
        v[5] = f.order;
        v[6] = f.orderValue;
        gauge.advance(r + 1);
    }
}

} // namespace kovantu::reports
