/*
 * Builds a product report for a period: quantity and amount of purchases, sales and returns, the
 * stock at the period's end, and the goods lines behind a product's row. readRows() hands out a
 * read that runs readProductDetail(), which leaves the figures, the period and the products having
 * lines in a shared Figures object. The row rule then feeds those figures to the grid, and
 * readShown() sets up the line level, which loads through readProductDetailLines() on demand.
 * Figures lie in one flat array, a block of kProductDetailFigures per product in the order of the
 * product select, so rows and blocks must stay in step.
 */
#include "reports/summaries/productdetail.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/smallwindows.h"
#include "masters/products/productfind.h"
#include "platform/text/datetext.h"
#include "reports/details/detailparts.h"
#include "reports/summaries/inventory.h"

#include "app/registerwindow.h"
#include "app/windowread.h"
#include "platform/db/rowreader.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <iterator>
#include <unordered_map>

namespace kovantu::reports {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using detail::kCount;
using detail::kSum;
using detail::s;
using text::dateText;

// The comparison is exact, so an empty, longer or lower-case code gives a null string and the
// line's kind cell has no word. The detail level groups on this word, not on the code.
QString goodsKindWord(QStringView kind)
{
    if (kind == u"A")
        return s("매출");
    if (kind == u"B")
        return s("매입");
    if (kind == u"D")
        return s("반품입고");
    if (kind == u"C")
        return s("반품출고");
    return {};
}

namespace {

// Footer and group sums are chosen separately because the stock column has a footer total but no
// subtotal, while the eight period columns have both.
GridColumn number(const char *field, const QString &caption, int band, bool footer, bool group)
{
    GridColumn c = detail::column(field, caption, band, 75, ColumnKind::Number);
    if (footer)
        c.footer = kSum;
    if (group)
        c.group = kSum;
    c.negativeSummaryRed = true;
    return c;
}

// The row rule's two closures each hold the shared pointer, so the figures live as long as the
// description does. They read through it when called, and so see what the latest read left there.
template <typename Figures>
ReportDescription productDetailDescription(app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                           const std::shared_ptr<Figures> &figures)
{
    ReportDescription d;
    d.title = s("품목별 거래 상세");
    d.unit = QStringLiteral("ReportProduct6");
    d.viewRight = QStringLiteral("da_rptproduct");
    d.printRight = QStringLiteral("da_rptproduct_p");
    d.detailLayout = false;
    d.collapseAfterView = false;
    d.enterKeys = EnterKeys::PeriodOnly;
    d.defaultPeriod = [](const QDate &nowdate) {
        return app::DateRange{QDate(nowdate.year(), nowdate.month(), 1), QDate::currentDate()};
    };
    // The order of the items carries meaning: readRows() takes index 1 as all products and any
    // other index as traded products.
    d.criteria = {{QStringLiteral("cmb_list"), s("목록"), {s("거래된 품목"), s("전체 품목")}, {}, true}};
    d.bands = {GridBand(s("품목분류"), true, QStringLiteral("band0")), GridBand(s("품목"), true, QStringLiteral("band1")),
               GridBand(s("매입"), true, QStringLiteral("band2")),     GridBand(s("매출"), true, QStringLiteral("band3")),
               GridBand(s("반품입고"), true, QStringLiteral("band4")), GridBand(s("반품출고"), true, QStringLiteral("band5")),
               GridBand(s("현재고"), true, QStringLiteral("band6"))};
    std::vector<GridColumn> &c = d.columns;
    c.push_back(detail::column("cxGrid1TV1PB_CODE", s("코드"), 0, 50));
    c.push_back(detail::column("cxGrid1TV1PB_NAME", s("분류명"), 0, 90));
    c.push_back(detail::column("cxGrid1TV1PR_CODE", s("코드"), 1, 60));
    GridColumn name = detail::column("cxGrid1TV1PR_PUMMYUNG", s("품명"), 1, 120);
    name.footer = kCount;
    c.push_back(name);
    c.push_back(detail::column("cxGrid1TV1PR_GUKUK", s("규격"), 1, 80));
    c.push_back(detail::column("cxGrid1TV1PR_DANWI", s("단위"), 1, 40));
    const char *const sums[8] = {"cxGrid1TV1PERIOD_MISU", "cxGrid1TV1PERIOD_MISUM", "cxGrid1TV1PERIOD_MCSU",
                                 "cxGrid1TV1PERIOD_MCSUM", "cxGrid1TV1PERIOD_BISU", "cxGrid1TV1PERIOD_BISUM",
                                 "cxGrid1TV1PERIOD_BCSU", "cxGrid1TV1PERIOD_BCSUM"};
    const QStringList figureNames = productDetailFigureNames();
    // Even positions are quantities and odd ones amounts, two to a band. For i = 5 the column is
    // PERIOD_BISUM, captioned as an amount, in band 2 + 5 / 2 = 4, and fed by figureNames[5],
    // period_bisum. The sums array must therefore keep the order of productDetailFigureNames().
    for (int i = 0; i < 8; ++i) {
        c.push_back(number(sums[i], i % 2 ? s("금액") : s("수량"), 2 + i / 2, true, true));
        d.numbers[QString::fromLatin1(sums[i])] = i % 2 ? NumberRule::Amount : NumberRule::Quantity;
        d.cells.push_back({QString::fromLatin1(sums[i]), {QLatin1Char('=') + figureNames[i]}, {}});
    }
    c.push_back(number("cxGrid1TV1BEFORE_SU", s("수량"), 6, true, false));
    d.numbers[QStringLiteral("cxGrid1TV1BEFORE_SU")] = NumberRule::Quantity;
    c.push_back(detail::hiddenColumn("cxGrid1TV1productgroup", s("품목분류"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1PB_NO", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1PR_NO", QString(), true));
    d.rowKey = QStringLiteral("cxGrid1TV1PR_NO");
    d.groupLinked = detail::names({"cxGrid1TV1PB_CODE", "cxGrid1TV1PB_NAME", "cxGrid1TV1PR_CODE", "cxGrid1TV1PR_PUMMYUNG",
                                   "cxGrid1TV1PR_GUKUK", "cxGrid1TV1PR_DANWI", "cxGrid1TV1productgroup"});
    d.zeroNo = {{QStringLiteral("cxGrid1TV1PB_NO"), detail::names({"cxGrid1TV1PB_CODE", "cxGrid1TV1PB_NAME"})}};
    const std::pair<const char *, const char *> copies[] = {
        {"cxGrid1TV1PB_CODE", "pb_code"},       {"cxGrid1TV1PB_NAME", "pb_name"},   {"cxGrid1TV1PR_CODE", "pr_code"},
        {"cxGrid1TV1PR_PUMMYUNG", "pr_pummyung"}, {"cxGrid1TV1PR_GUKUK", "pr_gukuk"}, {"cxGrid1TV1PR_DANWI", "pr_danwi"}};
    for (const auto &[field, source] : copies)
        d.cells.push_back(cells::copy(QString::fromLatin1(field), QString::fromLatin1(source)));
    // The stock shown is that at the end of the period: the present stock with the movements after
    // the end date undone. With nothing dated after the end date it equals the present stock.
    d.cells.push_back({QStringLiteral("cxGrid1TV1BEFORE_SU"), {QLatin1Char('=') + figureNames[EndStock]}, {}});
    // The figures the read worked out, row by row; "거래된 품목" keeps the products with a line.
    RowRule rule;
    rule.outputs = figureNames;
    // The figures were worked out with the rows, so nothing is computed or read here. They are
    // copied only when their count fits both the output and the rows: a set belonging to a
    // different number of products would put values on the wrong rows, and then the output is left
    // as it came.
    rule.make = [figures](db::Database &, const db::RowSet &rows, std::vector<double> &out) {
        if (figures->values.size() == out.size() && out.size() == size_t(rows.rowCount()) * kProductDetailFigures)
            out = figures->values;
    };
    // The test is on the number of lines, not on quantities, so a product whose sale of 5 and
    // correction of -5 add up to zero still stays in the list.
    rule.keep = [figures](const double *v) { return !figures->traded || v[PeriodLines] > 0; };
    d.rowRule = rule;
    // The subtotal key the group code and name make, as in the stock window.
    d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1productgroup"), {QStringLiteral("pb_code"), QStringLiteral("pb_name")}));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1PB_NO"), QStringLiteral("pb_no")));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1PR_NO"), QStringLiteral("pr_no")));
    d.groupEmptyName = QStringLiteral("ac_GroupEmpty");
    d.subtotals = {{QStringLiteral("btn_productgroup"), s("품목분류"), QString(),
                    {SubtotalAction{QStringLiteral("ac_GroupProductGroup"), s("소계 품목분류"),
                                    QStringLiteral("cxGrid1TV1productgroup"), {}, {}}},
                    s("소계 품목분류")}};
    d.codeRange = productCodeRange(dm, folder, QStringLiteral("ReportProduct6Start"),
                                   QStringLiteral("ReportProduct6End"), QStringLiteral("TReportProduct6_f"), false);
    return d;
}

