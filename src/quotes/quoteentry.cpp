/*
 * Runs the dialog in which an estimate or a purchase order is written: a header, a form for one
 * line at a time, and a grid of the lines entered. The vector lines holds the document's rows; the
 * grid is rebuilt from it, and a grid row number is used as an index into it. A line passes from a
 * picker, the barcode box or the keyboard into the entry boxes, through CalcLineAmounts, and on F3
 * into lines. While showing_ is true, code is filling widgets and their change handlers stand
 * still. InputState tells whether the document is new or stored, ContentInputState the same for
 * the line in the boxes. Closing, continuing and printing go through closingChecks and then save,
 * which hands SaveDocument a snapshot of it all.
 */
#include "quotes/quoteentry.h"

#include "access/employeefind.h"
#include "app/amountbox.h"
#include "app/codewords.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/settings.h"
#include "app/styles.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/lineamount.h"
#include "deals/entry/quoteopener.h"
#include "masters/customers/customerfind.h"
#include "platform/apptitle.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "platform/text/cp949.h"
#include "platform/text/datetext.h"
#include "platform/text/numberformat.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kovantu::quotes {

using app::Settings;

// QComboBox has no signal for its list closing, so this override adds one. The base call comes
// first, so the list has already been told to close when the slots of popupClosed run; the order
// side recomputes its amounts there.
void TaxChoiceBox::hidePopup()
{
    QComboBox::hidePopup();
    emit popupClosed();
}

// One object for the whole program, built on first use and handed out by reference, so that
// whoever fills in the hooks changes what FormShow and ac_prtExecute read. Either hook may still
// be empty, which is why both callers test them before calling.
QuotePrintHooks &quotePrintHooks()
{
    static QuotePrintHooks hooks;
    return hooks;
}

