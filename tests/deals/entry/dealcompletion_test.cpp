/*
 * Runs the actions that end a deal entry (complete and close, complete and continue, cancel,
 * statement, invoice) on a test database, then checks the returned outcome, the entry state and
 * the stored rows. The RefreshOpener tests need no database: they pass an opening mode to
 * refreshOpener and look at which lists were refreshed. The other tests share the Completion
 * fixture, whose context() gathers the connection, settings, rights, lists and hooks that an
 * action works with. A test typically changes a fixture member, builds a deal with the helpers,
 * runs an action and compares the row counts. Two logs show side effects: lists.log for refreshed
 * lists and opened for document hooks that ran.
 */
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "deals/entry/dealcompletion.h"
#include "deals/entry/dealloaders.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/quoteopener.h"
#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QHash>
#include <QSqlQuery>
#include <QWidget>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

using namespace kovantu;
using namespace kovantu::app;
using namespace kovantu::test;

namespace {

// The stamp's day differs on purpose from the 2024-10-30 that newDeal() types in, so a test that
// expects the typed date to survive would notice the stamp's day in its place.
const DealStamp kDay = DealStamp::of(QDate(2026, 12, 1), QStringLiteral("clerk"));

// The lists that opened the deal entry, each writing what it was asked into one log.
struct LoggingLedger : DealOpener, CustomerLedgerBalance {
    // Not owned, and dereferenced without a check, so it has to be set before the first refresh;
    // FakeLists::open does that.
    QStringList *log = nullptr;
    QString name;
    void WriteContentsToGrid() override { *log << name + QStringLiteral(".WriteContentsToGrid"); }
    void ShowSelectedCustomerBalance() override { *log << name + QStringLiteral(".balance"); }
};
struct LoggingQuoteList : QuoteOpener {
    QStringList *log = nullptr;
    QString name;
    // Both queries answer with empty values; of this list's methods only db_refresh leaves a trace
    // in the log.
    QuoteDocumentRow focusedDocument() const override { return {}; }
    std::vector<QuoteLine> documentLines() const override { return {}; }
    void db_refresh() override { *log << name + QStringLiteral(".db_refresh"); }
};
// Owns the fake lists and the log they write to. Each list keeps a pointer to that log, so the
// object has to stay at one address while its lists are in use.
class FakeLists : public OpenerLists {
public:
    // Calls from different lists land here in the order they happen, so comparing the whole list
    // also checks the order of the refreshes.
    QStringList log;
    void open(const QString &name)
    {
        // The suffix alone does not decide: TDealManagement_f ends in Management_f too, but lacks
        // the TEstimate or TOrder prefix and becomes a ledger. A name that fits neither pattern
        // also ends up as a ledger.
        if (name.endsWith(QLatin1String("Management_f")) &&
            (name.startsWith(QLatin1String("TEstimate")) || name.startsWith(QLatin1String("TOrder")))) {
            auto list = std::make_unique<LoggingQuoteList>();
            list->log = &log;
            list->name = name;
            // Opening the same name again destroys the earlier list, so a pointer obtained from
            // quoteList() before that must not be used afterwards.
            quotes_[name] = std::move(list);
        } else {
            auto ledger = std::make_unique<LoggingLedger>();
            ledger->log = &log;
            ledger->name = name;
            ledgers_[name] = std::move(ledger);
        }
    }
    void openAll()
    {
        for (const char *n : {"TDealManagement_f", "TPeriodManagement_f", "TEstimateManagement_f", "TOrderManagement_f"})
            open(QString::fromLatin1(n));
    }
    // Null means that no such ledger is open, which is the case refreshOpener has to pass over.
    // The map keeps ownership of what is returned.
    DealOpener *ledger(const QString &className) const override
    {
        const auto it = ledgers_.find(className);
        return it == ledgers_.end() ? nullptr : it->second.get();
    }
    QuoteOpener *quoteList(const QString &className) const override
    {
        const auto it = quotes_.find(className);
        return it == quotes_.end() ? nullptr : it->second.get();
    }

private:
    // Keyed by window class name. Ledgers and quote lists are kept apart, so a name opened as one
    // kind is not found by the lookup for the other.
    std::map<QString, std::unique_ptr<LoggingLedger>> ledgers_;
    std::map<QString, std::unique_ptr<LoggingQuoteList>> quotes_;
};

// Deal modes rewrite the deal ledger and then show the balance; Period modes rewrite only the
// period ledger. PassEstimateSale and PassOrderBuy refresh their quote list before the period
// ledger, while the Copy modes leave the quote lists alone. The last two rows pin down that an
// empty mode refreshes nothing and that the match is case sensitive.
TEST(RefreshOpener, RefreshesTheListsOfEachOpeningMode)
{
    const struct {
        const char *mode;
        QStringList calls;
    } cases[] = {
        {"DealManagement", {"TDealManagement_f.WriteContentsToGrid", "TDealManagement_f.balance"}},
        {"DealSale", {"TDealManagement_f.WriteContentsToGrid", "TDealManagement_f.balance"}},
        {"DealBuy", {"TDealManagement_f.WriteContentsToGrid", "TDealManagement_f.balance"}},
        {"PeriodManagement", {"TPeriodManagement_f.WriteContentsToGrid"}},
        {"PeriodSale", {"TPeriodManagement_f.WriteContentsToGrid"}},
        {"PeriodBuy", {"TPeriodManagement_f.WriteContentsToGrid"}},
        {"PassEstimateSale", {"TEstimateManagement_f.db_refresh", "TPeriodManagement_f.WriteContentsToGrid"}},
        {"CopyEstimateBuy", {"TPeriodManagement_f.WriteContentsToGrid"}},
        {"CopyOrderSale", {"TPeriodManagement_f.WriteContentsToGrid"}},
        {"PassOrderBuy", {"TOrderManagement_f.db_refresh", "TPeriodManagement_f.WriteContentsToGrid"}},
        {"", {}},
        {"dealmanagement", {}},
    };
    // Fresh lists for each mode start with an empty log, so calls from one case cannot leak into
    // the next.
    for (const auto &c : cases) {
        FakeLists lists;
        lists.openAll();
        refreshOpener(QString::fromLatin1(c.mode), lists);
        EXPECT_EQ(lists.log, c.calls) << c.mode;
    }
    FakeLists none; // a list that is not open is passed over
    refreshOpener(QStringLiteral("PassOrderBuy"), none);
    EXPECT_TRUE(none.log.isEmpty());
}

// The default lists are the open windows registered under their class names.
struct RegisteredLedger : QWidget, DealOpener {
    int refreshed = 0;
    void WriteContentsToGrid() override { ++refreshed; }
};

// Calls refreshOpener without a lists argument, so the ledger can only be reached through the
// window registration made here.
TEST(RefreshOpener, FindsTheRegisteredLedgerByClassName)
{
    RegisteredLedger ledger;
    setPickWindow(QStringLiteral("TPeriodManagement_f"), &ledger);
    refreshOpener(QStringLiteral("CopyOrderSale"));
    EXPECT_EQ(ledger.refreshed, 1);
    // The ledger is a local variable, so leaving it registered would hand later tests a dangling
    // pointer. The check above is an EXPECT, which does not return on failure, so this line still
    // runs.
    setPickWindow(QStringLiteral("TPeriodManagement_f"), nullptr);
}

// Gives each test its own database, filled with one customer, one product and one book, plus hooks
// that only log. The order of the members matters: db and settings are built from dm and must come
// after it, and t comes before dm so that the connection is destroyed before the test database it
// points to.
class Completion : public ::testing::Test {
protected:
    TestDatabase t;
    Tdbmdl_f dm;
    db::Database &db = dm.FDConnection1;
    Settings settings{dm.InfoData1};
    // Row keys, filled in by SetUp. Zero stands for no row, which is also how a deal without a
    // customer is expressed in cu_no.
    int cu = 0, p1 = 0, book = 0;
    FakeLists lists;
    DealDocumentHooks hooks;
    // Looked up by column name through context(). A column that is not listed yields an empty
    // string, not "Y".
    QHash<QString, QString> rights{{"da_specification", "Y"}, {"da_tax", "Y"}, {"da_tax_i", "Y"}};
    QString elecState = QStringLiteral("Setting");
    QStringList opened; // the document hooks that ran, with the key they were handed

