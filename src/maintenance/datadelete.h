#pragma once

#include "platform/db/database.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace kovantu::app {

inline const QString kDeleteNothingChosen =
    QStringLiteral("삭제할 항목이 선택되지 않았습니다. 삭제할 항목을 선택하세요.");
inline const QString kDeleteQuestion = QStringLiteral(
    "정말로 선택한 날짜 이전의 데이터를 모두 삭제하시겠습니까?만약의 사태에 대비하여 삭제 작업전 데이터 "
    "백업을 먼저 해두시기를 권장합니다.");
inline const QString kDeleteDone = QStringLiteral("작업 완료!!!   데이터 삭제를 성공적으로 완료 하였습니다.");
inline const QString kDeleteFailed = QStringLiteral("오류!!!   데이터 삭제에 실패하였습니다.");

struct DataDeleteChoice {
    bool deal = false;     // deals, cash book and stock adjustments, carried into the opening values
    bool tax = false;      // paper tax invoices and bills
    bool order = false;    // purchase orders
    bool estimate = false; // estimates
    bool any() const { return deal || tax || order || estimate; }
};

// The gauge steps of a run: one per statement group of the ticked boxes.
int dataDeleteSteps(const DataDeleteChoice &choice);

// Deletes everything of the chosen groups dated on or before `cutoff` ("yyyy-mm-dd") and logs
// the run as employee `employeeNo`, in one transaction; `step` runs after each statement group.
//
// A deal goes as a whole by its header's date: its goods lines and money rows go with it,
// whatever their own dates (an import may date money rows apart from their header). Cash-book
// rows (I to L) go by their own date. Every opening value (cu_won, pr_su, bo_bgbalance) takes
// up exactly the movements deleted, so every present value stays as it was. Only paper ("P")
// documents are deleted by the tax group. Throws db::DbError; nothing is then changed.
void runDataDelete(db::Database &db, const QString &cutoff, const DataDeleteChoice &choice, int employeeNo,
                   const QDateTime &now, const std::function<void()> &step = {});

} // namespace kovantu::app
