/*
 * Builds three balance reports: customers, customers under their employee in charge, and account
 * books. Each starts from the stored present balance and uses the sums after and within the period
 * to get the balances at its end and before its start. For customers, the closure from readRows
 * reads the customer rows and the range sums separately and stores the sums in a shared Ranges
 * table, which the row rule then joins by customer number. That table must be stored before the
 * row rule runs. Books get their sums joined in the statement itself. In all three the balance
 * combo box filters on the end balance once it is worked out.
 */
#include "reports/summaries/balances.h"

#include "access/employeefind.h"
#include "app/dbmdl.h"
#include "app/libmain.h"
#include "deals/ledgers/balancewalk.h"
#include "masters/customers/customerfind.h"
#include "platform/text/datetext.h"
#include "reports/details/detailparts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <atomic>
#include <unordered_map>

namespace kovantu::reports {

using grid::ColumnKind;
using grid::GridBand;
using grid::GridColumn;
using detail::kCount;
using detail::kSum;
using detail::s;

// The position of an entry is the item number balanceKept switches on, so entries may not be
// reordered or inserted without changing that switch.
QStringList balanceFilterItems(const QString &prefix, const QString &word)
{
    return {s("모두"),
            prefix + s("0 인 ") + word,
            prefix + s("+ 인 ") + word,
            prefix + s("- 인 ") + word,
            prefix + s("0 이 아닌(+ 또는 - 인) ") + word,
            prefix + s("0 또는 + 인 ") + word,
            prefix + s("0 또는 - 인 ") + word};
}

// Compares with exactly 0 and allows no tolerance, so a remainder of 0.0001 counts as positive. A
// balance of -500 passes items 0, 3, 4 and 6. An index outside 0 to 6, such as the -1 of a combo
// box without a selection, keeps no row.
bool balanceKept(int item, double b)
{
    switch (item) {
    case 0: return true;
    case 1: return b == 0;
    case 2: return b > 0;
    case 3: return b < 0;
    case 4: return b != 0;
    case 5: return b >= 0;
    case 6: return b <= 0;
    default: return false;
    }
}

// Carries the range sums from the read to the row rule. A table is filled completely before it is
// stored and is const from then on, so a reader that holds the pointer keeps one consistent table
// even if another read stores a new one.
struct TPresentBalance_f::Ranges {
    struct Table {
        db::RowSet rows;
        // Leads from the customer number to its row in rows, so that joining the sums takes one
        // lookup per customer.
        std::unordered_map<qint64, int> rowOf;
        // The column positions stay -1 until the read has looked them up. sums[k] belongs to the
        // kind letter k places after A.
        int later = -1;
        int sums[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    };
    // A read replaces it whole.
    std::atomic<std::shared_ptr<const Table>> table;
};

namespace {

// What the descriptions' hooks need of the window, set once it exists.
using Self = std::shared_ptr<TReportFrame_f *>;
using Ranges = TPresentBalance_f::Ranges;

// Gives the choice at the moment of the call, not one noted when the read began. It follows self,
// so it may be called only once the window exists.
int comboIndex(const Self &self)
{
    return (*self)->criteria.at(QStringLiteral("cmb_jango"))->currentIndex();
}
QString comboText(const Self &self)
{
    return (*self)->criteria.at(QStringLiteral("cmb_jango"))->currentText();
}

// Unlike a plain number column, an amount is summed in the group rows as well as in the footer.
GridColumn amount(const char *field, const QString &caption, int band)
{
    GridColumn c = detail::column(field, caption, band, 90, ColumnKind::Number);
    c.footer = c.group = kSum;
    c.negativeSummaryRed = true;
    return c;
}

// Indexed by kind letter, A to H, and not by the order on screen: entry 0 takes the sum of A,
// entry 1 that of B. The cell loop pairs each entry with periodSumColumn of the same letter, so
// moving an entry would put sums into the wrong column.
const char *const kKindFields[8] = {"cxGrid1TV1mc", "cxGrid1TV1mi", "cxGrid1TV1bc", "cxGrid1TV1bi",
                                    "cxGrid1TV1sg", "cxGrid1TV1jb", "cxGrid1TV1sh", "cxGrid1TV1jh"};

// Each notice is used twice, in the label on the window and at the end of the printed title, so
// both always read the same.
const QString kCustomerNotice =
    s("매입/매출 금액은 등록된 거래처의 매입/매출 금액이므로 삭제된 거래처의 금액은 집계에서 제외됩니다.");
const QString kEmployeeNotice =
    s("매입/매출 금액은 담당사원으로 등록된 거래처의 매입/매출 금액이므로 실제 거래한 금액과 다를 수 있습니다.");

// Serves both customer windows; byEmployee switches the rights, bands, grouping and code range. It
// is evaluated before the window exists, so the hooks only capture self and ranges. The pickers
// keep dm by reference, which means it has to outlive the window, while folder is copied.
ReportDescription customerBalanceDescription(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, bool byEmployee,
                                             const Self &self, const std::shared_ptr<Ranges> &ranges)
{
    ReportDescription d;
    d.title = byEmployee ? s("담당사원별 잔액") : s("거래처별 잔액");
    d.unit = byEmployee ? QStringLiteral("ReportEmployee8") : QStringLiteral("PresentBalance");
    d.viewRight = byEmployee ? QStringLiteral("da_rptemployee") : QStringLiteral("da_rptcustomer");
    d.printRight = d.viewRight + QStringLiteral("_p");
    d.criteria = {{QStringLiteral("cmb_jango"), byEmployee ? s("잔액여부") : s("잔액"),
                   balanceFilterItems(byEmployee ? s("잔액이 ") : QString(), s("거래처만")), {}, true}};

    // Numbers the bands of the full customer layout. Columns behind the employee band go through
    // band() below, because their position depends on the window.
    enum { CustomerBand, ExtBand, PersonBand, LastBand, BuyBand, SellBand, PresentBand, SafeBand, LessBand, DateBand };
    const auto band = [&](int b) {
        // 담당사원별 잔액 has neither the employee nor the latest-date band.
        if (!byEmployee)
            return b;
        // Without the employee band, everything behind it moves up by one: LastBand goes from 3 to
        // 2 and LessBand from 8 to 7, while 0 and 1 stay.
        return b < PersonBand ? b : b - 1;
    };
    d.bands = {GridBand(s("거래처"), true, QStringLiteral("band0")), GridBand(s("거래처 확장"), true, QStringLiteral("band1"))};
    if (!byEmployee)
        d.bands.push_back(GridBand(s("담당사원"), true, QStringLiteral("band2")));
    const QString buy = byEmployee ? s("담당사원 매입거래") : s("기간 내 매입거래");
    const QString sell = byEmployee ? s("담당사원 매출거래") : s("기간 내 매출거래");
    // The name is formed before the band is added, so its number equals the band's position. The
    // customer window gets band3 to band8 here, the employee window band2 to band7. The captions
    // must follow the order of the enum.
    for (const QString &caption : {s("이전잔액"), buy, sell, s("현잔액"), s("적정잔액"), s("과부족금액")})
        d.bands.push_back(GridBand(caption, true, QStringLiteral("band%1").arg(d.bands.size())));
    if (!byEmployee)
        d.bands.push_back(GridBand(s("최종거래일"), true, QStringLiteral("band9")));
    d.extendedBands = {ExtBand};

    std::vector<GridColumn> &c = d.columns;
    if (!byEmployee)
        c.push_back(detail::column("cxGrid1TV1gubun", s("구분"), CustomerBand, 60));
    c.push_back(detail::column("cxGrid1TV1code", s("코드"), CustomerBand, 60));
    GridColumn nick = detail::column("cxGrid1TV1nick", s("거래처명"), CustomerBand, 140);
    nick.footer = kCount;
    c.push_back(nick);
    for (GridColumn &e : detail::customerExtensionColumns(ExtBand))
        c.push_back(std::move(e));
    if (!byEmployee) {
        c.push_back(detail::column("cxGrid1TV1dacode", s("코드"), PersonBand, 50));
        c.push_back(detail::column("cxGrid1TV1daname", s("사원명"), PersonBand, 80));
    }
    c.push_back(amount("cxGrid1TV1lastbalance", s("금액"), band(LastBand)));
    c.push_back(amount("cxGrid1TV1mi", s("매입"), band(BuyBand)));
    c.push_back(amount("cxGrid1TV1bc", s("반품출고"), band(BuyBand)));
    c.push_back(amount("cxGrid1TV1jb", s("지불"), band(BuyBand)));
    c.push_back(amount("cxGrid1TV1jh", s("지불할인"), band(BuyBand)));
    c.push_back(amount("cxGrid1TV1mc", s("매출"), band(SellBand)));
    c.push_back(amount("cxGrid1TV1bi", s("반품입고"), band(SellBand)));
    c.push_back(amount("cxGrid1TV1sg", s("수금"), band(SellBand)));
    c.push_back(amount("cxGrid1TV1sh", s("수금할인"), band(SellBand)));
    c.push_back(amount("cxGrid1TV1presentbalance", s("금액"), band(PresentBand)));
    c.push_back(amount("cxGrid1TV1safebalance", s("금액"), band(SafeBand)));
    c.push_back(amount("cxGrid1TV1lessbalance", s("금액"), band(LessBand)));
    if (!byEmployee) {
        c.push_back(detail::column("cxGrid1TV1maxdeal", s("매입/매출"), DateBand, 80));
        c.push_back(detail::column("cxGrid1TV1maxpay", s("수금/지불"), DateBand, 80));
    }
    // Hidden, yet needed: the employee subtotal and the fixed grouping of the employee window both
    // work on this column.
    c.push_back(detail::hiddenColumn("cxGrid1TV1person", s("담당사원"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1no", QStringLiteral("no"), true));
    d.groupLinked = byEmployee ? detail::names({"cxGrid1TV1code", "cxGrid1TV1nick", "cxGrid1TV1person"})
                               : detail::names({"cxGrid1TV1gubun", "cxGrid1TV1code", "cxGrid1TV1nick", "cxGrid1TV1dacode",
                                                "cxGrid1TV1daname", "cxGrid1TV1person"});
    d.signStyled = detail::names({"cxGrid1TV1lastbalance", "cxGrid1TV1mi", "cxGrid1TV1bc", "cxGrid1TV1jb",
                                  "cxGrid1TV1jh", "cxGrid1TV1mc", "cxGrid1TV1bi", "cxGrid1TV1sg", "cxGrid1TV1sh",
                                  "cxGrid1TV1presentbalance", "cxGrid1TV1safebalance", "cxGrid1TV1lessbalance"});
    // Every field in signStyled gets the money format, so a field that is not an amount cannot
    // simply be added to that list.
    for (const QString &f : d.signStyled)
        d.numbers[f] = NumberRule::Amount;

    // Cells.
    d.cells.push_back({QStringLiteral("cxGrid1TV1gubun"), {QStringLiteral("cu_gubun")},
                       [](const db::RowSet &r, int row, const std::vector<int> &k) -> QVariant {
                           // A negative index means the read has no such column. That case and an
                           // unknown letter both give an empty cell.
                           const QStringView g = k[0] < 0 ? QStringView() : r.text(row, k[0]);
                           return g == u"O" ? s("매출처") : g == u"I" ? s("매입처") : g == u"M" ? s("혼합처") : QString();
                       }});
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1code"), QStringLiteral("cu_code")));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1nick"), QStringLiteral("cu_nick")));
    for (CellRule &e : detail::customerExtensionCells())
        d.cells.push_back(std::move(e));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1dacode"), QStringLiteral("da_code")));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1daname"), QStringLiteral("da_name")));
    // "=" and the sum's column name refer to the row rule's output of the same name, so cells and
    // outputs have to use the same naming function.
    for (int k = 0; k < 8; ++k)
        d.cells.push_back({QString::fromLatin1(kKindFields[k]), {QLatin1Char('=') + ledgers::periodSumColumn(QChar(u'A' + k))}, {}});
    d.cells.push_back({QStringLiteral("cxGrid1TV1lastbalance"), {QStringLiteral("=last")}, {}});
    d.cells.push_back({QStringLiteral("cxGrid1TV1presentbalance"), {QStringLiteral("=present")}, {}});
    d.cells.push_back(cells::number(QStringLiteral("cxGrid1TV1safebalance"), QStringLiteral("cu_safewon")));
    d.cells.push_back({QStringLiteral("cxGrid1TV1lessbalance"), {QStringLiteral("=less")}, {}});
    // Either date column may be absent and is then passed on as an empty text. The same function
    // serves the deal dates, from last_a and last_b, and the payment dates, from last_e and
    // last_f.
    const auto later = [](const db::RowSet &r, int row, const std::vector<int> &k) -> QVariant {
        return ledgers::laterDate(k[0] < 0 ? QStringView() : r.text(row, k[0]), k[1] < 0 ? QStringView() : r.text(row, k[1]));
    };
    d.cells.push_back({QStringLiteral("cxGrid1TV1maxdeal"), {QStringLiteral("last_a"), QStringLiteral("last_b")}, later});
    d.cells.push_back({QStringLiteral("cxGrid1TV1maxpay"), {QStringLiteral("last_e"), QStringLiteral("last_f")}, later});
    // Code and name are joined so that two employees with the same name but different codes fall
    // into separate groups.
    d.cells.push_back(cells::joined(QStringLiteral("cxGrid1TV1person"), {QStringLiteral("da_code"), QStringLiteral("da_name")}));
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1no"), QStringLiteral("cu_no")));

