#include "reports/items/cashbybook.h"

#include "books/bookrecord.h"
#include "reports/details/detailparts.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace kovantu::reports {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using detail::kCount;
using detail::kSum;
using detail::s;

QString titleCashSql()
{
    return QStringLiteral("select s.su_no, s.su_date, s.su_gbcode_first, s.su_cunick, s.su_jukyo, s.su_won, b.bo_type,"
                          " b.bo_no, b.bo_code, b.bo_name from sugum s left join books b on b.bo_no = s.su_bo_no"
                          " where s.su_gmcode = :ac_no and s.su_date between :startdate and :enddate");
}

QString employeeCashSql()
{
    return QStringLiteral(
        "select s.su_no, s.su_date, s.su_gbcode_first, s.su_cu_no, s.su_cucode, s.su_cunick, s.su_won, c.cu_saupcode,"
        " c.cu_subcode, c.cu_name, c.cu_daepyo, c.cu_cadd1, c.cu_cadd2, c.cu_uptae, c.cu_jongmok, c.cu_tel1, c.cu_tel2,"
        " c.cu_fax, c.cu_cudamdang, c.cu_handphon, c.cu_email, c.cu_cudamdang2, c.cu_handphon2, c.cu_email2, b.bo_no,"
        " b.bo_type, b.bo_code, b.bo_name from sugum s left join customer c on c.cu_no = s.su_cu_no"
        " left join books b on b.bo_no = s.su_bo_no"
        " where s.su_da_no = :da_no and s.su_date between :startdate and :enddate and s.su_gbcode_first in ('E', 'F')");
}

CashColumn cashColumnOf(QStringView kind)
{
    if (kind == u"E" || kind == u"I")
        return CashColumn::In;
    if (kind == u"F" || kind == u"J")
        return CashColumn::Out;
    if (kind == u"G")
        return CashColumn::CollectDiscount;
    if (kind == u"H")
        return CashColumn::PayDiscount;
    return CashColumn::None;
}

namespace {

QStringView textAt(const db::RowSet &rows, int row, int column)
{
    return column < 0 ? QStringView() : rows.text(row, column);
}

// Discount rows carry no book.
bool bookless(const db::RowSet &rows, int row, int kindColumn)
{
    const QStringView k = textAt(rows, row, kindColumn);
    return k == u"G" || k == u"H";
}

QString typeName(const db::RowSet &rows, int row, int typeColumn)
{
    return app::bookTypeCaption(textAt(rows, row, typeColumn).trimmed().toString());
}

CellRule amount(const QString &field, CashColumn column)
{
    return {field, {QStringLiteral("su_gbcode_first"), QStringLiteral("su_won")},
            [column](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                return cashColumnOf(textAt(rows, row, k[0])) == column && k[1] >= 0 ? rows.real(row, k[1]) : 0.0;
            }};
}

// 장부구분, 코드, 장부명 and the hidden book key; empty on the discount rows when `discounts`.
void addBookCells(std::vector<CellRule> &r, bool discounts)
{
    const QStringList sources{QStringLiteral("su_gbcode_first"), QStringLiteral("bo_type"), QStringLiteral("bo_code"),
                              QStringLiteral("bo_name"), QStringLiteral("bo_no")};
    const auto cell = [&](const char *field, int source) {
        r.push_back({QString::fromLatin1(field), sources,
                     [source, discounts](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                         const bool none = discounts && bookless(rows, row, k[0]);
                         if (source == 4)
                             return none || k[4] < 0 ? qint64(0) : rows.integer(row, k[4]);
                         if (none)
                             return QString();
                         return source == 1 ? typeName(rows, row, k[1]) : textAt(rows, row, k[size_t(source)]).toString();
                     }});
    };
    cell("cxGrid1TV1botype", 1);
    cell("cxGrid1TV1bocode", 2);
    cell("cxGrid1TV1boname", 3);
    cell("cxGrid1TV1bono", 4);
}

void addBookColumns(std::vector<GridColumn> &c, int band)
{
    c.push_back(detail::column("cxGrid1TV1botype", s("장부구분"), band, 70));
    c.push_back(detail::column("cxGrid1TV1bocode", s("코드"), band, 60));
    GridColumn name = detail::column("cxGrid1TV1boname", s("장부명"), band, 120);
    name.footer = kCount;
    c.push_back(name);
}

GridColumn money(const char *field, const char *caption, int band)
{
    GridColumn c = detail::column(field, s(caption), band, 90, ColumnKind::Number);
    c.footer = c.group = kSum;
    return c;
}

SubtotalMenu subtotal(const char *button, const char *caption, const char *action, const char *field)
{
    return {QString::fromLatin1(button), s(caption), QString(),
            {SubtotalAction{QString::fromLatin1(action), s("소계 ") + s(caption), QString::fromLatin1(field), {}, {}}}};
}

ReportDescription titleDescription()
{
    ReportDescription d;
    d.title = s("항목 장부별 입출금 내역");
    d.unit = QStringLiteral("ReportCommon15");
    d.viewRight = QStringLiteral("da_rptaccount");
    d.printRight = QStringLiteral("da_rptaccount_p");
    d.query = titleCashSql();

    ItemReport item;
    item.kind = ItemKind::Title;
    item.param = QStringLiteral("ac_no");
    item.languageSetting.clear();
    d.item = item;

    enum { DateExtBand, DateBand, BookBand, MemoBand, MoneyBand, DiscountBand };
    d.bands = {GridBand(s("거래일자 상세"), true, QStringLiteral("band0")), GridBand(s("거래일자"), true, QStringLiteral("band1")),
               GridBand(s("장부"), true, QStringLiteral("band2")), GridBand(s("적요"), true, QStringLiteral("band3")),
               GridBand(s("금액"), true, QStringLiteral("band4")), GridBand(s("할인 금액"), true, QStringLiteral("band5"))};
    d.extendedBands = {DateExtBand};
    std::vector<GridColumn> &c = d.columns;
    c = dateSplitColumns(DateExtBand, DateBand, 80, s("년 월"));
    addBookColumns(c, BookBand);
    c.push_back(detail::column("cxGrid1TV1jukyo", s("적요"), MemoBand, 200));
    c.push_back(money("cxGrid1TV1in", "입금액", MoneyBand));
    c.push_back(money("cxGrid1TV1out", "출금액", MoneyBand));
    c.push_back(money("cxGrid1TV1sh", "수금할인", DiscountBand));
    c.push_back(money("cxGrid1TV1jh", "지불할인", DiscountBand));
    c.push_back(detail::hiddenColumn("cxGrid1TV1books", s("장부"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1bono", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1no", QStringLiteral("no"), true));
    for (const char *f : {"cxGrid1TV1in", "cxGrid1TV1out", "cxGrid1TV1sh", "cxGrid1TV1jh"})
        d.numbers[QString::fromLatin1(f)] = NumberRule::Amount;
    d.groupLinked = detail::names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week",
                                   "cxGrid1TV1weeknum", "cxGrid1TV1DATE", "cxGrid1TV1botype", "cxGrid1TV1bocode",
                                   "cxGrid1TV1boname", "cxGrid1TV1jukyo", "cxGrid1TV1yearmonth", "cxGrid1TV1books"});
    d.zeroNo = {{QStringLiteral("cxGrid1TV1bono"), detail::names({"cxGrid1TV1bocode", "cxGrid1TV1boname"})}};

