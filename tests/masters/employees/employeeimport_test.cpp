// The employee import: reading the workbook into the preview, writing it in one transaction.
#include "access/passwords.h"
#include "masters/employees/employeeimport.h"
#include "masters/employees/employeefixture.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/xlsbuilder.h"
#include "support/importsheet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::test;

namespace {

using Sheet = test::ImportSheet;

// A workbook as a user fills it: a first sheet nobody should read, then the active one with the
// header row and the rows; a null cell stays blank.
QString writeSheet(const QString &path, const Sheet &rows)
{
    // The first sheet carries a proper header cell and a data row as bait: an import that took
    // sheet one instead of the active one would show NOT-THIS-SHEET in its preview.
    xlsx::WorkbookWriter w(path);
    w.addSheet(QStringLiteral("안내"));
    w.writeText(0, 0, QStringLiteral("코드(아이디)"));
    w.writeText(1, 0, QStringLiteral("NOT-THIS-SHEET"));
    w.writeText(1, 1, QStringLiteral("첫 시트"));
    w.addSheet(QStringLiteral("사원"));
    test::writeImportRows(w, app::kEmployeeImportHeaders, rows);
    // Called while the second sheet is the one being written, which makes it the active sheet of
    // the file.
    w.activateSheet();
    QString error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and is not allowed
    // in a function that returns one.
    EXPECT_TRUE(w.close(&error)) << error.toStdString();
    return path;
}

// Drives the import window as a user would: open() shows it, read() loads a workbook into the
// preview, write() stores the preview. read() and write() return the texts of the message boxes
// that came up, so a test can check both the result and what the user was told.
class EmployeeImport : public EmployeeBench {
protected:
    std::unique_ptr<app::TEmployeeImport_f> open()
    {
        auto w = std::make_unique<app::TEmployeeImport_f>(dm, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }
    QString file(const char *name) const { return home.filePath(QLatin1String(name)); }
    static QStringList read(app::ImportWindow &w, const QString &path)
    {
        // Must exist before the click, since the boxes open while click() is still running. The
        // chooser hands back the path at once, so nobody has to pick a file.
        BoxAnswerer boxes;
        w.chooseWorkbook = [path](QWidget *) { return path; };
        w.btn_call->click();
        return boxes.texts();
    }
    static QStringList preview(const app::ImportWindow &w)
    {
        QStringList out;
        // One text per row with the cells joined by a bar. A blank cell gives an empty part, so a
        // row of five cells with only code and name reads "000045|박|||".
        for (const app::ImportRow &row : w.previewRows()) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static QStringList write(app::ImportWindow &w)
    {
        BoxAnswerer boxes;
        w.btn_import->click();
        return boxes.texts();
    }
    QString employee(const QString &code)
    {
        // Telephone, mobile and mail may be null and are read as empty. The last three columns run
        // together: HYI is belong H, permission Y, inout I.
        return db::scalarText(db(),
                              "select da_name || '|' || coalesce(da_tel, '') || '|' || coalesce(da_hand, '') || '|' || "
                              "coalesce(da_email, '') || '|' || da_belong || da_permission || da_inout from damdang "
                              "where da_code = :c",
                              {{"c", code}});
    }
};

// Covers the cleaning of cells in one reading: numbers become text, a leading apostrophe and
// surrounding blanks go, rows without a code are skipped, and long names are cut.
TEST_F(EmployeeImport, ReadsTheActiveSheetAsTextWithoutBlanksOrApostrophes)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("사원 가져오기"));
    const QStringList boxes =
        read(*w, writeSheet(file("rows.xlsx"), {{123, "김일이삼", "'02-123-4567", "'010-1", "k@x.kr"},
                                                {"'000045", " 박", "", "", ""},
                                                {QVariant(), "빈 코드는 건너뜀"},
                                                {"   ", "공백 코드도"},
                                                {"  E5", QString(16, QChar(0xAC00)), "1", "2", "3"}}));
    // A reading that ran to its end says so, and nothing else.
    EXPECT_EQ(boxes, QStringList{app::kEmployeeListRead});
    EXPECT_TRUE(app::kEmployeeListRead.startsWith(QStringLiteral("사원 LIST 불러오기 완료.")));
    // Five rows go in and three come out, as a null code and a code of blanks both drop their row.
    // The zeros of 000045 survive because the cell is text, and the name of 16 syllables is cut to
    // 15.
    EXPECT_EQ(preview(*w), (QStringList{"123|김일이삼|02-123-4567|010-1|k@x.kr", "000045|박|||",
                                        "E5|" + QString(15, QChar(0xAC00)) + "|1|2|3"}));
    w->grab().save(screenshotPath("employee_import.png"));
}

// A bad row stops the reading at its cell, and the preview it leaves behind cannot be written.
TEST_F(EmployeeImport, ACodeTooLongOrAMissingNameIsNamedByItsCellAndNothingIsWritten)
{
    // Codes are measured in bytes with two for a Korean syllable: ten syllables and a letter make
    // 21, the same as 21 letters, and both are one too many. The cell is in row 7 because the
    // header takes row 1 and five good rows take 2 to 6.
    const struct {
        const char *name;
        QVariantList bad;
        const char *cell;
    } cases[] = {
        {"code of 21 bytes", {QString(21, QLatin1Char('C')), "이름"}, "A7"},
        {"ten syllables and a letter", {QString(10, QChar(0xAC00)) + "x", "이름"}, "A7"},
        {"no name", {"E07", QVariant()}, "B7"},
        {"a blank name", {"E07", "   "}, "B7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        Sheet rows;
        for (int i = 1; i <= 5; ++i)
            rows.push_back({QStringLiteral("E0%1").arg(i), QStringLiteral("사원%1").arg(i)});
        rows.push_back(c.bad);
        // Stands after the refused row to show that reading stops there: the preview holds 5 + 1 =
        // 6 rows, not 7.
        rows.push_back({"E08", "읽지 않음"});
        const QStringList boxes = read(*w, writeSheet(file("bad.xlsx"), rows));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("오류 위치 : %1").arg(QLatin1String(c.cell))))
            << boxes[0].toStdString();
        EXPECT_EQ(w->grid->recordCount(), 6) << "the rows before it and the refused one, for correction";
        // Pressing the import button all the same must give a single refusal, store none of the
        // five good rows and leave the preview as it was.
        const QStringList written = write(*w);
        ASSERT_EQ(written.size(), 1);
        EXPECT_TRUE(written[0].contains(QStringLiteral("사원은 하나도 등록되지 않았습니다"))) << written[0].toStdString();
        EXPECT_EQ(count("select count(*) from damdang"), 0);
        EXPECT_EQ(w->grid->recordCount(), 6);
    }
}

