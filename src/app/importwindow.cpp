/*
 * Reads an Excel sheet into a preview grid, lets the user edit it there and writes the preview to
 * the database. The layout functions use one column list for the grid, the reading, the check
 * before writing and the stored values, so a cell has the same index throughout: the code is at 0
 * and the sheet row number stands after the last layout column. ImportWindow knows no table and
 * calls readRow and write of its description. runImport checks all rows and then writes them in
 * one transaction; runImportByCode supplies its steps for records found by their code.
 */
#include "app/importwindow.h"

#include "app/amountrule.h"
#include "app/textrule.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "app/smallwindows.h"
#include "platform/db/database.h"
#include "platform/db/preparedsession.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid.h"
#include "platform/report/savedialog.h"
#include "platform/text/cp949.h"
#include "platform/xlsx/workbook.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QSet>
#include <QSplitter>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace kovantu::app {

namespace {

const QString kPurple = QStringLiteral("#800080");

QString removeLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

// Numbers get a sum in the footer, and the first visible column that is not a number gets the row
// count.
std::vector<grid::GridColumn> gridColumns(const ImportDescription &d)
{
    std::vector<grid::GridColumn> out;
    bool counted = false;
    for (const ImportColumn &c : d.columns) {
        grid::GridColumn g;
        g.field = c.field;
        g.caption = c.caption;
        g.width = c.width;
        g.editable = c.editable;
        // A hidden column stays in the list, so that record indexes match the description's
        // columns. It leaves the loop before the footer is chosen, or it could take the row count
        // away from a visible column.
        if (c.hidden) {
            g.hiddenKey = true;
            g.visible = false;
            out.push_back(std::move(g));
            continue;
        }
        if (c.number) {
            g.kind = grid::ColumnKind::Number;
            g.numberFormat = text::NumberFormat::format_0;
            g.footer = {grid::SummaryKind::Sum, QStringLiteral("#,##0")};
            if (c.fraction) {
                g.numberFormat = text::NumberFormat::format_s3;
                g.footer.format = QStringLiteral("#,##0.###");
            }
            // Copied last, so that the group sum has the same format as the footer, fractions
            // included.
            g.group = g.footer;
        } else if (!counted) {
            // The row count stands under the first column.
            counted = true;
            g.footer = {grid::SummaryKind::Count, QStringLiteral("#,##0 개")};
            g.group = g.footer;
        }
        out.push_back(std::move(g));
    }
    return out;
}

} // namespace

QString importCellText(const xlsx::WorkbookReader &reader, int row, int column, int bytes)
{
    // Blanks go before the cut, so they use up none of the width: "  ABCD" with 3 bytes gives
    // "ABC", while cutting first would leave only "A".
    return text::cutCp949(removeLeadingBlanks(reader.cell(row, column).text), bytes);
}

// No value means the cell must be refused; 0 is a valid reading. "1,200" gives 1200, an empty cell
// or "abc" gives 0, and "1e400" gives no value.
std::optional<double> importCellNumber(const xlsx::WorkbookReader &reader, int row, int column)
{
    const xlsx::Cell c = reader.cell(row, column);
    // A date is the number of its day, as in Excel.
    if (c.kind == xlsx::Cell::Number || c.kind == xlsx::Cell::Date)
        return std::isfinite(c.number) ? std::optional<double>(c.number) : std::nullopt;
    // An error value or a result the workbook never stored is no amount, not an empty cell.
    if (c.kind == xlsx::Cell::Error || c.kind == xlsx::Cell::Formula)
        return std::nullopt;
    // The preview's number column takes a text that reads as a number, and 0 for any other.
    QString t = c.text;
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    // Qt reads "NaN" and "inf" as numbers and gives an overflow ("1e400") as infinity.
    if (!std::isfinite(v))
        return std::nullopt;
    return ok ? v : 0;
}

QString importColumnLetter(int column)
{
    // The first row's cell name ends in the single digit 1, so dropping one character leaves the
    // letters: for column index 2, "C1" becomes "C".
    return xlsx::cellName(0, column).chopped(1);
}

