/*
 * Checks the .xlsx writer and the workbook reader from both ends. What the writer makes is read
 * back through the reader and also straight from the XML in the zip, while hand-made packages give
 * the reader forms, damage and sizes of the test's choosing. The helpers stack: writeZip packs the
 * given parts, writeStyledWorkbook and sheetWorkbook add the fixed parts around it, and
 * writeRawZip lays out the archive itself where headers must disagree with the data. The tests
 * share no state; those that need files keep them in a temporary directory of their own.
 */
#include "platform/xlsx/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include "support/xlsbuilder.h"
#include "support/zipentry.h"

#include <zip.h>
#include <zlib.h>

#include <sys/resource.h>

#include <map>

using namespace kovantu::xlsx;

namespace {

using kovantu::test::zipEntry;

// Returns void because the ASSERT macros leave the function with a plain return. A failure inside
// therefore ends this helper but not the test that called it; the test goes on to its own open().
void writeZip(const QString &path, const std::map<std::string, QByteArray> &entries)
{
    int code = 0;
    // Truncating matters because several tests write the same path again and again in a loop;
    // without it, parts of the previous archive would remain beside the new ones.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    for (const auto &[name, data] : entries) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it when the archive
        // is closed, so the entries must live until zip_close() returns, as the referenced map
        // does.
        zip_source_t *src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        ASSERT_NE(src, nullptr);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    // The archive is really written here, so this is also where a full disk or an unwritable path
    // shows.
    ASSERT_EQ(zip_close(z), 0);
}

// A zip archive written byte by byte, so that an entry may declare another size than the one it
// inflates to, as a crafted file does.
struct RawEntry {
    std::string name;
    QByteArray data;     // stored as is, or raw deflate data
    // Chooses between method 8 (deflate) and 0 (stored) in both headers; it does not compress
    // anything itself.
    bool deflated = false;
    // The checksum of the inflated bytes, as zip defines it, not of the deflated ones.
    quint32 crc = 0;
    // What the headers claim the entry inflates to. It is written as given, whereas the compressed
    // size is taken from the data.
    quint32 declaredSize = 0;
};

RawEntry storedEntry(const std::string &name, const QByteArray &data)
{
    // Stored bytes are their own inflated form, so checksum and size over the data are both true
    // and the entry is an honest one.
    return {name, data, false,
            quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()))),
            quint32(data.size())};
}

