/*
 * Shows one product's goods lines and stock adjustments over a period, with the running quantity,
 * unit cost and value after each. readRows takes the criteria from the window and returns a
 * closure that first reads the opening figures into a shared Run, then the movements in walk
 * order. The row rule calls workOut, which walks those rows from the opening and writes four
 * numbers per row; rows dated before the period are walked but not kept. The cell rules place each
 * line's figures in a band by its kind letter. The Run behind pending_ must have its opening
 * before workOut starts, and the cells take the VAT choice from runTax_, set by readShown.
 */
#include "reports/profit/stockmovement.h"

#include "app/dbmdl.h"
#include "app/windowread.h"
#include "platform/text/datetext.h"
#include "platform/text/numberformat.h"
#include "reports/details/detailparts.h"
#include "reports/details/goodsmovement.h"
#include "reports/frame/itemlist.h"
#include "stock/stockcount.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <tuple>
#include <vector>

namespace kovantu::reports {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using detail::kCount;
using detail::kSum;
using detail::s;
using text::dateText;

// A to D are the kinds of maechul lines; Z is the letter productMovementsSql gives to product_edit
// rows. Any other letter yields a null string, so the cell stays blank.
QString movementKindWord(QChar kind)
{
    switch (kind.unicode()) {
    case u'B': return s("매입");
    case u'C': return s("반출");
    case u'A': return s("매출");
    case u'D': return s("반입");
    case u'Z': return s("조정");
    default: return {};
    }
}

// Under TaxChoice::None the stored unit price is returned as it is, even for a quantity of 0. The
// other choices divide an amount by the quantity, so 0 has to leave before the division. With su
// 4, gum 1000 and sum 1100 the price is 250 for Exclusive and 275 for the remaining choice.
QVariant movementPrice(TaxChoice tax, double su, double dan, double gum, double sum)
{
    if (tax == TaxChoice::None)
        return dan;
    if (su == 0)
        return {};
    return (tax == TaxChoice::Exclusive ? gum : sum) / su;
}

// Only Exclusive takes gum; TaxChoice::None takes sum like the remaining choice. Under None the
// price comes from dan, so price times quantity need not equal this amount.
double movementAmount(TaxChoice tax, double gum, double sum)
{
    return tax == TaxChoice::Exclusive ? gum : sum;
}

// The outer text names no parameter: those that readRows binds belong to the nested stock
// statement. The join is an inner one, so a product the nested statement does not return gives no
// row at all, and readRows then leaves the opening and the fixed cost at their defaults.
QString registeredOpeningSql()
{
    return QStringLiteral("select coalesce(p.pr_inprice, 0) pr_inprice, p.pr_tex, s.nowsu from product p"
                          " join (%1) s on s.pr_no = p.pr_no")
        .arg(stock::productStockAtDateSql());
}

// Both derived tables are aggregates without a group by, so each gives exactly one row and the
// cross joins keep the product row even when nothing precedes the limit date. In that case the
// sums are null rather than 0.
QString movingOpeningSql()
{
    // Builds one conditional sum: kind A, ch_salesu and before_mcsu give "sum(case when
    // ch_gbcode_first = 'A' then coalesce(ch_salesu, 0) else 0 end) before_mcsu". The pieces are
    // pasted in as text, not bound, so they must be fixed names from the code.
    const auto kindSum = [](const char *kind, const char *value, const char *name) {
        return QStringLiteral("sum(case when ch_gbcode_first = '%1' then coalesce(%2, 0) else 0 end) %3")
            .arg(QLatin1String(kind), QLatin1String(value), QLatin1String(name));
    };
    // Quantities are summed for all four kinds, amounts for kind B alone. readRows looks the
    // columns up by these aliases, so a renamed alias has to change there too.
    const QStringList sums = {kindSum("A", "ch_salesu", "before_mcsu"), kindSum("B", "ch_salesu", "before_misu"),
                              kindSum("C", "ch_salesu", "before_bcsu"), kindSum("D", "ch_salesu", "before_bisu"),
                              kindSum("B", "ch_salegum", "before_migum"), kindSum("B", "ch_salesum", "before_misum")};
    // The limit is exclusive, while the movement read starts inclusively at the same date. A
    // movement on the limit date is therefore walked and not also counted in the opening.
    return QStringLiteral("select coalesce(p.pr_su, 0) pr_su, coalesce(p.pr_baseprice, 0) pr_baseprice, p.pr_tex,"
                          " m.before_mcsu, m.before_misu, m.before_bcsu, m.before_bisu, m.before_migum, m.before_misum,"
                          " e.before_jjsu from product p"
                          " cross join (select %1 from maechul where ch_pr_no = :prno and ch_date < :limitdate) m"
                          " cross join (select sum(coalesce(pe_su, 0)) before_jjsu from product_edit"
                          " where pe_pr_no = :prno and pe_date < :limitdate) e"
                          " where p.pr_no = :prno")
        .arg(sums.join(QLatin1String(", ")));
}

// The two halves of the union must give the same columns in the same order; an adjustment fills
// price, amounts and partner keys with 0. The rank in column 3 settles the order within one day,
// and movementsInWalkOrder reads columns 0, 1 and 3 by position, so a column inserted among them
// breaks the sort.
QString productMovementsSql()
{
    // The first eight columns are those of every walked read (movementOf).
    return QStringLiteral(
        "select m.ch_no rowno, m.ch_date d, m.ch_gbcode_first k,"
        " case m.ch_gbcode_first when 'B' then 1 when 'D' then 2 when 'A' then 3 else 4 end b_order,"
        " coalesce(m.ch_salesu, 0) su, coalesce(m.ch_saledan, 0) dan, coalesce(m.ch_salegum, 0) gum,"
        " coalesce(m.ch_salesum, 0) sm, coalesce(m.ch_cu_no, 0) cuno, m.ch_cucode cucode, m.ch_cunick cunick,"
        " coalesce(m.ch_da_no, 0) dano, m.ch_dacode dacode, m.ch_daname daname"
        " from maechul m where m.ch_pr_no = :prno and m.ch_gbcode_first in ('A', 'B', 'C', 'D')"
        " and m.ch_date >= :fromdate and m.ch_date <= :enddate"
        " union all select e.pe_no, e.pe_date, 'Z', 5, coalesce(e.pe_su, 0), 0, 0, 0, 0, '-', '-', 0, '-', '-'"
        " from product_edit e where e.pe_pr_no = :prno and e.pe_date >= :fromdate and e.pe_date <= :enddate");
}

// Sorts small keys rather than the rows themselves, then has the row set rearranged once. A sale
// with key 7 read before a purchase with key 9 of the same day gives (day, 3, 7, 0) and (day, 1,
// 9, 1), so the purchase is walked first.
db::RowSet movementsInWalkOrder(db::RowSet rows)
{
    // Sorted here, not by the engine: its sort carries every row at the full width of the
    // customer and employee texts, and the lines mostly come in date order already.
    const int n = rows.rowCount();
    // The fourth element is the row's place in the read. It leads back to the row after sorting
    // and also breaks ties, so rows with equal date, rank and key keep the order they were read
    // in.
    std::vector<std::tuple<int, qint64, qint64, int>> order(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        order[size_t(r)] = {ProductMovements::dayNumber(rows.text(r, 1)), rows.integer(r, 3), rows.integer(r, 0), r};
    // An empty or single-row read counts as sorted too and goes back unchanged.
    if (std::is_sorted(order.begin(), order.end()))
        return rows;
    std::sort(order.begin(), order.end());
    // Entry i names the old row that goes to place i: two rows that have to swap give {1, 0}.
    std::vector<int> rowsInOrder(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        rowsInOrder[size_t(r)] = std::get<3>(order[size_t(r)]);
    return rows.reordered(rowsInOrder);
}

namespace {

using Self = std::shared_ptr<TReportFrame_f *>;

// Positions of the numbers workOut writes for a row, in the same order as the row rule's outputs.
// kOutputs is their count, 4, and serves as the stride: row 2 starts at index 8.
enum Out { Qty, Cost, Value, Shown, kOutputs };

// Pass summed only for figures that add up over the rows. Unit prices and the running stock
// columns pass false, because a total of them would mean nothing.
GridColumn number(const char *field, const QString &caption, int band, bool summed)
{
    GridColumn c = detail::column(field, caption, band, 75, ColumnKind::Number);
    if (summed) {
        c.footer = kSum;
        c.negativeSummaryRed = true;
    }
    return c;
}

// A cell of one band: the line's figure on rows of the band's kinds, empty on every other row so
// that neither the print nor the export shows a stray 0.
enum class Figure { Quantity, Price, Amount };
// The returned rule asks the window for its VAT choice each time a cell is made. The figures thus
// follow the choice of the run on show, not what the combo box says at that moment.
CellRule bandCell(const char *field, const QString &kinds, Figure figure, const Self &self)
{
    CellRule c;
    c.field = QString::fromLatin1(field);
    // This order fixes the positions in col: 0 is the kind, 1 the quantity, 2 the unit price, 3
    // and 4 the two amounts.
    c.sources = detail::names({"k", "su", "dan", "gum", "sm"});
    c.make = [kinds, figure, self](const db::RowSet &rows, int row, const std::vector<int> &col) -> QVariant {
        const QStringView k = rows.text(row, col[0]);
        if (k.isEmpty() || !kinds.contains(k.at(0)))
            return {};
        const double su = rows.real(row, col[1]);
        // The downcast holds because the slot is filled by the TReportProduct7_f constructor
        // alone. It must be filled before the first cell is made.
        const TaxChoice tax = static_cast<const TReportProduct7_f *>(*self)->runTax();
        switch (figure) {
        case Figure::Quantity: return su;
        case Figure::Price: return movementPrice(tax, su, rows.real(row, col[2]), rows.real(row, col[3]), rows.real(row, col[4]));
        case Figure::Amount: return movementAmount(tax, rows.real(row, col[3]), rows.real(row, col[4]));
        }
        return {};
    };
    return c;
}

// Evaluated while the base class is being initialised, when the slot behind self still holds null.
// The hooks may capture self here, but nothing in this function may follow it.
ReportDescription stockMovementDescription(const Self &self)
{
    ReportDescription d;
    d.title = s("품목 재고 변동 내역");
    d.unit = QStringLiteral("ReportProduct7");
    d.viewRight = QStringLiteral("da_rptproduct");
    d.printRight = QStringLiteral("da_rptproduct_p");
    d.detailLayout = false;
    d.groupByBox = false;
    d.groupCommandsShown = false;
    // The start comes from the nowdate passed in and the end from the computer's own date. A
    // nowdate on the 17th starts the period on the 1st of that month.
    d.defaultPeriod = [](const QDate &nowdate) {
        return app::DateRange{QDate(nowdate.year(), nowdate.month(), 1), QDate::currentDate()};
    };
    // The item order carries meaning: readRows takes index 1 of cmb_cost as the moving average,
    // and costOptions casts the index of cmb_tax straight to TaxChoice.
    d.criteria = {{QStringLiteral("cmb_cost"), s("원가"), {s("등록단가"), s("이동평균")}, {}, true},
                  {QStringLiteral("cmb_tax"), s("세액"), taxChoiceItems(), {}, true}};
    ItemReport item;
    item.kind = ItemKind::Product;
    item.param = QStringLiteral("prno");
    item.firstFocus = QStringLiteral("cmb_cost");
    item.itemLine = false; // the print's own title places it
    d.item = item;

    // The band numbers given to the columns below are positions in this list, so inserting a band
    // shifts the numbers of those after it.
    d.bands = {GridBand(s("거래일자"), true, QStringLiteral("band0")), GridBand(s("거래처"), true, QStringLiteral("band1")),
               GridBand(s("거래사원"), true, QStringLiteral("band2")), GridBand(s("입고"), true, QStringLiteral("band3")),
               GridBand(s("출고"), true, QStringLiteral("band4")),     GridBand(s("조정"), true, QStringLiteral("band5")),
               GridBand(s("재고"), true, QStringLiteral("band6"))};
    std::vector<GridColumn> &c = d.columns;
    c.push_back(detail::column("cxGrid1TV1date", s("거래일자"), 0, 80));
    c.push_back(detail::column("cxGrid1TV1gubun", s("구분"), 0, 45));
    c.push_back(detail::column("cxGrid1TV1cucode", s("코드"), 1, 60));
    GridColumn name = detail::column("cxGrid1TV1cunick", s("거래처명"), 1, 120);
    name.footer = kCount;
    c.push_back(name);
    c.push_back(detail::column("cxGrid1TV1dacode", s("코드"), 2, 50));
    c.push_back(detail::column("cxGrid1TV1daname", s("사원명"), 2, 70));
    c.push_back(number("cxGrid1TV1inqty", s("수량"), 3, true));
    c.push_back(number("cxGrid1TV1indan", s("단가"), 3, false));
    c.push_back(number("cxGrid1TV1insum", s("금액"), 3, true));
    c.push_back(number("cxGrid1TV1outqty", s("수량"), 4, true));
    c.push_back(number("cxGrid1TV1outdan", s("단가"), 4, false));
    c.push_back(number("cxGrid1TV1outsum", s("금액"), 4, true));
    c.push_back(number("cxGrid1TV1adjustqty", s("수량"), 5, true));
    c.push_back(number("cxGrid1TV1nowqty", s("수량"), 6, false));
    c.push_back(number("cxGrid1TV1nowdan", s("단가"), 6, false));
    c.push_back(number("cxGrid1TV1nowsum", s("금액"), 6, false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1dano", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1no", QString(), true));
    for (const char *q : {"cxGrid1TV1inqty", "cxGrid1TV1outqty", "cxGrid1TV1adjustqty", "cxGrid1TV1nowqty"})
        d.numbers[QString::fromLatin1(q)] = NumberRule::Quantity;
    for (const char *p : {"cxGrid1TV1indan", "cxGrid1TV1outdan", "cxGrid1TV1nowdan"})
        d.numbers[QString::fromLatin1(p)] = NumberRule::UnitPrice;
    for (const char *a : {"cxGrid1TV1insum", "cxGrid1TV1outsum", "cxGrid1TV1nowsum"})
        d.numbers[QString::fromLatin1(a)] = NumberRule::Amount;
    d.signStyled = detail::names({"cxGrid1TV1nowqty", "cxGrid1TV1nowsum"});
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), detail::names({"cxGrid1TV1cucode", "cxGrid1TV1cunick"})},
                {QStringLiteral("cxGrid1TV1dano"), detail::names({"cxGrid1TV1dacode", "cxGrid1TV1daname"})}};
    d.cellStyle = kindColours();

    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1date"), QStringLiteral("d")));
    CellRule gubun;
    gubun.field = QStringLiteral("cxGrid1TV1gubun");
    gubun.sources = {QStringLiteral("k")};
    gubun.make = [](const db::RowSet &rows, int row, const std::vector<int> &col) -> QVariant {
        const QStringView k = rows.text(row, col[0]);
        return k.isEmpty() ? QString() : movementKindWord(k.at(0));
    };
    d.cells.push_back(gubun);
    const std::pair<const char *, const char *> copies[] = {{"cxGrid1TV1cucode", "cucode"},
                                                            {"cxGrid1TV1cunick", "cunick"},
                                                            {"cxGrid1TV1dacode", "dacode"},
                                                            {"cxGrid1TV1daname", "daname"}};
    for (const auto &[field, source] : copies)
        d.cells.push_back(cells::copy(QString::fromLatin1(field), QString::fromLatin1(source)));
    // Each kind letter stands in exactly one of the three strings, so a line fills one band. The
    // quantities go in as stored; no sign is changed here.
    const QString in = QStringLiteral("BC"), out = QStringLiteral("AD"), adjust = QStringLiteral("Z");
    d.cells.push_back(bandCell("cxGrid1TV1inqty", in, Figure::Quantity, self));
    d.cells.push_back(bandCell("cxGrid1TV1indan", in, Figure::Price, self));
    d.cells.push_back(bandCell("cxGrid1TV1insum", in, Figure::Amount, self));
    d.cells.push_back(bandCell("cxGrid1TV1outqty", out, Figure::Quantity, self));
    d.cells.push_back(bandCell("cxGrid1TV1outdan", out, Figure::Price, self));
    d.cells.push_back(bandCell("cxGrid1TV1outsum", out, Figure::Amount, self));
    d.cells.push_back(bandCell("cxGrid1TV1adjustqty", adjust, Figure::Quantity, self));
    // A source that begins with "=" names an output of the row rule instead of a column of the
    // read. The names must match rule.outputs below.
    d.cells.push_back({QStringLiteral("cxGrid1TV1nowqty"), {QStringLiteral("=qty")}, {}});
    d.cells.push_back({QStringLiteral("cxGrid1TV1nowdan"), {QStringLiteral("=cost")}, {}});
    d.cells.push_back({QStringLiteral("cxGrid1TV1nowsum"), {QStringLiteral("=value")}, {}});
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("cuno")));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("dano")));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1no"), QStringLiteral("rowno")));

    RowRule rule;
    rule.outputs = {QStringLiteral("qty"), QStringLiteral("cost"), QStringLiteral("value"), QStringLiteral("shown")};
    rule.make = [self](db::Database &, const db::RowSet &rows, std::vector<double> &out) {
        static_cast<const TReportProduct7_f *>(*self)->workOut(rows, out);
    };
    // Under the moving average, rows from before the period are needed to reach the right cost but
    // are not part of the list. They can be dropped only after the walk, never before it.
    rule.keep = [](const double *v) { return v[Shown] != 0; };
    d.rowRule = rule;
    d.collapseAfterView = false;
    return d;
}

} // namespace

