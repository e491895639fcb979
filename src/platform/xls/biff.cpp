/*
 * Builds and takes apart BIFF8 records: little-endian numbers, flagged texts, record framing and
 * the shared-string table. The byte helpers carry everything above them, and they check no bounds,
 * so callers must know that the bytes they read or overwrite exist. Framing does not split long
 * data; the shared-string writer does that itself, because where a break may fall depends on what
 * is being written. The parser mirrors those rules, so a change to how one side crosses a record
 * border needs the same change on the other.
 */
#include "platform/xls/biff.h"

#include <algorithm>
#include <cstring>

namespace kovantu::xls::biff {

void put16(QByteArray &b, unsigned v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// The low half goes first, which keeps the eight bytes little-endian: 1.0 is 0x3FF0000000000000
// and ends in the bytes F0 3F.
void putDouble(QByteArray &b, double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    put32(b, std::uint32_t(bits));
    put32(b, std::uint32_t(bits >> 32));
}

unsigned get16(const QByteArray &b, qsizetype at)
{
    // Without the cast to an unsigned byte, a char such as 0xFF could widen to -1 and spill ones
    // into the high byte.
    return unsigned(std::uint8_t(b[at])) | (unsigned(std::uint8_t(b[at + 1])) << 8);
}

std::uint32_t get32(const QByteArray &b, qsizetype at)
{
    return get16(b, at) | (std::uint32_t(get16(b, at + 2)) << 16);
}

void set16(QByteArray &b, qsizetype at, unsigned v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void set32(QByteArray &b, qsizetype at, std::uint32_t v)
{
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}

bool fitsLatin1(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// With wide false only the low byte of each character is kept, so callers must have checked
// fitsLatin1 first.
void putChars(QByteArray &b, const QString &s, bool wide)
{
    for (QChar c : s) {
        if (wide)
            put16(b, c.unicode());
        else
            b.append(char(c.unicode()));
    }
}

void putShortString(QByteArray &b, const QString &s)
{
    // Width is decided on the whole text, so a wide character past the cut still makes the first
    // 255 two bytes each. The length counts UTF-16 units, not bytes.
    const bool wide = !fitsLatin1(s);
    b.append(char(std::min<qsizetype>(s.size(), 255)));
    b.append(char(wide ? 1 : 0));
    putChars(b, s.left(255), wide);
}

void putString(QByteArray &b, const QString &s)
{
    const bool wide = !fitsLatin1(s);
    // The count field has 16 bits, so the text may have at most 65535 UTF-16 units.
    put16(b, unsigned(s.size()));
    b.append(char(wide ? 1 : 0));
    putChars(b, s, wide);
}

// The size field also has 16 bits, and nothing is split here: the caller keeps data within
// kMaxRecordData.
void append(QByteArray &stream, std::uint16_t id, const QByteArray &data)
{
    put16(stream, id);
    put16(stream, unsigned(data.size()));
    stream.append(data);
}

QByteArray record(std::uint16_t id, const QByteArray &data)
{
    QByteArray out;
    append(out, id, data);
    return out;
}

bool split(const QByteArray &stream, std::vector<Record> *records)
{
    qsizetype at = 0;
    // One to three bytes left at the end cannot hold a header and are passed over without failing.
    // Records found before a failure stay in the list.
    while (at + 4 <= stream.size()) {
        const unsigned id = get16(stream, at), size = get16(stream, at + 2);
        if (at + 4 + qsizetype(size) > stream.size())
            return false;
        records->push_back({std::uint16_t(id), stream.mid(at + 4, size)});
        at += 4 + size;
    }
    return true;
}

QByteArray sstRecords(const std::vector<SstString> &strings, std::uint32_t references, qint64 streamOffset)
{
    QByteArray out, cur;
    bool first = true;
    // Closes the record being filled. The first one goes out as Sst and the later ones as
    // Continue.
    const auto flush = [&] {
        append(out, first ? Sst : Continue, cur);
        first = false;
        cur.clear();
    };
    const int count = int(strings.size());
    put32(cur, references);
    put32(cur, std::uint32_t(count));
    // Where every dsst-th text starts, for a reader that looks one up without reading the rest.
    const int dsst = std::max(8, (count + 127) / 128);
    QByteArray ext;
    put16(ext, unsigned(dsst));
    for (int i = 0; i < count; ++i) {
        const SstString &s = strings[std::size_t(i)];
        const bool wide = !fitsLatin1(s.text);
        const int unit = wide ? 2 : 1;
        const bool rich = !s.runs.isEmpty(), phonetic = !s.ext.isEmpty();
        // The header never splits, and the first character goes with it.
        const int header = 3 + (rich ? 2 : 0) + (phonetic ? 4 : 0);
        // A plain wide text needs 3 + 2 = 5 bytes here: at 8219 bytes it still fits, at 8220 a new
        // record starts.
        if (cur.size() + header + (s.text.isEmpty() ? 0 : unit) > kMaxRecordData)
            flush();
        if (i % dsst == 0) {
            // The stream position adds 4 for the header that the open record gets only when
            // flushed. The second number is the same place counted from that record's start, 12
            // for the very first text.
            put32(ext, std::uint32_t(streamOffset + out.size() + 4 + cur.size()));
            put16(ext, unsigned(4 + cur.size()));
            put16(ext, 0);
        }
        put16(cur, unsigned(s.text.size()));
        cur.append(char((wide ? 0x01 : 0) | (phonetic ? 0x04 : 0) | (rich ? 0x08 : 0)));
        if (rich)
            put16(cur, unsigned(s.runs.size() / 4));
        if (phonetic)
            put32(cur, std::uint32_t(s.ext.size()));
        // Room is counted in whole characters, so a wide one is never cut in half and a record may
        // end one byte short of the limit.
        for (qsizetype done = 0; done < s.text.size();) {
            const qsizetype room = (kMaxRecordData - cur.size()) / unit;
            if (room <= 0) {
                flush();
                cur.append(char(wide ? 1 : 0)); // the characters go on: their flag byte again
                continue;
            }
            const qsizetype take = std::min(room, s.text.size() - done);
            putChars(cur, s.text.mid(done, take), wide);
            done += take;
        }
        // A run stays whole within a record, and no flag byte is repeated when runs go on in the
        // next one.
        for (qsizetype r = 0; r + 4 <= s.runs.size(); r += 4) {
            if (cur.size() + 4 > kMaxRecordData)
                flush();
            cur.append(s.runs.mid(r, 4));
        }
        // The phonetic block may break at any byte.
        for (qsizetype e = 0; e < s.ext.size();) {
            if (cur.size() >= kMaxRecordData)
                flush();
            const qsizetype take = std::min<qsizetype>(kMaxRecordData - cur.size(), s.ext.size() - e);
            cur.append(s.ext.mid(e, take));
            e += take;
        }
    }
    // Runs for an empty table too, which still needs its record with the two counts.
    flush();
    append(out, ExtSst, ext);
    return out;
}

namespace {

// Reads across the Sst record and its Continue records.
struct SstReader {
    const std::vector<QByteArray> &parts;
    std::size_t p = 0;
    qsizetype o = 0;

    // Also steps over used-up and empty parts, so afterwards p and o point at a readable byte
    // unless it returns true.
    bool atEnd()
    {
        while (p < parts.size() && o >= parts[p].size()) {
            ++p;
            o = 0;
        }
        return p >= parts.size();
    }
    // Crosses record borders without looking for a flag byte, so it suits headers, runs and
    // phonetic data but not characters.
    bool bytes(qsizetype n, QByteArray *out)
    {
        while (n > 0) {
            if (atEnd())
                return false;
            const qsizetype take = std::min(n, parts[p].size() - o);
            if (out)
                out->append(parts[p].mid(o, take));
            o += take;
            n -= take;
        }
        return true;
    }
    bool chars(qsizetype n, bool wide, QString *out)
    {
        while (n > 0) {
            // atEnd would step to the next part without consuming its flag byte, so the border is
            // handled here.
            if (o >= parts[p].size()) {
                // Characters going on in the next record start with their flag byte.
                if (++p >= parts.size())
                    return false;
                o = 0;
                if (parts[p].isEmpty())
                    return false;
                // The width may change in the middle of a text, as each record states its own.
                wide = (std::uint8_t(parts[p][0]) & 1) != 0;
                o = 1;
                continue;
            }
            const int unit = wide ? 2 : 1;
            const qsizetype take = std::min(n, (parts[p].size() - o) / unit);
            // A single byte left over for a wide character means the data is malformed.
            if (take <= 0)
                return false;
            for (qsizetype i = 0; i < take; ++i, o += unit)
                out->append(QChar(wide ? char16_t(get16(parts[p], o)) : char16_t(std::uint8_t(parts[p][o]))));
            n -= take;
        }
        return true;
    }
};

} // namespace

bool parseSst(const std::vector<QByteArray> &parts, std::vector<SstString> *out)
{
    if (parts.empty() || parts[0].size() < 8)
        return false;
    const std::uint32_t unique = get32(parts[0], 4);
    SstReader r{parts, 0, 8};
    // Data that ends cleanly between two texts is accepted, even when fewer were found than the
    // header announced.
    for (std::uint32_t i = 0; i < unique && !r.atEnd(); ++i) {
        QByteArray head;
        if (!r.bytes(3, &head))
            return false;
        const unsigned cch = get16(head, 0);
        const unsigned flags = std::uint8_t(head[2]);
        QByteArray extra;
        // The run count comes before the phonetic size: with both flags set, 6 bytes are read, the
        // count at 0 and the size at 2.
        if (!r.bytes(((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0), &extra))
            return false;
        const unsigned runs = (flags & 0x08) ? get16(extra, 0) : 0;
        const std::uint32_t extSize = (flags & 0x04) ? get32(extra, (flags & 0x08) ? 2 : 0) : 0;
        SstString s;
        if (!r.chars(cch, flags & 0x01, &s.text) || !r.bytes(qsizetype(runs) * 4, &s.runs)
            || !r.bytes(qsizetype(extSize), &s.ext))
            return false;
        out->push_back(std::move(s));
    }
    return true;
}

const std::vector<std::uint32_t> &defaultPalette()
{
    // Element 0 belongs to colour index 8, so an index is looked up after subtracting 8. The list
    // is built on the first call and shared after that.
    static const std::vector<std::uint32_t> palette = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
        0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
        0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
        0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
        0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
    };
    return palette;
}

} // namespace kovantu::xls::biff
