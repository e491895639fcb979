/*
 * Runs the entry dialog for two paper documents, 세금계산서 and 계산서, whose differences sit in a
 * PaperFormKind and in controls created for just one of them. The first show loads the settings
 * and fills the boxes from a deal, a ledger or a register, as callerTags says. From then on key
 * and focus events recalculate lines, add them up and spread the totals over single-digit boxes.
 * Saving copies the boxes into an InvoiceDocument and writes it in a transaction. Printing reads
 * the box texts after that, so it has to come before they are cleared.
 */
#include "invoices/paper/paperform.h"

#include "app/textrule.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/settings.h"
#include "deals/entry/lineamount.h"
#include "deals/ledgers/ledgerview.h"
#include "invoices/paper/invoiceamounts.h"
#include "invoices/paper/invoiceoutput.h"
#include "invoices/paper/invoiceviews.h"
#include "masters/customers/customerfind.h"
#include "masters/products/productfind.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <cmath>
#include <optional>

namespace kovantu::invoices {

using app::callerTags;

const QString kDigitsOnly = QStringLiteral("숫자로만 입력하세요.");
const QString kNoSupplyOrVat = QStringLiteral("공급가액이나 세액이 입력되지 않았습니다.");
const QString kNoSupply = QStringLiteral("공급가액이 입력되지 않았습니다.");
const QString kNothingToIssue =
    QStringLiteral("발행할 거래처나 제품이 입력되지 않았습니다. 거래처나 제품을 입력하고 출력하세요.");
// Shown by save() when WriteLabel() found an amount that does not fit its digit boxes: ten for the
// supply amount, nine for the tax.
const QString kTotalTooLong =
    QStringLiteral("합계 금액이 금액 칸의 자릿수보다 길어 저장하거나 인쇄할 수 없습니다. 금액을 확인하세요.");
const QString kSettingNotSaved = QStringLiteral("설정을 저장하지 못했습니다.");

// The text promises that the typed content is still there, so save() has to return before anything
// is cleared when the write fails.
QString saveFailedText(bool bill)
{
    return bill ? QStringLiteral("계산서를 저장하지 못했습니다. 입력한 내용은 그대로 있으니 다시 저장하세요.")
                : QStringLiteral("세금계산서를 저장하지 못했습니다. 입력한 내용은 그대로 있으니 다시 저장하세요.");
}

PaperFormKind PaperFormKind::taxInvoice()
{
    PaperFormKind k;
    k.bill = false;
    k.className = QStringLiteral("TTax_f");
    k.title = QStringLiteral("세금계산서발급");
    k.caption = QStringLiteral("세금계산서발행");
    k.tag = QStringLiteral("Tax");
    k.registerClass = QStringLiteral("TTaxManagement_f");
    k.registerCaller = QStringLiteral("TaxManagement");
    k.topNote = QStringLiteral("- 매입이나 반품출고는 세금계산서 발급이 되지 않고 발급내역 저장만 가능합니다.");
    k.closeNotice =
        QStringLiteral("저장 완료 하였습니다. 매입이나 반품출고는 세금계산서 발급이 되지 않고 발급내역 저장만 가능합니다.");
    k.continueNotice = QStringLiteral("저장완료 하였습니다. 매입이나 반출거래는 세금계산서를 발행하지 않습니다.");
    k.memoCheck = QStringLiteral("인쇄");
    // Left edges of the two party panels for a sale. applySideLayout() exchanges them for a
    // purchase, so pnl_in goes to 316 and pnl_out to 27.
    k.inLeft = 27;
    k.outLeft = 316;
    return k;
}

// className, tag and registerCaller have to differ from those of taxInvoice(), because both kinds
// share callerTags and the pick window lookup. With bill set, the dialog has no tax column, no tax
// digit boxes, no choice of kind and no tax basis box.
PaperFormKind PaperFormKind::paperBill()
{
    PaperFormKind k;
    k.bill = true;
    k.className = QStringLiteral("TTaxE_f");
    k.title = QStringLiteral("계산서발급");
    k.caption = QStringLiteral("계산서발행");
    k.tag = QStringLiteral("TaxE");
    k.registerClass = QStringLiteral("TTaxEManagement_f");
    k.registerCaller = QStringLiteral("TaxEManagement");
    k.topNote = QStringLiteral("- 매입이나 반품출고는 계산서 발행이 되지 않고 발행내역 저장만 가능합니다.");
    k.closeNotice = QStringLiteral("저장완료 하였습니다. 매입이나 반품출고는 계산서 발행이 되지 않고 발행내역 저장만 가능합니다.");
    k.continueNotice = QStringLiteral("저장완료 하였습니다. 매입이나 반출거래는 계산서를 발행하지 않습니다.");
    k.memoCheck = QStringLiteral("비고에 인쇄");
    k.inLeft = 24;
    k.outLeft = 313;
    return k;
}

namespace {

// Both texts are the stored form of the print check boxes. FormShow() compares the settings with
// them exactly, so a changed wording would no longer match values saved earlier.
const QString kPrints = QStringLiteral("인쇄함");
const QString kNoPrint = QStringLiteral("인쇄안함");

// A maxLength of 0 sets no limit and leaves Qt's default, which buildLines() uses for the number
// columns and for the bill's last column. The parent owns the box.
QLineEdit *edit(QWidget *parent, const QString &name, int x, int y, int w, int h = 21, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, h);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLabel *label(QWidget *parent, const QString &text, int x, int y, int w, int h = 21,
              Qt::Alignment a = Qt::AlignCenter)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    l->setAlignment(a);
    return l;
}

// Looks at the produced text and not the key code, so the number row and the keypad both count.
// Only ASCII digits pass; a full-width digit falls under isOtherText() and is refused.
bool isDigitKey(const QKeyEvent *k)
{
    const QString t = k->text();
    return t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9');
}

// Qt reports the main key as Key_Return and the keypad key as Key_Enter. Without both, the keypad
// could not step through the boxes.
bool isEnter(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// A printable key that is no digit (navigation and control keys pass).
bool isOtherText(const QKeyEvent *k)
{
    // Arrow keys give an empty text and Backspace a control character, so neither is taken for
    // text and the box still handles them. A letter, a space or a minus sign does count.
    const QString t = k->text();
    return !t.isEmpty() && t.at(0).isPrint() && !isDigitKey(k);
}

// 7 becomes "07" and 12 stays "12", the same form setDate() gets from MM and dd.
QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

// The pointer deal is kept and first read when the window is shown, so the deal state has to live
// at least until then; null is allowed and means no deal is opened. Registering the window comes
// last, once build() has created the controls others may reach through it.
PaperInvoiceForm::PaperInvoiceForm(const PaperFormKind &kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                   const QDate &nowdate, QWidget *parent, const app::DealEntryState *deal)
    : QDialog(parent), kind_(kind), dm_(dm), folder_(folder), nowdate_(nowdate), deal_(deal)
{
    setObjectName(kind_.className);
    build();
    app::setPickWindow(kind_.className, this);
}

// A newer window of the same kind may have taken over the registration in the meantime. The
// comparison keeps this destructor from removing that one.
PaperInvoiceForm::~PaperInvoiceForm()
{
    if (app::pickWindow(kind_.className) == this)
        app::setPickWindow(kind_.className, nullptr);
}

// Made anew at each call from the data module, so callers do not hold on to one Settings object
// between edits.
app::Settings PaperInvoiceForm::settings() const
{
    return app::Settings(dm_.InfoData1);
}

// Column names are plain ASCII literals, which is what fromLatin1() needs here; a Korean name
// would come out garbled.
QString PaperInvoiceForm::setting(const char *column) const
{
    return dm_.setting(QString::fromLatin1(column));
}

void PaperInvoiceForm::inform(const QString &text)
{
    QMessageBox::information(this, app::applicationTitle(), text);
}

// ---------------------------------------------------------------- layout

void PaperInvoiceForm::build()
{
    // Controls sit at fixed coordinates, so the window size is fixed as well. setFixedSize() has
    // to run first, because the positions of the title buttons and the memo group are worked out
    // from width() and height().
    const bool bill = kind_.bill;
    setWindowTitle(kind_.title);
    setFixedSize(bill ? QSize(766, 549) : QSize(773, 552));
    if (bill)
        setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);

    // Title strip
    Label5 = label(this, kind_.title, 8, 4, 200, 26, Qt::AlignLeft | Qt::AlignVCenter);
    QFont tf = Label5->font();
    tf.setPointSize(13);
    tf.setBold(true);
    Label5->setFont(tf);
    Label5->setObjectName(QStringLiteral("Label5"));
    ac_help = new QAction(QStringLiteral("Help[F1]"), this);
    ac_help->setObjectName(QStringLiteral("ac_help"));
    ac_help->setShortcut(Qt::Key_F1);
    addAction(ac_help);
    ac_close = new QAction(QStringLiteral("취소닫기"), this);
    ac_close->setObjectName(QStringLiteral("ac_close"));
    ac_ext = new QAction(QStringLiteral("완료닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    ac_continue = new QAction(QStringLiteral("완료연속"), this);
    ac_continue->setObjectName(QStringLiteral("ac_continue"));
    btn_help = app::actionButton(QStringLiteral("btn_help"), ac_help, this);
    btn_help->setGeometry(width() - 290, 4, 80, 26);
    btn_close = app::actionButton(QStringLiteral("btn_close"), ac_close, this);
    btn_close->setGeometry(width() - 205, 4, 80, 26);
    // A click on the button itself runs ac_ext, save and close; the arrow opens the menu that also
    // offers ac_continue, save and stay open.
    btn_ext = new QToolButton(this);
    btn_ext->setObjectName(QStringLiteral("btn_ext"));
    btn_ext->setDefaultAction(ac_ext);
    btn_ext->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(btn_ext);
    menu->setObjectName(QStringLiteral("Popup_ext"));
    menu->addAction(ac_continue);
    menu->addAction(ac_ext);
    btn_ext->setMenu(menu);
    btn_ext->setGeometry(width() - 120, 4, 112, 26);
    connect(ac_help, &QAction::triggered, this, [this] { app::openHelpPage(folder_, QStringLiteral("Use1_1"), this); });
    connect(ac_close, &QAction::triggered, this, &QDialog::reject);
    connect(ac_ext, &QAction::triggered, this, &PaperInvoiceForm::ac_extExecute);
    connect(ac_continue, &QAction::triggered, this, &PaperInvoiceForm::ac_continueExecute);

    // Top strip
    auto *gDate = new QGroupBox(QStringLiteral("작성일자"), this);
    gDate->setGeometry(8, 34, 220, 48);
    dte_date = new QDateEdit(gDate);
    dte_date->setObjectName(QStringLiteral("dte_date"));
    dte_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dte_date->setCalendarPopup(true);
    dte_date->setGeometry(6, 18, 100, 22);
    btn_all = new QPushButton(QStringLiteral("통합"), gDate);
    btn_all->setObjectName(QStringLiteral("btn_all"));
    btn_all->setGeometry(110, 17, 46, 24);
    cbx_date = new QCheckBox(QStringLiteral("인쇄"), gDate);
    cbx_date->setObjectName(QStringLiteral("cbx_date"));
    cbx_date->setGeometry(162, 18, 54, 22);
    auto *gBun = new QGroupBox(QStringLiteral("일련번호"), this);
    gBun->setGeometry(232, 34, 170, 48);
    edt_bun1 = edit(gBun, QStringLiteral("edt_bun1"), 6, 18, 44, 22, 4);
    label(gBun, QStringLiteral("-"), 50, 18, 10, 22);
    edt_bun2 = edit(gBun, QStringLiteral("edt_bun2"), 60, 18, 44, 22, 4);
    edt_bun1->setEnabled(false);
    edt_bun2->setEnabled(false);
    cbx_bun = new QCheckBox(QStringLiteral("인쇄"), gBun);
    cbx_bun->setObjectName(QStringLiteral("cbx_bun"));
    cbx_bun->setGeometry(110, 18, 54, 22);
    int x = 406;
    // For a bill the two radio buttons and the choice button are not created, so code that touches
    // them has to test kind_.bill first. The side group then stands at x 406; for a tax invoice it
    // moves to 600.
    if (!bill) {
        auto *gKind = new QGroupBox(QStringLiteral("종류"), this);
        gKind->setGeometry(x, 34, 190, 48);
        rdo_kind_a = new QRadioButton(QStringLiteral("일반"), gKind);
        rdo_kind_a->setObjectName(QStringLiteral("rdo_kind_a"));
        rdo_kind_a->setGeometry(6, 18, 54, 22);
        rdo_kind_a->setChecked(true);
        rdo_kind_b = new QRadioButton(QStringLiteral("영세율"), gKind);
        rdo_kind_b->setObjectName(QStringLiteral("rdo_kind_b"));
        rdo_kind_b->setGeometry(62, 18, 64, 22);
        btn_kind_choice = new QPushButton(QStringLiteral("선택"), gKind);
        btn_kind_choice->setObjectName(QStringLiteral("btn_kind_choice"));
        btn_kind_choice->setGeometry(130, 17, 54, 24);
        connect(rdo_kind_a, &QRadioButton::clicked, this, &PaperInvoiceForm::kindClicked);
        connect(rdo_kind_b, &QRadioButton::clicked, this, &PaperInvoiceForm::kindClicked);
        connect(btn_kind_choice, &QPushButton::clicked, this, &PaperInvoiceForm::btn_kind_choiceClick);
        x += 194;
    }
    auto *gSide = new QGroupBox(QStringLiteral("구분"), this);
    gSide->setGeometry(x, 34, 90, 48);
    cmb_gubun = new QComboBox(gSide);
    cmb_gubun->setObjectName(QStringLiteral("cmb_gubun"));
    // The order is relied on elsewhere: index 1, 매입, swaps the panels and suppresses printing, and
    // document() stores the selected text itself.
    cmb_gubun->addItems({QStringLiteral("매출"), QStringLiteral("매입")});
    cmb_gubun->setGeometry(6, 18, 78, 22);
    // activated fires for a choice by the user and not for setCurrentIndex(), so code that sets
    // the side itself needs its own call of applySideLayout().
    connect(cmb_gubun, &QComboBox::activated, this, [this] { applySideLayout(); });
    auto *note = label(this, kind_.topNote, 150, 4, width() - 150 - 296, 28, Qt::AlignLeft | Qt::AlignVCenter);
    note->setWordWrap(true);
    QFont nf = note->font();
    nf.setPointSize(8);
    note->setFont(nf);
    note->setObjectName(QStringLiteral("cxLabel1"));

    // Supplier and receiver blocks
    const int bodyTop = 88;
    const QStringList captions = {QStringLiteral("등록번호"), QStringLiteral("상호(법인명)"), QStringLiteral("성명"),
                                  QStringLiteral("사업장 주소"), QString(), QStringLiteral("업태"), QStringLiteral("종목")};
    pnl_in = new QWidget(this);
    pnl_in->setObjectName(QStringLiteral("pnl_in"));
    pnl_in->setGeometry(kind_.inLeft, bodyTop, 285, 132);
    label(pnl_in, QStringLiteral("공급자"), 0, 0, 285, 18)->setStyleSheet(QStringLiteral("color:#c00000;font-weight:bold"));
    const int rowY[7] = {20, 42, 64, 86, 108, 108, 108};
    for (int i = 0; i < 7; ++i) {
        lab[size_t(i)] = new QLabel(pnl_in);
        lab[size_t(i)]->setObjectName(QStringLiteral("lab_%1").arg(i + 1));
        lab[size_t(i)]->setFrameShape(QFrame::Panel);
        lab[size_t(i)]->setFrameShadow(QFrame::Sunken);
    }
    label(pnl_in, captions[0], 0, rowY[0], 80, 20);
    lab[0]->setGeometry(82, rowY[0], 200, 20);
    label(pnl_in, captions[1], 0, rowY[1], 80, 20);
    lab[1]->setGeometry(82, rowY[1], 110, 20);
    label(pnl_in, captions[2], 192, rowY[1], 30, 20);
    lab[2]->setGeometry(222, rowY[1], 60, 20);
    label(pnl_in, captions[3], 0, rowY[2], 80, 42);
    lab[3]->setGeometry(82, rowY[2], 200, 20);
    lab[4]->setGeometry(82, rowY[3], 200, 20);
    label(pnl_in, captions[5], 0, rowY[4], 80, 20);
    lab[5]->setGeometry(82, rowY[4], 90, 20);
    label(pnl_in, captions[6], 172, rowY[4], 30, 20);
    lab[6]->setGeometry(202, rowY[4], 80, 20);

    pnl_out = new QWidget(this);
    pnl_out->setObjectName(QStringLiteral("pnl_out"));
    pnl_out->setGeometry(kind_.outLeft, bodyTop, 440, 132);
    label(pnl_out, QStringLiteral("공급받는자"), 0, 0, 300, 18)->setStyleSheet(QStringLiteral("color:#000080;font-weight:bold"));
    label(pnl_out, captions[0], 0, rowY[0], 80, 20);
    int sx = 82;
    // Ten one-character boxes in groups of three, two and five. Each takes 19 pixels and each dash
    // 9 more: the third box starts at 120, the first dash at 139 and the fourth box at 148.
    for (int i = 0; i < 10; ++i) {
        edt_saup[size_t(i)] = edit(pnl_out, QStringLiteral("edt_saup%1").arg(i + 1), sx, rowY[0], 18, 20, 1);
        edt_saup[size_t(i)]->setAlignment(Qt::AlignCenter);
        sx += 19;
        if (i == 2 || i == 4) {
            label(pnl_out, QStringLiteral("-"), sx, rowY[0], 8, 20);
            sx += 9;
        }
    }
    label(pnl_out, captions[1], 0, rowY[1], 80, 20);
    edt_name = edit(pnl_out, QStringLiteral("edt_name"), 82, rowY[1], 130, 20, 40);
    label(pnl_out, captions[2], 212, rowY[1], 30, 20);
    edt_captain = edit(pnl_out, QStringLiteral("edt_captain"), 242, rowY[1], 76, 20, 30);
    label(pnl_out, captions[3], 0, rowY[2], 80, 42);
    edt_add1 = edit(pnl_out, QStringLiteral("edt_add1"), 82, rowY[2], 236, 20, 70);
    edt_add2 = edit(pnl_out, QStringLiteral("edt_add2"), 82, rowY[3], 236, 20, 70);
    label(pnl_out, captions[5], 0, rowY[4], 80, 20);
    edt_uptae = edit(pnl_out, QStringLiteral("edt_uptae"), 82, rowY[4], 110, 20, 40);
    label(pnl_out, captions[6], 192, rowY[4], 30, 20);
    edt_jongmok = edit(pnl_out, QStringLiteral("edt_jongmok"), 222, rowY[4], 96, 20, 40);
    auto *gCust = new QGroupBox(QStringLiteral("공급받는자(거래처)"), pnl_out);
    gCust->setGeometry(322, 16, 116, 88);
    ced_cu = edit(gCust, QStringLiteral("ced_cu"), 4, 18, 108, 22);
    btn_mcfind = new QPushButton(QStringLiteral("거래 불러오기"), gCust);
    btn_mcfind->setObjectName(QStringLiteral("btn_mcfind"));
    btn_mcfind->setGeometry(4, 48, 108, 26);
    btn_mcfind->setEnabled(app::isWindowRegistered(QStringLiteral("Tmcfind_f")));
    // The caller tag is set before the window is created, so that it is in place from the window's
    // constructor on. The created window belongs to this lambda and is deleted after exec()
    // returns, or at once if it is no dialog.
    connect(btn_mcfind, &QPushButton::clicked, this, [this] {
        callerTags.DealLoadCaller = kind_.tag;
        app::Tmain_f *main = app::programMainWindow();
        if (!main)
            return;
        if (QWidget *w = app::createRegisteredWindow(QStringLiteral("Tmcfind_f"), *main)) {
            if (auto *d = qobject_cast<QDialog *>(w))
                d->exec();
            delete w;
        }
    });

    // Amount header: 작성 년 월 일, 공란수, the digit boxes
    const int amountTop = bodyTop + 138;
    label(this, QStringLiteral("작성 년 월 일"), 8, amountTop, 100, 18);
    // These three boxes can be edited apart from dte_date. entryFields() hands them to printing
    // and btn_allClick() copies from them, while the stored date comes from dte_date. setDate()
    // overwrites them at a change of date.
    edt_year = edit(this, QStringLiteral("edt_year"), 8, amountTop + 20, 40, 22, 4);
    edt_month = edit(this, QStringLiteral("edt_month"), 50, amountTop + 20, 26, 22, 2);
    edt_day = edit(this, QStringLiteral("edt_day"), 78, amountTop + 20, 26, 22, 2);
    label(this, QStringLiteral("공란수"), 110, amountTop, 44, 18);
    Edt_empty = edit(this, QStringLiteral("Edt_empty"), 112, amountTop + 20, 40, 22);
    Edt_empty->setAlignment(Qt::AlignCenter);
    const QStringList supplyUnits = {QStringLiteral("일"), QStringLiteral("십"), QStringLiteral("백"), QStringLiteral("천"),
                                     QStringLiteral("만"), QStringLiteral("십"), QStringLiteral("백"), QStringLiteral("천"),
                                     QStringLiteral("억"), QStringLiteral("십")};
    label(this, QStringLiteral("공 급 가 액"), 160, amountTop - 8, 240, 14);
    // Index 0 of the array is the ones box and stands furthest right: k = 10 lands at x 160 and k
    // = 1 at 160 + 9 * 24 = 376. The tax boxes below follow the same order with nine places.
    for (int k = 10; k >= 1; --k) {
        const int bx = 160 + (10 - k) * 24;
        label(this, supplyUnits[k - 1], bx, amountTop + 7, 22, 12);
        Edt_gong[size_t(k - 1)] = edit(this, QStringLiteral("Edt_gong%1").arg(k), bx, amountTop + 20, 22, 22, 1);
        Edt_gong[size_t(k - 1)]->setAlignment(Qt::AlignCenter);
    }
    if (!bill) {
        label(this, QStringLiteral("세            액"), 410, amountTop - 8, 216, 14);
        for (int k = 9; k >= 1; --k) {
            const int bx = 410 + (9 - k) * 24;
            label(this, supplyUnits[k - 1], bx, amountTop + 8, 22, 12);
            Edt_tax[size_t(k - 1)] = edit(this, QStringLiteral("Edt_tax%1").arg(k), bx, amountTop + 20, 22, 22, 1);
            Edt_tax[size_t(k - 1)]->setAlignment(Qt::AlignCenter);
        }
    }
    // amountTop is 88 + 138 = 226, so the table starts at 276, its fourth row ends at 392 and the
    // totals start at 400. The 22 and the 4 * 24 in totalTop are the caption offset and row step
    // of buildLines() and have to change together with them.
    buildLines(this, amountTop + 50);

    // Totals and payments
    const int totalTop = amountTop + 50 + 22 + 4 * 24 + 6;
    const QStringList totalCaptions = {QStringLiteral("합계금액"), QStringLiteral("현금"), QStringLiteral("수표"),
                                       QStringLiteral("어음"), QStringLiteral("외상미수금")};
    const QStringList totalNames = {QStringLiteral("ced_handsum"), QStringLiteral("ced_money"),
                                    QStringLiteral("ced_moneycheck"), QStringLiteral("ced_bill"),
                                    QStringLiteral("ced_uncollect")};
    std::array<QLineEdit *, 5> totals{};
    for (int i = 0; i < 5; ++i) {
        label(this, totalCaptions[i], 8 + i * 112, totalTop, 108, 16);
        totals[size_t(i)] = edit(this, totalNames[i], 8 + i * 112, totalTop + 16, 108, 22);
        totals[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The total is calculated from the lines, so its box is locked. ApplyAmount() and the opening
    // methods write it, and for a bill WriteLabel() reads it back.
    ced_handsum = totals[0];
    ced_handsum->setReadOnly(true);
    ced_handsum->setEnabled(false);
    ced_money = totals[1];
    ced_moneycheck = totals[2];
    ced_bill = totals[3];
    ced_uncollect = totals[4];
    label(this, QStringLiteral("위 금액을"), 570, totalTop + 16, 60, 22);
    cmb_yc = new QComboBox(this);
    cmb_yc->setObjectName(QStringLiteral("cmb_yc"));
    // The index matters: document() turns 0 into "y" and 1 into "c", and FormShow() selects by the
    // same positions.
    cmb_yc->addItems({QStringLiteral("영수"), QStringLiteral("청구")});
    cmb_yc->setGeometry(632, totalTop + 16, 70, 22);
    label(this, QStringLiteral("함"), 704, totalTop + 16, 20, 22);

    // Bulk item and memo
    const int lowTop = totalTop + 46;
    auto *gBulk = new QGroupBox(QStringLiteral("품목 일괄 처리"), this);
    gBulk->setGeometry(8, lowTop, 372, height() - lowTop - 6);
    label(gBulk, bill ? QStringLiteral("제품") : QStringLiteral("품목"), 4, 18, 34, 22);
    edt_jaepum = edit(gBulk, QStringLiteral("edt_jaepum"), 40, 18, 150, 22, 40);
    label(gBulk, QStringLiteral("금액"), 194, 18, 30, 22);
    ced_hap = edit(gBulk, QStringLiteral("ced_hap"), 226, 18, 90, 22);
    ced_hap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btn_ok = new QPushButton(QStringLiteral("확인"), gBulk);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setGeometry(320, 17, 48, 24);
    connect(btn_ok, &QPushButton::clicked, this, &PaperInvoiceForm::btn_okClick);
    if (!bill) {
        cmb_tax_inout = new QComboBox(gBulk);
        cmb_tax_inout->setObjectName(QStringLiteral("cmb_tax_inout"));
        // taxLine() and bulkAmount() receive the index of this box, so the order of the entries is
        // part of the calculation, not just of the display.
        cmb_tax_inout->addItems({QStringLiteral("포함"), QStringLiteral("별도")});
        cmb_tax_inout->setGeometry(226, 46, 90, 22);
        connect(cmb_tax_inout, &QComboBox::activated, this, [this](int index) {
            storeSetting(QStringLiteral("se_calc"), index == 0 ? QStringLiteral("세액포함") : QStringLiteral("세액별도"));
        });
    }
    auto *gMemo = new QGroupBox(QStringLiteral("메모"), this);
    gMemo->setGeometry(386, lowTop, width() - 394, height() - lowTop - 6);
    memo_bigo = new QPlainTextEdit(gMemo);
    memo_bigo->setObjectName(QStringLiteral("memo_bigo"));
    memo_bigo->setGeometry(4, 18, gMemo->width() - 90, gMemo->height() - 24);
    cbx_memo = new QCheckBox(kind_.memoCheck, gMemo);
    cbx_memo->setObjectName(QStringLiteral("cbx_memo"));
    cbx_memo->setGeometry(gMemo->width() - 82, 18, 80, 22);

    // The print check boxes are settings too, stored at once.
    connect(cbx_date, &QCheckBox::clicked, this,
            [this](bool on) { storeSetting(QStringLiteral("se_date"), on ? kPrints : kNoPrint); });
    // clicked is used instead of toggled because FormShow() ticks these boxes with setChecked().
    // With toggled, opening the window would write the settings it has just read.
    connect(cbx_bun, &QCheckBox::clicked, this,
            [this](bool on) { storeSetting(QStringLiteral("se_bun"), on ? kPrints : kNoPrint); });
    connect(cbx_memo, &QCheckBox::clicked, this,
            [this](bool on) { storeSetting(QStringLiteral("se_memo_prn"), on ? kPrints : kNoPrint); });
    connect(btn_all, &QPushButton::clicked, this, &PaperInvoiceForm::btn_allClick);
    // Until FormShow() is done, filling_ keeps date changes from asking for a serial number, since
    // the opening methods do that themselves or take a stored one. Later a new date proposes a new
    // number only in "button" mode; a stored document opened for editing keeps its own.
    connect(dte_date, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        setDate(d);
        if (shown_ && !filling_ && callerTags.InvoiceEntryMode == QLatin1String("button"))
            ProposeSerial();
    });

    // Has to come after all the boxes exist, because findChildren() sees just those. A line edit
    // added later would miss the Enter handling and the recalculation in leftBox().
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->installEventFilter(this);
    ced_cu->setFocus();
}

// Widths and captions come from one column list, so a column is added in both that list and the
// calls of at() below. A bill has eight columns, a tax invoice nine.
void PaperInvoiceForm::buildLines(QWidget *body, int top)
{
    const bool bill = kind_.bill;
    struct Col {
        const char *caption;
        int width;
    };
    std::vector<Col> cols = {{"월", 26}, {"일", 26}, {"품목", bill ? 180 : 150}, {"규격", 90}, {"수량", 64},
                             {"단가", 84}, {"공급가액", 100}};
    if (!bill)
        cols.push_back({"세액", 86});
    cols.push_back({"비고", bill ? 150 : 116});
    int x = 8;
    std::vector<int> xs;
    for (const Col &c : cols) {
        label(body, QString::fromUtf8(c.caption), x, top, c.width, 20)->setStyleSheet(QStringLiteral("background:#eeeeee"));
        xs.push_back(x);
        x += c.width + 2;
    }
    for (int n = 1; n <= 4; ++n) {
        const int y = top + 22 + (n - 1) * 24;
        Line &l = lines[size_t(n - 1)];
        int c = 0;
        // Each call takes the next column through c, so the calls have to follow the order of cols
        // exactly. One call too many would read past the end of xs.
        const auto at = [&](const QString &name, int maxLength = 0) {
            QLineEdit *e = edit(body, name, xs[size_t(c)], y, cols[size_t(c)].width, 22, maxLength);
            ++c;
            return e;
        };
        l.month = at(QStringLiteral("edt_date%1").arg(n * 10 + 1), 2);
        l.day = at(QStringLiteral("edt_date%1").arg(n * 10 + 2), 2);
        l.jaepum = at(QStringLiteral("edt_jaepum%1").arg(n), 40);
        l.gukuk = at(QStringLiteral("edt_gukuk%1").arg(n), 30);
        l.su = at(QStringLiteral("edt_su%1").arg(n));
        l.dan = at(QStringLiteral("ced_dan%1").arg(n));
        l.won = at(QStringLiteral("ced_won%1").arg(n));
        // l.tax is not set for a bill. Loops over the boxes of a line therefore test for null
        // before using it.
        if (!bill)
            l.tax = at(QStringLiteral("ced_tax%1").arg(n));
        l.bigo = at(QStringLiteral("edt_bigo%1").arg(n), bill ? 0 : 20);
        for (QLineEdit *e : {l.su, l.dan, l.won, l.tax})
            if (e)
                e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

// ---------------------------------------------------------------- settings

void PaperInvoiceForm::storeSetting(const QString &column, const QString &value)
{
    // Writes the single column in its own transaction. Called from signal handlers, so an
    // exception must not leave here; it is turned into a message.
    try {
        db::withTransaction(dm_.FDConnection1, [&] { app::updateSettings(dm_.FDConnection1, {{column, value}}); });
    } catch (const std::exception &) {
        // The box keeps the user's choice for this window.
        inform(kSettingNotSaved);
    }
}

// ---------------------------------------------------------------- opening

void PaperInvoiceForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filling happens once, at the first show. shown_ is already true while FormShow() runs, which
    // is why the date handler needs filling_ as well. Showing the window again keeps what was
    // typed.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    applySideLayout();
}

void PaperInvoiceForm::changeEvent(QEvent *event)
{
    // Coming back to the window, for example after a picker has closed, puts the panels in line
    // with the chosen side again.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applySideLayout();
}

// Only the x positions change. For a tax invoice a sale has pnl_in at 27 and pnl_out at 316, a
// purchase the reverse, so the user's own company and the other party exchange sides.
void PaperInvoiceForm::applySideLayout()
{
    const bool purchase = cmb_gubun->currentIndex() == 1;
    pnl_in->move(purchase ? kind_.outLeft : kind_.inLeft, pnl_in->y());
    pnl_out->move(purchase ? kind_.inLeft : kind_.outLeft, pnl_out->y());
}

// The opening methods call this even after setting dte_date, because QDateEdit emits dateChanged
// only when the date really differs. Without the call the three boxes could stay empty.
void PaperInvoiceForm::setDate(const QDate &d)
{
    edt_year->setText(d.toString(QStringLiteral("yyyy")));
    edt_month->setText(d.toString(QStringLiteral("MM")));
    edt_day->setText(d.toString(QStringLiteral("dd")));
}

// Keeps a copy of the proposed number beside the boxes. document() compares the two to tell an
// untouched proposal from a number that was changed.
void PaperInvoiceForm::ProposeSerial()
{
    try {
        const Serial s = proposeSerial(dm_.FDConnection1, dte_date->date().toString(QStringLiteral("yyyy-MM-dd")));
        edt_bun1->setText(s.bun1);
        edt_bun2->setText(s.bun2);
        proposedBun1_ = s.bun1;
        proposedBun2_ = s.bun2;
    } catch (const UserError &e) {
        // When no number can be proposed, the month part is still shown and the second box stays
        // empty. save() refuses a new document in that state. With the proposal cleared,
        // document() does not mark the remaining text as proposed.
        edt_bun1->setText(serialMonth(dte_date->date().toString(QStringLiteral("yyyy-MM-dd"))));
        edt_bun2->clear();
        proposedBun1_.clear();
        proposedBun2_.clear();
        inform(e.message());
    } catch (const std::exception &e) {
        // Here the boxes and the remembered proposal keep their previous values, unlike in the
        // branch above.
        inform(db::failureMessage(e, QStringLiteral("일련번호를 읽지 못했습니다. 데이터베이스 연결을 확인하세요.")));
    }
}

// Also empties the bulk item and amount boxes, which ClearLines() leaves alone. cu_no lives both
// in the member and in a dynamic property of the same name, and the two are set together wherever
// it changes.
void PaperInvoiceForm::clearReceiver()
{
    ced_cu->clear();
    for (QLineEdit *e : edt_saup)
        e->clear();
    for (QLineEdit *e : {edt_name, edt_captain, edt_add1, edt_add2, edt_uptae, edt_jongmok, edt_jaepum, ced_hap})
        e->clear();
    cu_no = 0;
    setProperty("cu_no", 0);
    cmb_gubun->setEnabled(true);
}

// Clears the amounts, payments and digit boxes but neither the receiver nor the memo. That lets
// ac_continueExecute() keep the customer for the next document and btn_okClick() read its own
// input afterwards.
void PaperInvoiceForm::ClearLines()
{
    for (Line &l : lines)
        for (QLineEdit *e : {l.month, l.day, l.jaepum, l.gukuk, l.su, l.dan, l.won, l.tax, l.bigo})
            if (e)
                e->clear();
    for (QLineEdit *e : Edt_gong)
        e->clear();
    for (QLineEdit *e : Edt_tax)
        if (e)
            e->clear();
    Edt_empty->clear();
    for (QLineEdit *e : {ced_handsum, ced_money, ced_moneycheck, ced_bill, ced_uncollect})
        e->clear();
    // The box texts and these values describe the same totals, so they are reset together. Setting
    // both flags to true matters too: an amount that was too long before would otherwise still
    // block save().
    ced_handgum = ced_handvat = 0;
    totalFits_ = vatFits_ = true;
}

void PaperInvoiceForm::clearMemo()
{
    memo_bigo->clear();
}

// Settings come first, then the boxes are emptied, then the caller's data goes in. A caller tag
// that matches no branch leaves an empty form. Failures while filling are shown and leave the
// window open with whatever was filled up to that point.
void PaperInvoiceForm::FormShow()
{
    setWindowTitle(kind_.caption);
    const QString youngsu = setting("se_youngsu");
    if (youngsu == QStringLiteral("영수"))
        cmb_yc->setCurrentIndex(0);
    else if (youngsu == QStringLiteral("청구"))
        cmb_yc->setCurrentIndex(1);
    const auto tick = [&](QCheckBox *box, const char *column) {
        // A value that is neither of the two texts, such as an empty setting, leaves the box as it
        // was built.
        const QString v = setting(column);
        if (v == kPrints)
            box->setChecked(true);
        else if (v == kNoPrint)
            box->setChecked(false);
    };
    tick(cbx_bun, "se_bun");
    tick(cbx_date, "se_date");
    tick(cbx_memo, "se_memo_prn");
    if (cmb_tax_inout) {
        const QString calc = setting("se_calc");
        if (calc == QStringLiteral("세액포함"))
            cmb_tax_inout->setCurrentIndex(0);
        else if (calc == QStringLiteral("세액별도"))
            cmb_tax_inout->setCurrentIndex(1);
    }
    const Qt::InputMethodHints latin = Qt::ImhLatinOnly;
    ced_cu->setInputMethodHints(setting("ki_cu_language") == QStringLiteral("영어") ? latin : Qt::ImhNone);
    for (Line &l : lines)
        l.jaepum->setInputMethodHints(setting("ki_pr_language") == QStringLiteral("영어") ? latin : Qt::ImhNone);

    lab[0]->setText(app::registrationNumberText(setting("my_saup")));
    // The order has to match the labels: entry i goes into lab[i + 1], so my_name lands in lab[1]
    // and my_jongmok in lab[6]. lab[0] holds the registration number.
    const char *my[] = {"my_name", "my_daepyo", "my_add1", "my_add2", "my_uptae", "my_jongmok"};
    for (int i = 0; i < 6; ++i)
        lab[size_t(i + 1)]->setText(setting(my[i]));
    clearReceiver();
    ClearLines();
    clearMemo();
    taxList.clear();

    const QString caller = callerTags.EdocCaller;
    // The opening methods set dte_date, which fires dateChanged. The flag has to be reset on the
    // error paths as well, which works because both handlers end here and not in a return.
    filling_ = true;
    try {
        if (caller == QLatin1String("Deal") && deal_)
            openFromDeal();
        else if (caller == QLatin1String("DealManagement"))
            openFromLedger(true);
        else if (caller == QLatin1String("PeriodManagement"))
            openFromLedger(false);
        else if (caller == kind_.registerCaller)
            openFromRegister();
    } catch (const UserError &e) {
        inform(e.message());
    } catch (const std::exception &e) {
        inform(db::failureMessage(e, QStringLiteral("거래 내용을 읽지 못했습니다. 데이터베이스 연결을 확인하세요.")));
    }
    filling_ = false;
    applySideLayout();
}

void PaperInvoiceForm::setReceiver(const QString &saup, const QString &name, const QString &captain,
                                   const QString &add1, const QString &add2, const QString &uptae,
                                   const QString &jongmok)
{
    // at() needs a valid index, so registrationNumberBoxes() has to give at least ten entries,
    // also for an empty or short number.
    const QStringList digits = app::registrationNumberBoxes(saup);
    for (int i = 0; i < 10; ++i)
        edt_saup[size_t(i)]->setText(digits.at(i));
    edt_name->setText(name);
    edt_captain->setText(captain);
    edt_add1->setText(add1);
    edt_add2->setText(add2);
    edt_uptae->setText(uptae);
    edt_jongmok->setText(jongmok);
}

// Deal kinds A and D count as 매출, B and C as 매입. Another code leaves the selection alone. fixed
// locks the box when the side is given by the deal.
void PaperInvoiceForm::setSide(const QString &k, bool fixed)
{
    if (k == QLatin1String("A") || k == QLatin1String("D"))
        cmb_gubun->setCurrentIndex(0);
    else if (k == QLatin1String("B") || k == QLatin1String("C"))
        cmb_gubun->setCurrentIndex(1);
    cmb_gubun->setEnabled(!fixed);
}

// The mode and the date come first because ProposeSerial() reads dte_date, and takeDealLines()
// takes the month and day of the lines from it. The caller has checked that deal_ is not null.
void PaperInvoiceForm::openFromDeal()
{
    const app::DealEntryState &s = *deal_;
    callerTags.InvoiceEntryMode = QStringLiteral("button");
    dte_date->setDate(QDate::fromString(s.dte_date, QStringLiteral("yyyy-MM-dd")));
    setDate(dte_date->date());
    ProposeSerial();
    setSide(s.mae_gerae, true);
    cu_no = s.cu_no;
    setProperty("cu_no", cu_no);
    ced_cu->setText(s.edt_customer);
    setReceiver(s.med_saupcode, s.edt_name, s.edt_daepyo, s.edt_add1, s.edt_add2, s.edt_uptae, s.edt_jongmok);
    takeDealLines(s.maGrid1TV1, true, s.MaSelectNO);
}

// Both ledgers share this path and differ in where the receiver comes from: the customer ledger
// supplies a whole customer block, while the period ledger gives just the customer of the clicked
// deal, whose data is then read from the database.
void PaperInvoiceForm::openFromLedger(bool byCustomer)
{
    ledgers::LedgerView *ledger =
        ledgers::ledgerView(byCustomer ? QStringLiteral("TDealManagement_f") : QStringLiteral("TPeriodManagement_f"));
    callerTags.InvoiceEntryMode = QStringLiteral("button");
    dte_date->setDate(nowdate_);
    setDate(nowdate_);
    ProposeSerial();
    // With no ledger window open, the form is still usable: it has today's working date and a
    // proposed number but no receiver and no lines.
    if (!ledger)
        return;
    cu_no = ledger->cu_no;
    const std::optional<ledgers::ClickedDeal> clicked = ledger->clickedDeal();
    if (byCustomer) {
        if (const std::optional<ledgers::LedgerCustomer> c = ledger->customerBlock()) {
            // The block's own customer number replaces the one read from the ledger above, so
            // number and receiver data belong to the same customer.
            cu_no = c->cu_no;
            ced_cu->setText(c->nick);
            setReceiver(c->saupcode, c->name, c->daepyo, c->cadd1, c->cadd2, c->uptae, c->jongmok);
        }
    } else {
        if (clicked) {
            cu_no = clicked->customer;
            ced_cu->setText(clicked->nick);
        }
        if (const std::optional<InvoiceReceiver> r = customerReceiver(dm_.FDConnection1, cu_no))
            setReceiver(r->saup, r->name, r->captain, r->add1, r->add2, r->uptae, r->jongmok);
    }
    setProperty("cu_no", cu_no);
    static const QStringList goodsKinds = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                           QStringLiteral("D")};
    // With no deal clicked, or an entry that is not of kinds A to D, there are no lines to bring
    // in. The receiver stays filled and the user may choose the side.
    if (!clicked || !goodsKinds.contains(clicked->kind)) {
        cmb_gubun->setCurrentIndex(0);
        cmb_gubun->setEnabled(true);
        return;
    }
    setSide(clicked->kind, true);
    takeDealLines(ledger->clickedDealLines(dm_.FDConnection1), false, clicked->header);
}

// A deal's lines of the window's tax class into the lines (FillLinesFromDeals), one notice
// naming the others, and the totals.
void PaperInvoiceForm::takeDealLines(const std::vector<app::GoodsLine> &goods, bool fromDeal, int header)
{
    // Works in three steps: sort the lines by tax class and add up those that fit, write the
    // totals, then fill the line boxes. The totals cover all lines taken, also when they are shown
    // as a single summary line.
    const bool bill = kind_.bill;
    std::vector<app::GoodsLine> taken;
    bool exempt = false, none = false, taxable = false;
    double supply = 0, vat = 0, total = 0;
    for (const app::GoodsLine &g : goods) {
        const QString &t = g.prvat;
        const bool isTaxable = t == QLatin1String("I") || t == QLatin1String("O") || t == QLatin1String("Z");
        const bool isExempt = t == QLatin1String("N");
        // A bill takes code N, a tax invoice I, O and Z. The other codes known here only set a
        // flag for the notice, so their amounts do not reach the totals.
        if ((bill && isExempt) || (!bill && isTaxable)) {
            taken.push_back(g);
            supply += g.gum;
            vat += g.vat;
            total += g.sum;
        } else if (isExempt) {
            exempt = true;
        } else if (isTaxable) {
            taxable = true;
        } else if (t == QLatin1String("E")) {
            none = true;
        }
    }
    // One message gathers the notes, parted by carriage returns, so a user with several kinds of
    // excluded lines sees one box instead of several. It stays empty when no excluded class was
    // found, and then nothing is shown.
    QString message;
    if (!bill && (exempt || none)) {
        const QString exemptNote = fromDeal ? QStringLiteral("[ 면세 ]제품 거래는 [계산서]창으로 이동하여 발행세요.")
                                            : QStringLiteral("[ 면세 ]제품 거래는 [계산서]창으로 이동하여 발행하세요.");
        message = (taken.empty() ? QString() : QStringLiteral("[과세(포함, 별도), 영세율]제품 거래만 표시됩니다.")) +
                  QLatin1Char('\r') + (exempt ? exemptNote : QString()) + QLatin1Char('\r') +
                  (none ? QStringLiteral("[ 없음 ]제품 거래는 세금계산서나 계산서를 발행할 수 없습니다.") : QString());
    } else if (bill && (taxable || none)) {
        const QString shown = taken.empty() ? QString() : QStringLiteral("[ 면세 ]제품 거래만 표시 됩니다.");
        const QString refusal =
            taxable ? QStringLiteral("[과세(포함, 별도), 영세율]제품 거래는 [세금계산서]에서 발행하세요.") : QString();
        const QString noneNote = !none ? QString()
                                 : fromDeal ? QStringLiteral("[ 없음 ]제품은 세금계산서나 계산서를 발행할 수 없습니다.")
                                            : QStringLiteral("[ 없음 ]제품 거래는 세금계산서나 계산서를 발행할 수 없습니다.");
        message = fromDeal ? shown + QLatin1Char('\r') + refusal + QLatin1Char('\r') + noneNote
                           : refusal + QLatin1Char('\r') + shown + QLatin1Char('\r') + noneNote;
    }
    if (!message.isEmpty())
        inform(message);
    // Only a deal whose lines went into the document is flagged by its save.
    if (!taken.empty() && header != 0)
        addToTaxList(taxList, header);

    // A bill has no tax part, so its whole total counts as the supply amount. ced_handsum has to
    // be written before WriteLabel(), which reads the bill's amount from that box.
    ced_handgum = bill ? total : supply;
    ced_handvat = bill ? 0 : vat;
    ced_handsum->setText(boxText(bill ? total : total));
    WriteLabel();

    // FillLinesFromDeals
    const size_t n = taken.size();
    // Without any line taken the totals have already been written as zero; just the line boxes
    // stay empty.
    if (n == 0)
        return;
    // Two cases lead to a single summary line: the setting asks for it and there is more than one
    // line, or there are more than the four lines the form can hold.
    const bool summaryMode = setting("se_bring") == QStringLiteral("..외");
    const QString month = twoDigits(dte_date->date().month());
    const QString day = twoDigits(dte_date->date().day());
    const auto fill = [&](int line, const app::GoodsLine &g, double won, double tax, double su, double dan,
                          const QString &item) {
        Line &l = lines[size_t(line)];
        l.month->setText(month);
        l.day->setText(day);
        l.jaepum->setText(item);
        l.gukuk->setText(g.gukuk);
        l.su->setText(boxText(su));
        l.dan->setText(boxText(dan));
        l.won->setText(boxText(won));
        if (l.tax)
            l.tax->setText(boxText(tax));
        l.bigo->clear();
    };
    if ((!summaryMode && n <= 4) || (summaryMode && n == 1)) {
        for (size_t i = 0; i < n; ++i)
            fill(int(i), taken[i], bill ? taken[i].sum : taken[i].gum, taken[i].vat, taken[i].su, taken[i].dan,
                 taken[i].pummyung);
    } else {
        // Five lines whose first product is X become one line "X 외4", with quantity and price 0
        // and the totals of all five as amounts.
        fill(0, taken[0], bill ? total : supply, vat, 0, 0,
             taken[0].pummyung + QStringLiteral(" 외") + QString::number(n - 1));
    }
}

// Handles three ways in: "grid" edits the selected document, "renew" copies it into a new one, and
// anything else starts empty. Copy and new continue as "button", which lets a change of date
// propose a new number.
void PaperInvoiceForm::openFromRegister()
{
    InvoiceRegisterView *reg = invoiceRegisterView(kind_.registerClass);
    const QString mode = callerTags.InvoiceEntryMode;
    const bool edit = mode == QLatin1String("grid");
    const bool copy = mode == QLatin1String("renew");
    if (!edit)
        callerTags.InvoiceEntryMode = QStringLiteral("button");
    // The register is asked for its selection just for editing and copying. A missing register or
    // an empty selection gives no row, and the form opens as a new document.
    const std::optional<RegisterDocRow> row = reg && (edit || copy) ? reg->selectedDocument() : std::nullopt;
    if (!row) {
        dte_date->setDate(nowdate_);
        setDate(nowdate_);
        ProposeSerial();
        cmb_gubun->setCurrentIndex(0);
        cmb_gubun->setEnabled(true);
        return;
    }
    const bool bill = kind_.bill;
    if (edit) {
        // The key of the stored document is what later makes save() update it instead of adding
        // one. Date and number are the stored ones, so ProposeSerial() is not called on this path.
        updateKey_ = row->no;
        dte_date->setDate(QDate::fromString(row->date, QStringLiteral("yyyy-MM-dd")));
        setDate(dte_date->date());
        edt_bun1->setText(row->bun1);
        edt_bun2->setText(row->bun2);
        // An edit keeps the stored memo and kind (the kind before the lines: it decides the VAT boxes).
        memo_bigo->setPlainText(row->bigo);
        if (!bill)
            setKind(row->kind == QStringLiteral("영세"));
    } else {
        // A copy gets the working date and a fresh number, and leaves the memo and the kind of the
        // source behind.
        dte_date->setDate(nowdate_);
        setDate(nowdate_);
        ProposeSerial();
    }
    cmb_gubun->setCurrentIndex(row->gubun == QStringLiteral("매입") ? 1 : 0);
    cmb_gubun->setEnabled(!edit);
    setReceiver(row->saup, row->name, row->captain, row->add1, row->add2, row->uptae, row->jongmok);
    const std::vector<RegisterItemRow> items = reg->items();
    const QString month = twoDigits(dte_date->date().month());
    const QString day = twoDigits(dte_date->date().day());
    // Limited by both the stored items and the four lines of the form; further items would not be
    // shown.
    for (size_t i = 0; i < items.size() && i < 4; ++i) {
        const RegisterItemRow &it = items[i];
        Line &l = lines[i];
        // A copied tax invoice gets the new document date in its lines, while a copied bill keeps
        // the stored month and day of each item, as an edit does.
        const bool ownDate = edit || bill;
        l.month->setText(ownDate ? it.wol : month);
        l.day->setText(ownDate ? it.il : day);
        l.jaepum->setText(it.product);
        l.gukuk->setText(it.gukuk);
        l.su->setText(boxText(it.su));
        l.dan->setText(boxText(it.dan));
        l.won->setText(boxText(bill ? it.sum : it.gum));
        if (l.tax)
            l.tax->setText(boxText(it.vat));
        l.bigo->setText(it.bigo);
    }
    // The totals are taken from the document row and not added up again from the lines, so an
    // opened document shows its stored amounts until a box is left that triggers ApplyAmount().
    ced_handgum = row->gum;
    ced_handvat = bill ? 0 : row->vat;
    ced_handsum->setText(boxText(bill ? row->gum : row->sum));
    ced_money->setText(boxText(row->money));
    ced_moneycheck->setText(boxText(row->moneycheck));
    ced_bill->setText(boxText(row->bill));
    ced_uncollect->setText(boxText(row->uncollect));
    WriteLabel();
    if (row->yc == QStringLiteral("영수"))
        cmb_yc->setCurrentIndex(0);
    else if (row->yc == QStringLiteral("청구"))
        cmb_yc->setCurrentIndex(1);
    // The kind of a stored tax invoice is locked while it is edited. For a copy it can still be
    // chosen.
    if (!bill) {
        rdo_kind_a->setEnabled(!edit);
        rdo_kind_b->setEnabled(!edit);
        btn_kind_choice->setEnabled(!edit);
    }
}

// ---------------------------------------------------------------- kind

void PaperInvoiceForm::setKind(bool zeroRated)
{
    if (kind_.bill)
        return;
    (zeroRated ? rdo_kind_b : rdo_kind_a)->setChecked(true);
    // For a zero-rated document the tax boxes are disabled, and vatEnabled() reads just that
    // state, so the calculation follows the boxes. setChecked() does not emit clicked, so
    // kindClicked() does not run from here.
    cmb_tax_inout->setVisible(!zeroRated);
    for (Line &l : lines)
        l.tax->setEnabled(!zeroRated);
}

void PaperInvoiceForm::kindClicked()
{
    // Everything waits for "선택", which starts the document of the chosen kind afresh.
    for (QWidget *w : findChildren<QWidget *>()) {
        // The choice button stays usable so the user can confirm the new kind, and the close and
        // help buttons so the window can be left.
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w)
            || qobject_cast<QDateEdit *>(w) || (qobject_cast<QPushButton *>(w) && w != btn_kind_choice
                                                  && w != btn_close && w != btn_help))
            w->setEnabled(false);
    }
    cmb_tax_inout->setVisible(rdo_kind_a->isChecked());
    btn_kind_choice->setFocus();
}

// Starts over with the chosen kind: the line boxes are cleared, the number is proposed again, and
// the receiver and memo stay.
void PaperInvoiceForm::btn_kind_choiceClick()
{
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w)
            || qobject_cast<QDateEdit *>(w) || qobject_cast<QPushButton *>(w))
            w->setEnabled(true);
    // The loop has enabled everything, so the exceptions are put back: the calculated total, the
    // deal search without its window, and in setKind() the tax boxes of a zero-rated document.
    // Calling setKind() before the loop would lose that last one.
    ced_handsum->setEnabled(false);
    btn_mcfind->setEnabled(app::isWindowRegistered(QStringLiteral("Tmcfind_f")));
    setKind(rdo_kind_b->isChecked());
    ProposeSerial();
    ClearLines();
}