// The slot for the window pointer is made before delegating, so that the description built for the
// base class and the constructor body share the same one.
TReportProduct7_f::TReportProduct7_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent)
    : TReportProduct7_f(dm, folder, nowdate, parent, std::make_shared<TReportFrame_f *>(nullptr))
{
}

TReportProduct7_f::TReportProduct7_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent, std::shared_ptr<TReportFrame_f *> self)
    : TReportFrame_f(stockMovementDescription(self), dm, folder, nowdate, parent)
{
    *self = this;
    setObjectName(QStringLiteral("TReportProduct7_f"));
    cmb_cost = criteria.at(QStringLiteral("cmb_cost"));
    cmb_tax = criteria.at(QStringLiteral("cmb_tax"));
    // The two options lead the criteria bar, before the product search and the period.
    int at = 0;
    // Each combo box is moved together with the parent widget that holds it. The counter runs 0,
    // 1, which keeps the cost ahead of the VAT choice.
    for (QComboBox *option : {cmb_cost, cmb_tax}) {
        QWidget *box = option->parentWidget();
        criteriaBar->removeWidget(box);
        criteriaBar->insertWidget(at++, box);
    }
    // Focus order is set pair by pair: 11 widgets make 10 links. A new widget has to be put into
    // the chain at its place, or the focus order will pass it by.
    QWidget *chain[] = {cmb_cost, cmb_tax,    itemPane->edt_find, itemPane->cmb_find, itemPane->btn_find,
                        itemPane->btn_all, itemPane->cxGrid2TV1, startdate, btn_date, enddate, btn_view};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // The bands' cells of other kinds are empty: they show nothing (the number formats show an
    // empty cell as 0), so neither print nor export carries a stray 0.
    grid::GridModel &model = cxGrid1TV1->model();
    // The handler keeps a reference to the model and a column index looked up once, so it relies
    // on the model outliving its columns and on the index staying the same.
    for (const char *f : {"cxGrid1TV1inqty", "cxGrid1TV1indan", "cxGrid1TV1insum", "cxGrid1TV1outqty",
                          "cxGrid1TV1outdan", "cxGrid1TV1outsum", "cxGrid1TV1adjustqty"}) {
        const int column = model.columnIndex(QString::fromLatin1(f));
        model.updateColumn(column, [&model, column](grid::GridColumn &c) {
            c.displayText = [&model, column](const QVariant &v) {
                if (v.isNull() || !v.isValid())
                    return QString();
                // The column is looked up at display time, so a number format set after
                // construction still applies. Without a format, 15 significant digits are shown,
                // which hides binary noise: 0.1 + 0.2 reads 0.3.
                const grid::GridColumn &now = model.column(column); // its format as the settings chose it
                return now.numberFormatSet ? text::formatValue(now.numberFormat, v.toDouble())
                                           : QString::number(v.toDouble(), 'g', 15);
            };
        });
    }
    // No grouping here: the pop-up menu holds the layout commands only.
    for (QAction *a : Popup_grid1->actions())
        if (a != ac_SettingSave && a != ac_SettingOriginal)
            Popup_grid1->removeAction(a);
}

