/*
 * Shows one customer's deals in a period, with the customer list and search box above and one pane
 * below that holds either the clicked deal's lines or a four-row summary. Choosing a customer sets
 * cu_no, WriteContentsToGrid then reads the ledger for that number and fills the deal grid and the
 * totals, and a click on a deal runs dealChosen, which fills the lower pane. The "yes"/"no"
 * strings cu_cl and gr_cl, with cu_no and SelectNO, carry the selection between these steps, and
 * the LedgerView methods near the end hand it to the DealActions object. Grids and actions must
 * exist before the bars and menus that place them. Database reads wait for FormShow, which the
 * first show event queues.
 */
#include "deals/ledgers/dealmanagement.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/windowread.h"
#include "deals/ledgers/dealactions.h"
#include "deals/ledgers/ledgerexportframe.h"
#include "deals/ledgers/ledgerprint.h"
#include "deals/ledgers/ledgerqueries.h"
#include "deals/ledgers/ledgerstatement.h"
#include "deals/ledgers/periodmanagement.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridhelpers.h"
#include "platform/grid/gridlayout.h"
#include "platform/text/datetext.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::ledgers {

namespace {

using grid::CellStyle;
using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

CellStyle cellStyle(const app::GridStyle &s)
{
    return CellStyle{s.background, s.text, s.bold};
}

// The band is an index into the band list given to the same grid; -1 is for grids built without
// bands. Field names go through QLatin1String, so they have to stay plain Latin-1 text.
GridColumn col(const char *field, const QString &caption, int width, ColumnKind kind = ColumnKind::Text, int band = -1)
{
    GridColumn c;
    c.field = QLatin1String(field);
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.band = band;
    return c;
}

// A column that carries a value for the code and has no place on screen: it is invisible and
// cannot be brought up by customizing the grid. Its value is still read by field name, which is
// how a click finds the customer number, the deal number or the kind code of a row.
GridColumn key(const char *field, int band = -1)
{
    GridColumn c = col(field, {}, 0, ColumnKind::Text, band);
    c.visible = false;
    c.hiddenKey = true;
    c.customizable = false;
    return c;
}

GridColumn amount(const char *field, const QString &caption, int width, int band = -1)
{
    return col(field, caption, width, ColumnKind::Number, band);
}

// The help pages of the Help button, in menu order: (submenu path, caption, page).
struct HelpEntry {
    // The submenus from the outside in. An empty list puts the entry straight into the Help menu;
    // two steps give a submenu inside a submenu.
    QStringList path;
    const char *caption;
    // Null when the page is worked out from the entry's group and its position there, as helpPage
    // does.
    const char *page;
};

// The list is built once, at the first call, and kept for the whole run. Its order is both the
// menu order and, for entries with a null page, the source of the page number: putting a new entry
// in the middle of such a group moves every later entry of that group to another page.
const std::vector<HelpEntry> &helpEntries()
{
    static const std::vector<HelpEntry> entries = [] {
        std::vector<HelpEntry> e;
        e.push_back({{}, "화면구성", "Use4_1_1"});
        const char *input[] = {"매입 입력", "매출 입력", "지불 입력", "수금 입력", "반품 출고 입력", "반품 입고 입력"};
        const char *inputPages[] = {"Use4_1_2", "Use4_1_3", "Use4_1_4", "Use4_1_5", "Use4_1_6", "Use4_1_7"};
        // These six have pages of their own, Use4_1_2 to Use4_1_7, because they continue the
        // numbering of the first page and not a numbering by group. The two arrays are paired by
        // index.
        for (int i = 0; i < 6; ++i)
            e.push_back({{QStringLiteral("입력")}, input[i], inputPages[i]});
        e.push_back({{}, "복사", "Use4_2_1"});
        e.push_back({{}, "수정", "Use4_1_8"});
        e.push_back({{}, "삭제", "Use4_1_9"});
        const char *statement[] = {"신규 매출입력후 발급", "기존 매출건 발급", "기간 선택 발급", "거래처 일괄 발급", "환경설정"};
        for (int i = 0; i < 5; ++i)
            e.push_back({{QStringLiteral("거래명세서")}, statement[i], nullptr});
        const char *edi[] = {"사용설정", "Hiworks 이용 발급", "SmileEDI 이용 발급"};
        for (int i = 0; i < 3; ++i)
            e.push_back({{QStringLiteral("전자[세금]계산서")}, edi[i], nullptr});
        const char *tax[] = {"신규 매출입력후 발급", "기존 매출건 발급", "기간 선택 발급", "거래처 일괄 발급",
                             "세금계산서 발급 관리", "세금계산서 설정"};
        for (int i = 0; i < 6; ++i)
            e.push_back({{QStringLiteral("종이[세금]계산서"), QStringLiteral("세금계산서")}, tax[i], nullptr});
        const char *bill[] = {"신규 매출입력후 발급", "기존 매출건 발급", "기간선택 발급", "거래처 일괄 발급", "계산서 발급 관리"};
        for (int i = 0; i < 5; ++i)
            e.push_back({{QStringLiteral("종이[세금]계산서"), QStringLiteral("계산서")}, bill[i], nullptr});
        return e;
    }();
    return entries;
}

// The page of a help entry: the numbered groups run Use6_1_1…, Use9_1_1…, Use7_1_1…, Use8_1_1….
QString helpPage(const HelpEntry &e, int indexInGroup)
{
    // A page written in the table wins, whatever the index is.
    if (e.page)
        return QLatin1String(e.page);
    const QString group = e.path.value(0);
    // 6 is what remains when neither of the two tests below matches, which is how the 거래명세서 group
    // gets it. For example, the third entry under 종이[세금]계산서 / 계산서 has index 2 and major 8, which
    // gives Use8_1_3.
    int major = 6;
    if (group == QLatin1String("전자[세금]계산서"))
        major = 9;
    else if (group == QLatin1String("종이[세금]계산서"))
        major = e.path.value(1) == QLatin1String("세금계산서") ? 7 : 8;
    return QStringLiteral("Use%1_1_%2").arg(major).arg(indexInGroup + 1);
}

} // namespace

// ---------------------------------------------------------------- building

