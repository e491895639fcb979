#pragma once

// A product with a row of every kind that refers to it by key, for the delete, merge and bulk
// delete tests.

#include "platform/db/query.h"
#include "support/scenario.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

namespace kovantu::test {

// The key columns that name a product, with the copied code and name of each row.
struct ProductReference {
    const char *table, *key, *keyColumn, *codeColumn, *nameColumn;
};
inline const ProductReference kProductReferences[] = {
    {"maechul", "ch_no", "ch_pr_no", "ch_pr_code", "ch_pr_pummyung"},
    {"delmc", "dh_no", "dh_pr_no", "dh_pr_code", "dh_pr_pummyung"},
    {"es_detail", "ed_no", "ed_pr_no", "ed_prcode", "ed_pummyung"},
    {"ba_detail", "bad_no", "bad_pr_no", "bad_prcode", "bad_pummyung"},
    {"product_edit", "pe_no", "pe_pr_no", "pe_pr_code", "pe_pr_pummyung"},
};

inline int countOf(db::Database &db, const QString &sql, const db::Params &params = {})
{
    return db::scalarInt(db, sql, params);
}

// A product with a key of our choosing (0: the generator's); name "제품 <code>", spec and unit.
inline int addProductNo(db::Database &db, int no, const QString &code, double openingStock)
{
    return db::insertReturningKey(
        db,
        QStringLiteral("insert into product (pr_no, pr_code, pr_pummyung, pr_gukuk, pr_danwi, pr_su, pr_nowsu, "
                       "pr_inout) values (:no, :code, :name, :spec, 'EA', :su, :su, 'I')"),
        QStringLiteral("pr_no"),
        {{"no", no}, {"code", code}, {"name", QStringLiteral("제품 ") + code}, {"spec", code + QStringLiteral(" 규격")},
         {"su", openingStock}});
}

// The rows of a product saved earlier under code `code` and name `name` (which need not be the
// product's present ones): deal lines 매입 4, 매출 1, 반입 -2, a trash line, an estimate line, an
// order line, a stock adjustment of +3 and a special price.
inline void addReferences(db::Database &db, int customer, int product, const QString &code, const QString &name)
{
    const struct {
        const char *kind;
        double qty;
    } lines[] = {{"B", 4}, {"A", 1}, {"D", -2}};
    for (const auto &l : lines) {
        const int header = addDealHeader(db, QLatin1String(l.kind), customer, 100 * l.qty);
        db::execWrite(db,
                      QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, "
                                     "ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_salesum) "
                                     "values ('2026-12-01', :dno, :kind, :cu, :pr, :code, :name, '옛 규격', '옛 단위', "
                                     ":su, :sum)"),
                      {{"dno", header}, {"kind", QLatin1String(l.kind)}, {"cu", customer}, {"pr", product},
                       {"code", code}, {"name", name}, {"su", l.qty}, {"sum", 100 * l.qty}});
    }
    const int trash = 90000 + product;
    db::execWrite(db, QStringLiteral("insert into delmcsum (ds_no, ds_cu_no) values (:n, :cu)"),
                  {{"n", trash}, {"cu", customer}});
    db::execWrite(db,
                  QStringLiteral("insert into delmc (dh_no, dh_dno, dh_cu_no, dh_pr_no, dh_pr_code, dh_pr_pummyung, "
                                 "dh_gbcode_first, dh_salesu) values (:n, :n, :cu, :pr, :code, :name, 'A', 7)"),
                  {{"n", trash}, {"cu", customer}, {"pr", product}, {"code", code}, {"name", name}});
    const int es = db::insertReturningKey(db, QStringLiteral("insert into estimate (es_cu_no) values (:cu)"),
                                          QStringLiteral("es_no"), {{"cu", customer}});
    db::execWrite(db,
                  QStringLiteral("insert into es_detail (ed_dno, ed_pr_no, ed_prcode, ed_pummyung, ed_su) "
                                 "values (:d, :pr, :code, :name, 2)"),
                  {{"d", es}, {"pr", product}, {"code", code}, {"name", name}});
    const int ba = db::insertReturningKey(db, QStringLiteral("insert into balju (ba_cu_no) values (:cu)"),
                                          QStringLiteral("ba_no"), {{"cu", customer}});
    db::execWrite(db,
                  QStringLiteral("insert into ba_detail (bad_dno, bad_pr_no, bad_prcode, bad_pummyung, bad_su) "
                                 "values (:d, :pr, :code, :name, 2)"),
                  {{"d", ba}, {"pr", product}, {"code", code}, {"name", name}});
    db::execWrite(db,
                  QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_pr_code, pe_pr_pummyung, pe_su) "
                                 "values ('2026-12-02', :pr, :code, :name, 3)"),
                  {{"pr", product}, {"code", code}, {"name", name}});
    db::execWrite(db,
                  QStringLiteral("insert into assignmentprice (ap_cuno, ap_prno, ap_price, ap_typedeal) "
                                 "values (:cu, :pr, 990, 'A')"),
                  {{"cu", customer}, {"pr", product}});
}

// How many rows of the table name the product.
inline int referencesTo(db::Database &db, const ProductReference &r, int product)
{
    return countOf(db,
                   QStringLiteral("select count(*) from %1 where %2 = :p")
                       .arg(QLatin1String(r.table), QLatin1String(r.keyColumn)),
                   {{"p", product}});
}

inline int specialPricesOf(db::Database &db, int product)
{
    return countOf(db, QStringLiteral("select count(*) from assignmentprice where ap_prno = :p"), {{"p", product}});
}

// Every table a product delete or merge may touch, as text.
inline QString productSnapshot(db::Database &db)
{
    QString out;
    for (const char *t : {"product", "maechul_sum", "maechul", "delmcsum", "delmc", "estimate", "es_detail", "balju",
                          "ba_detail", "product_edit", "assignmentprice"}) {
        out += QLatin1String(t) + QLatin1Char('\n');
        QSqlQuery q = db::exec(db, QStringLiteral("select * from %1 order by 1").arg(QLatin1String(t)));
        while (q.next()) {
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                out += rec.fieldName(i) + QLatin1Char('=') + rec.value(i).toString() + QLatin1Char(' ');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// Makes the delete of the product row (of every product for 0) fail inside the database, as a
// lost connection or a lock would, after the statements before it have run.
inline void failProductDeletes(db::Database &db, int product = 0)
{
    db::execDirect(db, QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    db::execDirect(db, QStringLiteral("create trigger kv_test_refuse for product active before delete as "
                                      "begin if (%1 = 0 or old.pr_no = %1) then exception kv_test_refuse; end")
                           .arg(product));
}

inline void allowProductDeletes(db::Database &db)
{
    db::execDirect(db, QStringLiteral("drop trigger kv_test_refuse"));
}

} // namespace kovantu::test
