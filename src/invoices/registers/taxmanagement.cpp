/*
 * Runs the register window for tax invoices or bills, with a RegisterWindowKind supplying
 * everything that differs between the two. FormCreate builds the widgets, and the first show
 * queues FormShow, which restores layouts and calls dbRefresh to read the period into the list.
 * Clicking a record stores its key in SelectNO and loads its items; edit, delete and copy commands
 * work from that key and look the record up again. List changes recompute the summary through
 * FilterValueToEdit. Document windows are opened modally by class name, after the shared
 * callerTags have been set for them.
 */
#include "invoices/registers/taxmanagement.h"

#include "app/amountbox.h"
#include "app/datehelpers.h"
#include "app/daterange.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/picking.h"
#include "app/mainmenu.h"
#include "app/programfolder.h"
#include "app/registerwindow.h"
#include "app/windowread.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "platform/text/datetext.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace kovantu::invoices {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The text tells the user to press Yes to go on, so it has to be shown through ask(), which offers
// Yes and No. The same wording serves edit and delete, with only the verb changed.
QString issuedWarning(const QString &electronic, const QString &word, const QString &verb)
{
    return s("발급 완료된 ") + electronic + s("는 ") + verb + s("할 수 없으므로 [홈텍스] 또는 [") + electronic +
           s(" 관리]에서 [수정") + word + s("]를 발급하세요.\n\n목록에서 해당 ") + word + s("를 ") + verb +
           s("하려면 [Yes]를 클릭하세요.");
}

RegisterWindowKind makeKind(const InvoiceKind &kind, bool bill)
{
    // Only the document kind is set here; the other members start empty and are assigned by name
    // below.
    RegisterWindowKind k{kind, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    k.className = bill ? QStringLiteral("TTaxEManagement_f") : QStringLiteral("TTaxManagement_f");
    k.unit = bill ? QStringLiteral("TaxEManagement") : QStringLiteral("TaxManagement");
    k.title = kind.word + s("관리");
    k.printHeader = kind.word;
    k.urlCaption = kind.electronicWord + s(" 관리");
    k.editWarning = issuedWarning(kind.electronicWord, kind.word, s("수정"));
    k.deleteWarning = issuedWarning(kind.electronicWord, kind.word, s("삭제"));
    k.batchWindow = bill ? QStringLiteral("TBatchTaxE_f") : QStringLiteral("TBatchTax_f");
    k.homeTaxWindow = bill ? QStringLiteral("THomeTaxExportTaxE_f") : QStringLiteral("THomeTaxExportTax_f");
    k.copyElecAction = bill ? QStringLiteral("ac_renewEDI") : QStringLiteral("ac_renewElec");
    const QString prefix = bill ? QStringLiteral("Use8_1_") : QStringLiteral("Use7_1_");
    const char *captions[] = {"신규 매출입력후 발급", "기존 매출건 발급", "기간선택 발급", "거래처 일괄 발급",
                              "계산서 발급 관리", "환경설정"};
    // Bills have five help pages and invoices six; the last caption is used for invoices only.
    // Page names count from 1, so bills get "Use8_1_1" to "Use8_1_5".
    for (int i = 0; i < (bill ? 5 : 6); ++i)
        k.helpPages.emplace_back(prefix + QString::number(i + 1), s(captions[i]));
    return k;
}

// Adding the action to the window is what makes its shortcut work, even when no button or menu
// shows it. The owner is also the parent and deletes the action.
QAction *makeAction(QWidget *owner, const char *name, const QString &text)
{
    auto *a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    owner->addAction(a);
    return a;
}

QToolButton *toolButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Only number columns widen to fit their values, so a long amount is not cut off; text columns
// keep the given width.
GridColumn col(const QString &field, const QString &caption, int band, int width, ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.band = band;
    c.width = width;
    c.kind = kind;
    c.fitToValues = kind == ColumnKind::Number;
    return c;
}

// A column that holds data for the code and not for the user. It is invisible and cannot be
// switched on by customizing, yet its values can still be read by field name.
GridColumn hiddenKey(const QString &field)
{
    GridColumn c;
    c.field = field;
    c.hiddenKey = true;
    c.visible = false;
    c.customizable = false;
    return c;
}

// Every list field name starts with this prefix and every item field name with the next one, so
// "no" is stored as "taGrid1TV1no". The same two texts are the object names of the grids. Use lf()
// and df() for lookups; a bare name finds no column.
const QString L = QStringLiteral("taGrid1TV1");
const QString D = QStringLiteral("taGrid2TV1");
QString lf(const char *name)
{
    return L + QString::fromUtf8(name);
}
QString df(const char *name)
{
    return D + QString::fromUtf8(name);
}

// The values are indexes into the result of listBands(), so both must keep the same order.
// AmountBand is 2, for example, and has to match the third band, "발급금액".
enum ListBand { InfoBand, PartnerBand, AmountBand, Info2Band, Mail1Band, Mail2Band, Partner2Band, Info3Band, SerialBand };

// A bill list leaves out document kind, tax and total. Code that looks up one of these three must
// therefore expect a missing column.
std::vector<GridColumn> listColumns(bool vat)
{
    std::vector<GridColumn> c;
    c.push_back(col(lf("전자종이"), s("전송"), InfoBand, 50));
    c.push_back(col(lf("매입매출"), s("구분"), InfoBand, 50));
    if (vat)
        c.push_back(col(lf("계산서종류"), s("종류"), InfoBand, 50));
    c.push_back(col(lf("작성일자"), s("작성일자"), InfoBand, 80));
    c.push_back(col(lf("사업자번호"), s("사업자번호"), PartnerBand, 100));
    c.push_back(col(lf("종사업장번호"), s("종사업장번호"), PartnerBand, 40));
    c.push_back(col(lf("상호"), s("상호"), PartnerBand, 150));
    c.push_back(col(lf("대표자"), s("대표자"), PartnerBand, 70));
    c.push_back(col(lf("공급가액"), s("공급가액"), AmountBand, 100, ColumnKind::Number));
    if (vat) {
        c.push_back(col(lf("세액"), s("세액"), AmountBand, 90, ColumnKind::Number));
        c.push_back(col(lf("합계액"), s("합계액"), AmountBand, 100, ColumnKind::Number));
    }
    c.push_back(col(lf("영수청구"), s("영수/청구"), Info2Band, 50));
    c.push_back(col(lf("비고"), s("비고"), Info2Band, 250));
    c.push_back(col(lf("담당1"), s("담당1"), Mail1Band, 60));
    c.push_back(col(lf("연락처1"), s("연락처1"), Mail1Band, 80));
    c.push_back(col(lf("이메일1"), s("이메일1"), Mail1Band, 160));
    c.push_back(col(lf("담당2"), s("담당2"), Mail2Band, 80));
    c.push_back(col(lf("연락처2"), s("연락처2"), Mail2Band, 80));
    c.push_back(col(lf("이메일2"), s("이메일2"), Mail2Band, 160));
    c.push_back(col(lf("주소1"), s("주소1"), Partner2Band, 270));
    c.push_back(col(lf("주소2"), s("주소2"), Partner2Band, 270));
    c.push_back(col(lf("업태"), s("업태"), Partner2Band, 150));
    c.push_back(col(lf("종목"), s("종목"), Partner2Band, 150));
    for (const char *name : {"현금", "수표", "어음", "외상미수금"}) {
        GridColumn m = col(lf(name), s(name), Info3Band, 100, ColumnKind::Number);
        m.numberFormatSet = vat; // the bill register shows them plain
        c.push_back(m);
    }
    c.push_back(col(lf("번호1"), s("번호1"), SerialBand, 40));
    c.push_back(col(lf("번호2"), s("번호2"), SerialBand, 40));
    // The document key identifies a record across reloads, and the raw method letter decides what
    // edit and delete do. The visible 전송 column holds only a translated word, which editRoute and
    // deleteQuestion do not understand.
    c.push_back(hiddenKey(lf("no")));
    c.push_back(hiddenKey(lf("발급방법")));
    return c;
}

std::vector<GridBand> listBands()
{
    std::vector<GridBand> b;
    for (const char *name : {"발급정보", "사업자", "발급금액"})
        b.emplace_back(s(name), true, QString(), true);
    for (const char *name : {"발급정보2", "이메일1", "이메일2", "사업자2", "발급정보3", "일련번호"})
        b.emplace_back(s(name), true);
    return b;
}

// The number display of a decimals setting: "0" whole numbers, "1" to "3" up to that many
// decimals; the plain form for any other value.
void applyDecimals(GridColumn &c, const QString &setting)
{
    static const std::pair<const char *, text::NumberFormat> table[] = {
        {"0", text::NumberFormat::format_0},
        {"1", text::NumberFormat::format_s1},
        {"2", text::NumberFormat::format_s2},
        {"3", text::NumberFormat::format_s3}};
    // Cleared first so that a setting outside the table leaves the plain display, whatever the
    // column was set to before.
    c.numberFormatSet = false;
    for (const auto &[value, format] : table)
        if (setting == QLatin1String(value)) {
            c.numberFormat = format;
            c.numberFormatSet = true;
        }
}

// The item grid has no bands, hence -1 for each column. The two decimals settings apply to
// quantity and unit price only.
std::vector<GridColumn> itemColumns(bool vat, const QString &sosuSu, const QString &sosuDan)
{
    std::vector<GridColumn> c;
    GridColumn month = col(df("wol"), s("월"), -1, 20), day = col(df("il"), s("일"), -1, 20);
    // Two digits whole in whatever font draws them.
    month.fitToValues = day.fitToValues = true;
    c.push_back(month);
    c.push_back(day);
    c.push_back(col(df("product"), s("품목"), -1, 150));
    c.push_back(col(df("gukuk"), s("규격"), -1, 120));
    GridColumn su = col(df("su"), s("수량"), -1, 100, ColumnKind::Number);
    applyDecimals(su, sosuSu);
    c.push_back(su);
    GridColumn dan = col(df("dan"), s("단가"), -1, 100, ColumnKind::Number);
    applyDecimals(dan, sosuDan);
    c.push_back(dan);
    if (vat) {
        c.push_back(col(df("gum"), s("공급가액"), -1, 100, ColumnKind::Number));
        c.push_back(col(df("vat"), s("세액"), -1, 100, ColumnKind::Number));
        c.push_back(col(df("sum"), s("합계"), -1, 100, ColumnKind::Number));
    } else {
        // A bill line has a single amount. It is kept in the "sum" field but captioned as supply
        // amount, so items() copies it into gum as well.
        c.push_back(col(df("sum"), s("공급가액"), -1, 100, ColumnKind::Number));
    }
    c.push_back(col(df("bigo"), s("비고"), -1, 100));
    return c;
}

app::AmountBox *summaryBox(const char *name, QWidget *parent)
{
    auto *b = new app::AmountBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setDecimals(0);
    b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return b;
}

QString cellText(const grid::Grid &g, int record, const QString &field)
{
    return g.value(record, field).toString();
}
double cellNumber(const grid::Grid &g, int record, const QString &field)
{
    return g.value(record, field).toDouble();
}

} // namespace

