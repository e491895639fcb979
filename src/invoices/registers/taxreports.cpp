/*
 * Describes two reports over invoice headers, a list with one row per document and a table of
 * totals per partner, as data that the report frame turns into a window. An InvoiceKind supplies
 * the table and column names, and its hasVat flag decides which amount fields exist and how
 * columns are arranged. The constructors pass the finished description to TReportFrame_f and
 * adjust the frame once it is built. A shared slot joins these two phases: the title function
 * captures it while empty, and the constructor body then puts the side combo into it. Cells,
 * columns, number rules and groupings refer to one another by field name, so a renamed field must
 * change in all of them.
 */
#include "invoices/registers/taxreports.h"

#include "invoices/registers/registerrules.h"
#include "reports/frame/datesplit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPointer>
#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <memory>

namespace kovantu::invoices {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using reports::CellRule;

namespace {

// The print's two title lines, the side as the window's combo shows it and the period. The
// combo exists only once the frame is built, so the description holds a slot for it.
using SideSlot = std::shared_ptr<QPointer<QComboBox>>;
std::function<QString(const QString &, const QString &)> sideAndPeriod(SideSlot side)
{
    // The combo is read when the title is asked for, so the title follows the current choice: 매출
    // with the texts 2024-01-01 and 2024-01-31 gives "구분 : 매출" and below it "기간 : 2024-01-01 ~
    // 2024-01-31". A missing slot, one not yet filled and a combo already destroyed all leave the
    // side word empty.
    return [side](const QString &start, const QString &end) {
        const QString word = side && *side ? (*side)->currentText() : QString();
        return QString::fromUtf8("구분 : ") + word + QString::fromUtf8("\n기간 : ") + start +
               QStringLiteral(" ~ ") + end;
    };
}

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
// Puts the grid's name before the column name, so f("년") gives cxGrid1TV1년. Cells, columns, number
// rules and group fields match only if they all use this same prefixed form.
QString f(const char *name)
{
    return QStringLiteral("cxGrid1TV1") + QString::fromUtf8(name);
}

const grid::Summary kCount{grid::SummaryKind::Count, QStringLiteral("Count=#,##0")};
const grid::Summary kSum{grid::SummaryKind::Sum, QStringLiteral("#,##0")};

GridColumn col(const char *name, const QString &caption, int band, int width = 80, ColumnKind kind = ColumnKind::Text)
{
    GridColumn c;
    c.field = f(name);
    c.caption = caption;
    c.band = band;
    c.width = width;
    c.kind = kind;
    return c;
}
// For columns whose caption equals the field name. A column such as 전자종이, shown as 전자/종이, needs
// the overload with its own caption.
GridColumn col(const char *name, int band, int width = 80, ColumnKind kind = ColumnKind::Text)
{
    return col(name, s(name), band, width, kind);
}

// A text cell made of one source's text.
CellRule textOf(const char *name, const QString &source, QString (*make)(const QString &))
{
    // The rule lists one source column, and c[0] is the position of that column in the row set. A
    // negative position gives an empty text, so make is never called without a column to read.
    return {f(name), {source}, [make](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                return c[0] < 0 ? QString() : make(rows.string(row, c[0]));
            }};
}
// A number kept as text: the payment parts show their plain value and take no sums.
CellRule numberText(const char *name, const QString &source)
{
    // NULL stays an empty text instead of turning into 0. The 'g' format with 15 digits drops
    // trailing zeros and writes no thousands separators, so 1234567.50 appears as 1234567.5; from
    // 10^15 on it changes to exponent form.
    return {f(name), {source}, [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                return c[0] < 0 || rows.isNull(row, c[0]) ? QString()
                                                          : QString::number(rows.real(row, c[0]), 'g', 15);
            }};
}

// The values are positions in d.bands, from DateExtBand = 0 to SerialBand = 9. Their order must
// match the list of band captions in issueStatusDescription, or columns land under the wrong
// heading.
enum StatusBand { DateExtBand, InfoBand, PartnerBand, AmountBand, Info2Band, Mail1Band, Mail2Band, Partner2Band,
                  Info3Band, SerialBand };

} // namespace

// Only fills in a description and touches no database. The cells common to both kinds come first;
// after that the code branches on vat wherever the two windows differ.
reports::ReportDescription issueStatusDescription(const InvoiceKind &kind, SideSlot side)
{
    const bool vat = kind.hasVat;
    // Turns a stem such as "date" into the column name of this kind's table, which lets one set of
    // rules serve both tables.
    const auto c = [&kind](const char *stem) { return kind.column(QString::fromLatin1(stem)); };
    reports::ReportDescription d;
    d.title = kind.word + s(" 발급 현황");
    d.unit = vat ? QStringLiteral("ReportTax1") : QStringLiteral("ReportTaxE1");
    d.viewRight = QStringLiteral("da_rpttax");
    d.printRight = QStringLiteral("da_rpttax_p");
    // The key cmb_gubun returns as the :cmb_gubun parameter of the query and in the constructors'
    // criteria.at call, so the three spellings must stay equal.
    d.criteria = {{QStringLiteral("cmb_gubun"), s("구분"), {s("매출"), s("매입")}, {}, false}};
    d.dateChangeEmpties = false;
    // Only table and column names are inserted as text; the dates and the side remain named
    // parameters. "between" includes both end dates, and the header key as second sort field gives
    // documents of the same date a fixed order.
    d.query = QStringLiteral("select * from %1 where (%2 between :startdate and :enddate) and (%3 = :cmb_gubun) "
                             "order by %2, %4")
                  .arg(kind.headerTable, c("date"), c("gubun"), kind.headerKey);
    const QString date = c("date");
    // One date column feeds seven fields here, from the year to 년월, so that each can be a column
    // of its own. The 사업자 cell joins registration number and name, which keeps partners of the
    // same name but different numbers in separate groups.
    d.cells = {
        textOf("년", date, [](const QString &t) { return reports::splitDate(t).year; }),
        textOf("월", date, [](const QString &t) { return reports::splitDate(t).month; }),
        textOf("일", date, [](const QString &t) { return reports::splitDate(t).day; }),
        textOf("주일", date, [](const QString &t) { return reports::isoWeekText(t); }),
        textOf("요일", date, [](const QString &t) { return reports::weekdayText(t); }),
        textOf("전자종이", c("method"), paperOrElectronicWord),
        reports::cells::copy(f("작성일자"), date),
        reports::cells::copy(f("사업자번호"), c("saup")),
        reports::cells::copy(f("종사업장번호"), c("subcode")),
        reports::cells::copy(f("상호"), c("name")),
        reports::cells::copy(f("대표자"), c("captain")),
        textOf("영수청구", c("yc"), receiptWord),
        reports::cells::copy(f("비고"), c("bigo")),
        reports::cells::copy(f("담당1"), c("damdang")),
        reports::cells::copy(f("연락처1"), c("tel")),
        reports::cells::copy(f("이메일1"), c("email")),
        reports::cells::copy(f("담당2"), c("damdang2")),
        reports::cells::copy(f("연락처2"), c("tel2")),
        reports::cells::copy(f("이메일2"), c("email2")),
        reports::cells::copy(f("주소1"), c("add1")),
        reports::cells::copy(f("주소2"), c("add2")),
        reports::cells::copy(f("업태"), c("uptae")),
        reports::cells::copy(f("종목"), c("jongmok")),
        numberText("현금", c("money")),
        numberText("수표", c("moneycheck")),
        numberText("어음", c("bill")),
        numberText("외상미수금", c("uncollect")),
        reports::cells::copy(f("번호1"), c("bun1")),
        reports::cells::copy(f("번호2"), c("bun2")),
        textOf("년월", date, [](const QString &t) { return reports::splitDate(t).yearmonth; }),
        reports::cells::joined(f("사업자"), {c("saup"), c("name")}),
    };
    // Without VAT, 공급가액 is read from the salesum column instead of salegum, and 세액 and 합계액 do not
    // exist. Later lists that name those two fields must therefore test vat as well.
    if (vat) {
        d.cells.push_back(reports::cells::number(f("공급가액"), c("salegum")));
        d.cells.push_back(reports::cells::number(f("세액"), c("salevat")));
        d.cells.push_back(reports::cells::number(f("합계액"), c("salesum")));
    } else {
        d.cells.push_back(reports::cells::number(f("공급가액"), c("salesum")));
    }

    // The size is read before the new band is added, so the keys run from band0 to band9 and carry
    // the same numbers as StatusBand.
    for (const char *band : {"작성일자 확장", "발급정보", "사업자", "발급금액", "발급정보2", "이메일1", "이메일2",
                             "사업자2", "발급정보3", "일련번호"})
        d.bands.emplace_back(s(band), true, QStringLiteral("band%1").arg(d.bands.size()));
    // Holds every band except InfoBand, PartnerBand and AmountBand. A band added to the enum needs
    // a decision here too.
    d.extendedBands = {DateExtBand, Info2Band, Mail1Band, Mail2Band, Partner2Band, Info3Band, SerialBand};

    std::vector<GridColumn> &cols = d.columns;
    cols.push_back(col("년", DateExtBand, 40));
    cols.push_back(col("월", DateExtBand, 30));
    cols.push_back(col("일", DateExtBand, 30));
    cols.push_back(col("주일", DateExtBand, 90));
    cols.push_back(col("요일", DateExtBand, 70));
    GridColumn paper = col("전자종이", s("전자/종이"), InfoBand, 60);
    GridColumn written = col("작성일자", InfoBand, 80);
    // Both columns exist in both kinds and only their order differs: the issue path leads with
    // VAT, the written date leads without.
    if (vat) {
        cols.push_back(paper);
        cols.push_back(written);
    } else {
        cols.push_back(written);
        cols.push_back(paper);
    }
    GridColumn number = col("사업자번호", PartnerBand, 100);
    GridColumn sub = col("종사업장번호", PartnerBand, 50);
    GridColumn name = col("상호", PartnerBand, 150);
    name.footer = name.group = kCount;
    GridColumn ceo = col("대표자", PartnerBand, 70);
    // With VAT the count stands under the company name alone. Without VAT the registration number
    // gets a footer count too, and the sub-business number moves behind the representative.
    if (vat) {
        cols.insert(cols.end(), {number, sub, name, ceo});
    } else {
        number.footer = kCount;
        cols.insert(cols.end(), {number, name, ceo, sub});
    }
    // The same sum serves as grid footer and as group footer, so a group's subtotal and the grand
    // total use one format.
    const auto amount = [](const char *field, const QString &caption) {
        GridColumn a = col(field, caption, AmountBand, 100, ColumnKind::Number);
        a.footer = a.group = kSum;
        return a;
    };
    cols.push_back(amount("공급가액", s("공급가액")));
    if (vat) {
        cols.push_back(amount("세액", s("세액")));
        cols.push_back(amount("합계액", s("합계")));
    }
    GridColumn yc = col("영수청구", vat ? s("영수/청구") : s("영수청구"), Info2Band, 60);
    GridColumn memo = col("비고", Info2Band, 200);
    if (vat)
        cols.insert(cols.end(), {yc, memo});
    else
        cols.insert(cols.end(), {memo, yc});
    for (const char *n : {"담당1", "연락처1", "이메일1"})
        cols.push_back(col(n, Mail1Band, 90));
    for (const char *n : {"담당2", "연락처2", "이메일2"})
        cols.push_back(col(n, Mail2Band, 90));
    for (const char *n : {"주소1", "주소2", "업태", "종목"})
        cols.push_back(col(n, Partner2Band, 150));
    for (const char *n : {"현금", "수표", "어음", "외상미수금"})
        cols.push_back(col(n, Info3Band, 90));
    cols.push_back(col("번호1", SerialBand, 40));
    cols.push_back(col("번호2", SerialBand, 40));
    // Band -1 is no entry of d.bands, and customizing is switched off for these two. They are
    // there to be grouped by, through the subtotal actions below and the opening grouping set in
    // the constructor.
    for (const char *n : {"년월", "사업자"}) {
        GridColumn g = col(n, -1, 80);
        g.customizable = false;
        cols.push_back(g);
    }
    d.rowKey = {};
    d.groupLinked = {f("년"),    f("월"),    f("일"),      f("주일"),    f("요일"),    f("작성일자"), f("전자종이"),
                     f("사업자번호"), f("상호"), f("대표자"), f("영수청구"), f("담당1"),   f("연락처1"),  f("이메일1"),
                     f("담당2"), f("연락처2"), f("이메일2"), f("번호1"),  f("번호2"),   f("년월"),     f("사업자")};
    d.numbers = {{f("공급가액"), reports::NumberRule::Amount}};
    // These rules are added only when the matching cells and columns were created above.
    if (vat) {
        d.numbers[f("세액")] = reports::NumberRule::Amount;
        d.numbers[f("합계액")] = reports::NumberRule::Amount;
    }
    const QString month = f("년월"), partner = f("사업자"), path = f("전자종이");
    // An action carries its group fields from outer to inner, as in "년월 - 사업자" with month first
    // and partner second. Leaving out the second argument gives a grouping by one field.
    const auto a = [](const char *name, const char *caption, const QString &first, const QString &second = {}) {
        return reports::SubtotalAction{QString::fromLatin1(name), s(caption), first, second, {}};
    };
    // Each button starts with its own field alone and then pairs it with the other two. Together
    // the nine actions cover the three single fields and all six ordered pairs of month, partner
    // and issue path.
    d.subtotals = {
        {QStringLiteral("btn_month"), s("년월"), QStringLiteral("PopupMonth"),
         {a("ac_GroupMonth", "년월", month), a("ac_GroupMonthCoNumber", "년월 - 사업자", month, partner),
          a("ac_GroupMonthEDI", "전월 - 전자/종이", month, path)}},
        {QStringLiteral("btn_customer"), s("사업자"), QStringLiteral("PopupCoNumber"),
         {a("ac_GroupCoNumber", "사업자", partner), a("ac_GroupCoNumberMonth", "사업자 - 년월", partner, month),
          a("ac_GroupCoNumberEDI", "사업자 - 전자/종이", partner, path)}},
        {QStringLiteral("btn_person"), s("전자/종이"), QStringLiteral("PopupEDI"),
         {a("ac_GroupEDI", "전자/종이", path), a("ac_GroupEDIMonth", "전자/종이 - 년월", path, month),
          a("ac_GroupEDICoNumber", "전자/종이 - 사업자", path, partner)}},
    };
    d.groupEmptyName = QStringLiteral("ac_GroupEmpty");
    d.reportTitle = sideAndPeriod(side);
    d.quietLayoutCommands = !vat;
    d.excelFace = reports::ExcelFace::Screen;
    if (vat)
        d.dateHint = s("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다.");
    return d;
}

// Here the database does the adding, so a row stands for one combination of number, name and
// representative. A partner whose representative changed within the period gets two rows, one for
// each name.
reports::ReportDescription totalsDescription(const InvoiceKind &kind, SideSlot side)
{
    const bool vat = kind.hasVat;
    const auto c = [&kind](const char *stem) { return kind.column(QString::fromLatin1(stem)); };
    reports::ReportDescription d;
    d.title = kind.word + s(" 합계표");
    d.unit = vat ? QStringLiteral("ReportTax2") : QStringLiteral("ReportTaxE2");
    d.viewRight = QStringLiteral("da_rpttax");
    d.printRight = QStringLiteral("da_rpttax_p");
    d.criteria = {{QStringLiteral("cmb_gubun"), s("구분"), {s("매출"), s("매입")}, {}, false}};
    d.dateChangeEmpties = false;
    // One grouped statement; the count runs over 업태, which every writer stores as text.
    const QString sums = vat ? QStringLiteral("sum(%1) as totalgum, sum(%2) as totalvat, sum(%3) as totalsum")
                                   .arg(c("salegum"), c("salevat"), c("salesum"))
                             : QStringLiteral("sum(%1) as totalsum").arg(c("salesum"));
    // The inner placeholders of sums are already filled when it is inserted as %5. SQL's count
    // over a column skips NULL, so 매수 equals the number of documents only as long as 업태 is never
    // NULL.
    d.query = QStringLiteral("select %1, %2, %3, count(%4) as counta, %5 from %6 "
                             "where (%7 between :startdate and :enddate) and (%8 = :cmb_gubun) "
                             "group by %1, %2, %3 order by %1")
                  .arg(c("saup"), c("name"), c("captain"), c("uptae"), sums, kind.headerTable, c("date"), c("gubun"));
    d.cells = {reports::cells::copy(f("conumber"), c("saup")), reports::cells::copy(f("coname"), c("name")),
               reports::cells::copy(f("ceo"), c("captain")), reports::cells::number(f("count"), QStringLiteral("counta"))};
    // The amount cells read the aliases given in the query, not table columns. totalgum and
    // totalvat are selected only with VAT, so their cells depend on the same test.
    if (vat) {
        d.cells.push_back(reports::cells::number(f("gum"), QStringLiteral("totalgum")));
        d.cells.push_back(reports::cells::number(f("vat"), QStringLiteral("totalvat")));
    }
    d.cells.push_back(reports::cells::number(f("sum"), QStringLiteral("totalsum")));
    // The columns below refer to these bands by plain number: 0 for the partner's details, 1 for
    // the count and the amounts.
    d.bands = {GridBand(s("사업자정보"), true, QStringLiteral("band0")), GridBand(s("발급상세"), true, QStringLiteral("band1"))};
    d.detailLayout = false;
    GridColumn number = col("conumber", s("사업자번호"), 0, 110);
    number.footer = number.group = kCount;
    d.columns = {number, col("coname", s("상호"), 0, 180), col("ceo", s("대표"), 0, 90)};
    // Adds the column and its number rule together, keyed by the prefixed a.field so that both
    // match the cell. It appends to d.columns, so it may be called only after the assignment
    // above, which would discard earlier entries.
    const auto amount = [&d](const char *field, const QString &caption) {
        GridColumn a = col(field, caption, 1, 100, ColumnKind::Number);
        a.footer = a.group = kSum;
        d.numbers[a.field] = reports::NumberRule::Amount;
        d.columns.push_back(a);
    };
    amount("count", s("매수"));
    if (vat) {
        amount("gum", s("공급가액"));
        amount("vat", s("세액"));
        amount("sum", s("합계"));
    } else {
        // The field is still "sum", but a kind without VAT shows it under the caption 공급가액.
        amount("sum", s("공급가액"));
    }
    d.rowKey = {};
    d.groupLinked = {f("conumber"), f("coname"), f("ceo")};
    d.groupByBox = false;
    d.quietLayoutCommands = true;
    d.reportTitle = sideAndPeriod(side);
    if (vat)
        d.dateHint = s("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다.");
    return d;
}

// Creates the empty slot and delegates, because the description needs it before the base class is
// built, when no member of this class exists yet.
IssueStatusReport::IssueStatusReport(const InvoiceKind &kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                                     const QDate &nowdate, QWidget *parent)
    : IssueStatusReport(kind, std::make_shared<QPointer<QComboBox>>(), dm, folder, nowdate, parent)
{
}

// The base constructor comes first and fills criteria, from which the body then takes the side
// combo. Writing through *side reaches the copy of the pointer that the title function holds;
// replacing side itself would not.
IssueStatusReport::IssueStatusReport(const InvoiceKind &kind, std::shared_ptr<QPointer<QComboBox>> side,
                                     app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent)
    : TReportFrame_f(issueStatusDescription(kind, side), dm, folder, nowdate, parent)
{
    *side = criteria.at(QStringLiteral("cmb_gubun"));
    // Opens grouped by month, the month groups collapsed after each query.
    cxGrid1TV1->setGrouping({f("년월")});
    // The frame's own actions are reworded, not replaced, so whatever is connected to them stays
    // connected.
    ac_GridExpand->setText(s("그룹 모두 펼치기"));
    ac_GridCollapse->setText(s("그룹 모두 접기"));
    ac_SettingSave->setText(s("셋팅저장"));
    ac_SettingOriginal->setText(s("원래대로"));
    if (!kind.hasVat && ac_Groupempty) {
        // The bill window's "없음" runs nothing, and no menu offers "소계 없음".
        disconnect(btn_empty, nullptr, nullptr, nullptr);
        // Reaches every menu below this window that exists by now, nested ones included. A menu
        // without the action is left as it is, and the action itself is not deleted.
        for (QMenu *menu : findChildren<QMenu *>())
            menu->removeAction(ac_Groupempty);
    }
}

TotalsReport::TotalsReport(const InvoiceKind &kind, app::Tdbmdl_f &dm, const app::ProgramFolder &folder,
                           const QDate &nowdate, QWidget *parent)
    : TotalsReport(kind, std::make_shared<QPointer<QComboBox>>(), dm, folder, nowdate, parent)
{
}

// Fills the slot in the same way as IssueStatusReport, but sets no opening grouping, since each
// row is already a total.
TotalsReport::TotalsReport(const InvoiceKind &kind, std::shared_ptr<QPointer<QComboBox>> side, app::Tdbmdl_f &dm,
                           const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent)
    : TReportFrame_f(totalsDescription(kind, side), dm, folder, nowdate, parent)
{
    *side = criteria.at(QStringLiteral("cmb_gubun"));
    ac_SettingSave->setText(kind.hasVat ? s("형식저장") : s("형식 저장"));
    ac_SettingOriginal->setText(s("형식 제거"));
}

} // namespace kovantu::invoices