namespace {

// Fields of the line grid.
namespace col {
// These names tie a column to its value: showLines, applyFormats and the cell style find columns
// by them through columnIndex, so the order of the columns can change without touching that code.
// A name used there must also appear in lineColumns.
const QString PRNO = QStringLiteral("cxGrid1TV1PRNO");
const QString CODE = QStringLiteral("cxGrid1TV1CODE");
const QString PUMMYUNG = QStringLiteral("cxGrid1TV1PUMMYUNG");
const QString GUKUK = QStringLiteral("cxGrid1TV1GUKUK");
const QString DANWI = QStringLiteral("cxGrid1TV1DANWI");
const QString SU = QStringLiteral("cxGrid1TV1SU");
const QString DAN = QStringLiteral("cxGrid1TV1DAN");
const QString GUM = QStringLiteral("cxGrid1TV1GUM");
const QString VAT = QStringLiteral("cxGrid1TV1VAT");
const QString SUM = QStringLiteral("cxGrid1TV1SUM");
const QString BIGO = QStringLiteral("cxGrid1TV1BIGO");
const QString PRVAT = QStringLiteral("cxGrid1TV1PRVAT");
const QString EDNABDATE = QStringLiteral("cxGrid1TV1EDNABDATE");
const QString EDSTATE = QStringLiteral("cxGrid1TV1EDSTATE");
} // namespace col

grid::GridColumn textColumn(const QString &field, const QString &caption, int width)
{
    grid::GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.focusable = true;
    return c;
}

// Starts with whole-number formats for the cells and the footer sum. applyFormats later replaces
// both on the quantity and price columns when the settings name a number of decimals; the amount
// columns keep what is set here.
grid::GridColumn numberColumn(const QString &field, const QString &caption, int width)
{
    grid::GridColumn c = textColumn(field, caption, width);
    c.kind = grid::ColumnKind::Number;
    c.numberFormat = text::NumberFormat::format_0;
    c.footer = {grid::SummaryKind::Sum, QStringLiteral("#,##0")};
    return c;
}

// Carries a value of the line along in the grid without offering it to the user: the column is not
// visible and cannot be brought up by customizing. The cell style still reads the product number
// from such a column.
grid::GridColumn hiddenColumn(const QString &field, const QString &caption)
{
    grid::GridColumn c = textColumn(field, caption, 40);
    c.hiddenKey = true;
    c.visible = false;
    c.customizable = false;
    return c;
}

std::vector<grid::GridColumn> lineColumns()
{
    grid::GridColumn name = textColumn(col::PUMMYUNG, QStringLiteral("품명"), 160);
    name.footer = {grid::SummaryKind::Count, QStringLiteral("#,##0")};
    return {hiddenColumn(col::PRNO, QStringLiteral("제품NO")),
            textColumn(col::CODE, QStringLiteral("코드"), 70),
            name,
            textColumn(col::GUKUK, QStringLiteral("규격"), 70),
            textColumn(col::DANWI, QStringLiteral("단위"), 45),
            numberColumn(col::SU, QStringLiteral("수량"), 70),
            numberColumn(col::DAN, QStringLiteral("단가"), 85),
            numberColumn(col::GUM, QStringLiteral("공급가액"), 95),
            numberColumn(col::VAT, QStringLiteral("세액"), 85),
            numberColumn(col::SUM, QStringLiteral("합계"), 95),
            textColumn(col::BIGO, QStringLiteral("비고"), 120),
            hiddenColumn(col::PRVAT, QStringLiteral("부가세")),
            hiddenColumn(col::EDNABDATE, QStringLiteral("EDNABDATE")),
            hiddenColumn(col::EDSTATE, QStringLiteral("EDSTATE"))};
}

QLineEdit *textBox(QWidget *parent, const QString &name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// A typed value outside the box's range becomes the nearest bound instead of falling back to the
// previous value. Computed amounts are therefore compared with the range before they are set, in
// CalcLineAmounts, since setValue would cap them without notice.
QDoubleSpinBox *numberBox(QWidget *parent, const QString &name)
{
    auto *b = new app::AmountBox(parent);
    b->setObjectName(name);
    b->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return b;
}

QLineEdit *dateBox(QWidget *parent, const QString &name)
{
    QLineEdit *e = textBox(parent, name);
    e->setInputMask(QStringLiteral("9999-99-99"));
    e->setFixedWidth(90);
    return e;
}

QCheckBox *tick(QWidget *parent, const QString &name, const QString &caption, const QString &hint)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setToolTip(hint);
    return c;
}

// The action takes its name from the box, so edt_susin gets edt_susinButton; the box must have its
// object name before this is called. The caller connects the returned action to the picker it
// opens.
QAction *ellipsis(QLineEdit *box)
{
    QAction *a = box->addAction(box->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                QLineEdit::TrailingPosition);
    a->setObjectName(box->objectName() + QStringLiteral("Button"));
    return a;
}

// A click triggers the action, so button and shortcut take one path. Only the enabled state
// follows later changes of the action, and it is copied on a change, not here at the start; a
// caption or hint altered afterwards does not reach the button.
QPushButton *actionButton(QWidget *parent, const QString &name, QAction *action)
{
    auto *b = new QPushButton(action->text(), parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, and Enter in an input box could then press one
    // of them. Enter is used here to walk from box to box.
    b->setAutoDefault(false);
    b->setToolTip(action->toolTip());
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
    return b;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A date box's text, empty while it shows only the mask ("    -  -  ").
QString maskedText(const QLineEdit *box)
{
    // With an input mask, QLineEdit leaves the blanks out of text(), so an untouched box reads
    // "--" and becomes empty here. A half-filled date is returned as it stands, for example
    // "2024--", and is left to the date check in closingChecks.
    const QString t = box->text();
    return t.trimmed() == QLatin1String("--") ? QString() : t;
}

// The line of a tax choice; nullopt for a choice outside the five, which leaves the amounts.
std::optional<app::TaxType> taxOfBox(const QComboBox *box)
{
    // The position of the word in the list is taken as the enumerator's value, so
    // kTaxTypeChoiceWords has to stay in the order of app::TaxType. A text not in the list gives
    // -1 and so nullopt.
    const int i = int(app::kTaxTypeChoiceWords.indexOf(box->currentText()));
    return i >= 0 ? std::optional<app::TaxType>(app::TaxType(i)) : std::nullopt;
}

// Takes the date the main window holds, and the clock of this computer only when there is no main
// window or its date is not valid. The format matches the mask of the date boxes.
QString today()
{
    if (app::Tmain_f *m = app::programMainWindow(); m && m->nowdate.isValid())
        return m->nowdate.date().toString(QStringLiteral("yyyy-MM-dd"));
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

const QString kStaleDocument = QStringLiteral(
    "다른 컴퓨터에서 그사이 이 %1를 변경하거나 삭제하였으므로 저장하지 않았습니다.");

} // namespace

// ---------------------------------------------------------------- building

TQuoteEntry::TQuoteEntry(const QuoteSide &side, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent)
    : QDialog(parent), side_(side), dm_(dm), folder_(folder)
{
    // Runs after side_, dm_ and folder_ are set, because building reads them. The derived part
    // does not exist yet at this point, so an override in a subclass would not be reached from
    // here; the subclasses set their object names afterwards.
    FormCreate();
}

TQuoteEntry::~TQuoteEntry() = default;

TEstimate_f::TEstimate_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent)
    : TQuoteEntry(estimateSide(), dm, folder, parent)
{
    setObjectName(QStringLiteral("TEstimate_f"));
}

// The two windows share their code and part ways at side_.estimate. Where it is false there is no
// list of kinds, a finished date jumps to the product fields, the tax choice recomputes when its
// list closes, and Enter in the remarks goes to the save button instead of saving.
TOrder_f::TOrder_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, QWidget *parent)
    : TQuoteEntry(orderSide(), dm, folder, parent)
{
    setObjectName(QStringLiteral("TOrder_f"));
}

// The order of the steps matters. The actions come first because the buttons are made from them;
// the header and the line page come before buildBinding and chainEnter, which take pointers to
// their boxes and buttons. The window is registered for the pickers last, when every box they may
// write to exists.
void TQuoteEntry::FormCreate()
{
    setModal(true);
    resize(1000, 680);
    buildActions();
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(4);

    auto *bar = new QHBoxLayout;
    lab_title = new QLabel(side_.estimate ? QStringLiteral("견적/수주") : QStringLiteral("발주"), this);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont big = lab_title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lab_title->setFont(big);
    bar->addWidget(lab_title);
    bar->addStretch();
    btn_ext = new QToolButton(this);
    btn_ext->setObjectName(QStringLiteral("btn_ext"));
    // The button itself saves and closes; the arrow beside it opens the menu that also offers
    // saving and going on with a new document.
    btn_ext->setDefaultAction(ac_ext);
    btn_ext->setPopupMode(QToolButton::MenuButtonPopup);
    auto *extMenu = new QMenu(btn_ext);
    extMenu->addAction(ac_continue);
    extMenu->addAction(ac_ext);
    btn_ext->setMenu(extMenu);
    btn_prt = actionButton(this, QStringLiteral("btn_prt"), ac_prt);
    btn_close = actionButton(this, QStringLiteral("btn_close"), ac_close);
    bar->addWidget(btn_ext);
    bar->addWidget(btn_prt);
    bar->addWidget(btn_close);
    top->addLayout(bar);
    top->addWidget(buildHeader());

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxTabSheet1 = buildLineEntry();
    // The tab starts without a caption because SumLineTotals writes the document's total there,
    // first when ResetForNew runs.
    cxPageControl1->addTab(cxTabSheet1, QString());
    top->addWidget(cxPageControl1, 1);

    buildBinding();
    chainEnter();
    app::setPickWindow(side_.className, this);
}

void TQuoteEntry::buildActions()
{
    // The action is passed as a reference to the member pointer, so the helper both creates it and
    // stores it in the class. The slot is a plain member function without arguments; the checked
    // flag of triggered is dropped.
    const auto action = [this](QAction *&a, const char *name, const QString &text, const QKeySequence &key,
                               const QString &hint, void (TQuoteEntry::*slot)()) {
        a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(hint);
        // Adding the action to the dialog makes its shortcut work anywhere in the window, whether
        // or not a button or menu shows it.
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
    };
    const bool e = side_.estimate;
    action(ac_close, "ac_close", QStringLiteral("취소닫기"), QKeySequence(Qt::Key_Escape),
           QStringLiteral("변경된 내용을 저장하지 않고 입력창을 닫습니다."), &TQuoteEntry::ac_closeExecute);
    action(ac_continue, "ac_continue", QStringLiteral("완료연속"), QKeySequence(Qt::CTRL | Qt::Key_N), {},
           &TQuoteEntry::ac_continueExecute);
    action(ac_ext, "ac_ext", QStringLiteral("완료닫기"), QKeySequence(Qt::CTRL | Qt::Key_S),
           QStringLiteral("변경된 내용 저장후 입력창을 닫습니다."), &TQuoteEntry::ac_extExecute);
    action(ac_prt, "ac_prt", QStringLiteral("발급"), QKeySequence(Qt::CTRL | Qt::Key_P),
           e ? QStringLiteral("편집된 견적 내용을 저장하고, 견적서를 발급합니다.") : QString(),
           &TQuoteEntry::ac_prtExecute);
    action(ac_add, "ac_add", QStringLiteral("추가"), QKeySequence(Qt::Key_F2),
           e ? QStringLiteral("견적할 품목을 추가합니다.") : QStringLiteral("발주할 품목을 추가합니다."),
           &TQuoteEntry::ac_addExecute);
    action(ac_edt, "ac_edt", QStringLiteral("수정"), QKeySequence(Qt::Key_F8),
           e ? QStringLiteral("선택한 견적 품목을 수정합니다.") : QStringLiteral("선택한 발주 품목을 수정합니다."),
           &TQuoteEntry::ac_edtExecute);
    action(ac_del, "ac_del", QStringLiteral("삭제"), QKeySequence(Qt::Key_F9),
           e ? QStringLiteral("선택한 견적 품목을 삭제합니다.") : QStringLiteral("선택한 발주 품목을 삭제합니다."),
           &TQuoteEntry::ac_delExecute);
    action(ac_sav, "ac_sav", QStringLiteral("저장"), QKeySequence(Qt::Key_F3),
           e ? QStringLiteral("추가 또는 수정된 견적 품목을 저장합니다.")
             : QStringLiteral("추가 또는 수정된 발주 품목을 저장합니다."),
           &TQuoteEntry::ac_savExecute);
    action(ac_cnc, "ac_cnc", QStringLiteral("취소"), QKeySequence(Qt::Key_F4),
           QStringLiteral("추가 또는 수정 작업을 취소합니다. "), &TQuoteEntry::ac_cncExecute);
}

QWidget *TQuoteEntry::buildHeader()
{
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("gb_header"));
    auto *g = new QGridLayout(box);
    g->setContentsMargins(6, 6, 6, 6);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);
    const bool e = side_.estimate;

    int row = 0;
    // For an order this list is not created. Code that touches cmb_kbgubun has to test
    // side_.estimate or the pointer first, as ResetForNew, load, buildBinding and chainEnter do.
    if (e) {
        cmb_kbgubun = new QComboBox(box);
        cmb_kbgubun->setObjectName(QStringLiteral("cmb_kbgubun"));
        cmb_kbgubun->addItems(kEstimateKinds);
        cmb_kbgubun->setFixedWidth(140);
        g->addWidget(caption(QStringLiteral("구분"), box), row, 0);
        g->addWidget(cmb_kbgubun, row++, 1, Qt::AlignLeft);
    }
    dte_date = dateBox(box, QStringLiteral("dte_date"));
    dte_delivery = dateBox(box, QStringLiteral("dte_delivery"));
    auto *dates = new QHBoxLayout;
    dates->addWidget(caption(QStringLiteral("작성"), box));
    dates->addWidget(dte_date);
    dates->addWidget(caption(e ? QStringLiteral("출고예정") : QStringLiteral("입고예정"), box));
    dates->addWidget(dte_delivery);
    dates->addStretch();
    g->addWidget(caption(QStringLiteral("일자"), box), row, 0);
    g->addLayout(dates, row++, 1);

    edt_susin = textBox(box, QStringLiteral("edt_susin"));
    connect(ellipsis(edt_susin), &QAction::triggered, this, [this] { openCustomerFind(QString()); });
    cb_susin = tick(box, QStringLiteral("cb_susin"), QStringLiteral("수신"),
                    e ? QStringLiteral("체크 : 프로그램에 등록되지 않은 거래처에 견적 할 때 사용.(수신처에서 Enter를 "
                                       "누르면 참조로 포커스 이동.)")
                      : QStringLiteral("체크 : 프로그램에 등록되지 않은 거래처에 발주할 때 사용.(수신처에서 Enter를 "
                                       "누르면 참조로 포커스 이동.)"));
    // Ticking by hand moves on to the box the tick is about. When load or a reset sets the tick,
    // showing_ is true and the focus stays where it is.
    connect(cb_susin, &QCheckBox::toggled, this, [this] {
        if (!showing_)
            edt_susin->setFocus();
    });
    edt_reference = textBox(box, QStringLiteral("edt_reference"));
    edt_tel1 = textBox(box, QStringLiteral("edt_tel1"), 30);
    edt_fax = textBox(box, QStringLiteral("edt_fax"), 30);
    auto *recipient = new QHBoxLayout;
    recipient->addWidget(cb_susin);
    recipient->addWidget(edt_susin, 2);
    recipient->addWidget(caption(QStringLiteral("참조"), box));
    recipient->addWidget(edt_reference, 2);
    recipient->addWidget(caption(QStringLiteral("전화"), box));
    recipient->addWidget(edt_tel1, 1);
    recipient->addWidget(caption(QStringLiteral("팩스"), box));
    recipient->addWidget(edt_fax, 1);
    g->addWidget(caption(QStringLiteral("수신처(거래처)"), box), row, 0);
    g->addLayout(recipient, row++, 1);

    edt_msg1 = textBox(box, QStringLiteral("edt_msg1"));
    edt_msg2 = textBox(box, QStringLiteral("edt_msg2"));
    edt_msg3 = textBox(box, QStringLiteral("edt_msg3"));
    edt_msg4 = textBox(box, QStringLiteral("edt_msg4"));
    int i = 1;
    for (QLineEdit *m : {edt_msg1, edt_msg2, edt_msg3, edt_msg4}) {
        g->addWidget(caption(QStringLiteral("Message %1.").arg(i++), box), row, 0);
        g->addWidget(m, row++, 1);
    }

    edt_damdang = textBox(box, QStringLiteral("edt_damdang"));
    connect(ellipsis(edt_damdang), &QAction::triggered, this, [this] { openEmployeeFind(QString()); });
    cb_damdang = tick(box, QStringLiteral("cb_damdang"), QStringLiteral("담당자"),
                      QStringLiteral("체크 : 프로그램에 등록되지 않은 담당상원을 입력할 때 사용.(담당자에서 Enter를 "
                                     "누르면 휴대폰으로 포커스 이동.)"));
    connect(cb_damdang, &QCheckBox::toggled, this, [this] {
        if (!showing_)
            edt_damdang->setFocus();
    });
    edt_handphon = textBox(box, QStringLiteral("edt_handphon"));
    edt_mail = textBox(box, QStringLiteral("edt_mail"));
    auto *employee = new QHBoxLayout;
    employee->addWidget(cb_damdang);
    employee->addWidget(edt_damdang, 2);
    employee->addWidget(caption(QStringLiteral("휴대폰"), box));
    employee->addWidget(edt_handphon, 2);
    employee->addWidget(caption(QStringLiteral("e-mail"), box));
    employee->addWidget(edt_mail, 3);
    g->addWidget(caption(QStringLiteral("담당자(담당사원)"), box), row, 0);
    g->addLayout(employee, row++, 1);
    g->setColumnStretch(1, 1);

    // textEdited reports typing only, not setText, so filling the dates in ResetForNew or load
    // does not run dateChanged and cannot move the focus.
    connect(dte_date, &QLineEdit::textEdited, this, &TQuoteEntry::dateChanged);
    connect(dte_delivery, &QLineEdit::textEdited, this, &TQuoteEntry::dateChanged);
    return box;
}

