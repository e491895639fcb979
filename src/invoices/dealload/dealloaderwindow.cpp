/*
 * Lets the user pick a customer's deal lines and carry them into the invoice window that asked for
 * them. The constructor finds that window through a global caller tag, builds the controls and
 * takes over its customer name and tax class. An inquiry then fills the grid with one read, and
 * from there the grid model holds the working state: ticks change it, and both the totals and the
 * transfer read it back. The transfer goes one way for paper windows, whose boxes are set
 * directly, and another for electronic ones, which receive named values. A refusal leaves this
 * dialog open with nothing written.
 */
#include "invoices/dealload/dealloaderwindow.h"

#include "app/amountbox.h"
#include "app/datehelpers.h"
#include "app/daterange.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/picking.h"
#include "app/settings.h"
#include "invoices/paper/invoiceamounts.h"
#include "invoices/paper/paperform.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"
#include "platform/text/numberformat.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::invoices {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

const QString F_CHOICE = QStringLiteral("cxGrid1TV1CHOICE");
const QString F_DATE = QStringLiteral("cxGrid1TV1DATE");
const QString F_CODE = QStringLiteral("cxGrid1TV1CODE");
const QString F_PUMMYUNG = QStringLiteral("cxGrid1TV1PUMMYUNG");
const QString F_GUKUK = QStringLiteral("cxGrid1TV1GUKUK");
const QString F_TAX = QStringLiteral("cxGrid1TV1과세구분");
const QString F_SU = QStringLiteral("cxGrid1TV1SU");
const QString F_DAN = QStringLiteral("cxGrid1TV1DAN");
const QString F_GUM = QStringLiteral("cxGrid1TV1GUM");
const QString F_VAT = QStringLiteral("cxGrid1TV1VAT");
const QString F_SUM = QStringLiteral("cxGrid1TV1SUM");
const QString F_DNO = QStringLiteral("cxGrid1TV1DNO");
const QString F_ISSUED = QStringLiteral("cxGrid1TV1ISSUED");

// The two images of the main window's check list, by the header's tag.
const QString kGlyphs[] = {QStringLiteral("☑"), QStringLiteral("☐")};
const QString kNoData = QStringLiteral("<화면에 표시할 데이터가 없습니다.>");

// Cells take the focus only in a tick column unless the caller changes that afterwards, and
// numbers start without decimals until setDecimals applies the settings.
GridColumn column(const QString &field, const QString &caption, int width, ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.focusable = kind == ColumnKind::Tick;
    if (kind == ColumnKind::Number)
        c.numberFormat = text::NumberFormat::format_0;
    return c;
}

std::vector<GridColumn> lineColumns()
{
    GridColumn choice = column(F_CHOICE, kGlyphs[0], 30, ColumnKind::Tick);
    choice.editable = true;
    choice.headerTick = true;
    GridColumn tax = column(F_TAX, QStringLiteral("과세구분"), 60);
    tax.editable = true;
    tax.focusable = true;
    // The deal key has to be in the grid, though hidden, because lines() reads it back from there
    // for the tax list.
    GridColumn dno = column(F_DNO, F_DNO, 0);
    dno.visible = false;
    dno.hiddenKey = true;
    dno.customizable = false;
    // This order must match readColumns entry by entry: those entries carry no field name, so a
    // column moved in one list alone would show another column's values.
    return {choice,
            column(F_ISSUED, QStringLiteral("발행"), 40),
            column(F_DATE, QStringLiteral("거래일자"), 80),
            column(F_CODE, QStringLiteral("코드"), 70),
            column(F_PUMMYUNG, QStringLiteral("품명"), 120),
            column(F_GUKUK, QStringLiteral("규격"), 80),
            tax,
            column(F_SU, QStringLiteral("수량"), 70, ColumnKind::Number),
            column(F_DAN, QStringLiteral("단가"), 80, ColumnKind::Number),
            column(F_GUM, QStringLiteral("공급가액"), 90, ColumnKind::Number),
            column(F_VAT, QStringLiteral("세액"), 80, ColumnKind::Number),
            column(F_SUM, QStringLiteral("합계"), 90, ColumnKind::Number),
            dno};
}

