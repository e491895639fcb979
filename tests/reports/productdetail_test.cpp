// 품목별 거래 상세 over P10's April to June: the period figures and the stock counted back from
// the present one, the lines beneath grouped by kind word, the list choice, the group subtotal
// key and the lines' number displays.
#include "reports/summaryfixture.h"

#include "platform/grid/gridexport.h"
#include "platform/report/pages.h"
#include "reports/summaries/productdetail.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

using namespace kovantu;
using namespace kovantu::test;
using reports::TReportProduct6_f;

namespace {

class ProductDetail : public SummaryFixture {
protected:
    std::unique_ptr<TReportProduct6_f> open()
    {
        auto w = std::make_unique<TReportProduct6_f>(dm, *folder, QDate(2024, 5, 31));
        w->resize(1300, 640);
        w->show();
        QApplication::processEvents();
        w->startdate->setDate(QDate(2024, 5, 1));
        w->enddate->setDate(QDate(2024, 5, 31));
        return w;
    }
    template <typename G>
    static QStringList text(const G &g, int record, std::initializer_list<const char *> fields)
    {
        QStringList out;
        for (const char *f : fields)
            out << g.model().displayText(record, g.model().columnIndex(QString::fromLatin1(f)));
        return out;
    }
};

} // namespace

TEST_F(ProductDetail, TheProductsPeriodAndItsLinesByKind)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), u("품목별 거래 상세"));
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 1);
    EXPECT_EQ(text(*w->cxGrid1TV1, 0, {"cxGrid1TV1PR_CODE", "cxGrid1TV1PERIOD_MISU", "cxGrid1TV1PERIOD_MISUM",
                                       "cxGrid1TV1PERIOD_MCSU", "cxGrid1TV1PERIOD_MCSUM", "cxGrid1TV1PERIOD_BISU",
                                       "cxGrid1TV1PERIOD_BISUM", "cxGrid1TV1PERIOD_BCSU", "cxGrid1TV1PERIOD_BCSUM",
                                       "cxGrid1TV1BEFORE_SU"}),
              (QStringList{"P10", "5", "6,600", "3", "4,950", "-1", "-1,650", "-2", "-2,640", "13"}));
    // "그룹 펼침" opens the product's lines beneath its row.
    w->findChild<QPushButton *>(QStringLiteral("btn_expend"))->click();
    const auto lines = [&] {
        QStringList groups;
        QStringList kinds;
        for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows()) {
            if (r.kind == grid::RowKind::DetailGroup)
                groups << r.groupText + QLatin1Char('|') + r.summaries.join(QLatin1Char('|'));
            else if (r.kind == grid::RowKind::DetailRecord)
                kinds << w->cxGrid1TV2->value(r.record, QStringLiteral("CH_GBCODE_FIRST")).toString();
        }
        return std::pair{groups, kinds};
    };
    const auto [groups, kinds] = lines();
    // One group per kind word, each with its count and sums.
    EXPECT_EQ(kinds, (QStringList{u("매입"), u("매출"), u("반품입고"), u("반품출고")}));
    ASSERT_EQ(groups.size(), 4);
    EXPECT_TRUE(groups[0].contains(u("매입 (Count=1)")) && groups[0].contains(QStringLiteral("|6,600")) &&
                groups[0].contains(QStringLiteral("|6,000|")))
        << groups[0].toStdString();
    EXPECT_TRUE(groups[3].contains(u("반품출고 (Count=1)")) && groups[3].contains(QStringLiteral("|-2,640")))
        << groups[3].toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(screenshotPath("report_product_detail.png")));

    // A run again closes nothing.
    w->btn_view->click();
    EXPECT_EQ(lines().second, kinds);

    // The print and the workbook hold the lines under their product.
    grid::GridPrintout print = grid::gridPrintout(*w->cxGrid1TV1);
    QStringList printed;
    for (const report::TableRow &r : print.rows)
        if (r.detail && r.kind == report::TableRow::Detail)
            printed << r.cells.value(1) + QLatin1Char('|') + r.cells.value(8);
    EXPECT_EQ(printed, (QStringList{u("매입|6,600"), u("매출|4,950"), u("반품입고|-1,650"), u("반품출고|-2,640")}));
    report::TableReport doc = grid::gridReport(*w->cxGrid1TV1, w->windowTitle(), report::gridPrintFrame());
    doc.setReportTitle(QStringLiteral("기간 : 2024-05-01 ~ 2024-05-31"));
    EXPECT_TRUE(report::renderPage(doc, 0).save(screenshotPath("report_product_detail_print.png")));
}

