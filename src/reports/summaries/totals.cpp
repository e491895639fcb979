/*
 * Builds the totals reports and cash lists: functions fill a ReportDescription with SQL, bands,
 * columns and cell rules, and small window classes pass it to TReportFrame_f. Many grid fields are
 * the ten-character prefix cxGrid1TV1 plus a query column's name, so a renamed SQL alias must be
 * followed in the cell rules. The cash lists and the business summary also share a CashMasters
 * object with their cells. Their readRows prepares a function that reads a fresh set beside the
 * rows, and readShown then has to move that set into the shared object so that the cells fit the
 * new rows.
 */
#include "reports/summaries/totals.h"

#include "app/codewords.h"
#include "app/datehelpers.h"
#include "app/dbmdl.h"
#include "books/bookrecord.h"
#include "masters/customers/customerrecord.h"
#include "reports/details/detailparts.h"

#include "platform/db/rowreader.h"
#include "platform/text/datetext.h"

#include <QDateEdit>
#include <QPushButton>

#include <string_view>

namespace kovantu::reports {

using detail::kCount;
using detail::kSum;
using detail::s;
using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

namespace {

// Written without column aliases because the same text serves as a select list and, in the
// customer deal totals, as part of a group by, where an alias would be a syntax error. A statement
// that uses it must give the customer table the alias c.
const QString kCustomerExtension = QStringLiteral(
    "c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, c.cu_uptae, c.cu_jongmok, "
    "c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang, c.cu_handphon, c.cu_email, c.cu_cudamdang2, c.cu_handphon2, "
    "c.cu_email2");

GridBand band(const char *caption, int index)
{
    return GridBand(s(caption), true, QStringLiteral("band%1").arg(index));
}

GridColumn text(const char *field, const char *caption, int band, int width)
{
    return detail::column(field, s(caption), band, width);
}

GridColumn amount(const char *field, const char *caption, int band, int width, bool groupSum = true)
{
    GridColumn c = detail::column(field, s(caption), band, width, ColumnKind::Number);
    c.footer = kSum;
    if (groupSum)
        c.group = kSum;
    return c;
}

// "sum(case when <condition> then <value> else 0 end) as <name>"
QString sumWhen(const QString &condition, const QString &value, const QString &name)
{
    // The else 0 makes a group with no matching row give 0 instead of null. The three texts go
    // into one arg call, which replaces the markers in a single pass, so a percent sign inside a
    // condition is left alone.
    return QStringLiteral("sum(case when %1 then %2 else 0 end) as %3").arg(condition, value, name);
}

// The eight DealKind sums of a header column.
QString dealKindSums(const QString &kindColumn, const QString &value)
{
    // The second name of a pair becomes the SQL alias, and addDealKindColumns reads the sums back
    // under those aliases, so the two tables must change together. With cs_gbcode_first and
    // cs_salesum the first entry gives: sum(case when cs_gbcode_first = 'A' then cs_salesum else 0
    // end) as mc.
    const std::pair<const char *, const char *> kinds[] = {{"A", "mc"}, {"B", "mi"}, {"C", "bc"}, {"D", "bi"},
                                                           {"E", "sg"}, {"F", "jb"}, {"G", "sh"}, {"H", "jh"}};
    QStringList out;
    for (const auto &[letter, name] : kinds)
        out << sumWhen(kindColumn + QStringLiteral(" = '") + QLatin1String(letter) + QLatin1Char('\''), value,
                       QString::fromLatin1(name));
    return out.join(QStringLiteral(", "));
}

// The eight amount columns of the DealKind sums, in the band "거래액".
void addDealKindColumns(ReportDescription &d, int band, bool groupSum)
{
    // The display order differs from the letter order of dealKindSums. That does no harm, because
    // a cell names its source column and does not count positions.
    const std::pair<const char *, const char *> cols[] = {{"cxGrid1TV1mi", "매입"},   {"cxGrid1TV1mc", "매출"},
                                                          {"cxGrid1TV1bi", "반품입고"}, {"cxGrid1TV1bc", "반품출고"},
                                                          {"cxGrid1TV1sg", "수금"},   {"cxGrid1TV1jb", "지불"},
                                                          {"cxGrid1TV1sh", "수금할인"}, {"cxGrid1TV1jh", "지불할인"}};
    for (const auto &[field, caption] : cols) {
        d.columns.push_back(amount(field, caption, band, 90, groupSum));
        // The prefix cxGrid1TV1 is ten characters long, so mid(10) turns cxGrid1TV1mi into mi, the
        // alias of the sum that fills this column.
        d.cells.push_back(cells::number(QString::fromLatin1(field), QString::fromLatin1(field).mid(10)));
        d.numbers[QString::fromLatin1(field)] = NumberRule::Amount;
    }
}

// The band "거래처 확장" and its cells.
void addCustomerExtension(ReportDescription &d, int band)
{
    for (GridColumn &c : detail::customerExtensionColumns(band))
        d.columns.push_back(std::move(c));
    for (CellRule &c : detail::customerExtensionCells())
        d.cells.push_back(std::move(c));
}

void copy(ReportDescription &d, const char *field, const char *source)
{
    d.cells.push_back({QString::fromLatin1(field), {QString::fromLatin1(source)}, {}});
}

// The frame's date split with the names some of these windows give its columns.
void addDateSplit(ReportDescription &d, const QString &source, int extBand, int dateBand, const char *dateField,
                  const char *weekField)
{
    std::vector<GridColumn> c = dateSplitColumns(extBand, dateBand, 80);
    std::vector<CellRule> r = cells::dateSplit(source);
    // A column and its cell rule are matched by field name, so both lists are renamed together;
    // changing one alone would leave a column with no rule to fill it. A name that matches nothing
    // is passed over silently.
    const auto rename = [&](const QString &from, const char *to) {
        for (GridColumn &col : c)
            if (col.field == from)
                col.field = QString::fromLatin1(to);
        for (CellRule &rule : r)
            if (rule.field == from)
                rule.field = QString::fromLatin1(to);
    };
    // The comparison heeds case: cxGrid1TV1DATE becomes, for example, cxGrid1TV1date, and a caller
    // that looks for the column afterwards must use the new spelling.
    rename(QStringLiteral("cxGrid1TV1DATE"), dateField);
    rename(QStringLiteral("cxGrid1TV1week"), weekField);
    for (GridColumn &col : c)
        d.columns.push_back(std::move(col));
    for (CellRule &rule : r)
        d.cells.push_back(std::move(rule));
}

// A menu with a single subtotal action that groups by one column. The caption 년월, for example,
// gives an action reading 소계 년월. The field has to be a column of the same description, hidden or
// not.
SubtotalMenu oneKeyMenu(const char *button, const char *caption, const char *action, const char *field)
{
    return {QString::fromLatin1(button), s(caption), QString(),
            {{QString::fromLatin1(action), s("소계 ") + s(caption), QString::fromLatin1(field), {}, {}}}};
}

// Turns the stored sort setting into a clause. The value must match one of the two words exactly;
// anything else adds no order by and leaves the row order to the database.
QString orderBy(const QString &orderby, const QString &byCode, const QString &byName)
{
    if (orderby == QStringLiteral("코드순"))
        return QStringLiteral(" order by ") + byCode;
    if (orderby == QStringLiteral("제품순"))
        return QStringLiteral(" order by ") + byName;
    return {};
}

// Five columns of a band by TaxType or BookType: _i, _n, _z, _e and the band's total.
void addFiveColumns(ReportDescription &d, const char *prefix, int band, const QStringList &captions)
{
    // The empty last suffix is the total, so with prefix front the fields run from
    // cxGrid1TV1front_i to cxGrid1TV1front, matching the aliases of fiveSums. captions needs five
    // entries in the same order.
    const char *suffixes[] = {"_i", "_n", "_z", "_e", ""};
    for (int i = 0; i < 5; ++i) {
        const QString field = QStringLiteral("cxGrid1TV1") + QLatin1String(prefix) + QLatin1String(suffixes[i]);
        // The column starts with an empty field because its name is put together at run time and
        // set below. No group sum is given, as the windows using these columns switch the grouping
        // box off.
        GridColumn c = detail::column("", captions[i], band, 80, ColumnKind::Number);
        c.field = field;
        c.footer = kSum;
        d.columns.push_back(c);
        d.cells.push_back(cells::number(field, field.mid(10)));
        d.numbers[field] = NumberRule::Amount;
    }
}

// The ten sums of a side by TaxType (goods lines) or by BookType (cash rows).
QString fiveSums(const QString &prefix, const QString &kindCondition, const QString &value,
                 const QStringList &conditions)
{
    const char *suffixes[] = {"_i", "_n", "_z", "_e"};
    QStringList out;
    for (int i = 0; i < 4; ++i)
        out << sumWhen(kindCondition + QStringLiteral(" and ") + conditions[i], value, prefix + QLatin1String(suffixes[i]));
    // The total tests the kind alone, so it also takes in rows that match none of the four
    // conditions and can exceed their sum. With 100 in the first class and 50 in no class, front_i
    // is 100 and front is 150.
    out << sumWhen(kindCondition, value, prefix);
    return out.join(QStringLiteral(", "));
}

} // namespace

// ---- 16.107: by product group and by product ----

ReportDescription productTotalsDescription(bool perProduct, const QString &orderby)
{
    // perProduct picks one of two windows: a row per set of stored product texts, or a row per
    // present product group. Either way the statement is built from the inside out: sums per key
    // and kind, then one column per kind and measure, then names joined and rows ordered.
    ReportDescription d;
    d.title = perProduct ? s("품목별 거래 집계") : s("품목분류별 거래 집계");
    d.unit = perProduct ? QStringLiteral("ReportProduct23") : QStringLiteral("ReportProduct16");
    d.viewRight = QStringLiteral("da_rptproduct");
    d.printRight = QStringLiteral("da_rptproduct_p");
    d.defaultPeriod = [](const QDate &nowdate) {
        // The end is the computer's date when the window opens, not the program's today.
        return app::DateRange{app::dateBeginOfMonth(nowdate), QDate::currentDate()};
    };
    d.detailLayout = false;
    QStringList sums;
    // The prefixes agree with dealKindSums: B is mi, A is mc, D is bi and C is bc. Each yields a
    // quantity such as mi_su and an amount such as mi_sum. The conditions read the alias k, so the
    // by-kind select in both branches below must be called k and offer g, su and am.
    for (const auto &[letter, name] : {std::pair{"B", "mi"}, {"A", "mc"}, {"D", "bi"}, {"C", "bc"}}) {
        const QString kind = QStringLiteral("k.g = '%1'").arg(QLatin1String(letter));
        sums << sumWhen(kind, QStringLiteral("k.su"), QLatin1String(name) + QStringLiteral("_su"))
             << sumWhen(kind, QStringLiteral("k.am"), QLatin1String(name) + QStringLiteral("_sum"));
    }
    // A second summing under the same names, for where rows meet again: sets of equal texts in the
    // product window, products of one group in the other. It reads the alias t, as in sum(t.mi_su)
    // as mi_su.
    QStringList resummed;
    for (const char *k : {"mi_su", "mi_sum", "mc_su", "mc_sum", "bi_su", "bi_sum", "bc_su", "bc_sum"})
        resummed << QStringLiteral("sum(t.%1) as %1").arg(QLatin1String(k));
    // The lines are summed per key and kind first: the sort of every line then carries two sums
    // instead of eight conditional ones, and the eight columns are taken from those few rows.
    // The present group is joined to the product rows, not to every line.
    QString inner;
    if (perProduct) {
        // Keyed by the number of the line's set of copies, the sort of every line carries an
        // integer instead of the copies' texts; the texts are taken for the few sets, and sets
        // of equal texts (two computers may have stored the same one) are summed into one row.
        const QString byKind = QStringLiteral("select m.ch_copy_set, m.ch_gbcode_first as g, sum(m.ch_salesu) as su, "
                                              "sum(m.ch_salesum) as am from maechul m "
                                              "where m.ch_date between :startdate and :enddate "
                                              "group by m.ch_copy_set, m.ch_gbcode_first");
        const QString bySet = QStringLiteral("select k.ch_copy_set, %1 from (%2) k group by k.ch_copy_set")
                                  .arg(sums.join(QStringLiteral(", ")), byKind);
        // The left join keeps the sums of a set number that has no row in maechul_copy_set; its
        // texts are then null. Sets 3 and 9 with the same product number and texts, and quantities
        // 5 and 2, come out as one row of 7.
        inner = QStringLiteral("select c.mk_pr_no as ch_pr_no, c.mk_pr_code as ch_pr_code, c.mk_pummyung as ch_pr_pummyung, "
                               "c.mk_gukuk as ch_pr_gukuk, c.mk_danwi as ch_pr_danwi, %1 from (%2) t "
                               "left join maechul_copy_set c on c.mk_no = t.ch_copy_set "
                               "group by c.mk_pr_no, c.mk_pr_code, c.mk_pummyung, c.mk_gukuk, c.mk_danwi")
                    .arg(resummed.join(QStringLiteral(", ")), bySet);
    } else {
        // Grouped by the bare product key, the engine would walk its index over every line of
        // the table; the added 0 makes it sort the period's lines instead.
        const QString byKind = QStringLiteral("select m.ch_pr_no + 0 as ch_pr_no, m.ch_gbcode_first as g, "
                                              "sum(m.ch_salesu) as su, sum(m.ch_salesum) as am from maechul m "
                                              "where m.ch_date between :startdate and :enddate "
                                              "group by m.ch_pr_no + 0, m.ch_gbcode_first");
        inner = QStringLiteral("select k.ch_pr_no, %1 from (%2) k group by k.ch_pr_no")
                    .arg(sums.join(QStringLiteral(", ")), byKind);
    }
    // Left joins keep the totals of products that are gone or have no group; their pb columns come
    // back null. Both inner statements offer ch_pr_no under that name, so this one join text fits
    // either of them.
    const QString joins = QStringLiteral(" from (%1) t left join product p on t.ch_pr_no = p.pr_no "
                                         "left join pr_bunryu pb on p.pr_pb_no = pb.pb_no")
                              .arg(inner);
    if (perProduct) {
        d.query = QStringLiteral("select pb.pb_no, pb.pb_code, pb.pb_name, t.*") + joins +
                  orderBy(orderby, QStringLiteral("t.ch_pr_code"), QStringLiteral("t.ch_pr_pummyung, t.ch_pr_gukuk"));
    } else {
        // Here the products of a group are added up: two products with mi_su 3 and 4 give the
        // group a mi_su of 7. Products without a group share a single row of null names.
        d.query = QStringLiteral("select pb.pb_no, pb.pb_code, pb.pb_name, ") + resummed.join(QStringLiteral(", ")) +
                  joins + QStringLiteral(" group by pb.pb_no, pb.pb_code, pb.pb_name") +
                  orderBy(orderby, QStringLiteral("pb.pb_code"), QStringLiteral("pb.pb_name"));
    }
    // Bands are numbered as they are added. The group band is 0 and the product band, if present,
    // takes 1, so the four kind bands start at 1 or at 2 depending on the window.
    int b = 0;
    d.bands.push_back(band("품목분류", b++));
    d.columns.push_back(text("cxGrid1TV1pbcode", "코드", 0, 60));
    GridColumn pbname = text("cxGrid1TV1pbname", "분류명", 0, 120);
    if (!perProduct)
        pbname.footer = kCount;
    d.columns.push_back(pbname);
    copy(d, "cxGrid1TV1pbcode", "pb_code");
    copy(d, "cxGrid1TV1pbname", "pb_name");
    if (perProduct) {
        d.bands.push_back(band("품목", b++));
        d.columns.push_back(text("cxGrid1TV1code", "코드", 1, 60));
        GridColumn name = text("cxGrid1TV1pummyung", "품명", 1, 140);
        name.footer = kCount;
        d.columns.push_back(name);
        d.columns.push_back(text("cxGrid1TV1gukuk", "규격", 1, 100));
        d.columns.push_back(text("cxGrid1TV1danwi", "단위", 1, 50));
        copy(d, "cxGrid1TV1code", "ch_pr_code");
        copy(d, "cxGrid1TV1pummyung", "ch_pr_pummyung");
        copy(d, "cxGrid1TV1gukuk", "ch_pr_gukuk");
        copy(d, "cxGrid1TV1danwi", "ch_pr_danwi");
    }
    const std::pair<const char *, const char *> kinds[] = {{"mi", "매입"}, {"mc", "매출"}, {"bi", "반품입고"}, {"bc", "반품출고"}};
    for (const auto &[k, caption] : kinds) {
        // The grid names do not follow the aliases here: cxGrid1TV1misu reads mi_su and
        // cxGrid1TV1migum reads mi_sum. That is why the source is spelled out below rather than
        // cut from the field name.
        const int kb = b++;
        d.bands.push_back(band(caption, kb));
        const QString su = QStringLiteral("cxGrid1TV1") + QLatin1String(k) + QStringLiteral("su");
        const QString gum = QStringLiteral("cxGrid1TV1") + QLatin1String(k) + QStringLiteral("gum");
        GridColumn q = detail::column("", s("수량"), kb, 70, ColumnKind::Number);
        q.field = su;
        q.footer = q.group = kSum;
        GridColumn a = detail::column("", s("금액"), kb, 90, ColumnKind::Number);
        a.field = gum;
        a.footer = a.group = kSum;
        d.columns.push_back(q);
        d.columns.push_back(a);
        d.cells.push_back(cells::number(su, QLatin1String(k) + QStringLiteral("_su")));
        d.cells.push_back(cells::number(gum, QLatin1String(k) + QStringLiteral("_sum")));
        d.numbers[su] = NumberRule::Quantity;
        d.numbers[gum] = NumberRule::Amount;
    }
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1pbno", QString(), true));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1pbno"), QStringLiteral("pb_no")));
    d.zeroNo = {{QStringLiteral("cxGrid1TV1pbno"), detail::names({"cxGrid1TV1pbcode", "cxGrid1TV1pbname"})}};
    d.groupLinked = detail::names({"cxGrid1TV1pbcode", "cxGrid1TV1pbname"});
    if (perProduct) {
        // The subtotal menu groups by a single column, so the group's code and name are joined
        // into this hidden one, which the menu below names as its field.
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1productgroup", s("품목분류"), false));
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1prno", QString(), true));
        d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1productgroup"), {QStringLiteral("pb_code"), QStringLiteral("pb_name")}));
        d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1prno"), QStringLiteral("ch_pr_no")));
        d.zeroNo.push_back({QStringLiteral("cxGrid1TV1prno"),
                            detail::names({"cxGrid1TV1code", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi"})});
        d.groupLinked << detail::names({"cxGrid1TV1code", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi",
                                        "cxGrid1TV1productgroup"});
        d.subtotals = {oneKeyMenu("btn_productgroup", "품목분류", "ac_GroupProductGroup",
                                  "cxGrid1TV1productgroup")};
        d.groupEmptyName = QStringLiteral("ac_GroupEmpty");
    } else {
        d.groupByBox = false;
    }
    d.enterKeys = EnterKeys::PeriodOnly;
    return d;
}

// ---- 16.108: by date ----

ReportDescription dailyDealTotalsDescription()
{
    // One row per date that has entries in maechul_sum. A date without any gets no row, so the
    // footer count is the number of days with entries, not the length of the period.
    ReportDescription d;
    d.title = s("일자별 거래액 집계");
    d.unit = QStringLiteral("ReportCommon7");
    d.viewRight = QStringLiteral("da_rptdaily");
    d.printRight = QStringLiteral("da_rptdaily_p");
    d.query = QStringLiteral("select cs_date, %1 from maechul_sum where cs_date between :startdate and :enddate "
                             "group by cs_date order by cs_date")
                  .arg(dealKindSums(QStringLiteral("cs_gbcode_first"), QStringLiteral("cs_salesum")));
    d.bands = {band("거래일자 확장", 0), band("거래일자", 1), band("거래액", 2)};
    d.extendedBands = {0};
    addDateSplit(d, QStringLiteral("cs_date"), 0, 1, "cxGrid1TV1date", "cxGrid1TV1weekday");
    // The date column is made inside addDateSplit, so its footer can be set only after that call,
    // and under the new name given there.
    for (GridColumn &c : d.columns)
        if (c.field == QLatin1String("cxGrid1TV1date"))
            c.footer = kCount;
    addDealKindColumns(d, 2, true);
    d.groupLinked = detail::names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1weekday",
                                   "cxGrid1TV1weeknum", "cxGrid1TV1yearmonth"});
    d.subtotals = {oneKeyMenu("btn_groupdate", "년월", "ac_Groupdate", "cxGrid1TV1yearmonth")};
    d.groupEmptyName = QStringLiteral("ac_groupempty");
    return d;
}

ReportDescription dailyCashTotalsDescription()
{
    ReportDescription d;
    d.title = s("일자별 입출금 집계");
    d.unit = QStringLiteral("ReportCommon9");
    d.viewRight = QStringLiteral("da_rptdaily");
    d.printRight = QStringLiteral("da_rptdaily_p");
    // Every kind: a day of only discounts or transfers still gets its (zero) row.
    d.query = QStringLiteral("select su_date, %1, %2, %3, %4 from sugum where su_date between :startdate and :enddate "
                             "group by su_date order by su_date")
                  .arg(sumWhen(QStringLiteral("su_gbcode_first = 'E'"), QStringLiteral("su_won"), QStringLiteral("sg")),
                       sumWhen(QStringLiteral("su_gbcode_first = 'F'"), QStringLiteral("su_won"), QStringLiteral("jb")),
                       sumWhen(QStringLiteral("su_gbcode_first = 'I'"), QStringLiteral("su_won"), QStringLiteral("si")),
                       sumWhen(QStringLiteral("su_gbcode_first = 'J'"), QStringLiteral("su_won"), QStringLiteral("jc")));
    d.bands = {band("거래일자 확장", 0), band("거래일자", 1), band("거래액", 2), band("금전출납액", 3)};
    d.extendedBands = {0};
    addDateSplit(d, QStringLiteral("su_date"), 0, 1, "cxGrid1TV1date", "cxGrid1TV1week");
    for (GridColumn &c : d.columns)
        if (c.field == QLatin1String("cxGrid1TV1date"))
            c.footer = kCount;
    const std::tuple<const char *, const char *, int> cols[] = {
        {"cxGrid1TV1sg", "수금", 2}, {"cxGrid1TV1jb", "지불", 2}, {"cxGrid1TV1si", "수입", 3}, {"cxGrid1TV1jc", "지출", 3}};
    for (const auto &[field, caption, b] : cols) {
        d.columns.push_back(amount(field, caption, b, 90));
        d.cells.push_back(cells::number(QString::fromLatin1(field), QString::fromLatin1(field).mid(10)));
        d.numbers[QString::fromLatin1(field)] = NumberRule::Amount;
    }
    d.groupLinked = detail::names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week",
                                   "cxGrid1TV1weeknum", "cxGrid1TV1yearmonth"});
    d.subtotals = {oneKeyMenu("btn_groupdate", "년월", "ac_Groupdate", "cxGrid1TV1yearmonth")};
    d.groupEmptyName = QStringLiteral("ac_groupempty");
    return d;
}

