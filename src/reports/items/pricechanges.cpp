/*
 * Lists the goods lines of a picked product or customer in a period and sets each unit price
 * against an earlier one, giving the change in money and in percent. priceChangeSql fixes the
 * order of the lines, priceSteps walks them in that order, and the row rule in
 * priceChangeDescription hands the results to the grid, so statement, comparison and display all
 * depend on the same sequence. The report decides what is compared: lines of the same customer,
 * lines of the same product, or simply each line with the one before it. TPriceChanges_f adds the
 * choice of side, which goes into the statement's text and is not bound as a parameter.
 */
#include "reports/items/pricechanges.h"

#include "app/dbmdl.h"
#include "platform/text/numberformat.h"
#include "reports/details/detailparts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>

#include <cmath>
#include <limits>
#include <unordered_map>

namespace kovantu::reports {

using detail::s;
using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

namespace {

// Goes last in the select list of the two reports whose lines carry a customer, directly before
// "from", so it must not end in a comma.
const char *const kCustomerColumns =
    "c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, c.cu_uptae, c.cu_jongmok, "
    "c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang, c.cu_handphon, c.cu_email, c.cu_cudamdang2, c.cu_handphon2, "
    "c.cu_email2";

// Numbers are aligned right, and other kinds keep an empty alignment. A text column that shows a
// figure, such as the rate, has to set its alignment itself.
GridColumn col(const char *field, const char *caption, int band, int width, ColumnKind kind = ColumnKind::Text)
{
    GridColumn c = detail::column(field, s(caption), band, width, kind);
    c.alignment = kind == ColumnKind::Number ? Qt::AlignRight | Qt::AlignVCenter : Qt::Alignment{};
    return c;
}

// The band "단가 변동 내역": date, kind, quantity, price and the two changes.
void changeBand(ReportDescription &d, int band)
{
    d.columns.push_back(col("cxGrid1TV1date", "거래일자", band, 90));
    d.columns.push_back(col("cxGrid1TV1gubun", "구분", band, 60));
    d.columns.push_back(col("cxGrid1TV1su", "수량", band, 90, ColumnKind::Number));
    d.columns.push_back(col("cxGrid1TV1dan", "단가", band, 90, ColumnKind::Number));
    d.columns.push_back(col("cxGrid1TV1cprice", "변동액", band, 90, ColumnKind::Number));
    // A rate or, on a first line, the text "0.00": shown as text, so the export writes what shows.
    GridColumn rate = col("cxGrid1TV1cpercent", "변동률", band, 90);
    // The column is of kind Text, so col left it without the alignment of a number.
    rate.alignment = Qt::AlignRight | Qt::AlignVCenter;
    rate.displayText = priceRateText;
    d.columns.push_back(rate);
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1date"), QStringLiteral("ch_date")));
    // A negative index means that the statement has no such column, and the cell then stays empty.
    d.cells.push_back({QStringLiteral("cxGrid1TV1gubun"), {QStringLiteral("ch_gbcode_first")},
                       [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                           return c[0] < 0 ? QString() : inOutKindWord(InOutReport::ProductByCustomer, rows.text(row, c[0]));
                       }});
    d.cells.push_back(cells::number(QStringLiteral("cxGrid1TV1su"), QStringLiteral("ch_salesu")));
    d.cells.push_back(cells::number(QStringLiteral("cxGrid1TV1dan"), QStringLiteral("ch_saledan")));
    // The "=" names are outputs of the row rule in priceChangeDescription, which computes both
    // values for each line.
    d.cells.push_back({QStringLiteral("cxGrid1TV1cprice"), {QStringLiteral("=cprice")}, {}});
    d.cells.push_back({QStringLiteral("cxGrid1TV1cpercent"), {QStringLiteral("=cpercent")}, {}});
    // This assigns the whole map, so number rules set before changeBand would be lost; later ones
    // must be added to it. The rate has no entry because priceRateText formats it.
    d.numbers = {{QStringLiteral("cxGrid1TV1su"), NumberRule::Quantity},
                 {QStringLiteral("cxGrid1TV1dan"), NumberRule::UnitPrice},
                 {QStringLiteral("cxGrid1TV1cprice"), NumberRule::Amount}};
}

// Builds the grid for the two reports on one product. With groupColumn the lines are grouped by
// customer; without it they stay one ungrouped run, as the plain product report compares lines
// across customers.
void partnerColumns(ReportDescription &d, bool groupColumn)
{
    // The values are positions in d.bands, so the two lists must keep the same order.
    enum { Customer, CustomerExt, Person, Change };
    d.bands = {GridBand(s("거래처"), true, QStringLiteral("band0")), GridBand(s("거래처 확장"), true, QStringLiteral("band1")),
               GridBand(s("거래사원"), true, QStringLiteral("band2")),
               GridBand(s("단가 변동 내역"), true, QStringLiteral("band3"))};
    d.extendedBands = {CustomerExt};
    d.columns.push_back(col("cxGrid1TV1cucode", "코드", Customer, 50));
    d.columns.push_back(col("cxGrid1TV1cunick", "거래처명", Customer, 120));
    for (GridColumn &e : detail::customerExtensionColumns(CustomerExt))
        d.columns.push_back(std::move(e));
    d.columns.push_back(col("cxGrid1TV1dacode", "코드", Person, 50));
    d.columns.push_back(col("cxGrid1TV1daname", "사원명", Person, 100));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1cucode"), QStringLiteral("ch_cucode")));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1cunick"), QStringLiteral("ch_cunick")));
    for (CellRule &e : detail::customerExtensionCells())
        d.cells.push_back(std::move(e));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1dacode"), QStringLiteral("ch_dacode")));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1daname"), QStringLiteral("ch_daname")));
    changeBand(d, Change);
    if (groupColumn) {
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1customer", s("거래처"), false));
        // Code and name are joined into one hidden field, so that a single grouping column tells
        // the customers apart by both.
        d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1customer"), {QStringLiteral("ch_cucode"), QStringLiteral("ch_cunick")}));
        d.openGrouping = QStringList{QStringLiteral("cxGrid1TV1customer")};
    }
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1dano", QString(), true));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("ch_cu_no")));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("ch_da_no")));
    // Ties each hidden number column to the code and name columns that belong to it; the fields
    // must be spelled as in the columns added above.
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), {QStringLiteral("cxGrid1TV1cucode"), QStringLiteral("cxGrid1TV1cunick")}},
                {QStringLiteral("cxGrid1TV1dano"), {QStringLiteral("cxGrid1TV1dacode"), QStringLiteral("cxGrid1TV1daname")}}};
}

