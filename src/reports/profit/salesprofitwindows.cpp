/*
 * Builds the four sales profit windows from one class, the view deciding bands, hidden columns and
 * grouping. describe makes the report description before the window exists, so its callbacks reach
 * the window, the figures and the customers through shared pointers. A run goes from readRows,
 * which copies the criteria into pending_, to the returned read of customers and lines, then to
 * workOut, which fills the pending figures, and at last to readShown, which moves them into the
 * objects the cells read. Until that last step the cells keep the figures of the rows on screen.
 */
#include "reports/profit/salesprofitwindows.h"

#include "app/dbmdl.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/registerwindow.h"
#include "app/smallwindows.h"
#include "app/windowread.h"
#include "platform/apptitle.h"
#include "reports/details/detailparts.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QMessageBox>

namespace kovantu::reports {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using detail::kCount;
using detail::kSum;
using detail::names;
using detail::s;

namespace {

using Self = std::shared_ptr<TSalesProfit_f *>;
using Figures = std::shared_ptr<std::vector<ProfitFigures>>;
using Customers = std::shared_ptr<ProfitCustomers>;

struct ViewText {
    const char *className, *title, *unit;
};
// The entries are indexed by the view's number in textOf, so they must stand in the order of
// ProfitView.
const ViewText kViews[] = {
    {"TReportCommon6_f", "매출 이익", "ReportCommon6"},
    {"TReportCommon17_f", "거래처별 매출 이익", "ReportCommon17"},
    {"TReportCommon18_f", "품목별 매출 이익", "ReportCommon18"},
    {"TReportCommon19_f", "거래사원별 매출 이익", "ReportCommon19"},
};

const ViewText &textOf(ProfitView view)
{
    return kViews[int(view)];
}

// The ratio of the footer and of every group: their own summed profit over their summed sales.
grid::Summary ratioSummary()
{
    // Dividing the sums weighs each line by its sales: profits of 10 on 100 and 90 on 300 give 100
    // / 400 = 25 percent, where averaging the lines' 10 and 30 percent would give 20. The two
    // fields are looked up by name, so both columns must keep their sums; without either there is
    // no value.
    return grid::Summary(grid::SummaryKind::Computed, QStringLiteral("#,##0.00%"), [](const grid::SummaryValues &v) {
        const std::optional<double> profit = v.sum(QStringLiteral("cxGrid1TV1profit"));
        const std::optional<double> sales = v.sum(QStringLiteral("cxGrid1TV1salesamount"));
        return profit && sales ? std::optional<double>(profitRatio(*profit, *sales)) : std::nullopt;
    });
}

// A figure cell, made of the line's worked-out figures.
CellRule figure(const char *field, const Figures &figures, QVariant (*of)(const ProfitFigures &))
{
    // The cell has no source column: it finds its figure by row number, so figures and rows must
    // stay in the same order and count. A row past the end of the figures shows an empty cell. The
    // shared pointer is held rather than a copy, so new contents put into the same vector are seen
    // without making the cells again.
    return {QString::fromLatin1(field), {}, [figures, of](const db::RowSet &, int row, const std::vector<int> &) {
                return size_t(row) < figures->size() ? of((*figures)[size_t(row)]) : QVariant();
            }};
}

GridColumn number(const char *field, const QString &caption, int band, int width, bool summed)
{
    // Quantities and amounts get a sum in both footer and groups; unit prices pass false, since
    // adding prices up says nothing.
    GridColumn c = detail::column(field, caption, band, width, ColumnKind::Number);
    c.fitToValues = true;
    if (summed)
        c.footer = c.group = kSum;
    // Red in the footer only: the group rows keep their own colour.
    c.negativeSummaryRed = true;
    c.negativeGroupRed = false;
    return c;
}

void addCustomerColumns(ReportDescription &d, int band)
{
    // The code and name come from the sale line itself, not from the customer's row, so they show
    // even when the customer is not found.
    d.columns.push_back(detail::column("cxGrid1TV1cucode", s("코드"), band, 50));
    d.columns.push_back(detail::column("cxGrid1TV1cunick", s("거래처명"), band, 120));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1cucode"), QStringLiteral("ch_cucode")));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1cunick"), QStringLiteral("ch_cunick")));
}

