/*
 * Builds and runs a report window from a ReportDescription: the description supplies the columns,
 * criteria, queries and options, and the code here turns them into widgets, reads, prints and
 * exports. FormCreate builds the widgets from the constructor, and FormShow finishes the set-up on
 * the first show. A view collects SQL and parameters from the widgets, runs them through
 * viewRead_, then maps the rows onto grid columns by the cell rules, the share and the row rule.
 * Changing a criterion can empty the grid and cancel a running read, so that the rows shown match
 * the choices. Printing and exporting work from the filled grid after a check of the print right.
 */
#include "reports/frame/reportframe.h"

#include "app/daterange.h"
#include "app/datehelpers.h"
#include "app/dbmdl.h"
#include "app/gridactions.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/programfolder.h"
#include "app/registerwindow.h"
#include "app/settings.h"
#include "app/smallwindows.h"
#include "app/windowread.h"
#include "platform/errors.h"
#include "platform/grid/gridlayout.h"
#include "platform/text/datetext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kovantu::reports {

namespace {

// The owner is the QObject parent and deletes the action with itself. The object name lets the
// action be found by name.
QAction *makeAction(QWidget *owner, const QString &name, const QString &text)
{
    auto *a = new QAction(text, owner);
    a->setObjectName(name);
    return a;
}

// The text is set after the action is tied to the button, so the face can be shorter than the
// action's own caption: "펼침" on the button, "그룹 펼침" in the menu.
QPushButton *panelButton(const char *name, const QString &text, QAction *action, QWidget *parent)
{
    QPushButton *b = app::actionButton(QString::fromLatin1(name), action, parent);
    b->setText(text);
    return b;
}

// The chosen file gets the built workbook whole or not at all. Empty, or the reason.
QString saveCopy(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    // QSaveFile writes beside the target and replaces it at commit(). Returning before that, on a
    // failed open or write, leaves a file already at that path as it was.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    if (out.write(in.readAll()) < 0 || !out.commit())
        return out.errorString();
    return {};
}

} // namespace

// The dialog parts are built here, but what depends on the window being visible, such as focus,
// waits for FormShow, which showEvent calls.
TReportFrame_f::TReportFrame_f(ReportDescription description, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                               const QDate &nowdate, QWidget *parent)
    : QWidget(parent), dm_(dm), d_(std::move(description)), folder_(folder),
      viewRead_(new app::WindowRead(dm.FDConnection1, this))
{
    FormCreate(nowdate);
}

TReportFrame_f::~TReportFrame_f()
{
    // A window can be deleted without a close event, so the read is stopped here too, before
    // QObject deletes the child objects.
    viewRead_->stop();
}

// Called when a date, a criterion or the item changes. The cancel comes before the clear, so that
// a late result doesn't refill the grid with rows for the old choice.
void TReportFrame_f::emptyGrid()
{
    // The rows of a read still running belong to what was chosen before.
    viewRead_->cancel();
    cxGrid1TV1->model().clear();
}

void TReportFrame_f::closeEvent(QCloseEvent *event)
{
    // Before the window's parts go: the read may not outlive what it was made of.
    viewRead_->stop();
    QWidget::closeEvent(event);
}

QString TReportFrame_f::layoutPath() const
{
    // The saved layout is keyed by the description's unit, so two descriptions with the same unit
    // would share one file.
    return folder_.filePath(QStringLiteral("TableConf/") + d_.unit + QStringLiteral(".ini"));
}

// Returns null when the description has no subtotal action of that name, so callers must test the
// result.
QAction *TReportFrame_f::subtotalAction(const QString &name) const
{
    const auto it = subtotalActions_.find(name);
    return it == subtotalActions_.end() ? nullptr : it->second;
}

