// One estimate or purchase order on paper: the print records, the 30-line blocks of the
// templates with their own sums, separators, name splits, formats and stamp, and the print
// window's panel, stamp, missing template and mail through the real widgets.
#include "quotes/quoteprint.h"
#include "quotes/quoteprintwindow.h"
#include "reports/reportfixture.h"

#include "app/libmain.h"
#include "app/settings.h"
#include "app/settingswindow.h"
#include "documents/statements/printframe.h"
#include "mail/mailsend.h"
#include "platform/report/pages.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <map>

using namespace kovantu;
using namespace kovantu::test;
using quotes::QuoteList;
using quotes::QuotePrint;
using quotes::QuotePrintOptions;
using quotes::TEstimate_Body;

namespace {

// Idx and sNo both take n, and sAmt is computed here as supply + tax, so a test cannot pass a
// total that disagrees with its parts: 1000 and 100 give 1100.
TEstimate_Body bodyLine(int n, const char *code, const char *name, const char *gukuk, double qty, double price,
                    double supply, double tax, const char *note = "")
{
    TEstimate_Body b;
    b.Idx = b.sNo = n;
    b.ItemCode = u(code);
    b.ItemName = u(name);
    b.ItemType = u(gukuk);
    b.sunt = u("EA");
    b.sQuantity = qty;
    b.UntCost = price;
    b.sSupplyPr = supply;
    b.sTax = tax;
    b.sAmt = supply + tax;
    b.ItemNote = u(note);
    return b;
}

// n lines of 1 × 1 000 별도.
QuotePrint thousands(int n)
{
    // The header texts are fixed. BigAmt names 1,100 won, which matches n = 1, so tests with other
    // line counts must not compare it with the sums.
    QuotePrint p;
    p.Info.Title = u("견적서");
    p.Info.TitleSub = u("아래와 같이 견적합니다.");
    p.Info.WrDate = u("2025년 03월 05일");
    p.Info.ReComp = u("한빛상사");
    p.Info.BigAmt = u("일천일백원정(\\1,100)");
    // Body_Count is stored apart from Print_Data, so a test that replaces the lines has to set
    // both, as NameAndSizeSplitOrJoin does.
    p.Info.Body_Count = n;
    for (int i = 1; i <= n; ++i)
        p.Print_Data.push_back(bodyLine(i, "P-01", "볼트", "M8", 1, 1000, 1000, 100));
    p.Tail.Memo1 = u("납기 협의");
    p.Tail.CaffName = u("김사장");
    return p;
}

// Runs a command line tool on the PDF and returns what it prints. If the tool cannot be started
// the result is empty, and the caller's search for a font or word then fails.
QString pdfTool(const char *tool, const QString &pdf)
{
    QProcess p;
    // pdftotext needs the trailing "-" to write to standard output instead of a file, and UTF-8
    // because the output is decoded as such below. pdffonts prints there with the file name alone.
    p.start(QLatin1String(tool), QLatin1String(tool) == QLatin1String("pdftotext")
                                     ? QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}
                                     : QStringList{pdf});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Builds reports directly from print records and replaces the printer environment, so no test
// needs a real printer. The window tests below inherit this setup.
class QuotePrintTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        ASSERT_TRUE(folder->ensure());
        // Three callables stand in for the printer system: the list of names, the default name,
        // and the printing itself. "Office Laser" is the one known printer, so any other stored
        // name counts as unknown.
        statements::printerEnvironment() = {[] { return QStringList{QStringLiteral("Office Laser")}; },
                                            [] { return QStringLiteral("Office Laser"); },
                                            [this](const report::PageSource &doc, QPrinter &, QString *) {
                                                // Printing is reduced to noting the page count,
                                                // which the tests compare after triggering ac_print.
                                                printedPages = doc.pageCount();
                                                return true;
                                            }};
    }
    // The environment is shared state and its print callable captures this, so it must be put back
    // before the fixture is destroyed.
    void TearDown() override { statements::resetPrinterEnvironment(); }

    std::unique_ptr<report::PreparedReport> build(QuoteList list, const QuotePrint &p, const QuotePrintOptions &o)
    {
        // The business record comes from dm.InfoData1 as it is loaded at the time of the call. A
        // test that first writes a stamp or setting has to call dm.InfoSetting() before building.
        return quotes::buildQuoteReport(folder->root(), list, p, o, quotes::quoteBusinessRecord(app::Settings(dm.InfoData1)));
    }

    // Starts at -1 so that "nothing was printed" differs from printing a document of 0 pages.
    int printedPages = -1;
};

