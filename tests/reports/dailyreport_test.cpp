// The daily business report: its figures from a small set of customers, deals, books and cash
// rows around one period; every book shown and summed, stale slots cleared; the print with its
// margins, the period line and the books beyond the fourteenth slot; the shared print settings.
#include "reports/daily/dailyprint.h"
#include "reports/daily/dailyreport.h"
#include "reports/daily/dailywindow.h"
#include "reports/reportfixture.h"

#include "app/amountbox.h"
#include "app/mainmenu.h"
#include "documents/statements/printframe.h"
#include "platform/report/template.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

using namespace kovantu;
using namespace kovantu::test;
using reports::DailyFigures;
using reports::TDailyTrialBalance_f;
using reports::TDalyTrialBalancePRT1_frm;

namespace {

// Follows the daily report from database rows to the printed page. The fixture inserts customers,
// deals, books and cash rows by SQL, and readDailyReport turns them into figures keyed by box
// name. In the window, ac_view loads these figures into the boxes and book slots; dailyPrintDataOf
// copies what the boxes show, and buildDailyReport lays that copy out. A test must therefore
// trigger ac_view before it expects figures in the window or its print. Most figures are checked
// for the period below, with rows placed outside it to show what is left out.
const QDate kStart(2024, 3, 1), kEnd(2024, 3, 31);

class DailyReportTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        ASSERT_TRUE(folder->ensure());
        setRight("da_rptdaily", "Y");
        setRight("da_rptdaily_p", "Y");
        // Stands in for the real printers: one printer in the list, the same one as default, and a
        // print call that reports success without printing, so the tests run alike on a machine
        // with no printer.
        statements::printerEnvironment() = {[] { return QStringList{QStringLiteral("Office Laser")}; },
                                            [] { return QStringLiteral("Office Laser"); },
                                            [](const report::PageSource &, QPrinter &, QString *) { return true; }};
    }
    void TearDown() override { statements::resetPrinterEnvironment(); }

    // The code is stored as the short name too, since :c is bound to both columns. The result is
    // the new cu_no, which deal() needs.
    int customer(const char *code, const char *kind, double opening)
    {
        return db::insertReturningKey(db(),
                                      QStringLiteral("insert into customer (cu_code, cu_nick, cu_gubun, cu_won) values (:c, :c, :k, :w)"),
                                      QStringLiteral("cu_no"),
                                      {{QStringLiteral("c"), u(code)}, {QStringLiteral("k"), u(kind)}, {QStringLiteral("w"), opening}});
    }
    void deal(int cu, const char *kind, const char *date, double sum)
    {
        db::execWrite(db(), QStringLiteral("insert into maechul_sum (cs_cu_no, cs_date, cs_gbcode_first, cs_salesum) values (:cu, :d, :k, :s)"),
                      {{QStringLiteral("cu"), cu}, {QStringLiteral("d"), u(date)}, {QStringLiteral("k"), u(kind)}, {QStringLiteral("s"), sum}});
    }
    // The name doubles as bo_code, which lets a test delete a book by its name, and the opening
    // amount goes into both balance columns.
    int book(const QString &name, const char *type, double opening)
    {
        return db::insertReturningKey(db(),
                                      QStringLiteral("insert into books (bo_code, bo_name, bo_type, bo_bgbalance, bo_prbalance) values (:n, :n, :t, :b, :b)"),
                                      QStringLiteral("bo_no"),
                                      {{QStringLiteral("n"), name}, {QStringLiteral("t"), u(type)}, {QStringLiteral("b"), opening}});
    }
    void cash(int bo, const char *kind, const char *date, double won)
    {
        db::execWrite(db(), QStringLiteral("insert into sugum (su_bo_no, su_date, su_gbcode_first, su_won) values (:b, :d, :k, :w)"),
                      {{QStringLiteral("b"), bo}, {QStringLiteral("d"), u(date)}, {QStringLiteral("k"), u(kind)}, {QStringLiteral("w"), won}});
    }
    void run(const char *sql) { db::execWrite(db(), u(sql)); }

    // Customers of every kind with deals before, in and after March 2024; three books of
    // different types with cash rows around it; invoices, bills, an estimate and an order.
    void fillMarch()
    {
        // After the last deal the balances are A 70 000, B −40 000, C 0, D 7 000 and E 0. The
        // April deals make A and C differ from their figures at the end of March, so a report that
        // took today's balances would fail.
        const int a = customer("A", "O", 0), b = customer("B", "I", 0), c = customer("C", "M", 0);
        customer("D", "X", 7000);
        const int e = customer("E", "O", 6000);
        deal(a, "A", "2024-03-05", 50000);
        deal(a, "D", "2024-03-06", -10000);
        deal(a, "A", "2024-04-02", 30000); // later: undone
        deal(b, "B", "2024-03-10", 40000);
        deal(c, "A", "2024-02-01", 10000); // before the period
        deal(c, "E", "2024-04-05", 10000); // later
        deal(e, "E", "2024-03-15", 6000);  // leaves E at exactly 0
        // At the end of March the cash box holds 100 000 + 20 000 + 3 000 − 1 000 = 122 000, the
        // card 5 000 and the card sales −700. The April expense of 2 000 brings the cash box down
        // to 120 000 afterwards.
        const int cashBox = book(QStringLiteral("현금"), "1", 100000);
        const int card = book(QStringLiteral("법인카드"), "4", 0);
        const int sales = book(QStringLiteral("카드매출"), "3", 0);
        cash(cashBox, "E", "2024-03-05", 20000);
        cash(card, "E", "2024-03-07", 5000); // a collection into a credit card: no 상세 cell
        cash(cashBox, "I", "2024-03-08", 3000);
        cash(cashBox, "J", "2024-03-09", 1000);
        cash(cashBox, "J", "2024-04-01", 2000); // later
        cash(sales, "F", "2024-03-10", 700);    // a payment from card sales: no cell either
        run("insert into tex (te_date, te_gubun, te_salegum, te_salevat, te_salesum) values ('2024-03-20', '매출', 1000, 100, 1100)");
        run("insert into tex (te_date, te_gubun, te_salegum, te_salevat, te_salesum) values ('2024-04-01', '매입', 9, 9, 9)");
        run("insert into bil (bi_date, bi_gubun, bi_salesum) values ('2024-03-02', '매입', 500)");
        // This half and the one in the next row tell the rounding rules apart: to the even
        // neighbour they give 1234 and 1236, while rounding halves up would give 1235 and 1236.
        run("insert into estimate (es_date, es_gum) values ('2024-03-03', 1234.5)");
        run("insert into balju (ba_date, ba_gum) values ('2024-03-04', 1235.5)");
        // An order of 0 on the last day adds nothing to the sum but must raise the count to 2,
        // which also shows that the end date belongs to the period.
        run("insert into balju (ba_date, ba_gum) values ('2024-03-31', 0)");
    }

    std::unique_ptr<TDailyTrialBalance_f> openWindow()
    {
        auto w = std::make_unique<TDailyTrialBalance_f>(dm, *folder, QDate(2024, 3, 31));
        // The unique_ptr owns the window. If closing it also deleted it, the pointer would delete
        // it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 820);
        w->show();
        w->startdate->setDate(kStart);
        w->enddate->setDate(kEnd);
        return w;
    }
};

