// The quick customer editor's rules: what "저장" checks and writes, and the proposed code.

#include "deals/ledgers/quickcustomer.h"

#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

// Runs the quick customer insert, update and code proposal against a real test database, then
// reads the stored row back to see what was written. An update takes two sets of fields, the ones
// read earlier and the ones now wanted, and the cases play the two against the row to show
// refusals, clashes with another write and untouched columns. The fixture owns the database, and
// since GoogleTest builds a new fixture object for each test, rows and triggers made in one case
// do not reach the next.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using namespace kovantu::ledgers;

namespace {

// Consecutive syllables from U+AC00 on, all different, so a comparison after a cut shows which
// characters were kept and not just how many.
QString hangul(int syllables)
{
    QString s;
    for (int i = 0; i < syllables; ++i)
        s += QChar(0xAC00 + i);
    return s;
}

// The nick doubles as the name, so an empty nick leaves both empty. Tests that use the result as
// the fields read earlier clear the date again.
QuickCustomerFields fields(const QString &code, const QString &nick)
{
    QuickCustomerFields f;
    f.code = code;
    f.nick = nick;
    f.name = nick;
    f.date = QStringLiteral("2024-03-05");
    return f;
}

class QuickCustomer : public ::testing::Test {
protected:
    db::Database &db() { return t.db(); }
    // The column name is spliced into the statement because an identifier cannot be a bound
    // parameter; pass literals here. The customer key is bound.
    QString text(const QString &column, int cu)
    {
        return db::scalarText(db(), QStringLiteral("select %1 from customer where cu_no = :c").arg(column), {{"c", cu}});
    }
    double number(const QString &column, int cu)
    {
        return db::scalarDouble(db(), QStringLiteral("select %1 from customer where cu_no = :c").arg(column), {{"c", cu}});
    }
    int customers() { return db::scalarInt(db(), QStringLiteral("select count(*) from customer")); }
    test::TestDatabase t;
};

TEST_F(QuickCustomer, NewCustomerStartsInTradeWithItsOpeningBalanceAndTheKeyOfItsInsert)
{
    // A customer already in the table lets the check on `before` tell the key of the new row from
    // the key of an older one.
    const int before = test::addCustomer(db(), QStringLiteral("X1"), 0);
    // Five syllables more than the nick keeps: 25 go in, and the first 20 are expected back.
    QuickCustomerFields f = fields(QStringLiteral("N1"), hangul(25));
    f.won = 150000;
    f.saupcode = QStringLiteral("--"); // the mask with nothing typed
    f.gubun = QStringLiteral("I");
    const QuickSaveOutcome o = insertQuickCustomer(db(), f);
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(o.cu_no, db::scalarInt(db(), QStringLiteral("select cu_no from customer where cu_code = 'N1'")));
    EXPECT_NE(o.cu_no, before);
    EXPECT_EQ(number("cu_won", o.cu_no), 150000);
    // Without deals the present balance equals the opening one, 150000.
    EXPECT_EQ(number("cu_nowwon", o.cu_no), 150000);
    EXPECT_EQ(text("cu_inout", o.cu_no), QStringLiteral("I"));
    EXPECT_EQ(text("cu_gubun", o.cu_no), QStringLiteral("I"));
    EXPECT_EQ(text("cu_nick", o.cu_no), hangul(20)); // 40 bytes
    // Comparing with QString() accepts an empty string as well as a null one.
    EXPECT_EQ(text("cu_saupcode", o.cu_no), QString());
    EXPECT_EQ(text("cu_date", o.cu_no), QStringLiteral("2024-03-05"));
}

TEST_F(QuickCustomer, RefusalsWriteNothing)
{
    const int other = test::addCustomer(db(), QStringLiteral("TAKEN"), 0);
    // Exactly 20 letters, the length a code is cut to, so the last case below collides only after
    // its own cut from 25 to 20.
    const QString longTaken = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    test::addCustomer(db(), longTaken, 0);
    struct Case {
        const char *what;
        QuickCustomerFields f;
        QuickSaveStatus status;
        QString message;
    } cases[] = {
        {"no code", fields({}, QStringLiteral("가")), QuickSaveStatus::MissingRequired, kQuickRequired},
        {"no nick", fields(QStringLiteral("N2"), {}), QuickSaveStatus::MissingRequired, kQuickRequired},
        {"taken code", fields(QStringLiteral("TAKEN"), QStringLiteral("가")), QuickSaveStatus::DuplicateCode,
         kQuickDuplicateCode},
        // 25 characters stored as their first 20, which another customer holds.
        {"taken once cut", fields(longTaken + QStringLiteral("UVWXY"), QStringLiteral("가")),
         QuickSaveStatus::DuplicateCode, kQuickDuplicateCode},
    };
    // Counted after the two customers of the setup, so a refused case that still inserted a row
    // would show in the second count.
    const int count = customers();
    for (const Case &c : cases) {
        const QuickSaveOutcome o = insertQuickCustomer(db(), c.f);
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(o.message, c.message) << c.what;
    }
    EXPECT_EQ(customers(), count);
    // Key 0 stands for no customer chosen; the fields themselves are complete, so the status comes
    // from the key.
    EXPECT_EQ(updateQuickCustomer(db(), 0, {}, fields(QStringLiteral("Z"), QStringLiteral("가"))).status,
              QuickSaveStatus::NoCustomer);
    EXPECT_EQ(text("cu_code", other), QStringLiteral("TAKEN"));
}

TEST_F(QuickCustomer, AnEditedCodeIsTestedAgainstTheOtherCustomersOnly)
{
    const int a = test::addCustomer(db(), QStringLiteral("A1"), 0);
    test::addCustomer(db(), QStringLiteral("B1"), 0);
    // Brings the row in line with `read`. An update whose read nick differs from the stored one is
    // refused as changed elsewhere, which would hide the result tested here.
    db::exec(db(), QStringLiteral("update customer set cu_nick = 'a', cu_name = 'a' where cu_no = :c"), {{"c", a}});
    QuickCustomerFields read = fields(QStringLiteral("A1"), QStringLiteral("a"));
    read.date.clear();

    QuickCustomerFields clash = read;
    clash.code = QStringLiteral("B1");
    const QuickSaveOutcome refused = updateQuickCustomer(db(), a, read, clash);
    EXPECT_EQ(refused.status, QuickSaveStatus::DuplicateCode);
    // The outcome names the input to return to, so the caller can put the cursor on the code.
    EXPECT_EQ(refused.focus, QStringLiteral("edt_code"));
    EXPECT_EQ(text("cu_code", a), QStringLiteral("A1"));

    QuickCustomerFields own = read; // its own code is no clash
    own.nick = QStringLiteral("에이");
    EXPECT_TRUE(updateQuickCustomer(db(), a, read, own).saved());
    EXPECT_EQ(text("cu_nick", a), QStringLiteral("에이"));
}

TEST_F(QuickCustomer, AnUpdateKeepsWhatThePanelLacksAndMovesThePresentBalanceByTheOpeningOne)
{
    // Opening balance 1000 and a deal of 500 make 1500 at the start. Raising the opening balance
    // by 200 to 1200 must carry the present one to 1700, with the deal's 500 kept.
    const int cu = test::addCustomer(db(), QStringLiteral("K1"), 1000);
    test::addDealHeader(db(), QStringLiteral("A"), cu, 500, QStringLiteral("2024-03-01"));
    // The first two columns have no counterpart in the fields, so their values reveal an update
    // that overwrites the whole row. The bare mask is stored directly to show that a later save
    // empties it even though the number was not edited.
    db::exec(db(), QStringLiteral("update customer set cu_bo_no = 7, cu_hadd1 = '집 주소', cu_nick = 'k', cu_name = 'k',"
                                  " cu_saupcode = '--' where cu_no = :c"),
             {{"c", cu}});
    QuickCustomerFields read = fields(QStringLiteral("K1"), QStringLiteral("k"));
    read.date.clear();
    read.won = 1000;
    read.saupcode = QStringLiteral("--");
    QuickCustomerFields now = read;
    now.won = 1200;
    now.tel1 = QStringLiteral("02-123-4567");
    now.saupcode = QStringLiteral("--"); // still nothing typed
    ASSERT_TRUE(updateQuickCustomer(db(), cu, read, now).saved());
    EXPECT_EQ(number("cu_bo_no", cu), 7);
    EXPECT_EQ(text("cu_hadd1", cu), QStringLiteral("집 주소"));
    EXPECT_EQ(text("cu_tel1", cu), QStringLiteral("02-123-4567"));
    EXPECT_EQ(text("cu_saupcode", cu), QString());
    EXPECT_EQ(number("cu_won", cu), 1200);
    EXPECT_EQ(number("cu_nowwon", cu), 1700);
    // An empty text means that no stored balance disagrees with its recomputed value.
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

TEST_F(QuickCustomer, AnUpdateOverAnotherComputersChangeWritesNothing)
{
    const int cu = test::addCustomer(db(), QStringLiteral("K2"), 0);
    db::exec(db(), QStringLiteral("update customer set cu_nick = 'k', cu_name = 'k' where cu_no = :c"), {{"c", cu}});
    QuickCustomerFields read = fields(QStringLiteral("K2"), QStringLiteral("k"));
    read.date.clear();
    // Written after `read` was taken, as a second computer would do between loading the panel and
    // saving it.
    db::exec(db(), QStringLiteral("update customer set cu_nick = 'elsewhere' where cu_no = :c"), {{"c", cu}});
    QuickCustomerFields now = read;
    now.nick = QStringLiteral("mine");
    const QuickSaveOutcome o = updateQuickCustomer(db(), cu, read, now);
    EXPECT_EQ(o.status, QuickSaveStatus::Failed);
    EXPECT_EQ(o.message, kQuickChangedElsewhere);
    EXPECT_EQ(text("cu_nick", cu), QStringLiteral("elsewhere"));
}

TEST_F(QuickCustomer, AFailedInsertRollsBackAndSaysSo)
{
    // The exception has to exist before the trigger that raises it can be created.
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for customer active before insert as "
                                        "begin exception kv_test_refuse; end"));
    const int count = customers();
    const QuickSaveOutcome o = insertQuickCustomer(db(), fields(QStringLiteral("F1"), QStringLiteral("가")));
    EXPECT_EQ(o.status, QuickSaveStatus::Failed);
    EXPECT_EQ(o.message, kQuickSaveFailed);
    EXPECT_EQ(customers(), count);
}