    // The balances of each row from its customer's range sums, then the 잔액 filter on the end one.
    RowRule rule;
    // Eleven outputs per row: 0 is the end balance, 1 the balance before the start, 2 the
    // difference from cu_safewon, and 3 to 10 the kinds A to H. The stride of 11 and the offsets
    // used below depend on this order.
    rule.outputs = {QStringLiteral("present"), QStringLiteral("last"), QStringLiteral("less")};
    for (int k = 0; k < 8; ++k)
        rule.outputs << ledgers::periodSumColumn(QChar(u'A' + k));
    rule.make = [ranges](db::Database &, const db::RowSet &rows, std::vector<double> &out) {
        // The table is loaded once for the whole pass, so all rows use the same sums even if a new
        // table is stored meanwhile. The pointer is null as long as no read has stored one.
        const std::shared_ptr<const Ranges::Table> t = ranges->table.load();
        const int no = rows.columnIndex("cu_no"), now = rows.columnIndex("cu_nowwon"), safe = rows.columnIndex("cu_safewon");
        for (int r = 0; r < rows.rowCount(); ++r) {
            ledgers::CustomerRange range;
            double later = 0;
            // A customer without headers from the start on has neither later nor period sums.
            if (t)
                if (const auto at = t->rowOf.find(rows.integer(r, no)); at != t->rowOf.end()) {
                    later = t->rows.real(at->second, t->later);
                    for (int k = 0; k < 8; ++k)
                        range.period.byKind[size_t(k)] = t->rows.real(at->second, t->sums[k]);
                }
            // Has to follow the filling of the period sums, because the balance before the start
            // depends on them as well as on the later sum.
            ledgers::completeRange(range, rows.real(r, now), later);
            // Row 2 starts at index 22. The caller must have sized out for all rows, since nothing
            // is appended here.
            double *o = out.data() + size_t(r) * 11;
            o[0] = range.atEnd;
            o[1] = range.beforeStart;
            // Negative when the balance falls short: an end balance of 700 against a cu_safewon of
            // 1000 gives -300.
            o[2] = range.atEnd - rows.real(r, safe);
            for (int k = 0; k < 8; ++k)
                o[3 + k] = range.period.byKind[size_t(k)];
        }
    };
    rule.keep = [self](const double *v) { return balanceKept(comboIndex(self), v[0]); };
    d.rowRule = rule;