// The column index counts from 0 and the sheet row from 1, so index 2 and row 5 name column C, row
// 5. A column without a condition of its own is described as required.
QString importCellRefusal(const ImportLayoutColumn &column, int columnIndex, int sheetRow)
{
    // The code column names itself by its caption: it is checked only for being there.
    return QStringLiteral("%1 가져오기 중 오류가 발생했습니다.\n오류 위치 : %2열 %3행.\n")
               .arg(column.what.isEmpty() ? column.caption : column.what, importColumnLetter(columnIndex))
               .arg(sheetRow) +
           (column.condition.isEmpty() ? QStringLiteral("입력 조건 : [필수입력].") : column.condition);
}

std::vector<ImportColumn> importLayoutGridColumns(const std::vector<ImportLayoutColumn> &layout)
{
    std::vector<ImportColumn> out;
    for (size_t c = 0; c < layout.size(); ++c) {
        const ImportLayoutColumn &l = layout[c];
        const bool number = l.kind == ImportLayoutColumn::Whole || l.kind == ImportLayoutColumn::Real;
        ImportColumn column{l.field, l.caption, l.gridWidth, number, c != 0};
        column.fraction = l.kind == ImportLayoutColumn::Real;
        out.push_back(column);
    }
    // The hidden column must follow all layout columns: readImportLayoutRow writes the sheet row
    // at index layout.size() and checkImportLayoutRow looks for it there.
    ImportColumn row{kImportSheetRowField, QString(), 0, false, false};
    row.hidden = true;
    out.push_back(row);
    return out;
}

namespace {

// A letter checked as the user typed it: one CP949 byte (a Hangul syllable is two and fails).
bool isAllowedLetter(const QString &cell, const QString &letters)
{
    // The length test is needed because contains also finds an empty string and runs of letters:
    // with "ABC" allowed, a blank cell or "AB" would pass.
    return cell.size() == 1 && letters.contains(cell.toUpper());
}

std::optional<double> layoutNumber(const xlsx::WorkbookReader &reader, int row, int column,
                                   ImportLayoutColumn::Kind kind)
{
    const std::optional<double> v = importCellNumber(reader, row, column);
    // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. A refused cell stays
    // without a value.
    return v && kind == ImportLayoutColumn::Whole ? std::round(*v) : v;
}

} // namespace

// Takes one sheet row, row counting from 0. The layout must have at least one column, because the
// first is read as the code. A row whose code is blank comes back without cells, whatever its
// other columns hold.
ImportRowReading readImportLayoutRow(const xlsx::WorkbookReader &reader, int row,
                                     const std::vector<ImportLayoutColumn> &layout)
{
    ImportRowReading read;
    const QString code = importCellText(reader, row, 0, layout.front().bytes);
    if (code.trimmed().isEmpty())
        return read;
    // One cell more than the layout has, for the row number as Excel shows it: index 4 is stored
    // as 5.
    read.row.resize(layout.size() + 1);
    read.row.back() = row + 1;
    read.row[0] = code;
    for (size_t c = 1; c < layout.size(); ++c) {
        const ImportLayoutColumn &l = layout[c];
        switch (l.kind) {
        case ImportLayoutColumn::Text:
        case ImportLayoutColumn::Letter: {
            const QString text = importCellText(reader, row, int(c), l.bytes);
            const bool refused = l.kind == ImportLayoutColumn::Letter ? !isAllowedLetter(text, l.letters)
                                                                      : l.required && text.isEmpty();
            if (refused) {
                // The cells read so far stay in the row; the refused one and those after it stay
                // null. If the user leaves the refused cell as it is, checkImportLayoutRow refuses
                // the row again before a write.
                read.outcome = ImportRowReading::Stop;
                read.message = importCellRefusal(l, int(c), row + 1);
                return read;
            }
            read.row[c] = l.kind == ImportLayoutColumn::Letter ? text.toUpper() : text;
            break;
        }
        case ImportLayoutColumn::Whole:
        case ImportLayoutColumn::Real: {
            const std::optional<double> v = layoutNumber(reader, row, int(c), l.kind);
            if (!v) {
                // A copy, so that the general number condition is filled in for the message
                // without changing the layout.
                ImportLayoutColumn shown = l;
                if (shown.condition.isEmpty())
                    shown.condition = kImportNumberCondition;
                read.outcome = ImportRowReading::Stop;
                read.message = importCellRefusal(shown, int(c), row + 1);
                return read;
            }
            read.row[c] = *v;
            break;
        }
        }
    }
    read.outcome = ImportRowReading::Row;
    return read;
}

