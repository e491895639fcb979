// 품목 재고 변동 내역 of P10 in May 2024: the rows under both costs, the bands and their colours,
// the partner cells of an adjustment, lines of no quantity, the empty list, the print and the menu.
#include "reports/stockreportfixture.h"

#include "app/mainmenu.h"
#include "app/libmain.h"
#include "app/styles.h"
#include "reports/frame/itemlist.h"
#include "reports/profit/stockmovement.h"
#include "reports/profit/stockwindows.h"
#include "platform/report/pages.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace kovantu;
using namespace kovantu::test;
using reports::TReportProduct7_f;

namespace {

// row() returns the texts in this order and the expected lists follow it, so mid(2, 3) and mid(5,
// 3) cut out the purchase and the sale band by position. The cost per piece, cxGrid1TV1nowdan, is
// left out because it can be a fraction such as 14400 / 13; the tests compare it as a number.
const char *const kFields[] = {"cxGrid1TV1date",   "cxGrid1TV1gubun",   "cxGrid1TV1inqty",     "cxGrid1TV1indan",
                               "cxGrid1TV1insum",  "cxGrid1TV1outqty",  "cxGrid1TV1outdan",    "cxGrid1TV1outsum",
                               "cxGrid1TV1adjustqty", "cxGrid1TV1nowqty", "cxGrid1TV1nowsum"};

class StockMovement : public StockReportFixture {
protected:
    // Leaves the query to the test, which sets its criteria and clicks btn_view itself. Products
    // have to be in the database before the call, since the cards are searched once, here.
    std::unique_ptr<TReportProduct7_f> open(const char *code = "P10")
    {
        auto w = std::make_unique<TReportProduct7_f>(dm, *folder, QDate(2024, 5, 31));
        w->resize(1400, 520);
        w->show();
        QApplication::processEvents();
        w->startdate->setDate(QDate(2024, 5, 1));
        w->enddate->setDate(QDate(2024, 5, 31));
        const auto &cards = w->itemPane->cxGrid2TV1->cards();
        // Value 0 of a card is the product code. A code that is not listed raises no failure and
        // moves no focus, which the test of the empty list relies on; a test that needs the
        // product has to check focusedCard() itself.
        for (size_t i = 0; i < cards.size(); ++i)
            if (cards[i].values.value(0) == QLatin1String(code))
                w->itemPane->cxGrid2TV1->focusCard(int(i));
        return w;
    }
    // Reads the cells as displayed, rounded and with thousands separators, so 11076.92 reads
    // 11,077.
    static QStringList row(const TReportProduct7_f &w, int r)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (const char *f : kFields)
            out << m.displayText(r, m.columnIndex(QString::fromLatin1(f)));
        return out;
    }
    static double value(const TReportProduct7_f &w, int r, const char *field)
    {
        return w.cxGrid1TV1->value(r, QString::fromLatin1(field)).toDouble();
    }
};

} // namespace

