/*
 * Stores a tax invoice or bill with its item rows, keeps the month's serial counter and marks the
 * deals it covers. A window first asks for a proposed serial, which reserves nothing; the save
 * then takes the counter row with a lock, checks the number against both document tables and moves
 * on to a free one if needed. An update keeps its stored serial and never touches the counter.
 * Header, item rows, counter and deal marks depend on one another, so they belong in one
 * transaction, which the caller opens around the save.
 */
#include "invoices/paper/invoicerecords.h"

#include "app/libmain.h"
#include "deals/entry/lineamount.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace kovantu::invoices {

// Raised from two places: when the counter itself has reached 9999, and when the search for a free
// number runs into a held 9999. The extern declarations in the header give these constants
// external linkage.
const QString kSerialsUsedUp =
    QStringLiteral("이 달의 일련번호 9999번까지 모두 사용하여 새 일련번호를 정할 수 없습니다.");
const QString kDocumentGone =
    QStringLiteral("수정할 계산서가 이미 삭제되어 저장하지 못했습니다. 목록을 다시 불러오세요.");

// Both arguments are the full serial, month and number joined by a hyphen, such as 2403-0041 and
// 2403-0042. The two-argument arg() fills both places in one pass, so a percent sign in the first
// text is not taken for a placeholder.
QString serialTakenNotice(const QString &proposed, const QString &stored)
{
    return QStringLiteral("일련번호 %1은(는) 다른 곳에서 먼저 사용되어 %2(으)로 저장하였습니다.").arg(proposed, stored);
}

double roundWon(double value)
{
    // NaN and infinity must leave here, since converting them to an integer below is undefined.
    if (!std::isfinite(value))
        return value;
    // Beyond 2^53 every double is whole already.
    if (std::fabs(value) >= 9007199254740992.0)
        return value;
    // The fraction left after truncation decides the step away from zero, and an exact half steps
    // only from an odd number: 2.5 stays 2, 3.5 becomes 4, -2.5 stays -2, -3.5 becomes -4.
    const auto whole = static_cast<std::int64_t>(value); // toward zero
    const double rest = value - static_cast<double>(whole);
    std::int64_t r = whole;
    if (std::fabs(rest) > 0.5 || (std::fabs(rest) == 0.5 && whole % 2 != 0))
        r += value < 0 ? -1 : 1;
    return static_cast<double>(r);
}

// Texts are tested untrimmed, so a single space makes the line used; negative amounts count as
// well.
bool lineUsed(const InvoiceLine &l)
{
    return !l.wol.isEmpty() || !l.il.isEmpty() || !l.product.isEmpty() || !l.gukuk.isEmpty() || l.su != 0
           || l.dan != 0 || l.gum != 0 || l.vat != 0;
}

// Cuts by position, so "2024-03-15" gives "2403"; a date in another layout would give a wrong
// month without any error.
QString serialMonth(const QString &date)
{
    return date.mid(2, 2) + date.mid(5, 2);
}

namespace {

// A row with an empty counter (exists true, bun2 empty) is not the same as no row: the first is
// refused as not numeric, the second starts the month at 0001.
struct Counter {
    bool exists = false;
    QString bun2;
};

// The month's counter row, taken for this transaction so that another computer's save of the
// same month waits (or conflicts and is repeated) until this one has committed.
// A scalar read, so that the save can run in a prepared transaction; the mark tells a row with
// an empty counter from no row.
Counter lockCounter(db::Database &db, const QString &bun1)
{
    // A counter "0041" comes back as "#0041" and an empty or NULL one as "#", so an empty result
    // can only mean no row. In that case there is also no row to lock.
    const QString v = db::scalarText(
        db, QStringLiteral("select '#' || coalesce(sc_bun2, '') from serial_count where sc_bun1 = :b1 with lock"),
        {{QStringLiteral("b1"), bun1}});
    if (v.isEmpty())
        return {};
    return {true, v.mid(1)};
}

// The number after the counter, padded to four digits: "0041" gives "0042". It looks only at the
// counter, so a caller that stores the result must still check that no document holds it.
QString following(const Counter &c)
{
    if (!c.exists)
        return QStringLiteral("0001");
    bool ok = false;
    const qlonglong n = c.bun2.trimmed().toLongLong(&ok);
    if (!ok)
        throw UserError(QStringLiteral("일련번호 카운터 '%1'이(가) 숫자가 아니어서 새 일련번호를 정할 수 없습니다.")
                            .arg(c.bun2));
    // Five digits would not fit the four the serial is padded and cut to, so the month ends here.
    if (n >= 9999)
        throw UserError(kSerialsUsedUp);
    return app::ZeroPadLeft(QString::number(n + 1), 4);
}

// Whether a tax invoice or a bill holds the serial: both kinds draw from one sequence.
bool serialHeld(db::Database &db, const QString &bun1, const QString &bun2)
{
    // rdb$database holds exactly one row, so the count is 1 when either table has the serial and 0
    // when neither has.
    return db::scalarInt(db,
                         QStringLiteral("select count(*) from rdb$database where exists (select 1 from tex where"
                                        " te_bun1 = :b1 and te_bun2 = :b2) or exists (select 1 from bil where"
                                        " bi_bun1 = :b1 and bi_bun2 = :b2)"),
                         {{QStringLiteral("b1"), bun1}, {QStringLiteral("b2"), bun2}})
           > 0;
}

// Table and column names cannot be bound as SQL parameters, so they are put into the statement
// text from these fixed values.
struct Columns {
    QString table, key, prefix, detail, detailPrefix;
};

Columns columnsOf(DocumentKind kind)
{
    if (kind == DocumentKind::TaxInvoice)
        return {QStringLiteral("tex"), QStringLiteral("te_no"), QStringLiteral("te_"), QStringLiteral("texdetail"),
                QStringLiteral("de_")};
    return {QStringLiteral("bil"), QStringLiteral("bi_no"), QStringLiteral("bi_"), QStringLiteral("bildetail"),
            QStringLiteral("bd_")};
}

// An empty kind becomes a null that still has the string type, so the column gets NULL and not an
// empty text.
QVariant doctypeValue(const QString &doctype)
{
    return doctype.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(doctype);
}

} // namespace

