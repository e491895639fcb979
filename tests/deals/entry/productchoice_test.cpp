// The product chooser: its lists, its price rules, the write-back into the opener's line entry,
// multi-choice, the three remembering combos and the window's show.

#include "deals/entry/productchoice.h"
#include "deals/entry/productchoicelists.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/mainmenu.h"
#include "app/programfolder.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

// Tests the product chooser: price choice and list queries are first called directly, then the
// window is driven by clicks and keys. A choice starts at a listed row, goes through the selected
// price source and ends as a ChosenLine, which the window hands to a FakeTarget that records the
// calls in order. The Chooser fixture supplies settings, an employee with rights, two customers
// and a deal header to which trade lines are attached. Settings and rights must be written and
// reloaded into the data module before a window opens, since the window takes its start state from
// there.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// PrintTo makes googletest show a QString as readable text in failure messages. It is found by
// argument-dependent lookup, so it has to be in Qt's namespace if there is one.
QT_END_NAMESPACE

using namespace kovantu;
using app::ChosenLine;
using app::PriceSource;
using app::TProductChoice_f;

namespace {

// The opener's line entry: records every call in order.
class FakeTarget : public app::LineEntryTarget {
public:
    // Keeps a copy of the line, since the tests compare it after the window has closed.
    void writeChosenLine(const ChosenLine &line) override
    {
        calls << QStringLiteral("write");
        lines.push_back(line);
    }
    void focusQuantity() override { calls << QStringLiteral("focus"); }
    void saveLineEntry() override
    {
        // Notes the code of the line written last, so saved lists the products in the order they
        // were saved. A save without a preceding write would add an empty entry.
        calls << QStringLiteral("save");
        saved << (lines.empty() ? QString() : lines.back().code);
    }
    // calls holds the order across all three methods, saved just the product codes at each save.
    QStringList calls, saved;
    std::vector<ChosenLine> lines;
};

class Chooser : public ::testing::Test {
protected:
    Chooser()
    {
        setApplicationTitle(QStringLiteral("Kovantu"));
        // Comes before everything that touches the database, as the settings and helpers below
        // work through this connection.
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // Sets each setting the tests lean on, so they do not depend on what the test database
        // ships with. ki_maechul_dan is the price source for sales, ki_maeip_dan the one for
        // purchases.
        settings(QStringLiteral("ki_orderby = '코드순', ki_sosu_su = '0', ki_sosu_dan = '0', ki_maechul_dan = '등록단가', "
                                "ki_maeip_dan = '등록단가', ki_multichoice = 'N', ki_view_ip = '현재', "
                                "ki_vat_order = '제품', ki_pr_where = '제품'"));
        // This employee may see purchase prices; the test that takes the right away sets
        // da_purchaseprice to 'N'. The row has to exist before EmployeeSetting looks for its code.
        db::insertReturningKey(db(),
                               QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_product, "
                                              "da_purchaseprice) values ('boss', '김사장', 'I', 'Y', 'Y')"),
                               QStringLiteral("da_no"));
        dm.EmployeeSetting(QStringLiteral("boss"));
        // callerTags is global and outlives a test, so it is reset here and again in the
        // destructor.
        app::callerTags = {};
        // cu is the customer the chooser works for. other exists to own data that must not be
        // found for cu.
        cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
        other = test::addCustomer(db(), QStringLiteral("C2"), 0);
        // line() attaches its rows to this one header, whatever their own kind, date and customer
        // say.
        header = test::addDealHeader(db(), QStringLiteral("A"), cu, 0);
    }
    ~Chooser() override { app::callerTags = {}; }

