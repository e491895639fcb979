/*
 * Runs the tax report windows against documents that the tests add themselves, and checks grid
 * rows, footers, stored layouts, refused rights and the printed title. A test calls addDoc, opens
 * one report class through the fixture, then clicks btn_view, because changing a date or the side
 * loads nothing by itself. The open window is shared through one base class pointer, so the column
 * helper reads whichever report was opened last. Opening a second report deletes the first, and
 * references to it must not be used afterwards.
 */
#include "invoices/registers/taxreports.h"

#include "invoices/registers/registerfixture.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridlayout.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace kovantu;
using namespace kovantu::test;

namespace {

// Grid columns are addressed by the view's name followed by the field, so F("vat") gives
// "cxGrid1TV1vat". The field is decoded as UTF-8 because many of the names are Korean.
QString F(const char *field)
{
    return QStringLiteral("cxGrid1TV1") + QString::fromUtf8(field);
}

class TaxReportTest : public RegisterFixture {
protected:
    // Returns the concrete type so a test can reach its own widgets, while the fixture keeps
    // ownership. Today is fixed at 2025-01-15 and both dates are then set explicitly, so results
    // don't depend on the day the tests run. No rows are requested here; the caller clicks
    // btn_view.
    template <typename Report>
    Report &open(const char *start = "2024-12-01", const char *end = "2025-01-31")
    {
        auto *r = new Report(dm, *folder, QDate(2025, 1, 15));
        // The new window is already built when reset deletes the previous one.
        report.reset(r);
        r->show();
        r->startdate->setDate(QDate::fromString(QString::fromLatin1(start), Qt::ISODate));
        r->enddate->setDate(QDate::fromString(QString::fromLatin1(end), Qt::ISODate));
        return *r;
    }
    // Collects one field over the filtered records in their current sort order. It works on
    // records and not on displayed rows, so collapsed groups don't hide values from it.
    QStringList column(const char *field) const
    {
        QStringList out;
        for (int r : report->cxGrid1TV1->filteredRecords())
            out << report->cxGrid1TV1->value(r, F(field)).toString();
        return out;
    }
    // Being a member of the derived fixture, the window is destroyed before the base fixture's own
    // members.
    std::unique_ptr<reports::TReportFrame_f> report;
};

// One row per document of the chosen side, the date split by ISO week and weekday, the issue
// path in words; grouped by month with the months collapsed.
TEST_F(TaxReportTest, IssueStatusRows)
{
    addDoc({"2024-12-30", "매출", "P", 1000, 100, "가나상사"});
    addDoc({"2025-01-03", "매출", "S", 2000, 200, "가나상사"});
    addDoc({"2025-01-05", "매출", "N", 3000, 300, "다라유통"});
    addDoc({"2025-01-06", "매출", "H", 4000, 400, "마바산업"});
    // The one purchase document: it must stay out of the first result and be the sole row once the
    // side is switched.
    addDoc({"2025-01-07", "매입", "E", 9000, 900, "사아상회"});
    auto &w = open<invoices::TReportTax1_f>();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("세금계산서 발급 현황"));
    EXPECT_EQ(w.cxGrid1TV1->grouping(), QStringList{F("년월")});
    w.btn_view->click();
    ASSERT_EQ(w.cxGrid1TV1->recordCount(), 4);
    // The week carries its ISO year, not the calendar year: Monday 2024-12-30 already belongs to
    // week 1 of 2025. Sunday 2025-01-05 closes that week and Monday 2025-01-06 starts week 2.
    EXPECT_EQ(column("주일"), (QStringList{"2025년 01주", "2025년 01주", "2025년 01주", "2025년 02주"}));
    EXPECT_EQ(column("요일"), (QStringList{"Ⅰ 월요일", "Ⅴ 금요일", "Ⅶ 일요일", "Ⅰ 월요일"}));
    // P reads as paper, S and H as electronic, and N, not issued, stays empty.
    EXPECT_EQ(column("전자종이"), (QStringList{"종이", "전자", "", "전자"}));
    EXPECT_EQ(column("년월"), (QStringList{"2024-12", "2025-01", "2025-01", "2025-01"}));
    EXPECT_EQ(column("사업자").first(), QStringLiteral("123-45-67890 가나상사"));
    EXPECT_EQ(w.cxGrid1TV1->footerText(F("상호")), QStringLiteral("Count=4"));
    // Amount plus tax over the four sales: 1,100 + 2,200 + 3,300 + 4,400.
    EXPECT_EQ(w.cxGrid1TV1->footerText(F("합계액")), QStringLiteral("11,000"));
    for (const grid::DisplayedRow &row : w.cxGrid1TV1->displayedRows())
        EXPECT_NE(row.kind, grid::RowKind::Data) << "the month groups are collapsed";

