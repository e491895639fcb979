#include "support/screenshots.h"
#include "platform/report/pages.h"
#include "platform/report/preview.h"
#include "platform/report/tablereport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextItem>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using namespace kovantu::report;

void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using kovantu::test::screenshotPath;

const QDateTime kPrinted(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kLongText = QStringLiteral("아주 긴 품목 이름이 칸을 넘어서 옆 칸에 겹치면 안 되는 경우의 시험 문장");

// The sales list the tests print: 120 lines under two regions and three customers each, with
// customer and region subtotals and a grand total.
TableRow makeRow(TableRow::Kind kind, int level, QStringList cells)
{
    TableRow row;
    row.kind = kind;
    row.level = level;
    row.cells = std::move(cells);
    return row;
}

std::vector<TableRow> salesRows()
{
    std::vector<TableRow> rows;
    int line = 0;
    for (const QString &region : {QStringLiteral("서울"), QStringLiteral("부산")}) {
        rows.push_back(makeRow(TableRow::GroupHeader, 0, {QStringLiteral("지역 : ") + region}));
        for (int customer = 1; customer <= 3; ++customer) {
            const QString name = QStringLiteral("%1 거래처 %2").arg(region).arg(customer);
            rows.push_back(makeRow(TableRow::GroupHeader, 1, {QStringLiteral("거래처 : ") + name}));
            for (int i = 0; i < 20; ++i) {
                ++line;
                TableRow row;
                row.cells = {QStringLiteral("2024-01-%1").arg(i + 1, 2, 10, QLatin1Char('0')), name,
                             line == 7 ? kLongText : QStringLiteral("품목 L%1").arg(line, 3, 10, QLatin1Char('0')),
                             QStringLiteral("BOX"), QString::number(i + 1), QStringLiteral("1,500"),
                             QStringLiteral("%L1").arg((i + 1) * 1500)};
                rows.push_back(row);
            }
            rows.push_back(makeRow(TableRow::GroupFooter, 1, {QStringLiteral("소계"), {}, {}, {}, QStringLiteral("210")}));
        }
        rows.push_back(makeRow(TableRow::GroupFooter, 0, {QStringLiteral("지역 계"), {}, {}, {}, QStringLiteral("630")}));
    }
    rows.push_back(makeRow(TableRow::Summary, 0, {QStringLiteral("합계"), {}, {}, {}, QStringLiteral("1,260")}));
    return rows;
}

std::vector<TableColumn> salesColumns(double widthScale = 1)
{
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {{QStringLiteral("일자"), 25 * widthScale},     {QStringLiteral("거래처"), 45 * widthScale},
            {QStringLiteral("품목"), 70 * widthScale},     {QStringLiteral("규격"), 30 * widthScale},
            {QStringLiteral("수량"), 20 * widthScale, right}, {QStringLiteral("단가"), 25 * widthScale, right},
            {QStringLiteral("금액"), 30 * widthScale, right}};
}

std::vector<TableBand> salesBands()
{
    return {{QStringLiteral("거래"), 0, 2}, {QStringLiteral("품목 정보"), 2, 2}, {QStringLiteral("금액 정보"), 4, 3}};
}

TableReport salesReport(double widthScale = 1)
{
    PageFrame frame = gridPrintFrame();
    frame.footerCentre = QStringLiteral("코반투상사");
    TableReport report(frame, QStringLiteral("매출 내역"), salesColumns(widthScale), salesBands(), salesRows(),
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
        const QTransform t = painter()->deviceTransform();
        const QPointF a = t.map(p), b = t.map(p + QPointF(item.width(), 0));
        const double height = item.font().pixelSize() * t.m22();
        // Font fallback cuts one string into pieces; glue those that continue each other.
        if (!texts.empty()) {
            DrawnText &last = texts.back();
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

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSizeF mm) : mm_(mm) {}
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return qRound(mm_.width() * 10);
        case PdmHeight: return qRound(mm_.height() * 10);
        case PdmWidthMM: return qRound(mm_.width());
        case PdmHeightMM: return qRound(mm_.height());
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 254;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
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
    RecordingDevice device(layout.fullRect(QPageLayout::Millimeter).size());
    QPainter painter(&device);
    const QPointF origin = layout.paintRect(QPageLayout::Millimeter).topLeft();
    painter.translate(origin.x() * kPx, origin.y() * kPx);
    painter.scale(kPx, kPx);
    doc.paintPage(index, painter);
    painter.end();
    return device.engine.texts;
}

const DrawnText *findText(const std::vector<DrawnText> &texts, const QString &text)
{
    for (const DrawnText &t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

struct PdfFacts {
    int pages = 0;
    std::vector<QSizeF> mediaBoxes;   // in points
};

PdfFacts readPdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString pdf = QString::fromLatin1(file.readAll());
    PdfFacts facts;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    facts.pages = int(pdf.count(page));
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
        at = end + 9;
        QByteArray packed(4, '\0');
        packed[1] = char(0x10);   // a generous size hint for qUncompress, big-endian
        const QByteArray text = qUncompress(packed + pdf.mid(begin, end - begin));
        if (!text.contains(" re"))
            continue;
        std::vector<QTransform> stack;
        QTransform ctm;
        QList<double> operands;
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
                ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * ctm;
            } else if (token == "re" && operands.size() >= 4) {
                const auto r = operands.mid(operands.size() - 4);
                found.push_back(ctm.map(QPointF(r[0], r[1])));
                break;
            }
            operands.clear();
        }
    }
    return found;
}

