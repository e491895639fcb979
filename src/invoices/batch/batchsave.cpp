/*
 * Numbers one batch row and stores it as a document. Within the transaction that
 * withSerialTransaction opens, takeSerial locks the month's counter and works out the next number,
 * then saveBatchDocument builds the document from the row, passes it to writeInvoice with the
 * deals to mark, and in electronic windows adds the contact columns by a second statement. The
 * counter row's lock ties these steps together, so the number and the save belong in one
 * transaction. keepSerial raises the counter on its own for a number that must not be drawn again.
 */
#include "invoices/batch/batchsave.h"

#include "app/libmain.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/db/rowreader.h"
#include "platform/text/cp949.h"

namespace kovantu::invoices::batch {

// Also thrown by electronicInvoiceOf. The extern declaration in the header gives this const
// external linkage; without it the name would be local to one translation unit.
const QString kEmptyAmount = QStringLiteral("금액 칸이 비어 있어 계산서를 저장할 수 없습니다.");

namespace {

// The leading '#' keeps two cases apart: callers read an empty string as no row, while a row with
// a null counter gives '#'. The lock lasts until the transaction ends, but a missing row leaves
// nothing to lock, hence the retry in withSerialTransaction.
QString counterMark(db::Database &db, const QString &bun1)
{
    return db::scalarText(
        db, QStringLiteral("select '#' || coalesce(sc_bun2, '') from serial_count where sc_bun1 = :b1 with lock"),
        {{QStringLiteral("b1"), bun1}});
}

} // namespace

// Reads the counter without advancing it, so only the row lock holds the number until the document
// is written. '#0041' gives n = 41 and the serial 0042.
BatchSerial takeSerial(db::Database &db, const QString &bun1)
{
    const QString v = counterMark(db, bun1);
    BatchSerial s{bun1, QStringLiteral("0001")};
    if (!v.isEmpty()) {
        bool ok = false;
        const int n = v.mid(1).trimmed().toInt(&ok);
        // A null or blank counter arrives as '#', fails toInt and stops here too, instead of
        // restarting the month at 0001.
        if (!ok || n < 0)
            throw UserError(QStringLiteral("%1 월의 일련번호 카운터 '%2'이(가) 숫자가 아니어서 새 일련번호를 정할 수 없습니다.")
                                .arg(bun1, v.mid(1)));
        if (n >= 9999)
            throw UserError(kSerialsUsedUp);
        s.bun2 = app::ZeroPadLeft(QString::number(n + 1), 4);
    }
    // rdb$database has exactly one row, so the result is 1 or 0 however many documents match. Both
    // tables are searched because tax invoices and bills draw from the same counter.
    const int used = db::scalarInt(
        db, QStringLiteral("select count(*) from rdb$database where exists (select 1 from tex where te_bun1 = :b1 and"
                           " te_bun2 = :b2) or exists (select 1 from bil where bi_bun1 = :b1 and bi_bun2 = :b2)"),
        {{QStringLiteral("b1"), s.bun1}, {QStringLiteral("b2"), s.bun2}});
    if (used > 0)
        throw UserError(QStringLiteral("일련번호 %1-%2은(는) 이미 다른 계산서에 쓰여 있어 발급하지 않았습니다. 일련번호 카운터를 확인하세요.")
                            .arg(s.bun1, s.bun2));
    return s;
}

void keepSerial(db::Database &db, const BatchSerial &serial)
{
    // The comparison is numeric and the counter only goes up: at 0045 a kept 0042 changes nothing,
    // at 0041 it becomes 0042. A counter that is no number reads as 0 here and is overwritten,
    // where takeSerial throws.
    const QString v = counterMark(db, serial.bun1);
    const db::Params p = {{QStringLiteral("b1"), serial.bun1}, {QStringLiteral("b2"), serial.bun2}};
    if (v.isEmpty())
        db::execWrite(db, QStringLiteral("insert into serial_count (sc_bun1, sc_bun2) values (:b1, :b2)"), p);
    else if (v.mid(1).trimmed().toInt() < serial.bun2.toInt())
        db::execWrite(db, QStringLiteral("update serial_count set sc_bun2 = :b2 where sc_bun1 = :b1"), p);
}

QStringList dealsToMark(db::Database &db, const BatchWindowKind &window, const BatchCriteria &criteria, int cu_no)
{
    // The two conditions are inserted as SQL text, while the period and the customer are bound.
    // Rows sharing a ch_dno yield one key.
    const db::RowSet r = db::readRows(db,
                                      QStringLiteral("select distinct ch_dno from maechul where (ch_date between"
                                                     " :startdate and :enddate) and (ch_cu_no = :cu_no) and %1 and %2")
                                          .arg(taxTypeCondition(window, criteria.zeroRated, QStringLiteral("ch_vat")),
                                               dealKindCondition(criteria.side, QStringLiteral("ch_gbcode_first"))),
                                      {{QStringLiteral("startdate"), criteria.start},
                                       {QStringLiteral("enddate"), criteria.end},
                                       {QStringLiteral("cu_no"), cu_no}});
    QStringList keys;
    for (int i = 0; i < r.rowCount(); ++i)
        if (const qint64 k = r.integer(i, 0); k > 0)
            keys << QString::number(k);
    return keys;
}

namespace {

double amount(const std::optional<double> &cell)
{
    if (!cell)
        throw UserError(kEmptyAmount);
    return *cell;
}

} // namespace

InvoiceDocument batchDocument(const BatchWindowKind &window, const BatchRow &row, const BatchCriteria &criteria,
                              const BatchSerial &serial, const QString &method)
{
    InvoiceDocument d;
    d.kind = window.kind.kind;
    d.date = row.date.toString(QStringLiteral("yyyy-MM-dd"));
    d.bun1 = serial.bun1;
    d.bun2 = serial.bun2;
    d.serialProposed = true;
    // Any other text leaves yc a null string.
    d.yc = row.yc == QStringLiteral("영수") ? QStringLiteral("y") : row.yc == QStringLiteral("청구") ? QStringLiteral("c") : QString();
    d.gubun = criteria.side == BatchSide::Sale ? QStringLiteral("매출") : QStringLiteral("매입");
    InvoiceLine line;
    // Cut by position from yyyy-MM-dd: 2024-03-15 gives 03 and 15.
    line.wol = d.date.mid(5, 2);
    line.il = d.date.mid(8, 2);
    line.product = row.pummyung;
    line.gum = amount(row.gum);
    // For a bill the supply amount is also the total, and the vat and sum cells are not read, so
    // they may be empty. A tax invoice needs all three.
    if (window.bill()) {
        d.salesum = line.gum;
        d.doctype = QStringLiteral("05");
    } else {
        line.vat = amount(row.vat);
        d.salegum = line.gum;
        d.salevat = line.vat;
        d.salesum = amount(row.sum);
        d.doctype = criteria.zeroRated ? QStringLiteral("02") : QStringLiteral("01");
    }
    d.saup = row.saup;
    d.name = row.name;
    d.captain = row.daepyo;
    d.add1 = row.add1;
    d.add2 = row.add2;
    d.uptae = row.uptae;
    d.jongmok = row.jongmok;
    d.bigo = row.bigo;
    // A payment cell without a value (the paper windows start them so; in the electronic ones
    // the user emptied it) is stored as 0.
    d.money = row.money.value_or(0);
    d.moneycheck = row.moneycheck.value_or(0);
    d.bill = row.bill.value_or(0);
    d.uncollect = row.uncollect.value_or(0);
    d.method = method;
    d.lines = {line};
    return d;
}

SaveResult saveBatchDocument(db::Database &db, const BatchWindowKind &window, const BatchRow &row,
                             const BatchCriteria &criteria, const BatchSerial &serial, const QString &method)
{
    const InvoiceDocument doc = batchDocument(window, row, criteria, serial, method);
    // Must come first: the update below finds the header by the key returned here.
    const SaveResult r = writeInvoice(db, doc, dealsToMark(db, window, criteria, row.cu_no));
    if (window.electronic()) {
        // The shared writer keeps no sub-workplace or contacts; the electronic documents do.
        const QString &p = window.kind.headerPrefix;
        // A null result becomes an empty string, so the bound value is never a null QString.
        const auto cut = [](const QString &t, int w) {
            const QString c = text::cutCp949(t, w);
            return c.isNull() ? QStringLiteral("") : c;
        };
        db::execWrite(db,
                      QStringLiteral("update %1 set %2subcode = :sub, %2damdang = :d1, %2tel = :t1, %2email = :e1,"
                                     " %2damdang2 = :d2, %2tel2 = :t2, %2email2 = :e2 where %3 = :key")
                          .arg(window.kind.headerTable, p, window.kind.headerKey),
                      {{QStringLiteral("sub"), cut(row.subcode, width::SubCode)},
                       {QStringLiteral("d1"), cut(row.damdang1, width::Contact)},
                       {QStringLiteral("t1"), cut(row.tel1, width::Tel)},
                       {QStringLiteral("e1"), cut(row.email1, width::Email)},
                       {QStringLiteral("d2"), cut(row.damdang2, width::Contact)},
                       {QStringLiteral("t2"), cut(row.tel2, width::Tel)},
                       {QStringLiteral("e2"), cut(row.email2, width::Email)},
                       {QStringLiteral("key"), r.key}});
    }
    return r;
}

void withSerialTransaction(db::Database &db, const std::function<void()> &work)
{
    for (int attempt = 1;; ++attempt) {
        try {
            // Every statement of a save is a write or a single value or rows read at once: they
            // stay prepared from one document to the next.
            db::withPreparedTransaction(db, work);
            return;
        } catch (const db::DbError &e) {
            // A repeat needs the transaction to be closed; inside one still open, the error goes
            // to the caller. Work runs at most ten times, each time from the start, so whatever it
            // changes outside the database must bear repeating.
            const bool counterRace = !db.inTransaction() && attempt < 10
                                     && e.text().contains(QLatin1String("PK_SERIAL_COUNT"), Qt::CaseInsensitive);
            if (!counterRace)
                throw;
        }
    }
}

} // namespace kovantu::invoices::batch
