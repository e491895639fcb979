/*
 * Builds one month of books and gives tests the means to open a report window on it and read back
 * what it shows. Master records come first, and their helpers note codes and names in maps that
 * the deal helpers use to fill an entry state. Deals and discounts pass through the entry's own
 * sums and save, while cash-book rows, the tax invoice and the estimate are inserted straight into
 * their tables. Tests then open a window, run the view over May, and compare columns, footers,
 * cell shading or exported sheets.
 */
#pragma once

// May 2024 of a small business, the deals saved as the deal entry saves them: two customers and
// one typed by hand, two employees, two products (one without a group), two books, two titles of
// the user's own, returns on both sides, discounts of two kinds, a cash-book day with a
// transfer, a tax invoice and an estimate.
#include "reports/reportfixture.h"

#include "app/settings.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/dealstate.h"
#include "deals/entry/lineamount.h"
#include "app/styles.h"
#include "platform/grid/gridviewmodel.h"
#include "reports/frame/reportframe.h"
#include "support/scenario.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QToolButton>

namespace kovantu::test {

// Expected figures in the tests that derive from this class rest on these books, so a change to
// one deal or amount here shifts the totals of several reports at once.
class PeriodFixture : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Each report has a right to open it and a second one with the suffix "_p". Both are
        // granted here, so a test of a refusal has to withdraw one itself.
        for (const char *right : {"da_rptdaily", "da_rptcustomer", "da_rptemployee", "da_rptproduct", "da_rptmonth",
                                  "da_rptaccount"}) {
            setRight(right, "Y");
            setRight((QByteArray(right) + "_p").constData(), "Y");
        }
        // Records are made in order of dependence: employees before the customers in their charge,
        // the group before its product, and books and titles before the rows that name them.
        e1 = employee("01", "김담당");
        e2 = employee("02", "이사원");
        c1 = customer("000123", "가나상사", e1);
        c2 = customer("000200", "다라유통", 0);
        const int group = db::insertReturningKey(
            db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('10', :n)"), QStringLiteral("pb_no"),
            {{QStringLiteral("n"), u("필기구")}});
        p1 = product("P001", "볼펜", group);
        p2 = product("P002", "공책", 0);
        b1 = book("B1", "현금", "1");
        b2 = book("B2", "통장", "2");
        db::execWrite(db(), QStringLiteral("insert into acount (ac_code, ac_gwamok) values ('0005', :a)"),
                      {{QStringLiteral("a"), u("잡수입")}});
        db::execWrite(db(), QStringLiteral("insert into acount (ac_code, ac_gwamok) values ('0006', :a)"),
                      {{QStringLiteral("a"), u("운반비")}});
        // The titles are inserted without asking for their keys, so the keys are looked up by code
        // afterwards.
        title5 = db::scalarInt(db(), QStringLiteral("select ac_no from acount where ac_code = '0005'"));
        title6 = db::scalarInt(db(), QStringLiteral("select ac_no from acount where ac_code = '0006'"));

