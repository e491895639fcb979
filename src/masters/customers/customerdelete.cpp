/*
 * Removes a customer from the database, either together with its deals, estimates and orders or on
 * its own, in which case those records stay behind with customer key 0. Two of the dialog's three
 * actions lead to run(), which wraps the chosen delete in a transaction and announces the removal
 * once that has succeeded. Both deletes take their locks first, treat the dependent rows next and
 * remove the customer row last. The dialog keeps only a reference to the database, so the
 * connection must outlive it.
 */
#include "masters/customers/customerdelete.h"

#include "app/bulklist.h"
#include "app/dealrowlocks.h"
#include "app/libmain.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovantu::app {
namespace {

// The customer key columns the customer-only delete clears, in this order.
const struct {
    // Both names are pasted into the update text as identifiers, which SQL cannot take as bound
    // parameters, so they must stay fixed literals and never come from input.
    const char *table;
    const char *column;
} kCustomerKeys[] = {
    {"maechul_sum", "cs_cu_no"}, {"maechul", "ch_cu_no"}, {"sugum", "su_cu_no"},
    {"delmcsum", "ds_cu_no"},    {"delmc", "dh_cu_no"},   {"delsg", "du_cu_no"},
    {"estimate", "es_cu_no"},    {"balju", "ba_cu_no"},
};

} // namespace

// Opens no transaction and does not look for dependent rows; the two deletes below call it only
// after they have removed or rekeyed those.
void deleteCustomerRow(db::Database &db, int customer)
{
    db::execWrite(db, QStringLiteral("delete from customer where cu_no = :cu"), {{"cu", customer}});
}

// Fetches one header at most, so the cost does not grow with the number of deals. Only maechul_sum
// is asked: a customer with nothing but estimates or orders counts as having no deals.
bool customerHasDeals(db::Database &db, int customer)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select first 1 cs_no from maechul_sum where cs_cu_no = :cu"),
                           {{QStringLiteral("cu"), customer}});
    return q.next();
}

void DeleteCustomerAndDeals(db::Database &db, int customer, const TrashStamp &stamp)
{
    db::Transaction tx(db);
    const db::Params cu{{"cu", customer}};
    // The masters are gathered and locked before anything is copied or changed.
    lockDealMasters(db, customerDealMasters(db, customer));
    // The copy reads the rows that the next statement deletes, so it has to come first; the other
    // way round it would find no deals to copy.
    copyDealsToTrash(db, TrashCopyScope::Customer, customer, stamp);
    // The database deletes the lines and cash rows with their header and moves stock and book
    // balances back.
    db::execWrite(db, QStringLiteral("delete from maechul_sum where cs_cu_no = :cu"), cu);
    db::execWrite(db, QStringLiteral("delete from estimate where es_cu_no = :cu"), cu);
    db::execWrite(db, QStringLiteral("delete from balju where ba_cu_no = :cu"), cu);
    deleteCustomerRow(db, customer);
    tx.commit();
}

void DeleteCustomerKeepDeals(db::Database &db, int customer)
{
    db::Transaction tx(db);
    // The customer before its deal rows, as every writer of deal rows takes them.
    db::lockRows(db, QStringLiteral("customer"), QStringLiteral("cu_no"), {customer});
    // For customer 42 the first entry gives "update maechul_sum set cs_cu_no = 0 where cs_cu_no =
    // :cu" with 42 bound to cu. arg() fills both places of %2, so the column that is cleared is
    // also the one that is tested.
    for (const auto &k : kCustomerKeys)
        db::execWrite(db,
                      QStringLiteral("update %1 set %2 = 0 where %2 = :cu")
                          .arg(QLatin1String(k.table), QLatin1String(k.column)),
                      {{"cu", customer}});
    // By now no row in the listed tables carries this customer's key any more.
    deleteCustomerRow(db, customer);
    tx.commit();
}

// ---- TCustomerDeleteMSG_f ----

