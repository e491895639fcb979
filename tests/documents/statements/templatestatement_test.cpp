// The template statement of layouts "4" to "7": the shipped templates, the layout of the
// settings on a loaded template, and the pages the datasets and variables make of a statement.

#include "app/programfolder.h"
#include "documents/statements/templatestatement.h"
#include "platform/report/template.h"
#include "support/screenshots.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace kovantu;
using namespace kovantu::statements;
using app::StatementLayout;
using report::kUnitsPerMm;

// GoogleTest finds PrintTo by looking in the namespace of the argument's type, so the overload has
// to stand where QString does, which is Qt's own namespace when Qt is built with one. With it a
// failed comparison shows the quoted text; without it the string would be printed as a container
// of characters.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// A new template layout has to be added here as well, or the test of the shipped templates does
// not look at it.
const StatementLayout kAll[] = {StatementLayout::New14Plain, StatementLayout::New14Form, StatementLayout::New40Plain,
                                StatementLayout::New40Form};

// The program folder with the shipped files, as a first start leaves it.
const QString &programFolder()
{
    // The three statics are initialised in this order on the first call, and the later ones need
    // the earlier: the path comes from the directory, and ensure() fills that path. The folder is
    // then shared by the tests of this process, so no test may change a file in it. A test that
    // needs a damaged template edits the bytes in memory instead.
    static QTemporaryDir dir;
    static const QString path = dir.path();
    static const bool ready = [] {
        QString error;
        return app::ProgramFolder(path).ensure(&error);
    }();
    // The result is kept and checked on each call, so if filling the folder failed, every test
    // that uses it reports that, not just the first one.
    EXPECT_TRUE(ready);
    return path;
}

// Reads the file anew on each call and returns the template by value, so a test can lay out one
// copy and hold a second, untouched one for comparison.
report::ReportTemplate loadTemplate(StatementLayout layout)
{
    return report::ReportTemplate::load(QDir(programFolder()).filePath(templateStatementPath(layout)));
}

QByteArray jpegStamp()
{
    // JPEG has no transparency, so the ground is filled with white before the red ring and the
    // character are drawn.
    QImage stamp(90, 90, QImage::Format_RGB32);
    stamp.fill(Qt::white);
    QPainter p(&stamp);
    p.setPen(QPen(QColor(210, 0, 0), 6));
    p.drawEllipse(8, 8, 74, 74);
    p.drawText(stamp.rect(), Qt::AlignCenter, QStringLiteral("印"));
    // The painter must let go of the image before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    stamp.save(&b, "JPEG", 100);
    return bytes;
}

// The report variables of the business itself, keyed by name. The stamp travels in the same map as
// the texts, but as encoded JPEG bytes.
std::map<QString, QVariant> business()
{
    return {{"MY_NAME", QStringLiteral("코반투상사")},        {"MY_SAUP", QStringLiteral("123-45-67890")},
            {"MY_UPTAE", QStringLiteral("도소매")},          {"MY_JONGMOK", QStringLiteral("공구")},
            {"MY_DAEPYO", QStringLiteral("김대표")},         {"MY_ADD1", QStringLiteral("서울특별시 중구 세종대로 110")},
            {"MY_ADD2", QStringLiteral("3층")},              {"MY_TEL", QStringLiteral("02-123-4567")},
            {"MY_FAX", QStringLiteral("02-123-4568")},       {"DO_MYUNG_STAMP", jpegStamp()}};
}

// A statement of n lines, line i (from 1) quantity i at i × 1 000, VAT a tenth.
StatementPrint statementOf(int n, const QString &kind = QStringLiteral("A"))
{
    StatementPrint p;
    p.SpecDealKind = kind;
    p.Info.WrDate = QStringLiteral("2024-10-30");
    p.Info.BussNum = QStringLiteral("220-81-62517");
    p.Info.ComName = QStringLiteral("해운대기계");
    p.Info.Name = QStringLiteral("박상무");
    p.Info.Addr1 = QStringLiteral("부산광역시 해운대구 센텀로 1");
    p.Info.Addr2 = QStringLiteral("2동");
    p.Info.BCondi = QStringLiteral("제조");
    p.Info.BItem = QStringLiteral("기계");
    p.Info.TelNum = QStringLiteral("051-000-1111");
    p.Info.FaxNum = QStringLiteral("051-000-2222");
    p.Info.CaffName = QStringLiteral("이사원");
    // Must agree with the number of rows pushed below; both follow from n.
    p.Info.Body_Count = n;
    double total = 0;
    for (int i = 1; i <= n; ++i) {
        TSpecifi_Body b;
        b.Idx = b.sNo = i;
        b.ItemCode = QStringLiteral("P%1").arg(i);
        b.ItemName = QStringLiteral("품목%1").arg(i);
        b.ItemType = i % 2 ? QStringLiteral("10mm") : QString();
        b.sunt = QStringLiteral("EA");
        b.sQuantity = i;
        b.UntCost = 1000;
        b.sSupplyPr = i * 1000.0;
        b.sTax = i * 100.0;
        b.sTotal = i * 1100.0;
        total += b.sTotal;
        p.Print_Data.push_back(b);
    }
    p.Tail.Deposit = 5000;
    p.Tail.Total = total;
    p.Tail.Bremain = 20000;
    // The new balance is the old one plus this statement less the deposit. With one line that is
    // 20 000 + 1 100 - 5 000 = 16 100.
    p.Tail.Cremain = 20000 + total - 5000;
    p.Tail.Memo1 = QStringLiteral("항상 감사합니다.");
    p.Tail.Memo2 = QStringLiteral("입금계좌 국민 000-00");
    p.Tail.Memo3 = QStringLiteral("월말 정산");
    return p;
}

