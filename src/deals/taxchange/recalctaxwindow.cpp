/*
 * Leads the user through five pages, from a warning to the run that changes tax types. The
 * constructor builds the pages and connects the signals, then FormCreate sets the start state,
 * connects the service and fills the product grid. Ticks in the grid, an extra row for
 * unregistered lines, two dates and a tax type are the whole input; they are gathered only when
 * the run starts. The page index decides what the buttons show, and the last page turns the next
 * button into the start button. After a successful run the window can only be closed.
 */
#include "deals/taxchange/recalctaxwindow.h"

#include "app/codewords.h"
#include "app/daterange.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/registerwindow.h"
#include "app/settings.h"
#include "deals/taxchange/recalctax.h"
#include "platform/apptitle.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridwidgets.h"
#include "platform/text/datetext.h"
#include "platform/text/numberformat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace kovantu::taxchange {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// These names tie the grid's columns to the code that fills and reads them, so cells are found by
// field and not by position.
const QString fChoice = QStringLiteral("prdGrid1TV1CHOICE");
const QString fNo = QStringLiteral("prdGrid1TV1NO");
const QString fCode = QStringLiteral("prdGrid1TV1CODE");
const QString fPummyung = QStringLiteral("prdGrid1TV1PUMMYUNG");
const QString fGukuk = QStringLiteral("prdGrid1TV1GUKUK");
const QString fDanwi = QStringLiteral("prdGrid1TV1DANWI");
const QString fTax = QStringLiteral("prdGrid1TV1TAX");
const QString fPbno = QStringLiteral("prdGrid1TV1PBNO");
const QString fPbcode = QStringLiteral("prdGrid1TV1PBCODE");
const QString fPbname = QStringLiteral("prdGrid1TV1PBNAME");
const QString fInprice = QStringLiteral("prdGrid1TV1INPRICE");
const QString fSafesu = QStringLiteral("prdGrid1TV1SAFESU");
const QString fMemo = QStringLiteral("prdGrid1TV1MEMO");
// One field for each price level, ending in the level's letter. The index must lie inside
// kPriceLevelLetters, because at() does not accept any other.
QString outPriceField(int i) { return QStringLiteral("prdGrid1TV1OUTPRICE") + app::kPriceLevelLetters.at(i); }

// Positions in the list that buildBands returns. Moving a band there without changing these
// numbers would put columns under the wrong heading.
constexpr int kBandChoice = 0, kBandCode = 1, kBandProduct = 2, kBandGroup = 3, kBandPrice = 4, kBandRest = 5;

const QString kTickedCaption = QStringLiteral("☑");
const QString kClearedCaption = QStringLiteral("☐");

const QString kStart = QStringLiteral("시작");
const QString kNext = QStringLiteral("다음");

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

