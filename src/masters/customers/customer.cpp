/*
 * Runs the customer register: a list on the left, an edit panel on the right and the database work
 * between them. ListCustomers and FindCustomers build a select for fillGrid, which turns its rows
 * into grid cells. Choosing a row leads through rowChosen and LoadCustomer to one field binding
 * that fills the panel, and ac_savExecute takes the values to store from the same binding. `no`,
 * `DaNo`, `BoNO` and InsEdtCheck carry the state between these steps, and pickers write the
 * numbers by name through setFormValue. Other windows open through hooks, which must be set before
 * this window is constructed.
 */
#include "masters/customers/customer.h"

#include "app/amountbox.h"
#include "app/bulklist.h"
#include "app/codeproposal.h"
#include "app/formbinding.h"
#include "masters/customers/customerbulkdelete.h"
#include "masters/customers/customerbulkedit.h"
#include "masters/customers/customerdelete.h"
#include "masters/customers/customerexport.h"
#include "masters/customers/customerrecord.h"
#include "app/dbmdl.h"
#include "access/employeefind.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "app/styles.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "platform/ini/inifile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace kovantu::app {

// One set of hooks is shared by the whole program, created on the first call. The reference can be
// written to, which is how hooks are registered. The window constructor reads them once to enable
// its buttons, so a hook added later leaves the matching button disabled in a window that already
// exists.
CustomerWindowHooks &customerWindowHooks()
{
    static CustomerWindowHooks hooks;
    return hooks;
}

