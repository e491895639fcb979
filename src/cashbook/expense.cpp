/*
 * Runs the dialog in which a cash-book entry is written or corrected. The grid is the working copy
 * of the lines: the input boxes make or change one line at a time, and the database is written
 * only when the entry is completed, through writeEntry in one transaction. FormShow loads the book
 * from the host and, for a correction, the stored lines from the database. Three text flags steer
 * it: InputCheck tells a new entry ("ins") from a stored one ("edt"), ContentInputCheck says the
 * same of the line in the boxes, and EditCheck becomes "yes" once a stored entry has been changed.
 */
#include "cashbook/expense.h"

#include "app/amountbox.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "books/accounttitlefind.h"
#include "books/booksfind.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/text/cp949.h"
#include "platform/text/datetext.h"

#include <QAction>
#include <cmath>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::app {

namespace {

const QString F_ACOUNT = QStringLiteral("acount");
const QString F_LINK = QStringLiteral("Link");
const QString F_SUM = QStringLiteral("sum");
const QString F_NO = QStringLiteral("no");
const QString F_GUBUN = QStringLiteral("gubun");
const QString F_ACBONO = QStringLiteral("acbono");
const QString F_BOCODE = QStringLiteral("bocode");
const QString F_JUKYO = QStringLiteral("jukyo");

// setLines and ac_savExecute fill records by position, so the order returned here must match
// theirs. Hidden columns carry the kind, number and book code of a line, which the user does not
// see but lines() reads back.
std::vector<grid::GridColumn> lineColumns()
{
    auto col = [](const QString &f, const QString &caption, int width) {
        grid::GridColumn c;
        c.field = f;
        c.caption = caption;
        c.width = width;
        return c;
    };
    auto hidden = [&](const QString &f, const QString &caption) {
        grid::GridColumn c = col(f, caption, 0);
        c.visible = false;
        c.hiddenKey = true;
        c.customizable = false;
        return c;
    };
    grid::GridColumn account = col(F_ACOUNT, QStringLiteral("항목"), 140);
    account.footer = {grid::SummaryKind::Count, QStringLiteral("#,##0")};
    grid::GridColumn sum = col(F_SUM, QStringLiteral("금액"), 110);
    sum.kind = grid::ColumnKind::Number;
    sum.footer = {grid::SummaryKind::Sum, QStringLiteral("#,##0")};
    return {account, col(F_LINK, QStringLiteral("관련장부"), 140), sum,
            hidden(F_NO, QStringLiteral("입력번호")), hidden(F_GUBUN, QStringLiteral("구분")),
            hidden(F_ACBONO, QStringLiteral("계정,장부번호")), hidden(F_BOCODE, QStringLiteral("장부코드")),
            col(F_JUKYO, QStringLiteral("적요"), 220)};
}

// With no focus policy, Tab and clicks pass these boxes by and leave the keyboard to the boxes
// that take input.
QLineEdit *readOnlyBox(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

void inform(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QStringLiteral("확인"), text);
}

} // namespace

