/*
 * Runs the cash-book window: a searchable list of books with a panel for editing one of them, and
 * beside it the chosen book's entries for a period with a small table of totals. Choosing a book
 * sets bo_no, which WriteContentsToGrid uses to read entries, balances and totals; writing or
 * deleting an entry leads to showWritten, which repeats that read and copies the last balance into
 * the books list. bo2_SelLine and SelectNO together mark the entry that edit and delete act on,
 * and a successful reload resets both. InputCheck decides whether saving the panel inserts or
 * updates, with loaded_ holding the values an update is compared against.
 */
#include "cashbook/expensemanagement.h"

#include "app/amountbox.h"
#include "app/codeproposal.h"
#include "app/datehelpers.h"
#include "app/daterange.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/registerwindow.h"
#include "app/settings.h"
#include "app/styles.h"
#include "app/windowread.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/text/cp949.h"
#include "platform/text/numberformat.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <optional>

namespace kovantu::app {

namespace {

// Builds a grid column from the four settings that differ between the grids here; a column is
// plain text unless a kind is given.
grid::GridColumn column(const QString &field, const QString &caption, int width,
                        grid::ColumnKind kind = grid::ColumnKind::Text)
{
    grid::GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    return c;
}

// A column that carries data for the code rather than the user: keys and flags such as B_NO,
// E_SKEY and E_ENABLE are read back from the row through it. It is also marked not customizable,
// in keeping with its being hidden.
grid::GridColumn hiddenColumn(const QString &field, const QString &caption)
{
    grid::GridColumn c = column(field, caption, 0);
    c.visible = false;
    c.hiddenKey = true;
    c.customizable = false;
    return c;
}

// Books grid fields.
const QString B_NO = QStringLiteral("NO"), B_CODE = QStringLiteral("CODE"), B_NAME = QStringLiteral("NAME"),
              B_TYPE = QStringLiteral("TYPE"), B_PRBALANCE = QStringLiteral("PRBALANCE"),
              B_MEMO = QStringLiteral("MEMO");
// Entries grid fields.
const QString E_NO = QStringLiteral("no"), E_DATE = QStringLiteral("date"), E_ACOUNT = QStringLiteral("acount"),
              E_MEMO = QStringLiteral("memo"), E_LINK = QStringLiteral("link"), E_INCOME = QStringLiteral("income"),
              E_EXPENSE = QStringLiteral("expense"), E_BALANCE = QStringLiteral("balance"),
              E_KIND = QStringLiteral("gbcodefirst"), E_WRITENO = QStringLiteral("writeno"),
              E_SKEY = QStringLiteral("skey"), E_ENABLE = QStringLiteral("enable");

const QColor kBlue(0, 0, 255);

void inform(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QStringLiteral("확인"), text);
}

} // namespace

// The widgets must exist before anything else here touches them, so buildUi comes first. The books
// are listed without choosing one, which leaves bo_no at 0 and the entries empty until the user
// picks a book.
TExpenseManagement_f::TExpenseManagement_f(Tdbmdl_f &dm, const ProgramFolder &folder, const QDate &today,
                                           Tmain_f *main, QWidget *parent)
    : QWidget(parent), dm_(dm), folder_(folder), today_(today), main_(main)
{
    setObjectName(QStringLiteral("TExpenseManagement_f"));
    setWindowTitle(QStringLiteral("입출금 장부"));
    buildUi();

    edt_find->clear();
    cmb_find->setCurrentIndex(0);
    startdate->setDate(Month6start(today_));
    enddate->setDate(today_);
    LoadBooks(false, false);
    bo_SelLine = -1;
    bo2_SelLine = -1;
    SelectNO = 0;
    // Besides emptying the panel this gives the totals grid its two rows, which SumScreenRows
    // needs before it will write a sum.
    ClearBookPanel();
    // The folder and file names must match those passed to layoutMenu, which saves and removes the
    // same files. Restoring happens here and nowhere else in the window, so a saved or removed
    // layout shows at the next opening.
    for (auto [g, file] : {std::pair{boGrid1, "ExpenseManagement1.ini"}, std::pair{boGrid2, "ExpenseManagement2.ini"}})
        g->restoreLayout(folder_.filePath(QStringLiteral("TableConf/") + QLatin1String(file)));
    edt_find->setFocus();
}

