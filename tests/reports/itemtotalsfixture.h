/*
 * Fills a test database with one small, fixed set of trading data and gives tests the means to
 * open a report window on it and read the grid as shown text. SetUp() inserts the master rows
 * first, keeping their ids in members and their texts in maps. deal() then looks those texts up
 * and takes a filled entry state through the entry's own summing and saving functions. A test
 * opens a report with open(), sets the period with may(), and checks cards, columns, footers and
 * cell colours with the static helpers.
 */
#pragma once

// One product's May 2024, its deals saved as the deal entry saves them: P1 sold to C1 through E2
// (with a return) and bought from and sold to C2 through E1, a sale of June outside the period.
#include "reports/reportfixture.h"

#include "app/settings.h"
#include "app/styles.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/dealstate.h"
#include "deals/entry/lineamount.h"
#include "platform/grid/gridviewmodel.h"
#include "reports/frame/reportframe.h"
#include "support/scenario.h"

#include <QDateEdit>

namespace kovantu::test {

class ItemTotalsFixture : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Each right is granted under its plain name and again with _p added. The joined
        // QByteArray lives until its setRight() call ends, so the pointer from constData() stays
        // valid that long.
        for (const char *right : {"da_rptcustomer", "da_rptemployee", "da_rptproduct"}) {
            setRight(right, "Y");
            setRight((QByteArray(right) + "_p").constData(), "Y");
        }
        e1 = employee("01", "김담당");
        e2 = employee("02", "이사원");
        c1 = customer("000123", "가나상사", 10000);
        c2 = customer("000200", "다라유통", 0);
        group = db::insertReturningKey(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('10', :n)"),
                                       QStringLiteral("pb_no"), {{QStringLiteral("n"), u("필기구")}});
        p1 = product("P001", "볼펜", "0.5", "EA", group);
        // Within May the sales come to 5 − 2 + 4 + 3 = 10 pieces and 5,000 − 2,000 + 4,400 + 3,600
        // = 11,000 before VAT, the purchases to 10 + 2 = 12 pieces and 7,000 + 1,600 = 8,600.
        // Changing a line here shifts those totals for every test on this fixture.
        deal("2024-05-03", c1, e2, "A", {{p1, 5, 1000}});
        deal("2024-05-10", c1, e2, "D", {{p1, -2, 1000}});
        deal("2024-05-17", c1, e2, "A", {{p1, 4, 1100}});
        deal("2024-05-20", c2, e1, "B", {{p1, 10, 700}});
        deal("2024-05-24", c2, e1, "A", {{p1, 3, 1200}});
        deal("2024-05-24", c2, e1, "B", {{p1, 2, 800}});
        // Counted by mistake, this sale would raise the pieces sold from 10 to 12.
        deal("2024-06-03", c1, e2, "A", {{p1, 2, 1000}});
    }

    int employee(const char *code, const char *name)
    {
        const int no = db::insertReturningKey(
            db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values (:c, :n, 'I')"),
            QStringLiteral("da_no"), {{QStringLiteral("c"), QString::fromLatin1(code)}, {QStringLiteral("n"), u(name)}});
        employees[no] = {QString::fromLatin1(code), u(name)};
        return no;
    }
    int customer(const char *code, const char *nick, double opening)
    {
        const int no = addCustomer(db(), QString::fromLatin1(code), opening);
        // One :n fills both cu_nick and cu_name, so the text shown cannot tell a test which of the
        // two a report reads.
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_name = :n, cu_gubun = 'O' where cu_no = :no"),
                      {{QStringLiteral("n"), u(nick)}, {QStringLiteral("no"), no}});
        customers[no] = {QString::fromLatin1(code), u(nick)};
        return no;
    }
    int product(const char *code, const char *name, const char *size, const char *unit, int inGroup)
    {
        const int no = addProduct(db(), QString::fromLatin1(code), 0);
        db::execWrite(db(), QStringLiteral("update product set pr_pummyung = :n, pr_gukuk = :g, pr_danwi = :d, "
                                           "pr_pb_no = :b where pr_no = :p"),
                      {{QStringLiteral("n"), u(name)}, {QStringLiteral("g"), u(size)}, {QStringLiteral("d"), u(unit)},
                       {QStringLiteral("b"), inGroup}, {QStringLiteral("p"), no}});
        // deal() reads these texts back by position, so the order must stay code, name, size,
        // unit.
        products[no] = {QString::fromLatin1(code), u(name), u(size), u(unit)};
        return no;
    }

    // One goods line as a test states it. `typed` has a default, so {p1, 5, 1000} is enough for a
    // registered product; a return carries a negative su.
    struct Goods {
        int product; // 0: typed by hand, as `typed`
        double su, dan;
        QStringList typed = {}; // code, name, size, unit of a product typed by hand
    };
    // A goods deal of VAT-excluded lines, saved as the entry saves it.
    void deal(const char *date, int cu, int da, const char *kind, const std::vector<Goods> &goods)
    {
        app::DealEntryState s;
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QString::fromLatin1(date);
        s.cu_no = cu;
        // operator[] adds an empty pair for an unknown id, so a wrong cu or da gives blank texts
        // here instead of an error.
        s.edt_cucode = customers[cu].first;
        s.edt_customer = customers[cu].second;
        s.da_no = da;
        s.edt_dacode = employees[da].first;
        s.edt_damdang = employees[da].second;
        s.mae_gerae = QString::fromLatin1(kind);
        const app::Settings settings(dm.InfoData1);
        for (const Goods &g : goods) {
            const auto a = app::calcLineAmounts(g.su, g.dan, app::TaxType::Excluded, settings);
            // A failed ASSERT leaves only deal(), before anything is saved; SetUp() still goes on
            // to the next deal, with the test marked as failed.
            ASSERT_TRUE(a.has_value());
            // value() gives an empty string past the end of the list, so a `typed` list may stop
            // early.
            const QStringList texts = g.product ? products[g.product] : g.typed;
            app::GoodsLine l;
            l.prno = g.product;
            l.code = texts.value(0);
            l.pummyung = texts.value(1);
            l.gukuk = texts.value(2);
            l.danwi = texts.value(3);
            l.su = g.su;
            l.dan = g.dan;
            l.gum = a->supply;
            l.vat = a->vat;
            l.sum = a->total;
            l.prvat = QStringLiteral("O");
            s.maGrid1TV1.push_back(l);
        }
        s.chb_myung = true;
        app::SumGoodsLines(s);
        app::SumMoneyRows(s);
        app::SumDiscountRows(s);
        // The stamp is fixed, not taken from the clock, so every run saves the same; the June deal
        // bears 31 May too.
        app::SaveDeal(db(), s, app::DealStamp::of(QDate(2024, 5, 31), QStringLiteral("boss")));
    }

    template <typename W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(dm, *folder, QDate(2024, 5, 31));
        w->resize(1300, 640);
        w->show();
        // Delivers the events that show() and resize() queued before a test looks at the window.
        QApplication::processEvents();
        return w;
    }
    static void may(reports::TReportFrame_f &w)
    {
        w.startdate->setDate(QDate(2024, 5, 1));
        w.enddate->setDate(QDate(2024, 5, 31));
    }
    // The card of `key` focused.
    static void pick(reports::TReportFrame_f &w, qint64 key)
    {
        const auto &cards = w.itemPane->cxGrid2TV1->cards();
        for (std::size_t i = 0; i < cards.size(); ++i)
            if (cards[i].key == key)
                w.itemPane->cxGrid2TV1->focusCard(int(i));
        // If no card has the key, the loop leaves the focus where it was; these two checks then
        // stop the helper instead of letting another card pass for the wanted one.
        ASSERT_NE(w.itemPane->focusedCard(), nullptr);
        ASSERT_EQ(w.itemPane->focusedCard()->key, key);
    }
    // The shown texts of a column, record by record.
    static QStringList column(const reports::TReportFrame_f &w, const char *field)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.displayText(r, m.columnIndex(QString::fromLatin1(field)));
        return out;
    }
    static QString footer(const reports::TReportFrame_f &w, const char *field)
    {
        return w.cxGrid1TV1->footerText(QString::fromLatin1(field));
    }
    static bool grey(const reports::TReportFrame_f &w, int record, const char *field)
    {
        const grid::GridModel &m = w.cxGrid1TV1->model();
        // Compares with the ZeroNo style itself, not with a colour written out here, so the check
        // follows a change of that style.
        return m.styleOf(record, m.columnIndex(QString::fromLatin1(field))).background == app::GridStyles{}.ZeroNo.background;
    }

    int e1 = 0, e2 = 0, c1 = 0, c2 = 0, p1 = 0, group = 0;
    std::map<int, std::pair<QString, QString>> employees, customers;
    std::map<int, QStringList> products;
};

} // namespace kovantu::test