TExpense_f::TExpense_f(Tdbmdl_f &dm, const ProgramFolder &folder, CashBookHost &host, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder), host_(host)
{
    setObjectName(QStringLiteral("TExpense_f"));
    setWindowTitle(QStringLiteral("입출금 작성"));
    setPickWindow(QStringLiteral("TExpense_f"), this);

    auto *outer = new QVBoxLayout(this);
    lab_gerae = new QLabel(this);
    lab_gerae->setObjectName(QStringLiteral("lab_gerae"));
    QFont big = lab_gerae->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lab_gerae->setFont(big);
    outer->addWidget(lab_gerae);

    auto *head = new QHBoxLayout;
    auto *dateBox = new QGroupBox(QStringLiteral("거래일자"), this);
    auto *dateLay = new QHBoxLayout(dateBox);
    dte_date = new QLineEdit(dateBox);
    dte_date->setObjectName(QStringLiteral("dte_date"));
    // With a mask an empty box still returns its separators, "--", so the other methods ask
    // dateText() rather than test the text for being empty.
    dte_date->setInputMask(QStringLiteral("9999-99-99"));
    edt_week = readOnlyBox(dateBox, "edt_week");
    dateLay->addWidget(dte_date);
    dateLay->addWidget(edt_week);
    head->addWidget(dateBox, 0, Qt::AlignTop);

    auto *bookBox = new QGroupBox(QStringLiteral("장부"), this);
    auto *bookLay = new QFormLayout(bookBox);
    edt_name = new QLineEdit(bookBox);
    edt_name->setObjectName(QStringLiteral("edt_name"));
    edt_name->setToolTip(QStringLiteral("장부명의 일부를 입력한 뒤 Enter."));
    QAction *namePick = edt_name->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                            QLineEdit::TrailingPosition);
    namePick->setObjectName(QStringLiteral("edt_nameButton"));
    connect(namePick, &QAction::triggered, this, &TExpense_f::pickBook);
    edt_code = readOnlyBox(bookBox, "edt_code");
    edt_booktype = readOnlyBox(bookBox, "edt_booktype");
    edt_prbalance = readOnlyBox(bookBox, "edt_prbalance");
    edt_memo = readOnlyBox(bookBox, "edt_memo");
    bookLay->addRow(QStringLiteral("장부명"), edt_name);
    bookLay->addRow(QStringLiteral("코드"), edt_code);
    bookLay->addRow(QStringLiteral("장부구분"), edt_booktype);
    bookLay->addRow(QStringLiteral("현잔액"), edt_prbalance);
    bookLay->addRow(QStringLiteral("메모"), edt_memo);
    head->addWidget(bookBox, 1);
    outer->addLayout(head);

    // The line inputs.
    auto *inputs = new QGroupBox(this);
    auto *inLay = new QFormLayout(inputs);
    cmb_gubun = new QComboBox(inputs);
    cmb_gubun->setObjectName(QStringLiteral("cmb_gubun"));
    cmb_gubun->addItems({QStringLiteral("금전출납"), QStringLiteral("금전이체")});
    cmb_gubun->setToolTip(QStringLiteral(
        "[금전출납]:입금 또는 출금, [금전이체]:장부간 잔액 이체.(예:카드매출 금액을 통장으로 입금. 통장 잔액을 현금으로 "
        "찾음.)"));
    edt_bocode = new QLineEdit(inputs);
    edt_bocode->setObjectName(QStringLiteral("edt_bocode"));
    edt_account = new QLineEdit(inputs);
    edt_account->setObjectName(QStringLiteral("edt_account"));
    edt_account->setToolTip(QStringLiteral("금전출납 항목 또는 금전이체할 장부의 일부를 입력한 뒤 Enter."));
    QAction *accountPick = edt_account->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                  QLineEdit::TrailingPosition);
    accountPick->setObjectName(QStringLiteral("edt_accountButton"));
    // The button searches with no text; the Enter key, connected further down, searches with what
    // was typed.
    connect(accountPick, &QAction::triggered, this, [this] { pickForLine(false); });
    ced_won = new AmountBox(inputs);
    ced_won->setObjectName(QStringLiteral("ced_won"));
    edt_jukyo = new QPlainTextEdit(inputs);
    edt_jukyo->setObjectName(QStringLiteral("edt_jukyo"));
    edt_jukyo->setToolTip(QStringLiteral("금전출납 사유 등을 간단히 입력."));
    edt_jukyo->setMaximumHeight(60);
    inLay->addRow(QStringLiteral("구분"), cmb_gubun);
    inLay->addRow(QStringLiteral("코드"), edt_bocode);
    inLay->addRow(QStringLiteral("*항목"), edt_account);
    inLay->addRow(QStringLiteral("금액"), ced_won);
    inLay->addRow(QStringLiteral("적요"), edt_jukyo);

    auto *lineButtons = new QHBoxLayout;
    // Adding the action to the dialog itself keeps its shortcut working wherever the focus is in
    // the window, not only through a button or menu.
    auto makeAction = [this](const char *name, const QString &caption, const QKeySequence &key, const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setToolTip(hint);
        addAction(a);
        return a;
    };
    ac_add = makeAction("ac_add", QStringLiteral("추가"), Qt::Key_F2, QStringLiteral("금전출납 항목을 추가합니다."));
    ac_edt = makeAction("ac_edt", QStringLiteral("수정"), Qt::Key_F8, QStringLiteral("선택한 금전출납 항목을 수정합니다."));
    ac_del = makeAction("ac_del", QStringLiteral("삭제"), Qt::Key_F9, QStringLiteral("선택한 금전출납 항목을 삭제합니다."));
    ac_sav = makeAction("ac_sav", QStringLiteral("저장"), Qt::Key_F3,
                        QStringLiteral("추가 또는 수정된 금전출납 항목을 저장합니다."));
    ac_cns = makeAction("ac_cns", QStringLiteral("취소"), Qt::Key_F4, QStringLiteral("추가 또는 수정 작업을 취소합니다. "));
    ac_close = makeAction("ac_close", QStringLiteral("취소닫기"), Qt::Key_Escape,
                          QStringLiteral("변경된 내용을 저장하지 않고 입력 창을 닫습니다."));
    ac_continue = makeAction("ac_continue", QStringLiteral("완료연속"), QKeySequence(Qt::CTRL | Qt::Key_N), {});
    ac_ext = makeAction("ac_ext", QStringLiteral("완료닫기"), QKeySequence(Qt::CTRL | Qt::Key_S),
                        QStringLiteral("변경된 내용 저장후 입력 창을 닫습니다."));
    // Each button takes its name from its action, so ac_add gives btn_add. objectName() returns a
    // copy, so the action keeps its own name.
    for (QAction *a : {ac_add, ac_edt, ac_del, ac_sav, ac_cns})
        lineButtons->addWidget(actionButton(a->objectName().replace(QStringLiteral("ac_"), QStringLiteral("btn_")), a, this));
    inLay->addRow(lineButtons);

    auto *middle = new QHBoxLayout;
    middle->addWidget(inputs);
    dwGrid1 = new grid::Grid(lineColumns(), {}, this);
    dwGrid1->setObjectName(QStringLiteral("dwGrid1"));
    dwGrid1->view()->setObjectName(QStringLiteral("dwGrid1TV1"));
    dwGrid1->setReadOnly(true);
    dwGrid1->setIndicatorVisible(true);
    dwGrid1->setFooterVisible(true);
    dwGrid1->setGroupByBoxVisible(false);
    // Without sorting or filtering a record's number is the line's place in the entry; DelLine,
    // the deletion and the order in which lines() returns the lines rely on that.
    dwGrid1->setSortingEnabled(false);
    dwGrid1->setFilteringEnabled(false);
    dwGrid1->restoreLayout(folder_.filePath(QStringLiteral("TableConf/Expense1.ini")));
    middle->addWidget(dwGrid1, 1);
    outer->addLayout(middle, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *done = new QToolButton(this);
    done->setObjectName(QStringLiteral("btn_ext"));
    done->setDefaultAction(ac_ext);
    done->setPopupMode(QToolButton::MenuButtonPopup);
    auto *doneMenu = new QMenu(done);
    doneMenu->addAction(ac_continue);
    doneMenu->addAction(ac_ext);
    done->setMenu(doneMenu);
    bottom->addWidget(done);
    bottom->addWidget(actionButton(QStringLiteral("btn_close"), ac_close, this));
    outer->addLayout(bottom);

    connect(ac_add, &QAction::triggered, this, &TExpense_f::ac_addExecute);
    // Cancelling a line needs the same steps as starting one: empty the boxes and return to
    // adding.
    connect(ac_cns, &QAction::triggered, this, &TExpense_f::ac_addExecute);
    connect(ac_edt, &QAction::triggered, this, &TExpense_f::ac_edtExecute);
    connect(ac_del, &QAction::triggered, this, &TExpense_f::ac_delExecute);
    connect(ac_sav, &QAction::triggered, this, &TExpense_f::ac_savExecute);
    // Closing this way has nothing to undo, since changes to the entry at hand are in the grid
    // alone.
    connect(ac_close, &QAction::triggered, this, &QDialog::reject);
    connect(ac_continue, &QAction::triggered, this, [this] { ac_continueExecute(); });
    connect(ac_ext, &QAction::triggered, this, [this] {
        if (ac_extExecute())
            accept();
    });
    connect(cmb_gubun, &QComboBox::currentIndexChanged, this, &TExpense_f::gubunChanged);
    connect(dwGrid1, &grid::Grid::recordClicked, this, &TExpense_f::lineClicked);
    // Only a stored entry notes the change, because writeEntry skips one that was not touched; a
    // new entry is written whenever it has lines.
    connect(dte_date, &QLineEdit::textChanged, this, [this] {
        showWeekday();
        if (InputCheck == QLatin1String("edt"))
            EditCheck = QStringLiteral("yes");
    });
    connect(edt_name, &QLineEdit::textChanged, this, [this] {
        if (InputCheck == QLatin1String("edt"))
            EditCheck = QStringLiteral("yes");
    });
    connect(edt_account, &QLineEdit::returnPressed, this, [this] { pickForLine(true); });
    connect(dte_date, &QLineEdit::returnPressed, edt_account, qOverload<>(&QWidget::setFocus));

    FormShow();
}

