// The discount import: its grouping and write rule, and its window over real workbooks.

#include "stock/discountimport.h"

#include "app/dbmdl.h"
#include "deals/entry/dealstate.h"
#include "deals/ledgers/periodmanagement.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"
#include "support/importsheet.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// gtest looks PrintTo up in the namespace of the argument's type, so the overload has to stand
// where QString is declared. The two macros open that namespace when Qt is built with one and
// expand to nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using test::BoxAnswerer;

namespace {

using Sheet = test::ImportSheet;

// line() and the literal sheet rows below follow this column order by position, so a column moved
// here has to move there too. The template test compares the shipped workbook with the same list.
const QStringList kHeaders{"거래그룹", "날짜", "구분", "거래처코드", "거래처명", "사원코드", "사원명", "종류", "할인액", "메모"};
// A fixed day and user, so that the stamp columns read by deals() compare as plain text:
// 2026-03-09|clerk.
const app::DealStamp kStamp = app::DealStamp::of(QDate(2026, 3, 9), QStringLiteral("clerk"));

// A preview row: group, date, side, customer code, amount, kind; the rest as the sheet gives it.
app::ImportRow line(const QString &group, const QString &date, const QString &side, const QString &customer,
                    const QVariant &amount, const QString &kind = QStringLiteral("에누리"),
                    const QString &memo = QString())
{
    // The values are positional, in the order of kHeaders. The employee is E1, the one the fixture
    // inserts, so a bad row in a test is bad through its arguments and not through its employee.
    return {group, date, side, customer, QStringLiteral("이름") + customer, QStringLiteral("E1"),
            QStringLiteral("김철수"), kind, amount, memo};
}

// Gives each test its own database, data module and temporary program folder, holding two
// customers and one employee. Tests either call importDiscounts directly on rows from line(), or
// write a workbook with writeSheet(), open() the window and read() the sheet into it; deals() then
// shows what reached the tables.
class DiscountImport : public ::testing::Test {
protected:
    DiscountImport()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        // Both customers start from a balance of 10000, which the balance check after an import
        // subtracts the discounts from.
        c1 = test::addCustomer(db(), QStringLiteral("C1"), 10000);
        c2 = test::addCustomer(db(), QStringLiteral("C2"), 10000);
        // The code matches the one line() puts into its rows; the returned key is what the header
        // must carry in cs_da_no.
        e1 = db::insertReturningKey(db(),
                                    QStringLiteral("insert into damdang (da_code, da_name, da_inout) "
                                                   "values ('E1', '김철수', 'I')"),
                                    QStringLiteral("da_no"));
    }
    db::Database &db() { return dm.FDConnection1; }
    int count(const QString &sql) { return db::scalarInt(db(), sql); }
    // header|its rows, in key order.
    QStringList deals()
    {
        // cs_no is fetched to find the rows of the header and to order the result. The loop below
        // starts at column 1, so the generated key stays out of the text and expectations need not
        // know it.
        QSqlQuery h = db::exec(db(), QStringLiteral("select cs_no, cs_date, cs_cu_no, cs_da_no, cs_detail, cs_salesum, "
                                                    "cs_gbcode_first, cs_memo, cs_insdate, cs_insid from maechul_sum "
                                                    "order by cs_no"));
        QStringList out;
        while (h.next()) {
            QStringList r;
            for (int i = 1; i < 10; ++i)
                r << db::asText(h.value(i));
            // The rows of a deal hang on its key through su_dno. su_cu_no comes last in the
            // brackets, so a row booked on another customer than its header shows up in the
            // comparison.
            QSqlQuery s = db::exec(db(), QStringLiteral("select su_date, su_won, su_gbcode_first, su_gbcode_last, "
                                                        "su_gmcode, su_cu_no from sugum where su_dno = :n order by su_no"),
                                   {{"n", h.value(0)}});
            while (s.next()) {
                QStringList d;
                for (int i = 0; i < 6; ++i)
                    d << db::asText(s.value(i));
                r << QLatin1Char('[') + d.join(QLatin1Char(' ')) + QLatin1Char(']');
            }
            // An empty column still takes its place: a header without a memo reads
            // ...|500|H||2026-03-09|..., with two bars together.
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }
    QString writeSheet(const char *name, const Sheet &rows)
    {
        return test::writeImportSheet(home.filePath(QLatin1String(name)), kHeaders, rows);
    }
    std::unique_ptr<app::TDiscountImport_f> open()
    {
        // The window takes the data module and the folder from the fixture, whose members outlive
        // a window held in a test body.
        auto w = std::make_unique<app::TDiscountImport_f>(dm, *folder);
        w->show();
        // Lets the events posted by show() run before the test touches the window.
        QApplication::processEvents();
        return w;
    }
    static void read(app::ImportWindow &w, const QString &path)
    {
        // Stands in for the file dialog, which would wait for a user. The path is captured by
        // value because the function stays in the window after read() has returned.
        w.chooseWorkbook = [path](QWidget *) { return path; };
        w.btn_call->click();
    }

    // Members are destroyed in reverse order, so the data module with its open connection goes
    // before the test database it is connected to. The folder likewise goes before the temporary
    // directory it points into.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    int c1 = 0, c2 = 0, e1 = 0;
};

// Group texts 1, 1, 1, 2, 1: three deals; the header from each group's first row, every row its
// own date and amount, the first row's kind for all (the second row's 지원금 does not count).
TEST_F(DiscountImport, EachRunOfEqualGroupTextsIsOneDeal)
{
    // The last row repeats the text 1 after group 2, so grouping by text over the whole list would
    // give two deals instead of three. Rows two and three differ from the first in customer, and
    // row two also in side and kind, to show that the first row decides.
    const std::vector<app::ImportRow> rows{
        line("1", "2026-03-01", "수할", "C1", 1000, "에누리", "첫 그룹"),
        line("1", "2026-03-02", "지할", "C2", 2000, "지원금"),
        line("1", "2026-03-03", "수할", "C2", 3000),
        line("2", "2026-03-04", "지할", "C2", 500, "장려금"),
        line("1", "2026-03-05", "수할", "C1", 70, "지원금"),
    };
    int steps = 0;
    const app::ImportWriteResult r = app::importDiscounts(db(), rows, [&] { ++steps; }, kStamp);
    ASSERT_TRUE(r.written) << r.failure.toStdString();
    // The callback runs once per row, not once per deal: five rows, three deals.
    EXPECT_EQ(steps, 5);
    const QString c1s = QString::number(c1), c2s = QString::number(c2), e = QString::number(e1);
    // The first total is 1000 + 2000 + 3000 = 6000, and its detail names the first kind and the
    // two other rows. 수할 is stored as G and 지할 as H; the kinds 에누리, 장려금 and 지원금 become 1, 2 and 3.
    // The row typed 지할 for C2 is still booked as G on C1.
    EXPECT_EQ(deals(), QStringList({
        "2026-03-01|" + c1s + "|" + e + "|에누리 외 2|6000|G|첫 그룹|2026-03-09|clerk|[2026-03-01 1000 G 1 4 " + c1s +
            "]|[2026-03-02 2000 G 1 4 " + c1s + "]|[2026-03-03 3000 G 1 4 " + c1s + "]",
        "2026-03-04|" + c2s + "|" + e + "|장려금|500|H||2026-03-09|clerk|[2026-03-04 500 H 2 2 " + c2s + "]",
        "2026-03-05|" + c1s + "|" + e + "|지원금|70|G||2026-03-09|clerk|[2026-03-05 70 G 3 4 " + c1s + "]",
    }));
    // The ledgers read the kinds back under the words imported.
    const int h = db::scalarInt(db(), QStringLiteral("select cs_no from maechul_sum where cs_gbcode_first = 'H'"));
    // The look-up by H above finds a single deal, since group 2 is the one 지할 group that heads a
    // deal.
    const std::vector<grid::Record> shown = ledgers::discountRowRecords(db(), h);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][0].toString(), QStringLiteral("장려금"));
    // C1 heads the first and the third deal, 6000 + 70; the 500 of the second belongs to C2.
    EXPECT_EQ(test::customerBalance(db(), c1), 10000 - 6070);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// A bad second group refuses the whole run before any write, named at its first row.
