#include "grid_fixture.h"

#include "platform/grid/gridhelpers.h"
#include "platform/grid/gridtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMimeData>
#include <QPainter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace kovantu::grid;
using namespace kovantu::grid::test;

// ---- patterns and formats ----

struct PatternCase {
    const char *pattern;
    ColumnKind kind;
    QVariant raw;
    const char *shown;
    bool matches;
};

TEST(GridFilterPattern, FollowsTheFilterRowRules)
{
    const PatternCase cases[] = {
        // Text: an implied "%" at the end, so plain text means "starts with".
        {"삼성", ColumnKind::Text, {}, "삼성전자", true},
        {"전자", ColumnKind::Text, {}, "삼성전자", false},
        {"%전자", ColumnKind::Text, {}, "삼성전자", true},
        {"%전자", ColumnKind::Text, {}, "LG전자서비스", true},
        {"%kim%lee", ColumnKind::Text, {}, "Mr KIM and Lee", true},
        {"%kim%lee", ColumnKind::Text, {}, "lee and kim", false},
        {"k_m", ColumnKind::Text, {}, "kam", true},
        {"k_m", ColumnKind::Text, {}, "km", false},
        {"lg", ColumnKind::Text, {}, "LG전자", true}, // letter case does not matter
        {"%", ColumnKind::Text, {}, "anything", true},
        {"", ColumnKind::Text, {}, "", true},
        {"000", ColumnKind::Text, {}, "000123", true},
        {"123", ColumnKind::Text, {}, "000123", false},
        // Dates are text: a month prefix keeps the month.
        {"2024-01", ColumnKind::Date, {}, "2024-01-15", true},
        {"2024-01", ColumnKind::Date, {}, "2023-01-15", false},
        {"%-15", ColumnKind::Date, {}, "2023-01-15", true},
        // Numbers: a typed number means equal, thousands separators or not.
        {"1,200", ColumnKind::Number, 1200.0, "1,200", true},
        {"1200", ColumnKind::Number, 1200.0, "1,200", true},
        {"1200", ColumnKind::Number, 120.0, "120", false},
        {"-500", ColumnKind::Number, -500.0, "-500", true},
        {"12%", ColumnKind::Number, 12345.0, "12,345", true}, // a wildcard matches the shown text
        {"1200", ColumnKind::Number, QVariant(), "0", false},
        // Ticks.
        {"1", ColumnKind::Tick, true, "", true},
        {"1", ColumnKind::Tick, false, "", false},
        {"0", ColumnKind::Tick, false, "", true},
    };
    for (const PatternCase &c : cases) {
        const FilterPattern p(QString::fromUtf8(c.pattern), c.kind);
        EXPECT_EQ(p.matches(c.raw, QString::fromUtf8(c.shown)), c.matches)
            << "pattern '" << c.pattern << "' on '" << c.shown << "'";
    }
}

TEST(GridFilterPattern, LikeMatchBacktracks)
{
    EXPECT_TRUE(likeMatch("aaab", "%ab"));
    EXPECT_TRUE(likeMatch("abcabd", "%ab_"));
    EXPECT_FALSE(likeMatch("abcabd", "%abe%"));
    EXPECT_TRUE(likeMatch("", "%"));
    EXPECT_FALSE(likeMatch("", "_"));
}

