/*
 * Declares the register window for money books, the names by which its list columns are found, its
 * messages and the hook through which the import window is plugged in. The window's public fields
 * hold the state its slots share: the mode, the key of the chosen book and the values last read.
 * rowChosen sets them, ac_newExecute resets them for a new book, and the save and the deletion
 * rely on them.
 */
#pragma once

#include "app/formbinding.h"
#include "app/programfolder.h"
#include "app/registerwindow.h"
#include "platform/db/query.h"

#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>

// Only pointers and references to these types appear below, so declarations suffice and includers
// are spared the widget headers.
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;

// Windows of the book register that live elsewhere; each is left alone while unset.
struct BookWindowHooks {
    // An empty function counts as unset; the window tests it before calling.
    std::function<void(QWidget *parent)> booksImport; // TBooksImport_f
};
// Returns a reference, so a hook set through it is seen by later callers. It must be set before a
// TBooks_f is built, whose constructor decides whether the import entry is enabled.
BookWindowHooks &bookWindowHooks();

// The list's fields. The opening balance rides along hidden for the import layout.
inline const QString kBooksFieldNo = QStringLiteral("boGrid1TV1NO");
// Cells are looked up by these names and not by position, so constructor and slots must use the
// same constants.
inline const QString kBooksFieldCode = QStringLiteral("boGrid1TV1CODE");
inline const QString kBooksFieldName = QStringLiteral("boGrid1TV1NAME");
inline const QString kBooksFieldType = QStringLiteral("boGrid1TV1TYPE");
inline const QString kBooksFieldBalance = QStringLiteral("boGrid1TV1PRBALANCE");
inline const QString kBooksFieldMemo = QStringLiteral("boGrid1TV1MEMO");
inline const QString kBooksFieldOpening = QStringLiteral("boGrid1TV1BGBALANCE");

inline const QString kBooksListReadFailed = QStringLiteral("장부 목록을 읽지 못하였습니다.");
inline const QString kBooksReadFailed = QStringLiteral("선택한 장부를 읽지 못하였습니다.");
inline const QString kBooksCodesReadFailed =
    QStringLiteral("새 장부 코드를 제안하는 데 필요한 장부 코드를 읽지 못하였습니다.");
inline const QString kBooksNotice = QStringLiteral("주의!!! 기초잔액을 변경하면 현잔액도 함께 변경됩니다.");

// "장부 관리": the money-book register.
class TBooks_f : public RegisterWindow {
    Q_OBJECT
public:
    explicit TBooks_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(), QWidget *parent = nullptr);

    // ---- form fields
    QString InsEdtCheck = QStringLiteral("i");
    // Key of the chosen book; 0 while none is chosen or a new one is being entered.
    int no = 0;
    // Code of the chosen book as the list shows it; an edit that keeps it skips the duplicate
    // check.
    QString code;
    // Code and name as last read from the database; a difference at the save raises the rename
    // question.
    QString OldCode, OldName;
    // Record number of the chosen row in the list, -1 before the first choice.
    int ag_SelLine = -1;

    // ---- actions (the work actions: RegisterWindow)
    QAction *ac_help, *ac_print, *ac_excelscreen, *ac_excelexport, *ac_excelimport;
    QAction *ac_SettingSave, *ac_SettingOriginal, *ac_GridExpand, *ac_GridCollapse;

    // ---- controls
    QPushButton *btn_print, *btn_excel, *btn_ext, *btn_help;
    grid::Grid *boGrid1;
    QMenu *pm_grid;
    QLineEdit *edt_code, *edt_name, *edt_memo;
    QCheckBox *chb_fill;
    QDoubleSpinBox *ced_bgbalance;
    QComboBox *cmb_type;
    QLabel *lab_notice;

    void Comp_Clear() override;
    void ListBooks();
    void FindBooks();
    grid::RegisterLayout &listLayout();

public slots:
    void ac_newExecute() override;
    void ac_edtExecute() override;
    void ac_delExecute() override;
    void ac_savExecute() override;
    void rowChosen(int record) override;

protected:
    grid::Grid &registerList() override;
    int &selectedLine() override;
    // Reads by the field no, which must be set beforehand.
    std::optional<QSqlRecord> readStored() override;
    void refreshShownRow(bool appended) override;

private:
    void FormShow() override;
    // The condition is appended as it stands and brings its own " where"; an empty one lists the
    // whole register.
    void fillGrid(const QString &condition, const db::Params &params);
    void loadPanel(const QSqlRecord &rec);
    void runImportExport();

    // Remembers the values read, so that an edit writes only differences. It must be loaded before
    // an edit and cleared before a new book.
    FormBinding binding_;
};

} // namespace kovantu::app