// Changes the column list in place and must run before the grid takes the columns. A column
// without an entry in d_.numbers keeps its kind, format and alignment.
void TReportFrame_f::buildColumns(std::vector<grid::GridColumn> &columns)
{
    for (grid::GridColumn &c : columns) {
        // An empty groupLinked list leaves the flags the columns came with. A filled list decides
        // the flag for the whole set, so a field missing from it is switched off.
        if (!d_.groupLinked.isEmpty())
            c.groupLinked = d_.groupLinked.contains(c.field);
        const auto rule = d_.numbers.find(c.field);
        if (rule == d_.numbers.end())
            continue;
        // Whole numbers are the starting point. Quantity and UnitPrice may replace both formats
        // through decimalsFormat, while another rule keeps format_0 and "#,##0".
        text::NumberFormat format = text::NumberFormat::format_0;
        QString sum = QStringLiteral("#,##0");
        bool known = true;
        if (rule->second == NumberRule::Quantity)
            known = decimalsFormat(dm_.setting(QStringLiteral("ki_sosu_su")), &format, &sum);
        else if (rule->second == NumberRule::UnitPrice)
            known = decimalsFormat(dm_.setting(QStringLiteral("ki_sosu_dan")), &format, &sum);
        c.kind = grid::ColumnKind::Number;
        c.numberFormat = format;
        // When decimalsFormat doesn't recognise the setting, the column is still a right-aligned
        // number, but its format counts as not set and its sums get an empty format string.
        c.numberFormatSet = known;
        if (!known)
            sum.clear();
        // Just sums take the number format. A footer or group summary of another kind, such as a
        // count, keeps its own.
        for (grid::Summary *s : {&c.footer, &c.group})
            if (s->kind == grid::SummaryKind::Sum)
                s->format = sum;
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
}

// Order matters here: the actions come before the buttons and menus that show them, and the grid
// before the layout object, the grouping commands and the first setDate.
void TReportFrame_f::FormCreate(const QDate &nowdate)
{
    setWindowTitle(d_.title);
    resize(1100, 640);

    ac_view = makeAction(this, QStringLiteral("ac_view"), QStringLiteral("조회"));
    ac_print = makeAction(this, QStringLiteral("ac_print"), QStringLiteral("출력"));
    ac_excelscreen = makeAction(this, QStringLiteral("ac_excelscreen"), QStringLiteral("화면"));
    if (d_.importLayout)
        ac_excel = makeAction(this, d_.importLayout->action, d_.importLayout->caption);
    ac_ext = makeAction(this, QStringLiteral("ac_ext"), QStringLiteral("닫기"));
    ac_ext->setShortcut(Qt::Key_Escape);
    // Esc closes the window just while the focus is in it or one of its children, so several open
    // reports don't compete for the key. The shortcut works because addAction puts the action on
    // this widget.
    ac_ext->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ac_ext);
    ac_GridExpand = makeAction(this, QStringLiteral("ac_GridExpand"), QStringLiteral("그룹 펼침"));
    ac_GridCollapse = makeAction(this, QStringLiteral("ac_GridCollapse"), QStringLiteral("그룹 접기"));
    ac_HelpGrid = makeAction(this, QStringLiteral("ac_HelpGrid"), d_.helpCaption);
    connect(ac_view, &QAction::triggered, this, &TReportFrame_f::ac_viewExecute);
    connect(ac_print, &QAction::triggered, this, &TReportFrame_f::ac_printExecute);
    connect(ac_excelscreen, &QAction::triggered, this, &TReportFrame_f::ac_excelscreenExecute);
    // ac_excel is made when the description has an import layout, so later uses test the pointer
    // first.
    if (ac_excel)
        connect(ac_excel, &QAction::triggered, this, &TReportFrame_f::ac_excelExecute);
    connect(ac_ext, &QAction::triggered, this, &TReportFrame_f::closeWindow);
    connect(ac_HelpGrid, &QAction::triggered, this, [this] {
        app::THelpGrid_f help(this);
        help.exec();
    });

    // The title bar.
    auto *titleBar = new QFrame(this);
    titleBar->setObjectName(QStringLiteral("pnl_title"));
    titleBar->setAutoFillBackground(true);
    QPalette white = titleBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    titleBar->setPalette(white);
    lab_title = new QLabel(d_.title, titleBar);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont titleFont = lab_title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    lab_title->setFont(titleFont);
    btn_prt = app::actionButton(QStringLiteral("btn_prt"), ac_print, titleBar);
    btn_excel = new QToolButton(titleBar);
    btn_excel->setObjectName(QStringLiteral("btn_excel"));
    btn_excel->setText(QStringLiteral("엑셀"));
    // MenuButtonPopup splits the button: the arrow opens the menu, while the face runs the click
    // handler below.
    btn_excel->setPopupMode(QToolButton::MenuButtonPopup);
    Popup_excel = new QMenu(btn_excel);
    Popup_excel->setObjectName(QStringLiteral("Popup_excel"));
    Popup_excel->addAction(ac_excelscreen);
    if (ac_excel)
        Popup_excel->addAction(ac_excel);
    btn_excel->setMenu(Popup_excel);
    // excelFace picks what the face does. With a value other than Screen or Import, or with Import
    // but no import layout, a click on the face does nothing here and the menu remains the way in.
    connect(btn_excel, &QToolButton::clicked, this, [this] {
        if (d_.excelFace == ExcelFace::Screen)
            ac_excelscreen->trigger();
        else if (d_.excelFace == ExcelFace::Import && ac_excel)
            ac_excel->trigger();
    });
    btn_ext = app::actionButton(QStringLiteral("btn_ext"), ac_ext, titleBar);
    if (!d_.closeHint.isEmpty()) {
        ac_ext->setToolTip(d_.closeHint);
        btn_ext->setToolTip(d_.closeHint);
    }
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(8, 4, 8, 4);
    if (d_.captionLine.isEmpty()) {
        titleLayout->addWidget(lab_title);
    } else {
        lab_caption = new QLabel(d_.captionLine, titleBar);
        lab_caption->setObjectName(QStringLiteral("lab_caption"));
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        titles->addWidget(lab_title);
        titles->addWidget(lab_caption);
        titleLayout->addLayout(titles);
    }
    titleLayout->addStretch();
    titleLayout->addWidget(btn_prt);
    titleLayout->addWidget(btn_excel);
    titleLayout->addWidget(btn_ext);

    // The criteria bar.
    auto *period = new QGroupBox(QStringLiteral("기간"), this);
    period->setObjectName(QStringLiteral("grp_period"));
    startdate = new QDateEdit(period);
    startdate->setObjectName(QStringLiteral("startdate"));
    enddate = new QDateEdit(period);
    enddate->setObjectName(QStringLiteral("enddate"));
    for (QDateEdit *e : {startdate, enddate}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The handler touches the grid, which doesn't exist yet at this point. That works because
        // the dates are first set at the end of FormCreate.
        if (d_.dateChangeEmpties)
            connect(e, &QDateEdit::dateChanged, this, [this] { emptyGrid(); });
    }
    btn_date = new QPushButton(QStringLiteral("..."), period);
    btn_date->setObjectName(QStringLiteral("btn_date"));
    btn_date->setAutoDefault(false);
    btn_date->setFixedWidth(28);
    if (!d_.dateHint.isEmpty())
        btn_date->setToolTip(d_.dateHint);
    auto *periodLayout = new QHBoxLayout(period);
    periodLayout->addWidget(startdate);
    periodLayout->addWidget(btn_date);
    periodLayout->addWidget(enddate);
    criteriaBar = new QHBoxLayout;
    // ---- item reports: the search group leads the criteria ----
    if (d_.item) {
        // The pane's setters run before its list is read; that first read waits for btn_allClick
        // in FormShow.
        itemPane = new ItemListPane(d_.item->kind, dm_.FDConnection1, this);
        itemPane->setObjectName(QStringLiteral("ItemListPane"));
        if (!d_.item->caption.isEmpty())
            itemPane->grp_find->setTitle(d_.item->caption);
        if (!d_.item->modeCaptions.isEmpty())
            itemPane->setModeCaptions(d_.item->modeCaptions);
        itemPane->setEveryProduct(d_.item->everyProduct);
        itemPane->setEveryRow(d_.item->everyRow);
        itemPane->setCodeWithGroup(d_.item->codeWithGroup);
        // The search group is lifted out of the pane into the criteria bar. Once the bar joins the
        // window's layout the group belongs to this window, so hiding the pane later doesn't hide
        // it.
        criteriaBar->addWidget(itemPane->grp_find);
        connect(itemPane, &ItemListPane::itemChanged, this, [this] { emptyGrid(); });
        // Entering a card hands the focus on to the start date, the next step in the keyboard path
        // from search to cards to period.
        connect(itemPane, &ItemListPane::cardsEntered, this, [this] { startdate->setFocus(); });
    }
    // ---- end of item reports ----
    criteriaBar->addWidget(period);
    grp_period = period;
    // ---- period totals: the period may give way to a window's own criteria ----
    period->setVisible(d_.periodShown);
    // ---- end of period totals ----
    for (const Criterion &c : d_.criteria) {
        auto *box = new QGroupBox(c.caption, this);
        auto *combo = new QComboBox(box);
        combo->setObjectName(c.name);
        // The items go in before currentIndexChanged is connected. Filling an empty combo selects
        // index 0, and the signal would otherwise call emptyGrid while there is no grid.
        combo->addItems(c.items);
        (new QHBoxLayout(box))->addWidget(combo);
        criteriaBar->addWidget(box);
        // The combo is stored under the criterion's name. statement, queryParams and printTitle
        // look it up with at(), which throws for an unknown name, so names must be unique and
        // present.
        criteria[c.name] = combo;
        if (c.emptiesGrid)
            connect(combo, &QComboBox::currentIndexChanged, this, [this] { emptyGrid(); });
        // ---- period totals: hidden criteria and band captions by the choice ----
        box->setVisible(c.shown);
        if (!c.bandCaptions.empty()) {
            // The captions are copied into the handler. Choosing index 1 sets a band's caption to
            // its texts[1]; a band with fewer texts, or an index of -1, keeps the caption it has.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, captions = c.bandCaptions](int i) {
                for (const auto &[band, texts] : captions)
                    if (i >= 0 && i < texts.size())
                        cxGrid1TV1->model().setBandCaption(band, texts[i]);
            });
        }
        // ---- end of period totals ----
    }
    if (d_.codeRange)
        buildCodeRange(criteriaBar);
    criteriaBar->addStretch();
    btn_view = app::actionButton(QStringLiteral("btn_view"), ac_view, this);
    criteriaBar->addWidget(btn_view);

    // The grid.
    std::vector<grid::GridColumn> columns = d_.columns;
    // The number rules are applied to a copy of the description's columns, because the grid takes
    // the list over on the next line.
    buildColumns(columns);
    cxGrid1TV1 = new grid::Grid(std::move(columns), d_.bands, this);
    cxGrid1TV1->setObjectName(QStringLiteral("cxGrid1TV1"));
    cxGrid1TV1->setReadOnly(true);
    cxGrid1TV1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A change of grouping folds the groups again. The level passed is the number of grouping
    // fields less two: three fields give 1, two give 0 and one gives -1.
    connect(cxGrid1TV1, &grid::Grid::groupingChanged, this, [this] {
        if (d_.collapseAfterView)
            app::CollapseToLevel(*cxGrid1TV1, int(cxGrid1TV1->grouping().size()) - 2);
    });
    {
        const grid::GridModel &m = cxGrid1TV1->model();
        // Field names are turned into column numbers once, because the style callback runs cell by
        // cell. An entry of -1 means that no zero rule applies; if two rules name the same field,
        // the later one wins.
        std::vector<int> keyOf(size_t(m.columnCount()), -1);
        for (const ZeroNoRule &rule : d_.zeroNo)
            for (const QString &f : rule.fields)
                if (const int c = m.columnIndex(f); c >= 0)
                    keyOf[size_t(c)] = m.columnIndex(rule.keyField);
        std::vector<bool> signed_(size_t(m.columnCount()), false);
        for (const QString &f : d_.signStyled)
            if (const int c = m.columnIndex(f); c >= 0)
                signed_[size_t(c)] = true;
        // Without a main window the styles stay default-constructed and the grid is still built.
        app::GridStyles looks;
        if (app::Tmain_f *main = app::programMainWindow())
            looks = main->styles;
        const auto style = [](const app::GridStyle &s) { return grid::CellStyle{s.background, s.text, s.bold}; };
        // The callback holds copies of its tables and styles, so it doesn't depend on the locals
        // of FormCreate. It applies the zero style first, the sign style next and the
        // description's own cellStyle last.
        cxGrid1TV1->model().setCellStyle([keyOf, signed_, zero = style(looks.ZeroNo), red = style(looks.RedText),
                                          black = style(looks.BlackText),
                                          further = d_.cellStyle](const grid::GridModel &model, int row, int column) {
            grid::CellStyle s;
            if (const int key = keyOf[size_t(column)]; key >= 0) {
                const QVariant v = model.value(row, key);
                // A null key doesn't count as zero, so a row without a key value doesn't get the
                // zero style.
                if (!v.isNull() && v.toLongLong() == 0)
                    s = zero;
            }
            if (signed_[size_t(column)])
                s = s.overlaid(model.value(row, column).toDouble() < 0 ? red : black);
            return further ? s.overlaid(further(model, row, column)) : s;
        });
    }

    // The "표 기능" panel.
    auto *tools = new QGroupBox(QStringLiteral("표 기능"), this);
    tools->setObjectName(QStringLiteral("pnl_tools"));
    tools->setFixedWidth(124);
    auto *shape = new QGroupBox(QStringLiteral("형식"), tools);
    rdo_simple = new QRadioButton(QStringLiteral("기본"), shape);
    rdo_simple->setObjectName(QStringLiteral("rdo_simple"));
    // rdo_detail exists just for reports with a detail layout. Otherwise it is passed on to
    // ReportLayout unset, and the layout below leaves it out.
    if (d_.detailLayout) {
        rdo_detail = new QRadioButton(QStringLiteral("확장"), shape);
        rdo_detail->setObjectName(QStringLiteral("rdo_detail"));
    }
    rdo_user = new QRadioButton(QStringLiteral("사용자"), shape);
    rdo_user->setObjectName(QStringLiteral("rdo_user"));
    btn_usergrid = new QPushButton(shape);
    btn_usergrid->setObjectName(QStringLiteral("btn_usergrid"));
    btn_usergrid->setAutoDefault(false);
    auto *shapeLayout = new QVBoxLayout(shape);
    shapeLayout->addWidget(rdo_simple);
    if (rdo_detail)
        shapeLayout->addWidget(rdo_detail);
    shapeLayout->addWidget(rdo_user);
    shapeLayout->addWidget(btn_usergrid);
    // The layout object needs the finished grid and the radio buttons, and it supplies the save
    // and remove actions used by the grid menu below.
    layout_ = new grid::ReportLayout(cxGrid1TV1, layoutPath(), {rdo_simple, rdo_user, btn_usergrid, rdo_detail},
                                     d_.extendedBands);
    ac_SettingSave = layout_->saveAction();
    ac_SettingOriginal = layout_->removeAction();
    // In the quiet variant a RegisterLayout on the same grid and the same file takes over saving
    // and removing.
    if (d_.quietLayoutCommands) {
        auto *quiet = new grid::RegisterLayout(cxGrid1TV1, layoutPath());
        // The connections to layout_ are cut first. Left in place, one click would run both the
        // old handler and the quiet one.
        for (QAction *a : {ac_SettingSave, ac_SettingOriginal})
            disconnect(a, &QAction::triggered, layout_, nullptr);
        disconnect(btn_usergrid, &QAbstractButton::clicked, layout_, nullptr);
        connect(ac_SettingSave, &QAction::triggered, quiet, [quiet] { quiet->save(); });
        connect(ac_SettingOriginal, &QAction::triggered, quiet, &grid::RegisterLayout::remove);
        connect(btn_usergrid, &QAbstractButton::clicked, quiet, [this, quiet] {
            // The button's current caption is the state: "제거" means that it removes the saved
            // layout, and another text means that it saves one.
            if (btn_usergrid->text() == QStringLiteral("제거"))
                quiet->remove();
            else
                quiet->save();
        });
    }

    auto *toolsLayout = new QVBoxLayout(tools);
    toolsLayout->addWidget(shape);

    Popup_grid1 = new QMenu(this);
    Popup_grid1->setObjectName(QStringLiteral("Popup_grid1"));
    Popup_grid1->addAction(ac_SettingSave);
    Popup_grid1->addAction(ac_SettingOriginal);
    Popup_grid1->addSeparator();

    if (!d_.subtotals.empty()) {
        // The action is made whenever there are subtotals, even if groupEmptyShown keeps it out of
        // the menu and the panel.
        ac_Groupempty = makeAction(this, d_.groupEmptyName, QStringLiteral("소계 없음"));
        connect(ac_Groupempty, &QAction::triggered, this, &TReportFrame_f::ac_GroupemptyExecute);
        if (d_.groupEmptyShown)
            Popup_grid1->addAction(ac_Groupempty);
        auto *subtotal = new QGroupBox(QStringLiteral("소계"), tools);
        subtotal->setObjectName(QStringLiteral("grp_subtotal"));
        auto *subtotalLayout = new QVBoxLayout(subtotal);
        if (d_.groupEmptyShown) {
            btn_empty = panelButton("btn_empty", QStringLiteral("없음"), ac_Groupempty, subtotal);
            subtotalLayout->addWidget(btn_empty);
        }
        for (const SubtotalMenu &menu : d_.subtotals) {
            // A menu of one action would be one click too many: a plain button and a plain menu item.
            if (menu.actions.size() == 1) {
                const SubtotalAction &action = menu.actions.front();
                QAction *a = makeAction(this, action.name, action.caption);
                // The SubtotalAction is captured by value, since the handler outlives the loop
                // variable.
                connect(a, &QAction::triggered, this, [this, action] { groupBy(action); });
                // Registered under its name so that subtotalAction can hand it out.
                subtotalActions_[action.name] = a;
                if (action.menuCaption.isEmpty() || action.menuCaption == action.caption) {
                    Popup_grid1->addAction(a);
                } else {
                    // An action has one text, so a different wording in the grid menu needs a
                    // second action. The twin merely triggers the first, which leaves groupBy
                    // connected in one place.
                    QAction *twin = Popup_grid1->addAction(action.menuCaption);
                    connect(twin, &QAction::triggered, a, &QAction::trigger);
                }
                QPushButton *button = app::actionButton(menu.button, a, subtotal);
                button->setText(menu.caption);
                subtotalLayout->addWidget(button);
                continue;
            }
            auto *popup = new QMenu(this);
            popup->setObjectName(menu.popup);
            // Without a gridMenu title, the submenu is named from the button's caption with "소계 "
            // in front.
            QMenu *sub = Popup_grid1->addMenu(menu.gridMenu.isEmpty() ? QStringLiteral("소계 ") + menu.caption
                                                                         : menu.gridMenu);
            // The actions are shared by two menus: the popup under the panel button and the
            // submenu of the grid's context menu.
            for (const SubtotalAction &action : menu.actions) {
                QAction *a = makeAction(this, action.name, action.caption);
                connect(a, &QAction::triggered, this, [this, action] { groupBy(action); });
                subtotalActions_[action.name] = a;
                popup->addAction(a);
                if (action.menuCaption.isEmpty() || action.menuCaption == action.caption) {
                    sub->addAction(a);
                } else {
                    QAction *twin = sub->addAction(action.menuCaption);
                    connect(twin, &QAction::triggered, a, &QAction::trigger);
                }
            }
            auto *button = new QToolButton(subtotal);
            button->setObjectName(menu.button);
            button->setText(menu.caption);
            button->setMenu(popup);
            // InstantPopup opens the menu from the whole face, as the button has no action of its
            // own.
            button->setPopupMode(QToolButton::InstantPopup);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            subtotalLayout->addWidget(button);
        }
        toolsLayout->addWidget(subtotal);
        Popup_grid1->addSeparator();
    }
    if (d_.groupCommandsShown) {
        Popup_grid1->addAction(ac_GridExpand);
        Popup_grid1->addAction(ac_GridCollapse);
    }

    auto *groups = new QGroupBox(QStringLiteral("그룹"), tools);
    btn_expend = panelButton("btn_expend", QStringLiteral("펼침"), ac_GridExpand, groups);
    btn_collapse = panelButton("btn_collapse", QStringLiteral("접기"), ac_GridCollapse, groups);
    connect(ac_GridExpand, &QAction::triggered, cxGrid1TV1, &grid::Grid::expandAll);
    connect(ac_GridCollapse, &QAction::triggered, cxGrid1TV1, &grid::Grid::collapseAll);
    auto *groupsLayout = new QVBoxLayout(groups);
    groupsLayout->addWidget(btn_expend);
    groupsLayout->addWidget(btn_collapse);
    toolsLayout->addWidget(groups);
    // When the group commands aren't shown, their buttons are still built and connected, and the
    // box around them is hidden.
    groups->setVisible(d_.groupCommandsShown);
    btn_helpgrid = panelButton("btn_helpgrid", QStringLiteral("Help"), ac_HelpGrid, tools);
    toolsLayout->addWidget(btn_helpgrid);
    toolsLayout->addStretch();

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(tools);
    splitter->addWidget(cxGrid1TV1);
    // Index 1 is the grid, so extra width goes to it and the tools panel keeps its fixed 124
    // pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(titleBar);
    // Adding the bar to the window's layout gives its widgets this window as parent, including the
    // search group taken from the item pane.
    top->addLayout(criteriaBar);
    if (itemPane) {
        // The pane itself stays an invisible owner: its parts sit in the window's own layout.
        top->addWidget(itemPane->cxGrid2TV1);
        itemPane->hide();
    }
    top->addWidget(splitter, 1);

    // The period picker is built around both date edits, so it has to come after them. It stays
    // hidden until btn_date opens it.
    PublicDate1_f1 = new app::TPublicDate1_f(startdate, enddate, this);
    PublicDate1_f1->setObjectName(QStringLiteral("PublicDate1_f1"));
    PublicDate1_f1->hide();
    connect(btn_date, &QPushButton::clicked, this, [this] { PublicDate1_f1->openUnder(btn_date); });

    // EveryControl needs a filter on the application, which sees the events of other windows too;
    // eventFilter narrows them down. Otherwise the two date edits are enough. Qt drops the filter
    // when this object is destroyed.
    if (d_.enterKeys == EnterKeys::EveryControl) {
        qApp->installEventFilter(this);
    } else {
        startdate->installEventFilter(this);
        enddate->installEventFilter(this);
    }
    // The first period before the window is shown, so that nothing opens on an odd date.
    const app::DateRange p = d_.defaultPeriod ? d_.defaultPeriod(nowdate) : app::DateRange{app::dateBeginOfMonth(nowdate), nowdate};
    // With dateChangeEmpties, setDate can already call emptyGrid, so these lines must stay after
    // the grid has been created.
    startdate->setDate(p.start);
    enddate->setDate(p.end);
}

