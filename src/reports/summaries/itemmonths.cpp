/*
 * Builds the two month-by-month trade reports: one customer's products, or one product's
 * customers, over twelve months side by side. The description function turns the flag into a
 * statement, bands, columns and cell rules, and the shared window class hands it to the report
 * frame, then adds the month range box and the view switch. Result columns, cell rules and grid
 * columns meet by name, through the two-digit month suffix, so these names must change together.
 * The month captions are filled in once the range box exists, and changing the range empties the
 * grid. The two final classes set their own captions and pop-up menu, and are registered by name
 * at the end.
 */
#include "reports/summaries/itemmonths.h"

#include "app/dbmdl.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "reports/details/detailparts.h"
#include "reports/frame/itemlist.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSpinBox>

namespace kovantu::reports {

using detail::kCount;
using detail::kSum;
using detail::s;
using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

namespace {

// Pads the month's position to two digits, 3 to 03 and 12 to 12. The :m parameters, the result
// columns and the grid fields are all numbered this way, and the statement also spells out :m01 by
// hand.
QString two(int k)
{
    return QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
}
// The grid field of the k-th quantity column. The description names the column with it, and the
// caption and view code find the column by it again.
QString qtyField(int k)
{
    return QStringLiteral("cxGrid1TV1qty") + two(k);
}
// The amount column's counterpart of qtyField, under the same numbering.
QString cntField(int k)
{
    return QStringLiteral("cxGrid1TV1cnt") + two(k);
}

// The twenty-four conditional sums of the item's lines: qty01 … qty12, then cnt01 … cnt12.
QString monthSums()
{
    QStringList out;
    for (const auto &[value, name] : {std::pair{"m.ch_salesu", "qty"}, std::pair{"m.ch_salesum", "cnt"}})
        for (int k = 1; k <= 12; ++k)
            out << QStringLiteral("sum(case when m.ch_date starting with :m%1 then %2 else 0 end) as %3%1")
                       .arg(two(k), QLatin1String(value), QLatin1String(name));
    return out.join(QStringLiteral(", "));
}

// The columns of the key bands, on one line or across both by 보기.
QStringList keyFields(bool oneProduct)
{
    // These must be the fields the description makes with textColumn. The product report leaves
    // out the customer extension columns, because they keep their two lines in every view.
    return oneProduct ? detail::names({"cxGrid1TV1code", "cxGrid1TV1nick", "cxGrid1TV1dacode", "cxGrid1TV1daname"})
                      : detail::names({"cxGrid1TV1pbcode", "cxGrid1TV1pbname", "cxGrid1TV1code", "cxGrid1TV1pummyung",
                                       "cxGrid1TV1gukuk", "cxGrid1TV1danwi"});
}

// The row's total ÷ the item's whole as the fraction format_percent shows × 100; no share of a
// whole of 0 (values that cancel out, zero quantities).
CellRule share(const QString &field, const QStringList &months, const QString &whole)
{
    // The whole is appended as the last source, so c.back() is its column and the ones before it
    // are the months. Months adding up to 30 against a whole of 120 give 0.25.
    return {field, QStringList(months) << whole, [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                // A whole that is not among the columns, or is null, counts as 0 and so leaves the
                // cell empty. The sum in the statement is null when it finds no lines.
                const double total = c.back() >= 0 && !rows.isNull(row, c.back()) ? rows.real(row, c.back()) : 0;
                if (total == 0)
                    return {};
                double sum = 0;
                // Stops one short of the end so that the whole is not added to its own parts.
                for (size_t i = 0; i + 1 < c.size(); ++i)
                    if (c[i] >= 0)
                        sum += rows.real(row, c[i]);
                return sum / total;
            }};
}

// Added in month order, as the twelve sums are read.
CellRule total(const QString &field, const QStringList &months)
{
    // Unlike share, this returns a number in every case: months that cancel out show a total of 0,
    // not an empty cell.
    return {field, months, [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                double sum = 0;
                for (int i : c)
                    if (i >= 0)
                        sum += rows.real(row, i);
                return sum;
            }};
}

} // namespace

// Describes either report to the frame: with oneProduct the rows are the customers of one product,
// without it the products of one customer. orderby is the text of the ordering setting and goes
// into the statement here, so a window keeps the order it was built with.
ReportDescription itemMonthsDescription(bool oneProduct, const QString &orderby)
{
    ReportDescription d;
    d.title = oneProduct ? s("품목 월별 거래처 거래 집계") : s("거래처 월별 품목 거래 집계");
    d.unit = oneProduct ? QStringLiteral("ReportProduct21") : QStringLiteral("ReportCustomer5");
    d.viewRight = QStringLiteral("da_rptmonth");
    d.printRight = QStringLiteral("da_rptmonth_p");
    // The frame's own period is not shown; the months come from the range box that the constructor
    // puts on the criteria bar.
    d.periodShown = false;
    ItemReport item;
    if (oneProduct) {
        item.kind = ItemKind::Product;
        // The chosen item is bound under this name, so it must match :pr_no in the statement, as
        // cu_no must match :cu_no in the other branch.
        item.param = QStringLiteral("pr_no");
        item.everyRow = true;
        item.codeWithGroup = true;
    } else {
        item.kind = ItemKind::Customer;
        item.param = QStringLiteral("cu_no");
        item.modeCaptions = {s("거래처명으로"), s("이름으로"), s("전화번호로"), s("주소로"), s("코드로")};
        item.languageSetting = QStringLiteral("ki_cu_language");
        item.everyRow = true;
    }
    // The title carries the item line itself, between 구분 and the months.
    item.itemLine = false;
    d.item = item;

    // One statement: the item's lines of the kind in the twelve months (:m01 up to the month
    // after the twelfth, :mnext, which the indexes on the item and the date serve), grouped by
    // the copies on the lines, the masters joined to those few rows, and the item's wholes.
    const QString lines = QStringLiteral("ch_date >= :m01 and %1ch_date < :mnext and %1ch_gbcode_first = :cmb_jong");
    // The condition starts without a prefix because the statements write "m.%2" and "l.%3"; the %1
    // inside it supplies the prefix for the other two tests. With m. it reads "m.ch_date >= :m01
    // and m.ch_date < :mnext and m.ch_gbcode_first = :cmb_jong". :m01 can serve as lower bound and
    // as month prefix at once, since text that starts with a prefix never sorts before it. :mnext
    // itself is excluded.
    if (oneProduct) {
        // The rows are customers here, so 제품순 sorts by the customer's name on the lines. Any other
        // setting adds no order by, and the row order is then up to the database. Since the
        // grouping takes code and name from the lines, a customer whose name differs between lines
        // gets a row for each spelling. The left join keeps rows without a customer master, and w
        // is a single row, so the cross join adds the wholes without multiplying rows.
        const QString order = orderby == s("코드순")   ? QStringLiteral(" order by t.ch_cucode")
                              : orderby == s("제품순") ? QStringLiteral(" order by t.ch_cunick")
                                                       : QString();
        // Both wholes from the lines, so that the shares add up to 100.
        d.query = QStringLiteral("select t.*, c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, "
                                 "c.cu_uptae, c.cu_jongmok, c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang, c.cu_handphon, "
                                 "c.cu_email, c.cu_cudamdang2, c.cu_handphon2, c.cu_email2, w.totalqty, w.totalamt from "
                                 "(select m.ch_da_no, m.ch_dacode, m.ch_daname, m.ch_cu_no, m.ch_cucode, m.ch_cunick, %1 "
                                 "from maechul m where m.ch_pr_no = :pr_no and m.%2 group by m.ch_da_no, m.ch_dacode, "
                                 "m.ch_daname, m.ch_cu_no, m.ch_cucode, m.ch_cunick) t "
                                 "left join customer c on t.ch_cu_no = c.cu_no "
                                 "cross join (select sum(l.ch_salesu) as totalqty, sum(l.ch_salesum) as totalamt from maechul l "
                                 "where l.ch_pr_no = :pr_no and l.%3) w")
                      .arg(monthSums(), QString(lines).arg(QStringLiteral("m.")), QString(lines).arg(QStringLiteral("l."))) +
                  order;
    } else {
        // Products sort by name and then by specification under 제품순. The group comes through the
        // product master by left joins, so a line whose product or group is not found keeps its
        // row with empty group columns. q and a are one row each. As the amount whole comes from
        // the headers and the monthly amounts from the lines, the amount shares add up to 100 only
        // where the two agree.
        const QString order = orderby == s("코드순")   ? QStringLiteral(" order by t.ch_pr_code")
                              : orderby == s("제품순") ? QStringLiteral(" order by t.ch_pr_pummyung, t.ch_pr_gukuk")
                                                       : QString();
        // The quantity whole from the lines, the amount whole from the deal headers.
        d.query = QStringLiteral("select pb.pb_no, pb.pb_code, pb.pb_name, t.*, q.totalqty, a.totalamt from "
                                 "(select m.ch_pr_no, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi, %1 "
                                 "from maechul m where m.ch_cu_no = :cu_no and m.%2 group by m.ch_pr_no, m.ch_pr_code, "
                                 "m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi) t "
                                 "left join product p on t.ch_pr_no = p.pr_no left join pr_bunryu pb on p.pr_pb_no = pb.pb_no "
                                 "cross join (select sum(l.ch_salesu) as totalqty from maechul l where l.ch_cu_no = :cu_no "
                                 "and l.%3) q "
                                 "cross join (select sum(h.cs_salesum) as totalamt from maechul_sum h where h.cs_cu_no = :cu_no "
                                 "and h.cs_date >= :m01 and h.cs_date < :mnext and h.cs_gbcode_first = :cmb_jong) a")
                      .arg(monthSums(), QString(lines).arg(QStringLiteral("m.")), QString(lines).arg(QStringLiteral("l."))) +
                  order;
    }

    // Adds a key column together with the rule that fills it, so that the two share one field
    // name. Two lines suit the opening view, in which each month shows its quantity with the
    // amount under it.
    const auto textColumn = [&](const char *field, const char *caption, int band, int width, const char *source) {
        d.columns.push_back(detail::column(field, s(caption), band, width));
        d.columns.back().lineCount = 2;
        d.cells.push_back({QString::fromLatin1(field), {QString::fromLatin1(source)}, {}});
    };
    // The index of the next band to append. It has to equal the number of bands already in
    // d.bands, because columns refer to their band by this number.
    int b = 0;
    QString countField;
    if (oneProduct) {
        d.bands = {GridBand(s("거래처"), true, QStringLiteral("band0")), GridBand(s("거래처확장"), true, QStringLiteral("band1")),
                   GridBand(s("거래사원"), true, QStringLiteral("band2"))};
        // Index 1 is the 거래처확장 band, so it has to follow if the order of the bands above changes.
        d.extendedBands = {1};
        textColumn("cxGrid1TV1code", "코드", 0, 50, "ch_cucode");
        textColumn("cxGrid1TV1nick", "거래처명", 0, 150, "ch_cunick");
        for (GridColumn &c : detail::customerExtensionColumns(1)) {
            c.lineCount = 2; // the extension keeps both lines whatever 보기 shows
            d.columns.push_back(std::move(c));
        }
        for (CellRule &c : detail::customerExtensionCells())
            d.cells.push_back(std::move(c));
        textColumn("cxGrid1TV1dacode", "코드", 2, 50, "ch_dacode");
        textColumn("cxGrid1TV1daname", "사원명", 2, 100, "ch_daname");
        countField = QStringLiteral("cxGrid1TV1nick");
        // Three key bands come before the months here, two in the other report; a new key band
        // must raise this number.
        b = 3;
    } else {
        d.bands = {GridBand(s("품목분류"), true, QStringLiteral("band0")), GridBand(s("품목"), true, QStringLiteral("band1"))};
        textColumn("cxGrid1TV1pbcode", "코드", 0, 50, "pb_code");
        textColumn("cxGrid1TV1pbname", "분류명", 0, 100, "pb_name");
        textColumn("cxGrid1TV1code", "코드", 1, 50, "ch_pr_code");
        textColumn("cxGrid1TV1pummyung", "품명", 1, 120, "ch_pr_pummyung");
        textColumn("cxGrid1TV1gukuk", "규격", 1, 120, "ch_pr_gukuk");
        textColumn("cxGrid1TV1danwi", "단위", 1, 40, "ch_pr_danwi");
        countField = QStringLiteral("cxGrid1TV1pummyung");
        d.detailLayout = false;
        b = 2;
    }
    // Runs after both branches have added their key columns, and puts the row count under the name
    // column that the branch chose.
    for (GridColumn &c : d.columns)
        if (c.field == countField)
            c.footer = c.group = kCount;

    // Per month the quantity, and the amount under it.
    QStringList qtys, cnts;
    // Each round adds one band with two columns, their cell rules and number rules. In the product
    // report k = 1 makes band3 with cxGrid1TV1qty01 reading qty01, and cxGrid1TV1cnt01 reading
    // cnt01 below it; k = 12 makes band14.
    for (int k = 1; k <= 12; ++k) {
        qtys << QStringLiteral("qty") + two(k);
        cnts << QStringLiteral("cnt") + two(k);
        // This caption only holds the place until setUpMonths writes the month of the chosen
        // range, which need not start in January.
        d.bands.push_back(GridBand(QStringLiteral("%1월").arg(k), true, QStringLiteral("band%1").arg(b)));
        // The field name is put together at run time, so it is assigned after the column is made.
        GridColumn q = detail::column("", s("수량"), b, oneProduct ? 90 : 80, ColumnKind::Number);
        q.field = qtyField(k);
        q.footer = q.group = kSum;
        GridColumn a = detail::column("", s("거래액"), b, 90, ColumnKind::Number);
        a.field = cntField(k);
        // Ties the amount to the quantity column by name, so it stands on the second line of the
        // same band.
        a.under = q.field;
        a.footer = a.group = kSum;
        d.cells.push_back(cells::number(q.field, qtys.back()));
        d.cells.push_back(cells::number(a.field, cnts.back()));
        d.numbers[q.field] = NumberRule::Quantity;
        d.numbers[a.field] = NumberRule::Amount;
        // The moves come last because the rules and the amount's under setting above still read
        // q.field and a.field.
        d.columns.push_back(std::move(q));
        d.columns.push_back(std::move(a));
        ++b;
    }
    // After twelve months b is 15 in the product report and 14 in the customer report, so totals
    // and shares take bands 15 and 16, or 14 and 15.
    const int totalBand = b, shareBand = b + 1;
    d.bands.push_back(GridBand(s("합계"), true, QStringLiteral("band%1").arg(totalBand)));
    d.bands.push_back(GridBand(s("거래비율"), true, QStringLiteral("band%1").arg(shareBand)));
    GridColumn qtyTotal = detail::column("cxGrid1TV1productQTY", s("수량"), totalBand, 100, ColumnKind::Number);
    GridColumn amtTotal = detail::column("cxGrid1TV1productAMT", s("거래액"), totalBand, 100, ColumnKind::Number);
    amtTotal.under = qtyTotal.field;
    qtyTotal.footer = qtyTotal.group = amtTotal.footer = amtTotal.group = kSum;
    d.numbers[qtyTotal.field] = NumberRule::Quantity;
    d.numbers[amtTotal.field] = NumberRule::Amount;
    // Reads the twelve result columns gathered in the loop, not the grid cells. Both rules are
    // added before the columns are moved away, since they copy the field names.
    d.cells.push_back(total(qtyTotal.field, qtys));
    d.cells.push_back(total(amtTotal.field, cnts));
    d.columns.push_back(std::move(qtyTotal));
    d.columns.push_back(std::move(amtTotal));
    for (const char *field : {"cxGrid1TV1QTYpercent", "cxGrid1TV1AMTpercent"}) {
        // "cxGrid1TV1" is ten characters long, so field[10] is the first letter after it: Q for
        // the quantity share, A for the amount share. Renaming these fields would break both
        // tests.
        GridColumn percent = detail::column(field, s(field[10] == 'Q' ? "수량" : "거래액"), shareBand, 80, ColumnKind::Number);
        percent.numberFormat = text::NumberFormat::format_percent;
        percent.alignment = Qt::AlignRight | Qt::AlignVCenter;
        if (field[10] == 'A')
            percent.under = QStringLiteral("cxGrid1TV1QTYpercent");
        d.columns.push_back(std::move(percent));
    }
    // Each share pairs its own months with its own whole: quantities with totalqty, amounts with
    // totalamt. These aliases are the ones both statements give.
    d.cells.push_back(share(QStringLiteral("cxGrid1TV1QTYpercent"), qtys, QStringLiteral("totalqty")));
    d.cells.push_back(share(QStringLiteral("cxGrid1TV1AMTpercent"), cnts, QStringLiteral("totalamt")));

    if (oneProduct) {
        // The subtotal groups on this one column, so code and name are joined in it; two persons
        // of the same name but different codes stay apart.
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1person", s("거래사원"), false));
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1dano", QString(), true));
        d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1person"), {QStringLiteral("ch_dacode"), QStringLiteral("ch_daname")}));
        d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("ch_cu_no")));
        d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("ch_da_no")));
        d.zeroNo = {{QStringLiteral("cxGrid1TV1dano"), detail::names({"cxGrid1TV1dacode", "cxGrid1TV1daname"})}};
        // The command name ac_GroupPerson is looked up again by the TReportProduct21_f constructor
        // for its menu, so both places must use the same name.
        d.subtotals = {{QStringLiteral("btn_person"), s("거래사원"), QString(),
                        {{QStringLiteral("ac_GroupPerson"), s("소계 거래사원"), QStringLiteral("cxGrid1TV1person"), {}, {}}}}};
    } else {
        // The joined group text is what the subtotal below groups on, as the person column is in
        // the other report.
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1productgroup", s("품목분류"), false));
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1product", s("품목"), false));
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1pbno", QString(), true));
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1prno", QString(), true));
        d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1productgroup"), {QStringLiteral("pb_code"), QStringLiteral("pb_name")}));
        d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1product"),
                                        {QStringLiteral("ch_pr_code"), QStringLiteral("ch_pr_pummyung"),
                                         QStringLiteral("ch_pr_gukuk"), QStringLiteral("ch_pr_danwi")}));
        d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1pbno"), QStringLiteral("pb_no")));
        d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1prno"), QStringLiteral("ch_pr_no")));
        // TReportCustomer5_f asks for ac_GroupProductGroup by this name when it fills its menu.
        d.subtotals = {{QStringLiteral("btn_productgroup"), s("품목분류"), QString(),
                        {{QStringLiteral("ac_GroupProductGroup"), s("소계 : 품목분류"),
                          QStringLiteral("cxGrid1TV1productgroup"), {}, {}}}}};
    }
    d.groupEmptyName = QStringLiteral("ac_GroupEmpty");

    // The view only hides or shows columns already read. It therefore leaves the rows in place and
    // is not bound; neither statement has a :cmb_view.
    Criterion view;
    view.name = QStringLiteral("cmb_view");
    view.caption = s("보기");
    view.items = {s("모두"), s("수량"), s("거래액")};
    view.emptiesGrid = false;
    view.bound = false;
    Criterion kind;
    kind.name = QStringLiteral("cmb_jong");
    kind.caption = s("구분");
    kind.items = {s("매출"), s("반품입고"), s("매입"), s("반품출고")};
    // Matched to the captions by position, and not in letter order: 반품입고 is D, 매입 is B and 반품출고 is
    // C. Reordering one list alone would make the report read another kind of line than the one
    // shown. The value is bound as :cmb_jong.
    kind.values = {QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("C")};
    d.criteria = {view, kind};
    return d;
}