QWidget *TQuoteEntry::buildLineEntry()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("cxTabSheet1"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(3);
    const bool e = side_.estimate;

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(3);
    form->setVerticalSpacing(2);
    auto *barcodeCaption = caption(QStringLiteral("바코드"), page);
    barcodeCaption->setToolTip(
        QStringLiteral("바코드 사용은 [환경설정]에서 [4. 품목바코드]를 [사용함]으로 변경하세요."));
    edt_prbarcode = textBox(page, QStringLiteral("edt_prbarcode"), 20);
    edt_prbarcode->setToolTip(QStringLiteral("여기를 클릭하고 바코드를 찍으세요."));
    edt_prbarcode->setInputMethodHints(Qt::ImhLatinOnly);
    edt_code = textBox(page, QStringLiteral("edt_code"));
    edt_code->setToolTip(e ? QStringLiteral("코드의 일부를 입력한 뒤 Enter.")
                           : QStringLiteral("코드로 검색 합니다. 코드의 일부를 입력한 뒤 Enter."));
    edt_pummyung = textBox(page, QStringLiteral("edt_pummyung"));
    connect(ellipsis(edt_pummyung), &QAction::triggered, this, [this] { openChooser(1, QString()); });
    cb_pummyung = tick(page, QStringLiteral("cb_pummyung"), QStringLiteral("품명"),
                       e ? QStringLiteral("체크 : 프로그램에 등록되지 않은 품목을 견적할 때 사용.(품명에서 Enter를 "
                                          "누르면 규격으로 포커스 이동.)")
                         : QStringLiteral("체크 : 프로그램에 등록되지 않은 품목을 발주할 때 사용.(품명에서 Enter를 "
                                          "누르면 규격으로 포커스 이동.)"));
    connect(cb_pummyung, &QCheckBox::toggled, this, [this] {
        if (showing_)
            return;
        (Settings(dm_.InfoData1).productSearchStart() == app::SearchStart::Code ? edt_code : edt_pummyung)
            ->setFocus();
    });
    edt_gukuk = textBox(page, QStringLiteral("edt_gukuk"));
    edt_danwi = textBox(page, QStringLiteral("edt_danwi"));
    ced_salesu = numberBox(page, QStringLiteral("ced_salesu"));
    ced_saledan = numberBox(page, QStringLiteral("ced_saledan"));
    ced_salegum = numberBox(page, QStringLiteral("ced_salegum"));
    ced_salevat = numberBox(page, QStringLiteral("ced_salevat"));
    ced_salesum = numberBox(page, QStringLiteral("ced_salesum"));
    // Never shown to the user: it holds the document's total between SumLineTotals, which writes
    // it, and saveInput, which reads it. The stored total is therefore the value as this box keeps
    // it, within its decimals and range.
    ced_allgum = numberBox(page, QStringLiteral("ced_allgum"));
    ced_allgum->hide();
    cmb_tax = new TaxChoiceBox(page);
    cmb_tax->setObjectName(QStringLiteral("cmb_tax"));
    cmb_tax->addItems(app::kTaxTypeChoiceWords);
    edt_bigo = textBox(page, QStringLiteral("edt_bigo"));
    cb_bigo = tick(page, QStringLiteral("cb_bigo"), QStringLiteral("비고"),
                   QStringLiteral("체크 : 비고 항목의 입력 내용을 계속 유지하고 싶을 때 사용."));
    cb_bigo->setChecked(true);

    // Both helpers advance c by reference, and the reset to 0 starts the second pair of rows. The
    // spans add up to the same width: above, seven boxes with the name taking two columns fill 0
    // to 7; below, four boxes fill 0 to 3 and the remarks take 4 to 7.
    int c = 0;
    const auto put = [&](QWidget *label, QWidget *box, int span = 1) {
        form->addWidget(label, 0, c, 1, span);
        form->addWidget(box, 1, c, 1, span);
        c += span;
    };
    put(barcodeCaption, edt_prbarcode);
    put(caption(QStringLiteral("코드"), page), edt_code);
    put(cb_pummyung, edt_pummyung, 2);
    put(caption(QStringLiteral("규격"), page), edt_gukuk);
    put(caption(QStringLiteral("단위"), page), edt_danwi);
    put(caption(QStringLiteral("수량"), page), ced_salesu);
    put(caption(QStringLiteral("단가"), page), ced_saledan);
    c = 0;
    const auto put2 = [&](QWidget *label, QWidget *box, int span = 1) {
        form->addWidget(label, 2, c, 1, span);
        form->addWidget(box, 3, c, 1, span);
        c += span;
    };
    put2(caption(QStringLiteral("공급가액"), page), ced_salegum);
    put2(caption(QStringLiteral("세액"), page), ced_salevat);
    put2(caption(QStringLiteral("합계"), page), ced_salesum);
    put2(caption(QStringLiteral("과세구분"), page), cmb_tax);
    put2(cb_bigo, edt_bigo, 4);
    // caption() aligns to the right for the header, where a caption stands beside its box; here it
    // stands above it. The loop reaches the labels that already exist, so it comes after the
    // captions and before the grid is created under the same page.
    for (QLabel *l : page->findChildren<QLabel *>())
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    v->addLayout(form);

    auto *buttons = new QHBoxLayout;
    btn_add = actionButton(page, QStringLiteral("btn_add"), ac_add);
    btn_edt = actionButton(page, QStringLiteral("btn_edt"), ac_edt);
    btn_del = actionButton(page, QStringLiteral("btn_del"), ac_del);
    btn_sav = actionButton(page, QStringLiteral("btn_sav"), ac_sav);
    btn_cnc = actionButton(page, QStringLiteral("btn_cnc"), ac_cnc);
    for (QPushButton *b : {btn_add, btn_edt, btn_del, btn_sav, btn_cnc})
        buttons->addWidget(b);
    buttons->addStretch();
    v->addLayout(buttons);

    cxGrid1TV1 = new grid::Grid(lineColumns(), {}, page);
    cxGrid1TV1->setObjectName(QStringLiteral("cxGrid1TV1"));
    cxGrid1TV1->setFooterVisible(true);
    cxGrid1TV1->setIndicatorVisible(true);
    cxGrid1TV1->setGroupByBoxVisible(false);
    // Grouping, sorting and filtering stay off because a record number is used directly as an
    // index into lines when a row is loaded, replaced or deleted. A reordered or filtered view
    // would make that number point at another line.
    cxGrid1TV1->setGroupingEnabled(false);
    cxGrid1TV1->setSortingEnabled(false);
    cxGrid1TV1->setFilteringEnabled(false);
    cxGrid1TV1->setReadOnly(true);
    cxGrid1TV1->model().setCellStyle([](const grid::GridModel &m, int row, int column) {
        // A line with product number 0 was typed by hand, and its product columns get the ZeroNo
        // style. The columns are looked up by field name on each call, so the style stays on the
        // right cells when columns change places.
        static const QStringList product{col::CODE, col::PUMMYUNG, col::GUKUK, col::DANWI};
        if (product.contains(m.column(column).field) && m.value(row, m.columnIndex(col::PRNO)).toInt() == 0) {
            const app::GridStyle s = app::GridStyles().ZeroNo;
            return grid::CellStyle{s.background, s.text, s.bold};
        }
        return grid::CellStyle{};
    });
    connect(cxGrid1TV1, &grid::Grid::recordClicked, this, &TQuoteEntry::cxGrid1TV1CellClick);
    connect(cxGrid1TV1, &grid::Grid::recordDoubleClicked, this, [this](int record) {
        // The row is loaded first, then the edit action moves the focus into the form. Going
        // through trigger() means that a disabled ac_edt also stops the double click from starting
        // an edit.
        cxGrid1TV1CellClick(record);
        ac_edt->trigger();
    });
    layout_ = new grid::RegisterLayout(cxGrid1TV1, folder_.filePath(QStringLiteral("TableConf/") + side_.layoutFile));
    ac_SettingSave = layout_->saveAction();
    ac_SettingOriginal = layout_->removeAction();
    ac_SettingSave->setObjectName(QStringLiteral("ac_SettingSave"));
    ac_SettingOriginal->setObjectName(QStringLiteral("ac_SettingOriginal"));
    ac_SettingSave->setText(QStringLiteral("형식 저장"));
    ac_SettingOriginal->setText(QStringLiteral("형식 제거"));
    auto *menu = new QMenu(cxGrid1TV1);
    menu->addAction(ac_SettingSave);
    menu->addAction(ac_SettingOriginal);
    cxGrid1TV1->setContextMenu(menu);
    v->addWidget(cxGrid1TV1, 1);

    // valueChanged also fires when code calls setValue. These handlers therefore test showing_;
    // without it, loading a stored line would recompute its amounts while half of the boxes still
    // held the previous line.
    connect(ced_salesu, &QDoubleSpinBox::valueChanged, this, &TQuoteEntry::onQuantityChanged);
    connect(ced_saledan, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!showing_)
            CalcLineAmounts();
    });
    if (side_.estimate) {
        connect(cmb_tax, &QComboBox::currentIndexChanged, this, [this] {
            if (!showing_)
                CalcLineAmounts();
        });
    } else {
        // The order recomputes when the list closes; a choice made with the keys alone, which
        // opens no list, recomputes too, so no line keeps amounts of another tax type.
        connect(cmb_tax, &TaxChoiceBox::popupClosed, this, [this] {
            if (!showing_)
                CalcLineAmounts();
        });
        connect(cmb_tax, &QComboBox::activated, this, [this] {
            if (!showing_ && !cmb_tax->view()->isVisible())
                CalcLineAmounts();
        });
    }
    // Supply amount and tax may be corrected by hand, and the total follows when either box is
    // left. editingFinished is not raised by setValue, so CalcLineAmounts does not start this. A
    // later change of quantity, price or tax type computes all three again.
    connect(ced_salegum, &QDoubleSpinBox::editingFinished, this, &TQuoteEntry::onTotalPartLeft);
    connect(ced_salevat, &QDoubleSpinBox::editingFinished, this, &TQuoteEntry::onTotalPartLeft);
    return page;
}

