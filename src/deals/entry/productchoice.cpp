/*
 * Lets the user pick products for a document's line entry, from tabs of all, assigned and
 * previously traded products or from the trade history. openProductChooser sets the pick mode and
 * runs the dialog; its first show applies settings and saved layouts, then loads the active tab.
 * Each fill stores the source rows beside the grid records in the same order, so a chosen record
 * number finds its source row. That row becomes a ChosenLine, which writeLine passes to the
 * LineEntryTarget before closing. Multi-choice sends each ticked row along the same path, with
 * multiRun_ holding the dialog open until the last one.
 */
#include "deals/entry/productchoice.h"

#include "app/amountbox.h"
#include "app/codewords.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/mainmenu.h"
#include "app/settings.h"
#include "app/styles.h"
#include "platform/apptitle.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace kovantu::app {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// Each name is both the object name of a grid's view and the prefix of its fields: "pcGrid1TV1"
// and "NO" give "pcGrid1TV1NO". Code that knows only the grid rebuilds the name of its choice
// column this way, so the two uses must stay equal.
const QString G1 = QStringLiteral("pcGrid1TV1");
const QString G12 = QStringLiteral("pcGrid12TV1");
const QString G13 = QStringLiteral("pcGrid13TV1");
const QString G2 = QStringLiteral("pcGrid2TV1");
const QString PG = QStringLiteral("pgGrid1TV1");

QString f(const QString &grid, const char *column)
{
    return grid + QLatin1String(column);
}

// The given width is a minimum for number columns, which grow to fit a full amount in the
// application font. A width of 0 is left alone, so hidden keys are not widened.
GridColumn col(const QString &field, const QString &caption, int width, ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    // Prices, amounts and quantities show 13 digits with their separators whole.
    c.width = kind == ColumnKind::Number && width > 0 ? std::max(width, grid::amountColumnWidth(QApplication::font()))
                                                      : width;
    c.kind = kind;
    return c;
}

// Carries a record number without showing it. It is also not customizable, so the user is not
// offered it as a column to show; code can still read it by field name.
GridColumn key(const QString &field, const QString &caption)
{
    GridColumn c = col(field, caption, 0, ColumnKind::Number);
    c.visible = false;
    c.hiddenKey = true;
    c.customizable = false;
    return c;
}

// The tick used by multi-choice. applyChoiceMode shows or hides it with the mode.
GridColumn choiceColumn(const QString &grid)
{
    GridColumn c = col(f(grid, "CHOICE"), QStringLiteral("선택"), 36, ColumnKind::Tick);
    c.editable = true;
    return c;
}

// The cell holds a boolean and shows a dot for true and nothing for false. It takes no focus, as
// there is nothing in it to edit.
GridColumn flagColumn(const QString &field, const QString &caption)
{
    GridColumn c = col(field, caption, 56);
    c.alignment = Qt::AlignCenter;
    c.focusable = false;
    c.displayText = [](const QVariant &v) { return v.toBool() ? QStringLiteral("●") : QString(); };
    return c;
}

// The product columns every tab grid ends with, after its own leading ones.
void productColumns(std::vector<GridColumn> &cols, const QString &g)
{
    cols.push_back(col(f(g, "CODE"), QStringLiteral("코드"), 80));
    cols.push_back(col(f(g, "PUMMYUNG"), QStringLiteral("품명"), 180));
    cols.push_back(col(f(g, "GUKUK"), QStringLiteral("규격"), 100));
    cols.push_back(col(f(g, "DANWI"), QStringLiteral("단위"), 50));
}

// FillAllGrid supplies its values by position, thirteen in this order. A column added, removed or
// moved here needs the same change there, or values end up under the wrong captions.
std::vector<GridColumn> allColumns()
{
    std::vector<GridColumn> c{choiceColumn(G1), flagColumn(f(G1, "ASSIGN"), QStringLiteral("전용품목")),
                              flagColumn(f(G1, "PREV"), QStringLiteral("이전품목")), key(f(G1, "NO"), QStringLiteral("No"))};
    productColumns(c, G1);
    c.push_back(col(f(G1, "INPRICE"), QStringLiteral("매입단가"), 80, ColumnKind::Number));
    c.push_back(col(f(G1, "OUTPRICE"), QStringLiteral("매출단가"), 80, ColumnKind::Number));
    c.push_back(col(f(G1, "TAX"), QStringLiteral("과세구분"), 60));
    c.push_back(col(f(G1, "NOWSU"), QStringLiteral("현재고"), 70, ColumnKind::Number));
    c.push_back(col(f(G1, "SAFESU"), QStringLiteral("적정재고"), 70, ColumnKind::Number));
    return c;
}

// FillAssignedGrid writes its eleven values in this order, starting with the tick and the product
// number.
std::vector<GridColumn> assignedColumns()
{
    std::vector<GridColumn> c{choiceColumn(G12), key(f(G12, "NO"), QStringLiteral("No"))};
    productColumns(c, G12);
    c.push_back(col(f(G12, "QTY"), QStringLiteral("수량"), 70, ColumnKind::Number));
    c.push_back(col(f(G12, "PRICE"), QStringLiteral("단가"), 80, ColumnKind::Number));
    c.push_back(col(f(G12, "TAX"), QStringLiteral("과세구분"), 60));
    c.push_back(col(f(G12, "NOWSU"), QStringLiteral("현재고"), 70, ColumnKind::Number));
    c.push_back(col(f(G12, "SAFESU"), QStringLiteral("적정재고"), 70, ColumnKind::Number));
    return c;
}

// FillPreviousGrid writes its twelve values in this order. The date of the last deal comes before
// the product number here, unlike in the assigned tab.
std::vector<GridColumn> previousColumns()
{
    std::vector<GridColumn> c{choiceColumn(G13), col(f(G13, "DATE"), QStringLiteral("최종거래일"), 86, ColumnKind::Date),
                              key(f(G13, "NO"), QStringLiteral("No"))};
    productColumns(c, G13);
    c.push_back(col(f(G13, "QTY"), QStringLiteral("수량"), 70, ColumnKind::Number));
    c.push_back(col(f(G13, "PRICE"), QStringLiteral("단가"), 80, ColumnKind::Number));
    c.push_back(col(f(G13, "TAX"), QStringLiteral("과세구분"), 60));
    c.push_back(col(f(G13, "NOWSU"), QStringLiteral("현재고"), 70, ColumnKind::Number));
    c.push_back(col(f(G13, "SAFESU"), QStringLiteral("적정재고"), 70, ColumnKind::Number));
    return c;
}

