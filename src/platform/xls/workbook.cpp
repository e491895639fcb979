/*
 * Builds an Excel 97-2003 workbook in memory and saves it in one go at close(). A write call finds
 * the current sheet, checks the position, turns the format into an XF index and a text into a
 * shared-string index, and puts a small Cell into the sheet's map. Fonts, formats, colours and
 * strings belong to the whole workbook, so cells carry indexes only. close() has stream() write
 * those shared tables first, then append each sheet from sheetStream() and patch its offset in.
 * The first bad input is remembered and makes close() fail before a file is written.
 */
#include "platform/xls/workbook.h"

#include "platform/xls/biff.h"
#include "platform/xls/compound.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <map>
#include <tuple>

namespace kovantu::xls {

using namespace biff;

namespace {

constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr int kMaxCellText = 32767;
// The sixteenth XF record: stream() writes 15 style formats at 0 to 14 and the plain cell format
// right after them, so the two places must agree.
constexpr int kDefaultXf = 15;
constexpr int kTextFormat = 49; // Excel's built-in "@"
constexpr unsigned kAutoColour = 0x7FFF;
// Both lie just past the palette's indexes, which run from 8 to 63, so they can never collide with
// a result of colour().
constexpr unsigned kWindowText = 64, kWindowBackground = 65;
const QString kDefaultFont = QStringLiteral("Arial");

// Excel's width of a column of `characters` digits of the default font (7 pixels a digit), in
// 1/256 of a character as COLINFO stores it, the cell margins included.
unsigned storedWidth(double characters)
{
    // Negative widths and NaN both end up as 0 here, because the comparison with NaN is false and
    // std::max then returns its first argument.
    characters = std::max(0.0, characters);
    // Below one character the margins shrink with the width, so the scale is 12 pixels and nothing
    // is added. For 10 characters: 70 + 5 = 75 pixels, and 75 * 256 / 7 is cut to 2742.
    const double pixels = characters < 1 ? std::trunc(characters * 12 + 0.5) : std::trunc(characters * 7 + 0.5) + 5;
    return unsigned(std::min(65535.0, std::trunc(pixels * 256 / 7)));
}

// Builds the format code that xf() also uses as its lookup key. Two decimals with thousands give
// "#,##0.00"; zero or fewer decimals give no point at all.
QByteArray numberFormat(int decimals, bool thousands)
{
    QByteArray s = thousands ? "#,##0" : "0";
    if (decimals > 0)
        s += '.' + QByteArray(std::min(decimals, 30), '0');
    return s;
}

// Packs the 20-byte body of an XF record. xf() compares and looks up formats by these bytes, so
// equal looks must always pack to equal bytes.
QByteArray xfData(unsigned font, unsigned format, unsigned flags, unsigned align, unsigned used, std::uint32_t border1,
                  std::uint32_t border2, unsigned fill)
{
    QByteArray d;
    put16(d, font);
    put16(d, format);
    put16(d, flags);
    d.append(char(align)).append(char(0)).append(char(0)).append(char(used));
    put32(d, border1);
    put32(d, border2);
    put16(d, fill);
    return d;
}

// Returns the reason a name is refused, or an empty string for a name that passes. Duplicates are
// checked in addSheet(), which knows the other sheets.
QString invalidSheetName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("이름이 비어 있습니다");
    if (name.size() > 31)
        return QStringLiteral("31자를 넘습니다");
    for (QChar c : QStringLiteral(":\\/?*[]"))
        if (name.contains(c))
            return QStringLiteral("'%1' 문자를 쓸 수 없습니다").arg(c);
    return {};
}

} // namespace

struct WorkbookWriter::Impl {
    QString path;
    // Only the first failure is kept, since later ones are often its consequences. Once set it is
    // never cleared, so close() cannot succeed any more.
    QString firstError;
    bool closed = false;

    // One cell as it will be stored: sst counts only for Text and number only for Number. A Blank
    // cell exists just to carry its format.
    struct Cell {
        enum Kind { Text, Number, Blank } kind = Blank;
        int xf = kDefaultXf;
        std::uint32_t sst = 0;
        double number = 0;
    };
    struct Range {
        int r1, c1, r2, c2;
    };
    struct Sheet {
        QString name;
        // Keyed by row, then column. sheetStream() relies on this order to write cells row by row
        // with a single pass.
        std::map<std::pair<int, int>, Cell> cells;
        std::map<int, double> heights, widths;
        std::vector<Range> merges;
    };
    std::vector<Sheet> sheets;
    // -1 until the first sheet exists; sheet() uses that to create one on demand.
    int current = -1;
    int active = 0;

