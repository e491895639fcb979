/*
 * Checks report printing by its results: tables are laid out, painted, written to PDF and image
 * files, printed and previewed, and what comes out is read back. Layout tests replay a page
 * through pageTexts into a RecordingDevice and compare the recorded text positions with what the
 * report says of its rows, columns and widths. Output tests read the written PDF with readPdf and
 * firstRectangles, mostly on SquarePages, whose pages are told apart by where their square lies.
 * Preview tests trigger the window's actions by object name; a dialog blocks the trigger, so a
 * timer that closes it is queued first.
 */
#include "support/screenshots.h"
#include "platform/report/pages.h"
#include "platform/report/preview.h"
#include "platform/report/savedialog.h"
#include "platform/report/tablereport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextItem>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using namespace kovantu::report;

// Stays in the global namespace because GoogleTest finds PrintTo by argument-dependent lookup,
// which for a QString looks there. Moved into the unnamed namespace below, it would not be found
// and failed comparisons would no longer show plain text.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using kovantu::test::screenshotPath;

// Month, day, minute and second have one digit each, so the expected footer text 2024-03-05
// 14:07:09 also proves the zero padding.
const QDateTime kPrinted(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kLongText = QStringLiteral("아주 긴 품목 이름이 칸을 넘어서 옆 칸에 겹치면 안 되는 경우의 시험 문장");

// The sales list the tests print: 120 lines under two regions and three customers each, with
// customer and region subtotals and a grand total.
TableRow makeRow(TableRow::Kind kind, int level, QStringList cells)
{
    // Cells may be fewer than the report's columns: the subtotal rows below stop at the fifth
    // cell, and group headers have just one.
    TableRow row;
    row.kind = kind;
    row.level = level;
    row.cells = std::move(cells);
    return row;
}

std::vector<TableRow> salesRows()
{
    // Gives 137 rows: a region has its header, three customers of 22 rows (header, 20 lines,
    // subtotal) and its own subtotal, 68 in all; two regions make 136, and the grand total is the
    // last.
    std::vector<TableRow> rows;
    int line = 0;
    for (const QString &region : {QStringLiteral("서울"), QStringLiteral("부산")}) {
        rows.push_back(makeRow(TableRow::GroupHeader, 0, {QStringLiteral("지역 : ") + region}));
        for (int customer = 1; customer <= 3; ++customer) {
            const QString name = QStringLiteral("%1 거래처 %2").arg(region).arg(customer);
            rows.push_back(makeRow(TableRow::GroupHeader, 1, {QStringLiteral("거래처 : ") + name}));
            for (int i = 0; i < 20; ++i) {
                // Runs on across customers and regions, 1 to 120, so each product text is unique
                // and a drawn text can be traced back to one row.
                ++line;
                TableRow row;
                row.cells = {QStringLiteral("2024-01-%1").arg(i + 1, 2, 10, QLatin1Char('0')), name,
                             line == 7 ? kLongText : QStringLiteral("품목 L%1").arg(line, 3, 10, QLatin1Char('0')),
                             QStringLiteral("BOX"), QString::number(i + 1), QStringLiteral("1,500"),
                             QStringLiteral("%L1").arg((i + 1) * 1500)};
                rows.push_back(row);
            }
            // Quantities run from 1 to 20 for each customer, which adds up to 210; three customers
            // make the region's 630 and two regions the grand total of 1,260. The three blanks put
            // the sum under the quantity column.
            rows.push_back(makeRow(TableRow::GroupFooter, 1, {QStringLiteral("소계"), {}, {}, {}, QStringLiteral("210")}));
        }
        rows.push_back(makeRow(TableRow::GroupFooter, 0, {QStringLiteral("지역 계"), {}, {}, {}, QStringLiteral("630")}));
    }
    rows.push_back(makeRow(TableRow::Summary, 0, {QStringLiteral("합계"), {}, {}, {}, QStringLiteral("1,260")}));
    return rows;
}

std::vector<TableColumn> salesColumns()
{
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {{QStringLiteral("일자")}, {QStringLiteral("거래처")}, {QStringLiteral("품목")}, {QStringLiteral("규격")},
            {QStringLiteral("수량"), right}, {QStringLiteral("단가"), right}, {QStringLiteral("금액"), right}};
}

std::vector<TableBand> salesBands()
{
    // A band is its caption, its first column and its number of columns. These three cover columns
    // 0-1, 2-3 and 4-6, so all seven columns stand under a band.
    return {{QStringLiteral("거래"), 0, 2}, {QStringLiteral("품목 정보"), 2, 2}, {QStringLiteral("금액 정보"), 4, 3}};
}

TableReport salesReport()
{
    // The tests share the standard grid frame and change just the centre of the footer, so that
    // this text can be looked for on each page.
    PageFrame frame = gridPrintFrame();
    frame.footerCentre = QStringLiteral("코반투상사");
    TableReport report(frame, QStringLiteral("매출 내역"), salesColumns(), salesBands(), salesRows(),
                       kPrinted);
    report.setReportTitle(QStringLiteral("기간 : 2024-01-01 ~ 2024-01-31"));
    return report;
}

// A paint device that keeps the texts drawn on it with their place in device pixels
// (10 per millimetre), so a test can read a page as it was laid out.
struct DrawnText {
    QString text;
    double x0, x1, y;      // start, end and baseline
    double pixelHeight;    // the font's size on the device
    bool bold;
};

// Claims all paint features so that QPainter hands text over as text, in the painter's own
// coordinates, instead of emulating what an engine lacks. The empty overrides drop fills, lines
// and images, which leaves texts as the one record of a page, in painting order.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // The item arrives in logical units, so its start and its end, one text width further on,
        // are both mapped to device pixels.
        const QTransform t = painter()->deviceTransform();
        const QPointF a = t.map(p), b = t.map(p + QPointF(item.width(), 0));
        // Holds for fonts set by pixel size, as pixelSize() is -1 for one set in points. The
        // vertical scale turns it into device pixels: 19 px under a scale of 25.4 / 96 * 10
        // becomes about 50.3.
        const double height = item.font().pixelSize() * t.m22();
        // Font fallback cuts one string into pieces; glue those that continue each other.
        if (!texts.empty()) {
            DrawnText &last = texts.back();
            // A piece continues the last text when it has the same baseline and size and starts
            // within a pixel of where that one ended. Only the latest text is compared, so the
            // pieces of a string must arrive one after the other. The joined text keeps the weight
            // of its first piece.
            if (qAbs(last.y - a.y()) < 0.5 && qAbs(last.x1 - a.x()) < 1.0 && qAbs(last.pixelHeight - height) < 0.5) {
                last.text += item.text();
                last.x1 = b.x();
                return;
            }
        }
        texts.push_back({item.text(), a.x(), b.x(), a.y(), height, item.font().bold()});
    }
    std::vector<DrawnText> texts;
};