// Lines are counted from 1, as in the names of the boxes. False for a bill, which has no tax box,
// and for a zero-rated tax invoice.
bool PaperInvoiceForm::vatEnabled(int line) const
{
    const Line &l = lines[size_t(line - 1)];
    return l.tax && l.tax->isEnabled();
}

// ---------------------------------------------------------------- amounts

void PaperInvoiceForm::setLineAmounts(int line, double won, std::optional<double> vat)
{
    // Without a vat value the tax box keeps its text, which is how the bill paths call it. The
    // totals are not touched; the caller follows up with ApplyAmount().
    Line &l = lines[size_t(line - 1)];
    l.won->setText(boxText(won));
    if (vat && l.tax)
        l.tax->setText(boxText(*vat));
}

// Calculates one line from quantity and price and leaves the amounts as they are when the rule
// gives no result. A number outside 1 to 4 is ignored, including the 0 that callMethod() gets from
// a name without digits.
void PaperInvoiceForm::CalcForTax(int line)
{
    if (line < 1 || line > 4)
        return;
    const Line &l = lines[size_t(line - 1)];
    const double su = boxNumber(l.su->text());
    const double dan = boxNumber(l.dan->text());
    if (kind_.bill) {
        // Leaves an amount that was entered without quantity or price standing. Setting the line
        // to 0 after such a change is left to leftBox().
        if (su == 0 || dan == 0)
            return;
        if (const auto r = app::calcLineAmounts(su, dan, app::TaxType::Exempt, app::paperBillRule()))
            setLineAmounts(line, r->supply, std::nullopt);
        return;
    }
    const int basis = cmb_tax_inout->currentIndex();
    if (const auto r = taxLine(su, dan, vatEnabled(line), basis, app::paperInvoiceRule(settings())))
        setLineAmounts(line, r->supply, r->vat);
}

