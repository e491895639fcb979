/*
 * Handles accounts waiting for permission to sign in: one dialog lets a user approve or refuse
 * them, the other tells a user to ask an administrator. Free functions do the reading and writing
 * on the damdang table and let DbError out; the dialogs catch it and show a message. In
 * TUserConfirm_f, showing the window loads the list, a click loads that account's rights into the
 * panel and keeps its key in `no`, and approving or refusing acts on `no` and reloads. An empty
 * list closes that dialog. TAskApproval_f lists the administrators and lets itself be closed by
 * its own button alone.
 */
#include "access/approval.h"

#include "app/dbmdl.h"
#include "access/rights.h"
#include "access/rightspanel.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::app {
namespace {

// The first two are values of da_belong, the last two of da_permission. An account waits while it
// has kLogin and kWaiting together; changing either one takes it off the waiting list.
const QString kLogin = QStringLiteral("H");
const QString kEmployeeRecord = QStringLiteral("P");
const QString kApproved = QStringLiteral("Y");
const QString kWaiting = QStringLiteral("N");

// `field` is also the name a cell is read back by, as daGrid1Click does with "no", so the two
// spellings must match.
grid::GridColumn textColumn(const char *field, const QString &caption, int width)
{
    grid::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.width = width;
    return c;
}

// "<화면에 표시할 데이터가 없습니다.>" across the top of an empty list.
class EmptyNote : public QLabel {
public:
    // The label is a child of the grid's viewport, which therefore deletes it; callers create it
    // with new and keep no pointer. It lies over the rows and follows both the viewport's size and
    // the model's row count.
    explicit EmptyNote(grid::Grid *grid) : QLabel(kNoDataText, grid->view()->viewport()), grid_(grid)
    {
        setObjectName(QStringLiteral("lab_nodata"));
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setMargin(10);
        setStyleSheet(QStringLiteral("color: #707070; background: transparent"));
        // The label covers the whole viewport, so without this it would take the mouse events
        // meant for the list.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child gets no event of its own when its parent is resized and no layout manages it, so
        // the label watches the viewport.
        parentWidget()->installEventFilter(this);
        auto *model = &grid->model();
        connect(model, &QAbstractItemModel::modelReset, this, &EmptyNote::refresh);
        connect(model, &QAbstractItemModel::rowsInserted, this, &EmptyNote::refresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &EmptyNote::refresh);
        // None of the signals fires for the state the grid is already in, so the first check is
        // made by hand.
        refresh();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QLabel::eventFilter(watched, event);
    }

private:
    // Takes the size again as well as the visibility, so the text is centred on the viewport as it
    // is when the row count changes.
    void refresh()
    {
        setGeometry(parentWidget()->rect());
        setVisible(grid_->recordCount() == 0);
    }
    grid::Grid *grid_;
};

// Works on a copy: family and other traits come from the dialog's font, and only size and weight
// differ.
QFont scaledFont(const QFont &base, int pixelSize, bool bold)
{
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

} // namespace

// Accounts with da_inout 'I' that still wait, by code. The values are taken by position, so the
// select list and the members of WaitingAccount must keep the same order.
std::vector<WaitingAccount> loadWaitingAccounts(db::Database &db)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select da_no, da_code, da_name from damdang where da_inout = 'I' "
                                          "and da_permission = :dapermission and da_belong = :dabelong "
                                          "order by da_code"),
                           {{"dapermission", kWaiting}, {"dabelong", kLogin}});
    std::vector<WaitingAccount> rows;
    while (q.next())
        rows.push_back({db::asInt(q.value(0)), db::asText(q.value(1)), db::asText(q.value(2))});
    return rows;
}

// Sets permission, role and all rights in one update, so an account cannot end up approved with
// only some of its rights stored. Throws DbError when the write fails.
void approveAccount(db::Database &db, int daNo, const QString &role, const QHash<QString, QString> &rights)
{
    // Each right by a parameter named after its column without "da_".
    QString sql = QStringLiteral("update damdang set da_permission = :permission, da_type = :type");
    // These names and "no" below share one list with the names made from the right columns, so no
    // right column may be called da_permission, da_type or da_no.
    db::Params params{{"permission", kApproved}, {"type", role}};
    for (const QString &c : rightColumns()) {
        // Drops the first three characters: a column da_abc gives the name abc and adds ", da_abc
        // = :abc". Only column names from rightColumns() enter the SQL text; the values are bound.
        // A column absent from `rights` is bound as a null string.
        const QString name = c.mid(3);
        sql += QStringLiteral(", %1 = :%2").arg(c, name);
        params.emplace_back(name, rights.value(c));
    }
    sql += QStringLiteral(" where da_no = :no");
    params.emplace_back(QStringLiteral("no"), daNo);
    db::withTransaction(db, [&] { db::execWrite(db, sql, params); });
}

