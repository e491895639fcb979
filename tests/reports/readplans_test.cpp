// The engine's plans of the long reads over a database of years.
#include "reports/summaryfixture.h"

#include "cashbook/cashrules.h"
#include "quotes/quotelistrules.h"
#include "reports/details/goodsdetail.h"
#include "reports/items/inoutlines.h"
#include "reports/items/latestprice.h"
#include "reports/summaries/monthtotals.h"
#include "reports/summaries/movingaverage.h"
#include "reports/summaries/productdetail.h"
#include "reports/summaries/totals.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <ibase.h>

using namespace kovantu;
using namespace kovantu::test;

namespace {

class ReadPlans : public SummaryFixture {};

} // namespace

namespace {

// The engine's plan of a select on the test's attachment, its ":name" parameters as markers.
std::string planOf(db::Database &d, QString sql)
{
    sql.replace(QRegularExpression(QStringLiteral(":[a-z_0-9]+")), QStringLiteral("?"));
    isc_db_handle attachment = d.sql().driver()->handle().value<isc_db_handle>();
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    std::string plan;
    if (isc_start_transaction(status, &tr, 1, &attachment, 0, nullptr) == 0 &&
        isc_dsql_allocate_statement(status, &attachment, &stmt) == 0 &&
        isc_dsql_prepare(status, &tr, &stmt, 0, sql.toUtf8().constData(), SQL_DIALECT_V6, nullptr) == 0) {
        const char item[] = {isc_info_sql_get_plan};
        std::vector<char> out(16384);
        if (isc_dsql_sql_info(status, &stmt, sizeof item, item, short(out.size()), out.data()) == 0 &&
            out[0] == isc_info_sql_get_plan) {
            const int length = isc_vax_integer(out.data() + 1, 2);
            plan.assign(out.data() + 3, size_t(length));
        }
    }
    if (stmt)
        isc_dsql_free_statement(status, &stmt, DSQL_drop);
    if (tr)
        isc_rollback_transaction(status, &tr);
    return plan;
}

} // namespace

// The long reads come along an index in their order (the product detail's lines along the date,
// or a product's along the product and date, the goods lists' along the kind and date, the quote
// lists' along the date and key), so the engine sorts none of them: a read of a long period is one
// walk.
TEST_F(ReadPlans, LongReadsWalkAnIndexInOrderAndSortNothing)
{
    // Years of lines with the index statistics the sign-in keeps, as the engine plans for a
    // business that has them; with a handful of lines it rightly sorts.
    db::execWrite(db(), QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 1500) do begin"
        " insert into maechul (ch_date, ch_cu_no, ch_pr_no, ch_gbcode_first, ch_salesu, ch_salesum, ch_cucode, ch_cunick)"
        " values (dateadd(mod(:i, 700) day to date '2020-01-01'), 0, mod(:i, 300) + 1,"
        " substring('ABCD' from mod(:i, 4) + 1 for 1), 1, 100, 'C', 'N'); i = i + 1; end end"));
    for (const char *table : {"estimate", "balju"})
        db::execWrite(db(), QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < 1500) do begin"
            " insert into %1 (%2_date, %2_msg1) values (dateadd(mod(:i, 700) day to date '2020-01-01'), 'M');"
            " i = i + 1; end end").arg(QLatin1String(table), QLatin1String(table).left(2)));
    for (const char *index : {"IX_MAECHUL_CH_DATE", "IX_MAECHUL_DATE_DESC", "IX_MAECHUL_KIND_DATE_NO", "IX_MAECHUL_CH_PR_NO",
                              "IX_MAECHUL_PR_DATE_NO", "IX_MAECHUL_CH_CU_NO", "IX_ESTIMATE_ES_DATE", "IX_ESTIMATE_DATE_NO",
                              "IX_BALJU_BA_DATE", "IX_BALJU_DATE_NO"})
        db::execWrite(db(), QStringLiteral("set statistics index %1").arg(QLatin1String(index)));
    const std::pair<const char *, QString> reads[] = {
        {"품목별 거래 상세, every product", reports::productDetailLinesSql(true)},
        {"품목별 거래 상세, one product", reports::productDetailLinesSql(true, true)},
        {"매출 내역", reports::goodsDetailDescription(QStringLiteral("A")).query},
        {"매입 내역", reports::goodsDetailDescription(QStringLiteral("B")).query},
        {"견적서 list", quotes::quoteHeadersSql(quotes::QuoteList::Estimate)},
        {"발주서 list", quotes::quoteHeadersSql(quotes::QuoteList::Order)},
    };
    for (const auto &[name, sql] : reads) {
        const std::string plan = planOf(db(), sql);
        ASSERT_FALSE(plan.empty()) << name;
        EXPECT_EQ(plan.find("SORT"), std::string::npos) << name << ": " << plan;
        EXPECT_NE(plan.find(" ORDER IX_"), std::string::npos) << name << ": " << plan;
    }
    // The goods lists' own read takes the period's lines in the order of their pages through a
    // bitmap of the kind and date index, joins nothing to a line and sorts nothing: whole rows
    // are sorted after the read, not by the engine.
    for (const QChar kind : {u'A', u'B'}) {
        const QString plan = QString::fromStdString(planOf(db(), reports::goodsLinesSql(kind))).trimmed();
        EXPECT_EQ(plan, QStringLiteral("PLAN (M INDEX (IX_MAECHUL_KIND_DATE_NO))")) << kind.toLatin1();
    }
    // So do the customer's and the employee's product in/out lists: a line's product group comes
    // from every product's group read once, and the lines are sorted after the read.
    for (const auto report : {reports::InOutReport::CustomerByProduct, reports::InOutReport::EmployeeByProduct}) {
        const std::string plan = planOf(db(), reports::inOutLineSql(report, reports::InOutSide::Out, app::ListOrder::ByCode));
        SCOPED_TRACE(plan);
        ASSERT_FALSE(plan.empty());
        EXPECT_EQ(plan.find("SORT"), std::string::npos);
        EXPECT_EQ(plan.find(" P "), std::string::npos) << "a product joined";
        EXPECT_EQ(plan.find(" PB "), std::string::npos) << "a group joined";
    }
}

