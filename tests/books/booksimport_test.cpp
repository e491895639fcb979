/*
 * Checks the two import windows, for books and for cash book titles, by writing a small workbook,
 * letting the window read it into its preview, and then pressing the import button. Reading and
 * writing are tested apart: reading stops at a bad cell and keeps the rows so far, while writing
 * checks the preview again and stores either the accepted rows or, after a database error,
 * nothing. The tests compare preview columns, the exact message texts and the stored rows. Message
 * boxes are modal, so an answerer has to exist before a click that may open one.
 */
#include "books/accounttitleimport.h"
#include "books/booksexport.h"
#include "books/booksimport.h"
#include "books/bookrecord.h"
#include "books/books.h"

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

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace kovantu;
using test::BoxAnswerer;

namespace {

using Sheet = test::ImportSheet;

// The order is the sheet's column order, A to E, and the reading errors name these letters: a bad
// name is reported in column B, an amount in C, a type in D.
const QStringList kBookHeaders{"코드", "장부명", "기초잔액", "장부구분", "메모"};
const QStringList kTitleHeaders{"코드", "항목", "기초금액"};
const QString kBooksDone = QStringLiteral("장부 등록을 완료 하였습니다.");

// The returned path goes straight into read(), so a test can write and load a sheet in one
// expression.
QString writeSheet(const QString &path, const QStringList &headers, const Sheet &rows)
{
    return test::writeImportSheet(path, headers, rows);
}

// Unlike the register's tests this loads no settings and no employee; the import windows are
// opened with the data module and the program folder alone.
class MoneyImport : public ::testing::Test {
protected:
    MoneyImport()
    {
        setApplicationTitle(QStringLiteral("Kovantu v1.0"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
    }

    db::Database &db() { return dm.FDConnection1; }
    QString file(const char *name) const { return home.filePath(QLatin1String(name)); }

    // One helper for both import windows, which are constructed from the same two arguments.
    template <typename Window>
    std::unique_ptr<Window> open()
    {
        auto w = std::make_unique<Window>(dm, *folder);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Step 2 on a workbook, then what the preview holds.
    static void read(app::ImportWindow &w, const QString &path)
    {
        // Replaces the file dialog, which would otherwise block the test. The path is captured by
        // value because the window keeps the function after this call returns. The click reads the
        // sheet before it returns, so the preview can be checked at once.
        w.chooseWorkbook = [path](QWidget *) { return path; };
        w.btn_call->click();
    }
    // Shows an unread cell as an empty text, which is how the tests recognise the part of a
    // refused row that was not reached.
    static QStringList column(const app::ImportWindow &w, int c)
    {
        QStringList out;
        for (const app::ImportRow &row : w.previewRows())
            out << row.at(size_t(c)).toString();
        return out;
    }
    int books() { return db::scalarInt(db(), QStringLiteral("select count(*) from books")); }
    // Gives the requested columns of each matching book in key order, joined with a bar. Two books
    // with one code thus appear one after the other, as in 1|2, and a missing book gives an empty
    // text.
    QString book(const QString &code, const char *columns)
    {
        // Exactly this code: the database's own comparison pads trailing blanks.
        QSqlQuery q = db::exec(db(),
                               QStringLiteral("select %1 from books where bo_code = :c and char_length(bo_code) = :n "
                                              "order by bo_no")
                                   .arg(QLatin1String(columns)),
                               {{"c", code}, {"n", int(code.size())}});
        QStringList values;
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
        return values.join(QLatin1Char('|'));
    }

    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

// A sheet with headers alone is no reading error, so the first message comes from the import
// button, which finds no rows.
TEST_F(MoneyImport, HeaderOnlySheetReadsNothingAndStepThreeSaysThereIsNothing)
{
    auto w = open<app::TBooksImport_f>();
    BoxAnswerer boxes;
    read(*w, writeSheet(file("empty.xlsx"), kBookHeaders, {}));
    EXPECT_EQ(w->grid->recordCount(), 0);
    EXPECT_TRUE(boxes.shown.empty());
    w->btn_import->click();
    EXPECT_EQ(boxes.texts(), QStringList{app::kImportNothingToWrite});
    EXPECT_EQ(books(), 0);
}

// Reading stops at the first refused cell with its message; the rows before it stay, and so
// does the refused row with what was read of it.
TEST_F(MoneyImport, BookReadingRulesAndWhereReadingStops)
{
    // The four lists hold the expected preview columns from top to bottom; an empty message means
    // that reading must end without a box.
    struct Case {
        const char *name;
        Sheet rows;
        QStringList codes, names, balances, types;
        QString message;
    };
    // Row numbers in messages are those of the sheet, with the header as row 1. The row without a
    // code is skipped but still counted, so B3, the fourth data row, is reported as row 5.
    const QString dMessage = QStringLiteral(
        "장부구분 가져오기 중 오류가 발생했습니다.\r오류 위치 : D열 5행.\r"
        "입력 조건 : [필수입력], [현금, 통장, 카드매출, 신용카드, 받을어음, 지급어음 중 선택].");
    // The first case puts several rules into one sheet: leading blanks are dropped, a name of 16
    // syllables is cut to 15, and both abc and a blank amount read as 0. A caption with a trailing
    // blank is still refused. NaN in the third case is refused where abc is not, as it would
    // otherwise pass for a number.
    const std::vector<Case> cases{
        {"blank type prefix accepted, trailing blank refused, blank codes skipped",
         {{"  B1", " 주거래통장", "abc", "  신용카드", "  메모"},
          {QVariant(), "코드 없는 행", 5, "현금"},
          {"B2", QStringLiteral("가").repeated(16), QVariant(), "통장"},
          {"B3", "카드", 700, "신용카드 "},
          {"B4", "안 읽힘", 1, "현금"}},
         {"B1", "B2", "B3"},
         {"주거래통장", QStringLiteral("가").repeated(15), "카드"},
         {"0", "0", "700"},
         {"신용카드", "통장", ""},
         dMessage},
        {"empty name stops with the B message, code kept",
         {{"C1", "현금", 1000, "현금"}, {"C2", "  ", 2, "통장"}, {"C3", "안 읽힘", 3, "통장"}},
         {"C1", "C2"},
         {"현금", ""},
         {"1000", ""},
         {"현금", ""},
         QStringLiteral("장부명 가져오기 중 오류가 발생했습니다.\r오류 위치 : B열 3행.\r"
                        "입력 조건 : [필수입력], [한글15자], [특수문자 입력 안됨].")},
        {"an amount no number can be stops with the C message",
         {{"F1", "통장1", 1, "통장"}, {"F2", "나쁜 금액", "NaN", "현금"}, {"F3", "안 읽힘", 3, "통장"}},
         {"F1", "F2"},
         {"통장1", "나쁜 금액"},
         {"1", ""},
         {"통장", ""},
         QStringLiteral("기초잔액 가져오기 중 오류가 발생했습니다.\r오류 위치 : C열 3행.\r\"NaN\"은(는) 금액이 "
                        "아닙니다.\r입력 조건 : [숫자], [빈 칸은 0].")},
        {"a number code and a text amount with separators",
         {{1001, "숫자코드", "1,500", "받을어음", 12}},
         {"1001"},
         {"숫자코드"},
         {"1500"},
         {"받을어음"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case keeps a preview from carrying over; the workbook is written
        // to the same name each time.
        auto w = open<app::TBooksImport_f>();
        BoxAnswerer boxes;
        read(*w, writeSheet(file("books.xlsx"), kBookHeaders, c.rows));
        EXPECT_EQ(column(*w, app::BookCode), c.codes);
        EXPECT_EQ(column(*w, app::BookName), c.names);
        EXPECT_EQ(column(*w, app::BookOpening), c.balances);
        EXPECT_EQ(column(*w, app::BookType), c.types);
        EXPECT_EQ(boxes.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// One sheet holds an update, a code that exists twice and a new book. The doubtful row is skipped
// with a message, and the other two are still written.
TEST_F(MoneyImport, UpsertsByExactCodeAndMovesThePresentBalanceByTheChange)
{
    const int a1 = test::addBook(db(), QStringLiteral("A1"), 1000);
    test::addCashRow(db(), 0, QStringLiteral("I"), 0, a1, 500); // present 1500
    // Differs from A1 only in case and must stay untouched, so the lookup may not ignore case.
    test::addBook(db(), QStringLiteral("a1"), 10);
    test::addBook(db(), QStringLiteral("D1"), 1);
    test::addBook(db(), QStringLiteral("D1"), 2);

    auto w = open<app::TBooksImport_f>();
    BoxAnswerer boxes;
    read(*w, writeSheet(file("upsert.xlsx"), kBookHeaders,
                        {{"A1", "바뀐 이름", 1200, "통장", "새 메모"},
                         {"D1", "두 번 있는 코드", 9, "현금"},
                         {"N1", "새 장부", 300, "카드매출"}}));
    ASSERT_EQ(w->grid->recordCount(), 3);
    w->btn_import->click();

    // The skip notice comes while the rows are being worked through and the closing message after
    // them, so a skipped row does not stop the import.
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("[오류]\r코드 = D1인 장부명이 2개 이상 등록되어 있습니다.\r장부 코드가 D1 인 "
                                          "데이터를 확인하고 수정한 뒤 다시 작업을 진행하세요.\r장부 코드가 D1 인 "
                                          "데이터는 작업을 건너 뛰겠습니다."),
                           kBooksDone}));
    EXPECT_EQ(w->grid->recordCount(), 0);
    // Opening goes from 1000 to 1200, so the present balance moves by 200, from 1500 to 1700. The
    // unchanged key shows that the book was updated and not replaced.
    EXPECT_EQ(book("A1", "bo_no, bo_name, bo_type, bo_bgbalance, bo_prbalance, bo_memo"),
              QStringLiteral("%1|바뀐 이름|2|1200|1700|새 메모").arg(a1));
    EXPECT_EQ(book("a1", "bo_bgbalance"), "10");
    EXPECT_EQ(book("D1", "bo_bgbalance"), "1|2");
    // A new book starts with its present balance equal to its opening one; the caption 카드매출 is
    // stored as 3.
    EXPECT_EQ(book("N1", "bo_type, bo_bgbalance, bo_prbalance"), "3|300|300");
    EXPECT_EQ(test::presentValueMismatches(db()), QString());
}

TEST_F(MoneyImport, AnErrorOnTheFifthOfTenRowsWritesNothingAndKeepsThePreview)
{
    db::execDirect(db(), QStringLiteral("create exception e_import_test 'refused by the test'"));
    // Lets the first four inserts through and raises an error on the fifth, so there is something
    // to undo.
    db::execDirect(db(), QStringLiteral("create trigger books_import_test for books before insert as begin "
                                        "if (new.bo_code = 'E05') then exception e_import_test; end"));
    Sheet rows;
    // The number is padded to two digits, giving E01 to E10; the trigger waits for E05.
    for (int i = 1; i <= 10; ++i)
        rows.push_back({QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("장부 %1").arg(i), i * 100,
                        "현금"});
    auto w = open<app::TBooksImport_f>();
    BoxAnswerer boxes;
    read(*w, writeSheet(file("ten.xlsx"), kBookHeaders, rows));
    w->btn_import->click();

    // E01 to E04 had already been inserted when the error came, so zero books means the whole
    // import runs in one transaction.
    EXPECT_EQ(books(), 0);
    EXPECT_EQ(w->grid->recordCount(), 10);
    // Records count from 0, so 4 is the fifth row; the user lands on the one to correct.
    EXPECT_EQ(w->grid->currentRecord(), 4);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Only the beginning is compared, which leaves room for further text after it.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(
        QStringLiteral("[오류 위치]\r코드 = E05\r장부명 = 장부 5\r\r예기치 않은 오류가 발생하여 장부 등록을 완료하지 "
                       "못했습니다.\r장부 코드가 E05 인 데이터를 확인하고 수정한 뒤 다시 작업을 진행하세요.")))
        << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(boxes.texts().contains(kBooksDone));
}

// What the user changed in the preview is checked again before anything is written.
TEST_F(MoneyImport, StepThreeRefusesRowsTheSheetWouldNotHaveGiven)
{
    // `edit` spoils a valid preview, `row` is the record, counted from 0, that must be focused
    // afterwards, and `says` is a part of the expected message.
    struct Case {
        const char *name;
        std::function<void(app::ImportWindow &)> edit;
        int row;
        QString says;
    };
    // Returns the edit instead of doing it, because the window does not exist yet when the table
    // is built. Capturing by value keeps the arguments until then.
    auto setCell = [](int row, int column, const QString &value) {
        return [=](app::ImportWindow &w) {
            grid::GridModel &m = w.grid->model();
            ASSERT_TRUE(m.setData(m.index(row, column), value, Qt::EditRole));
        };
    };
    // Each case breaks one rule the reading would have enforced: the caption with a trailing
    // blank, the missing name or type, and the amount that is not a number. An appended row lands
    // at index 3, behind the three read ones, and has no code.
    const std::vector<Case> cases{
        {"a type that is no caption", setCell(1, app::BookType, QStringLiteral("현금 ")), 1,
         QStringLiteral("장부구분 \"현금 \"은(는) 장부구분이 아닙니다.")},
        {"an emptied name", setCell(2, app::BookName, QString()), 2, QStringLiteral("장부명이 입력되지 않았습니다.")},
        {"an emptied type", setCell(0, app::BookType, QString()), 0, QStringLiteral("장부구분 \"\"은(는)")},
        {"an amount that is no number",
         [](app::ImportWindow &w) {
             grid::GridModel &m = w.grid->model();
             ASSERT_TRUE(m.setData(m.index(2, app::BookOpening), std::numeric_limits<double>::quiet_NaN(),
                                   Qt::EditRole));
         },
         2, QStringLiteral("기초잔액 \"nan\"은(는) 금액이 아닙니다.")},
        {"a row added by hand has no code",
         [](app::ImportWindow &w) {
             w.btn_append->click();
             grid::GridModel &m = w.grid->model();
             m.setData(m.index(3, app::BookName), QStringLiteral("손으로"), Qt::EditRole);
         },
         3, QStringLiteral("코드가 없는 행은 장부로 등록할 수 없습니다.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open<app::TBooksImport_f>();
        read(*w, writeSheet(file("edit.xlsx"), kBookHeaders,
                            {{"K1", "하나", 1, "현금"}, {"K2", "둘", 2, "통장"}, {"K3", "셋", 3, "신용카드"}}));
        c.edit(*w);
        // Counted after the edit, since the appended row makes it four; a refused import must keep
        // them all.
        const int shown = w->grid->recordCount();
        BoxAnswerer boxes;
        w->btn_import->click();
        EXPECT_EQ(books(), 0);
        EXPECT_EQ(w->grid->recordCount(), shown);
        EXPECT_EQ(w->grid->currentRecord(), c.row);
        ASSERT_EQ(boxes.shown.size(), 1u);
        // The message counts rows from 1 while the grid counts from 0, hence the added one.
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("가져올 목록 %1행").arg(c.row + 1)));
        EXPECT_TRUE(boxes.shown[0].text.contains(c.says)) << boxes.shown[0].text.toStdString();
    }
}

// The database compares codes without their trailing blanks, and so does the import: "B1 " is
// the book B1 and "0001 " the built-in title 0001, where they used to be written as new ones.
TEST_F(MoneyImport, ACodeWithTrailingBlanksIsTheCodeWithout)
{
    const int b1 = test::addBook(db(), QStringLiteral("B1"), 100);
    {
        auto w = open<app::TBooksImport_f>();
        BoxAnswerer boxes;
        // The first row must find the existing B1. The other two name one new book: N1 with a
        // blank inserts it and N1 without updates it, so the later row wins with 6.
        read(*w, writeSheet(file("blanks.xlsx"), kBookHeaders,
                            {{"B1  ", "같은 장부", 200, "현금"}, {"N1 ", "새 장부", 5, "통장"}, {"N1", "또 그 장부", 6, "통장"}}));
        ASSERT_EQ(w->grid->recordCount(), 3);
        w->btn_import->click();
        EXPECT_EQ(boxes.texts(), QStringList{kBooksDone});
    }
    EXPECT_EQ(books(), 2);
    // Same key as before, and the present balance follows the opening one from 100 to 200.
    EXPECT_EQ(book("B1", "bo_no, bo_name, bo_bgbalance, bo_prbalance"), QStringLiteral("%1|같은 장부|200|200").arg(b1));
    EXPECT_EQ(book("N1", "bo_name, bo_bgbalance"), "또 그 장부|6") << "stored once, without the blank";

    db::execWrite(db(), QStringLiteral("insert into acount (ac_code, ac_gwamok, ac_won) values ('T1', '식대', 5)"));
    auto w = open<app::TAccountTitleImport_f>();
    BoxAnswerer boxes;
    // The blank must not let 0001 slip past the check for built-in codes; T1 has to find its
    // existing title, and N2 is stored as a new one.
    read(*w, writeSheet(file("titleblanks.xlsx"), kTitleHeaders,
                        {{"0001 ", "수금 바꿈", 1}, {"T1   ", "점심 식대", 7}, {"N2 ", "새 항목", 3}}));
    ASSERT_EQ(w->grid->recordCount(), 3);
    w->btn_import->click();
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("[기본 항목은 수정하거나 신규로 입력할 수 없습니다.]\r코드 = 0001는 기본 "
                                          "항목입니다. 0001 ~ 0004번이 아닌 코드로 입력하세요.\r금전출납 항목 코드가 "
                                          "0001 인 데이터는 작업을 건너 뛰겠습니다."),
                           QStringLiteral("금전출납 항목 등록을 완료 하였습니다.")}));
    QStringList titles;
    QSqlQuery q = db::exec(db(), QStringLiteral("select ac_code, ac_gwamok, ac_won from acount order by ac_no"));
    // The brackets make a trailing blank in a stored code visible, which plain text would hide.
    while (q.next())
        titles << "[" + q.value(0).toString() + "]:" + q.value(1).toString() + ":" + q.value(2).toString();
    EXPECT_EQ(titles, (QStringList{"[0001]:수금:0", "[0002]:지불할인:0", "[0003]:지불:0", "[0004]:수금할인:0",
                                   "[T1]:점심 식대:7", "[N2]:새 항목:3"}));
}

// Sends the register's export back through the import and expects no change. This works only if
// the export carries the opening balance: with the present 1250 in its place, book 0001 would get
// an opening of 1250 and a present balance of 1500.
TEST_F(MoneyImport, ReimportingTheRegistersImportExportKeepsBothBalances)
{
    const int cash = test::addBook(db(), QStringLiteral("0001"), 1000);
    const int bank = test::addBook(db(), QStringLiteral("0002"), 0);
    test::addCashRow(db(), 0, QStringLiteral("I"), 0, cash, 250);
    test::addCashRow(db(), 0, QStringLiteral("J"), 0, bank, 40);
    const QString before = book("0001", "bo_bgbalance, bo_prbalance") + "/" + book("0002", "bo_bgbalance, bo_prbalance");
    // Fixes the starting point: 1000 + 250 = 1250, and 0 - 40 = -40 for the outgoing row. Both
    // present balances differ from the opening ones, so mixing them up cannot go unnoticed.
    ASSERT_EQ(before, "1000|1250/0|-40");

    // The register's export of its list, as its 가져오기용 action writes it.
    auto column = [](const QString &field, grid::ColumnKind kind = grid::ColumnKind::Text) {
        grid::GridColumn c;
        c.field = field;
        c.kind = kind;
        return c;
    };
    // A grid with just the fields the export reads takes the place of the register window, so no
    // settings or rights are needed.
    grid::Grid list({column(app::kBooksFieldCode), column(app::kBooksFieldName),
                     column(app::kBooksFieldOpening, grid::ColumnKind::Number), column(app::kBooksFieldType),
                     column(app::kBooksFieldMemo)});
    std::vector<grid::Record> shown;
    QSqlQuery q = db::exec(db(), QStringLiteral("select bo_code, bo_name, bo_bgbalance, bo_type, bo_memo from books"));
    // The type is turned into its caption as in the register's list, because the import accepts
    // captions and not the stored digit.
    while (q.next())
        shown.push_back({q.value(0), q.value(1), q.value(2), app::bookTypeCaption(q.value(3).toString()), q.value(4)});
    list.setRows(shown);
    const QString path = file("export.xlsx");
    ASSERT_TRUE(app::writeBookImportWorkbook(path, app::bookImportRows(list)));

    auto w = open<app::TBooksImport_f>();
    BoxAnswerer boxes;
    read(*w, path);
    ASSERT_EQ(w->grid->recordCount(), 2);
    w->btn_import->click();
    EXPECT_EQ(boxes.texts(), QStringList{kBooksDone});
    // The opening balances come back unchanged, so the change is 0 and the present ones stay,
    // money rows included.
    EXPECT_EQ(book("0001", "bo_bgbalance, bo_prbalance") + "/" + book("0002", "bo_bgbalance, bo_prbalance"), before);
    EXPECT_EQ(books(), 2);
}

// The titles follow the same pattern as the books, with one more rule: codes 0001 to 0004 are
// built in and are skipped. The second half loads two faulty sheets into the same window.
TEST_F(MoneyImport, TitlesSkipBuiltInAndDuplicateCodesAndUpdateByCode)
{
    db::execWrite(db(), QStringLiteral("insert into acount (ac_code, ac_gwamok, ac_won) values ('T1', '식대', 5)"));
    db::execWrite(db(), QStringLiteral("insert into acount (ac_code, ac_gwamok, ac_won) values ('T9', '하나', 1)"));
    db::execWrite(db(), QStringLiteral("insert into acount (ac_code, ac_gwamok, ac_won) values ('T9', '둘', 2)"));
    auto w = open<app::TAccountTitleImport_f>();
    {
        BoxAnswerer boxes;
        // One row for each outcome: built-in and skipped, updated, skipped as a duplicate, and
        // new. The amount x reads as 0 and does not stop the reading.
        read(*w, writeSheet(file("titles.xlsx"), kTitleHeaders,
                            {{"0002", "지불할인 바꿈", 1}, {"T1", " 점심 식대", 8000}, {"T9", "셋", 3}, {"T2", "교통비", "x"}}));
        ASSERT_EQ(w->grid->recordCount(), 4);
        w->btn_import->click();
        EXPECT_EQ(boxes.texts(),
                  (QStringList{QStringLiteral("[기본 항목은 수정하거나 신규로 입력할 수 없습니다.]\r코드 = 0002는 기본 "
                                              "항목입니다. 0001 ~ 0004번이 아닌 코드로 입력하세요.\r금전출납 항목 코드가 "
                                              "0002 인 데이터는 작업을 건너 뛰겠습니다."),
                               QStringLiteral("[오류]\r코드 = T9인 금전출납 항목이 2개 이상 등록되어 있습니다.\r금전출납 "
                                              "항목 코드가 T9 인 데이터를 확인하고 수정한 뒤 다시 작업을 진행하세요.\r"
                                              "금전출납 항목 코드가 T9 인 데이터는 작업을 건너 뛰겠습니다."),
                               QStringLiteral("금전출납 항목 등록을 완료 하였습니다.")}));
        auto titles = [&] {
            QStringList out;
            QSqlQuery q = db::exec(db(), QStringLiteral("select ac_code, ac_gwamok, ac_won from acount order by ac_no"));
            while (q.next())
                out << q.value(0).toString() + ":" + q.value(1).toString() + ":" + q.value(2).toString();
            return out;
        };
        // Sorted by key, so the four built-in titles come first and T2, added by this import,
        // last. Both T9 rows keep their old values.
        EXPECT_EQ(titles(), (QStringList{"0001:수금:0", "0002:지불할인:0", "0003:지불:0", "0004:수금할인:0",
                                         "T1:점심 식대:8000", "T9:하나:1", "T9:둘:2", "T2:교통비:0"}));
    }
    BoxAnswerer again;
    // The sheet's third row has no name, so reading stops there: T4 stays with its code, and T5 is
    // not reached.
    read(*w, writeSheet(file("titles2.xlsx"), kTitleHeaders, {{"T3", "가", 1}, {"T4", QVariant(), 2}, {"T5", "안 읽힘"}}));
    EXPECT_EQ(column(*w, app::TitleCode), (QStringList{"T3", "T4"}));
    EXPECT_EQ(again.texts(), QStringList{QStringLiteral("입출금 항목 가져오기 중 오류가 발생했습니다.\r오류 위치 : B열 "
                                                        "3행.\r입력 조건 : [필수입력], [한글10자], [특수문자 입력 안됨].")});
    // An amount no number can be stops the reading at its cell.
    again.shown.clear();
    // The message list was emptied before this, so only this reading's text is compared. The
    // preview then holds T6 and T7 alone, which shows that a new reading replaces the earlier
    // rows.
    read(*w, writeSheet(file("titles3.xlsx"), kTitleHeaders, {{"T6", "나", 4}, {"T7", "다", "-inf"}, {"T8", "안 읽힘", 1}}));
    EXPECT_EQ(column(*w, app::TitleCode), (QStringList{"T6", "T7"}));
    EXPECT_EQ(again.texts(), QStringList{QStringLiteral("기초금액 가져오기 중 오류가 발생했습니다.\r오류 위치 : C열 3행.\r"
                                                        "\"-inf\"은(는) 금액이 아닙니다.\r입력 조건 : [숫자], [빈 칸은 0].")});
}

// Loads a plausible sheet for the picture and checks the footers on the way. The title window is
// pictured as it opens, without any rows.
TEST_F(MoneyImport, PreviewPicture)
{
    auto w = open<app::TBooksImport_f>();
    read(*w, writeSheet(file("shown.xlsx"), kBookHeaders,
                        {{"0001", "현금", 1500000, "현금", "금고"},
                         {"0002", "국민은행 주거래", 23000000, "통장", "매출 입금 통장"},
                         {"0003", "법인카드", 0, "신용카드"},
                         {"0004", "받을어음", 4200000, "받을어음", "거래처 어음"}}));
    ASSERT_EQ(w->grid->recordCount(), 4);
    // 1,500,000 + 23,000,000 + 0 + 4,200,000 = 28,700,000, summed over the preview before anything
    // is imported.
    EXPECT_EQ(w->grid->footerText(QStringLiteral("biGrid1TV1bgbalance")), QStringLiteral("28,700,000"));
    EXPECT_EQ(w->grid->footerText(QStringLiteral("biGrid1TV1bocode")), QStringLiteral("4 개"));
    EXPECT_TRUE(w->memo->toPlainText().contains(QStringLiteral("순으로 진행하시면 코반투에 장부가 등록및 수정됩니다.")));
    EXPECT_TRUE(w->grab().save(test::screenshotPath("booksimport.png")));
    auto titles = open<app::TAccountTitleImport_f>();
    EXPECT_TRUE(titles->grab().save(test::screenshotPath("accounttitleimport.png")));
}

} // namespace
