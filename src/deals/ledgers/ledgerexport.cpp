/*
 * Writes a ledger, by customer or by period, onto one worksheet in a detail, line or summary
 * layout. A writeLedgerExport overload lists the deals, readDealDetails fetches their rows from
 * the database, and a layout function combines the two; the summary layouts work from deal headers
 * and run no query. The kind code of a deal, sorted by classOf, decides which table its details
 * come from and which amount column it fills. Layout functions return the sheet rows used below
 * the header row, and call the step callback, if set, once per source record.
 */
#include "deals/ledgers/ledgerexport.h"

#include "deals/entry/dealstate.h"
#include "platform/db/rowreader.h"
#include "platform/grid/gridmodel.h"
#include "platform/xlsx/workbook.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace kovantu::ledgers {

namespace {

// Goods details are read from maechul; Money and Discount details both come from sugum. None means
// no details and no amount columns.
enum class KindClass { None, Goods, Money, Discount };

// Takes a code of exactly one character: "A" to "D" give Goods, "E" and "F" Money, "G" and "H"
// Discount. An empty text, a lowercase letter or a longer code such as "AB" gives None.
KindClass classOf(QStringView kind)
{
    if (kind.size() != 1)
        return KindClass::None;
    const char16_t k = kind.at(0).unicode();
    if (k >= u'A' && k <= u'D')
        return KindClass::Goods;
    if (k == u'E' || k == u'F')
        return KindClass::Money;
    if (k == u'G' || k == u'H')
        return KindClass::Discount;
    return KindClass::None;
}

// The cells of one sheet by Excel's own numbering: rows from 1, columns from 0 for A.
class Sheet {
public:
    // Keeps a reference, so the workbook must outlive the sheet object.
    explicit Sheet(xlsx::WorkbookWriter &book) : book_(book) {}