    // The connection has to be open before anything else here, since the settings and the added
    // rows are written through it. The hooks are installed as loggers, and a test that needs other
    // behaviour replaces a hook before it runs the action.
    void SetUp() override
    {
        dm.FDConnection1.open(t.settings());
        // The discount setting 7 differs from the 3 that newDeal() types and the 12 used in the
        // continue test, so the value found in the box afterwards tells where it came from.
        setSettings({{"ki_discount", "7"}, {"ga_newpaper", "0"}, {"ga_preview", "미리보기"}});
        cu = addCustomer(db, QStringLiteral("C1"), 0);
        p1 = addProduct(db, QStringLiteral("P1"), 100);
        book = addBook(db, QStringLiteral("B1"), 0);
        lists.openAll();
        // Logs the key the request carries, not one read from the entry state, so the tests can
        // check which header the action chose to print.
        hooks.statement = [this](const StatementRequest &r) {
            opened << QStringLiteral("statement %1").arg(r.SelectNO);
        };
        // Builds one logging hook per form. The inner lambda copies only the pointer to the name,
        // which stays valid because the names passed in are string literals. It logs the goods
        // header key, so a deal without goods shows up as, for example, "THiworks_f 0".
        const auto form = [this](const char *name) {
            return [this, name](const InvoiceRequest &r) {
                opened << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(r.state->MaSelectNO);
            };
        };
        hooks.paperTaxInvoice = form("TTax_f");
        hooks.paperBill = form("TTaxE_f");
        hooks.electronicTaxInvoice = form("THiworks_f");
        hooks.electronicBill = form("THiworksE_f");
    }

    // Writes the values to the database and then runs InfoSetting, so that settings, which is
    // built on dm.InfoData1, shows them. Without the second step an action would go on working
    // with the earlier values.
    void setSettings(const SettingValues &values)
    {
        updateSettings(db, values);
        dm.InfoSetting();
    }

