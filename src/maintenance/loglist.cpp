/*
 * Shows the login records of a chosen period in a read-only grid. The constructor builds the
 * window with both dates on the given day and runs the first query itself. Each later press of the
 * view button passes the two dates as text to readLogRows, which returns one record per log row,
 * and the grid's rows are replaced. The column list and the query are tied by position only, so
 * their order has to agree.
 */
#include "maintenance/loglist.h"

#include "app/libmain.h"
#include "maintenance/maintenanceui.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"

#include <QAction>
#include <QDateEdit>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::app {
namespace {

// The columns stand in the order of the select list in readLogRows: code, name, date, time, kind
// of entry, device, device details. Moving one here without moving it there would put values under
// the wrong caption.
std::vector<grid::GridColumn> logColumns()
{
    const auto column = [](const char *field, const char *caption, int width) {
        grid::GridColumn c;
        c.field = QLatin1String(field);
        c.caption = QString::fromUtf8(caption);
        c.width = width;
        return c;
    };
    // The widths add up to 648, which fits the 684 that the 700-wide window leaves between its
    // side margins of 8.
    return {column("lgGrid1TV1code", "아이디(코드)", 100), column("lgGrid1TV1name", "이름", 100),
            column("lgGrid1TV1date", "날짜", 80),          column("lgGrid1TV1time", "시간", 70),
            column("lgGrid1TV1gubun", "구분", 50),         column("lgGrid1TV1kind", "사용기기", 60),
            column("lgGrid1TV1notice", "기기정보", 188)};
}

QDateEdit *dateEdit(QWidget *parent, const char *name, const QDate &date)
{
    auto *e = new QDateEdit(date, parent);
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}

} // namespace

// Both ends of the period are included, so equal dates read one day; a start after the end matches
// no row. A log_kind other than P or M has no branch in the case expression and comes back as
// NULL. Rows are ordered oldest first.
std::vector<grid::Record> readLogRows(db::Database &db, const QString &start, const QString &end)
{
    const db::RowSet q = db::readRows(db,
                           QStringLiteral("select log_da_code, log_da_name, log_date, log_time, log_gubun, "
                                          "trim(case when (log_kind = 'P') then 'PC' when (log_kind = 'M') then '스마트폰' "
                                          "end), log_notice from log where log_date between :s and :e "
                                          "order by log_date, log_time"),
                           {{QStringLiteral("s"), start}, {QStringLiteral("e"), end}});
    std::vector<grid::Record> rows;
    rows.reserve(size_t(q.rowCount()));
    for (int i = 0; i < q.rowCount(); ++i) {
        grid::Record r;
        r.reserve(7);
        // The 7 is the number of selected columns and of entries in logColumns(); a new column
        // needs all of them changed together.
        for (int c = 0; c < 7; ++c)
            r.push_back(q.string(i, c));
        rows.push_back(std::move(r));
    }
    return rows;
}

Tlog_list_f::Tlog_list_f(db::Database &db, const QDate &today, QWidget *parent) : QDialog(parent), db_(db)
{
    setWindowTitle(QStringLiteral("로그인 기록"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ac_view = new QAction(QStringLiteral("조회"), this);
    ac_view->setObjectName(QStringLiteral("ac_view"));
    ac_ext = new QAction(QStringLiteral("닫기"), this);
    ac_ext->setObjectName(QStringLiteral("ac_ext"));
    connect(ac_view, &QAction::triggered, this, &Tlog_list_f::ac_viewExecute);
    connect(ac_ext, &QAction::triggered, this, &Tlog_list_f::ac_extExecute);
    // The button is made from the action, so the work stays in the action's handler and the button
    // needs no click handler of its own here.
    btn_view = actionButton(QStringLiteral("btn_view"), ac_view, this);
    btn_ext = actionButton(QStringLiteral("btn_ext"), ac_ext, this);
    for (QPushButton *b : {btn_view, btn_ext})
        b->setFixedSize(80, 25);

    QLabel *band = headerBand(this, QStringLiteral("로그인 기록"));
    // The layout sits on the title band itself, so the close button becomes a child of the band
    // and the stretch pushes it to the right edge.
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(0, 0, 6, 0);
    bandRow->addStretch(1);
    bandRow->addWidget(btn_ext);

    auto *period = new QGroupBox(QStringLiteral("기간"), this);
    startdate = dateEdit(period, "startdate", today);
    enddate = dateEdit(period, "enddate", today);
    auto *periodRow = new QHBoxLayout(period);
    periodRow->addWidget(startdate);
    periodRow->addWidget(new QLabel(QStringLiteral("~"), period));
    periodRow->addWidget(enddate);
    auto *top = new QHBoxLayout;
    top->addWidget(period);
    // Aligned to the bottom because the period box is taller than the button; this puts it nearer
    // the level of the date fields.
    top->addWidget(btn_view, 0, Qt::AlignBottom);
    top->addStretch(1);

    lgGrid1 = new grid::Grid(logColumns(), {}, this);
    lgGrid1->setObjectName(QStringLiteral("lgGrid1"));
    lgGrid1->view()->setObjectName(QStringLiteral("lgGrid1TV1"));
    lgGrid1->setIndicatorVisible(true);
    lgGrid1->setGroupByBoxVisible(false);
    lgGrid1->setGroupingEnabled(false);
    lgGrid1->setReadOnly(true);
    lgGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->addLayout(top);
    body->addWidget(lgGrid1, 1);
    // The outer layout has no margins, so the band reaches the window's edges, while the inner
    // body keeps its own margin of 8.
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(band);
    v->addLayout(body, 1);
    resize(700, 480);

    // Must stay last: it reads both date fields and fills the grid, which do not exist earlier in
    // the constructor. If this first query fails, the warning appears while the window is still
    // being built.
    ac_viewExecute();
}

// The pattern yyyy-MM-dd gives the texts bound to :s and :e, for example 2024-03-05 with its
// leading zeros.
void Tlog_list_f::ac_viewExecute()
{
    try {
        lgGrid1->setRows(readLogRows(db_, startdate->date().toString(QStringLiteral("yyyy-MM-dd")),
                                     enddate->date().toString(QStringLiteral("yyyy-MM-dd"))));
    } catch (const db::DbError &e) {
        // Clears the grid so that rows of the previous period do not stay on screen under the
        // newly chosen dates.
        lgGrid1->setRows({});
        QMessageBox::warning(this, applicationTitle(), e.text());
    }
}

void Tlog_list_f::ac_extExecute()
{
    close();
}

} // namespace kovantu::app