// Writes the three parts of a zip in order: a local header with name and data for each entry, the
// central directory, and the end record that points to the directory. Sizes and offsets are
// 32-bit, without the zip64 extension.
void writeRawZip(const QString &path, const std::vector<RawEntry> &entries)
{
    // Zip fields are little-endian whatever the host is, so the bytes are put out low one first:
    // the signature 0x04034b50 becomes 50 4B 03 04, the familiar "PK" start.
    auto u16 = [](QByteArray &b, quint32 v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto u32 = [&](QByteArray &b, quint32 v) {
        u16(b, v & 0xffff);
        u16(b, v >> 16);
    };
    // The directory grows alongside the file, since each of its records needs the offset of a
    // local header, but it may be appended only after the last entry.
    QByteArray file, directory;
    for (const RawEntry &e : entries) {
        // Taken before the header is appended, because the directory must point at the header's
        // first byte and not at the data.
        const quint32 offset = quint32(file.size());
        const quint32 method = e.deflated ? 8 : 0;
        u32(file, 0x04034b50);
        u16(file, 20);
        u16(file, 0);
        u16(file, method);
        u16(file, 0);
        u16(file, 0x21); // 1980-01-01
        u32(file, e.crc);
        u32(file, quint32(e.data.size()));
        // The claimed size goes here and into the directory record alike. A reader thus sees the
        // same claim whichever of the two headers it consults.
        u32(file, e.declaredSize);
        u16(file, quint32(e.name.size()));
        u16(file, 0);
        file.append(e.name.data(), qsizetype(e.name.size()));
        file.append(e.data);

        u32(directory, 0x02014b50);
        u16(directory, 20);
        u16(directory, 20);
        u16(directory, 0);
        u16(directory, method);
        u16(directory, 0);
        u16(directory, 0x21);
        u32(directory, e.crc);
        u32(directory, quint32(e.data.size()));
        u32(directory, e.declaredSize);
        u16(directory, quint32(e.name.size()));
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        u32(directory, 0);
        u32(directory, offset);
        directory.append(e.name.data(), qsizetype(e.name.size()));
    }
    // Has to be read before the directory is appended; afterwards it would be the directory's end.
    const quint32 directoryOffset = quint32(file.size());
    file.append(directory);
    u32(file, 0x06054b50);
    u16(file, 0);
    u16(file, 0);
    // The count is given twice, for this disk and for the whole archive; with a single disk the
    // two agree.
    u16(file, quint32(entries.size()));
    u16(file, quint32(entries.size()));
    u32(file, quint32(directory.size()));
    u32(file, directoryOffset);
    u16(file, 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(file), file.size());
}

// `mebibytes` MiB of zero bytes as raw deflate data of about a kilobyte per MiB. After a full
// flush the compressor starts afresh, so one compressed MiB stands for every further one and the
// bomb is made in milliseconds.
RawEntry zeroBomb(const std::string &name, int mebibytes, quint32 declaredSize)
{
    // One MiB is the unit: it is compressed twice in all, however large the bomb, and the result
    // is repeated.
    const QByteArray zeros(1 << 20, '\0');
    z_stream s{};
    // Negative window bits give raw deflate data without the zlib header and trailer, the form a
    // zip entry holds. The check is an EXPECT because a function returning a value cannot use
    // ASSERT.
    EXPECT_EQ(deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // Runs one input through the shared stream and returns what came out. A completely filled
    // buffer may mean that more output is waiting, so the loop goes on until some room is left
    // over; stopping earlier would cut the flush short.
    auto deflated = [&](const QByteArray &in, int flush) {
        QByteArray out;
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        s.avail_in = uInt(in.size());
        char buf[65536];
        do {
            s.next_out = reinterpret_cast<Bytef *>(buf);
            s.avail_out = sizeof buf;
            deflate(&s, flush);
            out.append(buf, qsizetype(sizeof buf - s.avail_out));
        } while (s.avail_out == 0);
        return out;
    };
    const QByteArray first = deflated(zeros, Z_FULL_FLUSH);
    const QByteArray next = deflated(zeros, Z_FULL_FLUSH);
    // The whole shortcut rests on this equality: the second MiB must compress to the same bytes as
    // the first, with no reference back into it, or the copies appended below would not inflate to
    // zeros.
    EXPECT_EQ(first, next) << "a full flush no longer starts the compressor afresh";
    RawEntry e{name, first, true, 0, declaredSize};
    // Starts at 1 because the entry already holds the first MiB. For 300 MiB the block is appended
    // 299 times.
    for (int i = 1; i < mebibytes; ++i)
        e.data.append(next);
    // The finishing call adds the final block; without it the deflate data would have no end.
    e.data.append(deflated(QByteArray(), Z_FINISH));
    deflateEnd(&s);
    const uLong one = crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
    uLong crc = 0;
    // crc32_combine yields the checksum of two joined pieces from their checksums and the length
    // of the second. Starting from 0, the checksum of nothing, 300 steps give that of 300 MiB
    // without passing over those bytes.
    for (int i = 0; i < mebibytes; ++i)
        crc = crc32_combine(crc, one, zeros.size());
    e.crc = quint32(crc);
    return e;
}

// What the sheet XML says of each cell: its type attribute and whether it holds a formula.
struct RawCell {
    QString type;
    bool formula = false;
};

// Collects the cells with Qt's XML parser, so a mistake shared by the program's writer and reader
// still shows. Cells are keyed by their "r" attribute.
std::map<QString, RawCell> rawCells(const QByteArray &sheetXml)
{
    std::map<QString, RawCell> cells;
    QXmlStreamReader xml(sheetXml);
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            current = xml.attributes().value(QLatin1String("r")).toString();
            // Assigning through operator[] also creates the entry, so a cell without a "t"
            // attribute is present with an empty type and can be told from a cell that is not in
            // the sheet.
            cells[current].type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.isStartElement() && xml.name() == u"f") {
            // A formula element is nested in its cell, so the cell started last is the one it
            // belongs to.
            cells[current].formula = true;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return cells;
}

// Gives -1 when the element is missing, which keeps that apart from a count of 0. The pattern
// expects "count" to be the first attribute.
int xmlCount(const QByteArray &xml, const char *element)
{
    const QRegularExpression re(QStringLiteral("<%1 count=\"(\\d+)\"").arg(QLatin1String(element)));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(xml));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST(Xlsx, CellNames)
{
    // The cases sit where the letters gain a digit. The system has no zero: after Z (25) comes AA
    // (26), and ZZ is 26 + 26 * 26 - 1 = 701, so 702 starts AAA. XFD1048576 is the last cell of
    // Excel's grid.
    const struct {
        int row, column;
        const char *name;
    } cases[] = {{0, 0, "A1"}, {6, 1, "B7"}, {0, 25, "Z1"}, {0, 26, "AA1"},
                 {11, 27, "AB12"}, {0, 701, "ZZ1"}, {0, 702, "AAA1"}, {1048575, 16383, "XFD1048576"}};
    for (const auto &c : cases)
        EXPECT_EQ(cellName(c.row, c.column), QString::fromLatin1(c.name)) << c.name;
}

// Reads the written file three ways: through WorkbookReader for kinds and values, from the sheet
// XML for types, merge and widths, and from the styles part for the number of styles and their
// formats.
TEST(Xlsx, TextStaysTextAndNumbersStayNumbers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("목록.xlsx"));

    CellFormat header;
    header.bold = true;
    header.background = QColor(0xDD, 0xEB, 0xF7);
    header.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    header.border = true;
    // The decimals choose the number format: 2 becomes "#,##0.00" and 0 becomes "#,##0", as the
    // styles part shows at the end.
    CellFormat money;
    money.decimals = 2;
    CellFormat count;
    count.decimals = 0;
    count.foreground = Qt::black;

    {
        WorkbookWriter w(path);
        w.addSheet(QStringLiteral("거래처 관리"));
        w.setColumnWidth(0, 20);
        w.setColumnWidth(1, 14.5);
        w.writeText(0, 0, QStringLiteral("000123"));
        w.writeText(0, 1, QStringLiteral("123-45-67890"));
        w.writeText(0, 2, QStringLiteral("=SUM(A1)"));
        w.writeText(0, 3, QStringLiteral("(주)코반투 상사"), header);
        w.writeNumber(1, 0, 1234567.891, money);
        // The sum is 0.30000000000000004 as a double. The cell's text is expected as the short
        // "0.3", while its number keeps the value that was written.
        w.writeNumber(1, 1, 0.1 + 0.2);
        w.writeNumber(1, 2, -42, count);
        w.writeBlank(1, 3, header); // formatted but empty
        // write() goes by the type held in the variant: the string "0012" stays text with its
        // zeros, the int becomes a number, a null leaves the cell empty and a bool becomes a
        // Boolean cell.
        w.write(2, 0, QVariant(QStringLiteral("0012")));
        w.write(2, 1, QVariant(7));
        w.write(2, 2, QVariant(QMetaType::fromType<int>())); // a database NULL
        w.write(2, 3, QVariant(true));
        w.merge(3, 0, 3, 2, QStringLiteral("합계"), header);
        // Many cells in three distinct looks (with the header): exactly those styles and no more.
        for (int r = 4; r < 504; ++r) {
            w.writeNumber(r, 0, r * 1.5, money);
            w.writeNumber(r, 1, r, count);
            w.writeText(r, 2, QStringLiteral("행 %1").arg(r), header);
        }
        QString error;
        ASSERT_TRUE(w.close(&error)) << error.toStdString();
    }

    WorkbookReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    EXPECT_EQ(reader.sheetNames(), QStringList{QStringLiteral("거래처 관리")});
    // The loop's last row has index 503, hence 504 rows. The four columns come from column D,
    // which is used in the first rows.
    EXPECT_EQ(reader.rowCount(), 504);
    EXPECT_EQ(reader.columnCount(), 4);

    // Number cells also carry a text, in plain digits without the grouping of their format:
    // 1234567.891 and not 1,234,567.89. The last line asks for a row past the end, which reads as
    // an empty cell.
    const struct {
        int row, column;
        Cell::Kind kind;
        const char *text;
        double number;
    } expected[] = {
        {0, 0, Cell::Text, "000123", 0},
        {0, 1, Cell::Text, "123-45-67890", 0},
        {0, 2, Cell::Text, "=SUM(A1)", 0},
        {0, 3, Cell::Text, "(주)코반투 상사", 0},
        {1, 0, Cell::Number, "1234567.891", 1234567.891},
        {1, 1, Cell::Number, "0.3", 0.1 + 0.2},
        {1, 2, Cell::Number, "-42", -42},
        {1, 3, Cell::Empty, "", 0},
        {2, 0, Cell::Text, "0012", 0},
        {2, 1, Cell::Number, "7", 7},
        {2, 2, Cell::Empty, "", 0},
        {2, 3, Cell::Boolean, "TRUE", 1},
        {3, 0, Cell::Text, "합계", 0},
        {3, 1, Cell::Empty, "", 0},
        {503, 2, Cell::Text, "행 503", 0},
        {504, 0, Cell::Empty, "", 0},
    };
    for (const auto &e : expected) {
        const Cell c = reader.cell(e.row, e.column);
        const std::string where = cellName(e.row, e.column).toStdString();
        EXPECT_EQ(c.kind, e.kind) << where;
        EXPECT_EQ(c.text, QString::fromUtf8(e.text)) << where;
        EXPECT_DOUBLE_EQ(c.number, e.number) << where;
    }

    // The sheet XML itself, read without the reader.
    const QByteArray sheetXml = zipEntry(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheetXml.isEmpty());
    const std::map<QString, RawCell> raw = rawCells(sheetXml);
    // These names are the text cells written above; A3 is the string variant "0012" and A4 the
    // head of the merge. Either string form is accepted, shared or inline, as both keep Excel from
    // taking the content for a number or a formula.
    for (const char *ref : {"A1", "B1", "C1", "D1", "A3", "A4"}) {
        ASSERT_TRUE(raw.count(QLatin1String(ref))) << ref;
        const RawCell &c = raw.at(QLatin1String(ref));
        EXPECT_TRUE(c.type == u"s" || c.type == u"inlineStr") << ref << " t=" << c.type.toStdString();
        EXPECT_FALSE(c.formula) << ref;
    }
    // A cell without a type is numeric by default in this format, so a missing attribute and "n"
    // mean the same.
    for (const char *ref : {"A2", "B2", "C2", "B3"}) {
        ASSERT_TRUE(raw.count(QLatin1String(ref))) << ref;
        EXPECT_TRUE(raw.at(QLatin1String(ref)).type.isEmpty() || raw.at(QLatin1String(ref)).type == u"n") << ref;
    }
    EXPECT_TRUE(sheetXml.contains("<mergeCell ref=\"A4:C4\"/>"));
    // Excel stores a width with a little padding for the cell margins.
    for (const auto &[column, characters] : {std::pair{1, 20.0}, std::pair{2, 14.5}}) {
        const QRegularExpression re(QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"([0-9.]+)\"").arg(column));
        const QRegularExpressionMatch m = re.match(QString::fromUtf8(sheetXml));
        ASSERT_TRUE(m.hasMatch()) << column;
        EXPECT_GE(m.captured(1).toDouble(), characters) << column;
        EXPECT_LT(m.captured(1).toDouble(), characters + 1) << column;
    }

    // One style per distinct look: the default, header, money and count.
    const QByteArray styles = zipEntry(path, "xl/styles.xml");
    // The default look always counts as one style, so 1500 further cells in the loop add none:
    // header, money and count are the other three.
    EXPECT_EQ(xmlCount(styles, "cellXfs"), 4);
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00\""));
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0\""));
}