    // The employee window offers no free grouping, as its constructor groups it by employee for
    // good. The customer window gets its subtotal buttons instead.
    if (byEmployee) {
        d.groupByBox = false;
        d.detailLayout = true;
    } else {
        const auto a = [](const char *name, const char *caption, const char *field) {
            return SubtotalAction{QString::fromLatin1(name), s(caption), QString::fromLatin1(field), {}, {}};
        };
        d.groupEmptyName = QStringLiteral("ac_GroupEmpty");
        d.subtotals = {{QStringLiteral("btn_customer"), s("거래처구분"), QString(),
                        {a("ac_GroupGubun", "소계 거래처구분", "cxGrid1TV1gubun")}},
                       {QStringLiteral("btn_person"), s("담당사원"), QString(),
                        {a("ac_GroupPerson", "소계 담당사원", "cxGrid1TV1person")}}};
    }

    // Both windows have a from-to range over codes, but of different tables: employee codes in
    // one, customer codes in the other. It has to match the column that customerBalanceSql
    // compares with :startcode and :endcode.
    CodeRange range;
    range.caption = byEmployee ? s("담당사원") : s("거래처");
    range.startEdit = byEmployee ? QStringLiteral("startemployee") : QStringLiteral("startcustomer");
    range.endEdit = byEmployee ? QStringLiteral("endemployee") : QStringLiteral("endcustomer");
    range.startTag = byEmployee ? QStringLiteral("ReportEmployee8Start") : QStringLiteral("PresentBalanceStart");
    range.endTag = byEmployee ? QStringLiteral("ReportEmployee8End") : QStringLiteral("PresentBalanceEnd");
    range.pickClass = byEmployee ? QStringLiteral("TReportEmployee8_f") : QStringLiteral("TPresentBalance_f");
    if (byEmployee) {
        range.firstSql = QStringLiteral("select first 1 da_code, da_name from damdang order by da_code");
        range.lastSql = QStringLiteral("select first 1 da_code, da_name from damdang order by da_code desc");
        // The tag tells which of the two edits asked and is set before the picker is built, as the
        // picker gets no such argument. exec returns only when the dialog closes, so the picker
        // can live on the stack.
        range.openPicker = [&dm, folder](QWidget *window, const QString &tag, const QString &text) {
            app::callerTags.EmployeeFindCaller = tag;
            app::TEmployeeFind_f picker(dm, folder, window);
            picker.edt_find->setText(text);
            picker.exec();
        };
    } else {
        // Limited to cu_inout 'I' like the balance statement, so the lowest and highest codes
        // belong to customers the report can list.
        range.firstSql = QStringLiteral("select first 1 cu_code, cu_nick from customer where cu_inout = 'I' order by cu_code");
        range.lastSql = QStringLiteral("select first 1 cu_code, cu_nick from customer where cu_inout = 'I' order by cu_code desc");
        range.openPicker = [&dm, folder](QWidget *window, const QString &tag, const QString &text) {
            app::callerTags.CustomerPickCaller = tag;
            app::TCustomerFind_f picker(dm, folder, window);
            picker.edt_find->setText(text);
            picker.exec();
        };
    }
    d.codeRange = range;