// A document of plain pages: a 10 mm black square at the printable area's corner, moved
// right by 20 mm for each page after the first so that a page is known by it.
class SquarePages : public PageSource {
public:
    SquarePages(int pages, QPageLayout::Orientation orientation = QPageLayout::Landscape)
        : pages_(pages),
          layout_(QPageSize(QPageSize::A4), orientation, QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter) {}
    QPageLayout pageLayout() const override { return layout_; }
    int pageCount() const override { return pages_; }
    void paintPage(int index, QPainter &painter) const override
    {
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
    ASSERT_GE(report.pageCount(), 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sales.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(report, path, &error)) << error.toStdString();

    const PdfFacts pdf = readPdf(path);
    EXPECT_EQ(pdf.pages, report.pageCount());
    ASSERT_EQ(int(pdf.mediaBoxes.size()), report.pageCount());
    for (const QSizeF &box : pdf.mediaBoxes) {   // A4 landscape: 842 x 595 pt
        EXPECT_NEAR(box.width(), 842, 0.5);
        EXPECT_NEAR(box.height(), 595, 0.5);
    }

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
    const double pt = 72 / 25.4;
    EXPECT_NEAR(squares[0].x(), 36, 0.5);   // 12.7 mm
    EXPECT_NEAR(squares[0].y(), 595 - 36, 0.5);
    EXPECT_NEAR(squares[1].x(), 36 + 20 * pt, 0.5);
}

TEST(TableReportOutput, WritingToAMissingFolderFailsWithAReason)
{
    const TableReport report = salesReport();
    QTemporaryDir dir;
    QString error;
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
        const auto [first, count] = report.pageRows(i);
        EXPECT_EQ(first, next) << "page " << i;
        EXPECT_GT(count, 0);
        fullPage = std::max(fullPage, count);
        next = first + count;
        if (next < total)
        {
            EXPECT_NE(rows[size_t(next - 1)].kind, TableRow::GroupHeader) << "page " << i << " ends on a group header";
        }
    }
    EXPECT_EQ(next, total);
    for (int i = 0; i + 1 < pages; ++i) {
        const auto [first, count] = report.pageRows(i);
        if (count < fullPage) {   // cut short only to carry a group header over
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
        ASSERT_NE(footer, nullptr) << pageText.toStdString();
        for (const DrawnText &t : texts) {
            if (t.text.startsWith(QStringLiteral("품목 L")) || t.text.startsWith(QStringLiteral("아주 긴"))) {
                seenOn[t.text].insert(i);
                EXPECT_LT(t.y, footer->y - footer->pixelHeight) << "row runs into the footer on page " << i + 1;
            }
        }
        const auto [first, count] = report.pageRows(i);
        for (int r = first; r < first + count; ++r)
            if (rows[size_t(r)].kind == TableRow::Detail && !rows[size_t(r)].cells[2].startsWith(QStringLiteral("아주"))) {
                EXPECT_TRUE(seenOn[rows[size_t(r)].cells[2]].count(i)) << "row " << r << " not on page " << i + 1;
            }
    }
    EXPECT_EQ(int(seenOn.size()), 120);
    for (const auto &[text, onPages] : seenOn)
        EXPECT_EQ(onPages.size(), 1u) << text.toStdString();
}

TEST(TableReportPagination, AGroupHeaderGoesOverWithItsGroup)
{
    auto detail = [] { return makeRow(TableRow::Detail, 0, {QStringLiteral("x")}); };
    std::vector<TableRow> plain(200, detail());
    const int perPage = TableReport(gridPrintFrame(), {}, salesColumns(), {}, plain).pageRows(0).second;
    ASSERT_GT(perPage, 10);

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
    ASSERT_TRUE(title && page);
    EXPECT_NEAR(title->pixelHeight, 19 * 25.4 / 96 * kPx, 0.2);   // 19 px = 5.03 mm
    EXPECT_TRUE(title->bold);
    EXPECT_NEAR(page->pixelHeight, 12 * 25.4 / 96 * kPx, 0.2);    // 12 px = 3.18 mm
    EXPECT_FALSE(page->bold);

    // Title centred on the page, footer page number against the right margin, print time
    // against the left one.
    const double left = 12.7 * kPx, right = (297 - 12.7) * kPx;
    EXPECT_NEAR((title->x0 + title->x1) / 2, 297 * kPx / 2, 2);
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
    EXPECT_NEAR(customer->x0 - region->x0, 4 * kPx, 0.5);
    const DrawnText *detail = findText(texts, QStringLiteral("품목 L001"));
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->bold);
}

