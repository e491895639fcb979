/*
 * Holds the two fixed descriptions, one for estimates and one for purchase orders, that let shared
 * code work on either document. Callers pick a side and build table and column names from it
 * instead of branching on the kind.
 */
#include "quotes/quoteside.h"

namespace kovantu::quotes {

const QuoteSide &estimateSide()
{
    // The values are matched to the fields of QuoteSide by position, so a field added or moved
    // there must be added or moved in both lists.
    static const QuoteSide s{true,
                             QStringLiteral("estimate"),
                             QStringLiteral("es_"),
                             QStringLiteral("es_detail"),
                             QStringLiteral("ed_"),
                             QStringLiteral("A"),
                             QStringLiteral("Estimate"),
                             QStringLiteral("TEstimate_f"),
                             QStringLiteral("TEstimateManagement_f"),
                             QStringLiteral("TOrderManagement_f"),
                             QStringLiteral("TEstimatePRT_frm"),
                             QStringLiteral("견적서"),
                             QStringLiteral("Estimate1.ini"),
                             QStringLiteral("ku_")};
    return s;
}

const QuoteSide &orderSide()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid while
    // the program runs.
    static const QuoteSide s{false,
                             QStringLiteral("balju"),
                             QStringLiteral("ba_"),
                             QStringLiteral("ba_detail"),
                             QStringLiteral("bad_"),
                             QStringLiteral("B"),
                             QStringLiteral("Order"),
                             QStringLiteral("TOrder_f"),
                             QStringLiteral("TOrderManagement_f"),
                             QStringLiteral("TEstimateManagement_f"),
                             QStringLiteral("TOrderPRT_frm"),
                             QStringLiteral("발주서"),
                             QStringLiteral("Order1.ini"),
                             QStringLiteral("bi_")};
    return s;
}

} // namespace kovantu::quotes