    // The code range and the filter text are read from the window when the title is asked for;
    // only the period comes in as arguments. Lines are separated by carriage returns.
    d.reportTitle = [self, byEmployee](const QString &start, const QString &end) {
        TReportFrame_f *w = *self;
        return (byEmployee ? s("잔액여부 : ") : s("잔액 : ")) + comboText(self) + QLatin1Char('\r') +
               (byEmployee ? s("담당사원 : ") : s("거래처 : ")) + w->startRange->text() + QStringLiteral(" ~ ") +
               w->endRange->text() + QLatin1Char('\r') + s("기간 : ") + start + QStringLiteral(" ~ ") + end +
               QLatin1Char('\r') + (byEmployee ? kEmployeeNotice : kCustomerNotice);
    };
    return d;
}

} // namespace

// The inner join drops customers without an employee, while the left join keeps them with an empty
// code and name. ownOnly adds the :own parameter, so the caller must bind it in exactly that case.
// The four pieces go in through a single arg call, so a percent sign within one piece is not taken
// for a placeholder.
QString customerBalanceSql(bool byEmployee, bool ownOnly)
{
    return QStringLiteral(
               "select c.cu_no, c.cu_code, c.cu_nick, c.cu_gubun, coalesce(c.cu_nowwon, 0) cu_nowwon,"
               " coalesce(c.cu_safewon, 0) cu_safewon, c.cu_saupcode, c.cu_subcode, c.cu_name, c.cu_daepyo,"
               " c.cu_cadd1, c.cu_cadd2, c.cu_uptae, c.cu_jongmok, c.cu_tel1, c.cu_tel2, c.cu_fax, c.cu_cudamdang,"
               " c.cu_handphon, c.cu_email, c.cu_cudamdang2, c.cu_handphon2, c.cu_email2, d.da_code, d.da_name, %4"
               " from customer c %1 join damdang d on c.cu_da_no = d.da_no"
               " where c.cu_inout = 'I' and %2 between :startcode and :endcode%3 order by c.cu_code")
        .arg(byEmployee ? QStringLiteral("inner") : QStringLiteral("left"),
             byEmployee ? QStringLiteral("c.cu_da_no <> 0 and d.da_code") : QStringLiteral("c.cu_code"),
             ownOnly ? QStringLiteral(" and c.cu_da_no = :own and c.cu_da_no <> 0") : QString(),
             ledgers::latestDatesSql(QStringLiteral("c.cu_no")));
}

