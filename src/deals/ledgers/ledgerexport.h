#pragma once

// The Excel exports of both deal ledgers ("상세", "거래", "적요") without widgets: what each
// ledger hands over, the detail rows of its deals (read in two statements for all of them), and
// the sheets written cell by cell into a workbook. The windows' actions (ledgerexportframe.h)
// add the rights and data checks, the progress gauge, the save dialog and the open offer.
//
// One sheet policy for every export: a code is a text cell, also one of digits only ("00123");
// a date is a text cell; amounts, quantities and prices are number cells; an empty text is a
// text cell that holds nothing; a cell the layout leaves out gets no cell at all.

#include "deals/ledgers/balancewalk.h"
#include "deals/ledgers/ledgerview.h"
#include "platform/db/database.h"

#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

namespace kovantu::grid {
class GridModel;
}
namespace kovantu::xlsx {
class WorkbookWriter;
}

namespace kovantu::ledgers {

enum class LedgerExportKind {
    Screen,  // "화면": the grid as shown (the grid's own export)
    Detail,  // "상세": every deal with its detail rows
    Lines,   // "거래": one row per detail row
    Summary, // "적요": one row per deal
};

// The proposed file name: "거래처별 거래장 상세", "기간별 거래장 거래", ...
QString exportFileName(LedgerKind ledger, LedgerExportKind kind);

inline const QString kExportNeedsCustomer =
    QStringLiteral("거래처를 선택한 다음 엑셀로 내보내기 작업을 진행하세요.");
// The two lines of the no-data error, joined by a carriage return as stored.
QString exportNoDataText(LedgerKind ledger);

// ---- the detail rows of deals ----

// One goods line (kinds A–D), money row (E, F) or discount row (G, H) of a deal.
struct DealDetailRow {
    enum Type { Goods, Money, Discount };
    Type type = Goods;
    int line = 0;        // ch_no / su_no: the order within the deal
    QString groupCode;   // pb_code (empty when the product or its group is gone)
    QString groupName;   // pb_name
    QString code;        // ch_pr_code / su_bocode
    QString name;        // ch_pr_pummyung / su_boname / the DiscountKind word (empty: none)
    QString spec, unit;  // ch_pr_gukuk, ch_pr_danwi
    double quantity = 0, price = 0, amount = 0, vat = 0;
    double total = 0;    // ch_salesum / su_won
};

// A deal whose detail rows are wanted: its header key, DealKind and date.
struct DealRef {
    int no = 0;
    QString kind;
    QString date;
};

// The detail rows of a set of deals, by header key, each deal's rows in line order.
class DealDetails {
public:
    const std::vector<DealDetailRow> &of(int header) const;
    int rowCount() const { return rows_; }

private:
    friend DealDetails readDealDetails(db::Database &, const std::vector<DealRef> &, int);
    std::unordered_map<int, std::vector<DealDetailRow>> byHeader_;
    int rows_ = 0;
};

// The goods lines of the goods deals and the money or discount rows of the others among
// `deals`, in at most two statements (lines, rows) over the headers dated between the earliest
// and the latest deal (and of `customer` when > 0); rows of headers not in `deals`, and rows of
// another class than the deal's kind, are left out. A deal of a kind outside A–H has none.
// Throws db::DbError.
DealDetails readDealDetails(db::Database &db, const std::vector<DealRef> &deals, int customer = 0);

// ---- what the ledgers hand over ----

// The ledger by customer: the chosen customer, the period boxes' texts and the walk it shows
// (dxMemData1), also its headers after the end date, which the exports leave out.
struct CustomerExportSource {
    int customer = 0;
    QString code, nick; // cu_code, cu_nick of the chosen customer
    QString start, end; // "yyyy-MM-dd"
    const CustomerLedger *ledger = nullptr;
};

// One record of the ledger by period's list as the exports take it (the staging table): the
// deal amount of kinds A–D, the payment of E, F and the discount of G, H (from its "할인액"
// column: the list keeps a discount's total there, its "결제액" holds 0); both 0 for other kinds.
struct PeriodDealRecord {
    int no = 0;
    QString date, gubun, cucode, cunick, dacode, daname, jukyo, memo, kind;
    double dealAmount = 0;    // m_ipchul, "거래액"
    double paymentAmount = 0; // m_suji, "결제액"
};

// Every record of the list by record index (the order it was loaded in, whatever the user's
// sort, grouping or filter); the model's fields are those of kPeriodDealFields.
std::vector<PeriodDealRecord> periodDealRecords(const grid::GridModel &model);

struct PeriodExportSource {
    QString start, end;
    std::vector<PeriodDealRecord> records;
};

// ---- the sheets ----

// Called once per source record, whether or not it gives sheet rows (the progress gauge).
using ExportStep = std::function<void()>;

// How many steps an export takes: the ledger's headers (all of them, also those outside the
// period) or the list's records.
int exportSteps(const CustomerExportSource &source);
int exportSteps(const PeriodExportSource &source);

// Writes the "상세", "거래" or "적요" sheet of the ledger into the workbook's current sheet (its
// first one). Returns the number of data rows written below the header row. Throws
// db::DbError when the detail rows cannot be read.
int writeLedgerExport(db::Database &db, xlsx::WorkbookWriter &book, LedgerExportKind kind,
                      const CustomerExportSource &source, const ExportStep &step = {});
int writeLedgerExport(db::Database &db, xlsx::WorkbookWriter &book, LedgerExportKind kind,
                      const PeriodExportSource &source, const ExportStep &step = {});

} // namespace kovantu::ledgers
