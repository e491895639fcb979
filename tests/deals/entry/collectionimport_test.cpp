// The collection and payment import: one money header per group with a money row per sheet row
// (its own date and book), the checks that refuse a run, and its window over a real workbook.

#include "deals/entry/collectionimport.h"

#include "app/dbmdl.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/testdb.h"
#include "support/importsheet.h"
#include "support/zipentry.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Drives the import at two levels against a test database that each case sets up afresh. Some
// cases hand rows straight to importCollections and read the stored headers, money rows and
// balances back through SQL. Another writes a real workbook, loads it by clicking the window's
// buttons and checks the message boxes, the grid and what was stored. The last compares the header
// row of the template with collectionImportHeaders, the same list the test workbooks are written
// with.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// Failure messages such as "<< r.failure" need this stream operator, while PrintTo serves values
// printed by EXPECT_EQ. Both must sit in QString's own namespace, because argument-dependent
// lookup searches there and not in this file's namespaces.
inline std::ostream &operator<<(std::ostream &os, const QString &s) { return os << s.toStdString(); }
QT_END_NAMESPACE

using namespace kovantu;
using test::BoxAnswerer;

namespace {

using Sheet = test::ImportSheet;
// A fixed date and user let the tests compare the stored cs_insdate and cs_insid as exact text.
const app::DealStamp kStamp = app::DealStamp::of(QDate(2026, 3, 9), QStringLiteral("clerk"));

// The values follow the sheet's columns A to K, so the order matters: kind is C, customer code D,
// book code H and amount J, the letters the error messages name. Group and amount are QVariant so
// that a test can pass a number, text or nothing.
QVariantList sheetRow(const QVariant &group, const QString &date, const QString &kind, const QString &customer,
                      const QString &book, const QString &bookName, const QVariant &amount,
                      const QString &memo = QString())
{
    return {group, date, kind, customer, customer + QStringLiteral(" 상사"), QStringLiteral("E1"),
            QStringLiteral("김철수"), book, bookName, amount, memo};
}

// Builds a row as importCollections takes it, without a workbook. The sheet has no column for
// CollectionSheetRow, so the row is lengthened until that index exists; it stays an empty QVariant
// unless a test sets it.
app::ImportRow previewRow(const QVariantList &line)
{
    app::ImportRow r(line.begin(), line.end());
    r.resize(app::CollectionSheetRow + 1);
    return r;
}

// The constructor opens the connection before adding the customer and the two books, since those
// inserts go through it. C1 starts at 50000 and both books at 0, the figures the balance checks
// build on.
class CollectionImport : public ::testing::Test {
protected:
    CollectionImport()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
        c1 = test::addCustomer(db(), QStringLiteral("C1"), 50000);
        b1 = test::addBook(db(), QStringLiteral("01"), 0);
        b2 = test::addBook(db(), QStringLiteral("02"), 0);
    }
    db::Database &db() { return dm.FDConnection1; }
    int count(const QString &sql) { return db::scalarInt(db(), sql); }
    // Flattens each header into one string: eight header fields joined by "|", then one bracketed,
    // space-separated block per money row. Ordering by cs_no and su_no keeps the result stable, so
    // a whole import can be compared in one assertion.
    QStringList deals()
    {
        QSqlQuery h = db::exec(db(), QStringLiteral("select cs_no, cs_date, cs_gbcode_first, cs_cu_no, cs_detail, "
                                                    "cs_salesum, cs_memo, cs_insdate, cs_insid from maechul_sum "
                                                    "order by cs_no"));
        QStringList out;
        while (h.next()) {
            QStringList r;
            // Starts at 1 because column 0 is cs_no, which is used only to find the money rows
            // through su_dno.
            for (int i = 1; i < 9; ++i)
                r << db::asText(h.value(i));
            QSqlQuery s = db::exec(db(), QStringLiteral("select su_date, su_won, su_gbcode_first, su_gmcode, su_bo_no, "
                                                        "su_bocode, su_boname, su_cu_no from sugum where su_dno = :n "
                                                        "order by su_no"),
                                   {{"n", h.value(0)}});
            while (s.next()) {
                QStringList d;
                for (int i = 0; i < 8; ++i)
                    d << db::asText(s.value(i));
                r << QLatin1Char('[') + d.join(QLatin1Char(' ')) + QLatin1Char(']');
            }
            out << r.join(QLatin1Char('|'));
        }
        return out;
    }
    QString writeSheet(const char *name, const Sheet &rows)
    {
        return test::writeImportSheet(home.filePath(QLatin1String(name)), app::collectionImportHeaders(), rows);
    }

    // Declared before dm, so it is destroyed after the connection that was opened with its
    // settings.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
    int c1 = 0, b1 = 0, b2 = 0;
};