TEST(GridDisplayFormat, FormatsLikeTheWindowsWriteThem)
{
    const std::pair<std::pair<const char *, double>, const char *> cases[] = {
        {{"Count=#,##0", 12345}, "Count=12,345"},
        {{"Count = #,##0", 0}, "Count = 0"},
        {{"#,##0", -1234.5}, "-1,235"},
        {{"#,##0.00", 1.5}, "1.50"},
        {{"#,##0.000", 1234.5678}, "1,234.568"},
        {{"#,##0 명", 3}, "3 명"},
        {{"0", 1234}, "1234"},
        {{"#,##0.0#", 1.256}, "1.26"},
        {{"#,##0.0#", 1.2}, "1.2"},
        {{"합계", 5}, "합계"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(formatDisplay(QString::fromUtf8(in.first), in.second), QString::fromUtf8(out)) << in.first;
}

// ---- filter, footer ----

TEST(Grid, FilterRowFiltersAndTheFooterFollows)
{
    auto g = customerGrid();
    g->setFooterVisible(true);
    g->setFilterRowVisible(true);
    g->show();
    EXPECT_EQ(g->footerText("cu_nick"), "Count=6");
    EXPECT_EQ(g->footerText("cu_nowwon"), "3,550");

    // Typed into the filter row's editor of 거래처명: "%전자" holds every name containing it.
    auto *edit = g->findChild<QLineEdit *>("filter_cu_nick");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    for (const QChar ch : QString("%전자")) // typed key by key, Hangul included
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    EXPECT_EQ(codesInOrder(*g), QStringList({"000123", "B003", "D006"}));
    EXPECT_EQ(g->footerText("cu_nick"), "Count=3");
    EXPECT_EQ(g->footerText("cu_nowwon"), "550");

    // A second condition on another column narrows further; plain text is "starts with".
    g->setFilterText("cu_code", "b");
    EXPECT_EQ(codesInOrder(*g), QStringList({"B003"}));
    EXPECT_EQ(g->footerText("cu_nowwon"), "-500");
    auto *codeEdit = g->findChild<QLineEdit *>("filter_cu_code");
    EXPECT_EQ(codeEdit->text(), "b"); // the editor shows a condition set by code

    g->clearFilter();
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(g->filteredRecords().size(), 6u);
    EXPECT_EQ(g->footerText("cu_nowwon"), "3,550");

    // A window's own test combines with the patterns.
    g->setRecordFilter([](const GridModel &m, int r) { return m.value(r, "cu_nowwon").toDouble() >= 700; });
    EXPECT_EQ(codesInOrder(*g), QStringList({"000123", "A002", "C005"}));
    EXPECT_EQ(g->footerText("cu_nowwon"), "3,700");
}

TEST(Grid, FooterSummaryKinds)
{
    auto cols = customerColumns(false);
    cols[4].footer = {SummaryKind::Average, {}};
    cols[4].numberFormat = kovantu::text::NumberFormat::format_2;
    cols[1].footer = {SummaryKind::Min, {}}; // text column: no number, nothing shown
    Grid g(cols);
    g.setRows(customerRows());
    EXPECT_EQ(g.footerText("cu_nowwon"), QString("591.67")); // 3550 / 6 with the column's format
    EXPECT_EQ(g.footerText("cu_code"), QString());
    g.model().updateColumn(4, [](GridColumn &c) { c.footer = {SummaryKind::Max, "최대 #,##0"}; });
    EXPECT_EQ(g.footerText("cu_nowwon"), QString("최대 2,000"));
    g.model().updateColumn(4, [](GridColumn &c) { c.footer = {SummaryKind::Min, {}}; });
    EXPECT_EQ(g.footerText("cu_nowwon"), QString("-500.00"));
    g.setFilterText("cu_code", "zzz");
    EXPECT_EQ(g.footerText("cu_nowwon"), QString()); // no rows: no minimum
    EXPECT_EQ(g.footerText("cu_nick"), QString("Count=0"));
}

// ---- sort ----

TEST(Grid, HeaderClicksSortAndAddKeys)
{
    auto g = customerGrid();
    g->show();
    clickCaption(*g, "cu_nowwon");
    EXPECT_EQ(codesInOrder(*g), QStringList({"B003", "D006", "C004", "C005", "000123", "A002"}));
    clickCaption(*g, "cu_nowwon");
    EXPECT_EQ(codesInOrder(*g), QStringList({"A002", "000123", "C005", "C004", "D006", "B003"}));
    ASSERT_EQ(g->sort().size(), 1u);
    EXPECT_EQ(g->sort()[0].order, Qt::DescendingOrder);

    // Another column alone, then a second key with Shift.
    clickCaption(*g, "da_name");
    clickCaption(*g, "cu_code", Qt::ShiftModifier);
    EXPECT_EQ(g->sort(), (std::vector<SortKey>{{"da_name", Qt::AscendingOrder}, {"cu_code", Qt::AscendingOrder}}));
    EXPECT_EQ(codesInOrder(*g), QStringList({"000123", "A002", "C005", "D006", "B003", "C004"}));
    clickCaption(*g, "cu_code", Qt::ShiftModifier);
    EXPECT_EQ(codesInOrder(*g), QStringList({"C005", "A002", "000123", "D006", "C004", "B003"}));
    // Ctrl takes a column out of the sort.
    clickCaption(*g, "da_name", Qt::ControlModifier);
    EXPECT_EQ(g->sort(), (std::vector<SortKey>{{"cu_code", Qt::DescendingOrder}}));

    // Sorting does not change the records' own indexes.
    EXPECT_EQ(g->value(0, "cu_code").toString(), "000123");
}

TEST(Grid, LetterCaseVariantsFormGroupsOfTheirOwn)
{
    // Same text in different letter case must still form one run (groups rely on it).
    std::vector<GridColumn> cols(1);
    cols[0].field = "t";
    Grid g(cols);
    g.setRows({{"b"}, {"B"}, {"a"}, {"b"}, {"A"}});
    g.setGrouping({"t"});
    std::vector<QString> groups;
    for (const DisplayedRow &r : g.displayedRows())
        groups.push_back(r.groupValue.toString());
    EXPECT_EQ(groups, (std::vector<QString>{"A", "a", "B", "b"}));
}

// ---- grouping ----

TEST(Grid, TwoGroupingsAndCollapseToLevel)
{
    auto g = customerGrid();
    g->setGroupCountFormat("Count=#,##0");
    g->show();
    g->setGrouping({"da_name", "kind"});
    EXPECT_FALSE(g->isColumnShown("da_name")); // grouped columns leave the header
    EXPECT_TRUE(g->isColumnVisible("da_name"));

    // The report windows' rule: number of groupings minus 2.
    CollapseToLevel(*g, int(g->grouping().size()) - 2);
    const auto rows = g->displayedRows();
    QStringList shown;
    for (const DisplayedRow &r : rows) {
        ASSERT_NE(r.kind, RowKind::Data);
        shown << QString("%1%2%3").arg(r.level).arg(r.expanded ? "+" : "-").arg(r.groupValue.toString());
    }
    EXPECT_EQ(shown, QStringList({"0+김철수", "1-매입처", "1-매출처", "0+박민수", "1-매입처", "0+이영희", "1-매출처",
                                  "1-혼합처"}));
    EXPECT_EQ(rows[0].groupText, "담당사원 : 김철수 (Count=3)");
    EXPECT_EQ(rows[2].count, 2);
    // Group summaries: the count under 거래처명 and the balance sum.
    const int won = g->columnIndex("cu_nowwon");
    EXPECT_EQ(rows[0].summaries[won], "3,700");
    EXPECT_EQ(rows[5].summaries[won], "-200");
    EXPECT_EQ(rows[6].summaries[g->columnIndex("cu_nick")], "Count=1");

    // Level 1 opens both levels; -1 closes all.
    CollapseToLevel(*g, 1);
    int data = 0;
    for (const DisplayedRow &r : g->displayedRows())
        data += r.kind == RowKind::Data;
    EXPECT_EQ(data, 6);
    CollapseToLevel(*g, -1);
    EXPECT_EQ(g->displayedRows().size(), 3u);

    // A click on a group's box opens it.
    const QModelIndex first = g->viewModel().index(0, 0);
    const QRect row = g->view()->visualRect(first);
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, QPoint(g->header()->sectionViewportPosition(0) + 8, row.center().y()));
    EXPECT_TRUE(g->isGroupExpanded(first));
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, QPoint(g->header()->sectionViewportPosition(0) + 8, row.center().y()));
    EXPECT_FALSE(g->isGroupExpanded(first));

    // The records of collapsed groups still count as filtered, in group order.
    EXPECT_EQ(codesInOrder(*g), QStringList({"A002", "000123", "C005", "D006", "B003", "C004"}));

    g->clearGrouping();
    EXPECT_TRUE(g->isColumnShown("da_name"));
    EXPECT_EQ(g->displayedRows().size(), 6u);
}