// Reads without a lock, so the number may be taken before the document is saved; writeInvoice
// checks it again under the lock.
QString nextSerial(db::Database &db, const QString &bun1)
{
    const QString v = db::scalarText(
        db, QStringLiteral("select '#' || coalesce(sc_bun2, '') from serial_count where sc_bun1 = :b1"),
        {{QStringLiteral("b1"), bun1}});
    return following(v.isEmpty() ? Counter{} : Counter{true, v.mid(1)});
}

Serial proposeSerial(db::Database &db, const QString &date)
{
    const QString bun1 = serialMonth(date);
    return {bun1, nextSerial(db, bun1)};
}

// The keys sort as text, so "10" stands before "9". markDealsInvoiced sorts the same way.
void addToTaxList(QStringList &taxList, int header)
{
    const QString key = QString::number(header);
    if (!taxList.contains(key)) {
        taxList.append(key);
        std::sort(taxList.begin(), taxList.end());
    }
}

// Works on its own sorted copy, since a caller may pass a list not built by addToTaxList. With one
// fixed order, two saves that share deals update the rows in the same sequence and do not wait on
// each other crosswise.
void markDealsInvoiced(db::Database &db, const QStringList &taxList)
{
    QStringList keys = taxList;
    std::sort(keys.begin(), keys.end());
    keys.removeDuplicates();
    for (const QString &k : keys)
        db::execWrite(db, QStringLiteral("update maechul_sum set cs_tax = 'Y' where cs_no = :k"),
                      {{QStringLiteral("k"), k.toInt()}});
}