// The settings the tests start from: whole numbers, and a 12 by 12 mm stamp 9 mm down and 84 mm
// in. What is not set here keeps the default of the options struct, and tests change single fields
// of the returned copy.
TemplateStatementOptions optionsFor(StatementLayout layout)
{
    TemplateStatementOptions o;
    o.layout = layout;
    o.quantityDecimals = QStringLiteral("0");
    o.priceDecimals = QStringLiteral("0");
    o.stamp = true;
    o.stampTop = 9;
    o.stampLeft = 84;
    o.stampWidth = 12;
    o.stampHeight = 12;
    return o;
}

// Runs the whole path from template file to finished pages with the shared folder and the fixed
// business data. The caller owns the report and must keep it alive while it uses items taken from
// it, because itemOn and upperCells hand out references and pointers into it.
std::unique_ptr<report::PreparedReport> build(const StatementPrint &print, const TemplateStatementOptions &o)
{
    return buildTemplateStatementReport(programFolder(), print, o, business());
}

// Expected amounts go through the report's own formatter, so they carry the same digit grouping as
// the printed cells.
QString money(double v)
{
    return report::formatDisplay(v, QStringLiteral("#,##0"));
}

double sumOf(int from, int to, double each)
{
    double s = 0;
    for (int i = from; i <= to; ++i)
        s += i * each;
    return s;
}

// For names that stand once on a page, such as heads, sums and the receiver's numbered cells. The
// supplier's line cells repeat one name per row and go through upperCells.
const report::PreparedItem &itemOn(const report::PreparedReport &r, int page, const QString &name)
{
    const report::PreparedItem *it = r.find(page, name);
    EXPECT_NE(it, nullptr) << name.toStdString();
    // A missing item is recorded as a failure, but the caller still needs a valid reference to go
    // on with. The empty item is static so that it outlives the call.
    static const report::PreparedItem none;
    return it ? *it : none;
}

// The supplier's line cells of a page, top to bottom.
std::vector<const report::PreparedItem *> upperCells(const report::PreparedReport &r, int page, const QString &name)
{
    // Row k of the block is at index k - 1. The pointers belong to the report, and a name that is
    // not on the page gives an empty vector without recording a failure here.
    std::vector<const report::PreparedItem *> cells;
    for (const report::PreparedItem &it : r.items(page))
        if (it.name() == name)
            cells.push_back(&it);
    return cells;
}

// The report hides a value by painting it in the colour of its ground, not by leaving the item
// out. A cell without a fill stands on white paper. White text therefore counts as hidden there,
// but not on a shaded row, where the text has to match the shade.
bool hidden(const report::PreparedItem &it)
{
    const QColor ground = it.fill().isValid() ? it.fill() : QColor(Qt::white);
    return it.textColor() == ground;
}

} // namespace

