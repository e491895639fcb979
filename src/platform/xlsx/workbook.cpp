#include "platform/xlsx/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cmath>
#include <map>
#include <tuple>

namespace kovantu::xlsx {

namespace {

// Excel's own limits; libxlsxwriter refuses anything beyond them.
constexpr int kMaxRows = LXW_ROW_MAX;
constexpr int kMaxColumns = LXW_COL_MAX;
constexpr int kMaxDecimals = 30;

// libxlsxwriter reads colour 0 as "unset", so black has a code of its own.
lxw_color_t toLxwColor(const QColor &c)
{
    const lxw_color_t rgb = (lxw_color_t(c.red()) << 16) | (lxw_color_t(c.green()) << 8)
                            | lxw_color_t(c.blue());
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
}

// Identity of a CellFormat for the format cache: the same look gives the same lxw_format, so a
// sheet of 100 000 rows holds a handful of styles, not one per cell.
using FormatKey = std::tuple<int, bool, bool, qint64, qint64, int, bool, bool, QString, double, bool, int, qint64>;

FormatKey keyOf(const CellFormat &f)
{
    const int decimals = f.decimals < 0 ? -1 : std::min(f.decimals, kMaxDecimals);
    const bool thousands = decimals >= 0 && f.thousands;
    const qint64 bg = f.background.isValid() ? qint64(f.background.rgb() & 0xFFFFFF) : -1;
    const qint64 fg = f.foreground.isValid() ? qint64(f.foreground.rgb() & 0xFFFFFF) : -1;
    const qint64 line = f.border && f.borderColor.isValid() ? qint64(f.borderColor.rgb() & 0xFFFFFF) : -1;
    return {decimals, thousands, f.bold, bg, fg, f.alignment.toInt(), f.border, f.text,
            f.fontName, f.fontSize > 0 ? f.fontSize : 0.0, f.wrap, f.border ? int(f.borderLine) : 0, line};
}

bool isDefault(const FormatKey &k)
{
    return k == keyOf(CellFormat{});
}

QByteArray numberFormat(int decimals, bool thousands)
{
    QByteArray s = thousands ? "#,##0" : "0";
    if (decimals > 0)
        s += '.' + QByteArray(decimals, '0');
    return s;
}

} // namespace

struct WorkbookWriter::Impl {
    QString path;
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    std::map<FormatKey, lxw_format *> formats;
    QString firstError;
    // Merged ranges of the current sheet: Excel rejects a file whose merges overlap and
    // libxlsxwriter does not check it.
    struct Range {
        int r1, c1, r2, c2;
    };
    std::vector<Range> merges;

    void fail(const QString &message)
    {
        if (firstError.isEmpty())
            firstError = message;
    }

    lxw_worksheet *current()
    {
        if (!workbook)
            return nullptr;
        if (!sheet)
            addSheet(QStringLiteral("Sheet1"));
        return sheet;
    }

    void addSheet(const QString &name)
    {
        if (!workbook)
            return;
        const QByteArray utf8 = name.toUtf8();
        const lxw_error check = workbook_validate_sheet_name(workbook, utf8.constData());
        lxw_worksheet *ws = nullptr;
        if (check == LXW_NO_ERROR) {
            ws = workbook_add_worksheet(workbook, utf8.constData());
        } else {
            fail(QStringLiteral("시트 이름 \"%1\"을(를) 쓸 수 없습니다 (%2).")
                     .arg(name, QString::fromUtf8(lxw_strerror(check))));
            // Keep writing to a sheet of the default name so the rest of the data is not lost.
            ws = workbook_add_worksheet(workbook, nullptr);
        }
        if (ws) {
            sheet = ws;
            merges.clear();
        } else {
            fail(QStringLiteral("시트를 추가할 수 없습니다."));
        }
    }