TEST_F(QuotePrintTest, RecordsFollowTheFormKindDateTotalAndCustomer)
{
    // A real customer row is needed because the form carries just the key, while the mail
    // addresses are expected from the database.
    const int cu = db::insertReturningKey(
        db(), QStringLiteral("insert into customer (cu_code, cu_nick, cu_email, cu_email2) values ('C1', 'A', 'a@x.kr', 'b@y.kr')"),
        QStringLiteral("cu_no"));
    quotes::QuoteForm f;
    f.kind = u("청구서");
    f.date = QDate(2025, 3, 5);
    f.recipient = u("한빛상사");
    f.cu_no = cu;
    f.cucode = u("C1");
    // The fraction checks the rounding: 1234000.6 becomes 1,234,001, and the Korean words and the
    // digits in BigAmt must both show that value.
    f.total = 1234000.6;
    f.TextAmt = app::AmountInKoreanWords(std::llround(f.total));
    // The codes stand as B, then A, so sorting by code would swap the rows and fail the order
    // checks below.
    f.lines = {{u("B"), u("둘째"), {}, {}, 1, 1, 1, 0, 1, {}}, {u("A"), u("첫째"), {}, {}, 1, 1, 1, 0, 1, u("비고")}};
    f.employee = u("김사장");
    // The form's memo array counts from 0 and the printed memos from 1, so memo[3] has to arrive
    // in Memo4.
    f.memo[3] = u("넷째 메모");

    QuotePrint p = quotes::FillPrintRecords(db(), QuoteList::Estimate, f);
    EXPECT_EQ(p.Info.Title, u("청구서"));
    EXPECT_EQ(p.Info.TitleSub, u("아래와 같이 청구합니다."));
    EXPECT_EQ(p.Info.WrDate, u("2025년 03월 05일"));
    EXPECT_EQ(p.Info.BigAmt, u("일백이십삼만사천일원정(\\1,234,001)"));
    EXPECT_EQ(p.Info.MailAdd, u("a@x.kr"));
    EXPECT_EQ(p.Info.MailAdd2, u("b@y.kr"));
    // The customer row has the nick 'A', so this proves that the printed name is the recipient
    // typed in the form and not the stored nick.
    EXPECT_EQ(p.Info.cu_nick, u("한빛상사"));
    ASSERT_EQ(p.Info.Body_Count, 2);
    // Numbered in grid order, not by any stored key.
    EXPECT_EQ(p.Print_Data[0].sNo, 1);
    EXPECT_EQ(p.Print_Data[0].ItemName, u("둘째"));
    EXPECT_EQ(p.Print_Data[1].sNo, 2);
    EXPECT_EQ(p.Tail.Memo4, u("넷째 메모"));

    f.kind = u("납품및청구서");
    // With no customer key the addresses must stay empty, although cucode still holds C1 from
    // above: the code alone must not bring them back.
    f.cu_no = 0;
    f.lines.clear();
    p = quotes::FillPrintRecords(db(), QuoteList::Estimate, f);
    EXPECT_EQ(p.Info.TitleSub, u("아래와 같이 납품및청구합니다."));
    EXPECT_TRUE(p.Info.MailAdd.isEmpty() && p.Info.MailAdd2.isEmpty());
    EXPECT_EQ(p.Info.Body_Count, 0);
    EXPECT_TRUE(p.Print_Data.empty());

    // An order prints as an order whatever the kind box says.
    p = quotes::FillPrintRecords(db(), QuoteList::Order, f);
    // f.kind still holds 납품및청구서 here, so both texts have to come from the list argument.
    EXPECT_EQ(p.Info.Title, u("발주서"));
    EXPECT_EQ(p.Info.TitleSub, u("아래와 같이 발주합니다."));
}