    using FontKey = std::tuple<QString, int, bool, unsigned>;
    // Font records in file order. A font's index is its position here for the first four and its
    // position plus one after that, because 4 is skipped.
    std::vector<FontKey> fonts;
    std::map<FontKey, int> fontIndex;
    std::map<QByteArray, int> formatIndex;
    std::vector<QByteArray> xfs; // the cell formats after the 16 every workbook has
    std::map<QByteArray, int> xfIndex;
    std::vector<std::uint32_t> palette = defaultPalette();
    // The next palette index to give to a new colour. It counts down from 63 to 8, and a value of
    // 7 means that no slot is left.
    int nextCustomColour = 63;
    std::vector<SstString> strings;
    QHash<QString, std::uint32_t> stringIndex;
    std::uint32_t references = 0;

    Impl()
    {
        // Four fonts before any of ours; index 4 is never used, so the fifth record is font 5.
        const FontKey plain{kDefaultFont, 200, false, kAutoColour};
        // All four records are the plain font, so a format that asks for nothing special resolves
        // to index 0 and adds no record.
        fonts.assign(4, plain);
        fontIndex[plain] = 0;
    }

    void fail(const QString &message)
    {
        if (firstError.isEmpty())
            firstError = message;
    }

    // Gives the sheet to write to, creating "Sheet1" if there is none, or null once the workbook
    // is closed, which turns later writes into silent no-ops. The pointer goes into a vector, so
    // it must not be held across addSheet().
    Sheet *sheet()
    {
        if (closed)
            return nullptr;
        if (current < 0)
            addSheet(QStringLiteral("Sheet1"));
        return &sheets[std::size_t(current)];
    }

    void addSheet(const QString &name)
    {
        if (closed)
            return;
        QString why = invalidSheetName(name);
        // The comparison ignores case because Excel treats "Data" and "data" as the same sheet
        // name. An earlier reason is kept over this one.
        for (const Sheet &s : sheets)
            if (why.isEmpty() && s.name.compare(name, Qt::CaseInsensitive) == 0)
                why = QStringLiteral("같은 이름의 시트가 있습니다");
        Sheet s;
        s.name = name;
        if (!why.isEmpty()) {
            fail(QStringLiteral("시트 이름 \"%1\"을(를) 쓸 수 없습니다 (%2).").arg(name, why));
            // Keep writing to a sheet of its own so the rest of the data is not lost.
            s.name = QStringLiteral("Sheet%1").arg(sheets.size() + 1);
        }
        sheets.push_back(std::move(s));
        current = int(sheets.size()) - 1;
    }

