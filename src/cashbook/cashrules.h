#pragma once

// The cash book's rules: a money book's movements with the balance after each, the income and
// expense totals, and the writes of one cash-book entry (kinds I, J, K, L of `sugum`).
// Widget-free: the cash book window, its entry dialog, the benchmarks and the tests call them.

#include "platform/db/database.h"
#include "platform/db/rowreader.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <vector>

namespace kovantu::grid {
class GridModel;
}

namespace kovantu::cashbook {

// ---- kinds ----

// +1 for the money-in kinds E, I, K; -1 for the money-out kinds F, J, L; 0 otherwise.
int cashKindSign(QStringView kind);
// The other book's kind as a transfer row's 항목 and the panel's combo name it: as the books
// lists do, except that "6" reads "지불어음". Empty for a code outside "1" to "6".
QString transferTypeCaption(const QString &code);
// The panel's type combo items, index i standing for BookType i+1.
QStringList panelTypeItems();

// ---- the movements of one book ----

// The book's rows from :start on, with no upper bound, in no order: the engine takes them in the
// order of their pages through a bitmap of the book and date index, cheaper than a walk of the
// index in its order (a page visit per row) or a sort at the full declared width of every text
// column; readCashBook puts them in (su_date, su_no) order. The income/expense titles come from
// kCashTitlesSql, a handful of rows read once instead of a join on every row.
inline const QString kCashBookSql = QStringLiteral(
    "select s.su_no, s.su_date, s.su_gbcode_first, s.su_jukyo, s.su_cunick, s.su_bo_no, s.su_lboname,"
    " s.su_lbotype, s.su_write_no, s.su_skey, s.su_won, s.su_gmcode from sugum s"
    " where s.su_bo_no = :bo and s.su_date >= :start");
enum CashColumn {
    kCashNo, kCashDate, kCashKind, kCashJukyo, kCashCunick, kCashBoNo, kCashLboname, kCashLbotype, kCashWriteNo,
    kCashSkey, kCashWon, kCashTitle
};
inline const QString kCashTitlesSql = QStringLiteral("select ac_no, ac_gwamok from acount");

// One movement as the entries grid shows it.
struct CashRow {
    int no = 0;
    QString date;
    QString account; // 항목
    QString jukyo;
    QString link;    // 관련장부
    double income = 0, expense = 0;
    bool hasIncome = false, hasExpense = false;
    double balance = 0; // the book's balance after the row
    QString kind;
    int writeNo = 0;
    int skey = 0;
    QString enable; // "Y", "N" or empty for a kind that is neither
};

struct CashBook {
    double lastBalance = 0; // bo_prbalance as read
    std::shared_ptr<const db::RowSet> rows; // oldest first, kCashBookSql's columns
    std::shared_ptr<const std::unordered_map<int, QString>> titles; // ac_no → ac_gwamok
    std::vector<double> balances;           // after each row
    int size() const { return int(balances.size()); }
    CashRow row(int i) const; // i in the oldest-first order
};

// The present balance and the rows, two statements; the walk from the present balance back.
CashBook readCashBook(db::Database &db, int book, const QDate &start);
// The indices of the rows dated in [start, end] (compared as text), ascending; none when
// start > end.
std::vector<int> rowsInPeriod(const CashBook &book, const QDate &start, const QDate &end);

// The entries grid's records of the rows dated in [start, end] filled into a model whose columns
// are no, date, acount, memo, link, income, expense (null on the other side), balance,
// gbcodefirst, writeno, skey, enable: the model keeps the read and makes a cell when it is shown.
void fillCashRecords(grid::GridModel &model, const CashBook &book, const QDate &start, const QDate &end);

// ---- totals ----

// Money in (E, I) and out (F, J) of today, today's month and today's year; transfers leave
// them alone.
struct CashTotals {
    double dayIn = 0, dayOut = 0, monthIn = 0, monthOut = 0, yearIn = 0, yearOut = 0;
};
// One statement of six conditional sums over the book's rows of today's year.
CashTotals readCashTotals(db::Database &db, int book, const QDate &today);
// The same totals of a book read from `start` on: summed over its rows where they hold the whole
// of today's year, else read by readCashTotals.
CashTotals cashTotals(db::Database &db, int bookNo, const CashBook &book, const QDate &start, const QDate &today);

// "화면 계": the 입금 cells of kinds E, I, K and the 출금 cells of F, J, L over the given
// records (the rows the grid's filter lets through).
struct ScreenSums {
    double in = 0, out = 0;
};
ScreenSums screenSums(const grid::GridModel &model, const std::vector<int> &records);

// ---- one entry ----

// A line of the entry dialog.
struct CashLine {
    int gubun = 0;     // 0 금전출납, 1 금전이체
    QString account;   // the title's name, or the other book's type caption
    QString link;      // the other book's name (금전이체)
    double won = 0;
    int acbono = 0;    // the title's ac_no, or the other book's bo_no
    QString bocode;    // the other book's code (금전이체)
    QString jukyo;
};

struct CashEntry {
    QString side = QStringLiteral("J"); // "I" income, "J" expense
    QString date;                        // "yyyy-MM-dd"
    int bookNo = 0;
    QString bookCode, bookName;
    QString bookType; // the writing book's type caption, as the books grid shows it
    std::vector<CashLine> lines;
};

// The dialog's messages.
inline const QString kNoTransferTarget =
    QStringLiteral("관련장부를 선택하지 않았습니다. 금전이체할 장부를 선택하세요.");
inline const QString kSameBook = QStringLiteral(
    "작업장부와 관련장부가 같습니다. 서로 다른 장부를 선택하여 금전이체를 진행세요.");
inline const QString kTransferInIncome =
    QStringLiteral("[수입]에서는 금전 이체가 되지 않습니다.\n금전출납장의 [지출]을 선택하여 작업을 진행하세요.");
inline const QString kNoDate = QStringLiteral("작성일을 입력하지 않았습니다. 작성일을 입력하세요.");
inline const QString kNoBook = QStringLiteral("장부를 선택하지 않았습니다. 장부를 선택하세요.");
inline const QString kZeroAmountQuestion =
    QStringLiteral("금액이 입력되지 않았습니다. 금액이 0원인 상태로 계속 작업을 하시겠습니까?");
inline const QString kEntrySaveFailed =
    QStringLiteral("입출금 내역을 저장하지 못하여 모든 변경 내용을 취소하였습니다.");
inline const QString kEntryReadFailed = QStringLiteral("입출금 내역을 읽지 못했습니다.");
inline const QString kCashBookReadFailed =
    QStringLiteral("입출금 장부를 읽지 못하여 마지막으로 읽은 내용을 그대로 보여 줍니다.");
inline const QString kEntryDeleteFailed =
    QStringLiteral("거래를 삭제하지 못하여 모든 변경 내용을 취소하였습니다.");

// What refuses a line as typed (a memo holding a control character other than tab and line
// breaks among it); empty when it may be saved. The zero-amount question is the caller's.
QString lineRefusal(const CashLine &line, const CashEntry &entry);

// Deletes the rows of `oldKey` (when not 0) and inserts the entry's lines under a new key from
// GE_SUGUM_SKEY; returns that key, or 0 when there was no line to insert. Texts are cut to
// their widths. Throws UserError for a transfer line without a target book, and
// UserError(app::kDealAmountRefused) for an amount that is not app::storableAmount, and UserError
// naming the line for a memo lineRefusal refuses. Runs inside the caller's transaction.
int writeCashEntry(db::Database &db, const CashEntry &entry, int oldKey);

// The lines of a stored entry and its side; the entry's date and writing book.
struct StoredEntry {
    QString date;
    QString side; // "I" or "J" from the last row's kind; empty for another kind
    int writeNo = 0;
    std::vector<CashLine> lines;
};
StoredEntry readCashEntry(db::Database &db, int skey);

// Deletes the movement `no` of kind `kind`: an income or expense row alone, or of a transfer
// the writing-book leg and the leg after it within the entry. Runs inside the caller's
// transaction; returns the number of rows deleted.
int deleteCashRow(db::Database &db, int no, const QString &kind, int skey);

} // namespace kovantu::cashbook