void setDecimals(grid::Grid *g, const QString &field, std::optional<int> decimals)
{
    static const text::NumberFormat formats[] = {text::NumberFormat::format_0, text::NumberFormat::format_1,
                                                 text::NumberFormat::format_2, text::NumberFormat::format_3};
    // The check also guards the array index. No setting, or one outside 0 to 3, keeps the column's
    // format without decimals; 2 picks format_2.
    if (decimals && *decimals >= 0 && *decimals <= 3)
        g->model().updateColumn(g->columnIndex(field), [&](GridColumn &c) { c.numberFormat = formats[*decimals]; });
}

// The read's rows as the grid's columns, ticked unless their deal was invoiced already; cells
// become values only when shown.
std::vector<grid::ReadColumn> readColumns()
{
    // A read column either names a column of the row set or, with -1, gives a function that works
    // out the cell from the row.
    const auto asRead = [](int c) { return grid::ReadColumn{c, {}}; };
    // Hands the amounts over as doubles, which is how lines() and SumTickedLines() take them out
    // again.
    const auto real = [](int c) {
        return grid::ReadColumn{-1, [c](const db::RowSet &r, int row) { return QVariant(r.real(row, c)); }};
    };
    // Same order as lineColumns: tick, issued mark, date and so on to the deal key. The tick and
    // the mark both come from lineIssued, so a line shown as issued is one that starts unticked.
    return {grid::ReadColumn{-1, [](const db::RowSet &r, int row) { return QVariant(!lineIssued(r, row)); }},
            grid::ReadColumn{-1, [](const db::RowSet &r, int row) { return QVariant(lineIssued(r, row) ? kIssuedMark : QString()); }},
            grid::ReadColumn{-1, [](const db::RowSet &r, int row) { return QVariant(r.text(row, ColDate).left(10).toString()); }},
            asRead(ColCode),
            asRead(ColPummyung),
            asRead(ColGukuk),
            grid::ReadColumn{-1, [](const db::RowSet &r, int row) { return QVariant(taxTypeText(r.text(row, ColVatType))); }},
            real(ColSu),
            real(ColDan),
            real(ColGum),
            real(ColVat),
            real(ColSum),
            grid::ReadColumn{-1, [](const db::RowSet &r, int row) { return QVariant(int(r.integer(row, ColDno))); }}};
}

// A display box: read-only, without arrows, and at least as wide as an amount needs in its font.
app::AmountBox *amountBox(QWidget *parent, const QString &name)
{
    auto *e = new app::AmountBox(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    e->setMinimumWidth(app::amountTextWidth(e->font()));
    e->setValue(0);
    return e;
}

void inform(QWidget *owner, const QString &text)
{
    QMessageBox::information(owner, app::applicationTitle(), text);
}

} // namespace

// The caller tag is global and is read once, here, so an opener must set it before creating the
// window. A tag that is not known gives None, and the transfer then just closes the dialog.
Tmcfind_f::Tmcfind_f(app::Tdbmdl_f &dm, const QDate &nowdate, QWidget *parent)
    : QDialog(parent), dm_(dm), callerKind_(loadCallerOf(app::callerTags.DealLoadCaller))
{
    setObjectName(QStringLiteral("Tmcfind_f"));
    // The result can be null, so the methods that use the caller check for it.
    caller_ = app::pickWindow(callerClassName(callerKind_));
    // Must come before the rest of the constructor, which writes into the widgets created there.
    build();

    // Opening.
    setWindowTitle(lab_title->text());
    const app::Settings settings(dm_.InfoData1);
    // Works because the enum values 0 and 1 are the positions of the two combo items; reordering
    // either one would show the wrong mode.
    cmb_etc->setCurrentIndex(int(listingModeOf(settings.text(QStringLiteral("se_bring")))));
    // Noted so that choosing the mode already in force does not bring up the question to save it.
    Oldetc = cmb_etc->currentIndex();
    // The period starts as the month so far: opened on 2024-03-15, it runs from 2024-03-01 to
    // 2024-03-15.
    startdate->setDate(app::dateBeginOfMonth(nowdate));
    enddate->setDate(nowdate);
    if (QWidget *c = caller()) {
        const auto *kindB = c->findChild<QRadioButton *>(QStringLiteral("rdo_kind_b"));
        // A window without this radio button counts as not zero-rated; for the bills the answer
        // makes no difference.
        data_kind = dataKindFor(callerKind_, kindB && kindB->isChecked());
        // The two families of windows keep the customer's name in differently named boxes. If the
        // box is not found, the name here stays empty.
        const QString nameBox = isElectronic(callerKind_) ? QStringLiteral("ced_Rconame") : QStringLiteral("edt_name");
        if (const auto *name = c->findChild<QLineEdit *>(nameBox))
            edt_customer->setText(name->text());
    }
    edt_taxtype->setText(taxClassCaption(data_kind));
    setDecimals(cxGrid1TV1, F_SU, settings.quantityDecimals());
    setDecimals(cxGrid1TV1, F_DAN, settings.priceDecimals());
    // On the still empty grid this sets the amounts to 0 and replaces the label's "Count" with
    // "0/0".
    SumTickedLines();
}

