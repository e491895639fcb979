#pragma once

#include "app/amountrule.h"
#include "deals/entry/dealstate.h"
#include "platform/db/database.h"
#include "platform/errors.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kovantu::app {

// Who writes and when: the computer's date "yyyy-mm-dd" and the first 20 characters of the
// signed-in login ID. Passed in, so a test fixes the day and the user.
struct DealStamp {
    QString date;
    QString id;
    // Today and LoginItem.customerID.
    static DealStamp now();
    static DealStamp of(const QDate &day, const QString &loginId);
};

// What one header insert writes, and what its lines and rows copy from it. The writers cut the
// memo and the four copies to their CP949 widths; `detail` is written as given (the entry
// window does not cut its summary; a caller that must, cuts it first).
struct DealHeader {
    QString date;     // cs_date, and the lines' date
    int cu_no = 0;
    int da_no = 0;
    QString detail;   // cs_detail
    double supplyamt = 0; // goods header only
    double vatamt = 0;    // goods header only
    double salesum = 0;
    QString kind;     // DealKind: goods A-D, money E/F, discount G/H
    QString memo;     // cs_memo, 100 bytes
    QString maech;    // DealGroupKey, also on every line and row
    bool myung = false; // goods header only: cs_myung "Y"/"N"
    bool tax = false;   // goods header only: cs_tax "Y"/"N"
    QString cucode, cunick, dacode, daname; // copies on the header and its details
    // cs_insdate, cs_insid, cs_edtdate, cs_edtid; none of them is written when false.
    bool writeStamps = true;
    QString insdate, insid, edtdate, edtid;
    QString saveToken; // cs_save_token; not written when empty
};

// The part writers. Each runs inside the caller's transaction and starts none; a failure throws
// db::DbError with the database's text and the caller's transaction rolls everything back.
// The header writers give the key the database assigned to that very header.
int InsertGoodsHeader(db::Database &db, const DealHeader &header);
int InsertMoneyHeader(db::Database &db, const DealHeader &header);
int InsertDiscountHeader(db::Database &db, const DealHeader &header);

// One insert per row, first row first, with `dno` as the header key and the header's date,
// customer, employee, kind, group key and copies. Goods lines of an estimate passed into a
// sale (`workKind` "EstimateSale") or an order passed into a purchase ("OrderBuy") also mark
// the estimate or order line they came from (EDNO > 0) as delivered on the deal date.
void InsertGoodsLines(db::Database &db, const DealHeader &header, int dno, const std::vector<GoodsLine> &lines,
                      const QString &workKind = {});
// su_gmcode 1 for E, 3 for F. A row given its own date in `dates` (same order, empty: the
// header's) is written on that day, as an import's rows are.
void InsertMoneyRows(db::Database &db, const DealHeader &header, int dno, const std::vector<MoneyRow> &rows,
                     const QStringList &dates = {});
// su_gbcode_last from each row's code as it is (also one outside the table); su_gmcode 4 for G,
// 2 for H; no book.
void InsertDiscountRows(db::Database &db, const DealHeader &header, int dno, const std::vector<DiscountRow> &rows);

// The state of estimate `es_no` from its lines (N none delivered, M some, Y all), and the same
// for purchase order `ba_no`. Inside the caller's transaction.
void UpdateEstimateState(db::Database &db, int es_no);
void UpdateOrderState(db::Database &db, int ba_no);

// The message of a save refused because all three grids are empty while a stored deal is open:
// the rewrite would remove the stored deal without passing it to the trash.
extern const QString kDealSaveEmptyRefused;
// A save is refused with kDealAmountRefused when a number is none or an amount is too large to
// store: a quantity, price or amount that is not a finite number, or a line's supply, VAT or
// total, a part's total or a money or discount row of kAmountLimit or more in magnitude.

// What a save whose connection broke tells the user, as the next connection found it.
extern const QString kDealStoredDespiteLostConnection; // stored: the save went through
extern const QString kDealNotStoredLostConnection;     // not stored: save again
extern const QString kDealUnconfirmedLostConnection;   // no connection to look it up yet
extern const QString kDealStoredBeforeLostConnection;  // a later save found the earlier one stored

