/*
 * Writes a deal entry to the database as up to three headers in maechul_sum (goods, money,
 * discount) with their detail rows, and brings the new keys and stamps back into the
 * DealEntryState. SaveDeal first settles an earlier attempt whose outcome is unknown, then checks
 * the input, then either updates memos and issued boxes in place or replaces the stored headers by
 * new ones. Both ways run inside one transaction and write a per-attempt token, by which a save
 * can be recognised after the connection is lost. Stored headers are changed only while they still
 * hold what the window read, otherwise StaleRecord is thrown. The state receives its new keys and
 * stamps only after the transaction has succeeded.
 */
#include "deals/entry/dealsave.h"

#include "app/dealrowlocks.h"
#include "app/libmain.h"
#include "app/textrule.h"
#include "deals/entry/dealopening.h"
#include "deals/entry/lineamount.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace kovantu::app {

using db::Params;
using text::cutCp949;

const QString kDealSaveEmptyRefused = QStringLiteral(
    "매출, 수금, 할인 내역이 모두 비어 있어 저장하지 않았습니다. 거래를 지우려면 삭제를 사용하세요.");

DealStamp DealStamp::now()
{
    return of(QDate::currentDate(), LoginItem.customerID);
}

DealStamp DealStamp::of(const QDate &day, const QString &loginId)
{
    return {day.toString(QStringLiteral("yyyy-MM-dd")), loginId.left(dealwidth::LoginIdCharacters)};
}

namespace {

QString yn(bool ticked)
{
    return ticked ? QStringLiteral("Y") : QStringLiteral("N");
}

// The columns every header shares; the part adds its own before the insert.
void commonHeaderColumns(const DealHeader &h, QStringList &cols, Params &p)
{
    // Each parameter carries the name of its column, because insertHeader builds the bind list
    // from the column names. A column added here without a parameter of the same name would leave
    // its placeholder unbound.
    cols << "cs_date" << "cs_cu_no" << "cs_da_no" << "cs_detail" << "cs_salesum" << "cs_gbcode_first"
         << "cs_memo" << "cs_maech" << "cs_cucode" << "cs_cunick" << "cs_dacode" << "cs_daname";
    p.insert(p.end(), {{"cs_date", h.date},
                       {"cs_cu_no", h.cu_no},
                       {"cs_da_no", h.da_no},
                       {"cs_detail", h.detail},
                       {"cs_salesum", h.salesum},
                       {"cs_gbcode_first", h.kind},
                       {"cs_memo", cutCp949(h.memo, dealwidth::Memo)},
                       {"cs_maech", h.maech},
                       {"cs_cucode", cutCp949(h.cucode, dealwidth::CustomerCode)},
                       {"cs_cunick", cutCp949(h.cunick, dealwidth::CustomerName)},
                       {"cs_dacode", cutCp949(h.dacode, dealwidth::EmployeeCode)},
                       {"cs_daname", cutCp949(h.daname, dealwidth::EmployeeName)}});
    // Without writeStamps the four stamp columns are left out of the insert altogether, not
    // written as empty texts.
    if (h.writeStamps) {
        cols << "cs_insdate" << "cs_insid" << "cs_edtdate" << "cs_edtid";
        p.insert(p.end(), {{"cs_insdate", h.insdate},
                           {"cs_insid", h.insid.left(dealwidth::LoginIdCharacters)},
                           {"cs_edtdate", h.edtdate},
                           {"cs_edtid", h.edtid.left(dealwidth::LoginIdCharacters)}});
    }
    if (!h.saveToken.isEmpty()) {
        cols << "cs_save_token";
        p.emplace_back("cs_save_token", h.saveToken);
    }
}

// Derives the placeholders from the columns: cs_date and cs_memo give "(cs_date, cs_memo) values
// (:cs_date, :cs_memo)". Returns the cs_no of the new row, which the detail rows then carry as
// their header key.
int insertHeader(db::Database &db, const QStringList &cols, const Params &p)
{
    QStringList binds;
    for (const QString &c : cols)
        binds << QLatin1Char(':') + c;
    return db::insertReturningKey(db,
                                  QStringLiteral("insert into maechul_sum (%1) values (%2)")
                                      .arg(cols.join(QStringLiteral(", ")), binds.join(QStringLiteral(", "))),
                                  QStringLiteral("cs_no"), p);
}

} // namespace

int InsertGoodsHeader(db::Database &db, const DealHeader &header)
{
    QStringList cols;
    Params p;
    commonHeaderColumns(header, cols, p);
    cols << "cs_supplyamt" << "cs_vatamt" << "cs_myung" << "cs_tax";
    p.insert(p.end(), {{"cs_supplyamt", header.supplyamt},
                       {"cs_vatamt", header.vatamt},
                       {"cs_myung", yn(header.myung)},
                       {"cs_tax", yn(header.tax)}});
    return insertHeader(db, cols, p);
}

// The supply and tax amounts and the two issued flags belong to goods headers, so these columns
// are left out of the insert here.
int InsertMoneyHeader(db::Database &db, const DealHeader &header)
{
    QStringList cols;
    Params p;
    commonHeaderColumns(header, cols, p);
    return insertHeader(db, cols, p);
}

int InsertDiscountHeader(db::Database &db, const DealHeader &header)
{
    return InsertMoneyHeader(db, header);
}

