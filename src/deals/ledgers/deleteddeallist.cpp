/*
 * Shows the trash as a window: a list of deleted deals for a period, the details of the clicked
 * one, and the commands to restore ticked deals or delete them for good. btn_viewClick loads the
 * list through the ledgers functions and turns each row into a grid record; a click then fills one
 * of three detail grids by the deal's kind. Both commands check a permission, collect the ticked
 * rows that the filter shows, ask, write, and load the list again. The columns and the records
 * made for them must keep the same order, since values are matched by position.
 */
#include "deals/ledgers/deleteddeallist.h"

#include "app/bulklist.h"
#include "app/codewords.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/registerwindow.h"
#include "app/settings.h"
#include "app/styles.h"
#include "deals/entry/dealstate.h"
#include "deals/ledgers/balancewalk.h"
#include "deals/ledgers/dealtrash.h"
#include "deals/ledgers/ledgerview.h"
#include "deals/ledgers/periodmanagement.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridhelpers.h"
#include "platform/grid/gridlayout.h"
#include "platform/grid/gridwidgets.h"
#include "platform/text/datetext.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace kovantu::app {
namespace {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

// The band is a position in the grid's band list; grids built without bands pass -1.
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

// Hidden columns carry keys and codes that the window later reads back by field name, such as "no"
// for the header number and "gbcodefirst" for the kind.
GridColumn hiddenColumn(const QString &field, int band)
{
    GridColumn c = column(field, {}, band, 60);
    c.visible = false;
    c.hiddenKey = true;
    c.customizable = false;
    return c;
}

// Starts with format_0 for every number column. FormCreate later replaces the format of the
// quantity and unit price columns when the settings give one.
GridColumn amount(const QString &field, const QString &caption, int band, int width = 90)
{
    GridColumn c = column(field, caption, band, width, ColumnKind::Number);
    c.numberFormat = text::NumberFormat::format_0;
    return c;
}

// The values are positions in listBands(), so the two must stay in step: bDeal is 7 and the band
// at index 7 there is "거래액". A band inserted in only one of them moves the columns after it under
// wrong headings.
enum Band { bCheck, bEmpty, bDate, bGubun, bCustomer, bEmployee, bJukyo, bDeal, bPayment, bDiscount, bMemo,
            bDel, bIns, bEdt, bNumber, bIssued, bHidden };

std::vector<GridBand> listBands()
{
    // Bands without a caption of their own still need a key in the layout file.
    return {GridBand(QStringLiteral("선택")),          GridBand(QStringLiteral("비우기")),
            GridBand({}, true, QStringLiteral("date")), GridBand({}, true, QStringLiteral("gubun")),
            GridBand(QStringLiteral("거래처")),        GridBand(QStringLiteral("담당사원")),
            GridBand({}, true, QStringLiteral("jukyo")), GridBand(QStringLiteral("거래액")),
            GridBand({}, true, QStringLiteral("payment")), GridBand({}, true, QStringLiteral("discount")),
            GridBand({}, true, QStringLiteral("memo")), GridBand(QStringLiteral("삭제아이디")),
            GridBand(QStringLiteral("입력아이디")),    GridBand(QStringLiteral("수정아이디")),
            GridBand({}, true, QStringLiteral("number")), GridBand(QStringLiteral("발급")),
            GridBand(QStringLiteral("hidden"), false)};
}

// The order of this list is the order of the values in listRecord, 29 in both. A column added here
// needs its value at the same place there.
std::vector<GridColumn> listColumns()
{
    GridColumn check = column(QStringLiteral("check"), QStringLiteral("☐"), bCheck, 36, ColumnKind::Tick);
    check.editable = true;
    check.headerTick = true;
    // The cell holds a bool and only its display is a word. takenRecords reads the bool, so
    // changing the wording does not affect which rows can be emptied.
    GridColumn possible = column(QStringLiteral("possible"), QStringLiteral("가능여부"), bEmpty, 60);
    possible.alignment = Qt::AlignCenter;
    possible.displayText = [](const QVariant &v) { return v.toBool() ? QStringLiteral("가능") : QStringLiteral("안됨"); };
    GridColumn myung = column(QStringLiteral("myung"), QStringLiteral("거래명세서"), bIssued, 70, ColumnKind::Image);
    myung.images = grid::issuedImages(false);
    GridColumn tax = column(QStringLiteral("tax"), QStringLiteral("세금계산서"), bIssued, 70, ColumnKind::Image);
    tax.images = grid::issuedImages(true);
    return {check,
            possible,
            column(QStringLiteral("date"), QStringLiteral("거래일자"), bDate, 80, ColumnKind::Date),
            column(QStringLiteral("gubun"), QStringLiteral("구분"), bGubun, 45),
            column(QStringLiteral("cucode"), QStringLiteral("코드"), bCustomer, 70),
            column(QStringLiteral("cunick"), QStringLiteral("거래처명"), bCustomer, 120),
            column(QStringLiteral("dacode"), QStringLiteral("코드"), bEmployee, 60),
            column(QStringLiteral("daname"), QStringLiteral("사원명"), bEmployee, 70),
            column(QStringLiteral("detail"), QStringLiteral("적요"), bJukyo, 150),
            amount(QStringLiteral("supplyamt"), QStringLiteral("공급가액"), bDeal),
            amount(QStringLiteral("vatamt"), QStringLiteral("세액"), bDeal),
            amount(QStringLiteral("hap"), QStringLiteral("합계"), bDeal),
            amount(QStringLiteral("payment"), QStringLiteral("결제액"), bPayment),
            amount(QStringLiteral("discount"), QStringLiteral("할인액"), bDiscount),
            column(QStringLiteral("memo"), QStringLiteral("메모"), bMemo, 130),
            column(QStringLiteral("deldate"), QStringLiteral("삭제일자"), bDel, 80, ColumnKind::Date),
            column(QStringLiteral("delid"), QStringLiteral("아이디"), bDel, 70),
            column(QStringLiteral("insdate"), QStringLiteral("입력일자"), bIns, 80, ColumnKind::Date),
            column(QStringLiteral("insid"), QStringLiteral("아이디"), bIns, 70),
            column(QStringLiteral("edtdate"), QStringLiteral("수정일자"), bEdt, 80, ColumnKind::Date),
            column(QStringLiteral("edtid"), QStringLiteral("아이디"), bEdt, 70),
            column(QStringLiteral("businessnumber"), QStringLiteral("거래번호"), bNumber, 110),
            myung,
            tax,
            hiddenColumn(QStringLiteral("no"), bHidden),
            hiddenColumn(QStringLiteral("gbcodefirst"), bHidden),
            hiddenColumn(QStringLiteral("maech"), bHidden),
            hiddenColumn(QStringLiteral("cu_no"), bHidden),
            hiddenColumn(QStringLiteral("da_no"), bHidden)};
}

// True when kind is exactly one character and that character is among the letters. The limit to
// codes under 128 matters: toLatin1 gives 0 for a character outside Latin-1, and strchr would then
// find the end of the string and report a match, so "가" would belong to every set.
bool oneOf(const QString &kind, const char *letters)
{
    return kind.size() == 1 && kind.at(0).unicode() < 128 && std::strchr(letters, kind.at(0).toLatin1());
}

// Puts the one stored total into the column that fits the kind. A total of 5000 appears under
// "hap" for kind A, under "payment" for E and under "discount" for G, with 0 in the other two; a
// kind outside A to H gets 0 in all three. The leading false means that a row starts unticked.
grid::Record listRecord(const ledgers::TrashRow &r)
{
    const bool goods = oneOf(r.kind, "ABCD");
    return {false,
            r.mayEmpty,
            r.date,
            ledgers::kindLabel(r.kind),
            r.cucode,
            r.cunick,
            r.dacode,
            r.daname,
            r.detail,
            r.supplyamt,
            r.vatamt,
            goods ? r.salesum : 0.0,
            oneOf(r.kind, "EF") ? r.salesum : 0.0,
            oneOf(r.kind, "GH") ? r.salesum : 0.0,
            r.memo,
            r.deldate,
            r.delid,
            r.insdate,
            r.insid,
            r.edtdate,
            r.edtid,
            r.businessnumber,
            r.myung == QLatin1String("Y"),
            r.tax == QLatin1String("Y"),
            r.no,
            r.kind,
            r.maech,
            r.cu_no,
            r.da_no};
}

// The order matches the records built in DMSGrid1TV1CellClick. The hidden "prno" at the end is
// there for the cell style, which needs the product key.
std::vector<GridColumn> lineColumns()
{
    return {column(QStringLiteral("bunryu"), QStringLiteral("분류명"), -1, 90),
            column(QStringLiteral("code"), QStringLiteral("코드"), -1, 80),
            column(QStringLiteral("pummyung"), QStringLiteral("품명"), -1, 150),
            column(QStringLiteral("gukuk"), QStringLiteral("규격"), -1, 90),
            column(QStringLiteral("danwi"), QStringLiteral("단위"), -1, 50),
            column(QStringLiteral("vat"), QStringLiteral("과세"), -1, 50),
            amount(QStringLiteral("salesu"), QStringLiteral("수량"), -1, 80),
            amount(QStringLiteral("saledan"), QStringLiteral("단가"), -1, 80),
            amount(QStringLiteral("salegum"), QStringLiteral("공급가액"), -1, 90),
            amount(QStringLiteral("salevat"), QStringLiteral("세액"), -1, 80),
            amount(QStringLiteral("salesum"), QStringLiteral("합계"), -1, 90),
            hiddenColumn(QStringLiteral("prno"), -1)};
}

grid::Grid *makeGrid(std::vector<GridColumn> columns, std::vector<GridBand> bands, const QString &name,
                     QWidget *parent)
{
    grid::Grid *g = grid::makeListGrid(std::move(columns), std::move(bands), name, parent);
    g->setColumnMoving(true);
    return g;
}

grid::CellStyle cellStyle(const GridStyle &s)
{
    return grid::CellStyle{s.background, s.text, s.bold};
}

const QString kNothingToRestore =
    QStringLiteral("복원할 거래가 없습니다.\n선택란을 체크하여 복원할 거래를 선택하세요.");
const QString kRestoreQuestion = QStringLiteral("선택한 거래를 복원하겠습니까?");
const QString kCancelled = QStringLiteral("취소되었습니다.");
const QString kNothingToEmpty =
    QStringLiteral("비우기할 거래가 없습니다.\n비우기 가능 여부 확인 후 비우기할 거래를 선택하세요.");
const QString kEmptyQuestion = QStringLiteral(
    "선택한 거래를 비우기 하겠습니까.\n\n※ 비우기는 삭제한 일자로 부터 90일이 지난 거래만 가능합니다. ");

} // namespace

