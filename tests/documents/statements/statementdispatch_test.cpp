// The statement dispatch: the window per layout and caller, PrintCallerMode, the marks committed
// before a preview opens and with a direct print, the refusal of layouts nothing prints, and the
// deal entry's "거래명세서" through the hook.

#include "statementfixture.h"

#include "deals/entry/dealcompletion.h"
#include "deals/entry/dealloaders.h"
#include "deals/ledgers/ledgerstatement.h"
#include "documents/statements/batchinvoice.h"
#include "documents/statements/invoiceselect.h"
#include "documents/statements/windows.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QUuid>

using namespace kovantu;
using namespace kovantu::statements;

namespace {

// Tests the dispatch that the lists and the batch issue use: a test writes settings and headers,
// calls issueStatement through issue(), then compares what the recorder kept with the flags in the
// database.
class Dispatch : public test::StatementFixture {
protected:
    // The hooks are process-wide and the tests put lambdas in them that refer to their own local
    // variables. Clearing them here keeps a later test from calling into a finished one.
    ~Dispatch() override { statementWindowHooks() = {}; }

    // A sale with a collection in one group; the clicked row is the collection.
    struct Group {
        int goods = 0, money = 0;
    };
    // Both headers carry the same maech, which is what makes them one group. The goods header
    // holds two lines and totals 3300 (1100 + 2200), the collection 1000. Each call adds a
    // customer of its own.
    Group saleWithCollection(const QString &maech)
    {
        const int cu = customer(QStringLiteral("가나상사"), 0);
        Group g;
        g.goods = saleOfLines(cu, 2, maech);
        g.money = header(QStringLiteral("E"), cu, 1000, maech);
        return g;
    }
    StatementIssue issueOf(StatementCaller caller, int selectNo)
    {
        StatementIssue i;
        i.caller = caller;
        i.SelectNO = selectNo;
        return i;
    }
    // The issue's outcome: the headers marked, or the refusal's text.
    QString issue(const StatementIssue &i)
    {
        // Both outcomes become one string, so a test needs a single comparison: marked headers 7
        // and 9 give "7,9", a refusal gives its message. Only UserError is caught; another
        // exception type escapes and fails the test, which also proves that the dispatch
        // translates its failures.
        try {
            const std::vector<int> marked = issueStatement(db(), settings(), i);
            QStringList keys;
            for (int h : marked)
                keys << QString::number(h);
            return keys.join(QLatin1Char(','));
        } catch (const UserError &e) {
            return e.message();
        }
    }
    // Registers itself as the statement output when the fixture is built, so a test needs no
    // further setup to keep the preview and the printer out of play.
    test::RecordingOutput output;
};

TEST_F(Dispatch, EachLayoutGoesToItsWindowWithTheCallersModeAndMarksOnlyWhenItPrinted)
{
    const struct {
        const char *paper;
        const char *preview; // ga_preview; ga_newmethod for "4"–"7"
        bool templates;      // TSpecification_frm is there
        const char *window;  // empty: refused
        bool print;
    } cases[] = {
        {"0", "미리보기", false, "Tmyungse5_f", false}, {"1", "바로인쇄", false, "Tmyungse5_f", true},
        {"2", "미리보기", false, "Tmyungse5_f", false}, {"3", "바로인쇄", false, "Tmyungse2_f", true},
        {"3", "", false, "Tmyungse2_f", false},          {"4", "미리보기", true, "TSpecification_frm", false},
        {"5", "바로인쇄", true, "TSpecification_frm", true}, {"6", "미리보기", true, "TSpecification_frm", false},
        {"7", "바로인쇄", true, "TSpecification_frm", true}, {"4", "미리보기", false, "", false},
        {"7", "바로인쇄", false, "", false},             {"9", "미리보기", true, "", false},
        {"", "미리보기", true, "", false},
    };
    // These words are compared letter for letter with the front part of PrintCallerMode,
    // "BatchInvioce" included, so they must follow the dispatch's spelling.
    const struct {
        StatementCaller caller;
        const char *mode;
    } callers[] = {{StatementCaller::DealManagement, "DealManagement"},
                   {StatementCaller::PeriodManagement, "PeriodManagement"},
                   {StatementCaller::BatchInvoice, "BatchInvioce"}};
    std::vector<TemplateStatementJob> jobs;
    // Numbers the group keys. The 13 rows run for 3 callers, giving D1 to D39, so no issue can
    // pick up headers from an earlier round.
    int groups = 0;
    for (const auto &c : cases) {
        for (const auto &who : callers) {
            SCOPED_TRACE(QStringLiteral("ga_newpaper \"%1\" %2 by %3")
                             .arg(QLatin1String(c.paper), QString::fromUtf8(c.preview), QLatin1String(who.mode))
                             .toStdString());
            // One column of the table feeds both settings, because layouts "4" to "7" take their
            // mode from ga_newmethod and the others from ga_preview. The row therefore holds
            // whichever of the two the layout reads.
            setSettings({{"ga_newpaper", QLatin1String(c.paper)},
                         {"ga_preview", QString::fromUtf8(c.preview)},
                         {"ga_newmethod", QString::fromUtf8(c.preview)}});
            // Set anew in every round, to nullptr too, so that a template window from an earlier
            // row cannot make a later refusal pass as printed.
            statementWindowHooks().templateStatement =
                c.templates ? test::recordTemplateJobs([&](const TemplateStatementJob &j) { jobs.push_back(j); })
                            : nullptr;
            const Group g = saleWithCollection(QStringLiteral("D%1").arg(++groups));
            // A marker value: a band layout has to replace it before it shows anything, while a
            // template layout has to leave it alone. Both are checked below.
            app::callerTags.PrintCallerMode = QStringLiteral("untouched");
            output.shown.clear();
            jobs.clear();

            const QString outcome = issue(issueOf(who.caller, g.goods));
            const QString window = QString::fromLatin1(c.window);
            // A refused layout must leave no trace: the outcome is the message, neither recorder
            // got anything and the goods header is still "N". Four rows end here, such as "4"
            // without a template window and "9" even with one.
            if (window.isEmpty()) {
                EXPECT_EQ(outcome, app::kStatementLayoutUnknown);
                EXPECT_TRUE(output.shown.empty());
                EXPECT_TRUE(jobs.empty());
                EXPECT_EQ(myung(g.goods), QStringLiteral("N"));
                continue;
            }
            // The goods header was clicked and is the only one marked; the collection in the same
            // group stays "N".
            EXPECT_EQ(outcome, QString::number(g.goods));
            EXPECT_EQ(myung(g.goods), QStringLiteral("Y"));
            EXPECT_EQ(myung(g.money), QStringLiteral("N"));
            if (window == u"TSpecification_frm") {
                ASSERT_EQ(jobs.size(), 1u);
                EXPECT_TRUE(output.shown.empty());
                EXPECT_EQ(jobs[0].caller, who.caller);
                EXPECT_EQ(jobs[0].SelectNO, g.goods);
                // The method is reduced to "prints at once or not" so that it can be compared with
                // the row's flag: "5" with "바로인쇄" gives true, "6" with "미리보기" gives false.
                EXPECT_EQ(jobs[0].method == app::PrintMethod::PrintAtOnce, c.print);
                EXPECT_EQ(app::word(jobs[0].layout), QLatin1String(c.paper));
                EXPECT_EQ(app::callerTags.PrintCallerMode, QStringLiteral("untouched"));
            } else {
                ASSERT_EQ(output.shown.size(), 1u);
                EXPECT_EQ(output.shown[0].window, window);
                EXPECT_EQ(output.shown[0].printed, c.print);
                // The expected mode is the caller's word plus the way of output. Layout "3" with
                // "바로인쇄" from PeriodManagement must show Tmyungse2_f, printed, under
                // "PeriodManagement_Print". The recorder took the mode at the moment of output,
                // not after the issue returned.
                const QString mode = QLatin1String(who.mode) + (c.print ? QStringLiteral("_Print") : QStringLiteral("_Preview"));
                EXPECT_EQ(output.shown[0].callerMode, mode);
                EXPECT_EQ(output.shown[0].statement.SelectNO, g.goods);
                // The row text joins name, size and unit with " - ". The last two are the defaults
                // of the fixture's line(), so changing those defaults changes this text.
                EXPECT_EQ(output.shown[0].statement.pages[0].rows[0].text, QStringLiteral("품목1 - 10mm - EA"));
            }
        }
    }
}

TEST_F(Dispatch, TheBatchIssuesOwnChoiceOverridesTheSetting)
{
    // The setting asks for a preview and the issue asks for a direct print, so a printed result
    // can only come from the issue's own method.
    setSettings({{"ga_newpaper", "0"}, {"ga_preview", "미리보기"}});
    const Group g = saleWithCollection(QStringLiteral("B1"));
    // The collection is clicked although its group has a goods header. A ledger would mark the
    // goods header here, as the next test shows; the batch issue keeps to the clicked one.
    StatementIssue i = issueOf(StatementCaller::BatchInvoice, g.money);
    i.method = app::PrintMethod::PrintAtOnce;
    // The batch issue marks the header it prints, here the collection.
    EXPECT_EQ(issue(i), QString::number(g.money));
    ASSERT_EQ(output.shown.size(), 1u);
    EXPECT_TRUE(output.shown[0].printed);
    EXPECT_EQ(output.shown[0].callerMode, QStringLiteral("BatchInvioce_Print"));
}

TEST_F(Dispatch, ALedgerMarksTheGroupsGoodsHeaderWhateverItsKindElseTheClickedHeader)
{
    const int cu = customer(QStringLiteral("가나상사"), 0);
    // In these cases A, C and D are goods parts and E, F and G are money or discount parts. With
    // A, C, E and a click on E, both goods parts 0 and 1 are marked and E is not. With E, G and a
    // click on G there is no goods part, so the clicked G is marked.
    const struct Case {
        const char *what;
        std::vector<const char *> kinds; // the group's parts in order
        bool grouped;
        int clicked;                     // index into kinds
        std::vector<int> marked;         // indexes into kinds
    } cases[] = {
        {"a sale clicked on its collection", {"A", "E", "G"}, true, 1, {0}},
        {"a sale clicked on itself", {"A", "E"}, true, 0, {0}},
        {"a return with a refund", {"D", "E"}, true, 1, {0}},
        {"a purchase return with a payment", {"C", "F"}, true, 0, {0}},
        {"a collection alone", {"E"}, false, 0, {0}},
        {"a return alone", {"D"}, false, 0, {0}},
        {"a collection with its discount", {"E", "G"}, true, 1, {1}},
        {"a group of two goods parts", {"A", "C", "E"}, true, 2, {0, 1}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Grouped cases get a fresh key, K1 onwards, so their parts never join those of another
        // case. A header standing alone is written without a key.
        const QString maech = c.grouped ? QStringLiteral("K%1").arg(++n) : QString();
        std::vector<int> keys;
        for (const char *k : c.kinds)
            keys.push_back(header(QLatin1String(k), cu, 1000, maech));
        output.shown.clear();
        // The returned outcome is ignored on purpose: the flags of all parts are read from the
        // database below, which also shows the parts that must stay "N".
        issue(issueOf(StatementCaller::PeriodManagement, keys[size_t(c.clicked)]));
        ASSERT_EQ(output.shown.size(), 1u);
        for (size_t i = 0; i < keys.size(); ++i) {
            const bool marked = std::find(c.marked.begin(), c.marked.end(), int(i)) != c.marked.end();
            EXPECT_EQ(myung(keys[i]), marked ? QStringLiteral("Y") : QStringLiteral("N")) << c.kinds[i];
        }
    }
}

TEST_F(Dispatch, AFailureWhileMarkingOrPrintingRollsEveryMarkBack)
{
    const int cu = customer(QStringLiteral("가나상사"), 0);
    const int sale = header(QStringLiteral("A"), cu, 1000, QStringLiteral("F1"));
    // A second goods part in the sale's group. One issue therefore has two flags to write, and the
    // second can fail after the first has gone through.
    const int refund = header(QStringLiteral("C"), cu, 500, QStringLiteral("F1"));
    // The second mark is refused by the database.
    db::execDirect(db(), QStringLiteral("create exception test_refused 'marking refused'"));
    // The trigger refuses only an update that sets this one header to "Y". Inserts and the other
    // headers are unaffected, so the second half of the test can still mark its own sale.
    db::execDirect(db(), QStringLiteral("create trigger test_refuse_mark for maechul_sum before update as begin"
                                        " if (new.cs_no = %1 and new.cs_myung = 'Y') then exception test_refused; end")
                             .arg(refund));
    EXPECT_EQ(issue(issueOf(StatementCaller::DealManagement, sale)), kStatementIssueFailed);
    EXPECT_TRUE(output.shown.empty()); // no statement opens on marks that could not be written
    EXPECT_EQ(myung(sale), QStringLiteral("N"));
    EXPECT_EQ(myung(refund), QStringLiteral("N"));
    // The failure must also end the transaction; if it stayed open, the flags read above could be
    // uncommitted values and the next issue would start inside it.
    EXPECT_FALSE(db().inTransaction());

    // A printer that fails: nothing marked either.
    const int other = header(QStringLiteral("A"), cu, 1000);
    // The recorder's failPrint acts on print() only, so the failure needs the direct print
    // setting; a preview would succeed.
    setSettings({{"ga_preview", "바로인쇄"}});
    output.failPrint = true;
    // The recorder throws a std::runtime_error, which issue() does not catch. Getting the message
    // back shows that the dispatch turned it into a UserError after undoing the mark.
    EXPECT_EQ(issue(issueOf(StatementCaller::PeriodManagement, other)), kStatementIssueFailed);
    EXPECT_EQ(myung(other), QStringLiteral("N"));
    output.failPrint = false;
    // The same header is issued again once the printer works, so the failed attempt must have left
    // nothing behind that blocks a retry.
    EXPECT_EQ(issue(issueOf(StatementCaller::PeriodManagement, other)), QString::number(other));
    EXPECT_EQ(myung(other), QStringLiteral("Y"));
}

TEST_F(Dispatch, APreviewOpensOnCommittedMarksAndHoldsNoRowOfAnotherComputerWhileItIsOpen)
{
    // A second connection to the same database plays the other computer. Its generated name keeps
    // it apart from the fixture's own connection.
    db::Database other(QStringLiteral("other-") + QUuid::createUuid().toString());
    other.open(t.settings());
    const int cu = customer(QStringLiteral("가나상사"), 0);
    // Each caller previews the statement of one fresh sale.
    const struct {
        const char *who;
        // Three different functions issue the statement, and the rule about committed marks has to
        // hold for each, so they are wrapped to take just the deal's key.
        std::function<void(int deal)> issue;
    } callers[] = {
        {"the ledger's 건별 발급", [&](int deal) { issueStatement(db(), settings(), issueOf(StatementCaller::PeriodManagement, deal)); }},
        {"the batch issue", [&](int deal) { issueBatchDeal(db(), settings(), deal, app::PrintMethod::Preview, nullptr); }},
        {"the selective issue", [&](int deal) {
             // The selective issue takes the rows to print and the deals to mark as separate
             // arguments, so one made-up row is enough here.
             InvoiceMemRow row;
             row.m_product = QStringLiteral("품목1");
             row.m_su = 1;
             InvoiceSelection selection;
             selection.dxMemData1 = {row};
             issueInvoiceSelection(db(), settings(), selection, {deal}, nullptr);
         }},
    };
    for (const auto &c : callers) {
        SCOPED_TRACE(c.who);
        const int deal = saleOfLines(cu, 1);
        output.shown.clear();
        QString seenElsewhere;
        // These start with the values that fail the checks below. If the preview never ran the
        // callback, the test would fail instead of passing unnoticed.
        bool transactionOpen = true, otherWrote = false;
        // The recorder calls this inside preview(), before the issue gets control back. The three
        // facts can only be gathered here; after the return the transaction would be closed in any
        // case.
        output.whileShown = [&] {
            transactionOpen = db().inTransaction();
            // Another connection sees committed data only, so reading "Y" here proves that the
            // mark was committed before the preview opened.
            seenElsewhere = db::scalarText(other, QStringLiteral("select cs_myung from maechul_sum where cs_no = :h"),
                                           {{"h", deal}});
            // Another computer edits the deal's memo meanwhile.
            otherWrote = test::otherComputerEditsDeal(other, deal);
        };
        c.issue(deal);
        ASSERT_EQ(output.shown.size(), 1u);
        EXPECT_FALSE(output.shown[0].printed);
        EXPECT_FALSE(transactionOpen);
        EXPECT_EQ(seenElsewhere, QStringLiteral("Y"));
        EXPECT_TRUE(otherWrote);
        EXPECT_EQ(myung(deal), QStringLiteral("Y"));
        // The memo written during the preview must survive, so the issue may not write an older
        // copy of the header back when the preview closes.
        EXPECT_EQ(db::scalarText(db(), QStringLiteral("select cs_memo from maechul_sum where cs_no = :h"), {{"h", deal}}),
                  QStringLiteral("다른 컴퓨터"));
    }
    // The callback refers to variables of the finished loop round, so it has to go before the
    // issues below open further previews.
    output.whileShown = nullptr;
    // Issued again: it stays "Y".
    const int deal = saleOfLines(cu, 1);
    issue(issueOf(StatementCaller::DealManagement, deal));
    issue(issueOf(StatementCaller::DealManagement, deal));
    EXPECT_EQ(myung(deal), QStringLiteral("Y"));
}

// ---- the deal entry ----

class DealEntryStatement : public test::StatementFixture {
protected:
    // The deal entry reaches the statement windows through hooks, so they are registered before
    // any test issues a deal. The customer and the book come first because sale() refers to both
    // by key.
    DealEntryStatement()
    {
        app::registerStatementWindows();
        cu = customer(QStringLiteral("가나상사"), 0);
        book = test::addBook(db(), QStringLiteral("B1"), 0);
        // Every marking counted: an insert with the flag "Y", or an update that writes "Y" and
        // changes nothing else the save writes (the save's own updates move the group key).
        db::execDirect(db(), QStringLiteral("create generator test_marks"));
        // The comparisons use "is not distinct from" because these columns may be null: with "=",
        // null against null is not true and a real marking would go uncounted. A generator does
        // not take part in transactions, so a marking that was rolled back still counts.
        db::execDirect(db(), QStringLiteral("create trigger test_count_marks for maechul_sum after insert or update as"
                                            " declare variable n bigint; begin if (new.cs_myung = 'Y' and (inserting or"
                                            " (new.cs_maech is not distinct from old.cs_maech and new.cs_salesum is not"
                                            " distinct from old.cs_salesum and new.cs_memo is not distinct from old.cs_memo"
                                            " and new.cs_edtdate is not distinct from old.cs_edtdate))) then"
                                            " n = gen_id(test_marks, 1); end"));
    }
    // All three sets of hooks are process-wide and are emptied so that the next test starts
    // without windows.
    ~DealEntryStatement() override
    {
        statementWindowHooks() = {};
        app::dealDocumentHooks() = {};
        ledgers::ledgerStatementHooks() = {};
    }
    // Stepping the generator by 0 reads its value without changing it, so the count can be checked
    // without adding to it.
    int marks() { return db::scalarInt(db(), QStringLiteral("select gen_id(test_marks, 0) from rdb$database")); }
    int headers() { return db::scalarInt(db(), QStringLiteral("select count(*) from maechul_sum")); }

    // An unsaved deal of one goods line, 2 × 1000 = 2000 plus 200 tax, and 1000 received. A test
    // that alters the rows must call the matching Sum function again, or the totals no longer fit
    // the rows.
    app::DealEntryState sale()
    {
        app::DealEntryState s;
        s.WorkKind = QStringLiteral("ins");
        s.dte_date = QStringLiteral("2024-10-30");
        s.cu_no = cu;
        s.edt_cucode = QStringLiteral("C1");
        s.edt_customer = QStringLiteral("가나상사");
        // The name and the business number below differ from what customer() stored. A statement
        // that shows them must have taken them from the entry and not from the customer's record.
        s.edt_name = QStringLiteral("가나 상사(수정)");
        s.med_saupcode = QStringLiteral("222-22-22222");
        s.edt_tel1 = QStringLiteral("02-111");
        s.da_no = employee;
        s.mae_gerae = QStringLiteral("A");
        s.su_gerae = QStringLiteral("E");
        s.hal_gerae = QStringLiteral("G");
        app::GoodsLine l;
        l.code = QStringLiteral("P1");
        l.pummyung = QStringLiteral("볼트");
        l.su = 2;
        l.dan = 1000;
        l.gum = 2000;
        l.vat = 200;
        l.sum = 2200;
        l.prvat = QStringLiteral("O");
        s.maGrid1TV1.push_back(l);
        app::SumGoodsLines(s);
        s.suGrid1TV1.push_back({QStringLiteral("B1"), QStringLiteral("통장"), 1000, book});
        app::SumMoneyRows(s);
        return s;
    }
    app::CompletionOutcome statement(app::DealEntryState &s)
    {
        // Read again for each call, so a setSettings between two statements takes effect on the
        // second.
        const app::Settings own = settings();
        app::DealCompletionContext c{db(),
                                     own,
                                     app::DealStamp::of(QDate(2024, 10, 30), QStringLiteral("clerk")),
                                     QStringLiteral("DealManagement"),
                                     [](const QString &) { return QStringLiteral("Y"); },
                                     [] { return QStringLiteral("Setting"); },
                                     nullptr,
                                     nullptr,
                                     nullptr};
        // The qualified name matters: this is the deal entry's function, which saves the deal
        // first, not the dispatch's issueStatement used in the tests above.
        return app::issueStatement(s, c);
    }
    int cu = 0, book = 0;
    test::RecordingOutput output;
};

TEST_F(DealEntryStatement, ThroughTheHookTheSaveMarksEachHeaderOnceAndTheLayoutReadsTheEdits)
{
    app::DealEntryState s = sale();
    const app::CompletionOutcome o = statement(s);
    ASSERT_TRUE(o.saved) << o.message.toStdString();
    EXPECT_TRUE(o.message.isEmpty()) << o.message.toStdString();
    ASSERT_EQ(output.shown.size(), 1u);
    const auto &shown = output.shown[0];
    EXPECT_EQ(shown.window, QStringLiteral("Tmyungse5_f"));
    EXPECT_FALSE(shown.printed);
    EXPECT_EQ(shown.callerMode, QStringLiteral("Deal_Preview"));
    EXPECT_EQ(shown.statement.SelectNO, s.MaSelectNO);
    // Typed as "가나 상사(수정)" in sale(); the statement shows it without the space.
    EXPECT_EQ(shown.statement.receiver.name, QStringLiteral("가나상사(수정)"));
    EXPECT_EQ(shown.statement.receiver.saupcode, QStringLiteral("222-22-22222"));
    EXPECT_EQ(shown.statement.deposit, QStringLiteral("1,000"));
    // The save marks the goods header; the dispatch writes no flag of its own.
    EXPECT_EQ(myung(s.MaSelectNO), QStringLiteral("Y"));
    EXPECT_EQ(myung(s.SuSelectNO), QStringLiteral("N"));
    // The flag alone would look the same after two writes. The count tells them apart: 1 means
    // that the save's mark was the only one, 2 would mean the dispatch wrote it again.
    EXPECT_EQ(marks(), 1);

    // Printed at once the second time.
    setSettings({{"ga_preview", "바로인쇄"}});
    ASSERT_TRUE(statement(s).saved);
    // The list was not cleared, so the second statement is entry 1. It reuses the same state, now
    // holding the keys that the first save put there.
    ASSERT_EQ(output.shown.size(), 2u);
    EXPECT_TRUE(output.shown[1].printed);
    EXPECT_EQ(output.shown[1].callerMode, QStringLiteral("Deal_Print"));
}

TEST_F(DealEntryStatement, ATemplateLayoutNotThereYetIsRefusedBeforeTheSave)
{
    setSettings({{"ga_newpaper", "4"}});
    // The constructor's registration may have set this hook, so it is taken away explicitly to get
    // the refusal.
    statementWindowHooks().templateStatement = nullptr; // no template window registered
    app::DealEntryState s = sale();
    const app::CompletionOutcome refused = statement(s);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.message, app::kStatementLayoutUnknown);
    // No header at all exists, which shows that the layout is checked before the save and not
    // after it.
    EXPECT_EQ(headers(), 0);
    EXPECT_TRUE(output.shown.empty());

    // Once the template window is there, it gets the deal.
    std::vector<TemplateStatementJob> jobs;
    statementWindowHooks().templateStatement =
        test::recordTemplateJobs([&](const TemplateStatementJob &j) { jobs.push_back(j); });
    // The state that was refused is used again unchanged: a refusal must leave it fit for saving.
    ASSERT_TRUE(statement(s).saved);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].caller, StatementCaller::Deal);
    EXPECT_EQ(jobs[0].SelectNO, s.MaSelectNO);
    // The job points at the entry's own state and not at a copy, so the pointer is good only as
    // long as that state lives.
    EXPECT_EQ(jobs[0].deal, &s);
    EXPECT_EQ(myung(s.MaSelectNO), QStringLiteral("Y"));
}

