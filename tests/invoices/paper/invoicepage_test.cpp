/*
 * Checks paper tax invoices and bills from the records that fill them to the printed page.
 * fromRegister, fromBatch and fromEntryWindow turn records into PaperInvoicePrintData, which
 * PaperInvoicePage lays out under the margins and paper mode of a PageSetup. The tests look at the
 * result as a list of placed texts, as pixels of a rendered image, or as text read back from a
 * PDF. Positions are page millimetres, and the second copy's frame and circles stand 143.9 mm
 * below the first's. Screenshots are saved for viewing and compared with nothing. The PDF checks
 * run the external programs pdftotext and pdffonts.
 */
#include "invoices/paper/invoiceoutput.h"
#include "invoices/paper/invoicepage.h"
#include "invoices/paper/printdata.h"

#include "app/dbmdl.h"
#include "app/settings.h"
#include "platform/text/cp949.h"
#include "platform/errors.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in QString's own
// namespace. The macros open that namespace when Qt is built with one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using namespace kovantu::invoices;

namespace {

constexpr int kDpi = 300;
// Pixels per millimetre, about 11.81 at 300 dpi, so one pixel is about 0.085 mm and a tolerance of
// 0.2 mm is a little over two pixels.
constexpr double kPxPerMm = kDpi / 25.4;

// Rounds to the nearest pixel for images rendered at kDpi only: 60 mm is 708.66, so pixel 709. A
// test that renders at another resolution has to scale for itself.
int px(double mm) { return int(std::lround(mm * kPxPerMm)); }

bool isRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 120 && qBlue(c) < 120; }
// The last condition keeps greys out: a grey of 70, 70, 70 meets the first three limits but has no
// blue excess.
bool isNavy(QRgb c) { return qBlue(c) > 60 && qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) > qRed(c) + 30; }
// Takes dark colours as well as black: qGray of pure red is 87 and of pure blue 39, both under
// 140. A count of zero therefore rules out coloured form lines too.
bool isDark(QRgb c) { return qGray(c) < 140; }
// Dark and without colour: the black of the data and the circles, not the copies' colours.
bool isBlack(QRgb c) { return isDark(c) && std::abs(qRed(c) - qBlue(c)) < 20 && std::abs(qRed(c) - qGreen(c)) < 20; }

// A register document with two item rows, passed through fromRegister with all three print options
// on. The fractions in vat and in the prices send values that are not whole won through the
// formatting.
PaperInvoicePrintData sample(bool bill)
{
    RegisterDocRow row;
    row.bun1 = "2512";
    row.bun2 = "0042";
    row.date = "2025-12-31";
    row.saup = "220-81-62517";
    row.name = "받는상사";
    row.captain = "박상무";
    row.add1 = "부산광역시 해운대구 센텀로 1";
    row.uptae = "제조";
    row.jongmok = "기계";
    row.gum = 1234567;
    row.vat = 123456.7;
    row.sum = 1358024;
    row.money = 358024;
    row.uncollect = 1000000;
    row.yc = "영수";
    row.bigo = "12월분";
    std::vector<RegisterItemRow> items = {{"12", "31", "볼펜", "0.5mm", 2.5, 1200.125, 3000, 300, 3000, ""},
                                          {"12", "31", "공책", "A4", 10, 123156.7, 1231567, 123156.7, 1231567, ""}};
    PaperInvoicePrintData d = fromRegister(row, items, {"인쇄함", "인쇄함", "인쇄함"}, bill);
    // The supplier's fields are set on the result because nothing handed to fromRegister above
    // carries them.
    d.supplierNo = "123-45-67890";
    d.supplierName = "코반투상사";
    d.supplierBoss = "김대표";
    d.supplierAddr1 = "서울특별시 중구 세종대로 110";
    d.supplierBiz = "도소매";
    d.supplierItem = "공구";
    return d;
}