// FillHistoryGrid writes its fifteen values in this order. There is no choice column, because
// history rows are picked one at a time.
std::vector<GridColumn> historyColumns()
{
    return {key(f(G2, "CUNO"), QStringLiteral("거래처번호")),
            key(f(G2, "PRNO"), QStringLiteral("제품번호")),
            col(f(G2, "DATE"), QStringLiteral("거래일자"), 86, ColumnKind::Date),
            col(f(G2, "CUCODE"), QStringLiteral("코드"), 70),
            col(f(G2, "CUNICK"), QStringLiteral("거래처명"), 130),
            col(f(G2, "CODE"), QStringLiteral("코드"), 80),
            col(f(G2, "PUMMYUNG"), QStringLiteral("품명"), 160),
            col(f(G2, "GUKUK"), QStringLiteral("규격"), 90),
            col(f(G2, "DANWI"), QStringLiteral("단위"), 50),
            col(f(G2, "QTY"), QStringLiteral("수량"), 70, ColumnKind::Number),
            col(f(G2, "PRICE"), QStringLiteral("단가"), 80, ColumnKind::Number),
            col(f(G2, "TAX"), QStringLiteral("과세구분"), 60),
            col(f(G2, "GUM"), QStringLiteral("공급가액"), 90, ColumnKind::Number),
            col(f(G2, "VAT"), QStringLiteral("세액"), 80, ColumnKind::Number),
            col(f(G2, "SUM"), QStringLiteral("합계"), 90, ColumnKind::Number)};
}

// Matches the three values that groupFilterClicked stores for each group. The hidden number is
// what becomes pb_no.
std::vector<GridColumn> groupColumns()
{
    return {key(f(PG, "NO"), QStringLiteral("no")), col(f(PG, "CODE"), QStringLiteral("코드"), 60),
            col(f(PG, "NAME"), QStringLiteral("분류명"), 120)};
}

// A field that the grid does not have is skipped, which lets applyFormats try one list of fields
// on several grids. A given count is used as an index and must be 0 to 3: 2 picks format_2.
void setDecimals(grid::Grid *g, const QString &field, std::optional<int> decimals)
{
    static const text::NumberFormat formats[] = {text::NumberFormat::format_0, text::NumberFormat::format_1,
                                                 text::NumberFormat::format_2, text::NumberFormat::format_3};
    const int index = g->columnIndex(field);
    if (index < 0)
        return;
    g->model().updateColumn(index, [&](GridColumn &c) {
        // Another setting value keeps the column's own format.
        if (decimals)
            c.numberFormat = formats[*decimals];
    });
}

// Negative stock in the main window's red text, the rest in its black text.
void styleStock(grid::Grid *g, const QString &field)
{
    const int stock = g->columnIndex(field);
    // Copied into the style function, which the model goes on calling after this function has
    // returned.
    const GridStyles styles;
    g->model().setCellStyle([stock, styles](const grid::GridModel &m, int row, int column) {
        grid::CellStyle s;
        if (column == stock)
            s.foreground = m.value(row, column).toDouble() < 0 ? styles.RedText.text : styles.BlackText.text;
        return s;
    });
}

// In a dialog, Enter would press an auto-default button. That is turned off, because Enter in the
// search boxes and grids has its own meaning here.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QComboBox *fixedCombo(const char *name, const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setEditable(false);
    return c;
}

// After a click has closed the chooser, the rest of a double click would reach the window beneath
// (a box there would take the focus and select its text): it is eaten, anywhere near the click,
// until the double-click time is over and a press eaten has been released.
class DoubleClickRest : public QObject {
public:
    // Watches the whole application, because the chooser is closing and the second press may land
    // on any widget below it. The object has no parent and deletes itself.
    DoubleClickRest(const QPointF &at, Qt::MouseButton button) : at_(at), button_(button)
    {
        qApp->installEventFilter(this);
        // Once the double-click time is over no new press is eaten. If an eaten press still waits
        // for its release, deletion is left to that release, so the widget below never gets a
        // release without its press.
        QTimer::singleShot(QApplication::doubleClickInterval(), this, [this] {
            over_ = true;
            if (!pressed_)
                deleteLater();
        });
        // A last limit in case the awaited release never arrives: with a double-click time of 500
        // ms the filter is gone after 5 seconds.
        QTimer::singleShot(10 * QApplication::doubleClickInterval(), this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease)
            return false;
        const auto *me = static_cast<const QMouseEvent *>(event);
        // A double click repeats the same button, so events of other buttons pass through.
        if (me->button() != button_)
            return false;
        // A release is eaten only when its press was. The release that belongs to the choosing
        // click itself therefore passes.
        if (t == QEvent::MouseButtonRelease) {
            if (!pressed_)
                return false;
            pressed_ = false;
            if (over_)
                deleteLater();
            return true;
        }
        // The distance comes from the platform's double-click setting, and is at least one pixel
        // so that a setting of 0 still allows for a press right beside the click.
        const int near = std::max(QGuiApplication::styleHints()->mouseDoubleClickDistance(), 1);
        // A press that comes too late or too far away is a new click meant for the window below,
        // and is let through.
        if (over_ || (me->globalPosition() - at_).manhattanLength() > near)
            return false;
        pressed_ = true;
        return true;
    }

private:
    QPointF at_;
    Qt::MouseButton button_;
    bool pressed_ = false;
    bool over_ = false;
};

// The order is fixed in several places: priceSource() reads the box as 0 registered, 1 previous, 2
// special, 3 searched, FormShow casts a PriceSource to the same index, and the chosen index picks
// the word to be saved. Change them together.
const QStringList kPriceSourceWords{settingwords::RegisteredPrice, settingwords::PreviousPrice,
                                    settingwords::SpecialPrice, settingwords::SearchedPrice};
// Indexes of the entries in cmb_multichoice and cmbCustomer, in the order the constructor adds
// them.
constexpr int kSingleMode = 0, kMultiMode = 1;
constexpr int kCurrentCustomer = 0, kAllCustomers = 1;

} // namespace

// Empty until something registers an opener. The constructor then disables ac_Product, so the
// empty function is not called.
std::function<void(QWidget *parent)> &productRegisterOpener()
{
    static std::function<void(QWidget *)> opener;
    return opener;
}

QString TProductChoice_f::field(const QString &grid, const char *column)
{
    return f(grid, column);
}