TCustomerDeleteMSG_f::TCustomerDeleteMSG_f(db::Database &db, int no, QWidget *parent)
    : QDialog(parent), no(no), db_(db)
{
    setObjectName(QStringLiteral("CustomerDeleteMSG_f"));
    setWindowTitle(QStringLiteral("거래처 삭제"));

    lab_title =
        boldTitle(this, QStringLiteral("lab_title"), QStringLiteral("선택한 거래처의 거래 내역이 있습니다."), 16);
    lab_question = new QLabel(
        QStringLiteral("해당 거래처와 함께 거래 내역(매입, 매출, 수금, 지불...)까지 모두 삭제하겠습니까?"), this);
    lab_question->setObjectName(QStringLiteral("lab_question"));
    // The 60 extra pixels cover the layout's side margins of 16 each and leave 28 to spare, so the
    // question fits on one line.
    setMinimumWidth(lab_question->sizeHint().width() + 60);

    const char *grey = "#D9D9D9";
    const char *white = "#FFFFFF";
    const char *red = "#FFE1E1";
    auto *table = new QGridLayout;
    table->setSpacing(0);
    table->addWidget(choiceCell(this, QString(), grey), 0, 0);
    table->addWidget(choiceCell(this, QStringLiteral("모두"), grey, true), 0, 1);
    table->addWidget(choiceCell(this, QStringLiteral("거래처만"), grey, true), 0, 2);
    // Exactly one flag is set in each row. Red marks the customer-only choice in the first four
    // rows and the delete-everything choice in the stock row, because only there does the stock
    // change.
    const struct {
        const char *row, *all, *customerOnly;
        bool allRed, customerRed;
    } rows[] = {
        {"거래처", "삭제", "삭제", false, true},
        {"거래 내역", "휴지통으로 이동", "근거 없는 거래로 남음", false, true},
        {"견적 내역", "삭제", "근거 없는 견적으로 남음", false, true},
        {"발주 내역", "삭제", "근거 없는 발주로 남음", false, true},
        {"품목 재고", "변경 됨", "변경 안됨", true, false},
    };
    int r = 1;
    for (const auto &row : rows) {
        table->addWidget(choiceCell(this, QString::fromUtf8(row.row), grey, true), r, 0);
        table->addWidget(choiceCell(this, QString::fromUtf8(row.all), row.allRed ? red : white), r, 1);
        table->addWidget(choiceCell(this, QString::fromUtf8(row.customerOnly), row.customerRed ? red : white), r, 2);
        ++r;
    }

    ac_all = new QAction(QStringLiteral("모두(권장하지 않음)"), this);
    ac_all->setObjectName(QStringLiteral("ac_all"));
    ac_customer = new QAction(QStringLiteral("거래처만"), this);
    ac_customer->setObjectName(QStringLiteral("ac_customer"));
    ac_cnc = new QAction(QStringLiteral("취소"), this);
    ac_cnc->setObjectName(QStringLiteral("ac_cnc"));
    connect(ac_all, &QAction::triggered, this, &TCustomerDeleteMSG_f::ac_allExecute);
    connect(ac_customer, &QAction::triggered, this, &TCustomerDeleteMSG_f::ac_customerExecute);
    connect(ac_cnc, &QAction::triggered, this, &TCustomerDeleteMSG_f::ac_cncExecute);

    auto makeButton = [this](QAction *action, const char *name) {
        QPushButton *b = actionButton(QLatin1String(name), action, this);
        b->setMinimumSize(120, 30);
        return b;
    };
    btn_all = makeButton(ac_all, "btn_all");
    btn_customer = makeButton(ac_customer, "btn_customer");
    btn_cnc = makeButton(ac_cnc, "btn_cnc");
    btn_cnc->setDefault(true); // Enter cancels
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_all);
    buttons->addWidget(btn_customer);
    buttons->addWidget(btn_cnc);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(10);
    v->addWidget(lab_title);
    v->addWidget(lab_question);
    v->addLayout(table);
    v->addLayout(buttons);
}

// Focus is put back on the cancel button at each show, so a dialog shown a second time does not
// start on the delete button used before.
void TCustomerDeleteMSG_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    setWindowTitle(QStringLiteral("거래처 삭제"));
    btn_cnc->setFocus();
}

void TCustomerDeleteMSG_f::ac_allExecute()
{
    run(true);
}

void TCustomerDeleteMSG_f::ac_customerExecute()
{
    run(false);
}

void TCustomerDeleteMSG_f::ac_cncExecute()
{
    reject();
}

// The delete functions have a transaction object of their own, which joins the one begun here. An
// error thrown in them leaves through withTransaction() first and is then reported by
// runOrShowFailure().
void TCustomerDeleteMSG_f::run(bool withDeals)
{
    const auto remove = [&] {
        db::withTransaction(db_, [&] {
            if (withDeals)
                DeleteCustomerAndDeals(db_, no);
            else
                DeleteCustomerKeepDeals(db_, no);
        });
    };
    // After a failure the register stays as it was; the user may choose again or cancel.
    if (!runOrShowFailure(this, remove, kCustomerDeleteFailed))
        return;
    // Reached only when the delete went through, so a listener may drop the customer from its
    // list. The signal goes out before accept() closes the dialog.
    emit customerDeleted(no);
    accept();
}

} // namespace kovantu::app