TEST_F(QuotePrintTest, BlocksOfThirtyCarryTheirOwnSumsAndBlankRows)
{
    for (QuoteList list : {QuoteList::Estimate, QuoteList::Order}) {
        QuotePrintOptions o;
        // Format 1 shows supply, VAT and the amount column together, so the four sums can be
        // compared on one page.
        o.format = 1;
        // 31 is the smallest count that needs a second block: 30 lines fill the first and one is
        // left over.
        const QuotePrint p = thousands(31);
        for (int round = 0; round < 2; ++round) { // a second preparation starts again from 0
            auto r = build(list, p, o);
            ASSERT_EQ(r->pageCount(), 2);
            // The first block holds 30 × 1,000 supply and 30 × 100 tax, hence 33,000. The second
            // page must start over at 1 and 1,000; a running total would show 31 and 31,000.
            EXPECT_EQ(r->texts(0, u("dMemoSQtyAmt")), QStringList{u("30")});
            EXPECT_EQ(r->texts(0, u("dMemoSSupplyAmt")), QStringList{u("30,000")});
            EXPECT_EQ(r->texts(0, u("dMemoSTaxAmt")), QStringList{u("3,000")});
            EXPECT_EQ(r->texts(0, u("dMemoSAmtAmt")), QStringList{u("33,000")});
            EXPECT_EQ(r->texts(1, u("dMemoSQtyAmt")), QStringList{u("1")});
            EXPECT_EQ(r->texts(1, u("dMemoSSupplyAmt")), QStringList{u("1,000")});
            EXPECT_EQ(r->texts(1, u("dMemoSTaxAmt")), QStringList{u("100")});
            EXPECT_EQ(r->texts(1, u("dMemoSAmtAmt")), QStringList{u("1,100")});
            // Line 31 and 29 blank rows, the heading repeated.
            const QStringList numbers = r->texts(1, u("dMemoSNO"));
            ASSERT_EQ(numbers.size(), 30);
            EXPECT_EQ(numbers.first(), u("31"));
            EXPECT_EQ(numbers.count(QString()), 29);
            EXPECT_EQ(r->texts(1, u("dMemoSTitle")).size(), 1);
        }
    }
    // No lines, no block: not even the heading.
    QuotePrintOptions o;
    auto none = build(QuoteList::Estimate, thousands(0), o);
    for (int page = 0; page < none->pageCount(); ++page)
        EXPECT_EQ(none->find(page, u("dMemoSTitle")), nullptr);
    // The other side of the boundary: exactly 30 lines fill one block and must not open an empty
    // second page.
    auto thirty = build(QuoteList::Estimate, thousands(30), o);
    EXPECT_EQ(thirty->pageCount(), 1);
}

TEST_F(QuotePrintTest, SeparatorFallsUnderEveryNthRowOfABlock)
{
    // Both steps divide 30, so a rule is also expected under the last row of the block: 3 gives
    // ten rules, 10 gives three.
    for (int every : {3, 10}) {
        QuotePrintOptions o;
        o.separatorEvery = every;
        auto r = build(QuoteList::Estimate, thousands(31), o);
        // Page 1 holds a single filled row, yet the same rules are expected there, because the
        // separators count the rows of the block, blank ones included.
        for (int page = 0; page < 2; ++page) {
            QStringList ruled;
            for (const report::PreparedItem &line : r->items(page)) {
                if (line.name() != QLatin1String("Line_Paint5"))
                    continue;
                // Turns a rule into a row number. The number cell whose bottom touches the rule
                // within 0.05 is its row, and the distance from the first cell divided by the row
                // height, plus 1, is the position: two heights down gives row 3. This relies on
                // rows of equal height.
                for (const report::PreparedItem &no : r->items(page))
                    if (no.name() == QLatin1String("dMemoSNO") && std::abs(no.rect.bottom() - line.rect.top()) < 0.05)
                        ruled << QString::number(qRound((no.rect.top() - r->find(page, u("dMemoSNO"))->rect.top())
                                                        / no.rect.height()) + 1);
            }
            QStringList expected;
            for (int p = every; p <= 30; p += every)
                expected << QString::number(p);
            EXPECT_EQ(ruled, expected) << "every " << every << " page " << page;
        }
    }
}

