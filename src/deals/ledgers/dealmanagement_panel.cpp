// The customer panel of the ledger by customer and its quick editor.

#include "deals/ledgers/dealmanagement.h"

#include "access/employeefind.h"
#include "app/amountbox.h"
#include "app/codewords.h"
#include "app/dbmdl.h"
#include "app/formbinding.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "deals/ledgers/dealactions.h"
#include "masters/customers/customerrecord.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/text/datetext.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::ledgers {

namespace {

// Builds the customer panel, fills it from the database and runs its new, edit, save and cancel
// actions. Loading reads the row of cu_no into a QuickCustomerFields, shows it and keeps it as
// loaded_; saving reads the boxes back and hands both versions to the update, or the typed one
// alone to the insert. cu_no is 0 while no customer is loaded, and cuInsEdtCheck holds "i" or "e",
// so the new or edit action has to run before a save writes. The employee's key lives in da_no,
// since the panel shows only the name.
QString text(const QSqlRecord &r, const char *column)
{
    return db::asText(r.value(QLatin1String(column)));
}

} // namespace

// Creates the boxes first and places them in the grid afterwards. The small lambdas give every box
// they make its object name and, for edits and amounts, this window as event filter, so a new
// field should be made through them.
QWidget *TDealManagement_f::buildCustomerPanel()
{
    scb_customer = new QScrollArea(this);
    scb_customer->setObjectName(QStringLiteral("scb_customer"));
    scb_customer->setFixedWidth(502);
    scb_customer->setWidgetResizable(true);
    // The band above the deal grid is 163 high: without a frame and with rows one pixel apart,
    // the panel shows its buttons and six whole rows, down to "종사업장번호", before it scrolls.
    scb_customer->setFrameShape(QFrame::NoFrame);
    auto *panel = new QWidget(scb_customer);
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(4, 1, 4, 1);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(1);

    const auto edit = [&](const char *name, int bytes) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QLatin1String(name));
        // The limit counts CP949 bytes, in which a Hangul syllable takes two: a box of 40 holds 20
        // syllables. Zero means no limit here, as for the masked number and the read-only employee
        // name.
        if (bytes > 0)
            app::limitToCp949(e, bytes);
        e->installEventFilter(this);
        return e;
    };
    const auto label = [&](const QString &caption) { return new QLabel(caption, panel); };

    // By default Qt's Tab order follows the creation of the widgets, not their place in the grid,
    // so moving one of these lines also moves its box in the Tab chain.
    edt_nick = edit("edt_nick", 40);
    med_saupcode = edit("med_saupcode", 0);
    // With a mask, text() keeps the separators: an empty box returns "--", not an empty string,
    // and panelFields passes that on as saupcode.
    med_saupcode->setInputMask(QStringLiteral("000-00-00000"));
    edt_code = edit("edt_code", 20);
    chb_fill = new QCheckBox(QStringLiteral("채움"), panel);
    chb_fill->setObjectName(QStringLiteral("chb_fill"));
    chb_fill->setChecked(true);
    chb_fill->setFocusPolicy(Qt::ClickFocus); // Enter passes from "코드" straight to "상호"
    edt_name = edit("edt_name", 40);
    edt_daepyo = edit("edt_daepyo", 30);
    edt_cpost = edit("edt_cpost", 7);
    edt_cadd1 = edit("edt_cadd1", 70);
    edt_cadd2 = edit("edt_cadd2", 70);
    edt_uptae = edit("edt_uptae", 40);
    edt_jongmok = edit("edt_jongmok", 40);
    edt_subcode = edit("edt_subcode", 0);
    edt_tel1 = edit("edt_tel1", 30);
    edt_tel2 = edit("edt_tel2", 30);
    edt_fax = edit("edt_fax", 30);
    edt_cudamdang = edit("edt_cudamdang", 30);
    edt_handphon = edit("edt_handphon", 30);
    edt_email = edit("edt_email", 70);
    edt_email->setInputMethodHints(Qt::ImhPreferLatin);
    edt_memo = edit("edt_memo", 100);
    edt_cudamdang2 = edit("edt_cudamdang2", 30);
    edt_handphon2 = edit("edt_handphon2", 30);
    edt_email2 = edit("edt_email2", 70);
    edt_email2->setInputMethodHints(Qt::ImhPreferLatin);
    cmb_gubun = new QComboBox(panel);
    cmb_gubun->setObjectName(QStringLiteral("cmb_gubun"));
    cmb_gubun->addItems(app::kCustomerKindWords);
    cmb_clas = new QComboBox(panel);
    cmb_clas->setObjectName(QStringLiteral("cmb_clas"));
    edt_damdang = edit("edt_damdang", 0);
    edt_damdang->setReadOnly(true);
    cmb_tax = new QComboBox(panel);
    cmb_tax->setObjectName(QStringLiteral("cmb_tax"));
    cmb_tax->addItems(app::kTaxTypeChoiceWords);
    const auto money = [&](const char *name) {
        auto *m = new app::AmountBox(panel);
        m->setObjectName(QLatin1String(name));
        // A QDoubleSpinBox starts with the range 0 to 99.99 and clamps what setValue is given, so
        // the wide range has to stand before a customer is shown. The lower bound admits negative
        // amounts.
        m->setRange(-1e13, 1e13);
        // Without decimals the box rounds, so panelFields gets whole amounts.
        m->setDecimals(0);
        m->setGroupSeparatorShown(true);
        m->setButtonSymbols(QAbstractSpinBox::NoButtons);
        m->setAlignment(Qt::AlignRight);
        m->installEventFilter(this);
        return m;
    };
    ced_won = money("ced_won");
    ced_safewon = money("ced_safewon");
    for (QComboBox *c : {cmb_gubun, cmb_clas, cmb_tax})
        c->installEventFilter(this);

    const auto small = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, panel);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setFixedWidth(24);
        return b;
    };
    btn_post = small("btn_post", QStringLiteral("…"));
    // Enabled only when the window openAddressSearch opens is registered; both places use the same
    // name.
    btn_post->setEnabled(app::isWindowRegistered(QStringLiteral("Tpost_f")));
    btn_damdang = small("btn_damdang", QStringLiteral("…"));
    connect(btn_post, &QPushButton::clicked, this, &TDealManagement_f::openAddressSearch);
    connect(btn_damdang, &QPushButton::clicked, this, &TDealManagement_f::openEmployeePicker);

    // Takes the member by reference and fills it, so these calls have to come before the connects
    // and the actionButton calls that use the pointers.
    const auto action = [this](QAction *&a, const char *name, const QString &hint) {
        a = new QAction(hint, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
    };
    action(ac_cu_new, "ac_cu_new", QStringLiteral("등록"));
    action(ac_cu_edt, "ac_cu_edt", QStringLiteral("수정"));
    action(ac_cu_sav, "ac_cu_sav", QStringLiteral("저장"));
    action(ac_cu_cnc, "ac_cu_cnc", QStringLiteral("취소"));
    connect(ac_cu_new, &QAction::triggered, this, &TDealManagement_f::ac_cu_newExecute);
    connect(ac_cu_edt, &QAction::triggered, this, &TDealManagement_f::ac_cu_edtExecute);
    connect(ac_cu_sav, &QAction::triggered, this, &TDealManagement_f::ac_cu_savExecute);
    connect(ac_cu_cnc, &QAction::triggered, this, &TDealManagement_f::ac_cu_cncExecute);
    btn_cu_new = app::actionButton(QStringLiteral("btn_cu_new"), ac_cu_new, panel);
    btn_cu_edt = app::actionButton(QStringLiteral("btn_cu_edt"), ac_cu_edt, panel);
    btn_cu_sav = app::actionButton(QStringLiteral("btn_cu_sav"), ac_cu_sav, panel);
    btn_cu_cnc = app::actionButton(QStringLiteral("btn_cu_cnc"), ac_cu_cnc, panel);
    auto *buttons = new QHBoxLayout;
    // The buttons take the height of an edit box, so their row and the address row grow no taller
    // than the others and the six rows still fit the band.
    const int rowHeight = edt_nick->sizeHint().height();
    for (QPushButton *b : {btn_cu_new, btn_cu_edt, btn_cu_sav, btn_cu_cnc}) {
        b->setToolTip(b->text());
        b->setFixedSize(44, rowHeight);
        buttons->addWidget(b);
    }
    for (QPushButton *b : {btn_post, btn_damdang})
        b->setFixedHeight(rowHeight);
    buttons->addStretch(1);

    // Two columns of label and field, in screen order.
    int row = 0;
    g->addLayout(buttons, row++, 0, 1, 6);
    // Columns 0 and 1 hold the left label and field, 3 and 4 the right ones; column 2 is left for
    // chb_fill. The left half of a line passes row and the right half row++, so the line advances
    // only once both are placed. The last line has no right half and increments on the left.
    const auto pair = [&](int r, int c, const QString &caption, QWidget *w, int span = 1) {
        g->addWidget(label(caption), r, c);
        g->addWidget(w, r, c + 1, 1, span);
    };
    pair(row, 0, QStringLiteral("거래처 [*]"), edt_nick);
    pair(row++, 3, QStringLiteral("사업자번호"), med_saupcode);
    pair(row, 0, QStringLiteral("코드 [*]"), edt_code);
    g->addWidget(chb_fill, row, 2);
    pair(row++, 3, QStringLiteral("상호 [*]"), edt_name);
    pair(row, 0, QStringLiteral("대표"), edt_daepyo);
    {
        auto *post = new QHBoxLayout;
        post->addWidget(edt_cpost);
        post->addWidget(btn_post);
        g->addWidget(label(QStringLiteral("주소")), row, 3);
        g->addLayout(post, row++, 4);
    }
    pair(row, 0, QStringLiteral("업태"), edt_uptae);
    // The two address lines go without a label under the postcode, to the right of "업태" and "종목",
    // and so they do the increment for those rows.
    g->addWidget(edt_cadd1, row++, 4);
    pair(row, 0, QStringLiteral("종목"), edt_jongmok);
    g->addWidget(edt_cadd2, row++, 4);
    pair(row, 0, QStringLiteral("종사업장번호"), edt_subcode);
    pair(row++, 3, QStringLiteral("전화1"), edt_tel1);
    pair(row, 0, QStringLiteral("전화2"), edt_tel2);
    pair(row++, 3, QStringLiteral("Fax"), edt_fax);
    pair(row, 0, QStringLiteral("담당1"), edt_cudamdang);
    pair(row++, 3, QStringLiteral("휴대폰"), edt_handphon);
    pair(row, 0, QStringLiteral("e-mail"), edt_email);
    pair(row++, 3, QStringLiteral("메모"), edt_memo);
    pair(row, 0, QStringLiteral("담당2"), edt_cudamdang2);
    pair(row++, 3, QStringLiteral("휴대폰"), edt_handphon2);
    pair(row, 0, QStringLiteral("e-mail"), edt_email2);
    pair(row++, 3, QStringLiteral("구분"), cmb_gubun);
    pair(row, 0, QStringLiteral("출고"), cmb_clas);
    {
        auto *employee = new QHBoxLayout;
        employee->addWidget(edt_damdang);
        employee->addWidget(btn_damdang);
        g->addWidget(label(QStringLiteral("담당사원")), row, 3);
        g->addLayout(employee, row++, 4);
    }
    pair(row, 0, QStringLiteral("과세"), cmb_tax);
    pair(row++, 3, QStringLiteral("기초액"), ced_won);
    pair(row++, 0, QStringLiteral("적정액"), ced_safewon);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    scb_customer->setWidget(panel);

    // Leaving "거래처" names the business too while it has no name of its own.
    connect(edt_nick, &QLineEdit::editingFinished, this, [this] {
        if (edt_name->text().isEmpty())
            edt_name->setText(edt_nick->text());
    });
    return scb_customer;
}