TEST_F(CollectionImport, AGroupIsOneHeaderWithAMoneyRowPerSheetRow)
{
    // The second row differs from the first in date, kind, book and memo within the same group,
    // which shows which fields come from the group's first row and which stay per row.
    const app::ImportWriteResult r = app::importCollections(
        db(),
        {previewRow(sheetRow("1", "2024-01-05", "수금", "C1", "01", "현금", 10000.0, "첫 수금")),
         previewRow(sheetRow("1", "2024-01-06", "지불", "C1", "02", "통장", 20000.0, "무시")),
         previewRow(sheetRow("2", "2024-01-07", "지불", "C1", "02", "통장", 3000.0))},
        {}, kStamp);
    ASSERT_TRUE(r.written) << r.failure;
    const QString c = QString::number(c1), one = QString::number(b1), two = QString::number(b2);
    // Group 1 takes date, kind and memo from its first row, so the second row's 지불 and its memo
    // are ignored and both money rows carry E. The header sums 10000 + 20000 = 30000, and its
    // detail is the first book name plus the count of further rows.
    EXPECT_EQ(deals(), QStringList({"2024-01-05|E|" + c + "|현금 외 1|30000|첫 수금|2026-03-09|clerk|[2024-01-05 10000 E 1 " +
                                        one + " 01 현금 " + c + "]|[2024-01-06 20000 E 1 " + two + " 02 통장 " + c + "]",
                                    "2024-01-07|F|" + c + "|통장|3000||2026-03-09|clerk|[2024-01-07 3000 F 3 " + two +
                                        " 02 통장 " + c + "]"}));
    EXPECT_EQ(test::bookBalance(db(), b1), 10000);
    // Book 02 gains the 20000 stored as a collection and loses the 3000 payment, leaving 17000.
    // The customer's balance moves the opposite way: 50000 - 30000 + 3000 = 23000.
    EXPECT_EQ(test::bookBalance(db(), b2), 20000 - 3000);
    EXPECT_EQ(test::customerBalance(db(), c1), 50000 - 30000 + 3000);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

TEST_F(CollectionImport, ABadCellRefusesTheRunBeforeAnyWrite)
{
    // The messages are compared as prefixes, so only the first case spells out the input condition
    // that follows the cell position.
    const struct {
        int column;
        QVariant value;
        const char *message;
    } cases[] = {
        {app::CollectionBookCode, "09", "장부코드 가져오기 중 오류가 발생했습니다.\n오류 위치 : H열 3행.\n입력 조건 : "
                                        "[필수입력], [코반투에 등록된 장부코드]."},
        {app::CollectionBookCode, "", "장부코드 가져오기 중 오류가 발생했습니다.\n오류 위치 : H열 3행."},
        {app::CollectionKind, "수금할인", "구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : C열 3행."},
        {app::CollectionDate, "2024/1/5", "날짜 가져오기 중 오류가 발생했습니다.\n오류 위치 : B열 3행."},
        {app::CollectionCustomerCode, "C9", "거래처코드 가져오기 중 오류가 발생했습니다.\n오류 위치 : D열 3행."},
    };
    for (const auto &c : cases) {
        // Group 1 is valid in every case and only group 2 carries the bad cell, so the zero counts
        // after the loop also show that no earlier group was stored.
        std::vector<app::ImportRow> rows{previewRow(sheetRow("1", "2024-01-05", "수금", "C1", "01", "현금", 1.0)),
                                         previewRow(sheetRow("1", "2024-01-05", "수금", "C1", "01", "현금", 1.0)),
                                         previewRow(sheetRow("2", "2024-01-05", "수금", "C1", "02", "통장", 1.0))};
        rows[2][size_t(c.column)] = c.value;
        // failedRow is the zero-based index in the list, here 2, while the message takes its row
        // number from this field. In a sheet with a header line, index 2 would be row 4, so the
        // value 3 tells the two apart.
        rows[2][app::CollectionSheetRow] = 3;
        const app::ImportWriteResult r = app::importCollections(db(), rows, {}, kStamp);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.failedRow, 2);
        EXPECT_TRUE(r.failure.startsWith(QString::fromUtf8(c.message))) << r.failure;
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from maechul_sum")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sugum")), 0);
}