Tmcfind_f::~Tmcfind_f() = default;

void Tmcfind_f::build()
{
    setModal(true);
    // Replaces the flags as a whole, so the title bar offers closing but no minimise or maximise
    // button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *root = new QVBoxLayout(this);

    ac_ext = new QAction(QStringLiteral("닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    ac_view = new QAction(QStringLiteral("조회"), this);
    ac_view->setObjectName(QStringLiteral("ac_view"));
    ac_taxhand = new QAction(QStringLiteral("[세금]계산서에 반영"), this);
    ac_taxhand->setObjectName(QStringLiteral("ac_taxhand"));
    const auto button = [this](const QString &name, QAction *a, QWidget *parent) {
        auto *b = new QPushButton(a->text(), parent);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default, so without this Enter in a date box could set
        // off an inquiry or a transfer.
        b->setAutoDefault(false);
        // Goes through the action, so a click and any other trigger of it run the same slot.
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        return b;
    };

    auto *top = new QHBoxLayout;
    lab_title = new QLabel(QStringLiteral("거래 불러오기"), this);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont tf = lab_title->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    lab_title->setFont(tf);
    top->addWidget(lab_title);
    top->addStretch();
    btn_ext = button(QStringLiteral("btn_ext"), ac_ext, this);
    top->addWidget(btn_ext);
    root->addLayout(top);

    auto *criteria = new QHBoxLayout;
    const auto group = [this](const QString &title, QWidget *w) {
        auto *g = new QGroupBox(title, this);
        (new QHBoxLayout(g))->addWidget(w);
        return g;
    };
    edt_customer = new QLineEdit(this);
    edt_customer->setObjectName(QStringLiteral("edt_customer"));
    edt_customer->setReadOnly(true);
    edt_taxtype = new QLineEdit(this);
    edt_taxtype->setObjectName(QStringLiteral("edt_taxtype"));
    edt_taxtype->setReadOnly(true);
    criteria->addWidget(group(QStringLiteral("거래처"), edt_customer), 3);
    criteria->addWidget(group(QStringLiteral("과세 구분"), edt_taxtype), 2);
    auto *period = new QGroupBox(QStringLiteral("기간"), this);
    auto *pl = new QHBoxLayout(period);
    startdate = new QDateEdit(period);
    startdate->setObjectName(QStringLiteral("startdate"));
    enddate = new QDateEdit(period);
    enddate->setObjectName(QStringLiteral("enddate"));
    for (QDateEdit *e : {startdate, enddate}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    btn_date = new QPushButton(QStringLiteral("..."), period);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    btn_date->setAutoDefault(false);
    btn_date->setFixedWidth(28);
    pl->addWidget(startdate);
    pl->addWidget(btn_date);
    pl->addWidget(new QLabel(QStringLiteral("~"), period));
    pl->addWidget(enddate);
    criteria->addWidget(period, 4);
    btn_view = button(QStringLiteral("btn_view"), ac_view, this);
    criteria->addWidget(btn_view, 0, Qt::AlignBottom);
    root->addLayout(criteria);

    cxGrid1TV1 = new grid::Grid(lineColumns(), {}, this);
    cxGrid1TV1->setObjectName(QStringLiteral("cxGrid1TV1"));
    cxGrid1TV1->view()->setObjectName(QStringLiteral("cxGrid1TV1"));
    // With sorting, filtering and grouping off, the lines stay in the order of the select and no
    // ticked line can be hidden from the user while it still counts.
    cxGrid1TV1->setSortingEnabled(false);
    cxGrid1TV1->setFilteringEnabled(false);
    cxGrid1TV1->setGroupingEnabled(false);
    cxGrid1TV1->setGroupByBoxVisible(false);
    cxGrid1TV1->setFilterRowVisible(false);
    cxGrid1TV1->setFooterVisible(false);
    // Needed for the tick cells to be editable; the other columns are held back by their own
    // settings.
    cxGrid1TV1->setReadOnly(false);
    // Greys the lines of deals already invoiced. The cell text is compared with the same constant
    // that readColumns writes, so the mark can be reworded in one place.
    cxGrid1TV1->model().setRowStyle([](const grid::GridModel &m, int row) {
        grid::CellStyle style;
        if (m.value(row, m.columnIndex(F_ISSUED)).toString() == kIssuedMark)
            style.foreground = QColor(0x80, 0x80, 0x80);
        return style;
    });
    // The tax column can be edited too, but it adds nothing to the totals, so only a changed tick
    // sums again.
    connect(cxGrid1TV1, &grid::Grid::valueEdited, this, [this](int, const QString &field) {
        if (field == F_CHOICE)
            SumTickedLines();
    });
    // The grid ticks the rows by its own rule first; the header's tag then decides.
    QObject::connect(cxGrid1TV1->header(), SIGNAL(tickHeaderClicked(int)), this, SLOT(SetAllTicks()));
    // The string form of connect is matched at run time: after renaming the signal or the slot it
    // still compiles and merely warns when the window is built.
    QObject::connect(cxGrid1TV1->header(), SIGNAL(sortClicked(int, Qt::KeyboardModifiers)), this,
                     SLOT(SumTickedLines()));
    // Lies on the viewport, over the area of the rows, and lets the mouse through so that it does
    // not swallow clicks.
    auto *noData = new QLabel(kNoData, cxGrid1TV1->view()->viewport());
    noData->setObjectName(QStringLiteral("lab_nodata"));
    noData->setStyleSheet(QStringLiteral("color: #707070; background: transparent"));
    noData->setAttribute(Qt::WA_TransparentForMouseEvents);
    noData->move(10, 10);
    noData->adjustSize();
    const auto showNoData = [this, noData] { noData->setVisible(cxGrid1TV1->recordCount() == 0); };
    // The label is the context object, so the connection ends with it and the lambda cannot touch
    // a deleted label.
    connect(&cxGrid1TV1->model(), &QAbstractItemModel::modelReset, noData, showNoData);
    root->addWidget(cxGrid1TV1, 1);

    auto *totals = new QHBoxLayout;
    lab_count = new QLabel(QStringLiteral("Count"), this);
    lab_count->setObjectName(QStringLiteral("lab_count"));
    totals->addWidget(lab_count);
    totals->addStretch();
    ced_sumgum = amountBox(this, QStringLiteral("ced_sumgum"));
    ced_sumvat = amountBox(this, QStringLiteral("ced_sumvat"));
    ced_sum = amountBox(this, QStringLiteral("ced_sum"));
    // The captions are plain UTF-8 literals inside the pairs, hence fromUtf8 when the labels are
    // made.
    for (auto [caption, box] : {std::pair{"공급가액계", ced_sumgum}, std::pair{"세액계", ced_sumvat},
                                std::pair{"합계액계", ced_sum}}) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this));
        totals->addWidget(box);
    }
    root->addLayout(totals);

    auto *bottom = new QHBoxLayout;
    cmb_etc = new QComboBox(this);
    cmb_etc->setObjectName(QStringLiteral("cmb_etc"));
    // Position 0 is Summary and 1 is List; the constructor, listingMode() and cmb_etcCloseUp() all
    // rely on this order.
    cmb_etc->addItems({QStringLiteral("일괄 \".. 외\"로  "), QStringLiteral("List 그대로 ")});
    bottom->addWidget(group(QStringLiteral("거래 목록"), cmb_etc));
    bottom->addStretch();
    btn_texhand = button(QStringLiteral("btn_texhand"), ac_taxhand, this);
    bottom->addWidget(btn_texhand, 0, Qt::AlignBottom);
    root->addLayout(bottom);

    PublicDate1_f1 = new app::TPublicDate1_f(startdate, enddate, this);
    PublicDate1_f1->setObjectName(QStringLiteral("PublicDate1_f1"));
    PublicDate1_f1->hide();
    connect(btn_date, &QPushButton::clicked, this, [this] {
        const QPoint at = btn_date->mapTo(this, QPoint(0, btn_date->height()));
        // Keeps the period panel inside the window: at a width of 932, a panel 300 wide under a
        // button at x 700 moves back to 632. If the panel is wider than the window, the lower
        // bound puts it at 0.
        PublicDate1_f1->move(qMax(0, qMin(at.x(), width() - PublicDate1_f1->width())), at.y());
        PublicDate1_f1->OpenDate();
        // Brings the panel in front of the grid and the other child widgets it overlaps.
        PublicDate1_f1->raise();
    });

    connect(ac_view, &QAction::triggered, this, &Tmcfind_f::ac_viewExecute);
    connect(ac_taxhand, &QAction::triggered, this, &Tmcfind_f::ac_taxhandExecute);
    connect(ac_ext, &QAction::triggered, this, &QDialog::reject);
    // activated reports the user's choices alone, so setting the index in the constructor asks
    // nothing. It also fires when the current item is picked again, which cmb_etcCloseUp filters
    // out.
    connect(cmb_etc, &QComboBox::activated, this, &Tmcfind_f::cmb_etcCloseUp);
    resize(932, 432);
}