void TReportFrame_f::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window gets a show event again whenever it is hidden and shown. The flag keeps FormShow
    // from resetting the grid, the grouping and the focus later on.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TReportFrame_f::FormShow()
{
    // The title is taken from the label, so a text put into lab_title between construction and the
    // first show also reaches the window frame.
    setWindowTitle(lab_title->text());
    cxGrid1TV1->model().clear();
    cxGrid1TV1->setContextMenu(Popup_grid1);
    // One option controls both the group-by box and the grid's own grouping switch.
    cxGrid1TV1->setGroupByBoxVisible(d_.groupByBox);
    cxGrid1TV1->setGroupingEnabled(d_.groupByBox);
    cxGrid1TV1->setFooterVisible(d_.footerShown);
    cxGrid1TV1->setColumnMoving(true);
    cxGrid1TV1->setSortingEnabled(true);
    cxGrid1TV1->setFilteringEnabled(true);
    cxGrid1TV1->setFilterRowVisible(true);
    cxGrid1TV1->setGroupCountFormat(QStringLiteral("Count=#,##0"));
    // Runs after the default grid options and before the opening grouping, so a grouping named by
    // the description is applied last.
    layout_->show();
    // ---- period totals: band captions of the first choice, the opening grouping ----
    for (const Criterion &c : d_.criteria)
        for (const auto &[band, texts] : c.bandCaptions)
            if (const int i = criteria.at(c.name)->currentIndex(); i >= 0 && i < texts.size())
                cxGrid1TV1->model().setBandCaption(band, texts[i]);
    if (!d_.openGrouping.isEmpty())
        cxGrid1TV1->setGrouping(d_.openGrouping);
    // ---- end of period totals ----
    if (d_.codeRange)
        defaultCodeRange();
    // An item report moves the focus again further down, so this choice lasts just for windows
    // without an item pane.
    if (d_.enterKeys == EnterKeys::EveryControl || d_.focusStartdate)
        startdate->setFocus();
    // ---- item reports: the list read at once, the focus in the search box ----
    if (itemPane) {
        // Order and employee limit are set before btn_allClick, which is where the list is read;
        // set afterwards, they would miss that first read.
        itemPane->setOrder(app::Settings(dm_.InfoData1).listOrder());
        // In a customer list, an employee whose da_view is "N" is limited to the customers of
        // their own da_no.
        if (d_.item->kind == ItemKind::Customer && dm_.employee(QStringLiteral("da_view")) == QLatin1String("N"))
            itemPane->setOnlyEmployee(dm_.EmployeeData1.integer(QStringLiteral("da_no")));
        itemPane->edt_find->clear();
        itemPane->cmb_find->setCurrentIndex(0);
        const bool latin = dm_.setting(d_.item->languageSetting) == QLatin1String("영어");
        // The hint asks the input method for Latin letters when the report's language setting is
        // "영어". It is a preference and doesn't block other letters.
        itemPane->edt_find->setInputMethodHints(latin ? Qt::ImhPreferLatin : Qt::ImhNone);
        itemPane->btn_allClick();
        // firstFocus may name one of the criteria. If no criterion has that name, the focus goes
        // to the search box.
        if (auto it = criteria.find(d_.item->firstFocus); it != criteria.end())
            it->second->setFocus();
        else
            itemPane->edt_find->setFocus();
    }
    // ---- end of item reports ----
}