// Builds the grid for the report on one customer. The classification comes through the joins to
// product and pr_bunryu, while code, name, size and unit are read from the line itself, so a line
// without a stored product still shows what it was.
void productColumns(ReportDescription &d)
{
    // As in partnerColumns, the values are positions in d.bands.
    enum { Group, Product, Change };
    d.bands = {GridBand(s("품목분류"), true, QStringLiteral("band0")), GridBand(s("품목"), true, QStringLiteral("band1")),
               GridBand(s("단가 변동 내역"), true, QStringLiteral("band2"))};
    d.columns.push_back(col("cxGrid1TV1pbcode", "코드", Group, 50));
    d.columns.push_back(col("cxGrid1TV1pbname", "분류명", Group, 100));
    d.columns.push_back(col("cxGrid1TV1prcode", "코드", Product, 50));
    d.columns.push_back(col("cxGrid1TV1pummyung", "품명", Product, 120));
    d.columns.push_back(col("cxGrid1TV1gukuk", "규격", Product, 120));
    d.columns.push_back(col("cxGrid1TV1danwi", "단위", Product, 40));
    const std::pair<const char *, const char *> copies[] = {
        {"cxGrid1TV1pbcode", "pb_code"},    {"cxGrid1TV1pbname", "pb_name"},
        {"cxGrid1TV1prcode", "ch_pr_code"}, {"cxGrid1TV1pummyung", "ch_pr_pummyung"},
        {"cxGrid1TV1gukuk", "ch_pr_gukuk"}, {"cxGrid1TV1danwi", "ch_pr_danwi"}};
    for (const auto &[field, source] : copies)
        d.cells.push_back(cells::copy(QString::fromLatin1(field), QString::fromLatin1(source)));
    changeBand(d, Change);
    GridColumn product = detail::hiddenColumn("cxGrid1TV1product", s("품목"), false);
    product.customizable = true;
    d.columns.push_back(product);
    // These are the same four fields that priceSteps uses to tell apart lines without a product
    // number; change both lists together.
    d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1product"),
                                    {QStringLiteral("ch_pr_code"), QStringLiteral("ch_pr_pummyung"),
                                     QStringLiteral("ch_pr_gukuk"), QStringLiteral("ch_pr_danwi")}));
    d.openGrouping = QStringList{QStringLiteral("cxGrid1TV1product")};
}

} // namespace

