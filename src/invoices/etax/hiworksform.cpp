/*
 * Runs the window in which one electronic tax invoice or bill is written, saved and issued, with
 * ElecFormKind choosing the variant. On first show FormShow reads callerTags and fills the form
 * from the register, a deal, a ledger or nothing; grid edits then pass through rowEdited, which
 * keeps the rows and totals_ in step. Saving and sending both start with refusal(); document()
 * gives the form that is stored and electronicInvoice() the form that is sent. The outside world
 * is reached through services_. An issued document that could not be stored waits in pending_, and
 * save, send and close deal with it before anything else.
 */
#include "invoices/etax/hiworksform.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "app/settings.h"
#include "app/styles.h"
#include "deals/entry/dealdocuments.h"
#include "deals/ledgers/ledgerview.h"
#include "invoices/etax/windows.h"
#include "invoices/paper/invoiceamounts.h"
#include "invoices/paper/invoiceviews.h"
#include "masters/customers/customerfind.h"
#include "masters/products/productfind.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/etax/hiworks.h"
#include "platform/etax/smileedi.h"
#include "platform/grid/grid.h"
#include "platform/text/numberformat.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>

namespace kovantu::invoices::etax {

using app::callerTags;

// Besides captions, these strings are keys. className names the pick window, registerClass finds
// the register that openFromRegister reads and refreshOpener reloads, and registerCaller is
// compared with the caller noted at opening. The three tags are written to callerTags before a
// picker or the loader opens.
ElecFormKind ElecFormKind::taxInvoice()
{
    ElecFormKind k;
    k.bill = false;
    k.className = QStringLiteral("THiworks_f");
    k.caption = QStringLiteral("전자세금계산서발급");
    k.title = QStringLiteral("세금계산서발급");
    k.documentWord = QStringLiteral("전자세금계산서");
    k.footNote = QStringLiteral("* 매입이나 반품출고는 세금계산서 발급 되지 않고 발급내역 저장만 가능합니다.");
    k.urlCaption = QStringLiteral("전자세금계산서 관리");
    k.customerTag = QStringLiteral("Hiworks0");
    k.productTag = QStringLiteral("Hiworks");
    k.loaderTag = QStringLiteral("Hiworks");
    k.registerClass = QStringLiteral("TTaxManagement_f");
    k.registerCaller = QStringLiteral("TaxManagement");
    return k;
}

// bill = true removes the kind radios, the VAT and sum columns and two of the total boxes. The
// keys differ from those of the tax invoice, so the two windows do not take each other's pick
// window or register.
ElecFormKind ElecFormKind::electronicBill()
{
    ElecFormKind k;
    k.bill = true;
    k.className = QStringLiteral("THiworksE_f");
    k.caption = QStringLiteral("전자계산서발급");
    k.title = QStringLiteral("계산서발급");
    k.documentWord = QStringLiteral("전자계산서");
    k.footNote = QStringLiteral("* 매입이나 반품출고는 계산서 발급 되지 않고 발급내역 저장만 가능합니다.");
    k.urlCaption = QStringLiteral("전자계산서 관리");
    k.customerTag = QStringLiteral("HiworksE0");
    k.productTag = QStringLiteral("HiworksE");
    k.loaderTag = QStringLiteral("HiworksE");
    k.registerClass = QStringLiteral("TTaxEManagement_f");
    k.registerCaller = QStringLiteral("TaxEManagement");
    return k;
}

namespace {

// These names identify the grid columns. buildGrid creates the columns under them, and rowAt,
// setRowAt and rowEdited look cells up by them, so a name has to be the same everywhere.
const QString F_WOL = QStringLiteral("hwGrid1TV1월");
const QString F_IL = QStringLiteral("hwGrid1TV1일");
const QString F_NAME = QStringLiteral("hwGrid1TV1품명");
const QString F_SIZE = QStringLiteral("hwGrid1TV1규격");
const QString F_TAX = QStringLiteral("hwGrid1TV1과세구분");
const QString F_SU = QStringLiteral("hwGrid1TV1수량");
const QString F_DAN = QStringLiteral("hwGrid1TV1단가");
const QString F_GUM = QStringLiteral("hwGrid1TV1공급가액");
const QString F_VAT = QStringLiteral("hwGrid1TV1세액");
const QString F_SUM = QStringLiteral("hwGrid1TV1합계");
const QString F_BIGO = QStringLiteral("hwGrid1TV1비고");

// Maroon on pink marks the cells of the left panel, navy on blue those of the right one; sideRule
// applies them.
const QColor kMaroon(0x80, 0x00, 0x00), kPink(0xFF, 0xE4, 0xE1), kNavy(0x00, 0x00, 0x80), kBlue(0xDD, 0xEB, 0xFF);

// A maxLength of 0 means no limit of its own: the box keeps Qt's default.
QLineEdit *edit(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QString shown(double v)
{
    return text::formatNumber(v, 0);
}

// Both parts keep their leading zero: 5 March gives "03" for the month and "05" for the day.
// dateRule compares months as text, so the padding matters.
QString twoDigits(const QDate &d, bool month)
{
    return d.toString(month ? QStringLiteral("MM") : QStringLiteral("dd"));
}

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
bool isEnter(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Columns start out editable, and buildGrid switches that off where it must. A number column gets
// a format without decimals unless decimalsFormat changes it.
grid::GridColumn column(const QString &field, const char *caption, int width, bool number = false)
{
    grid::GridColumn c;
    c.field = field;
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.editable = true;
    if (number) {
        c.kind = grid::ColumnKind::Number;
        c.numberFormat = text::NumberFormat::FormatCurrency0;
    }
    return c;
}

// The setting is the index into the table: 2 gives FormatCurrency2. With no setting, or one
// outside 0 to 3 such as 4, the column is marked as having no set format; the range test also
// keeps the index inside the array.
void decimalsFormat(grid::GridColumn &c, std::optional<int> decimals)
{
    static const text::NumberFormat formats[] = {text::NumberFormat::FormatCurrency0, text::NumberFormat::FormatCurrency1,
                                                 text::NumberFormat::FormatCurrency2, text::NumberFormat::FormatCurrency3};
    if (decimals && *decimals >= 0 && *decimals <= 3)
        c.numberFormat = formats[*decimals];
    else
        c.numberFormatSet = false;
}

} // namespace

// ---------------------------------------------------------------- services

ElecTaxServices ElecTaxServices::of(app::Tmain_f &main)
{
    ElecTaxServices s;
    // The callbacks hold a plain pointer to the main window, so that window has to outlive every
    // form that was given these services.
    app::Tmain_f *m = &main;
    s.elecTaxState = [m](QWidget *parent) { return app::GetElecTaxState(m->dataModule(), parent); };
    // The account is read from the main window at the moment of sending, not when the services are
    // made.
    s.sendSmileEdi = [m](const ElectronicInvoice &doc) {
        return SendSmileEDI(doc, {m->e_channel, m->e_compnum, m->e_userid, m->e_passwd}, kovantu::etax::smileEdi());
    };
    s.sendHiworks = [m](const ElectronicInvoice &doc) {
        // A key that does not open here reads as empty, which SendHiworks refuses.
        const HiworksLink link = readHiworksLink(m->dataModule(), m->programFolder(), m->Hiworks_Partner_no);
        return SendHiworks(doc, link, kovantu::etax::hiworks(), [m] { return m->UserInfo_Check(); });
    };
    s.hiworksNotice = [m](QWidget *parent) { showHiworksNotice(*m, parent); };
    s.menuCommand = [m](const QString &command) { m->menu->run(command); };
    s.openHomeTax = [m](QWidget *parent) {
        app::openThroughMainWindow(QUrl(app::homeTaxPortalAddress(m->programFolder())), parent);
    };
    s.openHelp = [m](QWidget *parent) { app::openHelpPage(m->programFolder(), QStringLiteral("Use9_1_2"), parent); };
    s.openWindow = [m](const QString &className, QWidget *parent) {
        // An unregistered class gives null and nothing opens. Otherwise the pointer owns the
        // window and deletes it when the callback ends, which also takes it out of its new parent.
        std::unique_ptr<QWidget> w(app::createRegisteredWindow(className, *m));
        if (!w)
            return;
        // The flags are passed along because setParent without them clears the window flags and
        // would embed the window in its parent. Qt::Dialog keeps it a window of its own.
        w->setParent(app::dialogOwner(parent, m), w->windowFlags() | Qt::Dialog);
        // Only a QDialog can be run modally; a window of another type is destroyed again at the
        // end of the callback without having been shown.
        if (auto *dialog = qobject_cast<QDialog *>(w.get()))
            dialog->exec();
    };
    s.windowAvailable = [](const QString &className) { return app::isWindowRegistered(className); };
    return s;
}

// ---------------------------------------------------------------- building

HiworksForm::HiworksForm(const ElecFormKind &kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                         const QDate &nowdate, ElecTaxServices services, QWidget *parent,
                         const app::DealEntryState *deal)
    : QDialog(parent), kind_(kind), dm_(dm), folder_(folder), nowdate_(nowdate), services_(std::move(services)),
      deal_(deal)
{
    // The class name doubles as the object name and as the key of the pick window. The deal
    // pointer is only borrowed, so the state behind it has to last until openFromDeal has read it.
    setObjectName(kind_.className);
    setWindowTitle(kind_.caption);
    build();
    // The property mirrors the member cu_no. ClearReceiver, the openers and setFormValue change
    // both, so code that sees the form as a plain QObject reads the same customer.
    setProperty("cu_no", 0);
    app::setPickWindow(kind_.className, this);
}

HiworksForm::~HiworksForm()
{
    // Another window of the same class may have registered itself since. Clearing the entry
    // without this test would unregister that newer window.
    if (app::pickWindow(kind_.className) == this)
        app::setPickWindow(kind_.className, nullptr);
}

// Places the controls by fixed coordinates on a 1000 by 745 window. The order counts: the panels
// and boxes have to exist before the event filter is put on the line edits, and sideRule comes
// last since it moves the panels and sets the buttons.
void HiworksForm::build()
{
    resize(1000, 745);
    const bool bill = kind_.bill;

    // Title bar
    auto *bar = new QFrame(this);
    bar->setGeometry(0, 0, 1000, 42);
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor(0x3B, 0x59, 0x98));
    bar->setPalette(barPalette);
    lab_title = new QLabel(kind_.title, bar);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    lab_title->setGeometry(14, 0, 300, 42);
    lab_title->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: bold;"));

    // The action is added to the window itself, so a shortcut such as F1 works wherever the focus
    // is inside it.
    const auto action = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        addAction(a);
        return a;
    };
    ac_help = action("ac_help", QStringLiteral("도움말"));
    ac_help->setShortcut(Qt::Key_F1);
    ac_urlOpen = action("ac_urlOpen", QStringLiteral("전자세금계산서 관리"));
    ac_sav = action("ac_sav", QStringLiteral("저장"));
    ac_send = action("ac_send", QStringLiteral("발급"));
    ac_ext = action("ac_ext", QStringLiteral("닫기"));
    ac_add = action("ac_add", QStringLiteral("품목 추가"));
    ac_del = action("ac_del", QStringLiteral("항목 제거"));
    ac_call = action("ac_call", QStringLiteral("거래 불러오기"));
    ac_EqualizeMonth = action("ac_EqualizeMonth", QStringLiteral("월 맞춤"));
    ac_EqualizeAll = action("ac_EqualizeAll", QStringLiteral("월일 맞춤"));