// ---- item reports ----

QString noItemMessage(ItemKind kind)
{
    // Product leaves the switch and shares the final return, so the function ends with a message
    // on that path as well.
    switch (kind) {
    case ItemKind::Customer:
        return QStringLiteral("조회할 거래처가 선택되어있지 않습니다. 먼저 거래처를 찾아 선택하세요.");
    case ItemKind::Employee:
        return QStringLiteral("조회할 담당사원이 선택되어있지 않습니다. 먼저 담당사원을 찾아 선택하세요.");
    case ItemKind::Title:
        return QStringLiteral("조회할 항목이 선택되어있지 않습니다. 먼저 항목을 찾아 선택하세요.");
    case ItemKind::Product:
        break;
    }
    return QStringLiteral("조회할 품목이 선택되어있지 않습니다. 먼저 품목을 찾아 선택하세요.");
}

// Null has two meanings: the report has no item pane, or it has one with no card in focus.
// itemPicked tells them apart.
const ItemCard *TReportFrame_f::focusedItem() const
{
    return itemPane ? itemPane->focusedCard() : nullptr;
}

bool TReportFrame_f::itemPicked()
{
    // A report without an item pane passes, as there is nothing to pick.
    if (!itemPane || focusedItem())
        return true;
    // The old rows are cleared before the message box opens, so that they don't stand there as if
    // they answered the refused request.
    cxGrid1TV1->model().clear();
    QMessageBox::warning(this, app::applicationTitle(),
                         d_.item->noItemMessage.isEmpty() ? noItemMessage(d_.item->kind) : d_.item->noItemMessage);
    return false;
}

