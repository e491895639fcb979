/*
 * Builds and runs the window that lists the deals of a date range, with the clicked deal's rows in
 * one of three detail grids below and counts and sums per kind at the bottom. The constructor
 * creates the action host and the deal actions, then the widgets; the first show queues FormShow,
 * which sets the dates and fills the list through WriteContentsToGrid. A click stores the deal's
 * key in SelectNO, and fillDetails reads its rows by that key. SelectNO is what identifies the
 * clicked deal: after a refresh the row position, customer and match value are taken anew from
 * wherever that key is found. Filter changes and refreshes both end in WriteKindTotals.
 */
#include "deals/ledgers/periodmanagement.h"

#include "app/codewords.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/registerwindow.h"
#include "app/settings.h"
#include "app/windowread.h"
#include "deals/entry/dealstate.h"
#include "deals/ledgers/ledgerexportframe.h"
#include "deals/ledgers/ledgerprint.h"
#include "deals/ledgers/ledgerqueries.h"
#include "deals/ledgers/ledgerstatement.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridhelpers.h"
#include "platform/grid/gridlayout.h"
#include "platform/ini/inifile.h"
#include "platform/text/datetext.h"

#include <QAction>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace kovantu::ledgers {

// Reads a deal's goods lines and returns them in the field order of goodsColumns(), because
// setRows fills the grid by position. The category name is the last column selected (index 11) but
// the first shown, so the result columns are rearranged here; the product key, index 10, goes last
// into the hidden "prno" column.
std::vector<grid::Record> goodsLineRecords(db::Database &db, int header)
{
    // The left joins keep a line whose product row or category is gone: it still appears, with an
    // empty category name. Inner joins would drop such lines from the deal. The header key is
    // bound as a parameter, and ch_no fixes the line order.
    const db::RowSet q = db::readRows(db,
                           QStringLiteral("select m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi, m.ch_vat,"
                                          " m.ch_salesu, m.ch_saledan, m.ch_salegum, m.ch_salevat, m.ch_salesum,"
                                          " m.ch_pr_no, pb.pb_name"
                                          " from maechul m left join product p on (m.ch_pr_no = p.pr_no)"
                                          " left join pr_bunryu pb on (p.pr_pb_no = pb.pb_no)"
                                          " where m.ch_dno = :chdno order by m.ch_no"),
                           {{QStringLiteral(":chdno"), header}});
    std::vector<grid::Record> out;
    out.reserve(size_t(q.rowCount()));
    for (int r = 0; r < q.rowCount(); ++r)
        out.push_back({q.string(r, 11), q.string(r, 0), q.string(r, 1), q.string(r, 2), q.string(r, 3),
                       app::taxTypeListWord(q.string(r, 4)), q.real(r, 5), q.real(r, 6), q.real(r, 7), q.real(r, 8),
                       q.real(r, 9), int(q.integer(r, 10))});
    return out;
}

// Returns code, account name and amount, in moneyColumns() order. Column 0, su_no, is selected for
// the sort order and is not passed on, so the reads start at index 1.
std::vector<grid::Record> moneyRowRecords(db::Database &db, int header)
{
    const db::RowSet q = db::readRows(db,
                           QStringLiteral("select su_no, su_bocode, su_boname, su_won from sugum"
                                          " where su_dno = :chdno order by su_no"),
                           {{QStringLiteral(":chdno"), header}});
    std::vector<grid::Record> out;
    for (int r = 0; r < q.rowCount(); ++r)
        out.push_back({q.string(r, 1), q.string(r, 2), q.real(r, 3)});
    return out;
}

// Reads the same table as moneyRowRecords but other columns: the word comes from su_gbcode_last
// (index 3), the amount from su_won (index 1). The record order is that of discountColumns(), kind
// word first.
std::vector<grid::Record> discountRowRecords(db::Database &db, int header)
{
    const db::RowSet q = db::readRows(db,
                           QStringLiteral("select su_no, su_won, su_gbcode_first, su_gbcode_last from sugum"
                                          " where su_dno = :chdno order by su_no"),
                           {{QStringLiteral(":chdno"), header}});
    std::vector<grid::Record> out;
    for (int r = 0; r < q.rowCount(); ++r)
        out.push_back({app::discountKindWord(q.string(r, 3)), q.real(r, 1)});
    return out;
}

namespace {

// Turns an application style into the grid's own type. The members are filled by position,
// background, text colour, bold, so a change of member order in grid::CellStyle would swap colours
// without an error from the compiler as long as the types still match.
grid::CellStyle cellStyle(const app::GridStyle &s)
{
    return grid::CellStyle{s.background, s.text, s.bold};
}

} // namespace

// Picks the three styles of a deal row from its kind letter. Kinds A to D colour the second style
// and leave the third black; E to H do the reverse, so the colour falls on one side of the row. C,
// D, G and H take a Grid style for the first entry where A, B, E and F take a Text style.
DealKindStyles dealKindStyles(const QString &kind)
{
    const app::GridStyles s;
    DealKindStyles out;
    // This also protects at(0) below: an empty kind, as in a row without one, or a longer text
    // gets the default styles.
    if (kind.size() != 1)
        return out;
    switch (kind.at(0).unicode()) {
    case u'A': out = {cellStyle(s.BlueText), cellStyle(s.BlueText), cellStyle(s.BlackText)}; break;
    case u'B': out = {cellStyle(s.RedText), cellStyle(s.RedText), cellStyle(s.BlackText)}; break;
    case u'C': out = {cellStyle(s.BlueGrid), cellStyle(s.BlueText), cellStyle(s.BlackText)}; break;
    case u'D': out = {cellStyle(s.RedGrid), cellStyle(s.RedText), cellStyle(s.BlackText)}; break;
    case u'E': out = {cellStyle(s.RedText), cellStyle(s.BlackText), cellStyle(s.RedText)}; break;
    case u'F': out = {cellStyle(s.BlueText), cellStyle(s.BlackText), cellStyle(s.BlueText)}; break;
    case u'G': out = {cellStyle(s.RedGrid), cellStyle(s.BlackText), cellStyle(s.RedText)}; break;
    case u'H': out = {cellStyle(s.BlueGrid), cellStyle(s.BlackText), cellStyle(s.BlueText)}; break;
    default: break;
    }
    return out;
}

// Styles one cell of a deal list. The three field names are parameters because lists may name
// these columns differently; this window passes "ipchul", "suji" and "nick". For a row of kind "E"
// the "suji" cell gets the payment style of E, and the "gubun" cell its kind style. Columns that
// match no test get an empty style.
grid::CellStyle dealListCellStyle(const grid::GridModel &m, int row, int col, QLatin1String dealField,
                                  QLatin1String paymentField, QLatin1String nickField)
{
    const QString &field = m.column(col).field;
    if (field == QLatin1String("gubun") || field == dealField || field == paymentField) {
        const DealKindStyles k = dealKindStyles(m.value(row, QStringLiteral("gbcodefirst")).toString());
        return field == dealField ? k.deal : field == paymentField ? k.payment : k.gubun;
    }
    // A key of 0 means the row points at no customer record, so code and name are marked with the
    // ZeroNo style. The key is read from the row's hidden column, since the visible code and name
    // do not tell.
    if ((field == QLatin1String("cucode") || field == nickField) && m.value(row, QStringLiteral("cu_no")).toInt() == 0)
        return cellStyle(app::GridStyles().ZeroNo);
    if ((field == QLatin1String("dacode") || field == QLatin1String("daname"))
        && m.value(row, QStringLiteral("da_no")).toInt() == 0)
        return cellStyle(app::GridStyles().ZeroNo);
    return {};
}

