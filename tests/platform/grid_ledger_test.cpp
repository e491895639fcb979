// The grid's parts the deal ledgers need: bands fixed on the left, image cells, the find panel,
// and sorting and filtering switched off and on.

#include "grid_fixture.h"

#include "platform/grid/gridexport.h"
#include "platform/grid/gridhelpers.h"
#include "support/screenshots.h"
#include "support/zipentry.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::grid;
using namespace kovantu::grid::test;

namespace {

// A deal list: the issued marks and the date fixed on the left, then wide columns.
std::unique_ptr<Grid> dealGrid()
{
    std::vector<GridColumn> c;
    auto add = [&](QString field, QString caption, ColumnKind kind, int band, int width) {
        GridColumn col;
        col.field = field;
        col.caption = caption;
        col.kind = kind;
        col.band = band;
        col.width = width;
        c.push_back(col);
        return &c.back();
    };
    add("myung", "거래명세서", ColumnKind::Image, 0, 70)->images = issuedImages(false);
    add("tax", "세금계산서", ColumnKind::Image, 0, 70)->images = issuedImages(true);
    add("date", "거래일자", ColumnKind::Date, 1, 80);
    add("jukyo", "적요", ColumnKind::Text, 2, 160);
    add("ipchul", "거래액", ColumnKind::Number, 3, 120);
    add("memo", "메모", ColumnKind::Text, 4, 260);
    add("insid", "아이디", ColumnKind::Text, 5, 200);
    add("no", "번호", ColumnKind::Number, 6, 60)->hiddenKey = true;
    std::vector<GridBand> bands{{"발급", true, {}, true}, {"거래일자", true, {}, true}, {"적요"}, {"거래"},
                                {"메모"}, {"입력아이디"}, {"숨김", false}};
    auto g = std::make_unique<Grid>(std::move(c), std::move(bands));
    g->setRows({
        {true, false, "2024-03-01", "O'Hara%_ 상사 외 1", 30000.0, "월말 정산", "boss", 1},
        {false, true, "2024-03-02", "O'Hara 상사", 12000.0, "100% 현금", "boss", 2},
        {false, false, "2024-03-03", "abc_def", 5000.0, "", "kim", 3},
        {true, true, "2024-03-04", "abcXdef", 7000.0, "메모", "lee", 4},
    });
    g->resize(520, 260);
    return g;
}

QStringList datesShown(const Grid &g)
{
    QStringList out;
    for (int r : g.filteredRecords())
        out << g.value(r, "date").toString();
    return out;
}

// The share of pixels of the colour (within a tolerance) in the rectangle.
int pixelsNear(const QImage &image, const QRect &rect, const QColor &color)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - color.red()) < 40 && std::abs(p.green() - color.green()) < 40
                && std::abs(p.blue() - color.blue()) < 40)
                ++n;
        }
    return n;
}

} // namespace

TEST(GridFixedBands, StayAtTheLeftWhenTheOthersScroll)
{
    auto g = dealGrid();
    g->show();
    QApplication::processEvents();
    QTreeView *fixed = g->fixedView();
    ASSERT_NE(fixed, nullptr);
    ASSERT_TRUE(fixed->isVisible());
    EXPECT_EQ(g->fixedWidth(), 70 + 70 + 80);
    EXPECT_EQ(fixed->geometry().left(), 0);

    QScrollBar *bar = g->view()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 300) << "the fixture must be wider than the grid";
    bar->setValue(bar->maximum());
    QApplication::processEvents();

    // The main view's own date cell has scrolled out; at its place the fixed view shows it.
    const int dateLogical = GridViewModel::viewColumn(g->columnIndex("date"));
    EXPECT_LT(g->header()->sectionViewportPosition(dateLogical), 0);
    const QRect row = g->view()->visualRect(g->viewModel().indexOfRecord(1, dateLogical));
    const QPoint at(150, g->header()->height() + row.center().y());
    QWidget *hit = g->view()->childAt(at);
    ASSERT_EQ(hit, fixed->viewport());
    const QModelIndex i = fixed->indexAt(fixed->viewport()->mapFrom(g->view(), at));
    EXPECT_EQ(i.column(), dateLogical);
    EXPECT_EQ(g->viewModel().sourceRow(i), 1);
    EXPECT_EQ(fixed->geometry().left(), 0);
    g->grab().save(kovantu::test::screenshotPath("grid_fixed_scrolled.png"));

    // A click in the fixed part is a click on the record, focus shared with the main view.
    QSignalSpy clicked(g.get(), &Grid::recordClicked);
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, fixed->viewport()->mapFrom(g->view(), at));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
    EXPECT_EQ(g->currentRecord(), 1);

    // Neither a move nor a layout file takes a column in front of the fixed ones.
    const QStringList designed = g->columnOrder();
    g->header()->moveSection(g->header()->visualIndex(GridViewModel::viewColumn(g->columnIndex("memo"))), 1);
    EXPECT_EQ(g->columnOrder(), designed);
    g->setColumnOrder({"memo", "jukyo", "ipchul", "insid", "date", "tax", "myung"});
    EXPECT_EQ(g->columnOrder().mid(0, 3), (QStringList{"tax", "myung", "date"})); // their own order kept
    EXPECT_EQ(g->columnOrder().mid(3, 4), (QStringList{"memo", "jukyo", "ipchul", "insid"}));

    // A hidden fixed band narrows the fixed part.
    g->setBandVisible(0, false);
    QApplication::processEvents();
    EXPECT_EQ(g->fixedWidth(), 80);
}

