/*
 * Lets the user keep special prices per customer: a click in the customer list sets cu_no and
 * loads that customer's prices into the second grid, where they are edited, ticked, saved or
 * deleted. The price grid is the working copy: rows are read back from its cells through priceRow,
 * and hidden columns carry the keys, the side letter and the tax letter. Filler dialogs add
 * products through addFillerRows, which merges them into the grid without writing to the database.
 * Saving and deleting go by the ticks and change the grid after the database call has succeeded.
 */
#include "stock/assignmentprice.h"

#include "stock/pricefillers.h"

#include "app/bulklist.h"
#include "app/codewords.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/registerwindow.h"
#include "app/settings.h"
#include "app/styles.h"
#include "platform/apptitle.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "platform/text/numberformat.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::stock {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// These names link the column definitions with the lookups by field further down, such as priceRow
// and the style callbacks. Records, though, are filled by position, so a name finds the right cell
// only while priceColumns and the record builders keep one order.
const QString fChoice = QStringLiteral("aprGrid1TV1choice");
const QString fTypedeal = QStringLiteral("aprGrid1TV1typedeal");
const QString fPrcode = QStringLiteral("aprGrid1TV1prcode");
const QString fPummyung = QStringLiteral("aprGrid1TV1pummyung");
const QString fGukuk = QStringLiteral("aprGrid1TV1gukuk");
const QString fDanwi = QStringLiteral("aprGrid1TV1danwi");
const QString fTypetax = QStringLiteral("aprGrid1TV1typetax");
const QString fQty = QStringLiteral("aprGrid1TV1qty");
const QString fPrice = QStringLiteral("aprGrid1TV1price");
const QString fNo = QStringLiteral("aprGrid1TV1no");
const QString fPrno = QStringLiteral("aprGrid1TV1pr_no");
const QString fSide = QStringLiteral("aprGrid1TV1gbcode_first");
const QString fVat = QStringLiteral("aprGrid1TV1vat");

// The customer list has no bands and passes -1. The visible price columns pass 0, 1 or 2, the
// index of 선택, 품목 or 단가 편집 in the band list given to their grid.
GridColumn column(const QString &field, const QString &caption, int band, int width, bool editable = false,
                  ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.band = band;
    c.width = width;
    c.editable = editable;
    c.kind = kind;
    return c;
}

// Holds data that a row needs but the user does not see. The field name doubles as the caption,
// and band -1 keeps the column out of the three price bands.
GridColumn hiddenColumn(const QString &field)
{
    GridColumn c = column(field, field, -1, 50);
    c.hiddenKey = true;
    c.visible = false;
    return c;
}