// Builds the widgets and their connections; rows are not read before the first show. The order
// matters in places: the grids must exist before the pages that hold them, and the tabs are added
// before their change signal is connected.
TProductChoice_f::TProductChoice_f(Tdbmdl_f &dm, const ProgramFolder &folder, LineEntryTarget &target,
                                   const ProductChoiceRequest &request, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder), target_(target), request_(request)
{
    setObjectName(QStringLiteral("TProductChoice_f"));
    setWindowTitle(QStringLiteral("품목 선택"));

    // Adding the action to the dialog makes its shortcut work in the whole window, not just
    // through a button.
    auto action = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        addAction(a);
        return a;
    };
    ac_Product = action("ac_Product", QStringLiteral("품목관리"));
    ac_MultiChoice = action("ac_MultiChoice", QStringLiteral("다중선택"));
    acExt = action("acExt", QStringLiteral("닫기"));
    acExt->setShortcut(QKeySequence(Qt::Key_Escape));
    // Both conditions are needed: a function that opens the product register, and a registered
    // window for it to open.
    ac_Product->setEnabled(bool(productRegisterOpener()) && isWindowRegistered(QStringLiteral("TProduct_f")));
    connect(ac_Product, &QAction::triggered, this, &TProductChoice_f::ac_ProductExecute);
    connect(ac_MultiChoice, &QAction::triggered, this, &TProductChoice_f::ac_MultiChoiceExecute);
    // Leaving this way writes nothing to the line entry.
    connect(acExt, &QAction::triggered, this, &QDialog::reject);

    // ---- top bar
    auto *top = new QHBoxLayout;
    btn_Product = actionButton(QStringLiteral("btn_Product"), ac_Product, this);
    cmb_multichoice = fixedCombo("cmb_multichoice", {QStringLiteral("단일 선택 모드"), QStringLiteral("다중 선택 모드")}, this);
    btn_MultiChoice = actionButton(QStringLiteral("btn_MultiChoice"), ac_MultiChoice, this);
    btn_Ext = actionButton(QStringLiteral("btn_Ext"), acExt, this);
    top->addWidget(btn_Product);
    top->addStretch();
    top->addWidget(cmb_multichoice);
    top->addWidget(btn_MultiChoice);
    top->addWidget(btn_Ext);

    // ---- register area
    pnl_reg = new QWidget(this);
    pnl_reg->setObjectName(QStringLiteral("pnl_reg"));
    chb_viewprgroup = new QCheckBox(QStringLiteral("품목 분류 보기"), pnl_reg);
    chb_viewprgroup->setObjectName(QStringLiteral("chb_viewprgroup"));
    chbReg = new QCheckBox(QStringLiteral("등록 품목"), pnl_reg);
    chbReg->setObjectName(QStringLiteral("chbReg"));
    edtFindReg = new QLineEdit(pnl_reg);
    edtFindReg->setObjectName(QStringLiteral("edtFindReg"));
    edtFindReg->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFBF0; }"));
    edtFindReg->setMinimumWidth(180);
    cmbFindReg = fixedCombo("cmbFindReg", {QStringLiteral("코드"), QStringLiteral("품목"), QStringLiteral("바코드")}, pnl_reg);
    btnFindReg = button("btnFindReg", QStringLiteral("찾기"), pnl_reg);
    btnFindRegAll = button("btnFindRegAll", QStringLiteral("전체"), pnl_reg);
    lab_type = new QLabel(QStringLiteral("적용단가"), pnl_reg);
    lab_type->setObjectName(QStringLiteral("lab_type"));
    cmbType = fixedCombo("cmbType", kPriceSourceWords, pnl_reg);
    auto *regBar = new QHBoxLayout;
    regBar->addWidget(chb_viewprgroup);
    regBar->addWidget(chbReg);
    regBar->addWidget(edtFindReg, 1);
    regBar->addWidget(cmbFindReg);
    regBar->addWidget(btnFindReg);
    regBar->addWidget(btnFindRegAll);
    regBar->addStretch();
    regBar->addWidget(lab_type);
    regBar->addWidget(cmbType);

    // Creates the grid pointers that the group panel, the pages and the history panel take over
    // below.
    buildGrids();

    pnl_regbody = new QWidget(pnl_reg);
    pnl_regbody->setObjectName(QStringLiteral("pnl_regbody"));
    pnl_group = new QWidget(pnl_regbody);
    pnl_group->setObjectName(QStringLiteral("pnl_group"));
    auto *groupLayout = new QVBoxLayout(pnl_group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->addWidget(pgGrid1TV1);
    pnl_group->setFixedWidth(220);
    PageControl_All = new QTabWidget(pnl_regbody);
    PageControl_All->setObjectName(QStringLiteral("PageControl_All"));
    // Puts one grid on its own tab and returns the page. The page pointers are kept because the
    // active tab is recognised by comparing them with the current widget, not by its index.
    auto page = [this](const char *name, const QString &caption, grid::Grid *g) {
        auto *w = new QWidget(PageControl_All);
        w->setObjectName(QLatin1String(name));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(g);
        PageControl_All->addTab(w, caption);
        return w;
    };
    ts_reg = page("ts_reg", QStringLiteral("전체품목"), pcGrid1TV1);
    ts_Assignment = page("ts_Assignment", QStringLiteral("전용품목"), pcGrid12TV1);
    ts_Previous = page("ts_Previous", QStringLiteral("이전거래품목"), pcGrid13TV1);
    auto *body = new QHBoxLayout(pnl_regbody);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(pnl_group);
    body->addWidget(PageControl_All, 1);
    auto *regLayout = new QVBoxLayout(pnl_reg);
    regLayout->setContentsMargins(0, 0, 0, 0);
    regLayout->addLayout(regBar);
    regLayout->addWidget(pnl_regbody, 1);

    // ---- history area
    pnl_history = new QWidget(this);
    pnl_history->setObjectName(QStringLiteral("pnl_history"));
    chbHistory = new QCheckBox(QStringLiteral("거래 이력"), pnl_history);
    chbHistory->setObjectName(QStringLiteral("chbHistory"));
    edtFindHistory = new QLineEdit(pnl_history);
    edtFindHistory->setObjectName(QStringLiteral("edtFindHistory"));
    edtFindHistory->setMinimumWidth(180);
    cmbFindHistory = fixedCombo("cmbFindHistory", {QStringLiteral("코드"), QStringLiteral("품목")}, pnl_history);
    cmbCustomer = fixedCombo("cmbCustomer", {QStringLiteral("현 거래처"), QStringLiteral("전체 거래처")}, pnl_history);
    btnFindHistory = button("btnFindHistory", QStringLiteral("찾기"), pnl_history);
    auto *histBar = new QHBoxLayout;
    histBar->addWidget(chbHistory);
    histBar->addWidget(edtFindHistory, 1);
    histBar->addWidget(cmbFindHistory);
    histBar->addWidget(cmbCustomer);
    histBar->addWidget(btnFindHistory);
    histBar->addStretch();
    auto *histLayout = new QVBoxLayout(pnl_history);
    histLayout->setContentsMargins(0, 0, 0, 0);
    histLayout->addLayout(histBar);
    histLayout->addWidget(pcGrid2TV1, 1);

    // The two check boxes act as one switch: checking either clears the other, and the checked one
    // cannot be cleared by clicking it.
    layoutSwitch_ = new QButtonGroup(this);
    layoutSwitch_->setExclusive(true);
    layoutSwitch_->addButton(chbReg);
    layoutSwitch_->addButton(chbHistory);

    // The layout methods cast layout() back to QVBoxLayout to change its stretch factors, so the
    // dialog's top layout has to stay of this type.
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(pnl_reg, 1);
    main->addWidget(pnl_history);

    // ---- operations
    connect(btnFindReg, &QPushButton::clicked, this, &TProductChoice_f::LoadActiveTab);
    connect(edtFindReg, &QLineEdit::returnPressed, this, &TProductChoice_f::LoadActiveTab);
    // Clearing the text removes the search but not the group filter, which query() still applies
    // while its box is ticked.
    connect(btnFindRegAll, &QPushButton::clicked, this, [this] {
        edtFindReg->clear();
        LoadActiveTab();
    });
    // While FormShow runs, loading_ is set, so its switch to the starting tab does not cause a
    // load ahead of its own.
    connect(PageControl_All, &QTabWidget::currentChanged, this, [this] {
        if (!loading_)
            LoadActiveTab();
    });
    connect(btnFindHistory, &QPushButton::clicked, this, &TProductChoice_f::SearchTradeHistory);
    connect(edtFindHistory, &QLineEdit::returnPressed, this, &TProductChoice_f::SearchTradeHistory);
    // The two search boxes always hold the same text.
    connect(edtFindReg, &QLineEdit::textChanged, this, [this](const QString &t) {
        // The comparison ends the echo between the two boxes. Setting equal text back on the box
        // being typed in would also move its cursor to the end.
        if (edtFindHistory->text() != t)
            edtFindHistory->setText(t);
    });
    connect(edtFindHistory, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (edtFindReg->text() != t)
            edtFindReg->setText(t);
    });
    connect(chb_viewprgroup, &QCheckBox::clicked, this, &TProductChoice_f::groupFilterClicked);
    // A click on a group makes its number the filter and reloads the active tab at once. pb_no has
    // to be set before the load, because query() reads it.
    connect(pgGrid1TV1, &grid::Grid::recordClicked, this, [this](int record) {
        pg1SelectLine = record;
        pb_no = pgGrid1TV1->value(record, f(PG, "NO")).toInt();
        LoadActiveTab();
    });
    connect(chbReg, &QCheckBox::clicked, this, [this] { setRegisterLayout(); });
    connect(chbHistory, &QCheckBox::clicked, this, [this] { setHistoryLayout(); });
    // activated is sent for a choice by the user, not for setCurrentIndex. The handlers can
    // therefore put an old entry back, and FormShow can preset the boxes, without the questions
    // about saving.
    connect(cmbType, &QComboBox::activated, this, &TProductChoice_f::cmbTypePropertiesCloseUp);
    connect(cmb_multichoice, &QComboBox::activated, this, &TProductChoice_f::cxComboBox1PropertiesCloseUp);
    connect(cmbCustomer, &QComboBox::activated, this, &TProductChoice_f::cmbCustomerPropertiesCloseUp);

    // Click and Enter share one handler, and the flag tells them apart, since multi-choice treats
    // them differently.
    for (grid::Grid *g : {pcGrid1TV1, pcGrid12TV1, pcGrid13TV1}) {
        connect(g, &grid::Grid::recordClicked, this, [this, g](int) { tabGridChosen(g, false); });
        chooseOnEnter(*g, [this, g] { tabGridChosen(g, true); });
    }
    connect(pcGrid2TV1, &grid::Grid::recordClicked, this, [this](int) { WriteHistoryLine(); });
    chooseOnEnter(*pcGrid2TV1, [this] { WriteHistoryLine(); });
    // A view's mouse events arrive at its viewport. The filter sees them before the view does, so
    // the place of a release is already noted when the view reacts to it.
    for (grid::Grid *g : {pcGrid1TV1, pcGrid12TV1, pcGrid13TV1, pcGrid2TV1})
        g->view()->viewport()->installEventFilter(this);

    resize(1000, 640);
}

