/*
 * Drives the workbook import window through its real buttons and checks the cell reader beneath
 * it. The fixture opens a test database and a program folder inside a temporary home; a test
 * writes a workbook there and hands its path to the window through chooseWorkbook. Clicking
 * btn_call fills the preview grid, and clicking btn_import runs the write. A BoxAnswerer is
 * created before the click whose message boxes it has to record.
 */
#include "app/importwindow.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "books/booksimport.h"
#include "platform/apptitle.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/xlsbuilder.h"
#include "support/testdb.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <zip.h>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace kovantu;
using test::BoxAnswerer;
using test::XlsBuilder;

namespace {

// A two-column import whose write is the test's: what the window does around it is the subject.
app::ImportDescription description(std::function<app::ImportWriteResult(int previewRowsDuringWrite)> write,
                                   const app::ImportWindow *const *window)
{
    app::ImportDescription d;
    d.className = QStringLiteral("TTestImport_f");
    d.caption = d.title = QStringLiteral("시험 가져오기");
    d.templateName = app::kBooksTemplate;
    d.gridName = QStringLiteral("tsGrid1TV1");
    d.columns = {{QStringLiteral("code"), QStringLiteral("코드"), 60, false, false},
                 {QStringLiteral("won"), QStringLiteral("금액"), 80, true}};
    // A row with an empty first cell is skipped and the others become preview rows. value_or(0)
    // turns a refused amount into 0, so this reader never reports a failure and readFailure can
    // return nothing.
    d.readRow = [](const xlsx::WorkbookReader &sheet, int r) {
        app::ImportRowReading read;
        read.outcome = sheet.cell(r, 0).text.isEmpty() ? app::ImportRowReading::Skip : app::ImportRowReading::Row;
        read.row = {sheet.cell(r, 0).text, app::importCellNumber(sheet, r, 1).value_or(0)};
        return read;
    };
    d.readFailure = [](int) { return QString(); };
    // The window comes in as a pointer to a pointer because the description is built before the
    // window that receives it. The caller fills the inner pointer after construction, and it is
    // followed only when the write runs.
    d.write = [write, window](db::Database &, const std::vector<app::ImportRow> &, const std::function<void()> &) {
        return write((*window)->grid->recordCount());
    };
    d.completed = QStringLiteral("완료");
    return d;
}

class ImportWindowTest : public ::testing::Test {
protected:
    ImportWindowTest()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.filePath(QStringLiteral("Kovantu")));
    }
    // Writes two sheets that differ in row 1: "FIRST" on the first, "S1" on the second, so a test
    // can tell which one was read. The second holds `rows` data rows with amounts 10, 20, 30 and
    // so on; activateSheet applies to it because it is the sheet added last.
    QString sheet(const char *name, int rows, bool activateSecond = false)
    {
        const QString path = home.filePath(QLatin1String(name));
        xlsx::WorkbookWriter w(path);
        w.addSheet(QStringLiteral("first"));
        w.writeText(0, 0, QStringLiteral("코드"));
        w.writeText(1, 0, QStringLiteral("FIRST"));
        w.addSheet(QStringLiteral("second"));
        w.writeText(0, 0, QStringLiteral("코드"));
        for (int r = 1; r <= rows; ++r) {
            w.writeText(r, 0, QStringLiteral("S%1").arg(r));
            w.writeNumber(r, 1, r * 10);
        }
        if (activateSecond)
            w.activateSheet();
        // EXPECT and not ASSERT: a fatal assertion needs a function that returns void.
        EXPECT_TRUE(w.close());
        return path;
    }

    // Members are destroyed in reverse order, so the data module goes before the test database it
    // is connected to, and the folder object before its temporary home.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

TEST_F(ImportWindowTest, ReadsTheSheetExcelShowsOnOpening)
{
    xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(sheet("active.xlsx", 3, true)));
    // One heading and three data rows make 4. The first sheet has only 2 rows.
    EXPECT_EQ(reader.rowCount(), 4);
    EXPECT_EQ(reader.cell(1, 0).text, QStringLiteral("S1"));
    // No sheet was activated in this file, so the first one is expected. The same reader is opened
    // again, which also shows that a second open replaces the earlier contents.
    ASSERT_TRUE(reader.open(sheet("first.xlsx", 3)));
    EXPECT_EQ(reader.cell(1, 0).text, QStringLiteral("FIRST"));
}