void TQuoteEntry::buildBinding()
{
    using app::FieldBinding;
    std::vector<FieldBinding> f;
    // For header values that have no plain text box of their own: the getter gives what will be
    // stored, the setter takes what was read. The lambdas keep this, so the binding must not
    // outlive the window.
    const auto value = [&](const char *suffix, std::function<QVariant()> get, std::function<void(const QVariant &)> set) {
        f.push_back(FieldBinding::value(side_.hc(suffix), std::move(get), std::move(set)));
    };
    if (side_.estimate)
        f.push_back(FieldBinding::choice(cmb_kbgubun, side_.hc("kb_gubun"), kEstimateKinds));
    value("date", [this] { return maskedText(dte_date); }, [this](const QVariant &v) { dte_date->setText(v.toString()); });
    value("delivery", [this] { return maskedText(dte_delivery); },
          [this](const QVariant &v) { dte_delivery->setText(v.toString()); });
    // A ticked box means a recipient who is not registered, so 0 is stored even while cu_no still
    // holds an earlier choice. With cu_no 57 the getter gives 57 while unticked and 0 while
    // ticked. da_no works the same way below.
    value("cu_no", [this] { return cb_susin->isChecked() ? 0 : cu_no; },
          [this](const QVariant &v) { cu_no = db::asInt(v); });
    value("cucode", [this] { return text::cutCp949(cucode, 20); }, [this](const QVariant &v) { cucode = db::asText(v); });
    f.push_back(FieldBinding::text(edt_susin, side_.hc("susin"), 30));
    f.push_back(FieldBinding::text(edt_reference, side_.hc("reference"), 40));
    f.push_back(FieldBinding::text(edt_tel1, side_.hc("tel"), 0));
    f.push_back(FieldBinding::text(edt_fax, side_.hc("fax"), 0));
    f.push_back(FieldBinding::text(edt_msg1, side_.hc("msg1"), 100));
    f.push_back(FieldBinding::text(edt_msg2, side_.hc("msg2"), 100));
    f.push_back(FieldBinding::text(edt_msg3, side_.hc("msg3"), 100));
    f.push_back(FieldBinding::text(edt_msg4, side_.hc("msg4"), 100));
    value("da_no", [this] { return cb_damdang->isChecked() ? 0 : da_no; },
          [this](const QVariant &v) { da_no = db::asInt(v); });
    value("dacode", [this] { return text::cutCp949(dacode, 20); }, [this](const QVariant &v) { dacode = db::asText(v); });
    f.push_back(FieldBinding::text(edt_damdang, side_.hc("damdang"), 30));
    f.push_back(FieldBinding::text(edt_handphon, side_.hc("handphon"), 30));
    f.push_back(FieldBinding::text(edt_mail, side_.hc("mail"), 40));
    header_ = app::FormBinding(std::move(f));
    // Telephone and fax are stored as typed, at most 30 characters.
    edt_tel1->setMaxLength(30);
    edt_fax->setMaxLength(30);
    // The line texts are held to the widths the grid keeps.
    app::limitToCp949(edt_code, quotewidth::Code);
    app::limitToCp949(edt_pummyung, quotewidth::Name);
    app::limitToCp949(edt_gukuk, quotewidth::Size);
    app::limitToCp949(edt_danwi, quotewidth::Unit);
    app::limitToCp949(edt_bigo, quotewidth::Note);
}

// ---------------------------------------------------------------- showing

void TQuoteEntry::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event comes each time the window appears, but the document is set up once. The flag
    // is raised before FormShow because ResetForNew reads it, and because a message box opened
    // there could bring further events.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Without a number of decimals in the settings, box and column stay as they were built. Otherwise
// the entry box, the cells and the footer change together, so that a value typed with a given
// precision is shown with it in the grid too.
void TQuoteEntry::applyFormats()
{
    const Settings settings(dm_.InfoData1);
    const auto boxAndColumn = [&](QDoubleSpinBox *box, const QString &field, std::optional<int> decimals, bool price) {
        if (!decimals)
            return;
        box->setDecimals(*decimals);
        grid::GridModel &m = cxGrid1TV1->model();
        m.updateColumn(m.columnIndex(field), [&](grid::GridColumn &c) {
            c.numberFormat = text::decimalsFormat(QString::number(*decimals));
            // Only a price with three decimals is treated differently: its cells show three and
            // the footer two, "#,##0.00". A quantity with three keeps "#,##0.000" in the footer,
            // and 0 decimals give "#,##0" for either.
            const int footerDecimals = price && *decimals == 3 ? 2 : *decimals;
            c.footer.format = footerDecimals == 0 ? QStringLiteral("#,##0")
                                                  : QStringLiteral("#,##0.") + QString(footerDecimals, QLatin1Char('0'));
        });
    };
    boxAndColumn(ced_salesu, col::SU, settings.quantityDecimals(), false);
    boxAndColumn(ced_saledan, col::DAN, settings.priceDecimals(), true);
}

