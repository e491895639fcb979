#pragma once

#include "app/picking.h"
#include "app/programfolder.h"
#include "cashbook/cashrules.h"

#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kovantu::grid {
class Grid;
}

namespace kovantu::app {

class AmountBox;
class Tdbmdl_f;

// What the entry dialog reads from and writes back into the cash book that opened it.
class CashBookHost {
public:
    virtual ~CashBookHost() = default;
    // The chosen book as stored: its key, code, name, type caption (as the books list shows it),
    // present balance and memo. Key 0 when none is chosen.
    struct Book {
        int no = 0;
        QString code, name, type, memo;
        double prbalance = 0;
    };
    virtual Book chosenBook() const = 0;
    virtual QString entrySide() const = 0;          // gerae
    virtual void setEntrySide(const QString &side) = 0;
    virtual QString openMode() const = 0;           // click
    virtual int selectedEntryKey() const = 0;
    // After a committed 완료닫기: the entries rebuilt and the chosen book's 현잔액 shown.
    virtual void entryWritten() = 0;
};

// "입출금 작성": one cash-book entry of one book on one date, its lines of income or expense
// (금전출납) and transfers to other books (금전이체).
class TExpense_f : public QDialog, public PickTarget {
    Q_OBJECT
public:
    TExpense_f(Tdbmdl_f &dm, const ProgramFolder &folder, CashBookHost &host, QWidget *parent = nullptr);
    ~TExpense_f() override;

    QString InputCheck = QStringLiteral("ins");
    QString EditCheck = QStringLiteral("no");
    QString ContentInputCheck = QStringLiteral("ins");
    int DelLine = -1;
    int skey = 0;
    int BookNo = 0;
    int LinkedBookNO = 0;
    QString LinkedBookType;
    int AccountNo = 0;
    QString gerae = QStringLiteral("J");

    QLineEdit *dte_date, *edt_week, *edt_name, *edt_code, *edt_booktype, *edt_prbalance, *edt_memo;
    QLineEdit *edt_bocode, *edt_account;
    QComboBox *cmb_gubun;
    AmountBox *ced_won;
    QPlainTextEdit *edt_jukyo;
    QLabel *lab_gerae;
    grid::Grid *dwGrid1;
    QAction *ac_add, *ac_edt, *ac_del, *ac_sav, *ac_cns, *ac_close, *ac_continue, *ac_ext;

    void FormShow();
    void ac_savExecute();
    void ac_delExecute();
    void ac_addExecute();
    void ac_edtExecute();
    // True when the entry was written (or there was nothing to write).
    bool ac_extExecute();
    bool ac_continueExecute();
    void lineClicked(int record);
    void gubunChanged(int index);
    void pickForLine(bool byEnter);
    void pickBook();

    // The lines as the grid holds them, and the entry as it would be written.
    std::vector<cashbook::CashLine> lines() const;
    cashbook::CashEntry entry() const;
    // The date box's text, empty when it holds no whole day.
    QString dateText() const;

    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &) override {}

private:
    void clearInputs();
    void reset();
    void showWeekday();
    bool completionChecks();
    bool writeEntry();
    void setLines(const std::vector<cashbook::CashLine> &lines);

    Tdbmdl_f &dm_;
    ProgramFolder folder_;
    CashBookHost &host_;
};

} // namespace kovantu::app