const QString kPaperCopyQuestion = s("발급한 품목 수가 4개가 넘어 모든 품목이 표시되지 않고 발급 금액과 품목의 금액에 차이가 "
                                     "발생합니다.\n그래도 복사 발급 하겠습니까?");

// Built on the first call and kept for the rest of the program; each later call returns the same
// object.
const RegisterWindowKind &taxRegisterKind()
{
    static const RegisterWindowKind k = makeKind(taxInvoiceKind(), false);
    return k;
}

const RegisterWindowKind &billRegisterKind()
{
    static const RegisterWindowKind k = makeKind(billKind(), true);
    return k;
}

TaxRegisterWindow::TaxRegisterWindow(const RegisterWindowKind &kind, app::Tdbmdl_f &dm,
                                     const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent)
    : QWidget(parent), k_(kind), dm_(dm), folder_(folder), userIni_(folder.userIniPath())
{
    // Loaded before FormCreate, which hands userIni_ to the splitter keeper.
    userIni_.load();
    setObjectName(k_.className);
    FormCreate(nowdate);
    // The document windows reach the open register by its class name.
    app::setPickWindow(k_.className, this);
}

TaxRegisterWindow::~TaxRegisterWindow() = default;

// The order of construction matters: actions come before the buttons that use them, and the date
// boxes and view button before the period popup that receives them. No documents are read here;
// that waits for FormShow.
void TaxRegisterWindow::FormCreate(const QDate &nowdate)
{
    const bool vat = k_.kind.hasVat;
    setWindowTitle(k_.title);
    resize(1180, 700);

    ac_NewPaper = makeAction(this, "ac_NewPaper", s("종이발급"));
    ac_NewPaper->setShortcut(Qt::Key_F2);
    ac_NewElec = makeAction(this, "ac_NewElec", s("건별 전자 발급"));
    ac_NewElecBatch = makeAction(this, "ac_NewElecBatch", s("전자 일괄 발급"));
    ac_edt = makeAction(this, "ac_edt", s("수정"));
    ac_edt->setShortcut(Qt::Key_F3);
    ac_del = makeAction(this, "ac_del", s("삭제"));
    ac_del->setShortcut(Qt::Key_F4);
    ac_renewElec = makeAction(this, "ac_renewElec", s("전자발급"));
    // Replaces the object name given just above, because the bill register knows this command as
    // "ac_renewEDI".
    ac_renewElec->setObjectName(k_.copyElecAction);
    ac_renewPaper = makeAction(this, "ac_renewPaper", s("종이발급"));
    ac_HomeTax = makeAction(this, "ac_HomeTax", s("홈택스 파일 생성"));
    ac_urlOpen = makeAction(this, "ac_urlOpen", k_.urlCaption);
    ac_excel = makeAction(this, "ac_excel", s("엑셀"));
    ac_print = makeAction(this, "ac_print", s("출력"));
    ac_findpanel = makeAction(this, "ac_findpanel", s("검색"));
    ac_ext = makeAction(this, "ac_ext", s("닫기"));
    ac_ext->setShortcut(Qt::Key_Escape);
    // F2, F3, F4 and Escape act only while the focus is in this register or one of its children,
    // so they do not fire from elsewhere in the program.
    for (QAction *a : {ac_NewPaper, ac_edt, ac_del, ac_ext})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(ac_NewPaper, &QAction::triggered, this, &TaxRegisterWindow::ac_NewPaperExecute);
    connect(ac_NewElec, &QAction::triggered, this, &TaxRegisterWindow::ac_NewElecExecute);
    connect(ac_NewElecBatch, &QAction::triggered, this, &TaxRegisterWindow::ac_NewElecBatchExecute);
    connect(ac_edt, &QAction::triggered, this, &TaxRegisterWindow::ac_edtExecute);
    connect(ac_del, &QAction::triggered, this, &TaxRegisterWindow::ac_delExecute);
    connect(ac_renewElec, &QAction::triggered, this, &TaxRegisterWindow::ac_renewElecExecute);
    connect(ac_renewPaper, &QAction::triggered, this, &TaxRegisterWindow::ac_renewPaperExecute);
    connect(ac_HomeTax, &QAction::triggered, this, &TaxRegisterWindow::ac_HomeTaxExecute);
    connect(ac_urlOpen, &QAction::triggered, this, &TaxRegisterWindow::ac_urlOpenExecute);
    connect(ac_excel, &QAction::triggered, this, &TaxRegisterWindow::ac_excelExecute);
    connect(ac_print, &QAction::triggered, this, &TaxRegisterWindow::ac_printExecute);
    connect(ac_findpanel, &QAction::triggered, this, &TaxRegisterWindow::ac_findpanelExecute);
    connect(ac_ext, &QAction::triggered, this, &TaxRegisterWindow::closeWindow);

    // The top bar.
    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("pnl_top"));
    top->setFixedHeight(34);
    top->setAutoFillBackground(true);
    QPalette white = top->palette();
    white.setColor(QPalette::Window, Qt::white);
    top->setPalette(white);
    lab_title = new QLabel(k_.title, top);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont titleFont = lab_title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    lab_title->setFont(titleFont);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(8, 2, 8, 2);
    topLayout->addWidget(lab_title);
    topLayout->addStretch();
    topLayout->addWidget(app::actionButton(QStringLiteral("btn_urlOpen"), ac_urlOpen, top));
    topLayout->addWidget(app::actionButton(QStringLiteral("btn_HomeTax"), ac_HomeTax, top));
    btn_copy = toolButton("btn_copy", s("복사"), top);
    pm_copy = new QMenu(btn_copy);
    pm_copy->setObjectName(QStringLiteral("pm_copy"));
    pm_copy->addAction(ac_renewElec);
    pm_copy->addAction(ac_renewPaper);
    btn_copy->setMenu(pm_copy);
    // The button has no action of its own; a press opens the menu, where the user picks an
    // electronic or a paper copy.
    btn_copy->setPopupMode(QToolButton::InstantPopup);
    topLayout->addWidget(btn_copy);
    topLayout->addWidget(app::actionButton(QStringLiteral("btn_print"), ac_print, top));
    topLayout->addWidget(app::actionButton(QStringLiteral("btn_excel"), ac_excel, top));
    topLayout->addWidget(app::actionButton(QStringLiteral("btn_ext"), ac_ext, top));

    // The right-hand column.
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("pnl_right"));
    right->setFixedWidth(100);
    btn_elec = toolButton("btn_elec", s("전자발급"), right);
    pm_elec = new QMenu(btn_elec);
    pm_elec->setObjectName(QStringLiteral("pm_elec"));
    pm_elec->addAction(ac_NewElec);
    pm_elec->addAction(ac_NewElecBatch);
    btn_elec->setMenu(pm_elec);
    // The button is split in two: the arrow opens the menu, while a click on the body starts a
    // single electronic document through the connection below.
    btn_elec->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btn_elec, &QToolButton::clicked, ac_NewElec, &QAction::trigger);
    btn_help = toolButton("btn_help", QStringLiteral("Help"), right);
    pm_help = new QMenu(btn_help);
    pm_help->setObjectName(QStringLiteral("pm_help"));
    for (const auto &[page, caption] : k_.helpPages) {
        QAction *a = pm_help->addAction(caption);
        a->setObjectName(page);
        // The page name is copied into the handler, because the loop variable is gone by the time
        // the user picks an entry.
        connect(a, &QAction::triggered, this, [this, page = page] { app::openHelpPage(folder_, page, this); });
    }
    btn_help->setMenu(pm_help);
    btn_help->setPopupMode(QToolButton::InstantPopup);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 4, 4, 4);
    for (QToolButton *b : {btn_elec, btn_help})
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rightLayout->addWidget(btn_elec);
    rightLayout->addWidget(app::actionButton(QStringLiteral("btn_NewPaper"), ac_NewPaper, right));
    rightLayout->addWidget(app::actionButton(QStringLiteral("btn_edt"), ac_edt, right));
    rightLayout->addWidget(app::actionButton(QStringLiteral("btn_del"), ac_del, right));
    rightLayout->addWidget(btn_help);
    rightLayout->addStretch();

    // The search bar.
    auto *searchBar = new QHBoxLayout;
    searchBar->addWidget(app::actionButton(QStringLiteral("btn_findpanel"), ac_findpanel, this));
    searchBar->addStretch();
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
    btn_date->setAutoDefault(false);
    btn_date->setFixedWidth(28);
    btn_view = new QPushButton(s("조회"), this);
    btn_view->setObjectName(QStringLiteral("btn_view"));
    btn_view->setAutoDefault(false);
    connect(btn_view, &QPushButton::clicked, this, &TaxRegisterWindow::btn_viewClick);
    searchBar->addWidget(startdate);
    searchBar->addWidget(btn_date);
    searchBar->addWidget(enddate);
    searchBar->addWidget(btn_view);

    // The list.
    std::vector<GridColumn> columns = listColumns(vat);
    taGrid1TV1 = new grid::Grid(std::move(columns), listBands(), this);
    taGrid1TV1->setObjectName(L);
    taGrid1TV1->setReadOnly(true);
    taGrid1TV1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without a main window the default styles are used, so the register can still be built.
    app::GridStyles looks;
    if (app::Tmain_f *main = app::programMainWindow())
        looks = main->styles;
    {
        const grid::GridModel &m = taGrid1TV1->model();
        // One flag per column, worked out once, so that the style callback needs no name lookup
        // for each cell. The bill list has no tax or total column; the index test skips those
        // names.
        std::vector<bool> coloured(size_t(m.columnCount()), false);
        for (const char *name : {"매입매출", "공급가액", "세액", "합계액"})
            if (const int c = m.columnIndex(lf(name)); c >= 0)
                coloured[size_t(c)] = true;
        const auto style = [](const app::GridStyle &g) { return grid::CellStyle{g.background, g.text, g.bold}; };
        // Everything the callback needs is captured by value, because it is called long after this
        // block has ended. The colour depends on the row's 구분 word: sales take the blue style,
        // purchases the red one, and any other word stays plain.
        taGrid1TV1->model().setCellStyle([coloured, side = m.columnIndex(lf("매입매출")), blue = style(looks.BlueText),
                                          red = style(looks.RedText)](const grid::GridModel &model, int row, int column) {
            if (!coloured[size_t(column)])
                return grid::CellStyle{};
            const QString g = model.value(row, side).toString();
            return g == QStringLiteral("매출") ? blue : g == QStringLiteral("매입") ? red : grid::CellStyle{};
        });
    }
    auto *listMenu = new QMenu(this);
    // Each register and each of its grids has its own layout file: the invoice list uses
    // TableConf/TaxManagement1.ini, its item grid TaxManagement2.ini.
    listLayout_ = new grid::RegisterLayout(taGrid1TV1, folder_.filePath(QStringLiteral("TableConf/") + k_.unit +
                                                                         QStringLiteral("1.ini")));
    ac_SettingSave1 = listLayout_->saveAction();
    ac_SettingOriginal1 = listLayout_->removeAction();
    ac_SettingSave1->setObjectName(QStringLiteral("ac_SettingSave1"));
    ac_SettingOriginal1->setObjectName(QStringLiteral("ac_SettingOriginal1"));
    ac_SettingSave1->setText(s("셋팅저장"));
    ac_SettingOriginal1->setText(s("원래대로"));
    listMenu->addAction(ac_SettingSave1);
    listMenu->addAction(ac_SettingOriginal1);
    taGrid1TV1->setContextMenu(listMenu);
    connect(taGrid1TV1, &grid::Grid::recordClicked, this, &TaxRegisterWindow::listCellClick);
    // The record is selected before the edit command runs, because ac_edtExecute works on SelectNO
    // and not on the focused row.
    connect(taGrid1TV1, &grid::Grid::recordDoubleClicked, this, [this](int record) {
        listCellClick(record);
        ac_edt->trigger();
    });
    // The data-change notification: every reload and deletion recomputes the panel.
    grid::GridModel *listModel = &taGrid1TV1->model();
    // The summary boxes do not exist yet at this point, and FilterValueToEdit writes to the count
    // and supply boxes without testing them. The list model must therefore not be changed before
    // the rows of the summary are made below.
    connect(listModel, &QAbstractItemModel::modelReset, this, &TaxRegisterWindow::FilterValueToEdit);
    connect(listModel, &QAbstractItemModel::rowsRemoved, this, &TaxRegisterWindow::FilterValueToEdit);
    connect(listModel, &QAbstractItemModel::rowsInserted, this, &TaxRegisterWindow::FilterValueToEdit);
    connect(listModel, &QAbstractItemModel::dataChanged, this, &TaxRegisterWindow::FilterValueToEdit);

    // The bottom panel: item rows above the summary.
    pnl_list = new QWidget(this);
    pnl_list->setObjectName(QStringLiteral("pnl_list"));
    // The decimals settings are read once, while the window is built; a later change shows up in
    // the next register window that is opened.
    taGrid2TV1 = new grid::Grid(itemColumns(vat, dm_.setting(QStringLiteral("ki_sosu_su")),
                                            dm_.setting(QStringLiteral("ki_sosu_dan"))),
                                {}, pnl_list);
    taGrid2TV1->setObjectName(D);
    taGrid2TV1->setReadOnly(true);
    taGrid2TV1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *itemMenu = new QMenu(this);
    itemLayout_ = new grid::RegisterLayout(taGrid2TV1, folder_.filePath(QStringLiteral("TableConf/") + k_.unit +
                                                                         QStringLiteral("2.ini")));
    ac_SettingSave2 = itemLayout_->saveAction();
    ac_SettingOriginal2 = itemLayout_->removeAction();
    ac_SettingSave2->setObjectName(QStringLiteral("ac_SettingSave2"));
    ac_SettingOriginal2->setObjectName(QStringLiteral("ac_SettingOriginal2"));
    ac_SettingSave2->setText(s("셋팅저장"));
    ac_SettingOriginal2->setText(s("원래대로"));
    itemMenu->addAction(ac_SettingSave2);
    itemMenu->addAction(ac_SettingOriginal2);
    taGrid2TV1->setContextMenu(itemMenu);

    auto *summary = new QFrame(pnl_list);
    summary->setObjectName(QStringLiteral("pnl_summary"));
    summary->setFixedHeight(79);
    auto *grid = new QGridLayout(summary);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);
    const QStringList heads = vat ? QStringList{s("건수"), s("공급가액"), s("세액"), s("합계")}
                                  : QStringList{s("건수"), s("공급가액")};
    // The first two grid columns hold the side and the row label, so the headings start at column
    // 2.
    for (int i = 0; i < heads.size(); ++i)
        grid->addWidget(new QLabel(heads[i], summary), 0, i + 2, Qt::AlignCenter);
    // Takes the member pointers by reference and fills them in. In the bill register tax and
    // amount are left as they were, and FilterValueToEdit tests both before writing. The stem
    // makes the object names: "ESale" gives "edt_ESaleCount" and "edt_ESaleSupply".
    const auto row = [&](int r, const QString &side, const QString &label, app::AmountBox *&count,
                         app::AmountBox *&supply, app::AmountBox *&tax, app::AmountBox *&amount, const char *stem) {
        grid->addWidget(new QLabel(side, summary), r, 0);
        grid->addWidget(new QLabel(label, summary), r, 1);
        const QByteArray n = QByteArray(stem);
        count = summaryBox(("edt_" + n + "Count").constData(), summary);
        supply = summaryBox(("edt_" + n + "Supply").constData(), summary);
        grid->addWidget(count, r, 2);
        grid->addWidget(supply, r, 3);
        if (vat) {
            tax = summaryBox(("edt_" + n + "Tax").constData(), summary);
            amount = summaryBox(("edt_" + n + "Amt").constData(), summary);
            grid->addWidget(tax, r, 4);
            grid->addWidget(amount, r, 5);
        }
    };
    // The four rows correspond to issued, pending, sales and purchases in RegisterSummary. The
    // middle two labels leave the side blank, since they continue the sales block.
    row(1, s("매출"), s("발급"), edt_ESaleCount, edt_ESaleSupply, edt_ESaleTax, edt_ESaleAmt, "ESale");
    row(2, QString(), s("안함"), edt_PSaleCount, edt_PSaleSupply, edt_PSaleTax, edt_PSaleAmt, "PSale");
    row(3, QString(), s("계"), edt_SaleCount, edt_SaleSupply, edt_SaleTax, edt_SaleAmt, "Sale");
    row(4, s("매입"), s("계"), edt_BuyCount, edt_BuySupply, edt_BuyTax, edt_BuyAmt, "Buy");
    auto *panelLayout = new QVBoxLayout(pnl_list);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(taGrid2TV1, 1);
    panelLayout->addWidget(summary);

    SplitterTaxManagement = new QSplitter(Qt::Vertical, this);
    SplitterTaxManagement->setObjectName(QStringLiteral("SplitterTaxManagement"));
    SplitterTaxManagement->addWidget(taGrid1TV1);
    SplitterTaxManagement->addWidget(pnl_list);
    // Neither pane can be dragged down to nothing, so the list and the item panel both stay
    // reachable.
    SplitterTaxManagement->setChildrenCollapsible(false);
    splitter_ = new grid::SplitterKeeper(SplitterTaxManagement, pnl_list, k_.unit, &userIni_);

    auto *client = new QVBoxLayout;
    client->addLayout(searchBar);
    client->addWidget(SplitterTaxManagement, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(client, 1);
    body->addWidget(right);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->addWidget(top);
    outer->addLayout(body, 1);

    // The popup works on the two date boxes and the view button, so it can only be created once
    // all three exist.
    publicDate2_f1 = new app::TpublicDate2_f(startdate, enddate, btn_view, this);
    publicDate2_f1->setObjectName(QStringLiteral("publicDate2_f1"));
    publicDate2_f1->hide();
    connect(btn_date, &QPushButton::clicked, this, [this] { publicDate2_f1->openUnder(btn_date); });

    // The quarter of the program's start, up to the computer's present date.
    startdate->setDate(app::dateBeginOfQuarter(nowdate));
    enddate->setDate(QDate::currentDate());
}

void TaxRegisterWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window reappears, but layouts and the first read are
    // wanted once. The flag is set before the call is queued, so a second event cannot queue
    // another.
    if (!shown_) {
        shown_ = true;
        // Its read waits in an event loop, which must not run inside Qt's showing of the
        // window and its siblings: it starts once the window is up.
        QMetaObject::invokeMethod(this, &TaxRegisterWindow::FormShow, Qt::QueuedConnection);
    }
}

// Runs from the event loop after the first show. It sets the grid defaults, restores the saved
// layouts, enables the commands whose windows exist, and reads the list last.
void TaxRegisterWindow::FormShow()
{
    setWindowTitle(k_.title);
    for (grid::Grid *g : {taGrid1TV1, taGrid2TV1}) {
        // These defaults are applied before the saved layouts are restored; in the other order
        // they would overwrite what the user had saved.
        g->setGroupByBoxVisible(false);
        g->setFooterVisible(false);
        g->setFilterRowVisible(false);
        g->setColumnMoving(true);
        g->setSortingEnabled(true);
        g->setFilteringEnabled(true);
    }
    listLayout_->restoreOnShow();
    itemLayout_->restoreOnShow();
    splitter_->apply();
    // Commands whose window no library has registered yet stay disabled.
    const std::pair<QAction *, QString> windows[] = {
        {ac_NewPaper, k_.kind.paperWindow},      {ac_renewPaper, k_.kind.paperWindow},
        {ac_NewElec, k_.kind.electronicWindow},  {ac_renewElec, k_.kind.electronicWindow},
        {ac_NewElecBatch, k_.batchWindow},       {ac_HomeTax, k_.homeTaxWindow}};
    for (const auto &[action, window] : windows)
        action->setEnabled(app::isWindowRegistered(window));
    // The split button stays usable while at least one of its two entries is. If only the batch
    // window exists, a click on its body does nothing, because triggering a disabled action has no
    // effect.
    btn_elec->setEnabled(ac_NewElec->isEnabled() || ac_NewElecBatch->isEnabled());
    dbRefresh();
}

