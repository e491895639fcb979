// The product and product-group imports: their layouts over real workbooks and the
// insert-or-update by code through the product rules.

#include "masters/products/productimport.h"

#include "app/dbmdl.h"
#include "masters/products/productgroup.h"
#include "platform/apptitle.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/screenshots.h"
#include "support/testdb.h"
#include "support/importsheet.h"
#include "support/zipentry.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The printers sit in QString's own namespace so that argument-dependent lookup finds them from
// inside gtest. The macros matter when Qt itself is built inside a namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// Lets a QString be streamed straight into an assertion message, as the checks on box texts and
// template paths do.
inline std::ostream &operator<<(std::ostream &os, const QString &s) { return os << s.toStdString(); }
QT_END_NAMESPACE

using namespace kovantu;
using test::BoxAnswerer;

namespace {

using Sheet = test::ImportSheet;

// A product sheet row: code, name, 입고가, 기초재고, 과세구분, 분류코드.
QVariantList productRow(const QVariant &code, const QVariant &name, const QVariant &inprice = 1000,
                        const QVariant &opening = 0, const QVariant &tax = "I", const QVariant &group = {})
{
    // Index 0 is sheet column A, so the price at 4 is column E and the tax letter at 14 is column
    // O, the letters the error messages name. Indexes 15 and 16 stay unset and give empty cells.
    QVariantList r(18);
    r[0] = code;
    r[1] = name;
    r[2] = QStringLiteral("규격");
    r[3] = QStringLiteral("EA");
    r[4] = inprice;
    // Fills the six columns with 1105 to 1110, a different number in each.
    for (int c = 5; c <= 10; ++c)
        r[c] = 1100 + c;
    r[11] = opening;
    r[12] = 900;
    r[13] = 5;
    r[14] = tax;
    r[17] = group;
    return r;
}

class ProductImport : public ::testing::Test {
protected:
    ProductImport()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
    }
    db::Database &db() { return dm.FDConnection1; }
    int count(const QString &sql) { return db::scalarInt(db(), sql); }
    // Joins eight columns with bars so that one comparison covers the whole record: name, purchase
    // price, opening stock, present stock, tax letter, group key, in/out letter and memo. A code
    // that is not stored gives an empty string, which differs from a stored record because that
    // has at least its bars.
    QString product(const QString &code)
    {
        QSqlQuery q = db::exec(db(),
                               QStringLiteral("select pr_pummyung, pr_inprice, pr_su, pr_nowsu, pr_tex, pr_pb_no, "
                                              "pr_inout, pr_memo from product where pr_code = :c"),
                               {{"c", code}});
        if (!q.next())
            return {};
        QStringList r;
        for (int i = 0; i < 8; ++i)
            r << db::asText(q.value(i));
        return r.join(QLatin1Char('|'));
    }
    // Each column gets the same heading, so the imports have to find their fields by position. The
    // heading takes sheet row 1, which puts the first data row in row 2.
    QString writeSheet(const char *name, const Sheet &rows, int columns)
    {
        return test::writeImportSheet(home.filePath(QLatin1String(name)),
                                      QStringList(columns, QStringLiteral("제목")), rows);
    }
    template<typename Window>
    std::unique_ptr<Window> open()
    {
        auto w = std::make_unique<Window>(dm, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Replaces the file chooser with one that returns the path at once, so the click runs the
    // whole reading without a dialog. The path is captured by value because the chooser stays on
    // the window after this call.
    static void read(app::ImportWindow &w, const QString &path)
    {
        w.chooseWorkbook = [path](QWidget *) { return path; };
        w.btn_call->click();
    }

    // Declared before dm so that it is destroyed after it. Windows opened by a test are locals of
    // its body and are gone before either.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

TEST_F(ProductImport, ReadingChecksTheNameAndTheTaxLetter)
{
    auto w = open<app::Tproduct_import_f>();
    EXPECT_EQ(w->objectName(), QStringLiteral("Tproduct_import_f"));
    BoxAnswerer boxes;
    // The first row gives a word as its price, which reads as 0, and a lower-case tax letter,
    // which is raised to E. The second row keeps its fraction, 250.75.
    read(*w, writeSheet("read.xlsx", {productRow("P1", "볼트", "비쌈", 12.5, "e"), productRow("P2", "너트", 250.75)},
                        18));
    ASSERT_TRUE(boxes.shown.empty()) << boxes.texts().join("|");
    const std::vector<app::ImportRow> rows = w->previewRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][14].toString(), QStringLiteral("E"));
    EXPECT_EQ(rows[0][4].toDouble(), 0);
    EXPECT_EQ(rows[0][11].toDouble(), 12.5);
    EXPECT_EQ(rows[1][4].toDouble(), 250.75);

    // The bad letter is in the second data row, which is sheet row 3 below the heading, hence O열
    // 3행.
    read(*w, writeSheet("tax.xlsx", {productRow("P1", "볼트"), productRow("P2", "너트", 1, 0, "과")}, 18));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("과세구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : O열 3행.\n입력 조건 : "
                                               "[필수입력], [영문1자], [포함:I, 별도:O, 영세:Z, 면세:N, 없음:E (영문자)중 "
                                               "선택]."));
    // The row that failed is counted too: reading stops at its cell, after the row has entered the
    // preview.
    EXPECT_EQ(w->grid->recordCount(), 2);
    read(*w, writeSheet("name.xlsx", {productRow("P1", {})}, 18));
    // boxes keeps collecting across readings, so index 1 is the message from this third workbook.
    EXPECT_TRUE(boxes.texts().value(1).startsWith(QStringLiteral("품명 가져오기 중 오류가 발생했습니다.\n오류 위치 : B열 2행.")));
}