// The ordering setting is read while the base is being built, so a later change of it reaches only
// windows opened afterwards. The range box is made after the base, with the window as its Qt
// parent, which deletes it.
TItemMonths_f::TItemMonths_f(bool oneProduct, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                             const QDate &nowdate, QWidget *parent)
    : TReportFrame_f(itemMonthsDescription(oneProduct, dm.setting(QStringLiteral("ki_orderby"))), dm, folder, nowdate,
                     parent),
      oneProduct_(oneProduct), range_(new MonthRangeBox(nowdate, this))
{
    // Shortcuts to controls that the frame and the range box have already made; nothing new is
    // created here.
    cmb_view = criteria.at(QStringLiteral("cmb_view"));
    start_year = range_->start_year;
    start_month = range_->start_month;
    end_year = range_->end_year;
    end_month = range_->end_month;
    // Goes in ahead of the last two items of the bar, which stay at its end.
    criteriaBar->insertWidget(criteriaBar->count() - 2, range_);
    // Replaces the placeholder captions at once, as the signal connected below reports only later
    // changes.
    setUpMonths();
    connect(range_, &MonthRangeBox::monthsChanged, this, [this] {
        setUpMonths();
        // The rows were summed for the previous months, and would otherwise stand under the new
        // captions until the next read.
        cxGrid1TV1->model().clear();
    });
    // Applied when the list closes on a choice, not by 조회 nor at show.
    connect(cmb_view, &QComboBox::activated, this, &TItemMonths_f::cmb_viewPropertiesCloseUp);
    cxGrid1TV1->setGroupFootersVisible(true);
}

