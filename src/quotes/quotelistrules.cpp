/*
 * Builds the SQL for two parallel sets of tables, estimates and orders, turns the rows into plain
 * structures and lays them out as a detail sheet. The list kind picks table names and column
 * prefixes in one place, and the read and delete functions splice those fixed names into their
 * statements while dates and keys travel as bound parameters. Header rows come back as a row set
 * in the column order of the field list; lines come back as structures grouped by document number.
 * The sheet writer does no reading: it joins the documents and the grouped lines it is handed by
 * that number.
 */
#include "quotes/quotelistrules.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/xlsx/workbook.h"

#include <QRegularExpression>

#include <algorithm>

namespace kovantu::quotes {
namespace {

// Names for one list kind. They point at string literals, so copies of the struct stay valid for
// the whole run.
struct Tables {
    const char *header, *key, *date, *lines, *linePrefix;
};

Tables tablesOf(QuoteList list)
{
    return list == QuoteList::Estimate ? Tables{"estimate", "es_no", "es_date", "es_detail", "ed_"}
                                       : Tables{"balju", "ba_no", "ba_date", "ba_detail", "bad_"};
}

// Pairs a list-neutral field name with the column of the chosen table. The order matters, because
// the header select lists its columns in this sequence. Estimates get 23 fields and orders 20,
// since the kind, expiry and condition columns are added for estimates only.
std::vector<HeaderField> makeFields(QuoteList list)
{
    const bool est = list == QuoteList::Estimate;
    const QString p = est ? QStringLiteral("es_") : QStringLiteral("ba_");
    std::vector<HeaderField> f{{QStringLiteral("state"), p + QStringLiteral("state")},
                               {QStringLiteral("date"), p + QStringLiteral("date")},
                               {QStringLiteral("delivery"), p + QStringLiteral("delivery")}};
    if (est)
        f.push_back({QStringLiteral("gubun"), QStringLiteral("es_kb_gubun")});
    for (const char *name : {"cucode", "susin", "reference", "tel", "fax", "gum", "dacode"})
        f.push_back({QLatin1String(name), p + QLatin1String(name)});
    // Not a plain prefix plus name, as in the loops around it: the column ends in "damdang", so it
    // is paired by hand. The same holds for the cu_no and da_no columns below.
    f.push_back({QStringLiteral("daname"), p + QStringLiteral("damdang")});
    for (const char *name : {"handphon", "mail", "msg1", "msg2", "msg3", "msg4"})
        f.push_back({QLatin1String(name), p + QLatin1String(name)});
    if (est) {
        f.push_back({QStringLiteral("enddate"), QStringLiteral("es_enddate")});
        f.push_back({QStringLiteral("condition"), QStringLiteral("es_condition")});
    }
    f.push_back({QStringLiteral("no"), p + QStringLiteral("no")});
    f.push_back({QStringLiteral("cuno"), p + QStringLiteral("cu_no")});
    f.push_back({QStringLiteral("dano"), p + QStringLiteral("da_no")});
    return f;
}

// Select without a where clause; callers append their own condition and order. The 16 columns are
// read back by position in appendLines, so adding or moving one here means changing the indexes
// there too.
QString lineSelect(QuoteList list)
{
    const Tables t = tablesOf(list);
    const QString p = QLatin1String(t.linePrefix);
    QStringList cols;
    for (const char *c : {"no", "dno", "pr_no", "state", "nab_date", "prcode", "pummyung", "gukuk", "danwi", "vat",
                          "message", "su", "dan", "salegum", "salevat", "salesum"})
        cols << p + QLatin1String(c);
    return QStringLiteral("select %1 from %2").arg(cols.join(QStringLiteral(", ")), QLatin1String(t.lines));
}

// Adds to the map without clearing it, which lets several result sets be gathered into one. Within
// a document the lines keep the order of the rows, so the sorting is left to the query.
void appendLines(const db::RowSet &rows, std::map<int, std::vector<StoredQuoteLine>> &into)
{
    for (int r = 0; r < rows.rowCount(); ++r) {
        StoredQuoteLine l;
        l.no = int(rows.integer(r, 0));
        l.dno = int(rows.integer(r, 1));
        l.prno = int(rows.integer(r, 2));
        l.state = rows.string(r, 3);
        l.nabdate = rows.string(r, 4);
        l.prcode = rows.string(r, 5);
        l.pummyung = rows.string(r, 6);
        l.gukuk = rows.string(r, 7);
        l.danwi = rows.string(r, 8);
        l.vat = rows.string(r, 9);
        l.message = rows.string(r, 10);
        l.su = rows.real(r, 11);
        l.dan = rows.real(r, 12);
        l.gum = rows.real(r, 13);
        l.salevat = rows.real(r, 14);
        l.sum = rows.real(r, 15);
        into[l.dno].push_back(std::move(l));
    }
}

} // namespace

// Each list is built once, on first use, and lives until the program ends, so callers may keep the
// reference.
const std::vector<HeaderField> &headerFields(QuoteList list)
{
    static const std::vector<HeaderField> estimate = makeFields(QuoteList::Estimate);
    static const std::vector<HeaderField> order = makeFields(QuoteList::Order);
    return list == QuoteList::Estimate ? estimate : order;
}

QString quoteHeadersSql(QuoteList list)
{
    const Tables t = tablesOf(list);
    QStringList cols;
    for (const HeaderField &f : headerFields(list))
        cols << f.column;
    // The multi-argument arg() fills all places in one pass, and %3 serves both the range and the
    // sort. For an estimate the tail reads "where es_date between :startdate and :enddate order by
    // es_date, es_no". Both end dates are included, and the key settles the order within a day.
    return QStringLiteral("select %1 from %2 where %3 between :startdate and :enddate order by %3, %4")
        .arg(cols.join(QStringLiteral(", ")), QLatin1String(t.header), QLatin1String(t.date), QLatin1String(t.key));
}

std::shared_ptr<db::RowSet> readQuoteHeaders(db::Database &db, QuoteList list, const QString &startdate,
                                             const QString &enddate)
{
    return std::make_shared<db::RowSet>(db::readRows(
        db, quoteHeadersSql(list), {{QStringLiteral("startdate"), startdate}, {QStringLiteral("enddate"), enddate}}));
}

std::vector<StoredQuoteLine> readQuoteLines(db::Database &db, QuoteList list, int dno)
{
    const QString p = QLatin1String(tablesOf(list).linePrefix);
    const db::RowSet rows = db::readRows(
        db, lineSelect(list) + QStringLiteral(" where %1dno = :dno order by %1no").arg(p), {{QStringLiteral("dno"), dno}});
    std::map<int, std::vector<StoredQuoteLine>> by;
    appendLines(rows, by);
    // The query asks for a single dno, so the map holds one group at most. A document without
    // lines gives an empty vector.
    return by.empty() ? std::vector<StoredQuoteLine>{} : std::move(by.begin()->second);
}

// Reads the lines of many documents with few queries. A document that has no lines gets no entry
// in the result, so look it up with find rather than at().
std::map<int, std::vector<StoredQuoteLine>> readQuoteLinesOf(db::Database &db, QuoteList list,
                                                          const std::vector<int> &dnos)
{
    std::map<int, std::vector<StoredQuoteLine>> by;
    if (dnos.empty())
        return by;
    const QString p = QLatin1String(tablesOf(list).linePrefix);
    // Keys as bound parameters, in batches the engine's statement size takes easily.
    constexpr size_t kBatch = 500;
    std::vector<int> keys = dnos;
    // Duplicates have to go before the split: the same key in two batches would be fetched twice
    // and its lines appended twice.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (size_t from = 0; from < keys.size(); from += kBatch) {
        const size_t to = std::min(keys.size(), from + kBatch);
        QStringList marks;
        db::Params params;
        for (size_t i = from; i < to; ++i) {
            // Numbering restarts in each batch. With 1200 distinct keys the batches hold 500, 500
            // and 200, and the last one uses k0 to k199.
            const QString name = QStringLiteral("k%1").arg(i - from);
            marks << QLatin1Char(':') + name;
            params.emplace_back(name, keys[i]);
        }
        const db::RowSet rows = db::readRows(
            db, lineSelect(list) + QStringLiteral(" where %1dno in (%2) order by %1dno, %1no").arg(p, marks.join(QLatin1Char(','))),
            params);
        appendLines(rows, by);
    }
    return by;
}

