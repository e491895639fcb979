/*
 * Removes an employee whose deals must stay, either by merging him into another employee or by
 * cutting the deals loose. Each of the two database functions runs one transaction that rewrites
 * the employee key in nine tables and deletes the damdang row last. TEmployeeMerge_f collects two
 * keys, NoDelete and NoRemain, through the employee finder, checks them and calls MergeEmployee.
 * TEmployeeDeleteMSG_f offers the choice between that window and DeleteEmployeeKeepingDeals, and
 * tells the register by signal what happened. A key of 0 means no employee, both in the windows
 * and in the tables.
 */
#include "masters/employees/employeemerge.h"

#include "access/employeefind.h"
#include "access/rights.h"
#include "app/bulklist.h"
#include "app/dbmdl.h"
#include "app/formbinding.h"
#include "app/libmain.h"
#include "app/smallwindows.h"
#include "masters/employees/employeerecord.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kovantu::app {

namespace {

// Callers may pass no step, and calling an empty std::function throws std::bad_function_call,
// which would break off the rewrite.
void stepped(const std::function<void()> &step)
{
    if (step)
        step();
}

} // namespace

void MergeEmployee(db::Database &db, int from, int into, const std::function<void()> &step)
{
    // The same row on both sides would be deleted with every deal still naming it.
    if (from == into)
        throw UserError(kEmployeeMergeSame);
    db::Transaction tx(db);
    // Checked inside the transaction although the window asks beforehand: another administrator
    // may have been removed while the question was on the screen.
    refuseLastAdministrator(db, from, kLastAdminNoDelete);
    // Both rows are locked, so neither can go on another computer before this commits; what is
    // gone already was deleted after the pick, and the merge says so instead of moving nothing.
    QSqlQuery removed = db::exec(db, QStringLiteral("select da_no from damdang where da_no = :from with lock"),
                                 {{QStringLiteral("from"), from}});
    const bool removedExists = removed.next();
    // next() returns false both for a missing row and for a failed fetch, such as a lock that was
    // not granted. The error is looked at first, so a database failure is not reported as a
    // deleted employee.
    if (removed.lastError().isValid())
        throw db::DbError(QStringLiteral("fetch: the employee to remove"), removed.lastError());
    if (!removedExists)
        throw UserError(kEmployeeMergeDeleteGone);
    // The stored code and name, read inside the transaction: what the deals will carry.
    QSqlQuery q = db::exec(db, QStringLiteral("select da_code, da_name from damdang where da_no = :into with lock"),
                           {{QStringLiteral("into"), into}});
    const bool remainsExists = q.next();
    // The same distinction as for the employee to remove: a failed fetch is a DbError, a missing
    // row a UserError the user can act on.
    if (q.lastError().isValid())
        throw db::DbError(QStringLiteral("fetch: the employee who remains"), q.lastError());
    if (!remainsExists)
        throw UserError(kEmployeeMergeRemainGone);
    // Taken while q still stands on the locked row. The map serves the statements that name all
    // four placeholders; those that name fewer get maps of their own.
    const db::Params moved{{QStringLiteral("into"), into},
                           {QStringLiteral("code"), cutEmployeeText(QStringLiteral("da_code"), db::asText(q.value(0)))},
                           {QStringLiteral("name"), cutEmployeeText(QStringLiteral("da_name"), db::asText(q.value(1)))},
                           {QStringLiteral("from"), from}};
    const db::Params fromKey{{QStringLiteral("from"), from}};
    // These tables carry the employee's code and name beside the key, so all three change
    // together. Merging 7 into 3 turns ch_da_no 7 into 3 and gives the deal the code and name of
    // 3; with the key alone it would still show the removed employee.
    for (const char *sql :
         {"update maechul_sum set cs_da_no = :into, cs_dacode = :code, cs_daname = :name where cs_da_no = :from",
          "update maechul set ch_da_no = :into, ch_dacode = :code, ch_daname = :name where ch_da_no = :from",
          "update sugum set su_da_no = :into, su_dacode = :code, su_daname = :name where su_da_no = :from"}) {
        db::execWrite(db, QString::fromLatin1(sql), moved);
        stepped(step);
    }
    // In these three tables the key is set to 0 and not moved to the remaining employee, so no row
    // still names a key that is about to go.
    for (const char *sql : {"update delmcsum set ds_da_no = 0 where ds_da_no = :from",
                            "update delmc set dh_da_no = 0 where dh_da_no = :from",
                            "update delsg set du_da_no = 0 where du_da_no = :from"}) {
        db::execWrite(db, QString::fromLatin1(sql), fromKey);
        stepped(step);
    }
    // The same rewrite as for the deals, but the name columns here are es_damdang and ba_damdang.
    for (const char *sql :
         {"update estimate set es_da_no = :into, es_dacode = :code, es_damdang = :name where es_da_no = :from",
          "update balju set ba_da_no = :into, ba_dacode = :code, ba_damdang = :name where ba_da_no = :from"}) {
        db::execWrite(db, QString::fromLatin1(sql), moved);
        stepped(step);
    }
    // Customers in charge follow, or an employee limited to his own would no longer see them.
    db::execWrite(db, QStringLiteral("update customer set cu_da_no = :into where cu_da_no = :from"),
                  {{QStringLiteral("into"), into}, {QStringLiteral("from"), from}});
    stepped(step);
    // Last, once the nine updates have moved or cleared the key. With this delete a full merge
    // makes ten step calls, as does DeleteEmployeeKeepingDeals; both share kEmployeeRewriteSteps
    // as the gauge's length, so a statement added to either must be matched there.
    db::execWrite(db, QStringLiteral("delete from damdang where da_no = :from"), fromKey);
    stepped(step);
    tx.commit();
}

