// 품목별 거래 상세 over P10's April to June: the period figures and the stock counted back from
// the present one, the lines beneath grouped by kind word, the list choice, the group subtotal
// key and the lines' number displays.
#include "reports/summaryfixture.h"

#include "app/windowread.h"
#include "deals/ledgers/dealtrash.h"
#include "platform/grid/gridexport.h"
#include "platform/xlsx/workbook.h"
#include "platform/report/pages.h"
#include "reports/summaries/productdetail.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <map>
#include <set>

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
    // A deal of one goods line of the product; its deal number.
    int productLine(int product, const char *code, const char *date, const char *kind, double su, double dan)
    {
        app::DealEntryState s = entry(date, c01, e01);
        s.mae_gerae = QString::fromLatin1(kind);
        app::GoodsLine l;
        l.prno = product;
        l.code = QString::fromLatin1(code);
        l.pummyung = u("품");
        l.su = su;
        l.dan = dan;
        l.gum = l.sum = su * dan;
        l.prvat = QStringLiteral("N");
        s.maGrid1TV1.push_back(l);
        save(s);
        return db::scalarInt(db(), QStringLiteral("select max(cs_no) from maechul_sum"));
    }
    // A product row's box clicked, as the user opens or closes its lines.
    static void clickBox(TReportProduct6_f &w, const char *code)
    {
        grid::Grid &g = *w.cxGrid1TV1;
        const int record = g.model().findRecord(QStringLiteral("cxGrid1TV1PR_CODE"), QString::fromLatin1(code));
        ASSERT_GE(record, 0) << code;
        auto *view = g.view();
        const QRect r = view->visualRect(g.viewModel().indexOfRecord(record));
        const int boxX = view->header()->sectionViewportPosition(0) + g.indentation() / 2;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(boxX, r.center().y()));
    }
    // The lines shown under each product row: its groups with their sums, then each line.
    static std::map<QString, QStringList> shownLines(const TReportProduct6_f &w)
    {
        std::map<QString, QStringList> out;
        const grid::GridDetail &d = *w.cxGrid1TV2;
        for (const grid::DisplayedRow &r : w.cxGrid1TV1->displayedRows()) {
            if (r.kind == grid::RowKind::DetailGroup)
                out[w.cxGrid1TV1->value(r.master, QStringLiteral("cxGrid1TV1PR_CODE")).toString()]
                    << r.groupText + QLatin1Char('|') + r.summaries.join(QLatin1Char('|'));
            else if (r.kind == grid::RowKind::DetailRecord)
                out[w.cxGrid1TV1->value(r.master, QStringLiteral("cxGrid1TV1PR_CODE")).toString()]
                    << text(d, r.record, {"CH_DATE", "CH_GBCODE_FIRST", "CH_CUCODE", "CH_SALESU", "CH_SALESUM"}).join(
                           QLatin1Char('|')) + QLatin1Char('#') + d.value(r.record, QStringLiteral("CH_NO")).toString();
        }
        return out;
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

// The figures worked out from the period's lines and the later movements are those of plain sums
// over every line and adjustment, for periods whose edges fall on lines, ranges of some or every
// product, and a start after the end; moved-to-trash deals, lines typed by hand and products
// outside the range count nowhere.
TEST_F(ProductDetail, TheFiguresAreThoseOfPlainSumsOverEveryLine)
{
    const int p20 = addProduct(db(), QStringLiteral("P20"), 7);
    const int q90 = addProduct(db(), QStringLiteral("Q90"), 0);
    const auto line = [&](int product, const char *code, const char *date, const char *kind, double su, double dan) {
        return productLine(product, code, date, kind, su, dan);
    };
    line(p20, "P20", "2024-04-30", "B", 20, 100);
    line(p20, "P20", "2024-05-01", "A", 3, 300);
    line(p20, "P20", "2024-05-31", "D", -1, 300);
    line(p20, "P20", "2024-05-31", "C", -2, 100);
    line(p20, "P20", "2024-06-01", "A", 4, 300);
    const int trashed = line(p20, "P20", "2024-05-15", "A", 50, 300);
    ASSERT_EQ(ledgers::moveDealToTrash(db(), trashed), ledgers::TrashMove::Moved);
    line(q90, "Q90", "2024-05-20", "A", 9, 10);
    for (const char *date : {"2024-05-31", "2024-06-10"})
        db::execWrite(db(), QStringLiteral("insert into product_edit (pe_date, pe_pr_no, pe_su) values (:d, :p, -3)"),
                      {{QStringLiteral("d"), QString::fromLatin1(date)}, {QStringLiteral("p"), p20}});

    // Plain: every line and adjustment in a loop; the stock at the end is what it was before
    // anything moved plus every movement up to the end.
    struct Move {
        qint64 product;
        QString kind, date;
        double su, sum;
    };
    std::vector<Move> moves;
    for (QSqlQuery q = db::exec(db(), QStringLiteral("select ch_pr_no, ch_gbcode_first, ch_date, ch_salesu, ch_salesum from maechul"));
         q.next();)
        moves.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
                         q.value(4).toDouble()});
    for (QSqlQuery q = db::exec(db(), QStringLiteral("select pe_pr_no, pe_date, pe_su from product_edit")); q.next();)
        moves.push_back({q.value(0).toLongLong(), QStringLiteral("Z"), q.value(1).toString(), q.value(2).toDouble(), 0});
    const auto effect = [](const Move &m) { return m.kind == u"A" || m.kind == u"D" ? -m.su : m.su; };

    struct Case {
        const char *start, *end, *startcode, *endcode;
    };
    const Case cases[] = {{"2024-05-01", "2024-05-31", "P10", "Q90"}, {"2024-05-01", "2024-05-31", "P10", "P20"},
                          {"2024-05-02", "2024-05-30", "", "ZZZ"},     {"2024-04-30", "2024-06-01", "P20", "P20"},
                          {"2024-06-05", "2024-05-31", "P10", "Q90"},  {"2024-01-01", "2024-12-31", "P10", "Q90"}};
    for (const Case &c : cases) {
        const QString start = QString::fromLatin1(c.start), end = QString::fromLatin1(c.end);
        SCOPED_TRACE(std::string(c.start) + " " + c.end + " " + c.startcode + " " + c.endcode);
        const reports::ProductDetailRead r =
            reports::readProductDetail(db(), start, end, QString::fromLatin1(c.startcode), QString::fromLatin1(c.endcode));
        const int no = r.products.columnIndex("pr_no"), code = r.products.columnIndex("pr_code"),
                  now = r.products.columnIndex("pr_nowsu");
        ASSERT_EQ(r.figures.size(), size_t(r.products.rowCount()) * reports::kProductDetailFigures);
        std::set<qint64> listed;
        for (int row = 0; row < r.products.rowCount(); ++row) {
            const qint64 product = r.products.integer(row, no);
            const QString pcode = r.products.string(row, code);
            EXPECT_TRUE(pcode >= QLatin1String(c.startcode) && pcode <= QLatin1String(c.endcode)) << pcode.toStdString();
            listed.insert(product);
            double want[reports::kProductDetailFigures] = {};
            double stock = r.products.real(row, now);
            for (const Move &m : moves) {
                if (m.product != product)
                    continue;
                stock -= m.date > end ? effect(m) : 0;
                if (m.date < start || m.date > end || m.kind == u"Z")
                    continue;
                const int slot = m.kind == u"B" ? 0 : m.kind == u"A" ? 2 : m.kind == u"D" ? 4 : 6;
                want[slot] += m.su;
                want[slot + 1] += m.sum;
                want[reports::PeriodLines] += 1;
            }
            want[reports::EndStock] = stock;
            for (int f = 0; f < reports::kProductDetailFigures; ++f)
                EXPECT_DOUBLE_EQ(r.figures[size_t(row) * reports::kProductDetailFigures + size_t(f)], want[f])
                    << pcode.toStdString() << " " << reports::productDetailFigureNames()[f].toStdString();
        }
        // The lines: those of the listed products in the period, from the last date down; each
        // product's read alone comes in the opposite order.
        db::RowSet all;
        EXPECT_TRUE(reports::readProductDetailLines(db(), r.period, {}, all));
        std::multiset<qint64> shown, plain;
        std::map<qint64, std::vector<qint64>> byProduct;
        QString last = QStringLiteral("9999");
        const int lineNo = all.columnIndex("ch_no"), linePr = all.columnIndex("ch_pr_no"),
                  lineDate = all.columnIndex("ch_date");
        for (int row = all.rowCount() - 1; row >= 0; --row)
            byProduct[all.integer(row, linePr)].push_back(all.integer(row, lineNo));
        for (int row = 0; row < all.rowCount(); ++row) {
            shown.insert(all.integer(row, lineNo));
            EXPECT_LE(all.string(row, lineDate), last);
            last = all.string(row, lineDate);
            EXPECT_TRUE(listed.count(all.integer(row, linePr)));
        }
        for (const qint64 product : listed) {
            db::RowSet alone;
            EXPECT_FALSE(reports::readProductDetailLines(db(), r.period, {product}, alone));
            std::vector<qint64> numbers;
            for (int row = 0; row < alone.rowCount(); ++row)
                numbers.push_back(alone.integer(row, lineNo));
            EXPECT_EQ(numbers, byProduct[product]) << product;
        }
        for (QSqlQuery q = db::exec(db(), QStringLiteral("select ch_no, ch_pr_no from maechul where ch_date between :s and :e"),
                                    {{QStringLiteral("s"), start}, {QStringLiteral("e"), end}});
             q.next();)
            if (listed.count(q.value(1).toLongLong()))
                plain.insert(q.value(0).toLongLong());
        EXPECT_EQ(shown, plain);
    }
}

