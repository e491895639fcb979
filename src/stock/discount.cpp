/*
 * Checks and writes bulk discounts: each entry row becomes one deal header with one discount row
 * under it. writeDiscounts runs checkDiscounts first, so no transaction starts for input that
 * would be refused, then inserts everything in one transaction and returns the header keys.
 */
#include "stock/discount.h"

#include "app/amountrule.h"
#include "app/dealrowlocks.h"
#include "app/textrule.h"
#include "deals/entry/dealstate.h"
#include "deals/entry/lineamount.h"
#include "platform/errors.h"
#include "platform/db/transaction.h"
#include "platform/text/cp949.h"

#include <stdexcept>

namespace kovantu::app {

DiscountRefusal checkDiscounts(const std::vector<DiscountEntryRow> &rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const DiscountEntryRow &r = rows[i];
        if (r.date.isEmpty())
            return {int(i), kDiscountNoDate};
        // A word without a code is refused in the same way as an empty one.
        if (discountKindCode(r.jong).isEmpty())
            return {int(i), kDiscountNoKind};
        if (r.amount == 0)
            return {int(i), kDiscountNoAmount};
        if (!storableAmount(r.amount))
            return {int(i), kDealAmountRefused};
        if (const std::optional<char32_t> cp = firstControlCharacter(r.memo))
            return {int(i), controlCharacterRefusal(QStringLiteral("메모"), *cp)};
    }
    // The default refusal has row -1, which writeDiscounts takes as permission to go on.
    return {};
}

std::vector<int> writeDiscounts(db::Database &db, const QString &kind, const std::vector<DiscountEntryRow> &rows,
                                const DealStamp &stamp)
{
    // A wrong kind is the caller's mistake and throws before the rows are looked at.
    if (kind != QLatin1String("G") && kind != QLatin1String("H"))
        throw std::invalid_argument("discount kind must be G or H");
    if (const DiscountRefusal refused = checkDiscounts(rows); refused.row >= 0)
        throw UserError(refused.message);
    DealMasterKeys masters;
    for (const DiscountEntryRow &r : rows)
        masters.customers.push_back(r.cu_no);
    std::vector<int> keys;
    db::withPreparedTransaction(db, [&] {
        keys.clear(); // a repeated attempt starts over
        // Passes the customers of every row at once, before the first insert.
        lockDealMasters(db, masters);
        for (const DiscountEntryRow &r : rows) {
            DealHeader h;
            h.date = r.date;
            h.cu_no = r.cu_no;
            h.da_no = r.da_no;
            h.detail = text::cutCp949(r.jong, dealwidth::Memo);
            h.salesum = r.amount;
            h.kind = kind;
            h.memo = r.memo;
            h.maech = QStringLiteral(""); // a one-part deal: an empty key, not none
            h.cucode = r.cucode;
            h.cunick = r.cunick;
            h.dacode = r.dacode;
            h.daname = r.daname;
            h.insdate = stamp.date;
            h.insid = stamp.id;
            const int dno = InsertDiscountHeader(db, h);
            // The header is inserted first because its key dno links the row. Both take r.amount,
            // so the header's total equals its one row.
            InsertDiscountRows(db, h, dno, {DiscountRow{r.jong, r.amount, 0, discountKindCode(r.jong)}});
            keys.push_back(dno);
        }
    });
    return keys;
}

} // namespace kovantu::app