// Rows are matched to employees by code. A code already stored, or met earlier in the same sheet,
// leads to an update; any other code leads to a new record.
TEST_F(EmployeeImport, UpdatesTheEmployeeOfEachCodeAndAddsNewOnesInOrder)
{
    // Belong H and type U differ from what a new record gets, so the checks below can tell an
    // update from a delete followed by an insert.
    const int known = addEmployee(db(), QStringLiteral("E01"), QStringLiteral("옛 이름"), "H", "U");
    auto w = open();
    read(*w, writeSheet(file("upsert.xlsx"), {{"E01", "새 이름", "02-1", "010-1", "e1@x.kr"},
                                              {"E02", "둘", "02-2"},
                                              {"E03", "셋"},
                                              {"E09", "첫째"},
                                              {"E09", "둘째", "", "010-9"}}));
    // Both E09 rows stay in the preview; the merging of equal codes happens in the writing, which
    // turns five rows into four employees.
    ASSERT_EQ(w->grid->recordCount(), 5);
    EXPECT_EQ(write(*w), QStringList{QStringLiteral("사원 등록을 완료 하였습니다.")});
    // A successful import empties the preview, unlike the failed ones in the other tests.
    EXPECT_EQ(w->grid->recordCount(), 0);
    EXPECT_EQ(count("select count(*) from damdang"), 4);
    // The five imported fields are new, while the H of the old record is kept; the employees added
    // below get P.
    EXPECT_EQ(employee(QStringLiteral("E01")), QStringLiteral("새 이름|02-1|010-1|e1@x.kr|HYI"));
    // count() just reads one number, here the key itself and not a count: E01 still has the key it
    // had before.
    EXPECT_EQ(count("select da_no from damdang where da_code = 'E01'"), known);
    EXPECT_EQ(employee(QStringLiteral("E02")), QStringLiteral("둘|02-2|||PYI"));
    EXPECT_EQ(employee(QStringLiteral("E03")), QStringLiteral("셋||||PYI"));
    // The later row wins: name and mobile come from the second E09.
    EXPECT_EQ(employee(QStringLiteral("E09")), QStringLiteral("둘째||010-9||PYI")) << "inserted, then updated";
    // Only a hash is stored for a new employee, recognisable by the prefix that names its method.
    EXPECT_TRUE(db::scalarText(db(), "select da_bimil from damdang where da_code = 'E02'")
                    .startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_TRUE(db::scalarText(db(), "select da_type from damdang where da_code = 'E02'").isEmpty());
}

// The failure comes at the last possible moment, after every row was written without an error, so
// only a rollback of the whole run can restore the old state.
TEST_F(EmployeeImport, AFailedCommitKeepsThePreviewAndWritesNothing)
{
    addEmployee(db(), QStringLiteral("E01"), QStringLiteral("옛 이름"));
    // The commit itself fails once the run has written E02.
    db::execDirect(db(), QStringLiteral("create exception kv_test_commit 'commit refused by the test'"));
    // The trigger fires on every commit of this database but raises only when E02 exists. Setup
    // commits therefore pass, and the import's own commit is the one refused.
    db::execDirect(db(), QStringLiteral("create trigger kv_test_commit active on transaction commit as begin "
                                        "if (exists(select 1 from damdang where da_code = 'E02')) then "
                                        "exception kv_test_commit; end"));
    auto w = open();
    read(*w, writeSheet(file("commit.xlsx"), {{"E01", "새 이름"}, {"E02", "둘"}}));
    // Taken after the reading and just before the writing, so any difference later on comes from
    // the import.
    const QString before = employeeSnapshot(db());
    const QStringList boxes = write(*w);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("사원 등록을 완료하지 못하여 모든 변경 내용을 취소하였습니다.")))
        << boxes[0].toStdString();
    // The rows stay for another try, and the renamed E01 is back to its old name in the database.
    EXPECT_EQ(preview(*w), (QStringList{"E01|새 이름|||", "E02|둘|||"}));
    EXPECT_EQ(employeeSnapshot(db()), before);
    // A transaction left open here would swallow whatever the window writes next.
    EXPECT_FALSE(db().inTransaction());
}