// Deletes the employee and sets his key to 0 in the nine tables that refer to him, all in one
// transaction. Only the key columns are written: a deal with ch_da_no 7 ends with 0, while its
// ch_dacode and ch_daname are not touched. The last top administrator is refused before anything
// is changed.
void DeleteEmployeeKeepingDeals(db::Database &db, int no, const std::function<void()> &step)
{
    db::Transaction tx(db);
    refuseLastAdministrator(db, no, kLastAdminNoDelete);
    const db::Params p{{QStringLiteral("no"), no}};
    // The order matters at the end: the employee's own row goes after the references to it. Every
    // statement takes the single parameter :no, so one map serves them all.
    for (const char *sql : {"update maechul_sum set cs_da_no = 0 where cs_da_no = :no",
                            "update maechul set ch_da_no = 0 where ch_da_no = :no",
                            "update sugum set su_da_no = 0 where su_da_no = :no",
                            "update delmcsum set ds_da_no = 0 where ds_da_no = :no",
                            "update delmc set dh_da_no = 0 where dh_da_no = :no",
                            "update delsg set du_da_no = 0 where du_da_no = :no",
                            "update estimate set es_da_no = 0 where es_da_no = :no",
                            "update balju set ba_da_no = 0 where ba_da_no = :no",
                            "update customer set cu_da_no = 0 where cu_da_no = :no",
                            "delete from damdang where da_no = :no"}) {
        db::execWrite(db, QString::fromLatin1(sql), p);
        stepped(step);
    }
    tx.commit();
}

// ---------------------------------------------------------------- TEmployeeMerge_f

