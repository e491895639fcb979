// The tax-type change: a line under its new type, the run over products, lines and headers,
// the service on the business connection, and the wizard's pages.

#include "deals/taxchange/recalctax.h"
#include "deals/taxchange/recalctaxwindow.h"
#include "deals/taxchange/servermethods.h"
#include "app/dbmdl.h"
#include "app/daterange.h"
#include "app/libmain.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridwidgets.h"
#include "platform/text/datetext.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

// Follows a change of tax type from the arithmetic of one line, through a run that rewrites
// products, lines, header totals and customer balances, up to the service and the wizard that
// start it. The fixture opens the data module on a test database, signs in an employee and builds
// deals whose header totals match their lines. Rounding words live in the myinfo table and reach
// the code through the data module's loaded settings, so a write there has to be followed by a
// reload. Tests compare stored rows with worked amounts, or a text snapshot taken before a run
// with one taken after it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using taxchange::RetypedLine;
using taxchange::StoredLine;

namespace {

// Used as a text to match, not to open anything: the connection itself comes from the test
// database's settings, and SetDataConnect compares the location it is given with this one.
const QString kLocation = QStringLiteral("/data/kovantu.fdb");
const QString kIn = QStringLiteral("2026-03-10");
// Outside the March period used below and later than kIn, so the pair also serves, swapped, as a
// period that runs backwards.
const QString kOut = QStringLiteral("2026-04-02");

// Supply, VAT and total, for a line or for the sums of a header.
struct Amounts {
    double gum, vat, sum;
};

class TaxChangeFixture : public ::testing::Test {
protected:
    // The order matters: the connection must be open before the first write, and the employee row
    // must exist before SetDataConnect, which refuses an ID that belongs to no employee.
    TaxChangeFixture()
    {
        dm.FDConnection1.open(t.settings());
        rounding(QStringLiteral("반올림"), QStringLiteral("반올림"));
        db::execWrite(db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout, da_type) "
                                           "values ('boss', '김사장', 'I', 'A')"));
        // LoginItem is shared by the whole process, so it is set again for each test; one window
        // test signs in as somebody else and leaves that value behind.
        app::LoginItem.datalocation = kLocation;
        // The blanks are deliberate: the window tests get their products with this ID, so it has
        // to match 'boss' once trimmed.
        app::LoginItem.customerID = QStringLiteral(" boss ");
        customer = test::addCustomer(db(), QStringLiteral("C1"), 0);
        // Kept in a member because GoogleTest's ASSERT macros cannot be used in a constructor; the
        // service test asserts it.
        connected = service.SetDataConnect(QStringLiteral("FB"), QStringLiteral("localhost"), kLocation,
                                           QStringLiteral("boss"));
    }
    db::Database &db() { return dm.FDConnection1; }
    // Stores the rounding words for totals and for VAT. Call it before the settings are built from
    // dm.InfoData1, since a Settings made earlier may not reflect the change.
    void rounding(const QString &total, const QString &vat)
    {
        db::execWrite(db(), QStringLiteral("update myinfo set ki_total_handle = :t, ki_vat_handle = :v, "
                                           "ki_orderby = '코드순'"),
                      {{"t", total}, {"v", vat}});
        // Without this reload InfoData1 would still carry the words read before the update.
        dm.InfoSetting();
    }
    int product(const QString &code, const QString &tax)
    {
        const int p = test::addProduct(db(), code, 0);
        db::execWrite(db(), QStringLiteral("update product set pr_tex = :t where pr_no = :p"), {{"t", tax}, {"p", p}});
        return p;
    }
    // A goods header; line() adds each line to its totals.
    int header(const QString &kind = QStringLiteral("A"))
    {
        return test::addDealHeader(db(), kind, customer, 0, kIn);
    }
    // Stores the amounts as given instead of working them out from quantity and price, so a test
    // can set up a line that disagrees with its own price. Product 0 makes a line without a
    // registered product. The date belongs to the line alone; the header keeps kIn, which is how
    // one deal can have lines inside and outside a period.
    int line(int header, int product, double qty, double price, Amounts a, const QString &tax,
             const QString &date = kIn)
    {
        const int l = db::insertReturningKey(
            db(), QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, ch_salesu, "
                                 "ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat) values (:date, :dno, "
                                 "(select cs_gbcode_first from maechul_sum where cs_no = :dno), :cu, :pr, :su, :dan, "
                                 ":gum, :vat, :sum, :tax)"),
            QStringLiteral("ch_no"),
            {{"date", date}, {"dno", header}, {"cu", customer}, {"pr", product}, {"su", qty}, {"dan", price},
             {"gum", a.gum}, {"vat", a.vat}, {"sum", a.sum}, {"tax", tax}});
        // Keeps the header equal to the sum of its lines. The customer's balance moves along with
        // it: two lines of 2420 and 1100 give the 3520 asserted further down. Since this updates a
        // header, it fails while refuseHeaderWrites is in force.
        db::execWrite(db(), QStringLiteral("update maechul_sum set cs_supplyamt = cs_supplyamt + :g, "
                                           "cs_vatamt = cs_vatamt + :v, cs_salesum = cs_salesum + :s where cs_no = :h"),
                      {{"g", a.gum}, {"v", a.vat}, {"s", a.sum}, {"h", header}});
        return l;
    }
    // Returned in the type the calculation yields, so a stored line compares with an expected one
    // in a single step. The line has to exist.
    RetypedLine stored(int line)
    {
        QSqlQuery q = db::exec(db(), QStringLiteral("select ch_salegum, ch_salevat, ch_salesum, ch_vat from maechul "
                                                    "where ch_no = :l"),
                               {{"l", line}});
        q.next();
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toString()};
    }
    Amounts totals(int header)
    {
        QSqlQuery q = db::exec(db(), QStringLiteral("select cs_supplyamt, cs_vatamt, cs_salesum from maechul_sum "
                                                    "where cs_no = :h"),
                               {{"h", header}});
        q.next();
        return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
    }
    QString tex(int product)
    {
        return db::scalarText(db(), QStringLiteral("select pr_tex from product where pr_no = :p"), {{"p", product}});
    }
    // Headers whose totals differ from their lines', and lines whose supply + VAT is not their total.
    QString inconsistencies()
    {
        // An empty result means that headers, lines and balances agree. The inner join leaves out
        // headers without lines, and the comparison is exact, with no tolerance.
        QString out;
        QSqlQuery h = db::exec(db(), QStringLiteral(
            "select s.cs_no from maechul_sum s join (select ch_dno, sum(ch_salegum) g, sum(ch_salevat) v, "
            "sum(ch_salesum) t from maechul group by ch_dno) m on m.ch_dno = s.cs_no "
            "where s.cs_supplyamt <> m.g or s.cs_vatamt <> m.v or s.cs_salesum <> m.t"));
        while (h.next())
            out += QStringLiteral("header %1; ").arg(h.value(0).toInt());
        QSqlQuery l = db::exec(db(), QStringLiteral("select ch_no from maechul where ch_salegum + ch_salevat <> ch_salesum"));
        while (l.next())
            out += QStringLiteral("line %1; ").arg(l.value(0).toInt());
        return out + test::presentValueMismatches(db());
    }
    // Everything a run may write, as one text.
    QString snapshot()
    {
        // Rows are ordered by key, so equal data gives equal text. Line amounts, header totals,
        // product types and balances are included, which lets one comparison show that a failed
        // run left none of them changed.
        QString out;
        for (const char *sql : {"select ch_no, ch_salegum, ch_salevat, ch_salesum, ch_vat from maechul order by ch_no",
                                "select cs_no, cs_supplyamt, cs_vatamt, cs_salesum from maechul_sum order by cs_no",
                                "select pr_no, pr_tex from product order by pr_no",
                                "select cu_no, cu_nowwon from customer order by cu_no"}) {
            QSqlQuery q = db::exec(db(), QString::fromLatin1(sql));
            while (q.next()) {
                for (int c = 0; c < q.record().count(); ++c)
                    out += q.value(c).toString() + QLatin1Char(' ');
                out += QLatin1Char('\n');
            }
        }
        return out;
    }
    // Makes updates of a header fail from here on, to break a run at that step. Set up the deals
    // first, because line() updates headers too.
    void refuseHeaderWrites()
    {
        db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
        db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for maechul_sum active before update as "
                                            "begin exception kv_test_refuse; end"));
    }
    // Removes the trigger but not the exception object, so refuseHeaderWrites can be used once per
    // test: a second call would fail on creating the exception again.
    void allowHeaderWrites() { db::execDirect(db(), QStringLiteral("drop trigger kv_test_refuse")); }

    // The settings are built at the moment of the call, so the last rounding() counts. By default
    // the period is the single day kIn, the date line() gives by default.
    taxchange::RecalcOutcome run(std::vector<int> products, const QString &tax, const QString &start = kIn,
                                 const QString &end = kIn)
    {
        return taxchange::runRecalc(db(), app::Settings(dm.InfoData1), {std::move(products), start, end, tax});
    }

    // Declared first and so destroyed last: the data module closes its connection, and the service
    // drops its reference to it, before the database goes away.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    taxchange::BusinessServerMethods service{dm.FDConnection1, kLocation, QStringLiteral("boss")};
    int customer = 0;
    bool connected = false;
};