// The customers' columns the extension cells show, in the order of their cells.
QStringList extensionSources()
{
    // This list and the cells made in addExtensionColumns both walk customerExtensionCells, and
    // that shared order is what ties a cell to its column in the customers' rows. Change one walk
    // and the other must follow.
    QStringList out;
    for (const CellRule &c : detail::customerExtensionCells())
        out << c.sources.front();
    return out;
}

// The line's customer's columns, from the customers read beside the lines.
void addExtensionColumns(ReportDescription &d, int band, int add2Width, const Customers &customers)
{
    // The column is taken by value because the width of add2 is changed for this window alone.
    for (GridColumn c : detail::customerExtensionColumns(band)) {
        if (c.field == QLatin1String("cxGrid1TV1add2"))
            c.width = add2Width;
        d.columns.push_back(c);
    }
    // Each cell captures its own position: the first reads column 1 of the customers' rows, the
    // second column 2, and so on.
    int at = 1; // after cu_no
    for (const CellRule &c : detail::customerExtensionCells())
        d.cells.push_back({c.field, {QStringLiteral("ch_cu_no")},
                           [customers, at = at++](const db::RowSet &rows, int row, const std::vector<int> &columns) -> QVariant {
                               // The key is the line's ch_cu_no, which the statement makes 0 when
                               // the line has none. A key with no customer row gives an empty
                               // text.
                               const auto found = customers->rowOf.find(rows.integer(row, columns.front()));
                               return found == customers->rowOf.end() ? QString()
                                                                      : customers->rows.string(found->second, at);
                           }});
    d.extendedBands.push_back(band);
}

void addProductColumns(ReportDescription &d, int band)
{
    d.columns.push_back(detail::column("cxGrid1TV1code", s("코드"), band, 50));
    d.columns.push_back(detail::column("cxGrid1TV1pummyung", s("품명"), band, 120));
    d.columns.push_back(detail::column("cxGrid1TV1gukuk", s("규격"), band, 80));
    d.columns.push_back(detail::column("cxGrid1TV1danwi", s("단위"), band, 40));
    const std::pair<const char *, const char *> copies[] = {{"cxGrid1TV1code", "ch_pr_code"},
                                                            {"cxGrid1TV1pummyung", "ch_pr_pummyung"},
                                                            {"cxGrid1TV1gukuk", "ch_pr_gukuk"},
                                                            {"cxGrid1TV1danwi", "ch_pr_danwi"}};
    for (const auto &[field, source] : copies)
        d.cells.push_back(cells::copy(QString::fromLatin1(field), QString::fromLatin1(source)));
}

// The bands 매출수량, 매출, 원가 and 이익 from `band` on, with their cells.
void addFigureColumns(ReportDescription &d, int band, const Figures &f)
{
    // The columns take four bands in a row, so the caller must have quantity, sales, cost and
    // profit standing at band to band + 3 in its list.
    d.columns.push_back(number("cxGrid1TV1qty", s("수량"), band, 90, true));
    d.columns.push_back(number("cxGrid1TV1unitprice", s("단가"), band + 1, 90, false));
    d.columns.push_back(number("cxGrid1TV1salesamount", s("금액"), band + 1, 90, true));
    d.columns.push_back(number("cxGrid1TV1unitcost", s("단가"), band + 2, 90, false));
    d.columns.push_back(number("cxGrid1TV1costamount", s("금액"), band + 2, 90, true));
    d.columns.push_back(number("cxGrid1TV1profit", s("이익액"), band + 3, 90, true));
    // The ratio is made without a sum, as adding percentages would be meaningless, and gets the
    // computed summary for footer and groups instead.
    GridColumn ratio = number("cxGrid1TV1ratio", s("이익률"), band + 3, 80, false);
    ratio.numberFormat = text::NumberFormat::format_percent;
    ratio.alignment = Qt::AlignRight | Qt::AlignVCenter;
    ratio.footer = ratio.group = ratioSummary();
    d.columns.push_back(ratio);
    for (const char *q : {"cxGrid1TV1qty"})
        d.numbers[QString::fromLatin1(q)] = NumberRule::Quantity;
    for (const char *p : {"cxGrid1TV1unitprice", "cxGrid1TV1unitcost"})
        d.numbers[QString::fromLatin1(p)] = NumberRule::UnitPrice;
    for (const char *a : {"cxGrid1TV1salesamount", "cxGrid1TV1costamount", "cxGrid1TV1profit"})
        d.numbers[QString::fromLatin1(a)] = NumberRule::Amount;
    d.signStyled = names({"cxGrid1TV1qty", "cxGrid1TV1unitprice", "cxGrid1TV1salesamount", "cxGrid1TV1unitcost",
                          "cxGrid1TV1costamount", "cxGrid1TV1profit", "cxGrid1TV1ratio"});
    d.cells.push_back(figure("cxGrid1TV1qty", f, [](const ProfitFigures &p) { return QVariant(p.quantity); }));
    // A price missing because the quantity is 0 becomes an empty cell, which keeps it apart from a
    // real price of 0.
    d.cells.push_back(figure("cxGrid1TV1unitprice", f, [](const ProfitFigures &p) {
        return p.unitPrice ? QVariant(*p.unitPrice) : QVariant();
    }));
    d.cells.push_back(figure("cxGrid1TV1salesamount", f, [](const ProfitFigures &p) { return QVariant(p.sales); }));
    d.cells.push_back(figure("cxGrid1TV1unitcost", f, [](const ProfitFigures &p) { return QVariant(p.unitCost); }));
    d.cells.push_back(figure("cxGrid1TV1costamount", f, [](const ProfitFigures &p) { return QVariant(p.costAmount); }));
    d.cells.push_back(figure("cxGrid1TV1profit", f, [](const ProfitFigures &p) { return QVariant(p.profit); }));
    // format_percent shows a fraction.
    d.cells.push_back(figure("cxGrid1TV1ratio", f, [](const ProfitFigures &p) { return QVariant(p.ratio / 100); }));
}

