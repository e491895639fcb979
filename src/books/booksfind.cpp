/*
 * Lists the money books, searches them by name or code, and writes the chosen one into the window
 * that asked for it. Both searches go through fill, which reads the books table and hands the
 * records to the base class's fillList. A choice turns the caller tag into a window class and then
 * fills that window's fields by name, so the tag has to be set before the user chooses. The column
 * list, the select and the pushed records have to keep the same field order.
 */
#include "books/booksfind.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "app/styles.h"
#include "books/bookrecord.h"
#include "masters/customers/customer.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QSqlQuery>

#include <cmath>

namespace kovantu::app {

namespace {

const QString F_NO = QStringLiteral("bfGrid1TV1NO");
const QString F_CODE = QStringLiteral("bfGrid1TV1CODE");
const QString F_NAME = QStringLiteral("bfGrid1TV1NAME");
const QString F_TYPE = QStringLiteral("bfGrid1TV1TYPE");
const QString F_PRBALANCE = QStringLiteral("bfGrid1TV1PRBALANCE");
const QString F_MEMO = QStringLiteral("bfGrid1TV1MEMO");

const QString kByName = QStringLiteral("장부명으로");
const QString kByCode = QStringLiteral("코드로");

std::vector<grid::GridColumn> bookColumns()
{
    grid::GridColumn balance = PickerDialog::listColumn(F_PRBALANCE, QStringLiteral("현잔액"), 100);
    balance.kind = grid::ColumnKind::Number;
    balance.numberFormat = text::NumberFormat::format_0;
    return {PickerDialog::keyColumn(F_NO, QStringLiteral("순번")),
            PickerDialog::listColumn(F_CODE, QStringLiteral("코드"), 80),
            PickerDialog::listColumn(F_NAME, QStringLiteral("장부명"), 160),
            PickerDialog::listColumn(F_TYPE, QStringLiteral("장부구분"), 80),
            balance,
            PickerDialog::listColumn(F_MEMO, QStringLiteral("메모"), 200)};
}

// Tag -> the class of the window it names.
QString bookTargetClass(const QString &tag)
{
    // Two tags lead to the same window and differ only in the fields that choose fills. An
    // unlisted tag gives an empty string, which choose takes as having no target.
    static const QHash<QString, QString> classes{
        {QStringLiteral("Expense"), QStringLiteral("TExpense_f")},
        {QStringLiteral("Expense_link"), QStringLiteral("TExpense_f")},
        {QStringLiteral("customer"), QStringLiteral("Tcustomer_f")},
        {QStringLiteral("Deal"), QStringLiteral("TDeal_f")},
    };
    return classes.value(tag);
}

} // namespace

TBooksFind_f::TBooksFind_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : PickerDialog(dm, folder,
                   {QStringLiteral("BooksFind_f"), QStringLiteral("장부 찾기"), QStringLiteral("bfGrid1"),
                    QStringLiteral("BooksFind.ini"), 160, QSize(680, 440)},
                   bookColumns(), parent),
      bfGrid1(list())
{
    cmb_find = new QComboBox(this);
    cmb_find->setObjectName(QStringLiteral("cmb_find"));
    cmb_find->addItems({kByName, kByCode});
    // The combo box goes directly behind the search box, and the tab order set below follows that
    // placing.
    searchBar()->insertWidget(searchBar()->indexOf(edt_find) + 1, cmb_find);
    setTabOrder(edt_find, cmb_find);

    const GridStyles styles;
    const grid::CellStyle red{styles.RedText.background, styles.RedText.text, styles.RedText.bold};
    const grid::CellStyle black{styles.BlackText.background, styles.BlackText.text, styles.BlackText.bold};
    const int balanceColumn = bfGrid1->columnIndex(F_PRBALANCE);
    // The callback outlives this constructor, so it copies the column index and both styles
    // instead of referring to the locals. A balance of -1 is drawn red, while 0 and 1 are drawn
    // black.
    bfGrid1->model().setCellStyle([=](const grid::GridModel &m, int row, int column) {
        if (column != balanceColumn)
            return grid::CellStyle{};
        return m.value(row, column).toDouble() < 0 ? red : black;
    });
}

void TBooksFind_f::prepareShow()
{
    // Each showing starts with the search by name, whatever was picked before.
    cmb_find->setCurrentIndex(0);
}

void TBooksFind_f::acFindAllExecute()
{
    fill(QString(), {});
}

void TBooksFind_f::acFiindPartExecute()
{
    // The column name comes from one of two fixed literals, and the typed text travels only as the
    // bound parameter. A quote in the search box therefore cannot break the statement.
    const QString column = cmb_find->currentText() == kByCode ? QStringLiteral("bo_code") : QStringLiteral("bo_name");
    fill(QStringLiteral(" where ") + column + QStringLiteral(" containing :text"),
         {{QStringLiteral("text"), edt_find->text()}});
}

void TBooksFind_f::fill(const QString &condition, const db::Params &params)
{
    // The lambda captures condition and params by reference, so it may only run while fillList is
    // still executing.
    fillList([&] {
        std::vector<grid::Record> rows;
        // The pieces are joined without separators, so a condition has to bring its own leading
        // space, as " where " does. An empty condition lists all books.
        const db::RowSet q = db::readRows(dm_.FDConnection1,
                                          QStringLiteral("select bo_no, bo_code, bo_name, bo_type, bo_prbalance, "
                                                         "bo_memo from books")
                                              + condition + bookListOrder(Settings(dm_.InfoData1)),
                                          params);
        // Values are pushed in the order of bookColumns. Balances are rounded to whole numbers
        // with halves away from zero: -1234.5 becomes -1235, and -0.4 becomes 0 and so is not
        // drawn red.
        for (int i = 0; i < q.rowCount(); ++i)
            rows.push_back({int(q.integer(i, 0)), q.string(i, 1), q.string(i, 2), bookTypeCaption(q.string(i, 3)),
                            double(std::llround(q.real(i, 4))), q.string(i, 5)});
        return rows;
    });
}

void TBooksFind_f::choose(int record)
{
    // The line is remembered before the target is looked up, so it changes even when nothing gets
    // written.
    bo_SelLine = record;
    const QString tag = callerTags.BooksFindCaller;
    const QString cls = bookTargetClass(tag);
    QWidget *window = cls.isEmpty() ? nullptr : pickWindow(cls);
    if (!window)
        return;
    const int no = bfGrid1->value(record, F_NO).toInt();
    const QString code = bfGrid1->value(record, F_CODE).toString();
    const QString name = bfGrid1->value(record, F_NAME).toString();
    const QString type = bfGrid1->value(record, F_TYPE).toString();
    const PickWriter w(window);
    if (tag == QLatin1String("Expense")) {
        w.formValue(QStringLiteral("BookNo"), no);
        w.text(QStringLiteral("edt_code"), code);
        w.text(QStringLiteral("edt_name"), name);
        w.text(QStringLiteral("edt_booktype"), type);
        w.text(QStringLiteral("edt_prbalance"),
               QString::number(std::llround(bfGrid1->value(record, F_PRBALANCE).toDouble())));
        w.text(QStringLiteral("edt_memo"), bfGrid1->value(record, F_MEMO).toString());
        w.focus(QStringLiteral("cmb_gubun"));
    } else if (tag == QLatin1String("Expense_link")) {
        // The account number is set to 0 along with the linked book's key, so an earlier account
        // number does not stay beside the link.
        w.formValue(QStringLiteral("AccountNo"), 0);
        w.formValue(QStringLiteral("LinkedBookNO"), no);
        w.formValue(QStringLiteral("LinkedBookType"), type);
        w.text(QStringLiteral("edt_account"), name);
        w.text(QStringLiteral("edt_bocode"), code);
        w.focus(QStringLiteral("ced_won"));
    } else if (tag == QLatin1String("customer")) {
        w.formValue(QStringLiteral("BoNO"), no);
        w.text(QStringLiteral("edt_books"), name);
        w.focus(QStringLiteral("cmb_gubun"));
    } else { // Deal
        // Only "Deal" gets here, because bookTargetClass gives no class for unlisted tags. A tag
        // added to that table needs its own branch above, or its window would be filled as a deal.
        w.formValue(QStringLiteral("bo_no"), no);
        w.text(QStringLiteral("edt_bookscode"), code);
        w.text(QStringLiteral("edt_books"), name);
        w.focus(QStringLiteral("ced_won"));
    }
}

void runBooksFind(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent, const QString &typed)
{
    TBooksFind_f picker(dm, folder, parent);
    // The text has to be in place before exec, which returns only once the picker has closed.
    picker.edt_find->setText(typed);
    picker.exec();
}

void installBookPickerHooks(Tdbmdl_f &dm, const ProgramFolder &folder)
{
    // The data module is captured by reference and has to outlive the hook; the folder is copied.
    // The parent and the typed text arrive with each call.
    customerWindowHooks().booksFind = [&dm, folder](QWidget *parent, const QString &typed) {
        runBooksFind(dm, folder, parent, typed);
    };
}

} // namespace kovantu::app
