#pragma once

namespace kovantu::invoices {

// The two registers (MDI, one per class, reachable by class name for the document windows) and
// the four tax reports.
void registerTaxRegisterWindows();

} // namespace kovantu::invoices