// First makes the window a complete new document, then restores the column layout, then applies
// the decimals, so that the settings are written last. Only after that is a source document looked
// for, by the mode the calling window left in callerTags, and laid over the empty one.
void TQuoteEntry::FormShow()
{
    const Settings settings(dm_.InfoData1);
    setWindowTitle(side_.estimate ? QStringLiteral("견적서 작성") : QStringLiteral("발주서 작성"));
    edt_prbarcode->setEnabled(settings.text(QStringLiteral("ki_prbarcode")) != app::settingwords::DontUse);
    ResetForNew();
    layout_->restoreOnShow();
    applyFormats();
    if (settings.customerSearchLanguage() == app::InputLanguage::English)
        edt_susin->setInputMethodHints(Qt::ImhLatinOnly);
    if (settings.productSearchLanguage() == app::InputLanguage::English)
        for (QLineEdit *e : {edt_code, edt_pummyung, edt_gukuk})
            e->setInputMethodHints(Qt::ImhLatinOnly);
    const QuotePrintHooks &print = quotePrintHooks();
    // The two hooks are tested before the first is called, as calling an empty std::function
    // throws. The button follows because actionButton listens for the change.
    ac_prt->setEnabled(print.available && print.open && print.available(side_.printClass));

    const QString mode = app::callerTags.DocOpenMode;
    const QuoteSource source = quoteSource(side_, mode);
    // The read finishes before load() touches anything, so when the database fails the message
    // appears over the untouched new document of ResetForNew. The same holds when the source
    // window is not registered: nothing is loaded, and no message comes.
    try {
        if (source == QuoteSource::OwnList || source == QuoteSource::OtherList) {
            if (const app::QuoteOpener *list = app::quoteOpener(sourceClass(side_, source))) {
                const bool edit = mode == QLatin1String("edt");
                load(loadFromList(dm_.FDConnection1, *list, edit,
                                  side_.estimate && source == QuoteSource::OwnList, today()));
            }
        } else if (source == QuoteSource::CustomerLedger || source == QuoteSource::PeriodLedger) {
            if (const app::DealOpener *ledger = app::dealOpener(sourceClass(side_, source)))
                load(loadFromDeal(dm_.FDConnection1, ledger->SelectNO, today()));
        }
    } catch (const db::DbError &e) {
        fail(QStringLiteral("%1 내용을 읽지 못했습니다.").arg(side_.word), e.text());
    }
    if (source == QuoteSource::None)
        edt_susin->setFocus();
    else
        focusFirstProductField();
}

// Brings every part of the window back to an unsaved document, both on first show and after saving
// and continuing. InputState "ins" with SelectNO 0 keeps the next save from aiming at the document
// stored before.
void TQuoteEntry::ResetForNew()
{
    const Settings settings(dm_.InfoData1);
    // The previous value is remembered and put back instead of setting false, because these
    // methods nest. ClearLineEntry is called below and has a guard of its own; ending it with
    // false would wake the change handlers in the middle of this reset.
    const bool was = showing_;
    showing_ = true;
    InputState = QStringLiteral("ins");
    ContentInputState = QStringLiteral("ins");
    ContentEditCheck = QStringLiteral("no");
    SelectNO = 0;
    DelLine = 0;
    if (cmb_kbgubun)
        cmb_kbgubun->setCurrentIndex(0);
    dte_date->setText(today());
    dte_delivery->setText(today());
    clas = side_.estimate ? QStringLiteral("A") : QString();
    cutax = QStringLiteral("I");
    cu_no = 0;
    cucode.clear();
    cb_susin->setChecked(false);
    cb_damdang->setChecked(false);
    for (QLineEdit *e : {edt_susin, edt_reference, edt_tel1, edt_fax, edt_damdang, edt_handphon, edt_mail})
        e->clear();
    lines.clear();
    showLines();
    ClearLineEntry();
    cmb_tax->setCurrentIndex(0);
    edt_bigo->clear();
    // The four messages are not cleared but filled from the settings, under the side's prefix
    // followed by msg1 to msg4. load() keeps these texts when its source brings no messages.
    int i = 1;
    for (QLineEdit *m : {edt_msg1, edt_msg2, edt_msg3, edt_msg4})
        m->setText(settings.text(side_.quotePrefix + QStringLiteral("msg%1").arg(i++)));
    da_no = 0;
    dacode.clear();
    // Drops the values kept from an earlier load or save, so a new document is not compared with
    // the one before it.
    header_.forget();
    SumLineTotals();
    showing_ = was;
    if (!side_.estimate && shown_)
        edt_susin->setFocus();
}

// Lays a document that was read over the window. InputState comes from the load and need not be
// "edt": a document made out of another one can arrive as a new one. All of it happens under
// showing_, so no amounts are recomputed and the focus does not move.
void TQuoteEntry::load(const QuoteLoad &l)
{
    const bool was = showing_;
    showing_ = true;
    const QuoteHeaderValues &h = l.header;
    InputState = l.InputState;
    SelectNO = l.SelectNO;
    clas = h.clas;
    cutax = h.cutax;
    // The header goes in through the binding, which keeps what was read for the save's comparison.
    QSqlRecord r;
    // A QSqlRecord takes a value only for a field it already has, so the field is appended first,
    // with the type of the value, and then filled by name.
    const auto put = [&](const char *suffix, const QVariant &v) {
        r.append(QSqlField(side_.hc(suffix), v.metaType()));
        r.setValue(side_.hc(suffix), v);
    };
    // kindIndex may lie outside the list; the second argument of value() then gives the first kind
    // instead of an empty text.
    if (side_.estimate)
        put("kb_gubun", kEstimateKinds.value(h.kindIndex, kEstimateKinds.value(0)));
    put("date", h.date);
    put("delivery", h.delivery);
    put("cu_no", h.cu_no);
    put("cucode", h.cucode);
    put("susin", h.susin);
    // A source without messages must not wipe the defaults from ResetForNew. The current text of
    // the box goes into the record instead, so the binding writes back the same text and also
    // keeps it as the value to compare with.
    put("reference", h.messages ? h.reference : edt_reference->text());
    put("tel", h.messages ? h.tel : edt_tel1->text());
    put("fax", h.messages ? h.fax : edt_fax->text());
    put("msg1", h.messages ? h.msg1 : edt_msg1->text());
    put("msg2", h.messages ? h.msg2 : edt_msg2->text());
    put("msg3", h.messages ? h.msg3 : edt_msg3->text());
    put("msg4", h.messages ? h.msg4 : edt_msg4->text());
    put("da_no", h.da_no);
    put("dacode", h.dacode);
    put("damdang", h.damdang);
    put("handphon", h.handphon);
    put("mail", h.mail);
    // The ticks have to agree with the numbers, since the binding gives 0 for a ticked box
    // whatever cu_no or da_no holds. A tick left over from before would turn a registered customer
    // into 0 and look like a change on the next save.
    cb_susin->setChecked(h.cu_no == 0);
    cb_damdang->setChecked(h.da_no == 0);
    header_.load(r);
    lines = l.lines;
    showLines();
    SumLineTotals();
    ApplyTaxType();
    showing_ = was;
}

// ---------------------------------------------------------------- picker protocol

void TQuoteEntry::setFormValue(const QString &name, const QVariant &value)
{
    // Lets a picker set the window's values by name; an unknown name is ignored. These are plain
    // members without signals, so nothing on screen changes until the picker writes the boxes or,
    // for the tax letter, asks for ApplyTaxType.
    if (name == QLatin1String("cu_no"))
        cu_no = db::asInt(value);
    else if (name == QLatin1String("cucode"))
        cucode = db::asText(value);
    else if (name == QLatin1String("clas"))
        clas = db::asText(value);
    else if (name == QLatin1String("cutax"))
        cutax = db::asText(value);
    else if (name == QLatin1String("da_no"))
        da_no = db::asInt(value);
    else if (name == QLatin1String("dacode"))
        dacode = db::asText(value);
    else if (name == QLatin1String("pr_no"))
        pr_no = db::asInt(value);
}

// Understands a single name and ignores others. The call is separate from setFormValue because it
// works on cutax, which has to be set before it.
void TQuoteEntry::callMethod(const QString &name)
{
    if (name == QLatin1String("ApplyTaxType"))
        ApplyTaxType();
}

// Turns the tax letter in cutax into the position in the list. On an estimate the index change
// also recomputes the line unless showing_ is set; an order listens only to choices the user
// makes, so there a caller that needs new amounts has to compute them itself.
void TQuoteEntry::ApplyTaxType()
{
    cmb_tax->setCurrentIndex(int(app::taxTypeOfLetter(cutax)));
}

