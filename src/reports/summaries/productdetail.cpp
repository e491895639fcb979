#include "reports/summaries/productdetail.h"

#include "app/dbmdl.h"
#include "app/libmain.h"
#include "app/smallwindows.h"
#include "masters/products/productfind.h"
#include "platform/text/datetext.h"
#include "reports/details/detailparts.h"
#include "reports/summaries/inventory.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace kovantu::reports {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using detail::kCount;
using detail::kSum;
using detail::s;
using text::dateText;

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

ReportDescription productDetailDescription(app::Tdbmdl_f &dm, const app::ProgramFolder &folder)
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
    const char *const sums[8][2] = {{"cxGrid1TV1PERIOD_MISU", "period_misu"}, {"cxGrid1TV1PERIOD_MISUM", "period_misum"},
                                    {"cxGrid1TV1PERIOD_MCSU", "period_mcsu"}, {"cxGrid1TV1PERIOD_MCSUM", "period_mcsum"},
                                    {"cxGrid1TV1PERIOD_BISU", "period_bisu"}, {"cxGrid1TV1PERIOD_BISUM", "period_bisum"},
                                    {"cxGrid1TV1PERIOD_BCSU", "period_bcsu"}, {"cxGrid1TV1PERIOD_BCSUM", "period_bcsum"}};
    for (int i = 0; i < 8; ++i) {
        c.push_back(number(sums[i][0], i % 2 ? s("금액") : s("수량"), 2 + i / 2, true, true));
        d.numbers[QString::fromLatin1(sums[i][0])] = i % 2 ? NumberRule::Amount : NumberRule::Quantity;
        d.cells.push_back(cells::number(QString::fromLatin1(sums[i][0]), QString::fromLatin1(sums[i][1])));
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
    // The present stock with every later movement undone.
    d.cells.push_back({QStringLiteral("cxGrid1TV1BEFORE_SU"),
                       {QStringLiteral("pr_nowsu"), QStringLiteral("after_misu"), QStringLiteral("after_bcsu"),
                        QStringLiteral("after_mcsu"), QStringLiteral("after_bisu"), QStringLiteral("after_jjsu")},
                       [](const db::RowSet &r, int row, const std::vector<int> &k) -> QVariant {
                           return r.real(row, k[0]) - r.real(row, k[1]) - r.real(row, k[2]) + r.real(row, k[3]) +
                                  r.real(row, k[4]) - r.real(row, k[5]);
                       }});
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
    for (const char *key : {"CH_NO", "CH_CU_NO", "CH_PR_NO"}) {
        GridColumn k = detail::hiddenColumn(key, QString(), true);
        c.push_back(k);
    }
    return c;
}

} // namespace

TReportProduct6_f::TReportProduct6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent)
    : TReportFrame_f(productDetailDescription(dm, folder), dm, folder, nowdate, parent)
{
    setObjectName(QStringLiteral("TReportProduct6_f"));
    cmb_list = criteria.at(QStringLiteral("cmb_list"));
    cxGrid1TV2 = cxGrid1TV1->setDetail(lineColumns(dm), QStringLiteral("cxGrid1TV1PR_NO"), QStringLiteral("CH_PR_NO"));
    cxGrid1TV2->setObjectName(QStringLiteral("cxGrid1TV2"));
    cxGrid1TV2->setGroupCountFormat(QStringLiteral("Count=#,##0"));
    cxGrid1TV2->setGrouping(QStringLiteral("CH_GBCODE_FIRST"));
}

namespace {
const QString kProductRange = QStringLiteral("p.pr_code between :startcode and :endcode");
} // namespace

