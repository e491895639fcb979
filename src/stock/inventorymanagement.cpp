/*
 * Shows the stock adjustments of a chosen period in a read-only grid, from which the user starts a
 * new count entry, deletes a row, exports or prints. Data moves in two steps that run as a pair:
 * db_refresh reads the period into read_, then GridWrite rebuilds the grid from read_ alone. The
 * pair runs on the first show, on btn_view, when the entry dialog reports written, and after a
 * delete. Those four commands ask permitted first and stop quietly when it returns false, because
 * it has already shown the reason.
 */
#include "stock/inventorymanagement.h"

#include "app/bulklist.h"
#include "app/daterange.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/registerwindow.h"
#include "platform/apptitle.h"
#include "platform/db/database.h"
#include "platform/db/rowreader.h"
#include "platform/errors.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "platform/text/datetext.h"
#include "platform/text/numberformat.h"
#include "stock/inventoryadjustment.h"
#include "stock/stockcount.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovantu::stock {

namespace {

using grid::ColumnKind;
using grid::GridColumn;

// Each value is a position in the band list handed to the Grid in the constructor, so the two must
// keep the same order. Inserting a band in only one of them moves columns under the wrong heading.
enum Band { DateBand, GroupBand, ProductBand, MemoBand };

GridColumn column(const char *field, const QString &caption, int band, int width,
                  ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.band = band;
    c.width = width;
    c.kind = kind;
    return c;
}

// The order of the returned columns is a contract with GridWrite, which fills its records by
// position and not by field name. Adding, removing or moving a column here needs the same change
// there.
std::vector<GridColumn> listColumns(text::NumberFormat quantity)
{
    GridColumn qty = column("cxGrid1TV1qty", QStringLiteral("조정수량"), ProductBand, 80, ColumnKind::Number);
    qty.numberFormat = quantity;
    // Carries pe_no with every row without showing it, in no band (-1). ac_delExecute reads it
    // back by this field name to know which adjustment to delete.
    GridColumn no = column("cxGrid1TV1peno", QStringLiteral("pe_no"), -1, 50, ColumnKind::Number);
    no.hiddenKey = true;
    no.visible = false;
    return {column("cxGrid1TV1date", QStringLiteral("일자"), DateBand, 80, ColumnKind::Date),
            column("cxGrid1TV1pbcode", QStringLiteral("코드"), GroupBand, 60),
            column("cxGrid1TV1group1", QStringLiteral("분류명"), GroupBand, 90),
            column("cxGrid1TV1code", QStringLiteral("코드"), ProductBand, 80),
            column("cxGrid1TV1pummyung", QStringLiteral("품명"), ProductBand, 160),
            column("cxGrid1TV1gukuk", QStringLiteral("규격"), ProductBand, 90),
            column("cxGrid1TV1danwi", QStringLiteral("단위"), ProductBand, 50),
            qty,
            column("cxGrid1TV1memo", QStringLiteral("적요"), MemoBand, 220),
            no};
}

} // namespace