    // Maps a colour to its palette index, where palette[0] is index 8. It may change the palette,
    // so it has to run while cells are being written, before stream() stores the palette. Alpha is
    // dropped.
    unsigned colour(const QColor &c)
    {
        const std::uint32_t rgb = std::uint32_t(c.rgb() & 0xFFFFFF);
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (palette[i] == rgb)
                return unsigned(i + 8);
        if (nextCustomColour >= 8) {
            // A colour of no index takes one from the end of the palette.
            palette[std::size_t(nextCustomColour - 8)] = rgb;
            return unsigned(nextCustomColour--);
        }
        // The palette is full of the workbook's own colours: the nearest one.
        std::size_t best = 0;
        long bestDistance = -1;
        // Squared distance in RGB is enough for ranking, so no root is taken. The strict
        // comparison lets the lowest index win a tie.
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const QColor p = QColor::fromRgb(palette[i]);
            const long d = long(std::pow(p.red() - c.red(), 2) + std::pow(p.green() - c.green(), 2)
                                + std::pow(p.blue() - c.blue(), 2));
            if (bestDistance < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return unsigned(best + 8);
    }

    int font(const CellFormat &f)
    {
        // Sizes are in twentieths of a point: 10 points become 200, which is also the size used
        // when none is given. Rounding comes before the lookup, so sizes that store alike share
        // one font.
        const FontKey key{f.fontName.isEmpty() ? kDefaultFont : f.fontName,
                          int(std::lround((f.fontSize > 0 ? f.fontSize : 10) * 20)), f.bold,
                          f.foreground.isValid() ? colour(f.foreground) : kAutoColour};
        if (auto it = fontIndex.find(key); it != fontIndex.end())
            return it->second;
        fonts.push_back(key);
        const int index = int(fonts.size()); // the fifth record and on are 5, 6, ...
        fontIndex[key] = index;
        return index;
    }

    // Turns a format into an XF index, adding number format, font and colours to the shared tables
    // as needed. Equal formats get the same index, which keeps the XF table down to the distinct
    // looks.
    int xf(const CellFormat &f)
    {
        // 0 is the General format, kept when the cell is not text and decimals is negative. Text
        // wins over decimals.
        unsigned format = 0;
        if (f.text) {
            format = kTextFormat;
        } else if (f.decimals >= 0) {
            const QByteArray code = numberFormat(f.decimals, f.thousands);
            auto it = formatIndex.find(code);
            // Indexes below 164 are left to Excel's built-in formats, so the first custom code
            // gets 164, the next 165.
            if (it == formatIndex.end())
                it = formatIndex.emplace(code, 164 + int(formatIndex.size())).first;
            format = unsigned(it->second);
        }
        // Bits 0 to 2 hold the horizontal alignment, bit 3 the wrap and bits 4 to 6 the vertical
        // one. Right, wrapped and vertically centred gives 3 | 0x08 | 0x10 = 0x1B; with no
        // vertical flag the text sits at the bottom.
        unsigned align = 0;
        if (f.alignment & Qt::AlignLeft)
            align = 1;
        else if (f.alignment & Qt::AlignRight)
            align = 3;
        else if (f.alignment & Qt::AlignHCenter)
            align = 2;
        if (f.wrap)
            align |= 0x08;
        align |= (f.alignment & Qt::AlignTop) ? 0x00 : (f.alignment & Qt::AlignVCenter) ? 0x10 : 0x20;
        std::uint32_t border1 = 0, border2 = 0;
        if (f.border) {
            const std::uint32_t line = f.borderLine == CellFormat::Line::Dashed ? 3 : 1;
            const std::uint32_t icv = f.borderColor.isValid() ? colour(f.borderColor) : kWindowText;
            // Four bits of line style for each of the four sides, then seven bits of colour for
            // left and right; border2 takes top and bottom. A thin line in the window text colour
            // (64) gives 0x20401111 and 0x2040.
            border1 = line | (line << 4) | (line << 8) | (line << 12) | (icv << 16) | (icv << 23);
            border2 = icv | (icv << 7);
        }
        // Pattern colour in the low seven bits, its background in the next seven. For a solid fill
        // the visible colour is the pattern colour, so the cell's background goes into the low
        // bits.
        unsigned fill = kWindowText | (kWindowBackground << 7);
        if (f.background.isValid()) {
            border2 |= std::uint32_t(1) << 26; // solid
            fill = colour(f.background) | (kWindowBackground << 7);
        }
        const QByteArray data = xfData(unsigned(font(f)), format, 0x0001, align, 0xFC, border1, border2, fill);
        // A format that packs to the plain look maps to the fixed record 15 instead of a new one.
        // writeBlank() depends on this to recognise a cell without any look.
        if (data == xfData(0, 0, 0x0001, 0x20, 0xFC, 0, 0, kWindowText | (kWindowBackground << 7)))
            return kDefaultXf;
        if (auto it = xfIndex.find(data); it != xfIndex.end())
            return it->second;
        xfs.push_back(data);
        // The vector has already grown, so the first own format gets 15 + 1 = 16, directly after
        // the fixed records.
        const int index = 15 + int(xfs.size());
        xfIndex[data] = index;
        return index;
    }

    bool inRange(int row, int column)
    {
        if (row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns)
            return true;
        fail(QStringLiteral("셀 위치가 범위를 벗어났습니다 (행 %1, 열 %2).").arg(row).arg(column));
        return false;
    }

    // Returns the shared-string index of a text, adding it on first use. Writing "A", "B", "A"
    // leaves two strings and a reference count of three; the string table stores both numbers.
    std::uint32_t text(const QString &s)
    {
        ++references;
        if (auto it = stringIndex.constFind(s); it != stringIndex.cend())
            return *it;
        const auto index = std::uint32_t(strings.size());
        strings.push_back({s, {}, {}});
        stringIndex.insert(s, index);
        return index;
    }

    QByteArray sheetStream(const Sheet &s, bool isActive) const;
    QByteArray stream() const;
};

// Writes one worksheet from its BOF to its EOF record. It only reads, so every index and colour it
// needs must have been settled by the write calls.
QByteArray WorkbookWriter::Impl::sheetStream(const Sheet &s, bool isActive) const
{
    QByteArray out, d;
    put16(d, 0x0600), put16(d, 0x0010), put16(d, 0x0DBB), put16(d, 0x07CC), put32(d, 0), put32(d, 0x06);
    append(out, Bof, d);
    // The calculation, outline and row settings Excel writes into every sheet, at their defaults.
    const auto small = [&](std::uint16_t id, unsigned value) {
        QByteArray v;
        put16(v, value);
        append(out, id, v);
    };
    small(0x000D, 1);   // CALCMODE: automatic
    small(CalcCount, 100);
    small(0x000F, 1);   // CALCREFMODE: A1
    small(0x0011, 0);   // CALCITER: off
    d.clear(), putDouble(d, 0.001);
    append(out, 0x0010, d); // CALCDELTA
    small(0x005F, 1);   // SAVERECALC
    small(0x002A, 0);   // PRINTHEADERS
    small(0x002B, 0);   // PRINTGRIDLINES
    small(0x0082, 1);   // GRIDSET
    d.clear(), put16(d, 0), put16(d, 0), put16(d, 0), put16(d, 0);
    append(out, 0x0080, d); // GUTS: no outline
    d.clear(), put16(d, 0), put16(d, 255);
    append(out, 0x0225, d); // DEFAULTROWHEIGHT: 12.75 points
    small(0x0081, 0x04C1); // WSBOOL
    d.clear(), put16(d, 8);
    append(out, DefColWidth, d);
    for (const auto &[column, width] : s.widths) {
        d.clear();
        put16(d, unsigned(column)), put16(d, unsigned(column)), put16(d, storedWidth(width));
        put16(d, kDefaultXf), put16(d, 0x0002), put16(d, 0);
        append(out, ColInfo, d);
    }
    // Starts from an inverted range so that the first cell sets all four bounds; lastRow stays -1
    // when the sheet has no cells.
    int firstRow = kMaxRows, lastRow = -1, firstColumn = kMaxColumns, lastColumn = -1;
    // Per row: the columns it holds, for its ROW record.
    std::map<int, std::pair<int, int>> spans;
    for (const auto &[at, cell] : s.cells) {
        firstRow = std::min(firstRow, at.first), lastRow = std::max(lastRow, at.first);
        firstColumn = std::min(firstColumn, at.second), lastColumn = std::max(lastColumn, at.second);
        // Cells arrive in column order, so the first one seen in a row is already its leftmost and
        // only the right end can move.
        auto [it, fresh] = spans.try_emplace(at.first, at.second, at.second);
        if (!fresh)
            it->second.second = std::max(it->second.second, at.second);
    }
    d.clear();
    // The end row and column are exclusive: cells from B3 to D5 give rows 2 to 5 and columns 1 to
    // 4. A sheet without cells stores zeros.
    if (lastRow < 0)
        put32(d, 0), put32(d, 0), put16(d, 0), put16(d, 0);
    else
        put32(d, std::uint32_t(firstRow)), put32(d, std::uint32_t(lastRow + 1)), put16(d, unsigned(firstColumn)),
            put16(d, unsigned(lastColumn + 1));
    put16(d, 0);
    append(out, Dimension, d);

    // Joins rows that hold cells with rows that only have a height. Every cell's row must be in
    // here, or the block loop would write the cell without its ROW record.
    std::map<int, bool> rows; // the rows with a ROW record
    for (const auto &[row, span] : spans)
        rows[row] = true;
    for (const auto &[row, height] : s.heights)
        rows[row] = true;
    auto cell = s.cells.begin();
    // A block ends at the next multiple of 32: row 70 gives (70 / 32 + 1) * 32 = 96. Blocks
    // without rows are skipped, since the next one starts from the next row present.
    for (auto block = rows.begin(); block != rows.end();) {
        // Excel's row blocks: the ROW records of up to 32 rows, then their cells.
        const int blockEnd = (block->first / 32 + 1) * 32;
        auto it = block;
        for (; it != rows.end() && it->first < blockEnd; ++it) {
            const int row = it->first;
            const auto span = spans.find(row);
            const auto height = s.heights.find(row);
            d.clear();
            put16(d, unsigned(row));
            put16(d, span == spans.end() ? 0 : unsigned(span->second.first));
            put16(d, span == spans.end() ? 0 : unsigned(span->second.second + 1));
            // Heights are in twentieths of a point, 255 being the default 12.75 points. The 0x40
            // flag below marks a height that was set by hand, so Excel does not fit the row to its
            // content.
            put16(d, height == s.heights.end() ? 255 : unsigned(std::lround(std::max(0.0, height->second) * 20)));
            put16(d, 0), put16(d, 0);
            d.append(char(height == s.heights.end() ? 0x00 : 0x40)).append(char(0x01));
            put16(d, kDefaultXf);
            append(out, Row, d);
        }
        // The iterator carries on from the previous block. This works because rows and cells are
        // both sorted by row.
        for (; cell != s.cells.end() && cell->first.first < blockEnd; ++cell) {
            const auto &[at, c] = *cell;
            d.clear();
            put16(d, unsigned(at.first)), put16(d, unsigned(at.second)), put16(d, unsigned(c.xf));
            switch (c.kind) {
            case Cell::Text:
                put32(d, c.sst);
                append(out, LabelSst, d);
                break;
            case Cell::Number:
                putDouble(d, c.number);
                append(out, Number, d);
                break;
            case Cell::Blank:
                append(out, Blank, d);
                break;
            }
        }
        block = it;
    }

    d.clear();
    // The two bits of 0x0600 mark the sheet as selected and as the one shown. They must match the
    // active index that stream() puts into WINDOW1.
    put16(d, 0x00B6 | (isActive ? 0x0600 : 0)), put16(d, 0), put16(d, 0), put16(d, kWindowText), put16(d, 0);
    put16(d, 0), put16(d, 0), put32(d, 0);
    append(out, Window2, d);
    // Excel takes at most 1026 ranges in one record, so 2000 merges become records of 1026 and
    // 974. A full one holds 2 + 1026 * 8 = 8210 bytes, within the 8224 a BIFF8 record may have.
    for (std::size_t i = 0; i < s.merges.size(); i += 1026) {
        const std::size_t n = std::min<std::size_t>(1026, s.merges.size() - i);
        d.clear();
        put16(d, unsigned(n));
        for (std::size_t k = i; k < i + n; ++k) {
            const Range &m = s.merges[k];
            // The record wants both rows before both columns, unlike the order of Range.
            put16(d, unsigned(m.r1)), put16(d, unsigned(m.r2)), put16(d, unsigned(m.c1)), put16(d, unsigned(m.c2));
        }
        append(out, MergeCells, d);
    }
    append(out, Eof, {});
    return out;
}

// Puts together the whole Workbook stream: the global records first, then the sheets. Order
// matters, as XF records refer to fonts by position and cells refer to XF records by position.
QByteArray WorkbookWriter::Impl::stream() const
{
    QByteArray g, d;
    put16(d, 0x0600), put16(d, 0x0005), put16(d, 0x0DBB), put16(d, 0x07CC), put32(d, 0), put32(d, 0x06);
    append(g, Bof, d);
    d.clear(), put16(d, 1200); // the texts are Unicode
    append(g, CodePage, d);
    // The workbook's protection, backup and calculation flags Excel writes, all at their defaults.
    for (const auto &[id, value] : {std::pair<std::uint16_t, unsigned>{0x0019, 0}, {0x0012, 0}, {0x0013, 0},
                                    {0x0040, 0}, {0x008D, 0}, {0x000E, 1}, {0x00DA, 0}}) {
        d.clear(), put16(d, value);
        append(g, id, d);
    }
    d.clear();
    put16(d, 0x0168), put16(d, 0x001E), put16(d, 0x3A98), put16(d, 0x1D4C), put16(d, 0x0038);
    put16(d, unsigned(active)), put16(d, 0), put16(d, 1), put16(d, 0x0258);
    append(g, Window1, d);
    d.clear(), put16(d, 0);
    append(g, DateMode, d);
    for (const auto &[name, twips, bold, icv] : fonts) {
        d.clear();
        // Bold twice: by its weight, and by the flag older readers look at.
        put16(d, unsigned(twips)), put16(d, bold ? 1 : 0), put16(d, icv), put16(d, bold ? 700 : 400), put16(d, 0);
        // 129 is the Hangul character set, chosen when the font's name does not fit Latin-1.
        d.append(char(0)).append(char(0)).append(char(fitsLatin1(name) ? 0 : 129)).append(char(0));
        putShortString(d, name);
        append(g, Font, d);
    }
    // The map runs in order of the code, not of the index, which is fine because each record names
    // its own index.
    for (const auto &[code, index] : formatIndex) {
        d.clear();
        put16(d, unsigned(index));
        putString(d, QString::fromLatin1(code));
        append(g, Format, d);
    }
    const unsigned plainFill = kWindowText | (kWindowBackground << 7);
    // Fifteen style formats, then the plain cell format. Adding or removing one here shifts every
    // index that xf() has handed out.
    for (int i = 0; i < 15; ++i)
        append(g, Xf, xfData(0, 0, 0xFFF5, 0x20, i == 0 ? 0x00 : 0xF4, 0, 0, plainFill));
    append(g, Xf, xfData(0, 0, 0x0001, 0x20, 0x00, 0, 0, plainFill));
    for (const QByteArray &x : xfs)
        append(g, Xf, x);
    d.clear(), put16(d, 0x8000), d.append(char(0)).append(char(0xFF)); // "Normal" on XF 0
    append(g, Style, d);
    d.clear(), put16(d, unsigned(palette.size()));
    for (std::uint32_t rgb : palette)
        d.append(char(rgb >> 16)).append(char((rgb >> 8) & 0xFF)).append(char(rgb & 0xFF)).append(char(0));
    append(g, Palette, d);
    std::vector<qsizetype> sheetOffsetAt;
    for (const Sheet &s : sheets) {
        // A record starts with four bytes of type and length, and the sheet's offset is the first
        // field after them. The zero written below is only a placeholder for it.
        sheetOffsetAt.push_back(g.size() + 4);
        d.clear(), put32(d, 0), d.append(char(0)).append(char(0));
        putShortString(d, s.name);
        append(g, BoundSheet, d);
    }
    d.clear(), put16(d, 82), put16(d, 82); // COUNTRY: Korea
    append(g, 0x008C, d);
    g.append(sstRecords(strings, references, g.size()));
    append(g, Eof, {});

    QByteArray out = g;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // The size before appending is exactly where this sheet's BOF will start, so the offset
        // has to be set before the append.
        set32(out, sheetOffsetAt[i], std::uint32_t(out.size()));
        out.append(sheetStream(sheets[i], int(i) == active));
    }
    return out;
}