// The date passed in sets only the starting period. The 90-day rule, the restore date and the log
// time use clock_, which is asked anew at each use.
TDeletedDealList_f::TDeletedDealList_f(Tdbmdl_f &dm, const ProgramFolder &folder, const QDate &today,
                                       QWidget *parent)
    : QWidget(parent), dm_(dm), folder_(folder), clock_([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("TDeletedDealList_f"));
    FormCreate();
    // The period at creation: the first day of the month up to today.
    const QSignalBlocker b1(startdate), b2(enddate);
    // Opened on 17 May, the period runs from 1 May to 17 May. The signals are blocked because each
    // change of date would otherwise run emptyList.
    startdate->setDate(QDate(today.year(), today.month(), 1));
    enddate->setDate(today);
}

TDeletedDealList_f::~TDeletedDealList_f() = default;

// Creates the actions that buildBar hands to its buttons, so it has to run before it.
void TDeletedDealList_f::buildActions()
{
    const auto make = [this](QAction *&a, const char *name, const QString &caption) {
        a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
    };
    make(ac_findpanel, "ac_findpanel", QStringLiteral("검색"));
    make(ac_restore, "ac_restore", QStringLiteral("복원"));
    make(ac_delete, "ac_delete", QStringLiteral("비우기"));
    make(ac_close, "ac_close", QStringLiteral("닫기"));
    ac_close->setShortcut(Qt::Key_Escape);
    ac_close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut works through the widget that its action was added to. With the context set
    // above, Escape closes the window while the focus is in it or in one of its children.
    addAction(ac_close);
    connect(ac_findpanel, &QAction::triggered, this, [this] {
        DMSGrid1TV1->setFindPanelMode(DMSGrid1TV1->findPanelMode() == grid::FindPanelMode::Always
                                          ? grid::FindPanelMode::Never
                                          : grid::FindPanelMode::Always);
    });
    connect(ac_restore, &QAction::triggered, this, &TDeletedDealList_f::ac_restoreExecute);
    connect(ac_delete, &QAction::triggered, this, &TDeletedDealList_f::ac_deleteExecute);
    // Inside an MDI area the frame around this widget is closed, not just the widget in it.
    // Without such a frame the widget closes itself.
    connect(ac_close, &QAction::triggered, this, [this] {
        if (auto *sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
            sub->close();
        else
            close();
    });
}

// Creates the date fields, the view button and the command buttons. The period popup built in
// FormCreate takes pointers to the first three, so the bar must exist before it.
QWidget *TDeletedDealList_f::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnl_top"));
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(2, 2, 2, 2);
    cmb_deldate = new QComboBox(bar);
    cmb_deldate->setObjectName(QStringLiteral("cmb_deldate"));
    // The position counts: btn_viewClick takes index 1 to mean the deletion date and anything else
    // the deal date.
    cmb_deldate->addItems({QStringLiteral("거래일자"), QStringLiteral("삭제일자")});
    const auto dateEdit = [bar](const QString &name) {
        auto *e = new QDateEdit(bar);
        e->setObjectName(name);
        e->setDisplayFormat(text::kDateFormat);
        e->setCalendarPopup(true);
        return e;
    };
    startdate = dateEdit(QStringLiteral("startdate"));
    enddate = dateEdit(QStringLiteral("enddate"));
    btn_date = new QPushButton(QStringLiteral("…"), bar);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    btn_date->setAutoDefault(false);
    btn_date->setFixedWidth(26);
    btn_view = new QPushButton(QStringLiteral("조회"), bar);
    btn_view->setObjectName(QStringLiteral("btn_view"));
    btn_view->setAutoDefault(false);
    connect(btn_view, &QPushButton::clicked, this, &TDeletedDealList_f::btn_viewClick);
    btn_findpanel = actionButton(QStringLiteral("btn_findpanel"), ac_findpanel, bar);
    btn_restore = actionButton(QStringLiteral("btn_restore"), ac_restore, bar);
    btn_delete = actionButton(QStringLiteral("btn_delete"), ac_delete, bar);
    btn_close = actionButton(QStringLiteral("btn_close"), ac_close, bar);
    lab_notice = new QLabel(
        QStringLiteral("선택란을 체크한 다음 복원 또는 비우기 하세요. 비우기는 삭제한 일자로 부터 90일이 지나야 합니다."),
        bar);
    lab_notice->setObjectName(QStringLiteral("lab_notice"));
    lab_notice->setWordWrap(true);
    lab_notice->setStyleSheet(QStringLiteral("color: #C00000;"));
    l->addWidget(cmb_deldate);
    l->addWidget(startdate);
    l->addWidget(btn_date);
    l->addWidget(new QLabel(QStringLiteral("~"), bar));
    l->addWidget(enddate);
    l->addWidget(btn_view);
    l->addWidget(btn_findpanel);
    l->addSpacing(12);
    l->addWidget(lab_notice, 1);
    l->addWidget(btn_restore);
    l->addWidget(btn_delete);
    l->addWidget(btn_close);

    // Another period or date kind: the list is stale until "조회".
    connect(cmb_deldate, &QComboBox::currentIndexChanged, this, &TDeletedDealList_f::emptyList);
    connect(startdate, &QDateEdit::dateChanged, this, &TDeletedDealList_f::emptyList);
    connect(enddate, &QDateEdit::dateChanged, this, &TDeletedDealList_f::emptyList);
    return bar;
}