struct ScaleCase {
    double widthScale;
    double expected;
    double textShare;   // of the 12 px print font
    bool longTextCut;   // the long item name no longer fits its cell
};

class TableReportScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TableReportScale, ColumnsFitThePageAndTextsStayInTheirCells)
{
    const ScaleCase c = GetParam();
    const TableReport report = salesReport(c.widthScale);
    EXPECT_NEAR(report.scale(), c.expected, 1e-6);

    // Cell edges in device pixels, as the columns scale.
    std::vector<double> edge{12.7 * kPx};
    for (const TableColumn &col : salesColumns(c.widthScale))
        edge.push_back(edge.back() + col.widthMm * report.scale() * kPx);
    EXPECT_LE(edge.back(), (297 - 12.7) * kPx + 0.5);

    const std::vector<DrawnText> texts = pageTexts(report, 0);
    std::set<QString> bandCaptions{QStringLiteral("거래"), QStringLiteral("품목 정보"), QStringLiteral("금액 정보")};
    int checked = 0;
    for (const DrawnText &t : texts) {
        const bool spansRow = t.text.startsWith(QStringLiteral("지역 : ")) || t.text.startsWith(QStringLiteral("거래처 : "));
        const bool pageText = t.pixelHeight > 3.3 * kPx || t.text.contains(QLatin1Char('/')) || t.text.startsWith(QStringLiteral("기간"))
                              || t.text == QStringLiteral("2024-03-05 14:07:09") || t.text == QStringLiteral("코반투상사");
        if (spansRow || pageText || bandCaptions.count(t.text))
            continue;
        bool inside = false;
        for (size_t k = 0; k + 1 < edge.size(); ++k)
            inside = inside || (t.x0 >= edge[k] - 0.1 && t.x1 <= edge[k + 1] + 0.1);
        EXPECT_TRUE(inside) << "\"" << t.text.toStdString() << "\" crosses a cell edge";
        ++checked;
    }
    EXPECT_GT(checked, 100);

    const auto longText = std::find_if(texts.begin(), texts.end(),
                                       [](const DrawnText &t) { return t.text.startsWith(QStringLiteral("아주 긴")); });
    ASSERT_NE(longText, texts.end());
    EXPECT_EQ(longText->text.endsWith(QChar(0x2026)), c.longTextCut) << longText->text.toStdString();
    EXPECT_NEAR(longText->pixelHeight, 12 * 25.4 / 96 * kPx * c.textShare, 0.2) << "squeezed columns shrink their text";
}

