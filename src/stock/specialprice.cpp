/*
 * Reads, writes and deletes a customer's price rows in assignmentprice, and gathers product rows
 * that can be carried into such a list. Rows come out of the table with their key and go back
 * through saveSpecialPrices, which tells stored rows from new ones by that key alone. Two readers
 * offer candidates, one from product and one from the customer's latest maechul lines; both build
 * their statements with the same condition and flag helpers and give the same row type.
 * mergeFillerRows works in memory only, so nothing it changes reaches the database until the rows
 * are saved.
 */
#include "stock/specialprice.h"

#include "app/amountrule.h"
#include "app/settings.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "masters/products/productrecord.h"

namespace kovantu::stock {

db::RowSet readSpecialPriceCustomers(db::Database &db, const app::Settings &settings)
{
    // Other leaves this empty, and the statement then has no order by, so the customers come in
    // whatever order the database returns them.
    QString order;
    switch (settings.listOrder()) {
    case app::ListOrder::ByCode:
        order = QStringLiteral(" order by cu_code");
        break;
    case app::ListOrder::ByName:
        order = QStringLiteral(" order by cu_nick");
        break;
    case app::ListOrder::Other:
        break;
    }
    return db::readRows(db, QStringLiteral("select cu_no, cu_code, cu_nick, cu_class from customer") + order);
}

std::vector<SpecialPrice> readSpecialPrices(db::Database &db, int cu_no, const app::Settings &settings)
{
    // The side letter sorts downwards to put "B" ahead of "A"; the product order applies within
    // each side. Other sorts by neither, so a caller must not count on the sides being grouped
    // then.
    QString order;
    switch (settings.listOrder()) {
    case app::ListOrder::ByCode:
        order = QStringLiteral(" order by a.ap_typedeal desc, p.pr_code");
        break;
    case app::ListOrder::ByName:
        order = QStringLiteral(" order by a.ap_typedeal desc, p.pr_pummyung, p.pr_gukuk");
        break;
    case app::ListOrder::Other:
        break;
    }
    // The left join keeps a price row whose product row is missing. The loop below reads the
    // columns by position, so a change to this select list has to be matched there.
    const db::RowSet q = db::readRows(
        db,
        QStringLiteral("select a.ap_no, a.ap_prno, a.ap_qty, a.ap_price, a.ap_typetax, a.ap_typedeal, p.pr_code, "
                       "p.pr_pummyung, p.pr_gukuk, p.pr_danwi from assignmentprice a "
                       "left join product p on a.ap_prno = p.pr_no where a.ap_cuno = :cu") +
            order,
        {{QStringLiteral("cu"), cu_no}});
    std::vector<SpecialPrice> rows;
    rows.reserve(size_t(q.rowCount()));
    for (int i = 0; i < q.rowCount(); ++i) {
        SpecialPrice r;
        r.ap_no = int(q.integer(i, 0));
        r.pr_no = int(q.integer(i, 1));
        r.qty = q.real(i, 2);
        r.price = q.real(i, 3);
        r.taxLetter = q.string(i, 4);
        r.side = q.string(i, 5);
        r.code = q.string(i, 6);
        r.pummyung = q.string(i, 7);
        r.gukuk = q.string(i, 8);
        r.danwi = q.string(i, 9);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<int> saveSpecialPrices(db::Database &db, int cu_no, const std::vector<SpecialPrice> &rows)
{
    for (const SpecialPrice &r : rows)
        if (!app::storableAmount(r.qty) || !app::storableAmount(r.price))
            throw UserError(app::kDealAmountRefused);
    std::vector<int> keys;
    db::withTransaction(db, [&] {
        // Starting from empty inside the body keeps one key per row even if the body is run more
        // than once.
        keys.clear();
        for (const SpecialPrice &r : rows) {
            // The six values both statements share. The key is added only for the update, since
            // the insert has no :no placeholder.
            db::Params p{{QStringLiteral("cu"), cu_no},           {QStringLiteral("pr"), r.pr_no},
                         {QStringLiteral("qty"), r.qty},          {QStringLiteral("price"), r.price},
                         {QStringLiteral("tax"), r.taxLetter},    {QStringLiteral("side"), r.side}};
            // The key alone decides: rows with ap_no 12, 0 and 9 give an update, an insert and an
            // update, and the result is 12, the new key, 9. A caller can therefore copy the keys
            // back by index.
            if (r.ap_no > 0) {
                p.emplace_back(QStringLiteral("no"), r.ap_no);
                db::execWrite(db,
                              QStringLiteral("update assignmentprice set ap_cuno = :cu, ap_prno = :pr, ap_qty = :qty, "
                                             "ap_price = :price, ap_typetax = :tax, ap_typedeal = :side "
                                             "where ap_no = :no"),
                              p);
                keys.push_back(r.ap_no);
            } else {
                keys.push_back(db::insertReturningKey(
                    db,
                    QStringLiteral("insert into assignmentprice (ap_cuno, ap_prno, ap_qty, ap_price, ap_typetax, "
                                   "ap_typedeal) values (:cu, :pr, :qty, :price, :tax, :side)"),
                    QStringLiteral("ap_no"), p));
            }
        }
    });
    return keys;
}

void deleteSpecialPrices(db::Database &db, const std::vector<int> &keys)
{
    db::withTransaction(db, [&] {
        // Rows that were never saved carry key 0 and are passed over, so a caller may hand in the
        // keys of a mixed selection as they are.
        for (int key : keys)
            if (key > 0)
                db::execWrite(db, QStringLiteral("delete from assignmentprice where ap_no = :no"),
                              {{QStringLiteral("no"), key}});
    });
}

} // namespace kovantu::stock

#include "deals/entry/lineentry.h"

namespace kovantu::stock {

namespace {

// The group and search conditions on product p, with their parameters.
QString fillerConditions(const FillerQuery &q, db::Params &params)
{
    // Each condition begins with " and", so the statement it is appended to must already have a
    // where clause and a product aliased p. With group 0 and no search text the result is empty
    // and no parameter is added.
    QString where;
    if (q.pb_no != 0) {
        where += QStringLiteral(" and p.pr_pb_no = :pb");
        params.emplace_back(QStringLiteral("pb"), q.pb_no);
    }
    if (!q.findText.isEmpty()) {
        if (q.byCode) {
            where += QStringLiteral(" and p.pr_code containing :find");
            params.emplace_back(QStringLiteral("find"), q.findText);
        } else {
            where += QStringLiteral(" and (p.pr_pummyung containing :find1 or p.pr_gukuk containing :find2)");
            // The same text is bound under two names, one for each placeholder in the condition
            // above.
            params.emplace_back(QStringLiteral("find1"), q.findText);
            params.emplace_back(QStringLiteral("find2"), q.findText);
        }
    }
    return where;
}

// Builds a 1 or 0 column telling whether the customer already has a special price for the product
// on this side. The product argument goes into the SQL as text, so it must be a column expression
// fixed in the code, never user input. The suffix is part of the parameter names: "2" would give
// :acu2 and :aside2, which lets one statement hold the flag twice.
QString assignedFlag(const char *product, const char *suffix, const FillerQuery &q, db::Params &params)
{
    params.emplace_back(QStringLiteral("acu") + QLatin1String(suffix), q.cu_no);
    params.emplace_back(QStringLiteral("aside") + QLatin1String(suffix), q.side);
    return QStringLiteral("case when exists (select 1 from assignmentprice a where a.ap_prno = %1 and "
                          "a.ap_cuno = :acu%2 and a.ap_typedeal = :aside%2) then 1 else 0 end")
        .arg(QLatin1String(product), QLatin1String(suffix));
}

} // namespace

std::vector<FillerRow> readFillerProducts(db::Database &db, const FillerQuery &q, const app::Settings &settings)
{
    // A column name cannot be bound as a parameter, so it is put into the statement as text. The
    // customer's level matters only for sales; side "B" takes pr_inprice whatever the level is.
    const QString price = q.side == QLatin1String("B") ? QStringLiteral("pr_inprice") : app::levelPriceColumn(q.clas);
    db::Params params{{QStringLiteral("pcu"), q.cu_no}, {QStringLiteral("pside"), q.side}};
    const QString ass = assignedFlag("p.pr_no", "", q, params);
    const QString sql =
        QStringLiteral("select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, p.pr_tex, p.%1, "
                       "case when exists (select 1 from maechul m where m.ch_pr_no = p.pr_no and m.ch_cu_no = :pcu "
                       "and m.ch_gbcode_first = :pside) then 1 else 0 end, %2 "
                       "from product p where p.pr_inout = 'I'")
            .arg(price, ass) +
        fillerConditions(q, params) + app::productListOrder(settings);
    const db::RowSet r = db::readRows(db, sql, params);
    std::vector<FillerRow> rows;
    // The values follow the member order of FillerRow, not names, so a member added or moved there
    // shifts them here. A product has no quantity of its own and is offered with 1.
    for (int i = 0; i < r.rowCount(); ++i)
        rows.push_back({int(r.integer(i, 0)), r.string(i, 1), r.string(i, 2), r.string(i, 3), r.string(i, 4),
                        r.string(i, 5), 1, r.real(i, 6), r.integer(i, 7) != 0, r.integer(i, 8) != 0});
    return rows;
}

std::vector<FillerRow> readFillerLastLines(db::Database &db, const FillerQuery &q, const app::Settings &settings)
{
    // Customer and side are bound twice because the statement filters twice: the inner select
    // finds each product's latest date, the outer one fetches the lines of that date. Without the
    // outer filter, another customer's line of the same product and day would come in too.
    db::Params params{{QStringLiteral("lcu"), q.cu_no}, {QStringLiteral("lside"), q.side},
                      {QStringLiteral("mcu"), q.cu_no}, {QStringLiteral("mside"), q.side}};
    const QString ass = assignedFlag("m.ch_pr_no", "", q, params);
    QString order;
    switch (settings.listOrder()) {
    case app::ListOrder::ByCode:
        // The numbers are positions in the select list below: 3 is the line's product code, 4 and
        // 5 its name and specification. Moving a column there changes the sort.
        order = QStringLiteral(" order by 3");
        break;
    case app::ListOrder::ByName:
        order = QStringLiteral(" order by 4, 5");
        break;
    case app::ListOrder::Other:
        break;
    }
    // Two lines of one product on its latest day both stay if they differ in quantity, price or
    // tax. The left join keeps lines whose product row is missing, but a group or search condition
    // on p drops them, because their p columns are null.
    const QString sql =
        QStringLiteral("select distinct m.ch_date, m.ch_pr_no, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, "
                       "m.ch_pr_danwi, m.ch_gbcode_first, m.ch_salesu, m.ch_saledan, m.ch_vat, %1 "
                       "from maechul m join (select ch_pr_no as k, max(ch_date) as d from maechul "
                       "  where ch_cu_no = :lcu and ch_pr_no <> 0 and ch_gbcode_first = :lside group by ch_pr_no) l "
                       "  on l.k = m.ch_pr_no and l.d = m.ch_date "
                       "left join product p on p.pr_no = m.ch_pr_no "
                       "where m.ch_cu_no = :mcu and m.ch_gbcode_first = :mside")
            .arg(ass) +
        fillerConditions(q, params) + order;
    const db::RowSet r = db::readRows(db, sql, params);
    std::vector<FillerRow> rows;
    // Columns 0 and 6, the date and the side, are selected but not carried over. The previous flag
    // is simply true, since each row here comes from an earlier line.
    for (int i = 0; i < r.rowCount(); ++i)
        rows.push_back({int(r.integer(i, 1)), r.string(i, 2), r.string(i, 3), r.string(i, 4), r.string(i, 5),
                        r.string(i, 9), r.real(i, 7), r.real(i, 8), true, r.integer(i, 10) != 0});
    return rows;
}

void mergeFillerRows(std::vector<RegisterRow> &rows, const QString &side, const std::vector<FillerRow> &picked,
                     bool replaceQuantity)
{
    for (const FillerRow &f : picked) {
        bool found = false;
        // The search runs on to the end, so every row of this product and side is updated. It also
        // sees rows appended for earlier picks: product 7 picked at 100 and then at 120 gives one
        // row at 120.
        for (RegisterRow &r : rows) {
            if (r.price.pr_no != f.pr_no || r.price.side != side)
                continue;
            found = true;
            r.ticked = true;
            r.price.code = f.code;
            r.price.pummyung = f.pummyung;
            r.price.gukuk = f.gukuk;
            r.price.danwi = f.danwi;
            r.price.price = f.price;
            r.price.taxLetter = f.taxLetter;
            if (replaceQuantity)
                r.price.qty = f.qty;
        }
        if (!found) {
            RegisterRow r;
            r.ticked = true;
            r.price.pr_no = f.pr_no;
            r.price.side = side;
            r.price.code = f.code;
            r.price.pummyung = f.pummyung;
            r.price.gukuk = f.gukuk;
            r.price.danwi = f.danwi;
            // Without replaceQuantity a new row starts at 1, while a row that was already there
            // keeps the quantity it had.
            r.price.qty = replaceQuantity ? f.qty : 1;
            r.price.price = f.price;
            r.price.taxLetter = f.taxLetter;
            rows.push_back(std::move(r));
        }
    }
}

} // namespace kovantu::stock