    db::Database &db() { return dm.FDConnection1; }
    // The assignments are pasted into the statement, so text values need their own quotes.
    // InfoSetting then brings the copy in dm up to date; without it a window opened next would see
    // the old values.
    void settings(const QString &assignments)
    {
        db::execWrite(db(), QStringLiteral("update myinfo set ") + assignments);
        dm.InfoSetting();
    }
    // Reads the column from the database and not from dm, so it shows what was really stored.
    QString stored(const QString &column)
    {
        return db::scalarText(db(), QStringLiteral("select %1 from myinfo").arg(column));
    }
    // Prices: purchase p, levels A..F p*2 + 0..5; tax by letter.
    int product(const QString &code, const QString &name, double p, const QString &tax = QStringLiteral("I"),
                const QString &inout = QStringLiteral("I"), int group = 0)
    {
        // The shared helper makes the row and the update fills it in. With p = 100 the purchase
        // price is 100, level A is 200, level C 202 and level F 205, so a price alone tells which
        // level was taken. An inout of 'O' makes the product inactive.
        const int pr = test::addProduct(db(), code, 0);
        db::execWrite(db(),
                      QStringLiteral("update product set pr_pummyung = :n, pr_gukuk = 'G', pr_danwi = 'EA', "
                                     "pr_tex = :t, pr_inout = :io, pr_pb_no = :g, pr_inprice = :p, pr_outprice = :p * 2, "
                                     "pr_outprice_b = :p * 2 + 1, pr_outprice_c = :p * 2 + 2, pr_outprice_d = :p * 2 + 3, "
                                     "pr_outprice_e = :p * 2 + 4, pr_outprice_f = :p * 2 + 5 where pr_no = :pr"),
                      {{"n", name}, {"t", tax}, {"io", inout}, {"g", group}, {"p", p}, {"pr", pr}});
        return pr;
    }
    // kind is 'A' for a sale, 'B' for a purchase and 'D' for a return on the sales side. Tests
    // pass their own ch_no where it matters which of several lines has the larger key.
    void line(int pr, const QString &date, const QString &kind, int customer, double su, double dan,
              const QString &vat = QStringLiteral("I"), int ch_no = 0, const QString &name = {})
    {
        // Code and name are copied from the product at the moment of the insert, so a later change
        // of the product leaves the line as it was. An empty name is bound as a null string, which
        // lets coalesce fall back to the product's name.
        db::execWrite(db(),
                      QStringLiteral("insert into maechul (ch_no, ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, "
                                     "ch_pr_code, ch_pr_pummyung, ch_salesu, ch_saledan, ch_vat) "
                                     "values (:no, :d, :h, :k, :cu, :pr, "
                                     "(select pr_code from product where pr_no = :pr), "
                                     "coalesce(:name, (select pr_pummyung from product where pr_no = :pr)), "
                                     ":su, :dan, :vat)"),
                      {{"no", ch_no}, {"d", date}, {"h", header}, {"k", kind}, {"cu", customer}, {"pr", pr},
                       {"name", name.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(name)},
                       {"su", su}, {"dan", dan}, {"vat", vat}});
    }
    // Stores a customer's own price for one side, together with the quantity and tax letter that a
    // choice of this price brings along.
    void special(int pr, int customer, const QString &side, double qty, double price, const QString &tax)
    {
        db::execWrite(db(),
                      QStringLiteral("insert into assignmentprice (ap_cuno, ap_prno, ap_qty, ap_price, ap_typetax, "
                                     "ap_typedeal) values (:cu, :pr, :q, :p, :t, :s)"),
                      {{"cu", customer}, {"pr", pr}, {"q", qty}, {"p", price}, {"t", tax}, {"s", side}});
    }
    // Asks for customer cu without a search text; clas is the price level, 'A' to 'F'.
    app::ChooserQuery query(const QString &side, const QString &clas = QStringLiteral("A"))
    {
        app::ChooserQuery q;
        q.side = side;
        q.cu_no = cu;
        q.clas = clas;
        return q;
    }
    // Takes the row out of the real product list, so its price already fits the side and the
    // level. If the product is missing, the failure is noted and an empty row returned, and the
    // test runs on.
    app::ProductListRow listed(int pr, const QString &side, const QString &clas = QStringLiteral("A"))
    {
        for (const app::ProductListRow &r : app::loadAllProducts(db(), query(side, clas)))
            if (r.pr_no == pr)
                return r;
        ADD_FAILURE() << "product " << pr << " is not listed";
        return {};
    }
    // Runs one price choice without a window. fromCustomer means the tax is to follow the
    // customer, and allCustomers widens the searched history beyond cu.
    app::PriceSourceChoice choose(int pr, const QString &side, PriceSource source, const QString &clas = "A",
                                  bool fromCustomer = false, bool allCustomers = false)
    {
        app::PriceSourceContext ctx{side, cu, fromCustomer, allCustomers};
        return app::chooseByPriceSource(db(), ctx, listed(pr, side, clas), source);
    }
    // Sets the mode in callerTags as well as in the request. The caller owns the window; target is
    // a fixture member and so outlives it. A findColumn of 1 searches the name, 0 the code.
    std::unique_ptr<TProductChoice_f> open(const QString &mode, const QString &findText = {}, int findColumn = 1)
    {
        app::callerTags.ProductPickMode = mode;
        auto w = std::make_unique<TProductChoice_f>(dm, *folder, target,
                                                    app::ProductChoiceRequest{mode, cu, QStringLiteral("A"), findColumn,
                                                                              findText});
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Lists the codes of the rows that pass the filter. The grid's name is needed because it is
    // the prefix of its column names.
    QStringList codes(grid::Grid *g, const QString &gridName)
    {
        QStringList c;
        for (int r : g->filteredRecords())
            c << g->value(r, TProductChoice_f::field(gridName, "CODE")).toString();
        return c;
    }

    // The members are destroyed from the bottom up, so the connection in dm closes before the test
    // database t goes away.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    FakeTarget target;
    int cu = 0, other = 0, header = 0;
};

// ---------------------------------------------------------------- price sources

TEST_F(Chooser, PreviousPriceTakesTheLargerLineKeyOfTheLastDate)
{
    // Three sales share the last date 2024-03-05 under the keys 131, 130 and 132. Key 132 wins, so
    // quantity 8 and price 190 are expected.
    const int p = product(QStringLiteral("K1"), QStringLiteral("볼트"), 100);
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 3, 150, QStringLiteral("I"), 131);
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 6, 170, QStringLiteral("N"), 130);
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 8, 190, QStringLiteral("O"), 132);
    // Two decoys: this line has a larger key but an older date, and the next one is newer but
    // belongs to the purchase side.
    line(p, QStringLiteral("2024-02-01"), QStringLiteral("A"), cu, 9, 999, QStringLiteral("I"), 200);
    line(p, QStringLiteral("2024-05-01"), QStringLiteral("B"), cu, 9, 888, QStringLiteral("I"), 201);
    // Customer tax is asked for here, yet applyTaxType must stay false, because the line found
    // already has a tax.
    const auto c = choose(p, QStringLiteral("A"), PriceSource::Previous, "A", true);
    ASSERT_EQ(c.outcome, app::PriceSourceChoice::Outcome::Write);
    EXPECT_EQ(c.line.su, 8);
    EXPECT_EQ(c.line.dan, 190);
    // The tax letter of the line becomes an index: 'O' gives 1. Other cases in this file show 'N'
    // as 2, 'Z' as 3 and 'E' as 4.
    EXPECT_EQ(c.line.taxIndex, 1);
    EXPECT_FALSE(c.line.applyTaxType) << "a previous line brings its own tax";
    ASSERT_EQ(c.previousRows.size(), 1u);
    EXPECT_EQ(c.previousRows[0].date, QStringLiteral("2024-03-05"));
}

TEST_F(Chooser, EverySourceWithoutDataFallsBackToTheRegisteredPrice)
{
    // Tax 'N' gives index 2, which lets the loop see that the tax comes from the product and not
    // from the foreign rows.
    const int p = product(QStringLiteral("K1"), QStringLiteral("볼트"), 100, QStringLiteral("N"));
    // Data of the other side or customer never counts.
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("B"), cu, 3, 150);
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("A"), other, 3, 150);
    // A special price of 77 for another customer. It would show up as a wrong price if the lookup
    // ignored the customer.
    special(p, other, QStringLiteral("A"), 5, 77, QStringLiteral("Z"));
    // dan is the price expected after the fallback for the given side, level and source.
    struct Case {
        const char *side, *clas;
        PriceSource source;
        double dan;
    };
    // With a purchase price of 100, level C gives 100 * 2 + 2 = 202 and level F 205. The unknown
    // level Q falls back to the A price of 200. On side B the level plays no part and the price is
    // 100.
    const Case cases[] = {
        {"A", "A", PriceSource::Registered, 200}, {"A", "C", PriceSource::Previous, 202},
        {"A", "F", PriceSource::Special, 205},    {"A", "Q", PriceSource::Searched, 200},
        {"B", "C", PriceSource::Registered, 100}, {"B", "B", PriceSource::Special, 100},
    };
    for (const Case &k : cases) {
        const auto c = choose(p, QLatin1String(k.side), k.source, QLatin1String(k.clas));
        // Even the searched price ends in Write here: with no history to show, there is nothing
        // for the user to choose from.
        ASSERT_EQ(c.outcome, app::PriceSourceChoice::Outcome::Write) << k.side << int(k.source);
        EXPECT_EQ(c.line.su, 1) << k.side << int(k.source);
        EXPECT_EQ(c.line.dan, k.dan) << k.side << k.clas << int(k.source);
        EXPECT_EQ(c.line.taxIndex, 2) << "the product's 면세";
        EXPECT_EQ(c.line.pr_no, p);
        EXPECT_FALSE(c.line.byHand);
    }
    // Under ki_vat_order "거래처" only the registered price asks the opener for the customer's tax.
    EXPECT_TRUE(choose(p, QStringLiteral("A"), PriceSource::Registered, "A", true).line.applyTaxType);
}