QString productDetailSql(bool traded)
{
    const QString inPeriod = QStringLiteral("d between :startdate and :enddate"), after = QStringLiteral("d > :enddate");
    std::vector<ProductSum> sums = {{QStringLiteral("countdeal"), QStringLiteral("ABCD"), inPeriod, QStringLiteral("1")}};
    QString columns = QStringLiteral(", s.countdeal");
    for (const auto &[kind, name] : {std::pair{"A", "mc"}, std::pair{"B", "mi"}, std::pair{"C", "bc"}, std::pair{"D", "bi"}}) {
        sums.push_back({QStringLiteral("period_%1su").arg(QLatin1String(name)), QLatin1String(kind), inPeriod});
        sums.push_back({QStringLiteral("period_%1sum").arg(QLatin1String(name)), QLatin1String(kind), inPeriod, QStringLiteral("sm")});
        sums.push_back({QStringLiteral("after_%1su").arg(QLatin1String(name)), QLatin1String(kind), after});
        columns += QStringLiteral(", s.period_%1su, s.period_%1sum, s.after_%1su").arg(QLatin1String(name));
    }
    sums.push_back({QStringLiteral("after_jjsu"), QStringLiteral("Z"), after});
    columns += QStringLiteral(", s.after_jjsu");
    return QStringLiteral("select p.pr_no, p.pr_code, p.pr_pummyung, p.pr_gukuk, p.pr_danwi, coalesce(b.pb_no, 0) pb_no,"
                          " b.pb_code, b.pb_name, coalesce(p.pr_nowsu, 0) pr_nowsu%1"
                          " from (%2) s join product p on p.pr_no = s.k left join pr_bunryu b on b.pb_no = p.pr_pb_no"
                          " where %3%4 order by p.pr_code, p.pr_no")
        .arg(columns,
             productSumsSql(sums, QStringLiteral("(ch_date >= :startdate or ch_date > :enddate)"), QStringLiteral("pe_date > :enddate")),
             kProductRange, traded ? QStringLiteral(" and s.countdeal > 0") : QString());
}

QString productLinesSql()
{
    // The period's lines of the range's products drive the read, each taking its product by key
    // (see movementsSql); a line whose product is not listed opens under no row.
    return QStringLiteral("select m.ch_no, m.ch_cu_no, m.ch_pr_no, m.ch_date, m.ch_cucode, m.ch_cunick, m.ch_gbcode_first,"
                          " m.ch_salesu, m.ch_saledan, m.ch_salegum, m.ch_salevat, m.ch_salesum"
                          " from maechul m left join product p on p.pr_no = m.ch_pr_no"
                          " where m.ch_date between :startdate and :enddate and %1"
                          " order by m.ch_pr_no, m.ch_gbcode_first desc, m.ch_date")
        .arg(kProductRange);
}

RowRead TReportProduct6_f::readRows()
{
    db::Params p{{QStringLiteral("startdate"), dateText(startdate->date())},
                 {QStringLiteral("enddate"), dateText(enddate->date())},
                 {QStringLiteral("startcode"), StartCode},
                 {QStringLiteral("endcode"), EndCode}};
    lines_ = std::make_shared<std::shared_ptr<db::RowSet>>();
    return [p, traded = cmb_list->currentIndex() != 1, slot = lines_](db::Database &db) {
        db::RowSet products = db::readRows(db, productDetailSql(traded), p);
        // The lines of the listed products' range, once for every product of the run.
        *slot = std::make_shared<db::RowSet>(db::readRows(db, productLinesSql(), p));
        return products;
    };
}

void TReportProduct6_f::readShown()
{
    const std::shared_ptr<db::RowSet> lines = *lines_;
    const grid::GridModel &m = cxGrid1TV2->model();
    std::vector<grid::ReadColumn> cols(size_t(m.columnCount()));
    const auto read = [&](const char *field, const char *source) {
        cols[size_t(m.columnIndex(QString::fromLatin1(field)))].column = lines->columnIndex(QLatin1String(source));
    };
    read("CH_NO", "ch_no");
    read("CH_CU_NO", "ch_cu_no");
    read("CH_PR_NO", "ch_pr_no");
    read("CH_DATE", "ch_date");
    read("CH_CUCODE", "ch_cucode");
    read("CH_CUNICK", "ch_cunick");
    read("CH_SALESU", "ch_salesu");
    read("CH_SALEDAN", "ch_saledan");
    read("CH_SALEGUM", "ch_salegum");
    read("CH_SALEVAT", "ch_salevat");
    read("CH_SALESUM", "ch_salesum");
    const int kind = lines->columnIndex("ch_gbcode_first");
    cols[size_t(m.columnIndex(QStringLiteral("CH_GBCODE_FIRST")))].compute = [kind](const db::RowSet &r, int row) {
        return QVariant(goodsKindWord(r.text(row, kind)));
    };
    cxGrid1TV2->model().fillFrom(lines, std::move(cols));
}

} // namespace kovantu::reports