// Widens columns until captions fit and never narrows one. Single columns come first, because the
// band pass adds up the widths they leave. If a band's visible columns total 50 and its caption
// needs 56, the band's last visible column grows by the missing 6.
void fitColumnsToCaptions(grid::Grid *grid)
{
    // The header draws a caption 4 pixels in from each edge and a line at the right.
    const QFontMetricsF metrics(grid->header()->font());
    // The 10 pixels are the two 4 pixel insets plus 2 for the line and rounding. A caption 61.2
    // wide rounds up to 62 and needs 72, so a 70 pixel column grows to 72. An empty caption needs
    // 0 and leaves the width alone.
    const auto needed = [&metrics](const QString &caption) {
        return caption.isEmpty() ? 0 : int(std::ceil(metrics.horizontalAdvance(caption))) + 10;
    };
    const grid::GridModel &m = grid->model();
    for (int c = 0; c < m.columnCount(); ++c) {
        const grid::GridColumn &column = m.column(c);
        if (column.visible && grid->columnWidth(column.field) < needed(column.caption))
            grid->setColumnWidth(column.field, needed(column.caption));
    }
    const std::vector<grid::GridBand> &bands = m.bands();
    for (int b = 0; b < int(bands.size()); ++b) {
        // Width given to a column of a hidden band would not help a caption that is not drawn.
        if (!bands[size_t(b)].visible)
            continue;
        int width = 0;
        QString last;
        for (int c = 0; c < m.columnCount(); ++c)
            if (m.column(c).band == b && m.column(c).visible) {
                width += grid->columnWidth(m.column(c).field);
                last = m.column(c).field;
            }
        // A band whose columns are all hidden has no last column to widen, so it is left out.
        // Columns with band -1 belong to no band and do not take part here, as the band index
        // starts at 0.
        if (!last.isEmpty() && width < needed(bands[size_t(b)].caption))
            grid->setColumnWidth(last, grid->columnWidth(last) + needed(bands[size_t(b)].caption) - width);
    }
}

} // namespace kovantu::ledgers