// Checks a row as the preview holds it, after the user's edits, and returns the refusal or an
// empty string. A null number is refused only in a row that came from the sheet; in a row added by
// hand it passes, and importLayoutValue makes it 0.
QString checkImportLayoutRow(const ImportRow &row, int index, const std::vector<ImportLayoutColumn> &layout)
{
    bool fromSheet = false;
    // A row added by hand has no sheet row, so its place in the preview is named instead. At index
    // 2, a row read from sheet row 7 is called row 7 and an added one row 3.
    const int sheetRow = row.size() > layout.size() ? row[layout.size()].toInt(&fromSheet) : 0;
    const int shown = fromSheet && sheetRow > 0 ? sheetRow : index + 1;
    for (size_t c = 0; c < layout.size(); ++c) {
        const ImportLayoutColumn &l = layout[c];
        const QString text = c < row.size() ? row[c].toString() : QString();
        bool refused = false;
        if (l.kind == ImportLayoutColumn::Letter)
            refused = !isAllowedLetter(text, l.letters);
        else if (l.kind == ImportLayoutColumn::Text)
            refused = (l.required || c == 0) && text.trimmed().isEmpty();
        else if (fromSheet && (c >= row.size() || row[c].isNull())) {
            // The reading gives every number cell of a sheet row a number, or stops at it.
            ImportLayoutColumn number = l;
            if (number.condition.isEmpty())
                number.condition = kImportNumberCondition;
            return importCellRefusal(number, int(c), sheetRow);
        }
        if (refused)
            return importCellRefusal(l, int(c), shown);
        // A workbook cell may hold line breaks (Alt+Enter) and did before: only other controls refuse.
        if (const std::optional<char32_t> cp = l.kind == ImportLayoutColumn::Text ? firstControlCharacter(text, true)
                                                                                   : std::nullopt) {
            ImportLayoutColumn control = l;
            control.condition = controlCharacterCondition(*cp);
            return importCellRefusal(control, int(c), shown);
        }
    }
    return {};
}

// The one conversion from a preview cell to the value to store. runImportByCode uses it for the
// amount check and for the write, so what was checked is what gets written.
QVariant importLayoutValue(const ImportRow &row, size_t column, const std::vector<ImportLayoutColumn> &layout)
{
    const ImportLayoutColumn &l = layout[column];
    const QVariant v = column < row.size() ? row[column] : QVariant();
    switch (l.kind) {
    case ImportLayoutColumn::Text: {
        // The cut comes before the trimming because it can leave a blank at the end: the code "ABC
        // D" with 4 bytes is cut to "ABC " and stored as "ABC".
        const QString t = text::cutCp949(v.toString(), l.bytes);
        return column == 0 ? importCode(t) : t;
    }
    case ImportLayoutColumn::Letter: return v.toString().toUpper();
    case ImportLayoutColumn::Whole: return std::round(v.toDouble());
    case ImportLayoutColumn::Real: return v.toDouble();
    }
    return v;
}

// Removes blanks at the end only, so "A1  " and "A1" become the same code. Leading and inner
// blanks stay, and so does a tab at the end.
QString importCode(const QString &code)
{
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == QLatin1Char(' '))
        --n;
    return code.left(n);
}

// Table and column names go into the statement as they stand, since names cannot be bound; the
// code is a bound parameter. The keys come in ascending order, and an unknown code gives an empty
// list.
std::vector<int> importKeysWithCode(db::Database &db, const QString &table, const QString &keyColumn,
                                    const QString &codeColumn, const QString &code)
{
    // The database's "=" pads the shorter text with blanks, as its unique indexes do: every row
    // it finds holds this code as far as the database is concerned.
    QSqlQuery q = db::exec(db, QStringLiteral("select %1 from %2 where %3 = :code order by %1")
                                   .arg(keyColumn, table, codeColumn),
                           {{QStringLiteral("code"), importCode(code)}});
    std::vector<int> keys;
    while (q.next())
        keys.push_back(db::asInt(q.value(0)));
    return keys;
}

