/*
 * Runs a modal window that lists a period's goods headers, shows the goods lines of the clicked
 * one and issues statements for the ticked ones. An inquiry fills the upper grid with its rows
 * ticked; edits, filter and sort changes lead to one counting method that refreshes the totals.
 * Issuing asks for confirmation, copies the ticked header numbers and runs them in a loop that
 * processes window messages between deals. While that loop lasts, the running flag blocks a second
 * run, an inquiry and closing, and the cancel flag ends it before the next deal.
 */
#include "documents/statements/batchinvoicewindow.h"

#include "app/daterange.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/registerwindow.h"
#include "app/settings.h"
#include "app/styles.h"
#include "deals/entry/dealcompletion.h"
#include "deals/ledgers/balancewalk.h"
#include "deals/ledgers/ledgerview.h"
#include "deals/ledgers/periodmanagement.h"
#include "documents/statements/batchinvoice.h"
#include "documents/statements/ledgerissue.h"
#include "documents/statements/statementdispatch.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridhelpers.h"
#include "platform/grid/gridwidgets.h"
#include "platform/text/datetext.h"
#include "platform/text/numberformat.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::statements {
namespace {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

const QString kCaption = QStringLiteral("거래명세서 일괄 발급");
const QString kPreview = QStringLiteral("미리보기");
// Serves both as the combo's caption and as the text FormShow compares with the stored setting, so
// changing it also changes which stored value selects printing at once.
const QString kPrintAtOnce = QStringLiteral("바로인쇄");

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

GridColumn number(const QString &field, const QString &caption, int band, int width = 90)
{
    GridColumn c = column(field, caption, band, width, ColumnKind::Number);
    c.numberFormat = text::NumberFormat::format_0;
    return c;
}

// A hidden column carries a value the code needs but the user does not see: the header number that
// is issued, and the kind code that picks the colours. It cannot be brought back through
// customizing.
GridColumn hidden(const QString &field, int band)
{
    GridColumn c = column(field, {}, band, 60);
    c.visible = false;
    c.hiddenKey = true;
    c.customizable = false;
    return c;
}

// The values are indexes into the vector of listBands, so both must keep the same order. bHidden,
// for instance, is 4 and has to meet the fifth band, the one created invisible.
enum Band { bFirst, bCustomer, bEmployee, bIssue, bHidden };

std::vector<GridBand> listBands()
{
    return {GridBand({}, true, QStringLiteral("first")), GridBand(QStringLiteral("거래처")),
            GridBand(QStringLiteral("담당사원")), GridBand(QStringLiteral("발급정보")),
            GridBand(QStringLiteral("hidden"), false)};
}

// ac_inquierExecute fills its records by position in this order: 14 columns, 14 values. Adding or
// moving a column here means changing the record there in the same way, or values land under the
// wrong caption.
std::vector<GridColumn> listColumns()
{
    GridColumn choice = column(QStringLiteral("choice"), QStringLiteral("☑"), bFirst, 36, ColumnKind::Tick);
    choice.editable = true;
    choice.headerTick = true;
    return {number(QStringLiteral("rowno"), QStringLiteral("No"), bFirst, 40),
            choice,
            column(QStringLiteral("date"), QStringLiteral("거래일자"), bFirst, 80, ColumnKind::Date),
            column(QStringLiteral("gubun"), QStringLiteral("구분"), bFirst, 45),
            column(QStringLiteral("cucode"), QStringLiteral("코드"), bCustomer, 70),
            column(QStringLiteral("cunick"), QStringLiteral("거래처명"), bCustomer, 120),
            column(QStringLiteral("cuname"), QStringLiteral("상호"), bCustomer, 120),
            column(QStringLiteral("dacode"), QStringLiteral("코드"), bEmployee, 60),
            column(QStringLiteral("daname"), QStringLiteral("사원명"), bEmployee, 70),
            column(QStringLiteral("detail"), QStringLiteral("적요"), bIssue, 150),
            number(QStringLiteral("salesum"), QStringLiteral("거래액"), bIssue),
            column(QStringLiteral("memo"), QStringLiteral("메모"), bIssue, 130),
            hidden(QStringLiteral("no"), bHidden),
            hidden(QStringLiteral("gbcodefirst"), bHidden)};
}

// The order is that of the columns selected by batchInvoiceLines, which cxGrid1TV1CellClick copies
// one to one. The grid is made without bands, hence -1 for each column.
std::vector<GridColumn> lineColumns()
{
    return {column(QStringLiteral("code"), QStringLiteral("코드"), -1, 80),
            column(QStringLiteral("pummyung"), QStringLiteral("품명"), -1, 150),
            column(QStringLiteral("gukuk"), QStringLiteral("규격"), -1, 90),
            column(QStringLiteral("danwi"), QStringLiteral("단위"), -1, 50),
            number(QStringLiteral("salesu"), QStringLiteral("수량"), -1, 80),
            number(QStringLiteral("saledan"), QStringLiteral("단가"), -1, 80),
            number(QStringLiteral("salegum"), QStringLiteral("금액"), -1, 90),
            number(QStringLiteral("salevat"), QStringLiteral("세액"), -1, 80),
            number(QStringLiteral("salesum"), QStringLiteral("합계"), -1, 90)};
}

grid::CellStyle kindStyle(const QString &kind)
{
    // "구분" and "거래액" by kind: A, C, F, H blue; B, D, E, G red.
    const app::GridStyles styles;
    // Exactly one letter is expected. An empty or longer code gets the default style, and so does
    // a character outside Latin-1, which toLatin1 turns into 0 and neither list contains.
    if (kind.size() != 1)
        return {};
    const char k = kind.at(0).toLatin1();
    const app::GridStyle *s = QByteArrayView("ACFH").contains(k) ? &styles.BlueText
                            : QByteArrayView("BDEG").contains(k) ? &styles.RedText
                                                                 : nullptr;
    return s ? grid::CellStyle{s->background, s->text, s->bold} : grid::CellStyle{};
}

QString countText(double n)
{
    return text::formatValue(text::NumberFormat::format_0, n);
}

} // namespace