// Adds one entry per letter of kPriceLevelLetters in that order, so an index in the box is also
// the index of the letter; showPanelFields and panelFields both depend on it. The refill drops the
// earlier choice and selects the first level, so a customer's level has to be set after this call.
void TDealManagement_f::fillPriceLevels()
{
    const app::Settings settings(dm_.InfoData1);
    cmb_clas->clear();
    for (const QString &level : app::kPriceLevelLetters)
        cmb_clas->addItem(settings.priceLevelName(level));
    cmb_clas->setCurrentIndex(0);
}

// Puts the panel into the state of no customer, including the key and the loaded copy. LastJan and
// cuInsEdtCheck stay as they are, so a caller that needs them changed sets them itself, and one
// that still needs cu_no has to save it first.
void TDealManagement_f::ClearCustomerPanel()
{
    cu_no = 0;
    da_no = 0;
    // The search goes down through all descendants and so also empties the line edits inside the
    // two amount boxes. The setValue(0) calls below write their text again and have to stay after
    // this loop.
    for (QLineEdit *e : scb_customer->widget()->findChildren<QLineEdit *>())
        e->clear();
    dte_date->setDate(today_);
    fillPriceLevels();
    cmb_tax->setCurrentIndex(0);
    cmb_gubun->setCurrentIndex(0);
    ced_won->setValue(0);
    ced_safewon->setValue(0);
    // Dropped together with cu_no, so the fields of the previous customer can't serve as the old
    // values of a later save.
    loaded_ = QuickCustomerFields{};
    loadedGubun_.clear();
}

