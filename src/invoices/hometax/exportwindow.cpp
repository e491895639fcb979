/*
 * Lets the user load a period of sales documents into a grid, tick the ones wanted and turn them
 * into upload workbooks. LoadExportList fills docs_ and the grid's rows in one order, so a row
 * number stands for the same document in both. The ticks live in the grid's model and the amounts
 * in docs_; SumChosen and FillHomeTaxData read the two side by side. An export checks the
 * permission, gathers the ticked documents into HomeTaxData1 and passes them to the export run,
 * which calls back so that a written file's documents are marked and the register is refreshed.
 */
#include "invoices/hometax/exportwindow.h"

#include "app/amountbox.h"
#include "app/daterange.h"
#include "app/datehelpers.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/picking.h"
#include "app/programfolder.h"
#include "invoices/paper/invoiceviews.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kovantu::invoices::hometax {

namespace {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

// Grid field names are this prefix plus the column's own word, as column() joins them. It has to
// stand above the names built from it, because namespace-scope objects in one file are initialised
// from top to bottom.
const QString P = QStringLiteral("htGrid1TV1");
const QString F_CHOICE = P + QStringLiteral("선택");
const QString F_NO = P + QStringLiteral("no");
// The check column's header before and after its first click.
const QString kGlyphs[] = {QStringLiteral("☑"), QStringLiteral("☐")};

// The values are positions in listBands, so both lists must keep one order. Item1 to Item4 must
// also stay consecutive, since listColumns computes the band of item k as Item1 + k - 1.
enum Band { Issue, Business1, Business2, Item1, Item2, Item3, Item4, Payment };

GridColumn column(const QString &name, const QString &caption, int width, int band, ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = P + name;
    c.caption = caption;
    c.width = width;
    c.band = band;
    c.kind = kind;
    c.focusable = kind == ColumnKind::Tick;
    return c;
}

// The order here is a contract with recordOf, which supplies values by position and not by name.
// With tax there are 14 + 1 + 1 + 4 * 8 + 6 = 54 columns; without it the document's tax column and
// the four item tax columns fall away, leaving 49. A change here needs the same change there, or
// later values land under wrong captions.
std::vector<GridColumn> listColumns(const HomeTaxKind &kind)
{
    const bool vat = kind.hasVat();
    const auto amount = [&](const QString &name, const QString &caption, int width, int band,
                            text::NumberFormat format = text::NumberFormat::format_0) {
        GridColumn c = column(name, caption, width, band, ColumnKind::Number);
        c.numberFormat = format;
        c.numberFormatSet = vat; // the bill window shows its numbers unformatted
        return c;
    };
    // The caption begins as the ticked glyph, and showChoiceGlyph swaps it when the header tick
    // changes. This is the one column that listColumns makes editable.
    GridColumn choice = column(QStringLiteral("선택"), kGlyphs[0], 30, Issue, ColumnKind::Tick);
    choice.editable = true;
    choice.headerTick = true;
    choice.headerTickToggle = true;
    std::vector<GridColumn> cols = {
        choice,
        column(QStringLiteral("전송"), QStringLiteral("전송"), 60, Issue),
        column(QStringLiteral("계산서종류"), QStringLiteral("종류"), 40, Issue),
        column(QStringLiteral("작성일자"), QStringLiteral("작성일자"), 80, Issue),
        column(QStringLiteral("사업자번호"), QStringLiteral("사업자번호"), 95, Business1),
        column(QStringLiteral("종사업장번호"), QStringLiteral("종사업장번호"), 50, Business1),
        column(QStringLiteral("상호"), QStringLiteral("상호"), 120, Business1),
        column(QStringLiteral("대표자"), QStringLiteral("대표자"), 70, Business2),
        column(QStringLiteral("주소"), QStringLiteral("주소1"), 180, Business2),
        column(QStringLiteral("업태"), QStringLiteral("업태"), 70, Business2),
        column(QStringLiteral("종목"), QStringLiteral("종목"), 70, Business2),
        column(QStringLiteral("이메일1"), QStringLiteral("이메일1"), 120, Business2),
        column(QStringLiteral("이메일2"), QStringLiteral("이메일2"), 120, Business2),
        amount(QStringLiteral("공급가액"), QStringLiteral("공급가액"), 90, Business2),
    };
    if (vat)
        cols.push_back(amount(QStringLiteral("세액"), QStringLiteral("세액"), 80, Business2));
    cols.push_back(column(QStringLiteral("비고"), QStringLiteral("비고"), 120, Business2));
    // Adds one group of columns per item slot. For k = 3 the band is Item1 + 2 = Item3 and a field
    // reads htGrid1TV1품목3. The bound of 4 matches the four slots that recordOf writes out for each
    // document.
    for (int k = 1; k <= 4; ++k) {
        const QString n = QString::number(k);
        const int band = Item1 + k - 1;
        cols.push_back(column(QStringLiteral("일자") + n, QStringLiteral("일자") + n, 40, band));
        cols.push_back(column(QStringLiteral("품목") + n, QStringLiteral("품목") + n, 120, band));
        cols.push_back(column(QStringLiteral("규격") + n, QStringLiteral("규격") + n, 70, band));
        cols.push_back(amount(QStringLiteral("수량") + n, QStringLiteral("수량") + n, 60, band, text::NumberFormat::format_s2));
        cols.push_back(amount(QStringLiteral("단가") + n, QStringLiteral("단가") + n, 70, band, text::NumberFormat::format_s2));
        cols.push_back(amount(QStringLiteral("공급가액") + n, QStringLiteral("공급가액") + n, 90, band));
        if (vat)
            cols.push_back(amount(QStringLiteral("세액") + n, QStringLiteral("세액") + n, 80, band));
        cols.push_back(column(QStringLiteral("품목비고") + n, QStringLiteral("품목비고") + n, 90, band));
    }
    cols.push_back(amount(QStringLiteral("현금"), QStringLiteral("현금"), 80, Payment));
    cols.push_back(amount(QStringLiteral("수표"), QStringLiteral("수표"), 80, Payment));
    cols.push_back(amount(QStringLiteral("어음"), QStringLiteral("어음"), 80, Payment));
    cols.push_back(amount(QStringLiteral("외상미수금"), QStringLiteral("외상미수금"), 90, Payment));
    cols.push_back(column(QStringLiteral("영수청구"), QStringLiteral("영수/청구"), 70, Payment));
    GridColumn no = column(QStringLiteral("no"), QString(), 0, -1, ColumnKind::Number);
    no.visible = false;
    no.hiddenKey = true;
    no.customizable = false;
    cols.push_back(no);
    return cols;
}

std::vector<GridBand> listBands()
{
    return {GridBand(QStringLiteral("발급정보"), true, {}, true),
            GridBand(QStringLiteral("사업자1"), true, {}, true),
            GridBand(QStringLiteral("사업자2")),
            GridBand(QStringLiteral("품목1")),
            GridBand(QStringLiteral("품목2")),
            GridBand(QStringLiteral("품목3")),
            GridBand(QStringLiteral("품목4")),
            GridBand(QStringLiteral("결제"))};
}

// Lays a document out by position for listColumns; vat must come from the same kind, so that tax
// values appear exactly where tax columns exist. The tick written here is only the starting state:
// later clicks change the grid's model and not the ExportDoc.
grid::Record recordOf(const ExportDoc &d, bool vat)
{
    grid::Record r = {d.chosen, d.sent, d.kind, d.date, d.saup, d.subcode, d.name, d.captain, d.address,
                      d.uptae, d.jongmok, d.email, d.email2, d.gum};
    if (vat)
        r.push_back(d.vat);
    r.push_back(d.bigo);
    for (const ItemSlot &s : d.items) {
        r.insert(r.end(), {s.il, s.product, s.gukuk, s.su, s.dan, s.gum});
        if (vat)
            r.push_back(s.vat);
        r.push_back(s.bigo);
    }
    r.insert(r.end(), {d.money, d.moneycheck, d.bill, d.uncollect, d.yc, d.no});
    return r;
}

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


// A stand-in picture of the portal's page, of the page's size.
QPixmap portalPicture(int number, QSize size)
{
    QPixmap pm(size);
    pm.fill(QColor(0xF4, 0xF6, 0xFA));
    QPainter p(&pm);
    p.setPen(QColor(0x9A, 0xA4, 0xB5));
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height, so
    // the right and bottom edges are pulled in by 1; otherwise they would fall outside the pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    p.fillRect(QRect(0, 0, size.width(), 40), QColor(0x1F, 0x4E, 0x96));
    QFont f = p.font();
    f.setPixelSize(28);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("홈택스 화면 %1").arg(number));
    return pm;
}

