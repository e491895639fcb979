/*
 * Builds the report of goods lines of every deal kind, with each line's values split between an
 * inward and an outward band, and the window that shows it. The query gives flat rows,
 * movementCells turns a row into values by column field name, and movementColumns lays the same
 * names out in bands. goodsMovementDescription joins these with the number, subtotal and colour
 * rules, and the window's constructor hands the result to the frame. The field names are the link
 * between these tables, so a renamed column has to be renamed in each of them.
 */
#include "reports/details/goodsmovement.h"

#include "app/datehelpers.h"
#include "app/main.h"
#include "app/styles.h"
#include "deals/ledgers/balancewalk.h"
#include "reports/details/detailparts.h"
#include "reports/details/goodsdetail.h"

#include <QToolButton>

#include <memory>

namespace kovantu::reports {

using detail::column;
using detail::hiddenColumn;
using detail::kCount;
using detail::kSum;
using detail::names;
using detail::s;
using grid::GridBand;
using grid::GridColumn;

namespace {

// The values run in step with the entries of d.bands, from DateExtBand, 0, for band0 to OutBand,
// 8, for band8. A band added in the middle has to go into the same place in both lists.
enum Band { DateExtBand, DateBand, CustomerBand, CustomerExtBand, PersonBand, GroupBand, ProductBand, InBand, OutBand };

// The date parts shared with other reports call this column cxGrid1TV1DATE. Columns and cells are
// both renamed to this spelling, which groupLinked uses as well.
const QString kDate = QStringLiteral("cxGrid1TV1date");
const QString kGubun = QStringLiteral("cxGrid1TV1gubun");

// The goods kinds; the sign of the stored values already makes a return count against its band.
bool inward(QStringView kind)
{
    // An empty or unlisted kind is neither inward nor outward, and the cell rules test for that
    // case before they choose a band.
    return kind == u"B" || kind == u"C";
}
bool outward(QStringView kind)
{
    return kind == u"A" || kind == u"D";
}

// Field suffix, caption and source column of each value. The suffix follows "in" or "out", so "su"
// gives cxGrid1TV1insu and cxGrid1TV1outsu, both read from ch_salesu. The order matters:
// kValueWidths runs parallel to it, and movementColumns knows the unit price by its index 1.
const char *const kValues[][3] = {
    {"su", "수량", "ch_salesu"},   {"dan", "단가", "ch_saledan"}, {"gum", "공급가액", "ch_salegum"},
    {"vat", "세액", "ch_salevat"}, {"sum", "합계", "ch_salesum"},
};
const int kValueWidths[] = {70, 80, 80, 70, 80};

std::vector<GridColumn> movementColumns()
{
    std::vector<GridColumn> c = dateSplitColumns(DateExtBand, DateBand, 80);
    for (GridColumn &d : c) {
        if (d.field == QLatin1String("cxGrid1TV1DATE"))
            d.field = kDate;
        // The one hidden column the user may place into a band.
        if (d.field == QLatin1String("cxGrid1TV1yearmonth"))
            d.customizable = true;
    }
    c.push_back(column("cxGrid1TV1gubun", s("구분"), DateBand, 40));
    c.back().alignment = Qt::AlignCenter;
    c.push_back(column("cxGrid1TV1cucode", s("코드"), CustomerBand, 50));
    c.push_back(column("cxGrid1TV1cunick", s("거래처명"), CustomerBand, 120));
    for (GridColumn &e : detail::customerExtensionColumns(CustomerExtBand))
        c.push_back(std::move(e));
    c.push_back(column("cxGrid1TV1dacode", s("코드"), PersonBand, 50));
    c.push_back(column("cxGrid1TV1daname", s("사원명"), PersonBand, 88));
    c.push_back(column("cxGrid1TV1pbcode", s("코드"), GroupBand, 50));
    c.push_back(column("cxGrid1TV1pbname", s("분류명"), GroupBand, 90));
    c.push_back(column("cxGrid1TV1prcode", s("코드"), ProductBand, 50));
    GridColumn name = column("cxGrid1TV1pummyung", s("품명"), ProductBand, 120);
    name.footer = kCount;
    c.push_back(name);
    c.push_back(column("cxGrid1TV1gukuk", s("규격"), ProductBand, 120));
    c.push_back(column("cxGrid1TV1danwi", s("단위"), ProductBand, 40));
    // Gives ten number columns, the five values first for 입고 and then for 출고. Their names are put
    // together in the same way as in movementCells, where each has its rule.
    for (const auto &[band, prefix] : {std::pair{InBand, "cxGrid1TV1in"}, std::pair{OutBand, "cxGrid1TV1out"}})
        for (size_t i = 0; i < std::size(kValues); ++i) {
            // constData points into this array, so it is kept in a variable that lives until the
            // column is made.
            const QByteArray field = QByteArray(prefix) + kValues[i][0];
            GridColumn v = column(field.constData(), s(kValues[i][1]), band, kValueWidths[i], grid::ColumnKind::Number);
            if (i != 1) // unit prices are not summed
                v.footer = v.group = kSum;
            c.push_back(v);
        }
    // The first four hold joined texts and appear in groupLinked; the four after them hold record
    // keys and are the ones zeroNo is keyed by.
    c.push_back(hiddenColumn("cxGrid1TV1customer", s("거래처"), false));
    c.push_back(hiddenColumn("cxGrid1TV1person", s("거래사원"), false));
    c.push_back(hiddenColumn("cxGrid1TV1productgroup", s("품목분류"), false));
    c.push_back(hiddenColumn("cxGrid1TV1product", s("품목"), false));
    c.push_back(hiddenColumn("cxGrid1TV1cuno", {}, true));
    c.push_back(hiddenColumn("cxGrid1TV1dano", {}, true));
    c.push_back(hiddenColumn("cxGrid1TV1pbno", {}, true));
    c.push_back(hiddenColumn("cxGrid1TV1prno", {}, true));
    return c;
}

// A value of the line in its own band, 0 in the other, empty for a kind of neither.
CellRule bandValue(const QString &field, const QString &source, bool inBand)
{
    // The positions in c follow the order of the sources named here: c[0] is the kind and c[1] the
    // value. A negative position is taken as a column the row set does not have.
    return {field, {QStringLiteral("ch_gbcode_first"), source},
            [inBand](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                const QStringView kind = c[0] < 0 ? QStringView() : rows.text(row, c[0]);
                // Tested before the band, so that a line of neither kind is empty on both sides
                // instead of showing 0 on both.
                if (!inward(kind) && !outward(kind))
                    return QVariant();
                // The kind is now known to be one of the two, so "not inward" means outward. A
                // line of kind A with quantity 5 gives 0 for the in band, as true != false is not
                // asked there but false != true is, and 5 for the out band.
                if (inward(kind) != inBand || c[1] < 0)
                    return 0.0;
                return rows.real(row, c[1]);
            }};
}

std::vector<CellRule> movementCells()
{
    std::vector<CellRule> r = cells::dateSplit(QStringLiteral("ch_date"));
    // The same renaming as in movementColumns; without it the date column and its rule would carry
    // different names.
    for (CellRule &d : r)
        if (d.field == QLatin1String("cxGrid1TV1DATE"))
            d.field = kDate;
    r.push_back({kGubun, {QStringLiteral("ch_gbcode_first")},
                 [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                     // kindLabel is asked only for the four goods kinds, and other lines get an
                     // empty text. kindColours compares the words given here, so a changed label
                     // would lose its colour.
                     const QStringView kind = c[0] < 0 ? QStringView() : rows.text(row, c[0]);
                     return inward(kind) || outward(kind) ? ledgers::kindLabel(kind) : QString();
                 }});
    // Each source feeds two rules, one per band. Since a line puts its value in one band and 0 in
    // the other, each band can be summed over all lines without filtering by kind.
    for (size_t i = 0; i < std::size(kValues); ++i) {
        const QString source = QString::fromLatin1(kValues[i][2]);
        r.push_back(bandValue(QStringLiteral("cxGrid1TV1in") + QLatin1String(kValues[i][0]), source, true));
        r.push_back(bandValue(QStringLiteral("cxGrid1TV1out") + QLatin1String(kValues[i][0]), source, false));
    }
    // Customer, person and product texts come from the deal line itself, while the group's code
    // and name come from the joined product, so they follow the product's present group.
    const std::pair<const char *, const char *> copies[] = {
        {"cxGrid1TV1cucode", "ch_cucode"},        {"cxGrid1TV1cunick", "ch_cunick"},
        {"cxGrid1TV1dacode", "ch_dacode"},        {"cxGrid1TV1daname", "ch_daname"},
        {"cxGrid1TV1pbcode", "pb_code"},          {"cxGrid1TV1pbname", "pb_name"},
        {"cxGrid1TV1prcode", "ch_pr_code"},       {"cxGrid1TV1pummyung", "ch_pr_pummyung"},
        {"cxGrid1TV1gukuk", "ch_pr_gukuk"},       {"cxGrid1TV1danwi", "ch_pr_danwi"}};
    for (const auto &[field, source] : copies)
        r.push_back({QString::fromLatin1(field), {QString::fromLatin1(source)}, {}});
    for (CellRule &e : detail::customerExtensionCells())
        r.push_back(std::move(e));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1customer"), {QStringLiteral("ch_cucode"), QStringLiteral("ch_cunick")}));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1person"), {QStringLiteral("ch_dacode"), QStringLiteral("ch_daname")}));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1productgroup"), {QStringLiteral("pb_code"), QStringLiteral("pb_name")}));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1product"),
                              {QStringLiteral("ch_pr_code"), QStringLiteral("ch_pr_pummyung"),
                               QStringLiteral("ch_pr_gukuk"), QStringLiteral("ch_pr_danwi")}));
    // Three of the keys are stored on the line. pb_no comes through the joins and is null where
    // the line's product or its group is not found.
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("ch_cu_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("ch_da_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1pbno"), QStringLiteral("pb_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1prno"), QStringLiteral("ch_pr_no")));
    return r;
}

} // namespace