// Text of the whole PDF with its layout kept; the final "-" sends it to standard output. If the
// program cannot run, the result is an empty string, so a check that a word is absent needs a
// check beside it that another word is present.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Words of a few syllables (or capital letters) up to as many CP949 bytes as the column holds.
QString longest(int bytes, bool latin = false)
{
    // W and M are among the widest capitals, so the Latin variant strains the width more than
    // ordinary text of the same byte count.
    const QString word = latin ? QStringLiteral("WMWM") : QStringLiteral("가나다라");
    QString s;
    while (text::cp949Width(s) < bytes)
        s += (s.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    // The loop overshoots and the cut brings the text back to the limit. For 40 bytes in capitals,
    // eight words with spaces make 39 and a ninth makes 44; the cut at 40 ends on a space, which
    // trimmed() drops, leaving 39. Hangul takes two bytes a syllable, so a word there counts 8.
    return text::cutCp949(s, bytes).trimmed();
}

// Every cell filled with the longest text its column holds, three item rows.
PaperInvoicePrintData longestTexts(bool bill, bool latin)
{
    // The fields are filled directly, without fromRegister, so each text has exactly the length
    // chosen here.
    PaperInvoicePrintData d;
    d.bill = bill;
    const auto l = [latin](int bytes) { return longest(bytes, latin); };
    d.supplierNo = "123-45-67890";
    d.supplierName = l(40);
    d.supplierBoss = l(30);
    d.supplierAddr1 = l(70);
    d.supplierAddr2 = l(70);
    d.supplierBiz = l(40);
    d.supplierItem = l(40);
    d.serial = {"1", "2", "0", "0", "4", "2"};
    d.mark = CircleMark::Receipt;
    d.receiverNo = {"2", "2", "0", "8", "1", "6", "2", "5", "1", "7"};
    d.receiverName = l(40);
    d.receiverBoss = l(30);
    d.receiverAddr1 = l(70);
    d.receiverAddr2 = l(70);
    d.receiverBiz = l(40);
    d.receiverItem = l(40);
    d.year = "25";
    d.month = "12";
    d.day = "31";
    d.blankCount = "-5";
    d.price = {"-", "9", "9", "9", "9", "9", "9", "9", "9", "9"};
    d.tax = {"-", "9", "9", "9", "9", "9", "9", "9", "9"};
    for (int r = 0; r < 3; ++r) {
        PrintRow &row = d.rows[size_t(r)];
        // Initialises the whole row in field order. A bill leaves the field before the last text
        // empty, where a tax invoice gets a figure. The fourth row stays empty, in line with
        // lastRow = 3.
        row = {"12", "31", l(40), l(30), "-99,999,999.999", "-999,999,999,999.999", "-999,999,999,999,999",
               bill ? QString() : "-99,999,999,999,999", l(20)};
    }
    d.lastRow = 3;
    d.total = d.money = d.moneycheck = d.billPart = d.uncollect = "-999,999,999,999,999";
    // The line break tests forced breaks as well as wrapping, since each half is itself up to 100
    // bytes long.
    d.memo = l(100) + "\n" + l(100);
    return d;
}

TEST(InvoicePage, EveryTextStandsInItsCellOnOneLineShrunkThenCutNeverBrokenInAWord)
{
    // 6 pt is 2.117 mm, which rounds to 212 units. Fonts are measured in hundredths of a
    // millimetre, so cells and baselines, given in millimetres, are multiplied by 100 below before
    // they are compared with font metrics.
    const double smallest = std::lround(6 * 25.4 / 72 * 100); // hundredths of a millimetre
    const double eps = 0.5;
    for (bool bill : {false, true}) {
        for (bool latin : {false, true}) {
            SCOPED_TRACE(std::string(bill ? "bill" : "tax invoice") + (latin ? ", capitals" : ", hangul"));
            PaperInvoicePage page(longestTexts(bill, latin), {});
            const std::vector<PageText> texts = page.texts();
            ASSERT_FALSE(texts.empty());
            for (const PageText &t : texts) {
                SCOPED_TRACE(t.text.toStdString());
                // Cells are told apart by height alone: one taller than 10 mm may hold several
                // lines, the others exactly one.
                const bool remarkBox = t.cell.height() > 10;
                const QRectF cell(t.cell.topLeft() * 100, t.cell.size() * 100);
                const QFontMetricsF m(t.font);
                // Both are assertions because the loop below indexes baselines by line number and
                // relies on there being a last line.
                ASSERT_EQ(t.lines.size(), qsizetype(t.baselines.size()));
                ASSERT_GE(t.lines.size(), 1);
                if (!remarkBox) {
                    EXPECT_EQ(t.lines.size(), 1);
                }
                // A figure is never cut, however small it must get; a text stops at 6 pt.
                const bool figure = QRegularExpression("^[-0-9,.]+$").match(t.text).hasMatch();
                if (figure) {
                    EXPECT_EQ(t.lines, QStringList{t.text});
                } else {
                    EXPECT_GE(t.font.pixelSize(), smallest);
                }
                // rest is the part of the text not yet accounted for. The line break becomes a
                // space so that a forced break and a wrapped one pass the same word boundary
                // check.
                QString rest = QString(t.text).replace('\n', ' ');
                for (qsizetype i = 0; i < t.lines.size(); ++i) {
                    const QString &line = t.lines.at(i);
                    const QPointF base = t.baselines.at(size_t(i)) * 100;
                    EXPECT_GE(base.x(), cell.left() - eps);
                    // The width is checked by advance and the height by the ink itself, because
                    // the font's full line height may exceed a low cell although no glyph leaves
                    // it.
                    EXPECT_LE(base.x() + m.horizontalAdvance(line), cell.right() + eps);
                    const QRectF ink = m.tightBoundingRect(line).translated(base);
                    EXPECT_GE(ink.top(), cell.top() - eps);
                    EXPECT_LE(ink.bottom(), cell.bottom() + eps);
                    // Whole words of the text in their order; only the last line shown may stop
                    // inside a word, and only when the smallest size is reached.
                    ASSERT_TRUE(rest.startsWith(line)) << line.toStdString();
                    // Removing the line leaves the separating space in front, which shows that the
                    // break fell between words; the trim at the end of the loop drops it before
                    // the next line is matched.
                    rest = rest.mid(line.size());
                    const bool last = i + 1 == t.lines.size();
                    if (!last) {
                        EXPECT_TRUE(rest.isEmpty() || rest.front() == ' ') << line.toStdString();
                    } else if (!rest.isEmpty()) {
                        EXPECT_EQ(t.font.pixelSize(), smallest) << "cut before the smallest size";
                    }
                    rest = rest.trimmed();
                }
            }
        }
    }
    report::renderPage(PaperInvoicePage(longestTexts(false, false), {}), 0, 200)
        .save(test::screenshotPath("paper_tax_invoice_longest.png"));
    report::renderPage(PaperInvoicePage(longestTexts(true, true), {}), 0, 200)
        .save(test::screenshotPath("paper_bill_longest.png"));
}

// Each text has to be found uninterrupted, so one that was cut, or drawn in pieces that the
// extraction separates, would not match. The count of two stands for one whole text in each copy.
TEST(InvoicePage, TextsThatFitShrunkComeBackWholeFromThePdf)
{
    PaperInvoicePrintData d = sample(false);
    d.rows[0].size = "80g 500매";
    d.rows[1].item = "복사용지 A4 80g 2500매 박스";
    d.receiverAddr1 = "부산광역시 해운대구 센텀중앙로 97 센텀스카이비즈";
    QTemporaryDir dir;
    const QString path = dir.filePath("invoice.pdf");
    ASSERT_TRUE(report::writePdf(PaperInvoicePage(d, {}), path));
    QProcess p;
    p.start("pdftotext", {"-raw", "-enc", "UTF-8", path, "-"});
    p.waitForFinished();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString &whole : {d.rows[0].size, d.rows[1].item, d.receiverAddr1})
        EXPECT_EQ(text.count(whole), 2) << whole.toStdString() << "\n" << text.toStdString(); // both copies
}