TEST_F(Chooser, SpecialAndSearchedPricesBringTheirOwnRows)
{
    const int p = product(QStringLiteral("K1"), QStringLiteral("볼트"), 100);
    special(p, cu, QStringLiteral("A"), 5, 77, QStringLiteral("Z"));
    // The special price brings its own quantity 5, price 77 and tax 'Z', index 3. applyTaxType
    // stays false although fromCustomer is set.
    const auto s = choose(p, QStringLiteral("A"), PriceSource::Special, "A", true);
    EXPECT_EQ(s.line.su, 5);
    EXPECT_EQ(s.line.dan, 77);
    EXPECT_EQ(s.line.taxIndex, 3);
    EXPECT_FALSE(s.line.applyTaxType);
    EXPECT_EQ(s.assignedRows.size(), 1u);

    // One line for each customer, so the size of the history shows directly which scope was
    // searched.
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 3, 150);
    line(p, QStringLiteral("2024-03-06"), QStringLiteral("A"), other, 4, 160);
    // A searched price with a history writes nothing by itself: the outcome ShowHistory hands over
    // the lines, and the choice of one is a step of its own.
    const auto mine = choose(p, QStringLiteral("A"), PriceSource::Searched);
    ASSERT_EQ(mine.outcome, app::PriceSourceChoice::Outcome::ShowHistory);
    ASSERT_EQ(mine.history.size(), 1u);
    EXPECT_EQ(mine.history[0].dan, 150);
    const auto all = choose(p, QStringLiteral("A"), PriceSource::Searched, "A", false, true);
    ASSERT_EQ(all.history.size(), 2u);
    EXPECT_EQ(all.history[0].dan, 160) << "newest first";
    // A history line without a registered product ticks the opener's 품명 box.
    app::HistoryRow byHand;
    // pr_no is left unset, which marks a line typed by hand. historyLine turns that into byHand =
    // true with the product key 0.
    byHand.code = QStringLiteral("X");
    byHand.su = 2;
    byHand.dan = 30;
    byHand.taxLetter = QStringLiteral("E");
    const ChosenLine h = app::historyLine(byHand);
    EXPECT_TRUE(h.byHand);
    EXPECT_EQ(h.pr_no, 0);
    EXPECT_EQ(h.taxIndex, 4);
}

// ---------------------------------------------------------------- lists

TEST_F(Chooser, AllProductsFlagsOnTheRightSideAndCustomerOnly)
{
    // Both products get a special price and a sale, one for cu and the other for the other
    // customer. Whatever differs in the flags is therefore due to the customer.
    const int both = product(QStringLiteral("K1"), QStringLiteral("볼트"), 100);
    const int none = product(QStringLiteral("K2"), QStringLiteral("너트"), 100);
    product(QStringLiteral("K3"), QStringLiteral("중단품"), 100, QStringLiteral("I"), QStringLiteral("O"));
    special(both, cu, QStringLiteral("A"), 1, 90, QStringLiteral("I"));
    line(both, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 1, 100);
    special(none, other, QStringLiteral("A"), 1, 90, QStringLiteral("I"));
    line(none, QStringLiteral("2024-03-05"), QStringLiteral("A"), other, 1, 100);

    const auto sale = app::loadAllProducts(db(), query(QStringLiteral("A")));
    ASSERT_EQ(sale.size(), 2u) << "the inactive product is not listed";
    // The list is in code order, so sale[0] is K1 and sale[1] is K2.
    EXPECT_TRUE(sale[0].hasSpecialPrice && sale[0].tradedBefore);
    EXPECT_FALSE(sale[1].hasSpecialPrice || sale[1].tradedBefore);
    // The same products on the purchase side: the sales data of cu must not raise a flag there.
    for (const app::ProductListRow &r : app::loadAllProducts(db(), query(QStringLiteral("B"))))
        EXPECT_FALSE(r.hasSpecialPrice || r.tradedBefore) << r.code.toStdString();
}

TEST_F(Chooser, InactiveProductOnlyInAssignedProducts)
{
    // The product has both a special price and a sale, so its absence from the first two lists can
    // only be due to 'O'.
    const int stopped = product(QStringLiteral("K9"), QStringLiteral("중단품"), 100, QStringLiteral("I"), QStringLiteral("O"));
    special(stopped, cu, QStringLiteral("A"), 2, 55, QStringLiteral("O"));
    line(stopped, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 1, 100);
    EXPECT_TRUE(app::loadAllProducts(db(), query(QStringLiteral("A"))).empty());
    EXPECT_TRUE(app::loadPreviousProducts(db(), query(QStringLiteral("A"))).empty());
    const auto assigned = app::loadAssignedProducts(db(), query(QStringLiteral("A")));
    ASSERT_EQ(assigned.size(), 1u);
    EXPECT_EQ(assigned[0].code, QStringLiteral("K9"));
    // The special price itself, not the registered level price of 200.
    EXPECT_EQ(assigned[0].price, 55);
}

TEST_F(Chooser, PreviousProductsAreEveryDistinctLineOfTheLastDate)
{
    // The last date is set by the sale of 2024-03-05. From that day the doubled sale counts once
    // and the return with quantity -1 is a row of its own, which makes two rows.
    const int p = product(QStringLiteral("K1"), QStringLiteral("볼트"), 100);
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 3, 150);
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 3, 150); // the same again: shown once
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("D"), cu, -1, 150);
    line(p, QStringLiteral("2024-02-01"), QStringLiteral("A"), cu, 9, 120);
    line(p, QStringLiteral("2024-06-01"), QStringLiteral("D"), cu, -2, 150); // a later return sets no date
    // Newer than all others, but it belongs to another customer.
    line(p, QStringLiteral("2024-07-01"), QStringLiteral("A"), other, 5, 150);
    const auto rows = app::loadPreviousProducts(db(), query(QStringLiteral("A")));
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::pair<QString, double>> got;
    for (const app::PreviousRow &r : rows) {
        EXPECT_EQ(r.date, QStringLiteral("2024-03-05"));
        got.emplace_back(r.kind, r.su);
    }
    // Sorted because this test is about which rows come, not about their order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<QString, double>>{{QStringLiteral("A"), 3}, {QStringLiteral("D"), -1}}));
}

