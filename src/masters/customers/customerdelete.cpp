#include "masters/customers/customerdelete.h"

#include "app/bulklist.h"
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

// The copies are made by the database itself, row for row, so numbers and texts arrive exactly
// as stored. The customer key of a copy is 0: the customer is being deleted.
const char *const kCopyHeaders =
    "insert into delmcsum (ds_no, ds_date, ds_cu_no, ds_da_no, ds_detail, ds_supplyamt, ds_vatamt, "
    "ds_salesum, ds_gbcode_first, ds_memo, ds_maech, ds_myung, ds_tax, ds_cucode, ds_cunick, ds_dacode, "
    "ds_daname, ds_insdate, ds_insid, ds_edtdate, ds_edtid, ds_deldate, ds_delid, ds_businessnumber) "
    "select cs_no, cs_date, 0, cs_da_no, cs_detail, cs_supplyamt, cs_vatamt, cs_salesum, "
    "cs_gbcode_first, cs_memo, cs_maech, cs_myung, cs_tax, cs_cucode, cs_cunick, cs_dacode, cs_daname, "
    "cs_insdate, cs_insid, cs_edtdate, cs_edtid, cast(:deldate as varchar(10)), "
    "cast(:delid as varchar(20)), cs_businessnumber from maechul_sum where cs_cu_no = :cu order by cs_no";

// Lines and cash rows are those the header delete takes with it, so the trash holds exactly
// what leaves the deal tables.
const char *const kCopyLines =
    "insert into delmc (dh_no, dh_date, dh_cu_no, dh_pr_no, dh_pr_code, dh_pr_pummyung, dh_pr_gukuk, "
    "dh_pr_danwi, dh_da_no, dh_salesu, dh_saledan, dh_salegum, dh_salevat, dh_salesum, dh_vat, "
    "dh_gbcode_first, dh_dno, dh_maech, dh_cucode, dh_cunick, dh_dacode, dh_daname) "
    "select ch_no, ch_date, 0, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_da_no, "
    "ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat, ch_gbcode_first, ch_dno, "
    "ch_maech, ch_cucode, ch_cunick, ch_dacode, ch_daname from maechul "
    "where ch_dno in (select cs_no from maechul_sum where cs_cu_no = :cu) order by ch_no";

const char *const kCopyCashRows =
    "insert into delsg (du_no, du_date, du_cu_no, du_da_no, du_won, du_gbcode_first, du_gbcode_last, "
    "du_gmcode, du_bo_no, du_bocode, du_boname, du_dno, du_maech, du_cucode, du_cunick, du_dacode, "
    "du_daname) "
    "select su_no, su_date, 0, su_da_no, su_won, su_gbcode_first, su_gbcode_last, su_gmcode, su_bo_no, "
    "su_bocode, su_boname, su_dno, su_maech, su_cucode, su_cunick, su_dacode, su_daname from sugum "
    "where su_dno in (select cs_no from maechul_sum where cs_cu_no = :cu) order by su_no";

// The customer key columns the customer-only delete clears, in this order.
const struct {
    const char *table;
    const char *column;
} kCustomerKeys[] = {
    {"maechul_sum", "cs_cu_no"}, {"maechul", "ch_cu_no"}, {"sugum", "su_cu_no"},
    {"delmcsum", "ds_cu_no"},    {"delmc", "dh_cu_no"},   {"delsg", "du_cu_no"},
    {"estimate", "es_cu_no"},    {"balju", "ba_cu_no"},
};

} // namespace

TrashStamp TrashStamp::now()
{
    return of(QDate::currentDate(), LoginItem.customerID);
}

TrashStamp TrashStamp::of(const QDate &day, const QString &loginId)
{
    return {day.toString(QStringLiteral("yyyy-MM-dd")), loginId.left(20)};
}

void deleteCustomerRow(db::Database &db, int customer)
{
    db::execWrite(db, QStringLiteral("delete from customer where cu_no = :cu"), {{"cu", customer}});
}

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
    db::execWrite(db, QString::fromLatin1(kCopyHeaders),
                  {{"deldate", stamp.deldate}, {"delid", stamp.delid.left(20)}, {"cu", customer}});
    db::execWrite(db, QString::fromLatin1(kCopyLines), cu);
    db::execWrite(db, QString::fromLatin1(kCopyCashRows), cu);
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
    for (const auto &k : kCustomerKeys)
        db::execWrite(db,
                      QStringLiteral("update %1 set %2 = 0 where %2 = :cu")
                          .arg(QLatin1String(k.table), QLatin1String(k.column)),
                      {{"cu", customer}});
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
    setMinimumWidth(lab_question->sizeHint().width() + 60);

    const char *grey = "#D9D9D9";
    const char *white = "#FFFFFF";
    const char *red = "#FFE1E1";
    auto *table = new QGridLayout;
    table->setSpacing(0);
    table->addWidget(choiceCell(this, QString(), grey), 0, 0);
    table->addWidget(choiceCell(this, QStringLiteral("모두"), grey, true), 0, 1);
    table->addWidget(choiceCell(this, QStringLiteral("거래처만"), grey, true), 0, 2);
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
    emit customerDeleted(no);
    accept();
}

} // namespace kovantu::app