namespace kovantu::app {

namespace {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using ledgers::DealAction;
using ledgers::cellStyle;

// Shared starting point for the column lists below. A band of -1 means the grid has no bands;
// otherwise the number is a position in the band list handed to the same grid.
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

// A column that carries data for the code and not for the user. The window reads these by field
// name, for example "no" to find a deal again and "gbcodefirst" to choose its detail grid, so they
// must stay in the model although they are not visible.
GridColumn hiddenColumn(const QString &field, const QString &caption, int band)
{
    GridColumn c = column(field, caption, band, 60);
    c.visible = false;
    c.hiddenKey = true;
    c.customizable = false;
    return c;
}

// The bands of the deal list; the first four stay at the left edge.
enum Band { bMyung, bDate, bGubun, bCustomer, bEmployee, bJukyo, bDeal, bPayment, bDiscount, bMemo, bIns, bEdt,
            bHidden1, bHidden2 };

// One entry per Band enumerator, in the same order, because a column's band is used as an index
// into this list: bDeal is 6 and the seventh entry is the deal band. A band added in one place
// must go in at the same position in the other, or later columns land under the wrong heading.
std::vector<GridBand> listBands()
{
    return {GridBand(QStringLiteral("발급"), true, {}, true),
            GridBand(QStringLiteral("거래일자"), true, {}, true),
            GridBand(QStringLiteral("구분"), true, {}, true),
            GridBand(QStringLiteral("거래처"), true, {}, true),
            GridBand(QStringLiteral("담당사원")),
            GridBand(QStringLiteral("적요")),
            GridBand(QStringLiteral("거래")),
            GridBand(QStringLiteral("결제")),
            GridBand(QStringLiteral("할인")),
            GridBand(QStringLiteral("메모")),
            GridBand(QStringLiteral("입력아이디")),
            GridBand(QStringLiteral("수정아이디")),
            GridBand(QStringLiteral("hidden1"), false),
            GridBand(QStringLiteral("hidden2"), false)};
}

// In ledgers::kPeriodDealFields order.
std::vector<GridColumn> listColumns()
{
    // The first two fields are bools drawn as images; issuedImages takes false for the statement
    // column and true for the tax column.
    GridColumn myung = column(QStringLiteral("myung"), QStringLiteral("거래명세서"), bMyung, 70, ColumnKind::Image);
    myung.images = grid::issuedImages(false);
    GridColumn tax = column(QStringLiteral("tax"), QStringLiteral("세금계산서"), bMyung, 70, ColumnKind::Image);
    tax.images = grid::issuedImages(true);
    const auto amount = [](const QString &field, const QString &caption, int band) {
        return column(field, caption, band, 90, ColumnKind::Number);
    };
    // The 25 columns match the 25 fields of kPeriodDealFields one for one. Values are placed by
    // position but looked up by field name, so adding, removing or moving a column here without
    // the same change there would put later values under the wrong names.
    return {myung,
            tax,
            column(QStringLiteral("date"), QStringLiteral("거래일자"), bDate, 80, ColumnKind::Date),
            column(QStringLiteral("gubun"), QStringLiteral("구분"), bGubun, 50),
            column(QStringLiteral("cucode"), QStringLiteral("코드"), bCustomer, 70),
            column(QStringLiteral("nick"), QStringLiteral("거래처명"), bCustomer, 130),
            column(QStringLiteral("dacode"), QStringLiteral("코드"), bEmployee, 60),
            column(QStringLiteral("daname"), QStringLiteral("사원명"), bEmployee, 70),
            column(QStringLiteral("jukyo"), QStringLiteral("적요"), bJukyo, 160),
            amount(QStringLiteral("supplyamt"), QStringLiteral("공급가액"), bDeal),
            amount(QStringLiteral("vatamt"), QStringLiteral("세액"), bDeal),
            amount(QStringLiteral("ipchul"), QStringLiteral("거래액"), bDeal),
            amount(QStringLiteral("suji"), QStringLiteral("결제액"), bPayment),
            amount(QStringLiteral("halin"), QStringLiteral("할인액"), bDiscount),
            column(QStringLiteral("memo"), QStringLiteral("메모"), bMemo, 150),
            column(QStringLiteral("insdate"), QStringLiteral("입력일자"), bIns, 80),
            column(QStringLiteral("insid"), QStringLiteral("아이디"), bIns, 70),
            column(QStringLiteral("edtdate"), QStringLiteral("수정일자"), bEdt, 80),
            column(QStringLiteral("edtid"), QStringLiteral("아이디"), bEdt, 70),
            hiddenColumn(QStringLiteral("businessnumber"), QStringLiteral("거래번호"), bHidden1),
            hiddenColumn(QStringLiteral("no"), {}, bHidden2),
            hiddenColumn(QStringLiteral("gbcodefirst"), {}, bHidden2),
            hiddenColumn(QStringLiteral("match"), {}, bHidden2),
            hiddenColumn(QStringLiteral("cu_no"), {}, bHidden2),
            hiddenColumn(QStringLiteral("da_no"), {}, bHidden2)};
}

// Their widths add up to what the panel shows at the window's default size: no line is cut.
std::vector<GridColumn> goodsColumns()
{
    // The eleven visible widths total 840 pixels. The window opens 1010 wide and the button column
    // takes 100 of that, so widening one column here means taking the room from another.
    // fitColumnsToCaptions may still enlarge a column afterwards.
    const auto amount = [](const QString &field, const QString &caption, int width) {
        return column(field, caption, -1, width, ColumnKind::Number);
    };
    std::vector<GridColumn> cols{column(QStringLiteral("bunryu"), QStringLiteral("분류명"), -1, 80),
                                 column(QStringLiteral("code"), QStringLiteral("코드"), -1, 80),
                                 column(QStringLiteral("pummyung"), QStringLiteral("품명"), -1, 130),
                                 column(QStringLiteral("gukuk"), QStringLiteral("규격"), -1, 80),
                                 column(QStringLiteral("danwi"), QStringLiteral("단위"), -1, 44),
                                 column(QStringLiteral("vat"), QStringLiteral("과세"), -1, 44),
                                 amount(QStringLiteral("salesu"), QStringLiteral("수량"), 70),
                                 amount(QStringLiteral("saledan"), QStringLiteral("단가"), 74),
                                 amount(QStringLiteral("salegum"), QStringLiteral("공급가액"), 84),
                                 amount(QStringLiteral("salevat"), QStringLiteral("세액"), 70),
                                 amount(QStringLiteral("salesum"), QStringLiteral("합계"), 84),
                                 hiddenColumn(QStringLiteral("prno"), {}, -1)};
    return cols;
}

// Same order as the records of moneyRowRecords.
std::vector<GridColumn> moneyColumns()
{
    return {column(QStringLiteral("bocode"), QStringLiteral("코드"), -1, 80),
            column(QStringLiteral("boname"), QStringLiteral("장부명"), -1, 160),
            column(QStringLiteral("won"), QStringLiteral("금액"), -1, 100, ColumnKind::Number)};
}

// Same order as the records of discountRowRecords.
std::vector<GridColumn> discountColumns()
{
    return {column(QStringLiteral("jong"), QStringLiteral("종류"), -1, 100),
            column(QStringLiteral("won"), QStringLiteral("금액"), -1, 100, ColumnKind::Number)};
}

// The label column, then the eight kinds in the summary's order.
std::vector<GridColumn> summaryColumns()
{
    // Column 0 holds the row label. The others take their kind letter from kSummaryKindOrder as
    // field name and their heading from captions by the same index, so both lists must keep one
    // order. WriteKindTotals fills its rows by walking kSummaryKindOrder as well.
    std::vector<GridColumn> cols{column(QStringLiteral("label"), {}, -1, 90)};
    cols.back().alignment = Qt::AlignCenter;
    const QStringList captions{QStringLiteral("매출"), QStringLiteral("반품입고"), QStringLiteral("수금"),
                               QStringLiteral("수금할인"), QStringLiteral("매입"), QStringLiteral("반품출고"),
                               QStringLiteral("지불"), QStringLiteral("지불할인")};
    for (int i = 0; i < 8; ++i)
        cols.push_back(column(QString(QLatin1Char(ledgers::kSummaryKindOrder[size_t(i)])), captions[i], -1, 100,
                              ColumnKind::Number));
    return cols;
}

// The window's five grids are made here, all with grouping off.
grid::Grid *makeGrid(std::vector<GridColumn> columns, std::vector<GridBand> bands, const QString &name,
                     QWidget *parent)
{
    grid::Grid *g = grid::makeListGrid(std::move(columns), std::move(bands), name, parent, false);
    g->setGroupingEnabled(false);
    return g;
}

// Makes a button with a menu. Given an action, the button has two parts: the main part triggers
// the action and the arrow opens the menu. With a null action, as for the copy button, a click
// anywhere opens the menu. The action is connected by signal and not set as the button's default
// action, so the button keeps its own caption and enabled state.
QToolButton *dropButton(const QString &name, QAction *runs, const QString &caption, QMenu *menu, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setMenu(menu);
    // Its own action may be off while the menu still holds what can be done (followMenuItems).
    if (runs) {
        b->setPopupMode(QToolButton::MenuButtonPopup);
        QObject::connect(b, &QToolButton::clicked, runs, &QAction::trigger);
    } else {
        b->setPopupMode(QToolButton::InstantPopup);
    }
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Room for the caption beside the menu's arrow.
    b->setMinimumWidth(64);
    return b;
}

} // namespace

// The order matters. DealActions takes a reference to the host, so the host comes first;
// buildActions, called from FormCreate, asks actions_ what is available, so that must exist by
// then; the exports are connected once the actions they belong to have been created. Registering
// with setPickWindow comes last, so another window that looks up the ledger finds a finished one.
TPeriodManagement_f::TPeriodManagement_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : QWidget(parent), dm_(dm), folder_(folder)
{
    setObjectName(QStringLiteral("TPeriodManagement_f"));
    ownHost_ = std::make_unique<ledgers::WindowActionHost>(programMainWindow(), this);
    host_ = ownHost_.get();
    actions_ = std::make_unique<ledgers::DealActions>(dm_, *this, *host_);
    FormCreate();
    ledgers::connectLedgerExports(*this, dm_);
    setPickWindow(QStringLiteral("TPeriodManagement_f"), this);
}

// Clears the registration just when it still points here. If another instance has registered
// since, its entry must survive this one's end.
TPeriodManagement_f::~TPeriodManagement_f()
{
    if (pickWindow(QStringLiteral("TPeriodManagement_f")) == this)
        setPickWindow(QStringLiteral("TPeriodManagement_f"), nullptr);
}

// Returns null for an unknown name. The loops over the action table test for that, while the menu
// builders use the result directly, so a name written there must have been inserted by
// buildActions.
QAction *TPeriodManagement_f::action(const QString &name) const
{
    return actionsByName_.value(name);
}

// Replaces where the actions do their work; null goes back to the window's own host. DealActions
// was built on a reference to the former host and is therefore made again. The connections from
// buildActions stay valid, because they reach actions_ through the window at the moment they run.
// Availability is asked again since the new object may answer differently. The window does not
// take ownership of the host passed in.
void TPeriodManagement_f::setActionHost(ledgers::ActionHost *host)
{
    host_ = host ? host : ownHost_.get();
    actions_ = std::make_unique<ledgers::DealActions>(dm_, *this, *host_);
    for (const ledgers::DealActionInfo &info : ledgers::dealActionTable())
        if (QAction *a = action(ledgers::dealActionName(info.action, ledgers::LedgerKind::Period)))
            a->setEnabled(actions_->isAvailable(info.action));
}

// Fixes the day for this window and for its date panel, so both count from the same one. The date
// boxes themselves are set from today() in FormShow; a call after that leaves them as they are.
void TPeriodManagement_f::setToday(const QDate &today)
{
    today_ = today;
    publicDate2_f1->setToday([today] { return today; });
}

// A day set by setToday wins, then the main window's date if it is valid, and the computer's clock
// is the last resort when there is no main window or its date is not set.
QDate TPeriodManagement_f::today() const
{
    if (today_)
        return *today_;
    if (Tmain_f *m = programMainWindow(); m && m->nowdate.isValid())
        return m->nowdate.date();
    return QDate::currentDate();
}

// Creates the window's actions and files them by name. It has to run before the title bar, buttons
// and grid menus are built, since those look up their actions by name.
void TPeriodManagement_f::buildActions()
{
    for (const ledgers::DealActionInfo &info : ledgers::dealActionTable()) {
        const QString name = ledgers::dealActionName(info.action, ledgers::LedgerKind::Period);
        auto *a = new QAction(info.captionPeriod, this);
        a->setObjectName(name);
        if (!info.key.isEmpty()) {
            a->setShortcut(info.key);
            // The shortcut counts while the focus is in this window or a widget inside it, so
            // another open window can use the same key without a clash. For that Qt needs the
            // action added to the window itself, which is why actions with a key are added here.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        // The lambda keeps its own copy of the action's value and finds actions_ when triggered,
        // so it still works after setActionHost has replaced that object.
        const DealAction which = info.action;
        connect(a, &QAction::triggered, this, [this, which] { actions_->run(which); });
        a->setEnabled(actions_->isAvailable(which));
        actionsByName_.insert(name, a);
    }
    // The statement, print and export actions of this window belong to their own windows;
    // they stay off until those exist.
    const std::pair<const char *, const char *> later[] = {
        {"ac_myungse", "건별 발급"},        {"ac_myungse2", "선택 발급"},
        {"ac_myungse3", "일괄 발급"},       {"ac_print_screen", "화면"},
        {"ac_print_all_deal", "기간별 거래장 거래액 상세"}, {"ac_print_all_memo", "기간별 거래장 메모 상세"},
        {"ac_print_sumup", "기간별 거래장 적요"}, {"ac_excel_screen", "화면"},
        {"ac_excel_all", "상세"},           {"ac_excel_sumup", "적요"},
        {"ac_exce_product", "거래"}};
    for (const auto &[name, caption] : later) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
        actionsByName_.insert(a->objectName(), a);
    }
    // The statement actions, each on while the statements library has set its hook.
    using Hooks = ledgers::LedgerStatementHooks;
    using Hook = Hooks::Action Hooks::*;
    // Pairs each action name with a pointer to the member that holds its hook, so one loop serves
    // all three. The hooks are checked here once, so a library must set them before this window is
    // constructed for its actions to be on.
    for (const auto &[name, hook] : {std::pair<const char *, Hook>{"ac_myungse", &Hooks::issueClickedDeal},
                                     {"ac_myungse2", &Hooks::openInvoiceSelect},
                                     {"ac_myungse3", &Hooks::openBatchIssue}}) {
        if (!(ledgers::ledgerStatementHooks().*hook))
            continue;
        // The lookup cannot fail: the three names were inserted by the loop above.
        QAction *a = actionsByName_.value(QString::fromLatin1(name));
        a->setEnabled(true);
        // The hook is fetched again when the action runs, since it may have been replaced or
        // emptied in the meantime, and calling an empty std::function throws. The init capture
        // copies the member pointer, because a structured binding could not be captured directly
        // before C++20.
        connect(a, &QAction::triggered, this, [this, hook = hook] {
            if (const auto &run = ledgers::ledgerStatementHooks().*hook)
                run(*this, dm_);
        });
    }
    ac_ext = new QAction(QStringLiteral("닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    ac_ext->setShortcut(Qt::Key_Escape);
    ac_ext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ac_ext);
    // Inside an MDI area the frame around this widget is what has to close, or it would be left
    // standing; otherwise the widget is a window of its own and closes itself. A missing parent
    // fails the cast and takes the second way.
    connect(ac_ext, &QAction::triggered, this, [this] {
        if (auto *sub = qobject_cast<QWidget *>(parentWidget()); sub && sub->inherits("QMdiSubWindow"))
            sub->close();
        else
            close();
    });
    ac_help = new QAction(QStringLiteral("Help"), this);
    ac_help->setObjectName(QStringLiteral("ac_help"));
    ac_help->setShortcut(Qt::Key_F1);
    ac_help->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ac_help);
    connect(ac_help, &QAction::triggered, this, [this] { openHelpPage(folder_, QStringLiteral("Use5_1_1"), this); });
    ac_findpanel = new QAction(QStringLiteral("검색"), this);
    ac_findpanel->setObjectName(QStringLiteral("ac_findpanel"));
    // Switches between shown and hidden; a mode other than Always turns into Always. FormShow
    // starts with Never, so the first click opens the panel.
    connect(ac_findpanel, &QAction::triggered, this, [this] {
        ViGrid1TV1->setFindPanelMode(ViGrid1TV1->findPanelMode() == grid::FindPanelMode::Always
                                         ? grid::FindPanelMode::Never
                                         : grid::FindPanelMode::Always);
    });
    for (QAction *a : {ac_ext, ac_help, ac_findpanel})
        actionsByName_.insert(a->objectName(), a);
}

// Builds the caption and the menu buttons on the right. The menus share the QAction objects from
// buildActions, so turning an action on or off shows in each menu that holds it.
QWidget *TPeriodManagement_f::buildTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnl_title"));
    bar->setFixedHeight(34);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    bar->setPalette(pal);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 2, 4, 2);
    const auto navyBar = [bar] {
        auto *n = new QWidget(bar);
        n->setFixedSize(6, 24);
        n->setStyleSheet(QStringLiteral("background: #000080;"));
        return n;
    };
    lab_title = new QLabel(QStringLiteral("기간별 거래장"), bar);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont f = lab_title->font();
    f.setBold(true);
    f.setPixelSize(16);
    lab_title->setFont(f);
    l->addWidget(navyBar());
    l->addWidget(lab_title);
    l->addWidget(navyBar());
    l->addStretch(1);

    auto *myungseMenu = new QMenu(bar);
    myungseMenu->addAction(action("ac_myungse"));
    myungseMenu->addAction(action("ac_myungse2"));
    myungseMenu->addAction(action("ac_myungse3"));
    myungseMenu->addSeparator();
    myungseMenu->addAction(action("ac_myungsetting"));
    myungseMenu->addSeparator();
    // Adds an entry that opens a configured page. User.ini is read at the click and not when the
    // menu is built, so a changed address counts without reopening the window. The key is copied
    // into the inner lambda, which outlives this function.
    const auto page = [this](QMenu *menu, const QString &caption, const QString &key) {
        // The ordering pages' addresses are the installation's: User.ini [WebPages].
        menu->addAction(caption, this, [this, key] {
            ini::IniFile userIni(folder_.userIniPath());
            userIni.load();
            openThroughMainWindow(QUrl(userIni.value(QStringLiteral("WebPages"), key).trimmed()), this);
        });
    };
    page(myungseMenu, QStringLiteral("거래명세서 양식지 주문"), QStringLiteral("StatementPaper"));
    btn_myungse = dropButton(QStringLiteral("btn_myungse"), action("ac_myungse"), QStringLiteral("거래명세서"),
                             myungseMenu, bar);
    btn_myungse->setToolTip(QStringLiteral("거래명세서를 발급합니다."));

    auto *taxMenu = new QMenu(bar);
    QMenu *single = taxMenu->addMenu(QStringLiteral("건별 발급"));
    single->addAction(action("ac_tax_edi"));
    single->addAction(action("ac_bil_edi"));
    single->addSeparator();
    single->addAction(action("ac_tax"));
    single->addAction(action("ac_bil"));
    QMenu *batch = taxMenu->addMenu(QStringLiteral("일괄 발급"));
    batch->addAction(action("ac_batchtax"));
    batch->addAction(action("ac_batchEtax"));
    batch->addSeparator();
    batch->addAction(action("ac_batchtaxpaper"));
    batch->addAction(action("ac_batchEtaxpaper"));
    taxMenu->addSeparator();
    taxMenu->addAction(action("ac_taxsetting"));
    taxMenu->addSeparator();
    page(taxMenu, QStringLiteral("세금계산서 양식지 주문"), QStringLiteral("TaxPaper"));
    page(taxMenu, QStringLiteral("계산서 양식지 주문"), QStringLiteral("BillPaper"));
    btn_tax = dropButton(QStringLiteral("btn_tax"), action("ac_tax"), QStringLiteral("세금계산서"), taxMenu, bar);
    btn_tax->setToolTip(QStringLiteral("[전자][세금]계산서를 발급합니다."));

    auto *copyMenu = new QMenu(bar);
    for (const char *n : {"ac_sale", "ac_buy", "ac_estimate", "ac_order"})
        copyMenu->addAction(action(QString::fromLatin1(n)));
    // Copying has no default target, hence no action for the button itself: the user must choose
    // one of the four.
    btn_copy = dropButton(QStringLiteral("btn_copy"), nullptr, QStringLiteral("복사"), copyMenu, bar);
    btn_copy->setToolTip(QStringLiteral("거래 내용을 다른 거래처 또는 다른 항목으로 복사합니다."));

    auto *printMenu = new QMenu(bar);
    printMenu->addAction(action("ac_print_screen"));
    printMenu->addSeparator();
    printMenu->addAction(action("ac_print_all_deal"));
    printMenu->addAction(action("ac_print_all_memo"));
    printMenu->addAction(action("ac_print_sumup"));
    btn_print = dropButton(QStringLiteral("btn_print"), action("ac_print_all_deal"), QStringLiteral("출력"),
                           printMenu, bar);
    btn_print->setToolTip(QStringLiteral("거래장을 출력합니다."));

    auto *excelMenu = new QMenu(bar);
    QMenu *exportMenu = excelMenu->addMenu(QStringLiteral("내보내기"));
    exportMenu->addAction(action("ac_excel_screen"));
    exportMenu->addSeparator();
    exportMenu->addAction(action("ac_excel_all"));
    exportMenu->addAction(action("ac_excel_sumup"));
    exportMenu->addAction(action("ac_exce_product"));
    QMenu *importMenu = excelMenu->addMenu(QStringLiteral("가져오기"));
    importMenu->addAction(action("ac_ExcelSaleImport"));
    importMenu->addAction(action("ac_ExcelCollectionImport"));
    importMenu->addAction(action("ac_ExcelDiscount"));
    btn_excel = dropButton(QStringLiteral("btn_excel"), action("ac_excel_all"), QStringLiteral("엑셀"), excelMenu, bar);
    btn_excel->setToolTip(QStringLiteral("거래장을 엑셀 파일로 내보내기 합니다."));

    btn_ext = actionButton(QStringLiteral("btn_ext"), ac_ext, bar);
    btn_ext->setToolTip(QStringLiteral("기간별 거래장을 닫습니다."));
    // This runs after the menus are complete, as followMenuItems works from what a button's menu
    // holds.
    for (QToolButton *b : {btn_myungse, btn_tax, btn_copy, btn_print, btn_excel}) {
        ledgers::followMenuItems(b);
        l->addWidget(b);
    }
    l->addWidget(btn_ext);
    return bar;
}

