// The ledgers' Excel exports: the "상세", "거래" and "적요" sheets of both ledgers, read back by
// python3 with openpyxl (not by our own reader), and the exports through the ledgers' buttons:
// the checks, the save dialog, a cancelled or failed save, the open offer.

#include "deals/ledgers/ledgerexport.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/main.h"
#include "deals/ledgers/balancewalk.h"
#include "deals/ledgers/dealmanagement.h"
#include "deals/ledgers/ledgerqueries.h"
#include "deals/ledgers/periodmanagement.h"
#include "platform/db/query.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridviewmodel.h"
#include "platform/xlsx/workbook.h"
#include "support/boxanswerer.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

// Googletest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// QString lives in. With it a failed comparison prints the text in quotes, and QStringList
// elements print the same way.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace kovantu;
using namespace kovantu::ledgers;

namespace {

// The first sheet of a workbook as openpyxl reads it. A cell reads as "s:text", "n:number",
// "e" (an empty text cell), "b" (another blank) or "" (no cell at all).
struct ReadSheet {
    // The number of sheets the reader script reports. It stays 0 when the read failed.
    int sheets = 0;
    // Keyed by cell reference such as "N8". A cell the reader did not report has no key here,
    // which is how the tests tell a cell never written from one holding an empty text.
    QMap<QString, QString> cells;

    // A missing key gives a null QString, which compares equal to N, so "no cell" can be asserted
    // like any other value.
    QString at(const QString &ref) const { return cells.value(ref); }
    // The cells of one row from column A to `last`, by letter.
    QStringList row(int row, QChar last) const
    {
        // The list always has one entry per letter, gaps included, so a comparison also checks
        // that the blanks are in the right places.
        QStringList out;
        // Steps through single letters, so `last` must lie within A to Z. Asking for one column
        // more than the sheet should have, as row(5, u'R') does for a sheet ending at Q, gives a
        // trailing N and proves that nothing follows.
        for (QChar c = u'A'; c <= last; c = QChar(c.unicode() + 1))
            out << at(c + QString::number(row));
        return out;
    }
    int lastRow() const { return extent().first; }
    int lastColumn() const { return extent().second; }

private:
    // Cuts the reference at its first digit: "Q16" gives 16.
    static int rowOf(const QString &ref) { return ref.mid(int(ref.indexOf(QRegularExpression(QStringLiteral("\\d"))))).toInt(); }
    // The largest row and column over the cells present, as counts from 1. Cells holding an empty
    // text or a blank count as well, because they have a key.
    std::pair<int, int> extent() const
    {
        int r = 0, c = 0;
        for (const QString &ref : cells.keys()) {
            r = std::max(r, rowOf(ref));
            // Takes the column from the first letter alone: Q is 16 past A, so column 17. This
            // holds up to column Z, and the sheets tested here end at T at the latest.
            c = std::max(c, int(ref.at(0).unicode() - u'A') + 1);
        }
        // A sheet without cells gives 0 and 0.
        return {r, c};
    }
};

// Runs the reader script on a closed workbook and turns its JSON into a ReadSheet. A failure is
// recorded without stopping the test: the caller gets an empty sheet, so the expectations after it
// fail too, and the first message is the one to look at.
ReadSheet readBack(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KOVANTU_SHEET_READER), path});
    ReadSheet out;
    // waitForFinished also returns false when the program could not be started, so a missing
    // interpreter ends here as well as a run longer than 60 seconds or a script error.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 with openpyxl could not read " << path.toStdString()
                      << " (install python3-openpyxl: scripts/install-deps.sh): "
                      << python.readAllStandardError().toStdString();
        return out;
    }
    const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    out.sheets = o.value(QStringLiteral("sheets")).toInt();
    const QJsonObject cells = o.value(QStringLiteral("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        // Each cell arrives as an array with the kind first and, for texts and numbers, the value
        // second. For the other kinds the letter alone becomes the cell's reading.
        const QJsonArray a = it.value().toArray();
        const QString kind = a.at(0).toString();
        QString v = kind;
        if (kind == QLatin1String("s"))
            v += QLatin1Char(':') + a.at(1).toString();
        else if (kind == QLatin1String("n"))
            v += QLatin1Char(':') + QString::number(a.at(1).toDouble(), 'g', 15);
        // The number format above must stay the same as in n(), because expected and read values
        // are compared as strings. With 15 significant digits both sides write 5000 as "n:5000".
        out.cells.insert(it.key(), v);
    }
    return out;
}

// Builds an expected header row. Callers append N to it to state that the column after the last
// caption is absent.
QStringList texts(std::initializer_list<const char *> captions)
{
    QStringList out;
    for (const char *c : captions)
        out << QStringLiteral("s:") + QString::fromUtf8(c);
    return out;
}

const QString E = QStringLiteral("e"); // an empty text cell
const QString N;                       // no cell
QString s(const char *text) { return QStringLiteral("s:") + QString::fromUtf8(text); }
// Uses the same 'g' format and 15 digits as readBack. A change on one side alone would make equal
// numbers compare as different strings.
QString n(double v) { return QStringLiteral("n:") + QString::number(v, 'g', 15); }

// Gives each test its own database and temporary folder, helpers that insert deals the way the
// ledgers read them, and writeCustomer and writePeriod, which export to a file and read it back.
// Tests first fill a book, then write one kind of sheet, then compare cells.
class Exports : public ::testing::Test {
protected:
    Exports()
    {
        // The body runs after the members are built, so the test database and the folder exist
        // when the connection is opened and the program folder is set on them.
        app::setApplicationTitle(QStringLiteral("Kovantu"));
        dm.FDConnection1.open(t.settings());
        folder = std::make_unique<app::ProgramFolder>(home.path());
    }

