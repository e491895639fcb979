/*
 * Checks that a customer grid reaches a workbook, a printed report and a picture the way it is
 * shown. The first two tests share a grid that is filtered, grouped and has one group closed, so
 * hidden records must stay out while totals still count them. The workbook is read from its raw
 * XML first, which reveals the stored cell types independently of the program's own reader, and
 * then through that reader. Two tests mainly produce screenshots for people to look at. The last
 * one builds its own 40-column grid and follows its columns across printed pages, down to the text
 * of the PDF.
 */
#include "grid_fixture.h"

#include "platform/grid/gridexport.h"
#include "platform/grid/gridhelpers.h"
#include "platform/report/pages.h"
#include "platform/xlsx/workbook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include "support/zipentry.h"

#include <zip.h>

#include <map>

using namespace kovantu::grid;
using namespace kovantu::grid::test;

namespace {

using kovantu::test::zipEntry;

struct RawCell {
    QString type;  // the t attribute: "s" shared string, "inlineStr", "str", "b", "" number
    QString value; // the text for strings, the number's text otherwise
};

// Cells by their reference ("B4").
std::map<QString, RawCell> readSheet(const QString &path)
{
    // Shared strings are collected first, because a cell of type "s" stores only its position in
    // this list.
    QStringList shared;
    {
        QXmlStreamReader xml(zipEntry(path, "xl/sharedStrings.xml"));
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == u"t" && inSi) {
                // Formatted text may split one string over several `t` elements, so the pieces are
                // joined until the enclosing `si` ends. Starting a new entry for each piece would
                // shift all later positions.
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == u"si") {
                shared << current;
                inSi = false;
            }
        }
    }
    std::map<QString, RawCell> cells;
    QXmlStreamReader xml(zipEntry(path, "xl/worksheets/sheet1.xml"));
    QString ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            // The reference is kept across loop turns, since the value arrives later as a nested
            // element.
            ref = xml.attributes().value(QLatin1String("r")).toString();
            // The entry is made even if the cell has no value, so a reference missing from the map
            // means the sheet has no such cell at all, not even an empty one.
            cells[ref].type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t")) {
            const QString text = xml.readElementText();
            RawCell &c = cells[ref];
            // Inline strings carry their text in `t`, other cells in `v`. Only type "s" needs the
            // lookup, and a position outside the list gives an empty string.
            c.value = c.type == QLatin1String("s") ? shared.value(text.toInt()) : text;
        }
    }
    return cells;
}

// Row texts of the sheet (1-based row numbers) joined with "|".
QString rowText(const std::map<QString, RawCell> &cells, int row, int columns)
{
    QStringList parts;
    for (int c = 0; c < columns; ++c) {
        // Callers count rows from 1 as the sheet does, but `cellName` counts from 0: row 4, column
        // 0 becomes "A4". A cell that is missing reads as empty text, so the number of separators
        // stays fixed.
        auto it = cells.find(kovantu::xlsx::cellName(row - 1, c));
        parts << (it == cells.end() ? QString() : it->second.value);
    }
    return parts.join(QLatin1Char('|'));
}

// Gives three matching records, each under a different employee, with 박민수's group closed. The
// steps depend on their order: the groups must exist before they can be opened, and all are opened
// before the one is closed.
std::unique_ptr<Grid> filteredGroupedGrid()
{
    auto g = customerGrid(true);
    g->setFooterVisible(true);
    g->setGroupCountFormat("Count=#,##0");
    g->show();
    // The pattern also finds 전자 at the start of a longer name, as 전자랜드 shows.
    g->setFilterText("cu_nick", "%전자"); // 삼성전자 000123, LG전자 B003, 전자랜드 D006
    g->setGrouping({"da_name"});
    g->expandAll();
    // 박민수's group closed: its record is filtered in but not shown.
    for (const QModelIndex &i : g->viewModel().groupIndexes())
        if (g->viewModel().groupValue(i).toString() == "박민수")
            g->view()->collapse(i);
    return g;
}

} // namespace