// Reads the documents of the chosen period and replaces the list with them. It then builds one
// ReadColumn per grid column, which either copies a database column or computes a value from the
// row. A failed or cancelled read returns before the model is touched, so the old list stays.
void TaxRegisterWindow::dbRefresh()
{
    std::shared_ptr<db::RowSet> rows;
    try {
        // The kind and both dates are captured by value before the read starts, so changing the
        // date boxes while it waits does not alter the query.
        std::optional<db::RowSet> read = app::WindowRead::of(this, dm_.FDConnection1).run<db::RowSet>(
            [kind = k_.kind, start = text::dateText(startdate->date()), end = text::dateText(enddate->date())](db::Database &db) {
                return readRegisterDocuments(db, kind, start, end);
            });
        if (!read)
            return; // cancelled or replaced: the list stays
        rows = std::make_shared<db::RowSet>(std::move(*read));
    } catch (const db::DbError &e) {
        app::showReadFailure(this, k_.kind.word + s(" 목록을 읽지 못했습니다."), e);
        return;
    }
    const InvoiceKind &k = k_.kind;
    const grid::GridModel &m = taGrid1TV1->model();
    std::vector<grid::ReadColumn> columns(size_t(m.columnCount()));
    // Turns a neutral stem such as "saup" into this kind's own column name and finds its position
    // in the result; that is how one mapping serves both registers.
    const auto source = [&](const char *stem) { return rows->columnIndex(k.column(QString::fromLatin1(stem))); };
    // Fields the current list does not have are skipped, so the calls below can name columns that
    // only one kind shows.
    const auto copy = [&](const char *field, const char *stem) {
        if (const int c = m.columnIndex(lf(field)); c >= 0)
            columns[size_t(c)].column = source(stem);
    };
    // For stored letters that the list shows as words. A missing database column gives an empty
    // cell in place of a lookup with a negative index.
    const auto mapped = [&](const char *field, const char *stem, QString (*word)(const QString &)) {
        if (const int c = m.columnIndex(lf(field)); c >= 0)
            columns[size_t(c)].compute = [at = source(stem), word](const db::RowSet &r, int row) -> QVariant {
                return at < 0 ? QString() : word(r.string(row, at));
            };
    };
    // Amounts are stored in the grid as numbers so that sorting and the summary work on values; a
    // missing database column reads as 0.
    const auto number = [&](const char *field, const char *stem) {
        if (const int c = m.columnIndex(lf(field)); c >= 0)
            columns[size_t(c)].compute = [at = source(stem)](const db::RowSet &r, int row) -> QVariant {
                return at < 0 ? 0.0 : r.real(row, at);
            };
    };
    // The method letter feeds two columns: here as a word for the user, and further down unchanged
    // in the hidden 발급방법 for the code.
    mapped("전자종이", "method", sendWord);
    copy("매입매출", "gubun");
    mapped("계산서종류", "doctype", docKindWord);
    copy("작성일자", "date");
    copy("사업자번호", "saup");
    copy("종사업장번호", "subcode");
    copy("상호", "name");
    copy("대표자", "captain");
    if (k.hasVat) {
        number("공급가액", "salegum");
        number("세액", "salevat");
        number("합계액", "salesum");
    } else {
        // A bill has one amount, salesum, and the list shows it under supply amount.
        number("공급가액", "salesum");
    }
    mapped("영수청구", "yc", receiptWord);
    copy("비고", "bigo");
    copy("담당1", "damdang");
    copy("연락처1", "tel");
    copy("이메일1", "email");
    copy("담당2", "damdang2");
    copy("연락처2", "tel2");
    copy("이메일2", "email2");
    copy("주소1", "add1");
    copy("주소2", "add2");
    copy("업태", "uptae");
    copy("종목", "jongmok");
    number("현금", "money");
    number("수표", "moneycheck");
    number("어음", "bill");
    number("외상미수금", "uncollect");
    copy("번호1", "bun1");
    copy("번호2", "bun2");
    // No index test for the grid column is needed, as both kinds of list contain this hidden key.
    // The key is stored as text because findRecord is later given QString::number of the key, and
    // both sides must have the same form.
    columns[size_t(m.columnIndex(lf("no")))].compute = [at = rows->columnIndex(k.headerKey)](const db::RowSet &r,
                                                                                          int row) -> QVariant {
        return QString::number(r.integer(row, at));
    };
    copy("발급방법", "method");
    // The row set is handed over to the model here. The pointer is empty afterwards, so source,
    // copy and the other helpers, which read through it, must not be called below this line.
    taGrid1TV1->model().fillFrom(std::move(rows), std::move(columns));
    // Records that the filter hides are passed over. The query orders by date and key, so the last
    // record is normally the most recent document.
    const std::vector<int> shown = taGrid1TV1->filteredRecords();
    if (!shown.empty())
        taGrid1TV1->focusRecord(shown.back());
}