// Writes the months of the range into the band captions. The band is taken from the quantity
// column itself, so the code works with two or three key bands alike; a column that is not found
// is passed over.
void TItemMonths_f::setUpMonths()
{
    grid::GridModel &m = cxGrid1TV1->model();
    // The month bands follow the quantity columns: band k + the key bands.
    for (int k = 1; k <= 12; ++k)
        if (const int c = m.columnIndex(qtyField(k)); c >= 0)
            m.setBandCaption(m.column(c).band, months().months[k - 1]);
}

// Applies the view to columns already in the grid, without reading again.
void TItemMonths_f::cmb_viewPropertiesCloseUp()
{
    // currentIndex is -1 when nothing is chosen, which counts as the first item. The cast takes
    // the list position as the MonthView value, so the enum and the items of cmb_view must keep
    // the same order.
    const auto view = MonthView(std::max(0, cmb_view->currentIndex()));
    QStringList quantities, amounts;
    for (int k = 1; k <= 12; ++k) {
        quantities << qtyField(k);
        amounts << cntField(k);
    }
    // Total and share follow their kind, so choosing 수량 hides the amount total and amount share
    // along with the twelve monthly amounts.
    quantities << QStringLiteral("cxGrid1TV1productQTY") << QStringLiteral("cxGrid1TV1QTYpercent");
    amounts << QStringLiteral("cxGrid1TV1productAMT") << QStringLiteral("cxGrid1TV1AMTpercent");
    // Tests against the opposite view, so that All passes both this loop and the next one and
    // shows both kinds.
    for (const QString &f : quantities)
        cxGrid1TV1->setColumnVisible(f, view != MonthView::Amount);
    for (const QString &f : amounts)
        cxGrid1TV1->setColumnVisible(f, view != MonthView::Quantity);
    // With one kind hidden each month needs a single line, so the key columns shrink to one as
    // well and the rows lose their empty second line.
    for (const QString &f : keyFields(oneProduct_))
        cxGrid1TV1->setColumnLineCount(f, view == MonthView::All ? 2 : 1);
}

