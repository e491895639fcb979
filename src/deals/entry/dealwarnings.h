#pragma once

#include "app/settings.h"
#include "deals/entry/dealstate.h"
#include "platform/db/database.h"

#include <QString>
#include <QStringList>

namespace kovantu::app {

extern const QString kStockWarning;   // "[재고 확인 바랍니다!!] 적정 재고를 초과 하였습니다."
extern const QString kBalanceWarning; // "[잔액 확인 바랍니다!!] 적정 잔액을 초과 하였습니다."

// The warnings of a goods line just saved into the grid (the line save's steps 7 and 8), in the
// order they are shown; both only inform. Only for the goods kind A, each only when its alarm
// setting is on (ki_product_alarm, ki_customer_alarm).
//
// Stock: the product `line.prno` (> 0) warns when its present stock, less the line's quantity,
// is below its safety stock. Balance: the customer warns when its present balance plus the goods
// total ced_mae_sum is above its limit `safewon`. Both read the present values as the database
// holds them now. For a stored sale (InputState "edt", MaSelectNO > 0) the stored deal is in
// them already: the stored quantity of the line (ID, same product) and the stored goods total
// (same customer) are taken out first, so an unchanged stored sale warns nothing. Without a
// customer the balance is state.LastJan. A read error throws db::DbError.
QStringList lineSaveWarnings(db::Database &db, const DealEntryState &state, const Settings &settings,
                             const GoodsLine &line);

} // namespace kovantu::app
