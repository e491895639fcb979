// 거래처별 잔액, 담당사원별 잔액 and 장부별 잔액 over the books of May 2024: the walk's range
// balances against the single-customer walk, the windows' rows, filters, groups, rights and
// print, through their real widgets and pickers.
#include "reports/summaryfixture.h"

#include "app/mainmenu.h"
#include "app/styles.h"
#include "deals/ledgers/balancewalk.h"
#include "deals/ledgers/dealtrash.h"
#include "access/employeefind.h"
#include "masters/customers/customerfind.h"
#include "platform/grid/gridviewmodel.h"
#include "platform/report/pages.h"
#include "reports/summaries/balances.h"
#include "reports/summaries/summarywindows.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace kovantu;
using namespace kovantu::test;
using reports::TBooksBalance_f;
using reports::TPresentBalance_f;
using reports::TReportEmployee8_f;
using reports::TReportFrame_f;

namespace {

// Checks the balance figures on two levels: first the walks in ledgers against other derivations,
// then the windows against those walks and against fixed texts. A window test opens a report with
// open(), sets dates, codes or the filter, presses btn_view and reads the grid back through
// column() and row(). The order matters, because changing a criterion empties the grid and
// btn_view has to be pressed again. The expected figures rest on the books that SummaryFixture
// prepares, so a change there moves the numbers here.
class Balances : public SummaryFixture {
protected:
    // Builds a window of type W for 2024-05-31, the end of the period in most tests here. The
    // caller owns it, so it goes away with the test's scope. Events are processed after show() so
    // that the window has finished opening before a test touches it.
    template <typename W>
    std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(dm, *folder, QDate(2024, 5, 31));
        w->resize(1300, 560);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Gives displayed text, so expected values carry the thousands separators. Going through
    // filteredRecords() leaves out records the view filters away.
    static QStringList column(const TReportFrame_f &w, const char *field)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (int r : w.cxGrid1TV1->filteredRecords())
            out << m.displayText(r, m.columnIndex(QString::fromLatin1(field)));
        return out;
    }
    // The number is a record index of the model and not a line on the screen, so group rows do not
    // shift it.
    static QStringList row(const TReportFrame_f &w, int record, std::initializer_list<const char *> fields)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (const char *f : fields)
            out << m.displayText(record, m.columnIndex(QString::fromLatin1(f)));
        return out;
    }
    // Compares with RedText of a default GridStyles, so the check follows the style table and
    // holds no colour of its own.
    static bool red(const TReportFrame_f &w, int record, const char *field)
    {
        const grid::GridModel &m = w.cxGrid1TV1->model();
        return m.styleOf(record, m.columnIndex(QString::fromLatin1(field))).foreground == app::GridStyles{}.RedText.text;
    }
};

} // namespace

