/*
 * Describes and reads the maechul lines of a period, kind A for sales and B for purchases.
 * goodsDetailDescription gives the whole description with a joined query; the windows use a
 * variant whose customer and group cells look their values up in memory. For that, readRows
 * returns a function that reads customers, product groups and lines, stores the first two in a
 * Masters object and returns the lines. The cells share that object, so the tables must be stored
 * before cells are made from the lines. The table order, customers then groups, is the same in
 * goodsWindowDescription and readRows.
 */
#include "reports/details/goodsdetail.h"

#include "reports/details/detailparts.h"

#include "app/dbmdl.h"
#include "platform/text/datetext.h"

#include <QDateEdit>

#include <algorithm>
#include <numeric>

namespace kovantu::reports {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using grid::Summary;
using grid::SummaryKind;

namespace {

// Each value is the position of a heading in the d.bands list of goodsDetailDescription, 0 for
// DateExtBand up to 7 for AmountBand, so both lists change together.
enum Band { DateExtBand, DateBand, CustomerBand, CustomerExtBand, PersonBand, GroupBand, ProductBand, AmountBand };

using detail::hiddenColumn;
using detail::kCount;
using detail::kSum;
using detail::s;

GridColumn col(const char *field, const QString &caption, int band, int width, ColumnKind kind = ColumnKind::Text)
{
    return detail::column(field, caption, band, width, kind);
}

GridColumn hidden(const char *field, const QString &caption, bool key)
{
    return hiddenColumn(field, caption, key);
}

std::vector<GridColumn> goodsColumns(const QString &monthCaption)
{
    std::vector<GridColumn> c = dateSplitColumns(DateExtBand, DateBand, 80, monthCaption);
    c.push_back(col("cxGrid1TV1CUCODE", s("코드"), CustomerBand, 50));
    c.push_back(col("cxGrid1TV1CUNICK", s("거래처명"), CustomerBand, 140));
    for (GridColumn &e : detail::customerExtensionColumns(CustomerExtBand))
        c.push_back(std::move(e));
    c.push_back(col("cxGrid1TV1DACODE", s("코드"), PersonBand, 50));
    c.push_back(col("cxGrid1TV1DANAME", s("사원명"), PersonBand, 100));
    c.push_back(col("cxGrid1TV1pbcode", s("코드"), GroupBand, 50));
    c.push_back(col("cxGrid1TV1pbname", s("분류명"), GroupBand, 100));
    c.push_back(col("cxGrid1TV1PRCODE", s("코드"), ProductBand, 50));
    GridColumn name = col("cxGrid1TV1PUMMYUNG", s("품명"), ProductBand, 120);
    name.footer = kCount;
    c.push_back(name);
    c.push_back(col("cxGrid1TV1GUKUK", s("규격"), ProductBand, 120));
    c.push_back(col("cxGrid1TV1DANWI", s("단위"), ProductBand, 40));
    c.push_back(col("cxGrid1TV1tax", s("과세 구분"), AmountBand, 60));
    // Unit prices are shown but not summed: for 2 pieces at 500 and 3 at 700 the quantity total 5
    // has a meaning, the price total 1,200 has none. The summed columns carry their sum in the
    // footer and in the group rows.
    const auto amount = [](const char *field, const QString &caption, int width, bool summed) {
        GridColumn a = col(field, caption, AmountBand, width, ColumnKind::Number);
        if (summed)
            a.footer = a.group = kSum;
        return a;
    };
    c.push_back(amount("cxGrid1TV1SU", s("수량"), 70, true));
    c.push_back(amount("cxGrid1TV1DAN", s("단가"), 80, false));
    c.push_back(amount("cxGrid1TV1GUM", s("공급가액"), 80, true));
    c.push_back(amount("cxGrid1TV1VAT", s("세액"), 80, true));
    c.push_back(amount("cxGrid1TV1SUM", s("합계"), 100, true));
    c.push_back(hidden("cxGrid1TV1customer", s("거래처"), false));
    c.push_back(hidden("cxGrid1TV1person", s("거래사원"), false));
    c.push_back(hidden("cxGrid1TV1productgroup", s("품목분류"), false));
    c.push_back(hidden("cxGrid1TV1product", s("품목"), false));
    c.push_back(hidden("cxGrid1TV1cuno", QString(), true));
    c.push_back(hidden("cxGrid1TV1dano", QString(), true));
    c.push_back(hidden("cxGrid1TV1pbno", QString(), true));
    c.push_back(hidden("cxGrid1TV1prno", QString(), true));
    c.push_back(hidden("cxGrid1TV1no", QStringLiteral("no"), true));
    return c;
}

std::vector<CellRule> goodsCells()
{
    std::vector<CellRule> r = cells::dateSplit(QStringLiteral("ch_date"));
    // The ch_ sources are columns of the line; pb_code and pb_name belong to the product's present
    // group. goodsWindowDescription relies on this split, as it redirects only cells whose sources
    // are master columns.
    const std::pair<const char *, const char *> copies[] = {
        {"cxGrid1TV1CUCODE", "ch_cucode"},        {"cxGrid1TV1CUNICK", "ch_cunick"},
        {"cxGrid1TV1DACODE", "ch_dacode"},
        {"cxGrid1TV1DANAME", "ch_daname"},        {"cxGrid1TV1pbcode", "pb_code"},
        {"cxGrid1TV1pbname", "pb_name"},          {"cxGrid1TV1PRCODE", "ch_pr_code"},
        {"cxGrid1TV1PUMMYUNG", "ch_pr_pummyung"}, {"cxGrid1TV1GUKUK", "ch_pr_gukuk"},
        {"cxGrid1TV1DANWI", "ch_pr_danwi"},
    };
    for (const auto &[field, source] : copies)
        r.push_back({QString::fromLatin1(field), {QString::fromLatin1(source)}, {}});
    for (CellRule &e : detail::customerExtensionCells())
        r.push_back(std::move(e));
    r.push_back(cells::taxWord(QStringLiteral("cxGrid1TV1tax"), QStringLiteral("ch_vat")));
    const std::pair<const char *, const char *> numbers[] = {
        {"cxGrid1TV1SU", "ch_salesu"},   {"cxGrid1TV1DAN", "ch_saledan"}, {"cxGrid1TV1GUM", "ch_salegum"},
        {"cxGrid1TV1VAT", "ch_salevat"}, {"cxGrid1TV1SUM", "ch_salesum"}};
    for (const auto &[field, source] : numbers)
        r.push_back(cells::number(QString::fromLatin1(field), QString::fromLatin1(source)));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1customer"), {QStringLiteral("ch_cucode"), QStringLiteral("ch_cunick")}));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1person"), {QStringLiteral("ch_dacode"), QStringLiteral("ch_daname")}));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1productgroup"), {QStringLiteral("pb_code"), QStringLiteral("pb_name")}));
    // Size and unit are part of the text, so products that share code and name but differ in 규격
    // form separate groups.
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1product"),
                              {QStringLiteral("ch_pr_code"), QStringLiteral("ch_pr_pummyung"),
                               QStringLiteral("ch_pr_gukuk"), QStringLiteral("ch_pr_danwi")}));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("ch_cu_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("ch_da_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1pbno"), QStringLiteral("pb_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1prno"), QStringLiteral("ch_pr_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1no"), QStringLiteral("ch_no")));
    return r;
}

