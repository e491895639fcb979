/*
 * Writes deal headers and maechul lines into a test database, and separately builds in-memory
 * loader lines that don't touch it. The DealLines constructor first creates the customers and the
 * product whose keys add() then puts into the rows. A test calls add() per line and can pass
 * lastHeader back as the header to place a second line under the same deal.
 */
#pragma once

// Deal lines of two customers and the lines typed without a customer, for the loader's tests.

#include "invoices/dealload/dealloader.h"
#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QDate>

#include <vector>

namespace kovantu::test {

struct StoredLine {
    QString date, kind, vat, product;
    double su = 1, dan = 0, gum = 0, vatAmount = 0;
    int customer = 0; // 0: the fixture's customer
};

class DealLines {
public:
    explicit DealLines(db::Database &db) : db_(db)
    {
        customer = addCustomer(db, QStringLiteral("LOAD1"), 0);
        other = addCustomer(db, QStringLiteral("LOAD2"), 0);
        product = addProduct(db, QStringLiteral("P1"), 0);
    }
    // One deal header of the line's kind and the line under it; returns the line's key.
    int add(const StoredLine &l, int header = 0)
    {
        // A negative customer is stored as 0, the line typed without one; 0 picks the LOAD1
        // customer; a positive value is used as the key itself, so passing other selects LOAD2.
        const int cu = l.customer < 0 ? 0 : l.customer == 0 ? customer : l.customer;
        if (header == 0)
            header = addDealHeader(db_, l.kind, cu, 0, l.date);
        lastHeader = header;
        // The sum is derived from the line, e.g. gum 1000 and vatAmount 100 store 1100, while su,
        // dan and gum are written as given and not checked against each other.
        return db::insertReturningKey(
            db_,
            QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, ch_pr_code,"
                           " ch_pr_pummyung, ch_pr_gukuk, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum,"
                           " ch_vat) values (:date, :dno, :kind, :cu, :pr, 'P1', :name, '10mm', :su, :dan, :gum,"
                           " :vat, :sum, :tax)"),
            QStringLiteral("ch_no"),
            {{"date", l.date}, {"dno", header}, {"kind", l.kind}, {"cu", cu}, {"pr", product}, {"name", l.product},
             {"su", l.su}, {"dan", l.dan}, {"gum", l.gum}, {"vat", l.vatAmount}, {"sum", l.gum + l.vatAmount},
             {"tax", l.vat}});
    }

    int customer = 0, other = 0, product = 0, lastHeader = 0;

private:
    db::Database &db_;
};

// Loader lines as the grid holds them, all ticked.
inline std::vector<invoices::DealLine> gridLines(int count, const QString &date = QStringLiteral("2025-12-10"),
                                                 double gum = 1000, double vat = 100)
{
    std::vector<invoices::DealLine> out;
    for (int i = 0; i < count; ++i) {
        invoices::DealLine l;
        l.date = date;
        l.product = QStringLiteral("품목%1").arg(i + 1);
        l.gukuk = QStringLiteral("규격%1").arg(i + 1);
        l.taxType = QStringLiteral("포함");
        l.su = i + 1;
        l.dan = 10;
        l.gum = gum;
        l.vat = vat;
        l.sum = gum + vat;
        l.dno = 100 + i;
        out.push_back(l);
    }
    return out;
}

} // namespace kovantu::test
