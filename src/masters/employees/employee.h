#pragma once

#include "app/formbinding.h"
#include "app/programfolder.h"
#include "app/registerwindow.h"
#include "platform/db/query.h"

#include <QSqlRecord>
#include <QString>

#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;

// The list's fields.
inline const QString kEmployeeFieldCode = QStringLiteral("daGrid1TV1CODE");
inline const QString kEmployeeFieldName = QStringLiteral("daGrid1TV1NAME");
inline const QString kEmployeeFieldInout = QStringLiteral("daGrid1TV1INOUT");
inline const QString kEmployeeFieldBelong = QStringLiteral("daGrid1TV1BELONG");
inline const QString kEmployeeFieldType = QStringLiteral("daGrid1TV1TYPE");
inline const QString kEmployeeFieldTel = QStringLiteral("daGrid1TV1TEL");
inline const QString kEmployeeFieldHand = QStringLiteral("daGrid1TV1CELLPHONE");
inline const QString kEmployeeFieldEmail = QStringLiteral("daGrid1TV1EMAIL");
inline const QString kEmployeeFieldNo = QStringLiteral("daGrid1TV1NO");

inline const QString kEmployeeListReadFailed = QStringLiteral("사원 목록을 읽지 못하였습니다.");
inline const QString kEmployeeReadFailed = QStringLiteral("선택한 사원을 읽지 못하였습니다.");
inline const QString kEmployeeCodesReadFailed =
    QStringLiteral("새 사원 코드를 제안하는 데 필요한 사원 코드를 읽지 못하였습니다.");
inline const QString kEmployeeNoneChosen = QStringLiteral("재직/퇴사를 바꿀 사원을 목록에서 먼저 선택하세요.");
inline const QString kEmployeeNotice = QStringLiteral(
    "[주의]\n이 창에서 등록한 사원은 실적 관리용 사원으로, 프로그램에 로그인할 수 없습니다.\n"
    "로그인 계정(로그인 화면에서 만들어진 사원)만 로그인할 수 있으며 프로그램 권한을 받습니다.");

// "사원관리": the employee register.
class TEmployee_f : public RegisterWindow {
    Q_OBJECT
public:
    explicit TEmployee_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(), QWidget *parent = nullptr);

    // ---- form fields
    QString InsEdtCheck = QStringLiteral("i");
    int no = 0;
    QString code;
    QString OldCode, OldName;
    int da_SelLine = -1;

    // ---- actions (the work actions: RegisterWindow)
    QAction *ac_help, *ad_EmployeeMerge, *ac_Prt, *ac_ExcelScreen, *ac_excelexport, *ac_excelimport;
    QAction *ac_SettingSave, *ac_SettingOriginal, *ac_GridExpand, *ac_GridCollapse;

    // ---- controls
    QPushButton *btn_print, *btn_excel, *btn_ext, *btn_help, *btn_merge, *btn_inout;
    QRadioButton *rdo_in, *rdo_out, *rdo_inout;
    grid::Grid *daGrid1;
    QMenu *pm_grid;
    QLineEdit *edt_code, *edt_name, *edt_tel, *edt_hand, *edt_email;
    QCheckBox *chb_fill;
    QLabel *lab_notice;

    void Comp_Clear() override;
    // The list by the view; the search narrows it by the chosen field.
    void ListEmployees();
    void FindEmployees();
    grid::RegisterLayout &listLayout();

public slots:
    void ac_newExecute() override;
    void ac_edtExecute() override;
    void ac_delExecute() override;
    void ac_savExecute() override;
    void rowChosen(int record) override;
    void btn_inoutClick();

protected:
    grid::Grid &registerList() override;
    int &selectedLine() override;
    std::optional<QSqlRecord> readStored() override;
    void refreshShownRow(bool appended) override;

private:
    void FormShow() override;
    void fillGrid(const QString &condition, const db::Params &params);
    void loadPanel(const QSqlRecord &rec);
    void openMerge();
    void runImportExport();
    void runImport();
    // After a window that may have removed the loaded employee: the list by the view, and an
    // empty panel when he is gone.
    void afterOtherWindow();

    FormBinding binding_;
    // The employee 재직/퇴사 acts on: the one last read by a click, and his da_inout as read.
    int loadedNo_ = 0;
    QString loadedInout_;
};

} // namespace kovantu::app
