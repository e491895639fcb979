// The .xls writer and the template copy: every file is read back by freexl through the program's
// workbook reader and by xlrd, which also reads each cell's look.

#include "platform/xls/workbook.h"

#include "support/xlrdread.h"
#include "support/xlsbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovantu;
using xlsx::CellFormat;

// gtest finds PrintTo by argument-dependent lookup, so the overload has to live in the namespace
// that QString itself is in. With a Qt built in a namespace of its own, these macros open that
// one; otherwise they expand to nothing and the function is global. With it a failed comparison
// prints readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

QJsonObject sheetOf(const QJsonObject &book, const QString &name)
{
    // A name the book lacks yields an empty object, not an error, so comparing two missing sheets
    // would succeed; tests that compare sheets first assert that the book is not empty.
    return book["data"][name].toObject();
}

// Row and column count from zero here, while the JSON keys are cell names: cellOf(sheet, 2, 5)
// looks up "F3". A missing cell gives an empty object whose toString() is "" and toBool() false.
QJsonObject cellOf(const QJsonObject &sheet, int row, int column)
{
    return sheet["cells"][xlsx::cellName(row, column)].toObject();
}

// Korean text of `bytes` bytes in the Korean code page (two a syllable), different for each n.
QString korean(int n, int syllables)
{
    // The number in front keeps the texts for two values of n apart, so a writer that shares equal
    // strings cannot fold them into one.
    QString s = QString::number(n) + QLatin1Char(' ');
    // The length counts the number and the space too: korean(0, 5000) is "0 " and 4998 syllables.
    // The modulus is the count of precomposed Hangul syllables, so the code point stays between
    // U+AC00 and U+D7A3; for n = 1 the run starts at offsets 31, 38 and 45.
    for (int i = 0; s.size() < syllables; ++i)
        s += QChar(char16_t(0xAC00 + (n * 31 + i * 7) % 11172));
    return s;
}

struct Written {
    int row, column;
    QString text;
};

} // namespace

