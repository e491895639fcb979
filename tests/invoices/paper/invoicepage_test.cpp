#include "invoices/paper/invoiceoutput.h"
#include "invoices/paper/invoicepage.h"
#include "invoices/paper/printdata.h"

#include "app/dbmdl.h"
#include "app/settings.h"
#include "platform/errors.h"
#include "support/screenshots.h"
#include "support/testdb.h"

#include <QBuffer>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using namespace kovantu::invoices;

namespace {

constexpr int kDpi = 300;
constexpr double kPxPerMm = kDpi / 25.4;

int px(double mm) { return int(std::lround(mm * kPxPerMm)); }

bool isRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 120 && qBlue(c) < 120; }
bool isNavy(QRgb c) { return qBlue(c) > 60 && qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) > qRed(c) + 30; }
bool isDark(QRgb c) { return qGray(c) < 140; }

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
    d.supplierNo = "123-45-67890";
    d.supplierName = "코반투상사";
    d.supplierBoss = "김대표";
    d.supplierAddr1 = "서울특별시 중구 세종대로 110";
    d.supplierBiz = "도소매";
    d.supplierItem = "공구";
    return d;
}

QString pdfText(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(InvoicePage, FramesAndCutLineStandWhereTheMarginsPutThem)
{
    PageSetup setup;
    setup.topMm = 5;
    setup.leftMm = 3;
    PaperInvoicePage page(sample(false), setup);
    const QImage img = report::renderPage(page, 0, kDpi);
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
    EXPECT_NEAR(firstDown(72.8, 140, 200, isNavy), 159.0, 0.2);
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

    const QString preview = dir.filePath("preview.pdf");
    ASSERT_TRUE(report::writePdf(page, preview));
    const QString whole = pdfText(preview);
    EXPECT_TRUE(whole.contains("공란수"));
    EXPECT_TRUE(whole.contains("보관용"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath("printed.pdf");
    printer.setOutputFileName(printed);
    configurePrinter(printer, page);
    ASSERT_TRUE(printPage(page, printer));
    const QString data = pdfText(printed);
    EXPECT_FALSE(data.contains("공란수"));
    EXPECT_FALSE(data.contains("세금계산서"));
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
    page.setPrinterPass(true);
    const QImage img = report::renderPage(page, 0, kDpi);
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
    EXPECT_EQ(page.belowEmptyY(0), 104.5);
    EXPECT_EQ(page.belowEmptyY(1), 250.0);

    BatchPrintRow batch;
    batch.date = QDate(2025, 12, 31);
    batch.gum = 123456;
    batch.pummyung = "볼펜 외 2";
    const PaperInvoicePrintData b = fromBatch(batch, {}, true);
    EXPECT_EQ(b.blankCount, "4");
    EXPECT_EQ(b.price[4], "1");
    EXPECT_EQ(b.price[9], "6");
    EXPECT_EQ(b.price[3], "");
    EXPECT_EQ(b.rows[0].amount, "123,456");
    EXPECT_EQ(b.total, "123,456");
    EXPECT_EQ(b.money, ""); // no value in the batch grid
    EXPECT_EQ(PaperInvoicePage(b, {}).belowEmptyY(0), 89.7);

    // An eleven-digit supply fills no box; a fifth item row is refused, never dropped.
    row.gum = 12000000000;
    EXPECT_EQ(fromRegister(row, {}, {}, false).blankCount, "-1");
    EXPECT_EQ(fromRegister(row, {}, {}, false).price[9], "");
    EXPECT_THROW(fromRegister(row, std::vector<RegisterItemRow>(5), {}, true), UserError);
}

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
    PageSetup setup(const app::SettingValues &values)
    {
        app::updateSettings(dm.FDConnection1, values);
        dm.InfoSetting();
        return pageSetupOf(app::Settings(dm.InfoData1));
    }
    test::TestDatabase t;
    app::Tdbmdl_f dm;
};

TEST_F(PageSettings, MarginsThatAreNotWholeNumbersGiveTheDesignMarginsAndABadSealNone)
{
    PageSetup s = setup({{"se_top2", "5"}, {"se_left2", "3"}, {"se_texpaper", "다용지"}});
    EXPECT_EQ(s.topMm, 5);
    EXPECT_EQ(s.leftMm, 3);
    EXPECT_EQ(s.paper, PaperMode::ReceiverForm);
    s = setup({{"se_top2", "5.5"}});
    EXPECT_EQ(s.topMm, 10);
    EXPECT_EQ(s.leftMm, 25);

    app::writeStamp(dm.FDConnection1, app::Stamp::TaxInvoice, QByteArray("not a picture"));
    s = setup({{"do_tax_yes_no", "사용함"}, {"do_tax_width", "20"}, {"do_tax_height", "18"}});
    EXPECT_TRUE(s.seal.isNull());

    QImage seal(40, 40, QImage::Format_RGB32);
    seal.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    seal.save(&buffer, "JPG");
    app::writeStamp(dm.FDConnection1, app::Stamp::TaxInvoice, jpeg);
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