    // A text cell; the empty text too is a cell (of text format, holding nothing).
    void text(int row, int column, const QString &value)
    {
        // Built once on the first call and shared by the blank cells of every sheet.
        static const xlsx::CellFormat emptyText = [] {
            xlsx::CellFormat f;
            f.text = true;
            return f;
        }();
        // The writer counts rows from 0, hence row - 1: text(2, 0, ...) lands in A2. A null string
        // counts as empty here too.
        if (value.isEmpty())
            book_.writeBlank(row - 1, column, emptyText);
        else
            book_.writeText(row - 1, column, value);
    }
    void number(int row, int column, double value) { book_.writeNumber(row - 1, column, value); }
    void headers(int row, std::initializer_list<const char *> captions)
    {
        // Captions fill the row from column A rightwards in list order, so a caption's place in
        // the list must match the column number the layout function writes to.
        int column = 0;
        for (const char *c : captions)
            text(row, column++, QString::fromUtf8(c));
    }

private:
    xlsx::WorkbookWriter &book_;
};

QString periodLine(const QString &start, const QString &end)
{
    return QStringLiteral("조회일 : ") + start + QStringLiteral(" 부터 ") + end;
}

void customerTitle(Sheet &sheet, const CustomerExportSource &s)
{
    // Fills rows 2 to 4, which is why the layouts by customer put their headers on row 5 and data
    // from row 6.
    sheet.text(2, 0, QStringLiteral("거래장"));
    sheet.text(3, 0, periodLine(s.start, s.end));
    sheet.text(4, 0, QStringLiteral("거래처 : ") + s.code + QLatin1Char(' ') + s.nick);
}

void periodTitle(Sheet &sheet, const PeriodExportSource &s, const QString &title)
{
    // One title row fewer than by customer: headers go on row 4 and data starts on row 5.
    sheet.text(2, 0, title);
    sheet.text(3, 0, periodLine(s.start, s.end));
}

// The detail columns of a goods line, money row or discount row, from the group code's column
// on (C in the ledger by customer, G by period): code, group, code, name, spec, unit, quantity,
// price, amount, VAT, total.
void writeDetail(Sheet &sheet, int row, int first, const DealDetailRow &d)
{
    // Cells that a money or discount row has no value for are left unwritten, not written as
    // blanks. The enclosing layout supplies the date, kind and any amounts outside these eleven
    // columns.
    switch (d.type) {
    case DealDetailRow::Goods:
        sheet.text(row, first, d.groupCode);
        sheet.text(row, first + 1, d.groupName);
        sheet.text(row, first + 2, d.code);
        sheet.text(row, first + 3, d.name);
        sheet.text(row, first + 4, d.spec);
        sheet.text(row, first + 5, d.unit);
        sheet.number(row, first + 6, d.quantity);
        sheet.number(row, first + 7, d.price);
        sheet.number(row, first + 8, d.amount);
        sheet.number(row, first + 9, d.vat);
        break;
    case DealDetailRow::Money:
        // The money book's code and name share the columns of the product code and name.
        sheet.text(row, first + 2, d.code);
        sheet.text(row, first + 3, d.name);
        break;
    case DealDetailRow::Discount:
        // A discount row of an unknown kind has no name, and no name cell.
        if (!d.name.isEmpty())
            sheet.text(row, first + 3, d.name);
        break;
    }
    // Each type has a total. It lands in column M by customer (2 + 10 = 12) and in column Q by
    // period (6 + 10 = 16).
    sheet.number(row, first + 10, d.total);
}

// A lasting empty list, so that DealDetails::of and the layouts can hand out a reference when a
// deal has no rows, without copying or pointing at a temporary.
const std::vector<DealDetailRow> kNoRows;

// Both ends belong to the period. The comparison is of text, so it follows the calendar only while
// all three strings share one fixed-width, year-first form.
bool inPeriod(QStringView date, const QString &start, const QString &end)
{
    return !(date < QStringView(start)) && !(QStringView(end) < date);
}

// ---- the ledger by customer

int customerDetail(Sheet &sheet, const CustomerExportSource &s, const DealDetails &details, const ExportStep &step)
{
    // Each deal is a block: date and kind stand on its first row only, and the detail rows run
    // down from that same row.
    customerTitle(sheet, s);
    sheet.headers(5, {"거래일자", "구분", "코드", "분류명", "코드", "품명", "규격", "단위", "수량", "단가", "금액", "세액",
                      "합계", "거래액", "결제액", "잔액", "메모"});
    // Headers and balances are parallel: index at names the same deal in both.
    const db::RowSet &h = *s.ledger->headers;
    int row = 6;
    for (int at = 0; at < s.ledger->size(); ++at) {
        if (inPeriod(h.text(at, kLedgerDate), s.start, s.end)) {
            const QString kind = kindText(h.text(at, kLedgerKind));
            sheet.text(row, 0, h.string(at, kLedgerDate));
            sheet.text(row, 1, kindLabel(kind));
            const KindClass cls = classOf(kind);
            // Both branches are lvalues of the same const type, so the reference binds to the
            // existing list and nothing is copied.
            const std::vector<DealDetailRow> &rows = cls == KindClass::None ? kNoRows : details.of(int(h.integer(at, kLedgerNo)));
            for (size_t i = 0; i < rows.size(); ++i) {
                writeDetail(sheet, row, 2, rows[i]);
                // Deal total, balance and memo belong to the whole deal, so they are written once,
                // beside its first detail row. A deal without detail rows shows its date and kind
                // alone.
                if (i == 0) {
                    const double total = h.real(at, kLedgerSalesum);
                    // Goods put the total in column N, money and discounts in column O; the other
                    // column gets an empty text cell.
                    if (cls == KindClass::Goods) {
                        sheet.number(row, 13, total);
                        sheet.text(row, 14, QString());
                    } else {
                        sheet.text(row, 13, QString());
                        sheet.number(row, 14, total);
                    }
                    sheet.number(row, 15, (*s.ledger->balances)[size_t(at)]);
                    sheet.text(row, 16, h.string(at, kLedgerMemo));
                }
                // Moves down between detail rows only; the increment after the loop leaves the
                // last one. Three details starting on row 6 fill 6 to 8 and the next deal starts
                // on 9, while a deal with no details still takes one row.
                if (i + 1 < rows.size())
                    ++row;
            }
            ++row;
        }
        // Outside the period test on purpose of the count: exportSteps returns the size of the
        // whole ledger, so skipped deals must be stepped too.
        if (step)
            step();
    }
    return row - 6;
}

// One sheet row per detail row, with date and kind repeated on each and a balance that moves line
// by line. A deal without detail rows, or whose kind has sign 0, adds no row.
int customerLines(Sheet &sheet, const CustomerExportSource &s, const DealDetails &details, const ExportStep &step)
{
    customerTitle(sheet, s);
    sheet.headers(5, {"거래일자", "구분", "코드", "분류명", "코드", "품명", "규격", "단위", "수량", "단가", "금액", "세액",
                      "합계", "잔액"});
    const db::RowSet &h = *s.ledger->headers;
    int row = 6;
    for (int at = 0; at < s.ledger->size(); ++at) {
        const QString kind = kindText(h.text(at, kLedgerKind));
        const int sign = kindSign(kind);
        // The balance before the deal; each deal starts again from the ledger's own balance.
        double running = sign == 0 ? 0 : (*s.ledger->balances)[size_t(at)] - sign * h.real(at, kLedgerSalesum);
        // Say the ledger shows 1500 after a deal of 500 with sign 1: running starts at 1000, and
        // lines of 300 and 200 then print 1300 and 1500.
        if (sign != 0 && inPeriod(h.text(at, kLedgerDate), s.start, s.end)) {
            const QString date = h.string(at, kLedgerDate);
            const QString label = kindLabel(kind);
            for (const DealDetailRow &d : details.of(int(h.integer(at, kLedgerNo)))) {
                sheet.text(row, 0, date);
                sheet.text(row, 1, label);
                writeDetail(sheet, row, 2, d);
                running += sign * d.total;
                sheet.number(row, 13, running);
                ++row;
            }
        }
        if (step)
            step();
    }
    return row - 6;
}

// One row per deal in the period, taken from the ledger headers, so no details are passed in.
int customerSummary(Sheet &sheet, const CustomerExportSource &s, const ExportStep &step)
{
    customerTitle(sheet, s);
    sheet.headers(5, {"거래일자", "구분", "적요", "거래액", "결제액", "잔액", "메모"});
    const db::RowSet &h = *s.ledger->headers;
    int row = 6;
    for (int at = 0; at < s.ledger->size(); ++at) {
        if (inPeriod(h.text(at, kLedgerDate), s.start, s.end)) {
            const QString kind = kindText(h.text(at, kLedgerKind));
            sheet.text(row, 0, h.string(at, kLedgerDate));
            sheet.text(row, 1, kindLabel(kind));
            sheet.text(row, 2, h.string(at, kLedgerDetail));
            const KindClass cls = classOf(kind);
            // Goods fill column D and blank E; money and discounts do the reverse. A deal of class
            // None leaves both cells unwritten but still gets its balance and memo.
            if (cls == KindClass::Goods) {
                sheet.number(row, 3, h.real(at, kLedgerSalesum));
                sheet.text(row, 4, QString());
            } else if (cls != KindClass::None) {
                sheet.text(row, 3, QString());
                sheet.number(row, 4, h.real(at, kLedgerSalesum));
            }
            sheet.number(row, 5, (*s.ledger->balances)[size_t(at)]);
            sheet.text(row, 6, h.string(at, kLedgerMemo));
            ++row;
        }
        if (step)
            step();
    }
    return row - 6;
}

// ---- the ledger by period

void dealColumns(Sheet &sheet, int row, const PeriodDealRecord &r)
{
    // Columns A to F, common to the three layouts by period; the layouts with details continue
    // from G, the summary from its own columns.
    sheet.text(row, 0, r.date);
    sheet.text(row, 1, r.gubun);
    sheet.text(row, 2, r.cucode);
    sheet.text(row, 3, r.cunick);
    sheet.text(row, 4, r.dacode);
    sheet.text(row, 5, r.daname);
}

// Same block shape as the detail by customer, with the six deal columns on the first row only. The
// records are taken as given, with no period test here.
int periodDetail(Sheet &sheet, const PeriodExportSource &s, const DealDetails &details, const ExportStep &step)
{
    periodTitle(sheet, s, QStringLiteral("기간별 거래장"));
    sheet.headers(4, {"거래일자", "구분", "코드", "거래처명", "코드", "사원명", "코드", "분류명", "코드", "품명", "규격",
                      "단위", "수량", "단가", "금액", "세액", "합계", "거래액", "결제액", "메모"});
    int row = 5;
    for (const PeriodDealRecord &r : s.records) {
        dealColumns(sheet, row, r);
        // A record of class None skips the lookup and takes a single row with its deal columns.
        const std::vector<DealDetailRow> &rows = classOf(r.kind) == KindClass::None ? kNoRows : details.of(r.no);
        for (size_t i = 0; i < rows.size(); ++i) {
            writeDetail(sheet, row, 6, rows[i]);
            if (i == 0) {
                // Both amounts are written as numbers, unlike the layout by customer, which blanks
                // the one that does not apply. periodDealRecords sets just the amount that suits
                // the kind.
                sheet.number(row, 17, r.dealAmount);
                sheet.number(row, 18, r.paymentAmount);
                sheet.text(row, 19, r.memo);
            }
            // Same row arithmetic as in customerDetail: the last detail row is left by the
            // increment after the loop, so a deal takes at least one row.
            if (i + 1 < rows.size())
                ++row;
        }
        ++row;
        if (step)
            step();
    }
    return row - 5;
}

// One sheet row per detail row, each repeating the deal columns and the memo, so every row can be
// sorted or filtered by itself. A deal without detail rows does not appear, though its step is
// still counted.
int periodLines(Sheet &sheet, const PeriodExportSource &s, const DealDetails &details, const ExportStep &step)
{
    periodTitle(sheet, s, QStringLiteral("기간별 거래장"));
    sheet.headers(4, {"거래일자", "구분", "코드", "거래처명", "코드", "사원명", "코드", "분류명", "코드", "품명", "규격",
                      "단위", "수량", "단가", "금액", "세액", "합계", "메모"});
    int row = 5;
    for (const PeriodDealRecord &r : s.records) {
        if (classOf(r.kind) != KindClass::None)
            for (const DealDetailRow &d : details.of(r.no)) {
                // Every date and every code a text cell, the money book's and the discount
                // rows' date alike.
                dealColumns(sheet, row, r);
                writeDetail(sheet, row, 6, d);
                sheet.text(row, 17, r.memo);
                ++row;
            }
        if (step)
            step();
    }
    return row - 5;
}

int periodSummary(Sheet &sheet, const PeriodExportSource &s, const ExportStep &step)
{
    // The block A1:J(N + 4); its title is the ledger by customer's.
    periodTitle(sheet, s, QStringLiteral("거래장"));
    sheet.headers(4, {"거래일자", "구분", "코드", "거래처명", "코드", "사원명", "적요", "거래액", "결제액", "메모"});
    int row = 5;
    // Each record gives one row, so the returned count equals the number of records.
    for (const PeriodDealRecord &r : s.records) {
        dealColumns(sheet, row, r);
        sheet.text(row, 6, r.jukyo);
        sheet.number(row, 7, r.dealAmount);
        sheet.number(row, 8, r.paymentAmount);
        sheet.text(row, 9, r.memo);
        ++row;
        if (step)
            step();
    }
    return row - 5;
}

} // namespace