TEST_F(QuotePrintTest, FormatsChooseTheLastColumnAndLeaveOutSupplyAndVat)
{
    QuotePrint p = thousands(1);
    p.Print_Data[0].ItemNote = u("급송");
    // The memo dMemoSAmtTitle carries the title of the last column whichever that is: 비고 in
    // formats 0 and 2, 합계 in format 1. Format 2 makes room for both amount and note by dropping
    // supply and VAT.
    const struct {
        int format;
        const char *lastTitle;
        bool amountShown, noteShown, supplyShown;
    } cases[] = {{0, "비고", false, true, true}, {1, "합계", true, false, true}, {2, "비고", true, true, false}};
    for (const auto &c : cases) {
        QuotePrintOptions o;
        o.format = c.format;
        auto r = build(QuoteList::Estimate, p, o);
        ASSERT_EQ(r->pageCount(), 1);
        EXPECT_EQ(r->texts(0, u("dMemoSAmtTitle")), QStringList{u(c.lastTitle)}) << c.format;
        // A column left out may still be among the page's items, moved to a negative left
        // position. An absent item and one left of the page therefore both count as not shown.
        const auto onPage = [&](const char *name) {
            const report::PreparedItem *i = r->find(0, QLatin1String(name));
            return i && i->rect.left() >= 0;
        };
        EXPECT_EQ(onPage("dMemoSAmt"), c.amountShown) << c.format;
        EXPECT_EQ(onPage("dMemoSItemNote"), c.noteShown) << c.format;
        EXPECT_EQ(onPage("dMemosSupplyPr"), c.supplyShown) << c.format;
        EXPECT_EQ(onPage("dMemosTax"), c.supplyShown) << c.format;
        EXPECT_EQ(onPage("dMemoSSupplyAmt"), c.supplyShown) << c.format;
        EXPECT_EQ(onPage("dMemoSTaxAmt"), c.supplyShown) << c.format;
    }
}

TEST_F(QuotePrintTest, EverySumOfTheTotalRowStandsUnderItsOwnColumn)
{
    // Maps the name of each sum memo to the column title that must stand above it. The titles are
    // compared as printed text, so a format that renames or moves a column is caught.
    const std::map<QString, QString> columnOf = {{u("dMemoSQtyAmt"), u("수량")},
                                                 {u("dMemoSSupplyAmt"), u("공급가액")},
                                                 {u("dMemoSTaxAmt"), u("세액")},
                                                 {u("dMemoSAmtAmt"), u("합계")}};
    for (QuoteList list : {QuoteList::Estimate, QuoteList::Order}) {
        for (int format : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << (list == QuoteList::Estimate ? "estimate" : "order") << ", format "
                                            << format);
            QuotePrintOptions o;
            o.format = format;
            auto r = build(list, thousands(2), o);
            ASSERT_EQ(r->pageCount(), 1);
            // The column titles on the page, and the sums of the total row with what stands above them.
            std::vector<const report::PreparedItem *> titles;
            // Titles are recognised by the end of their name in any letter case. Those moved off
            // the page or left empty are skipped, so they cannot be matched with a sum.
            for (const report::PreparedItem &i : r->items(0))
                if (i.name().endsWith(u("Title"), Qt::CaseInsensitive) && i.rect.left() >= 0 && !i.text().isEmpty())
                    titles.push_back(&i);
            // Finds the title by comparing horizontal centres within 0.5, so the two cells may
            // differ in width. With no title above, it returns an empty text, which matches none
            // of the expected titles.
            const auto titleOver = [&](const QRectF &cell) -> QString {
                for (const report::PreparedItem *t : titles)
                    if (std::abs(t->rect.center().x() - cell.center().x()) < 0.5)
                        return t->text();
                return {};
            };
            QStringList summed;
            for (const report::PreparedItem &i : r->items(0)) {
                const auto column = columnOf.find(i.name());
                if (column == columnOf.end() || i.rect.left() < 0)
                    continue;
                // In format 0 the last column is 비고, so a 합계 sum left on the page there would be
                // found under 비고 and fail.
                EXPECT_EQ(titleOver(i.rect), column->second) << i.name().toStdString();
                summed << column->second;
            }
            // And every summed column that the page shows has its sum.
            for (const report::PreparedItem *t : titles) {
                // The loop above checks just the sums it finds, so a page without a total row
                // would pass it. This opposite direction requires a sum for each summed column
                // whose title is shown.
                if (std::any_of(columnOf.begin(), columnOf.end(), [&](const auto &c) { return c.second == t->text(); })) {
                    EXPECT_TRUE(summed.contains(t->text())) << t->text().toStdString();
                }
            }
        }
    }
    QuotePrintOptions o;
    o.format = 0;
    EXPECT_TRUE(report::renderPage(*build(QuoteList::Estimate, thousands(2), o), 0, 150)
                    .save(screenshotPath("estimate_print_total_row_format0.png")));
}