// Stands for a sheet of paper of the given size in millimetres. Its engine outlives the painter,
// so the recorded texts can be read once painting has ended.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSizeF mm) : mm_(mm) {}
    QPaintEngine *paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const yet has to hand out a pointer through which the
    // painter changes the engine.
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        // Ten pixels per millimetre: A4 landscape, 297 x 210 mm, becomes 2970 x 2100 pixels. kPx
        // has to stay equal to this factor.
        case PdmWidth: return qRound(mm_.width() * 10);
        case PdmHeight: return qRound(mm_.height() * 10);
        case PdmWidthMM: return qRound(mm_.width());
        case PdmHeightMM: return qRound(mm_.height());
        // 254 dpi is the same ten pixels per millimetre, 25.4 mm to the inch. Resolution and size
        // have to agree, or fonts and lengths would be scaled differently.
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 254;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        // Qt asks for this ratio as an integer multiplied by a fixed factor, so a ratio of 1 is
        // the factor itself.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSizeF mm_;
};

constexpr double kPx = 10;   // device pixels per millimetre of the recording device

// The texts of one page, in device pixels from the paper's corner, painted as the outputs
// paint: origin at the printable area, millimetre units.
std::vector<DrawnText> pageTexts(const PageSource &doc, int index)
{
    const QPageLayout layout = doc.pageLayout();
    // Takes the full sheet, not the printable area, so recorded positions count from the paper's
    // corner and include the margins.
    RecordingDevice device(layout.fullRect(QPageLayout::Millimeter).size());
    QPainter painter(&device);
    const QPointF origin = layout.paintRect(QPageLayout::Millimeter).topLeft();
    // Translating comes before scaling, so the offset is given in device pixels: a 12.7 mm margin
    // moves the origin by 127. After the scale the same call would move it by 1270.
    painter.translate(origin.x() * kPx, origin.y() * kPx);
    painter.scale(kPx, kPx);
    doc.paintPage(index, painter);
    // Painting is finished before the texts are copied out of the device, which goes out of scope
    // with this function.
    painter.end();
    return device.engine.texts;
}

// Matches the whole string and returns the first hit in painting order, or null. The pointer leads
// into the vector passed in, so the caller keeps that vector alive as long as it reads the result;
// with a temporary vector only the test against null is possible.
const DrawnText *findText(const std::vector<DrawnText> &texts, const QString &text)
{
    for (const DrawnText &t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

// Stays at zero pages and no boxes when the file cannot be opened, so a PDF that was not written
// shows up as a wrong page count.
struct PdfFacts {
    int pages = 0;
    std::vector<QSizeF> mediaBoxes;   // in points
};

PdfFacts readPdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 turns each byte into one character, so the binary streams in the file cannot upset
    // the search for the plain text dictionaries between them.
    const QString pdf = QString::fromLatin1(file.readAll());
    PdfFacts facts;
    // The lookahead rejects a following letter; without it the page tree's own /Type /Pages would
    // count as one more page.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    facts.pages = int(pdf.count(page));
    // The box holds two opposite corners as x0 y0 x1 y1, so [0 0 842 595] yields 842 x 595. A box
    // without exactly four numbers is passed over.
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[([^\\]]*)\\]"));
    for (auto it = box.globalMatch(pdf); it.hasNext();)
    {
        const QStringList n = it.next().captured(1).simplified().split(QLatin1Char(' '));
        if (n.size() == 4)
            facts.mediaBoxes.emplace_back(n[2].toDouble() - n[0].toDouble(), n[3].toDouble() - n[1].toDouble());
    }
    return facts;
}

// Where the first filled rectangle of each page lands, in PDF points from the paper's
// bottom-left corner: the content streams are inflated and their q/Q/cm operators followed.
std::vector<QPointF> firstRectangles(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = file.readAll();
    std::vector<QPointF> found;
    qsizetype at = 0;
    // Looks for the keyword in the raw bytes. The word counts as the start of a stream only with a
    // line end right after it; elsewhere the search moves on behind it.
    while ((at = pdf.indexOf("stream", at)) >= 0) {
        qsizetype begin = at + 6;
        if (pdf.mid(begin, 2) == "\r\n")
            begin += 2;
        else if (pdf.mid(begin, 1) == "\n")
            begin += 1;
        else {
            at = begin;
            continue;
        }
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        // Jumps behind the nine letters of endstream, which itself contains the word searched for
        // and would otherwise be met on the next round.
        at = end + 9;
        QByteArray packed(4, '\0');
        // qUncompress expects the unpacked length in four bytes ahead of the zlib data, which a
        // PDF stream does not have. The bytes 00 10 00 00 say 1,048,576.
        packed[1] = char(0x10);   // a generous size hint for qUncompress, big-endian
        const QByteArray text = qUncompress(packed + pdf.mid(begin, end - begin));
        // Streams that do not inflate give an empty array and end here too, along with those that
        // draw no rectangle. Such a stream adds no entry, so the result has one point for each
        // stream with a rectangle.
        if (!text.contains(" re"))
            continue;
        // Each content stream starts with an identity matrix and an empty stack, as nothing
        // carries over from the page before.
        std::vector<QTransform> stack;
        QTransform ctm;
        QList<double> operands;
        // PDF operators follow their operands, so numbers are collected until a word comes and
        // that word then uses the last ones it needs.
        for (const QByteArray &token : text.simplified().split(' ')) {
            bool number = false;
            const double value = token.toDouble(&number);
            if (number) {
                operands << value;
                continue;
            }
            if (token == "q")
                stack.push_back(ctm);
            else if (token == "Q" && !stack.empty()) {
                ctm = stack.back();
                stack.pop_back();
            } else if (token == "cm" && operands.size() >= 6) {
                const auto m = operands.mid(operands.size() - 6);
                // The new matrix goes on the left: cm puts its transform in front of the current
                // one, so a point passes through the newest matrix first. Qt maps points as row
                // vectors like PDF, so the order carries over unchanged.
                ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * ctm;
            } else if (token == "re" && operands.size() >= 4) {
                const auto r = operands.mid(operands.size() - 4);
                // Maps the corner named by the operands, not the lowest one. For pages painted
                // with y running down, that is the square's top left, which is why the tests
                // expect it at 595 - 36 from the bottom.
                found.push_back(ctm.map(QPointF(r[0], r[1])));
                // The first rectangle settles this stream; the outer loop goes on with the next
                // one.
                break;
            }
            // Each operator uses up its operands, known or not, so the numbers of a colour or a
            // line width cannot slip into the next cm or re.
            operands.clear();
        }
    }
    return found;
}

// A document of plain pages: a 10 mm black square at the printable area's corner, moved
// right by 20 mm for each page after the first so that a page is known by it.
class SquarePages : public PageSource {
public:
    // Margins of 12.7 mm are half an inch, exactly 36 pt, which keeps the expected PDF positions
    // easy to work out.
    SquarePages(int pages, QPageLayout::Orientation orientation = QPageLayout::Landscape)
        : pages_(pages),
          layout_(QPageSize(QPageSize::A4), orientation, QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter) {}
    QPageLayout pageLayout() const override { return layout_; }
    int pageCount() const override { return pages_; }
    void paintPage(int index, QPainter &painter) const override
    {
        // Drawn in millimetres, on the promise that the caller has set origin and scale. Index 0
        // covers x from 0 to 10, index 1 from 20 to 30, index 2 from 40 to 50.
        painter.fillRect(QRectF(20 * index, 0, 10, 10), Qt::black);
    }

private:
    int pages_;
    QPageLayout layout_;
};

} // namespace