TDealManagement_f::TDealManagement_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &today,
                                     QWidget *parent)
    : QWidget(parent), dm_(dm), folder_(folder), today_(today), userIni_(folder.userIniPath())
{
    setObjectName(QStringLiteral("TDealManagement_f"));
    // Without a main window styles_ keeps its default values, so the window can also be built
    // alone.
    if (app::Tmain_f *m = app::programMainWindow())
        styles_ = m->styles;
    userIni_.load();
    // The order of these three matters: DealActions is given a reference to the host, so the host
    // has to exist first, and buildDealActions below already asks actions_ which actions are
    // available.
    ownHost_ = std::make_unique<WindowActionHost>(app::programMainWindow(), this);
    host_ = ownHost_.get();
    actions_ = std::make_unique<DealActions>(dm_, *this, *host_);

    ac_ext = new QAction(QStringLiteral("닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    ac_ext->setShortcut(Qt::Key_Escape);
    // Limits Escape to the time when the focus is in this window or one of its children, so the
    // key does not close this ledger while another window of the main window is in use. The
    // shortcut works only because the action is also added to the widget.
    ac_ext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ac_ext);
    // Inside an MDI area the parent is the frame, and closing the frame takes this widget with it.
    // Standing alone, the window closes itself.
    connect(ac_ext, &QAction::triggered, this, [this] {
        if (auto *sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
            sub->close();
        else
            close();
    });

    // Both calls come before any layout: the panels below place the finished grids, and the title
    // bar and the right column look the deal actions up by name and use the result without a null
    // check.
    buildGrids();
    buildDealActions();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    buildTitleBar(outer);
    new LedgerPrintActions(*this, dm_);

    auto *body = new QHBoxLayout;
    body->setSpacing(2);
    auto *main = new QVBoxLayout;
    main->setSpacing(2);

    auto *upper = new QWidget(this);
    upper->setFixedHeight(163);
    auto *upperLayout = new QHBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(2);
    upperLayout->addWidget(buildCustomerPanel());
    upperLayout->addWidget(buildSearchSide(), 1);
    main->addWidget(upper);
    main->addWidget(buildPeriodBar());

    SplitterDeal = new QSplitter(Qt::Vertical, this);
    SplitterDeal->setObjectName(QStringLiteral("SplitterDeal"));
    // Neither half can be dragged down to nothing, so the deal grid and the lower pane both stay
    // reachable.
    SplitterDeal->setChildrenCollapsible(false);
    SplitterDeal->addWidget(MaeGrid1);
    pnl_list = new QWidget(this);
    pnl_list->setObjectName(QStringLiteral("pnl_list"));
    auto *listLayout = new QVBoxLayout(pnl_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    // All four lower grids share one layout; showDetailGrid later leaves one of them visible,
    // which then takes the whole panel.
    for (grid::Grid *g : {mGrid1, sGrid1, hGrid1, SumGrid1})
        listLayout->addWidget(g);
    // The grids' own minimum would otherwise hold the panel above its stored height.
    pnl_list->setMinimumHeight(40);
    SplitterDeal->addWidget(pnl_list);
    main->addWidget(SplitterDeal, 1);
    // Made here, but the stored height is applied later, from FormShow, when the splitter has its
    // real size.
    splitterKeeper_ = new grid::SplitterKeeper(SplitterDeal, pnl_list, QStringLiteral("DealManagement"), &userIni_);

    body->addLayout(main, 1);
    body->addWidget(buildRightColumn());
    outer->addLayout(body, 1);

    // Has to follow buildPeriodBar, which creates the two date boxes and the button handed over
    // here.
    publicDate2_f1 = new app::TpublicDate2_f(startdate, enddate, btn_view, this);
    publicDate2_f1->setObjectName(QStringLiteral("publicDate2_f1"));
    publicDate2_f1->hide();

    resize(1010, 639);
    connectLedgerExports(*this, dm_);
    // Registers this window under its class name. The destructor takes the entry back.
    app::setPickWindow(QStringLiteral("TDealManagement_f"), this);
}

// Clears the registration only while it still points to this object. If a second ledger window has
// registered itself under the same name in the meantime, its entry stays.
TDealManagement_f::~TDealManagement_f()
{
    if (app::pickWindow(QStringLiteral("TDealManagement_f")) == this)
        app::setPickWindow(QStringLiteral("TDealManagement_f"), nullptr);
}

// Creates the six grids and the saved-layout helpers for five of them; the summary grid has none.
// Field names are the contract with the rest of the class, which reads cells by names such as
// "cuno", "no", "match" and "gbcodefirst", so renaming a field here means changing those readers
// as well. The style callbacks look into styles_ when they are called and hold no copy of it.
void TDealManagement_f::buildGrids()
{
    // The customer list.
    std::vector<GridColumn> cu{
        col("code", QStringLiteral("코드"), 60),       col("nick", QStringLiteral("거래처명"), 120),
        col("daepyo", QStringLiteral("대표"), 60),     col("tel1", QStringLiteral("전화번호"), 90),
        col("name", QStringLiteral("담당사원"), 60),   col("gubun", QStringLiteral("거래처구분"), 70),
        col("tel2", QStringLiteral("전화번호2"), 90),  col("fax", QStringLiteral("FAX"), 90),
        col("handphone", QStringLiteral("휴대폰"), 90), amount("nowwon", QStringLiteral("잔액"), 90),
        key("cuno")};
    // Index 9 is the balance column "nowwon", counted from zero in the list above. A column
    // inserted before it has to move this index too.
    cu[9].numberFormat = text::NumberFormat::FormatCurrency0;
    cuGrid1 = new grid::Grid(std::move(cu), {}, this);
    cuGrid1->setObjectName(QStringLiteral("cuGrid1"));
    cuGrid1->view()->setObjectName(QStringLiteral("cuGrid1TV1"));
    cuGrid1->setReadOnly(true);
    // Purchase and mixed customers are told apart by their Korean label; any other value, an empty
    // one included, gets the style of the remaining kind.
    cuGrid1->model().setRowStyle([this](const grid::GridModel &m, int row) {
        const QString kind = m.value(row, QStringLiteral("gubun")).toString();
        if (kind == QLatin1String("매입처"))
            return cellStyle(styles_.GridStyle_I);
        if (kind == QLatin1String("혼합처"))
            return cellStyle(styles_.GridStyle_M);
        return cellStyle(styles_.GridStyle_O);
    });
    // The column number is looked up once and captured by value, which spares a search by name for
    // every cell drawn.
    const int nowwon = cuGrid1->columnIndex(QStringLiteral("nowwon"));
    cuGrid1->model().setCellStyle([this, nowwon](const grid::GridModel &m, int row, int column) {
        if (column != nowwon)
            return CellStyle{};
        return cellStyle(m.value(row, column).toDouble() < 0 ? styles_.RedText : styles_.BlackText);
    });
    // A mouse click chooses with enter = false, the Enter key with true. The flag decides whether
    // the old deal selection is dropped first and where the focus goes afterwards.
    connect(cuGrid1, &grid::Grid::recordClicked, this, [this] { customerChosen(false); });
    // Key presses arrive at the inner view and not at the Grid around it, so the filter sits on
    // the view, and eventFilter compares with cuGrid1->view().
    cuGrid1->view()->installEventFilter(this);

    // The deal grid: bands 0-3 fixed on the left, 11 and 12 hidden.
    std::vector<GridBand> bands{
        GridBand(QStringLiteral("발급"), true, {}, true),   GridBand(QStringLiteral("거래일자"), true, {}, true),
        GridBand(QStringLiteral("구분"), true, {}, true),   GridBand(QStringLiteral("적요"), true, {}, true),
        GridBand(QStringLiteral("거래")),                   GridBand(QStringLiteral("결제")),
        GridBand(QStringLiteral("할인")),                   GridBand(QStringLiteral("잔액")),
        GridBand(QStringLiteral("메모")),                   GridBand(QStringLiteral("입력아이디")),
        GridBand(QStringLiteral("수정아이디")),             GridBand(QStringLiteral("거래번호"), false, QStringLiteral("hidden1")),
        GridBand(QStringLiteral("키"), false, QStringLiteral("hidden2"))};
    GridColumn myung = col("myung", QStringLiteral("거래명세서"), 64, ColumnKind::Image, 0);
    myung.images = grid::issuedImages(false);
    GridColumn tax = col("tax", QStringLiteral("세금계산서"), 64, ColumnKind::Image, 0);
    tax.images = grid::issuedImages(true);
    // The last number of each column is its position in the band list above: 4 is 거래 and holds the
    // supply, tax and deal amounts, 11 and 12 are the hidden bands. A band inserted in the middle
    // shifts the numbers of all columns after it.
    std::vector<GridColumn> mae{
        myung, tax,
        col("date", QStringLiteral("거래일자"), 76, ColumnKind::Date, 1),
        col("gubun", QStringLiteral("구분"), 44, ColumnKind::Text, 2),
        col("jukyo", QStringLiteral("적요"), 150, ColumnKind::Text, 3),
        amount("supplyamt", QStringLiteral("공급가액"), 84, 4),
        amount("vatamt", QStringLiteral("세액"), 70, 4),
        amount("ipchul", QStringLiteral("거래액"), 84, 4),
        amount("suji", QStringLiteral("결제액"), 84, 5),
        amount("halin", QStringLiteral("할인액"), 74, 6),
        amount("sum", QStringLiteral("잔액"), 90, 7),
        col("memo", QStringLiteral("메모"), 150, ColumnKind::Text, 8),
        col("insdate", QStringLiteral("입력일자"), 76, ColumnKind::Date, 9),
        col("insid", QStringLiteral("아이디"), 60, ColumnKind::Text, 9),
        col("edtdate", QStringLiteral("수정일자"), 76, ColumnKind::Date, 10),
        col("edtid", QStringLiteral("아이디"), 60, ColumnKind::Text, 10),
        col("businessnumber", QStringLiteral("거래번호"), 100, ColumnKind::Text, 11),
        key("no", 12), key("gbcodefirst", 12), key("match", 12)};
    MaeGrid1 = new grid::Grid(std::move(mae), std::move(bands), this);
    MaeGrid1->setObjectName(QStringLiteral("MaeGrid1"));
    MaeGrid1->view()->setObjectName(QStringLiteral("MaeGrid1TV1"));
    MaeGrid1->setReadOnly(true);
    const int gubun = MaeGrid1->columnIndex(QStringLiteral("gubun"));
    const int ipchul = MaeGrid1->columnIndex(QStringLiteral("ipchul"));
    const int suji = MaeGrid1->columnIndex(QStringLiteral("suji"));
    const int sum = MaeGrid1->columnIndex(QStringLiteral("sum"));
    // The running balance is coloured by its sign, so -1 is red and 0 is black. The kind, deal and
    // payment cells take their style from the kind code in the hidden gbcodefirst column, not from
    // the visible text. The other columns return an empty style.
    MaeGrid1->model().setCellStyle([=, this](const grid::GridModel &m, int row, int column) {
        if (column == sum)
            return cellStyle(m.value(row, column).toDouble() < 0 ? styles_.RedText : styles_.BlackText);
        if (column != gubun && column != ipchul && column != suji)
            return CellStyle{};
        const DealKindStyles k = dealKindStyles(m.value(row, QStringLiteral("gbcodefirst")).toString());
        return column == gubun ? k.gubun : column == ipchul ? k.deal : k.payment;
    });
    connect(MaeGrid1, &grid::Grid::recordClicked, this, &TDealManagement_f::dealChosen);
    // The deal is chosen first because clickedDeal answers from SelectNO and not from the focused
    // row; without that step the edit could open the deal clicked before. A missing or disabled
    // edit action leaves it at the choice.
    connect(MaeGrid1, &grid::Grid::recordDoubleClicked, this, [this](int record) {
        dealChosen(record);
        if (QAction *edit = dealAction(QStringLiteral("ac_edt")); edit && edit->isEnabled())
            edit->trigger();
    });
    // A filter changes which rows are on screen, so the fourth summary row has to be added up
    // again.
    connect(MaeGrid1, &grid::Grid::filterChanged, this, &TDealManagement_f::SumScreenRows);

    // The detail grids.
    GridColumn prvat = col("prvat", QStringLiteral("과세"), 44);
    std::vector<GridColumn> goods{
        col("bunryu", QStringLiteral("분류명"), 80), col("code", QStringLiteral("코드"), 70),
        col("pummyung", QStringLiteral("품명"), 150), col("gukuk", QStringLiteral("규격"), 80),
        col("danwi", QStringLiteral("단위"), 44), prvat,
        amount("su", QStringLiteral("수량"), 64), amount("dan", QStringLiteral("단가"), 74),
        amount("gum", QStringLiteral("공급가액"), 84), amount("vat", QStringLiteral("세액"), 70),
        amount("sum", QStringLiteral("합계"), 84), key("prno")};
    mGrid1 = new grid::Grid(std::move(goods), {}, this);
    mGrid1->setObjectName(QStringLiteral("mGrid1"));
    mGrid1->view()->setObjectName(QStringLiteral("mGrid1TV1"));
    mGrid1->setReadOnly(true);
    std::vector<int> zeroCells;
    for (const char *f : {"code", "pummyung", "gukuk", "danwi"})
        zeroCells.push_back(mGrid1->columnIndex(QLatin1String(f)));
    // Marks a goods line whose product number is 0 by styling four of its descriptive cells;
    // quantities and amounts keep their normal look. The column numbers are collected beforehand
    // and copied into the callback.
    mGrid1->model().setCellStyle([this, zeroCells](const grid::GridModel &m, int row, int column) {
        if (std::find(zeroCells.begin(), zeroCells.end(), column) != zeroCells.end()
            && m.value(row, QStringLiteral("prno")).toInt() == 0)
            return cellStyle(styles_.ZeroNo);
        return CellStyle{};
    });

    sGrid1 = new grid::Grid({col("bocode", QStringLiteral("코드"), 70), col("boname", QStringLiteral("장부명"), 160),
                             amount("won", QStringLiteral("금액"), 100)},
                            {}, this);
    sGrid1->setObjectName(QStringLiteral("sGrid1"));
    sGrid1->view()->setObjectName(QStringLiteral("sGrid1TV1"));
    GridColumn hkind = col("gbcodelast", QStringLiteral("종류"), 80);
    hGrid1 = new grid::Grid({hkind, amount("won", QStringLiteral("금액"), 100)}, {}, this);
    hGrid1->setObjectName(QStringLiteral("hGrid1"));
    hGrid1->view()->setObjectName(QStringLiteral("hGrid1TV1"));
    // The two small grids take no sorting, filtering or grouping. FormShow keeps to this by
    // leaving these two out when it turns sorting on.
    for (grid::Grid *g : {sGrid1, hGrid1}) {
        g->setReadOnly(true);
        g->setSortingEnabled(false);
        g->setFilteringEnabled(false);
        g->setGroupingEnabled(false);
    }

    // The summary: label, date, then the eight kinds in the order of kSummaryKindOrder.
    std::vector<GridColumn> sums{col("label", {}, 60), col("date", {}, 110)};
    // Paired by index with kSummaryKindOrder in the loop below. The two have to keep the same
    // order, and the kind list must not grow beyond these eight captions.
    const char *captions[] = {"매출", "반품입고", "수금", "수금할인", "매입", "반품출고", "지불", "지불할인"};
    for (size_t i = 0; i < kSummaryKindOrder.size(); ++i) {
        // The column's field name is the one-character kind code itself. setSummaryRow and
        // summaryAmount build the same one-character name to reach the cell, so no second mapping
        // from kind to column is needed.
        const QByteArray field(1, kSummaryKindOrder[i]);
        GridColumn c = amount("", QString::fromUtf8(captions[i]), 90);
        c.field = QString::fromLatin1(field);
        sums.push_back(c);
    }
    SumGrid1 = new grid::Grid(std::move(sums), {}, this);
    SumGrid1->setObjectName(QStringLiteral("SumGrid1"));
    SumGrid1->view()->setObjectName(QStringLiteral("SumGrid1TV1"));
    SumGrid1->setReadOnly(true);
    SumGrid1->setSortingEnabled(false);
    SumGrid1->setFilteringEnabled(false);
    SumGrid1->setGroupingEnabled(false);
    SumGrid1->setIndicatorVisible(false);
    // Its header and four rows fit the panel's 88 pixels.
    QFont small = SumGrid1->font();
    // Scales from whatever size the grid inherited: 10 points become 8.5. This relies on a font
    // whose size is set in points.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    SumGrid1->setFont(small);
    SumGrid1->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SumGrid1->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SumGrid1->model().setRowStyle([this](const grid::GridModel &, int row) {
        return cellStyle(row % 2 == 0 ? styles_.GridStyle_O : styles_.GridStyle_I);
    });

    // Gives the columns a starting width. The stored layouts are restored later, in FormShow, and
    // so come after this.
    for (grid::Grid *g : {cuGrid1, MaeGrid1, mGrid1, sGrid1, hGrid1})
        fitColumnsToCaptions(g);

    // The suffix keeps the grids apart in two places: "cu" leads to the file
    // TableConf/DealManagementcu.ini and to the actions ac_SettingSavecu and ac_SettingOriginalcu.
    // Changing a suffix makes the grid look for another layout file.
    const auto layout = [this](grid::Grid *g, const char *suffix) {
        auto *l = new grid::RegisterLayout(
            g, folder_.filePath(QStringLiteral("TableConf/DealManagement%1.ini").arg(QLatin1String(suffix))));
        l->saveAction()->setObjectName(QStringLiteral("ac_SettingSave%1").arg(QLatin1String(suffix)));
        l->removeAction()->setObjectName(QStringLiteral("ac_SettingOriginal%1").arg(QLatin1String(suffix)));
        l->saveAction()->setText(QStringLiteral("형식 저장"));
        l->removeAction()->setText(QStringLiteral("형식 제거"));
        layouts_.push_back(l);
        return l;
    };
    // The order of these five calls is the order of layouts_, and FormShow pairs grids and layouts
    // by the indexes 0 to 4. A new grid belongs at the end.
    layout(cuGrid1, "cu");
    layout(MaeGrid1, "mae");
    layout(mGrid1, "m");
    layout(sGrid1, "s");
    layout(hGrid1, "h");
}

// Turns the shared action table into this window's QActions, with the captions and object names of
// the ledger by customer. The table's order is kept in dealActions_, and later code finds an
// action by its object name through dealAction.
void TDealManagement_f::buildDealActions()
{
    for (const DealActionInfo &info : dealActionTable()) {
        auto *a = new QAction(info.captionCustomer, this);
        a->setObjectName(dealActionName(info.action, LedgerKind::Customer));
        // A shortcut works only for an action that belongs to a widget, so actions with a key are
        // added to the window here. The others are reached through the buttons and menus that hold
        // them.
        if (!info.key.isEmpty()) {
            a->setShortcut(info.key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        a->setEnabled(actions_->isAvailable(info.action));
        const DealAction which = info.action;
        // The slot goes through actions_ at the time of the click, and the action is captured as
        // an enum value. setActionHost can therefore replace the DealActions object without
        // connecting anything again.
        connect(a, &QAction::triggered, this, [this, which] { actions_->run(which); });
        dealActions_.push_back(a);
    }
    const std::pair<const char *, const char *> hints[] = {
        {"ac_maechul", "매출 거래 작성."},  {"ac_banip", "반품입고 거래 작성."}, {"ac_maeip", "매입 거래 작성."},
        {"ac_banchul", "반품출고 거래 작성."}, {"ac_sugum", "수금 거래 작성."}, {"ac_suhal", "수금할인 거래 작성."},
        {"ac_jigup", "지불 거래 작성."},    {"ac_jihal", "지불할인 거래 작성."},
        {"ac_edt", "선택한 거래를 수정 가능한 화면에 띄우기."}, {"ac_del", "선택한 거래를 휴지통으로 이동."},
        {"ac_deletedeallist", "삭제한 거래 내용을 찾을 수 있습니다."}};
    // The tips have to be set before buildRightColumn runs, since it copies them from the action
    // to the button. A name that is not found is passed over.
    for (const auto &[name, hint] : hints)
        if (QAction *a = dealAction(QLatin1String(name)))
            a->setToolTip(QString::fromUtf8(hint));
    ac_deletedeallist = dealAction(QStringLiteral("ac_deletedeallist"));
}

// Exact match on the object name, null when there is none. The menu and button builders pass the
// result on unchecked, so the names written there have to agree with those dealActionName gives.
QAction *TDealManagement_f::dealAction(const QString &name) const
{
    for (QAction *a : dealActions_)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Builds each menu completely before it goes to menuButton, because followMenuItems ties the
// button's state to the items of that menu. An item's object name is set together with the item,
// as other code may look for it by that name.
void TDealManagement_f::buildTitleBar(QVBoxLayout *outer)
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnl_title"));
    bar->setFixedHeight(34);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, Qt::white);
    bar->setPalette(p);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(6, 2, 6, 2);
    const auto navy = [bar] {
        auto *f = new QFrame(bar);
        f->setFixedSize(6, 22);
        f->setStyleSheet(QStringLiteral("background:#1F2F5C;"));
        return f;
    };
    l->addWidget(navy());
    lab_title = new QLabel(QStringLiteral("거래처별 거래장"), bar);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont f = lab_title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    lab_title->setFont(f);
    l->addWidget(lab_title);
    l->addWidget(navy());
    l->addStretch(1);

    // With an action in `runs`, the button is split: its face triggers that action and the arrow
    // opens the menu. With null, as for the copy button, there is no default choice and a press
    // opens the menu at once.
    const auto menuButton = [bar, l](const char *name, const QString &text, const QString &tip, QMenu *menu,
                                     QAction *runs) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setMenu(menu);
        b->setPopupMode(runs ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
        if (runs)
            QObject::connect(b, &QToolButton::clicked, runs, &QAction::trigger);
        b->setMinimumWidth(78);
        l->addWidget(b);
        followMenuItems(b);
        return b;
    };
    // The statement, print and export actions belong to windows still to come: shown, disabled.
    const auto pending = [this](QMenu *menu, const char *name, const char *text) {
        QAction *a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        a->setEnabled(false);
        return a;
    };

    auto *pm_myungse = new QMenu(this);
    // Each statement action is on while the statements library has set its hook.
    using Hook = LedgerStatementHooks::Action LedgerStatementHooks::*;
    const auto statementAction = [&](const char *name, const char *caption, Hook hook) {
        QAction *a = pending(pm_myungse, name, caption);
        // Checked once, while the menu is built, so a hook has to be set before the window is
        // created for its item to come on. The hook is fetched again at each click, and a click
        // does nothing if it is empty by then.
        if (ledgerStatementHooks().*hook) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, [this, hook] {
                if (const auto &run = ledgerStatementHooks().*hook)
                    run(*this, dm_);
            });
        }
        return a;
    };
    QAction *ac_myungse = statementAction("ac_myungse", "건별 발급", &LedgerStatementHooks::issueClickedDeal);
    statementAction("ac_myungse2", "선택 발급", &LedgerStatementHooks::openInvoiceSelect);
    statementAction("ac_myungse3", "일괄 발급", &LedgerStatementHooks::openBatchIssue);
    pm_myungse->addSeparator();
    pm_myungse->addAction(dealAction(QStringLiteral("ac_myungsetting")));
    menuButton("btn_myungse", QStringLiteral("거래명세서"), QStringLiteral("거래명세서를 발급합니다."), pm_myungse,
               ac_myungse);

    auto *pm_tax = new QMenu(this);
    QMenu *single = pm_tax->addMenu(QStringLiteral("건별 발급"));
    for (const char *n : {"ac_tax_edi", "ac_bil_edi"})
        single->addAction(dealAction(QLatin1String(n)));
    single->addSeparator();
    for (const char *n : {"ac_tax", "ac_bil"})
        single->addAction(dealAction(QLatin1String(n)));
    QMenu *batch = pm_tax->addMenu(QStringLiteral("일괄 발급"));
    for (const char *n : {"ac_batchtax", "ac_batchEtax"})
        batch->addAction(dealAction(QLatin1String(n)));
    batch->addSeparator();
    for (const char *n : {"ac_batchtaxpaper", "ac_batchEtaxpaper"})
        batch->addAction(dealAction(QLatin1String(n)));
    pm_tax->addSeparator();
    pm_tax->addAction(dealAction(QStringLiteral("ac_taxsetting")));
    menuButton("btn_tax", QStringLiteral("세금계산서"), QStringLiteral("[전자][세금]계산서를 발급합니다."), pm_tax,
               dealAction(QStringLiteral("ac_tax")));

    auto *pm_copy = new QMenu(this);
    for (const char *n : {"ac_sale", "ac_buy", "ac_estimate", "ac_order"})
        pm_copy->addAction(dealAction(QLatin1String(n)));
    menuButton("btn_copy", QStringLiteral("복사"),
               QStringLiteral("선택한 거래 내용을 다른 거래처 또는 다른 항목으로 복사합니다."), pm_copy, nullptr);

    auto *pm_prt = new QMenu(this);
    pending(pm_prt, "ac_prt_screen", "화면");
    pm_prt->addSeparator();
    QAction *ac_prt_all = pending(pm_prt, "ac_prt_all", "거래처별 거래장 일반 상세");
    pending(pm_prt, "ac_prt_product", "거래처별 거래장 거래 상세");
    pending(pm_prt, "ac_prt_product_h", "거래처별 거래장 거래 간단");
    pm_prt->addSeparator();
    pending(pm_prt, "ac_prt_all_deal", "거래처별 거래장 거래액 상세");
    pending(pm_prt, "ac_prt_all_memo", "거래처별 거래장 메모 상세");
    pending(pm_prt, "ac_prt_sumup", "거래처별 거래장 적요");
    menuButton("btn_prt", QStringLiteral("출력"), QStringLiteral("거래장을 출력합니다."), pm_prt, ac_prt_all);

    auto *pm_excel = new QMenu(this);
    QMenu *out = pm_excel->addMenu(QStringLiteral("내보내기"));
    pending(out, "ac_excel_screen", "화면");
    out->addSeparator();
    QAction *ac_excel_all = pending(out, "ac_excel_all", "상세");
    pending(out, "ac_excel_sumup", "적요");
    pending(out, "ac_excel_product", "거래");
    QMenu *in = pm_excel->addMenu(QStringLiteral("가져오기"));
    for (const char *n : {"ac_ExcelSaleImport", "ac_ExcelCollectionImport", "ac_ExcelDiscountImport"})
        in->addAction(dealAction(QLatin1String(n)));
    menuButton("btn_excel", QStringLiteral("엑셀"), QStringLiteral("거래장을 엑셀 파일로 내보내기 합니다."), pm_excel,
               ac_excel_all);

    auto *close = app::actionButton(QStringLiteral("btn_ext"), ac_ext, bar);
    close->setToolTip(QStringLiteral("거래처별 거래장을 닫습니다."));
    l->addWidget(close);
    outer->addWidget(bar);
}

QWidget *TDealManagement_f::buildRightColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("pnl_button"));
    column->setFixedWidth(100);
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(3);
    // Needs an existing action, since its tip is read directly. The button shows the action's tip
    // as it is at this moment; a later change of the tip is not carried over.
    const auto plain = [&](const char *button, const char *action) {
        QAction *a = dealAction(QLatin1String(action));
        QPushButton *b = app::actionButton(QLatin1String(button), a, column);
        b->setToolTip(a->toolTip());
        b->setMinimumHeight(30);
        l->addWidget(b);
        return b;
    };
    const auto split = [&](const char *button, const char *action, const char *bloc) {
        auto *b = new QToolButton(column);
        b->setObjectName(QLatin1String(button));
        QAction *a = dealAction(QLatin1String(action));
        // As default action it gives the button its caption, tip and enabled state and is what a
        // press on the face triggers. The menu repeats it above the batch window of the same kind.
        b->setDefaultAction(a);
        auto *menu = new QMenu(b);
        menu->addAction(a);
        menu->addAction(dealAction(QLatin1String(bloc)));
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(30);
        l->addWidget(b);
    };
    plain("btn_maechul", "ac_maechul");
    plain("btn_banip", "ac_banip");
    plain("btn_maeip", "ac_maeip");
    plain("btn_banchul", "ac_banchul");
    split("btn_sugum", "ac_sugum", "ac_sugumbloc");
    split("btn_suhal", "ac_suhal", "ac_suhalbloc");
    split("btn_jigup", "ac_jigup", "ac_jigupbloc");
    split("btn_jihal", "ac_jihal", "ac_jihalbloc");
    plain("btn_edt", "ac_edt");
    plain("btn_del", "ac_del");

    auto *help = new QToolButton(column);
    help->setObjectName(QStringLiteral("btn_help"));
    help->setText(QStringLiteral("Help"));
    help->setToolTip(QStringLiteral("도움말."));
    auto *helpMenu = new QMenu(help);
    buildHelpMenu(helpMenu);
    help->setMenu(helpMenu);
    help->setPopupMode(QToolButton::MenuButtonPopup);
    help->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The face of the button opens the same page as the first entry of its menu, the one that F1
    // also opens.
    connect(help, &QToolButton::clicked, this, [this] { app::openHelpPage(folder_, QStringLiteral("Use4_1_1"), this); });
    l->addWidget(help);

    dte_date = new QDateEdit(today_, column);
    dte_date->setObjectName(QStringLiteral("dte_date"));
    dte_date->setDisplayFormat(text::kDateFormat);
    dte_date->hide();
    l->addStretch(1);
    plain("btn_deletedeallist", "ac_deletedeallist");
    return column;
}