TProductChoice_f::~TProductChoice_f() = default;

// Creates the five grids, then gives the four product and history grids a layout file and a
// context menu. The group grid gets neither, so layoutOf does not know it.
void TProductChoice_f::buildGrids()
{
    auto make = [this](const QString &name, std::vector<GridColumn> columns) {
        auto *g = new grid::Grid(std::move(columns), {}, this);
        // Drops the "TV1" ending: the grid is named "pcGrid1" and its view "pcGrid1TV1". The
        // view's name must stay whole, as the choice field is built from it.
        g->setObjectName(name.chopped(3));
        g->view()->setObjectName(name);
        return g;
    };
    pcGrid1TV1 = make(G1, allColumns());
    pcGrid12TV1 = make(G12, assignedColumns());
    pcGrid13TV1 = make(G13, previousColumns());
    pcGrid2TV1 = make(G2, historyColumns());
    pgGrid1TV1 = make(PG, groupColumns());
    // The three tab grids are not made read-only, because their choice column has to take ticks.
    pcGrid2TV1->setReadOnly(true);
    pgGrid1TV1->setReadOnly(true);
    styleStock(pcGrid1TV1, f(G1, "NOWSU"));
    styleStock(pcGrid12TV1, f(G12, "NOWSU"));
    styleStock(pcGrid13TV1, f(G13, "NOWSU"));

    const std::pair<grid::Grid *, const char *> files[] = {{pcGrid1TV1, "ProductChoice1.ini"},
                                                           {pcGrid12TV1, "ProductChoice12.ini"},
                                                           {pcGrid13TV1, "ProductChoice13.ini"},
                                                           {pcGrid2TV1, "ProductChoice2.ini"}};
    // Runs parallel to files: entry i receives the menu made for grid i. FormShow lists the menus
    // in this order again when it walks layouts_.
    QMenu **menus[] = {&pm_grid1, &pm_grid12, &pm_grid13, &pm_grid2};
    int i = 0;
    for (const auto &[g, file] : files) {
        auto *layout = new grid::RegisterLayout(g, folder_.filePath(QStringLiteral("TableConf/") + QLatin1String(file)),
                                                grid::LayoutMessages::boxes(), grid::editedGridStyle(),
                                                grid::RegisterLayout::Shape::Picker);
        layouts_.emplace_back(g, layout);
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("pm_") + g->objectName());
        menu->addAction(layout->saveAction());
        menu->addAction(layout->removeAction());
        *menus[i++] = menu;
    }
}

// A grid without an entry, such as the group grid, is a programming mistake, so it throws instead
// of returning something empty.
grid::RegisterLayout &TProductChoice_f::layoutOf(grid::Grid *g)
{
    for (auto &[grid, layout] : layouts_)
        if (grid == g)
            return *layout;
    throw std::logic_error("a chooser grid without a layout");
}

// Read from the shared callerTags on each call, not from the request. openProductChooser copies
// the request's mode there before the dialog is built.
QString TProductChoice_f::mode() const
{
    return callerTags.ProductPickMode;
}

// "DealSalePre" gives "A" and "Order" gives "B". A mode in neither list gives an empty side.
QString TProductChoice_f::dealSide() const
{
    return dealSideOfPickMode(mode());
}

bool TProductChoice_f::multiChoiceMode() const
{
    return cmb_multichoice->currentIndex() == kMultiMode;
}

// An index outside 1 to 3, including -1 for no entry, counts as the registered price.
PriceSource TProductChoice_f::priceSource() const
{
    switch (cmbType->currentIndex()) {
    case 1:
        return PriceSource::Previous;
    case 2:
        return PriceSource::Special;
    case 3:
        return PriceSource::Searched;
    default:
        return PriceSource::Registered;
    }
}