TEST_F(DailyReportTest, FiguresOfThePeriod)
{
    fillMarch();
    const DailyFigures f = reports::readDailyReport(db(), kStart, kEnd);
    // Keys are box names, so a wrong figure is reported by its box. Several boxes are sums of
    // others: edt_bond is 40 000 + 10 000 + 7 000 = 57 000, and with edt_debt of −40 000 it gives
    // edt_sum1 of 17 000. edt_19_27 is 20 000 + 3 000, and ced_41 is the collection of 6 000 from
    // the deals plus 3 000 from the cash book.
    const std::vector<std::pair<const char *, double>> expected{
        // At the end of March: A 40 000 (the April sale undone), B −40 000, C 10 000 (the April
        // collection undone), D 7 000 of kind X only in 전체, E exactly 0 among the payables.
        {"edt_Ibond", 0}, {"edt_Idebt", -40000}, {"edt_Isum1", -40000},
        {"edt_Obond", 40000}, {"edt_Odebt", 0}, {"edt_Osum1", 40000},
        {"edt_Mbond", 10000}, {"edt_Mdebt", 0}, {"edt_Msum1", 10000},
        {"edt_bond", 57000}, {"edt_debt", -40000}, {"edt_sum1", 17000},
        // Deals of March.
        {"edt_c9", 1}, {"ced_9", 50000}, {"edt_c10", 1}, {"ced_10", -10000}, {"edt_c11", 1}, {"ced_11", 40000},
        {"ced_maesum", 10000}, {"ced_maechul_banip", 40000}, {"ced_maeip_banchul", 40000},
        {"edt_c13", 1}, {"ced_13", 6000}, {"ced_susum", 6000}, {"ced_sugum_suhal", 6000},
        // Cash book: the April expense is left out.
        {"edt_c17", 1}, {"ced_17", 3000}, {"edt_c18", 1}, {"ced_18", 1000}, {"ced_suip_jichul", 2000},
        {"edt_c41", 2}, {"ced_41", 9000}, {"edt_c42", 1}, {"ced_42", 1000}, {"ced_ipgum_chulgum", 8000},
        // By book type: cash only; the card collection and the card-sales payment nowhere.
        {"edt_c19", 1}, {"ced_19", 20000}, {"edt_c27", 1}, {"ced_27", 3000}, {"edt_19_27", 23000},
        {"edt_c31", 1}, {"ced_31", 1000}, {"edt_23_31", 1000}, {"edt_c21", 0}, {"ced_25", 0}, {"ced_33", 0},
        // Papers; halves to the even neighbour.
        {"edt_c35", 1}, {"ced_g35", 1000}, {"ced_v35", 100}, {"ced_35", 1100}, {"edt_c36", 0}, {"ced_36", 0},
        {"edt_c37", 0}, {"edt_c38", 1}, {"ced_38", 500},
        {"edt_c39", 1}, {"ced_39", 1234}, {"edt_c40", 2}, {"ced_40", 1236}};
    for (const auto &[box, value] : expected)
        EXPECT_EQ(f[QString::fromLatin1(box)], value) << box;
    // Adds up the sixteen amount boxes 19 to 34, because the table above names only some of them.
    // An amount put in an unlisted box would lift the sum above 20 000 + 3 000 + 1 000.
    double detail = 0;
    for (int i = 19; i <= 34; ++i)
        detail += f[QStringLiteral("ced_%1").arg(i)];
    EXPECT_EQ(detail, 24000) << "only the cash book's own rows of matching types";

    // Fatal, because the lines below index the first three books.
    ASSERT_EQ(f.books.size(), 3u);
    EXPECT_EQ(f.books[0].name, QStringLiteral("현금"));
    EXPECT_EQ(f.books[0].balance, 122000) << "the April expense undone";
    EXPECT_EQ(f.books[1].balance, 5000);
    EXPECT_EQ(f.books[2].balance, -700);
    EXPECT_EQ(f.bankSum, 126300);

    // A period with no deals: zero counts, balances still at its end.
    const DailyFigures may = reports::readDailyReport(db(), QDate(2024, 5, 1), QDate(2024, 5, 31));
    EXPECT_EQ(may[QStringLiteral("edt_c9")], 0);
    EXPECT_EQ(may[QStringLiteral("ced_40")], 0);
    // By the end of May nothing is left to undo. A stands at 40 000 + 30 000 = 70 000, C has
    // fallen to 0 through its April collection, and D adds its 7 000.
    EXPECT_EQ(may[QStringLiteral("edt_bond")], 70000 + 7000);
    EXPECT_EQ(may.books[0].balance, 120000);
}