void addHidden(ReportDescription &d, const char *field, const QString &caption, bool key, CellRule cell)
{
    // Column and cell are added together under the same field name, so a hidden column is never
    // left without its value.
    d.columns.push_back(detail::hiddenColumn(field, caption, key));
    d.cells.push_back(std::move(cell));
}

CellRule keyCell(const char *field, const char *source)
{
    return cells::key(QString::fromLatin1(field), QString::fromLatin1(source));
}

CellRule joinedCell(const char *field, std::initializer_list<const char *> sources)
{
    return cells::joined(QString::fromLatin1(field), names(sources));
}

const QStringList kProductSources = names({"ch_pr_code", "ch_pr_pummyung", "ch_pr_gukuk", "ch_pr_danwi"});

void nameBands(std::vector<GridBand> &bands)
{
    // The names follow the position, band0, band1 and so on, so this must run after the last band
    // is added; inserting a band in the middle renames those behind it.
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i].name = QStringLiteral("band%1").arg(i);
}

// Runs while the base class is being constructed, when self still points to null. The callbacks
// may therefore only be stored here, and follow self once they are called. Columns, cells, hidden
// fields and grouping refer to one another by field name, so a renamed field has to be changed in
// each of these places.
ReportDescription describe(ProfitView view, const Self &self, const Figures &f, const Customers &customers)
{
    const ViewText &t = textOf(view);
    ReportDescription d;
    d.title = s(t.title);
    d.unit = QString::fromLatin1(t.unit);
    d.viewRight = QStringLiteral("da_rptprofit");
    d.printRight = QStringLiteral("da_rptprofit_p");
    // The date handed in is ignored: both ends start at the computer's current day.
    d.defaultPeriod = [](const QDate &) { return app::DateRange{QDate::currentDate(), QDate::currentDate()}; };
    d.criteria = {{QStringLiteral("cmb_cost"), s("원가"), costBasisItems(), {}, true},
                  {QStringLiteral("cmb_tax"), s("세액"), taxChoiceItems(), {}, true}};
    // The statement has no parameter for cost basis or tax. Both act only on the figures worked
    // out after the lines are read.
    for (Criterion &c : d.criteria)
        c.bound = false;
    d.rowKey = QStringLiteral("cxGrid1TV1dno");

    // 거래일자
    GridColumn date = detail::column("cxGrid1TV1date", s("일자"), 0, 90, ColumnKind::Date);
    d.columns.push_back(date);
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1date"), QStringLiteral("ch_date")));

    QString countField;
    switch (view) {
    // The numbers passed below are positions in this list: customer 1, its extension 2, employee
    // 3, product group 4, product 5, and the figures from 6 to 9.
    case ProfitView::Lines:
        d.bands = {GridBand(s("거래일자")), GridBand(s("거래처")),   GridBand(s("거래처 확장")), GridBand(s("거래사원")),
                   GridBand(s("품목분류")), GridBand(s("품목")),     GridBand(s("매출수량")),    GridBand(s("매출")),
                   GridBand(s("원가")),     GridBand(s("이익"))};
        addCustomerColumns(d, 1);
        addExtensionColumns(d, 2, 200, customers);
        d.columns.push_back(detail::column("cxGrid1TV1dacode", s("코드"), 3, 50));
        d.columns.push_back(detail::column("cxGrid1TV1daname", s("사원명"), 3, 100));
        d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1dacode"), QStringLiteral("ch_dacode")));
        d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1daname"), QStringLiteral("ch_daname")));
        d.columns.push_back(detail::column("cxGrid1TV1pb_code", s("코드"), 4, 50));
        d.columns.push_back(detail::column("cxGrid1TV1pb_name", s("분류명"), 4, 90));
        d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1pb_code"), QStringLiteral("pb_code")));
        d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1pb_name"), QStringLiteral("pb_name")));
        addProductColumns(d, 5);
        addFigureColumns(d, 6, f);
        countField = QStringLiteral("cxGrid1TV1pummyung");
        break;
    // The customer has no band of its own, because this view groups by the customer from the start
    // and the joined hidden column supplies the group's text.
    case ProfitView::Customer:
        d.bands = {GridBand(s("거래일자")), GridBand(s("품목")), GridBand(s("매출수량")),
                   GridBand(s("매출")),     GridBand(s("원가")), GridBand(s("이익"))};
        d.detailLayout = false;
        addProductColumns(d, 1);
        addFigureColumns(d, 2, f);
        countField = QStringLiteral("cxGrid1TV1pummyung");
        break;
    case ProfitView::Product:
    // The employee view has a product band at 3, which moves the figures from 3 to 4. The product
    // view leaves that band out, as the product is its group, and so counts its rows under the
    // customer name.
    case ProfitView::Employee: {
        const bool employee = view == ProfitView::Employee;
        d.bands = {GridBand(s("거래일자")), GridBand(s("거래처")), GridBand(s("거래처 확장"))};
        if (employee)
            d.bands.push_back(GridBand(s("품목")));
        for (const char *b : {"매출수량", "매출", "원가", "이익"})
            d.bands.push_back(GridBand(s(b)));
        addCustomerColumns(d, 1);
        addExtensionColumns(d, 2, employee ? 250 : 200, customers);
        if (employee)
            addProductColumns(d, 3);
        addFigureColumns(d, employee ? 4 : 3, f);
        countField = employee ? QStringLiteral("cxGrid1TV1pummyung") : QStringLiteral("cxGrid1TV1cunick");
        break;
    }
    }
    nameBands(d.bands);
    // Done after the switch because the column named in countField must already be in the list.
    for (GridColumn &c : d.columns)
        if (c.field == countField)
            c.footer = kCount;

    // The hidden columns.
    addHidden(d, "cxGrid1TV1dno", QString(), true, keyCell("cxGrid1TV1dno", "ch_dno"));
    addHidden(d, "cxGrid1TV1gubun", s("구분"), false, cells::copy(QStringLiteral("cxGrid1TV1gubun"), QStringLiteral("ch_gbcode_first")));
    const bool lines = view == ProfitView::Lines;
    addHidden(d, "cxGrid1TV1cuno", QString(), true, keyCell("cxGrid1TV1cuno", "ch_cu_no"));
    // The number columns are added only where a view uses them. Each field named in zeroNo further
    // down must have been added here for the same view.
    if (lines || view == ProfitView::Employee)
        addHidden(d, "cxGrid1TV1dano", QString(), true, keyCell("cxGrid1TV1dano", "ch_da_no"));
    if (lines)
        addHidden(d, "cxGrid1TV1pbno", QString(), true, keyCell("cxGrid1TV1pbno", "pb_no"));
    addHidden(d, "cxGrid1TV1prno", QString(), true, keyCell("cxGrid1TV1prno", "ch_pr_no"));
    // A joined column puts code and name into one value, so that a group is formed on a single
    // field. Each view needs the one its openGrouping names: customer, product or person. The line
    // view gets all four, because its subtotal menus can group by any of them.
    if (lines || view == ProfitView::Customer)
        addHidden(d, "cxGrid1TV1customer", s("거래처"), false, joinedCell("cxGrid1TV1customer", {"ch_cucode", "ch_cunick"}));
    if (lines || view == ProfitView::Employee)
        addHidden(d, "cxGrid1TV1person", s("거래사원"), false, joinedCell("cxGrid1TV1person", {"ch_dacode", "ch_daname"}));
    if (lines)
        addHidden(d, "cxGrid1TV1productgroup", s("품목분류"), false,
                  joinedCell("cxGrid1TV1productgroup", {"pb_code", "pb_name"}));
    if (view != ProfitView::Employee)
        addHidden(d, "cxGrid1TV1product", s("품목"), false, cells::joined(QStringLiteral("cxGrid1TV1product"), kProductSources));

    const QStringList productCells = names({"cxGrid1TV1code", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi"});
    const QStringList customerCells = names({"cxGrid1TV1cucode", "cxGrid1TV1cunick"});
    // zeroNo ties a number column to the cells that describe the same customer, employee, group or
    // product. The statement turns a missing number into 0, so 0 stands for a line without that
    // partner.
    switch (view) {
    case ProfitView::Lines:
        d.groupLinked = names({"cxGrid1TV1date", "cxGrid1TV1cucode", "cxGrid1TV1cunick", "cxGrid1TV1dacode",
                               "cxGrid1TV1daname", "cxGrid1TV1pb_code", "cxGrid1TV1pb_name", "cxGrid1TV1customer",
                               "cxGrid1TV1person", "cxGrid1TV1productgroup", "cxGrid1TV1product"}) +
                        productCells;
        d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), customerCells},
                    {QStringLiteral("cxGrid1TV1dano"), names({"cxGrid1TV1dacode", "cxGrid1TV1daname"})},
                    {QStringLiteral("cxGrid1TV1pbno"), names({"cxGrid1TV1pb_code", "cxGrid1TV1pb_name"})},
                    {QStringLiteral("cxGrid1TV1prno"), productCells}};
        // Only the line view offers a choice of subtotals; the other three open with one fixed
        // grouping instead.
        d.subtotals = profitSubtotalMenus();
        break;
    case ProfitView::Customer:
        d.groupLinked = names({"cxGrid1TV1date", "cxGrid1TV1customer", "cxGrid1TV1product"}) + productCells;
        d.zeroNo = {{QStringLiteral("cxGrid1TV1prno"), productCells}};
        d.openGrouping = {QStringLiteral("cxGrid1TV1customer")};
        break;
    case ProfitView::Product:
        d.groupLinked = names({"cxGrid1TV1product", "cxGrid1TV1date"}) + customerCells;
        d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), customerCells}};
        d.openGrouping = {QStringLiteral("cxGrid1TV1product")};
        break;
    case ProfitView::Employee:
        d.groupLinked = names({"cxGrid1TV1person", "cxGrid1TV1date"}) + customerCells + productCells;
        d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), customerCells}, {QStringLiteral("cxGrid1TV1prno"), productCells}};
        d.openGrouping = {QStringLiteral("cxGrid1TV1person")};
        break;
    }
    if (!lines) {
        // One grouping for good: no group-by box, and a run leaves the groups as the grid makes them.
        d.groupByBox = false;
        d.collapseAfterView = false;
    }

    // The rule has a single output per row, a mark that its figures were worked out. The real
    // figures are too many-sided for it and travel beside the rows in the pending run. A row whose
    // mark stays 0 is not kept, so no row is shown without figures.
    RowRule rule;
    rule.outputs = {QStringLiteral("done")};
    rule.make = [self](db::Database &db, const db::RowSet &rows, std::vector<double> &done) {
        (*self)->workOut(db, rows, done);
    };
    rule.keep = [](const double *v) { return v[0] != 0; };
    d.rowRule = rule;
    // The carriage return splits the title in two: cost basis and tax first, the period below.
    d.reportTitle = [self](const QString &start, const QString &end) {
        TSalesProfit_f *w = *self;
        return s("원가 : ") + w->cmb_cost->currentText() + s(", 세액 : ") + w->cmb_tax->currentText() + QLatin1Char('\r') +
               s("기간 : ") + start + QStringLiteral(" ~ ") + end;
    };
    return d;
}

} // namespace