// The setup belongs to the first show. Repeating it would reset the search, the tab and the mode
// under the user.
void TProductChoice_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// The steps depend on each other: formats come before saved layouts, the price source before the
// panel layout that reads it, and the search text and tab before the single load at the end.
void TProductChoice_f::FormShow()
{
    const Settings settings(dm_.InfoData1);
    const bool sideB = dealSide() == QLatin1String("B");
    // Holds back the load that switching tabs would start, so the tab is read once, when
    // everything is set.
    loading_ = true;
    // 1-2. Grid options, menus and saved layouts.
    setWindowTitle(QStringLiteral("품목 선택"));
    // Must list the menus in the order of layouts_, since the loop pairs them by counting.
    QMenu *menus[] = {pm_grid1, pm_grid12, pm_grid13, pm_grid2};
    int i = 0;
    for (auto &[g, layout] : layouts_) {
        g->setIndicatorVisible(true);
        g->setGroupByBoxVisible(false);
        g->setFooterVisible(false);
        g->setFilterRowVisible(true);
        g->setSortingEnabled(true);
        g->setColumnMoving(true);
        // History is read a whole row at a time, while the other grids select single cells.
        g->view()->setSelectionBehavior(g == pcGrid2TV1 ? QAbstractItemView::SelectRows
                                                        : QAbstractItemView::SelectItems);
        g->setContextMenu(menus[i++]);
    }
    pgGrid1TV1->setIndicatorVisible(true);
    pgGrid1TV1->setFilterRowVisible(true);
    // 3. Formats before the layouts, so a restored file governs widths and order only.
    applyFormats();
    // 4. Purchase prices withheld from an employee who may not see them.
    if (dm_.employee(QStringLiteral("da_purchaseprice")) == QLatin1String("N")) {
        // Taken out of the customizing choices as well as hidden, so that the column is not
        // offered to this employee again.
        pcGrid1TV1->model().updateColumn(pcGrid1TV1->columnIndex(f(G1, "INPRICE")),
                                         [](GridColumn &c) { c.customizable = false; });
        pcGrid1TV1->setColumnVisible(f(G1, "INPRICE"), false);
    }
    // Runs over the four grids that have a layout, after their formats and options have been set.
    for (auto &[g, layout] : layouts_)
        layout->restoreOnShow();
    if (dm_.employee(QStringLiteral("da_purchaseprice")) == QLatin1String("N"))
        pcGrid1TV1->setColumnVisible(f(G1, "INPRICE"), false);
    // 5. Group filter off.
    chb_viewprgroup->setChecked(false);
    pnl_group->setVisible(false);
    // 0 stands for no group, matching the unticked box.
    pb_no = 0;
    // 6-8.
    cmbCustomer->setCurrentIndex(settings.chooserHistory() == HistoryScope::CurrentCustomer ? kCurrentCustomer
                                                                                           : kAllCustomers);
    // The Old... members hold the last accepted entry of each box. The handlers compare with them
    // to notice a real change, and two of them go back to them after a refused combination.
    OldCustomer = cmbCustomer->currentIndex();
    cmbFindHistory->setCurrentIndex(settings.productSearchStart() == SearchStart::Code ? 0 : 1);
    // Purchases have their own setting. The sale setting serves side A and also a mode without a
    // side.
    const PriceSource source = sideB ? settings.purchasePriceSource() : settings.salePriceSource();
    cmbType->setCurrentIndex(int(source));
    OldType = cmbType->currentIndex();
    // The opener's search.
    cmbFindReg->setCurrentIndex(request_.findColumn == 0 ? 0 : 1);
    // The text reaches the history box as well, through the connection between the two.
    edtFindReg->setText(request_.findText);
    // 9. The register layout; 검색단가 shows the history under it.
    chbReg->setChecked(true);
    // Needs cmbType to be set already, because it decides from priceSource() whether the history
    // grid stays visible.
    setRegisterLayout();
    // 10. Choice mode, never together with 검색단가.
    const bool multi = settings.multiChoice() && source != PriceSource::Searched;
    cmb_multichoice->setCurrentIndex(multi ? kMultiMode : kSingleMode);
    OldMultiChoiceMode = cmb_multichoice->currentIndex();
    applyChoiceMode(multi);
    // 11. Active tab by the mode.
    const QString m = mode();
    if (m == QLatin1String("DealSalePre") || m == QLatin1String("DealBuyPre"))
        PageControl_All->setCurrentWidget(ts_Previous);
    else if (m == QLatin1String("DealSaleAssign") || m == QLatin1String("DealBuyAssign"))
        PageControl_All->setCurrentWidget(ts_Assignment);
    else
        PageControl_All->setCurrentWidget(ts_reg);
    loading_ = false;
    // 12. "찾기" with the text, "전체" without: both load the tab by the box as it is.
    LoadActiveTab();
}

// Quantities and prices follow their own decimal settings, and history amounts have no decimals.
// Each field is tried on the grids in turn, and setDecimals skips those that lack it.
void TProductChoice_f::applyFormats()
{
    const Settings settings(dm_.InfoData1);
    const auto qty = settings.quantityDecimals();
    const auto price = settings.priceDecimals();
    for (const QString &field : {f(G1, "NOWSU"), f(G1, "SAFESU"), f(G12, "NOWSU"), f(G12, "SAFESU"), f(G12, "QTY"),
                                 f(G13, "NOWSU"), f(G13, "SAFESU"), f(G13, "QTY"), f(G2, "QTY")})
        for (grid::Grid *g : {pcGrid1TV1, pcGrid12TV1, pcGrid13TV1, pcGrid2TV1})
            setDecimals(g, field, qty);
    for (const QString &field : {f(G1, "INPRICE"), f(G1, "OUTPRICE"), f(G12, "PRICE"), f(G13, "PRICE"), f(G2, "PRICE")})
        for (grid::Grid *g : {pcGrid1TV1, pcGrid12TV1, pcGrid13TV1, pcGrid2TV1})
            setDecimals(g, field, price);
    for (const QString &field : {f(G2, "GUM"), f(G2, "VAT"), f(G2, "SUM")})
        setDecimals(pcGrid2TV1, field, 0);
}

// In single mode the tick column is hidden and cannot be brought back by customizing, and the
// multi-choice action is off. The same switch covers all three tab grids, so changing tabs does
// not change the mode.
void TProductChoice_f::applyChoiceMode(bool multi)
{
    for (grid::Grid *g : {pcGrid1TV1, pcGrid12TV1, pcGrid13TV1}) {
        const QString choice = g->view()->objectName() + QStringLiteral("CHOICE");
        g->model().updateColumn(g->columnIndex(choice), [multi](GridColumn &c) { c.customizable = multi; });
        g->setColumnVisible(choice, multi);
    }
    ac_MultiChoice->setEnabled(multi);
}

bool TProductChoice_f::registerLayoutShown() const
{
    return chbReg->isChecked();
}

// Gives the space to the product tabs and shrinks the history panel to its bar, or to a fixed part
// when the searched price needs the history grid. The bar stays visible because it carries the
// check box that leads to the other layout.
void TProductChoice_f::setRegisterLayout()
{
    // This is also called from FormShow and the price source box, where no click has checked the
    // box. Checking it clears chbHistory through the button group.
    chbReg->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{edtFindReg, cmbFindReg, btnFindReg, btnFindRegAll})
        w->setVisible(true);
    for (QWidget *w : std::initializer_list<QWidget *>{edtFindHistory, cmbFindHistory, btnFindHistory})
        w->setVisible(false);
    pnl_regbody->setVisible(true);
    auto *main = static_cast<QVBoxLayout *>(layout());
    main->setStretchFactor(pnl_reg, 1);
    main->setStretchFactor(pnl_history, 0);
    if (priceSource() == PriceSource::Searched) {
        showSearchedHistory();
    } else {
        pcGrid2TV1->setVisible(false);
        pnl_history->setMinimumHeight(0);
        pnl_history->setMaximumHeight(QWIDGETSIZE_MAX);
        // Item 0 of the panel's layout is its bar, so this leaves just the height of that bar.
        pnl_history->setFixedHeight(pnl_history->layout()->itemAt(0)->sizeHint().height());
    }
    edtFindReg->setFocus(Qt::OtherFocusReason);
}

