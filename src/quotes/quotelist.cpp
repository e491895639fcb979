/*
 * Shows stored estimates or purchase orders in two grids, the documents above and the chosen
 * document's lines below, and starts new, edit, delete, print, export and copy work from them. One
 * window class serves both kinds and switches captions, rights and columns on list_. The first
 * show queues FormShow, which sets the period and reads the list. db_refresh fills the upper grid
 * and drops the selection; chooseRow sets it again and reads the lines. Edit, delete and copy need
 * that selection, and the forms they open are told their task through callerTags.
 */
#include "quotes/quotelist.h"

#include "app/bulklist.h"
#include "app/codewords.h"
#include "app/datehelpers.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/registerwindow.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "app/styles.h"
#include "app/windowread.h"
#include "deals/ledgers/dealactions.h"
#include "platform/apptitle.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridhelpers.h"
#include "platform/grid/gridlayout.h"
#include "platform/grid/gridwidgets.h"
#include "platform/ini/inifile.h"
#include "platform/text/datetext.h"
#include "platform/xlsx/workbook.h"

#include <QAction>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace kovantu::quotes {
namespace {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

// Sets only what the callers vary; editable, sortable and the rest keep GridColumn's defaults,
// some of which lowerColumns changes afterwards. band is an index into the grid's band list, and
// -1 puts the column in no band, as in the lower grid, which has none.
GridColumn column(const QString &field, const QString &caption, int band, int width,
                  ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.band = band;
    c.width = width;
    c.kind = kind;
    return c;
}

// Columns kept out of sight but needed by the code: chooseRow takes SelectNO, cu_no and da_no from
// such cells, and the tick handling and the ZeroNo styles read STATE, PRNO, cuno and dano by field
// name. The kind starts as Number, so a hidden column that holds text has to be changed by the
// caller.
GridColumn hiddenColumn(const QString &field, const QString &caption = {})
{
    GridColumn c = column(field, caption, -1, 60, ColumnKind::Number);
    c.visible = false;
    c.hiddenKey = true;
    c.customizable = false;
    return c;
}

GridColumn number(const QString &field, const QString &caption, int band, int width)
{
    return column(field, caption, band, width, ColumnKind::Number);
}

// The values are positions in the vector that upperBands returns, so the two must change together.
// For orders that vector ends at index 4, bMessage; index 5, bInfo, exists for estimates alone,
// and upperColumns uses it under the same condition.
enum UpperBand { bBasic, bCustomer, bAmount, bEmployee, bMessage, bInfo };

std::vector<GridBand> upperBands(QuoteList list)
{
    std::vector<GridBand> b{GridBand(QStringLiteral("기본정보"), true, {}, true),
                            GridBand(QStringLiteral("거래처"), true, {}, true),
                            GridBand({}, true, QStringLiteral("amount"), true), GridBand(QStringLiteral("담당사원")),
                            GridBand(QStringLiteral("Message"))};
    if (list == QuoteList::Estimate)
        b.push_back(GridBand(QStringLiteral("정보1")));
    return b;
}

// db_refresh fills these columns from a row set by index, one entry for each of headerFields, and
// passes no field names. The columns therefore have to stand in the order of headerFields, with
// the estimate-only ones in the same places. The names matter too: focusedHeaderCells and
// writeDetailWorkbook look header fields up in the grid by name.
std::vector<GridColumn> upperColumns(QuoteList list)
{
    const bool est = list == QuoteList::Estimate;
    std::vector<GridColumn> c{column(QStringLiteral("state"), doneWord(list), bBasic, 40),
                              column(QStringLiteral("date"), QStringLiteral("작성일자"), bBasic, 75, ColumnKind::Date),
                              column(QStringLiteral("delivery"), est ? QStringLiteral("출고예정일") : QStringLiteral("입고예정일"),
                                     bBasic, 75)};
    if (est)
        c.push_back(column(QStringLiteral("gubun"), QStringLiteral("구분"), bBasic, 75));
    c.push_back(column(QStringLiteral("cucode"), QStringLiteral("코드"), bCustomer, 60));
    c.push_back(column(QStringLiteral("susin"), QStringLiteral("수신"), bCustomer, 150));
    c.push_back(column(QStringLiteral("reference"), QStringLiteral("참조"), bCustomer, 120));
    c.push_back(column(QStringLiteral("tel"), QStringLiteral("전화"), bCustomer, 80));
    c.push_back(column(QStringLiteral("fax"), QStringLiteral("팩스"), bCustomer, 80));
    c.push_back(number(QStringLiteral("gum"), QStringLiteral("금액"), bAmount, 100));
    c.push_back(column(QStringLiteral("dacode"), QStringLiteral("코드"), bEmployee, 45));
    c.push_back(column(QStringLiteral("daname"), QStringLiteral("담당자"), bEmployee, 80));
    c.push_back(column(QStringLiteral("handphon"), QStringLiteral("휴대폰"), bEmployee, 90));
    c.push_back(column(QStringLiteral("mail"), QStringLiteral("이메일"), bEmployee, 150));
    for (int i = 1; i <= 4; ++i)
        c.push_back(column(QStringLiteral("msg%1").arg(i), QStringLiteral("Message%1").arg(i), bMessage, 200));
    if (est) {
        c.push_back(column(QStringLiteral("enddate"), QStringLiteral("유효기간"), bInfo, 200));
        c.push_back(column(QStringLiteral("condition"), QStringLiteral("결제조건"), bInfo, 200));
    }
    c.push_back(hiddenColumn(QStringLiteral("no"), QStringLiteral("no")));
    c.push_back(hiddenColumn(QStringLiteral("cuno"), QStringLiteral("cuno")));
    c.push_back(hiddenColumn(QStringLiteral("dano"), QStringLiteral("dano")));
    return c;
}

// The column order is shared with lineRecord, which returns a bare list of values: its eighteen
// entries must match the eighteen columns here one for one, from the tick at index 0 to the stored
// state at index 17. YESORNO and prvat2 show words, while STATE and PRVAT keep the stored values
// that the code tests and passes on.
std::vector<GridColumn> lowerColumns(QuoteList list)
{
    const bool est = list == QuoteList::Estimate;
    GridColumn choice = column(QStringLiteral("CHOICE"), QStringLiteral("☑"), -1, 32, ColumnKind::Tick);
    choice.editable = true;
    // A click on the header box ends in toggleAllTicks, which corrects the rows that the grid
    // itself has set.
    choice.headerTick = true;
    choice.headerTickToggle = true;
    std::vector<GridColumn> c{choice,
                              column(QStringLiteral("YESORNO"), doneWord(list), -1, 40),
                              column(QStringLiteral("FINISHDATE"), est ? QStringLiteral("출고완료일") : QStringLiteral("입고완료일"), -1, 75),
                              column(QStringLiteral("CODE"), QStringLiteral("코드"), -1, 40),
                              column(QStringLiteral("PUMMYUNG"), QStringLiteral("품명"), -1, 120),
                              column(QStringLiteral("GUKUK"), QStringLiteral("규격"), -1, 120),
                              column(QStringLiteral("DANWI"), QStringLiteral("단위"), -1, 40),
                              column(QStringLiteral("prvat2"), QStringLiteral("과세구분"), -1, 35),
                              number(QStringLiteral("SU"), QStringLiteral("수량"), -1, 70),
                              number(QStringLiteral("DAN"), QStringLiteral("단가"), -1, 80),
                              number(QStringLiteral("GUM"), QStringLiteral("공급가액"), -1, 70),
                              number(QStringLiteral("VAT"), QStringLiteral("세액"), -1, 70),
                              number(QStringLiteral("SUM"), QStringLiteral("합계"), -1, 100),
                              column(QStringLiteral("BIGO"), QStringLiteral("비고"), -1, 100),
                              hiddenColumn(QStringLiteral("PRNO"), QStringLiteral("제품NO")),
                              hiddenColumn(QStringLiteral("PRVAT"), QStringLiteral("부가세")),
                              hiddenColumn(QStringLiteral("NO"), QStringLiteral("NO")),
                              hiddenColumn(QStringLiteral("STATE"))};
    // hiddenColumn has made these two Number, but index 15 is PRVAT and index 17 is STATE, which
    // hold text. The indices count from CHOICE at 0, so a column inserted before them means that
    // both numbers have to move as well.
    c[15].kind = ColumnKind::Text;
    c[17].kind = ColumnKind::Text;
    // The tick column never sorts; in the order list 과세구분 alone filters, sorts and groups.
    for (GridColumn &col : c) {
        // For example, SU in the estimate list sorts, filters and groups, while CHOICE there only
        // filters and groups. In the order list SU does none of the three and prvat2 does all of
        // them.
        const bool taxType = col.field == QLatin1String("prvat2");
        col.sortable = est ? col.field != QLatin1String("CHOICE") : taxType;
        col.filterable = est || taxType;
        col.groupable = est || taxType;
    }
    return c;
}

grid::CellStyle styleOf(const app::GridStyle &s)
{
    return grid::CellStyle{s.background, s.text, s.bold};
}

// The stored state decides the tick a line starts with: N gives a ticked box, Y an unticked one,
// and any other state a null value, which leaves the box empty. A newly chosen document therefore
// has all its open lines ticked, and choosing it again discards the ticks the user has changed
// meanwhile.
grid::Record lineRecord(QuoteList list, const StoredQuoteLine &l)
{
    const QVariant tick = l.state == QLatin1String("N") ? QVariant(true)
                        : l.state == QLatin1String("Y") ? QVariant(false)
                                                        : QVariant();
    return {tick,      lineStateWord(list, l.state), l.nabdate, l.prcode, l.pummyung, l.gukuk, l.danwi,
            app::taxTypeListWord(l.vat), l.su, l.dan, l.gum, l.salevat, l.sum, l.message, l.prno, l.vat, l.no, l.state};
}

} // namespace