// Fills the form from a product picked or scanned. Handlers are held back until all boxes are set,
// then the amounts are computed once from the final quantity, price and tax type. Without that
// last call the boxes would keep the amounts of the previous line.
void TQuoteEntry::writeChosenLine(const app::ChosenLine &line)
{
    const bool was = showing_;
    showing_ = true;
    cb_pummyung->setChecked(line.byHand);
    pr_no = line.pr_no;
    edt_code->setText(line.code);
    edt_pummyung->setText(line.pummyung);
    edt_gukuk->setText(line.gukuk);
    edt_danwi->setText(line.danwi);
    // Either the customer's tax letter decides or the line's own index, which is held inside the
    // list: with five choices, -1 becomes 0 and 7 becomes 4.
    if (line.applyTaxType)
        ApplyTaxType();
    else
        cmb_tax->setCurrentIndex(std::clamp(line.taxIndex, 0, cmb_tax->count() - 1));
    ced_salesu->setValue(line.su);
    // Without a price the box keeps the one it shows, and the amounts below are computed with
    // that.
    if (line.hasPrice)
        ced_saledan->setValue(line.dan);
    showing_ = was;
    CalcLineAmounts();
}

void TQuoteEntry::focusQuantity()
{
    ced_salesu->setFocus(Qt::OtherFocusReason);
    ced_salesu->selectAll();
}

void TQuoteEntry::saveLineEntry()
{
    ac_savExecute();
}

// The caller tag is set before the picker is created, so it already names this window while the
// picker is being built. exec() returns when the picker closes, which is why it can live on the
// stack; the text already typed becomes its search text.
void TQuoteEntry::openCustomerFind(const QString &text)
{
    app::callerTags.CustomerPickCaller = side_.pickCaller;
    app::TCustomerFind_f picker(dm_, folder_, this);
    picker.edt_find->setText(text);
    picker.exec();
}

void TQuoteEntry::openEmployeeFind(const QString &text)
{
    app::callerTags.EmployeeFindCaller = side_.pickCaller;
    app::TEmployeeFind_f picker(dm_, folder_, this);
    picker.edt_find->setText(text);
    picker.exec();
}

// Does nothing visible when no chooser has been registered. Otherwise the window hands over itself
// as the target for the chosen line, together with the customer and class. findColumn is 0 when
// called from the code box and 1 from the name and size boxes.
void TQuoteEntry::openChooser(int findColumn, const QString &text)
{
    app::callerTags.ProductPickMode = side_.pickCaller;
    const app::ProductChooserOpener &opener = app::productChooserOpener();
    if (!opener)
        return;
    app::ProductChoiceRequest request;
    request.mode = side_.pickCaller;
    request.cu_no = cu_no;
    request.clas = clas;
    request.findColumn = findColumn;
    request.findText = text;
    opener(this, *this, request);
}

// ---------------------------------------------------------------- keys

void TQuoteEntry::chainEnter()
{
    // Builds the map from a box to what Enter does in it. The returned lambda copies the pointer,
    // so the box has to exist already; that is why this runs at the end of FormCreate.
    const auto to = [](QWidget *next) { return [next] { next->setFocus(); }; };
    const bool e = side_.estimate;
    if (e)
        enter_[cmb_kbgubun] = to(dte_date);
    enter_[dte_date] = to(dte_delivery);
    enter_[dte_delivery] = to(edt_susin);
    // With the tick the text stands as typed: the customer number is dropped and the focus moves
    // on. Without it the text is a search term for the picker. The employee box and the product
    // boxes follow the same rule.
    enter_[edt_susin] = [this] {
        if (cb_susin->isChecked()) {
            cu_no = 0;
            edt_reference->setFocus();
        } else {
            openCustomerFind(edt_susin->text());
        }
    };
    // On an order Enter goes from the reference straight to the add button. Its telephone and fax
    // boxes have no entry in the map, so Enter there is left to the normal handling.
    if (e) {
        enter_[edt_reference] = to(edt_tel1);
        enter_[edt_tel1] = to(edt_fax);
        enter_[edt_fax] = to(btn_add);
    } else {
        enter_[edt_reference] = to(btn_add);
    }
    enter_[edt_msg1] = to(edt_msg2);
    enter_[edt_msg2] = to(edt_msg3);
    enter_[edt_msg3] = to(edt_msg4);
    enter_[edt_msg4] = to(edt_damdang);
    enter_[edt_damdang] = [this] {
        if (cb_damdang->isChecked()) {
            da_no = 0;
            edt_handphon->setFocus();
        } else {
            openEmployeeFind(edt_damdang->text());
        }
    };
    enter_[edt_handphon] = to(edt_mail);
    enter_[edt_prbarcode] = [this] { edt_prbarcodeKeyPress(); };
    const auto productBox = [this](QLineEdit *box, QWidget *next, int findColumn) {
        enter_[box] = [this, box, next, findColumn] {
            if (cb_pummyung->isChecked()) {
                pr_no = 0;
                next->setFocus();
            } else {
                openChooser(findColumn, box->text());
            }
        };
    };
    productBox(edt_code, edt_pummyung, 0);
    productBox(edt_pummyung, edt_gukuk, 1);
    productBox(edt_gukuk, edt_danwi, 1);
    enter_[edt_danwi] = to(ced_salesu);
    enter_[ced_salesu] = to(ced_saledan);
    enter_[ced_saledan] = to(edt_bigo);
    if (e)
        enter_[edt_bigo] = [this] { ac_sav->trigger(); };
    else
        enter_[edt_bigo] = to(btn_sav);
    // The filter is installed on the boxes in the map at this moment, so an entry added to enter_
    // later would have no effect without a filter of its own.
    for (auto it = enter_.cbegin(); it != enter_.cend(); ++it)
        it.key()->installEventFilter(this);
}