// Recomputes the four summary rows from the records that pass the list's filter, not from all that
// were read. A pending sale of 100000 with 10000 tax, for example, adds 110000 to the totals of
// both the pending row and the sales row.
void TaxRegisterWindow::FilterValueToEdit()
{
    RegisterSummary sum;
    const bool vat = k_.kind.hasVat;
    const grid::GridModel &m = taGrid1TV1->model();
    const int gubun = m.columnIndex(lf("매입매출")), send = m.columnIndex(lf("전자종이")),
              supply = m.columnIndex(lf("공급가액")), tax = m.columnIndex(lf("세액")), total = m.columnIndex(lf("합계액"));
    // The tax and total indexes are not valid in a bill list, so those values are replaced by 0
    // and the model is not asked for them.
    for (int r : taGrid1TV1->filteredRecords())
        addToSummary(sum, m.value(r, gubun).toString(), m.value(r, send).toString(), m.value(r, supply).toDouble(),
                     vat ? m.value(r, tax).toDouble() : 0, vat ? m.value(r, total).toDouble() : 0);
    const auto put = [](const SummaryLine &line, app::AmountBox *count, app::AmountBox *supply, app::AmountBox *tax,
                        app::AmountBox *amount) {
        count->setValue(line.count);
        supply->setValue(line.supply);
        // The bill register has no tax and amount boxes, so these two pointers are tested before
        // use.
        if (tax)
            tax->setValue(line.vat);
        if (amount)
            amount->setValue(line.total);
    };
    put(sum.issued, edt_ESaleCount, edt_ESaleSupply, edt_ESaleTax, edt_ESaleAmt);
    put(sum.pending, edt_PSaleCount, edt_PSaleSupply, edt_PSaleTax, edt_PSaleAmt);
    put(sum.sales, edt_SaleCount, edt_SaleSupply, edt_SaleTax, edt_SaleAmt);
    put(sum.purchases, edt_BuyCount, edt_BuySupply, edt_BuyTax, edt_BuyAmt);
}