ImportLayout dealLineLayout(const QString &kindWord)
{
    ImportLayout l;
    l.select = QStringLiteral(
        "select ch_no, ch_dno, ch_date, ch_vat, ch_cu_no, ch_cucode, ch_cunick, ch_da_no, ch_dacode, ch_daname, "
        "ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, ch_salesu, ch_saledan, ch_salegum, "
        "ch_salevat, ch_salesum from maechul where ch_no in (%1)");
    l.groupSource = QStringLiteral("ch_dno");
    l.memoSelect = QStringLiteral("select cs_no, cs_memo from maechul_sum where cs_no in (%1)");
    // Position of 메모, the last of the 18 headers counted from 0. The cell at that place is a fixed
    // empty text, as the line select returns no memo.
    l.memoColumn = 17;
    using K = ImportColumn;
    const auto text = [](const QString &source) { return CellRule{{}, {source}, {}}; };
    // Codes and group keys are text cells: their leading zeros survive, no apostrophe is stored.
    const auto keyText = [](const QString &source) {
        // The key is written as plain digits without separators, 1234567 as 1234567 and 0 as 0.
        // Only a missing column gives an empty text.
        return CellRule{{}, {source}, [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                            return c[0] < 0 ? QString() : QString::number(rows.integer(row, c[0]));
                        }};
    };
    const QStringList headers = dealLineImportHeaders();
    // Headers are taken by position, 0 to 17, in the order of dealLineImportHeaders. Moving an
    // entry in one list alone puts a title over the wrong data, and memoColumn has to follow 메모.
    l.columns = {
        {headers[0], K::Text, keyText(QStringLiteral("ch_dno"))},
        {headers[1], K::Text, text(QStringLiteral("ch_date"))},
        {headers[2], K::Text, cells::fixed({}, kindWord)},
        {headers[3], K::Text, text(QStringLiteral("ch_cucode"))},
        {headers[4], K::Text, text(QStringLiteral("ch_cunick"))},
        {headers[5], K::Text, text(QStringLiteral("ch_dacode"))},
        {headers[6], K::Text, text(QStringLiteral("ch_daname"))},
        {headers[7], K::Text, text(QStringLiteral("ch_pr_code"))},
        {headers[8], K::Text, text(QStringLiteral("ch_pr_pummyung"))},
        {headers[9], K::Text, text(QStringLiteral("ch_pr_gukuk"))},
        {headers[10], K::Text, text(QStringLiteral("ch_pr_danwi"))},
        {headers[11], K::Number, text(QStringLiteral("ch_salesu"))},
        {headers[12], K::Number, text(QStringLiteral("ch_saledan"))},
        {headers[13], K::Number, text(QStringLiteral("ch_salegum"))},
        {headers[14], K::Number, text(QStringLiteral("ch_salevat"))},
        {headers[15], K::Number, text(QStringLiteral("ch_salesum"))},
        {headers[16], K::Text, cells::taxWord({}, QStringLiteral("ch_vat"))},
        {headers[17], K::Text, cells::fixed({}, QString())},
    };
    return l;
}

} // namespace