// ---- 16.109 and 16.110: by customer, by dealing employee ----

ReportDescription customerDealTotalsDescription()
{
    // Sums by the customer master as it stands now: names, customer kind and employee come from
    // the present records, and the employee is the one set for the customer, not the one stored
    // with a deal. Deals whose customer is gone match no master row and fall together into one row
    // of nulls.
    ReportDescription d;
    d.title = s("거래처별 거래액 집계");
    d.unit = QStringLiteral("ReportCommon8");
    d.viewRight = QStringLiteral("da_rptcustomer");
    d.printRight = QStringLiteral("da_rptcustomer_p");
    // This text is used twice, as select list and as group by, so a column added here is grouped
    // as well. One added to the select list alone would break the rule that a column is either
    // grouped or summed.
    const QString keys = QStringLiteral("c.cu_no, c.cu_code, c.cu_nick, c.cu_gubun, ") + kCustomerExtension +
                         QStringLiteral(", d.da_code, d.da_name");
    d.query = QStringLiteral("select %1, %2 from maechul_sum s left join customer c on s.cs_cu_no = c.cu_no "
                             "left join damdang d on c.cu_da_no = d.da_no "
                             "where s.cs_date between :startdate and :enddate group by %1 order by c.cu_code")
                  .arg(keys, dealKindSums(QStringLiteral("s.cs_gbcode_first"), QStringLiteral("s.cs_salesum")));
    d.bands = {band("거래처", 0), band("거래처 확장", 1), band("담당사원", 2), band("거래액", 3)};
    d.extendedBands = {1};
    d.columns.push_back(text("cxGrid1TV1gubun", "구분", 0, 60));
    d.columns.push_back(text("cxGrid1TV1cucode", "코드", 0, 60));
    GridColumn nick = text("cxGrid1TV1cunick", "거래처명", 0, 120);
    nick.footer = kCount;
    d.columns.push_back(nick);
    d.cells.push_back({QStringLiteral("cxGrid1TV1gubun"), {QStringLiteral("cu_gubun")},
                       [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                           return c[0] < 0 ? QString() : app::customerKindWord(rows.string(row, c[0]));
                       }});
    copy(d, "cxGrid1TV1cucode", "cu_code");
    copy(d, "cxGrid1TV1cunick", "cu_nick");
    addCustomerExtension(d, 1);
    d.columns.push_back(text("cxGrid1TV1dacode", "코드", 2, 60));
    d.columns.push_back(text("cxGrid1TV1daname", "사원명", 2, 100));
    copy(d, "cxGrid1TV1dacode", "da_code");
    copy(d, "cxGrid1TV1daname", "da_name");
    addDealKindColumns(d, 3, true);
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1person", s("담당사원"), false));
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
    d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1person"), {QStringLiteral("da_code"), QStringLiteral("da_name")}));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("cu_no")));
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), detail::names({"cxGrid1TV1cucode", "cxGrid1TV1cunick"})}};
    d.groupLinked = detail::names({"cxGrid1TV1gubun", "cxGrid1TV1cucode", "cxGrid1TV1cunick", "cxGrid1TV1dacode",
                                   "cxGrid1TV1daname", "cxGrid1TV1person"});
    d.subtotals = {oneKeyMenu("btn_customer", "거래처구분", "ac_GroupGubun", "cxGrid1TV1gubun"),
                   oneKeyMenu("btn_person", "담당사원", "ac_GroupPerson", "cxGrid1TV1person")};
    d.groupEmptyName = QStringLiteral("ac_GroupEmpty");
    // Never shown, enters no statement: only the first line of the print title.
    Criterion scope;
    scope.name = QStringLiteral("cmb_condition1");
    scope.caption = s("거래처");
    scope.items = {s("등록된 거래처"), s("거래 입력한 거래처")};
    scope.shown = false;
    scope.bound = false;
    scope.emptiesGrid = false;
    d.criteria = {scope};
    d.titleCriterion = scope.name;
    d.enterKeys = EnterKeys::PeriodOnly;
    return d;
}

