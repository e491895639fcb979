#pragma once

#include "app/picking.h"

#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <vector>

namespace kovantu::app {

// One row of the line grid of an estimate or purchase-order list (`esGrid2TV1` / `orGrid2TV1`),
// members named after its columns: the line's stored values, as the list shows them.
struct QuoteLine {
    bool choice = false; // CHOICE: the tick
    QString code;        // CODE
    QString pummyung;    // PUMMYUNG
    QString gukuk;       // GUKUK
    QString danwi;       // DANWI
    double su = 0;       // SU
    double dan = 0;      // DAN
    double gum = 0;      // GUM
    double vat = 0;      // VAT
    double sum = 0;      // SUM
    QString prvat;       // PRVAT: TaxType letter
    int prno = 0;        // PRNO: ed_pr_no / bad_pr_no
    int no = 0;          // NO: ed_no / bad_no
    QString bigo;        // BIGO: ed_message / bad_message
    QString state;       // STATE: the state as the list words it, "안함" for an open line
    QString nabdate;     // NABDATE: ed_nab_date / bad_nab_date, the completion date
};

// The employee columns of the focused document row (`dano`, `dacode`, `daname`, `handphon`).
struct QuoteEmployee {
    int dano = 0;
    QString dacode;
    QString daname;
    QString handphon;
    QString mail; // es_mail / ba_mail
};

// The focused row of the header grid (`esGrid1TV1` / `orGrid1TV1`).
struct QuoteDocumentRow {
    QString cucode; // cucode: the customer code copied onto the document
    QString susin;  // susin: the receiver name
    // nullopt when the employee columns could not be read: the deal then has no employee.
    std::optional<QuoteEmployee> employee;
    QString date, delivery; // 작성일자, 출고예정일 / 입고예정일
    QString kind;           // es_kb_gubun; empty for an order
    QString reference, tel, fax;
    QString msg1, msg2, msg3, msg4;
    double amount = 0; // es_gum / ba_gum
};

// What the deal entry reads of the estimate list (`TEstimateManagement_f`) or the purchase-order
// list (`TOrderManagement_f`) that opened it, and the refresh it calls after a save. A list
// inherits it beside its widget class and registers itself with setPickWindow under its class
// name; the deal entry finds it with quoteOpener.
class QuoteOpener {
public:
    virtual ~QuoteOpener() = default;

    int cu_no = 0;    // customer of the focused document (the lists never open for 0)
    int SelectNO = 0; // es_no / ba_no of the focused document

    // The focused document row of the header grid.
    virtual QuoteDocumentRow focusedDocument() const = 0;
    // Every line of the document in line order, ticked or not, whatever the grid's filter and
    // sort show.
    virtual std::vector<QuoteLine> documentLines() const = 0;
    // Reloads the list for its chosen period.
    virtual void db_refresh() = 0;

    // ---- The cells the estimate and order lists provide beyond the deal entry's ----
    int da_no = 0; // es_da_no / ba_da_no of the focused document
    // Every cell of the focused upper row by its field ("state", "date", "delivery", "gubun",
    // "cucode", "susin", "reference", "tel", "fax", "gum", "dacode", "daname", "handphon", "mail",
    // "msg1".."msg4", "enddate", "condition", "no", "cuno", "dano"; orders without "gubun",
    // "enddate", "condition"); empty when no row is focused.
    virtual std::map<QString, QVariant> focusedHeaderCells() const { return {}; }
    // Every line of the document, as documentLines, each cell by field ("CHOICE", "YESORNO",
    // "FINISHDATE", "CODE", "PUMMYUNG", "GUKUK", "DANWI", "prvat2", "SU", "DAN", "GUM", "VAT",
    // "SUM", "BIGO", "PRNO", "PRVAT", "NO", "STATE").
    virtual std::vector<std::map<QString, QVariant>> lineCells() const { return {}; }
};

// The open window of that class as a QuoteOpener; null when none is open or it is no opener.
inline QuoteOpener *quoteOpener(const QString &className)
{
    return dynamic_cast<QuoteOpener *>(pickWindow(className));
}

} // namespace kovantu::app