// Builds the actions, the period bar, the grid and the date panel, but reads no adjustments; the
// first show does that. The main window is kept by reference and must outlive this widget.
TInventoryManagement_f::TInventoryManagement_f(app::Tmain_f &main, QWidget *parent)
    : QWidget(parent), main_(main), read_(std::make_unique<db::RowSet>())
{
    setObjectName(QStringLiteral("TInventoryManagement_f"));
    setWindowTitle(QStringLiteral("재고조정"));
    const auto action = [this](const char *name, const QString &caption, const QKeySequence &key,
                               const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        // Limits the keys to the time when focus is in this widget or one of its children. With a
        // window-wide context, F2, F9 or Escape could collide with the same keys of another open
        // window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setToolTip(hint);
        addAction(a);
        return a;
    };
    ac_new = action("ac_new", QStringLiteral("등록"), QKeySequence(Qt::Key_F2), QStringLiteral("재고 조정 작업을 시작합니다."));
    ac_del = action("ac_del", QStringLiteral("삭제"), QKeySequence(Qt::Key_F9),
                    QStringLiteral("선택한 재고 조정 목록을 제거합니다."));
    ac_excel = action("ac_excel", QStringLiteral("엑셀"), {}, QStringLiteral("재고 조정 LIST를 엑셀 파일로 내보내기 합니다."));
    ac_print = action("ac_print", QStringLiteral("출력"), {}, QStringLiteral("재고 조정 LIST를 출력합니다."));
    ac_ext = action("ac_ext", QStringLiteral("닫기"), QKeySequence(Qt::Key_Escape), QStringLiteral("재고 조정 창을 닫습니다."));
    ac_help = action("ac_help", QStringLiteral("Help"), QKeySequence(Qt::Key_F1), QStringLiteral("도움말."));
    connect(ac_new, &QAction::triggered, this, &TInventoryManagement_f::ac_newExecute);
    connect(ac_del, &QAction::triggered, this, &TInventoryManagement_f::ac_delExecute);
    connect(ac_excel, &QAction::triggered, this, &TInventoryManagement_f::ac_excelExecute);
    connect(ac_print, &QAction::triggered, this, &TInventoryManagement_f::ac_printExecute);
    // Inside an MDI area the parent is the subwindow frame, and that is what has to be closed;
    // standing alone, the widget closes itself. The class is tested by name, so the MDI header is
    // not needed.
    connect(ac_ext, &QAction::triggered, this, [this] {
        if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
            frame->close();
        else
            close();
    });
    connect(ac_help, &QAction::triggered, this,
            [this] { app::openHelpPage(main_.programFolder(), QStringLiteral("Use14_1_4"), this); });

    auto *period = new QGroupBox(QStringLiteral("조회 기간"), this);
    startdate = new QDateEdit(period);
    startdate->setObjectName(QStringLiteral("startdate"));
    enddate = new QDateEdit(period);
    enddate->setObjectName(QStringLiteral("enddate"));
    for (QDateEdit *e : {startdate, enddate}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    btn_date = new QPushButton(QStringLiteral("..."), period);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    btn_date->setAutoDefault(false);
    btn_date->setFixedWidth(28);
    btn_date->setToolTip(
        QStringLiteral("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다."));
    btn_view = new QPushButton(QStringLiteral("조회"), period);
    btn_view->setObjectName(QStringLiteral("btn_view"));
    btn_view->setAutoDefault(false);
    connect(btn_view, &QPushButton::clicked, this, [this] {
        db_refresh();
        GridWrite();
    });
    auto *periodLayout = new QHBoxLayout(period);
    periodLayout->addWidget(startdate);
    periodLayout->addWidget(new QLabel(QStringLiteral("~"), period));
    periodLayout->addWidget(enddate);
    periodLayout->addWidget(btn_date);
    periodLayout->addWidget(btn_view);
    auto *bar = new QHBoxLayout;
    bar->addWidget(period);
    bar->addStretch();
    for (const auto &[name, a] : {std::pair{"btn_new", ac_new}, std::pair{"btn_del", ac_del},
                                  std::pair{"btn_excel", ac_excel}, std::pair{"btn_print", ac_print},
                                  std::pair{"btn_help", ac_help}, std::pair{"btn_ext", ac_ext}})
        bar->addWidget(app::actionButton(QLatin1String(name), a, this));

    // The decimals of the quantity column come from the setting ki_sosu_su and are read once here,
    // so a later change of the setting does not reach a window already open. The bands follow in
    // the order of the Band enum.
    cxGrid1TV1 = new grid::Grid(listColumns(text::decimalsFormat(main_.dataModule().setting(QStringLiteral("ki_sosu_su")))),
                                {grid::GridBand(QStringLiteral("조정일자")), grid::GridBand(QStringLiteral("품목분류")),
                                 grid::GridBand(QStringLiteral("품목")), grid::GridBand(QString(), true, QStringLiteral("memo"))},
                                this);
    cxGrid1TV1->setObjectName(QStringLiteral("cxGrid1TV1"));
    cxGrid1TV1->setReadOnly(true);
    layout_ = new grid::RegisterLayout(cxGrid1TV1,
                                       main_.programFolder().filePath(QStringLiteral("TableConf/InventoryManagement.ini")),
                                       grid::LayoutMessages::boxes(), grid::editedGridStyle(),
                                       grid::RegisterLayout::Shape::Picker);
    ac_SettingSave = layout_->saveAction();
    ac_SettingOriginal = layout_->removeAction();
    pm_grid = new QMenu(this);
    pm_grid->setObjectName(QStringLiteral("pm_grid"));
    pm_grid->addAction(ac_SettingSave);
    pm_grid->addAction(ac_SettingOriginal);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addLayout(bar);
    top->addWidget(cxGrid1TV1, 1);

    // The panel receives both date edits, so it can work on the period directly. It is a child of
    // this widget, not a window of its own, and stays hidden until btn_date places it.
    publicDate1_f1 = new app::TPublicDate1_f(startdate, enddate, this);
    publicDate1_f1->setObjectName(QStringLiteral("publicDate1_f1"));
    publicDate1_f1->hide();
    connect(btn_date, &QPushButton::clicked, this, [this] {
        // Puts the panel just under the button, in this widget's coordinates, and pulls it left
        // when it would run over the right edge. With a width of 1000, a panel of 300 and a button
        // at 950, min(950, 700) gives 700. If the panel is wider than the widget the bound turns
        // negative and qMax holds it at 0.
        const QPoint at = btn_date->mapTo(this, QPoint(0, btn_date->height()));
        publicDate1_f1->move(qMax(0, qMin(at.x(), width() - publicDate1_f1->width())), at.y());
        publicDate1_f1->OpenDate();
    });

    // Prefers the date held by the main window and falls back to the computer's clock when that is
    // not valid. The period becomes the whole month of that date: 2024-02-10 gives 2024-02-01 to
    // 2024-02-29.
    const QDate now = main_.nowdate.date().isValid() ? main_.nowdate.date() : QDate::currentDate();
    startdate->setDate(QDate(now.year(), now.month(), 1));
    enddate->setDate(QDate(now.year(), now.month(), now.daysInMonth()));
    resize(1000, 600);
}

TInventoryManagement_f::~TInventoryManagement_f() = default;

// Show events come again each time the widget is hidden and shown. shown_ lets only the first one
// through, so a later show keeps the rows, the focus and the layout as the user left them.
void TInventoryManagement_f::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TInventoryManagement_f::FormShow()
{
    cxGrid1TV1->setContextMenu(pm_grid);
    cxGrid1TV1->setColumnMoving(true);
    cxGrid1TV1->setSortingEnabled(true);
    cxGrid1TV1->setFilteringEnabled(true);
    // The stored layout is put back before the first rows arrive, so GridWrite already works on
    // the grid in its final arrangement.
    layout_->restoreOnShow();
    db_refresh();
    GridWrite();
}

void TInventoryManagement_f::db_refresh()
{
    try {
        *read_ = readAdjustments(main_.dataModule().FDConnection1, text::dateText(startdate->date()),
                                 text::dateText(enddate->date()));
    } catch (const db::DbError &e) {
        // When the read throws, the assignment above never happens and read_ still holds the
        // previous period. Clearing it makes the following GridWrite show an empty list instead of
        // old rows under new dates.
        read_->clearRows();
        app::showReadFailure(this, QStringLiteral("재고 조정 목록을 읽지 못했습니다."), e);
    }
}

// Turns read_ into grid records, picking the read columns in the order of listColumns. It does not
// touch the database, so it must follow db_refresh to show anything new.
void TInventoryManagement_f::GridWrite()
{
    const db::RowSet &q = *read_;
    std::vector<grid::Record> rows;
    rows.reserve(size_t(q.rowCount()));
    // Read columns: pe_no, pe_date, pe_pr_no, pe_pr_code, pe_pr_pummyung, pe_pr_gukuk,
    // pe_pr_danwi, pe_su, pe_memo, pb_code, pb_name.
    for (int i = 0; i < q.rowCount(); ++i)
        rows.push_back({q.string(i, 1), q.string(i, 9), q.string(i, 10), q.string(i, 3), q.string(i, 4),
                        q.string(i, 5), q.string(i, 6), q.real(i, 7), q.string(i, 8), int(q.integer(i, 0))});
    cxGrid1TV1->setRows(std::move(rows));
    // Asked for after setRows, so it describes the new rows and leaves out those a filter hides.
    // The focus goes to the last one shown; with none shown it is left alone.
    const std::vector<int> shown = cxGrid1TV1->filteredRecords();
    if (!shown.empty())
        cxGrid1TV1->focusRecord(shown.back());
}

// Turns the UserError of a refused check into a message box and a plain false, so callers need
// only return. Other exceptions are not caught here and pass on to the caller.
bool TInventoryManagement_f::permitted(const char *right)
{
    try {
        app::CheckPermission(main_.dataModule(), QLatin1String(right));
    } catch (const UserError &e) {
        QMessageBox::critical(this, applicationTitle(), e.message());
        return false;
    }
    return true;
}

void TInventoryManagement_f::ac_newExecute()
{
    if (!permitted("da_inventory_i"))
        return;
    // The dialog lives on the stack and exec blocks until it closes. The connection has to be made
    // before exec, and through it the list behind is already reloaded when written is emitted, not
    // only after the dialog ends.
    TInventoryAdjustment_f entry(main_.dataModule(), main_.programFolder(), this);
    connect(&entry, &TInventoryAdjustment_f::written, this, [this] {
        db_refresh();
        GridWrite();
    });
    entry.exec();
}

void TInventoryManagement_f::ac_delExecute()
{
    if (!permitted("da_inventory_e"))
        return;
    // The row in focus on the list as it is shown now, never one a reload took away.
    const int record = cxGrid1TV1->currentRecord();
    if (record < 0 || record >= cxGrid1TV1->recordCount())
        return;
    // The key is taken before the question is asked, so the delete depends on pe_no and no longer
    // on a row number, which would mean something else after a reload.
    const int key = cxGrid1TV1->value(record, QStringLiteral("cxGrid1TV1peno")).toInt();
    if (QMessageBox::question(this, applicationTitle(), kAdjustmentDeleteQuestion, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    app::runOrShowFailure(this, [&] { deleteStockAdjustment(main_.dataModule().FDConnection1, key); },
                          kAdjustmentDeleteFailed);
    // No result of the delete is looked at: the list is read again either way and so shows what
    // the database really holds.
    db_refresh();
    GridWrite();
}

void TInventoryManagement_f::ac_excelExecute()
{
    if (!permitted("da_inventory_p"))
        return;
    app::exportGrid(main_, *cxGrid1TV1, app::SaveTarget::xlsx(QStringLiteral("재고 조정 LIST.xlsx")), this);
}

void TInventoryManagement_f::ac_printExecute()
{
    if (!permitted("da_inventory_p"))
        return;
    // Export and print share the right da_inventory_p. Both dates are put into the subtitle by one
    // two-argument arg call, which replaces %1 and %2 in a single pass.
    app::previewGrid(main_, *cxGrid1TV1, kAdjustmentListTitle, this,
                     QStringLiteral("조회 기간 : %1 ~ %2").arg(text::dateText(startdate->date()),
                                                                text::dateText(enddate->date())));
}

} // namespace kovantu::stock