namespace {

// The list's columns: field, caption, width, kind.
enum class Col { Text, Amount, Whole, Hidden, Letter };
// One entry describes a column twice over: gridColumns makes the visible column from it and
// listSources makes the reader that fills it. Both walk the table in the same order, so a cell's
// value and its heading match by position.
struct ListColumn {
    const char *field;
    const char *caption;
    int width;
    Col kind;
};

const std::vector<ListColumn> &listColumns()
{
    // CustomerKind, PriceLevel and TaxType are not columns of the select: listSources computes
    // their words from cu_gubun, cu_class and cu_tax. The Letter entries at the end keep those raw
    // letters, and cu_inout, in the model. A new entry needs a field the select returns or its own
    // branch in listSources; otherwise it shows a fixed zero or blank.
    static const std::vector<ListColumn> cols{
        {"cu_no", "순번", 0, Col::Hidden},
        {"cu_code", "코드", 70, Col::Text},
        {"cu_nick", "거래처명", 140, Col::Text},
        {"cu_tel1", "전화번호1", 100, Col::Text},
        {"cu_nowwon", "잔액", 90, Col::Amount},
        {"CustomerKind", "구분", 60, Col::Text},
        {"da_code", "사원코드", 70, Col::Text},
        {"da_name", "담당사원", 80, Col::Text},
        {"bo_code", "장부코드", 70, Col::Text},
        {"bo_name", "주결제장부", 90, Col::Text},
        {"cu_saupcode", "사업자번호", 100, Col::Text},
        {"cu_subcode", "종사업장번호", 90, Col::Text},
        {"cu_name", "상호", 120, Col::Text},
        {"cu_daepyo", "대표", 70, Col::Text},
        {"cu_cpost", "우편번호", 70, Col::Text},
        {"cu_cadd1", "주소1", 150, Col::Text},
        {"cu_cadd2", "주소2", 120, Col::Text},
        {"cu_uptae", "업태", 80, Col::Text},
        {"cu_jongmok", "종목", 80, Col::Text},
        {"cu_tel2", "전화2", 100, Col::Text},
        {"cu_fax", "Fax", 100, Col::Text},
        {"cu_cudamdang", "담당1", 70, Col::Text},
        {"cu_handphon", "휴대폰1", 100, Col::Text},
        {"cu_email", "e-mail1", 120, Col::Text},
        {"cu_cudamdang2", "담당2", 70, Col::Text},
        {"cu_handphon2", "휴대폰2", 100, Col::Text},
        {"cu_email2", "e-mail2", 120, Col::Text},
        {"PriceLevel", "출고등급", 70, Col::Text},
        {"TaxType", "과세구분", 70, Col::Text},
        {"cu_won", "기초잔액", 90, Col::Amount},
        {"cu_safewon", "적정잔액", 90, Col::Whole},
        {"cu_memo", "메모", 150, Col::Text},
        {"cu_inout", "", 0, Col::Letter},
        {"cu_class", "", 0, Col::Letter},
        {"cu_tax", "", 0, Col::Letter},
        {"cu_gubun", "", 0, Col::Letter},
    };
    return cols;
}

std::vector<grid::GridColumn> gridColumns()
{
    std::vector<grid::GridColumn> out;
    const QStringList grouped{"PriceLevel", "da_name", "TaxType", "CustomerKind"};
    for (const ListColumn &l : listColumns()) {
        grid::GridColumn c;
        c.field = QLatin1String(l.field);
        c.caption = QString::fromUtf8(l.caption);
        c.width = l.width;
        // Amount and Whole look the same in the grid. They differ in listSources, where a Whole
        // value is rounded as it is read, while an Amount keeps its fraction behind the format.
        if (l.kind == Col::Amount || l.kind == Col::Whole) {
            c.kind = grid::ColumnKind::Number;
            c.numberFormat = text::NumberFormat::format_0;
        }
        // These columns are not shown but must stay in the model: rowChosen reads cu_no from it,
        // and the row colouring reads cu_inout and cu_gubun by field name.
        if (l.kind == Col::Hidden || l.kind == Col::Letter) {
            c.visible = false;
            c.hiddenKey = true;
            c.customizable = false;
        }
        c.groupLinked = grouped.contains(c.field);
        if (c.field == QLatin1String("cu_nick")) {
            // The group summary is copied from the footer, so a group counts its own rows the way
            // the footer counts the list. The copy has to follow the footer assignment, here and
            // for the balance sum below.
            c.footer = {grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
            c.group = c.footer;
        } else if (c.field == QLatin1String("cu_nowwon")) {
            c.footer = {grid::SummaryKind::Sum, QStringLiteral("#,##0")};
            c.group = c.footer;
            c.negativeSummaryRed = true;
        }
        out.push_back(c);
    }
    return out;
}

// The left joins keep a customer whose employee or book number matches no row, with the joined
// columns null; an inner join would drop that customer from the list. The text ends before any
// where clause, because listSql and readStored each add their own. As both use it, a list read and
// a single-row read return the same fields, and listSources can serve either.
const char *kSelect =
    "select c.*, d.da_no, d.da_code, d.da_name, d.da_hand, d.da_email, b.bo_no, b.bo_code, b.bo_name "
    "from customer c left join damdang d on c.cu_da_no = d.da_no "
    "left join books b on c.cu_bo_no = b.bo_no";

} // namespace

// The position in this list is what FindCustomers passes to customerSearchColumns, so changing the
// order here changes which columns a search looks in.
QStringList Tcustomer_f::searchModes()
{
    return kCustomerSearchModes;
}

// The order of construction matters: actions come first because the buttons are built on them,
// then the controls, then the binding that stores pointers to those controls, then the layout and
// the connections. No customer is read here; FormShow fills the list.
Tcustomer_f::Tcustomer_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : RegisterWindow(dm, folder, parent)
{
    setObjectName(QStringLiteral("customer_f"));
    setWindowTitle(QStringLiteral("거래처 관리"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setFont(QFont(QStringLiteral("굴림"), 9));

    auto action = [this](const char *name, const char *text, QKeySequence key = {}) {
        return makeAction(name, text, key.isEmpty() ? QList<QKeySequence>{} : QList<QKeySequence>{key});
    };
    ac_new = action("ac_new", "등록", QKeySequence(Qt::Key_F2));
    ac_newcopy = action("ac_newcopy", "복사등록", QKeySequence(Qt::CTRL | Qt::Key_F2));
    ac_edt = action("ac_edt", "수정", QKeySequence(Qt::Key_F8));
    ac_del = action("ac_del", "삭제", QKeySequence(Qt::Key_F9));
    ac_sav = action("ac_sav", "저장", QKeySequence(Qt::Key_F4));
    ac_cnc = action("ac_cnc", "취소", QKeySequence(Qt::Key_F5));
    ac_ext = action("ac_ext", "닫기");
    ac_help = action("ac_help", "Help", QKeySequence(Qt::Key_F1));
    ac_print = action("ac_print", "출력");
    ac_excelscreen = action("ac_excelscreen", "화면");
    ac_excelexport = action("ac_excelexport", "가져오기용");
    ac_excelimport = action("ac_excelimport", "가져오기 ");
    ac_blocname = action("ac_blocname", "일괄 거래처 수정");
    ac_BlockDelete = action("ac_BlockDelete", "일괄 거래처 삭제");
    ac_SettingSave = action("ac_SettingSave", "형식 저장");
    ac_SettingOriginal = action("ac_SettingOriginal", "형식 제거");
    ac_GridExpand = action("ac_GridExpand", "그룹 펼침");
    ac_GridCollapse = action("ac_GridCollapse", "그룹 접기");
    ac_AddrFind = action("ac_AddrFind", "주소");
    ac_DamdangNew = action("ac_DamdangNew", "+");
    ac_DamdangClear = action("ac_DamdangClear", "X");
    ac_BooksNew = action("ac_BooksNew", "+");
    ac_BooksClear = action("ac_BooksClear", "X");

    // ---- title strip
    makeTitle(QStringLiteral("거래처 관리"));
    // The button is built on ac_blocname, so a plain click runs the bulk edit, and only its
    // caption is changed to the general word. The menu set here is moved to a separate arrow
    // button further down.
    btn_manage = actionButton(QStringLiteral("btn_manage"), ac_blocname, this);
    btn_manage->setText(QStringLiteral("관리"));
    auto *manageMenu = new QMenu(btn_manage);
    manageMenu->addAction(ac_blocname);
    manageMenu->addAction(ac_BlockDelete);
    btn_manage->setMenu(manageMenu);
    btn_print = actionButton(QStringLiteral("btn_print"), ac_print, this);
    btn_excel = actionButton(QStringLiteral("btn_excel"), ac_excelscreen, this);
    btn_excel->setText(QStringLiteral("엑셀"));
    auto *excelMenu = new QMenu(btn_excel);
    QMenu *exportMenu = excelMenu->addMenu(QStringLiteral("내보내기"));
    exportMenu->addAction(ac_excelscreen);
    exportMenu->addAction(ac_excelexport);
    excelMenu->addAction(ac_excelimport);
    btn_excel->setMenu(excelMenu);
    btn_ext = actionButton(QStringLiteral("btn_ext"), ac_ext, this);
    auto *title = new QHBoxLayout;
    title->addWidget(lab_title);
    title->addStretch(1);
    for (QPushButton *b : {btn_manage, btn_print, btn_excel, btn_ext})
        title->addWidget(b);

    // ---- search / view / manage strip
    QGroupBox *grpFind = makeSearchBox(searchModes(), [this] { FindCustomers(); }, [this] { ListCustomers(); });
    edt_find->setMinimumWidth(150);
    auto *grpView = new QGroupBox(QStringLiteral("보기"), this);
    rb_in = new QRadioButton(QStringLiteral("거래중"), grpView);
    rb_in->setObjectName(QStringLiteral("rb_in"));
    rb_out = new QRadioButton(QStringLiteral("거래정리"), grpView);
    rb_out->setObjectName(QStringLiteral("rb_out"));
    rb_every = new QRadioButton(QStringLiteral("모두"), grpView);
    rb_every->setObjectName(QStringLiteral("rb_every"));
    rb_in->setChecked(true);
    auto *vl = new QHBoxLayout(grpView);
    for (QRadioButton *r : {rb_in, rb_out, rb_every}) {
        vl->addWidget(r);
        // `clicked` comes from the user, not from setChecked, so FormShow can reset the choice
        // without starting an extra read. It also gives one read per choice, where `toggled` would
        // fire twice: for the button going off and for the one coming on.
        connect(r, &QRadioButton::clicked, this, [this] { ListCustomers(); });
    }
    auto *grpManage = new QGroupBox(QStringLiteral("관리"), this);
    btn_inout = new QPushButton(QStringLiteral("거래/정리"), grpManage);
    btn_inout->setObjectName(QStringLiteral("btn_inout"));
    btn_inout->setAutoDefault(false);
    auto *ml = new QHBoxLayout(grpManage);
    ml->addWidget(btn_inout);
    auto *strip = new QHBoxLayout;
    strip->addWidget(grpFind, 1);
    strip->addWidget(grpView);
    strip->addWidget(grpManage);

    connect(btn_inout, &QPushButton::clicked, this, &Tcustomer_f::ac_inoutExecute);

    // ---- list
    cuGrid1 = makeList(gridColumns(), QStringLiteral("cuGrid1"));
    const GridStyles styles;
    cuGrid1->model().setRowStyle([styles](const grid::GridModel &m, int row) {
        if (m.value(row, QStringLiteral("cu_inout")).toString() == QLatin1String("O"))
            return grid::CellStyle{{}, styles.IOStyle_O.text};
        const QString kind = m.value(row, QStringLiteral("cu_gubun")).toString();
        if (kind == QLatin1String("I"))
            return grid::CellStyle{styles.GridStyle_I.background, {}};
        if (kind == QLatin1String("M"))
            return grid::CellStyle{styles.GridStyle_M.background, {}};
        return grid::CellStyle{styles.GridStyle_O.background, {}};
    });
    // The column index is looked up once, because the function below runs for single cells. A
    // balance of -1 is drawn red, while 0 and above are black.
    const int balanceCol = cuGrid1->columnIndex(QStringLiteral("cu_nowwon"));
    cuGrid1->model().setCellStyle([balanceCol](const grid::GridModel &m, int row, int column) {
        if (column != balanceCol)
            return grid::CellStyle{};
        return grid::CellStyle{{}, m.value(row, column).toDouble() < 0 ? QColor(Qt::red) : QColor(Qt::black)};
    });
    pm_grid = makeListMenu(ac_SettingSave, ac_SettingOriginal, ac_GridExpand, ac_GridCollapse,
                           [this]() -> grid::RegisterLayout & { return listLayout(); });

    // ---- edit panel
    pnl_edit = new QWidget(this);
    pnl_edit->setObjectName(QStringLiteral("pnl_edit"));
    // The input limits are the binding table's (after the controls).
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(pnl_edit);
        e->setObjectName(QLatin1String(name));
        // The filter lets eventFilter see key presses before the box does. Without it, Enter in
        // the employee and book boxes would not open their pickers.
        e->installEventFilter(this);
        return e;
    };
    edt_code = edit("edt_code");
    chb_fill = new QCheckBox(QStringLiteral("채움"), pnl_edit);
    chb_fill->setObjectName(QStringLiteral("chb_fill"));
    chb_fill->setChecked(true); // on whenever the window opens, never stored
    chb_fill->setToolTip(
        QStringLiteral("체크 : 왼쪽 표에서 선택한 거래처 코드의 연속된 코드들 중에 비어 있는 코드를 생성합니다."));
    chb_fill->installEventFilter(this);
    edt_nick = edit("edt_nick");
    edt_name = edit("edt_name");
    edt_daepyo = edit("edt_daepyo");
    med_saupcode = edit("med_saupcode");
    edt_subcode = edit("edt_subcode");
    edt_cpost = edit("edt_cpost");
    edt_cadd1 = edit("edt_cadd1");
    edt_cadd2 = edit("edt_cadd2");
    edt_uptae = edit("edt_uptae");
    edt_jongmok = edit("edt_jongmok");
    edt_cudamdang = edit("edt_cudamdang");
    edt_handphon = edit("edt_handphon");
    edt_email = edit("edt_email");
    edt_cudamdang2 = edit("edt_cudamdang2");
    edt_handphon2 = edit("edt_handphon2");
    edt_email2 = edit("edt_email2");
    edt_tel1 = edit("edt_tel1");
    edt_tel2 = edit("edt_tel2");
    edt_fax = edit("edt_fax");
    dte_date = new QDateEdit(pnl_edit);
    dte_date->setObjectName(QStringLiteral("dte_date"));
    dte_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dte_date->setCalendarPopup(true);
    dte_date->installEventFilter(this);
    edt_damdang = edit("edt_damdang");
    // The box shows a name, but what gets saved is the number in DaNo. Keeping it read-only stops
    // typing from making the two disagree; only the picker, the clear button or a loaded record
    // changes them.
    edt_damdang->setReadOnly(true);
    btn_addr = actionButton(QStringLiteral("btn_addr"), ac_AddrFind, pnl_edit);
    btn_damdang = new QPushButton(QStringLiteral("..."), pnl_edit);
    btn_damdang->setObjectName(QStringLiteral("btn_damdang"));
    btn_damdangclear = actionButton(QStringLiteral("btn_damdangclear"), ac_DamdangClear, pnl_edit);
    btn_damdangnew = actionButton(QStringLiteral("btn_damdangnew"), ac_DamdangNew, pnl_edit);
    auto combo = [this](const char *name, const QStringList &items) {
        auto *c = new QComboBox(pnl_edit);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        c->installEventFilter(this);
        return c;
    };
    cmb_gubun = combo("cmb_gubun", kCustomerKindWords);
    cmb_clas = combo("cmb_clas", {});
    cmb_tax = combo("cmb_tax", kTaxTypeChoiceWords);
    auto amount = [this](const char *name) {
        auto *s = new AmountBox(pnl_edit);
        s->setObjectName(QLatin1String(name));
        s->setAlignment(Qt::AlignRight);
        s->installEventFilter(this);
        return s;
    };
    ced_won = amount("ced_won");
    ced_safewon = amount("ced_safewon");
    lab_note = new QLabel(QStringLiteral("(받을 금액은 [+], 지불할 금액은 [-]로 입력하세요.)\r\n"
                                         "주의 : 기초잔액을 변경하면 현잔액도 변경됨."),
                          pnl_edit);
    lab_note->setObjectName(QStringLiteral("lab_note"));
    lab_note->setStyleSheet(QStringLiteral("color: red"));
    lab_note->setWordWrap(true);
    edt_memo = edit("edt_memo");
    enterSaves_ = edt_memo;
    edt_books = edit("edt_books");
    edt_books->setReadOnly(true);
    btn_books = new QPushButton(QStringLiteral("..."), pnl_edit);
    btn_books->setObjectName(QStringLiteral("btn_books"));
    btn_booksclear = actionButton(QStringLiteral("btn_booksclear"), ac_BooksClear, pnl_edit);
    btn_booksnew = actionButton(QStringLiteral("btn_booksnew"), ac_BooksNew, pnl_edit);
    // The binding takes pointers to the boxes made above, so calling customerBinding any earlier
    // would store pointers that are not set yet. A new bound control has to be created before this
    // line.
    binding_ = customerBinding();
    // The small buttons take no focus, so Tab moves from field to field. With autoDefault off,
    // Enter in a field does not press one of them as the dialog's default button.
    for (QPushButton *b : {btn_damdang, btn_books, btn_addr, btn_damdangclear, btn_damdangnew, btn_booksclear,
                           btn_booksnew}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        if (b != btn_addr)
            b->setFixedWidth(26);
    }

    auto *form = new QGridLayout(pnl_edit);
    form->setContentsMargins(4, 4, 4, 4);
    form->setVerticalSpacing(3);
    int r = 0;
    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), pnl_edit); };
    // `r` is captured by reference, so each call fills the next row. Buttons and check boxes get
    // stretch 0 and other widgets 1: in the employee row the name box takes the spare width, and
    // its three buttons keep their 26 pixels.
    auto rowOf = [&](const char *caption, std::initializer_list<QWidget *> widgets) {
        form->addWidget(label(caption), r, 0);
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        for (QWidget *w : widgets)
            h->addWidget(w, qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w) ? 0 : 1);
        form->addLayout(h, r, 1);
        ++r;
    };
    rowOf("*거래처코드", {edt_code, chb_fill});
    rowOf("*거래처명", {edt_nick});
    rowOf("*상호", {edt_name});
    rowOf("대표자명", {edt_daepyo});
    rowOf("사업자등록번호", {med_saupcode});
    rowOf("종사업장번호", {edt_subcode});
    edt_cpost->setMaximumWidth(70);
    rowOf("사업장소재지", {edt_cpost, btn_addr});
    rowOf("", {edt_cadd1});
    rowOf("", {edt_cadd2});
    rowOf("업태", {edt_uptae});
    rowOf("종목", {edt_jongmok});
    rowOf("담당1", {edt_cudamdang});
    rowOf("휴대폰1", {edt_handphon});
    rowOf("e-mail1", {edt_email});
    rowOf("담당2", {edt_cudamdang2});
    rowOf("휴대폰2", {edt_handphon2});
    rowOf("e-mail2", {edt_email2});
    rowOf("전화번호1", {edt_tel1});
    rowOf("전화번호2", {edt_tel2});
    rowOf("Fax", {edt_fax});
    rowOf("거래시작일", {dte_date});
    rowOf("관리/담당사원", {edt_damdang, btn_damdang, btn_damdangclear, btn_damdangnew});
    rowOf("거래처구분", {cmb_gubun});
    rowOf("출고등급", {cmb_clas});
    rowOf("과세구분", {cmb_tax});
    rowOf("기초잔액", {ced_won});
    rowOf("적정잔액", {ced_safewon});
    // The note spans both columns and so bypasses rowOf. It has to advance `r` itself, or the memo
    // row would land on top of it.
    form->addWidget(lab_note, r++, 0, 1, 2);
    rowOf("메모", {edt_memo});
    rowOf("주결제장부", {edt_books, btn_books, btn_booksclear, btn_booksnew});
    // After the last rowOf, `r` points at an empty row. Giving that row the stretch keeps the form
    // packed at the top when the panel is taller than its fields.
    form->setRowStretch(r, 1);

    // ---- right-hand buttons
    btn_new = actionButton(QStringLiteral("btn_new"), ac_new, this);
    auto *newMenu = new QMenu(btn_new);
    newMenu->addAction(ac_new);
    newMenu->addAction(ac_newcopy);
    btn_new->setMenu(newMenu);
    btn_edt = actionButton(QStringLiteral("btn_edt"), ac_edt, this);
    btn_del = actionButton(QStringLiteral("btn_del"), ac_del, this);
    btn_sav = actionButton(QStringLiteral("btn_sav"), ac_sav, this);
    btn_cnc = actionButton(QStringLiteral("btn_cnc"), ac_cnc, this);
    btn_help = actionButton(QStringLiteral("btn_help"), ac_help, this);
    // A button with a menu opens the menu on a click; the click runs the action instead and
    // the menu opens from its arrow, as the other drop-down buttons do.
    for (QPushButton *b : {btn_new, btn_manage, btn_excel}) {
        // setMenu(nullptr) only detaches the menu. It remains a child of its button, so it is
        // still there to be handed to the arrow.
        QMenu *m = b->menu();
        b->setMenu(nullptr);
        auto *arrow = new QPushButton(b->parentWidget());
        arrow->setObjectName(b->objectName() + QStringLiteral("_menu"));
        arrow->setFixedWidth(18);
        arrow->setAutoDefault(false);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setMenu(m);
        // The property is the only link from a button to its arrow: withArrow and the title strip
        // below fetch the arrow through it to place it in a layout.
        b->setProperty("menuButton", QVariant::fromValue<QObject *>(arrow));
    }
    auto withArrow = [](QPushButton *b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(b, 1);
        h->addWidget(qobject_cast<QPushButton *>(b->property("menuButton").value<QObject *>()));
        return h;
    };
    // the title strip already holds btn_manage and btn_excel; put their arrows beside them
    title->insertWidget(title->indexOf(btn_manage) + 1,
                        qobject_cast<QWidget *>(btn_manage->property("menuButton").value<QObject *>()));
    // The position is looked up afresh because the first insertion has shifted the strip. The
    // strip starts as heading 0, stretch 1, btn_manage 2, btn_print 3, btn_excel 4. With the first
    // arrow at 3, btn_excel moves to 5, and its arrow belongs at 6.
    title->insertWidget(title->indexOf(btn_excel) + 1,
                        qobject_cast<QWidget *>(btn_excel->property("menuButton").value<QObject *>()));
    auto *side = new QVBoxLayout;
    side->addLayout(withArrow(btn_new));
    for (QPushButton *b : {btn_edt, btn_del, btn_sav, btn_cnc, btn_help}) {
        b->setMinimumWidth(80);
        side->addWidget(b);
    }
    side->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scr_edit"));
    scroll->setWidget(pnl_edit);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(340);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(cuGrid1);
    split->addWidget(scroll);
    // Widening the window widens the list; the edit panel keeps the width it has.
    split->setStretchFactor(0, 1);
    split->setSizes({560, 340});
    auto *body = new QHBoxLayout;
    body->addWidget(split, 1);
    body->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addLayout(strip);
    layout->addLayout(body, 1);
    resize(1006, 641);

    // ---- behaviour
    connectWorkActions();
    connect(ac_newcopy, &QAction::triggered, this, &Tcustomer_f::ac_newcopyExecute);
    connect(ac_help, &QAction::triggered, this, [this] { openHelpPage(folder_, QStringLiteral("Use3_1_1"), this); });
    connect(ac_print, &QAction::triggered, this, &Tcustomer_f::runPrint);
    connect(ac_excelscreen, &QAction::triggered, this, &Tcustomer_f::runScreenExport);
    connect(ac_excelexport, &QAction::triggered, this, &Tcustomer_f::runImportExport);
    connect(ac_excelimport, &QAction::triggered, this, [this] {
        if (!gate(QStringLiteral("da_customer_i")))
            return;
        // The hook returns when the import is over, and the click on btn_all then refreshes the
        // list. Without the import right the hook is not reached.
        if (customerWindowHooks().customerImport) {
            customerWindowHooks().customerImport(this);
            btn_all->click();
        }
    });
    connect(ac_blocname, &QAction::triggered, this, [this] {
        if (!gate(QStringLiteral("da_customer_e")))
            return;
        TCustomerNameEdit_f f(dm_, btn_all, this);
        f.exec();
    });
    connect(ac_BlockDelete, &QAction::triggered, this, [this] {
        if (!gate(QStringLiteral("da_customer_e")))
            return;
        TCustomerBlockDelete_f f(dm_, this, folder_.filePath(QStringLiteral("TableConf/CustomerBlockDelete1.ini")));
        // The refresh hangs on the dialog's own signal and not on its closing, so the list behind
        // it follows a deletion while the dialog is still open.
        connect(&f, &TCustomerBlockDelete_f::customersDeleted, btn_all, &QPushButton::click);
        f.exec();
    });
    connect(ac_AddrFind, &QAction::triggered, this, [this] {
        // The tag is set before the hook is called, so that it is in place when the search window
        // opens.
        callerTags.AddressSearchCaller = QStringLiteral("1");
        if (customerWindowHooks().addressSearch)
            customerWindowHooks().addressSearch(this);
    });
    // The employee register is the top administrator's window, as in the menu.
    connect(ac_DamdangNew, &QAction::triggered, this, [this] {
        try {
            // The check reports a refusal by throwing, so its message is shown and the function
            // returns before the hook is reached.
            CheckTopAdministrator(dm_);
        } catch (const UserError &e) {
            QMessageBox::information(this, applicationTitle(), e.message());
            return;
        }
        if (customerWindowHooks().employeeRegister)
            customerWindowHooks().employeeRegister(this);
    });
    connect(ac_DamdangClear, &QAction::triggered, this, [this] {
        // The number and the name must be cleared together. Emptying only the box would leave the
        // old employee number bound to cu_da_no, and the next save would store it. Nothing reaches
        // the database until then.
        DaNo = 0;
        edt_damdang->clear();
    });
    connect(ac_BooksNew, &QAction::triggered, this, [this] {
        if (customerWindowHooks().booksRegister)
            customerWindowHooks().booksRegister(this);
    });
    connect(ac_BooksClear, &QAction::triggered, this, [this] {
        // As with the employee, the number is what is saved, so it goes back to 0 together with
        // the shown name.
        BoNO = 0;
        edt_books->clear();
    });
    connect(btn_damdang, &QPushButton::clicked, this, [this] { openEmployeeFind(); });
    connect(btn_books, &QPushButton::clicked, this, [this] { openBooksFind(); });
    connect(edt_nick, &QLineEdit::editingFinished, this, [this] {
        // The short name is copied only into an empty name box, so a name typed by the user is not
        // overwritten. It saves typing when both are the same, and both are required by
        // ac_savExecute.
        if (edt_name->text().isEmpty())
            edt_name->setText(edt_nick->text());
    });

    // What would open a window that is not part of this installation stays disabled.
    const CustomerWindowHooks &hooks = customerWindowHooks();
    // The hooks are tested once, at construction. The book picker has no action, so its button is
    // disabled directly. Enter in edt_books can still call openBooksFind, which therefore tests
    // the hook again.
    ac_excelimport->setEnabled(bool(hooks.customerImport));
    ac_AddrFind->setEnabled(bool(hooks.addressSearch));
    ac_DamdangNew->setEnabled(bool(hooks.employeeRegister));
    ac_BooksNew->setEnabled(bool(hooks.booksRegister));
    btn_books->setEnabled(bool(hooks.booksFind));

    becomePickWindow(QStringLiteral("Tcustomer_f"));
}