// Builds the list above and a stack of three detail grids below, of which one is visible at a
// time. The cell styles look fields up by name, so renaming a field in a column list means
// renaming it there too.
void TDeletedDealList_f::buildGrids()
{
    DMSGrid1TV1 = makeGrid(listColumns(), listBands(), QStringLiteral("DMSGrid1TV1"), this);
    // The tick is the one editable cell.
    DMSGrid1TV1->setReadOnly(false);
    DMSGrid1TV1->model().setCellStyle([](const grid::GridModel &m, int row, int col) {
        return ledgers::dealListCellStyle(m, row, col, QLatin1String("hap"), QLatin1String("payment"),
                                          QLatin1String("cunick"));
    });
    connect(DMSGrid1TV1, &grid::Grid::recordClicked, this, &TDeletedDealList_f::DMSGrid1TV1CellClick);
    // The grid flips the ticks by what it shows; the switch follows GridCheck instead.
    connect(DMSGrid1TV1->bandHeader(), &grid::BandHeader::tickHeaderClicked, this,
            [this](int) { toggleAllTicks(); });

    // DMGrid1TV1 is for goods lines, DSGrid1TV1 for money rows and DHGrid1TV1 for discounts.
    // DMSGrid1TV1CellClick chooses the page.
    pnl_detail = new QStackedWidget(this);
    pnl_detail->setObjectName(QStringLiteral("pnl_detail"));
    DMGrid1TV1 = makeGrid(lineColumns(), {}, QStringLiteral("DMGrid1TV1"), pnl_detail);
    // A line with product key 0 gets the ZeroNo style, but only on its code, name, size and unit
    // cells; the amounts keep the normal look.
    DMGrid1TV1->model().setCellStyle([](const grid::GridModel &m, int row, int col) -> grid::CellStyle {
        static const QStringList product{QStringLiteral("code"), QStringLiteral("pummyung"), QStringLiteral("gukuk"),
                                         QStringLiteral("danwi")};
        if (product.contains(m.column(col).field) && m.value(row, QStringLiteral("prno")).toInt() == 0)
            return cellStyle(GridStyles().ZeroNo);
        return {};
    });
    DSGrid1TV1 = makeGrid({column(QStringLiteral("bocode"), QStringLiteral("코드"), -1, 80),
                           column(QStringLiteral("boname"), QStringLiteral("장부명"), -1, 160),
                           amount(QStringLiteral("won"), QStringLiteral("금액"), -1, 100)},
                          {}, QStringLiteral("DSGrid1TV1"), pnl_detail);
    DHGrid1TV1 = makeGrid({column(QStringLiteral("jong"), QStringLiteral("종류"), -1, 100),
                           amount(QStringLiteral("won"), QStringLiteral("금액"), -1, 100)},
                          {}, QStringLiteral("DHGrid1TV1"), pnl_detail);
    for (grid::Grid *g : {DMGrid1TV1, DSGrid1TV1, DHGrid1TV1})
        pnl_detail->addWidget(g);
    // Done before FormCreate asks for the saved layouts, so that fitting does not run over widths
    // restored from a file.
    for (grid::Grid *g : {DMSGrid1TV1, DMGrid1TV1, DSGrid1TV1, DHGrid1TV1})
        ledgers::fitColumnsToCaptions(g);

    SplitterTrash = new QSplitter(Qt::Vertical, this);
    SplitterTrash->setObjectName(QStringLiteral("SplitterTrash"));
    SplitterTrash->addWidget(DMSGrid1TV1);
    SplitterTrash->addWidget(pnl_detail);
    // Neither part can be dragged down to nothing. The stretch factors below share out added
    // height: of 400 more pixels the list gets about 300 and the details about 100.
    SplitterTrash->setChildrenCollapsible(false);
    SplitterTrash->setStretchFactor(0, 3);
    SplitterTrash->setStretchFactor(1, 1);

    // Layouts saved elsewhere are restored; this window writes none.
    const std::pair<grid::Grid *, const char *> files[] = {
        {DMSGrid1TV1, "DMS"}, {DMGrid1TV1, "DM"}, {DSGrid1TV1, "DS"}, {DHGrid1TV1, "DH"}};
    for (const auto &[g, suffix] : files) {
        auto *layout = new grid::RegisterLayout(
            g, folder_.filePath(QStringLiteral("TableConf/DeleteDealList%1.ini").arg(QLatin1String(suffix))));
        // The window as parent owns the layout object and frees it. layouts_ lists the objects for
        // the loop in FormCreate.
        layout->setParent(this);
        layouts_.push_back(layout);
    }
}