// The three build steps depend on each other: buildGrids puts the copy actions into the upper
// grid's menu, and buildLayout places the grids and puts the actions on buttons, so their order is
// fixed. className reads only list_, which the initialiser list has set, so it already gives the
// right name here, before the derived class has run its own part of the construction.
QuoteListWindow::QuoteListWindow(QuoteList list, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                 const QDate &today, app::Tmain_f *main, QWidget *parent)
    : QWidget(parent), list_(list), dm_(dm), folder_(folder), today_(today), main_(main)
{
    setObjectName(className());
    host_ = std::make_unique<ledgers::WindowActionHost>(mainWindow(), this);
    // A stored function, so another source for the path can be put in its place. The main window
    // is looked up when the function is called, not now. Without one the path is empty, which
    // ac_excel_allExecute treats like a cancelled dialog.
    chooseDetailPath = [this](const QString &name) -> QString {
        app::Tmain_f *m = mainWindow();
        if (!m)
            return {};
        return app::runSaveDialog(*m->SaveDialog1, app::SaveTarget::xlsx(name), this);
    };
    buildActions();
    buildGrids();
    buildLayout();
    setPickWindow(className(), this);
}

// Defined here, where the includes make the types held by host_ and userIni_ complete; unique_ptr
// needs that to delete them.
QuoteListWindow::~QuoteListWindow() = default;

QString QuoteListWindow::className() const
{
    return list_ == QuoteList::Estimate ? QStringLiteral("TEstimateManagement_f") : QStringLiteral("TOrderManagement_f");
}

QString QuoteListWindow::word() const
{
    return list_ == QuoteList::Estimate ? QStringLiteral("견적서") : QStringLiteral("발주서");
}

// A window given at construction wins. Otherwise the program's main window is looked up on each
// call, so one that appears later is still found. The result can be null; printing, the screen
// export and the path dialog then end without doing anything.
app::Tmain_f *QuoteListWindow::mainWindow() const
{
    return main_ ? main_ : app::programMainWindow();
}

// The host being replaced is deleted at once, so this must not be called while that host is still
// inside openModal or showList.
void QuoteListWindow::setActionHost(std::unique_ptr<ledgers::ActionHost> host)
{
    host_ = std::move(host);
}

