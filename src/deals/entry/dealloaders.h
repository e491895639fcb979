#pragma once

#include "app/settings.h"
#include "deals/entry/dealstate.h"
#include "platform/db/database.h"

#include <QString>

namespace kovantu::app {

// Resets of one area of the entry state.
void ClearCustomer(DealEntryState &s);
void ClearEmployee(DealEntryState &s);
void ClearGoodsPart(DealEntryState &s);
void ClearMoneyPart(DealEntryState &s);
void ClearDiscountPart(DealEntryState &s);
void ClearLineEditor(DealEntryState &s); // the tax box keeps its choice
void ClearMoneyEditor(DealEntryState &s);
void ClearDiscountEditor(DealEntryState &s);
// kiDiscount: the setting ki_discount, shown as the discount rate.
void ResetEntryState(DealEntryState &s, const QString &kiDiscount);

// Totals beside the grids; every change of rows is followed by the matching one.
void SumGoodsLines(DealEntryState &s);
void SumMoneyRows(DealEntryState &s);
void SumDiscountRows(DealEntryState &s);

// Loaders of a stored deal: each empties its grid and fills it from the header MaSelectNO,
// SuSelectNO or HaSelectNO in insertion order, then its total. A query error throws db::DbError.
void LoadGoodsLines(db::Database &db, DealEntryState &s);
void LoadMoneyRows(db::Database &db, DealEntryState &s);
void LoadDiscountRows(db::Database &db, DealEntryState &s);

// The tax box index of a TaxType letter: O 1, N 2, Z 3, E 4, anything else 0 (포함).
int taxBoxIndex(const QString &letter);

// What the customer loader read beyond the customer area, for the two loaders after it.
struct LoadedCustomer {
    int cu_da_no = 0;
    int cu_bo_no = 0;
};
// The customer cu_no into the customer area; cutax (and the tax box) from cu_tax when new lines
// follow the customer, else "I". A customer that is not there leaves the area as ClearCustomer.
LoadedCustomer LoadCustomer(db::Database &db, DealEntryState &s, TaxTypeSource source);
// The employee da_no (no row: da_no 0 and empty boxes).
void LoadCustomerEmployee(db::Database &db, DealEntryState &s, int da_no);
// The money book bo_no, with which a new money row starts (no row: bo_no 0 and empty boxes).
void LoadCustomerBook(db::Database &db, DealEntryState &s, int bo_no);

} // namespace kovantu::app