TBatchInvioce_f::TBatchInvioce_f(app::Tdbmdl_f &dm, const QDate &today, QWidget *parent)
    : QDialog(parent), dm_(dm), today_(today)
{
    setObjectName(QStringLiteral("TBatchInvioce_f"));
    FormCreate();
}

TBatchInvioce_f::~TBatchInvioce_f() = default;

// Builds the actions, widgets and connections once, from the constructor. Values that depend on
// the settings or on today's date are left to FormShow, which runs at the first show.
void TBatchInvioce_f::FormCreate()
{
    setWindowTitle(kCaption);
    resize(1000, 640);
    // Takes the member pointer by reference so that it can be set here. Adding the action to the
    // dialog is what lets its shortcuts work without a menu or toolbar.
    const auto make = [this](QAction *&a, const char *name, const QString &caption) {
        a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        addAction(a);
    };
    make(ac_prt, "ac_prt", QStringLiteral("발급"));
    make(ac_cnc, "ac_cnc", QStringLiteral("취소"));
    make(ac_ext, "ac_ext", QStringLiteral("닫기"));
    make(ac_inquier, "ac_inquier", QStringLiteral("조회"));
    ac_ext->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::Key_Escape)});
    ac_ext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(ac_prt, &QAction::triggered, this, &TBatchInvioce_f::ac_prtExecute);
    connect(ac_cnc, &QAction::triggered, this, &TBatchInvioce_f::ac_cncExecute);
    // Calls the base reject directly, so it needs the same running_ test as the override below.
    connect(ac_ext, &QAction::triggered, this, [this] {
        if (!running_)
            QDialog::reject();
    });
    connect(ac_inquier, &QAction::triggered, this, &TBatchInvioce_f::ac_inquierExecute);

    // Top bar: the title, "발급" (or "취소" in its place while a run lasts) and "닫기".
    auto *bar = new QHBoxLayout;
    auto *title = new QLabel(kCaption, this);
    title->setObjectName(QStringLiteral("lab_title"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    btn_print = app::actionButton(QStringLiteral("btn_print"), ac_prt, this);
    btn_cnc = app::actionButton(QStringLiteral("btn_cnc"), ac_cnc, this);
    btn_ext = app::actionButton(QStringLiteral("btn_ext"), ac_ext, this);
    bar->addWidget(title, 1);
    bar->addWidget(btn_print);
    bar->addWidget(btn_cnc);
    bar->addWidget(btn_ext);

    auto *inquiry = new QGroupBox(QStringLiteral("조회"), this);
    inquiry->setObjectName(QStringLiteral("grp_inquiry"));
    auto *il = new QHBoxLayout(inquiry);
    const auto dateEdit = [inquiry](const QString &name) {
        auto *e = new QDateEdit(inquiry);
        e->setObjectName(name);
        e->setDisplayFormat(text::kDateFormat);
        e->setCalendarPopup(true);
        return e;
    };
    startdate = dateEdit(QStringLiteral("startdate"));
    enddate = dateEdit(QStringLiteral("enddate"));
    btn_date = new QPushButton(QStringLiteral("…"), inquiry);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then open
    // the date popup.
    btn_date->setAutoDefault(false);
    btn_date->setFixedWidth(26);
    cmb_jong = new QComboBox(inquiry);
    cmb_jong->setObjectName(QStringLiteral("cmb_jong"));
    // The item order is a rule: ac_inquierExecute turns index 0 into All, 1 into Sale and 2 into
    // Purchase, and FormShow preselects index 1.
    cmb_jong->addItems({QStringLiteral("모두"), QStringLiteral("매출, 반품입고"), QStringLiteral("매입, 반품출고")});
    btn_view = app::actionButton(QStringLiteral("btn_view"), ac_inquier, inquiry);
    il->addWidget(startdate);
    il->addWidget(btn_date);
    il->addWidget(new QLabel(QStringLiteral("~"), inquiry));
    il->addWidget(enddate);
    il->addWidget(cmb_jong);
    il->addWidget(btn_view);

    auto *printing = new QGroupBox(QStringLiteral("인쇄"), this);
    printing->setObjectName(QStringLiteral("grp_print"));
    auto *pl = new QHBoxLayout(printing);
    cmb_preview = new QComboBox(printing);
    cmb_preview->setObjectName(QStringLiteral("cmb_preview"));
    // Index 1 means printing at once, both when FormShow preselects the item and when
    // ac_prtExecute reads it.
    cmb_preview->addItems({kPreview, kPrintAtOnce});
    pl->addWidget(cmb_preview);

    auto *groups = new QHBoxLayout;
    groups->addWidget(inquiry);
    groups->addWidget(printing);
    groups->addStretch(1);

    cxGrid1TV1 = grid::makeListGrid(listColumns(), listBands(), QStringLiteral("cxGrid1TV1"), this);
    cxGrid1TV1->setReadOnly(false); // the tick is the one editable cell
    // The colour comes from the hidden kind code, since the visible kind cell holds only the label
    // made from it. Only the kind and amount cells are coloured; for "A" both turn blue, for "B"
    // both red.
    cxGrid1TV1->model().setCellStyle([](const grid::GridModel &m, int row, int col) -> grid::CellStyle {
        const QString &field = m.column(col).field;
        if (field != QLatin1String("gubun") && field != QLatin1String("salesum"))
            return {};
        return kindStyle(m.value(row, QStringLiteral("gbcodefirst")).toString());
    });
    connect(cxGrid1TV1, &grid::Grid::recordClicked, this, &TBatchInvioce_f::cxGrid1TV1CellClick);
    // Totals cover only what the filter shows, so a filter change alters them just as a tick does.
    connect(cxGrid1TV1, &grid::Grid::valueEdited, this, [this] { Count(); });
    connect(cxGrid1TV1, &grid::Grid::filterChanged, this, [this] { Count(); });
    connect(cxGrid1TV1, &grid::Grid::sortChanged, this, [this] { Count(); });
    // The grid flips the ticks by what it shows; the header state decides instead.
    connect(cxGrid1TV1->bandHeader(), &grid::BandHeader::tickHeaderClicked, this, [this](int) { toggleAllTicks(); });

    lab_count = new QLabel(this);
    lab_count->setObjectName(QStringLiteral("lab_count"));
    lab_AmountSum = new QLabel(this);
    lab_AmountSum->setObjectName(QStringLiteral("lab_AmountSum"));
    // Reserves room for a twelve-digit amount, so the footer does not shift as the figures grow.
    for (QLabel *l : {lab_count, lab_AmountSum})
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")));
    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("선택 / 전체 :"), this));
    footer->addWidget(lab_count);
    footer->addSpacing(24);
    footer->addWidget(new QLabel(QStringLiteral("선택 거래액 :"), this));
    footer->addWidget(lab_AmountSum);
    footer->addStretch(1);
    auto *listPanel = new QWidget(this);
    auto *ll = new QVBoxLayout(listPanel);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(cxGrid1TV1, 1);
    ll->addLayout(footer);

    cxGrid2TV1 = grid::makeListGrid(lineColumns(), {}, QStringLiteral("cxGrid2TV1"), this);
    for (grid::Grid *g : {cxGrid1TV1, cxGrid2TV1})
        ledgers::fitColumnsToCaptions(g);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(listPanel);
    Splitter1->addWidget(cxGrid2TV1);
    // Neither pane can be dragged down to nothing. The stretch factors below give the list three
    // parts of the extra height and the goods lines one.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addLayout(bar);
    top->addLayout(groups);
    top->addWidget(Splitter1, 1);

    // The popup is a child of the dialog placed outside any layout, so it floats over the other
    // widgets and has to be positioned by hand. It works directly on the two date edits.
    PublicDate1_f1 = new app::TPublicDate1_f(startdate, enddate, this);
    PublicDate1_f1->setObjectName(QStringLiteral("PublicDate1_f1"));
    PublicDate1_f1->hide();
    connect(btn_date, &QPushButton::clicked, this, [this] {
        const QPoint at = btn_date->mapTo(this, QPoint(0, btn_date->height()));
        // Opens under the button but is pushed left to stay inside the dialog. In a dialog 1000
        // wide, a popup of 300 under a button at 800 goes to 700. If the popup is wider than the
        // dialog, the outer qMax holds it at 0.
        PublicDate1_f1->move(qMax(0, qMin(at.x(), width() - PublicDate1_f1->width())), at.y());
        PublicDate1_f1->OpenDate();
    });
    // These two calls touch the buttons, actions, grid and labels, so they have to come after all
    // of those exist.
    setRunning(false);
    Count();
}

