#pragma once

// The rules of the tax invoice and bill registers that need no window: the words the list
// shows for stored letters, the summary panel's sums, what an edit or a delete does by the
// issue method, and the list's, items' and delete's statements.

#include "invoices/paper/invoicekind.h"
#include "platform/db/database.h"
#include "platform/db/rowreader.h"

#include <QString>

#include <vector>

namespace kovantu::invoices {

// 전송 of an issue method: N "X", P "종이", E "엑셀", H "Hiworks", S "SmileEDI", others empty.
QString sendWord(const QString &method);
// 종류 of a document kind: "01" 일반, "02" 영세, others empty.
QString docKindWord(const QString &doctype);
// 영수/청구 of te_yc: "y" 영수, "c" 청구, others empty.
QString receiptWord(const QString &yc);
// 전자/종이 of the reports: P 종이, S and H 전자, others empty.
QString paperOrElectronicWord(const QString &method);

// One row of the summary panel.
struct SummaryLine {
    int count = 0;
    double supply = 0, vat = 0, total = 0;
    void add(double gum, double tax, double sum)
    {
        ++count;
        supply += gum;
        vat += tax;
        total += sum;
    }
};
struct RegisterSummary {
    SummaryLine issued;    // 매출 / 발급: every sale whose 전송 is not "X"
    SummaryLine pending;   // 매출 / 안함: sales saved for a later upload ("X")
    SummaryLine sales;     // 매출 / 계
    SummaryLine purchases; // 매입 / 계, whatever the method
};
// Adds one listed document by its 구분 and 전송 words; any other 구분 counts nowhere.
void addToSummary(RegisterSummary &s, const QString &gubun, const QString &send, double gum, double vat, double sum);

// What 수정 opens for a document of that issue method.
enum class EditRoute {
    Paper,                  // P: the paper entry in its edit mode
    Electronic,             // N: the electronic window in its edit mode
    ElectronicAfterWarning, // E, H, S: the warning first, Yes as for N
    None,                   // any other method: nothing happens
};
EditRoute editRoute(const QString &method);

// What 삭제 asks before it deletes a document of that issue method.
enum class DeleteQuestion {
    Plain,          // N, P: "정말로 삭제 하시겠습니까?"
    IssuedWarning,  // E, H, S: the warning about issued documents
    None,           // any other method: nothing happens
};
DeleteQuestion deleteQuestion(const QString &method);

// Every document of the period, both sides, ordered by date and key. Runs in the caller's
// transaction where one is active, so a caller sees its own uncommitted rows. Throws DbError.
db::RowSet readRegisterDocuments(db::Database &db, const InvoiceKind &kind, const QString &start,
                                 const QString &end);
// The item rows of one document, in their stored order. Throws DbError.
db::RowSet readRegisterItems(db::Database &db, const InvoiceKind &kind, int documentKey);
// Deletes one document; its item rows go with it. Joins an active transaction, else runs in its
// own. False when no document had that key (nothing was changed). Throws DbError.
bool deleteRegisterDocument(db::Database &db, const InvoiceKind &kind, int documentKey);

} // namespace kovantu::invoices