// Builds the name from the ledger and the layout, without a file extension.
QString exportFileName(LedgerKind ledger, LedgerExportKind kind)
{
    const QString prefix = ledger == LedgerKind::Customer ? QStringLiteral("거래처별 거래장 ") : QStringLiteral("기간별 거래장 ");
    switch (kind) {
    case LedgerExportKind::Screen: return prefix + QStringLiteral("화면");
    case LedgerExportKind::Detail: return prefix + QStringLiteral("상세");
    case LedgerExportKind::Lines: return prefix + QStringLiteral("거래");
    case LedgerExportKind::Summary: return prefix + QStringLiteral("적요");
    }
    // For a kind none of the cases names: the prefix alone, with its trailing space.
    return prefix;
}

// The first sentence is shared; the advice after the line break mentions choosing another customer
// only for the ledger by customer.
QString exportNoDataText(LedgerKind ledger)
{
    return QStringLiteral("엑셀로 내보내기 가능한 데이터가 없습니다.\r")
           + (ledger == LedgerKind::Customer
                  ? QStringLiteral("거래처나 거래기간을 새로 설정하여 조회한 다음 엑셀로 내보내기하세요.")
                  : QStringLiteral("거래기간을 새로 설정하여 조회한 다음 엑셀로 내보내기하세요."));
}

