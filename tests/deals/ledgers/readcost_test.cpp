// The reads of one deal's rows and of one customer's product take the pages of those rows, not
// a walk along an index of the whole table, in a database whose index statistics were never
// computed (as every database the program creates).

#include "deals/entry/dealloaders.h"
#include "deals/entry/dealstate.h"
#include "deals/entry/lineentry.h"
#include "deals/entry/productchoicelists.h"
#include "deals/ledgers/dealtrash.h"
#include "deals/ledgers/periodmanagement.h"
#include "platform/db/query.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kovantu;
using namespace kovantu::test;

namespace {

constexpr int kLines = 60000; // four to a deal
constexpr int kDeal = 7001;   // a deal of the middle: its lines are 28004 to 28007
constexpr int kRareProduct = 2, kRareCustomer = 2;

// Page fetches of this connection so far.
qint64 fetches(db::Database &db)
{
    return db::scalarDouble(db, QStringLiteral("select i.mon$page_fetches from mon$io_stats i join mon$attachments a "
                                               "on a.mon$stat_id = i.mon$stat_id "
                                               "where a.mon$attachment_id = current_connection"));
}

qint64 fetchesOf(db::Database &db, const std::function<void()> &read)
{
    read(); // the statement prepared and its pages in the cache: only the read itself counts
    const qint64 before = fetches(db);
    read();
    return fetches(db) - before;
}

class ReadCost : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        data_ = std::make_unique<TestDatabase>();
        db::Database &d = data_->db();
        // Every line of customer 1 and product 1 but one line, older than all, of product 2 for
        // customer 2; as many money rows, and as many of each in the trash.
        db::execDirect(d, QStringLiteral(
                              "execute block as declare i integer = 0; begin "
                              "while (i < %1) do begin "
                              "  insert into maechul (ch_no, ch_date, ch_cu_no, ch_pr_no, ch_pr_pummyung, ch_gbcode_first, "
                              "    ch_dno, ch_salesu, ch_saledan, ch_vat) "
                              "  values (:i + 1, dateadd(day, :i / 40, date '2020-01-01'), 1, 1, '볼트', 'A', :i / 4, 1, "
                              "    100, 'I'); "
                              "  insert into delmc (dh_no, dh_date, dh_cu_no, dh_pr_no, dh_dno, dh_salesu, dh_vat) "
                              "  values (:i + 1, '2020-01-01', 1, 1, :i / 4, 1, 'I'); "
                              "  insert into sugum (su_no, su_date, su_cu_no, su_dno, su_won, su_gbcode_first, su_gbcode_last) "
                              "  values (:i + 1, '2020-01-01', 1, :i / 4, 10, 'E', 'E'); "
                              "  insert into delsg (du_no, du_date, du_cu_no, du_dno, du_won, du_gbcode_first, du_gbcode_last) "
                              "  values (:i + 1, '2020-01-01', 1, :i / 4, 10, 'E', 'E'); "
                              "  i = i + 1; "
                              "end "
                              "insert into maechul (ch_no, ch_date, ch_cu_no, ch_pr_no, ch_pr_pummyung, ch_gbcode_first, "
                              "  ch_dno, ch_salesu, ch_saledan, ch_vat) "
                              "values (%1 + 1, '2019-12-31', %2, %3, '드문 품목', 'A', %1, 2, 300, 'I'); "
                              "end")
                              .arg(kLines)
                              .arg(kRareCustomer)
                              .arg(kRareProduct));
    }
    static void TearDownTestSuite() { data_.reset(); }

    db::Database &db() { return data_->db(); }

    static std::unique_ptr<TestDatabase> data_;
};

std::unique_ptr<TestDatabase> ReadCost::data_;

TEST_F(ReadCost, OneDealsRowsTakeThePagesOfTheDealNotAWalkOfTheKeyIndex)
{
    // Each read beside the same rows read plainly by the deal's index, in no order.
    const struct {
        const char *read;
        const char *table, *deal;
        std::function<int()> rows;
    } reads[] = {
        {"the ledger by period's goods lines", "maechul", "ch_dno",
         [&] { return int(ledgers::goodsLineRecords(db(), kDeal).size()); }},
        {"the ledger by period's money rows", "sugum", "su_dno",
         [&] { return int(ledgers::moneyRowRecords(db(), kDeal).size()); }},
        {"the deal entry's goods lines", "maechul", "ch_dno",
         [&] {
             app::DealEntryState s;
             s.MaSelectNO = kDeal;
             app::LoadGoodsLines(db(), s);
             return int(s.maGrid1TV1.size());
         }},
        {"the deal entry's money rows", "sugum", "su_dno",
         [&] {
             app::DealEntryState s;
             s.SuSelectNO = kDeal;
             app::LoadMoneyRows(db(), s);
             return int(s.suGrid1TV1.size());
         }},
        {"the trash's goods lines", "delmc", "dh_dno", [&] { return int(ledgers::trashLines(db(), kDeal).size()); }},
        {"the trash's money rows", "delsg", "du_dno", [&] { return int(ledgers::trashCashRows(db(), kDeal).size()); }},
    };
    for (const auto &r : reads) {
        SCOPED_TRACE(r.read);
        const qint64 plain = fetchesOf(db(), [&] {
            EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select count(*) from %1 where %2 = :d")
                                              .arg(QLatin1String(r.table), QLatin1String(r.deal)),
                                    {{QStringLiteral("d"), kDeal}}),
                      4);
        });
        int rows = 0;
        const qint64 cost = fetchesOf(db(), [&] { rows = r.rows(); });
        EXPECT_EQ(rows, 4);
        // A walk along the key index of 60 000 rows takes thirty fetches more and upwards.
        EXPECT_LT(cost, plain + 15) << cost << " fetches; the plain read takes " << plain;
    }
}

TEST_F(ReadCost, ACustomersLastLineOfAProductTakesThePagesOfTheirLinesNotAWalkOfEveryNewerLine)
{
    // Customer 1 never bought product 2; customer 2 bought it once, before every other line.
    const qint64 never = fetchesOf(db(), [&] {
        EXPECT_FALSE(app::previousLine(db(), 1, kRareProduct, QStringLiteral("A")).has_value());
    });
    const qint64 once = fetchesOf(db(), [&] {
        const auto line = app::previousLine(db(), kRareCustomer, kRareProduct, QStringLiteral("A"));
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->dan, 300);
    });
    const qint64 history = fetchesOf(db(), [&] {
        EXPECT_EQ(app::productTradeHistory(db(), QStringLiteral("A"), kRareProduct, std::nullopt).size(), 1u);
    });
    // Along the descending date index each takes a walk over all 60 000 newer lines.
    EXPECT_LT(never, 60) << "a pair never traded";
    EXPECT_LT(once, 60) << "a pair traded once";
    EXPECT_LT(history, 60) << "the product's history over every customer";
}

} // namespace
