/*
 * Runs the dialog in which a user picks one customer's deals for a statement. Opening takes
 * period, side and customer from the ledger's clicked deal where there is one, then fills a grid
 * with every row ticked. From then on the grid holds the lines: each change of a tick sends its
 * rows through the balance arithmetic and refills the amount boxes. Issuing takes the boxes as
 * they stand, with the user's corrections, and the opening ledger is redrawn once the marks are
 * in. The caller's name must be in the shared tags before the dialog is built.
 */
#include "documents/statements/invoiceselectwindow.h"

#include "app/daterange.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "app/styles.h"
#include "deals/ledgers/ledgerview.h"
#include "documents/statements/ledgerissue.h"
#include "documents/statements/statementdispatch.h"
#include "masters/customers/customerfind.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/text/numberformat.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QHeaderView>
#include <QTreeView>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kovantu::statements {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// These names are the keys for reading cells back in lines() and for finding columns by index, so
// a column and its readers must share the same constant.
const QString F_CHOICE = QStringLiteral("cxGrid1TV1CHOICE");
const QString F_GUBUN = QStringLiteral("cxGrid1TV1GUBUN");
const QString F_DATE = QStringLiteral("cxGrid1TV1DATE");
const QString F_CODE = QStringLiteral("cxGrid1TV1CODE");
const QString F_PUMMYUNG = QStringLiteral("cxGrid1TV1PUMMYUNG");
const QString F_GUKUK = QStringLiteral("cxGrid1TV1GUKUK");
const QString F_DANWI = QStringLiteral("cxGrid1TV1DANWI");
const QString F_SU = QStringLiteral("cxGrid1TV1SU");
const QString F_DAN = QStringLiteral("cxGrid1TV1DAN");
const QString F_GUM = QStringLiteral("cxGrid1TV1GUM");
const QString F_VAT = QStringLiteral("cxGrid1TV1VAT");
const QString F_SUM = QStringLiteral("cxGrid1TV1SUM");
const QString F_GBCODEFIRST = QStringLiteral("cxGrid1TV1GBCODEFIRST");
const QString F_DNO = QStringLiteral("cxGrid1TV1DNO");
const QString F_NO = QStringLiteral("cxGrid1TV1NO");

// The tick column's header glyph, the two images of the main window's check list.
const QString kGlyphClear = QStringLiteral("☐");
const QString kGlyphSet = QStringLiteral("☑");

// Only a tick column takes the focus, since the tick is the one thing edited in this grid.
GridColumn column(const QString &field, const QString &caption, int width, ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    c.focusable = kind == ColumnKind::Tick;
    return c;
}
// Makes a column that is not shown but still carries its value in each record. The kind letter,
// header number and line key travel this way from the query to lines().
GridColumn hidden(const QString &field)
{
    GridColumn c = column(field, field, 0);
    c.visible = false;
    c.hiddenKey = true;
    c.customizable = false;
    return c;
}

// The order must match the records that ac_viewExecute pushes, because those are filled by
// position: the tick first, the three hidden values last.
std::vector<GridColumn> lineColumns()
{
    GridColumn choice = column(F_CHOICE, kGlyphClear, 30, ColumnKind::Tick);
    choice.editable = true;
    choice.headerTick = true;
    std::vector<GridColumn> cols{choice,
                                 column(F_GUBUN, QStringLiteral("구분"), 50),
                                 column(F_DATE, QStringLiteral("거래일자"), 80, ColumnKind::Date),
                                 column(F_CODE, QStringLiteral("코드"), 70),
                                 column(F_PUMMYUNG, QStringLiteral("품명"), 170),
                                 column(F_GUKUK, QStringLiteral("규격"), 80),
                                 column(F_DANWI, QStringLiteral("단위"), 45),
                                 column(F_SU, QStringLiteral("수량"), 60, ColumnKind::Number),
                                 column(F_DAN, QStringLiteral("단가"), 75, ColumnKind::Number),
                                 column(F_GUM, QStringLiteral("공급가액"), 85, ColumnKind::Number),
                                 column(F_VAT, QStringLiteral("세액"), 75, ColumnKind::Number),
                                 column(F_SUM, QStringLiteral("합계"), 85, ColumnKind::Number),
                                 hidden(F_GBCODEFIRST),
                                 hidden(F_DNO),
                                 hidden(F_NO)};
    // Number columns start without decimals; the constructor then widens quantity and unit price
    // according to the settings, while the amounts stay whole.
    for (GridColumn &c : cols)
        if (c.kind == ColumnKind::Number)
            c.numberFormat = text::NumberFormat::format_0;
    return cols;
}