TEST_F(Chooser, SearchTextsAreLiteralInEveryList)
{
    // '%' and '_' are wildcards of LIKE and the quote ends an SQL string, so each of the three
    // products breaks a search that passes its text on unescaped.
    const int pct = product(QStringLiteral("A%1"), QStringLiteral("50% 할인"), 10);
    const int under = product(QStringLiteral("A_1"), QStringLiteral("a_b"), 10);
    const int quote = product(QStringLiteral("Q'1"), QStringLiteral("it's"), 10);
    // The near miss: it would answer to "_" in the code and to "a_" in the name if the underscore
    // worked as a wildcard. It gets no trade line and no special price.
    product(QStringLiteral("AX1"), QStringLiteral("axb 50"), 10);
    for (int p : {pct, under, quote}) {
        line(p, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 1, 10);
        special(p, cu, QStringLiteral("A"), 1, 10, QStringLiteral("I"));
    }
    struct Case {
        int column;
        const char *text;
        QStringList want;
    };
    // An empty text lists everything in code order, with '%' before 'X' and 'X' before '_'.
    const Case cases[] = {{0, "%", {"A%1"}}, {0, "_", {"A_1"}}, {0, "'", {"Q'1"}},
                          {1, "0%", {"A%1"}}, {1, "a_", {"A_1"}}, {1, "'s", {"Q'1"}}, {1, "", {"A%1", "AX1", "A_1", "Q'1"}}};
    for (const Case &c : cases) {
        auto q = query(QStringLiteral("A"));
        q.findColumn = c.column;
        q.findText = QString::fromUtf8(c.text);
        QStringList all, prev, assigned;
        for (const auto &r : app::loadAllProducts(db(), q))
            all << r.code;
        for (const auto &r : app::loadPreviousProducts(db(), q))
            prev << r.code;
        for (const auto &r : app::loadAssignedProducts(db(), q))
            assigned << r.code;
        EXPECT_EQ(all, c.want) << c.text;
        // The previous and the assigned list expect the same codes less AX1, which was never
        // traded or given a special price.
        QStringList traded = c.want;
        traded.removeAll(QStringLiteral("AX1"));
        EXPECT_EQ(prev, traded) << c.text;
        EXPECT_EQ(assigned, traded) << c.text;
    }
    // The history search has its own query, so the literal treatment is checked there separately.
    const auto history = app::searchTradeHistory(db(), QStringLiteral("A"), cu, QStringLiteral("0%"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].code, QStringLiteral("A%1"));
}