// The lines are read as a product's row opens, one product at a time, and "그룹 펼침" reads them
// all at once: both show, print and export what a read of every line shows.
TEST_F(ProductDetail, AnOpenedProductShowsTheLinesAReadOfAllShows)
{
    const int p20 = addProduct(db(), QStringLiteral("P20"), 0);
    // Three lines on one date, two of one kind: their order within the kind shows.
    productLine(p20, "P20", "2024-05-03", "A", 2, 100);
    productLine(p20, "P20", "2024-05-03", "B", 4, 90);
    productLine(p20, "P20", "2024-05-03", "A", 1, 110);
    productLine(p20, "P20", "2024-05-20", "C", -1, 90);
    productLine(p20, "P20", "2024-04-28", "A", 6, 100); // before the period

    // What a read of every line shows: a window whose rows all open at once.
    auto whole = open();
    whole->btn_view->click();
    whole->findChild<QPushButton *>(QStringLiteral("btn_expend"))->click();
    const std::map<QString, QStringList> all = shownLines(*whole);
    ASSERT_EQ(all.size(), 2u);
    ASSERT_EQ(all.at(QStringLiteral("P20")).size(), 3 + 4) << "three kinds, four lines in May";
    EXPECT_TRUE(all.at(QStringLiteral("P20"))[1].startsWith(u("2024-05-03|매입|C01|4|360")))
        << all.at(QStringLiteral("P20"))[1].toStdString();
    const grid::GridPrintout wholePrint = grid::gridPrintout(*whole->cxGrid1TV1);

    auto w = open();
    w->btn_view->click();
    EXPECT_EQ(w->cxGrid1TV2->model().recordCount(), 0) << "no line is read before a product opens";
    clickBox(*w, "P20");
    ASSERT_TRUE(w->cxGrid1TV1->isDetailExpanded(
        w->cxGrid1TV1->model().findRecord(QStringLiteral("cxGrid1TV1PR_CODE"), QStringLiteral("P20"))));
    std::map<QString, QStringList> shown = shownLines(*w);
    ASSERT_EQ(shown.size(), 1u) << "only the opened product's lines show";
    EXPECT_EQ(shown.at(QStringLiteral("P20")), all.at(QStringLiteral("P20")));
    EXPECT_EQ(w->cxGrid1TV2->model().recordCount(), 4) << "only its lines were read";
    clickBox(*w, "P10");
    EXPECT_EQ(shownLines(*w), all);

    // The print and the workbook hold the lines of the products opened one by one as those of
    // the window that read them all.
    const grid::GridPrintout print = grid::gridPrintout(*w->cxGrid1TV1);
    ASSERT_EQ(print.rows.size(), wholePrint.rows.size());
    for (size_t i = 0; i < print.rows.size(); ++i)
        EXPECT_EQ(print.rows[i].cells, wholePrint.rows[i].cells) << i;
    QTemporaryDir dir;
    QString error;
    const QString opened = dir.filePath(QStringLiteral("opened.xlsx")), read = dir.filePath(QStringLiteral("all.xlsx"));
    ASSERT_TRUE(grid::exportXlsx(*w->cxGrid1TV1, opened, &error)) << error.toStdString();
    ASSERT_TRUE(grid::exportXlsx(*whole->cxGrid1TV1, read, &error)) << error.toStdString();
    xlsx::WorkbookReader a, b;
    ASSERT_TRUE(a.open(opened, &error) && b.open(read, &error)) << error.toStdString();
    ASSERT_EQ(a.rowCount(), b.rowCount());
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(a.cell(r, c).text, b.cell(r, c).text) << r << "," << c;

    // "그룹 펼침" after some rows were opened one by one shows the same once more.
    w->findChild<QPushButton *>(QStringLiteral("btn_expend"))->click();
    EXPECT_EQ(shownLines(*w), all);
}