// The name may by now belong to another dialog of this kind, whose registration must stay.
TExpense_f::~TExpense_f()
{
    if (pickWindow(QStringLiteral("TExpense_f")) == this)
        setPickWindow(QStringLiteral("TExpense_f"), nullptr);
}

// The blocker keeps the index change from running gubunChanged, whose work is done here anyway.
// DelLine and ContentInputCheck are left to the callers.
void TExpense_f::clearInputs()
{
    LinkedBookNO = 0;
    AccountNo = 0;
    LinkedBookType.clear();
    const QSignalBlocker block(cmb_gubun);
    cmb_gubun->setCurrentIndex(0);
    edt_bocode->clear();
    edt_bocode->setEnabled(false);
    edt_account->clear();
    ced_won->setValue(0);
    edt_jukyo->clear();
}

// Date, book and side are left as they are, which lets ac_continueExecute start the next entry
// with them. skey returns to 0 and InputCheck to "ins", so the next write adds an entry instead of
// replacing the last one.
void TExpense_f::reset()
{
    InputCheck = QStringLiteral("ins");
    EditCheck = QStringLiteral("no");
    ContentInputCheck = QStringLiteral("ins");
    DelLine = -1;
    skey = 0;
    dwGrid1->setRows({});
    clearInputs();
}