void TBatchInvioce_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event can arrive more than once in a window's life. The flag keeps a later one from
    // resetting the dates and choices the user has made.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TBatchInvioce_f::FormShow()
{
    setWindowTitle(kCaption);
    setRunning(false);
    cmb_jong->setCurrentIndex(1); // "매출, 반품입고"
    startdate->setDate(today_);
    enddate->setDate(today_);

    const app::Settings settings(dm_.InfoData1);
    // The two layout families keep their print method under different setting keys. Any text other
    // than the print-at-once caption, an empty one included, selects the preview.
    const bool newLayout = app::isNewLayout(settings.statementLayout());
    const QString method = settings.text(newLayout ? QStringLiteral("ga_newmethod") : QStringLiteral("ga_preview"));
    cmb_preview->setCurrentIndex(method == kPrintAtOnce ? 1 : 0);

    // Applies a configured number of decimals to one column of the goods lines. A missing value or
    // one outside 0 to 3 leaves the format from lineColumns: 2 is applied, 4 is ignored.
    const auto decimals = [this](const QString &field, std::optional<int> places) {
        cxGrid2TV1->model().updateColumn(cxGrid2TV1->columnIndex(field), [places](GridColumn &c) {
            if (places && *places >= 0 && *places <= 3)
                c.numberFormat = text::decimalsFormat(QString::number(*places));
        });
    };
    decimals(QStringLiteral("salesu"), settings.quantityDecimals());
    decimals(QStringLiteral("saledan"), settings.priceDecimals());
    btn_view->setFocus();
}