// The same text serves as the window's object name and as the name it is registered under, so the
// two cannot drift apart.
QString profitWindowClass(ProfitView view)
{
    return QString::fromLatin1(textOf(view).className);
}

const std::vector<ProfitGroupKey> &profitGroupKeys()
{
    // The words are parts of button, popup and action names, and the fields must match the columns
    // added for the line view. The list is static, so its elements keep their addresses, which
    // profitSubtotalMenus compares.
    static const std::vector<ProfitGroupKey> keys = {
        {QStringLiteral("Date"), s("거래일자"), QStringLiteral("cxGrid1TV1date")},
        {QStringLiteral("Customer"), s("거래처"), QStringLiteral("cxGrid1TV1customer")},
        {QStringLiteral("Person"), s("거래사원"), QStringLiteral("cxGrid1TV1person")},
        {QStringLiteral("Productgroup"), s("품목분류"), QStringLiteral("cxGrid1TV1productgroup")},
        {QStringLiteral("Product"), s("품목"), QStringLiteral("cxGrid1TV1product")},
    };
    return keys;
}

std::vector<SubtotalMenu> profitSubtotalMenus()
{
    // Each of the five keys gets a menu with itself alone and then paired with each of the other
    // four, so 5 actions a menu and 25 in all. Date, for instance, gives btn_groupdate, PopupDate,
    // ac_GroupDate and pairs such as ac_GroupDatePerson.
    std::vector<SubtotalMenu> menus;
    for (const ProfitGroupKey &first : profitGroupKeys()) {
        SubtotalMenu menu;
        menu.button = QStringLiteral("btn_group") + first.word.toLower();
        menu.caption = first.caption;
        menu.popup = QStringLiteral("Popup") + first.word;
        // The employee key's grid submenu keeps its older name.
        if (first.word == QLatin1String("Person"))
            menu.gridMenu = s("소계 담당사원");
        menu.actions.push_back({QStringLiteral("ac_Group") + first.word, first.caption, first.field, {}, {}});
        for (const ProfitGroupKey &second : profitGroupKeys()) {
            // Both loops run over the same static list, so equal addresses mean the same key; a
            // key is not grouped under itself.
            if (&second == &first)
                continue;
            QString name = QStringLiteral("ac_Group") + first.word + second.word;
            // This one action is spelled with a small d, unlike the other pairs, so anything that
            // looks it up by name must use that spelling.
            if (first.word == QLatin1String("Customer") && second.word == QLatin1String("Date"))
                name = QStringLiteral("ac_GroupCustomerdate");
            menu.actions.push_back({name, first.caption + QStringLiteral(" - ") + second.caption, first.field, second.field, {}});
        }
        menus.push_back(std::move(menu));
    }
    return menus;
}