TEmployeeMerge_f::TEmployeeMerge_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder)
{
    setObjectName(QStringLiteral("EmployeeMerge_f"));
    setWindowTitle(applicationTitle());

    auto action = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    ac_right = action("ac_right", QStringLiteral("병합"));
    ac_ext = action("ac_ext", QStringLiteral("닫기"));
    ac_ext->setShortcut(Qt::Key_Escape);
    // A shortcut works only for an action that belongs to a widget, so the action is added to the
    // window itself for Escape to reach it.
    addAction(ac_ext);
    ac_dfind = action("ac_dfind", QStringLiteral("..."));
    ac_rfind = action("ac_rfind", QStringLiteral("..."));
    connect(ac_right, &QAction::triggered, this, &TEmployeeMerge_f::ac_rightExecute);
    connect(ac_ext, &QAction::triggered, this, &TEmployeeMerge_f::ac_extExecute);
    connect(ac_dfind, &QAction::triggered, this, &TEmployeeMerge_f::edt_dnamePropertiesButtonClick);
    connect(ac_rfind, &QAction::triggered, this, &TEmployeeMerge_f::edt_rnamePropertiesButtonClick);

    btn_ext = actionButton(QStringLiteral("btn_ext"), ac_ext, this);
    btn_ext->setMinimumSize(80, 28);
    btn_right = actionButton(QStringLiteral("btn_right"), ac_right, this);
    btn_right->setMinimumSize(80, 60);

    lab_title = boldTitle(this, QStringLiteral("lab_title"), QStringLiteral("사원 병합"), 18);
    auto *titleBar = new QHBoxLayout;
    titleBar->addWidget(lab_title);
    titleBar->addStretch(1);
    titleBar->addWidget(btn_ext);

    // Builds one side of the window and sets the caller's field pointers through the reference
    // parameters. The prefix forms the object names: "d" gives pnl_d, edt_dcode, edt_dname and
    // btn_dname.
    auto panel = [this](const QString &caption, const char *prefix, QLineEdit *&code, QLineEdit *&name,
                        QAction *find) {
        auto *g = new QGroupBox(caption, this);
        g->setObjectName(QStringLiteral("pnl_%1").arg(QLatin1String(prefix)));
        const QByteArray p(prefix);
        code = new QLineEdit(g);
        code->setObjectName(QLatin1String("edt_" + p + "code"));
        code->setMaxLength(20);
        // What the merge writes is the picked employee as stored, so nothing here is typed in.
        code->setReadOnly(true);
        name = new QLineEdit(g);
        name->setObjectName(QLatin1String("edt_" + p + "name"));
        name->setMaxLength(40);
        name->setToolTip(QStringLiteral("사원명의 일부를 입력한 뒤 Enter를 누르면 사원을 선택할 수 있습니다."));
        name->setStyleSheet(QStringLiteral("QLineEdit { background: #FFF8DC; }"));
        auto *button = actionButton(QStringLiteral("btn_%1name").arg(QLatin1String(prefix)), find, g);
        button->setFixedWidth(28);
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(0);
        nameRow->addWidget(name, 1);
        nameRow->addWidget(button);
        auto *grid = new QGridLayout(g);
        grid->addWidget(new QLabel(QStringLiteral("아이디"), g), 0, 0);
        grid->addWidget(code, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("사원명"), g), 1, 0);
        grid->addLayout(nameRow, 1, 1);
        grid->setColumnMinimumWidth(1, 220);
        return g;
    };
    QGroupBox *left = panel(QStringLiteral("[병합 후 삭제될 사원]"), "d", edt_dcode, edt_dname, ac_dfind);
    QGroupBox *right = panel(QStringLiteral("[병합되어 남겨질 사원]"), "r", edt_rcode, edt_rname, ac_rfind);
    // Connected only after panel() has run, since the fields do not exist before. Enter hands the
    // typed part of the name to the finder, whereas the "..." button opens it with an empty
    // search.
    connect(edt_dname, &QLineEdit::returnPressed, this,
            [this] { openFinder(QStringLiteral("EmployeeMergeD"), edt_dname->text()); });
    connect(edt_rname, &QLineEdit::returnPressed, this,
            [this] { openFinder(QStringLiteral("EmployeeMergeR"), edt_rname->text()); });
    // A name typed over a pick is a new search, no longer the picked employee.
    connect(edt_dname, &QLineEdit::textEdited, this, [this] {
        // textEdited fires for typing but not for setText or clear, so a name filled in by the
        // program does not wipe the key that goes with it.
        NoDelete = 0;
        edt_dcode->clear();
    });
    connect(edt_rname, &QLineEdit::textEdited, this, [this] {
        // Without this reset the merge would still go into the earlier pick while the field shows
        // another name.
        NoRemain = 0;
        edt_rcode->clear();
    });

    auto *panels = new QHBoxLayout;
    panels->addWidget(left, 1);
    panels->addWidget(btn_right);
    panels->addWidget(right, 1);

    auto *notes = new QFrame(this);
    notes->setObjectName(QStringLiteral("pnl_notes"));
    notes->setFrameShape(QFrame::StyledPanel);
    auto *nv = new QVBoxLayout(notes);
    for (const char *line : {"[Tip]",
                             "중복 등록된 사원을 하나의 사원으로 병합하며, 이미 해당 사원으로 완료된 거래까지 병합 됩니다.",
                             "사원명 란에서 사원명의 일부를 입력한 뒤 Enter를 누르면 쉽게 사원을 선택할 수 있습니다."})
        nv->addWidget(new QLabel(QString::fromUtf8(line), notes));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 12);
    v->addLayout(titleBar);
    v->addLayout(panels);
    v->addWidget(notes);

    // Registers this window under its class name, so that it can be found as the receiver of a
    // pick. The destructor has to take the entry back.
    setPickWindow(QStringLiteral("TEmployeeMerge_f"), this);
}