SaveResult writeInvoice(db::Database &db, const InvoiceDocument &doc, const QStringList &taxList,
                        const SaveOptions &options)
{
    const Columns c = columnsOf(doc.kind);
    const bool tax = doc.kind == DocumentKind::TaxInvoice;
    // Empty texts are stored empty, never NULL, as the other writers of these tables store them.
    const auto cut = [](const QString &t, int w) {
        const QString c = text::cutCp949(t, w);
        return c.isNull() ? QStringLiteral("") : c;
    };
    const QString &p = c.prefix;

    // Each parameter name is the column name without its prefix. The insert builds its column list
    // from these names, and the update needs a matching entry in the SET list below, so a new
    // column has to be added to both.
    SaveResult result;
    // Columns written on both insert and update.
    db::Params common = {
        {QStringLiteral("date"), cut(doc.date, 10)},
        {QStringLiteral("yc"), cut(doc.yc, 1)},
        {QStringLiteral("saup"), cut(doc.saup, width::Saup)},
        {QStringLiteral("name"), cut(doc.name, width::Name)},
        {QStringLiteral("captain"), cut(doc.captain, width::Captain)},
        {QStringLiteral("add1"), cut(doc.add1, width::Address)},
        {QStringLiteral("add2"), cut(doc.add2, width::Address)},
        {QStringLiteral("uptae"), cut(doc.uptae, width::Uptae)},
        {QStringLiteral("jongmok"), cut(doc.jongmok, width::Jongmok)},
        {QStringLiteral("money"), doc.money},
        {QStringLiteral("moneycheck"), doc.moneycheck},
        {QStringLiteral("bill"), doc.bill},
        {QStringLiteral("uncollect"), doc.uncollect},
    };
    QStringList set = {p + "date = :date", p + "yc = :yc", p + "saup = :saup", p + "name = :name",
                       p + "captain = :captain", p + "add1 = :add1", p + "add2 = :add2", p + "uptae = :uptae",
                       p + "jongmok = :jongmok", p + "money = :money", p + "moneycheck = :moneycheck",
                       p + "bill = :bill", p + "uncollect = :uncollect"};
    if (doc.contacts) {
        const InvoiceContacts &k = *doc.contacts;
        const std::pair<const char *, QString> contacts[] = {
            {"subcode", cut(k.subcode, width::SubCode)}, {"damdang", cut(k.damdang, width::Contact)},
            {"tel", cut(k.tel, width::Tel)},             {"email", cut(k.email, width::Email)},
            {"damdang2", cut(k.damdang2, width::Contact)}, {"tel2", cut(k.tel2, width::Tel)},
            {"email2", cut(k.email2, width::Email)}};
        for (const auto &[name, value] : contacts) {
            common.push_back({QString::fromLatin1(name), value});
            set << p + QLatin1String(name) + QStringLiteral(" = :") + QLatin1String(name);
        }
    }
    // A new document's total is rounded whatever the option says; only an update can keep it as
    // held. The supply and tax totals of a tax invoice are rounded in both cases.
    const bool roundTotal = options.updateKey == 0 || options.roundTotalOnUpdate;
    common.push_back({QStringLiteral("salesum"), roundTotal ? roundWon(doc.salesum) : doc.salesum});
    set << p + "salesum = :salesum";
    if (tax) {
        common.push_back({QStringLiteral("salegum"), roundWon(doc.salegum)});
        common.push_back({QStringLiteral("salevat"), roundWon(doc.salevat)});
        set << p + "salegum = :salegum" << p + "salevat = :salevat";
    }

    int key = options.updateKey;
    // An update leaves the serial, the gubun and the method as stored; the result just hands back
    // the serial the caller passed in.
    if (key != 0) {
        db::Params params = common;
        if (options.updateMemoAndKind) {
            params.push_back({QStringLiteral("bigo"), cut(doc.bigo, width::Memo)});
            params.push_back({QStringLiteral("doctype"), doctypeValue(doc.doctype)});
            set << p + "bigo = :bigo" << p + "doctype = :doctype";
        }
        params.push_back({QStringLiteral("key"), key});
        const int n = db::execWrite(db, QStringLiteral("update %1 set %2 where %3 = :key").arg(c.table, set.join(", "), c.key),
                                    params);
        // Checked before the item rows are touched, so that none are written for a header that no
        // longer exists.
        if (n == 0)
            throw UserError(kDocumentGone);
        // Item rows are replaced as a whole: the old ones go here and the loop further down
        // inserts the current ones under the same key.
        db::execWrite(db, QStringLiteral("delete from %1 where %2dno = :key").arg(c.detail, c.detailPrefix),
                      {{QStringLiteral("key"), key}});
        result.bun1 = doc.bun1;
        result.bun2 = doc.bun2;
    } else {
        const Counter counter = lockCounter(db, doc.bun1);
        // A counter that is not a number counts as 0 here, so it does not by itself push a
        // proposal aside.
        const int counted = counter.exists ? counter.bun2.trimmed().toInt() : 0;
        QString bun2 = doc.bun2;
        // A number a document holds is never given twice; a proposal the counter has passed was
        // taken by another computer meanwhile. Either way the month's next free number is stored.
        if (serialHeld(db, doc.bun1, bun2)
            || (doc.serialProposed && counter.exists && counted >= bun2.toInt())) {
            // With the counter at "0041", a proposed "0041" is passed over and the search starts
            // at "0042". Numbers typed by hand may lie ahead of the counter, so it steps on until
            // one is free.
            QString free = following(counter);
            while (serialHeld(db, doc.bun1, free)) {
                if (free == u"9999")
                    throw UserError(kSerialsUsedUp);
                free = app::ZeroPadLeft(QString::number(free.toInt() + 1), 4);
            }
            result.notice = serialTakenNotice(doc.bun1 + QLatin1Char('-') + bun2, doc.bun1 + QLatin1Char('-') + free);
            bun2 = free;
        }
        db::Params params = common;
        params.push_back({QStringLiteral("bun1"), cut(doc.bun1, 4)});
        params.push_back({QStringLiteral("bun2"), cut(bun2, 4)});
        params.push_back({QStringLiteral("gubun"), cut(doc.gubun, 4)});
        params.push_back({QStringLiteral("bigo"), cut(doc.bigo, width::Memo)});
        params.push_back({QStringLiteral("method"), cut(doc.method, 1)});
        params.push_back({QStringLiteral("doctype"), doctypeValue(doc.doctype)});
        // The names and their placeholders come from the same list, so the two stay in step. The
        // return column gets a literal and has no parameter.
        QStringList names, marks;
        for (const auto &[name, value] : params) {
            names << p + name;
            marks << QLatin1Char(':') + name;
        }
        names << p + "return";
        marks << QStringLiteral("'OK'");
        key = db::insertReturningKey(
            db, QStringLiteral("insert into %1 (%2) values (%3)").arg(c.table, names.join(", "), marks.join(", ")),
            c.key, params);
        // The counter only moves forward: a lower number typed by hand leaves it where it is, so
        // the next proposal never comes back to a number already given.
        if (counter.exists) {
            // With the counter at 41, a stored "0030" leaves it alone, while "0050" moves it so
            // that the next proposal is "0051". A counter that is not a number is replaced by
            // whatever number was stored.
            bool numeric = false;
            counter.bun2.trimmed().toInt(&numeric);
            if (!numeric || bun2.toInt() > counted)
                db::execWrite(db, QStringLiteral("update serial_count set sc_bun2 = :b2 where sc_bun1 = :b1"),
                              {{QStringLiteral("b1"), doc.bun1}, {QStringLiteral("b2"), bun2}});
        } else
            db::execWrite(db, QStringLiteral("insert into serial_count (sc_bun1, sc_bun2) values (:b1, :b2)"),
                          {{QStringLiteral("b1"), doc.bun1}, {QStringLiteral("b2"), bun2}});
        result.bun1 = doc.bun1;
        result.bun2 = bun2;
    }
    result.key = key;

    // The bill's statement has no supply or tax column; its one amount column takes the row's
    // supply value.
    const QString lineSql =
        tax ? QStringLiteral("insert into texdetail (de_date, de_product, de_gukuk, de_su, de_dan, de_salegum,"
                             " de_salevat, de_salesum, de_wol, de_il, de_bigo, de_dno) values (:date, :product,"
                             " :gukuk, :su, :dan, :gum, :vat, :sum, :wol, :il, :bigo, :dno)")
            : QStringLiteral("insert into bildetail (bd_date, bd_product, bd_gukuk, bd_su, bd_dan, bd_salesum,"
                             " bd_wol, bd_il, bd_bigo, bd_dno) values (:date, :product, :gukuk, :su, :dan, :sum,"
                             " :wol, :il, :bigo, :dno)");
    for (const InvoiceLine &l : doc.lines) {
        if (!options.everyLine && !lineUsed(l))
            continue;
        const double gum = options.roundLines ? roundWon(l.gum) : l.gum;
        const double vat = options.roundLines ? roundWon(l.vat) : l.vat;
        // Adding the rounded parts keeps the row's total equal to what is stored beside it: 1000.5
        // and 100.05 become 1000 and 100, total 1100.
        const double sum = options.roundLines ? gum + vat : app::correctedTotal(gum, vat);
        db::Params params = {{QStringLiteral("date"), cut(doc.date, 10)},
                             {QStringLiteral("product"), cut(l.product, width::Product)},
                             {QStringLiteral("gukuk"), cut(l.gukuk, width::Size)},
                             {QStringLiteral("su"), l.su},
                             {QStringLiteral("dan"), l.dan},
                             {QStringLiteral("sum"), tax ? sum : gum},
                             {QStringLiteral("wol"), cut(l.wol, 2)},
                             {QStringLiteral("il"), cut(l.il, 2)},
                             {QStringLiteral("bigo"), cut(l.bigo, width::LineNote)},
                             {QStringLiteral("dno"), key}};
        // Bound only for the tax invoice, because the bill's statement has no such placeholders.
        if (tax) {
            params.push_back({QStringLiteral("gum"), gum});
            params.push_back({QStringLiteral("vat"), vat});
        }
        db::execWrite(db, lineSql, params);
    }
    // Comes last, so a save that throws earlier has marked no deal.
    if (!taxList.isEmpty())
        markDealsInvoiced(db, taxList);
    return result;
}

std::optional<InvoiceReceiver> customerReceiver(db::Database &db, int cu_no)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select cu_saupcode, cu_name, cu_daepyo, cu_cadd1, cu_cadd2, cu_uptae,"
                                          " cu_jongmok from customer where cu_no = :cu"),
                           {{QStringLiteral("cu"), cu_no}});
    if (!q.next())
        return std::nullopt;
    // The values are matched by position: the select's column order must follow the field order of
    // InvoiceReceiver. All are texts, so a swapped pair would still compile.
    return InvoiceReceiver{db::asText(q.value(0)), db::asText(q.value(1)), db::asText(q.value(2)), db::asText(q.value(3)),
            db::asText(q.value(4)), db::asText(q.value(5)), db::asText(q.value(6))};
}

} // namespace kovantu::invoices