// Builds the columns from the settings, which supply the decimals for prices and quantities and
// the names of the price levels. Each column added here must be filled in loadProductRows too, or
// its cells stay unset.
std::vector<GridColumn> buildColumns(const app::Settings &settings)
{
    GridColumn tick = column(fChoice, kClearedCaption, kBandChoice, 30, ColumnKind::Tick);
    tick.editable = true;
    tick.headerTick = true;
    tick.customizable = false;
    GridColumn no = column(fNo, QStringLiteral("pr_no"), -1, 50, ColumnKind::Number);
    // The product key has to be in the model because run reads it from each ticked row, but the
    // user does not see it.
    no.hiddenKey = true;
    no.visible = false;
    GridColumn tax = column(fTax, QStringLiteral("과세구분"), kBandProduct, 60);
    // Only the display turns into a word; the cell keeps the stored letter.
    tax.displayText = [](const QVariant &v) { return app::taxTypeListWord(v.toString()); };
    std::vector<GridColumn> cols{tick,
                                 no,
                                 column(fCode, QStringLiteral("코드"), kBandCode, 80),
                                 column(fPummyung, QStringLiteral("품명"), kBandProduct, 160),
                                 column(fGukuk, QStringLiteral("규격"), kBandProduct, 90),
                                 column(fDanwi, QStringLiteral("단위"), kBandProduct, 50),
                                 tax,
                                 column(fPbno, QStringLiteral("번호"), kBandGroup, 50, ColumnKind::Number),
                                 column(fPbcode, QStringLiteral("코드"), kBandGroup, 70),
                                 column(fPbname, QStringLiteral("분류"), kBandGroup, 90)};
    const text::NumberFormat price = text::decimalsFormat(settings.text(QStringLiteral("ki_sosu_dan")));
    const text::NumberFormat quantity = text::decimalsFormat(settings.text(QStringLiteral("ki_sosu_su")));
    GridColumn in = column(fInprice, QStringLiteral("입고가"), kBandPrice, 80, ColumnKind::Number);
    in.numberFormat = price;
    cols.push_back(in);
    for (int i = 0; i < app::kPriceLevelLetters.size(); ++i) {
        GridColumn c = column(outPriceField(i), settings.priceLevelName(app::kPriceLevelLetters.at(i)), kBandPrice, 80,
                              ColumnKind::Number);
        c.numberFormat = price;
        cols.push_back(c);
    }
    GridColumn safe = column(fSafesu, QStringLiteral("적정재고"), kBandRest, 70, ColumnKind::Number);
    safe.numberFormat = quantity;
    cols.push_back(safe);
    cols.push_back(column(fMemo, QStringLiteral("메모"), kBandRest, 160));
    return cols;
}

// The order must follow the kBand constants, since columns refer to bands by index.
std::vector<grid::GridBand> buildBands()
{
    return {grid::GridBand(QString(), true, QStringLiteral("choice"), true),
            grid::GridBand(QStringLiteral("품목"), true, QStringLiteral("code"), true),
            grid::GridBand(QStringLiteral("품목"), true, QStringLiteral("product")),
            grid::GridBand(QStringLiteral("품목분류"), false, QStringLiteral("group")),
            grid::GridBand(QStringLiteral("단가"), true, QStringLiteral("price")),
            grid::GridBand(QString(), true, QStringLiteral("rest"))};
}

QPlainTextEdit *memo(const char *name, const QString &text, QWidget *parent)
{
    auto *m = new QPlainTextEdit(text, parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    return m;
}

const QString kFirstPage = QStringLiteral(
    "과세 구분 변경 마법사는 등록된 품목의 과세 구분과 이미 완료된 거래 내용의 과세 구분을 한 번에 변경합니다.\n\n"
    "과세 구분을 '없음' 또는 다른 구분으로 입력한 거래를 '면세', '세액포함' 등으로 변경해야 할 때 사용합니다.\n\n"
    "완료된 거래의 공급가액과 세액이 변경되므로 원하지 않는 결과가 나올 수 있습니다. "
    "실행하기 전에 반드시 데이터를 백업하세요.\n\n"
    "계속하려면 [다음]을, 그만두려면 [취소]를 누르세요.");
const QString kElsePage = QStringLiteral(
    "품목으로 등록되지 않은 거래도 변경하겠습니까?\n\n"
    "거래 입력에서 품목을 선택하지 않고 직접 입력한 거래와, 품목이 삭제된 거래가 여기에 해당합니다.");
const QString kTaxPage = QStringLiteral(
    "변경할 과세 구분을 선택하고 [시작]을 누르세요.\n\n"
    "선택한 품목의 선택한 기간 안의 모든 거래가 선택한 과세 구분으로 변경됩니다.");

} // namespace