void QuoteListWindow::buildActions()
{
    const bool est = list_ == QuoteList::Estimate;
    // Only an action with a key is added to the window itself: in the WidgetWithChildrenShortcut
    // context the action must belong to a widget, and its key then works while the focus is in
    // that widget or one of its children. The other actions reach the user through buttons and
    // menus alone.
    const auto make = [this](QAction *&a, const char *name, const QString &caption, QKeySequence key = {}) {
        a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
    };
    make(ac_new, "ac_new", QStringLiteral("등록"), Qt::Key_F2);
    make(ac_edt, "ac_edt", QStringLiteral("수정"), Qt::Key_F8);
    make(ac_del, "ac_del", QStringLiteral("삭제"), Qt::Key_F9);
    make(ac_ext, "ac_ext", QStringLiteral("닫기"), Qt::Key_Escape);
    make(ac_print, "ac_print", QStringLiteral("출력"));
    make(ac_excel_screen, "ac_excel_screen", QStringLiteral("화면"));
    make(ac_excel_all, "ac_excel_all", QStringLiteral("상세"));
    make(ac_sale, "ac_sale", est ? QStringLiteral("매출로 등록") : QStringLiteral("매출로 복사"));
    make(ac_buy, "ac_buy", est ? QStringLiteral("매입으로 복사") : QStringLiteral("매입으로 등록"));
    make(ac_estimate, est ? "ac_estmate" : "ac_estimate", QStringLiteral("견적서로 복사"));
    make(ac_order, "ac_order", QStringLiteral("발주서로 복사"));
    make(ac_findpanel, "ac_findpanel", QStringLiteral("검색"));
    // The object names of the two help actions double as page keys: their handlers pass
    // objectName() to openHelpPage, so renaming an action changes the page that is asked for.
    make(ac_help1, est ? "Use11_1_1" : "Use11_1_2", est ? QStringLiteral("견적서 작성") : QStringLiteral("발주서 작성"),
         Qt::Key_F1);
    make(ac_help2, est ? "Use11_1_3" : "Use11_1_4",
         est ? QStringLiteral("견적서 매출로 복사") : QStringLiteral("발주서 매입으로 복사"));

    connect(ac_new, &QAction::triggered, this, &QuoteListWindow::ac_newExecute);
    connect(ac_edt, &QAction::triggered, this, &QuoteListWindow::ac_edtExecute);
    connect(ac_del, &QAction::triggered, this, &QuoteListWindow::ac_delExecute);
    // Inside an MDI area the close goes to the subwindow around this widget, so that the frame
    // closes with its content. Standing alone, the widget closes itself.
    connect(ac_ext, &QAction::triggered, this, [this] {
        if (auto *sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
            sub->close();
        else
            close();
    });
    connect(ac_print, &QAction::triggered, this, &QuoteListWindow::ac_printExecute);
    connect(ac_excel_screen, &QAction::triggered, this, &QuoteListWindow::ac_excel_screenExecute);
    connect(ac_excel_all, &QAction::triggered, this, &QuoteListWindow::ac_excel_allExecute);
    connect(ac_sale, &QAction::triggered, this, [this] { copy(Copy::Sale); });
    connect(ac_buy, &QAction::triggered, this, [this] { copy(Copy::Buy); });
    connect(ac_estimate, &QAction::triggered, this, [this] { copy(Copy::Estimate); });
    connect(ac_order, &QAction::triggered, this, [this] { copy(Copy::Order); });
    // Switches between Never and Always; a grid in another find panel mode is left as it is.
    connect(ac_findpanel, &QAction::triggered, this, [this] {
        const grid::FindPanelMode m = Grid1TV1->findPanelMode();
        if (m == grid::FindPanelMode::Never)
            Grid1TV1->setFindPanelMode(grid::FindPanelMode::Always);
        else if (m == grid::FindPanelMode::Always)
            Grid1TV1->setFindPanelMode(grid::FindPanelMode::Never);
    });
    connect(ac_help1, &QAction::triggered, this, [this] { app::openHelpPage(folder_, ac_help1->objectName(), this); });
    connect(ac_help2, &QAction::triggered, this, [this] { app::openHelpPage(folder_, ac_help2->objectName(), this); });
}

void QuoteListWindow::buildGrids()
{
    const bool est = list_ == QuoteList::Estimate;
    const QString prefix = est ? QStringLiteral("es") : QStringLiteral("or");
    Grid1TV1 = grid::makeListGrid(upperColumns(list_), upperBands(list_), prefix + QStringLiteral("Grid1TV1"), this);
    Grid1TV1->setColumnMoving(true);
    Grid1TV1->setIndicatorVisible(true);
    Grid1TV1->setGroupByBoxVisible(false);
    Grid1TV1->setFooterVisible(false);
    const QString done = doneWord(list_);
    // The state cell holds the word that headerStateWord made during the fill, not the stored
    // value, so it is compared with doneWord. The word is copied into the lambda because the model
    // keeps the function long after buildGrids has returned.
    Grid1TV1->model().setRowStyle([done](const grid::GridModel &m, int row) -> grid::CellStyle {
        if (m.value(row, QStringLiteral("state")).toString() == done)
            return styleOf(app::GridStyles().GridStyleChecked);
        return {};
    });
    // A document whose cuno or dano is 0 shows its customer or employee cells in the ZeroNo style;
    // for the customer this is the same 0 that makes copy refuse a sale or purchase. An empty or
    // null key cell also becomes 0 in toInt and is marked in the same way.
    Grid1TV1->model().setCellStyle([](const grid::GridModel &m, int row, int col) -> grid::CellStyle {
        const QString &f = m.column(col).field;
        if ((f == QLatin1String("cucode") || f == QLatin1String("susin")) && m.value(row, QStringLiteral("cuno")).toInt() == 0)
            return styleOf(app::GridStyles().ZeroNo);
        if ((f == QLatin1String("dacode") || f == QLatin1String("daname")) && m.value(row, QStringLiteral("dano")).toInt() == 0)
            return styleOf(app::GridStyles().ZeroNo);
        return {};
    });
    connect(Grid1TV1, &grid::Grid::recordClicked, this, &QuoteListWindow::chooseRow);
    connect(Grid1TV1, &grid::Grid::currentRecordChanged, this, [this](int record) {
        // The refresh's own focus leaves the selection empty; every later move chooses the row,
        // so no action pairs one document's key with another's cells.
        if (!refreshing_ && record >= 0)
            chooseRow(record);
    });
    // Choosing first sets cl and SelectNO for the clicked row, so the edit finds a selection even
    // if none stood before.
    connect(Grid1TV1, &grid::Grid::recordDoubleClicked, this, [this](int record) {
        chooseRow(record);
        ac_edtExecute();
    });

    Grid2TV1 = grid::makeListGrid(lowerColumns(list_), {}, prefix + QStringLiteral("Grid2TV1"), this);
    // The grid as a whole has to accept edits, or the editable CHOICE boxes could not be ticked.
    Grid2TV1->setReadOnly(false);
    Grid2TV1->setIndicatorVisible(true);
    Grid2TV1->setGroupByBoxVisible(false);
    Grid2TV1->setFooterVisible(false);
    Grid2TV1->setColumnMoving(true);
    Grid2TV1->model().setRowStyle([](const grid::GridModel &m, int row) -> grid::CellStyle {
        if (m.isTicked(row, QStringLiteral("CHOICE")))
            return styleOf(app::GridStyles().GridStyleChecked);
        return {};
    });
    // Only the four product cells are marked, and only when the line has no product key; amounts
    // and notes keep their normal look. The field list is static, so it is built once and not
    // again for every cell asked about.
    Grid2TV1->model().setCellStyle([](const grid::GridModel &m, int row, int col) -> grid::CellStyle {
        static const QStringList product{QStringLiteral("CODE"), QStringLiteral("PUMMYUNG"), QStringLiteral("GUKUK"),
                                         QStringLiteral("DANWI")};
        if (product.contains(m.column(col).field) && m.value(row, QStringLiteral("PRNO")).toInt() == 0)
            return styleOf(app::GridStyles().ZeroNo);
        return {};
    });
    connect(Grid2TV1, &grid::Grid::headerTickToggled, this, [this](const QString &, bool) { toggleAllTicks(); });

    const QString base = est ? QStringLiteral("EstimateManagement") : QStringLiteral("OrderManagement");
    layout1_ = new grid::RegisterLayout(Grid1TV1, folder_.filePath(QStringLiteral("TableConf/%11.ini").arg(base)));
    layout2_ = new grid::RegisterLayout(Grid2TV1, folder_.filePath(QStringLiteral("TableConf/%12.ini").arg(base)));
    // Both layouts were made without a parent; the window takes them over here, so they are
    // deleted with it.
    layout1_->setParent(this);
    layout2_->setParent(this);
    ac_SettingSave1 = layout1_->saveAction();
    ac_SettingOriginal1 = layout1_->removeAction();
    ac_SettingSave2 = layout2_->saveAction();
    ac_SettingOriginal2 = layout2_->removeAction();
    ac_SettingSave1->setObjectName(QStringLiteral("ac_SettingSave1"));
    ac_SettingOriginal1->setObjectName(QStringLiteral("ac_SettingOriginal1"));
    ac_SettingSave2->setObjectName(QStringLiteral("ac_SettingSave2"));
    ac_SettingOriginal2->setObjectName(QStringLiteral("ac_SettingOriginal2"));
    for (QAction *a : {ac_SettingSave1, ac_SettingSave2})
        a->setText(QStringLiteral("형식 저장"));
    for (QAction *a : {ac_SettingOriginal1, ac_SettingOriginal2})
        a->setText(QStringLiteral("형식 제거"));

    upperMenu = new QMenu(this);
    upperMenu->setObjectName(QStringLiteral("upperMenu"));
    upperMenu->addActions({ac_SettingSave1, ac_SettingOriginal1});
    upperMenu->addSeparator();
    // copyMenu holds the same four action objects, so a change to an action's caption or enabled
    // state shows in both menus.
    upperMenu->addActions({ac_sale, ac_buy, ac_estimate, ac_order});
    Grid1TV1->setContextMenu(upperMenu);
    lowerMenu = new QMenu(this);
    lowerMenu->setObjectName(QStringLiteral("lowerMenu"));
    lowerMenu->addActions({ac_SettingSave2, ac_SettingOriginal2});
    Grid2TV1->setContextMenu(lowerMenu);
}

void QuoteListWindow::buildLayout()
{
    const bool est = list_ == QuoteList::Estimate;
    const QString w = word();
    resize(1100, 680);

    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("pnl_title"));
    auto *tl = new QHBoxLayout(titleBar);
    tl->setContentsMargins(6, 4, 6, 4);
    lab_title = new QLabel(est ? QStringLiteral("견적/수주서 관리") : QStringLiteral("발주서 관리"), titleBar);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont f = lab_title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    lab_title->setFont(f);
    // A click on the button's face triggers the action passed as face, and the arrow beside it
    // opens the menu. setDefaultAction writes the action's own text into the button, so a caption
    // such as the one on btn_copy has to be set afterwards; Qt copies the action's text again
    // whenever that action changes.
    const auto menuButton = [titleBar](const char *name, QAction *face, QMenu *menu) {
        auto *b = new QToolButton(titleBar);
        b->setObjectName(QLatin1String(name));
        b->setDefaultAction(face);
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    copyMenu = new QMenu(this);
    copyMenu->setObjectName(QStringLiteral("copyMenu"));
    copyMenu->addActions({ac_sale, ac_buy, ac_estimate, ac_order});
    excelMenu = new QMenu(this);
    excelMenu->setObjectName(QStringLiteral("excelMenu"));
    excelMenu->addActions({ac_excel_screen, ac_excel_all});
    helpMenu = new QMenu(this);
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->addActions({ac_help1, ac_help2});
    // The copy button's face: 매출로 등록 in the estimate list, 매출로 복사 in the order list.
    btn_copy = menuButton("btn_copy", ac_sale, copyMenu);
    btn_copy->setText(QStringLiteral("복사"));
    btn_prt = app::actionButton(QStringLiteral("btn_prt"), ac_print, titleBar);
    btn_excel = menuButton("btn_excel", ac_excel_screen, excelMenu);
    btn_excel->setText(QStringLiteral("엑셀"));
    btn_ext = app::actionButton(QStringLiteral("btn_ext"), ac_ext, titleBar);
    tl->addWidget(lab_title);
    tl->addStretch(1);
    for (QWidget *b : std::initializer_list<QWidget *>{btn_copy, btn_prt, btn_excel, btn_ext})
        tl->addWidget(b);

    auto *searchBar = new QWidget(this);
    searchBar->setObjectName(QStringLiteral("pnl_search"));
    auto *sl = new QHBoxLayout(searchBar);
    sl->setContentsMargins(2, 2, 2, 2);
    btn_findpanel = app::actionButton(QStringLiteral("btn_findpanel"), ac_findpanel, searchBar);
    const auto dateEdit = [searchBar](const QString &name) {
        auto *e = new QDateEdit(searchBar);
        e->setObjectName(name);
        e->setDisplayFormat(text::kDateFormat);
        e->setCalendarPopup(true);
        return e;
    };
    startdate = dateEdit(QStringLiteral("startdate"));
    enddate = dateEdit(QStringLiteral("enddate"));
    btn_date = new QPushButton(QStringLiteral("…"), searchBar);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    btn_date->setAutoDefault(false);
    btn_date->setFixedWidth(26);
    btn_view = new QPushButton(QStringLiteral("조회"), searchBar);
    btn_view->setObjectName(QStringLiteral("btn_view"));
    btn_view->setAutoDefault(false);
    connect(btn_view, &QPushButton::clicked, this, &QuoteListWindow::db_refresh);
    sl->addWidget(btn_findpanel);
    sl->addStretch(1);
    sl->addWidget(startdate);
    sl->addWidget(new QLabel(QStringLiteral("~"), searchBar));
    sl->addWidget(enddate);
    sl->addWidget(btn_date);
    sl->addWidget(btn_view);

    pnl_list = new QWidget(this);
    pnl_list->setObjectName(QStringLiteral("pnl_list"));
    auto *ll = new QVBoxLayout(pnl_list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(Grid2TV1);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(est ? QStringLiteral("SplitterEstimate") : QStringLiteral("SplitterOrder"));
    Splitter->addWidget(Grid1TV1);
    Splitter->addWidget(pnl_list);
    // Neither grid can be dragged down to nothing. With stretch 1 above and 0 below, extra window
    // height goes to the documents while the lines keep the height they have.
    Splitter->setChildrenCollapsible(false);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);

    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("pnl_right"));
    auto *rl = new QVBoxLayout(side);
    rl->setContentsMargins(2, 2, 2, 2);
    btn_ins = app::actionButton(QStringLiteral("btn_ins"), ac_new, side);
    btn_edt = app::actionButton(QStringLiteral("btn_edt"), ac_edt, side);
    btn_del = app::actionButton(QStringLiteral("btn_del"), ac_del, side);
    btn_help = new QToolButton(side);
    btn_help->setObjectName(QStringLiteral("btn_help"));
    btn_help->setDefaultAction(ac_help1);
    btn_help->setMenu(helpMenu);
    btn_help->setPopupMode(QToolButton::MenuButtonPopup);
    btn_help->setText(QStringLiteral("Help"));
    for (QWidget *b : std::initializer_list<QWidget *>{btn_ins, btn_edt, btn_del, btn_help}) {
        b->setMinimumWidth(80);
        rl->addWidget(b);
    }
    rl->addStretch(1);

    // The hints.
    const QString hint1 = est ? QStringLiteral("표 내부 검색.(수신처, 참조, 메모 등을 검색하기 편리합니다.)")
                              : QStringLiteral("표 내부 검색.(발주처, 참조, 메모 등을 검색하기 편리합니다.)");
    btn_copy->setToolTip(w + QStringLiteral(" 내용을 다른 거래처 또는 다른 항목으로 복사합니다."));
    // The hints are set after the buttons have received their actions, because a default action
    // brings its own tool tip and would overwrite them. The order list sets no hint here for these
    // three buttons.
    if (est) {
        btn_prt->setToolTip(QStringLiteral("견적서 LIST를 출력합니다."));
        btn_excel->setToolTip(QStringLiteral("견적서 LIST를 엑셀 파일로 내보내기 합니다."));
        btn_ext->setToolTip(QStringLiteral("견적서 관리 창을 닫습니다."));
    }
    btn_ins->setToolTip(w + QStringLiteral(" 작성."));
    btn_edt->setToolTip(QStringLiteral("선택한 %1를 수정 가능한 화면에 띄우기.").arg(w));
    btn_del->setToolTip(QStringLiteral("선택한 %1 삭제.").arg(w));
    btn_help->setToolTip(QStringLiteral("도움말."));
    btn_findpanel->setToolTip(hint1);
    btn_date->setToolTip(QStringLiteral("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다."));

    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(searchBar);
    left->addWidget(Splitter, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(side);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(2);
    top->addWidget(titleBar);
    top->addLayout(body, 1);

    // The panel is given both date boxes and btn_view, so it can only be made once these exist. It
    // stays hidden until btn_date opens it.
    publicDate2_f1 = new app::TpublicDate2_f(startdate, enddate, btn_view, this);
    publicDate2_f1->setObjectName(QStringLiteral("publicDate2_f1"));
    publicDate2_f1->hide();
    connect(btn_date, &QPushButton::clicked, this, [this] { publicDate2_f1->openUnder(btn_date); });

    // The keeper receives a plain pointer to the object that userIni_ owns, so userIni_ must not
    // be reset while the keeper is in use. FormShow loads the file again before apply, which picks
    // up values written since the window was built.
    userIni_ = std::make_unique<ini::IniFile>(folder_.userIniPath());
    userIni_->load();
    splitterKeeper_ = new grid::SplitterKeeper(Splitter, pnl_list, est ? QStringLiteral("EstimateManagement")
                                                                       : QStringLiteral("OrderManagement"),
                                               userIni_.get());
}

// Qt sends a show event each time the window is shown again, so shown_ lets only the first one
// start FormShow. A later return to the window keeps its period, list and selection.
void QuoteListWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // Its read waits in an event loop, which must not run inside Qt's showing of the window
    // and its siblings: it starts once the window is up.
    QMetaObject::invokeMethod(this, &QuoteListWindow::FormShow, Qt::QueuedConnection);
}