// Adds up the texts in the boxes, so amounts typed by hand count just like calculated ones. Lines
// of 1000 and 2000 with tax 100 and 200 give 3000, 300 and a total of 3300. On a bill the tax is 0
// and the total equals the supply amount.
void PaperInvoiceForm::ApplyAmount()
{
    std::vector<double> won, vat;
    for (const Line &l : lines) {
        won.push_back(boxNumber(l.won->text()));
        if (l.tax)
            vat.push_back(boxNumber(l.tax->text()));
    }
    ced_handgum = decimalSum(won);
    ced_handvat = kind_.bill ? 0 : decimalSum(vat);
    ced_handsum->setText(boxText(decimalSum({ced_handgum, ced_handvat})));
    WriteLabel();
}

// Has to run after the totals are set: a bill takes its amount from ced_handsum, a tax invoice
// from ced_handgum and ced_handvat. The number of blank boxes shown in Edt_empty comes from the
// supply amount alone.
void PaperInvoiceForm::WriteLabel()
{
    const double supply = kind_.bill ? boxNumber(ced_handsum->text()) : ced_handgum;
    const DigitBoxes g = digitBoxes(supply, 10);
    Edt_empty->setText(QString::number(g.blankCount));
    for (int k = 0; k < 10; ++k)
        Edt_gong[size_t(k)]->setText(g.chars.value(k));
    // Remembered for save(), which refuses an amount with too many digits. vatFits_ is set just
    // for a tax invoice; for a bill it keeps the true from ClearLines().
    totalFits_ = g.fits;
    if (!kind_.bill) {
        const DigitBoxes v = digitBoxes(ced_handvat, 9);
        for (int k = 0; k < 9; ++k)
            Edt_tax[size_t(k)]->setText(v.chars.value(k));
        vatFits_ = v.fits;
    }
}