// The moving average starts from the opening stock: 10 at 1,000 and April's 10 at 1,100 give 1,050
// a piece, the sale of 12 leaves 8 worth 8,400, and the 5 bought for 6,000 make 13 worth 14,400,
// or 1,107.69 a piece.
TEST_F(StockMovement, MayUnderBothCostsWithoutVat)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), u("품목 재고 변동 내역"));
    ASSERT_NE(w->itemPane->focusedCard(), nullptr);
    EXPECT_EQ(w->cmb_cost->currentText(), u("등록단가"));
    EXPECT_EQ(w->cmb_tax->currentText(), u("변환 없음"));
    w->cmb_tax->setCurrentIndex(1);
    w->cmb_cost->setCurrentIndex(1);
    w->btn_view->click();
    // The purchase of the 2nd comes first though entered after the sale; April only moves the walk.
    const QStringList moving[] = {
        {"2024-05-02", u("매입"), "5", "1,200", "6,000", "", "", "", "", "13", "14,400"},
        {"2024-05-02", u("매출"), "", "", "", "3", "1,500", "4,500", "", "10", "11,077"},
        {"2024-05-10", u("반입"), "", "", "", "-1", "1,300", "-1,300", "", "11", "12,185"},
        {"2024-05-12", u("반출"), "-2", "1,200", "-2,400", "", "", "", "", "9", "9,969"},
        {"2024-05-20", u("조정"), "", "", "", "", "", "", "4", "13", "14,400"}};
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 5);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(row(*w, r), moving[r]) << r;
        // 14400 / 13 has no exact binary value, hence the tolerance. The stock value of a row is
        // its stock times this cost: the 10 left after the sale give 11,077 and the 9 after the
        // purchase return give 9,969.
        EXPECT_NEAR(value(*w, r, "cxGrid1TV1nowdan"), 14400.0 / 13, 1e-9) << "only a purchase moves the cost";
    }
    // Returns count with their minus sign in the sums: 5 - 2 = 3 bought for 6,000 - 2,400 = 3,600,
    // and 3 - 1 = 2 sold for 4,500 - 1,300 = 3,200.
    const std::pair<const char *, const char *> footer[] = {{"cxGrid1TV1inqty", "3"},  {"cxGrid1TV1insum", "3,600"},
                                                            {"cxGrid1TV1outqty", "2"}, {"cxGrid1TV1outsum", "3,200"},
                                                            {"cxGrid1TV1adjustqty", "4"}, {"cxGrid1TV1cunick", "Count=5"}};
    for (const auto &[field, text] : footer)
        EXPECT_EQ(w->cxGrid1TV1->footerText(QString::fromLatin1(field)), QString::fromLatin1(text)) << field;
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1nowqty")), QString()) << "no footer under 재고";

    // The registered price: fixed, from the stock at the end of April (10 + 10 − 12).
    w->cmb_cost->setCurrentIndex(0);
    // cmb_tax still stands at index 1 from the first part, so these figures are without VAT too.
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 5);
    // 8 pieces at the end of April, then +5, -3, +1, -2 and +4.
    const double stock[] = {13, 10, 11, 9, 13};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(value(*w, r, "cxGrid1TV1nowqty"), stock[r]) << r;
        EXPECT_EQ(value(*w, r, "cxGrid1TV1nowdan"), 1200) << "an O price is VAT-exclusive already";
        EXPECT_EQ(value(*w, r, "cxGrid1TV1nowsum"), stock[r] * 1200) << r;
    }
    // With VAT the prices are the totals, and an O price is made VAT-inclusive.
    w->cmb_tax->setCurrentIndex(2);
    w->btn_view->click();
    // 6,600 with VAT over 5 pieces is 1,320, the same as the registered 1,200 with a tenth added.
    EXPECT_EQ(row(*w, 0).mid(2, 3), (QStringList{"5", "1,320", "6,600"}));
    EXPECT_EQ(value(*w, 0, "cxGrid1TV1nowdan"), 1320);
    w->cmb_tax->setCurrentIndex(0);
    w->btn_view->click();
    // Without conversion, price and total come from different sides of the VAT: the sale return
    // shows its stored price of 1,300 beside a total of -1,430.
    EXPECT_EQ(row(*w, 2).mid(5, 3), (QStringList{"-1", "1,300", "-1,430"})) << "the stored price and total";
}

