/*
 * Runs the batch issue dialog for tax invoices and bills, electronic or on paper, with one
 * implementation steered by a BatchWindowKind. An inquiry reads rows from the database into the
 * upper grid, where they are ticked and edited; clicking a row loads that customer's lines into
 * the lower grid. Issuing or saving goes through runOver, which copies the grid into runRows_ and
 * hands it to a BatchRun, with the window itself acting as the run's host for messages, printing
 * and row updates. The run works on the GUI thread and takes in clicks through processEvents, so a
 * non-null run_ marks a run in progress and blocks a second one. inquired_ keeps the criteria of
 * the last successful inquiry, and both the runs and the line query use it instead of the current
 * state of the controls.
 */
#include "invoices/batch/batchwindow.h"

#include "app/daterange.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "app/styles.h"
#include "deals/entry/dealopener.h"
#include "invoices/paper/invoiceoutput.h"
#include "invoices/paper/invoicepage.h"
#include "platform/apptitle.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/text/numberformat.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::invoices::batch {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// Field names carry the grid's own prefix, so 순서 becomes taGrid1TV1순서. The literal is decoded as
// UTF-8 because the names are Korean.
QString f(const char *name)
{
    return QStringLiteral("taGrid1TV1") + QString::fromUtf8(name);
}

// These names are the keys by which cells are written in LoadBatchRows and read back in rowAt, so
// both sides must use the same constant. The field 주소1 is shown under the caption 주소.
const QString fOrder = f("순서"), fChoice = f("선택"), fCuno = f("거래처번호"), fBun1 = f("번호1"), fBun2 = f("번호2"),
              fDate = f("작성일자"), fSaup = f("사업자번호"), fSub = f("종사업장번호"), fName = f("상호"),
              fDaepyo = f("대표자"), fItem = f("품명"), fGum = f("공급가액"), fVat = f("세액"), fSum = f("합계액"),
              fYc = f("영수청구"), fBigo = f("비고"), fDam1 = f("담당1"), fTel1 = f("연락처1"), fMail1 = f("이메일1"),
              fDam2 = f("담당2"), fTel2 = f("연락처2"), fMail2 = f("이메일2"), fAdd1 = f("주소1"), fAdd2 = f("주소2"),
              fUptae = f("업태"), fJongmok = f("종목"), fMoney = f("현금"), fCheck = f("수표"), fBill = f("어음"),
              fUncollect = f("외상미수금");

QString number(double v)
{
    return text::formatValue(text::NumberFormat::format_0, v);
}