TEST(InvoicePage, TheCircleGoesRoundItsWord)
{
    // Each word drawn without its ring, and its ring drawn: the word's ink stands wholly inside
    // the ring, clear of its stroke, down every column through the word.
    const auto render = [](bool bill, CircleMark mark, int dpi) {
        // With both margins at zero, the positions listed below can be used as they are.
        PaperInvoicePrintData d = sample(bill);
        d.mark = mark;
        PageSetup setup;
        setup.topMm = 0;
        setup.leftMm = 0;
        return report::renderPage(PaperInvoicePage(d, setup), 0, dpi);
    };
    // Two resolutions, because rounding to pixels moves thin strokes and small glyphs differently
    // at each.
    for (int dpi : {150, 300}) {
        const double perMm = dpi / 25.4;
        for (bool bill : {false, true}) {
            const QImage receipt = render(bill, CircleMark::Receipt, dpi), claim = render(bill, CircleMark::Claim, dpi);
            // The first two are the receipt and claim words of the upper copy, the last two the
            // same words 143.9 mm lower.
            for (double y : {110.9, 115.4, 254.8, 259.3}) {
                SCOPED_TRACE(testing::Message() << dpi << " dpi, circle at " << y << (bill ? ", bill" : ""));
                const bool isReceipt = y == 110.9 || y == 254.8;
                // The picture with the other mark serves as the bare one. Its own ring does no
                // harm, since the word is sought by red or navy and the ring is black.
                const QImage &ringed = isReceipt ? receipt : claim, &bare = isReceipt ? claim : receipt;
                int columns = 0;
                for (int x = int(141.8 * perMm); x < int(151.1 * perMm); ++x) {
                    // The word's rows in this column (below the rule over the box), and the ring's inside.
                    int inkTop = -1, inkBottom = -1;
                    // Starting 0.05 mm down skips the coloured rule above the box, which would
                    // otherwise count as the word's top.
                    for (int py = int((y + 0.05) * perMm); py < int((y + 4.5) * perMm); ++py)
                        if (isRed(bare.pixel(x, py)) || isNavy(bare.pixel(x, py))) {
                            inkTop = inkTop < 0 ? py : inkTop;
                            inkBottom = py;
                        }
                    if (inkTop < 0)
                        continue;
                    ++columns;
                    // Walks down from above the ring to its upper stroke, through it, then on to
                    // the lower stroke. What lies between is the inside. If no upper stroke is met
                    // within 2 mm, insideTop stays at that depth and a word beginning higher fails
                    // the first assertion.
                    int py = int((y - 0.6) * perMm);
                    while (py < int(y * perMm + 2 * perMm) && !isBlack(ringed.pixel(x, py)))
                        ++py;
                    while (isBlack(ringed.pixel(x, py)))
                        ++py;
                    const int insideTop = py;
                    while (py < int((y + 4.8) * perMm) && !isBlack(ringed.pixel(x, py)))
                        ++py;
                    const int insideBottom = py - 1;
                    ASSERT_LE(insideTop, inkTop) << "the ring's top covers the word at x " << x / perMm;
                    ASSERT_GE(insideBottom, inkBottom) << "the ring's bottom covers the word at x " << x / perMm;
                }
                // Columns without ink are skipped, so a missing word would pass all the checks
                // above. At 150 dpi more than 23 inked columns are required.
                EXPECT_GT(columns, int(4 * perMm)) << "the word is there";
            }
            if (dpi == 150 && !bill) {
                const QImage both = render(bill, CircleMark::Neither, dpi);
                QImage zoom = both.copy(QRect(int(138 * perMm), int(108 * perMm), int(18 * perMm), int(13 * perMm)));
                zoom.scaled(zoom.size() * 4).save(test::screenshotPath("paper_tax_invoice_circles.png"));
            }
        }
    }
}