// A price the sheet cannot give as a number stops the reading at its cell: no made-up 0 reaches
// the write. A word is still 0, as the preview's number columns take it.
TEST_F(ProductImport, APriceNoNumberCanBeStopsTheReadingAtItsCell)
{
    auto w = open<app::Tproduct_import_f>();
    // Each cell replaces the 7 in E3. 1e400 is beyond the range of a double, NaN and inf are not
    // finite, the next two are error cells, and the last formula carries no stored result to read.
    const std::vector<std::pair<const char *, QString>> cases{
        {"text 1e400", QStringLiteral(R"(<c r="E3" t="inlineStr"><is><t>1e400</t></is></c>)")},
        {"text NaN", QStringLiteral(R"(<c r="E3" t="inlineStr"><is><t>NaN</t></is></c>)")},
        {"text inf", QStringLiteral(R"(<c r="E3" t="inlineStr"><is><t>inf</t></is></c>)")},
        {"#DIV/0!", QStringLiteral(R"(<c r="E3" t="e"><f>1/0</f><v>#DIV/0!</v></c>)")},
        {"#VALUE!", QStringLiteral(R"(<c r="E3" t="e"><v>#VALUE!</v></c>)")},
        {"formula without its result", QStringLiteral(R"(<c r="E3"><f>F3+G3</f></c>)")},
    };
    for (const auto &[what, cell] : cases) {
        SCOPED_TRACE(what);
        const QString path = writeSheet("bad.xlsx", {productRow("P1", "볼트"), productRow("P2", "너트", 7)}, 18);
        // The sheet is first written normally and then patched in its XML, since these cells need
        // markup that a plain row value does not describe.
        ASSERT_TRUE(test::replaceSheetCells(path, {{QStringLiteral("E3"), cell}}));
        // A fresh answerer for each case keeps the expected count at one, although the window is
        // reused.
        BoxAnswerer boxes;
        read(*w, path);
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_EQ(boxes.texts()[0], QStringLiteral("입고가 가져오기 중 오류가 발생했습니다.\n오류 위치 : E열 3행.\n"
                                                   "입력 조건 : [숫자]."));
        const std::vector<app::ImportRow> rows = w->previewRows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_TRUE(rows[1][4].isNull());
    }
}