// The three shared objects have to exist before the base class is built, since describe puts them
// into the callbacks. Delegating creates them first and hands the same ones to both the
// description and the members.
TSalesProfit_f::TSalesProfit_f(ProfitView view, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                               const QDate &nowdate, QWidget *parent)
    : TSalesProfit_f(view, dm, folder, nowdate, parent, std::make_shared<TSalesProfit_f *>(nullptr),
                     std::make_shared<std::vector<ProfitFigures>>(), std::make_shared<ProfitCustomers>())
{
}

TSalesProfit_f::TSalesProfit_f(ProfitView view, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                               const QDate &nowdate, QWidget *parent, std::shared_ptr<TSalesProfit_f *> self,
                               std::shared_ptr<std::vector<ProfitFigures>> figures,
                               std::shared_ptr<ProfitCustomers> customers)
    : TReportFrame_f(describe(view, self, figures, customers), dm, folder, nowdate, parent), view_(view),
      figures_(std::move(figures)), customers_(std::move(customers))
{
    *self = this;
    // From here on self is set, so the callbacks stored by describe can reach this window.
    setObjectName(profitWindowClass(view));
    cmb_cost = criteria.at(QStringLiteral("cmb_cost"));
    cmb_tax = criteria.at(QStringLiteral("cmb_tax"));
    // The options lead the criteria bar, the period after them, in the order Enter follows.
    criteriaBar->removeWidget(grp_period);
    // Positions 0 and 1 belong to cost and tax, so the period goes in at 2.
    criteriaBar->insertWidget(2, grp_period);
    // Each call links one pair, and the next starts where the last ended; together they make one
    // chain from the cost box to the view button.
    setTabOrder(cmb_cost, cmb_tax);
    setTabOrder(cmb_tax, startdate);
    setTabOrder(startdate, btn_date);
    setTabOrder(btn_date, enddate);
    setTabOrder(enddate, btn_view);
}