TEST_F(DiscountImport, ABadGroupWritesNothingAndIsNamedAtItsFirstRow)
{
    // why is the word the refusal must contain, and it also decides where the loop places the bad
    // row: 할인액 and 날짜 are tested in a group's second row, the others in its first.
    const struct {
        const char *name;
        app::ImportRow bad;
        const char *why;
    } cases[] = {
        {"구분", line("7", "2026-03-02", "수금", "C2", 10), "구분"},
        {"할인종류", line("7", "2026-03-02", "지할", "C2", 10, "할인"), "할인종류"},
        {"amount no number", line("7", "2026-03-02", "지할", "C2", "abc"), "할인액"},
        {"amount missing", line("7", "2026-03-02", "지할", "C2", QVariant()), "할인액"},
        {"unknown customer", line("7", "2026-03-02", "지할", "C9", 10), "거래처코드"},
        {"no customer", line("7", "2026-03-02", "지할", "", 10), "거래처코드"},
        {"date as typed elsewhere", line("7", "2026/3/5", "지할", "C2", 10), "날짜"},
        {"no such day", line("7", "2026-02-30", "지할", "C2", 10), "날짜"},
    };
    for (const auto &c : cases) {
        // The fault sits in the group's second row for the per-row checks, in its first otherwise.
        const bool perRow = QByteArray(c.why) == "할인액" || QByteArray(c.why) == "날짜";
        // Valid groups stand before and after the bad one, so an import that wrote as it went
        // would leave group 1 behind for the count after the loop to find.
        std::vector<app::ImportRow> rows{line("1", "2026-03-01", "수할", "C1", 1000)};
        if (perRow) {
            rows.push_back(line("7", "2026-03-02", "지할", "C2", 10));
            rows.push_back(c.bad);
        } else {
            rows.push_back(c.bad);
            rows.push_back(line("7", "2026-03-02", "지할", "C2", 10));
        }
        rows.push_back(line("8", "2026-03-03", "수할", "C1", 5));
        // The empty braces pass a progress callback that holds no function; the import has to cope
        // without one.
        const app::ImportWriteResult r = app::importDiscounts(db(), rows, {}, kStamp);
        EXPECT_FALSE(r.written) << c.name;
        // Rows count from zero and the group's first row is reported. With a bad amount the faulty
        // row is 2, yet the answer is still 1, where group 7 begins.
        EXPECT_EQ(r.failedRow, 1) << c.name;
        EXPECT_TRUE(r.failure.startsWith(QStringLiteral("[오류 위치]\n그룹 = 7\n"))) << c.name;
        EXPECT_TRUE(r.failure.contains(QString::fromUtf8(c.why))) << c.name << ": " << r.failure.toStdString();
    }
    // Nothing is cleared between the cases, so this one count covers all eight of them.
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    // An empty list is a failure with its own text, not a successful import of no deals.
    EXPECT_EQ(app::importDiscounts(db(), {}, {}, kStamp).failure, app::kImportNothingToWrite);
}