// Shows the history grid below the product tabs at a fixed height, so both can be used together.
void TProductChoice_f::showSearchedHistory()
{
    pcGrid2TV1->setVisible(true);
    pnl_history->setFixedHeight(kSearchedHistoryHeight);
}

// The counterpart of setRegisterLayout. Only the body of pnl_reg is hidden, so its bar, with the
// check box for going back, remains.
void TProductChoice_f::setHistoryLayout()
{
    chbHistory->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{edtFindReg, cmbFindReg, btnFindReg, btnFindRegAll})
        w->setVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{edtFindHistory, cmbFindHistory, btnFindHistory})
        w->setVisible(true);
    pnl_regbody->setVisible(false);
    pcGrid2TV1->setVisible(true);
    // Lifts the fixed height set by the register layout. Without this the panel could not grow,
    // whatever its stretch factor.
    pnl_history->setMinimumHeight(0);
    pnl_history->setMaximumHeight(QWIDGETSIZE_MAX);
    auto *main = static_cast<QVBoxLayout *>(layout());
    main->setStretchFactor(pnl_reg, 0);
    main->setStretchFactor(pnl_history, 1);
    edtFindHistory->setFocus(Qt::OtherFocusReason);
}

// Ticking reads the groups afresh and selects the first one; unticking clears the number. The
// product tab is not reloaded here, so the change counts from the next load.
void TProductChoice_f::groupFilterClicked(bool ticked)
{
    if (!ticked) {
        pnl_group->setVisible(false);
        pb_no = 0;
        return;
    }
    pnl_group->setVisible(true);
    guarded([this] {
        groupRows_ = loadProductGroups(dm_.FDConnection1, Settings(dm_.InfoData1).listOrder());
        std::vector<grid::Record> rows;
        rows.reserve(groupRows_.size());
        for (const GroupListRow &r : groupRows_)
            rows.push_back({r.pb_no, r.code, r.name});
        pgGrid1TV1->setRows(std::move(rows));
        // Stays 0 when the list is empty or shows no row, so no group is applied in that case.
        pb_no = 0;
        if (pgGrid1TV1->focusFirstShown()) {
            pg1SelectLine = pgGrid1TV1->currentRecord();
            pb_no = pgGrid1TV1->value(pg1SelectLine, f(PG, "NO")).toInt();
        }
    });
}

// Collects the search from the controls at the moment of a load, so later changes in the boxes
// have no effect on rows already shown. A group number is passed only while its box is ticked.
ChooserQuery TProductChoice_f::query() const
{
    ChooserQuery q;
    q.side = dealSide();
    q.cu_no = request_.cu_no;
    q.clas = request_.clas;
    q.findColumn = cmbFindReg->currentIndex();
    q.findText = edtFindReg->text();
    q.pb_no = chb_viewprgroup->isChecked() ? pb_no : 0;
    q.order = Settings(dm_.InfoData1).listOrder();
    return q;
}

// Runs a step and turns a database or user error into a warning and a false result. Other
// exceptions pass through. A caller that needs the step's result must stop on false.
bool TProductChoice_f::guarded(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const db::DbError &e) {
        warn(e.text());
    } catch (const UserError &e) {
        warn(e.message());
    }
    return false;
}

void TProductChoice_f::LoadActiveTab()
{
    QWidget *tab = PageControl_All->currentWidget();
    // The price source matters for the tab of all products alone. Rows of the other two tabs are
    // written with the price they show, without asking priceSource().
    cmbType->setEnabled(tab == ts_reg);
    if (tab == ts_reg)
        LoadAllProducts();
    else if (tab == ts_Assignment)
        LoadAssignedProducts();
    else
        LoadPreviousProducts();
}

namespace {
// Moves the keyboard into the grid, so after a search the arrow keys and Enter work at once.
void focusLoaded(grid::Grid *g)
{
    g->focusFirstShown();
    g->view()->setFocus(Qt::OtherFocusReason);
}
} // namespace

void TProductChoice_f::LoadAllProducts()
{
    // The read finishes before the fill begins. If it fails, the grid and allRows_ both keep their
    // earlier rows and still match each other.
    guarded([this] { FillAllGrid(readAllProducts(dm_.FDConnection1, query())); });
    focusLoaded(pcGrid1TV1);
}

void TProductChoice_f::LoadAssignedProducts()
{
    guarded([this] { FillAssignedGrid(loadAssignedProducts(dm_.FDConnection1, query())); });
    focusLoaded(pcGrid12TV1);
}

// As in the other tabs, a failed read leaves the earlier rows in place, and the focus goes to the
// grid either way.
void TProductChoice_f::LoadPreviousProducts()
{
    guarded([this] { FillPreviousGrid(loadPreviousProducts(dm_.FDConnection1, query())); });
    focusLoaded(pcGrid13TV1);
}

// Hands the model the read rows with one function per column instead of building records. The
// functions must follow the order of allColumns, and the sale price column takes the level price.
// Record i of the grid is row i of the read, which the choosing methods rely on.
void TProductChoice_f::FillAllGrid(std::shared_ptr<const db::RowSet> rows)
{
    using Rows = db::RowSet;
    // Turns a number into a yes or no: 0 shows nothing, while 1 or 3 shows the dot.
    auto flag = [](int column) {
        return grid::ReadColumn{-1, [column](const Rows &r, int i) { return QVariant(r.integer(i, column) > 0); }};
    };
    auto text = [](int column) {
        return grid::ReadColumn{-1, [column](const Rows &r, int i) { return QVariant(r.string(i, column)); }};
    };
    auto number = [](int column) {
        return grid::ReadColumn{-1, [column](const Rows &r, int i) { return QVariant(r.real(i, column)); }};
    };
    // In the order of the grid's columns, as the records of a row would be.
    std::vector<grid::ReadColumn> columns{
        {-1, [](const Rows &, int) { return QVariant(false); }},
        flag(kAllSpecial),
        flag(kAllTraded),
        {-1, [](const Rows &r, int i) { return QVariant(int(r.integer(i, kAllNo))); }},
        text(kAllCode),
        text(kAllPummyung),
        text(kAllGukuk),
        text(kAllDanwi),
        number(kAllInprice),
        number(kAllLevelPrice),
        {-1, [](const Rows &r, int i) { return QVariant(taxTypeListWord(r.string(i, kAllTax))); }},
        number(kAllNowsu),
        number(kAllSafesu)};
    // Keeps a share of the rows for the choosing methods. This must come before the next
    // statement, which moves the pointer away.
    allRows_ = rows;
    pcGrid1TV1->model().fillFrom(std::move(rows), std::move(columns));
}