// A service passed in is used as it is; without one, the window makes its own on the data module's
// connection. The window owns the service either way, while dm is only referred to and must
// outlive the window.
TRecalcTax_f::TRecalcTax_f(app::Tdbmdl_f &dm, std::unique_ptr<TServerMethods1Client> service, QWidget *parent)
    : QDialog(parent), dm_(dm), service_(std::move(service))
{
    setObjectName(QStringLiteral("TRecalcTax_f"));
    if (!service_)
        service_ = std::make_unique<BusinessServerMethods>(dm_.FDConnection1, app::LoginItem.datalocation,
                                                           app::LoginItem.customerID);

    pnl_title = new QLabel(QStringLiteral("과세 구분 변경"), this);
    pnl_title->setObjectName(QStringLiteral("pnl_title"));
    QFont titleFont = pnl_title->font();
    titleFont.setPointSize(titleFont.pointSize() + 5);
    titleFont.setBold(true);
    pnl_title->setFont(titleFont);
    pnl_title->setContentsMargins(12, 10, 12, 10);
    pnl_title->setAutoFillBackground(true);
    pnl_title->setStyleSheet(QStringLiteral("background: white;"));

    cxPageControl1 = new QStackedWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));

    // 1: the warning.
    auto *page1 = new QWidget(cxPageControl1);
    mm_first = memo("mm_first", kFirstPage, page1);
    (new QVBoxLayout(page1))->addWidget(mm_first);

    // 2: the products.
    auto *page2 = new QWidget(cxPageControl1);
    auto *choose = new QLabel(QStringLiteral("품목을 선택하세요. 선택한 품목의 과세 구분과 거래 내용을 변경합니다."), page2);
    lab_count = new QLabel(page2);
    lab_count->setObjectName(QStringLiteral("lab_count"));
    const app::Settings settings(dm_.InfoData1);
    // The column captions and number formats are taken from the settings once, here, so a later
    // change in the settings does not reach an open window.
    prdGrid1TV1 = new grid::Grid(buildColumns(settings), buildBands(), page2);
    prdGrid1TV1->setObjectName(QStringLiteral("prdGrid1TV1"));
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(choose, 1);
    countRow->addWidget(lab_count);
    auto *l2 = new QVBoxLayout(page2);
    l2->addLayout(countRow);
    l2->addWidget(prdGrid1TV1, 1);

    // 3: lines without a registered product.
    auto *page3 = new QWidget(cxPageControl1);
    mm_else = memo("mm_else", kElsePage, page3);
    cb_else = new QCheckBox(QStringLiteral("품목으로 등록되지 않은 거래도 변경합니다."), page3);
    cb_else->setObjectName(QStringLiteral("cb_else"));
    auto *l3 = new QVBoxLayout(page3);
    l3->addWidget(mm_else, 1);
    l3->addWidget(cb_else);

    // 4: the period.
    auto *page4 = new QWidget(cxPageControl1);
    auto *period = new QLabel(QStringLiteral("거래 기간을 선택하세요."), page4);
    const auto dateEdit = [page4](const char *name) {
        auto *d = new QDateEdit(page4);
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    startdate = dateEdit("startdate");
    enddate = dateEdit("enddate");
    btn_date = new QPushButton(QStringLiteral("기간"), page4);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    // Push buttons in a dialog otherwise take the Enter key, so Enter in a date field could open
    // the period chooser.
    btn_date->setAutoDefault(false);
    auto *dates = new QHBoxLayout;
    dates->addWidget(startdate);
    dates->addWidget(new QLabel(QStringLiteral("~"), page4));
    dates->addWidget(enddate);
    dates->addWidget(btn_date);
    dates->addStretch(1);
    auto *l4 = new QVBoxLayout(page4);
    l4->addWidget(period);
    l4->addLayout(dates);
    l4->addStretch(1);

    // 5: the new type and the progress.
    auto *page5 = new QWidget(cxPageControl1);
    cmb_tax = new QComboBox(page5);
    cmb_tax->setObjectName(QStringLiteral("cmb_tax"));
    // The words go in list order, because run uses the chosen index to pick the letter from
    // kNewTaxLetters.
    cmb_tax->addItems(kNewTaxWords);
    mm_tax = memo("mm_tax", kTaxPage, page5);
    const auto gauge = [page5](const char *name) {
        auto *g = new QProgressBar(page5);
        g->setObjectName(QLatin1String(name));
        // A range of 0 to 0 would make Qt show a busy bar, so an idle gauge gets 0 to 1 with the
        // value 0.
        g->setRange(0, 1);
        g->setValue(0);
        return g;
    };
    Gauge1 = gauge("Gauge1");
    Gauge2 = gauge("Gauge2");
    auto *taxRow = new QHBoxLayout;
    taxRow->addWidget(new QLabel(QStringLiteral("과세구분 :"), page5));
    taxRow->addWidget(cmb_tax);
    taxRow->addStretch(1);
    auto *l5 = new QVBoxLayout(page5);
    l5->addLayout(taxRow);
    l5->addWidget(mm_tax, 1);
    l5->addWidget(Gauge1);
    l5->addWidget(Gauge2);

    // The order gives the page indexes 0 to 4. The buttons treat the last index as the page that
    // starts the run.
    for (QWidget *page : {page1, page2, page3, page4, page5})
        cxPageControl1->addWidget(page);

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // With auto default off, Enter in a field does not move the wizard on or start the run by
        // accident.
        b->setAutoDefault(false);
        return b;
    };
    btn_before = button("btn_before", QStringLiteral("뒤로"));
    btn_upgrade = button("btn_upgrade", kNext);
    btn_ext = button("btn_ext", QStringLiteral("취소"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch(1);
    buttons->addWidget(btn_before);
    buttons->addWidget(btn_upgrade);
    buttons->addWidget(btn_ext);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 8);
    main->addWidget(pnl_title);
    main->addWidget(cxPageControl1, 1);
    main->addLayout(buttons);

    // Over the page, under the period button, until a period is chosen.
    publicDate1_f1 = new app::TPublicDate1_f(startdate, enddate, this);
    publicDate1_f1->setObjectName(QStringLiteral("publicDate1_f1"));

    connect(btn_before, &QPushButton::clicked, this, &TRecalcTax_f::btn_beforeClick);
    connect(btn_upgrade, &QPushButton::clicked, this, &TRecalcTax_f::btn_upgradeClick);
    connect(btn_ext, &QPushButton::clicked, this, &TRecalcTax_f::btn_extClick);
    connect(btn_date, &QPushButton::clicked, this, &TRecalcTax_f::btn_dateClick);
    connect(cxPageControl1, &QStackedWidget::currentChanged, this, &TRecalcTax_f::cxPageControl1Change);
    connect(cb_else, &QCheckBox::toggled, this, &TRecalcTax_f::cb_elsePropertiesEditValueChanged);
    // Only an edit of the tick column can change the count, so edits elsewhere are ignored.
    connect(prdGrid1TV1, &grid::Grid::valueEdited, this, [this](int, const QString &field) {
        if (field == fChoice)
            refreshCount();
    });
    // The grid flips the ticks by what it shows; the switch follows GridCheck instead.
    connect(prdGrid1TV1->bandHeader(), &grid::BandHeader::tickHeaderClicked, this,
            &TRecalcTax_f::prdGrid1TV1ColumnHeaderClick);
    resize(900, 600);
    // Comes last, because it uses the widgets made above and relies on the signals being
    // connected.
    FormCreate();
}