void TExpense_f::FormShow()
{
    reset();
    const CashBookHost::Book b = host_.chosenBook();
    {
        const QSignalBlocker block(edt_name);
        BookNo = b.no;
        edt_code->setText(b.code);
        edt_name->setText(b.name);
        edt_booktype->setText(b.type);
        // The balance is shown in whole won with digit grouping: 1234567.4 reads as "1,234,567".
        edt_prbalance->setText(QLocale(QLocale::Korean).toString(std::llround(b.prbalance)));
        edt_memo->setText(b.memo);
    }
    gerae = host_.entrySide();
    if (host_.openMode() == QLatin1String("grid")) {
        skey = host_.selectedEntryKey();
        const cashbook::StoredEntry stored = cashbook::readCashEntry(dm_.FDConnection1, skey);
        {
            // With the signals blocked the weekday is not refreshed either, hence the call to
            // showWeekday after both branches.
            const QSignalBlocker block(dte_date);
            dte_date->setText(stored.date);
        }
        setLines(stored.lines);
        // The side found in the stored rows overrides the host's, and the host is told so that
        // both agree. For an entry whose kind gives no side, the host's choice stands.
        if (!stored.side.isEmpty()) {
            gerae = stored.side;
            host_.setEntrySide(gerae);
        }
        // Set only after the boxes are filled, so loading an entry does not count as changing it.
        InputCheck = QStringLiteral("edt");
        EditCheck = QStringLiteral("no");
    } else {
        const QSignalBlocker block(dte_date);
        dte_date->setText(QDate::currentDate().toString(Qt::ISODate));
    }
    showWeekday();
    lab_gerae->setText(gerae == QLatin1String("I") ? QStringLiteral("수입") : QStringLiteral("지출"));
}