// Builds the column at the right edge. The stretch before the last button pushes the list of
// deleted deals to the bottom, away from the buttons that write or delete.
QWidget *TPeriodManagement_f::buildButtonColumn()
{
    auto *col = new QWidget(this);
    col->setObjectName(QStringLiteral("pnl_buttons"));
    col->setFixedWidth(100);
    auto *l = new QVBoxLayout(col);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    const auto button = [&](const QString &name, const char *act, const QString &tip) {
        QPushButton *b = actionButton(name, action(QString::fromLatin1(act)), col);
        b->setToolTip(tip);
        b->setMinimumHeight(30);
        l->addWidget(b);
        return b;
    };
    const auto withBatch = [&](const QString &name, const char *act, const char *bloc, const QString &single,
                               const QString &tip) {
        auto *menu = new QMenu(col);
        QAction *one = menu->addAction(single, action(QString::fromLatin1(act)), &QAction::trigger);
        const auto follow = [one, src = action(QString::fromLatin1(act))] { one->setEnabled(src->isEnabled()); };
        follow();
        connect(action(QString::fromLatin1(act)), &QAction::changed, one, follow);
        menu->addAction(action(QString::fromLatin1(bloc)));
        QToolButton *b = dropButton(name, action(QString::fromLatin1(act)), action(QString::fromLatin1(act))->text(), menu, col);
        b->setToolTip(tip);
        b->setMinimumHeight(30);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        l->addWidget(b);
        return b;
    };
    btn_maechul = button(QStringLiteral("btn_maechul"), "ac_maechul", QStringLiteral("매출 거래 작성."));
    btn_banip = button(QStringLiteral("btn_banip"), "ac_banip", QStringLiteral("반품입고 거래 작성."));
    btn_maeip = button(QStringLiteral("btn_maeip"), "ac_maeip", QStringLiteral("매입 거래 작성."));
    btn_banchul = button(QStringLiteral("btn_banchul"), "ac_banchul", QStringLiteral("반품출고 거래 작성."));
    btn_sugum = withBatch(QStringLiteral("btn_sugum"), "ac_sugum", "ac_sugumbloc", QStringLiteral("수금"),
                          QStringLiteral("수금 거래 작성."));
    btn_suhal = withBatch(QStringLiteral("btn_suhal"), "ac_suhal", "ac_suhalbloc", QStringLiteral("수금할인"),
                          QStringLiteral("수금할인 거래 작성."));
    btn_jigup = withBatch(QStringLiteral("btn_jigup"), "ac_jigup", "ac_jigupbloc", QStringLiteral("지불"),
                          QStringLiteral("지불 거래 작성."));
    btn_jihal = withBatch(QStringLiteral("btn_jihal"), "ac_jihal", "ac_jihalbloc", QStringLiteral("지불할인"),
                          QStringLiteral("지불할인 거래 작성."));
    btn_edt = button(QStringLiteral("btn_edt"), "ac_edt", QStringLiteral("선택한 거래를 수정 가능한 화면에 띄우기."));
    btn_del = button(QStringLiteral("btn_del"), "ac_del", QStringLiteral("선택한 거래를 휴지통으로 이동."));
    btn_help = actionButton(QStringLiteral("btn_help"), ac_help, col);
    btn_help->setToolTip(QStringLiteral("도움말."));
    btn_help->setMinimumHeight(30);
    l->addWidget(btn_help);
    l->addStretch(1);
    btn_deletedeallist =
        button(QStringLiteral("btn_deletedeallist"), "ac_deletedeallist", QStringLiteral("삭제한 거래 내용을 찾을 수 있습니다."));
    return col;
}

