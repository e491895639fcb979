// The customer import: its reading rules over real workbooks, the check of every preview row,
// and the insert-or-update by code through the customer rules.

#include "masters/customers/customerimport.h"

#include "app/dbmdl.h"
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

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline std::ostream &operator<<(std::ostream &os, const QString &s) { return os << s.toStdString(); }
QT_END_NAMESPACE

using namespace kovantu;
using test::BoxAnswerer;

namespace {

using Sheet = test::ImportSheet;

// A sheet row: code, 거래처명, 상호, the three letters, 기초잔액, 적정잔액; the rest empty but
// the employee and book codes.
QVariantList sheetRow(const QVariant &code, const QVariant &nick, const QVariant &gubun = "O",
                      const QVariant &cls = "A", const QVariant &tax = "I", const QVariant &won = 0,
                      const QVariant &employee = {}, const QVariant &book = {})
{
    QVariantList r(28);
    r[0] = code;
    r[1] = nick;
    r[2] = nick.isNull() ? QVariant() : QVariant(nick.toString() + QStringLiteral(" 상사"));
    r[11] = gubun;
    r[12] = cls;
    r[13] = tax;
    r[14] = won;
    r[15] = 500;
    r[26] = employee;
    r[27] = book;
    return r;
}

class CustomerImport : public ::testing::Test {
protected:
    CustomerImport()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
    }
    db::Database &db() { return dm.FDConnection1; }
    int count(const QString &sql) { return db::scalarInt(db(), sql); }
    // What the import writes of one customer, or "" when there is none.
    QString customer(const QString &code)
    {
        QSqlQuery q = db::exec(db(),
                               QStringLiteral("select cu_nick, cu_name, cu_gubun, cu_class, cu_tax, cu_won, cu_nowwon, "
                                              "cu_safewon, cu_inout, cu_da_no, cu_bo_no, cu_memo from customer "
                                              "where cu_code = :c"),
                               {{"c", code}});
        if (!q.next())
            return {};
        QStringList r;
        for (int i = 0; i < 12; ++i)
            r << db::asText(q.value(i));
        return r.join(QLatin1Char('|'));
    }
    QString writeSheet(const char *name, const Sheet &rows)
    {
        return test::writeImportSheet(home.filePath(QLatin1String(name)), app::customerImportTemplateHeaders(), rows);
    }
    std::unique_ptr<app::Tcustomer_import_f> open()
    {
        auto w = std::make_unique<app::Tcustomer_import_f>(dm, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }
    static void read(app::ImportWindow &w, const QString &path)
    {
        w.chooseWorkbook = [path](QWidget *) { return path; };
        w.btn_call->click();
    }
    // A preview row as the reading makes it, for the write tests.
    static app::ImportRow row(const QString &code, const QString &nick, const QString &gubun = "O",
                              const QString &cls = "A", const QString &tax = "I", double won = 0,
                              const QString &employee = {}, const QString &book = {})
    {
        app::ImportRow r(29);
        r[0] = code;
        r[1] = nick;
        r[2] = nick + QStringLiteral(" 상사");
        for (int c : {3, 4, 5, 6, 7, 8, 9, 10, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
            r[size_t(c)] = QString();
        r[11] = gubun;
        r[12] = cls;
        r[13] = tax;
        r[14] = won;
        r[15] = 500.0;
        r[26] = employee;
        r[27] = book;
        return r;
    }

    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

// Blank codes are skipped wherever they stand; the letters pass in any case and are kept in
// capitals; texts are cut at their CP949 widths; amounts are numbers (words 0, fractions rounded).
// The first refused cell stops the reading: the rows before it, and its own code, stay.
TEST_F(CustomerImport, ReadingKeepsWhatPassedAndStopsAtTheFirstRefusedCell)
{
    auto w = open();
    EXPECT_EQ(w->objectName(), QStringLiteral("Tcustomer_import_f"));
    BoxAnswerer boxes;
    const QString long21 = QString(21, QChar(0xAC00)); // 21 syllables, 42 bytes
    read(*w, writeSheet("read.xlsx", {sheetRow(" C1", "첫째", "m", "b", "z", 1500.6),
                                      sheetRow("  ", "건너뜀"),
                                      sheetRow("C2", long21, "o", "f", "e", "많이"),
                                      sheetRow("C3", {}),
                                      sheetRow("C4", "뒤")}));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("거래처명 가져오기 중 오류가 발생했습니다.\n오류 위치 : B열 5행.\n"
                                               "입력 조건 : [필수입력], [한글20자], [특수문자 입력 안됨]."));
    const std::vector<app::ImportRow> rows = w->previewRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("C1"));
    EXPECT_EQ(QStringList({rows[0][11].toString(), rows[0][12].toString(), rows[0][13].toString()}),
              QStringList({"M", "B", "Z"}));
    EXPECT_EQ(rows[0][14].toDouble(), 1501);
    EXPECT_EQ(rows[1][1].toString(), QString(20, QChar(0xAC00)));
    EXPECT_EQ(rows[1][14].toDouble(), 0);
    EXPECT_EQ(rows[2][0].toString(), QStringLiteral("C3"));
    EXPECT_TRUE(rows[2][1].isNull());

    // A letter outside its set, a Hangul one among them, names its column.
    const struct {
        int column;
        QVariant value;
        const char *where;
    } refused[] = {{11, "X", "거래처 구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : L열 2행."},
                   {12, "G", "출고가 등급 가져오기 중 오류가 발생했습니다.\n오류 위치 : M열 2행."},
                   {13, "영", "과세구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : N열 2행."},
                   {13, {}, "과세구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : N열 2행."},
                   {2, {}, "상호 가져오기 중 오류가 발생했습니다.\n오류 위치 : C열 2행."}};
    for (const auto &c : refused) {
        QVariantList bad = sheetRow("C9", "이름");
        bad[c.column] = c.value;
        read(*w, writeSheet("letter.xlsx", {bad}));
        EXPECT_TRUE(boxes.texts().back().startsWith(QString::fromUtf8(c.where))) << boxes.texts().back();
        EXPECT_EQ(w->grid->recordCount(), 1);
    }
    // The title row alone reads nothing and says nothing.
    const size_t shown = boxes.shown.size();
    read(*w, writeSheet("title.xlsx", {}));
    EXPECT_EQ(w->grid->recordCount(), 0);
    EXPECT_EQ(boxes.shown.size(), shown);
}

// An opening balance the workbook holds no number for stops the reading at its cell, and the row
// it leaves half read in the preview is refused again by the write: no made-up 0 is written.
TEST_F(CustomerImport, ABalanceWithoutANumberIsNeverWrittenAsZero)
{
    auto w = open();
    BoxAnswerer boxes;
    const QString path = writeSheet("formula.xlsx", {sheetRow("C1", "하나"), sheetRow("C2", "둘", "O", "A", "I", 7)});
    ASSERT_TRUE(test::replaceSheetCells(path, {{QStringLiteral("O3"), QStringLiteral(R"(<c r="O3"><f>O2+1</f></c>)")}}));
    read(*w, path);
    const QString refusal =
        QStringLiteral("기초잔액 가져오기 중 오류가 발생했습니다.\n오류 위치 : O열 3행.\n입력 조건 : [숫자].");
    ASSERT_EQ(boxes.texts(), QStringList{refusal});
    ASSERT_EQ(w->grid->recordCount(), 2);
    w->btn_import->click();
    EXPECT_EQ(boxes.texts().value(1), refusal);
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer where cu_code in ('C1', 'C2')")), 0);
}

// A stored code updates every sheet column but the code, and the database keeps the present
// balance moving by the change of the opening one; a new code inserts a customer in trade; a
// second row of the same new code updates what the first inserted. Unknown codes give no key.
TEST_F(CustomerImport, StoredCodesUpdateAndNewCodesInsert)
{
    const int stored = test::addCustomer(db(), QStringLiteral("C1"), 100000);
    test::addDealHeader(db(), QStringLiteral("A"), stored, 30000);
    db::execWrite(db(), QStringLiteral("update customer set cu_inout = 'O', cu_memo = '메모' where cu_no = :n"),
                  {{"n", stored}});
    const int book = test::addBook(db(), QStringLiteral("B1"), 0);
    const int employee = db::insertReturningKey(
        db(), QStringLiteral("insert into damdang (da_code, da_name, da_inout) values ('E1', '김', 'I')"),
        QStringLiteral("da_no"));
    db::execWrite(db(), QStringLiteral("update customer set cu_da_no = :e where cu_no = :n"),
                  {{"e", employee}, {"n", stored}});
    ASSERT_EQ(test::customerBalance(db(), stored), 130000);

    const app::ImportWriteResult r = app::importCustomers(
        db(), {row("C1", "바뀐 이름", "I", "C", "O", 50000, "E9", "B1"), row("N1", "새 거래처", "M", "B", "Z", 7000),
               row("N1", "새 거래처 둘", "i", "d", "n", 8000, "E1", "B9 ")});
    ASSERT_TRUE(r.written) << r.failure.toStdString();
    EXPECT_TRUE(r.notices.isEmpty());
    EXPECT_EQ(customer("C1"), QStringLiteral("바뀐 이름|바뀐 이름 상사|I|C|O|50000|80000|500|O|0|") +
                                  QString::number(book) + QStringLiteral("|"));
    EXPECT_EQ(customer("N1"), QStringLiteral("새 거래처 둘|새 거래처 둘 상사|I|D|N|8000|8000|500|I|") +
                                  QString::number(employee) + QStringLiteral("|0|"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer")), 2);
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

// Rows edited or added in the preview meet the reading's checks before anything is written.
TEST_F(CustomerImport, EveryPreviewRowIsCheckedBeforeTheTransaction)
{
    test::addCustomer(db(), QStringLiteral("C1"), 0);
    const struct {
        app::ImportRow bad;
        const char *message;
    } cases[] = {
        {row("C7", ""), "거래처명 가져오기 중 오류가 발생했습니다.\n오류 위치 : B열 2행."},
        {row("C7", "이름", "Q"), "거래처 구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : L열 2행."},
        {row("C7", "이름", "O", "AB"), "출고가 등급 가져오기 중 오류가 발생했습니다.\n오류 위치 : M열 2행."},
        {row("C7", "이름", "O", "A", "가"), "과세구분 가져오기 중 오류가 발생했습니다.\n오류 위치 : N열 2행."},
        {row("  ", "이름"), "코드 가져오기 중 오류가 발생했습니다.\n오류 위치 : A열 2행."},
    };
    for (const auto &c : cases) {
        const app::ImportWriteResult r = app::importCustomers(db(), {row("N1", "앞"), c.bad});
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.failedRow, 1);
        EXPECT_TRUE(r.failure.startsWith(QString::fromUtf8(c.message))) << r.failure;
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer")), 1);
}

// A database error on the fifth row leaves nothing of rows one to four; a failed commit leaves
// nothing either; the window keeps its preview, focuses the row and shows no completion box.
TEST_F(CustomerImport, AFailureOnARowOrAtTheCommitWritesNothing)
{
    db::execDirect(db(), QStringLiteral("create exception kv_test_refuse 'refused by the test'"));
    db::execDirect(db(), QStringLiteral("create trigger kv_test_refuse for customer active before insert as "
                                        "begin if (new.cu_code = 'C5') then exception kv_test_refuse; end"));
    db::execDirect(db(), QStringLiteral("create trigger kv_test_commit active on transaction commit as begin "
                                        "if (exists(select 1 from customer where cu_code = 'X9')) then "
                                        "exception kv_test_refuse; end"));
    auto w = open();
    BoxAnswerer boxes;
    read(*w, writeSheet("five.xlsx", {sheetRow("C1", "하나"), sheetRow("C2", "둘"), sheetRow("C3", "셋"),
                                      sheetRow("C4", "넷"), sheetRow("C5", "다섯"), sheetRow("C6", "여섯")}));
    ASSERT_EQ(w->grid->recordCount(), 6);
    w->btn_import->click();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("[오류 위치]\n코드 = C5\n거래처명 = 다섯\n\n")));
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("refused by the test")));
    EXPECT_EQ(w->grid->currentRecord(), 4);
    EXPECT_EQ(w->grid->recordCount(), 6);
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer")), 0);
    EXPECT_FALSE(db().inTransaction());

    read(*w, writeSheet("commit.xlsx", {sheetRow("C1", "하나"), sheetRow("X9", "커밋")}));
    w->btn_import->click();
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("거래처 등록을 완료하지 못하여"))) << boxes.texts()[1];
    EXPECT_EQ(w->grid->recordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from customer")), 0);
}