// The order of the steps is fixed by what they use: the bar needs the actions, the splitter comes
// from buildGrids, and the popup needs the date fields and the view button. The decimals come last
// because they change columns of a grid that must exist.
void TDeletedDealList_f::FormCreate()
{
    setWindowTitle(QStringLiteral("휴지통"));
    resize(1010, 600);
    buildActions();
    QWidget *bar = buildBar();
    buildGrids();
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(2);
    top->addWidget(bar);
    top->addWidget(SplitterTrash, 1);

    publicDate2_f1 = new TpublicDate2_f(startdate, enddate, btn_view, this);
    publicDate2_f1->setObjectName(QStringLiteral("publicDate2_f1"));
    publicDate2_f1->hide();
    connect(btn_date, &QPushButton::clicked, this, [this] { publicDate2_f1->openUnder(btn_date); });

    DMSGrid1TV1->setFindPanelMode(grid::FindPanelMode::Never);
    for (grid::RegisterLayout *l : layouts_)
        l->restoreOnShow();
    const Settings settings(dm_.InfoData1);
    // Only 0 to 3 places are accepted. A setting of 2 changes the format of the column; a missing
    // value, -1 or 5 leaves it at format_0.
    const auto decimals = [this](const QString &field, std::optional<int> places) {
        DMGrid1TV1->model().updateColumn(DMGrid1TV1->columnIndex(field), [places](GridColumn &c) {
            if (places && *places >= 0 && *places <= 3)
                c.numberFormat = text::decimalsFormat(QString::number(*places));
        });
    };
    decimals(QStringLiteral("salesu"), settings.quantityDecimals());
    decimals(QStringLiteral("saledan"), settings.priceDecimals());
}