QWidget *Tmcfind_f::caller() const
{
    return caller_.data();
}

// A paper window is asked through its class, other callers through the Qt property "cu_no". A
// missing caller or property gives 0, which the query takes as the lines stored without a
// customer.
int Tmcfind_f::callerCustomer() const
{
    if (auto *paper = qobject_cast<PaperInvoiceForm *>(caller()))
        return paper->cu_no;
    return caller() ? caller()->property("cu_no").toInt() : 0;
}

// The combo position is used as the query's side directly: 0 sales, 1 purchases. Without the box,
// or with nothing selected in it, -1 leaves both sides in.
int Tmcfind_f::callerSide() const
{
    const auto *side = caller() ? caller()->findChild<QComboBox *>(QStringLiteral("cmb_gubun")) : nullptr;
    return side ? side->currentIndex() : -1;
}

QDate Tmcfind_f::callerWritingDate() const
{
    const auto *date = caller() ? caller()->findChild<QDateEdit *>(QStringLiteral("dte_date")) : nullptr;
    // Without the box the date is invalid and its month is 0, so ticked lines with an ordinary
    // date all count as being of another month.
    return date ? date->date() : QDate();
}

ListingMode Tmcfind_f::listingMode() const
{
    return cmb_etc->currentIndex() == 0 ? ListingMode::Summary : ListingMode::List;
}

