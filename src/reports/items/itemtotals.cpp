/*
 * Builds the descriptions of five totals reports, reads reports without a window, and registers
 * the windows of the menu. A description pairs a statement from summedLines() with the columns and
 * cell rules that read its result, so aliases in the query and source names in the cells have to
 * change together. Each window class here passes its finished description to TItemTotals_f, which
 * hands it to the report frame and then adjusts the controls.
 */
#include "reports/items/itemtotals.h"

#include "app/dbmdl.h"
#include "app/mainmenu.h"
#include "app/main.h"
#include "reports/items/itemtotalsparts.h"
#include "reports/items/kindtotals.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace kovantu::reports {

using namespace itemparts;

namespace {

// The four goods-kind bands from `first` on, in the order 매입, 매출, 반품입고, 반품출고.
void addFourKindBands(ReportDescription &d, int first)
{
    // The prefixes must be those fourKindSums() uses in its aliases, since the cells read them: mi
    // gives the columns cxGrid1TV1misu and cxGrid1TV1migum, fed from mi_su and mi_sum. With first
    // = 2 the bands are numbered 2 to 5.
    const std::pair<const char *, const char *> kinds[] = {{"mi", "매입"}, {"mc", "매출"}, {"bi", "반품입고"}, {"bc", "반품출고"}};
    int b = first;
    for (const auto &[k, caption] : kinds) {
        d.bands.push_back(band(caption, b));
        const QByteArray su = "cxGrid1TV1" + QByteArray(k) + "su";
        const QByteArray gum = "cxGrid1TV1" + QByteArray(k) + "gum";
        addFigure(d, su.constData(), "수량", b, 90, QLatin1String(k) + QStringLiteral("_su"), NumberRule::Quantity);
        addFigure(d, gum.constData(), "금액", b, 95, QLatin1String(k) + QStringLiteral("_sum"), NumberRule::Amount);
        ++b;
    }
}

// Fills what the five reports share and leaves query and columns to the caller. The param is the
// statement's parameter name without its colon, so "pr_no" serves :pr_no. The print right is
// derived from the view right, as da_rptproduct_p from da_rptproduct.
ReportDescription base(const char *title, const char *unit, const char *right, ItemKind kind, const char *param)
{
    ReportDescription d;
    d.title = s(title);
    d.unit = QString::fromLatin1(unit);
    d.viewRight = QString::fromLatin1(right);
    d.printRight = d.viewRight + QStringLiteral("_p");
    ItemReport item;
    item.kind = kind;
    item.param = QString::fromLatin1(param);
    d.item = item;
    return d;
}

// A customer's or an employee's lines per product, with the product's present group.
ReportDescription productRows(ReportDescription d, const char *itemColumn, const QString &orderby, int codeWidth)
{
    // itemColumn is a whole condition such as ch_cu_no = :cu_no, without a table alias, because
    // summedLines() puts the m. before it.
    d.query = summedLines(kProductCopies, QString::fromLatin1(itemColumn), fourKindSums(), {},
                          kProductWithGroup + QStringLiteral(", t.mi_su, t.mi_sum, t.mc_su, t.mc_sum, t.bi_su, t.bi_sum, t.bc_su, t.bc_sum"),
                          kGroupJoins) +
              orderBy(orderby, QStringLiteral("t.ch_pr_code"), QStringLiteral("t.ch_pr_pummyung, t.ch_pr_gukuk"));
    addProductWithGroup(d, 0, codeWidth, "ac_GroupEmpty", "ac_GroupProductGroup");
    // The product's group and the product itself take bands 0 and 1, so the goods kinds start at
    // 2.
    addFourKindBands(d, 2);
    d.detailLayout = false;
    return d;
}

} // namespace

ReportDescription productCustomerTotalsDescription(const QString &orderby)
{
    ReportDescription d = base("품목 거래처별 거래 집계", "ReportProduct1", "da_rptproduct", ItemKind::Product, "pr_no");
    // t.* carries the customer key, code and name that addCustomerRows() reads, along with the
    // eight sums. The left join keeps the sums of a customer without a master row and leaves the
    // extension fields null.
    d.query = summedLines(QStringLiteral("m.ch_cu_no, m.ch_cucode, m.ch_cunick"), QStringLiteral("ch_pr_no = :pr_no"),
                          fourKindSums(), {}, QStringLiteral("t.*, ") + customerExtensionSelect(),
                          QStringLiteral("left join customer c on t.ch_cu_no = c.cu_no")) +
              orderBy(orderby, QStringLiteral("t.ch_cucode"), QStringLiteral("t.ch_cunick"));
    addCustomerRows(d, 50, 150, addFourKindBands);
    return d;
}

