// Two-line records: a quantity above its amount in one place, key columns across both lines.

#include "grid_fixture.h"

#include "platform/grid/gridexport.h"
#include "platform/report/pages.h"
#include "platform/xlsx/workbook.h"

#include "support/screenshots.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovantu::grid;

namespace {

// Two key columns over both lines, then per month a quantity with its amount under it.
std::unique_ptr<Grid> monthGrid(int months = 2)
{
    // Columns go in as code, name, then qty and cnt per month, then kind. Each row given below
    // lists its values in that same order, so moving a column means moving its value too.
    std::vector<GridColumn> c;
    std::vector<GridBand> bands{{"품목"}};
    // The returned reference points into the vector and is valid until the next push_back, so each
    // column is finished before add is called again.
    auto add = [&](QString field, QString caption, ColumnKind kind, int band, int width) -> GridColumn & {
        GridColumn col;
        col.field = field;
        col.caption = caption;
        col.kind = kind;
        col.band = band;
        col.width = width;
        c.push_back(col);
        return c.back();
    };
    add("code", "코드", ColumnKind::Text, 0, 60).lineCount = 2;
    GridColumn &name = add("name", "품명", ColumnKind::Text, 0, 110);
    name.lineCount = 2;
    name.footer = name.group = {SummaryKind::Count, "Count=#,##0"};
    // Band 0 is already in the list, so the band pushed in round m gets index m, the number its
    // two columns pass to add. Month 1 is captioned "2024-05".
    for (int m = 1; m <= months; ++m) {
        bands.push_back({QString("2024-%1").arg(m + 4, 2, 10, QChar('0'))});
        GridColumn &q = add(QString("qty%1").arg(m), "수량", ColumnKind::Number, m, 80);
        q.numberFormat = kovantu::text::NumberFormat::format_2;
        q.footer = q.group = {SummaryKind::Sum, "#,##0.00"};
        GridColumn &a = add(QString("cnt%1").arg(m), "거래액", ColumnKind::Number, m, 90);
        // The link goes by field name: cnt1 names qty1 and so takes the second line of that
        // column's place.
        a.under = QString("qty%1").arg(m);
        a.footer = a.group = {SummaryKind::Sum, "#,##0"};
    }
    // Band -1 matches no entry in bands. The field is in the rows so that tests can group by it.
    add("kind", "분류", ColumnKind::Text, -1, 10).hiddenKey = true;
    auto g = std::make_unique<Grid>(c, bands);
    // Seven values suit two months, and the step below cuts them for one. A higher count would
    // leave columns without values.
    std::vector<Record> rows{
        {"P001", "볼펜 0.5", 9.0, 10340.0, 2.0, 2200.0, "필기"},
        {"P002", "연필", 3.0, 900.0, 0.0, 0.0, "필기"},
        {"P003", "공책", 1.5, 4500.0, 4.0, 12000.0, "종이"},
    };
    // With one month the values at 4 and 5 are dropped, and kind moves from index 6 to 4 to stay
    // under its column.
    if (months == 1)
        for (Record &r : rows)
            r = {r[0], r[1], r[2], r[3], r[6]};
    g->setRows(rows);
    g->setFooterVisible(true);
    g->resize(700, 320);
    g->show();
    // The events raised by show and resize are handled here, so callers can measure the laid-out
    // grid at once.
    QApplication::processEvents();
    return g;
}

// Takes the height from the view's own layout of record 0, so after a change events must be
// processed before calling it.
int rowHeight(Grid &g)
{
    return g.view()->visualRect(g.viewModel().indexOfRecord(0, 1)).height();
}

} // namespace

TEST(TwoLineRecords, AnAmountStandsUnderItsQuantityAndKeysSpanBothLines)
{
    auto g = monthGrid();
    EXPECT_EQ(g->recordLines(), 2);
    const int q1 = g->columnIndex("qty1"), a1 = g->columnIndex("cnt1");
    // The amount has no place of its own, yet it is on screen.
    EXPECT_TRUE(g->header()->isSectionHidden(GridViewModel::viewColumn(a1)));
    EXPECT_TRUE(g->isColumnShown("cnt1"));
    EXPECT_EQ(g->lowerColumn(q1), a1);
    // A stacked place yields one entry per line, each with its own column. A key across both lines
    // yields a single entry whose lines value is 2.
    const auto lines = g->cellLines(q1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].column, q1);
    EXPECT_EQ(lines[1].column, a1);
    EXPECT_EQ(lines[1].line, 1);
    const auto key = g->cellLines(g->columnIndex("name"));
    ASSERT_EQ(key.size(), 1u);
    EXPECT_EQ(key[0].lines, 2);
    // The 40 pixels are shared by two lines of 20: the quantity starts at 10, the amount at 10 +
    // 20 = 30, and the spanning key keeps the whole cell.
    const QRect cell(0, 10, 80, 40);
    EXPECT_EQ(g->lineRect(cell, lines[0]), QRect(0, 10, 80, 20));
    EXPECT_EQ(g->lineRect(cell, lines[1]), QRect(0, 30, 80, 20));
    EXPECT_EQ(g->lineRect(cell, key[0]), cell);
    // The find panel looks on the second line too.
    g->setFindPanelMode(FindPanelMode::Always);
    // The text is typed with its thousands separator, as the amount is displayed. It occurs just
    // in P003's second month, which is a lower line.
    g->setFindText("12,000");
    ASSERT_EQ(g->filteredRecords().size(), 1u);
    EXPECT_EQ(g->value(g->filteredRecords()[0], "code").toString(), "P003");
}