    db::Database &db() { return dm.FDConnection1; }
    int customer(const QString &code, const QString &nick, double opening)
    {
        // The key comes from the shared helper. The short name is set afterwards because the
        // sheets and the customer list show it beside the code.
        const int c = test::addCustomer(db(), code, opening);
        db::execWrite(db(), QStringLiteral("update customer set cu_nick = :n where cu_no = :c"), {{"n", nick}, {"c", c}});
        return c;
    }
    int group(const QString &code, const QString &name)
    {
        // The code is bound as text, which keeps the zeros of a code such as 007.
        return db::insertReturningKey(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values (:c, :n)"),
                                      QStringLiteral("pb_no"), {{"c", code}, {"n", name}});
    }
    int product(const QString &code, int inGroup)
    {
        // A group of 0 means the product belongs to none. The detail rows then carry empty texts
        // for the group's code and name, as row 7 of the customer detail sheet shows.
        const int p = test::addProduct(db(), code, 0);
        db::execWrite(db(), QStringLiteral("update product set pr_pb_no = :g where pr_no = :p"), {{"g", inGroup}, {"p", p}});
        return p;
    }
    // A header as the deal entry stores it, with the customer's and the employee's copies.
    int header(const QString &kind, int cu, double total, const QString &date, const QString &memo = {},
               int employee = 0)
    {
        // The helper inserts the bare header, and the update below adds what the exports also
        // show. The description is the word 적요 and the date, so the summary tests can tell from
        // the text which deal a row came from.
        const int h = test::addDealHeader(db(), kind, cu, total, date);
        db::execWrite(db(), QStringLiteral("update maechul_sum set cs_memo = :m, cs_detail = :d, cs_da_no = :e,"
                                           " cs_cucode = (select cu_code from customer where cu_no = :c),"
                                           " cs_cunick = (select cu_nick from customer where cu_no = :c),"
                                           " cs_dacode = (select da_code from damdang where da_no = :e),"
                                           " cs_daname = (select da_name from damdang where da_no = :e) where cs_no = :h"),
                      {{"m", memo}, {"d", QStringLiteral("적요 ") + date}, {"e", employee}, {"c", cu}, {"h", h}});
        return h;
    }
    // The texts and amounts of one goods line. They are stored as given: nothing here computes the
    // amounts from quantity and price or compares the lines with the header's total.
    struct Line {
        int product;
        const char *code, *name, *spec, *unit;
        double quantity, price, amount, vat, total;
    };
    // The line keeps its own copies of the product's code, name, spec and unit. That is why a line
    // with product 0 still shows "X1" and "단종품" in the sheets, while its group columns stay empty.
    void goods(int h, const QString &kind, int cu, const QString &date, const Line &l)
    {
        db::insertReturningKey(
            db(),
            QStringLiteral("insert into maechul (ch_date, ch_dno, ch_gbcode_first, ch_cu_no, ch_pr_no, ch_pr_code,"
                           " ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan, ch_salegum, ch_salevat,"
                           " ch_salesum) values (:date, :h, :k, :cu, :p, :code, :name, :spec, :unit, :q, :pr, :a, :v, :t)"),
            QStringLiteral("ch_no"),
            {{"date", date}, {"h", h}, {"k", kind}, {"cu", cu}, {"p", l.product}, {"code", QString::fromUtf8(l.code)},
             {"name", QString::fromUtf8(l.name)}, {"spec", QString::fromUtf8(l.spec)}, {"unit", QString::fromUtf8(l.unit)},
             {"q", l.quantity}, {"pr", l.price}, {"a", l.amount}, {"v", l.vat}, {"t", l.total}});
    }
    // A money row (book code and name) or a discount row (discount code, no book).
    void cash(int h, const QString &kind, int cu, const QString &date, double won, const QString &bookCode,
              const QString &bookName, const QString &discountCode = {})
    {
        // The helper inserts the row with its amount, then the update names the book or the
        // discount code. The header's total is not touched, so callers must pass rows that add up
        // to it themselves.
        const int row = test::addCashRow(db(), h, kind, cu, 0, won, date);
        db::execWrite(db(), QStringLiteral("update sugum set su_bocode = :c, su_boname = :n, su_gbcode_last = :g where su_no = :r"),
                      {{"c", bookCode}, {"n", bookName}, {"g", discountCode}, {"r", row}});
    }
    int employee(const QString &code, const QString &name)
    {
        // All the permission flags start as 'Y'. ExportWindows::refuseExports later takes away
        // da_deal_p to test the refusal.
        return db::insertReturningKey(
            db(),
            QStringLiteral("insert into damdang (da_code, da_name, da_deal, da_deal_i, da_deal_e, da_deal_p, da_view, da_total)"
                           " values (:c, :n, 'Y', 'Y', 'Y', 'Y', 'Y', 'Y')"),
            QStringLiteral("da_no"), {{"c", code}, {"n", name}});
    }

