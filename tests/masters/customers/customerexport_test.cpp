// The customer list in the layout the customer import reads back.
#include "masters/customers/customerexport.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"

#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

// Checks the customer import workbook by writing it from an in-memory grid and reading the file
// back, with no database involved. The list gets one grid column for each import column, the
// export turns its records into rows, the workbook goes to a temporary folder, and a reader opens
// it so that the tests judge the stored cells. A test row names just the fields it needs; the
// others stay empty, which is how a customer without an employee or a book is made.
std::unique_ptr<grid::Grid> listOf(const std::vector<std::vector<std::pair<const char *, QVariant>>> &rows)
{
    std::vector<grid::GridColumn> columns;
    for (const app::CustomerImportColumn &c : app::customerImportColumns()) {
        grid::GridColumn g;
        g.field = QString::fromLatin1(c.field);
        g.caption = g.field;
        // Both number kinds map to one grid kind, so the grid column no longer tells which amounts
        // have to be whole.
        if (c.kind == app::CustomerImportColumn::Number || c.kind == app::CustomerImportColumn::WholeNumber)
            g.kind = grid::ColumnKind::Number;
        columns.push_back(g);
    }
    // The grid has to exist before the records, because its columnIndex turns a field name into
    // the position its value takes in a record.
    auto list = std::make_unique<grid::Grid>(columns);
    std::vector<grid::Record> records;
    for (const auto &row : rows) {
        grid::Record r(columns.size());
        for (const auto &[field, value] : row)
            r[list->columnIndex(QString::fromLatin1(field))] = value;
        records.push_back(r);
    }
    list->setRows(records);
    return list;
}

TEST(CustomerImportWorkbook, HasTheThirtyOneHeadersAndKeepsCodesAndNumbersAsText)
{
    const auto list = listOf({
        {{"cu_code", QStringLiteral("000123")}, {"cu_nick", QStringLiteral("가나상사")},
         {"cu_saupcode", QStringLiteral("123-45-67890")}, {"cu_handphon", QStringLiteral("010-1234-5678")},
         {"cu_gubun", QStringLiteral("M")}, {"cu_class", QStringLiteral("C")}, {"cu_tax", QStringLiteral("O")},
         {"cu_won", 1500.5}, {"cu_safewon", 2000.4}, {"cu_nowwon", -20.0},
         {"da_code", QStringLiteral("000007")}, {"da_name", QStringLiteral("김사원")}},
        {{"cu_code", QStringLiteral("000124")}, {"cu_nick", QStringLiteral("숨김상회")}},
        {{"cu_code", QStringLiteral("000125")}, {"cu_nick", QStringLiteral("다라상회")}},
    });
    // The hidden record stands between two visible ones: an export that ignored the filter would
    // give four rows, and one that stopped at the hidden record would lose 000125.
    list->setRecordFilter([](const grid::GridModel &m, int record) {
        return m.value(record, QStringLiteral("cu_code")).toString() != QLatin1String("000124");
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("거래처 관리.xlsx"));
    QString error;
    int progressed = 0;
    ASSERT_TRUE(app::writeCustomerImportWorkbook(path, app::customerImportRows(*list, [&](int) { ++progressed; }), &error)) << error.toStdString();

    xlsx::WorkbookReader book;
    ASSERT_TRUE(book.open(path));
    ASSERT_EQ(book.rowCount(), 3) << "the header and the two rows that pass the filter";
    const char *headers[] = {"코드", "거래처명", "상호", "대표명", "사업자번호", "종사업장번호", "우편번호", "주소1",
                             "주소2", "업태", "종목", "거래처구분 매입처:I, 매출처:O, 혼합처:M", "출고가등급",
                             "과세여부 포함 : I, 별도 : O, 영세 :Z, 면세 : N, 없음 : E", "기초잔액", "적정잔액",
                             "전화번호1", "전화번호2", "Fax", "거래처담당자1", "휴대폰1", "e-mail1", "거래처담당자2",
                             "휴대폰2", "e-mail2", "메모", "담당사원코드", "주결제장부코드", "담당사원명",
                             "주결제장부명", "현잔액"};
    for (int c = 0; c < 31; ++c)
        EXPECT_EQ(book.cell(0, c).text, QString::fromUtf8(headers[c])) << c;
    // Columns count from 0, so the 31 headers fill 0 to 30 and 31 is the first one past the
    // layout.
    EXPECT_EQ(book.cell(0, 31).kind, xlsx::Cell::Empty);

    // The kind is checked beside the text because a code stored as a number would lose its leading
    // zeros: 000123 would come back as 123.
    const auto expectText = [&](int row, int column, const char *text) {
        EXPECT_EQ(book.cell(row, column).kind, xlsx::Cell::Text) << row << "," << column;
        EXPECT_EQ(book.cell(row, column).text, QString::fromUtf8(text)) << row << "," << column;
    };
    expectText(1, 0, "000123");
    expectText(1, 4, "123-45-67890");
    expectText(1, 20, "010-1234-5678");
    expectText(1, 11, "M");
    expectText(1, 12, "C");
    expectText(1, 13, "O");
    expectText(1, 26, "000007");
    EXPECT_EQ(book.cell(1, 14).number, 1500.5);
    // The whole-number column turns 2000.4 into 2000, while the opening balance above keeps its
    // fraction, 1500.5.
    EXPECT_EQ(book.cell(1, 15).number, 2000.0) << "a whole number";
    EXPECT_EQ(book.cell(1, 30).number, -20.0);
    expectText(2, 0, "000125");
    for (int c = 26; c <= 29; ++c)
        EXPECT_EQ(book.cell(2, c).kind, xlsx::Cell::Empty) << "no employee, no book: column " << c;
    // The callback ran once for each record that passes the filter, not for the hidden one or the
    // header.
    EXPECT_EQ(progressed, 2);
}

TEST(CustomerImportWorkbook, AnEmptyListGivesTheHeaderRowOnly)
{
    const auto list = listOf({});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.xlsx"));
    ASSERT_TRUE(app::writeCustomerImportWorkbook(path, app::customerImportRows(*list)));
    xlsx::WorkbookReader book;
    ASSERT_TRUE(book.open(path));
    EXPECT_EQ(book.rowCount(), 1);
    EXPECT_EQ(book.cell(0, 30).text, QStringLiteral("현잔액"));
}

} // namespace