// Checks every row before the first write, so a refused row leaves the database untouched. On
// failure failedRow is the index of the row concerned, or -1 when the transaction failed outside
// the rows. StaleRecord and DbError become part of the result; any other exception goes on to the
// caller.
ImportWriteResult runImport(db::Database &db, const std::vector<ImportRow> &rows, const ImportSteps &steps,
                            const std::function<void()> &step)
{
    ImportWriteResult result;
    for (int i = 0; i < int(rows.size()); ++i) {
        const QString refused = steps.check(rows[size_t(i)], i);
        if (!refused.isEmpty()) {
            result.failedRow = i;
            result.failure = refused;
            return result;
        }
    }
    // Runs once, outside the transaction and only after all rows have passed. A repeated attempt
    // does not run it again.
    if (steps.prepare)
        steps.prepare();
    // Declared outside the transaction body so that the handlers below can tell which row was
    // being written.
    int current = -1;
    try {
        const auto transaction = steps.prepared ? db::withPreparedTransaction : db::withTransaction;
        transaction(db, [&] {
            // A repeated attempt starts over: its notices are the ones that count.
            result.notices.clear();
            for (current = 0; current < int(rows.size()); ++current) {
                const QString notice = steps.writeRow(db, rows[size_t(current)]);
                if (!notice.isEmpty())
                    result.notices << notice;
                // A repeated attempt counts its rows again, so step may be called more often than
                // there are rows.
                if (step)
                    step();
            }
            // All rows are done, so an error from here on belongs to the commit: it gets
            // commitFailure and points at no row.
            current = -1;
        }, 40);
        // Reached only when the transaction call returned without throwing.
        result.written = true;
    } catch (const db::StaleRecord &e) {
        // The rows these notices speak of were not kept, so the notices go too.
        result.notices.clear();
        result.failedRow = current;
        result.failure = (current >= 0 ? steps.writeFailure(rows[size_t(current)]) : steps.commitFailure) +
                         QStringLiteral("\n\n") + QString::fromUtf8(e.what());
    } catch (const db::DbError &e) {
        result.notices.clear();
        result.failedRow = current;
        result.failure = (current >= 0 ? steps.writeFailure(rows[size_t(current)]) : steps.commitFailure) +
                         QStringLiteral("\n\n") + e.text();
    }
    return result;
}

// Finds the keys of many codes with few selects. Blank codes are dropped and repeated ones asked
// for once. The result is keyed by the code as importCode returns it, so a caller must look up
// with that form; an unknown code is simply absent.
QHash<QString, int> importKeysOfCodes(db::Database &db, const QString &table, const QString &keyColumn,
                                      const QString &codeColumn, const QStringList &codes)
{
    QStringList wanted;
    QSet<QString> seen;
    for (const QString &c : codes) {
        const QString code = importCode(c);
        if (!code.isEmpty() && !seen.contains(code)) {
            seen.insert(code);
            wanted << code;
        }
    }
    QHash<QString, int> keys;
    constexpr qsizetype kBatch = 100;
    // 250 different codes take three selects, of 100, 100 and 50. The parameter names start again
    // at c0 in each, so the full batches have the same statement text.
    for (qsizetype from = 0; from < wanted.size(); from += kBatch) {
        QStringList marks;
        db::Params p;
        for (qsizetype i = from; i < std::min(from + kBatch, wanted.size()); ++i) {
            const QString name = QStringLiteral("c%1").arg(i - from);
            marks << QLatin1Char(':') + name;
            p.emplace_back(name, wanted[i]);
        }
        // Descending, so that the smallest key of a code is the one kept.
        QSqlQuery q = db::exec(db,
                               QStringLiteral("select %1, %2 from %3 where %2 in (%4) order by %1 desc")
                                   .arg(keyColumn, codeColumn, table, marks.join(QStringLiteral(", "))),
                               p);
        // insert replaces an earlier entry: for a code with the keys 9 and 4, 9 arrives first and
        // 4 remains.
        while (q.next())
            keys.insert(importCode(db::asText(q.value(1))), db::asInt(q.value(0)));
    }
    return keys;
}