// Writes one workbook that mixes looks, long strings and a second sheet, then reads it twice. The
// JSON from readBack() carries looks and geometry as well as values; the program's own reader is
// asked for text, kind and number.
TEST(Xls, TextsAndNumbersReadBackAsWrittenWithTheirLook)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("자료.xls"));
    CellFormat text;
    text.text = true;
    text.fontName = QStringLiteral("굴림");
    text.fontSize = 9;
    // Copied after the font and the text flag are set, so both looks share font name, size and the
    // "@" format; the differences checked below come from the lines that follow.
    CellFormat marked = text;
    marked.bold = true;
    marked.foreground = QColor(255, 0, 0);
    marked.background = QColor(254, 208, 171);
    marked.border = true;
    marked.borderLine = CellFormat::Line::Dashed;
    marked.borderColor = QColor(128, 128, 128);
    marked.wrap = true;

    // Strings past one record: one text longer than a record, and hundreds of short ones.
    const QString longText = korean(0, 5000);
    // Several of these look like a number, a date or a formula. They have to come back as strings
    // with their leading zeros, hyphens and equals sign intact. The long text takes about 10000
    // bytes at two a character, past the 8224 bytes a BIFF8 record can hold.
    std::vector<Written> cells = {
        {0, 0, QStringLiteral("0123456789")}, {0, 1, QStringLiteral("000123")},   {0, 2, QStringLiteral("=SUM(A1)")},
        {0, 3, QStringLiteral("123-45-67890")}, {0, 4, QStringLiteral("café")}, {0, 5, QStringLiteral("첫 줄\n둘째 줄")},
        {1, 0, QStringLiteral("받는상사 서울특별시 중구")}, {1, 1, longText},      {1, 2, QStringLiteral("20240305")},
    };
    // Six to a row from row 3 on, so i = 599 lands in row 102, column 5. At 40 characters of two
    // bytes the 600 texts need about 48000 bytes, which forces the string table across several
    // records at many different split points.
    for (int i = 0; i < 600; ++i)
        cells.push_back({3 + i / 6, i % 6, korean(i + 1, 40)});
    {
        // The block ends the writer's life before the file is opened for reading.
        xls::WorkbookWriter w(path);
        w.addSheet(QStringLiteral("엑셀업로드양식"));
        for (const Written &c : cells)
            w.writeText(c.row, c.column, c.text, c.row == 0 && c.column == 0 ? marked : text);
        w.writeNumber(2, 0, 10.2);
        w.writeNumber(2, 1, -1234567);
        // A blank has no value but still needs its own cell record, otherwise the fill would be
        // lost; the "b" type and the fill are checked below.
        w.writeBlank(2, 2, marked);
        w.merge(2, 3, 2, 5, QStringLiteral("병합"), text);
        w.setColumnWidth(0, 18.78);
        w.setColumnWidth(1, 8.89);
        w.setRowHeight(0, 40.25);
        w.setRowHeight(1, 14.25);
        // Adding a sheet makes it the target of the calls that follow. The text then written at
        // row 0, column 0 belongs to the second sheet and leaves A1 of the first as it was.
        w.addSheet(QStringLiteral("둘째"));
        w.writeText(0, 0, QStringLiteral("두 번째 시트"));
        QString error;
        // The write calls return nothing that is looked at; trouble in them is reported here by
        // close().
        ASSERT_TRUE(w.close(&error)) << error.toStdString();
    }

    const QJsonObject book = test::readBack(path);
    EXPECT_EQ(book["sheets"].toVariant().toStringList(), QStringList({"엑셀업로드양식", "둘째"}));
    const QJsonObject sheet = sheetOf(book, QStringLiteral("엑셀업로드양식"));
    // A wrong text stops the test at the first cell, since one misplaced string boundary would
    // otherwise fail hundreds of cells in a row.
    for (const Written &c : cells) {
        const QJsonObject cell = cellOf(sheet, c.row, c.column);
        ASSERT_EQ(cell["v"].toString(), c.text) << xlsx::cellName(c.row, c.column).toStdString();
        EXPECT_EQ(cell["t"].toString(), "s");
        EXPECT_EQ(cell["fmt"].toString(), "@");
    }
    EXPECT_EQ(cellOf(sheet, 2, 0)["t"].toString(), "n");
    EXPECT_DOUBLE_EQ(cellOf(sheet, 2, 0)["v"].toDouble(), 10.2);
    EXPECT_DOUBLE_EQ(cellOf(sheet, 2, 1)["v"].toDouble(), -1234567);
    EXPECT_EQ(cellOf(sheet, 2, 0)["fmt"].toString(), "General");

    const QJsonObject a1 = cellOf(sheet, 0, 0), plain = cellOf(sheet, 1, 0), blank = cellOf(sheet, 2, 2);
    // The list holds font name, size, bold and colour, the colour as alpha, red, green and blue in
    // hex. QColor(255, 0, 0) is therefore "FFFF0000", and the fill 254, 208, 171 below is FE, D0,
    // AB after an opaque FF.
    EXPECT_EQ(a1["font"].toVariant().toList(), QVariantList({"굴림", 9, true, "FFFF0000"}));
    EXPECT_EQ(a1["fill"].toString(), "FFFED0AB");
    EXPECT_EQ(a1["border"].toVariant().toStringList(), QStringList({"dashed", "FF808080"}));
    EXPECT_TRUE(a1["wrap"].toBool());
    EXPECT_EQ(plain["font"].toVariant().toList(), QVariantList({"굴림", 9, false, ""}));
    EXPECT_EQ(plain["fill"].toString(), "");
    EXPECT_EQ(plain["border"].toVariant().toStringList(), QStringList({"", ""}));
    EXPECT_FALSE(plain["wrap"].toBool());
    EXPECT_EQ(blank["t"].toString(), "b");
    EXPECT_EQ(blank["fill"].toString(), "FFFED0AB");
    EXPECT_EQ(sheet["merged"].toVariant().toStringList(), QStringList{"D3:F3"});
    EXPECT_EQ(cellOf(sheet, 2, 5)["fmt"].toString(), "@"); // every cell of the merge has its look
    // Widths as Excel shows them: whole pixels of 7 a digit and 5 of margin.
    EXPECT_NEAR(sheet["widths"]["A"].toDouble(), (std::trunc(18.78 * 7 + 0.5) + 5) / 7, 1.0 / 256);
    // For 8.89 characters: 8.89 * 7 + 0.5 = 62.73, cut to 62 pixels, plus 5 is 67, and 67 / 7
    // gives about 9.571. The tolerance is one step of the format, which stores widths in 1/256 of
    // a character.
    EXPECT_NEAR(sheet["widths"]["B"].toDouble(), (std::trunc(8.89 * 7 + 0.5) + 5) / 7, 1.0 / 256);
    // Heights compare exactly because the format counts them in twentieths of a point: 40.25 is
    // 805 and 14.25 is 285, both whole.
    EXPECT_DOUBLE_EQ(sheet["heights"]["1"].toDouble(), 40.25);
    EXPECT_DOUBLE_EQ(sheet["heights"]["2"].toDouble(), 14.25);
    EXPECT_EQ(cellOf(sheetOf(book, QStringLiteral("둘째")), 0, 0)["v"].toString(), "두 번째 시트");

    // freexl, the program's own reader of .xls files, reads the same.
    xlsx::WorkbookReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    EXPECT_EQ(reader.sheetNames(), QStringList({"엑셀업로드양식", "둘째"}));
    for (const Written &c : cells) {
        ASSERT_EQ(reader.cell(c.row, c.column).text, c.text) << xlsx::cellName(c.row, c.column).toStdString();
        EXPECT_EQ(reader.cell(c.row, c.column).kind, xlsx::Cell::Text);
    }
    EXPECT_EQ(reader.cell(2, 1).kind, xlsx::Cell::Number);
    EXPECT_DOUBLE_EQ(reader.cell(2, 1).number, -1234567);
}

