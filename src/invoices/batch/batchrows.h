#pragma once

// The batch grid row is the document of a batch issue: one row per customer, built from the
// customer's deal lines of a period on one side and of one tax type, less the period's
// discounts when asked. The inquiry, the lines behind a row and the texts and amounts of a row.

#include "invoices/batch/batchkind.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace kovantu::invoices::batch {

enum class BatchSide { Sale, Purchase }; // cmb_gubun 0 매출, 1 매입

// The criteria of one inquiry, kept with its rows: the deals a saved row marks are those the
// inquiry summed, whatever the period fields show by then.
struct BatchCriteria {
    BatchSide side = BatchSide::Sale;
    bool zeroRated = false;    // cmb_cds1 "영세" (tax invoices only)
    bool withDiscount = false; // cmb_cds2 "할인 포함"
    QString start, end;        // "yyyy-mm-dd", inclusive
};

// One batch grid row; the cells a user may empty are optional.
struct BatchRow {
    int order = 0; // 순서, 1 upward in inquiry order
    bool chosen = true;
    int cu_no = 0;
    QString bun1, bun2; // 번호1 ("YYMM" or "실패"), 번호2
    QDate date;         // 작성일자
    QString saup, subcode, name, daepyo;
    QString pummyung;
    std::optional<double> gum, vat, sum; // a bill row has 공급가액 only
    QString yc; // "영수" / "청구"
    QString bigo;
    QString damdang1, tel1, email1, damdang2, tel2, email2;
    QString add1, add2, uptae, jongmok;
    std::optional<double> money, moneycheck, bill, uncollect;

    // Ticked and not saved yet: the next run takes it.
    bool pending() const { return chosen && bun2.isEmpty(); }
};

struct BatchAmounts {
    double total = 0, supply = 0, vat = 0;
};
// B = mc_sum (less hi_sum with the discount) to the whole won, halves to even; the supply value
// the whole number nearest B × 10/11 and the VAT the rest; zero-rated documents carry no VAT.
BatchAmounts batchAmounts(double mcSum, double hiSum, bool withDiscount, bool zeroRated);

// The first name alone, or with " 외 " and the number of the other named lines.
QString batchItemText(const QString &firstName, int namedLines);

// The letters of the line set for the kind and criteria.
QString dealKindCondition(BatchSide side, const QString &column);
QString taxTypeCondition(const BatchWindowKind &window, bool zeroRated, const QString &column);

// What the inquiry fills in besides the database's values.
struct BatchDefaults {
    QDate date;          // nowdate of the main window
    QString youngsu;     // se_youngsu
    QString orderBy;     // ki_orderby
};

// LoadBatchRows: one statement over every customer with lines in the set; customers whose
// lines sum to 0 (or who have discounts only) get no row. Throws db::DbError.
std::vector<BatchRow> LoadBatchRows(db::Database &db, const BatchWindowKind &window, const BatchCriteria &criteria,
                                    const BatchDefaults &defaults);

// One row of the lines grid.
struct BatchLine {
    QString date, gubun, code, pummyung, gukuk, danwi;
    double su = 0, dan = 0, gum = 0, vat = 0, sum = 0;
};
// LoadCustomerLines: the customer's line set (and with the discount its discount headers, as
// "할인" rows of minus their total), by date. Throws db::DbError.
std::vector<BatchLine> LoadCustomerLines(db::Database &db, const BatchWindowKind &window,
                                         const BatchCriteria &criteria, int cu_no);

// The chosen, unsaved rows' count and sums (ShowChosenTotals).
struct ChosenTotals {
    int count = 0, all = 0;
    double supply = 0, vat = 0, total = 0;
};
ChosenTotals chosenTotals(const std::vector<BatchRow> &rows);

} // namespace kovantu::invoices::batch