std::vector<SubtotalMenu> goodsSubtotals(bool purchase)
{
    const QString month = QStringLiteral("cxGrid1TV1yearmonth"), customer = QStringLiteral("cxGrid1TV1customer"),
                  person = QStringLiteral("cxGrid1TV1person"), group = QStringLiteral("cxGrid1TV1productgroup"),
                  product = QStringLiteral("cxGrid1TV1product");
    const auto a = [](const char *name, const char *caption, const QString &first, const QString &second = {}) {
        return SubtotalAction{QString::fromLatin1(name), QString::fromUtf8(caption), first, second, {}};
    };
    // Built apart because the purchase report words it differently: its caption says 담당사원 while
    // menuCaption keeps 거래사원. The fields grouped by are the same for both kinds.
    SubtotalAction customerPerson = a("ac_GroupCustomerPerson", "거래처 - 거래사원", customer, person);
    if (purchase) {
        customerPerson.caption = s("거래처 - 담당사원");
        customerPerson.menuCaption = s("거래처 - 거래사원");
    }
    // Five menus of five actions, the key alone and then with each other key. The names are
    // spelled out because they follow no single pattern: the month menu has
    // ac_GroupMonthProductGroup where the others write Productgroup. Take a name from here rather
    // than composing it.
    return {
        {QStringLiteral("btn_month"), s("년월"), QStringLiteral("PopupMonth"),
         {a("ac_GroupMonth", "년월", month), a("ac_GroupMonthCustomer", "년월 - 거래처", month, customer),
          a("ac_GroupMonthPerson", "년월 - 거래사원", month, person),
          a("ac_GroupMonthProductGroup", "년월 - 품목분류", month, group),
          a("ac_GroupMonthProduct", "년월 - 품목", month, product)}},
        {QStringLiteral("btn_customer"), s("거래처"), QStringLiteral("PopupCustomer"),
         {a("ac_GroupCustomer", "거래처", customer), a("ac_GroupCustomerMonth", "거래처 - 년월", customer, month),
          customerPerson, a("ac_GroupCustomerProductgroup", "거래처 - 품목분류", customer, group),
          a("ac_GroupCustomerProduct", "거래처 - 품목", customer, product)}},
        {QStringLiteral("btn_person"), s("거래사원"), QStringLiteral("PopupPerson"),
         {a("ac_GroupPerson", "거래사원", person), a("ac_GroupPersonMonth", "거래사원 - 년월", person, month),
          a("ac_GroupPersonCustomer", "거래사원 - 거래처", person, customer),
          a("ac_GroupPersonProductgroup", "거래사원 - 품목분류", person, group),
          a("ac_GroupPersonProduct", "거래사원 - 품목", person, product)}},
        {QStringLiteral("btn_productgroup"), s("품목분류"), QStringLiteral("PopupProductGroup"),
         {a("ac_GroupProductgroup", "품목분류", group),
          a("ac_GroupProductgroupMonth", "품목분류 - 년월", group, month),
          a("ac_GroupProductgroupCustomer", "품목분류 - 거래처", group, customer),
          a("ac_GroupProductgroupPerson", "품목분류 - 거래사원", group, person),
          a("ac_GroupProductgroupProduct", "품목분류 - 품목", group, product)}},
        {QStringLiteral("btn_product"), s("품목"), QStringLiteral("PopupProduct"),
         {a("ac_GroupProduct", "품목", product), a("ac_GroupProductMonth", "품목 - 년월", product, month),
          a("ac_GroupProductCustomer", "품목 - 거래처", product, customer),
          a("ac_GroupProductPerson", "품목 - 거래사원", product, person),
          a("ac_GroupProductProductgroup", "품목 - 품목분류", product, group)}},
    };
}

