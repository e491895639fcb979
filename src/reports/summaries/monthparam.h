#pragma once

// The twelve months of a twelve-month table: "yyyy-mm" texts from a start year and month,
// rolling over at December. They are both the statement's parameters :m01 … :m12 and the
// captions of the month columns.

#include "platform/db/query.h"

#include <QStringList>

namespace kovantu::reports {

struct MonthParam {
    QStringList months; // twelve "yyyy-mm", the first the start month
    int endYear = 0;
    int endMonth = 0;   // 1 … 12
};

// The months from `month` (1 … 12) of `year`.
MonthParam monthParam(int year, int month);
// :m01 … :m12 bound to the twelve months.
db::Params monthParams(const MonthParam &months);

} // namespace kovantu::reports