// Loads the list at the first show only. A window is shown again after being hidden or minimised,
// and loading then would throw away the user's ticks.
void TDeletedDealList_f::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    // Set before loading, so that a show event arriving while a failure message is open does not
    // start a second load.
    shown_ = true;
    setWindowTitle(QStringLiteral("휴지통"));
    btn_viewClick();
}

// Clears the selected number together with the rows, so SelectNO does not keep pointing to a deal
// that is no longer on the screen. The period fields and the date kind call this on every change,
// and btn_viewClick calls it before reading.
void TDeletedDealList_f::emptyList()
{
    SelectNO = 0;
    DMSGrid1TV1->model().clear();
    for (grid::Grid *g : {DMGrid1TV1, DSGrid1TV1, DHGrid1TV1})
        g->model().clear();
}

void TDeletedDealList_f::btn_viewClick()
{
    ledgers::TrashListFilter filter;
    filter.byDeleteDate = cmb_deldate->currentIndex() == 1;
    filter.startdate = text::dateText(startdate->date());
    filter.enddate = text::dateText(enddate->date());
    // An employee whose da_view is "N" sees only the deals under the employee's own number. The
    // limit goes into the statement, so other deals are not even read.
    if (dm_.employee(QStringLiteral("da_view")) == QLatin1String("N"))
        filter.onlyEmployee = dm_.EmployeeData1.integer(QStringLiteral("da_no"));
    // Emptied before the read: if that fails, the window shows an empty list and not the rows of
    // the former period.
    emptyList();
    QList<ledgers::TrashRow> rows;
    try {
        // clock_ is read once for the load, and the resulting 90-day answer stays in the
        // "possible" column until the next one.
        rows = ledgers::loadTrashList(dm_.FDConnection1, filter, clock_());
    } catch (const db::DbError &e) {
        showReadFailure(this, QStringLiteral("휴지통 목록을 읽지 못했습니다."), e);
        return;
    }
    std::vector<grid::Record> records;
    records.reserve(size_t(rows.size()));
    for (const ledgers::TrashRow &r : rows)
        records.push_back(listRecord(r));
    DMSGrid1TV1->setRows(std::move(records));
    // Puts the focus on the last record of the filtered list. Nothing is focused when the filter
    // leaves no rows.
    if (const std::vector<int> shown = DMSGrid1TV1->filteredRecords(); !shown.empty())
        DMSGrid1TV1->focusRecord(shown.back());
}