TEST_F(Balances, TheRangeWalkAgreesWithTheSingleCustomerWalkForEveryCustomer)
{
    const QDate start(2024, 5, 1), end(2024, 5, 31);
    const std::vector<ledgers::CustomerRange> ranges = ledgers::customerRanges(db(), start, end);
    // Four customers against three in the window, because the walk also covers the inactive C03.
    // The assertion stops the test before ranges[0] is read below.
    ASSERT_EQ(ranges.size(), 4u);
    for (const ledgers::CustomerRange &r : ranges) {
        EXPECT_DOUBLE_EQ(r.atEnd, ledgers::balanceAtEndOfDay(db(), r.no, end)) << r.no;
        EXPECT_DOUBLE_EQ(r.beforeStart, ledgers::balanceBeforePeriod(db(), r.no, start)) << r.no;
    }
    EXPECT_EQ(ranges[0].period['A'], 50000);
    // The period sums hold the header amounts per kind with the sign they were stored with.
    // Turning them into a change of the balance is left to balanceEffect().
    EXPECT_EQ(ranges[0].period['D'], -10000);
    EXPECT_EQ(ranges[0].period['G'], 0) << "the discount lies after the period";
    // The newest dates are not cut at the end of the period: this deal lies after 2024-05-31 and
    // is still reported.
    EXPECT_EQ(ranges[0].lastDeal, QStringLiteral("2024-06-03"));
    EXPECT_EQ(ranges[0].lastPayment, QStringLiteral("2024-05-20"));
    // A start after the end: no period sums, both balances the one at the end.
    for (const ledgers::CustomerRange &r : ledgers::customerRanges(db(), QDate(2024, 6, 1), end)) {
        EXPECT_TRUE(r.period.isZero());
        EXPECT_DOUBLE_EQ(r.beforeStart, r.atEnd);
        EXPECT_DOUBLE_EQ(r.atEnd, ledgers::balanceAtEndOfDay(db(), r.no, end));
    }
    // Over all time the balances are the opening and the present ones.
    for (const ledgers::CustomerRange &r : ledgers::customerRanges(db(), QDate(2000, 1, 1), QDate(2099, 1, 1))) {
        EXPECT_DOUBLE_EQ(r.atEnd, customerBalance(db(), r.no));
        EXPECT_DOUBLE_EQ(r.beforeStart, db::scalarDouble(db(), QStringLiteral("select cu_won from customer where cu_no = :c"),
                                                         {{QStringLiteral("c"), r.no}}));
    }
    const std::vector<ledgers::BookRange> books = ledgers::bookRanges(db(), start, end);
    ASSERT_EQ(books.size(), 2u);
    const auto walked = ledgers::bookBalancesAtEndOfDay(db(), end);
    // The books are compared by position, so both walks have to return them in the same order.
    for (size_t i = 0; i < books.size(); ++i)
        EXPECT_DOUBLE_EQ(books[i].atEnd, walked[i].balance);
}