TEST(TwoLineRecords, HidingALineSetAndTheKeyLineCountSwitchesTheRecordHeight)
{
    auto plain = monthGrid();
    // The full two-line grid is the yardstick: one-line cases must come to half this row height
    // and to a lower header.
    const int twoLines = rowHeight(*plain);
    const int headerTwo = plain->header()->sizeHint().height();
    // The two flags and keyLines are what is set on the grid; lines and amountPlaceOfItsOwn are
    // what must come of it.
    struct Case {
        const char *name;
        bool quantities, amounts;
        int keyLines;
        int lines;
        bool amountPlaceOfItsOwn;
    };
    // With the quantities hidden the amounts have nothing to stand under, so they move to a header
    // section of their own and the record needs one line.
    const Case cases[] = {
        {"모두", true, true, 2, 2, false},
        {"수량", true, false, 1, 1, false},
        {"거래액", false, true, 1, 1, true},
        // A key kept at two lines keeps the record two lines high with the amounts gone.
        {"수량, keys at two lines", true, false, 2, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid for each case keeps visibility and line counts from carrying over.
        auto g = monthGrid();
        for (int m = 1; m <= 2; ++m) {
            g->setColumnVisible(QString("qty%1").arg(m), c.quantities);
            g->setColumnVisible(QString("cnt%1").arg(m), c.amounts);
        }
        g->setColumnLineCount("code", c.keyLines);
        g->setColumnLineCount("name", c.keyLines);
        QApplication::processEvents();
        EXPECT_EQ(g->recordLines(), c.lines);
        EXPECT_EQ(rowHeight(*g), c.lines == 2 ? twoLines : twoLines / 2);
        // Comparing two truth values checks both directions: one line must shrink the header, and
        // two lines must not.
        EXPECT_EQ(g->header()->sizeHint().height() < headerTwo, c.lines == 1);
        EXPECT_EQ(g->isColumnShown("cnt1"), c.amounts);
        EXPECT_EQ(g->isColumnShown("qty1"), c.quantities);
        EXPECT_EQ(!g->header()->isSectionHidden(GridViewModel::viewColumn(g->columnIndex("cnt1"))),
                  c.amountPlaceOfItsOwn);
    }
    // And back to both lines without new rows.
    auto g = monthGrid();
    // These four calls lead to the state of the one-line quantity case above; the next four undo
    // them on the same grid.
    g->setColumnVisible("cnt1", false);
    g->setColumnVisible("cnt2", false);
    g->setColumnLineCount("code", 1);
    g->setColumnLineCount("name", 1);
    g->setColumnVisible("cnt1", true);
    g->setColumnVisible("cnt2", true);
    g->setColumnLineCount("code", 2);
    g->setColumnLineCount("name", 2);
    QApplication::processEvents();
    EXPECT_EQ(g->recordLines(), 2);
    EXPECT_EQ(rowHeight(*g), twoLines);
    EXPECT_EQ(g->value(0, "cnt1").toDouble(), 10340.0);
}

TEST(TwoLineRecords, AClickOnTheSecondCaptionLineSortsByTheColumnStandingThere)
{
    auto g = monthGrid();
    // The cast is unchecked and relies on the grid's header being a BandHeader, which supplies the
    // band and caption heights.
    auto *h = static_cast<BandHeader *>(g->header());
    const int logical = GridViewModel::viewColumn(g->columnIndex("qty1"));
    const int x = h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2;
    // Captions begin below the bands. With a caption area 40 high, three quarters is 30, on the
    // amount's line, and one quarter is 10, on the quantity's.
    const int top = h->bandHeight();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, top + h->captionHeight() * 3 / 4));
    ASSERT_EQ(g->sort().size(), 1u);
    EXPECT_EQ(g->sort()[0].field, "cnt1");
    // The second click replaces the sort instead of adding to it, so the list still holds one
    // entry.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, top + h->captionHeight() / 4));
    ASSERT_EQ(g->sort().size(), 1u);
    EXPECT_EQ(g->sort()[0].field, "qty1");
}

