/*
 * Removes a product that other rows may still refer to, and runs the dialog that lets the user
 * choose between merging it and deleting it. DeleteProductKeepLines detaches the referring rows
 * before it deletes the product row, in one transaction. Both ways through the dialog end in
 * deleted_ and the productDeleted signal, which tell the caller whether the product is gone.
 * installProductDeleteWindows must run before the register uses these hooks, and the data module
 * given to it must live as long as they do, because the lambdas hold a reference to it.
 */
#include "masters/products/productdelete.h"

#include "app/bulklist.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "masters/products/productbulkdelete.h"
#include "masters/products/productfind.h"
#include "masters/products/producthooks.h"
#include "masters/products/productmerge.h"
#include "masters/products/productrecord.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovantu::app {
namespace {

// The rows that refer to a product by key, in the order they lose it. Special prices are not
// among them: they keep the key.
const struct {
    // Both names are put into the statement as text, since SQL identifiers cannot be bound as
    // parameters, so they have to stay fixed literals from this table.
    const char *table;
    const char *column;
} kProductKeys[] = {
    {"maechul", "ch_pr_no"}, {"delmc", "dh_pr_no"}, {"es_detail", "ed_pr_no"},
    {"ba_detail", "bad_pr_no"}, {"product_edit", "pe_pr_no"},
};

} // namespace

// For product 57 the first statement is "update maechul set ch_pr_no = 0 where ch_pr_no = 57",
// with the number bound as :no. A further table that refers to products by key needs only another
// entry in kProductKeys.
void DeleteProductKeepLines(db::Database &db, int product)
{
    // If a statement throws, commit() is not reached and the updates already run are given up
    // together with the delete.
    db::Transaction tx(db);
    for (const auto &k : kProductKeys)
        db::execWrite(db,
                      QStringLiteral("update %1 set %2 = 0 where %2 = :no")
                          .arg(QLatin1String(k.table), QLatin1String(k.column)),
                      {{"no", product}});
    // The product row goes last, so at no step does a listed table point to a product that has
    // already been removed.
    db::execWrite(db, QStringLiteral("delete from product where pr_no = :no"), {{"no", product}});
    tx.commit();
}

// ---- TProductDeleteMSG_f ----

namespace {

// Grey marks the heading cells and white the plain ones; light red singles out the one cell saying
// that a merge deletes the product too.
const char *const kGrey = "#D9D9D9";
const char *const kWhite = "#FFFFFF";
const char *const kLightRed = "#FFE1E1";

} // namespace

// Builds the whole dialog in code: three labels, the comparison table and the three buttons. The
// parameter `no` hides the member of the same name in this body, while the slots below read the
// member.
TProductDeleteMSG_f::TProductDeleteMSG_f(Tdbmdl_f &dm, int no, QWidget *parent)
    : QDialog(parent), no(no), dm_(dm)
{
    setObjectName(QStringLiteral("ProductDeleteMSG_f"));
    setWindowTitle(QStringLiteral("품목 삭제"));

    auto *lab_info = new QLabel(
        QStringLiteral("품목을 삭제해도 해당 품목의 거래 내역(매입, 매출...)은 삭제되지 않습니다."), this);
    lab_info->setObjectName(QStringLiteral("lab_info"));
    auto *lab_title =
        boldTitle(this, QStringLiteral("lab_title"), QStringLiteral("선택한 품목의 거래 내역이 있습니다."), 16);
    auto *lab_advice = new QLabel(
        QStringLiteral("중복된 품목 등록으로 인해 품목 삭제를 원하다면 병합을 권장합니다."), this);
    lab_advice->setObjectName(QStringLiteral("lab_advice"));

    // Row headers, then each way's column: its caption beside the lower cells reads on into them
    // ("병합된 품목의 거래로 남음", "근거없는 거래로 남음").
    auto *table = new QGridLayout;
    // Without spacing the separate cells adjoin and look like one table. Column 0 holds the row
    // headings, columns 1 and 2 belong to merging, columns 3 and 4 to deleting.
    table->setSpacing(0);
    table->addWidget(choiceCell(this, QString(), kGrey), 0, 0);
    table->addWidget(choiceCell(this, QStringLiteral("품목 병합"), kGrey, true), 0, 1, 1, 2);
    table->addWidget(choiceCell(this, QStringLiteral("품목 삭제"), kGrey, true), 0, 3, 1, 2);
    table->addWidget(choiceCell(this, QStringLiteral("품목"), kGrey, true), 1, 0);
    table->addWidget(choiceCell(this, QStringLiteral("삭제(병합)"), kLightRed), 1, 1, 1, 2);
    table->addWidget(choiceCell(this, QStringLiteral("삭제"), kWhite), 1, 3, 1, 2);
    const struct {
        const char *row, *merge, *remove;
    } rows[] = {
        {"거래 내역", "거래로 남음", "거래로 남음"},
        {"견적 내역", "견적으로 남음", "견적으로 남음"},
        {"발주 내역", "발주로 남음", "발주로 남음"},
        {"재고조정 내역", "조정으로 남음", "조정으로 남음"},
    };
    // Rows 0 and 1 are taken by the headings, so the four entries of rows[] land in grid rows 2 to
    // 5.
    const int first = 2;
    int r = first;
    for (const auto &row : rows) {
        table->addWidget(choiceCell(this, QString::fromUtf8(row.row), kGrey, true), r, 0);
        // Columns 1 and 3 stay empty here, because the tall caption cells added after the loop
        // fill them.
        table->addWidget(choiceCell(this, QString::fromUtf8(row.merge), kWhite), r, 2);
        table->addWidget(choiceCell(this, QString::fromUtf8(row.remove), kWhite), r, 4);
        ++r;
    }
    // After four rows r is 6, so lower is 4. Taking the span from the loop lets both tall cells
    // grow when a row is added to the table.
    const int lower = r - first;
    table->addWidget(choiceCell(this, QStringLiteral("병합된 품목의"), kWhite), first, 1, lower, 1);
    table->addWidget(choiceCell(this, QStringLiteral("근거없는"), kWhite), first, 3, lower, 1);

    ac_merge = new QAction(QStringLiteral("병합"), this);
    ac_merge->setObjectName(QStringLiteral("ac_merge"));
    ac_product = new QAction(QStringLiteral("삭제"), this);
    ac_product->setObjectName(QStringLiteral("ac_product"));
    ac_cnc = new QAction(QStringLiteral("취소"), this);
    ac_cnc->setObjectName(QStringLiteral("ac_cnc"));
    connect(ac_merge, &QAction::triggered, this, &TProductDeleteMSG_f::ac_mergeExecute);
    connect(ac_product, &QAction::triggered, this, &TProductDeleteMSG_f::ac_productExecute);
    connect(ac_cnc, &QAction::triggered, this, &TProductDeleteMSG_f::ac_cncExecute);

    auto makeButton = [this](QAction *action, const char *name) {
        QPushButton *b = actionButton(QLatin1String(name), action, this);
        b->setMinimumSize(100, 30);
        return b;
    };
    btn_merge = makeButton(ac_merge, "btn_merge");
    btn_product = makeButton(ac_product, "btn_product");
    btn_cnc = makeButton(ac_cnc, "btn_cnc");
    btn_cnc->setDefault(true); // Enter right after opening cancels
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_merge);
    buttons->addWidget(btn_product);
    buttons->addWidget(btn_cnc);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(10);
    v->addWidget(lab_info);
    v->addWidget(lab_title);
    v->addWidget(lab_advice);
    v->addLayout(table);
    v->addLayout(buttons);
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. Leaving them out keeps the focus where the user had put it.
void TProductDeleteMSG_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TProductDeleteMSG_f::FormShow()
{
    setWindowTitle(QStringLiteral("품목 삭제"));
    btn_cnc->setFocus();
}