// ---- end of item reports ----

bool TReportFrame_f::eventFilter(QObject *watched, QEvent *event)
{
    // Handles Enter in order of priority: code range, period, item pane, then the general move to
    // the next control. An unhandled key event travels on to parent widgets and passes an
    // application filter again, and the comparison with focusWidget() keeps one press from moving
    // the focus several times.
    if (event->type() == QEvent::KeyPress && app::isEnterPress(event)) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (d_.codeRange && w && (w == startRange || w == endRange) && d_.codeRange->openPicker) {
            // Enter opens the picker with the text typed so far, while the button inside the edit
            // opens it with an empty text. Returning true consumes the key, so it doesn't move the
            // focus as well.
            d_.codeRange->openPicker(this, w == startRange ? d_.codeRange->startTag : d_.codeRange->endTag,
                                     static_cast<QLineEdit *>(w)->text());
            return true;
        }
        // Here the key is consumed after the move, unlike the EveryControl case below, where the
        // control still receives it.
        if (d_.enterKeys == EnterKeys::PeriodOnly && (w == startdate || w == enddate)) {
            focusNextChild();
            return true;
        }
        // The search box and the cards move the focus themselves (search → cards → startdate).
        if (itemPane && w && (w == itemPane->edt_find || w == itemPane->cxGrid2TV1 || itemPane->cxGrid2TV1->isAncestorOf(w)))
            return QWidget::eventFilter(watched, event);
        // Every control of this window (not of a dialog it opened): on to the next, the key
        // still reaching the control.
        if (d_.enterKeys == EnterKeys::EveryControl && w && w->window() == window() && isAncestorOf(w) &&
            QApplication::activeModalWidget() == nullptr && w == QApplication::focusWidget())
            focusNextChild();
    }
    return QWidget::eventFilter(watched, event);
}

