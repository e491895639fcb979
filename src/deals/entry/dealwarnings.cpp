/*
 * Checks a goods line against the product's safety stock and the customer's balance limit, and
 * returns a text for each limit passed. lineSaveWarnings tests the deal kind and the settings
 * before either helper queries the database. For a stored sale, both helpers use storedSaleHeader
 * to take the sale's old share out of the present figures, so it is not counted twice.
 */
#include "deals/entry/dealwarnings.h"

#include "platform/db/query.h"

#include <QSqlQuery>

namespace kovantu::app {

const QString kStockWarning = QStringLiteral("[재고 확인 바랍니다!!] 적정 재고를 초과 하였습니다.");
const QString kBalanceWarning = QStringLiteral("[잔액 확인 바랍니다!!] 적정 잔액을 초과 하였습니다.");

namespace {

// The stored sale header the window edits, 0 when the deal is new or not a sale.
int storedSaleHeader(const DealEntryState &s)
{
    return s.InputState == QLatin1String("edt") ? s.MaSelectNO : 0;
}

bool stockBelowSafety(db::Database &db, const DealEntryState &s, const GoodsLine &line)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select pr_nowsu, pr_safesu from product where pr_no = :no"),
                           {{"no", line.prno}});
    // A missing product row gives no warning instead of counting as zero stock.
    if (!q.next())
        return false;
    double stock = db::asDouble(q.value(0));
    const double safety = db::asDouble(q.value(1));
    // The stored line's quantity left the stock when it was saved; this line replaces it.
    if (const int header = storedSaleHeader(s); header != 0 && line.id != 0)
        stock += db::scalarDouble(db,
                                  QStringLiteral("select ch_salesu from maechul where ch_no = :id and ch_dno = :dno "
                                                 "and ch_pr_no = :pr and ch_gbcode_first = 'A'"),
                                  {{"id", line.id}, {"dno", header}, {"pr", line.prno}});
    // With stock 7 after a stored quantity of 3, the base is 10; against a safety stock of 5, a
    // new quantity of 6 leaves 4 and warns, while 5 leaves exactly 5 and does not.
    return stock - line.su < safety;
}

bool balanceAboveLimit(db::Database &db, const DealEntryState &s)
{
    // Stays the base when the customer row is not found, too.
    double balance = s.LastJan;
    if (s.cu_no != 0) {
        QSqlQuery q = db::exec(db, QStringLiteral("select cu_nowwon from customer where cu_no = :no"),
                               {{"no", s.cu_no}});
        if (q.next())
            balance = db::asDouble(q.value(0));
        // The stored goods total is in the balance already; the grid's total replaces it.
        if (const int header = storedSaleHeader(s); header != 0)
            balance -= db::scalarDouble(db,
                                        QStringLiteral("select cs_salesum from maechul_sum where cs_no = :no "
                                                       "and cs_cu_no = :cu and cs_gbcode_first = 'A'"),
                                        {{"no", header}, {"cu", s.cu_no}});
    }
    // Reaching the limit exactly does not warn, and a limit of 0 is compared like any other.
    return s.ced_mae_sum + balance > s.safewon;
}

} // namespace

QStringList lineSaveWarnings(db::Database &db, const DealEntryState &state, const Settings &settings,
                             const GoodsLine &line)
{
    QStringList warnings;
    if (state.mae_gerae != QLatin1String("A"))
        return warnings;
    if (settings.warnsOnStock() && line.prno > 0 && stockBelowSafety(db, state, line))
        warnings << kStockWarning;
    // The line itself is not passed on, so ced_mae_sum must already include it when this runs.
    if (settings.warnsOnBalance() && balanceAboveLimit(db, state))
        warnings << kBalanceWarning;
    return warnings;
}

} // namespace kovantu::app