    // Sorting by 요일 runs Monday to Sunday.
    w.cxGrid1TV1->setGrouping({});
    // The numeral in front of each weekday makes text order equal to weekday order. By the Korean
    // names alone, 금요일 (Friday) would come before 월요일 (Monday).
    w.cxGrid1TV1->setSort({{F("요일"), Qt::AscendingOrder}});
    EXPECT_EQ(column("요일"), (QStringList{"Ⅰ 월요일", "Ⅰ 월요일", "Ⅴ 금요일", "Ⅶ 일요일"}));

    // The other side alone; a period change leaves the rows until the next 조회.
    w.criteria.at(QStringLiteral("cmb_gubun"))->setCurrentIndex(1);
    // The start date equals the purchase document's own date, so the last check also covers the
    // inclusive lower end.
    w.startdate->setDate(QDate(2025, 1, 7));
    EXPECT_EQ(w.cxGrid1TV1->recordCount(), 4);
    w.btn_view->click();
    EXPECT_EQ(column("상호"), QStringList{QStringLiteral("사아상회")});
}

// The opposite edge from 2024-12-30: Sunday 2021-01-03 still belongs to week 53 of ISO year 2020,
// so pairing the week number with the calendar year would fail here.
TEST_F(TaxReportTest, WeekOfTheYearBefore)
{
    addDoc({"2021-01-03", "매출", "P", 1000, 100});
    auto &w = open<invoices::TReportTax1_f>("2021-01-01", "2021-01-31");
    w.btn_view->click();
    EXPECT_EQ(column("주일"), QStringList{QStringLiteral("2020년 53주")});
    EXPECT_EQ(column("요일"), QStringList{QStringLiteral("Ⅶ 일요일")});
}

// The bill report reads bil: one amount, its band order, the inert "없음" and quiet layouts.
TEST_F(TaxReportTest, BillIssueStatus)
{
    // The final true files the document as a bill, which has an amount and no tax.
    addDoc({"2025-01-03", "매출", "P", 5000}, true);
    addDoc({"2025-01-04", "매출", "N", 2000}, true);
    auto &w = open<invoices::TReportTaxE1_f>();
    w.btn_view->click();
    ASSERT_EQ(w.cxGrid1TV1->recordCount(), 2);
    // An index of -1 means the grid has no such column at all, not that it is hidden.
    EXPECT_EQ(w.cxGrid1TV1->columnIndex(F("세액")), -1);
    EXPECT_EQ(w.cxGrid1TV1->footerText(F("공급가액")), QStringLiteral("7,000"));
    EXPECT_EQ(w.cxGrid1TV1->footerText(F("사업자번호")), QStringLiteral("Count=2"));
    const QStringList order = w.cxGrid1TV1->columnOrder();
    EXPECT_LT(order.indexOf(F("작성일자")), order.indexOf(F("전자종이")));
    EXPECT_LT(order.indexOf(F("대표자")), order.indexOf(F("종사업장번호")));

    w.cxGrid1TV1->setGrouping({F("전자종이")});
    w.btn_empty->click();
    EXPECT_EQ(w.cxGrid1TV1->grouping(), QStringList{F("전자종이")}) << "없음 runs nothing here";

    BoxAnswerer ok;
    // The same answerer spans saving and removing. It is empty after the save, so the single text
    // found at the end must come from the removal.
    w.ac_SettingSave->trigger();
    EXPECT_TRUE(ok.texts().isEmpty()) << "stored without a question";
    EXPECT_TRUE(QFile::exists(folder->filePath(QStringLiteral("TableConf/ReportTaxE1.ini"))));
    // Saving leaves the simple layout selected here, unlike the tax-invoice report, which switches
    // to the user layout.
    EXPECT_TRUE(w.rdo_simple->isChecked());
    w.ac_SettingOriginal->trigger();
    EXPECT_FALSE(QFile::exists(folder->filePath(QStringLiteral("TableConf/ReportTaxE1.ini"))));
    EXPECT_EQ(ok.texts(), QStringList{grid::kLayoutRemovedNotice});
}