// The range figures against their plain derivation: each customer's opening balance (cu_won)
// plus its headers up to the day, the period's sums and the newest dates, header by header.
TEST_F(Balances, RangeFiguresAreTheOpeningBalancePlusTheHeadersUpToTheDay)
{
    // A header in the trash counts nowhere; a sale on the last day of May counts in May.
    ledgers::moveDealToTrash(db(), db::scalarInt(db(), QStringLiteral("select cs_no from maechul_sum where cs_cu_no = :c"
                                                                      " and cs_gbcode_first = 'F'"),
                                                 {{QStringLiteral("c"), c02}}));
    // Puts a header exactly on the end date of the first case, where a comparison that left out
    // the end day would lose the 7,000 of C04.
    goods("2024-05-31", c04, 0, "A", 7000);
    ASSERT_EQ(presentValueMismatches(db()), QString());

    // Holds the header fields the derivation needs. The table is read once, after the trash move
    // and the new sale; the cases below only query, so the copy serves them all.
    struct Header {
        int cu;
        QString date, kind;
        double sum;
    };
    std::vector<Header> headers;
    const db::RowSet read = db::readRows(db(), QStringLiteral("select cs_cu_no, cs_date, cs_gbcode_first, cs_salesum from maechul_sum"));
    for (int r = 0; r < read.rowCount(); ++r)
        headers.push_back({int(read.integer(r, 0)), read.string(r, 1), read.string(r, 2), read.real(r, 3)});

    // The periods are chosen by where their bounds fall. In the last one the header of 2024-06-03
    // lies before the start but after the end, so summing up the headers before the start would
    // count it in one balance and not in the other.
    const struct {
        QDate start, end;
        const char *what;
    } cases[] = {
        {QDate(2024, 5, 1), QDate(2024, 5, 31), "a month with a header on its last day"},
        {QDate(2024, 5, 20), QDate(2024, 5, 20), "one day holding a header"},
        {QDate(2024, 4, 20), QDate(2024, 4, 20), "the first day of a customer's headers"},
        {QDate(2024, 1, 1), QDate(2024, 4, 19), "before every customer header"},
        {QDate(2024, 6, 6), QDate(2024, 12, 31), "no header after the end"},
        {QDate(2024, 6, 4), QDate(2024, 5, 31), "a start after the end, a header between them"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Dates are compared as text. ISO form has fixed widths for year, month and day, so text
        // order is date order, provided cs_date is stored in the same form.
        const QString from = c.start.toString(Qt::ISODate), to = c.end.toString(Qt::ISODate);
        const std::vector<ledgers::CustomerRange> ranges = ledgers::customerRanges(db(), c.start, c.end);
        ASSERT_EQ(ranges.size(), 4u);
        for (const ledgers::CustomerRange &got : ranges) {
            // Both balances start from the opening value and then take up headers separately:
            // atEnd those up to and including the last day, before those strictly earlier than the
            // first day.
            double atEnd = db::scalarDouble(db(), QStringLiteral("select cu_won from customer where cu_no = :c"),
                                            {{QStringLiteral("c"), got.no}});
            double before = atEnd;
            ledgers::KindAmounts period;
            QString lastDeal, lastPayment;
            for (const Header &h : headers) {
                if (h.cu != got.no)
                    continue;
                // balanceEffect() turns kind and amount into a signed change, while period below
                // adds the amount as stored. What this loop works out for itself is which headers
                // count for which figure.
                const double effect = ledgers::balanceEffect(h.kind, h.sum);
                if (h.date <= to)
                    atEnd += effect;
                if (h.date < from)
                    before += effect;
                // With a start after the end no date can meet both conditions, so the period stays
                // zero without a special case.
                if (h.date >= from && h.date <= to)
                    period.add(h.kind, h.sum);
                // Binds to lastDeal for kinds A and B and to lastPayment otherwise; the next
                // condition keeps kinds outside A, B, E and F from changing it. No period bound
                // applies, and an empty text sorts before a date, so the first matching header
                // sets the value.
                QString &latest = h.kind == u"A" || h.kind == u"B" ? lastDeal : lastPayment;
                if (h.kind == u"A" || h.kind == u"B" || h.kind == u"E" || h.kind == u"F")
                    latest = std::max(latest, h.date);
            }
            // For a reversed period the walk reports the end balance twice. The loop's own value
            // may hold headers lying between the two dates, so it is replaced.
            if (c.start > c.end)
                before = atEnd;
            EXPECT_DOUBLE_EQ(got.atEnd, atEnd) << got.no;
            EXPECT_DOUBLE_EQ(got.beforeStart, before) << got.no;
            EXPECT_EQ(got.period.byKind, period.byKind) << got.no;
            EXPECT_EQ(got.lastDeal, lastDeal) << got.no;
            EXPECT_EQ(got.lastPayment, lastPayment) << got.no;
        }
    }
}

TEST_F(Balances, BalancePerCustomerShowsTheMonthOfEveryActiveCustomer)
{
    auto w = open<TPresentBalance_f>();
    EXPECT_EQ(w->windowTitle(), u("거래처별 잔액"));
    EXPECT_EQ(w->startRange->text(), u("가나상사")) << "the first active customer";
    EXPECT_EQ(w->endRange->text(), u("사아상사")) << "the last active customer";
    EXPECT_EQ(w->cmb_jango->count(), 7);
    // The end stays at the date given to open(), so setting the start alone makes the period the
    // month of May.
    w->startdate->setDate(QDate(2024, 5, 1));
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1code"), (QStringList{"C01", "C02", "C04"})) << "no inactive C03";
    // The fields follow the arithmetic: the balance before the period, eight movement columns, the
    // balance at the end, then cxGrid1TV1safebalance, the difference from it and two dates.
    const auto amounts = {"cxGrid1TV1lastbalance", "cxGrid1TV1mi", "cxGrid1TV1bc", "cxGrid1TV1jb", "cxGrid1TV1jh",
                          "cxGrid1TV1mc", "cxGrid1TV1bi", "cxGrid1TV1sg", "cxGrid1TV1sh", "cxGrid1TV1presentbalance",
                          "cxGrid1TV1safebalance", "cxGrid1TV1lessbalance", "cxGrid1TV1maxdeal", "cxGrid1TV1maxpay"};
    // C01 traced: 130,000 + 50,000 - 10,000 - 30,000 = 140,000, and 140,000 - 150,000 = -10,000
    // for the difference.
    EXPECT_EQ(row(*w, 0, amounts), (QStringList{"130,000", "0", "0", "0", "0", "50,000", "-10,000", "30,000", "0",
                                                "140,000", "150,000", "-10,000", "2024-06-03", "2024-05-20"}));
    // For C02 the movements work the other way round: 0 - 40,000 + 4,000 + 25,000 + 1,000 =
    // -10,000. With a safebalance of 0 the difference equals the end balance.
    EXPECT_EQ(row(*w, 1, amounts), (QStringList{"0", "40,000", "-4,000", "25,000", "1,000", "0", "0", "0", "0", "-10,000",
                                                "0", "-10,000", "2024-05-10", "2024-05-12"}));
    // A customer without movements still gets its row. Its amounts show as 0, while the two
    // missing dates stay empty.
    EXPECT_EQ(row(*w, 2, amounts),
              (QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", ""}));
    EXPECT_EQ(row(*w, 0, {"cxGrid1TV1gubun", "cxGrid1TV1dacode", "cxGrid1TV1daname", "cxGrid1TV1person"}),
              (QStringList{u("매출처"), "01", u("김일"), u("01 김일")}));
    // The column joins code and name with a blank, so two empty parts leave just the blank.
    EXPECT_EQ(column(*w, "cxGrid1TV1person").value(2), u(" ")) << "no employee: a single blank";
    EXPECT_TRUE(red(*w, 0, "cxGrid1TV1lessbalance"));
    EXPECT_FALSE(red(*w, 0, "cxGrid1TV1presentbalance"));
    // Footers add up the rows: 140,000 - 10,000 + 0 = 130,000 here, and -10,000 - 10,000 + 0 =
    // -20,000 for the difference.
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1presentbalance")), QStringLiteral("130,000"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1lessbalance")), QStringLiteral("-20,000"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1nick")), QStringLiteral("Count=3"));
    const int less = w->cxGrid1TV1->columnIndex(QStringLiteral("cxGrid1TV1lessbalance"));
    double footer = 0;
    // The sign is judged on the raw sum, not on the footer text, and counts together with the
    // column's negativeSummaryRed flag.
    EXPECT_TRUE(w->cxGrid1TV1->viewModel().footerValue(less, &footer));
    EXPECT_TRUE(w->cxGrid1TV1->model().column(less).negativeSummaryRed && footer < 0) << "painted red";
    // Every customer's balances are the walk's.
    for (int r = 0; r < w->cxGrid1TV1->recordCount(); ++r) {
        // The customer number in the row links it to the walk. value() gives the raw figure, so
        // rounding in the display cannot hide a difference.
        const int cu = w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1no")).toInt();
        EXPECT_DOUBLE_EQ(w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1presentbalance")).toDouble(),
                         ledgers::balanceAtEndOfDay(db(), cu, QDate(2024, 5, 31)));
        EXPECT_DOUBLE_EQ(w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1lastbalance")).toDouble(),
                         ledgers::balanceBeforePeriod(db(), cu, QDate(2024, 5, 1)));
    }
    // Any change of a criterion empties the grid.
    w->cmb_jango->setCurrentIndex(2);
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    // Fills the grid again before the next change. Entry 2 still keeps C01, so the count of 0 that
    // follows comes from the new date and not from an empty result.
    w->btn_view->click();
    w->startdate->setDate(QDate(2024, 5, 2));
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
}

TEST_F(Balances, TheBalanceFilterKeepsByTheExactEndBalance)
{
    auto w = open<TPresentBalance_f>();
    w->startdate->setDate(QDate(2024, 5, 1));
    // One list per entry of cmb_jango, from end balances of 140,000 for C01, -10,000 for C02 and 0
    // for C04: all, zero, above zero, below zero, not zero, zero or above, zero or below.
    const QStringList expected[] = {{"C01", "C02", "C04"}, {"C04"}, {"C01"}, {"C02"}, {"C01", "C02"}, {"C01", "C04"},
                                    {"C02", "C04"}};
    for (int item = 0; item < 7; ++item) {
        w->cmb_jango->setCurrentIndex(item);
        w->btn_view->click();
        EXPECT_EQ(column(*w, "cxGrid1TV1code"), expected[item]) << w->cmb_jango->currentText().toStdString();
        EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1nick")),
                  QStringLiteral("Count=%1").arg(expected[item].size()));
    }
    EXPECT_EQ(w->cmb_jango->itemText(4), u("0 이 아닌(+ 또는 - 인) 거래처만"));
    // 0.4 shows as 0 yet is no 0.
    db::execWrite(db(), QStringLiteral("update customer set cu_won = 0.4 where cu_no = :c"), {{QStringLiteral("c"), c04}});
    // C04 has no movements, so the opening 0.4 is its end balance too. Entry 1 must now drop it,
    // and entry 2 must keep it beside C01.
    w->cmb_jango->setCurrentIndex(1);
    w->btn_view->click();
    EXPECT_TRUE(column(*w, "cxGrid1TV1code").isEmpty());
    w->cmb_jango->setCurrentIndex(2);
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1code"), (QStringList{"C01", "C04"}));
    // Tests the rule without a window: 0.4 counts as above zero, so the entries for zero, below
    // zero, and zero or below turn it down.
    for (int item = 0; item < 7; ++item)
        EXPECT_EQ(reports::balanceKept(item, 0.4), item == 0 || item == 2 || item == 4 || item == 5) << item;
    // An entry number past the last one keeps nothing, not even a zero balance.
    EXPECT_FALSE(reports::balanceKept(7, 0));
}

TEST_F(Balances, TheRangeComesFromThePickerAndAStartAfterTheEndShowsNothing)
{
    auto w = open<TPresentBalance_f>();
    w->startdate->setDate(QDate(2024, 5, 1));
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 3);
    // Enter in the end box opens the picker with the text; choosing C02 ends the range there.
    int pickers = 0;
    // Has to be queued before the key press. The picker opens inside that call and holds it until
    // a choice is made, so this callback must run from the picker's own event loop. The counter
    // shows that it met a picker.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<app::TCustomerFind_f *>(top); p && p->isVisible()) {
                ++pickers;
                EXPECT_EQ(p->edt_find->text(), u("다라"));
                // Lists all customers instead of those matching the typed text, so the row of C02
                // can be found whatever the search returned.
                p->acFindAllExecute();
                const int rec = p->cfGrid1->model().findRecord(QStringLiteral("cfGrid1TV1CODE"), QStringLiteral("C02"));
                p->cfGrid1->focusRecord(rec);
                p->acChoiceExecute();
            }
    });
    w->endRange->setText(u("다라"));
    w->endRange->setFocus();
    QTest::keyClick(w->endRange, Qt::Key_Return);
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(w->EndCode, QStringLiteral("C02"));
    EXPECT_EQ(w->endRange->text(), u("다라상사"));
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0) << "the pick empties the grid";
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1code"), (QStringList{"C01", "C02"}));
    // A start code above the end code: an empty grid, no message.
    w->StartCode = QStringLiteral("C03");
    w->btn_view->click();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    // A start date after the end date: no movements, balances still there.
    w->StartCode = QStringLiteral("C01");
    // The end is still 2024-05-31, so both balance columns show C01's 140,000 of that day.
    w->startdate->setDate(QDate(2024, 6, 10));
    w->btn_view->click();
    EXPECT_EQ(row(*w, 0, {"cxGrid1TV1lastbalance", "cxGrid1TV1mc", "cxGrid1TV1presentbalance"}),
              (QStringList{"140,000", "0", "140,000"}));
}