// Builds the bar with the date range. The boxes created here are the source of the range that
// WriteContentsToGrid reads, and the date panel made later in FormCreate works on the same two
// boxes and on the view button.
QWidget *TPeriodManagement_f::buildPeriodBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnl_period"));
    bar->setFixedHeight(26);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(2, 0, 2, 0);
    btn_findpanel = actionButton(QStringLiteral("btn_findpanel"), ac_findpanel, bar);
    btn_findpanel->setToolTip(QStringLiteral("표 내부 검색.(메모 내용 등을 검색하기 편리합니다.)"));
    const auto dateEdit = [bar, this](const QString &name) {
        auto *e = new QDateEdit(bar);
        e->setObjectName(name);
        e->setDisplayFormat(text::kDateFormat);
        e->setCalendarPopup(true);
        // Sends the box's key presses through eventFilter, which makes Enter step on to the next
        // field.
        e->installEventFilter(this);
        return e;
    };
    startdate = dateEdit(QStringLiteral("startdate"));
    enddate = dateEdit(QStringLiteral("enddate"));
    btn_date = new QPushButton(QStringLiteral("…"), bar);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    btn_date->setAutoDefault(false);
    btn_date->setFixedWidth(26);
    btn_date->setToolTip(
        QStringLiteral("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다."));
    btn_view = new QPushButton(QStringLiteral("조회"), bar);
    btn_view->setObjectName(QStringLiteral("btn_view"));
    btn_view->setAutoDefault(false);
    connect(btn_view, &QPushButton::clicked, this, &TPeriodManagement_f::btn_viewClick);
    l->addWidget(btn_findpanel);
    l->addStretch(1);
    l->addWidget(startdate);
    l->addWidget(btn_date);
    l->addWidget(new QLabel(QStringLiteral("~"), bar));
    l->addWidget(enddate);
    l->addWidget(btn_view);
    return bar;
}

