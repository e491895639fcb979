// The HomeTax upload without its window: the export list and the upload record on the test
// database, the file plan, the marking, the workbooks of both ways read back by xlrd and
// whole export runs with scripted answers.

#include "hometaxfixture.h"

#include "invoices/hometax/exportrun.h"
#include "invoices/hometax/uploadworkbook.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <map>

using namespace kovantu;
using namespace kovantu::invoices;
using namespace kovantu::invoices::hometax;
using namespace kovantu::test;

namespace {

// Finds a field by its name in the kind's own list, since the same name can stand at another index
// for bills than for tax invoices. EXPECT_GE does not end the function, so an unknown name must
// also be kept from being used as an index.
QString field(const UploadRecord &r, const HomeTaxKind &kind, const QString &name)
{
    const int i = int(uploadFieldNames(kind).indexOf(name));
    EXPECT_GE(i, 0) << name.toStdString();
    return i < 0 ? QString() : r.fields.value(i);
}

// The same values the fixture stores as settings. The number keeps its hyphens here, which lets
// the tests see that the record drops them.
Supplier supplier()
{
    return {"220-81-62517", "0001", "코반투상사", "김대표", "서울특별시 중구 세종대로 110", "3층", "도소매", "공구",
            "shop@example.com"};
}

// Turns a zero-based column into its letters. There is no digit for zero, hence the c - 1 in both
// steps: 25 gives Z, 26 gives AA, and 58 gives G from 58 % 26 = 6 and then B from 58 / 26 = 2, so
// BG.
QString letters(int column)
{
    QString s;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

// Column width as Excel shows it for a stored width, with the default font's 7-pixel digits.
double shownWidth(double stored)
{
    // Example: a stored width of 8.71 gives 256 * 8.71 + 18 = 2247.76, which over 256 and times 7
    // is 61.46, so 61 pixels. Taking off 5 pixels of padding leaves 56, shown as 8.00.
    const int pixels = int(std::trunc(((256 * stored + std::trunc(128.0 / 7)) / 256) * 7));
    return std::trunc((pixels - 5) / 7.0 * 100 + 0.5) / 100;
}

// Makes records without the database. Name and teno carry the one-based position, so a cell that
// reads back tells which record landed there: in a first file 상사2 belongs in row 8. Fields not set
// here are empty strings, and the list has the full length of the kind.
std::vector<UploadRecord> numberedRecords(const HomeTaxKind &kind, int count)
{
    std::vector<UploadRecord> out;
    for (int i = 1; i <= count; ++i) {
        UploadRecord r;
        r.fields = QStringList(kind.fieldCount(), QString());
        r.fields[0] = QStringLiteral("01");
        r.fields[12] = QStringLiteral("상사%1").arg(i);
        r.teno = i;
        out.push_back(r);
    }
    return out;
}

// Gives the database tests a suite name of their own; the fixture is taken over unchanged.
class HomeTaxData : public HomeTaxFixture {};

} // namespace

// The limit counts the days between the two dates: 1 January to 2 February is 32 and accepted, to
// 3 February is 33 and refused. A negative distance is not too long.
TEST(HomeTaxRules, ThePeriodMayBeThirtyTwoDaysLong)
{
    struct Case {
        QDate start, end;
        bool refused;
    } cases[] = {
        {{2024, 1, 1}, {2024, 2, 2}, false},
        {{2024, 1, 1}, {2024, 2, 3}, true},
        {{2024, 3, 10}, {2024, 3, 1}, false}, // a start after the end loads an empty list
    };
    for (const Case &c : cases)
        EXPECT_EQ(periodTooLong(c.start, c.end), c.refused) << c.end.toString().toStdString();
}

// Four is the number of item slots on the sheet, so the rule changes between four and five lines.
// The tests take 4, 7 and 0 lines.
TEST(HomeTaxRules, UpToFourLinesFillTheirSlotsAndMoreLinesSummariseTheFirstWithTheDocumentsAmounts)
{
    // Only the first line has a different product, so the summary shows whose name it took.
    const auto lines = [](int n) {
        std::vector<ItemSlot> v;
        for (int i = 0; i < n; ++i)
            v.push_back({QStringLiteral("0%1").arg(i + 1), i == 0 ? QStringLiteral("볼펜") : QStringLiteral("연필"),
                         QStringLiteral("10mm"), 2.0, 500.0, 1000.0, 100.0, QStringLiteral("메모")});
        return v;
    };
    // The document's amounts are passed as 9999 and 999, unlike the line's 1000 and 100, to prove
    // that they are ignored while the lines still fit.
    const auto four = itemSlots(lines(4), 9999, 999);
    EXPECT_EQ(four[3].product, "연필");
    EXPECT_EQ(four[3].gum.toDouble(), 1000);

    // The summary takes the first line's product and the count of the others: seven lines give 볼펜
    // and 6. Day, size and remark also come from the first line.
    const auto seven = itemSlots(lines(7), 70000, 7000);
    EXPECT_EQ(seven[0].product, "볼펜 외6");
    EXPECT_EQ(seven[0].il, "01");
    EXPECT_EQ(seven[0].gukuk, "10mm");
    EXPECT_EQ(seven[0].bigo, "메모");
    EXPECT_EQ(seven[0].gum.toDouble(), 70000); // the document's, not the lines' 7000
    EXPECT_EQ(seven[0].vat.toDouble(), 7000);
    // Quantity and unit price stay null, because the first line's 2 at 500 would contradict the
    // 70000 beside them.
    EXPECT_TRUE(seven[0].su.isNull());
    EXPECT_TRUE(seven[0].dan.isNull());
    for (int s = 1; s < 4; ++s)
        EXPECT_TRUE(seven[s].product.isEmpty() && seven[s].gum.isNull());

    // A document without lines leaves the slots empty; its amounts are not moved into the first
    // slot.
    const auto none = itemSlots({}, 1000, 100);
    EXPECT_TRUE(none[0].product.isEmpty() && none[0].gum.isNull());
}

// The texts have no grouping, exponent or trailing zeros. 0.1 + 0.2 is slightly more than 0.3 as a
// double and must still read 0.3, while 123456789012.25 keeps its 14 digits. A null value gives an
// empty text, which differs from the "0" of a stored zero.
TEST(HomeTaxRules, NumbersBecomePlainDecimalTexts)
{
    const std::pair<double, const char *> cases[] = {
        {150000, "150000"}, {2.5, "2.5"}, {-3000, "-3000"}, {1.5, "1.5"}, {1234567.0, "1234567"}, {0, "0"},
        {0.1 + 0.2, "0.3"}, {123456789012.25, "123456789012.25"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(numberText(value), QString::fromLatin1(text)) << text;
    EXPECT_EQ(numberText(QVariant()), "");
}

// The first number is the ticked ones, the second the whole list, and both are grouped on their
// own.
TEST(HomeTaxRules, TheCountShowsTickedOfAllGroupedByThousands)
{
    EXPECT_EQ(countText(0, 0), "0/0");
    EXPECT_EQ(countText(3, 12), "3/12");
    EXPECT_EQ(countText(1024, 1200), "1,024/1,200");
}

// Checks the cut at its edges: 100 documents still fit one file, and the 101st opens a second file
// that holds it alone.
TEST(HomeTaxRules, AFileHoldsAtMostAHundredDocuments)
{
    struct Case {
        int documents, files, last;
    } cases[] = {{1, 1, 1}, {100, 1, 100}, {101, 2, 1}, {200, 2, 100}, {250, 3, 50}};
    for (const Case &c : cases) {
        const FilePlan p = FilePlan::of(c.documents);
        EXPECT_EQ(p.files, c.files) << c.documents;
        EXPECT_EQ(p.countOf(p.files), c.last) << c.documents;
        // The six is the number of rows above the data, so a full first file ends at row 106 and
        // one of 50 documents would end at row 56.
        EXPECT_EQ(6 + p.countOf(1), c.documents >= 100 ? 106 : 6 + c.documents) << c.documents;
    }
    EXPECT_EQ(planMessage(250, 3),
              "250건의 세금계산서 발급 건이 선택되어 3개의 홈택스 엑셀 업로드 양식이 생성됩니다.");
    // The name is made of the day as two digits each of year, month and day, the kind's word and
    // the file's number: 17 December 2026 with file 3 starts with 261217 and ends with 3.
    EXPECT_EQ(proposedFileName(taxHomeTax(), QDate(2026, 12, 17), 3), "261217홈택스세금계산서3");
    EXPECT_EQ(proposedFileName(billHomeTax(), QDate(2025, 3, 5), 1), "250305홈택스계산서1");
}

// Follows documents from the tables through loadExportList and fillHomeTaxData to the named
// fields. Of five stored documents three belong to the list, and two of those become records.
TEST_F(HomeTaxData, TheListTakesThePeriodsSalesInDateOrderAndTheRecordTheirFields)
{
    // The seven lines add up to 7000 while the document below says 70000, so the exported amount
    // shows which of the two was taken.
    std::vector<StoredLine> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back({i == 0 ? QStringLiteral("볼펜") : QStringLiteral("연필"), 1, 1000, 1000, 100});
    StoredDoc a;
    a.name = QString(40, u'가'); // 80 bytes: R_compname keeps 70
    a.gum = 70000;
    a.vat = 7000;
    a.yc = QStringLiteral("y");
    const int first = addDoc(a, seven);
    // Stored after the first document but dated before it, so a list sorted by key instead of date
    // would fail.
    StoredDoc b;
    b.date = QStringLiteral("2024-03-01");
    b.method = QStringLiteral("S");
    b.doctype = QStringLiteral("03");
    b.moneycheck = std::nullopt;
    b.add2 = QString();
    b.saup = QStringLiteral("9999999999999"); // a foreigner: 13 digits stay whole
    const int second = addDoc(b, {{QStringLiteral("자"), 1.5, 1234567.0, 1851850.5, 185185}});
    // Left out by its gubun although its date lies in the period. The April document below is the
    // opposite case: sales, but one day past the end.
    StoredDoc purchase;
    purchase.gubun = QStringLiteral("매입");
    addDoc(purchase);
    StoredDoc april;
    april.date = QStringLiteral("2024-04-01");
    addDoc(april);
    // Lies on the last day of the period, as the second document lies on the first: both ends
    // count. Its method Q is a value the list has no word for.
    StoredDoc odd;
    odd.date = QStringLiteral("2024-03-31");
    odd.method = QStringLiteral("Q");
    const int third = addDoc(odd);

    std::vector<ExportDoc> docs = loadExportList(db(), taxInvoiceKind(), "2024-03-01", "2024-03-31");
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].no, second);
    EXPECT_EQ(docs[1].no, first);
    EXPECT_EQ(docs[2].no, third);
    // The method decides word and tick together: S shows SmileEDI and starts unticked, N shows X
    // and starts ticked, and the unknown Q shows nothing and is not ticked.
    EXPECT_EQ(docs[0].sent, "SmileEDI");
    EXPECT_FALSE(docs[0].chosen);
    EXPECT_TRUE(docs[1].chosen);
    EXPECT_EQ(docs[1].sent, "X");
    EXPECT_EQ(docs[2].sent, "");
    EXPECT_FALSE(docs[2].chosen);
    // The type 03 has no word in the list, while 01 shows as 일반.
    EXPECT_EQ(docs[0].kind, "");
    EXPECT_EQ(docs[1].kind, "일반");
    EXPECT_EQ(docs[1].items[0].product, "볼펜 외6");

    docs[0].chosen = true; // ticked by hand
    // Only ticked documents become records, and they keep the list's order. The hand-ticked one
    // comes first and the one with method Q drops out.
    const std::vector<UploadRecord> records = fillHomeTaxData(docs, supplier(), taxHomeTax());
    ASSERT_EQ(records.size(), 2u);
    const HomeTaxKind &k = taxHomeTax();
    const UploadRecord &foreign = records[0], &many = records[1];
    EXPECT_EQ(foreign.teno, second);
    EXPECT_EQ(foreign.fields.size(), 59);
    // The type 03 leaves PubType empty. The date loses its hyphens. The address is both parts
    // joined by a space, so the empty second part leaves the space at the end. The default yc of c
    // becomes 02, and the y of the other document becomes 01.
    const std::pair<const char *, QString> expected[] = {
        {"PubType", ""},
        {"pubDate", "20240301"},
        {"S_compnum", "2208162517"},
        {"S_code", "0001"},
        {"S_address", "서울특별시 중구 세종대로 110 3층"},
        {"R_compnum", "9999999999999"},
        {"R_address", "부산광역시 해운대구 "},
        {"Price", "100000"},
        {"Tax", "10000"},
        {"Itemqnt1", "1.5"},
        {"Itemcost1", "1234567"},
        {"Itemprice1", "1851850.5"},
        {"Itemdate2", ""},
        {"P_check", "0"}, // NULL
        {"Businesstype", "02"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(field(foreign, k, name), value) << name;
    // At two bytes for each Korean syllable the 70 bytes hold 35 of the 40. The amounts are the
    // document's 70000 and 7000, and the other slots stay empty, though the lines would have
    // filled them.
    const std::pair<const char *, QString> summarised[] = {
        {"PubType", "01"},          {"pubDate", "20240305"},   {"R_compnum", "1234567890"},
        {"R_compname", QString(35, u'가')},
        {"Itemname1", "볼펜 외6"}, {"Itemqnt1", ""},          {"Itemcost1", ""},
        {"Itemprice1", "70000"},    {"Itemtax1", "7000"},      {"Itemname2", ""},
        {"Businesstype", "01"},
    };
    for (const auto &[name, value] : summarised)
        EXPECT_EQ(field(many, k, name), value) << name;
}

// The layout of a bill is that of a tax invoice without its five tax fields, 59 - 5 = 54, so
// fields after the first gap stand at lower indexes.
TEST_F(HomeTaxData, ABillHasFiftyFourFieldsWithoutVatAndAlwaysPubType05)
{
    StoredDoc d;
    d.gum = 50000;
    // Five lines are one more than the slots, so they are summarised as 쌀 외4. The document is
    // stored with the default type 01, which the record must not pass on.
    std::vector<StoredLine> five(5, StoredLine{QStringLiteral("쌀"), 1, 10000, 10000, 0});
    const int no = addDoc(d, five, true);
    std::vector<ExportDoc> docs = loadExportList(db(), billKind(), "2024-03-01", "2024-03-31");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].kind, "일반");
    const std::vector<UploadRecord> records = fillHomeTaxData(docs, supplier(), billHomeTax());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].teno, no);
    EXPECT_EQ(records[0].fields.size(), 54);
    const QStringList names = uploadFieldNames(billHomeTax());
    for (const char *gone : {"Tax", "Itemtax1", "Itemtax2", "Itemtax3", "Itemtax4"})
        EXPECT_FALSE(names.contains(QLatin1String(gone))) << gone;
    EXPECT_EQ(field(records[0], billHomeTax(), "PubType"), "05");
    EXPECT_EQ(field(records[0], billHomeTax(), "Price"), "50000");
    EXPECT_EQ(field(records[0], billHomeTax(), "Itemname1"), "쌀 외4");
    EXPECT_EQ(field(records[0], billHomeTax(), "Itemprice1"), "50000");

    // A bill stored with "05" shows no kind and is exported with "05" all the same.
    db::execWrite(db(), "update bil set bi_doctype = '05'");
    // The list holds values read earlier, so it has to be loaded again after the update.
    docs = loadExportList(db(), billKind(), "2024-03-01", "2024-03-31");
    EXPECT_EQ(docs[0].kind, "");
    EXPECT_EQ(field(fillHomeTaxData(docs, supplier(), billHomeTax())[0], billHomeTax(), "PubType"), "05");
}

