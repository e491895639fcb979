// 품목별 재고 over P10's April to June: the registered-price and moving-average variants under
// every VAT choice, the stock filter, the shortage, the range picker and the print title.
#include "reports/summaryfixture.h"

#include "app/styles.h"
#include "masters/products/productfind.h"
#include "reports/summaries/inventory.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kovantu;
using namespace kovantu::test;
using reports::TPresentInventory_f;

namespace {

// The helpers row() and value() both read record 0, so they suit runs that list the one product
// P10. row() gives the formatted text and value() the raw number, which is needed where the
// display could hide a fraction.
class Inventory : public SummaryFixture {
protected:
    // Both dates are set after construction because the window would otherwise end its period on
    // the computer's date, and the figures expected below hold for May 2024.
    std::unique_ptr<TPresentInventory_f> open()
    {
        auto w = std::make_unique<TPresentInventory_f>(dm, *folder, QDate(2024, 5, 31));
        w->resize(1300, 500);
        w->show();
        QApplication::processEvents();
        w->startdate->setDate(QDate(2024, 5, 1));
        w->enddate->setDate(QDate(2024, 5, 31));
        return w;
    }
    static QStringList row(const TPresentInventory_f &w, std::initializer_list<const char *> fields)
    {
        QStringList out;
        const grid::GridModel &m = w.cxGrid1TV1->model();
        for (const char *f : fields)
            out << m.displayText(0, m.columnIndex(QString::fromLatin1(f)));
        return out;
    }
    // Reads the unformatted number, so an average such as 15440 / 13 can be compared without
    // display rounding.
    static double value(const TPresentInventory_f &w, const char *field)
    {
        return w.cxGrid1TV1->value(0, QString::fromLatin1(field)).toDouble();
    }
};

} // namespace

// Stays on the registered price throughout and changes one condition at a time: the present stock
// field, the VAT choice, then the end date.
TEST_F(Inventory, RegisteredPriceCountsTheStockForwardsAndValuesItAtThePurchasePrice)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), u("품목별 재고"));
    EXPECT_EQ(w->startRange->text(), u("볼펜"));
    EXPECT_EQ(w->StartCode, QStringLiteral("P10"));
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 1);
    // The present stock follows from the columns before it: 8 + 5 - 3 - (-1) + (-2) + 4 = 13. Its
    // value is 13 x 1,200 = 15,600. Against the safety stock the shortage is 13 - 20 = -7, worth
    // -7 x 1,200 = -8,400.
    EXPECT_EQ(row(*w, {"cxGrid1TV1code", "cxGrid1TV1lastinventory", "cxGrid1TV1mi", "cxGrid1TV1mc", "cxGrid1TV1bi",
                       "cxGrid1TV1bc", "cxGrid1TV1jj", "cxGrid1TV1presentinventory", "cxGrid1TV1PresentUnitPrice",
                       "cxGrid1TV1presentmoney", "cxGrid1TV1safesu", "cxGrid1TV1lessinventory", "cxGrid1TV1lessmoney"}),
              (QStringList{"P10", "8", "5", "3", "-1", "-2", "4", "13", "1,200", "15,600", "20", "-7", "-8,400"}));
    EXPECT_EQ(w->cxGrid1TV1->value(0, QStringLiteral("cxGrid1TV1productgroup")).toString(), u(" ")) << "no group";
    const grid::GridModel &m = w->cxGrid1TV1->model();
    // Without a product group the group code cell is grey, and the negative shortage value on the
    // next line takes the red text style.
    EXPECT_EQ(m.styleOf(0, m.columnIndex(QStringLiteral("cxGrid1TV1pb_code"))).background, app::GridStyles{}.ZeroNo.background);
    EXPECT_EQ(m.styleOf(0, m.columnIndex(QStringLiteral("cxGrid1TV1lessmoney"))).foreground, app::GridStyles{}.RedText.text);
    // Counted forwards from pr_su: a present stock out of step does not move it.
    db::execWrite(db(), QStringLiteral("update product set pr_nowsu = 999 where pr_no = :p"), {{QStringLiteral("p"), p10}});
    // This choice makes the price VAT-inclusive: 1,200 x 1.1 = 1,320. The quantity must still be
    // 13 although pr_nowsu was just set to 999.
    w->cmb_tax->setCurrentIndex(2);
    w->btn_view->click();
    EXPECT_EQ(value(*w, "cxGrid1TV1presentinventory"), 13);
    EXPECT_EQ(value(*w, "cxGrid1TV1PresentUnitPrice"), 1320) << "the O price made VAT-inclusive";
    w->cmb_tax->setCurrentIndex(1);
    w->btn_view->click();
    EXPECT_EQ(value(*w, "cxGrid1TV1PresentUnitPrice"), 1200) << "an O price is already VAT-exclusive";
    // A sale on the period's last day counts; one after does not.
    w->enddate->setDate(QDate(2024, 6, 1));
    // Moving the end one day, to 1 June, takes in a further sale of 5: the sold quantity goes from
    // 3 to 8 and the stock from 13 to 8.
    w->btn_view->click();
    EXPECT_EQ(value(*w, "cxGrid1TV1presentinventory"), 8);
    EXPECT_EQ(value(*w, "cxGrid1TV1mc"), 8);
}

