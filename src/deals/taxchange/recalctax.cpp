/*
 * Changes the tax type of chosen products and of their deal lines in a period. One transaction
 * sets the products' type, reads the matching lines in batches, works out new amounts in memory,
 * writes the changed lines in key order and finally sums their headers again. The amounts come
 * from a function without database access, which also drops lines that already have the wanted
 * type. Any exception on the way leaves the transaction body and reaches the caller.
 */
#include "deals/taxchange/recalctax.h"

#include "deals/entry/lineamount.h"
#include "masters/products/productrecord.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kovantu::taxchange {

using db::Params;

namespace {

const QString kIncluded = QStringLiteral("I");

// An empty callback is allowed, so callers may leave out any part of the progress.
void report(const std::function<void(int, int)> &to, int done, int total)
{
    if (to)
        to(done, total);
}

// A pending write: the line's key, the header whose totals depend on it, and the new amounts.
// These are held until every batch has been read.
struct Change {
    int line;
    int header;
    RetypedLine to;
};

} // namespace

// The left join keeps products without a group, whose pb_ columns then come back null. Callers
// read the columns by position, so a change in the select list must be followed there.
db::RowSet loadProducts(db::Database &db, const app::Settings &settings)
{
    return db::readRows(
        db, QStringLiteral("select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_tex, b.pb_no, "
                           "b.pb_code, b.pb_name, p.pr_inprice, p.pr_outprice, p.pr_outprice_b, p.pr_outprice_c, "
                           "p.pr_outprice_d, p.pr_outprice_e, p.pr_outprice_f, p.pr_safesu, p.pr_memo "
                           "from product p left join pr_bunryu b on p.pr_pb_no = b.pb_no")
                + app::productListOrder(settings));
}

std::optional<RetypedLine> retypedLine(const StoredLine &line, const QString &newTax, const app::Settings &settings)
{
    if (line.ch_vat == newTax)
        return std::nullopt;
    // Only quantity and price count here; the stored amounts are ignored. A result beyond the
    // limit throws, which ends the whole run and not just this line.
    if (newTax == kIncluded) {
        const auto a = app::calcLineAmounts(line.ch_salesu, line.ch_saledan, app::TaxType::Included, settings);
        if (!a)
            throw std::domain_error("the line's quantity times price is beyond an amount");
        return RetypedLine{a->supply, a->vat, a->total, newTax};
    }
    // Without VAT supply and total are one amount: a 포함 line's total already held the VAT, any
    // other line's supply never did.
    const double amount = line.ch_vat == kIncluded ? line.ch_salesum : line.ch_salegum;
    // Stored supply 1000, VAT 100 and total 1100 become 1100, 0, 1100 when the line was 포함, and
    // 1000, 0, 1000 when it had another type.
    return RetypedLine{amount, 0, amount, newTax};
}

// The set gives each header once and in ascending key order. The grouped query returns no row for
// a header without lines, so the merge then matches nothing.
void recomputeHeaderTotals(db::Database &db, const std::set<int> &headers, const RecalcProgress &progress)
{
    const int count = int(headers.size());
    report(progress.headers, 0, count);
    int done = 0;
    // One statement per header on its indexed key: cheaper than reading the lines of many
    // headers at once, which the engine groups by sorting.
    for (int header : headers) {
        db::execWrite(db,
                      QStringLiteral("merge into maechul_sum s using (select ch_dno, sum(ch_salegum) g, "
                                     "sum(ch_salevat) v, sum(ch_salesum) t from maechul where ch_dno = :no "
                                     "group by ch_dno) m on s.cs_no = m.ch_dno when matched then update set "
                                     "s.cs_supplyamt = m.g, s.cs_vatamt = m.v, s.cs_salesum = m.t"),
                      {{QStringLiteral("no"), header}});
        report(progress.headers, ++done, count);
    }
}

