// What the period reports show over May 2024 and the faults they mend: the return and discount
// lists and their import layouts, the day, customer, title and twelve-month totals, 업무집계.
#include "periodfixture.h"

#include "app/libmain.h"
#include "reports/summaries/monthparam.h"
#include "reports/summaries/monthtotals.h"
#include "reports/summaries/returnlists.h"
#include "reports/summaries/totals.h"
#include "stock/discountimport.h"
#include "platform/report/pages.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>

using namespace kovantu;
using namespace kovantu::test;
using namespace kovantu::reports;

namespace {

// Runs the external pdftotext over the file and returns the page text, which lets the print tests
// search what a reader would see. The closing "-" sends the text to standard output, so no second
// file arises. On failure it records a test failure and returns an empty string; the caller keeps
// running, so a check that some text is absent would still pass then.
QString pdfText(const QString &path)
{
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                             path, QStringLiteral("-")});
    // waitForFinished gives false after 30 seconds and also when the program could not be started.
    // It has to come first, since the exit code means nothing until the process has ended.
    if (!run.waitForFinished(30000) || run.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed (poppler-utils)";
        return {};
    }
    // U+0001 in the extracted text becomes a blank, so that phrases searched with ordinary blanks,
    // such as "기간 : 2024-05-01", still match.
    return QString::fromUtf8(run.readAllStandardOutput()).replace(QChar(1), QLatin1Char(' '));
}

// The twelve months run from the start month, so the end is the start plus eleven: 2024-03 ends at
// 2025-02. January is the one start month whose end stays in the same year.
TEST(MonthParam, RollsOverAtDecember)
{
    struct Case {
        int year, month;
        const char *first, *second, *last;
        int endYear, endMonth;
    };
    // Three places for the change of year: none at all from January, somewhere inside the run from
    // March, and directly after the first entry from December, where months[1] is already 2025-01.
    for (const Case &c : {Case{2024, 1, "2024-01", "2024-02", "2024-12", 2024, 12},
                          Case{2024, 3, "2024-03", "2024-04", "2025-02", 2025, 2},
                          Case{2024, 12, "2024-12", "2025-01", "2025-11", 2025, 11}}) {
        SCOPED_TRACE(c.month);
        const MonthParam p = monthParam(c.year, c.month);
        // Fatal on purpose, because the checks below index up to months[11].
        ASSERT_EQ(p.months.size(), 12);
        EXPECT_EQ(p.months[0], QLatin1String(c.first));
        EXPECT_EQ(p.months[1], QLatin1String(c.second));
        EXPECT_EQ(p.months[11], QLatin1String(c.last));
        EXPECT_EQ(p.endYear, c.endYear);
        EXPECT_EQ(p.endMonth, c.endMonth);
    }
    // The bound names are numbered with two digits from m01 to m12 and keep the order of the
    // months, so m12 holds the end month, eleven after 2024-12.
    const db::Params bound = monthParams(monthParam(2024, 12));
    ASSERT_EQ(bound.size(), 12u);
    EXPECT_EQ(bound.front().first, QStringLiteral("m01"));
    EXPECT_EQ(bound.back().first, QStringLiteral("m12"));
    EXPECT_EQ(bound.back().second.toString(), QStringLiteral("2025-11"));
}

// Adds nothing to PeriodFixture; it gives these tests a suite name of their own over the shared
// May 2024 data.
class PeriodTotals : public PeriodFixture {};

// Returns are stored as negative lines and shown with their sign. The three incoming ones come to
// -5,000 net and -300 tax, hence -5,300 in the sum column, while the outgoing list holds a single
// line of -1,500 and shares none of them.
TEST_F(PeriodTotals, ReturnListsShowTheStoredNegativeLinesOfTheirKind)
{
    auto in = open<TReportCommon10_f>();
    may(*in);
    EXPECT_EQ(column(*in, "cxGrid1TV1PUMMYUNG"), (QStringList{u("볼펜"), u("공책"), u("볼펜")}));
    EXPECT_EQ(footer(*in, "cxGrid1TV1PUMMYUNG"), QStringLiteral("Count=3"));
    EXPECT_EQ(footer(*in, "cxGrid1TV1SU"), QStringLiteral("-4"));
    EXPECT_EQ(footer(*in, "cxGrid1TV1GUM"), QStringLiteral("-5,000"));
    EXPECT_EQ(footer(*in, "cxGrid1TV1VAT"), QStringLiteral("-300"));
    EXPECT_EQ(footer(*in, "cxGrid1TV1SUM"), QStringLiteral("-5,300"));
    // The group column joins code and name with a blank, so a product without a group shows that
    // blank alone and not an empty string. The name column is the one tested for grey.
    EXPECT_EQ(column(*in, "cxGrid1TV1productgroup"), (QStringList{u("10 필기구"), u(" "), u("10 필기구")}));
    EXPECT_TRUE(grey(*in, 1, "cxGrid1TV1pbname")) << "a product without a group";
    const grid::GridModel &m = in->cxGrid1TV1->model();
    EXPECT_EQ(m.column(m.columnIndex(QStringLiteral("cxGrid1TV1yearmonth"))).caption, u("년 월"));

    auto out = open<TReportCommon11_f>();
    may(*out);
    EXPECT_EQ(column(*out, "cxGrid1TV1SUM"), QStringList{QStringLiteral("-1,500")});
    EXPECT_EQ(column(*out, "cxGrid1TV1CUNICK"), QStringList{u("다라유통")});

    // Group sums by 분류명 in 반품 출고 내역 only.
    const auto summed = [](const TReportFrame_f &w) {
        // Regroups the window it is given and looks for a minus sign in the summaries of the group
        // rows. That is enough to recognise a sum here, because the amounts in both lists are
        // negative.
        w.cxGrid1TV1->setGrouping({QStringLiteral("cxGrid1TV1pbname")});
        bool any = false;
        for (const grid::DisplayedRow &r : w.cxGrid1TV1->displayedRows())
            any |= r.kind == grid::RowKind::Group && !r.summaries.filter(QStringLiteral("-")).isEmpty();
        return any;
    };
    EXPECT_FALSE(summed(*in));
    EXPECT_TRUE(summed(*out));
}