// From 1000 to 1200 the rate is 20, and from 1200 to 900 it is -25. With whole parts of 0 the
// result is fixed: 0.5 to 300 gives 100, 300 to 0.5 gives -100, and 0.4 to 0.9 gives 0.
double priceChangeRate(double previous, double present)
{
    // The rate tests the whole parts: a price under 1 counts as none (변동액 keeps the exact step).
    const double before = std::trunc(previous), now = std::trunc(present);
    if (before == 0)
        return now == 0 ? 0 : 100;
    if (now == 0)
        return -100;
    // Here both whole parts are nonzero, so the division cannot be by zero. It uses the full
    // prices, not the truncated ones: 1.5 to 3 gives 100.
    return present / previous * 100 - 100;
}

// Returns one step per row, at the row's own index. Rows must come in the order of priceChangeSql,
// since "previous" means the last row met with the same key. For one customer with prices 1000,
// 1200 and 900, the first line has nothing before it, the second gets change 200 and rate 20, the
// third -300 and -25.
std::vector<PriceStep> priceSteps(const db::RowSet &rows, PriceReport report)
{
    const int price = rows.columnIndex("ch_saledan");
    const bool byProduct = report == PriceReport::CustomerByProduct;
    const int key = rows.columnIndex(byProduct ? "ch_pr_no" : "ch_cu_no");
    // The copies a line typed by hand is told apart by: those the grid groups it by.
    static const QStringList productCopies{QStringLiteral("ch_pr_code"), QStringLiteral("ch_pr_pummyung"),
                                           QStringLiteral("ch_pr_gukuk"), QStringLiteral("ch_pr_danwi")};
    static const QStringList customerCopies{QStringLiteral("ch_cucode"), QStringLiteral("ch_cunick")};
    std::vector<int> copies;
    for (const QString &c : byProduct ? productCopies : customerCopies)
        copies.push_back(rows.columnIndex(c));
    std::vector<PriceStep> steps(std::size_t(rows.rowCount()));
    // A map and not just the last price, because lines with number 0 are sorted together by date
    // and their different names may alternate.
    std::unordered_map<QString, double> previous;
    double last = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const double present = price < 0 ? 0 : rows.real(r, price);
        PriceStep &step = steps[std::size_t(r)];
        std::optional<double> before;
        if (report == PriceReport::Product) {
            // Every line against the one before it, the first against a price of 0.
            before = last;
            last = present;
        } else {
            const qint64 k = key < 0 ? 0 : rows.integer(r, key);
            // A nonzero number is the key by itself. For 0 the copies are appended, each after the
            // control character 0x1f, so that "A" with "BC" and "AB" with "C" give different keys.
            QString name = QString::number(k);
            if (k == 0)
                for (int c : copies)
                    name += QChar(0x1f) + (c < 0 ? QString() : rows.string(r, c));
            const auto it = previous.find(name);
            if (it != previous.end()) {
                // The old price is copied out before the entry takes the present one, which the
                // next line with this key is compared with.
                before = it->second;
                it->second = present;
            } else {
                previous.emplace(std::move(name), present);
            }
        }
        // Without an earlier price the step keeps its initial values, and the row rule looks at
        // its first flag.
        if (before) {
            step.first = false;
            step.change = present - *before;
            step.rate = priceChangeRate(*before, present);
        }
    }
    return steps;
}

