// The nine ledger prints laid out from the shipped templates: the sums per deal kind and the
// month, day and grand total rows, the blank cells, the rule every fifth line, the settings the
// print windows apply, and a template that is missing or lacks a named part.

#include "documents/statements/ledgertemplates.h"
#include "support/screenshots.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace kovantu;
using namespace kovantu::statements;
using ledgers::kPrintBlank;
using ledgers::LedgerPrint;
using ledgers::LedgerPrintKind;
using ledgers::LedgerPrintRow;
using K = LedgerPrintKind;

namespace {

const QString kProgramFolder = QStringLiteral(KOVANTU_RESOURCES_DIR);

// One print row as the ledgers fill them: goods lines carry their amounts on the line fields
// and the deal's amount under 거래액; money and discount rows theirs under 결제액.
LedgerPrintRow row(int no, const char *kind, const QString &date, double total, double supply = kPrintBlank,
                   double tax = kPrintBlank)
{
    static const QMap<QString, QString> words{{"A", "매출"}, {"B", "매입"}, {"C", "반출"}, {"D", "반입"},
                                              {"E", "수금"}, {"F", "지불"}, {"G", "수할"}, {"H", "지할"}};
    LedgerPrintRow r;
    r.pm_no = no;
    r.pm_gbcode_first = QString::fromLatin1(kind);
    r.pm_typedeal = words.value(r.pm_gbcode_first);
    r.pm_date = r.pm_date2 = date;
    r.pm_cu_nick = QStringLiteral("가나상사");
    r.pm_pe_name = QStringLiteral("김영업");
    r.pm_note = QStringLiteral("적요 %1").arg(no);
    const bool goods = kind[0] <= 'D';
    r.pm_pr_itemname = goods ? QStringLiteral("볼펜 %1").arg(no) : QStringLiteral("보통예금");
    r.pm_pr_itemtype = goods ? QStringLiteral("0.5mm") : QString();
    r.pm_pr_itemunit = goods ? QStringLiteral("개") : QString();
    r.pm_ch_qty = goods ? 10 : kPrintBlank;
    r.pm_ch_price = goods ? total / 10 : kPrintBlank;
    r.pm_ch_supplyamt = goods ? supply : kPrintBlank;
    r.pm_ch_taxamt = goods ? tax : kPrintBlank;
    r.pm_ch_totalamt = total;
    r.pm_supplyamt = goods ? supply : kPrintBlank;
    r.pm_taxamt = goods ? tax : kPrintBlank;
    r.pm_totalamt = total;
    r.pm_dealamt = goods ? total : kPrintBlank;
    r.pm_payamt = goods ? kPrintBlank : total;
    r.pm_balance = 1000000;
    return r;
}

LedgerPrint printOf(K kind, std::vector<LedgerPrintRow> rows)
{
    LedgerPrint p;
    p.kind = kind;
    p.customerInfo.CustomerName = QStringLiteral("가나상사 거래장");
    p.customerInfo.InquiryDate = QStringLiteral("조회일자 : 2024-01-01 ~ 2024-12-31");
    p.customerInfo.MyName = QStringLiteral("코반투상회");
    p.customerInfo.CusName = QStringLiteral("가나상사");
    p.customerInfo.CusTel = QStringLiteral("02-123-4567");
    p.customerInfo.CusFax = QStringLiteral("02-123-4568");
    p.customerInfo.MailAdd = QStringLiteral("gana@example.com");
    p.customerInfo.CusAdd = QStringLiteral("서울시 중구 을지로 1");
    p.customerInfo.CusMemo = QStringLiteral("항상 감사합니다");
    p.periodInfo.MyName = p.customerInfo.MyName;
    p.periodInfo.InquiryDate = p.customerInfo.InquiryDate;
    p.rows = std::move(rows);
    return p;
}

std::unique_ptr<report::PreparedReport> build(const LedgerPrint &p, const LedgerTemplateOptions &o = {})
{
    return buildLedgerReport(kProgramFolder, p, o);
}

// Every text of a view over all pages.
QStringList textsOf(const report::PreparedReport &r, const QString &view)
{
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p)
        out += r.texts(p, view);
    return out;
}