// Queued by the first show event. The steps have an order: the saved column layouts are restored
// before the number formats are put on SU and DAN, and the period is set before db_refresh, which
// reads both date boxes.
void QuoteListWindow::FormShow()
{
    setWindowTitle(list_ == QuoteList::Estimate ? QStringLiteral("견적/수주서관리") : QStringLiteral("발주서관리"));
    layout1_->restoreOnShow();
    layout2_->restoreOnShow();
    cl = QStringLiteral("no");
    {
        // With signals blocked, nothing connected to the boxes reacts while only one end of the
        // period has been set. The blockers end with these braces, so the boxes signal normally
        // again before the list is read.
        const QSignalBlocker b1(startdate), b2(enddate);
        startdate->setDate(app::dateBeginOfQuarter(today_));
        enddate->setDate(today_);
    }
    userIni_->load();
    splitterKeeper_->apply();
    const app::Settings settings(dm_.InfoData1);
    // Puts a number of decimals from 0 to 3 on a column. When the setting is absent or outside
    // that range, 5 for example, plainOtherwise decides: SU gives up its own number format, while
    // DAN keeps whatever format it has.
    const auto decimals = [this](const QString &field, std::optional<int> places, bool plainOtherwise) {
        Grid2TV1->model().updateColumn(Grid2TV1->columnIndex(field), [places, plainOtherwise](GridColumn &c) {
            if (places && *places >= 0 && *places <= 3) {
                c.numberFormat = text::decimalsFormat(QString::number(*places));
                c.numberFormatSet = true;
            } else if (plainOtherwise) {
                c.numberFormatSet = false;
            }
        });
    };
    decimals(QStringLiteral("SU"), settings.quantityDecimals(), true);
    decimals(QStringLiteral("DAN"), settings.priceDecimals(), false);
    db_refresh();
}