// Each side takes in two kinds, and their lines are compared with each other in one sequence.
// ch_no settles the order of lines on the same date, on which their changes depend. The left joins
// keep lines whose product or customer has no stored record.
QString priceChangeSql(PriceReport report, InOutSide side)
{
    const QString kinds = side == InOutSide::Out ? QStringLiteral("('A', 'D')") : QStringLiteral("('B', 'C')");
    if (report == PriceReport::CustomerByProduct)
        return QStringLiteral("select m.ch_no, pb.pb_code, pb.pb_name, m.ch_gbcode_first, m.ch_date, m.ch_pr_no, "
                              "m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi, m.ch_salesu, m.ch_saledan "
                              "from maechul m left join product p on m.ch_pr_no = p.pr_no "
                              "left join pr_bunryu pb on p.pr_pb_no = pb.pb_no "
                              "where m.ch_cu_no = :cu_no and m.ch_date between :startdate and :enddate "
                              "and m.ch_gbcode_first in %1 order by m.ch_pr_no + 0, m.ch_date, m.ch_no")
            .arg(kinds);
    // The plain product report sorts by date alone, since it compares neighbouring lines whoever
    // the customer is; the other sorts by customer first. The "+ 0" makes the sort term an
    // expression, so Firebird does not use an index on the bare column for it.
    return QStringLiteral("select m.ch_no, m.ch_gbcode_first, m.ch_date, m.ch_cu_no, m.ch_cucode, m.ch_cunick, m.ch_da_no, "
                          "m.ch_dacode, m.ch_daname, m.ch_salesu, m.ch_saledan, %1 from maechul m "
                          "left join customer c on m.ch_cu_no = c.cu_no "
                          "where m.ch_pr_no = :pr_no and m.ch_date between :startdate and :enddate "
                          "and m.ch_gbcode_first in %2 order by %3")
        .arg(QString::fromLatin1(kCustomerColumns), kinds,
             report == PriceReport::Product ? QStringLiteral("m.ch_date, m.ch_no")
                                            : QStringLiteral("m.ch_cu_no + 0, m.ch_date, m.ch_no"));
}

// The name bound for the key must be the one in the statement's where clause: cu_no for the
// customer's report, pr_no for the other two.
db::RowSet readPriceChanges(db::Database &db, PriceReport report, qint64 key, const QString &start, const QString &end,
                            InOutSide side)
{
    return db::readRows(db, priceChangeSql(report, side),
                        {{report == PriceReport::CustomerByProduct ? QStringLiteral("cu_no") : QStringLiteral("pr_no"), key},
                         {QStringLiteral("startdate"), start},
                         {QStringLiteral("enddate"), end}});
}

// NaN marks a line with nothing to compare and shows as "0.00" without a percent sign, while an
// unchanged price has a real rate of 0 and does get the sign. An invalid or null value gives empty
// text.
QString priceRateText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const double rate = value.toDouble();
    if (std::isnan(rate))
        return QStringLiteral("0.00");
    return text::formatValue(text::NumberFormat::format_2, rate) + QLatin1Char('%');
}