void Tmcfind_f::ac_viewExecute()
{
    DealLineQuery q;
    q.startdate = startdate->date().toString(QStringLiteral("yyyy-MM-dd"));
    q.enddate = enddate->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Customer and side are asked for again at each inquiry, while the tax class stays the one
    // found at opening.
    q.cu_no = callerCustomer();
    q.dataKind = data_kind;
    q.side = callerSide();
    std::shared_ptr<const db::RowSet> rows;
    try {
        rows = QueryDealLines(dm_.FDConnection1, q);
    } catch (const std::exception &e) {
        QMessageBox::critical(this, app::applicationTitle(), QString::fromUtf8(e.what()));
        // The grid is not touched yet, so after a failed read the earlier lines, their ticks and
        // their totals remain.
        return;
    }
    // Replaces the earlier rows, and with them the user's ticks. The row set is handed over
    // because the cells are read from it when they are shown.
    cxGrid1TV1->model().fillFrom(std::move(rows), readColumns());
    SumTickedLines();
}

// Rebuilds the deal lines from the grid and not from the read, so the user's ticks and an edited
// tax type are included. Unticked lines are returned as well; the transfer functions skip them
// themselves.
std::vector<DealLine> Tmcfind_f::lines() const
{
    const grid::GridModel &m = cxGrid1TV1->model();
    // Looked up by field once, before the loop, so the positions hold wherever the columns stand.
    const int choice = m.columnIndex(F_CHOICE), date = m.columnIndex(F_DATE), code = m.columnIndex(F_CODE),
              product = m.columnIndex(F_PUMMYUNG), gukuk = m.columnIndex(F_GUKUK), tax = m.columnIndex(F_TAX),
              su = m.columnIndex(F_SU), dan = m.columnIndex(F_DAN), gum = m.columnIndex(F_GUM),
              vat = m.columnIndex(F_VAT), sum = m.columnIndex(F_SUM), dno = m.columnIndex(F_DNO),
              issued = m.columnIndex(F_ISSUED);
    std::vector<DealLine> out;
    out.reserve(size_t(m.recordCount()));
    for (int r = 0; r < m.recordCount(); ++r) {
        DealLine l;
        l.ticked = m.value(r, choice).toBool();
        l.issued = m.value(r, issued).toString() == kIssuedMark;
        l.date = m.value(r, date).toString();
        l.code = m.value(r, code).toString();
        l.product = m.value(r, product).toString();
        l.gukuk = m.value(r, gukuk).toString();
        l.taxType = m.value(r, tax).toString();
        l.su = m.value(r, su).toDouble();
        l.dan = m.value(r, dan).toDouble();
        l.gum = m.value(r, gum).toDouble();
        l.vat = m.value(r, vat).toDouble();
        l.sum = m.value(r, sum).toDouble();
        l.dno = m.value(r, dno).toInt();
        out.push_back(std::move(l));
    }
    return out;
}