// The snapshot object lives until the function returns, so both reads fall inside it; moving one
// out would let the balances and the sums disagree. The customer statement gets all parameters,
// the range statement only those whose names begin with "range", so a new parameter for the latter
// has to keep that prefix.
CustomerBalanceRead readCustomerBalances(db::Database &db, bool byEmployee, bool ownOnly, const db::Params &params)
{
    // The customers' present balances and the sums walked back from them in one state of the
    // books; the sums of every customer in one pass, never a pass per customer.
    const db::ReadSnapshot snapshot(db);
    CustomerBalanceRead r;
    r.customers = db::readRows(db, customerBalanceSql(byEmployee, ownOnly), params);
    db::Params range;
    for (const auto &[name, value] : params)
        if (name.startsWith(QLatin1String("range")))
            range.emplace_back(name, value);
    // The sums are not narrowed to the chosen codes. Those of customers outside the list are
    // simply never looked up.
    r.ranges = db::readRows(db, ledgers::customerRangeSql(), range);
    return r;
}

// The left join keeps books without any movement, with their sums set to 0. orderBy is appended as
// raw text after the join, so it must begin with a space and come from fixed strings; an empty one
// leaves the order to the database.
QString bookBalanceSql(const QString &orderBy)
{
    return QStringLiteral("select b.bo_no, b.bo_code, b.bo_name, b.bo_type, coalesce(b.bo_prbalance, 0) bo_prbalance,"
                          " coalesce(r.later_in, 0) later_in, coalesce(r.later_out, 0) later_out,"
                          " coalesce(r.now_in, 0) now_in, coalesce(r.now_out, 0) now_out from books b"
                          " left join (%1) r on r.su_bo_no = b.bo_no")
               .arg(ledgers::bookRangeSql()) +
           orderBy;
}