// Covers the mark E from both sides: just the keys passed are changed, and a refusal partway
// leaves no trace.
TEST_F(HomeTaxData, MarkingSetsEOnTheListedDocumentsAloneOrOnNoneWhenItFails)
{
    StoredDoc d;
    // The unlisted document lies between the listed ones, so marking a range of keys instead of
    // the list would show.
    const int a = addDoc(d), b = addDoc(d), c = addDoc(d);
    markExported(db(), taxInvoiceKind(), {QString::number(a), QString::number(c)});
    EXPECT_EQ(methodOf(a), "E");
    EXPECT_EQ(methodOf(b), "N");
    EXPECT_EQ(methodOf(c), "E");

    // Puts the marks back, or a document could still read E from the first half of the test.
    db::execWrite(db(), "update tex set te_method = 'N'");
    // The trigger refuses the update of c alone. The update of a would succeed by itself, so a
    // shows whether the two stand or fall together.
    db::execDirect(db(), QStringLiteral("create exception e_test_refused 'refused'"));
    db::execDirect(db(), QStringLiteral("create trigger t_test_refuse for tex before update as begin"
                                        " if (new.te_no = %1) then exception e_test_refused; end")
                             .arg(c));
    EXPECT_ANY_THROW(markExported(db(), taxInvoiceKind(), {QString::number(a), QString::number(c)}));
    // Still N, so a's mark was undone, or never made, when c was refused.
    EXPECT_EQ(methodOf(a), "N");
    EXPECT_EQ(methodOf(c), "N");
}