// Collects the named values for the report query and the share query. It reads widgets, so it must
// be called on the screen thread.
db::Params TReportFrame_f::queryParams() const
{
    db::Params params{{QStringLiteral("startdate"), text::dateText(startdate->date())},
                      {QStringLiteral("enddate"), text::dateText(enddate->date())}};
    for (const Criterion &c : d_.criteria) {
        // A criterion with fragments works through statement(), which changes the SQL text, so it
        // isn't sent as a parameter.
        if (!c.bound || !c.fragments.isEmpty())
            continue;
        const QComboBox *combo = criteria.at(c.name);
        const int i = combo->currentIndex();
        // The value at the chosen index is sent. With two values, index 1 sends the second; if the
        // list is empty or too short, the text shown in the combo is sent instead.
        params.emplace_back(c.name, i >= 0 && i < c.values.size() ? c.values[i] : QVariant(combo->currentText()));
    }
    if (d_.item && !d_.item->param.isEmpty()) {
        const ItemCard *card = focusedItem();
        // Without a focused card the key is sent as 0, so the named parameter is still supplied.
        params.emplace_back(d_.item->param, card ? QVariant(card->key) : QVariant(0));
    }
    addParams(params);
    if (d_.codeRange) {
        // The codes come from StartCode and EndCode and not from the edits, because
        // defaultCodeRange fills the edits with names.
        params.emplace_back(QStringLiteral("startcode"), StartCode);
        params.emplace_back(QStringLiteral("endcode"), EndCode);
    }
    return params;
}

RowRead TReportFrame_f::readRows()
{
    // The SQL and the parameters are fixed when the function object is made. The returned function
    // uses nothing but its copies and the connection it is given, so it can run away from the
    // widgets.
    return [sql = statement(d_.query), params = queryParams()](db::Database &db) {
        return db::readRows(db, sql, params);
    };
}

// ---- period totals: fragments, appended statements, the share, the print title ----

QString TReportFrame_f::statement(const QString &sql) const
{
    // Replaces a placeholder with the fragment of the current choice. For a criterion named "kind"
    // with fragments "" and " AND a = 1", index 1 turns "{kind}" into " AND a = 1".
    QString out = sql;
    for (const Criterion &c : d_.criteria) {
        if (c.fragments.isEmpty())
            continue;
        const int i = criteria.at(c.name)->currentIndex();
        // value(i) returns an empty string for an index outside the list, including -1, so the
        // placeholder disappears from the SQL instead of reaching the database.
        out.replace(QLatin1Char('{') + c.name + QLatin1Char('}'), c.fragments.value(i));
    }
    return out;
}

QString TReportFrame_f::printTitle() const
{
    // If a date change leaves the grid filled, the edits may no longer match the rows, so the
    // title uses the period of the last completed view. Before a first view, or when date changes
    // empty the grid, the edits are used.
    const bool run = !d_.dateChangeEmpties && !runStart_.isEmpty();
    const QString start = run ? runStart_ : text::dateText(startdate->date());
    const QString end = run ? runEnd_ : text::dateText(enddate->date());
    QString title =
        d_.reportTitle ? d_.reportTitle(start, end) : QStringLiteral("기간 : ") + start + QStringLiteral(" ~ ") + end;
    // Lines are added in front. The finished title has the item line on top, the chosen criterion
    // under it and the period last.
    for (const Criterion &c : d_.criteria)
        if (c.name == d_.titleCriterion)
            title = c.caption + QStringLiteral(" : ") + criteria.at(c.name)->currentText() + QLatin1Char('\n') + title;
    if (d_.item && d_.item->itemLine)
        if (const ItemCard *card = focusedItem())
            title = itemTitleLine(d_.item->kind, *card) + QLatin1Char('\n') + title;
    return title;
}

namespace {

// The grid columns made of a read by the cell rules (by name) and the share.
std::vector<grid::ReadColumn> readColumns(const grid::GridModel &m, const db::RowSet &rows,
                                          const std::vector<CellRule> &rules, const std::optional<ShareColumn> &share,
                                          double whole)
{
    // There is one entry for each grid column, in grid order. Columns that no rule names keep the
    // default entry.
    std::vector<grid::ReadColumn> columns(size_t(m.columnCount()));
    for (const CellRule &rule : rules) {
        // A rule for a field that this grid doesn't have is skipped.
        const int c = m.columnIndex(rule.field);
        if (c < 0)
            continue;
        // Source names are looked up once for the read, in the order of the rule, so make can
        // address them by position.
        std::vector<int> sources;
        for (const QString &s : rule.sources)
            sources.push_back(rows.columnIndex(s));
        // A rule without make copies its first source as it is. Without a source, the column reads
        // nothing.
        if (!rule.make) {
            columns[size_t(c)].column = sources.empty() ? -1 : sources.front();
            continue;
        }
        columns[size_t(c)].compute = [make = rule.make, sources](const db::RowSet &r, int row) {
            return make(r, row, sources);
        };
    }
    if (share) {
        if (const int c = m.columnIndex(share->field); c >= 0) {
            std::vector<int> sources;
            for (const QString &s : share->sources)
                sources.push_back(rows.columnIndex(s));
            // The share is applied after the cell rules and takes the column over. The plain
            // source is reset to -1 so that the computed value is the one left.
            columns[size_t(c)].column = -1;
            columns[size_t(c)].compute = [sources, whole](const db::RowSet &r, int row) -> QVariant {
                // A zero whole gives an empty cell, which avoids a division by zero.
                if (whole == 0)
                    return QVariant();
                // The parts are added before the division: sources of 30 and 20 with a whole of
                // 200 give 0.25. A source missing from the read is left out of the sum.
                double part = 0;
                for (int s : sources)
                    if (s >= 0)
                        part += r.real(row, s);
                return part / whole;
            };
        }
    }
    return columns;
}

} // namespace

// ---- end of period totals ----