// Writes the boxes only. da_no and the employee's name in edt_damdang are not set here; the caller
// does that, as LoadCustomerDetail shows.
void TDealManagement_f::showPanelFields(const QuickCustomerFields &f)
{
    edt_code->setText(f.code);
    edt_name->setText(f.name);
    edt_nick->setText(f.nick);
    edt_daepyo->setText(f.daepyo);
    med_saupcode->setText(f.saupcode);
    edt_subcode->setText(f.subcode);
    edt_uptae->setText(f.uptae);
    edt_jongmok->setText(f.jongmok);
    edt_cpost->setText(f.cpost);
    edt_cadd1->setText(f.cadd1);
    edt_cadd2->setText(f.cadd2);
    edt_tel1->setText(f.tel1);
    edt_tel2->setText(f.tel2);
    edt_fax->setText(f.fax);
    edt_cudamdang->setText(f.cudamdang);
    edt_handphon->setText(f.handphon);
    edt_email->setText(f.email);
    edt_cudamdang2->setText(f.cudamdang2);
    edt_handphon2->setText(f.handphon2);
    edt_email2->setText(f.email2);
    edt_memo->setText(f.memo);
    // indexOf gives -1 for a letter outside the list, and setCurrentIndex(-1) would leave the box
    // blank, so the box keeps its present entry instead. The same holds for the two boxes below.
    if (const int i = int(app::kPriceLevelLetters.indexOf(f.clas)); i >= 0)
        cmb_clas->setCurrentIndex(i);
    if (const int i = int(app::kTaxTypeLetters.indexOf(f.tax)); i >= 0)
        cmb_tax->setCurrentIndex(i);
    if (const int i = int(app::kCustomerKindLetters.indexOf(f.gubun)); i >= 0)
        cmb_gubun->setCurrentIndex(i);
    ced_won->setValue(f.won);
    ced_safewon->setValue(f.safewon);
    // Only a date in this exact form is shown; an empty or different text puts today in the box,
    // and panelFields then returns today.
    const QDate date = QDate::fromString(f.date, QStringLiteral("yyyy-MM-dd"));
    dte_date->setDate(date.isValid() ? date : today_);
}