// Creates the list, the detail pages, the summary and the layout menus. It comes after
// buildActions because the list's context menu holds the copy actions.
void TPeriodManagement_f::buildGrids()
{
    ViGrid1TV1 = makeGrid(listColumns(), listBands(), QStringLiteral("ViGrid1TV1"), this);
    ViGrid1TV1->model().setCellStyle([](const grid::GridModel &m, int row, int col) {
        return ledgers::dealListCellStyle(m, row, col, QLatin1String("ipchul"), QLatin1String("suji"),
                                          QLatin1String("nick"));
    });
    connect(ViGrid1TV1, &grid::Grid::recordClicked, this, &TPeriodManagement_f::ViGrid1TV1CellClick);
    // Opening by double click goes through the edit action and not directly to the editor, so it
    // does nothing while that action is off.
    connect(ViGrid1TV1, &grid::Grid::recordDoubleClicked, this, [this](int) {
        if (QAction *a = action(QStringLiteral("ac_edt")); a && a->isEnabled())
            a->trigger();
    });
    // The summary counts the rows the filter lets through, so it is worked out again on every
    // filter change, without a new read of the list.
    connect(ViGrid1TV1, &grid::Grid::filterChanged, this, &TPeriodManagement_f::WriteKindTotals);

    pnl_list = new QStackedWidget(this);
    pnl_list->setObjectName(QStringLiteral("pnl_list"));
    mGrid1TV1 = makeGrid(goodsColumns(), {}, QStringLiteral("mGrid1TV1"), pnl_list);
    // Marks the product cells of a line that has no product key, as the list does for a missing
    // customer. Quantity and amounts keep their normal look. The field list is static so that it
    // is built once and not for each painted cell.
    mGrid1TV1->model().setCellStyle([](const grid::GridModel &m, int row, int col) -> grid::CellStyle {
        static const QStringList product{QStringLiteral("code"), QStringLiteral("pummyung"), QStringLiteral("gukuk"),
                                         QStringLiteral("danwi")};
        if (product.contains(m.column(col).field) && m.value(row, QStringLiteral("prno")).toInt() == 0)
            return cellStyle(GridStyles().ZeroNo);
        return {};
    });
    sGrid1TV1 = makeGrid(moneyColumns(), {}, QStringLiteral("sGrid1TV1"), pnl_list);
    hGrid1TV1 = makeGrid(discountColumns(), {}, QStringLiteral("hGrid1TV1"), pnl_list);
    for (grid::Grid *g : {mGrid1TV1, sGrid1TV1, hGrid1TV1})
        pnl_list->addWidget(g);

    // Neither the list nor the details can be dragged down to nothing, so a stored or dragged
    // splitter position does not make one of them vanish.
    SplitterPeriod = new QSplitter(Qt::Vertical, this);
    SplitterPeriod->setObjectName(QStringLiteral("SplitterPeriod"));
    SplitterPeriod->addWidget(ViGrid1TV1);
    SplitterPeriod->addWidget(pnl_list);
    SplitterPeriod->setChildrenCollapsible(false);

    // The summary is a fixed table of two rows, counts and then sums. Sorting and filtering are
    // off because either could reorder or hide a row, and the row style below goes by position:
    // row 0 is the counts, row 1 the sums.
    SumGrid1TV1 = makeGrid(summaryColumns(), {}, QStringLiteral("SumGrid1TV1"), this);
    SumGrid1TV1->setFixedHeight(66);
    SumGrid1TV1->setIndicatorVisible(false);
    SumGrid1TV1->setSortingEnabled(false);
    SumGrid1TV1->setFilteringEnabled(false);
    SumGrid1TV1->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SumGrid1TV1->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The columns share the full width, which also makes the hidden horizontal scroll bar
    // unnecessary. For that reason the summary is left out of the caption fitting below.
    SumGrid1TV1->header()->setSectionResizeMode(QHeaderView::Stretch);
    SumGrid1TV1->model().setRowStyle([](const grid::GridModel &, int row) {
        const GridStyles s;
        return cellStyle(row % 2 == 0 ? s.GridStyle_O : s.GridStyle_I);
    });

    // Done before the layout objects are created, so they start from grids whose captions already
    // fit. FormShow restores the stored layouts later.
    for (grid::Grid *g : {ViGrid1TV1, mGrid1TV1, sGrid1TV1, hGrid1TV1})
        ledgers::fitColumnsToCaptions(g);

    // The layout menus, one file per grid.
    pm_list = new QMenu(this);
    pm_list->setObjectName(QStringLiteral("pm_list"));
    const std::pair<grid::Grid *, const char *> files[] = {
        {ViGrid1TV1, "vi"}, {mGrid1TV1, "m"}, {sGrid1TV1, "s"}, {hGrid1TV1, "h"}};
    // The suffix keeps the four layouts apart: "vi" gives the file
    // TableConf/PeriodManagementvi.ini and the actions ac_SettingSavevi and ac_SettingOriginalvi.
    // A changed suffix would leave layouts already saved by users unread. The window becomes the
    // parent of each layout object and so deletes it.
    for (const auto &[g, suffix] : files) {
        const QString s = QString::fromLatin1(suffix);
        auto *layout = new grid::RegisterLayout(
            g, folder_.filePath(QStringLiteral("TableConf/PeriodManagement%1.ini").arg(s)));
        layout->setParent(this);
        layout->saveAction()->setObjectName(QStringLiteral("ac_SettingSave") + s);
        layout->saveAction()->setText(QStringLiteral("형식 저장"));
        layout->removeAction()->setObjectName(QStringLiteral("ac_SettingOriginal") + s);
        layout->removeAction()->setText(QStringLiteral("형식 제거"));
        layouts_.push_back(layout);
        QMenu *menu = g == ViGrid1TV1 ? pm_list : new QMenu(this);
        menu->addAction(layout->saveAction());
        menu->addAction(layout->removeAction());
        if (g == ViGrid1TV1) {
            menu->addSeparator();
            for (const char *n : {"ac_sale", "ac_buy", "ac_estimate", "ac_order"})
                menu->addAction(action(QString::fromLatin1(n)));
        }
        g->setContextMenu(menu);
    }
}