TEST(Xlsx, ReadsRichSharedStringsSkippedRowsAndPrefixedXml)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hand.xlsx"));

    // The first sheet lives in "worksheets/data.xml"; sheet1.xml is the second sheet and must
    // not be read. The data sheet uses an "x:" namespace prefix as some producers do.
    writeZip(path, {
        {"[Content_Types].xml", R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"_rels/.rels", R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)"},
        {"xl/workbook.xml", R"(<?xml version="1.0"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
  <sheets>
    <sheet name="거래처" sheetId="2" r:id="rId7"/>
    <sheet name="Other" sheetId="1" r:id="rId1"/>
  </sheets>
</workbook>)"},
        {"xl/_rels/workbook.xml.rels", R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
  <Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/data.xml"/>
  <Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>
</Relationships>)"},
        {"xl/strings.xml", R"(<?xml version="1.0"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">
  <si><t>코드</t></si>
  <si><r><rPr><b/></rPr><t>굵은</t></r><r><t xml:space="preserve"> </t></r><r><rPr><i/></rPr><t>글씨</t></r></si>
  <si><t>첫줄_x000A_둘째줄</t><rPh sb="0" eb="1"><t>ふりがな</t></rPh></si>
</sst>)"},
        {"xl/worksheets/sheet1.xml", R"(<?xml version="1.0"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
  <row r="1"><c r="A1"><v>999</v></c></row>
</sheetData></worksheet>)"},
        {"xl/worksheets/data.xml", R"(<?xml version="1.0"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>
  <x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="C1"><x:v>1.25E3</x:v></x:c></x:row>
  <x:row r="4">
    <x:c r="B4" t="s"><x:v>1</x:v></x:c>
    <x:c r="AB4" t="inlineStr"><x:is><x:r><x:t>인라인</x:t></x:r><x:r><x:t>문자</x:t></x:r></x:is></x:c>
  </x:row>
  <x:row><x:c t="b"><x:v>0</x:v></x:c><x:c t="str"><x:f>A1&amp;"!"</x:f><x:v>코드!</x:v></x:c><x:c s="3"/><x:c t="s"><x:v>2</x:v></x:c></x:row>
  <x:row r="9"><x:c r="E9" s="1"/></x:row>
</x:sheetData></x:worksheet>)"},
    });

    // What is read here exercises several fallbacks at once: a sheet found by its relationship id
    // and absolute target, shared strings under another file name, and cells without a reference.
    WorkbookReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    // The names come in the order of workbook.xml, not by sheetId or relationship id. The first
    // one listed is the sheet whose cells are read, so the 999 in the other sheet must not appear.
    EXPECT_EQ(reader.sheetNames(), (QStringList{QStringLiteral("거래처"), QStringLiteral("Other")}));
    // Row 9 holds only a styled empty cell: the used range ends with row 5.
    EXPECT_EQ(reader.rowCount(), 5);
    EXPECT_EQ(reader.columnCount(), 28); // AB

    // The row without a number follows row 4 and so is index 4, and its cells without references
    // take columns A to D in turn. The styled empty one still uses up C, which puts the shared
    // string in D. Rich text runs are joined, the phonetic reading is left out, and 1.25E3 reads
    // as "1250".
    const struct {
        int row, column;
        Cell::Kind kind;
        const char *text;
        double number;
    } expected[] = {
        {0, 0, Cell::Text, "코드", 0},
        {0, 1, Cell::Empty, "", 0},
        {0, 2, Cell::Number, "1250", 1250},
        {1, 0, Cell::Empty, "", 0},
        {2, 27, Cell::Empty, "", 0},
        {3, 0, Cell::Empty, "", 0},
        {3, 1, Cell::Text, "굵은 글씨", 0},
        {3, 27, Cell::Text, "인라인문자", 0},
        {4, 0, Cell::Boolean, "FALSE", 0},
        {4, 1, Cell::Text, "코드!", 0},
        {4, 2, Cell::Empty, "", 0},
        {4, 3, Cell::Text, "첫줄\n둘째줄", 0},
        {8, 4, Cell::Empty, "", 0},
    };
    for (const auto &e : expected) {
        const Cell c = reader.cell(e.row, e.column);
        const std::string where = cellName(e.row, e.column).toStdString();
        EXPECT_EQ(c.kind, e.kind) << where;
        EXPECT_EQ(c.text, QString::fromUtf8(e.text)) << where;
        EXPECT_DOUBLE_EQ(c.number, e.number) << where;
    }
}

