// Saving batch rows: the monthly serial under its locked counter, one document with one item
// per row, the deals the inquiry summed marked invoiced, and runs that commit all or nothing.

#include "batchfixture.h"

#include "invoices/paper/invoicerecords.h"
#include "platform/errors.h"

#include <QSqlQuery>

#include <set>
#include <thread>

namespace kovantu::test {
namespace {

class BatchSave : public BatchFixture {
protected:
    // Three customers with a July sale each; the rows dated as given.
    std::vector<BatchRow> threeRows(const std::vector<QDate> &dates)
    {
        // The deals are 11000, 22000 and 33000, which split evenly into a supply of 10000, 20000
        // and 30000. The first customer's name has 21 characters, one more than the document
        // keeps, to show that it is cut.
        for (int i = 0; i < 3; ++i) {
            const int cu = customer(QStringLiteral("C%1").arg(i), i == 0 ? QString(21, QChar(0xAC00)) : u("상사%1").arg(i));
            deal(cu, "A", "2024-07-10", "I", u("사과"), 11000 * (i + 1));
        }
        // The rows come back in code order, C0 to C2, so the dates given match the customers in
        // the order they were made.
        std::vector<BatchRow> rows = inquire(window(false), july);
        for (std::size_t i = 0; i < rows.size() && i < dates.size(); ++i)
            rows[i].date = dates[i];
        return rows;
    }
    // Gives an empty text when the month has no counter row yet.
    QString counterOf(const QString &month)
    {
        return text("select sc_bun2 from serial_count where sc_bun1 = :m", {{"m", month}});
    }
    // Given both to the inquiry and to the run, so that the run marks the deals its rows were
    // summed from.
    BatchCriteria july = period("2024-07-01", "2024-07-31");
    RecordingHost host;
};

TEST_F(BatchSave, SaveOnlyNumbersEachMonthAndTellsOnlyAfterTheCommit)
{
    // All three deals are from July, but the third row is dated 1 August and is numbered
    // 2408/0001: the month of the serial follows the row's date, not the deal's.
    std::vector<BatchRow> rows = threeRows({QDate(2024, 7, 15), QDate(2024, 7, 31), QDate(2024, 8, 1)});
    rows[1].damdang1 = u("담당자");
    const double balance = customerBalance(db(), rows[0].cu_no);
    // A second connection sees only what has been committed. Reading three documents through it
    // from inside the inform box shows that the commit came before the message.
    std::unique_ptr<db::Database> other = t.openAnother();
    int committedWhenTold = -1;
    host.onInform = [&](const QString &) { committedWhenTold = db::scalarInt(*other, "select count(*) from tex"); };

    BatchRun run(db(), window(false), rows, july, host);
    run.saveOnly();

    EXPECT_EQ(host.texts("inform"), QStringList{window(false).saveOnlyMessage()});
    EXPECT_EQ(committedWhenTold, 3);
    // The run writes the serials back into the test's own rows, and a row with a serial counts as
    // saved.
    EXPECT_EQ(rows[0].bun1 + "/" + rows[0].bun2, "2407/0001");
    EXPECT_EQ(rows[1].bun1 + "/" + rows[1].bun2, "2407/0002");
    EXPECT_EQ(rows[2].bun1 + "/" + rows[2].bun2, "2408/0001");
    EXPECT_EQ(counterOf("2407"), "0002");
    EXPECT_EQ(counterOf("2408"), "0001");
    EXPECT_EQ(count("select count(*) from tex where te_method = 'N' and te_doctype = '01' and te_return = 'OK'"
                    " and te_yc = 'y'"), 3);
    EXPECT_EQ(count("select count(*) from texdetail d join tex t on t.te_no = d.de_dno"), 3);
    // Cut to 20 of the 21 characters.
    EXPECT_EQ(text("select te_name from tex where te_bun2 = '0001' and te_bun1 = '2407'"), QString(20, QChar(0xAC00)));
    QSqlQuery q = db::exec(db(), "select t.te_salegum, t.te_salevat, t.te_salesum, t.te_damdang, t.te_email, d.de_product,"
                                 " d.de_wol, d.de_il, d.de_salesum from tex t join texdetail d on d.de_dno = t.te_no"
                                 " where t.te_bun1 = '2407' and t.te_bun2 = '0002'");
    // The second document is from the 22000 deal, so 22000 / 1.1 = 20000 and 2000. The contact is
    // the one typed into the row before the run, and the item's month and day come from the row's
    // date of 31 July.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDouble(), 20000);
    EXPECT_EQ(q.value(1).toDouble(), 2000);
    EXPECT_EQ(q.value(2).toDouble(), 22000);
    EXPECT_EQ(q.value(3).toString(), u("담당자"));
    EXPECT_EQ(q.value(4).toString(), "buyer@test.kr");
    EXPECT_EQ(q.value(5).toString(), u("사과"));
    EXPECT_EQ(q.value(6).toString() + q.value(7).toString(), "0731");
    EXPECT_EQ(q.value(8).toDouble(), 22000);
    EXPECT_EQ(host.refreshes, 1); // once, when the run's documents are committed
    // Issuing a document is not a new sale, so the customer's balance must stay as it was.
    EXPECT_EQ(customerBalance(db(), rows[0].cu_no), balance);
    EXPECT_EQ(presentValueMismatches(db()), QString());

    // Saved rows are skipped by the next run, which still tells what it saved (nothing).
    host.boxes.clear();
    run.saveOnly();
    EXPECT_EQ(count("select count(*) from tex"), 3);
    EXPECT_EQ(host.texts("inform").size(), 1);
}

// Each deal left unmarked differs in one respect: tax type, kind, period, customer, or being a
// discount. The return of tax type O belongs to the same set as the sale, so it is marked as well.
TEST_F(BatchSave, MarksOnlyTheGoodsDealsTheInquirySummed)
{
    const int cu = customer("C1", u("가나"));
    const int other = customer("C2", u("다라"));
    const int sale = deal(cu, "A", "2024-07-10", "I", u("사과"), 1000);
    const int saleReturn = deal(cu, "D", "2024-07-11", "O", u("사과"), -100);
    const int zeroRated = deal(cu, "A", "2024-07-12", "Z", u("배"), 500);
    const int purchase = deal(cu, "B", "2024-07-12", "I", u("배"), 500);
    const int june = deal(cu, "A", "2024-06-30", "I", u("배"), 500);
    const int others = deal(other, "A", "2024-07-12", "I", u("배"), 500);
    const int disc = discount(cu, "G", "2024-07-13", 50);
    // All flags start from the same value, so a Y found later can only come from the run.
    db::execWrite(db(), "update maechul_sum set cs_tax = 'N'");

    BatchCriteria c = july;
    c.withDiscount = true;
    std::vector<BatchRow> rows = inquire(window(false), c);
    ASSERT_EQ(rows.size(), 2u);
    // The second customer's deal would qualify, but its row is not chosen, so the deal must stay
    // unmarked.
    rows[1].chosen = false;
    // The discount is part of the row's sum here, yet its header keeps N, as only goods deals are
    // marked.
    BatchRun(db(), window(false), rows, c, host).saveOnly();
    for (const auto &[header, flag] : std::vector<std::pair<int, QString>>{
             {sale, "Y"}, {saleReturn, "Y"}, {zeroRated, "N"}, {purchase, "N"}, {june, "N"}, {others, "N"}, {disc, "N"}})
        EXPECT_EQ(text("select cs_tax from maechul_sum where cs_no = :k", {{"k", header}}), flag) << header;
}

// saveOnly puts all its rows into one transaction. The first document has no fault of its own, but
// it goes back together with the second, and so do the counter and the deal marks.
TEST_F(BatchSave, AnErrorOnTheSecondDocumentCommitsNothingAndSaysSoOnce)
{
    std::vector<BatchRow> rows = threeRows({QDate(2024, 7, 15), QDate(2024, 7, 16), QDate(2024, 7, 17)});
    rows[1].gum.reset(); // an emptied amount cell
    BatchRun(db(), window(false), rows, july, host).saveOnly();
    EXPECT_EQ(count("select count(*) from tex"), 0);
    EXPECT_EQ(count("select count(*) from serial_count"), 0);
    EXPECT_EQ(count("select count(*) from maechul_sum where cs_tax = 'Y'"), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].kind, "error");
    EXPECT_TRUE(host.boxes[0].text.contains(kEmptyAmount));
    // The rows in memory must lose their serials too. If the first kept one, the next run would
    // skip it as saved although no document exists.
    for (const BatchRow &r : rows)
        EXPECT_TRUE(r.bun2.isEmpty()) << r.order;
}

TEST_F(BatchSave, RefusesASerialItCannotTakeAndWritesNothing)
{
    struct Case {
        const char *counter; // null: no counter row
        bool taken;          // a bill already carries 2407/0001
        QString says;
    };
    // A counter that is not a number, one that has reached its last four-digit value, and a first
    // serial that a bill already holds. The last case works because bills and tax invoices share
    // one series of serials per month.
    for (const Case &c : {Case{"ab", false, "2407"}, Case{"9999", false, invoices::kSerialsUsedUp},
                          Case{nullptr, true, "2407-0001"}}) {
        // The cases share one database, so the counter and the bills of the previous case are
        // removed first.
        db::execWrite(db(), "delete from serial_count");
        db::execWrite(db(), "delete from bil");
        if (c.counter)
            db::execWrite(db(), "insert into serial_count (sc_bun1, sc_bun2) values ('2407', :v)", {{"v", c.counter}});
        if (c.taken)
            db::execWrite(db(), "insert into bil (bi_bun1, bi_bun2, bi_date) values ('2407', '0001', '2024-07-01')");
        RecordingHost h;
        std::vector<BatchRow> rows;
        if (rows.empty()) {
            // The customers of earlier cases stay in the table, so the code is built from their
            // count to be new each time: S0, S1, S2.
            const int cu = customer(QStringLiteral("S%1").arg(count("select count(*) from customer")), u("상사"));
            deal(cu, "A", "2024-07-10", "I", u("사과"), 1100);
            rows = inquire(window(false), july, QDate(2024, 7, 20));
        }
        BatchRun(db(), window(false), rows, july, h).saveOnly();
        EXPECT_EQ(count("select count(*) from tex"), 0) << c.says.toStdString();
        ASSERT_EQ(h.texts("error").size(), 1) << c.says.toStdString();
        EXPECT_TRUE(h.texts("error")[0].contains(c.says)) << h.texts("error")[0].toStdString();
        // The counter is left exactly as it was found; where there was none, none has been added.
        EXPECT_EQ(counterOf("2407"), c.counter ? QString::fromLatin1(c.counter) : QString());
    }
}

TEST_F(BatchSave, TwoConnectionsNumberingOneMonthNeverDrawOneSerialTwice)
{
    // Each customer has one taxed and one untaxed deal, so six tax invoices and six bills compete
    // for the serials of a single month.
    for (int i = 0; i < 6; ++i) {
        const int cu = customer(QStringLiteral("C%1").arg(i), u("상사"));
        deal(cu, "A", "2024-07-10", "I", u("사과"), 1100);
        deal(cu, "A", "2024-07-10", "N", u("쌀"), 1000);
    }
    // Each thread opens its own connection under its own name, because a Qt database connection
    // may only be used in the thread that created it.
    const auto issue = [this](bool bill, const QString &name) {
        db::Database d(name);
        d.open(t.settings());
        RecordingHost h;
        std::vector<BatchRow> rows = LoadBatchRows(d, window(bill), july, {QDate(2024, 7, 20), u("영수"), {}});
        // Each row its own run, so the two connections take turns at the counter.
        for (BatchRow &r : rows) {
            std::vector<BatchRow> one{r};
            BatchRun(d, window(bill), one, july, h).saveOnly();
        }
        EXPECT_TRUE(h.texts("error").isEmpty()) << h.texts("error").join("; ").toStdString();
    };
    // Both threads use the fixture's settings and criteria, so they are joined before the results
    // are read and before the test ends.
    std::thread taxes(issue, false, QStringLiteral("taxes"));
    std::thread bills(issue, true, QStringLiteral("bills"));
    taxes.join();
    bills.join();
    QSqlQuery q = db::exec(db(), "select te_bun2 from tex where te_bun1 = '2407' union all"
                                 " select bi_bun2 from bil where bi_bun1 = '2407'");
    // The multiset keeps repeats. Its size of 12 shows that every document was saved, and the same
    // size as a plain set shows that no serial was drawn twice.
    std::multiset<QString> serials;
    while (q.next())
        serials.insert(q.value(0).toString());
    EXPECT_EQ(serials.size(), 12u);
    EXPECT_EQ(std::set<QString>(serials.begin(), serials.end()).size(), 12u);
    // Twelve documents and a counter at 12, so no number was lost between the two connections
    // either.
    EXPECT_EQ(counterOf("2407"), "0012");
}

// issue commits row by row, unlike saveOnly. A cancel therefore keeps the documents already made
// and only stops the rows still to come.
TEST_F(BatchSave, CancelAfterTheFirstRowCommitsItAndRefreshesTheOpenerOnce)
{
    std::vector<BatchRow> rows = threeRows({QDate(2024, 7, 15), QDate(2024, 7, 16), QDate(2024, 7, 17)});
    BatchRun run(db(), window(false), rows, july, host);
    // The cancel arrives while the run lets events through, as a click on a button would.
    host.onEvents = [&run] { run.cancel(); };
    host.state = "Setting";
    run.issue();
    EXPECT_EQ(count("select count(*) from tex"), 1);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(host.texts("inform"), QStringList{window(false).noServiceMessage()});
    EXPECT_EQ(rows[0].bun2, "0001");
    EXPECT_TRUE(rows[1].bun2.isEmpty());
}

TEST_F(BatchSave, IssueAsksFirstAndStopsOnNoOrWithNothingChosen)
{
    std::vector<BatchRow> rows = threeRows({QDate(2024, 7, 15), QDate(2024, 7, 16), QDate(2024, 7, 17)});
    // The question names the number of chosen rows, 3 here, and a no leaves the tables untouched.
    host.yes = false;
    BatchRun(db(), window(false), rows, july, host).issue();
    EXPECT_EQ(host.texts("confirm"), QStringList{u("3건의 전자세금계산서를 발급하도록 선택하였습니다.\r\r지금 발급하시겠습니까?")});
    EXPECT_EQ(count("select count(*) from tex"), 0);
    // With nothing chosen the run says so in an inform box. The paper window has its own wording
    // for this.
    for (BatchRow &r : rows)
        r.chosen = false;
    host.boxes.clear();
    BatchRun(db(), window(false), rows, july, host).issue();
    EXPECT_EQ(host.texts("inform"), QStringList{window(false).nothingToIssue});
    host.boxes.clear();
    BatchRun(db(), window(true, false), rows, july, host).issuePaper(true);
    EXPECT_EQ(host.texts("inform"), QStringList{u("세금서를 발급할 대상이 없습니다. 확인 후 다시 시도하세요.")});
}

TEST_F(BatchSave, PaperPrintsSalesOnlyKeepsTheKindAndPrintsNothingItCouldNotSave)
{
    std::vector<BatchRow> rows = threeRows({QDate(2024, 7, 15), QDate(2024, 7, 16), QDate(2024, 7, 17)});
    BatchCriteria zero = july;
    zero.zeroRated = true;
    rows[1].gum.reset();
    // The paper run also commits each row by itself, so the first document remains when the second
    // fails. The failed row is not printed, and the third is never tried.
    BatchRun(db(), window(false, false), rows, zero, host).issuePaper(false);
    // The first is saved and printed; the second could not be saved: nothing printed, the run stops.
    ASSERT_EQ(host.printed.size(), 1u);
    EXPECT_EQ(host.printed[0].bun1 + host.printed[0].bun2, "24070001");
    // The zero-rated criteria give the document type 02, where the ordinary run above stored 01.
    EXPECT_EQ(count("select count(*) from tex where te_method = 'P' and te_doctype = '02' and te_money = 0"), 1);
    ASSERT_EQ(host.texts("error").size(), 1);
    // The message carries the customer's name, so the user can tell which row stopped the run.
    EXPECT_TRUE(host.texts("error")[0].contains(rows[1].name));
    EXPECT_TRUE(rows[1].bun2.isEmpty());
    EXPECT_TRUE(rows[2].bun2.isEmpty());

    const int cu = customer("B1", u("매입처"));
    deal(cu, "B", "2024-07-10", "I", u("부품"), 1100);
    BatchCriteria buy = july;
    buy.side = BatchSide::Purchase;
    std::vector<BatchRow> bought = inquire(window(false, false), buy);
    // The host still holds the printout of the first run, which would hide what the purchase run
    // does.
    host.printed.clear();
    BatchRun(db(), window(false, false), bought, buy, host).issuePaper(false);
    // A purchase document is stored under its own te_gubun, but nothing goes to the printer.
    EXPECT_TRUE(host.printed.empty());
    EXPECT_EQ(count("select count(*) from tex where te_gubun = :g", {{"g", u("매입")}}), 1);
}

} // namespace
} // namespace kovantu::test