void QuoteListWindow::emptyLower()
{
    Grid2TV1->model().clear();
}

// The actions test cl, but SelLine and the keys are reset with it, so that no later step meets the
// record number or key of a document no longer in the grid. Both callers, db_refresh and
// ac_delExecute, empty the lower grid just before.
void QuoteListWindow::clearSelection()
{
    cl = QStringLiteral("no");
    SelLine = -1;
    SelectNO = 0;
    cu_no = 0;
    da_no = 0;
}

QString QuoteListWindow::periodText(const char *joiner) const
{
    return text::dateText(startdate->date()) + QLatin1String(joiner) + text::dateText(enddate->date());
}

// Reads the documents of the period and puts them in place of the present list. The grids and the
// selection are touched only after a successful read; a cancelled read and a database error both
// return early and leave everything as it was.
void QuoteListWindow::db_refresh()
{
    std::shared_ptr<db::RowSet> rows;
    try {
        // The list kind and both dates are captured as values before the read starts. Changes made
        // in the date boxes while it runs do not reach it, and the lambda uses nothing of the
        // window itself.
        std::optional<std::shared_ptr<db::RowSet>> read = app::WindowRead::of(this, dm_.FDConnection1).run<std::shared_ptr<db::RowSet>>(
            [list = list_, start = text::dateText(startdate->date()), end = text::dateText(enddate->date())](db::Database &db) {
                return readQuoteHeaders(db, list, start, end);
            });
        if (!read)
            return; // cancelled or replaced: the list stays
        rows = std::move(*read);
    } catch (const db::DbError &e) {
        app::showReadFailure(this, word() + QStringLiteral(" 목록을 읽지 못했습니다."), e);
        return;
    }
    const QuoteList list = list_;
    std::vector<grid::ReadColumn> columns;
    const auto &fields = headerFields(list_);
    columns.reserve(fields.size());
    // i is both the position in headerFields and the column number in the row set, so
    // readQuoteHeaders has to deliver its columns in that order. Only state gets a converter,
    // which turns the stored value into the word of this list; the other columns are given none.
    for (int i = 0; i < int(fields.size()); ++i) {
        if (fields[size_t(i)].field == QLatin1String("state"))
            columns.push_back({i, [list, i](const db::RowSet &r, int row) {
                                   return QVariant(headerStateWord(list, r.string(row, i)));
                               }});
        else
            columns.push_back({i, {}});
    }
    // Filling the grid and setting the focus can change the current record. While refreshing_ is
    // set, the grid's handler ignores that, so no document is chosen and no lines are read. The
    // focus goes to the last document the filter lets through, and nowhere when it lets none
    // through.
    refreshing_ = true;
    Grid1TV1->model().fillFrom(std::move(rows), std::move(columns));
    if (const std::vector<int> shown = Grid1TV1->filteredRecords(); !shown.empty())
        Grid1TV1->focusRecord(shown.back());
    refreshing_ = false;
    // The old record numbers no longer fit the new rows, so the lines and the selection go
    // together.
    emptyLower();
    clearSelection();
}