namespace {

// Adds readers for the parsed workbook and a folder for the written files. QTemporaryDir removes
// the folder with the fixture object, and each test has its own object, so files do not carry over
// between tests.
class HomeTaxWorkbook : public HomeTaxData {
protected:
    // A missing sheet, cell or key gives an empty object or text and does not fail, so tests check
    // readBack's result or the expected values themselves.
    QJsonObject sheet(const QJsonObject &book, const QString &name) { return book["data"][name].toObject(); }
    QJsonObject cell(const QJsonObject &sheet, const QString &ref) { return sheet["cells"][ref].toObject(); }
    // The way through QVariant turns both text and number into a string. Where the type matters,
    // the tests look at "t" as well.
    QString value(const QJsonObject &sheet, const QString &ref) { return cell(sheet, ref)["v"].toVariant().toString(); }
    QTemporaryDir dir;
};

} // namespace

// Builds a workbook from two records with no template and checks text, cell types, colours,
// borders, fonts, merges and sizes as xlrd reports them.
TEST_F(HomeTaxWorkbook, TheBuiltWorkbookHoldsTheUploadSheetWithItsLooksAndTheDescription)
{
    const HomeTaxKind &k = taxHomeTax();
    // Field indexes are zero-based columns: 1, 10 and 19 come out as B, K and T, and the first
    // record is row 7.
    std::vector<UploadRecord> records = numberedRecords(k, 2);
    records[0].fields[1] = QStringLiteral("20240305");
    records[0].fields[10] = QStringLiteral("1234567890");
    records[0].fields[19] = QStringLiteral("0002");
    const QString path = dir.filePath("b.xls");
    QString error;
    // The last two arguments are the first record and how many to take. The block also contains
    // the head rows, so two records make eight rows.
    ASSERT_TRUE(writeUploadWorkbook(path, k, uploadBlock(k, records, 0, 2), &error)) << error.toStdString();
    const QJsonObject book = readBack(path);
    ASSERT_FALSE(book.isEmpty());
    EXPECT_EQ(book["sheets"].toVariant().toStringList(), QStringList({"엑셀업로드양식", "항목설명"}));
    const QJsonObject up = sheet(book, "엑셀업로드양식");
    EXPECT_EQ(value(up, "A1"), "    엑셀 업로드 양식(전자세금계산서-일반(영세율))");
    EXPECT_EQ(value(up, "A2"), uploadNotes()[0]);
    EXPECT_TRUE(value(up, "A4").contains("\n   외국인인 경우 \"9999999999999\"를 입력하시고, 비고란에  외국인"));
    EXPECT_FALSE(value(up, "A4").contains('\r'));
    const QStringList headers = uploadHeaders(k);
    // The header row is row 6. The loop compares each of the 59 columns, and BH, one past the
    // last, must be empty.
    ASSERT_EQ(headers.size(), 59);
    for (int c = 0; c < 59; ++c)
        EXPECT_EQ(value(up, letters(c) + "6"), headers[c]) << letters(c).toStdString();
    EXPECT_EQ(value(up, "BG6"), "영수(01),\n청구(02)");
    EXPECT_TRUE(value(up, "BH6").isEmpty());
    EXPECT_EQ(up["maxRow"].toInt(), 8);
    // Every data cell is text, leading zeros kept.
    for (int c = 0; c < 59; ++c)
        EXPECT_EQ(cell(up, letters(c) + "7")["t"].toString(), value(up, letters(c) + "7").isEmpty() ? "b" : "s");
    EXPECT_EQ(value(up, "A7"), "01");
    EXPECT_EQ(value(up, "B7"), "20240305");
    EXPECT_EQ(value(up, "K7"), "1234567890");
    EXPECT_EQ(value(up, "T7"), "0002");
    EXPECT_EQ(cell(up, "D7")["fmt"].toString(), "@");

    // The columns that must be filled in. They are orange in the header and in the data rows; the
    // others have a green header and no fill below it.
    const QStringList required = {"A", "B", "C", "E", "F", "K", "M", "N", "T", "U", "W", "AB", "AC", "BG"};
    for (int c = 0; c < 59; ++c) {
        const QString col = letters(c);
        const bool orange = required.contains(col);
        EXPECT_EQ(cell(up, col + "6")["fill"].toString(), orange ? "FFFED0AB" : "FFACF2B9") << col.toStdString();
        for (const char *row : {"7", "8"})
            EXPECT_EQ(cell(up, col + row)["fill"].toString(), orange ? "FFFED0AB" : "") << col.toStdString() << row;
        // The border list starts with the line style, followed by the colour. The header has thin
        // lines and the data rows dashed grey ones.
        EXPECT_EQ(cell(up, col + "6")["border"].toArray()[0].toString(), "thin");
        EXPECT_EQ(cell(up, col + "8")["border"].toVariant().toStringList(), QStringList({"dashed", "FF808080"}));
    }
    EXPECT_EQ(cell(up, "A6")["border"].toVariant().toStringList(), QStringList({"thin", "FF000000"}));
    EXPECT_TRUE(cell(up, "A6")["wrap"].toBool()); // the headers' line feeds break their lines
    EXPECT_TRUE(cell(up, "A4")["wrap"].toBool());
    EXPECT_EQ(cell(up, "A1")["font"].toVariant().toList(), QVariantList({"굴림", 20, true, "FF000000"}));
    EXPECT_EQ(cell(up, "A3")["font"].toVariant().toList(), QVariantList({"굴림", 12, false, "FFFF0000"}));
    // Compares just the name and size of the font, the first two entries.
    EXPECT_EQ(cell(up, "Q7")["font"].toVariant().toList().mid(0, 2), QVariantList({"굴림", 9}));
    for (const char *m : {"A1:G1", "A2:L2", "A3:L3", "A4:L4"})
        EXPECT_TRUE(up["merged"].toVariant().toStringList().contains(QLatin1String(m))) << m;

    // The table gives widths as Excel shows them, while the file stores them with padding, so
    // shownWidth converts before comparing.
    const std::vector<double> widths = uploadColumnWidths(k);
    EXPECT_DOUBLE_EQ(widths.front(), 18.78);
    EXPECT_DOUBLE_EQ(widths.back(), 8.00);
    // A column can only be a whole number of pixels wide. The tolerance is half of a 7-pixel
    // digit's pixel, 0.071, plus 0.005 for the rounding to two decimals.
    for (int c = 0; c < 59; ++c) // each width within half a pixel of the table's
        EXPECT_NEAR(shownWidth(up["widths"][letters(c)].toDouble()), widths[std::size_t(c)], 0.5 / 7 + 0.005)
            << letters(c).toStdString();
    EXPECT_DOUBLE_EQ(shownWidth(up["widths"]["BG"].toDouble()), 8.00);
    const std::pair<const char *, double> heights[] = {{"1", 30}, {"3", 30}, {"4", 60}, {"5", 14.25},
                                                       {"6", 40.25}, {"7", 20}, {"8", 20}};
    for (const auto &[row, h] : heights)
        EXPECT_DOUBLE_EQ(up["heights"][row].toDouble(), h) << row;

    // On the description sheet lengths are real numbers, type "n", unlike the upload sheet where
    // each filled data cell is text.
    const QJsonObject desc = sheet(book, "항목설명");
    EXPECT_EQ(desc["maxRow"].toInt(), 37);
    EXPECT_EQ(cell(desc, "B4")["t"].toString(), "n");
    EXPECT_EQ(cell(desc, "B4")["v"].toDouble(), 8);
    EXPECT_EQ(cell(desc, "B28")["v"].toDouble(), 10.2);
    EXPECT_EQ(value(desc, "B2"), "길이(byte)");
    EXPECT_EQ(value(desc, "A23"), "세액");
    EXPECT_EQ(cell(desc, "A3")["fill"].toString(), "FFFED0AB");
    EXPECT_EQ(cell(desc, "A6")["fill"].toString(), "FFACF2B9");
    EXPECT_EQ(cell(desc, "A2")["fill"].toString(), "");
    EXPECT_TRUE(desc["merged"].toVariant().toStringList().contains("A1:C1"));
    EXPECT_DOUBLE_EQ(desc["heights"]["3"].toDouble(), 30);
}

