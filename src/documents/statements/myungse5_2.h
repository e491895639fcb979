#pragma once

// Tmyungse5_2_f: the selective issue's statement on the Tmyungse5_f page (two copies of 15 rows),
// its rows the ticked lines of TInvoiceSelect_f with a month/day cell, its boxes and balances the
// window's edits as they stand. It reads nothing from the database.

#include "documents/statements/invoiceselect.h"
#include "documents/statements/myungse.h"

namespace kovantu::statements {

class Tmyungse5_2_f : public Tmyungse5_f {
public:
    using Tmyungse5_f::Tmyungse5_f;
    QString className() const override { return QStringLiteral("Tmyungse5_2_f"); }
};

// The statement of a selection. PrintCallerMode "InvoiceSelect_Print" prints, any other value
// previews. A ticked discount row prints "[할인]" with its negative amount, so the lines add up
// to 합계액.
BandStatement readSelectiveStatement(const app::Settings &settings, const InvoiceSelection &selection,
                                     const QString &printCallerMode);

} // namespace kovantu::statements
