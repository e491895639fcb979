/*
 * Builds small bookkeeping scenes for tests and checks the totals the database stores. Each add
 * function inserts one row and returns its key, which later calls take as customer, product, book
 * or header, so those rows come first. Deal, goods and cash inserts name only their own table and
 * never set a present value themselves. presentValueMismatches then works out each present value
 * from the rows and compares it with the stored one.
 */
#include "support/scenario.h"

#include <QSqlQuery>

namespace kovantu::test {

using db::Params;

// The one `won` value fills both cu_won and cu_nowwon, so a customer without deals passes the
// check: opening 10 plus nothing equals present 10.
int addCustomer(db::Database &db, const QString &code, double openingBalance)
{
    return db::insertReturningKey(
        db, QStringLiteral("insert into customer (cu_code, cu_name, cu_won, cu_nowwon) "
                           "values (:code, :name, :won, :won)"),
        QStringLiteral("cu_no"),
        Params{{"code", code}, {"name", QStringLiteral("거래처 ") + code}, {"won", openingBalance}});
}

int addProduct(db::Database &db, const QString &code, double openingStock)
{
    return db::insertReturningKey(
        db, QStringLiteral("insert into product (pr_code, pr_pummyung, pr_su, pr_nowsu) "
                           "values (:code, :name, :su, :su)"),
        QStringLiteral("pr_no"),
        Params{{"code", code}, {"name", QStringLiteral("제품 ") + code}, {"su", openingStock}});
}

int addBook(db::Database &db, const QString &code, double openingBalance)
{
    return db::insertReturningKey(
        db, QStringLiteral("insert into books (bo_code, bo_name, bo_type, bo_bgbalance, bo_prbalance) "
                           "values (:code, :name, '1', :won, :won)"),
        QStringLiteral("bo_no"),
        Params{{"code", code}, {"name", QStringLiteral("통장 ") + code}, {"won", openingBalance}});
}

// `total` is what the customer check sums, and `kind` sets its sign: A, D, F and H add it, B, C, E
// and G subtract it, any other letter counts as 0.
int addDealHeader(db::Database &db, const QString &kind, int customer, double total,
                  const QString &date)
{
    return db::insertReturningKey(
        db, QStringLiteral("insert into maechul_sum (cs_date, cs_cu_no, cs_salesum, cs_gbcode_first) "
                           "values (:date, :cu, :total, :kind)"),
        QStringLiteral("cs_no"),
        Params{{"date", date}, {"cu", customer}, {"total", total}, {"kind", kind}});
}

// `quantity` moves stock in the product check: kinds B and C add it, A and D subtract it. `amount`
// enters none of the three checks.
int addGoodsLine(db::Database &db, int header, const QString &kind, int customer, int product,
                 double quantity, double amount, const QString &date)
{
    return db::insertReturningKey(
        db, QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, "
                           "ch_salesu, ch_salesum) values (:date, :dno, :kind, :cu, :pr, :su, :sum)"),
        QStringLiteral("ch_no"),
        Params{{"date", date}, {"dno", header}, {"kind", kind}, {"cu", customer}, {"pr", product},
               {"su", quantity}, {"sum", amount}});
}

int addCashRow(db::Database &db, int header, const QString &kind, int customer, int book,
               double amount, const QString &date)
{
    return db::insertReturningKey(
        db, QStringLiteral("insert into sugum (su_date, su_dno, su_gbcode_first, su_cu_no, su_bo_no, "
                           "su_won) values (:date, :dno, :kind, :cu, :bo, :won)"),
        QStringLiteral("su_no"),
        Params{{"date", date}, {"dno", header}, {"kind", kind}, {"cu", customer}, {"bo", book},
               {"won", amount}});
}

// A customer with opening 10, an A header of 5 and a B header of 3 should stand at 10 + 5 - 3 =
// 12; a stored 10 is reported. The coalesce calls turn the null sum of a customer without rows
// into 0.
QString presentValueMismatches(db::Database &db)
{
    // The formulas written out on their own, not through the database's functions.
    const struct {
        const char *what;
        // Must select the key, the stored value and the recomputed value in this order, because
        // the loop below reads columns by position.
        const char *sql;
    } checks[] = {
        {"customer",
         "select c.cu_no, c.cu_nowwon, coalesce(c.cu_won, 0) + coalesce((select sum(case "
         "when m.cs_gbcode_first in ('A','D','F','H') then m.cs_salesum "
         "when m.cs_gbcode_first in ('B','C','E','G') then -m.cs_salesum else 0 end) "
         "from maechul_sum m where m.cs_cu_no = c.cu_no), 0) from customer c"},
        {"product",
         "select p.pr_no, p.pr_nowsu, coalesce(p.pr_su, 0) + coalesce((select sum(case "
         "when l.ch_gbcode_first in ('B','C') then l.ch_salesu "
         "when l.ch_gbcode_first in ('A','D') then -l.ch_salesu else 0 end) "
         "from maechul l where l.ch_pr_no = p.pr_no), 0) + coalesce((select sum(e.pe_su) "
         "from product_edit e where e.pe_pr_no = p.pr_no), 0) from product p"},
        {"book",
         "select b.bo_no, b.bo_prbalance, coalesce(b.bo_bgbalance, 0) + coalesce((select sum(case "
         "when s.su_gbcode_first in ('E','I','K') then s.su_won "
         "when s.su_gbcode_first in ('F','J','L') then -s.su_won else 0 end) "
         "from sugum s where s.su_bo_no = b.bo_no), 0) from books b"},
    };
    QString out;
    for (const auto &c : checks) {
        QSqlQuery q = db::exec(db, QString::fromLatin1(c.sql));
        // The comparison is exact, so a difference in the last digit counts too, and 17
        // significant digits are enough to show it. A null present value reads as 0.
        while (q.next())
            if (q.value(1).toDouble() != q.value(2).toDouble())
                out += QStringLiteral("%1 %2: present %3 != %4\n")
                           .arg(QLatin1String(c.what))
                           .arg(q.value(0).toInt())
                           .arg(q.value(1).toDouble(), 0, 'g', 17)
                           .arg(q.value(2).toDouble(), 0, 'g', 17);
    }
    return out;
}

// Reads the stored column, not a recomputed balance.
double customerBalance(db::Database &db, int customer)
{
    return db::scalarDouble(db, QStringLiteral("select cu_nowwon from customer where cu_no = :k"),
                            {{"k", customer}});
}

double productStock(db::Database &db, int product)
{
    return db::scalarDouble(db, QStringLiteral("select pr_nowsu from product where pr_no = :k"),
                            {{"k", product}});
}

double bookBalance(db::Database &db, int book)
{
    return db::scalarDouble(db, QStringLiteral("select bo_prbalance from books where bo_no = :k"),
                            {{"k", book}});
}

} // namespace kovantu::test
