/*
 * Puts a prepared block of upload cells into a workbook file, either by building the sheets from
 * scratch or by filling the first sheet of a template, and can compare a saved file with the
 * block. Building runs through one writer: the upload sheet, then the description sheet, then the
 * close that yields the result. The template way leaves all formatting to the template. Block
 * indices serve directly as zero-based sheet rows and columns, so rows 0 to 5 are the head and
 * documents start at row 6.
 */
#include "invoices/hometax/uploadworkbook.h"

#include "platform/xls/workbook.h"
#include "platform/xlsx/workbook.h"

#include <QDir>
#include <QFileInfo>

namespace kovantu::invoices::hometax {

namespace {

using xlsx::CellFormat;

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kGreen(172, 242, 185);
const QColor kOrange(254, 208, 171);
const QString kFont = QStringLiteral("굴림");

// Base format for the upload sheet; the text flag keeps digit strings such as the serial 24030001
// as texts. The other formats there are copies of it and inherit flag and font.
CellFormat textFormat()
{
    CellFormat f;
    f.text = true;
    f.fontName = kFont;
    return f;
}

// Rows past the block's end, up to formatThrough, get the same borders and fills with empty text.
// With 9 block rows and formatThrough 106, rows 9 to 105 are empty but formatted; a smaller
// formatThrough never cuts the block.
void writeUploadSheet(xls::WorkbookWriter &w, const HomeTaxKind &kind, const std::vector<QStringList> &block,
                      int formatThrough)
{
    const int columns = kind.fieldCount();
    const int rows = std::max(int(block.size()), formatThrough);
    const std::vector<bool> required = uploadRequired(kind);
    const std::vector<double> widths = uploadColumnWidths(kind);
    w.addSheet(QStringLiteral("엑셀업로드양식"));
    w.activateSheet();

    const CellFormat plain = textFormat();
    CellFormat title = plain;
    title.fontSize = 20;
    title.bold = true;
    title.foreground = kBlack;
    CellFormat note = plain;
    note.fontSize = 12;
    note.foreground = kRed;
    note.wrap = true;
    note.alignment = Qt::AlignTop | Qt::AlignLeft;
    CellFormat header = plain;
    header.fontSize = 9;
    header.border = true;
    header.borderColor = kBlack;
    header.wrap = true;
    header.alignment = Qt::AlignCenter;
    CellFormat data = plain;
    data.fontSize = 9;
    data.border = true;
    data.borderLine = CellFormat::Line::Dashed;
    data.borderColor = kGrey;

    // Gives an empty text for a row past the block or a column past the row's end, so the loops
    // below may run over the full formatted area.
    const auto cell = [&](int r, int c) { return r < int(block.size()) ? block[std::size_t(r)].value(c) : QString(); };
    w.merge(0, 0, 0, 6, cell(0, 0), title);
    for (int r = 1; r <= 3; ++r)
        w.merge(r, 0, r, 11, cell(r, 0), note);
    // Starts right of the title's merge, which covers columns 0 to 6; the notes' merges end at
    // column 11, so their loop starts at 12.
    for (int c = 7; c < columns; ++c)
        w.writeText(0, c, cell(0, c), plain);
    for (int r = 1; r <= 3; ++r)
        for (int c = 12; c < columns; ++c)
            w.writeText(r, c, cell(r, c), plain);
    for (int c = 0; c < columns; ++c)
        w.writeText(4, c, cell(4, c), plain);
    for (int c = 0; c < columns; ++c) {
        CellFormat h = header;
        h.background = required[std::size_t(c)] ? kOrange : kGreen;
        w.writeText(5, c, cell(5, c), h);
    }
    for (int r = 6; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // A fresh copy per cell, so the orange of a required column doesn't carry over to the
            // next one.
            CellFormat d = data;
            if (required[std::size_t(c)])
                d.background = kOrange;
            w.writeText(r, c, cell(r, c), d);
        }

    // One height for each of the six head rows; the loop bound must match the array's length.
    const double heights[] = {30, 30, 30, 60, 14.25, 40.25};
    for (int r = 0; r < 6; ++r)
        w.setRowHeight(r, heights[r]);
    for (int r = 6; r < rows; ++r)
        w.setRowHeight(r, 20);
    for (int c = 0; c < columns; ++c)
        w.setColumnWidth(c, widths[std::size_t(c)]);
}

void writeDescriptionSheet(xls::WorkbookWriter &w, const HomeTaxKind &kind)
{
    const std::vector<DescriptionRow> rows = descriptionRows(kind);
    w.addSheet(QStringLiteral("항목설명"));
    CellFormat base;
    base.fontName = kFont;
    base.fontSize = 9;
    base.border = true;
    base.borderColor = kBlack;
    base.wrap = true;
    base.alignment = Qt::AlignVCenter;
    CellFormat heading = base;
    heading.bold = true;
    // Needs at least one description row: the first supplies the merged heading, and the rest,
    // captions included, go through the loop.
    w.merge(0, 0, 0, 2, rows[0].field, heading);
    for (int r = 1; r < int(rows.size()); ++r) {
        const DescriptionRow &d = rows[std::size_t(r)];
        CellFormat a = base;
        if (d.fill == 1)
            a.background = kOrange;
        else if (d.fill == 2)
            a.background = kGreen;
        w.writeText(r, 0, d.field, a);
        // Without the text format the lengths are the numbers a spreadsheet makes of them.
        bool isNumber = false;
        // A length of "10" becomes the number 10; a caption or an empty length fails the
        // conversion and is written as text.
        const double length = d.length.toDouble(&isNumber);
        if (isNumber)
            w.writeNumber(r, 1, length, base);
        else
            w.writeText(r, 1, d.length, base);
        w.writeText(r, 2, d.remark, base);
    }
    for (int r = 0; r < int(rows.size()); ++r)
        w.setRowHeight(r, rows[std::size_t(r)].height);
    w.setColumnWidth(0, 16.11);
    w.setColumnWidth(1, 10.00);
    w.setColumnWidth(2, 78.00);
}

} // namespace

bool writeUploadWorkbook(const QString &path, const HomeTaxKind &kind, const std::vector<QStringList> &block,
                         QString *error, int formatThrough)
{
    xls::WorkbookWriter w(path);
    writeUploadSheet(w, kind, block, formatThrough);
    writeDescriptionSheet(w, kind);
    return w.close(error);
}

// Both paths are checked before writing, so the message can name the cause. The error pointer may
// be null here.
bool writeFromTemplate(const QString &templatePath, const QString &path, const std::vector<QStringList> &block,
                       QString *error)
{
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!QFileInfo(templatePath).isReadable())
        return fail(QStringLiteral("홈택스 엑셀 양식 파일을 열 수 없습니다: %1").arg(QDir::toNativeSeparators(templatePath)));
    if (!QFileInfo(path).absoluteDir().exists())
        return fail(QStringLiteral("폴더가 없습니다: %1").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    QString reason;
    // Both arguments go into one arg call, so a percent sign in the path isn't taken for a
    // placeholder.
    if (!xls::writeIntoFirstSheet(templatePath, path, block, &reason))
        return fail(QStringLiteral("홈택스 엑셀 양식 파일에 자료를 쓸 수 없습니다: %1 (%2)")
                        .arg(QDir::toNativeSeparators(templatePath), reason));
    return true;
}

// Stops at the first differing cell and names it. Cells outside the block aren't compared, and
// error must not be null.
bool readsBackWhole(const QString &path, const std::vector<QStringList> &block, QString *error)
{
    xlsx::WorkbookReader reader;
    QString reason;
    if (!reader.open(path, &reason)) {
        *error = reason;
        return false;
    }
    // A line end read back as a line feed alone is the same line break.
    const auto lines = [](QString text) {
        // The pair is replaced before the lone carriage return; the other way round, "\r\n" would
        // turn into two line feeds and no longer match.
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    };
    for (int r = 0; r < int(block.size()); ++r) {
        const QStringList &row = block[std::size_t(r)];
        for (int c = 0; c < row.size(); ++c) {
            if (lines(reader.cell(r, c).text) != lines(row[c])) {
                *error = QStringLiteral("%1 셀이 쓴 대로 읽히지 않습니다.").arg(xlsx::cellName(r, c));
                return false;
            }
        }
    }
    return true;
}

} // namespace kovantu::invoices::hometax