TEmployeeMerge_f::~TEmployeeMerge_f()
{
    // Only this window's own entry is cleared; one that registered later under the same name keeps
    // its place. Leaving the entry would keep a pointer to a destroyed window.
    if (pickWindow(QStringLiteral("TEmployeeMerge_f")) == this)
        setPickWindow(QStringLiteral("TEmployeeMerge_f"), nullptr);
}

void TEmployeeMerge_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimized window
    // is restored. Going on would throw away the picks already made.
    if (event->spontaneous())
        return;
    setWindowTitle(applicationTitle());
    clearPanels();
    edt_dname->setFocus();
}

// Resets keys and texts together. Clearing the fields does not emit textEdited, so the keys would
// otherwise survive behind empty fields.
void TEmployeeMerge_f::clearPanels()
{
    NoDelete = 0;
    NoRemain = 0;
    for (QLineEdit *e : {edt_dcode, edt_dname, edt_rcode, edt_rname})
        e->clear();
}

// Takes a picked key by the member's name; other names are ignored. A value that is not a number
// becomes 0, which counts as nothing chosen.
void TEmployeeMerge_f::setFormValue(const QString &name, const QVariant &value)
{
    if (name == QLatin1String("NoDelete"))
        NoDelete = value.toInt();
    else if (name == QLatin1String("NoRemain"))
        NoRemain = value.toInt();
}

void TEmployeeMerge_f::callMethod(const QString &) {}

void TEmployeeMerge_f::openFinder(const QString &caller, const QString &typed)
{
    // The tag tells the two sides apart, EmployeeMergeD for the employee to remove and
    // EmployeeMergeR for the one who remains, so it is set before the finder opens.
    callerTags.EmployeeFindCaller = caller;
    TEmployeeFind_f picker(dm_, folder_, this);
    picker.edt_find->setText(typed);
    // Modal, so the call returns once the finder is closed. Its result is not used here: a new key
    // comes in through setFormValue, and without one the side keeps its state.
    picker.exec();
}

void TEmployeeMerge_f::edt_dnamePropertiesButtonClick()
{
    openFinder(QStringLiteral("EmployeeMergeD"), QString());
}

void TEmployeeMerge_f::edt_rnamePropertiesButtonClick()
{
    openFinder(QStringLiteral("EmployeeMergeR"), QString());
}