// The window end to end: read, correct a cell, write; the completion box comes after the commit
// and empties the preview; an empty preview writes nothing.
TEST_F(CustomerImport, WindowReadsCorrectsAndWrites)
{
    auto w = open();
    BoxAnswerer boxes;
    read(*w, writeSheet("window.xlsx", {sheetRow("C1", "가나상사", "O", "A", "I", 120000),
                                        sheetRow("C2", "다라상회", "I", "B", "O", -3500),
                                        sheetRow("C3", "마바유통", "M", "C", "Z", 0)}));
    ASSERT_TRUE(boxes.shown.empty()) << boxes.texts().join("|");
    ASSERT_EQ(w->grid->recordCount(), 3);
    w->grid->model().setValue(1, QStringLiteral("cuGrid1TV1nick"), QStringLiteral("다라상회 본점"));
    w->resize(1016, 560);
    EXPECT_TRUE(w->grab().save(test::screenshotPath("customerimport.png")));
    w->btn_import->click();
    EXPECT_EQ(boxes.texts(), QStringList{app::kCustomerImportDone});
    EXPECT_EQ(w->grid->recordCount(), 0);
    EXPECT_TRUE(customer(QStringLiteral("C2")).startsWith(QStringLiteral("다라상회 본점|다라상회 상사|I|B|O|-3500|-3500|")));
    w->btn_import->click();
    EXPECT_EQ(boxes.texts().value(1), app::kImportNothingToWrite);
}

// The workbook that does not open is named with its reason and the preview stays.
TEST_F(CustomerImport, AWorkbookThatDoesNotOpenLeavesThePreview)
{
    auto w = open();
    BoxAnswerer boxes;
    read(*w, writeSheet("one.xlsx", {sheetRow("C1", "하나")}));
    const QString broken = home.filePath(QStringLiteral("broken.xlsx"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    read(*w, broken);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("엑셀 통합문서(.xlsx)가 아닙니다"))) << boxes.texts()[0];
    EXPECT_EQ(w->grid->recordCount(), 1);
}

TEST_F(CustomerImport, TheShippedTemplateHoldsTheLayout)
{
    ASSERT_TRUE(folder->ensure());
    auto w = open();
    xlsx::WorkbookReader reader;
    ASSERT_TRUE(reader.open(w->templatePath()));
    EXPECT_TRUE(w->templatePath().endsWith(QStringLiteral("exceldata/거래처등록Ver7.0이상.xlsx")));
    QStringList header;
    for (int c = 0; c < reader.columnCount(); ++c)
        header << reader.cell(0, c).text;
    EXPECT_EQ(header, app::customerImportTemplateHeaders());
    EXPECT_EQ(reader.rowCount(), 1);
}

} // namespace