TEST_F(QuotePrintTest, NameAndSizeSplitOrJoin)
{
    // Joining puts the code and a space before the name, and a hyphen and the size after it. An
    // empty part takes its separator along: without a code the text is "너트-M10", without a size
    // "P-07 너트".
    const struct {
        const char *code, *gukuk;
        bool split, withCode;
        const char *name, *type;
    } cases[] = {{"P-07", "M10", true, true, "P-07 너트", "M10"},
                 {"P-07", "M10", false, true, "P-07 너트-M10", ""},
                 {"P-07", "M10", false, false, "너트-M10", ""},
                 {"", "M10", false, true, "너트-M10", ""},
                 {"P-07", "", false, true, "P-07 너트", ""}};
    for (const auto &c : cases) {
        QuotePrint p = thousands(0);
        p.Print_Data = {bodyLine(1, c.code, "너트", c.gukuk, 1, 1, 1, 0)};
        // thousands(0) left the count at 0, so it must be raised to match the single line set
        // above.
        p.Info.Body_Count = 1;
        QuotePrintOptions o;
        o.split = c.split;
        o.code = c.withCode;
        auto r = build(QuoteList::Estimate, p, o);
        EXPECT_EQ(r->texts(0, u("dMemoItemName")).value(0), u(c.name));
        EXPECT_EQ(r->texts(0, u("dMemosType")).value(0), u(c.type));
        EXPECT_EQ(r->texts(0, u("dMemoItemNameTitle")), QStringList{c.split ? u("품명") : u("품명 - 규격")});
        // The split halves the base width 0.6 / 0.4.
        const report::PreparedItem *name = r->find(0, u("dMemoItemName"));
        ASSERT_NE(name, nullptr);
        // The base width is 71: split, the name gets 0.6 × 71 = 42.6 and the size 0.4 × 71 = 28.4;
        // joined, the name takes the whole 71.
        EXPECT_NEAR(name->rect.width(), (c.split ? 0.6 : 1.0) * 71.0, 0.1);
        if (c.split) {
            const report::PreparedItem *type = r->find(0, u("dMemosType"));
            ASSERT_NE(type, nullptr);
            EXPECT_NEAR(type->rect.width(), 0.4 * 71.0, 0.1);
        }
    }
}

TEST_F(QuotePrintTest, StampAndDecimalsFollowThePanel)
{
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "JPEG", 100);
    app::writeStamp(db(), app::Stamp::Estimate, jpeg);
    setSetting("ki_sosu_su", u("2"));
    // The stamp and the decimals were written to the database, so the loaded record must be
    // refreshed before build() reads it.
    dm.InfoSetting();

    QuotePrint p = thousands(1);
    p.Print_Data[0].sQuantity = 3;
    QuotePrintOptions o;
    o.stamp = true;
    o.stampTop = 12;
    o.stampLeft = 150;
    o.stampWidth = 20;
    o.stampHeight = 20;
    o.quantityDecimals = u("2");
    auto r = build(QuoteList::Estimate, p, o);
    const report::PreparedItem *pic = r->find(0, u("Pic1"));
    ASSERT_NE(pic, nullptr);
    // The page header's 70 units, then 12 mm = 45.35436 units into the heading.
    EXPECT_NEAR(pic->rect.top(), (70 + 45.35436) / report::kUnitsPerMm, 0.01);
    // Left is compared with the panel value directly, while top starts inside the heading: a
    // setting of 12 mm ends up at about 30.52 mm on the page.
    EXPECT_NEAR(pic->rect.left(), 150, 0.01);
    EXPECT_NEAR(pic->rect.width(), 20, 0.01);
    EXPECT_EQ(r->texts(0, u("dMemosQuantity")).value(0), u("3.00"));
    // The decimals apply to the total row as well as to the line, so a quantity of 3 reads 3.00 in
    // both.
    EXPECT_EQ(r->texts(0, u("dMemoSQtyAmt")), QStringList{u("3.00")});

    // The stamp stays stored and just the option changes, so the picture must be missing because
    // of the panel and not for lack of an image.
    o.stamp = false;
    EXPECT_EQ(build(QuoteList::Estimate, p, o)->find(0, u("Pic1")), nullptr);
}

