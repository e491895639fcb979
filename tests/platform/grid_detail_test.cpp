// The grid's detail level: lines under their product rows, grouped by kind with counts and sums,
// opened per product row, following the master's filter and grouping, printed and exported as
// shown.
#include "platform/grid/griddetail.h"
#include "platform/grid/gridexport.h"
#include "platform/report/pages.h"
#include "platform/xlsx/workbook.h"
#include "support/screenshots.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::grid;

namespace {

// Field names go through Latin-1 and must stay ASCII, while captions are UTF-8 because they hold
// Korean text.
GridColumn col(const char *field, const char *caption, ColumnKind kind = ColumnKind::Text, int width = 80)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.kind = kind;
    c.width = width;
    return c;
}

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Sets up three products over five lines, chosen so that each case has a row: P1 has lines of two
// kinds, P2 a single negative one, P3 none, and one line points at product 9, which is not listed.
// `detail` is a plain pointer obtained from `setDetail`, so the fixture does not delete it.
struct DetailGrid {
    std::unique_ptr<Grid> grid;
    GridDetail *detail = nullptr;

    DetailGrid()
    {
        std::vector<GridColumn> products{col("pr_no", "번호", ColumnKind::Number), col("pr_code", "코드"),
                                         col("pr_name", "품명", ColumnKind::Text, 120), col("pb_name", "분류")};
        // The key column stays in every record as value 0 but is not shown. That is why the first
        // printed or exported cell of a product is its code.
        products[0].hiddenKey = true;
        grid = std::make_unique<Grid>(std::move(products));
        grid->resize(900, 400);
        std::vector<GridColumn> lines{col("ch_no", "번호", ColumnKind::Number), col("ch_pr_no", "품목", ColumnKind::Number),
                                      col("ch_date", "날짜", ColumnKind::Date), col("kind", "구분"),
                                      col("su", "수량", ColumnKind::Number), col("sum", "합계액", ColumnKind::Number)};
        // Hiding the line number and the product number leaves four visible line columns: date,
        // kind, quantity and sum. The print and export tests count on those four.
        lines[0].hiddenKey = lines[1].hiddenKey = true;
        lines[4].group = {SummaryKind::Sum, QStringLiteral("#,##0")};
        lines[5].group = {SummaryKind::Sum, QStringLiteral("#,##0")};
        lines[5].negativeSummaryRed = true;
        detail = grid->setDetail(std::move(lines), QStringLiteral("pr_no"), QStringLiteral("ch_pr_no"));
        detail->setGrouping(QStringLiteral("kind"));
        detail->setGroupCountFormat(QStringLiteral("Count=#,##0"));
        detail->model().setRows({{10, 1, "2024-05-02", u("매출"), 3.0, 300.0},
                                 {11, 1, "2024-05-03", u("매입"), 5.0, 500.0},
                                 {12, 1, "2024-05-01", u("매출"), 2.0, 250.0},
                                 {13, 2, "2024-05-04", u("반품입고"), -1.0, -100.0},
                                 {14, 9, "2024-05-04", u("매출"), 7.0, 700.0}}); // of no listed product
        grid->setRows({{1, "P1", u("볼펜"), u("문구")}, {2, "P2", u("노트"), u("문구")}, {3, "P3", u("지우개"), u("잡화")}});
        grid->show();
        // Lets the pending show and layout events run, so that tests reading row positions or
        // grabbing the widget find it laid out.
        QApplication::processEvents();
    }

    // Shown rows in short: "P1", "+caption", "#구분 : 매출 (Count=2)|5|550", "-2024-05-02".
    QStringList shown() const
    {
        QStringList out;
        // Summaries are looked up by index in the lines' own model, hidden columns included, so
        // `su` is 4 and `sum` is 5 here, not their positions on screen.
        const int su = detail->model().columnIndex(QStringLiteral("su"));
        const int sum = detail->model().columnIndex(QStringLiteral("sum"));
        for (const DisplayedRow &r : grid->displayedRows()) {
            // The meaning of `r.record` depends on the row's kind: for a Data row it indexes the
            // products, for a DetailRecord the lines. Reading it through the wrong one would
            // return another record's value.
            switch (r.kind) {
            case RowKind::Data:
                out << grid->value(r.record, QStringLiteral("pr_code")).toString();
                break;
            case RowKind::Group:
                out << QStringLiteral("=") + r.groupText;
                break;
            case RowKind::DetailCaption:
                out << QStringLiteral("+caption");
                break;
            case RowKind::DetailGroup:
                out << QStringLiteral("#") + r.groupText + QLatin1Char('|') + r.summaries.value(su) + QLatin1Char('|') +
                           r.summaries.value(sum);
                break;
            case RowKind::DetailRecord:
                out << QStringLiteral("-") + detail->value(r.record, QStringLiteral("ch_date")).toString();
                break;
            case RowKind::GroupFooter:
                out << QStringLiteral("footer");
                break;
            }
        }
        return out;
    }
};

