/*
 * Decides what saving an estimate or purchase order means and carries it out in the database.
 * SaveDocument first asks saveEffect for the action, then checks amounts and line texts, and then
 * runs the inserts, deletes or updates inside one transaction. The refusals thus come before the
 * first write. QuoteSide supplies the table and column names, so the same statements serve both
 * documents, and the values travel as bound parameters.
 */
#include "quotes/quotesave.h"

#include "app/amountrule.h"
#include "app/textrule.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"

#include <QStringList>

#include <algorithm>

namespace kovantu::quotes {

// The test for zero comes first because an empty list would otherwise pass the second test, 0 ==
// 0, and count as finished. With three lines of which one is "Y", the result is "M".
QString headerState(const std::vector<QuoteLineRow> &lines)
{
    const auto done = std::count_if(lines.begin(), lines.end(),
                                    [](const QuoteLineRow &l) { return l.state == QLatin1String("Y"); });
    if (done == 0)
        return QStringLiteral("N");
    return size_t(done) == lines.size() ? QStringLiteral("Y") : QStringLiteral("M");
}

// The order of the tests decides. Missing lines outrank all changes of a stored document, and
// changed lines outrank a changed header, since a rewrite stores the whole header anyway. Any
// state other than "edt" is treated as a new document.
SaveEffect saveEffect(const QString &inputState, bool hasLines, const QString &contentEditCheck, bool headerChanged)
{
    if (inputState != QLatin1String("edt"))
        return hasLines ? SaveEffect::Insert : SaveEffect::Nothing;
    if (!hasLines)
        return SaveEffect::Delete;
    if (contentEditCheck == QLatin1String("yes"))
        return SaveEffect::Rewrite;
    return headerChanged ? SaveEffect::UpdateHeader : SaveEffect::Nothing;
}

namespace {

// Returns the value of the first entry with this column name, or an invalid QVariant when there is
// none.
QVariant headerValue(const db::Params &header, const QString &column)
{
    for (const auto &[c, v] : header)
        if (c == column)
            return v;
    return {};
}

// Writes the header first, because each line stores the header's new key in its dno column.
// Returns that key.
int insertDocument(db::Database &db, const QuoteSide &side, const QuoteSaveInput &in)
{
    QStringList columns, names;
    db::Params p;
    for (const auto &[column, value] : in.header) {
        columns << column; // from the form's fixed binding table
        names << QLatin1Char(':') + column;
        p.emplace_back(column, value);
    }
    // Total and state are added here since in.header leaves them out; the state is worked out from
    // the lines being written.
    columns << side.hc("gum") << side.hc("state");
    names << QStringLiteral(":gum") << QStringLiteral(":state");
    p.emplace_back(QStringLiteral("gum"), in.total);
    p.emplace_back(QStringLiteral("state"), headerState(in.lines));
    // For an estimate with just a date this reads: insert into estimate (es_date,es_gum,es_state)
    // values (:es_date,:gum,:state).
    const int key = db::insertReturningKey(
        db, QStringLiteral("insert into %1 (%2) values (%3)").arg(side.header, columns.join(u','), names.join(u',')),
        side.key(), p);

    // Each line repeats the document date, so it is taken once from the header values.
    const QString date = db::asText(headerValue(in.header, side.hc("date")));
    // %1 is the line table and %2 its column prefix, so "%2su" becomes "ed_su" for an estimate and
    // "bad_su" for an order.
    const QString lineSql =
        QStringLiteral("insert into %1 (%2date, %2pr_no, %2prcode, %2pummyung, %2gukuk, %2danwi, %2su, %2dan, "
                       "%2salegum, %2salevat, %2salesum, %2message, %2vat, %2dno, %2nab_date, %2state) values "
                       "(:date, :prno, :code, :name, :size, :unit, :su, :dan, :gum, :vat, :sum, :note, :tax, :dno, "
                       ":nab, :state)")
            .arg(side.detail, side.d);
    for (const QuoteLineRow &l : in.lines) {
        // Texts are cut by CP949 bytes, not characters: a Hangul syllable takes two, so the 40
        // bytes of a name hold 20 of them.
        db::execWrite(db, lineSql,
                      {{QStringLiteral("date"), date},
                       {QStringLiteral("prno"), l.prno},
                       {QStringLiteral("code"), text::cutCp949(l.code, quotewidth::Code)},
                       {QStringLiteral("name"), text::cutCp949(l.pummyung, quotewidth::Name)},
                       {QStringLiteral("size"), text::cutCp949(l.gukuk, quotewidth::Size)},
                       {QStringLiteral("unit"), text::cutCp949(l.danwi, quotewidth::Unit)},
                       {QStringLiteral("su"), l.su},
                       {QStringLiteral("dan"), l.dan},
                       {QStringLiteral("gum"), l.gum},
                       {QStringLiteral("vat"), l.vat},
                       {QStringLiteral("sum"), l.sum},
                       {QStringLiteral("note"), text::cutCp949(l.bigo, quotewidth::Note)},
                       {QStringLiteral("tax"), l.prvat},
                       {QStringLiteral("dno"), key},
                       {QStringLiteral("nab"), l.nabdate},
                       {QStringLiteral("state"), l.state}});
    }
    return key;
}

// The stored header goes with its lines (the database's cascade); gone already means another
// computer deleted or rewrote it.
void deleteDocument(db::Database &db, const QuoteSide &side, int key)
{
    // A count other than one means the header was no longer there. The exception leaves the
    // transaction, so a rewrite stops before inserting a second copy.
    if (db::execWrite(db, QStringLiteral("delete from %1 where %2 = :no").arg(side.header, side.key()),
                      {{QStringLiteral("no"), key}}) != 1)
        throw db::StaleRecord(side.header, key, true);
}

void updateHeader(db::Database &db, const QuoteSide &side, const QuoteSaveInput &in)
{
    // Only the changed columns, and only where they still hold what the window read.
    db::updateChangedColumns(db, side.header, side.key(), in.SelectNO, in.changes);
    // The lines hold their own copy of the date and must follow the header, or the two would
    // disagree. This runs whichever header column changed.
    db::execWrite(db, QStringLiteral("update %1 set %2date = :date where %2dno = :no").arg(side.detail, side.d),
                  {{QStringLiteral("date"), headerValue(in.header, side.hc("date"))},
                   {QStringLiteral("no"), in.SelectNO}});
}

} // namespace

QuoteSaveResult SaveDocument(db::Database &db, const QuoteSide &side, const QuoteSaveInput &in)
{
    QuoteSaveResult r;
    r.effect = saveEffect(in.InputState, !in.lines.empty(), in.ContentEditCheck, !in.changes.empty());
    r.SelectNO = in.SelectNO;
    if (r.effect == SaveEffect::Nothing)
        return r;
    // A delete writes no amounts, so bad numbers don't block it. A header update is checked too,
    // although its lines stay as stored.
    if (r.effect != SaveEffect::Delete) {
        bool storable = app::storableAmount(in.total);
        for (const QuoteLineRow &l : in.lines)
            for (double v : {l.su, l.dan, l.gum, l.vat, l.sum})
                storable = storable && app::storableAmount(v);
        if (!storable)
            throw UserError(app::kDealAmountRefused);
    }
    // These two effects write the line texts; a header update or a delete leaves them out, so they
    // aren't examined there.
    if (r.effect == SaveEffect::Insert || r.effect == SaveEffect::Rewrite)
        for (size_t i = 0; i < in.lines.size(); ++i) {
            const QuoteLineRow &l = in.lines[i];
            const std::pair<QString, QString> texts[] = {{QStringLiteral("코드"), l.code},
                                                         {QStringLiteral("품명"), l.pummyung},
                                                         {QStringLiteral("규격"), l.gukuk},
                                                         {QStringLiteral("단위"), l.danwi},
                                                         {QStringLiteral("비고"), l.bigo}};
            for (const auto &[column, text] : texts)
                if (const std::optional<char32_t> cp = app::firstControlCharacter(text))
                    throw UserError(app::controlCharacterLineRefusal(column, int(i) + 1, *cp));
        }
    int key = in.SelectNO;
    db::withTransaction(db, [&] {
        // Set at the start of the callback, so a run of it never begins with a key left by an
        // earlier one.
        key = in.SelectNO;
        switch (r.effect) {
        case SaveEffect::Insert: key = insertDocument(db, side, in); break;
        case SaveEffect::Delete:
            deleteDocument(db, side, in.SelectNO);
            key = 0;
            break;
        // The old header must go first: its delete also proves that the document is still stored.
        // The document then gets a new key, which callers have to take from the result.
        case SaveEffect::Rewrite:
            deleteDocument(db, side, in.SelectNO);
            key = insertDocument(db, side, in);
            break;
        case SaveEffect::UpdateHeader: updateHeader(db, side, in); break;
        case SaveEffect::Nothing: break;
        }
    });
    // Reached once the transaction has ended without an exception, so the result never reports a
    // key from a failed save.
    r.SelectNO = key;
    return r;
}

} // namespace kovantu::quotes
