/*
 * Takes or pays money for many customers at once: it lists the customers in trade, one row each,
 * and writes the ticked rows as one batch. The first show runs FormShow, which takes su_gerae from
 * the opening ledger, then fills the customer rows and the employee and book choices. Each edit
 * passes through cellEdited, which handles the code, name and hidden key of a choice as one set
 * and ties the tick to the amount. Saving turns ticked records into BatchPaymentRow values, checks
 * them, writes them, refreshes the ledger and closes. A refused or failed save leaves the window
 * open with its entries.
 */
#include "deals/entry/paymentwindow.h"

#include "app/bulklist.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "deals/entry/batchwindow.h"
#include "deals/entry/dealopener.h"
#include "masters/customers/customerrecord.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"
#include "platform/text/datetext.h"
#include "platform/text/numberformat.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>


namespace kovantu::app {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// Positions in the list that buildBands returns, so a band added or moved there needs the same
// change here.
constexpr int kBandChoice = 0, kBandCustomer = 1, kBandDate = 2, kBandEmployee = 3, kBandBook = 4,
              kBandAmount = 5;

// These names tie the grid together: the columns are built with them, and filling, editing and
// saving find their cells by them. The last three are the hidden keys that go into the written
// row.
const QString fChoice = QStringLiteral("moGrid1TV1choice");
const QString fCucode = QStringLiteral("moGrid1TV1cucode");
const QString fCunick = QStringLiteral("moGrid1TV1cunick");
const QString fNowwon = QStringLiteral("moGrid1TV1nowwon");
const QString fDate = QStringLiteral("moGrid1TV1date");
const QString fDacode = QStringLiteral("moGrid1TV1dacode");
const QString fDaname = QStringLiteral("moGrid1TV1daname");
const QString fBocode = QStringLiteral("moGrid1TV1bocode");
const QString fBoname = QStringLiteral("moGrid1TV1boname");
const QString fSum = QStringLiteral("moGrid1TV1sum");
const QString fMemo = QStringLiteral("moGrid1TV1memo");
const QString fCuno = QStringLiteral("moGrid1TV1cuno");
const QString fDano = QStringLiteral("moGrid1TV1dano");
const QString fBono = QStringLiteral("moGrid1TV1bono");

// Holds a key number that the user does not see. paymentRow reads it back, so the row is written
// by number and not only by the code and name shown.
GridColumn hidden(const QString &field, const QString &caption)
{
    GridColumn c = bulkHiddenColumn(field);
    c.caption = caption;
    return c;
}

// The order here is the order on screen. FillCustomerGrid looks each column up by name, so columns
// can be moved without changing the fill, but a renamed or dropped field must be changed there
// too.
std::vector<GridColumn> buildColumns()
{
    std::vector<GridColumn> cols;
    GridColumn tick = bulkEditColumn(fChoice, QString(), kBandChoice, 30, true);
    tick.kind = ColumnKind::Tick;
    cols.push_back(tick);
    cols.push_back(bulkEditColumn(fCucode, QStringLiteral("코드"), kBandCustomer, 70, false));
    cols.push_back(bulkEditColumn(fCunick, QStringLiteral("거래처명"), kBandCustomer, 150, false));
    GridColumn balance = bulkEditColumn(fNowwon, QStringLiteral("잔액"), kBandCustomer, 100, false);
    balance.kind = ColumnKind::Number;
    balance.numberFormat = text::NumberFormat::format_0;
    cols.push_back(balance);
    GridColumn date = bulkEditColumn(fDate, QStringLiteral("거래일자"), kBandDate, 90, true);
    date.kind = ColumnKind::Date;
    // Ten characters are exactly a "yyyy-mm-dd" date.
    date.maxLength = 10;
    cols.push_back(date);
    cols.push_back(bulkEditColumn(fDacode, QStringLiteral("코드"), kBandEmployee, 70, true));
    cols.push_back(bulkEditColumn(fDaname, QStringLiteral("담당사원"), kBandEmployee, 90, true));
    cols.push_back(bulkEditColumn(fBocode, QStringLiteral("코드"), kBandBook, 70, true));
    cols.push_back(bulkEditColumn(fBoname, QStringLiteral("결제장부"), kBandBook, 110, true));
    // Held as text so that an emptied amount stays apart from a typed 0; shown as a number.
    GridColumn sum = bulkEditColumn(fSum, QStringLiteral("금액"), kBandAmount, 100, true);
    sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
    sum.displayText = [](const QVariant &v) {
        return v.isNull() ? QString() : text::formatValue(text::NumberFormat::format_0, v.toDouble());
    };
    cols.push_back(sum);
    cols.push_back(bulkEditColumn(fMemo, QStringLiteral("메모"), kBandAmount, 200, true));
    cols.push_back(hidden(fCuno, QStringLiteral("거래처번호")));
    cols.push_back(hidden(fDano, QStringLiteral("담당자번호")));
    cols.push_back(hidden(fBono, QStringLiteral("장부번호")));
    return cols;
}

// One band for each kBand constant, in the same order. The bands with an empty caption hold the
// tick, the date, and the amount with its memo.
std::vector<grid::GridBand> buildBands()
{
    return {grid::GridBand(QString(), true, QStringLiteral("choice")),
            grid::GridBand(QStringLiteral("거래처")),
            grid::GridBand(QString(), true, QStringLiteral("date")),
            grid::GridBand(QStringLiteral("담당사원")),
            grid::GridBand(QStringLiteral("장부")),
            grid::GridBand(QString(), true, QStringLiteral("amount"))};
}

QString today()
{
    return text::dateText(QDate::currentDate());
}


} // namespace