// An unknown deal number gives the shared empty list, so callers can loop without a check. Any
// other reference points into this object and must not outlive it.
const std::vector<DealDetailRow> &DealDetails::of(int header) const
{
    const auto it = byHeader_.find(header);
    return it == byHeader_.end() ? kNoRows : it->second;
}

// Loads the details of all the deals with at most two queries, one for goods and one for money and
// discounts, instead of one per deal. Each query spans the dates of its deals, so it can also
// return rows of deals not asked for; the wanted map drops those.
DealDetails readDealDetails(db::Database &db, const std::vector<DealRef> &deals, int customer)
{
    DealDetails out;
    // Deal number to class. A number that occurs twice keeps the class it was first given.
    std::unordered_map<int, KindClass> wanted;
    wanted.reserve(deals.size());
    out.byHeader_.reserve(deals.size());
    // The earliest and latest date taken so far; a null first means no deal of that group was
    // seen. The bounds grow in any order of input, so deals need not be sorted by date.
    struct Range {
        QString first, last;
        void take(const QString &date)
        {
            if (first.isNull() || date < first)
                first = date;
            if (last.isNull() || last < date)
                last = date;
        }
        bool empty() const { return first.isNull(); }
    } goods, cash;
    // Money and discount deals share the cash range because one query serves both. Deals of class
    // None widen neither range.
    for (const DealRef &d : deals) {
        const KindClass cls = classOf(d.kind);
        if (cls == KindClass::None)
            continue;
        wanted.emplace(d.no, cls);
        (cls == KindClass::Goods ? goods : cash).take(d.date);
    }

    // Both queries differ only in their columns and joins; the date range, inclusive at both ends,
    // and the customer condition are added here. A customer of 0 or less leaves the rows of all
    // customers in.
    const auto read = [&](const QString &select, const QString &join, const Range &range) {
        QString sql = select + QStringLiteral(" from maechul_sum s ") + join
                      + QStringLiteral(" where s.cs_date between :first and :last");
        db::Params params{{QStringLiteral(":first"), range.first}, {QStringLiteral(":last"), range.last}};
        if (customer > 0) {
            sql += QStringLiteral(" and s.cs_cu_no = :cu");
            params.emplace_back(QStringLiteral(":cu"), customer);
        }
        return db::readRows(db, sql, params);
    };
    // A deal's rows mostly come one after another: its list is looked up once for them.
    int lastHeader = 0;
    // No call passes None, so the first row read always goes through the lookup, even if its
    // header is 0.
    KindClass lastClass = KindClass::None;
    std::vector<DealDetailRow> *lastRows = nullptr;
    // Returns the list to append to, or null when the deal was not asked for or belongs to the
    // other query. The saved pointer is replaced whenever the header changes, so it is not used
    // after a later insertion into the map.
    const auto rowsOf = [&](int header, KindClass cls) -> std::vector<DealDetailRow> * {
        if (lastClass != cls || lastHeader != header) {
            const auto it = wanted.find(header);
            lastHeader = header;
            lastClass = cls;
            // Money here stands for both cash classes, so the test compares only goods against not
            // goods. A sugum row of a discount deal passes; a sugum row of a goods deal yields
            // null and is skipped.
            lastRows = it == wanted.end() || (it->second == KindClass::Goods) != (cls == KindClass::Goods)
                ? nullptr : &out.byHeader_[header];
        }
        return lastRows;
    };

    if (!goods.empty()) {
        // These positions must follow the order of the select list below; a column added in one
        // place must be added in the other.
        enum { Dno, No, Code, Name, Spec, Unit, Qty, Price, Amount, Vat, Total, GroupCode, GroupName };
        // The left joins keep a goods line whose product or product group no longer matches; inner
        // joins would drop it from the export.
        const db::RowSet r = read(
            QStringLiteral("select m.ch_dno, m.ch_no, m.ch_pr_code, m.ch_pr_pummyung, m.ch_pr_gukuk, m.ch_pr_danwi,"
                           " m.ch_salesu, m.ch_saledan, m.ch_salegum, m.ch_salevat, m.ch_salesum, pb.pb_code, pb.pb_name"),
            QStringLiteral("join maechul m on (m.ch_dno = s.cs_no)"
                           " left join product p on (m.ch_pr_no = p.pr_no)"
                           " left join pr_bunryu pb on (p.pr_pb_no = pb.pb_no)"),
            goods);
        for (int i = 0; i < r.rowCount(); ++i) {
            std::vector<DealDetailRow> *rows = rowsOf(int(r.integer(i, Dno)), KindClass::Goods);
            if (!rows)
                continue;
            DealDetailRow d;
            d.type = DealDetailRow::Goods;
            // Kept for the sort at the end, which puts each deal's rows in line order.
            d.line = int(r.integer(i, No));
            d.groupCode = r.string(i, GroupCode);
            d.groupName = r.string(i, GroupName);
            d.code = r.string(i, Code);
            d.name = r.string(i, Name);
            d.spec = r.string(i, Spec);
            d.unit = r.string(i, Unit);
            d.quantity = r.real(i, Qty);
            d.price = r.real(i, Price);
            d.amount = r.real(i, Amount);
            d.vat = r.real(i, Vat);
            d.total = r.real(i, Total);
            rows->push_back(std::move(d));
            ++out.rows_;
        }
    }
    if (!cash.empty()) {
        // Positions in the select list of the sugum query, in the same order.
        enum { Dno, No, BookCode, BookName, Won, DiscountCode };
        const db::RowSet r = read(
            QStringLiteral("select u.su_dno, u.su_no, u.su_bocode, u.su_boname, u.su_won, u.su_gbcode_last"),
            QStringLiteral("join sugum u on (u.su_dno = s.cs_no)"), cash);
        for (int i = 0; i < r.rowCount(); ++i) {
            const int header = int(r.integer(i, Dno));
            std::vector<DealDetailRow> *rows = rowsOf(header, KindClass::Money);
            if (!rows)
                continue;
            DealDetailRow d;
            d.line = int(r.integer(i, No));
            d.total = r.real(i, Won);
            // The lookup cannot fail: rowsOf returned a list, so the header is in wanted. The
            // deal's class, not the row itself, decides between money and discount.
            if (wanted.at(header) == KindClass::Money) {
                d.type = DealDetailRow::Money;
                d.code = r.string(i, BookCode);
                d.name = r.string(i, BookName);
            } else {
                d.type = DealDetailRow::Discount;
                d.name = app::discountKindWord(r.string(i, DiscountCode));
            }
            rows->push_back(std::move(d));
            ++out.rows_;
        }
    }
    // Neither query has an order by, so rows are put in line order here. Lists that arrived in
    // order are left alone; rows with equal line numbers have no fixed order after a sort.
    const auto byLine = [](const DealDetailRow &a, const DealDetailRow &b) { return a.line < b.line; };
    for (auto &[header, rows] : out.byHeader_)
        if (!std::is_sorted(rows.begin(), rows.end(), byLine))
            std::sort(rows.begin(), rows.end(), byLine);
    return out;
}

