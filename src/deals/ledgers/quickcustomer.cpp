/*
 * Checks, writes and numbers customers for the quick editor. A save refuses blank required fields
 * first, then asks the database whether another customer holds the code, and only then opens a
 * transaction around the insert or update. Both writes get their values from one column builder,
 * so an insert and a later comparison see the same cut texts. Database errors in the saves do not
 * leave as exceptions; they come back as an outcome with a status and a message.
 */
#include "deals/ledgers/quickcustomer.h"

#include "app/codeproposal.h"
#include "masters/customers/customerrecord.h"
#include "platform/db/recordupdate.h"
#include "platform/db/transaction.h"

#include <QSqlQuery>

namespace kovantu::ledgers {

namespace {

// The column name selects the width the text is cut to, so each name must match the column the
// value is written to.
QString cut(const char *column, const QString &text)
{
    return app::cutCustomerText(QLatin1String(column), text);
}

// Blanks alone count as missing. The test needs no database, so both saves run it before their
// first query.
bool missesRequired(const QuickCustomerFields &f)
{
    return f.code.trimmed().isEmpty() || f.name.trimmed().isEmpty() || f.nick.trimmed().isEmpty();
}

// Leaves cu_no at 0, so a refused save hands back no customer key.
QuickSaveOutcome refusal(QuickSaveStatus status, const QString &message, const QString &focus = {})
{
    QuickSaveOutcome o;
    o.status = status;
    o.message = message;
    o.focus = focus;
    return o;
}

} // namespace

// One letter or digit is enough to keep the whole text with its mask signs: "1--" comes back
// unchanged, while "--" comes back empty.
QString storedBusinessNumber(const QString &masked)
{
    for (const QChar c : masked)
        if (c.isLetterOrNumber())
            return masked;
    return {};
}

// The list serves the insert as well as both sides of the update's comparison. The key da_no and
// the amounts won and safewon pass through as numbers; the texts go through cut.
db::Params quickCustomerColumns(const QuickCustomerFields &f)
{
    return {
        {QStringLiteral("cu_code"), cut("cu_code", f.code)},
        {QStringLiteral("cu_name"), cut("cu_name", f.name)},
        {QStringLiteral("cu_nick"), cut("cu_nick", f.nick)},
        {QStringLiteral("cu_da_no"), f.da_no},
        {QStringLiteral("cu_daepyo"), cut("cu_daepyo", f.daepyo)},
        {QStringLiteral("cu_saupcode"), cut("cu_saupcode", storedBusinessNumber(f.saupcode))},
        {QStringLiteral("cu_subcode"), cut("cu_subcode", f.subcode)},
        {QStringLiteral("cu_uptae"), cut("cu_uptae", f.uptae)},
        {QStringLiteral("cu_jongmok"), cut("cu_jongmok", f.jongmok)},
        {QStringLiteral("cu_cpost"), cut("cu_cpost", f.cpost)},
        {QStringLiteral("cu_cadd1"), cut("cu_cadd1", f.cadd1)},
        {QStringLiteral("cu_cadd2"), cut("cu_cadd2", f.cadd2)},
        {QStringLiteral("cu_tel1"), cut("cu_tel1", f.tel1)},
        {QStringLiteral("cu_tel2"), cut("cu_tel2", f.tel2)},
        {QStringLiteral("cu_fax"), cut("cu_fax", f.fax)},
        {QStringLiteral("cu_cudamdang"), cut("cu_cudamdang", f.cudamdang)},
        {QStringLiteral("cu_handphon"), cut("cu_handphon", f.handphon)},
        {QStringLiteral("cu_email"), cut("cu_email", f.email)},
        {QStringLiteral("cu_cudamdang2"), cut("cu_cudamdang2", f.cudamdang2)},
        {QStringLiteral("cu_handphon2"), cut("cu_handphon2", f.handphon2)},
        {QStringLiteral("cu_email2"), cut("cu_email2", f.email2)},
        {QStringLiteral("cu_class"), cut("cu_class", f.clas)},
        {QStringLiteral("cu_tax"), cut("cu_tax", f.tax)},
        {QStringLiteral("cu_gubun"), cut("cu_gubun", f.gubun)},
        {QStringLiteral("cu_won"), f.won},
        {QStringLiteral("cu_safewon"), f.safewon},
        {QStringLiteral("cu_date"), cut("cu_date", f.date)},
        {QStringLiteral("cu_memo"), cut("cu_memo", f.memo)},
    };
}

// The code is cut before the lookup, so a 25-letter ASCII code is searched by the 20 it would be
// stored with. With self left at 0, no positive key is excluded, which is what an insert needs.
// Database errors pass to the caller.
bool quickCodeTakenByOther(db::Database &db, const QString &code, int self)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select cu_no from customer where cu_code = :code and cu_no <> :self"),
                           {{QStringLiteral(":code"), cut("cu_code", code)}, {QStringLiteral(":self"), self}});
    return q.next();
}

