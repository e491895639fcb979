/*
 * Ties the two entry forms and their printing to the program: registerQuoteEntryWindows registers
 * a factory for each form under its class name and fills the shared hooks that quotePrintHooks
 * returns. When a form is to be printed, the open hook copies its boxes and lines through
 * printedForm and hands that copy to issueQuote together with the main window's data module and
 * folder.
 */
#include "quotes/quoteentrywindows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "quotes/quoteentry.h"
#include "quotes/quoteprintwindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <QDialog>

#include <memory>

namespace kovantu::quotes {

namespace {

// What the print window shows of the stored document in the form.
QuoteForm printedForm(const TQuoteEntry &f)
{
    QuoteForm q;
    // Purchase orders have no cmb_kbgubun; its pointer stays null there and the fixed word is
    // used.
    q.kind = f.cmb_kbgubun ? f.cmb_kbgubun->currentText() : QStringLiteral("발주서");
    // Text that does not fit the pattern gives an invalid QDate, which is passed on as it is.
    q.date = QDate::fromString(f.dte_date->text(), QStringLiteral("yyyy-MM-dd"));
    q.recipient = f.edt_susin->text();
    q.reference = f.edt_reference->text();
    q.tel = f.edt_tel1->text();
    q.fax = f.edt_fax->text();
    q.cu_no = f.cu_no;
    q.cucode = f.cucode;
    q.TextAmt = f.TextAmt;
    q.total = f.ced_allgum->value();
    for (const QuoteLineRow &l : f.lines)
        q.lines.push_back({l.code, l.pummyung, l.gukuk, l.danwi, l.su, l.dan, l.gum, l.vat, l.sum, l.bigo});
    q.employee = f.edt_damdang->text();
    q.mobile = f.edt_handphon->text();
    q.email = f.edt_mail->text();
    const QLineEdit *memos[] = {f.edt_msg1, f.edt_msg2, f.edt_msg3, f.edt_msg4};
    for (int i = 0; i < 4; ++i)
        q.memo[i] = memos[i]->text();
    return q;
}

} // namespace

void registerQuoteEntryWindows()
{
    app::registerWindow(QStringLiteral("TEstimate_f"),
                        [](app::Tmain_f &m) { return new TEstimate_f(m.dataModule(), m.programFolder()); });
    app::registerWindow(QStringLiteral("TOrder_f"),
                        [](app::Tmain_f &m) { return new TOrder_f(m.dataModule(), m.programFolder()); });
    QuotePrintHooks &print = quotePrintHooks();
    print.available = [](const QString &className) { return app::isWindowRegistered(className); };
    print.open = [](QWidget *entry, const QString &className) {
        app::Tmain_f *m = app::programMainWindow();
        auto *form = qobject_cast<TQuoteEntry *>(entry);
        if (!m || !form)
            return;
        // Every class name other than TOrderPRT_frm is treated as an estimate.
        issueQuote(m->dataModule(), m->programFolder(),
                   className == QLatin1String("TOrderPRT_frm") ? QuoteList::Order : QuoteList::Estimate,
                   printedForm(*form), entry);
    };
}

} // namespace kovantu::quotes