TEST(GridImageCell, PaintsItsPictureAndExportsFiltersAndFindsItsWord)
{
    auto g = dealGrid();
    const int myung = g->columnIndex("myung");
    EXPECT_EQ(g->model().displayText(0, myung), QStringLiteral("발급"));
    EXPECT_EQ(g->model().displayText(1, myung), QStringLiteral("안함"));
    EXPECT_EQ(g->model().displayText(1, g->columnIndex("tax")), QStringLiteral("발급"));

    g->show();
    QApplication::processEvents();
    const QImage shot = g->grab().toImage();
    shot.save(kovantu::test::screenshotPath("grid_fixed_image_cells.png"));
    const QImage viewport = g->fixedView()->viewport()->grab().toImage();
    const int logical = GridViewModel::viewColumn(myung);
    auto cell = [&](int record) {
        return g->fixedView()->visualRect(g->viewModel().indexOfRecord(record, logical));
    };
    const QColor statementBlue(0x2F, 0x6F, 0xD0);
    EXPECT_GT(pixelsNear(viewport, cell(0), statementBlue), 30) << "issued mark missing";
    EXPECT_EQ(pixelsNear(viewport, cell(1), statementBlue), 0) << "an unissued row shows the issued mark";

    // The word where text is needed: the filter and the export.
    g->setFilterText("myung", QStringLiteral("발급"));
    EXPECT_EQ(datesShown(*g), (QStringList{"2024-03-01", "2024-03-04"}));
    g->clearFilter();
    QTemporaryDir dir;
    const QString path = dir.filePath("deals.xlsx");
    ASSERT_TRUE(exportXlsx(*g, path));
    const QString strings = QString::fromUtf8(kovantu::test::zipEntry(path, "xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains(QStringLiteral("발급")));
    EXPECT_TRUE(strings.contains(QStringLiteral("안함")));
}

TEST(GridFindPanel, FiltersByTheLiteralTextInShownColumns)
{
    auto g = dealGrid();
    EXPECT_FALSE(g->isFindPanelShown());
    g->setFindPanelMode(FindPanelMode::Always);
    g->show();
    QApplication::processEvents();
    ASSERT_TRUE(g->isFindPanelShown());
    ASSERT_TRUE(g->findEdit()->isVisible());
    QSignalSpy changed(g.get(), &Grid::filterChanged);

    const struct {
        const char *typed;
        QStringList dates;
    } cases[] = {
        {"'", {"2024-03-01", "2024-03-02"}},
        {"%", {"2024-03-01", "2024-03-02"}}, // the 적요 and the 메모 "100% 현금"
        {"%_", {"2024-03-01"}},
        {"_", {"2024-03-01", "2024-03-03"}}, // never a wildcard: abcXdef stays out
        {"o'hara%", {"2024-03-01"}},         // any letter case
        {"발급", {"2024-03-01", "2024-03-02", "2024-03-04"}}, // an image cell's word
        {"30,000", {"2024-03-01"}},          // numbers as shown
        {"boss", {"2024-03-01", "2024-03-02"}},
        {"", {"2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04"}},
    };
    int signals_ = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        g->findEdit()->setText(QString::fromUtf8(c.typed)); // as typed into the panel
        EXPECT_EQ(datesShown(*g), c.dates);
        EXPECT_EQ(changed.count(), ++signals_);
    }

    // Only shown columns are searched.
    g->setColumnVisible("insid", false);
    g->setFindText("boss");
    EXPECT_TRUE(datesShown(*g).isEmpty());
    g->setColumnVisible("insid", true);
    EXPECT_EQ(datesShown(*g).size(), 2);

    // Hiding the panel lets every row through again.
    g->setFindPanelMode(FindPanelMode::Never);
    EXPECT_FALSE(g->isFindPanelShown());
    EXPECT_EQ(g->findText(), QString());
    EXPECT_EQ(datesShown(*g).size(), 4);

    // Manual: Ctrl+F opens it, its close button shuts it and clears it.
    g->setFindPanelMode(FindPanelMode::Manual);
    EXPECT_FALSE(g->isFindPanelShown());
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(g->isFindPanelShown());
    g->setFindText("kim");
    EXPECT_EQ(datesShown(*g), QStringList{"2024-03-03"});
    g->hideFindPanel();
    EXPECT_FALSE(g->isFindPanelShown());
    EXPECT_EQ(datesShown(*g).size(), 4);
}

TEST(GridSwitches, SortingAndFilteringOffThenOn)
{
    auto g = dealGrid();
    g->setFilterRowVisible(true);
    g->setFindPanelMode(FindPanelMode::Always);
    g->show();
    QApplication::processEvents();

    g->setSortingEnabled(false);
    g->setFilteringEnabled(false);
    clickCaption(*g, "jukyo");
    EXPECT_TRUE(g->sort().empty());
    auto *editor = qobject_cast<QLineEdit *>(g->bandHeader()->filterEditor(g->columnIndex("jukyo")));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_FALSE(g->findEdit()->isEnabled());
    // The fixed part's own editors follow the switch too.
    const QList<QLineEdit *> fixedEditors = g->fixedView()->header()->findChildren<QLineEdit *>();
    ASSERT_FALSE(fixedEditors.isEmpty());
    for (QLineEdit *e : fixedEditors)
        EXPECT_FALSE(e->isEnabled());

    g->setSortingEnabled(true);
    g->setFilteringEnabled(true);
    clickCaption(*g, "jukyo");
    ASSERT_EQ(g->sort().size(), 1u);
    EXPECT_EQ(datesShown(*g), (QStringList{"2024-03-03", "2024-03-04", "2024-03-02", "2024-03-01"}));
    ASSERT_TRUE(editor->isEnabled());
    QTest::keyClicks(editor, "abc");
    EXPECT_EQ(datesShown(*g), (QStringList{"2024-03-03", "2024-03-04"}));
    EXPECT_TRUE(g->findEdit()->isEnabled());
}