// Replaces whatever stood in the lines and payments with one line made from the bulk item and
// amount. ced_hap and edt_jaepum survive ClearLines(), so they can be read after it.
void PaperInvoiceForm::btn_okClick()
{
    ClearLines();
    const QString date = dte_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    Line &l = lines[0];
    // Cut from the fixed form yyyy-MM-dd: for "2024-03-07" the parts at 5 and 8 are "03" and "07".
    l.month->setText(date.mid(5, 2));
    l.day->setText(date.mid(8, 2));
    l.jaepum->setText(edt_jaepum->text());
    const double a = boxNumber(ced_hap->text());
    if (kind_.bill) {
        l.won->setText(boxText(a));
    } else {
        const TaxLineResult r = bulkAmount(a, vatEnabled(1), cmb_tax_inout->currentIndex());
        setLineAmounts(1, r.supply, r.vat);
    }
    ApplyAmount();
    btn_ext->setFocus();
}

// Month and day are tested separately and just filled boxes are overwritten, so unused lines stay
// blank.
void PaperInvoiceForm::btn_allClick()
{
    for (Line &l : lines) {
        if (!l.month->text().isEmpty())
            l.month->setText(edt_month->text());
        if (!l.day->text().isEmpty())
            l.day->setText(edt_day->text());
    }
}