TEST(TemplateStatementTemplates, EveryLayoutShipsItsTemplateWithAllNamesAndPlainOnesDrawTheForm)
{
    for (StatementLayout layout : kAll) {
        SCOPED_TRACE(templateStatementPath(layout).toStdString());
        report::ReportTemplate t = loadTemplate(layout);
        EXPECT_NO_THROW(t.require(templateStatementNames()));
        // Memos named dMemo or MSG_ are left out as the places for data; the text of the other
        // memos is what the template prints as fixed captions.
        QStringList captions;
        for (report::TemplateView *v : t.allViews())
            if (v->kind == report::ViewKind::Memo && !v->name.startsWith(u"dMemo", Qt::CaseInsensitive) &&
                !v->name.startsWith(u"MSG_"))
                captions << v->text;
        // The bar between the entries makes two or more leftover memos fail the check on form
        // paper even when their texts are empty.
        const QString all = captions.join(QLatin1Char('|'));
        if (templateStatementDrawsForm(layout)) {
            // The list is searched for whole entries, so the line breaks of the upright captions
            // and the double spaces inside "상  호" have to match the template exactly.
            for (const char *caption : {"공\n급\n자", "공\n급\n받\n는\n자", "등록번호", "상  호", "성명", "주  소",
                                        "업  태", "종목", "품목 / 규격", "수량", "단가", "공급가액", "세액"})
                EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
        } else {
            EXPECT_TRUE(all.isEmpty()) << all.toStdString(); // the preprinted form has the captions
        }
        // The band exists in the four templates, but it is shown only where the block has 14
        // lines, the layouts with two copies on a page.
        EXPECT_EQ(t.band(QStringLiteral("PageFooter1"))->visible, templateStatementBlockCount(layout) == 14);
    }
}