WorkbookWriter::WorkbookWriter(const QString &path) : d_(std::make_unique<Impl>())
{
    d_->path = path;
}

WorkbookWriter::~WorkbookWriter() = default;

void WorkbookWriter::addSheet(const QString &name)
{
    d_->addSheet(name);
}

void WorkbookWriter::activateSheet()
{
    // Calling sheet() first makes sure there is a current index to copy; activating before any
    // other call creates "Sheet1".
    if (d_->sheet())
        d_->active = d_->current;
}

void WorkbookWriter::setColumnWidth(int column, double characters)
{
    // Row 0 stands in so that only the column is really checked. The width stays in characters
    // until sheetStream() converts it.
    if (Impl::Sheet *s = d_->sheet(); s && d_->inRange(0, column))
        s->widths[column] = characters;
}

void WorkbookWriter::setRowHeight(int row, double points)
{
    // 409 points is the tallest row Excel allows; taller requests are cut without an error.
    if (Impl::Sheet *s = d_->sheet(); s && d_->inRange(row, 0))
        s->heights[row] = std::min(points, 409.0);
}

void WorkbookWriter::writeText(int row, int column, const QString &text, const CellFormat &format)
{
    Impl::Sheet *s = d_->sheet();
    if (!s || !d_->inRange(row, column))
        return;
    // An empty text needs no string entry, and with a plain format it removes whatever the cell
    // held.
    if (text.isEmpty()) {
        writeBlank(row, column, format);
        return;
    }
    // The length is counted in UTF-16 units. The cell keeps its earlier content, but the recorded
    // error makes close() fail.
    if (text.size() > kMaxCellText) {
        d_->fail(QStringLiteral("셀 %1의 글자가 %2자를 넘습니다.").arg(xlsx::cellName(row, column)).arg(kMaxCellText));
        return;
    }
    // Always a shared-string cell: never a formula ("=SUM(A1)") nor a number ("000123").
    Impl::Cell c;
    c.kind = Impl::Cell::Text;
    c.xf = d_->xf(format);
    c.sst = d_->text(text);
    s->cells[{row, column}] = c;
}

