#pragma once

#include "app/programfolder.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"

#include <QDialog>
#include <QHash>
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
    bool hidden = false;   // kept with the row, never shown (the sheet row it came from)
    bool fraction = false; // a number shown with its decimals (up to three), not as a whole one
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
    QString readCompleted; // the box after a reading that ran to its end; none when empty
    bool appendRows = true; // the navigator adds rows (a preview whose cells are not edited adds none)
};

inline const QString kImportNothingToWrite = QStringLiteral("입력할 데이터가 없습니다.");

// The text of a cell after the cell text rule: value as text, leading blanks removed (trailing
// ones stay), cut to `bytes` CP949 bytes.
QString importCellText(const xlsx::WorkbookReader &reader, int row, int column, int bytes);
// The cell as an amount: a number as itself, a text that reads as a number as that number,
// anything else (empty, words) 0. Nothing for a value no amount can be ("NaN", "inf", "1e400",
// an error value, a formula without its result): the import refuses that cell.
std::optional<double> importCellNumber(const xlsx::WorkbookReader &reader, int row, int column);
// The last line of the refusal of a cell importCellNumber gives nothing for.
inline const QString kImportNumberCondition = QStringLiteral("입력 조건 : [숫자].");

// A code as the database compares and indexes it: trailing blanks do not count there ("B1 " is
// "B1"), so they are cut before a code is looked up or written.
QString importCode(const QString &code);

// The keys of the rows of `table` whose `codeColumn` holds `code` as the database compares
// (trailing blanks cut, letter case counts). Names from a fixed list.
std::vector<int> importKeysWithCode(db::Database &db, const QString &table, const QString &keyColumn,
                                    const QString &codeColumn, const QString &code);

// The hidden last column of a layout import: the sheet row (from 1) a preview row was read
// from; empty for a row added in the preview.
inline const QString kImportSheetRowField = QStringLiteral("sheetRow");

// The first row whose amount column holds a number of kAmountLimit or more in magnitude; -1 for
// none. The window refuses the whole write for it before anything is written; a value that is no
// finite number is left to the import's own checks, which name it.
int firstUnstorableAmountRow(const std::vector<ImportRow> &rows, const std::vector<ImportColumn> &columns);

// The first text cell of the preview holding a control character, and its refusal naming the
// column letter and the sheet row (the preview place of an added row); row -1 for none.
struct ImportControlRefusal {
    int row = -1;
    QString message;
};
ImportControlRefusal firstControlCharacterCell(const std::vector<ImportRow> &rows,
                                               const std::vector<ImportColumn> &columns);

// One sheet column of a master import: how it is read into the preview, checked while reading
// and again before writing, and where it is written.
struct ImportLayoutColumn {
    enum Kind {
        Text,    // the cell text rule, cut to `bytes`
        Letter,  // one letter of `letters`, any case, kept in capitals
        Whole,   // the cell number rule, rounded to a whole number; words are 0
        Real,    // the cell number rule; words are 0
    };
    QString field;   // the preview column's name
    QString caption;
    int gridWidth = 80;
    Kind kind = Text;
    int bytes = 0;        // Text and Letter: CP949 bytes kept
    bool required = false; // Text: refused when empty
    QString letters;      // Letter: the allowed letters ("IOM")
    QString what;         // the checked value as the refusal names it ("거래처명")
    QString condition;    // the refusal's last line ("입력 조건 : [필수입력], …")
    QString column;       // the table column written; empty: the import writes it its own way
};

// "B" of column 1.
QString importColumnLetter(int column);
// The refusal of a checked cell: its name, "오류 위치 : B열 5행." and the condition.
QString importCellRefusal(const ImportLayoutColumn &column, int columnIndex, int sheetRow);
// The preview columns of a layout, with the hidden sheet row after them.
std::vector<ImportColumn> importLayoutGridColumns(const std::vector<ImportLayoutColumn> &layout);
// Reads sheet row `row` (0-based) by the layout: an empty first column skips the row; the first
// cell that fails its check stops the reading with its refusal, keeping the cells before it.
ImportRowReading readImportLayoutRow(const xlsx::WorkbookReader &reader, int row,
                                     const std::vector<ImportLayoutColumn> &layout);
// The same checks on preview row `index` as it stands (edited or added), the first column
// required too; the refusal names the row's sheet row, or its place in the preview for an added
// row. Empty when the row passes.
QString checkImportLayoutRow(const ImportRow &row, int index, const std::vector<ImportLayoutColumn> &layout);
// The value a layout column writes: a text cut to its bytes (the first column without trailing
// blanks, as codes compare), a letter in capitals, an amount as a number (empty 0).
QVariant importLayoutValue(const ImportRow &row, size_t column, const std::vector<ImportLayoutColumn> &layout);

// The keys of the codes (trailing blanks cut) among the rows of `table`, a statement per hundred
// codes: a code several rows hold gives the smallest key, an unknown one none.
QHash<QString, int> importKeysOfCodes(db::Database &db, const QString &table, const QString &keyColumn,
                                      const QString &codeColumn, const QStringList &codes);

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
    // A write of single-value reads and plain writes: its statements prepared once through the
    // engine's client (db::withPreparedTransaction).
    bool prepared = false;
};
ImportWriteResult runImport(db::Database &db, const std::vector<ImportRow> &rows, const ImportSteps &steps,
                            const std::function<void()> &step = {});

// The master imports' write: every preview row checked by its layout, then each row updates the
// one record of its code or inserts one; a code several records hold is left out with a notice.
struct ImportByCode {
    QString table, keyColumn, codeColumn;
    // A code column of the layout written as the key of the record holding that code (0 for an
    // empty code or none): layout index, the column written and the table looked in.
    struct KeyLookup {
        size_t layoutColumn;
        QString column, table, keyColumn, codeColumn;
    };
    std::vector<KeyLookup> lookups;
    // The register's own writers: the insert (its columns, the code among them) and the update
    // of the changed columns (never the code).
    std::function<int(db::Database &, const db::Params &)> insert; // gives the new key
    std::function<void(db::Database &, int key, std::vector<db::ColumnChange>)> update;
    std::function<QString(const QString &code)> duplicate;
    std::function<QString(const ImportRow &)> writeFailure;
    QString commitFailure;
};
ImportWriteResult runImportByCode(db::Database &db, const std::vector<ImportRow> &rows,
                                  const std::vector<ImportLayoutColumn> &layout, const ImportByCode &how,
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
