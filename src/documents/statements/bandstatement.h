#pragma once

// What a band statement (Tmyungse5_f, Tmyungse2_f) prints, read straight from the database and
// the in-memory settings row when the statement is made: the deal group of the chosen header,
// its goods lines, the customer, the employee, the balance before the deal, and the rows the
// report pulls page by page with their page totals. Widget-free: the layouts paint it, tests
// read it.

#include "app/settings.h"
#include "platform/db/database.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace kovantu::statements {

// The two band layouts: two copies of 15 rows on a page, or one copy of 45.
enum class BandLayout { Myungse5, Myungse2 };
int rowsPerPage(BandLayout layout); // R: 15 or 45

// What a PrintCallerMode value tells a band layout. Only the eight values of the deal entry,
// the two ledgers and the batch issue are known; any other leaves the statement without a
// header (an empty form).
struct CallerMode {
    bool known = false;
    bool print = false;     // "…_Print": the caller prints at once; "…_Preview": it previews
    bool dealEntry = false; // "Deal_…": the receiver box from the deal entry's edits
};
CallerMode callerMode(const QString &printCallerMode);

// One side's particulars in a statement box.
struct Party {
    QString saupcode, name, daepyo, add1, add2, uptae, jongmok;
};

// The deal entry's receiver edits as they stand (edt_name, med_saupcode, …, edt_tel1, edt_tel2).
struct ReceiverEdits {
    Party party;
    QString tel1, tel2;
};

// One printed row: the six cells already formatted.
struct BandRow {
    enum class Kind { Line, Discount, Money, Empty };
    Kind kind = Kind::Empty;
    QString no, text, quantity, price, amount, vat;
    QString monthDay; // "mm/dd" of the selective statement's month/day column
};

struct BandPage {
    std::vector<BandRow> rows; // in print order; R rows except on a statement without any part
    // The page totals as the footer shows them: sums of the shown amount and VAT cells of the
    // page's rows. Empty on a page that printed no row; the VAT total stays empty under "합계액".
    QString amountTotal, vatTotal;
};

struct BandStatement {
    BandLayout layout = BandLayout::Myungse5;
    int rows = 15; // R

    int SelectNO = 0;
    CallerMode mode;
    int cu_no = 0;
    QString myungse_date;
    QString DealKind;
    int select_no_mae = 0, select_no_su = 0, select_no_hal = 0;
    double select_won_mae = 0, select_won_su = 0, select_won_hal = 0;
    QString select_memo_mae, select_memo_su, select_memo_hal;

    // B, C, F, H: the customer is the supplier, and the boxes trade places.
    bool purchase = false;
    Party business; // my_ columns
    Party receiver; // the customer (or the deal entry's edits); its name without spaces
    bool receiverNameSmall = false; // more than 20 CP949 bytes: 7 pt regular, cell lowered
    QString employee;               // da_name of the header, "담당자 :"
    QString receiverTel;            // left part of footer line 4

    QString message1, message2, message3;
    double previousBalance = 0;
    // The four footer boxes as printed, empty where an option switches a value off.
    QString deposit, total, receivable, present;

    int pageCount = 1; // printed after "/" on footer line 4; at least 1
    std::vector<BandPage> pages; // at least one

    // Paper and margins, mm.
    double topMm = 0, leftMm = 0;
    double bottomMm() const { return 20 - topMm; }
    QString paper; // ga_newpaper: "1" preprinted form, "2" form with the business printed on it

    // The selective statement's month/day column: the layout has it, and prints it (ga_pr_date);
    // a layout with the column that does not print it widens the product text instead.
    bool monthDayColumn = false;
    bool monthDayPrinted = false;

    QImage stamp;   // null: none printed
    QSizeF stampMm; // its printed size
};

// Reads and lays out one statement. `dealEntry` holds the deal entry's receiver edits, used
// when the caller mode is a "Deal_…" one. Throws db::DbError when a read fails; a header that
// is gone gives a statement without rows.
BandStatement readBandStatement(db::Database &db, const app::Settings &settings, BandLayout layout,
                                const QString &printCallerMode, int selectNo,
                                const std::optional<ReceiverEdits> &dealEntry = std::nullopt);

// What every band statement takes from the settings row: messages 1 and 2, margins, paper,
// the business's particulars and the stamp.
void readStatementSettings(BandStatement &st, const app::Settings &settings);
// Each page's totals of its shown amount and VAT cells; the VAT total only when `vatTotals`.
void addPageTotals(std::vector<BandPage> &pages, bool vatTotals);

// The receiver's name as the box prints it: every space removed.
QString receiverBoxName(const QString &name);
// The name takes the small font: more than 20 bytes in CP949 once the spaces are gone.
bool receiverNameIsLong(const QString &name);

} // namespace kovantu::statements
