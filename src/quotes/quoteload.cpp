/*
 * Builds the contents of the entry form from a document that already exists, either a row of an
 * estimate or order list or a stored deal. quoteSource turns an open mode into the place to read
 * from, and sourceClass names the window belonging to that place. loadFromList takes its values
 * from the list's focused row and line grid and asks the database only for the customer's class
 * and tax type, while loadFromDeal reads everything from the deal tables. Both return a QuoteLoad
 * by value and write nothing to the database.
 */
#include "quotes/quoteload.h"

#include "platform/db/query.h"

#include <QSqlQuery>

#include <algorithm>

namespace kovantu::quotes {

QuoteSource quoteSource(const QuoteSide &side, const QString &mode)
{
    const QString own = side.estimate ? QStringLiteral("EstimateEstimate") : QStringLiteral("OrderOrder");
    const QString other = side.estimate ? QStringLiteral("OrderEstimate") : QStringLiteral("EstimateOrder");
    if (mode == QLatin1String("edt") || mode == own)
        return QuoteSource::OwnList;
    if (mode == other)
        return QuoteSource::OtherList;
    if (mode == QStringLiteral("Deal") + side.pickCaller)
        return QuoteSource::CustomerLedger;
    if (mode == QStringLiteral("Period") + side.pickCaller)
        return QuoteSource::PeriodLedger;
    // An unknown mode is no error here; the caller gets None, for which sourceClass returns an
    // empty string.
    return QuoteSource::None;
}

QString sourceClass(const QuoteSide &side, QuoteSource source)
{
    // There is no default branch, so a compiler that checks enum switches can report a source
    // added later without a case.
    switch (source) {
    case QuoteSource::OwnList: return side.listClass;
    case QuoteSource::OtherList: return side.otherListClass;
    case QuoteSource::CustomerLedger: return QStringLiteral("TDealManagement_f");
    case QuoteSource::PeriodLedger: return QStringLiteral("TPeriodManagement_f");
    case QuoteSource::None: break;
    }
    return {};
}

namespace {

// PriceLevel and TaxType of the customer now, empty when it is no longer there.
void readCustomer(db::Database &db, QuoteHeaderValues &h)
{
    // Cleared before the key test, so key 0 and a customer that is not found both end with empty
    // texts rather than values left from earlier.
    h.clas.clear();
    h.cutax.clear();
    if (h.cu_no == 0)
        return;
    QSqlQuery q = db::exec(db, QStringLiteral("select cu_class, cu_tax, cu_code from customer where cu_no = :no"),
                           {{QStringLiteral("no"), h.cu_no}});
    if (q.next()) {
        h.clas = db::asText(q.value(0)).trimmed();
        h.cutax = db::asText(q.value(1)).trimmed();
    }
}

} // namespace

QuoteLoad loadFromList(db::Database &db, const app::QuoteOpener &list, bool edit, bool kindFromRow,
                       const QString &today)
{
    QuoteLoad l;
    l.InputState = edit ? QStringLiteral("edt") : QStringLiteral("ins");
    l.SelectNO = list.SelectNO;
    const app::QuoteDocumentRow row = list.focusedDocument();
    QuoteHeaderValues &h = l.header;
    // indexOf gives -1 for a word outside kEstimateKinds, and the max turns that into index 0, the
    // first kind. Without kindFromRow the index keeps its default, also 0.
    if (kindFromRow)
        h.kindIndex = std::max(0, int(kEstimateKinds.indexOf(row.kind)));
    h.date = edit ? row.date : today;
    h.delivery = edit ? row.delivery : today;
    h.cu_no = list.cu_no;
    h.cucode = row.cucode;
    h.susin = row.susin;
    h.reference = row.reference;
    h.tel = row.tel;
    h.fax = row.fax;
    h.msg1 = row.msg1;
    h.msg2 = row.msg2;
    h.msg3 = row.msg3;
    h.msg4 = row.msg4;
    h.messages = true;
    // A row without an employee leaves da_no at 0 and the employee texts empty.
    if (row.employee) {
        h.da_no = row.employee->dano;
        h.dacode = row.employee->dacode;
        h.damdang = row.employee->daname;
        h.handphon = row.employee->handphon;
        h.mail = row.employee->mail;
    }
    // Must follow the assignment of h.cu_no, which is the key of this lookup.
    readCustomer(db, h);
    for (const app::QuoteLine &q : list.documentLines()) {
        QuoteLineRow r;
        r.prno = q.prno;
        r.code = q.code;
        r.pummyung = q.pummyung;
        r.gukuk = q.gukuk;
        r.danwi = q.danwi;
        r.su = q.su;
        r.dan = q.dan;
        r.gum = q.gum;
        r.vat = q.vat;
        r.sum = q.sum;
        r.bigo = q.bigo;
        r.prvat = q.prvat;
        if (edit) {
            // The list shows words where the form keeps letters. Only "안함" becomes "N"; any other
            // word, an empty one included, becomes "Y".
            r.state = q.state == QLatin1String("안함") ? QStringLiteral("N") : QStringLiteral("Y");
            r.nabdate = q.nabdate;
        }
        l.lines.push_back(r);
    }
    return l;
}

QuoteLoad loadFromDeal(db::Database &db, int cs_no, const QString &today)
{
    QuoteLoad l;
    l.SelectNO = cs_no;
    QuoteHeaderValues &h = l.header;
    h.date = today;
    h.delivery = today;
    // The left joins keep the deal's row when its customer or employee record is gone. The
    // receiver, the keys and the employee's code and name come from the deal itself, so only the
    // joined columns are null then.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select s.cs_cunick, s.cs_cu_no, s.cs_da_no, s.cs_dacode, s.cs_daname, "
                                          "c.cu_code, c.cu_class, c.cu_tax, d.da_hand, d.da_email "
                                          "from maechul_sum s left join customer c on c.cu_no = s.cs_cu_no "
                                          "left join damdang d on d.da_no = s.cs_da_no where s.cs_no = :no"),
                           {{QStringLiteral("no"), cs_no}});
    // With no such deal the result still carries cs_no and today's dates, but no customer and no
    // lines.
    if (!q.next())
        return l;
    h.susin = db::asText(q.value(0));
    h.cu_no = db::asInt(q.value(1));
    h.da_no = db::asInt(q.value(2));
    h.dacode = db::asText(q.value(3));
    h.damdang = db::asText(q.value(4));
    h.cucode = db::asText(q.value(5));
    h.clas = db::asText(q.value(6)).trimmed();
    h.cutax = db::asText(q.value(7)).trimmed();
    h.handphon = db::asText(q.value(8));
    h.mail = db::asText(q.value(9));
    QSqlQuery lines = db::exec(db,
                               QStringLiteral("select ch_pr_no, ch_pr_code, ch_pr_pummyung, ch_pr_gukuk, ch_pr_danwi, "
                                              "ch_salesu, ch_saledan, ch_salegum, ch_salevat, ch_salesum, ch_vat "
                                              "from maechul where ch_dno = :no order by ch_no"),
                               {{QStringLiteral("no"), cs_no}});
    while (lines.next()) {
        QuoteLineRow r;
        r.prno = db::asInt(lines.value(0));
        r.code = db::asText(lines.value(1));
        r.pummyung = db::asText(lines.value(2));
        r.gukuk = db::asText(lines.value(3));
        r.danwi = db::asText(lines.value(4));
        r.su = db::asDouble(lines.value(5));
        r.dan = db::asDouble(lines.value(6));
        r.gum = db::asDouble(lines.value(7));
        r.vat = db::asDouble(lines.value(8));
        r.sum = db::asDouble(lines.value(9));
        r.prvat = db::asText(lines.value(10)).trimmed();
        l.lines.push_back(r);
    }
    return l;
}

} // namespace kovantu::quotes
