#include "books/windows.h"

#include "app/main.h"
#include "app/mainmenu.h"
#include "books/accounttitle.h"
#include "books/accounttitleimport.h"
#include "books/books.h"
#include "books/booksfind.h"
#include "books/booksimport.h"
#include "masters/customers/customer.h"

namespace kovantu::app {

BookWindowHooks &bookWindowHooks()
{
    static BookWindowHooks hooks;
    return hooks;
}

void registerBookWindows()
{
    // The menu item MBooks (its right checked by the menu).
    registerWindow(QStringLiteral("TBooks_f"),
                   [](Tmain_f &m) { return new TBooks_f(m.dataModule(), m.programFolder()); });
    // The customer register's button beside its main book opens it without a rights check.
    customerWindowHooks().booksRegister = [](QWidget *parent) {
        Tmain_f *m = programMainWindow();
        if (!m)
            return;
        TBooks_f window(m->dataModule(), m->programFolder(), parent);
        window.exec();
    };
    // The customer register's book box.
    customerWindowHooks().booksFind = [](QWidget *parent, const QString &typed) {
        if (Tmain_f *m = programMainWindow())
            runBooksFind(m->dataModule(), m->programFolder(), parent, typed);
    };
    // The menu item MAccountTitle (its right checked by the menu).
    registerWindow(QStringLiteral("TAccountTitle_f"),
                   [](Tmain_f &m) { return new TAccountTitle_f(m.dataModule(), m.programFolder()); });
    // "가져오기" of the two registers.
    bookWindowHooks().booksImport = [](QWidget *parent) {
        if (Tmain_f *m = programMainWindow()) {
            TBooksImport_f window(m->dataModule(), m->programFolder(), parent);
            window.exec();
        }
    };
    accountTitleImportWindow() = [](QWidget *parent) {
        if (Tmain_f *m = programMainWindow()) {
            TAccountTitleImport_f window(m->dataModule(), m->programFolder(), parent);
            window.exec();
        }
    };
}

} // namespace kovantu::app
