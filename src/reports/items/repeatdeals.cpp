/*
 * Builds the window that lists a product's lines in a second period, for customers who already had
 * a line of the same kind in the first. repeatDescription lays out the grid, the cells and the
 * subtotals before the window exists, so its cell colouring reaches the window through a shared
 * holder that the constructor fills afterwards. The constructor then adds the second period's box
 * to the criteria bar. When a read runs, addParams supplies the second period and the kind's
 * letter to the statement from repeatDealsSql. The rows that come back are turned into cells by
 * the rules in the description.
 */
#include "reports/items/repeatdeals.h"

#include "app/datehelpers.h"
#include "app/daterange.h"
#include "app/main.h"
#include "deals/ledgers/balancewalk.h"
#include "platform/text/datetext.h"
#include "reports/details/detailparts.h"
#include "reports/frame/datesplit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace kovantu::reports {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using detail::kCount;
using detail::kSum;
using detail::s;

// The position of an item is its meaning: repeatKindLetter turns the same index into the letter
// the query compares, so both lists have to be changed together.
const QStringList &repeatKindItems()
{
    static const QStringList items{s("매출"), s("매입"), s("반품입고"), s("반품출고")};
    return items;
}

// The letters follow the order of the box, not the alphabet: index 2, 반품입고, gives "D" and index 3,
// 반품출고, gives "C". QStringList::value returns an empty string for an index outside the list, such
// as the −1 of a box without a selection.
QString repeatKindLetter(int index)
{
    static const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("C")};
    return letters.value(index);
}

// The exists test keeps a second-period line once however many first-period lines its customer
// has; a join on them would repeat the line and inflate the sums. The inner row may be the outer
// one itself, so a line dated inside both periods qualifies without another deal. With two equal
// periods, as the window opens, the result is therefore the lines of that kind in the period that
// carry a customer number. The left join keeps lines whose customer has no master row, with empty
// customer cells.
QString repeatDealsSql()
{
    // The first period's test is one look-up per listed line along (ch_cu_no, ch_pr_no).
    return QStringLiteral(
        "select m.ch_no, m.ch_gbcode_first, m.ch_date, m.ch_cu_no, c.cu_code, c.cu_nick, c.cu_saupcode, c.cu_subcode,"
        " c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, c.cu_uptae, c.cu_jongmok, c.cu_tel1, c.cu_tel2, c.cu_fax,"
        " c.cu_cudamdang, c.cu_handphon, c.cu_email, c.cu_cudamdang2, c.cu_handphon2, c.cu_email2, m.ch_da_no,"
        " m.ch_dacode, m.ch_daname, m.ch_salesu, m.ch_saledan, m.ch_salegum, m.ch_salevat, m.ch_salesum"
        " from maechul m left join customer c on c.cu_no = m.ch_cu_no"
        " where m.ch_pr_no = :pr_no and m.ch_date between :startdate2 and :enddate2 and m.ch_gbcode_first = :kind"
        " and exists (select 1 from maechul f where f.ch_cu_no = m.ch_cu_no and f.ch_pr_no = :pr_no"
        " and f.ch_gbcode_first = :kind and f.ch_date between :startdate and :enddate)");
}

