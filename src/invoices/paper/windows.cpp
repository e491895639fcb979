/*
 * Makes the paper invoice and bill windows reachable by class name and from deal entry.
 * registerPaperInvoiceWindows has to run before either route is used; it stores factories and
 * hooks, and no window is built until one is called.
 */
#include "invoices/paper/paperform.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "deals/entry/dealdocuments.h"
#include "platform/errors.h"

namespace kovantu::invoices {

namespace {

template <typename Form>
void openFromDealEntry(const app::InvoiceRequest &request)
{
    app::Tmain_f *main = app::programMainWindow();
    if (!main)
        throw UserError(QStringLiteral("프로그램 창이 없어 계산서 창을 열 수 없습니다."));
    // The form lives on the stack: exec blocks until it closes, and then it is destroyed.
    Form form(main->dataModule(), main->programFolder(), main->nowdate.date(), request.deal, request.state);
    form.exec();
}

} // namespace

void registerPaperInvoiceWindows()
{
    app::registerWindow(QStringLiteral("TTax_f"), [](app::Tmain_f &m) -> QWidget * {
        return new TTax_f(m.dataModule(), m.programFolder(), m.nowdate.date(), &m);
    });
    app::registerWindow(QStringLiteral("TTaxE_f"), [](app::Tmain_f &m) -> QWidget * {
        return new TTaxE_f(m.dataModule(), m.programFolder(), m.nowdate.date(), &m);
    });
    app::DealDocumentHooks &deal = app::dealDocumentHooks();
    deal.paperTaxInvoice = openFromDealEntry<TTax_f>;
    deal.paperBill = openFromDealEntry<TTaxE_f>;
}

} // namespace kovantu::invoices