// ---------------------------------------------------------------- a line under its new type

struct LineCase {
    const char *what;
    const char *total, *vat; // ki_total_handle, ki_vat_handle
    StoredLine line;
    const char *newTax;
    std::optional<RetypedLine> want;
};

// Gives a failing case its name instead of a dump of its bytes.
void PrintTo(const LineCase &c, std::ostream *os) { *os << c.what; }

// Shares its name with the function under test, so the test body has to call that function through
// its namespace.
class retypedLine : public TaxChangeFixture, public ::testing::WithParamInterface<LineCase> {};

TEST_P(retypedLine, FollowsTheOldAndNewType)
{
    const LineCase &c = GetParam();
    // The words must be stored and reloaded before the Settings in the next statement are built
    // from them.
    rounding(QString::fromUtf8(c.total), QString::fromUtf8(c.vat));
    EXPECT_EQ(taxchange::retypedLine(c.line, QString::fromLatin1(c.newTax), app::Settings(dm.InfoData1)), c.want);
}

const auto I = QStringLiteral("I");
const auto N = QStringLiteral("N");
const auto O = QStringLiteral("O");
const auto Z = QStringLiteral("Z");

INSTANTIATE_TEST_SUITE_P(
    cases, retypedLine,
    ::testing::Values(
        LineCase{"exempt to included", "반올림", "반올림", {1, 1, 3, 1000, 3000, 0, 3000, N}, "I",
                 RetypedLine{2727, 273, 3000, I}},
        LineCase{"total raised", "올림", "반올림", {1, 1, 3, 333.3333, 999.9999, 0, 999.9999, N}, "I",
                 RetypedLine{909, 91, 1000, I}},
        LineCase{"return", "반올림", "반올림", {1, 1, -2, 500, -1000, 0, -1000, N}, "I",
                 RetypedLine{-909, -91, -1000, I}},
        LineCase{"total and VAT cut", "버림", "버림", {1, 1, 0.5, 2021, 1010, 0, 1010, N}, "I",
                 RetypedLine{919, 91, 1010, I}},
        LineCase{"total and VAT rounded", "반올림", "반올림", {1, 1, 0.5, 2021, 1010, 0, 1010, N}, "I",
                 RetypedLine{919, 92, 1011, I}},
        LineCase{"unknown words read as rounding", "?", "?", {1, 1, 0.5, 2021, 1010, 0, 1010, N}, "I",
                 RetypedLine{919, 92, 1011, I}},
        LineCase{"excluded to included: the total follows", "반올림", "반올림", {1, 1, 1, 2200, 2200, 220, 2420, O}, "I",
                 RetypedLine{2000, 200, 2200, I}},
        LineCase{"included to exempt: the total is the supply", "반올림", "반올림", {1, 1, 3, 1000, 2727, 273, 3000, I},
                 "N", RetypedLine{3000, 0, 3000, N}},
        LineCase{"excluded to exempt: the VAT goes", "반올림", "반올림", {1, 1, 1, 2200, 2200, 220, 2420, O}, "N",
                 RetypedLine{2200, 0, 2200, N}},
        LineCase{"exempt to zero-rated", "반올림", "반올림", {1, 1, 1, 2200, 2200, 0, 2200, N}, "Z",
                 RetypedLine{2200, 0, 2200, Z}},
        LineCase{"already of the new type", "반올림", "반올림", {1, 1, 1, 2200, 2200, 220, 2420, N}, "N", std::nullopt},
        LineCase{"nothing sold", "반올림", "반올림", {1, 1, 0, 2200, 0, 0, 0, O}, "I", RetypedLine{0, 0, 0, I}}),
    [](const auto &info) {
        // GoogleTest takes letters, digits and underscores in a case name, so blanks and colons
        // become underscores; names must stay distinct after that. The cast matters because
        // isalnum is undefined for negative char values.
        std::string n = info.param.what;
        std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

TEST_F(TaxChangeFixture, ALineBeyondAnAmountIsRefused)
{
    // Quantity times price is 1e18. The line goes from N to I, so it cannot escape through the
    // early answer for a line already of the new type.
    const StoredLine huge{1, 1, 1e9, 1e9, 0, 0, 0, N};
    EXPECT_THROW(taxchange::retypedLine(huge, I, app::Settings(dm.InfoData1)), std::domain_error);
}

// ---------------------------------------------------------------- the run

class recalcRun : public TaxChangeFixture {};

// What one line of tax type O should become under another type, and by how much the customer's
// balance should move with it.
struct ExcludedCase {
    const char *newTax;
    RetypedLine line;
    double balanceChange;
};

void PrintTo(const ExcludedCase &c, std::ostream *os) { *os << "to " << c.newTax; }

class excludedSaleLine : public TaxChangeFixture, public ::testing::WithParamInterface<ExcludedCase> {};

TEST_P(excludedSaleLine, RewritesLineHeaderAndBalanceAlike)
{
    const ExcludedCase &c = GetParam();
    const int p = product(QStringLiteral("P1"), O);
    // A second product on the same deal, not part of the run: its line must stay as it is yet
    // still count in the header's new totals.
    const int other = product(QStringLiteral("P2"), O);
    const int h = header();
    const int changed = line(h, p, 1, 2200, {2200, 220, 2420}, O);
    const int kept = line(h, other, 2, 500, {1000, 100, 1100}, O);
    const double before = test::customerBalance(db(), customer);
    // 2420 + 1100. A wrong start would make the later difference meaningless, so the test stops
    // here if it fails.
    ASSERT_EQ(before, 3520);

    const auto outcome = run({p}, QString::fromLatin1(c.newTax));

    EXPECT_EQ(stored(changed), c.line);
    EXPECT_EQ(stored(kept), (RetypedLine{1000, 100, 1100, O}));
    const Amounts a = totals(h);
    EXPECT_EQ(a.gum, c.line.ch_salegum + 1000);
    EXPECT_EQ(a.vat, c.line.ch_salevat + 100);
    EXPECT_EQ(a.sum, c.line.ch_salesum + 1100);
    EXPECT_EQ(test::customerBalance(db(), customer), before + c.balanceChange);
    EXPECT_EQ(tex(p), QString::fromLatin1(c.newTax));
    EXPECT_EQ(tex(other), O);
    EXPECT_EQ(outcome.headers, std::set<int>{h});
    EXPECT_EQ(inconsistencies(), QString());
}

INSTANTIATE_TEST_SUITE_P(cases, excludedSaleLine,
                         ::testing::Values(ExcludedCase{"I", RetypedLine{2000, 200, 2200, I}, -220},
                                           ExcludedCase{"N", RetypedLine{2200, 0, 2200, N}, -220},
                                           ExcludedCase{"E", RetypedLine{2200, 0, 2200, QStringLiteral("E")}, -220}));

TEST_F(recalcRun, TouchesOnlyThePeriodAndTheChangedLinesWhileAListedHeaderSumsAllItsLines)
{
    const int p = product(QStringLiteral("P1"), N);
    const int other = product(QStringLiteral("P2"), O);
    // This deal mixes a line to change, one of the same product dated in April and one of another
    // product. Just the first is rewritten, but the header sums the three: supply 2727 + 700 +
    // 1000 = 4427, VAT 373, total 4800.
    const int h1 = header();
    const int inPeriod = line(h1, p, 3, 1000, {3000, 0, 3000}, N);
    const int later = line(h1, p, 1, 700, {700, 0, 700}, N, kOut);
    const int foreign = line(h1, other, 1, 1000, {1000, 100, 1100}, O);
    // A header of lines already 포함 is not listed: its off totals stay as they are.
    const int h2 = header(QStringLiteral("B"));
    const int already = line(h2, p, 1, 1100, {1000, 100, 1100}, I);
    // A supply of 1 serves as a marker: a recalculation of this header would put 1000 back.
    db::execWrite(db(), QStringLiteral("update maechul_sum set cs_supplyamt = 1 where cs_no = :h"), {{"h", h2}});
    // A line typed without a product, in a header of its own.
    const int h3 = header();
    // Product 0 is not in the first run's list, so this line has to wait for the second run.
    const int typed = line(h3, 0, 2, 500, {1000, 0, 1000}, N);

    const auto outcome = run({p}, I, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));

    EXPECT_EQ(stored(inPeriod), (RetypedLine{2727, 273, 3000, I}));
    EXPECT_EQ(stored(later), (RetypedLine{700, 0, 700, N}));
    EXPECT_EQ(stored(foreign), (RetypedLine{1000, 100, 1100, O}));
    EXPECT_EQ(stored(already), (RetypedLine{1000, 100, 1100, I}));
    EXPECT_EQ(stored(typed), (RetypedLine{1000, 0, 1000, N}));
    const Amounts a1 = totals(h1);
    EXPECT_EQ(a1.gum, 2727 + 700 + 1000);
    EXPECT_EQ(a1.vat, 273 + 100);
    EXPECT_EQ(a1.sum, 3000 + 700 + 1100);
    EXPECT_EQ(totals(h2).gum, 1);
    EXPECT_EQ(outcome.headers, std::set<int>{h1});
    EXPECT_EQ(outcome.lines, 1);

    // The row of lines without a product: only those change, and no product.
    const auto unregistered = run({0}, I, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
    // 2 × 500 = 1000, of which an eleventh, rounded, is 91.
    EXPECT_EQ(stored(typed), (RetypedLine{909, 91, 1000, I}));
    EXPECT_EQ(stored(later), (RetypedLine{700, 0, 700, N}));
    // Key 0 has no product row to retype, so the count of products stays 0 although a line was
    // changed.
    EXPECT_EQ(unregistered.products, 0);
    EXPECT_EQ(unregistered.headers, std::set<int>{h3});
    EXPECT_EQ(tex(other), O);
    // Puts the marked header right again, since the overall check would otherwise report it.
    db::execWrite(db(), QStringLiteral("update maechul_sum set cs_supplyamt = 1000 where cs_no = :h"), {{"h", h2}});
    EXPECT_EQ(inconsistencies(), QString());
}

TEST_F(recalcRun, NothingTickedOrAPeriodBackwardsChangesNothing)
{
    const int p = product(QStringLiteral("P1"), N);
    // The line is of type N and dated kIn, so a run that ignored the empty list or the reversed
    // period would rewrite it and alter the snapshot.
    line(header(), p, 3, 1000, {3000, 0, 3000}, N);
    const QString before = snapshot();
    // One pass has a valid period but no products, the other has products, including key 0, but
    // starts after it ends.
    for (const auto &[products, start, end] :
         {std::tuple{std::vector<int>{}, kIn, kIn}, std::tuple{std::vector<int>{p, 0}, kOut, kIn}}) {
        const auto outcome = run(products, I, start, end);
        EXPECT_EQ(outcome.lines, 0);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(recalcRun, AFailureAtTheHeadersLeavesEverythingAsItWas)
{
    const int p = product(QStringLiteral("P1"), N);
    const int l = line(header(), p, 3, 1000, {3000, 0, 3000}, N);
    const QString before = snapshot();
    // Comes after the line is stored, because storing it updates the header.
    refuseHeaderWrites();
    EXPECT_THROW(run({p}, I), db::DbError);
    // The error must not leave a transaction open, or later writes on this connection would join
    // the failed run.
    EXPECT_FALSE(db().inTransaction());
    // The product's type and the line's amounts have to go back together with the header, not just
    // the statement that failed.
    EXPECT_EQ(snapshot(), before);
    allowHeaderWrites();
    // The same run goes through once the trigger is gone, so the failure left nothing behind that
    // blocks a repeat.
    run({p}, I);
    EXPECT_EQ(stored(l), (RetypedLine{2727, 273, 3000, I}));
    EXPECT_EQ(inconsistencies(), QString());
}

// ---------------------------------------------------------------- the service

TEST_F(TaxChangeFixture, TheServiceAnswersOnlyForTheSignedInUserOnItsLocation)
{
    ASSERT_TRUE(connected);
    struct Case {
        const char *driver;
        QString location, employee;
        bool answer;
    };
    // The accepted row comes first, with blanks around the ID; each of the others breaks one
    // condition. 'bo' is there because a mere beginning of the signed-in ID must not pass.
    for (const Case &c : {Case{"FB", kLocation, QStringLiteral("  boss "), true},
                          Case{"ODBC", kLocation, QStringLiteral("boss"), false},
                          Case{"FB", QStringLiteral("/other.fdb"), QStringLiteral("boss"), false},
                          Case{"FB", kLocation, QString(), false},
                          Case{"FB", kLocation, QStringLiteral("bo"), false}}) {
        // A new service per row, so a connection accepted in one row cannot answer for the next.
        taxchange::BusinessServerMethods s(db(), kLocation, QStringLiteral("boss"));
        EXPECT_EQ(s.SetDataConnect(QString::fromLatin1(c.driver), QStringLiteral("localhost"), c.location, c.employee),
                  c.answer)
            << c.driver << " " << c.location.toStdString() << " " << c.employee.toStdString();
    }
    // The signed-in ID must belong to an employee.
    taxchange::BusinessServerMethods stranger(db(), kLocation, QStringLiteral("ghost"));
    EXPECT_FALSE(stranger.SetDataConnect(QStringLiteral("FB"), QStringLiteral("localhost"), kLocation,
                                         QStringLiteral("ghost")));
    // Without a connection the answer is the fixed message, whatever header is asked for; this
    // test has none.
    EXPECT_EQ(stranger.DoRecalcTax(1), taxchange::kNotConnected);
    EXPECT_EQ(service.EchoString(QStringLiteral("과세 구분")), QStringLiteral("과세 구분"));
    // The emoji takes two UTF-16 units, so turning the string round unit by unit would break it;
    // the pair has to stay in order.
    EXPECT_EQ(service.ReverseString(QStringLiteral("ab가나😀")), QStringLiteral("😀나가ba"));
    EXPECT_EQ(service.SetDataDisConnect(), QString());
    EXPECT_EQ(service.DoRecalcTax(1), taxchange::kNotConnected);
}

TEST_F(TaxChangeFixture, DoRecalcTaxSumsEveryLineOfTheHeaderAndReportsErrors)
{
    const int h = header();
    line(h, 0, 1, 1000, {1000, 100, 1100}, O);
    line(h, 0, 1, 500, {500, 0, 500}, N);
    // Clears the totals without a condition, which is harmless with a single header in the test.
    // The recalculation then has to rebuild 1500, 100 and 1600 from the lines alone.
    db::execWrite(db(), QStringLiteral("update maechul_sum set cs_supplyamt = 0, cs_vatamt = 0, cs_salesum = 0"));
    EXPECT_EQ(service.DoRecalcTax(h), QString());
    const Amounts a = totals(h);
    EXPECT_EQ(a.gum, 1500);
    EXPECT_EQ(a.vat, 100);
    EXPECT_EQ(a.sum, 1600);
    EXPECT_EQ(test::customerBalance(db(), customer), 1600);
    refuseHeaderWrites();
    // A database error comes back as text instead of being thrown, and the totals stay at their
    // last good values.
    EXPECT_NE(service.DoRecalcTax(h), QString());
    EXPECT_EQ(totals(h).sum, 1600);
}

// ---------------------------------------------------------------- the window

class recalcWindow : public TaxChangeFixture {
protected:
    // The event loop runs once after showing, so events already posted are handled before a test
    // looks at the grid.
    void open(std::unique_ptr<taxchange::TServerMethods1Client> s = nullptr)
    {
        window = std::make_unique<taxchange::TRecalcTax_f>(dm, std::move(s));
        window->show();
        QApplication::processEvents();
    }
    grid::Grid &g() { return *window->prdGrid1TV1; }
    // Gives -1 when no row has this product, so tick() and ticked() need a product that is in the
    // grid. Product 0 is the row for lines without a product.
    int recordOf(int product) { return g().model().findRecord(QStringLiteral("prdGrid1TV1NO"), product); }
    void tick(int product) { g().model().setTicked(recordOf(product), QStringLiteral("prdGrid1TV1CHOICE"), true); }
    bool ticked(int product) { return g().model().isTicked(recordOf(product), QStringLiteral("prdGrid1TV1CHOICE")); }
    // Emits the header's signal directly, the same one a click on the tick column's heading would
    // raise, without needing screen coordinates.
    void clickHeaderTick() { emit g().bandHeader()->tickHeaderClicked(g().columnIndex(QStringLiteral("prdGrid1TV1CHOICE"))); }
    // Goes forward only, by clicking the next button. Page 4 is the furthest to ask for: there the
    // same button starts the run.
    void toPage(int page)
    {
        while (window->cxPageControl1->currentIndex() < page)
            window->btn_upgrade->click();
    }
    void shoot(const char *name)
    {
        QApplication::processEvents();
        window->grab().save(test::screenshotPath(name));
    }

    // Belongs to the derived class, so it is destroyed before the data module and connection it
    // was given.
    std::unique_ptr<taxchange::TRecalcTax_f> window;
};

TEST_F(recalcWindow, WalksThePagesAndRunsOverTheTickedRows)
{
    // Price captions and the number of decimals come from the settings, so they are stored and
    // reloaded before the window is built. Two decimals turn 1234.5 into 1,234.50 below.
    db::execWrite(db(), QStringLiteral("update myinfo set ki_price_a = '도매가', ki_price_b = '소매가', ki_sosu_dan = '2'"));
    dm.InfoSetting();
    // Two codes begin with A and one with B, so a filter can hide part of the grid. The types
    // differ as well, to show which products the run reaches.
    const int p1 = product(QStringLiteral("A-100"), O);
    const int p2 = product(QStringLiteral("A-200"), I);
    const int p3 = product(QStringLiteral("B-100"), N);
    db::execWrite(db(), QStringLiteral("update product set pr_outprice = 1234.5, pr_inprice = 1000 where pr_no = :p"),
                  {{"p", p1}});
    const int h = header();
    // Dated today because the wizard's period starts out as today, and this walk leaves it so.
    const int l1 = line(h, p1, 1, 2200, {2200, 220, 2420}, O, text::dateText(QDate::currentDate()));
    const int l3 = line(h, p3, 1, 1000, {1000, 0, 1000}, N, text::dateText(QDate::currentDate()));
    const int typed = line(h, 0, 1, 1000, {1000, 100, 1100}, O, text::dateText(QDate::currentDate()));
    // Created before the window opens, so an unexpected message box is answered and recorded
    // instead of blocking the test; the list must be empty at the end.
    test::BoxAnswerer boxes;
    open();

    struct Page {
        bool back;
        const char *next;
    };
    // Per page, whether the back button shows and what the next button says. It changes to the
    // start caption on the last page.
    const Page pages[] = {{false, "다음"}, {true, "다음"}, {true, "다음"}, {true, "다음"}, {true, "시작"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window->cxPageControl1->currentIndex(), i);
        EXPECT_EQ(window->btn_before->isVisible(), pages[i].back);
        EXPECT_EQ(window->btn_upgrade->text(), QString::fromUtf8(pages[i].next));
        if (i == 1) {
            EXPECT_EQ(g().recordCount(), 3);
            EXPECT_EQ(window->lab_count->text(), QStringLiteral("0/3"));
            EXPECT_EQ(g().model().column(g().columnIndex(QStringLiteral("prdGrid1TV1OUTPRICEA"))).caption,
                      QStringLiteral("도매가"));
            EXPECT_EQ(g().model().displayText(recordOf(p1), g().columnIndex(QStringLiteral("prdGrid1TV1OUTPRICEA"))),
                      QStringLiteral("1,234.50"));
            EXPECT_EQ(g().model().displayText(recordOf(p2), g().columnIndex(QStringLiteral("prdGrid1TV1TAX"))),
                      QStringLiteral("포함"));
            // The header tick under a filter takes only the shown rows, and gives them back.
            g().setFilterText(QStringLiteral("prdGrid1TV1CODE"), QStringLiteral("A"));
            clickHeaderTick();
            EXPECT_TRUE(ticked(p1) && ticked(p2));
            EXPECT_FALSE(ticked(p3));
            EXPECT_EQ(window->lab_count->text(), QStringLiteral("2/3"));
            shoot("recalctax_products.png");
            // The second click unticks the same two rows, and the count returns to 0 of 3.
            clickHeaderTick();
            EXPECT_FALSE(ticked(p1) || ticked(p2));
            EXPECT_EQ(window->lab_count->text(), QStringLiteral("0/3"));
            // A ticked row the filter hides is still run over.
            tick(p1);
            // Ticking p1 first and then filtering on B hides a ticked row; its line and type are
            // checked after the run.
            g().setFilterText(QStringLiteral("prdGrid1TV1CODE"), QStringLiteral("B"));
            tick(p3);
        }
        if (i == 2) {
            // Adds a row with key 0 that is already ticked. Clearing the box takes the row away,
            // and setting it again gives 3 of 4: p1, p3 and this one.
            window->cb_else->setChecked(true);
            EXPECT_EQ(g().recordCount(), 4);
            EXPECT_TRUE(ticked(0));
            window->cb_else->setChecked(false);
            EXPECT_EQ(recordOf(0), -1);
            window->cb_else->setChecked(true);
            EXPECT_EQ(window->lab_count->text(), QStringLiteral("3/4"));
        }
        if (i == 3) {
            EXPECT_EQ(window->startdate->date(), QDate::currentDate());
            EXPECT_EQ(window->enddate->date(), QDate::currentDate());
            window->btn_date->click();
            EXPECT_TRUE(window->publicDate1_f1->isVisible());
            // Closes the date panel again so that it does not stay open over the following pages.
            window->publicDate1_f1->FrameExit();
        }
        if (i == 4) {
            EXPECT_EQ(window->cmb_tax->count(), 4);
            EXPECT_EQ(window->cmb_tax->currentText(), QStringLiteral("포함"));
            // The second entry is N, the type the ticked rows carry after the run.
            window->cmb_tax->setCurrentIndex(1);
            shoot("recalctax_start.png");
            window->btn_upgrade->click();
            // Leaves before the click at the end of the loop, which would press the start button a
            // second time.
            break;
        }
        window->btn_upgrade->click();
    }
    // After a finished run the back button is disabled, and Qt ignores click() on a disabled
    // button, so the page stays at 4.
    window->btn_before->click();
    QApplication::processEvents();

    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    // The VAT of 220 goes and the supply of 2200 becomes the total.
    EXPECT_EQ(stored(l1), (RetypedLine{2200, 0, 2200, N}));
    EXPECT_EQ(stored(l3), (RetypedLine{1000, 0, 1000, N}));
    EXPECT_EQ(stored(typed), (RetypedLine{1000, 0, 1000, N}));
    EXPECT_EQ(tex(p1), N);
    // p2 was ticked and unticked again through the header, so it keeps its type.
    EXPECT_EQ(tex(p2), I);
    EXPECT_EQ(tex(p3), N);
    EXPECT_EQ(inconsistencies(), QString());
    EXPECT_EQ(window->cxPageControl1->currentIndex(), 4);
    EXPECT_FALSE(window->btn_before->isEnabled());
    EXPECT_FALSE(window->btn_upgrade->isEnabled());
    EXPECT_EQ(window->btn_ext->text(), QStringLiteral("닫기"));
    EXPECT_EQ(window->Gauge2->value(), window->Gauge2->maximum());
}

TEST_F(recalcWindow, AFailedRunSaysSoKeepsItsButtonsAndRunsAgain)
{
    const int p = product(QStringLiteral("P1"), N);
    const int l = line(header(), p, 3, 1000, {3000, 0, 3000}, N, text::dateText(QDate::currentDate()));
    open();
    toPage(4);
    tick(p);
    // Set after the deal is stored and before the snapshot, so the comparison covers just the
    // failed run.
    refuseHeaderWrites();
    const QString before = snapshot();
    {
        // Limited to this block: it answers the failure message and checks that it was the only
        // box.
        test::BoxAnswerer boxes;
        window->btn_upgrade->click();
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList{taxchange::kRecalcFailed});
    }
    EXPECT_EQ(snapshot(), before);
    // After a failure the wizard stays usable: both buttons remain enabled and the captions are
    // still those from before a finished run.
    EXPECT_TRUE(window->btn_before->isEnabled());
    EXPECT_TRUE(window->btn_upgrade->isEnabled());
    EXPECT_EQ(window->btn_upgrade->text(), QStringLiteral("시작"));
    EXPECT_EQ(window->btn_ext->text(), QStringLiteral("취소"));

    allowHeaderWrites();
    // Ticks, period and type survive the failure, so one more click is enough. The type is the
    // preset I: 3000 becomes 2727 and 273.
    window->btn_upgrade->click();
    EXPECT_EQ(stored(l), (RetypedLine{2727, 273, 3000, I}));
    EXPECT_FALSE(window->btn_upgrade->isEnabled());
}

TEST_F(recalcWindow, WithoutTheServicesAnswerItShowsNoProductsAndWritesNothing)
{
    const int p = product(QStringLiteral("P1"), N);
    // A line without a product, dated today, which the run below would rewrite if it went ahead
    // despite the refusal.
    line(header(), 0, 3, 1000, {3000, 0, 3000}, N, text::dateText(QDate::currentDate()));
    // Differs from the ID the business data belongs to and has no employee row; it has to be set
    // before the window opens and asks for its connection.
    app::LoginItem.customerID = QStringLiteral("someone");
    const QString before = snapshot();
    test::BoxAnswerer boxes;
    open();
    QApplication::processEvents();
    EXPECT_EQ(boxes.texts(), QStringList{taxchange::kServiceRefused});
    EXPECT_EQ(g().recordCount(), 0);
    EXPECT_EQ(recordOf(p), -1);
    // Even without products the pages can be walked and the row of lines without a product ticked,
    // so the start button is pressed with something to run over. The refusal must hold there too.
    toPage(4);
    window->cb_else->setChecked(true);
    window->btn_upgrade->click();
    QApplication::processEvents();
    EXPECT_EQ(snapshot(), before);
    // A run that was refused does not count as finished, so the button stays enabled.
    EXPECT_TRUE(window->btn_upgrade->isEnabled());
}

} // namespace
