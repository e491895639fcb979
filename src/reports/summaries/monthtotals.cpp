/*
 * Describes two twelve-month report windows as data (query, bands, columns, cell rules, criterion)
 * and keeps their month range in step with what is shown. A change of the start year or month
 * makes MonthRangeBox work out its months again, refresh the disabled end boxes and signal the
 * window, which renames its month columns and drops the rows of the old range. For a query the
 * window hands the range's parameters on, so captions and figures come from one MonthParam. The
 * names cnt01 … cnt12 tie the statement to the cell rules and the share, and the grid fields made
 * by monthField tie the description to the captions.
 */
#include "reports/summaries/monthtotals.h"

#include "app/dbmdl.h"
#include "reports/details/detailparts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <limits>

namespace kovantu::reports {

using detail::kCount;
using detail::kSum;
using detail::s;
using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

namespace {

// Two digits, so month 3 is cxGrid1TV1cnt03. The description creates the columns and setUpMonths
// finds them again through this one function.
QString monthField(int k)
{
    return QStringLiteral("cxGrid1TV1cnt%1").arg(k, 2, 10, QLatin1Char('0'));
}

// One conditional sum per month in a single pass over the rows. The parameter is a "yyyy-mm" text
// and the column a longer date text, hence the prefix match; for k = 2 the part compares with :m02
// and is named cnt02.
QString monthSums(const QString &date, const QString &value)
{
    QStringList out;
    for (int k = 1; k <= 12; ++k)
        out << QStringLiteral("sum(case when %1 starting with :m%2 then %3 else 0 end) as cnt%2")
                   .arg(date, QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')), value);
    return out.join(QStringLiteral(", "));
}

} // namespace

// Stands in the same order as the captions in monthTotalsDescription, which pairs the two by
// index, and its first four are the ones the product window offers. Moving a letter here gives a
// caption another kind.
QStringList monthKindLetters()
{
    return {QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("C"),
            QStringLiteral("E"), QStringLiteral("G"), QStringLiteral("F"), QStringLiteral("H")};
}

// Builds the whole window from two switches: perProduct chooses tables, bands, keys and kinds, and
// orderby chooses the sort. A setting other than the two texts tested leaves the statement without
// an order by.
ReportDescription monthTotalsDescription(bool perProduct, const QString &orderby)
{
    ReportDescription d;
    d.title = perProduct ? s("월별 품목 거래 집계") : s("월별 거래처 거래 집계");
    d.unit = perProduct ? QStringLiteral("ReportProduct13") : QStringLiteral("ReportCustomer2");
    d.viewRight = QStringLiteral("da_rptmonth");
    d.printRight = QStringLiteral("da_rptmonth_p");
    d.periodShown = false;
    // The months' first seven characters between :m01 and :m12 is the date from :m01 up to the
    // month after :m12 (:mnext), which the index on the date serves.
    const QString order = orderby == QStringLiteral("코드순") ? (perProduct ? QStringLiteral(" order by m.ch_pr_code")
                                                                          : QStringLiteral(" order by s.cs_cucode"))
                        : orderby == QStringLiteral("제품순")
                            ? (perProduct ? QStringLiteral(" order by m.ch_pr_pummyung, m.ch_pr_gukuk")
                                          : QStringLiteral(" order by s.cs_cunick"))
                            : QString();
    if (perProduct) {
        // Summed per number of the lines' set of copies first, which keeps the sort of every line
        // small; the texts are taken for those few rows, sets of equal texts summed into one,
        // and the present group joined to the product rows.
        QStringList resummed;
        // Keeps the names cnt01 … cnt12 through the second grouping, so the cell rules and the
        // share read the same names in both windows.
        for (int k = 1; k <= 12; ++k)
            resummed << QStringLiteral("sum(k.cnt%1) as cnt%1").arg(k, 2, 10, QLatin1Char('0'));
        // The left joins start from the sums, so an amount stays in the table even when its
        // product or product group finds no row. The order was written with the inner alias and is
        // renamed from m.ch_ to t.ch_, because the outer select sees nothing but t.
        d.query = QStringLiteral("select pb.pb_no, pb.pb_code, pb.pb_name, t.* from (select c.mk_pr_no as ch_pr_no, "
                                 "c.mk_pr_code as ch_pr_code, c.mk_pummyung as ch_pr_pummyung, c.mk_gukuk as ch_pr_gukuk, "
                                 "c.mk_danwi as ch_pr_danwi, %1 from (select m.ch_copy_set, %2 from maechul m "
                                 "where m.ch_date >= :m01 and m.ch_date < :mnext and m.ch_gbcode_first = :cmb_jong "
                                 "group by m.ch_copy_set) k left join maechul_copy_set c on c.mk_no = k.ch_copy_set "
                                 "group by c.mk_pr_no, c.mk_pr_code, c.mk_pummyung, c.mk_gukuk, c.mk_danwi) t "
                                 "left join product p on t.ch_pr_no = p.pr_no left join pr_bunryu pb on p.pr_pb_no = pb.pb_no")
                      .arg(resummed.join(QStringLiteral(", ")),
                           monthSums(QStringLiteral("m.ch_date"), QStringLiteral("m.ch_salesum"))) +
                  QString(order).replace(QStringLiteral("m.ch_"), QStringLiteral("t.ch_"));
    } else {
        // The copies grouped first; the master and its employee in charge joined to the few rows.
        d.query = QStringLiteral("select d.da_no, d.da_code, d.da_name, t.*, c.cu_saupcode, c.cu_subcode, c.cu_name, "
                                 "c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, c.cu_uptae, c.cu_jongmok, c.cu_tel1, c.cu_tel2, "
                                 "c.cu_fax, c.cu_cudamdang, c.cu_handphon, c.cu_email, c.cu_cudamdang2, c.cu_handphon2, "
                                 "c.cu_email2 from (select s.cs_cu_no, s.cs_cucode, s.cs_cunick, %1 from maechul_sum s "
                                 "where s.cs_date >= :m01 and s.cs_date < :mnext and s.cs_gbcode_first = :cmb_jong "
                                 "group by s.cs_cu_no, s.cs_cucode, s.cs_cunick) t "
                                 "left join customer c on t.cs_cu_no = c.cu_no left join damdang d on c.cu_da_no = d.da_no")
                      .arg(monthSums(QStringLiteral("s.cs_date"), QStringLiteral("s.cs_salesum"))) +
                  QString(order).replace(QStringLiteral("s.cs_"), QStringLiteral("t.cs_"));
    }
    // Both windows share the header total of the kind (the goods lines' headers for products).
    QStringList months;
    // The unprefixed names are the result's columns; monthField gives the grid's fields for the
    // same months.
    for (int k = 1; k <= 12; ++k)
        months << QStringLiteral("cnt%1").arg(k, 2, 10, QLatin1Char('0'));
    // The whole is limited by the same kind and the same range, from :m01 up to but not including
    // :mnext, as the rows, so both sides of the share cover the same twelve months.
    d.share = ShareColumn{QStringLiteral("cxGrid1TV1percent"),
                          QStringLiteral("select sum(cs_salesum) from maechul_sum where cs_date >= :m01 and "
                                         "cs_date < :mnext and cs_gbcode_first = :cmb_jong"),
                          months};

    // Number of the first band after the fixed ones. Each branch sets it to the count of bands it
    // has put in, since a column refers to its band by position.
    int b = 0;
    // Adds a column and the rule that fills it together, joined by the field name. The order of
    // the calls is the order of the columns, on which the fixed indexes used for the footers
    // depend.
    const auto textColumn = [&](const char *field, const char *caption, int band, int width, const char *source) {
        d.columns.push_back(detail::column(field, s(caption), band, width));
        d.cells.push_back({QString::fromLatin1(field), {QString::fromLatin1(source)}, {}});
    };
    if (perProduct) {
        d.bands = {GridBand(s("품목분류"), true, QStringLiteral("band0")), GridBand(s("품목"), true, QStringLiteral("band1"))};
        textColumn("cxGrid1TV1pbcode", "코드", 0, 60, "pb_code");
        textColumn("cxGrid1TV1pbname", "분류명", 0, 100, "pb_name");
        textColumn("cxGrid1TV1code", "코드", 1, 60, "ch_pr_code");
        textColumn("cxGrid1TV1pummyung", "품명", 1, 140, "ch_pr_pummyung");
        textColumn("cxGrid1TV1gukuk", "규격", 1, 100, "ch_pr_gukuk");
        textColumn("cxGrid1TV1danwi", "단위", 1, 50, "ch_pr_danwi");
        // Index 3 is 품명, after the two group columns and the product code; a text column put in
        // before it would move the count to another column.
        d.columns[3].footer = kCount;
        b = 2;
        d.detailLayout = false;
    } else {
        d.bands = {GridBand(s("거래처"), true, QStringLiteral("band0")), GridBand(s("거래처 확장"), true, QStringLiteral("band1")),
                   GridBand(s("담당사원"), true, QStringLiteral("band2"))};
        d.extendedBands = {1};
        textColumn("cxGrid1TV1code", "코드", 0, 60, "cs_cucode");
        textColumn("cxGrid1TV1nick", "거래처명", 0, 120, "cs_cunick");
        // Index 1 is 거래처명, the second column added above.
        d.columns[1].footer = kCount;
        for (GridColumn &c : detail::customerExtensionColumns(1))
            d.columns.push_back(std::move(c));
        for (CellRule &c : detail::customerExtensionCells())
            d.cells.push_back(std::move(c));
        textColumn("cxGrid1TV1dacode", "코드", 2, 60, "da_code");
        textColumn("cxGrid1TV1daname", "사원명", 2, 100, "da_name");
        b = 3;
    }
    // Products have two bands before the months, so these are 2 and 3; customers have three, so 3
    // and 4. The two bands must be pushed in this order to get those positions.
    const int monthBand = b, totalBand = b + 1;
    d.bands.push_back(GridBand(s("월별 거래액"), true, QStringLiteral("band%1").arg(monthBand)));
    d.bands.push_back(GridBand(s("거래액 계"), true, QStringLiteral("band%1").arg(totalBand)));
    for (int k = 1; k <= 12; ++k) {
        // The caption 1월 … 12월 is a first one; the window's setUpMonths replaces it with the real
        // month, such as 2024-03.
        GridColumn c = detail::column("", QStringLiteral("%1월").arg(k), monthBand, 80, ColumnKind::Number);
        c.field = monthField(k);
        c.footer = c.group = kSum;
        d.columns.push_back(c);
        // Month k reads the result column at list position k - 1, so cnt01 fills the first month
        // column.
        d.cells.push_back(cells::number(c.field, months[k - 1]));
        d.numbers[c.field] = NumberRule::Amount;
    }
    GridColumn total = detail::column("cxGrid1TV1sum", s("합계"), totalBand, 100, ColumnKind::Number);
    total.footer = total.group = kSum;
    d.columns.push_back(total);
    d.numbers[total.field] = NumberRule::Amount;
    // Added in month order, as the twelve sums are read.
    d.cells.push_back({total.field, months, [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                           double sum = 0;
                           // The positions belong to the twelve names given with the rule; a
                           // negative one is passed over and adds nothing to the total.
                           for (int i : c)
                               if (i >= 0)
                                   sum += rows.real(row, i);
                           return sum;
                       }});
    // Gets no cell rule here, since d.share names this field as its target, and no footer sum like
    // the amounts beside it.
    GridColumn percent = detail::column("cxGrid1TV1percent", s("거래비율"), totalBand, 70, ColumnKind::Number);
    percent.numberFormat = text::NumberFormat::format_percent;
    percent.alignment = Qt::AlignRight | Qt::AlignVCenter;
    d.columns.push_back(percent);

    if (perProduct) {
        // Code and texts joined into one value, so that the subtotal below can group on a single
        // column instead of several.
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1productgroup", s("품목분류"), false));
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1product", s("품목"), false));
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1pbno", QString(), true));
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1prno", QString(), true));
        d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1productgroup"), {QStringLiteral("pb_code"), QStringLiteral("pb_name")}));
        d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1product"),
                                        {QStringLiteral("ch_pr_code"), QStringLiteral("ch_pr_pummyung"),
                                         QStringLiteral("ch_pr_gukuk"), QStringLiteral("ch_pr_danwi")}));
        d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1pbno"), QStringLiteral("pb_no")));
        d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1prno"), QStringLiteral("ch_pr_no")));
        // Pairs each number column with the texts that depend on it: the product number with the
        // product's four, the group number with the group's two. The fields must be spelled as in
        // the columns above.
        d.zeroNo = {{QStringLiteral("cxGrid1TV1prno"),
                     detail::names({"cxGrid1TV1code", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi"})},
                    {QStringLiteral("cxGrid1TV1pbno"), detail::names({"cxGrid1TV1pbcode", "cxGrid1TV1pbname"})}};
        d.groupLinked = detail::names({"cxGrid1TV1code", "cxGrid1TV1pummyung", "cxGrid1TV1gukuk", "cxGrid1TV1danwi",
                                       "cxGrid1TV1pbcode", "cxGrid1TV1pbname", "cxGrid1TV1productgroup",
                                       "cxGrid1TV1product"});
        // Groups on the hidden joined column, so two groups with the same name but different codes
        // remain apart.
        d.subtotals = {{QStringLiteral("btn_productgroup"), s("품목분류"), QString(),
                        {{QStringLiteral("ac_GroupProductGroup"), s("소계 품목분류"), QStringLiteral("cxGrid1TV1productgroup"), {}, {}}}}};
    } else {
        // The employee's code and name in one value, which the subtotal by employee groups on.
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1person", s("담당사원"), false));
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
        d.columns.push_back(detail::hiddenColumn("cxGrid1TV1dano", QString(), true));
        d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1person"), {QStringLiteral("da_code"), QStringLiteral("da_name")}));
        d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("cs_cu_no")));
        d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("da_no")));
        d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), detail::names({"cxGrid1TV1code", "cxGrid1TV1nick"})},
                    {QStringLiteral("cxGrid1TV1dano"), detail::names({"cxGrid1TV1dacode", "cxGrid1TV1daname"})}};
        d.groupLinked = detail::names({"cxGrid1TV1code", "cxGrid1TV1nick", "cxGrid1TV1dacode", "cxGrid1TV1daname",
                                       "cxGrid1TV1person"});
        d.subtotals = {{QStringLiteral("btn_person"), s("담당사원"), QString(),
                        {{QStringLiteral("ac_GroupPerson"), s("소계 담당사원"), QStringLiteral("cxGrid1TV1person"), {}, {}}}}};
    }
    d.groupEmptyName = QStringLiteral("ac_GroupEmpty");

    Criterion kind;
    kind.name = QStringLiteral("cmb_jong");
    kind.caption = s("구분");
    const QStringList words = {s("매출"), s("반품입고"), s("매입"), s("반품출고"), s("수금"), s("수금할인"), s("지불"), s("지불할인")};
    const QStringList letters = monthKindLetters();
    // Caption and letter are paired by index: position 2 shows 매입 and binds "B". Products stop
    // after the four goods kinds; the remaining four are money received or paid and the discounts
    // on it.
    for (int i = 0; i < (perProduct ? 4 : 8); ++i) {
        kind.items << words[i];
        kind.values << letters[i];
    }
    d.criteria = {kind};
    return d;
}