TEST(GridExport, XlsxHoldsExactlyTheShownRowsWithTextKeptAsText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("거래처 관리.xlsx");
    auto g = filteredGroupedGrid();
    QString error;
    ASSERT_TRUE(exportXlsx(*g, path, &error)) << error.toStdString();

    const auto cells = readSheet(path);
    // Columns shown: 코드, 거래처명, 전화번호1, 잔액, 구분, 사업자번호, 거래시작일 (담당사원 is grouped).
    const int n = 7;
    // A band's caption sits in the first column it covers and leaves the others blank: 거래처 covers
    // two columns, 관리 the last three.
    EXPECT_EQ(rowText(cells, 1, n), "거래처||연락처|금액|관리||");
    EXPECT_EQ(rowText(cells, 2, n), "코드|거래처명|전화번호1|잔액|구분|사업자번호|거래시작일");
    // Only the first cell is compared, because the group's sums follow in the same row; the
    // balance is checked further down as D3.
    EXPECT_EQ(rowText(cells, 3, n).section('|', 0, 0), "담당사원 : 김철수 (Count=1)");
    EXPECT_EQ(rowText(cells, 4, n), "000123|삼성전자|02-111-2222|1000|매출처|123-45-67890|2024-01-05");
    // A closed group keeps its header row, and the next row is already the following group's
    // header.
    EXPECT_EQ(rowText(cells, 5, n).section('|', 0, 0), "담당사원 : 박민수 (Count=1)");
    EXPECT_EQ(rowText(cells, 6, n).section('|', 0, 0), "담당사원 : 이영희 (Count=1)");
    EXPECT_EQ(rowText(cells, 7, n), "B003|LG전자|031-333-4444|-500|매출처|107-86-00001|2023-11-30");
    // The footer covers filtered records, shown or not. The visible balances 1000 and -500 make
    // 500, and the closed group's record brings the rest of the 550 and the third count.
    EXPECT_EQ(rowText(cells, 8, n), "|Count=3||550|||"); // the footer
    // The footer must be the last row, without even an empty cell below it.
    EXPECT_EQ(cells.count("A9"), 0u);
    for (const auto &[ref, cell] : cells)
        EXPECT_NE(cell.value, "D006") << "a record of a collapsed group was exported at " << ref.toStdString();

    // Text stays text; numbers are numbers.
    const auto isString = [](const RawCell &c) { return c.type == "s" || c.type == "inlineStr" || c.type == "str"; };
    EXPECT_TRUE(isString(cells.at("A4"))) << cells.at("A4").type.toStdString();
    // Stored as a number, the code would lose its leading zeros and read 123.
    EXPECT_EQ(cells.at("A4").value, "000123");
    EXPECT_TRUE(isString(cells.at("F4")));
    EXPECT_EQ(cells.at("F4").value, "123-45-67890");
    EXPECT_TRUE(isString(cells.at("B4")));
    EXPECT_EQ(cells.at("D4").type, "");
    EXPECT_EQ(cells.at("D7").value.toDouble(), -500);
    EXPECT_EQ(cells.at("D3").type, ""); // the group's sum, a number
    EXPECT_EQ(cells.at("D3").value.toDouble(), 1000);

    // The program's reader agrees.
    kovantu::xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    // This reader counts from 0, so row 3, column 0 is the A4 checked above.
    EXPECT_EQ(reader.cell(3, 0).kind, kovantu::xlsx::Cell::Text);
    EXPECT_EQ(reader.cell(3, 0).text, "000123");
    EXPECT_EQ(reader.cell(3, 3).kind, kovantu::xlsx::Cell::Number);
}