INSTANTIATE_TEST_SUITE_P(Widths, TableReportScale, ::testing::Values(
    ScaleCase{1, 1, 1, true},                       // 245 mm fits the 271.6 mm line
    ScaleCase{2, 271.6 / 490, 0.6, false},          // twice as wide: halved, about; text no smaller than 60 %
    ScaleCase{271.6 / 245 / 0.8, 0.8, 0.8, true},   // a quarter too wide: text at 80 % along with the cells
    ScaleCase{271.6 / 245, 1, 1, true}));           // exactly the page width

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
    const QImage image = renderPage(doc, 0, c.dpi);
    EXPECT_NEAR(image.width(), c.expected.width(), 1);
    EXPECT_NEAR(image.height(), c.expected.height(), 1);
    const double px = c.dpi / 25.4;
    EXPECT_EQ(image.pixel(int((12.7 + 5) * px), int((12.7 + 5) * px)), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(int((12.7 - 1) * px), int((12.7 + 5) * px)), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(int((12.7 + 5) * px), int((12.7 + 11) * px)), qRgb(255, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RenderPageSize, ::testing::Values(
    PageSizeCase{QPageLayout::Landscape, 96, QSize(1123, 794)},
    PageSizeCase{QPageLayout::Portrait, 96, QSize(794, 1123)},
    PageSizeCase{QPageLayout::Landscape, 300, QSize(3508, 2480)}));

TEST(WriteImages, NamesPagesAndRefusesOtherFormats)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(writeImages(SquarePages(3), dir.filePath(QStringLiteral("list.png")), 50, &error)) << error.toStdString();
    for (const char *name : {"list_1.png", "list_2.png", "list_3.png"}) {
        const QImage image(dir.filePath(QLatin1String(name)));
        EXPECT_EQ(image.size(), QSize(585, 413)) << name;   // 297 x 210 mm at 50 dpi
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("list.png"))));

    ASSERT_TRUE(writeImages(SquarePages(1), dir.filePath(QStringLiteral("one.jpg")), 50, &error));
    QFile jpeg(dir.filePath(QStringLiteral("one.jpg")));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(jpeg.read(3).startsWith("\xFF\xD8\xFF"));   // a JPEG, not a PNG under another name

    EXPECT_FALSE(writeImages(SquarePages(1), dir.filePath(QStringLiteral("one.gif")), 50, &error));
    EXPECT_FALSE(error.isEmpty());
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
    printer.setFromTo(2, 3);
    printer.setCopyCount(2);
    QString error;
    ASSERT_TRUE(print(SquarePages(4), printer, &error)) << error.toStdString();
    ASSERT_FALSE(printer.supportsMultipleCopies());   // so the copies are ours to paint
    const PdfFacts pdf = readPdf(path);
    EXPECT_EQ(pdf.pages, 4);
    // Collated: pages 2, 3, 2, 3, each at the printable area's corner (12.7 mm = 36 pt from
    // the left and top edges), its square moved by 20 mm a page.
    const std::vector<QPointF> squares = firstRectangles(path);
    ASSERT_EQ(squares.size(), 4u);
    const double pt = 72 / 25.4;
    for (size_t i = 0; i < squares.size(); ++i) {
        const int page = i % 2 == 0 ? 1 : 2;
        EXPECT_NEAR(squares[i].x(), 36 + 20 * page * pt, 0.5) << "sheet " << i;
        EXPECT_NEAR(squares[i].y(), 595 - 36, 0.5) << "sheet " << i;
    }
    for (const QSizeF &box : pdf.mediaBoxes) {
        EXPECT_NEAR(box.width(), 842, 0.5);
        EXPECT_NEAR(box.height(), 595, 0.5);
    }
}

class PreviewTest : public ::testing::Test {
protected:
    QAction *action(PreviewWindow &w, const char *name) { return w.findChild<QAction *>(QLatin1String(name)); }
    QString pageLabel(PreviewWindow &w) { return w.findChild<QLabel *>(QStringLiteral("lab_page"))->text(); }
};

