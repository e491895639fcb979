#pragma once

// The rules of the electronic tax invoice and bill windows without the windows: the item rows'
// amounts, the checks before a save or an issue, the receiver number as it is typed, the serial
// buttons and guard, the rows a deal's lines make, and the save of the document.

#include "app/settings.h"
#include "deals/entry/dealstate.h"
#include "invoices/etax/electronicinvoice.h"
#include "invoices/paper/invoicerecords.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kovantu::db {
class Database;
}

namespace kovantu::invoices::etax {

// One row of the item grid hwGrid1TV1, members named after the loader's keys.
struct GridRow {
    QString wol, il, pummyung, gukuk, taxType, bigo;
    double su = 0, dan = 0, gum = 0, vat = 0, sum = 0; // a bill: gum only
};

// The window's rounding of its rows: the deal entry's settings ki_total_handle / ki_vat_handle.
struct RowRule {
    app::Rounding amount = app::Rounding::HalfUp;
    app::Rounding vat = app::Rounding::HalfUp;
    static RowRule of(const app::Settings &settings);
};

// CalcInGrid on one row. A tax invoice: the deal entry's line rule by the row's 과세구분
// ("포함", "별도"); a zero-rated document takes quantity × price unrounded with no VAT; another
// 과세구분 leaves the row as it is. A bill: supply = quantity × price, not rounded.
void calcInGrid(GridRow &row, bool zeroRated, bool bill, const RowRule &rule);
// A typed 공급가액: the VAT of it by ki_vat_handle (일반), then the total.
void applySupplyEdit(GridRow &row, bool zeroRated, const RowRule &rule);
// A typed 세액: the total.
void applyVatEdit(GridRow &row, bool zeroRated);

struct Totals {
    double gum = 0, vat = 0, sum = 0;
};
// CalcTaxAll: the rows' amounts summed on their decimals.
Totals calcTaxAll(const std::vector<GridRow> &rows);

// The checks before a save or an issue; empty when they pass.
QString checkRows(const std::vector<GridRow> &rows, bool bill);

extern const QString kNoRows;
extern const QString kNoItemName;
extern const QString kNoSupplyAndVat;
extern const QString kNoBillSupply;
extern const QString kRowLimit;      // the 16-row refusal (ends with a blank)
extern const QString kAskDelete;
extern const QString kSaved;         // "저장 완료."
extern const QString kNoServiceSaved; // the no-service branch's notice after its save
extern const QString kMonthChanged;   // the date rule's box
extern const QString kForeignerNote;
extern const QString kTooManyDealLines; // the 16-item box of a deal folded into one row
inline constexpr int kMaxRows = 16;

// 사업자등록번호 / 주민등록번호 / 외국인.
enum class ReceiverKind { Company, Person, Foreigner };
// The receiver number after a key release: hyphens placed by the kind (edt_RconumberKeyUp).
QString typedRegistration(const QString &text, ReceiverKind kind);
// A receiver number of the wrong digits for its kind (10; 13) can neither be sent nor stored;
// the sentence saying so, or empty.
QString receiverNumberProblem(const QString &number, ReceiverKind kind);

// "+" / "-": the serial stepped by one, kept within 0001 to 9999; a box that holds no number
// stays as it is.
QString steppedSerial(const QString &bun2, int step);

// IssueMethod of a link state: "S", "H", else "N".
QString issueMethodOf(const QString &elecTaxState);

// Before a document is sent: the proposed serial is still free (no stored document holds it and
// the month's counter did not reach it). nullopt: free; otherwise the month's next free serial.
std::optional<QString> serialTakenMeanwhile(db::Database &db, const QString &bun1, const QString &bun2,
                                            bool proposed);
QString serialChangedNotice(const QString &bun1, const QString &was, const QString &now);

// Where the lines of a deal come from (their notices differ).
enum class DealSource { DealEntry, CustomerLedger, PeriodLedger };
// The rows a deal's goods lines make at the opening: the window's class of lines (taxed 포함 and
// 별도 for a tax invoice, exempt for a bill), line by line up to 16, folded into one summary row
// beyond 16 or by the setting "..외".
struct DealRows {
    std::vector<GridRow> rows; // empty: none taken (the window keeps its blank row)
    bool folded = false;       // more than 16 lines listed one by one: kTooManyDealLines first
    QString notice;            // the box naming the lines left out; empty: none
    bool taken = false;        // a line went into the rows
};
DealRows dealRows(const std::vector<app::GoodsLine> &lines, DealSource source, bool bill, bool summaryMode,
                  const QDate &writingDate);

// The receiver of a customer record, read by its key; none for an unknown key.
std::optional<PartnerParty> customerPartner(db::Database &db, int cu_no);

// The document the window saves, in the form of the shared writer. Stores each grid row with
// its amounts as they stand.
struct ElectronicSave {
    InvoiceDocument doc;
    int editKey = 0; // te_no / bi_no of the document an edit updates; 0 a new one
};
SaveResult saveElectronic(db::Database &db, const ElectronicSave &save, const QStringList &taxList);

} // namespace kovantu::invoices::etax
