/*
 * Shows the sent mails of a period in a read-only grid, where they can be grouped by date or
 * partner and their attachment opened. FormCreate builds the window once, actions first, then the
 * buttons and menus that share them. The first showing switches on the grid's features and starts
 * the layout object; only the view command reads the sendmail table. Rows are passed by position,
 * so the column list, the select statement and the record built from it must keep one order.
 * Grouping changes from buttons, menus or the group-by box end in one handler that decides which
 * groups are open.
 */
#include "mail/maillist.h"

#include "app/daterange.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/programfolder.h"
#include "app/registerwindow.h"
#include "app/smallwindows.h"
#include "mail/mailsend.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"

#include <QAction>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kovantu::app {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

namespace {

// Positions in the band list given to the grid in FormCreate: 0 for the sent date, 1 for the
// recipient, 2 for the attachment. The hidden number column uses -1, outside all three.
enum Band { DateBand, RecipientBand, FileBand };

const QString kFileOpenWord = QStringLiteral("파일열기");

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

// The order is a contract with ac_viewExecute, which fills records by position: nine selected
// columns, then the button column. A column inserted here without the same change there shifts
// every value after it.
std::vector<GridColumn> mailColumns()
{
    GridColumn no = column("No", QStringLiteral("번호"), -1, 50, ColumnKind::Number);
    no.hiddenKey = true;
    no.visible = false;
    GridColumn kind = column("Kind", QStringLiteral("종류"), DateBand, 80);
    // Only the shown text is translated; the cell keeps the kind as stored in the table.
    kind.displayText = [](const QVariant &v) { return mailDocumentWord(v.toString()); };
    // Loaded with every row but hidden, and not offered for customizing. It shares the caption
    // 메일주소 with the recipient's address, so tell the two apart by field name.
    GridColumn sender = column("Saddrass", QStringLiteral("메일주소"), DateBand, 150);
    sender.visible = false;
    sender.customizable = false;
    GridColumn title = column("Title", QStringLiteral("제목"), RecipientBand, 200);
    title.footer = {grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
    GridColumn open = column("btn_FileOpen", QStringLiteral("파일열기"), FileBand, 70);
    // The cell holds no value of its own, so the same word is shown in each row to make it look
    // like a button. FormCreate recognises clicks on it by the field name.
    open.displayText = [](const QVariant &) { return kFileOpenWord; };
    open.alignment = Qt::AlignCenter;
    open.printKey = false;
    return {no,
            column("Date", QStringLiteral("날짜"), DateBand, 80, ColumnKind::Date),
            kind,
            sender,
            column("Code", QStringLiteral("코드"), RecipientBand, 70),
            column("Nick", QStringLiteral("거래처"), RecipientBand, 130),
            column("Raddrass", QStringLiteral("메일주소"), RecipientBand, 170),
            title,
            column("File", QStringLiteral("파일위치"), FileBand, 260),
            open};
}

} // namespace

TMailList_f::TMailList_f(Tdbmdl_f &dm, const ProgramFolder &folder, const QDate &nowdate, QWidget *parent)
    : QWidget(parent), dm_(dm), folder_(folder)
{
    FormCreate(nowdate);
}

QString TMailList_f::layoutPath() const
{
    return folder_.filePath(QStringLiteral("TableConf/MailList.ini"));
}

// The order of the steps matters. Actions must exist before the buttons and menus that show them,
// the grid and the layout controls before layout_, layout_ before the pop-up menu that takes its
// two actions, and both date fields before the period panel.
void TMailList_f::FormCreate(const QDate &nowdate)
{
    setWindowTitle(QStringLiteral("보낸 메일리스트"));
    resize(1000, 600);

    const auto makeAction = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        addAction(a);
        return a;
    };
    ac_view = makeAction("ac_view", QStringLiteral("조회"));
    ac_ext = makeAction("ac_ext", QStringLiteral("닫기"));
    ac_Groupempty = makeAction("ac_Groupempty", QStringLiteral("소계 없음"));
    ac_GroupMonth = makeAction("ac_GroupMonth", QStringLiteral("년월"));
    ac_GroupMonthCustomer = makeAction("ac_GroupMonthCustomer", QStringLiteral("년월 - 거래처"));
    ac_GroupCustomer = makeAction("ac_GroupCustomer", QStringLiteral("거래처"));
    ac_GroupCustomerMonth = makeAction("ac_GroupCustomerMonth", QStringLiteral("거래처 - 년월"));
    ac_GridExpand = makeAction("ac_GridExpand", QStringLiteral("그룹 펼침"));
    ac_GridCollapse = makeAction("ac_GridCollapse", QStringLiteral("그룹 접기"));
    ac_HelpGrid = makeAction("ac_HelpGrid", QStringLiteral("Help"));
    connect(ac_view, &QAction::triggered, this, &TMailList_f::ac_viewExecute);
    connect(ac_ext, &QAction::triggered, this, [this] {
        // The MDI frame closes with its window.
        if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
            frame->close();
        else
            close();
    });
    // The first field is the outer group level, so 년월 - 거래처 puts Date before Nick and 거래처 - 년월 the
    // other way round. An empty list stands for no grouping.
    const std::pair<QAction *, QStringList> groupings[] = {
        {ac_Groupempty, {}},
        {ac_GroupMonth, {QStringLiteral("Date")}},
        {ac_GroupMonthCustomer, {QStringLiteral("Date"), QStringLiteral("Nick")}},
        {ac_GroupCustomer, {QStringLiteral("Nick")}},
        {ac_GroupCustomerMonth, {QStringLiteral("Nick"), QStringLiteral("Date")}},
    };
    // The handler keeps its own copy of the field list, because the table is a local array that is
    // gone when the action is triggered.
    for (const auto &[a, fields] : groupings)
        connect(a, &QAction::triggered, this, [this, fields = fields] { groupBy(fields); });

