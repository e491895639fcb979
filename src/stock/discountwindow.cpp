/*
 * Lets the user give many customers a discount in one pass: a grid lists the customers whose
 * cu_inout is 'I', and the ticked rows become DiscountEntryRow values that are checked together
 * and written together. The first show takes the deal kind from the opening ledger and fills the
 * grid, and cellEdited then keeps employee, date and tick in step with what is typed. Saving
 * commits the open editor, gathers the ticked rows, runs checkDiscounts, then writeDiscounts, and
 * refreshes the ledger before closing. The entries live in the grid model, so a refused or failed
 * save keeps them in the open window.
 */
#include "stock/discountwindow.h"

#include "app/bulklist.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/settings.h"
#include "deals/entry/batchpayment.h"
#include "deals/entry/batchwindow.h"
#include "deals/entry/dealopener.h"
#include "deals/entry/dealstate.h"
#include "deals/entry/paymentwindow.h"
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

// Positions in the vector that buildBands returns; a band moved there needs its number changed
// here.
constexpr int kBandChoice = 0, kBandCustomer = 1, kBandDate = 2, kBandEmployee = 3, kBandAmount = 4;

// The model finds its columns by these names. FillCustomerGrid uses the found positions as array
// indexes, so each name needs its column in buildColumns.
const QString fChoice = QStringLiteral("diGrid1TV1choice");
const QString fCucode = QStringLiteral("diGrid1TV1cucode");
const QString fCunick = QStringLiteral("diGrid1TV1cunick");
const QString fDate = QStringLiteral("diGrid1TV1date");
const QString fDacode = QStringLiteral("diGrid1TV1dacode");
const QString fDaname = QStringLiteral("diGrid1TV1daname");
const QString fJong = QStringLiteral("diGrid1TV1jong");
const QString fSum = QStringLiteral("diGrid1TV1sum");
const QString fMemo = QStringLiteral("diGrid1TV1memo");
const QString fCuno = QStringLiteral("diGrid1TV1cuno");
const QString fDano = QStringLiteral("diGrid1TV1dano");

// The two hidden columns at the end carry the customer and employee keys that discountRow hands
// on, beside the codes and names the user sees.
std::vector<GridColumn> buildColumns()
{
    std::vector<GridColumn> cols;
    GridColumn tick = bulkEditColumn(fChoice, QString(), kBandChoice, 30, true);
    tick.kind = ColumnKind::Tick;
    cols.push_back(tick);
    cols.push_back(bulkEditColumn(fCucode, QStringLiteral("코드"), kBandCustomer, 70, false));
    cols.push_back(bulkEditColumn(fCunick, QStringLiteral("거래처명"), kBandCustomer, 150, false));
    GridColumn date = bulkEditColumn(fDate, QStringLiteral("거래일자"), kBandDate, 90, true);
    date.kind = ColumnKind::Date;
    date.maxLength = 10;
    cols.push_back(date);
    GridColumn dacode = bulkEditColumn(fDacode, QStringLiteral("코드"), kBandEmployee, 70, true);
    dacode.maxLength = dealwidth::EmployeeCode;
    cols.push_back(dacode);
    GridColumn daname = bulkEditColumn(fDaname, QStringLiteral("담당사원"), kBandEmployee, 90, true);
    daname.maxLength = dealwidth::EmployeeName;
    cols.push_back(daname);
    GridColumn jong = bulkEditColumn(fJong, QStringLiteral("할인종류"), kBandAmount, 80, true);
    // Shown text and stored value are the same word, so discountRow can pass the cell's text on as
    // the kind without a lookup.
    for (const DiscountKind &k : discountKinds()) {
        jong.items << k.word;
        jong.itemValues << k.word;
    }
    cols.push_back(jong);
    // Held as text so that an emptied amount stays apart from a typed 0; shown as a number.
    GridColumn sum = bulkEditColumn(fSum, QStringLiteral("금액"), kBandAmount, 100, true);
    sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
    sum.displayText = [](const QVariant &v) {
        return v.isNull() ? QString() : text::formatValue(text::NumberFormat::format_0, v.toDouble());
    };
    cols.push_back(sum);
    cols.push_back(bulkEditColumn(fMemo, QStringLiteral("메모"), kBandAmount, 200, true));
    GridColumn cuno = bulkHiddenColumn(fCuno);
    cuno.caption = QStringLiteral("거래처번호");
    cols.push_back(cuno);
    GridColumn dano = bulkHiddenColumn(fDano);
    dano.caption = QStringLiteral("담당사원번호");
    cols.push_back(dano);
    return cols;
}

std::vector<grid::GridBand> buildBands()
{
    return {grid::GridBand(QString(), true, QStringLiteral("choice")),
            grid::GridBand(QStringLiteral("거래처")),
            grid::GridBand(QString(), true, QStringLiteral("date")),
            grid::GridBand(QStringLiteral("담당사원")),
            grid::GridBand(QString(), true, QStringLiteral("amount"))};
}