// Checks what shifts when the tax columns are gone: the remark moves from V to U, the first item
// date from W to V, and the last column from BG to BB.
TEST_F(HomeTaxWorkbook, TheBillsWorkbookHasFiftyFourColumnsAndThirtyFiveDescriptionRows)
{
    const HomeTaxKind &k = billHomeTax();
    const QString path = dir.filePath("bill.xls");
    QString error;
    ASSERT_TRUE(writeUploadWorkbook(path, k, uploadBlock(k, numberedRecords(k, 1), 0, 1), &error));
    const QJsonObject book = readBack(path);
    const QJsonObject up = sheet(book, "엑셀업로드양식");
    EXPECT_EQ(value(up, "A1"), "    엑셀 업로드 양식(전자계산서-일반)");
    const std::pair<const char *, const char *> headers[] = {
        {"A6", "전자(세금)계산서 종류\n(05:일반)"}, {"T6", "공급가액"}, {"U6", "비고"},  {"V6", "일자1\n(2자리, 작성\n년월 제외)"},
        {"AB6", "품목비고1"}, {"AQ6", "일자4\n(2자리, 작성\n년월 제외)"}, {"AW6", "품목비고4"}, {"BA6", "외상미수금"},
        {"BB6", "영수(01),\n청구(02)"}};
    for (const auto &[ref, text] : headers)
        EXPECT_EQ(value(up, ref), QString::fromUtf8(text)) << ref;
    EXPECT_EQ(up["maxColumn"].toInt(), 54);
    // The tax invoice's list without its two tax columns U and AC. The rest after them move left:
    // W to V, AB to AA and BG to BB.
    const QStringList required = {"A", "B", "C", "E", "F", "K", "M", "N", "T", "V", "AA", "BB"};
    for (int c = 0; c < 54; ++c)
        EXPECT_EQ(cell(up, letters(c) + "7")["fill"].toString(), required.contains(letters(c)) ? "FFFED0AB" : "")
            << letters(c).toStdString();
    // Two rows fewer than the 37 of the tax invoice, so the row after the supply amount is already
    // the remark.
    const QJsonObject desc = sheet(book, "항목설명");
    EXPECT_EQ(desc["maxRow"].toInt(), 35);
    EXPECT_EQ(value(desc, "C3"), "일반전자계산서는 '05'를 반드시 입력하여야 합니다.");
    EXPECT_EQ(value(desc, "A23"), "비고");
    EXPECT_EQ(cell(desc, "C35")["border"].toArray()[0].toString(), "thin");
}

