#include "deals/ledgers/ledgerqueries.h"

#include "platform/db/query.h"
#include "platform/text/datetext.h"
#include "platform/grid/gridviewmodel.h"

#include <QSqlQuery>

namespace kovantu::ledgers {

using text::dateText;

namespace {

// 거래액, 결제액, 할인액: the header's sum in the one column its kind belongs to, 0 in the others.
struct Split {
    double deal = 0, payment = 0, discount = 0;
};

Split splitAmount(const QString &kind, double salesum)
{
    Split s;
    if (kind.size() != 1)
        return s;
    const char16_t k = kind.at(0).unicode();
    if (k >= u'A' && k <= u'D')
        s.deal = salesum;
    else if (k == u'E' || k == u'F')
        s.payment = salesum;
    else if (k == u'G' || k == u'H')
        s.discount = salesum;
    return s;
}

} // namespace

std::vector<std::vector<QVariant>> customerDealRecords(const std::vector<const LedgerBalanceRow *> &rows)
{
    std::vector<std::vector<QVariant>> out;
    out.reserve(rows.size());
    for (const LedgerBalanceRow *r : rows) {
        const Split s = splitAmount(r->kind, r->salesum);
        out.push_back({r->myung, r->tax, r->date, r->gubun, r->detail, r->supplyamt, r->vatamt, s.deal, s.payment,
                       s.discount, r->hapmoney, r->memo, r->insdate, r->insid, r->edtdate, r->edtid,
                       r->businessnumber, r->no, r->kind, r->maech});
    }
    return out;
}

CustomerLedgerRefresh refreshCustomerLedger(db::Database &db, grid::GridViewModel &view, int customer,
                                            const QDate &start, const QDate &end, const QDate &today, bool showTotals)
{
    CustomerLedgerRefresh out;
    out.ledger = readCustomerLedger(db, customer, start);
    auto records = customerDealRecords(rowsInPeriod(out.ledger, start, end));
    out.shownRows = int(records.size());
    view.source()->setRows(std::move(records));
    if (showTotals) {
        out.totals = readCustomerTotals(db, customer, today, true);
        out.totals.screen = shownKindTotals(view, true).sums;
    }
    return out;
}

int refreshPeriodLedger(db::Database &db, grid::GridViewModel &view, const QDate &start, const QDate &end,
                        int onlyEmployee)
{
    QString sql = QStringLiteral("select cs_myung, cs_tax, cs_date, cs_gbcode_first, cs_cucode, cs_cunick, cs_dacode,"
                                 " cs_daname, cs_detail, cs_supplyamt, cs_vatamt, cs_salesum, cs_memo, cs_insdate,"
                                 " cs_insid, cs_edtdate, cs_edtid, cs_businessnumber, cs_no, cs_maech, cs_cu_no, cs_da_no"
                                 " from maechul_sum where (cs_date between :startdate and :enddate)");
    db::Params params{{QStringLiteral(":startdate"), dateText(start)}, {QStringLiteral(":enddate"), dateText(end)}};
    if (onlyEmployee > 0) {
        sql += QStringLiteral(" and (cs_da_no = :da_no)");
        params.emplace_back(QStringLiteral(":da_no"), onlyEmployee);
    }
    sql += QStringLiteral(" order by cs_date, cs_no");
    QSqlQuery q = db::exec(db, sql, params);
    std::vector<std::vector<QVariant>> records;
    const QString yes = QStringLiteral("Y");
    while (q.next()) {
        const QString kind = q.value(3).toString();
        const Split s = splitAmount(kind, q.value(11).toDouble());
        records.push_back({q.value(0).toString() == yes, q.value(1).toString() == yes, q.value(2), kindLabel(kind),
                           q.value(4), q.value(5), q.value(6), q.value(7), q.value(8), q.value(9).toDouble(),
                           q.value(10).toDouble(), s.deal, s.payment, s.discount, q.value(12), q.value(13), q.value(14),
                           q.value(15), q.value(16), q.value(17), q.value(18).toInt(), kind, q.value(19),
                           q.value(20).toInt(), q.value(21).toInt()});
    }
    const int n = int(records.size());
    view.source()->setRows(std::move(records));
    return n;
}

ScreenTotals shownKindTotals(const grid::GridViewModel &view, bool showTotals)
{
    if (!showTotals)
        return {};
    return screenTotals(*view.source(), view.orderedRecords());
}

} // namespace kovantu::ledgers