TEST_F(Balances, AnEmployeeLimitedToOwnCustomersSeesOnlyThose)
{
    // da_view at N limits the employee to customers in their own charge. The report rights are set
    // to Y so that a short list cannot come from a refused report.
    db::execWrite(db(), QStringLiteral("update damdang set da_view = 'N', da_rptcustomer = 'Y', da_rptcustomer_p = 'Y', "
                                       "da_rptemployee = 'Y', da_rptemployee_p = 'Y' where da_no = :d"),
                  {{QStringLiteral("d"), e01}});
    // Has to follow the update, so that the values just written are the ones taken up.
    dm.EmployeeSetting(QStringLiteral("01"));
    {
        auto w = open<TPresentBalance_f>();
        // The codes are set wide enough to take in every customer, so the limit alone cuts the
        // list down to C01. The employee codes 00 to zz below do the same.
        w->StartCode = QStringLiteral("C00");
        w->EndCode = QStringLiteral("C99");
        w->btn_view->click();
        EXPECT_EQ(column(*w, "cxGrid1TV1code"), (QStringList{"C01"}));
    }
    auto w = open<TReportEmployee8_f>();
    w->StartCode = QStringLiteral("00");
    w->EndCode = QStringLiteral("zz");
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1code"), (QStringList{"C01"}));
}

