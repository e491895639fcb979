#include "maintenance/datadelete.h"

#include "maintenance/maintenancelog.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kovantu::app {
namespace {

// The money rows a run deletes: a deal's with its header, a cash-book row by its own date.
QString goneMoneyRow(const char *first, const char *second)
{
    return QStringLiteral("((u.su_gbcode_first in ('I', 'J', 'K', 'L') and u.su_date <= :%1) "
                          " or exists (select 1 from maechul_sum s where s.cs_no = u.su_dno and s.cs_date <= :%2))")
        .arg(QLatin1String(first), QLatin1String(second));
}

} // namespace

int dataDeleteSteps(const DataDeleteChoice &choice)
{
    return (choice.deal ? 6 : 0) + (choice.tax ? 2 : 0) + (choice.estimate ? 1 : 0) + (choice.order ? 1 : 0);
}

void runDataDelete(db::Database &db, const QString &cutoff, const DataDeleteChoice &choice, int employeeNo,
                   const QDateTime &now, const std::function<void()> &step)
{
    const auto advance = [&] {
        if (step)
            step();
    };
    const db::Params one{{QStringLiteral("d"), cutoff}};
    const db::Params two{{QStringLiteral("d1"), cutoff}, {QStringLiteral("d2"), cutoff}};
    const db::Params four{{QStringLiteral("d1"), cutoff},
                          {QStringLiteral("d2"), cutoff},
                          {QStringLiteral("d3"), cutoff},
                          {QStringLiteral("d4"), cutoff}};

    // The masters whose rows go, by the same conditions as their updates below.
    const QString customersGoing =
        QStringLiteral("exists (select 1 from maechul_sum s where s.cs_cu_no = c.cu_no and s.cs_date <= :d2)");
    const QString productsGoing =
        QStringLiteral("exists (select 1 from maechul m join maechul_sum s on s.cs_no = m.ch_dno "
                       "   where m.ch_pr_no = p.pr_no and s.cs_date <= :d3) "
                       " or exists (select 1 from product_edit e where e.pe_pr_no = p.pr_no and e.pe_date <= :d4)");
    const QString booksGoing =
        QStringLiteral("exists (select 1 from sugum u where u.su_bo_no = b.bo_no and %1)").arg(goneMoneyRow("d3", "d4"));

    db::withTransaction(db, [&] {
        if (choice.deal) {
            // Every master row this run changes, first and in the one order of deal writers, so
            // no save of another computer holds one this run waits for while waiting for it.
            db::lockSelected(db, QStringLiteral("select cu_no from customer c where %1 order by cu_no with lock")
                                     .arg(customersGoing), {{QStringLiteral("d2"), cutoff}});
            db::lockSelected(db, QStringLiteral("select bo_no from books b where %1 order by bo_no with lock")
                                     .arg(booksGoing), {{QStringLiteral("d3"), cutoff}, {QStringLiteral("d4"), cutoff}});
            db::lockSelected(db, QStringLiteral("select pr_no from product p where %1 order by pr_no with lock")
                                     .arg(productsGoing), {{QStringLiteral("d3"), cutoff}, {QStringLiteral("d4"), cutoff}});
            // The opening values first take up what is about to go; the triggers then move
            // every present value back by the same amounts as the rows are deleted.
            db::execWrite(db,
                          QStringLiteral("update customer c set cu_won = coalesce(c.cu_won, 0) + "
                                         "(select sum(deal_balance_sign(s.cs_gbcode_first) * coalesce(s.cs_salesum, 0)) "
                                         " from maechul_sum s where s.cs_cu_no = c.cu_no and s.cs_date <= :d1) "
                                         "where %1").arg(customersGoing),
                          two);
            advance();
            db::execWrite(
                db,
                QStringLiteral(
                    "update product p set pr_su = coalesce(p.pr_su, 0) "
                    " + coalesce((select sum(deal_stock_sign(m.ch_gbcode_first) * coalesce(m.ch_salesu, 0)) "
                    "   from maechul m join maechul_sum s on s.cs_no = m.ch_dno "
                    "   where m.ch_pr_no = p.pr_no and s.cs_date <= :d1), 0) "
                    " + coalesce((select sum(coalesce(e.pe_su, 0)) from product_edit e "
                    "   where e.pe_pr_no = p.pr_no and e.pe_date <= :d2), 0) "
                    "where %1").arg(productsGoing),
                four);
            advance();
            db::execWrite(db,
                          QStringLiteral("update books b set bo_bgbalance = coalesce(b.bo_bgbalance, 0) + "
                                         "(select sum(cash_book_sign(u.su_gbcode_first) * coalesce(u.su_won, 0)) "
                                         " from sugum u where u.su_bo_no = b.bo_no and %1) "
                                         "where %2")
                              .arg(goneMoneyRow("d1", "d2"), booksGoing),
                          four);
            advance();
            // Lines and money rows go with their header by the database's rule.
            db::execWrite(db, QStringLiteral("delete from maechul_sum where cs_date <= :d"), one);
            advance();
            db::execWrite(db,
                          QStringLiteral("delete from sugum where su_gbcode_first in ('I', 'J', 'K', 'L') "
                                         "and su_date <= :d"),
                          one);
            advance();
            db::execWrite(db, QStringLiteral("delete from product_edit where pe_date <= :d"), one);
            advance();
        }
        if (choice.tax) {
            // Electronically issued documents are the record of what reached the tax office.
            db::execWrite(db, QStringLiteral("delete from tex where te_date <= :d and te_method = 'P'"), one);
            advance();
            db::execWrite(db, QStringLiteral("delete from bil where bi_date <= :d and bi_method = 'P'"), one);
            advance();
        }
        if (choice.estimate) {
            db::execWrite(db, QStringLiteral("delete from estimate where es_date <= :d"), one);
            advance();
        }
        if (choice.order) {
            db::execWrite(db, QStringLiteral("delete from balju where ba_date <= :d"), one);
            advance();
        }
        writeMaintenanceLog(db, employeeNo, QStringLiteral("Delete"), now);
    });
}

} // namespace kovantu::app
