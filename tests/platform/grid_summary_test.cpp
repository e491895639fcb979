// Several summary items in one footer or group cell, and items computed from the other sums of
// their footer or group: on screen, in the printout and in the workbook.
#include "platform/grid/grid.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridwidgets.h"
#include "platform/report/pages.h"
#include "platform/xlsx/workbook.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu::grid;

namespace {

// Price lines of partners: the price cell carries average, maximum and minimum under the count.
std::unique_ptr<Grid> priceGrid()
{
    std::vector<GridColumn> cols(4);
    cols[0].field = "partner";
    cols[0].caption = "거래처";
    cols[0].footer = {SummaryKind::Count, "Count=#,##0"};
    cols[0].group = {SummaryKind::Count, "Count=#,##0"};
    cols[1].field = "kind";
    cols[1].caption = "구분";
    cols[2].field = "dan";
    cols[2].caption = "단가";
    cols[2].kind = ColumnKind::Number;
    cols[2].negativeSummaryRed = true;
    const std::vector<Summary> three = {{SummaryKind::Average, "평균=#,##0"},
                                        {SummaryKind::Max, "최대=#,##0"},
                                        {SummaryKind::Min, "최소=#,##0"}};
    cols[2].footer = three[0];
    cols[2].footerMore = {three[1], three[2]};
    cols[2].group = three[0];
    cols[2].groupMore = {three[1], three[2]};
    cols[3].field = "su";
    cols[3].caption = "수량";
    cols[3].kind = ColumnKind::Number;
    cols[3].footer = {SummaryKind::Sum, "#,##0"};
    auto g = std::make_unique<Grid>(cols);
    g->setRows({
        {"000200", "매출", 1200.0, 3.0},
        {"000200", "매입", 800.0, 2.0},
        {"000123", "매출", 1000.0, 5.0},
        {"000123", "반입", -1000.0, -2.0},
        {"000123", "매출", 1100.0, 4.0},
    });
    g->setFooterVisible(true);
    g->setGroupFootersVisible(true);
    g->resize(700, 360);
    return g;
}

QString footerOf(const GridViewModel &vm, const QModelIndex &group, int column)
{
    // The footer row closing an expanded group is its parent's last row.
    return vm.summaryText(vm.index(vm.rowCount(group) - 1, 0, group), column);
}

} // namespace