TEST_F(Chooser, HistoryIsTheFiftyNewestOfTheScope)
{
    const int p = product(QStringLiteral("K1"), QStringLiteral("볼트"), 100);
    // Odd i go to cu and even i to the other customer, 30 lines each. The day is i % 28 + 1, so i
    // = 27 and i = 55 fall on the 28th, the newest date.
    for (int i = 1; i <= 60; ++i)
        line(p, QStringLiteral("2024-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')), QStringLiteral("A"),
             i % 2 ? cu : other, 1, i, QStringLiteral("I"), 1000 + i);
    // The newest line of all, but a purchase: if it slipped in, it would stand first.
    line(p, QStringLiteral("2025-01-01"), QStringLiteral("B"), cu, 1, 5000);
    // nullopt searches the lines of all customers; 60 match, and the list stops at 50.
    const auto all = app::searchTradeHistory(db(), QStringLiteral("A"), std::nullopt, QStringLiteral("볼"));
    ASSERT_EQ(all.size(), 50u);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_GE(all[i - 1].date, all[i].date);
    EXPECT_EQ(all.front().date, QStringLiteral("2024-03-28"));
    const auto mine = app::searchTradeHistory(db(), QStringLiteral("A"), cu, QStringLiteral("볼"));
    // The 30 lines of cu are fewer than the limit, so all of them must come.
    EXPECT_EQ(mine.size(), 30u);
    for (const auto &r : mine)
        EXPECT_EQ(r.cu_no, cu);
    EXPECT_TRUE(app::searchTradeHistory(db(), QStringLiteral("A"), cu, QStringLiteral("없는말")).empty());
}

// A rare text is searched name by name through the kept texts, a common one along the dates: both
// give exactly the lines a plain search of every line gives, the kept texts following inserts and
// renames, and a line without a name found by its size alone.
TEST_F(Chooser, HistorySearchByNamesGivesTheLinesOfAPlainSearch)
{
    // Seventy different names share the word 공통, more than the 50 lines a search returns. Two
    // thirds of the lines belong to cu, the rest to the other customer.
    for (int i = 0; i < 70; ++i) {
        const int p = product(QStringLiteral("C%1").arg(i), QStringLiteral("공통품 %1").arg(i), 10);
        line(p, QStringLiteral("2024-%1-01").arg(i % 12 + 1, 2, 10, QLatin1Char('0')), QStringLiteral("A"),
             i % 3 ? cu : other, 1, i);
    }
    // The rare word: three sales, one of them for the other customer, and a purchase that must not
    // be found.
    const int nut = product(QStringLiteral("N1"), QStringLiteral("희귀 너트"), 10);
    for (int i = 1; i <= 3; ++i)
        line(nut, QStringLiteral("2023-0%1-15").arg(i), QStringLiteral("A"), i == 2 ? other : cu, i, 7);
    line(nut, QStringLiteral("2023-05-15"), QStringLiteral("B"), cu, 1, 7);
    const int bolt = product(QStringLiteral("B1"), QStringLiteral("볼트"), 10);
    // Here the rare word stands in the size and not in the name. line() does not copy the size, so
    // the trade line gets it by an update of its own.
    db::execWrite(db(), QStringLiteral("update product set pr_gukuk = 'M10-희귀' where pr_no = :p"), {{"p", bolt}});
    line(bolt, QStringLiteral("2022-01-01"), QStringLiteral("A"), cu, 1, 3);
    db::execWrite(db(), QStringLiteral("update maechul set ch_pr_gukuk = 'M10-희귀' where ch_pr_no = :p"), {{"p", bolt}});
    // A typed line with a size and no name.
    db::execWrite(db(), QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_gukuk, "
                                       "ch_salesu) values ('2021-06-01', :h, 'A', :cu, '규격만', 1)"),
                  {{"h", header}, {"cu", cu}});
    // A renamed line is found by its new name.
    db::execWrite(db(), QStringLiteral("update maechul set ch_pr_pummyung = '개명품' where ch_pr_code = 'C5'"));

    // The yardstick: one query that scans the lines themselves. containing ignores case, so "m10"
    // finds M10-희귀. Its rows are formatted like those of searchTradeHistory, so the two lists
    // compare as text, order included.
    const auto plain = [&](const QString &text, std::optional<int> customer) {
        QString sql = QStringLiteral("select first 50 ch_date, ch_cu_no, ch_pr_code, ch_salesu from maechul "
                                     "where ch_gbcode_first = 'A' and (ch_pr_pummyung containing :t "
                                     "or ch_pr_gukuk containing :t)");
        db::Params params{{"t", text}};
        // The customer condition is added just for a search within one customer.
        if (customer) {
            sql += QStringLiteral(" and ch_cu_no = :cu");
            params.emplace_back("cu", *customer);
        }
        // The added '' and 0 change no value, but they keep Firebird from walking an index for the
        // sort. The order is newest date first, then larger key.
        QSqlQuery q = db::exec(db(), sql + QStringLiteral(" order by ch_date || '' desc, ch_no + 0 desc"), params);
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(),
                                                      q.value(2).toString(), q.value(3).toString());
        return rows;
    };
    // Covers rare names, a size in other case, the renamed line, a line without a name, a common
    // word and a text with no match. "품 6" has a blank inside and fits 공통품 6 and 60 to 69, which
    // is 11 lines.
    const char *texts[] = {"희귀", "너트", "m10", "개명", "규격만", "공통", "품 6", "없는말"};
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        for (const std::optional<int> customer : {std::optional<int>(), std::optional<int>(cu)}) {
            QStringList got;
            for (const auto &r : app::searchTradeHistory(db(), QStringLiteral("A"), customer, text))
                got << QStringLiteral("%1 %2 %3 %4").arg(r.date).arg(r.cu_no).arg(r.code).arg(r.su);
            EXPECT_EQ(got, plain(text, customer)) << t << (customer ? " one customer" : " every customer");
        }
    }
    // Checks the yardstick itself, as two empty lists would also be equal: three sales of the nut
    // plus the bolt's line make 4.
    EXPECT_EQ(plain(QStringLiteral("희귀"), std::nullopt).size(), 4);
    // 69 lines still contain the word after one was renamed, cut to 50.
    EXPECT_EQ(plain(QStringLiteral("공통"), std::nullopt).size(), 50);
    // The rename must have put the new name among the kept texts, and once only.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from maechul_text where mt_pummyung = '개명품'")), 1);

    // Texts kept after the searches above, the connection's memory of the kept texts already
    // read: a new rare name, a word that has become common, and a name without its own product.
    const int washer = product(QStringLiteral("W1"), QStringLiteral("희귀 와셔"), 10);
    line(washer, QStringLiteral("2025-02-01"), QStringLiteral("A"), cu, 2, 9);
    // 신상 did not occur before and now stands in 70 names, so it goes from unknown to common within
    // one connection.
    for (int i = 0; i < 70; ++i) {
        const int p = product(QStringLiteral("S%1").arg(i), QStringLiteral("신상 %1").arg(i), 10);
        line(p, QStringLiteral("2025-%1-02").arg(i % 12 + 1, 2, 10, QLatin1Char('0')), QStringLiteral("A"),
             i % 2 ? cu : other, 1, i);
    }
    // The new name fits both 희귀 and 개명, and the line must drop out of the results for 공통.
    db::execWrite(db(), QStringLiteral("update maechul set ch_pr_pummyung = '희귀 개명' where ch_pr_code = 'C7'"));
    for (const char *t : {"와셔", "희귀", "신상", "개명", "공통"}) {
        QStringList got;
        for (const auto &r : app::searchTradeHistory(db(), QStringLiteral("A"), std::nullopt, QString::fromUtf8(t)))
            got << QStringLiteral("%1 %2 %3 %4").arg(r.date).arg(r.cu_no).arg(r.code).arg(r.su);
        // Compared with a fresh run of the plain query, so the expected rows follow the changes
        // made just above.
        EXPECT_EQ(got, plain(QString::fromUtf8(t), std::nullopt)) << t << " after the memory was read";
    }
    EXPECT_EQ(plain(QStringLiteral("와셔"), std::nullopt).size(), 1);
    EXPECT_EQ(plain(QStringLiteral("신상"), std::nullopt).size(), 50);
}

// ---------------------------------------------------------------- the window

TEST_F(Chooser, SingleClickWritesTheRegisteredPriceAndCloses)
{
    product(QStringLiteral("K1"), QStringLiteral("볼트"), 100, QStringLiteral("O"));
    product(QStringLiteral("K2"), QStringLiteral("너트"), 300);
    auto w = open(QStringLiteral("DealBuy"));
    ASSERT_EQ(w->pcGrid1TV1->recordCount(), 2);
    EXPECT_TRUE(w->edtFindReg->isVisible());
    // Moves to K2 so that the click does not simply take the first row.
    w->pcGrid1TV1->focusRecord(1);
    QTreeView *v = w->pcGrid1TV1->view();
    // visualRect is given in viewport coordinates, so the click has to go to the viewport and not
    // to the view.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->currentIndex()).center());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    ASSERT_EQ(target.lines.size(), 1u);
    // The line is written before the focus moves to the quantity. No save follows in a single
    // choice, as that is left to the opener.
    EXPECT_EQ(target.calls, (QStringList{"write", "focus"}));
    EXPECT_EQ(target.lines[0].code, QStringLiteral("K2"));
    EXPECT_EQ(target.lines[0].dan, 300) << "side B: the purchase price";
    EXPECT_EQ(target.lines[0].su, 1);
}