ReportDescription priceChangeDescription(PriceReport report)
{
    ReportDescription d;
    const bool customer = report == PriceReport::CustomerByProduct;
    // Every group open after a run; the window offers no expand or collapse of its own.
    d.groupCommandsShown = false;
    switch (report) {
    case PriceReport::ProductByCustomer:
        d.title = s("품목 거래처별 단가 변동 내역");
        d.unit = QStringLiteral("ReportProduct4");
        break;
    case PriceReport::Product:
        d.title = s("품목 단가 변동 내역");
        d.unit = QStringLiteral("ReportProduct17");
        break;
    case PriceReport::CustomerByProduct:
        d.title = s("거래처 품목별 단가 변동 내역");
        d.unit = QStringLiteral("ReportProduct5");
        break;
    }
    d.viewRight = QStringLiteral("da_rptpfluctuation");
    d.printRight = QStringLiteral("da_rptpfluctuation_p");
    Criterion side;
    side.name = QStringLiteral("cmb_gubun");
    side.caption = s("구분");
    // The order counts: readRows takes index 1 as the incoming side and anything else as the
    // outgoing one.
    side.items = QStringList{s("출고"), s("입고")};
    // The side selects the kinds written into the statement, which has no placeholder for it.
    side.bound = false;
    d.criteria.push_back(side);
    d.query = priceChangeSql(report, InOutSide::Out);
    if (customer) {
        productColumns(d);
        d.detailLayout = false;
    } else {
        partnerColumns(d, report == PriceReport::ProductByCustomer);
    }
    d.groupByBox = false;
    d.footerShown = false;
    d.collapseAfterView = false;
    // Two values per row in the order of the names: row r fills values[2r] and values[2r + 1].
    // Doubles cannot carry the first flag, so the rate is set to NaN, which priceRateText
    // recognises. report is captured by value because the rule outlives this function.
    d.rowRule = RowRule{{QStringLiteral("cprice"), QStringLiteral("cpercent")},
                        [report](db::Database &, const db::RowSet &rows, std::vector<double> &values) {
                            const std::vector<PriceStep> steps = priceSteps(rows, report);
                            for (std::size_t r = 0; r < steps.size(); ++r) {
                                values[2 * r] = steps[r].change;
                                values[2 * r + 1] = steps[r].first ? std::numeric_limits<double>::quiet_NaN() : steps[r].rate;
                            }
                        },
                        {}};

    ItemReport item;
    item.kind = customer ? ItemKind::Customer : ItemKind::Product;
    item.param = customer ? QStringLiteral("cu_no") : QStringLiteral("pr_no");
    item.everyProduct = report == PriceReport::ProductByCustomer;
    item.languageSetting = customer ? QStringLiteral("ki_cu_language") : QStringLiteral("ki_pr_language");
    item.noItemMessage = customer ? s("조회할 거래처가 선택되어있지 않습니다. 먼저 거래처를 찾아 선택한뒤 조회하세요.")
                                  : s("조회할 제품이 선택되어있지 않습니다. 먼저 제품을 찾아 선택한뒤 조회하세요.");
    // side was copied into d.criteria, not moved, so its name is still there to use.
    item.firstFocus = side.name;
    d.item = item;
    return d;
}

TPriceChanges_f::TPriceChanges_f(PriceReport report, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                 const QDate &nowdate, QWidget *parent)
    : TReportFrame_f(priceChangeDescription(report), dm, folder, nowdate, parent), report_(report)
{
    // The name must match that of the criterion in priceChangeDescription.
    cmb_gubun = criteria.at(QStringLiteral("cmb_gubun"));
    placeSideFirst(*this, criteriaBar, cmb_gubun);
    // Opens the groups on each view. Qt calls directly connected slots in the order of connection,
    // so this one follows any that the base constructor attached to the action.
    connect(ac_view, &QAction::triggered, cxGrid1TV1, &grid::Grid::expandAll);
    // actions() returns a list of its own, so removing entries from the menu does not disturb the
    // loop.
    for (QAction *a : Popup_grid1->actions())
        if (a->isSeparator())
            Popup_grid1->removeAction(a);
}

// Each change and rate refers to an earlier line, so a grid sorted by another column would show
// them beside the wrong neighbours. The base call comes first so that nothing it does on showing
// can undo the setting.
void TPriceChanges_f::showEvent(QShowEvent *event)
{
    TReportFrame_f::showEvent(event);
    // The lines keep the order of the comparison.
    cxGrid1TV1->setSortingEnabled(false);
}

// The box and the parameters are read now and captured by value, so the returned function touches
// no widget and keeps to the choices made when it was created, even if the box changes before it
// runs.
RowRead TPriceChanges_f::readRows()
{
    const InOutSide side = cmb_gubun->currentIndex() == 1 ? InOutSide::In : InOutSide::Out;
    return [sql = priceChangeSql(report_, side), params = queryParams()](db::Database &db) {
        return db::readRows(db, sql, params);
    };
}

// The side goes on a line of its own above the frame's title. It is the box's text at the time of
// the call, not a value kept from the last read.
QString TPriceChanges_f::printTitle() const
{
    return s("구분 : ") + cmb_gubun->currentText() + QLatin1Char('\n') + TReportFrame_f::printTitle();
}

} // namespace kovantu::reports