TEST(Grid, GroupStateSurvivesAFilterAndUnlinkedColumnsShowNoSums)
{
    auto cols = customerColumns(false);
    cols[8].groupLinked = false; // cu_date
    Grid g(cols);
    g.setRows(customerRows());
    g.show();
    g.setGrouping({"da_name"});
    g.collapseAll();
    g.focusRecord(2); // B003 of 이영희: its group opens
    EXPECT_EQ(g.currentRecord(), 2);
    auto rows = g.displayedRows();
    ASSERT_EQ(rows.size(), 5u); // 3 groups + the 2 records of 이영희
    EXPECT_TRUE(rows[2].expanded);

    g.setFilterText("cu_nick", "%자");
    rows = g.displayedRows();
    // 김철수 (삼성전자), 박민수 (전자랜드), 이영희 open with LG전자 and 현대자동차.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_FALSE(rows[0].expanded);
    EXPECT_TRUE(rows[2].expanded);
    EXPECT_EQ(g.currentRecord(), 2); // the focused record stays focused

    g.setGrouping({"cu_date"});
    for (const DisplayedRow &r : g.displayedRows()) {
        if (r.kind == RowKind::Group) {
            for (const QString &s : r.summaries)
                EXPECT_TRUE(s.isEmpty());
        }
    }
}