QString today()
{
    return text::dateText(QDate::currentDate());
}


} // namespace

// Builds and connects the widgets without running a query; the rows are read at the first show. dm
// is kept by reference and must outlive the window, while folder is copied.
TDiscount_f::TDiscount_f(Tdbmdl_f &dm, const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder)
{
    setObjectName(QStringLiteral("TDiscount_f"));

    const BatchTitleBar bar = batchTitleBar(*this, QStringLiteral("lab_title"));
    lab_title = bar.title;
    ac_saveclose = bar.saveclose;
    ac_help = bar.help;
    ac_close = bar.close;
    ac_close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    connect(ac_saveclose, &QAction::triggered, this, &TDiscount_f::ac_savecloseExecute);
    connect(ac_help, &QAction::triggered, this, &TDiscount_f::ac_helpExecute);
    connect(ac_close, &QAction::triggered, this, &TDiscount_f::ac_closeExecute);

    diGrid1TV1 = new grid::Grid(buildColumns(), buildBands(), this);
    diGrid1TV1->setObjectName(QStringLiteral("diGrid1TV1"));
    diGrid1TV1->setIndicatorVisible(true);
    shadeTickedRows(*diGrid1TV1, fChoice);
    enterMovesToNextCell(*diGrid1TV1);
    connect(diGrid1TV1, &grid::Grid::valueEdited, this, &TDiscount_f::cellEdited);

    auto *main = new QVBoxLayout(this);
    main->addWidget(bar.panel);
    main->addWidget(diGrid1TV1, 1);
    resize(1000, 600);
}

TDiscount_f::~TDiscount_f() = default;

void TDiscount_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event also arrives when a hidden window is shown again. A second FormShow would
    // refill the grid and drop the amounts typed so far.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TDiscount_f::FormShow()
{
    setWindowTitle(applicationTitle());
    // Without an opening ledger hal_gerae keeps the value it had, which is empty unless a caller
    // has set this public field.
    if (DealOpener *ledger = paymentOpener(callerTags.DealOpenMode))
        hal_gerae = ledger->hal_gerae;
    lab_title->setText(QStringLiteral("일괄 할인"));
    diGrid1TV1->setFilterRowVisible(true);
    // Both fills share one try: if the customer query throws, the employee lists are skipped too,
    // and the window stays open after the message.
    try {
        FillCustomerGrid();
        FillEmployeeList();
    } catch (const db::DbError &e) {
        QMessageBox box(QMessageBox::Critical, applicationTitle(),
                        QStringLiteral("거래처 목록을 읽지 못했습니다."), QMessageBox::Ok, this);
        box.setDetailedText(e.text());
        box.exec();
    }
}

void TDiscount_f::FillCustomerGrid()
{
    // The left join keeps customers with no employee assigned; an inner join would leave them out
    // of the list.
    const QString sql = QStringLiteral("select c.cu_no, c.cu_code, c.cu_nick, d.da_no, d.da_code, d.da_name "
                                       "from customer c left join damdang d on (c.cu_da_no = d.da_no) "
                                       "where (c.cu_inout = 'I')") +
                        customerListOrder(Settings(dm_.InfoData1));
    const grid::GridModel &m = diGrid1TV1->model();
    const QString date = today();
    // front() needs discountKinds() to hold at least one kind; its first word is the default in
    // each row.
    const QString firstKind = discountKinds().front().word;
    const db::RowSet read = db::readRows(dm_.FDConnection1, sql);
    auto field = [&m](const QString &name) { return size_t(m.columnIndex(name)); };
    auto column = [&read](const char *name) { return read.columnIndex(QLatin1String(name)); };
    const int cuNo = column("cu_no"), cuCode = column("cu_code"), cuNick = column("cu_nick"),
              daNo = column("da_no"), daCode = column("da_code"), daName = column("da_name");
    // Positions are looked up once, before the loop, because a Record is filled by column position
    // and the loop runs once for each customer.
    const size_t choice = field(fChoice), code = field(fCucode), nick = field(fCunick), day = field(fDate),
                 dacode = field(fDacode), daname = field(fDaname), jong = field(fJong), sum = field(fSum),
                 memo = field(fMemo), cuno = field(fCuno), dano = field(fDano);
    std::vector<grid::Record> rows;
    rows.reserve(size_t(read.rowCount()));
    for (int i = 0; i < read.rowCount(); ++i) {
        grid::Record r(size_t(m.columnCount()));
        r[choice] = false;
        r[code] = read.string(i, cuCode);
        r[nick] = read.string(i, cuNick);
        r[day] = date;
        r[dacode] = read.string(i, daCode);
        r[daname] = read.string(i, daName);
        r[jong] = firstKind;
        // A null amount, unlike 0, marks a row in which nothing has been entered.
        r[sum] = QVariant();
        r[memo] = QString();
        r[cuno] = int(read.integer(i, cuNo));
        r[dano] = int(read.integer(i, daNo));
        rows.push_back(std::move(r));
    }
    diGrid1TV1->setRows(std::move(rows));
    diGrid1TV1->focusFirstShown();
}

