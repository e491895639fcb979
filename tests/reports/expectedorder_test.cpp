// 품목별 예상 발주량 of May 2024: P10 under both costs, the order rule, a stock left as a floating
// residue after a purchase, the subtotal by group, the print title and a period backwards.
#include "reports/stockreportfixture.h"

#include "app/smallwindows.h"
#include "reports/profit/expectedorder.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

using namespace kovantu;
using namespace kovantu::test;
using reports::TReportProduct8_f;

namespace {

// Window tests change the stock data first, open the report over May 2024, run it with btn_view
// and read the cells back. The product P10 comes from the base fixture, so a test that adds P20
// expects two rows. The order-rule test opens no window and calls orderFigures directly.
class ExpectedOrder : public StockReportFixture {
protected:
    // Both ends of the period are set by hand, so no test here depends on the dates the window
    // would pick from the day it is given.
    std::unique_ptr<TReportProduct8_f> open()
    {
        auto w = std::make_unique<TReportProduct8_f>(dm, *folder, QDate(2024, 5, 31));
        w->resize(1400, 500);
        w->show();
        QApplication::processEvents();
        w->startdate->setDate(QDate(2024, 5, 1));
        w->enddate->setDate(QDate(2024, 5, 31));
        return w;
    }
    // Looks the record up by product code, so a test need not assume the row order. Callers check
    // for a negative result before they use it as an index.
    static int rowOf(const TReportProduct8_f &w, const char *code)
    {
        return w.cxGrid1TV1->model().findRecord(QStringLiteral("cxGrid1TV1code"), QString::fromLatin1(code));
    }
    // Gives the formatted text, with separators and rounding applied, in the order of the fields
    // asked for. Tests that need the exact number read value() instead.
    static QStringList texts(const TReportProduct8_f &w, int r, std::initializer_list<const char *> fields)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (const char *f : fields)
            out << m.displayText(r, m.columnIndex(QString::fromLatin1(f)));
        return out;
    }
};

} // namespace

TEST_F(ExpectedOrder, P10UnderBothCosts)
{
    // With a stock of 5 and a safety stock of 50, P40 would show a shortage of 45 if it were
    // listed. Its absence therefore comes from pr_inout alone.
    const int p40 = addProduct(db(), QStringLiteral("P40"), 5);
    db::execWrite(db(), QStringLiteral("update product set pr_inout = 'O', pr_safesu = 50 where pr_no = :p"),
                  {{QStringLiteral("p"), p40}});
    auto w = open();
    EXPECT_EQ(w->windowTitle(), u("품목별 예상 발주량"));
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 1) << "a product not on sale has no row";
    const auto fields = {"cxGrid1TV1code",    "cxGrid1TV1presentqty", "cxGrid1TV1PresentUnitPrice",
                         "cxGrid1TV1presentmoney", "cxGrid1TV1safeqty", "cxGrid1TV1lessqty",
                         "cxGrid1TV1lessmoney", "cxGrid1TV1mc", "cxGrid1TV1expectationqty",
                         "cxGrid1TV1expectationmoney"};
    // The stock of the 31st (June's sale not yet), the sales of May without the return netted.
    EXPECT_EQ(texts(*w, 0, fields), (QStringList{"P10", "13", "1,200", "15,600", "20", "7", "8,400", "3", "10", "12,000"}));
    // The second cost prices the same quantities by moving average, so the stock, shortage and
    // order stay and the price and the three amounts change.
    w->cmb_cost->setCurrentIndex(1);
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 1);
    EXPECT_EQ(texts(*w, 0, fields), (QStringList{"P10", "13", "1,188", "15,440", "20", "7", "8,314", "3", "10", "11,877"}));
    // The price is kept unrounded: 15440 / 13 is about 1187.69 and is shown as 1,188. The order
    // value is 10 x 1187.69 = 11,877, while the rounded price would give 11,880.
    EXPECT_NEAR(w->cxGrid1TV1->value(0, QStringLiteral("cxGrid1TV1PresentUnitPrice")).toDouble(), 15440.0 / 13, 1e-9);
    // With one record in the grid, each amount's footer must read the same as that record's cell.
    for (const char *f : {"cxGrid1TV1presentmoney", "cxGrid1TV1lessmoney", "cxGrid1TV1expectationmoney"})
        EXPECT_EQ(w->cxGrid1TV1->footerText(QString::fromLatin1(f)), texts(*w, 0, {f}).front()) << f;
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<app::Tgauge_f *>(top) && top->isVisible()) << "the gauge is closed after the run";
}

TEST_F(ExpectedOrder, TheShortageAndTheOrderComeOnlyBelowTheSafetyStock)
{
    // The order is the shortage plus the sales, but only when there is a shortage: 10 - 3 = 7,
    // then 7 + 25 = 32, worth 32,000 at a cost of 1000.
    const struct {
        double stock, safety, sales, cost;
        double shortage, shortageValue, order, orderValue;
    } cases[] = {
        {3, 10, 25, 1000, 7, 7000, 32, 32000},  // below: the shortage plus the period's sales
        {10, 10, 100, 1000, 0, 0, 0, 0},        // at the safety stock: nothing, whatever was sold
        {15, 10, 100, 1000, 0, 0, 0, 0},
        {-5, 0, 4, 1000, 5, 5000, 9, 9000},     // a negative stock is short even of a safety of 0
        {3, 10, 25, 0, 7, 0, 32, 0},            // no cost, no amounts
    };
    for (const auto &c : cases) {
        const reports::OrderFigures f = reports::orderFigures(c.stock, c.safety, c.sales, c.cost);
        EXPECT_EQ(f.shortage, c.shortage) << c.stock << " / " << c.safety;
        EXPECT_EQ(f.shortageValue, c.shortageValue) << c.stock << " / " << c.safety;
        EXPECT_EQ(f.order, c.order) << c.stock << " / " << c.safety;
        EXPECT_EQ(f.orderValue, c.orderValue) << c.stock << " / " << c.safety;
        // The stock's value has no column in the table because it is a plain product, negative for
        // a negative stock: -5 x 1000 = -5000.
        EXPECT_EQ(f.value, c.stock * c.cost);
    }
}