TEST_F(StockMovement, CriteriaReadCostVatProductPeriodInOrderAndTabThatWay)
{
    auto w = open();
    // Positions are mapped to the window because the fields sit in different boxes, so their own
    // x() values could not be compared.
    const auto left = [&](QWidget *c) { return c->mapTo(w.get(), QPoint(0, 0)).x(); };
    EXPECT_LT(left(w->cmb_cost), left(w->cmb_tax));
    EXPECT_LT(left(w->cmb_tax), left(w->itemPane->edt_find));
    EXPECT_LT(left(w->itemPane->edt_find), left(w->startdate));
    EXPECT_LT(left(w->enddate), left(w->btn_view));
    EXPECT_EQ(w->cmb_cost->parentWidget()->property("title").toString(), u("원가"));
    EXPECT_EQ(w->cmb_tax->parentWidget()->property("title").toString(), u("세액"));
    // Tab key presses are sent to test the focus chain apart from the positions: an order right on
    // screen can still be wrong for the keyboard.
    w->cmb_cost->setFocus();
    QTest::keyClick(w->cmb_cost, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w->cmb_tax));
    QTest::keyClick(w->cmb_tax, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(w->itemPane->edt_find));
    QWidget *bar = w->cmb_cost->parentWidget()->parentWidget();
    const QRect criteria = w->cmb_cost->parentWidget()->geometry().united(w->btn_view->geometry()).adjusted(-4, -4, 4, 4);
    EXPECT_TRUE(bar->grab(criteria).save(screenshotPath("report_stock_movement_criteria.png")));
}

TEST_F(StockMovement, KindColoursEmptyBandsAndTheAdjustmentsPartnerCells)
{
    auto w = open();
    w->cmb_cost->setCurrentIndex(1);
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 5);
    const grid::GridModel &m = w->cxGrid1TV1->model();
    const app::GridStyles looks;
    const int gubun = m.columnIndex(QStringLiteral("cxGrid1TV1gubun"));
    // The colour follows the direction of the goods: purchase and sale return add stock and take
    // the red styles, sale and purchase return reduce it and take the blue ones. A return also has
    // a background; the empty QColor stands for none.
    const struct {
        int row;
        QColor background, text;
    } kinds[] = {{0, {}, looks.RedText.text},
                 {1, {}, looks.BlueText.text},
                 {2, looks.RedGrid.background, looks.RedGrid.text},
                 {3, looks.BlueGrid.background, looks.BlueGrid.text}};
    for (const auto &k : kinds) {
        EXPECT_EQ(m.styleOf(k.row, gubun).background, k.background) << k.row;
        EXPECT_EQ(m.styleOf(k.row, gubun).foreground, k.text) << k.row;
    }
    // The other bands hold nothing at all, so neither print nor export shows a 0.
    for (const char *f : {"cxGrid1TV1outqty", "cxGrid1TV1outdan", "cxGrid1TV1outsum", "cxGrid1TV1adjustqty"})
        EXPECT_TRUE(w->cxGrid1TV1->value(0, QString::fromLatin1(f)).isNull()) << f;
    for (const char *f : {"cxGrid1TV1inqty", "cxGrid1TV1indan", "cxGrid1TV1insum", "cxGrid1TV1outqty"})
        EXPECT_TRUE(w->cxGrid1TV1->value(4, QString::fromLatin1(f)).isNull()) << f;
    // An adjustment has no partner: "-" on grey in the four cells; a sale shows its partner.
    for (const char *f : {"cxGrid1TV1cucode", "cxGrid1TV1cunick", "cxGrid1TV1dacode", "cxGrid1TV1daname"}) {
        const int c = m.columnIndex(QString::fromLatin1(f));
        EXPECT_EQ(m.displayText(4, c), QStringLiteral("-")) << f;
        EXPECT_EQ(m.styleOf(4, c).background, looks.ZeroNo.background) << f;
        // The sale in row 1 is the counter-check: without it, a grey background on the whole
        // column would pass.
        EXPECT_NE(m.styleOf(1, c).background, looks.ZeroNo.background) << f;
    }
    EXPECT_EQ(m.displayText(1, m.columnIndex(QStringLiteral("cxGrid1TV1cunick"))), u("가나상사"));
    EXPECT_EQ(m.displayText(2, m.columnIndex(QStringLiteral("cxGrid1TV1cunick"))), u("다라상사"));
    EXPECT_EQ(m.displayText(1, m.columnIndex(QStringLiteral("cxGrid1TV1daname"))), u("김일"));
    // No grouping in this window: neither the box nor the pop-up commands.
    EXPECT_FALSE(w->btn_expend->isVisibleTo(w.get()));
    EXPECT_EQ(w->Popup_grid1->actions(), (QList<QAction *>{w->ac_SettingSave, w->ac_SettingOriginal}));
    EXPECT_EQ(w->rdo_detail, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_stock_movement.png")));
    // Nor does the workbook: no cell of it is a written 0.
    const QString path = desktopFile(QStringLiteral("movement.xlsx"));
    {
        ReportAnswerer answers(*main->SaveDialog1, path);
        w->ac_excelscreen->trigger();
        EXPECT_EQ(answers.dialogName, u("품목 재고 변동 내역.xlsx"));
    }
    // Cells not stored as text count as numbers, and zeros are looked for in the written value,
    // where a format that blanks them could not hide them.
    int numbers = 0, zeros = 0;
    for (const auto &[ref, cell] : readSheet(path)) {
        numbers += cell.text ? 0 : 1;
        zeros += !cell.text && cell.value == QLatin1String("0") ? 1 : 0;
    }
    // The five rows hold 3 + 3 + 3 + 3 + 1 = 13 figures of their own, and stock, cost and stock
    // value add 5 x 3 = 15, which makes 28. The lower bound also keeps the check for zeros from
    // passing on an empty sheet.
    EXPECT_GE(numbers, 28) << "the movements' own figures and the stock";
    EXPECT_EQ(zeros, 0);
}