ReportDescription employeeDealTotalsDescription()
{
    // Groups by the employee number, code and name stored in maechul_sum, without looking at the
    // employee table. An employee whose stored name differs between two deals therefore appears on
    // two rows with the same number.
    ReportDescription d;
    d.title = s("거래사원별 거래액 집계");
    d.unit = QStringLiteral("ReportEmployee7");
    d.viewRight = QStringLiteral("da_rptemployee");
    d.printRight = QStringLiteral("da_rptemployee_p");
    d.query = QStringLiteral("select cs_da_no, cs_dacode, cs_daname, %1 from maechul_sum "
                             "where cs_date between :startdate and :enddate "
                             "group by cs_da_no, cs_dacode, cs_daname order by cs_dacode")
                  .arg(dealKindSums(QStringLiteral("cs_gbcode_first"), QStringLiteral("cs_salesum")));
    d.bands = {band("거래사원", 0), band("거래액", 1)};
    d.columns.push_back(text("cxGrid1TV1dacode", "코드", 0, 60));
    GridColumn name = text("cxGrid1TV1daname", "사원명", 0, 120);
    name.footer = kCount;
    d.columns.push_back(name);
    copy(d, "cxGrid1TV1dacode", "cs_dacode");
    copy(d, "cxGrid1TV1daname", "cs_daname");
    addDealKindColumns(d, 1, false);
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1dano", QString(), true));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("cs_da_no")));
    d.zeroNo = {{QStringLiteral("cxGrid1TV1dano"), detail::names({"cxGrid1TV1dacode", "cxGrid1TV1daname"})}};
    d.detailLayout = false;
    d.groupByBox = false;
    d.enterKeys = EnterKeys::PeriodOnly;
    return d;
}

