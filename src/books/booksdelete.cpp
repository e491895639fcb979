/*
 * Asks for confirmation before a money book is deleted, then carries the deletion out. The
 * constructor builds a dialog of fixed size whose table sets out what becomes of the book, its
 * deals and the customer balances, and both buttons reach their slots through QActions. The delete
 * slot finishes the database work before it announces anything, so the dialog ends accepted only
 * after a deletion that succeeded. The database is held by reference and has to outlive the
 * dialog.
 */
#include "books/booksdelete.h"

#include "app/bulklist.h"
#include "app/libmain.h"
#include "books/bookrecord.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovantu::app {

TBooksDeleteMSG_f::TBooksDeleteMSG_f(db::Database &db, int no, QWidget *parent)
    : QDialog(parent), no(no), db_(db)
{
    setObjectName(QStringLiteral("BooksDeleteMSG_f"));
    setWindowTitle(QStringLiteral("장부 삭제"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lab_title = boldTitle(this, QStringLiteral("lab_title"), kBooksDeleteTitle, 16);
    lab_explanation = new QLabel(kBooksDeleteExplanation, this);
    lab_explanation->setObjectName(QStringLiteral("lab_explanation"));

    const char *grey = "#D9D9D9";
    const char *white = "#FFFFFF";
    const char *pink = "#FFE1E1";
    auto *table = new QGridLayout;
    table->setSpacing(0);
    table->addWidget(choiceCell(this, QStringLiteral("장부 삭제"), grey, true), 0, 0, 1, 2);
    const struct {
        const char *what, *outcome;
    } rows[] = {
        {"장부", "삭제"},
        {"거래 내역", "코드 없는 거래로 남음"},
        {"거래처 잔액", "변경 안됨"},
    };
    // Grid row 0 holds the heading across both columns, so the data rows start at 1.
    int r = 1;
    for (const auto &row : rows) {
        table->addWidget(choiceCell(this, QString::fromUtf8(row.what), white, true), r, 0);
        table->addWidget(choiceCell(this, QString::fromUtf8(row.outcome), pink), r, 1);
        ++r;
    }
    table->setColumnStretch(1, 1);

    ac_customer = new QAction(QStringLiteral("삭제"), this);
    ac_customer->setObjectName(QStringLiteral("ac_customer"));
    ac_cnc = new QAction(QStringLiteral("취소"), this);
    ac_cnc->setObjectName(QStringLiteral("ac_cnc"));
    connect(ac_customer, &QAction::triggered, this, &TBooksDeleteMSG_f::ac_customerExecute);
    connect(ac_cnc, &QAction::triggered, this, &TBooksDeleteMSG_f::ac_cncExecute);
    btn_customer = actionButton(QStringLiteral("btn_customer"), ac_customer, this);
    btn_cnc = actionButton(QStringLiteral("btn_cnc"), ac_cnc, this);
    for (QPushButton *b : {btn_customer, btn_cnc})
        b->setMinimumSize(110, 30);
    btn_cnc->setDefault(true); // Enter cancels
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_customer);
    buttons->addWidget(btn_cnc);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(10);
    v->addWidget(lab_title);
    v->addWidget(lab_explanation);
    v->addLayout(table);
    v->addLayout(buttons);
    // Runs after the layout is filled, since the size hint is taken from it. The 40 added to the
    // label's width covers the side margins of 16 + 16 and leaves 8 over.
    setFixedSize(sizeHint().expandedTo(QSize(lab_explanation->sizeHint().width() + 40, 0)));
}

void TBooksDeleteMSG_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *over = parentWidget() ? parentWidget()->window() : nullptr)
        move(over->frameGeometry().center() - rect().center());
    // A focused push button can take Enter from the default one, so focus starts on cancel at each
    // show.
    btn_cnc->setFocus();
}

void TBooksDeleteMSG_f::ac_customerExecute()
{
    const bool done = runOrShowFailure(
        this, [&] { db::withTransaction(db_, [&] { deleteBook(db_, no); }); }, kBookDeleteFailed);
    if (!done) {
        // The book and its rows are as they were; the register keeps its row.
        reject();
        return;
    }
    // Emitted before accept, so directly connected slots run while the dialog is still open.
    emit bookDeleted(no);
    accept();
}

void TBooksDeleteMSG_f::ac_cncExecute()
{
    reject();
}

} // namespace kovantu::app