    btn_help = app::actionButton(QStringLiteral("btn_help"), ac_help, bar);
    btn_urlOpen = app::actionButton(QStringLiteral("btn_urlOpen"), ac_urlOpen, bar);
    btn_urlOpen->setText(kind_.urlCaption);
    btn_sav = app::actionButton(QStringLiteral("btn_sav"), ac_sav, bar);
    btn_send = app::actionButton(QStringLiteral("btn_send"), ac_send, bar);
    btn_ext = app::actionButton(QStringLiteral("btn_ext"), ac_ext, bar);
    // The buttons are laid from right to left, starting at 990 with gaps of 6. btn_ext lands at
    // 920, btn_send at 844, btn_sav at 768, the wider btn_urlOpen at 622 and btn_help at 546.
    int x = 1000 - 10;
    for (QPushButton *b : {btn_ext, btn_send, btn_sav, btn_urlOpen, btn_help}) {
        const int w = b == btn_urlOpen ? 140 : 70;
        x -= w;
        b->setGeometry(x, 8, w, 26);
        x -= 6;
    }

    // Header line
    const int hy = 50;
    cmb_gubun = new QComboBox(this);
    cmb_gubun->setObjectName(QStringLiteral("cmb_gubun"));
    cmb_gubun->addItems({QStringLiteral("매출"), QStringLiteral("매입")});
    cmb_gubun->setGeometry(10, hy, 70, 24);
    auto *kindLabel = new QLabel(QStringLiteral("종류"), this);
    kindLabel->setGeometry(92, hy, 34, 24);
    // Radio buttons exclude one another within the same parent. The kind, the receiver and the
    // receipt or claim pair each get a box of their own, otherwise choosing one would clear
    // another.
    auto *kindBox = new QWidget(this);
    kindBox->setGeometry(126, hy, 140, 24);
    // A bill has no kind to choose and these radios are not made, so code using them has to test
    // for that, as zeroRated() and openFromRegister do.
    if (!bill) {
        rdo_kind_a = new QRadioButton(QStringLiteral("일반"), kindBox);
        rdo_kind_a->setObjectName(QStringLiteral("rdo_kind_a"));
        rdo_kind_a->setGeometry(0, 0, 60, 24);
        rdo_kind_a->setChecked(true);
        rdo_kind_b = new QRadioButton(QStringLiteral("영세율"), kindBox);
        rdo_kind_b->setObjectName(QStringLiteral("rdo_kind_b"));
        rdo_kind_b->setGeometry(62, 0, 76, 24);
        // clicked fires for the user but not for setChecked. openFromRegister relies on this when
        // it sets the kind of a stored document, because kindClicked would empty the rows.
        connect(rdo_kind_a, &QRadioButton::clicked, this, [this] { kindClicked(false); });
        connect(rdo_kind_b, &QRadioButton::clicked, this, [this] { kindClicked(true); });
    }
    auto *receiverLabel = new QLabel(QStringLiteral("공급받는자구분"), this);
    receiverLabel->setGeometry(272, hy, 96, 24);
    auto *receiverBox = new QWidget(this);
    receiverBox->setGeometry(368, hy, 330, 24);
    rdo_company = new QRadioButton(QStringLiteral("사업자등록번호"), receiverBox);
    rdo_company->setObjectName(QStringLiteral("rdo_company"));
    rdo_company->setGeometry(0, 0, 120, 24);
    rdo_company->setChecked(true);
    rdo_person = new QRadioButton(QStringLiteral("주민등록번호"), receiverBox);
    rdo_person->setObjectName(QStringLiteral("rdo_person"));
    rdo_person->setGeometry(122, 0, 110, 24);
    rdo_foreigner = new QRadioButton(QStringLiteral("외국인"), receiverBox);
    rdo_foreigner->setObjectName(QStringLiteral("rdo_foreigner"));
    rdo_foreigner->setGeometry(234, 0, 80, 24);
    connect(rdo_company, &QRadioButton::clicked, this, [this] { receiverKindClicked(ReceiverKind::Company); });
    connect(rdo_person, &QRadioButton::clicked, this, [this] { receiverKindClicked(ReceiverKind::Person); });
    connect(rdo_foreigner, &QRadioButton::clicked, this, [this] { receiverKindClicked(ReceiverKind::Foreigner); });
    auto *serialLabel = new QLabel(QStringLiteral("일련번호"), this);
    serialLabel->setGeometry(740, hy, 60, 24);
    edt_bun1 = edit(this, "edt_bun1");
    edt_bun1->setGeometry(800, hy, 56, 24);
    edt_bun2 = edit(this, "edt_bun2");
    edt_bun2->setGeometry(860, hy, 56, 24);
    // The serial changes only through ProposeSerial, the two step buttons and the replacement in
    // issueThrough, so it cannot be typed.
    for (QLineEdit *e : {edt_bun1, edt_bun2}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignCenter);
    }
    btn_bun2_plus = new QPushButton(QStringLiteral("+"), this);
    btn_bun2_plus->setObjectName(QStringLiteral("btn_bun2_plus"));
    btn_bun2_plus->setGeometry(920, hy, 30, 24);
    btn_bun2_minus = new QPushButton(QStringLiteral("-"), this);
    btn_bun2_minus->setObjectName(QStringLiteral("btn_bun2_minus"));
    btn_bun2_minus->setGeometry(954, hy, 30, 24);
    connect(btn_bun2_plus, &QPushButton::clicked, this, [this] { bun2Step(1); });
    connect(btn_bun2_minus, &QPushButton::clicked, this, [this] { bun2Step(-1); });

    buildPanels(this);

    // Body
    const int by = 318;
    auto *dateLabel = new QLabel(QStringLiteral("작성일자"), this);
    dateLabel->setGeometry(10, by, 60, 24);
    dte_date = new QDateEdit(this);
    dte_date->setObjectName(QStringLiteral("dte_date"));
    dte_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dte_date->setCalendarPopup(true);
    dte_date->setGeometry(70, by, 110, 24);
    // The date is set before the signal is connected. dateRule walks the rows of hwGrid1, which is
    // built further down, so it must not run yet.
    dte_date->setDate(nowdate_.isValid() ? nowdate_ : QDate::currentDate());
    connect(dte_date, &QDateEdit::dateChanged, this, [this] { dateRule(); });
    btn_equalize = new QToolButton(this);
    btn_equalize->setObjectName(QStringLiteral("btn_equalize"));
    btn_equalize->setText(QStringLiteral("일자 맞춤"));
    btn_equalize->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(btn_equalize);
    menu->addAction(ac_EqualizeMonth);
    menu->addAction(ac_EqualizeAll);
    btn_equalize->setMenu(menu);
    btn_equalize->setGeometry(186, by, 80, 24);
    auto *dateNote = new QLabel(QStringLiteral("작성일자는 공급 연월일을 의미함"), this);
    dateNote->setGeometry(272, by, 200, 24);
    dateNote->setStyleSheet(QStringLiteral("color: #666;"));
    auto *memoLabel = new QLabel(QStringLiteral("비고"), this);
    memoLabel->setGeometry(480, by, 34, 24);
    memo_bigo = new QPlainTextEdit(this);
    memo_bigo->setObjectName(QStringLiteral("memo_bigo"));
    memo_bigo->setGeometry(514, by, 476, 24);
    // The memo is a single line high, so Tab moves on to the next box instead of entering a tab
    // character.
    memo_bigo->setTabChangesFocus(true);
    memo_bigo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const int ty = by + 32;
    // The total boxes are for display: showTotals fills them from totals_, and the documents read
    // totals_ rather than their text.
    const auto total = [this](const char *name, const QString &caption, int left) {
        auto *l = new QLabel(caption, this);
        l->setGeometry(left, ty, 60, 24);
        QLineEdit *e = edit(this, name);
        e->setGeometry(left + 60, ty, 110, 24);
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };
    // A bill has a single total, the supply amount, shown under the caption for the sum. The other
    // two boxes are not made, and showTotals checks for them.
    if (bill) {
        ced_handgum = total("ced_handgum", QStringLiteral("합계금액"), 10);
    } else {
        ced_handsum = total("ced_handsum", QStringLiteral("합계금액"), 10);
        ced_handgum = total("ced_handgum", QStringLiteral("공급가액"), 184);
        ced_handvat = total("ced_handvat", QStringLiteral("세액"), 358);
    }
    const int py = ty + 32;
    const auto payment = [this, py](const char *name, const QString &caption, int left) {
        auto *l = new QLabel(caption, this);
        l->setGeometry(left, py, 70, 24);
        QLineEdit *e = edit(this, name);
        e->setGeometry(left + 70, py, 100, 24);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };
    edt_Money = payment("edt_Money", QStringLiteral("현금"), 10);
    edt_Moneycheck = payment("edt_Moneycheck", QStringLiteral("수표"), 184);
    edt_Bill = payment("edt_Bill", QStringLiteral("어음"), 358);
    edt_Uncollect = payment("edt_Uncollect", QStringLiteral("외상미수금"), 532);
    auto *ycBox = new QWidget(this);
    ycBox->setGeometry(710, py, 200, 24);
    auto *yc1 = new QLabel(QStringLiteral("이 금액을 ("), ycBox);
    yc1->setGeometry(0, 0, 64, 24);
    rdo_y = new QRadioButton(QStringLiteral("영수"), ycBox);
    rdo_y->setObjectName(QStringLiteral("rdo_y"));
    rdo_y->setGeometry(64, 0, 54, 24);
    rdo_c = new QRadioButton(QStringLiteral("청구"), ycBox);
    rdo_c->setObjectName(QStringLiteral("rdo_c"));
    rdo_c->setGeometry(118, 0, 54, 24);
    auto *yc2 = new QLabel(QStringLiteral(") 함."), ycBox);
    yc2->setGeometry(172, 0, 30, 24);
    btn_send2 = app::actionButton(QStringLiteral("btn_send2"), ac_send, this);
    btn_send2->setGeometry(914, py, 76, 24);

    const int ay = py + 34;
    btn_add = app::actionButton(QStringLiteral("btn_add"), ac_add, this);
    btn_add->setGeometry(10, ay, 90, 26);
    btn_del = app::actionButton(QStringLiteral("btn_del"), ac_del, this);
    btn_del->setText(QStringLiteral("품목 삭제"));
    btn_del->setGeometry(106, ay, 90, 26);
    btn_mcfind = app::actionButton(QStringLiteral("btn_mcfind"), ac_call, this);
    btn_mcfind->setGeometry(202, ay, 110, 26);
    auto *rowsNote = new QLabel(QStringLiteral("품목은 최대 16개까지 추가, 삭제 가능"), this);
    rowsNote->setGeometry(324, ay, 300, 26);
    rowsNote->setStyleSheet(QStringLiteral("color: #666;"));

