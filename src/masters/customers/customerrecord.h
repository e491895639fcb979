#pragma once

#include "app/codewords.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/recordupdate.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kovantu::app {

class Settings;

// ---- column widths of `customer` (CP949 bytes) ----

// The byte width of a text column of `customer` ("cu_name" → 40); 0 for a column without one.
int customerColumnWidth(const QString &column);
// The text cut to its column's width; a column without a width keeps the text whole.
QString cutCustomerText(const QString &column, const QString &text);

// ---- code words of the stored letters ----

// The stored letters of kind, in the order of their words below (tax types and price levels
// are the program's, in app/codewords.h).
inline const QStringList kCustomerKindLetters{QStringLiteral("O"), QStringLiteral("I"), QStringLiteral("M")};
// CustomerKind in list order: "매출처" O, "매입처" I, "혼합처" M.
inline const QStringList kCustomerKindWords{QStringLiteral("매출처"), QStringLiteral("매입처"),
                                            QStringLiteral("혼합처")};

// The word of a stored letter; empty for a letter outside the set.
QString customerKindWord(const QString &letter);
// The letter of a word: "매입처" I, "혼합처" M, anything else O.
QString customerKindLetter(const QString &word);

// ---- the register's write ----

// Whether another customer already holds the code as it would be stored: cut to its width
// first, so a long code that cuts to a taken one is found here, not by the unique index.
bool isCustomerCodeTaken(db::Database &db, const QString &code);
// Inserts the customer from its register columns (texts cut to their widths, the present
// balance equal to the opening one, in trade) and returns its key from the insert itself. Runs
// inside the caller's transaction.
int insertCustomer(db::Database &db, const db::Params &columns);
// Writes the register columns the user changed of customer `no`, only where each still holds
// what the window read (db::updateChangedColumns; StaleRecord when another computer changed one
// or deleted the customer). The present balance and the in-trade flag are never written here:
// they belong to the database and to the toggle. False when there was nothing to write. Runs
// inside the caller's transaction.
bool updateCustomer(db::Database &db, int no, std::vector<db::ColumnChange> changes);

// ---- the customer lists of the register, the picker and the bulk windows ----

// The search modes, in list order.
inline const QStringList kCustomerSearchModes{QStringLiteral("거래처명으로"), QStringLiteral("이름으로"),
                                              QStringLiteral("전화번호로"), QStringLiteral("주소로"),
                                              QStringLiteral("코드로")};
// The columns a search mode (an index into kCustomerSearchModes) looks in, c being customer and
// d the employee in charge; any other index searches by name.
QStringList customerSearchColumns(int mode);
// " order by …" of a customer list (c = customer) by the list order setting; empty for any
// other order.
QString customerListOrder(const Settings &settings);

// ---- the copies of code, nick and employee in the deal tables ----

// What to rewrite in this customer's deal headers (maechul_sum), goods lines (maechul) and
// money rows (sugum). Each set member rewrites its copies; an unset one leaves them alone.
struct CustomerCopyRewrite {
    std::optional<QString> code;  // cs_cucode, ch_cucode, su_cucode (cut to 20 bytes)
    std::optional<QString> nick;  // cs_cunick, ch_cunick, su_cunick (cut to 40 bytes)
    // The new employee key: key, code (20 bytes) and name (30 bytes) of that damdang row;
    // a key without a row (0 among them) writes empty code and name.
    std::optional<int> employee;
    bool isEmpty() const { return !code && !nick && !employee; }
};

// Rows rewritten per table.
struct CustomerCopyCounts {
    int maechulSum = 0;
    int maechul = 0;
    int sugum = 0;
};

// Rewrites the copies of one customer, whatever the date of its rows; trash, estimates,
// orders and tax invoices are not touched. Runs inside the caller's transaction (it starts
// none); a database error throws db::DbError. `step` runs after the employee's look-up and after
// each table, for a progress gauge.
CustomerCopyCounts rewriteCustomerCopies(db::Database &db, int customer, const CustomerCopyRewrite &what,
                                         const std::function<void()> &step = {});

} // namespace kovantu::app