// Here the rows pass the import's own checks and the refusal comes from the database during the
// writing, so it is the rollback that has to keep the tables empty.
TEST_F(DiscountImport, ADatabaseRefusalRollsEveryGroupBack)
{
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    // Refuses a single amount, 13, so the other rows of the list can be inserted.
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for sugum active before insert as "
                                        "begin if (new.su_won = 13) then exception kv_test_refuse; end"));
    const app::ImportWriteResult r = app::importDiscounts(
        db(), {line("1", "2026-03-01", "수할", "C1", 1000), line("2", "2026-03-02", "지할", "C2", 1),
               line("2", "2026-03-02", "지할", "C2", 13)},
        {}, kStamp);
    EXPECT_FALSE(r.written);
    // The refused amount is in row 2, but the failure points to row 1, where group 2 starts, as it
    // does for a fault found by the checks.
    EXPECT_EQ(r.failedRow, 1);
    EXPECT_TRUE(r.failure.contains(QStringLiteral("그룹 = 2"))) << r.failure.toStdString();
    EXPECT_TRUE(r.failure.contains(QStringLiteral("refused by the test"))) << r.failure.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);
    // A transaction left open would carry over into whatever the connection does next.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// Through the window and a real workbook: blank groups skipped, leading blanks removed; an error
