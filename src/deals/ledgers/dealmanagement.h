#pragma once

// "거래처별 거래장": a customer's deal headers of a period with the balance after each, the
// detail rows of the clicked deal, the customer's totals, every deal action and the quick
// customer editor. The lists are read by the widget-free functions below and by the walk of
// balancewalk.h; the window only shows them.

#include "app/daterange.h"
#include "app/picking.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "app/styles.h"
#include "deals/entry/dealcompletion.h"
#include "deals/ledgers/balancewalk.h"
#include "deals/ledgers/ledgerview.h"
#include "deals/ledgers/quickcustomer.h"
#include "platform/db/database.h"
#include "platform/grid/gridmodel.h"
#include "platform/ini/inifile.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
class SplitterKeeper;
} // namespace kovantu::grid

namespace kovantu::ledgers {

class ActionHost;
class DealActions;

// ---- the lists, without widgets ----

// The search box's modes in its own order; each maps by its word to customerSearchColumns.
inline const QStringList kLedgerSearchModes{QStringLiteral("거래처명으로"), QStringLiteral("코드로"),
                                            QStringLiteral("이름으로"), QStringLiteral("전화번호로"),
                                            QStringLiteral("주소로")};

// The customer list's fields (cuGrid1TV1…), in record order.
inline const QStringList kCustomerListFields{
    QStringLiteral("code"), QStringLiteral("nick"), QStringLiteral("daepyo"), QStringLiteral("tel1"),
    QStringLiteral("name"), QStringLiteral("gubun"), QStringLiteral("tel2"), QStringLiteral("fax"),
    QStringLiteral("handphone"), QStringLiteral("nowwon"), QStringLiteral("cuno")};

// Which customers the list shows: all in trade, the own ones only for onlyEmployee > 0
// (da_view "N"); with a mode (a word of kLedgerSearchModes) those whose columns contain the
// text, as typed and literally, in any letter case. Ordered by ki_orderby. One statement.
struct CustomerListQuery {
    int onlyEmployee = 0;
    QString mode; // empty: the plain list
    QString text;
};
std::vector<grid::Record> customerListRecords(db::Database &db, const app::Settings &settings,
                                              const CustomerListQuery &query);
// The present balance (cu_nowwon) of every customer the plain list shows, by key: the list's
// 잔액 column read again in one statement.
std::map<int, double> customerListBalances(db::Database &db, int onlyEmployee);

// The detail rows of a clicked deal: goodsLineRecords, moneyRowRecords, discountRowRecords of
// periodmanagement.h, shared by both ledgers.

// The period ki_viewdate gives on `today`; nullopt for a value that leaves the boxes alone.
std::optional<app::DateRange> ledgerPresetRange(app::LedgerPeriod preset, const QDate &today);

// "(2024년 10월 30일)", "(2024년 10월)", "(2024년)": the summary rows' date cells.
QString summaryDayText(const QDate &d);
QString summaryMonthText(const QDate &d);
QString summaryYearText(const QDate &d);

// ---- the window ----

class TDealManagement_f : public QWidget,
                          public LedgerView,
                          public app::PickTarget,
                          public app::CustomerLedgerBalance {
    Q_OBJECT
public:
    // today: the main window's nowdate.
    TDealManagement_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &today,
                      QWidget *parent = nullptr);
    ~TDealManagement_f() override;

    // ---- state other windows read (cu_no, SelectNO, WorkKind, … come from DealOpener)
    int da_no = 0;
    double LastJan = 0;
    int cu_SelLine = -1;
    int mae_SelLine = -1;
    QString SelectDate;
    QString csmatch;
    QString cu_cl = QStringLiteral("no");
    QString gr_cl = QStringLiteral("no");
    QString cuInsEdtCheck;
    // The headers of the last refresh with their balances, newest first (LedgerBalanceRow).
    CustomerLedger dxMemData1;

    // ---- widgets, by the names other windows and the tests reach them
    QLabel *lab_title, *lab_language;
    QPushButton *btn_find, *btn_all, *btn_view, *btn_date, *btn_findpanel;
    QLineEdit *edt_find;
    QComboBox *cmb_find, *cmb_filter;
    QDateEdit *startdate, *enddate, *dte_date;
    app::TpublicDate2_f *publicDate2_f1;
    grid::Grid *cuGrid1, *MaeGrid1, *mGrid1, *sGrid1, *hGrid1, *SumGrid1;
    QWidget *pnl_list;
    QSplitter *SplitterDeal;
    QScrollArea *scb_customer;
    // the customer panel
    QLineEdit *edt_nick, *med_saupcode, *edt_code, *edt_name, *edt_daepyo, *edt_cpost, *edt_cadd1, *edt_cadd2,
        *edt_uptae, *edt_jongmok, *edt_subcode, *edt_tel1, *edt_tel2, *edt_fax, *edt_cudamdang, *edt_handphon,
        *edt_email, *edt_memo, *edt_cudamdang2, *edt_handphon2, *edt_email2, *edt_damdang;
    QCheckBox *chb_fill;
    QComboBox *cmb_gubun, *cmb_clas, *cmb_tax;
    QDoubleSpinBox *ced_won, *ced_safewon;
    QPushButton *btn_cu_new, *btn_cu_edt, *btn_cu_sav, *btn_cu_cnc, *btn_post, *btn_damdang;

