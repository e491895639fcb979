/*
 * Builds the descriptions that drive four list reports: goods returned in or out, and discounts on
 * collections or payments. The return pair starts from the purchase detail description and alters
 * what differs; the discount pair is assembled here from its query, bands, columns, cell rules,
 * subtotal menus and import layout. These parts refer to one another only by column name strings
 * and by position, so a renamed column or a moved band has to be followed through every list that
 * mentions it. The constructors at the end hand one finished description to the shared frame.
 */
#include "reports/summaries/returnlists.h"

#include "deals/entry/dealstate.h"
#include "reports/details/detailparts.h"
#include "reports/details/goodsdetail.h"

namespace kovantu::reports {

using detail::kCount;
using detail::kSum;
using detail::s;
using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;

namespace {

const QString kFrameHint = QStringLiteral("클릭하세요. 조회 기간 설정을 쉽게 할 수 있는 날짜 설정 판이 나옵니다.");

// A code or group key as a text cell: its leading zeros survive and no apostrophe is stored.
CellRule keyText(const QString &source)
{
    // The index list follows the order of the source names, so c[0] is the only source here. An
    // index below zero means the column is not in the row set and gives an empty text; otherwise a
    // stored 1204 becomes the text "1204" rather than a number.
    return CellRule{{}, {source}, [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                        return c[0] < 0 ? QString() : QString::number(rows.integer(row, c[0]));
                    }};
}

CellRule asRead(const QString &source)
{
    // The grid field is left empty because an import column holds its rule directly and needs no
    // name to be found by.
    return CellRule{{}, {source}, {}};
}

// The deal entry's word of a stored kind: the discount import reads it back to the same code.
CellRule discountWord(const QString &field, const QString &source)
{
    // The grid passes its column name as the field, the import layout an empty one; both go
    // through the same word lookup, so screen and export cannot differ.
    return {field, {source}, [](const db::RowSet &rows, int row, const std::vector<int> &c) -> QVariant {
                return c[0] < 0 ? QString() : app::discountKindWord(rows.string(row, c[0]));
            }};
}

} // namespace

// The order is the layout itself: discountListDescription picks these by index, from h[0] to h[9],
// and its memo column number counts on the last place. Insert or move a header only together with
// both.
QStringList discountImportHeaders()
{
    return {s("거래그룹"), s("날짜"), s("구분"), s("거래처코드"), s("거래처명"),
            s("사원코드"), s("사원명"), s("종류"), s("할인액"),   s("메모")};
}

// Works by copying the purchase description and overwriting single parts, so a change to the
// purchase list carries over here unless it is overwritten below. Any kind other than "D" is
// handled as "C".
ReportDescription returnListDescription(const QString &kind)
{
    const bool in = kind == QLatin1String("D");
    // The purchase list's frame is the return lists' own: "년 월", Enter in the period only, the
    // date hint; the 거래처 - 거래사원 pair keeps its sale-side caption.
    ReportDescription d = goodsDetailDescription(QStringLiteral("B"));
    d.title = in ? s("반품 입고 내역") : s("반품 출고 내역");
    d.unit = in ? QStringLiteral("ReportCommon10") : QStringLiteral("ReportCommon11");
    // Depends on the purchase query holding exactly this text. If its spacing or alias changes,
    // replace() finds nothing, raises no error, and the list shows purchases. For "D" the
    // condition becomes m.ch_gbcode_first = 'D'.
    d.query.replace(QStringLiteral("m.ch_gbcode_first = 'B'"),
                    QStringLiteral("m.ch_gbcode_first = '%1'").arg(in ? QLatin1Char('D') : QLatin1Char('C')));
    d.subtotals = goodsSubtotals(false);
    // Only the return-in list drops these two fields from its linked group columns; the return-out
    // list keeps them.
    if (in)
        d.groupLinked.removeIf([](const QString &f) {
            return f == QLatin1String("cxGrid1TV1pbcode") || f == QLatin1String("cxGrid1TV1pbname");
        });
    d.excelFace = in ? ExcelFace::Nothing : ExcelFace::Import;
    // Needs the purchase description to bring an import layout with at least three columns. Index
    // 2 is the third one, and it gets the same word in every row because a list holds a single
    // kind.
    d.importLayout->columns[2].value = cells::fixed({}, in ? s("반입") : s("반출"));
    return d;
}

// Any kind other than "G" is handled as "H". Both lists share columns, menus and rights, and
// differ in title, unit, the kind letter in the query and the kind word in the export.
ReportDescription discountListDescription(const QString &kind)
{
    const bool collection = kind == QLatin1String("G");
    // The values are positions in d.bands, from 0 for the date extension to 5 for the amount, so
    // the two lists must keep the same order.
    enum Band { DateExtBand, DateBand, CustomerBand, CustomerExtBand, PersonBand, AmountBand };
    ReportDescription d;
    d.title = collection ? s("수금 할인 내역") : s("지불 할인 내역");
    d.unit = collection ? QStringLiteral("ReportCommon12") : QStringLiteral("ReportCommon13");
    d.viewRight = QStringLiteral("da_rpttransaction");
    d.printRight = QStringLiteral("da_rpttransaction_p");
    // The left join keeps a discount row whose customer has no customer record; its c. columns are
    // then null, while code and short name still come from the sugum row. Both end dates are
    // included.
    d.query = QStringLiteral(
                  "select s.su_no, s.su_date, s.su_gbcode_last, s.su_cu_no, s.su_cucode, s.su_cunick, s.su_da_no, "
                  "s.su_dacode, s.su_daname, s.su_won, c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo, "
                  "c.cu_cadd1, c.cu_cadd2, c.cu_uptae, c.cu_jongmok, c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang, "
                  "c.cu_handphon, c.cu_email, c.cu_cudamdang2, c.cu_handphon2, c.cu_email2 from sugum s "
                  "left join customer c on s.su_cu_no = c.cu_no "
                  "where s.su_date between :startdate and :enddate and s.su_gbcode_first = '%1' "
                  "order by s.su_date, s.su_no")
                  .arg(collection ? QLatin1Char('G') : QLatin1Char('H'));
    d.bands = {GridBand(s("거래일자 확장"), true, QStringLiteral("band0")),
               GridBand(s("거래일자"), true, QStringLiteral("band1")),
               GridBand(s("거래처"), true, QStringLiteral("band2")),
               GridBand(s("거래처 확장"), true, QStringLiteral("band3")),
               GridBand(s("거래사원"), true, QStringLiteral("band4")),
               GridBand(s("금액"), true, QStringLiteral("band5"))};
    d.extendedBands = {DateExtBand, CustomerExtBand};

    std::vector<GridColumn> c = dateSplitColumns(DateExtBand, DateBand, 75, s("년 월"));
    c.push_back(detail::column("cxGrid1TV1CUCODE", s("코드"), CustomerBand, 50));
    GridColumn nick = detail::column("cxGrid1TV1CUNICK", s("거래처명"), CustomerBand, 140);
    nick.footer = kCount;
    c.push_back(nick);
    for (GridColumn &e : detail::customerExtensionColumns(CustomerExtBand))
        c.push_back(std::move(e));
    c.push_back(detail::column("cxGrid1TV1DACODE", s("코드"), PersonBand, 50));
    c.push_back(detail::column("cxGrid1TV1DANAME", s("사원명"), PersonBand, 100));
    c.push_back(detail::column("cxGrid1TV1jong", s("종류"), AmountBand, 80));
    GridColumn sum = detail::column("cxGrid1TV1SUM", s("금액"), AmountBand, 100, ColumnKind::Number);
    sum.footer = sum.group = kSum;
    c.push_back(sum);
    // Hidden columns still matter: the subtotal menus group by the joined customer and person
    // texts. With the code in the text, two customers of the same name stay in separate groups.
    c.push_back(detail::hiddenColumn("cxGrid1TV1customer", s("거래처"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1person", s("거래사원"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1cuno", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1dano", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1no", QStringLiteral("no"), true));
    d.columns = std::move(c);

    std::vector<CellRule> r = cells::dateSplit(QStringLiteral("su_date"));
    for (const auto &[field, source] : {std::pair{"cxGrid1TV1CUCODE", "su_cucode"}, std::pair{"cxGrid1TV1CUNICK", "su_cunick"},
                                        std::pair{"cxGrid1TV1DACODE", "su_dacode"}, std::pair{"cxGrid1TV1DANAME", "su_daname"}})
        r.push_back({QString::fromLatin1(field), {QString::fromLatin1(source)}, {}});
    for (CellRule &e : detail::customerExtensionCells())
        r.push_back(std::move(e));
    r.push_back(discountWord(QStringLiteral("cxGrid1TV1jong"), QStringLiteral("su_gbcode_last")));
    r.push_back(cells::number(QStringLiteral("cxGrid1TV1SUM"), QStringLiteral("su_won")));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1customer"), {QStringLiteral("su_cucode"), QStringLiteral("su_cunick")}));
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1person"), {QStringLiteral("su_dacode"), QStringLiteral("su_daname")}));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1cuno"), QStringLiteral("su_cu_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1dano"), QStringLiteral("su_da_no")));
    r.push_back(cells::key(QStringLiteral("cxGrid1TV1no"), QStringLiteral("su_no")));
    d.cells = std::move(r);

    d.groupLinked = detail::names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week",
                                   "cxGrid1TV1weeknum", "cxGrid1TV1DATE", "cxGrid1TV1CUCODE", "cxGrid1TV1CUNICK",
                                   "cxGrid1TV1DACODE", "cxGrid1TV1DANAME", "cxGrid1TV1jong", "cxGrid1TV1yearmonth",
                                   "cxGrid1TV1customer", "cxGrid1TV1person"});
    d.numbers = {{QStringLiteral("cxGrid1TV1SUM"), NumberRule::Amount}};
    d.zeroNo = {{QStringLiteral("cxGrid1TV1cuno"), {QStringLiteral("cxGrid1TV1CUCODE"), QStringLiteral("cxGrid1TV1CUNICK")}},
                {QStringLiteral("cxGrid1TV1dano"), {QStringLiteral("cxGrid1TV1DACODE"), QStringLiteral("cxGrid1TV1DANAME")}}};

    // Sixteen actions: each of the four keys alone, then with each of the other three.
    struct Key {
        const char *name, *caption, *field;
    };
    const Key keys[] = {{"Month", "년월", "cxGrid1TV1yearmonth"},
                        {"Customer", "거래처", "cxGrid1TV1customer"},
                        {"Person", "거래사원", "cxGrid1TV1person"},
                        {"Jong", "종류", "cxGrid1TV1jong"}};
    const char *buttons[] = {"btn_month", "btn_customer", "btn_person", "btn_jong"};
    const char *popups[] = {"PopupMonth", "PopupCustomer", "PopupPerson", "PopupJong"};
    // Keys, button names and popup names share the index i. For i = 1 the menu gets
    // ac_GroupCustomer, then ac_GroupCustomerMonth, ac_GroupCustomerPerson and
    // ac_GroupCustomerJong, the last three with captions such as "거래처 - 년월".
    for (int i = 0; i < 4; ++i) {
        SubtotalMenu menu{QString::fromLatin1(buttons[i]), s(keys[i].caption), QString::fromLatin1(popups[i]), {}};
        menu.actions.push_back({QStringLiteral("ac_Group") + QString::fromLatin1(keys[i].name), s(keys[i].caption),
                                QString::fromLatin1(keys[i].field), {}, {}});
        for (int j = 0; j < 4; ++j)
            if (j != i)
                menu.actions.push_back({QStringLiteral("ac_Group") + QString::fromLatin1(keys[i].name) +
                                            QString::fromLatin1(keys[j].name),
                                        s(keys[i].caption) + QStringLiteral(" - ") + s(keys[j].caption),
                                        QString::fromLatin1(keys[i].field), QString::fromLatin1(keys[j].field), {}});
        d.subtotals.push_back(std::move(menu));
    }
    d.excelFace = ExcelFace::Import;
    d.enterKeys = EnterKeys::PeriodOnly;
    d.dateHint = kFrameHint;

    ImportLayout l;
    l.action = QStringLiteral("ac_excelexport");
    // The %1 stays open here, to be filled with a list of su_no values; memoSelect leaves its own
    // for cs_no values.
    l.select = QStringLiteral("select su_no, su_dno, su_date, su_cu_no, su_cucode, su_cunick, su_da_no, su_dacode, "
                              "su_daname, su_gbcode_last, su_won from sugum where su_no in (%1)");
    l.groupSource = QStringLiteral("su_dno");
    l.memoSelect = QStringLiteral("select cs_no, cs_memo from maechul_sum where cs_no in (%1)");
    // Counted from zero, this is h[9], whose own rule below yields only an empty text.
    l.memoColumn = 9;
    const QStringList h = discountImportHeaders();
    using K = ImportColumn;
    l.columns = {
        {h[0], K::Text, keyText(QStringLiteral("su_dno"))},
        {h[1], K::Text, asRead(QStringLiteral("su_date"))},
        {h[2], K::Text, cells::fixed({}, collection ? s("수할") : s("지할"))},
        {h[3], K::Text, asRead(QStringLiteral("su_cucode"))},
        {h[4], K::Text, asRead(QStringLiteral("su_cunick"))},
        {h[5], K::Text, asRead(QStringLiteral("su_dacode"))},
        {h[6], K::Text, asRead(QStringLiteral("su_daname"))},
        {h[7], K::Text, discountWord({}, QStringLiteral("su_gbcode_last"))},
        {h[8], K::Number, asRead(QStringLiteral("su_won"))},
        {h[9], K::Text, cells::fixed({}, QString())},
    };
    d.importLayout = std::move(l);
    return d;
}

// The make argument is evaluated in the base initializer, so each frame builds its own description
// before any member of the derived class exists; it must therefore not use such members.
#define KOVANTU_FRAME_CONSTRUCTOR(Name, make)                                                                    \
    Name::Name(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate, QWidget *parent)       \
        : TReportFrame_f(make, dm, folder, nowdate, parent)                                                      \
    {                                                                                                            \
    }

// The letter has to fit the class: "D" sets the unit ReportCommon10, "C" 11, "G" 12 and "H" 13.
KOVANTU_FRAME_CONSTRUCTOR(TReportCommon10_f, returnListDescription(QStringLiteral("D")))
KOVANTU_FRAME_CONSTRUCTOR(TReportCommon11_f, returnListDescription(QStringLiteral("C")))
KOVANTU_FRAME_CONSTRUCTOR(TReportCommon12_f, discountListDescription(QStringLiteral("G")))
KOVANTU_FRAME_CONSTRUCTOR(TReportCommon13_f, discountListDescription(QStringLiteral("H")))

} // namespace kovantu::reports