    // The ledger by customer of March 2024: C1 가나상사, present balance 4 000 before March.
    //   03-02 A 6 000, lines 1 000 (product 00123 in group 007), 2 000, 3 000 (no group): 10 000
    //   03-05 E 4 000, money rows 1 000 (book 001), 3 000:                                  6 000
    //   03-06 G 500, discount rows 300 (에누리), 200 (a code without a name):              5 500
    //   03-07 A 700 without lines:                                                          6 200
    //   03-08 A 1 000, one line of 800 whose product is gone:                               7 200
    //   03-09 F 100, one money row:                                                         7 300
    //   03-10 a header of a kind outside A–H, 50:                                           7 300
    //   04-02 A 900, after the period:                                                      8 200
    int customerBook()
    {
        // The opening 4 000 is the balance the walk starts from. With the sale of 6 000 it gives
        // 10 000, the first balance the sheets must show.
        const int cu = customer(QStringLiteral("C1"), QStringLiteral("가나상사"), 4000);
        const int g = group(QStringLiteral("007"), QStringLiteral("음료"));
        // The code 00123 and the group 007 have leading zeros, which a numeric cell would lose, so
        // they show whether codes are written as text.
        const int p1 = product(QStringLiteral("00123"), g);
        const int p2 = product(QStringLiteral("P2"), 0);
        const QString d1 = QStringLiteral("2024-03-02");
        const int h1 = header(QStringLiteral("A"), cu, 6000, d1, QStringLiteral("첫 거래"));
        goods(h1, QStringLiteral("A"), cu, d1, {p1, "00123", "사이다", "500ml", "병", 10, 100, 909, 91, 1000});
        goods(h1, QStringLiteral("A"), cu, d1, {p2, "P2", "콜라", "", "", 1, 2000, 1818, 182, 2000});
        goods(h1, QStringLiteral("A"), cu, d1, {p2, "P2", "콜라", "", "", 1, 3000, 2727, 273, 3000});
        const QString d2 = QStringLiteral("2024-03-05");
        const int h2 = header(QStringLiteral("E"), cu, 4000, d2);
        cash(h2, QStringLiteral("E"), cu, d2, 1000, QStringLiteral("001"), QStringLiteral("현금"));
        cash(h2, QStringLiteral("E"), cu, d2, 3000, QStringLiteral("002"), QStringLiteral("통장"));
        const QString d3 = QStringLiteral("2024-03-06");
        const int h3 = header(QStringLiteral("G"), cu, 500, d3);
        cash(h3, QStringLiteral("G"), cu, d3, 300, {}, {}, QStringLiteral("1"));
        cash(h3, QStringLiteral("G"), cu, d3, 200, {}, {}, QStringLiteral("9"));
        header(QStringLiteral("A"), cu, 700, QStringLiteral("2024-03-07"));
        const QString d5 = QStringLiteral("2024-03-08");
        // The header's total is 1 000 but its line adds up to 800. The two differ so that the
        // balance run through the lines (7 000) can be told from the ledger's balance after the
        // deal (7 200).
        const int h5 = header(QStringLiteral("A"), cu, 1000, d5);
        goods(h5, QStringLiteral("A"), cu, d5, {0, "X1", "단종품", "", "", 1, 800, 727, 73, 800});
        const QString d7 = QStringLiteral("2024-03-09");
        const int h7 = header(QStringLiteral("F"), cu, 100, d7);
        cash(h7, QStringLiteral("F"), cu, d7, 100, QStringLiteral("001"), QStringLiteral("현금"));
        // This kind moves no balance and has no detail rows, so the detail and summary sheets show
        // it with blanks and the lines sheet leaves it out.
        header(QStringLiteral("X"), cu, 50, QStringLiteral("2024-03-10"));
        // Lies after the exported period but in the ledger read from 1 March, so it counts as a
        // step and must still be missing from the sheet.
        const int late = header(QStringLiteral("A"), cu, 900, QStringLiteral("2024-04-02"));
        goods(late, QStringLiteral("A"), cu, QStringLiteral("2024-04-02"), {p2, "P2", "콜라", "", "", 1, 900, 818, 82, 900});
        return cu;
    }
    // Reads the ledger, writes one kind of sheet into a new workbook and returns it as read back.
    // Pass `steps` to learn how often the export reported progress, or leave it null.
    ReadSheet writeCustomer(LedgerExportKind kind, int cu, int *steps = nullptr)
    {
        // The read takes a start date and no end date, so later deals are in the ledger too. The
        // end of the period is given to the export in the source below.
        const CustomerLedger ledger = readCustomerLedger(db(), cu, QDate(2024, 3, 1));
        // The source holds a pointer to the ledger, which therefore has to live until the export
        // has run. Both are locals of this method.
        CustomerExportSource source{cu, QStringLiteral("C1"), QStringLiteral("가나상사"), QStringLiteral("2024-03-01"),
                                    QStringLiteral("2024-03-31"), &ledger};
        const QString path = home.filePath(QStringLiteral("customer.xlsx"));
        xlsx::WorkbookWriter book(path);
        int counted = 0;
        writeLedgerExport(db(), book, kind, source, [&counted] { ++counted; });
        if (steps)
            *steps = counted;
        // The workbook must be closed before readBack starts, since the reader is another process
        // and needs the finished file. A failed close is reported with its error text.
        QString error;
        EXPECT_TRUE(book.close(&error)) << error.toStdString();
        return readBack(path);
    }

    // The ledger by period of March 2024 as the window loads it (one employee's deals only).
    //   03-02 A 3 000 of 007 가나상사 by E01 김사원, memo "메모1", two lines 1 000, 2 000
    //   03-03 G 7 000 of 007, one discount row 장려금 7 000
    //   03-04 E 5 000 of C2 다라상회, one money row of book 001
    //   03-05 A 100 by another employee (not loaded), one line
    struct PeriodBook {
        // The columns are made from the field list of the ledger window, so the model has the
        // fields that periodDealRecords and the tests look up by name.
        grid::GridModel model{[] {
            std::vector<grid::GridColumn> columns;
            for (const QString &f : kPeriodDealFields) {
                grid::GridColumn c;
                c.field = f;
                columns.push_back(c);
            }
            return columns;
        }()};
        // The view is given the model's address, so the model must be declared first and the pair
        // must not move in memory. periodBook therefore hands the book out through a unique_ptr.
        grid::GridViewModel view{&model};
    };
    // Inserts the same four deals whatever the dates are. The dates limit what the model loads: 3
    // March alone leaves one record, the whole of March three.
    std::unique_ptr<PeriodBook> periodBook(const QDate &from = QDate(2024, 3, 1), const QDate &to = QDate(2024, 3, 31))
    {
        const int e1 = employee(QStringLiteral("E01"), QStringLiteral("김사원"));
        const int e2 = employee(QStringLiteral("E02"), QStringLiteral("박사원"));
        const int c1 = customer(QStringLiteral("007"), QStringLiteral("가나상사"), 0);
        const int c2 = customer(QStringLiteral("C2"), QStringLiteral("다라상회"), 0);
        const int p = product(QStringLiteral("P1"), 0);
        const QString d1 = QStringLiteral("2024-03-02");
        const int h1 = header(QStringLiteral("A"), c1, 3000, d1, QStringLiteral("메모1"), e1);
        goods(h1, QStringLiteral("A"), c1, d1, {p, "P1", "사이다", "", "", 1, 1000, 909, 91, 1000});
        goods(h1, QStringLiteral("A"), c1, d1, {p, "P1", "사이다", "", "", 2, 1000, 1818, 182, 2000});
        const QString d2 = QStringLiteral("2024-03-03");
        const int h2 = header(QStringLiteral("G"), c1, 7000, d2, {}, e1);
        cash(h2, QStringLiteral("G"), c1, d2, 7000, {}, {}, QStringLiteral("2"));
        const QString d3 = QStringLiteral("2024-03-04");
        const int h3 = header(QStringLiteral("E"), c2, 5000, d3, {}, e1);
        cash(h3, QStringLiteral("E"), c2, d3, 5000, QStringLiteral("001"), QStringLiteral("현금"));
        const QString d4 = QStringLiteral("2024-03-05");
        // Belongs to the second employee. Loading for the first one leaves it out, and the sheets
        // must then show neither the deal nor its line, although both lie in the period.
        const int h4 = header(QStringLiteral("A"), c2, 100, d4, {}, e2);
        goods(h4, QStringLiteral("A"), c2, d4, {p, "P1", "사이다", "", "", 1, 100, 91, 9, 100});
        auto book = std::make_unique<PeriodBook>();
        // The rows are loaded through the view into the model behind it, which is what writePeriod
        // reads.
        refreshPeriodLedger(db(), book->view, from, to, e1);
        return book;
    }
    // Exports the records the model holds, without querying the list again. The rows of the sheet
    // therefore follow what was loaded, including its limit to one employee.
    ReadSheet writePeriod(LedgerExportKind kind, const grid::GridModel &model)
    {
        // The dates are March's whatever the model was loaded for. They fill the period line of
        // the sheet, and the deals come from the records.
        PeriodExportSource source{QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), periodDealRecords(model)};
        const QString path = home.filePath(QStringLiteral("period.xlsx"));
        xlsx::WorkbookWriter book(path);
        writeLedgerExport(db(), book, kind, source);
        QString error;
        EXPECT_TRUE(book.close(&error)) << error.toStdString();
        return readBack(path);
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // program folder goes before the directory it stands on, and the connection closes before its
    // test database goes.
    test::TestDatabase t;
    app::Tdbmdl_f dm;
    QTemporaryDir home;
    std::unique_ptr<app::ProgramFolder> folder;
};