// The grid order must not leak into the workbook: rows of one deal have to stay adjacent there,
// since the memo is written on the first of them and the following rows leave it blank.
TEST_F(PeriodTotals, ReturnExportWritesEachDealsRowsTogetherWhateverTheGridOrder)
{
    auto in = open<TReportCommon10_f>();
    may(*in);
    // Descending by name puts 볼펜 before 공책, which places the line of the second deal between the
    // two lines of the first.
    in->cxGrid1TV1->setSort({{QStringLiteral("cxGrid1TV1PUMMYUNG"), Qt::DescendingOrder}});
    // The grid now lists 볼펜 05-10, 볼펜 05-15, 공책 05-10: one deal split by another.
    ASSERT_EQ(column(*in, "cxGrid1TV1DATE"), (QStringList{"2024-05-10", "2024-05-15", "2024-05-10"}));
    const QString path = desktopFile(QStringLiteral("returns.xlsx"));
    {
        // The answerer supplies the path to the save dialog and notes the name the dialog
        // proposed. It must exist before the export is triggered, as the dialog opens during that
        // call.
        ReportAnswerer answers(*main->SaveDialog1, path);
        in->ac_excel->trigger();
        EXPECT_EQ(answers.dialogName, u("반품 입고 내역.xlsx"));
    }
    const std::vector<QStringList> rows = sheetRowsOf(path, 18);
    // Three lines plus the row above them. The fatal check protects the indexing of rows[1] to
    // rows[3].
    ASSERT_EQ(rows.size(), 4u);
    const QString first = QString::number(returnIn), second = QString::number(returnIn2);
    EXPECT_EQ(rows[1], (QStringList{first, "2024-05-10", u("반입"), "000123", u("가나상사"), "02", u("이사원"), "P001",
                                    u("볼펜"), "", "", "-2", "1000", "-2000", "-200", "-2200", u("별도"), u("파손 반품")}));
    // Both lines of the first deal come before the second deal, although the grid showed them
    // apart.
    EXPECT_EQ(rows[2][0], first);
    EXPECT_EQ(rows[2][8], u("공책"));
    EXPECT_EQ(rows[2][17], QString()) << "the memo once per deal";
    EXPECT_EQ(rows[3][0], second);
    EXPECT_EQ(rows[3][8], u("볼펜"));
    const auto sheet = readSheet(path);
    // Cell types matter beside the values: as a number, 000123 would lose its leading zeros. D is
    // the fourth column, the customer code, and L the twelfth, the quantity, both on the first
    // line below the headings.
    EXPECT_TRUE(sheet.at(QStringLiteral("D2")).text) << "000123 as a text cell";
    EXPECT_FALSE(sheet.at(QStringLiteral("L2")).text) << "the quantity as a number";
}