    buildGrid(this);
    // The lines stack up from 318: totals at 350, payments at 382, row buttons at 416 and the grid
    // from 448 to 708, just above the foot note at 712. Moving one line shifts those below it
    // except the foot note.
    hwGrid1->setGeometry(10, ay + 32, 980, 260);

    auto *foot = new QLabel(kind_.footNote, this);
    foot->setObjectName(QStringLiteral("lab_foot"));
    foot->setGeometry(10, 712, 980, 24);
    foot->setStyleSheet(QStringLiteral("color: #B00000;"));

    connect(ac_help, &QAction::triggered, this, [this] {
        if (services_.openHelp)
            services_.openHelp(this);
    });
    connect(ac_urlOpen, &QAction::triggered, this, [this] { ac_urlOpenExecute(); });
    connect(ac_sav, &QAction::triggered, this, [this] { ac_savExecute(); });
    connect(ac_send, &QAction::triggered, this, [this] { ac_sendExecute(); });
    connect(ac_ext, &QAction::triggered, this, [this] { reject(); });
    connect(ac_add, &QAction::triggered, this, [this] { appendRow(); });
    connect(ac_del, &QAction::triggered, this, [this] { ac_delExecute(); });
    connect(ac_call, &QAction::triggered, this, [this] { ac_callExecute(); });
    connect(ac_EqualizeMonth, &QAction::triggered, this, [this] { EqualizeMonth(); });
    connect(ac_EqualizeAll, &QAction::triggered, this, [this] { EqualizeAll(); });
    connect(cmb_gubun, &QComboBox::currentIndexChanged, this, [this] { sideRule(); });

    // At this point the panels, totals and payments are all built. A line edit added after this
    // loop would miss the Enter handling of eventFilter.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->installEventFilter(this);
    // The load button is usable only when the deal finder is registered; a missing callback counts
    // as not registered.
    btn_mcfind->setEnabled(services_.windowAvailable && services_.windowAvailable(QStringLiteral("Tmcfind_f")));
    sideRule();
}

// pnl_S holds the user's own business and pnl_R the partner, whichever side they stand on. Both
// frames are created at the same spot, and sideRule moves them to 10 and 505.
void HiworksForm::buildPanels(QWidget *parent)
{
    const auto panel = [parent](const char *name) {
        auto *f = new QFrame(parent);
        f->setObjectName(QLatin1String(name));
        f->setFrameShape(QFrame::Box);
        f->setGeometry(10, 102, 485, 208);
        return f;
    };
    pnl_S = panel("pnl_S");
    pnl_R = panel("pnl_R");
    // The background is filled so that the colours sideRule puts into the palette can be seen.
    // Cells that are hidden later get a name of their own after this call.
    const auto cell = [](QFrame *p, const QString &text, int x, int y, int w) {
        auto *l = new QLabel(text, p);
        l->setObjectName(QStringLiteral("cell"));
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        l->setGeometry(x, y, w, 24);
        return l;
    };
    const auto box = [](QFrame *p, const char *name, int x, int y, int w, int maxLength = 0) {
        QLineEdit *e = edit(p, name, maxLength);
        e->setGeometry(x, y, w, 24);
        return e;
    };
    // Supplier
    cell(pnl_S, QStringLiteral("등록번호"), 4, 6, 70);
    edt_Sconumber = box(pnl_S, "edt_Sconumber", 76, 6, 150);
    cell(pnl_S, QStringLiteral("종사업장번호"), 230, 6, 90);
    edt_Ssconumber = box(pnl_S, "edt_Ssconumber", 322, 6, 158);
    cell(pnl_S, QStringLiteral("상호"), 4, 34, 70);
    edt_Sconame = box(pnl_S, "edt_Sconame", 76, 34, 150);
    cell(pnl_S, QStringLiteral("성명"), 230, 34, 90);
    edt_Sceo = box(pnl_S, "edt_Sceo", 322, 34, 158);
    cell(pnl_S, QStringLiteral("사업장"), 4, 62, 70);
    edt_Saddress = box(pnl_S, "edt_Saddress", 76, 62, 404);
    cell(pnl_S, QStringLiteral("업태"), 4, 90, 70);
    edt_Scondition = box(pnl_S, "edt_Scondition", 76, 90, 150);
    cell(pnl_S, QStringLiteral("종목"), 230, 90, 90);
    edt_Sitem = box(pnl_S, "edt_Sitem", 322, 90, 158);
    cell(pnl_S, QStringLiteral("이메일"), 4, 118, 70);
    edt_Semail = box(pnl_S, "edt_Semail", 76, 118, 404);
    cell(pnl_S, QStringLiteral("담당자"), 4, 146, 70);
    edt_Spename = box(pnl_S, "edt_Spename", 76, 146, 150);
    cell(pnl_S, QStringLiteral("연락처"), 230, 146, 90);
    edt_Stel = box(pnl_S, "edt_Stel", 322, 146, 158);

    // Receiver
    lab_Rnumber = cell(pnl_R, QStringLiteral("등록\n번호"), 4, 6, 70);
    lab_Rnumber->setGeometry(4, 2, 70, 30);
    edt_Rconumber = box(pnl_R, "edt_Rconumber", 76, 6, 150);
    auto *subLabel = cell(pnl_R, QStringLiteral("종사업장번호"), 230, 6, 90);
    // receiverKindClicked finds this label and the three others with a lab_ name through these
    // object names in order to hide them. A changed name would leave the label standing for a
    // person or foreigner.
    subLabel->setObjectName(QStringLiteral("lab_Rsconumber"));
    edt_Rsconumber = box(pnl_R, "edt_Rsconumber", 322, 6, 158, 4);
    lab_Rname = cell(pnl_R, QStringLiteral("상호"), 4, 34, 70);
    ced_Rconame = box(pnl_R, "ced_Rconame", 76, 34, 126);
    btn_Rconame = new QToolButton(pnl_R);
    btn_Rconame->setObjectName(QStringLiteral("btn_Rconame"));
    btn_Rconame->setText(QStringLiteral("..."));
    btn_Rconame->setGeometry(202, 34, 24, 24);
    connect(btn_Rconame, &QToolButton::clicked, this, [this] { pickCustomer(); });
    auto *ceoLabel = cell(pnl_R, QStringLiteral("성명"), 230, 34, 90);
    ceoLabel->setObjectName(QStringLiteral("lab_Rceo"));
    edt_Rceo = box(pnl_R, "edt_Rceo", 322, 34, 158);
    lab_Raddress = cell(pnl_R, QStringLiteral("사업장"), 4, 62, 70);
    edt_Raddress = box(pnl_R, "edt_Raddress", 76, 62, 404);
    auto *condLabel = cell(pnl_R, QStringLiteral("업태"), 4, 90, 70);
    condLabel->setObjectName(QStringLiteral("lab_Rcondition"));
    edt_Rcondition = box(pnl_R, "edt_Rcondition", 76, 90, 150);
    auto *itemLabel = cell(pnl_R, QStringLiteral("종목"), 230, 90, 90);
    itemLabel->setObjectName(QStringLiteral("lab_Ritem"));
    edt_Ritem = box(pnl_R, "edt_Ritem", 322, 90, 158);
    cell(pnl_R, QStringLiteral("담당자"), 28, 120, 58);
    cell(pnl_R, QStringLiteral("연락처"), 150, 120, 100);
    cell(pnl_R, QStringLiteral("이메일"), 254, 120, 226);
    // Builds one contact line and returns its tick, name, phone and e-mail in the order in which
    // std::tie below takes them apart. The e-mail is limited to 70 characters.
    const auto contact = [&](int y, const char *tick, const char *name, const char *tel, const char *mail) {
        auto *c = new QCheckBox(pnl_R);
        c->setObjectName(QLatin1String(tick));
        c->setGeometry(6, y, 20, 24);
        QLineEdit *n = box(pnl_R, name, 28, y, 118);
        QLineEdit *t = box(pnl_R, tel, 150, y, 100);
        QLineEdit *m = box(pnl_R, mail, 254, y, 226, 70);
        return std::tuple{c, n, t, m};
    };
    std::tie(cb_RTperson1, edt_Rpename1, edt_Rtel1, edt_Remail1) =
        contact(148, "cb_RTperson1", "edt_Rpename1", "edt_Rtel1", "edt_Remail1");
    std::tie(cb_RTperson2, edt_Rpename2, edt_Rtel2, edt_Remail2) =
        contact(176, "cb_RTperson2", "edt_Rpename2", "edt_Rtel2", "edt_Remail2");

    // The captions stay where they are while the panels change sides. For a sale the own business
    // stands on the left as the supplier; for a purchase the partner's panel moves under that
    // caption.
    for (const char *name : {"lab_left", "lab_right"}) {
        auto *l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        l->setGeometry(QLatin1String(name) == u"lab_left" ? 10 : 505, 80, 485, 20);
        l->setText(QLatin1String(name) == u"lab_left" ? QStringLiteral("공급자") : QStringLiteral("공급받는자"));
    }
}