std::vector<const report::PreparedItem *> itemsOf(const report::PreparedReport &r, const QString &view, int page = 0)
{
    std::vector<const report::PreparedItem *> out;
    for (const report::PreparedItem &i : r.items(page))
        if (i.name() == view)
            out.push_back(&i);
    return out;
}

// A month of January: a sale of 110 000, its return of −10 000, a collection of 50 000 and
// its discount of 1 000.
std::vector<LedgerPrintRow> januaryOf(K kind)
{
    std::vector<LedgerPrintRow> rows{row(1, "A", "2024-01-05", 110000, 100000, 10000),
                                     row(2, "D", "2024-01-06", -10000, -9091, -909),
                                     row(3, "E", "2024-01-07", 50000), row(4, "G", "2024-01-07", 1000)};
    for (LedgerPrintRow &r : rows) {
        if (kind == K::Sumup || kind == K::PeriodSumup || kind == K::ProductShort)
            r.pm_ch_totalamt = 0; // these sum 거래액 and 결제액, never the line total
        if (kind == K::Product && r.pm_gbcode_first >= QLatin1String("E"))
            r.pm_ch_totalamt = kPrintBlank; // 거래 상세 sums money rows from 결제액
    }
    return rows;
}

TEST(LedgerTemplates, MonthRowsJoinSalesWithReturnsWhileTheGrandTotalKeepsEveryKind)
{
    for (K kind : {K::General, K::Sumup, K::Product, K::AllDeal, K::AllMemo, K::ProductShort, K::PeriodAllDeal,
                   K::PeriodSumup, K::PeriodAllMemo}) {
        SCOPED_TRACE(ledgers::ledgerPrintKind(kind).caption.toStdString());
        const auto r = build(printOf(kind, januaryOf(kind)));
        const bool byPeriod = kind >= K::PeriodAllDeal;
        // By period the footer is daily: the last day (the 7th) holds the collection and its discount.
        EXPECT_EQ(textsOf(*r, "MonthLabel").size(), byPeriod ? 3 : 1);
        EXPECT_EQ(textsOf(*r, "MonthLabel").value(0), byPeriod ? "일계" : "월계");
        if (!byPeriod) {
            EXPECT_EQ(textsOf(*r, "MonthSaleDeal"), QStringList{"100,000"});
            EXPECT_EQ(textsOf(*r, "MonthSalePay"), QStringList{"51,000"});
            EXPECT_EQ(textsOf(*r, "MonthBuyDeal"), QStringList{"0"});
        } else {
            EXPECT_EQ(textsOf(*r, "MonthSaleDeal"), (QStringList{"110,000", "-10,000", "0"}));
            EXPECT_EQ(textsOf(*r, "MonthSalePay"), (QStringList{"0", "0", "51,000"}));
        }
        EXPECT_EQ(textsOf(*r, "DealA"), QStringList{"110,000"});
        EXPECT_EQ(textsOf(*r, "DealD"), QStringList{"-10,000"});
        EXPECT_EQ(textsOf(*r, "PayE"), QStringList{"50,000"});
        EXPECT_EQ(textsOf(*r, "PayG"), QStringList{"1,000"});
        EXPECT_EQ(textsOf(*r, "DealB"), QStringList{"0"});
        const bool supplyAndTax = kind != K::Sumup && kind != K::PeriodSumup && kind != K::ProductShort;
        EXPECT_EQ(textsOf(*r, "MonthSaleSupply").value(0), supplyAndTax ? (byPeriod ? "100,000" : "90,909") : "");
        if (!byPeriod && supplyAndTax) {
            EXPECT_EQ(textsOf(*r, "MonthSaleTax"), QStringList{"9,091"});
        }
    }
}