// Row 5 holds the captions and the deals start on row 6. In these expectations N means that no
// cell was written and E that an empty text was, and the export is held to the difference.
TEST_F(Exports, CustomerDetailWritesEachDealOfThePeriodWithItsDetailRowsAndTheDealColumnsOnTheFirst)
{
    const int cu = customerBook();
    int steps = 0;
    const ReadSheet x = writeCustomer(LedgerExportKind::Detail, cu, &steps);
    EXPECT_EQ(steps, 8) << "one step per header of the ledger, the one after the period too";
    // The first row stays unwritten and the title starts in A2.
    EXPECT_EQ(x.at("A1"), N);
    EXPECT_EQ(x.at("A2"), s("거래장"));
    EXPECT_EQ(x.at("A3"), s("조회일 : 2024-03-01 부터 2024-03-31"));
    EXPECT_EQ(x.at("A4"), s("거래처 : C1 가나상사"));
    EXPECT_EQ(x.row(5, u'R'), texts({"거래일자", "구분", "코드", "분류명", "코드", "품명", "규격", "단위", "수량", "단가",
                                     "금액", "세액", "합계", "거래액", "결제액", "잔액", "메모"}) << N);
    // The three-line sale: three rows, the deal's columns on the first only; 00123 and 007 as text.
    EXPECT_EQ(x.row(6, u'Q'), (QStringList{s("2024-03-02"), s("매출"), s("007"), s("음료"), s("00123"), s("사이다"),
                                            s("500ml"), s("병"), n(10), n(100), n(909), n(91), n(1000), n(6000), E,
                                            n(10000), s("첫 거래")}));
    // Columns C and D are E because the product has no group, whereas A, B and N to Q are N
    // because a later row of the same deal does not write them.
    EXPECT_EQ(x.row(7, u'Q'), (QStringList{N, N, E, E, s("P2"), s("콜라"), E, E, n(1), n(2000), n(1818), n(182),
                                            n(2000), N, N, N, N}));
    EXPECT_EQ(x.at("M8"), n(3000));
    EXPECT_EQ(x.at("A8"), N);
    // Money rows: book code and name, the total under 결제액.
    EXPECT_EQ(x.row(9, u'Q'), (QStringList{s("2024-03-05"), s("수금"), N, N, s("001"), s("현금"), N, N, N, N, N, N,
                                            n(1000), E, n(4000), n(6000), E}));
    // The second money row carries its own 3 000 under 합계. The deal's 4 000 and its balance stand
    // on the row before it.
    EXPECT_EQ(x.row(10, u'Q'), (QStringList{N, N, N, N, s("002"), s("통장"), N, N, N, N, N, N, n(3000), N, N, N, N}));
    // Discount rows: the kind's word, none for an unknown code, the amount in both.
    EXPECT_EQ(x.row(11, u'Q'), (QStringList{s("2024-03-06"), s("수할"), N, N, N, s("에누리"), N, N, N, N, N, N,
                                             n(300), E, n(500), n(5500), E}));
    // Code 9 has no name, so F has no cell at all rather than an empty text. The rows' 300 and 200
    // add up to the 500 shown on the deal's first row.
    EXPECT_EQ(x.row(12, u'Q'), (QStringList{N, N, N, N, N, N, N, N, N, N, N, N, n(200), N, N, N, N}));
    // A sale without lines: date and kind only.
    EXPECT_EQ(x.row(13, u'Q'), (QStringList{s("2024-03-07"), s("매출"), N, N, N, N, N, N, N, N, N, N, N, N, N, N, N}));
    // A line whose product is gone: its group code and name are empty texts.
    EXPECT_EQ(x.row(14, u'Q'), (QStringList{s("2024-03-08"), s("매출"), E, E, s("X1"), s("단종품"), E, E, n(1), n(800),
                                             n(727), n(73), n(800), n(1000), E, n(7200), E}));
    EXPECT_EQ(x.row(15, u'F'), (QStringList{s("2024-03-09"), s("지불"), N, N, s("001"), s("현금")}));
    // A kind outside A–H: date and (no) kind name only.
    EXPECT_EQ(x.row(16, u'Q'), (QStringList{s("2024-03-10"), E, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N}));
    // Five rows of title and captions, then 3 + 2 + 2 + 1 + 1 + 1 + 1 rows for the seven deals of
    // March make 16.
    EXPECT_EQ(x.lastRow(), 16) << "the sale of April stays out";
    EXPECT_EQ(x.lastColumn(), 17);
    EXPECT_EQ(x.sheets, 1);
}

// The running balance of a deal starts from the ledger's balance before it, not from the last row
// written. The two differ where a deal has no rows or where its rows do not add up to its total.
TEST_F(Exports, CustomerLinesRunTheBalanceThroughEachDealsRowsFromTheBalanceBeforeIt)
{
    const ReadSheet x = writeCustomer(LedgerExportKind::Lines, customerBook());
    EXPECT_EQ(x.at("A4"), s("거래처 : C1 가나상사"));
    EXPECT_EQ(x.row(5, u'O'), texts({"거래일자", "구분", "코드", "분류명", "코드", "품명", "규격", "단위", "수량", "단가",
                                     "금액", "세액", "합계", "잔액"}) << N);
    // The sale starts from 10 000 - 6 000 = 4 000, so its first line of 1 000 brings the balance
    // to 5 000.
    EXPECT_EQ(x.row(6, u'N'), (QStringList{s("2024-03-02"), s("매출"), s("007"), s("음료"), s("00123"), s("사이다"),
                                            s("500ml"), s("병"), n(10), n(100), n(909), n(91), n(1000), n(5000)}));
    QStringList balances, dates;
    // Collects the two columns over the whole sheet, so an extra or a missing row shows up as a
    // list of the wrong length.
    for (int r = 6; r <= x.lastRow(); ++r) {
        balances << x.at(QStringLiteral("N%1").arg(r));
        dates << x.at(QStringLiteral("A%1").arg(r));
    }
    // 1 000/2 000/3 000 to 10 000; the collection's 1 000 and 3 000 from 10 000; the discount;
    // the short sale (800 of 1 000) ends at 7 000, the payment starts again from the ledger's 7 200.
    EXPECT_EQ(balances, (QStringList{n(5000), n(7000), n(10000), n(9000), n(6000), n(5700), n(5500), n(7000), n(7300)}));
    // The sale of 7 March has no row here, yet its 700 counts: 5 500 + 700 = 6 200 is where the
    // line of 8 March starts, and 800 more give the 7 000 above.
    EXPECT_EQ(dates, (QStringList{s("2024-03-02"), s("2024-03-02"), s("2024-03-02"), s("2024-03-05"), s("2024-03-05"),
                                  s("2024-03-06"), s("2024-03-06"), s("2024-03-08"), s("2024-03-09")}))
        << "no row for a deal without detail rows nor for a kind outside A–H";
    EXPECT_EQ(x.row(9, u'F'), (QStringList{s("2024-03-05"), s("수금"), N, N, s("001"), s("현금")}));
}

