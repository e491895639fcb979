/*
 * Shows product stock at a chosen date, takes either a correction or the counted stock for a
 * product, and writes the ticked rows as adjustments. loadRows fills the grid for the day in
 * dte_date; cellEdited and btn_zeroClick then keep fResultsu equal to fNowsu plus fEdtsu and tick
 * the rows they change. ac_extExecute turns the ticked rows into StockAdjustment values for
 * writeStockAdjustments. The bulk buttons reach just the rows that pass the filter row, whereas
 * saving also takes ticked rows it hides. A successful reload after a change of date replaces the
 * rows, unsaved entries included.
 */
#include "stock/inventoryadjustment.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/registerwindow.h"
#include "app/settings.h"
#include "app/styles.h"
#include "platform/apptitle.h"
#include "platform/db/database.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/text/datetext.h"
#include "platform/text/numberformat.h"

#include <QAction>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace kovantu::stock {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// Positions in the vector that buildBands returns, so both have to change together.
constexpr int kBandTick = 0, kBandGroup = 1, kBandProduct = 2, kBandCount = 3;

const QString fChoice = QStringLiteral("prGrid1TV1CHOICE");
const QString fPbname = QStringLiteral("prGrid1TV1PBNAME");
const QString fCode = QStringLiteral("prGrid1TV1CODE");
const QString fPummyung = QStringLiteral("prGrid1TV1PUMMYUNG");
const QString fGukuk = QStringLiteral("prGrid1TV1GUKUK");
const QString fDanwi = QStringLiteral("prGrid1TV1DANWI");
const QString fNowsu = QStringLiteral("prGrid1TV1NOWSU");
const QString fEdtsu = QStringLiteral("prGrid1TV1EDTSU");
const QString fResultsu = QStringLiteral("prGrid1TV1RESULTSU");
const QString fJukyo = QStringLiteral("prGrid1TV1JUKYO");
const QString fNo = QStringLiteral("prGrid1TV1NO");

// Columns are read-only text unless the caller says otherwise, so a column that takes input has to
// ask for it.
GridColumn column(const QString &field, const QString &caption, int band, int width, bool editable = false,
                  ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.band = band;
    c.width = width;
    c.editable = editable;
    c.kind = kind;
    return c;
}

std::vector<GridColumn> buildColumns(text::NumberFormat quantity)
{
    GridColumn tick = column(fChoice, QString(), kBandTick, 30, true, ColumnKind::Tick);
    tick.headerTick = true;
    std::vector<GridColumn> cols{tick,
                                 column(fPbname, QStringLiteral("분류명"), kBandGroup, 90),
                                 column(fCode, QStringLiteral("코드"), kBandProduct, 80),
                                 column(fPummyung, QStringLiteral("품명"), kBandProduct, 160),
                                 column(fGukuk, QStringLiteral("규격"), kBandProduct, 90),
                                 column(fDanwi, QStringLiteral("단위"), kBandProduct, 50)};
    // The three quantities share width and number format and differ in editing: the computed stock
    // is read-only, because correction and result are both worked out against it.
    for (const auto &[field, caption, editable] :
         {std::tuple{fNowsu, QStringLiteral("전산 현재고"), false}, std::tuple{fEdtsu, QStringLiteral("조정수량"), true},
          std::tuple{fResultsu, QStringLiteral("현재고"), true}}) {
        GridColumn c = column(field, caption, kBandCount, 90, editable, ColumnKind::Number);
        c.numberFormat = quantity;
        cols.push_back(c);
    }
    GridColumn memo = column(fJukyo, QStringLiteral("적요"), kBandCount, 200, true);
    memo.maxLength = 100;
    cols.push_back(memo);
    // The product key travels in an invisible column outside the bands, hence band -1;
    // adjustmentRow reads it to tell which product a row belongs to.
    GridColumn no = column(fNo, QStringLiteral("pr_no"), -1, 50, false, ColumnKind::Number);
    no.hiddenKey = true;
    no.visible = false;
    cols.push_back(no);
    return cols;
}