// Turns the grid's records into export records, in the order the model holds them. Columns are
// looked up by field name once, before the loop.
std::vector<PeriodDealRecord> periodDealRecords(const grid::GridModel &model)
{
    const auto col = [&model](const char *field) { return model.columnIndex(QLatin1String(field)); };
    const int no = col("no"), date = col("date"), gubun = col("gubun"), cucode = col("cucode"), nick = col("nick"),
              dacode = col("dacode"), daname = col("daname"), jukyo = col("jukyo"), ipchul = col("ipchul"),
              suji = col("suji"), halin = col("halin"), memo = col("memo"), kind = col("gbcodefirst");
    // A field the grid lacks has a negative index and reads as an empty text, or as 0 for an
    // amount, so the export does not depend on every column being present.
    const auto text = [&model](int row, int column) {
        return column < 0 ? QString() : model.value(row, column).toString();
    };
    const auto amount = [&model](int row, int column) {
        return column < 0 ? 0.0 : model.value(row, column).toDouble();
    };
    std::vector<PeriodDealRecord> out;
    out.reserve(size_t(model.recordCount()));
    for (int r = 0; r < model.recordCount(); ++r) {
        PeriodDealRecord d;
        d.no = no < 0 ? 0 : model.value(r, no).toInt();
        d.date = text(r, date);
        d.gubun = text(r, gubun);
        d.cucode = text(r, cucode);
        d.cunick = text(r, nick);
        d.dacode = text(r, dacode);
        d.daname = text(r, daname);
        d.jukyo = text(r, jukyo);
        d.memo = text(r, memo);
        d.kind = text(r, kind);
        // The kind picks the source column: ipchul feeds the deal amount, suji or halin the
        // payment amount. The amount not assigned keeps the record's initial value.
        switch (classOf(d.kind)) {
        case KindClass::Goods: d.dealAmount = amount(r, ipchul); break;
        case KindClass::Money: d.paymentAmount = amount(r, suji); break;
        case KindClass::Discount: d.paymentAmount = amount(r, halin); break;
        case KindClass::None: break;
        }
        out.push_back(std::move(d));
    }
    return out;
}