// Goods leaving blue, goods arriving red; a return on a coloured background.
grid::CellStyleRule kindColours()
{
    // Without a main window the default styles stay in use. The styles are read once, when the
    // rule is built, so a later change to them does not reach a rule already made.
    app::GridStyles looks;
    if (app::Tmain_f *main = app::programMainWindow())
        looks = main->styles;
    const auto style = [](const app::GridStyle &g) { return grid::CellStyle{g.background, g.text, g.bold}; };
    const std::pair<QString, grid::CellStyle> words[] = {{s("매출"), style(looks.BlueText)},
                                                         {s("반출"), style(looks.BlueGrid)},
                                                         {s("매입"), style(looks.RedText)},
                                                         {s("반입"), style(looks.RedGrid)}};
    std::vector<std::pair<QString, grid::CellStyle>> table(std::begin(words), std::end(words));
    // Shared, because a lambda's own copies are const in its call and because copies of the rule
    // should keep one position. The position found first is used from then on, so a rule belongs
    // to one model whose columns keep their order.
    auto gubun = std::make_shared<int>(-2); // resolved on the first cell asked for
    return [table, gubun](const grid::GridModel &model, int row, int column) {
        if (*gubun == -2)
            *gubun = model.columnIndex(kGubun);
        if (column != *gubun)
            return grid::CellStyle{};
        const QString word = model.value(row, column).toString();
        // Looks for an exact match with the displayed word, so 매출 takes BlueText. An empty or
        // other word falls through to the plain style.
        for (const auto &[w, look] : table)
            if (w == word)
                return look;
        return grid::CellStyle{};
    };
}