        using T = app::TaxType;
        // Goods of 5 × 1,000 with VAT on top and 2 × 2,000 exempt come to 9,000 before VAT, with
        // 6,000 received into the second book in the same deal. Part of the sale therefore stays
        // open.
        saleDeal = deal("2024-05-03", c1, e2, "A", {{p1, 5, 1000, T::Excluded}, {p2, 2, 2000, T::Exempt}}, {}, "E",
                        {{b2, 6000}});
        returnIn = deal("2024-05-10", c1, e2, "D", {{p1, -2, 1000, T::Excluded}, {p2, -1, 2000, T::Exempt}},
                        u("파손 반품"));
        discount(QStringLiteral("2024-05-10"), c1, e2, "G", 300, "2");
        returnIn2 = deal("2024-05-15", c2, e1, "D", {{p1, -1, 1000, T::Excluded}});
        // Here the second product carries VAT inside its price, though it was sold as exempt
        // above. The tax type belongs to the deal line, not to the product.
        deal("2024-05-20", c2, e1, "B", {{p2, 10, 1500, T::Included}}, {}, "F", {{b1, 10000}});
        deal("2024-05-20", c2, e1, "C", {{p2, -1, 1500, T::Included}});
        discount(QStringLiteral("2024-05-20"), c2, e1, "H", 500, "3");
        cashBook("2024-05-25", "I", title5, b1, 50000, "이자 수입");
        cashBook("2024-05-25", "J", title6, b2, 7000, "택배비");
        // The two legs of one transfer: same day, same amount, different books and no title.
        // Together they leave the money in the books as a whole unchanged.
        cashBook("2024-05-25", "L", 0, b1, 20000, "통장 입금");
        cashBook("2024-05-25", "K", 0, b2, 20000, "통장 입금");
        // Customer key 0 with a typed code and name stands for a partner who has no customer
        // record. The deal falls on the last day of May, so it also shows whether a period
        // includes its end.
        deal("2024-05-31", 0, e1, "A", {{p1, 1, 1100, T::Included}}, {}, {}, {}, QStringLiteral("X9"), u("임시거래처"));
        db::execWrite(db(), QStringLiteral("insert into tex (te_date, te_gubun, te_saup, te_name, te_salesum) values "
                                           "('2024-05-27', :g, '123-45-67890', :n, 5500)"),
                      {{QStringLiteral("g"), u("매출")}, {QStringLiteral("n"), u("가나상사")}});
        db::execWrite(db(), QStringLiteral("insert into estimate (es_date, es_susin, es_damdang, es_gum, es_kb_gubun) "
                                           "values ('2024-05-28', :s, :d, 3000, :k)"),
                      {{QStringLiteral("s"), u("가나상사")}, {QStringLiteral("d"), u("김담당")}, {QStringLiteral("k"), u("견적서")}});
    }

    int employee(const char *code, const char *name)
    {
        return db::insertReturningKey(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values (:c, :n, 'I')"),
                                      QStringLiteral("da_no"), {{QStringLiteral("c"), QString::fromLatin1(code)}, {QStringLiteral("n"), u(name)}});
    }
    int customer(const char *code, const char *nick, int inCharge)
    {
        const int no = addCustomer(db(), QString::fromLatin1(code), 0);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n, cu_name = :n, cu_da_no = :d, cu_gubun = 'O' "
                                           "where cu_no = :no"),
                      {{QStringLiteral("n"), u(nick)}, {QStringLiteral("d"), inCharge}, {QStringLiteral("no"), no}});
        // Kept so that entry() can fill in code and name without reading the table again. A
        // customer made in another way would be missing from the maps, and its deals would get
        // empty texts.
        nicks[no] = u(nick);
        codes[no] = QString::fromLatin1(code);
        return no;
    }
    int product(const char *code, const char *name, int group)
    {
        const int no = addProduct(db(), QString::fromLatin1(code), 0);
        db::execWrite(db(), QStringLiteral("update product set pr_pummyung = :n, pr_pb_no = :g where pr_no = :p"),
                      {{QStringLiteral("n"), u(name)}, {QStringLiteral("g"), group}, {QStringLiteral("p"), no}});
        names[no] = u(name);
        // Customers and products share this map, and their keys come from separate tables and may
        // coincide. Products are therefore filed under the negated key: customer 1 at 1, product 1
        // at −1.
        codes[-no] = QString::fromLatin1(code);
        return no;
    }
    int book(const char *code, const char *name, const char *type)
    {
        const int no = addBook(db(), QString::fromLatin1(code), 0);
        db::execWrite(db(), QStringLiteral("update books set bo_name = :n, bo_type = :t where bo_no = :b"),
                      {{QStringLiteral("n"), u(name)}, {QStringLiteral("t"), QString::fromLatin1(type)}, {QStringLiteral("b"), no}});
        // Deal money rows and cash-book rows both store the book's code and name beside its key,
        // and both take them from here.
        bookNames[no] = {QString::fromLatin1(code), u(name)};
        return no;
    }

    struct Goods {
        int product;
        double su, dan;
        app::TaxType tax;
    };
    struct Money {
        int book;
        double amount;
    };
    // A deal as the entry saves it; the goods header's key.
    int deal(const char *date, int cu, int da, const char *goodsKind, const std::vector<Goods> &goods,
             const QString &memo = {}, const char *moneyKind = "", const std::vector<Money> &money = {},
             const QString &typedCode = {}, const QString &typedNick = {})
    {
        app::DealEntryState s = entry(date, cu, da, typedCode, typedNick);
        s.mae_gerae = QString::fromLatin1(goodsKind);
        s.su_gerae = QString::fromLatin1(moneyKind);
        // The line amounts depend on the settings, which are taken anew for each deal, so a
        // changed setting affects the deals saved after it.
        const app::Settings settings(dm.InfoData1);
        // Indexed by the numeric value of the tax type, so the letters have to stay in the order
        // in which that type declares its values. Otherwise lines would be stored under another
        // tax type than the one their amounts were worked out with.
        static const char *letters[] = {"I", "O", "N", "Z", "E"};
        for (const Goods &g : goods) {
            const auto a = app::calcLineAmounts(g.su, g.dan, g.tax, settings);
            EXPECT_TRUE(a.has_value());
            app::GoodsLine l;
            l.prno = g.product;
            l.code = codes[-g.product];
            l.pummyung = names[g.product];
            l.su = g.su;
            l.dan = g.dan;
            l.gum = a->supply;
            l.vat = a->vat;
            l.sum = a->total;
            l.prvat = QString::fromLatin1(letters[int(g.tax)]);
            s.maGrid1TV1.push_back(l);
        }
        s.edt_maememo = memo;
        s.chb_myung = true;
        for (const Money &m : money)
            s.suGrid1TV1.push_back({bookNames[m.book].first, bookNames[m.book].second, m.amount, m.book});
        // The sums run once the goods and money rows are complete, because the save that follows
        // takes the state with its totals.
        app::SumGoodsLines(s);
        app::SumMoneyRows(s);
        app::SumDiscountRows(s);
        app::SaveDeal(db(), s, app::DealStamp::of(QDate(2024, 5, 31), QStringLiteral("boss")));
        // The state started without a key; after the save it holds that of the new goods header.
        return s.MaSelectNO;
    }
    // A deal of one discount row; its header's key.
    int discount(const QString &date, int cu, int da, const char *kind, double amount, const char *code)
    {
        // The converted date is a temporary that lives until the end of this statement. That is
        // enough, since entry() copies the text before it returns.
        app::DealEntryState s = entry(date.toLatin1().constData(), cu, da, {}, {});
        s.hal_gerae = QString::fromLatin1(kind);
        s.haGrid1TV1 = {{app::discountKindWord(QString::fromLatin1(code)), amount, 0, QString::fromLatin1(code)}};
        s.edt_halmemo = u("할인 메모");
        // The goods and money sums run here too, although this deal has no such rows, so the state
        // goes through the same steps as in deal().
        app::SumGoodsLines(s);
        app::SumMoneyRows(s);
        app::SumDiscountRows(s);
        app::SaveDeal(db(), s, app::DealStamp::of(QDate(2024, 5, 31), QStringLiteral("boss")));
        return s.HaSelectNO;
    }
    app::DealEntryState entry(const char *date, int cu, int da, const QString &typedCode, const QString &typedNick)
    {
        app::DealEntryState s;
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QString::fromLatin1(date);
        s.cu_no = cu;
        // A nonzero key takes the recorded code and name, and the typed ones are ignored. They
        // count only for key 0.
        s.edt_cucode = cu ? codes[cu] : typedCode;
        s.edt_customer = cu ? nicks[cu] : typedNick;
        s.da_no = da;
        // Just the two employees of this fixture are told apart: any key other than that of the
        // first gets the code and name of the second.
        s.edt_dacode = da == e1 ? QStringLiteral("01") : QStringLiteral("02");
        s.edt_damdang = da == e1 ? u("김담당") : u("이사원");
        return s;
    }
    // A cash-book row: income, expense or one leg of a transfer.
    void cashBook(const char *date, const char *kind, int title, int book, double amount, const char *text)
    {
        // Written directly and not through the deal save, so the row belongs to no deal and
        // carries no customer. Title 0 marks the legs of a transfer.
        db::execWrite(db(),
                      QStringLiteral("insert into sugum (su_date, su_gbcode_first, su_gmcode, su_bo_no, su_bocode, "
                                     "su_boname, su_won, su_jukyo) values (:d, :k, :t, :b, :bc, :bn, :w, :j)"),
                      {{QStringLiteral("d"), QString::fromLatin1(date)}, {QStringLiteral("k"), QString::fromLatin1(kind)},
                       {QStringLiteral("t"), title}, {QStringLiteral("b"), book},
                       {QStringLiteral("bc"), bookNames[book].first}, {QStringLiteral("bn"), bookNames[book].second},
                       {QStringLiteral("w"), amount}, {QStringLiteral("j"), u(text)}});
    }

    template <typename W> std::unique_ptr<W> open(const QDate &nowdate = QDate(2024, 5, 31))
    {
        // The current day defaults to the end of May, and a test may pass another one. Events are
        // processed so that the window is laid out before it is used.
        auto w = std::make_unique<W>(dm, *folder, nowdate);
        w->resize(1300, 600);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Sets both dates before triggering the view, so the rows are read once for the finished
    // period.
    static void may(reports::TReportFrame_f &w)
    {
        w.startdate->setDate(QDate(2024, 5, 1));
        w.enddate->setDate(QDate(2024, 5, 31));
        w.ac_view->trigger();
    }
    static QStringList column(const reports::TReportFrame_f &w, const char *field)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        // Goes over the records that pass the filter and returns formatted text, so expected
        // values need the same separators as the screen.
        for (int r : w.cxGrid1TV1->filteredRecords())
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
        // Compares with the background of the default styles instead of a fixed colour, so the
        // check follows a change of the palette. The record is an index into the model, not a
        // position on screen.
        return m.styleOf(record, m.columnIndex(QString::fromLatin1(field))).background == app::GridStyles{}.ZeroNo.background;
    }
    static std::vector<QStringList> sheetRowsOf(const QString &path, int columns)
    {
        const auto sheet = readSheet(path);
        std::vector<QStringList> rows;
        // Each row is read to the given number of columns, so all rows have the same length and
        // can be compared whole.
        for (int r = 0; r < sheetRows(sheet); ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << cellText(sheet, r, c);
            rows.push_back(row);
        }
        return rows;
    }

    int e1 = 0, e2 = 0, c1 = 0, c2 = 0, p1 = 0, p2 = 0, b1 = 0, b2 = 0, title5 = 0, title6 = 0;
    // These keys are kept for tests that need to point at one particular deal. The other deals are
    // saved without keeping theirs.
    int saleDeal = 0, returnIn = 0, returnIn2 = 0;
    std::map<int, QString> nicks, names, codes;
    std::map<int, std::pair<QString, QString>> bookNames;
};

} // namespace kovantu::test