TEST(TableReportOutput, PdfIsA4LandscapeWithOnePageObjectPerPage)
{
    const TableReport report = salesReport();
    // Makes sure the sample data has a first, a middle and a last page, so the counts below do not
    // pass on a single sheet.
    ASSERT_GE(report.pageCount(), 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sales.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(report, path, &error)) << error.toStdString();

    const PdfFacts pdf = readPdf(path);
    EXPECT_EQ(pdf.pages, report.pageCount());
    // One box per page is required before their sizes are looked at; with an empty list the loop
    // below would check nothing.
    ASSERT_EQ(int(pdf.mediaBoxes.size()), report.pageCount());
    for (const QSizeF &box : pdf.mediaBoxes) {   // A4 landscape: 842 x 595 pt
        EXPECT_NEAR(box.width(), 842, 0.5);
        EXPECT_NEAR(box.height(), 595, 0.5);
    }

    // Renders the first page at 96 dpi and keeps it as a screenshot; the only check here is that
    // the image could be saved.
    const QImage first = renderPage(report, 0, 96);
    EXPECT_TRUE(first.save(screenshotPath("report_page1.png")));
}

TEST(PdfOutput, PaintsInMillimetresFromThePrintableAreasCorner)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("squares.pdf"));
    ASSERT_TRUE(writePdf(SquarePages(2), path));
    const std::vector<QPointF> squares = firstRectangles(path);
    ASSERT_EQ(squares.size(), 2u);
    // Points per millimetre, about 2.835. The second square is 20 mm further right: 36 + 56.7 =
    // 92.7 pt.
    const double pt = 72 / 25.4;
    EXPECT_NEAR(squares[0].x(), 36, 0.5);   // 12.7 mm
    // PDF counts y from the bottom edge, so the square's top, 36 pt below the upper edge, lies at
    // 559.
    EXPECT_NEAR(squares[0].y(), 595 - 36, 0.5);
    EXPECT_NEAR(squares[1].x(), 36 + 20 * pt, 0.5);
}