// Builds the menu tree from the flat table in one pass. Both maps use a path as key,
// "/종이[세금]계산서/계산서" for example, so equal names under different parents would still become separate
// submenus, each with its own count.
void TDealManagement_f::buildHelpMenu(QMenu *menu)
{
    std::map<QString, QMenu *> submenus;
    std::map<QString, int> counts;
    for (const HelpEntry &e : helpEntries()) {
        QMenu *target = menu;
        QString path;
        for (const QString &step : e.path) {
            path += QLatin1Char('/') + step;
            // The map creates a null pointer for a path met for the first time, and the reference
            // lets the new submenu be stored straight into it. Later entries with the same path
            // then land in the same submenu.
            auto &sub = submenus[path];
            if (!sub)
                sub = target->addMenu(step);
            target = sub;
        }
        // Counts per innermost submenu, starting at 0 and raised after use. The second entry under
        // 종이[세금]계산서 / 계산서 is passed index 1 and gets Use8_1_2. Entries with a fixed page raise the
        // count too, without any effect on their page.
        const QString page = helpPage(e, counts[path]++);
        QAction *a = target->addAction(QString::fromUtf8(e.caption));
        a->setObjectName(page);
        // F1 goes to the first page alone. The action is added to the window as well, because the
        // key has to work while the menu is closed.
        if (page == QLatin1String("Use4_1_1")) {
            a->setShortcut(Qt::Key_F1);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, [this, page] { app::openHelpPage(folder_, page, this); });
    }
}