grid::RegisterLayout &Tcustomer_f::listLayout()
{
    return savedLayout(layoutPath());
}

QString Tcustomer_f::layoutPath() const
{
    return folder_.filePath(QStringLiteral("TableConf/Customer1.ini"));
}

grid::Grid &Tcustomer_f::registerList()
{
    return *cuGrid1;
}

// Handed out as a reference, so a caller changes cu_SelLine itself, the same index that rowChosen
// sets.
int &Tcustomer_f::selectedLine()
{
    return cu_SelLine;
}

// Returns the window to its starting state: in-trade filter, insert mode, empty search box,
// cleared and locked panel. The list is read last because listSql takes its filter from the radio
// buttons set here, and the layout is restored before rows arrive.
void Tcustomer_f::FormShow()
{
    setWindowTitle(QStringLiteral("거래처관리"));
    cuGrid1->setContextMenu(pm_grid);
    showListFeatures(*cuGrid1);
    listLayout().restoreOnShow();
    InsEdtCheck = QStringLiteral("i");
    rb_in->setChecked(true);
    // The setting only suggests Latin letters to the input method. It does not restrict what can
    // be typed into the search and name boxes.
    const bool english = dm_.setting(QStringLiteral("ki_cu_language")) == settingwords::English;
    for (QLineEdit *e : {edt_find, edt_nick, edt_name})
        e->setInputMethodHints(english ? Qt::ImhPreferLatin : Qt::ImhNone);
    edt_find->clear();
    // The texts must equal entries of kCustomerSearchModes, as the choice is made by wording.
    // FindCustomers later uses the resulting index and not the text.
    cmb_find->setCurrentText(dm_.setting(QStringLiteral("ki_cu_where")) == settingwords::SearchByCode
                                 ? QStringLiteral("코드로")
                                 : QStringLiteral("거래처명으로"));
    edt_find->setFocus();
    Comp_Enabled_False();
    // Comp_Clear does not touch this box, so the first entry is chosen here. A later clear leaves
    // the tax type as it last stood.
    cmb_tax->setCurrentIndex(0);
    Comp_Clear();
    Res_Work_Btn();
    ListCustomers();
}

