#pragma once

// The document cells of the printed tax invoice and bill pages, filled from one of three sources:
// the entry window (its boxes as shown), a register's focused row and items, or a paper batch
// row. The page draws them and knows none of the sources.

#include "invoices/paper/invoiceviews.h"

#include <QString>

#include <array>
#include <optional>

namespace kovantu::app {
class Settings;
}

namespace kovantu::invoices {

enum class CircleMark { Receipt, Claim, Neither };

struct PrintRow {
    QString month, day, item, size, quantity, price, amount, vat, memo;
};

struct PaperInvoicePrintData {
    bool bill = false;
    // Supplier (the business, from the settings row).
    QString supplierNo, supplierName, supplierBoss, supplierAddr1, supplierAddr2, supplierBiz, supplierItem;
    std::array<QString, 6> serial;   // cells 1 to 6
    CircleMark mark = CircleMark::Neither;
    std::array<QString, 10> receiverNo; // registration digit cells 1 to 10
    QString receiverName, receiverBoss, receiverAddr1, receiverAddr2, receiverBiz, receiverItem;
    QString year, month, day;
    QString blankCount;
    std::array<QString, 10> price; // supply digit cells _0 (10^9) to _9 (units)
    std::array<QString, 9> tax;    // VAT digit cells _0 (10^8) to _8 (units)
    std::array<PrintRow, 4> rows;
    int lastRow = 0; // the last filled item row, 1 to 4; 0 none ("- 이하여백 -" placement)
    QString total, money, moneycheck, billPart, uncollect;
    QString memo;
};

// "#,###": grouped whole number, zero empty. "#,###.###": up to three decimals, no trailing zeros.
QString formatWhole(double v);
QString formatDecimal(double v);

// The entry window's boxes, as texts (what the window shows).
struct EntryFields {
    QString bun1, bun2;
    bool printSerial = true, printDate = true, printMemo = true; // cbx_bun, cbx_date, cbx_memo
    int yc = -1; // cmb_yc: 0 영수, 1 청구, -1 none
    std::array<QString, 10> saup;
    QString name, captain, add1, add2, uptae, jongmok;
    QString year, month, day;
    QString blankCount;
    std::array<QString, 10> gong; // Edt_gong1 (units) ... Edt_gong10
    std::array<QString, 9> taxDigits; // Edt_tax1 (units) ... Edt_tax9
    struct Line {
        QString month, day, item, size, su, dan, won, tax, bigo;
    };
    std::array<Line, 4> lines;
    QString handsum, money, moneycheck, bill, uncollect;
    QString memo;
};

// The print options of the register and batch sources: se_bun, se_date, se_memo_prn.
struct PrintOptions {
    QString serial, date, memo;
    static PrintOptions of(const app::Settings &settings);
};

// The supplier block from the settings row.
void fillSupplier(PaperInvoicePrintData &d, const app::Settings &settings);

PaperInvoicePrintData fromEntryWindow(const EntryFields &f, bool bill);
// Throws UserError when the document has more item rows than the page (four): nothing is
// dropped silently.
PaperInvoicePrintData fromRegister(const RegisterDocRow &row, const std::vector<RegisterItemRow> &items,
                                   const PrintOptions &options, bool bill);
PaperInvoicePrintData fromBatch(const BatchPrintRow &row, const PrintOptions &options, bool bill);

extern const QString kTooManyRowsForPaper;

} // namespace kovantu::invoices