void Tmcfind_f::SumTickedLines()
{
    const grid::GridModel &m = cxGrid1TV1->model();
    const int choice = m.columnIndex(F_CHOICE), gum = m.columnIndex(F_GUM), vat = m.columnIndex(F_VAT),
              sum = m.columnIndex(F_SUM);
    // One entry per row, unticked ones too, since the size of this vector becomes the second
    // number of the count label.
    std::vector<DealLine> amounts(size_t(m.recordCount()));
    for (int r = 0; r < m.recordCount(); ++r) {
        DealLine &l = amounts[size_t(r)];
        // Must be set for every row: a DealLine starts out ticked, so a skipped row would be
        // counted with amounts of 0.
        l.ticked = m.value(r, choice).toBool();
        if (!l.ticked)
            continue;
        l.gum = m.value(r, gum).toDouble();
        l.vat = m.value(r, vat).toDouble();
        l.sum = m.value(r, sum).toDouble();
    }
    // The qualifier is needed because the member of the same name hides the free function.
    const TickedTotals t = invoices::SumTickedLines(amounts);
    CountSelect = t.ticked;
    ced_sumgum->setValue(t.gum);
    ced_sumvat->setValue(t.vat);
    ced_sum->setValue(t.sum);
    lab_count->setText(t.countText());
}

void Tmcfind_f::SetAllTicks()
{
    // Flips between 0 and 1, where 0 stands for the ticked glyph and 1 for the empty one. From 0,
    // a click shows the empty box and clears the ticks; the next one sets them again.
    tickTag_ = 1 - tickTag_;
    cxGrid1TV1->model().updateColumn(cxGrid1TV1->columnIndex(F_CHOICE),
                                     [this](GridColumn &c) { c.caption = kGlyphs[tickTag_]; });
    // Makes no exception for issued lines: ticking through the header includes the deals that
    // started unticked.
    cxGrid1TV1->setTickedFiltered(F_CHOICE, tickTag_ == 0);
    SumTickedLines();
}