// ---------------------------------------------------------------- panel and buttons

void Tcustomer_f::Comp_Clear()
{
    // 0 stands for "none" in these numbers. DaNo and DaOldNo are reset together, because
    // ac_savExecute reads a difference between them as a change of employee.
    no = DaNo = BoNO = DaOldNo = 0;
    binding_.forget();
    OldCode.clear();
    OldNick.clear();
    // findChildren searches all levels, so it also finds the line edits inside the date and amount
    // boxes. The parent test passes over those: clearing them would blank the editors' text behind
    // the boxes' backs, and their values are reset properly below.
    for (QLineEdit *e : pnl_edit->findChildren<QLineEdit *>())
        if (e->parent() == pnl_edit)
            e->clear();
    dte_date->setDate(QDate::currentDate());
    ced_won->setValue(0);
    ced_safewon->setValue(0);
    cmb_clas->clear();
    // The names are filled in again on each clear, so a renamed price level shows up. Their order
    // has to match kPriceLevelLetters, because the binding pairs entry and letter by index:
    // ki_price_c is entry 2 and stands for the letter at index 2.
    for (const char *c : {"ki_price_a", "ki_price_b", "ki_price_c", "ki_price_d", "ki_price_e", "ki_price_f"})
        cmb_clas->addItem(dm_.setting(QLatin1String(c)));
    cmb_clas->setCurrentIndex(0);
    cmb_gubun->setCurrentIndex(0);
}