// The reverse of showPanelFields. Texts come back as typed, neither trimmed nor cut to their
// column.
QuickCustomerFields TDealManagement_f::panelFields() const
{
    QuickCustomerFields f;
    f.code = edt_code->text();
    f.name = edt_name->text();
    f.nick = edt_nick->text();
    f.daepyo = edt_daepyo->text();
    f.saupcode = med_saupcode->text();
    f.subcode = edt_subcode->text();
    f.uptae = edt_uptae->text();
    f.jongmok = edt_jongmok->text();
    f.cpost = edt_cpost->text();
    f.cadd1 = edt_cadd1->text();
    f.cadd2 = edt_cadd2->text();
    f.tel1 = edt_tel1->text();
    f.tel2 = edt_tel2->text();
    f.fax = edt_fax->text();
    f.cudamdang = edt_cudamdang->text();
    f.handphon = edt_handphon->text();
    f.email = edt_email->text();
    f.cudamdang2 = edt_cudamdang2->text();
    f.handphon2 = edt_handphon2->text();
    f.email2 = edt_email2->text();
    f.memo = edt_memo->text();
    // value() with a default also covers index -1, a box with no choice: the letters are then "A",
    // "I" and "O".
    f.clas = app::kPriceLevelLetters.value(cmb_clas->currentIndex(), QStringLiteral("A"));
    f.tax = app::kTaxTypeLetters.value(cmb_tax->currentIndex(), QStringLiteral("I"));
    f.gubun = app::kCustomerKindLetters.value(cmb_gubun->currentIndex(), QStringLiteral("O"));
    // Taken from the member, because edt_damdang holds only the employee's name.
    f.da_no = da_no;
    f.won = ced_won->value();
    f.safewon = ced_safewon->value();
    f.date = text::dateText(dte_date->date());
    return f;
}