// Through the window: an amount that is empty or words stops the reading at its row; a read
// list has rows deleted, not cells edited, and is written.
TEST_F(CollectionImport, WindowReadsDeletesARowAndWrites)
{
    app::Tcollection_import_f w(dm, *folder);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.objectName(), QStringLiteral("Tcollection_import_f"));
    // isVisible is false for any child of a hidden window, so this check means something only
    // after show().
    EXPECT_FALSE(w.btn_append->isVisible());
    BoxAnswerer boxes;
    auto read = [&](const QString &path) {
        // Replacing the chooser lets the click on btn_call load the given path without a file
        // dialog.
        w.chooseWorkbook = [path](QWidget *) { return path; };
        w.btn_call->click();
    };
    for (const QVariant &amount : {QVariant(), QVariant(QStringLiteral("만원"))}) {
        read(writeSheet("words.xlsx", {sheetRow("1", "2024-01-05", "수금", "C1", "01", "현금", 1000),
                                       sheetRow("1", "2024-01-05", "수금", "C1", "01", "현금", amount)}));
        EXPECT_TRUE(boxes.texts().back().startsWith(QStringLiteral("[오류 위치]\n엑셀 문서 3 열\n\n"))) << boxes.texts().back();
        // The row that stopped the reading is itself in the list: one good row plus the bad one.
        // The count is still 2 after later reads, so each read replaces the list instead of adding
        // to it.
        EXPECT_EQ(w.grid->recordCount(), 2);
    }
    // An amount the workbook holds no number for is named by its cell.
    for (const QString &cell : {QStringLiteral(R"(<c r="J3"><f>J2*2</f></c>)"),
                               QStringLiteral(R"(<c r="J3" t="e"><f>1/0</f><v>#DIV/0!</v></c>)")}) {
        const QString path = writeSheet("formula.xlsx", {sheetRow("1", "2024-01-05", "수금", "C1", "01", "현금", 1000),
                                                         sheetRow("1", "2024-01-05", "수금", "C1", "01", "현금", 5)});
        // The 5 written to J3 is only a placeholder. The cell is swapped in the saved file for a
        // formula with no stored result, then for an error value.
        ASSERT_TRUE(test::replaceSheetCells(path, {{QStringLiteral("J3"), cell}}));
        read(path);
        EXPECT_EQ(boxes.texts().back(),
                  QStringLiteral("결제액 가져오기 중 오류가 발생했습니다.\n오류 위치 : J열 3행.\n입력 조건 : [숫자]."));
        EXPECT_EQ(w.grid->recordCount(), 2);
    }
    // The row with a blank group is skipped, leaving three records. The text amount "20,000" is
    // accepted as 20000, as the final balance of book 02 shows. The unknown book 09 passes the
    // reading and is refused only on import.
    read(writeSheet("window.xlsx", {sheetRow("1", "2024-01-05", "수금", "C1", "01", "현금", 10000),
                                    sheetRow(" ", "2024-01-05", "수금", "C1", "01", "건너뜀", 1),
                                    sheetRow("1", "2024-01-06", "수금", "C1", "02", "통장", "20,000"),
                                    sheetRow("2", "2024-01-07", "지불", "C1", "09", "없는 장부", 5)}));
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("결제(수금, 지불) LIST 불러오기 완료."));
    ASSERT_EQ(w.grid->recordCount(), 3);
    // Marks where the next box will appear, so the check below looks at the first box of this
    // import. QStringList::value gives an empty string if none was shown, which fails the check
    // without an out-of-range access.
    const size_t before = boxes.shown.size();
    w.btn_import->click();
    EXPECT_TRUE(boxes.texts().value(int(before)).startsWith(QStringLiteral("장부코드 가져오기 중 오류가 발생했습니다.\n"
                                                                           "오류 위치 : H열 5행.")));
    // The refused import leaves the cursor on the failing record, zero-based 2, so the delete
    // click removes exactly that one. Its message still says row 5, because the skipped line
    // counts in the sheet's numbering.
    EXPECT_EQ(w.grid->currentRecord(), 2);
    w.btn_delete->click();
    ASSERT_EQ(w.grid->recordCount(), 2);
    w.btn_import->click();
    EXPECT_EQ(boxes.texts().back(), app::kCollectionImportDone);
    // A successful import empties the list, whereas the refused one above kept its records for
    // correction.
    EXPECT_EQ(w.grid->recordCount(), 0);
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select cs_detail from maechul_sum")), QStringLiteral("현금 외 1"));
    EXPECT_EQ(test::bookBalance(db(), b2), 20000);
}

TEST_F(CollectionImport, TheShippedTemplateHoldsTheLayout)
{
    // Must come before the template is opened from the program folder, which here lies in a
    // temporary directory.
    ASSERT_TRUE(folder->ensure());
    app::Tcollection_import_f w(dm, *folder);
    xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(w.templatePath()));
    QStringList header;
    // Reading up to the template's own column count makes an extra column fail the comparison as
    // well as a missing or renamed one.
    for (int c = 0; c < reader.columnCount(); ++c)
        header << reader.cell(0, c).text;
    EXPECT_EQ(header, app::collectionImportHeaders());
}

} // namespace