TEST(Grid, GroupFootersCloseExpandedGroups)
{
    auto g = customerGrid();
    g->setGroupFootersVisible(true);
    g->show();
    g->setGrouping({"kind"});
    g->expandAll();
    const auto rows = g->displayedRows();
    // 매입처: group, 2 records, footer; 매출처: group, 3, footer; 혼합처: group, 1, footer.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[3].kind, RowKind::GroupFooter);
    EXPECT_EQ(rows[3].summaries[g->columnIndex("cu_nowwon")], "2,050");
    EXPECT_EQ(rows[11].kind, RowKind::GroupFooter);
}

// ---- ticks, edits, read-only ----

TEST(Grid, TickColumnsAndTheHeaderTick)
{
    std::vector<GridColumn> cols(2);
    cols[0].field = "CHOICE";
    cols[0].kind = ColumnKind::Tick;
    cols[0].editable = true;
    cols[0].headerTick = true;
    cols[1].field = "name";
    Grid g(cols);
    g.setRows({{false, "kim"}, {false, "lee"}, {false, "kang"}});
    g.show();
    QSignalSpy edited(&g, &Grid::valueEdited);

    // A click on a tick box.
    const QModelIndex cell = g.viewModel().indexOfRecord(1, GridViewModel::viewColumn(0));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.view()->visualRect(cell).center());
    EXPECT_EQ(g.tickedRecords("CHOICE"), std::vector<int>({1}));
    EXPECT_EQ(edited.count(), 1);

    // The header tick ticks the filtered rows only, and its second click clears them.
    g.setFilterText("name", "k");
    clickCaption(g, "CHOICE");
    EXPECT_EQ(g.tickedRecords("CHOICE"), std::vector<int>({0, 1, 2}));
    g.setFilterText("name", "ka");
    clickCaption(g, "CHOICE");
    EXPECT_EQ(g.tickedRecords("CHOICE"), std::vector<int>({0, 1}));
    EXPECT_EQ(g.tickedRecords("CHOICE", true), std::vector<int>());

    // The tick filter: "1" the ticked ones.
    g.setFilterText("name", "");
    g.setFilterRowVisible(true);
    auto *box = g.findChild<QCheckBox *>("filter_CHOICE");
    ASSERT_NE(box, nullptr);
    box->setCheckState(Qt::Checked);
    EXPECT_EQ(g.filteredRecords(), std::vector<int>({0, 1}));
    box->setCheckState(Qt::PartiallyChecked);

    // Read-only grids take no clicks.
    QWidget window;
    g.setParent(&window);
    SetGridsReadOnly(&window);
    EXPECT_TRUE(g.isReadOnly());
    const QModelIndex last = g.viewModel().indexOfRecord(2, GridViewModel::viewColumn(0));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.view()->visualRect(last).center());
    EXPECT_FALSE(g.model().isTicked(2, "CHOICE"));
    g.setParent(nullptr); // the grid lives on the stack, not in the window
}