// Writes one maechul row per line, in the order of the vector, under header key dno. Date,
// customer, employee, kind and group key are repeated from the header on each row, so h must hold
// its final group key before this call.
void InsertGoodsLines(db::Database &db, const DealHeader &h, int dno, const std::vector<GoodsLine> &lines,
                      const QString &workKind)
{
    static const QString insert = QStringLiteral(
        "insert into maechul (ch_date, ch_cu_no, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, "
        "ch_pr_danwi, ch_da_no, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat, "
        "ch_gbcode_first, ch_dno, ch_maech, ch_cucode, ch_cunick, ch_dacode, ch_daname) values (:date, :cu, "
        ":pr, :code, :name, :gukuk, :unit, :da, :su, :dan, :gum, :vat, :sum, :taxtype, :kind, :dno, :maech, "
        ":cucode, :cunick, :dacode, :daname)");
    const QString cucode = cutCp949(h.cucode, dealwidth::CustomerCode);
    const QString cunick = cutCp949(h.cunick, dealwidth::CustomerName);
    const QString dacode = cutCp949(h.dacode, dealwidth::EmployeeCode);
    const QString daname = cutCp949(h.daname, dealwidth::EmployeeName);
    // These two work kinds are the passed documents whose source lines get marked. With any other
    // workKind the edno of a line is ignored.
    const bool estimate = workKind == QLatin1String("EstimateSale");
    const bool order = workKind == QLatin1String("OrderBuy");
    for (const GoodsLine &l : lines) {
        db::execWrite(db, insert,
                      {{"date", h.date},
                       {"cu", h.cu_no},
                       {"pr", l.prno},
                       {"code", cutCp949(l.code, dealwidth::ProductCode)},
                       {"name", cutCp949(l.pummyung, dealwidth::ProductName)},
                       {"gukuk", cutCp949(l.gukuk, dealwidth::ProductSize)},
                       {"unit", cutCp949(l.danwi, dealwidth::Unit)},
                       {"da", h.da_no},
                       {"su", l.su},
                       {"dan", l.dan},
                       {"gum", l.gum},
                       {"vat", l.vat},
                       {"sum", l.sum},
                       {"taxtype", l.prvat.left(1)},
                       {"kind", h.kind},
                       {"dno", dno},
                       {"maech", h.maech},
                       {"cucode", cucode},
                       {"cunick", cunick},
                       {"dacode", dacode},
                       {"daname", daname}});
        // A passed line marks its source line delivered on the date of the deal. Lines with edno 0
        // did not come from a document, so a deal may mix both sorts.
        if (l.edno > 0 && estimate)
            db::execWrite(db, QStringLiteral("update es_detail set ed_state = 'Y', ed_nab_date = :d where ed_no = :no"),
                          {{"d", h.date}, {"no", l.edno}});
        else if (l.edno > 0 && order)
            db::execWrite(db,
                          QStringLiteral("update ba_detail set bad_state = 'Y', bad_nab_date = :d where bad_no = :no"),
                          {{"d", h.date}, {"no", l.edno}});
    }
}

namespace {

// Money and discount rows share this table and this statement. sugumCommon supplies the parameters
// taken from the header; the caller adds won, last, bo, bocode and boname.
const QString kSugumInsert = QStringLiteral(
    "insert into sugum (su_date, su_cu_no, su_da_no, su_won, su_gbcode_first, su_gbcode_last, su_gmcode, "
    "su_bo_no, su_bocode, su_boname, su_dno, su_maech, su_cucode, su_cunick, su_dacode, su_daname) values "
    "(:date, :cu, :da, :won, :kind, :last, :gm, :bo, :bocode, :boname, :dno, :maech, :cucode, :cunick, :dacode, "
    ":daname)");

// The date has to stay the first entry, since InsertMoneyRows replaces it through p.front().
Params sugumCommon(const DealHeader &h, int dno, int gmcode)
{
    return {{"date", h.date},
            {"cu", h.cu_no},
            {"da", h.da_no},
            {"kind", h.kind},
            {"gm", gmcode},
            {"dno", dno},
            {"maech", h.maech},
            {"cucode", cutCp949(h.cucode, dealwidth::CustomerCode)},
            {"cunick", cutCp949(h.cunick, dealwidth::CustomerName)},
            {"dacode", cutCp949(h.dacode, dealwidth::EmployeeCode)},
            {"daname", cutCp949(h.daname, dealwidth::EmployeeName)}};
}

} // namespace

// dates runs parallel to rows by index. A row beyond its end, or one with an empty text there,
// keeps the date of the header, so an empty list dates all rows alike.
void InsertMoneyRows(db::Database &db, const DealHeader &h, int dno, const std::vector<MoneyRow> &rows,
                     const QStringList &dates)
{
    // The code follows the kind of the header: E gives 1, F gives 3 and any other letter 0.
    // InsertDiscountRows uses 4 and 2 for its own two kinds.
    const int gm = h.kind == QLatin1String("E") ? 1 : h.kind == QLatin1String("F") ? 3 : 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const MoneyRow &r = rows[i];
        Params p = sugumCommon(h, dno, gm);
        if (qsizetype(i) < dates.size() && !dates[qsizetype(i)].isEmpty())
            p.front().second = dates[qsizetype(i)];
        // A money row has no discount kind, so su_gbcode_last is bound as a NULL of text type.
        p.insert(p.end(), {{"won", r.sum},
                           {"last", QVariant(QMetaType::fromType<QString>())},
                           {"bo", r.bono},
                           {"bocode", cutCp949(r.bookscode, dealwidth::BookCode)},
                           {"boname", cutCp949(r.books, dealwidth::BookName)}});
        db::execWrite(db, kSugumInsert, p);
    }
}

