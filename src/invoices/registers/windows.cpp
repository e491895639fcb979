/*
 * Registers the two tax registers and the four tax reports under their class names, each with a
 * function that builds the window from the main window's data module, program folder and date.
 */
#include "invoices/registers/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "invoices/registers/taxmanagement.h"
#include "invoices/registers/taxreports.h"

namespace kovantu::invoices {

namespace {

template <typename Register>
void registerRegister(const QString &className)
{
    // The date is read when the window is opened, not when it is registered, so a date changed in
    // between takes effect. The names registered below must match the strings callers use.
    app::registerWindow(className, [](app::Tmain_f &m) -> QWidget * {
        return new Register(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

template <typename Report>
void registerReport(const QString &className)
{
    app::registerWindow(className, [](app::Tmain_f &m) -> QWidget * {
        return new Report(m.dataModule(), m.programFolder(), m.nowdate.date());
    });
}

} // namespace

void registerTaxRegisterWindows()
{
    registerRegister<TTaxManagement_f>(QStringLiteral("TTaxManagement_f"));
    registerRegister<TTaxEManagement_f>(QStringLiteral("TTaxEManagement_f"));
    registerReport<TReportTax1_f>(QStringLiteral("TReportTax1_f"));
    registerReport<TReportTaxE1_f>(QStringLiteral("TReportTaxE1_f"));
    registerReport<TReportTax2_f>(QStringLiteral("TReportTax2_f"));
    registerReport<TReportTaxE2_f>(QStringLiteral("TReportTaxE2_f"));
}

} // namespace kovantu::invoices
