/*
 * Runs the whole query before touching the model, then shares the row set with it, so no cell is
 * copied.
 */
#include "platform/grid/gridread.h"

#include "platform/db/rowreader.h"
#include "platform/grid/gridmodel.h"

namespace kovantu::grid {

int fillFromQuery(GridModel &model, db::Database &db, const QString &sql, const db::Params &params)
{
    auto rows = std::make_shared<const db::RowSet>(db::readRows(db, sql, params));
    model.fillFrom(rows);
    return rows->rowCount();
}

} // namespace kovantu::grid