// The tax-invoice report asks before it stores its layout and then switches to 사용자.
TEST_F(TaxReportTest, IssueStatusLayoutAsks)
{
    auto &w = open<invoices::TReportTax1_f>();
    // The answerer has to exist before the trigger, because the question appears while the action
    // is running.
    BoxAnswerer yes(QMessageBox::Yes);
    w.ac_SettingSave->trigger();
    EXPECT_EQ(yes.texts(), QStringList{grid::kAskSaveUserLayout});
    EXPECT_TRUE(QFile::exists(folder->filePath(QStringLiteral("TableConf/ReportTax1.ini"))));
    EXPECT_TRUE(w.rdo_user->isChecked());
}

// One row per number, name and representative: the same number under two names gives two rows;
// an empty 업태 counts; the footer counts rows and sums documents.
TEST_F(TaxReportTest, TotalsByRegistrationNumber)
{
    addDoc({"2025-01-03", "매출", "P", 1000, 100, "가나상사", "123-45-67890"});
    // The last argument is the empty 업태. This document must still join the first one's row, giving
    // count 2 and sum 1,100 + 2,200 = 3,300.
    addDoc({"2025-01-04", "매출", "N", 2000, 200, "가나상사", "123-45-67890", "01", ""});
    addDoc({"2025-01-05", "매출", "S", 4000, 400, "가나상사(신)", "123-45-67890"});
    addDoc({"2025-01-06", "매출", "S", 8000, 800, "다라유통", "220-81-62517"});
    addDoc({"2025-01-06", "매입", "S", 16000, 1600, "다라유통", "220-81-62517"});
    auto &w = open<invoices::TReportTax2_f>();
    EXPECT_FALSE(w.cxGrid1TV1->isGroupByBoxVisible());
    w.btn_view->click();
    ASSERT_EQ(w.cxGrid1TV1->recordCount(), 3);
    EXPECT_EQ(column("conumber"), (QStringList{"123-45-67890", "123-45-67890", "220-81-62517"}));
    const int both = w.cxGrid1TV1->model().findRecord(F("coname"), QStringLiteral("가나상사"));
    // The record number is used as an index next, so a failed search has to stop the test here.
    ASSERT_GE(both, 0);
    EXPECT_EQ(w.cxGrid1TV1->value(both, F("count")).toDouble(), 2);
    EXPECT_EQ(w.cxGrid1TV1->value(both, F("sum")).toDouble(), 3300);
    EXPECT_EQ(w.cxGrid1TV1->footerText(F("conumber")), QStringLiteral("Count=3"));
    // Documents per row are 2, 1 and 1, so this footer reads 4 while the row footer reads 3. Tax
    // adds up to 100 + 200 + 400 + 800 = 1,500; the purchase is left out.
    EXPECT_EQ(w.cxGrid1TV1->footerText(F("count")), QStringLiteral("4"));
    EXPECT_EQ(w.cxGrid1TV1->footerText(F("vat")), QStringLiteral("1,500"));

    BoxAnswerer ok;
    w.ac_SettingOriginal->trigger(); // no stored layout: nothing said
    w.btn_usergrid->click();         // reads "저장": stored without a word
    EXPECT_TRUE(ok.texts().isEmpty());
    EXPECT_TRUE(QFile::exists(folder->filePath(QStringLiteral("TableConf/ReportTax2.ini"))));
}