TEST(LedgerTemplates, GeneralDetailFollowsADealsLaterLinesIntoItsMonth)
{
    // The second line of the deal of 31 January shows no date, yet belongs to January.
    std::vector<LedgerPrintRow> rows{row(1, "A", "2024-01-31", 30000, 27273, 2727), row(1, "A", "2024-01-31", 20000),
                                     row(2, "A", "2024-02-01", 5000)};
    rows[1].pm_date.clear();
    rows[1].pm_typedeal.clear();
    rows[1].pm_dealamt = rows[1].pm_balance = kPrintBlank;
    const auto r = build(printOf(K::General, rows));
    EXPECT_EQ(textsOf(*r, "MonthSaleDeal"), (QStringList{"50,000", "5,000"}));
    EXPECT_EQ(textsOf(*r, "frxDBDataset1PM_DATE"), (QStringList{"2024-01-31", "", "2024-02-01"}));
    // The blank 거래액 and 잔액 of the second line print in white; real amounts in black.
    const auto deal = itemsOf(*r, "frxDBDataset1PM_DEALAMT");
    ASSERT_EQ(deal.size(), 3u);
    EXPECT_EQ(deal[0]->textColor(), QColor(Qt::black));
    EXPECT_EQ(deal[1]->textColor(), QColor(Qt::white));
    EXPECT_EQ(deal[2]->textColor(), QColor(Qt::black));
}

TEST(LedgerTemplates, DealLinesAreRuledEveryFifthLineAndUnderTheDeal)
{
    std::vector<LedgerPrintRow> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back(row(7, "A", "2024-03-02", 1000, 909, 91));
    for (int i = 0; i < 6; ++i)
        rows.push_back(row(8, "B", "2024-03-03", 2000, 1818, 182));
    for (K kind : {K::AllDeal, K::General, K::PeriodAllMemo}) {
        SCOPED_TRACE(ledgers::ledgerPrintKind(kind).caption.toStdString());
        const auto r = build(printOf(kind, rows));
        for (const char *cell : {"frxDBDataset1PM_PR_ITEMNAME", "frxDBDataset1PM_CH_QTY", "frxDBDataset1PM_CH_TOTALAMT"}) {
            const auto items = itemsOf(*r, cell);
            ASSERT_EQ(items.size(), 18u) << cell;
            for (size_t i = 0; i < items.size(); ++i) {
                const bool ruled = i == 4 || i == 9 || i == 12 + 4; // lines 5 and 10, and the 5th of the next deal
                EXPECT_EQ(bool(items[i]->frame() & report::FrameBottom), ruled) << cell << " line " << i + 1;
            }
        }
        // Between the rules only the item block's outer edges.
        const auto name = itemsOf(*r, "frxDBDataset1PM_PR_ITEMNAME"), qty = itemsOf(*r, "frxDBDataset1PM_CH_QTY");
        EXPECT_EQ(name[0]->frame(), unsigned(report::FrameLeft));
        EXPECT_EQ(qty[0]->frame(), unsigned(report::FrameNone));
        EXPECT_EQ(qty[4]->frame(), unsigned(report::FrameLeft | report::FrameRight | report::FrameBottom));
        // The deal's own rule right under its 12th line.
        const auto rules = itemsOf(*r, "DealRule");
        ASSERT_EQ(rules.size(), 2u);
        EXPECT_NEAR(rules[0]->rect.top(), name[11]->rect.bottom(), 0.01);
        if (kind != K::General) {
            const QStringList numbers = textsOf(*r, "LineNo");
            EXPECT_EQ(numbers.value(0), "1");
            EXPECT_EQ(numbers.value(11), "12");
            EXPECT_EQ(numbers.value(12), "1");
        }
    }
}

TEST(LedgerTemplates, PeriodPrintsTotalOncePerDay)
{
    // Two deals on the 4th share one 일계; the 5th has its own.
    const std::vector<LedgerPrintRow> rows{row(1, "A", "2024-03-04", 1000), row(2, "A", "2024-03-04", 2000),
                                           row(3, "B", "2024-03-05", 500)};
    for (K kind : {K::PeriodAllDeal, K::PeriodSumup, K::PeriodAllMemo}) {
        SCOPED_TRACE(ledgers::ledgerPrintKind(kind).caption.toStdString());
        const auto r = build(printOf(kind, rows));
        EXPECT_EQ(textsOf(*r, "MonthLabel"), (QStringList{"일계", "일계"}));
        EXPECT_EQ(textsOf(*r, "MonthSaleDeal"), (QStringList{"3,000", "0"}));
        EXPECT_EQ(textsOf(*r, "MonthBuyDeal"), (QStringList{"0", "500"}));
    }
}