QWidget *TDealManagement_f::buildSearchSide()
{
    auto *side = new QWidget(this);
    auto *l = new QVBoxLayout(side);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto *bar = new QHBoxLayout;
    btn_find = new QPushButton(QStringLiteral("찾기"), side);
    btn_find->setObjectName(QStringLiteral("btn_find"));
    btn_find->setToolTip(QStringLiteral("거래처 찾기."));
    btn_all = new QPushButton(QStringLiteral("모두"), side);
    btn_all->setObjectName(QStringLiteral("btn_all"));
    btn_all->setToolTip(QStringLiteral("모든 거래처 불러오기."));
    for (QPushButton *b : {btn_find, btn_all})
        b->setAutoDefault(false);
    edt_find = new QLineEdit(side);
    edt_find->setObjectName(QStringLiteral("edt_find"));
    edt_find->setToolTip(QStringLiteral("거래처명 등 찾기 항목의 일부를 입력하고 Enter."));
    // Enter in the search box is caught in eventFilter and runs findExecute.
    edt_find->installEventFilter(this);
    cmb_find = new QComboBox(side);
    cmb_find->setObjectName(QStringLiteral("cmb_find"));
    cmb_find->addItems(kLedgerSearchModes);
    cmb_find->setToolTip(QStringLiteral("찾기 항목 변경. (거래처, 주소, 전화번호로 찾기)"));
    lab_language = new QLabel(QStringLiteral("거래처"), side);
    lab_language->setObjectName(QStringLiteral("lab_language"));
    lab_language->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so eventFilter watches for the mouse release and switches the
    // input language there.
    lab_language->installEventFilter(this);
    bar->addWidget(lab_language);
    bar->addWidget(edt_find, 1);
    bar->addWidget(cmb_find);
    bar->addWidget(btn_find);
    bar->addWidget(btn_all);
    l->addLayout(bar);
    l->addWidget(cuGrid1, 1);
    connect(btn_find, &QPushButton::clicked, this, &TDealManagement_f::findExecute);
    connect(btn_all, &QPushButton::clicked, this, &TDealManagement_f::allExecute);
    return side;
}