// Builds the item grid. The decimals for quantity and price are read from the settings once, here,
// so an open window keeps the formats it started with.
void HiworksForm::buildGrid(QWidget *parent)
{
    const app::Settings s(dm_.InfoData1);
    std::vector<grid::GridColumn> cols;
    grid::GridColumn wol = column(F_WOL, "월", 36);
    // The month follows the writing date through EqualizeMonth, so it can be neither edited nor
    // focused. The day beside it can be changed.
    wol.editable = false;
    wol.focusable = false;
    cols.push_back(wol);
    grid::GridColumn il = column(F_IL, "일", 36);
    il.maxLength = 2;
    cols.push_back(il);
    grid::GridColumn name = column(F_NAME, "품목", 220);
    name.footer = {grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
    cols.push_back(name);
    cols.push_back(column(F_SIZE, "규격", 90));
    grid::GridColumn tax = column(F_TAX, "과세구분", 70);
    // A bill's rows carry one fixed tax type. For a tax invoice the list offers included or
    // separate VAT; the zero-rated word is not in the list and is set by code when that kind is
    // chosen.
    if (kind_.bill) {
        tax.editable = false;
        tax.focusable = false;
    } else {
        tax.items = {QStringLiteral("포함"), QStringLiteral("별도")};
    }
    cols.push_back(tax);
    grid::GridColumn su = column(F_SU, "수량", 70, true);
    decimalsFormat(su, s.quantityDecimals());
    cols.push_back(su);
    grid::GridColumn dan = column(F_DAN, "단가", 90, true);
    decimalsFormat(dan, s.priceDecimals());
    cols.push_back(dan);
    cols.push_back(column(F_GUM, "공급가액", 100, true));
    if (!kind_.bill) {
        cols.push_back(column(F_VAT, "세액", 90, true));
        grid::GridColumn sum = column(F_SUM, "합계", 100, true);
        // The sum column is hidden but still carries each row's sum between setRowAt and rowAt.
        // Barring it from customizing keeps the user from bringing it up.
        sum.visible = false;
        sum.customizable = false;
        cols.push_back(sum);
    }
    cols.push_back(column(F_BIGO, "비고", 140));

    hwGrid1 = new grid::Grid(std::move(cols), {}, parent);
    hwGrid1->setObjectName(QStringLiteral("hwGrid1"));
    hwGrid1->view()->setObjectName(QStringLiteral("hwGrid1TV1"));
    hwGrid1->setFooterVisible(true);
    // The records are read in grid order for the stored and the sent document, so the functions
    // that would reorder, hide or group them are switched off.
    hwGrid1->setColumnMoving(false);
    hwGrid1->setSortingEnabled(false);
    hwGrid1->setFilteringEnabled(false);
    hwGrid1->setGroupingEnabled(false);
    const QColor grey = app::GridStyles{}.ZeroNo.background;
    // The style function asks for the kind each time a cell is drawn. After a change of kind a
    // repaint is enough to grey or clear the tax type and VAT cells, which applyColumnRules
    // requests.
    hwGrid1->model().setCellStyle([this, grey](const grid::GridModel &m, int, int c) {
        grid::CellStyle st;
        const QString &f = m.column(c).field;
        if (f == F_WOL || (f == F_TAX && (kind_.bill || zeroRated())) || (f == F_VAT && zeroRated()))
            st.background = grey;
        return st;
    });
    connect(hwGrid1, &grid::Grid::valueEdited, this, [this](int record, const QString &field) { rowEdited(record, field); });
    // The button is a child of the viewport and floats over the product cell of the current row.
    // It does not move with the cells by itself, hence the connections below for a new current
    // row, scrolling and column widths.
    btn_product = new QToolButton(hwGrid1->view()->viewport());
    btn_product->setObjectName(QStringLiteral("btn_product"));
    btn_product->setText(QStringLiteral("..."));
    btn_product->hide();
    connect(btn_product, &QToolButton::clicked, this, [this] { pickProduct(); });
    connect(hwGrid1, &grid::Grid::currentRecordChanged, this, [this] { placeProductButton(); });
    connect(hwGrid1->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeProductButton(); });
    connect(hwGrid1->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeProductButton(); });
    connect(hwGrid1->header(), &QHeaderView::sectionResized, this, [this] { placeProductButton(); });
    // The view receives the keys that move between cells and add rows, while the viewport is the
    // parent of the cell editors; eventFilter deals with both.
    hwGrid1->view()->installEventFilter(this);
    hwGrid1->view()->viewport()->installEventFilter(this);
}

// ---------------------------------------------------------------- helpers

void HiworksForm::inform(const QString &text)
{
    QMessageBox::information(this, app::applicationTitle(), text);
}

QString HiworksForm::setting(const char *column) const
{
    return dm_.setting(QLatin1String(column));
}

// A bill has no such radio and is therefore not zero-rated here.
bool HiworksForm::zeroRated() const
{
    return rdo_kind_b && rdo_kind_b->isChecked();
}

// Company is what remains when neither of the other two is checked.
ReceiverKind HiworksForm::receiverKind() const
{
    if (rdo_person->isChecked())
        return ReceiverKind::Person;
    if (rdo_foreigner->isChecked())
        return ReceiverKind::Foreigner;
    return ReceiverKind::Company;
}

// Reads one record by field name. A bill has no VAT or sum column, so those two keep the defaults
// of GridRow.
GridRow HiworksForm::rowAt(int record) const
{
    const grid::GridModel &m = hwGrid1->model();
    const auto t = [&](const QString &f) { return m.value(record, f).toString(); };
    const auto n = [&](const QString &f) { return m.value(record, f).toDouble(); };
    GridRow r;
    r.wol = t(F_WOL);
    r.il = t(F_IL);
    r.pummyung = t(F_NAME);
    r.gukuk = t(F_SIZE);
    r.taxType = t(F_TAX);
    r.bigo = t(F_BIGO);
    r.su = n(F_SU);
    r.dan = n(F_DAN);
    r.gum = n(F_GUM);
    if (!kind_.bill) {
        r.vat = n(F_VAT);
        r.sum = n(F_SUM);
    }
    return r;
}

// Writes a whole row, replacing the record rather than merging into it. An index outside the grid
// appends, which is why callers pass -1 for a new row.
void HiworksForm::setRowAt(int record, const GridRow &r)
{
    grid::GridModel &m = hwGrid1->model();
    grid::Record rec(size_t(m.columnCount()));
    const auto put = [&](const QString &f, const QVariant &v) {
        // A field without a column is skipped. This lets the same code serve a bill, whose VAT and
        // sum have nowhere to go.
        if (const int c = m.columnIndex(f); c >= 0)
            rec[size_t(c)] = v;
    };
    put(F_WOL, r.wol);
    put(F_IL, r.il);
    put(F_NAME, r.pummyung);
    put(F_SIZE, r.gukuk);
    put(F_TAX, r.taxType);
    put(F_SU, r.su);
    put(F_DAN, r.dan);
    put(F_GUM, r.gum);
    put(F_VAT, r.vat);
    put(F_SUM, r.sum);
    put(F_BIGO, r.bigo);
    if (record < 0 || record >= m.recordCount())
        m.appendRecord(std::move(rec));
    else
        m.setRecord(record, std::move(rec));
}

std::vector<GridRow> HiworksForm::rows() const
{
    std::vector<GridRow> out;
    for (int r = 0; r < hwGrid1->recordCount(); ++r)
        out.push_back(rowAt(r));
    return out;
}

// Replaces the rows in the order given and does not touch totals_, so the caller has to set or
// recalculate the totals. An empty list would leave the grid without any row; the openers test for
// that first and so keep the blank one.
void HiworksForm::setRows(const std::vector<GridRow> &rows)
{
    hwGrid1->model().clear();
    for (const GridRow &r : rows)
        setRowAt(-1, r);
    if (hwGrid1->recordCount() > 0)
        hwGrid1->focusRecord(0);
    placeProductButton();
}

void HiworksForm::showTotals()
{
    ced_handgum->setText(shown(totals_.gum));
    if (ced_handvat)
        ced_handvat->setText(shown(totals_.vat));
    if (ced_handsum)
        ced_handsum->setText(shown(totals_.sum));
}

void HiworksForm::placeProductButton()
{
    const int record = hwGrid1->currentRecord();
    const int c = hwGrid1->columnIndex(F_NAME);
    const QModelIndex cell =
        record < 0 ? QModelIndex() : hwGrid1->viewModel().indexOfRecord(record, grid::GridViewModel::viewColumn(c));
    const QRect r = cell.isValid() ? hwGrid1->view()->visualRect(cell) : QRect();
    if (!r.isValid() || r.isEmpty()) {
        btn_product->hide();
        return;
    }
    // A square at the right edge of the cell. With the cell at x = 100, 220 wide and 20 high,
    // right() is 319 and the button starts at 319 - 20 + 1 = 300, ending flush with the cell.
    btn_product->setGeometry(r.right() - r.height() + 1, r.top(), r.height(), r.height());
    btn_product->show();
    btn_product->raise();
}

// ---------------------------------------------------------------- rows

bool HiworksForm::appendRow()
{
    // Returns false and tells the user when the grid is full; otherwise the new row becomes the
    // current one.
    if (hwGrid1->recordCount() >= kMaxRows) {
        inform(kRowLimit);
        return false;
    }
    // A value still in an open editor is written to its row before the focus moves to the new one.
    hwGrid1->commitOpenEditor();
    GridRow r;
    r.wol = twoDigits(dte_date->date(), true);
    r.il = twoDigits(dte_date->date(), false);
    // The tax type depends on the form and the kind at this moment, which is why kindClicked
    // empties the rows when the kind changes.
    r.taxType = kind_.bill ? QStringLiteral("면세") : zeroRated() ? QStringLiteral("영세") : QStringLiteral("별도");
    setRowAt(-1, r);
    hwGrid1->focusRecord(hwGrid1->recordCount() - 1);
    placeProductButton();
    return true;
}

// Leaves one blank row dated by the writing date, not an empty grid. The totals can be set to zero
// directly because that row has no amounts.
void HiworksForm::ClearItems()
{
    hwGrid1->commitOpenEditor();
    hwGrid1->model().clear();
    appendRow();
    totals_ = {};
    showTotals();
}