// The database finds "kim " under "kim" and its unique index holds them for one code: the import
// updates that employee instead of failing on a second row of the code.
TEST_F(EmployeeImport, ACodeWithTrailingBlanksIsTheEmployeeOfTheCodeWithout)
{
    const int kim = addEmployee(db(), QStringLiteral("kim"), QStringLiteral("김"), "H", "U");
    auto w = open();
    // The third code is 20 letters and 3 blanks. It is accepted because trailing blanks go before
    // the length is measured; at 23 characters it would otherwise be refused.
    read(*w, writeSheet(file("blanks.xlsx"), {{"kim  ", "김 바뀜", "02-9"},
                                              {"E05 ", "새 사원"},
                                              {QString(20, QLatin1Char('C')) + "   ", "스무 자"}}));
    ASSERT_EQ(w->grid->recordCount(), 3);
    EXPECT_EQ(write(*w), QStringList{QStringLiteral("사원 등록을 완료 하였습니다.")});
    // Three rows for three codes: kim was updated, the other two were added.
    EXPECT_EQ(count("select count(*) from damdang"), 3);
    EXPECT_EQ(employee(QStringLiteral("kim")), QStringLiteral("김 바뀜|02-9|||HYI"));
    EXPECT_EQ(count("select da_no from damdang where da_code = 'kim'"), kim);
    const QStringList codes = [&] {
        QStringList out;
        // Brackets make a trailing blank visible. A comparison in SQL would not show it, since the
        // database takes "kim " and "kim" for equal.
        QSqlQuery q = db::exec(db(), "select '[' || da_code || ']' from damdang order by da_no");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }();
    EXPECT_EQ(codes, (QStringList{"[kim]", "[E05]", "[" + QString(20, QLatin1Char('C')) + "]"}));
}