QWidget *TDealManagement_f::buildPeriodBar()
{
    auto *bar = new QWidget(this);
    bar->setFixedHeight(24);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(3);
    const auto dateBox = [bar](const char *name) {
        auto *d = new QDateEdit(bar);
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(text::kDateFormat);
        d->setCalendarPopup(true);
        // Qt's own lower limit for a date box is in the year 1752; this allows earlier starts for
        // a period.
        d->setMinimumDate(QDate(100, 1, 1));
        return d;
    };
    startdate = dateBox("startdate");
    enddate = dateBox("enddate");
    startdate->setDate(today_);
    enddate->setDate(today_);
    btn_date = new QPushButton(QStringLiteral("기간"), bar);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    btn_date->setToolTip(QStringLiteral("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다."));
    btn_view = new QPushButton(QStringLiteral("조회"), bar);
    btn_view->setObjectName(QStringLiteral("btn_view"));
    cmb_filter = new QComboBox(bar);
    cmb_filter->setObjectName(QStringLiteral("cmb_filter"));
    cmb_filter->addItems({QStringLiteral("표 기능 잠금"), QStringLiteral("표 기능 사용")});
    cmb_filter->setToolTip(
        QStringLiteral("표 기능 사용으로 변경하면 표의 정렬, 검색, 항목 보이기/감추기 등 기능 사용 가능."));
    ac_findpanel = new QAction(QStringLiteral("검색"), this);
    ac_findpanel->setObjectName(QStringLiteral("ac_findpanel"));
    btn_findpanel = app::actionButton(QStringLiteral("btn_findpanel"), ac_findpanel, bar);
    btn_findpanel->setToolTip(QStringLiteral("표 내부 검색.(메모 내용 등을 검색하기 편리합니다.)"));
    for (QPushButton *b : {btn_date, btn_view})
        b->setAutoDefault(false);
    // For these two boxes the filter makes Enter move on to the next control.
    for (QWidget *w : std::initializer_list<QWidget *>{startdate, enddate})
        w->installEventFilter(this);
    l->addWidget(startdate);
    l->addWidget(btn_date);
    l->addWidget(new QLabel(QStringLiteral("~"), bar));
    l->addWidget(enddate);
    l->addWidget(btn_view);
    l->addStretch(1);
    l->addWidget(cmb_filter);
    l->addWidget(btn_findpanel);
    connect(btn_view, &QPushButton::clicked, this, [this] { WriteContentsToGrid(); });
    connect(btn_date, &QPushButton::clicked, this, [this] { publicDate2_f1->openUnder(btn_date); });
    connect(cmb_filter, &QComboBox::currentIndexChanged, this, &TDealManagement_f::filterModeChanged);
    // Switches the search panel between permanently shown and not shown. In Manual mode the
    // panel's state is left as it is.
    connect(ac_findpanel, &QAction::triggered, this, [this] {
        switch (MaeGrid1->findPanelMode()) {
        case grid::FindPanelMode::Never:
            MaeGrid1->setFindPanelMode(grid::FindPanelMode::Always);
            break;
        case grid::FindPanelMode::Always:
            MaeGrid1->setFindPanelMode(grid::FindPanelMode::Never);
            break;
        case grid::FindPanelMode::Manual:
            break;
        }
    });
    return bar;
}

// Null brings back the window's own host. DealActions holds a reference to its host, so a new
// object is needed for each change, and availability is asked again because it depends on which
// windows the host knows. The window does not take over a host passed in, which has to live as
// long as it is set here.
void TDealManagement_f::setActionHost(ActionHost *host)
{
    host_ = host ? host : ownHost_.get();
    actions_ = std::make_unique<DealActions>(dm_, *this, *host_);
    for (const DealActionInfo &info : dealActionTable())
        if (QAction *a = dealAction(dealActionName(info.action, LedgerKind::Customer)))
            a->setEnabled(actions_->isAvailable(info.action));
}