// The cash reads take their rows of a book over years, or of a month, in the order of their
// pages through a bitmap of an index and put them in order themselves: neither a walk of the
// index in its order (a page visit per row), nor a sort of whole rows, nor look-ups of titles and
// books per row in the engine.
TEST_F(ReadPlans, CashReadsTakeTheirRowsThroughABitmapAndSortNothing)
{
    db::execWrite(db(), QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 1500) do begin"
        " insert into sugum (su_date, su_gbcode_first, su_bo_no, su_won)"
        " values (dateadd(mod(:i, 700) day to date '2020-01-01'), 'I', mod(:i, 3) + 1, 100); i = i + 1; end end"));
    for (const char *index : {"IX_SUGUM_BO_DATE", "IX_SUGUM_BO_DATE_NO", "IX_SUGUM_SU_DATE"})
        db::execWrite(db(), QStringLiteral("set statistics index %1").arg(QLatin1String(index)));
    const auto masters = std::make_shared<const reports::CashMasters>();
    const std::pair<const char *, QString> reads[] = {
        {"cash book", cashbook::kCashBookSql},
        {"전체 입출금 내역", reports::allCashLinesDescription(masters).query},
        {"항목별 입출금 내역", reports::accountLinesDescription(masters).query.replace(
                                 QStringLiteral("{cmb_condition1}"), QStringLiteral("'E', 'F', 'G', 'H', 'I', 'J'"))},
    };
    const QRegularExpression bitmap(
        QStringLiteral("^PLAN \\((S|SUGUM) INDEX \\((IX_SUGUM_BO_DATE(_NO)?|IX_SUGUM_SU_DATE)\\)\\)$"));
    for (const auto &[name, sql] : reads) {
        const QString plan = QString::fromStdString(planOf(db(), sql)).trimmed();
        EXPECT_TRUE(bitmap.match(plan).hasMatch()) << name << ": " << plan.toStdString();
    }
}