std::vector<grid::GridBand> buildBands()
{
    return {grid::GridBand(QString(), true, QStringLiteral("choice"), true),
            grid::GridBand(QStringLiteral("품목 분류"), true, {}, true),
            grid::GridBand(QStringLiteral("품목"), true, {}, true),
            grid::GridBand(QStringLiteral("재고 조정 수량 입력"))};
}

// "#,##0" with `decimals` places, the bulk quantity's display.
int decimalsOf(const QString &setting)
{
    // toInt leaves ok false for empty or non-numeric text. That and a number outside 0 to 3 both
    // give 0: "2" gives 2, while "5" and "x" give 0.
    bool ok = false;
    const int d = setting.toInt(&ok);
    return ok && d >= 0 && d <= 3 ? d : 0;
}

} // namespace

// Builds and connects the widgets; the stock is read at the first show. dm is kept by reference
// and must outlive the dialog.
TInventoryAdjustment_f::TInventoryAdjustment_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                               QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder)
{
    setObjectName(QStringLiteral("TInventoryAdjustment_f"));
    auto action = [this](const char *name, const QString &caption, const QKeySequence &key, const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setToolTip(hint);
        // A shortcut works once its action belongs to a widget; on the dialog itself it responds
        // whichever child has the focus.
        addAction(a);
        return a;
    };
    ac_ext = action("ac_ext", QStringLiteral("완료닫기"), QKeySequence(Qt::CTRL | Qt::Key_S),
                    QStringLiteral("변경된 내용 저장 후 입력 창을 닫습니다."));
    ac_close = action("ac_close", QStringLiteral("취소닫기"), QKeySequence(Qt::Key_Escape),
                      QStringLiteral("변경된 내용을 저장하지 않고 입력창을 닫습니다."));
    ac_help = action("ac_help", QStringLiteral("Help"), QKeySequence(Qt::Key_F1), QString());
    connect(ac_ext, &QAction::triggered, this, &TInventoryAdjustment_f::ac_extExecute);
    connect(ac_close, &QAction::triggered, this, &TInventoryAdjustment_f::ac_closeExecute);
    connect(ac_help, &QAction::triggered, this, &TInventoryAdjustment_f::ac_helpExecute);

    auto *dateBox = new QGroupBox(QStringLiteral("조정 일자"), this);
    dte_date = new QDateEdit(dateBox);
    dte_date->setObjectName(QStringLiteral("dte_date"));
    dte_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dte_date->setCalendarPopup(true);
    dte_date->setToolTip(QStringLiteral("실 재고가 파악된 날짜로 변경하세요."));
    auto *dateLayout = new QHBoxLayout(dateBox);
    dateLayout->addWidget(dte_date);
    dateLayout->addWidget(new QLabel(QStringLiteral("아래 표의 현재고는"), dateBox));
    dateLayout->addWidget(new QLabel(QStringLiteral("조정 일자의 재고 수량입니다."), dateBox));

    auto *bulkBox = new QGroupBox(QStringLiteral("일괄 적용"), this);
    ced_qty = new QDoubleSpinBox(bulkBox);
    ced_qty->setObjectName(QStringLiteral("ced_qty"));
    // QDoubleSpinBox starts with a range of 0 to 99.99, so larger and negative quantities need it
    // widened.
    ced_qty->setRange(-1e12, 1e12);
    ced_qty->setGroupSeparatorShown(true);
    ced_qty->setDecimals(0);
    edt_memo = new QLineEdit(bulkBox);
    edt_memo->setObjectName(QStringLiteral("edt_memo"));
    edt_memo->setMinimumWidth(160);
    const auto button = [bulkBox](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, bulkBox);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so Enter in the quantity or memo field could
        // otherwise press one of them.
        b->setAutoDefault(false);
        b->setToolTip(hint);
        return b;
    };
    btn_zero = button("btn_zero", QStringLiteral("적용"), QStringLiteral("입력된 수량으로 조정 후 현재고를 일괄  변경합니다."));
    const QString memoHint = QStringLiteral("조정 수량을 입력한 품목(표 왼쪽 체크된)의 적요란에 적용합니다.");
    btn_selectall = button("btn_selectall", QStringLiteral("적용"), memoHint);
    btn_selectno = button("btn_selectno", QStringLiteral("지움"), memoHint);
    connect(btn_zero, &QPushButton::clicked, this, &TInventoryAdjustment_f::btn_zeroClick);
    connect(btn_selectall, &QPushButton::clicked, this, &TInventoryAdjustment_f::btn_selectallClick);
    connect(btn_selectno, &QPushButton::clicked, this, &TInventoryAdjustment_f::btn_selectnoClick);
    auto *bulkLayout = new QHBoxLayout(bulkBox);
    bulkLayout->addWidget(new QLabel(QStringLiteral("현재고"), bulkBox));
    bulkLayout->addWidget(ced_qty);
    bulkLayout->addWidget(btn_zero);
    bulkLayout->addSpacing(16);
    bulkLayout->addWidget(new QLabel(QStringLiteral("적요"), bulkBox));
    bulkLayout->addWidget(edt_memo, 1);
    bulkLayout->addWidget(btn_selectall);
    bulkLayout->addWidget(btn_selectno);

    auto *top = new QHBoxLayout;
    top->addWidget(dateBox);
    top->addWidget(bulkBox, 1);
    top->addWidget(app::actionButton(QStringLiteral("btn_ext"), ac_ext, this));
    top->addWidget(app::actionButton(QStringLiteral("btn_help"), ac_help, this));
    top->addWidget(app::actionButton(QStringLiteral("btn_close"), ac_close, this));

    const text::NumberFormat quantity = text::decimalsFormat(dm_.setting(QStringLiteral("ki_sosu_su")));
    // Takes the place of the 0 decimals set above. The spin box rounds to its decimals, so at 0 a
    // count of 2.5 could not be entered even where the grid shows fractions. Grid format and spin
    // box both follow the same setting.
    ced_qty->setDecimals(decimalsOf(dm_.setting(QStringLiteral("ki_sosu_su"))));
    prGrid1TV1 = new grid::Grid(buildColumns(quantity), buildBands(), this);
    prGrid1TV1->setObjectName(QStringLiteral("prGrid1TV1"));
    prGrid1TV1->setIndicatorVisible(true);
    prGrid1TV1->setToolTip(QStringLiteral("[조정 수량] 또는 [조정 후 재고] 항목에 직접 입력하세요."));
    const app::GridStyles styles;
    const QColor checked = styles.GridStyleChecked.background, red = styles.RedText.text,
                 black = styles.BlackText.text;
    prGrid1TV1->model().setRowStyle([checked](const grid::GridModel &m, int row) {
        grid::CellStyle s;
        if (m.isTicked(row, fChoice))
            s.background = checked;
        return s;
    });
    const int nowsuColumn = prGrid1TV1->columnIndex(fNowsu), resultColumn = prGrid1TV1->columnIndex(fResultsu);
    // Colours and column positions are captured by value, because these locals are gone when the
    // model later asks for a style. Negative computed or resulting stock is red; the correction
    // column gets no colour here, whatever its sign.
    prGrid1TV1->model().setCellStyle([=](const grid::GridModel &m, int row, int col) {
        grid::CellStyle s;
        if (col == nowsuColumn || col == resultColumn)
            s.foreground = m.value(row, col).toDouble() < 0 ? red : black;
        return s;
    });
    connect(prGrid1TV1, &grid::Grid::valueEdited, this, &TInventoryAdjustment_f::cellEdited);
    // shown_ keeps a date set before the first show from starting a read. Once shown, each change
    // of day reads the stock again.
    connect(dte_date, &QDateEdit::dateChanged, this, [this] {
        if (shown_)
            loadRows();
    });

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(prGrid1TV1, 1);
    resize(1150, 640);
}

