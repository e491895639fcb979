/*
 * Builds a small set of books whose balances can be worked out by hand. SetUp() creates employees,
 * customers, money books and the product first, because the deals store their keys, then enters
 * the deals through four helpers: hand-typed goods, money, discounts and the product. These fill a
 * state made by entry() and hand it to save(), which totals it and stores it with the program's
 * own SaveDeal(); the stock adjustment and the cash rows are written directly. At the end the
 * stored balances are compared with their formulas, so a test starts from consistent figures.
 */
#pragma once

// The books of May 2024 the balance, stock and per-product reports are tried on: two listed
// customers with sales, purchases, returns, money and discounts around the month, an inactive
// customer carrying the product P10's deals, a customer with no employee and no deals, two
// money books with a transfer and an income of the cash book, and an adjustment of P10.
#include "reports/reportfixture.h"

#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/dealstate.h"
#include "support/scenario.h"

namespace kovantu::test {

class SummaryFixture : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        for (const char *right : {"da_rptcustomer", "da_rptcustomer_p", "da_rptemployee", "da_rptemployee_p",
                                  "da_rptbooks", "da_rptbooks_p", "da_rptproduct", "da_rptproduct_p"})
            setRight(right, "Y");
        e01 = employee("01", "김일");
        e02 = employee("02", "이이");
        c01 = customer("C01", "가나상사", 100000, 150000, e01, "O");
        c02 = customer("C02", "다라상사", 0, 0, e02, "I");
        c03 = customer("C03", "마바상사", 0, 0, e01, "M");
        c04 = customer("C04", "사아상사", 0, 0, 0, "O");
        b1 = addBook(db(), QStringLiteral("B1"), 0);
        b2 = addBook(db(), QStringLiteral("B2"), 0);
        // money() types the names 현금 and 통장 into its rows again, so a book renamed here has to be
        // renamed there too.
        db::execWrite(db(), QStringLiteral("update books set bo_name = :n, bo_type = '1' where bo_no = :b"),
                      {{QStringLiteral("n"), u("현금")}, {QStringLiteral("b"), b1}});
        db::execWrite(db(), QStringLiteral("update books set bo_name = :n, bo_type = '2' where bo_no = :b"),
                      {{QStringLiteral("n"), u("통장")}, {QStringLiteral("b"), b2}});
        p10 = addProduct(db(), QStringLiteral("P10"), 10);
        db::execWrite(db(), QStringLiteral("update product set pr_pummyung = :n, pr_baseprice = 1000, pr_tex = 'O', "
                                           "pr_inprice = 1200, pr_safesu = 20 where pr_no = :p"),
                      {{QStringLiteral("n"), u("볼펜")}, {QStringLiteral("p"), p10}});

        // C01 goes from its opening 100,000 to 130,000 at the end of April, to 140,000 at the end
        // of May (+50,000 - 30,000 - 10,000) and to 159,000 in June.
        goods("2024-04-20", c01, e01, "A", 30000);
        goods("2024-05-05", c01, e01, "A", 50000);
        money("2024-05-20", c01, e01, "E", 30000, b2);
        goods("2024-05-25", c01, e01, "D", -10000);
        goods("2024-06-03", c01, e01, "A", 20000);
        discount("2024-06-05", c01, e01, "G", 1000);
        // C02 sells to us for 40,000; the return of 4,000, the payment of 25,000 and the discount
        // of 1,000 leave 10,000 unpaid.
        goods("2024-05-10", c02, e02, "B", 40000);
        money("2024-05-12", c02, e02, "F", 25000, b1);
        goods("2024-05-15", c02, e02, "C", -4000);
        discount("2024-05-16", c02, e02, "H", 1000);