// Remembers the clicked header and loads its details from the database at each click, into the
// grid that suits its kind.
void TDeletedDealList_f::DMSGrid1TV1CellClick(int record)
{
    // A click can report a position outside the records; it is ignored, and the selection and
    // details stay as they are.
    if (record < 0 || record >= DMSGrid1TV1->recordCount())
        return;
    SelectNO = DMSGrid1TV1->value(record, QStringLiteral("no")).toInt();
    const QString kind = DMSGrid1TV1->value(record, QStringLiteral("gbcodefirst")).toString();
    // All three grids are cleared before the read, so neither a failure nor a change of kind
    // leaves details of the deal clicked before.
    for (grid::Grid *g : {DMGrid1TV1, DSGrid1TV1, DHGrid1TV1})
        g->model().clear();
    try {
        if (oneOf(kind, "ABCD")) {
            pnl_detail->setCurrentWidget(DMGrid1TV1);
            std::vector<grid::Record> lines;
            for (const ledgers::TrashLine &l : ledgers::trashLines(dm_.FDConnection1, SelectNO))
                lines.push_back({l.groupName, l.code, l.name, l.gukuk, l.danwi, taxTypeListWord(l.vat), l.salesu,
                                 l.saledan, l.salegum, l.salevat, l.salesum, l.pr_no});
            DMGrid1TV1->setRows(std::move(lines));
        } else if (oneOf(kind, "EFGH")) {
            // Money and discount rows come from the same query. Kinds E and F show the account
            // code, its name and the amount; G and H show the word for the discount kind and the
            // amount. The record has three values in the first case and two in the second, as the
            // two grids have.
            const bool money = oneOf(kind, "EF");
            pnl_detail->setCurrentWidget(money ? DSGrid1TV1 : DHGrid1TV1);
            std::vector<grid::Record> rows;
            for (const ledgers::TrashCashRow &r : ledgers::trashCashRows(dm_.FDConnection1, SelectNO))
                rows.push_back(money ? grid::Record{r.bocode, r.boname, r.won}
                                     : grid::Record{discountKindWord(r.gbcodeLast), r.won});
            (money ? DSGrid1TV1 : DHGrid1TV1)->setRows(std::move(rows));
        } else {
            // An unknown kind reads nothing and shows the goods grid, which was emptied above.
            pnl_detail->setCurrentWidget(DMGrid1TV1);
        }
    } catch (const db::DbError &e) {
        showReadFailure(this, QStringLiteral("선택한 거래의 내용을 읽지 못했습니다."), e);
    }
}