// Makes a document the selection: sets cl, SelLine and the keys, and reads its lines into the
// lower grid. Clicks, double clicks and focus moves outside a refresh all end here. A record
// number outside the grid changes nothing, so an earlier selection stays.
void QuoteListWindow::chooseRow(int record)
{
    if (record < 0 || record >= Grid1TV1->recordCount())
        return;
    // The focus stands where the selection is, whoever chose the row.
    if (Grid1TV1->currentRecord() != record) {
        // Moving the focus can raise currentRecordChanged, whose handler would call chooseRow a
        // second time; refreshing_ holds it back. The former value is put back instead of a plain
        // false, so a call made while the flag is already set does not clear it too early.
        const bool was = refreshing_;
        refreshing_ = true;
        Grid1TV1->focusRecord(record);
        refreshing_ = was;
    }
    cl = QStringLiteral("yes");
    SelLine = record;
    SelectNO = Grid1TV1->value(record, QStringLiteral("no")).toInt();
    // The lines are gathered first and handed to the grid in one step. When the read fails the
    // vector is still empty, so setRows clears the lower grid and the previous document's lines do
    // not stay under the new one.
    std::vector<grid::Record> lines;
    try {
        for (const StoredQuoteLine &l : readQuoteLines(dm_.FDConnection1, list_, SelectNO))
            lines.push_back(lineRecord(list_, l));
    } catch (const db::DbError &e) {
        app::showReadFailure(this, word() + QStringLiteral("의 내용을 읽지 못했습니다."), e);
    }
    Grid2TV1->setRows(std::move(lines));
    cu_no = Grid1TV1->value(record, QStringLiteral("cuno")).toInt();
    da_no = Grid1TV1->value(record, QStringLiteral("dano")).toInt();
}

void QuoteListWindow::toggleAllTicks()
{
    // The grid has set every row to its kept state; only open lines keep a tick, and lines of
    // no state keep an empty box.
    const bool ticked = Grid2TV1->headerTickState(QStringLiteral("CHOICE"));
    grid::GridModel &m = Grid2TV1->model();
    const int choice = m.columnIndex(QStringLiteral("CHOICE"));
    // With the header box ticked, lines whose STATE is N, Y and blank receive true, false and
    // null. With it cleared, the N line receives false and the other two come out the same. The
    // loop covers all records of the model, so lines hidden by a filter are set as well.
    for (int r = 0; r < m.recordCount(); ++r) {
        const QString state = m.value(r, QStringLiteral("STATE")).toString();
        if (state == QLatin1String("N"))
            m.setValue(r, choice, ticked);
        else if (state == QLatin1String("Y"))
            m.setValue(r, choice, false);
        else
            m.setValue(r, choice, QVariant());
    }
}

// When no document is chosen, as after a refresh, the row with the grid's focus is used instead.
// If there is no such row either, an empty QuoteDocumentRow is returned, so the caller has to
// expect blank fields. Only the estimate list fills kind, as orders have no gubun column.
app::QuoteDocumentRow QuoteListWindow::focusedDocument() const
{
    app::QuoteDocumentRow d;
    const int r = cl == QLatin1String("yes") ? SelLine : Grid1TV1->currentRecord();
    if (r < 0 || r >= Grid1TV1->recordCount())
        return d;
    d.cucode = Grid1TV1->value(r, QStringLiteral("cucode")).toString();
    d.susin = Grid1TV1->value(r, QStringLiteral("susin")).toString();
    app::QuoteEmployee e;
    e.dano = Grid1TV1->value(r, QStringLiteral("dano")).toInt();
    e.dacode = Grid1TV1->value(r, QStringLiteral("dacode")).toString();
    e.daname = Grid1TV1->value(r, QStringLiteral("daname")).toString();
    e.handphon = Grid1TV1->value(r, QStringLiteral("handphon")).toString();
    e.mail = Grid1TV1->value(r, QStringLiteral("mail")).toString();
    d.employee = e;
    const auto text = [&](const char *field) { return Grid1TV1->value(r, QLatin1String(field)).toString(); };
    d.date = text("date");
    d.delivery = text("delivery");
    if (list_ == QuoteList::Estimate)
        d.kind = text("gubun");
    d.reference = text("reference");
    d.tel = text("tel");
    d.fax = text("fax");
    d.msg1 = text("msg1");
    d.msg2 = text("msg2");
    d.msg3 = text("msg3");
    d.msg4 = text("msg4");
    d.amount = Grid1TV1->value(r, QStringLiteral("gum")).toDouble();
    return d;
}

// Picks the row by the same rule as focusedDocument, but returns every header field under its own
// name. The state cell carries the displayed word, because db_refresh converted it on reading. An
// empty map means that there was no row to take.
std::map<QString, QVariant> QuoteListWindow::focusedHeaderCells() const
{
    std::map<QString, QVariant> cells;
    const int r = cl == QLatin1String("yes") ? SelLine : Grid1TV1->currentRecord();
    if (r < 0 || r >= Grid1TV1->recordCount())
        return cells;
    for (const HeaderField &f : headerFields(list_))
        cells[f.field] = Grid1TV1->value(r, f.field);
    return cells;
}

// Returns the lines of the document last chosen, and nothing after a refresh or a delete until
// another is chosen. The choice flag needs both a tick and STATE N: CHOICE is editable, so a Y
// line can be ticked by hand, and without the second test it would go into the copy.
std::vector<app::QuoteLine> QuoteListWindow::documentLines() const
{
    // The document's lines as stored, in line order: the grid's filter and sort only choose what
    // the user looks at, and a line it hides is still the document's.
    std::vector<app::QuoteLine> lines;
    const grid::GridModel &m = Grid2TV1->model();
    for (int r = 0; r < m.recordCount(); ++r) {
        app::QuoteLine l;
        // A register copy takes ticked lines: a line already delivered is never delivered again.
        l.choice = m.isTicked(r, QStringLiteral("CHOICE")) && m.value(r, QStringLiteral("STATE")).toString() == QLatin1String("N");
        l.code = m.value(r, QStringLiteral("CODE")).toString();
        l.pummyung = m.value(r, QStringLiteral("PUMMYUNG")).toString();
        l.gukuk = m.value(r, QStringLiteral("GUKUK")).toString();
        l.danwi = m.value(r, QStringLiteral("DANWI")).toString();
        l.su = m.value(r, QStringLiteral("SU")).toDouble();
        l.dan = m.value(r, QStringLiteral("DAN")).toDouble();
        l.gum = m.value(r, QStringLiteral("GUM")).toDouble();
        l.vat = m.value(r, QStringLiteral("VAT")).toDouble();
        l.sum = m.value(r, QStringLiteral("SUM")).toDouble();
        l.prvat = m.value(r, QStringLiteral("PRVAT")).toString();
        l.prno = m.value(r, QStringLiteral("PRNO")).toInt();
        l.no = m.value(r, QStringLiteral("NO")).toInt();
        l.bigo = m.value(r, QStringLiteral("BIGO")).toString();
        // The entry form reads an open line by the list's word for it.
        l.state = m.value(r, QStringLiteral("STATE")).toString() == QLatin1String("N")
                      ? QStringLiteral("안함")
                      : m.value(r, QStringLiteral("YESORNO")).toString();
        l.nabdate = m.value(r, QStringLiteral("FINISHDATE")).toString();
        lines.push_back(std::move(l));
    }
    return lines;
}

