#pragma once

#include "app/programfolder.h"
#include "deals/entry/lineentry.h"
#include "deals/entry/productchoicelists.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace kovantu::grid {
class Grid;
class RegisterLayout;
} // namespace kovantu::grid

namespace kovantu::app {

class Tdbmdl_f;

// "품목관리": opens the product register modally over the chooser. Set where that register is
// registered; empty leaves the button disabled.
std::function<void(QWidget *parent)> &productRegisterOpener();

// The combos' refusals and questions.
inline const QString kSearchedPriceInMultiMode = QStringLiteral("[다중선택모드]일 경우 [검색단가]를 사용할 수 없습니다.");
inline const QString kMultiModeWithSearchedPrice =
    QStringLiteral("적용단가가 [검색단가]일 경우 [다중선택모드]를 사용할 수 없습니다.");
inline const QString kAskSavePriceSource = QStringLiteral("변경된 적용 단가를 저장하시겠습니까?");
inline const QString kAskSaveChoiceMode = QStringLiteral("변경된 품목 선택 모드를 저장하시겠습니까?");
inline const QString kAskSaveHistoryScope = QStringLiteral("변경된 검색 설정을 저장하시겠습니까?");

// "품목 선택": picks the product of a new line of the deal, estimate or order entry and writes it
// into the opener's line entry (LineEntryTarget). Modal; the opener destroys it after it closes.
class TProductChoice_f : public QDialog {
    Q_OBJECT
public:
    TProductChoice_f(Tdbmdl_f &dm, const ProgramFolder &folder, LineEntryTarget &target,
                     const ProductChoiceRequest &request, QWidget *parent = nullptr);
    ~TProductChoice_f() override;

    // Top bar.
    QAction *ac_Product, *ac_MultiChoice, *acExt;
    QPushButton *btn_Product, *btn_MultiChoice, *btn_Ext;
    QComboBox *cmb_multichoice;
    // Register bar and area.
    QCheckBox *chb_viewprgroup, *chbReg;
    QLineEdit *edtFindReg;
    QComboBox *cmbFindReg, *cmbType;
    QPushButton *btnFindReg, *btnFindRegAll;
    QLabel *lab_type;
    QWidget *pnl_reg, *pnl_regbody, *pnl_group;
    QTabWidget *PageControl_All;
    QWidget *ts_reg, *ts_Assignment, *ts_Previous;
    grid::Grid *pcGrid1TV1, *pcGrid12TV1, *pcGrid13TV1, *pgGrid1TV1;
    // History area.
    QWidget *pnl_history;
    QCheckBox *chbHistory;
    QLineEdit *edtFindHistory;
    QComboBox *cmbFindHistory, *cmbCustomer;
    QPushButton *btnFindHistory;
    grid::Grid *pcGrid2TV1;

    // Window state.
    int pb_no = 0;
    int g1SelectLine = -1, g12SelectLine = -1, g13SelectLine = -1, g2SelectLine = -1, pg1SelectLine = -1;
    int OldType = 0, OldCustomer = 0, OldMultiChoiceMode = 0;

    // The fields of the tab grids' columns, for tests and layouts.
    static QString field(const QString &grid, const char *column);

    QString mode() const; // ProductPickMode, read afresh
    QString dealSide() const;
    bool multiChoiceMode() const;
    PriceSource priceSource() const; // the entry of cmbType
    // The history area's height while the price source is 검색단가.
    static constexpr int kSearchedHistoryHeight = 166;

    void LoadActiveTab();
    void LoadAllProducts();
    void LoadAssignedProducts();
    void LoadPreviousProducts();
    void SearchTradeHistory();
    void ChooseByPriceSource();
    void WriteRegisteredPrice();
    void WriteAssignedRow();
    void WritePreviousRow();
    void WriteHistoryLine();
    void ac_MultiChoiceExecute();
    void ac_ProductExecute();
    void cmbTypePropertiesCloseUp(int entry);
    void cxComboBox1PropertiesCloseUp(int entry);
    void cmbCustomerPropertiesCloseUp(int entry);
    // Switches between the register and the history layout.
    void setRegisterLayout();
    void setHistoryLayout();
    bool registerLayoutShown() const;

    grid::RegisterLayout &layoutOf(grid::Grid *g);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void buildGrids();
    void applyFormats();
    void applyChoiceMode(bool multi);
    void showSearchedHistory();
    void groupFilterClicked(bool ticked);
    void FillAllGrid(std::shared_ptr<const db::RowSet> rows);
    void FillAssignedGrid(std::vector<AssignedRow> rows);
    void FillPreviousGrid(std::vector<PreviousRow> rows);
    void FillHistoryGrid(std::vector<HistoryRow> rows);
    ChooserQuery query() const;
    // Writes one line into the opener; a single choice then closes the window.
    void writeLine(const ChosenLine &line);
    void tabGridChosen(grid::Grid *g, bool byEnter);
    grid::Grid *activeTabGrid() const;
    QString saveSetting(const QString &column, const QString &value);
    bool ask(const QString &question);
    void inform(const QString &text);
    void warn(const QString &text);
    // Runs a step that reads the database; an error is shown and the step ends.
    bool guarded(const std::function<void()> &step);

    Tdbmdl_f &dm_;
    ProgramFolder folder_;
    LineEntryTarget &target_;
    ProductChoiceRequest request_;
    std::shared_ptr<const db::RowSet> allRows_; // 전체품목 as read, shown by the grid without a copy
    std::vector<AssignedRow> assignedRows_;
    std::vector<PreviousRow> previousRows_;
    std::vector<HistoryRow> historyRows_;
    std::vector<GroupListRow> groupRows_;
    std::vector<std::pair<grid::Grid *, grid::RegisterLayout *>> layouts_;
    QButtonGroup *layoutSwitch_;
    QMenu *pm_grid1, *pm_grid12, *pm_grid13, *pm_grid2;
    bool shown_ = false;
    bool loading_ = false;
    // The last mouse release on a grid: a click that closes the window also owns the rest of
    // its double click.
    QPointF releasedAt_;
    Qt::MouseButton releasedButton_ = Qt::NoButton;
    QElapsedTimer sinceRelease_;
    bool multiRun_ = false;
};

// Opens the chooser as an opener does: ProductPickMode from the request, then the window,
// modal, destroyed when it closes.
void openProductChooser(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent, LineEntryTarget &target,
                        const ProductChoiceRequest &request);

} // namespace kovantu::app
