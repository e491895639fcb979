#pragma once

#include "app/programfolder.h"
#include "books/bookrecord.h"
#include "cashbook/cashrules.h"
#include "cashbook/expense.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QAction;
class QToolButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

class AmountBox;
class Tdbmdl_f;
class Tmain_f;
class TpublicDate2_f;

// "입출금 장부": every money book, the chosen book's movements with the balance after each row,
// its totals, the entry of income, expense and transfers, and a panel to keep books.
class TExpenseManagement_f : public QWidget, public CashBookHost {
    Q_OBJECT
public:
    // today: the main window's nowdate; main: for print and export (none in some tests).
    TExpenseManagement_f(Tdbmdl_f &dm, const ProgramFolder &folder, const QDate &today, Tmain_f *main = nullptr,
                         QWidget *parent = nullptr);

    int bo_no = 0;
    QString bo_code;
    int bo_SelLine = -1;
    int bo2_SelLine = -1;
    int SelectNO = 0;
    double LastBalance = 0;
    QString gerae;
    QString click;
    QString InputCheck;
    cashbook::CashBook book; // the last rebuild's rows with their balances

    grid::Grid *boGrid1, *boGrid2, *sumGrid1;
    QLineEdit *edt_find, *edt_name, *edt_code, *edt_memo;
    QComboBox *cmb_find, *cmb_type;
    QCheckBox *chb_fill;
    AmountBox *ced_bgbalance;
    QDateEdit *startdate, *enddate;
    QPushButton *btn_find, *btn_all, *btn_view, *btn_date, *btn_findpanel;
    TpublicDate2_f *publicDate2_f1;
    QAction *ac_suip, *ac_jichul, *ac_edt, *ac_del, *ac_print, *ac_excel, *ac_ext, *ac_findpanel;
    QAction *ac_bo_new, *ac_bo_edt, *ac_bo_sav, *ac_bo_cnc;
    QAction *ac_SettingSave1, *ac_SettingOriginal1, *ac_SettingSave2, *ac_SettingOriginal2;
    QAction *Use10_1_2, *Use10_1_3, *Use10_1_4; // help pages; the first is the Help button's own
    QToolButton *btn_help;

    // False when the book could not be read: the failure is said and the window shows what it
    // showed before.
    bool WriteContentsToGrid();
    // search: by edt_find; choose: the first row becomes the chosen book (not on opening).
    void LoadBooks(bool search, bool choose = true);
    void ClearBookPanel();
    void bookChosen(bool enter);
    void entrySelected(int record);
    void SumScreenRows();
    // 수입 (side "I") and 지출 ("J").
    void newEntry(const QString &side);
    void ac_edtExecute();
    void ac_delExecute();
    void ac_printExecute();
    // The print's page header ("<book> 장부") and its report title ("조회 기간 : a ~ b").
    QString printTitle() const;
    QString printPeriod() const;
    void ac_excelExecute();
    void ac_bo_newExecute();
    void ac_bo_edtExecute();
    void ac_bo_savExecute();
    void ac_bo_cncExecute();

    // The totals grid's cell: row 0 입금, 1 출금; column 1 금일 … 4 화면 계.
    double totalAt(int row, int column) const;

    // Runs the entry dialog; tests put their own runner in to drive it.
    std::function<void(TExpense_f &)> runEntry = [](TExpense_f &d) { d.exec(); };

    // CashBookHost
    Book chosenBook() const override;
    QString entrySide() const override { return gerae; }
    void setEntrySide(const QString &side) override { gerae = side; }
    QString openMode() const override { return click; }
    int selectedEntryKey() const override;
    void entryWritten() override;

private:
    void buildUi();
    void openEntry();
    // After a write: the entries read again and the chosen book's 현잔액 shown; false, with the
    // failure said, when they could not be read.
    bool showWritten();
    void zeroTotals();
    void bookRowText(int record, int no, const BookValues &b, double prbalance);
    int bookRecordOf(int no) const;
    bool checked(const QString &right);
    void layoutMenu(grid::Grid *grid, const QString &file, QAction *&save, QAction *&remove);

    Tdbmdl_f &dm_;
    ProgramFolder folder_;
    QDate today_;
    Tmain_f *main_;
    BookValues loaded_; // the chosen book as read, for the panel's update
};

} // namespace kovantu::app