// Writes each row by its code: a code not yet in the table is inserted, a code found once is
// updated, and a code found more than once is left alone and reported as a notice. The steps hold
// the rows, the layout and the description by reference, which works because runImport finishes
// before this function returns.
ImportWriteResult runImportByCode(db::Database &db, const std::vector<ImportRow> &rows,
                                  const std::vector<ImportLayoutColumn> &layout, const ImportByCode &how,
                                  const std::function<void()> &step)
{
    // This order ties three lists together: written[i] is the column, wanted[i] its new value and
    // found[i + 1] its present one. Layout columns come first and looked-up keys after them, and
    // writeRow must fill wanted in the same order. A layout column without a database column is
    // left out of both.
    QStringList written;
    for (size_t c = 1; c < layout.size(); ++c)
        if (!layout[c].column.isEmpty())
            written << layout[c].column;
    for (const ImportByCode::KeyLookup &l : how.lookups)
        written << l.column;
    // The key stands first, so the present values start at index 1: two layout columns and one
    // lookup give the key at 0, the columns at 1 and 2 and the looked-up key at 3.
    const QString lookup = QStringLiteral("select first 1 %1, %2 from %3 where %4 = :code order by %1")
                               .arg(how.keyColumn, written.join(QStringLiteral(", ")), how.table, how.codeColumn);
    const QString counted = QStringLiteral("select count(*) from %1 where %2 = :code").arg(how.table, how.codeColumn);
    QStringList keyLookups;
    for (const ImportByCode::KeyLookup &l : how.lookups)
        keyLookups << QStringLiteral("select first 1 %1 from %2 where %3 = :code order by %1")
                          .arg(l.keyColumn, l.table, l.codeColumn);
    // The first row of a select; each row runs the same few, prepared once in the transaction.
    auto firstRow = [](db::Database &db, const QString &sql, const QString &code) {
        const db::Params p{{QStringLiteral("code"), code}};
        // Inside a prepared transaction the session runs the statement; otherwise it is executed
        // directly. Both ways give an empty vector when no row matches.
        if (db::PreparedSession *session = db.preparedTransaction())
            return session->run(sql, p).row;
        QSqlQuery q = db::exec(db, sql, p);
        std::vector<QVariant> row;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                row.push_back(q.value(i));
        return row;
    };
    // One cache per lookup, from code to key, kept across the rows of an attempt.
    std::vector<QHash<QString, int>> lookedUp(how.lookups.size());
    ImportSteps steps;
    steps.prepared = true;
    steps.check = [&layout](const ImportRow &row, int index) {
        if (QString refused = checkImportLayoutRow(row, index, layout); !refused.isEmpty())
            return refused;
        // Tests the value as it will be stored, so a Whole column is judged after rounding.
        for (size_t c = 0; c < layout.size(); ++c)
            if ((layout[c].kind == ImportLayoutColumn::Whole || layout[c].kind == ImportLayoutColumn::Real)
                && !storableAmount(importLayoutValue(row, c, layout).toDouble()))
                return kDealAmountRefused;
        return QString();
    };
    // The address of the first row marks the start of an attempt and empties the caches. This
    // relies on runImport handing over the elements of rows themselves; with copies the address
    // would not match, and keys found in an earlier attempt would be used again.
    steps.writeRow = [&](db::Database &db, const ImportRow &row) {
        std::vector<QVariant> wanted;
        for (size_t c = 1; c < layout.size(); ++c)
            if (!layout[c].column.isEmpty())
                wanted.push_back(importLayoutValue(row, c, layout));
        // The run writes none of the looked-up tables: a code's key is looked up once an attempt.
        if (&row == rows.data())
            for (QHash<QString, int> &keys : lookedUp)
                keys.clear();
        for (size_t l = 0; l < how.lookups.size(); ++l) {
            // importLayoutValue trims the code column only, so a code from another column has its
            // trailing blanks removed here.
            const QString code = importCode(importLayoutValue(row, how.lookups[l].layoutColumn, layout).toString());
            auto known = lookedUp[l].constFind(code);
            // A code that is not found is kept as 0, so it is not searched for again on the next
            // row. An empty code gives 0 without a select.
            if (known == lookedUp[l].cend()) {
                const std::vector<QVariant> found = code.isEmpty() ? std::vector<QVariant>{}
                                                                   : firstRow(db, keyLookups[qsizetype(l)], code);
                known = lookedUp[l].insert(code, found.empty() ? 0 : db::asInt(found.front()));
            }
            wanted.push_back(*known);
        }
        // Already cut and trimmed, so the code searched for is the same text an insert stores.
        const QString code = importLayoutValue(row, 0, layout).toString();
        const std::vector<QVariant> found = firstRow(db, lookup, code);
        if (found.empty()) {
            db::Params columns{{how.codeColumn, code}};
            for (int i = 0; i < written.size(); ++i)
                columns.emplace_back(written[i], wanted[size_t(i)]);
            how.insert(db, columns);
            return QString();
        }
        // The count is asked only for a code that exists, which spares new records a select. The
        // returned sentence becomes a notice, and the import goes on with the next row.
        if (const std::vector<QVariant> n = firstRow(db, counted, code); !n.empty() && db::asInt(n.front()) > 1)
            return how.duplicate(code);
        // The old values are those read a moment ago in this transaction. Unchanged columns are
        // passed along too.
        std::vector<db::ColumnChange> changes;
        for (int i = 0; i < written.size(); ++i)
            changes.push_back({written[i], found[size_t(i) + 1], wanted[size_t(i)]});
        how.update(db, db::asInt(found.front()), std::move(changes));
        return QString();
    };
    steps.writeFailure = how.writeFailure;
    steps.commitFailure = how.commitFailure;
    return runImport(db, rows, steps, step);
}