    QAction *ac_cu_new, *ac_cu_edt, *ac_cu_sav, *ac_cu_cnc, *ac_ext, *ac_findpanel, *ac_deletedeallist;
    // The deal actions by their object names (ac_maechul, …, ac_del).
    QAction *dealAction(const QString &name) const;

    // ---- operations
    void WriteContentsToGrid() override;
    void LoadCustomerList();
    void LoadCustomerDetail();
    void ClearCustomerPanel();
    void ResetDealSelection();
    void ZeroSummaryGrid();
    void SumScreenRows();
    bool IsHangulInput() const;
    void ToggleHangulInput();
    // The present balance LastJan into the 잔액 cell of the customer row cu_SelLine.
    void ShowSelectedCustomerBalance() override;
    // Every listed customer's 잔액 from the database (one statement).
    void ShowListedCustomerBalances();

    // A click (or Enter, with `enter`) on the customer list's focused row.
    void customerChosen(bool enter);
    // A click on a deal row.
    void dealChosen(int record);
    void findExecute();  // "찾기", Enter in edt_find
    void allExecute();   // "모두"
    void filterModeChanged(int index); // cmb_filter

    void ac_cu_newExecute();
    void ac_cu_edtExecute();
    void ac_cu_savExecute();
    void ac_cu_cncExecute();

    // Tests put a recording host in; the window's own shows boxes and opens registered windows.
    void setActionHost(ActionHost *host);
    // The summary grid's amount of a row (0 오늘 계 … 3 화면 계) and kind letter.
    double summaryAmount(int row, char kind) const;

    // ---- LedgerView
    LedgerKind ledgerKind() const override { return LedgerKind::Customer; }
    std::optional<ClickedDeal> clickedDeal() const override;
    bool clickedDealHasDetails() const override;
    std::optional<QString> selectedCustomerKind() const override;
    std::optional<LedgerCustomer> customerBlock() const override;
    void forgetClickForEdit() override { gr_cl = QStringLiteral("no"); }
    void refreshBalances() override;
    void clearSearch() override;
    void refocus() override;
    void resetAndRefill() override;
    QWidget *ledgerWidget() override { return this; }

    // ---- PickTarget (the employee picker sets da_no)
    void setFormValue(const QString &name, const QVariant &value) override;
    void callMethod(const QString &) override {}

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void buildTitleBar(QVBoxLayout *outer);
    QWidget *buildRightColumn();
    QWidget *buildCustomerPanel();
    QWidget *buildSearchSide();
    QWidget *buildPeriodBar();
    void buildGrids();
    void buildDealActions();
    void buildHelpMenu(QMenu *menu);
    void showCustomerRecords(std::vector<grid::Record> rows);
    void showSummaryOnly();
    void showDetailGrid(grid::Grid *grid);
    void emptyDealGrid();
    void forgetClickedDeal();
    QuickCustomerFields panelFields() const;
    void showPanelFields(const QuickCustomerFields &f);
    void fillPriceLevels();
    void setSaveEnabled(bool on);
    void openEmployeePicker();
    void openAddressSearch();
    void information(const QString &text);
    void failure(const QString &text);
    void setSummaryRow(int row, const KindAmounts &amounts);
    QDate dateOf(const QDateEdit *box) const;

    app::Tdbmdl_f &dm_;
    app::ProgramFolder folder_;
    QDate today_;
    app::GridStyles styles_;
    ini::IniFile userIni_;
    grid::SplitterKeeper *splitterKeeper_ = nullptr;
    std::vector<grid::RegisterLayout *> layouts_; // cu, mae, m, s, h
    std::unique_ptr<ActionHost> ownHost_;
    ActionHost *host_ = nullptr;
    std::unique_ptr<DealActions> actions_;
    std::vector<QAction *> dealActions_;
    QuickCustomerFields loaded_; // the customer as LoadCustomerDetail read it
    QString loadedGubun_;        // its cu_gubun
    bool shown_ = false;
};

} // namespace kovantu::ledgers