// Unlike documentLines, this hands out every cell as the grid holds it, hidden columns included,
// under its field name. A tick the user has put on a Y line is therefore still present here.
std::vector<std::map<QString, QVariant>> QuoteListWindow::lineCells() const
{
    std::vector<std::map<QString, QVariant>> rows;
    const grid::GridModel &m = Grid2TV1->model();
    for (int r = 0; r < m.recordCount(); ++r) {
        std::map<QString, QVariant> cells;
        for (const GridColumn &c : m.columns())
            cells[c.field] = m.value(r, c.field);
        rows.push_back(std::move(cells));
    }
    return rows;
}

void QuoteListWindow::inform(const QString &text)
{
    QMessageBox::information(this, applicationTitle(), text);
}

// True only when all the rights are held. CheckPermission reports a refusal by throwing UserError,
// so the first right refused ends the loop; its message is shown and the later rights are not
// asked for.
bool QuoteListWindow::allowed(const std::vector<const char *> &rights)
{
    try {
        for (const char *r : rights)
            app::CheckPermission(dm_, QLatin1String(r));
    } catch (const UserError &e) {
        QMessageBox::warning(this, applicationTitle(), e.message());
        return false;
    }
    return true;
}

void QuoteListWindow::ac_newExecute()
{
    const bool est = list_ == QuoteList::Estimate;
    if (!(est ? allowed({"da_estimate_i"}) : allowed({"da_management_i"})))
        return;
    // openModal takes only a class name, so whether the form is for a new or an existing document
    // has to stand in callerTags before the call.
    app::callerTags.DocOpenMode = QStringLiteral("ins");
    host_->openModal(est ? QStringLiteral("TEstimate_f") : QStringLiteral("TOrder_f"));
}

// The right is checked before the selection, so a user without it is not first told to pick a
// document. The test looks at cl and not at the focus, because after a refresh a row has the focus
// while no document is chosen and no lines are loaded.
void QuoteListWindow::ac_edtExecute()
{
    const bool est = list_ == QuoteList::Estimate;
    if (!(est ? allowed({"da_estimate_e"}) : allowed({"da_management_e"})))
        return;
    if (cl == QLatin1String("no")) {
        inform(est ? QStringLiteral("견적서 LIST에서 수정할 견적서를 먼저 클릭하고 수정 작업을 진행하세요.")
                   : QStringLiteral("발주서 LIST에서 수정할 발주서를 먼저 클릭하시고 수정 작업을 진행하세요."));
        return;
    }
    app::callerTags.DocOpenMode = QStringLiteral("edt");
    host_->openModal(est ? QStringLiteral("TEstimate_f") : QStringLiteral("TOrder_f"));
}