// Assembles the window in order of need: actions first, then the bars and grids that use them,
// then the layouts that take those widgets. No data is read here; that waits for FormShow.
void TPeriodManagement_f::FormCreate()
{
    setWindowTitle(QStringLiteral("기간별 거래장"));
    resize(1010, 637);
    buildActions();
    new ledgers::LedgerPrintActions(*this, dm_);
    QWidget *title = buildTitleBar();
    QWidget *buttons = buildButtonColumn();
    QWidget *period = buildPeriodBar();
    buildGrids();

    auto *main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(2);
    main->addWidget(period);
    main->addWidget(SplitterPeriod, 1);
    main->addWidget(SumGrid1TV1);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addLayout(main, 1);
    body->addWidget(buttons);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(2, 0, 2, 2);
    top->setSpacing(2);
    top->addWidget(title);
    top->addLayout(body, 1);

    // Lies under the period bar's right end, hidden until btn_date.
    publicDate2_f1 = new TpublicDate2_f(startdate, enddate, btn_view, this);
    publicDate2_f1->setObjectName(QStringLiteral("publicDate2_f1"));
    publicDate2_f1->hide();
    connect(btn_date, &QPushButton::clicked, this, [this] { publicDate2_f1->openUnder(btn_date); });

    // The file object is a member because the splitter keeper gets a bare pointer to it and goes
    // on using it after this method ends.
    userIni_ = std::make_unique<ini::IniFile>(folder_.userIniPath());
    userIni_->load();
    splitterKeeper_ = new grid::SplitterKeeper(SplitterPeriod, pnl_list, QStringLiteral("PeriodManagement"),
                                               userIni_.get());
}

// Qt sends a show event each time the window reappears, for example after being hidden. The flag
// limits the filling to the first time, so the chosen dates and the clicked deal are not reset
// later.
void TPeriodManagement_f::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        // Its read waits in an event loop, which must not run inside Qt's showing of the
        // window and its siblings: it starts once the window is up.
        QMetaObject::invokeMethod(this, &TPeriodManagement_f::FormShow, Qt::QueuedConnection);
    }
}

// Puts the window into its starting state. The dates are set before the list is filled, because
// WriteContentsToGrid takes its range from the date boxes; starting on one day for both ends keeps
// the first read small. User.ini is loaded again so that the splitter position reflects the file
// as it is now.
void TPeriodManagement_f::FormShow()
{
    setWindowTitle(QStringLiteral("기간별 거래장"));
    ViGrid1TV1->setFindPanelMode(grid::FindPanelMode::Never);
    for (grid::RegisterLayout *l : layouts_)
        l->restoreOnShow();
    const QDate day = today();
    startdate->setDate(day);
    enddate->setDate(day);
    userIni_->load();
    splitterKeeper_->apply();
    applyNumberFormats();
    // Asked again because the answer given at construction may have changed by the time the window
    // is up.
    for (const ledgers::DealActionInfo &info : ledgers::dealActionTable())
        if (QAction *a = action(ledgers::dealActionName(info.action, ledgers::LedgerKind::Period)))
            a->setEnabled(actions_->isAvailable(info.action));
    ResetDealSelection();
    WriteContentsToGrid();
}

// Applies the configured decimals to quantity and unit price in the goods grid; the amount columns
// keep their format. Without a setting the column's own format is switched off, so one from an
// earlier call does not linger.
void TPeriodManagement_f::applyNumberFormats()
{
    const Settings settings(dm_.InfoData1);
    const auto apply = [this](const QString &field, std::optional<int> decimals) {
        mGrid1TV1->model().updateColumn(mGrid1TV1->columnIndex(field), [decimals](GridColumn &c) {
            c.numberFormatSet = decimals.has_value();
            if (decimals)
                c.numberFormat = text::decimalsFormat(QString::number(*decimals));
        });
    };
    apply(QStringLiteral("salesu"), settings.quantityDecimals());
    apply(QStringLiteral("saledan"), settings.priceDecimals());
}

// Enter in a date box moves the focus on, as Tab would. Returning true keeps the key from reaching
// the box; other events go the usual way.
bool TPeriodManagement_f::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == startdate || watched == enddate) && isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Goes through host_ and not straight to a message box, so a host put in with setActionHost
// receives the failures too.
void TPeriodManagement_f::showFailure(const QString &what, const QString &detail)
{
    host_->error(what + QLatin1Char('\n') + detail);
}

// ---------------------------------------------------------------- the list

void TPeriodManagement_f::forgetClickedDeal()
{
    // Drops the clicked deal but leaves the list alone. SelectNO 0 stands for no deal, and the
    // emptied detail grids make clickedDealHasDetails answer false. The row index, match value and
    // details go together with the key, so none of them is left describing a deal that is gone.
    SelectNO = 0;
    vi_SelLine = -1;
    csmatch.clear();
    for (grid::Grid *g : {mGrid1TV1, sGrid1TV1, hGrid1TV1})
        g->model().clear();
}

void TPeriodManagement_f::ResetDealSelection()
{
    // Goes further than forgetClickedDeal: the work context for the actions and the list are
    // emptied as well. If the read that follows is cancelled or fails, the list therefore stays
    // empty, whereas a plain WriteContentsToGrid would leave the former rows in place.
    SelectNO = 0;
    vi_SelLine = -1;
    csmatch.clear();
    WorkKind.clear();
    mae_gerae.clear();
    su_gerae.clear();
    for (grid::Grid *g : {mGrid1TV1, sGrid1TV1, hGrid1TV1})
        g->model().clear();
    ViGrid1TV1->model().clear();
}

void TPeriodManagement_f::btn_viewClick()
{
    ResetDealSelection();
    WriteContentsToGrid();
}

// Reads the range again, puts the rows into the list and finds the clicked deal by its key. It
// does not read the details again; refocus does that. With no deal clicked it highlights the last
// row the filter shows, without storing that row's key in SelectNO.
void TPeriodManagement_f::WriteContentsToGrid()
{
    const bool ownOnly = dm_.employee(QStringLiteral("da_view")) == QLatin1String("N");
    const int own = dm_.EmployeeData1.integer(QStringLiteral("da_no"));
    try {
        // Own deals only, and no key to own them by: nothing is anyone's.
        if (ownOnly && own <= 0) {
            // Handing 0 on to readPeriodLedger would mean no restriction, and an employee limited
            // to own deals would see everybody's. Hence the list is emptied without a read.
            ViGrid1TV1->model().clear();
        } else {
            // The read runs away from the screen thread, so the dates and the employee key are
            // copied into the lambda first; widgets may not be touched there. The result is a
            // shared pointer to a read-only row set, which can be handed over without copying the
            // rows.
            std::optional<std::shared_ptr<const db::RowSet>> rows =
                app::WindowRead::of(this, dm_.FDConnection1)
                    .run<std::shared_ptr<const db::RowSet>>(
                        [start = startdate->date(), end = enddate->date(), who = ownOnly ? own : 0](db::Database &db) {
                            return ledgers::readPeriodLedger(db, start, end, who);
                        });
            if (!rows)
                return; // cancelled or replaced: the list stays
            ledgers::showPeriodLedger(ViGrid1TV1->viewModel(), std::move(*rows));
        }
    } catch (const db::DbError &e) {
        // Returning here skips both the search for the clicked deal and the totals, so the former
        // rows, selection and summary still belong together.
        showFailure(QStringLiteral("거래 목록을 읽지 못했습니다."), e.text());
        return;
    }
    // The clicked deal follows its header, wherever the refresh put it; gone, it is forgotten.
    if (SelectNO != 0) {
        // If deal 120 was at record 4 and the refresh puts two rows before it, the search returns
        // 6 and vi_SelLine follows. Keeping 4 would point at another deal. Customer and match
        // value are taken from the new row, since an edit may have changed them.
        const int record = ViGrid1TV1->model().findRecord(QStringLiteral("no"), SelectNO);
        if (record < 0) {
            forgetClickedDeal();
        } else {
            vi_SelLine = record;
            cu_no = ViGrid1TV1->value(record, QStringLiteral("cu_no")).toInt();
            csmatch = ViGrid1TV1->value(record, QStringLiteral("match")).toString();
        }
    }
    // The highlighted row is the one the detail pane shows: the clicked deal while listed.
    if (vi_SelLine >= 0 && SelectNO != 0)
        ViGrid1TV1->focusRecord(vi_SelLine);
    else if (const std::vector<int> shown = ViGrid1TV1->filteredRecords(); !shown.empty())
        ViGrid1TV1->focusRecord(shown.back());
    // The rows have changed even though the filter has not, so the summary is refilled directly
    // and does not wait for a filterChanged signal.
    WriteKindTotals();
}