// Disconnects only when the connection was made, so a refused service gets no disconnect call.
TRecalcTax_f::~TRecalcTax_f()
{
    if (connected_)
        service_->SetDataDisConnect();
}

void TRecalcTax_f::FormCreate()
{
    setWindowTitle(QStringLiteral("과세 구분 변경"));
    btn_before->hide();
    cxPageControl1->setCurrentIndex(0);
    // Called by hand because the stack already shows page 0: setting the same index sends no
    // signal, and the buttons would keep their first state.
    cxPageControl1Change();
    cmb_tax->setCurrentIndex(0);
    // Both ends start as today, so an untouched period covers a single day.
    startdate->setDate(QDate::currentDate());
    enddate->setDate(QDate::currentDate());
    publicDate1_f1->hide();
    prdGrid1TV1->setReadOnly(false);
    prdGrid1TV1->setFilterRowVisible(true);
    prdGrid1TV1->setGroupByBoxVisible(false);
    prdGrid1TV1->setGroupingEnabled(false);

    connected_ = service_->SetDataConnect(QStringLiteral("FB"), QStringLiteral("localhost"),
                                          app::LoginItem.datalocation, app::LoginItem.customerID.trimmed());
    // The window stays open after a refusal, but with no products loaded. run tests the same flag
    // and will not start.
    if (!connected_) {
        QMessageBox::warning(this, applicationTitle(), kServiceRefused);
        refreshCount();
        return;
    }
    loadProductRows();
}