std::vector<GridColumn> lineColumns(app::Tdbmdl_f &dm)
{
    std::vector<GridColumn> c;
    const auto text = [&](const char *field, const char *caption, int width) {
        GridColumn col = detail::column(field, s(caption), -1, width);
        c.push_back(col);
    };
    text("CH_DATE", "날짜", 80);
    text("CH_GBCODE_FIRST", "구분", 70);
    text("CH_CUCODE", "코드", 60);
    text("CH_CUNICK", "거래처명", 140);
    // With a setting named, decimalsFormat() writes the column's number format and the sum's
    // format through the two pointers. Without one the column keeps its own format and the sum
    // shows whole numbers. Unit prices are not summed, as their total would mean nothing.
    const auto num = [&](const char *field, const char *caption, const QString &setting, bool summed) {
        GridColumn col = detail::column(field, s(caption), -1, 85, ColumnKind::Number);
        QString sum = QStringLiteral("#,##0");
        if (!setting.isEmpty())
            col.numberFormatSet = decimalsFormat(dm.setting(setting), &col.numberFormat, &sum);
        if (summed)
            col.group = {grid::SummaryKind::Sum, sum};
        col.negativeSummaryRed = true;
        c.push_back(col);
    };
    num("CH_SALESU", "수량", QStringLiteral("ki_sosu_su"), true);
    num("CH_SALEDAN", "단가", QStringLiteral("ki_sosu_dan"), false);
    num("CH_SALEGUM", "공급가액", {}, true);
    num("CH_SALEVAT", "세액", {}, true);
    num("CH_SALESUM", "합계액", {}, true);
    // The keys are hidden but needed: CH_PR_NO is the field that ties a line to its product row in
    // setDetail().
    for (const char *key : {"CH_NO", "CH_CU_NO", "CH_PR_NO"}) {
        GridColumn k = detail::hiddenColumn(key, QString(), true);
        c.push_back(k);
    }
    return c;
}

} // namespace