// Ends the wait in one of two ways, depending on whether maechul_sum refers to the account. Both
// take it off the list of loadWaitingAccounts.
void refuseAccount(db::Database &db, int daNo)
{
    // The lookup and the write it decides share one transaction.
    db::withTransaction(db, [&] {
        QSqlQuery deals = db::exec(db, QStringLiteral("select cs_da_no from maechul_sum where cs_da_no = :cu_no"),
                                   {{"cu_no", daNo}});
        // One row is enough to decide, so the rest are not fetched.
        if (deals.next()) {
            // The deals keep their employee: the row stays, as a record that cannot sign in.
            db::execWrite(db,
                          QStringLiteral("update damdang set da_belong = :belong, da_permission = :permission "
                                         "where da_no = :no"),
                          {{"belong", kEmployeeRecord}, {"permission", kApproved}, {"no", daNo}});
        } else {
            db::execWrite(db, QStringLiteral("delete from damdang where da_no = :no"), {{"no", daNo}});
        }
    });
}

// The people a waiting user can turn to: administrators who are themselves approved and have a
// sign-in account. An account kept by refuseAccount as an employee record is left out by
// da_belong, although its da_permission is 'Y'.
std::vector<AdministratorContact> loadAdministrators(db::Database &db)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select da_code, da_name, da_tel, da_hand from damdang "
                                          "where da_inout = 'I' and da_permission = 'Y' and da_type = :datype "
                                          "and da_belong = :dabelong order by da_code"),
                           {{"datype", kRoleAdministrator}, {"dabelong", kLogin}});
    std::vector<AdministratorContact> rows;
    while (q.next())
        rows.push_back({db::asText(q.value(0)), db::asText(q.value(1)), db::asText(q.value(2)),
                        db::asText(q.value(3))});
    return rows;
}

// ---- TUserConfirm_f ----

TUserConfirm_f::TUserConfirm_f(Tdbmdl_f &dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("UserConfirm_f"));
    setWindowTitle(QStringLiteral("사용 승인"));

    lab_title = new QLabel(QStringLiteral("사용 승인"), this);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    lab_title->setFont(scaledFont(font(), 18, true));
    lab_guide = new QLabel(
        QStringLiteral("왼쪽표에서 사용자를 선택한 후 오른쪽 프로그램권한을 설정하고 [승인] 버튼을 클릭 하시오."), this);
    lab_guide->setObjectName(QStringLiteral("lab_guide"));
    lab_guide->setWordWrap(true);
    auto *band = new QHBoxLayout;
    band->addWidget(lab_title);
    band->addSpacing(18);
    band->addWidget(lab_guide, 1);

    // The account's da_no travels in each record as a hidden third column. loadList must fill the
    // values in this column order: code, name, key.
    grid::GridColumn key = textColumn("no", QStringLiteral("no"), 40);
    key.hiddenKey = true;
    daGrid1 = new grid::Grid({textColumn("da_code", QStringLiteral("코드(아이디)"), 120),
                              textColumn("da_name", QStringLiteral("사원명"), 130), key},
                             {}, this);
    daGrid1->setObjectName(QStringLiteral("daGrid1"));
    daGrid1->setReadOnly(true);
    daGrid1->setGroupingEnabled(false);
    daGrid1->setFixedWidth(290);
    new EmptyNote(daGrid1);
    connect(daGrid1, &grid::Grid::recordClicked, this, &TUserConfirm_f::daGrid1Click);

    pnl_rights = new RightsPanel(RightsPanel::Variant::Approval, false, this);
    pnl_rights->setObjectName(QStringLiteral("pnl_rights"));
    auto *middle = new QHBoxLayout;
    middle->setSpacing(10);
    middle->addWidget(daGrid1);
    middle->addWidget(pnl_rights, 1);

    btn_approve = new QPushButton(QStringLiteral("승인"), this);
    btn_approve->setObjectName(QStringLiteral("btn_approve"));
    btn_refuse = new QPushButton(QStringLiteral("거부"), this);
    btn_refuse->setObjectName(QStringLiteral("btn_refuse"));
    btn_ext = new QPushButton(QStringLiteral("보류/닫기"), this);
    btn_ext->setObjectName(QStringLiteral("btn_ext"));
    for (QPushButton *b : {btn_approve, btn_refuse, btn_ext}) {
        // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them
        // and approve or refuse by accident.
        b->setAutoDefault(false);
        b->setMinimumSize(90, 28);
    }
    connect(btn_approve, &QPushButton::clicked, this, &TUserConfirm_f::btn_approveClick);
    connect(btn_refuse, &QPushButton::clicked, this, &TUserConfirm_f::btn_refuseClick);
    connect(btn_ext, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_approve);
    buttons->addWidget(btn_refuse);
    buttons->addWidget(btn_ext);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 12);
    v->setSpacing(10);
    v->addLayout(band);
    v->addLayout(middle, 1);
    v->addLayout(buttons);
    resize(900, 560);
}

