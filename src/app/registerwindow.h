#pragma once

#include "app/programfolder.h"
#include "app/registertexts.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/gridmodel.h"

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QEvent;
class QGroupBox;
class QLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kovantu::db {
class DbError;
}

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class FormBinding;
class Tdbmdl_f;
struct CodeTable;

// What could not be read, then the database's own words on a line of their own.
void showReadFailure(QWidget *parent, const QString &what, const db::DbError &e);

// Whether the event is a press of Return or Enter.
bool isEnterPress(const QEvent *event);

// An action of `window`; with keys it is a shortcut of the whole window.
QAction *windowAction(QWidget *window, const char *name, const char *text, const QList<QKeySequence> &keys = {});

// The bold title "lab_title" at a window's top left.
QLabel *titleLabel(QWidget *window, const QString &text);

// "찾기": the search text, its modes, 찾기 (also Enter in the text) and 모두, owned by `owner`.
struct SearchBox {
    QGroupBox *box;
    QLineEdit *text;
    QComboBox *modes;
    QPushButton *find, *all;
};
SearchBox makeSearchBox(QWidget *owner, const QStringList &modes, const std::function<void()> &find,
                        const std::function<void()> &all);

// A window set up by its first show (FormShow); showing it again keeps what it holds.
class FirstShowDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    virtual void FormShow() = 0;
    void showEvent(QShowEvent *event) override;

private:
    bool shown_ = false;
};

// What every register window (a list, an edit panel beside it, the work buttons) shares. The
// register makes the controls under these names; the list and its chosen row are its own.
class RegisterWindow : public FirstShowDialog {
    Q_OBJECT
public:
    QAction *ac_new = nullptr, *ac_edt = nullptr, *ac_del = nullptr, *ac_sav = nullptr, *ac_cnc = nullptr,
            *ac_ext = nullptr;
    QLabel *lab_title = nullptr;
    QPushButton *btn_new = nullptr, *btn_edt = nullptr, *btn_del = nullptr, *btn_sav = nullptr,
                *btn_cnc = nullptr;
    QWidget *pnl_edit = nullptr;
    QLineEdit *edt_find = nullptr;
    QComboBox *cmb_find = nullptr;
    QPushButton *btn_find = nullptr, *btn_all = nullptr;

    void Comp_Enabled_True();
    void Comp_Enabled_False();
    virtual void Comp_Clear() = 0;
    // The four button states: as opened, typing a new record, editing one, one chosen.
    void Res_Work_Btn();
    void Ins_Work_Btn();
    void Edt_Work_Btn();
    void Sel_Work_Btn();

public slots:
    virtual void ac_newExecute() = 0;
    virtual void ac_edtExecute() = 0;
    virtual void ac_delExecute() = 0;
    virtual void ac_savExecute() = 0;
    void ac_cncExecute();
    // A click on a list row: its record into the panel, locked.
    virtual void rowChosen(int record) = 0;

protected:
    RegisterWindow(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent);
    ~RegisterWindow() override;

    // The pickers find the open register as `className` until it closes.
    void becomePickWindow(const QString &className);
    // The list's saved layout in `path`, made on first use.
    grid::RegisterLayout &savedLayout(const QString &path);

    virtual grid::Grid &registerList() = 0;
    // The list row of the record in the panel (cu_SelLine, …); -1 for none.
    virtual int &selectedLine() = 0;
    // The record `no` as stored, with what its panel shows beside it; none when it is gone.
    // Throws db::DbError.
    virtual std::optional<QSqlRecord> readStored() = 0;
    // Reads the record again into the panel and its list row (appended for a new one).
    virtual void refreshShownRow(bool appended) = 0;
    // The first record `sql` reads; none when it reads none. Throws db::DbError.
    std::optional<QSqlRecord> readFirst(const QString &sql, const db::Params &params);
    // readStored, a failure shown with `failed` (then none).
    std::optional<QSqlRecord> readStoredOrShow(const QString &failed);