// A new code's present stock is its opening stock; a later import of the code moves the opening
// stock and the database keeps the present stock moving by the change. An unknown group code
// takes the product off its group. An over-long memo typed in the preview is cut, not refused.
TEST_F(ProductImport, StoredCodesUpdateAndNewCodesInsert)
{
    const int group = app::insertProductGroup(db(), QStringLiteral("G1"), QStringLiteral("철물"));
    ASSERT_TRUE(app::importProducts(db(), {[] {
                                        // The row is built in place by a lambda that is called at
                                        // once. Fields left unset stay null, and the price among
                                        // them is stored as 0.
                                        app::ImportRow r(19);
                                        r[0] = "P1";
                                        r[1] = "볼트";
                                        r[11] = 12.5;
                                        r[14] = "e";
                                        r[17] = "G1";
                                        return r;
                                    }()})
                    .written);
    // Opening and present stock are both 12.5, the tax letter has been raised to E, and G1 has
    // been resolved to the group's key. Nothing follows the last bar because no memo was given.
    EXPECT_EQ(product("P1"), QStringLiteral("볼트|0|12.5|12.5|E|%1|I|").arg(group));
    const int p1 = db::scalarInt(db(), QStringLiteral("select pr_no from product where pr_code = 'P1'"));
    const int cu = test::addCustomer(db(), QStringLiteral("C1"), 0);
    // A deal line of 3 takes the present stock from 12.5 to 9.5, so present and opening stock
    // differ before the second import.
    test::addGoodsLine(db(), test::addDealHeader(db(), QStringLiteral("A"), cu, 0), QStringLiteral("A"), cu, p1, 3, 0);
    ASSERT_EQ(test::productStock(db(), p1), 9.5);

    app::ImportRow again(19);
    again[0] = "P1";
    again[1] = "볼트 M8";
    again[4] = 700.0;
    again[11] = 20.0;
    again[14] = "Z";
    again[15] = QString(60, QChar(0xB098)); // 120 bytes
    again[17] = "G9";
    const app::ImportWriteResult r = app::importProducts(db(), {again});
    ASSERT_TRUE(r.written) << r.failure.toStdString();
    // The opening stock rises by 7.5, from 12.5 to 20, so the present stock goes from 9.5 to 17
    // and the deal of 3 is kept. G9 is unknown, which leaves group key 0. The memo is cut from 60
    // characters to 50, or 100 bytes at two bytes each.
    EXPECT_EQ(product("P1"), QStringLiteral("볼트 M8|700|20|17|Z|0|I|") + QString(50, QChar(0xB098)));
    // Still one product: the stored code was updated, not inserted a second time.
    EXPECT_EQ(count(QStringLiteral("select count(*) from product")), 1);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());

    // An added row without its name is refused before anything is written.
    app::ImportRow unnamed(19);
    unnamed[0] = "P2";
    unnamed[14] = "I";
    // The valid row comes first, so the refusal has to come from the second one.
    const app::ImportWriteResult refused = app::importProducts(db(), {again, unnamed});
    EXPECT_FALSE(refused.written);
    // failedRow counts from 0, while the message counts from 1. No heading row is involved here,
    // so the second row is reported as 2행, where reading a workbook would call it 3행.
    EXPECT_EQ(refused.failedRow, 1);
    EXPECT_TRUE(refused.failure.startsWith(QStringLiteral("품명 가져오기 중 오류가 발생했습니다.\n오류 위치 : B열 2행.")));
}

TEST_F(ProductImport, WindowReadsCorrectsAndWrites)
{
    auto w = open<app::Tproduct_import_f>();
    BoxAnswerer boxes;
    read(*w, writeSheet("window.xlsx", {productRow("P1", "볼트", 120, 10), productRow("P2", "너트", 80, 3.5, "o")}, 18));
    ASSERT_EQ(w->grid->recordCount(), 2);
    // Edits the preview after reading, so the stored name shows whether the import writes the
    // grid's contents or the workbook's.
    w->grid->model().setValue(1, QStringLiteral("prGrid1TV1pummyung"), QStringLiteral("너트 M8"));
    w->btn_import->click();
    // Comparing the whole list also proves that the reading before it showed no message.
    EXPECT_EQ(boxes.texts(), QStringList{app::kProductImportDone});
    // A successful import empties the preview.
    EXPECT_EQ(w->grid->recordCount(), 0);
    EXPECT_EQ(product("P2"), QStringLiteral("너트 M8|80|3.5|3.5|O|0|I|"));
}