// Success is told and the preview emptied only after the write committed; a write that did
// not commit leaves every row for another try.
TEST_F(ImportWindowTest, ReportsSuccessOnlyAfterTheCommitAndKeepsThePreviewOtherwise)
{
    struct Case {
        const char *name;
        app::ImportWriteResult result;
        QStringList boxes;
        int rowsAfter;
        // Compared only when rows remain, so the -1 of the committed case is never used.
        int focused;
    };
    app::ImportWriteResult committed;
    committed.written = true;
    committed.notices = {QStringLiteral("건너뜀")};
    app::ImportWriteResult commitFailed;
    commitFailed.failure = QStringLiteral("저장 실패");
    app::ImportWriteResult rowFailed;
    // Counted from zero: 2 is the third data row, which is why the text speaks of 3행 and the grid
    // must end on record 2.
    rowFailed.failedRow = 2;
    rowFailed.failure = QStringLiteral("3행 실패");
    const std::vector<Case> cases{
        {"committed", committed, {QStringLiteral("건너뜀"), QStringLiteral("완료")}, 0, -1},
        {"commit failed", commitFailed, {QStringLiteral("저장 실패")}, 4, 0},
        {"a row failed", rowFailed, {QStringLiteral("3행 실패")}, 4, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the window because the description keeps its address; it is set right
        // after construction and before any button is clicked.
        const app::ImportWindow *window = nullptr;
        int rowsDuringWrite = -1;
        app::ImportWindow w(dm, *folder, description(
                                             [&](int rows) {
                                                 rowsDuringWrite = rows;
                                                 return c.result;
                                             },
                                             &window));
        window = &w;
        w.show();
        w.chooseWorkbook = [&](QWidget *) { return sheet("rows.xlsx", 4, true); };
        w.btn_call->click();
        ASSERT_EQ(w.grid->recordCount(), 4);
        // Starting on record 0 means that a later focus on record 2 can only come from failedRow,
        // while the failed commit, which names no row, has to leave the focus where it was.
        w.grid->focusRecord(0);
        // Created after the preview was filled, so it records the boxes of the import alone.
        BoxAnswerer boxes;
        w.btn_import->click();
        // All four rows were still in the grid while the write ran, so the emptying checked below
        // happened after it.
        EXPECT_EQ(rowsDuringWrite, 4);
        // The order counts too: the notice about skipped rows comes before the completion message.
        EXPECT_EQ(boxes.texts(), c.boxes);
        EXPECT_EQ(w.grid->recordCount(), c.rowsAfter);
        if (c.rowsAfter) {
            EXPECT_EQ(w.grid->currentRecord(), c.focused);
        }
    }
}

// An amount cell is a finite number or refused: "NaN" and "inf" read as numbers elsewhere, and an
// amount of NaN stored by an import made every balance after it NaN.
TEST_F(ImportWindowTest, AnAmountCellIsAFiniteNumberOrNothing)
{
    // An empty optional means refused, which differs from 0. Text without a number and a missing
    // cell both give 0, a thousands comma and outer blanks are accepted, and "1e400" is refused
    // because it lies beyond the range of a double.
    const std::vector<std::pair<QVariant, std::optional<double>>> cases{
        {1500.5, 1500.5},
        {QStringLiteral(" 1,234 "), 1234.0},
        {QStringLiteral("-7"), -7.0},
        {QStringLiteral("원"), 0.0},
        {QVariant(), 0.0},
        {QStringLiteral("NaN"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},
        {QStringLiteral("-inf"), std::nullopt},
        {QStringLiteral("1e400"), std::nullopt},
    };
    const QString texts = home.filePath(QStringLiteral("amounts.xlsx"));
    {
        xlsx::WorkbookWriter w(texts);
        // The case index is also the sheet row. A null value writes nothing, so row 4 stays a
        // missing cell while later rows keep their places.
        for (int r = 0; r < int(cases.size()); ++r)
            if (!cases[size_t(r)].first.isNull())
                w.write(r, 0, cases[size_t(r)].first);
        ASSERT_TRUE(w.close());
    }
    xlsx::WorkbookReader reader;
    QString error;
    ASSERT_TRUE(reader.open(texts, &error)) << error.toStdString();
    for (int r = 0; r < int(cases.size()); ++r) {
        SCOPED_TRACE(cases[size_t(r)].first.toString().toStdString());
        EXPECT_EQ(app::importCellNumber(reader, r, 0), cases[size_t(r)].second);
    }

    // Excel writes no NaN, but a sheet another program made may hold one in a number cell.
    const QString numbers = home.filePath(QStringLiteral("numbers.xlsx"));
    {
        xlsx::WorkbookWriter w(numbers);
        w.writeNumber(0, 0, 1);
        ASSERT_TRUE(w.close());
    }
    // In a worksheet a cell without a type attribute is numeric, so these values reach the reader
    // as numbers and not as text. The plain 5 shows that the rows after the bad ones still read.
    const QByteArray sheet(R"(<worksheet><sheetData><row r="1"><c r="A1"><v>NaN</v></c></row>)"
                           R"(<row r="2"><c r="A2"><v>-INF</v></c></row><row r="3"><c r="A3"><v>5</v></c></row>)"
                           R"(</sheetData></worksheet>)");
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(numbers).constData(), 0, &code);
    ASSERT_NE(z, nullptr);
    // The last argument 0 leaves the buffer with the caller. libzip reads it only when the archive
    // is closed, so `sheet` has to live until zip_close returns.
    zip_source_t *src = zip_source_buffer(z, sheet.constData(), zip_uint64_t(sheet.size()), 0);
    // If the entry were not found, zip_name_locate would give -1, which becomes a huge index that
    // the replace refuses, and the assertion stops the test.
    ASSERT_EQ(zip_file_replace(z, zip_uint64_t(zip_name_locate(z, "xl/worksheets/sheet1.xml", 0)), src, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
    ASSERT_TRUE(reader.open(numbers, &error)) << error.toStdString();
    // Checked first, so the refusal below is known to concern a number cell and not text.
    ASSERT_EQ(reader.cell(0, 0).kind, xlsx::Cell::Number);
    EXPECT_EQ(app::importCellNumber(reader, 0, 0), std::nullopt);
    EXPECT_EQ(app::importCellNumber(reader, 1, 0), std::nullopt);
    EXPECT_EQ(app::importCellNumber(reader, 2, 0), 5.0);
}

TEST_F(ImportWindowTest, StepOneOpensTheShippedTemplateWhichHoldsOnlyTheHeaderRow)
{
    ASSERT_TRUE(folder->ensure());
    QList<QUrl> opened;
    const auto saved = app::desktopOpener();
    app::desktopOpener() = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    app::TBooksImport_f w(dm, *folder);
    BoxAnswerer boxes;
    w.btn_open->click();
    // Restored before the assertions: an ASSERT that failed earlier would leave the global opener
    // holding a reference to the local list.
    app::desktopOpener() = saved;
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), w.templatePath());
    EXPECT_TRUE(boxes.shown.empty());

    // The templates follow the layouts the imports read.
    const std::vector<std::pair<QString, QStringList>> templates{
        {app::kBooksTemplate, {"코드", "장부명", "기초잔액", "장부구분", "메모"}},
        {app::kAccountTitlesTemplate, {"코드", "항목", "기초금액"}}};
    for (const auto &[name, headers] : templates) {
        SCOPED_TRACE(name.toStdString());
        xlsx::WorkbookReader reader;
        ASSERT_TRUE(reader.open(folder->filePath(QStringLiteral("exceldata/") + name)));
        EXPECT_EQ(reader.rowCount(), 1);
        QStringList read;
        for (int c = 0; c < reader.columnCount(); ++c)
            read << reader.cell(0, c).text;
        EXPECT_EQ(read, headers);
    }
}

} // namespace

