/*
 * Lets the user delete the data of ticked groups up to and including a chosen day. The constructor
 * builds the four boxes, the date field and the warning. The start action reads those widgets,
 * refuses an empty choice, asks for confirmation and hands the work to runDataDelete. That call
 * brackets the database work in one transaction and reports progress back through a callback to
 * the gauge. The user sees a fixed success or failure text at the end, while the database's own
 * error text goes to the log.
 */
#include "maintenance/datadeletewindow.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/smallwindows.h"
#include "maintenance/datadelete.h"
#include "maintenance/maintenanceui.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovantu::app {
namespace {

// The caption holds Korean text and must be read as UTF-8; the Latin-1 conversion used for the
// name would garble it.
QCheckBox *box(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QCheckBox(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TDataDelete_f::TDataDelete_f(Tdbmdl_f &dm, const QDate &today, QWidget *parent)
    : StartCloseDialog(dm, QStringLiteral("데이터 삭제"), parent)
{
    auto *items = new QGroupBox(QStringLiteral("1. 삭제할 항목"), this);
    chb_deal = box(items, "chb_deal",
                   "거래 + 금전출납 LIST (거래처, 품목, 금전출납장부의 기초잔액과 기초재고가 변경됨.)");
    chb_tax = box(items, "chb_tax", "[세금]계산서 발행 LIST (종이 발행 내역만)");
    chb_order = box(items, "chb_order", "발주서 발행 LIST");
    chb_estimate = box(items, "chb_estimate", "견적서 발행 LIST");
    auto *itemsLayout = new QVBoxLayout(items);
    for (QCheckBox *b : {chb_deal, chb_tax, chb_order, chb_estimate})
        itemsLayout->addWidget(b);

    auto *when = new QGroupBox(QStringLiteral("2. 삭제 날짜"), this);
    // The field starts on today, so starting without changing it takes in rows dated today as well
    // as older ones.
    dte_date = new QDateEdit(today, when);
    dte_date->setObjectName(QStringLiteral("dte_date"));
    dte_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dte_date->setCalendarPopup(true);
    auto *whenLayout = new QHBoxLayout(when);
    whenLayout->addWidget(dte_date);
    whenLayout->addWidget(new QLabel(QStringLiteral("선택한 날짜를 포함한 이전 데이터는 모두 삭제됩니다."), when), 1);

    QLabel *warning = warningLabel(this, QStringLiteral("[주의]\n- 선택한 날짜를 포함한 이전 데이터는 모두 삭제됩니다.\n"
                                                      "- 삭제 작업을 시작한 후에는 예전 데이터로 되돌릴 수 없으니 "
                                                      "작업전 데이터를 백업해 두세요."));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addStartClose(buttons);

    auto *body = new QVBoxLayout;
    body->addWidget(items);
    body->addWidget(when);
    body->addWidget(warning);
    body->addStretch(1);
    body->addLayout(buttons);
    layOutUnderHeader(this, QStringLiteral("데이터 삭제"), body);
}

void TDataDelete_f::ac_startExecute()
{
    // The values are matched to the fields of DataDeleteChoice by position: deal, tax, order,
    // estimate. All four are bool, so a swapped pair would still compile and delete the wrong
    // group.
    const DataDeleteChoice choice{chb_deal->isChecked(), chb_tax->isChecked(), chb_order->isChecked(),
                                  chb_estimate->isChecked()};
    // Without this return, an empty choice would still open a transaction and log a "Delete" run
    // that deleted nothing.
    if (!choice.any()) {
        QMessageBox::information(this, applicationTitle(), kDeleteNothingChosen);
        return;
    }
    // No is the default button, so pressing Enter does not start the deletion.
    if (QMessageBox::question(this, applicationTitle(), kDeleteQuestion, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No)
        != QMessageBox::Yes)
        return;
    bool done = false;
    {
        // The step count must match the callbacks of the run: deal and tax ticked give 6 + 2 = 8.
        // The inner block destroys the gauge before the closing message opens.
        GaugeScope gauge(dataDeleteSteps(choice), this);
        try {
            runDataDelete(dm_.FDConnection1, dte_date->date().toString(QStringLiteral("yyyy-MM-dd")), choice,
                          dm_.EmployeeData1.integer(QStringLiteral("da_no")), QDateTime::currentDateTime(),
                          [&] { gauge.step(); });
            // Reached only if runDataDelete returned without throwing; a DbError skips it and
            // leaves the failure text to be shown.
            done = true;
        } catch (const db::DbError &e) {
            qWarning().noquote() << "data delete failed:" << e.text();
        }
    }
    QMessageBox::information(this, applicationTitle(), done ? kDeleteDone : kDeleteFailed);
}

} // namespace kovantu::app