void HiworksForm::ac_delExecute()
{
    const int record = hwGrid1->currentRecord();
    if (record < 0)
        return;
    if (QMessageBox::question(this, app::applicationTitle(), kAskDelete, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The editor is closed while its record still exists; the totals are then rebuilt from the
    // rows that are left. Removing the last row leaves the grid empty.
    hwGrid1->commitOpenEditor();
    hwGrid1->model().removeRecord(record);
    CalcTaxAll();
    placeProductButton();
}

// Recalculates the current row from its quantity, price and tax type without touching the totals;
// CalcTaxAll does that. It is also reached by name through callMethod.
void HiworksForm::CalcInGrid()
{
    if (!calculating_)
        hwGrid1->commitOpenEditor();
    const int record = hwGrid1->currentRecord();
    if (record < 0)
        return;
    GridRow r = rowAt(record);
    calcInGrid(r, zeroRated(), kind_.bill, RowRule::of(app::Settings(dm_.InfoData1)));
    setRowAt(record, r);
}

void HiworksForm::CalcTaxAll()
{
    // Inside rowEdited an edit is already being handled, and committing again could start another
    // one. The flag calculating_ skips the commit there; a call from anywhere else first takes in
    // what is being typed.
    if (!calculating_)
        hwGrid1->commitOpenEditor();
    totals_ = calcTaxAll(rows());
    showTotals();
}

// Brings the amounts in line after a cell edit. Quantity, price or tax type recalculates the whole
// row; an edited supply amount or VAT is kept as the starting point for the rest of the row. Other
// fields, such as name or day, carry no amount and change nothing else.
void HiworksForm::rowEdited(int record, const QString &field)
{
    calculating_ = true;
    GridRow r = rowAt(record);
    const RowRule rule = RowRule::of(app::Settings(dm_.InfoData1));
    if (field == F_SU || field == F_DAN || field == F_TAX) {
        calcInGrid(r, zeroRated(), kind_.bill, rule);
        setRowAt(record, r);
        CalcTaxAll();
    } else if (field == F_GUM) {
        // A bill has nothing to derive from the supply amount, so only the totals follow.
        if (!kind_.bill) {
            applySupplyEdit(r, zeroRated(), rule);
            setRowAt(record, r);
        }
        CalcTaxAll();
    } else if (field == F_VAT) {
        applyVatEdit(r, zeroRated());
        setRowAt(record, r);
        CalcTaxAll();
    }
    calculating_ = false;
}

void HiworksForm::EqualizeMonth()
{
    const QString month = twoDigits(dte_date->date(), true);
    for (int r = 0; r < hwGrid1->recordCount(); ++r)
        hwGrid1->model().setValue(r, F_WOL, month);
}

// Sets the month and the day of every row to the writing date, whereas a change of the date itself
// adjusts the month alone.
void HiworksForm::EqualizeAll()
{
    const QString day = twoDigits(dte_date->date(), false);
    EqualizeMonth();
    for (int r = 0; r < hwGrid1->recordCount(); ++r)
        hwGrid1->model().setValue(r, F_IL, day);
}

// For the zero-rated kind the tax type and VAT cells can be neither edited nor focused; for the
// normal kind both open again. A bill has no kinds, so its columns stay as buildGrid made them.
void HiworksForm::applyColumnRules()
{
    if (kind_.bill)
        return;
    const bool zero = zeroRated();
    for (const QString &f : {F_TAX, F_VAT}) {
        const int c = hwGrid1->columnIndex(f);
        hwGrid1->model().updateColumn(c, [zero](grid::GridColumn &col) {
            col.editable = !zero;
            col.focusable = !zero;
        });
    }
    hwGrid1->view()->viewport()->update();
}

// ---------------------------------------------------------------- header rules

void HiworksForm::setWritingDate(const QDate &date)
{
    {
        // The signal is held back and dateRule is called by hand, so it runs exactly once. Relying
        // on the signal would skip it when the date equals the one already shown, and no serial
        // would be proposed.
        const QSignalBlocker block(dte_date);
        dte_date->setDate(date);
    }
    dateRule();
}

// Runs after each change of the writing date. Example: rows of "03" and a new date in April bring
// one notice, the rows then read "04", their days stay, and a serial is proposed for the new date.
void HiworksForm::dateRule()
{
    const QString month = twoDigits(dte_date->date(), true);
    bool differs = false;
    for (int r = 0; r < hwGrid1->recordCount(); ++r)
        differs = differs || hwGrid1->model().value(r, F_WOL).toString() != month;
    if (differs)
        inform(kMonthChanged);
    EqualizeMonth();
    ProposeSerial();
}

// Applies the chosen side: the send buttons go on for a sale and off for a purchase, the panels
// take their places, and the colours follow the place rather than the panel.
void HiworksForm::sideRule()
{
    const bool sale = cmb_gubun->currentIndex() == 0;
    btn_send->setEnabled(sale);
    btn_send2->setEnabled(sale);
    btn_sav->setEnabled(true);
    pnl_S->move(sale ? 10 : 505, pnl_S->y());
    pnl_R->move(sale ? 505 : 10, pnl_R->y());
    for (QFrame *p : {pnl_S, pnl_R}) {
        // The panels stand at 10 or 505, so any limit between the two tells left from right.
        const bool left = p->x() < 100;
        for (QLabel *l : p->findChildren<QLabel *>()) {
            QPalette pal = l->palette();
            pal.setColor(QPalette::Window, left ? kPink : kBlue);
            pal.setColor(QPalette::WindowText, left ? kMaroon : kNavy);
            l->setPalette(pal);
        }
    }
}

// ClearItems comes after the radio has changed, because the blank row it adds takes its tax type
// from the new kind. The column rules then open or close the tax type and VAT cells.
void HiworksForm::kindClicked(bool zero)
{
    if ((zero ? rdo_kind_b : rdo_kind_a)->isChecked()) {
        ProposeSerial();
        ClearItems();
        applyColumnRules();
    }
}

// Relabels the partner panel and shows or hides the company boxes, then starts the document
// afresh. The hidden boxes are emptied as well, so nothing left in them gets into a document for a
// person or foreigner.
void HiworksForm::receiverKindClicked(ReceiverKind k)
{
    const bool company = k == ReceiverKind::Company;
    if (k == ReceiverKind::Foreigner)
        inform(kForeignerNote);
    lab_Rnumber->setText(company ? QStringLiteral("등록\n번호") : QStringLiteral("주민등\n록번호"));
    lab_Rname->setText(company ? QStringLiteral("상호") : QStringLiteral("성명"));
    lab_Raddress->setText(company ? QStringLiteral("사업장") : QStringLiteral("주소"));
    for (const char *name : {"lab_Rceo", "lab_Rcondition", "lab_Ritem", "lab_Rsconumber"})
        if (auto *l = pnl_R->findChild<QLabel *>(QLatin1String(name)))
            l->setVisible(company);
    for (QLineEdit *e : {edt_Rceo, edt_Rcondition, edt_Ritem, edt_Rsconumber})
        e->setVisible(company);
    ProposeSerial();
    ClearReceiver();
    ClearItems();
    // This has to come after ClearReceiver, which has just emptied the number box.
    if (k == ReceiverKind::Foreigner)
        edt_Rconumber->setText(QStringLiteral("9999999999999"));
}

// Shows the next serial for the writing date and remembers the pair. Comparing the boxes with that
// pair later tells whether the user has stepped away from the proposal.
void HiworksForm::ProposeSerial()
{
    const QString date = dte_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    try {
        const Serial s = proposeSerial(dm_.FDConnection1, date);
        edt_bun1->setText(s.bun1);
        edt_bun2->setText(s.bun2);
        proposedBun1_ = s.bun1;
        proposedBun2_ = s.bun2;
    } catch (const UserError &e) {
        // With a UserError the month part still shows, but the second part is left empty.
        // refusal() takes that empty box as a reason not to save or issue a new document.
        edt_bun1->setText(serialMonth(date));
        edt_bun2->clear();
        proposedBun1_.clear();
        proposedBun2_.clear();
        inform(e.message());
    } catch (const std::exception &e) {
        // After other failures the boxes and the remembered pair stay as they were.
        inform(db::failureMessage(e, QStringLiteral("일련번호를 읽지 못했습니다. 데이터베이스 연결을 확인하세요.")));
    }
}

void HiworksForm::bun2Step(int step)
{
    // Once stepped, the box differs from the remembered proposal and document() reports the serial
    // as not proposed. Stepping back to the proposed number makes it count as proposed again.
    edt_bun2->setText(steppedSerial(edt_bun2->text(), step));
}

// Also resets cu_no and empties the memo. Callers that set a customer, a number or a memo have to
// do so after this call.
void HiworksForm::ClearReceiver()
{
    cu_no = 0;
    setProperty("cu_no", 0);
    for (QLineEdit *e : {edt_Rconumber, edt_Rsconumber, ced_Rconame, edt_Rceo, edt_Raddress, edt_Rcondition, edt_Ritem,
                         edt_Remail1, edt_Rpename1, edt_Rtel1, edt_Remail2, edt_Rpename2, edt_Rtel2})
        e->clear();
    memo_bigo->clear();
    cb_RTperson1->setChecked(false);
    cb_RTperson2->setChecked(false);
}

// Copies a partner into the boxes. Each contact's tick follows from its e-mail: with an address it
// is set, without one it is cleared. cu_no is left for the caller.
void HiworksForm::setPartner(const PartnerParty &p)
{
    edt_Rconumber->setText(p.number);
    edt_Rsconumber->setText(p.subNumber);
    ced_Rconame->setText(p.name);
    edt_Rceo->setText(p.ceo);
    edt_Raddress->setText(p.address);
    edt_Rcondition->setText(p.condition);
    edt_Ritem->setText(p.item);
    edt_Remail1->setText(p.contact1.email);
    cb_RTperson1->setChecked(!p.contact1.email.isEmpty());
    edt_Rpename1->setText(p.contact1.name);
    edt_Rtel1->setText(p.contact1.tel);
    edt_Remail2->setText(p.contact2.email);
    cb_RTperson2->setChecked(!p.contact2.email.isEmpty());
    edt_Rpename2->setText(p.contact2.name);
    edt_Rtel2->setText(p.contact2.tel);
}

// A and D stand for a sale, B and C for a purchase; any other text leaves the side as it is. With
// fixed set, the user cannot change the side afterwards.
void HiworksForm::setSide(const QString &k, bool fixed)
{
    if (k == u"A" || k == u"D")
        cmb_gubun->setCurrentIndex(0);
    else if (k == u"B" || k == u"C")
        cmb_gubun->setCurrentIndex(1);
    // Called by hand because setting the index already shown sends no signal.
    sideRule();
    cmb_gubun->setEnabled(!fixed);
}

// ---------------------------------------------------------------- opening

void HiworksForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for example after being hidden. The flag keeps a later
    // show from filling the form again over what was typed.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Fills the own business from the settings copy, lets one opener supply the document, and sets the
// send buttons last. An opener that fails is told in a box and leaves the window open with what
// was filled so far.
void HiworksForm::FormShow()
{
    setWindowTitle(kind_.caption);
    taxList.clear();
    const QString youngsu = setting("se_youngsu");
    if (youngsu == u"영수")
        rdo_y->setChecked(true);
    else if (youngsu == u"청구")
        rdo_c->setChecked(true);
    ced_Rconame->setInputMethodHints(setting("ki_cu_language") == u"영어" ? Qt::ImhLatinOnly : Qt::ImhNone);
    const QString saup = setting("my_saup");
    // A bill shows the stored number as it is, a tax invoice the form that registrationNumberText
    // gives it.
    edt_Sconumber->setText(kind_.bill ? saup : app::registrationNumberText(saup));
    edt_Ssconumber->setText(setting("my_subcode"));
    edt_Sconame->setText(setting("my_name"));
    edt_Sceo->setText(setting("my_daepyo"));
    edt_Saddress->setText(setting("my_add1") + QLatin1Char(' ') + setting("my_add2"));
    edt_Scondition->setText(setting("my_uptae"));
    edt_Sitem->setText(setting("my_jongmok"));
    edt_Spename->setText(setting("my_damdang"));
    edt_Semail->setText(setting("my_email"));
    edt_Stel->setText(setting("my_tel"));

    // The mode and the caller are copied at opening, since callerTags is shared with other
    // windows. refreshOpener later goes by the copy of the caller.
    edit_ = callerTags.EdocFormMode == u"edt";
    caller_ = callerTags.EdocCaller;
    const bool insert = callerTags.EdocFormMode == u"ins";
    try {
        // The first matching case wins. A "Deal" caller without a deal state falls through to the
        // last branch, which gives a blank sale dated today with the side free to choose.
        if (edit_)
            openFromRegister(true);
        else if (insert && caller_ == u"renew")
            openFromRegister(false);
        else if (insert && caller_ == u"Deal" && deal_)
            openFromDeal();
        else if (insert && caller_ == u"DealManagement")
            openFromLedger(true);
        else if (insert && caller_ == u"PeriodManagement")
            openFromLedger(false);
        else {
            setWritingDate(QDate::currentDate());
            ClearReceiver();
            ClearItems();
            cmb_gubun->setCurrentIndex(0);
            cmb_gubun->setEnabled(true);
        }
    } catch (const UserError &e) {
        inform(e.message());
    } catch (const std::exception &e) {
        inform(db::failureMessage(e, QStringLiteral("거래 내용을 읽지 못했습니다. 데이터베이스 연결을 확인하세요.")));
    }

    // This has to follow the openers, because they call sideRule, which enables the send buttons
    // for a sale.
    ElecTaxState = services_.elecTaxState ? services_.elecTaxState(this) : QStringLiteral("Setting");
    // An edit changes the stored document and is not issued from here, so sending is switched off.
    // For a new document the answer "Setting" means that no service is chosen and switches it off
    // too.
    if (edit_) {
        btn_send->setEnabled(false);
        btn_send2->setEnabled(false);
    } else if (ElecTaxState == u"SmileEDI" || ElecTaxState == u"Hiworks" || ElecTaxState == u"Setting") {
        const bool on = ElecTaxState != u"Setting";
        btn_send->setEnabled(on);
        btn_send2->setEnabled(on);
    }
}

// Takes the selected register row either to edit it or, with edit false, as the pattern for a new
// document. The new one is dated today, gets no key and leaves the side open.
void HiworksForm::openFromRegister(bool edit)
{
    InvoiceRegisterView *reg = invoiceRegisterView(kind_.registerClass);
    const std::optional<RegisterDocRow> row = reg ? reg->selectedDocument() : std::nullopt;
    const QDate date = edit && row ? QDate::fromString(row->date, QStringLiteral("yyyy-MM-dd")) : QDate::currentDate();
    setWritingDate(date.isValid() ? date : QDate::currentDate());
    ClearReceiver();
    ClearItems();
    // Without a register or a selected row there is nothing to edit. Dropping edit_ makes the form
    // a new document, so a save will not look for a stored one.
    if (!row) {
        edit_ = false;
        return;
    }
    // store() hands this key to the save; 0 stands for a new document.
    editKey_ = edit ? row->no : 0;
    if (row->gubun == u"매출")
        cmb_gubun->setCurrentIndex(0);
    else if (row->gubun == u"매입")
        cmb_gubun->setCurrentIndex(1);
    sideRule();
    cmb_gubun->setEnabled(!edit);
    PartnerParty p;
    p.number = row->saup;
    p.subNumber = row->subcode;
    p.name = row->name;
    p.ceo = row->captain;
    p.address = row->add1 + QLatin1Char(' ') + row->add2;
    p.condition = row->uptae;
    p.item = row->jongmok;
    p.contact1 = {row->damdang, row->tel, row->email, !row->email.isEmpty()};
    p.contact2 = {row->damdang2, row->tel2, row->email2, !row->email2.isEmpty()};
    setPartner(p);
    if (edit) {
        // An edit keeps what it does not show changed: the memo, the payments and the kind,
        // the kind first since choosing it empties the rows.
        if (rdo_kind_b && row->kind == u"영세") {
            // setChecked does not send clicked, so kindClicked does not run and the column rules
            // have to be applied here. The rows are filled further down and read zeroRated() for
            // their tax type.
            rdo_kind_b->setChecked(true);
            applyColumnRules();
        }
        memo_bigo->setPlainText(row->bigo);
        edt_Money->setText(boxText(row->money));
        edt_Moneycheck->setText(boxText(row->moneycheck));
        edt_Bill->setText(boxText(row->bill));
        edt_Uncollect->setText(boxText(row->uncollect));
    }
    // The items take their month and day from the writing date, so for a new document they already
    // agree with today's date.
    const QString month = twoDigits(dte_date->date(), true), day = twoDigits(dte_date->date(), false);
    std::vector<GridRow> rows;
    for (const RegisterItemRow &it : reg->items()) {
        // Items beyond the limit are left out and the user is told once; those read so far stay.
        if (rows.size() == size_t(kMaxRows)) {
            inform(kRowLimit);
            break;
        }
        GridRow r;
        r.wol = month;
        r.il = day;
        r.pummyung = it.product;
        r.gukuk = it.gukuk;
        r.su = it.su;
        r.dan = it.dan;
        r.bigo = it.bigo;
        // A bill's supply amount is taken from the item's sum, since a bill has no VAT to
        // separate. A tax invoice takes supply, VAT and sum as they are stored.
        if (kind_.bill) {
            r.taxType = QStringLiteral("면세");
            r.gum = it.sum;
        } else {
            r.taxType = zeroRated() ? QStringLiteral("영세") : QStringLiteral("별도");
            r.gum = it.gum;
            r.vat = it.vat;
            r.sum = it.sum;
        }
        rows.push_back(r);
    }
    if (!rows.empty())
        setRows(rows);
    // The totals are those of the stored document and are not added up from the rows, so they also
    // cover items that did not fit. For a bill VAT is 0 and the sum equals the supply amount.
    totals_ = {row->gum, kind_.bill ? 0 : row->vat, kind_.bill ? row->gum : row->sum};
    showTotals();
    if (row->yc == u"영수")
        rdo_y->setChecked(true);
    else if (row->yc == u"청구")
        rdo_c->setChecked(true);
}

// Fills the form from the deal being entered. The customer's record is preferred; if there is
// none, the name, address and other details typed in the deal are used.
void HiworksForm::openFromDeal()
{
    const app::DealEntryState &s = *deal_;
    setWritingDate(QDate::fromString(s.dte_date, QStringLiteral("yyyy-MM-dd")));
    ClearReceiver();
    ClearItems();
    // Set after ClearReceiver, which puts the customer back to 0.
    cu_no = s.cu_no;
    setProperty("cu_no", cu_no);
    if (const std::optional<PartnerParty> p = customerPartner(dm_.FDConnection1, s.cu_no)) {
        ced_Rconame->setText(s.edt_name);
        setPartner(*p);
    } else {
        PartnerParty q;
        q.number = app::registrationNumberText(s.med_saupcode);
        q.name = s.edt_name;
        q.ceo = s.edt_daepyo;
        q.address = s.edt_add1 + QLatin1Char(' ') + s.edt_add2;
        q.condition = s.edt_uptae;
        q.item = s.edt_jongmok;
        setPartner(q);
    }
    setSide(s.mae_gerae, true);
    takeDealLines(s.maGrid1TV1, DealSource::DealEntry, s.MaSelectNO);
}

// Fills the form from the deal clicked in the customer ledger or the period ledger. If no ledger
// window is found, a blank form dated nowdate_ remains.
void HiworksForm::openFromLedger(bool byCustomer)
{
    ledgers::LedgerView *ledger =
        ledgers::ledgerView(byCustomer ? QStringLiteral("TDealManagement_f") : QStringLiteral("TPeriodManagement_f"));
    setWritingDate(nowdate_);
    ClearReceiver();
    ClearItems();
    if (!ledger)
        return;
    const std::optional<ledgers::ClickedDeal> clicked = ledger->clickedDeal();
    // The ledger's own customer is the starting value. The customer block, or in the period ledger
    // the clicked deal, replaces it when present.
    cu_no = ledger->cu_no;
    if (byCustomer) {
        if (const std::optional<ledgers::LedgerCustomer> c = ledger->customerBlock()) {
            cu_no = c->cu_no;
            PartnerParty p;
            p.number = app::registrationNumberText(c->saupcode);
            p.subNumber = c->subcode;
            p.name = c->name;
            p.ceo = c->daepyo;
            p.address = c->cadd1 + QLatin1Char(' ') + c->cadd2;
            p.condition = c->uptae;
            p.item = c->jongmok;
            p.contact1 = {c->cudamdang, c->handphon, c->email, !c->email.isEmpty()};
            p.contact2 = {c->cudamdang2, c->handphon2, c->email2, !c->email2.isEmpty()};
            setPartner(p);
        }
    } else {
        if (clicked)
            cu_no = clicked->customer;
        if (const std::optional<PartnerParty> p = customerPartner(dm_.FDConnection1, cu_no))
            setPartner(*p);
    }
    setProperty("cu_no", cu_no);
    static const QStringList goodsKinds = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                           QStringLiteral("D")};
    // Only the kinds A to D carry goods. For another kind, or with nothing clicked, the partner
    // stays filled in but no lines are taken, and the side starts as a sale that can be changed.
    if (!clicked || !goodsKinds.contains(clicked->kind)) {
        cmb_gubun->setCurrentIndex(0);
        cmb_gubun->setEnabled(true);
        return;
    }
    setSide(clicked->kind, true);
    takeDealLines(ledger->clickedDealLines(dm_.FDConnection1),
                  byCustomer ? DealSource::CustomerLedger : DealSource::PeriodLedger, clicked->header);
}

// Turns deal lines into rows and recalculates the totals from them. If no rows result, the blank
// row stays; folded lines and any further notice are told to the user afterwards, with the form
// already filled.
void HiworksForm::takeDealLines(const std::vector<app::GoodsLine> &lines, DealSource source, int header)
{
    const DealRows d = dealRows(lines, source, kind_.bill, setting("se_bring") == u"..외", dte_date->date());
    // Only a deal whose lines went into the document is flagged by its save.
    if (d.taken && header != 0)
        addToTaxList(taxList, header);
    if (d.folded)
        inform(kTooManyDealLines);
    if (!d.rows.empty())
        setRows(d.rows);
    CalcTaxAll();
    if (!d.notice.isEmpty())
        inform(d.notice);
}

// ---------------------------------------------------------------- pickers and loader

void HiworksForm::setFormValue(const QString &name, const QVariant &value)
{
    // Values come in by name, so the sender need not know this class; a name not listed here is
    // ignored. The customer number goes to both the member and the property.
    if (name == u"cu_no") {
        cu_no = value.toInt();
        setProperty("cu_no", cu_no);
    } else if (name == u"taxList") {
        taxList = value.toStringList();
    } else if (name == u"hwGrid1TV1") {
        const QVariantList list = value.toList();
        // A list over the limit is refused as a whole and the present rows stay; nothing is cut
        // off without a word.
        if (list.size() > kMaxRows) {
            inform(kRowLimit);
            return;
        }
        std::vector<GridRow> rows;
        for (const QVariant &v : list) {
            // A key missing from the map reads as empty text or 0. The totals are not recalculated
            // here; calling callMethod with "CalcTaxAll" does that.
            const QVariantMap m = v.toMap();
            GridRow r;
            r.wol = m.value(QStringLiteral("wol")).toString();
            r.il = m.value(QStringLiteral("il")).toString();
            r.pummyung = m.value(QStringLiteral("pummyung")).toString();
            r.gukuk = m.value(QStringLiteral("gukuk")).toString();
            r.taxType = m.value(QStringLiteral("taxType")).toString();
            r.su = m.value(QStringLiteral("su")).toDouble();
            r.dan = m.value(QStringLiteral("dan")).toDouble();
            r.gum = m.value(QStringLiteral("gum")).toDouble();
            r.vat = m.value(QStringLiteral("vat")).toDouble();
            r.sum = m.value(QStringLiteral("sum")).toDouble();
            rows.push_back(r);
        }
        setRows(rows);
    }
}

// Offers the two calculations by name, for the same callers as setFormValue. Another name does
// nothing.
void HiworksForm::callMethod(const QString &name)
{
    if (name == u"CalcInGrid")
        CalcInGrid();
    else if (name == u"CalcTaxAll")
        CalcTaxAll();
}

// The tag is set before the picker is created, so it already names this form when the picker
// starts. The name typed so far becomes the search text.
void HiworksForm::pickCustomer()
{
    callerTags.CustomerPickCaller = kind_.customerTag;
    app::TCustomerFind_f picker(dm_, folder_, this);
    picker.edt_find->setText(ced_Rconame->text());
    picker.exec();
}

// A value still being typed is written to its row first, so the picker does not open over an
// unfinished edit.
void HiworksForm::pickProduct()
{
    hwGrid1->commitOpenEditor();
    callerTags.ProductFindCaller = kind_.productTag;
    app::TProductFind_f picker(dm_, folder_, this);
    picker.exec();
}

// The tag again comes first, naming this form as the one that wants the deals; without the
// callback nothing opens.
void HiworksForm::ac_callExecute()
{
    callerTags.DealLoadCaller = kind_.loaderTag;
    if (services_.openWindow)
        services_.openWindow(QStringLiteral("Tmcfind_f"), this);
}

// ---------------------------------------------------------------- keys

bool HiworksForm::eventFilter(QObject *watched, QEvent *event)
{
    QTreeView *view = hwGrid1 ? hwGrid1->view() : nullptr;
    if (view && watched == view->viewport() && event->type() == QEvent::ChildAdded) {
        // A drop-down cell does not turn with the mouse wheel.
        if (auto *combo = qobject_cast<QComboBox *>(static_cast<QChildEvent *>(event)->child()))
            combo->installEventFilter(this);
    }
    if (qobject_cast<QComboBox *>(watched) && event->type() == QEvent::Wheel && watched != cmb_gubun)
        return true;
    if (view && watched == view && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // In an empty grid recordCount() - 1 is -1, which equals a current record of -1. Down or
        // Enter then still counts as being on the last row and can add the first one.
        const bool last = hwGrid1->currentRecord() == hwGrid1->recordCount() - 1;
        // Insert adds a row from anywhere, Down only from the last row; elsewhere Down is left to
        // the view for its usual move.
        if (k->key() == Qt::Key_Insert || (k->key() == Qt::Key_Down && last)) {
            appendRow();
            return true;
        }
        if (isEnter(k)) {
            // Enter goes from cell to cell. After the final cell it moves to the next row, or adds
            // one when the row is the last; at the row limit appendRow tells the user and the
            // focus stays.
            if (!hwGrid1->focusNextCell()) {
                if (last)
                    appendRow();
                else
                    hwGrid1->focusRecord(hwGrid1->currentRecord() + 1);
            }
            return true;
        }
    }
    auto *box = qobject_cast<QLineEdit *>(watched);
    // The number is put into form on key release, when the typed character is already in the box.
    // Backspace is left out so that the formatting does not undo a deletion.
    if (box && box == edt_Rconumber && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() != Qt::Key_Backspace) {
        const QString t = typedRegistration(box->text(), receiverKind());
        // The text is written only when it differs, because setText moves the cursor. It is then
        // put at the end, where typing goes on.
        if (t != box->text()) {
            box->setText(t);
            box->setCursorPosition(int(t.size()));
        }
    }
    // Enter moves to the next box, and in an empty partner name opens the customer picker.
    // Returning true keeps the key from QDialog, where it could press a default button.
    if (box && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
        if (box == ced_Rconame && box->text().isEmpty())
            pickCustomer();
        else
            focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the document

InvoiceDocument HiworksForm::document(const QString &method) const
{
    // Collects the document as it is stored. It reads the screen as it stands, so it has to be
    // called before afterSave empties the form.
    InvoiceDocument d;
    d.kind = kind_.bill ? DocumentKind::Bill : DocumentKind::TaxInvoice;
    d.date = dte_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    d.bun1 = edt_bun1->text();
    d.bun2 = edt_bun2->text();
    // True while both parts still match the last proposal. If "12" was proposed and the user
    // stepped to "13", it is false.
    d.serialProposed = d.bun1 == proposedBun1_ && d.bun2 == proposedBun2_;
    d.yc = rdo_y->isChecked() ? QStringLiteral("y") : rdo_c->isChecked() ? QStringLiteral("c") : QString();
    d.gubun = cmb_gubun->currentIndex() == 1 ? QStringLiteral("매입") : QStringLiteral("매출");
    // The amounts come from totals_, not from the text of the boxes. A bill is stored with VAT 0
    // and its supply amount as the sum.
    d.salegum = totals_.gum;
    d.salevat = kind_.bill ? 0 : totals_.vat;
    d.salesum = kind_.bill ? totals_.gum : totals_.sum;
    d.saup = edt_Rconumber->text();
    d.name = ced_Rconame->text();
    d.captain = edt_Rceo->text();
    d.add1 = edt_Raddress->text();
    // The address box already holds both halves joined by a blank, so the whole text goes into
    // add1.
    d.add2 = QStringLiteral("");
    d.uptae = edt_Rcondition->text();
    d.jongmok = edt_Ritem->text();
    d.bigo = memo_bigo->toPlainText();
    d.money = boxNumber(edt_Money->text());
    d.moneycheck = boxNumber(edt_Moneycheck->text());
    d.bill = boxNumber(edt_Bill->text());
    d.uncollect = boxNumber(edt_Uncollect->text());
    d.method = method;
    // The code follows the form and the kind: "05" for a bill, "02" for a zero-rated tax invoice
    // and "01" for a normal one.
    d.doctype = kind_.bill ? QStringLiteral("05") : zeroRated() ? QStringLiteral("02") : QStringLiteral("01");
    for (const GridRow &r : rows())
        d.lines.push_back({r.wol, r.il, r.pummyung, r.gukuk, r.bigo, r.su, r.dan, r.gum, r.vat});
    d.contacts = InvoiceContacts{edt_Rsconumber->text(), edt_Rpename1->text(), edt_Rtel1->text(), edt_Remail1->text(),
                                 edt_Rpename2->text(), edt_Rtel2->text(), edt_Remail2->text()};
    return d;
}

ElectronicInvoice HiworksForm::electronicInvoice() const
{
    // Collects the document as it is sent. Unlike document() it carries the own business, the
    // ticks of the contacts and the sum of each row, but the amounts follow the same rule, with
    // VAT 0 for a bill.
    ElectronicInvoice e;
    e.type = kind_.bill ? DocumentType::Bill : DocumentType::TaxInvoice;
    e.side = cmb_gubun->currentIndex() == 1 ? InvoiceSide::Purchase : InvoiceSide::Sale;
    e.kind = kind_.bill ? TaxKind::None : zeroRated() ? TaxKind::ZeroRated : TaxKind::Normal;
    e.serial1 = edt_bun1->text();
    e.serial2 = edt_bun2->text();
    e.date = dte_date->date();
    e.own = {edt_Sconumber->text(), edt_Ssconumber->text(), edt_Sconame->text(), edt_Sceo->text(),
             edt_Saddress->text(),  edt_Scondition->text(), edt_Sitem->text(),   edt_Spename->text(),
             edt_Semail->text(),    edt_Stel->text()};
    e.partner.number = edt_Rconumber->text();
    e.partner.subNumber = edt_Rsconumber->text();
    e.partner.name = ced_Rconame->text();
    e.partner.ceo = edt_Rceo->text();
    e.partner.address = edt_Raddress->text();
    e.partner.condition = edt_Rcondition->text();
    e.partner.item = edt_Ritem->text();
    e.partner.contact1 = {edt_Rpename1->text(), edt_Rtel1->text(), edt_Remail1->text(), cb_RTperson1->isChecked()};
    e.partner.contact2 = {edt_Rpename2->text(), edt_Rtel2->text(), edt_Remail2->text(), cb_RTperson2->isChecked()};
    const ReceiverKind rk = receiverKind();
    e.partnerKind = rk == ReceiverKind::Person      ? PartnerKind::Person
                    : rk == ReceiverKind::Foreigner ? PartnerKind::Foreigner
                                                    : PartnerKind::Company;
    e.memo = memo_bigo->toPlainText();
    e.receiptOrClaim = rdo_y->isChecked()   ? ReceiptOrClaim::Receipt
                       : rdo_c->isChecked() ? ReceiptOrClaim::Claim
                                            : ReceiptOrClaim::None;
    e.totalSupply = totals_.gum;
    e.totalVat = kind_.bill ? 0 : totals_.vat;
    e.totalSum = kind_.bill ? totals_.gum : totals_.sum;
    e.cash = boxNumber(edt_Money->text());
    e.cheque = boxNumber(edt_Moneycheck->text());
    e.bill = boxNumber(edt_Bill->text());
    e.credit = boxNumber(edt_Uncollect->text());
    for (const GridRow &r : rows())
        e.rows.push_back({r.wol, r.il, r.pummyung, r.gukuk, r.su, r.dan, r.gum, r.vat, r.sum, r.bigo});
    return e;
}

// Returns the first problem found, or an empty text when the document may go on. The rows are
// checked first, then the receiver's number, then the serial; an edit is not held up by an empty
// serial box.
QString HiworksForm::refusal() const
{
    if (const QString check = checkRows(rows(), kind_.bill); !check.isEmpty())
        return check;
    if (const QString number = receiverNumberProblem(edt_Rconumber->text(), receiverKind()); !number.isEmpty())
        return number;
    if (!edit_ && edt_bun2->text().isEmpty())
        return kSerialsUsedUp;
    return {};
}

// Saves the document and its deals in one transaction and reports a failure through error, leaving
// the form as it is. Clearing or closing the form is the caller's part, done through afterSave.
bool HiworksForm::store(const InvoiceDocument &doc, const QStringList &deals, QString *error)
{
    SaveResult result;
    try {
        db::withTransaction(dm_.FDConnection1,
                            [&] { result = saveElectronic(dm_.FDConnection1, {doc, edit_ ? editKey_ : 0}, deals); });
    } catch (const UserError &e) {
        *error = e.message();
        return false;
    } catch (const std::exception &e) {
        *error = db::failureMessage(
            e, kind_.documentWord + QStringLiteral("를 저장하지 못했습니다. 입력한 내용은 그대로 있으니 다시 저장하세요."));
        return false;
    }
    // The notice and the refresh wait until the transaction has ended, so the opener's list reads
    // the stored document.
    if (!result.notice.isEmpty())
        inform(result.notice);
    refreshOpener();
    return true;
}

// Reloads the list behind this window: the register for its own documents and copies, a ledger for
// deals. Other callers have no list to reload. A failure here is told but does not turn the save
// into a failed one.
void HiworksForm::refreshOpener()
{
    try {
        if (caller_ == kind_.registerCaller || caller_ == u"renew") {
            if (InvoiceRegisterView *reg = invoiceRegisterView(kind_.registerClass))
                reg->dbRefresh();
            return;
        }
        QString ledger;
        if (caller_ == u"DealManagement" || caller_ == u"PeriodManagement") {
            ledger = caller_;
        } else if (caller_ == u"Deal") {
            // A deal window has its own opener, and that is where the ledger lies: "DealSale"
            // leads to "DealManagement" and from there to the view named "TDealManagement_f".
            const QString mode = callerTags.DealOpenMode;
            if (mode == u"DealManagement" || mode == u"DealSale" || mode == u"DealBuy")
                ledger = QStringLiteral("DealManagement");
            else if (mode == u"PeriodManagement" || mode == u"PeriodSale" || mode == u"PeriodBuy")
                ledger = QStringLiteral("PeriodManagement");
        }
        if (ledger.isEmpty())
            return;
        if (ledgers::LedgerView *view = ledgers::ledgerView(QLatin1Char('T') + ledger + QStringLiteral("_f")))
            view->WriteContentsToGrid();
    } catch (const std::exception &e) {
        // The document is stored; only the list behind is out of date.
        inform(db::failureMessage(e, QStringLiteral("저장하였으나 목록을 새로 읽지 못했습니다. 목록을 다시 조회하세요.")));
    }
}

// After a new document the form is made ready for the next one, with a fresh serial and an empty
// partner and grid. After an edit the window closes instead.
void HiworksForm::afterSave()
{
    if (edit_) {
        // A second save here would overwrite the stored document with the next one.
        accept();
        return;
    }
    ProposeSerial();
    ClearReceiver();
    ClearItems();
}

bool HiworksForm::savePending()
{
    QString error;
    // Stores the copy kept at the time of issue, not what the screen shows now. On failure
    // pending_ stays in place, so the next press tries again.
    if (!store(pending_->doc, pending_->taxList, &error)) {
        inform(error);
        return false;
    }
    // Cleared only after the save has succeeded; from here on closing the window no longer asks.
    pending_.reset();
    afterSave();
    inform(kSaved);
    return true;
}

// The close action, Escape and the title bar's close button come through here, so an issued
// document still waiting to be stored is not dropped without asking.
void HiworksForm::reject()
{
    if (pending_) {
        const InvoiceDocument &doc = pending_->doc;
        // The service holds the document; closing now would leave no record of it here.
        const auto answer = QMessageBox::question(
            this, app::applicationTitle(),
            QStringLiteral("%1 %2-%3(%4)은(는) 발급되었으나 아직 저장하지 못했습니다. 저장한 다음 닫을까요?\r\r"
                           "[아니요]를 누르면 저장하지 않고 닫으며, 발급 내역은 이 프로그램에 남지 않습니다.")
                .arg(kind_.documentWord, doc.bun1, doc.bun2, doc.name),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        // Cancel, or any answer other than Yes or No, keeps the window open. No goes on to close
        // without storing.
        if (answer != QMessageBox::Yes && answer != QMessageBox::No)
            return;
        if (answer == QMessageBox::Yes && (!savePending() || !isVisible()))
            return; // not stored: told, and the window stays; an edit's save has closed it already
    }
    QDialog::reject();
}

void HiworksForm::ac_savExecute()
{
    // With an issued document waiting, the save button stores that one and does nothing else.
    if (pending_) {
        savePending();
        return;
    }
    if (const QString r = refusal(); !r.isEmpty()) {
        inform(r);
        return;
    }
    // Saving does not issue, so the document gets the method that belongs to "Setting", whichever
    // service is chosen in the settings.
    ElecTaxState = QStringLiteral("Setting");
    QString error;
    if (!store(document(issueMethodOf(ElecTaxState)), taxList, &error)) {
        inform(error);
        return;
    }
    // The box comes before afterSave because an edit closes the window there.
    inform(kSaved);
    afterSave();
}

void HiworksForm::ac_sendExecute()
{
    // Sending again would issue a second document while the first is not stored yet, so the
    // waiting one is stored instead.
    if (pending_) {
        savePending();
        return;
    }
    if (const QString r = refusal(); !r.isEmpty()) {
        inform(r);
        return;
    }
    // The choice is asked for on each press, so it does not depend on the state read when the
    // window opened.
    ElecTaxState = services_.elecTaxState ? services_.elecTaxState(this) : QStringLiteral("Setting");
    if (ElecTaxState == u"SmileEDI" || ElecTaxState == u"Hiworks") {
        issueThrough(ElecTaxState);
    } else if (ElecTaxState == u"Setting") {
        // Without a service the document is stored with method "N" and the user is told that
        // nothing was issued. A state other than these three does nothing.
        QString error;
        if (!store(document(QStringLiteral("N")), taxList, &error)) {
            inform(error);
            return;
        }
        afterSave();
        inform(kNoServiceSaved);
    }
}

// Checks the serial, sends, and stores, in that order. Until the service has accepted the document
// each early return leaves the form as it was, apart from a replaced serial.
void HiworksForm::issueThrough(const QString &state)
{
    const QString bun1 = edt_bun1->text(), bun2 = edt_bun2->text();
    try {
        // Another user may have taken the serial since it was proposed. If "12" is gone and "13"
        // is free, the box changes to "13", the user is told and nothing is sent; the next press
        // sends under the new number.
        if (const std::optional<QString> free = serialTakenMeanwhile(
                dm_.FDConnection1, bun1, bun2, bun1 == proposedBun1_ && bun2 == proposedBun2_)) {
            edt_bun2->setText(*free);
            // The replacement counts as the proposal from now on, so document() still sees an
            // untouched serial.
            proposedBun1_ = bun1;
            proposedBun2_ = *free;
            inform(serialChangedNotice(bun1, bun2, *free));
            return;
        }
    } catch (const std::exception &e) {
        // If the serial cannot be checked, nothing is sent.
        inform(db::failureMessage(e, QStringLiteral("일련번호를 확인하지 못했습니다. 데이터베이스 연결을 확인하세요.")));
        return;
    }
    const ElectronicInvoice sent = electronicInvoice();
    const bool smile = state == u"SmileEDI";
    QString success;
    BoxKind box = BoxKind::Information;
    if (smile) {
        const SmileEdiOutcome out = services_.sendSmileEdi(sent);
        // A refusal leaves the form filled for correction, and the outcome itself says which kind
        // of box the message needs.
        if (!out.issued) {
            if (out.box == BoxKind::Plain)
                QMessageBox(QMessageBox::NoIcon, app::applicationTitle(), out.message, QMessageBox::Ok, this).exec();
            else
                inform(out.message);
            return;
        }
        success = out.message;
        box = out.box;
    } else {
        const HiworksOutcome out = services_.sendHiworks(sent);
        // Nothing went out. An empty refusal means the user has been told already, so no second
        // box appears.
        if (!out.sent) {
            if (!out.refusal.isEmpty())
                inform(out.refusal);
            return;
        }
        // The document went out but the reply did not confirm an issue, so it is not stored.
        if (!out.result.issued) {
            inform(out.result.message);
            return;
        }
    }
    // Issued: the stored document is the one sent, under its serial, whatever happens next.
    InvoiceDocument doc = document(issueMethodOf(state));
    // The serial is part of what the service has accepted, so it must no longer count as a mere
    // proposal when the document is saved.
    doc.serialProposed = false;
    QString error;
    if (!store(doc, taxList, &error)) {
        // Keeps the document and its deals apart from the screen, which the user can still change.
        // savePending, reached from save, send or close, stores this copy.
        pending_ = Pending{doc, taxList, doc.method};
        inform(QStringLiteral("%1 %2-%3(%4)은(는) 발급되었으나 저장하지 못했으니 [저장]을 눌러 발급 내역을 다시 저장하세요.")
                   .arg(kind_.documentWord, doc.bun1, doc.bun2, doc.name));
        return;
    }
    // The form is cleared for the next document before the success box or the notice appears;
    // message and box kind were kept in locals for that.
    afterSave();
    if (smile) {
        if (box == BoxKind::Plain)
            QMessageBox(QMessageBox::NoIcon, app::applicationTitle(), success, QMessageBox::Ok, this).exec();
        else
            inform(success);
    } else if (services_.hiworksNotice) {
        services_.hiworksNotice(this);
    }
}

// Opens the place where issued documents are managed, according to the service chosen at this
// moment: a main menu command for SmileEDI or Hiworks, the HomeTax portal for "Setting". A missing
// callback means nothing happens.
void HiworksForm::ac_urlOpenExecute()
{
    const QString state = services_.elecTaxState ? services_.elecTaxState(this) : QStringLiteral("Setting");
    ElecTaxState = state;
    if (state == u"SmileEDI" && services_.menuCommand)
        services_.menuCommand(QStringLiteral("memu_S_SEARCH"));
    else if (state == u"Hiworks" && services_.menuCommand)
        services_.menuCommand(QStringLiteral("MHiworks2"));
    else if (state == u"Setting" && services_.openHomeTax)
        services_.openHomeTax(this);
}

// ---------------------------------------------------------------- registration

namespace {

// Opens the form modally for a deal being entered. The form lives on the stack and is gone when
// exec returns, so the borrowed request.state is not used beyond the request.
template <typename Form>
void openFromDealEntry(const app::InvoiceRequest &request)
{
    app::Tmain_f *main = app::programMainWindow();
    // The form needs the main window for its data and services, so without one a UserError goes to
    // the caller and no form is made.
    if (!main)
        throw UserError(QStringLiteral("프로그램 창이 없어 계산서 창을 열 수 없습니다."));
    Form form(main->dataModule(), main->programFolder(), main->nowdate.date(), ElecTaxServices::of(*main),
              app::dialogOwner(request.deal, main), request.state);
    form.exec();
}

} // namespace

// Makes both forms known by class name and to the deal entry window; it has to run before either
// way is used. Forms made by name get no deal state, so FormShow cannot take the deal branch for
// them.
void registerElectronicInvoiceWindows()
{
    app::registerWindow(QStringLiteral("THiworks_f"), [](app::Tmain_f &m) -> QWidget * {
        return new THiworks_f(m.dataModule(), m.programFolder(), m.nowdate.date(), ElecTaxServices::of(m), &m);
    });
    app::registerWindow(QStringLiteral("THiworksE_f"), [](app::Tmain_f &m) -> QWidget * {
        return new THiworksE_f(m.dataModule(), m.programFolder(), m.nowdate.date(), ElecTaxServices::of(m), &m);
    });
    app::DealDocumentHooks &deal = app::dealDocumentHooks();
    deal.electronicTaxInvoice = openFromDealEntry<THiworks_f>;
    deal.electronicBill = openFromDealEntry<THiworksE_f>;
}

} // namespace kovantu::invoices::etax
