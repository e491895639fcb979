/*
 * Builds five report descriptions that sum the goods lines of one picked item for one chosen kind,
 * and the five windows that show them. Each description starts in base, which sets the titles,
 * rights, kind box and item settings; summedLines then supplies the statement, and a helper adds
 * the row bands with addKindTotals behind them. The parts are tied together by text: the item's
 * parameter name and cmb_gubun are placeholders in the SQL, and the sum aliases are the sources of
 * the figure columns. A window hands its finished description to TItemTotals_f when it is
 * constructed.
 */
#include "reports/items/kindtotals.h"

#include "app/dbmdl.h"
#include "reports/items/itemtotalsparts.h"

namespace kovantu::reports {

using namespace itemparts;

namespace {

// The box "구분": a fixed list, so that no typed text can drop the kind from the statement.
Criterion kindBox()
{
    Criterion c;
    c.name = QStringLiteral("cmb_gubun");
    c.caption = s("구분");
    c.items = kindBoxItems();
    // Paired with kindBoxItems by position, so both lists must change together. The letters are
    // not in alphabetical order: index 2, "반품입고", stands for D and index 3, "반품출고", for C.
    c.values = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("C")};
    return c;
}

// The placeholder carries the name of the criterion made in kindBox; renaming one without the
// other leaves the condition without its value.
const QString kKindCondition = QStringLiteral("m.ch_gbcode_first = :cmb_gubun");
// The four aliases are read twice more, as t.* names in kSumColumns and as the sources in
// addKindTotals, so a new sum has to be added in all three places.
const QString kSums = QStringLiteral("sum(m.ch_salesu) as totalsu, sum(m.ch_salegum) as totalgum, "
                                     "sum(m.ch_salevat) as totalvat, sum(m.ch_salesum) as totalsum");
const QString kSumColumns = QStringLiteral("t.totalsu, t.totalgum, t.totalvat, t.totalsum");

ReportDescription base(const char *title, const char *unit, const char *right, ItemKind kind, const char *param)
{
    ReportDescription d;
    d.title = s(title);
    d.unit = QString::fromLatin1(unit);
    d.viewRight = QString::fromLatin1(right);
    // The print right is derived from the view right: "da_rptcustomer" gives "da_rptcustomer_p".
    d.printRight = d.viewRight + QStringLiteral("_p");
    d.criteria = {kindBox()};
    ItemReport item;
    item.kind = kind;
    item.param = QString::fromLatin1(param);
    item.languageSetting = QStringLiteral("ki_cu_language");
    item.firstFocus = QStringLiteral("cmb_gubun");
    // The kind's line leads and the item's follows it: the window writes both.
    item.itemLine = false;
    d.item = item;
    return d;
}

// The band "거래 집계" at `band`.
void addKindTotals(ReportDescription &d, int b)
{
    // The signature fits AddSums, so the row helpers can take this function as an argument and
    // choose the band themselves.
    d.bands.push_back(band("거래 집계", b));
    addFigure(d, "cxGrid1TV1su", "수량", b, 90, QStringLiteral("totalsu"), NumberRule::Quantity);
    addFigure(d, "cxGrid1TV1gum", "공급가액", b, 90, QStringLiteral("totalgum"), NumberRule::Amount);
    addFigure(d, "cxGrid1TV1vat", "세액", b, 90, QStringLiteral("totalvat"), NumberRule::Amount);
    addFigure(d, "cxGrid1TV1sum", "합계", b, 100, QStringLiteral("totalsum"), NumberRule::Amount);
}

// A customer's or an employee's lines of the kind per product, with the product's present group.
ReportDescription productRows(ReportDescription d, const char *itemColumn, const char *groupEmpty, const char *groupAction)
{
    d.query = summedLines(kProductCopies, QString::fromLatin1(itemColumn), kSums, kKindCondition,
                          kProductWithGroup + QStringLiteral(", ") + kSumColumns, kGroupJoins);
    addProductWithGroup(d, 0, 50, groupEmpty, groupAction);
    // The product group and the product occupy bands 0 and 1, hence the totals at 2.
    addKindTotals(d, 2);
    d.detailLayout = false;
    return d;
}

} // namespace

