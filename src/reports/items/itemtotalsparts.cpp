/*
 * Supplies the pieces the item reports are put together from: SQL fragments on one side, bands,
 * columns and cell rules on the other. The add functions extend the ReportDescription they are
 * given, and a field name ties a column to its cell rule, number rule and group lists.
 * addCustomerRows(), addEmployeeRows() and addDayRows() set the band list afresh and then call the
 * given sums function with the next free band number, so they must run before other bands are
 * added.
 */
#include "reports/items/itemtotalsparts.h"

namespace kovantu::reports::itemparts {

using detail::kCount;
using detail::kSum;
using grid::ColumnKind;
using grid::GridColumn;

grid::GridBand band(const char *caption, int index)
{
    return grid::GridBand(s(caption), true, QStringLiteral("band%1").arg(index));
}

GridColumn text(const char *field, const char *caption, int band, int width)
{
    return detail::column(field, s(caption), band, width);
}

void addFigure(ReportDescription &d, const char *field, const char *caption, int band, int width,
               const QString &source, NumberRule rule)
{
    // One field name keys the column, its cell and its number rule. The column is pushed as a copy
    // because c.field is still needed in the two lines after it.
    GridColumn c = detail::column(field, s(caption), band, width, ColumnKind::Number);
    c.footer = c.group = kSum;
    d.columns.push_back(c);
    d.cells.push_back(cells::number(c.field, source));
    d.numbers[c.field] = rule;
}

void copy(ReportDescription &d, const char *field, const char *source)
{
    d.cells.push_back(cells::copy(QString::fromLatin1(field), QString::fromLatin1(source)));
}

void countUnder(ReportDescription &d, const char *field)
{
    // Works only on columns already added, and a name that matches none changes nothing, so call
    // it after the column is pushed. The comparison is case-sensitive.
    for (GridColumn &c : d.columns)
        if (c.field == QLatin1String(field))
            c.footer = kCount;
}

void addProductWithGroup(ReportDescription &d, int firstBand, int codeWidth, const char *groupEmptyName,
                         const char *groupAction)
{
    // With firstBand 0 the group gets band0 and the product band1, and the caller goes on at 2, as
    // productRows() does.
    d.bands.push_back(band("품목분류", firstBand));
    d.bands.push_back(band("품목", firstBand + 1));
    d.columns.push_back(text("cxGrid1TV1pbcode", "코드", firstBand, codeWidth));
    d.columns.push_back(text("cxGrid1TV1pbname", "분류명", firstBand, 100));
    d.columns.push_back(text("cxGrid1TV1prcode", "코드", firstBand + 1, codeWidth));
    d.columns.push_back(text("cxGrid1TV1pummyung", "품명", firstBand + 1, 120));
    d.columns.push_back(text("cxGrid1TV1gukuk", "규격", firstBand + 1, 120));
    d.columns.push_back(text("cxGrid1TV1danwi", "단위", firstBand + 1, 40));
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1productgroup", s("품목분류"), false));
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1pbno", QString(), true));
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1prno", QString(), true));
    countUnder(d, "cxGrid1TV1pummyung");
    // The sources are the result names of kProductWithGroup, so a change to that list has to be
    // made here as well.
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1pbno"), QStringLiteral("pb_no")));
    copy(d, "cxGrid1TV1pbcode", "pb_code");
    copy(d, "cxGrid1TV1pbname", "pb_name");
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1prno"), QStringLiteral("ch_pr_no")));
    copy(d, "cxGrid1TV1prcode", "ch_pr_code");
    copy(d, "cxGrid1TV1pummyung", "ch_pr_pummyung");
    copy(d, "cxGrid1TV1gukuk", "ch_pr_gukuk");
    copy(d, "cxGrid1TV1danwi", "ch_pr_danwi");
    // A line without a product or a product without a group: a single blank, one group.
    d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1productgroup"), {QStringLiteral("pb_code"), QStringLiteral("pb_name")}));
    // This list and the two after it are assigned, not appended, and so replace what an earlier
    // step put there.
    d.zeroNo = {{QStringLiteral("cxGrid1TV1pbno"), detail::names({"cxGrid1TV1pbcode", "cxGrid1TV1pbname"})},
                {QStringLiteral("cxGrid1TV1prno"),
                 detail::names({"cxGrid1TV1prcode", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi"})}};
    d.groupLinked = detail::names({"cxGrid1TV1pbcode", "cxGrid1TV1pbname", "cxGrid1TV1prcode", "cxGrid1TV1pummyung",
                                   "cxGrid1TV1gukuk", "cxGrid1TV1danwi", "cxGrid1TV1productgroup"});
    d.subtotals = {{QStringLiteral("btn_productgroup"), s("품목분류"), QString(),
                    {{QString::fromLatin1(groupAction), s("소계 품목분류"), QStringLiteral("cxGrid1TV1productgroup"), {}, {}}}}};
    d.groupEmptyName = QString::fromLatin1(groupEmptyName);
}

void addCustomerExtension(ReportDescription &d, int band)
{
    for (GridColumn &c : detail::customerExtensionColumns(band))
        d.columns.push_back(std::move(c));
    for (CellRule &c : detail::customerExtensionCells())
        d.cells.push_back(std::move(c));
}

QString customerExtensionSelect()
{
    // The fields are read through the alias c, so the statement must join customer under that
    // name.
    return QStringLiteral("c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, c.cu_uptae, "
                          "c.cu_jongmok, c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang, c.cu_handphon, c.cu_email, "
                          "c.cu_cudamdang2, c.cu_handphon2, c.cu_email2");
}

void addDateBands(ReportDescription &d, const QString &source, int extendedBand, int dateBand)
{
    // The hidden month key of the split is no column of these windows.
    for (GridColumn &c : dateSplitColumns(extendedBand, dateBand, 80)) {
        if (c.field == QLatin1String("cxGrid1TV1yearmonth"))
            continue;
        if (c.field == QLatin1String("cxGrid1TV1DATE"))
            c.field = QStringLiteral("cxGrid1TV1date");
        d.columns.push_back(std::move(c));
    }
    // The cells get the same two changes as the columns, so that no rule names a column left out
    // above. The lower-case name matters because countUnder() and the group list in addDayRows()
    // look for it.
    for (CellRule &r : cells::dateSplit(source)) {
        if (r.field == QLatin1String("cxGrid1TV1yearmonth"))
            continue;
        if (r.field == QLatin1String("cxGrid1TV1DATE"))
            r.field = QStringLiteral("cxGrid1TV1date");
        d.cells.push_back(std::move(r));
    }
}

// With the key m.ch_date, the condition ch_pr_no = :pr_no, outer t.* and no joins, this gives:
// select t.* from (select m.ch_date, the sums from maechul m where m.ch_pr_no = :pr_no and
// m.ch_date between :startdate and :enddate group by m.ch_date) t. Both ends of the period are
// included.
QString summedLines(const QString &keys, const QString &itemColumn, const QString &sums, const QString &kind,
                    const QString &outer, const QString &joins)
{
    // The lines are summed first, along the item's index; the present master rows are joined to
    // the few sums only, never to every line.
    QString inner = QStringLiteral("select %1, %2 from maechul m where m.%3 and m.ch_date between :startdate and :enddate")
                        .arg(keys, sums, itemColumn);
    // AND binds tighter than OR, so a condition with alternatives needs its own parentheses.
    if (!kind.isEmpty())
        inner += QStringLiteral(" and ") + kind;
    inner += QStringLiteral(" group by ") + keys;
    return QStringLiteral("select %1 from (%2) t%3").arg(outer, inner, joins.isEmpty() ? QString() : QLatin1Char(' ') + joins);
}

QString fourKindSums()
{
    // The first pair yields sum(case when m.ch_gbcode_first = 'B' then m.ch_salesu else 0 end) as
    // mi_su, then mi_sum from ch_salesum; the four pairs make eight sums. The else 0 gives a kind
    // without lines a 0 instead of null.
    const std::pair<const char *, const char *> kinds[] = {{"B", "mi"}, {"A", "mc"}, {"D", "bi"}, {"C", "bc"}};
    QStringList out;
    for (const auto &[letter, name] : kinds)
        for (const auto &[value, suffix] : {std::pair{"ch_salesu", "su"}, std::pair{"ch_salesum", "sum"}})
            out << QStringLiteral("sum(case when m.ch_gbcode_first = '%1' then m.%2 else 0 end) as %3_%4")
                       .arg(QLatin1String(letter), QLatin1String(value), QLatin1String(name), QLatin1String(suffix));
    return out.join(QStringLiteral(", "));
}

// The product's details as stored on the lines. Grouping by them splits one product into several
// rows when its lines hold different copies, for example an old and a new name.
const QString kProductCopies = QStringLiteral("m.ch_pr_no, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi");
const QString kProductWithGroup = QStringLiteral(
    "pb.pb_no, pb.pb_code, pb.pb_name, t.ch_pr_no, t.ch_pr_code, t.ch_pr_pummyung, t.ch_pr_gukuk, t.ch_pr_danwi");
// Both joins are left joins: a line whose product is missing, or a product without a group, keeps
// its sums and gets null pb fields.
const QString kGroupJoins = QStringLiteral("left join product p on t.ch_pr_no = p.pr_no left join pr_bunryu pb on p.pr_pb_no = pb.pb_no");

void addCustomerRows(ReportDescription &d, int codeWidth, int nameWidth, const AddSums &sums)
{
    d.bands = {band("거래처", 0), band("거래처 확장", 1)};
    d.columns.push_back(text("cxGrid1TV1cucode", "코드", 0, codeWidth));
    d.columns.push_back(text("cxGrid1TV1cunick", "거래처명", 0, nameWidth));
    copy(d, "cxGrid1TV1cucode", "ch_cucode");
    copy(d, "cxGrid1TV1cunick", "ch_cunick");
    addCustomerExtension(d, 1);
    sums(d, 2);
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("ch_cu_no")));
    countUnder(d, "cxGrid1TV1cunick");
    // This is the number of the 거래처 확장 band and has to follow any change to the band list.
    d.extendedBands = {1};
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), detail::names({"cxGrid1TV1cucode", "cxGrid1TV1cunick"})}};
    d.groupLinked = detail::names({"cxGrid1TV1cucode", "cxGrid1TV1cunick"});
}

