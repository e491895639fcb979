#pragma once

// The trash of deal headers, without widgets: the ledgers' "삭제" (one header into the trash),
// and the trash window's list, 90-day rule, "복원" and "비우기". Every write is one transaction
// (db::withTransaction, joining an active one); a failure rolls all of it back and throws
// db::DbError, and the caller shows the matching k…Failed sentence and runs no success step.

#include "app/dealtrashcopy.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kovantu::ledgers {

// ---- "삭제" of both ledgers ----
//
// The ledger's ac_del, in this order:
//   1. app::CheckPermission(dm, "da_deal_e");
//   2. SelectNO == 0 (no deal clicked): inform kNoDealToTrash, end (no question);
//   3. confirm kMoveToTrashQuestion (Yes/No); anything but Yes ends;
//   4. moveDealToTrash(dm.FDConnection1, SelectNO);
//        Moved     -> refresh as after a delete (by customer: WriteContentsToGrid, clear and
//                     focus edt_find; by period: clear the selection, then WriteContentsToGrid);
//        Gone      -> inform kDealGoneFromTrash, then the same refresh (the list was stale);
//        DbError   -> error kMoveToTrashFailed; nothing else (no refresh, selection kept).

inline const QString kMoveToTrashQuestion = QStringLiteral("선택한 거래를 휴지통으로 옮기겠습니까?");
inline const QString kNoDealToTrash =
    QStringLiteral("거래 LIST에서 휴지통으로 옮길 거래를 먼저 선택(클릭)하고 삭제 작업을 진행하세요.");
inline const QString kDealGoneFromTrash =
    QStringLiteral("선택한 거래는 이미 삭제되어 휴지통으로 옮길 수 없습니다. 거래 LIST를 다시 불러옵니다.");
inline const QString kMoveToTrashFailed =
    QStringLiteral("거래를 휴지통으로 옮기지 못하여 모든 변경 내용을 취소하였습니다.");

enum class TrashMove {
    Moved,   // the header and its details are in the trash and gone from the deal tables
    NoDeal,  // header was 0: nothing written
    Gone,    // no such header any more (deleted or edited away since the click): nothing written
};

// Moves one deal header (cs_no) with its goods lines or money/discount rows into the trash and
// deletes it; the other headers of its group (cs_maech) stay. The database moves the balances.
TrashMove moveDealToTrash(db::Database &db, int header, const app::TrashStamp &stamp = app::TrashStamp::now());

// ---- the trash window ----

inline const QString kRestoreFailed =
    QStringLiteral("선택한 거래를 복원하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kEmptyFailed =
    QStringLiteral("선택한 거래를 비우지 못하여 모든 변경 내용을 취소하였습니다.");

// The 90-day rule: true ("가능") when `now` minus 90 days is later than the start (00:00) of
// the deletion day; false ("안됨") for anything that is not a "yyyy-mm-dd" date.
bool mayEmpty(const QString &deldate, const QDateTime &now);

struct TrashListFilter {
    bool byDeleteDate = false;          // "삭제일자": ds_deldate; "거래일자": ds_date
    QString startdate, enddate;         // "yyyy-mm-dd", inclusive
    std::optional<int> onlyEmployee;    // da_view "N": the employee's own da_no
};

// One listed trash header, texts as stored.
struct TrashRow {
    int no = 0; // ds_no
    QString date, kind, cucode, cunick, dacode, daname, detail, memo, maech;
    double supplyamt = 0, vatamt = 0, salesum = 0;
    QString deldate, delid, insdate, insid, edtdate, edtid, businessnumber, myung, tax;
    int cu_no = 0, da_no = 0;
    bool mayEmpty = false; // the 90-day rule at load time
};

// One statement, in deal-date order (ds_date, ds_no) whichever date filters. A start after
// the end lists nothing.
QList<TrashRow> loadTrashList(db::Database &db, const TrashListFilter &filter, const QDateTime &now);

// A detail row of a trash header, in key order; the product group is the product's present one.
struct TrashLine {
    int no = 0, pr_no = 0;
    QString groupName, code, name, gukuk, danwi, vat;
    double salesu = 0, saledan = 0, salegum = 0, salevat = 0, salesum = 0;
};
struct TrashCashRow {
    int no = 0;
    QString bocode, boname, gbcodeLast;
    double won = 0;
};
QList<TrashLine> trashLines(db::Database &db, int header);
QList<TrashCashRow> trashCashRows(db::Database &db, int header);

// What a restored header gets as its entry stamp.
struct RestoreStamp {
    QString insdate; // "yyyy-mm-dd"
    QString insid;   // the first 20 characters of the login ID
    static RestoreStamp now();
    static RestoreStamp of(const QDate &day, const QString &loginId);
};

// The customer codes (ds_cucode, each once, in header order) of those trash headers whose
// customer no longer exists (deleted, or merged away: its key is 0 or matches no customer).
// Such a header would come back as a deal of no customer. A few statements for any number.
QStringList deletedCustomerCodes(db::Database &db, const QList<int> &headers);
// "거래처(코드 G7)가 삭제되어 선택한 거래를 복원할 수 없습니다."
QString restoreRefusedForCustomers(const QStringList &codes);

// Restores the trash headers `headers` (ds_no) in the given order as new deals: a new header
// (key from its insert, cs_edtid "휴지통복원", cs_edtdate empty, group key and issue flags as
// stored), its lines or rows under the new key in their old key order, the trash rows deleted.
// A header no longer in the trash fails the whole restore. A header whose customer no longer
// exists refuses it before anything is written (UserError, restoreRefusedForCustomers). Returns
// the new cs_no per header.
QList<int> restoreFromTrash(db::Database &db, const QList<int> &headers,
                            const RestoreStamp &stamp = RestoreStamp::now());

// The "EmptyTrash" log row's values.
struct EmptyTrashLog {
    QDateTime at;          // log_date, log_time
    QString daCode, daName; // the signed-in employee
    QString ip;            // this computer's address
};

// Deletes the trash headers `headers` with their details for good, one "EmptyTrash" log row per
// header deleted. The caller passes only rows that may be emptied. Returns the headers deleted.
int emptyTrash(db::Database &db, const QList<int> &headers, const EmptyTrashLog &log);

} // namespace kovantu::ledgers