bool TQuoteEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
            const auto it = enter_.constFind(watched);
            if (it != enter_.cend()) {
                // The key never reaches the spin box, which would otherwise turn its text into a
                // value on Enter. Doing it here lets a typed price count, and the amounts follow,
                // before the focus moves on.
                if (auto *spin = qobject_cast<QAbstractSpinBox *>(watched))
                    spin->interpretText();
                it.value()();
                // Stops the key here, so neither the box nor the dialog acts on the same Enter
                // again.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The barcode box comes first when barcode entry is in use and the box is enabled; FormShow
// disables it by a separate setting, and a disabled box would not take the focus. Otherwise the
// setting for product search chooses between code and name.
void TQuoteEntry::focusFirstProductField()
{
    const Settings settings(dm_.InfoData1);
    if (settings.uses(app::UseOption::BarcodeEntry) && edt_prbarcode->isEnabled())
        edt_prbarcode->setFocus();
    else if (settings.productSearchStart() == app::SearchStart::Code)
        edt_code->setFocus();
    else
        edt_pummyung->setFocus();
}

void TQuoteEntry::dateChanged()
{
    if (side_.estimate)
        return;
    // Both texts are joined and compared with the last pair, so a signal that brings no new text
    // does not move the focus again. sender() is the box being typed in; only its date has to be
    // valid for the jump, not the other one.
    const QString now = dte_date->text() + u'|' + dte_delivery->text();
    if (now == lastDates_)
        return;
    lastDates_ = now;
    auto *box = qobject_cast<QLineEdit *>(sender());
    if (box && text::parseDateText(box->text()).isValid())
        focusFirstProductField();
}

// ---------------------------------------------------------------- line entry

void TQuoteEntry::CalcLineAmounts()
{
    // There are three outcomes: no tax choice leaves the boxes alone, an amount that cannot be
    // computed or held is refused, and otherwise all three boxes are written. It does not test
    // showing_ itself, so writeChosenLine can call it directly while signal handlers have to check
    // first.
    const std::optional<app::TaxType> tax = taxOfBox(cmb_tax);
    const std::optional<app::LineAmounts> a =
        app::calcLineAmounts(ced_salesu->value(), ced_saledan->value(), tax, Settings(dm_.InfoData1));
    if (!a && !tax) {
        refusedInput_ = nullptr;
        return; // no tax choice: the boxes stay
    }
    // A box's range caps what it is given: a value outside it would be shown and stored capped.
    const auto holds = [](const QDoubleSpinBox *box, double v) { return v >= box->minimum() && v <= box->maximum(); };
    // The three amounts are checked together before any is written, so a refusal leaves the old
    // set whole. refusedInput_ then blocks ac_savExecute, until a later calculation succeeds or
    // the form is cleared or loaded, and names the box to go back to: the quantity if it has the
    // focus, else the price.
    if (!a || !holds(ced_salegum, a->supply) || !holds(ced_salevat, a->vat) || !holds(ced_salesum, a->total)) {
        refusedInput_ = ced_salesu->hasFocus() ? ced_salesu : ced_saledan;
        return;
    }
    refusedInput_ = nullptr;
    const bool was = showing_;
    showing_ = true;
    ced_salegum->setValue(a->supply);
    ced_salevat->setValue(a->vat);
    ced_salesum->setValue(a->total);
    showing_ = was;
}

void TQuoteEntry::onQuantityChanged()
{
    if (showing_)
        return;
    CalcLineAmounts();
    // Puts the cursor behind the last character after the recalculation, so further digits are
    // added at the end.
    if (auto *e = ced_salesu->findChild<QLineEdit *>())
        e->setCursorPosition(int(e->text().size()));
}

void TQuoteEntry::onTotalPartLeft()
{
    if (showing_)
        return;
    const bool was = showing_;
    showing_ = true;
    // Only the total is rewritten; the supply amount and tax typed by hand stay as they are.
    ced_salesum->setValue(app::correctedTotal(ced_salegum->value(), ced_salevat->value()));
    showing_ = was;
}

// Called for Enter in the barcode box through enter_. An empty box does nothing. A database error
// leaves the form as it was, an unknown code clears it and puts the focus back for the next try,
// and a hit fills the form and goes to the quantity.
void TQuoteEntry::edt_prbarcodeKeyPress()
{
    if (edt_prbarcode->text().trimmed().isEmpty())
        return;
    const Settings settings(dm_.InfoData1);
    std::optional<app::ChosenLine> line;
    try {
        line = app::barcodeLine(dm_.FDConnection1, edt_prbarcode->text(), side_.dealSide, cu_no, clas,
                                settings.text(QStringLiteral("ki_maechul_dan")),
                                settings.taxTypeSource() == app::TaxTypeSource::Customer);
    } catch (const db::DbError &e) {
        fail(QStringLiteral("품목을 찾지 못했습니다."), e.text());
        return;
    }
    if (!line) {
        inform(QStringLiteral("찾으려는 품목이 없습니다."));
        ClearLineEntry();
        edt_prbarcode->setFocus();
        return;
    }
    // A product found by its barcode is a registered one, so the tick for typing by hand must come
    // off; writeChosenLine sets it from this flag.
    line->byHand = false;
    writeChosenLine(*line);
    edt_prbarcode->clear();
    focusQuantity();
}

// Leaves the tax choice, the tick for products typed by hand and the remarks as they are, so they
// carry over to the next line. The remarks are handled by clearNoteUnlessKept. Dropping
// refusedInput_ matters, because otherwise an abandoned line would block saving the next one.
void TQuoteEntry::ClearLineEntry()
{
    const bool was = showing_;
    showing_ = true;
    pr_no = 0;
    refusedInput_ = nullptr;
    for (QLineEdit *e : {edt_prbarcode, edt_code, edt_pummyung, edt_gukuk, edt_danwi})
        e->clear();
    for (QDoubleSpinBox *b : {ced_salesu, ced_saledan, ced_salegum, ced_salevat, ced_salesum})
        b->setValue(0);
    showing_ = was;
}

void TQuoteEntry::clearNoteUnlessKept()
{
    if (!cb_bigo->isChecked())
        edt_bigo->clear();
}

// Builds all rows anew, so that record i of the grid is lines[i]. It has to follow every change to
// lines, and a caller that wants a certain row current focuses it afterwards.
void TQuoteEntry::showLines()
{
    grid::GridModel &m = cxGrid1TV1->model();
    std::vector<grid::Record> rows;
    rows.reserve(lines.size());
    for (const QuoteLineRow &l : lines) {
        grid::Record r(size_t(m.columnCount()));
        // The index is not checked, so each field named here must exist in the grid's columns.
        const auto put = [&](const QString &field, const QVariant &v) { r[size_t(m.columnIndex(field))] = v; };
        put(col::PRNO, l.prno);
        put(col::CODE, l.code);
        put(col::PUMMYUNG, l.pummyung);
        put(col::GUKUK, l.gukuk);
        put(col::DANWI, l.danwi);
        put(col::SU, l.su);
        put(col::DAN, l.dan);
        put(col::GUM, l.gum);
        put(col::VAT, l.vat);
        put(col::SUM, l.sum);
        put(col::BIGO, l.bigo);
        put(col::PRVAT, l.prvat);
        put(col::EDNABDATE, l.nabdate);
        put(col::EDSTATE, l.state);
        rows.push_back(std::move(r));
    }
    cxGrid1TV1->setRows(std::move(rows));
}

// Has to run after every change to lines, because save takes the total from ced_allgum and does
// not add the lines up again. An empty document gives 0.
void TQuoteEntry::SumLineTotals()
{
    double total = 0;
    for (const QuoteLineRow &l : lines)
        total = app::correctedTotal(total, l.sum);
    ced_allgum->setValue(total);
    // The words read the whole won, halves to the even one.
    TextAmt = app::AmountInKoreanWords(std::int64_t(std::nearbyint(total)));
    cxPageControl1->setTabText(cxPageControl1->indexOf(cxTabSheet1),
                               QStringLiteral("금액 : ") + TextAmt + QStringLiteral("원정(\\") +
                                   text::formatNumber(total, 0) + QLatin1Char(')'));
}

void TQuoteEntry::cxGrid1TV1CellClick(int record)
{
    if (record < 0 || record >= int(lines.size()))
        return;
    loadLine(record);
}

// Expects a valid index; both callers check it. DelLine remembers which line the form came from,
// and together with "edt" it makes ac_savExecute replace that line instead of adding one.
void TQuoteEntry::loadLine(int record)
{
    const QuoteLineRow &l = lines[size_t(record)];
    ContentInputState = QStringLiteral("edt");
    DelLine = record;
    const bool was = showing_;
    showing_ = true;
    refusedInput_ = nullptr;
    pr_no = l.prno;
    cb_pummyung->setChecked(l.prno == 0);
    edt_code->setText(l.code);
    edt_pummyung->setText(l.pummyung);
    edt_gukuk->setText(l.gukuk);
    edt_danwi->setText(l.danwi);
    ced_salesu->setValue(l.su);
    ced_saledan->setValue(l.dan);
    ced_salesum->setValue(l.sum);
    edt_bigo->setText(l.bigo);
    // An unknown letter leaves the choice as it is. On an estimate this index change would
    // recompute the line if showing_ were not set, and amounts corrected by hand would be lost
    // when the line is opened.
    if (const int tax = int(app::kTaxTypeLetters.indexOf(l.prvat)); tax >= 0)
        cmb_tax->setCurrentIndex(tax);
    ced_salegum->setValue(l.gum);
    ced_salevat->setValue(l.vat);
    showing_ = was;
}

// Notes that the lines of a stored document changed, which saveInput passes on to the save. In a
// new document the flag keeps the "no" from ResetForNew.
void TQuoteEntry::markEdited()
{
    if (InputState == QLatin1String("edt"))
        ContentEditCheck = QStringLiteral("yes");
}

// Drops what is in the form without asking. DelLine may keep an old index, which does no harm
// while ContentInputState is "ins".
void TQuoteEntry::ac_addExecute()
{
    ContentInputState = QStringLiteral("ins");
    ClearLineEntry();
    clearNoteUnlessKept();
    focusFirstProductField();
}

void TQuoteEntry::ac_edtExecute()
{
    // The focused row, wherever the cursor was moved from.
    const int row = cxGrid1TV1->currentRecord();
    // Loads the row again from lines, so anything typed into the form since the row was clicked is
    // replaced by the stored values.
    if (row >= 0 && row < int(lines.size()))
        loadLine(row);
    ContentInputState = QStringLiteral("edt");
    focusFirstProductField();
}

void TQuoteEntry::ac_cncExecute()
{
    // The line being edited was only a copy in the boxes, so lines and grid need no undoing.
    ContentInputState = QStringLiteral("ins");
    ClearLineEntry();
    clearNoteUnlessKept();
    focusFirstProductField();
}

void TQuoteEntry::ac_savExecute()
{
    // F3 can arrive while a number is still being typed. Taking the texts over now may start
    // CalcLineAmounts, which can set refusedInput_; the test therefore comes after this loop.
    for (QDoubleSpinBox *b : {ced_salesu, ced_saledan, ced_salegum, ced_salevat, ced_salesum})
        b->interpretText();
    if (refusedInput_) {
        inform(app::kLineAmountRefused);
        refusedInput_->setFocus();
        return;
    }
    // Zero is allowed once confirmed, for quantity and price separately. A "no" puts the focus in
    // the box concerned and leaves lines unchanged.
    if (ced_salesu->value() == 0 &&
        !askYes(QStringLiteral("수량이 입력되지 않았습니다. 수량이 0개인 상태로 계속 작업을 하시겠습니까?"))) {
        ced_salesu->setFocus();
        return;
    }
    if (ced_saledan->value() == 0 &&
        !askYes(QStringLiteral("단가가 입력되지 않았습니다. 단가가 0원인 상태로 계속 작업을 하시겠습니까?"))) {
        ced_saledan->setFocus();
        return;
    }
    QuoteLineRow l;
    // The texts are cut to the same quotewidth limits that buildBinding sets on the boxes, so a
    // width is changed in that one place for both.
    l.code = text::cutCp949(edt_code->text(), quotewidth::Code);
    l.pummyung = text::cutCp949(edt_pummyung->text(), quotewidth::Name);
    l.gukuk = text::cutCp949(edt_gukuk->text(), quotewidth::Size);
    l.danwi = text::cutCp949(edt_danwi->text(), quotewidth::Unit);
    l.bigo = text::cutCp949(edt_bigo->text(), quotewidth::Note);
    l.su = ced_salesu->value();
    l.dan = ced_saledan->value();
    l.gum = ced_salegum->value();
    l.vat = ced_salevat->value();
    l.sum = ced_salesum->value();
    const std::optional<app::TaxType> tax = taxOfBox(cmb_tax);
    // Without a recognised tax choice the first letter is stored, so the line still carries one.
    l.prvat = app::kTaxTypeLetters.value(tax ? int(*tax) : 0);
    int row;
    if (ContentInputState == QLatin1String("edt") && DelLine >= 0 && DelLine < int(lines.size())) {
        QuoteLineRow &old = lines[size_t(DelLine)];
        l.prno = pr_no;
        // These two values have no box in the form and would be lost when the line is replaced, so
        // they are taken over from the old line.
        l.nabdate = old.nabdate;
        l.state = old.state;
        old = l;
        row = DelLine;
    } else {
        // A new line typed by hand is stored with product number 0, even if pr_no still holds a
        // product chosen before the tick was set.
        l.prno = cb_pummyung->isChecked() ? 0 : pr_no;
        lines.push_back(l);
        row = int(lines.size()) - 1;
    }
    showLines();
    cxGrid1TV1->focusRecord(row);
    SumLineTotals();
    // The next F3 has to add a line; left at "edt" it would overwrite the one just stored.
    ContentInputState = QStringLiteral("ins");
    markEdited();
    ClearLineEntry();
    clearNoteUnlessKept();
    focusFirstProductField();
}

void TQuoteEntry::ac_delExecute()
{
    if (lines.empty() || !askYes(QStringLiteral("정말로 삭제 하시겠습니까?")))
        return;
    // The row to delete is the grid's current one, not the line loaded into the form.
    const int row = cxGrid1TV1->currentRecord();
    if (row < 0 || row >= int(lines.size())) {
        inform(side_.estimate ? QStringLiteral("자료를 삭제할 수 없습니다. 확인 후 다시 시도하세요.")
                              : QStringLiteral("자료를 삭제할 수 없습니다. 확인후 다시 삭제를 시도하세요."));
        return;
    }
    lines.erase(lines.begin() + row);
    showLines();
    // The focus stays at the same position or goes to the new last row: after deleting index 2 of
    // three lines, min(2, 1) gives 1.
    if (!lines.empty())
        cxGrid1TV1->focusRecord(std::min(row, int(lines.size()) - 1));
    SumLineTotals();
    // The lines behind the deleted one have moved up, so DelLine may now point at a different
    // line; leaving the edit state keeps the next save from replacing it.
    ContentInputState = QStringLiteral("ins");
    markEdited();
    ClearLineEntry();
    clearNoteUnlessKept();
    focusFirstProductField();
}

// ---------------------------------------------------------------- closing

bool TQuoteEntry::closingChecks(Closing)
{
    // An untouched date box comes through maskedText as empty and fails here like a wrong date.
    // The checks stop at the first failure and put the focus there. They are the same for closing,
    // continuing and printing, and they do not look at the number of lines.
    if (!text::parseDateText(maskedText(dte_date)).isValid()) {
        inform(QStringLiteral("작성일을 입력하지 않았습니다. 작성일을 입력하세요."));
        dte_date->setFocus();
        return false;
    }
    if (edt_susin->text().trimmed().isEmpty()) {
        inform(QStringLiteral("수신처를 입력하지 않았습니다. 수신처를 입력하세요."));
        edt_susin->setFocus();
        return false;
    }
    return true;
}

QuoteSaveInput TQuoteEntry::saveInput() const
{
    QuoteSaveInput in;
    in.InputState = InputState;
    in.ContentEditCheck = ContentEditCheck;
    in.SelectNO = SelectNO;
    in.header = header_.values();
    // Changes are reckoned against the values last loaded into the binding, which exist only for a
    // stored document; a new one leaves them at their default.
    if (InputState == QLatin1String("edt"))
        in.changes = header_.changes();
    in.total = ced_allgum->value();
    in.lines = lines;
    return in;
}

// Stores the document and brings the window's state in line with the result. True means the caller
// may close, reset or print; on false a message has been shown and the window keeps its input for
// another try. InputState and ContentEditCheck after an ordinary save are left to the caller.
bool TQuoteEntry::save(Closing action)
{
    const QString printFailed = QStringLiteral("데이터 저장이나 %1 출력을 완료하지 못했습니다.").arg(side_.word);
    try {
        const QuoteSaveResult r = SaveDocument(dm_.FDConnection1, side_, saveInput());
        SelectNO = r.SelectNO;
        // The stored document is gone, so the window goes back to a new one and the values for
        // comparison are dropped; a further save then inserts instead of updating.
        if (r.effect == SaveEffect::Delete) {
            InputState = QStringLiteral("ins");
            header_.forget();
        } else if (r.effect != SaveEffect::Nothing) {
            // What is stored now is what a later save of this window compares with.
            QSqlRecord stored;
            for (const auto &[column, value] : header_.values()) {
                stored.append(QSqlField(column, value.metaType()));
                stored.setValue(column, value);
            }
            // Loading the binding writes the same values back into the boxes, and the guard keeps
            // their handlers still meanwhile.
            const bool was = showing_;
            showing_ = true;
            header_.load(stored);
            showing_ = was;
        }
        return true;
    } catch (const UserError &e) {
        // A UserError already carries the words to show. A stale record gets its own message ahead
        // of the general database errors, because trying again would not help while another
        // computer's change stands.
        fail(e.message());
    } catch (const db::StaleRecord &) {
        fail(kStaleDocument.arg(side_.word));
    } catch (const db::DbError &e) {
        fail(action == Closing::Print ? printFailed
                                      : db::failureMessage(e, QStringLiteral("%1를 저장하지 못했습니다.").arg(side_.word)),
             e.text());
    }
    return false;
}

void TQuoteEntry::ac_closeExecute()
{
    // Unsaved input is dropped without a question.
    reject();
}

void TQuoteEntry::ac_extExecute()
{
    // A new document without lines closes as if cancelled, even when the header is filled in. A
    // stored one whose lines were all removed goes on to the save, since that is a change to it.
    if (InputState == QLatin1String("ins") && lines.empty()) {
        reject();
        return;
    }
    if (!closingChecks(Closing::Close) || !save(Closing::Close))
        return;
    // The list window may not be open; when it is, it is refreshed before this window closes so
    // that it shows the saved document.
    if (app::QuoteOpener *list = app::quoteOpener(side_.listClass))
        list->db_refresh();
    accept();
}

void TQuoteEntry::ac_continueExecute()
{
    if (!closingChecks(Closing::Continue) || !save(Closing::Continue))
        return;
    // The reset comes only after a successful save, so a failure keeps everything typed. The focus
    // is set here as well because ResetForNew does that for an order only.
    ResetForNew();
    edt_susin->setFocus();
}

void TQuoteEntry::ac_prtExecute()
{
    const QuotePrintHooks &print = quotePrintHooks();
    // FormShow disables the action when printing is not available, but the hooks are tested again
    // because open is called below and an empty one would throw.
    if (!print.available || !print.open || !print.available(side_.printClass))
        return;
    if (!closingChecks(Closing::Print) || !save(Closing::Print))
        return;
    // The document is stored under SelectNO: a later save updates or rewrites it, even when the
    // print window then fails.
    if (SelectNO != 0)
        InputState = QStringLiteral("edt");
    // The lines are stored as they stand now, so the flag starts afresh and a later line change
    // sets it again through markEdited.
    ContentEditCheck = QStringLiteral("no");
    // The save has already succeeded here, so a print failure is only reported; the window stays
    // open on the stored document.
    try {
        print.open(this, side_.printClass);
    } catch (const std::exception &e) {
        fail(QStringLiteral("데이터 저장이나 %1 출력을 완료하지 못했습니다.").arg(side_.word), QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- boxes

bool TQuoteEntry::askYes(const QString &question)
{
    // No is the default button, so a stray Enter does not confirm a deletion or a zero amount.
    return QMessageBox::question(this, applicationTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void TQuoteEntry::inform(const QString &message)
{
    QMessageBox::information(this, applicationTitle(), message);
}

void TQuoteEntry::fail(const QString &message, const QString &details)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), message, QMessageBox::Ok, this);
    // Setting a detailed text adds a button that unfolds it, so it is left out when there is
    // nothing to show.
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

} // namespace kovantu::quotes