void TExpense_f::showWeekday()
{
    // A date not yet complete comes back empty from dateText(), which makes the QDate invalid and
    // the weekday blank.
    const QDate d = QDate::fromString(dateText(), Qt::ISODate);
    edt_week->setText(d.isValid() ? QLocale(QLocale::Korean).dayName(d.dayOfWeek(), QLocale::LongFormat) : QString());
}

QString TExpense_f::dateText() const
{
    // A date only half typed, or one that is no day, counts as none, as in the deal entry.
    const QString t = dte_date->text();
    return text::parseDateText(t).isValid() ? t : QString();
}

void TExpense_f::setLines(const std::vector<cashbook::CashLine> &lines)
{
    std::vector<grid::Record> rows;
    // The fourth value belongs to the no column, which this dialog leaves empty; the rest follow
    // the order of lineColumns.
    for (const cashbook::CashLine &l : lines)
        rows.push_back({l.account, l.link, l.won, QVariant(), l.gubun, l.acbono, l.bocode, l.jukyo});
    dwGrid1->setRows(std::move(rows));
}

// Reads the cells by field name, the hidden ones included, so it gives back what setLines put in.
std::vector<cashbook::CashLine> TExpense_f::lines() const
{
    std::vector<cashbook::CashLine> out;
    for (int r = 0; r < dwGrid1->recordCount(); ++r) {
        cashbook::CashLine l;
        l.account = dwGrid1->value(r, F_ACOUNT).toString();
        l.link = dwGrid1->value(r, F_LINK).toString();
        l.won = dwGrid1->value(r, F_SUM).toDouble();
        l.gubun = dwGrid1->value(r, F_GUBUN).toInt();
        l.acbono = dwGrid1->value(r, F_ACBONO).toInt();
        l.bocode = dwGrid1->value(r, F_BOCODE).toString();
        l.jukyo = dwGrid1->value(r, F_JUKYO).toString();
        out.push_back(l);
    }
    return out;
}

cashbook::CashEntry TExpense_f::entry() const
{
    cashbook::CashEntry e;
    e.side = gerae == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("J");
    e.date = dateText();
    e.bookNo = BookNo;
    e.bookCode = edt_code->text();
    e.bookName = edt_name->text();
    e.bookType = edt_booktype->text();
    e.lines = lines();
    return e;
}

// A title's number and a book's number both end up in acbono, so what was picked for one kind must
// not survive a change to the other. The amount and the memo suit both and stay. The code box is
// enabled for a transfer only.
void TExpense_f::gubunChanged(int index)
{
    edt_bocode->clear();
    edt_bocode->setEnabled(index == 1);
    edt_account->clear();
    LinkedBookNO = 0;
    LinkedBookType.clear();
    AccountNo = 0;
}

void TExpense_f::pickForLine(bool byEnter)
{
    const QString typed = byEnter ? edt_account->text() : QString();
    if (cmb_gubun->currentIndex() == 1) {
        // The tag names which of the dialog's two book searches is running, the linked book here
        // and the entry's own book in pickBook, and has to be set before the search starts.
        callerTags.BooksFindCaller = QStringLiteral("Expense_link");
        runBooksFind(dm_, folder_, this, typed);
    } else {
        runAccountTitleFind(dm_, folder_, this, typed);
    }
}

void TExpense_f::pickBook()
{
    callerTags.BooksFindCaller = QStringLiteral("Expense");
    runBooksFind(dm_, folder_, this, QString());
}

// Takes a value by the name of the field it is meant for; other names are ignored. A book number
// that cannot be converted becomes 0, which completionChecks treats as no book and lineRefusal as
// no target.
void TExpense_f::setFormValue(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("BookNo"))
        BookNo = value.toInt();
    else if (name == QLatin1String("AccountNo"))
        AccountNo = value.toInt();
    else if (name == QLatin1String("LinkedBookNO"))
        LinkedBookNO = value.toInt();
    else if (name == QLatin1String("LinkedBookType"))
        LinkedBookType = value.toString();
}