// The figures are made before the base class is built, because the description given to the base
// already captures them. The member figures_ is initialised later than the base and could not
// supply them.
TReportProduct6_f::TReportProduct6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent)
    : TReportProduct6_f(dm, folder, nowdate, parent, std::make_shared<Figures>())
{
}

// Description and member share one object. The move into figures_ is fine because bases are
// initialised before members, so the description has taken its copies of the pointer by then.
TReportProduct6_f::TReportProduct6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent, std::shared_ptr<Figures> figures)
    : TReportFrame_f(productDetailDescription(dm, folder, figures), dm, folder, nowdate, parent),
      figures_(std::move(figures))
{
    setObjectName(QStringLiteral("TReportProduct6_f"));
    cmb_list = criteria.at(QStringLiteral("cmb_list"));
    cxGrid1TV2 = cxGrid1TV1->setDetail(lineColumns(dm), QStringLiteral("cxGrid1TV1PR_NO"), QStringLiteral("CH_PR_NO"));
    cxGrid1TV2->setObjectName(QStringLiteral("cxGrid1TV2"));
    cxGrid1TV2->setGroupCountFormat(QStringLiteral("Count=#,##0"));
    // Lines are grouped by the kind's word, so the column sums appear per kind: purchases and
    // sales are not added together within a group.
    cxGrid1TV2->setGrouping(QStringLiteral("CH_GBCODE_FIRST"));
}

