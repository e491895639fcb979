#pragma once

#include "app/programfolder.h"
#include "app/registerwindow.h"
#include "platform/db/database.h"

#include <QHash>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class RightsPanel;
class Tdbmdl_f;

inline const QString kRightsSaved = QStringLiteral(
    "권한 변경 완료 하였습니다. 프로그램에 새로 로그인 하시면 변경된 권한이 적용됩니다.");
inline const QString kRightsSaveFailed =
    QStringLiteral("권한을 저장하지 못하여 변경된 내용이 없습니다.");
inline const QString kRightsListReadFailed = QStringLiteral("사원 목록을 읽지 못하였습니다.");
inline const QString kRightsRowReadFailed = QStringLiteral("선택한 사원의 권한을 읽지 못하였습니다.");

// The list's fields; "no" is the hidden key.
inline const QString kRightsFieldCode = QStringLiteral("da_code");
inline const QString kRightsFieldName = QStringLiteral("da_name");
inline const QString kRightsFieldInout = QStringLiteral("da_inout");
inline const QString kRightsFieldType = QStringLiteral("da_type");
inline const QString kRightsFieldHand = QStringLiteral("da_hand");
inline const QString kRightsFieldNo = QStringLiteral("no");

// "최고 관리자" / "권한 사용자" as the list shows a role; any other value as it is.
QString roleListText(const QString &role);

// The role and the 74 right columns of one employee in one statement and one transaction.
// False when no row has that key (nothing written). Throws DbError after rolling back, and
// UserError when a role other than "A" would leave no top administrator who can sign in.
bool saveEmployeeRights(db::Database &db, int daNo, const QString &role, const QHash<QString, QString> &rights);

// "사원 권한 관리": a top administrator sets the role and rights of the approved, in-service
// login accounts.
class TEmployeeAuthorize_f : public FirstShowDialog {
    Q_OBJECT
public:
    explicit TEmployeeAuthorize_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(),
                                  QWidget *parent = nullptr);

    int no = 0;          // da_no of the employee the panel shows, 0 until a row is clicked
    int da_SelLine = -1; // the clicked list record

    QAction *ac_sav, *ac_ext, *ac_help;
    QAction *ac_SettingSave, *ac_SettingOriginal, *ac_GridExpand, *ac_GridCollapse;
    QLabel *lab_title;
    QPushButton *btn_help, *btn_ext, *btn_sav;
    QLineEdit *edt_find;
    QComboBox *cmb_find;
    QPushButton *btn_find, *btn_all;
    grid::Grid *daGrid1;
    QMenu *pm_grid;
    RightsPanel *pnl_rights;

    void CompClear();
    // The whole list ("모두") and the list narrowed by the search box ("찾기").
    void ListEmployees();
    void FindEmployees();
    grid::RegisterLayout &listLayout();

public slots:
    void daGrid1Click(int record);
    void ac_savExecute();

protected:
    void FormShow() override;

private:
    void fillGrid(const QString &condition, const db::Params &params);

    Tdbmdl_f &dm_;
    ProgramFolder folder_;
    grid::RegisterLayout *layout_ = nullptr;
};

} // namespace kovantu::app
