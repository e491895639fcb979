/*
 * Takes a batch of money rows from typed text to stored deals. The typed-text helpers normalise a
 * date or an amount, checkBatchPayments finds the first row that can't be saved, and
 * writeBatchPayments stores one money header with one money row per batch row. All rows go through
 * one prepared transaction under one save token. The caller holds that token and its unconfirmed
 * flag by reference, so both outlive the call.
 */
#include "deals/entry/batchpayment.h"

#include "app/dealrowlocks.h"
#include "app/textrule.h"
#include "deals/entry/dealsave.h"
#include "deals/entry/lineamount.h"
#include "platform/errors.h"
#include "platform/db/transaction.h"
#include "platform/text/cp949.h"
#include "platform/text/datetext.h"

#include <QDate>

#include <cmath>
#include <stdexcept>

namespace kovantu::app {

using text::cutCp949;

const QString &batchFailedMessage(const QString &kind)
{
    return kind == QLatin1String("F") ? kBatchPaymentFailed : kBatchCollectionFailed;
}

// Stops at the first failing row and returns its zero-based index with the message. Within a row
// the order of tests decides the message: if row 1 has neither book nor amount, the result is {1,
// kBatchNoBook}.
BatchRefusal checkBatchPayments(const std::vector<BatchPaymentRow> &rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const BatchPaymentRow &r = rows[i];
        if (r.date.isEmpty())
            return {int(i), kBatchNoDate};
        if (r.bo_no == 0)
            return {int(i), kBatchNoBook};
        if (r.amount == 0)
            return {int(i), kBatchNoAmount};
        if (!storableAmount(r.amount))
            return {int(i), kDealAmountRefused};
        if (const std::optional<char32_t> cp = firstControlCharacter(r.memo))
            return {int(i), controlCharacterRefusal(QStringLiteral("메모"), *cp)};
    }
    return {};
}

BatchWrite writeBatchPayments(db::Database &db, const QString &kind, const std::vector<BatchPaymentRow> &rows,
                              QString &saveToken, bool &saveUnconfirmed)
{
    if (kind != QLatin1String("E") && kind != QLatin1String("F"))
        throw std::invalid_argument("batch money kind must be E or F");
    // Every amount is tested before the token is looked up, so one bad row stops the whole batch.
    // Date, book and memo are not tested again here; the caller must have run checkBatchPayments.
    for (const BatchPaymentRow &r : rows)
        if (!storableAmount(r.amount))
            throw UserError(kDealAmountRefused);
    lookUpUnconfirmedSave(db, saveToken, saveUnconfirmed);
    // Keys of the whole batch are gathered first so that one lockDealMasters call covers them
    // before the first insert.
    DealMasterKeys masters;
    for (const BatchPaymentRow &r : rows) {
        masters.customers.push_back(r.cu_no);
        masters.books.push_back(r.bo_no);
    }
    BatchWrite out;
    out.result = runTokenSave(db, saveToken, saveUnconfirmed, [&](const QString &token) {
        db::withPreparedTransaction(db, [&] {
            out.keys.clear(); // a repeated attempt starts over
            lockDealMasters(db, masters);
            for (const BatchPaymentRow &r : rows) {
                DealHeader h;
                h.date = r.date;
                h.cu_no = r.cu_no;
                h.da_no = r.da_no;
                h.detail = cutCp949(r.boname, 100);
                h.salesum = r.amount;
                h.kind = kind;
                h.memo = r.memo;
                h.maech = QStringLiteral(""); // an empty key, not none: a null QString binds as NULL
                h.cucode = r.cucode;
                h.cunick = r.cunick;
                h.dacode = r.dacode;
                h.daname = r.daname;
                h.writeStamps = false;
                h.saveToken = token;
                // The number returned for the header ties the money row to it, and out.keys lists
                // these numbers in row order.
                const int dno = InsertMoneyHeader(db, h);
                InsertMoneyRows(db, h, dno, {MoneyRow{r.bocode, r.boname, r.amount, r.bo_no}});
                out.keys.push_back(dno);
            }
        });
    });
    return out;
}

// The token is local and lost on return, so a caller that needs to repeat an unconfirmed save must
// use the other overload.
std::vector<int> writeBatchPayments(db::Database &db, const QString &kind, const std::vector<BatchPaymentRow> &rows)
{
    QString token;
    bool unconfirmed = false;
    return writeBatchPayments(db, kind, rows, token, unconfirmed).keys;
}

// Blank text stays empty, which checkBatchPayments refuses, but unreadable text becomes the
// current date: "2024-3-5" and "20240305" both parse, while "2024-02-30" gives today.
QString batchTypedDate(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {};
    for (const QString &format : {QStringLiteral("yyyy-M-d"), QStringLiteral("yyyyMMdd")}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid())
            return text::dateText(d);
    }
    return text::dateText(QDate::currentDate());
}

QVariant batchTypedAmount(const QString &typed)
{
    QString t = typed.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (t.isEmpty() || !ok || !std::isfinite(d))
        return {};
    // Halves round away from zero: "1,234.5" gives 1235. "0.4" gives a valid 0, which
    // checkBatchPayments then refuses.
    return std::round(d);
}

} // namespace kovantu::app