TInventoryAdjustment_f::~TInventoryAdjustment_f() = default;

void TInventoryAdjustment_f::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later show events skip FormShow, which would set the date back to today and reload over
    // unsaved entries.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TInventoryAdjustment_f::FormShow()
{
    setWindowTitle(applicationTitle());
    prGrid1TV1->setFilterRowVisible(true);
    // Setting the same day again would not reload, so the first load is asked for here.
    const QSignalBlocker quiet(dte_date);
    // The widget starts on a fixed default day, so this normally changes the date. With shown_
    // already true, dateChanged would then load the rows once and the call below a second time, if
    // the signal were not blocked.
    dte_date->setDate(QDate::currentDate());
    loadRows();
}

void TInventoryAdjustment_f::loadRows()
{
    // Shared ownership is needed because the grid goes on using the result after this method
    // returns: the stock lambda holds one reference, and the pointer given to fillFrom, which
    // points at the products inside, holds another.
    auto read = std::make_shared<StockAtDate>();
    try {
        *read = readStockAtDate(dm_.FDConnection1, text::dateText(dte_date->date()), app::Settings(dm_.InfoData1));
    } catch (const db::DbError &e) {
        app::showReadFailure(this, QStringLiteral("품목의 재고를 읽지 못했습니다."), e);
        return;
    }
    // The grid takes the read as it is; a cell becomes a value when shown or edited.
    grid::GridModel &m = prGrid1TV1->model();
    // One entry per model column, in model order. put finds the slot by field name, so the order
    // of the calls below does not matter.
    std::vector<grid::ReadColumn> columns(size_t(m.columnCount()));
    const auto put = [&](const QString &field, std::function<QVariant(const db::RowSet &, int)> cell) {
        columns[size_t(m.columnIndex(field))].compute = std::move(cell);
    };
    const auto copy = [&](const QString &field, int at) {
        put(field, [at](const db::RowSet &r, int row) -> QVariant { return r.string(row, at); });
    };
    // The stock list runs parallel to the products: element n belongs to row n. It is therefore
    // reached by row number and ignores the row set it is passed.
    const auto stock = [read](const db::RowSet &, int row) -> QVariant { return read->stock[size_t(row)]; };
    put(fChoice, [](const db::RowSet &, int) -> QVariant { return false; });
    // The numbers 1 to 5 are column positions in the products read, with the key at 0, so they
    // depend on the order in which readStockAtDate delivers them.
    copy(fPbname, 1);
    copy(fCode, 2);
    copy(fPummyung, 3);
    copy(fGukuk, 4);
    copy(fDanwi, 5);
    put(fNowsu, stock);
    put(fEdtsu, [](const db::RowSet &, int) -> QVariant { return 0.0; });
    // The result starts as the computed stock and the correction as 0, so the sum rule already
    // holds before the first edit.
    put(fResultsu, stock);
    put(fJukyo, [](const db::RowSet &, int) -> QVariant { return QString(); });
    put(fNo, [](const db::RowSet &r, int row) -> QVariant { return int(r.integer(row, 0)); });
    // The rows live as long as the stocks beside them.
    m.fillFrom(std::shared_ptr<const db::RowSet>(read, &read->products), std::move(columns));
    prGrid1TV1->focusFirstShown();
}