// Counts every deal of the ledger, those outside the period included, to agree with the layouts,
// which step for each. Without a ledger there are 0 steps.
int exportSteps(const CustomerExportSource &source)
{
    return source.ledger ? source.ledger->size() : 0;
}

int exportSteps(const PeriodExportSource &source)
{
    return int(source.records.size());
}

int writeLedgerExport(db::Database &db, xlsx::WorkbookWriter &book, LedgerExportKind kind,
                      const CustomerExportSource &source, const ExportStep &step)
{
    Sheet sheet(book);
    // No customer read yet: the title and the headers alone.
    static const CustomerLedger none = [] {
        CustomerLedger l;
        l.headers = std::make_shared<const db::RowSet>();
        l.balances = std::make_shared<const std::vector<double>>();
        return l;
    }();
    // A copy, so that the ledger pointer can be replaced without touching the caller's source.
    CustomerExportSource s = source;
    // The layouts read headers and balances without checking them, so a ledger lacking either is
    // swapped for the empty one. That one is static and outlives the call.
    if (!s.ledger || !s.ledger->headers || !s.ledger->balances)
        s.ledger = &none;
    if (kind == LedgerExportKind::Summary)
        return customerSummary(sheet, s, step);

    // The same period test as in the layouts, so the details read cover the deals they will print,
    // and the queries span no more dates than needed.
    std::vector<DealRef> deals;
    const db::RowSet &h = *s.ledger->headers;
    for (int at = 0; at < s.ledger->size(); ++at)
        if (inPeriod(h.text(at, kLedgerDate), s.start, s.end))
            deals.push_back({int(h.integer(at, kLedgerNo)), kindText(h.text(at, kLedgerKind)), h.string(at, kLedgerDate)});
    const DealDetails details = readDealDetails(db, deals, s.customer);
    // Any kind other than Summary and Lines is written in the detail layout.
    return kind == LedgerExportKind::Lines ? customerLines(sheet, s, details, step)
                                           : customerDetail(sheet, s, details, step);
}

// Works like the overload by customer, but the records already are the chosen deals: no period
// test is applied and no customer is passed to the queries.
int writeLedgerExport(db::Database &db, xlsx::WorkbookWriter &book, LedgerExportKind kind,
                      const PeriodExportSource &source, const ExportStep &step)
{
    Sheet sheet(book);
    if (kind == LedgerExportKind::Summary)
        return periodSummary(sheet, source, step);
    std::vector<DealRef> deals;
    deals.reserve(source.records.size());
    for (const PeriodDealRecord &r : source.records)
        deals.push_back({r.no, r.kind, r.date});
    const DealDetails details = readDealDetails(db, deals);
    return kind == LedgerExportKind::Lines ? periodLines(sheet, source, details, step)
                                           : periodDetail(sheet, source, details, step);
}

} // namespace kovantu::ledgers