void TReportFrame_f::ac_viewExecute()
{
    // The checks come first, then the background read, and the grid is touched last. A read that
    // fails or is cancelled leaves the rows and the remembered period alone.
    if (!itemPicked())
        return;
    // An empty function means that there is nothing to read, and the view ends without a message.
    RowRead read = readRows();
    if (!read)
        return;
    // Everything the read needs is taken here, on the screen thread.
    const QString start = text::dateText(startdate->date()), end = text::dateText(enddate->date());
    // The result travels back as one value. The shared pointers let cell functions keep the row
    // values alive after this method returns.
    struct Read {
        std::shared_ptr<db::RowSet> rows;
        std::shared_ptr<std::vector<double>> values;
        double whole = 0;
    };
    QString shareSql;
    db::Params shareParams;
    if (d_.share) {
        // The share uses the same criteria and parameters as the rows, so that the whole and the
        // parts cover the same selection.
        shareSql = statement(d_.share->query);
        shareParams = queryParams();
    }
    const auto make = d_.rowRule ? d_.rowRule->make : nullptr;
    // A width of 0 stands for no row rule, or one without outputs, and skips the block of extra
    // values.
    const std::size_t width = d_.rowRule ? std::size_t(d_.rowRule->outputs.size()) : 0;
    std::optional<Read> got;
    try {
        got = viewRead_->run<Read>([read = std::move(read), shareSql, shareParams, make, width](db::Database &db) {
            Read r;
            // ---- period totals: the whole of the share ----
            if (!shareSql.isEmpty()) {
                const db::RowSet total = db::readRows(db, shareSql, shareParams);
                // The whole is the first cell of the first row. An empty result counts as 0, which
                // leaves the share cells blank.
                r.whole = total.rowCount() > 0 && total.columnCount() > 0 ? total.real(0, 0) : 0;
            }
            r.rows = std::make_shared<db::RowSet>(read(db));
            if (width > 0) {
                // The outputs lie in one flat array, row after row, and start at zero. With a
                // width of 3, output 1 of row 2 is at 2 * 3 + 1 = 7.
                r.values = std::make_shared<std::vector<double>>(std::size_t(r.rows->rowCount()) * width);
                if (make)
                    make(db, *r.rows, *r.values);
            }
            return r;
        });
    } catch (const db::DbError &e) {
        app::showReadFailure(this, QStringLiteral("조회하지 못했습니다."), e);
        return;
    }
    if (!got)
        return; // cancelled or replaced: the rows shown stay
    readShown();
    // The period is remembered after a completed read, using the texts taken before it started, so
    // printTitle names the dates of the rows shown.
    runStart_ = start;
    runEnd_ = end;
    const grid::GridModel &m = cxGrid1TV1->model();
    // The column functions are built against the full read. applyRowRule then redirects them to
    // the kept rows, so it has to come second.
    std::vector<grid::ReadColumn> columns = readColumns(m, *got->rows, d_.cells, d_.share, got->whole);
    // ---- end of period totals ----
    int kept = -1;
    if (d_.rowRule)
        kept = applyRowRule(*got->rows, std::move(got->values), columns);
    // A count of -1 is passed when there is no row rule; otherwise it is the number of rows that
    // were kept.
    cxGrid1TV1->model().fillFrom(std::move(got->rows), std::move(columns), 0, kept);
    if (d_.collapseAfterView)
        app::CollapseToLevel(*cxGrid1TV1, int(cxGrid1TV1->grouping().size()) - 2);
}

// An empty right needs no check. A refused right arrives as a UserError, and its message is shown
// here, so callers just return on false.
bool TReportFrame_f::allowed(const QString &right)
{
    if (right.isEmpty())
        return true;
    try {
        app::CheckPermission(dm_, right);
        return true;
    } catch (const UserError &e) {
        QMessageBox::warning(this, app::applicationTitle(), e.message());
        return false;
    }
}

void TReportFrame_f::ac_printExecute()
{
    // The right is checked before the item, so a user without it sees one message and the grid
    // isn't cleared.
    if (!allowed(d_.printRight) || !itemPicked())
        return;
    app::Tmain_f *main = app::programMainWindow();
    if (!main)
        return;
    const QString reportTitle = printTitle();
    // The printer is selected from the setting before the preview opens.
    app::SelectReportPrinter(dm_.setting(QStringLiteral("ki_printer")), this);
    app::previewGrid(*main, *cxGrid1TV1, d_.title, this, reportTitle);
}

void TReportFrame_f::ac_excelscreenExecute()
{
    if (!allowed(d_.printRight))
        return;
    // This export hands over the grid itself, in contrast to ac_excelExecute, which builds its
    // sheet from database rows found by key.
    if (app::Tmain_f *main = app::programMainWindow())
        app::exportGrid(*main, *cxGrid1TV1, app::SaveTarget::xlsx(d_.title), this);
}

void TReportFrame_f::ac_excelExecute()
{
    if (!d_.importLayout || !allowed(d_.printRight))
        return;
    // Rows hidden by the filter are left out. Just the key of a row is taken from the grid, and
    // the sheet's contents are gathered through the connection.
    const std::vector<int> records = cxGrid1TV1->filteredRecords();
    std::vector<qint64> keys;
    keys.reserve(records.size());
    for (int r : records)
        keys.push_back(cxGrid1TV1->value(r, d_.rowKey).toLongLong());

    // The workbook is built in a temporary folder that is deleted when this method ends, so the
    // user's file must be a copy made before then.
    QTemporaryDir temp;
    const QString built = temp.filePath(QStringLiteral("export.xlsx"));
    ImportSheet sheet;
    try {
        // Tested inside the try block, so a missing temporary folder is reported in the same way
        // as a failed build.
        if (!temp.isValid())
            throw UserError(QStringLiteral("엑셀 파일을 만들 임시 폴더를 만들 수 없습니다: ") +
                            QDir::toNativeSeparators(QDir::tempPath()));
        {
            // The inner block ends the gauge before the workbook is written and before a message
            // or the save dialog can open.
            app::GaugeScope gauge(int(keys.size()), this);
            int done = 0;
            sheet = gatherImportSheet(dm_.FDConnection1, *d_.importLayout, keys, [&] { gauge.advance(++done); });
        }
        QString error;
        if (!writeImportSheet(sheet, built, &error))
            throw UserError(QStringLiteral("엑셀 파일을 만들지 못했습니다.\n") + error);
    } catch (const UserError &e) {
        QMessageBox::critical(this, app::applicationTitle(), e.message());
        return;
    } catch (const db::DbError &e) {
        app::showReadFailure(this, QStringLiteral("내보낼 행을 다시 읽지 못했습니다."), e);
        return;
    }

    // The path is asked for after the workbook has been built, so a failed build doesn't first
    // trouble the user for a name. An empty path means the dialog was cancelled.
    const QString path = app::runSaveDialog(app::SaveTarget::xlsx(d_.title), this);
    if (path.isEmpty())
        return;
    if (const QString why = saveCopy(built, path); !why.isEmpty()) {
        QMessageBox::critical(this, app::applicationTitle(),
                              QStringLiteral("엑셀 파일을 저장하지 못했습니다: ") + QDir::toNativeSeparators(path) +
                                  QLatin1Char('\n') + why);
        return;
    }
    // Skipped rows don't stop the export. The user is told of them once the file is saved.
    if (sheet.skipped > 0)
        QMessageBox::information(this, app::applicationTitle(), skippedRowsNotice(sheet.skipped));
    app::NoteSavedFile(path);
    app::OfferOpenSavedFile(this);
}