// The one place that changes running_, so flag, actions and buttons stay in step. The actions must
// be disabled as well as the buttons hidden, because messages processed between deals can still
// deliver shortcuts and clicks.
void TBatchInvioce_f::setRunning(bool running)
{
    running_ = running;
    btn_print->setVisible(!running);
    btn_cnc->setVisible(running);
    ac_prt->setEnabled(!running);
    ac_cnc->setEnabled(running);
    ac_inquier->setEnabled(!running);
    ac_ext->setEnabled(!running);
}

void TBatchInvioce_f::reject()
{
    // Esc or the title bar's close while deals print would leave the run without its window.
    if (!running_)
        QDialog::reject();
}

void TBatchInvioce_f::ac_inquierExecute()
{
    BatchInvoiceFilter filter;
    filter.startdate = text::dateText(startdate->date());
    filter.enddate = text::dateText(enddate->date());
    // Any index other than 0 and 2 ends up as Sale, including -1 for no selection.
    filter.side = cmb_jong->currentIndex() == 0   ? BatchSide::All
                : cmb_jong->currentIndex() == 2 ? BatchSide::Purchase
                                                : BatchSide::Sale;
    // Only an exact "N" limits the list to the logged-in employee's deals; any other value leaves
    // the filter unset.
    if (dm_.employee(QStringLiteral("da_view")) == QLatin1String("N"))
        filter.onlyEmployee = dm_.EmployeeData1.integer(QStringLiteral("da_no"));
    // The old selection and its goods lines are dropped before the read, so they cannot remain
    // below a new list or after a failed one.
    SelectNO = 0;
    cxGrid2TV1->model().clear();
    db::RowSet rows;
    try {
        rows = batchInvoiceList(dm_.FDConnection1, filter);
    } catch (const db::DbError &e) {
        // A failed read leaves an empty list with zero totals, not the rows of the previous
        // inquiry under changed dates.
        cxGrid1TV1->model().clear();
        Count();
        app::showReadFailure(this, QStringLiteral("거래 목록을 읽지 못했습니다."), e);
        return;
    }
    std::vector<grid::Record> records;
    records.reserve(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString kind = rows.string(r, 5);
        // Follows the order of listColumns, while the numbers are positions in the select of
        // batchInvoiceList: 0 is the date, 7 to 9 the customer, 11 and 12 the employee. The second
        // value, true, is the tick, so each row starts selected.
        records.push_back({r + 1, true, rows.string(r, 0), ledgers::kindLabel(kind), rows.string(r, 7),
                           rows.string(r, 8), rows.string(r, 9), rows.string(r, 11), rows.string(r, 12),
                           rows.string(r, 2), rows.real(r, 3), rows.string(r, 4), int(rows.integer(r, 1)), kind});
    }
    cxGrid1TV1->setRows(std::move(records));
    Count();
}