// Any other mode gives null, as does a ledger that is not open, so a caller has to test the result
// before using it.
DealOpener *paymentOpener(const QString &dealOpenMode)
{
    QString className;
    if (dealOpenMode == QLatin1String("DealManagement"))
        className = QStringLiteral("TDealManagement_f");
    else if (dealOpenMode == QLatin1String("PeriodManagement"))
        className = QStringLiteral("TPeriodManagement_f");
    else
        return nullptr;
    return dealOpener(className);
}

// Builds the widgets and connects them without reading the database. The title is still neutral
// here, because su_gerae is not known before FormShow.
TPayment_f::TPayment_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder)
{
    setObjectName(QStringLiteral("TPayment_f"));

    const BatchTitleBar bar = batchTitleBar(*this, QStringLiteral("lab_gerae"));
    lab_gerae = bar.title;
    ac_saveclose = bar.saveclose;
    ac_help = bar.help;
    ac_close = bar.close;
    connect(ac_saveclose, &QAction::triggered, this, &TPayment_f::ac_savecloseExecute);
    connect(ac_help, &QAction::triggered, this, &TPayment_f::ac_helpExecute);
    connect(ac_close, &QAction::triggered, this, &TPayment_f::ac_closeExecute);

    moGrid1TV1 = new grid::Grid(buildColumns(), buildBands(), this);
    moGrid1TV1->setObjectName(QStringLiteral("moGrid1TV1"));
    moGrid1TV1->setIndicatorVisible(true);
    shadeTickedRows(*moGrid1TV1, fChoice);
    connect(moGrid1TV1, &grid::Grid::valueEdited, this, &TPayment_f::cellEdited);

    auto *main = new QVBoxLayout(this);
    main->addWidget(bar.panel);
    main->addWidget(moGrid1TV1, 1);
    resize(1100, 600);
}

TPayment_f::~TPayment_f() = default;

// A dialog gets a show event each time it is shown again. The flag keeps a later one from
// refilling the grid over amounts already typed.
void TPayment_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Sets the title, then loads the data. Without an open ledger su_gerae keeps the value it had, and
// with a value other than "E" or "F" the label stays as it was built.
void TPayment_f::FormShow()
{
    setWindowTitle(applicationTitle());
    if (DealOpener *ledger = paymentOpener(callerTags.DealOpenMode))
        su_gerae = ledger->su_gerae;
    if (su_gerae == QLatin1String("E"))
        lab_gerae->setText(QStringLiteral("일괄 수금"));
    else if (su_gerae == QLatin1String("F"))
        lab_gerae->setText(QStringLiteral("일괄 지불"));
    moGrid1TV1->setFilterRowVisible(true);
    // The three reads share one handler, so a failure in the first skips the other two. The window
    // stays open and the database's own text goes into the details of the message.
    try {
        FillCustomerGrid();
        FillEmployeeList();
        FillBookList();
    } catch (const db::DbError &e) {
        QMessageBox box(QMessageBox::Critical, applicationTitle(),
                        QStringLiteral("거래처 목록을 읽지 못했습니다."), QMessageBox::Ok, this);
        box.setDetailedText(e.text());
        box.exec();
    }
}