// ---------------------------------------------------------------- the list

QString Tcustomer_f::listSql() const
{
    // The test that is always true lets each filter below start with "and", whichever of them
    // apply. With rb_every checked neither cu_inout test is added.
    QString sql = QString::fromLatin1(kSelect) + QStringLiteral(" where 1 = 1");
    if (rb_in->isChecked())
        sql += QStringLiteral(" and c.cu_inout = 'I'");
    else if (rb_out->isChecked())
        sql += QStringLiteral(" and c.cu_inout = 'O'");
    // An employee whose da_view is "N" sees only customers assigned to them. The text just holds
    // the placeholder :me; fillGrid binds it, so the result of this method has to be run through
    // fillGrid. Searches start from the same text and keep the restriction.
    if (dm_.employee(QStringLiteral("da_view")) == QLatin1String("N"))
        sql += QStringLiteral(" and c.cu_da_no = :me");
    return sql;
}

void Tcustomer_f::ListCustomers()
{
    fillGrid(listSql(), {});
}

void Tcustomer_f::FindCustomers()
{
    QStringList tests;
    // One test is made per searched column, and one bound text serves them. The parentheses around
    // the joined tests matter: "and" binds tighter than "or", so without them a match in the
    // second column would ignore the in-trade filter and the employee restriction.
    for (const QString &c : customerSearchColumns(cmb_find->currentIndex()))
        tests << c + QStringLiteral(" containing :text");
    fillGrid(listSql() + QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + QLatin1Char(')'),
             {{QStringLiteral("text"), edt_find->text()}});
}