TEST(Xlsx, ReaderRefusesWhatIsNoWorkbook)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("없는파일.xlsx"));
    const QString text = dir.filePath(QStringLiteral("text.xlsx"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("code,name\n000123,Kim\n");
    }
    const QString emptyZip = dir.filePath(QStringLiteral("other.zip"));
    // A sound zip with no workbook in it, so that the archive opening well is not enough to be
    // accepted.
    writeZip(emptyZip, {{"readme.txt", "not a workbook"}});
    const QString badIndex = dir.filePath(QStringLiteral("badindex.xlsx"));
    // The only shared string has index 0, but the cell asks for number 5. The message has to name
    // the cell, B1, so that the user can find it. The package has no relationships, which leaves
    // the usual part names to be found by themselves.
    writeZip(badIndex, {
        {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)"},
        {"xl/sharedStrings.xml", R"(<sst><si><t>a</t></si></sst>)"},
        {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData><row r="1"><c r="B1" t="s"><v>5</v></c></row></sheetData></worksheet>)"},
    });
    const QString badXml = dir.filePath(QStringLiteral("badxml.xlsx"));
    // The cell is never closed, so its value is already complete when the damage shows up; even so
    // no row may remain.
    writeZip(badXml, {
        {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)"},
        {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></sheetData>)"},
    });

    const struct {
        QString path;
        const char *says; // a word of the message that tells the user what is wrong
    } cases[] = {
        {missing, "없습니다"},
        {text, "아닙니다"},
        {emptyZip, "아닙니다"},
        {badIndex, "B1"},
        {badXml, "손상"},
    };

    // One reader serves the good file and the failing ones in turn, which is what makes leftovers
    // of an earlier open() visible.
    WorkbookReader reader;
    QString error;
    // A good open first, so a failed one must also clear what was read before.
    writeZip(dir.filePath(QStringLiteral("good.xlsx")), {
        {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)"},
        {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)"},
    });
    ASSERT_TRUE(reader.open(dir.filePath(QStringLiteral("good.xlsx")), &error)) << error.toStdString();
    ASSERT_EQ(reader.rowCount(), 1);

    for (const auto &c : cases) {
        // Cleared for each case, so the word looked for must come from this refusal and not from
        // the one before.
        error.clear();
        EXPECT_FALSE(reader.open(c.path, &error)) << c.path.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << c.path.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(reader.rowCount(), 0);
        EXPECT_TRUE(reader.sheetNames().isEmpty());
    }
}

// A small file whose sheet inflates past the limit is refused with the limit named, whether its
// header says so (nothing is inflated) or understates the size (inflating stops at the limit).
TEST(Xlsx, APartInflatingPastTheLimitRefusesTheWorkbook)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const RawEntry book = storedEntry(
        "xl/workbook.xml", R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)");
    const RawEntry sheet = storedEntry(
        "xl/worksheets/sheet1.xml",
        R"(<worksheet><sheetData><row r="1"><c r="A1"><v>7</v></c></row></sheetData></worksheet>)");
    const QString bomb = dir.filePath(QStringLiteral("bomb.xlsx"));
    const QString lying = dir.filePath(QStringLiteral("lying.xlsx"));
    const QString fine = dir.filePath(QStringLiteral("fine.xlsx"));
    // This header is truthful: 300 MiB against the reader's limit of 256 MiB. It can be refused
    // before inflating.
    writeRawZip(bomb, {book, zeroBomb("xl/worksheets/sheet1.xml", 300, 300u << 20)});
    // Here 3 MiB claim to be 1000 bytes. The claim passes a limit of 1 MiB, so the size has to be
    // watched again while inflating.
    writeRawZip(lying, {book, zeroBomb("xl/worksheets/sheet1.xml", 3, 1000)});
    writeRawZip(fine, {book, sheet});
    EXPECT_LT(QFileInfo(bomb).size(), 1 << 20) << "the bomb is a small file";

    const struct {
        const char *name;
        QString path;
        qint64 limit;
        const char *says; // empty: the workbook is read
    } cases[] = {
        {"the header tells the size", bomb, kMaxWorkbookPartBytes, "256MB"},
        {"the header understates it", lying, 1 << 20, "1MB"},
        {"a workbook under the limit", fine, 1 << 20, ""},
    };
    EXPECT_EQ(kMaxWorkbookPartBytes, qint64(256) << 20);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is a constructor argument, which lets the small cases run against 1 MiB; the
        // first case uses the default constant itself.
        WorkbookReader reader(c.limit);
        QString error;
        const bool read = reader.open(c.path, &error);
        // An empty string marks the case that has to succeed. It shows that the lowered limit does
        // not turn away an ordinary workbook.
        if (!*c.says) {
            ASSERT_TRUE(read) << error.toStdString();
            EXPECT_EQ(reader.cell(0, 0).number, 7.0);
            continue;
        }
        EXPECT_FALSE(read);
        // The number in the message is the limit in force and not the size of the part, so the
        // same sentence carries 256MB or 1MB.
        EXPECT_EQ(error, QStringLiteral("통합문서의 xl/worksheets/sheet1.xml은(는) 압축을 풀면 %1보다 커서 읽을 수 "
                                        "없습니다.")
                             .arg(QLatin1String(c.says)));
        EXPECT_EQ(reader.rowCount(), 0);
    }
}