// Qt's model checker over the view model, whose complaints fail the test.
class ModelCheck {
public:
    // The list of complaints is static and outlives each check, so it is emptied first. Only one
    // check may be alive at a time, as a second would clear the first one's findings and take over
    // its handler.
    explicit ModelCheck(QAbstractItemModel *model)
    {
        complaints().clear();
        // Qt takes a plain function pointer here, so the lambda cannot capture `this` and reaches
        // the list through a static function. While the check lives, messages of other categories
        // are dropped.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
            if (context.category && QByteArray(context.category).startsWith("qt.modeltest"))
                complaints() << message;
        });
        // Created after the handler is in place, because the tester already examines the model
        // while it is being constructed. Warning mode makes it log its findings instead of
        // aborting, which lets the handler collect them.
        tester_ = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // The tester goes first, so nothing it reports can miss the handler, and then the earlier
    // handler returns. Tests declare the check after the grid, which destroys it before the model
    // it watches.
    ~ModelCheck()
    {
        tester_.reset();
        qInstallMessageHandler(previous_);
        EXPECT_TRUE(complaints().isEmpty()) << complaints().join(QLatin1Char('\n')).toStdString();
    }
    static QStringList &complaints()
    {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

// Groups are ordered by their kind, so 매입 precedes 매출 although a 매출 line comes first in the data.
// The 매출 figures are 3 + 2 = 5 and 300 + 250 = 550.
const QStringList kP1Lines{QStringLiteral("+caption"), u("#구분 : 매입 (Count=1)|5|500"), QStringLiteral("-2024-05-03"),
                           u("#구분 : 매출 (Count=2)|5|550"), QStringLiteral("-2024-05-02"), QStringLiteral("-2024-05-01")};
const QStringList kP2Lines{QStringLiteral("+caption"), u("#구분 : 반품입고 (Count=1)|-1|-100"), QStringLiteral("-2024-05-04")};

} // namespace

TEST(GridDetail, MasterRowsOpenTheirLinesGroupedWithCountsAndSums)
{
    DetailGrid g;
    ModelCheck check(&g.grid->viewModel());
    EXPECT_EQ(g.shown(), (QStringList{"P1", "P2", "P3"})) << "closed until opened";
    // Records are counted from 0 in the order given to `setRows`, so 0 is P1 and 2 is P3.
    const QModelIndex p1 = g.grid->viewModel().indexOfRecord(0);
    const QModelIndex p3 = g.grid->viewModel().indexOfRecord(2);
    EXPECT_TRUE(g.grid->viewModel().hasChildren(p1));
    EXPECT_FALSE(g.grid->viewModel().hasChildren(p3)) << "a product without lines opens nothing";
    // The flag has to agree with `hasChildren`; a view may rely on either one to decide whether a
    // row can be opened.
    EXPECT_TRUE(g.grid->viewModel().flags(p3) & Qt::ItemNeverHasChildren);
    EXPECT_FALSE(g.grid->viewModel().flags(p1) & Qt::ItemNeverHasChildren);

    g.grid->setDetailExpanded(0, true);
    EXPECT_EQ(g.shown(), (QStringList{"P1"} + kP1Lines + QStringList{"P2", "P3"}));
    // Each detail row leads back to its master row; no detail row is a master record.
    const QModelIndex caption = g.grid->viewModel().index(0, 0, p1);
    EXPECT_EQ(g.grid->viewModel().parent(caption), p1);
    // A result of -1 keeps code that maps view rows to products from taking a line for a product.
    EXPECT_EQ(g.grid->viewModel().sourceRow(g.grid->viewModel().index(2, 0, p1)), -1);
    EXPECT_EQ(g.grid->viewModel().detailMaster(caption), 0);
    EXPECT_EQ(g.grid->viewModel().level(caption), 1);

    g.grid->expandAll();
    EXPECT_EQ(g.shown(), QStringList{"P1"} + kP1Lines + QStringList{"P2"} + kP2Lines + QStringList{"P3"});
    // The sum of 700 occurs only in the line of product 9, so finding it anywhere would mean that
    // the line had been attached to a wrong row.
    EXPECT_FALSE(g.shown().join(QLatin1Char(',')).contains(QStringLiteral("700"))) << "a line of no listed product shows nowhere";
    g.grid->collapseAll();
    EXPECT_EQ(g.shown(), (QStringList{"P1", "P2", "P3"}));
}

