#include "deals/taxchange/recalctax.h"

#include "deals/entry/lineamount.h"
#include "deals/taxchange/servermethods.h"
#include "masters/products/productrecord.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <stdexcept>

namespace kovantu::taxchange {

using db::Params;

namespace {

const QString kIncluded = QStringLiteral("I");

void report(const std::function<void(int, int)> &to, int done, int total)
{
    if (to)
        to(done, total);
}

} // namespace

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
    if (newTax == kIncluded) {
        const auto a = app::calcLineAmounts(line.ch_salesu, line.ch_saledan, app::TaxType::Included, settings);
        if (!a)
            throw std::domain_error("the line's quantity times price is beyond an amount");
        return RetypedLine{a->supply, a->vat, a->total, newTax};
    }
    // Without VAT supply and total are one amount: a 포함 line's total already held the VAT, any
    // other line's supply never did.
    const double amount = line.ch_vat == kIncluded ? line.ch_salesum : line.ch_salegum;
    return RetypedLine{amount, 0, amount, newTax};
}

RecalcOutcome runRecalc(db::Database &db, TServerMethods1Client &service, const app::Settings &settings,
                        const RecalcRequest &request, const RecalcProgress &progress)
{
    if (!kNewTaxLetters.contains(request.newTax))
        throw std::invalid_argument("not a tax type the wizard offers");
    RecalcOutcome out;
    if (request.products.empty() || request.endDate < request.startDate)
        return out;
    const QString &tax = request.newTax;
    db::withPreparedTransaction(db, [&] {
        out = {};
        const int productCount = int(request.products.size());
        report(progress.products, 0, productCount);
        for (int k = 0; k < productCount; ++k) {
            const int product = request.products[size_t(k)];
            if (product != 0) {
                db::execWrite(db, QStringLiteral("update product set pr_tex = :tax where pr_no = :no"),
                              {{QStringLiteral("tax"), tax}, {QStringLiteral("no"), product}});
                ++out.products;
            }
            const db::RowSet lines = db::readRows(
                db, QStringLiteral("select ch_no, ch_dno, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, "
                                   "ch_vat from maechul where ch_pr_no = :product and ch_date between :start and :end"),
                {{QStringLiteral("product"), product},
                 {QStringLiteral("start"), request.startDate},
                 {QStringLiteral("end"), request.endDate}});
            const int n = lines.rowCount();
            report(progress.lines, 0, n);
            for (int i = 0; i < n; ++i) {
                const StoredLine line{int(lines.integer(i, 0)), int(lines.integer(i, 1)), lines.real(i, 2),
                                      lines.real(i, 3),         lines.real(i, 4),         lines.real(i, 5),
                                      lines.real(i, 6),         lines.string(i, 7)};
                if (const auto changed = retypedLine(line, tax, settings)) {
                    db::execWrite(db,
                                  QStringLiteral("update maechul set ch_salegum = :gum, ch_salevat = :vat, "
                                                 "ch_salesum = :sum, ch_vat = :tax where ch_no = :no"),
                                  {{QStringLiteral("gum"), changed->ch_salegum},
                                   {QStringLiteral("vat"), changed->ch_salevat},
                                   {QStringLiteral("sum"), changed->ch_salesum},
                                   {QStringLiteral("tax"), changed->ch_vat},
                                   {QStringLiteral("no"), line.ch_no}});
                    ++out.lines;
                    if (line.ch_dno != 0)
                        out.headers.insert(line.ch_dno);
                }
                report(progress.lines, i + 1, n);
            }
            report(progress.products, k + 1, productCount);
        }
        const int headerCount = int(out.headers.size());
        report(progress.headers, 0, headerCount);
        int done = 0;
        for (int header : out.headers) {
            if (const QString failed = service.DoRecalcTax(header); !failed.isEmpty())
                throw db::DbError(failed);
            report(progress.headers, ++done, headerCount);
        }
    });
    return out;
}

} // namespace kovantu::taxchange