// Reads the customer of cu_no, which the caller has to set first, and fills the panel, da_no,
// LastJan, loadedGubun_ and loaded_ from the one row. The left join keeps a customer without an
// employee in the result, with an empty name.
void TDealManagement_f::LoadCustomerDetail()
{
    QSqlQuery q = db::exec(dm_.FDConnection1,
                           QStringLiteral("select c.*, d.da_code, d.da_name, d.da_hand, d.da_email from customer c"
                                          " left join damdang d on c.cu_da_no = d.da_no where c.cu_no = :no"),
                           {{QStringLiteral(":no"), cu_no}});
    if (!q.next()) {
        // Gone since the list was read: nothing to show, the walk starts from 0.
        const int keep = cu_no;
        ClearCustomerPanel();
        // ClearCustomerPanel has set cu_no to 0; putting the key back keeps the chosen customer
        // chosen although its row could not be read.
        cu_no = keep;
        LastJan = 0;
        return;
    }
    const QSqlRecord r = q.record();
    QuickCustomerFields f;
    f.code = text(r, "cu_code");
    f.name = text(r, "cu_name");
    f.nick = text(r, "cu_nick");
    f.daepyo = text(r, "cu_daepyo");
    f.saupcode = text(r, "cu_saupcode");
    f.subcode = text(r, "cu_subcode");
    f.uptae = text(r, "cu_uptae");
    f.jongmok = text(r, "cu_jongmok");
    f.cpost = text(r, "cu_cpost");
    f.cadd1 = text(r, "cu_cadd1");
    f.cadd2 = text(r, "cu_cadd2");
    f.tel1 = text(r, "cu_tel1");
    f.tel2 = text(r, "cu_tel2");
    f.fax = text(r, "cu_fax");
    f.cudamdang = text(r, "cu_cudamdang");
    f.handphon = text(r, "cu_handphon");
    f.email = text(r, "cu_email");
    f.cudamdang2 = text(r, "cu_cudamdang2");
    f.handphon2 = text(r, "cu_handphon2");
    f.email2 = text(r, "cu_email2");
    f.memo = text(r, "cu_memo");
    f.clas = text(r, "cu_class");
    f.tax = text(r, "cu_tax");
    f.gubun = text(r, "cu_gubun");
    f.da_no = db::asInt(r.value(QStringLiteral("cu_da_no")));
    f.won = db::asDouble(r.value(QStringLiteral("cu_won")));
    f.safewon = db::asDouble(r.value(QStringLiteral("cu_safewon")));
    f.date = text(r, "cu_date");
    da_no = f.da_no;
    // The stored present balance, from which the walk over the deals starts.
    LastJan = db::asDouble(r.value(QStringLiteral("cu_nowwon")));
    loadedGubun_ = f.gubun;
    showPanelFields(f);
    edt_damdang->setText(text(r, "da_name"));
    // Keeps the values as they were read, not as the boxes return them after mask and rounding.
    // updateQuickCustomer gets this copy as the old state next to the typed one.
    loaded_ = f;
}