    // The period.
    auto *period = new QGroupBox(QStringLiteral("기간"), this);
    period->setObjectName(QStringLiteral("grp_period"));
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
    btn_view = actionButton(QStringLiteral("btn_view"), ac_view, this);
    btn_ext = actionButton(QStringLiteral("btn_ext"), ac_ext, this);
    auto *periodLayout = new QHBoxLayout(period);
    periodLayout->addWidget(startdate);
    periodLayout->addWidget(new QLabel(QStringLiteral("~"), period));
    periodLayout->addWidget(enddate);
    periodLayout->addWidget(btn_date);
    auto *bar = new QHBoxLayout;
    bar->addWidget(period);
    bar->addWidget(btn_view);
    bar->addStretch();
    bar->addWidget(btn_ext);

    // The grid.
    cxGrid1TV1 = new grid::Grid(mailColumns(),
                                {GridBand(QStringLiteral("보낸날짜")), GridBand(QStringLiteral("받는사람")),
                                 GridBand(QStringLiteral("첨부파일"))},
                                this);
    cxGrid1TV1->setObjectName(QStringLiteral("cxGrid1TV1"));
    cxGrid1TV1->setReadOnly(true);
    // The column is found by field name, not by a fixed index, so adding columns to the list does
    // not move the button style to another one.
    cxGrid1TV1->model().setCellStyle([](const grid::GridModel &m, int, int col) -> grid::CellStyle {
        if (m.column(col).field == QLatin1String("btn_FileOpen"))
            return {QColor(0xe4, 0xe7, 0xee), QColor(0x1f, 0x3a, 0x93), false};
        return {};
    });
    // The signal delivers only the record, so the clicked column is taken from the grid's current
    // field. Clicks in other columns open nothing.
    connect(cxGrid1TV1, &grid::Grid::recordClicked, this, [this](int record) {
        if (cxGrid1TV1->currentField() == QLatin1String("btn_FileOpen"))
            openFileOf(record);
    });
    // Every change of grouping, the group-by box's too, shows the outer groups only.
    connect(cxGrid1TV1, &grid::Grid::groupingChanged, this, [this] {
        // Expanding everything first makes the result independent of which groups were open
        // before. The level passed on is 0 for two group fields, -1 for one and -2 for none, so
        // CollapseToLevel has to accept negative levels.
        cxGrid1TV1->expandAll();
        CollapseToLevel(*cxGrid1TV1, int(cxGrid1TV1->grouping().size()) - 2);
    });

    // The panel of grid functions.
    auto *tools = new QGroupBox(QStringLiteral("표 기능"), this);
    tools->setObjectName(QStringLiteral("pnl_tools"));
    tools->setFixedWidth(118);
    auto *shape = new QGroupBox(QStringLiteral("형식"), tools);
    rdo_simple = new QRadioButton(QStringLiteral("기본"), shape);
    rdo_simple->setObjectName(QStringLiteral("rdo_simple"));
    rdo_user = new QRadioButton(QStringLiteral("사용자"), shape);
    rdo_user->setObjectName(QStringLiteral("rdo_user"));
    btn_usergrid = new QPushButton(shape);
    btn_usergrid->setObjectName(QStringLiteral("btn_usergrid"));
    btn_usergrid->setAutoDefault(false);
    auto *shapeLayout = new QVBoxLayout(shape);
    shapeLayout->addWidget(rdo_simple);
    shapeLayout->addWidget(rdo_user);
    shapeLayout->addWidget(btn_usergrid);