// Names stand in slot order, since the code finds them by position: the first eight are pairs of
// quantity and total, and EndStock indexes this list too. A name added or moved here needs the
// same change in the slots and in the column list of the description.
QStringList productDetailFigureNames()
{
    return {QStringLiteral("period_misu"), QStringLiteral("period_misum"), QStringLiteral("period_mcsu"),
            QStringLiteral("period_mcsum"), QStringLiteral("period_bisu"), QStringLiteral("period_bisum"),
            QStringLiteral("period_bcsu"), QStringLiteral("period_bcsum"), QStringLiteral("before_su"),
            QStringLiteral("countdeal")};
}

// The left join keeps products without a group, giving them group number 0. Ordering by pr_no
// after the code fixes the order of products that share a code. A product with a null code fails
// the between and is not listed.
QString productDetailProductsSql()
{
    return QStringLiteral("select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, coalesce(b.pb_no, 0) pb_no,"
                          " b.pb_code, b.pb_name, coalesce(p.pr_nowsu, 0) pr_nowsu"
                          " from product p left join pr_bunryu b on b.pb_no = p.pr_pb_no"
                          " where p.pr_code between :startcode and :endcode order by p.pr_code, p.pr_no");
}

namespace {

// The columns of a line read, in this order: the detail level takes them by position.
const char *const kLineColumns[] = {"ch_no",     "ch_cu_no",  "ch_pr_no",  "ch_date",   "ch_cucode",  "ch_cunick",
                                    "ch_gbcode_first", "ch_salesu", "ch_saledan", "ch_salegum", "ch_salevat", "ch_salesum"};

// Position of a column in the line select, or -1 when it is not among them. The match is
// case-sensitive, so callers pass lower-case names.
int lineColumn(const char *name)
{
    for (int i = 0; i < int(std::size(kLineColumns)); ++i)
        if (qstrcmp(kLineColumns[i], name) == 0)
            return i;
    return -1;
}

// Past this many products opened at once, one read of the range's lines costs less than one
// read per product.
constexpr int kProductsRead = 50;

} // namespace

// When the code range covers all products, the join would filter nothing and is left out; the
// statement then has no :startcode or :endcode. Lines with product number 0 are dropped here, and
// those of a product no longer in the table are skipped by the caller's lookup.
QString productDetailTotalsSql(bool wholeRange)
{
    // Grouped by product and kind, which no index orders: the engine reads the period's lines in
    // their storage order and sums them in one sort, never fetching them along the product index.
    const QString columns = QStringLiteral(
        "select m.ch_pr_no, m.ch_gbcode_first, count(*), sum(m.ch_salesu), sum(m.ch_salesum) from maechul m");
    if (wholeRange)
        return columns + QStringLiteral(" where m.ch_date between :startdate and :enddate and m.ch_pr_no <> 0"
                                        " group by m.ch_pr_no, m.ch_gbcode_first");
    return columns + QStringLiteral(" join product p on p.pr_no = m.ch_pr_no and p.pr_code between :startcode and :endcode"
                                    " where m.ch_date between :startdate and :enddate group by m.ch_pr_no, m.ch_gbcode_first");
}

// The select list is built from kLineColumns, so positions found by lineColumn() hold for all
// three statements. With oneProduct set, wholeRange has no effect. That form runs oldest first and
// the other two newest first, which is why readProductDetailLines() reports the direction it used.
QString productDetailLinesSql(bool wholeRange, bool oneProduct)
{
    QStringList names;
    for (const char *c : kLineColumns)
        names << QStringLiteral("m.") + QLatin1String(c);
    const QString columns = QStringLiteral("select ") + names.join(QStringLiteral(", ")) + QStringLiteral(" from maechul m");
    // A product's lines along the product index from its first date; the range's down the date
    // and number index, so the engine sorts nothing and a product's lines come in one order,
    // read alone or with all.
    if (oneProduct)
        return columns + QStringLiteral(" where m.ch_pr_no = :product and m.ch_date between :startdate and :enddate"
                                        " order by m.ch_date, m.ch_no");
    if (wholeRange)
        return columns + QStringLiteral(" where m.ch_date between :startdate and :enddate and m.ch_pr_no <> 0"
                                        " order by m.ch_date desc, m.ch_no desc");
    return columns + QStringLiteral(" join product p on p.pr_no = m.ch_pr_no and p.pr_code between :startcode and :endcode"
                                    " where m.ch_date between :startdate and :enddate order by m.ch_date desc, m.ch_no desc");
}

