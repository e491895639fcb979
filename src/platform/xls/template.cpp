// The template copy: the workbook stream is taken apart into its substreams, the shared strings
// get the block's texts, the first worksheet's cell table is laid out again with the block's
// cells, and the stream positions that the records hold are moved with the records.

#include "platform/xls/biff.h"
#include "platform/xls/compound.h"
#include "platform/xls/workbook.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <functional>
#include <map>

namespace kovantu::xls {

using namespace biff;

namespace {

// These records all begin with row and column, two bytes each, which fillSheet relies on to place
// them.
bool isCell(unsigned id)
{
    switch (id) {
    case LabelSst: case Label: case Blank: case MulBlank: case Number: case Rk: case MulRk: case Formula:
    case BoolErr: case RString:
        return true;
    default:
        return false;
    }
}

// Records that belong to the formula cell before them.
bool followsFormula(unsigned id)
{
    return id == String || id == ShrFmla || id == Array || id == Table || id == Continue;
}

struct Substream {
    qint64 offset = 0; // where its BOF stood in the template's stream
    std::vector<Record> records;
};

// The result includes the 4-byte record header, so row stands at 4, column at 6, the format index
// at 8 and the rest from 10.
QByteArray cellRecord(unsigned id, unsigned row, unsigned column, unsigned xf, const QByteArray &rest = {})
{
    QByteArray d;
    put16(d, row), put16(d, column), put16(d, xf);
    d.append(rest);
    return record(std::uint16_t(id), d);
}

// The cell table of one worksheet: its ROW records and cells by row and column, each cell with
// the records that belong to it (a formula's result string and the like).
struct CellTable {
    // Both maps hold whole records with their headers, so offsets into them are 4 higher than
    // offsets into Record data. Their sort order is the order in which the sheet is written.
    std::map<unsigned, QByteArray> rows;
    std::map<std::pair<unsigned, unsigned>, QByteArray> cells;