// Writes into a copy of the shipped template and compares the result with the template itself,
// cell by cell, for both kinds.
TEST_F(HomeTaxWorkbook, TheTemplateCopyTakesTheBlockIntoItsFirstSheetAndKeepsEverythingElse)
{
    for (const HomeTaxKind *k : {&taxHomeTax(), &billHomeTax()}) {
        // The template is taken from the source tree, so the test checks the very file that is
        // kept there.
        const QString shipped =
            QStringLiteral(KOVANTU_SOURCE_DIR "/resources/") + kTemplateFolder + QLatin1Char('/') + k->templateFile;
        ASSERT_TRUE(QFileInfo::exists(shipped)) << shipped.toStdString();
        // Three records take rows 7 to 9. The third gets a date and a number with a leading zero,
        // which are looked for in row 9.
        std::vector<UploadRecord> records = numberedRecords(*k, 3);
        records[2].fields[1] = QStringLiteral("20240305");
        records[2].fields[10] = QStringLiteral("0123456789");
        const std::vector<QStringList> block = uploadBlock(*k, records, 0, 3);
        const QString path = dir.filePath(k->fileWord + ".xls");
        QString error;
        ASSERT_TRUE(writeFromTemplate(shipped, path, block, &error)) << error.toStdString();

        // Both files go through the same reader, so what it reports for them can be compared
        // directly.
        const QJsonObject before = readBack(shipped), book = readBack(path);
        ASSERT_FALSE(before.isEmpty());
        EXPECT_EQ(book["sheets"].toVariant().toStringList(), QStringList({"엑셀업로드양식", "항목설명"}));
        const QJsonObject up = sheet(book, "엑셀업로드양식");
        EXPECT_EQ(value(up, "A1"), k->title);
        EXPECT_EQ(value(up, "A2"), uploadNotes()[0]); // a line feed alone
        EXPECT_EQ(value(up, "A6"), uploadHeaders(*k)[0]);
        EXPECT_EQ(value(up, "A9"), "01");
        EXPECT_EQ(cell(up, "A9")["t"].toString(), "s");
        EXPECT_EQ(value(up, "B9"), "20240305");
        EXPECT_EQ(value(up, "K9"), "0123456789");
        EXPECT_EQ(value(up, "M8"), "상사2");
        // Row 10 follows the last record and must be empty, so the template brings no sample value
        // there.
        EXPECT_TRUE(value(up, "A10").isEmpty());

        // Every cell keeps the template's look, the block's cells too; the description sheet, the
        // widths, heights and merges stay as they were.
        const QJsonObject was = sheet(before, "엑셀업로드양식");
        const QJsonObject cells = up["cells"].toObject(), wasCells = was["cells"].toObject();
        // The same set of cells before and after: writing neither adds a cell nor drops one that
        // is empty but formatted.
        EXPECT_EQ(cells.keys(), wasCells.keys());
        for (const QString &ref : wasCells.keys()) {
            QJsonObject a = cells[ref].toObject(), b = wasCells[ref].toObject();
            // Takes the row out of the reference by cutting the letters off: AB12 gives 12.
            const int row = ref.mid(ref.indexOf(QRegularExpression("[0-9]"))).toInt();
            // In the rows of the block, 1 to 9 here, value and type may change and are left out.
            // What remains is the look, which must be equal. Below the block the whole cell must
            // be.
            if (row <= int(block.size())) {
                a.remove("v"), b.remove("v"), a.remove("t"), b.remove("t");
            }
            ASSERT_EQ(a, b) << ref.toStdString();
        }
        EXPECT_EQ(cell(up, "A9")["fill"].toString(), "FFFED0AB");
        EXPECT_EQ(cell(up, "D9")["fmt"].toString(), "@");
        // Row 106 is the last one a full file of 100 documents uses, and the template already has
        // its look there.
        EXPECT_EQ(cell(up, "A106")["fill"].toString(), "FFFED0AB");
        // maxRow is compared too: the sheet stays as long as the template's, however few records
        // are written.
        for (const char *part : {"merged", "widths", "heights", "maxRow", "maxColumn"})
            EXPECT_EQ(up[part], was[part]) << part;
        EXPECT_EQ(sheet(book, "항목설명"), sheet(before, "항목설명"));
        EXPECT_TRUE(readsBackWhole(path, block, &error)) << error.toStdString();
    }
}