// Movements strictly after the end date, since those on the day itself belong to the period.
// Adjustments get the kind 'Z' to join the goods kinds in laterSign(). No code range is applied;
// products not listed are skipped when the sums are taken in.
QString productLaterMovesSql()
{
    return QStringLiteral("select ch_pr_no, ch_gbcode_first, sum(ch_salesu) from maechul where ch_date > :enddate"
                          " group by ch_pr_no, ch_gbcode_first"
                          " union all select pe_pr_no, 'Z', sum(pe_su) from product_edit where pe_date > :enddate"
                          " group by pe_pr_no");
}

namespace {

// The figure a goods line of this kind adds its quantity to (its total to the next); -1 for none.
int periodSlot(QStringView kind)
{
    // The returned slot takes the quantity and the one after it the total, so the two must stay
    // adjacent. Kind D, for example, adds to PeriodBiSu and PeriodBiSu + 1.
    if (kind.size() != 1)
        return -1;
    switch (kind.at(0).unicode()) {
    case u'B': return PeriodMiSu;
    case u'A': return PeriodMcSu;
    case u'D': return PeriodBiSu;
    case u'C': return PeriodBcSu;
    default: return -1;
    }
}

// What a later movement of this kind did to the present stock, undone: purchases, returns out
// and adjustments added to it, sales and returns in took from it.
double laterSign(QStringView kind)
{
    // With 100 in stock now, and 30 bought and 20 sold after the end date, the stock at the end
    // was 100 - 30 + 20 = 90. An adjustment of -5 is undone as +5. An unknown kind gets 0 and
    // leaves the stock alone.
    if (kind.size() != 1)
        return 0;
    switch (kind.at(0).unicode()) {
    case u'B': case u'C': case u'Z': return -1;
    case u'A': case u'D': return 1;
    default: return 0;
    }
}

} // namespace