// Passes on the months only; the item and the kind are not added here.
void TItemMonths_f::addParams(db::Params &params) const
{
    range_->addParams(params);
}

// Up to three lines: the kind, the item and the months. Without a focused item its line is left
// out, with no blank line in its place.
QString TItemMonths_f::printTitle() const
{
    QString title = s("구분 : ") + criteria.at(QStringLiteral("cmb_jong"))->currentText() + QLatin1Char('\n');
    if (const ItemCard *card = focusedItem())
        title += itemTitleLine(oneProduct_ ? ItemKind::Product : ItemKind::Customer, *card) + QLatin1Char('\n');
    return title + range_->titleLine();
}

// Passes false, so the rows are the products of one customer.
TReportCustomer5_f::TReportCustomer5_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent)
    : TItemMonths_f(false, dm, folder, nowdate, parent)
{
    // This window's own captions of the layout, subtotal and group commands, and its pop-up
    // menu in one list.
    ac_SettingSave->setText(s("셋팅저장"));
    ac_SettingOriginal->setText(s("원래대로"));
    ac_Groupempty->setText(s("소계 : 없음"));
    ac_GridExpand->setText(s("그룹 모두 펼치기"));
    ac_GridCollapse->setText(s("그룹 모두 접기"));
    // Empties the menu to set its order afresh. QMenu::clear deletes actions that the menu owns
    // and no other widget shows, so the actions added back must belong to something else.
    Popup_grid1->clear();
    Popup_grid1->addAction(ac_SettingSave);
    Popup_grid1->addAction(ac_SettingOriginal);
    Popup_grid1->addSeparator();
    Popup_grid1->addAction(ac_Groupempty);
    Popup_grid1->addAction(subtotalAction(QStringLiteral("ac_GroupProductGroup")));
    Popup_grid1->addSeparator();
    Popup_grid1->addAction(ac_GridExpand);
    Popup_grid1->addAction(ac_GridCollapse);
}