TEST(InvoicePage, FramesAndCutLineStandWhereTheMarginsPutThem)
{
    PageSetup setup;
    setup.topMm = 5;
    setup.leftMm = 3;
    PaperInvoicePage page(sample(false), setup);
    const QImage img = report::renderPage(page, 0, kDpi);
    // Both scans return the first match in millimetres, or -1 when there is none, which no
    // expected position comes near.
    const auto firstAcross = [&](double yMm, double fromMm, auto colour) {
        for (int x = px(fromMm); x < img.width(); ++x)
            if (colour(img.pixel(x, px(yMm))))
                return x / kPxPerMm;
        return -1.0;
    };
    const auto firstDown = [&](double xMm, double fromMm, double toMm, auto colour) {
        for (int y = px(fromMm); y < px(toMm); ++y)
            if (colour(img.pixel(px(xMm), y)))
                return y / kPxPerMm;
        return -1.0;
    };
    EXPECT_NEAR(firstAcross(60, 0, isRed), 12.8, 0.2);
    EXPECT_NEAR(firstDown(72.8, 0, 100, isRed), 15.1, 0.2);
    EXPECT_NEAR(firstAcross(204, 0, isNavy), 12.8, 0.2);
    // The lower copy's frame is sought from 140 mm down, past the upper one; 159.0 is 15.1 plus
    // 143.9.
    EXPECT_NEAR(firstDown(72.8, 140, 200, isNavy), 159.0, 0.2);
    // The highest dark pixel over many columns, so a gap in the line at some of them does not
    // matter. If no column has one, the start value remains and the check fails.
    double cut = 1e9;
    for (double x = 20; x < 170; x += 0.5)
        if (const double y = firstDown(x, 139, 146, isDark); y > 0)
            cut = std::min(cut, y);
    EXPECT_NEAR(cut, 142.3, 0.2);
    img.save(test::screenshotPath("paper_tax_invoice_page.png"));
}