// Creates the actions first, then the widgets that use them, and connects the signals last, when
// both ends exist. Object names are part of the wiring: some buttons are later looked up by name
// and the help actions' names serve as page names.
void TExpenseManagement_f::buildUi()
{
    auto makeAction = [this](const char *name, const QString &caption, const QKeySequence &key, const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Limits a key to the time when focus is inside this window, so F4 or F8 here does not
            // compete with the same key in another open window.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        a->setToolTip(hint);
        // A shortcut works only once its action belongs to a widget, so the action is added to the
        // window as well as shown on a button.
        addAction(a);
        return a;
    };
    ac_suip = makeAction("ac_suip", QStringLiteral("수입"), Qt::Key_F4, QStringLiteral("수입 전표 작성."));
    ac_jichul = makeAction("ac_jichul", QStringLiteral("지출"), Qt::Key_F6, QStringLiteral("지출 전표 작성."));
    ac_edt = makeAction("ac_edt", QStringLiteral("수정"), Qt::Key_F8,
                        QStringLiteral("선택한 전표를 수정 가능한 화면에 띄우기."));
    ac_del = makeAction("ac_del", QStringLiteral("삭제"), Qt::Key_F9, QStringLiteral("선택한 전표를 삭제."));
    ac_print = makeAction("ac_print", QStringLiteral("출력"), {}, QStringLiteral("금전출납장을 출력합니다."));
    ac_excel = makeAction("ac_excel", QStringLiteral("엑셀"), {},
                          QStringLiteral("금전출납장을 엑셀 파일로 내보내기 합니다."));
    ac_ext = makeAction("ac_ext", QStringLiteral("닫기"), Qt::Key_Escape, QStringLiteral("금전출납장을 닫습니다."));
    ac_findpanel = makeAction("ac_findpanel", QStringLiteral("검색"), {},
                              QStringLiteral("표 내부 검색.(적요 등을 검색하기 편리합니다.)"));
    ac_bo_new = makeAction("ac_bo_new", {}, {}, QStringLiteral("신규"));
    ac_bo_edt = makeAction("ac_bo_edt", {}, {}, QStringLiteral("수정"));
    ac_bo_sav = makeAction("ac_bo_sav", {}, {}, QStringLiteral("저장"));
    ac_bo_cnc = makeAction("ac_bo_cnc", {}, {}, QStringLiteral("취소"));
    ac_bo_new->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    ac_bo_edt->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ac_bo_sav->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ac_bo_cnc->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    Use10_1_2 = makeAction("Use10_1_2", QStringLiteral("수입 입력"), Qt::Key_F1, {});
    Use10_1_3 = makeAction("Use10_1_3", QStringLiteral("지출 입력"), {}, {});
    Use10_1_4 = makeAction("Use10_1_4", QStringLiteral("금전이체 하기"), {}, {});
    // The action's object name is the help page to open. It is copied into the handler, so the
    // three actions share one loop yet open different pages.
    for (QAction *a : {Use10_1_2, Use10_1_3, Use10_1_4})
        connect(a, &QAction::triggered, this, [this, page = a->objectName()] { openHelpPage(folder_, page, this); });

    auto *outer = new QVBoxLayout(this);
    auto *toolbar = new QHBoxLayout;
    // Derives the button's name from the action's, so ac_jichul gives btn_jichul, the name
    // bookChosen looks up to move the focus.
    for (QAction *a : {ac_suip, ac_jichul, ac_edt, ac_del, ac_print, ac_excel, ac_ext})
        toolbar->addWidget(actionButton(a->objectName().replace(QStringLiteral("ac_"), QStringLiteral("btn_")), a, this));
    btn_help = new QToolButton(this);
    btn_help->setObjectName(QStringLiteral("btn_help"));
    btn_help->setText(QStringLiteral("Help"));
    btn_help->setToolTip(QStringLiteral("도움말."));
    auto *helpMenu = new QMenu(btn_help);
    helpMenu->addActions({Use10_1_2, Use10_1_3, Use10_1_4});
    btn_help->setMenu(helpMenu);
    // Splits the button in two: the arrow opens the menu of three pages, while a click on the
    // button itself goes straight to the first page through the connection below.
    btn_help->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btn_help, &QToolButton::clicked, Use10_1_2, &QAction::trigger);
    toolbar->addWidget(btn_help);
    toolbar->addStretch();
    outer->addLayout(toolbar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(split, 1);

    // Left: the books search bar, the books list and the book panel.
    auto *left = new QWidget(split);
    auto *leftLay = new QVBoxLayout(left);
    auto *findBar = new QHBoxLayout;
    findBar->addWidget(new QLabel(QStringLiteral("장부"), left));
    edt_find = new QLineEdit(left);
    edt_find->setObjectName(QStringLiteral("edt_find"));
    edt_find->setMinimumWidth(120);
    cmb_find = new QComboBox(left);
    cmb_find->setObjectName(QStringLiteral("cmb_find"));
    // The order counts: LoadBooks takes index 1 as a search by code and other indexes as a search
    // by name.
    cmb_find->addItems({QStringLiteral("장부명으로"), QStringLiteral("코드로")});
    btn_find = new QPushButton(QStringLiteral("찾기"), left);
    btn_find->setObjectName(QStringLiteral("btn_find"));
    btn_all = new QPushButton(QStringLiteral("전체"), left);
    btn_all->setObjectName(QStringLiteral("btn_all"));
    for (QWidget *w : std::initializer_list<QWidget *>{edt_find, cmb_find, btn_find, btn_all})
        findBar->addWidget(w);
    leftLay->addLayout(findBar);

    grid::GridColumn prbalance = column(B_PRBALANCE, QStringLiteral("현잔액"), 100, grid::ColumnKind::Number);
    // The column order is a contract. LoadBooks and the insert in ac_bo_savExecute build their
    // records by position as key, code, name, type caption, present balance and memo, so a column
    // added or moved here must be changed there too.
    boGrid1 = new grid::Grid({hiddenColumn(B_NO, QStringLiteral("순번")), column(B_CODE, QStringLiteral("코드"), 60),
                              column(B_NAME, QStringLiteral("장부명"), 120), column(B_TYPE, QStringLiteral("장부구분"), 70),
                              prbalance, column(B_MEMO, QStringLiteral("메모"), 100)},
                             {}, left);
    boGrid1->setObjectName(QStringLiteral("boGrid1"));
    boGrid1->view()->setObjectName(QStringLiteral("boGrid1TV1"));
    boGrid1->setReadOnly(true);
    boGrid1->setGroupByBoxVisible(false);
    // Shows a negative present balance in red, zero and above in black. The column is found by its
    // field name, so the rule does not depend on a fixed column number.
    boGrid1->model().setCellStyle([](const grid::GridModel &m, int row, int col) {
        grid::CellStyle s;
        if (m.columnIndex(B_PRBALANCE) == col)
            s.foreground = m.value(row, col).toDouble() < 0 ? QColor(Qt::red) : QColor(Qt::black);
        return s;
    });
    leftLay->addWidget(boGrid1, 1);

    auto *panel = new QGroupBox(left);
    auto *form = new QFormLayout(panel);
    edt_name = new QLineEdit(panel);
    edt_name->setObjectName(QStringLiteral("edt_name"));
    edt_name->setMaxLength(40);
    edt_code = new QLineEdit(panel);
    edt_code->setObjectName(QStringLiteral("edt_code"));
    edt_code->setMaxLength(20);
    chb_fill = new QCheckBox(QStringLiteral("채움"), panel);
    chb_fill->setObjectName(QStringLiteral("chb_fill"));
    chb_fill->setChecked(true);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(edt_code, 1);
    codeRow->addWidget(chb_fill);
    cmb_type = new QComboBox(panel);
    cmb_type->setObjectName(QStringLiteral("cmb_type"));
    // The item order stands for the stored type: bookChosen shows type 1 at index 0 and type 6 at
    // index 5, and saving takes the code at the same index of kBookTypeCodes. Reordering one list
    // alone would store wrong types.
    cmb_type->addItems(cashbook::panelTypeItems());
    ced_bgbalance = new AmountBox(panel);
    ced_bgbalance->setObjectName(QStringLiteral("ced_bgbalance"));
    edt_memo = new QLineEdit(panel);
    edt_memo->setObjectName(QStringLiteral("edt_memo"));
    edt_memo->setMaxLength(100);
    form->addRow(QStringLiteral("장부명"), edt_name);
    form->addRow(QStringLiteral("코드"), codeRow);
    form->addRow(QStringLiteral("구분"), cmb_type);
    form->addRow(QStringLiteral("기초액"), ced_bgbalance);
    form->addRow(QStringLiteral("메모"), edt_memo);
    auto *icons = new QHBoxLayout;
    for (QAction *a : {ac_bo_new, ac_bo_edt, ac_bo_sav, ac_bo_cnc}) {
        auto *b = new QToolButton(panel);
        // Gives ac_bo_new the button name btn_bo_new, which ac_bo_savExecute searches for to place
        // the focus after a save.
        b->setObjectName(a->objectName().replace(QStringLiteral("ac_"), QStringLiteral("btn_")));
        b->setDefaultAction(a);
        icons->addWidget(b);
    }
    icons->addStretch();
    form->addRow(icons);
    leftLay->addWidget(panel);

    // Right: the period bar, the entries and the totals.
    auto *right = new QWidget(split);
    auto *rightLay = new QVBoxLayout(right);
    auto *period = new QHBoxLayout;
    startdate = new QDateEdit(right);
    startdate->setObjectName(QStringLiteral("startdate"));
    enddate = new QDateEdit(right);
    enddate->setObjectName(QStringLiteral("enddate"));
    for (QDateEdit *d : {startdate, enddate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    btn_date = new QPushButton(QStringLiteral("..."), right);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    btn_view = new QPushButton(QStringLiteral("조회"), right);
    btn_view->setObjectName(QStringLiteral("btn_view"));
    btn_findpanel = actionButton(QStringLiteral("btn_findpanel"), ac_findpanel, right);
    period->addWidget(startdate);
    period->addWidget(new QLabel(QStringLiteral("~"), right));
    period->addWidget(enddate);
    period->addWidget(btn_date);
    period->addWidget(btn_view);
    period->addWidget(btn_findpanel);
    period->addStretch();
    rightLay->addLayout(period);
    // The period picker works on the two date boxes and is handed the view button as well. It
    // stays hidden until btn_date opens it beneath itself.
    publicDate2_f1 = new TpublicDate2_f(startdate, enddate, btn_view, this);
    publicDate2_f1->setObjectName(QStringLiteral("publicDate2_f1"));
    publicDate2_f1->hide();

    auto amount = [](const QString &field, const QString &caption) {
        return column(field, caption, 100, grid::ColumnKind::Number);
    };
    // The other side's amount cell of a row stays empty rather than showing 0.
    auto sideAmount = [&amount](const QString &field, const QString &caption) {
        grid::GridColumn c = amount(field, caption);
        // Null and zero are different here: a null amount gives an empty text, while a real value,
        // zero included, goes through the number format.
        c.displayText = [](const QVariant &v) {
            return v.isNull() ? QString() : text::formatValue(text::NumberFormat::format_0, v.toDouble());
        };
        return c;
    };
    // The hidden columns steer the window. The kind colours the item cell and is passed to the
    // delete, the enable flag decides whether a row may be edited or deleted, and the connecting
    // key is what the entry dialog asks for through selectedEntryKey.
    boGrid2 = new grid::Grid({hiddenColumn(E_NO, QStringLiteral("NO")), column(E_DATE, QStringLiteral("거래일자"), 85),
                              column(E_ACOUNT, QStringLiteral("항목"), 90), column(E_MEMO, QStringLiteral("적요"), 200),
                              column(E_LINK, QStringLiteral("관련장부"), 110), sideAmount(E_INCOME, QStringLiteral("입금")),
                              sideAmount(E_EXPENSE, QStringLiteral("출금")), amount(E_BALANCE, QStringLiteral("잔액")),
                              hiddenColumn(E_KIND, QStringLiteral("구분")),
                              hiddenColumn(E_WRITENO, QStringLiteral("작성장부")),
                              hiddenColumn(E_SKEY, QStringLiteral("연결키")),
                              hiddenColumn(E_ENABLE, QStringLiteral("수정삭제가능"))},
                             {}, right);
    boGrid2->setObjectName(QStringLiteral("boGrid2"));
    boGrid2->view()->setObjectName(QStringLiteral("boGrid2TV1"));
    boGrid2->setReadOnly(true);
    boGrid2->setIndicatorVisible(true);
    boGrid2->setGroupByBoxVisible(false);
    boGrid2->setFindPanelMode(grid::FindPanelMode::Manual);
    const QColor grey = GridStyles{}.ZeroNo.background;
    // Colours by column and row data. Kinds E and F take the same blue and red as the income and
    // expense columns, and a negative balance is red. The grey is captured by value because the
    // grid keeps this function after buildUi has returned.
    boGrid2->model().setCellStyle([grey](const grid::GridModel &m, int row, int col) {
        grid::CellStyle s;
        const QString kind = m.value(row, m.columnIndex(E_KIND)).toString();
        if (col == m.columnIndex(E_ACOUNT)) {
            if (kind == QLatin1String("E"))
                s.foreground = kBlue;
            else if (kind == QLatin1String("F"))
                s.foreground = Qt::red;
        } else if (col == m.columnIndex(E_MEMO) || col == m.columnIndex(E_LINK)) {
            // Greys the memo and linked book of a row that cannot be changed from this book, the
            // same test that ac_edtExecute and ac_delExecute make before acting.
            if (m.value(row, m.columnIndex(E_ENABLE)).toString() != QLatin1String("Y"))
                s.background = grey;
        } else if (col == m.columnIndex(E_INCOME)) {
            s.foreground = kBlue;
        } else if (col == m.columnIndex(E_EXPENSE)) {
            s.foreground = Qt::red;
        } else if (col == m.columnIndex(E_BALANCE)) {
            s.foreground = m.value(row, col).toDouble() < 0 ? QColor(Qt::red) : QColor(Qt::black);
        }
        return s;
    });
    rightLay->addWidget(boGrid2, 1);

    // Two rows, income then expense, by five columns: label, day, month, year and screen.
    // SumScreenRows and totalAt address the cells by number, so the order has to hold.
    sumGrid1 = new grid::Grid({column(QStringLiteral("label"), QString(), 60),
                               amount(QStringLiteral("day"), QStringLiteral("금일 계")),
                               amount(QStringLiteral("month"), QStringLiteral("금월 계")),
                               amount(QStringLiteral("year"), QStringLiteral("금년 계")),
                               amount(QStringLiteral("screen"), QStringLiteral("화면 계"))},
                              {}, right);
    sumGrid1->setObjectName(QStringLiteral("sumGrid1"));
    sumGrid1->view()->setObjectName(QStringLiteral("sumGrid1TV1"));
    sumGrid1->setReadOnly(true);
    sumGrid1->setGroupByBoxVisible(false);
    // The totals are a fixed table rather than a list, so sorting, filtering, grouping and moving
    // columns are switched off.
    sumGrid1->setSortingEnabled(false);
    sumGrid1->setFilteringEnabled(false);
    sumGrid1->setGroupingEnabled(false);
    sumGrid1->setColumnMoving(false);
    sumGrid1->setFixedHeight(90);
    rightLay->addWidget(sumGrid1);
    split->setStretchFactor(1, 1);

    // Hands over the action members by reference, since layoutMenu creates the actions and fills
    // those pointers in.
    layoutMenu(boGrid1, QStringLiteral("ExpenseManagement1.ini"), ac_SettingSave1, ac_SettingOriginal1);
    layoutMenu(boGrid2, QStringLiteral("ExpenseManagement2.ini"), ac_SettingSave2, ac_SettingOriginal2);

    connect(ac_suip, &QAction::triggered, this, [this] { newEntry(QStringLiteral("I")); });
    connect(ac_jichul, &QAction::triggered, this, [this] { newEntry(QStringLiteral("J")); });
    connect(ac_edt, &QAction::triggered, this, &TExpenseManagement_f::ac_edtExecute);
    connect(ac_del, &QAction::triggered, this, &TExpenseManagement_f::ac_delExecute);
    connect(ac_print, &QAction::triggered, this, &TExpenseManagement_f::ac_printExecute);
    connect(ac_excel, &QAction::triggered, this, &TExpenseManagement_f::ac_excelExecute);
    // Inside an MDI area it is the surrounding subwindow that has to close; shown on its own, the
    // widget closes itself.
    connect(ac_ext, &QAction::triggered, this, [this] {
        if (QWidget *w = parentWidget(); w && w->inherits("QMdiSubWindow"))
            w->close();
        else
            close();
    });
    connect(ac_findpanel, &QAction::triggered, this, [this] {
        if (boGrid2->isFindPanelShown())
            boGrid2->hideFindPanel();
        else
            boGrid2->showFindPanel();
    });
    connect(ac_bo_new, &QAction::triggered, this, &TExpenseManagement_f::ac_bo_newExecute);
    connect(ac_bo_edt, &QAction::triggered, this, &TExpenseManagement_f::ac_bo_edtExecute);
    connect(ac_bo_sav, &QAction::triggered, this, &TExpenseManagement_f::ac_bo_savExecute);
    connect(ac_bo_cnc, &QAction::triggered, this, &TExpenseManagement_f::ac_bo_cncExecute);
    connect(btn_find, &QPushButton::clicked, this, [this] { LoadBooks(true); });
    connect(edt_find, &QLineEdit::returnPressed, this, [this] { LoadBooks(true); });
    connect(btn_all, &QPushButton::clicked, this, [this] { LoadBooks(false); });
    connect(btn_view, &QPushButton::clicked, this, &TExpenseManagement_f::WriteContentsToGrid);
    connect(btn_date, &QPushButton::clicked, this, [this] { publicDate2_f1->openUnder(btn_date); });
    // A mouse choice passes false, so the focus stays where the user clicked. The Enter key,
    // connected below, passes true and moves on to the expense button.
    connect(boGrid1, &grid::Grid::recordClicked, this, [this] { bookChosen(false); });
    connect(boGrid2, &grid::Grid::recordClicked, this, &TExpenseManagement_f::entrySelected);
    // Selects the row before editing, because ac_edtExecute works from SelectNO and bo2_SelLine
    // and not from the grid's cursor.
    connect(boGrid2, &grid::Grid::recordDoubleClicked, this, [this](int record) {
        entrySelected(record);
        ac_edtExecute();
    });
    // The screen column sums the filtered rows, so it has to be worked out again when the filter
    // changes; day, month and year are left as read.
    connect(boGrid2, &grid::Grid::filterChanged, this, &TExpenseManagement_f::SumScreenRows);
    chooseOnEnter(*boGrid1, [this] { bookChosen(true); });
    // Nothing is being entered yet. Saving becomes possible through ac_bo_newExecute or
    // ac_bo_edtExecute, which also set InputCheck to say what a save means.
    ac_bo_sav->setEnabled(false);
}

// Gives a grid a context menu to store or drop its layout file. The caller's two action pointers
// are set here, and the path is copied into the handlers because they run long after this returns.
void TExpenseManagement_f::layoutMenu(grid::Grid *grid, const QString &file, QAction *&save, QAction *&remove)
{
    auto *menu = new QMenu(grid);
    save = menu->addAction(QStringLiteral("형식 저장"));
    remove = menu->addAction(QStringLiteral("형식 제거"));
    const QString path = folder_.filePath(QStringLiteral("TableConf/") + file);
    connect(save, &QAction::triggered, this, [grid, path] {
        // The TableConf folder may not exist yet, so it is made before the grid writes into it.
        ForceFolder(QFileInfo(path).absolutePath());
        grid->saveLayout(path);
    });
    connect(remove, &QAction::triggered, this, [this, path] {
        if (!QFile::exists(path))
            return;
        // Deletes the file but leaves the grid on screen as it is; the message tells the user to
        // reopen the window, since layouts are restored in the constructor.
        QFile::remove(path);
        inform(this, QStringLiteral("셋팅을 완료 하였습니다. 열려있는 창을 닫았다 다시 열면 원래 화면이 적용됩니다."));
    });
    grid->setContextMenu(menu);
}

// Turns a refused permission into a warning and false, so callers can simply return without a
// message of their own. Exceptions other than UserError pass through to the caller.
bool TExpenseManagement_f::checked(const QString &right)
{
    try {
        CheckPermission(dm_, right);
        return true;
    } catch (const UserError &e) {
        QMessageBox::warning(this, QStringLiteral("확인"), e.message());
        return false;
    }
}

// ---------------------------------------------------------------- books

void TExpenseManagement_f::LoadBooks(bool search, bool choose)
{
    // Reads the books into a local list and hands it to the grid at the end, so a failed read
    // leaves the former list standing. With choose set, the first book found is also chosen and
    // its entries are read; without it the rows are merely listed.
    QString sql = QStringLiteral("select bo_no, bo_code, bo_name, bo_type, bo_prbalance, bo_memo from books");
    db::Params params;
    // The typed text is bound as a parameter, so quotes in it cannot break the statement.
    // Firebird's containing matches the text anywhere in the column without regard to case: "ban"
    // finds "Main Bank".
    if (search) {
        sql += cmb_find->currentIndex() == 1 ? QStringLiteral(" where bo_code containing :t")
                                             : QStringLiteral(" where bo_name containing :t");
        params.emplace_back(QStringLiteral("t"), edt_find->text());
    }
    sql += bookListOrder(Settings(dm_.InfoData1));
    std::vector<grid::Record> rows;
    try {
        const db::RowSet r = db::readRows(dm_.FDConnection1, sql, params);
        for (int i = 0; i < r.rowCount(); ++i)
            rows.push_back({int(r.integer(i, 0)), r.string(i, 1), r.string(i, 2), bookTypeCaption(r.string(i, 3)),
                            r.real(i, 4), r.string(i, 5)});
    } catch (const db::DbError &e) {
        showReadFailure(this, cashbook::kCashBookReadFailed, e);
        return;
    }
    boGrid1->setRows(std::move(rows));
    if (boGrid1->recordCount() > 0)
        boGrid1->focusRecord(0);
    if (!choose)
        return;
    if (boGrid1->recordCount() > 0) {
        boGrid1->view()->setFocus();
        // bookChosen switches the save button off as part of showing a book. Here the choice
        // follows from filling the list, so the button's state is kept and put back.
        const bool saveOn = ac_bo_sav->isEnabled();
        bookChosen(false);
        ac_bo_sav->setEnabled(saveOn);
    } else {
        // Nothing was found, so no book is chosen and newEntry will ask for one. The search text
        // is selected so that typing replaces it.
        bo_SelLine = -1;
        bo_no = 0;
        bo_code.clear();
        edt_find->setFocus();
        edt_find->selectAll();
    }
}

// Finds a book's row by key, or gives -1 when the list does not hold it. Row numbers change when a
// search refills the list, so a remembered row cannot stand in for the key.
int TExpenseManagement_f::bookRecordOf(int no) const
{
    for (int r = 0; r < boGrid1->recordCount(); ++r)
        if (boGrid1->value(r, B_NO).toInt() == no)
            return r;
    return -1;
}

// Sets both rows with empty amounts instead of zeros. The rows themselves must be there, as
// SumScreenRows does nothing with fewer than two.
void TExpenseManagement_f::zeroTotals()
{
    sumGrid1->setRows({{QStringLiteral("입금"), QVariant(), QVariant(), QVariant(), QVariant()},
                       {QStringLiteral("출금"), QVariant(), QVariant(), QVariant(), QVariant()}});
}

// Empties the panel and also drops the chosen book: with bo_no at 0, newEntry refuses to start and
// an update has no row to write. The entries grid is not touched; a caller that wants it empty
// does that itself.
void TExpenseManagement_f::ClearBookPanel()
{
    edt_code->clear();
    edt_name->clear();
    edt_memo->clear();
    cmb_type->setCurrentIndex(0);
    ced_bgbalance->setValue(0);
    bo_no = 0;
    bo_code.clear();
    loaded_ = {};
    zeroTotals();
}

// Makes the focused row the chosen book. It reads the book's own values, then its entries, and
// fills the panel once both reads are through. A failure at either step leaves the earlier book
// chosen. The enter flag marks a choice by keyboard, which gets a message when no row is focused
// and moves the focus on success.
void TExpenseManagement_f::bookChosen(bool enter)
{
    const int record = boGrid1->currentRecord();
    if (record < 0) {
        if (enter) {
            inform(this, QStringLiteral("장부LIST에서 유효한 장부를 선택하세요."));
            bo_SelLine = -1;
            bo_no = 0;
            bo_code.clear();
            edt_find->clear();
            edt_find->setFocus();
        }
        return;
    }
    std::optional<BookValues> read;
    const int no = boGrid1->value(record, B_NO).toInt();
    try {
        // Reads the book again by key, because the list holds the present balance and a type
        // caption while the panel needs the opening amount and the stored type code.
        const db::RowSet r = db::readRows(
            dm_.FDConnection1,
            QStringLiteral("select bo_code, bo_name, bo_type, bo_bgbalance, bo_memo from books where bo_no = :no"),
            {{"no", no}});
        if (r.rowCount() > 0)
            read = BookValues{r.string(0, 0), r.string(0, 1), r.string(0, 2), r.real(0, 3), r.string(0, 4)};
    } catch (const db::DbError &e) {
        showReadFailure(this, cashbook::kCashBookReadFailed, e);
        return;
    }
    // An unreadable book leaves the one shown chosen, its panel and entries as they were.
    const int selLine = bo_SelLine, shownNo = bo_no;
    const QString shownCode = bo_code;
    // These are set before the entries are read because WriteContentsToGrid takes the book from
    // bo_no. If it fails they go back to the saved values.
    bo_SelLine = record;
    bo_no = no;
    bo_code = boGrid1->value(record, B_CODE).toString();
    if (!WriteContentsToGrid()) {
        bo_SelLine = selLine;
        bo_no = shownNo;
        bo_code = shownCode;
        return;
    }
    if (read) {
        loaded_ = *read;
        edt_code->setText(loaded_.code);
        edt_name->setText(loaded_.name);
        // Accepts a single digit from 1 to 6 and turns it into a list index: "3" selects index 2.
        // Other texts, such as an empty one or "03", leave the combo box as it was.
        const int type = loaded_.type.toInt();
        if (type >= 1 && type <= 6 && loaded_.type.size() == 1)
            cmb_type->setCurrentIndex(type - 1);
        ced_bgbalance->setValue(loaded_.opening);
        edt_memo->setText(loaded_.memo);
    }
    // Showing a book is not editing it, so saving waits for the new or edit button.
    ac_bo_sav->setEnabled(false);
    if (enter) {
        if (QWidget *b = findChild<QWidget *>(QStringLiteral("btn_jichul")))
            b->setFocus();
    }
}

// ---------------------------------------------------------------- entries

bool TExpenseManagement_f::WriteContentsToGrid()
{
    // Reads the chosen book's entries and totals, and returns true once they are on screen.
    // Results go into locals first, and members and grids change after the whole read has
    // succeeded, so a cancelled or failed read leaves the rows, the selection and LastBalance
    // consistent with each other.
    cashbook::CashBook read;
    cashbook::CashTotals totals;
    try {
        using Read = std::pair<cashbook::CashBook, cashbook::CashTotals>;
        // The key and dates are copied into the function, which works on the database it is given
        // and touches neither widgets nor members. The totals are taken against today_, the day
        // handed to the constructor, and not against the end of the period.
        std::optional<Read> got = app::WindowRead::of(this, dm_.FDConnection1).run<Read>(
            [no = bo_no, start = startdate->date(), today = today_](db::Database &db) {
                cashbook::CashBook b = cashbook::readCashBook(db, no, start);
                cashbook::CashTotals t = cashbook::cashTotals(db, no, b, start, today);
                return Read(std::move(b), t);
            });
        if (!got)
            return false; // cancelled or replaced: what is on screen stays
        read = std::move(got->first);
        totals = got->second;
    } catch (const db::DbError &e) {
        // The rows, balances and totals on screen stay those of the last read.
        showReadFailure(this, cashbook::kCashBookReadFailed, e);
        return false;
    }
    // The row numbers of the old list mean nothing in the new one, so the selection is dropped
    // before the rows are replaced.
    bo2_SelLine = -1;
    SelectNO = 0;
    book = std::move(read);
    LastBalance = book.lastBalance;
    // The read was given the start date alone; the end date comes in here, when the rows for the
    // grid are made from the book.
    cashbook::fillCashRecords(boGrid2->model(), book, startdate->date(), enddate->date());
    if (boGrid2->recordCount() > 0)
        boGrid2->focusRecord(boGrid2->recordCount() - 1);
    // The last column starts at 0 and is filled by SumScreenRows right after, which needs these
    // two rows in place and the entries already in boGrid2.
    sumGrid1->setRows({{QStringLiteral("입금"), totals.dayIn, totals.monthIn, totals.yearIn, 0.0},
                       {QStringLiteral("출금"), totals.dayOut, totals.monthOut, totals.yearOut, 0.0}});
    SumScreenRows();
    return true;
}

// Recomputes the screen column from the rows that pass the filter. It copies the ten cells of the
// totals grid, replaces the last one in each row and sets the rows again, so the day, month and
// year figures survive without another read.
void TExpenseManagement_f::SumScreenRows()
{
    // A filter signal can arrive before the totals have their two rows; there is nothing to update
    // then.
    if (sumGrid1->recordCount() < 2)
        return;
    const cashbook::ScreenSums s = cashbook::screenSums(boGrid2->model(), boGrid2->filteredRecords());
    grid::GridModel &m = sumGrid1->model();
    std::vector<grid::Record> rows;
    for (int r = 0; r < 2; ++r) {
        grid::Record rec;
        for (int c = 0; c < 5; ++c)
            rec.push_back(m.value(r, c));
        // Index 4 is the screen column, row 0 income and row 1 expense. With sums of 5000 in and
        // 1200 out, row 0 ends in 5000 and row 1 in 1200.
        rec[4] = r == 0 ? s.in : s.out;
        rows.push_back(std::move(rec));
    }
    sumGrid1->setRows(std::move(rows));
}

// Row 0 is income and row 1 expense; columns 1 to 4 are day, month, year and screen, column 0
// being the label. A cell still empty after zeroTotals reads as 0.
double TExpenseManagement_f::totalAt(int row, int column) const
{
    return sumGrid1->model().value(row, column).toDouble();
}

// Remembers the row and its key together, so a SelectNO other than 0 means bo2_SelLine points at a
// row. A record outside the list leaves the selection unchanged.
void TExpenseManagement_f::entrySelected(int record)
{
    if (record < 0 || record >= boGrid2->recordCount())
        return;
    bo2_SelLine = record;
    SelectNO = boGrid2->value(record, E_NO).toInt();
}

CashBookHost::Book TExpenseManagement_f::chosenBook() const
{
    // The chosen book, wherever the list's cursor went since.
    Book b;
    // The key decides which row is read. With no book chosen, or with the chosen one absent from a
    // searched list, the result is the default Book with key 0.
    const int r = bookRecordOf(bo_no);
    if (bo_no == 0 || r < 0)
        return b;
    b.no = bo_no;
    b.code = boGrid1->value(r, B_CODE).toString();
    b.name = boGrid1->value(r, B_NAME).toString();
    b.type = boGrid1->value(r, B_TYPE).toString();
    b.prbalance = boGrid1->value(r, B_PRBALANCE).toDouble();
    b.memo = boGrid1->value(r, B_MEMO).toString();
    return b;
}

// Gives the connecting key of the selected entry, which differs from SelectNO, the row's own key.
// Without a valid selection it is 0.
int TExpenseManagement_f::selectedEntryKey() const
{
    return bo2_SelLine >= 0 && bo2_SelLine < boGrid2->recordCount() ? boGrid2->value(bo2_SelLine, E_SKEY).toInt() : 0;
}

// The dialog calls this after its commit. The result can be dropped because WriteContentsToGrid
// has already told the user about a failed read.
void TExpenseManagement_f::entryWritten()
{
    showWritten();
}

// Rereads the entries after a change and then puts the new last balance into the books list, which
// avoids loading that list again. The order matters: LastBalance is set by the read. False means
// the screen still shows the state before the change.
bool TExpenseManagement_f::showWritten()
{
    if (!WriteContentsToGrid())
        return false;
    const int r = bookRecordOf(bo_no);
    if (r >= 0)
        boGrid1->model().setValue(r, B_PRBALANCE, LastBalance);
    return true;
}

void TExpenseManagement_f::openEntry()
{
    // The dialog reads the chosen entry while it is made: a failed read opens nothing.
    std::unique_ptr<TExpense_f> dialog;
    try {
        dialog = std::make_unique<TExpense_f>(dm_, folder_, *this, this);
    } catch (const db::DbError &e) {
        showReadFailure(this, cashbook::kEntryReadFailed, e);
        return;
    }
    // The dialog is destroyed when this function returns, so runEntry has to be finished with it
    // by then. The dialog talks back to this window through the CashBookHost interface.
    runEntry(*dialog);
}

// Opens the dialog for a new entry in the chosen book, after checking the right to add entries and
// that a book is chosen.
void TExpenseManagement_f::newEntry(const QString &side)
{
    if (!checked(QStringLiteral("da_acount_i")))
        return;
    if (bo_no == 0) {
        inform(this, QStringLiteral("장부를 선택한 후 작업을 진행하세요."));
        return;
    }
    // Both values must be set before openEntry, because the dialog asks its host for the side and
    // the way it was opened. "button" stands for a new entry, "grid" for one chosen from the list.
    gerae = side;
    click = QStringLiteral("button");
    openEntry();
    edt_find->clear();
    edt_find->setFocus();
}

// Opens the selected entry for change. The checks run from permission to selection to the row's
// enable flag, and the later ones read the row, so they need the selection check before them.
void TExpenseManagement_f::ac_edtExecute()
{
    if (!checked(QStringLiteral("da_acount_e")))
        return;
    if (SelectNO == 0) {
        inform(this, QStringLiteral("수정할 거래를 먼저 선택(클릭)하시고 수정 작업을 진행하세요."));
        return;
    }
    // N marks an entry made from another book; the message names that book, where the change has
    // to be made. Y goes on to the dialog, and other values end without a message.
    if (boGrid2->value(bo2_SelLine, E_ENABLE).toString() == QLatin1String("N")) {
        inform(this, boGrid2->value(bo2_SelLine, E_LINK).toString()
                         + QStringLiteral("에서 작성된 거래 입니다.\n해당 장부에서 수정 작업을 진행하세요."));
        return;
    }
    if (boGrid2->value(bo2_SelLine, E_ENABLE).toString() != QLatin1String("Y"))
        return;
    click = QStringLiteral("grid");
    openEntry();
    edt_find->clear();
    edt_find->setFocus();
}

// Deletes the selected entry after the same checks as editing, with the same permission, and a
// question to the user. The delete runs in one transaction, and the screen is not changed until it
// has gone through.
void TExpenseManagement_f::ac_delExecute()
{
    if (!checked(QStringLiteral("da_acount_e")))
        return;
    if (SelectNO == 0) {
        inform(this, QStringLiteral("삭제할 거래를 먼저 선택(클릭)하시고 수정 작업을 진행하세요."));
        return;
    }
    const QString enable = boGrid2->value(bo2_SelLine, E_ENABLE).toString();
    if (enable == QLatin1String("N")) {
        inform(this, boGrid2->value(bo2_SelLine, E_LINK).toString()
                         + QStringLiteral("에서 작성된 거래 입니다.\n해당 장부에서 삭제 작업을 진행하세요."));
        return;
    }
    if (enable != QLatin1String("Y"))
        return;
    if (QMessageBox::question(this, QStringLiteral("확인"), QStringLiteral("정말로 삭제 하시겠습니까?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The values the delete needs are taken from the row beforehand, so the transaction depends on
    // no grid or selection state.
    const QString kind = boGrid2->value(bo2_SelLine, E_KIND).toString();
    const int key = boGrid2->value(bo2_SelLine, E_SKEY).toInt();
    const int no = SelectNO;
    try {
        db::withTransaction(dm_.FDConnection1, [&] { cashbook::deleteCashRow(dm_.FDConnection1, no, kind, key); });
    } catch (const std::exception &) {
        QMessageBox::critical(this, QStringLiteral("오류"), cashbook::kEntryDeleteFailed);
        return;
    }
    // The other rows' balances and the totals moved with the delete; unread, the row goes alone.
    const int removed = bo2_SelLine;
    // The row number was saved above because a successful reload resets bo2_SelLine. If the reload
    // fails, the deleted row is taken out by hand and the selection cleared, so a second delete
    // cannot be started on it.
    if (!showWritten()) {
        boGrid2->model().removeRecord(removed);
        bo2_SelLine = -1;
        SelectNO = 0;
    }
    edt_find->clear();
    edt_find->setFocus();
}

// Previews the entries grid under the printing right. Without a main window there is nothing to
// hand to the preview, so it ends there.
void TExpenseManagement_f::ac_printExecute()
{
    if (!checked(QStringLiteral("da_acount_p")) || !main_)
        return;
    // The printer from the settings is selected before the preview is built.
    SelectReportPrinter(dm_.setting(QStringLiteral("ki_printer")), this);
    previewGrid(*main_, *boGrid2, printTitle(), this, printPeriod());
}

// Takes the name from the panel: with "Cash" in the name box the title is "Cash 장부".
QString TExpenseManagement_f::printTitle() const
{
    return edt_name->text() + QStringLiteral(" 장부");
}

// Writes both dates as year-month-day, the same form the date boxes show.
QString TExpenseManagement_f::printPeriod() const
{
    return QStringLiteral("조회 기간 : ") + startdate->date().toString(Qt::ISODate) + QStringLiteral(" ~ ")
           + enddate->date().toString(Qt::ISODate);
}

// Exports the entries grid under the same right as printing, and likewise needs the main window.
void TExpenseManagement_f::ac_excelExecute()
{
    if (!checked(QStringLiteral("da_acount_p")) || !main_)
        return;
    exportGrid(*main_, *boGrid2, SaveTarget::xlsx(QStringLiteral("입출금 장부")), this);
}

// ---------------------------------------------------------------- the book panel

void TExpenseManagement_f::ac_bo_newExecute()
{
    // Two rights are needed, the one for books in general and the one for adding them. The second
    // is not asked for when the first is refused, so the user sees one warning.
    if (!checked(QStringLiteral("da_books")) || !checked(QStringLiteral("da_books_i")))
        return;
    InputCheck = QStringLiteral("ins");
    const int focused = boGrid1->currentRecord();
    ClearBookPanel();
    // ClearBookPanel has dropped the chosen book, so its entries and the selection must go too;
    // otherwise edit and delete could still act on rows of a book that is no longer chosen.
    bo2_SelLine = -1;
    SelectNO = 0;
    gerae.clear();
    click.clear();
    boGrid2->setRows({});
    // The code proposal starts from the focused book's code, or from the first book's when none is
    // focused. With an empty list it stays unset, which is different from an empty code.
    std::optional<QString> from;
    if (focused >= 0)
        from = boGrid1->value(focused, B_CODE).toString();
    else if (boGrid1->recordCount() > 0)
        from = boGrid1->value(0, B_CODE).toString();
    // The proposal is a convenience. If it fails the code box stays empty for the user to fill,
    // and saving refuses an empty code.
    try {
        edt_code->setText(NextFreeCode(dm_.FDConnection1, kBookCodes, from, chb_fill->isChecked()));
    } catch (const std::exception &) {
    }
    ac_bo_sav->setEnabled(true);
    edt_name->setFocus();
}

// Leaves the panel's contents alone: the values bookChosen put there are the ones to edit, and
// loaded_ still holds them for comparison.
void TExpenseManagement_f::ac_bo_edtExecute()
{
    if (!checked(QStringLiteral("da_books")) || !checked(QStringLiteral("da_books_e")))
        return;
    InputCheck = QStringLiteral("edt");
    ac_bo_sav->setEnabled(true);
    edt_name->setFocus();
}

// Cancelling also gives up the chosen book, since ClearBookPanel sets bo_no to 0; a book has to be
// chosen again before a new entry can be made.
void TExpenseManagement_f::ac_bo_cncExecute()
{
    ClearBookPanel();
    ac_bo_sav->setEnabled(false);
    ac_bo_new->setEnabled(true);
}

// Rewrites one row of the books list in place, so the list keeps its order and cursor. An empty
// type leaves the caption already shown.
void TExpenseManagement_f::bookRowText(int record, int no, const BookValues &b, double prbalance)
{
    grid::GridModel &m = boGrid1->model();
    m.setValue(record, B_NO, no);
    m.setValue(record, B_CODE, b.code);
    m.setValue(record, B_NAME, b.name);
    if (!b.type.isEmpty())
        m.setValue(record, B_TYPE, bookTypeCaption(b.type));
    m.setValue(record, B_PRBALANCE, prbalance);
    m.setValue(record, B_MEMO, b.memo);
}

// Saves the panel as a new book or as changes to the chosen one, as InputCheck says. Permissions
// are checked again here, because the button may be pressed long after editing began. Members and
// the list are updated after the transaction, so a failed write leaves them as they were.
void TExpenseManagement_f::ac_bo_savExecute()
{
    if (edt_code->text().isEmpty() || edt_name->text().isEmpty()) {
        inform(this, QStringLiteral("입력해야 할 곳이 모두 입력되지 않았습니다.\n [*] 가 있는 곳은 모두 입력하여야 합니다."));
        return;
    }
    // The texts pass through cutBookText once, here. The duplicate check, the write, loaded_ and
    // the list then use the same strings, and a later comparison finds no difference that the user
    // did not make.
    const BookValues typed{cutBookText(QStringLiteral("bo_code"), edt_code->text()),
                           cutBookText(QStringLiteral("bo_name"), edt_name->text()),
                           kBookTypeCodes.value(cmb_type->currentIndex()), ced_bgbalance->value(),
                           cutBookText(QStringLiteral("bo_memo"), edt_memo->text())};
    auto duplicate = [this] {
        inform(this, QStringLiteral("코드 중복입니다.\n코드를 확인하시고 새로운 코드로 등록하세요."));
        edt_code->setFocus();
    };
    db::Database &db = dm_.FDConnection1;
    try {
        if (InputCheck == QLatin1String("ins")) {
            if (!checked(QStringLiteral("da_books")) || !checked(QStringLiteral("da_books_i")))
                return;
            if (isBookCodeTaken(db, typed.code))
                return duplicate();
            int no = 0;
            db::withTransaction(db, [&] { no = insertBook(db, typed); });
            bo_no = no;
            bo_code = typed.code;
            loaded_ = typed;
            // Adds the new book at the end of the list by copying the six columns of the present
            // rows and setting them all again. It takes its sorted place at the next LoadBooks.
            std::vector<grid::Record> rows;
            for (int r = 0; r < boGrid1->recordCount(); ++r) {
                grid::Record rec;
                for (int c = 0; c < 6; ++c)
                    rec.push_back(boGrid1->model().value(r, c));
                rows.push_back(std::move(rec));
            }
            // The opening amount stands in the present balance column, as a book just created has
            // no entries yet: 50000 typed shows as 50000.
            rows.push_back({no, typed.code, typed.name, bookTypeCaption(typed.type), typed.opening, typed.memo});
            boGrid1->setRows(std::move(rows));
            // The new row is the last one, so with three books listed before, its record is 3.
            bo_SelLine = boGrid1->recordCount() - 1;
            boGrid1->view()->setFocus();
            boGrid1->focusRecord(bo_SelLine);
        } else if (InputCheck == QLatin1String("edt")) {
            if (!checked(QStringLiteral("da_books")) || !checked(QStringLiteral("da_books_e")))
                return;
            // The code is looked up only when it was changed, since the book's own code is in the
            // table and would count as taken.
            if (typed.code != bo_code && isBookCodeTaken(db, typed.code))
                return duplicate();
            if (bo_no == 0)
                return;
            // Collects the columns whose value differs from loaded_, each with the value read and
            // the value wanted. If the opening amount alone goes from 10000 to 15000, the list
            // holds one change: bo_bgbalance, 10000, 15000.
            std::vector<db::ColumnChange> changes;
            auto change = [&changes](const char *column, const QVariant &read, const QVariant &wanted) {
                if (read != wanted)
                    changes.push_back({QString::fromLatin1(column), read, wanted});
            };
            change("bo_code", loaded_.code, typed.code);
            change("bo_name", loaded_.name, typed.name);
            change("bo_type", loaded_.type, typed.type);
            change("bo_bgbalance", loaded_.opening, typed.opening);
            change("bo_memo", loaded_.memo, typed.memo);
            const int no = bo_no;
            db::withTransaction(db, [&] { updateBookChanges(db, no, changes); });
            // What was typed is now what is stored, so the next save is compared with it and not
            // with the values from before this one.
            loaded_ = typed;
            bo_code = typed.code;
            // The present balance is not among the panel's fields, so it is read from the table
            // and the list shows the stored figure.
            const double present =
                db::scalarDouble(db, QStringLiteral("select bo_prbalance from books where bo_no = :no"), {{"no", no}});
            // The row is looked up by key, and a book missing from the list is simply not redrawn.
            const int r = bookRecordOf(no);
            if (r >= 0)
                bookRowText(r, no, typed, present);
        } else {
            return;
        }
    } catch (const std::exception &) {
        QMessageBox::critical(this, QStringLiteral("오류"), kBookSaveFailed);
        return;
    }
    // Puts the focus on the new button, ready for the next book; the lookup uses the name given to
    // the button in buildUi.
    if (QWidget *b = findChild<QWidget *>(QStringLiteral("btn_bo_new")))
        b->setFocus();
}

} // namespace kovantu::app