// Asks for the right, a selection and a confirmation, in that order, then deletes by the key in
// SelectNO. The row leaves the grid only after deleteQuote has returned without an error, so the
// list does not lose a document that is still stored.
void QuoteListWindow::ac_delExecute()
{
    const bool est = list_ == QuoteList::Estimate;
    if (!(est ? allowed({"da_estimate_e"}) : allowed({"da_management_e"})))
        return;
    if (cl == QLatin1String("no")) {
        inform(est ? QStringLiteral("견적서 LIST에서 삭제할 견적서를 먼저 클릭하고 삭제 작업을 진행하세요.")
                   : QStringLiteral("발주서 LIST에서 삭제할 발주서를 먼저 클릭하시고 삭제 작업을 진행하세요."));
        return;
    }
    if (QMessageBox::question(this, applicationTitle(), QStringLiteral("정말로 삭제하시겠습까?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    try {
        deleteQuote(dm_.FDConnection1, list_, SelectNO);
    } catch (const db::DbError &e) {
        // Rolled back: the grids and the selection stay as they were.
        app::showFailure(this, QMessageBox::Warning, QStringLiteral("선택한 %1를 삭제하지 못했습니다.").arg(word()),
                         e.text());
        return;
    }
    // Removing a record renumbers those after it: with SelLine 3, the former record 4 becomes 3.
    // refreshing_ keeps the grid's handler from choosing a neighbour during the removal, and
    // clearSelection then drops the old number, so the user has to choose again before the next
    // edit or delete.
    refreshing_ = true;
    if (SelLine >= 0 && SelLine < Grid1TV1->recordCount())
        Grid1TV1->model().removeRecord(SelLine);
    refreshing_ = false;
    emptyLower();
    clearSelection();
}

void QuoteListWindow::ac_printExecute()
{
    const bool est = list_ == QuoteList::Estimate;
    if (!(est ? allowed({"da_estimate_p"}) : allowed({"da_management_p"})))
        return;
    app::Tmain_f *m = mainWindow();
    if (!m)
        return;
    // Only the upper grid is previewed; the lines of the documents are not part of it. The period
    // text comes from the date boxes as they stand now.
    app::previewGrid(*m, *Grid1TV1, est ? QStringLiteral("견적/수주서") : QStringLiteral("발주서"), this,
                     QStringLiteral("조회 기간 : ") + periodText(" ~ "));
}

// Exports the upper grid alone. The documents together with their lines go out through
// ac_excel_allExecute.
void QuoteListWindow::ac_excel_screenExecute()
{
    const bool est = list_ == QuoteList::Estimate;
    if (!(est ? allowed({"da_estimate_p"}) : allowed({"da_management_p"})))
        return;
    if (app::Tmain_f *m = mainWindow())
        app::exportGrid(*m, *Grid1TV1,
                        app::SaveTarget::xlsx(est ? QStringLiteral("견적서관리") : QStringLiteral("발주서 관리")),
                        this);
}

void QuoteListWindow::ac_excel_allExecute()
{
    const bool est = list_ == QuoteList::Estimate;
    if (!(est ? allowed({"da_estimate_p"}) : allowed({"da_management_p"})))
        return;
    // An empty path ends the export without a message, whether the dialog was cancelled or no
    // chooseDetailPath function is set.
    const QString path = chooseDetailPath ? chooseDetailPath(est ? QStringLiteral("견적서관리") : QStringLiteral("발주서 관리"))
                                          : QString();
    if (path.isEmpty())
        return;
    QString error;
    if (!writeDetailWorkbook(path, &error)) {
        app::showFailure(this, QMessageBox::Warning, QStringLiteral("엑셀 파일을 저장하지 못했습니다."), error);
        return;
    }
    // Reached only after a successful write, so a failed export is neither noted as saved nor
    // offered for opening.
    app::NoteSavedFile(path);
    app::OfferOpenSavedFile(this);
}

// Writes the shown documents with their lines into one workbook. The headers come from the grid,
// as the last refresh read them, while the lines are read from the database now, with one call for
// all the keys. The result is true only when book.close reports success; otherwise the reason goes
// to error, if the caller passed a pointer.
bool QuoteListWindow::writeDetailWorkbook(const QString &path, QString *error)
{
    // The documents the grid shows, in its order; their text as stored.
    std::vector<DetailDocument> documents;
    std::vector<int> keys;
    for (int r : Grid1TV1->filteredRecords()) {
        DetailDocument d;
        d.no = Grid1TV1->value(r, QStringLiteral("no")).toInt();
        for (const HeaderField &f : headerFields(list_)) {
            // The key travels separately in d.no, and these four fields get no cell. The remaining
            // cells are passed on without field names, in the order of headerFields, so a field
            // added there shifts the cells that writeQuoteDetail receives. Only gum is turned into
            // text by plainAmountText.
            if (f.field == QLatin1String("gubun") || f.field == QLatin1String("no") || f.field == QLatin1String("cuno")
                || f.field == QLatin1String("dano"))
                continue;
            const QVariant v = Grid1TV1->value(r, f.field);
            d.cells << (f.field == QLatin1String("gum") ? plainAmountText(v.toDouble()) : v.toString());
        }
        keys.push_back(d.no);
        documents.push_back(std::move(d));
    }
    QString why;
    bool written = false;
    try {
        // gauge and book live inside the try block, so an exception destroys both before a handler
        // runs. written is still false at that point, and the handler only has to supply the
        // reason.
        app::GaugeScope gauge(int(documents.size()), this);
        const auto lines = readQuoteLinesOf(dm_.FDConnection1, list_, keys);
        xlsx::WorkbookWriter book(path);
        writeQuoteDetail(book, list_, text::dateText(startdate->date()), text::dateText(enddate->date()), documents,
                         lines, [&gauge] { gauge.step(); });
        written = book.close(&why);
    } catch (const db::DbError &e) {
        why = e.text();
    } catch (const std::exception &e) {
        // what() returns plain bytes, which are read here as text in the system's local encoding.
        why = QString::fromLocal8Bit(e.what());
    }
    if (!written && error)
        *error = why;
    return written;
}

// Serves all eight copies, four targets from each of the two lists. The switch only fills in a
// plan; the steps after it are common to all: rights, selection, customer, the list window, the
// open mode and finally the form. A check that fails returns before a window has been opened or a
// tag written.
void QuoteListWindow::copy(Copy which)
{
    const bool est = list_ == QuoteList::Estimate;
    // Every entry of rights must be held. caption is worded into the messages. first names the
    // list window to show before the form and is empty when the copy stays in its own list. deal
    // selects which of the two open-mode tags receives mode, and target is the class name of the
    // form.
    struct CopyPlan {
        std::vector<const char *> rights;
        QString caption;
        bool needsCustomer;
        QString first;
        bool deal;
        QString mode;
        QString target;
    };
    const QString period = QStringLiteral("TPeriodManagement_f");
    CopyPlan s;
    switch (which) {
    // From the estimate list this needs da_deal and da_deal_i and a customer key, shows
    // TPeriodManagement_f, sets DealOpenMode to PassEstimateSale and opens TDeal_f. From the order
    // list only caption and mode differ, the mode being CopyOrderSale. Copy::Buy mirrors this:
    // there the order list has the Pass mode and the estimate list the Copy mode.
    case Copy::Sale:
        s = {{"da_deal", "da_deal_i"}, est ? QStringLiteral("매출로 등록") : QStringLiteral("매출로 복사"), true, period,
             true, est ? QStringLiteral("PassEstimateSale") : QStringLiteral("CopyOrderSale"), QStringLiteral("TDeal_f")};
        break;
    case Copy::Buy:
        s = {{"da_deal", "da_deal_i"}, est ? QStringLiteral("매입으로 복사") : QStringLiteral("매입으로 등록"), true, period,
             true, est ? QStringLiteral("CopyEstimateBuy") : QStringLiteral("PassOrderBuy"), QStringLiteral("TDeal_f")};
        break;
    // No customer key is needed, so a document with cuno 0 can be copied too. Within the estimate
    // list only da_estimate_i is asked for; from the order list da_estimate is needed as well, and
    // the estimate list is shown first. Copy::Order follows the same pattern with the sides
    // exchanged.
    case Copy::Estimate:
        if (est)
            s = {{"da_estimate_i"}, QStringLiteral("견적서로 복사"), false, {}, false, QStringLiteral("EstimateEstimate"),
                 QStringLiteral("TEstimate_f")};
        else
            s = {{"da_estimate", "da_estimate_i"}, QStringLiteral("견적서로 복사"), false,
                 QStringLiteral("TEstimateManagement_f"), false, QStringLiteral("OrderEstimate"), QStringLiteral("TEstimate_f")};
        break;
    case Copy::Order:
        if (est)
            s = {{"da_management", "da_management_i"}, QStringLiteral("발주서로 복사"), false,
                 QStringLiteral("TOrderManagement_f"), false, QStringLiteral("EstimateOrder"), QStringLiteral("TOrder_f")};
        else
            s = {{"da_management_i"}, QStringLiteral("발주서로 복사"), false, {}, false, QStringLiteral("OrderOrder"),
                 QStringLiteral("TOrder_f")};
        break;
    }
    if (!allowed(s.rights))
        return;
    const QString w = word();
    if (cl == QLatin1String("no")) {
        // The two-argument form of arg fills all markers in one pass, and each marker may occur
        // twice. With 견적서 and 매출로 등록 the text begins 견적서 LIST에서 매출로 등록할 견적서를.
        inform(QStringLiteral("%1 LIST에서 %2할 %1를 먼저 클릭한 뒤 %2 작업을 진행하세요.").arg(w, s.caption));
        return;
    }
    // cu_no was set by chooseRow from the hidden cuno cell. Only the copies into sales and
    // purchases stop here on 0.
    if (s.needsCustomer && cu_no == 0) {
        inform(QStringLiteral("등록되어 있지 않은 거래처 입니다.\n등록된 거래처로 수정한 뒤 %1 작업을 진행하세요.").arg(s.caption));
        return;
    }
    if (!s.first.isEmpty())
        host_->showList(s.first, this);
    // Only one of the two tags is written, and the other keeps its value from an earlier call. The
    // mode has to be in place before openModal, which is given nothing but the class name.
    if (s.deal)
        app::callerTags.DealOpenMode = s.mode;
    else
        app::callerTags.DocOpenMode = s.mode;
    host_->openModal(s.target);
}

// The base constructor has built both grids before the es members are initialised, so these are
// just second names for the same two grids. Everything else the estimate list does differently
// follows from the QuoteList::Estimate passed to the base.
TEstimateManagement_f::TEstimateManagement_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &today,
                                             app::Tmain_f *main, QWidget *parent)
    : QuoteListWindow(QuoteList::Estimate, dm, folder, today, main, parent), esGrid1TV1(Grid1TV1), esGrid2TV1(Grid2TV1)
{
}

// The counterpart for orders: the or members name the grids that the base has built, and
// QuoteList::Order selects the captions, rights and columns.
TOrderManagement_f::TOrderManagement_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &today,
                                       app::Tmain_f *main, QWidget *parent)
    : QuoteListWindow(QuoteList::Order, dm, folder, today, main, parent), orGrid1TV1(Grid1TV1), orGrid2TV1(Grid2TV1)
{
}

} // namespace kovantu::quotes