    std::vector<CellRule> &r = d.cells;
    r = cells::dateSplit(QStringLiteral("su_date"));
    addBookCells(r, true);
    r.push_back({QStringLiteral("cxGrid1TV1jukyo"), {QStringLiteral("su_jukyo"), QStringLiteral("su_cunick")},
                 [](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                     return textAt(rows, row, k[0]).toString() + textAt(rows, row, k[1]).toString();
                 }});
    r.push_back(amount(QStringLiteral("cxGrid1TV1in"), CashColumn::In));
    r.push_back(amount(QStringLiteral("cxGrid1TV1out"), CashColumn::Out));
    r.push_back(amount(QStringLiteral("cxGrid1TV1sh"), CashColumn::CollectDiscount));
    r.push_back(amount(QStringLiteral("cxGrid1TV1jh"), CashColumn::PayDiscount));
    r.push_back({QStringLiteral("cxGrid1TV1books"),
                 {QStringLiteral("su_gbcode_first"), QStringLiteral("bo_type"), QStringLiteral("bo_code"),
                  QStringLiteral("bo_name")},
                 [](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                     const QString type = bookless(rows, row, k[0]) ? QString() : typeName(rows, row, k[1]);
                     return type + QLatin1Char(' ') + textAt(rows, row, k[2]).toString() + QLatin1Char(' ') +
                            textAt(rows, row, k[3]).toString();
                 }});
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1no"), QStringLiteral("su_no")));

    d.subtotals = {subtotal("btn_books", "장부", "ac_GroupBooks", "cxGrid1TV1books"),
                   subtotal("btn_yearmonth", "년월", "ac_GroupYearmonth", "cxGrid1TV1yearmonth")};
    d.openGrouping = {QStringLiteral("cxGrid1TV1books")};
    d.groupEmptyShown = false; // neither window offers "소계 없음"
    return d;
}

