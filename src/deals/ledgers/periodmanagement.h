#pragma once

#include "app/daterange.h"
#include "app/programfolder.h"
#include "deals/ledgers/dealactions.h"
#include "deals/ledgers/ledgerview.h"
#include "platform/db/database.h"
#include "platform/grid/gridmodel.h"

#include <QDate>
#include <QMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
class SplitterKeeper;
} // namespace kovantu::grid

namespace kovantu::ini {
class IniFile;
}

namespace kovantu::app {
class Tdbmdl_f;
}

namespace kovantu::ledgers {

// ---- the detail grids of a clicked deal, one statement each (both ledgers) ----

// Goods lines of the header in ch_no order: "bunryu" (pb_name), "code", "pummyung", "gukuk",
// "danwi", "vat" (TaxType word), "salesu", "saledan", "salegum", "salevat", "salesum", "prno".
inline const QStringList kGoodsLineFields{
    QStringLiteral("bunryu"),  QStringLiteral("code"),   QStringLiteral("pummyung"), QStringLiteral("gukuk"),
    QStringLiteral("danwi"),   QStringLiteral("vat"),    QStringLiteral("salesu"),   QStringLiteral("saledan"),
    QStringLiteral("salegum"), QStringLiteral("salevat"), QStringLiteral("salesum"), QStringLiteral("prno")};
std::vector<grid::Record> goodsLineRecords(db::Database &db, int header);
// Money rows in su_no order: "bocode", "boname", "won".
inline const QStringList kMoneyRowFields{QStringLiteral("bocode"), QStringLiteral("boname"), QStringLiteral("won")};
std::vector<grid::Record> moneyRowRecords(db::Database &db, int header);
// Discount rows in su_no order: "jong" (DiscountKind word), "won".
inline const QStringList kDiscountRowFields{QStringLiteral("jong"), QStringLiteral("won")};
std::vector<grid::Record> discountRowRecords(db::Database &db, int header);

// The deal-list colours of a DealKind (the same in both ledgers and the trash): the "구분" cell,
// the "거래액" cell and the "결제액" cell. An empty style where the kind has none.
struct DealKindStyles {
    grid::CellStyle gubun, deal, payment;
};
DealKindStyles dealKindStyles(const QString &kind);

// A deal list's cell colours (the ledger by period and the trash, whose fields differ in name):
// the kind's colours on "gubun" and the two amount fields, and ZeroNo on the customer ("cucode",
// `nickField`) or employee ("dacode", "daname") cells of a deal without one.
grid::CellStyle dealListCellStyle(const grid::GridModel &m, int row, int col, QLatin1String dealField,
                                  QLatin1String paymentField, QLatin1String nickField);

// Widens the shown columns of a deal list or detail grid so that every caption, and every band's
// caption over its columns, is drawn whole in the grid's header font.
void fitColumnsToCaptions(grid::Grid *grid);

} // namespace kovantu::ledgers

namespace kovantu::app {

// "기간별 거래장": every customer's deal headers of a period with the counts and totals per kind,
// the clicked deal's details below, and every deal action (DealActions). One instance, an MDI
// child; registered under its class name (setPickWindow) for the windows it opens.
class TPeriodManagement_f : public QWidget, public ledgers::LedgerView {
    Q_OBJECT
public:
    TPeriodManagement_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent = nullptr);
    ~TPeriodManagement_f() override;

    // The clicked deal's record index in the list; -1 when none.
    int vi_SelLine = -1;
    QString csmatch; // cs_maech of the clicked deal

    QLabel *lab_title;
    // Buttons that run an action and drop its menu down.
    QToolButton *btn_myungse, *btn_tax, *btn_copy, *btn_print, *btn_excel;
    QPushButton *btn_ext;
    QPushButton *btn_maechul, *btn_banip, *btn_maeip, *btn_banchul, *btn_edt, *btn_del, *btn_help,
        *btn_deletedeallist;
    QToolButton *btn_sugum, *btn_suhal, *btn_jigup, *btn_jihal;
    QPushButton *btn_findpanel, *btn_date, *btn_view;
    QDateEdit *startdate, *enddate;
    TpublicDate2_f *publicDate2_f1;
    grid::Grid *ViGrid1TV1;
    QSplitter *SplitterPeriod;
    QStackedWidget *pnl_list;
    grid::Grid *mGrid1TV1, *sGrid1TV1, *hGrid1TV1;
    grid::Grid *SumGrid1TV1;
    QAction *ac_ext, *ac_help, *ac_findpanel;
    QMenu *pm_list;

    // The deal actions by their object names ("ac_maechul", …).
    QAction *action(const QString &name) const;
    // The boxes and windows of the actions; tests put a recorder in. Null: the window's own.
    void setActionHost(ledgers::ActionHost *host);
    // "Today" of the window (the main window's nowdate unless a test sets another).
    void setToday(const QDate &today);

    // Rebuilds the list for the period in the two date boxes, then the totals; the clicked deal
    // is looked up again by SelectNO (LedgerView).
    void WriteContentsToGrid() override;
    // Forgets the clicked deal and empties the list and the detail grids.
    void ResetDealSelection();
    // The summary grid from the rows the list's filter lets through; zeros under da_total "N".
    void WriteKindTotals();
    // A click on a list record: the clicked deal and its detail grid.
    void ViGrid1TV1CellClick(int record);
    // "조회".
    void btn_viewClick();

    // LedgerView
    ledgers::LedgerKind ledgerKind() const override { return ledgers::LedgerKind::Period; }
    std::optional<ledgers::ClickedDeal> clickedDeal() const override;
    bool clickedDealHasDetails() const override;
    void refocus() override;
    void resetAndRefill() override { btn_viewClick(); }
    QWidget *ledgerWidget() override { return this; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void buildActions();
    QWidget *buildTitleBar();
    QWidget *buildButtonColumn();
    QWidget *buildPeriodBar();
    void buildGrids();
    void fillDetails();
    // SelectNO 0, vi_SelLine -1, the detail grids empty.
    void forgetClickedDeal();
    void applyNumberFormats();
    void showFailure(const QString &what, const QString &detail);
    QDate today() const;

    Tdbmdl_f &dm_;
    ProgramFolder folder_;
    std::unique_ptr<ledgers::ActionHost> ownHost_;
    ledgers::ActionHost *host_ = nullptr;
    std::unique_ptr<ledgers::DealActions> actions_;
    QMap<QString, QAction *> actionsByName_;
    std::unique_ptr<ini::IniFile> userIni_;
    grid::SplitterKeeper *splitterKeeper_ = nullptr;
    std::vector<grid::RegisterLayout *> layouts_;
    std::optional<QDate> today_;
    bool shown_ = false;
};

} // namespace kovantu::app