// Collection discounts (G) and payment discounts (H) have a list each. The fixture brings one of
// either, 300 and 500; the extra G row of 70 carries kind 7, which has no name, and must still be
// listed, grouped and exported.
TEST_F(PeriodTotals, DiscountListsNameTheKindsAsTheDealEntryAndExportTheDiscountLayout)
{
    // A kind outside 1 to 3: empty 종류, one empty group, an empty export cell.
    discount(QStringLiteral("2024-05-21"), c2, e1, "G", 70, "7");
    auto collection = open<TReportCommon12_f>();
    may(*collection);
    EXPECT_EQ(column(*collection, "cxGrid1TV1jong"), (QStringList{u("장려금"), QString()}));
    EXPECT_EQ(column(*collection, "cxGrid1TV1SUM"), (QStringList{QStringLiteral("300"), QStringLiteral("70")}));
    // Grouping by kind gives two groups, one named 장려금 and one for the row whose kind is empty. A
    // row with an unknown kind is therefore not dropped from the subtotals.
    collection->subtotalAction(QStringLiteral("ac_GroupJong"))->trigger();
    QStringList groups;
    for (const grid::DisplayedRow &r : collection->cxGrid1TV1->displayedRows())
        if (r.kind == grid::RowKind::Group)
            groups << r.groupText;
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.filter(u("장려금")).size(), 1);

    const QString path = desktopFile(QStringLiteral("discounts.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, path);
        collection->btn_excel->click(); // the face runs 가져오기용
        EXPECT_EQ(answers.dialogsShown, 1);
    }
    const std::vector<QStringList> rows = sheetRowsOf(path, 10);
    ASSERT_EQ(rows.size(), 3u);
    // The heading row must equal the list the import itself uses, otherwise the exported workbook
    // would not be in the layout that the import names.
    EXPECT_EQ(rows[0], discountImportHeaders());
    // Column 7 is the kind. Both values are looked for without regard to which row carries which,
    // so this check does not depend on the export order.
    const QStringList kinds{rows[1][7], rows[2][7]};
    EXPECT_TRUE(kinds.contains(u("장려금")));
    EXPECT_TRUE(kinds.contains(QString()));
    EXPECT_EQ(rows[1][2], u("수할"));
    EXPECT_EQ(rows[1][9], u("할인 메모"));
    const auto sheet = readSheet(path);
    EXPECT_FALSE(sheet.at(QStringLiteral("I2")).text) << "할인액 as a number";

    // The payment list shows the H row of 500 alone; neither G row appears. In the export, column
    // 2 tells the two sides apart: 지할 here, 수할 in the collection workbook.
    auto payment = open<TReportCommon13_f>();
    may(*payment);
    EXPECT_EQ(column(*payment, "cxGrid1TV1jong"), QStringList{u("지원금")});
    EXPECT_EQ(column(*payment, "cxGrid1TV1SUM"), QStringList{QStringLiteral("500")});
    const QString paid = desktopFile(QStringLiteral("paid.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, paid);
        payment->ac_excel->trigger();
    }
    const std::vector<QStringList> paidRows = sheetRowsOf(paid, 10);
    ASSERT_EQ(paidRows.size(), 2u);
    EXPECT_EQ(paidRows[1][2], u("지할"));
    EXPECT_EQ(paidRows[1][7], u("지원금"));
    EXPECT_EQ(paidRows[1][8], QStringLiteral("500"));
}

// Every kind exported by the lists imports back under its own code, and the lists, the deal
// entry's table and the import name each stored code alike.
TEST_F(PeriodTotals, ExportedDiscountsImportBackWithTheirKinds)
{
    // With the fixture's G2 of 300 and H3 of 500 these make five rows covering the three kinds on
    // the collection side and two on the payment side. The amounts all differ, so a kind that
    // landed on the wrong row would show.
    discount(QStringLiteral("2024-05-22"), c1, e2, "G", 40, "1");
    discount(QStringLiteral("2024-05-23"), c2, e1, "G", 60, "3");
    discount(QStringLiteral("2024-05-24"), c1, e2, "H", 80, "2");
    // Turns the stored discounts into one line of text, for example "G1:40 G2:300". Sorting by
    // both codes and the amount makes the result independent of the order of insertion, so the
    // states before and after the import can be compared directly.
    const auto storedKinds = [&] {
        QSqlQuery q = db::exec(db(), QStringLiteral("select su_gbcode_first, su_gbcode_last, su_won from sugum where "
                                                    "su_gbcode_first in ('G', 'H') order by 1, 2, 3"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + q.value(1).toString() + QLatin1Char(':') + QString::number(q.value(2).toDouble());
        return out.join(QLatin1Char(' '));
    };
    ASSERT_EQ(storedKinds(), QStringLiteral("G1:40 G2:300 G3:60 H2:80 H3:500"));

    // Held through the common base class so that both lists go through the same loop; the column
    // names used there exist in either window.
    std::vector<std::unique_ptr<TReportFrame_f>> lists;
    lists.push_back(open<TReportCommon12_f>());
    lists.push_back(open<TReportCommon13_f>());
    QStringList files;
    for (auto &w : lists) {
        may(*w);
        const grid::GridModel &m = w->cxGrid1TV1->model();
        for (int r = 0; r < m.rowCount(); ++r) {
            // Fetches the stored code by the row's own number and compares the shown word with the
            // one discountKindWord gives for it. The list is thus checked against the table and
            // not against a second copy of the names.
            const QString code = db::scalarText(db(), QStringLiteral("select su_gbcode_last from sugum where su_no = :n"),
                                                {{QStringLiteral("n"), w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1no"))}});
            EXPECT_EQ(w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1jong")).toString(), app::discountKindWord(code))
                << code.toStdString();
        }
        // The window title names the file, which keeps the two exports apart. If both had one
        // name, the second would replace the first and one side would be imported twice.
        files << desktopFile(w->windowTitle() + QStringLiteral(".xlsx"));
        ReportAnswerer answers(*main->SaveDialog1, files.back());
        w->ac_excel->trigger();
    }
    for (const QString &file : files) {
        // A fresh import window per workbook, so nothing read from the first file is carried into
        // the second.
        app::TDiscountImport_f import(dm, *folder);
        import.show();
        ReportAnswerer answers(*main->SaveDialog1);
        import.chooseWorkbook = [file](QWidget *) { return file; };
        import.btn_call->click();
        import.btn_import->click();
        // Lets pending events run before the message boxes are compared. Exactly two are expected,
        // in this order: list read, then import done.
        QApplication::processEvents();
        EXPECT_EQ(answers.boxes, (QStringList{app::kDiscountListRead, app::kDiscountImportDone}));
    }
    // The import adds rows and does not replace any, so each pair appears twice. A kind that
    // changed on the way would show as an uneven count, such as G1 once and G2 three times.
    EXPECT_EQ(storedKinds(), QStringLiteral("G1:40 G1:40 G2:300 G2:300 G3:60 G3:60 H2:80 H2:80 H3:500 H3:500"));
    // An empty text means no mismatch was found, so the imported rows have also been carried into
    // the present values.
    EXPECT_EQ(presentValueMismatches(db()), QString());
}

// Each kind of deal is added in a column of its own per day. The totals tie in with the other
// reports: -5,300 and -1,500 are the sums of the two return lists, 300 and 500 those of the two
// discount lists.
TEST_F(PeriodTotals, DayTotalsAddTheDaysKindByKind)
{
    auto deals = open<TReportCommon7_f>();
    may(*deals);
    EXPECT_EQ(deals->cxGrid1TV1->recordCount(), 5);
    const std::pair<const char *, const char *> sums[] = {{"cxGrid1TV1mi", "15,000"}, {"cxGrid1TV1mc", "10,600"},
                                                          {"cxGrid1TV1bi", "-5,300"}, {"cxGrid1TV1bc", "-1,500"},
                                                          {"cxGrid1TV1sg", "6,000"},  {"cxGrid1TV1jb", "10,000"},
                                                          {"cxGrid1TV1sh", "300"},    {"cxGrid1TV1jh", "500"}};
    for (const auto &[field, sum] : sums)
        EXPECT_EQ(footer(*deals, field), QLatin1String(sum)) << field;
    EXPECT_EQ(footer(*deals, "cxGrid1TV1date"), QStringLiteral("Count=5"));

    auto cash = open<TReportCommon9_f>();
    may(*cash);
    EXPECT_EQ(column(*cash, "cxGrid1TV1date"), (QStringList{"2024-05-03", "2024-05-10", "2024-05-20", "2024-05-25"}));
    // Index 1 is 2024-05-10. The day is listed although nothing moved in these four columns, and
    // each shows "0" and not an empty cell; joining the four texts gives "0000".
    EXPECT_EQ(column(*cash, "cxGrid1TV1sg")[1] + column(*cash, "cxGrid1TV1jb")[1] + column(*cash, "cxGrid1TV1si")[1] +
                  column(*cash, "cxGrid1TV1jc")[1],
              QStringLiteral("0000")) << "a day of only a discount";
    EXPECT_EQ(footer(*cash, "cxGrid1TV1si"), QStringLiteral("50,000"));
    EXPECT_EQ(footer(*cash, "cxGrid1TV1jc"), QStringLiteral("7,000"));
}

// Three lines or changes are added to the fixture first, each aimed at one way of grouping: by the
// name copied into the line, by a product number of 0, and by the group a product has now.
TEST_F(PeriodTotals, ProductTotalsPutEachKindInItsBandPerSetOfCopiesUnderThePresentGroup)
{
    // Fault guarded: the lines summed per kind before the kinds are spread over the bands.
    // An old name copy of 볼펜 makes a row of its own; a product typed by hand keeps its row
    // with no group; 공책 moved into 필기구 after its lines counts there.
    line(header("B", "2024-05-31"), {"B", "2024-05-31", c2, "000200", "다라유통", e1, "01", "김담당", p1, "P001",
                                     "볼펜(구)", "", "", 3, 100, 300, 0, 300, "E"});
    line(header("A", "2024-05-31"), {"A", "2024-05-31", c2, "000200", "다라유통", e1, "01", "김담당", 0, "Z1", "샘플",
                                     "", "", 1, 700, 700, 0, 700, "E"});
    db::execWrite(db(), QStringLiteral("update product set pr_pb_no = (select pr_pb_no from product where pr_no = :a) "
                                       "where pr_no = :b"),
                  {{QStringLiteral("a"), p1}, {QStringLiteral("b"), p2}});
    // Set before the windows open, so the rows come by product code and the order checks below
    // hold.
    setSetting("ki_orderby", u("코드순"));
    auto w = open<TReportProduct23_f>();
    may(*w);
    // One expected row, as the texts the grid displays, thousands separators included. The
    // members, the fields array and the want array must keep the same order, since they are
    // matched by position.
    struct Row {
        const char *code, *name, *pbname, *misu, *migum, *mcsu, *mcgum, *bisu, *bigum, *bcsu, *bcgum;
    };
    // Quantity and amount stand in pairs. For P001 the old name copy has its 3 and 300 in a row of
    // its own and adds nothing to the current 볼펜 row, whose purchase pair stays 0.
    const Row expected[] = {{"P001", "볼펜", "필기구", "0", "0", "6", "6,600", "-3", "-3,300", "0", "0"},
                            {"P001", "볼펜(구)", "필기구", "3", "300", "0", "0", "0", "0", "0", "0"},
                            {"P002", "공책", "필기구", "10", "15,000", "2", "4,000", "-1", "-2,000", "-1", "-1,500"},
                            {"Z1", "샘플", "", "0", "0", "1", "700", "0", "0", "0", "0"}};
    const char *fields[] = {"cxGrid1TV1code",  "cxGrid1TV1pummyung", "cxGrid1TV1pbname", "cxGrid1TV1misu",
                            "cxGrid1TV1migum", "cxGrid1TV1mcsu",     "cxGrid1TV1mcgum",  "cxGrid1TV1bisu",
                            "cxGrid1TV1bigum", "cxGrid1TV1bcsu",     "cxGrid1TV1bcgum"};
    std::vector<QStringList> columns;
    for (const char *f : fields)
        columns.push_back(column(*w, f));
    ASSERT_EQ(columns[0].size(), int(std::size(expected))) << columns[1].join(QLatin1Char(',')).toStdString();
    // By code; the two copies of P001 in either order.
    EXPECT_EQ(columns[0], (QStringList{"P001", "P001", "P002", "Z1"}));
    for (const Row &e : expected) {
        // Searches by code and name together, because P001 occurs twice and its two rows may come
        // in either order. If nothing matches, r ends at the size, which the fatal check catches
        // before the row is read.
        int r = 0;
        while (r < columns[0].size() && !(columns[0][r] == u(e.code) && columns[1][r] == u(e.name)))
            ++r;
        ASSERT_LT(r, columns[0].size()) << e.name;
        const char *want[] = {e.code, e.name, e.pbname, e.misu, e.migum, e.mcsu, e.mcgum, e.bisu, e.bigum, e.bcsu, e.bcgum};
        for (size_t c = 0; c < std::size(fields); ++c)
            EXPECT_EQ(columns[c][r], u(want[c])) << e.name << ", " << fields[c];
    }
    // The last record in display order is Z1, the highest code. grey() takes a record index and
    // not a row position, hence the detour through filteredRecords().
    const int typed = w->cxGrid1TV1->filteredRecords().back();
    EXPECT_TRUE(grey(*w, typed, "cxGrid1TV1pummyung")) << "the product typed by hand";
    EXPECT_TRUE(grey(*w, typed, "cxGrid1TV1pbname"));

    // Per group: the typed product's line alone makes the row without a group.
    auto groups = open<TReportProduct16_f>();
    // The same lines added per group: 필기구 has 6,600 + 4,000 = 10,600 in sales and 300 + 15,000 =
    // 15,300 in purchases. Had 공책 kept its old place without a group, its amounts would stand in
    // the first row beside the 700.
    may(*groups);
    EXPECT_EQ(column(*groups, "cxGrid1TV1pbname"), (QStringList{QString(), u("필기구")}));
    EXPECT_EQ(column(*groups, "cxGrid1TV1mcgum"), (QStringList{QStringLiteral("700"), QStringLiteral("10,600")}));
    EXPECT_EQ(column(*groups, "cxGrid1TV1migum"), (QStringList{QStringLiteral("0"), QStringLiteral("15,300")}));
    EXPECT_EQ(column(*groups, "cxGrid1TV1bcsu"), (QStringList{QStringLiteral("0"), QStringLiteral("-1")}));

    // The twelve months by product: the old copy keeps its own row there as well.
    auto months = open<TReportProduct13_f>();
    // The list counts from 0, so index 4 is May and the first month column holds May 2024. Its
    // values must equal the purchase amounts above, 300 and 15,000.
    months->start_month->setCurrentIndex(4);
    months->criteria.at(QStringLiteral("cmb_jong"))->setCurrentIndex(2); // 매입
    months->ac_view->trigger();
    EXPECT_EQ(column(*months, "cxGrid1TV1pummyung"), (QStringList{u("볼펜(구)"), u("공책")}));
    EXPECT_EQ(column(*months, "cxGrid1TV1cnt01"), (QStringList{"300", "15,000"}));
    EXPECT_EQ(column(*months, "cxGrid1TV1pbname"), (QStringList{u("필기구"), u("필기구")})) << "the present group";
}

// One side at a time is summed per customer and tax type, with sales and their returns in the two
// bands. The added line of 100 has type Q, so customer 000200 shows 0 in the typed columns and 100
// in the total.
TEST_F(PeriodTotals, TaxTypeTotalsSumOneSideAndRenameTheirBands)
{
    // A line of no known tax type counts in 합계 only.
    line(header("A", "2024-05-31"), {"A", "2024-05-31", c2, "000200", "다라유통", e1, "01", "김담당", p1, "P001", "볼펜",
                                     "", "", 1, 100, 100, 0, 100, "Q"});
    auto w = open<TReportCustomer6_f>();
    may(*w);
    EXPECT_EQ(column(*w, "cxGrid1TV1cucode"), (QStringList{"000123", "000200", "X9"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1front_i"), (QStringList{"5,500", "0", "1,100"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1front_n"), (QStringList{"4,000", "0", "0"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1front"), (QStringList{"9,500", "100", "1,100"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1back_i"), (QStringList{"-2,200", "-1,100", "0"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1back_n"), (QStringList{"-2,000", "0", "0"}));
    EXPECT_TRUE(grey(*w, 2, "cxGrid1TV1cunick")) << "the customer typed by hand";
    EXPECT_FALSE(grey(*w, 0, "cxGrid1TV1cunick"));
    // A reference to the live model, so the checks after the change of side see the new captions
    // without fetching it again.
    const grid::GridModel &m = w->cxGrid1TV1->model();
    EXPECT_EQ(m.bands()[2].caption, u("매출"));
    EXPECT_EQ(m.bands()[3].caption, u("반입"));

    // Choosing the other side renames the bands at once and clears the rows, so amounts of the old
    // side can't stand under the new captions. The grid fills again when ac_view is triggered.
    w->criteria.at(QStringLiteral("cmb_gubun"))->setCurrentIndex(1);
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0) << "a new side empties the grid";
    EXPECT_EQ(m.bands()[2].caption, u("매입"));
    EXPECT_EQ(m.bands()[3].caption, u("반출"));
    w->ac_view->trigger();
    EXPECT_EQ(column(*w, "cxGrid1TV1front_i"), QStringList{QStringLiteral("15,000")});
    EXPECT_EQ(column(*w, "cxGrid1TV1back"), QStringList{QStringLiteral("-1,500")});
}

// Money received falls in the front band and money paid in the back band, each under the type of
// its book. A customer with an amount on one side shows 0 on the other: 000123 has 6,000 received,
// 000200 has 10,000 paid.
TEST_F(PeriodTotals, BookTypeTotalsPutEachPaymentUnderItsBook)
{
    auto w = open<TReportCustomer7_f>();
    may(*w);
    EXPECT_EQ(column(*w, "cxGrid1TV1cucode"), (QStringList{"000123", "000200"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1front_n"), (QStringList{"6,000", "0"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1back_i"), (QStringList{"0", "10,000"}));
    EXPECT_EQ(footer(*w, "cxGrid1TV1front"), QStringLiteral("6,000"));

    // The same payments by employee: the 10,000 stands under 01, while 02 is listed with 0.
    auto employees = open<TReportEmployee10_f>();
    may(*employees);
    EXPECT_EQ(column(*employees, "cxGrid1TV1dacode"), (QStringList{"01", "02"}));
    EXPECT_EQ(column(*employees, "cxGrid1TV1back_i"), (QStringList{"10,000", "0"}));
}

TEST_F(PeriodTotals, TitleTotalsAndLinesFollowTheViewChoice)
{
    auto totals = open<TReportCommon16_f>();
    may(*totals);
    EXPECT_EQ(totals->cxGrid1TV1->recordCount(), 6);
    // Deals count beside the cash book: 50,000 income + 6,000 collected = 56,000, and 7,000
    // expenses + 10,000 paid = 17,000. The second view choice narrows the six titles to two.
    EXPECT_EQ(footer(*totals, "cxGrid1TV1ig"), QStringLiteral("56,000"));
    EXPECT_EQ(footer(*totals, "cxGrid1TV1cg"), QStringLiteral("17,000"));
    totals->criteria.at(QStringLiteral("cmb_condition1"))->setCurrentIndex(1);
    totals->ac_view->trigger();
    EXPECT_EQ(column(*totals, "cxGrid1TV1accode"), (QStringList{"0005", "0006"}));

    auto lines = open<TReportCommon5_f>();
    may(*lines);
    EXPECT_EQ(lines->cxGrid1TV1->grouping(), QStringList{QStringLiteral("cxGrid1TV1account")});
    EXPECT_EQ(lines->cxGrid1TV1->recordCount(), 6);
    const QStringList kinds = column(*lines, "cxGrid1TV1jukyo");
    EXPECT_TRUE(kinds.contains(u("이자 수입")));
    EXPECT_TRUE(kinds.contains(u("가나상사"))) << "a deal row's 적요 is its customer";
    // A discount row has no book: empty and grey book cells.
    const int discountRow = int(column(*lines, "cxGrid1TV1sh").indexOf(QStringLiteral("300")));
    ASSERT_GE(discountRow, 0);
    const int record = lines->cxGrid1TV1->filteredRecords()[size_t(discountRow)];
    EXPECT_EQ(lines->cxGrid1TV1->value(record, QStringLiteral("cxGrid1TV1bocode")).toString(), QString());
    EXPECT_TRUE(grey(*lines, record, "cxGrid1TV1boname"));

    auto all = open<TReportCommon20_f>();
    may(*all);
    EXPECT_EQ(all->cxGrid1TV1->recordCount(), 6) << "E, F, I, J and both transfer legs";
    // A transfer has two legs of the same amount, so both footers read 20,000. The deposit footer
    // stays at 56,000, income and collections without the transfer.
    EXPECT_EQ(footer(*all, "cxGrid1TV1sh"), QStringLiteral("20,000"));
    EXPECT_EQ(footer(*all, "cxGrid1TV1jh"), QStringLiteral("20,000"));
    EXPECT_EQ(footer(*all, "cxGrid1TV1deposit"), QStringLiteral("56,000"));

    // The rows come by date, then entry, whatever order they were stored in.
    db::execWrite(db(), QStringLiteral("update sugum set su_date = '2024-05-26' where su_gbcode_first = 'E'"));
    // Moving the collection to the 26th must carry its row, 가나상사, to the end, behind the entries
    // of the 25th. The list is read again here, as a change in the table doesn't reach the grid by
    // itself.
    all->ac_view->trigger();
    EXPECT_EQ(column(*all, "cxGrid1TV1jukyo"),
              (QStringList{u("다라유통"), u("이자 수입"), u("택배비"), u("통장 입금"), u("통장 입금"), u("가나상사")}));
}

// Goes through one day first, then the whole month, then a print after the dates were changed
// again. The steps build on one window, so their order matters.
TEST_F(PeriodTotals, BusinessSummaryGroupsSixReadsByKindAndPrintsThePeriodItShows)
{
    // The date handed over becomes both ends of the period, which makes it a summary of a single
    // day until the dates are changed.
    auto w = open<TReportCommon14_f>(QDate(2024, 5, 25));
    // The title bar tells what the window holds, and 닫기 says what it closes.
    auto *caption = w->findChild<QLabel *>(QStringLiteral("lab_caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), u("선택한 기간의 전체 업무 집계입니다."));
    EXPECT_TRUE(caption->isVisible());
    // Positions are mapped to the window first, since y values of widgets with different parents
    // can't be compared. The caption must lie below the title and above the dates.
    EXPECT_GT(caption->mapTo(w.get(), QPoint(0, 0)).y(), w->lab_title->mapTo(w.get(), QPoint(0, 0)).y());
    EXPECT_LT(caption->mapTo(w.get(), QPoint(0, 0)).y(), w->startdate->mapTo(w.get(), QPoint(0, 0)).y());
    EXPECT_EQ(w->btn_ext->toolTip(), u("일별 업무 집계 창을 닫습니다."));
    EXPECT_EQ(w->startdate->date(), QDate(2024, 5, 25));
    EXPECT_EQ(w->enddate->date(), QDate(2024, 5, 25));
    w->ac_view->trigger();
    // Each group's text and its sums are joined with "|", so one string holds the name and the
    // amounts to look for. Kinds without rows on the day make no group, which leaves four.
    QStringList groups;
    for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
        if (r.kind == grid::RowKind::Group)
            groups << r.groupText + QLatin1Char('|') + r.summaries.join(QLatin1Char('|')).simplified();
    ASSERT_EQ(groups.size(), 4) << groups.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(groups[0].startsWith(u("업무 : 09. [금전출납장] 수입"))) << groups[0].toStdString();
    EXPECT_TRUE(groups[0].contains(QStringLiteral("50,000")));
    EXPECT_TRUE(groups[1].startsWith(u("업무 : 10. [금전출납장] 지출")));
    EXPECT_TRUE(groups[1].contains(QStringLiteral("7,000")));
    EXPECT_TRUE(groups[2].startsWith(u("업무 : 11. [금전출납장] 입금 이동")));
    EXPECT_TRUE(groups[3].startsWith(u("업무 : 12. [금전출납장] 출금 이동")));
    EXPECT_TRUE(groups[3].contains(QStringLiteral("20,000")));
    EXPECT_FALSE(w->cxGrid1TV1->isFooterVisible());
    // Cash-book rows: the title in 거래처명, employee key 1 (never grey), the book's copies.
    int income = -1;
    for (int r : w->cxGrid1TV1->filteredRecords())
        if (w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1kind")).toString().startsWith(QStringLiteral("09.")))
            income = r;
    ASSERT_GE(income, 0);
    EXPECT_EQ(w->cxGrid1TV1->value(income, QStringLiteral("cxGrid1TV1cunick")).toString(), u("잡수입"));
    EXPECT_FALSE(grey(*w, income, "cxGrid1TV1daname"));
    EXPECT_EQ(w->cxGrid1TV1->value(income, QStringLiteral("cxGrid1TV1abstract")).toString(), u("이자 수입"));
    // A title deleted since: an empty, grey 거래처명, whatever key the row still holds.
    db::execWrite(db(), QStringLiteral("delete from acount where ac_gwamok = :a"), {{QStringLiteral("a"), u("잡수입")}});
    // The title is looked up when the list is read, so its deletion shows after this call. The
    // record is searched again, because a new read may place it elsewhere.
    w->ac_view->trigger();
    for (int r : w->cxGrid1TV1->filteredRecords())
        if (w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1kind")).toString().startsWith(QStringLiteral("09.")))
            income = r;
    EXPECT_EQ(w->cxGrid1TV1->value(income, QStringLiteral("cxGrid1TV1cunick")).toString(), QString());
    EXPECT_TRUE(grey(*w, income, "cxGrid1TV1cunick"));

    // The whole month: every statement contributes, discounts keep grey book cells.
    w->startdate->setDate(QDate(2024, 5, 1));
    w->enddate->setDate(QDate(2024, 5, 31));
    // Unlike the choice of side in the tax type totals, a new date leaves the old rows standing.
    // The window can therefore show rows of a period other than the one in its date fields.
    EXPECT_GT(w->cxGrid1TV1->recordCount(), 0) << "a date change keeps the list";
    w->ac_view->trigger();
    // Cuts the bare kind out of the group text: what follows the first " : " and precedes the
    // first " (". From "업무 : 09. [금전출납장] 수입 (…" remains "09. [금전출납장] 수입".
    QStringList kinds;
    for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
        if (r.kind == grid::RowKind::Group)
            kinds << r.groupText.section(QStringLiteral(" : "), 1).section(QStringLiteral(" ("), 0, 0);
    EXPECT_EQ(kinds, (QStringList{u("01. [거래장] 매출"), u("02. [거래장] 매입"), u("03. [거래장] 반품출고"),
                                  u("04. [거래장] 반품입고"), u("05. [거래장] 수금"), u("06. [거래장] 지불"),
                                  u("07. [거래장] 수금할인"), u("08. [거래장] 지불할인"), u("09. [금전출납장] 수입"),
                                  u("10. [금전출납장] 지출"), u("11. [금전출납장] 입금 이동"),
                                  u("12. [금전출납장] 출금 이동"), u("13. [세금계산서] 매출"), u("17. 견적서")}));

    // Fault: a period changed after the run is not the period of the rows printed.
    w->startdate->setDate(QDate(2024, 6, 1));
    w->enddate->setDate(QDate(2024, 6, 30));
    const QString pdf = screenshotPath("report_business_summary_print.pdf");
    ReportAnswerer answers(*main->SaveDialog1);
    // Called while the preview is open, the moment at which its document can be reached. It writes
    // the PDF for the text search and a picture of the first page.
    answers.onPreview = [&](report::PreviewWindow &preview) {
        QString error;
        EXPECT_TRUE(report::writePdf(preview.document(), pdf, &error)) << error.toStdString();
        EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(screenshotPath("report_business_summary_print.png")));
    };
    w->btn_prt->click();
    // Fatal, because without a preview no PDF was written and the text below would come from
    // nothing or from an earlier run.
    ASSERT_EQ(answers.previews, 1);
    const QString text = pdfText(pdf);
    // The period must be that of the last read, May, though the fields already say June. This
    // check also gives the next one its weight: an empty text would contain no June date either.
    EXPECT_TRUE(text.contains(u("기간 : 2024-05-01 ~ 2024-05-31"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2024-06-01")));
}

// The end of the period and the month captions follow the start month at once, before any rows are
// read. Shares are taken of the whole over the customers or products listed.
TEST_F(PeriodTotals, TwelveMonthTablesCaptionTheirMonthsAndShareTheKindsWhole)
{
    setSetting("ki_orderby", u("코드순"));
    auto w = open<TReportCustomer2_f>();
    EXPECT_EQ(w->start_year->value(), 2024);
    EXPECT_EQ(w->end_month->currentText(), QStringLiteral("12"));
    // Index 2 is March, so the columns run from 2024-03 to 2025-02 and the May amounts fall in the
    // third, cnt03.
    w->start_month->setCurrentIndex(2);
    const grid::GridModel &m = w->cxGrid1TV1->model();
    EXPECT_EQ(m.column(m.columnIndex(QStringLiteral("cxGrid1TV1cnt01"))).caption, QStringLiteral("2024-03"));
    EXPECT_EQ(m.column(m.columnIndex(QStringLiteral("cxGrid1TV1cnt12"))).caption, QStringLiteral("2025-02"));
    EXPECT_EQ(w->end_year->value(), 2025);
    EXPECT_EQ(w->end_month->currentText(), QStringLiteral("02"));
    w->ac_view->trigger();
    EXPECT_EQ(column(*w, "cxGrid1TV1code"), (QStringList{"000123", "X9"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1cnt03"), (QStringList{"9,500", "1,100"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1sum"), (QStringList{"9,500", "1,100"}));
    // The whole is 9,500 + 1,100 = 10,600; 9,500 of it is 89.62% and 1,100 is 10.38%.
    EXPECT_EQ(column(*w, "cxGrid1TV1percent"), (QStringList{"89.62%", "10.38%"}));
    EXPECT_EQ(column(*w, "cxGrid1TV1dacode"), (QStringList{"01", ""})) << "the customer's present employee in charge";
    EXPECT_TRUE(grey(*w, 1, "cxGrid1TV1nick"));

    auto products = open<TReportProduct13_f>();
    products->start_month->setCurrentIndex(4);
    products->criteria.at(QStringLiteral("cmb_jong"))->setCurrentIndex(1); // 반품입고
    products->ac_view->trigger();
    EXPECT_EQ(column(*products, "cxGrid1TV1pummyung"), (QStringList{u("볼펜"), u("공책")}));
    // Negative amounts give positive shares, since the whole is negative too: -3,300 of -5,300 is
    // 62.26%.
    EXPECT_EQ(column(*products, "cxGrid1TV1cnt01"), (QStringList{"-3,300", "-2,000"}));
    EXPECT_EQ(column(*products, "cxGrid1TV1percent"), (QStringList{"62.26%", "37.74%"}));
}

// With a whole of 0 a share can't be computed. The cells must then stay empty, no message box may
// appear, and the remaining columns must still be filled.
TEST_F(PeriodTotals, AWholeOfZeroLeavesTheSharesEmptyAndTheFillCompletes)
{
    // Two collections that cancel out over the twelve months.
    db::execWrite(db(), QStringLiteral("insert into maechul_sum (cs_date, cs_gbcode_first, cs_cu_no, cs_cucode, cs_cunick, "
                                       "cs_salesum) values ('2024-07-01', 'E', :c, '000123', :n, 100)"),
                  {{QStringLiteral("c"), c1}, {QStringLiteral("n"), u("가나상사")}});
    // Brings 000200 to -6,100 against 6,000 + 100 for 000123. Each customer keeps a total other
    // than 0, so both rows are listed while the whole is 0.
    db::execWrite(db(), QStringLiteral("insert into maechul_sum (cs_date, cs_gbcode_first, cs_cu_no, cs_cucode, cs_cunick, "
                                       "cs_salesum) values ('2024-07-02', 'E', :c, '000200', :n, -6100)"),
                  {{QStringLiteral("c"), c2}, {QStringLiteral("n"), u("다라유통")}});
    setSetting("ki_orderby", u("코드순"));
    auto w = open<TReportCustomer2_f>();
    w->criteria.at(QStringLiteral("cmb_jong"))->setCurrentIndex(4); // 수금: 6,000 + 100 − 6,100
    ReportAnswerer answers(*main->SaveDialog1);
    w->ac_view->trigger();
    EXPECT_TRUE(answers.boxes.isEmpty());
    EXPECT_EQ(column(*w, "cxGrid1TV1sum"), (QStringList{"6,100", "-6,100"}));
    const grid::GridModel &m = w->cxGrid1TV1->model();
    // Null is asked for, not "0%": a share that can't be computed is no value at all. The two sums
    // checked before show that there are rows to go through.
    for (int r = 0; r < m.recordCount(); ++r)
        EXPECT_TRUE(m.value(r, m.columnIndex(QStringLiteral("cxGrid1TV1percent"))).isNull());
}

// These two reports total customers' deals by employee, so either print right might seem to apply.
// The two rights are set opposite to each other, then swapped, which shows which of them decides.
TEST_F(PeriodTotals, EmployeeTaxAndBookTotalsCheckTheEmployeePrintRight)
{
    for (bool books : {false, true}) {
        SCOPED_TRACE(books);
        std::unique_ptr<TReportFrame_f> w;
        if (books)
            w = open<TReportEmployee10_f>();
        else
            w = open<TReportEmployee9_f>();
        may(*w);
        // The rights change after the window is open and filled, so they have to be checked when
        // the action runs.
        setRight("da_rptcustomer_p", "Y");
        setRight("da_rptemployee_p", "N");
        {
            ReportAnswerer answers(*main->SaveDialog1, desktopFile(QStringLiteral("refused.xlsx")));
            w->ac_print->trigger();
            w->ac_excelscreen->trigger();
            // One refusal for the print and one for the Excel output. Neither a preview nor a save
            // dialog may open, and the file the answerer would have named must not exist
            // afterwards.
            EXPECT_EQ(answers.boxes, QStringList(2, app::kPermissionRefused));
            EXPECT_EQ(answers.previews, 0);
            EXPECT_EQ(answers.dialogsShown, 0);
        }
        EXPECT_FALSE(QFile::exists(desktopFile(QStringLiteral("refused.xlsx"))));
        setRight("da_rptcustomer_p", "N");
        setRight("da_rptemployee_p", "Y");
        {
            ReportAnswerer answers(*main->SaveDialog1);
            w->ac_print->trigger();
            EXPECT_TRUE(answers.boxes.isEmpty());
            EXPECT_EQ(answers.previews, 1);
        }
    }
}

} // namespace

namespace {

// The printed heading must name the criterion the rows were chosen by, beside the period. It is
// read from the PDF text, so the test covers what reaches the paper and not just the fields of the
// window.
TEST_F(PeriodTotals, PrintTitlesLeadWithTheChosenCriterion)
{
    // Prints the window through its button, saves the previewed document under the given name and
    // returns its text. Each call uses its own file name, so the prints of the three reports don't
    // replace one another.
    const auto printed = [this](TReportFrame_f &w, const char *name) {
        const QString pdf = screenshotPath(name);
        ReportAnswerer answers(*main->SaveDialog1);
        answers.onPreview = [&](report::PreviewWindow &preview) {
            QString error;
            EXPECT_TRUE(report::writePdf(preview.document(), pdf, &error)) << error.toStdString();
        };
        w.btn_prt->click();
        EXPECT_EQ(answers.previews, 1);
        return pdfText(pdf);
    };
    auto taxes = open<TReportCustomer6_f>();
    // Chosen before may() reads the rows, because a change of side empties the grid.
    taxes->criteria.at(QStringLiteral("cmb_gubun"))->setCurrentIndex(1);
    may(*taxes);
    const QString taxText = printed(*taxes, "report_taxtype_print.pdf");
    EXPECT_TRUE(taxText.contains(u("구분 : 매입거래"))) << taxText.toStdString();
    EXPECT_TRUE(taxText.contains(u("기간 : 2024-05-01 ~ 2024-05-31")));

    auto customers = open<TReportCommon8_f>();
    may(*customers);
    EXPECT_TRUE(printed(*customers, "report_customer_totals_print.pdf").contains(u("거래처 : 등록된 거래처")));

    auto months = open<TReportCustomer2_f>();
    // Index 2 is March, so the heading must span the turn of the year, from 2024년 03월 to 2025년
    // 02월. The kind is left at its first entry, 매출.
    months->start_month->setCurrentIndex(2);
    months->ac_view->trigger();
    const QString monthText = printed(*months, "report_month_customer_print.pdf");
    EXPECT_TRUE(monthText.contains(u("구분 : 매출"))) << monthText.toStdString();
    EXPECT_TRUE(monthText.contains(u("집계 년월 : 2024년 03월 부터 2025년 02월 까지")));
}

} // namespace
