#pragma once

// One batch row saved as a document: the month's serial taken with its counter row locked in
// the document's transaction, the header with its one item row, and the deals the inquiry
// summed marked invoiced.

#include "invoices/batch/batchrows.h"
#include "invoices/paper/invoicerecords.h"

#include <QStringList>

#include <functional>

namespace kovantu::invoices::batch {

struct BatchSerial {
    QString bun1, bun2;
};

// The month's counter row locked for the active transaction and the serial after it ("0001"
// without a row). Throws UserError when the counter is no number (naming the month), when the
// month has used 9999 serials, or when a tax invoice or bill already carries the serial.
BatchSerial takeSerial(db::Database &db, const QString &bun1);

// Stores the serial as the month's last one unless the counter has passed it already: the
// serial of a document a service issued but the database did not keep is never drawn again.
void keepSerial(db::Database &db, const BatchSerial &serial);

// MarkDeals: the goods deals of the row's customer in the inquiry's period, side and tax type.
QStringList dealsToMark(db::Database &db, const BatchWindowKind &window, const BatchCriteria &criteria, int cu_no);

// The document of the row as saved: texts cut by the writer, amounts rounded half to even.
// Throws UserError when an amount cell (and in the electronic windows a payment cell) is empty.
InvoiceDocument batchDocument(const BatchWindowKind &window, const BatchRow &row, const BatchCriteria &criteria,
                              const BatchSerial &serial, const QString &method);

// Writes the row's document under the serial with its marking, inside the active transaction.
SaveResult saveBatchDocument(db::Database &db, const BatchWindowKind &window, const BatchRow &row,
                             const BatchCriteria &criteria, const BatchSerial &serial, const QString &method);

// db::withPreparedTransaction, repeated too when another computer created the month's counter
// row between this one's look and its insert. Nothing in it may reach Qt's driver.
void withSerialTransaction(db::Database &db, const std::function<void()> &work);

extern const QString kEmptyAmount;

} // namespace kovantu::invoices::batch
