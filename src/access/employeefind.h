#pragma once

#include "app/picking.h"
#include "app/programfolder.h"

#include <QString>

namespace kovantu::app {

class Tdbmdl_f;

// The chosen employee as the list holds it.
struct EmployeePick {
    int da_no = 0;
    QString da_code, da_name, da_hand, da_email;
};

// The list's "프로그램권한" word: for origin "H", "권한 사용자" when the type is "U" and
// "최고 관리자" otherwise; empty for any other origin.
QString employeeRoleWord(const QString &belong, const QString &type);

// Writes the pick into the window named by the tag (a value of EmployeeFindCaller, Part of the
// picker protocol in picking.h). False when the tag names no window or the window is not
// open: nothing is written.
bool writeEmployeePick(const Tdbmdl_f &dm, const QString &tag, const EmployeePick &pick);

// "담당 사원 찾기": picks one in-service employee for the window its caller tag names. The
// opener may put a search text into edt_find before showing it.
class TEmployeeFind_f : public PickerDialog {
    Q_OBJECT
public:
    explicit TEmployeeFind_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(),
                             QWidget *parent = nullptr);

    grid::Grid *pfGrid1;
    int ps_SelLine = -1;

    void acFindAllExecute() override;
    void acFiindPartExecute() override;

    EmployeePick pickOf(int record) const;

protected:
    void choose(int record) override;

private:
    void fill(bool byName);
};

} // namespace kovantu::app