// Four sets are read in one snapshot: products, the count of those outside the code range, the
// period's totals and the later movements. The sums are then spread over the products' blocks. A
// movement recorded between two of these reads would otherwise count in one and not the other, and
// the stock would come out wrong.
ProductDetailRead readProductDetail(db::Database &db, const QString &startdate, const QString &enddate,
                                    const QString &startcode, const QString &endcode)
{
    const db::ReadSnapshot snapshot(db); // the present stock and the movements walked back from it
    const db::Params range{{QStringLiteral("startcode"), startcode}, {QStringLiteral("endcode"), endcode}};
    ProductDetailRead r;
    r.products = db::readRows(db, productDetailProductsSql(), range);
    // Null codes are counted as outside, because between does not match them. The range is whole
    // only when this count is exactly 0, so a single product without a code keeps the join in the
    // later statements.
    const db::RowSet outside = db::readRows(
        db, QStringLiteral("select count(*) from product where pr_code is null or pr_code not between :startcode and :endcode"),
        range);
    r.period = {startdate, enddate, startcode, endcode, outside.rowCount() == 1 && outside.integer(0, 0) == 0};
    db::Params p{{QStringLiteral("startdate"), startdate}, {QStringLiteral("enddate"), enddate}};
    // The code parameters are bound only for the statement that names them; the whole-range form
    // has no place for them.
    if (!r.period.wholeRange)
        p.insert(p.end(), range.begin(), range.end());
    const db::RowSet totals = db::readRows(db, productDetailTotalsSql(r.period.wholeRange), p);
    const db::RowSet later = db::readRows(db, productLaterMovesSql(), {{QStringLiteral("enddate"), enddate}});

    const db::RowSet &products = r.products;
    const int no = products.columnIndex("pr_no"), now = products.columnIndex("pr_nowsu");
    // The map points straight into r.figures, which is sized and zeroed before the first pointer
    // is taken. The vector must not grow while the map is in use, or the pointers would dangle.
    std::unordered_map<qint64, double *> byProduct;
    byProduct.reserve(size_t(products.rowCount()));
    r.figures.assign(size_t(products.rowCount()) * kProductDetailFigures, 0.0);
    for (int row = 0; row < products.rowCount(); ++row) {
        double *f = r.figures.data() + size_t(row) * kProductDetailFigures;
        f[EndStock] = products.real(row, now);
        byProduct.emplace(products.integer(row, no), f);
    }
    for (int row = 0; row < totals.rowCount(); ++row) {
        const auto at = byProduct.find(totals.integer(row, 0));
        // The whole-range totals do not join the product table, so a line may carry a product
        // number that has no row here.
        if (at == byProduct.end())
            continue;
        at->second[PeriodLines] += double(totals.integer(row, 2)); // a line of any kind counts as dealt
        if (const int slot = periodSlot(totals.text(row, 1)); slot >= 0) {
            at->second[slot] += totals.real(row, 3);
            at->second[slot + 1] += totals.real(row, 4);
        }
    }
    // EndStock began as the present stock, and each kind's later sum is now taken back out of it.
    // A product may come up several times, once per kind and once more for adjustments.
    for (int row = 0; row < later.rowCount(); ++row)
        if (const auto at = byProduct.find(later.integer(row, 0)); at != byProduct.end())
            at->second[EndStock] += laterSign(later.text(row, 1)) * later.real(row, 2);
    return r;
}

// Returns true when the lines came newest first and false when they came oldest first, so the grid
// can bring both to one order. An empty product list asks for the lines of the whole code range.
bool readProductDetailLines(db::Database &db, const ProductDetailPeriod &period, const std::vector<qint64> &products,
                            db::RowSet &into)
{
    db::Params p{{QStringLiteral("startdate"), period.startdate}, {QStringLiteral("enddate"), period.enddate}};
    const auto read = [&](const QString &sql) {
        db::RowReader reader(db, sql, p);
        while (reader.fetch(into) > 0) {
        }
    };
    // At 50 products there are 50 short reads; at 51 one read covers the range and also brings
    // lines of products that were not asked for.
    if (products.empty() || products.size() > size_t(kProductsRead)) {
        if (!period.wholeRange)
            p.insert(p.end(), {{QStringLiteral("startcode"), period.startcode}, {QStringLiteral("endcode"), period.endcode}});
        read(productDetailLinesSql(period.wholeRange));
        return true;
    }
    // One statement, prepared once, each product's lines a short walk of its own index range.
    const QString one = productDetailLinesSql(period.wholeRange, true);
    // The product goes in as the last parameter so the loop can replace it through back(). The
    // read closure holds the parameters by reference and so sees the new value each time.
    p.emplace_back(QStringLiteral("product"), QVariant());
    for (const qint64 product : products) {
        p.back().second = product;
        read(one);
    }
    return false;
}

// The returned closure works on copies of the dates and codes and on the shared figures, not on
// the window's fields, so edits made after it was handed out do not change what it reads.
RowRead TReportProduct6_f::readRows()
{
    const bool traded = cmb_list->currentIndex() != 1;
    figures_->traded = traded;
    // The figures are the read's own until it ends: a 조회 over this one waits for it to let go.
    return [start = dateText(startdate->date()), end = dateText(enddate->date()), startCode = StartCode,
            endCode = EndCode, figures = figures_](db::Database &db) {
        ProductDetailRead read = readProductDetail(db, start, end, startCode, endCode);
        figures->held.clear();
        const int no = read.products.columnIndex("pr_no");
        // Products with at least one line are noted for the grid's detail level. This has to come
        // before the figures are moved away below.
        for (int row = 0; row < read.products.rowCount(); ++row)
            if (read.figures[size_t(row) * kProductDetailFigures + PeriodLines] > 0)
                figures->held.emplace_back(read.products.integer(row, no));
        figures->values = std::move(read.figures);
        // The period is kept with the figures so that lines opened later match the rows on screen,
        // even if the date fields have been changed since.
        figures->period = read.period;
        return std::move(read.products);
    };
}