// ---------------------------------------------------------------- pickers

void PaperInvoiceForm::setFormValue(const QString &name, const QVariant &value)
{
    // Lets other windows hand over a value by name. A name other than cu_no is ignored without a
    // message.
    if (name == QLatin1String("cu_no")) {
        cu_no = value.toInt();
        setProperty("cu_no", cu_no);
    }
}

void PaperInvoiceForm::callMethod(const QString &name)
{
    if (name.startsWith(QLatin1String("CalcForTax")))
        CalcForTax(name.mid(10).toInt());
    else if (name == QLatin1String("ApplyAmount"))
        ApplyAmount();
    else if (name == QLatin1String("WriteLabel"))
        WriteLabel();
}

// The tag tells the picker which kind of window and which line asked, for example "TaxE_3", and
// has to be set before the picker is created. The picker lives on the stack and is gone once
// exec() has returned.
void PaperInvoiceForm::pickProduct(int line)
{
    callerTags.ProductFindCaller = kind_.tag + QStringLiteral("_%1").arg(line);
    app::TProductFind_f picker(dm_, folder_, this);
    picker.exec();
}

// Line number 0 in the tag stands for the receiver. The typed text goes into the search box before
// exec(), because that call does not return until the picker is closed.
void PaperInvoiceForm::pickCustomer(const QString &text)
{
    callerTags.CustomerPickCaller = kind_.tag + QStringLiteral("_0");
    app::TCustomerFind_f picker(dm_, folder_, this);
    picker.edt_find->setText(text);
    picker.exec();
}

