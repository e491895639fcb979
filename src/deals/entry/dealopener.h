#pragma once

#include "app/picking.h"

#include <QString>

namespace kovantu::app {

// A window that opens the deal entry or the batch collection and payment window (the deal
// ledgers): what the opened window reads of it and the refresh it calls after a save. A ledger
// inherits it beside its widget class and registers itself with setPickWindow under its class
// name; the opened window finds it with dealOpener.
class DealOpener {
public:
    virtual ~DealOpener() = default;

    QString WorkKind;  // the mode the ledger opens the deal entry in
    QString gkind;     // the kind filter the ledger shows
    QString mae_gerae; // goods kind of a new deal (A/B/C/D or empty)
    QString su_gerae;  // money kind (E/F or empty)
    QString hal_gerae; // discount kind (G/H or empty)
    int cu_no = 0;     // the ledger's customer
    int SelectNO = 0;  // the header chosen in the ledger

    // Reads the ledger's list again.
    virtual void WriteContentsToGrid() = 0;
};

// The open window of that class as a DealOpener; null when none is open or it is no opener.
inline DealOpener *dealOpener(const QString &className)
{
    return dynamic_cast<DealOpener *>(pickWindow(className));
}

} // namespace kovantu::app