TEST_F(ProductDetail, TheEndStockCountsBackFromThePresentStockAtEveryEndDate)
{
    auto w = open();
    w->cmb_list->setCurrentIndex(1);
    const std::pair<QDate, double> ends[] = {{QDate(2024, 4, 30), 8}, {QDate(2024, 5, 19), 9}, {QDate(2024, 5, 31), 13},
                                             {QDate(2024, 6, 1), 8}, {QDate(2024, 12, 31), 8}};
    for (const auto &[end, stock] : ends) {
        w->enddate->setDate(end);
        w->btn_view->click();
        ASSERT_EQ(w->cxGrid1TV1->recordCount(), 1);
        EXPECT_DOUBLE_EQ(w->cxGrid1TV1->value(0, QStringLiteral("cxGrid1TV1BEFORE_SU")).toDouble(), stock)
            << end.toString(Qt::ISODate).toStdString();
    }
    // A start after the end: no period figures, the later lines still undone.
    w->startdate->setDate(QDate(2024, 6, 5));
    w->enddate->setDate(QDate(2024, 5, 31));
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 1);
    EXPECT_DOUBLE_EQ(w->cxGrid1TV1->value(0, QStringLiteral("cxGrid1TV1BEFORE_SU")).toDouble(), 13);
    EXPECT_DOUBLE_EQ(w->cxGrid1TV1->value(0, QStringLiteral("cxGrid1TV1PERIOD_MCSU")).toDouble(), 0);
}

TEST_F(ProductDetail, TradedProductsOnlyAndAnInactiveOneListedLikeAnyOther)
{
    const int p30 = addProduct(db(), QStringLiteral("P30"), 0);
    db::execWrite(db(), QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_su) values ('2024-05-03', :p, 2)"),
                  {{QStringLiteral("p"), p30}});
    db::execWrite(db(), QStringLiteral("update product set pr_inout = 'O' where pr_no = :p"), {{QStringLiteral("p"), p10}});
    auto w = open();
    w->btn_view->click();
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 1) << "only a line counts as dealt";
    EXPECT_EQ(w->cxGrid1TV1->value(0, QStringLiteral("cxGrid1TV1PR_CODE")).toString(), QStringLiteral("P10"));
    w->cmb_list->setCurrentIndex(1);
    EXPECT_EQ(w->cxGrid1TV1->recordCount(), 0) << "a change of the list empties the grid";
    w->btn_view->click();
    ASSERT_EQ(w->cxGrid1TV1->recordCount(), 2);
    EXPECT_EQ(w->cxGrid1TV1->value(1, QStringLiteral("cxGrid1TV1BEFORE_SU")).toDouble(), 2);
}

TEST_F(ProductDetail, TheGroupSubtotalSplitsByProductGroup)
{
    const int g = db::insertReturningKey(db(), QStringLiteral("insert into pr_bunryu (pb_code, pb_name) values ('G01', :n)"),
                                         QStringLiteral("pb_no"), {{QStringLiteral("n"), u("문구")}});
    db::execWrite(db(), QStringLiteral("update product set pr_pb_no = :g where pr_no = :p"),
                  {{QStringLiteral("g"), g}, {QStringLiteral("p"), p10}});
    addProduct(db(), QStringLiteral("P30"), 3);
    auto w = open();
    w->cmb_list->setCurrentIndex(1);
    w->btn_view->click();
    w->subtotalAction(QStringLiteral("ac_GroupProductGroup"))->trigger();
    QStringList groups;
    for (const grid::DisplayedRow &r : w->cxGrid1TV1->displayedRows())
        if (r.kind == grid::RowKind::Group)
            groups << r.groupText;
    ASSERT_EQ(groups.size(), 2) << "one group per product group";
    EXPECT_TRUE(groups[1].contains(u("G01 문구"))) << groups[1].toStdString();
}

TEST_F(ProductDetail, LinesShowThePriceByItsOwnDecimalsAndAmountsWhole)
{
    setSetting("ki_sosu_su", QStringLiteral("2"));
    setSetting("ki_sosu_dan", QStringLiteral("1"));
    auto w = open();
    w->btn_view->click();
    const grid::GridDetail &lines = *w->cxGrid1TV2;
    int purchase = -1;
    for (int r = 0; r < lines.recordCount(); ++r)
        if (lines.value(r, QStringLiteral("CH_GBCODE_FIRST")).toString() == u("매입"))
            purchase = r;
    ASSERT_GE(purchase, 0);
    EXPECT_EQ(text(lines, purchase, {"CH_SALESU", "CH_SALEDAN", "CH_SALEGUM", "CH_SALEVAT", "CH_SALESUM"}),
              (QStringList{"5.00", "1,200.0", "6,000", "600", "6,600"}));
}