void InsertDiscountRows(db::Database &db, const DealHeader &h, int dno, const std::vector<DiscountRow> &rows)
{
    const int gm = h.kind == QLatin1String("G") ? 4 : h.kind == QLatin1String("H") ? 2 : 0;
    const QVariant none(QMetaType::fromType<QString>());
    for (const DiscountRow &r : rows) {
        Params p = sugumCommon(h, dno, gm);
        // The reverse of a money row: the first letter of the discount kind is stored, while the
        // book is number 0 with NULL code and name.
        p.insert(p.end(), {{"won", r.sum},
                           {"last", r.gbcodefirst.left(1)},
                           {"bo", 0},
                           {"bocode", none},
                           {"boname", none}});
        db::execWrite(db, kSugumInsert, p);
    }
}

namespace {

// Single-value reads, so the state can be taken inside a save's prepared transaction.
QString deliveryState(db::Database &db, const QString &table, const QString &stateColumn, const QString &keyColumn,
                      int no)
{
    // Compares the document's number of lines with the number marked 'Y'. Of three lines, none
    // marked gives N, all three give Y, and one or two give M. A document without lines has zero
    // marked and so gives N, which is why the zero test comes first.
    const QString count = QStringLiteral("select count(*) from %1 where %2 = :no").arg(table, keyColumn);
    const int n = db::scalarInt(db, count, {{"no", no}});
    const int y = db::scalarInt(db, count + QStringLiteral(" and %1 = 'Y'").arg(stateColumn), {{"no", no}});
    return y == 0 ? QStringLiteral("N") : y == n ? QStringLiteral("Y") : QStringLiteral("M");
}

} // namespace

// Recomputes the document's state from its lines as they stand now, so it has to run after
// InsertGoodsLines has marked them.
void UpdateEstimateState(db::Database &db, int es_no)
{
    const QString state = deliveryState(db, QStringLiteral("es_detail"), QStringLiteral("ed_state"),
                                        QStringLiteral("ed_dno"), es_no);
    db::execWrite(db, QStringLiteral("update estimate set es_state = :state where es_no = :no"),
                  {{"state", state}, {"no", es_no}});
}

void UpdateOrderState(db::Database &db, int ba_no)
{
    const QString state = deliveryState(db, QStringLiteral("ba_detail"), QStringLiteral("bad_state"),
                                        QStringLiteral("bad_dno"), ba_no);
    db::execWrite(db, QStringLiteral("update balju set ba_state = :state where ba_no = :no"),
                  {{"state", state}, {"no", ba_no}});
}