TEST_F(StockMovement, LinesOfNoQuantityDivideByNothing)
{
    // P30 starts with no stock; 1 bought at 800 and 3 sold leave -2 before the last purchase.
    const int p30 = addProduct(db(), QStringLiteral("P30"), 0);
    deal("2024-05-03", s1, "B", 1, 800, 800, 880, p30, "P30");
    deal("2024-05-04", c1, "A", 3, 1000, 3000, 3300, p30, "P30");
    // A purchase of no quantity while the stock is below 0, typed straight into the books.
    const int dno = header("B", "2024-05-05");
    // The line has quantity 0 but an amount of 500, with 50 VAT and 550 in total. Deriving its
    // price would divide 500 by 0, and averaging it in would give (-2 x 800 + 500) / -2 = 550; the
    // test wants the price empty and the cost left alone.
    line(dno, {"B", "2024-05-05", s1, "S1", "매입상사", e01, "01", "김일", p30, "P30", "볼펜", "", "", 0, 0, 500, 50, 550, "O"});
    auto w = open("P30");
    ASSERT_EQ(w->itemPane->focusedCard()->values.value(0), QStringLiteral("P30"));
    w->cmb_cost->setCurrentIndex(1);
    for (int tax : {1, 2}) {
        w->cmb_tax->setCurrentIndex(tax);
        w->btn_view->click();
        ASSERT_EQ(w->cxGrid1TV1->recordCount(), 3) << tax;
        EXPECT_TRUE(w->cxGrid1TV1->value(2, QStringLiteral("cxGrid1TV1indan")).isNull()) << "no price of its own";
        EXPECT_EQ(value(*w, 2, "cxGrid1TV1nowqty"), -2);
        EXPECT_EQ(value(*w, 2, "cxGrid1TV1nowdan"), value(*w, 1, "cxGrid1TV1nowdan")) << "the cost before stands";
        EXPECT_EQ(value(*w, 2, "cxGrid1TV1nowdan"), tax == 1 ? 800 : 880);
    }
}

