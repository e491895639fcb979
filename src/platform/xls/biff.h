#pragma once

// The BIFF8 records of an .xls workbook stream, as the writer and the template copy use them.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace kovantu::xls::biff {

enum Id : std::uint16_t {
    Formula = 0x0006, Eof = 0x000A, CalcCount = 0x000C, DateMode = 0x0022, Continue = 0x003C,
    Window1 = 0x003D, CodePage = 0x0042, DefColWidth = 0x0055, ColInfo = 0x007D, BoundSheet = 0x0085,
    Palette = 0x0092, MulRk = 0x00BD, MulBlank = 0x00BE, RString = 0x00D6, DbCell = 0x00D7, Xf = 0x00E0,
    MergeCells = 0x00E5, Sst = 0x00FC, LabelSst = 0x00FD, ExtSst = 0x00FF, Dimension = 0x0200, Blank = 0x0201,
    Number = 0x0203, Label = 0x0204, BoolErr = 0x0205, String = 0x0207, Row = 0x0208, Index = 0x020B,
    Array = 0x0221, Table = 0x0236, Window2 = 0x023E, Rk = 0x027E, Style = 0x0293, Font = 0x0031,
    Format = 0x041E, ShrFmla = 0x04BC, Bof = 0x0809,
};

// The most data one record holds; longer data goes on in Continue records.
inline constexpr int kMaxRecordData = 8224;

struct Record {
    std::uint16_t id = 0;
    QByteArray data;
};

// Little-endian building blocks.
void put16(QByteArray &b, unsigned v);
void put32(QByteArray &b, std::uint32_t v);
void putDouble(QByteArray &b, double v);
unsigned get16(const QByteArray &b, qsizetype at);
std::uint32_t get32(const QByteArray &b, qsizetype at);
void set16(QByteArray &b, qsizetype at, unsigned v);
void set32(QByteArray &b, qsizetype at, std::uint32_t v);

// A text as its characters: one byte each when none lies above U+00FF, otherwise UTF-16; the flag
// byte tells which.
bool fitsLatin1(const QString &s);
void putChars(QByteArray &b, const QString &s, bool wide);
// A text with a one-byte (short) or two-byte length before its flag byte.
void putShortString(QByteArray &b, const QString &s);
void putString(QByteArray &b, const QString &s);

// One record, header and data, appended to a stream.
void append(QByteArray &stream, std::uint16_t id, const QByteArray &data);
QByteArray record(std::uint16_t id, const QByteArray &data);
// The records of a stream; false at a record cut short.
bool split(const QByteArray &stream, std::vector<Record> *records);

// One text of the shared-string table, its formatting runs and phonetic block kept as read.
struct SstString {
    QString text;
    QByteArray runs; // 4 bytes per run
    QByteArray ext;
};

// The table as an Sst record and as many Continue records as it needs (a text may go on in the
// next record, which then starts with its flag byte), then its ExtSst, given where in the stream
// the Sst record will start and how many cells use the table.
QByteArray sstRecords(const std::vector<SstString> &strings, std::uint32_t references, qint64 streamOffset);
// The texts of an Sst record's data and the data of its Continue records.
bool parseSst(const std::vector<QByteArray> &parts, std::vector<SstString> *out);

// Excel's 56 colours of indices 8 to 63.
const std::vector<std::uint32_t> &defaultPalette();

} // namespace kovantu::xls::biff