// ---------------------------------------------------------------- showing

void TDealManagement_f::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the window is hidden and shown; the set-up below must run
    // for the first one alone, or it would throw away the user's period and selection.
    if (!shown_) {
        shown_ = true;
        // Its read waits in an event loop, which must not run inside Qt's showing of the
        // window and its siblings: it starts once the window is up.
        QMetaObject::invokeMethod(this, &TDealManagement_f::FormShow, Qt::QueuedConnection);
    }
}

// Brings the window to its starting state, once. The customer list is read last, when the grids,
// the period and the search mode are set. The numbered steps are not independent: step 7 takes
// back part of step 2, and the summary rows have to exist before any totals are written.
void TDealManagement_f::FormShow()
{
    const app::Settings settings(dm_.InfoData1);
    // 1.
    setWindowTitle(QStringLiteral("거래처별 거래장"));
    // 2. Context menus, list features and saved layouts.
    const std::pair<grid::Grid *, grid::RegisterLayout *> menus[] = {
        {cuGrid1, layouts_[0]}, {MaeGrid1, layouts_[1]}, {mGrid1, layouts_[2]}, {sGrid1, layouts_[3]}, {hGrid1, layouts_[4]}};
    for (const auto &[g, layout] : menus) {
        auto *menu = new QMenu(g);
        menu->addAction(layout->saveAction());
        menu->addAction(layout->removeAction());
        if (g == MaeGrid1) {
            menu->addSeparator();
            // The four copy actions are offered in the deal grid's context menu too. They are the
            // same action objects as in the title bar, so both places are on or off together.
            for (const char *n : {"ac_sale", "ac_buy", "ac_estimate", "ac_order"})
                menu->addAction(dealAction(QLatin1String(n)));
        }
        g->setContextMenu(menu);
        // The detail grids share the bottom panel's few lines: no filter row of their own.
        g->setFilterRowVisible(g == cuGrid1 || g == MaeGrid1);
        g->setColumnMoving(true);
        if (g != sGrid1 && g != hGrid1)
            g->setSortingEnabled(true);
        layout->restoreOnShow();
    }
    // 3.
    edt_find->clear();
    edt_find->setFocus();
    ClearCustomerPanel();
    // 4. Once laid out, so that the height is not spread over a splitter not yet sized.
    QTimer::singleShot(0, this, [this] { splitterKeeper_->apply(); });
    // 5.
    showSummaryOnly();
    // "no" in both means that neither a customer nor a deal has been chosen yet, although the list
    // will show a highlighted row after it is filled.
    cu_cl = QStringLiteral("no");
    gr_cl = QStringLiteral("no");
    csmatch.clear();
    // 6.
    const auto decimals = [this](const char *field, std::optional<int> places) {
        // Without a setting the column keeps the number format it was built with.
        if (!places)
            return;
        const int c = mGrid1->columnIndex(QLatin1String(field));
        mGrid1->model().updateColumn(c, [&](GridColumn &column) {
            column.numberFormat = text::decimalsFormat(QString::number(*places));
        });
    };
    decimals("su", settings.quantityDecimals());
    decimals("dan", settings.priceDecimals());
    // 7.
    cmb_filter->setCurrentIndex(0);
    // Called directly because setCurrentIndex sends no signal when the index is 0 already. It also
    // takes away the filter row and the sorting that step 2 gave the deal grid.
    filterModeChanged(0);
    // 8.
    SumGrid1->setRows({{QStringLiteral("오늘 계"), summaryDayText(today_)},
                       {QStringLiteral("이달 계"), summaryMonthText(today_)},
                       {QStringLiteral("올해 계"), summaryYearText(today_)},
                       {QStringLiteral("화면 계"), QString()}});
    // setSummaryRow skips rows that do not exist, so the four label rows above have to be in place
    // first. Their positions are used as fixed numbers elsewhere: 0 is today, 1 the month, 2 the
    // year and 3 the rows on screen.
    ZeroSummaryGrid();
    // 9.
    if (const auto range = ledgerPresetRange(settings.ledgerPeriod(), today_)) {
        // Without a preset range both boxes keep today's date from buildPeriodBar.
        startdate->setDate(range->start);
        enddate->setDate(range->end);
    }
    // 10.
    const bool latin = settings.customerSearchLanguage() == app::InputLanguage::English;
    edt_find->setInputMethodHints(latin ? Qt::ImhPreferLatin : Qt::ImhNone);
    lab_language->setText(latin ? QStringLiteral("Customer") : QStringLiteral("거래처"));
    // 11.
    cmb_find->setCurrentText(settings.customerSearchStart() == app::SearchStart::Code ? QStringLiteral("코드로")
                                                                                    : QStringLiteral("거래처명으로"));
    // 12.
    LoadCustomerList();
    if (cuGrid1->recordCount() > 0)
        setSaveEnabled(false);
}

// Index 1 is the unlocked entry of the combo box, and any other index locks. Only the deal grid
// and its search action depend on this; the customer list and the detail grids keep their
// features.
void TDealManagement_f::filterModeChanged(int index)
{
    const bool on = index == 1;
    ac_findpanel->setEnabled(on);
    MaeGrid1->setFilterRowVisible(on);
    MaeGrid1->setFilteringEnabled(on);
    MaeGrid1->setSortingEnabled(on);
}

// The box's input hint is itself the stored state, so there is no separate flag that could
// disagree with it. Whoever sets the hint has to set the label too, as FormShow and
// ToggleHangulInput do.
bool TDealManagement_f::IsHangulInput() const
{
    return !(edt_find->inputMethodHints() & Qt::ImhPreferLatin);
}

void TDealManagement_f::ToggleHangulInput()
{
    const bool hangul = !IsHangulInput();
    edt_find->setInputMethodHints(hangul ? Qt::ImhNone : Qt::ImhPreferLatin);
    lab_language->setText(hangul ? QStringLiteral("거래처") : QStringLiteral("Customer"));
    edt_find->clear();
    edt_find->setFocus();
}

// ---------------------------------------------------------------- the customer list

void TDealManagement_f::showCustomerRecords(std::vector<grid::Record> rows)
{
    cuGrid1->setRows(std::move(rows));
    // Highlights the first row but chooses nothing here: cu_no and cu_cl are set by findExecute
    // and customerChosen.
    cuGrid1->focusFirstShown();
}

void TDealManagement_f::LoadCustomerList()
{
    CustomerListQuery q;
    // "N" limits the list to the employee's own customers; any other value, an empty one included,
    // shows all. The same test stands in findExecute and ShowListedCustomerBalances, and the three
    // have to agree, or a search would list customers that the full list leaves out.
    if (dm_.employee(QStringLiteral("da_view")) == QLatin1String("N"))
        q.onlyEmployee = dm_.employee(QStringLiteral("da_no")).toInt();
    showCustomerRecords(customerListRecords(dm_.FDConnection1, app::Settings(dm_.InfoData1), q));
}

void TDealManagement_f::findExecute()
{
    CustomerListQuery q;
    if (dm_.employee(QStringLiteral("da_view")) == QLatin1String("N"))
        q.onlyEmployee = dm_.employee(QStringLiteral("da_no")).toInt();
    // Text typed into the box that names no mode searches by name.
    q.mode = kLedgerSearchModes.contains(cmb_find->currentText()) ? cmb_find->currentText() : kLedgerSearchModes.first();
    q.text = edt_find->text();
    // The new list is read before the customer panel and the deals are cleared, so an exception in
    // the read leaves the old display as it was.
    showCustomerRecords(customerListRecords(dm_.FDConnection1, app::Settings(dm_.InfoData1), q));
    ClearCustomerPanel();
    emptyDealGrid();
    ZeroSummaryGrid();
    showSummaryOnly();
    // A search with hits chooses the first one at once, with its details and its ledger, as if it
    // had been clicked. Without hits nothing is chosen, and the text stays selected in the box so
    // that it can be typed over.
    if (cuGrid1->recordCount() > 0) {
        cu_cl = QStringLiteral("yes");
        gr_cl = QStringLiteral("no");
        cuGrid1->view()->setFocus();
        cuGrid1->focusFirstShown();
        cu_SelLine = cuGrid1->currentRecord();
        cu_no = cuGrid1->value(cu_SelLine, QStringLiteral("cuno")).toInt();
        LoadCustomerDetail();
        WriteContentsToGrid();
    } else {
        cu_cl = QStringLiteral("no");
        csmatch.clear();
        edt_find->setFocus();
        edt_find->selectAll();
    }
}