void TDiscount_f::FillEmployeeList()
{
    // PersonData1 has to be loaded before codeNames reads it. cellEdited goes back to the same
    // data on each employee edit.
    dm_.loadPersonData1();
    setCodeNameItems(diGrid1TV1->model(), fDacode, fDaname, codeNames(dm_.PersonData1));
}

void TDiscount_f::cellEdited(int record, const QString &field)
{
    grid::GridModel &m = diGrid1TV1->model();
    const QVariant v = m.value(record, field);
    // The edited field is paired with its partner: an edit in fDacode passes fDaname and true, one
    // in fDaname passes fDacode and false. fDano goes along because discountRow takes the employee
    // key from there, not from the visible code.
    if (field == fDacode || field == fDaname)
        pickCodeName(m, record, field, field == fDacode ? fDaname : fDacode, fDano, codeNames(dm_.PersonData1),
                     field == fDacode);
    else if (field == fDate)
        m.setValue(record, fDate, batchTypedDate(v.toString()));
    else if (field == fSum) {
        // The amount drives the tick: one read as 5000 ticks the row, while a null one, as after
        // emptying the cell, clears the tick even if it was set by hand.
        const QVariant amount = batchTypedAmount(v.toString());
        m.setValue(record, fSum, amount);
        m.setTicked(record, fChoice, !amount.isNull());
    }
}

DiscountEntryRow TDiscount_f::discountRow(int record) const
{
    const grid::GridModel &m = diGrid1TV1->model();
    auto t = [&](const QString &field) { return m.value(record, field).toString(); };
    auto n = [&](const QString &field) { return m.value(record, field).toInt(); };
    DiscountEntryRow r;
    r.date = t(fDate);
    r.cu_no = n(fCuno);
    r.cucode = t(fCucode);
    r.cunick = t(fCunick);
    r.da_no = n(fDano);
    r.dacode = t(fDacode);
    r.daname = t(fDaname);
    r.jong = t(fJong);
    // A null amount becomes 0 here, so a row ticked by hand with no amount reaches checkDiscounts
    // as 0.
    r.amount = m.value(record, fSum).toDouble();
    r.memo = t(fMemo);
    return r;
}

void TDiscount_f::refreshLedger()
{
    // The ledger is looked up anew instead of being remembered from FormShow; if there is none,
    // nothing is refreshed.
    if (DealOpener *ledger = paymentOpener(callerTags.DealOpenMode))
        ledger->WriteContentsToGrid();
}

void TDiscount_f::ac_savecloseExecute()
{
    // A figure still in the open cell editor is not yet in the model. Committing has to come
    // before tickedRecords, since that very edit can set or clear the row's tick.
    diGrid1TV1->commitOpenEditor();

    const std::vector<int> ticked = diGrid1TV1->model().tickedRecords(fChoice);
    // With nothing ticked, saving amounts to closing: no check and no write run, but the ledger is
    // still refreshed.
    if (ticked.empty()) {
        refreshLedger();
        close();
        return;
    }
    std::vector<DiscountEntryRow> rows;
    rows.reserve(ticked.size());
    for (int r : ticked)
        rows.push_back(discountRow(r));

    const DiscountRefusal refusal = checkDiscounts(rows);
    // refusal.row counts within rows, not within the grid, so it is mapped back through ticked:
    // with records 2, 5 and 9 ticked, row 1 reveals record 5. A negative row means that nothing
    // was refused.
    if (refusal.row >= 0) {
        QMessageBox::information(this, applicationTitle(), refusal.message);
        diGrid1TV1->revealRecord(ticked[size_t(refusal.row)]);
        return;
    }

    try {
        const std::vector<int> keys = writeDiscounts(dm_.FDConnection1, hal_gerae, rows);
        // back() needs at least one key; the early return above ensures that rows is not empty
        // when it gets here.
        SelectNO = keys.back();
    } catch (const std::exception &e) {
        // Nothing was written; the ticks and amounts stay for another try.
        showBatchSaveFailure(this, e, kDiscountFailed);
        return;
    }
    refreshLedger();
    close();
}

// Leaves without writing and without asking, even when rows are ticked.
void TDiscount_f::ac_closeExecute()
{
    close();
}

void TDiscount_f::ac_helpExecute()
{
    openHelpPage(folder_, QStringLiteral("Use1_1"), this);
}

} // namespace kovantu::app