void TaxRegisterWindow::btn_viewClick()
{
    dbRefresh();
    // Called directly as well, so the panel matches the rows in the list even when the read was
    // cancelled or failed and the model sent no change signal.
    FilterValueToEdit();
}

// Makes the record the current selection and loads its items into the lower grid. This sets the
// state that edit, delete and both copy commands rely on.
void TaxRegisterWindow::listCellClick(int record)
{
    // A click that does not hit a record leaves the earlier selection as it was.
    if (taGrid1TV1->recordCount() == 0 || record < 0)
        return;
    Tax_SelLine = record;
    // The key is remembered next to the record index because an index may point to another
    // document after a reload, while the key does not.
    SelectNO = cellText(*taGrid1TV1, record, lf("no")).toInt();
    std::shared_ptr<db::RowSet> rows;
    try {
        // This read runs directly on the window's connection and finishes before the method goes
        // on, unlike the list read, which goes through WindowRead and may be cancelled.
        rows = std::make_shared<db::RowSet>(readRegisterItems(dm_.FDConnection1, k_.kind, SelectNO));
    } catch (const db::DbError &e) {
        app::showReadFailure(this, k_.kind.word + s("의 품목을 읽지 못했습니다."), e);
        return;
    }
    const InvoiceKind &k = k_.kind;
    const grid::GridModel &m = taGrid2TV1->model();
    std::vector<grid::ReadColumn> columns(size_t(m.columnCount()));
    const auto copy = [&](const char *field, const char *stem) {
        if (const int c = m.columnIndex(df(field)); c >= 0)
            columns[size_t(c)].column = rows->columnIndex(k.lineColumn(QString::fromLatin1(stem)));
    };
    const auto number = [&](const char *field, const char *stem) {
        if (const int c = m.columnIndex(df(field)); c >= 0)
            columns[size_t(c)].compute = [at = rows->columnIndex(k.lineColumn(QString::fromLatin1(stem)))](
                                             const db::RowSet &r, int row) -> QVariant {
                return at < 0 ? 0.0 : r.real(row, at);
            };
    };
    copy("wol", "wol");
    copy("il", "il");
    copy("product", "product");
    copy("gukuk", "gukuk");
    copy("bigo", "bigo");
    number("su", "su");
    number("dan", "dan");
    // The bill's item grid has neither a gum nor a vat column, so this call and the next do
    // nothing there; its amount comes from salesum alone.
    number("gum", "salegum");
    number("vat", "salevat");
    number("sum", "salesum");
    taGrid2TV1->model().fillFrom(std::move(rows), std::move(columns));
}