// A save whose connection broke (the server stopped, the network went) before its commit was
// confirmed, and whose deal the next connection did not find stored, or could not look up
// (state.saveUnconfirmed then stays set). message() is one of the sentences above; details()
// the database's text.
class DealSaveCutOff : public UserError {
public:
    enum class Stored { No, Unknown };
    DealSaveCutOff(Stored stored, const QString &details);
    Stored stored() const { return stored_; }
    const QString &details() const { return details_; }

private:
    Stored stored_;
    QString details_;
};

// Whether a header written by the save of `token` is stored. Throws db::DbError.
bool dealSaveStored(db::Database &db, const QString &token);

enum class DealSaveResult {
    Committed,
    // The commit's answer was lost with the connection; a new connection found the deal stored.
    StoredDespiteLostConnection,
};

// The save token every writer of deal headers shares; `token` and `unconfirmed` are the
// writer's own, kept from one attempt to the next (DealEntryState's saveToken and
// saveUnconfirmed for a deal).
//
// Before a save: while `unconfirmed` is set, looks the earlier `token` up: stored refuses
// (UserError kDealStoredBeforeLostConnection, nothing written twice), no connection throws
// DealSaveCutOff (Unknown), not stored clears `unconfirmed`.
void lookUpUnconfirmedSave(db::Database &db, const QString &token, bool &unconfirmed);
// The save itself: puts a new token into `token` and calls `work` with it, which writes it on
// every header (DealHeader::saveToken) inside the transaction it runs. When the connection
// breaks before that transaction's commit is confirmed (and `work` owned it), the connection
// is opened again and the token looked up: stored gives StoredDespiteLostConnection; not
// stored, or no answer (`unconfirmed` then stays set), DealSaveCutOff. Other failures pass on.
DealSaveResult runTokenSave(db::Database &db, QString &token, bool &unconfirmed,
                            const std::function<void(const QString &token)> &work);

// Writes the deal held in `state` as one transaction: in place (memos and issued boxes of a
// stored deal whose lines, rows and header boxes are untouched) or by deleting the stored
// headers and inserting the parts again, goods before money before discount, with a new group
// key when two or three parts are written. The estimate or order passed into the deal
// (`SelectNO` under WorkKind "EstimateSale" / "OrderBuy") gets its state in the same transaction.
//
// Between computers: the in-place update writes a header only while the columns it writes
// still hold what the window read (memo; issued boxes), and the rewrite deletes a header only
// while it still holds what the window read of the columns it writes again (date, the four
// copies, memo, issued boxes); a text longer than its cut also counts as read in its cut form.
//
// Each attempt writes a new token (state.saveToken) on every header it writes. When the
// connection breaks before the commit is confirmed, the connection is opened again and the
// token looked up: stored gives StoredDespiteLostConnection and the state as after a commit;
// otherwise DealSaveCutOff. While state.saveUnconfirmed is set, a save first looks the earlier
// token up: stored refuses (UserError kDealStoredBeforeLostConnection, nothing written twice),
// not stored saves, no connection throws DealSaveCutOff (Unknown) again.
//
// After a commit: MaSelectNO, SuSelectNO, HaSelectNO hold the new header keys (0 for a stored
// part removed because its grid is now empty), `maech` the new group key, and the held stamps
// those just written. On failure nothing of the deal changed in the database or in `state` and
// the exception passes on: db::DbError (the database's text), db::StaleRecord (a stored header
// to delete or update is gone or no longer holds what was read: another computer changed the
// deal, nothing was written), DealSaveCutOff, or UserError (kDealSaveEmptyRefused,
// kDealAmountRefused, kDealStoredBeforeLostConnection, or a text it would write holding a
// control character, naming the box or the tab, line and column), the last ones before any write.
DealSaveResult SaveDeal(db::Database &db, DealEntryState &state, const DealStamp &stamp = DealStamp::now());

} // namespace kovantu::app
