/*
 * Checks how paper tax invoices and bills are written to the database: which serial a document
 * gets, how amounts are rounded and names cut, what an update leaves alone and what a failed save
 * undoes. A test builds a document around the number from proposeSerial, saves it in a transaction
 * and reads the tables back with SQL. Proposing reserves nothing, so the number is settled only
 * inside writeInvoice, and several tests change the counter or store a rival document between the
 * two steps.
 */
#include "invoices/paper/invoicerecords.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;
using invoices::DocumentKind;
using invoices::InvoiceDocument;
using invoices::InvoiceLine;

namespace {

// Every test gets its own fixture object and so its own TestDatabase; the tests rely on finding no
// counter row and no invoices at the start.
class InvoiceRecords : public ::testing::Test {
protected:
    db::Database &db() { return t.db(); }

    // Forces the month's counter to a value, up or down. The matching clause replaces a row that
    // already has this sc_bun1, so a test can set the same month again.
    void counter(const QString &bun1, const QString &bun2)
    {
        db::execWrite(db(), QStringLiteral("update or insert into serial_count (sc_bun1, sc_bun2) values (:a, :b)"
                                           " matching (sc_bun1)"),
                      {{"a", bun1}, {"b", bun2}});
    }
    QString counterOf(const QString &bun1)
    {
        return db::scalarText(db(), QStringLiteral("select sc_bun2 from serial_count where sc_bun1 = :a"), {{"a", bun1}});
    }
    // Takes the serial from the counter as it stands now, so a test must set the counter before
    // calling this. The document then holds a plain copy of the number, which another save can
    // take first.
    InvoiceDocument document(DocumentKind kind, const QString &date = QStringLiteral("2025-12-31"))
    {
        InvoiceDocument d;
        d.kind = kind;
        d.date = date;
        const invoices::Serial s = invoices::proposeSerial(db(), date);
        d.bun1 = s.bun1;
        d.bun2 = s.bun2;
        d.yc = QStringLiteral("y");
        d.gubun = QStringLiteral("매출");
        d.name = QStringLiteral("받는상사");
        d.doctype = kind == DocumentKind::Bill ? QStringLiteral("05") : QStringLiteral("01");
        return d;
    }
    // Runs the write in one transaction, since it touches several tables that must change
    // together. The result leaves the lambda through r; an exception passes on to the test.
    invoices::SaveResult save(const InvoiceDocument &d, const QStringList &taxList = {},
                              const invoices::SaveOptions &options = {})
    {
        invoices::SaveResult r;
        db::withTransaction(db(), [&] { r = invoices::writeInvoice(db(), d, taxList, options); });
        return r;
    }
    int rows(const char *sql) { return db::scalarInt(db(), QString::fromUtf8(sql)); }

