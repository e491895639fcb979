/*
 * Lets the user pick products with their sale or purchase prices and hands the ticked ones to the
 * assignment price window. One dialog class serves two sources, the product list and the lines of
 * earlier trades; source_ decides titles, field names, columns, layout file and query. The search
 * controls, the price side in gbcode_first and the group in pb_no are gathered by loadList, which
 * fills rows_ and the grid in the same order. ac_addExecute relies on that order to get from a
 * ticked record back to its FillerRow.
 */
#include "stock/pricefillers.h"

#include "app/bulklist.h"
#include "app/codewords.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/registerwindow.h"
#include "app/settings.h"
#include "platform/apptitle.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "platform/text/numberformat.h"
#include "stock/assignmentprice.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kovantu::stock {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// The field is a QString here because most names are put together at run time by f().
GridColumn column(const QString &field, const QString &caption, int width, ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    return c;
}

// Used as displayText, so the cell keeps its boolean value and only the drawn text changes. False
// and an empty value both show nothing.
QString flagWord(const QVariant &v)
{
    return v.toBool() ? QStringLiteral("●") : QString();
}

} // namespace

// Adds the grid prefix of the current source: f("code") is pcGrid1TV1code for products and
// bpGrid1TV1code for earlier trades. Columns, loadList and the tick lookups must all build their
// names here, or they will not find each other.
QString PriceFiller::f(const char *name) const
{
    return (source_ == Source::Products ? QStringLiteral("pcGrid1TV1") : QStringLiteral("bpGrid1TV1")) +
           QLatin1String(name);
}

