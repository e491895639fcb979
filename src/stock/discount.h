#pragma once

#include "deals/entry/dealsave.h"
#include "platform/db/database.h"

#include <QString>

#include <vector>

namespace kovantu::app {

inline const QString kDiscountNoDate =
    QStringLiteral("날짜를 선택하지 않은 데이터가 있습니다. 날짜를 선택하세요.");
inline const QString kDiscountNoKind =
    QStringLiteral("할인종류를 선택하지 않은 데이터가 있습니다. 할인종류 선택하세요.");
inline const QString kDiscountNoAmount =
    QStringLiteral("금액을 입력하지 않은 데이터가 있습니다. 금액을 입력하세요.");
inline const QString kDiscountFailed =
    QStringLiteral("일괄 할인을 저장하지 못하여 모든 변경 내용을 취소하였습니다.");

// One ticked customer of the bulk discount window as it is written: texts as shown (cut on write).
struct DiscountEntryRow {
    QString date; // "yyyy-mm-dd"; empty when none was chosen
    int cu_no = 0;
    QString cucode, cunick;
    int da_no = 0; // 0: no employee
    QString dacode, daname;
    QString jong;  // the kind's word (discountKinds()); empty when none was chosen
    double amount = 0; // 0 also stands for no amount
    QString memo;
};

// The first row that may not be written, with its message; row -1 when all may. Each row is
// checked for date, kind, then amount (none or 0, then one no balance can hold, refused with
// kDealAmountRefused), then its memo (no control character) before the next.
struct DiscountRefusal {
    int row = -1;
    QString message;
};
DiscountRefusal checkDiscounts(const std::vector<DiscountEntryRow> &rows);

// Writes, in one transaction, per row one discount header of kind "G" (수금할인) or "H" (지불할인)
// with the creation stamps, and its one discount row linked by the header's own key. Gives the
// header keys in row order. Any error rolls every row back and throws (db::DbError;
// std::invalid_argument for another kind; UserError when checkDiscounts refuses a row).
std::vector<int> writeDiscounts(db::Database &db, const QString &kind, const std::vector<DiscountEntryRow> &rows,
                                const DealStamp &stamp = DealStamp::now());

} // namespace kovantu::app