// Collects the selected document from the list's cells without asking the database. The result
// therefore carries list words, such as 영수 in yc, while method still holds the raw letter. It is
// empty when nothing was selected or when the key is no longer in the list.
std::optional<RegisterDocRow> TaxRegisterWindow::selectedDocument() const
{
    if (SelectNO == 0)
        return std::nullopt;
    // The record is looked up by key, because its position may have changed since the click.
    const int r = taGrid1TV1->model().findRecord(lf("no"), QString::number(SelectNO));
    if (r < 0)
        return std::nullopt;
    const grid::Grid &g = *taGrid1TV1;
    RegisterDocRow d;
    d.no = SelectNO;
    d.bun1 = cellText(g, r, lf("번호1"));
    d.bun2 = cellText(g, r, lf("번호2"));
    d.date = cellText(g, r, lf("작성일자"));
    d.gubun = cellText(g, r, lf("매입매출"));
    d.saup = cellText(g, r, lf("사업자번호"));
    d.subcode = cellText(g, r, lf("종사업장번호"));
    d.name = cellText(g, r, lf("상호"));
    d.captain = cellText(g, r, lf("대표자"));
    d.add1 = cellText(g, r, lf("주소1"));
    d.add2 = cellText(g, r, lf("주소2"));
    d.uptae = cellText(g, r, lf("업태"));
    d.jongmok = cellText(g, r, lf("종목"));
    d.damdang = cellText(g, r, lf("담당1"));
    d.tel = cellText(g, r, lf("연락처1"));
    d.email = cellText(g, r, lf("이메일1"));
    d.damdang2 = cellText(g, r, lf("담당2"));
    d.tel2 = cellText(g, r, lf("연락처2"));
    d.email2 = cellText(g, r, lf("이메일2"));
    d.gum = cellNumber(g, r, lf("공급가액"));
    if (k_.kind.hasVat) {
        d.vat = cellNumber(g, r, lf("세액"));
        d.sum = cellNumber(g, r, lf("합계액"));
        d.kind = cellText(g, r, lf("계산서종류"));
    } else {
        // A bill has no separate total, so its supply amount serves as the sum and vat is not set
        // here.
        d.sum = d.gum;
    }
    d.money = cellNumber(g, r, lf("현금"));
    d.moneycheck = cellNumber(g, r, lf("수표"));
    d.bill = cellNumber(g, r, lf("어음"));
    d.uncollect = cellNumber(g, r, lf("외상미수금"));
    d.yc = cellText(g, r, lf("영수청구"));
    d.bigo = cellText(g, r, lf("비고"));
    d.method = cellText(g, r, lf("발급방법"));
    return d;
}

// Returns the rows now held in the item grid, which belong to the last document whose items were
// loaded. For a bill, gum repeats sum and vat is 0, so callers can read either amount without
// knowing the kind.
std::vector<RegisterItemRow> TaxRegisterWindow::items() const
{
    std::vector<RegisterItemRow> out;
    const grid::Grid &g = *taGrid2TV1;
    const bool vat = k_.kind.hasVat;
    for (int r = 0; r < g.recordCount(); ++r) {
        RegisterItemRow i;
        i.wol = cellText(g, r, df("wol"));
        i.il = cellText(g, r, df("il"));
        i.product = cellText(g, r, df("product"));
        i.gukuk = cellText(g, r, df("gukuk"));
        i.su = cellNumber(g, r, df("su"));
        i.dan = cellNumber(g, r, df("dan"));
        i.sum = cellNumber(g, r, df("sum"));
        i.gum = vat ? cellNumber(g, r, df("gum")) : i.sum;
        i.vat = vat ? cellNumber(g, r, df("vat")) : 0;
        i.bigo = cellText(g, r, df("bigo"));
        out.push_back(i);
    }
    return out;
}

void TaxRegisterWindow::tell(const QString &text)
{
    QMessageBox::information(this, app::applicationTitle(), text);
}