namespace {

using Self = std::shared_ptr<TReportFrame_f *>;

// The values are positions in d.bands, so the order here and the order of that list have to stay
// the same.
enum Band { DateExtBand, DateBand, CustomerBand, CustomerExtBand, PersonBand, DealBand };

GridColumn col(const char *field, const QString &caption, int band, int width, ColumnKind kind = ColumnKind::Text)
{
    return detail::column(field, caption, band, width, kind);
}

// The holder is still empty while this runs. Code here may store it in a callback but must not
// look through it yet.
ReportDescription repeatDescription(const Self &self)
{
    ReportDescription d;
    d.title = s("품목 거래처별 재거래 내역");
    d.unit = QStringLiteral("ReportProduct22");
    d.viewRight = QStringLiteral("da_rptproduct");
    d.printRight = QStringLiteral("da_rptproduct_p");
    d.query = repeatDealsSql();
    Criterion kind{QStringLiteral("cmb_gubun"), s("구분"), repeatKindItems(), {}, true};
    // The statement has no parameter named after the box; addParams passes the choice as :kind,
    // already turned into its letter.
    kind.bound = false;
    d.criteria = {kind};

    ItemReport item;
    item.kind = ItemKind::Product;
    // This is the name of the :pr_no placeholder, which stands in both the outer query and the
    // exists test.
    item.param = QStringLiteral("pr_no");
    item.firstFocus = QStringLiteral("cmb_gubun");
    item.itemLine = false; // printTitle: the kind's line comes first
    d.item = item;

    d.bands = {GridBand(s("거래일자 확장"), true, QStringLiteral("band0")), GridBand(s("거래일자"), true, QStringLiteral("band1")),
               GridBand(s("거래처"), true, QStringLiteral("band2")), GridBand(s("거래처 확장"), true, QStringLiteral("band3")),
               GridBand(s("거래사원"), true, QStringLiteral("band4")), GridBand(s("거래"), true, QStringLiteral("band5"))};
    d.extendedBands = {DateExtBand, CustomerExtBand};

    std::vector<GridColumn> &c = d.columns;
    // An assignment, not an append, so it has to come before the other columns are pushed. The
    // rules for the cells below start in the same way.
    c = dateSplitColumns(DateExtBand, DateBand);
    c.push_back(col("cxGrid1TV1gubun", s("구분"), DateBand, 50));
    c.push_back(col("cxGrid1TV1CUCODE", s("코드"), CustomerBand, 60));
    GridColumn nick = col("cxGrid1TV1CUNICK", s("거래처명"), CustomerBand, 140);
    nick.footer = kCount;
    c.push_back(nick);
    for (GridColumn &e : detail::customerExtensionColumns(CustomerExtBand))
        c.push_back(std::move(e));
    c.push_back(col("cxGrid1TV1DACODE", s("코드"), PersonBand, 50));
    c.push_back(col("cxGrid1TV1DANAME", s("사원명"), PersonBand, 90));
    // Adds the column and its number rule together, keyed by the same field name, so that a figure
    // can't be added without its format. The unit price is the one figure without a sum, since
    // adding up prices gives no meaningful total.
    const auto figure = [&](const char *field, const char *caption, NumberRule rule, bool summed) {
        GridColumn f = col(field, s(caption), DealBand, 80, ColumnKind::Number);
        if (summed)
            f.footer = f.group = kSum;
        c.push_back(f);
        d.numbers[f.field] = rule;
    };
    figure("cxGrid1TV1SU", "수량", NumberRule::Quantity, true);
    figure("cxGrid1TV1DAN", "단가", NumberRule::UnitPrice, false);
    figure("cxGrid1TV1GUM", "공급가액", NumberRule::Amount, true);
    figure("cxGrid1TV1VAT", "세액", NumberRule::Amount, true);
    figure("cxGrid1TV1SUM", "합계", NumberRule::Amount, true);
    // These three hold the texts that the subtotals group by; their field names return in
    // d.subtotals and d.openGrouping.
    c.push_back(detail::hiddenColumn("cxGrid1TV1customer", s("거래처"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1person", s("담당사원"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1dealdate", s("날짜"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1dano", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1no", QStringLiteral("no"), true));
    d.groupLinked = detail::names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week",
                                   "cxGrid1TV1weeknum", "cxGrid1TV1DATE", "cxGrid1TV1gubun", "cxGrid1TV1CUCODE",
                                   "cxGrid1TV1CUNICK", "cxGrid1TV1DACODE", "cxGrid1TV1DANAME", "cxGrid1TV1customer",
                                   "cxGrid1TV1person", "cxGrid1TV1dealdate"});
    // Pairs a key column with the cells that depend on it: the customer number with the customer's
    // code and name, the staff number with the staff code and name.
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), detail::names({"cxGrid1TV1CUCODE", "cxGrid1TV1CUNICK"})},
                {QStringLiteral("cxGrid1TV1dano"), detail::names({"cxGrid1TV1DACODE", "cxGrid1TV1DANAME"})}};

    std::vector<CellRule> &r = d.cells;
    r = cells::dateSplit(QStringLiteral("ch_date"));
    r.push_back({QStringLiteral("cxGrid1TV1gubun"), {QStringLiteral("ch_gbcode_first")},
                 [](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                     // k holds the positions of the source columns named in the rule, and a
                     // negative one means the result has no such column; the cell is then empty.
                     return k[0] < 0 ? QString() : ledgers::kindLabel(rows.text(row, k[0]));
                 }});
    // The customer's code and name come from the joined master row and so show its present state.
    // The staff code and name further down come from the copies stored in the line itself.
    r.push_back(cells::copy(QStringLiteral("cxGrid1TV1CUCODE"), QStringLiteral("cu_code")));
    r.push_back(cells::copy(QStringLiteral("cxGrid1TV1CUNICK"), QStringLiteral("cu_nick")));
    for (CellRule &e : detail::customerExtensionCells())
        r.push_back(std::move(e));
    r.push_back(cells::copy(QStringLiteral("cxGrid1TV1DACODE"), QStringLiteral("ch_dacode")));
    r.push_back(cells::copy(QStringLiteral("cxGrid1TV1DANAME"), QStringLiteral("ch_daname")));
    const std::pair<const char *, const char *> numbers[] = {
        {"cxGrid1TV1SU", "ch_salesu"},   {"cxGrid1TV1DAN", "ch_saledan"}, {"cxGrid1TV1GUM", "ch_salegum"},
        {"cxGrid1TV1VAT", "ch_salevat"}, {"cxGrid1TV1SUM", "ch_salesum"}};
    for (const auto &[field, source] : numbers)
        r.push_back(cells::number(QString::fromLatin1(field), QString::fromLatin1(source)));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1customer"), {QStringLiteral("cu_code"), QStringLiteral("cu_nick")}));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1person"), {QStringLiteral("ch_dacode"), QStringLiteral("ch_daname")}));
    r.push_back({QStringLiteral("cxGrid1TV1dealdate"), {QStringLiteral("ch_date")},
                 [](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                     // The text is the date, a blank and what follows the first blank of
                     // weekdayText, because section with start 1 drops the first part. Lines of
                     // one day thus get the same text and fall into one group.
                     const QStringView date = k[0] < 0 ? QStringView() : rows.text(row, k[0]);
                     // The weekday's name without its numeral.
                     return date.toString() + QLatin1Char(' ') + weekdayText(date).section(QLatin1Char(' '), 1);
                 }});
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("ch_cu_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("ch_da_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1no"), QStringLiteral("ch_no")));

    // The date cells of a row inside the first period read red; any date change empties the
    // grid, so the period shown is the one of the run.
    app::GridStyles looks;
    // Without a main window the default styles remain in use. The red style is copied into the
    // callback below, so a later change to the main window's styles doesn't reach a window that is
    // already open.
    if (app::Tmain_f *main = app::programMainWindow())
        looks = main->styles;
    const grid::CellStyle red{looks.RedText.background, looks.RedText.text, looks.RedText.bold};
    // Returns no style while the holder is empty, that is until the constructor has stored the
    // window. The dates are compared as texts, which works as long as the cell and dateText share
    // one form whose text order is the date order. With a first period of 1 to 31 January and a
    // second of 15 January to 15 February, a line of 20 January reads red and one of 3 February
    // doesn't.
    d.cellStyle = [self, red](const grid::GridModel &m, int row, int column) -> grid::CellStyle {
        static const QStringList dated = detail::names(
            {"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week", "cxGrid1TV1DATE"});
        if (!*self || !dated.contains(m.column(column).field))
            return {};
        const QString date = m.value(row, QStringLiteral("cxGrid1TV1DATE")).toString();
        const TReportFrame_f *w = *self;
        return date >= text::dateText(w->startdate->date()) && date <= text::dateText(w->enddate->date())
                   ? red
                   : grid::CellStyle{};
    };

    const auto a = [](const char *name, const char *caption, const char *field) {
        return SubtotalAction{QString::fromLatin1(name), s(caption), QString::fromLatin1(field), {}, {}};
    };
    d.subtotals = {{QStringLiteral("btn_customer"), s("거래처"), QString(),
                    {a("ac_GroupCustomer", "소계 거래처", "cxGrid1TV1customer")}},
                   {QStringLiteral("btn_dealdate"), s("일자"), QString(),
                    {a("ac_GroupDealdate", "소계 일자", "cxGrid1TV1dealdate")}},
                   {QStringLiteral("btn_person"), s("거래사원"), QString(),
                    {a("ac_GroupPerson", "소계 담당사원", "cxGrid1TV1person")}}};
    // The window opens grouped by customer; the name has to be the field of one of the subtotals
    // above.
    d.openGrouping = {QStringLiteral("cxGrid1TV1customer")};
    d.groupEmptyShown = false; // the subtotal box and the grid menu offer no "소계 없음"
    return d;
}

} // namespace