// Back to the whole list with no customer chosen. Unlike findExecute it reads no ledger: the first
// row is highlighted, but cu_cl stays "no" until the user picks a customer.
void TDealManagement_f::allExecute()
{
    ClearCustomerPanel();
    cu_cl = QStringLiteral("no");
    csmatch.clear();
    emptyDealGrid();
    ZeroSummaryGrid();
    showSummaryOnly();
    LoadCustomerList();
    edt_find->clear();
    edt_find->setFocus();
    cmb_find->setCurrentText(app::Settings(dm_.InfoData1).customerSearchStart() == app::SearchStart::Code
                                 ? QStringLiteral("코드로")
                                 : QStringLiteral("거래처명으로"));
}

void TDealManagement_f::customerChosen(bool enter)
{
    // A click drops the old deal selection before anything else. With Enter it is kept, and
    // WriteContentsToGrid decides: the clicked deal stays if it is in the ledger just read and is
    // forgotten if not.
    if (!enter) {
        ResetDealSelection();
        showSummaryOnly();
    }
    const int record = cuGrid1->currentRecord();
    // Covers an empty list and a list without a current row. cu_cl goes to "no", so the actions
    // that ask for the customer are told that there is none.
    if (cuGrid1->recordCount() == 0 || record < 0) {
        cu_cl = QStringLiteral("no");
        information(QStringLiteral("거래처LIST에서 유효한 거래처를 선택하세요."));
        edt_find->clear();
        edt_find->setFocus();
        return;
    }
    // Has to be set again even after a plain click, since ResetDealSelection above has just put it
    // to "no".
    cu_cl = QStringLiteral("yes");
    gr_cl = QStringLiteral("no");
    cu_SelLine = record;
    cu_no = cuGrid1->value(record, QStringLiteral("cuno")).toInt();
    LoadCustomerDetail();
    WriteContentsToGrid();
    setSaveEnabled(false);
    if (enter) {
        // Enter leads on to entering a deal: a customer of kind "I" gets the purchase button, any
        // other kind, a mixed one included, the sale button.
        const QString button = loadedGubun_ == QLatin1String("I") ? QStringLiteral("btn_maeip") : QStringLiteral("btn_maechul");
        if (auto *b = findChild<QWidget *>(button))
            b->setFocus();
    }
}

void TDealManagement_f::ShowSelectedCustomerBalance()
{
    // By key rather than by cu_SelLine alone: a rebuilt list may hold another customer there.
    const int record = cu_no != 0 ? cuGrid1->model().findRecord(QStringLiteral("cuno"), cu_no) : -1;
    // Writes only a changed figure, so an equal balance leaves the model untouched. When the
    // customer is not in the list, the record is -1 and nothing happens.
    if (record >= 0 && cuGrid1->value(record, QStringLiteral("nowwon")).toDouble() != LastJan)
        cuGrid1->model().setValue(record, QStringLiteral("nowwon"), LastJan);
}

// Brings the balances in the list up to date in place, without rebuilding it, so order, scroll
// position and highlight stay. A customer listed with 5000 and stored with 3000 becomes 3000; one
// that the read does not return keeps the figure shown.
void TDealManagement_f::ShowListedCustomerBalances()
{
    // 0 stands for no restriction to one employee.
    const int own = dm_.employee(QStringLiteral("da_view")) == QLatin1String("N")
                        ? dm_.employee(QStringLiteral("da_no")).toInt()
                        : 0;
    const std::map<int, double> stored = customerListBalances(dm_.FDConnection1, own);
    grid::GridModel &m = cuGrid1->model();
    const int key = m.columnIndex(QStringLiteral("cuno"));
    const int balance = m.columnIndex(QStringLiteral("nowwon"));
    for (int r = 0; r < m.recordCount(); ++r)
        if (const auto it = stored.find(m.value(r, key).toInt());
            it != stored.end() && m.value(r, balance).toDouble() != it->second)
            m.setValue(r, balance, it->second);
}

// For use after deals may have been written elsewhere. The chosen customer's ledger is read again
// first, then the balances of all listed customers. A database error ends in a message box here
// and does not reach the caller.
void TDealManagement_f::refreshBalances()
{
    try {
        if (cu_cl == QLatin1String("yes"))
            WriteContentsToGrid();
        ShowListedCustomerBalances();
    } catch (const db::DbError &e) {
        failure(QStringLiteral("거래처 잔액을 읽지 못했습니다: ") + e.text());
    }
}

// ---------------------------------------------------------------- the deal grid

QDate TDealManagement_f::dateOf(const QDateEdit *box) const
{
    return box->date();
}

// Reads the ledger of cu_no and refills the deal grid, the four summary rows and the customer's
// balance in the list. It runs for a new customer, a new period and after changes to deals, so it
// also has to settle what becomes of the clicked deal.
void TDealManagement_f::WriteContentsToGrid()
{
    const bool showTotals = dm_.employee(QStringLiteral("da_total")) != QLatin1String("N");
    // Taken before the read starts: the read waits in an event loop, and the boxes may be changed
    // meanwhile. The read and the display thus use the same period.
    const QDate start = dateOf(startdate), end = dateOf(enddate);
    // The work gets copies of the values it needs and no access to the window, so a change of
    // cu_no during the wait cannot mix two customers. It takes the start date alone; the end date
    // is passed to showCustomerLedger afterwards.
    std::optional<CustomerLedgerRefresh> read = app::WindowRead::of(this, dm_.FDConnection1).run<CustomerLedgerRefresh>(
        [customer = cu_no, start, today = today_, showTotals](db::Database &db) {
            return readCustomerLedgerRefresh(db, customer, start, today, showTotals);
        });
    if (!read)
        return; // cancelled or replaced: the ledger shown stays
    CustomerLedgerRefresh &r = *read;
    showCustomerLedger(r, MaeGrid1->viewModel(), start, end, showTotals);
    // The balance has to be taken, and the grid filled, before the next line moves the ledger
    // away. r.totals is a separate member and can still be used below.
    LastJan = r.ledger.lastJan;
    dxMemData1 = std::move(r.ledger);
    ZeroSummaryGrid();
    setSummaryRow(0, r.totals.today);
    setSummaryRow(1, r.totals.month);
    setSummaryRow(2, r.totals.year);
    setSummaryRow(3, r.totals.screen);
    // The list's 잔액 of the customer shown is the balance just read.
    ShowSelectedCustomerBalance();
    // The clicked deal follows its header, rows may have shifted under it, and keeps the focus:
    // the highlighted row is the one the lines pane shows.
    if (SelectNO != 0) {
        // Looked up by deal number because row numbers change: if deal 57 was in row 3 and a deal
        // with an earlier date has been added, it is now in row 4, and mae_SelLine has to follow.
        const int record = MaeGrid1->model().findRecord(QStringLiteral("no"), SelectNO);
        if (record >= 0) {
            mae_SelLine = record;
            MaeGrid1->focusRecord(record);
            return;
        }
        // The deal is no longer in the grid, for instance because it was deleted or lies outside
        // the new period. Its lines leave the lower pane, and the summary comes back.
        forgetClickedDeal();
    }
    // With no clicked deal the last row that passes the filter is focused. This is a highlight
    // only; SelectNO stays 0.
    const auto shown = MaeGrid1->filteredRecords();
    if (!shown.empty())
        MaeGrid1->focusRecord(shown.back());
}

// Writes one amount per kind code. A row that does not exist is skipped, so the call does no harm
// before FormShow has put the label rows in.
void TDealManagement_f::setSummaryRow(int row, const KindAmounts &amounts)
{
    if (row >= SumGrid1->recordCount())
        return;
    for (char k : kSummaryKindOrder)
        SumGrid1->model().setValue(row, QString(QLatin1Char(k)), amounts[QLatin1Char(k)]);
}

double TDealManagement_f::summaryAmount(int row, char kind) const
{
    return SumGrid1->value(row, QString(QLatin1Char(kind))).toDouble();
}

void TDealManagement_f::ZeroSummaryGrid()
{
    for (int row = 0; row < SumGrid1->recordCount(); ++row)
        setSummaryRow(row, KindAmounts{});
}

// Recomputes the screen row alone, from the rows the filter lets through. The day, month and year
// rows come from the database and do not depend on the filter.
void TDealManagement_f::SumScreenRows()
{
    const bool showTotals = dm_.employee(QStringLiteral("da_total")) != QLatin1String("N");
    setSummaryRow(3, shownKindTotals(MaeGrid1->viewModel(), showTotals).sums);
}

void TDealManagement_f::emptyDealGrid()
{
    MaeGrid1->setRows({});
}