// Fills the start with January of the given date's year, so the first range is that calendar year.
MonthRangeBox::MonthRangeBox(const QDate &nowdate, QWidget *parent) : QGroupBox(s("집계 년월"), parent)
{
    setObjectName(QStringLiteral("grp_month"));
    auto *row = new QHBoxLayout(this);
    // The items run from 01 to 12 without a gap, so index + 1 is the month, which setUpMonths
    // counts on, and the item's text is already the two-digit form titleLine prints.
    const auto monthBox = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        for (int m = 1; m <= 12; ++m)
            c->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
        c->setMaxVisibleItems(12);
        return c;
    };
    const auto yearBox = [this](const char *name) {
        auto *y = new QSpinBox(this);
        y->setObjectName(QString::fromLatin1(name));
        // A spin box is limited to 0 … 99 by default and would cut a year such as 2024 down to 99.
        y->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return y;
    };
    start_year = yearBox("start_year");
    start_month = monthBox("start_month");
    end_year = yearBox("end_year");
    end_month = monthBox("end_month");
    // These two are results and not input: setUpMonths writes them, and the user changes them
    // through the start alone. Black replaces the greyed text of a disabled box so that the end
    // remains readable.
    for (QWidget *w : std::initializer_list<QWidget *>{end_year, end_month}) {
        w->setEnabled(false);
        QPalette p = w->palette();
        p.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
        p.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::black);
        w->setPalette(p);
    }
    row->addWidget(start_year);
    row->addWidget(new QLabel(s("년"), this));
    row->addWidget(start_month);
    row->addWidget(new QLabel(s("월 부터"), this));
    row->addWidget(end_year);
    row->addWidget(new QLabel(s("년"), this));
    row->addWidget(end_month);
    row->addWidget(new QLabel(s("월"), this));

    start_year->setValue(nowdate.year());
    start_month->setCurrentIndex(0);
    // Called by hand because the connections follow below. Without it the months would still be
    // empty when the window's constructor reads twelve of them for its captions.
    setUpMonths();
    connect(start_year, &QSpinBox::valueChanged, this, &MonthRangeBox::setUpMonths);
    connect(start_month, &QComboBox::currentIndexChanged, this, &MonthRangeBox::setUpMonths);
}