void TInventoryAdjustment_f::cellEdited(int record, const QString &field)
{
    grid::GridModel &m = prGrid1TV1->model();
    // Both branches work from the computed stock, which stays as loaded. With 10 computed, a
    // correction of -3 gives a result of 7, and a result of 12 gives a correction of 2.
    const double computed = m.value(record, fNowsu).toDouble();
    if (field == fEdtsu) {
        m.setValue(record, fResultsu, computed + m.value(record, fEdtsu).toDouble());
        // Editing a quantity sets the tick even when the correction comes out as 0, and nothing in
        // this method clears it. An edit of the memo alone matches neither branch and leaves the
        // tick as it is.
        m.setTicked(record, fChoice, true);
    } else if (field == fResultsu) {
        m.setValue(record, fEdtsu, m.value(record, fResultsu).toDouble() - computed);
        m.setTicked(record, fChoice, true);
    }
}

StockAdjustment TInventoryAdjustment_f::adjustmentRow(int record) const
{
    const grid::GridModel &m = prGrid1TV1->model();
    auto t = [&](const QString &field) { return m.value(record, field).toString(); };
    StockAdjustment r;
    r.pr_no = m.value(record, fNo).toInt();
    r.code = t(fCode);
    r.pummyung = t(fPummyung);
    r.gukuk = t(fGukuk);
    r.danwi = t(fDanwi);
    // su is the correction, not the counted stock: 10 computed and 7 counted give -3.
    r.su = m.value(record, fEdtsu).toDouble();
    r.memo = t(fJukyo);
    return r;
}