QStringList dealLineImportHeaders()
{
    return {s("거래그룹"), s("날짜"),   s("구분"),   s("거래처코드"), s("거래처명"), s("사원코드"),
            s("사원명"),   s("품목코드"), s("품명"), s("규격"),       s("단위"),     s("수량"),
            s("단가"),     s("공급가액"), s("세액"), s("합계액"),     s("과세구분"), s("메모")};
}

ReportDescription goodsDetailDescription(const QString &kind)
{
    // Only B means purchases; any other text, an empty one included, gives the sales report.
    // goodsLinesSql makes the same choice from a character.
    const bool purchase = kind == QLatin1String("B");
    ReportDescription d;
    d.title = purchase ? s("매입 내역") : s("매출 내역");
    d.unit = purchase ? QStringLiteral("ReportCommon2") : QStringLiteral("ReportCommon1");
    d.viewRight = QStringLiteral("da_rpttransaction");
    d.printRight = QStringLiteral("da_rpttransaction_p");
    // The kind leads the order so the lines come along the kind and date index, unsorted.
    d.query = QStringLiteral(
        "select pb.pb_no, pb.pb_code, pb.pb_name, c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, "
        "c.cu_cadd2, c.cu_uptae, c.cu_jongmok, c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang, c.cu_handphon, "
        "c.cu_email, c.cu_cudamdang2, c.cu_handphon2, c.cu_email2, m.ch_no, m.ch_date, m.ch_vat, m.ch_cu_no, "
        "m.ch_cucode, m.ch_cunick, m.ch_da_no, m.ch_dacode, m.ch_daname, m.ch_pr_no, m.ch_pr_code, "
        "m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi, m.ch_salesu, m.ch_saledan, m.ch_salegum, m.ch_salevat, "
        "m.ch_salesum from maechul m left join customer c on m.ch_cu_no = c.cu_no "
        "left join product p on m.ch_pr_no = p.pr_no left join pr_bunryu pb on p.pr_pb_no = pb.pb_no "
        "where m.ch_date between :startdate and :enddate and m.ch_gbcode_first = '%1' "
        "order by m.ch_gbcode_first, m.ch_date, m.ch_no")
                  .arg(purchase ? QLatin1Char('B') : QLatin1Char('A'));
    // The joins above are left joins, so a line whose customer, product or group is gone stays in
    // the report with NULL in those columns, and the totals stay whole.
    d.cells = goodsCells();
    d.bands = {GridBand(s("거래일자 확장"), true, QStringLiteral("band0")),
               GridBand(s("거래일자"), true, QStringLiteral("band1")),
               GridBand(s("거래처"), true, QStringLiteral("band2")),
               GridBand(s("거래처 확장"), true, QStringLiteral("band3")),
               GridBand(s("거래사원"), true, QStringLiteral("band4")),
               GridBand(s("품목분류"), true, QStringLiteral("band5")),
               GridBand(s("품목"), true, QStringLiteral("band6")),
               GridBand(s("금액"), true, QStringLiteral("band7"))};
    d.extendedBands = {DateExtBand, CustomerExtBand};
    d.columns = goodsColumns(purchase ? s("년 월") : s("년월"));
    d.groupLinked = {QStringLiteral("cxGrid1TV1year"),     QStringLiteral("cxGrid1TV1month"),
                     QStringLiteral("cxGrid1TV1day"),      QStringLiteral("cxGrid1TV1week"),
                     QStringLiteral("cxGrid1TV1weeknum"),  QStringLiteral("cxGrid1TV1DATE"),
                     QStringLiteral("cxGrid1TV1CUCODE"),   QStringLiteral("cxGrid1TV1CUNICK"),
                     QStringLiteral("cxGrid1TV1DACODE"),   QStringLiteral("cxGrid1TV1DANAME"),
                     QStringLiteral("cxGrid1TV1pbcode"),   QStringLiteral("cxGrid1TV1pbname"),
                     QStringLiteral("cxGrid1TV1PRCODE"),   QStringLiteral("cxGrid1TV1PUMMYUNG"),
                     QStringLiteral("cxGrid1TV1GUKUK"),    QStringLiteral("cxGrid1TV1DANWI"),
                     QStringLiteral("cxGrid1TV1tax"),      QStringLiteral("cxGrid1TV1yearmonth"),
                     QStringLiteral("cxGrid1TV1customer"), QStringLiteral("cxGrid1TV1person"),
                     QStringLiteral("cxGrid1TV1productgroup"), QStringLiteral("cxGrid1TV1product")};
    d.numbers = {{QStringLiteral("cxGrid1TV1SU"), NumberRule::Quantity},
                 {QStringLiteral("cxGrid1TV1DAN"), NumberRule::UnitPrice},
                 {QStringLiteral("cxGrid1TV1GUM"), NumberRule::Amount},
                 {QStringLiteral("cxGrid1TV1VAT"), NumberRule::Amount},
                 {QStringLiteral("cxGrid1TV1SUM"), NumberRule::Amount}};
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), {QStringLiteral("cxGrid1TV1CUCODE"), QStringLiteral("cxGrid1TV1CUNICK")}},
                {QStringLiteral("cxGrid1TV1dano"), {QStringLiteral("cxGrid1TV1DACODE"), QStringLiteral("cxGrid1TV1DANAME")}},
                {QStringLiteral("cxGrid1TV1pbno"), {QStringLiteral("cxGrid1TV1pbcode"), QStringLiteral("cxGrid1TV1pbname")}},
                {QStringLiteral("cxGrid1TV1prno"),
                 {QStringLiteral("cxGrid1TV1PRCODE"), QStringLiteral("cxGrid1TV1PUMMYUNG"),
                  QStringLiteral("cxGrid1TV1GUKUK"), QStringLiteral("cxGrid1TV1DANWI")}}};
    d.subtotals = goodsSubtotals(purchase);
    d.excelFace = purchase ? ExcelFace::Import : ExcelFace::Screen;
    d.enterKeys = purchase ? EnterKeys::PeriodOnly : EnterKeys::EveryControl;
    if (purchase)
        d.dateHint = s("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다.");
    // The kind word is written as a fixed text into each exported line, as the layout's select
    // does not return the kind.
    d.importLayout = dealLineLayout(purchase ? s("매입") : s("매출"));
    return d;
}

