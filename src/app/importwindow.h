#pragma once

#include "app/programfolder.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kovantu::db {
class Database;
}
namespace kovantu::grid {
class Grid;
}
namespace kovantu::xlsx {
class WorkbookReader;
}

namespace kovantu::app {

class Tdbmdl_f;

// One preview row: a value per column of the import, in the description's column order.
using ImportRow = std::vector<QVariant>;

// One column of the preview grid.
struct ImportColumn {
    QString field;   // the grid column's name
    QString caption;
    int width = 80;
    bool number = false;   // an amount: format_0, summed in the footer
    bool editable = true;  // the code is not: it names the record the row writes
};

// What one sheet row gave while reading.
struct ImportRowReading {
    enum Outcome {
        Skip, // nothing to read here (no code): no preview row, no message
        Row,  // a complete row
        Stop  // a refused cell: `row` holds what was read before it and stays in the preview
    };
    Outcome outcome = Skip;
    ImportRow row;
    QString message; // Stop: the error box's text
};

// What writing the preview gave.
struct ImportWriteResult {
    QStringList notices;   // rows left out (and why), each an information box, in order
    bool written = false;  // committed
    int failedRow = -1;    // the preview row refused or being written when it failed; -1 none
    QString failure;       // why nothing was written
};

// What an import tells the shared window.
struct ImportDescription {
    QString className;     // the window's object name ("TBooksImport_f")
    QString caption;       // window caption
    QString title;         // the title bar's text
    QString templateName;  // the template's file name in exceldata
    QString templateLabel; // the purple label naming the template
    QStringList guidance;  // the lines of the guidance pane
    QString gridName;      // the preview grid's name
    std::vector<ImportColumn> columns;
    // Sheet row `row` (0-based; 0 is the header row and never read) into a preview row.
    std::function<ImportRowReading(const xlsx::WorkbookReader &, int row)> readRow;
    // The box shown when a sheet row could not be read at all (sheet row number from 1).
    std::function<QString(int sheetRow)> readFailure;
    // Checks every preview row, then writes them in one transaction (`step` after each row).
    // Nothing is written unless `written` comes back true.
    std::function<ImportWriteResult(db::Database &, const std::vector<ImportRow> &, const std::function<void()> &step)>
        write;
    // Gauge steps the write takes per preview row: one for writing it, more when the write
    // prepares each row before its transaction.
    int gaugeStepsPerRow = 1;
    QString completed; // the box after a committed run
};

inline const QString kImportNothingToWrite = QStringLiteral("입력할 데이터가 없습니다.");

// The text of a cell after the cell text rule: value as text, leading blanks removed (trailing
// ones stay), cut to `bytes` CP949 bytes.
QString importCellText(const xlsx::WorkbookReader &reader, int row, int column, int bytes);
// The cell as an amount: a number as itself, a text that reads as a number as that number,
// anything else (empty, words) 0. Nothing for a value no amount can be ("NaN", "inf", "1e400"):
// the import refuses that cell.
std::optional<double> importCellNumber(const xlsx::WorkbookReader &reader, int row, int column);

// A code as the database compares and indexes it: trailing blanks do not count there ("B1 " is
// "B1"), so they are cut before a code is looked up or written.
QString importCode(const QString &code);

// The keys of the rows of `table` whose `codeColumn` holds `code` as the database compares
// (trailing blanks cut, letter case counts). Names from a fixed list.
std::vector<int> importKeysWithCode(db::Database &db, const QString &table, const QString &keyColumn,
                                    const QString &codeColumn, const QString &code);

// The write every import shares. First `check` runs over every row (its message refuses the
// whole run, naming that row); then, in one transaction, `writeRow` writes each row or returns
// the notice of a row it leaves out. A database error stops the run at its row with
// `writeFailure(row)`; a failed commit with `commitFailure`. The database's own words follow.
struct ImportSteps {
    std::function<QString(const ImportRow &, int index)> check;
    // After every row passed the check and before the transaction: slow work (password hashing)
    // that must hold no transaction open. Optional.
    std::function<void()> prepare;
    std::function<QString(db::Database &, const ImportRow &)> writeRow;
    std::function<QString(const ImportRow &)> writeFailure;
    QString commitFailure;
};
ImportWriteResult runImport(db::Database &db, const std::vector<ImportRow> &rows, const ImportSteps &steps,
                            const std::function<void()> &step = {});

// The one window of every Excel import: 1. open the template, 2. read a workbook into an
// editable preview, 3. write the preview in one transaction.
class ImportWindow : public QDialog {
    Q_OBJECT
public:
    ImportWindow(Tdbmdl_f &dm, const ProgramFolder &folder, ImportDescription description,
                 QWidget *parent = nullptr);
    ~ImportWindow() override;

    QAction *AcOpen, *AcCall, *AcImport, *AcExit;
    QPushButton *btn_open, *btn_call, *btn_import, *btn_exit;
    QLabel *lab_title, *lab_template;
    grid::Grid *grid;
    QPlainTextEdit *memo;
    // Navigator: append and delete preview rows.
    QPushButton *btn_append, *btn_delete;

    // The workbook step 2 reads; a test puts its own in. Empty: cancelled.
    std::function<QString(QWidget *parent)> chooseWorkbook;

    QString templatePath() const;
    // Step 2 on a chosen file.
    void readWorkbook(const QString &path);
    // The preview as the write sees it.
    std::vector<ImportRow> previewRows() const;
    const ImportDescription &description() const { return desc_; }

public slots:
    void AcOpenExecute();
    void AcCallExecute();
    void AcImportExecute();
    void AcExitExecute();

private:
    Tdbmdl_f &dm_;
    const ProgramFolder &folder_;
    ImportDescription desc_;
};

} // namespace kovantu::app