// Builds the whole dialog and loads the list once at the end, so it opens already filled. dm_ and
// target_ are kept by reference and must outlive it.
PriceFiller::PriceFiller(Source source, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                         TAssignmentPrice_f &target, QWidget *parent)
    : QDialog(parent), source_(source), dm_(dm), target_(target)
{
    const bool products = source_ == Source::Products;
    setObjectName(products ? QStringLiteral("TAssignmentProduct_f") : QStringLiteral("TBringPrice_f"));
    setWindowTitle(products ? QStringLiteral("품목선택 가져오기") : QStringLiteral("이전거래 가져오기"));
    const app::Settings settings(dm_.InfoData1);

    ac_add = new QAction(QStringLiteral("추가"), this);
    ac_add->setObjectName(QStringLiteral("ac_add"));
    ac_ext = new QAction(QStringLiteral("닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    ac_ext->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(ac_add);
    addAction(ac_ext);
    connect(ac_add, &QAction::triggered, this, &PriceFiller::ac_addExecute);
    connect(ac_ext, &QAction::triggered, this, &QDialog::reject);

    rdo_sale = new QRadioButton(QStringLiteral("매출 단가"), this);
    rdo_sale->setObjectName(QStringLiteral("rdo_sale"));
    rdo_buy = new QRadioButton(QStringLiteral("매입 단가"), this);
    rdo_buy->setObjectName(QStringLiteral("rdo_buy"));
    // Ticked before the toggled handlers are connected. Otherwise this line would call loadList
    // while the search controls and the grid do not exist yet.
    rdo_sale->setChecked(true);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(products ? QStringLiteral("품목 LIST에서 가져올 단가 :")
                                       : QStringLiteral("이전 거래에서 가져올 단가 :"),
                              this));
    top->addWidget(rdo_sale);
    top->addWidget(rdo_buy);
    top->addStretch();
    top->addWidget(app::actionButton(QStringLiteral("btn_add"), ac_add, this));
    top->addWidget(app::actionButton(QStringLiteral("btn_ext"), ac_ext, this));
    // Switching sides sends toggled from both radio buttons, false from one and true from the
    // other. Testing on gives one reload per switch: going to rdo_buy sets "B" and loads once,
    // while the false from rdo_sale is ignored.
    connect(rdo_sale, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            gbcode_first = QStringLiteral("A");
            loadList();
        }
    });
    connect(rdo_buy, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            gbcode_first = QStringLiteral("B");
            loadList();
        }
    });

    chb_viewprgroup = new QCheckBox(QStringLiteral("품목 분류 보기"), this);
    chb_viewprgroup->setObjectName(QStringLiteral("chb_viewprgroup"));
    edtFindReg = new QLineEdit(this);
    edtFindReg->setObjectName(QStringLiteral("edtFindReg"));
    cmbFindReg = new QComboBox(this);
    cmbFindReg->setObjectName(QStringLiteral("cmbFindReg"));
    cmbFindReg->addItems({QStringLiteral("코드"), QStringLiteral("품목")});
    // Position 0 is the code search and 1 the name search. loadList tests the position, not the
    // text, so the items must keep this order.
    cmbFindReg->setCurrentIndex(settings.productSearchStart() == app::SearchStart::Code ? 0 : 1);
    btnFindReg = new QPushButton(QStringLiteral("찾기"), this);
    btnFindReg->setObjectName(QStringLiteral("btnFindReg"));
    btnFindRegAll = new QPushButton(QStringLiteral("전체"), this);
    btnFindRegAll->setObjectName(QStringLiteral("btnFindRegAll"));
    // Push buttons in a QDialog are auto-default, so Enter typed elsewhere in the dialog could
    // press one of them. These two are taken out of that.
    for (QPushButton *b : {btnFindReg, btnFindRegAll})
        b->setAutoDefault(false);
    connect(btnFindReg, &QPushButton::clicked, this, &PriceFiller::loadList);
    connect(btnFindRegAll, &QPushButton::clicked, this, [this] {
        edtFindReg->clear();
        loadList();
    });
    auto *search = new QHBoxLayout;
    search->addWidget(chb_viewprgroup);
    search->addWidget(edtFindReg, 1);
    search->addWidget(cmbFindReg);
    search->addWidget(btnFindReg);
    search->addWidget(btnFindRegAll);

    pnl_viewprgroup = new QWidget(this);
    pnl_viewprgroup->setObjectName(QStringLiteral("pnl_viewprgroup"));
    GridColumn groupNo = column(QStringLiteral("pgGrid1TV1NO"), QStringLiteral("NO"), 40);
    groupNo.hiddenKey = true;
    groupNo.visible = false;
    pgGrid1TV1 = new grid::Grid({groupNo, column(QStringLiteral("pgGrid1TV1code"), QStringLiteral("코드"), 60),
                                 column(QStringLiteral("pgGrid1TV1name"), QStringLiteral("분류명"), 110)},
                                {}, pnl_viewprgroup);
    pgGrid1TV1->setObjectName(QStringLiteral("pgGrid1TV1"));
    pgGrid1TV1->setReadOnly(true);
    pgGrid1TV1->setFindPanelMode(grid::FindPanelMode::Always);
    auto *groupLayout = new QVBoxLayout(pnl_viewprgroup);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->addWidget(pgGrid1TV1);
    pnl_viewprgroup->setFixedWidth(220);
    pnl_viewprgroup->hide();
    // pb_no returns to 0 on every change, so a group chosen earlier does not survive hiding the
    // panel. When it is switched on, the groups must be loaded before the first one can take the
    // focus and give its number. This handler does not call loadList itself; the new group counts
    // from the next load on.
    connect(chb_viewprgroup, &QCheckBox::toggled, this, [this](bool on) {
        pnl_viewprgroup->setVisible(on);
        pb_no = 0;
        if (on) {
            loadGroups();
            if (pgGrid1TV1->focusFirstShown())
                pb_no = pgGrid1TV1->value(pgGrid1TV1->currentRecord(), QStringLiteral("pgGrid1TV1NO")).toInt();
        }
    });
    connect(pgGrid1TV1, &grid::Grid::recordClicked, this, [this](int record) {
        pb_no = pgGrid1TV1->value(record, QStringLiteral("pgGrid1TV1NO")).toInt();
        loadList();
    });

    GridColumn tick = column(f("choice"), QString(), 30, ColumnKind::Tick);
    tick.editable = true;
    tick.headerTick = true;
    // Hidden product number whose field name differs by source, "no" or "pr_no". loadList makes
    // the same choice and has to stay in step with it.
    GridColumn prno = column(products ? f("no") : f("pr_no"), QStringLiteral("No"), 40, ColumnKind::Number);
    prno.hiddenKey = true;
    prno.visible = false;
    GridColumn previous = column(f("Previous"), QStringLiteral("이전품목여부"), 80);
    previous.displayText = flagWord;
    previous.alignment = Qt::AlignCenter;
    // The two spellings are field names and must match those in loadList exactly. A name without a
    // column is dropped there without any message, and the cells would stay empty.
    GridColumn assigned = column(products ? f("Assingment") : f("assignment"), QStringLiteral("전용품목여부"), 80);
    assigned.displayText = flagWord;
    assigned.alignment = Qt::AlignCenter;
    GridColumn qty = column(f("qty"), QStringLiteral("수량"), 70, ColumnKind::Number);
    // An unset number of decimals leaves the column's own default format in place. With 2 set, the
    // text "2" goes to decimalsFormat. The price below follows the same rule.
    if (const std::optional<int> d = settings.quantityDecimals())
        qty.numberFormat = text::decimalsFormat(QString::number(*d));
    GridColumn price = column(f("price"), QStringLiteral("단가"), 90, ColumnKind::Number);
    if (const std::optional<int> d = settings.priceDecimals())
        price.numberFormat = text::decimalsFormat(QString::number(*d));
    // An employee who may not see purchase prices sees no prices here at all.
    const bool hidePrices = dm_.employee(QStringLiteral("da_purchaseprice")) == QLatin1String("N");
    // Only the column is hidden. rows_ still holds the price, and ac_addExecute passes it on with
    // the picked rows.
    if (hidePrices) {
        price.visible = false;
        price.hiddenKey = true;
    }
    // The column set depends on the source: the previous-item flag belongs to products only, the
    // quantity to earlier trades only. Both sources come to ten columns.
    std::vector<GridColumn> cols{tick, prno};
    if (products)
        cols.push_back(previous);
    cols.push_back(assigned);
    cols.push_back(column(f("code"), QStringLiteral("코드"), 80));
    cols.push_back(column(f("pummyung"), QStringLiteral("품명"), 160));
    cols.push_back(column(f("gukuk"), QStringLiteral("규격"), 90));
    cols.push_back(column(f("danwi"), QStringLiteral("단위"), 50));
    cols.push_back(column(f("vat"), QStringLiteral("과세구분"), 70));
    if (!products)
        cols.push_back(qty);
    cols.push_back(price);
    list = new grid::Grid(cols, {}, this);
    list->setObjectName(products ? QStringLiteral("pcGrid1TV1") : QStringLiteral("bpGrid1TV1"));
    list->setIndicatorVisible(true);
    list->setFilteringEnabled(true);
    list->setSortingEnabled(true);
    list->setColumnMoving(true);
    // Ticks can change through an edit in the grid or through the model, so both signals are
    // connected. updateCount counts afresh each time, so being called twice for one change does no
    // harm.
    connect(list, &grid::Grid::valueEdited, this, [this] { updateCount(); });
    connect(&list->model(), &QAbstractItemModel::dataChanged, this, [this] { updateCount(); });
    // Each source has its own layout file, since their columns and field names differ and one
    // stored arrangement would not fit the other.
    layout_ = new grid::RegisterLayout(list, folder.filePath(products ? QStringLiteral("TableConf/AssignmentProduct1.ini")
                                                                      : QStringLiteral("TableConf/BringPrice1.ini")),
                                       grid::LayoutMessages::boxes(), grid::editedGridStyle(),
                                       grid::RegisterLayout::Shape::Picker);
    layout_->restoreOnShow();

    lab_count = new QLabel(QStringLiteral("선택"), this);
    lab_count->setObjectName(QStringLiteral("lab_count"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lab_count);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("선택된 품목중 이미 전용단가에 등록되어있는 품목은 단가만 변경됩니다."), this));

    auto *body = new QHBoxLayout;
    body->addWidget(pnl_viewprgroup);
    body->addWidget(list, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(search);
    main->addLayout(body, 1);
    main->addLayout(bottom);
    resize(900, 560);
    // Comes last because loadList reads the group box, the search text and the combo, fills the
    // grid, and may lead to updateCount, which needs lab_count.
    loadList();
}

