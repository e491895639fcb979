#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kovantu::xlsx {

// How a cell is written. A text cell stays text whatever it looks like ("000123" keeps its
// zeros, "123-45-67890" is not a formula or a number).
struct CellFormat {
    int decimals = -1;        // -1: general number format; otherwise fixed decimals
    bool thousands = true;    // group thousands with "," when decimals >= 0
    bool bold = false;
    QColor background;        // invalid: none
    QColor foreground;        // invalid: default
    Qt::Alignment alignment = {};
    bool border = false;
    // Number format "@": the cell is text, also when it holds nothing (an empty text cell, which
    // libxlsxwriter cannot store as an empty string, is a text-formatted blank).
    bool text = false;
    QString fontName;      // empty: the workbook's default font
    double fontSize = 0;   // points; 0 or less: the default size
    bool wrap = false;     // lines break at the cell's edge and at its line feeds
    // With border: the lines' colour (invalid: automatic) and dash.
    enum class Line { Thin, Dashed };
    Line borderLine = Line::Thin;
    QColor borderColor;
};

// Writes one .xlsx workbook with libxlsxwriter. Rows and columns count from 0.
class WorkbookWriter {
public:
    explicit WorkbookWriter(const QString &path);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    // Starts a new sheet and makes it the one written to; the first call is made for you
    // with the name "Sheet1" if you write before adding one.
    void addSheet(const QString &name);
    // The current sheet becomes the one Excel shows when it opens the workbook.
    void activateSheet();
    void setColumnWidth(int column, double characters);
    void setRowHeight(int row, double points);
    void writeText(int row, int column, const QString &text, const CellFormat &format = {});
    void writeNumber(int row, int column, double value, const CellFormat &format = {});
    void writeBlank(int row, int column, const CellFormat &format = {});
    // Text when the value is a string, number when numeric, blank when null.
    void write(int row, int column, const QVariant &value, const CellFormat &format = {});
    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text,
               const CellFormat &format = {});

    // Writes the file. False with a reason (folder missing, file open elsewhere, ...).
    bool close(QString *error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// One cell of a read sheet.
struct Cell {
    // Date: a number cell whose number format shows a date. Error: an error value ("#DIV/0!",
    // its text). Formula: a formula whose result the workbook does not hold (no text).
    enum Kind { Empty, Text, Number, Boolean, Date, Error, Formula };
    Kind kind = Empty;
    QString text;     // the shown text for Text; the number's text for Number; "yyyy-mm-dd" for Date
    double number = 0; // a Date's serial in the workbook's date system
};

// "yyyy-mm-dd" of a date serial in the 1900 date system (with its 1900-02-29) or the 1904 one;
// empty for a serial that shows no day.
QString serialDateText(double serial, bool date1904);

// The largest part of an .xlsx workbook the reader inflates: 256 MiB, a sheet of some six million
// cells. A workbook is a zip archive, and a file of one megabyte can hold a part that inflates to
// gigabytes; such a workbook is refused before it fills the memory.
inline constexpr qint64 kMaxWorkbookPartBytes = qint64(256) << 20;
// The most cells with a value the reader keeps of a sheet: ten million, some 500 MB. A row holds
// only its cells with a value, so a cell far out (column XFD) costs no more than one in column A.
inline constexpr qint64 kMaxWorkbookCells = 10'000'000;

// How many bytes of a part the reader inflates at a time.
inline constexpr qsizetype kWorkbookChunkBytes = 64 << 10;

// Reads the active sheet of an .xlsx workbook (libzip + pugixml, the sheet itself scanned a chunk
// at a time as it inflates): shared and inline strings, numbers, booleans, dates (numbers in a
// date format); formulas read as their cached values. An old .xls workbook (told by its
// content, not its name) is read through freexl, which does not tell the active sheet: its
// first sheet is read.
class WorkbookReader {
public:
    // A part larger than `maxPartBytes` once inflated refuses the workbook, whatever the archive
    // says of its size.
    explicit WorkbookReader(qint64 maxPartBytes = kMaxWorkbookPartBytes, qint64 maxCells = kMaxWorkbookCells,
                            qsizetype chunkBytes = kWorkbookChunkBytes)
        : maxPartBytes_(maxPartBytes), maxCells_(maxCells), chunkBytes_(chunkBytes)
    {
    }
    bool open(const QString &path, QString *error = nullptr);
    QStringList sheetNames() const { return sheetNames_; }
    int rowCount() const { return int(rows_.size()); }
    int columnCount() const;
    // Row and column from 0; outside the used range an Empty cell.
    Cell cell(int row, int column) const;

private:
    // A cell with a value and its column; a row keeps them by column.
    struct StoredCell {
        int column = 0;
        Cell cell;
    };
    bool openXls(const QString &path, QString *error);
    // False when the sheet already holds maxCells_ cells.
    bool put(int row, int column, Cell cell);
    QString tooManyCells() const;
    qint64 maxPartBytes_;
    qint64 maxCells_;
    qsizetype chunkBytes_;
    qint64 cells_ = 0;
    QStringList sheetNames_;
    std::vector<std::vector<StoredCell>> rows_;
};

// "A1" style reference of a 0-based cell, for messages about bad cells ("B7").
QString cellName(int row, int column);

} // namespace kovantu::xlsx