    // The format a position shows in the template: its own cell's, else its row's, else its
    // column's, else the default cell format 15.
    unsigned xfOf(unsigned row, unsigned column, const std::vector<Record> &head) const
    {
        if (auto it = cells.find({row, column}); it != cells.end())
            return get16(it->second, 8);
        // Bit 0x80 says that the row has a format of its own, whose index is the low 12 bits of
        // the upper half: 0x00150180 gives 0x15, which is 21.
        if (auto it = rows.find(row); it != rows.end() && (get32(it->second, 16) & 0x80))
            return (get32(it->second, 16) >> 16) & 0x0FFF;
        for (const Record &r : head)
            if (r.id == ColInfo && r.data.size() >= 8 && get16(r.data, 0) <= column && column <= get16(r.data, 2))
                return get16(r.data, 6);
        return 15;
    }
};

// The first worksheet laid out again with the block's cells.
std::vector<QByteArray> fillSheet(const Substream &sheet, const std::vector<QStringList> &block,
                                  const std::function<std::uint32_t(const QString &)> &text)
{
    // Records before the cell table go to head and those after it to tail; the table between them
    // is rebuilt from the maps.
    std::vector<Record> head, tail;
    CellTable table;
    bool inTable = false;
    int depth = 0;
    std::pair<unsigned, unsigned> lastCell{0, 0};
    bool afterCell = false;
    for (std::size_t i = 0; i < sheet.records.size(); ++i) {
        const Record &r = sheet.records[i];
        if (r.id == Bof)
            ++depth;
        // Taken after a BOF has raised the depth and before an EOF lowers it, so the sheet's own
        // BOF and EOF count as own. Records of a nested substream, such as an embedded chart, have
        // depth 2 or more and are copied unchanged.
        const bool own = depth == 1;
        if (r.id == Eof)
            --depth;
        if (own && r.id == Row && r.data.size() >= 16) {
            table.rows[get16(r.data, 0)] = record(Row, r.data);
            inTable = true;
            afterCell = false;
            continue;
        }
        if (own && (r.id == DbCell || r.id == Index))
            continue; // positions of a layout that changes; readers do without them
        if (own && isCell(r.id) && r.data.size() >= 6) {
            inTable = true;
            const unsigned row = get16(r.data, 0), first = get16(r.data, 2);
            if (r.id == MulBlank || r.id == MulRk) {
                // One record of several cells: taken apart into single cells.
                const int unit = r.id == MulBlank ? 2 : 6;
                // The 6 bytes are row, first column and last column. A MulRk of 18 bytes gives (18
                // - 6) / 6 = 2 cells, their parts at 4 and 10.
                const int count = int((r.data.size() - 6) / unit);
                for (int k = 0; k < count; ++k) {
                    const qsizetype at = 4 + qsizetype(k) * unit;
                    table.cells[{row, first + unsigned(k)}] =
                        r.id == MulBlank ? cellRecord(Blank, row, first + unsigned(k), get16(r.data, at))
                                         : cellRecord(Rk, row, first + unsigned(k), get16(r.data, at),
                                                      r.data.mid(at + 2, 4));
                }
                afterCell = false;
            } else {
                lastCell = {row, first};
                table.cells[lastCell] = record(r.id, r.data);
                // Only a formula may be followed by records that belong to it.
                afterCell = r.id == Formula;
            }
            continue;
        }
        if (own && afterCell && followsFormula(r.id)) {
            // Appended to the formula's own bytes, so they move with it. The cell record stays
            // first, which keeps its format index at offset 8.
            table.cells[lastCell].append(record(r.id, r.data));
            continue;
        }
        afterCell = false;
        // Goes to the tail even when the sheet had no row, cell or view, as it must close the
        // sheet.
        if (own && r.id == Eof) {
            tail.push_back(r);
            continue;
        }
        if (own && r.id == Window2)
            inTable = true; // the sheet's view follows its cell table, also an empty one
        (inTable ? tail : head).push_back(r);
    }

    // The formats are collected from the template's table before the loop below replaces its
    // cells. The block's first text lands in row 0, column 0.
    std::map<std::pair<unsigned, unsigned>, unsigned> xfs;
    for (int r = 0; r < int(block.size()); ++r)
        for (int c = 0; c < block[std::size_t(r)].size(); ++c)
            xfs[{unsigned(r), unsigned(c)}] = table.xfOf(unsigned(r), unsigned(c), head);
    for (const auto &[at, xf] : xfs) {
        const QString &value = block[at.first][int(at.second)];
        const bool had = table.cells.count(at) > 0;
        // An empty text clears the cell but keeps its look. Where there was no cell and the format
        // is the default 15, nothing needs to be written.
        if (value.isEmpty()) {
            if (had || xf != 15)
                table.cells[at] = cellRecord(Blank, at.first, at.second, xf);
            continue;
        }
        QByteArray sst;
        put32(sst, text(value));
        // Replaces the whole entry, so a formula here goes together with its result string.
        table.cells[at] = cellRecord(LabelSst, at.first, at.second, xf, sst);
    }

    // Rows and their spans.
    std::map<unsigned, std::pair<unsigned, unsigned>> spans;
    // The first values start above any real index and the last ones at 0, so the first cell sets
    // all four.
    unsigned firstRow = 0xFFFFFFFF, lastRow = 0, firstColumn = 0xFFFF, lastColumn = 0;
    for (const auto &[at, bytes] : table.cells) {
        firstRow = std::min(firstRow, at.first), lastRow = std::max(lastRow, at.first);
        firstColumn = std::min(firstColumn, at.second), lastColumn = std::max(lastColumn, at.second);
        // A new row starts with this column at both ends, and its later cells widen the span.
        auto [it, fresh] = spans.try_emplace(at.first, at.second, at.second);
        it->second.first = std::min(it->second.first, at.second);
        it->second.second = std::max(it->second.second, at.second);
    }
    for (const auto &[row, span] : spans) {
        // Creates an empty entry when the template had no ROW record for this row, which the next
        // test detects.
        QByteArray &rec = table.rows[row];
        if (rec.isEmpty()) {
            QByteArray d;
            // The data comes to 16 bytes, the same layout as the template's rows. Both column
            // bounds are 0, so the step below sees an empty span and fills it in.
            put16(d, row), put16(d, 0), put16(d, 0), put16(d, 255), put16(d, 0), put16(d, 0);
            d.append(char(0)).append(char(0x01));
            put16(d, 15);
            rec = record(Row, d);
        }
        // The second bound is one past the last column. A row with 2 and 5 that now has cells in
        // columns 0 to 3 gets 0 and max(5, 4) = 5. Equal bounds mean no cells, and then the old
        // values must not take part.
        const unsigned mic = get16(rec, 6), mac = get16(rec, 8);
        const bool empty = mic == mac;
        set16(rec, 6, empty ? span.first : std::min(mic, span.first));
        set16(rec, 8, empty ? span.second + 1 : std::max(mac, span.second + 1));
    }

    std::vector<QByteArray> out;
    bool dimension = false;
    for (const Record &r : head) {
        // The used range has to match the new cells. The last row and column are written one past
        // the end: cells in rows 0 to 9 and columns 0 to 2 give 0, 10, 0, 3.
        if (r.id == Dimension) {
            QByteArray d;
            if (table.cells.empty())
                put32(d, 0), put32(d, 0), put16(d, 0), put16(d, 0);
            else
                put32(d, firstRow), put32(d, lastRow + 1), put16(d, firstColumn), put16(d, lastColumn + 1);
            put16(d, 0);
            out.push_back(record(Dimension, d));
            dimension = true;
            continue;
        }
        out.push_back(record(r.id, r.data));
    }
    // A template without the record gets one at the end of the head, just before the rows.
    if (!dimension && !table.cells.empty()) {
        QByteArray d;
        put32(d, firstRow), put32(d, lastRow + 1), put16(d, firstColumn), put16(d, lastColumn + 1), put16(d, 0);
        out.push_back(record(Dimension, d));
    }
    auto cell = table.cells.begin();
    // The inner loop advances the iterator. Row 40 gives a block end of (40 / 32 + 1) * 32 = 64.
    // Every row with cells got its ROW record above, so the blocks reach all cells.
    for (auto it = table.rows.begin(); it != table.rows.end();) {
        // Excel's row blocks: the ROW records of up to 32 rows, then their cells.
        const unsigned blockEnd = (it->first / 32 + 1) * 32;
        for (; it != table.rows.end() && it->first < blockEnd; ++it)
            out.push_back(it->second);
        for (; cell != table.cells.end() && cell->first.first < blockEnd; ++cell)
            out.push_back(cell->second);
    }
    for (; cell != table.cells.end(); ++cell)
        out.push_back(cell->second);
    for (const Record &r : tail)
        out.push_back(record(r.id, r.data));
    return out;
}

} // namespace

// Copies the template to path with the block's texts in its first worksheet. The new sheet is laid
// out first, because that adds to the shared strings; the globals with the string table follow,
// then the sheets, and the sheet offsets are patched last. Nothing is written to path before all
// checks have passed.
bool writeIntoFirstSheet(const QString &templatePath, const QString &path, const std::vector<QStringList> &block,
                         QString *error)
{
    // error may be null. Returning false lets callers report and leave in one statement.
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    std::vector<CompoundEntry> entries;
    QString reason;
    if (!readCompound(templatePath, &entries, &reason))
        return fail(reason);
    // Points into entries, so that list must not change size until the stream has been put back.
    CompoundEntry *workbook = nullptr;
    for (CompoundEntry &e : entries)
        if (!e.storage && e.name.compare(QStringLiteral("Workbook"), Qt::CaseInsensitive) == 0)
            workbook = &e;
    if (!workbook)
        return fail(QStringLiteral("엑셀 97-2003(BIFF8) 통합문서가 아닙니다."));

    std::vector<Record> records;
    if (!split(workbook->data, &records))
        return fail(QStringLiteral("통합문서의 레코드가 중간에 끊겼습니다."));
    // The substreams, each from its BOF to the EOF of the same depth.
    std::vector<Substream> parts;
    {
        // Position in the old stream, header bytes included. BOUNDSHEET records name their sheets
        // by such positions.
        qint64 at = 0;
        int depth = 0;
        for (Record &r : records) {
            if (depth == 0) {
                if (r.id != Bof) {
                    at += 4 + r.data.size();
                    continue; // between substreams: nothing a reader looks at
                }
                parts.push_back({at, {}});
            }
            if (r.id == Bof)
                ++depth;
            else if (r.id == Eof)
                --depth;
            // Must come before the move below, which may leave the record without its data.
            at += 4 + r.data.size();
            parts.back().records.push_back(std::move(r));
        }
    }
    // The stream has to open with a BOF of version 0x0600, BIFF8, and of type 0x0005, the workbook
    // globals.
    if (parts.empty() || parts[0].records.empty() || parts[0].records[0].data.size() < 4
        || get16(parts[0].records[0].data, 0) != 0x0600 || get16(parts[0].records[0].data, 2) != 0x0005)
        return fail(QStringLiteral("엑셀 97-2003(BIFF8) 통합문서가 아닙니다."));

    const Substream &globals = parts[0];
    // The shared strings as the template holds them; the block's texts are added after them.
    std::vector<SstString> strings;
    std::uint32_t references = 0; // counted once the sheets are laid out
    {
        std::vector<QByteArray> sst;
        for (std::size_t i = 0; i < globals.records.size(); ++i) {
            if (globals.records[i].id != Sst)
                continue;
            sst.push_back(globals.records[i].data);
            // Only the Continue records directly after the table belong to it.
            for (std::size_t k = i + 1; k < globals.records.size() && globals.records[k].id == Continue; ++k)
                sst.push_back(globals.records[k].data);
            break;
        }
        if (!sst.empty()) {
            if (!parseSst(sst, &strings))
                return fail(QStringLiteral("통합문서의 공유 문자열을 읽을 수 없습니다."));
        }
    }
    // Only plain texts are reused, since a rich one would bring its formatting into the cell. Of
    // equal texts the first index is kept.
    QHash<QString, std::uint32_t> known;
    for (std::size_t i = 0; i < strings.size(); ++i)
        if (strings[i].runs.isEmpty() && strings[i].ext.isEmpty() && !known.contains(strings[i].text))
            known.insert(strings[i].text, std::uint32_t(i));
    const auto text = [&](const QString &s) {
        if (auto it = known.constFind(s); it != known.cend())
            return *it;
        // Added at the end only, so the indices in the template's cells and other sheets stay
        // valid.
        strings.push_back({s, {}, {}});
        known.insert(s, std::uint32_t(strings.size() - 1));
        return std::uint32_t(strings.size() - 1);
    };

    // The first worksheet named by the workbook.
    std::vector<std::pair<std::size_t, qint64>> sheetsAt; // BOUNDSHEET record, the substream's old offset
    qint64 firstSheet = -1;
    for (std::size_t i = 0; i < globals.records.size(); ++i) {
        const Record &r = globals.records[i];
        if (r.id != BoundSheet || r.data.size() < 6)
            continue;
        sheetsAt.push_back({i, qint64(get32(r.data, 0))});
        // Type 0 is a worksheet, so a chart or macro sheet in front is passed over.
        if (firstSheet < 0 && std::uint8_t(r.data[5]) == 0)
            firstSheet = qint64(get32(r.data, 0));
    }
    // Part 0 is the globals, so 0 can stand for not found.
    std::size_t first = 0;
    for (std::size_t p = 1; p < parts.size(); ++p)
        if (parts[p].offset == firstSheet)
            first = p;
    if (first == 0)
        return fail(QStringLiteral("통합문서에 워크시트가 없습니다."));
    // Checked before the layout: 32767 characters is the cell limit of Excel, and 65536 rows by
    // 256 columns is the size of an .xls sheet, which keeps row numbers within 16 bits.
    for (const QStringList &row : block)
        for (const QString &cell : row)
            if (cell.size() > 32767)
                return fail(QStringLiteral("셀의 글자가 32767자를 넘습니다."));
    if (block.size() > 65536 || std::any_of(block.begin(), block.end(), [](const QStringList &r) { return r.size() > 256; }))
        return fail(QStringLiteral("셀 위치가 범위를 벗어났습니다."));

    std::vector<std::vector<QByteArray>> laidOut(parts.size());
    // Has to run before sstRecords, as it calls text and so extends strings. Only this entry of
    // laidOut is filled; other sheets are copied from their records.
    laidOut[first] = fillSheet(parts[first], block, text);
    // The table counts the cells that use it, as they now stand.
    references = 0;
    for (std::size_t p = 1; p < parts.size(); ++p) {
        if (p == first) {
            // A laid-out entry starts with its record header, so the id is at 0.
            for (const QByteArray &rec : laidOut[p])
                references += get16(rec, 0) == LabelSst ? 1 : 0;
            continue;
        }
        for (const Record &r : parts[p].records)
            references += r.id == LabelSst ? 1 : 0;
    }

    // The globals again, the shared strings in the place of the old ones.
    QByteArray stream;
    std::map<std::size_t, qsizetype> boundSheetAt; // record index -> its position in the stream
    bool sstWritten = false;
    for (std::size_t i = 0; i < globals.records.size(); ++i) {
        const Record &r = globals.records[i];
        if (r.id == Sst) {
            // The current stream size is where the Sst record will start, which the positions in
            // ExtSst depend on.
            if (!sstWritten)
                stream.append(sstRecords(strings, references, stream.size()));
            sstWritten = true;
            while (i + 1 < globals.records.size() && globals.records[i + 1].id == Continue)
                ++i;
            continue;
        }
        // sstRecords has written a new one, and the old positions no longer hold.
        if (r.id == ExtSst)
            continue;
        // A template without shared strings gets the table just before the globals end, because
        // the new cells refer to it.
        if (r.id == Eof && !sstWritten) {
            stream.append(sstRecords(strings, references, stream.size()));
            sstWritten = true;
        }
        // Skips the record header: the sheet's offset is the first field of the data.
        if (r.id == BoundSheet)
            boundSheetAt[i] = stream.size() + 4;
        append(stream, r.id, r.data);
    }
    // The sheets after them, each moved by as much as the stream before it grew or shrank.
    std::map<qint64, qint64> moved; // old offset -> new
    for (std::size_t p = 1; p < parts.size(); ++p) {
        const qint64 now = stream.size();
        moved[parts[p].offset] = now;
        if (p == first) {
            for (const QByteArray &rec : laidOut[p])
                stream.append(rec);
            continue;
        }
        // A sheet that stood at 5000 and now starts at 5300 has a shift of 300. Its records keep
        // their sizes, so one shift holds for all positions inside it.
        const qint64 shift = now - parts[p].offset;
        for (const Record &r : parts[p].records) {
            QByteArray data = r.data;
            if (r.id == Index && data.size() >= 16) {
                // Stream positions of the sheet's DEFCOLWIDTH and DBCELL records.
                for (qsizetype at = 12; at + 4 <= data.size(); at += 4)
                    if (get32(data, at) != 0)
                        set32(data, at, std::uint32_t(get32(data, at) + shift));
            }
            append(stream, r.id, data);
        }
    }
    // Possible only now that every sheet has its place. The field has a fixed size, so overwriting
    // it moves nothing.
    for (const auto &[index, old] : sheetsAt)
        if (auto it = moved.find(old); it != moved.end())
            set32(stream, boundSheetAt[index], std::uint32_t(it->second));
    // The other streams and storages of the template go into the new file as they were read.
    workbook->data = stream;

    if (!writeCompound(path, entries, &reason))
        return fail(QStringLiteral("파일을 저장할 수 없습니다: %1 (%2)").arg(QDir::toNativeSeparators(path), reason));
    return true;
}

} // namespace kovantu::xls