    test::TestDatabase t;
};

TEST_F(InvoiceRecords, SerialFollowsTheOneCounterOfTheMonthForBothKinds)
{
    // The first part is the year's last two digits and the month: 2025-12-31 gives 2512,
    // 2031-01-09 gives 3101. Each month counts for itself.
    EXPECT_EQ(invoices::proposeSerial(db(), "2025-12-31").bun1, "2512");
    EXPECT_EQ(invoices::proposeSerial(db(), "2025-12-31").bun2, "0001");
    EXPECT_EQ(invoices::proposeSerial(db(), "2031-01-09").bun1, "3101");

    // From 0099 the next number must carry to 0100 and keep its four digits. document() only reads
    // the counter; the save moves it.
    counter("2512", "0099");
    InvoiceDocument bill = document(DocumentKind::Bill);
    EXPECT_EQ(bill.bun2, "0100");
    save(bill);
    EXPECT_EQ(counterOf("2512"), "0100");
    EXPECT_EQ(invoices::proposeSerial(db(), "2025-12-05").bun2, "0101");

    // A typed lower number that no document holds is stored as typed; the counter stays ahead.
    InvoiceDocument typed = document(DocumentKind::TaxInvoice);
    typed.bun2 = "0005";
    typed.serialProposed = false;
    EXPECT_EQ(save(typed).bun2, "0005");
    EXPECT_EQ(counterOf("2512"), "0100");
    EXPECT_EQ(invoices::proposeSerial(db(), "2025-12-05").bun2, "0101");
    // A typed higher one moves it on.
    typed.bun2 = "0200";
    EXPECT_EQ(save(typed).bun2, "0200");
    EXPECT_EQ(counterOf("2512"), "0200");
}

TEST_F(InvoiceRecords, ASerialADocumentHoldsIsNeverStoredAgain)
{
    // Bills and tax invoices share the numbers: a bill holds 0005 and 0006 of a month whose
    // counter was set back to 0004 before.
    counter("2512", "0004");
    // serialProposed is false so that the numbers count as typed. Both lie above the counter,
    // which follows them to 0006 before it is set back by hand.
    for (const char *n : {"0005", "0006"}) {
        InvoiceDocument bill = document(DocumentKind::Bill);
        bill.bun2 = n;
        bill.serialProposed = false;
        save(bill);
    }
    EXPECT_EQ(counterOf("2512"), "0006");
    counter("2512", "0004");

    // Typed by hand or proposed, a held number goes to the next free one past the counter.
    for (const bool proposed : {false, true}) {
        // The first pass starts at counter 0004, finds 0005 and 0006 held and stores 0007. The
        // second starts from 0007 and stores 0008, so the order of the passes decides the expected
        // numbers.
        InvoiceDocument d = document(DocumentKind::TaxInvoice);
        d.bun2 = "0005";
        d.serialProposed = proposed;
        const invoices::SaveResult r = save(d);
        EXPECT_EQ(r.bun2, proposed ? "0008" : "0007") << proposed;
        EXPECT_EQ(r.notice, invoices::serialTakenNotice("2512-0005", "2512-" + r.bun2)) << proposed;
    }
    EXPECT_EQ(counterOf("2512"), "0008");
    // Counts numbers that occur more than once across both tables. Comparing the second part alone
    // is enough, as all documents here belong to 2512.
    EXPECT_EQ(rows("select count(*) from (select b from (select te_bun2 b from tex union all select bi_bun2"
                   " from bil) group by b having count(*) > 1)"),
              0);
    EXPECT_EQ(invoices::proposeSerial(db(), "2025-12-01").bun2, "0009");

    // Nothing free up to 9999: refused, nothing stored.
    counter("2512", "9998");
    InvoiceDocument last = document(DocumentKind::Bill);
    last.bun2 = "9999";
    save(last);
    // The copy keeps 9999, which the bill has just taken. The two rows expected in tex are 0007
    // and 0008 from the loop, so the refused document added nothing.
    InvoiceDocument none = last;
    none.kind = DocumentKind::TaxInvoice;
    none.serialProposed = false;
    EXPECT_THROW(save(none), UserError);
    EXPECT_EQ(rows("select count(*) from tex"), 2);
}

TEST_F(InvoiceRecords, NoSerialBeyond9999)
{
    counter("2512", "9999");
    try {
        invoices::proposeSerial(db(), "2025-12-01");
        FAIL() << "proposed past 9999";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), invoices::kSerialsUsedUp);
    }
}