void Tmcfind_f::cmb_etcCloseUp(int index)
{
    if (index == Oldetc)
        return;
    // Stored before the question, so a No is not asked again for the same choice. The answer
    // decides only about saving: listingMode() reads the combo, so the new mode governs this
    // window either way.
    Oldetc = index;
    if (QMessageBox::question(this, app::applicationTitle(), kListingModeQuestion, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!saveListingMode(dm_.FDConnection1, index == 0 ? ListingMode::Summary : ListingMode::List)) {
        // The choice still governs this window.
        inform(this, kSettingNotSaved);
        return;
    }
    dm_.InfoSetting();
}

// Sends the ticked lines down the path of the caller's kind. With no caller kind there is nowhere
// to write, and the dialog just closes.
void Tmcfind_f::ac_taxhandExecute()
{
    if (isElectronic(callerKind_))
        transferToElectronic();
    else if (callerKind_ != LoadCaller::None)
        transferToPaper();
    else
        accept();
}

void Tmcfind_f::transferToPaper()
{
    auto *form = qobject_cast<PaperInvoiceForm *>(caller());
    // No paper window to write to, for instance because the lookup found none: the dialog closes
    // without a message.
    if (!form) {
        accept();
        return;
    }
    const bool bill = form->kind().bill;
    // Everything is worked out before the first box is set, so a refusal leaves the invoice as it
    // was and the dialog open for another try.
    const PaperTransfer t = paperTransfer(lines(), listingMode(), form->dte_date->date(), bill);
    if (!t.refusal.isEmpty()) {
        inform(this, t.refusal);
        return;
    }
    form->taxList = t.taxList;
    // A bill carries just the total, so the form's supply and tax amounts are left alone.
    if (!bill) {
        form->ced_handgum = t.handgum;
        form->ced_handvat = t.handvat;
    }
    form->ced_handsum->setText(boxText(t.handsum));
    form->WriteLabel();
    // Runs over the form's slots, not over the transferred ones, so slots left from an earlier
    // transfer are emptied: with two filled slots the third and later ones are cleared.
    for (size_t i = 0; i < form->lines.size(); ++i) {
        PaperInvoiceForm::Line &l = form->lines[i];
        if (i < t.filled.size()) {
            const PaperSlot &s = t.filled[i];
            l.month->setText(s.month);
            l.day->setText(s.day);
            l.jaepum->setText(s.item);
            l.gukuk->setText(s.gukuk);
            l.su->setText(boxText(s.su));
            l.dan->setText(boxText(s.dan));
            l.won->setText(boxText(s.won));
            // A form may have no tax box in its lines, so the pointer is checked here and in the
            // clearing loop below.
            if (l.tax)
                l.tax->setText(boxText(s.vat));
        } else {
            // A cleared slot, as the window clears its own.
            for (QLineEdit *e : {l.month, l.day, l.jaepum, l.gukuk, l.su, l.dan, l.won, l.tax})
                if (e)
                    e->clear();
        }
        // Outside the branch on purpose: a remark typed for the former item must not stay beside a
        // new one.
        l.bigo->clear();
    }
    // Has to follow the loop, since the totals are recomputed from the slots. In Summary mode it
    // is skipped and the amounts set above stand.
    if (t.applyAmount)
        form->ApplyAmount();
    accept();
}

void Tmcfind_f::transferToElectronic()
{
    // PickTarget is an interface beside QWidget, so the cast is resolved at run time; it gives
    // null for a null caller or a window that does not implement it.
    auto *target = dynamic_cast<app::PickTarget *>(caller());
    const std::vector<DealLine> all = lines();
    const QDate writing = callerWritingDate();
    bool writingMonth = false;
    // Asked only if some ticked line falls in another month. Anything but Yes, closing the box
    // included, keeps the deal dates.
    if (const int count = monthMismatchCount(all, writing); count > 0)
        writingMonth = QMessageBox::question(this, app::applicationTitle(), monthQuestionText(count),
                                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    const bool bill = isBill(callerKind_);
    const ElectronicTransfer t = electronicTransfer(all, listingMode(), writing, writingMonth, bill);
    // Returns before the target is touched, so the user can untick lines or switch to the summary
    // mode and try again.
    if (!t.refusal.isEmpty()) {
        inform(this, t.refusal);
        return;
    }
    if (target)
        applyElectronicTransfer(*target, t, bill);
    accept();
}

// Registers the dialog by class name. The factory takes the current date from the main window at
// opening and makes that window the parent; the opener's caller tag must already be set by then.
void registerDealLoaderWindow()
{
    app::registerWindow(QStringLiteral("Tmcfind_f"), [](app::Tmain_f &m) -> QWidget * {
        return new Tmcfind_f(m.dataModule(), m.nowdate.date(), &m);
    });
}

} // namespace kovantu::invoices