TEST_F(Balances, BalancesByEmployeeGroupEveryCustomerUnderItsEmployeeInCharge)
{
    auto w = open<TReportEmployee8_f>();
    EXPECT_EQ(w->windowTitle(), u("담당사원별 잔액"));
    EXPECT_EQ(w->StartCode, QStringLiteral("01")) << "every damdang row";
    EXPECT_EQ(w->EndCode, QStringLiteral("boss"));
    EXPECT_FALSE(w->cxGrid1TV1->isGroupByBoxVisible());
    EXPECT_EQ(w->btn_empty, nullptr) << "no subtotal choice";
    EXPECT_EQ(w->cmb_jango->itemText(1), u("잔액이 0 인 거래처만"));
    w->startdate->setDate(QDate(2024, 5, 1));
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1code"), (QStringList{"C01", "C02"})) << "C04 has no employee in charge";
    EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QStringLiteral("cxGrid1TV1person")});
    QStringList groups;
    // Group rows are among the displayed rows and not among the records, so they are picked out by
    // kind. Two are expected, one for each employee with a customer in the list.
    for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
        if (r.kind == grid::RowKind::Group)
            groups << r.groupText;
    ASSERT_EQ(groups.size(), 2);
    EXPECT_TRUE(groups[0].contains(u("01 김일"))) << groups[0].toStdString();
    EXPECT_TRUE(groups[1].contains(u("02 이이"))) << groups[1].toStdString();
    EXPECT_EQ(row(*w, 0, {"cxGrid1TV1lastbalance", "cxGrid1TV1presentbalance", "cxGrid1TV1lessbalance"}),
              (QStringList{"130,000", "140,000", "-10,000"}));
    w->cxGrid1TV1->expandAll();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_balance_by_employee.png")));

    // The employee picker's start choice narrows the range to that one employee.
    int pickers = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<app::TEmployeeFind_f *>(top); p && p->isVisible()) {
                ++pickers;
                p->acFindAllExecute();
                p->pfGrid1->focusRecord(p->pfGrid1->model().findRecord(QStringLiteral("pfGrid1TV1code"), QStringLiteral("02")));
                p->acChoiceExecute();
            }
    });
    // The trigger returns after the choice, like the key press in the customer test. A start
    // choice sets both codes here, so the range 01 to boss shrinks to 02 alone.
    w->startRange->findChild<QAction *>(QStringLiteral("startemployeeButton"))->trigger();
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(w->StartCode, QStringLiteral("02"));
    EXPECT_EQ(w->EndCode, QStringLiteral("02"));
    EXPECT_EQ(w->endRange->text(), u("이이"));
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1code"), (QStringList{"C02"}));
}

