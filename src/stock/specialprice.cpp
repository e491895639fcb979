#include "stock/specialprice.h"

#include "app/settings.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kovantu::stock {

db::RowSet readSpecialPriceCustomers(db::Database &db, const app::Settings &settings)
{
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
    std::vector<int> keys;
    db::withTransaction(db, [&] {
        keys.clear();
        for (const SpecialPrice &r : rows) {
            db::Params p{{QStringLiteral("cu"), cu_no},           {QStringLiteral("pr"), r.pr_no},
                         {QStringLiteral("qty"), r.qty},          {QStringLiteral("price"), r.price},
                         {QStringLiteral("tax"), r.taxLetter},    {QStringLiteral("side"), r.side}};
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
        for (int key : keys)
            if (key > 0)
                db::execWrite(db, QStringLiteral("delete from assignmentprice where ap_no = :no"),
                              {{QStringLiteral("no"), key}});
    });
}

} // namespace kovantu::stock