class QuotePrintWindowTest : public QuotePrintTest {
protected:
    // Creates the window of the given list, hands it the records and shows it. A message raised
    // while opening appears during this call, so a test that expects one must create its
    // BoxAnswerer first.
    std::unique_ptr<quotes::TQuotePrintWindow> open(QuoteList list, const QuotePrint &p)
    {
        std::unique_ptr<quotes::TQuotePrintWindow> w;
        if (list == QuoteList::Estimate)
            w = std::make_unique<quotes::TEstimatePRT_frm>(dm, *folder);
        else
            w = std::make_unique<quotes::TOrderPRT_frm>(dm, *folder);
        // Filled after creation, as "발급" does: the first preview shows it.
        w->setPrint(p);
        w->resize(1200, 900);
        w->show();
        // Lets the shown window handle its pending events, so the first preview exists when the
        // caller looks at the page count or the document.
        QApplication::processEvents();
        return w;
    }
    // The action is looked up by object name and used at once, so the name must exist in the
    // window.
    static void trigger(QWidget &w, const char *name) { w.findChild<QAction *>(QLatin1String(name))->trigger(); }
};

TEST_F(QuotePrintWindowTest, PreviewApplyAndSaveThroughThePanel)
{
    setSetting("ku_gubun", u("0"));
    // A stored 4 is expected to appear as the choice of 5, and the save further down then writes 5
    // back.
    setSetting("ku_line", u("4"));
    setSetting("ku_printer", u("기본프린터"));
    auto w = open(QuoteList::Estimate, thousands(31));
    EXPECT_EQ(w->windowTitle(), u("견적서 출력"));
    EXPECT_EQ(w->findChild<QLabel *>(u("lab_pagecount"))->text(), u("/ 2"));
    EXPECT_EQ(w->est_line->currentText(), u("5 품목 마다"));
    EXPECT_EQ(w->rb_gubun[0]->text(), u("견적서 비고 서식"));
    EXPECT_TRUE(report::renderPage(w->document(), 0, 96).save(screenshotPath("estimate_print_format0.png")));

    // 적용 rebuilds from the panel, stores nothing.
    w->setFormatIndex(2);
    w->ac_applyExecute();
    // document() gives a general page source. The cast reaches the prepared report, whose items
    // can be searched by name.
    auto *pages = dynamic_cast<const report::PreparedReport *>(&w->document());
    ASSERT_NE(pages, nullptr);
    EXPECT_LT(pages->find(0, u("dMemosSupplyPr"))->rect.left(), 0);
    EXPECT_EQ(app::Settings(dm.InfoData1).text(u("ku_gubun")), u("0"));
    EXPECT_TRUE(report::renderPage(w->document(), 0, 96).save(screenshotPath("estimate_print_format2.png")));

    // 저장 writes the panel and tells so.
    w->cb_split->setChecked(true);
    w->cb_code->setChecked(false);
    w->est_width->setValue(25);
    {
        // The save reports its result in a message box, so the answerer has to be in place before
        // ac_saveExecute runs.
        BoxAnswerer boxes;
        w->ac_saveExecute();
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList{statements::kPrintSettingsSaved});
    }
    // dm.InfoSetting() is not called here, so the save itself must have refreshed dm.InfoData1.
    // The check boxes are stored as words: 나눔 for a checked split, 인쇄안함 for an unchecked code.
    const app::Settings s(dm.InfoData1);
    EXPECT_EQ(s.text(u("ku_gubun")), u("2"));
    EXPECT_EQ(s.text(u("ku_line")), u("5"));
    EXPECT_EQ(s.text(u("ku_split")), u("나눔"));
    EXPECT_EQ(s.text(u("ku_code")), u("인쇄안함"));
    EXPECT_EQ(s.text(u("do_est_width")), u("25"));
    // The order window writes its own columns.
    EXPECT_NE(s.text(u("bi_gubun")), u("2"));

    // Printing prepares again and goes to the printer the box names.
    trigger(*w, "ac_print");
    EXPECT_EQ(printedPages, 2);
    // The setting named 기본프린터, so the choice has to resolve to the default name of the
    // environment.
    EXPECT_EQ(w->chosenPrinter(), u("Office Laser"));

    // The PDF holds the document in an embedded Korean font.
    const QString pdf = home.filePath(u("estimate.pdf"));
    // Sets the target file ahead, so ac_pdf writes to a known path that the two tools can read.
    w->setNextSavePath(pdf);
    trigger(*w, "ac_pdf");
    const QString fonts = pdfTool("pdffonts", pdf);
    EXPECT_TRUE(fonts.contains(u("Nanum"))) << fonts.toStdString();
    // Finding the words shows that the PDF holds real text with usable character codes, which the
    // font list alone would not prove.
    const QString words = pdfTool("pdftotext", pdf);
    EXPECT_TRUE(words.contains(u("견적합니다"))) << words.toStdString();
}