// The toggling header tick: a kept state flipped per click, the first click clearing, that
// sets hidden rows too and outlives a reload.
TEST(Grid, TogglingHeaderTickKeepsItsStateAcrossLoads)
{
    std::vector<GridColumn> cols(2);
    cols[0].field = "CHOICE";
    cols[0].kind = ColumnKind::Tick;
    cols[0].editable = true;
    cols[0].headerTick = true;
    cols[0].headerTickToggle = true;
    cols[1].field = "name";
    Grid g(cols);
    g.setRows({{true, "kim"}, {false, "lee"}, {true, "kang"}});
    g.show();
    QSignalSpy toggled(&g, &Grid::headerTickToggled);
    EXPECT_TRUE(g.headerTickState("CHOICE"));

    g.setFilterText("name", "ka");
    clickCaption(g, "CHOICE");
    EXPECT_EQ(g.tickedRecords("CHOICE"), std::vector<int>());
    EXPECT_FALSE(g.headerTickState("choice"));
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled.at(0).at(1).toBool());

    g.setRows({{false, "park"}, {false, "choi"}});
    EXPECT_FALSE(g.headerTickState("CHOICE"));
    clickCaption(g, "CHOICE");
    EXPECT_EQ(g.tickedRecords("CHOICE"), std::vector<int>({0, 1}));
    EXPECT_TRUE(g.headerTickState("CHOICE"));
}

// A cell editor opened from the keyboard (F2, after the arrows too) has its text selected, so what
// is typed replaces it.
TEST(Grid, CellEditorsOpenedFromTheKeyboardSelectTheirText)
{
    std::vector<GridColumn> cols(2);
    cols[0].field = "name";
    cols[1].field = "won";
    cols[1].kind = ColumnKind::Number;
    cols[1].editable = true;
    Grid g(cols);
    g.setRows({{"kim", 1500.0}, {"lee", 2500.0}});
    g.resize(400, 200);
    g.show();
    g.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g));
    QTreeView *view = g.view();
    view->setFocus();
    view->setCurrentIndex(g.viewModel().indexOfRecord(0, GridViewModel::viewColumn(1)));
    const auto editor = [&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
    for (int record : {0, 1}) {
        if (record > 0)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_F2);
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->selectedText(), editor()->text());
        QTest::keyClicks(editor(), "700");
        QTest::keyClick(editor(), Qt::Key_Return);
        QApplication::processEvents(); // the delegate commits on Enter by a queued call
        EXPECT_EQ(g.value(record, "won").toDouble(), 700);
    }
}