TEST_F(Balances, BalancePerBookShowsEveryBooksMonth)
{
    auto w = open<TBooksBalance_f>();
    EXPECT_EQ(w->windowTitle(), u("장부별 잔액"));
    EXPECT_EQ(w->rdo_detail, nullptr) << "기본 and 사용자 only";
    EXPECT_EQ(w->cmb_jango->itemText(3), u("- 인 장부만"));
    w->startdate->setDate(QDate(2024, 5, 1));
    w->btn_view->click();
    const auto fields = {"cxGrid1TV1type", "cxGrid1TV1name", "cxGrid1TV1lastbalance", "cxGrid1TV1si", "cxGrid1TV1jc",
                         "cxGrid1TV1presentbalance"};
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 2);
    // 현금 traced: 0 + 20,000 - 25,000 = -5,000; 통장 below: 0 + 30,000 - 20,000 = 10,000. The footer
    // adds them up to 5,000.
    EXPECT_EQ(row(*w, 0, fields), (QStringList{u("현금"), u("현금"), "0", "20,000", "25,000", "-5,000"}));
    EXPECT_EQ(row(*w, 1, fields), (QStringList{u("통장"), u("통장"), "0", "30,000", "20,000", "10,000"}));
    EXPECT_TRUE(red(*w, 0, "cxGrid1TV1presentbalance"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1presentbalance")), QStringLiteral("5,000"));
    w->cmb_jango->setCurrentIndex(3);
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1name"), QStringList{u("현금")});
    w->cmb_jango->setCurrentIndex(0);
    setSetting("ki_orderby", u("제품순"));
    // The new name sorts before 현금, so under the order just set the second row of the earlier
    // listing must come to the top.
    db::execWrite(db(), QStringLiteral("update books set bo_name = :n where bo_no = :b"),
                  {{QStringLiteral("n"), u("가계좌")}, {QStringLiteral("b"), b2}});
    w->btn_view->click();
    EXPECT_EQ(column(*w, "cxGrid1TV1name"), (QStringList{u("가계좌"), u("현금")}));
    w->subtotalAction(QStringLiteral("ac_GroupType"))->trigger();
    EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QStringLiteral("cxGrid1TV1type")});
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_balance_by_book.png")));
}