TEST(GridSummaries, SeveralItemsStandOneUnderAnotherInFooterAndGroupFooters)
{
    auto g = priceGrid();
    EXPECT_EQ(g->footerText("dan"), "평균=620\n최대=1,200\n최소=-1,000");
    EXPECT_EQ(g->footerText("partner"), "Count=5");
    EXPECT_EQ(g->footerText("su"), "12");
    // Each line carries its own sign: only the minimum is negative.
    const auto items = g->viewModel().footerItems(g->columnIndex("dan"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FALSE(items[0].negative);
    EXPECT_FALSE(items[1].negative);
    EXPECT_TRUE(items[2].negative);

    g->setGrouping({"partner"});
    g->expandAll();
    const GridViewModel &vm = g->viewModel();
    const int dan = g->columnIndex("dan");
    QStringList groups;
    for (const QModelIndex &i : vm.groupIndexes())
        groups << vm.groupValue(i).toString() + ": " + footerOf(vm, i, dan);
    EXPECT_EQ(groups, QStringList({"000123: 평균=367\n최대=1,100\n최소=-1,000", "000200: 평균=1,000\n최대=1,200\n최소=800"}));

    // The filter narrows every item of the cell.
    g->setFilterText("kind", "매출");
    EXPECT_EQ(g->footerText("dan"), "평균=1,100\n최대=1,200\n최소=1,000");
    EXPECT_EQ(g->footerText("partner"), "Count=3");
}

TEST(GridSummaries, FooterAndGroupFootersGrowToTheirItems)
{
    auto one = priceGrid();
    one->model().updateColumn(one->columnIndex("dan"), [](GridColumn &c) {
        c.footerMore.clear();
        c.groupMore.clear();
    });
    auto three = priceGrid();
    for (Grid *g : {one.get(), three.get()}) {
        g->show();
        g->setGrouping({"partner"});
        g->expandAll();
        QApplication::processEvents();
    }
    const auto footerBar = [](Grid &g) { return g.findChild<QWidget *>("footer"); };
    ASSERT_NE(footerBar(*one), nullptr);
    const int lineSpacing = three->fontMetrics().lineSpacing();
    EXPECT_GE(footerBar(*three)->height() - footerBar(*one)->height(), 2 * lineSpacing);

    // The group footer row of three items against a data row.
    const GridViewModel &vm = three->viewModel();
    const QModelIndex group = vm.groupIndexes().front();
    const int dan = GridViewModel::viewColumn(three->columnIndex("dan"));
    const QModelIndex data = vm.index(0, dan, group);
    const QModelIndex footer = vm.index(vm.rowCount(group) - 1, dan, group);
    ASSERT_EQ(vm.kind(footer), RowKind::GroupFooter);
    EXPECT_GE(three->view()->visualRect(footer).height() - three->view()->visualRect(data).height(), 2 * lineSpacing);

    QApplication::processEvents();
    EXPECT_TRUE(three->grab().toImage().save(kovantu::test::screenshotPath("grid_summaries_items.png")));

    // Without group footers the rows are of one height again.
    three->setGroupFootersVisible(false);
    EXPECT_TRUE(three->view()->uniformRowHeights());
}

TEST(GridSummaries, PrintoutAndWorkbookGiveEachItemItsOwnRow)
{
    auto g = priceGrid();
    g->show();
    g->setGrouping({"partner"});
    g->expandAll();

    using R = kovantu::report::TableRow;
    const GridPrintout p = gridPrintout(*g);
    // Shown columns: 구분, 단가, 수량 (거래처 is grouped).
    QStringList lines;
    for (const R &r : p.rows)
        if (r.kind != R::Detail)
            lines << QString::number(int(r.kind)) + (r.continued ? "+" : "") + ":" + r.cells.join('|');
    EXPECT_EQ(lines, QStringList({
                         "1:거래처 : 000123",
                         "2:|평균=367|", "2+:|최대=1,100|", "2+:|최소=-1,000|",
                         "1:거래처 : 000200",
                         "2:|평균=1,000|", "2+:|최대=1,200|", "2+:|최소=800|",
                         "3:|평균=620|12", "3+:|최대=1,200|", "3+:|최소=-1,000|",
                     }));

    QTemporaryDir dir;
    const QString path = dir.filePath("최근 단가.xlsx");
    QString error;
    ASSERT_TRUE(exportXlsx(*g, path, &error)) << error.toStdString();
    kovantu::xlsx::WorkbookReader book;
    ASSERT_TRUE(book.open(path, &error)) << error.toStdString();
    QStringList sheet;
    for (int row = 1; row < 17; ++row)
        sheet << book.cell(row, 0).text + "|" + book.cell(row, 1).text + "|" + book.cell(row, 2).text;
    EXPECT_EQ(sheet, QStringList({
                         "거래처 : 000123|평균=367  최대=1,100  최소=-1,000|", // a group row has one line
                         "매출|1000|5", "반입|-1000|-2", "매출|1100|4",
                         "|평균=367|", "|최대=1,100|", "|최소=-1,000|",
                         "거래처 : 000200|평균=1,000  최대=1,200  최소=800|",
                         "매출|1200|3", "매입|800|2",
                         "|평균=1,000|", "|최대=1,200|", "|최소=800|",
                         "|평균=620|12", "|최대=1,200|", "|최소=-1,000|",
                     }));
    // The figures stay numbers: the lines' prices and the footer's sum on its first line.
    EXPECT_EQ(book.cell(2, 1).number, 1000);
    EXPECT_EQ(book.cell(14, 2).number, 12);
}

// ---- computed items ----

namespace {

// The ratio of a footer's or group's own sums: 0 without profit, -100 with profit on no sales.
std::optional<double> ratioOfSums(const SummaryValues &v)
{
    const auto profit = v.sum("profit");
    const auto sales = v.sum("sales");
    if (!profit || !sales)
        return std::nullopt;
    if (*profit == 0)
        return 0.0;
    if (*sales == 0)
        return -100.0;
    return *profit / *sales * 100;
}

std::unique_ptr<Grid> profitGrid(std::vector<Record> rows)
{
    std::vector<GridColumn> cols(6);
    const char *fields[] = {"customer", "product", "sales", "profit", "ratio", "note"};
    for (size_t i = 0; i < cols.size(); ++i) {
        cols[i].field = fields[i];
        cols[i].caption = fields[i];
        cols[i].kind = i >= 2 && i <= 4 ? ColumnKind::Number : ColumnKind::Text;
    }
    for (int i : {2, 3}) {
        cols[size_t(i)].footer = {SummaryKind::Sum, "#,##0"};
        cols[size_t(i)].group = {SummaryKind::Sum, "#,##0"};
    }
    cols[4].footer = {SummaryKind::Computed, "#,##0.00", ratioOfSums};
    cols[4].group = {SummaryKind::Computed, "#,##0.00", ratioOfSums};
    cols[4].negativeSummaryRed = true;
    auto g = std::make_unique<Grid>(cols);
    g->setRows(std::move(rows));
    g->setFooterVisible(true);
    return g;
}

} // namespace

TEST(GridSummaries, ComputedItemIsTheRatioOfItsOwnSumsAtEveryLevel)
{
    // Line ratios 10 and 30 would sum to 40; the footer's sums give 25.
    auto g = profitGrid({
        {"C1", "P1", 100.0, 10.0, 10.0},
        {"C1", "P2", 300.0, 90.0, 30.0},
        {"C2", "P1", 200.0, 0.0, 0.0},
        {"C2", "P2", -200.0, 0.0, 0.0},
        {"C3", "P1", 0.0, -50.0, -100.0},
        {"C3", "P2", 50.0, 25.0, 50.0},
    });
    // Sales 450, profit 75.
    EXPECT_EQ(g->footerText("ratio"), "16.67");
    double value = 0;
    ASSERT_TRUE(g->viewModel().footerValue(g->columnIndex("ratio"), &value));
    EXPECT_NEAR(value, 75.0 / 450 * 100, 1e-9);

    g->setGrouping({"customer", "product"});
    g->expandAll();
    const GridViewModel &vm = g->viewModel();
    const int ratio = g->columnIndex("ratio");
    QStringList seen;
    for (const QModelIndex &i : vm.groupIndexes()) {
        QString key;
        for (QModelIndex p = i; p.isValid(); p = p.parent())
            key.prepend(vm.groupValue(p).toString() + "/");
        seen << key + vm.summaryText(i, ratio) + (vm.summaryNegative(i, ratio) ? " red" : "");
    }
    const QStringList expected = {
        "C1/25.00",          // 100 / 400
        "C1/P1/10.00",
        "C1/P2/30.00",
        "C2/0.00",           // no profit
        "C2/P1/0.00",
        "C2/P2/0.00",
        "C3/-50.00 red",     // -25 / 50
        "C3/P1/-100.00 red", // profit on no sales
        "C3/P2/50.00",
    };
    EXPECT_EQ(seen, expected);
}

TEST(GridSummaries, ComputedItemSeesOnlyColumnsWithAnItemOfItsPlace)
{
    auto g = profitGrid({{"C1", "P1", 100.0, 10.0, 10.0, "x"}, {"C1", "P2", 300.0, 30.0, 10.0, "y"}});
    std::vector<QString> seen;
    g->model().updateColumn(g->columnIndex("note"), [&seen](GridColumn &c) {
        c.footer = {SummaryKind::Computed, "#,##0", [&seen](const SummaryValues &v) -> std::optional<double> {
                        seen.push_back(QString("%1 %2 %3 %4 %5")
                                           .arg(v.level())
                                           .arg(v.recordCount())
                                           .arg(v.value("sales", SummaryKind::Max).value_or(-1))
                                           .arg(v.value("customer", SummaryKind::Sum).value_or(-1))
                                           .arg(v.value("ratio", SummaryKind::Computed).value_or(-1)));
                        return std::nullopt; // nothing to show
                    }};
    });
    seen.clear();
    EXPECT_EQ(g->footerText("note"), "");
    ASSERT_FALSE(seen.empty());
    // The footer: level -1, two records, sales at most 300; no item on customer; a computed
    // kind is no accumulator.
    EXPECT_EQ(seen.back(), "-1 2 300 -1 -1");
    // A summary missing from the group place is not seen there.
    g->model().updateColumn(g->columnIndex("sales"), [](GridColumn &c) { c.group = {}; });
    g->setGrouping({"customer"});
    EXPECT_EQ(g->viewModel().summaryText(g->viewModel().groupIndexes().front(), g->columnIndex("ratio")), "");
}

// ---- counts ----

TEST(GridSummaries, CountCountsRowsWhateverTheCellHolds)
{
    // A count on a column whose cells are partly empty (a line without a title, a cash row
    // without a customer): the footer, the group rows and the group footers count the rows.
    std::vector<GridColumn> cols(3);
    cols[0].field = "book";
    cols[0].caption = "장부";
    cols[1].field = "title";
    cols[1].caption = "항목";
    cols[1].footer = {SummaryKind::Count, "Count=#,##0"};
    cols[1].group = {SummaryKind::Count, "Count=#,##0"};
    cols[2].field = "won";
    cols[2].caption = "금액";
    cols[2].kind = ColumnKind::Number;
    cols[2].footer = {SummaryKind::Count, "#,##0건"};
    cols[2].group = {SummaryKind::Count, "#,##0건"};
    Grid g(cols);
    g.setRows({
        {"현금", "잡수입", 50000.0},
        {"현금", QVariant(), 20000.0},
        {"현금", QString(), QVariant()},
        {"통장", QVariant(), -7000.0},
        {"통장", "운반비", QVariant()},
    });
    g.setFooterVisible(true);
    g.setGroupFootersVisible(true);
    EXPECT_EQ(g.footerText("title"), "Count=5");
    EXPECT_EQ(g.footerText("won"), "5건");

    g.setGrouping({"book"});
    g.expandAll();
    const GridViewModel &vm = g.viewModel();
    QStringList groups;
    for (const QModelIndex &i : vm.groupIndexes())
        groups << vm.groupValue(i).toString() + " " + vm.summaryText(i, g.columnIndex("title")) + " " +
                      footerOf(vm, i, g.columnIndex("title")) + " " + footerOf(vm, i, g.columnIndex("won"));
    EXPECT_EQ(groups, QStringList({"통장 Count=2 Count=2 2건", "현금 Count=3 Count=3 3건"}));

    // A filter narrows the count to the rows it lets through, empty cells included.
    g.setFilterText("book", "현금");
    EXPECT_EQ(g.footerText("title"), "Count=3");
}