// A hash of the initial password takes about a tenth of a second: the new employees' hashes are
// made before the transaction, on worker threads, while the screen thread runs its events, and
// each one is what a single hash with its salt gives and what the sign-in accepts.
TEST_F(EmployeeImport, NewEmployeesPasswordsAreHashedBeforeTheTransactionWhileTheScreenRuns)
{
    // addEmployee() sets no da_bimil, so an empty value at the end proves that the import did not
    // give this employee a password.
    const int known = addEmployee(db(), QStringLiteral("E01"), QStringLiteral("있는 사원"));
    // Eight rows in all: the known E01, six new codes E02 to E07, and E07 once more. Only six
    // hashes are needed, as the second E07 is an update of the first.
    std::vector<app::ImportRow> rows{{"E01", "있는 사원 바뀜", "", "", ""}};
    for (int i = 2; i <= 7; ++i)
        rows.push_back({QStringLiteral("E0%1").arg(i), QStringLiteral("사원%1").arg(i), "", "", ""});
    rows.push_back({"E07", "같은 코드 둘째", "", "", ""});

    // The step callback sorts its calls by whether a transaction is open. Before it, each call
    // also notes the ticks so far, so ticksWhileHashing ends with the number reached at the last
    // hashing step.
    int outside = 0, inside = 0, ticks = 0, ticksWhileHashing = 0;
    QTimer screen;
    QObject::connect(&screen, &QTimer::timeout, [&] { ++ticks; });
    // The timer belongs to this thread and can tick only if importEmployees() runs the event loop
    // while it waits for the workers.
    screen.start(5);
    const app::ImportWriteResult result = app::importEmployees(db(), rows, QStringLiteral("4321"), [&] {
        if (db().inTransaction()) {
            ++inside;
        } else {
            ++outside;
            ticksWhileHashing = ticks;
        }
    });
    screen.stop();
    ASSERT_TRUE(result.written) << result.failure.toStdString();
    // Eight and not six: rows that need no hash report a step too, so progress can be counted in
    // rows for both halves.
    EXPECT_EQ(outside, int(rows.size())) << "one step per row before the transaction";
    EXPECT_EQ(inside, int(rows.size()));
    EXPECT_GT(ticksWhileHashing, 0) << "the screen thread waited without running its events";

    QSqlQuery q = db::exec(db(), "select da_code, da_bimil from damdang where da_no <> :k order by da_code",
                           {{"k", known}});
    QSet<QString> hashes;
    while (q.next()) {
        const QString hash = q.value(1).toString();
        // The right password must pass and a near miss must fail, so a check that accepts
        // everything would be noticed.
        EXPECT_TRUE(app::verifyPassword(QStringLiteral("4321"), hash)) << q.value(0).toString().toStdString();
        EXPECT_FALSE(app::verifyPassword(QStringLiteral("4322"), hash));
        hashes.insert(hash);
    }
    // The password is the same for all, so equal salts would give equal hashes and the set would
    // hold fewer than six.
    EXPECT_EQ(hashes.size(), 6) << "one salt of its own per new employee";
    EXPECT_TRUE(db::scalarText(db(), "select da_bimil from damdang where da_no = :k", {{"k", known}}).isEmpty())
        << "an updated employee keeps his password";

    // Many at once give what one by one gives, in the salts' order, with a step for each.
    std::vector<QByteArray> salts;
    QStringList oneByOne;
    for (int i = 0; i < 5; ++i) {
        // Each salt is used twice, here alone and below in the batch. Comparing the lists in order
        // shows that a worker finishing early does not shift its hash to another salt.
        salts.push_back(app::newPasswordSalt());
        oneByOne << app::hashPassword(QStringLiteral("4321"), salts.back());
    }
    int steps = 0;
    EXPECT_EQ(app::hashPasswords(QStringLiteral("4321"), salts, [&] { ++steps; }), oneByOne);
    EXPECT_EQ(steps, 5);
    // No salts means an empty result; the call also does without a step callback.
    EXPECT_TRUE(app::hashPasswords(QStringLiteral("4321"), {}).isEmpty());
}

TEST_F(EmployeeImport, ReadsAnOldXlsWorkbookAndShipsItsTemplate)
{
    XlsBuilder xls;
    for (int c = 0; c < app::kEmployeeImportHeaders.size(); ++c)
        xls.text(0, c, app::kEmployeeImportHeaders[c]);
    // A number cell in the old format has to come out as "7", without decimals. Columns 2 and 4
    // are never written and must read as blank, which gives the empty parts in the expected row.
    xls.number(1, 0, 7);
    xls.text(1, 1, QStringLiteral("옛 사원"));
    xls.text(1, 3, QStringLiteral("'010-7"));
    const QString path = file("old.xls");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xls.file());
    // Closed before the window reads it, so that buffered bytes are on disk.
    f.close();
    auto w = open();
    EXPECT_EQ(read(*w, path), QStringList{app::kEmployeeListRead});
    EXPECT_EQ(preview(*w), QStringList{"7|옛 사원||010-7|"});

    // The shipped template holds the layout the import reads.
    ASSERT_TRUE(folder->ensure());
    xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(w->templatePath()));
    EXPECT_TRUE(w->templatePath().endsWith(QStringLiteral("exceldata/사원등록Ver7.0이상.xlsx")));
    QStringList header;
    for (int c = 0; c < reader.columnCount(); ++c)
        header << reader.cell(0, c).text;
    EXPECT_EQ(header, app::kEmployeeImportHeaders);
    // The header is the only row, so a user who fills in the template does not import sample data
    // along with his own.
    EXPECT_EQ(reader.rowCount(), 1);
}

} // namespace