// A window can get several show events in its life; the flag limits the setup to the first, so a
// later one does not drop the user's choice.
void TUserConfirm_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TUserConfirm_f::FormShow()
{
    setWindowTitle(QStringLiteral("사용 승인"));
    pnl_rights->pgc_rights->setCurrentIndex(0);
    // No account is chosen yet, and the panel is cleared to match. The buttons test `no`, not the
    // grid's selection.
    no = 0;
    pnl_rights->clear();
    // Queued, because this still runs inside the show event: a direct reject() would come before
    // exec() has entered its event loop, and the loop would then start with nothing left to end
    // it.
    loadList(true);
}

// Reads the waiting accounts again and closes the dialog when there are none. `queued` puts the
// closing off until control is back in the event loop. When the read fails, the rows already shown
// stay. `no` is left to the callers.
void TUserConfirm_f::loadList(bool queued)
{
    std::vector<WaitingAccount> accounts;
    try {
        accounts = loadWaitingAccounts(dm_.FDConnection1);
    } catch (const db::DbError &e) {
        QMessageBox::warning(this, applicationTitle(), e.text());
        return;
    }
    // After the last waiting account is approved, for example, the reload finds zero rows and the
    // dialog closes by itself. The code below still runs and empties the grid.
    if (accounts.empty()) {
        if (queued)
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        else
            reject();
    }
    std::vector<grid::Record> rows;
    rows.reserve(accounts.size());
    for (const WaitingAccount &a : accounts)
        rows.push_back({a.da_code, a.da_name, a.da_no});
    daGrid1->setRows(std::move(rows));
}

// Makes the clicked account the current one. `no` and the panel must describe the same account,
// since approving writes the panel's values to the row `no` names.
void TUserConfirm_f::daGrid1Click(int record)
{
    const int key = db::asInt(daGrid1->value(record, QStringLiteral("no")));
    // Zero means no account, here as in `no`, so such a record leaves the current choice alone.
    if (key == 0)
        return;
    QHash<QString, QString> row;
    try {
        row = readEmployeeRow(dm_.FDConnection1, key);
    } catch (const db::DbError &e) {
        QMessageBox::warning(this, applicationTitle(), e.text());
        return;
    }
    // Set only after the read has succeeded: on an error the earlier key and the earlier rights
    // both stay, and still belong together.
    da_SelLine = record;
    no = key;
    pnl_rights->show(row);
}

// Stores the role and rights as the panel shows them now, including what the user changed since
// the click.
void TUserConfirm_f::btn_approveClick()
{
    if (no == 0) {
        QMessageBox::warning(this, applicationTitle(), kApproveNoChoice);
        return;
    }
    try {
        approveAccount(dm_.FDConnection1, no, pnl_rights->role(), pnl_rights->values());
    } catch (const db::DbError &) {
        // Rolled back; the choice and the panel stay so that the user can try again.
        QMessageBox::warning(this, applicationTitle(), kApproveFailed);
        return;
    }
    QMessageBox::information(this, applicationTitle(), kApproveDone);
    // Cleared before the reload, so another click on a button asks for a choice instead of acting
    // on the finished account again.
    no = 0;
    loadList();
}