// 최근 단가 finds each customer's (or product's) last date among one item's lines: the engine
// must take those few lines by the item's index and sort them, never walk the whole index of
// the other key in its order to group them.
TEST_F(ReadPlans, LatestPricesGroupTheItemsFewLinesInsteadOfWalkingAWholeIndex)
{
    db::execWrite(db(), QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 3000) do begin"
        " insert into maechul (ch_date, ch_cu_no, ch_pr_no, ch_gbcode_first, ch_salesu, ch_salesum, ch_cucode, ch_cunick)"
        " values (dateadd(mod(:i, 700) day to date '2020-01-01'), mod(:i, 200) + 1, mod(:i, 300) + 1,"
        " substring('ABCD' from mod(:i, 4) + 1 for 1), 1, 100, 'C', 'N'); i = i + 1; end end"));
    for (const char *index : {"IX_MAECHUL_CH_DATE", "IX_MAECHUL_CH_PR_NO", "IX_MAECHUL_PR_DATE_NO", "IX_MAECHUL_CH_CU_NO",
                              "IX_MAECHUL_CU_DATE_NO", "IX_MAECHUL_CU_PR"})
        db::execWrite(db(), QStringLiteral("set statistics index %1").arg(QLatin1String(index)));
    for (const auto item : {reports::LatestPriceItem::Product, reports::LatestPriceItem::Customer})
        for (const auto order : {app::ListOrder::ByCode, app::ListOrder::ByName, app::ListOrder::Other}) {
            const std::string plan = planOf(db(), reports::latestPriceQuery(item, order));
            SCOPED_TRACE(plan);
            ASSERT_FALSE(plan.empty());
            EXPECT_EQ(plan.find("ORDER IX_MAECHUL_CH_CU_NO"), std::string::npos);
            EXPECT_EQ(plan.find("ORDER IX_MAECHUL_CH_PR_NO"), std::string::npos);
        }
}

// 품목별 거래 집계 and 월별 품목 거래 집계 take the period's lines along an index and each set of
// copies by its key: never a walk of every line, nor of every set for each row.
TEST_F(ReadPlans, ProductTotalsTakeThePeriodsLinesAlongAnIndexAndTheirSetsByKey)
{
    db::execWrite(db(), QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 1500) do begin"
        " insert into maechul (ch_date, ch_cu_no, ch_pr_no, ch_pr_code, ch_gbcode_first, ch_salesu, ch_salesum)"
        " values (dateadd(mod(:i, 700) day to date '2020-01-01'), 0, mod(:i, 300) + 1, mod(:i, 300),"
        " substring('ABCD' from mod(:i, 4) + 1 for 1), 1, 100); i = i + 1; end end"));
    for (const char *index : {"IX_MAECHUL_CH_DATE", "IX_MAECHUL_KIND_DATE_NO", "IX_MAECHUL_CH_PR_NO",
                              "PK_MAECHUL_COPY_SET", "IX_MAECHUL_COPY_SET_VALUES"})
        db::execWrite(db(), QStringLiteral("set statistics index %1").arg(QLatin1String(index)));
    const std::pair<const char *, QString> reads[] = {
        {"품목별 거래 집계", reports::productTotalsDescription(true, QString()).query},
        {"월별 품목 거래 집계", reports::monthTotalsDescription(true, QString()).query},
    };
    for (const auto &[name, sql] : reads) {
        const std::string plan = planOf(db(), sql);
        ASSERT_FALSE(plan.empty()) << name;
        EXPECT_EQ(plan.find("M NATURAL"), std::string::npos) << name << ": " << plan;
        EXPECT_NE(plan.find("M INDEX (IX_MAECHUL_"), std::string::npos) << name << ": " << plan;
        EXPECT_NE(plan.find("C INDEX (PK_MAECHUL_COPY_SET)"), std::string::npos) << name << ": " << plan;
    }
}

// The moving-average reports start each product from its last kept month up to the month
// before their period: the engine must find that month newest first along an index, never read
// every month the product kept to take their greatest (years of months for each of thousands).
TEST_F(ReadPlans, KeptMonthEndsAreFoundNewestFirstAlongTheIndex)
{
    db::execWrite(db(), QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 1200) do begin"
        " insert into product_cost_month (pcm_pr_no, pcm_month, pcm_decimals, pcm_qty, pcm_cost0)"
        " values (mod(:i, 40) + 1, '20' || (10 + :i / 480) || '-' || lpad(mod(:i / 40, 12) + 1, 2, '0'), 0, 1, 1);"
        " i = i + 1; end end"));
    db::execWrite(db(), QStringLiteral("set statistics index PK_PRODUCT_COST_MONTH"));
    const std::string plan = planOf(db(), QStringLiteral("select k.pcm_pr_no, k.pcm_qty, k.pcm_cost0 ") +
                                              reports::KeptCosts::keptMonthEndFrom());
    ASSERT_FALSE(plan.empty());
    EXPECT_NE(plan.find("L ORDER IX_PRODUCT_COST_MONTH_DESC"), std::string::npos) << plan;
}