// Message boxes and the main window's save dialog.
class WindowPrompts : public ExportPrompts {
public:
    explicit WindowPrompts(QWidget *owner) : owner_(owner) {}
    void inform(const QString &message) override
    {
        QMessageBox::information(owner_, app::applicationTitle(), message, QMessageBox::Ok);
    }
    void warn(const QString &message) override { QMessageBox::warning(owner_, app::applicationTitle(), message); }
    QString savePath(const QString &proposedName) override
    {
        // The upload workbook is the Excel 97-2003 format HomeTax takes.
        return app::runSaveDialog(app::SaveTarget::xls(proposedName), owner_);
    }
    void offerOpen() override { app::OfferOpenSavedFile(owner_); }

private:
    QWidget *owner_;
};

} // namespace

// Does nothing when no register of that class is found. The refresh comes before
// FilterValueToEdit, so that call works on the refreshed view.
void refreshRegisterByName(const QString &registerClass)
{
    if (InvoiceRegisterView *view = invoiceRegisterView(registerClass)) {
        view->dbRefresh();
        view->FilterValueToEdit();
    }
}

// The kind, data module and folder are kept as references, so each must outlive the window.
// build() has to come before the lines that set dates, clear the search box and move the focus,
// because the widget pointers have no value until it has run.
HomeTaxExportWindow::HomeTaxExportWindow(const HomeTaxKind &kind, app::Tdbmdl_f &dm,
                                         const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent)
    : QDialog(parent), kind_(kind), dm_(dm), folder_(folder), nowdate_(nowdate)
{
    setObjectName(kind.windowClass);
    build();
    // The lambda copies the class name and looks the register up at each call, so it holds no
    // pointer to a register that may have been closed since. A caller can replace this function
    // after construction.
    refreshRegister = [cls = kind.invoice->registerWindow] { refreshRegisterByName(cls); };

    // Showing.
    setWindowTitle(QStringLiteral("홈택스 전송 엑셀 양식 만들기"));
    // The period starts out as the month of nowdate. Nothing is loaded yet: the grid stays empty
    // until LoadExportList runs.
    startdate->setDate(app::dateBeginOfMonth(nowdate));
    enddate->setDate(app::dateEndOfMonth(nowdate));
    edt_InterSearch->clear();
    cxScrollBox1->setFocus();
}

