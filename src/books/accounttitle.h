#pragma once

#include "app/formbinding.h"
#include "app/programfolder.h"
#include "app/registerwindow.h"

#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;

// What a failed read could not get; the database's own text follows on a new line.
inline const QString kAccountTitleListReadFailed = QStringLiteral("금전출납 항목 목록을 읽지 못하였습니다.");
inline const QString kAccountTitleReadFailed = QStringLiteral("선택한 금전출납 항목을 읽지 못하였습니다.");
inline const QString kAccountTitleCodesReadFailed =
    QStringLiteral("새 금전출납 항목 코드를 제안하는 데 필요한 코드를 읽지 못하였습니다.");

// The title import window, opened modally over the register; unset, "가져오기" stays off.
std::function<void(QWidget *parent)> &accountTitleImportWindow();

// One row of the "가져오기용" workbook.
struct AccountTitleExportRow {
    QString code;
    QString name;
    double won = 0;
};

// Writes the title import layout (코드, 항목, 기초금액; codes as text cells, amounts as numbers).
// False with *error when the file cannot be written.
bool writeAccountTitleImportWorkbook(const QString &path, const std::vector<AccountTitleExportRow> &rows,
                                     QString *error = nullptr);

// "금전출납 항목 관리": the income/expense title register.
class TAccountTitle_f : public RegisterWindow {
    Q_OBJECT
public:
    explicit TAccountTitle_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(),
                             QWidget *parent = nullptr);

    // ---- form fields
    QString InsEdtCheck = QStringLiteral("i");
    int no = 0;
    QString code;
    int ac_SelLine = -1;

    // ---- actions (the work actions: RegisterWindow)
    QAction *ac_help, *ac_print, *ac_excelscreen, *ac_excelexport, *ac_excelimport, *ac_SettingSave,
        *ac_SettingOriginal;

    // ---- controls (the work buttons, the panel and the search box: RegisterWindow)
    QPushButton *btn_print, *btn_excel, *btn_ext, *btn_help;
    grid::Grid *acGrid1;
    QMenu *pm_grid;
    QLineEdit *edt_code, *edt_gwamok;
    QCheckBox *chb_fill;
    QDoubleSpinBox *ced_won;

    void Comp_Clear() override;
    void ListTitles();
    void FindTitles();

    // The "가져오기용" rows: one per list row passing the filter, in the list's order; `step`
    // runs after each row.
    std::vector<AccountTitleExportRow> importRows(const std::function<void()> &step = {}) const;
    QString layoutPath() const;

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
    grid::RegisterLayout &listLayout();
    // The built-in titles refuse before any right is asked.
    bool refuseBuiltIn(const QString &message);
    void runImportExport();

    FormBinding binding_;
};

} // namespace kovantu::app