void TExpense_f::lineClicked(int record)
{
    if (record < 0 || record >= dwGrid1->recordCount())
        return;
    // From here the next save replaces this line, since ac_savExecute goes by these two fields.
    ContentInputCheck = QStringLiteral("edt");
    DelLine = record;
    const int gubun = dwGrid1->value(record, F_GUBUN).toInt();
    {
        // gubunChanged would empty the boxes; the one step of it that is needed, enabling the code
        // box, is done by hand below.
        const QSignalBlocker block(cmb_gubun);
        cmb_gubun->setCurrentIndex(gubun == 1 ? 1 : 0);
    }
    edt_bocode->setEnabled(gubun == 1);
    if (gubun == 1) {
        // A transfer line keeps the other book's type in the acount column and its name in Link,
        // so the name goes into the box and the type into LinkedBookType.
        LinkedBookType = dwGrid1->value(record, F_ACOUNT).toString();
        edt_account->setText(dwGrid1->value(record, F_LINK).toString());
        AccountNo = 0;
        LinkedBookNO = dwGrid1->value(record, F_ACBONO).toInt();
        edt_bocode->setText(dwGrid1->value(record, F_BOCODE).toString());
    } else {
        LinkedBookType.clear();
        edt_account->setText(dwGrid1->value(record, F_ACOUNT).toString());
        AccountNo = dwGrid1->value(record, F_ACBONO).toInt();
        LinkedBookNO = 0;
        edt_bocode->clear();
    }
    ced_won->setValue(dwGrid1->value(record, F_SUM).toDouble());
    edt_jukyo->setPlainText(dwGrid1->value(record, F_JUKYO).toString());
}

void TExpense_f::ac_addExecute()
{
    ContentInputCheck = QStringLiteral("ins");
    clearInputs();
    cmb_gubun->setFocus();
}

void TExpense_f::ac_edtExecute()
{
    ContentInputCheck = QStringLiteral("edt");
    cmb_gubun->setFocus();
}

void TExpense_f::ac_savExecute()
{
    // Asked before the other checks; on "No" the boxes keep their content and the cursor goes to
    // the amount.
    if (ced_won->value() == 0
        && QMessageBox::question(this, QStringLiteral("확인"), cashbook::kZeroAmountQuestion,
                                 QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes) {
        ced_won->setFocus();
        return;
    }
    cashbook::CashLine line;
    line.gubun = cmb_gubun->currentIndex() == 1 ? 1 : 0;
    if (line.gubun == 1) {
        line.account = LinkedBookType;
        line.link = edt_account->text();
        line.acbono = LinkedBookNO;
        line.bocode = edt_bocode->text();
    } else {
        line.account = edt_account->text();
        line.acbono = AccountNo;
    }
    line.won = ced_won->value();
    // Cut to the stored width already here, so the grid shows the memo as it will be saved;
    // writeCashEntry applies the same width again.
    line.jukyo = text::cutCp949(edt_jukyo->toPlainText(), 100);
    // entry() is needed here for its side and book number, which the transfer checks look at.
    const QString refusal = cashbook::lineRefusal(line, entry());
    if (!refusal.isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("오류"), refusal);
        return;
    }
    const grid::Record row{line.account, line.link, line.won, QVariant(), line.gubun, line.acbono, line.bocode,
                           line.jukyo};
    std::vector<grid::Record> rows;
    for (int r = 0; r < dwGrid1->recordCount(); ++r) {
        grid::Record rec;
        for (int c = 0; c < int(row.size()); ++c)
            rec.push_back(dwGrid1->model().value(r, c));
        rows.push_back(std::move(rec));
    }
    int focus = -1;
    // With three lines and DelLine at 1, a correction replaces the second line and focuses it; an
    // addition appends a fourth and focuses record 3.
    if (ContentInputCheck == QLatin1String("edt")) {
        if (DelLine >= 0 && DelLine < int(rows.size())) {
            rows[std::size_t(DelLine)] = row;
            focus = DelLine;
        }
    } else {
        rows.push_back(row);
        focus = int(rows.size()) - 1;
    }
    dwGrid1->setRows(std::move(rows));
    if (focus >= 0)
        dwGrid1->focusRecord(focus);
    ContentInputCheck = QStringLiteral("ins");
    if (InputCheck == QLatin1String("edt"))
        EditCheck = QStringLiteral("yes");
    clearInputs();
    cmb_gubun->setFocus();
}