// Reads the products, turns each result row into a grid record and replaces the grid's rows in one
// step. A failed read shows its message and leaves the grid as it was.
void TRecalcTax_f::loadProductRows()
{
    db::RowSet read;
    try {
        read = loadProducts(dm_.FDConnection1, app::Settings(dm_.InfoData1));
    } catch (const db::DbError &e) {
        app::showReadFailure(this, QStringLiteral("품목을 읽지 못했습니다."), e);
        refreshCount();
        return;
    }
    const grid::GridModel &m = prdGrid1TV1->model();
    // The index is cast to an unsigned type, so a field that is missing from buildColumns would
    // become a huge index. Every field named below must exist there.
    const auto at = [&m](const QString &field) { return size_t(m.columnIndex(field)); };
    const size_t textColumns[] = {at(fCode), at(fPummyung), at(fGukuk), at(fDanwi), at(fTax)};
    const size_t groupColumns[] = {at(fPbcode), at(fPbname)};
    // The order here must follow the query: purchase price, the six selling prices, then the safe
    // stock, eight columns in all.
    std::vector<size_t> numbers{at(fInprice)};
    for (int i = 0; i < 6; ++i)
        numbers.push_back(at(outPriceField(i)));
    numbers.push_back(at(fSafesu));
    std::vector<grid::Record> rows;
    rows.reserve(size_t(read.rowCount()));
    for (int i = 0; i < read.rowCount(); ++i) {
        grid::Record r(size_t(m.columnCount()));
        r[at(fChoice)] = false;
        r[at(fNo)] = int(read.integer(i, 0));
        // Fills code, name, size, unit and tax letter from result columns 1 to 5, in the order of
        // textColumns.
        for (int c = 0; c < 5; ++c)
            r[textColumns[c]] = read.string(i, 1 + c);
        // A product without a group keeps an unset cell here, where reading the null as a number
        // would put a value into it.
        if (!read.isNull(i, 6))
            r[at(fPbno)] = int(read.integer(i, 6));
        r[groupColumns[0]] = read.string(i, 7);
        r[groupColumns[1]] = read.string(i, 8);
        // The offset 9 is the first price in the query: c = 0 reads pr_inprice from column 9 and c
        // = 7 reads pr_safesu from column 16.
        for (size_t c = 0; c < numbers.size(); ++c)
            r[numbers[c]] = read.real(i, 9 + int(c));
        r[at(fMemo)] = read.string(i, 17);
        rows.push_back(std::move(r));
    }
    prdGrid1TV1->setRows(std::move(rows));
    prdGrid1TV1->focusFirstShown();
    refreshCount();
}

// Counts the ticks again from the model rather than adding and subtracting, so edits, header
// clicks and the extra row all end in the same figure. With 3 of 120 rows ticked the label reads
// 3/120.
void TRecalcTax_f::refreshCount()
{
    select_count = int(prdGrid1TV1->model().tickedRecords(fChoice).size());
    lab_count->setText(text::formatValue(text::NumberFormat::format_0, select_count) + QLatin1Char('/')
                       + text::formatValue(text::NumberFormat::format_0, prdGrid1TV1->recordCount()));
}

// Follows each page change, whichever button caused it. With five pages, index 0 hides the back
// button and index 4 shows the start caption; the pages between have back and next.
void TRecalcTax_f::cxPageControl1Change()
{
    const int page = cxPageControl1->currentIndex();
    btn_before->setVisible(page > 0);
    btn_upgrade->setText(page == cxPageControl1->count() - 1 ? kStart : kNext);
}

void TRecalcTax_f::btn_beforeClick()
{
    if (cxPageControl1->currentIndex() > 0)
        cxPageControl1->setCurrentIndex(cxPageControl1->currentIndex() - 1);
}

void TRecalcTax_f::btn_upgradeClick()
{
    // The caption decides what a click does, so kStart may be set only where a click is meant to
    // run the change. The min keeps the index on the last page at most.
    if (btn_upgrade->text() != kStart) {
        cxPageControl1->setCurrentIndex(std::min(cxPageControl1->currentIndex() + 1, cxPageControl1->count() - 1));
        return;
    }
    run();
}