// A run with other dates shows the lines of its own period only, whether a product was open
// before or opens after it.
// More products open than one short read takes, as 그룹 펼침 leaves them, open again after a
// 조회 through the window's read (its gauge and 취소) once the refresh is over, not by a read
// on the screen thread inside it.
TEST_F(ProductDetail, ManyOpenProductsReopenAfterARunThroughTheWindowsRead)
{
    for (int i = 0; i < 60; ++i) {
        const QByteArray code = "M" + QByteArray::number(100 + i);
        productLine(addProduct(db(), QString::fromLatin1(code), 0), code.constData(), "2024-05-10", "A", 1, 100);
    }
    auto w = open();
    w->btn_view->click();
    w->findChild<QPushButton *>(QStringLiteral("btn_expend"))->click();
    const std::map<QString, QStringList> before = shownLines(*w);
    ASSERT_GT(before.size(), 50u);
    auto *read = w->findChild<app::WindowRead *>();
    ASSERT_NE(read, nullptr);
    int reads = 0;
    QObject::connect(read, &app::WindowRead::ended, [&] { ++reads; });
    w->btn_view->click();
    const int byTheRun = reads;
    EXPECT_GE(byTheRun, 1);
    QApplication::processEvents();
    EXPECT_EQ(reads, byTheRun + 1) << "the lines came through the window's read";
    EXPECT_EQ(shownLines(*w), before);
}