// Only an explicit Yes counts as consent; closing the box in another way gives false.
bool TaxRegisterWindow::ask(const QString &text)
{
    return QMessageBox::question(this, app::applicationTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// CheckPermission refuses by throwing UserError. This turns the refusal into a message and false,
// so a command can simply return. Other exceptions are not caught here.
bool TaxRegisterWindow::allowed(const QString &right)
{
    try {
        app::CheckPermission(dm_, right);
        return true;
    } catch (const UserError &e) {
        QMessageBox::warning(this, app::applicationTitle(), e.message());
        return false;
    }
}

// Lets an electronic command go on only in one of three states. In any other state it returns
// false, and the command ends without a message from this method.
bool TaxRegisterWindow::eTaxGate()
{
    const QString state = app::GetElecTaxState(dm_, this);
    return state == QLatin1String("SmileEDI") || state == QLatin1String("Hiworks") || state == QLatin1String("Setting");
}

// Tells apart two cases that need different advice: no record was ever clicked, with SelectNO
// still 0, or the chosen key is not in the list any more, for instance after a reload for another
// period. Both give -1, and the user has already been told, so callers just return.
int TaxRegisterWindow::selectedRecordOrTell()
{
    if (SelectNO == 0) {
        tell(s("목록에서 ") + k_.kind.word + s("를 클릭하여 선택하세요."));
        return -1;
    }
    const int r = taGrid1TV1->model().findRecord(lf("no"), QString::number(SelectNO));
    if (r < 0)
        tell(s("선택한 ") + k_.kind.word + s("가 목록에 없습니다. 목록에서 다시 선택하세요."));
    return r;
}

// Creates a registered window, runs it as a dialog and destroys it on return. False means that it
// could not be opened, either because there is no main window or because the created widget is not
// a dialog. True only says that the dialog ran, not that the user saved anything.
bool TaxRegisterWindow::openModal(const QString &className, bool mainGeometry)
{
    app::Tmain_f *main = app::programMainWindow();
    if (!main)
        return false;
    // The unique_ptr owns the form on every way out, including the early return for a widget that
    // is not a QDialog.
    std::unique_ptr<QWidget> form(app::createRegisteredWindow(className, *main));
    auto *dialog = qobject_cast<QDialog *>(form.get());
    if (!dialog)
        return false;
    // Giving a widget a new parent also sets its window flags, so the old flags are passed along
    // with Qt::Dialog; otherwise the form would be embedded in its parent and not open as a
    // window.
    if (!form->parentWidget())
        form->setParent(app::dialogOwner(this, main), form->windowFlags() | Qt::Dialog);
    if (mainGeometry)
        form->setGeometry(main->geometry());
    dialog->exec();
    return true;
}

void TaxRegisterWindow::ac_NewPaperExecute()
{
    if (!allowed(QStringLiteral("da_tax_i")))
        return;
    app::callerTags.EdocCaller = k_.unit;
    // The factories receive only the main window, so the purpose is passed through these shared
    // tags and must be set before openModal. The paper window is opened with "button" for a new
    // document, "grid" for an edit and "renew" for a copy.
    app::callerTags.InvoiceEntryMode = QStringLiteral("button");
    openModal(k_.kind.paperWindow);
}

void TaxRegisterWindow::ac_NewElecExecute()
{
    // The right is checked first, so a user without it is turned away before the electronic tax
    // state is looked up.
    if (!allowed(QStringLiteral("da_tax_i")) || !eTaxGate())
        return;
    app::callerTags.EdocFormMode = QStringLiteral("ins");
    app::callerTags.EdocCaller = k_.unit;
    openModal(k_.kind.electronicWindow);
}

void TaxRegisterWindow::ac_NewElecBatchExecute()
{
    if (!allowed(QStringLiteral("da_tax_i")) || !eTaxGate())
        return;
    app::callerTags.EdocCaller = k_.unit;
    openModal(k_.batchWindow);
}

// Opens the selected document for editing in the window that fits its issue method. Paper
// documents go to the paper window in "grid" mode, while the others go to the electronic window in
// "edt" mode.
void TaxRegisterWindow::ac_edtExecute()
{
    if (!allowed(QStringLiteral("da_tax_e")))
        return;
    const int r = selectedRecordOrTell();
    if (r < 0)
        return;
    // Uses the hidden raw letter, since editRoute compares letters such as "P" and "N" and not the
    // words of the 전송 column.
    const QString method = cellText(*taGrid1TV1, r, lf("발급방법"));
    switch (editRoute(method)) {
    case EditRoute::Paper:
        app::callerTags.EdocCaller = k_.unit;
        app::callerTags.InvoiceEntryMode = QStringLiteral("grid");
        openModal(k_.kind.paperWindow);
        return;
    // After a Yes, an issued document is handled just like an unsent one, which is why this case
    // falls through. The break-less order of the two cases must be kept.
    case EditRoute::ElectronicAfterWarning:
        if (!ask(k_.editWarning))
            return;
        [[fallthrough]];
    case EditRoute::Electronic:
        app::callerTags.EdocFormMode = QStringLiteral("edt");
        app::callerTags.EdocCaller = k_.unit;
        openModal(k_.kind.electronicWindow);
        return;
    case EditRoute::None:
        return;
    }
}

// Checks the right, asks the question that fits the issue method, deletes in the database, and
// only then removes the record from the list. A list entry therefore never disappears for a
// deletion that failed.
void TaxRegisterWindow::ac_delExecute()
{
    if (!allowed(QStringLiteral("da_tax_e")))
        return;
    const int r = selectedRecordOrTell();
    if (r < 0)
        return;
    const QString method = cellText(*taGrid1TV1, r, lf("발급방법"));
    switch (deleteQuestion(method)) {
    case DeleteQuestion::Plain:
        if (!ask(s("정말로 삭제 하시겠습니까?")))
            return;
        break;
    case DeleteQuestion::IssuedWarning:
        if (!ask(k_.deleteWarning))
            return;
        break;
    case DeleteQuestion::None:
        return;
    }
    // Copied because the selection may change while a message box is open; the database and the
    // list must both use the key the command started with.
    const int key = SelectNO;
    bool deleted = false;
    try {
        deleted = deleteRegisterDocument(dm_.FDConnection1, k_.kind, key);
    } catch (const std::exception &e) {
        // A DbError has its own message as a QString. Other exceptions offer only what(), whose
        // bytes are taken to be in the local encoding.
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        QMessageBox::critical(this, app::applicationTitle(),
                              s("선택한 ") + k_.kind.word + s("를 삭제하지 못했습니다: ") +
                                  (dbError ? dbError->text() : QString::fromLocal8Bit(e.what())));
        return;
    }
    // No document had that key, so someone else removed it first. The list is left as it is and
    // shows the record until the next reload.
    if (!deleted) {
        tell(s("선택한 ") + k_.kind.word + s("는 이미 삭제되어 있습니다."));
        return;
    }
    // Found again by key: the message box let other windows reload the list meanwhile.
    if (const int now = taGrid1TV1->model().findRecord(lf("no"), QString::number(key)); now >= 0)
        taGrid1TV1->model().removeRecord(now);
    // The items belonged to the deleted document. SelectNO keeps the old key, so the next command
    // reports that the document is not in the list until another record is clicked.
    taGrid2TV1->model().clear();
}

void TaxRegisterWindow::ac_renewElecExecute()
{
    if (!allowed(QStringLiteral("da_tax_i")) || selectedRecordOrTell() < 0)
        return;
    app::callerTags.EdocFormMode = QStringLiteral("ins");
    // A copy uses the same "ins" mode as a new document, so the caller tag "renew" is what marks
    // it as one based on the selection.
    app::callerTags.EdocCaller = QStringLiteral("renew");
    openModal(k_.kind.electronicWindow);
}

void TaxRegisterWindow::ac_renewPaperExecute()
{
    if (!allowed(QStringLiteral("da_tax_i")) || selectedRecordOrTell() < 0)
        return;
    // The paper form has four item rows, so the question comes from the fifth item on: with 4
    // items the copy opens at once, with 5 the user has to agree first.
    if (taGrid2TV1->recordCount() >= 5 && !ask(kPaperCopyQuestion))
        return;
    app::callerTags.EdocCaller = k_.unit;
    app::callerTags.InvoiceEntryMode = QStringLiteral("renew");
    openModal(k_.kind.paperWindow);
}

void TaxRegisterWindow::ac_HomeTaxExecute()
{
    // The second argument gives this window the size and position of the main window; the other
    // commands leave a form's geometry alone.
    openModal(k_.homeTaxWindow, true);
}

// Needs both the insert and the edit right; if the first is refused, the second is not checked and
// only one message appears. The state then picks the target: one of two menu commands of the main
// window, or the HomeTax portal. Any other state opens nothing.
void TaxRegisterWindow::ac_urlOpenExecute()
{
    if (!allowed(QStringLiteral("da_tax_i")) || !allowed(QStringLiteral("da_tax_e")))
        return;
    const QString state = app::GetElecTaxState(dm_, this);
    app::Tmain_f *main = app::programMainWindow();
    if (state == QLatin1String("SmileEDI")) {
        if (main)
            main->menu->run(QStringLiteral("memu_S_SEARCH"));
    } else if (state == QLatin1String("Hiworks")) {
        if (main)
            main->menu->run(QStringLiteral("MHiworks2"));
    } else if (state == QLatin1String("Setting")) {
        app::openThroughMainWindow(QUrl(app::homeTaxPortalAddress(folder_)), this);
    }
}

void TaxRegisterWindow::ac_excelExecute()
{
    if (!allowed(QStringLiteral("da_tax_p")))
        return;
    if (app::Tmain_f *main = app::programMainWindow())
        app::exportGrid(*main, *taGrid1TV1, app::SaveTarget::xlsx(k_.title), this);
}

void TaxRegisterWindow::ac_printExecute()
{
    if (!allowed(QStringLiteral("da_tax_p")))
        return;
    app::Tmain_f *main = app::programMainWindow();
    if (!main)
        return;
    // The printer from the settings is selected before the preview is opened, so that the preview
    // can work with it.
    app::SelectReportPrinter(dm_.setting(QStringLiteral("ki_printer")), this);
    app::previewGrid(*main, *taGrid1TV1, k_.printHeader, this,
                     s("조회 기간 : ") + text::dateText(startdate->date()) + QStringLiteral(" ~ ") +
                         text::dateText(enddate->date()));
}

// Switches the find panel between shown and hidden. A grid in manual mode is left alone, since
// neither fixed mode would describe it.
void TaxRegisterWindow::ac_findpanelExecute()
{
    switch (taGrid1TV1->findPanelMode()) {
    case grid::FindPanelMode::Never:
        taGrid1TV1->setFindPanelMode(grid::FindPanelMode::Always);
        break;
    case grid::FindPanelMode::Always:
        taGrid1TV1->setFindPanelMode(grid::FindPanelMode::Never);
        break;
    case grid::FindPanelMode::Manual:
        break;
    }
}

void TaxRegisterWindow::closeWindow()
{
    // Inside the main window the register sits in an MDI frame. Closing only the inner widget
    // would leave that frame behind, so the frame is closed; a register with any other parent, or
    // none, closes itself.
    if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->close();
    else
        close();
}

} // namespace kovantu::invoices
