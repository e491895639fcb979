#pragma once

#include "platform/db/query.h"

namespace kovantu::grid {

class GridModel;

// A select read by the row reader into the model in one reset (GridModel::fillFrom):
// the one way a grid described by its query and its fields is filled. The number of rows.
// Throws db::DbError; the model then keeps what it held.
int fillFromQuery(GridModel &model, db::Database &db, const QString &sql, const db::Params &params = {});

} // namespace kovantu::grid
