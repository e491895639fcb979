/*
 * Feeds small XML templates through loading, layout and output, and checks the text, position and
 * look of what comes out. A test wraps a few bands in a report document, parses it, and has
 * prepareReport walk in-memory datasets while hooks supply values or alter views. The prepared
 * report is then queried by page and memo name, or written as an image or PDF and read back. Names
 * beginning with "Tag" carry meaning, as the band order checks collect just those memos. The
 * output tests set the application font before preparing, and the PDF tests start pdffonts and
 * pdftotext as separate processes.
 */
#include "support/screenshots.h"
#include "platform/report/pages.h"
#include "platform/report/template.h"
#include "platform/text/numberformat.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace kovantu::report;

// Lets a failed comparison print a QString as readable text. It has to stay in the global
// namespace beside QString, because GoogleTest finds PrintTo by argument-dependent lookup and
// would not see one inside the unnamed namespace below.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using kovantu::test::screenshotPath;

// A4 portrait with 10 mm margins: the printable area is 277 mm high.
constexpr double kAreaMm = 277;

// Rows of named values; serves fields by index as the print tables do, and counts the
// lookups by name that the index should have made unnecessary.
class TableDataset : public ReportDataset {
public:
    // Each row must hold one value per field, in the order of the field list, since a field's
    // position there is used directly as the index into the row.
    TableDataset(QStringList fields, std::vector<std::vector<QVariant>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    bool eof() const override { return row_ >= int(rows_.size()); }
    // Compares without case, as templates and tests spell the same field differently. An unknown
    // field gives -1, which value(int) turns into an empty QVariant.
    int fieldIndex(const QString &field) const override
    {
        for (int i = 0; i < fields_.size(); ++i)
            if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant value(const QString &field) override
    {
        // Counted before forwarding to the index overload, so a test can prove that laying out
        // went through fieldIndex and value(int) alone.
        ++byName;
        return value(fieldIndex(field));
    }
    QVariant value(int index) override
    {
        // Reading past the last record is normal here, not an error: the closing group footers and
        // the last page footer are filled after the data has run out. With the empty value, the
        // text "r [rows.NO]" becomes "r ".
        if (eof() || index < 0)
            return {};
        return rows_[size_t(row_)][size_t(index)];
    }
    // Zero-based record position for the hooks. Past the end it equals the number of rows, so with
    // five rows it ends at 5.
    int row() const { return row_; }
    int byName = 0;

private:
    QStringList fields_;
    std::vector<std::vector<QVariant>> rows_;
    int row_ = 0;
};

// Puts bands into a complete report document. The default page is A4 portrait with 10 mm margins,
// which the tests that compare against kAreaMm or add 10 mm to a position rely on.
QString wrap(const QString &bands, const QString &page = QStringLiteral(
                 R"(<page name="Page1" paper="A4" orientation="portrait" left="10" top="10" right="10" bottom="10"/>)"))
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the page or band
    // text is not taken for a placeholder.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="test" font="굴림" fontSize="9">
  %1
%2
</report>
)").arg(page, bands);
}

// The name passed here is no file on disk. It only labels the error messages, and the test of
// require() looks for it there.
ReportTemplate fromText(const QString &xml)
{
    return ReportTemplate::fromXml(xml.toUtf8(), QStringLiteral("시험 양식.fr3"));
}

// The bands laid down, page by page, in the order they were laid down, one entry per band
// instance (the first view of each instance names it).
QStringList bandSequence(const PreparedReport &report)
{
    QStringList out;
    for (int p = 0; p < report.pageCount(); ++p) {
        // A bar opens each page, so an expected list shows where the page breaks fall as well as
        // the order of the bands.
        out << QStringLiteral("|");
        // Counts one entry per band because each band under test has a single memo named "Tag…".
        // Bands named "Page…" are left out: headers and footers repeat on every page and are
        // checked separately by name.
        for (const PreparedItem &item : report.items(p))
            if (item.name().startsWith(QLatin1String("Tag")) && !item.band().startsWith(QLatin1String("Page")))
                out << item.text();
    }
    return out;
}

// ------------------------------------------------------------------------------------------
// Loading

struct LoadErrorCase {
    // Becomes part of the test's name once its blanks are replaced, so it must be unique among the
    // cases.
    const char *label;
    QString xml;       // empty: the file does not exist
    QString expected;  // part of the message
};

class TemplateLoadErrors : public ::testing::TestWithParam<LoadErrorCase> {};