RecalcOutcome runRecalc(db::Database &db, const app::Settings &settings,
                        const RecalcRequest &request, const RecalcProgress &progress)
{
    if (!kNewTaxLetters.contains(request.newTax))
        throw std::invalid_argument("not a tax type the wizard offers");
    RecalcOutcome out;
    // The dates are compared as text, which gives calendar order because year, month and day are
    // zero-padded and stand in that order.
    if (request.products.empty() || request.endDate < request.startDate)
        return out;
    const QString &tax = request.newTax;
    db::withPreparedTransaction(db, [&] {
        // The counts start from nothing whenever this body runs, so they describe only this pass.
        out = {};
        const int productCount = int(request.products.size());
        report(progress.products, 0, productCount);
        // Products by key, as every writer takes them.
        std::vector<int> keys = request.products;
        std::sort(keys.begin(), keys.end());
        // unique removes only neighbours, so it depends on the sort before it: 7, 3, 7 becomes 3,
        // 7 and each product is updated once.
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (int product : keys) {
            // Key 0 has no product row to update, but it stays in request.products, so the lines
            // stored with 0 are still read below.
            if (product == 0)
                continue;
            db::execWrite(db, QStringLiteral("update product set pr_tex = :tax where pr_no = :no"),
                          {{QStringLiteral("tax"), tax}, {QStringLiteral("no"), product}});
            ++out.products;
        }
        // The lines of many products in one read, and the writes in key order once all are read:
        // a product's lines lie all over the table, and going product by product would read and
        // write the same pages again and again.
        std::vector<Change> changes;
        // Each pass takes at most kKeysPerStatement keys, which bounds the size of the in list.
        // Batches of 2 over 5 keys start at 0, 2 and 4.
        for (std::size_t from = 0; from < request.products.size(); from += db::kKeysPerStatement) {
            Params params{{QStringLiteral("start"), request.startDate}, {QStringLiteral("end"), request.endDate}};
            // Fills the %1 of the query below. Inside this loop the name hides the sorted key
            // vector.
            const QString keys = db::keyMarks(request.products, from, QStringLiteral("p"), params);
            const db::RowSet lines = db::readRows(
                db, QStringLiteral("select ch_no, ch_dno, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, "
                                   "ch_vat from maechul where ch_pr_no in (%1) and ch_date between :start and :end")
                        .arg(keys),
                params);
            const int n = lines.rowCount();
            report(progress.lines, 0, n);
            for (int i = 0; i < n; ++i) {
                // The braces fill StoredLine in member order, so the select list, these indexes
                // and the struct have to be changed together.
                const StoredLine line{int(lines.integer(i, 0)), int(lines.integer(i, 1)), lines.real(i, 2),
                                      lines.real(i, 3),         lines.real(i, 4),         lines.real(i, 5),
                                      lines.real(i, 6),         lines.string(i, 7)};
                if (auto changed = retypedLine(line, tax, settings))
                    changes.push_back({line.ch_no, line.ch_dno, std::move(*changed)});
                report(progress.lines, i + 1, n);
            }
            // Counts keys as ticked, capped at the end: 5 keys in batches of 2 report 2, 4 and 5.
            report(progress.products, int(std::min(request.products.size(), from + db::kKeysPerStatement)),
                   productCount);
        }
        // A product ticked twice reads its lines twice.
        std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.line < b.line; });
        changes.erase(std::unique(changes.begin(), changes.end(),
                                  [](const Change &a, const Change &b) { return a.line == b.line; }),
                      changes.end());
        const int changeCount = int(changes.size());
        // The line progress starts over for the writes, now against the number of changed lines
        // instead of lines read.
        report(progress.lines, 0, changeCount);
        for (const auto &[no, header, changed] : changes) {
            db::execWrite(db,
                          QStringLiteral("update maechul set ch_salegum = :gum, ch_salevat = :vat, "
                                         "ch_salesum = :sum, ch_vat = :tax where ch_no = :no"),
                          {{QStringLiteral("gum"), changed.ch_salegum},
                           {QStringLiteral("vat"), changed.ch_salevat},
                           {QStringLiteral("sum"), changed.ch_salesum},
                           {QStringLiteral("tax"), changed.ch_vat},
                           {QStringLiteral("no"), no}});
            report(progress.lines, ++out.lines, changeCount);
            // A line without a header has no totals to bring up to date, so 0 stays out of the
            // set.
            if (header != 0)
                out.headers.insert(header);
        }
        // Runs after all line updates and in the same transaction, so the sums see the new amounts
        // and fail or succeed together with them.
        recomputeHeaderTotals(db, out.headers, progress);
    });
    return out;
}

} // namespace kovantu::taxchange