// The setting serves directly as the index into the format table, so 2 picks format_2. The range
// test keeps an index outside 0 to 3 from reading past the table, and an unset value changes
// nothing.
void setDecimals(grid::Grid *g, const QString &field, std::optional<int> decimals)
{
    static const text::NumberFormat formats[] = {text::NumberFormat::format_0, text::NumberFormat::format_1,
                                                 text::NumberFormat::format_2, text::NumberFormat::format_3};
    // Another setting value keeps the column's own format.
    if (decimals && *decimals >= 0 && *decimals <= 3)
        g->model().updateColumn(g->columnIndex(field), [&](GridColumn &c) { c.numberFormat = formats[*decimals]; });
}

grid::CellStyle cellStyle(const app::GridStyle &s)
{
    grid::CellStyle c;
    c.background = s.background;
    c.foreground = s.text;
    c.bold = s.bold;
    return c;
}

// Of the boxes made here only the present balance is created writable; the others show results.
// The minimum width follows the box's own font, so amounts are not cut off when the font changes
// the text width.
app::AmountBox *amountBox(QWidget *parent, const QString &name, bool readOnly)
{
    auto *e = new app::AmountBox(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    e->setMinimumWidth(app::amountTextWidth(e->font()));
    return e;
}

QString wholeText(double v)
{
    return text::formatNumber(v, 0);
}

// Sets black as well as red, so a box that was negative turns back once its value is 0 or more.
void showRedWhenNegative(app::AmountBox *e)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Text, e->value() < 0 ? Qt::red : Qt::black);
    e->setPalette(p);
}

} // namespace

// Copies the caller's name from the shared tags while the members are initialised, so later
// changes to the tag do not affect this window. The widgets have to exist before the values are
// set, and the period, side and customer have to be settled before the first query at the end.
TInvoiceSelect_f::TInvoiceSelect_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &today,
                                   QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder), caller_(app::callerTags.InvoiceSelectCaller)
{
    setObjectName(QStringLiteral("TInvoiceSelect_f"));
    buildWidgets();
    // Registers the window under its name so that other code can find it through app::pickWindow;
    // the destructor takes the entry back.
    app::setPickWindow(QStringLiteral("TInvoiceSelect_f"), this);

    // Opening.
    PublicDate1_f1->hide();
    setWindowTitle(QStringLiteral("거래명세서 선택 발급"));
    cu_no = 0;
    edt_cu->clear();
    dte_date->setDate(today);
    enddate->setDate(today);
    // The default period runs from the first of the month to today and holds unless a clicked deal
    // replaces it below.
    startdate->setDate(app::dateBeginOfMonth(today));
    cmb_gubun->setCurrentIndex(0);

    const app::Settings settings(dm_.InfoData1);
    setDecimals(cxGrid1TV1, F_SU, settings.quantityDecimals());
    setDecimals(cxGrid1TV1, F_DAN, settings.priceDecimals());
    // Asks input methods for Latin letters in the customer search field when the setting says
    // English, and lifts that hint otherwise.
    if (settings.text(QStringLiteral("ki_cu_language")) == u"영어")
        edt_cu->setInputMethodHints(Qt::ImhLatinOnly);
    else
        edt_cu->setInputMethodHints(Qt::ImhNone);

    // A and D belong to the sale side, B and C to the purchase side; other kinds leave the side as
    // it was. The captions are set by hand because the combo box's activated signal comes only
    // from the user's choice, not from setCurrentIndex.
    const auto followKind = [this](const QString &kind) {
        if (kind == u"A" || kind == u"D") {
            cmb_gubun->setCurrentIndex(0);
            setSideCaptions();
        } else if (kind == u"B" || kind == u"C") {
            cmb_gubun->setCurrentIndex(1);
            setSideCaptions();
        }
    };
    const bool byCustomer = caller_ == u"DealManagement";
    const bool byPeriod = caller_ == u"PeriodManagement";
    // The ledger is looked up by its window name, so caller DealManagement becomes
    // TDealManagement_f. Any other caller gives a null pointer, and the window opens with its
    // defaults.
    if (ledgers::LedgerView *ledger =
            byCustomer || byPeriod ? ledgers::ledgerView(QLatin1Char('T') + caller_ + QStringLiteral("_f")) : nullptr) {
        const std::optional<ledgers::ClickedDeal> deal = ledger->clickedDeal();
        // A clicked deal counts only if it has details; otherwise period and side keep their
        // defaults.
        const bool clicked = deal && ledger->clickedDealHasDetails();
        if (clicked) {
            // Both ends are set to the deal's own day, so the first query shows that day's rows.
            const QDate d = QDate::fromString(deal->date.left(10), QStringLiteral("yyyy-MM-dd"));
            startdate->setDate(d);
            enddate->setDate(d);
            followKind(deal->kind);
        }
        // The customer ledger knows its customer even when no deal is clicked. The period ledger
        // gives one only through the clicked deal, and without it cu_no stays 0.
        if (byCustomer)
            cu_no = ledger->cu_no;
        else if (clicked)
            cu_no = deal->customer;
    }
    if (cu_no != 0)
        readCustomer(cu_no);
    // Clears the boxes before the first query, so they show 0 if it fails and ac_viewExecute
    // returns early.
    for (app::AmountBox *e : {ced_sumgum, ced_sumvat, ced_sum, ced_susum, edt_balance, edt_lbalance})
        e->setValue(0);
    ac_viewExecute();
}