TEST_F(InvoiceRecords, ASerialTheOtherComputerStoredMeanwhileBecomesTheNextFreeOne)
{
    // A second connection to the same database plays the other computer. Both documents carry the
    // proposed 0001, and the one committed first keeps it.
    std::unique_ptr<db::Database> other = t.openAnother();
    InvoiceDocument mine = document(DocumentKind::TaxInvoice);
    InvoiceDocument theirs = mine;
    theirs.name = QStringLiteral("다른컴퓨터");
    db::withTransaction(*other, [&] { invoices::writeInvoice(*other, theirs, {}); });

    const invoices::SaveResult r = save(mine);
    EXPECT_EQ(r.bun2, "0002");
    EXPECT_EQ(r.notice, invoices::serialTakenNotice("2512-0001", "2512-0002"));
    EXPECT_EQ(counterOf("2512"), "0002");
    EXPECT_EQ(rows("select count(*) from tex where te_bun2 = '0002' and te_name = '받는상사'"), 1);
    EXPECT_NE(r.key, db::scalarInt(db(), "select te_no from tex where te_name = '다른컴퓨터'"));

    // A number typed on this computer that the other one has stored meanwhile is not given twice.
    InvoiceDocument typed = document(DocumentKind::TaxInvoice);
    typed.bun2 = "0003";
    typed.serialProposed = false;
    InvoiceDocument theirsTyped = typed;
    theirsTyped.name = QStringLiteral("다른컴퓨터");
    db::withTransaction(*other, [&] { invoices::writeInvoice(*other, theirsTyped, {}); });
    const invoices::SaveResult moved = save(typed);
    EXPECT_EQ(moved.bun2, "0004");
    EXPECT_EQ(moved.notice, invoices::serialTakenNotice("2512-0003", "2512-0004"));
    EXPECT_EQ(counterOf("2512"), "0004");
}

TEST_F(InvoiceRecords, WritesUsedLinesInSlotOrderRoundedAndCut)
{
    const int customer = test::addCustomer(db(), "C1", 0);
    const int deal = test::addDealHeader(db(), "A", customer, 100);
    InvoiceDocument d = document(DocumentKind::TaxInvoice);
    d.doctype = "02";
    d.name = QString(25, QChar(0xAC00)); // 50 bytes in CP949
    d.salegum = 2500.5;
    d.salesum = 2500.5;
    // Slot 0 stays blank and slot 2 has only a remark, so neither is stored. Slot 1 holds 1.5 x
    // 1000.333 = 1500.4995, stored as 1500; slot 3 holds 1000.5, a half that goes to the even
    // 1000.
    d.lines.resize(4);
    d.lines[1] = {"12", "31", "둘째", "", "", 1.5, 1000.333, 1500.4995, 0};
    d.lines[2].bigo = "비고만";
    d.lines[3] = {"", "", "넷째", "", "", 0, 0, 1000.5, 0};
    const invoices::SaveResult r = save(d, {QString::number(deal)});

    QSqlQuery q = db::exec(db(), "select de_product, de_salegum, de_salesum, de_dno from texdetail order by de_no");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "둘째");
    EXPECT_EQ(q.value(1).toDouble(), 1500);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "넷째");
    EXPECT_EQ(q.value(1).toDouble(), 1000);
    EXPECT_EQ(q.value(3).toInt(), r.key);
    EXPECT_FALSE(q.next());

    QSqlQuery h = db::exec(db(), "select te_salegum, te_salesum, te_name, te_doctype, te_method, te_return from tex");
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toDouble(), 2500);
    EXPECT_EQ(h.value(1).toDouble(), 2500);
    // At 2 bytes a syllable, the 20 characters that remain are 40 bytes.
    EXPECT_EQ(h.value(2).toString(), QString(20, QChar(0xAC00)));
    EXPECT_EQ(h.value(3).toString(), "02");
    EXPECT_EQ(h.value(4).toString(), "P");
    EXPECT_EQ(h.value(5).toString(), "OK");
    EXPECT_EQ(db::scalarText(db(), "select cs_tax from maechul_sum where cs_no = :k", {{"k", deal}}), "Y");
}