    // The rights and the electronic tax state are passed as lambdas that read the fixture when
    // called, and the lists and hooks as pointers. A change to those members therefore takes
    // effect even in a context built earlier. The context must not outlive the fixture.
    DealCompletionContext context(const QString &mode = QStringLiteral("DealManagement"))
    {
        return DealCompletionContext{db,
                                     settings,
                                     kDay,
                                     mode,
                                     [this](const QString &column) { return rights.value(column); },
                                     [this] { return elecState; },
                                     &lists,
                                     &hooks,
                                     nullptr};
    }

    // A new deal with its heading filled in but no goods or money rows. Used as it is, it stands
    // for the empty-grid case; the add helpers below turn it into something that can be saved.
    DealEntryState newDeal()
    {
        DealEntryState s;
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QStringLiteral("2024-10-30");
        s.cu_no = cu;
        s.edt_cucode = QStringLiteral("C1");
        s.edt_customer = QStringLiteral("거래처 C1");
        s.da_no = 3;
        s.edt_dacode = QStringLiteral("E1");
        s.edt_damdang = QStringLiteral("사원");
        s.mae_gerae = QStringLiteral("A");
        s.su_gerae = QStringLiteral("E");
        s.hal_gerae = QStringLiteral("G");
        s.edt_discount = QStringLiteral("3");
        return s;
    }
    // Works out the amounts the way a typed line would hold them: 2 pieces at 1000 give gum 2000,
    // vat 200 and sum 2200.
    void addGoods(DealEntryState &s, double su, double dan)
    {
        GoodsLine l;
        l.prno = p1;
        l.code = QStringLiteral("P1");
        l.pummyung = QStringLiteral("볼트");
        l.su = su;
        l.dan = dan;
        l.gum = su * dan;
        l.vat = l.gum / 10;
        l.sum = l.gum + l.vat;
        l.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(l);
        // The totals of the state are derived from the rows, so they have to be summed again after
        // each added line; otherwise the deal would carry totals that disagree with its grid.
        SumGoodsLines(s);
    }
    // Adds a receipt into the fixture's book and renews the money totals, as addGoods does for the
    // goods side.
    void addMoney(DealEntryState &s, double won)
    {
        s.suGrid1TV1.push_back({QStringLiteral("B1"), QStringLiteral("통장"), won, book});
        SumMoneyRows(s);
    }
    // The standard deal of these tests: goods of 2200 and 550 with tax, and 1000 paid. Saving it
    // writes two headers, one for goods and one for money, and two goods lines, which is where the
    // counts of 2 in the tests come from.
    DealEntryState goodsAndMoney()
    {
        DealEntryState s = newDeal();
        addGoods(s, 2, 1000);
        addGoods(s, 1, 500);
        addMoney(s, 1000);
        return s;
    }
    // A deal saved by the statement action and still open in the window.
    DealEntryState stored()
    {
        DealEntryState s = goodsAndMoney();
        const CompletionOutcome o = issueStatement(s, context());
        // An ASSERT cannot be used here, because googletest's fatal checks need a function that
        // returns void.
        EXPECT_TRUE(o.saved) << o.message.toStdString();
        // Drops the entry logged by the save above, so the caller's own check on opened starts
        // from an empty list.
        opened.clear();
        return s;
    }
    // Counts the whole table, not one deal, so a test that saves several deals has to expect the
    // sum or compare with a count taken before.
    int headers() { return db::scalarInt(db, QStringLiteral("select count(*) from maechul_sum")); }
    int lines() { return db::scalarInt(db, QStringLiteral("select count(*) from maechul")); }
    // Makes the database itself reject new headers, so the save fails inside a real statement. The
    // exception is created first because the trigger refers to it. Its text is what the failure
    // test looks for in the outcome's details. Only inserts are refused; updates of stored headers
    // would still pass.
    void refuseHeaders()
    {
        db::execDirect(db, "CREATE EXCEPTION TEST_HEADER_REFUSED 'the test refuses this header'");
        db::execDirect(db, "CREATE TRIGGER TEST_REFUSE_HEADER FOR maechul_sum ACTIVE BEFORE INSERT POSITION 5 AS "
                           "BEGIN EXCEPTION TEST_HEADER_REFUSED; END");
    }
};

TEST_F(Completion, CompleteAndCloseSavesRefreshesTheOpenerAndCloses)
{
    DealEntryState s = goodsAndMoney();
    const CompletionOutcome o = completeAndClose(s, context(QStringLiteral("DealSale")));
    EXPECT_TRUE(o.saved);
    EXPECT_TRUE(o.close);
    EXPECT_TRUE(o.message.isEmpty());
    EXPECT_EQ(headers(), 2);
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(lists.log, (QStringList{"TDealManagement_f.WriteContentsToGrid", "TDealManagement_f.balance"}));
    // Goods with tax add to the balance and the payment reduces it: 2200 + 550 - 1000 = 1750. The
    // doubles are compared exactly, without a tolerance.
    EXPECT_EQ(customerBalance(db, cu), 2000 * 1.1 + 500 * 1.1 - 1000);
}

// cancelAndClose takes neither the state nor a context, so it has nothing to save from and no
// lists to refresh.
TEST_F(Completion, CancelClosesWithoutSavingOrRefreshing)
{
    const CompletionOutcome o = cancelAndClose();
    EXPECT_TRUE(o.close);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.box, CompletionOutcome::Box::None);
}