// A sale's total goes under 거래액, a collection's or a discount's under 결제액. The other of the two
// columns gets an empty text, not a zero.
TEST_F(Exports, CustomerSummaryWritesOneRowPerDealWithTheTotalUnderItsKindsColumn)
{
    const ReadSheet x = writeCustomer(LedgerExportKind::Summary, customerBook());
    EXPECT_EQ(x.row(5, u'H'), texts({"거래일자", "구분", "적요", "거래액", "결제액", "잔액", "메모"}) << N);
    EXPECT_EQ(x.row(6, u'G'), (QStringList{s("2024-03-02"), s("매출"), s("적요 2024-03-02"), n(6000), E, n(10000), s("첫 거래")}));
    EXPECT_EQ(x.row(7, u'G'), (QStringList{s("2024-03-05"), s("수금"), s("적요 2024-03-05"), E, n(4000), n(6000), E}));
    EXPECT_EQ(x.row(8, u'G'), (QStringList{s("2024-03-06"), s("수할"), s("적요 2024-03-06"), E, n(500), n(5500), E}));
    // Seven deals from row 6 put the one of 10 March on row 12. Its balance is still written,
    // unchanged at 7 300.
    EXPECT_EQ(x.row(12, u'G'), (QStringList{s("2024-03-10"), E, s("적요 2024-03-10"), N, N, n(7300), E}))
        << "a kind outside A–H: neither amount written";
    EXPECT_EQ(x.lastRow(), 12);
}

// With no deal to write the export must still produce a readable workbook, with row 5, the
// captions, as its last row.
TEST_F(Exports, AnEmptyCustomerLedgerStillGetsItsTitleAndHeaders)
{
    const int cu = customer(QStringLiteral("C9"), QStringLiteral("빈상사"), 0);
    const ReadSheet x = writeCustomer(LedgerExportKind::Detail, cu);
    EXPECT_EQ(x.at("A2"), s("거래장"));
    EXPECT_EQ(x.at("Q5"), s("메모"));
    EXPECT_EQ(x.lastRow(), 5);
}

// The period sheet names the customer and the employee on each deal, so the product columns start
// at G rather than C. It has no customer line, which moves the captions up to row 4.
TEST_F(Exports, PeriodDetailTakesADiscountsAmountFromItsDiscountColumnAndShiftsTheDetailColumns)
{
    const auto book = periodBook();
    // Four headers are in the database. The fourth belongs to the other employee and is not
    // loaded.
    ASSERT_EQ(book->model.recordCount(), 3);
    const ReadSheet x = writePeriod(LedgerExportKind::Detail, book->model);
    EXPECT_EQ(x.at("A2"), s("기간별 거래장"));
    EXPECT_EQ(x.at("A3"), s("조회일 : 2024-03-01 부터 2024-03-31"));
    EXPECT_EQ(x.at("A4"), s("거래일자"));
    EXPECT_EQ(x.row(4, u'U'), texts({"거래일자", "구분", "코드", "거래처명", "코드", "사원명", "코드", "분류명", "코드",
                                     "품명", "규격", "단위", "수량", "단가", "금액", "세액", "합계", "거래액", "결제액",
                                     "메모"}) << N);
    // Unlike the customer sheet, the unused amount column holds the number 0 here, while the
    // missing group still gives empty texts.
    EXPECT_EQ(x.row(5, u'T'), (QStringList{s("2024-03-02"), s("매출"), s("007"), s("가나상사"), s("E01"), s("김사원"),
                                            E, E, s("P1"), s("사이다"), E, E, n(1), n(1000), n(909), n(91), n(1000),
                                            n(3000), n(0), s("메모1")}));
    // The second line writes the product columns alone. The columns for customer, employee, deal
    // amounts and memo have no cell.
    EXPECT_EQ(x.row(6, u'T'), (QStringList{N, N, N, N, N, N, E, E, s("P1"), s("사이다"), E, E, n(2), n(1000), n(1818),
                                            n(182), n(2000), N, N, N}));
    // The discount deal of 7 000: under 결제액 as under 합계, not the list's 결제액 of 0.
    EXPECT_EQ(x.row(7, u'T'), (QStringList{s("2024-03-03"), s("수할"), s("007"), s("가나상사"), s("E01"), s("김사원"),
                                            N, N, N, s("장려금"), N, N, N, N, N, N, n(7000), n(0), n(7000), E}));
    EXPECT_EQ(x.row(8, u'T'), (QStringList{s("2024-03-04"), s("수금"), s("C2"), s("다라상회"), s("E01"), s("김사원"),
                                            N, N, s("001"), s("현금"), N, N, N, N, N, N, n(5000), n(0), n(5000), E}));
    // Four rows of title and captions, then two lines, one discount row and one money row end at
    // row 8.
    EXPECT_EQ(x.lastRow(), 8) << "the other employee's sale is not in the list, nor its line in the sheet";
}