ProfitOptions TSalesProfit_f::options() const
{
    ProfitOptions o;
    // The box index is used as the enum value, so the items must stay in the enum's order. With
    // nothing selected the index is −1, which is raised to 0: registered price, and the first tax
    // choice.
    o.basis = CostBasis(std::max(0, cmb_cost->currentIndex()));
    o.tax = TaxChoice(std::max(0, cmb_tax->currentIndex()));
    const QString decimals = dm_.setting(QStringLiteral("ki_sosu_su"));
    // Only a single digit from 0 to 3 is accepted. A setting of 2 gives 2, while an empty text, 12
    // or a letter gives 0.
    o.quantityDecimals = decimals.size() == 1 && decimals.at(0) >= u'0' && decimals.at(0) <= u'3' ? decimals.toInt() : 0;
    return o;
}

void TSalesProfit_f::showEvent(QShowEvent *event)
{
    TReportFrame_f::showEvent(event);
    // Only the first showing sets the focus; when the window is shown again it stays where the
    // user left it.
    if (!focused_) {
        focused_ = true;
        cmb_cost->setFocus();
    }
}

RowRead TSalesProfit_f::readRows()
{
    // The figures stay until the rows are shown: a read that fails leaves the rows shown whole.
    if (!profitPeriodAllowed(options().basis, startdate->date(), enddate->date())) {
        QMessageBox::critical(this, applicationTitle(), profitPeriodMessage());
        // A refused period still goes through the normal course with an empty run and no rows, so
        // workOut returns at once and readShown has an empty run to move from, not an earlier one.
        pending_ = std::make_shared<Run>();
        return [](db::Database &) { return db::RowSet(); };
    }
    // The criteria are copied out of the widgets here, and the walk later uses these copies, so
    // changing a box during the run does not mix two settings. The read holds the run by shared
    // pointer as well, so the run lives as long as the read needs it.
    pending_ = std::make_shared<Run>(Run{options(), startdate->date(), enddate->date(), {}, {}});
    return [start = startdate->date(), end = enddate->date(), run = pending_](db::Database &db) {
        // One snapshot covers both reads, so that customers and lines show the same state of the
        // data.
        const db::ReadSnapshot snapshot(db);
        run->customers = readProfitCustomers(db, extensionSources());
        return readSalesProfitLines(db, start, end);
    };
}