// Groups: the name is required and cut to 20 bytes; a stored code is renamed and its products
// keep their link, a new code is a new group.
TEST_F(ProductImport, GroupsRenameStoredCodesAndInsertNewOnes)
{
    const int group = app::insertProductGroup(db(), QStringLiteral("G1"), QStringLiteral("철물"));
    const int product = test::addProduct(db(), QStringLiteral("P1"), 0);
    // Links the product by the group's key, not its code, so the link lasts only if the import
    // renames the group in place.
    db::execWrite(db(), QStringLiteral("update product set pr_pb_no = :g where pr_no = :p"), {{"g", group}, {"p", product}});
    auto w = open<app::TProductGroupImport_f>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("품목분류 가져오기"));
    BoxAnswerer boxes;
    // The second row has no name, which stops the reading at B3. The preview then holds G1 and G2,
    // and G3 is not reached.
    read(*w, writeSheet("empty name.xlsx", {{"G1", "공구"}, {"G2"}, {"G3", "뒤"}}, 2));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("분류명 가져오기 중 오류가 발생했습니다.\n오류 위치 : B열 3행.\n입력 조건 : "
                                               "[필수입력], [한글10자], [특수문자 입력 안됨]."));
    EXPECT_EQ(w->grid->recordCount(), 2);

    // The row with a blank code is skipped without a message, leaving G1 at preview row 0 and G2
    // at row 1. G2's name is 11 Hangul characters, 22 bytes, and is stored as 10.
    read(*w, writeSheet("groups.xlsx", {{"G1", "공구"}, {" ", "건너뜀"}, {"G2", QString(11, QChar(0xAC00))}}, 2));
    ASSERT_EQ(w->grid->recordCount(), 2);
    w->grid->model().setValue(0, QStringLiteral("piGrid1TV1pbname"), QStringLiteral("공구류"));
    w->btn_import->click();
    EXPECT_EQ(boxes.texts().value(1), app::kProductGroupImportDone);
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select pb_name from pr_bunryu where pb_code = 'G1'")),
              QStringLiteral("공구류"));
    EXPECT_EQ(db::scalarText(db(), QStringLiteral("select pb_name from pr_bunryu where pb_code = 'G2'")),
              QString(10, QChar(0xAC00)));
    EXPECT_EQ(db::scalarInt(db(), QStringLiteral("select pr_pb_no from product where pr_no = :p"), {{"p", product}}),
              group);
    // G1 and G2 alone: neither the skipped row nor G3 from the workbook that failed has become a
    // group.
    EXPECT_EQ(count(QStringLiteral("select count(*) from pr_bunryu")), 2);
}

TEST_F(ProductImport, TheShippedTemplatesHoldTheLayouts)
{
    ASSERT_TRUE(folder->ensure());
    // Pairs each import window with the headings its template must carry. The array owns the
    // windows, so they stay alive while the loop asks for their template paths.
    const struct {
        std::unique_ptr<app::ImportWindow> window;
        QStringList headers;
    } cases[] = {{open<app::Tproduct_import_f>(), app::productImportTemplateHeaders()},
                 {open<app::TProductGroupImport_f>(), app::productGroupImportTemplateHeaders()}};
    for (const auto &c : cases) {
        xlsx::WorkbookReader reader;
        ASSERT_TRUE(reader.open(c.window->templatePath())) << c.window->templatePath();
        // A template holds its heading row and no data rows.
        EXPECT_EQ(reader.rowCount(), 1);
        QStringList read;
        for (int col = 0; col < reader.columnCount(); ++col)
            read << reader.cell(0, col).text;
        // Comparing whole lists checks the number, the order and the text of the headings
        // together.
        EXPECT_EQ(read, c.headers);
    }
}

} // namespace
