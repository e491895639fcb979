#pragma once

// The ledgers' statement issue, which a later library (the statements) provides: "건별 발급"
// prints the clicked deal's statement and marks it. Empty until that library sets it; the
// ledgers keep their action off meanwhile.

#include <functional>

namespace kovantu::app {
class Tdbmdl_f;
}

namespace kovantu::ledgers {

class LedgerView;

struct LedgerStatementHooks {
    std::function<void(LedgerView &ledger, app::Tdbmdl_f &dm)> issueClickedDeal; // ac_myungse
    std::function<void(LedgerView &ledger, app::Tdbmdl_f &dm)> openInvoiceSelect; // ac_myungse2
};

inline LedgerStatementHooks &ledgerStatementHooks()
{
    static LedgerStatementHooks hooks;
    return hooks;
}

} // namespace kovantu::ledgers
