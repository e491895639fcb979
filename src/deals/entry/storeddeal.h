#pragma once

#include "app/settings.h"
#include "deals/entry/dealopening.h"
#include "deals/entry/dealstate.h"
#include "platform/db/database.h"

namespace kovantu::app {

// The side, first page and focus of a stored deal by the kind of the header it was opened
// through: A-D the goods page (C, D returns: goods alone), E/F the money page on edt_books,
// G/H the discount page on cmb_hal_jong; A, E, G sale, B, F, H purchase. Sets mae_gerae,
// su_gerae and hal_gerae. False for a letter outside A to H: the state and `view` unchanged.
bool applyStoredKind(const QString &kind, const Settings &settings, DealEntryState &s, DealOpeningView &view);

// Loads the stored deal to which header `selectNo` belongs into `s` (already reset), for
// editing: InputState "edt"; the group key, date and OldDate; the customer `cu_no` as registered
// now (balance, limit, level, tax type, main book) with the code and name copies stored in the
// header (also OldCucode, OldCunick); the header's employee (OldDacode, OldDaname); then every
// header of the group (or the opened one alone for an empty group key) by its kind into its
// part: key, stamps, memo and its Old copy, the issued boxes and OldMyung/OldTax from the goods
// header, and the part's lines or rows with their totals, as stored. SelectNO = selectNo.
// The view: the captions, page and focus of the opened header's kind (applyStoredKind); a kind
// outside A to H leaves the designed captions and no focus. barcodeEnabled is left as given.
// A header that is no longer there loads nothing beyond InputState "edt". Writes nothing; a read
// that fails throws db::DbError.
DealOpeningView LoadStoredDeal(db::Database &db, const Settings &settings, DealEntryState &s, int selectNo,
                               int cu_no);

} // namespace kovantu::app