void TDealManagement_f::setSaveEnabled(bool on)
{
    ac_cu_sav->setEnabled(on);
}

// ---------------------------------------------------------------- the four panel actions

namespace {

// The rights gate; a refusal is shown and ends the action.
bool gate(const app::Tdbmdl_f &dm, QWidget *parent, std::initializer_list<const char *> rights)
{
    // The rights are checked in the order given and the first refusal ends the loop, so at most
    // one box appears. Only UserError is caught; any other exception goes on to the caller.
    try {
        for (const char *r : rights)
            app::CheckPermission(dm, QLatin1String(r));
        return true;
    } catch (const UserError &e) {
        QMessageBox::critical(parent, app::applicationTitle(), e.message());
        return false;
    }
}

} // namespace

// Needs the general customer right and the one for inserting. After that the panel, the deal
// selection and the detail grids are put back first, since clearing the panel later would wipe the
// proposed code.
void TDealManagement_f::ac_cu_newExecute()
{
    if (!gate(dm_, this, {"da_customer", "da_customer_i"}))
        return;
    cuInsEdtCheck = QStringLiteral("i");
    ClearCustomerPanel();
    ResetDealSelection();
    showSummaryOnly();
    const int focused = cuGrid1->currentRecord();
    // The seed has three cases: no value for an empty list, an empty text for a list without a
    // focused row, and otherwise the code of the focused customer.
    std::optional<QString> seed;
    if (cuGrid1->recordCount() > 0)
        seed = focused >= 0 ? cuGrid1->value(focused, QStringLiteral("code")).toString() : QString();
    edt_code->setText(proposeCustomerCode(dm_.FDConnection1, seed, chb_fill->isChecked()));
    setSaveEnabled(true);
    edt_nick->setFocus();
}

// Only sets the mode and enables saving. The boxes are not reloaded, so anything typed before this
// action stays and goes into the save.
void TDealManagement_f::ac_cu_edtExecute()
{
    if (!gate(dm_, this, {"da_customer", "da_customer_e"}))
        return;
    // Nothing loaded: an update would match no row and the list's row would take the typing.
    if (cu_no == 0) {
        information(kQuickNoCustomer);
        return;
    }
    cuInsEdtCheck = QStringLiteral("e");
    setSaveEnabled(true);
    edt_nick->setFocus();
}