void TUserConfirm_f::btn_refuseClick()
{
    if (no == 0) {
        QMessageBox::warning(this, applicationTitle(), kRefuseNoChoice);
        return;
    }
    // Asked first because refusing can delete the row. Any answer but Yes, closing the box
    // included, writes nothing.
    if (QMessageBox::question(this, applicationTitle(), kRefuseQuestion, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes) {
        loadList();
        return;
    }
    try {
        // Whether the row is deleted or kept as an employee record is decided in there; the user
        // is not told which.
        refuseAccount(dm_.FDConnection1, no);
    } catch (const db::DbError &) {
        QMessageBox::warning(this, applicationTitle(), kRefuseFailed);
        return;
    }
    no = 0;
    loadList();
}

// ---- TAskApproval_f ----

TAskApproval_f::TAskApproval_f(Tdbmdl_f &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dm)
{
    // With CustomizeWindowHint the title bar gets only what is named, here the title, so it offers
    // no close button.
    setObjectName(QStringLiteral("AskApproval_f"));
    setWindowTitle(applicationTitle());

    auto *title = new QLabel(QStringLiteral("최고관리자에게 사용 승인을 받은 뒤 다시 로그인 하시오."), this);
    title->setObjectName(QStringLiteral("lab_title"));
    title->setFont(scaledFont(font(), 16, true));
    auto *why = new QLabel(QStringLiteral("- 새로운 사용자가 데이터를 공유하기 위해서는 반드시 프로그램내 최고관리자에게 "
                                          "사용 승인을 얻어야 합니다."),
                           this);
    why->setObjectName(QStringLiteral("lab_why"));
    why->setWordWrap(true);

    daGrid1 = new grid::Grid({textColumn("da_code", QStringLiteral("최고관리자 ID"), 130),
                              textColumn("da_name", QStringLiteral("사원명"), 130),
                              textColumn("da_tel", QStringLiteral("전화"), 130),
                              textColumn("da_hand", QStringLiteral("휴대폰"), 130)},
                             {}, this);
    daGrid1->setObjectName(QStringLiteral("daGrid1"));
    daGrid1->setReadOnly(true);
    daGrid1->setGroupingEnabled(false);
    new EmptyNote(daGrid1);

    auto *howHeading = new QLabel(QStringLiteral("[승인 방법]"), this);
    {
        QFont f = howHeading->font();
        f.setBold(true);
        howHeading->setFont(f);
    }
    auto *how1 = new QLabel(
        QStringLiteral("- 최고관리자 ID를 가진 사용자가 프로그램에 로그인하여 고객님에 대한 사용 승인을 완료하면"), this);
    auto *how2 = new QLabel(QStringLiteral("정상적으로 프로그램을  이용할 수 있습니다."), this);
    // This label continues the sentence begun in how1, so it is indented to sit under that text.
    how2->setIndent(10);
    btn_ok = new QPushButton(QStringLiteral("확인"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setMinimumSize(90, 28);
    // Enter presses this button, which is the way out of the dialog.
    btn_ok->setDefault(true);
    connect(btn_ok, &QPushButton::clicked, this, &TAskApproval_f::btn_okClick);

    auto *how = new QVBoxLayout;
    how->setSpacing(3);
    how->addWidget(howHeading);
    how->addWidget(how1);
    how->addWidget(how2);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(how, 1);
    bottom->addWidget(btn_ok, 0, Qt::AlignBottom);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(8);
    v->addWidget(title);
    v->addWidget(why);
    v->addWidget(daGrid1, 1);
    v->addLayout(bottom);
    setFixedSize(640, 420);
    // Needs the fixed size set just above, as rect() gives half the window. On a 1920 by 1080 area
    // at the origin the centres are (959, 539) and (319, 209), so the window goes to (640, 330).
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TAskApproval_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Runs once, at the first show, when the constructor has already made the controls that get the
// filter. A widget added later would not be covered.
void TAskApproval_f::FormShow()
{
    setWindowTitle(applicationTitle());
    // The window sees the keys before its controls, so none of them can pass Alt+F4 on.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Stays empty when the read fails: the user sees the error, then the dialog with the note for
    // an empty list, and can still leave by the button.
    std::vector<AdministratorContact> admins;
    try {
        admins = loadAdministrators(dm_.FDConnection1);
    } catch (const db::DbError &e) {
        QMessageBox::warning(this, applicationTitle(), e.text());
    }
    std::vector<grid::Record> rows;
    rows.reserve(admins.size());
    for (const AdministratorContact &a : admins)
        rows.push_back({a.da_code, a.da_name, a.da_tel, a.da_hand});
    daGrid1->setRows(std::move(rows));
}

bool TAskApproval_f::eventFilter(QObject *watched, QEvent *event)
{
    // A key press is preceded by a ShortcutOverride event for the same key, so both are stopped.
    // Returning true ends the handling there; other keys go on to the control.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAskApproval_f::btn_okClick()
{
    // Must be set before accept(), so that a close event arriving from then on is let through by
    // closeEvent.
    leaving_ = true;
    accept();
}

// Left empty on purpose: QDialog calls reject() for Escape, and its own version would close the
// window.
void TAskApproval_f::reject()
{
}

// Replaces QDialog's handling, so a request to close from the window system is refused until the
// button has set leaving_.
void TAskApproval_f::closeEvent(QCloseEvent *event)
{
    if (leaving_)
        event->accept();
    else
        event->ignore();
}

} // namespace kovantu::app