// Builds the window from the description, which is moved into desc_ first; the body must read
// desc_, as the parameter has been moved from by then.
ImportWindow::ImportWindow(Tdbmdl_f &dm, const ProgramFolder &folder, ImportDescription description,
                           QWidget *parent)
    : QDialog(parent), dm_(dm), folder_(folder), desc_(std::move(description))
{
    setObjectName(desc_.className);
    setWindowTitle(desc_.caption);
    resize(1016, 620);

    // Adding the action to the window itself makes its shortcut work there, whichever control has
    // the focus.
    auto action = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        addAction(a);
        return a;
    };
    AcOpen = action("AcOpen", QStringLiteral("1. 편집할 Excel 문서 열기"));
    AcCall = action("AcCall", QStringLiteral("2. Excel Data 불러오기"));
    AcImport = action("AcImport", QStringLiteral("3. 코반투로 넣기"));
    AcExit = action("AcExit", QStringLiteral("닫기"));
    AcExit->setShortcut(Qt::Key_Escape);
    connect(AcOpen, &QAction::triggered, this, &ImportWindow::AcOpenExecute);
    connect(AcCall, &QAction::triggered, this, &ImportWindow::AcCallExecute);
    connect(AcImport, &QAction::triggered, this, &ImportWindow::AcImportExecute);
    connect(AcExit, &QAction::triggered, this, &ImportWindow::AcExitExecute);

    auto *titleBar = new QFrame(this);
    titleBar->setObjectName(QStringLiteral("pnl_title"));
    titleBar->setAutoFillBackground(true);
    titleBar->setStyleSheet(QStringLiteral("#pnl_title { background: white; }"));
    lab_title = new QLabel(desc_.title, titleBar);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont bold = lab_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lab_title->setFont(bold);
    lab_template = new QLabel(desc_.templateLabel, titleBar);
    lab_template->setObjectName(QStringLiteral("lab_template"));
    lab_template->setStyleSheet(QStringLiteral("color: %1;").arg(kPurple));
    btn_exit = actionButton(QStringLiteral("btn_exit"), AcExit, titleBar);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->addWidget(lab_title);
    titleLayout->addSpacing(16);
    titleLayout->addWidget(lab_template, 1);
    titleLayout->addWidget(btn_exit);

    btn_open = actionButton(QStringLiteral("btn_open"), AcOpen, this);
    btn_call = actionButton(QStringLiteral("btn_call"), AcCall, this);
    btn_import = actionButton(QStringLiteral("btn_import"), AcImport, this);
    auto *steps = new QHBoxLayout;
    for (QPushButton *b : {btn_open, btn_call, btn_import}) {
        b->setMinimumHeight(30);
        steps->addWidget(b, 1);
    }

    grid = new grid::Grid(gridColumns(desc_));
    grid->setObjectName(desc_.gridName);
    grid->setFooterVisible(true);
    // Without sorting, the rows stay on screen in the order in which they are checked and written.
    grid->setSortingEnabled(false);
    grid->setGroupByBoxVisible(false);

    // The navigator: rows added here have no code, which the write refuses by name.
    btn_append = new QPushButton(QStringLiteral("+ 추가"));
    btn_append->setObjectName(QStringLiteral("btn_append"));
    btn_delete = new QPushButton(QStringLiteral("- 삭제"));
    btn_delete->setObjectName(QStringLiteral("btn_delete"));
    // In a dialog Enter presses an auto-default button, so a stray Enter could add or delete a
    // row.
    for (QPushButton *b : {btn_append, btn_delete})
        b->setAutoDefault(false);
    connect(btn_append, &QPushButton::clicked, this, [this] {
        // Numbers start at 0; the other cells stay null, the hidden sheet row among them, so
        // messages name the row by its place in the preview.
        ImportRow row(desc_.columns.size());
        for (size_t c = 0; c < desc_.columns.size(); ++c)
            if (desc_.columns[c].number)
                row[c] = 0.0;
        grid->focusRecord(grid->model().appendRecord(row));
    });
    connect(btn_delete, &QPushButton::clicked, this, [this] {
        if (const int r = grid->currentRecord(); r >= 0)
            grid->model().removeRecord(r);
    });
    if (!desc_.appendRows)
        btn_append->hide();
    auto *navigator = new QHBoxLayout;
    navigator->addWidget(btn_append);
    navigator->addWidget(btn_delete);
    navigator->addStretch(1);

    auto *upper = new QWidget;
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(grid, 1);
    upperLayout->addLayout(navigator);

    memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    memo->setStyleSheet(QStringLiteral("color: %1;").arg(kPurple));
    memo->setPlainText(desc_.guidance.join(QLatin1Char('\n')));

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(upper);
    splitter->addWidget(memo);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titleBar);
    layout->addLayout(steps);
    layout->addWidget(splitter, 1);

    // Kept as a member function object so that the file choice can be replaced. AcCallExecute
    // takes an empty path, or no function at all, as no choice.
    chooseWorkbook = [this](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, QString(), folder_.filePath(QStringLiteral("exceldata")),
                                            report::kWorkbookOpenFilter);
    };
}

