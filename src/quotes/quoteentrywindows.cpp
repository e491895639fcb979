#include "quotes/quoteentrywindows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "quotes/quoteentry.h"

#include <QDialog>

#include <memory>

namespace kovantu::quotes {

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
        if (!m)
            return;
        std::unique_ptr<QWidget> window(app::createRegisteredWindow(className, *m));
        if (auto *dialog = qobject_cast<QDialog *>(window.get())) {
            dialog->setParent(entry, dialog->windowFlags() | Qt::Dialog);
            dialog->exec();
        }
    };
}

} // namespace kovantu::quotes