TEST_F(ProductDetail, ARunWithOtherDatesShowsItsOwnLinesOnly)
{
    auto w = open();
    w->btn_view->click();
    clickBox(*w, "P10");
    const QStringList may = shownLines(*w)[QStringLiteral("P10")];
    ASSERT_EQ(may.size(), 4 + 4);
    // A run again keeps the product open, its lines read anew.
    w->btn_view->click();
    EXPECT_EQ(shownLines(*w)[QStringLiteral("P10")], may);

    w->startdate->setDate(QDate(2024, 4, 1));
    w->enddate->setDate(QDate(2024, 4, 30));
    w->btn_view->click();
    if (!w->cxGrid1TV1->isDetailExpanded(0))
        clickBox(*w, "P10");
    const QStringList april = shownLines(*w)[QStringLiteral("P10")];
    QStringList dates;
    for (const QString &line : april)
        if (line.startsWith(QStringLiteral("2024-")))
            dates << line.left(10);
    EXPECT_EQ(dates, (QStringList{QStringLiteral("2024-04-10"), QStringLiteral("2024-04-15")})) << april.join(u" / ").toStdString();

    // "그룹 펼침" reads the new period's lines, not the old ones.
    w->startdate->setDate(QDate(2024, 6, 1));
    w->enddate->setDate(QDate(2024, 6, 30));
    w->btn_view->click();
    w->findChild<QPushButton *>(QStringLiteral("btn_expend"))->click();
    const QStringList june = shownLines(*w)[QStringLiteral("P10")];
    ASSERT_EQ(june.size(), 2) << june.join(u" / ").toStdString();
    EXPECT_TRUE(june[1].startsWith(u("2024-06-01|매출"))) << june[1].toStdString();
}