// A full file of documents each with its own Korean texts: the shared strings run over many
// records, and every cell reads back as written, in both ways, by xlrd and by freexl.
TEST_F(HomeTaxWorkbook, AFullFileOfKoreanTextsAndLeadingZerosReadsBackWhole)
{
    const HomeTaxKind &k = taxHomeTax();
    std::vector<UploadRecord> records = numberedRecords(k, 100);
    qsizetype textBytes = 0;
    for (int i = 0; i < 100; ++i) {
        UploadRecord &r = records[std::size_t(i)];
        // Pads with zeros to ten digits. Read as a number, the value would lose them, so this
        // shows that the cell is text.
        r.fields[10] = QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')); // 0000000042
        r.fields[12] = QStringLiteral("한글상사%1호점").arg(i);
        r.fields[14] = QStringLiteral("서울특별시 중구 세종대로 %1길 한국빌딩 %2층 가나다라마바사아자차카타파하 "
                                      "거너더러머버서어저처커터퍼허고노도로모보소오조초코토포호")
                           .arg(i)
                           .arg(i % 30);
        r.fields[21] = QStringLiteral("0%1").arg(i);
        // Counts two bytes for each UTF-16 unit of the two long fields. The number makes each of
        // these texts different, so none of them can be stored once and shared.
        textBytes += (r.fields[12].size() + r.fields[14].size()) * 2;
    }
    ASSERT_GT(textBytes, 8224); // more than one record of shared strings
    const std::vector<QStringList> block = uploadBlock(k, records, 0, 100);
    const QString shipped = QStringLiteral(KOVANTU_SOURCE_DIR "/resources/") + kTemplateFolder + "/" + k.templateFile;
    // The same block is used for both ways, so a difference between them comes from the writer and
    // not from the data.
    for (ExportWay way : {ExportWay::Build, ExportWay::Template}) {
        const QString path = dir.filePath(way == ExportWay::Build ? "b.xls" : "a.xls");
        QString error;
        ASSERT_TRUE(way == ExportWay::Build ? writeUploadWorkbook(path, k, block, &error)
                                            : writeFromTemplate(shipped, path, block, &error))
            << error.toStdString();
        const QJsonObject up = uploadSheet(path);
        EXPECT_EQ(up["maxRow"].toInt(), 106);
        // Compares 106 rows of 59 cells, head included. ASSERT stops at the first difference, so a
        // shifted sheet does not print thousands of failures.
        for (int r = 0; r < 106; ++r)
            for (int c = 0; c < 59; ++c)
                ASSERT_EQ(value(up, letters(c) + QString::number(r + 1)), block[std::size_t(r)][c])
                    << letters(c).toStdString() << r + 1;
        // Row 49 holds index 42, since the data starts in row 7. V7 is the remark of index 0, a
        // "0" followed by 0.
        EXPECT_EQ(value(up, "K49"), "0000000042");
        EXPECT_EQ(cell(up, "K49")["fmt"].toString(), "@");
        EXPECT_EQ(value(up, "V7"), "00");
        EXPECT_TRUE(readsBackWhole(path, block, &error)) << error.toStdString();
    }
}

namespace {

// Supplies the parts of an export run: stored records, a request, and a marker that writes to the
// database and remembers its calls.
class HomeTaxRun : public HomeTaxWorkbook {
protected:
    // Inserts equal documents in one transaction and returns them as the export would see them.
    // They have the default method N, so the list ticks them and each becomes a record.
    std::vector<UploadRecord> storedRecords(int count)
    {
        StoredDoc d;
        db::withTransaction(db(), [&] {
            for (int i = 0; i < count; ++i)
                addDoc(d);
        });
        return fillHomeTaxData(loadExportList(db(), taxInvoiceKind(), "2024-03-01", "2024-03-31"), supplier(),
                               taxHomeTax());
    }
    int exported() { return db::scalarInt(db(), "select count(*) from tex where te_method = 'E'"); }
    // The day is fixed, so that the proposed names begin with 261217 whenever the test runs. The
    // template path is filled in for both ways.
    ExportRequest request(ExportWay way = ExportWay::Build)
    {
        ExportRequest r;
        r.way = way;
        r.today = QDate(2026, 12, 17);
        r.templatePath = QStringLiteral(KOVANTU_SOURCE_DIR "/resources/") + kTemplateFolder + "/"
                         + taxHomeTax().templateFile;
        return r;
    }
    // The keys are noted before the marking, so a call that throws is counted as well. The
    // function uses the fixture through this and must not outlive it.
    std::function<void(const QStringList &)> marker()
    {
        return [this](const QStringList &keys) {
            marked.push_back(keys);
            markExported(db(), taxInvoiceKind(), keys);
        };
    }
    std::vector<QStringList> marked;
};

} // namespace

// 250 records make files of 100, 100 and 50. Cancelling one skips that file alone: the run goes
// on, and its documents stay unmarked and can be exported later.
TEST_F(HomeTaxRun, CancellingFileTwoOfThreeWritesAndMarksFilesOneAndThreeOnly)
{
    const std::vector<UploadRecord> records = storedRecords(250);
    ASSERT_EQ(records.size(), 250u);
    ScriptedPrompts prompts(dir.path());
    prompts.cancel = {2};
    const ExportOutcome out = runExport(request(), records, prompts, marker());
    EXPECT_EQ(prompts.informed,
              QStringList{"250건의 세금계산서 발급 건이 선택되어 3개의 홈택스 엑셀 업로드 양식이 생성됩니다."});
    EXPECT_TRUE(prompts.warned.isEmpty());
    EXPECT_EQ(prompts.proposedNames,
              QStringList({"261217홈택스세금계산서1", "261217홈택스세금계산서2", "261217홈택스세금계산서3"}));
    EXPECT_EQ(out.saved.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("261217홈택스세금계산서2.xls")));
    // Opening is not offered after a run of several files.
    EXPECT_EQ(prompts.offers, 0);
    // The marker runs once for each saved file with that file's keys, 100 and then 50. The
    // cancelled file causes no call.
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(marked[0].size(), 100);
    EXPECT_EQ(marked[1].size(), 50);
    EXPECT_EQ(exported(), 150);
    // File n holds the documents 100 (n - 1) + 1 onward in record order.
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(methodOf(records[i].teno), i >= 100 && i < 200 ? "N" : "E") << i;
    // Six head rows plus 100 and 50 documents. The second entry of saved is file 3, because the
    // cancelled file leaves no gap in the list.
    EXPECT_EQ(uploadSheet(out.saved[0])["maxRow"].toInt(), 106);
    EXPECT_EQ(uploadSheet(out.saved[1])["maxRow"].toInt(), 56);
}