// The order key, code, name, class must match the cells FormShow puts into each record.
std::vector<GridColumn> customerColumns()
{
    GridColumn nick = column(QStringLiteral("acuGrid1TV1nick"), QStringLiteral("거래처명"), -1, 150);
    nick.footer = {grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
    return {hiddenColumn(QStringLiteral("acuGrid1TV1NO")),
            column(QStringLiteral("acuGrid1TV1code"), QStringLiteral("코드"), -1, 70), nick,
            hiddenColumn(QStringLiteral("acuGrid1TV1class"))};
}

// Defines the price grid's thirteen columns in the order loadPrices and addFillerRows fill them.
// Tax type, quantity and price are the editable data columns, the same three that cellEdited
// watches.
std::vector<GridColumn> priceColumns(const app::Settings &settings)
{
    GridColumn tick = column(fChoice, QString(), 0, 30, true, ColumnKind::Tick);
    tick.headerTick = true;
    GridColumn name = column(fPummyung, QStringLiteral("품명"), 1, 160);
    name.footer = {grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
    GridColumn tax = column(fTypetax, QStringLiteral("과세구분"), 2, 70, true);
    tax.items = app::kTaxTypeListWords;
    GridColumn qty = column(fQty, QStringLiteral("수량"), 2, 80, true, ColumnKind::Number);
    // Without a stored number of decimals the column keeps its default format. The format is set
    // once, when the window is built.
    if (const std::optional<int> d = settings.quantityDecimals())
        qty.numberFormat = text::decimalsFormat(QString::number(*d));
    GridColumn price = column(fPrice, QStringLiteral("단가"), 2, 90, true, ColumnKind::Number);
    if (const std::optional<int> d = settings.priceDecimals())
        price.numberFormat = text::decimalsFormat(QString::number(*d));
    GridColumn no = hiddenColumn(fNo);
    no.kind = ColumnKind::Number;
    GridColumn prno = hiddenColumn(fPrno);
    prno.kind = ColumnKind::Number;
    return {tick,
            column(fTypedeal, QStringLiteral("거래구분"), 1, 60),
            column(fPrcode, QStringLiteral("코드"), 1, 80),
            name,
            column(fGukuk, QStringLiteral("규격"), 1, 90),
            column(fDanwi, QStringLiteral("단위"), 1, 50),
            tax,
            qty,
            price,
            no,
            prno,
            hiddenColumn(fSide),
            hiddenColumn(fVat)};
}

// Whatever is not "B" counts as sales, the same rule by which priceRow settles on "A".
QString sideWord(const QString &side)
{
    return side == QLatin1String("B") ? QStringLiteral("매입") : QStringLiteral("매출");
}

} // namespace

TAssignmentPrice_f::TAssignmentPrice_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder)
{
    setObjectName(QStringLiteral("TAssignmentPrice_f"));
    setWindowTitle(QStringLiteral("전용단가 관리"));
    // Adding the action to the dialog itself lets its shortcut work wherever the focus is in the
    // window, not just through the button.
    const auto action = [this](const char *name, const QString &caption, const QKeySequence &key,
                               const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setToolTip(hint);
        addAction(a);
        return a;
    };
    ac_BringPrice = action("ac_BringPrice", QStringLiteral("이전거래 가져오기"), QKeySequence(Qt::Key_F2),
                           QStringLiteral("이전 거래한 품목들을 전용 단가로 등록하기."));
    ac_SelectPrice = action("ac_SelectPrice", QStringLiteral("품목선택 가져오기"), QKeySequence(Qt::CTRL | Qt::Key_F2),
                            QStringLiteral("품목 관리에서 등록한 품목을 전용 단가로 등록하기."));
    connect(ac_BringPrice, &QAction::triggered, this, &TAssignmentPrice_f::ac_BringPriceExecute);
    connect(ac_SelectPrice, &QAction::triggered, this, &TAssignmentPrice_f::ac_SelectPriceExecute);
    ac_ApplyPrice = action("ac_ApplyPrice", QStringLiteral("단가 저장"), QKeySequence(Qt::Key_F3),
                           QStringLiteral("선택한(등록, 수정된) 전용 단가를 저장."));
    ac_del = action("ac_del", QStringLiteral("단가 삭제"), QKeySequence(Qt::Key_F9), QStringLiteral("선택한 전용 단가를 삭제."));
    ac_ext = action("ac_ext", QStringLiteral("닫기"), QKeySequence(Qt::Key_Escape),
                    QStringLiteral("전용 단가 관리 창을 닫습니다."));
    ac_help = action("ac_help", QStringLiteral("Help"), QKeySequence(Qt::Key_F1), QStringLiteral("도움말."));
    connect(ac_ApplyPrice, &QAction::triggered, this, &TAssignmentPrice_f::ac_ApplyPriceExecute);
    connect(ac_del, &QAction::triggered, this, &TAssignmentPrice_f::ac_delExecute);
    connect(ac_ext, &QAction::triggered, this, &QDialog::reject);
    connect(ac_help, &QAction::triggered, this, &TAssignmentPrice_f::ac_helpExecute);

    auto *title = new QLabel(QStringLiteral("전용 단가 관리"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    auto *bar = new QHBoxLayout;
    bar->addWidget(title);
    bar->addStretch();
    for (const auto &[name, a] : {std::pair{"btn_BringPrice", ac_BringPrice}, std::pair{"btn_SelectPrice", ac_SelectPrice},
                                  std::pair{"btn_ApplyPrice", ac_ApplyPrice}, std::pair{"btn_del", ac_del},
                                  std::pair{"btn_help", ac_help}, std::pair{"btn_ext", ac_ext}})
        bar->addWidget(app::actionButton(QLatin1String(name), a, this));

    acuGrid1TV1 = new grid::Grid(customerColumns(), {}, this);
    acuGrid1TV1->setObjectName(QStringLiteral("acuGrid1TV1"));
    acuGrid1TV1->setReadOnly(true);
    acuGrid1TV1->setToolTip(QStringLiteral("전용 단가 관리할 거래처를 선택하세요."));
    acuGrid1TV1->setFindPanelMode(grid::FindPanelMode::Always);
    acuGrid1TV1->setFooterVisible(true);
    // Only a click loads a list; moving the focus by keys or the find panel does not.
    connect(acuGrid1TV1, &grid::Grid::recordClicked, this, &TAssignmentPrice_f::chooseCustomer);

    const app::Settings settings(dm_.InfoData1);
    aprGrid1TV1 = new grid::Grid(priceColumns(settings),
                                 {grid::GridBand(QStringLiteral("선택")), grid::GridBand(QStringLiteral("품목")),
                                  grid::GridBand(QStringLiteral("단가 편집"))},
                                 this);
    aprGrid1TV1->setObjectName(QStringLiteral("aprGrid1TV1"));
    aprGrid1TV1->setToolTip(QStringLiteral("선택한 거래처의 전용 단가 LIST. 과세 구분, 수량, 단가의 수정은 표의 해당 "
                                           "항목을 직접 수정하고 [단가 저장]을 누르세요."));
    const app::GridStyles styles;
    const QColor checked = styles.GridStyleChecked.background, blue = styles.BlueText.text,
                 red = styles.RedText.text;
    aprGrid1TV1->model().setRowStyle([checked](const grid::GridModel &m, int row) {
        grid::CellStyle s;
        if (m.isTicked(row, fChoice))
            s.background = checked;
        return s;
    });
    const int sideColumn = aprGrid1TV1->columnIndex(fTypedeal);
    // The colour follows the hidden side letter, not the shown word: "B" is red, the rest blue.
    // Other columns get an empty style.
    aprGrid1TV1->model().setCellStyle([=](const grid::GridModel &m, int row, int col) {
        grid::CellStyle s;
        if (col == sideColumn)
            s.foreground = m.value(row, fSide).toString() == QLatin1String("B") ? red : blue;
        return s;
    });
    connect(aprGrid1TV1, &grid::Grid::valueEdited, this, &TAssignmentPrice_f::cellEdited);
    layout_ = new grid::RegisterLayout(aprGrid1TV1, folder_.filePath(QStringLiteral("TableConf/AssignmentPriceapr.ini")));
    // The menu uses the layout object's own save and remove actions, so the layout has to exist
    // before pm_grid is filled. FormShow attaches the menu to the grid.
    ac_SettingSave = layout_->saveAction();
    ac_SettingOriginal = layout_->removeAction();
    pm_grid = new QMenu(this);
    pm_grid->setObjectName(QStringLiteral("pm_grid"));
    pm_grid->addAction(ac_SettingSave);
    pm_grid->addAction(ac_SettingOriginal);

    auto *help = new QLabel(QStringLiteral("- 전용단가 등록 방법\n1. 거래처 선택.\n2. [이전거래가져오기] /  "
                                           "[품목선택가져오기] 버튼 클릭.\n3. 수량 또는 단가 등을 표에서 알맞게 "
                                           "수정.\n4. [단가 저장]을 눌러 저장."),
                            this);
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(acuGrid1TV1, 1);
    leftLayout->addWidget(help);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(aprGrid1TV1);
    // Index 1 is the price list: it takes the extra width when the window grows, while the
    // customer list keeps its own.
    split->setStretchFactor(1, 1);
    split->setSizes({260, 740});
    auto *main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(split, 1);
    resize(1050, 600);
}

TAssignmentPrice_f::~TAssignmentPrice_f() = default;

// Qt sends a show event each time the window is shown again. shown_ lets the setup run once; a
// second FormShow would set cu_no back to 0 and read the customers anew. The flag is set before
// the call, so a show event that arrives while FormShow has a message box open does not start it
// again.
void TAssignmentPrice_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TAssignmentPrice_f::FormShow()
{
    aprGrid1TV1->setIndicatorVisible(true);
    aprGrid1TV1->setFooterVisible(true);
    aprGrid1TV1->setGroupByBoxVisible(false);
    aprGrid1TV1->setFilteringEnabled(true);
    aprGrid1TV1->setSortingEnabled(true);
    aprGrid1TV1->setColumnMoving(true);
    aprGrid1TV1->setContextMenu(pm_grid);
    layout_->restoreOnShow();
    // 0 means that no customer has been clicked yet; fillerMayOpen tests for it.
    cu_no = 0;
    clas.clear();
    try {
        const db::RowSet q = readSpecialPriceCustomers(dm_.FDConnection1, app::Settings(dm_.InfoData1));
        std::vector<grid::Record> rows;
        rows.reserve(size_t(q.rowCount()));
        // Columns 0 to 3 of the result go one to one into customerColumns. The records are
        // collected first and handed over in one call, so a read error leaves no half-filled list.
        for (int i = 0; i < q.rowCount(); ++i)
            rows.push_back({int(q.integer(i, 0)), q.string(i, 1), q.string(i, 2), q.string(i, 3)});
        acuGrid1TV1->setRows(std::move(rows));
    } catch (const db::DbError &e) {
        app::showReadFailure(this, QStringLiteral("거래처 목록을 읽지 못했습니다."), e);
    }
}

// A record outside the list, such as -1, is ignored. Key and class come from the hidden columns,
// and cu_no has to be set before loadPrices, which reads by it.
void TAssignmentPrice_f::chooseCustomer(int record)
{
    if (record < 0 || record >= acuGrid1TV1->recordCount())
        return;
    cu_no = acuGrid1TV1->value(record, QStringLiteral("acuGrid1TV1NO")).toInt();
    clas = acuGrid1TV1->value(record, QStringLiteral("acuGrid1TV1class")).toString();
    loadPrices();
}

void TAssignmentPrice_f::loadPrices()
{
    std::vector<SpecialPrice> read;
    try {
        read = readSpecialPrices(dm_.FDConnection1, cu_no, app::Settings(dm_.InfoData1));
    } catch (const db::DbError &e) {
        app::showReadFailure(this, QStringLiteral("전용 단가를 읽지 못했습니다."), e);
        return;
    }
    std::vector<grid::Record> rows;
    rows.reserve(read.size());
    // Each price becomes thirteen cells in priceColumns order. Side and tax go in twice: "B" shows
    // as 매입 and stays "B" in its hidden column, and the tax letter is stored both as its list word
    // and as itself. Rows start unticked, so a freshly loaded list has nothing marked for saving.
    for (const SpecialPrice &p : read)
        rows.push_back({false, sideWord(p.side), p.code, p.pummyung, p.gukuk, p.danwi, app::taxTypeListWord(p.taxLetter),
                        p.qty, p.price, p.ap_no, p.pr_no, p.side, p.taxLetter});
    aprGrid1TV1->setRows(std::move(rows));
}

// Ticks the row whose tax type, quantity or price was changed, which is what puts it into the next
// save. The tick column is not in the test, since reacting to it would tick a row again that the
// user had just unticked.
void TAssignmentPrice_f::cellEdited(int record, const QString &field)
{
    if (field == fTypetax || field == fQty || field == fPrice)
        aprGrid1TV1->model().setTicked(record, fChoice, true);
}

// Reverses the record building in loadPrices and reads the model, so unsaved edits are included.
// The tax letter comes from the editable word, not from the hidden letter, which an edit leaves at
// its former value. A cell that cannot be read as a number gives 0, as QVariant conversion does.
SpecialPrice TAssignmentPrice_f::priceRow(int record) const
{
    const grid::GridModel &m = aprGrid1TV1->model();
    SpecialPrice r;
    r.ap_no = m.value(record, fNo).toInt();
    r.pr_no = m.value(record, fPrno).toInt();
    r.side = m.value(record, fSide).toString() == QLatin1String("B") ? QStringLiteral("B") : QStringLiteral("A");
    r.taxLetter = app::taxTypeLetter(m.value(record, fTypetax).toString());
    r.qty = m.value(record, fQty).toDouble();
    r.price = m.value(record, fPrice).toDouble();
    r.code = m.value(record, fPrcode).toString();
    r.pummyung = m.value(record, fPummyung).toString();
    r.gukuk = m.value(record, fGukuk).toString();
    r.danwi = m.value(record, fDanwi).toString();
    return r;
}

// CheckPermission signals a refusal by throwing UserError; here that becomes a message box and
// false, so callers can simply return. Other exceptions pass through.
bool TAssignmentPrice_f::permitted(const char *right)
{
    try {
        app::CheckPermission(dm_, QLatin1String(right));
    } catch (const UserError &e) {
        QMessageBox::critical(this, applicationTitle(), e.message());
        return false;
    }
    return true;
}

void TAssignmentPrice_f::ac_ApplyPriceExecute()
{
    // A value still being typed has to reach the model first, or the save would collect the old
    // one.
    aprGrid1TV1->commitOpenEditor();
    // A batch may mix new prices with changed ones, so both rights are asked for. The test stops
    // at the first refusal, so the user sees one message, not two.
    if (!permitted("da_product_i") || !permitted("da_product_e"))
        return;
    grid::GridModel &m = aprGrid1TV1->model();
    // ticked, rows and keys run in parallel: rows[i] was read from record ticked[i] and was saved
    // under keys[i]. With records 2 and 5 ticked, keys[1] goes into record 5. The save must
    // therefore return one key per row, in the same order.
    const std::vector<int> ticked = m.tickedRecords(fChoice);
    std::vector<SpecialPrice> rows;
    rows.reserve(ticked.size());
    for (int r : ticked)
        rows.push_back(priceRow(r));
    std::vector<int> keys;
    // A failure leaves the method here with ticks and edits untouched, so the save can be tried
    // again.
    if (!app::runOrShowFailure(this, [&] { keys = saveSpecialPrices(dm_.FDConnection1, cu_no, rows); },
                               kSpecialPriceSaveFailed))
        return;
    // New rows take the keys the database gave them, so a second save updates them in place.
    for (size_t i = 0; i < ticked.size(); ++i) {
        m.setValue(ticked[i], fNo, keys[i]);
        // The hidden letter catches up with the tax word that was just written.
        m.setValue(ticked[i], fVat, rows[i].taxLetter);
    }
    for (int r = 0; r < m.recordCount(); ++r)
        m.setTicked(r, fChoice, false);
}

void TAssignmentPrice_f::ac_delExecute()
{
    // Ends an open cell edit first, because both the keys and the remaining rows are taken from
    // the model below.
    aprGrid1TV1->commitOpenEditor();
    if (!permitted("da_product_e"))
        return;
    if (QMessageBox::question(this, applicationTitle(), kSpecialPriceDeleteQuestion, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    grid::GridModel &m = aprGrid1TV1->model();
    // With records 1 and 3 of five ticked, their two keys go to the database and records 0, 2 and
    // 4 are rebuilt into kept.
    const std::vector<int> ticked = m.tickedRecords(fChoice);
    std::vector<int> keys;
    for (int r : ticked)
        keys.push_back(m.value(r, fNo).toInt());
    // The list loses its rows only once the database has let them go.
    if (!app::runOrShowFailure(this, [&] { deleteSpecialPrices(dm_.FDConnection1, keys); }, kSpecialPriceDeleteFailed))
        return;
    std::vector<grid::Record> kept;
    for (int r = 0; r < m.recordCount(); ++r)
        if (!m.isTicked(r, fChoice)) {
            // The remaining rows are copied cell by cell out of the grid, not read again from the
            // database, which keeps them as the user left them. The copying has to finish before
            // setRows replaces the model's rows.
            grid::Record row;
            for (int c = 0; c < m.columnCount(); ++c)
                row.push_back(m.value(r, c));
            kept.push_back(std::move(row));
        }
    aprGrid1TV1->setRows(std::move(kept));
}

// Common gate of both filler actions. The insert right is asked for first, then a chosen customer,
// since the rows a filler adds are later saved under cu_no.
bool TAssignmentPrice_f::fillerMayOpen()
{
    if (!permitted("da_product_i"))
        return false;
    if (cu_no == 0) {
        QMessageBox::information(this, applicationTitle(), kChooseCustomerFirst);
        return false;
    }
    return true;
}

void TAssignmentPrice_f::ac_BringPriceExecute()
{
    if (!fillerMayOpen())
        return;
    // exec is modal and returns when the dialog closes, so the user cannot click another customer
    // meanwhile. The dialog gets this window twice: as the target for its rows and as its parent.
    TBringPrice_f filler(dm_, folder_, *this, this);
    filler.exec();
}

void TAssignmentPrice_f::ac_SelectPriceExecute()
{
    if (!fillerMayOpen())
        return;
    TAssignmentProduct_f filler(dm_, folder_, *this, this);
    filler.exec();
}

// Takes the grid's rows out, merges the picked ones in and puts the whole list back. Going through
// priceRow carries unsaved edits over. An empty pick returns early and leaves the grid as it is.
void TAssignmentPrice_f::addFillerRows(const QString &side, const std::vector<FillerRow> &picked, bool replaceQuantity)
{
    if (picked.empty())
        return;
    grid::GridModel &m = aprGrid1TV1->model();
    std::vector<RegisterRow> rows;
    rows.reserve(size_t(m.recordCount()));
    // The tick travels beside the price because priceRow does not return it; without it the
    // rebuilt list would forget which rows were waiting to be saved.
    for (int r = 0; r < m.recordCount(); ++r)
        rows.push_back({priceRow(r), m.isTicked(r, fChoice)});
    mergeFillerRows(rows, side, picked, replaceQuantity);
    std::vector<grid::Record> records;
    records.reserve(rows.size());
    for (const RegisterRow &r : rows) {
        const SpecialPrice &p = r.price;
        // The cell order is that of loadPrices, but the tick comes from the merged row instead of
        // a fixed false. A new column has to be added in both places as well as in priceColumns.
        records.push_back({r.ticked, sideWord(p.side), p.code, p.pummyung, p.gukuk, p.danwi,
                           app::taxTypeListWord(p.taxLetter), p.qty, p.price, p.ap_no, p.pr_no, p.side, p.taxLetter});
    }
    aprGrid1TV1->setRows(std::move(records));
}

void TAssignmentPrice_f::ac_helpExecute()
{
    app::openHelpPage(folder_, QStringLiteral("Use3_1_8"), this);
}

} // namespace kovantu::stock