// Builds the records first and then moves the rows into assignedRows_, so both have the same
// length and order. The rows keep values that the grid shows changed, such as the tax letter.
void TProductChoice_f::FillAssignedGrid(std::vector<AssignedRow> rows)
{
    std::vector<grid::Record> records;
    records.reserve(rows.size());
    for (const AssignedRow &r : rows)
        records.push_back({false, r.pr_no, r.code, r.pummyung, r.gukuk, r.danwi, r.qty, r.price,
                           taxTypeListWord(r.taxLetter), r.nowsu, r.safesu});
    assignedRows_ = std::move(rows);
    pcGrid12TV1->setRows(std::move(records));
}

void TProductChoice_f::FillPreviousGrid(std::vector<PreviousRow> rows)
{
    std::vector<grid::Record> records;
    records.reserve(rows.size());
    for (const PreviousRow &r : rows)
        records.push_back({false, r.date, r.pr_no, r.code, r.pummyung, r.gukuk, r.danwi, r.su, r.dan,
                           taxTypeListWord(r.taxLetter), r.nowsu, r.safesu});
    // Replaced together with the grid's records, because g13SelectLine is used as an index into
    // this list.
    previousRows_ = std::move(rows);
    pcGrid13TV1->setRows(std::move(records));
}

void TProductChoice_f::FillHistoryGrid(std::vector<HistoryRow> rows)
{
    std::vector<grid::Record> records;
    records.reserve(rows.size());
    for (const HistoryRow &r : rows)
        records.push_back({r.cu_no, r.pr_no, r.date, r.cuCode, r.cuNick, r.code, r.pummyung, r.gukuk, r.danwi, r.su,
                           r.dan, taxTypeListWord(r.taxLetter), r.gum, r.vat, r.sum});
    // WriteHistoryLine looks up the current record here, so this list and the grid must change
    // together.
    historyRows_ = std::move(rows);
    pcGrid2TV1->setRows(std::move(records));
}

// Empties the grid and its rows before searching, so that after a failure or an empty result no
// row of the previous search can be picked.
void TProductChoice_f::SearchTradeHistory()
{
    pcGrid2TV1->setRows({});
    historyRows_.clear();
    // An empty optional searches the deals of all customers. The current customer is the one in
    // the request.
    const std::optional<int> customer =
        cmbCustomer->currentIndex() == kCurrentCustomer ? std::optional<int>(request_.cu_no) : std::nullopt;
    std::vector<HistoryRow> rows;
    if (!guarded([&] { rows = searchTradeHistory(dm_.FDConnection1, dealSide(), customer, edtFindHistory->text()); }))
        return;
    if (rows.empty()) {
        // Without hits the focus returns to the text, ready for another try.
        edtFindHistory->setFocus(Qt::OtherFocusReason);
        return;
    }
    FillHistoryGrid(std::move(rows));
    focusLoaded(pcGrid2TV1);
}

// Any page other than the assigned and previous ones counts as the tab of all products.
grid::Grid *TProductChoice_f::activeTabGrid() const
{
    QWidget *tab = PageControl_All->currentWidget();
    if (tab == ts_Assignment)
        return pcGrid12TV1;
    if (tab == ts_Previous)
        return pcGrid13TV1;
    return pcGrid1TV1;
}

void TProductChoice_f::tabGridChosen(grid::Grid *g, bool byEnter)
{
    // In multi-choice a click only moves the focus or ticks; Enter still writes one row.
    if (!byEnter && multiChoiceMode())
        return;
    // A record number, not a place on screen, so it finds the right source row under sorting and
    // filters too.
    const int record = g->currentRecord();
    if (g == pcGrid1TV1) {
        g1SelectLine = record;
        ChooseByPriceSource();
    } else if (g == pcGrid12TV1) {
        g12SelectLine = record;
        WriteAssignedRow();
    } else {
        g13SelectLine = record;
        WritePreviousRow();
    }
}

// Notes where and when a mouse button was released, for writeLine to use. The event itself is
// passed on and not held back.
bool TProductChoice_f::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<const QMouseEvent *>(event);
        releasedAt_ = me->globalPosition();
        releasedButton_ = me->button();
        sinceRelease_.start();
    }
    return QDialog::eventFilter(watched, event);
}

// Every choice ends here. The line is written before the quantity box is asked to take the focus,
// and in a multi-choice run the method stops there. Otherwise it closes the chooser; with a
// double-click time of 500 ms, a release 20 ms ago leaves a DoubleClickRest behind, while Enter
// pressed 3 seconds after the last click does not.
void TProductChoice_f::writeLine(const ChosenLine &line)
{
    target_.writeChosenLine(line);
    target_.focusQuantity();
    if (multiRun_)
        return;
    // Closed by a click: the rest of a double click stays with the chooser.
    if (sinceRelease_.isValid() && sinceRelease_.elapsed() < QApplication::doubleClickInterval())
        new DoubleClickRest(releasedAt_, releasedButton_);
    accept();
}

// Works out the line for a product of the first tab by the chosen price source. The outcome is
// either a finished line or a history from which the user still has to pick. The first test covers
// a grid not yet loaded, an empty one and a record number outside the rows.
void TProductChoice_f::ChooseByPriceSource()
{
    if (!allRows_ || pcGrid1TV1->recordCount() == 0 || g1SelectLine < 0 || g1SelectLine >= allRows_->rowCount())
        return;
    const ProductListRow row = productListRow(*allRows_, g1SelectLine);
    PriceSourceContext ctx;
    ctx.side = dealSide();
    ctx.cu_no = request_.cu_no;
    ctx.taxFromCustomer = Settings(dm_.InfoData1).taxTypeSource() == TaxTypeSource::Customer;
    ctx.historyAllCustomers = cmbCustomer->currentIndex() == kAllCustomers;
    PriceSourceChoice choice;
    // After an error the warning has been shown, nothing is written and the chooser stays open.
    if (!guarded([&] { choice = chooseByPriceSource(dm_.FDConnection1, ctx, row, priceSource()); }))
        return;
    // Nothing is written yet in this case. The next click or Enter in the history grid completes
    // the choice through WriteHistoryLine.
    if (choice.outcome == PriceSourceChoice::Outcome::ShowHistory) {
        showSearchedHistory();
        FillHistoryGrid(std::move(choice.history));
        focusLoaded(pcGrid2TV1);
        return;
    }
    // The rows behind the price replace the contents of the matching tab, and its selected line
    // becomes the first of them. The line written below comes from choice.line in either case.
    if (!choice.previousRows.empty()) {
        FillPreviousGrid(std::move(choice.previousRows));
        g13SelectLine = 0;
    } else if (!choice.assignedRows.empty()) {
        FillAssignedGrid(std::move(choice.assignedRows));
        g12SelectLine = 0;
    }
    writeLine(choice.line);
}