// Works in the order name, mode, rights, write, list. A refused right or a write that did not
// succeed returns before the last line, so "저장" stays enabled; success disables it.
void TDealManagement_f::ac_cu_savExecute()
{
    // The name follows the customer's name when left empty, as leaving the box does.
    if (edt_name->text().isEmpty())
        edt_name->setText(edt_nick->text());
    const bool insert = cuInsEdtCheck == QLatin1String("i");
    // Neither the new nor the edit action has run, so there is nothing to write and the button is
    // only switched off.
    if (!insert && cuInsEdtCheck != QLatin1String("e")) {
        setSaveEnabled(false);
        return;
    }
    // The rights are checked again at the moment of writing, with the insert or the edit right
    // according to the mode.
    if (!gate(dm_, this, {"da_customer", insert ? "da_customer_i" : "da_customer_e"}))
        return;
    const QuickCustomerFields now = panelFields();
    const QuickSaveOutcome o = insert ? insertQuickCustomer(dm_.FDConnection1, now)
                                      : updateQuickCustomer(dm_.FDConnection1, cu_no, loaded_, now);
    if (!o.saved()) {
        // The panel keeps what was typed and "저장" stays for another try.
        if (o.status == QuickSaveStatus::Failed)
            failure(o.message);
        else
            information(o.message);
        // focus carries the object name of the box to correct, so it has to match the names given
        // in buildCustomerPanel. A name that isn't found leaves the focus where it is.
        if (!o.focus.isEmpty())
            if (auto *w = findChild<QWidget *>(o.focus))
                w->setFocus();
        return;
    }
    if (insert) {
        // The new key has to be stored before the list is reloaded, because the row is then looked
        // up by it: ki_orderby decides where the new customer lands.
        cu_no = o.cu_no;
        LoadCustomerList();
        cuGrid1->view()->setFocus();
        const int record = cuGrid1->model().findRecord(QStringLiteral("cuno"), cu_no);
        // A negative record means the reloaded list doesn't hold the customer, as can happen when
        // it is limited to one employee's own customers.
        if (record >= 0)
            cuGrid1->focusRecord(record);
        loaded_ = now;
    } else {
        // An edit writes the changed cells into the existing row instead of reading the list
        // again. The row therefore keeps its place even when the code or name it was ordered by
        // has changed.
        const int record = cuGrid1->model().findRecord(QStringLiteral("cuno"), cu_no);
        if (record >= 0) {
            // Each typed text is cut by the rule of its own column before it goes into the cell.
            // The field "name" is the employee's name, as in the list's select, so it comes from
            // edt_damdang and not from edt_name.
            const std::pair<const char *, QString> cells[] = {
                {"code", app::cutCustomerText(QStringLiteral("cu_code"), now.code)},
                {"nick", app::cutCustomerText(QStringLiteral("cu_nick"), now.nick)},
                {"daepyo", app::cutCustomerText(QStringLiteral("cu_daepyo"), now.daepyo)},
                {"tel1", app::cutCustomerText(QStringLiteral("cu_tel1"), now.tel1)},
                {"name", edt_damdang->text()},
                {"tel2", app::cutCustomerText(QStringLiteral("cu_tel2"), now.tel2)},
                {"fax", app::cutCustomerText(QStringLiteral("cu_fax"), now.fax)},
                {"handphone", app::cutCustomerText(QStringLiteral("cu_handphon"), now.handphon)}};
            for (const auto &[field, value] : cells)
                cuGrid1->model().setValue(record, QLatin1String(field), value);
        }
        // The saved values become the old state, so a second save of the same customer is compared
        // with this one and not with the first load.
        loaded_ = now;
        loadedGubun_ = now.gubun;
        // A changed 기초액 moved the present balance and every balance of the walk.
        refreshBalances();
    }
    setSaveEnabled(false);
}

// Cancelling empties the panel and does not bring the customer's values back. cu_no is 0
// afterwards, so "수정" answers with kQuickNoCustomer until a customer is loaded again.
void TDealManagement_f::ac_cu_cncExecute()
{
    ClearCustomerPanel();
    setSaveEnabled(false);
    ac_cu_new->setEnabled(true);
}

// The caller tag has to be set before exec(), which returns only when the picker is closed. The
// choice comes back through this window's PickTarget side, which sets da_no for the next
// panelFields.
void TDealManagement_f::openEmployeePicker()
{
    app::callerTags.EmployeeFindCaller = QStringLiteral("DealManagement");
    app::TEmployeeFind_f picker(dm_, folder_, this);
    picker.exec();
}

void TDealManagement_f::openAddressSearch()
{
    // The address search writes edt_cpost and edt_cadd1 of this window and focuses edt_cadd2.
    app::callerTags.AddressSearchCaller = QStringLiteral("5");
    // Goes through host_, so a host put in by setActionHost receives the call instead of a real
    // window opening.
    host_->openModal(QStringLiteral("Tpost_f"));
}

} // namespace kovantu::ledgers