TEST(Xlsx, WriterReportsWhatItCouldNotWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const QString folder = dir.filePath(QStringLiteral("없는폴더"));
    const QString path = folder + QStringLiteral("/list.xlsx");
    {
        WorkbookWriter w(path);
        w.writeText(0, 0, QStringLiteral("000123"));
        QString error;
        // The missing folder is not reported by the write calls; close() tells of it and names the
        // folder in the platform's spelling.
        EXPECT_FALSE(w.close(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("폴더가 없습니다"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(folder))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
    {
        // Overlapping merges would make a file Excel refuses; a cell beyond Excel's grid is lost.
        // Both are reported, and what could be written is still written.
        const QString out = dir.filePath(QStringLiteral("partial.xlsx"));
        WorkbookWriter w(out);
        // A1:C1 and the next range, C1:D2, share the cell C1. The second merge is the one dropped,
        // and the message names the first.
        w.merge(0, 0, 0, 2, QStringLiteral("머리"));
        w.merge(0, 2, 1, 3, QStringLiteral("겹침"));
        // Columns end at index 16383 (XFD), so this is the first one outside.
        w.writeText(0, 16384, QStringLiteral("너무 멀리"));
        w.writeText(5, 0, QStringLiteral("남는 값"));
        QString error;
        // False does not mean that there is no file here: the rest is saved and can be opened
        // below. The .xls writer differs, as it leaves no file after such errors.
        EXPECT_FALSE(w.close(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("A1:C1"))) << error.toStdString();
        WorkbookReader reader;
        ASSERT_TRUE(reader.open(out, &error)) << error.toStdString();
        EXPECT_EQ(reader.cell(5, 0).text, QStringLiteral("남는 값"));
        // D1 lay in the dropped merge alone, so nothing of it may have been written.
        EXPECT_EQ(reader.cell(0, 3).kind, Cell::Empty);
        // The space after the name is needed: without it the enclosing "mergeCells" element would
        // be counted too.
        EXPECT_EQ(zipEntry(out, "xl/worksheets/sheet1.xml").count("<mergeCell "), 1);
    }
    {
        // Dropped without close(): nothing is written.
        const QString out = dir.filePath(QStringLiteral("dropped.xlsx"));
        {
            // The inner block runs the destructor, which must not save by itself; a file comes
            // into being through close() alone.
            WorkbookWriter w(out);
            w.writeText(0, 0, QStringLiteral("x"));
        }
        EXPECT_FALSE(QFile::exists(out));
    }
}

} // namespace

namespace {

// A one-sheet workbook whose number cells carry the cell styles given: style i shows format
// `formats[i]` (a built-in id, or 164 and on for `codes`).
void writeStyledWorkbook(const QString &path, const std::vector<std::pair<int, double>> &cells,
                         const std::vector<int> &formats, const QStringList &codes, bool date1904)
{
    QByteArray numFmts;
    // Ids from 164 on are free for custom formats, so codes[0] gets 164, codes[1] gets 165 and so
    // on. Format codes contain quotation marks and sit inside an attribute, so they are escaped
    // before being put in.
    for (int i = 0; i < codes.size(); ++i)
        numFmts += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>")
                       .arg(164 + i)
                       .arg(codes[i].toHtmlEscaped())
                       .toUtf8();
    QByteArray xfs;
    // A cell's "s" attribute is the position in this list, so the order of `formats` decides which
    // style number means which format.
    for (int f : formats)
        xfs += QStringLiteral("<xf numFmtId=\"%1\" fontId=\"0\"/>").arg(f).toUtf8();
    QByteArray row;
    // The cells go side by side into row 1. Seventeen significant digits are enough to get the
    // very same double back, which the exact comparisons in the tests depend on.
    for (size_t c = 0; c < cells.size(); ++c)
        row += QStringLiteral("<c r=\"%1\" s=\"%2\"><v>%3</v></c>")
                   .arg(cellName(0, int(c)))
                   .arg(cells[c].first)
                   .arg(cells[c].second, 0, 'g', 17)
                   .toUtf8();
    writeZip(path, {
        {"_rels/.rels", R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)"},
        {"xl/workbook.xml", QByteArray(R"(<?xml version="1.0"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)") +
                                (date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") +
                                R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
  <Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>)"},
        {"xl/styles.xml", QByteArray(R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts>)") +
                              numFmts + "</numFmts><cellXfs>" + xfs + "</cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml", QByteArray(R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)") +
                                         row + "</row></sheetData></worksheet>"},
    });
}

} // namespace

TEST(Xlsx, NumbersInADateFormatReadAsTheirDay)
{
    // These become formats 164 to 168 in this order. The quoted, bracketed and escaped letters d
    // are there because a plain search for date letters would take a number format for a date.
    const QStringList codes{QStringLiteral("yyyy\"년\" m\"월\""), QStringLiteral("0\" day\""),
                            QStringLiteral("[Red]#,##0"), QStringLiteral("[$-412]dd/mm"), QStringLiteral("\\d0")};
    // Styles: 0 general, 1 format 14, 2 "0.00", 3 the Korean year and month, 4 a quoted "day",
    // 5 a colour in brackets, 6 a date behind a locale in brackets, 7 format 47 (a time),
    // 8 an escaped d.
    const std::vector<int> formats{0, 14, 2, 164, 165, 166, 167, 47, 168};
    // Serial 45296 is 2024-01-05 counted from 1900 and 1462 days later, 2028-01-06, counted from
    // 1904. The fraction 0.75 is a time of day and is dropped from the text. Excel's 1900 calendar
    // has a 29 February, so 59, 60 and 61 are 28 February, 29 February and 1 March. A negative
    // value has no day and stays a number.
    struct Case {
        int style;
        double value;
        bool date1904;
        Cell::Kind kind;
        const char *text;
    } cases[] = {
        {1, 45296, false, Cell::Date, "2024-01-05"},
        {1, 45296.75, false, Cell::Date, "2024-01-05"},
        {1, 45296, true, Cell::Date, "2028-01-06"},
        {1, 0, true, Cell::Date, "1904-01-01"},
        {1, 59, false, Cell::Date, "1900-02-28"},
        {1, 60, false, Cell::Date, "1900-02-29"},
        {1, 61, false, Cell::Date, "1900-03-01"},
        {1, 1, false, Cell::Date, "1900-01-01"},
        {1, -3, false, Cell::Number, "-3"},
        {3, 45296, false, Cell::Date, "2024-01-05"},
        {6, 45296, false, Cell::Date, "2024-01-05"},
        {7, 45296, false, Cell::Date, "2024-01-05"},
        {0, 45296, false, Cell::Number, "45296"},
        {2, 45296, false, Cell::Number, "45296"},
        {4, 12, false, Cell::Number, "12"},
        {5, 12, false, Cell::Number, "12"},
        {8, 12, false, Cell::Number, "12"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("dates.xlsx"));
        writeStyledWorkbook(path, {{c.style, c.value}}, formats, codes, c.date1904);
        WorkbookReader r;
        QString error;
        ASSERT_TRUE(r.open(path, &error)) << error.toStdString();
        const Cell cell = r.cell(0, 0);
        EXPECT_EQ(cell.kind, c.kind) << c.style << " " << c.value;
        EXPECT_EQ(cell.text, QString::fromLatin1(c.text)) << c.style << " " << c.value;
        // A date cell keeps its serial in `number`, fraction included, so callers can still get at
        // the raw value.
        EXPECT_EQ(cell.number, c.value) << c.style;
    }
}

// Stores the same serials in both file formats and demands the same kind, text and number from
// each, once per date system. A change to the date rules in one reading path alone would fail
// here.
TEST(Xlsx, AnOldWorkbookReadsItsDatesAsTheNewOneDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool date1904 : {false, true}) {
        kovantu::test::XlsBuilder xls;
        xls.setDate1904(date1904);
        const int korean = xls.customFormat(QStringLiteral("yyyy\"년\" m\"월\""));
        xls.number(0, 0, 45296, 14);
        xls.number(0, 1, 45296, korean);
        // Format 2 is "0.00": the same serial under a plain number format must not turn into a
        // day.
        xls.number(0, 2, 45296, 2);
        xls.text(0, 3, QStringLiteral("2024/1/5"));
        const QString oldPath = dir.filePath(QStringLiteral("dates.xls"));
        QFile f(oldPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xls.file());
        // Closing flushes the buffered bytes; the reader opens the file by its path while this
        // object is still in scope.
        f.close();
        const QString newPath = dir.filePath(QStringLiteral("dates.xlsx"));
        // Styles 1, 2 and 3 select formats 14, 164 and 2, the same order as the three number cells
        // of the .xls file. Style 0 only fills the default place.
        writeStyledWorkbook(newPath, {{1, 45296}, {2, 45296}, {3, 45296}}, {0, 14, 164, 2},
                            {QStringLiteral("yyyy\"년\" m\"월\"")}, date1904);
        WorkbookReader old, fresh;
        QString error;
        ASSERT_TRUE(old.open(oldPath, &error)) << error.toStdString();
        ASSERT_TRUE(fresh.open(newPath, &error)) << error.toStdString();
        const QString day = date1904 ? QStringLiteral("2028-01-06") : QStringLiteral("2024-01-05");
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(old.cell(0, c).kind, fresh.cell(0, c).kind) << c;
            EXPECT_EQ(old.cell(0, c).text, fresh.cell(0, c).text) << c;
            EXPECT_EQ(old.cell(0, c).number, fresh.cell(0, c).number) << c;
        }
        // Comparing the two files would also pass if both were wrong in the same way, so the
        // expected day and kinds are stated outright as well.
        EXPECT_EQ(fresh.cell(0, 0).text, day);
        EXPECT_EQ(fresh.cell(0, 1).kind, Cell::Date);
        EXPECT_EQ(fresh.cell(0, 2).kind, Cell::Number);
        // A typed date is text, whatever it looks like.
        EXPECT_EQ(old.cell(0, 3).kind, Cell::Text);
    }
}

// An error value and a formula whose result was never stored are neither text nor empty: a
// number read from them would be made up.
TEST(Xlsx, ErrorValuesAndUncachedFormulasAreNotEmptyCells)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("formulas.xlsx"));
    // C1 and D1 hold a formula without a stored result, once untyped and once typed as a string.
    // F1 has its result stored, and E1 is merely styled, so it counts as empty.
    writeZip(path, {
        {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)"},
        {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData><row r="1">
  <c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v></c>
  <c r="B1" t="e"><v>#VALUE!</v></c>
  <c r="C1"><f>A1+B1</f></c>
  <c r="D1" t="str"><f>A1&amp;B1</f></c>
  <c r="E1" s="2"/>
  <c r="F1"><f>2*3</f><v>6</v></c>
</row></sheetData></worksheet>)"},
    });
    WorkbookReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    // An error keeps its code as text for messages. A formula without a result has an empty text,
    // so it can be told from an empty cell by the kind alone.
    const struct {
        int column;
        Cell::Kind kind;
        const char *text;
    } expected[] = {
        {0, Cell::Error, "#DIV/0!"}, {1, Cell::Error, "#VALUE!"}, {2, Cell::Formula, ""},
        {3, Cell::Formula, ""},      {4, Cell::Empty, ""},        {5, Cell::Number, "6"},
    };
    for (const auto &e : expected) {
        const Cell c = reader.cell(0, e.column);
        EXPECT_EQ(c.kind, e.kind) << cellName(0, e.column).toStdString();
        EXPECT_EQ(c.text, QString::fromUtf8(e.text)) << cellName(0, e.column).toStdString();
    }
    EXPECT_EQ(reader.columnCount(), 6);
}