void TBatchInvioce_f::Count()
{
    int shown = 0;
    int ticked = 0;
    double amount = 0;
    // A ticked row hidden by the filter counts neither as shown nor as ticked. With ten ticked
    // rows of which the filter shows four, one of them then unticked, the label reads 3/4 and the
    // amount adds up three rows.
    for (int r : cxGrid1TV1->filteredRecords()) {
        ++shown;
        if (cxGrid1TV1->model().isTicked(r, QStringLiteral("choice"))) {
            ++ticked;
            amount += cxGrid1TV1->value(r, QStringLiteral("salesum")).toDouble();
        }
    }
    SelectedCount = ticked;
    lab_count->setText(countText(ticked) + QLatin1Char('/') + countText(shown));
    lab_AmountSum->setText(countText(amount));
}

void TBatchInvioce_f::cxGrid1TV1CellClick(int record)
{
    // An index outside the records is ignored, leaving SelectNO and the goods lines as they were.
    if (record < 0 || record >= cxGrid1TV1->recordCount())
        return;
    SelectNO = cxGrid1TV1->value(record, QStringLiteral("no")).toInt();
    try {
        const db::RowSet lines = batchInvoiceLines(dm_.FDConnection1, SelectNO);
        std::vector<grid::Record> records;
        records.reserve(size_t(lines.rowCount()));
        for (int r = 0; r < lines.rowCount(); ++r)
            records.push_back({lines.string(r, 0), lines.string(r, 1), lines.string(r, 2), lines.string(r, 3),
                               lines.real(r, 4), lines.real(r, 5), lines.real(r, 6), lines.real(r, 7),
                               lines.real(r, 8)});
        cxGrid2TV1->setRows(std::move(records));
    } catch (const db::DbError &e) {
        // Empties the lower grid, as the lines of the row clicked before would otherwise appear to
        // belong to this one. SelectNO already holds the new row's number.
        cxGrid2TV1->model().clear();
        app::showReadFailure(this, QStringLiteral("선택한 거래의 품목을 읽지 못했습니다."), e);
    }
}