TEST(GridDetail, OpenLinesFollowTheMastersFilterGroupingAndRefill)
{
    DetailGrid g;
    ModelCheck check(&g.grid->viewModel());
    // Record 1 is P2. It stays open through the filter and the sort below, and its lines must move
    // along with it.
    g.grid->setDetailExpanded(1, true);
    g.grid->setFilterText(QStringLiteral("pr_code"), QStringLiteral("P2"));
    EXPECT_EQ(g.shown(), QStringList{"P2"} + kP2Lines) << "the filter keeps the open product open";
    g.grid->clearFilter();
    g.grid->setSort({{QStringLiteral("pr_code"), Qt::DescendingOrder}});
    EXPECT_EQ(g.shown(), (QStringList{"P3", "P2"} + kP2Lines + QStringList{"P1"}));

    // Grouped products: the lines stand one level below their product row.
    g.grid->setSort({});
    g.grid->setGrouping({QStringLiteral("pb_name")});
    g.grid->expandAll();
    const QStringList grouped = g.shown();
    // Only the first two rows are compared here, the category and its first product; P1's lines
    // are checked from position 2 on.
    EXPECT_EQ(grouped.mid(0, 2), (QStringList{u("=분류 : 문구"), "P1"}));
    EXPECT_EQ(grouped.mid(2, kP1Lines.size()), kP1Lines);
    for (const DisplayedRow &r : g.grid->displayedRows()) {
        if (r.kind == RowKind::DetailRecord) {
            EXPECT_EQ(r.level, 2);
        }
    }
    g.grid->clearGrouping();

    // A run reads the same products again: the open one stays open, with its new lines.
    g.grid->collapseAll();
    // Everything was closed just before, so P1 is the only open product when the data is replaced.
    g.grid->setDetailExpanded(0, true);
    // The new lines are set before the new products. P1 now has a single line worth 4 and 400, and
    // P2, which had one before, has none.
    g.detail->model().setRows({{20, 1, "2024-06-01", u("매출"), 4.0, 400.0}});
    g.grid->setRows({{1, "P1", u("볼펜"), u("문구")}, {2, "P2", u("노트"), u("문구")}});
    EXPECT_EQ(g.shown(), (QStringList{"P1", "+caption", u("#구분 : 매출 (Count=1)|4|400"), "-2024-06-01", "P2"}));
}

TEST(GridDetail, ACountInTheLinesGroupsCountsEveryLineEmptyCellsToo)
{
    DetailGrid g;
    const int su = g.detail->model().columnIndex(QStringLiteral("su"));
    // Only the quantity changes to a count; the sum column keeps adding, so one group row shows
    // both kinds of summary.
    g.detail->model().updateColumn(su, [](GridColumn &c) { c.group = {SummaryKind::Count, u("#,##0건")}; });
    // One of the two 매출 lines and the only 매입 line have no quantity. Counting filled cells alone
    // would give 1 and 0 instead of the expected 2 and 1.
    g.detail->model().setRows({{10, 1, "2024-05-02", u("매출"), QVariant(), 300.0},
                               {12, 1, "2024-05-01", u("매출"), 2.0, 250.0},
                               {13, 1, "2024-05-03", u("매입"), QVariant(), 500.0}});
    g.grid->setRows({{1, "P1", u("볼펜"), u("문구")}});
    g.grid->setDetailExpanded(0, true);
    EXPECT_EQ(g.shown(), (QStringList{"P1", "+caption", u("#구분 : 매입 (Count=1)|1건|500"), "-2024-05-03",
                                      u("#구분 : 매출 (Count=2)|2건|550"), "-2024-05-02", "-2024-05-01"}));
}