TEST(TwoLineRecords, TheWorkbookWritesEachRecordOnTwoRowsWithTheKeysAcrossBoth)
{
    auto g = monthGrid();
    g->setGroupFootersVisible(true);
    g->setGrouping({"kind"});
    // The row numbers checked below count on open groups, with the records written between group
    // row and footer.
    g->expandAll();
    QTemporaryDir dir;
    const QString path = dir.filePath("two.xlsx");
    QString error;
    ASSERT_TRUE(exportXlsx(*g, path, &error)) << error.toStdString();
    kovantu::xlsx::WorkbookReader book;
    ASSERT_TRUE(book.open(path, &error)) << error.toStdString();
    // Rows and columns count from 0. Row 0 holds the bands, 1 and 2 the captions, 3 and 4 the
    // group row, 5 and 6 the record, 7 and 8 the group footer.
    auto text = [&](int row, int column) { return book.cell(row, column).text; };
    auto number = [&](int row, int column) { return book.cell(row, column).number; };
    // Bands, then the captions on two rows.
    EXPECT_EQ(text(0, 2), "2024-05");
    EXPECT_EQ(text(1, 0), "코드");
    EXPECT_EQ(text(1, 2), "수량");
    EXPECT_EQ(text(2, 2), "거래액");
    EXPECT_EQ(text(2, 3), "거래액");
    // Group 종이: its row on two rows, then P003 on two rows, then its footer on two.
    EXPECT_EQ(text(3, 0).trimmed().left(2), "분류");
    // P003 was entered last but comes first, because group 종이 sorts before 필기.
    EXPECT_EQ(text(5, 0), "P003");
    EXPECT_EQ(text(5, 1), "공책");
    // The key's text sits in the upper row; the lower row of its span stays empty.
    EXPECT_EQ(book.cell(6, 0).kind, kovantu::xlsx::Cell::Empty);
    EXPECT_DOUBLE_EQ(number(5, 2), 1.5);
    EXPECT_DOUBLE_EQ(number(6, 2), 4500);
    EXPECT_DOUBLE_EQ(number(6, 3), 12000);
    EXPECT_DOUBLE_EQ(number(7, 2), 1.5);   // the group footer: quantity sum
    EXPECT_DOUBLE_EQ(number(8, 2), 4500);  // and amount sum under it
    // The grid footer closes with both lines: 13.5 over 15,740 in month 1.
    const int last = book.rowCount() - 1;
    EXPECT_DOUBLE_EQ(number(last - 1, 2), 13.5);
    EXPECT_DOUBLE_EQ(number(last, 2), 15740);
    EXPECT_DOUBLE_EQ(number(last, 3), 14200);
}

TEST(TwoLineRecords, ThePrintStacksTheLinesAndPagesByLines)
{
    auto g = monthGrid();
    const GridPrintout p = gridPrintout(*g);
    // Two keys and two month places make four; the amounts and the grouping key add no print
    // column.
    ASSERT_EQ(p.columns.size(), 4u);
    EXPECT_TRUE(p.columns[0].spansLines);
    EXPECT_EQ(p.columns[2].caption, "수량");
    EXPECT_EQ(p.columns[2].lowerCaption, "거래액");
    ASSERT_GE(p.rows.size(), 1u);
    // Nothing is grouped here, so the first printed row is P001, with its values already formatted
    // as text.
    EXPECT_EQ(p.rows[0].cells.value(2), "9.00");
    EXPECT_EQ(p.rows[0].lowerCells.value(2), "10,340");
    EXPECT_EQ(p.rows.back().kind, kovantu::report::TableRow::Summary);
    EXPECT_EQ(p.rows.back().lowerCells.value(3), "14,200");

    // A page holds half as many two-line records as one-line ones.
    auto many = [](bool twoLines) {
        std::vector<kovantu::report::TableColumn> columns{{"코드", Qt::AlignLeft, false}, {"수량", Qt::AlignRight, false}};
        if (twoLines) {
            columns[0].spansLines = true;
            columns[1].lowerCaption = "거래액";
        }
        std::vector<kovantu::report::TableRow> rows(200);
        for (auto &r : rows) {
            r.cells = {"P001", "1"};
            if (twoLines)
                r.lowerCells = {"", "1,000"};
        }
        return kovantu::report::TableReport(kovantu::report::gridPrintFrame(), "t", columns, {}, rows);
    };
    const auto one = many(false), two = many(true);
    const int perPageOne = one.pageRows(0).second, perPageTwo = two.pageRows(0).second;
    // The tolerance of one absorbs rounding and the taller two-line header.
    EXPECT_NEAR(perPageTwo, perPageOne / 2, 1);
    // The second value of pageRows is the number of records on that page, so the sum over all
    // pages must give back the 200.
    int total = 0;
    for (int i = 0; i < two.pageCount(); ++i)
        total += two.pageRows(i).second;
    EXPECT_EQ(total, 200);

    auto report = gridReport(*g, "품목 월별 집계", kovantu::report::gridPrintFrame());
    report.setReportTitle("구분 : 매출");
    // The picture is not compared with a reference; the check covers rendering the first page and
    // writing the file.
    ASSERT_TRUE(kovantu::report::renderPage(report, 0, 96).save(kovantu::test::screenshotPath("grid_twoline_print.png")));
}

TEST(TwoLineRecords, Screenshot)
{
    auto g = monthGrid();
    g->setGroupFootersVisible(true);
    g->setGroupCountFormat("Count=#,##0");
    g->setGrouping({"kind"});
    g->expandAll();
    // Focusing a record puts the focused look in the picture too. As with the print, saving is all
    // that is asserted.
    g->focusRecord(0);
    QApplication::processEvents();
    ASSERT_TRUE(g->grab().save(kovantu::test::screenshotPath("grid_twoline.png")));
}