// Uses records that are not in the database and a marker that does nothing, since only the files
// and the offer matter here.
TEST_F(HomeTaxRun, ASingleFileIsOfferedForOpeningAndTwoFilesAreNot)
{
    for (const auto &[count, files, offers] : {std::tuple{1, 1, 1}, std::tuple{101, 2, 0}}) {
        ScriptedPrompts prompts(dir.path());
        const ExportOutcome out = runExport(request(ExportWay::Template), numberedRecords(taxHomeTax(), count),
                                            prompts, [](const QStringList &) {});
        EXPECT_EQ(out.saved.size(), files);
        EXPECT_EQ(prompts.offers, offers);
        // M7 is the name in the first data row of the last file. With 101 records that file begins
        // with record 101, so in both cases the name ends in the count.
        EXPECT_EQ(uploadSheet(out.saved.last())["cells"].toObject()["M7"].toObject()["v"].toString(),
                  QStringLiteral("상사%1").arg(count));
    }
    // With no records the run tells the user so and ends before it asks for a path.
    ScriptedPrompts none(dir.path());
    runExport(request(), {}, none, marker());
    EXPECT_EQ(none.informed, QStringList{kNothingChosen});
    EXPECT_TRUE(none.proposedNames.isEmpty());
}

// Goes through three points of failure: the marking after a file is saved, a template that is
// missing, and a folder that cannot be written to. Each gives exactly one warning, and the
// documents keep their N.
TEST_F(HomeTaxRun, AFailureNamesWhatFailedMarksNothingOfItsFileAndEndsTheRun)
{
    // 150 records need two files, so a run that went on after a failure would ask for a second
    // name.
    const std::vector<UploadRecord> records = storedRecords(150);
    {
        // The marking of the first file fails: that file is named and the second never asked.
        db::execDirect(db(), QStringLiteral("create exception e_test_refused 'refused'"));
        // Refuses every update of tex, so the marking fails whichever document comes first.
        db::execDirect(db(), QStringLiteral("create trigger t_test_refuse for tex before update as begin"
                                            " exception e_test_refused; end"));
        ScriptedPrompts prompts(dir.path());
        const ExportOutcome out = runExport(request(), records, prompts, marker());
        ASSERT_EQ(prompts.warned.size(), 1);
        // The file is already on disk when the marking fails, so the warning has to say that it
        // was saved. It gives the path in the platform's own notation.
        EXPECT_TRUE(prompts.warned[0].startsWith(QDir::toNativeSeparators(dir.filePath("261217홈택스세금계산서1.xls"))
                                                 + " 파일은 저장되었지만"))
            << prompts.warned[0].toStdString();
        EXPECT_EQ(prompts.proposedNames.size(), 1);
        EXPECT_TRUE(out.stopped);
        EXPECT_EQ(exported(), 0);
        // Without this the later parts would find no marked document simply because the trigger
        // refuses the updates, and the last check would prove nothing.
        db::execDirect(db(), QStringLiteral("drop trigger t_test_refuse"));
    }
    {
        // A missing template is noticed before the first name is proposed, so the user does not
        // choose a path for nothing.
        ExportRequest missing = request(ExportWay::Template);
        missing.templatePath = dir.filePath("없는양식.xls");
        ScriptedPrompts prompts(dir.path());
        runExport(missing, records, prompts, marker());
        ASSERT_EQ(prompts.warned.size(), 1);
        EXPECT_TRUE(prompts.warned[0].contains(QDir::toNativeSeparators(missing.templatePath)));
        EXPECT_TRUE(prompts.proposedNames.isEmpty());
    }
    for (ExportWay way : {ExportWay::Build, ExportWay::Template}) {
        // The folder does not exist. That shows only on writing, so one name is proposed here
        // before the warning, in both ways.
        ScriptedPrompts prompts(dir.filePath("없는폴더"));
        runExport(request(way), records, prompts, marker());
        ASSERT_EQ(prompts.warned.size(), 1);
        EXPECT_TRUE(prompts.warned[0].contains(QDir::toNativeSeparators(dir.filePath("없는폴더"))))
            << prompts.warned[0].toStdString();
        EXPECT_EQ(prompts.proposedNames.size(), 1);
    }
    EXPECT_EQ(exported(), 0);
}