// Empty grids save nothing; a stored deal stays as stored, never removed by a rewrite.
TEST_F(Completion, EmptyGridsSaveNothingInEveryAction)
{
    using Action = std::function<CompletionOutcome(DealEntryState &)>;
    // A new empty deal closes silently under 완료닫기 and gets kNothingToSave from the other actions
    // tried with one. A stored deal whose grids were emptied gets kStoredDealEmptied each time,
    // and only the two 완료 actions close the window then.
    const struct {
        const char *name;
        Action run;
        bool storedDeal;
        QString message;
        bool close;
    } cases[] = {
        {"완료닫기 new", [&](DealEntryState &s) { return completeAndClose(s, context()); }, false, {}, true},
        {"완료닫기 stored", [&](DealEntryState &s) { return completeAndClose(s, context()); }, true, kStoredDealEmptied, true},
        {"완료연속 new", [&](DealEntryState &s) { return completeAndContinue(s, context()); }, false, kNothingToSave, false},
        {"완료연속 stored", [&](DealEntryState &s) { return completeAndContinue(s, context()); }, true, kStoredDealEmptied, true},
        {"거래명세서 new", [&](DealEntryState &s) { return issueStatement(s, context()); }, false, kNothingToSave, false},
        {"거래명세서 stored", [&](DealEntryState &s) { return issueStatement(s, context()); }, true, kStoredDealEmptied, false},
        {"종이세금계산서 stored",
         [&](DealEntryState &s) { return issueInvoice(s, context(), InvoiceDocument::PaperTaxInvoice); }, true,
         kStoredDealEmptied, false},
        {"전자계산서 new",
         [&](DealEntryState &s) { return issueInvoice(s, context(), InvoiceDocument::ElectronicBill); }, false,
         kNothingToSave, false},
    };
    for (const auto &c : cases) {
        DealEntryState s = c.storedDeal ? stored() : newDeal();
        // Taken after stored(), which itself adds two headers and two lines on each call, so the
        // table grows from case to case and fixed numbers would not work.
        const int headersBefore = headers();
        const int linesBefore = lines();
        const double balanceBefore = customerBalance(db, cu);
        s.maGrid1TV1.clear();
        s.suGrid1TV1.clear();
        s.haGrid1TV1.clear();
        // Marks both grids as edited, as after removing the rows by hand, so that an action cannot
        // leave the database alone merely because nothing seemed changed.
        s.MaEditCheck = s.SuEditCheck = QStringLiteral("yes");
        lists.log.clear();
        const CompletionOutcome o = c.run(s);
        EXPECT_EQ(o.message, c.message) << c.name;
        EXPECT_EQ(o.close, c.close) << c.name;
        EXPECT_FALSE(o.saved) << c.name;
        EXPECT_EQ(headers(), headersBefore) << c.name;
        EXPECT_EQ(lines(), linesBefore) << c.name;
        EXPECT_EQ(customerBalance(db, cu), balanceBefore) << c.name;
        EXPECT_TRUE(opened.isEmpty()) << c.name;
        EXPECT_TRUE(lists.log.isEmpty()) << c.name;
    }
}

