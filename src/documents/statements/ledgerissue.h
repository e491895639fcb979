#pragma once

// "건별 발급" of the two deal ledgers: the clicked deal's statement through the dispatch, its
// goods header marked in the same transaction, the ledger refreshed and refocused afterwards.

#include <QString>

class QWidget;

namespace kovantu::app {
class Tdbmdl_f;
}
namespace kovantu::ledgers {
class LedgerView;
}

namespace kovantu::statements {

inline const QString kNoDealClicked =
    QStringLiteral("거래 LIST에서 출력할 거래를 먼저 선택(클릭)하고 거래명세서를 출력하세요.");

// The right da_specification, the clicked deal (a detail grid holds a row), then the issue of
// SelectNO with PrintCallerMode "DealManagement_…" or "PeriodManagement_…". Refusals and
// failures are shown over the ledger; after an issue, printed or rolled back, the ledger shows
// what the database holds.
void issueClickedDeal(ledgers::LedgerView &ledger, app::Tdbmdl_f &dm);

// The right da_specification of the three statement actions; a refusal is shown over `owner`.
bool statementRightGranted(app::Tdbmdl_f &dm, QWidget *owner);

} // namespace kovantu::statements