ReportDescription customerKindTotalsDescription()
{
    return productRows(base("거래처 품목별 거래 구분 집계", "ReportCustomer3", "da_rptcustomer", ItemKind::Customer, "cu_no"),
                       "ch_cu_no = :cu_no", "ac_GroupEmpty", "ac_GroupProductGroup");
}

ReportDescription employeeKindTotalsDescription()
{
    return productRows(base("담당사원 품목별 거래 구분 집계", "ReportEmployee1", "da_rptemployee", ItemKind::Employee, "da_no"),
                       "ch_da_no = :da_no", "ac_groupempty", "ac_groupproductgroup");
}

ReportDescription productCustomerKindTotalsDescription()
{
    ReportDescription d = base("품목 거래처별 거래 구분 집계", "ReportProduct14", "da_rptproduct", ItemKind::Product, "pr_no");
    // Rows are summed by number, code and name as copied on the lines, so a customer whose name
    // changed within the period gets one row per name. The left join keeps lines that have no
    // customer row.
    d.query = summedLines(QStringLiteral("m.ch_cu_no, m.ch_cucode, m.ch_cunick"), QStringLiteral("ch_pr_no = :pr_no"),
                          kSums, kKindCondition, QStringLiteral("t.*, ") + customerExtensionSelect(),
                          QStringLiteral("left join customer c on t.ch_cu_no = c.cu_no"));
    addCustomerRows(d, 60, 120, addKindTotals);
    return d;
}

ReportDescription productEmployeeKindTotalsDescription()
{
    ReportDescription d = base("품목 거래사원별 거래 구분 집계", "ReportProduct15", "da_rptproduct", ItemKind::Product, "pr_no");
    // All that is shown comes from the lines themselves, so t.* is enough and no join is passed.
    d.query = summedLines(QStringLiteral("m.ch_da_no, m.ch_dacode, m.ch_daname"), QStringLiteral("ch_pr_no = :pr_no"),
                          kSums, kKindCondition, QStringLiteral("t.*"), {});
    addEmployeeRows(d, 60, 120, true, addKindTotals);
    d.detailLayout = false;
    d.groupByBox = false;
    d.collapseAfterView = false;
    return d;
}

ReportDescription productDayKindTotalsDescription()
{
    ReportDescription d = base("품목 일자별 거래 구분 집계", "ReportProduct19", "da_rptproduct", ItemKind::Product, "pr_no");
    // The date is the sole key, giving one row per day with goods of the kind; addDayRows splits
    // ch_date into its parts.
    d.query = summedLines(QStringLiteral("m.ch_date"), QStringLiteral("ch_pr_no = :pr_no"), kSums, kKindCondition,
                          QStringLiteral("t.*"), {});
    addDayRows(d, addKindTotals);
    return d;
}

// The description expression is expanded inside the initializer, so it is evaluated anew for each
// window constructed.
#define KOVANTU_KIND_TOTALS_CONSTRUCTOR(Name, make)                                                              \
    Name::Name(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent)       \
        : TItemTotals_f(make, dm, folder, nowdate, parent)                                                       \
    {                                                                                                            \
    }

KOVANTU_KIND_TOTALS_CONSTRUCTOR(TReportCustomer3_f, customerKindTotalsDescription())
KOVANTU_KIND_TOTALS_CONSTRUCTOR(TReportEmployee1_f, employeeKindTotalsDescription())
KOVANTU_KIND_TOTALS_CONSTRUCTOR(TReportProduct14_f, productCustomerKindTotalsDescription())
KOVANTU_KIND_TOTALS_CONSTRUCTOR(TReportProduct15_f, productEmployeeKindTotalsDescription())
KOVANTU_KIND_TOTALS_CONSTRUCTOR(TReportProduct19_f, productDayKindTotalsDescription())

} // namespace kovantu::reports