TEST(GridExport, ReportOfAGroupedViewHasItsGroupRows)
{
    auto g = filteredGroupedGrid();
    const GridPrintout p = gridPrintout(*g);
    ASSERT_EQ(p.columns.size(), 7u);
    EXPECT_EQ(p.columns[1].caption, "거래처명");
    // Unmarked, a grid's leading text columns are its keys.
    EXPECT_TRUE(p.columns[0].key && p.columns[1].key);
    EXPECT_FALSE(p.columns[2].key);
    ASSERT_EQ(p.bands.size(), 4u);
    EXPECT_EQ(p.bands[3].caption, "관리");
    // Bands refer to positions among the printed columns: first 4 and span 3 cover 구분, 사업자번호 and
    // 거래시작일.
    EXPECT_EQ(p.bands[3].first, 4);
    EXPECT_EQ(p.bands[3].span, 3);

    QStringList kinds;
    // Each row is reduced to its kind and first cell, as in "kind:000123", so one comparison
    // covers both the order and the type of all rows.
    for (const auto &row : p.rows)
        kinds << QString::number(int(row.kind)) + ":" + row.cells.value(0);
    using R = kovantu::report::TableRow;
    // Each group: its header, its shown records, then its summaries; the footer closes.
    EXPECT_EQ(kinds, QStringList({QString("%1:담당사원 : 김철수 (Count=1)").arg(R::GroupHeader),
                                  QString("%1:000123").arg(R::Detail),
                                  QString("%1:").arg(R::GroupFooter),
                                  QString("%1:담당사원 : 박민수 (Count=1)").arg(R::GroupHeader),
                                  QString("%1:").arg(R::GroupFooter),
                                  QString("%1:담당사원 : 이영희 (Count=1)").arg(R::GroupHeader),
                                  QString("%1:B003").arg(R::Detail),
                                  QString("%1:").arg(R::GroupFooter),
                                  QString("%1:").arg(R::Summary)}));
    // Row 2 closes 김철수's group and cell 3 is the balance. The report holds formatted text,
    // "1,000", where the workbook holds the bare number 1000.
    EXPECT_EQ(p.rows[2].cells.value(3), "1,000");
    EXPECT_EQ(p.rows[8].cells.value(1), "Count=3");

    const auto report = gridReport(*g, "거래처 LIST", kovantu::report::gridPrintFrame());
    EXPECT_EQ(report.pageCount(), 1);
    const QImage page = kovantu::report::renderPage(report, 0, 96);
    EXPECT_FALSE(page.isNull());
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(KOVANTU_SCREENSHOT_DIR);
    page.save(QDir(KOVANTU_SCREENSHOT_DIR).filePath("grid_print.png"));
}

TEST(GridExport, ScreenshotOfABusinessGrid)
{
    std::vector<GridColumn> cols = customerColumns(true);
    auto g = std::make_unique<Grid>(cols, customerBands());
    std::vector<Record> rows = customerRows();
    for (int i = 0; i < 24; ++i) {
        // The row is copied before it is changed, so the source stays intact and growing the
        // vector cannot disturb it. Taking `i % 6` draws only on the first six rows, which must
        // therefore exist.
        Record r = rows[size_t(i % 6)];
        r[0] = 100 + i;
        // Key, code and amount are varied to tell the copies apart: for i = 7, row 1 is reused
        // with key 107, the suffix "-07" and its amount times 8.
        r[1] = QString("%1-%2").arg(r[1].toString()).arg(i, 2, 10, QChar('0'));
        r[4] = r[4].toDouble() * (i + 1);
        rows.push_back(r);
    }
    g->setRows(rows);
    // Both style callbacks capture nothing and read through the model passed to them, so they hold
    // no reference to the local grid.
    g->model().setRowStyle([](const GridModel &m, int r) {
        const QString kind = m.value(r, "kind").toString();
        if (kind == "매입처")
            return CellStyle{QColor(242, 242, 242), {}, false};
        if (kind == "혼합처")
            return CellStyle{QColor(255, 255, 225), {}, false};
        return CellStyle{};
    });
    g->model().setCellStyle([](const GridModel &m, int r, int c) {
        // The column is recognised by its field name, not its position, so the rule survives a
        // change in column order.
        if (m.column(c).field == "cu_nowwon" && m.value(r, c).toDouble() < 0)
            return CellStyle{{}, Qt::red, false};
        return CellStyle{};
    });
    g->setGroupByBoxVisible(true);
    g->setFilterRowVisible(true);
    g->setFooterVisible(true);
    g->setGroupCountFormat("Count=#,##0");
    g->resize(1000, 460);
    g->show();
    g->setFilterText("cu_nick", "%전자");
    g->setGrouping({"da_name"});
    CollapseToLevel(*g, 0);
    g->setSort({{"cu_nowwon", Qt::DescendingOrder}});
    // The index comes from the filtered list, so the focused record is one that passes the filter;
    // `at(1)` needs at least two matches.
    g->focusRecord(g->filteredRecords().at(1));
    // Runs the pending layout and paint events, so that the picture shows the final state.
    QApplication::processEvents();
    const QImage shot = g->grab().toImage();
    QDir().mkpath(KOVANTU_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QDir(KOVANTU_SCREENSHOT_DIR).filePath("grid.png")));
    // The grid was resized to 1000, and the image has the same width when the device pixel ratio
    // is 1.
    EXPECT_EQ(shot.width(), 1000);
}