// Delegates so that the holder exists before the base class is built: the base takes the finished
// description, and that description already contains a copy of the holder.
TReportProduct22_f::TReportProduct22_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent)
    : TReportProduct22_f(dm, folder, nowdate, parent, std::make_shared<TReportFrame_f *>(nullptr))
{
}

TReportProduct22_f::TReportProduct22_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent, std::shared_ptr<TReportFrame_f *> self)
    : TReportFrame_f(repeatDescription(self), dm, folder, nowdate, parent)
{
    *self = this;
    setObjectName(QStringLiteral("TReportProduct22_f"));
    cmb_gubun = criteria.at(QStringLiteral("cmb_gubun"));
    grp_period->setTitle(s("거래 기간"));
    itemPane->setCodeWithGroup(true);

    grp_period2 = new QGroupBox(s("재거래 조회 기간"), this);
    grp_period2->setObjectName(QStringLiteral("grp_period2"));
    startdate2 = new QDateEdit(grp_period2);
    startdate2->setObjectName(QStringLiteral("startdate2"));
    btn_date2 = new QPushButton(QStringLiteral("..."), grp_period2);
    btn_date2->setObjectName(QStringLiteral("btn_date2"));
    // In a dialog, an auto-default button can be triggered by the Enter key; here Enter in a date
    // field must not open the date picker.
    btn_date2->setAutoDefault(false);
    btn_date2->setFixedWidth(28);
    btn_date2->setToolTip(btn_date->toolTip());
    enddate2 = new QDateEdit(grp_period2);
    enddate2->setObjectName(QStringLiteral("enddate2"));
    auto *layout2 = new QHBoxLayout(grp_period2);
    layout2->addWidget(startdate2);
    layout2->addWidget(btn_date2);
    layout2->addWidget(enddate2);
    for (QDateEdit *e : {startdate2, enddate2}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // Both periods start as the frame's first one.
    startdate2->setDate(startdate->date());
    enddate2->setDate(enddate->date());
    // Connected after the dates are set, so that the initial values don't trigger it. Rows read
    // for another second period would no longer match the dates on view, hence the clearing.
    for (QDateEdit *e : {startdate2, enddate2})
        connect(e, &QDateEdit::dateChanged, this, [this] { cxGrid1TV1->model().clear(); });
    PublicDate3_f1 = new app::TPublicDate3_f(startdate2, enddate2, this);
    PublicDate3_f1->setObjectName(QStringLiteral("PublicDate3_f1"));
    // Qt shows child widgets together with their parent unless they were hidden explicitly; the
    // picker is to appear on a click of its button.
    PublicDate3_f1->hide();
    connect(btn_date2, &QPushButton::clicked, this, [this] { PublicDate3_f1->openUnder(btn_date2); });

    // 구분 first, the second period after the first.
    if (QWidget *kindBox = cmb_gubun->parentWidget()) {
        // removeWidget takes the box out of the layout without deleting it, so it can be put back
        // at the front.
        criteriaBar->removeWidget(kindBox);
        criteriaBar->insertWidget(0, kindBox);
    }
    // The position is looked up after the kind box has moved, since that move shifts the others.
    // If grp_period weren't in the bar, indexOf would give −1 and the new box would land at the
    // front.
    criteriaBar->insertWidget(criteriaBar->indexOf(grp_period) + 1, grp_period2);
    // setTabOrder places its second widget right after the first, so the chain from enddate to
    // btn_view has to be built from front to back.
    setTabOrder(cmb_gubun, itemPane->edt_find);
    setTabOrder(enddate, startdate2);
    setTabOrder(startdate2, enddate2);
    setTabOrder(enddate2, btn_view);

    // The box reads 거래처, 거래사원, 일자 while the grid's menu keeps 일자 before 담당사원.
    auto *person = findChild<QPushButton *>(QStringLiteral("btn_person"));
    auto *day = findChild<QPushButton *>(QStringLiteral("btn_dealdate"));
    if (person && day)
        if (auto *box = qobject_cast<QBoxLayout *>(day->parentWidget()->layout())) {
            // Taking the button out first means that the index of 일자 is already the final one.
            // From 거래처, 일자, 거래사원 the removal leaves 일자 at 1, and inserting there gives 거래처, 거래사원,
            // 일자.
            box->removeWidget(person);
            box->insertWidget(box->indexOf(day), person);
        }
}

// Builds three lines: kind, item and period. Without a focused item the middle line stays empty,
// so the period keeps its place.
QString TReportProduct22_f::printTitle() const
{
    const ItemCard *card = focusedItem();
    return s("구분 : ") + cmb_gubun->currentText() + QLatin1Char('\n') +
           (card ? itemTitleLine(ItemKind::Product, *card) : QString()) + QLatin1Char('\n') + s("기간 : ") +
           text::dateText(startdate->date()) + QStringLiteral(" ~ ") + text::dateText(enddate->date());
}

// Supplies the placeholders particular to this query; :pr_no, :startdate and :enddate are not set
// here. The names have to match those in repeatDealsSql, and the dates use the same dateText form
// as the cell colouring.
void TReportProduct22_f::addParams(db::Params &params) const
{
    params.emplace_back(QStringLiteral("startdate2"), text::dateText(startdate2->date()));
    params.emplace_back(QStringLiteral("enddate2"), text::dateText(enddate2->date()));
    params.emplace_back(QStringLiteral("kind"), repeatKindLetter(cmb_gubun->currentIndex()));
}

} // namespace kovantu::reports