// Runs the moving-average variant, item 1 of the cost box, once for each VAT choice. The
// quantities must stay the same while cost and value change.
TEST_F(Inventory, MovingAverageUnderEachVatChoice)
{
    auto w = open();
    w->cmb_cost->setCurrentIndex(1);
    // Each cost is the stock value divided by the 13 pieces: 15440 / 13 is about 1187.69. The
    // VAT-inclusive value is the exclusive one plus a tenth, 14400 x 1.1 = 15840.
    const struct {
        int tax;
        double cost, value;
    } cases[] = {{0, 15440.0 / 13, 15440}, {1, 14400.0 / 13, 14400}, {2, 15840.0 / 13, 15840}};
    for (const auto &c : cases) {
        w->cmb_tax->setCurrentIndex(c.tax);
        w->btn_view->click();
        ASSERT_EQ(w->cxGrid1TV1->recordCount(), 1);
        EXPECT_DOUBLE_EQ(value(*w, "cxGrid1TV1presentinventory"), 13) << c.tax;
        // These quotients have no exact binary form, so they are compared within a tolerance. The
        // value below gets a wider one because its numbers are larger.
        EXPECT_NEAR(value(*w, "cxGrid1TV1PresentUnitPrice"), c.cost, 1e-9) << c.tax;
        EXPECT_NEAR(value(*w, "cxGrid1TV1presentmoney"), c.value, 1e-6) << c.tax;
        EXPECT_DOUBLE_EQ(value(*w, "cxGrid1TV1lastinventory"), 8) << c.tax;
    }
    // With the cut-off before May's purchase, April's cost.
    w->cmb_tax->setCurrentIndex(0);
    // Ending on 1 May leaves May's purchase outside the period, so it must not enter the average
    // and the cost falls to 1105.
    w->enddate->setDate(QDate(2024, 5, 1));
    w->btn_view->click();
    EXPECT_NEAR(value(*w, "cxGrid1TV1PresentUnitPrice"), 1105, 1e-9);
}

