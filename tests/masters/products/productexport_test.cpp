// The register's "가져오기용" workbook: the product import layout A to R and two columns to read.
#include "masters/products/product.h"
#include "masters/products/productexport.h"
#include "app/dbmdl.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

// A list filtered by its filter row to 3 of its 5 rows gives a header and those 3 rows, codes
// and barcodes as text cells, the tax type as its letter, numbers as numbers.
TEST(ProductImportWorkbook, HoldsTheFilteredRowsUnderTheTwentyHeaders)
{
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    dm.FDConnection1.open(t.settings());
    db::Database &db = dm.FDConnection1;
    // The code order set here is what puts 00012, 00013 and 00021 on rows 1 to 3 of the workbook.
    db::execWrite(db, QStringLiteral("update myinfo set ki_orderby = '코드순', ki_price_a = '도매가', "
                                     "ki_price_b = '소매가', ki_price_c = 'C가', ki_price_d = 'D가', "
                                     "ki_price_e = 'E가', ki_price_f = '특가'"));
    // Loads the changed myinfo values into dm before the register window is built from it.
    dm.InfoSetting();
    const int group = db::insertReturningKey(
        db, QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('0012', '식품')"), QStringLiteral("pb_no"));
    // Three of the five codes contain the digit 1. All get the tax letter O, which the update
    // below replaces with Z for 00012.
    for (const char *code : {"00012", "00013", "00020", "00021", "00030"}) {
        const int pr = test::addProduct(db, QString::fromLatin1(code), 0);
        db::execWrite(db, QStringLiteral("update product set pr_pummyung = :n, pr_tex = 'O' where pr_no = :p"),
                      {{"n", QStringLiteral("품목 ") + QLatin1String(code)}, {"p", pr}});
    }
    // The prices and quantities differ from one another, apart from the stock, so a value put in a
    // neighbouring column is noticed. The leading zeros in the barcode and the group code would be
    // lost if they were stored as numbers.
    db::execWrite(db, QStringLiteral("update product set pr_gukuk = '1kg', pr_danwi = '통', pr_inprice = 100, "
                                     "pr_outprice = 110, pr_outprice_f = 160, pr_su = 7.5, pr_baseprice = 95, "
                                     "pr_safesu = 2, pr_tex = 'Z', pr_memo = '메모', pr_barcode = '0880123', "
                                     "pr_pb_no = :g where pr_code = '00012'"),
                  {{"g", group}});

    app::TProduct_f w(dm);
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.prGrid1->recordCount(), 5);
    // The leading % lets the 1 stand at any place in the code: 00012 matches although it ends in
    // 2, while 00020 and 00030 drop out.
    w.prGrid1->setFilterText(QStringLiteral("pr_code"), QStringLiteral("%1")); // 00012, 00013, 00021
    ASSERT_EQ(w.prGrid1->filteredRecords().size(), 3u);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("품목 관리.xlsx"));
    int progressed = 0;
    QString error;
    // The rows are taken from the grid and not read again from the table, which is how the filter
    // reaches the workbook. The callback runs once per exported row, hence the count of 3.
    ASSERT_TRUE(app::writeProductImportWorkbook(
        path,
        app::productImportHeaders({"도매가", "소매가", "C가", "D가", "E가", "특가"}),
        app::productImportRows(*w.prGrid1, [&](int) { ++progressed; }), &error))
        << error.toStdString();
    EXPECT_EQ(progressed, 3);

    xlsx::WorkbookReader book;
    ASSERT_TRUE(book.open(path));
    // One header row and three product rows; the reader counts both rows and columns from 0.
    ASSERT_EQ(book.rowCount(), 4);
    const char *headers[] = {"코드", "품명", "규격", "단위", "입고가", "도매가", "소매가", "C가", "D가", "E가", "특가",
                             "기초재고", "기초재고단가", "적정재고", "과세구분 포함:I, 별도:O, 면세:N, 영세:Z, 없음:E",
                             "메모", "바코드", "분류코드", "분류명", "현재고"};
    for (int c = 0; c < 20; ++c)
        EXPECT_EQ(book.cell(0, c).text, QString::fromUtf8(headers[c])) << "column " << c;
    // Index 20 would be a twenty-first column, so it has to be empty.
    EXPECT_EQ(book.cell(0, 20).kind, xlsx::Cell::Empty);

    // The cell kind is checked as well as the text, because a code stored as a number would come
    // back without its leading zeros.
    const auto expectText = [&](int row, int column, const char *text) {
        EXPECT_EQ(book.cell(row, column).kind, xlsx::Cell::Text) << row << "," << column;
        EXPECT_EQ(book.cell(row, column).text, QString::fromUtf8(text)) << row << "," << column;
    };
    expectText(1, 0, "00012");
    expectText(1, 1, "품목 00012");
    expectText(1, 2, "1kg");
    expectText(1, 14, "Z");
    expectText(1, 16, "0880123");
    expectText(1, 17, "0012");
    expectText(1, 18, "식품");
    // Columns 4, 5 and 10 are the purchase price, the first sale price and the last one. Columns 6
    // to 9 are not checked, as no values were set for them here.
    EXPECT_EQ(book.cell(1, 4).number, 100);
    EXPECT_EQ(book.cell(1, 5).number, 110);
    EXPECT_EQ(book.cell(1, 10).number, 160);
    EXPECT_EQ(book.cell(1, 11).number, 7.5);
    EXPECT_EQ(book.cell(1, 12).number, 95);
    EXPECT_EQ(book.cell(1, 19).number, 7.5) << "the present stock followed the opening stock";
    expectText(2, 0, "00013");
    expectText(2, 14, "O");
    expectText(3, 0, "00021");
    // A product without a group leaves the cell unwritten and does not store an empty text in it.
    EXPECT_EQ(book.cell(3, 17).kind, xlsx::Cell::Empty) << "no group";
}

} // namespace