CostOptions TReportProduct7_f::costOptions() const
{
    CostOptions o;
    // A combo box without a selection reports index -1, which is raised to 0 and so becomes the
    // first choice.
    o.tax = TaxChoice(std::max(0, cmb_tax->currentIndex()));
    const QString decimals = dm_.setting(QStringLiteral("ki_sosu_su"));
    // Only a single character from 0 to 3 is accepted: "2" gives 2, while an empty setting, "5" or
    // "12" gives 0.
    o.quantityDecimals = decimals.size() == 1 && decimals.at(0) >= u'0' && decimals.at(0) <= u'3' ? decimals.toInt() : 0;
    return o;
}

// All widgets are read here, and the closure works on copies and on its own Run. Each call makes a
// new Run, so a closure from an earlier call fills its own Run and not the one now in pending_.
RowRead TReportProduct7_f::readRows()
{
    const ItemCard *card = focusedItem();
    // Without a focused product the key is 0, and the statements still run with that key.
    const qint64 prno = card ? card->key : 0;
    const CostOptions options = costOptions();
    auto run = std::make_shared<Run>();
    run->options = options;
    run->moving = cmb_cost->currentIndex() == 1;
    run->from = dateText(startdate->date());
    pending_ = run;
    // Two starts are kept apart: from is where the reading begins, run->from is where the shown
    // period begins. They differ only for the moving average, which needs movements from before
    // the period.
    QString from = run->from;
    if (run->moving)
        from = dateText(limitDate(startdate->date(), enddate->date(), options.limitSpan));
    // The stock at the end of the day before the period, counted as the stock count counts it.
    const QString dayBefore = dateText(startdate->date().addDays(-1));
    const QString end = dateText(enddate->date());
    return [run, prno, from, dayBefore, end](db::Database &db) {
        if (run->moving) {
            const db::RowSet o = db::readRows(db, movingOpeningSql(),
                                              {{QStringLiteral("prno"), prno}, {QStringLiteral("limitdate"), from}});
            // pr_su and the sums before the limit date go in separately, and the walk combines
            // them. If no product row comes back, the opening keeps its defaults.
            if (o.rowCount() > 0) {
                const auto real = [&](const char *name) { return o.real(0, o.columnIndex(QLatin1String(name))); };
                run->opening.su = real("pr_su");
                run->opening.baseprice = real("pr_baseprice");
                run->opening.tex = o.string(0, o.columnIndex(QLatin1String("pr_tex")));
                run->opening.misu = real("before_misu");
                run->opening.migum = real("before_migum");
                run->opening.misum = real("before_misum");
                run->opening.mcsu = real("before_mcsu");
                run->opening.bcsu = real("before_bcsu");
                run->opening.bisu = real("before_bisu");
                run->opening.jjsu = real("before_jjsu");
            }
        } else {
            const db::RowSet o = db::readRows(db, registeredOpeningSql(),
                                              {{QStringLiteral("prno"), prno},
                                               {QStringLiteral("linedate"), dayBefore},
                                               {QStringLiteral("editdate"), dayBefore}});
            if (o.rowCount() > 0) {
                // nowsu already counts everything up to the day before the period, so it is the
                // whole opening quantity and the other sums stay untouched.
                run->opening.su = o.real(0, o.columnIndex(QLatin1String("nowsu")));
                // The registered price is brought to the chosen VAT treatment once, and the same
                // cost then applies to every row of the run.
                run->fixedCost = ConvertPriceByTaxType(o.real(0, o.columnIndex(QLatin1String("pr_inprice"))),
                                                       o.text(0, o.columnIndex(QLatin1String("pr_tex"))),
                                                       run->options.tax);
            }
        }
        // This read comes last because the rows it returns are walked from the opening filled in
        // above.
        return movementsInWalkOrder(db::readRows(db, productMovementsSql(),
                                                 {{QStringLiteral("prno"), prno},
                                                  {QStringLiteral("fromdate"), from},
                                                  {QStringLiteral("enddate"), end}}));
    };
}