// The window's figures of every book against the range walk's, whatever the period's place
// among the cash rows.
TEST_F(Balances, BalancePerBookAgreesWithTheRangeWalkOverEveryKindOfPeriod)
{
    auto w = open<TBooksBalance_f>();
    const struct {
        QDate start, end;
        const char *what;
    } cases[] = {
        {QDate(2024, 5, 1), QDate(2024, 5, 31), "the month"},
        {QDate(2024, 5, 10), QDate(2024, 5, 20), "rows before, inside and after"},
        {QDate(2024, 1, 1), QDate(2024, 4, 1), "before every row"},
        {QDate(2024, 7, 1), QDate(2024, 12, 31), "after every row"},
        {QDate(2024, 5, 25), QDate(2024, 5, 10), "a start after the end"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        w->startdate->setDate(c.start);
        w->enddate->setDate(c.end);
        // Pressed after both dates are set, since changing a date empties the grid.
        w->btn_view->click();
        const std::vector<ledgers::BookRange> walked = ledgers::bookRanges(db(), c.start, c.end);
        ASSERT_EQ(w->cxGrid1TV1->recordCount(), int(walked.size()));
        for (const ledgers::BookRange &b : walked) {
            // Finds the row by book number, since the grid may be ordered differently from the
            // walk. A missing book leaves r at the size, which the assertion catches before r is
            // used.
            int r = 0;
            while (r < int(walked.size()) && w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1no")).toInt() != b.no)
                ++r;
            ASSERT_LT(r, int(walked.size())) << b.no;
            const auto at = [&](const char *f) { return w->cxGrid1TV1->value(r, QLatin1String(f)).toDouble(); };
            EXPECT_DOUBLE_EQ(at("cxGrid1TV1lastbalance"), b.beforeStart) << b.no;
            EXPECT_DOUBLE_EQ(at("cxGrid1TV1si"), b.moneyIn) << b.no;
            EXPECT_DOUBLE_EQ(at("cxGrid1TV1jc"), b.moneyOut) << b.no;
            EXPECT_DOUBLE_EQ(at("cxGrid1TV1presentbalance"), b.atEnd) << b.no;
        }
    }
}

TEST_F(Balances, PrintCarriesTheFourTitleLinesAndARefusedRightStopsIt)
{
    auto w = open<TPresentBalance_f>();
    w->startdate->setDate(QDate(2024, 5, 1));
    w->btn_view->click();
    // The dates are handed in as text, while the filter and range lines come from the window's
    // present state. Carriage returns separate the lines.
    const QString title = w->description().reportTitle(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"));
    EXPECT_EQ(title.split(QLatin1Char('\r')),
              (QStringList{u("잔액 : 모두"), u("거래처 : 가나상사 ~ 사아상사"), u("기간 : 2024-05-01 ~ 2024-05-31"),
                           w->lab_notice1->text()}));
    {
        // Answers the preview that btn_prt opens. The braces end it before the second answerer
        // takes the same dialog, so the later counts start from zero.
        ReportAnswerer answers(*main->SaveDialog1);
        answers.onPreview = [&](report::PreviewWindow &preview) {
            EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(screenshotPath("report_balance_print.png")));
        };
        w->btn_prt->click();
        EXPECT_EQ(answers.previews, 1);
    }
    // The window stays open while the right is withdrawn, so both actions must look at it when
    // triggered. Each gives one refusal and opens nothing.
    setRight("da_rptcustomer_p", "N");
    ReportAnswerer answers(*main->SaveDialog1);
    w->btn_prt->click();
    w->ac_excelscreen->trigger();
    EXPECT_EQ(answers.previews, 0);
    EXPECT_EQ(answers.dialogsShown, 0);
    EXPECT_EQ(answers.boxes, (QStringList(2, app::kPermissionRefused)));
}

TEST_F(Balances, TheMenuOpensTheBalanceWindowsBehindTheirRights)
{
    app::registerProgramWindows();
    app::registerBalanceReportWindows();
    main->menu->refreshEnabled();
    // The windows opened from the menu take their period from this date: 2024-05-31 gives the
    // start 2024-05-01 checked below. It must be set before the menu runs.
    main->nowdate = QDateTime(QDate(2024, 5, 31), QTime(9, 0));
    main->resize(1400, 700);
    main->show();
    QStringList errors;
    main->errorBox = [&](const QString &text) { errors << text; };
    setRight("da_rptbooks", "N");
    main->menu->run(QStringLiteral("MBooksBalance"));
    EXPECT_EQ(errors, QStringList{app::kPermissionRefused});
    // Three calls leave two windows, as the item run twice opens its window once. The refused item
    // before them added none.
    for (const char *item : {"MPresentBalance", "MPresentBalance", "N17"})
        main->menu->run(QString::fromLatin1(item));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 2);
    auto *w = qobject_cast<TPresentBalance_f *>(main->mdiArea()->subWindowList().front()->widget());
    ASSERT_NE(w, nullptr);
    main->mdiArea()->setActiveSubWindow(main->mdiArea()->subWindowList().front());
    main->mdiArea()->subWindowList().front()->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(w->startdate->date(), QDate(2024, 5, 1));
    QTest::mouseClick(w->btn_view, Qt::LeftButton);
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 3);
    w->subtotalAction(QStringLiteral("ac_GroupPerson"))->trigger();
    w->cxGrid1TV1->expandAll();
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(screenshotPath("report_balance_by_customer.png")));
}