// The merge window is not told which product the dialog is about and its result is not used here,
// so the outcome is read back from the database.
void TProductDeleteMSG_f::ac_mergeExecute()
{
    {
        // The inner block destroys the merge window before the check and before the register is
        // notified.
        TProductMerge_f merge(dm_, this);
        merge.exec();
    }
    // The merge window chooses its products afresh; the register's product may be gone by now.
    try {
        deleted_ = !productExists(dm_.FDConnection1, no);
    } catch (const db::DbError &) {
        deleted_ = false; // unknown: the register keeps its row
    }
    if (deleted_)
        emit productDeleted(no);
    // The dialog closes even when nothing was merged, so a caller has to ask productDeletedHere()
    // and not rely on the result of exec().
    accept();
}

void TProductDeleteMSG_f::ac_productExecute()
{
    // DeleteProductKeepLines joins this outer transaction, so its changes last only once
    // withTransaction has committed.
    const auto remove = [this] {
        db::withTransaction(dm_.FDConnection1, [&] { DeleteProductKeepLines(dm_.FDConnection1, no); });
    };
    // After a failure the register keeps its row; the user may choose again or cancel.
    if (!runOrShowFailure(this, remove, kProductDeleteKeepLinesFailed))
        return;
    // The flag is set before the signal, so a slot that asks productDeletedHere() already gets
    // true.
    deleted_ = true;
    emit productDeleted(no);
    accept();
}

void TProductDeleteMSG_f::ac_cncExecute()
{
    reject();
}

void installProductDeleteWindows(Tdbmdl_f &dm)
{
    ProductWindowHooks &hooks = productWindowHooks();
    hooks.deleteWithDeals = [&dm](QWidget *parent, int productNo) {
        TProductDeleteMSG_f dialog(dm, productNo, parent);
        dialog.exec();
        return dialog.productDeletedHere();
    };
    hooks.merge = [&dm](QWidget *parent) {
        TProductMerge_f merge(dm, parent);
        merge.exec();
    };
    hooks.bulkDelete = [&dm](QWidget *parent, QAbstractButton *reloadList) {
        TProductBlockDelete_f bulk(dm, parent);
        // The button is optional. The connection ends with the local window `bulk`, so later runs
        // do not add up to several clicks.
        if (reloadList)
            QObject::connect(&bulk, &TProductBlockDelete_f::productsDeleted, reloadList, &QAbstractButton::click);
        bulk.exec();
    };
    // The typed text is put in the search box before the picker opens. Where the choice is written
    // depends on callerTags.ProductFindCaller, which this function does not set, so it must name a
    // merge side beforehand.
    productMergeFinder() = [](Tdbmdl_f &dm, QWidget *parent, const QString &typed) {
        TProductFind_f picker(dm, ProgramFolder(), parent);
        picker.edt_find->setText(typed);
        picker.exec();
    };
}

} // namespace kovantu::app