TEST(InvoicePage, PreprintedPaperGetsOnlyTheDataAndOnlyOnThePrinter)
{
    QTemporaryDir dir;
    PageSetup setup;
    setup.paper = PaperMode::Form;
    PaperInvoicePage page(sample(false), setup);

    // Writing a PDF directly is not a printer pass, so the printed form appears even in Form mode.
    const QString preview = dir.filePath("preview.pdf");
    ASSERT_TRUE(report::writePdf(page, preview));
    const QString whole = pdfText(preview);
    EXPECT_TRUE(whole.contains("공란수"));
    EXPECT_TRUE(whole.contains("보관용"));

    // The output is again a PDF, but it goes through printPage, and that route is what limits it
    // to the data. Format and file name are set before painting starts, as QPrinter requires.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath("printed.pdf");
    printer.setOutputFileName(printed);
    configurePrinter(printer, page);
    ASSERT_TRUE(printPage(page, printer));
    const QString data = pdfText(printed);
    EXPECT_FALSE(data.contains("공란수"));
    EXPECT_FALSE(data.contains("세금계산서"));
    // These two show that the data was printed and that text could be read back; an empty result
    // would satisfy the two checks above by itself.
    EXPECT_TRUE(data.contains("받는상사"));
    EXPECT_TRUE(data.contains("이하여백"));
    EXPECT_FALSE(page.printerPass()); // the preview shows the whole form again

    QProcess fonts;
    fonts.start("pdffonts", {preview});
    fonts.waitForFinished();
    const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
    EXPECT_TRUE(list.contains("NanumGothic")) << list.toStdString();
    EXPECT_TRUE(list.contains("NanumGothicCoding")) << list.toStdString();
}

// The preview's print as its toolbar runs it.
class PrintingPreview : public InvoicePreviewWindow {
public:
    using InvoicePreviewWindow::InvoicePreviewWindow;
    // Each call makes its own printer, so successive prints share no printer state and differ only
    // in what the page and the window keep.
    bool printToFile(const QString &path)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return printTo(printer, nullptr);
    }
};

TEST(InvoicePage, EveryPrintFromThePreviewAppliesThePaperMode)
{
    QTemporaryDir dir;
    PageSetup setup;
    setup.paper = PaperMode::Form;
    PaperInvoicePage page(sample(true), setup);
    PrintingPreview preview(page);
    EXPECT_EQ(preview.documentName(), "계산서 발행  미리보기");
    // The second round shows that the mode is applied again after the first print has put the
    // page's flag back.
    for (const char *name : {"first.pdf", "second.pdf"}) {
        ASSERT_TRUE(preview.printToFile(dir.filePath(name)));
        const QString printed = pdfText(dir.filePath(name));
        EXPECT_FALSE(printed.contains("공란수")) << name;
        EXPECT_TRUE(printed.contains("받는상사")) << name;
        EXPECT_FALSE(page.printerPass());
    }
}

TEST(InvoicePage, ReceiverFormPaperLeavesBothSupplierBlocksBlankAndCirclesOnlyTheChosenWord)
{
    PageSetup setup;
    setup.paper = PaperMode::ReceiverForm;
    setup.topMm = 0;
    setup.leftMm = 0;
    PaperInvoicePage page(sample(false), setup);
    // renderPage makes an image and does not go through printPage, so the printer pass is switched
    // on by hand to get what the paper would receive.
    page.setPrinterPass(true);
    const QImage img = report::renderPage(page, 0, kDpi);
    // Counts dark pixels in a rectangle given in millimetres, right and bottom edges excluded.
    // Zero means that nothing dark was drawn there, neither text nor form.
    const auto ink = [&](double x1, double y1, double x2, double y2) {
        int n = 0;
        for (int y = px(y1); y < px(y2); ++y)
            for (int x = px(x1); x < px(x2); ++x)
                n += isDark(img.pixel(x, y));
        return n;
    };
    for (double dy : {0.0, 143.9}) {
        EXPECT_EQ(ink(30, 26.5 + dy, 70, 57 + dy), 0) << dy;   // number, name, address, type
        EXPECT_GT(ink(105, 34 + dy, 130, 41 + dy), 0) << dy;   // the receiver prints
        // 영수 is circled, 청구 is not: the left end of each ring.
        EXPECT_GT(ink(141.6, 112.4 + dy, 142.8, 113.6 + dy), 0) << dy;
        EXPECT_EQ(ink(141.6, 116.9 + dy, 142.8, 118.1 + dy), 0) << dy;
    }
}

