/*
 * Queries the goods headers of a period and the goods lines of one header, and issues statements
 * for a list of header numbers. The run takes the headers one after another; for each, a statement
 * is made and then delivered, with the marking passed along as a callback. Nothing is kept between
 * calls: the caller gets rows, a count of issued deals or an exception.
 */
#include "documents/statements/batchinvoice.h"

#include "app/libmain.h"
#include "deals/entry/dealcompletion.h"
#include "documents/statements/statementdispatch.h"
#include "platform/errors.h"

namespace kovantu::statements {

db::RowSet batchInvoiceList(db::Database &db, const BatchInvoiceFilter &filter)
{
    // The left joins keep a header whose customer or employee is not found, with null in the
    // joined columns. The window reads the columns by position, so a new one belongs at the end.
    QString sql = QStringLiteral(
        "select ms.cs_date, ms.cs_no, ms.cs_detail, ms.cs_salesum, ms.cs_memo, ms.cs_gbcode_first,"
        " c.cu_no, c.cu_code, c.cu_nick, c.cu_name, d.da_no, d.da_code, d.da_name"
        " from maechul_sum ms left join customer c on (ms.cs_cu_no = c.cu_no)"
        " left join damdang d on (ms.cs_da_no = d.da_no)"
        " where (ms.cs_date between :startdate and :enddate)");
    // Even All names its codes, so a header with a code outside A to D is left out whatever the
    // side.
    switch (filter.side) {
    case BatchSide::All: sql += QStringLiteral(" and (ms.cs_gbcode_first in ('A', 'B', 'C', 'D'))"); break;
    case BatchSide::Sale: sql += QStringLiteral(" and (ms.cs_gbcode_first in ('A', 'D'))"); break;
    case BatchSide::Purchase: sql += QStringLiteral(" and (ms.cs_gbcode_first in ('B', 'C'))"); break;
    }
    db::Params params{{QStringLiteral("startdate"), filter.startdate}, {QStringLiteral("enddate"), filter.enddate}};
    if (filter.onlyEmployee) {
        // The deal's employee, not the customer's.
        sql += QStringLiteral(" and (ms.cs_da_no = :da_no)");
        params.push_back({QStringLiteral("da_no"), *filter.onlyEmployee});
    }
    sql += QStringLiteral(" order by ms.cs_date, ms.cs_no");
    return db::readRows(db, sql, params);
}

db::RowSet batchInvoiceLines(db::Database &db, int header)
{
    return db::readRows(db,
                        QStringLiteral("select ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu,"
                                       " ch_saledan, ch_salegum, ch_salevat, ch_salesum from maechul"
                                       " where ch_dno = :chdno order by ch_no"),
                        {{QStringLiteral("chdno"), header}});
}

void issueBatchDeal(db::Database &db, const app::Settings &settings, int header, app::PrintMethod method,
                    QWidget *parent)
{
    StatementIssue issue;
    issue.caller = StatementCaller::BatchInvoice;
    issue.SelectNO = header;
    issue.method = method;
    issue.parent = parent;
    try {
        const std::unique_ptr<MadeStatement> statement = makeStatement(db, settings, issue);
        // The statement is complete before delivery starts, so a failure in making it marks
        // nothing.
        deliverMarked(db, *statement,
                      [&] { markIssued(db, headersToMark(db, StatementCaller::BatchInvoice, header)); });
    } catch (const std::exception &) {
        throw UserError(kStatementIssueFailed);
    }
}

BatchRunResult runBatchIssue(db::Database &db, const app::Settings &settings, const std::vector<int> &headers,
                             app::PrintMethod method, QWidget *parent, const BatchRunHooks &hooks)
{
    if (!statementLayoutPrints(settings.statementLayout()))
        throw UserError(app::kStatementLayoutUnknown);
    BatchRunResult result;
    for (int header : headers) {
        // Asked before each deal, so a deal once begun is not interrupted. With three headers and
        // a stop during the second, issued is 2 and cancelled is true; a stop during the last one
        // leaves cancelled false.
        if (hooks.stopped && hooks.stopped()) {
            result.cancelled = true;
            break;
        }
        if (hooks.starting)
            hooks.starting(header);
        issueBatchDeal(db, settings, header, method, parent);
        ++result.issued;
        if (hooks.between)
            hooks.between();
    }
    return result;
}

} // namespace kovantu::statements