TEST_F(QuotePrintWindowTest, UnknownPrinterIsSaidThenTheDefaultPrints)
{
    setSetting("bi_gubun", u("1"));
    setSetting("bi_printer", u("없는 프린터"));
    auto w = open(QuoteList::Order, thousands(1));
    EXPECT_EQ(w->windowTitle(), u("발주서 출력"));
    EXPECT_EQ(w->cmb_printer->objectName(), u("cmb_biprinter"));
    // Created after the window is open, because the message is expected when printing starts.
    BoxAnswerer boxes;
    trigger(*w, "ac_print");
    EXPECT_EQ(boxes.texts(),
              QStringList{u("지정된 프린터 정보를 찾을수 없습니다.\r왼쪽 상단 [2. 프린터]항목에서 출력할 프린터를 변경하거나 프린터 "
                            "설정을 살펴 보세요.")});
    // The message does not cancel the job: the single page still has to reach the print callable.
    EXPECT_EQ(printedPages, 1);
}

TEST_F(QuotePrintWindowTest, MissingTemplateIsNamedAndNothingCanBePrinted)
{
    // The stored format counts from 0 and the template files from 01, so "2" selects 서식 03, the
    // file removed next.
    setSetting("ku_gubun", u("2"));
    ASSERT_TRUE(QFile::remove(folder->filePath(u("report/견적서/견적서 서식 03.fr3"))));
    BoxAnswerer boxes;
    auto w = open(QuoteList::Estimate, thousands(3));
    QApplication::processEvents();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(u("견적서 서식 03.fr3"))) << boxes.texts().first().toStdString();
    // document() must stay usable after the failure, as an empty source with 0 pages.
    EXPECT_EQ(w->document().pageCount(), 0);
    for (const char *name : {"ac_print", "ac_printdialog", "ac_pdf", "ac_jpg", "ac_mail"})
        EXPECT_FALSE(w->findChild<QAction *>(QLatin1String(name))->isEnabled()) << name;
    // Another format with its template brings them back.
    w->setFormatIndex(0);
    w->ac_applyExecute();
    EXPECT_EQ(w->document().pageCount(), 1);
    EXPECT_TRUE(w->findChild<QAction *>(u("ac_print"))->isEnabled());
}

TEST_F(QuotePrintWindowTest, StampUnreadableRefusedOrStoredForBothWindows)
{
    app::writeStamp(db(), app::Stamp::Estimate, QByteArray("not a picture"));
    dm.InfoSetting();
    {
        BoxAnswerer boxes;
        // The estimate stamp is broken, yet the order window is the one opened: both windows use
        // the same stored picture. The message must not keep the window from showing.
        auto w = open(QuoteList::Order, thousands(1));
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList{app::kEstimateStampUnreadable});
        EXPECT_TRUE(w->isVisible());
    }

    const QString file = home.filePath(u("stamp.bmp"));
    QImage blue(30, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(file, "BMP"));
    std::unique_ptr<quotes::TQuotePrintWindow> w;
    {
        BoxAnswerer boxes;
        w = open(QuoteList::Estimate, thousands(1));
    }
    // Replaces the file choice with a fixed path, so a click on the button runs through without a
    // dialog.
    w->chooseStampFile = [file] { return file; };

    setRight("da_setting_e", "N");
    {
        BoxAnswerer boxes;
        w->btn_est_find->click();
        EXPECT_EQ(boxes.texts(), QStringList{app::kPermissionRefused});
    }
    // Reloads from the database, so the next check proves that the refused click changed nothing
    // there and not just in memory.
    dm.InfoSetting();
    EXPECT_EQ(app::Settings(dm.InfoData1).stamp(app::Stamp::Estimate), QByteArray("not a picture"));

    setRight("da_setting_e", "Y");
    w->btn_est_find->click();
    dm.InfoSetting();
    const QByteArray stored = app::Settings(dm.InfoData1).stamp(app::Stamp::Estimate);
    // Decoding strictly as JPEG shows that the chosen BMP was converted before storing. BMP bytes
    // would give a null image with width 0.
    EXPECT_TRUE(QImage::fromData(stored, "JPEG").width() == 30);
    EXPECT_EQ(w->est_yes_no->currentText(), u("사용함"));
    w->btn_est_clear->click();
    dm.InfoSetting();
    EXPECT_TRUE(app::Settings(dm.InfoData1).stamp(app::Stamp::Estimate).isEmpty());
    EXPECT_EQ(w->est_yes_no->currentText(), u("사용안함"));
}