// Characters XML cannot hold come as "_xHHHH_"; a text rule after the reader must see the
// character itself, and an escaped underscore ("_x005F_") keeps the rest as it is.
TEST(Xlsx, EscapedCharactersReadAsThemselves)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("escapes.xlsx"));
    // The cases cover shared, rich, inline and formula strings, since escapes may stand in each of
    // them. In B1 the escape ends one run and plain text follows in the next.
    writeZip(path, {
        {"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)"},
        {"xl/sharedStrings.xml", R"(<sst><si><t>_x0001_</t></si><si><r><t>A_x0009_</t></r><r><t>B</t></r></si></sst>)"},
        {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData><row r="1">
  <c r="A1" t="s"><v>0</v></c>
  <c r="B1" t="s"><v>1</v></c>
  <c r="C1" t="inlineStr"><is><t>x_x000d__x000A_y</t></is></c>
  <c r="D1" t="str"><f>"a"</f><v>_x005F_x0001_</v></c>
  <c r="E1" t="inlineStr"><is><t>_xZZZZ_ _x12_ _x0x41_ _x+041_ _x 41 _ _x0041</t></is></c>
  <c r="F1" t="inlineStr"><is><t>_xD83D__xDE00_</t></is></c>
</row></sheetData></worksheet>)"},
    });
    WorkbookReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    // In D1 the first escape yields an underscore, and the "x0001_" after it must not be read
    // together with it as a new escape. E1 holds near misses, such as too few digits, a sign or
    // spaces, which stay as written. In F1 two escapes form the surrogate pair of one character,
    // U+1F600.
    const QString expected[] = {QString(QChar(1)),          QStringLiteral("A\tB"),
                                QStringLiteral("x\r\ny"),   QStringLiteral("_x0001_"),
                                QStringLiteral("_xZZZZ_ _x12_ _x0x41_ _x+041_ _x 41 _ _x0041"), QString::fromUtf8("\xF0\x9F\x98\x80")};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(reader.cell(0, c).kind, Cell::Text) << c;
        EXPECT_EQ(reader.cell(0, c).text, expected[c]) << c;
    }
}