void TProductChoice_f::WriteRegisteredPrice()
{
    if (!allRows_ || pcGrid1TV1->recordCount() == 0 || g1SelectLine < 0 || g1SelectLine >= allRows_->rowCount())
        return;
    const bool fromCustomer = Settings(dm_.InfoData1).taxTypeSource() == TaxTypeSource::Customer;
    writeLine(registeredPriceLine(productListRow(*allRows_, g1SelectLine), dealSide(), fromCustomer));
}

// The selected line is -1 or out of range when no row is current, and then nothing is written.
void TProductChoice_f::WriteAssignedRow()
{
    if (pcGrid12TV1->recordCount() == 0 || g12SelectLine < 0 || g12SelectLine >= int(assignedRows_.size()))
        return;
    writeLine(assignedLine(assignedRows_[size_t(g12SelectLine)]));
}

// Uses the row's own quantity, price and tax from previousRows_, with the same range test as the
// assigned tab.
void TProductChoice_f::WritePreviousRow()
{
    if (pcGrid13TV1->recordCount() == 0 || g13SelectLine < 0 || g13SelectLine >= int(previousRows_.size()))
        return;
    writeLine(previousRowLine(previousRows_[size_t(g13SelectLine)]));
}

// Reads the current record itself, because both the click and the Enter connection call it without
// passing one.
void TProductChoice_f::WriteHistoryLine()
{
    g2SelectLine = pcGrid2TV1->currentRecord();
    if (pcGrid2TV1->recordCount() == 0 || g2SelectLine < 0 || g2SelectLine >= int(historyRows_.size()))
        return;
    writeLine(historyLine(historyRows_[size_t(g2SelectLine)]));
}

// Writes the ticked rows of the active tab one after another, saving the line entry each time, and
// closes at the end. Ticks in the other tabs are not looked at.
void TProductChoice_f::ac_MultiChoiceExecute()
{
    if (!multiChoiceMode())
        return;
    grid::Grid *g = activeTabGrid();
    const QString choice = g->view()->objectName() + QStringLiteral("CHOICE");
    // The rows as shown now: after the user's filters and sorting; hidden rows are not taken.
    std::vector<int> ticked;
    for (const grid::DisplayedRow &r : g->displayedRows())
        if (r.kind == grid::RowKind::Data && g->model().isTicked(r.record, choice))
            ticked.push_back(r.record);
    // With nothing ticked the chooser stays open.
    if (ticked.empty())
        return;
    // Makes writeLine return before it closes the dialog, so the loop can go on to the next
    // product.
    multiRun_ = true;
    // The record numbers were collected beforehand and remain valid: choosing by price source may
    // refill the other two tabs, but not the grid being worked through.
    for (int record : ticked) {
        if (g == pcGrid1TV1) {
            g1SelectLine = record;
            ChooseByPriceSource();
        } else if (g == pcGrid12TV1) {
            g12SelectLine = record;
            WriteAssignedRow();
        } else {
            g13SelectLine = record;
            WritePreviousRow();
        }
        // The line entry holds one line at a time, so it is saved before the next product is
        // written over it.
        target_.saveLineEntry();
    }
    multiRun_ = false;
    accept();
}

void TProductChoice_f::ac_ProductExecute()
{
    // Repeats the state of the action for calls that do not come from its button, since the opener
    // may be empty while it is disabled.
    if (!ac_Product->isEnabled())
        return;
    try {
        // A missing permission arrives as a UserError; its message is shown and the register is
        // not opened.
        CheckPermission(dm_, QStringLiteral("da_product"));
    } catch (const UserError &e) {
        warn(e.message());
        return;
    }
    productRegisterOpener()(this);
}

// Anything but Yes counts as no, including closing the box with Escape.
bool TProductChoice_f::ask(const QString &question)
{
    return QMessageBox::question(this, applicationTitle(), question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void TProductChoice_f::inform(const QString &text)
{
    QMessageBox::information(this, applicationTitle(), text);
}

void TProductChoice_f::warn(const QString &text)
{
    QMessageBox::warning(this, applicationTitle(), text);
}

// Warns when the setting could not be stored and returns the same text, empty on success. The
// handlers below go on either way, so the choice still applies in the open window.
QString TProductChoice_f::saveSetting(const QString &column, const QString &value)
{
    const QString failure = writeChooserSetting(dm_, column, value);
    if (!failure.isEmpty())
        warn(failure);
    return failure;
}

// A new price source takes effect in this window whether or not the user agrees to save it. Saving
// goes to the column for the current side, so sales and purchases keep separate defaults.
void TProductChoice_f::cmbTypePropertiesCloseUp(int entry)
{
    // Tested before anything is asked or saved. The box already shows the new entry at this point,
    // so it is set back to the last accepted one.
    if (multiChoiceMode() && entry == int(PriceSource::Searched)) {
        inform(kSearchedPriceInMultiMode);
        cmbType->setCurrentIndex(OldType);
        return;
    }
    // Picking the entry that is already chosen also sends the signal, and should not lead to a
    // question.
    if (entry == OldType)
        return;
    if (ask(kAskSavePriceSource))
        saveSetting(priceSourceColumn(dealSide()), kPriceSourceWords.value(entry));
    // Updated after the question and before the layout change, so the next pick is compared with
    // this entry.
    OldType = entry;
    if (priceSource() == PriceSource::Searched) {
        showSearchedHistory();
    } else {
        setRegisterLayout();
    }
}

// The mirror of the test in the price source box: whichever of the two is chosen second is
// refused, so multi-choice and the searched price are never on together.
void TProductChoice_f::cxComboBox1PropertiesCloseUp(int entry)
{
    if (entry == kMultiMode && priceSource() == PriceSource::Searched) {
        inform(kMultiModeWithSearchedPrice);
        cmb_multichoice->setCurrentIndex(OldMultiChoiceMode);
        return;
    }
    // Asks only after a real change. The mode itself is applied below regardless of the answer.
    if (entry != OldMultiChoiceMode && ask(kAskSaveChoiceMode))
        saveSetting(QStringLiteral("ki_multichoice"),
                    entry == kMultiMode ? settingwords::MultiChoice : settingwords::SingleChoice);
    OldMultiChoiceMode = entry;
    applyChoiceMode(entry == kMultiMode);
}

// Offers to save the scope but does not search again. The new scope is read from the box at the
// next history search or price choice.
void TProductChoice_f::cmbCustomerPropertiesCloseUp(int entry)
{
    if (entry != OldCustomer && ask(kAskSaveHistoryScope))
        saveSetting(QStringLiteral("ki_view_ip"), entry == kCurrentCustomer ? settingwords::HistoryCurrentCustomer
                                                                            : settingwords::HistoryAllCustomers);
    OldCustomer = entry;
}

// The mode has to be in callerTags before the dialog runs, because side, price source and starting
// tab are derived from it. exec returns once the dialog has closed, and the chooser is destroyed
// on leaving, so the target and the request need to live just as long as this call.
void openProductChooser(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent, LineEntryTarget &target,
                        const ProductChoiceRequest &request)
{
    callerTags.ProductPickMode = request.mode;
    TProductChoice_f chooser(dm, folder, target, request, parent);
    chooser.exec();
}

} // namespace kovantu::app
