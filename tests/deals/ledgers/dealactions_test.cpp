// Every deal action of both ledgers, over a fake ledger and a recording host; the delete to the
// trash also against the database.

#include "deals/ledgers/dealactions.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "deals/ledgers/dealtrash.h"
#include "fakeledger.h"
#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <ostream>

// The printer has to live in QString's own namespace, because GoogleTest finds it by
// argument-dependent lookup; the macros also cover a Qt built inside a namespace. With it, failed
// comparisons print readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using namespace kovantu::ledgers;
using namespace kovantu::test;

namespace {

// The message for a missing right. It is compared word for word, so a change of the wording in the
// program has to be repeated here.
const QString kRefused = QStringLiteral("사용 권한이 제한 되어있습니다. 선택한 기능을 사용할 수 없습니다.");

// These names are used directly as column names of damdang in grant, so each must exist there. A
// right missing from this list would not be set by grant at all.
const QStringList kAllRights{"da_deal",     "da_deal_i",     "da_deal_e",  "da_tax",          "da_tax_i",
                             "da_setting",  "da_estimate",   "da_estimate_i", "da_management", "da_management_i"};

// Gives each test a fresh database, a signed-in employee with all listed rights, a host that
// records what the actions ask, say and open, and one fake ledger at a time. A test sets up the
// ledger and the host's answer, calls run, and then reads the host's record and the ledger's
// counters.
class Actions : public ::testing::Test {
protected:
    Actions()
    {
        // Connects the data module to the test database; db() returns this same connection, so
        // nothing can be written before this line.
        dm.FDConnection1.open(t.settings());
        // The employee must exist before grant, whose updates would otherwise match no row and
        // change nothing.
        db::execWrite(db(), QStringLiteral("insert into damdang (da_code, da_name) values ('boss', '김사장')"));
        grant(kAllRights);
        app::callerTags = {};
    }
    // The caller tags are global and outlive the fixture, so they are cleared here as well as in
    // the constructor; a tag left behind could otherwise reach a later test.
    ~Actions() override { app::callerTags = {}; }

    db::Database &db() { return dm.FDConnection1; }
    // Signs in with exactly these rights "Y", every other listed one "N".
    void grant(const QStringList &rights)
    {
        for (const QString &r : kAllRights)
            db::execWrite(db(), QStringLiteral("update damdang set %1 = :v where da_code = 'boss'").arg(r),
                          {{"v", rights.contains(r) ? "Y" : "N"}});
        // Signing in comes after the updates, so the data module takes up the rights just written.
        // A test that changes rights halfway has to go through grant for the same reason.
        dm.EmployeeSetting(QStringLiteral("boss"));
    }
    // Returns the same fake as long as the kind stays the same, so clicks and counters carry over
    // from one run to the next. Asking for the other kind destroys it, and references taken
    // earlier are then invalid. Tests that need counters at zero reset ledger_ first.
    FakeLedgerView &ledger(LedgerKind kind)
    {
        if (!ledger_ || ledger_->ledgerKind() != kind) {
            // The old ledger is destroyed before the new one is built, so the two do not exist at
            // the same time.
            ledger_.reset();
            ledger_ = std::make_unique<FakeLedgerView>(kind);
            ledger_->cu_no = 7;
            if (kind == LedgerKind::Customer)
                ledger_->customerKind = QStringLiteral("M");
        }
        return *ledger_;
    }
    void run(LedgerKind kind, DealAction action)
    {
        // A new DealActions for each run: what lasts between runs is held by the ledger, the host,
        // the data module and the global tags.
        DealActions(dm, ledger(kind), host).run(action);
    }