TEST(InvoicePrintData, RegisterAmountsFillTheBoxesRightAlignedAsWholeWon)
{
    // Seven digits in ten price boxes and six in nine tax boxes both leave three empty in front.
    // The half won does not round either amount up.
    RegisterDocRow row;
    row.gum = 1000000.5;
    row.vat = 100000.5;
    std::vector<RegisterItemRow> three(3);
    const PaperInvoicePrintData d = fromRegister(row, three, {}, false);
    EXPECT_EQ(d.blankCount, "3");
    QString price, tax;
    for (int i = 0; i < 10; ++i)
        price += d.price[size_t(i)].isEmpty() ? "_" : d.price[size_t(i)];
    for (int i = 0; i < 9; ++i)
        tax += d.tax[size_t(i)].isEmpty() ? "_" : d.tax[size_t(i)];
    EXPECT_EQ(price, "___1000000");
    EXPECT_EQ(tax, "___100000");
    PaperInvoicePage page(d, {});
    // With three rows used, the blank area begins at 104.5 mm in the first copy. The batch below
    // fills one row and gives 89.7, which is 14.8 mm higher for two rows fewer.
    EXPECT_EQ(page.belowEmptyY(0), 104.5);
    EXPECT_EQ(page.belowEmptyY(1), 250.0);

    BatchPrintRow batch;
    batch.date = QDate(2025, 12, 31);
    batch.gum = 123456;
    batch.pummyung = "볼펜 외 2";
    const PaperInvoicePrintData b = fromBatch(batch, {}, true);
    EXPECT_EQ(b.blankCount, "4");
    // Six digits end in the last box, index 9, so the first stands in index 4 and index 3 is
    // empty.
    EXPECT_EQ(b.price[4], "1");
    EXPECT_EQ(b.price[9], "6");
    EXPECT_EQ(b.price[3], "");
    EXPECT_EQ(b.rows[0].amount, "123,456");
    EXPECT_EQ(b.total, "123,456");
    EXPECT_EQ(b.money, ""); // no value in the batch grid
    EXPECT_EQ(PaperInvoicePage(b, {}).belowEmptyY(0), 89.7);

    // An eleven-digit supply fills no box; a fifth item row is refused, never dropped.
    row.gum = 12000000000;
    // The count is ten boxes less eleven digits, hence -1.
    EXPECT_EQ(fromRegister(row, {}, {}, false).blankCount, "-1");
    EXPECT_EQ(fromRegister(row, {}, {}, false).price[9], "");
    EXPECT_THROW(fromRegister(row, std::vector<RegisterItemRow>(5), {}, true), UserError);
}

// The serial number and the memo print only for the word 인쇄함, while the date disappears only for
// 인쇄안함. An empty option therefore turns the first two off and leaves the date on. The day in the
// item rows follows the date option.
TEST(InvoicePrintData, PrintOptionsRunInTheirTwoSenses)
{
    RegisterDocRow row;
    row.bun1 = "2512";
    row.bun2 = "0042";
    row.date = "2025-12-31";
    row.bigo = "메모";
    const std::vector<RegisterItemRow> items = {{"12", "31", "a", "", 0, 0, 0, 0, 0, ""}};
    struct Case {
        PrintOptions options;
        QString serial, day, rowDay, memo;
    };
    const Case cases[] = {
        {{"인쇄함", "인쇄함", "인쇄함"}, "1", "31", "31", "메모"},
        {{"인쇄안함", "인쇄안함", "인쇄안함"}, "", "", "", ""},
        {{"", "", ""}, "", "31", "31", ""}, // neither word: serial and memo off, the date kept
    };
    for (const Case &c : cases) {
        const PaperInvoicePrintData d = fromRegister(row, items, c.options, false);
        // The first box holds "1", not the "2" with which bun1 begins, so the serial does not
        // start at bun1's first digit.
        EXPECT_EQ(d.serial[0], c.serial) << c.options.serial.toStdString();
        EXPECT_EQ(d.day, c.day) << c.options.date.toStdString();
        EXPECT_EQ(d.rows[0].day, c.rowDay);
        EXPECT_EQ(d.memo, c.memo);
    }

    EntryFields f;
    f.bun1 = "2512";
    f.bun2 = "0042";
    f.printSerial = false;
    f.printDate = true;
    f.year = "2025";
    f.lines[0].item = "첫";
    f.lines[2].item = "셋";
    f.lines[0].su = "2.5";
    f.lines[0].dan = "1200.125";
    f.lines[0].won = "0";
    const PaperInvoicePrintData e = fromEntryWindow(f, false);
    EXPECT_EQ(e.serial[2], "");
    EXPECT_EQ(e.year, "25");
    EXPECT_EQ(e.rows[0].quantity, "2.5");
    EXPECT_EQ(e.rows[0].price, "1,200.125");
    EXPECT_EQ(e.rows[0].amount, "");
    EXPECT_EQ(PaperInvoicePage(e, {}).belowEmptyY(0), 104.5);
}