// Builds one record per customer with cu_inout 'I', using the customer's own employee and book as
// the proposed values. The left joins keep customers who have no employee or book; an inner join
// would drop them from the list.
void TPayment_f::FillCustomerGrid()
{
    const QString sql =
        QStringLiteral("select c.cu_no, c.cu_code, c.cu_nick, c.cu_nowwon, d.da_no, d.da_code, d.da_name, "
                       "b.bo_no, b.bo_code, b.bo_name "
                       "from customer c left join damdang d on (c.cu_da_no = d.da_no) "
                       "left join books b on (c.cu_bo_no = b.bo_no) "
                       "where (c.cu_inout = 'I')") +
        customerListOrder(Settings(dm_.InfoData1));
    const grid::GridModel &m = moGrid1TV1->model();
    // Taken once, so all rows start with the same date even if midnight passes during the fill.
    const QString date = today();
    const db::RowSet read = db::readRows(dm_.FDConnection1, sql);
    // Every model column and every read column by name, once for the read.
    auto field = [&m](const QString &name) { return size_t(m.columnIndex(name)); };
    auto column = [&read](const char *name) { return read.columnIndex(QLatin1String(name)); };
    const int cuCode = column("cu_code"), cuNick = column("cu_nick"), cuNowwon = column("cu_nowwon"),
              daCode = column("da_code"), daName = column("da_name"), boCode = column("bo_code"),
              boName = column("bo_name"), cuNo = column("cu_no"), daNo = column("da_no"), boNo = column("bo_no");
    const size_t choice = field(fChoice), code = field(fCucode), nick = field(fCunick), nowwon = field(fNowwon),
                 day = field(fDate), dacode = field(fDacode), daname = field(fDaname), bocode = field(fBocode),
                 boname = field(fBoname), sum = field(fSum), memo = field(fMemo), cuno = field(fCuno),
                 dano = field(fDano), bono = field(fBono);
    std::vector<grid::Record> rows;
    rows.reserve(size_t(read.rowCount()));
    for (int i = 0; i < read.rowCount(); ++i) {
        // The record starts with one empty slot per model column, and the assignments below fill
        // all fourteen by position.
        grid::Record r(size_t(m.columnCount()));
        r[choice] = false;
        r[code] = read.string(i, cuCode);
        r[nick] = read.string(i, cuNick);
        r[nowwon] = read.real(i, cuNowwon);
        r[day] = date;
        r[dacode] = read.string(i, daCode);
        r[daname] = read.string(i, daName);
        r[bocode] = read.string(i, boCode);
        r[boname] = read.string(i, boName);
        // Null means that no amount has been entered, which is different from 0. The row also
        // starts unticked, so an untouched customer is not written.
        r[sum] = QVariant();
        r[memo] = QString();
        r[cuno] = int(read.integer(i, cuNo));
        r[dano] = int(read.integer(i, daNo));
        r[bono] = int(read.integer(i, boNo));
        rows.push_back(std::move(r));
    }
    moGrid1TV1->setRows(std::move(rows));
    moGrid1TV1->focusFirstShown();
}

// Loads the employees before offering them in the code and name columns. cellEdited searches the
// same PersonData1 when one of them is picked.
void TPayment_f::FillEmployeeList()
{
    dm_.loadPersonData1();
    setCodeNameItems(moGrid1TV1->model(), fDacode, fDaname, codeNames(dm_.PersonData1));
}

// The same arrangement for the books, with BooksData1 behind both columns and behind the lookup in
// cellEdited.
void TPayment_f::FillBookList()
{
    dm_.loadBooksData1();
    setCodeNameItems(moGrid1TV1->model(), fBocode, fBoname, codeNames(dm_.BooksData1));
}