// Passes true for the customers of one product. Only the two layout commands get captions of their
// own here; the group commands keep the ones they have.
TReportProduct21_f::TReportProduct21_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent)
    : TItemMonths_f(true, dm, folder, nowdate, parent)
{
    ac_SettingSave->setText(s("형식 저장"));
    ac_SettingOriginal->setText(s("형식 제거"));
    Popup_grid1->clear();
    Popup_grid1->addAction(ac_SettingSave);
    Popup_grid1->addAction(ac_SettingOriginal);
    Popup_grid1->addSeparator();
    Popup_grid1->addAction(ac_Groupempty);
    Popup_grid1->addAction(subtotalAction(QStringLiteral("ac_GroupPerson")));
    Popup_grid1->addSeparator();
    Popup_grid1->addAction(ac_GridExpand);
    Popup_grid1->addAction(ac_GridCollapse);
}

namespace {

// Registers a maker for window W under the given name. Nothing is built until the maker is called,
// so the data module, folder and working date are those of the main window at that moment. W must
// have a constructor taking these three, and the window is made without a parent.
template <typename W> void add(const char *name)
{
    app::registerWindow(QString::fromLatin1(name), [](app::Tmain_f &m) {
        return new W(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace

// Has to run before either window can be opened by its name.
void registerItemMonthWindows()
{
    // The type and the text are given separately and nothing compares them, so a renamed class
    // needs its text checked too.
    add<TReportCustomer5_f>("TReportCustomer5_f");
    add<TReportProduct21_f>("TReportProduct21_f");
}

} // namespace kovantu::reports
