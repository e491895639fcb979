#pragma once

// The batch statement issue's rules: the goods headers of a period, the lines of one of them,
// and the run that issues ticked deals one transaction each through the statement dispatch.

#include "app/settings.h"
#include "platform/db/database.h"
#include "platform/db/rowreader.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace kovantu::statements {

// cmb_jong: "모두" (A–D), "매출, 반품입고" (A, D), "매입, 반품출고" (B, C).
enum class BatchSide { All, Sale, Purchase };

struct BatchInvoiceFilter {
    QString startdate, enddate;       // "yyyy-mm-dd"
    BatchSide side = BatchSide::Sale;
    std::optional<int> onlyEmployee;  // da_view "N": only deals whose employee this is
};

// One statement, in (cs_date, cs_no) order: cs_date, cs_no, cs_detail, cs_salesum, cs_memo,
// cs_gbcode_first, cu_no, cu_code, cu_nick, cu_name, da_no, da_code, da_name. Throws DbError.
db::RowSet batchInvoiceList(db::Database &db, const BatchInvoiceFilter &filter);

// The goods lines of one header in ch_no order: ch_pr_code, ch_pr_pummyung, ch_pr_gukuk,
// ch_pr_danwi, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum. Throws DbError.
db::RowSet batchInvoiceLines(db::Database &db, int header);

// One deal of a batch: its statement made ("BatchInvioce_Print" / "BatchInvioce_Preview" for the
// band layouts), its header marked in a transaction of its own, committed before its preview
// opens or with its print. A failure before the commit leaves it unmarked; any failure throws
// UserError(kStatementIssueFailed).
void issueBatchDeal(db::Database &db, const app::Settings &settings, int header, app::PrintMethod method,
                    QWidget *parent);

struct BatchRunHooks {
    std::function<void(int header)> starting; // SelectNO follows the deal being printed
    std::function<void()> between;            // after each deal: the pending window messages
    std::function<bool()> stopped;            // "취소" was clicked
};
struct BatchRunResult {
    int issued = 0;          // deals committed
    bool cancelled = false;  // the rest were skipped after "취소"
};

// The headers in the given order, each by issueBatchDeal. A layout no window prints refuses
// the whole run with UserError(kStatementLayoutUnknown) before anything is marked; the first
// failing deal ends the run with UserError(kStatementIssueFailed), the deals before it stay
// issued.
BatchRunResult runBatchIssue(db::Database &db, const app::Settings &settings, const std::vector<int> &headers,
                             app::PrintMethod method, QWidget *parent, const BatchRunHooks &hooks = {});

} // namespace kovantu::statements