void TRecalcTax_f::btn_extClick()
{
    close();
}

void TRecalcTax_f::btn_dateClick()
{
    publicDate1_f1->openUnder(btn_date);
}

// Keeps one extra row with key 0 in step with the box. The row lies in the product grid, so run
// picks it up through the same tick as any product.
void TRecalcTax_f::cb_elsePropertiesEditValueChanged()
{
    grid::GridModel &m = prdGrid1TV1->model();
    if (cb_else->isChecked()) {
        // Looking for the row first keeps a second one from being added, which would count the
        // unregistered lines twice in the label.
        if (m.findRecord(fNo, 0) < 0) {
            grid::Record r(size_t(m.columnCount()));
            // Only the tick and the key are set; the other cells stay empty because no product
            // stands behind the row.
            r[size_t(m.columnIndex(fChoice))] = true;
            r[size_t(m.columnIndex(fNo))] = 0;
            m.appendRecord(std::move(r));
        }
    } else if (const int r = m.findRecord(fNo, 0); r >= 0) {
        // The row goes entirely instead of losing its tick, so the total in the label falls by one
        // again.
        m.removeRecord(r);
    }
    refreshCount();
}

void TRecalcTax_f::prdGrid1TV1ColumnHeaderClick()
{
    // Any value other than "N" turns into "N", so from "N" the clicks alternate between ticking
    // and clearing.
    GridCheck = GridCheck == QLatin1String("N") ? QStringLiteral("Y") : QStringLiteral("N");
    const bool all = GridCheck == QLatin1String("Y");
    prdGrid1TV1->setTickedFiltered(fChoice, all);
    // The caption is the header's own tick mark and has to be set along with the rows, or it would
    // show the state before the click.
    prdGrid1TV1->model().updateColumn(prdGrid1TV1->columnIndex(fChoice), [all](GridColumn &c) {
        c.caption = all ? kTickedCaption : kClearedCaption;
    });
    refreshCount();
}

// Gathers the input from the pages, hands it to runRecalc and shows the result. The call runs
// inside the click handler and returns only when the work is done or has failed.
void TRecalcTax_f::run()
{
    if (!connected_) {
        QMessageBox::warning(this, applicationTitle(), kServiceRefused);
        return;
    }
    RecalcRequest request;
    const grid::GridModel &m = prdGrid1TV1->model();
    // Every ticked row, those the filter row hides included, in the grid's order.
    for (int r : m.tickedRecords(fChoice))
        request.products.push_back(m.value(r, fNo).toInt());
    request.startDate = text::dateText(startdate->date());
    request.endDate = text::dateText(enddate->date());
    // Words and letters are parallel lists, so the index carries over: 0 gives "I" and 3 gives
    // "E".
    request.newTax = kNewTaxLetters.value(cmb_tax->currentIndex());
    // Makes a callback bound to one bar. The maximum is set before the value because a progress
    // bar ignores a value outside its range, and it is at least 1 so that a total of 0 does not
    // show a busy bar.
    const auto show = [](QProgressBar *gauge) {
        return [gauge](int done, int total) {
            gauge->setMaximum(std::max(total, 1));
            gauge->setValue(done);
        };
    };
    // The first bar follows the lines. The second is shared: it fills for the products and then
    // starts again for the headers, which come only after all lines are written.
    RecalcProgress progress{show(Gauge1), show(Gauge2), show(Gauge2)};
    try {
        runRecalc(dm_.FDConnection1, app::Settings(dm_.InfoData1), request, progress);
    } catch (const std::exception &) {
        // Nothing was written; the buttons stay so the run can be started again.
        QMessageBox::critical(this, applicationTitle(), kRecalcFailed);
        return;
    }
    // Blocks a second run from this window, and the cancel button now reads as close because there
    // is nothing left to cancel.
    btn_before->setEnabled(false);
    btn_upgrade->setEnabled(false);
    btn_ext->setText(QStringLiteral("닫기"));
}

} // namespace kovantu::taxchange