TEST_F(DealEntryStatement, ADealWithoutGoodsMarksThePrintedHeaderBeforeItsPreviewOpens)
{
    // Without goods there is no goods header for the save to mark, so the printed header has to be
    // marked by the statement step.
    const struct {
        const char *what;
        bool money, discount;
    } cases[] = {{"a collection alone", true, false}, {"a discount alone", false, true}, {"both", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        app::DealEntryState s = sale();
        s.maGrid1TV1.clear();
        app::SumGoodsLines(s);
        if (!c.money)
            s.suGrid1TV1.clear();
        app::SumMoneyRows(s);
        if (c.discount)
            s.haGrid1TV1.push_back({QStringLiteral("에누리"), 300, 0, QStringLiteral("1")});
        app::SumDiscountRows(s);
        QString during;
        bool transactionOpen = true;
        output.shown.clear();
        output.whileShown = [&] {
            // This reads through the issuing connection, which would also see its own uncommitted
            // mark. Only together with the closed transaction on the next line does "Y" mean
            // committed.
            during = myung(s.SelectNO);
            transactionOpen = db().inTransaction();
        };
        const app::CompletionOutcome o = statement(s);
        ASSERT_TRUE(o.saved) << o.message.toStdString();
        EXPECT_TRUE(o.message.isEmpty()) << o.message.toStdString();
        ASSERT_EQ(output.shown.size(), 1u);
        EXPECT_EQ(s.MaSelectNO, 0);
        // The collection's header is printed if there is one, otherwise the discount's. With both
        // present, the discount's header must stay "N", as checked further down.
        EXPECT_EQ(s.SelectNO, c.money ? s.SuSelectNO : s.HaSelectNO);
        EXPECT_EQ(output.shown[0].statement.SelectNO, s.SelectNO);
        EXPECT_EQ(during, QStringLiteral("Y"));
        EXPECT_FALSE(transactionOpen);
        EXPECT_EQ(myung(s.SelectNO), QStringLiteral("Y"));
        // Of a collection with its discount the printed collection is marked, as the ledgers mark it.
        if (c.money && c.discount) {
            EXPECT_EQ(myung(s.HaSelectNO), QStringLiteral("N"));
        }
    }
    output.whileShown = nullptr;

    // A direct print that fails leaves the printed header unmarked; the deal stays saved.
    setSettings({{"ga_preview", "바로인쇄"}});
    app::DealEntryState s = sale();
    s.maGrid1TV1.clear();
    app::SumGoodsLines(s);
    output.failPrint = true;
    const app::CompletionOutcome failed = statement(s);
    // Saving and printing are separate steps here: the printer's failure is reported in the
    // message but does not undo the deal.
    EXPECT_TRUE(failed.saved);
    EXPECT_FALSE(failed.message.isEmpty());
    // Makes sure that a collection header was really written; without one, the flag check below
    // would have no row to read.
    ASSERT_NE(s.SuSelectNO, 0);
    EXPECT_EQ(myung(s.SuSelectNO), QStringLiteral("N"));
}

} // namespace