TEST(LedgerTemplates, DealHeaderBlanksTakeTheirCellsGrey)
{
    std::vector<LedgerPrintRow> rows{row(1, "A", "2024-03-04", 1100, 1000, 100), row(2, "E", "2024-03-04", 700)};
    const auto r = build(printOf(K::AllDeal, rows));
    const QColor grey(0xEF, 0xEF, 0xEF);
    const auto supply = itemsOf(*r, "frxDBDataset1PM_SUPPLYAMT"), pay = itemsOf(*r, "frxDBDataset1PM_PAYAMT");
    ASSERT_EQ(supply.size(), 2u);
    ASSERT_EQ(pay.size(), 2u);
    EXPECT_EQ(supply[0]->textColor(), QColor(Qt::black));
    EXPECT_EQ(supply[1]->textColor(), grey);
    EXPECT_EQ(pay[0]->textColor(), QColor(Qt::white));
    EXPECT_EQ(pay[1]->textColor(), QColor(Qt::black));
    // The collection's blank quantity on its line row.
    const auto qty = itemsOf(*r, "frxDBDataset1PM_CH_QTY");
    ASSERT_EQ(qty.size(), 2u);
    EXPECT_EQ(qty[0]->textColor(), QColor(Qt::black));
    EXPECT_EQ(qty[1]->textColor(), QColor(Qt::white));
}

TEST(LedgerTemplates, SwitchesOffLeaveTheCustomerBlockAndTheTotalsOut)
{
    const LedgerPrint p = printOf(K::AllDeal, januaryOf(K::AllDeal));
    LedgerTemplateOptions off;
    off.customerInfo = off.monthTotals = off.grandTotals = false;
    const auto on = build(p), r = build(p, off);
    EXPECT_FALSE(textsOf(*on, "MonthLabel").isEmpty());
    EXPECT_FALSE(textsOf(*on, "TotalLabel").isEmpty());
    EXPECT_EQ(textsOf(*on, "CustMemo2"), QStringList{"가나상사"});
    EXPECT_TRUE(textsOf(*r, "MonthLabel").isEmpty());
    EXPECT_TRUE(textsOf(*r, "TotalLabel").isEmpty());
    EXPECT_TRUE(textsOf(*r, "DealA").isEmpty());
    EXPECT_TRUE(textsOf(*r, "CustMemo2").isEmpty());
    // The document ends on the last deal's rule.
    const auto &items = r->items(r->pageCount() - 1);
    const report::PreparedItem *lowest = nullptr;
    for (const report::PreparedItem &i : items)
        if (i.band() != "PageFooter1" && (!lowest || i.rect.bottom() >= lowest->rect.bottom()))
            lowest = &i;
    ASSERT_NE(lowest, nullptr);
    EXPECT_EQ(lowest->name(), "DealRule");
    // The title shortened to 1.4 cm: the column captions 1.7 cm higher.
    EXPECT_NEAR(on->find(0, "HeaderMemo1")->rect.top() - r->find(0, "HeaderMemo1")->rect.top(), 17.0, 0.01);
}

TEST(LedgerTemplates, DecimalsSetTheQuantityAndPriceFormats)
{
    std::vector<LedgerPrintRow> rows{row(1, "A", "2024-03-04", 1234.5)};
    rows[0].pm_ch_qty = 1.5;
    rows[0].pm_ch_price = 823;
    struct Case {
        const char *quantity, *price, *wantQuantity, *wantPrice;
    };
    for (const Case &c : {Case{"2", "3", "1.50", "823.000"}, Case{"0", "1", "2", "823.0"}, Case{"", "7", "2", "823"}}) {
        LedgerTemplateOptions o;
        o.quantityDecimals = QString::fromLatin1(c.quantity);
        o.priceDecimals = QString::fromLatin1(c.price);
        for (K kind : {K::General, K::ProductShort, K::PeriodAllDeal}) {
            const auto r = build(printOf(kind, rows), o);
            EXPECT_EQ(textsOf(*r, "frxDBDataset1PM_CH_QTY"), QStringList{c.wantQuantity}) << c.quantity;
            EXPECT_EQ(textsOf(*r, "frxDBDataset1PM_CH_PRICE"), QStringList{c.wantPrice}) << c.price;
        }
    }
}