// ---------------------------------------------------------------- keys

bool PaperInvoiceForm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key, so a handled digit is not typed a second time by the line
    // edit. Focus events are just observed and go on to the box.
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && event->type() == QEvent::KeyPress && handleKey(box, static_cast<QKeyEvent *>(event)))
        return true;
    // One shared member is enough, since one box has the focus at a time. leftBox() compares with
    // it to see whether the text was changed.
    if (box && event->type() == QEvent::FocusIn)
        enteredText_ = box->text();
    if (box && event->type() == QEvent::FocusOut)
        leftBox(box);
    return QDialog::eventFilter(watched, event);
}

// Recalculation happens on leaving a box and not at each keystroke. A quantity or price
// recalculates its line and then the totals; an amount or tax typed by hand changes just the
// totals, so it is not overwritten.
void PaperInvoiceForm::leftBox(QLineEdit *box)
{
    for (int n = 1; n <= 4; ++n) {
        const Line &l = lines[size_t(n - 1)];
        if (box == l.su || box == l.dan) {
            if (kind_.bill) {
                // A quantity or price the user set to 0 makes the line 0; a box only passed
                // through keeps an amount typed or brought in without them.
                if (boxNumber(l.su->text()) == 0 || boxNumber(l.dan->text()) == 0) {
                    // A bill line with the amount 5000 and no quantity keeps its 5000 while the
                    // user tabs through. If the user types 0 as the quantity, the text differs
                    // from the one on entry and the amount becomes 0.
                    if (box->text() == enteredText_)
                        return;
                    setLineAmounts(n, 0, std::nullopt);
                } else {
                    CalcForTax(n);
                }
            } else {
                CalcForTax(n);
            }
            ApplyAmount();
            return;
        }
        // On a bill l.tax is null and cannot match, because box is never null here.
        if (box == l.won || box == l.tax) {
            ApplyAmount();
            return;
        }
    }
    // The payments are not part of the sum; the totals are just worked out again from the four
    // lines.
    if (box == ced_money || box == ced_moneycheck || box == ced_bill || box == ced_uncollect)
        ApplyAmount();
}