QuickSaveOutcome insertQuickCustomer(db::Database &db, const QuickCustomerFields &now)
{
    if (missesRequired(now))
        return refusal(QuickSaveStatus::MissingRequired, kQuickRequired);
    try {
        if (quickCodeTakenByOther(db, now.code))
            return refusal(QuickSaveStatus::DuplicateCode, kQuickDuplicateCode, QStringLiteral("edt_code"));
        // Declared outside the lambda, because the insert's key is needed after the transaction
        // has ended.
        int key = 0;
        db::withTransaction(db, [&] { key = app::insertCustomer(db, quickCustomerColumns(now)); });
        QuickSaveOutcome o;
        o.status = QuickSaveStatus::Saved;
        o.cu_no = key;
        return o;
    } catch (const db::DbError &) {
        return refusal(QuickSaveStatus::Failed, kQuickSaveFailed);
    }
}

QuickSaveOutcome updateQuickCustomer(db::Database &db, int cu_no, const QuickCustomerFields &read,
                                     const QuickCustomerFields &now)
{
    // The key is tested before the fields, so a missing selection is reported even when the panel
    // is blank as well.
    if (cu_no <= 0)
        return refusal(QuickSaveStatus::NoCustomer, kQuickNoCustomer);
    if (missesRequired(now))
        return refusal(QuickSaveStatus::MissingRequired, kQuickRequired);
    try {
        // The unique index would refuse it too, but only as a failed save without a reason.
        if (quickCodeTakenByOther(db, now.code, cu_no))
            return refusal(QuickSaveStatus::DuplicateCode, kQuickDuplicateCode, QStringLiteral("edt_code"));
        // What was read is compared as stored, so a legacy bare mask still counts as read.
        db::Params before = quickCustomerColumns(read);
        // For a bare mask the shared builder gives an empty text. Putting the mask back makes
        // before hold "--" against an empty new value, so the column counts as changed and is
        // compared with what the row really holds.
        for (auto &[column, value] : before)
            if (column == QLatin1String("cu_saupcode"))
                value = cut("cu_saupcode", read.saupcode);
        auto changes = db::changedColumns(before, quickCustomerColumns(now));
        db::withTransaction(db, [&] { app::updateCustomer(db, cu_no, changes); });
    } catch (const db::StaleRecord &) {
        // A record changed meanwhile gets its own message, since the user has to load it again
        // rather than just retry.
        return refusal(QuickSaveStatus::Failed, kQuickChangedElsewhere);
    } catch (const db::DbError &) {
        return refusal(QuickSaveStatus::Failed, kQuickSaveFailed);
    }
    QuickSaveOutcome o;
    o.status = QuickSaveStatus::Saved;
    o.cu_no = cu_no;
    return o;
}

QString proposeCustomerCode(db::Database &db, const std::optional<QString> &focusedCode, bool fill)
{
    return app::NextFreeCode(db, app::kCustomerCodes, focusedCode, fill);
}

} // namespace kovantu::ledgers