TEST_F(ExpectedOrder, AResidueAboveZeroAfterAPurchaseDoesNotDivideTheValue)
{
    setSetting("ki_sosu_su", QStringLiteral("3"));
    const int p20 = addProduct(db(), QStringLiteral("P20"), 0);
    // Taken in date order as doubles, 0 - 0.3 + 0.1 + 0.2 ends at about 2.8e-17 and not at 0.
    // Dividing the stock value by that would give a meaningless unit price, and a plain test
    // against zero would not catch it.
    deal("2024-05-03", c1, "A", 0.3, 1000, 300, 300, p20, "P20", "N");
    deal("2024-05-04", s1, "B", 0.1, 1000, 100, 100, p20, "P20", "N");
    deal("2024-05-05", s1, "B", 0.2, 1300, 260, 260, p20, "P20", "N");
    auto w = open();
    w->cmb_cost->setCurrentIndex(1);
    w->btn_view->click();
    const int r = rowOf(*w, "P20");
    ASSERT_GE(r, 0);
    EXPECT_NEAR(w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1presentqty")).toDouble(), 0, 1e-9);
    // The two purchases have different prices, 1000 and 1300, so the exact match shows that the
    // later one is used.
    EXPECT_EQ(w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1PresentUnitPrice")).toDouble(), 1300)
        << "the stock rounded to 3 decimals is 0: the purchase's own price";
    EXPECT_NEAR(w->cxGrid1TV1->value(r, QStringLiteral("cxGrid1TV1presentmoney")).toDouble(), 0, 1e-6);
    EXPECT_EQ(texts(*w, r, {"cxGrid1TV1presentqty"}), QStringList{"0.000"});
}

TEST_F(ExpectedOrder, SubtotalByGroupPrintTitleAndAPeriodBackwards)
{
    const int group = db::insertReturningKey(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('G1', :n)"),
                                             QStringLiteral("pb_no"), {{QStringLiteral("n"), u("필기구")}});
    // P20 is 10 short (40 - 30) and has no sales in May, so its order is 10, worth 5,000 at 500.
    // With P10's 10 and 12,000 the footers come to 20 and 17,000.
    const int p20 = addProduct(db(), QStringLiteral("P20"), 30);
    db::execWrite(db(), QStringLiteral("update product set pr_pb_no = :g, pr_safesu = 40, pr_inprice = 500 where pr_no = :p"),
                  {{QStringLiteral("g"), group}, {QStringLiteral("p"), p20}});
    auto w = open();
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 2);
    EXPECT_EQ(w->cxGrid1TV1->value(rowOf(*w, "P20"), QStringLiteral("cxGrid1TV1productgroup")).toString(), u("G1 필기구"));
    EXPECT_EQ(w->cxGrid1TV1->value(rowOf(*w, "P10"), QStringLiteral("cxGrid1TV1productgroup")).toString(), QStringLiteral(" "));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1expectationqty")), QStringLiteral("20"));
    EXPECT_EQ(w->cxGrid1TV1->footerText(QStringLiteral("cxGrid1TV1expectationmoney")), QStringLiteral("17,000"));
    // The one subtotal is a plain button and a plain entry of the grid's menu.
    EXPECT_EQ(subtotalButtons(*w), (QStringList{u("없음"), u("품목분류")}));
    EXPECT_EQ(menuEntries(*w->Popup_grid1), (QStringList{u("형식 저장"), u("형식 제거"), "-", u("소계 없음"), u("소계 품목분류"),
                                                         "-", u("그룹 펼침"), u("그룹 접기")}));
    auto *byGroup = w->findChild<QAbstractButton *>(QStringLiteral("btn_productgroup"));
    ASSERT_NE(byGroup, nullptr);
    byGroup->click();
    EXPECT_EQ(w->cxGrid1TV1->grouping(), QStringList{QStringLiteral("cxGrid1TV1productgroup")});
    w->cxGrid1TV1->expandAll();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_expected_order.png")));

    // The title is built from the current choices of the two combo boxes, so both are set before
    // it is asked for. Its lines are separated by a carriage return.
    w->cmb_cost->setCurrentIndex(1);
    w->cmb_tax->setCurrentIndex(2);
    EXPECT_EQ(w->description().reportTitle(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")).split(QLatin1Char('\r')),
              (QStringList{u("원가 : 이동평균, 세액 : 세액 포함으로 변환"), u("기간 : 2024-05-01 ~ 2024-05-31")}));
    // The end now lies before the start of 1 May. The run must drop the two rows listed before and
    // show no message box.
    w->enddate->setDate(QDate(2024, 4, 30));
    ReportAnswerer answers(*main->SaveDialog1);
    w->btn_view->click();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    EXPECT_EQ(answers.boxes, QStringList());
}