TEST(GridDetail, PrintHoldsTheOpenLinesInTheirOwnColumns)
{
    DetailGrid g;
    g.grid->setDetailExpanded(0, true);
    // A long text in the lines must not widen the products' columns.
    const QString longText = QStringLiteral("2024-05-03 (a long note that fills a wide column)");
    // Row 1 of the lines is the 매입 line, the first one printed under P1, so the long text turns up
    // in the fourth printed row.
    g.detail->model().setValue(1, g.detail->model().columnIndex(QStringLiteral("ch_date")), longText);
    GridPrintout p = gridPrintout(*g.grid);
    ASSERT_EQ(p.detailColumns.size(), 4u);
    EXPECT_EQ(p.detailColumns[0].caption, u("날짜"));
    QStringList kinds;
    for (const report::TableRow &r : p.rows) {
        // A product row is reduced to its first cell, the code, since its own columns are not
        // under test here.
        if (!r.detail) {
            kinds << r.cells.value(0);
            continue;
        }
        EXPECT_EQ(r.level, 1);
        if (r.kind == report::TableRow::ColumnHeader)
            kinds << QStringLiteral("+caption");
        else if (r.kind == report::TableRow::GroupHeader)
            kinds << QStringLiteral("#") + r.cells.join(QLatin1Char('|'));
        else
            kinds << QStringLiteral("-") + r.cells.join(QLatin1Char('|'));
    }
    // A group row carries its text ahead of one cell per column, giving five cells: the text, two
    // blanks, 5 and 500. A record has just the four cells of its columns.
    EXPECT_EQ(kinds.mid(0, 4), (QStringList{"P1", "+caption", u("#구분 : 매입 (Count=1)|||5|500"),
                                            QStringLiteral("-") + longText + u("|매입|5|500")}));
    EXPECT_EQ(kinds.mid(kinds.size() - 2), (QStringList{"P2", "P3"}));

    report::TableReport doc = gridReport(*g.grid, u("품목별 거래 상세"), report::gridPrintFrame());
    ASSERT_EQ(doc.detailWidthsMm().size(), 4u);
    // Products and lines are measured separately. If they shared widths, the long text would
    // stretch the product code too and both comparisons would fail.
    EXPECT_GT(doc.detailWidthsMm()[0], 3 * doc.columnWidthsMm()[0]) << "the lines' first column fits its text";
    EXPECT_LT(doc.columnWidthsMm()[0], 20) << "the product code column keeps its own width";
    const QImage page = report::renderPage(doc, 0);
    EXPECT_FALSE(page.isNull());
    page.save(test::screenshotPath("grid_detail_print.png"));
}

TEST(GridDetail, ExportWritesTheOpenLinesAsShown)
{
    DetailGrid g;
    g.grid->setDetailExpanded(1, true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("detail.xlsx"));
    QString error;
    ASSERT_TRUE(exportXlsx(*g.grid, path, &error)) << error.toStdString();
    xlsx::WorkbookReader book;
    ASSERT_TRUE(book.open(path, &error)) << error.toStdString();
    // Rows and columns count from 0. Five columns are read because the four line columns start one
    // column to the right of the products', and empty cells still leave their separators.
    auto row = [&](int r) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << book.cell(r, c).text;
        return cells.join(QLatin1Char('|'));
    };
    EXPECT_EQ(row(0), u("코드|품명|분류||"));
    EXPECT_EQ(row(1), u("P1|볼펜|문구||"));
    EXPECT_EQ(row(2), u("P2|노트|문구||"));
    EXPECT_EQ(row(3), u("|날짜|구분|수량|합계액"));
    // In the workbook the group's text takes the place of the date, so its sums stay under 수량 and
    // 합계액.
    EXPECT_EQ(row(4), u("|구분 : 반품입고 (Count=1)||-1|-100"));
    EXPECT_EQ(row(5), u("|2024-05-04|반품입고|-1|-100"));
    // Matching text alone would not prove the type, so a record's amount and a group's sum are
    // also checked to be stored as numbers.
    EXPECT_EQ(book.cell(5, 4).kind, xlsx::Cell::Number);
    EXPECT_DOUBLE_EQ(book.cell(5, 4).number, -100);
    EXPECT_EQ(book.cell(4, 3).kind, xlsx::Cell::Number);
    EXPECT_EQ(row(6), u("P3|지우개|잡화||"));
    // One caption row, three products and the three rows under P2 make 7.
    EXPECT_EQ(book.rowCount(), 7) << "the closed products' lines stay out";
}

TEST(GridDetail, ScreenShowsTheOpenLinesUnderTheirProduct)
{
    DetailGrid g;
    g.grid->setGrouping({QStringLiteral("pb_name")});
    g.grid->expandAll();
    QApplication::processEvents();
    const QImage shot = g.grid->grab().toImage();
    EXPECT_TRUE(shot.save(test::screenshotPath("grid_detail.png")));
    // A click on the product row's box closes its lines.
    auto *view = g.grid->view();
    const QModelIndex p1 = g.grid->viewModel().indexOfRecord(0);
    const QRect r = view->visualRect(p1);
    // With grouping, the first indentation step belongs to the category and the second to the
    // product. Adding half a step aims at the middle of the product's box: with a step of 20 that
    // is 30 pixels from the column's start.
    const int boxX = view->header()->sectionViewportPosition(0) + g.grid->indentation() + g.grid->indentation() / 2;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(boxX, r.center().y()));
    EXPECT_FALSE(g.grid->isDetailExpanded(0));
    // P2 was opened by `expandAll` as well, so its staying open shows that the click closed just
    // the one product.
    EXPECT_TRUE(g.grid->isDetailExpanded(1));
}
