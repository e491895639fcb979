#pragma once

// Excel 97-2003 workbooks (.xls): the BIFF8 stream in its compound file, written by the program.

#include "platform/xlsx/workbook.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kovantu::xls {

using xlsx::CellFormat;

// Writes one .xls workbook, with the calls of the .xlsx writer. Rows and columns count from 0;
// a sheet holds at most 65 536 rows and 256 columns.
class WorkbookWriter {
public:
    explicit WorkbookWriter(const QString &path);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    // Starts a new sheet and makes it the one written to; writing before any gives "Sheet1".
    void addSheet(const QString &name);
    // The current sheet becomes the one Excel shows when it opens the workbook.
    void activateSheet();
    void setColumnWidth(int column, double characters);
    void setRowHeight(int row, double points);
    void writeText(int row, int column, const QString &text, const CellFormat &format = {});
    void writeNumber(int row, int column, double value, const CellFormat &format = {});
    void writeBlank(int row, int column, const CellFormat &format = {});
    // The text in the first cell; every cell of the range gets the format.
    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text,
               const CellFormat &format = {});

    // Writes the file. False with a reason (folder missing, file open elsewhere, ...).
    bool close(QString *error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A copy of the .xls template at templatePath saved at path, in whose first worksheet the cells
// of the block (row 0 column 0 at A1) hold the block's texts, each keeping the look the
// template gives it; an empty text leaves an empty cell of that look. Every other record of the
// template and every other stream of its file stays as it was.
bool writeIntoFirstSheet(const QString &templatePath, const QString &path, const std::vector<QStringList> &block,
                         QString *error);

} // namespace kovantu::xls