ReportDescription employeeDescription()
{
    ReportDescription d;
    d.title = s("담당사원 장부별 입출금 내역");
    d.unit = QStringLiteral("ReportEmployee6");
    d.viewRight = QStringLiteral("da_rptemployee");
    d.printRight = QStringLiteral("da_rptemployee_p");
    d.query = employeeCashSql();

    ItemReport item;
    item.kind = ItemKind::Employee;
    item.param = QStringLiteral("da_no");
    item.languageSetting.clear();
    d.item = item;

    enum { DateExtBand, DateBand, BookBand, CustomerBand, CustomerExtBand, MoneyBand };
    d.bands = {GridBand(s("거래일자 확장"), true, QStringLiteral("band0")), GridBand(s("거래일자"), true, QStringLiteral("band1")),
               GridBand(s("장부"), true, QStringLiteral("band2")), GridBand(s("거래처"), true, QStringLiteral("band3")),
               GridBand(s("거래처 확장"), true, QStringLiteral("band4")), GridBand(s("금액"), true, QStringLiteral("band5"))};
    d.extendedBands = {DateExtBand, CustomerExtBand};
    std::vector<GridColumn> &c = d.columns;
    c = dateSplitColumns(DateExtBand, DateBand);
    c.push_back(detail::column("cxGrid1TV1gubun", s("구분"), DateBand, 50));
    addBookColumns(c, BookBand);
    c.push_back(detail::column("cxGrid1TV1CUCODE", s("코드"), CustomerBand, 60));
    c.push_back(detail::column("cxGrid1TV1CUNICK", s("거래처명"), CustomerBand, 140));
    for (GridColumn &e : detail::customerExtensionColumns(CustomerExtBand))
        c.push_back(std::move(e));
    c.push_back(money("cxGrid1TV1in", "입금액", MoneyBand));
    c.push_back(money("cxGrid1TV1out", "출금액", MoneyBand));
    c.push_back(detail::hiddenColumn("cxGrid1TV1books", s("장부"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1customer", s("거래처"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1bono", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1no", QStringLiteral("no"), true));
    for (const char *f : {"cxGrid1TV1in", "cxGrid1TV1out"})
        d.numbers[QString::fromLatin1(f)] = NumberRule::Amount;
    d.groupLinked = detail::names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week",
                                   "cxGrid1TV1weeknum", "cxGrid1TV1DATE", "cxGrid1TV1gubun", "cxGrid1TV1botype",
                                   "cxGrid1TV1bocode", "cxGrid1TV1boname", "cxGrid1TV1CUCODE", "cxGrid1TV1CUNICK",
                                   "cxGrid1TV1books", "cxGrid1TV1customer"});
    d.zeroNo = {{QStringLiteral("cxGrid1TV1bono"), detail::names({"cxGrid1TV1bocode", "cxGrid1TV1boname"})},
                {QStringLiteral("cxGrid1TV1cuno"), detail::names({"cxGrid1TV1CUCODE", "cxGrid1TV1CUNICK"})}};

    std::vector<CellRule> &r = d.cells;
    r = cells::dateSplit(QStringLiteral("su_date"));
    r.push_back({QStringLiteral("cxGrid1TV1gubun"), {QStringLiteral("su_gbcode_first")},
                 [](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                     const QStringView kind = textAt(rows, row, k[0]);
                     return kind == u"E" ? s("수금") : kind == u"F" ? s("지불") : QString();
                 }});
    addBookCells(r, false);
    r.push_back(cells::copy(QStringLiteral("cxGrid1TV1CUCODE"), QStringLiteral("su_cucode")));
    r.push_back(cells::copy(QStringLiteral("cxGrid1TV1CUNICK"), QStringLiteral("su_cunick")));
    for (CellRule &e : detail::customerExtensionCells())
        r.push_back(std::move(e));
    r.push_back(amount(QStringLiteral("cxGrid1TV1in"), CashColumn::In));
    r.push_back(amount(QStringLiteral("cxGrid1TV1out"), CashColumn::Out));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1books"), {QStringLiteral("bo_code"), QStringLiteral("bo_name")}));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1customer"), {QStringLiteral("su_cucode"), QStringLiteral("su_cunick")}));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("su_cu_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1no"), QStringLiteral("su_no")));

    d.subtotals = {subtotal("btn_books", "장부", "ac_GroupBooks", "cxGrid1TV1books"),
                   subtotal("btn_customer", "거래처", "ac_GroupCustomer", "cxGrid1TV1customer")};
    d.openGrouping = {QStringLiteral("cxGrid1TV1books")};
    d.groupEmptyShown = false; // neither window offers "소계 없음"
    return d;
}

} // namespace

TReportCommon15_f::TReportCommon15_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent)
    : TReportFrame_f(titleDescription(), dm, folder, nowdate, parent)
{
    setObjectName(QStringLiteral("TReportCommon15_f"));
}

void TReportCommon15_f::showEvent(QShowEvent *event)
{
    TReportFrame_f::showEvent(event);
    // No first control is named: the focus starts on the first in tab order, "출력".
    if (!shown_) {
        shown_ = true;
        btn_prt->setFocus();
    }
}

TReportEmployee6_f::TReportEmployee6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent)
    : TReportFrame_f(employeeDescription(), dm, folder, nowdate, parent)
{
    setObjectName(QStringLiteral("TReportEmployee6_f"));
    // Editing the search text already makes the rows shown stale.
    connect(itemPane->edt_find, &QLineEdit::textEdited, this, [this] { cxGrid1TV1->model().clear(); });
}

} // namespace kovantu::reports