    lxw_format *format(const CellFormat &f)
    {
        const FormatKey key = keyOf(f);
        if (isDefault(key) || !workbook)
            return nullptr;
        auto it = formats.find(key);
        if (it != formats.end())
            return it->second;

        lxw_format *fmt = workbook_add_format(workbook);
        const auto [decimals, thousands, bold, bg, fg, align, border, text, fontName, fontSize, wrap, line,
                    lineColor] = key;
        if (text)
            format_set_num_format(fmt, "@");
        else if (decimals >= 0)
            format_set_num_format(fmt, numberFormat(decimals, thousands).constData());
        if (bold)
            format_set_bold(fmt);
        if (bg >= 0) {
            format_set_pattern(fmt, LXW_PATTERN_SOLID);
            format_set_bg_color(fmt, toLxwColor(f.background));
        }
        if (fg >= 0)
            format_set_font_color(fmt, toLxwColor(f.foreground));
        const Qt::Alignment a = Qt::Alignment::fromInt(align);
        if (a & Qt::AlignLeft)
            format_set_align(fmt, LXW_ALIGN_LEFT);
        else if (a & Qt::AlignRight)
            format_set_align(fmt, LXW_ALIGN_RIGHT);
        else if (a & Qt::AlignHCenter)
            format_set_align(fmt, LXW_ALIGN_CENTER);
        if (a & Qt::AlignTop)
            format_set_align(fmt, LXW_ALIGN_VERTICAL_TOP);
        else if (a & Qt::AlignBottom)
            format_set_align(fmt, LXW_ALIGN_VERTICAL_BOTTOM);
        else if (a & Qt::AlignVCenter)
            format_set_align(fmt, LXW_ALIGN_VERTICAL_CENTER);
        if (border) {
            format_set_border(fmt, line == int(CellFormat::Line::Dashed) ? LXW_BORDER_DASHED : LXW_BORDER_THIN);
            if (lineColor >= 0)
                format_set_border_color(fmt, toLxwColor(f.borderColor));
        }
        if (!fontName.isEmpty())
            format_set_font_name(fmt, fontName.toUtf8().constData());
        if (fontSize > 0)
            format_set_font_size(fmt, fontSize);
        if (wrap)
            format_set_text_wrap(fmt);
        formats.emplace(key, fmt);
        return fmt;
    }

    bool inRange(int row, int column)
    {
        if (row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns)
            return true;
        fail(QStringLiteral("셀 위치가 범위를 벗어났습니다 (행 %1, 열 %2).").arg(row).arg(column));
        return false;
    }

    void check(lxw_error err, int row, int column)
    {
        if (err != LXW_NO_ERROR)
            fail(QStringLiteral("셀 %1을(를) 쓸 수 없습니다 (%2).")
                     .arg(cellName(row, column), QString::fromUtf8(lxw_strerror(err))));
    }
};

WorkbookWriter::WorkbookWriter(const QString &path) : d_(std::make_unique<Impl>())
{
    d_->path = path;
    // The file itself is opened only by close(); a missing folder shows up there.
    d_->workbook = workbook_new(QFile::encodeName(path).constData());
    if (!d_->workbook)
        d_->fail(QStringLiteral("통합문서를 만들 수 없습니다: %1").arg(path));
}

WorkbookWriter::~WorkbookWriter()
{
    // Not closed: drop what was built without writing a file.
    if (d_->workbook)
        lxw_workbook_free(d_->workbook);
}

void WorkbookWriter::addSheet(const QString &name)
{
    d_->addSheet(name);
}

void WorkbookWriter::activateSheet()
{
    if (lxw_worksheet *ws = d_->current())
        worksheet_activate(ws);
}

void WorkbookWriter::setColumnWidth(int column, double characters)
{
    lxw_worksheet *ws = d_->current();
    if (!ws || !d_->inRange(0, column))
        return;
    const lxw_error err = worksheet_set_column(ws, lxw_col_t(column), lxw_col_t(column),
                                               std::max(0.0, characters), nullptr);
    d_->check(err, 0, column);
}

void WorkbookWriter::setRowHeight(int row, double points)
{
    lxw_worksheet *ws = d_->current();
    if (!ws || !d_->inRange(row, 0))
        return;
    d_->check(worksheet_set_row(ws, lxw_row_t(row), std::max(0.0, points), nullptr), row, 0);
}

void WorkbookWriter::writeText(int row, int column, const QString &text, const CellFormat &format)
{
    lxw_worksheet *ws = d_->current();
    if (!ws || !d_->inRange(row, column))
        return;
    lxw_format *fmt = d_->format(format);
    if (text.isEmpty()) {
        // libxlsxwriter writes nothing for "" anyway; keep a formatted cell's look.
        if (fmt)
            d_->check(worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(column), fmt), row, column);
        return;
    }
    // Always a string cell: never a formula ("=SUM(A1)") nor a number ("000123").
    const QByteArray utf8 = text.toUtf8();
    d_->check(worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(column), utf8.constData(), fmt),
              row, column);
}