// Runs the merge after checks that go from cheap to costly: both keys chosen, keys different, not
// the last administrator, and then the user's consent. Each exit before the end keeps both picks,
// so the user can correct one side and try again.
void TEmployeeMerge_f::ac_rightExecute()
{
    if (NoDelete == 0 || NoRemain == 0) {
        QMessageBox::information(this, applicationTitle(), kEmployeeMergeNotChosen);
        return;
    }
    // Keys are compared, not names: two records with the same name are the very duplicates this
    // window is for.
    if (NoDelete == NoRemain) {
        QMessageBox::information(this, applicationTitle(), kEmployeeMergeSame);
        return;
    }
    db::Database &db = dm_.FDConnection1;
    try {
        // Asked before the question, so the user does not confirm a merge that would be refused.
        // MergeEmployee repeats the test inside its transaction, and that one decides.
        if (isLastAdministrator(db, NoDelete)) {
            QMessageBox::information(this, applicationTitle(), kLastAdminNoDelete);
            return;
        }
    } catch (const db::DbError &e) {
        showFailure(this, QMessageBox::Warning, kEmployeeMergeFailed, e.text());
        return;
    }
    if (QMessageBox::question(this, applicationTitle(), kEmployeeMergeQuestion, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    try {
        // Declared inside the try block, so the gauge is gone before a catch block opens its
        // message box.
        GaugeScope gauge(kEmployeeRewriteSteps, this);
        db::withTransaction(db, [&] { MergeEmployee(db, NoDelete, NoRemain, [&gauge] { gauge.step(); }); });
    } catch (const UserError &e) {
        // Refused inside the transaction by what another computer did meanwhile.
        QMessageBox::information(this, applicationTitle(), e.message());
        return;
    } catch (const db::DbError &e) {
        // Both choices stay for another try.
        showFailure(this, QMessageBox::Warning, kEmployeeMergeFailed, e.text());
        return;
    }
    QMessageBox::information(this, applicationTitle(), kEmployeeMergeDone);
    // The removed employee no longer exists, so his key must not stay for a second run.
    clearPanels();
    edt_dname->setFocus();
}

void TEmployeeMerge_f::ac_extExecute()
{
    reject();
}

// accept(), reject() and the title bar's close button all end here, so closing() goes out however
// the window is left, before the base class hides it and exec() returns.
void TEmployeeMerge_f::done(int result)
{
    emit closing();
    QDialog::done(result);
}

// ---------------------------------------------------------------- TEmployeeDeleteMSG_f

TEmployeeDeleteMSG_f::TEmployeeDeleteMSG_f(Tdbmdl_f &dm, const ProgramFolder &folder, int no, QWidget *parent)
    : QDialog(parent), no(no), dm_(dm), folder_(folder)
{
    setObjectName(QStringLiteral("EmployeeDeleteMSG_f"));
    setWindowTitle(QStringLiteral("사원 삭제"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    QLabel *title = boldTitle(this, QStringLiteral("lab_title"), QStringLiteral("선택한 사원의 거래 내역이 있습니다."), 16);
    auto *explanation = new QLabel(
        QStringLiteral("사원을 삭제하여도 해당 사원의 거래 내역(매입, 매출, 수금, 지불...)은 삭제되지\n"
                       "않습니다.  중복된 사원 등록으로 사원 삭제를 원한다면 병합을 권장합니다."),
        this);
    explanation->setObjectName(QStringLiteral("lab_explanation"));

    const char *grey = "#D9D9D9";
    const char *white = "#FFFFFF";
    const char *pink = "#FFE1E1";
    auto *table = new QGridLayout;
    table->setSpacing(0);
    // Row 0 holds the choices and column 0 the subjects, employee and deals, so each inner cell
    // says what a choice does to a subject. The cells must agree with what the two database
    // functions do.
    table->addWidget(choiceCell(this, QString(), grey, true), 0, 0);
    table->addWidget(choiceCell(this, QStringLiteral("사원 병합"), grey, true), 0, 1);
    table->addWidget(choiceCell(this, QStringLiteral("사원 삭제"), grey, true), 0, 2);
    table->addWidget(choiceCell(this, QStringLiteral("사원"), white, true), 1, 0);
    table->addWidget(choiceCell(this, QStringLiteral("삭제(병합)"), pink), 1, 1);
    table->addWidget(choiceCell(this, QStringLiteral("삭제"), white), 1, 2);
    table->addWidget(choiceCell(this, QStringLiteral("거래 내역"), white, true), 2, 0);
    table->addWidget(choiceCell(this, QStringLiteral("병합된 사원의 거래로 남음"), white), 2, 1);
    table->addWidget(choiceCell(this, QStringLiteral("코드 없는 거래로 남음"), pink), 2, 2);
    table->setColumnStretch(1, 1);
    table->setColumnStretch(2, 1);

    auto action = [this](const char *name, const char *text) {
        auto *a = new QAction(QString::fromUtf8(text), this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    ac_merge = action("ac_merge", "병합");
    ac_person = action("ac_person", "삭제");
    ac_cnc = action("ac_cnc", "취소");
    connect(ac_merge, &QAction::triggered, this, &TEmployeeDeleteMSG_f::ac_mergeExecute);
    connect(ac_person, &QAction::triggered, this, &TEmployeeDeleteMSG_f::ac_personExecute);
    connect(ac_cnc, &QAction::triggered, this, &TEmployeeDeleteMSG_f::ac_cncExecute);
    btn_merge = actionButton(QStringLiteral("btn_merge"), ac_merge, this);
    btn_person = actionButton(QStringLiteral("btn_person"), ac_person, this);
    btn_cnc = actionButton(QStringLiteral("btn_cnc"), ac_cnc, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {btn_merge, btn_person, btn_cnc}) {
        b->setMinimumSize(110, 30);
        buttons->addWidget(b);
    }
    btn_cnc->setDefault(true); // Enter cancels

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(10);
    v->addWidget(title);
    v->addWidget(explanation);
    v->addLayout(table);
    v->addLayout(buttons);
    // expandedTo takes the larger value of each dimension. With a size hint of 400 x 300 and an
    // explanation 420 wide, the window is fixed at 460 x 300.
    setFixedSize(sizeHint().expandedTo(QSize(explanation->sizeHint().width() + 40, 0)));
}

void TEmployeeDeleteMSG_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the dialog over the parent's top-level window; without a parent it stays where it
    // was placed. With a frame centre at (800, 500) and a 400 x 200 dialog, whose own centre is
    // (199, 99), it moves to (601, 401).
    if (QWidget *over = parentWidget() ? parentWidget()->window() : nullptr)
        move(over->frameGeometry().center() - rect().center());
    btn_cnc->setFocus();
}

void TEmployeeDeleteMSG_f::ac_mergeExecute()
{
    {
        // The employee chosen in the register is not handed over: the merge window starts with
        // both sides empty and the user picks them there. The inner block destroys it, and its
        // pick registration, before the signal goes out.
        TEmployeeMerge_f merge(dm_, folder_, this);
        merge.exec();
    }
    // Sent whether or not a merge took place, so a receiver has to read the list again to learn
    // what changed.
    emit mergeClosed();
    accept();
}

void TEmployeeDeleteMSG_f::ac_personExecute()
{
    db::Database &db = dm_.FDConnection1;
    // Starts as false because a UserError leaves the call before the assignment. The refusal then
    // takes the same way out as a failed delete.
    bool done = false;
    try {
        done = runOrShowFailure(
            this,
            [&] {
                GaugeScope gauge(kEmployeeRewriteSteps, this);
                db::withTransaction(db, [&] { DeleteEmployeeKeepingDeals(db, no, [&gauge] { gauge.step(); }); });
            },
            kEmployeeDeleteFailed);
    } catch (const UserError &e) {
        QMessageBox::information(this, applicationTitle(), e.message());
    }
    if (!done) {
        // The employee and his deals are as they were; the register keeps its row.
        reject();
        return;
    }
    // Reached only after the transaction has succeeded, so a receiver may drop the row of this
    // key.
    emit employeeDeleted(no);
    accept();
}

void TEmployeeDeleteMSG_f::ac_cncExecute()
{
    reject();
}

} // namespace kovantu::app