// The top-left corner of the first word `word` on page 1, in points, through pdftotext.
QPointF wordAt(const QString &pdf, const QString &word)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "pdftotext is not installed (poppler-utils)";
        return {};
    }
    QProcess run;
    run.start(tool, {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                     QStringLiteral("1"), pdf, QStringLiteral("-")});
    run.waitForFinished(30000);
    const QString html = QString::fromUtf8(run.readAllStandardOutput());
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto m = re.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        if (w.captured(3) == word)
            return {w.captured(1).toDouble(), w.captured(2).toDouble()};
    }
    ADD_FAILURE() << "no word " << word.toStdString() << " in " << pdf.toStdString() << ":\n" << html.left(1500).toStdString();
    return {};
}

TEST(LedgerTemplates, MarginsMoveTheCustomerPagesAndThePeriodHeader)
{
    QTemporaryDir dir;
    const LedgerPrint p = printOf(K::General, januaryOf(K::General));
    LedgerTemplateOptions moved;
    moved.top = moved.left = 5;
    const QString plain = dir.filePath("plain.pdf"), shifted = dir.filePath("shifted.pdf");
    ASSERT_TRUE(report::writePdf(*build(p), plain));
    ASSERT_TRUE(report::writePdf(*build(p, moved), shifted));
    // 상단 5: (100 + 5 × 3.77953) / 10 = 11.889765 mm, 1.889765 mm below the template's 10 mm.
    const double pt = 72 / 25.4;
    const QPointF a = wordAt(plain, "거래처별"), b = wordAt(shifted, "거래처별");
    // The writer keeps its own origin on whole points; the pages are painted from where it is, so
    // the words move by the margins' difference to the PDF's own precision.
    EXPECT_NEAR((b.y() - a.y()) / pt + 10, 11.889765, 1e-3);
    EXPECT_NEAR((b.x() - a.x()) / pt + 10, 11.889765, 1e-3);
    EXPECT_GE(b.y() / pt, 11.889765);
    // Printed (here to a PDF printer of screen resolution, whose origin lies on whole pixels
    // too) the words land where the PDF export puts them.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    ASSERT_TRUE(report::print(*build(p, moved), printer));
    const QPointF c = wordAt(dir.filePath("printed.pdf"), "거래처별");
    EXPECT_NEAR(c.x() / pt, b.x() / pt, 1e-3);
    EXPECT_NEAR(c.y() / pt, b.y() / pt, 1e-3);
    const QMarginsF margins = build(p, moved)->pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_NEAR(margins.top(), 11.889765, 1e-9);
    EXPECT_NEAR(margins.left(), 11.889765, 1e-9);

    // By period the page margins stay; the header moves down and everything right by 5 mm.
    const LedgerPrint period = printOf(K::PeriodAllDeal, januaryOf(K::PeriodAllDeal));
    const auto before = build(period), after = build(period, moved);
    EXPECT_DOUBLE_EQ(after->pageLayout().margins(QPageLayout::Millimeter).top(), 10);
    for (const char *view : {"HeaderMemo1", "HeaderMemo12", "HeaderMemo21", "HeaderLine2"}) {
        const QRectF x = before->find(0, view)->rect, y = after->find(0, view)->rect;
        EXPECT_NEAR(y.top() - x.top(), 5, 0.01) << view;
        EXPECT_NEAR(y.left() - x.left(), 5, 0.01) << view;
    }
    // The first line row below the grown page header, moved right only.
    const QRectF x = before->find(0, "frxDBDataset1PM_PR_ITEMNAME")->rect,
                 y = after->find(0, "frxDBDataset1PM_PR_ITEMNAME")->rect;
    EXPECT_NEAR(y.top() - x.top(), 5, 0.01);
    EXPECT_NEAR(y.left() - x.left(), 5, 0.01);
}

// The shipped templates copied into a program folder of the test's own, one of them edited.
struct BrokenFolder {
    QTemporaryDir dir;
    explicit BrokenFolder(K kind, const QString &cut = {})
    {
        const QString rel = ledgerTemplatePath(kind);
        QDir().mkpath(QFileInfo(dir.filePath(rel)).path());
        if (cut.isNull())
            return;
        QFile in(QDir(kProgramFolder).filePath(rel));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(in.readAll());
        const int before = xml.size();
        xml.remove(QRegularExpression(cut));
        EXPECT_LT(xml.size(), before) << "the cut matched nothing";
        QFile out(dir.filePath(rel));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml.toUtf8());
    }
};