TEST_F(Inventory, TheStockFilterAndTheShortageValue)
{
    auto w = open();
    // One expected row count for each item of the stock box, in the order of the box, for a
    // product with 13 in stock and 20 as its safety stock. Reordering or adding items there means
    // changing this array and the loop bound too.
    const int kept[] = {1, 0, 1, 0, 1, 1, 0};
    for (int item = 0; item < 7; ++item) {
        w->cmb_jango->setCurrentIndex(item);
        w->btn_view->click();
        EXPECT_EQ(w->cxGrid1TV1->recordCount(), kept[item]) << w->cmb_jango->currentText().toStdString();
    }
    // (3 - 5) x 1000 = -2000. The next two lines fix the zero cases: without stock the result is 0
    // and not -5000, and without a price it is 0 as well.
    EXPECT_EQ(reports::shortageValue(3, 5, 1000), -2000);
    EXPECT_EQ(reports::shortageValue(0, 5, 1000), 0) << "no stock, no value";
    EXPECT_EQ(reports::shortageValue(3, 5, 0), 0);
    // An inactive product is never listed.
    db::execWrite(db(), QStringLiteral("update product set pr_inout = 'O' where pr_no = :p"), {{QStringLiteral("p"), p10}});
    // Item 0 listed the product in the loop above, so an empty list now comes from the pr_inout
    // change and not from the filter.
    w->cmb_jango->setCurrentIndex(0);
    w->btn_view->click();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
}

TEST_F(Inventory, ThePickerSetsTheRangeAndThePrintNamesEveryChoice)
{
    // P20 is added before the window under test opens, because the window takes the end of its
    // product range from the products present at that time.
    const int p20 = addProduct(db(), QStringLiteral("P20"), 2);
    db::execWrite(db(), QStringLiteral("update product set pr_pummyung = :n where pr_no = :p"),
                  {{QStringLiteral("n"), u("연필")}, {QStringLiteral("p"), p20}});
    // Uses a window built directly and not open(), which would overwrite the end date being
    // checked.
    EXPECT_EQ(TPresentInventory_f(dm, *folder, QDate(2024, 5, 31)).enddate->date(), QDate::currentDate())
        << "the period ends on the computer's date";
    auto w = open();
    EXPECT_EQ(w->EndCode, QStringLiteral("P20"));
    w->btn_view->click();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 2);
    int pickers = 0;
    // The picker runs its own event loop inside trigger() below, so the code that operates it has
    // to be queued beforehand. It runs while the picker is open, and the captured counter is still
    // alive then.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<app::TProductFind_f *>(top); p && p->isVisible()) {
                // Counting the pickers matters: if none were visible the lambda would do nothing,
                // and the count of 1 checked after trigger() would expose that.
                ++pickers;
                // The order is fixed: load all products, focus the row of P20, then confirm. The
                // row can't be found before the list is filled, and the confirmation takes the
                // focused row.
                p->acFindAllExecute();
                p->pfGrid1->focusRecord(p->pfGrid1->model().findRecord(QStringLiteral("pfGrid1TV1CODE"), QStringLiteral("P20")));
                p->acChoiceExecute();
            }
    });
    w->startRange->findChild<QAction *>(QStringLiteral("startproductButton"))->trigger();
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(w->StartCode, QStringLiteral("P20"));
    // Picking a start moves the end as well, so the range P10 to P20 becomes P20 to P20.
    EXPECT_EQ(w->EndCode, QStringLiteral("P20")) << "a start pick is a range of one";
    EXPECT_EQ(w->endRange->text(), u("연필"));
    // The two rows of the previous run are gone as soon as the range changes, so the grid does not
    // show rows of another range. The next run lists P20 alone.
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0);
    w->btn_view->click();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 1);
    w->cmb_cost->setCurrentIndex(1);
    w->cmb_tax->setCurrentIndex(2);
    // The title is one text with its lines separated by carriage returns. Splitting it lets each
    // line be compared: the three choices, the product range by name, and the period.
    EXPECT_EQ(w->description().reportTitle(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")).split(QLatin1Char('\r')),
              (QStringList{u("원가 : 이동평균, 세액 : 세액 포함으로 변환, 재고 : 모두"), u("품목 : 연필 ~ 연필"),
                           u("기간 : 2024-05-01 ~ 2024-05-31")}));
    // The start code is set directly, without the picker, to bring P10 back into the range so that
    // the picture shows both products.
    w->StartCode = QStringLiteral("P10");
    w->btn_view->click();
    w->subtotalAction(QStringLiteral("ac_GroupProductGroup"))->trigger();
    w->cxGrid1TV1->expandAll();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_inventory.png")));
}
