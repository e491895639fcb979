// Every kind of page written to PDF keeps its words, blanks included, as text that can be
// searched and copied, with its fonts embedded.

#include "documents/statements/myungse.h"
#include "invoices/paper/invoicepage.h"
#include "platform/report/pages.h"
#include "platform/report/tablereport.h"
#include "platform/report/template.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kovantu;

namespace {

// Returns what the program wrote to standard output. A program that cannot be started, or that
// needs more than 30 seconds, gives an empty string; the exit code is not looked at, so callers
// must check the text.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Used by several of the page kinds. Both mix Hangul, digits and blanks, so a lost blank or a
// changed digit breaks the phrase search.
const QString kAddress = QStringLiteral("부산광역시 해운대구 센텀로 1");
const QString kItem = QStringLiteral("복사용지 A4 80g 500매");

// A page source and what keeps it alive.
struct Document {
    // pages points into what owner holds, so the two must travel together. shared_ptr<void> still
    // deletes the object as its real type, which lets one struct carry four unrelated page
    // classes.
    std::shared_ptr<void> owner;
    const report::PageSource *pages = nullptr;
};

// For objects that are page sources themselves. The pointer is taken before the move, because p is
// empty afterwards.
template <class T> Document own(std::shared_ptr<T> p)
{
    const report::PageSource *pages = p.get();
    return {std::static_pointer_cast<void>(std::move(p)), pages};
}

// Keeps the template, its data and the prepared report in one object. The report is declared last,
// so it is destroyed before the other two.
struct TemplatePage {
    TemplatePage()
        : tmpl(report::ReportTemplate::fromXml(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="test" font="굴림" fontSize="9">
  <page name="Page1" paper="A4" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
  <band kind="ReportTitle" name="ReportTitle1" height="40">
    <memo name="Title" left="0" top="0" width="500" height="30" text="[head.TITLE]" fontSize="14" underline="true"/>
  </band>
  <band kind="MasterData" name="MasterData1" height="40" dataset="head">
    <memo name="Address" left="0" top="0" width="400" height="18" text="[head.ADDRESS]"/>
    <memo name="Wrapped" left="0" top="20" width="120" height="40" text="[head.ITEM]" wrap="true"/>
  </band>
</report>)").toUtf8(), QStringLiteral("시험 양식.fr3"))),
          head(std::map<QString, QVariant>{{QStringLiteral("TITLE"), QStringLiteral("가나 상사 거래장")},
                                           {QStringLiteral("ADDRESS"), kAddress},
                                           {QStringLiteral("ITEM"), kItem}})
    {
        // The key "head" has to match both the band's dataset attribute and the prefix in fields
        // such as [head.TITLE].
        report = report::prepareReport(tmpl, {{QStringLiteral("head"), &head}});
    }
    report::ReportTemplate tmpl;
    report::RecordDataset head;
    std::unique_ptr<report::PreparedReport> report;
};

// Here the owner is the whole TemplatePage while the pages are its report member, so own() does
// not fit.
Document templateReport()
{
    auto page = std::make_shared<TemplatePage>();
    return {page, page->report.get()};
}

Document bandStatement()
{
    statements::BandStatement st;
    st.mode.known = true;
    st.myungse_date = QStringLiteral("2025-12-31");
    st.DealKind = QStringLiteral("A");
    st.business = {QStringLiteral("123-45-67890"), QStringLiteral("코반투 상사"), QStringLiteral("김 대표"),
                   kAddress, QString(), QStringLiteral("도소매"), QStringLiteral("문구")};
    st.receiver = {QStringLiteral("220-81-62517"), QStringLiteral("받는상사"), QStringLiteral("박상무"),
                   QStringLiteral("서울특별시 중구 세종대로 110"), QString(), QStringLiteral("제조"), QStringLiteral("기계")};
    statements::BandPage page;
    statements::BandRow row;
    row.kind = statements::BandRow::Kind::Line;
    row.no = QStringLiteral("1");
    row.text = kItem;
    row.quantity = QStringLiteral("2");
    row.price = QStringLiteral("25,000");
    row.amount = QStringLiteral("50,000");
    row.vat = QStringLiteral("5,000");
    page.rows.push_back(row);
    // Fills the page up to the statement's row count with empty rows. This comes after push_back,
    // so the filled line stays first.
    page.rows.resize(size_t(st.rows));
    page.amountTotal = QStringLiteral("50,000");
    page.vatTotal = QStringLiteral("5,000");
    st.pages.push_back(page);
    // The shared_ptr is spelled out because own() deduces its type from a shared_ptr argument and
    // would not convert another pointer type.
    return own(std::shared_ptr<statements::BandStatementLayout>(statements::makeBandStatement(st)));
}

Document paperInvoice()
{
    invoices::PaperInvoicePrintData d;
    d.supplierNo = QStringLiteral("123-45-67890");
    d.supplierName = QStringLiteral("코반투 상사");
    d.supplierAddr1 = kAddress;
    d.receiverName = QStringLiteral("받는상사");
    d.rows[0] = {QStringLiteral("12"), QStringLiteral("31"), kItem, QStringLiteral("80g 500매"), QStringLiteral("2"),
                 QStringLiteral("25,000"), QStringLiteral("50,000"), QStringLiteral("5,000"), QString()};
    // One row is filled, at index 0.
    d.lastRow = 1;
    return own(std::make_shared<invoices::PaperInvoicePage>(d, invoices::PageSetup{}));
}

Document gridPrint()
{
    std::vector<report::TableColumn> columns = {{QStringLiteral("상호")}, {QStringLiteral("주소")},
                                                {QStringLiteral("품명")}};
    std::vector<report::TableRow> rows(1);
    rows[0].cells = {QStringLiteral("코반투 상사"), kAddress, kItem};
    return own(std::make_shared<report::TableReport>(report::gridPrintFrame(), QStringLiteral("거래처 목록 인쇄"),
                                                     columns, std::vector<report::TableBand>{}, rows));
}

// make is a function, so that a page is built inside its test, after the font has been set, and
// not when the cases are listed.
struct PageKind {
    const char *name;
    std::function<Document()> make;
    QStringList phrases; // as drawn, blanks included
};

class PdfText : public ::testing::TestWithParam<PageKind> {};

// Writes one page kind to PDF and examines the file with the Poppler command line tools, so the
// result is judged by a reader independent of the writer. pdftotext gives the words and pdffonts
// the fonts; both must be installed, or the checks on their output fail.
TEST_P(PdfText, GivesBackTheWordsWithTheirBlanksAndEmbedsTheFonts)
{
    // Set before make(), so that a page relying on the application font finds this one when it is
    // built.
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    const PageKind &kind = GetParam();
    const Document doc = kind.make();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    QString error;
    ASSERT_TRUE(report::writePdf(*doc.pages, path, &error)) << error.toStdString();

    // -raw keeps the text in the order of the content stream, -l 1 stops after the first page, and
    // the final "-" sends the text to standard output, where run() collects it.
    const QString text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                              QStringLiteral("1"), path, QStringLiteral("-")});
    EXPECT_FALSE(text.isEmpty());
    // Tab, line feed, form feed and carriage return are left out of the class, since they are
    // ordinary separators in extracted text. Other characters below a blank would point to glyphs
    // without a proper Unicode mapping.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{0}-\\x{8}\\x{b}\\x{e}-\\x{1f}]"))))
        << "a control character (a page break aside) in the text:\n" << text.toStdString();
    // Phrases are searched with their blanks. For the template report only the start of the item
    // is asked for, because its narrow memo wraps and a line break may fall inside the full text.
    for (const QString &phrase : kind.phrases)
        EXPECT_TRUE(text.contains(phrase)) << phrase.toStdString() << "\n" << text.toStdString();