TEST_F(Chooser, ShowFollowsModeRightsAndSettings)
{
    product(QStringLiteral("K1"), QStringLiteral("볼트"), 100);
    // Multi-choice and the searched price exclude each other. Both are set here on purpose for
    // purchases, to see which one gives way when the window opens.
    settings(QStringLiteral("ki_multichoice = 'Y', ki_maeip_dan = '검색단가', ki_view_ip = '모두'"));
    db::execWrite(db(), QStringLiteral("update damdang set da_purchaseprice = 'N'"));
    // The right is held in dm, so the change in the table takes effect only after this reload.
    dm.EmployeeSetting(QStringLiteral("boss"));
    test::BoxAnswerer boxes;
    auto w = open(QStringLiteral("DealBuyPre"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("품목 선택"));
    // The ending "Pre" of the mode opens the previous products, "Assign" further down the assigned
    // ones.
    EXPECT_EQ(w->PageControl_All->currentWidget(), w->ts_Previous);
    EXPECT_EQ(w->cmbType->currentText(), QStringLiteral("검색단가"));
    EXPECT_EQ(w->cmb_multichoice->currentText(), QStringLiteral("단일 선택 모드")) << "never with 검색단가";
    EXPECT_FALSE(w->ac_MultiChoice->isEnabled());
    EXPECT_EQ(w->cmbCustomer->currentText(), QStringLiteral("전체 거래처"));
    EXPECT_TRUE(w->pcGrid2TV1->isVisible());
    EXPECT_EQ(w->pnl_history->height(), TProductChoice_f::kSearchedHistoryHeight);
    // Without the right to purchase prices their column is hidden, even though this is a purchase.
    EXPECT_FALSE(w->pcGrid1TV1->isColumnVisible(TProductChoice_f::field("pcGrid1TV1", "INPRICE")));
    // The conflict is settled silently on opening; the message belongs to a change by the user.
    EXPECT_TRUE(boxes.shown.empty());
    // Sales use ki_maechul_dan, which is still 등록단가, so the same ki_multichoice = 'Y' now leads to
    // the multi mode.
    auto sale = open(QStringLiteral("DealSaleAssign"));
    EXPECT_EQ(sale->PageControl_All->currentWidget(), sale->ts_Assignment);
    EXPECT_EQ(sale->cmbType->currentText(), QStringLiteral("등록단가"));
    EXPECT_EQ(sale->cmb_multichoice->currentText(), QStringLiteral("다중 선택 모드"));
    EXPECT_FALSE(sale->cmbType->isEnabled()) << "the price source serves 전체품목 only";
    EXPECT_FALSE(sale->ac_Product->isEnabled()) << "no product register registered";
}

TEST_F(Chooser, SearchedPriceShowsTheHistoryAndWaitsForALine)
{
    const int p = product(QStringLiteral("K1"), QStringLiteral("볼트"), 100);
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 4, 130, QStringLiteral("Z"));
    // Set after the product and its sale, but before open(), because the window reads the price
    // source when it opens.
    settings(QStringLiteral("ki_maechul_dan = '검색단가'"));
    auto w = open(QStringLiteral("DealSale"));
    // Enter on the product shows its history and keeps the window open, with nothing handed over
    // yet.
    QTest::keyClick(w->pcGrid1TV1->view(), Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(target.lines.empty());
    ASSERT_EQ(w->pcGrid2TV1->recordCount(), 1);
    EXPECT_EQ(w->pnl_history->height(), TProductChoice_f::kSearchedHistoryHeight);
    w->pcGrid2TV1->focusRecord(0);
    // Enter on the history line completes the choice with that line's values: quantity 4, price
    // 130 and 'Z' as index 3.
    QTest::keyClick(w->pcGrid2TV1->view(), Qt::Key_Return);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    ASSERT_EQ(target.lines.size(), 1u);
    EXPECT_EQ(target.lines[0].dan, 130);
    EXPECT_EQ(target.lines[0].su, 4);
    EXPECT_EQ(target.lines[0].taxIndex, 3);
}

TEST_F(Chooser, MultiChoiceSavesTheTickedShownRowsInDisplayedOrder)
{
    settings(QStringLiteral("ki_multichoice = 'Y'"));
    for (const char *c : {"K1", "K2", "K3", "M4"})
        product(QLatin1String(c), QStringLiteral("품목"), 10);
    auto w = open(QStringLiteral("DealSale"));
    grid::Grid *g = w->pcGrid1TV1;
    const QString choice = TProductChoice_f::field("pcGrid1TV1", "CHOICE");
    EXPECT_TRUE(g->isColumnVisible(choice));
    // Ticks K1, K3 and M4 through the model, leaving out K2.
    for (int r = 0; r < g->recordCount(); ++r)
        if (g->value(r, TProductChoice_f::field("pcGrid1TV1", "CODE")).toString() != QLatin1String("K2"))
            g->model().setTicked(r, choice, true);
    // Descending order shows K3, K2, K1, and the filter "K" hides the ticked M4. The save must
    // follow this view, so K3 comes before K1.
    g->setSort({{TProductChoice_f::field("pcGrid1TV1", "CODE"), Qt::DescendingOrder}});
    g->setFilterText(TProductChoice_f::field("pcGrid1TV1", "CODE"), QStringLiteral("K"));
    // A click in multi mode writes nothing (on a cell beside the tick box, which it would flip).
    g->focusRecord(0);
    // An ASSERT, since a click on the tick box itself would change which rows are saved.
    ASSERT_TRUE(g->focusNextCell());
    QTreeView *v = g->view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->currentIndex()).center());
    EXPECT_TRUE(target.calls.isEmpty());
    w->btn_MultiChoice->click();
    EXPECT_EQ(target.saved, (QStringList{"K3", "K1"})) << "M4 is filtered out, K2 not ticked";
    // Write, focus and save run through for one row before the next begins, because the opener's
    // entry holds a single line at a time.
    EXPECT_EQ(target.calls, (QStringList{"write", "focus", "save", "write", "focus", "save"}));
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(Chooser, MultiChoiceWithoutTicksStaysOpenAndEnterTakesOneRow)
{
    settings(QStringLiteral("ki_multichoice = 'Y'"));
    product(QStringLiteral("K1"), QStringLiteral("품목"), 10);
    auto w = open(QStringLiteral("DealSale"));
    // With nothing ticked the button has no effect: no call reaches the target and the window
    // stays.
    w->btn_MultiChoice->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(target.calls.isEmpty());
    // Enter still takes the one row, as a single choice: no line save of the chooser's own.
    QTest::keyClick(w->pcGrid1TV1->view(), Qt::Key_Return);
    EXPECT_EQ(target.calls, (QStringList{"write", "focus"}));
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(Chooser, CombosRefuseTheSearchedPriceInMultiMode)
{
    settings(QStringLiteral("ki_multichoice = 'Y'"));
    auto w = open(QStringLiteral("DealSale"));
    // Answers Yes to the question whether to store a change, so the later steps go through.
    test::BoxAnswerer boxes(QMessageBox::Yes);
    // Changing the index from code does not close a drop-down list, so the close-up handler is
    // called directly with the same index. Entry 3 is 검색단가.
    w->cmbType->setCurrentIndex(3);
    w->cmbTypePropertiesCloseUp(3);
    EXPECT_EQ(boxes.texts(), QStringList{app::kSearchedPriceInMultiMode});
    // The refused entry is taken back, and the stored setting below stays as it was.
    EXPECT_EQ(w->cmbType->currentText(), QStringLiteral("등록단가"));
    EXPECT_EQ(stored(QStringLiteral("ki_maechul_dan")), QStringLiteral("등록단가"));

    // In single mode the change is asked, stored and applied.
    w->cmb_multichoice->setCurrentIndex(0);
    w->cxComboBox1PropertiesCloseUp(0);
    EXPECT_EQ(stored(QStringLiteral("ki_multichoice")), QStringLiteral("N"));
    w->cmbType->setCurrentIndex(3);
    w->cmbTypePropertiesCloseUp(3);
    EXPECT_EQ(stored(QStringLiteral("ki_maechul_dan")), QStringLiteral("검색단가"));
    EXPECT_EQ(dm.setting(QStringLiteral("ki_maechul_dan")), QStringLiteral("검색단가")) << "settings reloaded";
    EXPECT_EQ(w->pnl_history->height(), TProductChoice_f::kSearchedHistoryHeight);
    // Empties the answerer, so that the next comparison sees the new box alone.
    boxes.shown.clear();
    // The same conflict from the other side: now the searched price stands and the multi mode is
    // refused.
    w->cmb_multichoice->setCurrentIndex(1);
    w->cxComboBox1PropertiesCloseUp(1);
    EXPECT_EQ(boxes.texts(), QStringList{app::kMultiModeWithSearchedPrice});
    EXPECT_EQ(w->cmb_multichoice->currentIndex(), 0);
    EXPECT_EQ(stored(QStringLiteral("ki_multichoice")), QStringLiteral("N"));
}

TEST_F(Chooser, AFailedSettingsWriteIsReportedAndTheEntryKept)
{
    // The window opens before the trigger exists, because the fixture has to update myinfo itself
    // and would otherwise fail.
    auto w = open(QStringLiteral("DealSale"));
    // The exception is created first, as the trigger refers to it by name.
    db::execDirect(db(), QStringLiteral("CREATE EXCEPTION E_NO_SETTINGS 'settings locked'"));
    db::execDirect(db(), QStringLiteral("CREATE TRIGGER MYINFO_NO_UPDATE FOR myinfo ACTIVE BEFORE UPDATE AS "
                                        "BEGIN EXCEPTION E_NO_SETTINGS; END"));
    test::BoxAnswerer boxes(QMessageBox::Yes);
    w->cmbCustomer->setCurrentIndex(1);
    w->cmbCustomerPropertiesCloseUp(1);
    // Two boxes are expected, the question whether to store and then the failure. The ASSERT
    // guards the indexing below.
    ASSERT_EQ(boxes.texts().size(), 2) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.texts()[0], app::kAskSaveHistoryScope);
    EXPECT_TRUE(boxes.texts()[1].startsWith(app::kSettingNotSaved));
    // The window keeps the new choice although the database still has the old one, so the user can
    // work on with it.
    EXPECT_EQ(w->cmbCustomer->currentText(), QStringLiteral("전체 거래처"));
    EXPECT_EQ(stored(QStringLiteral("ki_view_ip")), QStringLiteral("현재"));
    // The price source too: reported, and the new entry still applies in the window.
    boxes.shown.clear();
    w->cmbType->setCurrentIndex(1);
    w->cmbTypePropertiesCloseUp(1);
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[1].startsWith(app::kSettingNotSaved));
    // Entry 1 stands for the previous price; it counts in this window even though nothing was
    // stored.
    EXPECT_EQ(w->priceSource(), PriceSource::Previous);
}

