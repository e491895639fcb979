#pragma once

// The ledgers' statement issue, which a later library (the statements) provides: "건별 발급"
// prints the clicked deal's statement and marks it, "일괄 발급" opens the batch issue window.
// Empty until that library sets them; the ledgers keep those actions off meanwhile.

#include <functional>

namespace kovantu::app {
class Tdbmdl_f;
}

namespace kovantu::ledgers {

class LedgerView;

struct LedgerStatementHooks {
    using Action = std::function<void(LedgerView &ledger, app::Tdbmdl_f &dm)>;
    Action issueClickedDeal;  // ac_myungse
    Action openInvoiceSelect; // ac_myungse2
    Action openBatchIssue;    // ac_myungse3
};

inline LedgerStatementHooks &ledgerStatementHooks()
{
    static LedgerStatementHooks hooks;
    return hooks;
}

} // namespace kovantu::ledgers