// in the second group writes nothing and focuses its first row; the mended list commits first,
// then says so and empties itself.
TEST_F(DiscountImport, WindowReadsAWorkbookAndImportsItAfterAMend)
{
    auto w = open();
    EXPECT_EQ(w->objectName(), QStringLiteral("TDiscountImport_f"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("엑셀 할인 가져오기"));
    // Collects the box texts in order for the whole test: 0 is the reading, 1 the refusal, 2 the
    // finished import.
    BoxAnswerer boxes;
    // Six sheet rows give five records, as the one whose group is a single blank is skipped. The
    // customer code with leading blanks and the amount written as the text 2,000 must arrive as C1
    // and 2000.
    read(*w, writeSheet("discounts.xlsx",
                        {{"1", "2026-03-01", "수할", "  C1", "가상사", "E1", "김철수", "에누리", 1000, "메모"},
                         {"1", "2026-03-02", "수할", "C1", "가상사", "E1", "김철수", "에누리", "2,000"},
                         {" ", "2026-03-02", "수할", "C1", "건너뜀", "", "", "에누리", 1},
                         {"2", "2026-03-03", "지할", "C2", "나상사", "", "", "장려금", 300},
                         {"2", "2026-03-04", "지할", "C2", "나상사", "", "", "장려금", 400},
                         {"3", "2026-03-05", "수할", "C1", "가상사", "", "", "지원금", 5}}));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("할인(수금할인, 지불할인) LIST 불러오기 완료.")});
    ASSERT_EQ(w->grid->recordCount(), 5);
    EXPECT_EQ(w->previewRows()[0].at(app::DiscountCustomerCode).toString(), QStringLiteral("C1"));
    EXPECT_EQ(w->previewRows()[1].at(app::DiscountAmount).toDouble(), 2000);
    w->resize(1016, 520);
    EXPECT_TRUE(w->grab().save(test::screenshotPath("discountimport.png")));

    // Record 3 is the second row of group 2. The slashes make its date one the import refuses, so
    // the focus has to move back to record 2.
    w->grid->model().setValue(3, QStringLiteral("ctv1_date"), QStringLiteral("2026/3/3"));
    w->btn_import->click();
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("그룹 = 2"))) << boxes.texts()[1].toStdString();
    EXPECT_EQ(w->grid->currentRecord(), 2);
    // After a refusal the list stays as it was, which is what lets the user mend one cell and try
    // again.
    EXPECT_EQ(w->grid->recordCount(), 5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);

    w->grid->model().setValue(3, QStringLiteral("ctv1_date"), QStringLiteral("2026-03-03"));
    w->btn_import->click();
    EXPECT_EQ(boxes.texts().value(2), app::kDiscountImportDone);
    EXPECT_EQ(w->grid->recordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 3);
    // Group 2 is the one 지할 group here, and its two 장려금 rows give one further row in the detail.
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select cs_detail from maechul_sum where cs_gbcode_first = 'H'")),
              QStringLiteral("장려금 외 1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 5);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// Unlike a wrong date, which is found at the import, a wrong amount is found while the sheet is
// being read.
TEST_F(DiscountImport, ReadingStopsAtAnAmountThatIsNoNumberAndAnEmptySheetHasNothing)
{
    auto w = open();
    BoxAnswerer boxes;
    read(*w, writeSheet("words.xlsx", {{"1", "2026-03-01", "수할", "C1", "가", "", "", "에누리", 100},
                                       {"1", "2026-03-02", "수할", "C1", "가", "", "", "에누리", "백원"},
                                       {"2", "2026-03-03", "수할", "C1", "가", "", "", "에누리", 5}}));
    // A refused cell stops the reading: its box only, no word of a completed one.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("[오류 위치]\n엑셀 문서 3 열"))) << boxes.texts()[0].toStdString();
    EXPECT_EQ(w->grid->recordCount(), 2); // the row before and the refused one without its amount
    EXPECT_TRUE(w->previewRows()[1].at(app::DiscountAmount).isNull());

    // The same window reads again, and an empty sheet replaces the two records left from before.
    // The reading still reports itself complete; the import is what refuses the empty list.
    read(*w, writeSheet("empty.xlsx", {}));
    EXPECT_EQ(w->grid->recordCount(), 0);
    EXPECT_EQ(boxes.texts().value(1), app::kDiscountListRead);
    w->btn_import->click();
    EXPECT_EQ(boxes.texts().value(2), app::kImportNothingToWrite);
}

// The shipped template lands in exceldata and holds the layout's titles the import reads.
TEST_F(DiscountImport, TheShippedTemplateHoldsTheLayoutsTitles)
{
    // Has to come first: it puts the template into the folder from which the reader opens it
    // below.
    ASSERT_TRUE(folder->ensure());
    auto w = open();
    xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(w->templatePath()));
    EXPECT_TRUE(w->templatePath().endsWith(app::kDiscountTemplate));
    // Titles and nothing else; a sample row in the template would be read as a discount.
    EXPECT_EQ(reader.rowCount(), 1);
    QStringList read;
    for (int c = 0; c < reader.columnCount(); ++c)
        read << reader.cell(0, c).text;
    // Compares order and number of columns as well as the words, which also ties the sheets
    // written by these tests to the shipped layout.
    EXPECT_EQ(read, kHeaders);
}

} // namespace