// Reads the same ch_ columns with the same kind and period filter as the joined query of
// goodsDetailDescription, without the joins. A line column added to that query for a new cell is
// needed here too, since the windows read their lines through this select.
QString goodsLinesSql(QChar kind)
{
    // No order by: walking the index in its order the engine fetches a page once per line, and a
    // sort by the engine sorts whole rows; the lines are put in order after the read.
    return QStringLiteral(
               "select m.ch_no, m.ch_date, m.ch_vat, m.ch_cu_no, m.ch_cucode, m.ch_cunick, m.ch_da_no, m.ch_dacode,"
               " m.ch_daname, m.ch_pr_no, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi, m.ch_salesu,"
               " m.ch_saledan, m.ch_salegum, m.ch_salevat, m.ch_salesum from maechul m"
               " where m.ch_gbcode_first = '%1' and m.ch_date between :startdate and :enddate")
        .arg(kind == u'B' ? QLatin1Char('B') : QLatin1Char('A'));
}

namespace {

// A table read once per 조회 whose columns a line takes by the key it holds.
struct Master {
    QString lineKey;     // the line's column holding the master's key
    QStringList columns; // the master read's columns after its key, named as the joined read named them
};

Master customerMaster()
{
    Master m{QStringLiteral("ch_cu_no"), {}};
    // Taken from the extension cells rather than listed again, so the select, the cell sources and
    // the lookup positions keep one order. front() is enough because each of these cells has
    // exactly one source.
    for (const CellRule &c : detail::customerExtensionCells())
        m.columns << c.sources.front();
    return m;
}

Master groupMaster()
{
    // The line's key here is its product, since the line read carries no group number and
    // productGroupSql leads from product to group. The three names must stand in the order of that
    // select after pr_no.
    return {QStringLiteral("ch_pr_no"), {QStringLiteral("pb_no"), QStringLiteral("pb_code"), QStringLiteral("pb_name")}};
}

} // namespace