// Flips GridCheck and then makes the ticks follow it, whatever the single rows held before. "N"
// becomes "Y" and ticks; any other value becomes "N" and unticks.
void TDeletedDealList_f::toggleAllTicks()
{
    GridCheck = GridCheck == QLatin1String("N") ? QStringLiteral("Y") : QStringLiteral("N");
    const bool all = GridCheck == QLatin1String("Y");
    // Reaches only the rows that pass the filter. A row ticked earlier and now hidden keeps its
    // tick, which is what hiddenTicked counts.
    DMSGrid1TV1->setTickedFiltered(QStringLiteral("check"), all);
    DMSGrid1TV1->model().updateColumn(DMSGrid1TV1->columnIndex(QStringLiteral("check")), [all](GridColumn &c) {
        c.caption = all ? QStringLiteral("☑") : QStringLiteral("☐");
    });
}

// With eligible set, ticked rows that are too young to be emptied are dropped without a message;
// restoring passes false and takes every visible ticked row. The result holds record positions,
// which are valid only until the list is loaded again.
std::vector<int> TDeletedDealList_f::takenRecords(bool eligible) const
{
    // Only what the user sees ticked is acted on; rows are taken in the order they were loaded.
    std::vector<int> taken = DMSGrid1TV1->tickedRecords(QStringLiteral("check"), true);
    if (eligible)
        std::erase_if(taken, [this](int r) { return !DMSGrid1TV1->value(r, QStringLiteral("possible")).toBool(); });
    // The grid may show the rows in another order than they were loaded in. Sorting the positions
    // brings back the load order, by deal date and number, and deals are restored in that order.
    std::sort(taken.begin(), taken.end());
    return taken;
}

// Subtracts the visible ticks from all ticks: with 5 rows ticked and 3 of them shown, the result
// is 2.
int TDeletedDealList_f::hiddenTicked() const
{
    return int(DMSGrid1TV1->tickedRecords(QStringLiteral("check")).size()
               - DMSGrid1TV1->tickedRecords(QStringLiteral("check"), true).size());
}

// Tells the user in the question how many deals will really be handled. For 3 taken and 2 hidden
// it adds both numbers; with no hidden ticks the part in brackets is left out.
QString TDeletedDealList_f::countLine(int taken) const
{
    QString line = QStringLiteral("\n\n선택한 거래: %1건").arg(taken);
    if (const int hidden = hiddenTicked(); hidden > 0)
        line += QStringLiteral(" (필터로 숨겨진 체크 %1건은 제외)").arg(hidden);
    return line;
}

