/*
 * Works out one customer's twelve months of a year, each with its deal totals by kind and its
 * month-end balance, for callers of readMonthBalances and for the window TReportCustomer4_f. One
 * statement feeds both: the now_ columns hold a month's own sums, the next_ columns the sums of
 * what came later, and monthEndBalances sets the latter against the present balance. A row for the
 * later years may come along and is dropped at the end, by isMonthRow in readMonthBalances and by
 * the row rule in the window. The statement and its readers agree on column names through
 * monthKindSuffix.
 */
#include "reports/items/monthbalance.h"

#include "reports/details/detailparts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

namespace kovantu::reports {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using detail::kCount;
using detail::kSum;
using detail::s;

namespace {

// The kinds in the statement's column order.
constexpr char kKinds[8] = {'A', 'D', 'B', 'C', 'E', 'G', 'F', 'H'};

// Day 32 bounds a year in text order: "2023-12-32" sorts after "2023-12-31" and before
// "2024-01-01". So for 2024, cs_date > :yearstart begins with January 1, and cs_date > :yearend
// begins with the year after. monthBalanceParams and the window's addParams both take their bounds
// from here.
db::Params yearParams(int year)
{
    // The padding matters for year 1000, the lowest that spe_year takes: its yearstart is
    // "0999-12-32", while an unpadded "999-12-32" would sort after that whole year.
    const auto text = [](int y) { return QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0')); };
    return {{QStringLiteral("year"), text(year)},
            {QStringLiteral("yearstart"), text(year - 1) + QStringLiteral("-12-32")},
            {QStringLiteral("yearend"), text(year) + QStringLiteral("-12-32")}};
}

} // namespace

// The suffix completes the now_ and next_ names in the statement and the field names in the grid,
// so a changed suffix changes all of them together. A kind outside the eight gives an empty
// string.
QString monthKindSuffix(QChar kind)
{
    switch (kind.unicode()) {
    case u'A': return QStringLiteral("mc");
    case u'D': return QStringLiteral("bi");
    case u'B': return QStringLiteral("mi");
    case u'C': return QStringLiteral("bc");
    case u'E': return QStringLiteral("sg");
    case u'G': return QStringLiteral("sh");
    case u'F': return QStringLiteral("jb");
    case u'H': return QStringLiteral("jh");
    default: return {};
    }
}

QString monthBalanceSql()
{
    // One pass over the customer's headers from the year on ("13": after the year), with a zero
    // row for every month so that each of them has its row, summed by month and kind before the
    // kinds are told apart; the later months' sums are the whole less the running sum. No join
    // repeats the read.
    QString now, next;
    // The zero rows have the kind '', which no iif matches, so they add a month but no amount. A
    // next_ sum is the total less the running sum: with 100 in January, 50 in March and 30 after
    // the year, the total is 180, which leaves 80 for January and February, 30 for March and 0 for
    // row 13.
    for (char k : kKinds) {
        const QString kind(QLatin1Char{k}), suffix = monthKindSuffix(QLatin1Char(k));
        now += QStringLiteral(", sum(iif(k = '%1', t, 0)) now_%2").arg(kind, suffix);
        next += QStringLiteral(", now_%1, sum(now_%1) over () - sum(now_%1) over (order by mm) next_%1").arg(suffix);
    }
    // rdb$database holds a single row, so each select adds one zero row. The leading "union all"
    // lets the text follow straight on the where clause of g.
    QString months;
    for (int m = 1; m <= 12; ++m)
        months += QStringLiteral(" union all select '%1', '', 0 from rdb$database").arg(m, 2, 10, QLatin1Char('0'));
    // Row 13 has to be in m when w takes its window sums, or the later years would be absent from
    // every month's next_. The left join keeps the months of a customer who is gone.
    return QStringLiteral(
               "with g (mm, k, t) as (select iif(cs_date > :yearend, '13', substring(cs_date from 6 for 2)),"
               " cs_gbcode_first, cs_salesum from maechul_sum where cs_cu_no = :cu_no and cs_date > :yearstart%1),"
               " h (mm, k, t) as (select mm, k, sum(t) from g group by mm, k),"
               " m as (select mm%2 from h group by mm),"
               " w as (select mm%3 from m)"
               " select w.*, cast(:year as varchar(4)) || '년 ' || w.mm || '월' ym, coalesce(c.cu_nowwon, 0) cu_nowwon"
               " from w left join customer c on c.cu_no = :cu_no order by w.mm")
        .arg(months, now, next);
}

db::Params monthBalanceParams(int customer, int year)
{
    db::Params p = yearParams(year);
    p.emplace_back(QStringLiteral("cu_no"), customer);
    return p;
}

bool isMonthRow(const db::RowSet &rows, int row)
{
    return rows.text(row, rows.columnIndex("mm")) != u"13";
}

// The signed next_ sums give the net effect of everything after the row's month, and completeRange
// derives the end balance from that and the present one. In the last row all next_ sums are 0, so
// its effect is 0.
std::vector<double> monthEndBalances(const db::RowSet &rows)
{
    const int present = rows.columnIndex("cu_nowwon");
    int later[8];
    for (int i = 0; i < 8; ++i)
        later[i] = rows.columnIndex(QStringLiteral("next_") + monthKindSuffix(QLatin1Char(kKinds[i])));
    std::vector<double> out(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        double effect = 0;
        for (int i = 0; i < 8; ++i)
            effect += ledgers::kindSign(QString(QLatin1Char(kKinds[i]))) * rows.real(r, later[i]);
        ledgers::CustomerRange range;
        ledgers::completeRange(range, rows.real(r, present), effect);
        out[size_t(r)] = range.atEnd;
    }
    return out;
}

std::vector<MonthBalance> readMonthBalances(db::Database &db, int customer, int year)
{
    const db::RowSet rows = db::readRows(db, monthBalanceSql(), monthBalanceParams(customer, year));
    const std::vector<double> balances = monthEndBalances(rows);
    const int ym = rows.columnIndex("ym");
    std::vector<MonthBalance> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // balances is indexed by the row read, not by the months kept, so r goes on counting over
        // a skipped row.
        if (!isMonthRow(rows, r))
            continue;
        MonthBalance &m = out.emplace_back();
        m.yearMonth = rows.string(r, ym);
        for (char k : kKinds)
            m.totals.add(QString(QLatin1Char(k)),
                         rows.real(r, rows.columnIndex(QStringLiteral("now_") + monthKindSuffix(QLatin1Char(k)))));
        m.balance = balances[size_t(r)];
    }
    return out;
}

namespace {

ReportDescription monthDescription()
{
    ReportDescription d;
    d.title = s("거래처 월별 잔액 변동 내역");
    d.unit = QStringLiteral("ReportCustomer4");
    d.viewRight = QStringLiteral("da_rptcustomer");
    d.printRight = QStringLiteral("da_rptcustomer_p");
    d.query = monthBalanceSql();
    // The year box takes the place of the period, and addParams supplies its bounds.
    d.periodShown = false;
    d.detailLayout = false;
    d.groupByBox = false;
    d.groupCommandsShown = false; // no grouping at all
    d.collapseAfterView = false;

    ItemReport item;
    item.kind = ItemKind::Customer;
    item.param = QStringLiteral("cu_no");
    d.item = item;

    d.bands = {GridBand(s("일자"), true, QStringLiteral("band0")),
               GridBand(s("기간 내 매입거래"), true, QStringLiteral("band1")),
               GridBand(s("기간 내 매출거래"), true, QStringLiteral("band2")),
               GridBand(s("잔액"), true, QStringLiteral("band3"))};
    GridColumn month = detail::column("cxGrid1TV1yearmonth", s("년월"), 0, 90);
    month.footer = kCount;
    d.columns.push_back(month);
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1yearmonth"), QStringLiteral("ym")));
    // Ties one grid field to one now_ column by the suffix: 'B' fills cxGrid1TV1mi from now_mi. As
    // the link is by name, the calls below can follow the bands, purchases before sales, whatever
    // the order of kKinds.
    const auto amount = [&](char kind, const char *caption, int band) {
        const QString suffix = monthKindSuffix(QLatin1Char(kind));
        GridColumn c = detail::column("", s(caption), band, 90, ColumnKind::Number);
        c.field = QStringLiteral("cxGrid1TV1") + suffix;
        c.footer = kSum;
        d.numbers[c.field] = NumberRule::Amount;
        d.cells.push_back(cells::number(c.field, QStringLiteral("now_") + suffix));
        d.columns.push_back(c);
    };
    amount('B', "매입", 1);
    amount('C', "반품출고", 1);
    amount('F', "지불", 1);
    amount('H', "지불할인", 1);
    amount('A', "매출", 2);
    amount('D', "반품입고", 2);
    amount('E', "수금", 2);
    amount('G', "수금할인", 2);
    // A month-end balance is a state and not a movement, so it is given no kSum as the amounts
    // are.
    GridColumn balance = detail::column("cxGrid1TV1balance", s("월말잔액"), 3, 100, ColumnKind::Number);
    d.columns.push_back(balance);
    d.numbers[balance.field] = NumberRule::Amount;
    d.signStyled = {balance.field};
    // The name after "=" is an output of the row rule below, not a column of the statement, and
    // has to be spelled as it is there.
    d.cells.push_back({balance.field, {QStringLiteral("=balance")}, {}});

    // The rule writes two values per row in the order of outputs: row 3 fills values[6] and
    // values[7]. keep looks at the second and drops row 13, whose amounts are already inside the
    // months' next_ sums.
    RowRule rule;
    rule.outputs = {QStringLiteral("balance"), QStringLiteral("month")};
    rule.make = [](db::Database &, const db::RowSet &rows, std::vector<double> &values) {
        const std::vector<double> balances = monthEndBalances(rows);
        for (int r = 0; r < rows.rowCount(); ++r) {
            values[size_t(r) * 2] = balances[size_t(r)];
            values[size_t(r) * 2 + 1] = isMonthRow(rows, r) ? 1 : 0;
        }
    };
    rule.keep = [](const double *v) { return v[1] != 0; };
    d.rowRule = rule;
    return d;
}

} // namespace

TReportCustomer4_f::TReportCustomer4_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent)
    : TReportFrame_f(monthDescription(), dm, folder, nowdate, parent)
{
    setObjectName(QStringLiteral("TReportCustomer4_f"));
    auto *box = new QGroupBox(s("연도"), this);
    box->setObjectName(QStringLiteral("grp_year"));
    spe_year = new QSpinBox(box);
    spe_year->setObjectName(QStringLiteral("spe_year"));
    // Four digits at both ends, so that the text bounds of yearParams compare properly.
    spe_year->setRange(1000, 9999);
    spe_year->setValue(nowdate.year());
    auto *layout = new QHBoxLayout(box);
    layout->addWidget(spe_year);
    layout->addWidget(new QLabel(s("년"), box));
    criteriaBar->insertWidget(criteriaBar->indexOf(grp_period), box);
    setTabOrder(spe_year, btn_view);
    // Rows of one year are never printed under another.
    connect(spe_year, &QSpinBox::valueChanged, this, [this] { cxGrid1TV1->model().clear(); });
}

// Adds the year's three values; cu_no is the param named by the description's item. The loop keeps
// the temporary list alive, so its elements can be moved out.
void TReportCustomer4_f::addParams(db::Params &params) const
{
    for (auto &p : yearParams(spe_year->value()))
        params.push_back(std::move(p));
}

QString TReportCustomer4_f::printTitle() const
{
    // With no customer focused the first part is empty, but the line break stays. The year comes
    // from the box at print time and still fits the rows, since changing it clears them.
    const ItemCard *card = focusedItem();
    return (card ? itemTitleLine(ItemKind::Customer, *card) : QString()) + QLatin1Char('\n') + s("연도 : ") +
           QString::number(spe_year->value());
}

} // namespace kovantu::reports