void WorkbookWriter::writeNumber(int row, int column, double value, const CellFormat &format)
{
    Impl::Sheet *s = d_->sheet();
    if (!s || !d_->inRange(row, column))
        return;
    // The format has no NaN or infinity.
    if (!std::isfinite(value)) {
        writeBlank(row, column, format);
        return;
    }
    Impl::Cell c;
    c.kind = Impl::Cell::Number;
    c.xf = d_->xf(format);
    c.number = value;
    s->cells[{row, column}] = c;
}

// Leaves a cell with a look but no content. In the plain format nothing is left to store, so the
// cell is erased, along with any earlier value.
void WorkbookWriter::writeBlank(int row, int column, const CellFormat &format)
{
    Impl::Sheet *s = d_->sheet();
    if (!s || !d_->inRange(row, column))
        return;
    const int xf = d_->xf(format);
    if (xf == kDefaultXf) {
        s->cells.erase({row, column});
        return;
    }
    Impl::Cell c;
    c.xf = xf;
    s->cells[{row, column}] = c;
}

void WorkbookWriter::merge(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text,
                           const CellFormat &format)
{
    // Corners may come in any order. Sorting them first lets the range check, the overlap test and
    // the loops assume first <= last.
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    if (firstColumn > lastColumn)
        std::swap(firstColumn, lastColumn);
    Impl::Sheet *s = d_->sheet();
    if (!s || !d_->inRange(firstRow, firstColumn) || !d_->inRange(lastRow, lastColumn))
        return;
    // A single cell is not a merge, so it is written as a plain text cell.
    if (firstRow == lastRow && firstColumn == lastColumn) {
        writeText(firstRow, firstColumn, text, format);
        return;
    }
    for (const Impl::Range &m : s->merges) {
        // Bounds are inclusive, so sharing one cell counts: A1:B2 and B2:C3 meet in B2. Nothing
        // has been written yet when this returns.
        if (firstRow <= m.r2 && m.r1 <= lastRow && firstColumn <= m.c2 && m.c1 <= lastColumn) {
            d_->fail(QStringLiteral("병합 범위 %1:%2이(가) 이미 병합된 %3:%4와 겹칩니다.")
                         .arg(xlsx::cellName(firstRow, firstColumn), xlsx::cellName(lastRow, lastColumn),
                              xlsx::cellName(m.r1, m.c1), xlsx::cellName(m.r2, m.c2)));
            return;
        }
    }
    // Clears the whole range first, so old values do not stay hidden under the merge. The text
    // comes afterwards because this loop also covers the first cell.
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c)
            writeBlank(r, c, format);
    writeText(firstRow, firstColumn, text, format);
    s->merges.push_back({firstRow, firstColumn, lastRow, lastColumn});
}

// Can be called for real only once: even a failed attempt leaves the workbook closed, and a second
// call just reports an error. On success the caller's error string is left untouched.
bool WorkbookWriter::close(QString *error)
{
    const auto failed = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (d_->closed)
        return failed(d_->firstError.isEmpty() ? QStringLiteral("통합문서가 이미 닫혔습니다.") : d_->firstError);
    // Has to come before closed is set, since sheet() creates nothing after that.
    d_->sheet(); // an empty workbook still gets its one sheet
    d_->closed = true;
    if (!d_->firstError.isEmpty())
        return failed(d_->firstError);
    const QFileInfo info(d_->path);
    if (!info.absoluteDir().exists())
        return failed(QStringLiteral("폴더가 없습니다: %1").arg(QDir::toNativeSeparators(info.absolutePath())));
    QString reason;
    if (!writeCompound(d_->path, {{QStringLiteral("Workbook"), false, d_->stream(), {}}}, &reason))
        return failed(QStringLiteral("파일을 저장할 수 없습니다: %1 (%2)").arg(QDir::toNativeSeparators(d_->path), reason));
    return true;
}

} // namespace kovantu::xls
