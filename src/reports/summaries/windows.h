#pragma once

namespace kovantu::reports {

// The menu's period-report windows: the return and discount lists, the totals by product,
// date, customer, employee and title, 업무집계 and the twelve-month tables.
void registerPeriodTotalWindows();

} // namespace kovantu::reports