void addEmployeeRows(ReportDescription &d, int codeWidth, int nameWidth, bool nameZeroNo, const AddSums &sums)
{
    d.bands = {band("거래사원", 0)};
    d.columns.push_back(text("cxGrid1TV1dacode", "코드", 0, codeWidth));
    d.columns.push_back(text("cxGrid1TV1daname", "사원명", 0, nameWidth));
    copy(d, "cxGrid1TV1dacode", "ch_dacode");
    copy(d, "cxGrid1TV1daname", "ch_daname");
    sums(d, 1);
    d.columns.push_back(detail::hiddenColumn("cxGrid1TV1dano", QString(), true));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("ch_da_no")));
    countUnder(d, "cxGrid1TV1daname");
    // With nameZeroNo false only the code is listed against the key, and the name column stays out
    // of the rule.
    d.zeroNo = {{QStringLiteral("cxGrid1TV1dano"), nameZeroNo ? detail::names({"cxGrid1TV1dacode", "cxGrid1TV1daname"})
                                                              : detail::names({"cxGrid1TV1dacode"})}};
    d.groupLinked = detail::names({"cxGrid1TV1dacode", "cxGrid1TV1daname"});
}

void addDayRows(ReportDescription &d, const AddSums &sums)
{
    d.bands = {band("거래일자 확장", 0), band("거래일자", 1)};
    // Here the extension comes first, as band 0, with the date in band 1; in the customer rows it
    // follows the main band.
    addDateBands(d, QStringLiteral("ch_date"), 0, 1);
    sums(d, 2);
    countUnder(d, "cxGrid1TV1date");
    d.extendedBands = {0};
    d.groupLinked = detail::names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week",
                                   "cxGrid1TV1weeknum", "cxGrid1TV1date"});
}

QString orderBy(const QString &orderby, const QString &byCode, const QString &byName)
{
    // Each clause starts with a blank because callers append it straight to a statement that may
    // end in the alias t. Given 제품순 and the name column t.ch_daname, the result is " order by
    // t.ch_daname"; a value matching neither word adds nothing.
    if (orderby == s("코드순"))
        return QStringLiteral(" order by ") + byCode;
    if (orderby == s("제품순"))
        return QStringLiteral(" order by ") + byName;
    return {};
}

} // namespace kovantu::reports::itemparts