bool PaperInvoiceForm::handleKey(QLineEdit *box, QKeyEvent *k)
{
    // Returns true when the key is used up and false when the line edit should handle it. The
    // groups of single-digit boxes come first because they react to more than Enter; the rest
    // below just steps from box to box.
    const bool enter = isEnter(k);
    const auto focus = [](QWidget *w) {
        w->setFocus(Qt::TabFocusReason);
        return true;
    };
    // Registration boxes: digits only, each moves on.
    for (int i = 0; i < 10; ++i) {
        if (box != edt_saup[size_t(i)])
            continue;
        // The tenth box leads on to the name, so a whole registration number can be typed without
        // touching Enter or Tab.
        QWidget *next = i < 9 ? static_cast<QWidget *>(edt_saup[size_t(i + 1)]) : edt_name;
        if (enter) {
            box->setText(box->text().trimmed());
            return focus(next);
        }
        if (isDigitKey(k)) {
            // setText() replaces the digit that is there. Left to the line edit, a second
            // character would be refused by the length limit of 1.
            box->setText(k->text());
            return focus(next);
        }
        if (isOtherText(k)) {
            inform(kDigitsOnly);
            return true;
        }
        return false;
    }
    const bool bill = kind_.bill;
    // Digit boxes: a digit or Enter moves one box to the left (the bill's supply boxes stay).
    auto digitBox = [&](auto &boxes, bool movesLeft) -> std::optional<bool> {
        // An empty result means the box is not in this group and the search goes on; a value is
        // the final answer for the key. The parameter is auto because the two arrays have ten and
        // nine boxes.
        for (size_t kk = 0; kk < boxes.size(); ++kk) {
            if (box != boxes[kk])
                continue;
            if (isOtherText(k)) {
                inform(kDigitsOnly);
                return true;
            }
            if (isDigitKey(k) || enter || k->key() == Qt::Key_Backspace) {
                if (isDigitKey(k))
                    box->setText(k->text());
                // Index kk - 1 is the next smaller unit, so from 십 the focus goes to 일. At index 0
                // there is nowhere further to go and the focus stays.
                if (movesLeft && kk > 0)
                    return focus(boxes[kk - 1]);
                return isDigitKey(k) || enter;
            }
            return false;
        }
        return std::nullopt;
    };
    if (const std::optional<bool> handled = digitBox(Edt_gong, !bill))
        return *handled;
    // On a bill these entries are null and match no box, so the search simply finds nothing.
    if (const std::optional<bool> handled = digitBox(Edt_tax, true))
        return *handled;
    if (box == Edt_empty) {
        if (isOtherText(k)) {
            inform(kDigitsOnly);
            return true;
        }
        return false;
    }
    // From here on just Enter matters. Other keys go to the line edit, so the name, item and
    // amount boxes accept ordinary typing.
    if (!enter)
        return false;

    // Six steps through the receiver, ending in the item box of the first line. The last entry is
    // a target only, which is why the loop stops at 6.
    QLineEdit *chain[] = {edt_name, edt_captain, edt_add1, edt_add2, edt_uptae, edt_jongmok, lines[0].jaepum};
    for (int i = 0; i < 6; ++i)
        if (box == chain[i])
            return focus(chain[i + 1]);
    if (box == ced_cu) {
        pickCustomer(ced_cu->text());
        return true;
    }
    if (box == edt_jaepum)
        return focus(ced_hap);
    if (box == ced_hap) {
        btn_okClick();
        return true;
    }
    for (int n = 1; n <= 4; ++n) {
        Line &l = lines[size_t(n - 1)];
        // After the fourth line comes the save button, as there is no further line to enter.
        QWidget *nextLine = n < 4 ? static_cast<QWidget *>(lines[size_t(n)].jaepum) : btn_ext;
        if (box == l.month)
            return focus(l.day);
        if (box == l.day)
            return focus(l.jaepum);
        if (box == l.jaepum) {
            // Enter in an empty item box opens the product picker for this line; with a text in it
            // the user moves on, so a free description needs no product.
            if (l.jaepum->text().isEmpty()) {
                pickProduct(n);
                return true;
            }
            return focus(l.gukuk);
        }
        if (box == l.gukuk)
            return focus(l.su);
        if (box == l.su)
            return focus(l.dan);
        if (box == l.dan)
            return focus(l.won);
        if (box == l.won) {
            // A tax invoice checks the supply amount one box later, together with the tax. A bill
            // has no such box and checks it here.
            if (!bill)
                return focus(l.tax);
            if (l.won->text().isEmpty()) {
                inform(kNoSupply);
                return true;
            }
            return focus(nextLine);
        }
        if (box == l.tax) {
            if (l.won->text().isEmpty() || l.tax->text().isEmpty()) {
                inform(kNoSupplyOrVat);
                return true;
            }
            return focus(nextLine);
        }
    }
    if (box == ced_money || box == ced_moneycheck || box == ced_bill || box == ced_uncollect) {
        if (!bill)
            return focus(lines[3].tax);
        if (lines[3].won->text().isEmpty()) {
            inform(kNoSupply);
            return true;
        }
        return focus(btn_ext);
    }
    return false;
}

// ---------------------------------------------------------------- the document