// This sheet repeats the deal's columns and memo on each row, so a row can be read or filtered
// without the one above it. It has no deal amounts, which puts the memo in R.
TEST_F(Exports, PeriodLinesWriteEveryCodeAndEveryDateAsText)
{
    const auto book = periodBook();
    const ReadSheet x = writePeriod(LedgerExportKind::Lines, book->model);
    EXPECT_EQ(x.row(4, u'S'), texts({"거래일자", "구분", "코드", "거래처명", "코드", "사원명", "코드", "분류명", "코드",
                                     "품명", "규격", "단위", "수량", "단가", "금액", "세액", "합계", "메모"}) << N);
    EXPECT_EQ(x.row(5, u'R'), (QStringList{s("2024-03-02"), s("매출"), s("007"), s("가나상사"), s("E01"), s("김사원"),
                                            E, E, s("P1"), s("사이다"), E, E, n(1), n(1000), n(909), n(91), n(1000),
                                            s("메모1")}));
    EXPECT_EQ(x.row(6, u'F'), (QStringList{s("2024-03-02"), s("매출"), s("007"), s("가나상사"), s("E01"), s("김사원")}))
        << "every row repeats its deal";
    EXPECT_EQ(x.at("R6"), s("메모1"));
    // The discount row's date as the others', text; the money book 001 as text, not the number 1.
    EXPECT_EQ(x.row(7, u'R'), (QStringList{s("2024-03-03"), s("수할"), s("007"), s("가나상사"), s("E01"), s("김사원"),
                                            N, N, N, s("장려금"), N, N, N, N, N, N, n(7000), E}));
    EXPECT_EQ(x.row(8, u'R'), (QStringList{s("2024-03-04"), s("수금"), s("C2"), s("다라상회"), s("E01"), s("김사원"),
                                            N, N, s("001"), s("현금"), N, N, N, N, N, N, n(5000), E}));
    // The same four detail rows as in the detail sheet, below the same four rows of title and
    // captions.
    EXPECT_EQ(x.lastRow(), 8);
}

// The export reads the model's records and not the view's order, so sorting the list by customer
// must leave the rows in the order they were loaded.
TEST_F(Exports, PeriodSummaryIsOneBlockOfTheListsRecordsInLoadOrder)
{
    const auto book = periodBook();
    // A sort on the screen does not change the order the list was loaded in.
    book->view.sort(grid::GridViewModel::viewColumn(book->model.columnIndex(QStringLiteral("nick"))), Qt::DescendingOrder);
    const ReadSheet x = writePeriod(LedgerExportKind::Summary, book->model);
    // The title here is the plain 거래장, not the 기간별 거래장 of the detail sheet.
    EXPECT_EQ(x.at("A2"), s("거래장"));
    EXPECT_EQ(x.row(4, u'K'), texts({"거래일자", "구분", "코드", "거래처명", "코드", "사원명", "적요", "거래액", "결제액",
                                     "메모"}) << N);
    EXPECT_EQ(x.row(5, u'J'), (QStringList{s("2024-03-02"), s("매출"), s("007"), s("가나상사"), s("E01"), s("김사원"),
                                            s("적요 2024-03-02"), n(3000), n(0), s("메모1")}));
    EXPECT_EQ(x.row(6, u'J'), (QStringList{s("2024-03-03"), s("수할"), s("007"), s("가나상사"), s("E01"), s("김사원"),
                                            s("적요 2024-03-03"), n(0), n(7000), E}))
        << "the discount's 7 000 under 결제액";
    EXPECT_EQ(x.at("I7"), n(5000));
    EXPECT_EQ(x.lastRow(), 7);
}

// The smallest block that can hold data: four rows of title and captions and one record. It guards
// the block's edges, which a longer list would not show so clearly.
TEST_F(Exports, APeriodSummaryOfOneRecordFillsTheBlockA1ToJ5)
{
    const auto book = periodBook(QDate(2024, 3, 3), QDate(2024, 3, 3));
    ASSERT_EQ(book->model.recordCount(), 1);
    const ReadSheet x = writePeriod(LedgerExportKind::Summary, book->model);
    EXPECT_EQ(x.lastRow(), 5);
    EXPECT_EQ(x.lastColumn(), 10);
    // The empty memo is written as an empty text, so the last cell of the block exists.
    EXPECT_EQ(x.at("J5"), E);
    EXPECT_EQ(x.at("I5"), n(7000));
    // Cells inside the block that have no content must be absent, not written as empty texts.
    for (const char *unwritten : {"A1", "J1", "B2", "J3"})
        EXPECT_EQ(x.at(QLatin1String(unwritten)), N) << unwritten;
}

// Calls readDealDetails directly, without a workbook, to show which rows it returns for a chosen
// set of deals and how it assigns them.
TEST_F(Exports, DetailRowsOfManyDealsComeInTwoStatementsInLineOrderAndOnlyForTheDealsAsked)
{
    const int cu = customerBook();
    const CustomerLedger ledger = readCustomerLedger(db(), cu, QDate(2024, 3, 1));
    std::vector<DealRef> deals;
    // Takes over the ledger's deals except the collection, so that the rows of a deal left out can
    // be shown to be missing.
    for (int i = 0; i < ledger.size(); ++i) {
        const LedgerBalanceRow r = ledger.row(i);
        if (r.kind != QLatin1String("E"))
            deals.push_back({r.no, r.kind, r.date});
    }
    // Three lines of the first sale, two discount rows, one line of 8 March, one money row and the
    // line of April make 8. The period plays no part here: a deal listed in `deals` gets its rows.
    const DealDetails d = readDealDetails(db(), deals, cu);
    // Every line and row but the collection's two (not asked for).
    EXPECT_EQ(d.rowCount(), 3 + 2 + 1 + 1 + 1);
    // The last row of the ledger is the oldest deal, the sale of 2 March, and the one before it is
    // the collection. The ledger therefore runs from the newest deal to the oldest.
    const LedgerBalanceRow sale = ledger.row(ledger.size() - 1);
    ASSERT_EQ(d.of(sale.no).size(), 3u);
    EXPECT_EQ(d.of(sale.no)[0].total, 1000);
    EXPECT_EQ(d.of(sale.no)[2].total, 3000);
    const LedgerBalanceRow collection = ledger.row(ledger.size() - 2);
    EXPECT_TRUE(d.of(collection.no).empty());
    // A goods header asked for as a money deal gets no rows of the other class.
    const DealDetails wrong = readDealDetails(db(), {{sale.no, QStringLiteral("E"), sale.date}}, cu);
    // The kind passed in decides whether goods lines or money rows are looked up. Asked for as
    // "E", the sale's three lines are not found.
    EXPECT_EQ(wrong.rowCount(), 0);
}

// ---------------------------------------------------------------- through the ledgers' buttons