HomeTaxExportWindow::~HomeTaxExportWindow() = default;

void HomeTaxExportWindow::build()
{
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    const auto action = [this](const QString &name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        return a;
    };
    ac_ext = action(QStringLiteral("ac_ext"), QStringLiteral("닫기"));
    ac_howuse = action(QStringLiteral("ac_howuse"), QStringLiteral("도움말 넓게 보기"));
    ac_urlOpen = action(QStringLiteral("ac_urlOpen"), QStringLiteral("홈택스 접속"));
    ac_ExcelCopy = action(QStringLiteral("ac_ExcelCopy"), QStringLiteral("[A] 홈택스 파일 생성"));
    ac_excel = action(QStringLiteral("ac_excel"), QStringLiteral("[B] 홈택스 파일 생성"));
    ac_InterSearch = action(QStringLiteral("ac_InterSearch"), QStringLiteral("찾기"));
    ac_SearchClear = action(QStringLiteral("ac_SearchClear"), QStringLiteral("지움"));

    auto *root = new QHBoxLayout(this);
    auto *main = new QVBoxLayout;
    root->addLayout(main, 1);

    auto *top = new QHBoxLayout;
    lab_title = new QLabel(QStringLiteral("홈택스 파일 생성"), this);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont tf = lab_title->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    lab_title->setFont(tf);
    top->addWidget(lab_title);
    top->addStretch();
    btn_excelcopy = new QToolButton(this);
    btn_excelcopy->setObjectName(QStringLiteral("btn_excelcopy"));
    btn_excelcopy->setText(QStringLiteral("홈택스 파일 생성"));
    // The button has two parts: a click on its face is connected below to way [A], while its arrow
    // opens the menu with both ways.
    btn_excelcopy->setPopupMode(QToolButton::MenuButtonPopup);
    Popup_Excel = new QMenu(btn_excelcopy);
    Popup_Excel->setObjectName(QStringLiteral("Popup_Excel"));
    Popup_Excel->addAction(ac_ExcelCopy);
    Popup_Excel->addAction(ac_excel);
    btn_excelcopy->setMenu(Popup_Excel);
    connect(btn_excelcopy, &QToolButton::clicked, ac_ExcelCopy, &QAction::trigger);
    top->addWidget(btn_excelcopy);
    btn_urlOpen = app::actionButton(QStringLiteral("btn_urlOpen"), ac_urlOpen, this);
    top->addWidget(btn_urlOpen);
    btn_HowUse1 = app::actionButton(QStringLiteral("btn_HowUse1"), ac_howuse, this);
    top->addWidget(btn_HowUse1);
    btn_ext = app::actionButton(QStringLiteral("btn_ext"), ac_ext, this);
    top->addWidget(btn_ext);
    main->addLayout(top);

    auto *filter = new QHBoxLayout;
    edt_InterSearch = new QLineEdit(this);
    edt_InterSearch->setObjectName(QStringLiteral("edt_InterSearch"));
    edt_InterSearch->setPlaceholderText(QStringLiteral("검색어"));
    filter->addWidget(edt_InterSearch);
    btn_InterSearch = app::actionButton(QStringLiteral("btn_InterSearch"), ac_InterSearch, this);
    btn_SearchClear = app::actionButton(QStringLiteral("btn_SearchClear"), ac_SearchClear, this);
    filter->addWidget(btn_InterSearch);
    filter->addWidget(btn_SearchClear);
    filter->addStretch();
    startdate = new QDateEdit(this);
    startdate->setObjectName(QStringLiteral("startdate"));
    enddate = new QDateEdit(this);
    enddate->setObjectName(QStringLiteral("enddate"));
    for (QDateEdit *e : {startdate, enddate}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    btn_date = new QPushButton(QStringLiteral("..."), this);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    // A push button in a QDialog is auto-default unless told otherwise, so Enter pressed in a
    // field such as the search box could also click it.
    btn_date->setAutoDefault(false);
    btn_date->setFixedWidth(28);
    btn_view = new QPushButton(QStringLiteral("조회"), this);
    btn_view->setObjectName(QStringLiteral("btn_view"));
    btn_view->setAutoDefault(false);
    filter->addWidget(startdate);
    filter->addWidget(btn_date);
    filter->addWidget(new QLabel(QStringLiteral("~"), this));
    filter->addWidget(enddate);
    filter->addWidget(btn_view);
    main->addLayout(filter);

    htGrid1 = new grid::Grid(listColumns(kind_), listBands(), this);
    htGrid1->setObjectName(QStringLiteral("htGrid1"));
    htGrid1->view()->setObjectName(QStringLiteral("htGrid1TV1"));
    htGrid1->setGroupByBoxVisible(false);
    htGrid1->setGroupingEnabled(false);
    htGrid1->setFilterRowVisible(false);
    htGrid1->setFooterVisible(false);
    htGrid1->setReadOnly(false);
    connect(htGrid1, &grid::Grid::valueEdited, this, [this](int, const QString &field) {
        if (field == F_CHOICE)
            SumChosen();
    });
    connect(htGrid1, &grid::Grid::headerTickToggled, this, [this] {
        showChoiceGlyph();
        SumChosen();
    });
    main->addWidget(htGrid1, 1);

    auto *footer = new QHBoxLayout;
    lab_count = new QLabel(QStringLiteral("Count"), this);
    lab_count->setObjectName(QStringLiteral("lab_count"));
    footer->addWidget(lab_count);
    footer->addStretch();
    ced_sumgum = amountBox(this, QStringLiteral("ced_sumgum"));
    ced_sumvat = amountBox(this, QStringLiteral("ced_sumvat"));
    footer->addWidget(new QLabel(QStringLiteral("공급가액계"), this));
    footer->addWidget(ced_sumgum);
    // The tax caption and box are created for both kinds and merely hidden for the one without
    // tax; SumChosen can then set ced_sumvat without asking for the kind.
    auto *vatCaption = new QLabel(QStringLiteral("세액계"), this);
    footer->addWidget(vatCaption);
    footer->addWidget(ced_sumvat);
    vatCaption->setVisible(kind_.hasVat());
    ced_sumvat->setVisible(kind_.hasVat());
    main->addLayout(footer);

    root->addWidget(buildHelp());

    PublicDate1_f1 = new app::TPublicDate1_f(startdate, enddate, this);
    PublicDate1_f1->setObjectName(QStringLiteral("PublicDate1_f1"));
    PublicDate1_f1->hide();
    connect(btn_date, &QPushButton::clicked, this, [this] {
        // The chooser opens under the button and is pushed left when it would pass the window's
        // edge: with a window 1200 wide, a chooser 300 wide and the button at 1000, x becomes 900.
        // The outer qMax gives 0 when the chooser is wider than the window, and raise() puts it
        // above its sibling widgets.
        const QPoint at = btn_date->mapTo(this, QPoint(0, btn_date->height()));
        PublicDate1_f1->move(qMax(0, qMin(at.x(), width() - PublicDate1_f1->width())), at.y());
        PublicDate1_f1->OpenDate();
        PublicDate1_f1->raise();
        PublicDate1_f1->setFocus();
    });

    connect(btn_view, &QPushButton::clicked, this, &HomeTaxExportWindow::btn_viewClick);
    connect(ac_ext, &QAction::triggered, this, &QDialog::reject);
    connect(ac_howuse, &QAction::triggered, this, &HomeTaxExportWindow::ac_howuseExecute);
    connect(ac_urlOpen, &QAction::triggered, this, &HomeTaxExportWindow::ac_urlOpenExecute);
    connect(ac_ExcelCopy, &QAction::triggered, this, &HomeTaxExportWindow::ac_ExcelCopyExecute);
    connect(ac_excel, &QAction::triggered, this, &HomeTaxExportWindow::ac_excelExecute);
    connect(ac_InterSearch, &QAction::triggered, this, &HomeTaxExportWindow::ac_InterSearchExecute);
    connect(ac_SearchClear, &QAction::triggered, this, &HomeTaxExportWindow::ac_SearchClearExecute);
    // Enter in the search box finds, as the box's default button.
    connect(edt_InterSearch, &QLineEdit::returnPressed, ac_InterSearch, &QAction::trigger);
    resize(1200, 640);
}

QWidget *HomeTaxExportWindow::buildHelp()
{
    pnl_HowUse1 = new QWidget(this);
    pnl_HowUse1->setObjectName(QStringLiteral("pnl_HowUse1"));
    pnl_HowUse1->setFixedWidth(296);
    auto *pl = new QVBoxLayout(pnl_HowUse1);
    pl->setContentsMargins(0, 0, 0, 0);
    cxScrollBox1 = new QScrollArea(pnl_HowUse1);
    cxScrollBox1->setObjectName(QStringLiteral("cxScrollBox1"));
    cxScrollBox1->setWidgetResizable(true);
    cxScrollBox1->setFocusPolicy(Qt::StrongFocus);
    // The scroll area receives wheel events through its viewport, so the filter must sit there for
    // eventFilter to see them.
    cxScrollBox1->viewport()->installEventFilter(this);
    pl->addWidget(cxScrollBox1);

    auto *content = new QWidget;
    auto *cl = new QVBoxLayout(content);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    const auto text = [&](const QString &t, bool heading = false) {
        auto *l = new QLabel(t, content);
        l->setWordWrap(true);
        QFont f = font;
        f.setBold(heading);
        l->setFont(f);
        if (heading)
            l->setStyleSheet(QStringLiteral("color: red"));
        cl->addWidget(l);
    };
    // The picture is drawn at full size and then scaled to a width of 260, keeping its
    // proportions: 600 by 482 becomes about 260 by 209, which fits the 296-wide panel.
    const auto picture = [&](int number, QSize size) {
        auto *l = new QLabel(content);
        l->setObjectName(QStringLiteral("img_HowUse%1").arg(number));
        const QPixmap pm = portalPicture(number, size);
        l->setPixmap(pm.scaledToWidth(260, Qt::SmoothTransformation));
        cl->addWidget(l);
    };
    text(QStringLiteral("[생성된 엑셀 파일 홈택스에 신고하는 방법]"), true);
    picture(1, {600, 482});
    // Without an address set the step names the portal alone, not an empty "()".
    const QString portal = app::homeTaxPortalAddress(folder_);
    text(QStringLiteral("1. 국세청 홈텍스") + (portal.isEmpty() ? QString() : u'(' + portal + u')')
         + QStringLiteral("에 접속 하여 상단 [로그인]을 누르세요."));
    text(QStringLiteral("2. [공인인증서 로그인] 버튼을 눌러 홈택스에 등록된 공인인증서로 로그인 하세요.."));
    picture(2, {600, 372});
    text(QStringLiteral("3. [조회/발급]을 누르세요."));
    text(QStringLiteral("4. [발급]을 누르세요."));
    text(QStringLiteral("5. [일괄발급]을 누르세요.   [주의]바로 아래에 있는[일괄발급(100건초과시)]로 가시면 안됩니다.."));
    picture(3, {600, 517});
    text(QStringLiteral("6. [세금계산서]탭을 선택하세요."));
    text(QStringLiteral("7. [찾아보기]버튼을 클릭하여 코반투에서 생성한 엑셀파일을 찾으세요."));
    text(QStringLiteral("8. [엑셀파일 변환하기]버튼을 클릭하세요."));
    text(QStringLiteral("9. [일괄발급(50건)]버튼을 클릭하세요. "));
    text(QString());
    cl->addStretch();
    cxScrollBox1->setWidget(content);
    return pnl_HowUse1;
}

bool HomeTaxExportWindow::eventFilter(QObject *watched, QEvent *event)
{
    // One notch of the wheel moves the help by 10.
    if (watched == cxScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        // Just the sign of the delta counts: -120 and -240 both add 10, a positive delta takes 10
        // away and 0 leaves the bar alone. setValue keeps the result within the bar's range.
        // Returning true ends the event here, so the scroll area does not add its own step.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        QScrollBar *bar = cxScrollBox1->verticalScrollBar();
        bar->setValue(bar->value() + (delta < 0 ? 10 : delta > 0 ? -10 : 0));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Checks the period before the database is asked. docs_ is assigned only after the loader has
// returned, so when loading throws, the message appears and the former list stays in the window.
void HomeTaxExportWindow::btn_viewClick()
{
    if (periodTooLong(startdate->date(), enddate->date())) {
        QMessageBox::critical(this, app::applicationTitle(), kPeriodTooLong);
        return;
    }
    try {
        LoadExportList();
    } catch (const std::exception &e) {
        QMessageBox::critical(this, app::applicationTitle(), QString::fromUtf8(e.what()));
    }
}

void HomeTaxExportWindow::LoadExportList()
{
    docs_ = loadExportList(dm_.FDConnection1, *kind_.invoice, startdate->date().toString(QStringLiteral("yyyy-MM-dd")),
                           enddate->date().toString(QStringLiteral("yyyy-MM-dd")));
    // One grid row is made per document, in the same order. SumChosen and FillHomeTaxData depend
    // on this when they pair row r of the model with docs_[r].
    std::vector<grid::Record> rows;
    rows.reserve(docs_.size());
    for (const ExportDoc &d : docs_)
        rows.push_back(recordOf(d, kind_.hasVat()));
    htGrid1->setRows(std::move(rows));
    // Has to be set before SumChosen, which leaves the count label at its first text until a list
    // has been loaded once.
    listChanged_ = true;
    SumChosen();
}

// With three rows of 1000, 700 and 500 and the first and last ticked, gum becomes 1500 and the
// label gets the count text for 2 of 3. A kind without tax loads 0 as each document's vat, so that
// total remains 0.
void HomeTaxExportWindow::SumChosen()
{
    const grid::GridModel &m = htGrid1->model();
    const int choice = m.columnIndex(F_CHOICE);
    int count = 0;
    double gum = 0, vat = 0;
    // Every record, also those the search hides; the model keeps the load's order.
    for (int r = 0; r < m.recordCount() && r < int(docs_.size()); ++r) {
        if (!m.value(r, choice).toBool())
            continue;
        ++count;
        gum += docs_[std::size_t(r)].gum;
        vat += docs_[std::size_t(r)].vat;
    }
    ced_sumgum->setValue(gum);
    ced_sumvat->setValue(vat);
    if (listChanged_)
        lab_count->setText(countText(count, m.recordCount()));
}

// Sets the header tick first, because showChoiceGlyph reads it back to pick the glyph. The rows
// are written between beginUpdate and endUpdate so that the view can take them as one change, and
// the totals are summed after the last row.
void HomeTaxExportWindow::SetAllChosen(bool chosen)
{
    htGrid1->setHeaderTickState(F_CHOICE, chosen);
    const int choice = htGrid1->columnIndex(F_CHOICE);
    htGrid1->viewModel().beginUpdate();
    for (int r = 0; r < htGrid1->recordCount(); ++r)
        htGrid1->model().setValue(r, choice, chosen);
    htGrid1->viewModel().endUpdate();
    showChoiceGlyph();
    SumChosen();
}

void HomeTaxExportWindow::showChoiceGlyph()
{
    const QString glyph = kGlyphs[htGrid1->headerTickState(F_CHOICE) ? 0 : 1];
    htGrid1->model().updateColumn(htGrid1->columnIndex(F_CHOICE), [&](GridColumn &c) { c.caption = glyph; });
}

// Works on a copy of docs_ whose chosen flags are replaced by the present ticks; docs_ itself
// keeps the flags it was loaded with. A document without a row in the model counts as not ticked.
void HomeTaxExportWindow::FillHomeTaxData()
{
    std::vector<ExportDoc> chosen = docs_;
    const grid::GridModel &m = htGrid1->model();
    const int choice = m.columnIndex(F_CHOICE);
    for (int r = 0; r < int(chosen.size()); ++r)
        chosen[std::size_t(r)].chosen = r < m.recordCount() && m.value(r, choice).toBool();
    // Supplier is filled by position, so these settings must follow the order of its members; two
    // swapped lines would still compile and put the wrong text into the supplier's columns.
    const Supplier supplier{dm_.setting(QStringLiteral("my_saup")),    dm_.setting(QStringLiteral("my_subcode")),
                            dm_.setting(QStringLiteral("my_name")),    dm_.setting(QStringLiteral("my_daepyo")),
                            dm_.setting(QStringLiteral("my_add1")),    dm_.setting(QStringLiteral("my_add2")),
                            dm_.setting(QStringLiteral("my_uptae")),   dm_.setting(QStringLiteral("my_jongmok")),
                            dm_.setting(QStringLiteral("my_email"))};
    HomeTaxData1 = fillHomeTaxData(chosen, supplier, kind_);
    // Adds to the count, so a caller that wants the number for one run sets ChoiceCount to 0
    // first, as runExport does. HomeTaxData1 is replaced instead.
    ChoiceCount += int(HomeTaxData1.size());
}

// Marks first and refreshes second, so a marking that throws skips the refresh. The test guards an
// emptied refreshRegister, since calling an empty std::function throws. This window's own list is
// not reloaded, so its sent column and ticks stay as they were.
void HomeTaxExportWindow::MarkExported()
{
    markExported(dm_.FDConnection1, *kind_.invoice, taxList);
    if (refreshRegister)
        refreshRegister();
}

// Runs one export with the prompts set through setPrompts, or else with message boxes that live
// for this call. A UserError from the permission check is shown and ends the run before any data
// has been gathered.
void HomeTaxExportWindow::runExport(ExportWay way)
{
    WindowPrompts boxes(this);
    ExportPrompts &prompts = prompts_ ? *prompts_ : static_cast<ExportPrompts &>(boxes);
    try {
        // The export writes every document's data to files, as the register's "엑셀" does.
        app::CheckPermission(dm_, QStringLiteral("da_tax_p"));
    } catch (const UserError &e) {
        prompts.warn(e.message());
        return;
    }
    ChoiceCount = 0;
    FillHomeTaxData();
    ExportRequest request;
    request.way = way;
    request.kind = &kind_;
    request.today = QDate::currentDate();
    request.templatePath = folder_.filePath(kTemplateFolder + QLatin1Char('/') + kind_.templateFile);
    request.gaugeOver = this;
    // The qualified name is needed because inside this class runExport means the member. The
    // callback stores the keys before calling MarkExported, which reads them from taxList; an
    // exception from it passes back into the run.
    const ExportOutcome outcome = hometax::runExport(request, HomeTaxData1, prompts, [this](const QStringList &keys) {
        taxList = keys;
        MarkExported();
    });
    taxList = outcome.taxList;
}

void HomeTaxExportWindow::ac_ExcelCopyExecute()
{
    runExport(ExportWay::Template);
}

void HomeTaxExportWindow::ac_excelExecute()
{
    runExport(ExportWay::Build);
}

// The button's text serves as the state: while it offers the wide view, the panel is narrow and a
// click widens it. The caption given in build() must therefore equal the text compared here, and
// the button has to be renamed together with the action for the next click to go the other way.
void HomeTaxExportWindow::ac_howuseExecute()
{
    if (btn_HowUse1->text() == QStringLiteral("도움말 넓게 보기")) {
        pnl_HowUse1->setFixedWidth(630);
        ac_howuse->setText(QStringLiteral("도움말 좁게 보기"));
    } else {
        pnl_HowUse1->setFixedWidth(360);
        ac_howuse->setText(QStringLiteral("도움말 넓게 보기"));
    }
    btn_HowUse1->setText(ac_howuse->text());
    cxScrollBox1->setFocus();
}

// The address is asked for again at each click, while the help text shows the one found when the
// window was built.
void HomeTaxExportWindow::ac_urlOpenExecute()
{
    app::openThroughMainWindow(QUrl(app::homeTaxPortalAddress(folder_)), this);
}

// The search narrows what the grid shows. Ticks on hidden rows stay set, and the totals and the
// export still include them, because both walk the model's records.
void HomeTaxExportWindow::ac_InterSearchExecute()
{
    htGrid1->setFindText(edt_InterSearch->text());
}

// Emptying the box alone would leave the search in force, as nothing here listens to its text
// changes.
void HomeTaxExportWindow::ac_SearchClearExecute()
{
    edt_InterSearch->clear();
    htGrid1->setFindText(QString());
}

// The names equal the windowClass of the two kinds. Each factory makes the window a child of the
// main window, and the window goes on using the data module and folder by reference for its whole
// life.
void registerHomeTaxWindows()
{
    app::registerWindow(QStringLiteral("THomeTaxExportTax_f"), [](app::Tmain_f &m) -> QWidget * {
        return new THomeTaxExportTax_f(m.dataModule(), m.programFolder(), m.nowdate.date(), &m);
    });
    app::registerWindow(QStringLiteral("THomeTaxExportTaxE_f"), [](app::Tmain_f &m) -> QWidget * {
        return new THomeTaxExportTaxE_f(m.dataModule(), m.programFolder(), m.nowdate.date(), &m);
    });
}

} // namespace kovantu::invoices::hometax