ReportDescription customerProductTotalsDescription(const QString &orderby)
{
    ReportDescription d = base("거래처 품목별 거래 집계", "ReportCustomer1", "da_rptcustomer", ItemKind::Customer, "cu_no");
    return productRows(std::move(d), "ch_cu_no = :cu_no", orderby, 60);
}

ReportDescription employeeProductTotalsDescription(const QString &orderby)
{
    ReportDescription d = base("담당사원 품목별 거래 집계", "ReportEmployee2", "da_rptemployee", ItemKind::Employee, "da_no");
    // The lines on which the employee is recorded, whoever is in charge of the customer.
    return productRows(std::move(d), "ch_da_no = :da_no", orderby, 50);
}

ReportDescription productEmployeeTotalsDescription(const QString &orderby)
{
    ReportDescription d = base("품목 거래사원별 거래 집계", "ReportEmployee4", "da_rptproduct", ItemKind::Product, "pr_no");
    // readEveryProductCards() takes this flag from here too, so the window's list and that read
    // stay alike. base() must have filled d.item first.
    d.item->everyProduct = true;
    // Code and name come from the copies on the lines, so no table is joined. An employee whose
    // recorded name differs between lines gets a row for each version.
    d.query = summedLines(QStringLiteral("m.ch_da_no, m.ch_dacode, m.ch_daname"), QStringLiteral("ch_pr_no = :pr_no"),
                          fourKindSums(), {}, QStringLiteral("t.*"), {}) +
              orderBy(orderby, QStringLiteral("t.ch_dacode"), QStringLiteral("t.ch_daname"));
    addEmployeeRows(d, 60, 100, false, addFourKindBands);
    d.detailLayout = false;
    // No grouping at all: no group-by box, no "소계" or "그룹", no collapse after a run.
    d.groupByBox = false;
    d.collapseAfterView = false;
    return d;
}

ReportDescription productDayTotalsDescription()
{
    ReportDescription d = base("품목 일자별 거래 집계", "ReportProduct20", "da_rptproduct", ItemKind::Product, "pr_no");
    // The date is the only grouping key, so a day without lines of the product yields no row
    // rather than a row of zeros.
    d.query = summedLines(QStringLiteral("m.ch_date"), QStringLiteral("ch_pr_no = :pr_no"), fourKindSums(), {},
                          QStringLiteral("t.*"), {});
    addDayRows(d, addFourKindBands);
    return d;
}

// ---- reads without a window ----

db::RowSet readItemReport(db::Database &db, const ReportDescription &d, qint64 key, const QString &startdate,
                          const QString &enddate, const db::Params &more)
{
    // For a product description and key 7 this binds startdate, enddate and pr_no = 7, followed by
    // whatever `more` holds. A description without an item ignores the key.
    db::Params params{{QStringLiteral("startdate"), startdate}, {QStringLiteral("enddate"), enddate}};
    if (d.item)
        params.emplace_back(d.item->param, key);
    params.insert(params.end(), more.begin(), more.end());
    return db::readRows(db, d.query, params);
}

db::RowSet readCustomerProductTotals(db::Database &db, const QString &orderby, qint64 customer,
                                     const QString &startdate, const QString &enddate)
{
    return readItemReport(db, customerProductTotalsDescription(orderby), customer, startdate, enddate);
}

std::vector<ItemCard> readEveryProductCards(db::Database &db, app::ListOrder order)
{
    ItemListRequest request;
    request.kind = ItemKind::Product;
    request.order = order;
    // The description is built just for its flag; the empty order setting adds no ORDER BY, and
    // the statement is dropped unused.
    request.everyProduct = productEmployeeTotalsDescription({}).item->everyProduct;
    return readItemList(db, request);
}

// ---- the windows ----