void WorkbookWriter::writeNumber(int row, int column, double value, const CellFormat &format)
{
    lxw_worksheet *ws = d_->current();
    if (!ws || !d_->inRange(row, column))
        return;
    lxw_format *fmt = d_->format(format);
    // Excel has no NaN or infinity: such a value in the XML makes the file unreadable.
    if (!std::isfinite(value)) {
        if (fmt)
            d_->check(worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(column), fmt), row, column);
        return;
    }
    d_->check(worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(column), value, fmt), row, column);
}

void WorkbookWriter::writeBlank(int row, int column, const CellFormat &format)
{
    lxw_worksheet *ws = d_->current();
    if (!ws || !d_->inRange(row, column))
        return;
    if (lxw_format *fmt = d_->format(format))
        d_->check(worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(column), fmt), row, column);
}

void WorkbookWriter::write(int row, int column, const QVariant &value, const CellFormat &format)
{
    // A database NULL arrives as a typed but null variant: blank, not 0 or "".
    if (!value.isValid() || value.isNull()) {
        writeBlank(row, column, format);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: {
        lxw_worksheet *ws = d_->current();
        if (ws && d_->inRange(row, column))
            d_->check(worksheet_write_boolean(ws, lxw_row_t(row), lxw_col_t(column),
                                              value.toBool() ? 1 : 0, d_->format(format)),
                      row, column);
        return;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        writeNumber(row, column, value.toDouble(), format);
        return;
    default:
        writeText(row, column, value.toString(), format);
        return;
    }
}

void WorkbookWriter::merge(int firstRow, int firstColumn, int lastRow, int lastColumn,
                           const QString &text, const CellFormat &format)
{
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    if (firstColumn > lastColumn)
        std::swap(firstColumn, lastColumn);
    // Excel cannot merge a single cell; it is just that cell.
    if (firstRow == lastRow && firstColumn == lastColumn) {
        writeText(firstRow, firstColumn, text, format);
        return;
    }
    lxw_worksheet *ws = d_->current();
    if (!ws || !d_->inRange(firstRow, firstColumn) || !d_->inRange(lastRow, lastColumn))
        return;
    for (const Impl::Range &m : d_->merges) {
        if (firstRow <= m.r2 && m.r1 <= lastRow && firstColumn <= m.c2 && m.c1 <= lastColumn) {
            d_->fail(QStringLiteral("병합 범위 %1:%2이(가) 이미 병합된 %3:%4와 겹칩니다.")
                         .arg(cellName(firstRow, firstColumn), cellName(lastRow, lastColumn),
                              cellName(m.r1, m.c1), cellName(m.r2, m.c2)));
            return;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    const lxw_error err = worksheet_merge_range(ws, lxw_row_t(firstRow), lxw_col_t(firstColumn),
                                                lxw_row_t(lastRow), lxw_col_t(lastColumn),
                                                utf8.constData(), d_->format(format));
    d_->check(err, firstRow, firstColumn);
    if (err == LXW_NO_ERROR)
        d_->merges.push_back({firstRow, firstColumn, lastRow, lastColumn});
}

bool WorkbookWriter::close(QString *error)
{
    if (!d_->workbook) {
        if (error)
            *error = d_->firstError.isEmpty() ? QStringLiteral("통합문서가 이미 닫혔습니다.")
                                              : d_->firstError;
        return false;
    }
    d_->current(); // an empty workbook still gets its one sheet
    lxw_workbook *wb = d_->workbook;
    d_->workbook = nullptr;
    d_->sheet = nullptr;
    d_->formats.clear();
    const lxw_error err = workbook_close(wb); // frees the workbook whatever the outcome

    if (err != LXW_NO_ERROR) {
        const QFileInfo info(d_->path);
        QString message;
        if (!info.absoluteDir().exists())
            message = QStringLiteral("폴더가 없습니다: %1").arg(QDir::toNativeSeparators(info.absolutePath()));
        else
            message = QStringLiteral("파일을 저장할 수 없습니다: %1 (%2)")
                          .arg(QDir::toNativeSeparators(d_->path), QString::fromUtf8(lxw_strerror(err)));
        // The file could not be written at all: that is the reason to give, before any cell's.
        d_->firstError = message;
    }
    if (!d_->firstError.isEmpty()) {
        if (error)
            *error = d_->firstError;
        return false;
    }
    return true;
}

QString cellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace kovantu::xlsx