void TBatchInvioce_f::toggleAllTicks()
{
    // The state is the reverse of the ticks. It starts as "N" with the ticked box shown; the first
    // click makes it "Y", so set is true, the ticks are cleared and the caption becomes the empty
    // box. The second click goes back to "N" and ticks again.
    GridCheck = GridCheck == QLatin1String("N") ? QStringLiteral("Y") : QStringLiteral("N");
    const bool set = GridCheck == QLatin1String("Y");
    // Set: every row unticked and the empty box shown; clear: every row ticked.
    cxGrid1TV1->setTickedFiltered(QStringLiteral("choice"), !set);
    cxGrid1TV1->model().updateColumn(cxGrid1TV1->columnIndex(QStringLiteral("choice")), [set](GridColumn &c) {
        c.caption = set ? QStringLiteral("☐") : QStringLiteral("☑");
    });
    Count();
}

void TBatchInvioce_f::ac_cncExecute()
{
    // Only raises the flag; the deal in progress is finished first. The run sees the flag through
    // its stopped hook before it starts the next deal.
    bm_exit = true;
}

void TBatchInvioce_f::ac_prtExecute()
{
    if (running_)
        return;
    // Refreshes SelectedCount, which the question below quotes, from the rows as they stand now.
    Count();
    const app::Settings settings(dm_.InfoData1);
    // The run makes the same check, but doing it here tells the user before the question is asked,
    // and as information instead of an error.
    if (!statementLayoutPrints(settings.statementLayout())) {
        QMessageBox::information(this, app::applicationTitle(), app::kStatementLayoutUnknown);
        return;
    }
    const bool print = cmb_preview->currentIndex() == 1;
    const QString question =
        print ? countText(SelectedCount) + QStringLiteral("건의 거래명세서를 바로 인쇄(발급) 하도록 선택하였습니다.\n\n"
                                                          "지금 인쇄를 시작 하시겠습니까?")
              : countText(SelectedCount) + QStringLiteral("건의 거래명세서를 미리보기 후 인쇄(발급) 하도록 선택하였습니다.\n\n"
                                                          "지금 미리보기 후 인쇄를 시작 하시겠습니까?");
    QMessageBox box(QMessageBox::Information, app::applicationTitle(), question, QMessageBox::Yes | QMessageBox::No,
                    this);
    if (box.exec() != QMessageBox::Yes)
        return;

    // Only the ticked rows the filter shows, in the order the list shows them.
    std::vector<int> headers;
    // The numbers are copied before the run begins. The grid still receives clicks while messages
    // are processed, and a tick or filter changed then does not affect which deals are issued.
    // With nothing ticked the list is empty and the run issues nothing.
    for (int r : cxGrid1TV1->filteredRecords())
        if (cxGrid1TV1->model().isTicked(r, QStringLiteral("choice")))
            headers.push_back(cxGrid1TV1->value(r, QStringLiteral("no")).toInt());

    // Must be cleared before the run, or the flag left by an earlier cancelled one would stop this
    // one before its first deal.
    bm_exit = false;
    setRunning(true);
    BatchRunHooks hooks;
    hooks.starting = [this](int header) { SelectNO = header; };
    // The run blocks the event loop, so without this call a click on the cancel button would not
    // arrive until the end.
    hooks.between = [] { QApplication::processEvents(); };
    hooks.stopped = [this] { return bm_exit; };
    try {
        runBatchIssue(dm_.FDConnection1, settings, headers,
                      print ? app::PrintMethod::PrintAtOnce : app::PrintMethod::Preview, this, hooks);
    } catch (const UserError &e) {
        // The window returns to its normal state before the message box opens. The deals issued
        // before the failing one stay issued.
        setRunning(false);
        QMessageBox::critical(this, app::applicationTitle(), e.message());
        return;
    }
    setRunning(false);
}

// Checks the right first, so without it no window is built. The window lives on the stack and exec
// blocks until it closes, so dm has to stay valid only for the length of this call.
void openBatchInvoice(ledgers::LedgerView &ledger, app::Tdbmdl_f &dm)
{
    QWidget *owner = ledger.ledgerWidget();
    if (!statementRightGranted(dm, owner))
        return;
    // The computer's own date is the fallback. The main window's nowdate takes precedence when
    // that window exists and the value is valid, and FormShow puts the result into both date
    // edits.
    QDate today = QDate::currentDate();
    if (app::Tmain_f *m = app::programMainWindow(); m && m->nowdate.isValid())
        today = m->nowdate.date();
    // The ledger is not reloaded afterwards: its marks show the issue at its next refresh.
    TBatchInvioce_f window(dm, today, app::dialogOwner(owner));
    window.exec();
}

} // namespace kovantu::statements