TEST(Xls, TheWriterRefusesWhatTheFormatCannotHoldAndNamesIt)
{
    QTemporaryDir dir;
    // Each case is the smallest step over a limit: column index 256 when 255 is the last, row
    // index 65536 when 65535 is, 32768 characters when 32767 fit. An empty folder means the
    // temporary directory itself. The position messages give the zero-based indexes, the text and
    // merge messages give cell names.
    const struct {
        const char *what;
        std::function<void(xls::WorkbookWriter &)> write;
        QString folder;
        QString error;
    } cases[] = {
        {"missing folder", [](xls::WorkbookWriter &w) { w.writeText(0, 0, "a"); }, QStringLiteral("없는폴더"),
         QStringLiteral("폴더가 없습니다: ") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("없는폴더")))},
        {"column 257", [](xls::WorkbookWriter &w) { w.writeText(0, 256, "a"); }, {},
         QStringLiteral("셀 위치가 범위를 벗어났습니다 (행 0, 열 256).")},
        {"row 65537", [](xls::WorkbookWriter &w) { w.writeNumber(65536, 0, 1); }, {},
         QStringLiteral("셀 위치가 범위를 벗어났습니다 (행 65536, 열 0).")},
        {"sheet name", [](xls::WorkbookWriter &w) { w.addSheet(QStringLiteral("3/4분기")); }, {},
         QStringLiteral("시트 이름 \"3/4분기\"을(를) 쓸 수 없습니다 ('/' 문자를 쓸 수 없습니다).")},
        {"long text", [](xls::WorkbookWriter &w) { w.writeText(1, 1, QString(32768, u'가')); }, {},
         QStringLiteral("셀 B2의 글자가 32767자를 넘습니다.")},
        {"overlapping merge",
         [](xls::WorkbookWriter &w) {
             // A1:D1 and C1:C2 share the cell C1. The message names the new range first and the
             // one already there second.
             w.merge(0, 0, 0, 3, "a");
             w.merge(0, 2, 1, 2, "b");
         },
         {}, QStringLiteral("병합 범위 C1:C2이(가) 이미 병합된 A1:D1와 겹칩니다.")},
    };
    for (const auto &c : cases) {
        const QString path = QDir(c.folder.isEmpty() ? dir.path() : dir.filePath(c.folder)).filePath("a.xls");
        xls::WorkbookWriter w(path);
        // The faulty call itself goes through quietly; the writer remembers the problem until
        // close() below, which then leaves no file behind.
        c.write(w);
        QString error;
        EXPECT_FALSE(w.close(&error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_FALSE(QFileInfo::exists(path)) << c.what;
    }
}

// The template puts something on each side of the block to be written: cells inside it, cells
// right of and below it, a merge within it and a whole sheet behind it. The copy is then compared
// with the template, so looks and geometry are held to what the template really contains.
TEST(Xls, TheTemplateCopyFillsTheFirstSheetKeepingEveryLookAndMovesTheSheetsAfterIt)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("양식.xls"));
    CellFormat title;
    title.bold = true;
    title.fontSize = 20;
    CellFormat data;
    data.text = true;
    data.background = QColor(172, 242, 185);
    data.border = true;
    {
        xls::WorkbookWriter w(templ);
        w.addSheet(QStringLiteral("양식"));
        w.writeText(0, 0, QStringLiteral("제목"), title);
        // Column 5 lies outside the three columns of the block, so this text has to survive the
        // copy.
        w.writeText(0, 5, QStringLiteral("밖의 글"), data);
        // The styled blanks run to row 39 while the block ends at row 35, so blanks are both
        // filled and left alone.
        for (int r = 2; r < 40; ++r)
            for (int c = 0; c < 3; ++c)
                w.writeBlank(r, c, data);
        w.writeText(2, 1, QStringLiteral("지워질 글"), data);
        w.writeNumber(45, 0, 42.5);
        w.setColumnWidth(1, 20);
        w.setRowHeight(2, 30);
        // Row 1 of the block stays empty, so this text is emptied by the copy while the merged
        // range itself remains.
        w.merge(1, 0, 1, 2, QStringLiteral("안내"), data);
        // A second sheet whose strings and cells must survive the first sheet's growth.
        w.addSheet(QStringLiteral("설명"));
        // The later sheet refers to its own shared strings. Filling the first sheet adds strings
        // and lengthens its records, so both the string references and the place where this sheet
        // starts must still be right afterwards.
        for (int r = 0; r < 300; ++r) {
            w.writeText(r, 0, korean(r, 30), data);
            w.writeNumber(r, 1, r * 1.5);
        }
        QString error;
        ASSERT_TRUE(w.close(&error)) << error.toStdString();
    }
    // The block's texts alone make the shared strings longer than several records.
    std::vector<QStringList> block(36, QStringList(3));
    block[0][0] = QStringLiteral("새 제목");
    for (int r = 2; r < 36; ++r)
        for (int c = 0; c < 3; ++c)
            block[std::size_t(r)][c] = korean(1000 + r * 3 + c, 150);
    block[2][1].clear(); // an empty text empties the cell and keeps its look
    block[3][0] = QStringLiteral("0012");
    const QString path = dir.filePath(QStringLiteral("채운.xls"));
    QString error;
    ASSERT_TRUE(xls::writeIntoFirstSheet(templ, path, block, &error)) << error.toStdString();

    const QJsonObject before = test::readBack(templ), after = test::readBack(path);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after["sheets"], before["sheets"]);
    EXPECT_EQ(sheetOf(after, QStringLiteral("설명")), sheetOf(before, QStringLiteral("설명")));
    const QJsonObject was = sheetOf(before, QStringLiteral("양식")), now = sheetOf(after, QStringLiteral("양식"));
    for (const char *part : {"merged", "widths", "heights", "maxRow", "maxColumn"})
        EXPECT_EQ(now[part], was[part]) << part;
    const QJsonObject wasCells = was["cells"].toObject(), nowCells = now["cells"].toObject();
    // Compares looks by cell name and leaves the value and type out, because those are what the
    // copy is meant to change within the block.
    for (const QString &ref : wasCells.keys()) {
        QJsonObject a = nowCells[ref].toObject(), b = wasCells[ref].toObject();
        for (const char *key : {"fill", "fmt", "font", "border", "wrap"})
            ASSERT_EQ(a[key], b[key]) << ref.toStdString() << " " << key;
    }
    for (int r = 0; r < 36; ++r)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(cellOf(now, r, c)["v"].toString(), block[std::size_t(r)][c]) << r << "," << c;
    EXPECT_EQ(cellOf(now, 2, 1)["t"].toString(), "b");
    EXPECT_EQ(cellOf(now, 0, 5)["v"].toString(), "밖의 글");
    EXPECT_DOUBLE_EQ(cellOf(now, 45, 0)["v"].toDouble(), 42.5);

    xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    for (int r = 0; r < 36; ++r)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(reader.cell(r, c).text, block[std::size_t(r)][c]) << r << "," << c;
}