TEST(Grid, RowStylesByRuleAndHiddenKeys)
{
    auto g = customerGrid();
    g->model().setRowStyle([](const GridModel &m, int r) {
        const QString kind = m.value(r, "kind").toString();
        if (kind == "매입처")
            return CellStyle{QColor(242, 242, 242), {}, false};
        if (kind == "혼합처")
            return CellStyle{QColor(255, 255, 225), {}, false};
        return CellStyle{};
    });
    g->model().setCellStyle([](const GridModel &m, int r, int c) {
        if (m.column(c).field == "cu_nowwon" && m.value(r, c).toDouble() < 0)
            return CellStyle{{}, Qt::red, false};
        return CellStyle{};
    });
    const GridViewModel &vm = g->viewModel();
    const QModelIndex a002 = vm.indexOfRecord(1, GridViewModel::viewColumn(1));
    EXPECT_EQ(a002.data(Qt::BackgroundRole).value<QColor>(), QColor(242, 242, 242));
    const QModelIndex lgWon = vm.indexOfRecord(2, GridViewModel::viewColumn(g->columnIndex("cu_nowwon")));
    EXPECT_EQ(lgWon.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(lgWon.data(Qt::DisplayRole).toString(), "-500");
    EXPECT_FALSE(lgWon.siblingAtColumn(GridViewModel::viewColumn(1)).data(Qt::ForegroundRole).isValid());

    // The hidden key is never shown, not even by "show everything".
    g->showAllColumns();
    EXPECT_FALSE(g->isColumnShown("cu_no"));
    g->setColumnVisible("cu_no", true);
    EXPECT_FALSE(g->isColumnShown("cu_no"));
    EXPECT_EQ(g->value(g->model().findRecord("cu_no", 4), "cu_code").toString(), "C004");
}

TEST(Grid, AppendedRecordIsFocusedInsideItsGroup)
{
    auto g = customerGrid();
    g->show();
    g->setGrouping({"da_name"});
    g->collapseAll();
    const int r = g->model().appendRecord({7, "E007", "새거래처", "", 0.0, "매출처", "박민수", "", "2024-04-01"});
    g->focusRecord(r);
    EXPECT_EQ(g->currentRecord(), r);
    int shownData = 0;
    for (const DisplayedRow &d : g->displayedRows())
        shownData += d.kind == RowKind::Data;
    EXPECT_EQ(shownData, 2); // the group of 박민수 opened: D006 and E007
    g->model().removeRecord(r);
    EXPECT_EQ(g->recordCount(), 6);
}

TEST(Grid, AHeaderDroppedIntoTheBoxGroupsAtThatPlace)
{
    auto g = customerGrid();
    g->setGroupByBoxVisible(true);
    g->show();
    auto *box = g->findChild<QWidget *>("groupByBox");
    ASSERT_NE(box, nullptr);
    auto drop = [&](const QString &field, QPoint at) {
        QMimeData mime;
        mime.setData(kFieldMime, (QString::number(quintptr(g.get())) + "\n" + field).toUtf8());
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(box, &enter);
        QDropEvent dropped(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(box, &dropped);
        return dropped.isAccepted();
    };
    EXPECT_TRUE(drop("kind", QPoint(20, 10)));
    EXPECT_EQ(g->grouping(), QStringList({"kind"}));
    // Dropped left of the first chip: it becomes the outer grouping.
    EXPECT_TRUE(drop("da_name", QPoint(2, 10)));
    EXPECT_EQ(g->grouping(), QStringList({"da_name", "kind"}));
    // Another grid's header is not taken.
    QMimeData foreign;
    foreign.setData(kFieldMime, QByteArray("12345\ncu_code"));
    QDropEvent other(QPointF(300, 10), Qt::MoveAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(box, &other);
    EXPECT_EQ(g->grouping().size(), 2);
}

TEST(Grid, BandsKeepTheirColumnsTogether)
{
    auto g = customerGrid(true);
    g->show();
    QHeaderView *h = g->header();
    auto visual = [&](const char *field) { return h->visualIndex(GridViewModel::viewColumn(g->columnIndex(field))); };
    const QStringList before = g->columnOrder();
    // 전화번호1 (band 연락처) dropped between 구분 and 담당사원 (band 관리) would split 관리: undone.
    h->moveSection(visual("cu_tel1"), visual("da_name"));
    EXPECT_EQ(g->columnOrder(), before);
    // Inside its own band a column moves freely.
    h->moveSection(visual("cu_date"), visual("kind"));
    EXPECT_EQ(visual("cu_date") + 1, visual("kind"));
    // The band header shows one run per band.
    const auto runs = g->bandHeader()->bandRuns();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[3].band, 3);
}

TEST(Grid, TheCellCursorPassesOverColumnsItMayNotEnter)
{
    auto columns = customerColumns(false);
    for (GridColumn &c : columns)
        c.focusable = c.field != "cu_code" && c.field != "cu_tel1";
    Grid g(columns);
    g.setRows(customerRows());
    g.resize(900, 400);
    g.show();
    // Arrow keys move between cells only when cells are selected one by one.
    g.view()->setSelectionBehavior(QAbstractItemView::SelectItems);
    // cu_no (hidden), cu_code (not), cu_nick, cu_tel1 (not), cu_nowwon, ...
    g.focusRecord(0);
    EXPECT_EQ(g.currentField(), "cu_nick");
    QTest::keyClick(g.view(), Qt::Key_Right);
    EXPECT_EQ(g.currentField(), "cu_nowwon");
    QTest::keyClick(g.view(), Qt::Key_Left);
    EXPECT_EQ(g.currentField(), "cu_nick");
    QTest::keyClick(g.view(), Qt::Key_Left); // nothing to its left it may enter
    EXPECT_EQ(g.currentField(), "cu_nick");
    EXPECT_TRUE(g.focusNextCell());
    EXPECT_EQ(g.currentField(), "cu_nowwon");
    QTest::keyClick(g.view(), Qt::Key_Down);
    EXPECT_EQ(g.currentRecord(), 1);
    EXPECT_EQ(g.currentField(), "cu_nowwon");

    // A click on such a column focuses the row and keeps the cursor's column.
    const QModelIndex tel = g.viewModel().indexOfRecord(3, GridViewModel::viewColumn(g.columnIndex("cu_tel1")));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.view()->visualRect(tel).center());
    EXPECT_EQ(g.currentRecord(), 3);
    EXPECT_EQ(g.currentField(), "cu_nowwon");

    // The row's last column ends the walk; the cursor stays there.
    int steps = 0;
    while (g.focusNextCell())
        ++steps;
    EXPECT_EQ(steps, 4); // kind, da_name, cu_saupcode, cu_date
    EXPECT_EQ(g.currentField(), "cu_date");
}

TEST(Grid, AListEditorWithStoredValuesKeepsEqualTextsApart)
{
    std::vector<GridColumn> cols(2);
    cols[0].field = "level";
    cols[0].editable = true;
    cols[0].items = {"일반", "일반", "", ""};
    cols[0].itemValues = {"A", "B", "C", "D"};
    cols[0].displayText = [](const QVariant &v) {
        return v.toString() == "A" || v.toString() == "B" ? QStringLiteral("일반") : QString();
    };
    cols[1].field = "kind";
    cols[1].editable = true;
    cols[1].items = {"매출처", "매입처"};
    Grid g(cols);
    g.setRows({{"B", "매입처"}, {"X", "?"}});
    QAbstractItemDelegate *delegate = g.view()->itemDelegate();
    // Opens the cell's list, returns the item it starts on, then chooses and commits another.
    auto choose = [&](int record, int column, int item) {
        const QModelIndex i = g.viewModel().indexOfRecord(record, GridViewModel::viewColumn(column));
        std::unique_ptr<QWidget> editor(delegate->createEditor(g.view()->viewport(), QStyleOptionViewItem(), i));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        if (!combo)
            return -2;
        delegate->setEditorData(combo, i);
        const int start = combo->currentIndex();
        combo->setCurrentIndex(item);
        delegate->setModelData(combo, g.view()->model(), i);
        return start;
    };
    EXPECT_EQ(choose(0, 0, 0), 1); // B, not the first 일반
    EXPECT_EQ(g.value(0, "level").toString(), "A");
    EXPECT_EQ(choose(0, 0, 3), 0);
    EXPECT_EQ(g.value(0, "level").toString(), "D"); // an empty text still stores its own value
    EXPECT_EQ(choose(1, 0, 1), 0);                  // a value outside the list starts on the first
    EXPECT_EQ(g.value(1, "level").toString(), "B");
    // Without stored values the text is the value.
    EXPECT_EQ(choose(0, 1, 0), 1);
    EXPECT_EQ(g.value(0, "kind").toString(), "매출처");
    EXPECT_EQ(choose(1, 1, 1), 0);
    EXPECT_EQ(g.value(1, "kind").toString(), "매입처");
}

// ---- row height ----

namespace {

// The rows of an image (within `area`) holding ink: pixels clearly darker than the grid's lines.
std::pair<int, int> inkRows(const QImage &image, const QRect &area)
{
    int top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return {top, bottom};
}

} // namespace

TEST(Grid, RowsTakeTheFontsLineSpacingAndCutNoDescender)
{
    // The second case changes the font of a grid already shown.
    for (const int pixels : {12, 22}) {
        SCOPED_TRACE(pixels);
        auto g = customerGrid();
        std::vector<Record> rows = customerRows();
        rows[1][2] = QStringLiteral("gjp_");
        g->setRows(rows);
        QFont font = QApplication::font();
        font.setPixelSize(pixels == 12 ? 12 : 11);
        g->setFont(font);
        g->show();
        QApplication::processEvents();
        if (pixels != 12) {
            font.setPixelSize(pixels);
            g->setFont(font);
            QApplication::processEvents();
        }
        const QFontMetrics metrics(g->view()->font());
        ASSERT_EQ(g->view()->font().pixelSize(), pixels);

        const QRect cell = g->view()->visualRect(g->viewModel().indexOfRecord(1, GridViewModel::viewColumn(g->columnIndex("cu_nick"))));
        EXPECT_GE(cell.height(), metrics.lineSpacing());

        // The text's ink in the row reaches as far down as the same text painted with room to spare.
        QImage reference(200, 3 * metrics.lineSpacing(), QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            QPainter p(&reference);
            p.setFont(g->view()->font());
            p.setPen(Qt::black);
            p.drawText(QPoint(4, metrics.lineSpacing() + metrics.ascent()), QStringLiteral("gjp_"));
        }
        const auto [refTop, refBottom] = inkRows(reference, reference.rect());
        ASSERT_GE(refTop, 0);
        const QImage shot = g->view()->viewport()->grab().toImage();
        const auto [top, bottom] = inkRows(shot, cell.adjusted(1, 0, -2, -1));
        ASSERT_GE(top, 0) << "the text is not painted";
        EXPECT_EQ(bottom - top, refBottom - refTop) << "rows " << top << ".." << bottom << " of " << cell.top() << ".."
                                                    << cell.bottom();
        EXPECT_LT(bottom, cell.bottom()) << "the ink touches the row's end";
        if (pixels == 22) {
            EXPECT_TRUE(shot.save(QDir(KOVANTU_SCREENSHOT_DIR).filePath("grid_rows_large_font.png")));
        }
    }
}

// A fitted amount column follows the widest text it shows: narrow for small figures, whole for
// 13 digits and no wider, a footer sum past 13 digits whole too, never below its caption (or
// the caption of a band over it alone); a column that is not fitted keeps its width.
TEST(Grid, FittedColumnsFollowTheirWidestText)
{
    GridColumn amount;
    amount.field = "amount";
    amount.caption = "금액";
    amount.kind = ColumnKind::Number;
    amount.fitToValues = true;
    amount.footer = {SummaryKind::Sum};
    amount.band = 0;
    GridColumn fixed = amount;
    fixed.field = "fixed";
    fixed.fitToValues = false;
    fixed.width = 77;
    fixed.band = 1;
    Grid g({amount, fixed}, {GridBand("매출수량"), GridBand("고정")});
    g.setFooterVisible(true);
    g.resize(900, 300);
    g.show();
    const QFontMetrics fm(g.view()->font());
    const int cap = amountColumnWidth(g.view()->font());
    struct Case {
        std::vector<double> values;
        const char *widestCell;
        const char *footer;
    };
    const Case cases[] = {
        {{7}, "7", "7"},
        {{1234567, -5}, "1,234,567", "1,234,562"},
        {{9999999999999.0}, "9,999,999,999,999", "9,999,999,999,999"},
        {{9999999999999.0, 9999999999999.0}, "9,999,999,999,999", "19,999,999,999,998"},
        {{999.5, -99.4}, "1,000", "900"},
        {[] {
             // The widest cell is the one negative, the footer small.
             std::vector<double> v(1235, 1000.0);
             v.push_back(-1234567);
             return v;
         }(),
         "-1,234,567", "433"},
    };
    const int bandCaption = QFontMetrics(g.header()->font()).horizontalAdvance("매출수량");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.widestCell);
        std::vector<Record> rows;
        for (double v : c.values)
            rows.push_back({v, v});
        g.setRows(rows);
        QApplication::processEvents();
        ASSERT_EQ(g.footerText("amount"), c.footer);
        const int width = g.columnWidth("amount");
        EXPECT_LE(fm.horizontalAdvance(c.widestCell) + 6, width);
        EXPECT_LE(fm.horizontalAdvance(c.footer) + 12, width);
        EXPECT_GE(width, bandCaption);
        const int sumOrCell = std::max(fm.horizontalAdvance(c.widestCell), fm.horizontalAdvance(c.footer));
        EXPECT_LE(width, std::max({sumOrCell, bandCaption}) + 16) << "no room spent on digits never shown";
        if (QString(c.footer).size() <= 17) {
            EXPECT_LE(width, cap);
        }
        EXPECT_EQ(g.header()->sectionSize(GridViewModel::viewColumn(0)), width);
        EXPECT_EQ(g.columnWidth("fixed"), 77);
    }
}
