#pragma once

#include "app/picking.h"
#include "app/programfolder.h"
#include "platform/db/query.h"

#include <QString>

class QComboBox;

namespace kovantu::app {

class Tdbmdl_f;

// "장부 찾기": the money-book picker. The opener sets BooksFindCaller; a choice writes the book
// into the window the tag names: "Expense" and "Expense_link" the cash-book entry (TExpense_f),
// "customer" the customer register (Tcustomer_f), "Deal" the deal entry (TDeal_f). Any other
// tag closes the picker without writing.
class TBooksFind_f : public PickerDialog {
    Q_OBJECT
public:
    explicit TBooksFind_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(), QWidget *parent = nullptr);

    QComboBox *cmb_find; // "장부명으로", "코드로"
    grid::Grid *bfGrid1;
    int bo_SelLine = -1;

    void acFindAllExecute() override;
    void acFiindPartExecute() override;

protected:
    void prepareShow() override;
    void choose(int record) override;

private:
    void fill(const QString &condition, const db::Params &params);
};

// Runs the picker modally over parent with the typed text in its search box; the opener has set
// BooksFindCaller.
void runBooksFind(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent, const QString &typed);

// Installs the customer register's book picker (customerWindowHooks().booksFind) for windows
// opened over the data module and program folder given.
void installBookPickerHooks(Tdbmdl_f &dm, const ProgramFolder &folder);

} // namespace kovantu::app