namespace {

// Held stamps of one part, as the state names them.
struct PartStamps {
    QString insdate, insid, edtdate, edtid;
};

// A stored header this save deletes or updates is gone, or holds what another computer wrote
// since the window read it.
db::StaleRecord staleHeader(db::Database &db, int no)
{
    // The failed write only tells that no row matched. Counting by key alone separates a deleted
    // header from one whose contents have changed.
    const bool gone =
        db::scalarInt(db, QStringLiteral("select count(*) from maechul_sum where cs_no = :no"), {{"no", no}}) == 0;
    return db::StaleRecord(QStringLiteral("maechul_sum"), no, gone);
}

// A header this save inserted itself must be there.
void expectFound(int rows, int no)
{
    if (rows != 1)
        throw db::StaleRecord(QStringLiteral("maechul_sum"), no, true);
}

// One column of a stored header as the window read it: a text (stored in its CP949 cut of
// `width` bytes when it was this window that wrote it; 0 for no cut) or an issued flag.
struct Held {
    // Goes straight into the SQL text as a column name, so it must be a literal from the code and
    // not a value that was entered.
    const char *column;
    QString read;
    int width = 0;
    bool flag = false; // read is "Y" or not; NULL and any other letter read as not issued
};

Held heldFlag(const char *column, bool ticked)
{
    return {column, yn(ticked), 0, true};
}

// The condition that a header still holds `held`, NULL read as empty text as the loaders do.
QString heldTest(const std::vector<Held> &held, Params &p)
{
    // Builds one condition per entry, joined by "and". A memo followed by an unticked cs_myung
    // gives "coalesce(cs_memo, '') = :h0 and coalesce(cs_myung, '') <> 'Y'". The values are
    // appended to p. held must not be empty, because the callers place the result after an "and".
    QStringList tests;
    for (size_t i = 0; i < held.size(); ++i) {
        const Held &h = held[i];
        const QString column = QLatin1String(h.column); // from the fixed lists below
        if (h.flag) {
            // A flag is compared as ticked or not ticked rather than by its letter, so a stored
            // NULL matches a box that was read as unticked.
            tests << (h.read == QLatin1String("Y") ? QStringLiteral("coalesce(%1, '') = 'Y'").arg(column)
                                                   : QStringLiteral("coalesce(%1, '') <> 'Y'").arg(column));
            continue;
        }
        // The index keeps the bind names apart from each other and from the names the caller has
        // already put in p, such as :memo for the new text.
        const QString n = QStringLiteral("h%1").arg(i);
        const QString read = h.read.isEmpty() ? QStringLiteral("") : h.read; // never NULL, which equals nothing
        const QString cut = h.width > 0 ? cutCp949(read, h.width) : read;
        p.emplace_back(n, read);
        // When the held text fits its column, one comparison is enough. Otherwise the stored value
        // may be the shortened form this window wrote, so the full text and its cut both count as
        // unchanged.
        if (cut == read) {
            tests << QStringLiteral("coalesce(%1, '') = :%2").arg(column, n);
        } else {
            p.emplace_back(n + QLatin1Char('c'), cut);
            tests << QStringLiteral("(coalesce(%1, '') = :%2 or coalesce(%1, '') = :%2c)").arg(column, n);
        }
    }
    return tests.join(QStringLiteral(" and "));
}

// The update of one stored header, only while it holds `held`; StaleRecord otherwise.
void updateHeld(db::Database &db, int no, const QString &sets, Params p, const std::vector<Held> &held)
{
    // Check and write are one statement, so another computer's change cannot slip in between them.
    // heldTest must run before the execution because it adds its parameters to p.
    const QString test = heldTest(held, p);
    p.emplace_back(QStringLiteral("no"), no);
    if (db::execWrite(db, QStringLiteral("update maechul_sum set %1 where cs_no = :no and %2").arg(sets, test), p) != 1)
        throw staleHeader(db, no);
}

// The in-place path: memos and issued boxes only. Gives the edit stamps written per part.
struct InPlaceResult {
    // Tells SaveDeal for which parts it has to copy the edit stamp into the state after the
    // commit.
    bool ma = false, su = false, ha = false;
};

// Collects the needed updates as closures first and runs them sorted by key. A part with nothing
// changed adds no closure, so an untouched deal writes nothing.
InPlaceResult saveInPlace(db::Database &db, const DealEntryState &s, const DealStamp &stamp, const QString &token)
{
    InPlaceResult r;
    const QString user = stamp.id.left(dealwidth::LoginIdCharacters);
    // The headers are written in key order, as every writer takes them; nothing here moves a
    // present value, so no master row is taken.
    std::vector<std::pair<int, std::function<void()>>> writes;
    if (s.MaSelectNO != 0) {
        const bool memo = s.edt_maememo != s.OldMaMemo;
        const bool boxes = s.chb_myung != s.OldMyung || s.chb_tax != s.OldTax;
        Params p{{"token", token}};
        QStringList sets;
        std::vector<Held> held;
        if (memo) {
            sets << QStringLiteral("cs_memo = :memo, cs_edtdate = :edtdate, cs_edtid = :edtid");
            p.insert(p.end(), {{"memo", cutCp949(s.edt_maememo, dealwidth::Memo)},
                               {"edtdate", stamp.date},
                               {"edtid", user}});
            held.push_back({"cs_memo", s.OldMaMemo, dealwidth::Memo});
            r.ma = true;
        }
        // Ticking an issued box alone writes neither edit date nor editor, and r.ma stays false so
        // that the stamps in the state stay as they are too.
        if (boxes) {
            sets << QStringLiteral("cs_myung = :myung, cs_tax = :tax");
            p.insert(p.end(), {{"myung", yn(s.chb_myung)}, {"tax", yn(s.chb_tax)}});
            held.push_back(heldFlag("cs_myung", s.OldMyung));
            held.push_back(heldFlag("cs_tax", s.OldTax));
        }
        // sets is filled exactly when held is, so updateHeld never gets an empty list. The token
        // goes in last, since on its own it would be no reason to write the header.
        if (!sets.isEmpty()) {
            sets << QStringLiteral("cs_save_token = :token");
            writes.emplace_back(s.MaSelectNO, [&db, no = s.MaSelectNO, sets = sets.join(QStringLiteral(", ")), p, held] {
                updateHeld(db, no, sets, p, held);
            });
        }
    }
    // Money and discount headers have no issued boxes, so their memo is all that can change in
    // place. Key 0 means the part is not stored.
    auto memoOnly = [&](int no, const QString &memo, const QString &old, bool &written) {
        if (no == 0 || memo == old)
            return;
        // The new memo is cut here for writing, while the old one is passed whole because heldTest
        // compares both its full and its cut form.
        writes.emplace_back(no, [&db, no, memo = cutCp949(memo, dealwidth::Memo), old, stamp, user, token] {
            updateHeld(db, no,
                       QStringLiteral("cs_memo = :memo, cs_edtdate = :edtdate, cs_edtid = :edtid, cs_save_token = :token"),
                       {{"memo", memo}, {"edtdate", stamp.date}, {"edtid", user}, {"token", token}},
                       {{"cs_memo", old, dealwidth::Memo}});
        });
        written = true;
    };
    memoOnly(s.SuSelectNO, s.edt_sumemo, s.OldSuMemo, r.su);
    memoOnly(s.HaSelectNO, s.edt_halmemo, s.OldHaMemo, r.ha);
    // With goods 40, money 12 and discount 31 the updates run as 12, 31, 40. Two saves that take
    // the same headers in one order cannot end up waiting for each other.
    std::sort(writes.begin(), writes.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &w : writes)
        w.second();
    return r;
}

// What a rewrite leaves for the state once it committed.
struct RewriteResult {
    int ma = 0, su = 0, ha = 0;
    QString maech;
    PartStamps maStamps, suStamps, haStamps;
};

// Gives insert date, insert user, edit date and edit user of a part about to be inserted. A part
// without a stored key gets today's insert stamp and no edit stamp. A stored part whose rows and
// header are unchanged keeps all four, although its header is written anew. A changed one keeps
// who inserted it and gets a new edit stamp.
PartStamps stampsFor(int selectNo, const QString &editCheck, bool headerUnchanged, const PartStamps &held,
                     const DealStamp &stamp)
{
    const QString user = stamp.id.left(dealwidth::LoginIdCharacters);
    if (selectNo == 0)
        return {stamp.date, user, QString(), QString()};
    if (editCheck != QLatin1String("yes") && headerUnchanged)
        return held;
    return {held.insdate, held.insid, stamp.date, user};
}

// A stored header the rewrite replaces: deleted only while it holds what the window read of
// every column the rewrite writes again.
void deleteHeld(db::Database &db, const DealEntryState &s, int no, const QString &oldMemo, bool goods)
{
    std::vector<Held> held{{"cs_date", s.OldDate},
                           {"cs_cucode", s.OldCucode, dealwidth::CustomerCode},
                           {"cs_cunick", s.OldCunick, dealwidth::CustomerName},
                           {"cs_dacode", s.OldDacode, dealwidth::EmployeeCode},
                           {"cs_daname", s.OldDaname, dealwidth::EmployeeName},
                           {"cs_memo", oldMemo, dealwidth::Memo}};
    // Issued flags are stored on the goods header alone, so the other two parts are not tested for
    // them.
    if (goods) {
        held.push_back(heldFlag("cs_myung", s.OldMyung));
        held.push_back(heldFlag("cs_tax", s.OldTax));
    }
    Params p;
    const QString test = heldTest(held, p);
    p.emplace_back(QStringLiteral("no"), no);
    // The held values stand in the delete itself: no row deleted means the header is gone or
    // differs, and the exception makes the surrounding transaction fail as a whole.
    if (db::execWrite(db, QStringLiteral("delete from maechul_sum where cs_no = :no and %1").arg(test), p) != 1)
        throw staleHeader(db, no);
}

// The masters a rewrite moves, taken before its first write: the customer, books and products
// of what it writes and of the stored rows it deletes.
void lockRewrittenMasters(db::Database &db, const DealEntryState &s)
{
    DealMasterKeys keys;
    keys.customers.push_back(s.cu_no);
    for (const MoneyRow &r : s.suGrid1TV1)
        keys.books.push_back(r.bono);
    for (const GoodsLine &l : s.maGrid1TV1)
        keys.products.push_back(l.prno);
    // The edited deal may have moved to another customer, book or product. The masters of the
    // stored rows are added to those of the new ones, and they must be read while the stored
    // headers still exist.
    if (s.InputState == QLatin1String("edt"))
        keys.add(storedDealMasters(db, {s.MaSelectNO, s.SuSelectNO, s.HaSelectNO}));
    lockDealMasters(db, keys);
}

// Replaces the whole deal: masters are locked, stored headers deleted, then the parts that have
// rows are inserted as goods, money and discount. It does not touch the state but returns the new
// keys and stamps, so a rollback leaves the window's data valid.
RewriteResult rewrite(db::Database &db, const DealEntryState &s, const DealStamp &stamp, const QString &token)
{
    lockRewrittenMasters(db, s);
    if (s.InputState == QLatin1String("edt")) {
        // Stored headers by key, as every writer takes them after the masters.
        struct Stored {
            int no;
            const QString *memo;
            bool goods;
        };
        // Each entry pairs a key with the memo read from that same header. The pointers refer to
        // fields of s, which outlives the vector. Parts that are not stored have key 0, sort to
        // the front and are skipped.
        std::vector<Stored> stored{{s.MaSelectNO, &s.OldMaMemo, true},
                                   {s.SuSelectNO, &s.OldSuMemo, false},
                                   {s.HaSelectNO, &s.OldHaMemo, false}};
        std::sort(stored.begin(), stored.end(), [](const Stored &a, const Stored &b) { return a.no < b.no; });
        for (const Stored &h : stored)
            if (h.no != 0)
                deleteHeld(db, s, h.no, *h.memo, h.goods);
    }

    RewriteResult r;
    r.ma = s.MaSelectNO;
    r.su = s.SuSelectNO;
    r.ha = s.HaSelectNO;
    r.maech = s.maech;
    r.maStamps = {s.MaInsDate, s.MaInsID, s.MaEdtDate, s.MaEdtID};
    r.suStamps = {s.SuInsDate, s.SuInsID, s.SuEdtDate, s.SuEdtID};
    r.haStamps = {s.HaInsDate, s.HaInsID, s.HaEdtDate, s.HaEdtID};

    const bool g = !s.maGrid1TV1.empty();
    const bool m = !s.suGrid1TV1.empty();
    const bool d = !s.haGrid1TV1.empty();
    // A group key is made only when at least two parts have rows. A deal with goods alone keeps
    // the maech that came with the state.
    const bool grouped = int(g) + int(m) + int(d) >= 2;
    const bool unchanged = s.headerUnchanged();
    bool first = true;

    // Fills the fields the three parts have in common. It reads r.maech at the moment of the call,
    // so a header built after groupKey has run already carries the new group key.
    auto header = [&](const QString &kind, const QString &detail, double salesum, const QString &memo,
                      const PartStamps &stamps) {
        DealHeader h;
        h.date = s.dte_date;
        h.cu_no = s.cu_no;
        h.da_no = s.da_no;
        h.detail = detail;
        h.salesum = salesum;
        h.kind = kind;
        h.memo = memo;
        h.maech = r.maech;
        h.cucode = s.edt_cucode;
        h.cunick = s.edt_customer;
        h.dacode = s.edt_dacode;
        h.daname = s.edt_damdang;
        h.insdate = stamps.insdate;
        h.insid = stamps.insid;
        h.edtdate = stamps.edtdate;
        h.edtid = stamps.edtid;
        h.saveToken = token;
        return h;
    };
    // The first header of a grouped deal gives the group key of everything after it.
    auto groupKey = [&](int key, DealHeader &h) {
        // The group key contains the first header's own cs_no, known only after its insert, so
        // that header is updated afterwards. Key 812 gives the deal's date text followed by 812.
        // h.maech is set as well because the detail rows inserted next copy it.
        if (grouped && first) {
            r.maech = s.dte_date + QString::number(key);
            h.maech = r.maech;
            expectFound(db::execWrite(db, QStringLiteral("update maechul_sum set cs_maech = :maech where cs_no = :no"),
                                      {{"maech", r.maech}, {"no", key}}),
                        key);
        }
        first = false;
    };

    // Stored parts not written again are gone; their keys and stamps with them.
    if (s.InputState == QLatin1String("edt")) {
        if (!g && r.ma != 0) {
            r.ma = 0;
            r.maStamps = {};
        }
        if (!m && r.su != 0) {
            r.su = 0;
            r.suStamps = {};
        }
        if (!d && r.ha != 0) {
            r.ha = 0;
            r.haStamps = {};
        }
    }

    if (g) {
        // The stamps are chosen by the key the part had before the rewrite, taken from s, because
        // r.ma is about to receive the new one.
        const PartStamps st = stampsFor(s.MaSelectNO, s.MaEditCheck, unchanged, r.maStamps, stamp);
        DealHeader h = header(s.mae_gerae, goodsSummary(s.maGrid1TV1), s.ced_mae_sum, s.edt_maememo, st);
        h.supplyamt = s.ced_sumgum;
        h.vatamt = s.ced_sumvat;
        h.myung = s.chb_myung;
        h.tax = s.chb_tax;
        r.ma = InsertGoodsHeader(db, h);
        r.maStamps = st;
        // Has to stand between the insert of the header and that of its lines: it needs the new
        // key and gives the lines their group key.
        groupKey(r.ma, h);
        InsertGoodsLines(db, h, r.ma, s.maGrid1TV1, s.WorkKind);
    }
    if (m) {
        const PartStamps st = stampsFor(s.SuSelectNO, s.SuEditCheck, unchanged, r.suStamps, stamp);
        DealHeader h = header(s.su_gerae, moneySummary(s.suGrid1TV1), s.ced_su_sum, s.edt_sumemo, st);
        r.su = InsertMoneyHeader(db, h);
        r.suStamps = st;
        // After a goods part this changes nothing, as the key was given there. In a deal of money
        // and discount alone, the money header becomes the first and supplies it.
        groupKey(r.su, h);
        InsertMoneyRows(db, h, r.su, s.suGrid1TV1);
    }
    if (d) {
        const PartStamps st = stampsFor(s.HaSelectNO, s.HaEditCheck, unchanged, r.haStamps, stamp);
        DealHeader h = header(s.hal_gerae, discountSummary(s.haGrid1TV1), s.ced_hal_sum, s.edt_halmemo, st);
        r.ha = InsertDiscountHeader(db, h);
        r.haStamps = st;
        groupKey(r.ha, h);
        InsertDiscountRows(db, h, r.ha, s.haGrid1TV1);
    }
    return r;
}

// Only passed documents have a delivery state to update, and SelectNO is then the key of the
// estimate or order. It runs in the transaction of the rewrite, so the state counts the lines
// marked there and is rolled back with them.
void passedDocumentState(db::Database &db, const DealEntryState &s)
{
    if (s.WorkKind == QLatin1String("EstimateSale"))
        UpdateEstimateState(db, s.SelectNO);
    else if (s.WorkKind == QLatin1String("OrderBuy"))
        UpdateOrderState(db, s.SelectNO);
}

// What the rewrite writes must fit the balances: finite numbers, amounts below the limit.
void refuseUnstorableAmounts(const DealEntryState &s)
{
    // Gathers the result over all values and throws once at the end. A part without rows is
    // skipped together with its total, since no header is written for it.
    bool ok = true;
    const auto amount = [&](double v) { ok = ok && storableAmount(v); };
    if (!s.maGrid1TV1.empty()) {
        for (const GoodsLine &l : s.maGrid1TV1) {
            // Quantity and price need only be finite; the limit on size applies to the amounts.
            ok = ok && std::isfinite(l.su) && std::isfinite(l.dan);
            amount(l.gum);
            amount(l.vat);
            amount(l.sum);
        }
        amount(s.ced_sumgum);
        amount(s.ced_sumvat);
        amount(s.ced_mae_sum);
    }
    if (!s.suGrid1TV1.empty()) {
        for (const MoneyRow &r : s.suGrid1TV1)
            amount(r.sum);
        amount(s.ced_su_sum);
    }
    if (!s.haGrid1TV1.empty()) {
        for (const DiscountRow &r : s.haGrid1TV1)
            amount(r.sum);
        amount(s.ced_hal_sum);
    }
    if (!ok)
        throw UserError(kDealAmountRefused);
}

// The texts the save writes hold no control character: the memos it writes, and for a rewrite
// the header's copies, the lines' and rows' texts too. The refusal names the box or the line.
void refuseControlCharacters(const DealEntryState &s, bool inPlace)
{
    const DealCaptions tabs = captionsOfSide(s.mae_gerae);
    const auto box = [](const QString &text, const QString &name) {
        if (const std::optional<char32_t> cp = firstControlCharacter(text))
            throw UserError(controlCharacterRefusal(name, *cp));
    };
    const auto memo = [&](const QString &text, const QString &old, const QString &tab) {
        // An in-place save writes only the memos that changed, so a control character already
        // stored in an untouched memo does not block it. A rewrite writes all texts again and
        // therefore tests them all.
        if (!inPlace || text != old)
            box(text, tab + QStringLiteral(" 메모"));
    };
    memo(s.edt_maememo, s.OldMaMemo, tabs.goods);
    memo(s.edt_sumemo, s.OldSuMemo, tabs.money);
    memo(s.edt_halmemo, s.OldHaMemo, tabs.discount);
    if (inPlace)
        return;
    box(s.edt_customer, QStringLiteral("거래처명"));
    box(s.edt_cucode, QStringLiteral("거래처 코드"));
    box(s.edt_damdang, QStringLiteral("사원명"));
    box(s.edt_dacode, QStringLiteral("사원 코드"));
    const auto cell = [](const QString &text, const QString &column, size_t line, const QString &tab) {
        if (const std::optional<char32_t> cp = firstControlCharacter(text))
            throw UserError(controlCharacterLineRefusal(column, int(line) + 1, *cp, tab));
    };
    for (size_t i = 0; i < s.maGrid1TV1.size(); ++i) {
        const GoodsLine &l = s.maGrid1TV1[i];
        cell(l.code, QStringLiteral("코드"), i, tabs.goods);
        cell(l.pummyung, QStringLiteral("품명"), i, tabs.goods);
        cell(l.gukuk, QStringLiteral("규격"), i, tabs.goods);
        cell(l.danwi, QStringLiteral("단위"), i, tabs.goods);
    }
    for (size_t i = 0; i < s.suGrid1TV1.size(); ++i) {
        cell(s.suGrid1TV1[i].books, QStringLiteral("장부"), i, tabs.money);
        cell(s.suGrid1TV1[i].bookscode, QStringLiteral("코드"), i, tabs.money);
    }
}

// The engine's code for a connection that broke or a database that went away.
bool connectionLost(const db::DbError &e)
{
    return e.nativeCode() == QLatin1String("-902");
}

// Whether the save of `token` is stored, asked on a connection opened again (at once when
// `reopen`; otherwise when the one held is closed or fails for its connection). nullopt when
// no answer can be had.
std::optional<bool> storedOnNewConnection(db::Database &db, const QString &token, bool reopen)
{
    // With reopen false the present connection is tried first and opened again only when it is
    // closed or proves lost. An error of another kind is rethrown to the outer handler, so it ends
    // as nullopt without a new connection.
    try {
        if (!reopen && db.isOpen()) {
            try {
                return dealSaveStored(db, token);
            } catch (const db::DbError &e) {
                if (!connectionLost(e))
                    throw;
            }
        }
        // Connects again with the settings the database object already holds, so db is usable for
        // later calls when this succeeds.
        db.open(db.settings());
        return dealSaveStored(db, token);
    } catch (const db::DbError &) {
        return std::nullopt;
    }
}

} // namespace