TEST_F(QuotePrintWindowTest, MailGoesToTheTrimmedAddressesWithTheKindOfTheWindow)
{
    setSetting("ku_gubun", u("0"));
    setSetting("bi_gubun", u("0"));
    for (QuoteList list : {QuoteList::Estimate, QuoteList::Order}) {
        QuotePrint p = thousands(1);
        p.Info.cu_no = 7;
        p.Info.MailAdd = u(" a@x.kr ");
        auto w = open(list, p);
        QString recipients, attach, kind;
        // The mail window is modal and holds up trigger() until it closes. The timer fires inside
        // its event loop, copies the values and closes it. If no such window opens, the texts stay
        // empty and the checks below fail.
        QTimer::singleShot(0, [&] {
            auto *m = qobject_cast<app::TMailSend_f *>(QApplication::activeModalWidget());
            if (!m)
                return;
            recipients = m->Recipients;
            attach = m->AttachFile;
            kind = app::callerTags.MailKind;
            m->close();
        });
        trigger(*w, "ac_mail");
        EXPECT_EQ(recipients, u("a@x.kr"));
        EXPECT_EQ(kind, list == QuoteList::Estimate ? u("C") : u("D"));
        EXPECT_TRUE(QFileInfo(attach).fileName().startsWith(list == QuoteList::Estimate ? u("견적서") : u("발주서")))
            << attach.toStdString();
        // Checked after the mail window has closed, so the attachment must outlive it.
        EXPECT_TRUE(QFile::exists(attach));
    }
}

TEST_F(QuotePrintWindowTest, IssueShowsTheDocumentTheFormFilledAfterCreatingTheWindow)
{
    setSetting("bi_gubun", u("1"));
    quotes::QuoteForm f;
    // The kind says 견적서 on purpose: the order window must still print the heading 발주서.
    f.kind = u("견적서");
    f.date = QDate(2025, 3, 5);
    f.recipient = u("대성산업");
    f.total = 1100;
    f.TextAmt = u("일천일백");
    // 31 lines need two pages, so the "/ 2" read from the label shows that the form's lines
    // reached the window before its first preview.
    for (int i = 0; i < 31; ++i)
        f.lines.push_back({u("P1"), u("볼트"), u("M8"), u("EA"), 1, 1000, 1000, 100, 1100, {}});
    QString title, count, heading;
    // issueQuote does not return while its window is open, so the timer reads the window from
    // within and reject() lets the call end.
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<quotes::TQuotePrintWindow *>(QApplication::activeModalWidget());
        if (!w)
            return;
        title = w->windowTitle();
        count = w->findChild<QLabel *>(u("lab_pagecount"))->text();
        if (auto *pages = dynamic_cast<const report::PreparedReport *>(&w->document()))
            heading = pages->texts(0, u("dMemoSTitle")).value(0) + u("|") + pages->texts(0, u("dMemoSReComp")).value(0);
        w->reject();
    });
    quotes::issueQuote(dm, *folder, QuoteList::Order, f, nullptr);
    EXPECT_EQ(title, u("발주서 출력"));
    EXPECT_EQ(count, u("/ 2"));
    EXPECT_EQ(heading, u("발주서|대성산업"));
}

} // namespace