// Answers the save dialogs the code under test opens, in turn: with a path, or cancels for an
// empty one. Records the file name each one proposed.
class SaveAnswerer {
public:
    // An instance must be alive while the export is triggered. The dialog blocks the test in its
    // own event loop, and the timer firing inside that loop is what answers it.
    explicit SaveAnswerer(QStringList answers) : answers_(std::move(answers))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    // One entry for each dialog answered, cancelled ones included. An empty list means that no
    // dialog came up.
    QStringList proposed;

private:
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            // Hidden file dialogs are passed over: the main window keeps its SaveDialog1 between
            // exports, and a closed one must not use up an answer.
            if (!dialog || !dialog->isVisible())
                continue;
            // Recorded before answering, because the number of names so far also picks the answer:
            // the first dialog makes the size 1 and takes answer 0.
            proposed << QFileInfo(dialog->selectedFiles().value(0)).fileName();
            const QString answer = answers_.value(int(proposed.size()) - 1);
            // value() gives an empty string past the end of the list, so a dialog nobody expected
            // is cancelled and does not hang the test.
            if (answer.isEmpty()) {
                dialog->reject();
            } else {
                // The name box keeps what it shows while it has the focus: typed over, as a user does.
                dialog->setDirectory(QFileInfo(answer).absolutePath());
                // This is the name box of Qt's own dialog. It is there because ExportWindows
                // switches the native dialog off.
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                ASSERT_TRUE(name);
                name->setText(QFileInfo(answer).fileName());
                // QFileDialog makes accept() protected, while it is public in QDialog. The cast
                // makes the call possible, and since accept() is virtual the file dialog's own
                // version still runs.
                static_cast<QDialog *>(dialog)->accept(); // the file dialog checks the name itself
            }
        }
    }
    QStringList answers_;
    QTimer timer_;
};

// Asked after a successful save. The tests answer No, so no other program is started, and they use
// the question as the sign that the save went through.
const QString kOpenQuestion = QStringLiteral("지금 저장한 엑셀파일을 열어보시겠습니까?");

// Adds the main window and the two ledger windows, so that exports run from the buttons and menu
// actions with their checks and dialogs.
class ExportWindows : public Exports {
protected:
    ExportWindows()
    {
        // An EXPECT because googletest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(folder->ensure());
        db::execWrite(db(), QStringLiteral("update myinfo set ki_viewdate = '이번달', ki_orderby = '코드순', "
                                           "ki_cu_where = '거래처', ki_sosu_su = '0', ki_sosu_dan = '0'"));
        // The settings row has to be updated before this call, and the employee inserted before
        // EmployeeSetting, for the windows built later to work with those values.
        dm.InfoSetting();
        employee(QStringLiteral("boss"), QStringLiteral("김사장"));
        dm.EmployeeSetting(QStringLiteral("boss"));
        main = std::make_unique<app::Tmain_f>(dm, *folder);
        // SaveAnswerer looks for the dialog among the application's own widgets, and a native
        // dialog would not be found there.
        main->SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    }
    ~ExportWindows() override
    {
        // The ledger windows go first and the main window after them. All three were given the
        // database module and the folder, which belong to the base class and are destroyed later.
        period.reset();
        ledger.reset();
        main.reset();
    }
    void refuseExports()
    {
        // The employee has to be set again after the update for the change to take effect.
        db::execWrite(db(), QStringLiteral("update damdang set da_deal_p = 'N' where da_code = 'boss'"));
        dm.EmployeeSetting(QStringLiteral("boss"));
    }
    QString path(const char *name) { return home.filePath(QString::fromUtf8(name)); }

    std::unique_ptr<app::Tmain_f> main;
    std::unique_ptr<TDealManagement_f> ledger;
    std::unique_ptr<app::TPeriodManagement_f> period;
};

// The blocks share one window and run in order: empty period, cancelled save, the successful
// exports, a failed save, and last the refusal, since the permission is not given back.
TEST_F(ExportWindows, TheLedgerByPeriodExportsFromItsButtonsAndSaysWhyWhenItCannot)
{
    // Called for the rows it inserts. The returned book is dropped because the window loads its
    // own list.
    periodBook();
    period = std::make_unique<app::TPeriodManagement_f>(dm, *folder);
    // With the view period set to 이번달, a day in February opens the window on a month without
    // deals.
    period->setToday(QDate(2024, 2, 1));
    period->show();
    QApplication::processEvents();
    app::TPeriodManagement_f &w = *period;
    for (const char *a : {"ac_excel_screen", "ac_excel_all", "ac_excel_sumup", "ac_exce_product"})
        EXPECT_TRUE(w.action(QLatin1String(a))->isEnabled()) << a;
    EXPECT_TRUE(w.btn_excel->isEnabled());

    {
        // February is empty: the window's two lines, joined by a carriage return.
        test::BoxAnswerer boxes;
        // The click lands 8 pixels from the left edge of the button. There it starts the detail
        // export, as the proposed file name below shows.
        QTest::mouseClick(w.btn_excel, Qt::LeftButton, {}, QPoint(8, w.btn_excel->height() / 2));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("엑셀로 내보내기 가능한 데이터가 없습니다.\r"
                                                            "거래기간을 새로 설정하여 조회한 다음 엑셀로 내보내기하세요.")});
    }
    w.startdate->setDate(QDate(2024, 3, 1));
    w.enddate->setDate(QDate(2024, 3, 31));
    QTest::mouseClick(w.btn_view, Qt::LeftButton);
    // Four and not three: the window lists the deals of both employees, unlike periodBook, which
    // loads those of one.
    ASSERT_EQ(w.ViGrid1TV1->recordCount(), 4);
    {
        // Cancelled: no file, no question.
        test::BoxAnswerer boxes(QMessageBox::No);
        SaveAnswerer saves({QString()});
        QTest::mouseClick(w.btn_excel, Qt::LeftButton, {}, QPoint(8, w.btn_excel->height() / 2));
        // The name is proposed before the cancel, so it is recorded even though nothing is saved.
        EXPECT_EQ(saves.proposed, QStringList{QStringLiteral("기간별 거래장 상세.xlsx")});
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
        // Nothing has been saved in this folder so far, so any workbook here would come from the
        // cancelled export.
        EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*.xlsx")}).isEmpty());
    }
    {
        test::BoxAnswerer boxes(QMessageBox::No);
        SaveAnswerer saves({path("상세.xlsx")});
        QTest::mouseClick(w.btn_excel, Qt::LeftButton, {}, QPoint(8, w.btn_excel->height() / 2));
        EXPECT_EQ(boxes.texts(), QStringList{kOpenQuestion});
        const ReadSheet x = readBack(path("상세.xlsx"));
        EXPECT_EQ(x.at("A2"), s("기간별 거래장"));
        // The sale's two lines take rows 5 and 6, so the discount is on row 7. The collection
        // follows on row 8 and the other employee's sale on row 9.
        EXPECT_EQ(x.at("S7"), n(7000)) << "the discount deal";
        EXPECT_EQ(x.at("C9"), s("C2")) << "every record the list loaded";
    }
    {
        test::BoxAnswerer boxes(QMessageBox::No);
        SaveAnswerer saves({path("적요.xlsx"), path("거래.xlsx")});
        // The two exports run one after the other and take the two answers in that order.
        w.action(QStringLiteral("ac_excel_sumup"))->trigger();
        w.action(QStringLiteral("ac_exce_product"))->trigger();
        EXPECT_EQ(saves.proposed, (QStringList{QStringLiteral("기간별 거래장 적요.xlsx"), QStringLiteral("기간별 거래장 거래.xlsx")}));
        EXPECT_EQ(readBack(path("적요.xlsx")).at("I6"), n(7000));
        EXPECT_EQ(readBack(path("거래.xlsx")).at("I8"), s("001"));
        EXPECT_EQ(boxes.texts(), (QStringList{kOpenQuestion, kOpenQuestion}));
    }
    {
        // The grid as shown, through the grid's own export.
        test::BoxAnswerer boxes(QMessageBox::No);
        SaveAnswerer saves({path("화면.xlsx")});
        w.action(QStringLiteral("ac_excel_screen"))->trigger();
        EXPECT_EQ(saves.proposed, QStringList{QStringLiteral("기간별 거래장 화면.xlsx")});
        EXPECT_TRUE(QFile::exists(path("화면.xlsx")));
        EXPECT_EQ(boxes.texts(), QStringList{kOpenQuestion});
    }
    {
        // A file that cannot be written (its folder is a file): named in the message, nothing offered.
        QFile blocker(path("blocker"));
        // An ordinary file now stands where the target path needs a folder, so the workbook cannot
        // be created there.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString target = path("blocker/거래.xlsx");
        test::BoxAnswerer boxes(QMessageBox::No);
        SaveAnswerer saves({target});
        w.action(QStringLiteral("ac_exce_product"))->trigger();
        // Fatal, because the next check reads the first message. The count also shows that the
        // offer to open the file was not made.
        ASSERT_EQ(boxes.texts().size(), 1);
        // Compares the beginning alone, so the wording of the reason after the path is left open.
        EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("엑셀 파일을 저장하지 못했습니다: ") + target))
            << boxes.texts().first().toStdString();
    }
    {
        refuseExports();
        test::BoxAnswerer boxes;
        SaveAnswerer saves({path("no.xlsx")});
        // Both the written sheets and the grid's own export must be refused. The list of proposed
        // names stays empty, which shows that the permission is checked before the save dialog
        // opens.
        w.action(QStringLiteral("ac_excel_sumup"))->trigger();
        w.action(QStringLiteral("ac_excel_screen"))->trigger();
        EXPECT_EQ(boxes.texts(), (QStringList{app::kPermissionRefused, app::kPermissionRefused}));
        EXPECT_TRUE(saves.proposed.isEmpty());
    }
}