TEST_F(PreviewTest, NavigatesPagesAndZooms)
{
    const SquarePages doc(3);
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
    const int fitted = image->width();
    action(window, "ac_zoomin")->trigger();
    EXPECT_GT(image->width(), fitted);
    action(window, "ac_zoomout")->trigger();
    action(window, "ac_zoomout")->trigger();
    EXPECT_LT(image->width(), fitted);
    action(window, "ac_fitwidth")->trigger();
    EXPECT_NEAR(image->width(), fitted, 2);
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
    window.setRelayout([&](const QPageLayout &layout) {
        asked.push_back(layout);
        PageFrame frame = gridPrintFrame();
        frame.layout = layout;
        return std::make_unique<TableReport>(frame, QStringLiteral("매출 내역"), salesColumns(1), salesBands(),
                                             salesRows(), kPrinted);
    });
    window.show();
    ASSERT_TRUE(action(window, "ac_pagesetup")->isVisible());
    action(window, "ac_last")->trigger();
    const int landscapePages = window.document().pageCount();
    EXPECT_EQ(window.printerSettings().pageLayout().orientation(), QPageLayout::Landscape)
        << "the settings start on the document's paper";

    // The action opens the page setup on the preview's own settings; cancelled, nothing moves.
    QPrinter *offered = nullptr;
    QTimer::singleShot(0, &window, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QPageSetupDialog *>(w); d && d->isVisible()) {
                offered = d->printer();
                d->reject();
            }
    });
    action(window, "ac_pagesetup")->trigger();
    EXPECT_EQ(offered, &window.printerSettings());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(&window.document(), static_cast<const PageSource *>(&report));

    struct Case {
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
    };
    for (const Case &c : {Case{QPageSize::A4, QPageLayout::Portrait}, Case{QPageSize::A5, QPageLayout::Landscape}}) {
        window.printerSettings().setPageSize(QPageSize(c.paper));
        window.printerSettings().setPageOrientation(c.orientation);
        window.relayPages();
        const QPageLayout shown = window.document().pageLayout();
        EXPECT_EQ(shown.pageSize().id(), c.paper);
        EXPECT_EQ(shown.orientation(), c.orientation);
        EXPECT_EQ(asked.back().orientation(), c.orientation);
        EXPECT_EQ(pageLabel(window), QStringLiteral("1 / %1").arg(window.document().pageCount()));
        const QSize page = window.findChild<QLabel *>(QStringLiteral("img_page"))->pixmap().size();
        EXPECT_EQ(page.width() > page.height(), c.orientation == QPageLayout::Landscape);
    }
    EXPECT_GT(window.document().pageCount(), landscapePages) << "a smaller paper holds fewer rows a page";

    // What is saved is what is shown: A5 landscape pages.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a5.pdf"));
    window.setNextSavePath(pdf);
    action(window, "ac_pdf")->trigger();
    const PdfFacts facts = readPdf(pdf);
    EXPECT_EQ(facts.pages, window.document().pageCount());
    ASSERT_FALSE(facts.mediaBoxes.empty());
    EXPECT_NEAR(facts.mediaBoxes.front().width(), 595, 0.5);
    EXPECT_NEAR(facts.mediaBoxes.front().height(), 420, 0.5);
}

TEST_F(PreviewTest, ExportsToTheGivenPaths)
{
    const TableReport report = salesReport();
    PreviewWindow window(report);
    QStringList workbookPaths;
    window.setXlsxExport([&](const QString &path, QString *) { workbookPaths << path; return true; });
    window.show();
    EXPECT_TRUE(action(window, "ac_excel")->isVisible());
    EXPECT_TRUE(window.grab().save(screenshotPath("report_preview.png")));
    QSignalSpy saved(&window, &PreviewWindow::fileSaved);
    QTemporaryDir dir;

    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    window.setNextSavePath(pdf);
    action(window, "ac_pdf")->trigger();
    EXPECT_EQ(readPdf(pdf).pages, report.pageCount());

    const QString png = dir.filePath(QStringLiteral("preview.png"));
    window.setNextSavePath(png);
    action(window, "ac_image")->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("preview_%1.png").arg(report.pageCount()))));

    const QString xlsx = dir.filePath(QStringLiteral("preview.xlsx"));
    window.setNextSavePath(xlsx);
    action(window, "ac_excel")->trigger();
    EXPECT_EQ(workbookPaths, QStringList{xlsx});

    ASSERT_EQ(saved.count(), 3);
    EXPECT_EQ(saved.at(0).at(0).toString(), pdf);
    EXPECT_EQ(saved.at(2).at(0).toString(), xlsx);
}
