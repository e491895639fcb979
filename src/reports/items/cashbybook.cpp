/*
 * Builds two cash reports on the report frame: the receipts and payments of one account title, and
 * those of one employee, both split by cash book. Each window is mostly a ReportDescription whose
 * cell rules turn a sugum row into a grid row. The title report gets its books from a join in its
 * query. The employee report reads customers, books and cash rows separately, and its cells look
 * the names up by key in a Names object shared between the read and the description. That object
 * has to be stored before the cells are made from the new rows.
 */
#include "reports/items/cashbybook.h"

#include "books/bookrecord.h"
#include "reports/details/detailparts.h"
#include "reports/details/goodsdetail.h"
#include "platform/text/datetext.h"

#include <QDateEdit>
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

// The left join keeps cash rows that have no book, with the book columns NULL. There is no filter
// on the kind letter, so a row of a kind that cashColumnOf does not know is still listed, with 0
// in all four money columns. Both ends of the period are included.
QString titleCashSql()
{
    return QStringLiteral("select s.su_no, s.su_date, s.su_gbcode_first, s.su_cunick, s.su_jukyo, s.su_won, b.bo_type,"
                          " b.bo_no, b.bo_code, b.bo_name from sugum s left join books b on b.bo_no = s.su_bo_no"
                          " where s.su_gmcode = :ac_no and s.su_date between :startdate and :enddate");
}

// Only kinds E and F are read, which is why this report has an in and an out column but no
// discount columns. The book is fetched as a bare key and named later through cashBooksSql.
QString employeeCashSql()
{
    return QStringLiteral("select su_no, su_date, su_gbcode_first, su_cu_no, su_cucode, su_cunick, su_won, su_bo_no"
                          " from sugum where su_da_no = :da_no and su_date between :startdate and :enddate"
                          " and su_gbcode_first in ('E', 'F')");
}

// bo_no has to stay the first column: readRows of the employee window builds its key index from
// column 0.
QString cashBooksSql()
{
    return QStringLiteral("select bo_no, bo_type, bo_code, bo_name from books");
}

// Reads the two name tables and then the employee's cash rows, all on the connection it is given.
// An error in any of the three leaves by exception, so a caller never gets a partly filled result.
EmployeeCashRead readEmployeeCash(db::Database &db, qint64 employee, const QString &startdate, const QString &enddate)
{
    // Declared before the first read and alive until the return, so that all three reads run
    // within its scope.
    const db::ReadSnapshot snapshot(db);
    EmployeeCashRead r;
    r.customers = db::readRows(db, customerExtensionSql());
    r.books = db::readRows(db, cashBooksSql());
    r.rows = db::readRows(db, employeeCashSql(),
                          {{QStringLiteral("da_no"), employee},
                           {QStringLiteral("startdate"), startdate},
                           {QStringLiteral("enddate"), enddate}});
    return r;
}

// Decides which one money column a row's amount belongs to. The letter must match exactly: an
// empty text, or a letter with a blank behind it, gives None and the amount shows in no column.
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

// A column index of -1 means the read has no such column; it gives an empty text here instead of
// an access outside the row set.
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

// Blanks around the stored type are cut off first, because the caption is looked up by the bare
// type.
QString typeName(const db::RowSet &rows, int row, int typeColumn)
{
    return app::bookTypeCaption(textAt(rows, row, typeColumn).trimmed().toString());
}