// Checks in an order that writes nothing until the user has said yes: permission, ticked rows,
// customers, question. An early end leaves the list and its ticks as they were.
void TDeletedDealList_f::ac_restoreExecute()
{
    try {
        CheckPermission(dm_, QStringLiteral("da_deal_i"));
    } catch (const UserError &e) {
        QMessageBox::critical(this, applicationTitle(), e.message());
        return;
    }
    // There is no age limit for restoring, so rows marked "안됨" are taken as well.
    const std::vector<int> taken = takenRecords(false);
    if (taken.empty()) {
        QMessageBox::information(this, applicationTitle(), kNothingToRestore);
        return;
    }
    // The grid positions are turned into header numbers before the question, so the restore works
    // on exactly the deals that were counted in it.
    QList<int> headers;
    for (int r : taken)
        headers.append(DMSGrid1TV1->value(r, QStringLiteral("no")).toInt());
    // A deal whose customer is gone would come back as a deal of no customer: refused, before
    // the question, and again inside the restore.
    QStringList gone;
    // A failed read ends the action here. Going on would take the empty list in gone to mean that
    // every customer exists.
    if (!runOrShowFailure(this, [&] { gone = ledgers::deletedCustomerCodes(dm_.FDConnection1, headers); },
                          ledgers::kRestoreFailed))
        return;
    if (!gone.isEmpty()) {
        QMessageBox::information(this, applicationTitle(), ledgers::restoreRefusedForCustomers(gone));
        return;
    }
    if (QMessageBox::question(this, applicationTitle(), kRestoreQuestion + countLine(int(taken.size())),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes) {
        QMessageBox::information(this, applicationTitle(), kCancelled);
        return;
    }
    // The date comes from clock_, like the 90-day rule, and RestoreStamp::of cuts the login ID to
    // its length.
    const ledgers::RestoreStamp stamp = ledgers::RestoreStamp::of(clock_().date(), LoginItem.customerID);
    // UserError comes from the customer check that restoreFromTrash repeats in its transaction,
    // when a customer disappeared while the question was open. It is caught here apart from
    // database failures and shown as information, and nothing has been restored by then.
    try {
        if (!runOrShowFailure(this, [&] { ledgers::restoreFromTrash(dm_.FDConnection1, headers, stamp); },
                              ledgers::kRestoreFailed))
            return;
    } catch (const UserError &e) {
        QMessageBox::information(this, applicationTitle(), e.message());
        return;
    }
    // Loads the list again because the restored deals have left the trash. The ledger is refreshed
    // after it, and only if one is found.
    btn_viewClick();
    // The restored deals count in their customers' balances again.
    if (ledgers::LedgerView *ledger = ledgers::ledgerView(QStringLiteral("TDealManagement_f")))
        ledger->refreshBalances();
}

// Follows the same course as the restore but needs the permission da_deal_e and takes only rows
// older than the limit. Deals removed here leave the trash tables too, so there is nothing to
// restore them from.
void TDeletedDealList_f::ac_deleteExecute()
{
    try {
        CheckPermission(dm_, QStringLiteral("da_deal_e"));
    } catch (const UserError &e) {
        QMessageBox::critical(this, applicationTitle(), e.message());
        return;
    }
    // This filter is what applies the 90-day rule, as emptyTrash deletes whatever numbers it gets.
    // The answer dates from the loading of the list, which is enough because a deal only grows
    // older.
    const std::vector<int> taken = takenRecords(true);
    if (taken.empty()) {
        QMessageBox::information(this, applicationTitle(), kNothingToEmpty);
        return;
    }
    if (QMessageBox::question(this, applicationTitle(), kEmptyQuestion + countLine(int(taken.size())),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QList<int> headers;
    for (int r : taken)
        headers.append(DMSGrid1TV1->value(r, QStringLiteral("no")).toInt());
    // Made after the question, so the logged time is that of the confirmed deletion and not of the
    // click on the button.
    const ledgers::EmptyTrashLog log{clock_(), dm_.employee(QStringLiteral("da_code")),
                                     dm_.employee(QStringLiteral("da_name")), LoginItem.InternalIP};
    if (!runOrShowFailure(this, [&] { ledgers::emptyTrash(dm_.FDConnection1, headers, log); },
                          ledgers::kEmptyFailed))
        return;
    // Reached only after a successful deletion; after a failure the old list stays, with its
    // ticks, and the user can try again.
    btn_viewClick();
}

} // namespace kovantu::app
