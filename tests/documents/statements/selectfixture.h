#pragma once

// The statement fixture with lines, money and discount rows of exact amounts on any date.

#include "statementfixture.h"

namespace kovantu::test {

class SelectFixture : public StatementFixture {
protected:
    SelectFixture() { book = addBook(db(), QStringLiteral("B1"), 0); }

    // A goods line of the given total (supply 10/11 of it, VAT the rest).
    int goodsLine(int header, int cu, const QString &kind, const QString &name, double sum,
                  const QString &date = QStringLiteral("2024-10-30"))
    {
        const double gum = sum / 1.1, vat = sum - gum;
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, ch_pr_code,"
                           " ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan, ch_salegum, ch_salevat,"
                           " ch_salesum) values (:d, :h, :k, :cu, 0, :code, :name, '10mm', 'EA', 2, :dan, :gum,"
                           " :vat, :sum)"),
            QStringLiteral("ch_no"),
            {{"d", date}, {"h", header}, {"k", kind}, {"cu", cu}, {"code", QStringLiteral("P-%1").arg(name)},
             {"name", name}, {"dan", gum / 2}, {"gum", gum}, {"vat", vat}, {"sum", sum}});
    }
    // A deal of goods lines of the given totals on one header.
    int goodsDeal(int cu, const QString &kind, std::initializer_list<double> sums,
                  const QString &date = QStringLiteral("2024-10-30"), const QString &maech = {})
    {
        double total = 0;
        for (double s : sums)
            total += s;
        const int h = header(kind, cu, total, maech, {}, date);
        int i = 0;
        for (double s : sums)
            goodsLine(h, cu, kind, QStringLiteral("품목%1").arg(++i), s, date);
        return h;
    }
    // A money or discount header with its row.
    int cashDeal(int cu, const QString &kind, double amount, const QString &date = QStringLiteral("2024-10-30"),
                 const QString &maech = {})
    {
        const int h = header(kind, cu, amount, maech, {}, date);
        addCashRow(db(), h, kind, cu, book, amount, date);
        return h;
    }
    double nowwon(int cu)
    {
        return db::scalarDouble(db(), QStringLiteral("select cu_nowwon from customer where cu_no = :c"), {{"c", cu}});
    }

    int book = 0;
};

} // namespace kovantu::test
