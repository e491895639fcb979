/*
 * Moves deal headers between the live tables and the trash tables, and lists or clears the trash.
 * A live header sits in maechul_sum, with goods lines in maechul and money or discount rows in
 * sugum; their counterparts in the trash are delmcsum, delmc and delsg. Reads return plain
 * structs, while a write does its work in a lambda inside one transaction, where a throw undoes
 * the steps before it. Moving and restoring lock the masters first, then copy, then delete,
 * because the database removes the details together with their header.
 */
#include "deals/ledgers/dealtrash.h"

#include "app/dealrowlocks.h"
#include "app/libmain.h"
#include "platform/db/query.h"
#include "platform/db/rowreader.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/text/datetext.h"

#include <QSqlQuery>

#include <map>

namespace kovantu::ledgers {
namespace {

using db::asDouble;
using db::asInt;
using db::asText;

// The columns a restored header takes from its trash row unchanged.
const char *const kRestoredColumns[] = {
    "date",   "cu_no",  "da_no",   "detail", "supplyamt", "vatamt", "salesum",
    "gbcode_first", "memo", "maech", "myung", "tax", "cucode", "cunick",
    "dacode", "daname", "businessnumber",
};

// Puts both prefixes in front of each column name, suffixPrefix first: joined("ds_", ", ", ":")
// gives ":ds_date, :ds_cu_no, ...". Without it the result is a plain column list. Insert, select
// and placeholders all come from the one array, so their order agrees.
QString joined(const char *prefix, const QString &separator, const char *suffixPrefix = "")
{
    QStringList parts;
    for (const char *c : kRestoredColumns)
        parts << QLatin1String(suffixPrefix) + QLatin1String(prefix) + QLatin1String(c);
    return parts.join(separator);
}

} // namespace

TrashMove moveDealToTrash(db::Database &db, int header, const app::TrashStamp &stamp)
{
    if (header == 0)
        return TrashMove::NoDeal;
    TrashMove result = TrashMove::Gone;
    db::withPreparedTransaction(db, [&] {
        // Set again inside the body, so that a second run of it would not start from an earlier
        // outcome.
        result = TrashMove::Gone;
        app::lockDealMasters(db, app::storedDealMasters(db, {header}));
        // When nothing was copied the header no longer exists: the body ends with Gone still set
        // and no delete is tried. After a copy exactly one header must be deleted; otherwise the
        // throw takes the copy back, so a deal never stands in both places.
        if (app::copyDealsToTrash(db, app::TrashCopyScope::Header, header, stamp) == 0)
            return;
        // The database deletes the lines and rows with it and moves the balances back.
        if (db::execWrite(db, QStringLiteral("delete from maechul_sum where cs_no = :no"), {{"no", header}}) != 1)
            throw db::DbError(QStringLiteral("the deal header was not deleted"));
        result = TrashMove::Moved;
    });
    return result;
}

// The comparison is strict. A deal deleted on 2024-01-01 reaches its limit on 2024-03-31 at 00:00,
// 90 days later: at that very moment the result is still false, and from the next millisecond it
// is true. The time of day of the deletion plays no part.
bool mayEmpty(const QString &deldate, const QDateTime &now)
{
    const QDate day = QDate::fromString(deldate, QStringLiteral("yyyy-MM-dd"));
    // Both tests have to pass, so empty text, a date with a time behind it and an impossible day
    // such as 2024-02-30 all count as not yet emptiable.
    if (deldate.size() != 10 || !day.isValid())
        return false;
    QDateTime start = now; // the same clock as now
    start.setDate(day);
    start.setTime(QTime(0, 0));
    return now.addDays(-90) > start;
}

QList<TrashRow> loadTrashList(db::Database &db, const TrashListFilter &filter, const QDateTime &now)
{
    QString sql = QStringLiteral(
        "select ds_no, ds_date, ds_gbcode_first, ds_cucode, ds_cunick, ds_dacode, ds_daname, ds_detail, "
        "ds_memo, ds_maech, ds_supplyamt, ds_vatamt, ds_salesum, ds_deldate, ds_delid, ds_insdate, ds_insid, "
        "ds_edtdate, ds_edtid, ds_businessnumber, ds_myung, ds_tax, ds_cu_no, ds_da_no from delmcsum ");
    sql += filter.byDeleteDate ? QStringLiteral("where (ds_deldate between :startdate and :enddate)")
                               : QStringLiteral("where (ds_date between :startdate and :enddate)");
    db::Params params{{"startdate", filter.startdate}, {"enddate", filter.enddate}};
    // Tests whether a number is present, not its value, so an employee number of 0 would still
    // narrow the list. The condition and its parameter are added together, since a placeholder
    // needs its value.
    if (filter.onlyEmployee) {
        sql += QStringLiteral(" and (ds_da_no = :da_no)");
        params.emplace_back(QStringLiteral("da_no"), *filter.onlyEmployee);
    }
    sql += QStringLiteral(" order by ds_date, ds_no");
    const db::RowSet q = db::readRows(db, sql, params);
    QList<TrashRow> rows;
    rows.reserve(q.rowCount());
    // Columns are read by their position in the select above, from ds_no at 0 to ds_da_no at 23. A
    // column added in the middle shifts every index after it.
    for (int i = 0; i < q.rowCount(); ++i) {
        TrashRow r;
        r.no = int(q.integer(i, 0));
        r.date = q.string(i, 1);
        r.kind = q.string(i, 2);
        r.cucode = q.string(i, 3);
        r.cunick = q.string(i, 4);
        r.dacode = q.string(i, 5);
        r.daname = q.string(i, 6);
        r.detail = q.string(i, 7);
        r.memo = q.string(i, 8);
        r.maech = q.string(i, 9);
        r.supplyamt = q.real(i, 10);
        r.vatamt = q.real(i, 11);
        r.salesum = q.real(i, 12);
        r.deldate = q.string(i, 13);
        r.delid = q.string(i, 14);
        r.insdate = q.string(i, 15);
        r.insid = q.string(i, 16);
        r.edtdate = q.string(i, 17);
        r.edtid = q.string(i, 18);
        r.businessnumber = q.string(i, 19);
        r.myung = q.string(i, 20);
        r.tax = q.string(i, 21);
        r.cu_no = int(q.integer(i, 22));
        r.da_no = int(q.integer(i, 23));
        // Every row is judged against the one moment the caller passed, so two rows with the same
        // deletion day cannot get different answers in one list.
        r.mayEmpty = mayEmpty(r.deldate, now);
        rows.append(r);
    }
    return rows;
}

QList<TrashLine> trashLines(db::Database &db, int header)
{
    // Left joins keep a line whose product or product group is missing; only its group name then
    // has no value. The other texts come from the trash line itself, as they were when the deal
    // was deleted.
    const db::RowSet q = db::readRows(
        db,
        QStringLiteral("select m.dh_no, m.dh_pr_no, m.dh_pr_code, m.dh_pr_pummyung, m.dh_pr_gukuk, m.dh_pr_danwi, "
                       "m.dh_salesu, m.dh_saledan, m.dh_salegum, m.dh_salevat, m.dh_salesum, m.dh_vat, pb.pb_name "
                       "from delmc m left join product p on (m.dh_pr_no = p.pr_no) "
                       "left join pr_bunryu pb on (p.pr_pb_no = pb.pb_no) "
                       "where m.dh_dno = :chdno order by m.dh_no"),
        {{"chdno", header}});
    QList<TrashLine> lines;
    lines.reserve(q.rowCount());
    for (int i = 0; i < q.rowCount(); ++i) {
        TrashLine l;
        l.no = int(q.integer(i, 0));
        l.pr_no = int(q.integer(i, 1));
        l.code = q.string(i, 2);
        l.name = q.string(i, 3);
        l.gukuk = q.string(i, 4);
        l.danwi = q.string(i, 5);
        l.salesu = q.real(i, 6);
        l.saledan = q.real(i, 7);
        l.salegum = q.real(i, 8);
        l.salevat = q.real(i, 9);
        l.salesum = q.real(i, 10);
        l.vat = q.string(i, 11);
        l.groupName = q.string(i, 12);
        lines.append(l);
    }
    return lines;
}

QList<TrashCashRow> trashCashRows(db::Database &db, int header)
{
    const db::RowSet q = db::readRows(db,
                                      QStringLiteral("select du_no, du_bocode, du_boname, du_won, du_gbcode_last "
                                                     "from delsg where du_dno = :chdno order by du_no"),
                                      {{"chdno", header}});
    QList<TrashCashRow> rows;
    // The amount is selected fourth but is the last member of TrashCashRow, hence index 4 before
    // index 3.
    for (int i = 0; i < q.rowCount(); ++i)
        rows.append({int(q.integer(i, 0)), q.string(i, 1), q.string(i, 2), q.string(i, 4), q.real(i, 3)});
    return rows;
}

RestoreStamp RestoreStamp::now()
{
    return of(QDate::currentDate(), app::LoginItem.customerID);
}

RestoreStamp RestoreStamp::of(const QDate &day, const QString &loginId)
{
    return {text::dateText(day), loginId.left(20)};
}

// Finds the headers by a left join that keeps only those without a matching customer. A number
// that is not in the trash at all yields no row and is not reported here; restoreFromTrash catches
// that case itself. An empty list runs no statement.
QStringList deletedCustomerCodes(db::Database &db, const QList<int> &headers)
{
    // Keys only in the list, bound one by one; a few hundred a statement.
    constexpr qsizetype kChunk = 500;
    QStringList codes;
    // With 1200 headers this makes three statements, of 500, 500 and 200 keys. Placeholder names
    // start again at :h0 in each one.
    for (qsizetype from = 0; from < headers.size(); from += kChunk) {
        const QList<int> part = headers.mid(from, kChunk);
        QStringList marks;
        db::Params params;
        for (qsizetype i = 0; i < part.size(); ++i) {
            marks << QStringLiteral(":h%1").arg(i);
            params.emplace_back(marks.back(), part[i]);
        }
        const db::RowSet rows = db::readRows(db,
                                             QStringLiteral("select d.ds_no, d.ds_cucode from delmcsum d "
                                                            "left join customer c on (c.cu_no = d.ds_cu_no) "
                                                            "where c.cu_no is null and d.ds_no in (%1)")
                                                 .arg(marks.join(QStringLiteral(", "))),
                                             params);
        // The statement has no order of its own, so its rows are keyed by header and then picked
        // in the caller's order. The check against codes spans the chunks, which keeps a code from
        // appearing twice.
        std::map<int, QString> byHeader;
        for (int r = 0; r < rows.rowCount(); ++r)
            byHeader[int(rows.integer(r, 0))] = rows.string(r, 1);
        for (int h : part)
            if (const auto it = byHeader.find(h); it != byHeader.end() && !codes.contains(it->second))
                codes << it->second;
    }
    return codes;
}

// A header may hold an empty customer code; it is shown as a word so the list has no blank place.
// The codes "G7" and "" come out as "G7, 없음".
QString restoreRefusedForCustomers(const QStringList &codes)
{
    QStringList shown;
    for (const QString &c : codes)
        shown << (c.isEmpty() ? QStringLiteral("없음") : c);
    return QStringLiteral("거래처(코드 %1)가 삭제되어 선택한 거래를 복원할 수 없습니다.").arg(shown.join(QStringLiteral(", ")));
}

// Builds its statements once and then handles one header at a time: read the trash row, insert the
// new header, copy lines and rows under its key, delete the trash row. As everything shares a
// transaction, a failure at the third header also takes back the first two.
QList<int> restoreFromTrash(db::Database &db, const QList<int> &headers, const RestoreStamp &stamp)
{
    const QString insertHeader =
        QStringLiteral("insert into maechul_sum (%1, cs_insdate, cs_insid, cs_edtdate, cs_edtid) "
                       "values (%2, :insdate, :insid, '', :edtid)")
            .arg(joined("cs_", QStringLiteral(", ")), joined("ds_", QStringLiteral(", "), ":"));
    const QString readHeader =
        QStringLiteral("select %1 from delmcsum where ds_no = :no").arg(joined("ds_", QStringLiteral(", ")));
    // The database gives the lines and rows new keys in the order selected, so they keep their
    // order under the new header.
    const QString insertLines = QStringLiteral(
        "insert into maechul (ch_date, ch_cu_no, ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, "
        "ch_da_no, ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat, ch_gbcode_first, ch_dno, "
        "ch_maech, ch_cucode, ch_cunick, ch_dacode, ch_daname) "
        "select dh_date, dh_cu_no, dh_pr_no, dh_pr_code, dh_pr_pummyung, dh_pr_gukuk, dh_pr_danwi, dh_da_no, "
        "dh_salesu, dh_saledan, dh_salegum, dh_salevat, dh_salesum, dh_vat, dh_gbcode_first, "
        "cast(:cs as integer), dh_maech, dh_cucode, dh_cunick, dh_dacode, dh_daname from delmc "
        "where dh_dno = :dno order by dh_no");
    const QString insertRows = QStringLiteral(
        "insert into sugum (su_date, su_cu_no, su_da_no, su_won, su_gbcode_first, su_gbcode_last, su_gmcode, "
        "su_bo_no, su_bocode, su_boname, su_dno, su_maech, su_cucode, su_cunick, su_dacode, su_daname) "
        "select du_date, du_cu_no, du_da_no, du_won, du_gbcode_first, du_gbcode_last, du_gmcode, du_bo_no, "
        "du_bocode, du_boname, cast(:cs as integer), du_maech, du_cucode, du_cunick, du_dacode, du_daname "
        "from delsg where du_dno = :dno order by du_no");

    QList<int> restored;
    db::withPreparedTransaction(db, [&] {
        // Emptied at the start of the body, so keys from an earlier run of it could not remain in
        // the result.
        restored.clear();
        app::lockDealMasters(db, app::trashedDealMasters(db, headers));
        // Checked again here, with the customers taken: another computer may have deleted one
        // since the question, and none can now until this restore ends.
        if (const QStringList gone = deletedCustomerCodes(db, headers); !gone.isEmpty())
            throw UserError(restoreRefusedForCustomers(gone));
        for (int no : headers) {
            // A number given twice fails here at its second turn, because its trash row was
            // deleted in the first, and the whole restore is undone.
            const db::RowSet stored = db::readRows(db, readHeader, {{"no", no}});
            if (stored.rowCount() == 0)
                throw db::DbError(QStringLiteral("trash header %1 is gone").arg(no));
            db::Params params;
            // The position i follows kRestoredColumns, the same array that built the select, so
            // each value meets the placeholder of its own column.
            int i = 0;
            for (const char *c : kRestoredColumns)
                params.emplace_back(QStringLiteral("ds_") + QLatin1String(c), stored.value(0, i++));
            params.emplace_back(QStringLiteral("insdate"), stamp.insdate);
            // Cut again here because a RestoreStamp can be filled in directly, without passing
            // through RestoreStamp::of.
            params.emplace_back(QStringLiteral("insid"), stamp.insid.left(20));
            params.emplace_back(QStringLiteral("edtid"), QStringLiteral("휴지통복원"));
            // The new key must exist before the details are copied, as both statements below write
            // it into them. They run for every kind of deal; the one that finds no details simply
            // inserts nothing.
            const int cs = db::insertReturningKey(db, insertHeader, QStringLiteral("cs_no"), params);
            db::execWrite(db, insertLines, {{"cs", cs}, {"dno", no}});
            db::execWrite(db, insertRows, {{"cs", cs}, {"dno", no}});
            // The database deletes the header's trash lines and rows with it.
            db::execWrite(db, QStringLiteral("delete from delmcsum where ds_no = :no"), {{"no", no}});
            // Appended once per header, so the n-th result belongs to the n-th header passed in.
            restored.append(cs);
        }
    });
    return restored;
}

// Does not test the 90-day rule itself. For the headers 5, 6 and 6 it deletes two, writes two log
// rows and returns 2, since the second 6 finds nothing left.
int emptyTrash(db::Database &db, const QList<int> &headers, const EmptyTrashLog &log)
{
    int emptied = 0;
    db::withTransaction(db, [&] {
        emptied = 0;
        for (int no : headers) {
            const db::Params key{{"no", no}};
            const int gone = db::execWrite(db, QStringLiteral("delete from delmcsum where ds_no = :no"), key);
            // The details are deleted by their own statements even when the header was already
            // gone, so none are left behind without one.
            db::execWrite(db, QStringLiteral("delete from delmc where dh_dno = :no"), key);
            db::execWrite(db, QStringLiteral("delete from delsg where du_dno = :no"), key);
            // A header another computer emptied meanwhile was logged there.
            if (gone == 0)
                continue;
            // The log row is written in the same transaction as the deletion, so neither can
            // remain without the other. All rows of one call carry the same date and time, taken
            // from log.at.
            db::execWrite(db,
                          QStringLiteral("insert into log (log_date, log_time, log_da_code, log_da_name, log_gubun, "
                                         "log_kind, log_notice) values (:d, :t, :code, :name, 'EmptyTrash', 'P', :ip)"),
                          {{"d", text::dateText(log.at.date())},
                           {"t", log.at.time().toString(QStringLiteral("HH:mm:ss"))},
                           {"code", log.daCode},
                           {"name", log.daName},
                           {"ip", log.ip}});
            ++emptied;
        }
    });
    return emptied;
}

} // namespace kovantu::ledgers
