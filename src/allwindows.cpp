/*
 * Gathers the registration entry points of the window libraries behind one call, so the code that
 * starts the program needs one header instead of one per library. registerAllWindows runs them one
 * after another in a fixed order. No result is returned or collected here, so whatever a library
 * registers is kept outside this code. The program folder is only handed through, to the two
 * libraries that take it.
 */
#include "allwindows.h"

#include "masters/customers/windows.h"
#include "masters/products/windows.h"
#include "books/windows.h"
#include "masters/employees/windows.h"
#include "deals/entry/windows.h"
#include "cashbook/windows.h"
#include "deals/ledgers/windows.h"
#include "deals/taxchange/windows.h"
#include "quotes/quoteentrywindows.h"
#include "stock/discountwindows.h"
#include "documents/statements/windows.h"
#include "invoices/dealload/dealloaderwindow.h"
#include "invoices/paper/paperform.h"
#include "invoices/registers/windows.h"
#include "reports/details/windows.h"
#include "reports/daily/dailywindow.h"
#include "reports/items/latestprice.h"
#include "reports/summaries/windows.h"
#include "reports/summaries/itemmonths.h"
#include "reports/items/itemlinewindows.h"
#include "reports/items/itemtotals.h"
#include "reports/summaries/summarywindows.h"
#include "reports/profit/stockwindows.h"
#include "reports/items/itemcashwindows.h"
#include "reports/profit/salesprofitwindows.h"
#include "maintenance/windows.h"
#include "mail/windows.h"
#include "stock/windows.h"
#include "web/windows.h"
#include "invoices/etax/windows.h"
#include "invoices/hometax/exportwindow.h"
#include "invoices/batch/batchwindow.h"
#include "quotes/quotelist.h"

namespace kovantu::app {

// A new window library needs both its include above and a call here. Nothing is caught, so an
// exception from one call leaves the calls after it undone, and there is no guard against a second
// run, which would repeat every registration.
void registerAllWindows(const ProgramFolder &folder)
{
    registerCustomerWindows();
    registerProductWindows();
    registerBookWindows();
    registerEmployeeWindows();
    registerDealEntryWindows();
    registerLedgerWindows();
    // Unqualified names are looked up from kovantu::app outwards; a library in a sibling namespace
    // such as quotes or taxchange must be named in full.
    kovantu::quotes::registerQuoteEntryWindows();
    kovantu::taxchange::registerTaxChangeWindows();
    registerCashBookWindows();
    registerDiscountWindows();
    registerStatementWindows();
    kovantu::invoices::registerPaperInvoiceWindows();
    kovantu::invoices::registerDealLoaderWindow();
    kovantu::invoices::registerTaxRegisterWindows();
    registerDetailReportWindows();
    kovantu::reports::registerDailyReportWindows();
    kovantu::reports::registerPeriodTotalWindows();
    kovantu::reports::registerItemMonthWindows();
    kovantu::reports::registerItemLineWindows();
    kovantu::reports::registerItemTotalWindows();
    kovantu::reports::registerLatestPriceWindows();
    registerBalanceReportWindows();
    kovantu::reports::registerStockReportWindows();
    registerItemCashWindows();
    kovantu::reports::registerProfitWindows();
    registerMaintenanceWindows();
    registerMailWindows();
    kovantu::stock::registerStockWindows();
    kovantu::quotes::registerQuoteListWindows();
    kovantu::web::registerWebWindows(folder);
    kovantu::invoices::etax::registerElecTaxWindows(folder);
    kovantu::invoices::hometax::registerHomeTaxWindows();
    kovantu::invoices::batch::registerBatchTaxWindows();
}

} // namespace kovantu::app
