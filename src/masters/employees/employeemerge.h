#pragma once

#include "app/picking.h"
#include "app/programfolder.h"
#include "platform/db/database.h"

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kovantu::app {

class Tdbmdl_f;

inline const QString kEmployeeMergeNotChosen = QStringLiteral("병합될 사원들을 선택한뒤 작업을 진행하세요.");
inline const QString kEmployeeMergeSame =
    QStringLiteral("병합되어 삭제될 사원과 남겨질 사원이 같습니다. 서로 다른 사원을 선택하세요.");
inline const QString kEmployeeMergeDeleteGone = QStringLiteral(
    "병합 후 삭제될 사원이 다른 곳에서 이미 삭제되어 병합하지 않았습니다. 사원을 다시 선택하세요.");
inline const QString kEmployeeMergeRemainGone = QStringLiteral(
    "병합되어 남겨질 사원이 다른 곳에서 이미 삭제되어 병합하지 않았습니다. 사원을 다시 선택하세요.");
inline const QString kEmployeeMergeQuestion = QStringLiteral("선택한 사원으로 병합을 진행 하시겠습니까?");
inline const QString kEmployeeMergeDone = QStringLiteral("사원 병합을 완료 하였습니다.");
inline const QString kEmployeeMergeFailed = QStringLiteral("사원 병합에 실패 하였습니다.");

// The statements a merge or a delete through the dialog runs, for a progress gauge.
inline constexpr int kEmployeeRewriteSteps = 10;

// The merge: every deal header, goods line, cash row, estimate and order of `from` moves to
// `into` with into's code and name as stored; the trash rows lose the key and keep their copies;
// the customers in charge move to `into`; `from` is deleted. Refused with a UserError, inside the
// transaction and before any write: one employee on both sides, either side gone, `from` the
// only top administrator who can sign in. Joins the caller's transaction (or runs as its own);
// a database error throws DbError after rolling back. `step` runs after each statement.
void MergeEmployee(db::Database &db, int from, int into, const std::function<void()> &step = {});
// The delete that keeps the deals: every reference to `no` becomes 0 (copies of code and name
// stay), customers in charge get none, then the row is deleted. The only top administrator who
// can sign in is refused with a UserError. Same transaction rule.
void DeleteEmployeeKeepingDeals(db::Database &db, int no, const std::function<void()> &step = {});

// "사원 병합": the employee on the left is merged into the one on the right and deleted. Both
// sides are chosen only through the employee picker (callers "EmployeeMergeD" and
// "EmployeeMergeR"), which finds this window as "TEmployeeMerge_f".
class TEmployeeMerge_f : public QDialog, public PickTarget {
    Q_OBJECT
public:
    explicit TEmployeeMerge_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(),
                              QWidget *parent = nullptr);
    ~TEmployeeMerge_f() override;

    int NoDelete = 0; // da_no of the employee merged away, 0 none chosen
    int NoRemain = 0; // da_no of the employee who remains, 0 none chosen

    QLineEdit *edt_dcode, *edt_dname, *edt_rcode, *edt_rname;
    QAction *ac_right, *ac_ext, *ac_dfind, *ac_rfind;
    QPushButton *btn_right, *btn_ext;
    QLabel *lab_title;

    // PickTarget: "NoDelete" and "NoRemain".
    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &name) override;

signals:
    // Any close (닫기, Esc, the title bar's box): the register reads its list again.
    void closing();

public slots:
    void ac_rightExecute();
    void ac_extExecute();
    void edt_dnamePropertiesButtonClick();
    void edt_rnamePropertiesButtonClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void clearPanels();
    void openFinder(const QString &caller, const QString &typed);

    Tdbmdl_f &dm_;
    ProgramFolder folder_;
};

// "사원 삭제": shown before deleting an employee who has deal headers. "병합" opens the merge
// and closes the dialog after it; "삭제" deletes in one transaction (DeleteEmployeeKeepingDeals)
// and emits employeeDeleted; a failure is rolled back and said, and the dialog closes with the
// employee unchanged.
class TEmployeeDeleteMSG_f : public QDialog {
    Q_OBJECT
public:
    TEmployeeDeleteMSG_f(Tdbmdl_f &dm, const ProgramFolder &folder, int no, QWidget *parent = nullptr);

    int no;

    QAction *ac_merge, *ac_person, *ac_cnc;
    QPushButton *btn_merge, *btn_person, *btn_cnc;

signals:
    void employeeDeleted(int no);
    // The merge window was closed: the register's list may have changed.
    void mergeClosed();

public slots:
    void ac_mergeExecute();
    void ac_personExecute();
    void ac_cncExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Tdbmdl_f &dm_;
    ProgramFolder folder_;
};

} // namespace kovantu::app