namespace {

// The first band of the customer windows (line or row copies) or of the employee windows.
void addWhoColumns(ReportDescription &d, bool perEmployee, const QString &prefix)
{
    // Assigns d.bands and d.zeroNo rather than adding to them, so it has to run before the caller
    // appends bands of its own. The prefix ch or su picks the stored copies of the goods lines or
    // of the cash rows, as in ch_dacode and su_dacode.
    if (perEmployee) {
        d.bands = {band("거래사원", 0)};
        d.columns.push_back(text("cxGrid1TV1dacode", "코드", 0, 60));
        GridColumn name = text("cxGrid1TV1daname", "사원명", 0, 120);
        name.footer = kCount;
        d.columns.push_back(name);
        d.cells.push_back({QStringLiteral("cxGrid1TV1dacode"), {prefix + QStringLiteral("_dacode")}, {}});
        d.cells.push_back({QStringLiteral("cxGrid1TV1daname"), {prefix + QStringLiteral("_daname")}, {}});
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1dano", QString(), true));
        d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), prefix + QStringLiteral("_da_no")));
        d.zeroNo = {{QStringLiteral("cxGrid1TV1dano"), detail::names({"cxGrid1TV1dacode", "cxGrid1TV1daname"})}};
        d.detailLayout = false;
        return;
    }
    d.bands = {band("거래처", 0), band("거래처 확장", 1)};
    d.extendedBands = {1};
    d.columns.push_back(text("cxGrid1TV1cucode", "코드", 0, 60));
    GridColumn nick = text("cxGrid1TV1cunick", "거래처명", 0, 120);
    nick.footer = kCount;
    d.columns.push_back(nick);
    d.cells.push_back({QStringLiteral("cxGrid1TV1cucode"), {prefix + QStringLiteral("_cucode")}, {}});
    d.cells.push_back({QStringLiteral("cxGrid1TV1cunick"), {prefix + QStringLiteral("_cunick")}, {}});
    addCustomerExtension(d, 1);
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), prefix + QStringLiteral("_cu_no")));
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), detail::names({"cxGrid1TV1cucode", "cxGrid1TV1cunick"})}};
}

// The grouped sums of the row copies; per customer, the master's present columns are joined to
// the few grouped rows afterwards rather than carried through the grouping of every line.
QString grouped(bool perEmployee, const QString &prefix, const QString &sums, const QString &from)
{
    // The from text has to call its row source m and offer these three columns. For employees and
    // prefix su they are m.su_da_no, m.su_dacode and m.su_daname. Rows that differ in a stored
    // code or name stay apart even with the same number.
    const QString keys = perEmployee ? QStringLiteral("m.%1_da_no, m.%1_dacode, m.%1_daname").arg(prefix)
                                     : QStringLiteral("m.%1_cu_no, m.%1_cucode, m.%1_cunick").arg(prefix);
    const QString inner = QStringLiteral("select %1, %2 %3 group by %1").arg(keys, sums, from);
    if (perEmployee)
        return inner + QStringLiteral(" order by m.%1_dacode").arg(prefix);
    // The order by sits outside, since a join need not keep the order of its derived table. The
    // left join leaves in rows whose customer has been removed, with null extension columns.
    return QStringLiteral("select t.*, %1 from (%2) t left join customer c on t.%3_cu_no = c.cu_no order by t.%3_cucode")
        .arg(kCustomerExtension, inner, prefix);
}

} // namespace

ReportDescription taxTypeTotalsDescription(bool perEmployee)
{
    // One row per customer or employee, with goods amounts split by tax type: five columns for
    // deals and five for their returns. cmb_gubun chooses between sales and purchases without a
    // change of columns.
    ReportDescription d;
    d.title = perEmployee ? s("거래사원별 과세구분 거래액 집계") : s("거래처별 과세구분 거래액 집계");
    d.unit = perEmployee ? QStringLiteral("ReportEmployee9") : QStringLiteral("ReportCustomer6");
    d.viewRight = perEmployee ? QStringLiteral("da_rptemployee") : QStringLiteral("da_rptcustomer");
    // The employee window is an employee report: its print right is the employee one.
    d.printRight = perEmployee ? QStringLiteral("da_rptemployee_p") : QStringLiteral("da_rptcustomer_p");
    const QStringList taxes = {QStringLiteral("m.v in ('I', 'O')"), QStringLiteral("m.v = 'N'"),
                               QStringLiteral("m.v = 'Z'"), QStringLiteral("m.v = 'E'")};
    // The side's two kinds come from 구분; within them, A or B is the deal and D or C its return.
    const QString sums = fiveSums(QStringLiteral("front"), QStringLiteral("m.g in ('A', 'B')"), QStringLiteral("m.x"), taxes) +
                         QStringLiteral(", ") +
                         fiveSums(QStringLiteral("back"), QStringLiteral("m.g in ('C', 'D')"), QStringLiteral("m.x"), taxes);
    // The lines are summed per row copies, kind and TaxType first, so that their sort carries one
    // sum rather than ten conditional ones; the ten columns come from those few rows.
    const QString keys = perEmployee ? QStringLiteral("l.ch_da_no, l.ch_dacode, l.ch_daname")
                                     : QStringLiteral("l.ch_cu_no, l.ch_cucode, l.ch_cunick");
    // {cmb_gubun} stands for the fragment of the chosen item. The inner select names its columns
    // plainly, so l.ch_da_no is seen outside as m.ch_da_no, which is the name that grouped asks
    // for.
    d.query = grouped(perEmployee, QStringLiteral("ch"), sums,
                      QStringLiteral("from (select %1, l.ch_gbcode_first as g, l.ch_vat as v, sum(l.ch_salesum) as x "
                                     "from maechul l where l.ch_date between :startdate and :enddate "
                                     "and l.ch_gbcode_first in ({cmb_gubun}) group by %1, l.ch_gbcode_first, l.ch_vat) m")
                          .arg(keys));
    addWhoColumns(d, perEmployee, QStringLiteral("ch"));
    // The first free band, read after addWhoColumns: 1 for employees and 2 for customers. The
    // bandCaptions of the criterion below use the same number.
    const int front = int(d.bands.size());
    d.bands.push_back(band("매출", front));
    d.bands.push_back(band("반입", front + 1));
    const QStringList captions = {s("과세"), s("면세"), s("영세"), s("없음"), s("합계")};
    addFiveColumns(d, "front", front, captions);
    addFiveColumns(d, "back", front + 1, captions);
    Criterion side;
    side.name = QStringLiteral("cmb_gubun");
    side.caption = s("구분");
    side.items = {s("매출거래"), s("매입거래")};
    // Same order as the items. Choosing the second one lets in B and C alone, so front, which sums
    // A and B, holds purchases, and back, which sums C and D, holds their returns.
    side.fragments = {QStringLiteral("'A', 'D'"), QStringLiteral("'B', 'C'")};
    side.bandCaptions = {{front, {s("매출"), s("매입")}}, {front + 1, {s("반입"), s("반출")}}};
    d.criteria = {side};
    d.titleCriterion = side.name;
    d.groupByBox = false;
    d.enterKeys = EnterKeys::PeriodOnly;
    return d;
}

ReportDescription bookTypeTotalsDescription(bool perEmployee)
{
    // The counterpart of the tax type report for money rows: receipts (E) in the front columns and
    // payments (F) in the back ones, split by the type of book. Both sides are shown together, so
    // there is no criterion.
    ReportDescription d;
    d.title = perEmployee ? s("거래사원별 장부구분 입출금 집계") : s("거래처별 장부구분 입출금 집계");
    d.unit = perEmployee ? QStringLiteral("ReportEmployee10") : QStringLiteral("ReportCustomer7");
    d.viewRight = perEmployee ? QStringLiteral("da_rptemployee") : QStringLiteral("da_rptcustomer");
    d.printRight = perEmployee ? QStringLiteral("da_rptemployee_p") : QStringLiteral("da_rptcustomer_p");
    // Types 3 and 4 share the third column, 5 and 6 the fourth. A row whose book is gone has a
    // null type, matches none of these, and is counted in the total column alone.
    const QStringList types = {QStringLiteral("b.bo_type = '1'"), QStringLiteral("b.bo_type = '2'"),
                               QStringLiteral("b.bo_type in ('3', '4')"), QStringLiteral("b.bo_type in ('5', '6')")};
    const QString sums = fiveSums(QStringLiteral("front"), QStringLiteral("m.su_gbcode_first = 'E'"),
                                  QStringLiteral("m.su_won"), types) +
                         QStringLiteral(", ") +
                         fiveSums(QStringLiteral("back"), QStringLiteral("m.su_gbcode_first = 'F'"),
                                  QStringLiteral("m.su_won"), types);
    // Rows go to the ten sums directly, without a first pass by kind. The where clause keeps other
    // kinds out, so a customer with nothing but discounts gets no row of zeros.
    d.query = grouped(perEmployee, QStringLiteral("su"), sums,
                      QStringLiteral("from sugum m left join books b on m.su_bo_no = b.bo_no "
                                     "where m.su_date between :startdate and :enddate and m.su_gbcode_first in ('E', 'F')"));
    addWhoColumns(d, perEmployee, QStringLiteral("su"));
    const int front = int(d.bands.size());
    d.bands.push_back(band("수금", front));
    d.bands.push_back(band("지불", front + 1));
    const QStringList captions = {s("현금"), s("통장"), s("카드"), s("어음"), s("합계")};
    addFiveColumns(d, "front", front, captions);
    addFiveColumns(d, "back", front + 1, captions);
    d.groupByBox = false;
    d.enterKeys = EnterKeys::PeriodOnly;
    return d;
}

