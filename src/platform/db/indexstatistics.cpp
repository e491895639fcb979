#include "platform/db/indexstatistics.h"

#include "platform/db/query.h"
#include "platform/db/rowreader.h"

namespace kovantu::db {
namespace {

// A few lines more or less change no plan; a database this small is read whole in no time.
constexpr double kSmallestWorthComputing = 1000;

} // namespace

bool indexStatisticsStale(Database &db)
{
    const double lines = scalarDouble(db, QStringLiteral("select gen_id(GE_MAECHUL, 0) from rdb$database"));
    const double last = scalarDouble(db, QStringLiteral("select gen_id(GE_STATISTICS_LINES, 0) from rdb$database"));
    return lines >= kSmallestWorthComputing && (lines > 2 * last || lines < last);
}

void refreshIndexStatistics(Database &db)
{
    const RowSet indexes = readRows(
        db, QStringLiteral("select trim(rdb$index_name) from rdb$indices "
                           "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$index_inactive, 0) = 0 "
                           "order by rdb$index_name"));
    for (int i = 0; i < indexes.rowCount(); ++i) {
        QString name = indexes.string(i, 0);
        execDirect(db, QStringLiteral("set statistics index \"%1\"").arg(name.replace(QLatin1Char('"'), QLatin1String("\"\""))));
    }
    // Remembered only once every index is computed, so a failure halfway tries again next time.
    scalarDouble(db, QStringLiteral("select gen_id(GE_STATISTICS_LINES, gen_id(GE_MAECHUL, 0) - "
                                    "gen_id(GE_STATISTICS_LINES, 0)) from rdb$database"));
}

bool refreshStaleIndexStatistics(Database &db)
{
    try {
        if (!indexStatisticsStale(db))
            return false;
        refreshIndexStatistics(db);
        return true;
    } catch (const DbError &) {
        return false;
    }
}

} // namespace kovantu::db