TItemTotals_f::TItemTotals_f(ReportDescription description, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                             const QDate &nowdate, QWidget *parent)
    : TReportFrame_f(std::move(description), dm, folder, nowdate, parent)
{
    // The parameter `description` has been moved from and hides the accessor of the same name, so
    // the frame's copy has to be read through this->.
    if (!this->description().groupByBox) {
        btn_expend->parentWidget()->hide();
        Popup_grid1->clear();
        Popup_grid1->addAction(ac_SettingSave);
        Popup_grid1->addAction(ac_SettingOriginal);
    }
    // The kind box leads the criteria, before the search box, and Enter in it goes on there.
    if (const auto kind = criteria.find(QStringLiteral("cmb_gubun")); kind != criteria.end() && itemPane) {
        // The parent box is moved rather than the control, so whatever else it holds goes along.
        // removeWidget() takes it out of the layout without destroying it, and index 0 puts it
        // before the rest.
        QWidget *box = kind->second->parentWidget();
        criteriaBar->removeWidget(box);
        criteriaBar->insertWidget(0, box);
        QWidget *chain[] = {kind->second,       itemPane->edt_find, itemPane->cmb_find, itemPane->btn_find,
                            itemPane->btn_all,  itemPane->cxGrid2TV1, startdate,        btn_date,
                            enddate,            btn_view};
        // setTabOrder() places its second widget after its first, so the pairs must run front to
        // back: ten widgets give nine calls, each building on the one before.
        for (std::size_t i = 1; i < std::size(chain); ++i)
            setTabOrder(chain[i - 1], chain[i]);
    }
}

QString TItemTotals_f::printTitle() const
{
    const auto kind = criteria.find(QStringLiteral("cmb_gubun"));
    if (kind == criteria.end())
        return TReportFrame_f::printTitle();
    QString title = s("구분 : ") + kind->second->currentText() + QLatin1Char('\n');
    // With no item focused this line is left out. Otherwise the description's item must be set, as
    // its kind is passed on.
    if (const ItemCard *card = focusedItem())
        title += itemTitleLine(description().item->kind, *card) + QLatin1Char('\n');
    return title + TReportFrame_f::printTitle();
}

// `make` is expanded inside the initialiser list, where dm is in scope. The order setting is thus
// read while the window is being constructed, and the description holds the order that applied
// then.
#define KOVANTU_ITEM_TOTALS_CONSTRUCTOR(Name, make)                                                              \
    Name::Name(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent)       \
        : TItemTotals_f(make, dm, folder, nowdate, parent)                                                       \
    {                                                                                                            \
    }

KOVANTU_ITEM_TOTALS_CONSTRUCTOR(TReportProduct1_f, productCustomerTotalsDescription(dm.setting(QStringLiteral("ki_orderby"))))
KOVANTU_ITEM_TOTALS_CONSTRUCTOR(TReportCustomer1_f, customerProductTotalsDescription(dm.setting(QStringLiteral("ki_orderby"))))
KOVANTU_ITEM_TOTALS_CONSTRUCTOR(TReportEmployee2_f, employeeProductTotalsDescription(dm.setting(QStringLiteral("ki_orderby"))))
KOVANTU_ITEM_TOTALS_CONSTRUCTOR(TReportEmployee4_f, productEmployeeTotalsDescription(dm.setting(QStringLiteral("ki_orderby"))))
KOVANTU_ITEM_TOTALS_CONSTRUCTOR(TReportProduct20_f, productDayTotalsDescription())

namespace {

// The lambda captures nothing: W fixes the window type, and the date is taken from the main form
// whenever the factory runs, not at registration.
template <typename W> void add(const char *name)
{
    app::registerWindow(QString::fromLatin1(name), [](app::Tmain_f &m) {
        return new W(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace

void registerItemTotalWindows()
{
    add<TReportProduct1_f>("TReportProduct1_f");
    add<TReportCustomer1_f>("TReportCustomer1_f");
    add<TReportEmployee2_f>("TReportEmployee2_f");
    add<TReportEmployee4_f>("TReportEmployee4_f");
    add<TReportProduct20_f>("TReportProduct20_f");
    add<TReportCustomer3_f>("TReportCustomer3_f");
    add<TReportEmployee1_f>("TReportEmployee1_f");
    add<TReportProduct14_f>("TReportProduct14_f");
    add<TReportProduct15_f>("TReportProduct15_f");
    add<TReportProduct19_f>("TReportProduct19_f");
}

} // namespace kovantu::reports