    // The page as a PDF reader shows it, for a look.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-l"), QStringLiteral("1"),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), path,
                                     test::screenshotPath("pdf_page_").append(QLatin1String(kind.name))});

    const QStringList fonts = run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(fonts.size(), 2) << "no font at all";
    // The first two lines are the column titles and the rule under them, which is also why more
    // than two lines are required above.
    for (const QString &line : fonts.mid(2)) {
        // name, type, encoding, then the emb, sub and uni columns.
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 6) << line.toStdString();
        // Counted from the end, because the type can be several words. A line ends in emb, sub,
        // uni and the two numbers of the object ID: in "F CID TrueType Identity-H yes yes yes 12
        // 0" there are 9 parts, and 9 - 5 = 4 is the first "yes", emb.
        EXPECT_EQ(columns.at(columns.size() - 5), QStringLiteral("yes")) << "not embedded: " << line.toStdString();
    }
}

// The name becomes part of the test's name, where googletest accepts only letters, digits and
// underscores, and also part of the picture's file name, so it must be unique.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PdfText,
    ::testing::Values(
        PageKind{"TemplateReport", templateReport, {QStringLiteral("가나 상사 거래장"), kAddress, QStringLiteral("복사용지 A4")}},
        PageKind{"BandStatement", bandStatement, {QStringLiteral("코반투 상사"), kAddress, kItem}},
        PageKind{"PaperInvoice", paperInvoice, {QStringLiteral("코반투 상사"), kAddress, QStringLiteral("80g 500매")}},
        PageKind{"GridPrint", gridPrint, {QStringLiteral("거래처 목록 인쇄"), QStringLiteral("코반투 상사"), kAddress, kItem}}),
    [](const ::testing::TestParamInfo<PageKind> &info) { return std::string(info.param.name); });

} // namespace
