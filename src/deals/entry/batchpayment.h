#pragma once

#include "deals/entry/dealsave.h"
#include "platform/db/database.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace kovantu::app {

inline const QString kBatchNoDate =
    QStringLiteral("날짜를 선택하지 않은 데이터가 있습니다. 날짜를 선택하세요.");
inline const QString kBatchNoBook =
    QStringLiteral("결제 장부를 선택하지 않은 데이터가 있습니다. 결제 장부를 선택하세요.");
inline const QString kBatchNoAmount =
    QStringLiteral("금액을 입력하지 않은 데이터가 있습니다. 금액을 입력하세요.");
inline const QString kBatchCollectionFailed =
    QStringLiteral("일괄 수금을 저장하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kBatchPaymentFailed =
    QStringLiteral("일괄 지불을 저장하지 못하여 모든 변경 내용을 취소하였습니다.");

// The message of a batch whose write failed: payment for kind "F", collection for any other.
const QString &batchFailedMessage(const QString &kind);

// One ticked customer of the batch window as it is written: texts as shown (cut on write).
struct BatchPaymentRow {
    QString date; // "yyyy-mm-dd"; empty when none was chosen
    int cu_no = 0;
    QString cucode, cunick;
    int da_no = 0;
    QString dacode, daname;
    int bo_no = 0;
    QString bocode, boname;
    double amount = 0; // 0 also stands for no amount
    QString memo;
};

// The first row that may not be written, with the message for it; row -1 when all may.
// Each row is checked for date, then book, then amount (none, then one that is not
// storableAmount, refused with kDealAmountRefused), then its memo (no control character) before
// the next row is looked at.
struct BatchRefusal {
    int row = -1;
    QString message;
};
BatchRefusal checkBatchPayments(const std::vector<BatchPaymentRow> &rows);

// Writes, in one transaction, per row one money header of kind "E" (수금) or "F" (지불) and
// its money row linked by the header's own key: no stamps, an empty group key, the book name
// as the summary. Any error rolls every row back and throws (db::DbError; std::invalid_argument
// for another kind). An amount checkBatchPayments refuses as too large writes nothing
// (UserError kDealAmountRefused).
//
// Every header carries the attempt's save token, with the deal save's look-up around it
// (lookUpUnconfirmedSave, runTokenSave): `saveToken` and `saveUnconfirmed` are the window's,
// kept between attempts, so that a batch whose commit answer was lost is never written twice.
struct BatchWrite {
    std::vector<int> keys; // the header keys in row order
    DealSaveResult result = DealSaveResult::Committed;
};
BatchWrite writeBatchPayments(db::Database &db, const QString &kind, const std::vector<BatchPaymentRow> &rows,
                              QString &saveToken, bool &saveUnconfirmed);
// The same for a caller that keeps no token: one attempt, nobody to look it up again.
std::vector<int> writeBatchPayments(db::Database &db, const QString &kind, const std::vector<BatchPaymentRow> &rows);

// A date typed into a batch grid in its stored form: "yyyy-M-d" or "yyyyMMdd"; another text gives
// today, an empty one stays empty.
QString batchTypedDate(const QString &typed);
// An amount typed into a batch grid as a whole number; null when nothing (or no number) was typed.
QVariant batchTypedAmount(const QString &typed);

} // namespace kovantu::app
