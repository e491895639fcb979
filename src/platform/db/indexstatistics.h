#pragma once

#include "platform/db/database.h"

namespace kovantu::db {

// The program creates a business's database empty, and the engine computes an index's
// selectivity only when the index is built or asked to: left at 0, its optimizer plans the
// ledgers' and exports' joins as walks over every deal line. The selectivities are computed
// again whenever the generator of the deal lines has more than doubled (or was reset) since the
// last time; GE_STATISTICS_LINES keeps its value of that time.
bool indexStatisticsStale(Database &db);

// Computes the selectivity of every index of the business's tables again. Throws DbError.
void refreshIndexStatistics(Database &db);

// Both, swallowing a failure (a user without the right to recompute keeps the old figures).
// True when they were computed again.
bool refreshStaleIndexStatistics(Database &db);

} // namespace kovantu::db