// ---- 16.111: cash by income/expense title ----

namespace {

// The row's title's text in column `at` of CashMasters::titles, by the row's su_gmcode; empty
// for a title gone.
CellRule titleCell(const char *field, std::shared_ptr<const CashMasters> masters, int at)
{
    // The column numbers follow the select in readTitles: 1 is ac_code and 2 is ac_gwamok. The
    // lambda holds a pointer to the shared object, not a copy of its contents, so titles moved in
    // later by readShown are used at the next call.
    return {QString::fromLatin1(field), {QStringLiteral("su_gmcode")},
            [masters = std::move(masters), at](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                const auto found = masters->titleRow.find(rows.integer(row, c[0]));
                return found == masters->titleRow.end() ? QString() : masters->titles.string(found->second, at);
            }};
}

ReportDescription cashLines(bool perTitle, const std::shared_ptr<const CashMasters> &masters)
{
    // Common base of the two cash lists. With perTitle the kinds come from a criterion and the
    // last band shows discounts (G, H); without it the kinds are fixed and that band shows
    // transfers (K, L).
    ReportDescription d;
    d.viewRight = QStringLiteral("da_rptaccount");
    d.printRight = QStringLiteral("da_rptaccount_p");
    // The period's entries alone, in the order of their pages through the date index: the
    // window puts them by date, then entry, so that a run repeats, and looks their titles and
    // books up in CashMasters, read whole beside them. Neither a sort at the full declared width
    // of the texts nor two index look-ups per row in the engine.
    d.query = QStringLiteral(
        "select su_no, su_date, su_gbcode_first, su_cunick, su_jukyo, su_won, su_gmcode, su_bo_no from sugum "
        "where su_date between :startdate and :enddate and su_gbcode_first in (%1)")
                  .arg(perTitle ? QStringLiteral("{cmb_condition1}") : QStringLiteral("'E', 'F', 'I', 'J', 'K', 'L'"));
    d.bands = {band("거래일자 확장", 0), band("거래일자", 1), band("금전출납 항목", 2), band("장부", 3),
               band("적요", 4),         band("입출금 금액", 5),
               perTitle ? band("할인 금액", 6) : band("이체 금액", 6)};
    d.extendedBands = {0};
    addDateSplit(d, QStringLiteral("su_date"), 0, 1, "cxGrid1TV1date", "cxGrid1TV1week");
    d.columns.push_back(text("cxGrid1TV1accode", "코드", 2, 55));
    GridColumn title = text("cxGrid1TV1acgwamok", "항목", 2, 120);
    title.footer = kCount;
    d.columns.push_back(title);
    d.cells.push_back(titleCell("cxGrid1TV1accode", masters, 1));
    d.cells.push_back(titleCell("cxGrid1TV1acgwamok", masters, 2));
    d.columns.push_back(text("cxGrid1TV1botype", "장부구분", 3, 60));
    d.columns.push_back(text("cxGrid1TV1bocode", "코드", 3, 55));
    d.columns.push_back(text("cxGrid1TV1boname", "장부명", 3, 140));
    d.columns.push_back(text("cxGrid1TV1jukyo", "적요", 4, 250));
    // Each entry lists the kind letters whose amount belongs in the column. A J row of 500 puts
    // 500 into withdraw and 0 into the other three, and a letter found in none of the lists leaves
    // all four at 0.
    const std::tuple<const char *, const char *, int, const char *> amounts[] = {
        {"cxGrid1TV1deposit", "입금", 5, perTitle ? "EI" : "EI"},
        {"cxGrid1TV1withdraw", "출금", 5, "FJ"},
        {"cxGrid1TV1sh", perTitle ? "수금할인" : "입금", 6, perTitle ? "G" : "K"},
        {"cxGrid1TV1jh", perTitle ? "지불할인" : "출금", 6, perTitle ? "H" : "L"}};
    for (const auto &[field, caption, b, kinds] : amounts) {
        d.columns.push_back(amount(field, caption, b, 100));
        d.numbers[QString::fromLatin1(field)] = NumberRule::Amount;
        d.cells.push_back({QString::fromLatin1(field), {QStringLiteral("su_gbcode_first"), QStringLiteral("su_won")},
                           [k = QString::fromLatin1(kinds)](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                               const QStringView kind = rows.text(row, c[0]);
                               // The length test comes first, as kind[0] on an empty text would be
                               // out of bounds. A kind that is not exactly one listed letter gives
                               // 0.0, so the column stays numeric for its sums.
                               return kind.size() == 1 && k.contains(kind[0]) ? rows.real(row, c[1]) : 0.0;
                           }});
    }
    // A discount row of the title lists has no book: empty book cells and key 0.
    const auto noBook = [perTitle](const db::RowSet &rows, int row, int kindColumn) {
        const QStringView k = rows.text(row, kindColumn);
        return perTitle && (k == u"G" || k == u"H");
    };
    const QStringList bookSources = {QStringLiteral("su_gbcode_first"), QStringLiteral("su_bo_no")};
    // Makes the function for one book cell: part 0 is the type caption, 1 the code, 2 the name, 3
    // the key, and anything else the joined text used for subtotals by book. Sharing one lambda
    // keeps the rule for rows without a book in one place.
    const auto bookCell = [noBook, masters](int part) {
        return [noBook, masters, part](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
            const auto found = masters->bookRow.find(rows.integer(row, c[1]));
            // found may be the end iterator, so none has to be tested before found->second is
            // used; both t and case 3 do so.
            const bool none = noBook(rows, row, c[0]) || found == masters->bookRow.end();
            const db::RowSet &b = masters->books;
            const auto t = [&](int i) { return none ? QString() : b.string(found->second, i); };
            switch (part) {
            case 0:
                return app::bookTypeCaption(t(1));
            case 1:
                return t(2);
            case 2:
                return t(3);
            case 3:
                // A missing book gives a plain 0, not a null, so that zeroNo further down meets a
                // zero key.
                return none ? qint64(0) : b.integer(found->second, 0);
            default:
                return app::bookTypeCaption(t(1)) + QLatin1Char(' ') + t(2) + QLatin1Char(' ') + t(3);
            }
        };
    };
    d.cells.push_back({QStringLiteral("cxGrid1TV1botype"), bookSources, bookCell(0)});
    d.cells.push_back({QStringLiteral("cxGrid1TV1bocode"), bookSources, bookCell(1)});
    d.cells.push_back({QStringLiteral("cxGrid1TV1boname"), bookSources, bookCell(2)});
    d.cells.push_back({QStringLiteral("cxGrid1TV1bono"), bookSources, bookCell(3)});
    d.cells.push_back({QStringLiteral("cxGrid1TV1books"), bookSources, bookCell(4)});
    d.cells.push_back({QStringLiteral("cxGrid1TV1jukyo"), {QStringLiteral("su_jukyo"), QStringLiteral("su_cunick")},
                       [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                           return rows.string(row, c[0]) + rows.string(row, c[1]);
                       }});
    d.cells.push_back({QStringLiteral("cxGrid1TV1account"), {QStringLiteral("su_gmcode")},
                       [masters](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                           const auto found = masters->titleRow.find(rows.integer(row, c[0]));
                           // A title that is gone gives a single space, the same text as an empty
                           // code joined to an empty name, so such rows fall into one subtotal
                           // group.
                           if (found == masters->titleRow.end())
                               return QStringLiteral(" ");
                           return masters->titles.string(found->second, 1) + QLatin1Char(' ') +
                                  masters->titles.string(found->second, 2);
                       }});
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1account", s("항목"), false));
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1books", s("장부"), false));
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1bono", QString(), true));
    d.zeroNo = {{QStringLiteral("cxGrid1TV1bono"), detail::names({"cxGrid1TV1botype", "cxGrid1TV1bocode", "cxGrid1TV1boname"})}};
    const SubtotalMenu account = oneKeyMenu("btn_account", "항목", "ac_Groupacgwamok", "cxGrid1TV1account");
    const SubtotalMenu month = oneKeyMenu("btn_yearmonth", "년월", "ac_Groupyearmonth", "cxGrid1TV1yearmonth");
    const SubtotalMenu books = oneKeyMenu("btn_books", "장부", "ac_Groupbooks", "cxGrid1TV1books");
    d.subtotals = {account, month, books};
    d.groupEmptyName = QStringLiteral("ac_groupempty");
    d.enterKeys = EnterKeys::PeriodOnly;
    return d;
}

Criterion viewCriterion()
{
    Criterion view;
    view.name = QStringLiteral("cmb_condition1");
    view.caption = s("보기");
    view.items = {s("모두"), s("금전출납장 작성 내용"), s("거래장 작성 내용")};
    view.fragments = {QStringLiteral("'E', 'F', 'G', 'H', 'I', 'J'"), QStringLiteral("'I', 'J'"),
                      QStringLiteral("'E', 'F', 'G', 'H'")};
    return view;
}

} // namespace

