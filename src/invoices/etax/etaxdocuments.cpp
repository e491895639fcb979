/*
 * Turns one electronic invoice into the two texts its services take: SmileEDI tag text in CP949
 * and Hiworks XML held in a QString. Both builders run their sendability check first, so a refused
 * character raises UserError before any output exists, then append element after element to one
 * string through small local lambdas that also do the escaping. The side of the invoice decides
 * whether the own firm or the partner fills the S half, and a bill leaves the tax elements empty.
 * roundedInteger, plainNumber and escaped serve both builders, so a change to one of them shows in
 * both documents.
 */
#include "invoices/etax/etaxdocuments.h"

#include "app/textrule.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"
#include "platform/text/xmlchars.h"

#include <cmath>

namespace kovantu::invoices::etax {

// Works in one pass over the characters, so the ampersand of an entity just written is not escaped
// again: "A&B<C" becomes "A&amp;B&lt;C". Quotes pass unchanged, which suits element text but not
// attribute values.
QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

QString cdata(const QString &value)
{
    QString v = value;
    // The end mark is cut after its two brackets: one section closes there and the next opens
    // before the ">", so a parser that joins both gets the original three characters back.
    v.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + v + QStringLiteral("]]>");
}

namespace {

void refuseControls(const QString &value, const char *box)
{
    // The program's one text rule; a memo's line breaks may go out.
    const std::optional<char32_t> cp = app::firstControlCharacter(value, true);
    if (!cp)
        return;
    // These characters have no visible form, so the message names only the box; whatever else the
    // rule finds goes on to the message with its code point.
    if (*cp < 0x20 || *cp == 0x7F)
        throw UserError(QStringLiteral("보낼 수 없는 제어 문자가 들어 있습니다: ") + QString::fromUtf8(box));
    // A noncharacter or a lone surrogate would make the document ill-formed.
    throw UserError(
        QStringLiteral("보낼 수 없는 문자(%1)가 들어 있습니다: %2").arg(text::codePointName(*cp), QString::fromUtf8(box)));
}

// A missing cell and an empty one become the same text here; hiworksBillData uses its cell lambda
// where the two must stay apart.
QString orEmpty(const std::optional<QString> &cell)
{
    return cell.value_or(QString());
}

} // namespace

QString roundedInteger(double value)
{
    // The default rounding mode of the floating-point unit is to nearest, ties to even.
    return QString::number(qint64(std::nearbyint(value)));
}

QString plainNumber(double value)
{
    // Negative zero compares equal to 0 and so gives "0" as well.
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits drop the noise of binary arithmetic: 0.1 + 0.2 is held as
    // 0.30000000000000004 and comes out as "0.3".
    return QString::number(value, 'g', 15);
}

// A missing amount must stay distinct from an amount of zero, which gives "0".
QString roundedInteger(const std::optional<double> &value)
{
    return value ? roundedInteger(*value) : QString();
}

QString plainNumber(const std::optional<double> &value)
{
    return value ? plainNumber(*value) : QString();
}

QString digitsOnly(const QString &text)
{
    // Compares with the ASCII range, where QChar::isDigit would also let digits of other scripts
    // through. "113-85-21083" gives "1138521083", and a text without digits gives the empty text.
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

namespace {

// Every text of the document that a service gets, with the box it was typed into.
template<typename Check>
void eachText(const ElectronicInvoice &doc, Check check)
{
    // The table holds pointers into doc, so no text is copied. A text of the document that a
    // builder starts sending must be added here or to the row loop, or neither check will see it.
    const std::pair<const QString *, const char *> boxes[] = {
        {&doc.serial1, "일련번호"},          {&doc.serial2, "일련번호"},
        {&doc.own.number, "공급자 등록번호"}, {&doc.own.subNumber, "공급자 종사업장번호"},
        {&doc.own.name, "공급자 상호"},       {&doc.own.ceo, "공급자 성명"},
        {&doc.own.address, "공급자 주소"},    {&doc.own.condition, "공급자 업태"},
        {&doc.own.item, "공급자 종목"},       {&doc.own.person, "공급자 담당자"},
        {&doc.own.email, "공급자 이메일"},    {&doc.own.tel, "공급자 연락처"},
        {&doc.partner.number, "등록번호"},    {&doc.partner.subNumber, "종사업장번호"},
        {&doc.partner.name, "상호"},          {&doc.partner.ceo, "성명"},
        {&doc.partner.address, "주소"},       {&doc.partner.condition, "업태"},
        {&doc.partner.item, "종목"},          {&doc.partner.contact1.name, "담당자1"},
        {&doc.partner.contact1.tel, "연락처1"}, {&doc.partner.contact1.email, "이메일1"},
        {&doc.partner.contact2.name, "담당자2"}, {&doc.partner.contact2.tel, "연락처2"},
        {&doc.partner.contact2.email, "이메일2"}, {&doc.memo, "비고"},
    };
    // A check refuses by throwing, which ends the walk: of several bad texts only the first is
    // told, these boxes in table order before the rows.
    for (const auto &[value, box] : boxes)
        check(*value, box);
    for (const InvoiceRow &row : doc.rows) {
        check(orEmpty(row.month), "월");
        check(orEmpty(row.day), "일");
        check(orEmpty(row.name), "품목");
        check(orEmpty(row.size), "규격");
        check(orEmpty(row.remark), "비고");
    }
}

} // namespace

void checkSendable(const ElectronicInvoice &doc)
{
    eachText(doc, refuseControls);
}

void checkSmileEdiSendable(const ElectronicInvoice &doc)
{
    // This walks the whole document before the CP949 walk starts, so a control character in the
    // last row is told before a CP949 gap in the first box.
    checkSendable(doc);
    // The service takes CP949: a character it lacks would arrive as '?'.
    eachText(doc, [](const QString &value, const char *box) {
        // A code point above U+FFFF takes two UTF-16 units; fromUcs4 writes both, so the message
        // shows the whole character.
        if (const auto cp = text::firstWithoutCp949(value))
            throw UserError(QStringLiteral("SmileEDI로 보낼 수 없는 문자 \"%1\"(%2)가 들어 있습니다: %3")
                                .arg(QString::fromUcs4(&*cp, 1), text::codePointName(*cp), QString::fromUtf8(box)));
    });
}

// ---- SmileEDI ----

QByteArray smileEdiDocumentText(const ElectronicInvoice &doc, const SmileEdiAccount &account)
{
    // Stands before any text is built. SendSmileEDI catches the UserError raised here and turns it
    // into its outcome's message.
    checkSmileEdiSendable(doc);
    const bool bill = doc.type == DocumentType::Bill;
    const bool normal = doc.side == InvoiceSide::Sale;
    QString t = QStringLiteral("<TaxInvoice>\r\n");
    // Only the value is escaped, not the name, so names must stay plain literals, at most with a
    // prefix or a row number joined on.
    const auto el = [&t](const QString &name, const QString &value) {
        t += QStringLiteral("<TaxInvoice.") + name + QLatin1Char('>') + escaped(value) + QStringLiteral("</TaxInvoice.")
             + name + QLatin1Char('>');
    };
    const auto e = [&el](const char *name, const QString &value) { el(QString::fromLatin1(name), value); };

    e("Pubtype", normal ? QStringLiteral("N") : QStringLiteral("R"));
    t += QStringLiteral("\r\n");
    // The type wins over the kind: a bill is "0301" whatever its kind. With kind None and no bill,
    // neither Doctype nor the line break after it is written.
    if (bill)
        e("Doctype", QStringLiteral("0301"));
    else if (doc.kind == TaxKind::Normal)
        e("Doctype", QStringLiteral("0101"));
    else if (doc.kind == TaxKind::ZeroRated)
        e("Doctype", QStringLiteral("0102"));
    if (bill || doc.kind != TaxKind::None)
        t += QStringLiteral("\r\n");
    e("AmendmentStatusCode", QString());
    // Both halves are trimmed and joined without a separator: "2009-11" and "-1" give "2009-11-1".
    // SendSmileEDI builds the same text to ask for the state, so the two must change together.
    e("Serialnum", doc.serial1.trimmed() + doc.serial2.trimmed());
    e("Publicdate", doc.date.toString(QStringLiteral("yyyyMMdd")));

    // Taken from the account and not from doc.own, so the document carries the number SendSmileEDI
    // signs in with.
    const QString ownNumber = account.companyNumber;
    const QString partnerNumber = digitsOnly(doc.partner.number);
    // The partner's type, item and representative, preceded by its kind; people and foreigners
    // carry "." in all three.
    const auto partnerKindBlock = [&](const char *prefix) {
        // The prefix puts type, classification and ceo on the partner's side, while
        // BusinessTypeCode carries no prefix. For kind None nothing is written, not even empty
        // elements.
        const QString p = QString::fromLatin1(prefix);
        switch (doc.partnerKind) {
        case PartnerKind::None:
            return;
        case PartnerKind::Company:
            e("BusinessTypeCode", QStringLiteral("01"));
            el(p + QStringLiteral("type"), doc.partner.condition);
            el(p + QStringLiteral("classification"), doc.partner.item);
            el(p + QStringLiteral("ceo"), doc.partner.ceo);
            return;
        case PartnerKind::Person:
        case PartnerKind::Foreigner:
            e("BusinessTypeCode", doc.partnerKind == PartnerKind::Person ? QStringLiteral("02") : QStringLiteral("03"));
            el(p + QStringLiteral("type"), QStringLiteral("."));
            el(p + QStringLiteral("classification"), QStringLiteral("."));
            el(p + QStringLiteral("ceo"), QStringLiteral("."));
            return;
        }
    };
    // The own side writes its code before type and classification, the partner's side after them,
    // so the blocks cannot simply be swapped. The service user ID follows the own firm in both
    // branches, as S_a_id here and R_a_id below.
    if (normal) {
        e("S_compname", doc.own.name);
        e("S_compnum", ownNumber);
        e("S_code", doc.own.subNumber.trimmed());
        e("S_type", doc.own.condition);
        e("S_classification", doc.own.item);
        e("S_ceo", doc.own.ceo);
        e("S_address", doc.own.address);
        e("S_a_name", doc.own.person);
        e("S_a_id", account.userId);
        e("S_a_email", doc.own.email);
        e("S_a_phone", doc.own.tel);
        e("R_compname", doc.partner.name);
        e("R_compnum", partnerNumber);
        partnerKindBlock("R_");
        e("R_code", doc.partner.subNumber.trimmed());
        e("R_address", doc.partner.address);
        e("R_a_name", doc.partner.contact1.name);
        e("R_a_email", doc.partner.contact1.email);
        e("R_a_phone", doc.partner.contact1.tel);
        e("R_a_name2", doc.partner.contact2.name);
        e("R_a_email2", doc.partner.contact2.email);
        e("R_a_phone2", doc.partner.contact2.tel);
    } else {
        e("S_compname", doc.partner.name);
        e("S_compnum", partnerNumber);
        partnerKindBlock("S_");
        e("S_code", doc.partner.subNumber.trimmed());
        e("S_address", doc.partner.address);
        // The partner's contacts are not sent in this branch: their elements are present but
        // empty, and the own side's e-mail elements get a fixed text instead of doc.own.email.
        e("S_a_name", QString());
        e("S_a_email", QString());
        e("S_a_phone", QString());
        e("R_compname", doc.own.name);
        e("R_compnum", ownNumber);
        e("R_code", doc.own.subNumber.trimmed());
        e("R_type", doc.own.condition);
        e("R_classification", doc.own.item);
        e("R_ceo", doc.own.ceo);
        e("R_address", doc.own.address);
        e("R_a_name", QString());
        e("R_a_id", account.userId);
        e("R_a_email", QStringLiteral("수기입력"));
        e("R_a_phone", QString());
        e("R_a_name2", QString());
        e("R_a_email2", QStringLiteral("수기입력"));
        e("R_a_phone2", QString());
    }
    e("Description", doc.memo);
    // With neither choice made the element is left out altogether, whereas the Hiworks document
    // writes an empty p_type.
    if (doc.receiptOrClaim == ReceiptOrClaim::Receipt)
        e("Businesstype", QStringLiteral("01"));
    else if (doc.receiptOrClaim == ReceiptOrClaim::Claim)
        e("Businesstype", QStringLiteral("02"));
    e("Price", roundedInteger(doc.totalSupply));
    // A bill keeps the element but leaves it empty, which differs from a VAT of "0" on a tax
    // invoice; Itemtax in the rows follows the same rule.
    e("Tax", bill ? QString() : roundedInteger(doc.totalVat));
    e("P_cash", plainNumber(doc.cash));
    e("P_check", plainNumber(doc.cheque));
    e("P_bill", plainNumber(doc.bill));
    e("P_credit", plainNumber(doc.credit));

    const QString year = doc.date.toString(QStringLiteral("yyyy"));
    int n = 0;
    for (const InvoiceRow &row : doc.rows) {
        // Rows count from 1, and the number becomes part of the element names: Itemname1,
        // Itemname2.
        const QString i = QString::number(++n);
        // The cells are joined as they stand after the year of the invoice date: "11" and "01" in
        // 2009 give "20091101". With both cells missing only "2009" is left.
        el(QStringLiteral("Itemdate") + i, (year + orEmpty(row.month) + orEmpty(row.day)).trimmed());
        el(QStringLiteral("Itemname") + i, orEmpty(row.name));
        el(QStringLiteral("Itemnorm") + i, orEmpty(row.size));
        // Quantity and unit price as they stand: rounded, their product would not give the supply.
        el(QStringLiteral("Itemqnt") + i, plainNumber(row.quantity));
        el(QStringLiteral("Itemcost") + i, plainNumber(row.unitPrice));
        el(QStringLiteral("Itemprice") + i, roundedInteger(row.supply));
        el(QStringLiteral("Itemtax") + i, bill ? QString() : roundedInteger(row.vat));
        el(QStringLiteral("Itemdesc") + i, orEmpty(row.remark));
    }
    t += QStringLiteral("<TaxInvoice.Impo_num></TaxInvoice.Impo_num><TaxInvoice.Impo_cnt></TaxInvoice.Impo_cnt>"
                        "<TaxInvoice.Impo_Startdt></TaxInvoice.Impo_Startdt><TaxInvoice.Impo_Enddt></TaxInvoice.Impo_Enddt>");
    t += QStringLiteral("</TaxInvoice>");
    // The conversion relies on the check at the top, which has already refused document texts with
    // characters CP949 lacks.
    return text::toCp949(t);
}

// ---- Hiworks ----

QString hiworksBillData(const ElectronicInvoice &doc)
{
    checkSendable(doc);
    const bool bill = doc.type == DocumentType::Bill;
    QString x = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><HiworksBillData>");
    const auto bare = [&x](const char *name, const QString &value) {
        x += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>') + escaped(value) + QStringLiteral("</")
             + QLatin1String(name) + QLatin1Char('>');
    };
    const auto cd = [&x](const char *name, const QString &value) {
        x += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>') + cdata(value) + QStringLiteral("</")
             + QLatin1String(name) + QLatin1Char('>');
    };
    // Keeps a missing cell apart from an empty one: no value gives an element with nothing inside,
    // an empty text gives an element holding an empty CDATA section.
    const auto cell = [&](const char *name, const std::optional<QString> &value) {
        if (value)
            cd(name, *value);
        else
            bare(name, QString());
    };

    // Both parties are filled by position, so a field added or moved here must be matched in the
    // two initialisers below; all fields are QString, so a mix-up would still compile.
    struct Party {
        QString number, name, master, address, condition, item, tnumber;
    };
    const OwnParty &o = doc.own;
    const PartnerParty &p = doc.partner;
    const Party own{o.number.trimmed(),  o.name.trimmed(), o.ceo.trimmed(), o.address.trimmed(),
                    o.condition.trimmed(), o.item.trimmed(), o.subNumber.trimmed()};
    const QString partnerName = p.name.trimmed();
    // The number is only trimmed and keeps its hyphens, unlike in the SmileEDI text. Only a
    // company sends its representative as master; for the other kinds the partner's name takes
    // that place.
    const Party partner{p.number.trimmed(),
                        partnerName,
                        doc.partnerKind == PartnerKind::Company ? p.ceo.trimmed() : partnerName,
                        p.address.trimmed(),
                        p.condition.trimmed(),
                        p.item.trimmed(),
                        p.subNumber.trimmed()};
    const bool sale = doc.side == InvoiceSide::Sale;
    const auto block = [&](const char *prefix, const Party &party) {
        const QString pre = QString::fromLatin1(prefix);
        // Returns a temporary byte array, so constData() is valid only within the call it is
        // written in; a pointer kept in a variable would dangle.
        const auto name = [&pre](const char *n) { return (pre + QLatin1String(n)).toLatin1(); };
        x += QStringLiteral("<service_info_array>");
        bare(name("number").constData(), party.number);
        cd(name("name").constData(), party.name);
        cd(name("master").constData(), party.master);
        cd(name("address").constData(), party.address);
        cd(name("condition").constData(), party.condition);
        cd(name("item").constData(), party.item);
        bare(name("tnumber").constData(), party.tnumber);
        x += QStringLiteral("</service_info_array>");
    };
    block("s_", sale ? own : partner);
    block("r_", sale ? partner : own);

    for (const InvoiceRow &row : doc.rows) {
        x += QStringLiteral("<service_account_array>");
        bare("mm", orEmpty(row.month));
        bare("dd", orEmpty(row.day));
        cell("subject", row.name);
        cell("form", row.size);
        bare("count", plainNumber(row.quantity));
        bare("oneprice", plainNumber(row.unitPrice));
        // Supply and VAT go out unrounded here: 1000.5 stays "1000.5", where the SmileEDI text has
        // "1000".
        bare("price", plainNumber(row.supply));
        bare("tax_row", bill ? QString() : plainNumber(row.vat));
        cell("etc", row.remark);
        // A bill's row carries no VAT, so its supply is also its sum; row.total is read only for a
        // tax invoice.
        bare("sum", plainNumber(bill ? row.supply : row.total));
        x += QStringLiteral("</service_account_array>");
    }
    // Only a tax invoice of kind Normal gets "A"; a zero-rated one, one of kind None and a bill
    // all get "B".
    bare("kind", !bill && doc.kind == TaxKind::Normal ? QStringLiteral("A") : QStringLiteral("B"));
    bare("d_type", bill ? QStringLiteral("B") : QStringLiteral("A"));
    bare("sendtype", sale ? QStringLiteral("S") : QStringLiteral("R"));
    bare("book_no", doc.serial1.trimmed());
    bare("serial", doc.serial2.trimmed());
    bare("issue_date", doc.date.toString(QStringLiteral("yyyy-MM-dd")));
    bare("supplyprice", plainNumber(doc.totalSupply));
    bare("tax", bill ? QString() : plainNumber(doc.totalVat));
    bare("remark", doc.memo.trimmed());
    bare("p_type", doc.receiptOrClaim == ReceiptOrClaim::Receipt ? QStringLiteral("R")
                   : doc.receiptOrClaim == ReceiptOrClaim::Claim ? QStringLiteral("C")
                                                                 : QString());
    x += QStringLiteral("<total></total>");
    bare("money", plainNumber(doc.cash));
    bare("moneycheck", plainNumber(doc.cheque));
    bare("bill", plainNumber(doc.bill));
    // The one amount of this document that is rounded.
    bare("uncollect", roundedInteger(doc.credit));

    // The first place is always filled: with both ticked contact1 goes before contact2, with only
    // contact2 ticked it moves up to first place, and with neither ticked contact1 is sent.
    const Contact *first = &p.contact1;
    const Contact *second = nullptr;
    if (p.contact1.ticked && p.contact2.ticked)
        second = &p.contact2;
    else if (p.contact2.ticked)
        first = &p.contact2;
    // A contact without a name goes out under the partner's name.
    const auto contactName = [&](const Contact &c) {
        const QString n = c.name.trimmed();
        return n.isEmpty() ? partnerName : n;
    };
    bare("c_email", first->email.trimmed());
    cd("c_name", contactName(*first));
    cd("c_cell", first->tel.trimmed());
    // Without a second contact its elements are still written, but empty; second is null then and
    // must be tested before each use.
    bare("c_email2", second ? second->email.trimmed() : QString());
    cd("c_name2", second ? contactName(*second) : QString());
    cd("c_cell2", second ? second->tel.trimmed() : QString());
    x += QStringLiteral("<c_phone2></c_phone2><memo></memo></HiworksBillData>");
    return x;
}

} // namespace kovantu::invoices::etax