// Copies the choice out of the run, so turning the combo box afterwards leaves the cells made from
// these rows alone.
void TReportProduct7_f::readShown()
{
    runTax_ = pending_->options.tax;
}

// The stop belongs in this body: members are destroyed before the base class destructor runs, so a
// stop left to the base would come after pending_ is gone.
TReportProduct7_f::~TReportProduct7_f()
{
    viewRead()->stop(); // the walk reads pending_
}

// The caller must size out to four numbers per row beforehand, since the method writes by index
// and never grows it. The rows have to be in walk order, because each state builds on the one
// before.
void TReportProduct7_f::workOut(const db::RowSet &rows, std::vector<double> &out) const
{
    // One walk for both costs: under the registered price only its quantity is read.
    const Run &run = *pending_;
    MovingAverageCost walk(run.options, run.opening);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const Movement m = movementOf(rows, r);
        walk.apply(m);
        const StockCost now = walk.state();
        double *v = out.data() + size_t(r) * kOutputs;
        v[Qty] = now.quantity;
        // The state is taken after the movement is applied, so a row shows the stock it leaves
        // behind. A quantity of 12 at a cost of 250 gives a value of 3000.
        v[Cost] = run.moving ? now.cost : run.fixedCost;
        v[Value] = v[Qty] * v[Cost];
        // The dates are compared as text, which is right only while both sides use a form whose
        // text order is also date order.
        v[Shown] = m.date >= run.from ? 1 : 0;
    }
}

// The product line is left out when no product is focused; the base class adds the rest of the
// title.
QString TReportProduct7_f::printTitle() const
{
    QString title = s("매출 원가 : ") + cmb_cost->currentText() + QLatin1Char('\n');
    if (const ItemCard *card = focusedItem())
        title += itemTitleLine(ItemKind::Product, *card) + QLatin1Char('\n');
    return title + TReportFrame_f::printTitle();
}

} // namespace kovantu::reports