    // The layout object receives the grid, the file path and the three controls just made. It also
    // supplies the save and remove actions, which this window only places in its menu.
    layout_ = new grid::ReportLayout(cxGrid1TV1, layoutPath(), {rdo_simple, rdo_user, btn_usergrid, nullptr});
    ac_SettingSave = layout_->saveAction();
    ac_SettingOriginal = layout_->removeAction();

    auto *subtotal = new QGroupBox(QStringLiteral("소계"), tools);
    btn_GroupEmpty = actionButton(QStringLiteral("btn_GroupEmpty"), ac_Groupempty, subtotal);
    // The button gets a shorter text than its action, which keeps 소계 없음 for the pop-up menu. The
    // text has to be set after the button was made from the action.
    btn_GroupEmpty->setText(QStringLiteral("없음"));
    // Makes a split button: a click on its face runs the first action, while the arrow opens a
    // menu with both. The face also takes its text from the first action.
    const auto drop = [subtotal](const char *name, QAction *first, QAction *second) {
        auto *menu = new QMenu(subtotal);
        menu->addAction(first);
        menu->addAction(second);
        auto *b = new QToolButton(subtotal);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(first);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setMenu(menu);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return b;
    };
    btn_GroupMonth = drop("btn_GroupMonth", ac_GroupMonth, ac_GroupMonthCustomer);
    btn_GroupCustomer = drop("btn_GroupCustomer", ac_GroupCustomer, ac_GroupCustomerMonth);
    auto *subtotalLayout = new QVBoxLayout(subtotal);
    subtotalLayout->addWidget(btn_GroupEmpty);
    subtotalLayout->addWidget(btn_GroupMonth);
    subtotalLayout->addWidget(btn_GroupCustomer);

    auto *groups = new QGroupBox(QStringLiteral("그룹"), tools);
    btn_GridExpand = actionButton(QStringLiteral("btn_GridExpand"), ac_GridExpand, groups);
    btn_GridExpand->setText(QStringLiteral("펼침"));
    btn_GridCollapse = actionButton(QStringLiteral("btn_GridCollapse"), ac_GridCollapse, groups);
    btn_GridCollapse->setText(QStringLiteral("접기"));
    connect(ac_GridExpand, &QAction::triggered, cxGrid1TV1, &grid::Grid::expandAll);
    connect(ac_GridCollapse, &QAction::triggered, cxGrid1TV1, &grid::Grid::collapseAll);
    auto *groupsLayout = new QVBoxLayout(groups);
    groupsLayout->addWidget(btn_GridExpand);
    groupsLayout->addWidget(btn_GridCollapse);

    btn_HelpGrid = actionButton(QStringLiteral("btn_HelpGrid"), ac_HelpGrid, tools);
    connect(ac_HelpGrid, &QAction::triggered, this, [this] {
        THelpGrid_f help(this);
        help.exec();
    });
    auto *toolsLayout = new QVBoxLayout(tools);
    toolsLayout->addWidget(shape);
    toolsLayout->addWidget(subtotal);
    toolsLayout->addWidget(groups);
    toolsLayout->addWidget(btn_HelpGrid);
    toolsLayout->addStretch();

    // The grid's pop-up menu.
    pm_grid = new QMenu(this);
    pm_grid->setObjectName(QStringLiteral("pm_grid"));
    // The menu reuses the actions behind the buttons, so a command has one handler however it is
    // reached, and disabling an action disables it in both places.
    pm_grid->addAction(ac_SettingSave);
    pm_grid->addAction(ac_SettingOriginal);
    pm_grid->addSeparator();
    pm_grid->addAction(ac_Groupempty);
    QMenu *byMonth = pm_grid->addMenu(QStringLiteral("소계 년월"));
    byMonth->addAction(ac_GroupMonth);
    byMonth->addAction(ac_GroupMonthCustomer);
    QMenu *byCustomer = pm_grid->addMenu(QStringLiteral("소계 거래처"));
    byCustomer->addAction(ac_GroupCustomer);
    byCustomer->addAction(ac_GroupCustomerMonth);
    pm_grid->addSeparator();
    pm_grid->addAction(ac_GridExpand);
    pm_grid->addAction(ac_GridCollapse);

    auto *header = new QLabel(QStringLiteral("보낸 메일 리스트"), this);
    header->setObjectName(QStringLiteral("lbl_title"));
    QFont f = header->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    header->setFont(f);