namespace {

// The names of the price levels A to F, read once a list.
QStringList priceLevelNames(const Tdbmdl_f &dm)
{
    const Settings settings(dm.InfoData1);
    QStringList names;
    for (const QString &letter : kPriceLevelLetters)
        names << settings.priceLevelName(letter);
    return names;
}

// The list's columns. The select takes every customer column, so they are looked up by name,
// once a read.
std::vector<grid::ReadColumn> listSources(const db::RowSet &rows, const QStringList &levelNames)
{
    using Rows = db::RowSet;
    // Readers are added in the order of listColumns(), one per entry, because a cell finds its
    // grid column by position. Skipping an entry would shift the values after it.
    std::vector<grid::ReadColumn> out;
    for (const ListColumn &l : listColumns()) {
        const QLatin1String f(l.field);
        // The three word columns are tested before the general look-up, since the select has no
        // columns of these names. Left to the look-up they would end in the missing-column branch
        // and stay blank.
        if (f == QLatin1String("CustomerKind")) {
            const int at = rows.columnIndex(u"cu_gubun");
            out.push_back({-1, [at](const Rows &s, int r) { return QVariant(customerKindWord(s.string(r, at))); }});
        } else if (f == QLatin1String("TaxType")) {
            const int at = rows.columnIndex(u"cu_tax");
            out.push_back({-1, [at](const Rows &s, int r) { return QVariant(taxTypeListWord(s.string(r, at))); }});
        } else if (f == QLatin1String("PriceLevel")) {
            const int at = rows.columnIndex(u"cu_class");
            // The letter's index picks the name: the letter at index 2 gives the third name. An
            // unknown letter gives index -1, for which QStringList::value returns an empty string
            // instead of reading out of range. The names are copied into the function, so it does
            // not depend on the caller's list.
            out.push_back({-1, [at, levelNames](const Rows &s, int r) {
                               return QVariant(levelNames.value(kPriceLevelLetters.indexOf(s.text(r, at))));
                           }});
        } else if (const int at = rows.columnIndex(f); at < 0) {
            // A field the row set lacks gets a constant instead of an error. The constant has the
            // type its kind would have when read, 0.0 for amounts, 0 for the hidden number and an
            // empty text otherwise, so the column keeps one type.
            const QVariant none = l.kind == Col::Amount || l.kind == Col::Whole ? QVariant(0.0)
                                : l.kind == Col::Hidden                     ? QVariant(0)
                                                                            : QVariant(QString());
            out.push_back({-1, [none](const Rows &, int) { return none; }});
        } else if (l.kind == Col::Amount) {
            out.push_back({-1, [at](const Rows &s, int r) { return QVariant(s.real(r, at)); }});
        } else if (l.kind == Col::Whole) {
            // Rounding happens on the value, not just on its display: 1234.5 is held as 1235. It
            // goes back to double so that the grid gets the same type as for an Amount column.
            out.push_back({-1, [at](const Rows &s, int r) { return QVariant(double(qRound64(s.real(r, at)))); }});
        } else if (l.kind == Col::Hidden) {
            out.push_back({-1, [at](const Rows &s, int r) { return QVariant(int(s.integer(r, at))); }});
        } else {
            out.push_back({-1, [at](const Rows &s, int r) { return QVariant(s.string(r, at)); }});
        }
    }
    return out;
}

} // namespace

void Tcustomer_f::fillGrid(const QString &sql, const db::Params &params)
{
    db::Params p = params;
    // The restriction's parameter is added only when the text contains its placeholder, so that an
    // unrestricted select is not given a value it has no place for.
    if (sql.contains(QLatin1String(":me")))
        p.emplace_back(QStringLiteral("me"), dm_.EmployeeData1.integer(QStringLiteral("da_no")));
    const QStringList levelNames = priceLevelNames(dm_);
    // The order clause is appended last, so the select passed in has to end with its where part.
    // The level names are read before the rows, which spares a settings look-up per row.
    fillListFrom(sql + customerListOrder(Settings(dm_.InfoData1)), p,
                 [&levelNames](const db::RowSet &rows) { return listSources(rows, levelNames); },
                 kCustomerListReadFailed);
}

void Tcustomer_f::rowChosen(int record)
{
    // A negative index means that no row is chosen; the panel and its numbers then stay as they
    // are.
    if (record < 0)
        return;
    cu_SelLine = record;
    // `no` must be set before LoadCustomer, which reads the record by it. The panel is filled from
    // the database and not from the grid, so it shows the customer as stored now even if the list
    // is older. `code` keeps the code of the chosen row, and ac_savExecute compares with it to see
    // whether the code was changed.
    no = cuGrid1->value(record, QStringLiteral("cu_no")).toInt();
    code = cuGrid1->value(record, QStringLiteral("cu_code")).toString();
    LoadCustomer();
    Comp_Enabled_False();
    Sel_Work_Btn();
}

FormBinding Tcustomer_f::customerBinding()
{
    // The column name and its input limit come from the same literal, so a box cannot be given the
    // width of another column.
    auto text = [](QLineEdit *box, const char *column) {
        return FieldBinding::text(box, QLatin1String(column), customerColumnWidth(QLatin1String(column)));
    };
    // Loading cu_da_no sets DaNo and DaOldNo to the same number, so a later difference can only be
    // a change made in the window, and ac_savExecute then asks about it. cu_inout and cu_nowwon
    // are left out on purpose of the table's use: saving the panel does not write the in-trade
    // flag, which ac_inoutExecute changes on its own. The functions capture `this`, so the binding
    // must not outlive the window.
    return FormBinding({
        text(edt_code, "cu_code"),
        text(edt_name, "cu_name"),
        text(edt_nick, "cu_nick"),
        FieldBinding::value(
            QStringLiteral("cu_da_no"), [this] { return QVariant(DaNo); },
            [this](const QVariant &v) { DaNo = DaOldNo = db::asInt(v); }),
        FieldBinding::value(
            QStringLiteral("cu_bo_no"), [this] { return QVariant(BoNO); },
            [this](const QVariant &v) { BoNO = db::asInt(v); }),
        text(edt_daepyo, "cu_daepyo"),
        text(med_saupcode, "cu_saupcode"),
        text(edt_subcode, "cu_subcode"),
        text(edt_uptae, "cu_uptae"),
        text(edt_jongmok, "cu_jongmok"),
        text(edt_cpost, "cu_cpost"),
        text(edt_cadd1, "cu_cadd1"),
        text(edt_cadd2, "cu_cadd2"),
        text(edt_tel1, "cu_tel1"),
        text(edt_tel2, "cu_tel2"),
        text(edt_fax, "cu_fax"),
        text(edt_cudamdang, "cu_cudamdang"),
        text(edt_handphon, "cu_handphon"),
        text(edt_email, "cu_email"),
        text(edt_cudamdang2, "cu_cudamdang2"),
        text(edt_handphon2, "cu_handphon2"),
        text(edt_email2, "cu_email2"),
        FieldBinding::choice(cmb_clas, QStringLiteral("cu_class"), kPriceLevelLetters),
        FieldBinding::choice(cmb_tax, QStringLiteral("cu_tax"), kTaxTypeLetters),
        FieldBinding::choice(cmb_gubun, QStringLiteral("cu_gubun"), kCustomerKindLetters),
        FieldBinding::number(ced_won, QStringLiteral("cu_won")),
        FieldBinding::number(ced_safewon, QStringLiteral("cu_safewon")),
        FieldBinding::date(dte_date, QStringLiteral("cu_date")),
        text(edt_memo, "cu_memo"),
    });
}

std::optional<QSqlRecord> Tcustomer_f::readStored()
{
    // The read goes by number alone, without the list's filters, so a customer is found even when
    // a changed flag or search would keep it off the list. An empty result means the row is gone,
    // which callers must tell apart from a database error, as that arrives as an exception.
    QSqlQuery q = db::exec(dm_.FDConnection1, QString::fromLatin1(kSelect) + QStringLiteral(" where c.cu_no = :no"),
                           {{QStringLiteral("no"), no}});
    if (!q.next())
        return std::nullopt;
    return q.record();
}