// Another window of the same name may have registered since, so the entry is cleared only while it
// still points to this one.
TInvoiceSelect_f::~TInvoiceSelect_f()
{
    if (app::pickWindow(QStringLiteral("TInvoiceSelect_f")) == this)
        app::setPickWindow(QStringLiteral("TInvoiceSelect_f"), nullptr);
}

// Creates the widgets and actions and wires their signals. Actions come before their buttons and
// the date fields before the period panel, because each is handed to the next; the constructor
// fills in values only after this returns.
void TInvoiceSelect_f::buildWidgets()
{
    setModal(true);
    auto *root = new QVBoxLayout(this);

    // Top bar.
    ac_prt = new QAction(QStringLiteral("발급"), this);
    ac_prt->setObjectName(QStringLiteral("ac_prt"));
    ac_ext = new QAction(QStringLiteral("닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    ac_ext->setShortcut(Qt::Key_Escape);
    ac_ext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut works only for an action added to a widget; having the dialog as parent is not
    // enough for Escape to reach it.
    addAction(ac_ext);
    ac_view = new QAction(QStringLiteral("조회"), this);
    ac_view->setObjectName(QStringLiteral("ac_view"));
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("거래명세서 선택 발급"), this);
    title->setObjectName(QStringLiteral("lab_title"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    title->setFont(tf);
    top->addWidget(title);
    top->addStretch();
    const auto button = [this](const QString &name, QAction *a) {
        auto *b = new QPushButton(a->text(), this);
        b->setObjectName(name);
        // In a dialog an auto-default button is pressed by Enter. Turning this off keeps Enter in
        // the customer field for the search and stops it from issuing or closing.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        return b;
    };
    btn_prt = button(QStringLiteral("btn_prt"), ac_prt);
    btn_ext = button(QStringLiteral("btn_ext"), ac_ext);
    top->addWidget(btn_prt);
    top->addWidget(btn_ext);
    root->addLayout(top);

    // Filter bar and statement date.
    auto *filter = new QHBoxLayout;
    startdate = new QDateEdit(this);
    startdate->setObjectName(QStringLiteral("startdate"));
    enddate = new QDateEdit(this);
    enddate->setObjectName(QStringLiteral("enddate"));
    dte_date = new QDateEdit(this);
    dte_date->setObjectName(QStringLiteral("dte_date"));
    for (QDateEdit *e : {startdate, enddate, dte_date}) {
        e->setCalendarPopup(true);
        // For dte_date this format is also data: selection() hands the shown text over as the
        // statement date.
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    btn_date = new QPushButton(QStringLiteral("..."), this);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    btn_date->setAutoDefault(false);
    btn_date->setFixedWidth(28);
    cmb_gubun = new QComboBox(this);
    cmb_gubun->setObjectName(QStringLiteral("cmb_gubun"));
    cmb_gubun->addItems({QStringLiteral("매출"), QStringLiteral("매입")});
    btn_view = button(QStringLiteral("btn_view"), ac_view);
    filter->addWidget(new QLabel(QStringLiteral("기간"), this));
    filter->addWidget(startdate);
    filter->addWidget(new QLabel(QStringLiteral("~"), this));
    filter->addWidget(enddate);
    filter->addWidget(btn_date);
    filter->addWidget(cmb_gubun);
    filter->addWidget(btn_view);
    filter->addStretch();
    auto *dateGroup = new QGroupBox(QStringLiteral("거래일자"), this);
    (new QHBoxLayout(dateGroup))->addWidget(dte_date);
    filter->addWidget(dateGroup);
    root->addLayout(filter);

    // Receiver, memo, employee.
    const auto edit = [this](const QString &name, int maxLength = 0) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    edt_cu = edit(QStringLiteral("edt_cu"));
    // The button inside the field opens the search with empty text, while Enter in the field
    // passes on what was typed.
    QAction *pick = edt_cu->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("edt_cu_button"));
    connect(pick, &QAction::triggered, this, [this] { openCustomerFind(QString()); });
    med_saupcode = edit(QStringLiteral("med_saupcode"));
    // The mask accepts digits only and puts the dashes in, so text() returns the number with its
    // dashes.
    med_saupcode->setInputMask(QStringLiteral("999-99-99999;_"));
    edt_name = edit(QStringLiteral("edt_name"));
    edt_daepyo = edit(QStringLiteral("edt_daepyo"));
    edt_uptae = edit(QStringLiteral("edt_uptae"));
    edt_jongmok = edit(QStringLiteral("edt_jongmok"));
    edt_add1 = edit(QStringLiteral("edt_add1"));
    edt_add2 = edit(QStringLiteral("edt_add2"));
    edt_tel1 = edit(QStringLiteral("edt_tel1"));
    edt_fax = edit(QStringLiteral("edt_fax"));
    edt_memo = edit(QStringLiteral("edt_memo"));
    edt_employee = edit(QStringLiteral("edt_employee"));
    edt_email = edit(QStringLiteral("edt_email"), 70);
    edt_email2 = edit(QStringLiteral("edt_email2"), 70);
    edt_code = edit(QStringLiteral("edt_code"), 70);
    edt_cuno = edit(QStringLiteral("edt_cuno"), 70);
    // These four are never shown; they carry the customer's values from readCustomer to
    // selection().
    for (QLineEdit *e : {edt_email, edt_email2, edt_code, edt_cuno})
        e->hide();
    auto *receiver = new QGroupBox(QStringLiteral("거래처(거래명세서 설정)"), this);
    receiver->setObjectName(QStringLiteral("gb_receiver"));
    auto *rg = new QGridLayout(receiver);
    // Each caption and field pair takes two grid columns, so pair 1 of a row lands in columns 2
    // and 3.
    const auto put = [&](int row, int col, const QString &caption, QLineEdit *e) {
        rg->addWidget(new QLabel(caption, receiver), row, col * 2);
        rg->addWidget(e, row, col * 2 + 1);
    };
    put(0, 0, QStringLiteral("거래처명"), edt_cu);
    put(0, 1, QStringLiteral("등록번호"), med_saupcode);
    put(1, 0, QStringLiteral("상호"), edt_name);
    put(1, 1, QStringLiteral("성명"), edt_daepyo);
    put(2, 0, QStringLiteral("업태"), edt_uptae);
    put(2, 1, QStringLiteral("종목"), edt_jongmok);
    put(3, 0, QStringLiteral("주소"), edt_add1);
    // The second address line has no caption and sits in column 3, under the other fields of the
    // right-hand pair.
    rg->addWidget(edt_add2, 3, 3);
    put(4, 0, QStringLiteral("전화"), edt_tel1);
    put(4, 1, QStringLiteral("팩스"), edt_fax);
    auto *side = new QVBoxLayout;
    auto *memo = new QGroupBox(QStringLiteral("메모"), this);
    (new QHBoxLayout(memo))->addWidget(edt_memo);
    auto *employee = new QGroupBox(QStringLiteral("담당사원"), this);
    (new QHBoxLayout(employee))->addWidget(edt_employee);
    side->addWidget(memo);
    side->addWidget(employee);
    auto *notice = new QLabel(QStringLiteral("아래 [현잔액]은 추정 금액이므로 실제 현잔액과 차이가 있을 수 있습니다.\n"
                                             "만약, 표시하려는 현잔액과 차이가 있다면 아래 [현잔액]란을 수정하세요."),
                              this);
    notice->setObjectName(QStringLiteral("lab_notice"));
    side->addWidget(notice);
    side->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(receiver, 3);
    middle->addLayout(side, 2);
    root->addLayout(middle);

    // Lines.
    cxGrid1TV1 = new grid::Grid(lineColumns(), {}, this);
    cxGrid1TV1->setObjectName(QStringLiteral("cxGrid1TV1"));
    cxGrid1TV1->view()->setObjectName(QStringLiteral("cxGrid1TV1"));
    // With sorting, filtering and grouping off, the rows stay in the query's order. invoiceMemRows
    // prints in that order, and ticking the filtered rows from the header reaches the whole list.
    cxGrid1TV1->setSortingEnabled(false);
    cxGrid1TV1->setFilteringEnabled(false);
    cxGrid1TV1->setGroupingEnabled(false);
    cxGrid1TV1->setGroupByBoxVisible(false);
    cxGrid1TV1->setFilterRowVisible(false);
    cxGrid1TV1->setFooterVisible(false);
    // The grid has to be writable for the ticks, although the tick column is the only one marked
    // editable.
    cxGrid1TV1->setReadOnly(false);
    const int gubun = cxGrid1TV1->columnIndex(F_GUBUN);
    // Colours only the kind column, judged by the hidden letter and not by the shown Korean name.
    // Sales and payments get blue text, purchases and collections red text; returns and discounts
    // use the grid styles of the two colours.
    cxGrid1TV1->model().setCellStyle([gubun](const grid::GridModel &m, int row, int col) {
        static const app::GridStyles styles;
        if (col != gubun)
            return grid::CellStyle{};
        const QString k = m.value(row, F_GBCODEFIRST).toString();
        if (k == u"A" || k == u"F")
            return cellStyle(styles.BlueText);
        if (k == u"C" || k == u"H")
            return cellStyle(styles.BlueGrid);
        if (k == u"B" || k == u"E")
            return cellStyle(styles.RedText);
        if (k == u"D" || k == u"G")
            return cellStyle(styles.RedGrid);
        return grid::CellStyle{};
    });
    // A changed tick moves a row between the ticked and the open sums, so the totals and both
    // balances have to be worked out again.
    connect(cxGrid1TV1, &grid::Grid::valueEdited, this, [this](int, const QString &field) {
        if (field == F_CHOICE)
            Recalculate();
    });
    // The grid ticks the shown rows by its own rule first; the header's state then decides.
    QObject::connect(cxGrid1TV1->header(), SIGNAL(tickHeaderClicked(int)), this, SLOT(tickHeaderClicked()));
    root->addWidget(cxGrid1TV1, 1);

    // Totals.
    auto *totals = new QHBoxLayout;
    gb_mae = new QGroupBox(QStringLiteral("매출액"), this);
    gb_mae->setObjectName(QStringLiteral("gb_mae"));
    auto *maeLayout = new QHBoxLayout(gb_mae);
    ced_sumgum = amountBox(gb_mae, QStringLiteral("ced_sumgum"), true);
    ced_sumvat = amountBox(gb_mae, QStringLiteral("ced_sumvat"), true);
    ced_sum = amountBox(gb_mae, QStringLiteral("ced_sum"), true);
    // Each std::pair turns its literal into a const char pointer, which gives the three entries
    // one type as the braced list requires; the bytes are then read as UTF-8.
    for (auto [caption, box] : {std::pair{"공급가액 :", ced_sumgum}, std::pair{"세액 :", ced_sumvat},
                                std::pair{"합계 :", ced_sum}}) {
        maeLayout->addWidget(new QLabel(QString::fromUtf8(caption), gb_mae));
        maeLayout->addWidget(box);
    }
    gb_su = new QGroupBox(QStringLiteral("수금액"), this);
    gb_su->setObjectName(QStringLiteral("gb_su"));
    auto *suLayout = new QHBoxLayout(gb_su);
    ced_susum = amountBox(gb_su, QStringLiteral("ced_susum"), true);
    suLayout->addWidget(new QLabel(QStringLiteral("합계 :"), gb_su));
    suLayout->addWidget(ced_susum);
    auto *present = new QGroupBox(QStringLiteral(" 현잔액"), this);
    auto *presentLayout = new QHBoxLayout(present);
    edt_balance = amountBox(present, QStringLiteral("edt_balance"), false);
    presentLayout->addWidget(edt_balance);
    presentLayout->addWidget(new QLabel(QStringLiteral("추정금액 (수정가능)"), present));
    auto *previous = new QGroupBox(QStringLiteral("전잔액"), this);
    edt_lbalance = amountBox(previous, QStringLiteral("edt_lbalance"), true);
    (new QHBoxLayout(previous))->addWidget(edt_lbalance);
    lab_count = new QLabel(QStringLiteral("검색"), this);
    lab_count->setObjectName(QStringLiteral("lab_count"));
    totals->addWidget(gb_mae);
    totals->addWidget(gb_su);
    totals->addWidget(present);
    totals->addWidget(previous);
    totals->addWidget(lab_count);
    root->addLayout(totals);

    PublicDate1_f1 = new app::TPublicDate1_f(startdate, enddate, this);
    PublicDate1_f1->setObjectName(QStringLiteral("PublicDate1_f1"));
    connect(btn_date, &QPushButton::clicked, this, [this] {
        const QPoint at = btn_date->mapTo(this, QPoint(0, btn_date->height()));
        // Keeps the panel inside the window: with a width of 1000, a panel of 300 and the button
        // at 800 it opens at 700. In a window narrower than the panel it starts at 0.
        PublicDate1_f1->move(qMax(0, qMin(at.x(), width() - PublicDate1_f1->width())), at.y());
        PublicDate1_f1->OpenDate();
        // Raised last so that the panel lies above the sibling widgets it overlaps.
        PublicDate1_f1->raise();
    });

    connect(ac_view, &QAction::triggered, this, &TInvoiceSelect_f::ac_viewExecute);
    connect(ac_prt, &QAction::triggered, this, &TInvoiceSelect_f::ac_prtExecute);
    connect(ac_ext, &QAction::triggered, this, &QDialog::reject);
    connect(cmb_gubun, &QComboBox::activated, this, [this] { setSideCaptions(); });
    connect(edt_cu, &QLineEdit::returnPressed, this, [this] { openCustomerFind(edt_cu->text()); });
    // Only an edit by the user works out the previous balance here. While Recalculate fills the
    // boxes the flag is set, and it writes that balance itself; the colour is updated in both
    // cases.
    connect(edt_balance, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!recalculating_)
            presentBalanceEdited();
        showRedWhenNegative(edt_balance);
    });
    connect(edt_lbalance, &QDoubleSpinBox::valueChanged, this, [this] { showRedWhenNegative(edt_lbalance); });
    resize(1000, 680);
}

// Index 1 is the purchase side; any other index, including -1 for no choice, counts as sale.
InvoiceSide TInvoiceSelect_f::side() const
{
    return cmb_gubun->currentIndex() == 1 ? InvoiceSide::Purchase : InvoiceSide::Sale;
}

void TInvoiceSelect_f::setSideCaptions()
{
    const bool sale = side() == InvoiceSide::Sale;
    gb_mae->setTitle(sale ? QStringLiteral("매출") : QStringLiteral("매입"));
    gb_su->setTitle(sale ? QStringLiteral("수금") : QStringLiteral("지불"));
}

// Fills the receiver fields from the customer's record, where the user can still change them for
// this one statement. The left join keeps a customer without an employee, and when no record is
// found the fields keep their text.
void TInvoiceSelect_f::readCustomer(int cuNo)
{
    QSqlQuery q = db::exec(
        dm_.FDConnection1,
        QStringLiteral("select c.cu_no, c.cu_code, c.cu_nick, c.cu_cudamdang, c.cu_tel1, c.cu_handphon,"
                       " c.cu_gubun, c.cu_class, c.cu_nowwon, c.cu_safewon,"
                       " c.cu_saupcode, c.cu_daepyo, c.cu_name, c.cu_cadd1, c.cu_cadd2, c.cu_uptae, c.cu_jongmok,"
                       " c.cu_tel1, c.cu_fax, c.cu_email, c.cu_email2,"
                       " d.da_no, d.da_code, d.da_name, d.da_hand"
                       " from customer c left join damdang d on (c.cu_da_no = d.da_no)"
                       " where cu_no = :no"),
        {{QStringLiteral(":no"), cuNo}});
    if (!q.next())
        return;
    // The indexes follow the select list, so a column added in the middle shifts those after it.
    // cu_tel1 stands there twice, at 4 and 17, and the second one is used.
    const auto t = [&](int i) { return db::asText(q.value(i)); };
    edt_cuno->setText(t(0));
    edt_code->setText(t(1));
    edt_cu->setText(t(2));
    med_saupcode->setText(t(10));
    edt_name->setText(t(12));
    edt_daepyo->setText(t(11));
    edt_add1->setText(t(13));
    edt_add2->setText(t(14));
    edt_uptae->setText(t(15));
    edt_jongmok->setText(t(16));
    edt_tel1->setText(t(17));
    edt_fax->setText(t(18));
    edt_email->setText(t(19));
    edt_email2->setText(t(20));
    edt_employee->setText(t(23));
}

// Reads lines and balance for the period, side and customer as they stand now, and touches the
// grid only when both queries have succeeded. After a failure the old rows stay. New rows arrive
// ticked, so earlier ticks are lost.
void TInvoiceSelect_f::ac_viewExecute()
{
    std::vector<InvoiceLine> read;
    try {
        read = readInvoiceLines(dm_.FDConnection1, cu_no, startdate->date(), enddate->date(), side());
        PresentBalance = readPresentBalance(dm_.FDConnection1, cu_no, enddate->date());
    } catch (const std::exception &e) {
        QMessageBox::critical(this, app::applicationTitle(), QString::fromUtf8(e.what()));
        return;
    }
    std::vector<grid::Record> rows;
    rows.reserve(read.size());
    // Filled by position in the order of lineColumns(). The kind goes in twice, as a name to show
    // and as the letter that lines() and the colouring read.
    for (const InvoiceLine &l : read)
        rows.push_back({true, invoiceKindName(l.kind), l.date, l.code, l.product, l.gukuk, l.danwi, l.su, l.dan, l.gum,
                        l.vat, l.sum, l.kind, l.dno, l.no});
    cxGrid1TV1->setRows(std::move(rows));
    Recalculate();
}

// Rebuilds the lines from the grid's records, so the ticks are those the user sees. The other
// values come back as ac_viewExecute put them in, the date still as text, which invoiceMemRows
// needs for its cuts by position.
std::vector<InvoiceLine> TInvoiceSelect_f::lines() const
{
    const grid::GridModel &m = cxGrid1TV1->model();
    std::vector<InvoiceLine> out;
    out.reserve(size_t(m.recordCount()));
    for (int r = 0; r < m.recordCount(); ++r) {
        InvoiceLine l;
        l.ticked = m.isTicked(r, F_CHOICE);
        l.kind = m.value(r, F_GBCODEFIRST).toString();
        l.date = m.value(r, F_DATE).toString();
        l.code = m.value(r, F_CODE).toString();
        l.product = m.value(r, F_PUMMYUNG).toString();
        l.gukuk = m.value(r, F_GUKUK).toString();
        l.danwi = m.value(r, F_DANWI).toString();
        l.su = m.value(r, F_SU).toDouble();
        l.dan = m.value(r, F_DAN).toDouble();
        l.gum = m.value(r, F_GUM).toDouble();
        l.vat = m.value(r, F_VAT).toDouble();
        l.sum = m.value(r, F_SUM).toDouble();
        l.dno = m.value(r, F_DNO).toInt();
        l.no = m.value(r, F_NO).toInt();
        out.push_back(l);
    }
    return out;
}

// Starts from the balance read by the last query and not from the box, so a present balance typed
// by hand is replaced at the next change of a tick. Corrections to it belong after the ticking.
void TInvoiceSelect_f::Recalculate()
{
    const InvoiceTotals t = recalculate(lines(), PresentBalance, side());
    // Shows ticked rows against all rows, such as 3/5.
    lab_count->setText(wholeText(t.ticked) + QLatin1Char('/') + wholeText(t.rows));
    // Set before the first box changes and put back when the scope ends, so that filling
    // edt_balance does not count as an edit by the user.
    const QScopedValueRollback setting(recalculating_, true);
    ced_sum->setValue(t.sum);
    ced_sumgum->setValue(t.sumgum);
    ced_sumvat->setValue(t.sumvat);
    ced_susum->setValue(t.susum);
    edt_balance->setValue(t.balance);
    edt_lbalance->setValue(t.lbalance);
}

// Works back from the typed balance with the ticked totals in the boxes. On the sale side 90,000
// with a total of 50,000 and 20,000 collected gives 60,000. PresentBalance itself is not changed.
void TInvoiceSelect_f::presentBalanceEdited()
{
    edt_lbalance->setValue(previousBalance(edt_balance->value(), ced_sum->value(), ced_susum->value(), side()));
}

void TInvoiceSelect_f::toggleAllTicks()
{
    // The new state comes from the window's own flag and not from the rows, so a partly ticked
    // grid becomes uniform with one click.
    tickState_ = !tickState_;
    cxGrid1TV1->model().updateColumn(cxGrid1TV1->columnIndex(F_CHOICE),
                                     [this](GridColumn &c) { c.caption = tickState_ ? kGlyphSet : kGlyphClear; });
    cxGrid1TV1->setTickedFiltered(F_CHOICE, !tickState_);
    Recalculate();
}

void TInvoiceSelect_f::tickHeaderClicked()
{
    toggleAllTicks();
}

// Takes a copy of the window at this moment. Amounts come from the boxes and are not worked out
// again, so a present balance typed by hand, and the previous balance that follows from it, are
// what gets printed.
InvoiceSelection TInvoiceSelect_f::selection() const
{
    InvoiceSelection s;
    s.dxMemData1 = invoiceMemRows(lines());
    s.edt_name = edt_name->text();
    s.med_saupcode = med_saupcode->text();
    s.edt_daepyo = edt_daepyo->text();
    s.edt_add1 = edt_add1->text();
    s.edt_add2 = edt_add2->text();
    s.edt_uptae = edt_uptae->text();
    s.edt_jongmok = edt_jongmok->text();
    s.edt_tel1 = edt_tel1->text();
    s.edt_fax = edt_fax->text();
    s.edt_email = edt_email->text();
    s.edt_email2 = edt_email2->text();
    s.edt_cuno = edt_cuno->text();
    s.edt_code = edt_code->text();
    s.edt_cu = edt_cu->text();
    s.edt_employee = edt_employee->text();
    s.edt_memo = edt_memo->text();
    s.dte_date = dte_date->text();
    s.ced_sum = ced_sum->value();
    s.ced_susum = ced_susum->value();
    s.edt_lbalance = edt_lbalance->value();
    s.edt_balance = edt_balance->value();
    s.side = side();
    return s;
}

// Issues the ticked lines and reports the outcome; the window stays open afterwards, so another
// selection can follow.
void TInvoiceSelect_f::ac_prtExecute()
{
    const app::Settings settings(dm_.InfoData1);
    // The opener shows the flags as written: after the commit or the rollback, never before.
    bool refreshed = false;
    // Runs as the marked callback, after the commit and before a preview opens. The flag records
    // that the redraw has happened, in case a later step fails.
    const auto refresh = [&] {
        refreshOpener();
        refreshed = true;
    };
    try {
        issueInvoiceSelection(dm_.FDConnection1, settings, selection(), invoiceHeaders(lines()), this, refresh);
    } catch (const UserError &e) {
        // Failure and refusal share one exception type, so the text decides: a failure shows as an
        // error, a refusal as information.
        const bool failed = e.message() == kStatementIssueFailed;
        if (failed)
            QMessageBox::critical(this, app::applicationTitle(), e.message());
        else
            QMessageBox::information(this, app::applicationTitle(), e.message());
        // A failure before the commit has not redrawn the ledger yet, so it is done here; one
        // after the commit already has. A refusal touched no marks and needs no redraw.
        if (failed && !refreshed)
            refreshOpener();
    }
}

void TInvoiceSelect_f::refreshOpener()
{
    // Only the two ledgers are redrawn. The lookup below may still find none, in which case there
    // is nothing to refresh.
    if (caller_ != u"DealManagement" && caller_ != u"PeriodManagement")
        return;
    if (ledgers::LedgerView *ledger = ledgers::ledgerView(QLatin1Char('T') + caller_ + QStringLiteral("_f")))
        ledger->WriteContentsToGrid();
}

void TInvoiceSelect_f::openCustomerFind(const QString &text)
{
    // The tag has to name this window before the picker is built, so that it is in place for the
    // whole life of the dialog.
    app::callerTags.CustomerPickCaller = QStringLiteral("InvoiceSelect");
    app::TCustomerFind_f picker(dm_, folder_, this);
    picker.edt_find->setText(text);
    picker.exec();
}

// Takes only the customer number and ignores other names. A value that is not a number becomes 0,
// which the constructor treats as no customer. Nothing is read again here; the lines change with
// the next query.
void TInvoiceSelect_f::setFormValue(const QString &name, const QVariant &value)
{
    if (name == u"cu_no")
        cu_no = value.toInt();
}

// Checks the right first, then that there is something to open, and only then sets the shared tag,
// so a refused call leaves the tag as it was.
void openInvoiceSelect(ledgers::LedgerView &ledger, app::Tdbmdl_f &dm)
{
    QWidget *owner = ledger.ledgerWidget();
    if (!statementRightGranted(dm, owner))
        return;
    // The period ledger supplies the customer only through a clicked deal with details, so without
    // one there would be nobody to issue to. The customer ledger needs no click.
    if (ledger.ledgerKind() == ledgers::LedgerKind::Period && !ledger.clickedDealHasDetails()) {
        QMessageBox::information(owner, app::applicationTitle(), kNoDealClickedForSelection);
        return;
    }
    // Must come before the window is constructed, because the constructor copies this name and
    // uses it to find the ledger.
    app::callerTags.InvoiceSelectCaller = ledger.name();
    app::Tmain_f *main = app::programMainWindow();
    static const app::ProgramFolder noFolder;
    // Without a main window the computer's date and a default folder object take the place of the
    // program's own.
    const QDate today = main ? main->nowdate.date() : QDate::currentDate();
    TInvoiceSelect_f window(dm, main ? main->programFolder() : noFolder, today, app::dialogOwner(owner));
    // Blocks until the dialog closes, so the local window lives exactly as long as it is shown.
    window.exec();
}

} // namespace kovantu::statements