TEST(LedgerTemplates, MissingTemplatesAndPartsAreRefusedInKorean)
{
    struct Case {
        K kind;
        const char *cut;   // null: no file at all
        const char *named; // what the message names
    };
    for (const Case &c : {Case{K::General, nullptr, "거래처별 거래장 일반 상세.fr3"},
                          Case{K::Sumup, "(?s)<band kind=\"ReportSummary\".*?</band>", "ReportSummary1"},
                          Case{K::AllDeal, "<memo name=\"CustMemo7\"[^>]*/>", "CustMemo7"},
                          Case{K::PeriodAllMemo, "<memo name=\"HeaderMemo18\"[^>]*/>", "HeaderMemo18"},
                          Case{K::Product, "<memo name=\"frxDBDataset1PM_CH_PRICE\"[^>]*/>", "frxDBDataset1PM_CH_PRICE"}}) {
        BrokenFolder folder(c.kind, c.cut ? QString::fromLatin1(c.cut) : QString());
        try {
            buildLedgerReport(folder.dir.path(), printOf(c.kind, januaryOf(c.kind)), {});
            ADD_FAILURE() << "built without " << c.named;
        } catch (const report::TemplateError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named), Qt::CaseInsensitive)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QRegularExpression(QStringLiteral("[가-힣]")))) << e.message().toStdString();
        }
    }
}

// A few months of a busy customer: goods deals of several lines, returns, collections and a
// discount, as all nine prints show them.
std::vector<LedgerPrintRow> sampleRows(K kind)
{
    std::vector<LedgerPrintRow> rows;
    int no = 100;
    for (int month = 1; month <= 3; ++month) {
        for (int day : {3, 11, 19}) {
            const QString date = QStringLiteral("2024-%1-%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
            const bool wholeDeals = kind == K::Sumup || kind == K::PeriodSumup; // a row per deal
            const int lines = wholeDeals ? 1 : 1 + (day + month) % 7;
            for (int i = 0; i < lines; ++i) {
                LedgerPrintRow r = row(no, day == 19 ? "B" : "A", date, 11000 * (i + 1), 10000 * (i + 1), 1000 * (i + 1));
                r.pm_memo = QStringLiteral("메모 %1").arg(no);
                if (kind == K::General && i > 0) {
                    r.pm_date.clear();
                    r.pm_typedeal.clear();
                    r.pm_dealamt = r.pm_balance = kPrintBlank;
                }
                rows.push_back(r);
            }
            ++no;
        }
        rows.push_back(row(no++, "E", QStringLiteral("2024-%1-25").arg(month, 2, 10, QLatin1Char('0')), 50000));
        rows.push_back(row(no++, "G", QStringLiteral("2024-%1-25").arg(month, 2, 10, QLatin1Char('0')), 500));
    }
    rows.push_back(row(no++, "D", "2024-03-28", -11000, -10000, -1000));
    return rows;
}

TEST(LedgerTemplates, PagesOfAllNinePrints)
{
    for (const ledgers::LedgerPrintKindInfo &info : ledgers::ledgerPrintKinds()) {
        SCOPED_TRACE(info.caption.toStdString());
        const auto r = build(printOf(info.kind, sampleRows(info.kind)));
        ASSERT_GE(r->pageCount(), 1);
        EXPECT_EQ(r->pageLayout().orientation(),
                  info.kind == K::Sumup || info.kind == K::ProductShort ? QPageLayout::Portrait : QPageLayout::Landscape);
        EXPECT_EQ(r->texts(0, "PageMemo"), QStringList{QStringLiteral("1/%1").arg(r->pageCount())});
        EXPECT_EQ(r->texts(0, "MyNameMemo"), QStringList{"코반투상회"});
        const QImage page = report::renderPage(*r, 0, 110);
        ASSERT_FALSE(page.isNull());
        const QString name = QStringLiteral("ledgerprint_%1.png").arg(int(info.kind) + 1);
        EXPECT_TRUE(page.save(test::screenshotPath(name.toLatin1().constData())));
    }
}

} // namespace