TEST(GridExport, ScreenshotOfARegisterList)
{
    // The register shape: no bands, a hidden key, group rows and group footers with the count
    // under 거래처명 and the balance sum, a negative sum in red.
    auto g = customerGrid(false);
    g->setGroupByBoxVisible(true);
    g->setFooterVisible(true);
    g->setGroupFootersVisible(true);
    g->setIndicatorStyle({Qt::white, {}, false}); // a saved layout is in force
    g->resize(820, 380);
    g->show();
    g->setGrouping({"da_name"});
    g->expandAll();
    g->focusRecord(2);
    QApplication::processEvents();
    const QImage shot = g->grab().toImage();
    QDir().mkpath(KOVANTU_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QDir(KOVANTU_SCREENSHOT_DIR).filePath("grid_register.png")));
}

TEST(GridExport, AWideGridContinuesOnColumnPagesRepeatingItsKeys)
{
    // 40 columns: a code, a name, 38 amounts.
    std::vector<GridColumn> columns;
    auto add = [&](const QString &field, const QString &caption, ColumnKind kind) {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.kind = kind;
        c.width = 40; // the screen's narrow widths play no part in the print
        columns.push_back(c);
    };
    add("code", "코드", ColumnKind::Text);
    add("name", "거래처명", ColumnKind::Text);
    // The amounts follow the code and the name, so 금액i is column i + 1, counted from 0.
    for (int i = 1; i <= 38; ++i)
        add(QString("m%1").arg(i), QString("금액%1").arg(i), ColumnKind::Number);
    std::vector<Record> rows;
    for (int r = 1; r <= 5; ++r) {
        Record rec{QString("C%1").arg(r, 4, 10, QChar('0')), QString("거래처%1").arg(r)};
        // Each amount is unique, which lets a number found in the PDF identify its cell: row 4
        // under 금액1 holds 4 × 1234567 + 1 = 4938269.
        for (int i = 1; i <= 38; ++i)
            rec.push_back(1234567.0 * r + i);
        rows.push_back(rec);
    }
    auto g = std::make_unique<Grid>(columns);
    g->setRows(rows);

    const auto report = gridReport(*g, "넓은 목록", kovantu::report::gridPrintFrame());
    // Stops the test here if everything fits on one page, since the checks below ask for a second
    // set of columns.
    ASSERT_GE(report.columnPageCount(), 2);
    // Five rows fit one page in height, so the pages differ only in their columns.
    EXPECT_EQ(report.pageCount(), report.columnPageCount());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("wide.pdf");
    QString error;
    ASSERT_TRUE(kovantu::report::writePdf(report, pdf, &error)) << error.toStdString();

    // Page 2 reads its rows by the repeated code and name, and its amounts whole.
    const QString second = pdfText(pdf, 2);
    // Page 2 of the PDF is index 1 here. Its first two entries are the repeated code and name, so
    // entry 2 is the first new column. If that were column 12, it would be 금액11, with 4,938,279 in
    // row 4.
    const int firstOnSecond = report.pageColumns(1).at(2);
    for (const QString &text : {QString("코드"), QString("거래처명"), QString("C0003"), QString("거래처5"),
                                QString("금액%1").arg(firstOnSecond - 1), QString("%L1").arg(1234567.0 * 4 + firstOnSecond - 1, 0, 'f', 0)})
        EXPECT_TRUE(second.contains(text)) << text.toStdString() << " not on page 2:\n" << second.toStdString();
    // The trailing space keeps 금액1 from matching 금액10 to 금액19, which may well be on this page.
    EXPECT_FALSE(second.contains("금액1 ")) << "the first page's columns are not repeated";
    // U+2026 is the ellipsis, the sign of text cut to fit its column.
    EXPECT_FALSE(second.contains(QChar(0x2026))) << second.toStdString();
    EXPECT_TRUE(second.contains(QString("2/%1").arg(report.pageCount())));
    EXPECT_TRUE(kovantu::report::renderPage(report, 1, 110).save(QDir(KOVANTU_SCREENSHOT_DIR).filePath("grid_print_wide_page2.png")));

    // A grid that marks its keys repeats those alone.
    columns[0].printKey = true;
    Grid marked(columns);
    marked.setRows(rows);
    const auto markedReport = gridReport(marked, "넓은 목록", kovantu::report::gridPrintFrame());
    ASSERT_GE(markedReport.columnPageCount(), 2);
    const std::vector<int> shown = markedReport.pageColumns(1);
    EXPECT_EQ(shown.at(0), 0);
    // Were the name still repeated, entry 1 would be column 1; a larger number means that the
    // amounts follow the code directly.
    EXPECT_GT(shown.at(1), 1) << "the name is not a key of this grid";
}