const QString kDealStoredDespiteLostConnection =
    QStringLiteral("서버와의 연결이 끊겼지만 다시 연결하여 확인한 결과 거래는 저장되었습니다.");
const QString kDealNotStoredLostConnection =
    QStringLiteral("서버와의 연결이 끊겨 거래를 저장하지 못했습니다. 다시 저장하세요.");
const QString kDealUnconfirmedLostConnection = QStringLiteral(
    "서버와의 연결이 끊겨 거래가 저장되었는지 확인하지 못했습니다. 연결된 뒤 다시 저장하면 먼저 저장 여부를 확인합니다.");
const QString kDealStoredBeforeLostConnection = QStringLiteral(
    "이 거래는 연결이 끊기기 전에 이미 저장되었습니다. 창을 닫은 뒤 거래장에서 확인하세요.");

// Stored::No has its own message; any other value gives the unconfirmed one. details carries the
// text of the database error and is empty when an earlier attempt was looked up.
DealSaveCutOff::DealSaveCutOff(Stored stored, const QString &details)
    : UserError(stored == Stored::No ? kDealNotStoredLostConnection : kDealUnconfirmedLostConnection),
      stored_(stored), details_(details)
{
}

// All headers of one save carry the same token, so a deal with goods and money counts 2. They are
// written in one transaction, which is why finding a single header is proof enough for the whole
// save.
bool dealSaveStored(db::Database &db, const QString &token)
{
    return db::scalarInt(db, QStringLiteral("select count(*) from maechul_sum where cs_save_token = :token"),
                         {{"token", token}}) > 0;
}