PriceFiller::~PriceFiller() = default;

// Reads the product groups in the order set by the user's list setting; for Other no order by is
// added and the database decides the sequence. When the read fails, a message appears and the
// group grid keeps the rows it had.
void PriceFiller::loadGroups()
{
    QString order;
    switch (app::Settings(dm_.InfoData1).listOrder()) {
    case app::ListOrder::ByCode:
        // The leading space matters: the text is appended directly to the table name in the
        // select.
        order = QStringLiteral(" order by pb_code");
        break;
    case app::ListOrder::ByName:
        order = QStringLiteral(" order by pb_name");
        break;
    case app::ListOrder::Other:
        break;
    }
    try {
        const db::RowSet q = db::readRows(dm_.FDConnection1, QStringLiteral("select pb_no, pb_code, pb_name from pr_bunryu") + order);
        std::vector<grid::Record> rows;
        for (int i = 0; i < q.rowCount(); ++i)
            rows.push_back({int(q.integer(i, 0)), q.string(i, 1), q.string(i, 2)});
        pgGrid1TV1->setRows(std::move(rows));
    } catch (const db::DbError &e) {
        app::showReadFailure(this, QStringLiteral("품목 분류를 읽지 못했습니다."), e);
    }
}

// Collects the filter from the controls, runs the query of the current source and rebuilds the
// grid. Each reload starts with nothing ticked, so ticks set before a new search, group or price
// side are lost.
void PriceFiller::loadList()
{
    FillerQuery q;
    q.cu_no = target_.cu_no;
    q.clas = target_.clas;
    q.side = gbcode_first;
    // The group counts only while its box is ticked; otherwise 0 is sent, whatever pb_no holds.
    q.pb_no = chb_viewprgroup->isChecked() ? pb_no : 0;
    q.byCode = cmbFindReg->currentIndex() == 0;
    q.findText = edtFindReg->text();
    const app::Settings settings(dm_.InfoData1);
    try {
        rows_ = source_ == Source::Products ? readFillerProducts(dm_.FDConnection1, q, settings)
                                            : readFillerLastLines(dm_.FDConnection1, q, settings);
    } catch (const db::DbError &e) {
        // After a failed read rows_ would still hold the last result. Emptying it leaves the grid
        // empty too, so the two never disagree.
        rows_.clear();
        app::showReadFailure(this, QStringLiteral("품목을 읽지 못했습니다."), e);
    }
    std::vector<grid::Record> rows;
    const grid::GridModel &m = list->model();
    // One record is made for each FillerRow, none skipped, so record number n in the grid is
    // rows_[n]. ac_addExecute depends on this.
    for (const FillerRow &r : rows_) {
        grid::Record rec(size_t(m.columnCount()));
        // Places a value by field name and ignores fields this source has no column for. That lets
        // one block serve both: qty finds no column for products (-1) and Previous finds none for
        // earlier trades.
        auto set = [&](const QString &field, const QVariant &v) {
            if (const int c = m.columnIndex(field); c >= 0)
                rec[size_t(c)] = v;
        };
        set(f("choice"), false);
        set(source_ == Source::Products ? f("no") : f("pr_no"), r.pr_no);
        set(f("Previous"), r.previous);
        set(source_ == Source::Products ? f("Assingment") : f("assignment"), r.assigned);
        set(f("code"), r.code);
        set(f("pummyung"), r.pummyung);
        set(f("gukuk"), r.gukuk);
        set(f("danwi"), r.danwi);
        set(f("vat"), app::taxTypeListWord(r.taxLetter));
        set(f("qty"), r.qty);
        set(f("price"), r.price);
        rows.push_back(std::move(rec));
    }
    list->setRows(std::move(rows));
    list->focusFirstShown();
}

// Shows ticked against total, for example 3/120 with three of 120 rows ticked.
void PriceFiller::updateCount()
{
    lab_count->setText(QStringLiteral("%1/%2").arg(
        text::formatValue(text::NumberFormat::format_0, double(list->model().tickedRecords(f("choice")).size())),
        text::formatValue(text::NumberFormat::format_0, double(list->recordCount()))));
}

void PriceFiller::ac_addExecute()
{
    // Every ticked row, also those the filter hides, in list order.
    std::vector<FillerRow> picked;
    // The record numbers index rows_ directly, so the full FillerRow is handed over and not just
    // the displayed cells. at() throws instead of reading past the end should the two ever differ.
    for (int r : list->model().tickedRecords(f("choice")))
        picked.push_back(rows_.at(size_t(r)));
    // gbcode_first tells the target which price side the rows belong to, and the last argument is
    // true only for earlier trades. With nothing ticked, picked is empty, the call is still made
    // and the dialog closes as accepted.
    target_.addFillerRows(gbcode_first, picked, source_ == Source::LastLines);
    accept();
}

} // namespace kovantu::stock