// A cell read as a number: null, an emptied or unreadable text is no number.
std::optional<double> amountOf(const QVariant &v)
{
    // Null must be caught first: converting a null variant to a double would give 0 and lose the
    // difference between no amount and zero.
    if (v.isNull())
        return std::nullopt;
    // Values loaded from the database arrive as numbers and need no parsing; the steps below serve
    // text typed into a cell.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    QString t = v.toString().trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// The counterpart of amountOf: a missing amount becomes a null cell, which amountOf reads back as
// missing, so an untouched cell survives the round trip through the grid.
QVariant cellOf(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// The band argument is a position in the list batchBands returns, so moving a band there means
// renumbering the columns here.
GridColumn column(const QString &field, const QString &caption, int width, int band, bool editable,
                  ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.band = band;
    c.editable = editable;
    c.kind = kind;
    return c;
}

// Money cells are held as typed so that an emptied one stays apart from 0.
GridColumn money(const QString &field, const QString &caption, int width, int band)
{
    GridColumn c = column(field, caption, width, band, true);
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Text that is not a number is shown just as it was typed, so the user can see what to
    // correct; a readable amount is shown through number().
    c.displayText = [](const QVariant &v) {
        const std::optional<double> d = amountOf(v);
        return d ? number(*d) : v.toString();
    };
    return c;
}

// Bill windows get no 세액 and 합계액 columns. Code that reaches a cell by field name must therefore
// allow for a missing column, as the set helper in LoadBatchRows and the helpers in rowAt do.
std::vector<GridColumn> batchColumns(const BatchWindowKind &k)
{
    std::vector<GridColumn> c;
    c.push_back(column(fOrder, QStringLiteral("No"), 30, 0, false));
    GridColumn tick = column(fChoice, QString(), 32, 0, true, ColumnKind::Tick);
    tick.headerTick = true;
    tick.headerTickToggle = true;
    c.push_back(tick);
    // The customer number travels with each record in a column the user neither sees nor can bring
    // back by customizing. The row click and rowAt read it from there.
    GridColumn key = column(fCuno, QStringLiteral("거래처번호"), 60, 0, false);
    key.hiddenKey = true;
    key.visible = false;
    key.customizable = false;
    c.push_back(key);
    c.push_back(column(fBun1, QStringLiteral("번호1"), 40, 1, false));
    c.push_back(column(fBun2, QStringLiteral("번호2"), 40, 1, false));
    c.push_back(column(fDate, QStringLiteral("작성일자"), 90, 2, true, ColumnKind::Date));
    c.push_back(column(fSaup, QStringLiteral("사업자번호"), 100, 3, true));
    c.push_back(column(fSub, QStringLiteral("종사업장번호"), 40, 3, true));
    c.push_back(column(fName, QStringLiteral("상호"), 140, 3, true));
    c.push_back(column(fDaepyo, QStringLiteral("대표자"), 80, 3, true));
    c.push_back(column(fItem, QStringLiteral("품명"), 200, 4, true));
    c.push_back(money(fGum, QStringLiteral("공급가액"), 80, 4));
    if (!k.bill()) {
        c.push_back(money(fVat, QStringLiteral("세액"), 80, 4));
        c.push_back(money(fSum, QStringLiteral("합계액"), 90, 4));
    }
    GridColumn yc = column(fYc, QStringLiteral("영수/청구"), 50, 5, true);
    yc.items = {QStringLiteral("영수"), QStringLiteral("청구")};
    c.push_back(yc);
    c.push_back(column(fBigo, QStringLiteral("비고"), 300, 5, true));
    c.push_back(column(fDam1, QStringLiteral("담당1"), 80, 6, true));
    c.push_back(column(fTel1, QStringLiteral("연락처1"), 90, 6, true));
    c.push_back(column(fMail1, QStringLiteral("이메일1"), 150, 6, true));
    c.push_back(column(fDam2, QStringLiteral("담당2"), 80, 7, true));
    c.push_back(column(fTel2, QStringLiteral("연락처2"), 90, 7, true));
    c.push_back(column(fMail2, QStringLiteral("이메일2"), 150, 7, true));
    c.push_back(column(fAdd1, QStringLiteral("주소"), 220, 8, true));
    c.push_back(column(fAdd2, QStringLiteral("주소2"), 140, 8, true));
    c.push_back(column(fUptae, QStringLiteral("업태"), 120, 8, true));
    c.push_back(column(fJongmok, QStringLiteral("종목"), 120, 8, true));
    c.push_back(money(fMoney, QStringLiteral("현금"), 90, 9));
    c.push_back(money(fCheck, QStringLiteral("수표"), 90, 9));
    c.push_back(money(fBill, QStringLiteral("어음"), 90, 9));
    c.push_back(money(fUncollect, QStringLiteral("외상미수금"), 90, 9));
    return c;
}

// Ten bands, matching the band numbers 0 to 9 used in batchColumns: for example 3 is 사업자 and 4 is
// 발급금액. The third has no caption of its own.
std::vector<grid::GridBand> batchBands()
{
    return {grid::GridBand(QStringLiteral("선택"), true, QStringLiteral("선택"), true),
            grid::GridBand(QStringLiteral("일련번호"), true, QStringLiteral("일련번호"), true),
            grid::GridBand(QString(), true, QStringLiteral("date"), true),
            grid::GridBand(QStringLiteral("사업자"), true, QStringLiteral("사업자"), true),
            grid::GridBand(QStringLiteral("발급금액")),
            grid::GridBand(QStringLiteral("발급정보")),
            grid::GridBand(QStringLiteral("이메일1")),
            grid::GridBand(QStringLiteral("이메일2")),
            grid::GridBand(QStringLiteral("사업자2")),
            grid::GridBand(QStringLiteral("발급정보2"))};
}

// The column order is a contract with LoadCustomerLines, which fills records by position and not
// by field name. A column added or moved here needs the same change there, including the part left
// out for bills.
std::vector<GridColumn> lineColumns(const BatchWindowKind &k, const app::Settings &s)
{
    const auto l = [](const char *name, const char *caption, int width, ColumnKind kind = ColumnKind::Text) {
        GridColumn c;
        c.field = QStringLiteral("taGrid2TV1") + QLatin1String(name);
        c.caption = QString::fromUtf8(caption);
        c.width = width;
        c.kind = kind;
        return c;
    };
    // A setting that is absent or outside 0 to 3 leaves the column's default format; the check
    // also keeps the index within the four-entry table.
    const auto decimals = [](std::optional<int> d, GridColumn &c) {
        static const text::NumberFormat formats[] = {text::NumberFormat::format_0, text::NumberFormat::format_1,
                                                     text::NumberFormat::format_2, text::NumberFormat::format_3};
        if (d && *d >= 0 && *d <= 3)
            c.numberFormat = formats[*d];
    };
    std::vector<GridColumn> c{l("date", "날짜", 80),        l("gubun", "구분", 60),   l("code", "코드", 60),
                              l("pummyung", "품명", 120),   l("gukuk", "규격", 120),  l("danwi", "단위", 40),
                              l("su", "수량", 70, ColumnKind::Number), l("dan", "단가", 80, ColumnKind::Number)};
    // Positions 6 and 7 are su and dan, counting from date at 0. Inserting a column before them
    // would put the decimals on the wrong ones.
    decimals(s.quantityDecimals(), c[6]);
    decimals(s.priceDecimals(), c[7]);
    if (!k.bill()) {
        c.push_back(l("gum", "금액", 80, ColumnKind::Number));
        c.push_back(l("vat", "세액", 80, ColumnKind::Number));
    }
    c.push_back(l("sum", "합계", 100, ColumnKind::Number));
    return c;
}

// Carries the program's grid style over to the cell style the grid model expects, so the row style
// callbacks can hold ready-made copies.
grid::CellStyle look(const app::GridStyle &s)
{
    grid::CellStyle c;
    c.background = s.background;
    c.foreground = s.text;
    c.bold = s.bold;
    return c;
}

QDateEdit *dateEdit(const char *name, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QComboBox *combo(const char *name, const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

QLabel *label(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// Builds the controls from top to bottom, connects them and ends with FormCreate. Actions come
// before the buttons made from them, and the optional controls are tested for null wherever they
// are used later. Default values are not set here but in FormShow, at the first show.
BatchTaxWindow::BatchTaxWindow(const BatchWindowKind &kind, app::Tdbmdl_f &dm, QDate nowdate,
                               BatchWindowEnvironment environment, QWidget *parent)
    : QDialog(parent), kind_(kind), dm_(dm), nowdate_(nowdate), env_(std::move(environment))
{
    setObjectName(kind.className);
    const app::Settings settings(dm.InfoData1);

    // 1: the title panel.
    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("pnl_title"));
    lab_title = label("lab_title", title);
    QFont bold = lab_title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    lab_title->setFont(bold);
    lab_notice1 = label("lab_notice1", title);
    lab_notice1->setText(kind.notice);
    lab_notice1->setStyleSheet(QStringLiteral("color: red;"));
    const auto action = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        addAction(a);
        return a;
    };
    ac_prt = action("ac_prt", QStringLiteral("발급"));
    ac_cnc = action("ac_cnc", QStringLiteral("취소"));
    ac_ext = action("ac_ext", QStringLiteral("닫기"));
    // Escape is bound to the close action so that it passes through ac_extExecute, which cancels a
    // run before the dialog is rejected.
    ac_ext->setShortcut(Qt::Key_Escape);
    ac_inquire = action("ac_inquire", QStringLiteral("조회"));
    // Paper windows have no save action. The button, the connection and running() each test the
    // pointer, so the three must stay guarded.
    if (kind.electronic())
        ac_sav = action("ac_sav", QStringLiteral("저장"));
    auto *titleRow = new QHBoxLayout(title);
    auto *titleTexts = new QVBoxLayout;
    titleTexts->addWidget(lab_title);
    titleTexts->addWidget(lab_notice1);
    titleRow->addLayout(titleTexts, 1);
    if (ac_sav) {
        btn_sav = app::actionButton(QStringLiteral("btn_sav"), ac_sav, title);
        titleRow->addWidget(btn_sav);
    }
    btn_print = app::actionButton(QStringLiteral("btn_print"), ac_prt, title);
    btn_cnc = app::actionButton(QStringLiteral("btn_cnc"), ac_cnc, title);
    btn_ext = app::actionButton(QStringLiteral("btn_ext"), ac_ext, title);
    titleRow->addWidget(btn_print);
    titleRow->addWidget(btn_cnc);
    titleRow->addWidget(btn_ext);

    // 2: the criteria panel.
    auto *criteria = new QWidget(this);
    auto *change = new QGroupBox(QStringLiteral("작성일자 일괄 변경"), criteria);
    batchdate = dateEdit("batchdate", change);
    btn_ChangeDate = new QPushButton(QStringLiteral("변경"), change);
    btn_ChangeDate->setObjectName(QStringLiteral("btn_ChangeDate"));
    // Push buttons in a QDialog are auto-default, so without this Enter pressed in a field could
    // trigger the date change over the whole grid.
    btn_ChangeDate->setAutoDefault(false);
    auto *changeRow = new QHBoxLayout(change);
    changeRow->addWidget(batchdate);
    changeRow->addWidget(btn_ChangeDate);
    auto *inquiry = new QGroupBox(QStringLiteral("조회"), criteria);
    // The item order matters in these combos: criteria() and FormShow work with the index, not the
    // text. Index 1 is purchase here, zero-rated in cmb_cds1 and without discount in cmb_cds2.
    cmb_gubun = combo("cmb_gubun", {QStringLiteral("매출"), QStringLiteral("매입")}, inquiry);
    if (kind.hasTaxChoice())
        cmb_cds1 = combo("cmb_cds1", {QStringLiteral("과세"), QStringLiteral("영세")}, inquiry);
    cmb_cds2 = combo("cmb_cds2", {QStringLiteral("할인 포함"), QStringLiteral("할인 포함 안함 ")}, inquiry);
    startdate = dateEdit("startdate", inquiry);
    enddate = dateEdit("enddate", inquiry);
    btn_date = new QPushButton(QStringLiteral("기간"), inquiry);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    btn_date->setAutoDefault(false);
    btn_view = app::actionButton(QStringLiteral("btn_view"), ac_inquire, inquiry);
    auto *inquiryRow = new QHBoxLayout(inquiry);
    inquiryRow->addWidget(cmb_gubun);
    if (cmb_cds1)
        inquiryRow->addWidget(cmb_cds1);
    inquiryRow->addWidget(cmb_cds2);
    inquiryRow->addWidget(startdate);
    inquiryRow->addWidget(btn_date);
    inquiryRow->addWidget(enddate);
    inquiryRow->addWidget(btn_view);
    auto *criteriaRow = new QHBoxLayout(criteria);
    criteriaRow->setContentsMargins(0, 0, 0, 0);
    criteriaRow->addWidget(change);
    criteriaRow->addStretch(1);
    criteriaRow->addWidget(inquiry);
    if (!kind.electronic()) {
        auto *print = new QGroupBox(QStringLiteral("인쇄"), criteria);
        cmb_preview = combo("cmb_preview", {QStringLiteral("미리보기"), QStringLiteral("바로인쇄")}, print);
        auto *printRow = new QHBoxLayout(print);
        printRow->addWidget(cmb_preview);
        criteriaRow->addWidget(print);
    }

    // 3-5: the batch grid, the totals, the lines.
    taGrid1TV1 = new grid::Grid(batchColumns(kind), batchBands(), this);
    taGrid1TV1->setObjectName(QStringLiteral("taGrid1TV1"));
    taGrid1TV1->setIndicatorVisible(true);
    taGrid1TV1->setGroupByBoxVisible(false);
    // Rows are matched by position between the grid and runRows_, so grouping and sorting stay off
    // to keep the order of the inquiry.
    taGrid1TV1->setGroupingEnabled(false);
    taGrid1TV1->setSortingEnabled(false);
    const app::GridStyles styles;
    // An unticked row takes the gray style, whatever its number. A ticked row without 번호2 is blue,
    // and once the run has filled 번호2 it falls back to the plain style, so the colour shows what
    // is still to be issued.
    taGrid1TV1->model().setRowStyle([gray = look(styles.GrayGrid), blue = look(styles.BlueGrid)](
                                        const grid::GridModel &m, int row) {
        if (!m.isTicked(row, fChoice))
            return gray;
        if (m.value(row, fBun2).toString().isEmpty())
            return blue;
        return grid::CellStyle{};
    });
    auto *totals = new QWidget(this);
    lab_count = label("lab_count", totals);
    lab_AmountVos = label("lab_AmountVos", totals);
    lab_AmountTax = label("lab_AmountTax", totals);
    lab_AmountSum = label("lab_AmountSum", totals);
    for (QLabel *l : {lab_count, lab_AmountVos, lab_AmountTax, lab_AmountSum}) {
        l->setMinimumWidth(90);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    lab_count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *totalsRow = new QHBoxLayout(totals);
    totalsRow->setContentsMargins(4, 0, 4, 0);
    totalsRow->addWidget(lab_count);
    totalsRow->addStretch(1);
    if (!kind.bill()) {
        totalsRow->addWidget(new QLabel(QStringLiteral("공급가액"), totals));
        totalsRow->addWidget(lab_AmountVos);
        totalsRow->addWidget(new QLabel(QStringLiteral("세액"), totals));
        totalsRow->addWidget(lab_AmountTax);
    } else {
        // The labels are hidden but still exist, because ShowChosenTotals writes to them for every
        // kind of window.
        lab_AmountVos->hide();
        lab_AmountTax->hide();
    }
    totalsRow->addWidget(new QLabel(QStringLiteral("합계"), totals));
    totalsRow->addWidget(lab_AmountSum);

    taGrid2TV1 = new grid::Grid(lineColumns(kind, settings), {}, this);
    taGrid2TV1->setObjectName(QStringLiteral("taGrid2TV1"));
    taGrid2TV1->setIndicatorVisible(true);
    taGrid2TV1->setGroupByBoxVisible(false);
    taGrid2TV1->setReadOnly(true);
    if (kind.electronic())
        taGrid2TV1->model().setRowStyle([even = look(styles.GridStyle_O), odd = look(styles.GridStyle_I)](
                                            const grid::GridModel &, int row) { return row % 2 ? odd : even; });

    auto *upper = new QWidget(this);
    auto *upperColumn = new QVBoxLayout(upper);
    upperColumn->setContentsMargins(0, 0, 0, 0);
    upperColumn->addWidget(taGrid1TV1, 1);
    upperColumn->addWidget(totals);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(upper);
    splitter->addWidget(taGrid2TV1);
    splitter->setSizes({440, 92});

    auto *main = new QVBoxLayout(this);
    main->addWidget(title);
    main->addWidget(criteria);
    main->addWidget(splitter, 1);
    resize(1010, 637);

    PublicDate1_f1 = new app::TPublicDate1_f(startdate, enddate, this);
    PublicDate1_f1->setObjectName(QStringLiteral("PublicDate1_f1"));

    connect(ac_inquire, &QAction::triggered, this, &BatchTaxWindow::ac_inquireExecute);
    connect(ac_prt, &QAction::triggered, this, &BatchTaxWindow::ac_prtExecute);
    if (ac_sav)
        connect(ac_sav, &QAction::triggered, this, &BatchTaxWindow::ac_savExecute);
    connect(ac_cnc, &QAction::triggered, this, &BatchTaxWindow::ac_cncExecute);
    connect(ac_ext, &QAction::triggered, this, &BatchTaxWindow::ac_extExecute);
    connect(btn_ChangeDate, &QPushButton::clicked, this, &BatchTaxWindow::btn_ChangeDateClick);
    connect(btn_date, &QPushButton::clicked, this, &BatchTaxWindow::ac_btn_dateExecute);
    // cmb_cds1 is null in windows without the tax choice, hence the test inside the loop.
    for (QComboBox *c : {cmb_gubun, cmb_cds1, cmb_cds2})
        if (c)
            connect(c, &QComboBox::currentIndexChanged, this, &BatchTaxWindow::criteriaChanged);
    // cu_no has to be set before the call, since LoadCustomerLines takes the customer from the
    // member and has no parameter.
    connect(taGrid1TV1, &grid::Grid::recordClicked, this, [this](int record) {
        cu_no = taGrid1TV1->value(record, fCuno).toInt();
        LoadCustomerLines();
    });
    connect(taGrid1TV1, &grid::Grid::valueEdited, this, [this](int, const QString &field) {
        if (field == fChoice)
            ShowChosenTotals();
    });
    // The tick header flips every row itself; any header click recomputes the totals.
    connect(taGrid1TV1, &grid::Grid::headerTickToggled, this, [this] {
        showTickHeader();
        ShowChosenTotals();
    });
    connect(taGrid1TV1->header(), &QHeaderView::sectionClicked, this, [this] { ShowChosenTotals(); });
    // Comes last because it works on the date popup, the cancel button and the batch grid, which
    // must all exist by then.
    FormCreate();
}

BatchTaxWindow::~BatchTaxWindow() = default;

// The cancel button starts hidden and appears while running(true) is in force.
void BatchTaxWindow::FormCreate()
{
    PublicDate1_f1->hide();
    btn_cnc->hide();
    showTickHeader();
}

void BatchTaxWindow::showTickHeader()
{
    // The header's two pictures: a tick while the next click clears every row, a box after.
    const bool ticked = taGrid1TV1->headerTickState(fChoice);
    taGrid1TV1->model().updateColumn(taGrid1TV1->columnIndex(fChoice), [ticked](grid::GridColumn &c) {
        c.caption = ticked ? QStringLiteral("√") : QStringLiteral("□");
    });
}

// Show events come again when a hidden window is shown once more. The flag keeps FormShow to the
// first one, so the user's criteria are not reset later.
void BatchTaxWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void BatchTaxWindow::FormShow()
{
    setWindowTitle(kind_.title);
    lab_title->setText(kind_.title);
    batchdate->setDate(QDate::currentDate());
    // Setting an index would emit currentIndexChanged and run criteriaChanged. The blockers last
    // to the end of the method, while the one for cmb_cds1 lives inside its own block because that
    // combo may be missing.
    const QSignalBlocker b1(cmb_gubun), b3(cmb_cds2);
    cmb_gubun->setCurrentIndex(0);
    if (cmb_cds1) {
        const QSignalBlocker b2(cmb_cds1);
        cmb_cds1->setCurrentIndex(0);
    }
    // The inquiry starts without the discount, which is the second item.
    cmb_cds2->setCurrentIndex(1);
    startdate->setDate(nowdate_);
    enddate->setDate(nowdate_);
    // Direct printing is preselected when the setting holds exactly 바로인쇄; an empty or different
    // value gives the preview.
    if (cmb_preview)
        cmb_preview->setCurrentIndex(dm_.setting(QStringLiteral("se_taxpreview")) == QStringLiteral("바로인쇄") ? 1 : 0);
    // In the state "Setting" the issue action is disabled, which disables its button too. The save
    // action is left as it is.
    if (kind_.electronic()) {
        ElecTaxState = elecTaxState();
        ac_prt->setEnabled(ElecTaxState != QLatin1String("Setting"));
    }
    ShowChosenTotals();
    btn_view->setFocus();
}

// Translates the controls into the values the queries take. Without cmb_cds1 the batch counts as
// not zero-rated, and the dates are passed as yyyy-MM-dd text.
BatchCriteria BatchTaxWindow::criteria() const
{
    BatchCriteria c;
    c.side = cmb_gubun->currentIndex() == 1 ? BatchSide::Purchase : BatchSide::Sale;
    c.zeroRated = cmb_cds1 && cmb_cds1->currentIndex() == 1;
    c.withDiscount = cmb_cds2->currentIndex() == 0;
    c.start = startdate->date().toString(QStringLiteral("yyyy-MM-dd"));
    c.end = enddate->date().toString(QStringLiteral("yyyy-MM-dd"));
    return c;
}

// Rows read for the earlier choice must not stay on screen beside a new one, so the grid is
// emptied until the next inquiry. The date fields are not connected to this; a changed period
// takes effect when the user inquires again.
void BatchTaxWindow::criteriaChanged()
{
    taGrid1TV1->model().clear();
}

void BatchTaxWindow::ac_inquireExecute()
{
    // A click can arrive from processEvents in the middle of a run. Reloading then would replace
    // the records whose positions the run still uses.
    if (run_)
        return;
    LoadBatchRows();
}

// Reads first and touches the window afterwards: on a database error the grid and inquired_ both
// keep their former state and still belong together.
void BatchTaxWindow::LoadBatchRows()
{
    const BatchCriteria c = criteria();
    std::vector<BatchRow> rows;
    try {
        // The batch:: qualifier is needed because the member function of the same name would
        // otherwise hide the free function.
        rows = batch::LoadBatchRows(dm_.FDConnection1, kind_, c,
                                    {nowdate_, dm_.setting(QStringLiteral("se_youngsu")),
                                     dm_.setting(QStringLiteral("ki_orderby"))});
    } catch (const db::DbError &e) {
        error(QStringLiteral("거래 내역을 읽지 못했습니다.\r") + e.text());
        return;
    }
    // Remembered only after the read has succeeded, so that lines and runs refer to the rows
    // really shown, even if the user changes the period afterwards.
    inquired_ = c;
    std::vector<grid::Record> records;
    records.reserve(rows.size());
    const grid::GridModel &m = taGrid1TV1->model();
    for (const BatchRow &r : rows) {
        // Every cell starts null and those not set below stay so. This is how 번호1 and 번호2 begin
        // empty, and since each row is loaded ticked, a fresh inquiry appears in blue.
        grid::Record rec(std::size_t(m.columnCount()));
        // Fields without a column are skipped, which is what drops vat and sum in a bill window.
        const auto set = [&](const QString &field, const QVariant &v) {
            if (const int i = m.columnIndex(field); i >= 0)
                rec[std::size_t(i)] = v;
        };
        set(fOrder, QString::number(r.order));
        set(fChoice, true);
        set(fCuno, r.cu_no);
        set(fDate, r.date.toString(QStringLiteral("yyyy-MM-dd")));
        set(fSaup, r.saup);
        set(fSub, r.subcode);
        set(fName, r.name);
        set(fDaepyo, r.daepyo);
        set(fItem, r.pummyung);
        set(fGum, cellOf(r.gum));
        set(fVat, cellOf(r.vat));
        set(fSum, cellOf(r.sum));
        set(fYc, r.yc);
        set(fBigo, QString());
        set(fDam1, r.damdang1);
        set(fTel1, r.tel1);
        set(fMail1, r.email1);
        set(fDam2, r.damdang2);
        set(fTel2, r.tel2);
        set(fMail2, r.email2);
        set(fAdd1, r.add1);
        set(fAdd2, r.add2);
        set(fUptae, r.uptae);
        set(fJongmok, r.jongmok);
        set(fMoney, cellOf(r.money));
        set(fCheck, cellOf(r.moneycheck));
        set(fBill, cellOf(r.bill));
        set(fUncollect, cellOf(r.uncollect));
        records.push_back(std::move(rec));
    }
    taGrid1TV1->setRows(std::move(records));
    ShowChosenTotals();
}

// Rebuilds a BatchRow from the cells, so the user's edits count and not the values first read. A
// missing column gives empty text or no amount; the customer number is read without that check
// because every window has its column.
BatchRow BatchTaxWindow::rowAt(int record) const
{
    const grid::Grid &g = *taGrid1TV1;
    const auto text = [&](const QString &field) {
        return g.columnIndex(field) >= 0 ? g.value(record, field).toString() : QString();
    };
    const auto amount = [&](const QString &field) {
        return g.columnIndex(field) >= 0 ? amountOf(g.value(record, field)) : std::nullopt;
    };
    BatchRow r;
    r.order = text(fOrder).toInt();
    r.chosen = g.model().isTicked(record, fChoice);
    r.cu_no = g.value(record, fCuno).toInt();
    r.bun1 = text(fBun1);
    r.bun2 = text(fBun2);
    // Text that is not a real date, such as one with month 13, gives an invalid QDate instead of
    // an error, so users of the row have to check it.
    r.date = QDate::fromString(text(fDate).trimmed(), QStringLiteral("yyyy-MM-dd"));
    r.saup = text(fSaup);
    r.subcode = text(fSub);
    r.name = text(fName);
    r.daepyo = text(fDaepyo);
    r.pummyung = text(fItem);
    r.gum = amount(fGum);
    r.vat = amount(fVat);
    r.sum = amount(fSum);
    r.yc = text(fYc);
    r.bigo = text(fBigo);
    r.damdang1 = text(fDam1);
    r.tel1 = text(fTel1);
    r.email1 = text(fMail1);
    r.damdang2 = text(fDam2);
    r.tel2 = text(fTel2);
    r.email2 = text(fMail2);
    r.add1 = text(fAdd1);
    r.add2 = text(fAdd2);
    r.uptae = text(fUptae);
    r.jongmok = text(fJongmok);
    r.money = amount(fMoney);
    r.moneycheck = amount(fCheck);
    r.bill = amount(fBill);
    r.uncollect = amount(fUncollect);
    return r;
}

// Takes unticked records too, which keeps vector index and record number equal. rowChanged relies
// on that, so filtering here would send numbers to the wrong rows.
std::vector<BatchRow> BatchTaxWindow::gridRows() const
{
    std::vector<BatchRow> rows;
    for (int i = 0; i < taGrid1TV1->recordCount(); ++i)
        rows.push_back(rowAt(i));
    return rows;
}

// Shows the deals behind the clicked customer, queried with the criteria of the listed rows. If
// the query fails, the lines shown before remain.
void BatchTaxWindow::LoadCustomerLines()
{
    std::vector<BatchLine> lines;
    try {
        lines = batch::LoadCustomerLines(dm_.FDConnection1, kind_, inquired_, cu_no);
    } catch (const db::DbError &e) {
        error(QStringLiteral("거래 내역을 읽지 못했습니다.\r") + e.text());
        return;
    }
    std::vector<grid::Record> records;
    for (const BatchLine &l : lines) {
        // Eight values in the order of lineColumns, then gum and vat unless it is a bill, then
        // sum: 11 cells for a tax invoice and 9 for a bill.
        grid::Record r{l.date, l.gubun, l.code, l.pummyung, l.gukuk, l.danwi, l.su, l.dan};
        if (!kind_.bill()) {
            r.push_back(l.gum);
            r.push_back(l.vat);
        }
        r.push_back(l.sum);
        records.push_back(std::move(r));
    }
    taGrid2TV1->setRows(std::move(records));
}

// Recounts from the whole grid each time instead of keeping running sums, so it can be called
// after any change. The count reads as chosen/all, for example 3/10.
void BatchTaxWindow::ShowChosenTotals()
{
    const ChosenTotals t = chosenTotals(gridRows());
    lab_count->setText(number(t.count) + QLatin1Char('/') + number(t.all));
    lab_AmountVos->setText(number(t.supply));
    lab_AmountTax->setText(number(t.vat));
    // A bill has no sum column, so its supply amount is shown as the total.
    lab_AmountSum->setText(number(kind_.bill() ? t.supply : t.total));
    // The row colours depend on the ticks, so the visible rows are repainted along with the
    // totals.
    taGrid1TV1->view()->viewport()->update();
}

// Writes the date into every record, ticked or not. Nothing is stored at this point; a run picks
// the new date up when it reads the grid.
void BatchTaxWindow::btn_ChangeDateClick()
{
    const QString date = batchdate->date().toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 0; i < taGrid1TV1->recordCount(); ++i)
        taGrid1TV1->model().setValue(i, fDate, date);
}

void BatchTaxWindow::ac_btn_dateExecute()
{
    PublicDate1_f1->openUnder(btn_date);
}

// The single way into a run, shared by issuing, paper printing and saving. The call returns when
// the work is finished, cancelled or stopped by a UserError.
void BatchTaxWindow::runOver(const std::function<void(BatchRun &)> &work)
{
    if (run_)
        return;
    // A value still being typed is not in the model yet. The editor must be closed before
    // gridRows, or the run would use the old value.
    taGrid1TV1->commitOpenEditor();
    runRows_ = gridRows();
    // Works on a copy, so the business data read fresh from the settings for this run does not
    // change env_.
    BatchServices services = env_.services;
    services.own = OwnBusiness::of(dm_);
    BatchRunHost &host = *this;
    // From here on run_ is set, which turns away further runs and inquiries and gives the cancel
    // and close actions something to cancel.
    run_ = std::make_unique<BatchRun>(dm_.FDConnection1, kind_, runRows_, inquired_, host, services);
    try {
        work(*run_);
    } catch (const UserError &e) {
        // The exception may have left the window in its running state, so the buttons and the grid
        // are released before the message box waits for the user.
        running(false);
        error(e.message());
    }
    // Done after the work has returned, because the BatchRun must not be destroyed while one of
    // its own methods is still on the stack.
    run_.reset();
    ShowChosenTotals();
}

// cmb_preview exists only in paper windows, so it may be used in the second branch alone. Its
// first item, index 0, asks for the preview.
void BatchTaxWindow::ac_prtExecute()
{
    if (kind_.electronic())
        runOver([](BatchRun &r) { r.issue(); });
    else
        runOver([this](BatchRun &r) { r.issuePaper(cmb_preview->currentIndex() == 0); });
}

void BatchTaxWindow::ac_savExecute()
{
    runOver([](BatchRun &r) { r.saveOnly(); });
}

// Has an effect only when the click is delivered during a run, through processEvents; runOver then
// clears run_ once the work returns.
void BatchTaxWindow::ac_cncExecute()
{
    if (run_)
        run_->cancel();
}

// The run is told before the dialog closes, because runOver may still be on the stack below this
// call.
void BatchTaxWindow::ac_extExecute()
{
    if (run_)
        run_->cancel();
    reject();
}

// ---- the run's host ----

void BatchTaxWindow::inform(const QString &text)
{
    QMessageBox::information(this, applicationTitle(), text);
}

void BatchTaxWindow::message(const QString &text)
{
    // Built by hand because the static QMessageBox functions each bring an icon, and this notice
    // is meant to have none.
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, this);
    box.exec();
}

void BatchTaxWindow::error(const QString &text)
{
    QMessageBox::critical(this, applicationTitle(), text);
}

// Closing the box without an answer counts as No, so only an explicit Yes lets the caller go on.
bool BatchTaxWindow::confirm(const QString &text)
{
    return QMessageBox::information(this, applicationTitle(), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

// A function supplied in the environment takes precedence over the program's own lookup; the other
// optional hooks below follow the same pattern, each with its own default.
QString BatchTaxWindow::elecTaxState()
{
    if (env_.elecTaxState)
        return env_.elecTaxState(this);
    return app::GetElecTaxState(dm_, this);
}

// Lets the cancel button react and the grid repaint during a run. It also lets other actions in,
// which is why they test run_ first.
void BatchTaxWindow::processEvents()
{
    QCoreApplication::processEvents();
}

// Copies the numbers of one row from runRows_ to the record at the same position. An empty number
// is written as null, and a filled 번호2 takes the blue off a ticked row.
void BatchTaxWindow::rowChanged(int index)
{
    const BatchRow &r = runRows_.at(std::size_t(index));
    taGrid1TV1->model().setValue(index, fBun1, r.bun1.isEmpty() ? QVariant() : QVariant(r.bun1));
    taGrid1TV1->model().setValue(index, fBun2, r.bun2.isEmpty() ? QVariant() : QVariant(r.bun2));
}

// Refreshes the window this one was opened from, found by a name built from the caller tag:
// "DealManagement" gives "TDealManagement_f". Registers and ledgers have different refresh calls,
// hence the two branches. Another caller, or a window that is not found, means nothing is
// refreshed.
void BatchTaxWindow::refreshOpener()
{
    const QString caller = app::callerTags.EdocCaller;
    if (caller == QLatin1String("TaxManagement") || caller == QLatin1String("TaxEManagement")) {
        if (InvoiceRegisterView *r = invoiceRegisterView(QLatin1Char('T') + caller + QStringLiteral("_f")))
            r->dbRefresh();
    } else if (caller == QLatin1String("DealManagement") || caller == QLatin1String("PeriodManagement")) {
        if (app::DealOpener *ledger = app::dealOpener(QLatin1Char('T') + caller + QStringLiteral("_f")))
            ledger->WriteContentsToGrid();
    }
}

void BatchTaxWindow::serviceNotice(const QString &state)
{
    if (env_.serviceNotice)
        env_.serviceNotice(state, this);
}

void BatchTaxWindow::printDocument(const BatchPrintRow &row, bool preview)
{
    const app::Settings s(dm_.InfoData1);
    // Set before the output starts; the tag joins the kind's printTag with _Preview or _Print.
    app::callerTags.PrintCallerMode = kind_.printTag + (preview ? QStringLiteral("_Preview") : QStringLiteral("_Print"));
    PaperInvoicePrintData data = fromBatch(row, PrintOptions::of(s), kind_.bill());
    // The supplier has to be filled in before the data is moved into the page on the next line.
    fillSupplier(data, s);
    PaperInvoicePage page(std::move(data), pageSetupOf(s));
    if (preview)
        paperInvoiceOutput().preview(page, this);
    else
        paperInvoiceOutput().print(page);
}

bool BatchTaxWindow::userInfoCheck()
{
    // Without a hook the check passes.
    return env_.userInfoCheck ? env_.userInfoCheck() : true;
}

// The fallback sleeps on the GUI thread, so the window does not respond until the time is over and
// clicks wait for the next processEvents. A supplied hook can replace the wait.
void BatchTaxWindow::pause(int milliseconds)
{
    if (env_.pause)
        env_.pause(milliseconds);
    else
        QThread::msleep(unsigned(milliseconds));
}

// Swaps the issue button for the cancel button and locks what could change the rows. The issue
// button is hidden, not disabled, so the disabling done in FormShow is not undone when the run
// ends.
void BatchTaxWindow::running(bool on)
{
    btn_cnc->setVisible(on);
    btn_print->setVisible(!on);
    btn_view->setEnabled(!on);
    btn_ChangeDate->setEnabled(!on);
    if (btn_sav)
        btn_sav->setEnabled(!on);
    // Edits made during a run would not reach runRows_, which was copied at the start, so the grid
    // is locked until the end.
    taGrid1TV1->setReadOnly(on);
}

// The four classes below differ only in the kind they pass: tax invoice or bill, electronic or
// paper. Differences in columns, controls and run type follow from that value in the base class.
TBatchTax_f::TBatchTax_f(app::Tdbmdl_f &dm, QDate nowdate, BatchWindowEnvironment environment, QWidget *parent)
    : BatchTaxWindow(batchWindowKind(DocumentKind::TaxInvoice, BatchMedium::Electronic), dm, nowdate,
                     std::move(environment), parent)
{
}
TBatchTaxPaper_f::TBatchTaxPaper_f(app::Tdbmdl_f &dm, QDate nowdate, BatchWindowEnvironment environment,
                                   QWidget *parent)
    : BatchTaxWindow(batchWindowKind(DocumentKind::TaxInvoice, BatchMedium::Paper), dm, nowdate,
                     std::move(environment), parent)
{
}
// Bill windows leave out the tax columns and tax totals.
TBatchTaxE_f::TBatchTaxE_f(app::Tdbmdl_f &dm, QDate nowdate, BatchWindowEnvironment environment, QWidget *parent)
    : BatchTaxWindow(batchWindowKind(DocumentKind::Bill, BatchMedium::Electronic), dm, nowdate,
                     std::move(environment), parent)
{
}
TBatchTaxEPaper_f::TBatchTaxEPaper_f(app::Tdbmdl_f &dm, QDate nowdate, BatchWindowEnvironment environment,
                                     QWidget *parent)
    : BatchTaxWindow(batchWindowKind(DocumentKind::Bill, BatchMedium::Paper), dm, nowdate, std::move(environment),
                     parent)
{
}

} // namespace kovantu::invoices::batch