// Writes the case's XML under a Korean file name with a blank in it and loads it. The load has to
// throw a TemplateError whose message holds both that file name and the expected fragment; an
// exception of another type is not caught here and fails the test.
TEST_P(TemplateLoadErrors, NameTheFileInKorean)
{
    const LoadErrorCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("거래장 양식.fr3"));
    // Null and empty differ here. QString() is null and leaves the file missing, while
    // QStringLiteral("") is empty but not null, so it writes a file of zero bytes and tests the
    // "not a template" message.
    if (!c.xml.isNull()) {
        // Declared inside the block so that its destructor flushes and closes the file before
        // load() opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.xml.toUtf8());
    }
    try {
        ReportTemplate::load(path);
        FAIL() << "loaded " << c.label;
    } catch (const TemplateError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("거래장 양식.fr3"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(c.expected)) << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, TemplateLoadErrors, ::testing::Values(
    LoadErrorCase{"missing", QString(), QStringLiteral("찾을 수 없습니다")},
    LoadErrorCase{"empty", QStringLiteral(""), QStringLiteral("보고서 양식 파일이 아닙니다")},
    LoadErrorCase{"other xml", QStringLiteral("<html><body/></html>"), QStringLiteral("보고서 양식 파일이 아닙니다")},
    LoadErrorCase{"unclosed", QStringLiteral("<report>\n<band kind=\"MasterData\" name=\"M\">\n<memo name=\"a\">\n</band>"),
                  QStringLiteral("4번째 줄: XML")},
    LoadErrorCase{"band kind", QStringLiteral("<report>\n\n<band kind=\"Detail\" name=\"M\"/></report>"),
                  QStringLiteral("3번째 줄")},
    LoadErrorCase{"number", QStringLiteral("<report><band kind=\"MasterData\" height=\"abc\"/></report>"),
                  QStringLiteral("abc")},
    LoadErrorCase{"picture file", QStringLiteral("<report><band kind=\"MasterData\"><picture name=\"pic1\" file=\"없는.png\"/></band></report>"),
                  QStringLiteral("pic1")}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "other
        // xml" has to become "other_xml".
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Two bands with three views between them, one of them a line. The &quot; entities are decoded by
// the XML reader, so the memo's text in memory is [rows."NAME"] with real quotes.
const QString kSmallBands = QStringLiteral(R"(
  <band kind="PageHeader" name="PageHeader1" height="20">
    <memo name="HeaderMemo1" left="0" top="0" width="100" height="20" text="머리"/>
  </band>
  <band kind="MasterData" name="MasterData1" height="19" dataset="rows">
    <memo name="Memo1" left="0" top="0" width="100" height="19" text="[rows.&quot;NAME&quot;]"/>
    <line name="Line1" left="0" top="19" width="200" height="0"/>
  </band>)");

// Looks up bands and views in a different case from the one they were written in, and checks that
// an unknown name gives a null pointer. require() takes page, band and view names in one list.
TEST(TemplateLoad, FindsNamesWithoutCaseAndRequireNamesWhatIsMissing)
{
    ReportTemplate t = fromText(wrap(kSmallBands));
    ASSERT_NE(t.band(QStringLiteral("masterdata1")), nullptr);
    EXPECT_EQ(t.band(QStringLiteral("masterdata1"))->dataset, QStringLiteral("rows"));
    ASSERT_NE(t.view(QStringLiteral("MEMO1")), nullptr);
    EXPECT_EQ(t.view(QStringLiteral("MEMO1"))->text, QStringLiteral("[rows.\"NAME\"]"));
    EXPECT_EQ(t.view(QStringLiteral("line1"))->kind, ViewKind::Line);
    EXPECT_EQ(t.band(QStringLiteral("nothing")), nullptr);
    // The header memo, the data memo and the line: views of all bands together, whatever their
    // kind.
    EXPECT_EQ(t.allViews().size(), 3u);
    EXPECT_NO_THROW(t.require({QStringLiteral("page1"), QStringLiteral("pageheader1"), QStringLiteral("headermemo1")}));
    try {
        // Memo1 exists, so the message must be about CustMemo12, the first missing name.
        // GroupFooter2 is missing too, but must not be mentioned.
        t.require({QStringLiteral("Memo1"), QStringLiteral("CustMemo12"), QStringLiteral("GroupFooter2")});
        FAIL();
    } catch (const TemplateError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("CustMemo12"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("GroupFooter2")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("시험 양식.fr3")));
    }
}

TEST(TemplateLoad, ReadsPageAndViewAttributes)
{
    ReportTemplate t = fromText(wrap(QStringLiteral(R"(
  <band kind="MasterData" name="MasterData1" height="19" dataset="rows">
    <memo name="Memo1" left="1.5" top="2" width="30" height="10" text="x" format="#,##0.00" align="right"
          valign="bottom" wrap="true" font="돋움" fontPixels="21" bold="true" underline="true"
          color="#FF0000" fill="#EFEFEF" frame="left,bottom" frameWidth="2"/>
  </band>)"), QStringLiteral(R"(<page name="Page1" paper="A4" orientation="landscape" left="12" top="11.5" right="9" bottom="8"/>)")));
    // Landscape swaps the A4 sides before the margins come off: 297 - 12 - 9 = 276 mm wide and 210
    // - 11.5 - 8 = 190.5 mm high.
    const QRectF area = t.pageLayout().paintRect(QPageLayout::Millimeter);
    EXPECT_NEAR(area.left(), 12, 1e-6);
    EXPECT_NEAR(area.top(), 11.5, 1e-6);
    EXPECT_NEAR(area.width(), 297 - 21, 1e-6);
    EXPECT_NEAR(area.height(), 210 - 19.5, 1e-6);
    const TemplateView &m = *t.view(QStringLiteral("memo1"));
    // The separate align and valign attributes end up combined in one set of Qt flags.
    EXPECT_EQ(m.alignment, Qt::AlignRight | Qt::AlignBottom);
    EXPECT_TRUE(m.wordWrap && m.bold && m.underline);
    // fontPixels counts pixels of 1/96 inch and fontSize points of 1/72 inch: 21 * 72 / 96 =
    // 15.75.
    EXPECT_DOUBLE_EQ(m.fontSize, 15.75);
    EXPECT_EQ(m.textColor, QColor(0xFF, 0, 0));
    EXPECT_EQ(m.fill, QColor(0xEF, 0xEF, 0xEF));
    EXPECT_EQ(m.frame, unsigned(FrameLeft | FrameBottom));
    EXPECT_EQ(m.displayFormat, QStringLiteral("#,##0.00"));
    EXPECT_DOUBLE_EQ(m.left, 1.5);
}

// Any prefix of a good file is either a template or refused with the Korean message.
TEST(TemplateLoad, NoPrefixOfAFileCrashes)
{
    const QByteArray xml = wrap(kSmallBands).toUtf8();
    // Starts with an empty input and cuts by bytes, not characters. The first 66 bytes, for
    // instance, end one byte into the three-byte character 굴 of the font name, so broken UTF-8 is
    // covered along with broken XML.
    for (qsizetype n = 0; n < xml.size(); n += 3) {
        try {
            // What a prefix parses to does not matter. Only a TemplateError is caught, so any
            // other exception ends the test as a failure.
            ReportTemplate t = ReportTemplate::fromXml(xml.left(n), QStringLiteral("잘린.fr3"));
            (void)t;
        } catch (const TemplateError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("잘린.fr3")));
        }
    }
}

// ------------------------------------------------------------------------------------------
// Laying out

const QString kGroupBands = QStringLiteral(R"(
  <band kind="ReportTitle" name="ReportTitle1" height="30">
    <memo name="TagTitle" left="0" top="0" width="200" height="30" text="title"/>
  </band>
  <band kind="PageHeader" name="PageHeader1" height="20">
    <memo name="TagHeader" left="0" top="0" width="200" height="20" text="header"/>
  </band>
  <band kind="GroupHeader" name="GroupHeader1" height="19" condition="rows.REGION" newPage="%1">
    <memo name="TagRegion" left="0" top="0" width="200" height="19" text="R [rows.REGION]"/>
  </band>
  <band kind="GroupHeader" name="GroupHeader2" height="19" condition="rows.&quot;DAY&quot;" length="7">
    <memo name="TagMonth" left="0" top="0" width="200" height="19" text="M [rows.DAY]"/>
  </band>
  <band kind="MasterData" name="MasterData1" height="19" dataset="rows">
    <memo name="TagLine" left="0" top="0" width="200" height="19" text="[rows.&quot;NO&quot;]"/>
  </band>
  <band kind="GroupFooter" name="GroupFooter2" height="19" header="GroupHeader2">
    <memo name="TagMonthEnd" left="0" top="0" width="200" height="19" text="m[Sum]"/>
  </band>
  <band kind="GroupFooter" name="GroupFooter1" height="19" header="GroupHeader1">
    <memo name="TagRegionEnd" left="0" top="0" width="200" height="19" text="r [rows.NO]"/>
  </band>
  <band kind="ReportSummary" name="ReportSummary1" height="19">
    <memo name="TagSummary" left="0" top="0" width="200" height="19" text="end"/>
  </band>
  <band kind="PageFooter" name="PageFooter1" height="19">
    <memo name="TagFooter" left="0" top="0" width="200" height="19" text="[Page#]/[TotalPages#]"/>
  </band>)");

// The records are chosen so that the two groups break at different points. GroupHeader2 compares
// seven characters of DAY, "2024-01" against "2024-02", and breaks between records 2 and 3.
// Between 3 and 4 the region changes while the month stays the same, so the inner group has to
// restart just because the outer one did.
TableDataset groupRows()
{
    return TableDataset({QStringLiteral("NO"), QStringLiteral("REGION"), QStringLiteral("DAY")}, {
        {1, QStringLiteral("서울"), QStringLiteral("2024-01-03")},
        {2, QStringLiteral("서울"), QStringLiteral("2024-01-20")},
        {3, QStringLiteral("서울"), QStringLiteral("2024-02-01")},
        {4, QStringLiteral("부산"), QStringLiteral("2024-02-01")},
        {5, QStringLiteral("부산"), QStringLiteral("2024-02-09")},
    });
}

// A change of group is noticed only once the data stands on the next record, and the footers are
// printed then, inner before outer. That is why the first region's footer shows "r 4", the number
// of the following record, and the last one "r ", with the data at its end.
TEST(PrepareReport, NestedGroupsCloseInnermostFirstOnTheNextRecord)
{
    // The newPage placeholder is filled before wrap() is called; wrap() would leave it in the
    // document as it is.
    ReportTemplate t = fromText(wrap(kGroupBands.arg(QStringLiteral("false"))));
    TableDataset rows = groupRows();
    // The month sum is the report's own: reset when the month footer has printed.
    double sum = 0;
    TemplateEvents events;
    // Sum is no dataset field, so its value comes from this hook. An empty QVariant is the answer
    // for a name the hook does not know.
    events.getValue = [&](const QString &name) { return name == QLatin1String("Sum") ? QVariant(sum) : QVariant(); };
    // Runs after a data row while the dataset is still on that row, so the sum takes the row's own
    // NO: 1 + 2 gives "m3", then 3 alone gives "m3" again, then 4 + 5 gives "m9". The field is
    // read by index because a read by name would raise byName and break the check below.
    events.afterPrint = [&](TemplateBand &band) {
        if (band.name == QLatin1String("MasterData1"))
            sum += rows.value(0).toDouble();
        if (band.name == QLatin1String("GroupFooter2"))
            sum = 0;
    };
    // The dataset is given as "ROWS" while the bands say "rows", so this also checks that dataset
    // names match without case.
    const auto report = prepareReport(t, {{QStringLiteral("ROWS"), &rows}}, events);
    ASSERT_EQ(report->pageCount(), 1);
    EXPECT_EQ(bandSequence(*report), (QStringList{
        "|", "title",
        "R 서울", "M 2024-01-03", "1", "2", "m3",
        "M 2024-02-01", "3", "m3", "r 4",
        "R 부산", "M 2024-02-01", "4", "5", "m9", "r ",
        "end"}));
    EXPECT_EQ(rows.byName, 0) << "fields are read by their index";
    // Bands follow each other without gaps, title then header then body.
    EXPECT_NEAR(report->find(0, QStringLiteral("TagHeader"))->rect.top(), 30 / kUnitsPerMm, 1e-9);
    // The 30 units of the title plus the 20 of the page header.
    EXPECT_NEAR(report->find(0, QStringLiteral("TagRegion"))->rect.top(), 50 / kUnitsPerMm, 1e-9);
    // The page footer stands at the bottom of the printable area, not right after the last band.
    EXPECT_NEAR(report->find(0, QStringLiteral("TagFooter"))->rect.top(), kAreaMm - 19 / kUnitsPerMm, 1e-3);
}

// The first region must not start a page of its own, or there would be three pages. The month sum
// has no hook here, so "m[Sum]" comes out as a bare "m".
TEST(PrepareReport, NewPageGroupStartsEachLaterGroupOnAPageWithItsFooterRead)
{
    ReportTemplate t = fromText(wrap(kGroupBands.arg(QStringLiteral("true"))));
    TableDataset rows = groupRows();
    // The footer of a page reads where the data stands when the page ends: the first record
    // of the next page, or past the end.
    t.view(QStringLiteral("TagFooter"))->text = QStringLiteral("[Page#]/[TotalPages#] [Row]");
    TemplateEvents events;
    // One more than the zero-based position, so it reads as a record number. When page 1 ends the
    // data is already on record 4, and after the last of the five records it gives 6.
    events.getValue = [&](const QString &name) { return name == QLatin1String("Row") ? QVariant(rows.row() + 1) : QVariant(); };
    const auto report = prepareReport(t, {{QStringLiteral("rows"), &rows}}, events);
    ASSERT_EQ(report->pageCount(), 2);
    EXPECT_EQ(bandSequence(*report), (QStringList{
        "|", "title", "R 서울", "M 2024-01-03", "1", "2", "m", "M 2024-02-01", "3", "m", "r 4",
        "|", "R 부산", "M 2024-02-01", "4", "5", "m", "r ", "end"}));
    // The first page shows the total of 2 although the second page was not laid out when this
    // footer's turn came, so the total must be filled in with the whole report known.
    EXPECT_EQ(report->texts(0, QStringLiteral("TagFooter")), QStringList{QStringLiteral("1/2 4")});
    EXPECT_EQ(report->texts(1, QStringLiteral("TagFooter")), QStringList{QStringLiteral("2/2 6")});
    EXPECT_EQ(report->texts(1, QStringLiteral("TagHeader")), QStringList{QStringLiteral("header")});
    // The title belongs to the first page alone, unlike the page header checked above.
    EXPECT_TRUE(report->texts(1, QStringLiteral("TagTitle")).isEmpty());
}

TEST(PrepareReport, BandsThatDoNotFitMoveToTheNextPageAboveTheFooter)
{
    // 60 lines of 5 mm under a 20-unit header and above a 40-unit footer.
    ReportTemplate t = fromText(wrap(QStringLiteral(R"(
  <band kind="PageHeader" name="PageHeader1" height="20"><memo name="H" width="10" height="20" text="h"/></band>
  <band kind="MasterData" name="MasterData1" height="18.89765" dataset="rows">
    <memo name="TagLine" width="100" height="18.89765" text="[rows.NO]"/>
  </band>
  <band kind="PageFooter" name="PageFooter1" height="40"><memo name="F" width="10" height="40" text="[Page#] [rows.NO]"/></band>)")));
    std::vector<std::vector<QVariant>> data;
    for (int i = 1; i <= 60; ++i)
        data.push_back({i});
    // One field and 60 records, more than one page can take, so the break falls inside the data
    // and not at a group.
    TableDataset rows({QStringLiteral("NO")}, data);
    const auto report = prepareReport(t, {{QStringLiteral("rows"), &rows}});
    const double footerTop = kAreaMm - 40 / kUnitsPerMm;
    // About 277 - 10.58 - 5.29 = 261.1 mm is left for lines, and 261.1 / 5 = 52.2 rounds down to
    // 52. The tiny addition keeps a quotient that should be whole from dropping to the number
    // below through rounding error.
    const int perPage = int((footerTop - 20 / kUnitsPerMm) / 5.0 + 1e-9); // 52 lines
    ASSERT_EQ(report->pageCount(), 2);
    EXPECT_EQ(report->texts(0, QStringLiteral("TagLine")).size(), perPage);
    EXPECT_EQ(report->texts(1, QStringLiteral("TagLine")).first(), QString::number(perPage + 1));
    for (int p = 0; p < 2; ++p) {
        for (const PreparedItem &item : report->items(p)) {
            if (item.name() == QLatin1String("TagLine")) {
                EXPECT_LE(item.rect.bottom(), footerTop + 1e-6);
            }
        }
        EXPECT_NEAR(report->find(p, QStringLiteral("F"))->rect.top(), footerTop, 1e-6);
        // Read when the page ends: on the record that moved to the next page, or past the end.
        EXPECT_EQ(report->find(p, QStringLiteral("F"))->text(),
                  p == 0 ? QStringLiteral("1 %1").arg(perPage + 1) : QStringLiteral("2 "));
        EXPECT_NEAR(report->find(p, QStringLiteral("TagLine"))->rect.top(), 20 / kUnitsPerMm, 1e-6);
    }

    // A band taller than the page is laid down on a page of its own rather than looping.
    t.band(QStringLiteral("MasterData1"))->height = 2000;
    // At 2000 units the band is far higher than the 277 mm available. Three records must give
    // exactly three pages, so no empty page may come before the first oversized band either.
    TableDataset three({QStringLiteral("NO")}, {{1}, {2}, {3}});
    EXPECT_EQ(prepareReport(t, {{QStringLiteral("rows"), &three}})->pageCount(), 3);
}

// Three records run through hooks that recolour, fill and hide views. The memo Qty stands before
// Label in the band, which matters: its afterValue hook decides whether the label of the same
// record is shown.
TEST(PrepareReport, HooksChangeViewsAndHiddenBandsTakeNoRoom)
{
    ReportTemplate t = fromText(wrap(QStringLiteral(R"(
  <band kind="MasterData" name="MasterData1" height="19" dataset="rows">
    <memo name="Qty" width="50" height="19" text="[rows.QTY]" format="#,##0" align="right"/>
    <memo name="Label" left="50" width="50" height="19" text="수량 [rows.QTY]개"/>
  </band>
  <band kind="ReportTitle" name="Extra" height="30"><memo name="ExtraMemo" width="10" height="10" text="x"/></band>
  <band kind="ReportSummary" name="ReportSummary1" height="19"><memo name="End" width="10" height="19" text="끝"/></band>)")));
    TableDataset rows({QStringLiteral("QTY")}, {{1234.5}, {0.00001}, {-20}});
    // Hiding the band has to suppress its memo, its beforePrint hook and its 30 units of height.
    // All three are checked at the end of the test.
    t.band(QStringLiteral("extra"))->visible = false;
    int extraHooks = 0;
    QVariant seen;
    TemplateEvents events;
    events.beforePrint = [&](TemplateBand &band) {
        if (band.name == QLatin1String("Extra"))
            ++extraHooks;
        // The index follows the order of the memos in the XML, so views[1] is Label. Both outcomes
        // assign a fill, so no record depends on what an earlier one left on the view.
        if (band.name == QLatin1String("MasterData1"))
            band.views[1].fill = rows.row() == 1 ? QColor(Qt::yellow) : QColor();
    };
    // Called for each memo with its value before formatting. Label's own call returns at once;
    // without that, its text would overwrite the visibility and the value remembered for Qty.
    events.afterValue = [&](TemplateView &memo, const QVariant &value) {
        if (memo.name != QLatin1String("Qty"))
            return;
        seen = value;
        memo.textColor = value.toDouble() == 0.00001 ? QColor(Qt::white) : QColor(Qt::black);
        // The label of a negative amount is hidden by the quantity's own hook.
        t.view(QStringLiteral("Label"))->visible = value.toDouble() >= 0;
    };
    const auto report = prepareReport(t, {{QStringLiteral("rows"), &rows}}, events);
    // The value seen last is -20, stored as an int. Had the expression been turned into text on
    // the way, the type would be a string.
    EXPECT_EQ(seen.typeId(), QMetaType::Int) << "a lone expression keeps its number";
    EXPECT_EQ(report->texts(0, QStringLiteral("Qty")), (QStringList{"1,235", "0", "-20"}));
    // Expressions mixed with text ignore number patterns and show the plain value, 0.00001 written
    // out and not as an exponent. There are two entries for three records because the label of -20
    // was hidden.
    EXPECT_EQ(report->texts(0, QStringLiteral("Label")), (QStringList{"수량 1234.5개", "수량 0.00001개"}));
    std::vector<QColor> colours;
    for (const PreparedItem &item : report->items(0))
        if (item.name() == QLatin1String("Qty"))
            colours.push_back(item.textColor());
    EXPECT_EQ(colours, (std::vector<QColor>{Qt::black, Qt::white, Qt::black}));
    std::vector<QColor> fills;
    for (const PreparedItem &item : report->items(0))
        if (item.name() == QLatin1String("Label"))
            fills.push_back(item.fill());
    EXPECT_EQ(fills, (std::vector<QColor>{QColor(), QColor(Qt::yellow)}));
    EXPECT_NEAR(report->find(0, QStringLiteral("Qty"))->rect.top(), 0, 1e-9);
    EXPECT_EQ(extraHooks, 0);
    EXPECT_EQ(report->find(0, QStringLiteral("ExtraMemo")), nullptr);
    // Three rows of 19 units each, 57 in all. Neither the hidden title nor the hidden label of the
    // last row changes the height.
    EXPECT_NEAR(report->find(0, QStringLiteral("End"))->rect.top(), 3 * 19 / kUnitsPerMm, 1e-9);
}

// Hooks that recolour and reframe a memo by row: every instance shows the look it was laid down
// in, a look the memo had before is shared rather than made again, and a memo given a new
// colour on every row (more looks than are compared) still shows each.
TEST(PrepareReport, InstancesKeepTheLookTheyWereLaidDownIn)
{
    ReportTemplate t = fromText(wrap(QStringLiteral(R"(
  <band kind="MasterData" name="MasterData1" height="5" dataset="rows">
    <memo name="Amount" width="50" height="5" text="[rows.N]" format="#,##0" frame="left"/>
    <memo name="Shade" left="50" width="50" height="5" text="[rows.N]"/>
  </band>)")));
    std::vector<std::vector<QVariant>> values;
    for (int n = 0; n < 40; ++n)
        values.push_back({n});
    TableDataset rows({QStringLiteral("N")}, values);
    TemplateEvents events;
    // Text colour has a period of 2 and the bottom rule one of 5, so within ten rows all four
    // combinations occur: n = 4 is black and ruled, n = 9 white and ruled. The other memo gets a
    // fill of its own on every row, 40 different looks.
    events.beforePrint = [&](TemplateBand &band) {
        const int n = rows.row();
        band.views[0].textColor = n % 2 ? QColor(Qt::white) : QColor(Qt::black);
        band.views[0].frame = n % 5 == 4 ? (FrameLeft | FrameBottom) : unsigned(FrameLeft);
        band.views[1].fill = QColor(n, 0, 0);
    };
    const auto report = prepareReport(t, {{QStringLiteral("rows"), &rows}}, events);
    std::vector<const PreparedItem *> amounts, shades;
    // The band has just these two memos, so whatever is not Amount is Shade. The pointers stay
    // usable because the report outlives both lists.
    for (const PreparedItem &item : report->items(0))
        (item.name() == QLatin1String("Amount") ? amounts : shades).push_back(&item);
    ASSERT_EQ(amounts.size(), 40u);
    ASSERT_EQ(shades.size(), 40u);
    std::set<const ItemStyle *> amountLooks;
    for (int n = 0; n < 40; ++n) {
        const PreparedItem &a = *amounts[size_t(n)];
        EXPECT_EQ(a.textColor(), n % 2 ? QColor(Qt::white) : QColor(Qt::black)) << n;
        EXPECT_EQ(a.frame(), n % 5 == 4 ? unsigned(FrameLeft | FrameBottom) : unsigned(FrameLeft)) << n;
        EXPECT_EQ(a.text(), QString::number(n));
        EXPECT_EQ(shades[size_t(n)]->fill(), QColor(n, 0, 0)) << n;
        EXPECT_EQ(a.band(), QStringLiteral("MasterData1"));
        // Collects addresses, not contents. Two equal looks stored as separate objects would count
        // twice and push the size above four.
        amountLooks.insert(a.style);
    }
    // Black or white, ruled or not.
    EXPECT_EQ(amountLooks.size(), 4u);
}

// A visible data band without its dataset must stop the report, with a message naming both the
// band and the dataset it asked for. A hidden one needs no data, and the page is still produced
// with the header alone.
TEST(PrepareReport, MasterWithoutItsDatasetIsRefused)
{
    ReportTemplate t = fromText(wrap(kSmallBands));
    try {
        prepareReport(t, {});
        FAIL();
    } catch (const TemplateError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("MasterData1")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("rows")));
    }
    // Hidden, it is simply left out.
    t.band(QStringLiteral("MasterData1"))->visible = false;
    EXPECT_EQ(prepareReport(t, {})->pageCount(), 1);
}

TEST(PrepareReport, DatesTimesAndUserDatasets)
{
    ReportTemplate t = fromText(wrap(QStringLiteral(R"(
  <band kind="ReportTitle" name="ReportTitle1" height="20">
    <memo name="Printed" width="100" height="20" text="[Date] [Time]"/>
    <memo name="Customer" top="0" width="100" height="20" text="[head.CusName] 거래장"/>
  </band>
  <band kind="MasterData" name="MasterData1" height="19" dataset="user">
    <memo name="When" width="50" height="19" text="[user.&quot;PM_DATE&quot;]"/>
    <memo name="Amount" width="50" height="19" text="[user.AMT]" format="#,##0"/>
  </band>)")));
    // The callbacks capture this by reference, so it has to live as long as the dataset does. It
    // plays the cursor: reset by onFirst, advanced by onNext, at its end after two records.
    int position = 0;
    UserDataset user;
    user.onFirst = [&] { position = 0; };
    user.onNext = [&] { ++position; };
    user.onCheckEOF = [&] { return position >= 2; };
    // Covers how values of different types are shown. A QDate appears as year-month-day, text that
    // reads as a number takes the memo's pattern, "1234567" becoming "1,234,567", and text that
    // does not, such as "없음", passes through unchanged.
    user.onGetValue = [&](const QString &field) -> QVariant {
        if (field.compare(QLatin1String("pm_date"), Qt::CaseInsensitive) == 0)
            return QDate(2024, 3, 1 + position);
        if (field == QLatin1String("AMT"))
            return position == 0 ? QVariant(QStringLiteral("1234567")) : QVariant(QStringLiteral("없음"));
        return {};
    };
    // The key is written CUSNAME while the template asks for CusName, so the record's fields have
    // to be found without case. No band is bound to this dataset; a memo may still read from it.
    RecordDataset head(std::map<QString, QVariant>{{QStringLiteral("CUSNAME"), QStringLiteral("가나상사")}});
    const auto report = prepareReport(t, {{QStringLiteral("user"), &user}, {QStringLiteral("head"), &head}});
    EXPECT_EQ(report->texts(0, QStringLiteral("When")), (QStringList{"2024-03-01", "2024-03-02"}));
    EXPECT_EQ(report->texts(0, QStringLiteral("Amount")), (QStringList{"1,234,567", "없음"}));
    EXPECT_EQ(report->find(0, QStringLiteral("Customer"))->text(), QStringLiteral("가나상사 거래장"));
    const QString printed = report->find(0, QStringLiteral("Printed"))->text();
    EXPECT_TRUE(printed.startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')));
    // Ten characters of date, one blank and eight of time.
    EXPECT_EQ(printed.size(), 19);
}

// One number, the pattern it is shown with and the text that must result. An empty pattern asks
// for the plain number.
struct FormatCase {
    double value;
    const char *format;
    const char *expected;
};

// Shares its name with the plain FormatDisplay test further down. The instantiated cases run under
// the prefix "Formats/", which keeps the two apart.
class FormatDisplay : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDisplay, ShowsTheNumberAsTheMemoDoes)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(formatDisplay(c.value, QLatin1String(c.format)), QString::fromUtf8(c.expected));
}

// Halves round away from zero, so 2.25 gives "2.3" and -0.5 gives "-1". The decimal reading
// counts, not the stored binary: 2.675 gives "2.68". A result that rounds to zero loses its minus
// sign, as -0.4 does. Places marked # after the point are dropped when not needed, and NaN and
// infinity show as "0" whatever the pattern.
INSTANTIATE_TEST_SUITE_P(Formats, FormatDisplay, ::testing::Values(
    FormatCase{1234567.5, "#,##0", "1,234,568"},
    FormatCase{-1234.5, "#,##0", "-1,235"},
    FormatCase{-0.4, "#,##0", "0"},
    FormatCase{1.005, "#,##0.00", "1.01"},
    FormatCase{2.25, "#,##0.0", "2.3"},
    FormatCase{1234.5678, "#,##0.000", "1,234.568"},
    FormatCase{0.00001, "#,##0.000", "0.000"},
    FormatCase{1234.4, "0", "1234"},
    FormatCase{110000, "", "110000"},
    FormatCase{0.1 + 0.2, "", "0.30000000000000004"},
    FormatCase{2.5, "%2.2n", "2.5"},
    FormatCase{-0.0, "#,##0", "0"},
    FormatCase{0, "#,##0.00", "0.00"},
    FormatCase{999.5, "#,##0", "1,000"},
    FormatCase{-999.5, "#,##0", "-1,000"},
    FormatCase{-0.5, "#,##0", "-1"},
    FormatCase{1e12, "#,##0", "1,000,000,000,000"},
    FormatCase{-123456789012.25, "#,##0.0", "-123,456,789,012.3"},
    FormatCase{0.00001, "#,##0", "0"},
    FormatCase{-0.00001, "#,##0.0", "0.0"},
    FormatCase{2.675, "#,##0.00", "2.68"},          // stored as 2.67499999…
    FormatCase{0.49999999999999994, "#,##0", "1"},  // reads as 0.500000000000000
    FormatCase{1.5, "#,##0.0##", "1.5"},
    FormatCase{1.23456, "#,##0.0##", "1.235"},
    FormatCase{1234567.0, "0.00", "1234567.00"},
    FormatCase{std::numeric_limits<double>::quiet_NaN(), "#,##0", "0"},
    FormatCase{-std::numeric_limits<double>::infinity(), "#,##0.00", "0"}));

// The memos' own formatting against the program's number formatting over a sweep of values:
// whole amounts, halves and near-halves, a few decimals, blanks, negatives, large amounts.
TEST(FormatDisplay, AgreesWithTheNumberFormattingEverywhere)
{
    // Describes a pattern in the terms formatNumber takes: decimals that are always shown, further
    // ones shown only when needed, and whether thousands are separated. "0.00##" is thus 2, 2 and
    // no grouping.
    struct Pattern {
        const char *format;
        int fixed, optional;
        bool grouped;
    };
    const Pattern patterns[] = {{"#,##0", 0, 0, true},     {"#,##0.0", 1, 0, true}, {"#,##0.00", 2, 0, true},
                                {"#,##0.000", 3, 0, true}, {"0", 0, 0, false},      {"0.00##", 2, 2, false}};
    // Picked by hand for signed zero, amounts too small to show, decimals that binary cannot hold
    // exactly, and large numbers on both sides of 1e15.
    std::vector<double> values{0.0, -0.0, 0.00001, 1e-9, 0.5, 0.05, 0.005, 0.0005, 1e12, 1e13, 9.99999999999e12,
                               1e15 - 1, 1e15, 1e15 + 2, 4.35, 1.005, 1.115, 1234567.891};
    // Seven values per step, 28,018 with the list above. With both signs and six patterns that
    // makes 336,216 comparisons.
    for (int k = 0; k < 4000; ++k) {
        values.push_back(k / 8.0);
        values.push_back(k * 12.345);
        values.push_back(k / 1000.0);
        // Lands on the half of the third decimal, where the stored value may lie slightly above or
        // below it.
        values.push_back(k / 1000.0 + 0.0005);
        // The closest doubles below and above each half. For k = 0 the lower one is
        // 0.49999999999999994, which also stands in the table above.
        values.push_back(std::nextafter(k + 0.5, 0.0));
        values.push_back(std::nextafter(k + 0.5, 1e9));
        values.push_back(k * 1e9 + 0.5);
    }
    int differ = 0;
    for (const Pattern &p : patterns)
        for (double v : values)
            for (double value : {v, -v}) {
                // formatNumber separates thousands in its result, so the commas are taken out
                // again for patterns without grouping.
                QString want = kovantu::text::formatNumber(value, p.fixed, p.optional);
                if (!p.grouped)
                    want.remove(QLatin1Char(','));
                const QString got = formatDisplay(value, QLatin1String(p.format));
                // Counts each mismatch but reports only the first ten, so that one systematic
                // difference does not flood the log. The check after the loops gives the full
                // number.
                if (got != want && ++differ <= 10)
                    ADD_FAILURE() << p.format << " " << qPrintable(QString::number(value, 'g', 17)) << ": "
                                  << qPrintable(got) << ", want " << qPrintable(want);
            }
    EXPECT_EQ(differ, 0);
}

// ------------------------------------------------------------------------------------------
// Pictures and output

const QString kSheetBands = QStringLiteral(R"(
  <band kind="ReportTitle" name="ReportTitle1" height="60">
    <memo name="Title" left="200" top="5" width="300" height="30" text="[head.Title]" align="center"
          fontPixels="21" bold="true" underline="true"/>
    <line name="HeaderLine1" left="200" top="38" width="300" height="0" frameWidth="2"/>
    <picture name="pic1" left="600" top="0" width="60" height="60" field="head.STAMP"/>
  </band>
  <band kind="PageHeader" name="PageHeader1" height="20">
    <memo name="Cap1" left="0" top="0" width="150" height="20" text="품명" align="center" fill="#EFEFEF" frame="all"/>
    <memo name="Cap2" left="150" top="0" width="100" height="20" text="합계액" align="center" fill="#EFEFEF" frame="all"/>
  </band>
  <band kind="MasterData" name="MasterData1" height="18.89765" dataset="rows">
    <memo name="Item" left="0" top="0" width="150" height="18.89765" text="[rows.ITEM]" frame="left,right,bottom"/>
    <memo name="Amount" left="150" top="0" width="100" height="18.89765" text="[rows.AMT]" format="#,##0"
          align="right" frame="left,right,bottom"/>
    <picture name="Mark" left="260" top="2" width="14" height="14" field="rows.MARK"/>
  </band>
  <band kind="PageFooter" name="PageFooter1" height="20">
    <memo name="PageNo" left="500" top="0" width="200" height="20" text="[Page#]/[TotalPages#]" align="right"/>
  </band>)");

// Encodes a small square of one colour as PNG, the form in which picture fields deliver their
// bytes. The two red marks in Sheet come from the same colour and so carry the same bytes.
QByteArray pngOf(const QColor &colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // Writes straight into the byte array, so the array must be declared first and is complete
    // once save() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The sample sheet shared by the output tests: a title with a stamp, a header row and three data
// rows, the last with bytes that are no picture. Members are built in the order declared and
// destroyed in reverse, so the report goes before the template and datasets it was prepared from.
struct Sheet {
    Sheet()
        : rows({QStringLiteral("ITEM"), QStringLiteral("AMT"), QStringLiteral("MARK")}, {
              {QStringLiteral("사과 상자"), 110000, pngOf(Qt::red)},
              {QStringLiteral("배 상자"), -10000, pngOf(Qt::red)},
              {QStringLiteral("감귤"), 2500.5, QByteArray("not a picture")}}),
          head(std::map<QString, QVariant>{{QStringLiteral("Title"), QStringLiteral("가나상사 거래장")},
                                           {QStringLiteral("STAMP"), pngOf(Qt::blue)}})
    {
        // Set before the template is laid out. The PDF test looks for this very font among those
        // embedded in its file.
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        tmpl = fromText(wrap(kSheetBands));
        report = prepareReport(tmpl, {{QStringLiteral("rows"), &rows}, {QStringLiteral("head"), &head}});
    }
    TableDataset rows;
    RecordDataset head;
    ReportTemplate tmpl;
    std::unique_ptr<PreparedReport> report;
};

TEST(PreparedPages, PicturesFromFieldBytesAreDecodedOnce)
{
    Sheet sheet;
    std::vector<QImage> marks;
    for (const PreparedItem &item : sheet.report->items(0))
        if (item.name() == QLatin1String("Mark"))
            marks.push_back(item.picture());
    // The third row still yields an item although its bytes cannot be decoded; only its picture is
    // null.
    ASSERT_EQ(marks.size(), 3u);
    ASSERT_FALSE(marks[0].isNull());
    EXPECT_EQ(marks[0].pixel(3, 3), QColor(Qt::red).rgb());
    // Copies of one QImage share a cache key, while decoding the same bytes twice would give two.
    // Equal keys thus show that the second row reused the first row's picture.
    EXPECT_EQ(marks[0].cacheKey(), marks[1].cacheKey());
    EXPECT_TRUE(marks[2].isNull()) << "bytes that are no picture draw nothing";
    EXPECT_EQ(sheet.report->find(0, QStringLiteral("PageNo"))->text(), QStringLiteral("1/1"));

    // The page as painted: the stamp where its rect is, frames and text of the rows.
    const QImage page = renderPage(*sheet.report, 0, 96);
    page.save(screenshotPath("template_sheet.png"));
    // Item rects are in millimetres from the printable area, so the 10 mm margin is added before
    // scaling to pixels. The stamp's centre, 630 units across and 30 down, comes to pixel 667, 67
    // at 96 dpi.
    const double px = 96 / 25.4;
    const QRectF stamp = sheet.report->find(0, QStringLiteral("pic1"))->rect;
    EXPECT_EQ(page.pixel(int((10 + stamp.center().x()) * px), int((10 + stamp.center().y()) * px)), QColor(Qt::blue).rgb());
    const QRectF fill = sheet.report->find(0, QStringLiteral("Cap1"))->rect;
    // Sampled 1 mm inside the left edge at half height, clear of both the frame line and the
    // centred caption, so only the fill colour can be there.
    EXPECT_EQ(page.pixel(int((10 + fill.left() + 1) * px), int((10 + fill.center().y()) * px)), qRgb(0xEF, 0xEF, 0xEF));
}

// Tells whether anything dark was painted within a rect given in millimetres from the printable
// area, stopping at the first such pixel. The 10 mm margin is built in, and the rect has to lie on
// the page, as each point in it is read from the image.
bool hasDarkPixel(const QImage &image, const QRectF &mm, int dpi)
{
    const double px = dpi / 25.4;
    // Built from a width and a height, so bottom() and right() are the last pixels inside. The
    // loops include them for that reason.
    const QRect r(int((10 + mm.left()) * px), int((10 + mm.top()) * px), int(mm.width() * px), int(mm.height() * px));
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 96)
                return true;
    return false;
}

TEST(PreparedPages, ImagesAreWrittenAsGifAndBmpThatOtherDecodersRead)
{
    Sheet sheet;
    QTemporaryDir dir;
    for (const char *name : {"page.gif", "page.bmp"}) {
        const QString path = dir.filePath(QLatin1String(name));
        QString error;
        ASSERT_TRUE(writeImages(*sheet.report, path, 100, &error)) << error.toStdString();
        // Dropping the five characters "page." leaves the format name, "gif" or "bmp".
        EXPECT_EQ(QImageReader::imageFormat(path), QByteArray(name).mid(5)) << "read as what its bytes are";
        QImageReader reader(path);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << name << reader.errorString().toStdString();
        // 210 mm / 25.4 * 100 = 826.8 and 297 mm / 25.4 * 100 = 1169.3, each rounded to the
        // nearest pixel.
        EXPECT_EQ(image.size(), QSize(827, 1169)) << name; // A4 at 100 dpi
        EXPECT_TRUE(hasDarkPixel(image, sheet.report->find(0, QStringLiteral("Title"))->rect, 100)) << name;
        // Five pixels in is well within the margin, which is about 39 pixels wide at this
        // resolution, so it has to be bare paper.
        EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255)) << name;
        // The stamp keeps its colour through the palette.
        const QRectF stamp = sheet.report->find(0, QStringLiteral("pic1"))->rect;
        const QColor blue = image.pixelColor(int((10 + stamp.center().x()) * 100 / 25.4), int((10 + stamp.center().y()) * 100 / 25.4));
        // Limits instead of an exact match, because a GIF holds at most 256 colours and the blue
        // may be replaced by a near one.
        EXPECT_LT(blue.red(), 40) << name;
        EXPECT_GT(blue.blue(), 215) << name;
    }
}

// Runs a tool to its end and returns its standard output. A tool that cannot be started or takes
// longer than 30 seconds gives an empty string, so the caller's expectations fail instead of the
// test hanging.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(PreparedPages, PdfEmbedsTheKoreanFontAndKeepsTheWords)
{
    Sheet sheet;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("거래장.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(*sheet.report, path, &error)) << error.toStdString();
    const QString fonts = run(QStringLiteral("pdffonts"), {path});
    bool embedded = false;
    // pdffonts lists one font per line. Name and "yes" are looked for on the same line, so the
    // entry of another font cannot satisfy the check.
    for (const QString &line : fonts.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("NanumGothic")) && line.contains(QLatin1String(" yes ")))
            embedded = true;
    EXPECT_TRUE(embedded) << fonts.toStdString();
    // The final "-" sends the text to standard output, where run() collects it, and the encoding
    // option matches the UTF-8 that run() decodes.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // The words are what counts here; the blanks between them are the PDF text test's.
    const QString words = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
    // The expected words are written without blanks because all whitespace was removed from the
    // extracted text: "사과 상자" is looked for as "사과상자".
    for (const char *expected : {"가나상사거래장", "사과상자", "110,000", "-10,000", "1/1"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

} // namespace

namespace {

TEST(PreparedPages, AMemoPaintedInTheColourItStandsOnIsNotInThePdfText)
{
    // A blank cell's stand-in value white on the paper and in its row's shade, a real zero in
    // black, and white words on a dark fill, which show.
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    ReportTemplate tmpl = fromText(wrap(QStringLiteral(R"(
  <band kind="MasterData" name="MasterData1" height="20" dataset="rows">
    <memo name="Item" left="0" top="0" width="150" height="20" text="[rows.ITEM]"/>
    <memo name="Price" left="150" top="0" width="80" height="20" text="[rows.PRICE]" align="right" color="#FFFFFF"/>
    <memo name="Tax" left="230" top="0" width="80" height="20" text="[rows.TAX]" align="right"
          fill="#DBE4FF" color="#DBE4FF"/>
    <memo name="Zero" left="310" top="0" width="80" height="20" text="[rows.ZERO]" format="#,##0" align="right"/>
    <memo name="Note" left="400" top="0" width="150" height="20" text="[rows.NOTE]" fill="#1F3A68" color="#FFFFFF"/>
  </band>)")));
    TableDataset rows({QStringLiteral("ITEM"), QStringLiteral("PRICE"), QStringLiteral("TAX"), QStringLiteral("ZERO"),
                       QStringLiteral("NOTE")},
                      {{QStringLiteral("사과 상자"), 0.0001, 0.00001, 0, QStringLiteral("흰 글자")}});
    const auto report = prepareReport(tmpl, {{QStringLiteral("rows"), &rows}});
    // The prepared report still holds the white value. It is left out only when the PDF is
    // written, so the check on the PDF text below is not passed by a memo that was empty from the
    // start.
    ASSERT_EQ(report->texts(0, QStringLiteral("Price")), QStringList{QStringLiteral("0.0001")});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(writePdf(*report, path));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // Compares the complete list of words, so a leaked "0.0001" or "0.00001" would fail the test
    // just as a missing word would.
    EXPECT_EQ(text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("사과"), QStringLiteral("상자"), QStringLiteral("0"), QStringLiteral("흰"),
                           QStringLiteral("글자")}))
        << text.toStdString();
}

} // namespace