// Code and name are two views of one choice. For an edit in fDacode the partner is fDaname, the
// key is fDano and the last argument is true; an edit in fDaname swaps the partner and passes
// false. Edits of the memo or the tick need nothing further.
void TPayment_f::cellEdited(int record, const QString &field)
{
    grid::GridModel &m = moGrid1TV1->model();
    const QVariant v = m.value(record, field);
    if (field == fDacode || field == fDaname)
        pickCodeName(m, record, field, field == fDacode ? fDaname : fDacode, fDano, codeNames(dm_.PersonData1),
                     field == fDacode);
    else if (field == fBocode || field == fBoname)
        pickCodeName(m, record, field, field == fBocode ? fBoname : fBocode, fBono, codeNames(dm_.BooksData1),
                     field == fBocode);
    else if (field == fDate)
        m.setValue(record, fDate, batchTypedDate(v.toString()));
    else if (field == fSum) {
        // The typed text is replaced by its parsed amount, and the tick follows it: an amount
        // ticks the row, and a null result unticks it, so emptying the cell takes the customer out
        // of the batch.
        const QVariant amount = batchTypedAmount(v.toString());
        m.setValue(record, fSum, amount);
        m.setTicked(record, fChoice, !amount.isNull());
    }
}

// Reads the cells as they stand now, so edits in an open editor must be committed before this is
// called.
BatchPaymentRow TPayment_f::paymentRow(int record) const
{
    const grid::GridModel &m = moGrid1TV1->model();
    auto t = [&](const QString &field) { return m.value(record, field).toString(); };
    // toInt gives 0 for an empty cell, so a missing key arrives as 0.
    auto n = [&](const QString &field) { return m.value(record, field).toInt(); };
    BatchPaymentRow r;
    r.date = t(fDate);
    r.cu_no = n(fCuno);
    r.cucode = t(fCucode);
    r.cunick = t(fCunick);
    r.da_no = n(fDano);
    r.dacode = t(fDacode);
    r.daname = t(fDaname);
    r.bo_no = n(fBono);
    r.bocode = t(fBocode);
    r.boname = t(fBoname);
    // A row ticked by hand without an amount has a null here, which becomes 0 and goes on to
    // checkBatchPayments like the others.
    r.amount = m.value(record, fSum).toDouble();
    r.memo = t(fMemo);
    return r;
}

void TPayment_f::ac_savecloseExecute()
{
    // An amount still in an open cell editor has not reached the model yet. Committing comes
    // first, so that it and its tick are part of the selection below.
    moGrid1TV1->commitOpenEditor();

    const std::vector<int> ticked = moGrid1TV1->model().tickedRecords(fChoice);
    // With nothing ticked there is nothing to write, and the command simply closes the window.
    if (ticked.empty()) {
        close();
        return;
    }
    // Kept parallel to ticked: rows[i] is built from record ticked[i], which lets a refusal be
    // traced back to its grid row.
    std::vector<BatchPaymentRow> rows;
    rows.reserve(ticked.size());
    for (int r : ticked)
        rows.push_back(paymentRow(r));

    const BatchRefusal refusal = checkBatchPayments(rows);
    if (refusal.row >= 0) {
        QMessageBox::information(this, applicationTitle(), refusal.message);
        // refusal.row counts within the batch, not within the grid. With records 2, 7 and 9
        // ticked, a refusal of row 1 reveals record 7.
        moGrid1TV1->revealRecord(ticked[size_t(refusal.row)]);
        return;
    }

    BatchWrite written;
    // The token and the unconfirmed flag are members, so a second try passes on the state that the
    // first one left.
    try {
        written = writeBatchPayments(dm_.FDConnection1, su_gerae, rows, saveToken, saveUnconfirmed);
    } catch (const std::exception &e) {
        // Nothing was written (or whether it was is looked up on the next try); the ticks and
        // amounts stay for another try.
        showBatchSaveFailure(this, e, batchFailedMessage(su_gerae));
        return;
    }
    // The rows are stored in this case too, so after the notice the ledger is refreshed and the
    // window closes as usual.
    if (written.result == DealSaveResult::StoredDespiteLostConnection)
        QMessageBox::information(this, applicationTitle(), kDealStoredDespiteLostConnection);
    // Looked up again instead of being kept from FormShow, because the ledger may no longer be
    // open by now.
    if (DealOpener *ledger = paymentOpener(callerTags.DealOpenMode))
        ledger->WriteContentsToGrid();
    close();
}

// Closes without asking, even when amounts have been typed and not saved.
void TPayment_f::ac_closeExecute()
{
    close();
}

void TPayment_f::ac_helpExecute()
{
    openHelpPage(folder_, QStringLiteral("Use1_1"), this);
}

} // namespace kovantu::app