TEST_F(DailyReportTest, EveryBookIsShownAndSummedAndStaleSlotsAreCleared)
{
    std::vector<int> books;
    for (int i = 1; i <= 15; ++i)
        books.push_back(book(QStringLiteral("장부%1").arg(i), "2", 1000.0 * i));
    auto w = openWindow();
    // Slots count from 0 and captions from 1, so slot 5 reads 6 until a query puts a book name
    // there.
    EXPECT_EQ(w->slotName(5)->text(), QStringLiteral("6")) << "captions before the first query";
    w->ac_view->trigger();
    ASSERT_EQ(w->slotCount(), 15);
    EXPECT_EQ(w->slotName(14)->text(), QStringLiteral("장부15"));
    EXPECT_EQ(w->slotAmount(14)->value(), 15000);
    EXPECT_TRUE(w->slotName(14)->isVisible() && w->slotAmount(14)->isVisible());
    EXPECT_EQ(w->value(QStringLiteral("ced_banksum")), 120000) << "1 000 + … + 15 000";
    EXPECT_TRUE(w->grab().save(screenshotPath("daily_report_window.png")));

    // Two books go, so the next query has to empty slots 13 and 14, which the first one filled.
    run("delete from books where bo_code = '장부15'");
    run("delete from books where bo_code = '장부14'");
    w->ac_view->trigger();
    EXPECT_EQ(w->slotName(13)->text(), QString()) << "a deleted book keeps no slot";
    EXPECT_EQ(w->slotAmount(13)->value(), 0);
    EXPECT_EQ(w->slotName(14)->text(), QString());
    // 120 000 − 15 000 − 14 000; an amount left behind in a stale slot would show up here.
    EXPECT_EQ(w->value(QStringLiteral("ced_banksum")), 91000);
}