// Fills the two summary rows from the rows the filter lets through. Totals are withheld when the
// employee's da_total is "N"; any other value, an empty one included, shows them.
void TPeriodManagement_f::WriteKindTotals()
{
    const bool showTotals = dm_.employee(QStringLiteral("da_total")) != QLatin1String("N");
    const ledgers::ScreenTotals t = ledgers::shownKindTotals(ViGrid1TV1->viewModel(), showTotals);
    grid::Record counts{QStringLiteral("건수 계")};
    grid::Record sums{QStringLiteral("금액 계")};
    // Walking kSummaryKindOrder puts the values under the headings summaryColumns made from the
    // same list. The counts are indexed by letter, so kind 'C' is at 'C' - 'A' = 2, while the sums
    // are looked up by the letter itself. Counts become doubles because the columns are numeric.
    for (const char k : ledgers::kSummaryKindOrder) {
        counts.push_back(double(t.counts[size_t(k - 'A')]));
        sums.push_back(t.sums[QChar(QLatin1Char(k))]);
    }
    SumGrid1TV1->setRows({counts, sums});
}

// Makes the given record the clicked deal: stores its key, customer and match value, then loads
// its details. A record outside the list is ignored and the present deal stays. refocus calls this
// too, so it must not depend on a real mouse click.
void TPeriodManagement_f::ViGrid1TV1CellClick(int record)
{
    if (ViGrid1TV1->recordCount() == 0 || record < 0 || record >= ViGrid1TV1->recordCount())
        return;
    vi_SelLine = record;
    cu_no = ViGrid1TV1->value(record, QStringLiteral("cu_no")).toInt();
    SelectNO = ViGrid1TV1->value(record, QStringLiteral("no")).toInt();
    csmatch = ViGrid1TV1->value(record, QStringLiteral("match")).toString();
    // The former deal's goods lines go first; fillDetails empties the remaining grids once it
    // knows which one the new deal uses.
    mGrid1TV1->model().clear();
    fillDetails();
}

// Chooses grid and reader together by kind: A to D show goods lines, E and F money rows, G and H
// discount rows. A deal of kind "E" with key 120 is read by moneyRowRecords with su_dno = 120 into
// sGrid1TV1. The choice must be made as a pair, since each reader returns records in the field
// order of its own grid.
void TPeriodManagement_f::fillDetails()
{
    const std::optional<ledgers::ClickedDeal> clicked = clickedDeal();
    if (!clicked)
        return;
    const QString &kind = clicked->kind;
    grid::Grid *target = nullptr;
    std::function<std::vector<grid::Record>(db::Database &, int)> read;
    if (kind == QLatin1String("A") || kind == QLatin1String("B") || kind == QLatin1String("C") || kind == QLatin1String("D")) {
        target = mGrid1TV1;
        read = ledgers::goodsLineRecords;
    } else if (kind == QLatin1String("E") || kind == QLatin1String("F")) {
        target = sGrid1TV1;
        read = ledgers::moneyRowRecords;
    } else if (kind == QLatin1String("G") || kind == QLatin1String("H")) {
        target = hGrid1TV1;
        read = ledgers::discountRowRecords;
    } else {
        // Without a known kind there is neither a reader nor a page to show, so the pane stays on
        // its present page.
        return;
    }
    // One detail grid holds the clicked deal; the others hold nothing of it.
    for (grid::Grid *g : {mGrid1TV1, sGrid1TV1, hGrid1TV1})
        if (g != target)
            g->model().clear();
    pnl_list->setCurrentWidget(target);
    try {
        target->setRows(read(dm_.FDConnection1, clicked->header));
    } catch (const db::DbError &e) {
        // After a failed read the grid must not keep rows of the former deal under the new
        // selection. Emptied, it also makes clickedDealHasDetails answer false, which is the test
        // an edit relies on.
        target->model().clear();
        showFailure(QStringLiteral("선택한 거래의 내용을 읽지 못했습니다."), e.text());
    }
}

// Looks the key up in the list at every call and builds the answer from the row found, so the
// values are those listed now. The result is empty when no deal is clicked or the key is no longer
// in the list; vi_SelLine is not consulted, as it may be out of date.
std::optional<ledgers::ClickedDeal> TPeriodManagement_f::clickedDeal() const
{
    if (SelectNO == 0)
        return std::nullopt;
    const int record = ViGrid1TV1->model().findRecord(QStringLiteral("no"), SelectNO);
    if (record < 0)
        return std::nullopt;
    ledgers::ClickedDeal d;
    d.header = SelectNO;
    d.customer = ViGrid1TV1->value(record, QStringLiteral("cu_no")).toInt();
    d.kind = ViGrid1TV1->value(record, QStringLiteral("gbcodefirst")).toString();
    d.nick = ViGrid1TV1->value(record, QStringLiteral("nick")).toString();
    d.date = ViGrid1TV1->value(record, QStringLiteral("date")).toString();
    d.record = record;
    return d;
}

// Asking all three grids is enough, without looking at the kind: fillDetails leaves rows in the
// one that fits the deal, and forgetting a deal empties them all.
bool TPeriodManagement_f::clickedDealHasDetails() const
{
    return mGrid1TV1->recordCount() > 0 || sGrid1TV1->recordCount() > 0 || hGrid1TV1->recordCount() > 0;
}

// Goes to the clicked deal or, if there is none or it is gone, to the last row the filter shows.
// With records 0, 2 and 5 shown and the clicked deal deleted, record 5 becomes the clicked deal.
// This differs from WriteContentsToGrid, which highlights such a row without choosing it.
void TPeriodManagement_f::refocus()
{
    int record = -1;
    if (const std::optional<ledgers::ClickedDeal> d = clickedDeal())
        record = d->record;
    else if (const std::vector<int> shown = ViGrid1TV1->filteredRecords(); !shown.empty())
        record = shown.back();
    // No clicked deal and no shown row: the selection is dropped, so the actions do not work on a
    // key that is not listed.
    if (record < 0) {
        forgetClickedDeal();
        return;
    }
    // Focusing comes before the click handler runs, so the highlighted row and the details loaded
    // next belong to the same record.
    ViGrid1TV1->focusRecord(record);
    // Read afresh: the window just closed may have changed its lines.
    ViGrid1TV1CellClick(record);
}

} // namespace kovantu::app