// Every money column reads the same su_won and keeps it only when the row's kind maps to its own
// column. A row of kind "F" with 5000 gives 5000 in the rule made for Out and 0 in the one made
// for In, so the sums of the columns never count a row twice.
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
    // The order is fixed by the code below: position 0 is the kind, 1 the type, 2 the code, 3 the
    // name and 4 the key. A source added in between would shift the numbers given to cell().
    const QStringList sources{QStringLiteral("su_gbcode_first"), QStringLiteral("bo_type"), QStringLiteral("bo_code"),
                              QStringLiteral("bo_name"), QStringLiteral("bo_no")};
    // Appends one rule whose `source` is a position in `sources`. The inner lambda copies `source`
    // and `discounts`, since the rule is called long after this function has returned.
    const auto cell = [&](const char *field, int source) {
        r.push_back({QString::fromLatin1(field), sources,
                     [source, discounts](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                         const bool none = discounts && bookless(rows, row, k[0]);
                         // The key is returned as an integer, with 0 for no book, because the
                         // ZeroNo rule tests this hidden cell for 0.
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

// Adds the three visible book columns; the key column is added by each description as a hidden
// one. The name column carries the row count in the footer.
void addBookColumns(std::vector<GridColumn> &c, int band)
{
    c.push_back(detail::column("cxGrid1TV1botype", s("장부구분"), band, 70));
    c.push_back(detail::column("cxGrid1TV1bocode", s("코드"), band, 60));
    GridColumn name = detail::column("cxGrid1TV1boname", s("장부명"), band, 120);
    name.footer = kCount;
    c.push_back(name);
}

// A summed number column. The sum is set both for the footer and for the group rows, so subtotals
// and the grand total appear together.
GridColumn money(const char *field, const char *caption, int band)
{
    GridColumn c = detail::column(field, s(caption), band, 90, ColumnKind::Number);
    c.footer = c.group = kSum;
    return c;
}

// One action makes the frame show a plain button without a pop-up, so the popup name stays empty.
// The grid's menu then holds the action itself, hence the prefix in its caption: "장부" becomes "소계
// 장부".
SubtotalMenu subtotal(const char *button, const char *caption, const char *action, const char *field)
{
    return {QString::fromLatin1(button), s(caption), QString(),
            {SubtotalAction{QString::fromLatin1(action), s("소계 ") + s(caption), QString::fromLatin1(field), {}, {}}}};
}

// Describes the title report. Fields in `columns`, `cells`, `numbers`, `groupLinked` and `zeroNo`
// are tied together only by their names, so renaming a column means changing it in each of them.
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

    // These values are used as indexes into d.bands, so the order here and the order of the bands
    // below must change together.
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
    // Hidden columns still do work: the books text is what the grid groups by, bono drives the
    // ZeroNo look, and "cxGrid1TV1no" is the frame's default row key.
    c.push_back(detail::hiddenColumn("cxGrid1TV1books", s("장부"), false));
    c.push_back(detail::hiddenColumn("cxGrid1TV1bono", QString(), true));
    c.push_back(detail::hiddenColumn("cxGrid1TV1no", QStringLiteral("no"), true));
    for (const char *f : {"cxGrid1TV1in", "cxGrid1TV1out", "cxGrid1TV1sh", "cxGrid1TV1jh"})
        d.numbers[QString::fromLatin1(f)] = NumberRule::Amount;
    d.groupLinked = detail::names({"cxGrid1TV1year", "cxGrid1TV1month", "cxGrid1TV1day", "cxGrid1TV1week",
                                   "cxGrid1TV1weeknum", "cxGrid1TV1DATE", "cxGrid1TV1botype", "cxGrid1TV1bocode",
                                   "cxGrid1TV1boname", "cxGrid1TV1jukyo", "cxGrid1TV1yearmonth", "cxGrid1TV1books"});
    // A row whose hidden book key is 0, as on discount rows, shows its book code and name in the
    // ZeroNo style.
    d.zeroNo = {{QStringLiteral("cxGrid1TV1bono"), detail::names({"cxGrid1TV1bocode", "cxGrid1TV1boname"})}};

    std::vector<CellRule> &r = d.cells;
    r = cells::dateSplit(QStringLiteral("su_date"));
    // With true, kinds G and H give empty book texts and key 0 even if the join found a book.
    addBookCells(r, true);
    // The memo and the customer's short name are put together with no blank between them: "입금" and
    // "가나상사" read "입금가나상사".
    r.push_back({QStringLiteral("cxGrid1TV1jukyo"), {QStringLiteral("su_jukyo"), QStringLiteral("su_cunick")},
                 [](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                     return textAt(rows, row, k[0]).toString() + textAt(rows, row, k[1]).toString();
                 }});
    r.push_back(amount(QStringLiteral("cxGrid1TV1in"), CashColumn::In));
    r.push_back(amount(QStringLiteral("cxGrid1TV1out"), CashColumn::Out));
    r.push_back(amount(QStringLiteral("cxGrid1TV1sh"), CashColumn::CollectDiscount));
    r.push_back(amount(QStringLiteral("cxGrid1TV1jh"), CashColumn::PayDiscount));
    // The group text is type, code and name with single blanks between. Rows group together when
    // this text is equal, so discount rows with empty code and name give the same two blanks and
    // form one group.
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
    // Has to be the same field as the one the "장부" subtotal action groups by, so that the window
    // opens in the state that button produces.
    d.openGrouping = {QStringLiteral("cxGrid1TV1books")};
    d.groupEmptyShown = false; // neither window offers "소계 없음"
    return d;
}

using Names = TReportEmployee6_f::Names;
using SharedNames = TReportEmployee6_f::SharedNames;

// A cell of the row's customer or book in the last read's names, by the row's key in `keyColumn`;
// `make` is given the names and the name's row, -1 when the key is in neither.
CellRule byName(const QString &field, const char *keyColumn, const std::shared_ptr<SharedNames> &shared,
                std::function<QVariant(const Names &, int)> make, bool book)
{
    // The rule holds its own reference to the shared names, so they stay alive as long as the
    // description does, and each call sees the names stored last.
    return {field, {QString::fromLatin1(keyColumn)},
            [shared, make = std::move(make), book](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                // Stands in until the first read has stored its names; its maps are empty, so
                // every key comes out as not found.
                static const Names none;
                // Loaded once per cell and held in a local: if a new read stores other names
                // meanwhile, this set stays alive until `make` has returned, and the map and the
                // tables used are from the same read.
                const std::shared_ptr<const Names> n = shared->names.load();
                const Names &names = n ? *n : none;
                const std::unordered_map<qint64, int> &rowOf = book ? names.bookRow : names.customerRow;
                // A missing key column is treated like an unknown key, so `make` gets -1 in both
                // cases and has to handle it.
                const auto at = k[0] < 0 ? rowOf.end() : rowOf.find(rows.integer(row, k[0]));
                return make(names, at == rowOf.end() ? -1 : at->second);
            }};
}

// Covers both gaps, a book that was not found and a column the read does not have, so the callers
// below need no checks of their own.
QStringView bookText(const Names &n, int row, int column)
{
    return row < 0 || column < 0 ? QStringView() : n.books.text(row, column);
}

// Describes the employee report. The rules made here keep `names`, which must therefore be the
// same object the window's readRows stores into. The window's read runs employeeCashSql itself,
// the same text as d.query.
ReportDescription employeeDescription(const std::shared_ptr<SharedNames> &names)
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

    // Indexes into d.bands, in the same order as the list below.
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
    // Shortens byName for book cells: the key is taken from su_bo_no and looked up among the
    // books. Capturing by reference is enough here, as the helper is used only within this
    // function and byName keeps its own copy of the pointer.
    const auto book = [&](const char *field, std::function<QVariant(const Names &, int)> make) {
        r.push_back(byName(QString::fromLatin1(field), "su_bo_no", names, std::move(make), true));
    };
    book("cxGrid1TV1botype", [](const Names &n, int b) -> QVariant {
        return app::bookTypeCaption(bookText(n, b, n.bookType).trimmed().toString());
    });
    book("cxGrid1TV1bocode", [](const Names &n, int b) -> QVariant { return bookText(n, b, n.bookCode).toString(); });
    book("cxGrid1TV1boname", [](const Names &n, int b) -> QVariant { return bookText(n, b, n.bookName).toString(); });
    // Passes the key on only when the book is in the names read. A row with su_bo_no 12 and no
    // book 12 gets 0, so its code and name cells, which are empty, take the ZeroNo look.
    r.push_back({QStringLiteral("cxGrid1TV1bono"), {QStringLiteral("su_bo_no")},
                 [names](const db::RowSet &rows, int row, const std::vector<int> &k) -> QVariant {
                     const std::shared_ptr<const Names> n = names->names.load();
                     if (!n || k[0] < 0)
                         return qint64(0);
                     const qint64 key = rows.integer(row, k[0]);
                     return n->bookRow.count(key) ? key : qint64(0);
                 }});
    r.push_back(cells::copy(QStringLiteral("cxGrid1TV1CUCODE"), QStringLiteral("su_cucode")));
    r.push_back(cells::copy(QStringLiteral("cxGrid1TV1CUNICK"), QStringLiteral("su_cunick")));
    // Only the field names of these rules are used here; the values come from the customers table
    // instead of the cash row. Position i must match n->extension[i], which readRows fills by
    // walking the same list.
    const std::vector<CellRule> extension = detail::customerExtensionCells();
    for (size_t i = 0; i < extension.size(); ++i)
        r.push_back(byName(extension[i].field, "su_cu_no", names,
                           [i](const Names &n, int c) -> QVariant {
                               // Guards against a names object whose column list is shorter, such
                               // as the empty one used before the first read.
                               const int column = i < n.extension.size() ? n.extension[i] : -1;
                               return c < 0 || column < 0 ? QString() : n.customers.string(c, column);
                           },
                           false));
    r.push_back(amount(QStringLiteral("cxGrid1TV1in"), CashColumn::In));
    r.push_back(amount(QStringLiteral("cxGrid1TV1out"), CashColumn::Out));
    // Code and name only, without the type that the title report puts in front. Books that agree
    // in both would fall into one group.
    book("cxGrid1TV1books", [](const Names &n, int b) -> QVariant {
        return bookText(n, b, n.bookCode).toString() + QLatin1Char(' ') + bookText(n, b, n.bookName).toString();
    });
    r.push_back(cells::joined(QStringLiteral("cxGrid1TV1customer"), {QStringLiteral("su_cucode"), QStringLiteral("su_cunick")}));
    // Taken straight from the cash row, with no check that the customer still exists, unlike the
    // book key above.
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
    // The frame's handler runs first, because it may place the focus itself and the button has to
    // get it last. The flag limits this to the first showing, so a window shown again keeps its
    // focus.
    TReportFrame_f::showEvent(event);
    // No first control is named: the focus starts on the first in tab order, "출력".
    if (!shown_) {
        shown_ = true;
        btn_prt->setFocus();
    }
}

// Creates the names object before anything else and hands it on, so that the description and the
// member names_ share one object.
TReportEmployee6_f::TReportEmployee6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent)
    : TReportEmployee6_f(dm, folder, nowdate, parent, std::make_shared<SharedNames>())
{
}

// The base class is built before the members, so the description has taken its copies of `names`
// by the time the pointer is moved into names_.
TReportEmployee6_f::TReportEmployee6_f(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QDate &nowdate,
                                       QWidget *parent, std::shared_ptr<SharedNames> names)
    : TReportFrame_f(employeeDescription(names), dm, folder, nowdate, parent), names_(std::move(names))
{
    setObjectName(QStringLiteral("TReportEmployee6_f"));
    // Editing the search text already makes the rows shown stale.
    connect(itemPane->edt_find, &QLineEdit::textEdited, this, [this] { cxGrid1TV1->model().clear(); });
}

// Replaces the frame's single query with the three reads. The widgets are read here, on the screen
// thread; the returned function runs off it and so captures plain values and the shared names,
// never `this`. With no focused card the employee key is 0.
RowRead TReportEmployee6_f::readRows()
{
    const ItemCard *card = focusedItem();
    return [employee = card ? card->key : 0, start = text::dateText(startdate->date()),
            end = text::dateText(enddate->date()), shared = names_](db::Database &db) {
        // If this throws, nothing has been stored yet, and the cells go on using the names of the
        // previous read.
        EmployeeCashRead read = readEmployeeCash(db, employee, start, end);
        // A new object is filled for each read instead of changing the stored one, which cells on
        // the screen thread may be using.
        auto n = std::make_shared<Names>();
        n->customers = std::move(read.customers);
        n->books = std::move(read.books);
        n->customerRow.reserve(size_t(n->customers.rowCount()));
        // Column 0 must be the customer key. emplace keeps the first row when a key occurs twice.
        for (int r = 0; r < n->customers.rowCount(); ++r)
            n->customerRow.emplace(n->customers.integer(r, 0), r);
        for (int r = 0; r < n->books.rowCount(); ++r)
            n->bookRow.emplace(n->books.integer(r, 0), r);
        // Notes where each extension column sits in the customers read, in the order of the rules;
        // a column that is not found has to come out negative for the cell to stay empty.
        for (const CellRule &e : detail::customerExtensionCells())
            n->extension.push_back(n->customers.columnIndex(e.sources.front()));
        n->bookType = n->books.columnIndex("bo_type");
        n->bookCode = n->books.columnIndex("bo_code");
        n->bookName = n->books.columnIndex("bo_name");
        // Stored only when complete and before the rows are handed back, since the cells made from
        // those rows look their names up here. After the move `n` is empty and must not be used.
        shared->names.store(std::move(n));
        // A member of a local object is not moved implicitly on return, so std::move is needed to
        // avoid copying the whole row set.
        return std::move(read.rows);
    };
}

} // namespace kovantu::reports