void TInventoryAdjustment_f::btn_zeroClick()
{
    if (QMessageBox::question(this, applicationTitle(), kBulkStockQuestion, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    grid::GridModel &m = prGrid1TV1->model();
    const double counted = ced_qty->value();
    // The filter row limits the reach: records it hides keep their quantities and ticks.
    for (int r : prGrid1TV1->filteredRecords()) {
        // A row already at this count is skipped, so it gains no tick and no needless zero
        // correction; a tick it already has stays.
        if (m.value(r, fResultsu).toDouble() == counted)
            continue;
        // The same arithmetic as for an edited result: a count of 0 against 4 computed stores -4
        // as the correction and 0 as the result.
        m.setValue(r, fEdtsu, counted - m.value(r, fNowsu).toDouble());
        m.setValue(r, fResultsu, counted);
        m.setTicked(r, fChoice, true);
    }
}

void TInventoryAdjustment_f::btn_selectallClick()
{
    if (QMessageBox::question(this, applicationTitle(), kBulkMemoQuestion, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    grid::GridModel &m = prGrid1TV1->model();
    const QString added = edt_memo->text();
    for (int r : prGrid1TV1->filteredRecords()) {
        // A memo is written with its adjustment and only ticked rows are saved, so the text is not
        // put on the others.
        if (!m.isTicked(r, fChoice))
            continue;
        const QString memo = m.value(r, fJukyo).toString();
        // Text already there is kept and the new text follows a comma: "broken" plus "recount"
        // gives "broken, recount", and an empty memo becomes "recount". A second press appends it
        // again.
        m.setValue(r, fJukyo, memo.isEmpty() ? added : memo + QStringLiteral(", ") + added);
    }
}

// Empties the memo of ticked rows that pass the filter. Ticks and quantities stay, so these rows
// are still saved, just without a memo.
void TInventoryAdjustment_f::btn_selectnoClick()
{
    if (QMessageBox::question(this, applicationTitle(), kMemoClearQuestion, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    grid::GridModel &m = prGrid1TV1->model();
    for (int r : prGrid1TV1->filteredRecords())
        if (m.isTicked(r, fChoice))
            m.setValue(r, fJukyo, QString());
}

void TInventoryAdjustment_f::ac_extExecute()
{
    // The last figure may still sit in the open editor. Committing it first puts its value, and
    // the tick that cellEdited sets for it, into the model before the ticked rows are collected.
    prGrid1TV1->commitOpenEditor();
    // Every ticked row, also those the filter row hides, in grid order.
    std::vector<StockAdjustment> rows;
    for (int r : prGrid1TV1->model().tickedRecords(fChoice))
        rows.push_back(adjustmentRow(r));
    try {
        // There is no early exit when nothing is ticked: an empty list is passed on as well, and
        // the dialog closes as accepted unless the call throws.
        writeStockAdjustments(dm_.FDConnection1, text::dateText(dte_date->date()), rows);
    } catch (const UserError &e) {
        // A refusal meant for the user appears as a plain warning. Both handlers return before
        // written() and accept(), so the dialog stays open with its entries.
        QMessageBox::warning(this, applicationTitle(), e.message());
        return;
    } catch (const std::exception &e) {
        // Nothing was written; the counts stay for another try.
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        // For an exception other than DbError the cast gives null, and the details then come from
        // what(), read as UTF-8.
        QMessageBox box(QMessageBox::Critical, applicationTitle(), db::failureMessage(e, kStockCountFailed),
                        QMessageBox::Ok, this);
        box.setDetailedText(dbError ? dbError->text() : QString::fromUtf8(e.what()));
        box.exec();
        return;
    }
    // Reached only after a successful write. Directly connected receivers have run by the time
    // accept() closes the dialog.
    emit written();
    accept();
}

// Ends with the rejected result and without written(), so a receiver of that signal hears nothing;
// unsaved entries are dropped without a question.
void TInventoryAdjustment_f::ac_closeExecute()
{
    reject();
}

void TInventoryAdjustment_f::ac_helpExecute()
{
    app::openHelpPage(folder_, QStringLiteral("Use14_1_4"), this);
}

} // namespace kovantu::stock
