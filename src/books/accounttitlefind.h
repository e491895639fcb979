#pragma once

#include "app/picking.h"
#include "app/programfolder.h"
#include "platform/db/query.h"

#include <QString>

class QComboBox;

namespace kovantu::app {

class Tdbmdl_f;

// "금전출납 항목 찾기": the income/expense title picker of the cash-book entry (TExpense_f). The
// built-in titles 1 to 4 belong to the deal rows and are never offered.
class TAccountTitleFind_f : public PickerDialog {
    Q_OBJECT
public:
    explicit TAccountTitleFind_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(),
                                 QWidget *parent = nullptr);

    QComboBox *cmb_find; // "항목으로", "코드로"
    grid::Grid *afGrid1;
    int ac_SelLine = -1;

    void acFindAllExecute() override;
    void acFiindPartExecute() override;

protected:
    void prepareShow() override;
    void choose(int record) override;

private:
    void fill(const QString &condition, const db::Params &params);
};

// Runs the picker modally over parent with the typed text in its search box.
void runAccountTitleFind(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent, const QString &typed);

} // namespace kovantu::app
