#pragma once

// The nine ledger prints on their templates: where each template lies, the settings a print
// window applies to it before it lays the pages out (margins, the customer block, the total
// bands, the decimals of quantities and unit prices), and what the templates do while they
// print: the sums per deal kind, the month or day rows, the grand total, the blank cells and
// the rule under every fifth line of a deal.

#include "deals/ledgers/ledgerprint.h"
#include "platform/report/template.h"

#include <QString>

#include <memory>

namespace kovantu::statements {

// "report/거래처별 거래장/거래처별 거래장 일반 상세.fr3", … relative to the program folder.
QString ledgerTemplatePath(ledgers::LedgerPrintKind kind);

// The settings the window applies at a build (panel values, not yet saved).
struct LedgerTemplateOptions {
    bool customerInfo = true;  // cb_custview  (ledger by customer only)
    bool monthTotals = true;   // cb_monthtotal
    bool grandTotals = true;   // cb_alltotal
    int top = 0;               // spedt_top
    int left = 0;              // spedt_left
    QString quantityDecimals;  // ki_sosu_su "0".."3", other: keep the template's
    QString priceDecimals;     // ki_sosu_dan
};

// Loads the kind's template from the program folder (throws report::TemplateError with a Korean
// message naming the file or the missing band/memo), applies the options, and lays out the pages
// from the print's rows and header record.
std::unique_ptr<report::PreparedReport> buildLedgerReport(const QString &programFolder,
                                                          const ledgers::LedgerPrint &print,
                                                          const LedgerTemplateOptions &options);

} // namespace kovantu::statements
