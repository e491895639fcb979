#include "app/dbmdl.h"
#include "app/libmain.h"
#include "access/login.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/smallwindows.h"
#include "app/termination.h"
#include "app/windowrules.h"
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

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QTranslator>

using namespace kovantu;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kovantu"));
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    // Before any window, so Qt's own dialogs and buttons come up in Korean too.
    QTranslator qtKorean;
    app::installKoreanLocale(qtKorean);
    app::installWindowRules();
    app::installTerminationHandler();

    const app::ProgramFolder folder;
    QString failed;
    if (!folder.ensure(&failed)) {
        QMessageBox::critical(nullptr, QStringLiteral("Kovantu"),
                              QStringLiteral("프로그램 폴더를 만들 수 없습니다.\n%1").arg(failed));
        return 1;
    }

    auto *splash = new app::Tspla_f(folder);
    splash->show();
    QApplication::processEvents();

    app::registerCustomerWindows();
    app::registerProductWindows();
    app::registerBookWindows();
    app::registerEmployeeWindows();
    app::registerDealEntryWindows();
    app::registerLedgerWindows();
    quotes::registerQuoteEntryWindows();
    taxchange::registerTaxChangeWindows();
    app::registerCashBookWindows();
    app::registerDiscountWindows();
    app::registerStatementWindows();
    invoices::registerPaperInvoiceWindows();
    invoices::registerDealLoaderWindow();
    invoices::registerTaxRegisterWindows();
    app::registerDetailReportWindows();
    reports::registerDailyReportWindows();
    reports::registerPeriodTotalWindows();
    reports::registerItemMonthWindows();
    reports::registerItemLineWindows();
    reports::registerItemTotalWindows();
    reports::registerLatestPriceWindows();
    app::registerBalanceReportWindows();
    reports::registerStockReportWindows();
    app::registerItemCashWindows();
    reports::registerProfitWindows();
    app::registerMaintenanceWindows();
    app::registerMailWindows();
    stock::registerStockWindows();
    quotes::registerQuoteListWindows();
    web::registerWebWindows(folder);
    invoices::etax::registerElecTaxWindows(folder);
    invoices::hometax::registerHomeTaxWindows();
    invoices::batch::registerBatchTaxWindows();
    app::Tdbmdl_f dm;
    app::Tmain_f mainForm(dm, folder, splash);
    splash->hide();
    delete splash;

    // The main window's first showing opens the sign-in; its work begins when that closes.
    bool signedIn = false;
    mainForm.afterFirstShow = [&] {
        app::TLogin_f login(dm, folder, &mainForm, &mainForm);
        login.showUpdateWizard = [&] { web::runUpdateWizard(dm, login); };
        login.exec();
        signedIn = login.signedIn();
    };
    mainForm.show();
    if (!signedIn)
        return 0;
    return app.exec();
}
