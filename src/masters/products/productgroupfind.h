#pragma once

#include "app/picking.h"
#include "app/programfolder.h"
#include "platform/db/query.h"

#include <QString>

namespace kovantu::app {

class Tdbmdl_f;

// "제품 대분류 찾기": the group picker of the product register. With the caller tag
// ProductGroupFindCaller "product" a choice writes the group's key into PbNo, its name (not
// its code) into edt_bunryu and focuses ced_inprice of the window registered as "TProduct_f".
class TProductGroupFind_f : public PickerDialog {
    Q_OBJECT
public:
    explicit TProductGroupFind_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(),
                                 QWidget *parent = nullptr);

    grid::Grid *pfGrid1;
    int pg_SelLine = -1;

    void acFindAllExecute() override;
    void acFiindPartExecute() override;

protected:
    void choose(int record) override;

private:
    void fill(const QString &condition, const db::Params &params);
};

// Sets the caller tag, runs the picker modally over parent with the typed text in its search box.
void runProductGroupFind(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent, const QString &typed);

// Installs the product register's two group hooks (productWindowHooks().groupRegister and
// groupFind) for windows opened over the data module and program folder given.
void installProductGroupHooks(Tdbmdl_f &dm, const ProgramFolder &folder);

} // namespace kovantu::app