        // Stock of P10: 10 + 10 - 12 leaves 8 for April, then +5, -3, +1, -2 and the adjustment of
        // +4 make 13 at the end of May; the June sale brings it to 8.
        product("2024-04-10", "B", 10, 1100, 11000, 12100);
        product("2024-04-15", "A", 12, 1500, 18000, 19800);
        product("2024-05-02", "B", 5, 1200, 6000, 6600);
        product("2024-05-02", "A", 3, 1500, 4500, 4950);
        product("2024-05-10", "D", -1, 1500, -1500, -1650);
        product("2024-05-12", "C", -2, 1200, -2400, -2640);
        product("2024-06-01", "A", 5, 1500, 7500, 8250);
        db::execWrite(db(), QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_su) values ('2024-05-20', :p, 4)"),
                      {{QStringLiteral("p"), p10}});
        // Done after the deals, so that C03 still has the 'I' from customer() while they are
        // saved.
        db::execWrite(db(), QStringLiteral("update customer set cu_inout = 'O' where cu_no = :c"), {{QStringLiteral("c"), c03}});

        // The cash book: a transfer B2 → B1 and an income into B1.
        addCashRow(db(), 0, QStringLiteral("L"), 0, b2, 20000, QStringLiteral("2024-05-25"));
        // Second half of the transfer: the same amount and day as the L row, so the two books
        // together neither gain nor lose.
        addCashRow(db(), 0, QStringLiteral("K"), 0, b1, 20000, QStringLiteral("2024-05-25"));
        addCashRow(db(), 0, QStringLiteral("I"), 0, b1, 5000, QStringLiteral("2024-06-02"));
        // A failed ASSERT in SetUp() keeps the test body from running on wrong figures.
        ASSERT_EQ(presentValueMismatches(db()), QString());
    }

    int employee(const char *code, const char *name)
    {
        return db::insertReturningKey(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values (:c, :n, 'I')"),
                                      QStringLiteral("da_no"), {{QStringLiteral("c"), u(code)}, {QStringLiteral("n"), u(name)}});
    }
    int customer(const char *code, const char *nick, double won, double safe, int da, const char *gubun)
    {
        const int no = addCustomer(db(), QString::fromLatin1(code), won);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_safewon = :s, cu_da_no = :d, cu_gubun = :g, "
                                           "cu_inout = 'I' where cu_no = :c"),
                      {{QStringLiteral("n"), u(nick)}, {QStringLiteral("s"), safe}, {QStringLiteral("d"), da},
                       {QStringLiteral("g"), QString::fromLatin1(gubun)}, {QStringLiteral("c"), no}});
        return no;
    }
    app::DealEntryState entry(const char *date, int cu, int da)
    {
        app::DealEntryState s;
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QString::fromLatin1(date);
        s.cu_no = cu;
        // Code and nick are read back from the customer, who therefore has to exist before the
        // deal.
        s.edt_cucode = db::scalarText(db(), QStringLiteral("select cu_code from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.edt_customer = db::scalarText(db(), QStringLiteral("select cu_nick from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.da_no = da;
        return s;
    }
    void save(app::DealEntryState &s)
    {
        // The totals are written into s, so they have to be built before the save; lists left
        // empty are passed through as well.
        app::SumGoodsLines(s);
        app::SumMoneyRows(s);
        app::SumDiscountRows(s);
        app::SaveDeal(db(), s, app::DealStamp::of(QDate(2024, 5, 1), QStringLiteral("boss")));
    }
    // A deal of one line typed by hand (no product).
    void goods(const char *date, int cu, int da, const char *kind, double amount)
    {
        app::DealEntryState s = entry(date, cu, da);
        s.mae_gerae = QString::fromLatin1(kind);
        app::GoodsLine l;
        l.pummyung = u("잡품");
        // The sign goes into the quantity and the price stays positive: -10,000 becomes -1 piece
        // at 10,000.
        l.su = amount < 0 ? -1 : 1;
        l.dan = std::abs(amount);
        l.gum = l.sum = amount;
        l.prvat = QStringLiteral("N");
        s.maGrid1TV1.push_back(l);
        save(s);
    }
    void money(const char *date, int cu, int da, const char *kind, double amount, int book)
    {
        app::DealEntryState s = entry(date, cu, da);
        s.su_gerae = QString::fromLatin1(kind);
        // Just the two books of this fixture are known here: a key other than b1 is labelled B2.
        s.suGrid1TV1 = {{book == b1 ? QStringLiteral("B1") : QStringLiteral("B2"), book == b1 ? u("현금") : u("통장"), amount, book}};
        save(s);
    }
    void discount(const char *date, int cu, int da, const char *kind, double amount)
    {
        app::DealEntryState s = entry(date, cu, da);
        s.hal_gerae = QString::fromLatin1(kind);
        s.haGrid1TV1 = {{app::discountKindWord(QStringLiteral("1")), amount, 0, QStringLiteral("1")}};
        save(s);
    }
    // A deal of P10 with the inactive-to-be customer C03.
    void product(const char *date, const char *kind, double su, double dan, double gum, double sum)
    {
        app::DealEntryState s = entry(date, c03, e01);
        s.mae_gerae = QString::fromLatin1(kind);
        app::GoodsLine l;
        l.prno = p10;
        l.code = QStringLiteral("P10");
        l.pummyung = u("볼펜");
        l.su = su;
        l.dan = dan;
        l.gum = gum;
        // Returns keep their sign throughout: -1,650 less -1,500 gives a VAT of -150.
        l.vat = sum - gum;
        l.sum = sum;
        l.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(l);
        save(s);
    }

    // The keys are 0 until SetUp() has run; 0 also stands for no key, as for the employee of C04
    // and the customer of a cash row.
    int e01 = 0, e02 = 0, c01 = 0, c02 = 0, c03 = 0, c04 = 0, b1 = 0, b2 = 0, p10 = 0;
};

} // namespace kovantu::test