TEST_F(DailyReportTest, WindowFillsItsBoxesAndPrintNeedsItsRight)
{
    fillMarch();
    auto w = openWindow();
    w->ac_view->trigger();
    // Read again apart from the window, so the loop compares the boxes with the source figures and
    // not with a second list of numbers.
    const DailyFigures f = reports::readDailyReport(db(), kStart, kEnd);
    for (const QString &name : reports::dailyBoxNames()) {
        // Fatal, because the next line uses the pointer.
        ASSERT_NE(w->box(name), nullptr) << name.toStdString();
        EXPECT_FALSE(w->box(name)->isEnabled());
        EXPECT_EQ(w->value(name), f[name]) << name.toStdString();
    }
    EXPECT_EQ(w->box(QStringLiteral("ced_9"))->text(), QStringLiteral("50,000"));
    EXPECT_EQ(w->box(QStringLiteral("ced_10"))->text(), QStringLiteral("-10,000"));

    QFileDialog dialog;
    // Has to exist before ac_print is triggered: it answers the message boxes and previews that
    // open during the call, and onPreview runs while the preview is still there to be read.
    ReportAnswerer answers(dialog);
    QStringList printed;
    answers.onPreview = [&](report::PreviewWindow &p) {
        printed << p.windowTitle();
        const auto &pages = dynamic_cast<const report::PreparedReport &>(p.document());
        printed << pages.texts(0, QStringLiteral("HeaderMemo2")) << pages.texts(0, QStringLiteral("frxDBDataset1v9"));
    };
    w->ac_print->trigger();
    // The whole list is compared, so a second preview, or a field printed twice, fails as well.
    EXPECT_EQ(printed, (QStringList{QStringLiteral("업무일보 출력"), QStringLiteral("조회일자 : 2024-03-01 ~ 2024-03-31"),
                                    QStringLiteral("50,000")}));

    // The right is withdrawn while the window is open, so the refusal shows that it is looked up
    // when printing starts and not only when the window opens.
    setRight("da_rptdaily_p", "N");
    w->ac_print->trigger();
    EXPECT_EQ(answers.boxes, QStringList{app::kPermissionRefused});
    // Still the one preview from the first print; the refused one opened none.
    EXPECT_EQ(answers.previews, 1);
}