// The template here comes from the test's own builder, not from WorkbookWriter, so the copy cannot
// lean on habits of the program's writer.
TEST(Xls, TheTemplateCopyTakesAnotherWritersWorkbookAndRefusesWhatIsNone)
{
    QTemporaryDir dir;
    test::XlsBuilder other;
    other.text(0, 0, QStringLiteral("머리글"));
    // 45296 under built-in format 14 is a date cell. Writing "01" over it must replace number and
    // kind alike, or the text would come back as a date or as 1.
    other.number(1, 1, 45296, 14);
    other.text(4, 3, QStringLiteral("그대로"));
    const QString templ = dir.filePath(QStringLiteral("남의양식.xls"));
    {
        QFile f(templ);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(other.file());
    }
    const QString path = dir.filePath(QStringLiteral("채운.xls"));
    QString error;
    // The block covers A1:B2, two of its texts being empty. D5 lies outside it and has to keep its
    // text.
    ASSERT_TRUE(xls::writeIntoFirstSheet(templ, path, {{QStringLiteral("새 글"), QString()}, {QString(), QStringLiteral("01")}},
                                         &error))
        << error.toStdString();
    xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    EXPECT_EQ(reader.cell(0, 0).text, "새 글");
    EXPECT_EQ(reader.cell(1, 1).kind, xlsx::Cell::Text); // the date became the block's text
    EXPECT_EQ(reader.cell(1, 1).text, "01");
    EXPECT_EQ(reader.cell(4, 3).text, "그대로");

    // No compound file, or one without a workbook stream: refused, nothing written.
    const QString notXls = dir.filePath(QStringLiteral("글.xls"));
    {
        QFile f(notXls);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The extension says .xls but the bytes begin like a zip archive, so the refusal has to
        // come from the content.
        f.write("PK\x03\x04 not an old workbook");
    }
    for (const QString &bad : {notXls, dir.filePath(QStringLiteral("없는.xls"))}) {
        const QString target = dir.filePath(QStringLiteral("안됨.xls"));
        EXPECT_FALSE(xls::writeIntoFirstSheet(bad, target, {{QStringLiteral("a")}}, &error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}