TEST_F(StockMovement, AnEmptyListRunsNothingAndAPeriodBackwardsShowsNothing)
{
    {
        auto w = open();
        // The period now ends two days before it begins; neither rows nor a message box are
        // expected under either cost.
        w->enddate->setDate(QDate(2024, 4, 30));
        w->startdate->setDate(QDate(2024, 5, 2));
        for (int cost : {0, 1}) {
            w->cmb_cost->setCurrentIndex(cost);
            ReportAnswerer answers(*main->SaveDialog1);
            w->btn_view->click();
            EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0) << cost;
            EXPECT_EQ(answers.boxes, QStringList()) << cost;
        }
    }
    // The update has no where clause, so the list of the window opened next is empty. It has to
    // come before open(), which reads the cards.
    db::execWrite(db(), QStringLiteral("update product set pr_inout = 'O'"));
    auto w = open();
    ASSERT_EQ(w->itemPane->cxGrid2TV1->cardCount(), 0);
    ReportAnswerer answers(*main->SaveDialog1);
    w->btn_view->click();
    w->btn_prt->click();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    EXPECT_EQ(answers.previews, 0);
    // One message comes from the view button and one from the print button.
    EXPECT_EQ(answers.boxes, QStringList(2, u("조회할 품목이 선택되어있지 않습니다. 먼저 품목을 찾아 선택하세요.")));
}

TEST_F(StockMovement, PrintNamesTheCostAndTheProductButNotTheVat)
{
    auto w = open();
    w->cmb_cost->setCurrentIndex(1);
    w->cmb_tax->setCurrentIndex(1);
    w->btn_view->click();
    {
        ReportAnswerer answers(*main->SaveDialog1);
        answers.onPreview = [&](report::PreviewWindow &preview) {
            EXPECT_TRUE(report::renderPage(preview.document(), 0, 110).save(screenshotPath("report_stock_movement_print.png")));
        };
        w->btn_prt->click();
        EXPECT_EQ(answers.previews, 1);
    }
    EXPECT_EQ(w->printTitle().split(QLatin1Char('\n')),
              (QStringList{u("매출 원가 : 이동평균"), u("품목 : [P10]볼펜 0.5mm 자루"), u("기간 : 2024-05-01 ~ 2024-05-31")}));
    // The right is withdrawn while the window stays open, so the refusal shows that it is looked
    // up at the click and not kept from the opening.
    setRight("da_rptproduct_p", "N");
    ReportAnswerer refused(*main->SaveDialog1);
    w->btn_prt->click();
    EXPECT_EQ(refused.previews, 0);
    EXPECT_EQ(refused.boxes, QStringList{app::kPermissionRefused});
}

TEST_F(StockMovement, TheMenuOpensBothStockReportsBehindTheProductRight)
{
    app::registerProgramWindows();
    reports::registerStockReportWindows();
    main->menu->refreshEnabled();
    main->nowdate = QDateTime(QDate(2024, 5, 31), QTime(9, 0));
    main->resize(1400, 700);
    main->show();
    QStringList errors;
    main->errorBox = [&](const QString &text) { errors << text; };
    // The first report is run twice and two windows are expected: the third call must reuse the
    // one already open.
    for (const char *item : {"MReportProduct7", "MReportProduct8", "MReportProduct7"})
        main->menu->run(QString::fromLatin1(item));
    EXPECT_EQ(errors, QStringList());
    const QList<QMdiSubWindow *> windows = main->mdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    // subWindowList() gives the windows in order of creation, so the first report stays at index 0
    // although it was run last.
    EXPECT_NE(qobject_cast<TReportProduct7_f *>(windows.at(0)->widget()), nullptr);
    EXPECT_EQ(windows.at(1)->widget()->objectName(), QStringLiteral("TReportProduct8_f"));
    // Closed first, so that the refused call below asks for a new window and not for one already
    // open.
    for (QMdiSubWindow *sub : windows)
        sub->close();
    setRight("da_rptproduct", "N");
    main->menu->run(QStringLiteral("MReportProduct8"));
    EXPECT_EQ(errors, QStringList{app::kPermissionRefused});
}