TEST(TemplateStatementTemplates, AMissingMemoOrFileIsRefusedNamingIt)
{
    QFile file(QDir(programFolder()).filePath(templateStatementPath(StatementLayout::New14Plain)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    // Only the bytes in memory are changed; the file in the shared folder stays as shipped. Any of
    // the required names would do.
    xml.replace("name=\"dMemoTax7c\"", "name=\"renamed\"");
    // The file name is handed in along with the XML so that the error can tell the user which
    // template is at fault.
    report::ReportTemplate t = report::ReportTemplate::fromXml(xml, QStringLiteral("거래명세서 신형 14줄 순백지.fr3"));
    try {
        layOutTemplateStatement(t, optionsFor(StatementLayout::New14Plain), QStringLiteral("A"));
        // FAIL leaves the test at once, so if no error is thrown here the case of the missing file
        // below is not run either.
        FAIL() << "no error";
    } catch (const report::TemplateError &e) {
        EXPECT_TRUE(e.message().contains(u"dMemoTax7c")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"14줄 순백지")) << e.message().toStdString();
    }

    // A folder without any templates stands for a deleted file; here the error has to come from
    // the complete build, not from the layout step.
    QTemporaryDir empty;
    try {
        buildTemplateStatementReport(empty.path(), statementOf(1), optionsFor(StatementLayout::New40Form), business());
        FAIL() << "no error";
    } catch (const report::TemplateError &e) {
        EXPECT_TRUE(e.message().contains(u"40줄 양식지")) << e.message().toStdString();
    }
}

TEST(TemplateStatementLayout, MarginsShiftAndStampFollowTheSettings)
{
    struct Case {
        StatementLayout layout;
        // The three settings are in millimetres, the expected band heights on the next line in
        // report units.
        double upper, lower, left;
        double header, footer;
        bool footerVisible;
    };
    // The upper setting is added to the header height and the lower one is taken from the footer
    // height, so a lower setting of -7 makes the footer 7 mm taller. In the third case 31 units
    // less 9 mm, about 34 units, would fall below zero and the header ends at 0. The 40-line
    // layouts expect a footer of 0 whatever the lower setting is.
    const Case cases[] = {
        {StatementLayout::New14Plain, 5, 3, 0, 31 + 5 * kUnitsPerMm, 562 - 3 * kUnitsPerMm, true},
        {StatementLayout::New14Form, -2, -7, 4, 31 - 2 * kUnitsPerMm, 562 + 7 * kUnitsPerMm, true},
        {StatementLayout::New14Plain, -9, 0, 0, 0, 562, true}, // never a negative band
        {StatementLayout::New40Plain, 7, 9, -10, 41 + 7 * kUnitsPerMm, 0, false},
        {StatementLayout::New40Form, 0, 0, 10, 41, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(templateStatementPath(c.layout).toStdString() + " upper " + std::to_string(c.upper));
        // A second, untouched load is the reference, so the test checks the shift alone and does
        // not need to know where each memo stands in the shipped file.
        const report::ReportTemplate before = loadTemplate(c.layout);
        report::ReportTemplate t = loadTemplate(c.layout);
        TemplateStatementOptions o = optionsFor(c.layout);
        o.upperTop = c.upper;
        o.lowerTop = c.lower;
        o.left = c.left;
        layOutTemplateStatement(t, o, QStringLiteral("A"));
        EXPECT_NEAR(t.band(QStringLiteral("PageHeader1"))->height, c.header, 1e-6);
        EXPECT_NEAR(t.band(QStringLiteral("PageFooter1"))->height, c.footer, 1e-6);
        EXPECT_EQ(t.band(QStringLiteral("PageFooter1"))->visible, c.footerVisible);
        // A sample from the different parts of the page: a head memo, a numbered cell, a cell of
        // the repeated row, a sum and a ruled line. All of them have to move by the same left
        // setting.
        for (const char *name : {"dMemoSBussNum2", "dMemoTax9f", "dMemosNo", "dMemoRCremain", "LN_SH_001"}) {
            if (!before.view(QLatin1String(name))) {
                EXPECT_FALSE(templateStatementDrawsForm(c.layout)) << name; // the form paper has no lines
                continue;
            }
            EXPECT_NEAR(t.view(QLatin1String(name))->left, before.view(QLatin1String(name))->left + c.left * kUnitsPerMm,
                        1e-6)
                << name;
        }
        // The stamp's top comes from its own setting alone: it stays at 9 mm in every case,
        // whatever the upper setting. Its left edge adds the general shift, for example 84 - 10 =
        // 74 mm in the fourth case. The second picture lies a fixed 34.0158 units lower in its
        // band than the first.
        const report::TemplateView &pic1 = *t.view(QStringLiteral("pic1"));
        const report::TemplateView &pic2 = *t.view(QStringLiteral("pic2"));
        EXPECT_NEAR(pic1.top, 9 * kUnitsPerMm, 1e-6);
        EXPECT_NEAR(pic2.top, 9 * kUnitsPerMm + 34.0158, 1e-6);
        EXPECT_NEAR(pic1.left, (84 + c.left) * kUnitsPerMm, 1e-6);
        EXPECT_NEAR(pic2.width, 12 * kUnitsPerMm, 1e-6);
        EXPECT_TRUE(pic1.visible && pic2.visible);
    }

    report::ReportTemplate t = loadTemplate(StatementLayout::New14Plain);
    TemplateStatementOptions o = optionsFor(StatementLayout::New14Plain);
    o.stamp = false;
    o.quantityDecimals = QStringLiteral("2");
    o.priceDecimals = QStringLiteral("9"); // keeps the template's
    layOutTemplateStatement(t, o, QStringLiteral("A"));
    EXPECT_FALSE(t.view(QStringLiteral("pic1"))->visible);
    EXPECT_FALSE(t.view(QStringLiteral("pic2"))->visible);
    // One decimals setting has to reach the row cell, the sums of both copies and the numbered
    // cells of the receiver alike.
    for (const char *name : {"dMemosQuantity", "dMemoSQtyAmt", "dMemoRQtyAmt", "dMemoQTY1f", "dMemoQTY12c"})
        EXPECT_EQ(t.view(QLatin1String(name))->displayFormat, QStringLiteral("#,##0.00")) << name;
    EXPECT_EQ(t.view(QStringLiteral("dMemoPri3c"))->displayFormat, QStringLiteral("#,##0"));
}

TEST(TemplateStatementLayout, ThePurchaseSideTradesTheIdentityBoxesButNotTheStamp)
{
    const report::ReportTemplate plain = loadTemplate(StatementLayout::New14Plain);
    for (const char *kind : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
        SCOPED_TRACE(kind);
        // The kinds B, C, F and H are the purchase side; the other four letters leave the boxes
        // where the template has them.
        const bool purchase = QByteArray("BCFH").contains(kind);
        report::ReportTemplate t = loadTemplate(StatementLayout::New14Plain);
        layOutTemplateStatement(t, optionsFor(StatementLayout::New14Plain), QLatin1String(kind));
        int moved = 0;
        for (const QString &copy : {QStringLiteral("S"), QStringLiteral("R")})
            for (const char *field : {"BussNum", "ComName", "Name", "Addr", "BCondi", "BItem", "TelNum", "FaxNum"}) {
                // Each identity field exists twice in a copy, with the endings 1 and 2 for its two
                // boxes. On the purchase side the pair moves by the same distance in opposite
                // directions, so the boxes change places while the memos keep their names and
                // data.
                const QString one = QStringLiteral("dMemo") + copy + QLatin1String(field) + QLatin1Char('1');
                const QString two = QStringLiteral("dMemo") + copy + QLatin1String(field) + QLatin1Char('2');
                const double d1 = t.view(one)->left - plain.view(one)->left;
                const double d2 = t.view(two)->left - plain.view(two)->left;
                EXPECT_NEAR(d1, purchase ? 347.338807 : 0, 1e-6) << one.toStdString();
                EXPECT_NEAR(d2, purchase ? -347.338807 : 0, 1e-6) << two.toStdString();
                moved += purchase ? 2 : 0;
            }
        // Two copies times eight fields times two boxes make 32 moved memos.
        EXPECT_EQ(moved, purchase ? 32 : 0);
        // The stamp stays at its setting although the box of the business moves away from it.
        EXPECT_NEAR(t.view(QStringLiteral("pic1"))->left, 84 * kUnitsPerMm, 1e-6);
    }

    // On the page: the partner in the left box, the business in the right, 91.9 mm apart.
    const auto sale = build(statementOf(3, QStringLiteral("A")), optionsFor(StatementLayout::New14Plain));
    const auto purchase = build(statementOf(3, QStringLiteral("B")), optionsFor(StatementLayout::New14Plain));
    for (const char *name : {"dMemoSComName1", "dMemoRComName1"})
        EXPECT_EQ(itemOn(*purchase, 0, QLatin1String(name)).text(), QStringLiteral("코반투상사"));
    // Items on a finished page are measured in millimetres, template views in report units: the
    // 347.338807 units from above are the 91.9 mm here.
    const double boxes = itemOn(*purchase, 0, QStringLiteral("dMemoSComName1")).rect.left() -
                         itemOn(*purchase, 0, QStringLiteral("dMemoSComName2")).rect.left();
    EXPECT_NEAR(boxes, 91.9, 0.01);
    EXPECT_NEAR(itemOn(*sale, 0, QStringLiteral("dMemoSComName2")).rect.left(),
                itemOn(*purchase, 0, QStringLiteral("dMemoSComName1")).rect.left(), 1e-6);
    for (const char *pic : {"pic1", "pic2"}) {
        EXPECT_EQ(itemOn(*sale, 0, QLatin1String(pic)).rect, itemOn(*purchase, 0, QLatin1String(pic)).rect) << pic;
        EXPECT_FALSE(itemOn(*sale, 0, QLatin1String(pic)).picture().isNull()) << pic;
    }
}

TEST(TemplateStatementPages, FifteenLinesInFourteenLineBlocksPrintTwoPagesEachCopyItsOwnBlock)
{
    const auto r = build(statementOf(15), optionsFor(StatementLayout::New14Plain));
    // Fatal on purpose, because the checks below read page 2 by its index.
    ASSERT_EQ(r->pageCount(), 2);

    // The supplier's copy: 14 rows a page, line 15 and 13 blank rows on page 2.
    const QStringList page2 = r->texts(1, QStringLiteral("dMemoItemName"));
    ASSERT_EQ(page2.size(), 14);
    EXPECT_EQ(page2.front(), QStringLiteral("품목15-10mm"));
    for (int k = 1; k < 14; ++k)
        EXPECT_TRUE(page2.at(k).isEmpty()) << k;
    const auto supply2 = upperCells(*r, 1, QStringLiteral("dMemosSupplyPr"));
    // The number cells of a blank row are still items on the page and are only painted in the
    // ground colour, while its name cells are empty. That is why the rows after the first are
    // tested by colour here and by text above.
    EXPECT_FALSE(hidden(*supply2.front()));
    for (size_t k = 1; k < supply2.size(); ++k)
        EXPECT_TRUE(hidden(*supply2[k])) << k;

    // The receiver's copy reads the block just printed.
    EXPECT_EQ(itemOn(*r, 0, QStringLiteral("dMemoItemName1f")).text(), QStringLiteral("품목1-10mm"));
    EXPECT_EQ(itemOn(*r, 0, QStringLiteral("dMemoItemName14f")).text(), QStringLiteral("품목14"));
    EXPECT_EQ(itemOn(*r, 1, QStringLiteral("dMemoItemName1f")).text(), QStringLiteral("품목15-10mm"));
    EXPECT_EQ(itemOn(*r, 1, QStringLiteral("dMemoSupply1f")).text(), money(15000));
    for (int k = 2; k <= 14; ++k) {
        // The receiver's cells carry their shading in their name: rows 3, 4, 7, 8, 11 and 12 end
        // in c, the others in f. Row 14 gives 14 % 4 = 2 and so f.
        const QString letter = (k % 4 == 3 || k % 4 == 0) ? QStringLiteral("c") : QStringLiteral("f");
        const report::PreparedItem &name = itemOn(*r, 1, QStringLiteral("dMemoItemName%1%2").arg(k).arg(letter));
        const report::PreparedItem &tax = itemOn(*r, 1, QStringLiteral("dMemoTax%1%2").arg(k).arg(letter));
        EXPECT_TRUE(name.text().isEmpty()) << k;
        EXPECT_TRUE(hidden(tax)) << k << " " << tax.textColor().name().toStdString();
    }

    // Each copy's sums are its own block.
    for (const char *copy : {"S", "R"}) {
        SCOPED_TRACE(copy);
        const QString d = QStringLiteral("dMemo") + QLatin1String(copy);
        EXPECT_EQ(itemOn(*r, 0, d + QStringLiteral("QtyAmt")).text(), money(sumOf(1, 14, 1)));
        EXPECT_EQ(itemOn(*r, 0, d + QStringLiteral("SupplyAmt")).text(), money(sumOf(1, 14, 1000)));
        EXPECT_EQ(itemOn(*r, 0, d + QStringLiteral("TaxAmt")).text(), money(sumOf(1, 14, 100)));
        EXPECT_EQ(itemOn(*r, 1, d + QStringLiteral("QtyAmt")).text(), QStringLiteral("15"));
        EXPECT_EQ(itemOn(*r, 1, d + QStringLiteral("SupplyAmt")).text(), money(15000));
        EXPECT_EQ(itemOn(*r, 1, d + QStringLiteral("TaxAmt")).text(), money(1500));
    }
    // Both copies on one page: the receiver's below the supplier's.
    EXPECT_GT(itemOn(*r, 0, QStringLiteral("dMemoRComName2")).rect.top(),
              upperCells(*r, 0, QStringLiteral("dMemosTax")).back()->rect.bottom() + 20);
}

TEST(TemplateStatementPages, FortyOneLinesInFortyLineBlocksPrintTwoPagesWithoutTheFooter)
{
    for (StatementLayout layout : {StatementLayout::New40Plain, StatementLayout::New40Form}) {
        const auto r = build(statementOf(41), optionsFor(layout));
        ASSERT_EQ(r->pageCount(), 2);
        for (int page = 0; page < 2; ++page) {
            // The second page has just one real line, so the count of 40 shows that the block is
            // filled up with blank rows.
            EXPECT_EQ(r->texts(page, QStringLiteral("dMemosNo")).size(), 40);
            // Looks at every item of the page, so a footer that was merely made invisible but
            // still produced items would fail as well.
            for (const report::PreparedItem &it : r->items(page))
                EXPECT_NE(it.band(), QStringLiteral("PageFooter1")) << it.name().toStdString();
        }
        EXPECT_EQ(r->texts(1, QStringLiteral("dMemoItemName")).front(), QStringLiteral("품목41-10mm"));
        EXPECT_EQ(itemOn(*r, 0, QStringLiteral("dMemoSSupplyAmt")).text(), money(sumOf(1, 40, 1000)));
        EXPECT_EQ(itemOn(*r, 1, QStringLiteral("dMemoSSupplyAmt")).text(), money(41000));
    }
}

TEST(TemplateStatementPages, RowsAreShadedByTheirPlaceInTheBlockOnPlainPaperOnly)
{
    struct Case {
        StatementLayout layout;
        QColor shade;
    };
    const Case cases[] = {{StatementLayout::New14Plain, QColor(255, 223, 223)},
                          {StatementLayout::New40Plain, QColor(219, 228, 255)},
                          {StatementLayout::New14Form, QColor()},
                          {StatementLayout::New40Form, QColor()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(templateStatementPath(c.layout).toStdString());
        TemplateStatementOptions o = optionsFor(c.layout);
        // With the unit price off its cells must disappear on both kinds of ground, which is the
        // harder case: white text would show up on a shaded row.
        o.price = false;
        const auto r = build(statementOf(20), o);
        const auto cells = upperCells(*r, 0, QStringLiteral("dMemoUntCost"));
        for (size_t i = 0; i < cells.size(); ++i) {
            const int k = int(i) + 1;
            // Rows go in pairs, two plain and two shaded: 3, 4, 7, 8 and so on, counted from 1
            // within the block. On form paper the expected shade is an invalid colour, so there
            // every row has to be without a fill.
            const bool shaded = k % 4 == 3 || k % 4 == 0;
            EXPECT_EQ(cells[i]->fill(), shaded ? c.shade : QColor()) << k;
            // 단가 off: nothing visible on white and on shaded rows alike.
            EXPECT_TRUE(hidden(*cells[i])) << k;
            // Not only the colour changes: the text itself is 0 and no longer the 1,000 of the
            // line.
            EXPECT_EQ(cells[i]->text(), QStringLiteral("0"));
        }
        const auto names = upperCells(*r, 0, QStringLiteral("dMemoItemName"));
        // Index 2 is row 3, the first shaded one. Its name stays black, so switching the price off
        // touches only the price cells.
        EXPECT_EQ(names[2]->textColor(), QColor(Qt::black));
    }
    // The receiver's blank cells take the receiver's shading on plain paper, white on the form.
    const auto plain = build(statementOf(2), optionsFor(StatementLayout::New14Plain));
    // With two lines, row 3 is blank and shaded, row 5 blank and plain, and row 2 filled. The
    // receiver's shade differs from the 255, 223, 223 of the supplier's copy on the same page.
    EXPECT_EQ(itemOn(*plain, 0, QStringLiteral("dMemoQTY3c")).textColor(), QColor(219, 228, 255));
    EXPECT_EQ(itemOn(*plain, 0, QStringLiteral("dMemoQTY3c")).fill(), QColor(219, 228, 255));
    EXPECT_EQ(itemOn(*plain, 0, QStringLiteral("dMemoQTY5f")).textColor(), QColor(Qt::white));
    EXPECT_EQ(itemOn(*plain, 0, QStringLiteral("dMemoQTY2f")).textColor(), QColor(Qt::black));
    const auto form = build(statementOf(2), optionsFor(StatementLayout::New14Form));
    EXPECT_EQ(itemOn(*form, 0, QStringLiteral("dMemoQTY3c")).textColor(), QColor(Qt::white));
    EXPECT_FALSE(itemOn(*form, 0, QStringLiteral("dMemoQTY3c")).fill().isValid());
}

TEST(TemplateStatementPages, PrintOptionsDecideWhatTheCellsAndSumsShow)
{
    struct Case {
        const char *what;
        // These five are the options under test, in the order in which they are copied into the
        // print options below.
        bool code, price, supply, total, lineDate;
        QString line1, line2;     // item cells of lines 1 and 2 (line 2 has no 규격)
        QString supply1;          // supply cell of line 1 as shown, empty when hidden
        bool taxShown, priceShown, supplySumShown, taxSumShown;
    };
    const Case cases[] = {
        {"defaults", false, true, true, false, false, "품목1-10mm", "품목2", "1,000", true, true, true, true},
        {"code", true, true, true, false, false, "P1 품목1-10mm", "P2 품목2", "1,000", true, true, true, true},
        {"no price", false, false, true, false, false, "품목1-10mm", "품목2", "1,000", true, false, true, true},
        {"total in supply", false, true, true, true, false, "품목1-10mm", "품목2", "1,100", false, true, true, false},
        {"no supply", false, true, false, true, false, "품목1-10mm", "품목2", "", false, true, false, false},
        {"line date", true, true, true, false, true, "10/30 P1 품목1-10mm", "10/30 P2 품목2", "1,000", true, true, true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StatementPrint p = statementOf(2);
        // The date text brings its own trailing blank, so it can be set directly before the code
        // and name. It is stored on the lines in every case, but only the line date case may show
        // it.
        for (TSpecifi_Body &b : p.Print_Data)
            b.ItemDate = QStringLiteral("10/30 ");
        for (StatementLayout layout : {StatementLayout::New14Plain, StatementLayout::New14Form}) {
            TemplateStatementOptions o = optionsFor(layout);
            o.code = c.code;
            o.price = c.price;
            o.supply = c.supply;
            o.totalInSupply = c.total;
            o.lineDate = c.lineDate;
            const auto r = build(p, o);
            for (const char *copy : {"upper", "lower"}) {
                SCOPED_TRACE(copy);
                const bool upper = copy[0] == 'u';
                // Bridges the two ways of naming cells: the supplier's copy repeats one name and
                // is picked by row, the receiver's has a numbered name per row. The fixed ending f
                // is right only for unshaded rows, so the lambda serves rows 1 and 2 but would not
                // find row 3, which ends in c.
                const auto cell = [&](const char *up, const QString &low, int row) -> const report::PreparedItem & {
                    if (upper)
                        return *upperCells(*r, 0, QLatin1String(up)).at(size_t(row - 1));
                    return itemOn(*r, 0, low + QString::number(row) + QStringLiteral("f"));
                };
                EXPECT_EQ(cell("dMemoItemName", QStringLiteral("dMemoItemName"), 1).text(), c.line1);
                EXPECT_EQ(cell("dMemoItemName", QStringLiteral("dMemoItemName"), 2).text(), c.line2);
                const report::PreparedItem &supply = cell("dMemosSupplyPr", QStringLiteral("dMemoSupply"), 1);
                EXPECT_EQ(hidden(supply), c.supply1.isEmpty());
                if (!c.supply1.isEmpty()) {
                    EXPECT_EQ(supply.text(), c.supply1);
                }
                EXPECT_EQ(!hidden(cell("dMemosTax", QStringLiteral("dMemoTax"), 1)), c.taxShown);
                EXPECT_EQ(!hidden(cell("dMemoUntCost", QStringLiteral("dMemoPri"), 2)), c.priceShown);
                const QString d = upper ? QStringLiteral("dMemoS") : QStringLiteral("dMemoR");
                EXPECT_EQ(itemOn(*r, 0, d + QStringLiteral("SupplyAmt")).textColor() == QColor(Qt::black),
                          c.supplySumShown);
                EXPECT_EQ(itemOn(*r, 0, d + QStringLiteral("TaxAmt")).textColor() == QColor(Qt::black), c.taxSumShown);
                if (c.total && c.supply) {
                    // The sum follows the column: 1 100 + 2 200 = 3 300, tax included.
                    EXPECT_EQ(itemOn(*r, 0, d + QStringLiteral("SupplyAmt")).text(), money(3300));
                }
            }
        }
    }
}

TEST(TemplateStatementPages, HeadAndFooterOptionsPaintTheirMemosWhite)
{
    TemplateStatementOptions o = optionsFor(StatementLayout::New14Plain);
    // These switches paint the memo white and leave the rest of the head and footer alone, which
    // is why the person and the new balance are checked beside them.
    o.topDate = false;
    o.deposit = false;
    o.bottomMemo = false;
    const auto r = build(statementOf(1), o);
    for (const char *copy : {"S", "R"}) {
        const QString d = QStringLiteral("dMemo") + QLatin1String(copy);
        EXPECT_EQ(itemOn(*r, 0, d + QStringLiteral("Date")).textColor(), QColor(Qt::white));
        EXPECT_EQ(itemOn(*r, 0, d + QStringLiteral("Deposit")).textColor(), QColor(Qt::white));
        EXPECT_EQ(itemOn(*r, 0, d + QStringLiteral("Memo3")).textColor(), QColor(Qt::white));
        EXPECT_NE(itemOn(*r, 0, d + QStringLiteral("Person")).textColor(), QColor(Qt::white));
        EXPECT_EQ(itemOn(*r, 0, d + QStringLiteral("Person")).text(), QStringLiteral("이사원"));
        // Hiding the deposit does not take it out of the balance: 20 000 + 1 100 - 5 000 = 16 100
        // is still printed.
        EXPECT_EQ(itemOn(*r, 0, d + QStringLiteral("Cremain")).text(), money(20000 + 1100 - 5000));
        EXPECT_NE(itemOn(*r, 0, d + QStringLiteral("Cremain")).textColor(), QColor(Qt::white));
    }
}

TEST(TemplateStatementPages, PicturesOfTheFourLayouts)
{
    const std::pair<StatementLayout, const char *> layouts[] = {
        {StatementLayout::New14Plain, "template_statement_4.png"},
        {StatementLayout::New14Form, "template_statement_5.png"},
        {StatementLayout::New40Plain, "template_statement_6.png"},
        {StatementLayout::New40Form, "template_statement_7.png"}};
    for (const auto &[layout, file] : layouts) {
        TemplateStatementOptions o = optionsFor(layout);
        o.code = true;
        const auto r = build(statementOf(9), o);
        const QSizeF mm = r->pageLayout().fullRect(QPageLayout::Millimeter).size();
        // Five pixels per millimetre of the whole paper, margins included.
        QImage image(QSize(int(mm.width() * 5), int(mm.height() * 5)), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // Scaling comes first so that the margins below can be given in millimetres. The page is
        // painted from the corner of its printable area, so without the shift it would start at
        // the paper's edge.
        p.scale(5, 5);
        const QMarginsF m = r->pageLayout().margins(QPageLayout::Millimeter);
        p.translate(m.left(), m.top());
        r->paintPage(0, p);
        p.end();
        ASSERT_TRUE(image.save(test::screenshotPath(file)));
        // Something dark was drawn in both halves of a two-copy page.
        const auto darkIn = [&image](int top, int bottom) {
            // Every third pixel in both directions is enough to hit text or lines and keeps the
            // scan short. The limit of 100 ignores the row shading, whose grey value for 255, 223,
            // 223 is 234.
            for (int y = top; y < bottom; y += 3)
                for (int x = 0; x < image.width(); x += 3)
                    if (qGray(image.pixel(x, y)) < 100)
                        return true;
            return false;
        };
        EXPECT_TRUE(darkIn(0, image.height() / 2));
        // Only the 14-line layouts have a second copy in the lower half; for 40 lines nothing is
        // claimed about that half.
        if (templateStatementBlockCount(layout) == 14) {
            EXPECT_TRUE(darkIn(image.height() / 2, image.height()));
        }
    }
}