namespace {

TEST_F(ImportWindowTest, ReadsOldXlsWorkbooksThroughTheSameWindow)
{
    XlsBuilder xls;
    // One heading fewer than the shipped template: the 메모 column is left out.
    const QStringList headers{"코드", "장부명", "기초잔액", "장부구분"};
    for (int c = 0; c < headers.size(); ++c)
        xls.text(0, c, headers[c]);
    xls.text(1, 0, QStringLiteral("0007"));
    xls.text(1, 1, QStringLiteral("옛 통장"));
    xls.number(1, 2, 12345);
    xls.text(1, 3, QStringLiteral("통장"));
    // Named .xlsx on purpose: the content tells the format.
    const QString path = home.filePath(QStringLiteral("old.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xls.file());
    f.close();

    xlsx::WorkbookReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path, &error)) << error.toStdString();
    EXPECT_EQ(reader.sheetNames(), QStringList{QStringLiteral("Sheet1")});
    EXPECT_EQ(reader.rowCount(), 2);

    app::TBooksImport_f w(dm, *folder);
    w.chooseWorkbook = [&](QWidget *) { return path; };
    BoxAnswerer boxes;
    w.btn_call->click();
    ASSERT_EQ(w.grid->recordCount(), 1);
    // The code keeps its leading zeros because it was stored as text, the balance arrives as a
    // number, and the absent fifth column becomes an empty text.
    EXPECT_EQ(w.previewRows()[0], (app::ImportRow{"0007", "옛 통장", 12345.0, "통장", ""}));
    EXPECT_TRUE(boxes.shown.empty());
}

// The open dialog lists the workbooks under one caption with both patterns, then every file.
TEST_F(ImportWindowTest, TheOpenDialogOffersTheWorkbooksUnderOneCaption)
{
    app::TBooksImport_f w(dm, *folder);
    QStringList filters;
    // chooseWorkbook blocks until the dialog closes, so the timer is set beforehand and fires
    // inside the dialog's own event loop. The filters are copied before reject() ends the dialog.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(top); d && d->isVisible()) {
                filters = d->nameFilters();
                d->reject();
            }
    });
    // chooseWorkbook is not replaced here, so the window's own dialog opens; rejecting it gives an
    // empty path.
    EXPECT_TRUE(w.chooseWorkbook(&w).isEmpty());
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Excel 통합문서 (*.xlsx *.xls)"), QStringLiteral("All Files (*)")}));
}

} // namespace