TEST_F(Chooser, GroupFilterActsAtTheNextLoadAndSearchBoxesMirror)
{
    // K1 goes into this group, while K2 is created without one, so the filter has something to
    // leave out.
    const int g1 = db::insertReturningKey(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('01', '철물')"),
                                          QStringLiteral("pb_no"));
    db::insertReturningKey(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('02', '공구')"),
                           QStringLiteral("pb_no"));
    product(QStringLiteral("K1"), QStringLiteral("볼트"), 10, QStringLiteral("I"), QStringLiteral("I"), g1);
    product(QStringLiteral("K2"), QStringLiteral("망치"), 10);
    auto w = open(QStringLiteral("DealSale"));
    EXPECT_EQ(codes(w->pcGrid1TV1, QStringLiteral("pcGrid1TV1")), (QStringList{"K1", "K2"}));
    QTest::mouseClick(w->chb_viewprgroup, Qt::LeftButton);
    EXPECT_TRUE(w->pgGrid1TV1->isVisible());
    // Ticking the box takes the first group at once, but the list stays as it is until a search
    // button loads it again.
    EXPECT_EQ(w->pb_no, g1);
    EXPECT_EQ(codes(w->pcGrid1TV1, QStringLiteral("pcGrid1TV1")).size(), 2) << "not reloaded yet";
    w->btnFindReg->click();
    EXPECT_EQ(codes(w->pcGrid1TV1, QStringLiteral("pcGrid1TV1")), QStringList{"K1"});
    QTest::mouseClick(w->chb_viewprgroup, Qt::LeftButton);
    EXPECT_EQ(w->pb_no, 0);
    EXPECT_EQ(codes(w->pcGrid1TV1, QStringLiteral("pcGrid1TV1")), QStringList{"K1"}) << "kept until the next load";
    // This button reloads without a group, pb_no being 0, and both products return.
    w->btnFindRegAll->click();
    EXPECT_EQ(codes(w->pcGrid1TV1, QStringLiteral("pcGrid1TV1")).size(), 2);

    // The two search boxes hold one text: typing in either shows in the other, and this is checked
    // in both directions.
    QTest::keyClicks(w->edtFindReg, QStringLiteral("k2"));
    EXPECT_EQ(w->edtFindHistory->text(), QStringLiteral("k2"));
    // Switches from the register layout to the history layout, which hides the product tabs.
    QTest::mouseClick(w->chbHistory, Qt::LeftButton);
    EXPECT_FALSE(w->registerLayoutShown());
    EXPECT_FALSE(w->PageControl_All->isVisible());
    w->edtFindHistory->setText(QStringLiteral("볼"));
    EXPECT_EQ(w->edtFindReg->text(), QStringLiteral("볼"));
    QTest::mouseClick(w->chbHistory, Qt::LeftButton); // clearing the ticked one ticks it again
    EXPECT_TRUE(w->chbHistory->isChecked());
}