void lookUpUnconfirmedSave(db::Database &db, const QString &token, bool &unconfirmed)
{
    if (!unconfirmed)
        return;
    // The earlier attempt may be stored: it is never written a second time.
    const std::optional<bool> stored = storedOnNewConnection(db, token, false);
    // unconfirmed is still true when either exception leaves here, so the next attempt asks again
    // before it may write anything.
    if (!stored)
        throw DealSaveCutOff(DealSaveCutOff::Stored::Unknown, QString());
    if (*stored)
        throw UserError(kDealStoredBeforeLostConnection);
    unconfirmed = false;
}

// Runs work once under a new token and turns a lost connection into a definite answer where
// possible. token and unconfirmed belong to the caller and outlive the call, so
// lookUpUnconfirmedSave can settle an open question at the next save.
DealSaveResult runTokenSave(db::Database &db, QString &token, bool &unconfirmed,
                            const std::function<void(const QString &token)> &work)
{
    // Replaces the token of the previous attempt, so an unconfirmed one must have been looked up
    // before this point or it could no longer be found.
    token = QUuid::createUuid().toString(QUuid::Id128);
    const QString attempt = token;
    // Inside a transaction of the caller the commit is not made here. A lost connection then
    // leaves nothing to look up, and the error goes up unchanged.
    const bool owner = !db.inTransaction();
    try {
        work(attempt);
    } catch (const db::DbError &e) {
        // The commit may have gone through with its answer lost; only a new connection can tell.
        if (!owner || !connectionLost(e))
            throw;
        // Set before the question is asked, so that it stands if no answer comes. A clear yes or
        // no resets it below.
        unconfirmed = true;
        const std::optional<bool> stored = storedOnNewConnection(db, attempt, true);
        if (!stored)
            throw DealSaveCutOff(DealSaveCutOff::Stored::Unknown, e.text());
        unconfirmed = false;
        if (!*stored)
            throw DealSaveCutOff(DealSaveCutOff::Stored::No, e.text());
        // Stored: the work ran to its commit, so its results are whole.
        return DealSaveResult::StoredDespiteLostConnection;
    }
    return DealSaveResult::Committed;
}