// Issues one delete by key, on the header table; no statement here addresses the line table.
void deleteQuote(db::Database &db, QuoteList list, int no)
{
    const Tables t = tablesOf(list);
    db::withTransaction(db, [&] {
        db::execWrite(db, QStringLiteral("delete from %1 where %2 = :no").arg(QLatin1String(t.header), QLatin1String(t.key)),
                      {{QStringLiteral("no"), no}});
    });
}

QString doneWord(QuoteList list)
{
    return list == QuoteList::Estimate ? QStringLiteral("매출") : QStringLiteral("매입");
}

// "M", partly done, exists for headers only; the line version below returns an empty string for
// it. Codes are compared exactly, so a lower-case letter or an empty state also gives an empty
// word.
QString headerStateWord(QuoteList list, const QString &state)
{
    if (state == QLatin1String("N"))
        return QStringLiteral("안함");
    if (state == QLatin1String("M"))
        return QStringLiteral("일부");
    if (state == QLatin1String("Y"))
        return doneWord(list);
    return {};
}

QString lineStateWord(QuoteList list, const QString &state)
{
    if (state == QLatin1String("N"))
        return QStringLiteral("안함");
    if (state == QLatin1String("Y"))
        return doneWord(list);
    return {};
}

// Ten decimals are always printed first, so there is a point and the pattern cannot eat the zeros
// of a whole number: 1500 becomes "1500.0000000000" and then "1500", 12.5 gives "12.5", and 0
// stays "0". Digits past the tenth decimal are rounded away.
QString plainAmountText(double amount)
{
    return QString::number(amount, 'f', 10).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Each document takes one row, followed directly by a row for each of its lines. Cells are placed
// by index, so the caller must supply them in the order of the headings: 17 for orders, 19 for
// estimates. Lines whose number matches none of the documents are not written.
void writeQuoteDetail(xlsx::WorkbookWriter &book, QuoteList list, const QString &startdate, const QString &enddate,
                      const std::vector<DetailDocument> &documents,
                      const std::map<int, std::vector<StoredQuoteLine>> &lines, const std::function<void()> &advance)
{
    const bool est = list == QuoteList::Estimate;
    xlsx::CellFormat asText;
    asText.text = true;
    // Rows and columns of the writer count from 0: sheet row 2 is row 1.
    book.writeText(1, 0, est ? QStringLiteral("견적/수주서") : QStringLiteral("발주서"));
    book.writeText(2, 0, QStringLiteral("조회일 : %1 부터 %2").arg(startdate, enddate));
    QStringList heads{est ? QStringLiteral("매출여부") : QStringLiteral("매입여부"), QStringLiteral("작성일자"),
                      est ? QStringLiteral("출고예정일") : QStringLiteral("입고예정일"),
                      QStringLiteral("코드"), QStringLiteral("수신"), QStringLiteral("참조"), QStringLiteral("전화"),
                      QStringLiteral("팩스"), QStringLiteral("금액"), QStringLiteral("코드"), QStringLiteral("담당자"),
                      QStringLiteral("휴대폰"), QStringLiteral("이메일"), QStringLiteral("Message1"),
                      QStringLiteral("Message2"), QStringLiteral("Message3"), QStringLiteral("Message4")};
    if (est)
        heads << QStringLiteral("유효기간") << QStringLiteral("결제조건");
    for (int c = 0; c < heads.size(); ++c)
        book.writeText(3, c, heads.at(c));
    const QStringList lineHeads{est ? QStringLiteral("매출여부") : QStringLiteral("매입여부"),
                                est ? QStringLiteral("출고완료일") : QStringLiteral("입고완료일"),
                                QStringLiteral("코드"), QStringLiteral("품명"), QStringLiteral("규격"),
                                QStringLiteral("단위"), QStringLiteral("수량"), QStringLiteral("단가"),
                                QStringLiteral("금액"), QStringLiteral("세액"), QStringLiteral("합계"),
                                QStringLiteral("비고")};
    // Line headings and line values start one column to the right, leaving column 0 free so that
    // lines stand indented under their document.
    for (int c = 0; c < lineHeads.size(); ++c)
        book.writeText(4, 1 + c, lineHeads.at(c));

    // First row below the two heading rows. A document with two lines fills rows 5, 6 and 7, and
    // the next document starts at row 8.
    int row = 5;
    const int columns = int(heads.size());
    for (const DetailDocument &d : documents) {
        // Bounded on both sides: surplus cells are dropped, and a short document leaves its last
        // columns unwritten.
        for (int c = 0; c < columns && c < d.cells.size(); ++c)
            book.writeText(row, c, d.cells.at(c), asText);
        ++row;
        if (auto it = lines.find(d.no); it != lines.end()) {
            for (const StoredQuoteLine &l : it->second) {
                book.writeText(row, 1, lineStateWord(list, l.state), asText);
                book.writeText(row, 2, l.nabdate, asText);
                book.writeText(row, 3, l.prcode, asText);
                book.writeText(row, 4, l.pummyung, asText);
                book.writeText(row, 5, l.gukuk, asText);
                book.writeText(row, 6, l.danwi, asText);
                // Quantities and amounts go in as numbers, not as text like the cells around them.
                // The columns must stay in step with lineHeads, where the message comes last.
                book.writeNumber(row, 7, l.su);
                book.writeNumber(row, 8, l.dan);
                book.writeNumber(row, 9, l.gum);
                book.writeNumber(row, 10, l.salevat);
                book.writeNumber(row, 11, l.sum);
                book.writeText(row, 12, l.message, asText);
                ++row;
            }
        }
        // Called once per document, with or without lines, so a progress count should be based on
        // documents. An empty function is allowed.
        if (advance)
            advance();
    }
}

} // namespace kovantu::quotes
