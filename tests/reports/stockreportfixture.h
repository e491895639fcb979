#pragma once

// The product P10 over April to June 2024, as the stock movement and expected order reports are
// tried on: a purchase and a sale in April, then in May a purchase and a sale on one day, a
// sale return, a purchase return and a count adjustment, and a sale in June after the period.
#include "reports/reportfixture.h"

#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "support/scenario.h"
#include "deals/entry/dealstate.h"

namespace kovantu::test {

class StockReportFixture : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        setRight("da_rptproduct", "Y");
        setRight("da_rptproduct_p", "Y");
        e01 = db::insertReturningKey(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values ('01', :n, 'I')"),
                                     QStringLiteral("da_no"), {{QStringLiteral("n"), u("김일")}});
        c1 = customer("C1", "가나상사");
        c2 = customer("C2", "다라상사");
        s1 = customer("S1", "매입상사");
        p10 = addProduct(db(), QStringLiteral("P10"), 10);
        db::execWrite(db(), QStringLiteral("update product set pr_pummyung = :n, pr_gukuk = :g, pr_danwi = :d, "
                                           "pr_baseprice = 1000, pr_tex = 'O', pr_inprice = 1200, pr_safesu = 20 "
                                           "where pr_no = :p"),
                      {{QStringLiteral("n"), u("볼펜")}, {QStringLiteral("g"), u("0.5mm")}, {QStringLiteral("d"), u("자루")},
                       {QStringLiteral("p"), p10}});
        deal("2024-04-10", s1, "B", 10, 1100, 11000, 12100);
        deal("2024-04-15", c1, "A", 12, 1500, 18000, 19800);
        deal("2024-05-02", c1, "A", 3, 1500, 4500, 4950); // entered first, shown after the purchase
        deal("2024-05-02", s1, "B", 5, 1200, 6000, 6600);
        deal("2024-05-10", c2, "D", -1, 1300, -1300, -1430);
        deal("2024-05-12", s1, "C", -2, 1200, -2400, -2640);
        adjust("2024-05-20", p10, 4);
        deal("2024-06-01", c1, "A", 5, 1500, 7500, 8250);
    }

    int customer(const char *code, const char *nick)
    {
        const int no = addCustomer(db(), QString::fromLatin1(code), 0);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_da_no = :d, cu_inout = 'I' where cu_no = :c"),
                      {{QStringLiteral("n"), u(nick)}, {QStringLiteral("d"), e01}, {QStringLiteral("c"), no}});
        return no;
    }
    // One deal of one line of `product` (P10 unless given), saved as the deal entry saves it.
    void deal(const char *date, int cu, const char *kind, double su, double dan, double gum, double sum, int product = 0,
              const char *code = "P10", const char *vat = "O")
    {
        app::DealEntryState s;
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QString::fromLatin1(date);
        s.cu_no = cu;
        s.edt_cucode = db::scalarText(db(), QStringLiteral("select cu_code from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.edt_customer = db::scalarText(db(), QStringLiteral("select cu_nick from customer where cu_no = :c"), {{QStringLiteral("c"), cu}});
        s.da_no = e01;
        s.edt_dacode = QStringLiteral("01");
        s.edt_damdang = u("김일");
        s.mae_gerae = QString::fromLatin1(kind);
        app::GoodsLine l;
        l.prno = product ? product : p10;
        l.code = QString::fromLatin1(code);
        l.pummyung = u("볼펜");
        l.su = su;
        l.dan = dan;
        l.gum = gum;
        l.vat = sum - gum;
        l.sum = sum;
        l.prvat = QString::fromLatin1(vat);
        s.maGrid1TV1.push_back(l);
        app::SumGoodsLines(s);
        app::SumMoneyRows(s);
        app::SumDiscountRows(s);
        app::SaveDeal(db(), s, app::DealStamp::of(QDate(2024, 5, 1), QStringLiteral("boss")));
    }
    void adjust(const char *date, int product, double su)
    {
        db::execWrite(db(), QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_su) values (:d, :p, :s)"),
                      {{QStringLiteral("d"), QString::fromLatin1(date)}, {QStringLiteral("p"), product}, {QStringLiteral("s"), su}});
    }

    int e01 = 0, c1 = 0, c2 = 0, s1 = 0, p10 = 0;
};

} // namespace kovantu::test