TEST(TableReportOutput, WritingToAMissingFolderFailsWithAReason)
{
    const TableReport report = salesReport();
    QTemporaryDir dir;
    QString error;
    // None of the three folders exists, so this also proves that writing does not create them. The
    // reason has to come back through error.
    EXPECT_FALSE(writePdf(report, dir.filePath(QStringLiteral("no/such/folder/x.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TableReportPagination, EveryRowOnExactlyOnePageWithHeadersRepeated)
{
    const TableReport report = salesReport();
    const int total = int(salesRows().size());
    const int pages = report.pageCount();
    const std::vector<TableRow> rows = salesRows();

    // Pages follow each other without gap or overlap, and only a page ending before a group
    // header or the last page is short.
    int next = 0, fullPage = 0;
    for (int i = 0; i < pages; ++i) {
        // pageRows gives the index of the first row and the number of rows, not the last index.
        const auto [first, count] = report.pageRows(i);
        EXPECT_EQ(first, next) << "page " << i;
        EXPECT_GT(count, 0);
        // The largest count found on a page is taken as what a full page holds, so the next loop
        // can start only after this one has seen all pages.
        fullPage = std::max(fullPage, count);
        next = first + count;
        if (next < total)
        {
            // A header as the last row of a page would be parted from its group. The final page is
            // exempt, as no row follows it.
            EXPECT_NE(rows[size_t(next - 1)].kind, TableRow::GroupHeader) << "page " << i << " ends on a group header";
        }
    }
    EXPECT_EQ(next, total);
    for (int i = 0; i + 1 < pages; ++i) {
        const auto [first, count] = report.pageRows(i);
        if (count < fullPage) {   // cut short only to carry a group header over
            // The row that starts the next page explains the gap: it has to be the header that was
            // moved over. Where a region and its first customer begin together, that row is the
            // region's header.
            EXPECT_EQ(rows[size_t(first + count)].kind, TableRow::GroupHeader) << "page " << i;
        }
    }

    // Each page carries the title, the report title, band and column headers and its footer,
    // and exactly the rows pageRows gives it.
    std::map<QString, std::set<int>> seenOn;   // a line's unique product text -> pages
    for (int i = 0; i < pages; ++i) {
        const std::vector<DrawnText> texts = pageTexts(report, i);
        for (const char *fixed : {"매출 내역", "기간 : 2024-01-01 ~ 2024-01-31", "거래", "품목 정보", "금액 정보", "일자",
                                  "거래처", "품목", "규격", "수량", "단가", "금액", "2024-03-05 14:07:09", "코반투상사"})
            EXPECT_NE(findText(texts, QString::fromUtf8(fixed)), nullptr) << fixed << " missing on page " << i + 1;
        const QString pageText = QStringLiteral("%1/%2").arg(i + 1).arg(pages);
        const DrawnText *footer = findText(texts, pageText);
        // Ends the test when the footer is not found, because its position is read for each row
        // below.
        ASSERT_NE(footer, nullptr) << pageText.toStdString();
        for (const DrawnText &t : texts) {
            if (t.text.startsWith(QStringLiteral("품목 L")) || t.text.startsWith(QStringLiteral("아주 긴"))) {
                seenOn[t.text].insert(i);
                // The footer's baseline less its text height is about the top of its letters; a
                // row's baseline has to lie above that.
                EXPECT_LT(t.y, footer->y - footer->pixelHeight) << "row runs into the footer on page " << i + 1;
            }
        }
        const auto [first, count] = report.pageRows(i);
        for (int r = first; r < first + count; ++r)
            if (rows[size_t(r)].kind == TableRow::Detail && !rows[size_t(r)].cells[2].startsWith(QStringLiteral("아주"))) {
                // Indexing the map adds an empty set for a text that was never drawn, so such a
                // text also fails the final check for exactly one page.
                EXPECT_TRUE(seenOn[rows[size_t(r)].cells[2]].count(i)) << "row " << r << " not on page " << i + 1;
            }
    }
    // 119 numbered products and the one long text. The long text is left out of the row by row
    // check above and is covered here and in the loop below.
    EXPECT_EQ(int(seenOn.size()), 120);
    for (const auto &[text, onPages] : seenOn)
        EXPECT_EQ(onPages.size(), 1u) << text.toStdString();
}

TEST(TableReportPagination, AGroupHeaderGoesOverWithItsGroup)
{
    auto detail = [] { return makeRow(TableRow::Detail, 0, {QStringLiteral("x")}); };
    // Far more rows than one page should take, so the first page comes out full and its count is
    // the capacity. Measuring it keeps the test free of row heights.
    std::vector<TableRow> plain(200, detail());
    const int perPage = TableReport(gridPrintFrame(), {}, salesColumns(), {}, plain).pageRows(0).second;
    ASSERT_GT(perPage, 10);

    // Leaves exactly one free place on the first page, which the header would take. With a
    // capacity of 30, rows 0 to 28 stay, the header at index 29 moves over, and the second page
    // holds it and its five rows.
    std::vector<TableRow> rows(size_t(perPage - 1), detail());
    rows.push_back(makeRow(TableRow::GroupHeader, 0, {QStringLiteral("그룹")}));
    rows.insert(rows.end(), 5, detail());
    const TableReport report(gridPrintFrame(), {}, salesColumns(), {}, rows);
    ASSERT_EQ(report.pageCount(), 2);
    EXPECT_EQ(report.pageRows(0), std::make_pair(0, perPage - 1));
    EXPECT_EQ(report.pageRows(1), std::make_pair(perPage - 1, 6));

    // Bands take a header row of their own, so a page holds one row less.
    EXPECT_EQ(TableReport(gridPrintFrame(), {}, salesColumns(), salesBands(), plain).pageRows(0).second, perPage - 1);
}

TEST(TableReportPagination, AnEmptyReportIsOnePageOfHeaders)
{
    TableReport report(gridPrintFrame(), QStringLiteral("빈 목록"), salesColumns(), {}, {}, kPrinted);
    // No rows still means one page, so a list without entries prints its title, captions and a
    // footer of 1/1. Its row range is empty and starts at 0.
    ASSERT_EQ(report.pageCount(), 1);
    EXPECT_EQ(report.pageRows(0), std::make_pair(0, 0));
    const std::vector<DrawnText> texts = pageTexts(report, 0);
    EXPECT_NE(findText(texts, QStringLiteral("빈 목록")), nullptr);
    EXPECT_NE(findText(texts, QStringLiteral("1/1")), nullptr);
    EXPECT_NE(findText(texts, QStringLiteral("금액")), nullptr);
}

TEST(TableReportLayout, StyleFontsAreScreenPixelsConvertedToMillimetres)
{
    const std::vector<DrawnText> texts = pageTexts(salesReport(), 0);
    const DrawnText *title = findText(texts, QStringLiteral("매출 내역"));
    const DrawnText *page = findText(texts, QStringLiteral("1/%1").arg(salesReport().pageCount()));
    // Both pointers are read from here on, so a text that was not found ends the test instead of
    // being dereferenced.
    ASSERT_TRUE(title && page);
    EXPECT_NEAR(title->pixelHeight, 19 * 25.4 / 96 * kPx, 0.2);   // 19 px = 5.03 mm
    EXPECT_TRUE(title->bold);
    EXPECT_NEAR(page->pixelHeight, 12 * 25.4 / 96 * kPx, 0.2);    // 12 px = 3.18 mm
    EXPECT_FALSE(page->bold);

    // Title centred on the page, footer page number against the right margin, print time
    // against the left one.
    const double left = 12.7 * kPx, right = (297 - 12.7) * kPx;
    // The side margins are equal, so the middle of the paper is also the middle of the printable
    // area. The tolerance of 2 pixels is 0.2 mm.
    EXPECT_NEAR((title->x0 + title->x1) / 2, 297 * kPx / 2, 2);
    // The text may stand up to 1.5 mm inside the margin, which leaves room for an inset, but the
    // next check does not let it cross the line. The print time is held to the same pair of checks
    // on the left.
    EXPECT_NEAR(page->x1, right, 1.5 * kPx);
    EXPECT_LE(page->x1, right);
    const DrawnText *time = findText(texts, QStringLiteral("2024-03-05 14:07:09"));
    ASSERT_TRUE(time);
    EXPECT_NEAR(time->x0, left, 1.5 * kPx);
    EXPECT_GE(time->x0, left);
    EXPECT_GT(title->y, 12.7 * kPx);          // inside the printable area, not in the margin
    EXPECT_LT(time->y, (210 - 12.7) * kPx);

    // Group and summary rows are bold, their first cell indented by level.
    const DrawnText *region = findText(texts, QStringLiteral("지역 : 서울"));
    const DrawnText *customer = findText(texts, QStringLiteral("거래처 : 서울 거래처 1"));
    ASSERT_TRUE(region && customer);
    EXPECT_TRUE(region->bold && customer->bold);
    // The region is level 0 and the customer level 1, so the difference between their left edges
    // is one step of indent: 4 mm, or 40 pixels.
    EXPECT_NEAR(customer->x0 - region->x0, 4 * kPx, 0.5);
    const DrawnText *detail = findText(texts, QStringLiteral("품목 L001"));
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->bold);
}

// ---- layout from content ----

// The cells of one page: each drawn text with the column it stands in (by the report's column
// edges), header captions included; page texts (title, footer) are left out.
struct PlacedText {
    DrawnText text;
    int column = -1;   // -1: inside no single column
};

std::vector<PlacedText> cellTexts(const TableReport &report, int page)
{
    const std::vector<int> columns = report.pageColumns(page);
    // Starts at the left margin and adds one edge per shown column, so column k of the page lies
    // between edge[k] and edge[k + 1].
    std::vector<double> edge{12.7 * kPx};
    for (int c : columns)
        edge.push_back(edge.back() + report.columnWidthsMm()[size_t(c)] * kPx);
    std::vector<PlacedText> out;
    for (const DrawnText &t : pageTexts(report, page)) {
        const double bodyHeight = 12 * 25.4 / 96 * kPx * report.textScale();
        const double footerTop = (210 - 12.7 - 6.35) * kPx;   // A4 landscape
        // Body text is 12 px, 31.75 device pixels at full scale and 19.05 at 60 %. Bold rows have
        // the same size and stay in; the footer is told apart by its place, below 1909.5 pixels.
        if (qAbs(t.pixelHeight - bodyHeight) > 0.3 || t.y > footerTop)
            continue;   // the title has a size of its own, the page footer its band
        PlacedText placed{t, -1};
        // A text belongs to a column only if both its ends lie within the edges, give or take 0.1
        // pixel. The stored number is the report's column, not the position on this page, so it
        // stays comparable between column pages.
        for (size_t k = 0; k + 1 < edge.size(); ++k)
            if (t.x0 >= edge[k] - 0.1 && t.x1 <= edge[k + 1] + 0.1)
                placed.column = columns[k];
        out.push_back(placed);
    }
    return out;
}

// Works like findText on placed texts: first exact match or null, pointing into the caller's
// vector.
const PlacedText *findCell(const std::vector<PlacedText> &texts, const QString &text)
{
    for (const PlacedText &t : texts)
        if (t.text.text == text)
            return &t;
    return nullptr;
}

TEST(TableReportLayout, ColumnsAreAsWideAsTheirCaptionOrWidestValue)
{
    // 거래처담당자 stays empty; 금액's widest value is the bold total; the code column holds a
    // group level's indent.
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // The last value marks a key column, which the report repeats at the start of each column page
    // when the columns do not fit on one.
    std::vector<TableColumn> columns{{QStringLiteral("코드"), Qt::AlignLeft | Qt::AlignVCenter, true},
                                     {QStringLiteral("거래처담당자")}, {QStringLiteral("Fax")},
                                     {QStringLiteral("금액"), right}};
    // The detail rows are level 1, so their first cell is indented. The group header's own text is
    // not expected to widen column 0: the width checked below comes from 000123.
    std::vector<TableRow> rows{makeRow(TableRow::GroupHeader, 0, {QStringLiteral("지역 : 서울")}),
                               makeRow(TableRow::Detail, 1, {QStringLiteral("000123"), {}, QStringLiteral("02-123-4568"), QStringLiteral("150,000")}),
                               makeRow(TableRow::Detail, 1, {QStringLiteral("B7"), {}, {}, QStringLiteral("-9,500")}),
                               makeRow(TableRow::Summary, 0, {{}, {}, {}, QStringLiteral("1,140,500")})};
    const TableReport report(gridPrintFrame(), QStringLiteral("목록"), columns, {}, rows, kPrinted);
    ASSERT_EQ(report.pageCount(), 1);
    // The four columns fit on the page, so nothing is shrunk and the widths can be compared with
    // the text at its full size.
    EXPECT_EQ(report.textScale(), 1);
    const std::vector<PlacedText> texts = cellTexts(report, 0);
    const std::vector<double> &width = report.columnWidthsMm();
    const double insets = 2 * 0.8;   // a cell's text inset on both sides

    struct Expect {
        const char *widest;   // the text that decides the column's width
        int column;
        double extraMm;       // what else the column holds beside its insets
    };
    for (const Expect &e : {Expect{"000123", 0, 4.0}, Expect{"거래처담당자", 1, 0}, Expect{"02-123-4568", 2, 0},
                            Expect{"1,140,500", 3, 0}}) {
        SCOPED_TRACE(e.widest);
        const PlacedText *t = findCell(texts, QString::fromUtf8(e.widest));
        ASSERT_NE(t, nullptr) << "cut or missing";
        EXPECT_EQ(t->column, e.column);
        // Drawn length in millimetres plus the 1.6 mm of insets has to give the column width, with
        // 4 mm more in column 0 for the indent of level 1. A column wider than its content fails
        // as well as one too narrow.
        EXPECT_NEAR(width[size_t(e.column)], (t->text.x1 - t->text.x0) / kPx + insets + e.extraMm, 0.3);
    }
    // The total is set in bold, which usually runs wider than the regular weight, so its column
    // has to be measured with the font it is drawn in.
    EXPECT_TRUE(findCell(texts, QStringLiteral("1,140,500"))->text.bold);
    // U+2026 is the ellipsis that marks a text cut to fit its cell.
    for (const PlacedText &t : texts)
        EXPECT_FALSE(t.text.text.contains(QChar(0x2026))) << t.text.text.toStdString();
}

struct OverflowCase {
    double pageWidths;     // the natural width of the columns, in page widths
    bool shrinks;          // the text is set smaller than the print font
    bool atLimit;          // at 60 %
    bool columnPages;      // the columns go on to further pages
};

class TableReportOverflow : public ::testing::TestWithParam<OverflowCase> {};

// Columns of amounts behind two key columns, as many as make the case's width, under bands of
// three columns each; ten rows.
TableReport amountsReport(double pageWidths, int rowCount = 10)
{
    // Takes a width in pages and finds the number of columns for it, so the cases do not depend on
    // the metrics of the installed font.
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    auto build = [&](int amounts) {
        std::vector<TableColumn> columns{{QStringLiteral("코드"), Qt::AlignLeft | Qt::AlignVCenter, true},
                                         {QStringLiteral("거래처명"), Qt::AlignLeft | Qt::AlignVCenter, true}};
        std::vector<TableBand> bands;
        for (int i = 0; i < amounts; ++i) {
            columns.push_back({QStringLiteral("금액%1").arg(i + 1), right});
            // Each third amount opens a band, and the last band takes what is left: eight amounts
            // give bands at columns 2, 5 and 8 with 3, 3 and 2 columns.
            if (i % 3 == 0)
                bands.push_back({QStringLiteral("묶음%1").arg(i / 3 + 1), 2 + i, std::min(3, amounts - i)});
        }
        std::vector<TableRow> rows;
        for (int r = 0; r < rowCount; ++r) {
            QStringList cells{QStringLiteral("C%1").arg(r, 5, 10, QLatin1Char('0')), QStringLiteral("거래처 %1").arg(r)};
            for (int i = 0; i < amounts; ++i)
                cells << QStringLiteral("%L1").arg(123456789 + r * 1000 + i);
            // All amounts keep nine digits, even with 120 rows, so the amount columns have nearly
            // the same natural width and can be compared with one another.
            rows.push_back(makeRow(TableRow::Detail, 0, cells));
        }
        return TableReport(gridPrintFrame(), QStringLiteral("금액 목록"), columns, bands, rows, kPrinted);
    };
    // One amount column's share of the page, from a report of one.
    const TableReport one = build(1);
    // The printable width of A4 landscape, 271.6 mm.
    const double available = 297 - 2 * 12.7;
    const double keys = one.columnWidthsMm()[0] + one.columnWidthsMm()[1];
    // Rounds down, so the natural width comes close to the wish without passing it, and at least
    // one amount is kept. With keys of 40 mm and amounts of 25 mm, 1.3 pages would give (353.08 -
    // 40) / 25, so 12 columns.
    const int amounts = std::max(1, int((pageWidths * available - keys) / one.columnWidthsMm()[2]));
    return build(amounts);
}

TEST_P(TableReportOverflow, ShrinksEvenlyToTheLimitThenContinuesOnColumnPages)
{
    const OverflowCase c = GetParam();
    const TableReport report = amountsReport(c.pageWidths);
    // At no more than 0.9 of the page this report is not shrunk, so its amount column gives the
    // natural width to measure the shrinking against.
    const TableReport natural = amountsReport(std::min(c.pageWidths, 0.9));
    const double available = 297 - 2 * 12.7;
    const int columns = int(report.columnWidthsMm().size());

    EXPECT_EQ(report.textScale() < 1, c.shrinks) << report.textScale();
    // Compared exactly: at the limit the scale has to be the value 0.6 itself, not something near
    // it.
    EXPECT_EQ(report.textScale() == 0.6, c.atLimit) << report.textScale();
    EXPECT_EQ(report.columnPageCount() > 1, c.columnPages);
    // Between full size and the limit the columns have to fill the page to within 2 mm. At the
    // limit they may run on to further pages, so this sum says nothing there.
    if (c.shrinks && !c.atLimit) {
        double total = 0;
        for (double w : report.columnWidthsMm())
            total += w;
        EXPECT_LE(total, available);
        EXPECT_GT(total, available - 2) << "shrunk no further than the page needs";
    }
    // Evenly: every amount column shrinks by the same share.
    const double amountWidth = report.columnWidthsMm()[2];
    for (int i = 3; i < columns; ++i)
        EXPECT_NEAR(report.columnWidthsMm()[size_t(i)], amountWidth, 0.3);
    // Takes 1.7 mm, a little over the two cell insets of 0.8 mm, off both widths as the part that
    // does not shrink with the text. A natural 25 mm column at 0.6 would come to 1.7 + 23.3 * 0.6,
    // about 15.7 mm.
    EXPECT_NEAR(amountWidth - 1.7, (natural.columnWidthsMm()[2] - 1.7) * report.textScale(), 0.3);

    // Pages run row page by row page, each through its column pages; each column page starts
    // with the key columns, and every other column is on exactly one column page.
    const int columnPages = report.columnPageCount();
    // Each page of rows needs the same number of column pages, so the total is a multiple of it.
    ASSERT_EQ(report.pageCount() % columnPages, 0);
    std::map<int, int> seen;
    for (int p = 0; p < columnPages; ++p) {
        const std::vector<int> shown = report.pageColumns(p);
        // Two key columns and at least one more; a column page with keys alone would never get
        // through the rest.
        ASSERT_GE(shown.size(), 3u);
        if (columnPages > 1) {
            EXPECT_EQ(shown[0], 0);
            EXPECT_EQ(shown[1], 1);
        }
        double width = 0;
        for (int col : shown) {
            ++seen[col];
            width += report.columnWidthsMm()[size_t(col)];
        }
        // The small allowance is for rounding in the sum of the widths.
        EXPECT_LE(width, available + 1e-6) << "column page " << p;
        EXPECT_EQ(report.pageRows(p), report.pageRows(0));
    }
    // Starts behind the two key columns, which appear on each column page and so are counted more
    // than once.
    for (int col = 2; col < columns; ++col)
        EXPECT_EQ(seen[col], 1) << "column " << col;

    // Every cell of every page reads whole inside its column, and the footer counts all pages.
    for (int p = 0; p < report.pageCount(); ++p) {
        const std::vector<PlacedText> texts = cellTexts(report, p);
        const std::vector<int> shown = report.pageColumns(p);
        for (const PlacedText &t : texts) {
            EXPECT_FALSE(t.text.text.contains(QChar(0x2026))) << t.text.text.toStdString() << " cut on page " << p + 1;
            // Band captions stand over up to three columns and may cross an edge, so the cell
            // check leaves them out. They still must not be cut.
            if (!t.text.text.startsWith(QStringLiteral("묶음"))) {
                EXPECT_GE(t.column, 0) << t.text.text.toStdString() << " crosses a cell edge on page " << p + 1;
            }
        }
        // Ten rows make a single page of rows, so each page of this report is a column page of the
        // same rows and has to show the first key.
        EXPECT_TRUE(findCell(texts, QStringLiteral("C00000"))) << "key on page " << p + 1;
        // Amount captions count from 1 and their columns from 2, so column c is captioned with c -
        // 1. This looks for the last column shown on the page.
        EXPECT_TRUE(findCell(texts, QStringLiteral("금액%1").arg(shown.back() - 1))) << "page " << p + 1;
        EXPECT_NE(findText(pageTexts(report, p), QStringLiteral("%1/%2").arg(p + 1).arg(report.pageCount())), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, TableReportOverflow, ::testing::Values(
    OverflowCase{0.9, false, false, false},   // fits at the print font
    OverflowCase{1.3, true, false, false},    // fits at about 77 %
    OverflowCase{3.0, true, true, true}));    // a third would fit even at 60 %: three column pages and more

TEST(TableReportLayout, BandsSplitAtColumnPagesAndPagesOfRowsComeFirst)
{
    // Wide and long at once: three page widths of columns and 120 rows, so both kinds of page
    // break occur in one report.
    const TableReport report = amountsReport(3.0, 120);
    const int columnPages = report.columnPageCount();
    ASSERT_GE(columnPages, 2);
    ASSERT_GT(report.pageCount() / columnPages, 1) << "rows take more than one page";
    // The page after a row page's last column page starts the next rows at the first columns.
    EXPECT_EQ(report.pageColumns(columnPages), report.pageColumns(0));
    // With two column pages, pages 0 and 1 show the first rows and page 2 goes on with the next
    // rows at the first columns. In general the row page is the page index divided by the number
    // of column pages.
    EXPECT_EQ(report.pageRows(columnPages).first, report.pageRows(0).second);
    EXPECT_EQ(report.pageRows(columnPages - 1), report.pageRows(0));

    // A band cut by the column page's edge shows on both pages over its own columns there.
    const std::vector<int> first = report.pageColumns(0), second = report.pageColumns(1);
    // The third entry on the second page is its first column after the two repeated keys, and it
    // has to carry on right after the last column of the first page.
    const int lastOnFirst = first.back(), firstOnSecond = second[2];
    ASSERT_EQ(firstOnSecond, lastOnFirst + 1);
    // Columns 2 to 4 belong to band 0, columns 5 to 7 to band 1, and so on. The band is cut when
    // the columns on both sides of the page break give the same number.
    const int band = (lastOnFirst - 2) / 3;
    const bool cut = (firstOnSecond - 2) / 3 == band;
    for (int p : {0, 1}) {
        const std::vector<DrawnText> texts = pageTexts(report, p);
        const DrawnText *caption = findText(texts, QStringLiteral("묶음%1").arg(band + 1));
        // When the break falls between two bands, this caption belongs to the first page alone and
        // the second page is not checked for it.
        if (p == 0 || cut) {
            ASSERT_NE(caption, nullptr) << "page " << p + 1;
            // Centred over the band's columns on this page.
            std::vector<int> shown = report.pageColumns(p);
            // Walks over the columns shown on this page with left as the running edge. A negative
            // from means that no column of the band has been met yet; the first one sets it and
            // each further one moves to.
            double left = 12.7 * kPx, from = -1, to = -1;
            for (int col : shown) {
                const double right = left + report.columnWidthsMm()[size_t(col)] * kPx;
                if (col >= 2 && (col - 2) / 3 == band) {
                    from = from < 0 ? left : from;
                    to = right;
                }
                left = right;
            }
            EXPECT_NEAR((caption->x0 + caption->x1) / 2, (from + to) / 2, 1) << "page " << p + 1;
        }
    }
    const QImage page = renderPage(report, 1, 110);
    EXPECT_TRUE(page.save(screenshotPath("report_column_page2.png")));
}

struct PageSizeCase {
    QPageLayout::Orientation orientation;
    int dpi;
    QSize expected;
};

class RenderPageSize : public ::testing::TestWithParam<PageSizeCase> {};

TEST_P(RenderPageSize, IsTheWholePaperWithTheOriginInsideTheMargins)
{
    const PageSizeCase c = GetParam();
    const SquarePages doc(1, c.orientation);
    // The image covers the whole paper, margins included, so its size depends on paper and
    // resolution and not on the printable area.
    const QImage image = renderPage(doc, 0, c.dpi);
    EXPECT_NEAR(image.width(), c.expected.width(), 1);
    EXPECT_NEAR(image.height(), c.expected.height(), 1);
    const double px = c.dpi / 25.4;
    // Three probes around the 10 mm square. At 96 dpi in landscape, pixel 66, 66 lies in its
    // middle and is black; 44, 66 lies 1 mm left of the margin line and 66, 89 lies 1 mm below the
    // square, both white paper.
    EXPECT_EQ(image.pixel(int((12.7 + 5) * px), int((12.7 + 5) * px)), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(int((12.7 - 1) * px), int((12.7 + 5) * px)), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(int((12.7 + 5) * px), int((12.7 + 11) * px)), qRgb(255, 255, 255));
}

// A length in pixels is millimetres / 25.4 * dpi: 297 mm is 1122.5 at 96 dpi and 3507.9 at 300
// dpi. The test allows one pixel for the rounding.
INSTANTIATE_TEST_SUITE_P(Sizes, RenderPageSize, ::testing::Values(
    PageSizeCase{QPageLayout::Landscape, 96, QSize(1123, 794)},
    PageSizeCase{QPageLayout::Portrait, 96, QSize(794, 1123)},
    PageSizeCase{QPageLayout::Landscape, 300, QSize(3508, 2480)}));

TEST(WriteImages, NamesPagesAndRefusesOtherFormats)
{
    QTemporaryDir dir;
    QString error;
    // With several pages the number goes between name and extension, counted from 1, and the plain
    // name is not written. A single page, as below, keeps the name it was given.
    ASSERT_TRUE(writeImages(SquarePages(3), dir.filePath(QStringLiteral("list.png")), 50, &error)) << error.toStdString();
    for (const char *name : {"list_1.png", "list_2.png", "list_3.png"}) {
        const QImage image(dir.filePath(QLatin1String(name)));
        // An image that does not load has an empty size, so this also fails when a page was not
        // written.
        EXPECT_EQ(image.size(), QSize(585, 413)) << name;   // 297 x 210 mm at 50 dpi
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("list.png"))));

    ASSERT_TRUE(writeImages(SquarePages(1), dir.filePath(QStringLiteral("one.jpg")), 50, &error));
    QFile jpeg(dir.filePath(QStringLiteral("one.jpg")));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(jpeg.read(3).startsWith("\xFF\xD8\xFF"));   // a JPEG, not a PNG under another name

    EXPECT_FALSE(writeImages(SquarePages(1), dir.filePath(QStringLiteral("one.tif")), 50, &error));
    EXPECT_FALSE(error.isEmpty());
    // Emptied so that the next check proves a new message for the unknown folder and not the one
    // left from the refused format.
    error.clear();
    EXPECT_FALSE(writeImages(SquarePages(1), dir.filePath(QStringLiteral("none/one.png")), 50, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PrintToPrinter, HonoursPageRangeAndCopies)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    // Printer pages count from 1, so this asks for the documents' indices 1 and 2.
    printer.setFromTo(2, 3);
    printer.setCopyCount(2);
    QString error;
    ASSERT_TRUE(print(SquarePages(4), printer, &error)) << error.toStdString();
    ASSERT_FALSE(printer.supportsMultipleCopies());   // so the copies are ours to paint
    const PdfFacts pdf = readPdf(path);
    // Two pages in two copies; the document's own four pages would give the same number, so the
    // square positions below tell the two apart.
    EXPECT_EQ(pdf.pages, 4);
    // Collated: pages 2, 3, 2, 3, each at the printable area's corner (12.7 mm = 36 pt from
    // the left and top edges), its square moved by 20 mm a page.
    const std::vector<QPointF> squares = firstRectangles(path);
    ASSERT_EQ(squares.size(), 4u);
    const double pt = 72 / 25.4;
    for (size_t i = 0; i < squares.size(); ++i) {
        // Even sheets show index 1 and odd ones index 2, so the squares alternate between 92.7 and
        // 149.4 pt from the left.
        const int page = i % 2 == 0 ? 1 : 2;
        EXPECT_NEAR(squares[i].x(), 36 + 20 * page * pt, 0.5) << "sheet " << i;
        EXPECT_NEAR(squares[i].y(), 595 - 36, 0.5) << "sheet " << i;
    }
    for (const QSizeF &box : pdf.mediaBoxes) {
        EXPECT_NEAR(box.width(), 842, 0.5);
        EXPECT_NEAR(box.height(), 595, 0.5);
    }
}

// Finds the window's parts by object name, so those names are part of what these tests fix. A name
// that is not found gives null, which the tests dereference without a check.
class PreviewTest : public ::testing::Test {
protected:
    QAction *action(PreviewWindow &w, const char *name) { return w.findChild<QAction *>(QLatin1String(name)); }
    QString pageLabel(PreviewWindow &w) { return w.findChild<QLabel *>(QStringLiteral("lab_page"))->text(); }
};

TEST_F(PreviewTest, NavigatesPagesAndZooms)
{
    const SquarePages doc(3);
    // The window refers to the document and does not copy it, so the document is declared first
    // and outlives the window.
    PreviewWindow window(doc);
    window.show();
    EXPECT_EQ(pageLabel(window), QStringLiteral("1 / 3"));
    EXPECT_FALSE(action(window, "ac_prior")->isEnabled());
    action(window, "ac_next")->trigger();
    EXPECT_EQ(pageLabel(window), QStringLiteral("2 / 3"));
    action(window, "ac_last")->trigger();
    EXPECT_EQ(pageLabel(window), QStringLiteral("3 / 3"));
    EXPECT_FALSE(action(window, "ac_next")->isEnabled());
    EXPECT_FALSE(action(window, "ac_last")->isEnabled());
    action(window, "ac_prior")->trigger();
    EXPECT_EQ(pageLabel(window), QStringLiteral("2 / 3"));
    action(window, "ac_first")->trigger();
    EXPECT_EQ(pageLabel(window), QStringLiteral("1 / 3"));

    auto *image = window.findChild<QLabel *>(QStringLiteral("img_page"));
    // The width on opening is taken as the fitted one; the fit action has to lead back to it
    // later.
    const int fitted = image->width();
    action(window, "ac_zoomin")->trigger();
    EXPECT_GT(image->width(), fitted);
    // One step in and two steps out end below the starting width, which shows that zooming out
    // goes past the fitted size.
    action(window, "ac_zoomout")->trigger();
    action(window, "ac_zoomout")->trigger();
    EXPECT_LT(image->width(), fitted);
    action(window, "ac_fitwidth")->trigger();
    EXPECT_NEAR(image->width(), fitted, 2);
    // The workbook action stays hidden until an export function has been set;
    // ExportsToTheGivenPaths covers the other side.
    EXPECT_FALSE(action(window, "ac_excel")->isVisible());
}

TEST_F(PreviewTest, PageSetupLaysThePagesOutAgainOnThePrinterSettings)
{
    const TableReport report = salesReport();
    {
        PreviewWindow plain(report);
        EXPECT_FALSE(action(plain, "ac_pagesetup")->isVisible()) << "a document that cannot follow offers none";
    }
    PreviewWindow window(report);
    std::vector<QPageLayout> asked;
    // Builds a new report on the layout it is handed and records that layout, so the test sees
    // both that it was asked and with what. The window takes ownership of the result.
    window.setRelayout([&](const QPageLayout &layout) {
        asked.push_back(layout);
        PageFrame frame = gridPrintFrame();
        frame.layout = layout;
        return std::make_unique<TableReport>(frame, QStringLiteral("매출 내역"), salesColumns(), salesBands(),
                                             salesRows(), kPrinted);
    });
    window.show();
    ASSERT_TRUE(action(window, "ac_pagesetup")->isVisible());
    // Leaves the first page on purpose for what follows: the label is expected to read 1 again
    // after the pages are laid out anew.
    action(window, "ac_last")->trigger();
    const int landscapePages = window.document().pageCount();
    EXPECT_EQ(window.printerSettings().pageLayout().orientation(), QPageLayout::Landscape)
        << "the settings start on the document's paper";

    // The action opens the page setup on the preview's own settings; cancelled, nothing moves.
    QPrinter *offered = nullptr;
    // Queued before the action because the trigger returns only when the dialog is closed. The
    // timer fires inside the dialog's event loop, notes which printer it works on and rejects it.
    QTimer::singleShot(0, &window, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QPageSetupDialog *>(w); d && d->isVisible()) {
                offered = d->printer();
                d->reject();
            }
    });
    action(window, "ac_pagesetup")->trigger();
    // The same object, not an equal one: what the user picks in the dialog lands directly in the
    // preview's settings.
    EXPECT_EQ(offered, &window.printerSettings());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(&window.document(), static_cast<const PageSource *>(&report));

    struct Case {
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
    };
    for (const Case &c : {Case{QPageSize::A4, QPageLayout::Portrait}, Case{QPageSize::A5, QPageLayout::Landscape}}) {
        // Changes the settings as an accepted dialog would and calls relayPages directly, so no
        // dialog is needed in this loop.
        window.printerSettings().setPageSize(QPageSize(c.paper));
        window.printerSettings().setPageOrientation(c.orientation);
        window.relayPages();
        const QPageLayout shown = window.document().pageLayout();
        EXPECT_EQ(shown.pageSize().id(), c.paper);
        EXPECT_EQ(shown.orientation(), c.orientation);
        EXPECT_EQ(asked.back().orientation(), c.orientation);
        EXPECT_EQ(pageLabel(window), QStringLiteral("1 / %1").arg(window.document().pageCount()));
        const QSize page = window.findChild<QLabel *>(QStringLiteral("img_page"))->pixmap().size();
        // The shape of the picture proves that the page on show was painted again and not just the
        // document replaced.
        EXPECT_EQ(page.width() > page.height(), c.orientation == QPageLayout::Landscape);
    }
    EXPECT_GT(window.document().pageCount(), landscapePages) << "a smaller paper holds fewer rows a page";

    // What is saved is what is shown: A5 landscape pages.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a5.pdf"));
    // Names the target beforehand, so the action saves without asking for a file.
    window.setNextSavePath(pdf);
    action(window, "ac_pdf")->trigger();
    const PdfFacts facts = readPdf(pdf);
    EXPECT_EQ(facts.pages, window.document().pageCount());
    ASSERT_FALSE(facts.mediaBoxes.empty());
    // A5 landscape is 210 x 148 mm, or 595.3 x 419.5 pt.
    EXPECT_NEAR(facts.mediaBoxes.front().width(), 595, 0.5);
    EXPECT_NEAR(facts.mediaBoxes.front().height(), 420, 0.5);
}

TEST_F(PreviewTest, ExportsToTheGivenPaths)
{
    const TableReport report = salesReport();
    PreviewWindow window(report);
    QStringList workbookPaths;
    // Writes nothing and reports success, so the recorded paths alone show that the export was
    // called, and how often.
    window.setXlsxExport([&](const QString &path, QString *) { workbookPaths << path; return true; });
    window.show();
    EXPECT_TRUE(action(window, "ac_excel")->isVisible());
    EXPECT_TRUE(window.grab().save(screenshotPath("report_preview.png")));
    // Set up before the first action, since a spy records only the signals sent after it was made.
    QSignalSpy saved(&window, &PreviewWindow::fileSaved);
    QTemporaryDir dir;

    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    window.setNextSavePath(pdf);
    action(window, "ac_pdf")->trigger();
    EXPECT_EQ(readPdf(pdf).pages, report.pageCount());

    const QString png = dir.filePath(QStringLiteral("preview.png"));
    window.setNextSavePath(png);
    action(window, "ac_image")->trigger();
    // The report has several pages, so the files carry numbers; finding the one with the last
    // number shows that the export ran to the end.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("preview_%1.png").arg(report.pageCount()))));

    const QString xlsx = dir.filePath(QStringLiteral("preview.xlsx"));
    window.setNextSavePath(xlsx);
    action(window, "ac_excel")->trigger();
    EXPECT_EQ(workbookPaths, QStringList{xlsx});

    // One signal per save, in the order of the actions: PDF, image, workbook.
    ASSERT_EQ(saved.count(), 3);
    EXPECT_EQ(saved.at(0).at(0).toString(), pdf);
    EXPECT_EQ(saved.at(2).at(0).toString(), xlsx);
}

TEST_F(PreviewTest, TheSaveDialogBelongsToThePreviewAndStartsInTheDocumentsFolder)
{
    // A home of the test's own, with and without its documents folder; a desktop is there and
    // the working folder is elsewhere, so that neither is taken instead.
    QTemporaryDir home;
    // Puts the environment back in its destructor, so this happens even when an ASSERT leaves the
    // test early. Declared after the temporary folder, it runs before that folder is removed.
    struct Restore {
        QByteArray home = qgetenv("HOME"), xdg = qgetenv("XDG_CONFIG_HOME");
        ~Restore()
        {
            qputenv("HOME", home);
            if (xdg.isEmpty())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", xdg);
        }
    } restore;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("Desktop"))));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".config"))));
    ASSERT_NE(QDir::currentPath(), home.path());

    const SquarePages doc(1);
    PreviewWindow window(doc);
    window.setDocumentName(QStringLiteral("거래처 LIST"));
    window.show();
    for (const bool hasDocuments : {true, false}) {
        SCOPED_TRACE(hasDocuments);
        const QString documents = hasDocuments ? home.filePath(QStringLiteral("문서"))
                                               : home.filePath(QStringLiteral("없는 문서"));
        // The second round names a folder that is never created, which is the case where saving
        // has to fall back to the home folder.
        if (hasDocuments) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        QFile dirs(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
        // Opening for writing empties the file, so the second round replaces the entry of the
        // first.
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents) + "\"\n");
        // Closed before the lookup, because buffered text would not yet be in the file when the
        // folders are read from it.
        dirs.close();
        // The two functions differ in the second round: documentsFolder returns the configured
        // path although it does not exist, while saveFolder turns to the home folder.
        ASSERT_EQ(documentsFolder(), documents);
        EXPECT_EQ(saveFolder(), hasDocuments ? documents : QDir::homePath());
        QWidget *owner = nullptr;
        QString folder, name;
        QStringList filters;
        // The same order as with the page setup: the timer waits in the queue, the action opens
        // the dialog, and its values are copied out before it is rejected, as they are needed
        // after the trigger returns.
        QTimer::singleShot(0, &window, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                    owner = d->parentWidget();
                    folder = d->directory().absolutePath();
                    // Keeps what follows the last slash, so the check is about the suggested name;
                    // the folder is compared on its own.
                    name = d->selectedFiles().value(0).section(QLatin1Char('/'), -1);
                    filters = d->nameFilters();
                    d->reject();
                }
        });
        action(window, "ac_pdf")->trigger();
        EXPECT_EQ(owner, &window);
        EXPECT_EQ(folder, QDir(hasDocuments ? documents : home.path()).absolutePath());
        EXPECT_EQ(name, QStringLiteral("거래처 LIST.pdf"));
        EXPECT_EQ(filters, QStringList{QStringLiteral("PDF 문서 (*.pdf)")});
    }
}
