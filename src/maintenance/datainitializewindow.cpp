/*
 * Lets the user tick groups of tables to empty and starts the run after a confirmation. The boxes
 * are built from the group descriptions of the initialisation code, and one index ties box, group
 * and choice together. The start action copies the ticks into an InitChoice, runs the
 * initialisation under a gauge and then tries the cash generator's reset whatever the result. The
 * closing message depends on both: failed, done, or done with a list of generators that kept their
 * numbers.
 */
#include "maintenance/datainitializewindow.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/smallwindows.h"
#include "maintenance/datainitialize.h"
#include "maintenance/maintenanceui.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovantu::app {

TDataInitialize_f::TDataInitialize_f(Tdbmdl_f &dm, QWidget *parent)
    : StartCloseDialog(dm, QStringLiteral("데이터 초기화"), parent)
{
    auto *deals = new QGroupBox(QStringLiteral("거래 내역"), this);
    auto *masters = new QGroupBox(QStringLiteral("기초자료"), this);
    auto *dealsLayout = new QVBoxLayout(deals);
    auto *mastersLayout = new QVBoxLayout(masters);
    // The index g is the InitGroup value, the place in boxes and later the place in InitChoice, so
    // a tick reaches its own group without any lookup.
    for (int g = 0; g < kInitGroupCount; ++g) {
        const InitGroupInfo &info = initGroupInfo(InitGroup(g));
        // The first five groups, Deals to Orders, go to the left column and BusinessIdentity to
        // Books to the right: 4 is still left, 5 is right. A group added before Orders or after it
        // in the left column would move this limit, here and in the layout choice below.
        QGroupBox *group = g < 5 ? deals : masters;
        auto *b = new QCheckBox(QString::fromUtf8(info.caption), group);
        b->setObjectName(QLatin1String(info.box));
        (g < 5 ? dealsLayout : mastersLayout)->addWidget(b);
        // The array starts with unset pointers, so the loop has to fill all ten before the select
        // buttons or the start action read them.
        boxes[size_t(g)] = b;
    }
    dealsLayout->addStretch(1);
    mastersLayout->addStretch(1);
    auto *groups = new QHBoxLayout;
    groups->addWidget(deals, 1);
    groups->addWidget(masters, 1);

    btn_all = new QPushButton(QStringLiteral("모두선택"), this);
    btn_all->setObjectName(QStringLiteral("btn_all"));
    btn_none = new QPushButton(QStringLiteral("모두해제"), this);
    btn_none->setObjectName(QStringLiteral("btn_none"));
    const auto tickAll = [this](bool ticked) {
        for (QCheckBox *b : boxes)
            b->setChecked(ticked);
    };
    // The lambda takes a copy of tickAll, which is a local of the constructor and gone by the time
    // a button is clicked.
    connect(btn_all, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(btn_none, &QPushButton::clicked, this, [tickAll] { tickAll(false); });

    QLabel *warning =
        warningLabel(this, QStringLiteral("[주의]\n- 프로그램 초기화나 연습용 데이터를 삭제할 때 사용하십시오.\n"
                                          "- 초기화 작업을 시작한 후에는 예전 데이터로 되돌릴 수 없으니 작업전 "
                                          "데이터를\n백업해 두십시오."));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btn_all, btn_none}) {
        b->setFixedSize(100, 25);
        // Push buttons in a QDialog are auto-default, so Enter could otherwise tick or clear all
        // the boxes.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    addStartClose(buttons);

    auto *body = new QVBoxLayout;
    body->addLayout(groups);
    body->addWidget(warning);
    body->addStretch(1);
    body->addLayout(buttons);
    layOutUnderHeader(this, QStringLiteral("데이터 초기화"), body);
}

void TDataInitialize_f::ac_startExecute()
{
    // With no box ticked the run still goes through and only logs.
    if (QMessageBox::question(this, applicationTitle(), kInitializeQuestion, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The braces set all the entries to false before the ticks are copied in.
    InitChoice choice{};
    for (int g = 0; g < kInitGroupCount; ++g)
        choice[size_t(g)] = boxes[size_t(g)]->isChecked();
    // Kept apart from the outcome, because an empty generatorsLeft is found both after a full
    // success and after a rolled-back run.
    bool done = false;
    InitOutcome outcome;
    {
        GaugeScope gauge(kInitGroupCount, this);
        try {
            outcome = runDataInitialize(dm_.FDConnection1, choice, dm_.EmployeeData1.integer(QStringLiteral("da_no")),
                                        QDateTime::currentDateTime(), [&] { gauge.step(); });
            done = true;
        } catch (const db::DbError &e) {
            qWarning().noquote() << "data initialisation failed:" << e.text();
        }
    }
    // Before the message, so a committed run names every generator it left.
    try {
        // Has its own try block, so a failure here cannot turn a committed run into a reported
        // failure.
        resetCashGeneratorIfEmpty(dm_.FDConnection1);
    } catch (const db::DbError &e) {
        qWarning().noquote() << "GE_SUGUM reset failed:" << e.text();
        // After a failed run the failure text is shown without generator names, so this one then
        // appears only in the log.
        if (done)
            outcome.generatorsLeft << QStringLiteral("GE_SUGUM");
    }
    QString message = kInitializeFailed;
    if (done)
        message = outcome.generatorsLeft.isEmpty()
                      ? kInitializeDone
                      : kInitializeDoneGeneratorsLeft.arg(outcome.generatorsLeft.join(QStringLiteral(", ")));
    QMessageBox::information(this, applicationTitle(), message);
}

} // namespace kovantu::app