ReportDescription accountLinesDescription(const std::shared_ptr<const CashMasters> &masters)
{
    // The criterion is added here, not in cashLines, because the other list's statement has no
    // marker for it. The window opens grouped by the hidden account column, so the entries of a
    // title stand together.
    ReportDescription d = cashLines(true, masters);
    d.title = s("항목별 입출금 내역");
    d.unit = QStringLiteral("ReportCommon5");
    d.criteria = {viewCriterion()};
    d.titleCriterion = QStringLiteral("cmb_condition1");
    d.openGrouping = {QStringLiteral("cxGrid1TV1account")};
    return d;
}

ReportDescription allCashLinesDescription(const std::shared_ptr<const CashMasters> &masters)
{
    ReportDescription d = cashLines(false, masters);
    d.title = s("전체 입출금 내역");
    d.unit = QStringLiteral("ReportCommon20");
    return d;
}

ReportDescription accountTotalsDescription()
{
    // One row per title code and name. The titles are joined in the statement here, unlike in the
    // cash lists, since the grouping needs them. Entries whose title is gone share one row with
    // null code and name.
    ReportDescription d;
    d.title = s("항목별 입출금 집계");
    d.unit = QStringLiteral("ReportCommon16");
    d.viewRight = QStringLiteral("da_rptaccount");
    d.printRight = QStringLiteral("da_rptaccount_p");
    d.query = QStringLiteral("select a.ac_code, a.ac_gwamok, %1, %2, %3, %4 from sugum s "
                             "left join acount a on s.su_gmcode = a.ac_no "
                             "where s.su_date between :startdate and :enddate and s.su_gbcode_first in ({cmb_condition1}) "
                             "group by a.ac_code, a.ac_gwamok order by a.ac_code")
                  .arg(sumWhen(QStringLiteral("s.su_gbcode_first in ('E', 'I')"), QStringLiteral("s.su_won"), QStringLiteral("ig")),
                       sumWhen(QStringLiteral("s.su_gbcode_first in ('F', 'J')"), QStringLiteral("s.su_won"), QStringLiteral("cg")),
                       sumWhen(QStringLiteral("s.su_gbcode_first = 'G'"), QStringLiteral("s.su_won"), QStringLiteral("hi")),
                       sumWhen(QStringLiteral("s.su_gbcode_first = 'H'"), QStringLiteral("s.su_won"), QStringLiteral("hc")));
    d.bands = {band("금전출납 항목", 0), band("입출금 금액", 1), band("할인 금액", 2)};
    d.columns.push_back(text("cxGrid1TV1accode", "코드", 0, 60));
    GridColumn title = text("cxGrid1TV1acgwamok", "항목", 0, 120);
    title.footer = kCount;
    d.columns.push_back(title);
    copy(d, "cxGrid1TV1accode", "ac_code");
    copy(d, "cxGrid1TV1acgwamok", "ac_gwamok");
    const std::tuple<const char *, const char *, int> cols[] = {
        {"cxGrid1TV1ig", "입금", 1}, {"cxGrid1TV1cg", "출금", 1}, {"cxGrid1TV1hi", "수금할인", 2}, {"cxGrid1TV1hc", "지불할인", 2}};
    for (const auto &[field, caption, b] : cols) {
        d.columns.push_back(amount(field, caption, b, 90, false));
        d.cells.push_back(cells::number(QString::fromLatin1(field), QString::fromLatin1(field).mid(10)));
        d.numbers[QString::fromLatin1(field)] = NumberRule::Amount;
    }
    d.criteria = {viewCriterion()};
    d.titleCriterion = QStringLiteral("cmb_condition1");
    d.detailLayout = false;
    d.groupByBox = false;
    d.enterKeys = EnterKeys::PeriodOnly;
    return d;
}

// ---- 16.112: the whole-business summary ----

namespace {

// The kind texts of 업무집계, made once: every row asks for one.
struct BusinessWords {
    QString sale = s("매출"), purchase = s("매입");
    // The transparent std::less<> lets find take a QStringView, so a look-up makes no temporary
    // QString.
    std::map<QString, QString, std::less<>> deals, cash;
    QString taxSale = s("13. [세금계산서] 매출"), taxPurchase = s("14. [세금계산서] 매입");
    QString billSale = s("15. [계산서] 매출"), billPurchase = s("16. [계산서] 매입");
    QString order = s("18. 발주서");
    BusinessWords()
    {
        // The two-digit numbers are part of the text, and with their leading zeros sorting by text
        // gives the order 01 to 18. A new kind needs a number of the same width.
        for (const auto &[k, text] : {std::pair{"A", "01. [거래장] 매출"}, {"B", "02. [거래장] 매입"},
                                      {"C", "03. [거래장] 반품출고"}, {"D", "04. [거래장] 반품입고"}})
            deals[QString::fromLatin1(k)] = s(text);
        for (const auto &[k, text] : {std::pair{"E", "05. [거래장] 수금"}, {"F", "06. [거래장] 지불"},
                                      {"G", "07. [거래장] 수금할인"}, {"H", "08. [거래장] 지불할인"},
                                      {"I", "09. [금전출납장] 수입"}, {"J", "10. [금전출납장] 지출"},
                                      {"K", "11. [금전출납장] 입금 이동"}, {"L", "12. [금전출납장] 출금 이동"}})
            cash[QString::fromLatin1(k)] = s(text);
    }
};

const BusinessWords &businessWords()
{
    // Built at the first call, not at program start; the language guarantees a single construction
    // even when threads arrive here together.
    static const BusinessWords words;
    return words;
}

QString kindText(int statement, QStringView kind)
{
    // statement is the src number of the row, 1 to 6. For 1 to 4, a letter or word that is not
    // known gives an empty text. 5 puts the row's own kind after the number, so a kind X reads
    // "17. X".
    const BusinessWords &w = businessWords();
    const auto find = [&](const std::map<QString, QString, std::less<>> &table) {
        const auto it = table.find(kind);
        return it == table.end() ? QString() : it->second;
    };
    switch (statement) {
    case 1:
        return find(w.deals);
    case 2:
        return find(w.cash);
    case 3:
        return kind == w.sale ? w.taxSale : kind == w.purchase ? w.taxPurchase : QString();
    case 4:
        return kind == w.sale ? w.billSale : kind == w.purchase ? w.billPurchase : QString();
    case 5:
        return QStringLiteral("17. ").append(kind);
    case 6:
        return w.order;
    default:
        return {};
    }
}

} // namespace

QString businessKindText(int statement, const QString &kind)
{
    return kindText(statement, kind);
}

namespace {

// The columns every statement of 업무집계 names (those it lacks read as missing).
enum Source { Src, Grp, Amt, Cucode, Cunick, Cuno, Dacode, Daname, Dano, Bocode, Boname, Bono, Memo, Jukyo, Acno };
// Must keep the order of the Source enum, whose values index the column list c in businessCell. A
// name added to one has to be added to the other at the same place; otherwise a cell would read
// its neighbour's column.
const QStringList kBusinessSources = {
    QStringLiteral("src"),    QStringLiteral("grp"),    QStringLiteral("amt"),    QStringLiteral("cucode"),
    QStringLiteral("cunick"), QStringLiteral("cuno"),   QStringLiteral("dacode"), QStringLiteral("daname"),
    QStringLiteral("dano"),   QStringLiteral("bocode"), QStringLiteral("boname"), QStringLiteral("bono"),
    QStringLiteral("memo"),   QStringLiteral("jukyo"),  QStringLiteral("acno")};

// Mi to Jh must stay next to one another: businessSummaryDescription tells the amount columns by
// that range.
enum Field { Kind, CuCode, CuNick, CuNo, DaCode, DaName, DaNo, BoCode, BoName, BoNo, Mi, Mc, Ig, Cg, Sh, Jh, Abstract };

// `masters`: the titles a cash-book row names by its acno.
QVariant businessCell(Field field, const CashMasters &masters, const db::RowSet &rows, int row, const std::vector<int> &c)
{
    // c holds, for each Source, the column's place in the result, negative when it is absent. str,
    // num and key go through this test and turn an absent column into an empty text, 0.0 and a
    // null value.
    const auto has = [&](Source s) { return c[size_t(s)] >= 0; };
    const auto str = [&](Source s) { return has(s) ? rows.string(row, c[size_t(s)]) : QString(); };
    const auto num = [&](Source s) { return has(s) ? rows.real(row, c[size_t(s)]) : 0.0; };
    const auto key = [&](Source s) -> QVariant {
        if (!has(s))
            return QVariant();
        return rows.integer(row, c[size_t(s)]);
    };
    // Without a src column the row counts as statement 0, which matches no case below, so its
    // amounts are 0 and its kind is empty.
    const int src = has(Src) ? int(rows.integer(row, c[Src])) : 0;
    const QStringView grp = has(Grp) ? rows.text(row, c[Grp]) : QStringView();
    // The letter of a one-letter kind, compared as a character: this runs for every cell.
    const char16_t letter = grp.size() == 1 ? grp.front().unicode() : u'\0';
    const auto among = [letter](std::u16string_view letters) {
        return letter != u'\0' && letters.find(letter) != std::u16string_view::npos;
    };
    const bool cashBook = src == 2 && among(u"IJKL");
    const bool dealCash = src == 2 && among(u"EFGH");
    // Tells whether the row's amount belongs on the purchase or the sale side. A return stays on
    // the side of its deal: D goes with sale A, C with purchase B. Estimates (5) count as sales,
    // orders (6) as purchases, and cash rows are on neither side.
    const auto side = [&](bool purchase) {
        switch (src) {
        case 1:
            return purchase ? among(u"BC") : among(u"AD");
        case 3:
        case 4:
            return grp == (purchase ? businessWords().purchase : businessWords().sale);
        case 5:
            return !purchase;
        case 6:
            return purchase;
        default:
            return false;
        }
    };
    const auto cashKind = [&](std::u16string_view kinds) { return src == 2 && among(kinds); };
    const auto title = [&] {
        return cashBook && has(Acno) ? masters.titleRow.find(rows.integer(row, c[Acno])) : masters.titleRow.end();
    };
    switch (field) {
    case Kind:
        return kindText(src, grp);
    case CuCode:
        return cashBook ? QString() : str(Cucode);
    case CuNick:
        if (cashBook) {
            const auto t = title();
            return t == masters.titleRow.end() ? QString() : masters.titles.string(t->second, 2);
        }
        return str(Cunick);
    case CuNo:
        // Statements 3 to 6 have no customer key and get a null value rather than 0, which below
        // marks a title that is gone.
        if (src == 1 || dealCash)
            return key(Cuno);
        if (cashBook) { // the title's key; a title gone reads 0
            const auto t = title();
            return t == masters.titleRow.end() ? qint64(0) : rows.integer(row, c[Acno]);
        }
        return QVariant();
    case DaCode:
        return cashBook ? QString() : str(Dacode);
    case DaName:
        return cashBook ? QString() : str(Daname);
    case DaNo:
        // Cash-book rows take 1, so that their empty employee cells are never greyed.
        if (cashBook)
            return qint64(1);
        return src == 1 || dealCash ? key(Dano) : QVariant();
    case BoCode:
        return str(Bocode);
    case BoName:
        return str(Boname);
    case BoNo:
        return src == 2 ? key(Bono) : QVariant();
    case Mi:
        return side(true) ? num(Amt) : 0.0;
    case Mc:
        return side(false) ? num(Amt) : 0.0;
    case Ig:
        // Receipts, cash-book income and incoming transfers share this column, and Cg is its
        // mirror for money going out. A K row of 300 shows 300 here and 0 in the other amount
        // columns.
        return cashKind(u"EIK") ? num(Amt) : 0.0;
    case Cg:
        return cashKind(u"FJL") ? num(Amt) : 0.0;
    case Sh:
        return cashKind(u"G") ? num(Amt) : 0.0;
    case Jh:
        return cashKind(u"H") ? num(Amt) : 0.0;
    case Abstract:
        // For customer cash rows the memo is that of the deal joined through su_dno. Cash-book
        // income and expense show their own note, and transfers show nothing.
        if (src == 1 || dealCash)
            return str(Memo);
        if (src == 2 && among(u"IJ"))
            return str(Jukyo);
        return QVariant();
    }
    return QVariant();
}

} // namespace