    auto *body = new QHBoxLayout;
    body->addWidget(tools);
    body->addWidget(cxGrid1TV1, 1);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(header);
    top->addLayout(bar);
    top->addLayout(body, 1);

    // Applying a period writes the two dates and searches nothing.
    publicDate1_f1 = new TPublicDate1_f(startdate, enddate, this);
    publicDate1_f1->setObjectName(QStringLiteral("publicDate1_f1"));
    publicDate1_f1->hide();
    connect(btn_date, &QPushButton::clicked, this, [this] {
        // The panel is placed in this window's coordinates, directly below the button. Its x is
        // limited so that the right edge stays inside: in a window 1000 wide, a panel 300 wide
        // under a button at 750 moves to 700. In a window 250 wide the limit would be -50, and
        // qMax turns it into 0.
        const QPoint at = btn_date->mapTo(this, QPoint(0, btn_date->height()));
        publicDate1_f1->move(qMax(0, qMin(at.x(), width() - publicDate1_f1->width())), at.y());
        publicDate1_f1->OpenDate();
    });

    // The period starts as the month up to the given date: 2024-03-15 gives 2024-03-01 to
    // 2024-03-15. Nothing is searched until the view command runs.
    startdate->setDate(QDate(nowdate.year(), nowdate.month(), 1));
    enddate->setDate(nowdate);
}

void TMailList_f::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time a hidden window appears again. The flag limits FormShow to
    // the first one, so later ones do not reset the grid's settings.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMailList_f::FormShow()
{
    cxGrid1TV1->setContextMenu(pm_grid);
    cxGrid1TV1->setGroupByBoxVisible(true);
    cxGrid1TV1->setFooterVisible(true);
    cxGrid1TV1->setColumnMoving(true);
    cxGrid1TV1->setSortingEnabled(true);
    cxGrid1TV1->setFilteringEnabled(true);
    cxGrid1TV1->setGroupingEnabled(true);
    cxGrid1TV1->setFilterRowVisible(true);
    cxGrid1TV1->setGroupCountFormat(QStringLiteral("Count=#,##0"));
    // Comes last, so that the switches above cannot override what the layout sets up.
    layout_->show();
}

// The rows are collected in a local vector and reach the grid only after the whole read succeeded.
// On a database error the message appears and the previous list stays.
void TMailList_f::ac_viewExecute()
{
    std::vector<grid::Record> rows;
    try {
        const db::RowSet q =
            db::readRows(dm_.FDConnection1,
                         QStringLiteral("select send_no, send_date, send_kind, send_mail, send_cucode, send_cunick, "
                                        "send_remail, send_title, send_file from sendmail "
                                        "where send_date between :startdate and :enddate order by send_date"),
                         {{QStringLiteral("startdate"), startdate->date().toString(Qt::ISODate)},
                          {QStringLiteral("enddate"), enddate->date().toString(Qt::ISODate)}});
        rows.reserve(size_t(q.rowCount()));
        // Positions 0 to 8 follow the select list, and the empty QVariant at the end fills the
        // button column. send_no keeps the type the database gave it, while the other values are
        // taken as text.
        for (int i = 0; i < q.rowCount(); ++i)
            rows.push_back({q.value(i, 0), q.string(i, 1), q.string(i, 2), q.string(i, 3), q.string(i, 4),
                            q.string(i, 5), q.string(i, 6), q.string(i, 7), q.string(i, 8), QVariant()});
    } catch (const db::DbError &e) {
        showReadFailure(this, QStringLiteral("보낸 메일을 읽지 못했습니다."), e);
        return;
    }
    cxGrid1TV1->setRows(std::move(rows));
}

// Drops the old grouping before setting the new one, so fields from the two never mix. For 소계 없음
// the list is empty and the grid stays ungrouped.
void TMailList_f::groupBy(const QStringList &fields)
{
    cxGrid1TV1->clearGrouping();
    cxGrid1TV1->setGrouping(fields);
}

void TMailList_f::openFileOf(int record)
{
    // The path is fetched by field name, so it does not depend on where the user has moved the
    // column.
    const QString path = cxGrid1TV1->value(record, QStringLiteral("File")).toString();
    // The table keeps only a path, and the file may have been moved or deleted since the mail was
    // sent, so its existence is tested at the click.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        QMessageBox::information(this, applicationTitle(), kMailFileMissing);
        return;
    }
    // fromLocalFile is needed because a path may contain characters such as # or a drive letter,
    // which plain URL parsing would read as a fragment or a scheme.
    openOrExplain(QUrl::fromLocalFile(path), this);
}

} // namespace kovantu::app