// Maps the detail grid's columns to the line select and gives the grid two ways to load: some for
// a few products and all for the whole range. It uses what the last read left in figures_, so it
// has to run after that read.
void TReportProduct6_f::readShown()
{
    // The lines are read a product at a time as its row opens, all at once for "그룹 펼침".
    const grid::GridModel &m = cxGrid1TV2->model();
    grid::GridDetail::Source source;
    source.held = figures_->held;
    source.columns.resize(size_t(m.columnCount()));
    // Grid fields are the select's column names in upper case, so lowering them gives the
    // position. The kind is absent from this list because its cell is computed from the code.
    for (const char *field : {"CH_NO", "CH_CU_NO", "CH_PR_NO", "CH_DATE", "CH_CUCODE", "CH_CUNICK", "CH_SALESU",
                              "CH_SALEDAN", "CH_SALEGUM", "CH_SALEVAT", "CH_SALESUM"})
        source.columns[size_t(m.columnIndex(QString::fromLatin1(field)))].column =
            lineColumn(QString::fromLatin1(field).toLower().toLatin1().constData());
    source.columns[size_t(m.columnIndex(QStringLiteral("CH_GBCODE_FIRST")))].compute =
        [kind = lineColumn("ch_gbcode_first")](const db::RowSet &r, int row) {
            return QVariant(goodsKindWord(r.text(row, kind)));
        };
    // The closures take the period by value, so a later read that replaces figures_->period does
    // not change the dates of a source already set.
    const ProductDetailPeriod period = figures_->period;
    QPointer<TReportProduct6_f> self(this);
    // The error is copied, as the handler's exception is gone by the time the timer fires. The
    // window is checked again then, since it may have closed in between.
    const auto failed = [self](const db::DbError &e) {
        // Told once the grid has finished what asked for the lines.
        QTimer::singleShot(0, self.data(), [self, e] {
            if (self)
                app::showReadFailure(self, QStringLiteral("조회하지 못했습니다."), e);
        });
    };
    // Reads directly on the data module's connection. False tells the grid that nothing usable
    // came; the message follows from failed().
    source.some = [&db = dm_.FDConnection1, period, failed](const std::vector<QVariant> &keys, db::RowSet &into,
                                                            bool &lastFirst) {
        std::vector<qint64> products;
        products.reserve(keys.size());
        for (const QVariant &k : keys)
            products.push_back(k.toLongLong());
        try {
            lastFirst = readProductDetailLines(db, period, products, into);
            return true;
        } catch (const db::DbError &e) {
            failed(e);
            return false;
        }
    };
    // The same limit as in readProductDetailLines(), so requests up to it take the
    // product-by-product path there.
    source.someAtMost = kProductsRead;
    // An empty product list selects the range read. The rows and their direction travel back
    // together as one pair, because the read's closure has no access to lastFirst. No result, a
    // failure or a closed window gives a null pointer, and lastFirst is then left unset.
    source.all = [self, period, failed](bool &lastFirst) -> std::shared_ptr<db::RowSet> {
        if (!self)
            return nullptr;
        try {
            using Read = std::pair<std::shared_ptr<db::RowSet>, bool>;
            std::optional<Read> got = app::WindowRead::of(self, self->dm_.FDConnection1).run<Read>([period](db::Database &db) {
                auto rows = std::make_shared<db::RowSet>();
                const bool lastFirst = readProductDetailLines(db, period, {}, *rows);
                return Read{std::move(rows), lastFirst};
            });
            if (!got)
                return nullptr;
            lastFirst = got->second;
            return got->first;
        } catch (const db::DbError &e) {
            failed(e);
            return nullptr;
        }
    };
    cxGrid1TV2->setSource(std::move(source));
}

} // namespace kovantu::reports