TEST_F(Chooser, EachGridKeepsItsOwnLayoutFile)
{
    product(QStringLiteral("K1"), QStringLiteral("볼트"), 10);
    const QString gukuk = TProductChoice_f::field("pcGrid1TV1", "GUKUK");
    // The file in the temporary program folder that belongs to pcGrid1TV1.
    const QString file = home.filePath(QStringLiteral("TableConf/ProductChoice1.ini"));
    {
        // The inner block destroys the first window, so the second one can know the hidden column
        // from the file alone.
        auto w = open(QStringLiteral("DealSale"));
        w->pcGrid1TV1->setColumnVisible(gukuk, false);
        w->layoutOf(w->pcGrid1TV1).saveAction()->trigger();
        EXPECT_EQ(w->layoutOf(w->pcGrid1TV1).saveAction()->text(), QStringLiteral("셋팅저장"));
    }
    ASSERT_TRUE(QFile::exists(file));
    // Saving one grid's layout must not create files for the other three.
    for (const char *other : {"ProductChoice12.ini", "ProductChoice13.ini", "ProductChoice2.ini"})
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("TableConf/") + QLatin1String(other)))) << other;
    auto w = open(QStringLiteral("DealSale"));
    EXPECT_FALSE(w->pcGrid1TV1->isColumnVisible(gukuk));
    EXPECT_EQ(w->pcGrid1TV1->indicatorStyle().background, QColor(Qt::white));
    // The second grid has a column of the same kind, which stays visible because its layout was
    // never saved.
    EXPECT_TRUE(w->pcGrid12TV1->isColumnVisible(TProductChoice_f::field("pcGrid12TV1", "GUKUK")));
    test::BoxAnswerer boxes;
    w->layoutOf(w->pcGrid12TV1).removeAction()->trigger(); // no file: no word
    w->layoutOf(w->pcGrid1TV1).removeAction()->trigger();
    // Exactly one notice: it comes from the grid that had a file.
    EXPECT_EQ(boxes.texts(), QStringList{grid::kLayoutRemovedNotice});
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(Chooser, PictureWithTheHistoryArea)
{
    // Test data for a picture of the window with its history area: different taxes, a special
    // price and a trade history.
    const int p = product(QStringLiteral("000101"), QStringLiteral("육각볼트 M8"), 120, QStringLiteral("O"));
    product(QStringLiteral("000102"), QStringLiteral("육각너트 M8"), 40);
    const int s = product(QStringLiteral("000103"), QStringLiteral("와셔 8mm"), 15);
    special(s, cu, QStringLiteral("A"), 100, 25, QStringLiteral("O"));
    // A negative stock, so the picture also shows how such a row looks.
    db::execWrite(db(), QStringLiteral("update product set pr_nowsu = -5 where pr_no = :p"), {{"p", s}});
    // Six sales on six days, with quantities from 10 to 60 and prices from 231 to 236.
    for (int i = 1; i <= 6; ++i)
        line(p, QStringLiteral("2024-03-%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("A"), cu, i * 10, 230 + i);
    settings(QStringLiteral("ki_maechul_dan = '검색단가'"));
    auto w = open(QStringLiteral("DealSale"));
    // The searched price is set, so Enter opens the history area instead of closing the window.
    QTest::keyClick(w->pcGrid1TV1->view(), Qt::Key_Return);
    ASSERT_EQ(w->pcGrid2TV1->recordCount(), 6);
    QApplication::processEvents();
    const QString path = test::screenshotPath("product_chooser_history.png");
    ASSERT_TRUE(w->grab().save(path));
}

// Special prices outlive a deleted or merged-away product: only those whose product exists are
// listed, so no choice hands over a key that names nothing.
TEST_F(Chooser, AssignedProductsListOnlyProductsThatExist)
{
    const int kept = product(QStringLiteral("K1"), QStringLiteral("볼트"), 100);
    const int merged = product(QStringLiteral("K2"), QStringLiteral("볼트 중복"), 100);
    const int deleted = product(QStringLiteral("K3"), QStringLiteral("너트"), 100);
    // All three get the same special price, so the lists below can differ only by whether the
    // product still exists.
    for (int p : {kept, merged, deleted})
        special(p, cu, QStringLiteral("A"), 2, 55, QStringLiteral("O"));
    // Removes the products and leaves their rows in assignmentprice, the state this test is about.
    for (int p : {merged, deleted})
        db::execWrite(db(), QStringLiteral("delete from product where pr_no = :p"), {{"p", p}});
    // Runs under both sort settings, so that neither ordering of the list lets the orphaned prices
    // through.
    for (const char *order : {"코드순", "제품순"}) {
        SCOPED_TRACE(order);
        settings(QStringLiteral("ki_orderby = '%1'").arg(QString::fromUtf8(order)));
        // A fresh target for each pass; otherwise the line of the first pass would make the count
        // 2 in the second.
        target = FakeTarget();
        auto w = open(QStringLiteral("DealSaleAssign"));
        EXPECT_EQ(codes(w->pcGrid12TV1, QStringLiteral("pcGrid12TV1")), QStringList{"K1"});
        QTest::keyClick(w->pcGrid12TV1->view(), Qt::Key_Return);
        ASSERT_EQ(target.lines.size(), 1u);
        // The key of the product that was kept, never 0 or a deleted one.
        EXPECT_EQ(target.lines[0].pr_no, kept);
    }
}

// Lines of one day that differ only in the name copied into them are one row of 이전거래품목.
TEST_F(Chooser, PreviousProductsShowAProductOncePerDayWhateverItsCopiedName)
{
    // The two sales agree in date, quantity, price and tax. The one difference is the name given
    // as the last argument, which stands in the line instead of the product's own.
    const int p = product(QStringLiteral("K1"), QStringLiteral("볼트"), 100);
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 3, 150, QStringLiteral("I"), 0, QStringLiteral("볼트"));
    line(p, QStringLiteral("2024-03-05"), QStringLiteral("A"), cu, 3, 150, QStringLiteral("I"), 0,
         QStringLiteral("볼트 (옛 이름)"));
    // Both sort settings again, since the single row must not depend on the chosen order.
    for (const char *order : {"코드순", "제품순"}) {
        SCOPED_TRACE(order);
        settings(QStringLiteral("ki_orderby = '%1'").arg(QString::fromUtf8(order)));
        auto w = open(QStringLiteral("DealSalePre"));
        // An ASSERT, as the next check reads record 0.
        ASSERT_EQ(w->pcGrid13TV1->recordCount(), 1);
        // The row shows the product's current name and not the old one copied into the second
        // line.
        EXPECT_EQ(w->pcGrid13TV1->value(0, TProductChoice_f::field("pcGrid13TV1", "PUMMYUNG")).toString(),
                  QStringLiteral("볼트"));
    }
}

} // namespace