namespace {

// The label is put at position 2 of the window's outer layout. If that layout is not a vertical
// box, the label remains a child of the window that no layout places.
void addNotice(TReportFrame_f *w, QLabel *label)
{
    label->setWordWrap(true);
    if (auto *top = qobject_cast<QVBoxLayout *>(w->layout()))
        top->insertWidget(2, label);
}

} // namespace

// Both shared slots are made here, since the description handed to the base class must capture the
// same objects the window keeps afterwards.
TPresentBalance_f::TPresentBalance_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent, bool byEmployee)
    : TPresentBalance_f(dm, folder, nowdate, parent, byEmployee, std::make_shared<TReportFrame_f *>(nullptr),
                        std::make_shared<Ranges>())
{
}

// The base class is initialised before the members, so ranges is already captured by the
// description when it is moved into ranges_. The window pointer is filled in the body, hence no
// hook may follow self while the base constructor runs.
TPresentBalance_f::TPresentBalance_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                     QWidget *parent, bool byEmployee, std::shared_ptr<TReportFrame_f *> self,
                                     std::shared_ptr<Ranges> ranges)
    : TReportFrame_f(customerBalanceDescription(dm, folder, byEmployee, self, ranges), dm, folder, nowdate, parent),
      byEmployee_(byEmployee), ranges_(std::move(ranges))
{
    *self = this;
    setObjectName(byEmployee ? QStringLiteral("TReportEmployee8_f") : QStringLiteral("TPresentBalance_f"));
    cmb_jango = criteria.at(QStringLiteral("cmb_jango"));
    lab_notice1 = new QLabel(byEmployee ? kEmployeeNotice : kCustomerNotice, this);
    lab_notice1->setObjectName(byEmployee ? QStringLiteral("lab_notice") : QStringLiteral("lab_notice1"));
    addNotice(this, lab_notice1);
    // Groups by the hidden employee column, which gives each employee a block of customers.
    if (byEmployee)
        cxGrid1TV1->setGrouping({QStringLiteral("cxGrid1TV1person")});
}