TEST(InvoicePrintData, NumberFormats)
{
    // Each case gives the value, its whole form and its decimal form. Zero prints as nothing, and
    // so does a value that rounds to zero: 0.0004 is gone at three decimals. 1.5 becomes 2 as a
    // whole number and stays 1.5 as a decimal.
    const std::tuple<double, const char *, const char *> cases[] = {
        {1234567, "1,234,567", "1,234,567"}, {0, "", ""}, {-1500, "-1,500", "-1,500"}, {1.5, "2", "1.5"},
        {1234, "1,234", "1,234"},            {0.0004, "", ""}};
    for (const auto &[v, whole, decimal] : cases) {
        EXPECT_EQ(formatWhole(v), whole) << v;
        EXPECT_EQ(formatDecimal(v), decimal) << v;
    }
}

class PageSettings : public ::testing::Test {
protected:
    PageSettings() { dm.FDConnection1.open(t.settings()); }
    // Writes the values, has the data module load them, then reads the page setup from InfoData1.
    // Without InfoSetting in between, the setup would come from what was loaded before. Settings
    // from earlier calls in the same test stay in the database.
    PageSetup setup(const app::SettingValues &values)
    {
        app::updateSettings(dm.FDConnection1, values);
        dm.InfoSetting();
        return pageSetupOf(app::Settings(dm.InfoData1));
    }
    // Declared before dm so that it is built first and destroyed last: the database outlives the
    // connection opened on it.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
};

TEST_F(PageSettings, MarginsThatAreNotWholeNumbersGiveTheDesignMarginsAndABadSealNone)
{
    PageSetup s = setup({{"se_top2", "5"}, {"se_left2", "3"}, {"se_texpaper", "다용지"}});
    EXPECT_EQ(s.topMm, 5);
    EXPECT_EQ(s.leftMm, 3);
    EXPECT_EQ(s.paper, PaperMode::ReceiverForm);
    // Only the top margin is bad here, yet the left one also goes from the stored 3 to its design
    // value of 25: the two are accepted or replaced together.
    s = setup({{"se_top2", "5.5"}});
    EXPECT_EQ(s.topMm, 10);
    EXPECT_EQ(s.leftMm, 25);

    // Bytes that cannot be decoded as an image must give a null seal and no exception, even with
    // the seal switched on and its size set.
    app::writeStamp(dm.FDConnection1, app::Stamp::TaxInvoice, QByteArray("not a picture"));
    s = setup({{"do_tax_yes_no", "사용함"}, {"do_tax_width", "20"}, {"do_tax_height", "18"}});
    EXPECT_TRUE(s.seal.isNull());

    QImage seal(40, 40, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    seal.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // save() writes through the buffer into jpeg, and the device has to be open for writing first.
    buffer.open(QIODevice::WriteOnly);
    seal.save(&buffer, "JPG");
    app::writeStamp(dm.FDConnection1, app::Stamp::TaxInvoice, jpeg);
    // Nothing new is written, but the call loads the stamp stored just above. The switch and the
    // size of 20 by 18 still hold from the previous call.
    s = setup({});
    EXPECT_FALSE(s.seal.isNull());
    EXPECT_EQ(s.sealWidth, 20);
    EXPECT_EQ(s.sealHeight, 18);

    PaperInvoicePage bill(sample(true), s);
    EXPECT_EQ(bill.paperSource(), QPrinter::Auto);
    EXPECT_EQ(bill.reportTitle(), "계산서 발행  미리보기");
    report::renderPage(bill, 0, 150).save(test::screenshotPath("paper_bill_page.png"));
}

} // namespace