    // An action of the window; with keys it is a shortcut of the whole window.
    QAction *makeAction(const char *name, const char *text, const QList<QKeySequence> &keys = {});
    // The bold title at the window's top left, as lab_title.
    QLabel *makeTitle(const QString &text);
    // The title strip: the title, then 출력, 엑셀 (내보내기 화면 and 가져오기용, 가져오기) and 닫기.
    QLayout *makeTitleStrip(const QString &title, QAction *print, QAction *screen, QAction *importSheet,
                            QAction *import, const QString &excelTip, const QString &closeTip,
                            QPushButton *&printButton, QPushButton *&excelButton, QPushButton *&closeButton);
    // "찾기": the search box and its modes, 찾기 (also Enter in the box) and 모두.
    QGroupBox *makeSearchBox(const QStringList &modes, const std::function<void()> &find,
                             const std::function<void()> &all);
    // The read-only list (objectName, its view objectName + "TV1"): a click chooses the row, a
    // double click edits it.
    grid::Grid *makeList(std::vector<grid::GridColumn> columns, const QString &objectName);
    // The list's context menu pm_grid: its layout's save and remove, the groups' expand and
    // collapse, then the work actions.
    QMenu *makeListMenu(QAction *save, QAction *remove, QAction *expand, QAction *collapse,
                        const std::function<grid::RegisterLayout &()> &layout);
    // 신규 to 도움말 down the right-hand side, the tool tips naming what the register holds.
    QVBoxLayout *makeWorkButtons(QAction *help, QPushButton *&helpButton, const QString &what);
    // The title, the search box, then the list and pnl_edit side by side beside the buttons.
    void layOutRegister(QLayout *title, QWidget *find, QWidget *list, const QList<int> &sizes, QLayout *side);
    // The work actions onto their slots; 닫기 closes.
    void connectWorkActions();

    // Whether the signed-in employee holds the right; a refusal is shown.
    bool gate(const QString &right);
    // After a committed write: the stored record in the panel and its row, the panel locked.
    void showSaved(bool appended);
    // Whether the panel may be saved as it stands: every box of a new record, the changed boxes
    // of an edit, as the binding's values() and changes() refuse them; a refusal is shown. Called
    // before the save's questions, so none is asked of a save that will be refused.
    bool panelSaveable(const FormBinding &binding, bool insert);
    // Writes the panel in one transaction (`write` answers a new record's key, stored in `key`),
    // then showSaved. A record changed or deleted elsewhere meanwhile is shown as such; another
    // failure goes to `failed` and the panel stays as typed.
    void saveRecord(bool insert, int &key, const std::function<int()> &write,
                    const std::function<void(const db::DbError &)> &failed);
    // The save failure `text`, for saveRecord.
    std::function<void(const db::DbError &)> warnSaveFailed(const QString &text);
    // A write found the record changed or deleted by another computer meanwhile.
    void showStaleRecord(bool deleted);
    // The record is gone: its row leaves the list, the panel empties.
    void afterDelete();
    // Asks, then deletes in one transaction; false when the user declined or the write failed
    // (`failed` is shown and nothing changes).
    bool confirmDelete(const std::function<void()> &remove, const QString &failed);

    // What each list column shows of a read, its columns looked up once by `columnsOf`, every
    // cell then by index; the same for the list and for the record read again after a save.
    using ListColumns = std::function<std::vector<grid::ReadColumn>(const db::RowSet &)>;
    // The list's rows read by `sql` through the row reader; the list keeps the read and makes a
    // cell when it shows it. A failed read is shown with `failed` and the list stays as it was.
    void fillListFrom(const QString &sql, const db::Params &params, const ListColumns &columnsOf,
                      const QString &failed);
    // The list row of one record read by Qt's driver (the panel's read), by the same columns.
    static grid::Record listRow(const ListColumns &columnsOf, const QSqlRecord &record);
    // The search box's text in the column of the chosen mode: the condition and its parameter.
    QString searchCondition(const QStringList &modeColumns) const;
    db::Params searchParams() const;
    // The record as stored into the panel by `load`, nothing when it is gone; false when the read
    // failed (shown with `failed`).
    bool loadStored(const std::function<void(const QSqlRecord &)> &load, const QString &failed);
    // The list's rows in one go, the cursor on the last shown row.
    void fillList(std::vector<grid::Record> rows);
    void focusLastShown();
    // The row of the record just read: appended and focused, or replacing the chosen row.
    // False when neither (no chosen row).
    bool placeShownRow(const grid::Record &row, bool appended);
    // The code proposal of a new record from the focused row's code; a failed read is shown.
    void proposeCode(const CodeTable &table, const QString &codeField, QLineEdit *box, bool fill,
                     const QString &readFailed);

    // 출력, 화면 and 가져오기용, each behind the print right. The workbook is written by `write`
    // to the path the user chose; a false answer with its error is shown.
    void printList(const QString &right, const QString &title);
    void exportScreen(const QString &right, const QString &fileName);
    void saveImportWorkbook(const QString &fileName,
                            const std::function<bool(const QString &path, QString *error)> &write);

    // The methods a picker may call by name; false for another name.
    bool callRegisterMethod(const QString &name);

    // Enter moves through the panel's boxes; in enterSaves_ it goes to 저장.
    bool eventFilter(QObject *watched, QEvent *event) override;
    QWidget *enterSaves_ = nullptr;

    Tdbmdl_f &dm_;
    ProgramFolder folder_;

private:
    void setButtons(bool neu, bool edt, bool sav, bool del, bool panel);

    QString pickClass_;
    grid::RegisterLayout *layout_ = nullptr;
};

} // namespace kovantu::app