// Everything from the window and the login is gathered here. The closure holds copies and a share
// of the ranges slot, so it never reaches back into the window.
RowRead TPresentBalance_f::readRows()
{
    // A da_view of "N" limits the list to the customers of the logged-in employee, whose da_no is
    // bound as :own below.
    const bool ownOnly = dm_.employee(QStringLiteral("da_view")) == QLatin1String("N");
    db::Params p = ledgers::rangeParams(startdate->date(), enddate->date());
    p.emplace_back(QStringLiteral("startcode"), StartCode);
    p.emplace_back(QStringLiteral("endcode"), EndCode);
    if (ownOnly)
        p.emplace_back(QStringLiteral("own"), dm_.EmployeeData1.integer(QStringLiteral("da_no")));
    return [byEmployee = byEmployee_, ownOnly, p, ranges = ranges_](db::Database &db) {
        CustomerBalanceRead read = readCustomerBalances(db, byEmployee, ownOnly, p);
        auto t = std::make_shared<Ranges::Table>();
        t->rows = std::move(read.ranges);
        t->rowOf.reserve(size_t(t->rows.rowCount()));
        // Expects the customer number in column 0 of the range read. If a number came twice,
        // emplace would keep the first row.
        for (int r = 0; r < t->rows.rowCount(); ++r)
            t->rowOf.emplace(t->rows.integer(r, 0), r);
        t->later = t->rows.columnIndex("later");
        // Looked up once per read, so the row rule can go by position instead of searching names
        // for every customer.
        for (int k = 0; k < 8; ++k)
            t->sums[k] = t->rows.columnIndex(ledgers::periodSumColumn(QChar(u'A' + k)));
        // Stored before the customers are returned, so the row rule that gets these customers
        // finds the sums of the same read.
        ranges->table.store(std::move(t));
        return std::move(read.customers);
    };
}

// Differs from the customer window only by the flag, which selects the employee layout, statement
// and texts.
TReportEmployee8_f::TReportEmployee8_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent)
    : TPresentBalance_f(dm, folder, nowdate, parent, true)
{
}

// ---- 장부별 잔액 ----