ReportDescription goodsMovementDescription()
{
    ReportDescription d;
    d.title = s("전체 입출고 거래 내역");
    d.unit = QStringLiteral("ReportProduct3");
    d.viewRight = QStringLiteral("da_rpttransaction");
    d.printRight = QStringLiteral("da_rpttransaction_p");
    // The period ends on the computer's day when the window opens, not on the program's.
    d.defaultPeriod = [](const QDate &nowdate) {
        return app::DateRange{app::dateBeginOfMonth(nowdate), QDate::currentDate()};
    };
    // There is no condition on the kind, so every kind in the period is read, both end dates
    // included. The left joins keep lines whose customer, product or group is missing; inner joins
    // would drop them and lower the sums.
    d.query = QStringLiteral(
        "select pb.pb_no, pb.pb_code, pb.pb_name, c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, "
        "c.cu_cadd2, c.cu_uptae, c.cu_jongmok, c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang, c.cu_handphon, "
        "c.cu_email, c.cu_cudamdang2, c.cu_handphon2, c.cu_email2, m.ch_date, m.ch_gbcode_first, m.ch_cu_no, "
        "m.ch_cucode, m.ch_cunick, m.ch_da_no, m.ch_dacode, m.ch_daname, m.ch_pr_no, m.ch_pr_code, "
        "m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi, m.ch_salesu, m.ch_saledan, m.ch_salegum, m.ch_salevat, "
        "m.ch_salesum from maechul m left join customer c on m.ch_cu_no = c.cu_no "
        "left join product p on m.ch_pr_no = p.pr_no left join pr_bunryu pb on p.pr_pb_no = pb.pb_no "
        "where m.ch_date between :startdate and :enddate "
        "order by m.ch_date, m.ch_cucode, m.ch_pr_code");
    d.cells = movementCells();
    d.bands = {GridBand(s("거래일자 확장"), true, QStringLiteral("band0")),
               GridBand(s("거래일자"), true, QStringLiteral("band1")),
               GridBand(s("거래처"), true, QStringLiteral("band2")),
               GridBand(s("거래처 확장"), true, QStringLiteral("band3")),
               GridBand(s("거래사원"), true, QStringLiteral("band4")),
               GridBand(s("품목분류"), true, QStringLiteral("band5")),
               GridBand(s("품목"), true, QStringLiteral("band6")),
               GridBand(s("입고"), true, QStringLiteral("band7")),
               GridBand(s("출고"), true, QStringLiteral("band8"))};
    d.extendedBands = {DateExtBand, CustomerExtBand};
    d.columns = movementColumns();
    d.groupLinked = names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week",
                           "cxGrid1TV1weeknum", "cxGrid1TV1date", "cxGrid1TV1gubun", "cxGrid1TV1cucode",
                           "cxGrid1TV1cunick", "cxGrid1TV1dacode", "cxGrid1TV1daname", "cxGrid1TV1prcode",
                           "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi", "cxGrid1TV1yearmonth",
                           "cxGrid1TV1customer", "cxGrid1TV1person", "cxGrid1TV1productgroup",
                           "cxGrid1TV1product"});
    // Builds the same field names as kValues does with its suffixes, so a value added there needs
    // its number rule here too.
    for (const char *side : {"in", "out"}) {
        const QString p = QStringLiteral("cxGrid1TV1") + QLatin1String(side);
        d.numbers[p + QStringLiteral("su")] = NumberRule::Quantity;
        d.numbers[p + QStringLiteral("dan")] = NumberRule::UnitPrice;
        for (const char *amount : {"gum", "vat", "sum"})
            d.numbers[p + QLatin1String(amount)] = NumberRule::Amount;
    }
    // Pairs each hidden key column with the visible columns that describe the same record.
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), names({"cxGrid1TV1cucode", "cxGrid1TV1cunick"})},
                {QStringLiteral("cxGrid1TV1dano"), names({"cxGrid1TV1dacode", "cxGrid1TV1daname"})},
                {QStringLiteral("cxGrid1TV1pbno"), names({"cxGrid1TV1pbcode", "cxGrid1TV1pbname"})},
                {QStringLiteral("cxGrid1TV1prno"),
                 names({"cxGrid1TV1prcode", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi"})}};
    d.cellStyle = kindColours();
    d.subtotals = goodsSubtotals(false);
    // Index 2 is the 거래사원 menu in the order goodsSubtotals gives, after 년월 and 거래처. A change of
    // that order would put this caption on another menu.
    d.subtotals[2].gridMenu = s("소계 담당사원");
    d.excelFace = ExcelFace::Screen;
    d.enterKeys = EnterKeys::PeriodOnly;
    d.focusStartdate = true;
    d.dateHint = s("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다.");
    return d;
}

// The base class is built first from the finished description, so the button and the export action
// it owns already exist when the body changes them.
TReportProduct3_f::TReportProduct3_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent)
    : TReportFrame_f(goodsMovementDescription(), dm, folder, nowdate, parent)
{
    // A plain button: the screen export is this window's only one.
    btn_excel->setMenu(nullptr);
    // In this mode a click triggers the button's own action at once instead of opening a menu.
    btn_excel->setPopupMode(QToolButton::DelayedPopup);
    // Here the screen export is the window's "엑셀" itself, under that name.
    ac_excelscreen->setObjectName(QStringLiteral("ac_excel"));
    ac_excelscreen->setText(QStringLiteral("엑셀"));
}

} // namespace kovantu::reports