void Tcustomer_f::showStored(const QSqlRecord &rec)
{
    // loadedNo_ and loadedInout_ describe the record really on display. ac_inoutExecute relies on
    // this pair and not on `no`, which setFormValue can change without loading anything.
    loadedNo_ = no;
    loadedInout_ = db::asText(rec.value(QStringLiteral("cu_inout")));
    binding_.load(rec);
    // The old code and name come from the record itself, so that the save can tell whether either
    // was changed since loading.
    OldCode = db::asText(rec.value(QStringLiteral("cu_code")));
    OldNick = db::asText(rec.value(QStringLiteral("cu_nick")));
    auto text = [&rec](const char *field) { return db::asText(rec.value(QLatin1String(field))); };
    // When the join found no employee, da_code is null and reads as empty, so the box stays blank.
    // The book box works the same way.
    edt_damdang->setText(text("da_code").isEmpty() ? QString() : text("da_name"));
    edt_books->setText(text("bo_code").isEmpty() ? QString() : text("bo_name"));
}

void Tcustomer_f::LoadCustomer()
{
    // When no record comes back, showStored is skipped and the panel keeps its earlier contents.
    if (const std::optional<QSqlRecord> rec = readStoredOrShow(kCustomerReadFailed))
        showStored(*rec);
}

// ---------------------------------------------------------------- new, copy, edit, cancel

void Tcustomer_f::startNew(bool clear)
{
    if (!gate(QStringLiteral("da_customer_i")))
        return;
    InsEdtCheck = QStringLiteral("i");
    Comp_Enabled_True();
    // Only a plain new customer starts from an empty panel; the copy keeps the shown values,
    // including the employee and book numbers. The clear has to come before proposeCode, as it
    // would otherwise wipe the proposed code. In both cases the copied or cleared panel gets a
    // code of its own.
    if (clear)
        Comp_Clear();
    Ins_Work_Btn();
    proposeCode(kCustomerCodes, QStringLiteral("cu_code"), edt_code, chb_fill->isChecked(), kCustomerCodesReadFailed);
    edt_nick->setFocus();
}

void Tcustomer_f::ac_newExecute() { startNew(true); }
void Tcustomer_f::ac_newcopyExecute() { startNew(false); }

void Tcustomer_f::ac_edtExecute()
{
    if (!gate(QStringLiteral("da_customer_e")))
        return;
    // This letter decides what a later save does: "e" updates the customer in `no`, "i" inserts a
    // new one. The right is checked first, so a refused user leaves the mode and the buttons
    // unchanged.
    InsEdtCheck = QStringLiteral("e");
    Comp_Enabled_True();
    Edt_Work_Btn();
    edt_nick->setFocus();
}

// ---------------------------------------------------------------- save