// Derives everything from the two start boxes. The months and the end boxes are finished before
// the signal goes out, so a listener finds both already agreeing.
void MonthRangeBox::setUpMonths()
{
    months_ = monthParam(start_year->value(), start_month->currentIndex() + 1);
    // Silences the end boxes while they are written; monthsChanged comes from this box itself and
    // is not held back.
    const QSignalBlocker a(end_year), b(end_month);
    end_year->setValue(months_.endYear);
    end_month->setCurrentIndex(months_.endMonth - 1);
    emit monthsChanged();
}

void MonthRangeBox::addParams(db::Params &params) const
{
    for (auto &p : monthParams(months_))
        params.push_back(std::move(p));
    // The first month of a range begun one month later: an end of 2025-02 gives 2025-03, and an
    // end of 2024-12 gives 2025-01. As an exclusive bound it needs no last day of the month, since
    // the text "2025-02-28" sorts before "2025-03".
    const MonthParam after = monthParam(months_.endMonth == 12 ? months_.endYear + 1 : months_.endYear,
                                        months_.endMonth == 12 ? 1 : months_.endMonth + 1);
    params.emplace_back(QStringLiteral("mnext"), after.months.front());
}

// Reads the boxes and not months_, which is the same range because setUpMonths keeps the end boxes
// current.
QString MonthRangeBox::titleLine() const
{
    return s("집계 년월 : ") + QString::number(start_year->value()) + s("년 ") + start_month->currentText() +
           s("월 부터 ") + QString::number(end_year->value()) + s("년 ") + end_month->currentText() + s("월 까지");
}

