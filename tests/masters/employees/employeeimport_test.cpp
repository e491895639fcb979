// The employee import: reading the workbook into the preview, writing it in one transaction.
#include "masters/employees/employeeimport.h"
#include "masters/employees/employeefixture.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"
#include "support/xlsbuilder.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kovantu;
using namespace kovantu::test;

namespace {

using Sheet = std::vector<QVariantList>;

// A workbook as a user fills it: a first sheet nobody should read, then the active one with the
// header row and the rows; a null cell stays blank.
QString writeSheet(const QString &path, const Sheet &rows)
{
    xlsx::WorkbookWriter w(path);
    w.addSheet(QStringLiteral("안내"));
    w.writeText(0, 0, QStringLiteral("코드(아이디)"));
    w.writeText(1, 0, QStringLiteral("NOT-THIS-SHEET"));
    w.writeText(1, 1, QStringLiteral("첫 시트"));
    w.addSheet(QStringLiteral("사원"));
    for (int c = 0; c < app::kEmployeeImportHeaders.size(); ++c)
        w.writeText(0, c, app::kEmployeeImportHeaders[c]);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            if (const QVariant &v = rows[size_t(r)][c]; !v.isNull())
                w.write(r + 1, c, v);
    w.activateSheet();
    QString error;
    EXPECT_TRUE(w.close(&error)) << error.toStdString();
    return path;
}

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
        BoxAnswerer boxes;
        w.chooseWorkbook = [path](QWidget *) { return path; };
        w.btn_call->click();
        return boxes.texts();
    }
    static QStringList preview(const app::ImportWindow &w)
    {
        QStringList out;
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
        return db::scalarText(db(),
                              "select da_name || '|' || coalesce(da_tel, '') || '|' || coalesce(da_hand, '') || '|' || "
                              "coalesce(da_email, '') || '|' || da_belong || da_permission || da_inout from damdang "
                              "where da_code = :c",
                              {{"c", code}});
    }
};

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
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_EQ(preview(*w), (QStringList{"123|김일이삼|02-123-4567|010-1|k@x.kr", "000045|박|||",
                                        "E5|" + QString(15, QChar(0xAC00)) + "|1|2|3"}));
    w->grab().save(screenshotPath("employee_import.png"));
}

TEST_F(EmployeeImport, ACodeTooLongOrAMissingNameIsNamedByItsCellAndNothingIsWritten)
{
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
        rows.push_back({"E08", "읽지 않음"});
        const QStringList boxes = read(*w, writeSheet(file("bad.xlsx"), rows));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("오류 위치 : %1").arg(QLatin1String(c.cell))))
            << boxes[0].toStdString();
        EXPECT_EQ(w->grid->recordCount(), 6) << "the rows before it and the refused one, for correction";
        const QStringList written = write(*w);
        ASSERT_EQ(written.size(), 1);
        EXPECT_TRUE(written[0].contains(QStringLiteral("사원은 하나도 등록되지 않았습니다"))) << written[0].toStdString();
        EXPECT_EQ(count("select count(*) from damdang"), 0);
        EXPECT_EQ(w->grid->recordCount(), 6);
    }
}

TEST_F(EmployeeImport, UpdatesTheEmployeeOfEachCodeAndAddsNewOnesInOrder)
{
    const int known = addEmployee(db(), QStringLiteral("E01"), QStringLiteral("옛 이름"), "H", "U");
    auto w = open();
    read(*w, writeSheet(file("upsert.xlsx"), {{"E01", "새 이름", "02-1", "010-1", "e1@x.kr"},
                                              {"E02", "둘", "02-2"},
                                              {"E03", "셋"},
                                              {"E09", "첫째"},
                                              {"E09", "둘째", "", "010-9"}}));
    ASSERT_EQ(w->grid->recordCount(), 5);
    EXPECT_EQ(write(*w), QStringList{QStringLiteral("사원 등록을 완료 하였습니다.")});
    EXPECT_EQ(w->grid->recordCount(), 0);
    EXPECT_EQ(count("select count(*) from damdang"), 4);
    EXPECT_EQ(employee(QStringLiteral("E01")), QStringLiteral("새 이름|02-1|010-1|e1@x.kr|HYI"));
    EXPECT_EQ(count("select da_no from damdang where da_code = 'E01'"), known);
    EXPECT_EQ(employee(QStringLiteral("E02")), QStringLiteral("둘|02-2|||PYI"));
    EXPECT_EQ(employee(QStringLiteral("E03")), QStringLiteral("셋||||PYI"));
    EXPECT_EQ(employee(QStringLiteral("E09")), QStringLiteral("둘째||010-9||PYI")) << "inserted, then updated";
    EXPECT_TRUE(db::scalarText(db(), "select da_bimil from damdang where da_code = 'E02'")
                    .startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_TRUE(db::scalarText(db(), "select da_type from damdang where da_code = 'E02'").isEmpty());
}

TEST_F(EmployeeImport, AFailedCommitKeepsThePreviewAndWritesNothing)
{
    addEmployee(db(), QStringLiteral("E01"), QStringLiteral("옛 이름"));
    // The commit itself fails once the run has written E02.
    db::execDirect(db(), QStringLiteral("create exception kv_test_commit 'commit refused by the test'"));
    db::execDirect(db(), QStringLiteral("create trigger kv_test_commit active on transaction commit as begin "
                                        "if (exists(select 1 from damdang where da_code = 'E02')) then "
                                        "exception kv_test_commit; end"));
    auto w = open();
    read(*w, writeSheet(file("commit.xlsx"), {{"E01", "새 이름"}, {"E02", "둘"}}));
    const QString before = employeeSnapshot(db());
    const QStringList boxes = write(*w);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("사원 등록을 완료하지 못하여 모든 변경 내용을 취소하였습니다.")))
        << boxes[0].toStdString();
    EXPECT_EQ(preview(*w), (QStringList{"E01|새 이름|||", "E02|둘|||"}));
    EXPECT_EQ(employeeSnapshot(db()), before);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(EmployeeImport, ReadsAnOldXlsWorkbookAndShipsItsTemplate)
{
    XlsBuilder xls;
    for (int c = 0; c < app::kEmployeeImportHeaders.size(); ++c)
        xls.text(0, c, app::kEmployeeImportHeaders[c]);
    xls.number(1, 0, 7);
    xls.text(1, 1, QStringLiteral("옛 사원"));
    xls.text(1, 3, QStringLiteral("'010-7"));
    const QString path = file("old.xls");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xls.file());
    f.close();
    auto w = open();
    EXPECT_TRUE(read(*w, path).isEmpty());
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
    EXPECT_EQ(reader.rowCount(), 1);
}

} // namespace
