/*
 * Turns the deal lines of a period into the rows of a batch issue and reads back the lines behind
 * one row. LoadBatchRows lets the database sum lines and discounts per customer, then batchAmounts
 * and batchItemText make the amounts and the item text of each row. LoadCustomerLines builds its
 * condition with the same lineSetWhere, so the lines listed are the lines that were summed, as
 * long as both get the same criteria. chosenTotals adds up the rows still waiting to be issued.
 */
#include "invoices/batch/batchrows.h"

#include "app/libmain.h"
#include "invoices/paper/invoicerecords.h"
#include "platform/db/rowreader.h"

#include <cmath>

namespace kovantu::invoices::batch {

// Rounds the total first and gives the VAT what the supply value leaves, so the two add up to the
// total again. A total of 10000 divides to 9090.9, giving a supply value of 9091 and a VAT of 909.
BatchAmounts batchAmounts(double mcSum, double hiSum, bool withDiscount, bool zeroRated)
{
    BatchAmounts a;
    a.total = roundWon(withDiscount ? mcSum - hiSum : mcSum);
    if (zeroRated) {
        a.supply = a.total;
        a.vat = 0;
    } else if (a.total > 0) {
        // Adding 0.5 and cutting off the fraction rounds to the nearest whole number, for positive
        // totals only.
        a.supply = std::trunc(a.total / 1.1 + 0.5);
        a.vat = a.total - a.supply;
    } else if (a.total < 0) {
        // trunc cuts toward zero, so a negative total needs the half subtracted: -10000 gives
        // -9091 and -909, the mirror of the positive case. A total of 0 enters neither branch and
        // keeps the zeros.
        a.supply = std::trunc(a.total / 1.1 - 0.5);
        a.vat = a.total - a.supply;
    }
    return a;
}

// Three named lines starting with "A" give "A 외 2". With no or one named line the first name is
// returned as it is.
QString batchItemText(const QString &firstName, int namedLines)
{
    if (namedLines < 2)
        return firstName;
    return firstName + QStringLiteral(" 외 ") + QString::number(namedLines - 1);
}

// The column name is pasted into the SQL text, so pass column names from the code and no user
// input. The parentheses keep the "or" together when the caller joins the condition with "and".
QString dealKindCondition(BatchSide side, const QString &column)
{
    return side == BatchSide::Sale ? QStringLiteral("(%1 = 'A' or %1 = 'D')").arg(column)
                                   : QStringLiteral("(%1 = 'B' or %1 = 'C')").arg(column);
}

// A bill window takes 'N' lines whatever zeroRated says; the flag chooses between 'Z' and the pair
// 'I' and 'O' on tax invoice windows.
QString taxTypeCondition(const BatchWindowKind &window, bool zeroRated, const QString &column)
{
    if (window.bill())
        return QStringLiteral("(%1 = 'N')").arg(column);
    return zeroRated ? QStringLiteral("(%1 = 'Z')").arg(column) : QStringLiteral("(%1 = 'I' or %1 = 'O')").arg(column);
}

namespace {

// The letter comes with its SQL quotes, ready to be put into a statement.
QString discountKind(BatchSide side)
{
    return side == BatchSide::Sale ? QStringLiteral("'G'") : QStringLiteral("'H'");
}

// Both inquiries select their lines through this condition, so a change here reaches the sums and
// the listed lines together. Whoever uses it must bind :startdate and :enddate.
QString lineSetWhere(const BatchWindowKind &window, const BatchCriteria &c)
{
    return QStringLiteral("(ch_date between :startdate and :enddate) and ") + dealKindCondition(c.side, "ch_gbcode_first")
           + QStringLiteral(" and ") + taxTypeCondition(window, c.zeroRated, "ch_vat");
}

} // namespace

std::vector<BatchRow> LoadBatchRows(db::Database &db, const BatchWindowKind &window, const BatchCriteria &criteria,
                                    const BatchDefaults &defaults)
{
    // The lines and the discount headers of the period are summed per customer in one pass over
    // the date index, then joined to their customers by key: customers without lines in the set
    // never make a row, so the join needs no outer side. The item text names the lowest-keyed
    // line that has a name (the deal entry stores a blank name as an empty text; the engine compares
    // texts blank-padded, so one of blanks alone equals it too), read by its key.
    QString sql = QStringLiteral(
        "select c.cu_no, c.cu_code, c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2,"
        " c.cu_uptae, c.cu_jongmok, c.cu_cudamdang, c.cu_handphon, c.cu_email, c.cu_cudamdang2, c.cu_handphon2,"
        " c.cu_email2, f.ch_pr_pummyung first_name, s.mc_sum, s.pm_count, s.hi_sum"
        " from (select u.cu, min(case when u.name <> '' then u.k end) first_no, sum(u.mc) mc_sum,"
        " count(case when u.name <> '' then 1 end) pm_count, sum(u.hi) hi_sum"
        " from (select ch_cu_no cu, ch_no k, ch_pr_pummyung name, ch_salesum mc, cast(null as double precision) hi"
        " from maechul where %1"
        " union all select cs_cu_no, null, null, null, cs_salesum from maechul_sum"
        " where (cs_date between :startdate and :enddate) and cs_gbcode_first = %2) u"
        " group by u.cu having sum(u.mc) <> 0) s"
        " join customer c on c.cu_no = s.cu"
        " left join maechul f on f.ch_no = s.first_no")
                      .arg(lineSetWhere(window, criteria), discountKind(criteria.side));
    // With another setting no order is asked for, and the rows come, and are numbered, as the
    // database returns them.
    if (defaults.orderBy == QStringLiteral("코드순"))
        sql += QStringLiteral(" order by c.cu_code");
    else if (defaults.orderBy == QStringLiteral("제품순"))
        sql += QStringLiteral(" order by c.cu_name");

    const db::RowSet r = db::readRows(db, sql,
                                      {{QStringLiteral("startdate"), criteria.start},
                                       {QStringLiteral("enddate"), criteria.end}});
    std::vector<BatchRow> rows;
    rows.reserve(std::size_t(r.rowCount()));
    const bool electronic = window.electronic();
    for (int i = 0; i < r.rowCount(); ++i) {
        BatchRow row;
        // The cells below are read by position in the select list: inserting a column there shifts
        // the numbers after it.
        row.order = int(rows.size()) + 1;
        row.cu_no = int(r.integer(i, 0));
        row.date = defaults.date;
        row.saup = app::registrationNumberText(r.string(i, 2));
        row.subcode = r.string(i, 3);
        row.name = r.string(i, 4);
        row.daepyo = r.string(i, 5);
        row.add1 = r.string(i, 6);
        row.add2 = r.string(i, 7);
        row.uptae = r.string(i, 8);
        row.jongmok = r.string(i, 9);
        row.damdang1 = r.string(i, 10);
        row.tel1 = r.string(i, 11);
        row.email1 = r.string(i, 12);
        row.damdang2 = r.string(i, 13);
        row.tel2 = r.string(i, 14);
        row.email2 = r.string(i, 15);
        // Column 18 counts the lines with a name, including the one named in column 16, which is
        // why batchItemText subtracts one.
        row.pummyung = batchItemText(r.string(i, 16), int(r.integer(i, 18)));
        // The statement drops customers by their line sum before discounts. One with lines of
        // 50000 and discounts of 50000 therefore still gets a row, with a total of 0 when
        // discounts are included.
        const BatchAmounts a = batchAmounts(r.real(i, 17), r.real(i, 19), criteria.withDiscount,
                                            window.hasTaxChoice() && criteria.zeroRated);
        // A bill row carries its whole total in gum and leaves vat and sum empty, which differs
        // from holding 0.
        if (window.bill()) {
            row.gum = a.total;
        } else {
            row.gum = a.supply;
            row.vat = a.vat;
            row.sum = a.total;
        }
        row.yc = defaults.youngsu;
        // On a paper window these four cells stay empty, and printRow passes them on that way.
        if (electronic)
            row.money = row.moneycheck = row.bill = row.uncollect = 0.0;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<BatchLine> LoadCustomerLines(db::Database &db, const BatchWindowKind &window,
                                         const BatchCriteria &criteria, int cu_no)
{
    // A bill has no such amounts to show. The two typed nulls hold their places so that the total
    // stays at position 10 for both kinds.
    const QString amounts = window.bill() ? QStringLiteral("cast(null as double precision), cast(null as double precision)")
                                          : QStringLiteral("ch_salegum, ch_salevat");
    QString sql = QStringLiteral("select ch_date d, ch_gbcode_first k, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk,"
                                 " ch_pr_danwi, ch_salesu, ch_saledan, %1, ch_salesum from maechul"
                                 " where (ch_cu_no = :cu_no) and %2")
                      .arg(amounts, lineSetWhere(window, criteria));
    // Discount headers join as rows of kind 'X' with the total negated, so adding up the last
    // column gives the lines less the discounts. The nulls match the first select column for
    // column.
    if (criteria.withDiscount)
        sql += QStringLiteral(" union all select cs_date, 'X', null, null, null, null, null, null, null, null,"
                              " -cs_salesum from maechul_sum where (cs_cu_no = :cu_no) and"
                              " (cs_date between :startdate and :enddate) and cs_gbcode_first = %1")
                   .arg(discountKind(criteria.side));
    // The date is named by position because the order applies to the union as a whole. Rows of the
    // same date have no fixed order among themselves.
    sql += QStringLiteral(" order by 1");
    const db::RowSet r = db::readRows(db, sql,
                                      {{QStringLiteral("startdate"), criteria.start},
                                       {QStringLiteral("enddate"), criteria.end},
                                       {QStringLiteral("cu_no"), cu_no}});
    std::vector<BatchLine> lines;
    lines.reserve(std::size_t(r.rowCount()));
    for (int i = 0; i < r.rowCount(); ++i) {
        BatchLine l;
        l.date = r.string(i, 0);
        // Trimmed so that a blank-padded letter still matches. The 'X' of the discount rows
        // matches none of the four letters and falls through to "할인".
        const QString k = r.string(i, 1).trimmed();
        l.gubun = k == QLatin1String("A")   ? QStringLiteral("매출")
                  : k == QLatin1String("D") ? QStringLiteral("반입")
                  : k == QLatin1String("B") ? QStringLiteral("매입")
                  : k == QLatin1String("C") ? QStringLiteral("반출")
                                            : QStringLiteral("할인");
        l.code = r.string(i, 2);
        l.pummyung = r.string(i, 3);
        l.gukuk = r.string(i, 4);
        l.danwi = r.string(i, 5);
        l.su = r.real(i, 6);
        l.dan = r.real(i, 7);
        l.gum = r.real(i, 8);
        l.vat = r.real(i, 9);
        l.sum = r.real(i, 10);
        lines.push_back(l);
    }
    return lines;
}

// all counts every row, while count and the sums take pending rows alone. Bill rows have no vat or
// sum, so they add to supply and leave the other two sums at 0.
ChosenTotals chosenTotals(const std::vector<BatchRow> &rows)
{
    ChosenTotals t;
    t.all = int(rows.size());
    for (const BatchRow &r : rows) {
        if (!r.pending())
            continue;
        ++t.count;
        t.supply += r.gum.value_or(0);
        t.vat += r.vat.value_or(0);
        t.total += r.sum.value_or(0);
    }
    return t;
}

} // namespace kovantu::invoices::batch