void TSalesProfit_f::computeFigures(db::Database &db, const ProfitOptions &options, const db::RowSet &lines,
                                    const QDate &start, const QDate &end, std::vector<ProfitFigures> &out,
                                    const std::function<void()> &step) const
{
    workOutProfit(db, options, lines, start, end, out, step);
}

// The stop has to be in this body: the members, pending_ among them, are destroyed before the base
// class's destructor runs.
TSalesProfit_f::~TSalesProfit_f()
{
    viewRead()->stop(); // the walk reads pending_
}

void TSalesProfit_f::workOut(db::Database &db, const db::RowSet &rows, std::vector<double> &done) const
{
    // The method is const, yet it fills the run behind the pointer; the window's own figures_ are
    // not touched here.
    Run &run = *pending_;
    if (rows.rowCount() == 0)
        return;
    // The window's gauge shows how many lines are done.
    app::GaugeScope gauge(rows.rowCount());
    computeFigures(db, run.options, rows, run.start, run.end, run.figures, [&] { gauge.step(); });
    // Figure i belongs to row i, so the marks are set by position, bounded by the shorter of the
    // two. If the work throws, this loop is not reached and no row is marked.
    for (size_t i = 0; i < run.figures.size() && i < done.size(); ++i)
        done[i] = 1;
}

// The contents are moved and the pointers stay as they are, since the cells captured these very
// objects; giving figures_ a new pointer would leave them reading the old figures. Both must be
// moved together, as figures and customers belong to the same set of rows.
void TSalesProfit_f::readShown()
{
    // Worked out beside the figures of the rows still shown, which a repaint meanwhile read.
    *figures_ = std::move(pending_->figures);
    *customers_ = std::move(pending_->customers);
}

void registerProfitWindows()
{
    // The view is captured by value because the loop variable is gone by the time a window is
    // opened. The date is read from the main window at that moment, not at registration.
    for (ProfitView view : {ProfitView::Lines, ProfitView::Customer, ProfitView::Product, ProfitView::Employee})
        app::registerWindow(profitWindowClass(view), [view](app::Tmain_f &m) -> QWidget * {
            return new TSalesProfit_f(view, m.dataModule(), m.programFolder(), m.nowdate.date());
        });
}

} // namespace kovantu::reports