TEST_F(DailyReportTest, AFailingStepIsToldAndKeepsTheStepsBefore)
{
    fillMarch();
    auto w = openWindow();
    // A value the report would not give, so that a box left untouched can be told from one that
    // was cleared.
    w->box(QStringLiteral("ced_40"))->setValue(777);
    // The last step's table gone: the orders cannot be read.
    run("drop trigger BALJU_CASCADE");
    run("drop table balju");
    QFileDialog dialog;
    ReportAnswerer answers(dialog);
    w->ac_view->trigger();
    ASSERT_EQ(answers.boxes.size(), 1);
    EXPECT_TRUE(answers.boxes[0].startsWith(QStringLiteral("업무일보를 읽지 못했습니다."))) << answers.boxes[0].toStdString();
    // Deals, estimates and books are read before the orders, so their figures must be in place
    // although the query failed.
    EXPECT_EQ(w->value(QStringLiteral("ced_9")), 50000);
    EXPECT_EQ(w->value(QStringLiteral("ced_39")), 1234);
    EXPECT_EQ(w->slotName(0)->text(), QStringLiteral("현금"));
    EXPECT_EQ(w->value(QStringLiteral("ced_40")), 0) << "cleared before the query, not left as before";
    // Looks through the open top-level windows by class name; a gauge left visible after the error
    // would stay in front of the user.
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->inherits("kovantu::app::Tgauge_f") && top->isVisible()) << "the gauge is closed";
}

TEST_F(DailyReportTest, PrintCopiesTheBoxesAndMovesWithTheMargins)
{
    fillMarch();
    // Twelve more books besides the three from fillMarch make fifteen. Fourteen fit the numbered
    // fields b_name1 to b_name14, and the last one goes to moreBooks.
    for (int i = 4; i <= 15; ++i)
        book(QStringLiteral("장부%1").arg(i), "2", 100);
    auto w = openWindow();
    w->ac_view->trigger();
    const reports::DailyPrintData data = reports::dailyPrintDataOf(*w, QStringLiteral("코반투상사"));
    EXPECT_EQ(data.InquiryDate, QStringLiteral("조회일자 : 2024-03-01 ~ 2024-03-31"));
    EXPECT_EQ(data.PrintMT1.at(QStringLiteral("mc_bi")).toDouble(), 40000);
    EXPECT_EQ(data.PrintMT1.at(QStringLiteral("Itotal1")).toDouble(), -40000);
    EXPECT_EQ(data.PrintMT1.at(QStringLiteral("v19_27")).toDouble(), 23000);
    EXPECT_EQ(data.PrintMT1.at(QStringLiteral("b_name14")).toString(), QStringLiteral("장부14"));
    ASSERT_EQ(data.moreBooks.size(), 1u);
    EXPECT_EQ(data.moreBooks[0].first, QStringLiteral("장부15"));

    const QString root = folder->root();
    // Built with both margins at 0, as the base the shifted page is measured against.
    const auto plain = reports::buildDailyReport(root, data, 0, 0);
    ASSERT_EQ(plain->pageCount(), 1);
    EXPECT_EQ(plain->texts(0, QStringLiteral("HeaderMemo2")), QStringList{data.InquiryDate});
    EXPECT_EQ(plain->texts(0, QStringLiteral("frxDBDataset1mc_bi")), QStringList{QStringLiteral("40,000")});
    EXPECT_EQ(plain->texts(0, QStringLiteral("frxDBDataset1b_name1")), QStringList{QStringLiteral("현금")});
    EXPECT_EQ(plain->texts(0, QStringLiteral("frxDBDataset2B_NAME")), QStringList{QStringLiteral("장부15")});
    EXPECT_EQ(plain->texts(0, QStringLiteral("FooterMemo2")), QStringList{QStringLiteral("코반투상사")});
    EXPECT_TRUE(report::renderPage(*plain, 0, 110).save(screenshotPath("daily_report_page.png")));

    // 10 mm down moves the header's objects by 10 mm, and so everything below; −5 mm left moves
    // every memo and line.
    const auto moved = reports::buildDailyReport(root, data, 10, -5);
    for (const char *name : {"HeaderMemo1", "HeaderMemo2", "HeaderLine1", "HeaderLine2", "frxDBDataset1mc_bi", "FooterMemo3"}) {
        SCOPED_TRACE(name);
        const report::PreparedItem *a = plain->find(0, QLatin1String(name));
        const report::PreparedItem *b = moved->find(0, QLatin1String(name));
        ASSERT_TRUE(a && b);
        EXPECT_NEAR(b->rect.left() - a->rect.left(), -5, 1e-3);
        // The footer memo is held to the sideways shift only; its height is not compared.
        if (QByteArray(name) != "FooterMemo3") {
            EXPECT_NEAR(b->rect.top() - a->rect.top(), 10, 1e-3);
        }
    }
}