// months_ is a reference into range_, so range_ has to be declared and created first. The box is a
// child of the window, and later changes of the range are seen without copying.
TMonthTotals_f::TMonthTotals_f(bool perProduct, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                               const QDate &nowdate, QWidget *parent)
    : TReportFrame_f(monthTotalsDescription(perProduct, dm.setting(QStringLiteral("ki_orderby"))), dm, folder, nowdate,
                     parent),
      range_(new MonthRangeBox(nowdate, this)), months_(range_->months())
{
    // Second names for the box's own widgets, which still belong to it.
    start_year = range_->start_year;
    start_month = range_->start_month;
    end_year = range_->end_year;
    end_month = range_->end_month;
    // Goes in ahead of the last two items of the criteria bar.
    criteriaBar->insertWidget(criteriaBar->count() - 2, range_);
    // The box sent its first signal inside its own constructor, before anyone could be connected,
    // so the first captions are set here.
    setUpMonths();
    connect(range_, &MonthRangeBox::monthsChanged, this, [this] {
        setUpMonths();
        // The rows on screen were summed for the former months and would otherwise stand under the
        // new captions.
        cxGrid1TV1->model().clear();
    });
}

// Looks each column up by field and leaves out one the grid does not have, so the captions do not
// depend on the order of the columns.
void TMonthTotals_f::setUpMonths()
{
    grid::GridModel &m = cxGrid1TV1->model();
    for (int k = 1; k <= 12; ++k)
        if (const int c = m.columnIndex(monthField(k)); c >= 0)
            m.setColumnCaption(c, months_.months[k - 1]);
}

void TMonthTotals_f::addParams(db::Params &params) const
{
    range_->addParams(params);
}

// Finds the combo box by the name the description gave its criterion; both must be spelled alike.
QString TMonthTotals_f::printTitle() const
{
    return s("구분 : ") + criteria.at(QStringLiteral("cmb_jong"))->currentText() + QLatin1Char('\n') + range_->titleLine();
}

TReportCustomer2_f::TReportCustomer2_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent)
    : TMonthTotals_f(false, dm, folder, nowdate, parent)
{
}

TReportProduct13_f::TReportProduct13_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent)
    : TMonthTotals_f(true, dm, folder, nowdate, parent)
{
}

} // namespace kovantu::reports