// Both bills use addDoc's default customer, so they fall into one row with count 2 and sum 1,000 +
// 2,500.
TEST_F(TaxReportTest, BillTotals)
{
    addDoc({"2025-01-03", "매출", "P", 1000}, true);
    addDoc({"2025-01-04", "매출", "N", 2500}, true);
    auto &w = open<invoices::TReportTaxE2_f>();
    w.btn_view->click();
    ASSERT_EQ(w.cxGrid1TV1->recordCount(), 1);
    EXPECT_EQ(w.cxGrid1TV1->value(0, F("count")).toDouble(), 2);
    EXPECT_EQ(w.cxGrid1TV1->value(0, F("sum")).toDouble(), 3500);
    EXPECT_EQ(w.cxGrid1TV1->columnIndex(F("vat")), -1);
}

TEST_F(TaxReportTest, PrintAndExcelNeedTheRight)
{
    setRight("da_rpttax_p", "N");
    for (int kind = 0; kind < 2; ++kind) {
        // The returned reference is dropped on purpose: both actions are reached through the base
        // class pointer, so one set of checks serves both reports.
        if (kind == 0)
            open<invoices::TReportTax1_f>();
        else
            open<invoices::TReportTax2_f>();
        ReportAnswerer answer(*main->SaveDialog1, desktopFile(QStringLiteral("x.xlsx")));
        report->ac_print->trigger();
        report->ac_excelscreen->trigger();
        // One refusal for printing and one for the Excel export. The zero counts below show that
        // the refusal comes before any preview or save dialog opens.
        EXPECT_EQ(answer.boxes, QStringList(2, app::kPermissionRefused));
        EXPECT_EQ(answer.previews, 0);
        EXPECT_EQ(answer.dialogsShown, 0);
    }
}

// The print's title names the side and the period.
TEST_F(TaxReportTest, PrintTitleNamesSideAndPeriod)
{
    addDoc({"2025-01-07", "매입", "E", 9000, 900, "사아상회"});
    auto &w = open<invoices::TReportTax2_f>("2025-01-01", "2025-01-31");
    w.criteria.at(QStringLiteral("cmb_gubun"))->setCurrentIndex(1);
    w.btn_view->click();
    QStringList texts;
    ReportAnswerer answer(*main->SaveDialog1);
    // The page is read inside the callback, while the preview and its document are available; the
    // test keeps the extracted texts for the checks below.
    answer.onPreview = [&](report::PreviewWindow &p) {
        texts = pageTexts(p.document(), 0);
        report::renderPage(p.document(), 0, 90).save(screenshotPath("tax_report_totals_print.png"));
    };
    w.ac_print->trigger();
    // Without a preview the callback never fills texts, so the count is checked first.
    ASSERT_EQ(answer.previews, 1);
    // Joining allows a search for part of a printed text. The heading below is looked up in the
    // list itself, so it must be a complete text of its own.
    const QString all = texts.join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QStringLiteral("구분 : 매입"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("기간 : 2025-01-01 ~ 2025-01-31"))) << all.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("세금계산서 합계표")));
}

TEST_F(TaxReportTest, Screenshot)
{
    addDoc({"2025-01-03", "매출", "P", 100000, 10000, "가나상사"});
    addDoc({"2025-01-06", "매출", "S", 20000, 2000, "다라유통"});
    addDoc({"2024-12-20", "매출", "N", 50000, 5000, "마바산업"});
    auto &w = open<invoices::TReportTax1_f>();
    w.resize(1200, 560);
    w.btn_view->click();
    // The month groups start collapsed, so without this the picture would show no document rows.
    w.cxGrid1TV1->expandAll();
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().save(screenshotPath("tax_report_status.png")));
    // This call deletes the first report, so w must not be used from here on.
    auto &t = open<invoices::TReportTax2_f>();
    t.resize(900, 400);
    t.btn_view->click();
    QApplication::processEvents();
    ASSERT_TRUE(t.grab().save(screenshotPath("tax_report_totals.png")));
}

} // namespace
