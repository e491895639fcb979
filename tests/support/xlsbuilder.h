#pragma once

// A real Excel 97-2003 workbook made in memory, for the tests of the .xls reading.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace kovantu::test {

// The smallest BIFF8 workbook in an OLE2 compound file, as Excel 97-2003 saved them: one sheet
// whose text cells come from the shared string table and whose numbers are NUMBER records.
class XlsBuilder {
public:
    void text(int row, int column, const QString &value)
    {
        cells_.push_back({row, column, value, 0, true});
    }
    // A number shown in number format `format` (a built-in id, 14 a date, 2 "0.00"; or one of
    // customFormat()).
    void number(int row, int column, double value, int format = 0)
    {
        cells_.push_back({row, column, {}, value, false, format});
    }
    // The id of a format code of the workbook's own ("yyyy\"년\" m\"월\"").
    int customFormat(const QString &code)
    {
        formats_.push_back(code);
        return 163 + int(formats_.size());
    }
    // Dates count from 1904-01-01 rather than 1900-01-01.
    void setDate1904(bool on) { date1904_ = on; }

    QByteArray file() const
    {
        QStringList strings;
        for (const Cell &c : cells_)
            if (c.isText && !strings.contains(c.text))
                strings << c.text;

        // Streams under 4096 bytes would live in the mini stream; an unused filler string in
        // the shared string table keeps this one in ordinary sectors.
        const QByteArray filler(4200, 'x');
        QByteArray sst = u32(quint32(strings.size() + 1)) + u32(quint32(strings.size() + 1));
        for (const QString &s : strings)
            sst += u16(quint16(s.size())) + char(1) + utf16(s);
        sst += u16(quint16(filler.size())) + char(0) + filler;
        QByteArray sheetName = utf16(QStringLiteral("Sheet1"));

        // One cell style (XF) per number format used; style 0 is the general one.
        std::vector<int> styles{0};
        for (const Cell &c : cells_)
            if (std::find(styles.begin(), styles.end(), c.format) == styles.end())
                styles.push_back(c.format);
        QByteArray formatting = record(0x0022, u16(date1904_ ? 1 : 0));
        for (size_t i = 0; i < formats_.size(); ++i)
            formatting += record(0x041E, u16(quint16(164 + i)) + u16(quint16(formats_[i].size())) + char(1) +
                                             utf16(formats_[i]));
        for (int f : styles)
            formatting += record(0x00E0, u16(0) + u16(quint16(f)) + u16(0x0001) + QByteArray(14, '\0'));
        // Globals; BOUNDSHEET names where the sheet's BOF starts, known once the globals are laid.
        auto globals = [&](quint32 sheetAt) {
            return record(0x0809, u16(0x0600) + u16(0x0005) + u16(0) + u16(1997) + u32(0) + u32(0x0600)) +
                   record(0x0042, u16(1200)) + formatting +
                   record(0x0085, u32(sheetAt) + u16(0) + char(6) + char(1) + sheetName) + record(0x00FC, sst) +
                   record(0x000A, {});
        };
        const QByteArray head = globals(0);
        QByteArray sheet = record(0x0809, u16(0x0600) + u16(0x0010) + u16(0) + u16(1997) + u32(0) + u32(0x0600));
        int rows = 0, columns = 0;
        for (const Cell &c : cells_) {
            rows = std::max(rows, c.row + 1);
            columns = std::max(columns, c.column + 1);
        }
        sheet += record(0x0200, u32(0) + u32(quint32(rows)) + u16(0) + u16(quint16(columns)) + u16(0));
        for (const Cell &c : cells_) {
            const auto style = std::find(styles.begin(), styles.end(), c.format) - styles.begin();
            const QByteArray at = u16(quint16(c.row)) + u16(quint16(c.column)) + u16(quint16(style));
            if (c.isText)
                sheet += record(0x00FD, at + u32(quint32(strings.indexOf(c.text))));
            else
                sheet += record(0x0203, at + QByteArray(reinterpret_cast<const char *>(&c.number), 8));
        }
        sheet += record(0x000A, {});
        const QByteArray stream = globals(quint32(head.size())) + sheet;
        return compound(stream);
    }

private:
    struct Cell {
        int row, column;
        QString text;
        double number;
        bool isText;
        int format = 0;
    };
    std::vector<QString> formats_;
    bool date1904_ = false;
    static QByteArray u16(quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); }
    static QByteArray u32(quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }
    static QByteArray utf16(const QString &s)
    {
        return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    }
    static QByteArray record(quint16 type, const QByteArray &data) { return u16(type) + u16(quint16(data.size())) + data; }

    static QByteArray compound(QByteArray stream)
    {
        const quint32 end = 0xFFFFFFFE, free = 0xFFFFFFFF, none = 0xFFFFFFFF;
        const int streamSectors = int((stream.size() + 511) / 512);
        stream.resize(streamSectors * 512, '\0');
        QByteArray header = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(16, '\0') + u16(0x003E) +
                            u16(0x0003) + u16(0xFFFE) + u16(9) + u16(6) + QByteArray(6, '\0') + u32(0) + u32(1) +
                            u32(1) + u32(0) + u32(4096) + u32(end) + u32(0) + u32(end) + u32(0) + u32(0);
        while (header.size() < 512)
            header += u32(free);
        QByteArray fat = u32(0xFFFFFFFD) + u32(end);
        for (int i = 0; i < streamSectors; ++i)
            fat += u32(i + 1 < streamSectors ? quint32(3 + i) : end);
        while (fat.size() < 512)
            fat += u32(free);
        auto entry = [&](const QString &name, char type, quint32 child, quint32 start, quint32 size) {
            QByteArray e = utf16(name) + u16(0);
            const quint16 nameBytes = quint16(name.isEmpty() ? 0 : e.size());
            e.resize(64, '\0');
            e += u16(nameBytes) + type + char(1) + u32(none) + u32(none) + u32(child) + QByteArray(16, '\0') + u32(0) +
                 QByteArray(16, '\0') + u32(start) + u32(size) + u32(0);
            return e;
        };
        QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, end, 0) +
                               entry(QStringLiteral("Workbook"), 2, none, 2, quint32(stream.size())) +
                               entry({}, 0, none, 0, 0) + entry({}, 0, none, 0, 0);
        return header + fat + directory + stream;
    }

    std::vector<Cell> cells_;
};

} // namespace kovantu::test