TEST_F(Completion, MissingDateOrCustomerSavesNothingAndFocusesTheBox)
{
    using Action = std::function<CompletionOutcome(DealEntryState &)>;
    const std::pair<const char *, Action> actions[] = {
        {"완료닫기", [&](DealEntryState &s) { return completeAndClose(s, context()); }},
        {"완료연속", [&](DealEntryState &s) { return completeAndContinue(s, context()); }},
        {"거래명세서", [&](DealEntryState &s) { return issueStatement(s, context()); }},
        {"종이계산서", [&](DealEntryState &s) { return issueInvoice(s, context(), InvoiceDocument::PaperBill); }},
        {"전자세금계산서",
         [&](DealEntryState &s) { return issueInvoice(s, context(), InvoiceDocument::ElectronicTaxInvoice); }},
    };
    // A date box holding only the separators of its mask counts as empty. When the date and the
    // customer are both absent, the date is reported first and gets the focus.
    const struct {
        const char *date;
        bool customer;
        QString message, focus;
    } inputs[] = {
        {"", true, kDealDateMissing, "dte_date"},
        {"    -  -  ", true, kDealDateMissing, "dte_date"},
        {"    -  -  ", false, kDealDateMissing, "dte_date"},
        {"2024-10-30", false, kDealCustomerMissing, "edt_customer"},
    };
    for (const auto &[name, run] : actions) {
        for (const auto &in : inputs) {
            DealEntryState s = goodsAndMoney();
            s.dte_date = QString::fromLatin1(in.date);
            // Only the number is cleared while edt_customer still shows a name, so the check has
            // to go by cu_no and not by the visible text.
            if (!in.customer)
                s.cu_no = 0;
            const CompletionOutcome o = run(s);
            EXPECT_EQ(o.box, CompletionOutcome::Box::Information) << name << " " << in.date;
            EXPECT_EQ(o.message, in.message) << name << " " << in.date;
            EXPECT_EQ(o.focus, in.focus) << name;
            EXPECT_FALSE(o.close) << name;
            // A refused statement must not leave its box ticked, or a later save would mark the
            // deal as issued.
            EXPECT_FALSE(s.chb_myung) << name;
        }
    }
    // Checked once after all 20 combinations, five actions with four inputs each: not one of them
    // may have left a header behind.
    EXPECT_EQ(headers(), 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(lists.log.isEmpty());
}

TEST_F(Completion, ContinueKeepsCustomerEmployeeAndDateFromTheLedgerByCustomer)
{
    // After the deal and estimate modes the customer and employee stay for the next entry and the
    // focus goes to the date. After the Period modes both are cleared, so the focus goes to the
    // customer box. The date is kept in either case.
    const struct {
        const char *mode;
        bool keepsCustomer;
        const char *focus;
    } cases[] = {
        {"DealManagement", true, "dte_date"},
        {"DealSale", true, "dte_date"},
        {"PassEstimateSale", true, "dte_date"},
        {"PeriodManagement", false, "edt_customer"},
        {"PeriodBuy", false, "edt_customer"},
    };
    for (const auto &c : cases) {
        DealEntryState s = goodsAndMoney();
        // Ticks, memo and discount are given values that a new deal must not inherit, so the
        // checks below show that they were really reset.
        s.chb_myung = s.chb_tax = true;
        s.edt_maememo = QStringLiteral("메모");
        s.edt_discount = QStringLiteral("12");
        lists.log.clear();
        const CompletionOutcome o = completeAndContinue(s, context(QString::fromLatin1(c.mode)));
        EXPECT_TRUE(o.saved) << c.mode;
        EXPECT_TRUE(o.newDeal) << c.mode;
        EXPECT_FALSE(o.close) << c.mode;
        EXPECT_EQ(o.focus, QString::fromLatin1(c.focus)) << c.mode;
        EXPECT_TRUE(lists.log.isEmpty()) << c.mode << ": 완료연속 refreshes no list";
        EXPECT_EQ(s.dte_date, QStringLiteral("2024-10-30")) << c.mode;
        EXPECT_EQ(s.cu_no, c.keepsCustomer ? cu : 0) << c.mode;
        EXPECT_EQ(s.edt_customer, c.keepsCustomer ? QStringLiteral("거래처 C1") : QString()) << c.mode;
        EXPECT_EQ(s.da_no, c.keepsCustomer ? 3 : 0) << c.mode;
        EXPECT_EQ(s.edt_damdang, c.keepsCustomer ? QStringLiteral("사원") : QString()) << c.mode;
        EXPECT_TRUE(allGridsEmpty(s)) << c.mode;
        EXPECT_EQ(s.ced_mae_sum, 0) << c.mode;
        EXPECT_EQ(s.InputState, QStringLiteral("ins")) << c.mode;
        EXPECT_EQ(s.WorkKind, QStringLiteral("ins")) << c.mode;
        EXPECT_FALSE(s.chb_myung || s.chb_tax) << c.mode;
        EXPECT_TRUE(s.edt_maememo.isEmpty()) << c.mode;
        EXPECT_EQ(s.edt_discount, QStringLiteral("7")) << c.mode << ": the rate box from ki_discount";
    }
    // Each of the five modes saved one deal of two headers, ten in all, which also proves that
    // continuing did not edit the deal saved just before.
    EXPECT_EQ(headers(), 2 * int(std::size(cases)));
}

// A failed save keeps every line and row and runs nothing of what follows a success.
TEST_F(Completion, AFailedSaveKeepsEverythingAndSaysSo)
{
    // Stays in force for the whole test, so each action below meets the same refusal on its first
    // header.
    refuseHeaders();
    using Action = std::function<CompletionOutcome(DealEntryState &)>;
    // The message names what the user asked for: the 완료 actions share one, the statement has its
    // own, and tax invoices and bills differ from each other.
    const std::pair<Action, QString> cases[] = {
        {[&](DealEntryState &s) { return completeAndClose(s, context()); }, kDealSaveFailed},
        {[&](DealEntryState &s) { return completeAndContinue(s, context(QStringLiteral("PeriodSale"))); },
         kDealSaveFailed},
        {[&](DealEntryState &s) { return issueStatement(s, context()); }, kStatementFailed},
        {[&](DealEntryState &s) { return issueInvoice(s, context(), InvoiceDocument::PaperTaxInvoice); },
         kTaxInvoiceFailed},
        {[&](DealEntryState &s) { return issueInvoice(s, context(), InvoiceDocument::ElectronicBill); }, kBillFailed},
    };
    for (const auto &[run, message] : cases) {
        DealEntryState s = goodsAndMoney();
        const DealEntryState before = s;
        const CompletionOutcome o = run(s);
        EXPECT_EQ(o.box, CompletionOutcome::Box::Error);
        EXPECT_EQ(o.message, message);
        EXPECT_TRUE(o.details.contains(QStringLiteral("the test refuses this header"))) << o.details.toStdString();
        EXPECT_FALSE(o.saved);
        EXPECT_FALSE(o.close);
        EXPECT_FALSE(o.newDeal);
        EXPECT_EQ(s.maGrid1TV1.size(), 2u);
        EXPECT_EQ(s.suGrid1TV1.size(), 1u);
        EXPECT_EQ(s.ced_mae_sum, before.ced_mae_sum);
        EXPECT_EQ(s.cu_no, cu);
        EXPECT_EQ(s.edt_customer, before.edt_customer);
        EXPECT_EQ(s.da_no, before.da_no);
        EXPECT_EQ(s.InputState, QStringLiteral("ins"));
        // A successful statement stores its tick with the header, so after a failed save the box
        // has to be back where it was.
        EXPECT_EQ(s.chb_myung, before.chb_myung);
        // Still no key, so trying again enters the deal as new instead of editing a header that
        // was not stored.
        EXPECT_EQ(s.MaSelectNO, 0);
        EXPECT_EQ(s.edt_discount, before.edt_discount);
    }
    EXPECT_EQ(headers(), 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(lists.log.isEmpty());
}

TEST_F(Completion, StatementSavesAsIssuedRemembersTheDealAndPrintsIt)
{
    DealEntryState s = goodsAndMoney();
    s.edt_maememo = QStringLiteral("상품 메모");
    const CompletionOutcome o = issueStatement(s, context());
    ASSERT_TRUE(o.saved) << o.message.toStdString();
    EXPECT_FALSE(o.close);
    EXPECT_EQ(o.box, CompletionOutcome::Box::None);
    EXPECT_EQ(opened, QStringList{QStringLiteral("statement %1").arg(s.MaSelectNO)});
    // Follows ga_preview, which SetUp set to 미리보기; with 바로인쇄 further down, the same action gives
    // Deal_Print.
    EXPECT_EQ(callerTags.PrintCallerMode, QStringLiteral("Deal_Preview"));
    EXPECT_EQ(s.SelectNO, s.MaSelectNO);
    EXPECT_TRUE(s.chb_myung);
    EXPECT_EQ(db::scalarText(db, "select cs_myung from maechul_sum where cs_no = :n", {{"n", s.MaSelectNO}}),
              QStringLiteral("Y"));
    EXPECT_EQ(s.InputState, QStringLiteral("edt"));
    EXPECT_EQ(s.MaEditCheck, QStringLiteral("no"));
    // The Old fields must match what was just saved, since they are the remembered picture of the
    // stored deal that later edits start from.
    EXPECT_EQ(s.OldDate, s.dte_date);
    EXPECT_EQ(s.OldCunick, s.edt_customer);
    EXPECT_EQ(s.OldDaname, s.edt_damdang);
    EXPECT_TRUE(s.OldMyung);
    EXPECT_EQ(s.OldMaMemo, QStringLiteral("상품 메모"));

    // Nothing changed since: 완료닫기 updates the stored headers in place.
    const int goods = s.MaSelectNO;
    EXPECT_TRUE(completeAndClose(s, context()).saved);
    EXPECT_EQ(s.MaSelectNO, goods);
    EXPECT_EQ(headers(), 2);
    EXPECT_EQ(lines(), 2);

    setSettings({{"ga_newpaper", "3"}, {"ga_preview", "바로인쇄"}});
    DealEntryState next = goodsAndMoney();
    ASSERT_TRUE(issueStatement(next, context()).saved);
    EXPECT_EQ(callerTags.PrintCallerMode, QStringLiteral("Deal_Print"));
}

TEST_F(Completion, StatementOfAMoneyOnlyDealPrintsTheMoneyHeader)
{
    DealEntryState s = newDeal();
    addMoney(s, 5000);
    // A leftover key that belongs to no header here, so the test fails if the action prints
    // whatever SelectNO held before.
    s.SelectNO = 999; // what the opener left there
    ASSERT_TRUE(issueStatement(s, context()).saved);
    // Without goods there is no goods header, so the key to print falls back to the money header.
    EXPECT_EQ(s.MaSelectNO, 0);
    EXPECT_NE(s.SuSelectNO, 0);
    EXPECT_EQ(s.SelectNO, s.SuSelectNO);
    EXPECT_EQ(opened, QStringList{QStringLiteral("statement %1").arg(s.SuSelectNO)});
}

TEST_F(Completion, StatementTemplateLayoutsGetTheirPrintMethodAndPrinter)
{
    // Layout 6 takes its print method from ga_newmethod. SetUp left ga_preview at 미리보기, so the
    // PrintAtOnce expected below cannot have come from there.
    setSettings({{"ga_newpaper", "6"}, {"ga_newmethod", "바로인쇄"}, {"ga_newprinter", "사무실"}});
    StatementRequest seen;
    hooks.statement = [&](const StatementRequest &r) { seen = r; };
    DealEntryState s = goodsAndMoney();
    ASSERT_TRUE(issueStatement(s, context()).saved);
    EXPECT_EQ(seen.layout, StatementLayout::New40Plain);
    EXPECT_EQ(seen.method, PrintMethod::PrintAtOnce);
    EXPECT_EQ(seen.printer, QStringLiteral("사무실"));
    // The request points at the caller's own state and not at a copy, so the pointer is valid only
    // as long as that state lives.
    EXPECT_EQ(seen.state, &s);
}

TEST_F(Completion, AnUnknownStatementLayoutRefusesBeforeTickingOrSaving)
{
    // Covers a number just past the known layouts, one further on, a negative one and an empty
    // setting; each is refused instead of falling back to a default layout.
    for (const char *layout : {"9", "", "8", "-1"}) {
        setSettings({{"ga_newpaper", layout}});
        DealEntryState s = goodsAndMoney();
        const CompletionOutcome o = issueStatement(s, context());
        EXPECT_EQ(o.message, kStatementLayoutUnknown) << layout;
        EXPECT_FALSE(o.saved) << layout;
        EXPECT_FALSE(s.chb_myung) << layout;
        EXPECT_EQ(s.InputState, QStringLiteral("ins")) << layout;
    }
    EXPECT_EQ(headers(), 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Completion, AFailingPrintLeavesTheSavedDealHeldAsStored)
{
    // The hook runs after the save, so its exception comes when the deal is already stored. The
    // action has to turn it into an error outcome and not let it escape.
    hooks.statement = [](const StatementRequest &) { throw std::runtime_error("printer on fire"); };
    DealEntryState s = goodsAndMoney();
    const CompletionOutcome o = issueStatement(s, context());
    EXPECT_EQ(o.box, CompletionOutcome::Box::Error);
    EXPECT_EQ(o.message, kStatementFailed);
    EXPECT_FALSE(o.close);
    EXPECT_EQ(s.InputState, QStringLiteral("edt"));
    // The next save edits that deal instead of entering it a second time.
    EXPECT_TRUE(completeAndClose(s, context()).saved);
    // Two headers, not four: InputState had moved to "edt" before the print failed.
    EXPECT_EQ(headers(), 2);
    EXPECT_EQ(lines(), 2);
}

TEST_F(Completion, RightsAreCheckedBeforeAnythingElse)
{
    const struct {
        const char *right;
        std::function<CompletionOutcome(DealEntryState &)> run;
    } cases[] = {
        {"da_specification", [&](DealEntryState &s) { return issueStatement(s, context()); }},
        {"da_tax", [&](DealEntryState &s) { return issueInvoice(s, context(), InvoiceDocument::PaperTaxInvoice); }},
        {"da_tax_i", [&](DealEntryState &s) { return issueInvoice(s, context(), InvoiceDocument::PaperBill); }},
        {"da_tax_i", [&](DealEntryState &s) { return issueInvoice(s, context(), InvoiceDocument::ElectronicBill); }},
    };
    for (const auto &c : cases) {
        // Only the right under test is withdrawn; it is given back at the end of the pass so that
        // the next case fails for its own right alone.
        rights[QString::fromLatin1(c.right)] = QStringLiteral("N");
        for (bool empty : {false, true}) {
            DealEntryState s = empty ? newDeal() : goodsAndMoney();
            // The date is cleared, and in one pass the grids are empty too, so other refusals
            // would also apply. Getting kPermissionRefused shows that the right is looked at
            // first.
            s.dte_date.clear();
            const CompletionOutcome o = c.run(s);
            EXPECT_EQ(o.box, CompletionOutcome::Box::Error) << c.right;
            EXPECT_EQ(o.message, kPermissionRefused) << c.right;
            EXPECT_FALSE(o.saved) << c.right;
        }
        rights[QString::fromLatin1(c.right)] = QStringLiteral("Y");
    }
    EXPECT_EQ(headers(), 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Completion, InvoiceBoxFollowsTheHeadersTaxFlagAfterTheForm)
{
    // The paper form: saving the document marks the goods header; cancelling leaves it.
    bool issue = true;
    // Stands in for the form and writes the flag straight to the stored header, leaving the state
    // untouched. A tick in the state afterwards can only come from the action reading the header
    // back. The lambda holds issue by reference, so changing it later switches the form to
    // cancelling.
    hooks.paperTaxInvoice = [&](const InvoiceRequest &r) {
        opened << QStringLiteral("TTax_f");
        if (issue)
            db::execWrite(db, "update maechul_sum set cs_tax = 'Y' where cs_no = :n", {{"n", r.state->MaSelectNO}});
    };
    DealEntryState s = goodsAndMoney();
    CompletionOutcome o = issueInvoice(s, context(), InvoiceDocument::PaperTaxInvoice);
    ASSERT_TRUE(o.saved) << o.message.toStdString();
    EXPECT_FALSE(o.close);
    EXPECT_TRUE(s.chb_tax);
    EXPECT_TRUE(s.OldTax);
    EXPECT_EQ(s.InputState, QStringLiteral("edt"));
    EXPECT_EQ(s.SelectNO, s.MaSelectNO);
    EXPECT_EQ(callerTags.EdocCaller, QStringLiteral("Deal"));
    EXPECT_EQ(callerTags.InvoiceEntryMode, QStringLiteral("button"));

    DealEntryState cancelled = goodsAndMoney();
    issue = false;
    ASSERT_TRUE(issueInvoice(cancelled, context(), InvoiceDocument::PaperTaxInvoice).saved);
    // The deal is saved all the same; only the tick depends on what the form did.
    EXPECT_FALSE(cancelled.chb_tax);

    // No goods header: nothing to read back, the box ends unticked.
    DealEntryState moneyOnly = newDeal();
    addMoney(moneyOnly, 300);
    // Ticked beforehand so that the test sees the action clear it, not merely leave it unset.
    moneyOnly.chb_tax = true;
    // callerTags is shared and keeps values from earlier calls, so it is emptied to make sure that
    // "ins" was written by the call below.
    callerTags.EdocFormMode.clear();
    ASSERT_TRUE(issueInvoice(moneyOnly, context(), InvoiceDocument::ElectronicTaxInvoice).saved);
    EXPECT_FALSE(moneyOnly.chb_tax);
    EXPECT_EQ(callerTags.EdocFormMode, QStringLiteral("ins"));
    // The first two entries come from the replacement hook, which logs no key; the third comes
    // from the fixture's own hook, with key 0 because that deal has no goods header.
    EXPECT_EQ(opened, (QStringList{"TTax_f", "TTax_f", "THiworks_f 0"}));
}

// Agrees to each question and records its text, while opening the settings does nothing, so a test
// can count the prompts without any window.
class AnsweringPrompt : public ElecTaxPrompt {
public:
    QStringList messages;
    bool informYes(const QString &message) override
    {
        messages << message;
        return true;
    }
    void openSmileEdiSettings() override {}
    void openHiworksSettings() override {}
};

TEST_F(Completion, SmileEdiWithoutAccountSavesNothing)
{
    AnsweringPrompt prompt;
    // Only the state lookup is replaced, by the real GetElecTaxState with a SmileEDI link whose
    // other fields are empty. The lambda refers to prompt, which is declared first and so outlives
    // the context.
    DealCompletionContext c = context();
    c.elecTaxState = [&] {
        return GetElecTaxState(ElecTaxLink{QStringLiteral("SmileEDI"), {}, {}, {}, {}, {}}, prompt);
    };
    for (InvoiceDocument d : {InvoiceDocument::ElectronicTaxInvoice, InvoiceDocument::ElectronicBill}) {
        DealEntryState s = goodsAndMoney();
        const CompletionOutcome o = issueInvoice(s, c, d);
        EXPECT_FALSE(o.saved);
        // No box in the outcome, because the user has already been told through the prompt.
        EXPECT_EQ(o.box, CompletionOutcome::Box::None);
        EXPECT_EQ(s.InputState, QStringLiteral("ins"));
    }
    EXPECT_EQ(prompt.messages, (QStringList{kSmileEdiNotSetUp, kSmileEdiNotSetUp}));
    EXPECT_EQ(headers(), 0);
    EXPECT_TRUE(opened.isEmpty());

    // Each of these answers lets the save go ahead, so the refusal above is tied to the incomplete
    // account and not to SmileEDI as such.
    for (const char *state : {"SmileEDI", "Hiworks", "Setting"}) {
        elecState = QString::fromLatin1(state);
        DealEntryState s = goodsAndMoney();
        EXPECT_TRUE(issueInvoice(s, context(), InvoiceDocument::ElectronicBill).saved) << state;
    }
    // All three entries stem from the loop above; the refused attempts before it opened nothing.
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(Completion, AMissingHookDisablesItsActionAndSavesNothing)
{
    // An empty hook marks the action as unavailable. The context points to this same object, so
    // the actions see the change too.
    hooks.paperBill = nullptr;
    hooks.statement = nullptr;
    EXPECT_FALSE(statementAvailable(hooks));
    EXPECT_FALSE(invoiceAvailable(hooks, InvoiceDocument::PaperBill));
    EXPECT_TRUE(invoiceAvailable(hooks, InvoiceDocument::PaperTaxInvoice));
    EXPECT_FALSE(invoiceAvailable(DealDocumentHooks{}, InvoiceDocument::ElectronicTaxInvoice));
    DealEntryState s = goodsAndMoney();
    // The actions refuse by themselves as well, so a caller that skips the availability check
    // still cannot save a deal whose document could not be opened.
    EXPECT_FALSE(issueInvoice(s, context(), InvoiceDocument::PaperBill).saved);
    EXPECT_FALSE(issueStatement(s, context()).saved);
    EXPECT_EQ(headers(), 0);
}

TEST_F(Completion, RememberingTheDealTakesTheStoredLineKeys)
{
    DealEntryState s = goodsAndMoney();
    ASSERT_TRUE(issueStatement(s, context()).saved);
    // Sorting by ch_no gives the order in which the lines were stored, which is expected to be the
    // order of the grid.
    std::vector<int> keys;
    QSqlQuery q = db::exec(db, "select ch_no from maechul where ch_dno = :d order by ch_no", {{"d", s.MaSelectNO}});
    while (q.next())
        keys.push_back(q.value(0).toInt());
    // Fatal on purpose: the lines below index into keys and would read past its end if fewer rows
    // came back.
    ASSERT_EQ(keys.size(), 2u);
    // After the save each grid row must carry the key of its own stored line, or a later edit
    // could not tell which line it belongs to.
    EXPECT_EQ(s.maGrid1TV1[0].id, keys[0]);
    EXPECT_EQ(s.maGrid1TV1[1].id, keys[1]);
}

} // namespace