// A row keeps only the cells it holds: a cell in the last column costs what one in the first
// does. A sheet holding more cells than the reader keeps is refused in a sentence.
TEST(Xlsx, ARowCostsTheCellsItHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray sheet = "<worksheet><sheetData>";
    // Four hundred rows with one cell each, in column XFD. Stored as full rows that would be 400 *
    // 16384, over 6.5 million cells.
    for (int r = 1; r <= 400; ++r)
        sheet += QStringLiteral(R"(<row r="%1"><c r="XFD%1"><v>%1</v></c></row>)").arg(r).toUtf8();
    // The references run C, A, B on purpose, so a lookup that relied on the order in the file
    // would miss cells.
    sheet += R"(<row r="401"><c r="C401"><v>3</v></c><c r="A401"><v>1</v></c><c r="B401"><v>2</v></c></row>)";
    sheet += "</sheetData></worksheet>";
    const QString path = dir.filePath(QStringLiteral("far.xlsx"));
    writeZip(path, {{"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)"},
                    {"xl/worksheets/sheet1.xml", sheet}});

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    WorkbookReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // On Linux ru_maxrss is the peak in kilobytes, so the bound is 20 MiB. Even at 8 bytes a cell,
    // full rows would take about 50 MiB and exceed it.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 20 * 1024) << "kilobytes grown reading 403 cells";

    EXPECT_EQ(reader.rowCount(), 401);
    EXPECT_EQ(reader.columnCount(), 16384);
    EXPECT_EQ(reader.cell(399, 16383).number, 400);
    EXPECT_EQ(reader.cell(399, 16383).text, QStringLiteral("400"));
    EXPECT_EQ(reader.cell(399, 16382).kind, Cell::Empty);
    EXPECT_EQ(reader.cell(399, 0).kind, Cell::Empty);
    // Cells given out of their order are found by their column.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(reader.cell(400, c).number, c + 1) << c;

    // The sheet has 400 + 3 = 403 cells. A limit of 402 refuses it and 403 accepts it, so the
    // limit itself is still allowed.
    WorkbookReader small(kMaxWorkbookPartBytes, 402);
    EXPECT_FALSE(small.open(path, &error));
    EXPECT_EQ(error, QStringLiteral("시트에 값이 있는 셀이 402개보다 많아 읽을 수 없습니다."));
    // The refusal comes after many rows were already taken in; these have to be dropped too.
    EXPECT_EQ(small.rowCount(), 0);
    WorkbookReader enough(kMaxWorkbookPartBytes, 403);
    EXPECT_TRUE(enough.open(path, &error)) << error.toStdString();
}

namespace {

// A one-sheet workbook of this sheet XML and one shared string.
QString sheetWorkbook(const QTemporaryDir &dir, const QString &name, const QByteArray &sheetXml)
{
    // The package has no relationships part, so the sheet and the strings are found under their
    // usual names. Reusing a name replaces the earlier file, which the test of damaged sheets does
    // in its loop.
    const QString path = dir.filePath(name);
    writeZip(path, {{"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" sheetId="1"/></sheets></workbook>)"},
                    {"xl/sharedStrings.xml", R"(<sst><si><t>공유_x0009_문자</t></si></sst>)"},
                    {"xl/worksheets/sheet1.xml", sheetXml}});
    return path;
}

} // namespace

// The sheet inflates a chunk at a time, and a chunk may end anywhere: inside a tag, an attribute
// value, an entity, a character of several bytes, an "_xHHHH_" escape, a comment or a CDATA
// section. Every chunk size from one byte up reads the same cells, in UTF-8 and in UTF-16.
TEST(Xlsx, ASheetReadsTheSameWhereverItsChunksEnd)
{
    // Packs the awkward forms into one short sheet: a cell inside a comment that must not count,
    // both kinds of quotes, entities and character references, CDATA, phonetic text, a processing
    // instruction and a cell reference itself written as "&#x41;&#52;", which is A4.
    const QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<!-- <c r=\"Z9\"><v>9</v></c> & -->\n"
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:dimension ref=\"A1:D4\"/>"
        "<x:sheetData>\n"
        "<x:row r=\"1\" spans='1:4'>"
        "<x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>첫줄_x000A_둘째 &amp; &lt;셋&gt; &#xD55C;&#44544; &quot;&apos;</x:t></x:is></x:c>"
        "<x:c r=\"B1\" t='str'><x:f>\"a\"&amp;\"b\"</x:f><x:v>ab</x:v></x:c>"
        "<x:c r=\"C1\" s=\"0\"><x:v> 45296 </x:v></x:c>"
        "<x:c r=\"D1\" t=\"s\"><x:v>0</x:v></x:c></x:row>\n"
        "<x:row r=\"3\">"
        "<x:c r=\"A3\" t=\"inlineStr\"><x:is><x:t><![CDATA[<cdata> & 그대로]]></x:t></x:is></x:c>"
        "<x:c r=\"B3\" t=\"inlineStr\"><x:is><x:r><x:t>줄&#13;&#10;끝</x:t></x:r><x:rPh sb=\"0\" eb=\"1\"><x:t>ふ</x:t></x:rPh></x:is></x:c>"
        "<x:c r=\"C3\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\">a\r\nb\rc</x:t></x:is></x:c>"
        "<x:c r=\"D3\"><x:v>-1.5E3</x:v></x:c><?note ?></x:row>\n"
        "<x:row r = \"4\" ><x:c r=\"&#x41;&#52;\" t=\"e\" ><x:v>#N/A</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>\n";
    // Literal line ends in the XML are normalized, so "a\r\nb\rc" reads as "a\nb\nc", whereas the
    // references &#13;&#10; keep their carriage return. The spaces around 45296 do not stop it
    // from being a number.
    const struct {
        int row, column;
        Cell::Kind kind;
        const char *text;
    } expected[] = {
        {0, 0, Cell::Text, "첫줄\n둘째 & <셋> 한글 \"'"},
        {0, 1, Cell::Text, "ab"},
        {0, 2, Cell::Number, "45296"},
        {0, 3, Cell::Text, "공유\t문자"},
        {1, 0, Cell::Empty, ""},
        {2, 0, Cell::Text, "<cdata> & 그대로"},
        {2, 1, Cell::Text, "줄\r\n끝"},
        {2, 2, Cell::Text, "a\nb\nc"},
        {2, 3, Cell::Number, "-1500"},
        {3, 0, Cell::Error, "#N/A"},
        {3, 1, Cell::Empty, ""},
    };
    QString utf16Text = QString::fromUtf8(sheet);
    // The declaration has to agree with the bytes that follow, so its encoding name changes along
    // with them.
    utf16Text.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
    // The byte order mark FF FE announces little-endian units, which is how utf16() lays them out
    // on a little-endian host.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char *>(utf16Text.utf16()), utf16Text.size() * 2);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &[encoding, xml] : {std::pair{"UTF-8", sheet}, std::pair{"UTF-16", utf16}}) {
        const QString path = sheetWorkbook(dir, QLatin1String(encoding) + QStringLiteral(".xlsx"), xml);
        // Runs one past the length, so the sizes include a chunk that takes the whole sheet with
        // room to spare.
        for (qsizetype chunk = 1; chunk <= xml.size() + 1; ++chunk) {
            SCOPED_TRACE(std::string(encoding) + ", chunks of " + std::to_string(chunk));
            WorkbookReader reader(kMaxWorkbookPartBytes, kMaxWorkbookCells, chunk);
            QString error;
            ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
            EXPECT_EQ(reader.rowCount(), 4);
            EXPECT_EQ(reader.columnCount(), 4);
            for (const auto &e : expected) {
                const Cell c = reader.cell(e.row, e.column);
                EXPECT_EQ(c.kind, e.kind) << cellName(e.row, e.column).toStdString();
                EXPECT_EQ(c.text, QString::fromUtf8(e.text)) << cellName(e.row, e.column).toStdString();
            }
            // Stops at the first chunk size that fails; a fault in the chunking would otherwise
            // repeat its messages for hundreds of sizes.
            if (HasFailure())
                return;
        }
    }

    // An encoding the declaration names is converted as the chunks come.
    const QString latin1 = sheetWorkbook(
        dir, QStringLiteral("latin1.xlsx"),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>caf\xE9</t>"
        "</is></c></row></sheetData></worksheet>");
    // Byte E9 is é in ISO-8859-1 but would be the start of a longer sequence in UTF-8, so it reads
    // correctly only if the declared encoding is followed. One-byte chunks also split the
    // declaration itself.
    for (const qsizetype chunk : {qsizetype(1), kWorkbookChunkBytes}) {
        WorkbookReader reader(kMaxWorkbookPartBytes, kMaxWorkbookCells, chunk);
        QString error;
        ASSERT_TRUE(reader.open(latin1, &error)) << error.toStdString();
        EXPECT_EQ(reader.cell(0, 0).text, QString::fromUtf8("caf\xC3\xA9")) << chunk;
    }
}