// Goes through the three states the window can be in: no customer chosen, a customer without
// deals, and one with deals.
TEST_F(ExportWindows, TheLedgerByCustomerWantsACustomerAndExportsTheChosenOnesLedger)
{
    const int cu = customerBook();
    const int empty = customer(QStringLiteral("C9"), QStringLiteral("빈상사"), 0);
    // A day in the middle of March makes 이번달 cover the deals of customerBook and leave out the
    // sale of April.
    ledger = std::make_unique<TDealManagement_f>(dm, *folder, QDate(2024, 3, 15));
    ledger->show();
    QApplication::processEvents();
    TDealManagement_f &w = *ledger;
    auto *button = w.findChild<QToolButton *>(QStringLiteral("btn_excel"));
    ASSERT_TRUE(button);
    // Chooses a customer as a user would, by clicking its row, so the window's own handling sets
    // cu_no and loads the ledger.
    const auto choose = [&w](int customer) {
        const int record = w.cuGrid1->model().findRecord(QStringLiteral("cuno"), customer);
        ASSERT_GE(record, 0);
        QTreeView *v = w.cuGrid1->view();
        // The record's number is not its place on the screen, so the view model translates it into
        // an index of the sorted view.
        const QModelIndex i = w.cuGrid1->viewModel().indexOfRecord(
            record, grid::GridViewModel::viewColumn(w.cuGrid1->columnIndex(QStringLiteral("nick"))));
        // The row has to be scrolled into view first, since the click goes to the centre of its
        // visible rectangle in the viewport.
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    };
    {
        test::BoxAnswerer boxes;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        // The grid's own export needs a chosen customer too and gives the same message as the
        // button.
        w.findChild<QAction *>(QStringLiteral("ac_excel_screen"))->trigger();
        EXPECT_EQ(boxes.texts(), (QStringList{kExportNeedsCustomer, kExportNeedsCustomer}));
    }
    choose(empty);
    // Confirms that the click reached the intended row, otherwise the message below could stem
    // from another state.
    ASSERT_EQ(w.cu_no, empty);
    {
        test::BoxAnswerer boxes;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        // This message also suggests another customer, while the one of the ledger by period
        // mentions the period alone.
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("엑셀로 내보내기 가능한 데이터가 없습니다.\r"
                                                            "거래처나 거래기간을 새로 설정하여 조회한 다음 엑셀로 내보내기하세요.")});
    }
    choose(cu);
    // Seven of the eight headers: the grid leaves out the sale of April, which lies after the
    // period.
    ASSERT_EQ(w.MaeGrid1->recordCount(), 7);
    {
        test::BoxAnswerer boxes(QMessageBox::No);
        SaveAnswerer saves({path("상세.xlsx"), path("거래.xlsx"), path("적요.xlsx")});
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        w.findChild<QAction *>(QStringLiteral("ac_excel_product"))->trigger();
        w.findChild<QAction *>(QStringLiteral("ac_excel_sumup"))->trigger();
        // The proposed names start with 거래처별 거래장, those of the other ledger with 기간별 거래장, so the
        // files of the two can be told apart.
        EXPECT_EQ(saves.proposed, (QStringList{QStringLiteral("거래처별 거래장 상세.xlsx"),
                                               QStringLiteral("거래처별 거래장 거래.xlsx"),
                                               QStringLiteral("거래처별 거래장 적요.xlsx")}));
        EXPECT_EQ(boxes.texts(), (QStringList{kOpenQuestion, kOpenQuestion, kOpenQuestion}));
        const ReadSheet detail = readBack(path("상세.xlsx"));
        EXPECT_EQ(detail.at("A4"), s("거래처 : C1 가나상사"));
        EXPECT_EQ(detail.at("E6"), s("00123"));
        // N8 is the balance after the third line of the first sale and F6 the balance of the same
        // deal in the summary. Both are 10 000.
        EXPECT_EQ(readBack(path("거래.xlsx")).at("N8"), n(10000));
        EXPECT_EQ(readBack(path("적요.xlsx")).at("F6"), n(10000));
    }
}

} // namespace