QStringList businessSummaryStatements()
{
    // Each names the same columns in the same order; what a read lacks is a typed NULL.
    struct Column {
        const char *alias, *null;
    };
    // This order, not that of the map handed to select, sets the column order, so the six
    // statements line up for the union all. The aliases are the names in kBusinessSources.
    const Column columns[] = {{"src", "integer"},         {"grp", "varchar(1)"},    {"amt", "double precision"},
                              {"cucode", "varchar(1)"},   {"cunick", "varchar(1)"}, {"cuno", "integer"},
                              {"dacode", "varchar(1)"},   {"daname", "varchar(1)"}, {"dano", "integer"},
                              {"bocode", "varchar(1)"},   {"boname", "varchar(1)"}, {"bono", "integer"},
                              {"memo", "varchar(1)"},     {"jukyo", "varchar(1)"},  {"acno", "integer"}};
    // given maps aliases to expressions. Statement 6 passes no grp, so its list has cast(null as
    // varchar(1)) as grp in that place. An alias in given that is not in columns is dropped
    // without notice.
    const auto select = [&](const std::map<QString, QString> &given, const QString &from) {
        QStringList list;
        for (const Column &c : columns) {
            const QString alias = QString::fromLatin1(c.alias);
            const auto it = given.find(alias);
            list << (it == given.end() ? QStringLiteral("cast(null as %1)").arg(QLatin1String(c.null)) : it->second) +
                        QStringLiteral(" as ") + alias;
        }
        return QStringLiteral("select ") + list.join(QStringLiteral(", ")) + QLatin1Char(' ') + from;
    };
    const auto m = [](std::initializer_list<std::pair<const char *, const char *>> pairs) {
        std::map<QString, QString> out;
        for (const auto &[alias, expression] : pairs)
            out[QString::fromLatin1(alias)] = QString::fromLatin1(expression);
        return out;
    };
    // The src constants 1 to 6 are what businessCell and kindText switch on, so they must not be
    // renumbered alone. In the second statement the left join to maechul_sum is there for the
    // memo; a cash row with no matching header stays in with a null memo.
    return {
        select(m({{"src", "1"}, {"grp", "cs_gbcode_first"}, {"amt", "cs_salesum"}, {"cucode", "cs_cucode"},
                  {"cunick", "cs_cunick"}, {"cuno", "cs_cu_no"}, {"dacode", "cs_dacode"}, {"daname", "cs_daname"},
                  {"dano", "cs_da_no"}, {"memo", "cs_memo"}}),
               QStringLiteral("from maechul_sum where cs_date between :startdate and :enddate "
                              "and cs_gbcode_first in ('A', 'B', 'C', 'D')")),
        select(m({{"src", "2"}, {"grp", "s.su_gbcode_first"}, {"amt", "s.su_won"}, {"cucode", "s.su_cucode"},
                  {"cunick", "s.su_cunick"}, {"cuno", "s.su_cu_no"}, {"dacode", "s.su_dacode"},
                  {"daname", "s.su_daname"}, {"dano", "s.su_da_no"}, {"bocode", "s.su_bocode"},
                  {"boname", "s.su_boname"}, {"bono", "s.su_bo_no"}, {"memo", "h.cs_memo"}, {"jukyo", "s.su_jukyo"},
                  {"acno", "s.su_gmcode"}}),
               // The titles, a handful, are read whole beside the rows (CashMasters), not
               // looked up by the engine once per row.
               QStringLiteral("from sugum s left join maechul_sum h on s.su_dno = h.cs_no "
                              "where s.su_date between :startdate and :enddate")),
        select(m({{"src", "3"}, {"grp", "te_gubun"}, {"amt", "te_salesum"}, {"cucode", "te_saup"}, {"cunick", "te_name"}}),
               QStringLiteral("from tex where te_date between :startdate and :enddate")),
        select(m({{"src", "4"}, {"grp", "bi_gubun"}, {"amt", "bi_salesum"}, {"cucode", "bi_saup"}, {"cunick", "bi_name"}}),
               QStringLiteral("from bil where bi_date between :startdate and :enddate")),
        select(m({{"src", "5"}, {"grp", "es_kb_gubun"}, {"amt", "es_gum"}, {"cunick", "es_susin"}, {"daname", "es_damdang"}}),
               QStringLiteral("from estimate where es_date between :startdate and :enddate")),
        select(m({{"src", "6"}, {"amt", "ba_gum"}, {"cunick", "ba_susin"}, {"daname", "ba_damdang"}}),
               QStringLiteral("from balju where ba_date between :startdate and :enddate")),
    };
}

// Runs the six statements in turn and collects their rows in one RowSet, in statement order. This
// works because the statements share their column names and order, and the same two date
// parameters.
db::RowSet readBusinessSummary(db::Database &db, const QString &startdate, const QString &enddate)
{
    // Read one after the other into the same rows: the engine then copies no row into the
    // common shape a union of the six would give them.
    const db::ReadSnapshot snapshot(db);
    const db::Params params = {{QStringLiteral("startdate"), startdate}, {QStringLiteral("enddate"), enddate}};
    db::RowSet rows;
    for (const QString &sql : businessSummaryStatements()) {
        // The loop runs until fetch reports no more rows; each call hands the same set on, so the
        // body has nothing to do.
        db::RowReader reader(db, sql, params);
        while (reader.fetch(rows) > 0) {
        }
    }
    return rows;
}