TEST_F(DailyReportTest, PrintWindowAppliesAndSavesTheSharedSettings)
{
    setSetting("ki_top", QStringLiteral("3"));
    setSetting("ki_left", QStringLiteral("1"));
    auto w = openWindow();
    TDalyTrialBalancePRT1_frm print(dm, *folder);
    // The window's query was never run, so the data holds the slot captions in place of book
    // names.
    print.FillDailyPrintData(reports::dailyPrintDataOf(*w, QStringLiteral("코반투상사")));
    print.show();
    EXPECT_EQ(print.windowTitle(), QStringLiteral("업무일보 출력"));
    EXPECT_FALSE(print.findChild<QAction *>(QStringLiteral("ac_mail"))->isVisible());
    EXPECT_EQ(print.spedt_top->value(), 3);
    const auto &first = dynamic_cast<const report::PreparedReport &>(print.document());
    EXPECT_EQ(first.texts(0, QStringLiteral("frxDBDataset1b_name6")), QStringList{QStringLiteral("6")})
        << "a slot never filled prints its caption";
    // The position is copied out as a number because ac_apply may replace the document that first
    // refers to. Later checks ask print.document() again for the same reason.
    const double top = first.find(0, QStringLiteral("HeaderMemo1"))->rect.top();
    print.ac_apply->trigger();
    print.ac_apply->trigger();
    EXPECT_DOUBLE_EQ(dynamic_cast<const report::PreparedReport &>(print.document()).find(0, QStringLiteral("HeaderMemo1"))->rect.top(), top)
        << "the margins do not add up over rebuilds";

    // Saved margins may be negative. The position measured so far includes the stored top margin
    // of 3, so the new 12 must move the header by 12 − 3 = 9 mm.
    print.spedt_top->setValue(12);
    print.spedt_left->setValue(-4);
    print.cmb_printer->setCurrentText(QStringLiteral("Office Laser"));
    QFileDialog dialog;
    ReportAnswerer answers(dialog);
    print.ac_save->trigger();
    EXPECT_EQ(answers.boxes, QStringList{statements::kPrintSettingsSaved});
    // Settings are kept as text, so the numbers are compared as strings.
    EXPECT_EQ(dm.setting(QStringLiteral("ki_top")), QStringLiteral("12"));
    EXPECT_EQ(dm.setting(QStringLiteral("ki_left")), QStringLiteral("-4"));
    EXPECT_EQ(dm.setting(QStringLiteral("ki_printer")), QStringLiteral("Office Laser"));
    EXPECT_NEAR(dynamic_cast<const report::PreparedReport &>(print.document()).find(0, QStringLiteral("HeaderMemo1"))->rect.top() - top,
                9, 1e-3);
    EXPECT_TRUE(print.grab().save(screenshotPath("daily_report_print.png")));
}

TEST_F(DailyReportTest, MenuItemOpensTheRegisteredWindow)
{
    // Registration comes first, since the window is then created by its name alone, the way a menu
    // item would ask for it.
    reports::registerDailyReportWindows();
    ASSERT_TRUE(app::isWindowRegistered(QStringLiteral("TDailyTrialBalance_f")));
    std::unique_ptr<QWidget> w(app::createRegisteredWindow(QStringLiteral("TDailyTrialBalance_f"), *main));
    // Proves the type that the static_cast at the end relies on.
    ASSERT_NE(dynamic_cast<TDailyTrialBalance_f *>(w.get()), nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("업무일보"));
    // The start date comes from the main window's current date, with no query run first.
    EXPECT_EQ(static_cast<TDailyTrialBalance_f *>(w.get())->startdate->date(), main->nowdate.date());
}

} // namespace