// The order matters: the earlier attempt is settled first, then the input is refused or accepted,
// and only then does the transaction start. A refusal therefore writes nothing and leaves token
// and keys in the state as they were.
DealSaveResult SaveDeal(db::Database &db, DealEntryState &s, const DealStamp &stamp)
{
    lookUpUnconfirmedSave(db, s.saveToken, s.saveUnconfirmed);

    const bool edit = s.InputState == QLatin1String("edt");
    // In place is possible only when all three part checks read exactly "no" and the header is
    // unchanged. Any other text in one of them leads to the full rewrite, which also handles all
    // new deals.
    const bool inPlace = edit && s.MaEditCheck == QLatin1String("no") && s.SuEditCheck == QLatin1String("no")
                      && s.HaEditCheck == QLatin1String("no") && s.headerUnchanged();
    if (!inPlace) {
        // A rewrite of an edited deal without rows would delete its stored headers and insert
        // none, thus removing the deal by way of saving.
        const bool empty = s.maGrid1TV1.empty() && s.suGrid1TV1.empty() && s.haGrid1TV1.empty();
        if (empty && edit && (s.MaSelectNO != 0 || s.SuSelectNO != 0 || s.HaSelectNO != 0))
            throw UserError(kDealSaveEmptyRefused);
        // The in-place path writes no amounts, so they are tested for a rewrite alone.
        refuseUnstorableAmounts(s);
    }
    refuseControlCharacters(s, inPlace);

    // Filled by the transaction through the lambda's references. When runTokenSave throws, they
    // are discarded with the call and the state keeps its old keys and stamps.
    InPlaceResult placed;
    RewriteResult rewritten;
    const DealSaveResult result = runTokenSave(db, s.saveToken, s.saveUnconfirmed, [&](const QString &token) {
        if (inPlace)
            db::withPreparedTransaction(db, [&] { placed = saveInPlace(db, s, stamp, token); });
        else
            db::withPreparedTransaction(db, [&] {
                // The goods lines must have marked their source lines before the document's state
                // is counted from them.
                rewritten = rewrite(db, s, stamp, token);
                passedDocumentState(db, s);
            });
    });

    // The headers keep their keys on this path, so only the edit stamps of parts whose memo was
    // written are copied back.
    if (inPlace) {
        const QString id = stamp.id.left(dealwidth::LoginIdCharacters);
        if (placed.ma) {
            s.MaEdtDate = stamp.date;
            s.MaEdtID = id;
        }
        if (placed.su) {
            s.SuEdtDate = stamp.date;
            s.SuEdtID = id;
        }
        if (placed.ha) {
            s.HaEdtDate = stamp.date;
            s.HaEdtID = id;
        }
        return result;
    }
    const RewriteResult &r = rewritten;
    // The old headers were deleted, so their keys are replaced by the new ones. A part without
    // rows that had been stored comes back as 0 with empty stamps, and the next save treats it as
    // not stored.
    s.MaSelectNO = r.ma;
    s.SuSelectNO = r.su;
    s.HaSelectNO = r.ha;
    s.maech = r.maech;
    s.MaInsDate = r.maStamps.insdate;
    s.MaInsID = r.maStamps.insid;
    s.MaEdtDate = r.maStamps.edtdate;
    s.MaEdtID = r.maStamps.edtid;
    s.SuInsDate = r.suStamps.insdate;
    s.SuInsID = r.suStamps.insid;
    s.SuEdtDate = r.suStamps.edtdate;
    s.SuEdtID = r.suStamps.edtid;
    s.HaInsDate = r.haStamps.insdate;
    s.HaInsID = r.haStamps.insid;
    s.HaEdtDate = r.haStamps.edtdate;
    s.HaEdtID = r.haStamps.edtid;
    return result;
}

} // namespace kovantu::app