// One unusable character stops the whole run before any path is asked for, and the other two
// documents are held back with it. The warning must let the user find the document and the field.
TEST_F(HomeTaxRun, ADocumentWithACharacterNoWorkbookCarriesIsRefusedByItsSerialAndFieldAndNothingIsWrittenOrMarked)
{
    StoredDoc d;
    std::vector<int> keys;
    db::withTransaction(db(), [&] {
        for (int i = 0; i < 3; ++i)
            keys.push_back(addDoc(d));
    });
    // Gives the middle document its serial: 2403 and 0002 are joined to 24030002. It is not the
    // first, so the check has to look beyond the first record.
    db::execWrite(db(), QStringLiteral("update tex set te_bun1 = '2403', te_bun2 = '0002' where te_no = :n"),
                  {{"n", keys[1]}});
    // Stores the name and loads the list anew on each call, so each case passes through the
    // database like a real document.
    const auto records = [&](const QString &name) {
        db::execWrite(db(), QStringLiteral("update tex set te_name = :name where te_no = :n"),
                      {{"name", name}, {"n", keys[1]}});
        return fillHomeTaxData(loadExportList(db(), taxInvoiceKind(), "2024-03-01", "2024-03-31"), supplier(),
                               taxHomeTax());
    };
    // The whole sentence is compared; the code of the character is filled in at %1 for each case.
    const QString sentence = QStringLiteral("일련번호 24030002 세금계산서의 \"공급받는자 상호\" 항목에 엑셀 파일에 쓸 수 "
                                            "없는 문자(%1)가 들어 있어 홈택스 파일을 만들지 않습니다.");
    // Covers two noncharacters and a control character, spread over both ways of writing.
    const struct {
        ExportWay way;
        QString name;
        const char *code;
    } cases[] = {
        {ExportWay::Build, QStringLiteral("받는\uFFFF상사"), "U+FFFF"},
        {ExportWay::Template, QStringLiteral("받는\uFFFF상사"), "U+FFFF"},
        {ExportWay::Template, QStringLiteral("받는\x01상사"), "U+0001"},
        {ExportWay::Build, QStringLiteral("받는\uFFFE상사"), "U+FFFE"},
    };
    for (const auto &c : cases) {
        ScriptedPrompts prompts(dir.path());
        const ExportOutcome out = runExport(request(c.way), records(c.name), prompts, marker());
        EXPECT_EQ(prompts.warned, QStringList{sentence.arg(QLatin1String(c.code))}) << c.code;
        EXPECT_TRUE(prompts.proposedNames.isEmpty()) << c.code;
        EXPECT_TRUE(out.saved.isEmpty()) << c.code;
        // The folder is empty, so not even a partly written file is left behind.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << c.code;
        EXPECT_EQ(exported(), 0) << c.code;
    }
    // A lone surrogate never reaches the database; a record holding one is refused all the same.
    std::vector<UploadRecord> held = numberedRecords(taxHomeTax(), 2);
    held[1].fields[21] = QStringLiteral("메모") + QChar(0xDC00);
    held[1].serial = QStringLiteral("24030009");
    ScriptedPrompts prompts(dir.path());
    // The marker itself reports a failure, so a call to it cannot go unnoticed.
    runExport(request(), held, prompts, [](const QStringList &) { ADD_FAILURE() << "marked"; });
    ASSERT_EQ(prompts.warned.size(), 1);
    EXPECT_TRUE(prompts.warned[0].startsWith(QStringLiteral("일련번호 24030009 세금계산서의 \"비고\" 항목에")))
        << prompts.warned[0].toStdString();
    EXPECT_TRUE(prompts.warned[0].contains(QStringLiteral("(U+DC00)")));
    // Without a serial the document is named by its date.
    held[1].serial.clear();
    held[1].fields[1] = QStringLiteral("20240305");
    ScriptedPrompts unnumbered(dir.path());
    runExport(request(), held, unnumbered, [](const QStringList &) { ADD_FAILURE() << "marked"; });
    EXPECT_EQ(unnumbered.warned, QStringList{QStringLiteral("일련번호 없는 세금계산서(작성일자 20240305)의 \"비고\" 항목에 "
                                                           "엑셀 파일에 쓸 수 없는 문자(U+DC00)가 들어 있어 홈택스 "
                                                           "파일을 만들지 않습니다.")});

    // Mended, the same documents are written, open in xlrd and are marked.
    for (ExportWay way : {ExportWay::Template, ExportWay::Build}) {
        // A tab is a control character too, but one that a workbook can carry, so it must pass and
        // read back unchanged. M8 is the name of the second document.
        ScriptedPrompts fine(dir.path());
        const ExportOutcome out = runExport(request(way), records(QStringLiteral("받는\t상사")), fine, marker());
        EXPECT_TRUE(fine.warned.isEmpty()) << fine.warned.join('|').toStdString();
        ASSERT_EQ(out.saved.size(), 1);
        EXPECT_EQ(uploadSheet(out.saved[0])["cells"].toObject()["M8"].toObject()["v"].toString(),
                  QStringLiteral("받는\t상사"));
        EXPECT_EQ(exported(), 3);
        // Puts the marks back and removes the file, so that the second way again starts from three
        // unmarked documents and an empty folder.
        db::execWrite(db(), QStringLiteral("update tex set te_method = 'N'"));
        QFile::remove(out.saved[0]);
    }
}

// Tests the check that reads a written file again: it must accept what was written and name the
// first cell that differs from the block it is given.
TEST_F(HomeTaxWorkbook, AWrittenWorkbookReadsBackWholeAndTheFirstCellThatDiffersIsNamed)
{
    const HomeTaxKind &k = taxHomeTax();
    std::vector<UploadRecord> records = numberedRecords(k, 3);
    // A carriage return and line feed inside a text must not be reported as a difference, in
    // either way of writing.
    records[1].fields[21] = QStringLiteral("첫 줄\r\n둘째 줄");
    const std::vector<QStringList> block = uploadBlock(k, records, 0, 3);
    const QString shipped = QStringLiteral(KOVANTU_SOURCE_DIR "/resources/") + kTemplateFolder + "/" + k.templateFile;
    for (ExportWay way : {ExportWay::Build, ExportWay::Template}) {
        const QString path = dir.filePath(way == ExportWay::Build ? "b.xls" : "a.xls");
        QString error;
        ASSERT_TRUE(way == ExportWay::Build ? writeUploadWorkbook(path, k, block, &error)
                                            : writeFromTemplate(shipped, path, block, &error))
            << error.toStdString();
        EXPECT_TRUE(readsBackWhole(path, block, &error)) << error.toStdString();
        std::vector<QStringList> other = block;
        // The indexes are zero-based, so [7][12] is row 8 and column M, the name of the second
        // record.
        other[7][12] = QStringLiteral("딴상사");
        EXPECT_FALSE(readsBackWhole(path, other, &error));
        EXPECT_EQ(error, QStringLiteral("M8 셀이 쓴 대로 읽히지 않습니다."));
        other = block;
        // Adds a tenth row to a block that was written with nine. A text expected where the file
        // has none is a difference as well, here at A10.
        other.push_back(QStringList{QStringLiteral("없는 줄")});
        EXPECT_FALSE(readsBackWhole(path, other, &error));
        EXPECT_EQ(error, QStringLiteral("A10 셀이 쓴 대로 읽히지 않습니다."));
    }
    QString error;
    // A file that cannot be opened counts as not read back, and the reason is put into error.
    EXPECT_FALSE(readsBackWhole(dir.filePath("없는.xls"), block, &error));
    EXPECT_FALSE(error.isEmpty());
}