// Damaged sheet XML is refused with the part named and what is wrong with it, however it comes
// in chunks, and nothing of the sheet is kept.
TEST(Xlsx, DamagedSheetXmlIsRefusedInASentence)
{
    const QByteArray head = "<worksheet><sheetData><row r=\"1\">";
    const QByteArray tail = "</row></sheetData></worksheet>";
    // The expected sentence is fixed for each fault, including the tag, entity or attribute it
    // must name. In the case with two faults the earlier one has to be reported, even when a large
    // chunk brings both in at once.
    const struct {
        const char *name;
        QByteArray xml;
        const char *says;
    } cases[] = {
        {"a tag closed by another", head + "<c r=\"A1\"><v>1</v></sheetData>", "여는 태그 <c>과(와) 닫는 태그 </sheetData>이(가) 맞지 않습니다"},
        {"a closing tag never opened", "<worksheet/></worksheet>", "닫는 태그 </worksheet>에 맞는 여는 태그가 없습니다"},
        {"an unknown entity", head + "<c t=\"inlineStr\"><is><t>&nbsp;</t></is></c>" + tail, "알 수 없는 엔터티 &nbsp;"},
        {"a bare ampersand", head + "<c t=\"inlineStr\"><is><t>a & b</t></is></c>" + tail, "엔터티 & b이(가) 끝나지 않았습니다"},
        {"a character reference to no character", head + "<c t=\"str\"><v>&#0;</v></c>" + tail, "잘못된 문자 참조 &#0;"},
        {"a control character", head + "<c t=\"str\"><v>\x01</v></c>" + tail, "XML에 쓸 수 없는 문자 U+0001이(가) 있습니다"},
        {"bytes that are no UTF-8", head + "<c t=\"str\"><v>\xED\xA0\x80</v></c>" + tail, "UTF-8로 읽을 수 없는 바이트가 있습니다"},
        {"an unquoted value", "<worksheet><sheetData><row r=1/></sheetData></worksheet>", "속성 r의 값이 따옴표 안에 있지 않습니다"},
        {"a value holding <", "<worksheet><sheetData><row r=\"<\"/></sheetData></worksheet>", "속성 r의 값에 <이(가) 있습니다"},
        {"an attribute twice", "<worksheet><sheetData><row r=\"1\" r=\"2\"/></sheetData></worksheet>", "속성 r이(가) 두 번 있습니다"},
        {"attributes without a space", "<worksheet><sheetData><c r=\"A1\"t=\"s\"/></sheetData></worksheet>", "태그 <c의 속성이 잘못되었습니다"},
        {"cut off inside a tag", head + "<c r=\"A", "문서가 끝나지 않았습니다"},
        {"cut off inside an entity", head + "<c t=\"str\"><v>a&am", "문서가 끝나지 않았습니다"},
        {"cut off inside a comment", "<worksheet><!-- ", "문서가 끝나지 않았습니다"},
        {"an empty part", "", "문서가 끝나지 않았습니다"},
        {"text after the root", "<worksheet/>x", "요소 밖에 글자가 있습니다"},
        {"a second root", "<worksheet/><worksheet/>", "문서의 요소 뒤에 다른 요소 <worksheet이(가) 있습니다"},
        {"the first of two faults", head + "<c r=\"A1\"><v>1</v></sheetData>\x01", "여는 태그 <c>과(와) 닫는 태그 </sheetData>이(가) 맞지 않습니다"},
        {"a declaration not at the start", " <?xml version=\"1.0\"?><worksheet/>", "XML 선언이 문서의 처음에 있지 않습니다"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &c : cases) {
        const QString path = sheetWorkbook(dir, QStringLiteral("damaged.xlsx"), c.xml);
        // Tiny chunks split the faulty spot itself, and the default size delivers each of these
        // short sheets whole. The same sentence is demanded of both, so the message may not depend
        // on where a chunk ended.
        for (const qsizetype chunk : {qsizetype(1), qsizetype(3), kWorkbookChunkBytes}) {
            SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
            WorkbookReader reader(kMaxWorkbookPartBytes, kMaxWorkbookCells, chunk);
            QString error;
            EXPECT_FALSE(reader.open(path, &error));
            EXPECT_EQ(error, QStringLiteral("통합문서의 xl/worksheets/sheet1.xml이(가) 손상되었습니다 (%1).")
                                 .arg(QString::fromUtf8(c.says)));
            EXPECT_EQ(reader.rowCount(), 0);
        }
    }
}
