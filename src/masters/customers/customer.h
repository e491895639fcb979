#pragma once

#include "masters/customers/customerfind.h"
#include "app/formbinding.h"
#include "app/programfolder.h"
#include "app/registerwindow.h"
#include "platform/db/query.h"

#include <QDialog>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
}

namespace kovantu::app {

class Tdbmdl_f;

// Windows the register opens that live elsewhere; each is left alone while unset.
struct CustomerWindowHooks {
    std::function<void(QWidget *parent)> addressSearch;    // Tpost_f, tag "1" already set
    std::function<void(QWidget *parent)> employeeRegister; // TEmployee_f
    std::function<void(QWidget *parent)> booksRegister;    // TBooks_f
    std::function<void(QWidget *parent, const QString &typed)> booksFind; // TBooksFind_f, tag set
    std::function<void(QWidget *parent)> customerImport;   // Tcustomer_import_f
};
CustomerWindowHooks &customerWindowHooks();

// The sentences shown when a write of the register failed and was rolled back.
inline const QString kCustomerSaveFailed =
    QStringLiteral("거래처를 저장하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kCustomerToggleFailed =
    QStringLiteral("거래처의 거래중/거래정리 분류를 바꾸지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kCustomerNoneChosen =
    QStringLiteral("거래중/거래정리로 분류할 거래처를 목록에서 먼저 선택하세요.");
inline const QString kCustomerRequired = kRegisterRequired;
inline const QString kCustomerDuplicateCode = kRegisterDuplicateCode;

// What a failed read could not get; the database's own text follows on a new line.
inline const QString kCustomerListReadFailed = QStringLiteral("거래처 목록을 읽지 못하였습니다.");
inline const QString kCustomerReadFailed = QStringLiteral("선택한 거래처를 읽지 못하였습니다.");
inline const QString kCustomerCodesReadFailed =
    QStringLiteral("새 거래처 코드를 제안하는 데 필요한 거래처 코드를 읽지 못하였습니다.");
inline const QString kCustomerRereadFailed =
    QStringLiteral("거래처는 저장하였으나 저장한 내용을 다시 읽지 못하였습니다.");
inline const QString kCustomerDealsReadFailed =
    QStringLiteral("이 거래처에 거래 내역이 있는지 읽지 못하였습니다.");

// "거래처 관리": the customer register. Registers itself for the pickers as "Tcustomer_f".
class Tcustomer_f : public RegisterWindow, public PickTarget {
    Q_OBJECT
public:
    explicit Tcustomer_f(Tdbmdl_f &dm, const ProgramFolder &folder = ProgramFolder(),
                         QWidget *parent = nullptr);

    // ---- form fields
    QString InsEdtCheck = QStringLiteral("i");
    int no = 0;
    QString code;
    int cu_SelLine = -1;
    int DaNo = 0;
    int DaOldNo = 0;
    int BoNO = 0;
    QString OldCode, OldNick;

    // ---- actions
    QAction *ac_newcopy, *ac_help, *ac_print,
        *ac_excelscreen, *ac_excelexport, *ac_excelimport, *ac_blocname, *ac_BlockDelete, *ac_SettingSave,
        *ac_SettingOriginal, *ac_GridExpand, *ac_GridCollapse, *ac_AddrFind, *ac_DamdangNew,
        *ac_DamdangClear, *ac_BooksNew, *ac_BooksClear;

    // ---- controls (the work buttons and actions, the panel and the search box: RegisterWindow)
    QPushButton *btn_manage, *btn_print, *btn_excel, *btn_ext;
    QPushButton *btn_help, *btn_inout;
    QRadioButton *rb_in, *rb_out, *rb_every;
    grid::Grid *cuGrid1;
    QMenu *pm_grid;
    QLineEdit *edt_code;
    QCheckBox *chb_fill;
    QLineEdit *edt_nick, *edt_name, *edt_daepyo, *med_saupcode, *edt_subcode, *edt_cpost, *edt_cadd1,
        *edt_cadd2, *edt_uptae, *edt_jongmok, *edt_cudamdang, *edt_handphon, *edt_email, *edt_cudamdang2,
        *edt_handphon2, *edt_email2, *edt_tel1, *edt_tel2, *edt_fax;
    QDateEdit *dte_date;
    QLineEdit *edt_damdang;
    QPushButton *btn_addr, *btn_damdang, *btn_damdangclear, *btn_damdangnew;
    QComboBox *cmb_gubun, *cmb_clas, *cmb_tax;
    QDoubleSpinBox *ced_won, *ced_safewon;
    QLabel *lab_note;
    QLineEdit *edt_memo, *edt_books;
    QPushButton *btn_books, *btn_booksclear, *btn_booksnew;

    // ---- what other windows call
    void Comp_Clear() override;
    void ListCustomers();
    void FindCustomers();
    void LoadCustomer();
    QString layoutPath() const;
    grid::RegisterLayout &listLayout();

    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &name) override;

    // The search modes in list order.
    static QStringList searchModes();

public slots:
    void ac_newExecute() override;
    void ac_newcopyExecute();
    void ac_edtExecute() override;
    void ac_delExecute() override;
    void ac_savExecute() override;
    void ac_inoutExecute();
    void rowChosen(int record) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    grid::Grid &registerList() override;
    int &selectedLine() override;
    void refreshShownRow(bool appended) override;

private:
    void FormShow() override;
    void startNew(bool clear);
    void fillGrid(const QString &sql, const db::Params &params);
    QString listSql() const;
    FormBinding customerBinding();
    // The customer `no` as stored, with its employee and book; none when it is gone.
    std::optional<QSqlRecord> readStored() override;
    void showStored(const QSqlRecord &rec);
    void openEmployeeFind(const QString &typed = {});
    void openBooksFind(const QString &typed = {});
    void runPrint();
    void runScreenExport();
    void runImportExport();

    FormBinding binding_;
    QString loadedInout_; // cu_inout of the customer last read
    int loadedNo_ = 0;
};

} // namespace kovantu::app