QString customerExtensionSql()
{
    // Gives select cu_no, cu_saupcode, cu_subcode and so on up to cu_email2. The key has to come
    // first, because byKey indexes column 0 and the lookups count the other columns from 1.
    return QStringLiteral("select cu_no, %1 from customer").arg(customerMaster().columns.join(QStringLiteral(", ")));
}

QString productGroupSql()
{
    // A product of no group, or of a group since deleted, is left out: its lines show no group.
    return QStringLiteral("select p.pr_no, pb.pb_no, pb.pb_code, pb.pb_name from product p"
                          " join pr_bunryu pb on pb.pb_no = p.pr_pb_no");
}

GoodsLinesRead readGoodsLines(db::Database &db, QChar kind, const QString &startdate, const QString &enddate)
{
    // Declared first so that it lives until the return and spans all three reads; otherwise lines
    // could be paired with masters changed in between.
    const db::ReadSnapshot snapshot(db);
    GoodsLinesRead r;
    r.customers = db::readRows(db, customerExtensionSql());
    r.groups = db::readRows(db, productGroupSql());
    // The line select has no order, so the rows are put in ch_date and then ch_no order here, the
    // order the joined query gives for one kind.
    r.lines = db::inDateAndKeyOrder(db::readRows(db, goodsLinesSql(kind),
                                                 {{QStringLiteral("startdate"), startdate},
                                                  {QStringLiteral("enddate"), enddate}}),
                                    u"ch_date", u"ch_no");
    return r;
}