ReportDescription businessSummaryDescription(const std::shared_ptr<const CashMasters> &masters)
{
    ReportDescription d;
    d.title = s("업무집계");
    d.captionLine = s("선택한 기간의 전체 업무 집계입니다.");
    d.closeHint = s("일별 업무 집계 창을 닫습니다.");
    d.unit = QStringLiteral("ReportCommon14");
    d.viewRight = QStringLiteral("da_rptdaily");
    d.printRight = QStringLiteral("da_rptdaily_p");
    d.defaultPeriod = [](const QDate &nowdate) { return app::DateRange{nowdate, nowdate}; };
    // The window reads the six one after the other (readBusinessSummary); appended by the
    // database they give the same rows.
    d.query = businessSummaryStatements().join(QStringLiteral(" union all "));
    d.bands = {band("거래처", 0), band("거래사원", 1), band("장부", 2), band("거래액", 3),
               band("결제액", 4), band("할인액", 5), band("적요", 6)};
    const std::tuple<Field, const char *, const char *, int, int> cols[] = {
        {CuCode, "cxGrid1TV1cucode", "코드", 0, 50},      {CuNick, "cxGrid1TV1cunick", "거래처명", 0, 120},
        {DaCode, "cxGrid1TV1dacode", "코드", 1, 50},      {DaName, "cxGrid1TV1daname", "사원명", 1, 80},
        {BoCode, "cxGrid1TV1bocode", "코드", 2, 50},      {BoName, "cxGrid1TV1boname", "장부명", 2, 120},
        {Mi, "cxGrid1TV1mi", "매입", 3, 85},             {Mc, "cxGrid1TV1mc", "매출", 3, 85},
        {Ig, "cxGrid1TV1ig", "수금", 4, 85},             {Cg, "cxGrid1TV1cg", "지불", 4, 85},
        {Sh, "cxGrid1TV1sh", "수금할인", 5, 85},         {Jh, "cxGrid1TV1jh", "지불할인", 5, 85},
        {Abstract, "cxGrid1TV1abstract", "적요(메모)", 6, 500}};
    for (const auto &[f, field, caption, b, width] : cols) {
        const bool isAmount = f >= Mi && f <= Jh;
        GridColumn c = isAmount ? amount(field, caption, b, width) : text(field, caption, b, width);
        if (isAmount) {
            // Takes back the grand total that amount sets. The group total stays, which gives each
            // kind its own sum once the rows are grouped by the hidden kind column.
            c.footer = {};
            d.numbers[QString::fromLatin1(field)] = NumberRule::Amount;
        }
        d.columns.push_back(c);
    }
    GridColumn kind = detail::hiddenColumn("cxGrid1TV1kind", s("업무"), false);
    d.columns.push_back(kind);
    for (const char *k : {"cxGrid1TV1cuno", "cxGrid1TV1dano", "cxGrid1TV1bono"})
        d.columns.push_back(detail::hiddenColumn(k, QString(), true));
    const std::pair<Field, const char *> fields[] = {
        {Kind, "cxGrid1TV1kind"},     {CuCode, "cxGrid1TV1cucode"}, {CuNick, "cxGrid1TV1cunick"}, {CuNo, "cxGrid1TV1cuno"},
        {DaCode, "cxGrid1TV1dacode"}, {DaName, "cxGrid1TV1daname"}, {DaNo, "cxGrid1TV1dano"},     {BoCode, "cxGrid1TV1bocode"},
        {BoName, "cxGrid1TV1boname"}, {BoNo, "cxGrid1TV1bono"},     {Mi, "cxGrid1TV1mi"},         {Mc, "cxGrid1TV1mc"},
        {Ig, "cxGrid1TV1ig"},         {Cg, "cxGrid1TV1cg"},         {Sh, "cxGrid1TV1sh"},         {Jh, "cxGrid1TV1jh"},
        {Abstract, "cxGrid1TV1abstract"}};
    // Each rule lists the full set of sources, whatever its field uses, so that c can be indexed
    // by Source in businessCell.
    for (const auto &[f, field] : fields)
        d.cells.push_back({QString::fromLatin1(field), kBusinessSources,
                           [f, masters](const db::RowSet &rows, int row, const std::vector<int> &c) {
                               return businessCell(f, *masters, rows, row, c);
                           }});
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), detail::names({"cxGrid1TV1cucode", "cxGrid1TV1cunick"})},
                {QStringLiteral("cxGrid1TV1dano"), detail::names({"cxGrid1TV1dacode", "cxGrid1TV1daname"})},
                {QStringLiteral("cxGrid1TV1bono"), detail::names({"cxGrid1TV1bocode", "cxGrid1TV1boname"})}};
    d.groupLinked = {QStringLiteral("cxGrid1TV1kind")};
    d.openGrouping = {QStringLiteral("cxGrid1TV1kind")};
    d.detailLayout = false;
    d.groupByBox = false;
    d.footerShown = false;
    d.dateChangeEmpties = false;
    d.enterKeys = EnterKeys::PeriodOnly;
    return d;
}

// ---- the windows ----

#define KOVANTU_TOTALS_CONSTRUCTOR(Name, make)                                                                   \
    Name::Name(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent)       \
        : TReportFrame_f(make, dm, folder, nowdate, parent)                                                      \
    {                                                                                                            \
    }

// The macro puts make into the base class call, where the constructor's parameters are in scope;
// that is how these two read the ki_orderby setting through dm. The order is fixed when the window
// is built, so a changed setting shows in windows opened afterwards.
KOVANTU_TOTALS_CONSTRUCTOR(TReportProduct16_f, productTotalsDescription(false, dm.setting(QStringLiteral("ki_orderby"))))
KOVANTU_TOTALS_CONSTRUCTOR(TReportProduct23_f, productTotalsDescription(true, dm.setting(QStringLiteral("ki_orderby"))))
KOVANTU_TOTALS_CONSTRUCTOR(TReportCommon7_f, dailyDealTotalsDescription())
KOVANTU_TOTALS_CONSTRUCTOR(TReportCommon9_f, dailyCashTotalsDescription())
KOVANTU_TOTALS_CONSTRUCTOR(TReportCommon8_f, customerDealTotalsDescription())
KOVANTU_TOTALS_CONSTRUCTOR(TReportCustomer6_f, taxTypeTotalsDescription(false))
KOVANTU_TOTALS_CONSTRUCTOR(TReportCustomer7_f, bookTypeTotalsDescription(false))
KOVANTU_TOTALS_CONSTRUCTOR(TReportEmployee7_f, employeeDealTotalsDescription())
KOVANTU_TOTALS_CONSTRUCTOR(TReportEmployee9_f, taxTypeTotalsDescription(true))
KOVANTU_TOTALS_CONSTRUCTOR(TReportEmployee10_f, bookTypeTotalsDescription(true))
KOVANTU_TOTALS_CONSTRUCTOR(TReportCommon16_f, accountTotalsDescription())

TReportCommon14_f::TReportCommon14_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent, std::shared_ptr<CashMasters> masters)
    : TReportFrame_f(businessSummaryDescription(masters), dm, folder, nowdate, parent), masters_(std::move(masters))
{
}

// The dates are taken from the edits now, as text, and the returned function works on its captures
// and the database it is given. A new pending set is made for each read, because masters_ still
// serves the rows on screen until readShown runs.
RowRead TReportCommon14_f::readRows()
{
    pending_ = std::make_shared<CashMasters>();
    return [start = text::dateText(startdate->date()), end = text::dateText(enddate->date()),
            pending = pending_](db::Database &db) {
        const db::ReadSnapshot snapshot(db);
        // Titles and rows are read while the snapshot above is held, so that the title numbers on
        // the rows fit the titles read.
        pending->readTitles(db);
        return readBusinessSummary(db, start, end);
    };
}

// Moves the contents into the object masters_ points to and leaves the pointer itself alone,
// because the cell rules hold their own pointers to that object. Before a first read pending_ is
// null and nothing happens. The move gives up the pending set's contents, so one call belongs to
// one read.
void TReportCommon14_f::readShown()
{
    if (pending_)
        *masters_ = std::move(*pending_);
}

// Replaces the titles and their index together, as titleRow holds row numbers into this very
// RowSet. Being numbers and not pointers, they still fit when the whole object is moved. Column 0
// is the key, 1 the code and 2 the name, which the cells rely on.
void CashMasters::readTitles(db::Database &db)
{
    titles = db::readRows(db, QStringLiteral("select ac_no, ac_code, ac_gwamok from acount"));
    // emplace does not overwrite, so without the clear a second read would keep row numbers of the
    // old list.
    titleRow.clear();
    for (int r = 0; r < titles.rowCount(); ++r)
        titleRow.emplace(titles.integer(r, 0), r);
}

// Same scheme as readTitles. bookCell reads column 0 as key, 1 as type, 2 as code and 3 as name,
// so the select list must keep this order.
void CashMasters::readBooks(db::Database &db)
{
    books = db::readRows(db, QStringLiteral("select bo_no, bo_type, bo_code, bo_name from books"));
    bookRow.clear();
    for (int r = 0; r < books.rowCount(); ++r)
        bookRow.emplace(books.integer(r, 0), r);
}

// describe is a function pointer, since the base class wants the finished description before any
// member of this class exists. The base is also built before masters_, so masters is still filled
// when describe receives it; the later move empties just the parameter.
TCashLines_f::TCashLines_f(ReportDescription (*describe)(const std::shared_ptr<const CashMasters> &),
                           app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent,
                           std::shared_ptr<CashMasters> masters)
    : TReportFrame_f(describe(masters), dm, folder, nowdate, parent), masters_(std::move(masters))
{
}

// Fixes the statement and its parameters at the time of the call, so a change made in the window
// while the read runs does not reach it. The order of the rows is settled after the read, since
// the statement itself has no order by.
RowRead TCashLines_f::readRows()
{
    pending_ = std::make_shared<CashMasters>();
    return [sql = statement(description().query), params = queryParams(), pending = pending_](db::Database &db) {
        const db::ReadSnapshot snapshot(db);
        // Books are read as well as titles here: the rows carry the bare numbers su_gmcode and
        // su_bo_no, which the cells look up in these two sets.
        pending->readTitles(db);
        pending->readBooks(db);
        db::RowSet rows = db::readRows(db, sql, params);
        // Mostly stored in the order they were written, mostly that of the dates: one pass
        // tells, and only rows written out of order are sorted and copied.
        return db::inDateAndKeyOrder(std::move(rows), u"su_date", u"su_no");
    };
}

void TCashLines_f::readShown()
{
    // Taken in place of those of the rows still shown only now, on the screen thread.
    if (pending_)
        *masters_ = std::move(*pending_);
}

TReportCommon20_f::TReportCommon20_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent)
    : TCashLines_f(allCashLinesDescription, dm, folder, nowdate, parent)
{
}

TReportCommon5_f::TReportCommon5_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                   QWidget *parent)
    : TCashLines_f(accountLinesDescription, dm, folder, nowdate, parent)
{
    // This list has no "소계 없음": its subtotals only change the key.
    btn_empty->hide();
    ac_Groupempty->setVisible(false);
}

} // namespace kovantu::reports