TEST_F(QuickCustomer, TheProposalContinuesTheFocusedCodesPrefix)
{
    // B7 lies outside the prefix A. The highest number under A is 101, so the proposal is 102
    // padded to the four digits in use, not the 0100 that would follow the focused A0099 and is
    // taken.
    for (const char *code : {"A0099", "A0100", "A0101", "B7"})
        test::addCustomer(db(), QLatin1String(code), 0);
    EXPECT_EQ(proposeCustomerCode(db(), QStringLiteral("A0099"), false), QStringLiteral("A0102"));
    EXPECT_EQ(proposeCustomerCode(db(), QStringLiteral("A0099"), true), QStringLiteral("A0102"));
    // A code without digits starts at 1, with no padding.
    EXPECT_EQ(proposeCustomerCode(db(), QStringLiteral("ABC"), false), QStringLiteral("ABC1"));
}

TEST(QuickCustomerNumber, ABareMaskIsStoredEmpty)
{
    EXPECT_EQ(storedBusinessNumber(QStringLiteral("--")), QString());
    // Blanks between the hyphens still count as nothing typed, while a real number keeps its
    // hyphens.
    EXPECT_EQ(storedBusinessNumber(QStringLiteral(" - - ")), QString());
    EXPECT_EQ(storedBusinessNumber(QStringLiteral("123-45-67890")), QStringLiteral("123-45-67890"));
}

} // namespace