ImportWindow::~ImportWindow() = default;

QString ImportWindow::templatePath() const
{
    return folder_.filePath(QStringLiteral("exceldata/") + desc_.templateName);
}

void ImportWindow::AcOpenExecute()
{
    const QUrl url = QUrl::fromLocalFile(templatePath());
    if (Tmain_f *main = programMainWindow(); main && main->openUrl)
        main->openUrl(url);
    else
        openOrExplain(url, this);
}

void ImportWindow::AcCallExecute()
{
    const QString path = chooseWorkbook ? chooseWorkbook(this) : QString();
    if (!path.isEmpty())
        readWorkbook(path);
}

// Replaces the preview with the rows of a workbook. The old preview is cleared only after the file
// has opened, so a file that cannot be read leaves it in place. Reading ends early at a row that
// stops it or throws; the rows before it are kept in both cases.
void ImportWindow::readWorkbook(const QString &path)
{
    xlsx::WorkbookReader reader;
    QString error;
    if (!reader.open(path, &error)) {
        QMessageBox::critical(this, applicationTitle(), error);
        return;
    }
    std::vector<grid::Record> rows;
    QString stop;
    QString failure;
    {
        // The inner block ends the gauge before a message box appears.
        GaugeScope gauge(reader.rowCount(), this);
        grid->model().clear();
        // Starts at index 1: the first sheet row is not read as data.
        for (int r = 1; r < reader.rowCount(); ++r) {
            ImportRowReading read;
            try {
                read = desc_.readRow(reader, r);
            } catch (const std::exception &) {
                // The row that threw is not added; the message gets its number as Excel counts, so
                // index 4 is row 5.
                failure = desc_.readFailure(r + 1);
                break;
            }
            if (read.outcome == ImportRowReading::Skip)
                continue;
            // Gives the record one cell per described column, filling a short row with nulls. A
            // row that stops the reading is added as well, since the test for Stop comes after, so
            // the user sees it as the last one.
            read.row.resize(desc_.columns.size());
            rows.push_back(std::move(read.row));
            if (read.outcome == ImportRowReading::Stop) {
                stop = read.message;
                break;
            }
            gauge.step();
        }
        grid->setRows(std::move(rows));
    }
    if (!stop.isEmpty())
        QMessageBox::critical(this, applicationTitle(), stop);
    if (!failure.isEmpty())
        QMessageBox::information(this, applicationTitle(), failure);
    // Said only when every row was read; after a stop or a failure the message above stands alone.
    if (stop.isEmpty() && failure.isEmpty() && !desc_.readCompleted.isEmpty())
        QMessageBox::information(this, applicationTitle(), desc_.readCompleted);
}

// Returns the index of the first row with an amount that cannot be stored, or -1. It looks at the
// preview's present values, so it also finds amounts typed in after the reading. Null cells and
// texts that are no number pass here.
int firstUnstorableAmountRow(const std::vector<ImportRow> &rows, const std::vector<ImportColumn> &columns)
{
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size() && c < rows[r].size(); ++c) {
            bool ok = false;
            const double v = rows[r][c].toDouble(&ok);
            // A cell that is no number at all ("nan") is the import's own check to name.
            if (columns[c].number && ok && std::isfinite(v) && !storableAmount(v))
                return int(r);
        }
    return -1;
}