void TDealManagement_f::showSummaryOnly()
{
    showDetailGrid(SumGrid1);
}

// Exactly one of the four grids is visible after the call, provided `shown` is one of them; any
// other pointer would hide them all.
void TDealManagement_f::showDetailGrid(grid::Grid *shown)
{
    for (grid::Grid *g : {mGrid1, sGrid1, hGrid1, SumGrid1})
        g->setVisible(g == shown);
}

// Drops the clicked deal and its lines but keeps the customer and the deal grid.
// ResetDealSelection goes further and calls this on the way.
void TDealManagement_f::forgetClickedDeal()
{
    SelectNO = 0;
    mae_SelLine = -1;
    SelectDate.clear();
    csmatch.clear();
    gr_cl = QStringLiteral("no");
    for (grid::Grid *g : {mGrid1, sGrid1, hGrid1})
        g->setRows({});
    showSummaryOnly();
}

// Drops the deal, the values kept for the work on it, the balance and the grid's rows. cu_no keeps
// its number; that the customer no longer counts as chosen is said by cu_cl alone, so a caller
// that goes on has to set both again.
void TDealManagement_f::ResetDealSelection()
{
    da_no = 0;
    WorkKind.clear();
    gkind.clear();
    mae_gerae.clear();
    su_gerae.clear();
    hal_gerae.clear();
    forgetClickedDeal();
    cu_cl = QStringLiteral("no");
    LastJan = 0;
    emptyDealGrid();
}

void TDealManagement_f::dealChosen(int record)
{
    // A click outside the rows changes nothing: the deal chosen before stays chosen.
    if (MaeGrid1->recordCount() == 0 || record < 0)
        return;
    mae_SelLine = record;
    SelectNO = MaeGrid1->value(record, QStringLiteral("no")).toInt();
    SelectDate = MaeGrid1->value(record, QStringLiteral("date")).toString();
    csmatch = MaeGrid1->value(record, QStringLiteral("match")).toString();
    mGrid1->setRows({});
    const QString kind = MaeGrid1->value(record, QStringLiteral("gbcodefirst")).toString();
    // A code that is not exactly one character long becomes a null character and ends in the last
    // branch, which shows the summary. Otherwise the letter picks the pane: A to D goods lines, E
    // and F money rows, G and H discounts. An "E" deal, for example, reads moneyRowRecords into
    // sGrid1.
    const QChar k = kind.size() == 1 ? kind.at(0) : QChar();
    if (!k.isNull() && QStringLiteral("ABCD").contains(k)) {
        showDetailGrid(mGrid1);
        mGrid1->setRows(goodsLineRecords(dm_.FDConnection1, SelectNO));
    } else if (k == QLatin1Char('E') || k == QLatin1Char('F')) {
        showDetailGrid(sGrid1);
        sGrid1->setRows(moneyRowRecords(dm_.FDConnection1, SelectNO));
    } else if (k == QLatin1Char('G') || k == QLatin1Char('H')) {
        showDetailGrid(hGrid1);
        hGrid1->setRows(discountRowRecords(dm_.FDConnection1, SelectNO));
    } else {
        showSummaryOnly();
    }
    // Comes after the reads, so an exception in one of them does not mark this deal's details as
    // loaded.
    gr_cl = QStringLiteral("yes");
}

// ---------------------------------------------------------------- LedgerView

std::optional<ClickedDeal> TDealManagement_f::clickedDeal() const
{
    if (SelectNO == 0)
        return std::nullopt;
    // SelectNO can outlive its row, as when a search without hits has emptied the grid. The row is
    // therefore looked up again, and a missing one counts as no deal.
    const int record = MaeGrid1->model().findRecord(QStringLiteral("no"), SelectNO);
    if (record < 0)
        return std::nullopt;
    ClickedDeal d;
    d.header = SelectNO;
    d.customer = cu_no;
    d.kind = MaeGrid1->value(record, QStringLiteral("gbcodefirst")).toString();
    // The deal grid has no customer column, since all its rows belong to one customer; the name
    // comes from the panel above.
    d.nick = edt_nick->text();
    d.date = MaeGrid1->value(record, QStringLiteral("date")).toString();
    d.record = record;
    return d;
}

bool TDealManagement_f::clickedDealHasDetails() const
{
    if (gr_cl != QLatin1String("yes"))
        return false;
    return mGrid1->recordCount() > 0 || sGrid1->recordCount() > 0 || hGrid1->recordCount() > 0;
}

std::optional<QString> TDealManagement_f::selectedCustomerKind() const
{
    // No value means that no customer is chosen, which is not the same as a chosen customer whose
    // kind is empty.
    if (cu_cl != QLatin1String("yes"))
        return std::nullopt;
    return loadedGubun_;
}

std::optional<LedgerCustomer> TDealManagement_f::customerBlock() const
{
    // cu_cl decides and not cu_no, which may still hold the number of an earlier customer. The
    // values that follow are the panel's fields as they stand on screen, so text typed there but
    // not stored is handed over as well.
    if (cu_cl != QLatin1String("yes"))
        return std::nullopt;
    LedgerCustomer c;
    c.cu_no = cu_no;
    c.nick = edt_nick->text();
    c.saupcode = med_saupcode->text();
    c.subcode = edt_subcode->text();
    c.name = edt_name->text();
    c.daepyo = edt_daepyo->text();
    c.cadd1 = edt_cadd1->text();
    c.cadd2 = edt_cadd2->text();
    c.uptae = edt_uptae->text();
    c.jongmok = edt_jongmok->text();
    c.email = edt_email->text();
    c.cudamdang = edt_cudamdang->text();
    c.handphon = edt_handphon->text();
    c.email2 = edt_email2->text();
    c.cudamdang2 = edt_cudamdang2->text();
    c.handphon2 = edt_handphon2->text();
    return c;
}

void TDealManagement_f::clearSearch()
{
    edt_find->clear();
    edt_find->setFocus();
}

void TDealManagement_f::refocus()
{
    // The clicked deal comes first; if its row is gone, the last row that passes the filter takes
    // its place and, through dealChosen below, becomes the clicked deal. With no rows at all the
    // selection is forgotten.
    int record = SelectNO != 0 ? MaeGrid1->model().findRecord(QStringLiteral("no"), SelectNO) : -1;
    if (record < 0) {
        const auto shown = MaeGrid1->filteredRecords();
        record = shown.empty() ? -1 : shown.back();
    }
    if (record < 0) {
        forgetClickedDeal();
        return;
    }
    MaeGrid1->focusRecord(record);
    // Read afresh: the window just closed may have changed its lines.
    dealChosen(record);
}

void TDealManagement_f::resetAndRefill()
{
    // The clicked deal is forgotten; the customer stays chosen.
    forgetClickedDeal();
    // SelectNO is 0 by now, so the refill ends with the highlight on the last row and the summary
    // in the lower pane.
    WriteContentsToGrid();
}

void TDealManagement_f::setFormValue(const QString &name, const QVariant &value)
{
    // da_no is the one value this window accepts; other names are ignored without a message.
    if (name == QLatin1String("da_no"))
        da_no = value.toInt();
}

// ---------------------------------------------------------------- keys and boxes

bool TDealManagement_f::eventFilter(QObject *watched, QEvent *event)
{
    // The release of any mouse button on the label counts. Mouse events on other watched objects
    // go on to their normal handling.
    if (event->type() == QEvent::MouseButtonRelease && watched == lab_language) {
        ToggleHangulInput();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Qt reports the main key and the one on the number pad under different codes, and both count
    // as Enter. Returning true in the branches below keeps the key from the control itself.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    if (watched == edt_find) {
        findExecute();
        return true;
    }
    if (watched == cuGrid1->view()) {
        customerChosen(true);
        return true;
    }
    // From this field Enter goes straight to the save button and not to the next control in order.
    if (watched == ced_safewon) {
        btn_cu_sav->setFocus();
        return true;
    }
    if (watched == edt_damdang) {
        // Enter in the empty field opens the employee list; with a name already in it the focus
        // moves on.
        if (edt_damdang->text().isEmpty())
            openEmployeePicker();
        else
            edt_cpost->setFocus();
        return true;
    }
    // The period boxes and the panel's fields: on to the next control.
    focusNextChild();
    // Any watched control without a branch above ends here, so installing this filter on a new
    // field is enough to make Enter act like Tab in it.
    return true;
}

void TDealManagement_f::information(const QString &text)
{
    QMessageBox::information(this, app::applicationTitle(), text);
}

void TDealManagement_f::failure(const QString &text)
{
    QMessageBox::critical(this, app::applicationTitle(), text);
}

} // namespace kovantu::ledgers