TEST_F(InvoiceRecords, AnUpdateKeepsSerialSideAndMethodAndReplacesTheLines)
{
    InvoiceDocument d = document(DocumentKind::Bill);
    d.lines = {{"", "", "첫", "", "", 1, 10.5, 10.5, 0}, {"", "", "둘", "", "", 0, 0, 3, 0}};
    d.salesum = 13.5;
    const int key = save(d).key;
    EXPECT_EQ(db::scalarDouble(db(), "select bi_salesum from bil"), 14); // rounded on insert

    InvoiceDocument edit = d;
    edit.bun2 = "0777";
    edit.gubun = "매입";
    edit.method = "N";
    edit.salesum = 10.5;
    edit.lines = {{"", "", "새줄", "", "", 1, 10.5, 10.5, 0}};
    invoices::SaveOptions update;
    update.updateKey = key;
    // With both roundings off, 10.5 must survive as it is; halves go to even, so a rounding would
    // have left 10.
    update.roundLines = false;
    update.roundTotalOnUpdate = false;
    save(edit, {}, update);
    QSqlQuery h = db::exec(db(), "select bi_bun2, bi_gubun, bi_method, bi_salesum from bil");
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toString(), "0001");
    EXPECT_EQ(h.value(1).toString(), "매출");
    EXPECT_EQ(h.value(2).toString(), "P");
    EXPECT_EQ(h.value(3).toDouble(), 10.5); // as held on update
    EXPECT_EQ(db::scalarText(db(), "select list(bd_product) from bildetail"), "새줄");
    EXPECT_EQ(db::scalarDouble(db(), "select bd_salesum from bildetail"), 10.5);
    EXPECT_EQ(counterOf("2512"), "0001");

    // With the header row gone the update key matches nothing, and the save must refuse rather
    // than insert.
    db::execWrite(db(), "delete from bil");
    EXPECT_THROW(save(edit, {}, update), UserError);
}

TEST_F(InvoiceRecords, AFailedSaveLeavesNoRowOfTheFourTables)
{
    // The exception has to exist before the trigger that raises it. The trigger lets the first
    // line in and fails on the second, so that there is something to undo.
    db::execDirect(db(), "create exception test_fail 'test failure'");
    db::execDirect(db(), "create trigger texdetail_test_fail for texdetail before insert as begin"
                         " if (new.de_product = 'FAIL') then exception test_fail; end");
    const int customer = test::addCustomer(db(), "C1", 0);
    const int deal = test::addDealHeader(db(), "A", customer, 100);
    // With a counter row in place beforehand, the test shows that its old value is kept, not
    // merely that no row was added.
    counter("2512", "0041");
    InvoiceDocument d = document(DocumentKind::TaxInvoice);
    d.lines = {{"", "", "좋은줄", "", "", 1, 1, 1, 0}, {"", "", "FAIL", "", "", 1, 1, 1, 0}};
    EXPECT_THROW(save(d, {QString::number(deal)}), db::DbError);
    EXPECT_EQ(rows("select count(*) from tex"), 0);
    EXPECT_EQ(rows("select count(*) from texdetail"), 0);
    EXPECT_EQ(counterOf("2512"), "0041");
    EXPECT_NE(db::scalarText(db(), "select cs_tax from maechul_sum where cs_no = :k", {{"k", deal}}), "Y");
}

TEST(InvoiceRules, RoundWonHalvesToEvenIn64Bits)
{
    // A half goes to the even neighbour on either side of zero: 2500.5 to 2500, 1501.5 to 1502,
    // -3.5 to -4. 4294967296.5 lies just past 32 bits, so a narrower integer on the way would
    // spoil it.
    const std::pair<double, double> cases[] = {{2500.5, 2500},     {1501.5, 1502},     {-2.5, -2},
                                               {-3.5, -4},         {1000000.5, 1000000}, {100000.5, 100000},
                                               {4294967296.5, 4294967296}, {7.4999, 7}};
    for (const auto &[v, r] : cases)
        EXPECT_EQ(invoices::roundWon(v), r) << v;
}

TEST(InvoiceRules, TaxListStaysSortedWithoutDuplicates)
{
    // The keys sort as text, so 12 comes before 3. Adding 12 a second time leaves one entry.
    QStringList list;
    invoices::addToTaxList(list, 12);
    invoices::addToTaxList(list, 3);
    invoices::addToTaxList(list, 12);
    EXPECT_EQ(list, (QStringList{"12", "3"}));
}

} // namespace