void TReportFrame_f::ac_GroupemptyExecute()
{
    // From the last level to the first, as the grouping is taken apart.
    QStringList g = cxGrid1TV1->grouping();
    // A grouping of A, B becomes A and then empty, with one setGrouping call for each level. An
    // empty grouping makes no call.
    while (!g.isEmpty()) {
        g.removeLast();
        cxGrid1TV1->setGrouping(g);
    }
}

void TReportFrame_f::groupBy(const SubtotalAction &action)
{
    // The old grouping is taken down fully before the new one is set, so a former level doesn't
    // remain under the new ones.
    ac_GroupemptyExecute();
    // Empty names are skipped: an action with just a second field gives one level, and one with
    // neither leaves the grid ungrouped.
    QStringList g;
    if (!action.first.isEmpty())
        g << action.first;
    if (!action.second.isEmpty())
        g << action.second;
    cxGrid1TV1->setGrouping(g);
}

void TReportFrame_f::closeWindow()
{
    // Inside an MDI area the parent is the subwindow. Closing it closes this widget too, whereas
    // closing just the widget would leave an empty frame behind.
    if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->close();
    else
        close();
}

// ---- row rule, row filter and code range ----

int TReportFrame_f::applyRowRule(const db::RowSet &rows, std::shared_ptr<std::vector<double>> values,
                                 std::vector<grid::ReadColumn> &columns)
{
    // d_.rowRule must be set; ac_viewExecute tests it before the call.
    const RowRule &rule = *d_.rowRule;
    const int width = int(rule.outputs.size());
    // The kept rows, in read order; every cell then reads its row through them.
    auto kept = std::make_shared<std::vector<int>>();
    kept->reserve(size_t(rows.rowCount()));
    // keep receives a pointer to the first of the row's output values. Without a keep function
    // every row stays, and the list is simply 0, 1, 2 and so on.
    for (int r = 0; r < rows.rowCount(); ++r)
        if (!rule.keep || rule.keep(values->data() + size_t(r) * size_t(width)))
            kept->push_back(r);
    const grid::GridModel &m = cxGrid1TV1->model();
    // A cell rule without make whose single source starts with "=" refers to an output of the row
    // rule. "=total" is looked up as "total" in rule.outputs.
    for (const CellRule &cell : d_.cells) {
        const int c = m.columnIndex(cell.field);
        if (c < 0 || cell.make || cell.sources.size() != 1 || !cell.sources.front().startsWith(QLatin1Char('=')))
            continue;
        const int output = int(rule.outputs.indexOf(cell.sources.front().mid(1)));
        // The function indexes values by row of the read. It is stored before the loop below,
        // which adds the step from shown row to read row.
        if (output >= 0)
            columns[size_t(c)] = {-1, [values, output, width](const db::RowSet &, int row) {
                                      return QVariant((*values)[size_t(row) * size_t(width) + size_t(output)]);
                                  }};
    }
    // From here on, a column function is called with a shown row and must find the read row. With
    // kept rows 0, 2 and 5, shown row 1 reads row 2.
    for (grid::ReadColumn &column : columns) {
        if (column.compute) {
            // The old function is moved into the new one's capture before the assignment, so the
            // wrapper doesn't call itself.
            column.compute = [kept, inner = std::move(column.compute)](const db::RowSet &r, int row) {
                return inner(r, (*kept)[size_t(row)]);
            };
        } else if (column.column >= 0) {
            // Plain columns become computed ones as well, since a direct read would use the shown
            // row number and pick the wrong record once rows are dropped.
            column.compute = [kept, source = column.column](const db::RowSet &r, int row) {
                const int at = (*kept)[size_t(row)];
                // A null stays an empty value and doesn't turn into 0 or empty text.
                if (r.isNull(at, source))
                    return QVariant();
                // Integers and doubles keep their number type; other types are passed on as text.
                switch (r.type(source)) {
                case db::ValueType::Integer:
                    return QVariant(r.integer(at, source));
                case db::ValueType::Double:
                    return QVariant(r.real(at, source));
                default:
                    return QVariant(r.string(at, source));
                }
            };
            // The direct source is cleared, so the column has just the computed path.
            column.column = -1;
        }
    }
    return int(kept->size());
}

void TReportFrame_f::buildCodeRange(QBoxLayout *bar)
{
    const CodeRange &range = *d_.codeRange;
    auto *box = new QGroupBox(range.caption, this);
    box->setObjectName(QStringLiteral("grp_range"));
    auto *layout = new QHBoxLayout(box);
    // Builds one end of the range. The tag tells the picker which end it was opened for, and it is
    // copied into the handler because the lambda's arguments don't last.
    const auto edit = [&](const QString &name, const QString &tag) {
        auto *e = new QLineEdit(box);
        e->setObjectName(name);
        e->setMinimumWidth(120);
        QAction *button = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        button->setObjectName(name + QStringLiteral("Button"));
        button->setText(QStringLiteral("..."));
        connect(button, &QAction::triggered, this, [this, tag] {
            if (d_.codeRange->openPicker)
                d_.codeRange->openPicker(this, tag, QString());
        });
        // The filter goes on the edit itself, so Enter opens the picker whatever enterKeys says.
        e->installEventFilter(this);
        return e;
    };
    startRange = edit(range.startEdit, range.startTag);
    endRange = edit(range.endEdit, range.endTag);
    layout->addWidget(startRange);
    layout->addWidget(new QLabel(QStringLiteral("부터"), box));
    layout->addWidget(endRange);
    bar->addWidget(box);
}

void TReportFrame_f::defaultCodeRange()
{
    const CodeRange &range = *d_.codeRange;
    // The shown window is the one the picker writes into.
    if (!range.pickClass.isEmpty())
        app::setPickWindow(range.pickClass, this);
    // Reads one end of the range: column 0 of the first row is the code and column 1 the name
    // shown. An empty result clears both, and a failed read reports the error and leaves both
    // unchanged.
    const auto end = [&](const QString &sql, QString &code, QLineEdit *name) {
        db::RowSet r;
        try {
            r = db::readRows(dm_.FDConnection1, sql, {});
        } catch (const db::DbError &e) {
            app::showReadFailure(this, QStringLiteral("조회하지 못했습니다."), e);
            return;
        }
        code = r.rowCount() > 0 ? r.string(0, 0) : QString();
        name->setText(r.rowCount() > 0 ? r.string(0, 1) : QString());
    };
    // The two ends are read separately, so a failure on one doesn't stop the other.
    end(range.lastSql, EndCode, endRange);
    end(range.firstSql, StartCode, startRange);
}

void TReportFrame_f::setFormValue(const QString &name, const QVariant &value)
{
    // Takes a value by field name and stores it for the next queryParams call. Other names are
    // ignored, and the text in the edits isn't changed here.
    if (name == u"StartCode")
        StartCode = value.toString();
    else if (name == u"EndCode")
        EndCode = value.toString();
}

// ---- end of row rule, row filter and code range ----

} // namespace kovantu::reports