namespace {

// The description with every cell made of a master's columns taken from the masters of the run
// by the line's key; a line of no listed master shows them as a left join leaves them, NULL.
ReportDescription goodsWindowDescription(QChar kind, const std::shared_ptr<TGoodsDetail_f::Masters> &masters)
{
    ReportDescription d = goodsDetailDescription(QString(kind));
    const Master tables[] = {customerMaster(), groupMaster()};
    for (CellRule &cell : d.cells) {
        for (size_t m = 0; m < std::size(tables); ++m) {
            std::vector<int> at; // the sources' columns in the master's read
            // Column 0 of a master read is its key, hence the + 1: pb_code is at index 1 of the
            // group columns and so at column 2 of the read. The productgroup cell, made of pb_code
            // and pb_name, gets 2 and 3.
            for (const QString &source : cell.sources)
                if (const qsizetype i = tables[m].columns.indexOf(source); i >= 0)
                    at.push_back(int(i) + 1);
            // A cell is redirected only if all its sources come from this one table. Cells of the
            // line, such as ch_cucode, match neither table and stay as they are, and so would a
            // cell mixing line and master columns.
            if (at.empty() || at.size() != size_t(cell.sources.size()))
                continue;
            const std::vector<int> none(at.size(), -1);
            // The new rule asks the line only for its key, so k[0] is the place of ch_cu_no or
            // ch_pr_no in the line rows. The old make is copied into the function before the cell
            // is overwritten; it then runs on the master's rows with the positions in at. Without
            // a make, the first source is passed on as read.
            cell = {cell.field, {tables[m].lineKey},
                    [masters, m, make = cell.make, at, none](const db::RowSet &rows, int row,
                                                            const std::vector<int> &k) -> QVariant {
                        // The loaded pointer keeps this set of tables alive during the lookup,
                        // even if another read stores a new set meanwhile. It is null until a
                        // first read has stored its tables, and the cell then shows what it shows
                        // for an unknown key.
                        if (const auto t = masters->tables.load()) {
                            const TGoodsDetail_f::MasterRows &master = (*t)[m];
                            if (const auto found = master.rowOf.find(rows.integer(row, k[0]));
                                found != master.rowOf.end())
                                return make ? make(master.rows, found->second, at)
                                            : master.rows.value(found->second, at[0]);
                        }
                        // For an unknown key, make runs on an empty row set with each position -1,
                        // so it gives its own form of a missing value; a cell without make gives a
                        // null QVariant.
                        static const db::RowSet nothing;
                        return make ? make(nothing, 0, none) : QVariant();
                    }};
            // The cell's source is now the line key, so testing it against a further table would
            // no longer look at its master columns.
            break;
        }
    }
    return d;
}

TGoodsDetail_f::MasterRows byKey(db::RowSet rows)
{
    // The rows are moved first, so the code below has to use m.rows and not the parameter. rowOf
    // holds row numbers of this same row set and is valid only while its order stays unchanged.
    TGoodsDetail_f::MasterRows m{std::move(rows), {}};
    m.rowOf.reserve(size_t(m.rows.rowCount()));
    // emplace keeps the first row found for a key; a repeated key does not replace it.
    for (int r = 0; r < m.rows.rowCount(); ++r)
        m.rowOf.emplace(m.rows.integer(r, 0), r);
    return m;
}

} // namespace

// The base class is initialised before masters_, so goodsWindowDescription gets the pointer while
// the parameter still holds it, and the move comes after. Cells and readRows thus share one
// Masters object.
TGoodsDetail_f::TGoodsDetail_f(QChar kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                               QWidget *parent, std::shared_ptr<Masters> masters)
    : TReportFrame_f(goodsWindowDescription(kind, masters), dm, folder, nowdate, parent), kind_(kind),
      masters_(std::move(masters))
{
}

RowRead TGoodsDetail_f::readRows()
{
    // The dates are taken from the two edits when the function is made, and it captures copies and
    // the shared pointer instead of this. It can run later without touching the widgets, and a
    // date changed meanwhile does not affect it.
    return [kind = kind_, start = text::dateText(startdate->date()), end = text::dateText(enddate->date()),
            masters = masters_](db::Database &db) {
        GoodsLinesRead read = readGoodsLines(db, kind, start, end);
        // Pushed in the order of the tables array in goodsWindowDescription, customers at 0 and
        // groups at 1. The set is filled first and stored as a whole, so a cell meets either the
        // old tables or the new ones, not a half-filled set.
        auto tables = std::make_shared<std::vector<MasterRows>>();
        tables->push_back(byKey(std::move(read.customers)));
        tables->push_back(byKey(std::move(read.groups)));
        // Stored before the lines are returned, so that cells made from these lines find the
        // masters of the same read.
        masters->tables.store(std::move(tables));
        // lines is a member of a local object, so without std::move it would be copied on return.
        return std::move(read.lines);
    };
}

// Each window makes its own Masters, so a sales and a purchase window open together do not replace
// each other's tables.
TReportCommon1_f::TReportCommon1_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                   QWidget *parent)
    : TGoodsDetail_f(u'A', dm, folder, nowdate, parent, std::make_shared<Masters>())
{
}

// Differs from the sales window in the letter alone, which picks the lines in readRows and,
// through the description, the captions and key handling.
TReportCommon2_f::TReportCommon2_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                   QWidget *parent)
    : TGoodsDetail_f(u'B', dm, folder, nowdate, parent, std::make_shared<Masters>())
{
}

} // namespace kovantu::reports