EntryFields PaperInvoiceForm::entryFields() const
{
    // Takes the texts exactly as displayed, for printing. document() reads many of the same boxes
    // but turns amounts into numbers for storing, so a new box usually has to be added to both.
    EntryFields f;
    f.bun1 = edt_bun1->text();
    f.bun2 = edt_bun2->text();
    f.printSerial = cbx_bun->isChecked();
    f.printDate = cbx_date->isChecked();
    f.printMemo = cbx_memo->isChecked();
    f.yc = cmb_yc->currentIndex();
    for (int i = 0; i < 10; ++i)
        f.saup[size_t(i)] = edt_saup[size_t(i)]->text();
    f.name = edt_name->text();
    f.captain = edt_captain->text();
    f.add1 = edt_add1->text();
    f.add2 = edt_add2->text();
    f.uptae = edt_uptae->text();
    f.jongmok = edt_jongmok->text();
    f.year = edt_year->text();
    f.month = edt_month->text();
    f.day = edt_day->text();
    f.blankCount = Edt_empty->text();
    for (int i = 0; i < 10; ++i)
        f.gong[size_t(i)] = Edt_gong[size_t(i)]->text();
    for (int i = 0; i < 9; ++i)
        f.taxDigits[size_t(i)] = Edt_tax[size_t(i)] ? Edt_tax[size_t(i)]->text() : QString();
    for (int n = 0; n < 4; ++n) {
        const Line &l = lines[size_t(n)];
        f.lines[size_t(n)] = {l.month->text(), l.day->text(), l.jaepum->text(), l.gukuk->text(), l.su->text(),
                              l.dan->text(),   l.won->text(), l.tax ? l.tax->text() : QString(), l.bigo->text()};
    }
    f.handsum = ced_handsum->text();
    f.money = ced_money->text();
    f.moneycheck = ced_moneycheck->text();
    f.bill = ced_bill->text();
    f.uncollect = ced_uncollect->text();
    f.memo = memo_bigo->toPlainText();
    return f;
}

// Gives all four lines, blank ones too, and takes the supply and tax totals from the members, not
// from the digit boxes. Those have to be up to date, which the focus handling and the opening
// methods see to.
InvoiceDocument PaperInvoiceForm::document() const
{
    InvoiceDocument d;
    d.kind = kind_.bill ? DocumentKind::Bill : DocumentKind::TaxInvoice;
    d.date = dte_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    d.bun1 = edt_bun1->text();
    d.bun2 = edt_bun2->text();
    // True as long as both boxes still hold what ProposeSerial() put there.
    d.serialProposed = d.bun1 == proposedBun1_ && d.bun2 == proposedBun2_;
    d.yc = cmb_yc->currentIndex() == 0 ? QStringLiteral("y") : cmb_yc->currentIndex() == 1 ? QStringLiteral("c") : QString();
    d.gubun = cmb_gubun->currentText();
    d.salegum = ced_handgum;
    d.salevat = ced_handvat;
    d.salesum = boxNumber(ced_handsum->text());
    QString saup;
    for (int i = 0; i < 10; ++i) {
        // Dashes go before the fourth and the sixth digit: 1234567890 becomes 123-45-67890.
        if (i == 3 || i == 5)
            saup += QLatin1Char('-');
        saup += edt_saup[size_t(i)]->text();
    }
    d.saup = saup;
    d.name = edt_name->text();
    d.captain = edt_captain->text();
    d.add1 = edt_add1->text();
    d.add2 = edt_add2->text();
    d.uptae = edt_uptae->text();
    d.jongmok = edt_jongmok->text();
    d.bigo = memo_bigo->toPlainText();
    d.money = boxNumber(ced_money->text());
    d.moneycheck = boxNumber(ced_moneycheck->text());
    d.bill = boxNumber(ced_bill->text());
    d.uncollect = boxNumber(ced_uncollect->text());
    d.method = QStringLiteral("P");
    // The bill is tested first because rdo_kind_b does not exist there.
    d.doctype = kind_.bill ? QStringLiteral("05") : rdo_kind_b->isChecked() ? QStringLiteral("02") : QStringLiteral("01");
    for (const Line &l : lines)
        d.lines.push_back({l.month->text(), l.day->text(), l.jaepum->text(), l.gukuk->text(), l.bigo->text(),
                           boxNumber(l.su->text()), boxNumber(l.dan->text()), boxNumber(l.won->text()),
                           l.tax ? boxNumber(l.tax->text()) : 0});
    return d;
}

// ---------------------------------------------------------------- saving and printing

bool PaperInvoiceForm::save(bool closing)
{
    // The name is required for both kinds. For the amounts, a tax invoice looks at the ones box of
    // the tax. A bill that closes looks at the ones box of the supply amount, and one that
    // continues looks at the amount of the first line.
    const bool missing = edt_name->text().isEmpty()
                         || (kind_.bill ? (closing ? Edt_gong[0]->text().isEmpty() : lines[0].won->text().isEmpty())
                                        : Edt_tax[0]->text().isEmpty());
    if (missing) {
        inform(kNothingToIssue);
        edt_name->setFocus();
        return false;
    }
    // The flags come from the last WriteLabel(). An amount beyond the boxes could not be shown in
    // full, so it is stopped before anything is written.
    if (!totalFits_ || !vatFits_) {
        inform(kTotalTooLong);
        return false;
    }
    // What is typed is stored and printed: a control character in a box refuses the save.
    struct Typed {
        // box is the caption named in the refusal, so the user can find the place. multiLine is
        // set just for the memo, whose text can contain line breaks.
        QString text, box;
        bool multiLine = false;
    };
    std::vector<Typed> typed = {{edt_name->text(), QStringLiteral("상호(법인명)")},
                                {edt_captain->text(), QStringLiteral("성명")},
                                {edt_add1->text(), QStringLiteral("사업장 주소")},
                                {edt_add2->text(), QStringLiteral("사업장 주소")},
                                {edt_uptae->text(), QStringLiteral("업태")},
                                {edt_jongmok->text(), QStringLiteral("종목")},
                                {memo_bigo->toPlainText(), QStringLiteral("비고"), true}};
    for (const Line &l : lines) {
        typed.push_back({l.jaepum->text(), kind_.bill ? QStringLiteral("제품") : QStringLiteral("품목")});
        typed.push_back({l.gukuk->text(), QStringLiteral("규격")});
        typed.push_back({l.bigo->text(), QStringLiteral("비고")});
    }
    for (const Typed &t : typed)
        if (const std::optional<char32_t> cp = app::firstControlCharacter(t.text, t.multiLine)) {
            inform(app::controlCharacterRefusal(t.box, *cp));
            return false;
        }
    // Both conditions are needed. When "grid" was asked for but no document was selected, the key
    // was not set in openFromRegister() and the form is saved as a new document.
    const bool edit = callerTags.InvoiceEntryMode == QLatin1String("grid") && updateKey_ != 0;
    const InvoiceDocument doc = document();
    // A new document needs the number that ProposeSerial() leaves empty when it finds none. A
    // stored document is not held up by this test.
    if (!edit && doc.bun2.isEmpty()) {
        inform(kSerialsUsedUp);
        return false;
    }
    SaveOptions options;
    options.updateKey = edit ? updateKey_ : 0;
    options.roundLines = !kind_.bill;
    options.roundTotalOnUpdate = !kind_.bill;
    SaveResult result;
    // The register is refreshed just when it opened this window, so one that happens to be open
    // for another reason is left alone.
    InvoiceRegisterView *reg =
        callerTags.EdocCaller == kind_.registerCaller ? invoiceRegisterView(kind_.registerClass) : nullptr;
    try {
        // Runs inside the transaction chosen below. An exception from the refresh therefore ends
        // in the same handlers as one from writing, and the save is reported as failed.
        const auto work = [&] {
            result = writeInvoice(dm_.FDConnection1, doc, taxList, options);
            if (reg)
                reg->dbRefresh();
        };
        // The register reads its list inside the save, which a prepared transaction does not allow.
        if (reg)
            db::withTransaction(dm_.FDConnection1, work);
        else
            db::withPreparedTransaction(dm_.FDConnection1, work);
    } catch (const UserError &e) {
        inform(e.message());
        return false;
    } catch (const std::exception &e) {
        inform(db::failureMessage(e, saveFailedText(kind_.bill)));
        return false;
    }
    // Cleared after success only, so a repeated attempt after an error still passes the same deals
    // to writeInvoice(). Leaving the entries would pass them again with the next document.
    taxList.clear();
    if (!edit) {
        // The number comes from the result and is put back into the box, because printing takes it
        // from there. A notice from the write is shown once the save is complete.
        edt_bun2->setText(result.bun2);
        if (!result.notice.isEmpty())
            inform(result.notice);
    }
    return true;
}

// The document is already stored when this runs. A UserError from the output is shown and ends
// here, so the callers still go on to close or clear the window.
void PaperInvoiceForm::printDocument()
{
    const bool atOnce = setting("se_taxpreview") == QStringLiteral("바로인쇄");
    // Gives "Tax_Print" or "Tax_Preview", and the same with "TaxE" for a bill. It is set before
    // the page is made and handed to the output.
    callerTags.PrintCallerMode = kind_.tag + (atOnce ? QStringLiteral("_Print") : QStringLiteral("_Preview"));
    const app::Settings s = settings();
    PaperInvoicePrintData data = fromEntryWindow(entryFields(), kind_.bill);
    fillSupplier(data, s);
    PaperInvoicePage page(std::move(data), pageSetupOf(s));
    try {
        if (atOnce)
            paperInvoiceOutput().print(page);
        else
            paperInvoiceOutput().preview(page, this);
    } catch (const UserError &e) {
        inform(e.message());
    }
}

// A failed save leaves the window open with its content. A purchase is stored and gets a notice in
// place of the printout.
void PaperInvoiceForm::ac_extExecute()
{
    if (!save(true))
        return;
    if (cmb_gubun->currentIndex() == 1)
        inform(kind_.closeNotice);
    else
        printDocument();
    accept();
}

void PaperInvoiceForm::ac_continueExecute()
{
    if (!save(false))
        return;
    if (cmb_gubun->currentIndex() == 1)
        inform(kind_.continueNotice);
    else
        printDocument();
    // Comes after printing, which reads these boxes. The receiver stays, so several documents for
    // one customer can follow each other.
    ClearLines();
    clearMemo();
    ProposeSerial();
    // Together with the key below this turns an edit into a new entry. Otherwise the next save
    // would overwrite the document just stored.
    callerTags.InvoiceEntryMode = QStringLiteral("button");
    updateKey_ = 0;
}

} // namespace kovantu::invoices