void Tcustomer_f::ac_savExecute()
{
    // An amount box still being typed in (F4) takes its text now; emptied it holds 0.
    ced_won->interpretText();
    ced_safewon->interpretText();
    // The required boxes are tested before rights and database are consulted, so an incomplete
    // form costs no read.
    if (edt_code->text().isEmpty() || edt_name->text().isEmpty() || edt_nick->text().isEmpty()) {
        QMessageBox::information(this, applicationTitle(), kCustomerRequired);
        edt_nick->setFocus();
        return;
    }
    const bool insert = InsEdtCheck == QLatin1String("i");
    // The right needed depends on the mode: inserting asks for da_customer_i, updating for
    // da_customer_e.
    if (!gate(insert ? QStringLiteral("da_customer_i") : QStringLiteral("da_customer_e")))
        return;
    if (!panelSaveable(binding_, insert))
        return;
    db::Database &db = dm_.FDConnection1;
    // Code and nick as they will be stored: every check compares those.
    const QString newCode = binding_.value(QStringLiteral("cu_code")).toString();
    const QString newNick = binding_.value(QStringLiteral("cu_nick")).toString();
    try {
        // For an update the code is looked up only if it was changed, because the customer's own
        // row would otherwise count as a duplicate. Correcting just the telephone number leaves
        // newCode equal to `code` and skips the query. A new customer's code is looked up in any
        // case.
        if ((insert || newCode != code) && isCustomerCodeTaken(db, newCode)) {
            QMessageBox::information(this, applicationTitle(), kCustomerDuplicateCode);
            edt_code->setFocus();
            return;
        }
    } catch (const db::DbError &) {
        QMessageBox::warning(this, applicationTitle(), kCustomerSaveFailed);
        return;
    }

    // The questions come before the transaction: an update conflict runs the transaction again,
    // and the user answers once.
    CustomerCopyRewrite names, employee;
    if (!insert) {
        // The question appears only if the code or the name differs from the loaded record.
        // Answering No leaves `names` empty, and the save below then changes the customer but not
        // the copies in existing deals.
        if ((newCode != OldCode || newNick != OldNick)
            && QMessageBox::question(
                   this, applicationTitle(),
                   QStringLiteral("거래처코드 또는 거래처명을 변경하였습니다.\r이미 입력 완료된 거래(매입, 매출, "
                                  "수금, 지불...)도 변경한 거래처코드와 거래처명으로 동기화하겠습니까?\r\r기존 "
                                  "거래를 모두 동기화하려면 \"Yes\"를 기존 거래는 그대로 두려면 \"No\"를 "
                                  "클릭하세요."),
                   QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes) {
            names.code = newCode;
            names.nick = newNick;
        }
        // The employee is asked about separately and kept in a second rewrite, so the user can
        // carry over a new name to old deals without moving them to the new employee, or the other
        // way round.
        if (DaNo != DaOldNo
            && QMessageBox::question(
                   this, applicationTitle(),
                   QStringLiteral("담당사원을 변경하였습니다.\r이미 입력 완료된 거래(매입, 매출, 수금, "
                                  "지불...)도 변경한 담당사원으로 동기화하겠습니까?\r\r기존 거래를 모두 "
                                  "동기화하려면 \"Yes\"를 기존 거래는 그대로 두려면 \"No\"를 클릭하세요."),
                   QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes)
            employee.employee = DaNo;
    }

    saveRecord(
        insert, no,
        [&] {
            // An insert writes the full set of panel values and returns what insertCustomer gives
            // back. An update passes on only the changed columns and returns 0, since its number
            // is already in `no`.
            if (insert)
                return insertCustomer(db, binding_.values());
            // The customer row and the copies are changed inside the same function, so they belong
            // to one transaction: a failed rewrite does not leave the new name in the customer
            // alone.
            updateCustomer(db, no, binding_.changes());
            // One gauge per rewrite: a step per table for code and nick; the employee's look-up
            // and then a step per table for the employee.
            if (!names.isEmpty()) {
                // The gauge is created inside the function, so a repeated run starts with a fresh
                // one instead of stepping past the end.
                GaugeScope gauge(3, this);
                rewriteCustomerCopies(db, no, names, [&gauge] { gauge.step(); });
            }
            if (!employee.isEmpty()) {
                // One look-up plus three tables makes 4, against 3 for code and name. If
                // rewriteCustomerCopies gains a table, both counts have to grow with it, or the
                // gauge will end early.
                GaugeScope gauge(4, this);
                rewriteCustomerCopies(db, no, employee, [&gauge] { gauge.step(); });
            }
            return 0;
        },
        warnSaveFailed(kCustomerSaveFailed));
}

void Tcustomer_f::refreshShownRow(bool appended)
{
    // The saved customer is read back instead of being copied from the panel, which also brings
    // the joined names and the current balance. If the row cannot be read, the panel and the list
    // are left as they are.
    const std::optional<QSqlRecord> rec = readStoredOrShow(kCustomerRereadFailed);
    if (!rec)
        return;
    showStored(*rec);
    const QStringList levelNames = priceLevelNames(dm_);
    // Uses the same readers as a full listing, so the refreshed row has the same words, rounding
    // and defaults as its neighbours.
    const grid::Record row =
        listRow([&levelNames](const db::RowSet &rows) { return listSources(rows, levelNames); }, *rec);
    // showStored has just put the stored code into OldCode. Copying it to `code` makes the next
    // save compare with the new code; with the old one, the customer's own code would be looked up
    // and reported as taken.
    if (placeShownRow(row, appended))
        code = OldCode;
}

// ---------------------------------------------------------------- delete and in-trade flag

void Tcustomer_f::ac_delExecute()
{
    if (!gate(QStringLiteral("da_customer_e")))
        return;
    db::Database &db = dm_.FDConnection1;
    bool hasDeals = false;
    try {
        // The answer chooses between two ways of deleting: a customer with deals goes to a dialog
        // of its own, one without is removed after a simple confirmation. If the check fails, the
        // method stops, because a failed read must not be taken for "no deals".
        hasDeals = customerHasDeals(db, no);
    } catch (const db::DbError &e) {
        showReadFailure(this, kCustomerDealsReadFailed, e);
        return;
    }
    if (hasDeals) {
        TCustomerDeleteMSG_f dialog(db, no, this);
        // afterDelete hangs on the dialog's signal, so leaving the dialog without deleting does
        // not trigger it.
        connect(&dialog, &TCustomerDeleteMSG_f::customerDeleted, this, [this] { afterDelete(); });
        dialog.exec();
        return;
    }
    if (confirmDelete([&] { deleteCustomerRow(db, no); }, kCustomerDeleteFailed))
        afterDelete();
}

void Tcustomer_f::ac_inoutExecute()
{
    if (!gate(QStringLiteral("da_customer_e")))
        return;
    // A record must have been loaded before its flag can be switched; 0 or less means that none
    // was.
    if (loadedNo_ <= 0) {
        QMessageBox::information(this, applicationTitle(), kCustomerNoneChosen);
        return;
    }
    QString question, next;
    // The question states the present flag and `next` takes the opposite one. Any other letter has
    // no opposite, so the method returns without asking.
    if (loadedInout_ == QLatin1String("O")) {
        question = QStringLiteral("거래정리처 입니다.\n거래중으로 분류 시키겠습니까?");
        next = QStringLiteral("I");
    } else if (loadedInout_ == QLatin1String("I")) {
        question = QStringLiteral("거래중 입니다.\n거래정리처로 분류 시키겠습니까?");
        next = QStringLiteral("O");
    } else {
        return;
    }
    if (QMessageBox::question(this, applicationTitle(), question, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    db::Database &db = dm_.FDConnection1;
    try {
        // Only while it still holds what the window showed: a toggle by another computer
        // meanwhile is not turned back.
        db::withTransaction(db, [&] {
            db::updateChangedColumns(db, QStringLiteral("customer"), QStringLiteral("cu_no"), loadedNo_,
                                     {{QStringLiteral("cu_inout"), loadedInout_, next}});
        });
        // Reached only when the transaction ended without an exception, so after a failure
        // loadedInout_ still holds the value the window had shown.
        loadedInout_ = next;
    } catch (const db::StaleRecord &stale) {
        QMessageBox::information(this, applicationTitle(),
                                 stale.deleted() ? kRecordDeletedElsewhere : kRecordChangedElsewhere);
    } catch (const db::DbError &) {
        QMessageBox::warning(this, applicationTitle(), kCustomerToggleFailed);
    }
    // The list is read again after a failure too, so a change made on another computer becomes
    // visible. After a successful switch the customer drops out of a list filtered to the other
    // state.
    ListCustomers();
}

// ---------------------------------------------------------------- pickers, exports

void Tcustomer_f::openEmployeeFind(const QString &typed)
{
    // The tag is set before the picker is created, so the picker knows which window it serves.
    // exec() returns no choice that is used here; a picked employee arrives through setFormValue.
    callerTags.EmployeeFindCaller = QStringLiteral("customer");
    TEmployeeFind_f picker(dm_, folder_, this);
    picker.edt_find->setText(typed);
    picker.exec();
}

void Tcustomer_f::openBooksFind(const QString &typed)
{
    callerTags.BooksFindCaller = QStringLiteral("customer");
    // Without a hook the call does nothing, which matters for Enter in edt_books, as that path
    // does not pass through the disabled button.
    if (customerWindowHooks().booksFind)
        customerWindowHooks().booksFind(this, typed);
}

void Tcustomer_f::runPrint()
{
    // One right, da_customer_p, covers printing and both exports. Here and in runScreenExport it
    // is passed along by name, while runImportExport checks it itself.
    printList(QStringLiteral("da_customer_p"), QStringLiteral("거래처 LIST"));
}

void Tcustomer_f::runScreenExport()
{
    exportScreen(QStringLiteral("da_customer_p"), QStringLiteral("거래처 관리"));
}

void Tcustomer_f::runImportExport()
{
    if (!gate(QStringLiteral("da_customer_p")))
        return;
    CustomerImportRows rows;
    {
        // The gauge is sized by the rows that pass the grid's filter, the same grid the export
        // reads. The inner block ends its life before the file is asked for, so it does not stay
        // up behind that dialog.
        GaugeScope gauge(int(cuGrid1->filteredRecords().size()), this);
        rows = customerImportRows(*cuGrid1, [&gauge](int) { gauge.step(); });
    }
    saveImportWorkbook(QStringLiteral("거래처 관리"), [&rows](const QString &path, QString *error) {
        return writeCustomerImportWorkbook(path, rows, error);
    });
}

// ---------------------------------------------------------------- what the pickers write

void Tcustomer_f::setFormValue(const QString &name, const QVariant &value)
{
    // Names are compared exactly, and one not listed is ignored without an error. Setting DaNo
    // leaves DaOldNo alone, which is how the save notices that a picker chose another employee.
    if (name == QLatin1String("DaNo"))
        DaNo = value.toInt();
    else if (name == QLatin1String("BoNO"))
        BoNO = value.toInt();
    else if (name == QLatin1String("no"))
        no = value.toInt();
}

void Tcustomer_f::callMethod(const QString &name)
{
    callRegisterMethod(name);
}

bool Tcustomer_f::eventFilter(QObject *watched, QEvent *event)
{
    // The employee and book boxes open their pickers on Enter.
    if (isEnterPress(event)) {
        // The text in the box becomes the picker's starting search. Returning true uses up the key
        // press, so the base class does not also act on the Enter; other keys and boxes go on to
        // it.
        if (watched == edt_damdang) {
            openEmployeeFind(edt_damdang->text());
            return true;
        }
        if (watched == edt_books) {
            openBooksFind(edt_books->text());
            return true;
        }
    }
    return RegisterWindow::eventFilter(watched, event);
}

} // namespace kovantu::app