ImportControlRefusal firstControlCharacterCell(const std::vector<ImportRow> &rows,
                                               const std::vector<ImportColumn> &columns)
{
    // The hidden column is found by its field name, because a description may lack it; messages
    // then use the place in the preview, index 4 being called row 5.
    qsizetype sheetRowColumn = -1;
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].field == kImportSheetRowField)
            sheetRowColumn = qsizetype(c);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size() && c < rows[r].size(); ++c) {
            // Numbers cannot hold a control character, and the user could not find a hidden cell
            // to correct it.
            if (columns[c].number || columns[c].hidden || rows[r][c].typeId() != QMetaType::QString)
                continue;
            // Line breaks in a cell stay as the imports always took them; other controls refuse.
            const std::optional<char32_t> cp = firstControlCharacter(rows[r][c].toString(), true);
            if (!cp)
                continue;
            bool fromSheet = false;
            const int sheetRow = sheetRowColumn >= 0 && size_t(sheetRowColumn) < rows[r].size()
                                     ? rows[r][size_t(sheetRowColumn)].toInt(&fromSheet)
                                     : 0;
            // Only the caption and the condition are filled in; with what left empty,
            // importCellRefusal names the column by its caption.
            ImportLayoutColumn named;
            named.caption = columns[c].caption;
            named.condition = controlCharacterCondition(*cp);
            return {int(r), importCellRefusal(named, int(c), fromSheet && sheetRow > 0 ? sheetRow : int(r) + 1)};
        }
    return {};
}

// Copies the records in index order, so a row index reported by the checks or the write can go
// straight to focusRecord.
std::vector<ImportRow> ImportWindow::previewRows() const
{
    std::vector<ImportRow> rows;
    const grid::GridModel &m = grid->model();
    rows.reserve(size_t(m.recordCount()));
    for (int r = 0; r < m.recordCount(); ++r)
        rows.push_back(m.record(r));
    return rows;
}

// Takes the preview to the database. Moving the focus to the view makes an open editor hand over
// its value, which must happen before the rows are copied or the last edit would be missing. The
// checks on the copy come next and need no database; each refusal puts the focus on the row
// concerned.
void ImportWindow::AcImportExecute()
{
    // An editor still open holds a value the preview has not taken yet.
    if (QWidget *editor = grid->view()->focusWidget(); editor && editor != grid->view())
        grid->view()->setFocus();
    const std::vector<ImportRow> rows = previewRows();
    if (rows.empty()) {
        QMessageBox::information(this, applicationTitle(), kImportNothingToWrite);
        return;
    }
    if (const int bad = firstUnstorableAmountRow(rows, desc_.columns); bad >= 0) {
        QMessageBox::information(this, applicationTitle(), kDealAmountRefused);
        grid->focusRecord(bad);
        return;
    }
    if (const ImportControlRefusal bad = firstControlCharacterCell(rows, desc_.columns); bad.row >= 0) {
        QMessageBox::information(this, applicationTitle(), bad.message);
        grid->focusRecord(bad.row);
        return;
    }
    ImportWriteResult result;
    {
        // The gauge is sized for one pass over the rows, and the block ends it before any message
        // box opens.
        GaugeScope gauge(int(rows.size()) * desc_.gaugeStepsPerRow, this);
        result = desc_.write(dm_.FDConnection1, rows, [&gauge] { gauge.step(); });
    }
    // Notices tell of rows the write left out, so they come before the outcome. runImport returns
    // none after a failure.
    for (const QString &notice : result.notices)
        QMessageBox::information(this, applicationTitle(), notice);
    if (!result.written) {
        QMessageBox::information(this, applicationTitle(), result.failure);
        // A failed commit has no row to show, so the focus stays where it is. The preview is kept,
        // and the user can correct it and try again.
        if (result.failedRow >= 0)
            grid->focusRecord(result.failedRow);
        return;
    }
    // Only a committed run is reported as done and leaves the preview.
    QMessageBox::information(this, applicationTitle(), desc_.completed);
    grid->model().clear();
}

void ImportWindow::AcExitExecute()
{
    close();
}

} // namespace kovantu::app
