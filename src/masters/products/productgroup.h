#pragma once

#include "app/formbinding.h"
#include "app/programfolder.h"
#include "app/registerwindow.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"

#include <QDialog>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

class Settings;
class Tdbmdl_f;

// ---------------------------------------------------------------- the group rules

inline const QString kProductGroupRequired = kRegisterRequired;
inline const QString kProductGroupDuplicateCode = kRegisterDuplicateCode;
inline const QString kProductGroupSaveFailed =
    QStringLiteral("품목 분류를 저장하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kProductGroupDeleteFailed =
    QStringLiteral("품목 분류를 삭제하지 못하여 모든 변경 내용을 취소하였습니다.");
// What a failed read could not get; the database's own text follows on a new line.
inline const QString kProductGroupListReadFailed = QStringLiteral("품목 분류 목록을 읽지 못하였습니다.");
inline const QString kProductGroupReadFailed = QStringLiteral("선택한 품목 분류를 읽지 못하였습니다.");
inline const QString kProductGroupCodesReadFailed =
    QStringLiteral("새 품목 분류 코드를 제안하는 데 필요한 코드를 읽지 못하였습니다.");

// Whether a group already holds the code as it would be stored: cut to 20 bytes first, so a
// long code that cuts to a taken one is found here and not by the unique index.
bool isProductGroupCodeTaken(db::Database &db, const QString &code);
// Whether a write failed on the unique index of pb_code (another computer took the code
// between the check and the write).
bool isDuplicateProductGroupCode(const db::DbError &error);
// Inserts a group with both texts cut to 20 bytes and returns the key of this very row.
// Runs inside the caller's transaction.
int insertProductGroup(db::Database &db, const QString &code, const QString &name);
// Writes the changed columns of group `no` (pb_code, pb_name; texts cut), only where each still
// holds what was read (db::StaleRecord otherwise). False when there was nothing to write. Runs
// inside the caller's transaction.
bool updateProductGroup(db::Database &db, int no, std::vector<db::ColumnChange> changes);
// Takes the group off its products (pr_pb_no 0) and deletes it; the number of products it
// had. Runs inside the caller's transaction.
int deleteProductGroup(db::Database &db, int no);
// " order by …" of a group list (no table alias) by the list order setting; empty otherwise.
QString productGroupListOrder(const Settings &settings);

// ---------------------------------------------------------------- the register

// "품목 분류 관리": the product group register.
class TProductGroup_f : public RegisterWindow {
    Q_OBJECT
public:
    explicit TProductGroup_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(),
                             QWidget *parent = nullptr);

    // ---- form fields
    QString InsEdtCheck = QStringLiteral("i");
    int no = 0;
    QString code;
    int pb_SelLine = -1;

    // ---- actions
    QAction *ac_help, *ac_print, *ac_excelscreen, *ac_excelexport, *ac_excelimport;

    // ---- controls (the work buttons and actions, the panel and the search box: RegisterWindow)
    QPushButton *btn_print, *btn_excel, *btn_ext;
    QPushButton *btn_help;
    grid::Grid *pbGrid1;
    QLineEdit *edt_code, *edt_name;
    QCheckBox *chb_fill;

    void Comp_Clear() override;
    void ListGroups();
    void FindGroups();

    // The two columns of the "가져오기용" workbook: one row per list row passing the filter, in
    // the list's order; `step` runs after each row.
    std::vector<std::pair<QString, QString>> importRows(const std::function<void()> &step = {}) const;

public slots:
    void ac_newExecute() override;
    void ac_edtExecute() override;
    void ac_delExecute() override;
    void ac_savExecute() override;
    void rowChosen(int record) override;

protected:
    grid::Grid &registerList() override;
    int &selectedLine() override;
    void refreshShownRow(bool appended) override;

private:
    void FormShow() override;
    void fillGrid(const QString &condition, const db::Params &params);
    std::optional<QSqlRecord> readStored() override;
    void runPrint();
    void runScreenExport();
    void runImportExport();

    FormBinding binding_;
};

// Writes the group import layout (코드, 분류명; codes as text cells). False with *error when the
// file cannot be written.
bool writeProductGroupImportWorkbook(const QString &path, const std::vector<std::pair<QString, QString>> &rows,
                                     QString *error = nullptr);

} // namespace kovantu::app