void TExpense_f::ac_delExecute()
{
    if (dwGrid1->recordCount() == 0)
        return;
    // The focused line, not the first one, when no line was clicked yet.
    const int line = dwGrid1->currentRecord() >= 0 ? dwGrid1->currentRecord() : DelLine;
    if (QMessageBox::question(this, QStringLiteral("확인"), QStringLiteral("정말로 삭제 하시겠습니까?"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    std::vector<cashbook::CashLine> all = lines();
    if (line < 0 || line >= int(all.size())) {
        inform(this, QStringLiteral("자료를 삭제할 수 없습니다. 확인하고 다시 삭제를 시도하세요."));
        return;
    }
    all.erase(all.begin() + line);
    setLines(all);
    // Removing a line moves the later ones up by one, so a remembered number could point at the
    // wrong line; both fields go back to adding.
    ContentInputCheck = QStringLiteral("ins");
    DelLine = -1;
    if (InputCheck == QLatin1String("edt"))
        EditCheck = QStringLiteral("yes");
    clearInputs();
    cmb_gubun->setFocus();
}

bool TExpense_f::completionChecks()
{
    if (dateText().isEmpty()) {
        inform(this, cashbook::kNoDate);
        dte_date->setFocus();
        return false;
    }
    // The name alone is not enough: it can be typed without picking a book, and the rows are
    // stored under BookNo.
    if (edt_name->text().isEmpty() || BookNo == 0) {
        inform(this, cashbook::kNoBook);
        edt_name->setFocus();
        return false;
    }
    return true;
}

bool TExpense_f::writeEntry()
{
    // An unchanged stored entry counts as written; writing it would only delete its rows and
    // insert them again under a new key.
    if (InputCheck == QLatin1String("edt") && EditCheck != QLatin1String("yes"))
        return true;
    // A new entry without lines has nothing to store. A stored entry whose lines were all removed
    // goes on, and writeCashEntry then deletes it.
    if (InputCheck != QLatin1String("edt") && dwGrid1->recordCount() == 0)
        return true;
    const cashbook::CashEntry e = entry();
    const int oldKey = InputCheck == QLatin1String("edt") ? skey : 0;
    int key = 0;
    try {
        // Deleting the old rows and inserting the new ones succeed or fail together, so a failure
        // keeps the stored entry as it was.
        db::withTransaction(dm_.FDConnection1, [&] { key = cashbook::writeCashEntry(dm_.FDConnection1, e, oldKey); });
    } catch (const UserError &error) {
        QMessageBox::critical(this, QStringLiteral("오류"), error.message());
        return false;
    } catch (const std::exception &) {
        QMessageBox::critical(this, QStringLiteral("오류"), cashbook::kEntrySaveFailed);
        return false;
    }
    // Taken over only after the transaction succeeded; after a failure skey still names the stored
    // rows for another try.
    skey = key;
    return true;
}

bool TExpense_f::ac_extExecute()
{
    // A new entry with no lines closes without asking for a date or a book, and the host is not
    // told, as nothing was written.
    if (InputCheck == QLatin1String("ins") && dwGrid1->recordCount() == 0)
        return true;
    if (!completionChecks())
        return false;
    if (!writeEntry())
        return false; // the lines stay for another try
    host_.entryWritten();
    return true;
}

bool TExpense_f::ac_continueExecute()
{
    if (!completionChecks())
        return false;
    if (!writeEntry())
        return false;
    // Comes only after a successful write, as it empties the grid. The dialog then holds a new
    // entry, even if a stored one was being corrected.
    reset();
    cmb_gubun->setFocus();
    return true;
}

} // namespace kovantu::app
