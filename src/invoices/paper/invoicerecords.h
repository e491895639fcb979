#pragma once

// The stored tax invoices (tex, texdetail) and bills (bil, bildetail) and the monthly serial
// counter they share: the one writer every issue path saves through, and the serial proposal.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovantu::invoices {

enum class DocumentKind { TaxInvoice, Bill };

// CP949 byte widths of the texts a writer cuts to.
namespace width {
inline constexpr int Name = 40, Captain = 30, Address = 70, Uptae = 40, Jongmok = 40, Memo = 200;
inline constexpr int Product = 40, Size = 30, LineNote = 20, Saup = 15;
inline constexpr int SubCode = 4, Contact = 30, Tel = 30, Email = 70;
} // namespace width

// A whole won, halves to the even neighbour, in 64 bits (amounts beyond 2^31 won round too).
double roundWon(double value);

// One item row as the window holds it.
struct InvoiceLine {
    QString wol, il, product, gukuk, bigo;
    double su = 0, dan = 0;
    double gum = 0; // supply value (a bill's row amount)
    double vat = 0; // tax invoices only
};

// The paper windows' "line used" rule: any of month, day, item or size (규격) holds text, or
// any amount differs from 0. A note alone does not make a line.
bool lineUsed(const InvoiceLine &line);

// The receiver's sub-workplace number and two contacts of an electronic document.
struct InvoiceContacts {
    QString subcode;
    QString damdang, tel, email;
    QString damdang2, tel2, email2;
};

// One document as its window holds it. Texts are cut by the writer; amounts are rounded as
// SaveOptions says.
struct InvoiceDocument {
    DocumentKind kind = DocumentKind::TaxInvoice;
    QString date; // "yyyy-mm-dd"
    QString bun1, bun2;
    // The serial is the window's proposal, not typed: if another computer stored that number
    // meanwhile, the save takes the month's next free one instead.
    bool serialProposed = true;
    QString yc;    // "y", "c" or empty
    QString gubun; // "매출" or "매입"
    double salegum = 0, salevat = 0, salesum = 0; // a bill: salesum only
    QString saup, name, captain, add1, add2, uptae, jongmok;
    QString bigo;
    double money = 0, moneycheck = 0, bill = 0, uncollect = 0;
    QString method = QStringLiteral("P");
    QString doctype; // "01", "02" or "05"; empty stores NULL
    std::vector<InvoiceLine> lines; // in slot order; unused ones are skipped
    // Electronic documents: written on insert and on update; none leaves the columns alone.
    std::optional<InvoiceContacts> contacts;
};

struct SaveOptions {
    int updateKey = 0;        // 0: a new document; else the te_no / bi_no to update
    bool roundLines = true;   // item amounts to whole won (paper tax invoice); else as held
    bool roundTotalOnUpdate = true; // false: the paper bill's update stores its total as held
    bool updateMemoAndKind = true;  // the update also writes the memo and the kind
    // Every line is stored, an unused one too (the electronic windows store each grid row);
    // a line's total is then its supply + VAT on their decimals.
    bool everyLine = false;
};

struct SaveResult {
    int key = 0;
    QString bun1, bun2;
    // Set when the serial was another document's, or a proposal taken elsewhere meanwhile, and
    // the month's next free one was stored instead.
    QString notice;
};

// Writes the document, the serial counter (new documents only) and cs_tax "Y" of the listed
// deals (sorted, deduplicated) inside the active transaction; callers wrap it, with their
// refresh, in one db::withTransaction. The counter row is locked first, so two computers never
// store one proposed serial; no serial a tax invoice or bill holds is stored again, and the
// counter never goes back. Throws db::DbError, or UserError when an update's document is
// gone or a month has no free serial left.
SaveResult writeInvoice(db::Database &db, const InvoiceDocument &doc, const QStringList &taxList,
                        const SaveOptions &options = {});

// The serial's first part for a writing date "yyyy-mm-dd": "YYMM".
QString serialMonth(const QString &date);

// The month's next serial: the counter + 1 in four digits, "0001" without a counter row.
// Throws UserError (kSerialsUsedUp) when the counter stands at 9999, and db::DbError.
QString nextSerial(db::Database &db, const QString &bun1);

struct Serial {
    QString bun1, bun2;
};
// ProposeSerial: the month of the date and its next serial; nothing is stored.
Serial proposeSerial(db::Database &db, const QString &date);

extern const QString kSerialsUsedUp;
extern const QString kDocumentGone;
// What the user is told when the proposed serial went to another document meanwhile.
QString serialTakenNotice(const QString &proposed, const QString &stored);

// Sets cs_tax "Y" on every listed deal header, in sorted order.
void markDealsInvoiced(db::Database &db, const QStringList &taxList);

// A taxList entry: adds the key (decimal text) keeping the list sorted and without duplicates.
void addToTaxList(QStringList &taxList, int header);

// The receiver block of a customer as an invoice shows it; none for an unknown key.
struct InvoiceReceiver {
    QString saup, name, captain, add1, add2, uptae, jongmok;
};
std::optional<InvoiceReceiver> customerReceiver(db::Database &db, int cu_no);

} // namespace kovantu::invoices