    // Members are destroyed in reverse order, so the database outlives the connection in dm, and
    // dm and the host outlive the ledger.
    TestDatabase t;
    app::Tdbmdl_f dm;
    RecordingHost host;
    std::unique_ptr<FakeLedgerView> ledger_;
};

// ---------------------------------------------------------------- new deals

const QString kMixed = QStringLiteral("\n\n참고) 혼합거래가 이뤄지는 거래처는 거래처등록에서 혼합처로 수정하세요.");
// These warnings are built from kMixed, which therefore has to be defined above them: constants in
// one source file are initialised from top to bottom.
const QString kWarnSale = QStringLiteral(
    "매입처로 등록된거래처 입니다.\n특수한 경우(예 : 거래정리, 잔고맞춤...)가 아니고는 매출거래를 하지 않는것\n이 좋습니다. "
    "그래도 매출거래를 하려면 [예]를 클릭하세요.") + kMixed;
const QString kWarnPurchase = QStringLiteral(
    "매출처로 등록된거래처 입니다.\n특수한 경우(예 : 거래정리, 잔고맞춤...)가 아니고는 매입거래를 하지 않는것\n이 좋습니다. "
    "그래도 매입거래를 하려면 [예]를 클릭하세요.") + kMixed;
// Differs from kWarnPurchase just in the spacing of its first sentence. The texts are compared
// exactly, so the two cannot be merged.
const QString kWarnPaymentDiscount = QStringLiteral(
    "매출처로 등록된 거래처입니다.\n특수한 경우(예 : 거래정리, 잔고맞춤...)가 아니고는 매입거래를 하지 않는것\n이 좋습니다. "
    "그래도 매입거래를 하려면 [예]를 클릭하세요.") + kMixed;
// The warning for collections ends without the kMixed note, unlike the others.
const QString kWarnCollection = QStringLiteral(
    "매입처로 등록된거래처 입니다.\n특수한 경우(예 : 거래정리, 잔고맞춤...)가 아니고는 수금거래를 하지 않는것\n이 좋습니다. "
    "그래도 수금거래를 하려면 [예]를 클릭하세요.");
const QString kWarnReturnIn = QStringLiteral(
    "매입처로 등록된거래처 입니다.\n특수한 경우(예 : 거래정리, 잔고맞춤...)가 아니고는 반입거래를 하지 않는것\n이 좋습니다. "
    "그래도 반입거래를 하려면 [예]를 클릭하세요.") + kMixed;
const QString kWarnReturnOut = QStringLiteral(
    "매출처로 등록된거래처 입니다.\n특수한 경우(예 : 거래정리, 잔고맞춤...)가 아니고는 반출거래를 하지 않는것\n이 좋습니다. "
    "그래도 반출거래를 하려면 [예]를 클릭하세요.") + kMixed;

// One new-deal action with what it is expected to hand to the deal entry: the kinds for goods,
// money and discount, and the customer kind that brings up the question.
struct NewDealCase {
    DealAction action;
    const char *gkind; // "-": left as it was
    const char *mae, *su, *hal;
    const char *warned;
    QString warning;
};
// Sales, collections and sales discounts all hand over A, E and G, and differ in gkind alone; the
// purchase side does the same with B, F and H. The two returns hand over just their own kind, D or
// C, and empty texts for money and discount.
const NewDealCase kNewDeals[] = {
    {DealAction::Maechul, "A", "A", "E", "G", "I", kWarnSale},
    {DealAction::Banip, "-", "D", "", "", "I", kWarnReturnIn},
    {DealAction::Maeip, "B", "B", "F", "H", "O", kWarnPurchase},
    {DealAction::Banchul, "-", "C", "", "", "O", kWarnReturnOut},
    {DealAction::Sugum, "E", "A", "E", "G", "I", kWarnCollection},
    {DealAction::Suhal, "G", "A", "E", "G", "I", kWarnCollection},
    {DealAction::Jigup, "F", "B", "F", "H", "O", kWarnPurchase},
    {DealAction::Jihal, "H", "B", "F", "H", "O", kWarnPaymentDiscount},
};

TEST_F(Actions, NewDealsOfTheLedgerByCustomerWarnOnlyTheWarnedKindAndHandTheirKindsToTheDealEntry)
{
    for (const NewDealCase &c : kNewDeals)
        for (const char *kind : {"O", "I", "M"})
            for (const bool yes : {true, false}) {
                SCOPED_TRACE(QStringLiteral("%1 customer %2 answer %3")
                                 .arg(dealActionInfo(c.action).name, kind, yes ? "Yes" : "No")
                                 .toStdString());
                host = RecordingHost{};
                host.answer = yes;
                // A new fake for each run, because its counters are compared with exact numbers
                // below.
                ledger_.reset();
                FakeLedgerView &l = ledger(LedgerKind::Customer);
                l.customerKind = QString::fromLatin1(kind);
                // A value that none of the actions sets, so that a gkind left untouched can be
                // told from one that was written.
                l.gkind = QStringLiteral("X");
                run(LedgerKind::Customer, c.action);

                const bool warned = QLatin1String(kind) == QLatin1String(c.warned);
                // Exactly one question for the warned kind and none for the others, with the full
                // text.
                EXPECT_EQ(host.questions, warned ? QStringList{c.warning} : QStringList{});
                // The clicked deal is forgotten even when the user answers No, so this check
                // stands before the early exit.
                EXPECT_EQ(l.forgotten, 1);
                if (warned && !yes) {
                    EXPECT_TRUE(host.opened.empty());
                    // A refused deal leaves the search fields as they were; they are cleared when
                    // the deal entry opens, as checked further down.
                    EXPECT_EQ(l.searchesCleared, 0);
                    continue;
                }
                ASSERT_EQ(host.openedClasses(), QStringList{"TDeal_f"});
                const OpenedWindow &w = host.opened.front();
                EXPECT_EQ(w.tags.DealOpenMode, QStringLiteral("DealManagement"));
                ASSERT_TRUE(w.ledgerFound);
                // The entry opens in insert mode; Edit uses edt instead.
                EXPECT_EQ(w.WorkKind, QStringLiteral("ins"));
                EXPECT_EQ(w.gkind, QLatin1String(c.gkind) == QLatin1String("-") ? QStringLiteral("X")
                                                                               : QString::fromLatin1(c.gkind));
                EXPECT_EQ(w.mae_gerae, QString::fromLatin1(c.mae));
                EXPECT_EQ(w.su_gerae, QString::fromLatin1(c.su));
                EXPECT_EQ(w.hal_gerae, QString::fromLatin1(c.hal));
                EXPECT_EQ(w.cu_no, 7); // the ledger's own customer
                EXPECT_EQ(l.searchesCleared, 1);
                EXPECT_EQ(host.errors, QStringList{});
            }
}

TEST_F(Actions, NewDealsOfTheLedgerByPeriodAskNothingAndOpenWithoutACustomer)
{
    for (const NewDealCase &c : kNewDeals) {
        SCOPED_TRACE(dealActionInfo(c.action).name.toStdString());
        host = RecordingHost{};
        run(LedgerKind::Period, c.action);
        EXPECT_EQ(host.questions, QStringList{});
        ASSERT_EQ(host.opened.size(), 1u);
        const OpenedWindow &w = host.opened.front();
        EXPECT_EQ(w.tags.DealOpenMode, QStringLiteral("PeriodManagement"));
        ASSERT_TRUE(w.ledgerFound);
        // The fixture gives the ledger customer 7, so zero shows that the action itself drops the
        // customer for a new deal by period.
        EXPECT_EQ(w.cu_no, 0);
        EXPECT_EQ(w.mae_gerae, QString::fromLatin1(c.mae));
        EXPECT_EQ(w.su_gerae, QString::fromLatin1(c.su));
    }
}

TEST_F(Actions, ANewDealWithoutASelectedCustomerOpensNothing)
{
    // The wording is not the same for all actions: the discount has 다음 where the two others have
    // 후, so each text is listed with its action.
    for (const auto &[action, text] :
         {std::pair{DealAction::Maechul, "거래처를 선택한 후 작업을 진행하세요."},
          std::pair{DealAction::Suhal, "거래처를 선택한 다음 작업을 진행하세요."},
          std::pair{DealAction::Banchul, "거래처를 선택한 후 작업을 진행하세요."}}) {
        host = RecordingHost{};
        // An empty customerKind stands for no customer being selected.
        ledger(LedgerKind::Customer).customerKind.reset();
        run(LedgerKind::Customer, action);
        EXPECT_EQ(host.informed, QStringList{QString::fromUtf8(text)});
        EXPECT_TRUE(host.opened.empty());
        // The refusal comes before the click is forgotten. One fake serves all three actions here,
        // so zero covers them together.
        EXPECT_EQ(ledger(LedgerKind::Customer).forgotten, 0);
    }
}

// ---------------------------------------------------------------- rights

TEST_F(Actions, EveryListedRightIsCheckedBeforeAnythingElse)
{
    // An action may need several rights. Each is taken away in turn while the others stay, so
    // TaxEdi, for example, is run once without da_tax and once without da_tax_i.
    struct Case {
        DealAction action;
        QStringList rights;
    };
    const Case cases[] = {
        {DealAction::Maechul, {"da_deal_i"}},
        {DealAction::SugumBloc, {"da_deal_i"}},
        {DealAction::Edit, {"da_deal_e"}},
        {DealAction::CopySale, {"da_deal_i"}},
        {DealAction::CopyEstimate, {"da_estimate", "da_estimate_i"}},
        {DealAction::CopyOrder, {"da_management", "da_management_i"}},
        {DealAction::TaxEdi, {"da_tax", "da_tax_i"}},
        {DealAction::BatchTaxPaper, {"da_tax", "da_tax_i"}},
        {DealAction::MyungSetting, {"da_setting"}},
        {DealAction::ExcelSaleImport, {"da_deal_i"}},
        {DealAction::Delete, {"da_deal_e"}},
    };
    for (const Case &c : cases) {
        for (const QString &refused : c.rights) {
            SCOPED_TRACE((dealActionInfo(c.action).name + QLatin1Char(' ') + refused).toStdString());
            QStringList rights = kAllRights;
            rights.removeAll(refused);
            grant(rights);
            host = RecordingHost{};
            // No customer selected: the gate comes before that check too.
            ledger(LedgerKind::Customer).customerKind.reset();
            run(LedgerKind::Customer, c.action);
            // The whole record must be this one error: no question, no other message and no window
            // before or after it.
            EXPECT_EQ(host.steps, QStringList{QStringLiteral("error:") + kRefused});
        }
        // With every right the action gets past the gate.
        SCOPED_TRACE(dealActionInfo(c.action).name.toStdString());
        grant(kAllRights);
        host = RecordingHost{};
        // With No as the answer, Delete stops at its question, so the loop can run through every
        // case without writing.
        host.answer = false;
        FakeLedgerView &l = ledger(LedgerKind::Customer);
        l.customerKind = QStringLiteral("M");
        // Header 11 is not stored in this test. Actions that look the deal up answer with a
        // message, which is enough here: the last check asks for some step, not for a window.
        l.click(11, QStringLiteral("A"));
        run(LedgerKind::Customer, c.action);
        EXPECT_EQ(host.errors, QStringList{});
        EXPECT_FALSE(host.steps.isEmpty());
    }
}

// ---------------------------------------------------------------- invoices

TEST_F(Actions, TheETaxGateLetsOnlyTheThreeUsableStatesThrough)
{
    const DealAction electronic[] = {DealAction::TaxEdi, DealAction::BilEdi, DealAction::BatchTax, DealAction::BatchEtax};
    // The two states ending in _Setting stop the action, while the plain Setting lets it go on, so
    // the state cannot be judged by looking for that word in it.
    const std::pair<const char *, bool> states[] = {
        {"SmileEDI", true}, {"Hiworks", true}, {"Setting", true}, {"SmileEDI_Setting", false}, {"Hiworks_Setting", false}};
    for (const DealAction a : electronic)
        for (const auto &[state, goesOn] : states) {
            SCOPED_TRACE((dealActionInfo(a).name + QLatin1Char(' ') + QLatin1String(state)).toStdString());
            host = RecordingHost{};
            // The state the host will report when the action asks for it.
            host.taxState = QString::fromLatin1(state);
            // Cleared in each round, since the batch forms are expected to leave EdocFormMode
            // empty and a single form of an earlier round sets it to ins.
            app::callerTags = {};
            // A single electronic invoice by period needs a clicked deal; without one it would be
            // refused before the state is asked.
            ledger(LedgerKind::Period).click(11, QStringLiteral("A"));
            run(LedgerKind::Period, a);
            EXPECT_EQ(host.taxStateAsked, 1);
            EXPECT_EQ(host.informed, QStringList{}); // the gate has said all there is to say
            ASSERT_EQ(host.opened.size(), goesOn ? 1u : 0u);
            if (!goesOn)
                continue;
            const OpenedWindow &w = host.opened.front();
            EXPECT_EQ(w.className, dealActionInfo(a).windows.value(0));
            EXPECT_EQ(w.tags.EdocCaller, QStringLiteral("PeriodManagement"));
            // The single forms are opened for a new invoice, the batches carry no form mode.
            const bool single = a == DealAction::TaxEdi || a == DealAction::BilEdi;
            EXPECT_EQ(w.tags.EdocFormMode, single ? QStringLiteral("ins") : QString());
        }
}

TEST_F(Actions, InvoiceWindowsGetTheirTagsAndTheLedgerRefreshesOrRefocusesAfterwards)
{
    // The expected window and tags, and how often the ledger reads its rows again and takes the
    // focus back. A tag given as old is one the action must leave alone.
    struct Case {
        DealAction action;
        LedgerKind ledger;
        const char *window, *edocCaller, *entryMode;
        int refreshed, refocused;
    };
    // TaxEdi is the one case here that takes the focus back without a refresh.
    const Case cases[] = {
        {DealAction::Tax, LedgerKind::Customer, "TTax_f", "DealManagement", "button", 1, 1},
        {DealAction::Bil, LedgerKind::Period, "TTaxE_f", "PeriodManagement", "old", 1, 1},
        {DealAction::TaxEdi, LedgerKind::Customer, "THiworks_f", "DealManagement", "old", 0, 1},
        {DealAction::BatchTax, LedgerKind::Period, "TBatchTax_f", "PeriodManagement", "old", 1, 1},
        {DealAction::BatchTaxPaper, LedgerKind::Period, "TBatchTaxPaper_f", "old", "old", 1, 1},
        {DealAction::BatchEtaxPaper, LedgerKind::Customer, "TBatchTaxEPaper_f", "old", "old", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(dealActionInfo(c.action).name.toStdString());
        host = RecordingHost{};
        ledger_.reset();
        ledger(c.ledger).click(11, QStringLiteral("B"));
        // Both tags get a marker before the run, because an empty tag could not show whether the
        // action left it alone or cleared it.
        app::callerTags.EdocCaller = QStringLiteral("old");
        app::callerTags.InvoiceEntryMode = QStringLiteral("old");
        run(c.ledger, c.action);
        ASSERT_EQ(host.openedClasses(), QStringList{QString::fromLatin1(c.window)});
        EXPECT_EQ(host.opened.front().tags.EdocCaller, QString::fromLatin1(c.edocCaller));
        EXPECT_EQ(host.opened.front().tags.InvoiceEntryMode, QString::fromLatin1(c.entryMode));
        EXPECT_EQ(ledger(c.ledger).refreshed, c.refreshed);
        EXPECT_EQ(ledger(c.ledger).refocused, c.refocused);
        // The paper forms, single or batch, must not ask for the e-tax state at all.
        const bool paper = c.action == DealAction::Tax || c.action == DealAction::Bil
                           || c.action == DealAction::BatchTaxPaper || c.action == DealAction::BatchEtaxPaper;
        EXPECT_EQ(host.taxStateAsked, paper ? 0 : 1);
    }
}

TEST_F(Actions, SingleInvoicesNeedTheirCustomerOrDealButBatchesDoNot)
{
    // By customer without a customer: refused before the e-tax gate is asked.
    for (const DealAction a : {DealAction::TaxEdi, DealAction::Tax}) {
        // The steps are compared as a whole, so this also shows that nothing was opened after the
        // message.
        host = RecordingHost{};
        ledger(LedgerKind::Customer).customerKind.reset();
        run(LedgerKind::Customer, a);
        EXPECT_EQ(host.steps, QStringList{QStringLiteral("inform:거래처를 선택한 후 작업을 진행하세요.")});
    }
    // The ledger still has no customer from the loop above; the batch opens all the same.
    host = RecordingHost{};
    run(LedgerKind::Customer, DealAction::BatchEtax);
    EXPECT_EQ(host.openedClasses(), QStringList{"TBatchTaxE_f"});

    // By period without a clicked deal: an electronic form would have no receiver; paper opens.
    ledger_.reset();
    host = RecordingHost{};
    run(LedgerKind::Period, DealAction::BilEdi);
    EXPECT_EQ(host.informed,
              QStringList{"거래 LIST에서 계산서를 발급할 거래를 먼저 선택(클릭)하고 발급 작업을 진행하세요."});
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(host.taxStateAsked, 0);
    // The host is not replaced here. The refused electronic form opened nothing, so the paper form
    // is the one window on record.
    run(LedgerKind::Period, DealAction::Tax);
    EXPECT_EQ(host.openedClasses(), QStringList{"TTax_f"});
}

// ---------------------------------------------------------------- edit and copies

TEST_F(Actions, EditNeedsAClickedDealWithDetails)
{
    const int cu = addCustomer(db(), QStringLiteral("C1"), 0);
    // A stored collection, so Edit is tried on a deal that is neither a sale nor a purchase; the
    // copies would refuse it.
    const int money = addDealHeader(db(), QStringLiteral("E"), cu, 400, QStringLiteral("2024-03-01"));
    for (const auto &[kind, text] :
         {std::pair{LedgerKind::Customer, "거래 LIST에서 수정할 거래를 먼저 선택(클릭)하고 수정 작업을 진행하세요."},
          std::pair{LedgerKind::Period, "거래 LIST에서 수정할 거래를 먼저 선택(클릭)하시고 수정 작업을 진행하세요."}}) {
        ledger_.reset();
        host = RecordingHost{};
        run(kind, DealAction::Edit); // nothing clicked
        ledger(kind).click(11, QStringLiteral("A"), 5, false);
        run(kind, DealAction::Edit); // clicked, but no detail row (gr_cl "no" by customer)
        // Both runs were refused with the same text, the one without a click and the one without a
        // detail row.
        EXPECT_EQ(host.informed, (QStringList{QString::fromUtf8(text), QString::fromUtf8(text)}));
        EXPECT_TRUE(host.opened.empty());

        ledger(kind).click(money, QStringLiteral("E"));
        // With zero in the ledger, the customer expected below can come from the stored header
        // alone.
        ledger(kind).cu_no = 0; // what a new deal of the ledger by period leaves
        run(kind, DealAction::Edit);
        ASSERT_EQ(host.opened.size(), 1u);
        EXPECT_EQ(host.opened[0].tags.DealOpenMode, ledgerName(kind));
        EXPECT_EQ(host.opened[0].WorkKind, QStringLiteral("edt"));
        EXPECT_EQ(host.opened[0].SelectNO, money);
        EXPECT_EQ(host.opened[0].cu_no, cu); // the stored deal's customer
        EXPECT_EQ(ledger(kind).searchesCleared, 1); // a no-op of the ledger by period
        EXPECT_EQ(ledger(kind).resets, 0);
    }
}

// Edit and copies of a deal that is no longer stored (deleted by another computer since the
// list was read): a message, nothing opened, the list read again without the click.
TEST_F(Actions, EditAndCopiesOfADealNoLongerStoredOpenNothing)
{
    // Nothing is stored in this test, so header 404 is a click on a row that no longer exists.
    for (const LedgerKind kind : {LedgerKind::Customer, LedgerKind::Period})
        for (const auto &[action, text] : {std::pair{DealAction::Edit, kDealGoneForEdit},
                                           std::pair{DealAction::CopySale, kDealGoneForCopy},
                                           std::pair{DealAction::CopyOrder, kDealGoneForCopy}}) {
            SCOPED_TRACE((dealActionInfo(action).name + QLatin1Char(' ') + ledgerName(kind)).toStdString());
            ledger_.reset();
            host = RecordingHost{};
            ledger(kind).click(404, QStringLiteral("A"));
            run(kind, action);
            EXPECT_EQ(host.informed, QStringList{text});
            EXPECT_TRUE(host.opened.empty());
            // Copying to an order opens a list before its entry, so the check for the stored deal
            // has to come before that list as well.
            EXPECT_TRUE(host.lists.isEmpty());
            // The list is read again once, and the selection is gone, so the same missing deal is
            // not picked a second time.
            EXPECT_EQ(ledger(kind).resets, 1);
            EXPECT_EQ(ledger(kind).SelectNO, 0);
        }
}

TEST_F(Actions, CopiesTakeOnlyASaleOrPurchaseRowAndHandOverItsHeader)
{
    // The open mode names both the ledger and the target of the copy. An empty list means that the
    // copy goes to the deal entry; the estimate and order copies open their list window first.
    struct Case {
        DealAction action;
        const char *refusal;
        const char *customerMode, *periodMode;
        const char *list, *entry;
    };
    const Case cases[] = {
        {DealAction::CopySale, "매출로 복사할 매출 또는 매입 거래를 선택하세요.", "DealSale", "PeriodSale", "", "TDeal_f"},
        {DealAction::CopyBuy, "매입으로 복사할 매입 또는 매출 거래를 선택하세요.", "DealBuy", "PeriodBuy", "", "TDeal_f"},
        {DealAction::CopyEstimate, "견적서로 복사할 매출 또는 매입 거래를 선택하세요.", "DealEstimate", "PeriodEstimate",
         "TEstimateManagement_f", "TEstimate_f"},
        {DealAction::CopyOrder, "발주서로 복사할 매입 또는 매출 거래를 선택하세요.", "DealOrder", "PeriodOrder",
         "TOrderManagement_f", "TOrder_f"},
    };
    const int cu = addCustomer(db(), QStringLiteral("C1"), 0);
    // A sale and a purchase are both stored, because every copy accepts either of them and looks
    // the header up.
    const int sale = addDealHeader(db(), QStringLiteral("A"), cu, 100, QStringLiteral("2024-03-01"));
    const int purchase = addDealHeader(db(), QStringLiteral("B"), cu, 100, QStringLiteral("2024-03-01"));
    for (const Case &c : cases)
        for (const LedgerKind kind : {LedgerKind::Customer, LedgerKind::Period}) {
            SCOPED_TRACE((dealActionInfo(c.action).name + QLatin1Char(' ') + ledgerName(kind)).toStdString());
            ledger_.reset();
            host = RecordingHost{};
            run(kind, c.action); // nothing clicked
            // Collections, returns and discounts cannot be copied. With the run before any click
            // this makes 1 + 3 = 4 identical refusals.
            for (const char *other : {"E", "C", "G"}) {
                ledger(kind).click(20, QString::fromLatin1(other));
                run(kind, c.action);
            }
            EXPECT_EQ(host.informed, QStringList(4, QString::fromUtf8(c.refusal)));
            EXPECT_TRUE(host.opened.empty());
            EXPECT_TRUE(host.lists.isEmpty());

            for (const char *goods : {"A", "B"}) {
                host = RecordingHost{};
                const int header = goods[0] == 'A' ? sale : purchase;
                ledger(kind).click(header, QString::fromLatin1(goods));
                // The copy has to take the customer from the stored header and put it into the
                // ledger, as the checks on cu_no below expect.
                ledger(kind).cu_no = 0;
                run(kind, c.action);
                const QString mode = QString::fromLatin1(kind == LedgerKind::Customer ? c.customerMode : c.periodMode);
                ASSERT_EQ(host.opened.size(), 1u);
                const OpenedWindow &w = host.opened.front();
                EXPECT_EQ(w.className, QString::fromLatin1(c.entry));
                const bool document = *c.list != '\0';
                // Estimates and orders get their mode in DocOpenMode, deals in DealOpenMode, so
                // the tag to look at depends on the target.
                EXPECT_EQ(document ? w.tags.DocOpenMode : w.tags.DealOpenMode, mode);
                EXPECT_EQ(ledger(kind).SelectNO, header);
                EXPECT_EQ(ledger(kind).cu_no, cu);
                if (document) {
                    // The list first, owned by the ledger, then the entry.
                    EXPECT_EQ(host.steps, (QStringList{QStringLiteral("list:") + QString::fromLatin1(c.list),
                                                       QStringLiteral("open:") + QString::fromLatin1(c.entry)}));
                    EXPECT_EQ(host.listOwner, ledger(kind).ledgerWidget());
                } else {
                    ASSERT_TRUE(w.ledgerFound);
                    EXPECT_EQ(w.SelectNO, header);
                    EXPECT_EQ(w.cu_no, cu);
                }
            }
        }
    // By customer without a selected customer.
    host = RecordingHost{};
    ledger(LedgerKind::Customer).customerKind.reset();
    // The clicked sale is valid and stored, so the refusal comes from the missing customer alone.
    ledger(LedgerKind::Customer).click(sale, QStringLiteral("A"));
    run(LedgerKind::Customer, DealAction::CopySale);
    EXPECT_EQ(host.informed, QStringList{"거래처를 선택하세요."});
    EXPECT_TRUE(host.opened.empty());
}

// ---------------------------------------------------------------- batch, settings, imports

TEST_F(Actions, BatchWindowsGetTheirKindAndNoCustomerIsNeeded)
{
    // The last two fields are the money kind and the discount kind to be handed over; an empty one
    // is not checked, as a batch window is given the kind of its own sort.
    const std::tuple<DealAction, const char *, const char *, const char *> cases[] = {
        {DealAction::SugumBloc, "TPayment_f", "E", ""},
        {DealAction::JigupBloc, "TPayment_f", "F", ""},
        {DealAction::SuhalBloc, "TDiscount_f", "", "G"},
        {DealAction::JihalBloc, "TDiscount_f", "", "H"},
    };
    for (const auto &[action, window, su, hal] : cases)
        for (const LedgerKind kind : {LedgerKind::Customer, LedgerKind::Period}) {
            ledger_.reset();
            host = RecordingHost{};
            // Each batch must open although no customer is selected, in contrast to the single new
            // deals by customer.
            ledger(kind).customerKind.reset();
            run(kind, action);
            ASSERT_EQ(host.openedClasses(), QStringList{QString::fromLatin1(window)});
            const OpenedWindow &w = host.opened.front();
            EXPECT_EQ(w.tags.DealOpenMode, ledgerName(kind));
            ASSERT_TRUE(w.ledgerFound);
            if (*su) {
                EXPECT_EQ(w.su_gerae, QString::fromLatin1(su));
            }
            if (*hal) {
                EXPECT_EQ(w.hal_gerae, QString::fromLatin1(hal));
            }
            EXPECT_EQ(ledger(kind).forgotten, 1);
        }
}

TEST_F(Actions, SettingsOpenOnTheirTabAndImportsRefillOnlyTheLedgerByPeriod)
{
    // Both runs share one host, so the two settings windows are recorded in the order they were
    // opened.
    run(LedgerKind::Period, DealAction::TaxSetting);
    run(LedgerKind::Customer, DealAction::MyungSetting);
    ASSERT_EQ(host.openedClasses(), (QStringList{"TSetting_f", "TSetting_f"}));
    EXPECT_EQ(host.opened[0].tags.SettingTabSelector, QStringLiteral("taxsetting"));
    EXPECT_EQ(host.opened[1].tags.SettingTabSelector, QStringLiteral("myungsetting"));

    // The number is how often the ledger is refilled: once by period for the sale and collection
    // imports, not for the discount import, and not at all by customer.
    const std::tuple<DealAction, LedgerKind, int> imports[] = {
        {DealAction::ExcelSaleImport, LedgerKind::Period, 1},
        {DealAction::ExcelCollectionImport, LedgerKind::Period, 1},
        {DealAction::ExcelDiscountImport, LedgerKind::Period, 0},
        {DealAction::ExcelSaleImport, LedgerKind::Customer, 0},
    };
    for (const auto &[action, kind, resets] : imports) {
        ledger_.reset();
        host = RecordingHost{};
        ledger(kind).click(3, QStringLiteral("A"));
        run(kind, action);
        EXPECT_EQ(host.openedClasses(), QStringList{dealActionInfo(action).windows.value(0)});
        EXPECT_EQ(ledger(kind).resets, resets);
        EXPECT_EQ(ledger(kind).refreshed, 0);
    }
    // One action carries two names: the ledger by period uses the shorter one for the discount
    // import.
    EXPECT_EQ(dealActionName(DealAction::ExcelDiscountImport, LedgerKind::Period), QStringLiteral("ac_ExcelDiscount"));
    EXPECT_EQ(dealActionName(DealAction::ExcelDiscountImport, LedgerKind::Customer),
              QStringLiteral("ac_ExcelDiscountImport"));

    host = RecordingHost{};
    run(LedgerKind::Period, DealAction::DeletedDealList);
    // The list of deleted deals is reached through a menu item, so the host records no opened
    // window for it.
    EXPECT_EQ(host.menuItems, QStringList{"MDeletedDealList"});
}

TEST_F(Actions, AnActionWhoseWindowIsNotRegisteredIsUnavailableAndDoesNothing)
{
    // The host reports these two as not registered. That takes away the new deals, Edit and the
    // copy to a sale, which need the deal entry, and the copy to an estimate.
    host.unregistered = {QStringLiteral("TDeal_f"), QStringLiteral("TEstimate_f")};
    DealActions actions(dm, ledger(LedgerKind::Period), host);
    EXPECT_FALSE(actions.isAvailable(DealAction::Maechul));
    EXPECT_FALSE(actions.isAvailable(DealAction::CopySale));
    EXPECT_FALSE(actions.isAvailable(DealAction::CopyEstimate)); // its list is there, its entry not
    EXPECT_TRUE(actions.isAvailable(DealAction::CopyOrder));
    EXPECT_TRUE(actions.isAvailable(DealAction::Delete));
    // The kind is the same as above, so this is the very ledger that actions already refers to;
    // asking for the other kind here would destroy it.
    ledger(LedgerKind::Period).click(3, QStringLiteral("A"));
    for (const DealAction a : {DealAction::Maechul, DealAction::Edit, DealAction::CopyEstimate})
        actions.run(a);
    // An unavailable action does not even give a message, although a deal is clicked.
    EXPECT_TRUE(host.steps.isEmpty());
}

// ---------------------------------------------------------------- balances on screen

// Every window that may write deals, and the delete, leave the open ledger by customer showing
// the stored balances again, whichever ledger ran the action; the other actions write nothing.
TEST_F(Actions, EveryActionThatMayWriteDealsHasTheLedgerByCustomerReadItsBalancesAgain)
{
    const int cu = addCustomer(db(), QStringLiteral("C1"), 0);
    // Stored for real, because Edit and the copies stop at a deal that is gone and would then open
    // no window that could write.
    const int sale = addDealHeader(db(), QStringLiteral("A"), cu, 100, QStringLiteral("2024-03-01"));
    // The number is how often the balances must be read again. Copies to estimates and orders,
    // paper invoices, settings and the list of deleted deals write no deal and stay at zero.
    const std::pair<DealAction, int> cases[] = {
        {DealAction::Maechul, 1},       {DealAction::Banchul, 1},       {DealAction::SugumBloc, 1},
        {DealAction::JihalBloc, 1},     {DealAction::Edit, 1},          {DealAction::CopySale, 1},
        {DealAction::CopyBuy, 1},       {DealAction::CopyEstimate, 0},  {DealAction::CopyOrder, 0},
        {DealAction::Tax, 0},           {DealAction::TaxSetting, 0},    {DealAction::ExcelSaleImport, 1},
        {DealAction::ExcelCollectionImport, 1}, {DealAction::ExcelDiscountImport, 1}, {DealAction::DeletedDealList, 0},
    };
    for (const auto &[action, refreshes] : cases) {
        SCOPED_TRACE(dealActionInfo(action).name.toStdString());
        // By customer: its own balances.
        ledger_.reset();
        host = RecordingHost{};
        ledger(LedgerKind::Customer).click(sale, QStringLiteral("A"));
        run(LedgerKind::Customer, action);
        EXPECT_EQ(ledger(LedgerKind::Customer).balancesRefreshed, refreshes);
        // By period, with the ledger by customer open beside it.
        ledger_.reset();
        // Built after the reset above, so it is the one ledger by customer alive during this run.
        // The action is given the ledger by period and has to find this one by itself.
        FakeLedgerView byCustomer(LedgerKind::Customer);
        ledger(LedgerKind::Period).click(sale, QStringLiteral("A"));
        run(LedgerKind::Period, action);
        EXPECT_EQ(byCustomer.balancesRefreshed, refreshes);
        // The ledger by period shows no running balance, so its counter stays at zero.
        EXPECT_EQ(ledger(LedgerKind::Period).balancesRefreshed, 0);
    }
    // The delete from the ledger by period.
    ledger_.reset();
    FakeLedgerView byCustomer(LedgerKind::Customer);
    host = RecordingHost{};
    ledger(LedgerKind::Period).click(sale, QStringLiteral("A"));
    // Kept for last because it removes the sale that the cases above need.
    run(LedgerKind::Period, DealAction::Delete);
    EXPECT_EQ(byCustomer.balancesRefreshed, 1);
}

// ---------------------------------------------------------------- delete to the trash

TEST_F(Actions, DeleteMovesTheClickedHeaderOrSaysWhyNot)
{
    const int cu = addCustomer(db(), QStringLiteral("C1"), 0);
    const int sale = addDealHeader(db(), QStringLiteral("A"), cu, 30000, QStringLiteral("2024-03-01"));
    // Counts the headers in the trash table afresh at each call, so the same check serves before
    // and after the moves.
    const auto trashed = [this] { return db::scalarInt(db(), QStringLiteral("select count(*) from delmcsum")); };

    // Nothing clicked: a message, no question, nothing written.
    run(LedgerKind::Period, DealAction::Delete);
    EXPECT_EQ(host.steps, QStringList{QStringLiteral("inform:") + kNoDealToTrash});

    // Answered No: nothing written.
    host = RecordingHost{};
    host.answer = false;
    ledger(LedgerKind::Period).click(sale, QStringLiteral("A"));
    run(LedgerKind::Period, DealAction::Delete);
    EXPECT_EQ(host.questions, QStringList{kMoveToTrashQuestion});
    EXPECT_EQ(trashed(), 0);
    // Answering No must also leave the list alone, not just the database.
    EXPECT_EQ(ledger(LedgerKind::Period).resets, 0);

    // Yes: moved, then the ledger by period forgets the click and refills.
    host = RecordingHost{};
    // The click from the previous step is still there, as the ledger is the same one, and the
    // fresh host answers Yes.
    run(LedgerKind::Period, DealAction::Delete);
    EXPECT_EQ(trashed(), 1);
    // Moved, not copied: the header must be gone from the deals once it is in the trash.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_EQ(ledger(LedgerKind::Period).resets, 1);
    EXPECT_EQ(host.informed, QStringList{});

    // A header gone since the click (another computer): nothing written, a message, a refill.
    host = RecordingHost{};
    // Asking for the other kind builds a new fake, so the counters checked below start at zero.
    ledger(LedgerKind::Customer).click(sale, QStringLiteral("A"));
    run(LedgerKind::Customer, DealAction::Delete);
    EXPECT_EQ(host.informed, QStringList{kDealGoneFromTrash});
    // Still the one header from before; the failed second attempt added nothing.
    EXPECT_EQ(trashed(), 1);
    EXPECT_EQ(ledger(LedgerKind::Customer).balancesRefreshed, 1); // its list and balances
    EXPECT_EQ(ledger(LedgerKind::Customer).searchesCleared, 1);
    // After the delete, the customer's stored present balance must again agree with the deals that
    // are left.
    EXPECT_EQ(presentValueMismatches(db()), QString());
}

TEST_F(Actions, AFailedDeleteSaysSoAndLeavesTheLedgerAsItWas)
{
    const int cu = addCustomer(db(), QStringLiteral("C1"), 0);
    const int sale = addDealHeader(db(), QStringLiteral("A"), cu, 30000, QStringLiteral("2024-03-01"));
    // The exception has to exist before the trigger that raises it can be created.
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    // Makes the database refuse every delete of a deal header, so the move to the trash fails at
    // the step that removes the original.
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for maechul_sum active before delete as "
                                        "begin exception kv_test_refuse; end"));
    FakeLedgerView &l = ledger(LedgerKind::Period);
    l.click(sale, QStringLiteral("A"));
    run(LedgerKind::Period, DealAction::Delete);
    EXPECT_EQ(host.errors, QStringList{kMoveToTrashFailed});
    // Both counts matter: a copy left in the trash while the deal stays in the ledger would be
    // half a move, so the whole write has to be undone.
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from delmcsum")), 0);
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from maechul_sum")), 1);
    EXPECT_EQ(l.resets, 0);
    // After a failure the list is not refilled and the deal stays selected, so the user can try
    // again without another click.
    EXPECT_EQ(l.SelectNO, sale);
}

} // namespace