namespace {

// Simpler than the customer description: the sums arrive as columns of the same row, so the row
// rule needs no shared table, and there is no code range.
ReportDescription bookBalanceDescription(const Self &self)
{
    ReportDescription d;
    d.title = s("장부별 잔액");
    d.unit = QStringLiteral("BooksBalance");
    d.viewRight = QStringLiteral("da_rptbooks");
    d.printRight = QStringLiteral("da_rptbooks_p");
    d.detailLayout = false;
    d.criteria = {{QStringLiteral("cmb_jango"), s("잔액"), balanceFilterItems({}, s("장부만")), {}, true}};
    d.bands = {GridBand(s("장부"), true, QStringLiteral("band0")), GridBand(s("이전잔액"), true, QStringLiteral("band1")),
               GridBand(s("기간 내 입출금"), true, QStringLiteral("band2")),
               GridBand(s("현잔액"), true, QStringLiteral("band3"))};
    std::vector<GridColumn> &c = d.columns;
    c.push_back(detail::column("cxGrid1TV1type", s("구분"), 0, 70));
    c.push_back(detail::column("cxGrid1TV1code", s("코드"), 0, 60));
    GridColumn name = detail::column("cxGrid1TV1name", s("장부명"), 0, 140);
    name.footer = name.group = kCount;
    c.push_back(name);
    c.push_back(amount("cxGrid1TV1lastbalance", s("금액"), 1));
    c.push_back(amount("cxGrid1TV1si", s("입금"), 2));
    c.push_back(amount("cxGrid1TV1jc", s("출금"), 2));
    c.push_back(amount("cxGrid1TV1presentbalance", s("금액"), 3));
    c.push_back(detail::hiddenColumn("cxGrid1TV1no", QStringLiteral("no"), true));
    d.groupLinked = detail::names({"cxGrid1TV1type", "cxGrid1TV1code", "cxGrid1TV1name"});
    d.signStyled = detail::names({"cxGrid1TV1lastbalance", "cxGrid1TV1si", "cxGrid1TV1jc", "cxGrid1TV1presentbalance"});
    for (const QString &f : d.signStyled)
        d.numbers[f] = NumberRule::Amount;
    d.cells.push_back({QStringLiteral("cxGrid1TV1type"), {QStringLiteral("bo_type")},
                       [](const db::RowSet &r, int row, const std::vector<int> &k) -> QVariant {
                           static const char *const names[6] = {"현금", "통장", "카드매출", "신용카드", "받을어음", "지급어음"};
                           // Spaces are trimmed first, and only a single digit from 1 to 6 gets a
                           // name: " 3 " gives the third one. An empty text, "0", "7" or "12"
                           // leaves the cell blank, as does a letter, whose digit value is -1.
                           const QString t = k[0] < 0 ? QString() : r.string(row, k[0]).trimmed();
                           const int i = t.size() == 1 ? t.at(0).digitValue() : 0;
                           return i >= 1 && i <= 6 ? s(names[i - 1]) : QString();
                       }});
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1code"), QStringLiteral("bo_code")));
    d.cells.push_back(cells::copy(QStringLiteral("cxGrid1TV1name"), QStringLiteral("bo_name")));
    d.cells.push_back({QStringLiteral("cxGrid1TV1lastbalance"), {QStringLiteral("=last")}, {}});
    d.cells.push_back(cells::number(QStringLiteral("cxGrid1TV1si"), QStringLiteral("now_in")));
    d.cells.push_back(cells::number(QStringLiteral("cxGrid1TV1jc"), QStringLiteral("now_out")));
    d.cells.push_back({QStringLiteral("cxGrid1TV1presentbalance"), {QStringLiteral("=present")}, {}});
    d.cells.push_back(cells::key(QStringLiteral("cxGrid1TV1no"), QStringLiteral("bo_no")));
    RowRule rule;
    // Two outputs per row, the end balance first because the filter looks at index 0. Row 3 writes
    // to indexes 6 and 7.
    rule.outputs = {QStringLiteral("present"), QStringLiteral("last")};
    rule.make = [](db::Database &, const db::RowSet &rows, std::vector<double> &out) {
        const int pr = rows.columnIndex("bo_prbalance"), li = rows.columnIndex("later_in"),
                  lo = rows.columnIndex("later_out"), ni = rows.columnIndex("now_in"), no = rows.columnIndex("now_out");
        for (int r = 0; r < rows.rowCount(); ++r) {
            ledgers::BookRange b;
            b.moneyIn = rows.real(r, ni);
            b.moneyOut = rows.real(r, no);
            // The period's money in and out must be set on b before this call, which completes
            // both balances from the stored balance and the later sums.
            ledgers::completeBookRange(b, rows.real(r, pr), rows.real(r, li), rows.real(r, lo));
            out[size_t(r) * 2] = b.atEnd;
            out[size_t(r) * 2 + 1] = b.beforeStart;
        }
    };
    // Judges the balance at the end of the period, not the stored present one; the two differ when
    // there are later movements.
    rule.keep = [self](const double *v) { return balanceKept(comboIndex(self), v[0]); };
    d.rowRule = rule;
    d.groupEmptyName = QStringLiteral("ac_GroupEmpty");
    d.subtotals = {{QStringLiteral("btn_type"), s("장부구분"), QString(),
                    {SubtotalAction{QStringLiteral("ac_GroupType"), s("소계 장부구분"), QStringLiteral("cxGrid1TV1type"), {}, {}}}}};
    d.reportTitle = [self](const QString &start, const QString &end) {
        return s("잔액 여부 : ") + comboText(self) + QLatin1Char('\r') + s("기간 : ") + start + QStringLiteral(" ~ ") + end;
    };
    return d;
}

} // namespace

TBooksBalance_f::TBooksBalance_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                 QWidget *parent)
    : TBooksBalance_f(dm, folder, nowdate, parent, std::make_shared<TReportFrame_f *>(nullptr))
{
}

// The slot is filled only after the base class is built. The filter and title hooks follow it to
// reach the combo box, so they depend on this assignment.
TBooksBalance_f::TBooksBalance_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                 QWidget *parent, std::shared_ptr<TReportFrame_f *> self)
    : TReportFrame_f(bookBalanceDescription(self), dm, folder, nowdate, parent)
{
    *self = this;
    setObjectName(QStringLiteral("TBooksBalance_f"));
    cmb_jango = criteria.at(QStringLiteral("cmb_jango"));
}

RowRead TBooksBalance_f::readRows()
{
    // Two values of the setting choose an order, by code or by name. Any other value adds no order
    // by clause.
    const QString order = dm_.setting(QStringLiteral("ki_orderby"));
    const QString by = order == s("코드순") ? QStringLiteral(" order by b.bo_code")
                     : order == s("제품순") ? QStringLiteral(" order by b.bo_name")
                                             : QString();
    // The statement and its parameters are worked out now and kept in the closure, so a later
    // change of the dates or the setting does not affect a read already handed over.
    return [sql = bookBalanceSql(by), p = ledgers::rangeParams(startdate->date(), enddate->date())](db::Database &db) {
        return db::readRows(db, sql, p);
    };
}

} // namespace kovantu::reports
