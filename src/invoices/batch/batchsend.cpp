/*
 * Turns a batch row into the message an electronic invoice service takes. electronicInvoiceOf
 * first maps the row, the criteria, the own business and the serial to one neutral
 * ElectronicInvoice; from that, batchSmileEdiText builds tagged CP949 bytes and batchHiworksBill
 * builds XML as a QString. Both builders expect the single item row that electronicInvoiceOf adds,
 * and both decide from the document's side which party is the supplier. The agent classes at the
 * end pass their calls on to the service clients, leaving the order of calls and the handling of
 * results to the caller.
 */
#include "invoices/batch/batchsend.h"

#include "app/dbmdl.h"
#include "invoices/etax/etaxdocuments.h"
#include "platform/errors.h"
#include "platform/etax/hiworks.h"
#include "platform/etax/smileedi.h"
#include "platform/text/cp949.h"

namespace kovantu::invoices::batch {

using etax::ElectronicInvoice;
using etax::plainNumber;
using etax::roundedInteger;

// The values fill OwnBusiness by position. They are all texts, so a swapped pair would still
// compile and put, say, the phone number into the e-mail field; keep this order in step with the
// struct.
OwnBusiness OwnBusiness::of(const app::Tdbmdl_f &dm)
{
    const auto s = [&dm](const char *c) { return dm.setting(QString::fromLatin1(c)); };
    return {s("my_saup"),  s("my_subcode"), s("my_name"),    s("my_daepyo"), s("my_add1"), s("my_add2"),
            s("my_uptae"), s("my_jongmok"), s("my_damdang"), s("my_email"),  s("my_tel")};
}

// Uses the same rules as batchDocument for the side, the zero rate and the amounts, so what is
// sent and what is saved agree. A change to one mapping usually needs the same change in the
// other.
ElectronicInvoice electronicInvoiceOf(const BatchWindowKind &window, const BatchRow &row, const BatchCriteria &criteria,
                                      const OwnBusiness &own, const BatchSerial &serial)
{
    // An empty amount cell ends the mapping with an exception before any message text exists; a
    // cell holding 0 passes.
    const auto need = [](const std::optional<double> &cell) {
        if (!cell)
            throw UserError(kEmptyAmount);
        return *cell;
    };
    ElectronicInvoice d;
    d.type = window.bill() ? etax::DocumentType::Bill : etax::DocumentType::TaxInvoice;
    d.side = criteria.side == BatchSide::Sale ? etax::InvoiceSide::Sale : etax::InvoiceSide::Purchase;
    // The bill test comes first, so a bill gets no tax kind even when the criteria say zero rated.
    d.kind = window.bill() ? etax::TaxKind::None : criteria.zeroRated ? etax::TaxKind::ZeroRated : etax::TaxKind::Normal;
    d.serial1 = serial.bun1;
    d.serial2 = serial.bun2;
    d.date = row.date;
    // Filled by position as well, with the two address parts joined by one space. If add2 is
    // empty, the address keeps a trailing space, which batchHiworksBill trims and
    // batchSmileEdiText does not.
    d.own = {own.saup, own.subcode, own.name, own.daepyo, own.add1 + QLatin1Char(' ') + own.add2,
             own.uptae, own.jongmok, own.damdang, own.email, own.tel};
    d.partner.number = row.saup;
    d.partner.subNumber = row.subcode;
    d.partner.name = row.name;
    d.partner.ceo = row.daepyo;
    d.partner.address = row.add1 + QLatin1Char(' ') + row.add2;
    d.partner.condition = row.uptae;
    d.partner.item = row.jongmok;
    d.partner.contact1 = {row.damdang1, row.tel1, row.email1, true};
    d.partner.contact2 = {row.damdang2, row.tel2, row.email2, true};
    d.partnerKind = etax::PartnerKind::Company;
    d.memo = row.bigo;
    d.receiptOrClaim = row.yc == QStringLiteral("영수")   ? etax::ReceiptOrClaim::Receipt
                       : row.yc == QStringLiteral("청구") ? etax::ReceiptOrClaim::Claim
                                                         : etax::ReceiptOrClaim::None;
    // The supply amount is required for both document types. For a bill it doubles as the total
    // and the VAT stays unset; a supply of 50000 gives a total of 50000 whatever the row's vat and
    // sum cells hold.
    d.totalSupply = need(row.gum);
    if (window.bill()) {
        d.totalSum = d.totalSupply;
    } else {
        d.totalVat = need(row.vat);
        d.totalSum = need(row.sum);
    }
    // Payment cells are handed over as they are, so an empty one stays empty here, whereas
    // batchDocument stores it as 0.
    d.cash = row.money;
    d.cheque = row.moneycheck;
    d.bill = row.bill;
    d.credit = row.uncollect;
    const QString date = row.date.toString(QStringLiteral("yyyy-MM-dd"));
    // The one item repeats the document totals, so it must be filled after them. Month and day are
    // cut from the date text: 2024-03-15 gives 03 and 15.
    etax::InvoiceRow item;
    item.month = date.mid(5, 2);
    item.day = date.mid(8, 2);
    item.name = row.pummyung;
    item.supply = d.totalSupply;
    item.vat = d.totalVat;
    item.total = d.totalSum;
    d.rows = {item};
    return d;
}

namespace {

using etax::cdata;
using etax::escaped;

} // namespace

// Appends elements to one string in the order of the calls, so moving a call moves its element in
// the message. The sendable check runs before anything is built.
QByteArray batchSmileEdiText(const ElectronicInvoice &doc, const etax::SmileEdiAccount &account)
{
    etax::checkSmileEdiSendable(doc);
    const bool bill = doc.type == etax::DocumentType::Bill;
    const bool sale = doc.side == etax::InvoiceSide::Sale;
    QString t = QStringLiteral("<TaxInvoice>\r\n");
    // Writes one element whose name appears with the TaxInvoice. prefix in both tags. The value is
    // escaped, so characters special to markup in a name or memo cannot break the structure; an
    // empty value still writes the element.
    const auto e = [&t](const QString &name, const QString &value) {
        t += QStringLiteral("<TaxInvoice.") + name + QLatin1Char('>') + escaped(value) + QStringLiteral("</TaxInvoice.")
             + name + QLatin1Char('>');
    };
    e(QStringLiteral("Pubtype"), sale ? QStringLiteral("N") : QStringLiteral("R"));
    t += QStringLiteral("\r\n");
    // The bill test precedes the zero-rate test: a bill gives 0301, a zero-rated tax invoice 0102
    // and any other tax invoice 0101.
    e(QStringLiteral("Doctype"), bill ? QStringLiteral("0301")
                                 : doc.kind == etax::TaxKind::ZeroRated ? QStringLiteral("0102")
                                                                        : QStringLiteral("0101"));
    t += QStringLiteral("\r\n");
    const QString date = doc.date.toString(QStringLiteral("yyyyMMdd"));
    e(QStringLiteral("AmendmentStatusCode"), QString());
    // The trimmed halves are joined without a separator, unlike the dashed form shown to users:
    // halves 2403 and 0042 become 24030042.
    e(QStringLiteral("Serialnum"), doc.serial1.trimmed() + doc.serial2.trimmed());
    e(QStringLiteral("Publicdate"), date);
    const etax::OwnParty &o = doc.own;
    const etax::PartnerParty &p = doc.partner;
    const QString partnerNumber = etax::digitsOnly(p.number);
    // S_ elements describe the supplier and R_ elements the recipient, so the own business is S_
    // on a sale and R_ on a purchase. In both branches its number comes from the service account,
    // not from own.number, and BusinessTypeCode follows the partner's number.
    if (sale) {
        e(QStringLiteral("S_compname"), o.name);
        e(QStringLiteral("S_compnum"), account.companyNumber);
        e(QStringLiteral("S_code"), o.subNumber.trimmed());
        e(QStringLiteral("S_type"), o.condition);
        e(QStringLiteral("S_classification"), o.item);
        e(QStringLiteral("S_ceo"), o.ceo);
        e(QStringLiteral("S_address"), o.address);
        e(QStringLiteral("S_a_name"), o.person);
        e(QStringLiteral("S_a_id"), account.userId);
        e(QStringLiteral("S_a_email"), o.email);
        e(QStringLiteral("S_a_phone"), o.tel);
        e(QStringLiteral("R_compname"), p.name);
        e(QStringLiteral("R_compnum"), partnerNumber);
        e(QStringLiteral("BusinessTypeCode"), QStringLiteral("01"));
        e(QStringLiteral("R_type"), p.condition);
        e(QStringLiteral("R_classification"), p.item);
        e(QStringLiteral("R_ceo"), p.ceo);
        e(QStringLiteral("R_code"), p.subNumber.trimmed());
        e(QStringLiteral("R_address"), p.address);
        e(QStringLiteral("R_a_name"), p.contact1.name);
        e(QStringLiteral("R_a_email"), p.contact1.email);
        e(QStringLiteral("R_a_phone"), p.contact1.tel);
        e(QStringLiteral("R_a_name2"), p.contact2.name);
        e(QStringLiteral("R_a_email2"), p.contact2.email);
        e(QStringLiteral("R_a_phone2"), p.contact2.tel);
    } else {
        e(QStringLiteral("S_compname"), p.name);
        e(QStringLiteral("S_compnum"), partnerNumber);
        e(QStringLiteral("BusinessTypeCode"), QStringLiteral("01"));
        e(QStringLiteral("S_type"), p.condition);
        e(QStringLiteral("S_classification"), p.item);
        e(QStringLiteral("S_ceo"), p.ceo);
        e(QStringLiteral("S_code"), p.subNumber.trimmed());
        e(QStringLiteral("S_address"), p.address);
        // On a purchase the partner's contacts are sent empty, even if the row has them; on a sale
        // both are filled in.
        e(QStringLiteral("S_a_name"), QString());
        e(QStringLiteral("S_a_email"), QString());
        e(QStringLiteral("S_a_phone"), QString());
        e(QStringLiteral("R_compname"), o.name);
        e(QStringLiteral("R_compnum"), account.companyNumber);
        e(QStringLiteral("R_code"), o.subNumber.trimmed());
        e(QStringLiteral("R_type"), o.condition);
        e(QStringLiteral("R_classification"), o.item);
        e(QStringLiteral("R_ceo"), o.ceo);
        e(QStringLiteral("R_address"), o.address);
        e(QStringLiteral("R_a_name"), QString());
        e(QStringLiteral("R_a_id"), account.userId);
        // Both recipient e-mail elements carry this fixed text on a purchase instead of the own
        // e-mail address.
        e(QStringLiteral("R_a_email"), QStringLiteral("수기입력"));
        e(QStringLiteral("R_a_phone"), QString());
        e(QStringLiteral("R_a_name2"), QString());
        e(QStringLiteral("R_a_email2"), QStringLiteral("수기입력"));
        e(QStringLiteral("R_a_phone2"), QString());
    }
    e(QStringLiteral("Description"), doc.memo);
    // If the row says neither receipt nor claim, the element is left out altogether rather than
    // sent empty.
    if (doc.receiptOrClaim == etax::ReceiptOrClaim::Receipt)
        e(QStringLiteral("Businesstype"), QStringLiteral("01"));
    else if (doc.receiptOrClaim == etax::ReceiptOrClaim::Claim)
        e(QStringLiteral("Businesstype"), QStringLiteral("02"));
    // The document amounts go through roundedInteger, while the payments and the item below use
    // plainNumber. A bill sends an empty Tax element, not 0.
    e(QStringLiteral("Price"), roundedInteger(doc.totalSupply));
    e(QStringLiteral("Tax"), bill ? QString() : roundedInteger(doc.totalVat));
    e(QStringLiteral("P_cash"), plainNumber(doc.cash));
    e(QStringLiteral("P_check"), plainNumber(doc.cheque));
    e(QStringLiteral("P_bill"), plainNumber(doc.bill));
    e(QStringLiteral("P_credit"), plainNumber(doc.credit));
    // Only the first row is read, and there must be one; electronicInvoiceOf always supplies it.
    const etax::InvoiceRow &item = doc.rows.at(0);
    e(QStringLiteral("Itemdate1"), date);
    e(QStringLiteral("Itemname1"), item.name.value_or(QString()));
    e(QStringLiteral("Itemnorm1"), QString());
    e(QStringLiteral("Itemqnt1"), QString());
    e(QStringLiteral("Itemcost1"), QString());
    e(QStringLiteral("Itemprice1"), plainNumber(item.supply));
    e(QStringLiteral("Itemtax1"), bill ? QString() : plainNumber(item.vat));
    e(QStringLiteral("Itemdesc1"), QString());
    // Item rows 2 to 4 are written with no content, all eight fields of one row before the next,
    // which makes 24 empty elements.
    for (int i = 2; i <= 4; ++i)
        for (const char *n : {"Itemdate", "Itemname", "Itemnorm", "Itemqnt", "Itemcost", "Itemprice", "Itemtax", "Itemdesc"})
            e(QLatin1String(n) + QString::number(i), QString());
    for (const char *n : {"Impo_num", "Impo_cnt", "Impo_Startdt", "Impo_Enddt"})
        e(QLatin1String(n), QString());
    t += QStringLiteral("</TaxInvoice>");
    // Conversion comes last, on the whole text, so the returned bytes are CP949 and must not be
    // treated as UTF-8.
    return text::toCp949(t);
}

// Builds the XML in call order, like the other builder, but takes the own number from the own
// business and trims the party texts. The result is a QString although its header names UTF-8, so
// the caller still has to encode it.
QString batchHiworksBill(const ElectronicInvoice &doc)
{
    etax::checkSendable(doc);
    const bool bill = doc.type == etax::DocumentType::Bill;
    const bool sale = doc.side == etax::InvoiceSide::Sale;
    QString x = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><HiworksBillData>");
    // Two ways to write an element: bare escapes the value, cd wraps it in a CDATA section. Both
    // keep markup characters in user text from ending the element early.
    const auto bare = [&x](const QString &name, const QString &value) {
        x += QLatin1Char('<') + name + QLatin1Char('>') + escaped(value) + QStringLiteral("</") + name + QLatin1Char('>');
    };
    const auto cd = [&x](const QString &name, const QString &value) {
        x += QLatin1Char('<') + name + QLatin1Char('>') + cdata(value) + QStringLiteral("</") + name + QLatin1Char('>');
    };
    // Own and partner data come in two different types; copying both into this common shape lets
    // block write either one. The fields are filled by position, so their order must match the two
    // initialisers below.
    struct Party {
        QString number, name, master, address, condition, item, tnumber;
    };
    const etax::OwnParty &o = doc.own;
    const etax::PartnerParty &p = doc.partner;
    const Party own{o.number.trimmed(), o.name.trimmed(),      o.ceo.trimmed(),      o.address.trimmed(),
                    o.condition.trimmed(), o.item.trimmed(), o.subNumber.trimmed()};
    const Party partner{p.number.trimmed(), p.name.trimmed(),      p.ceo.trimmed(),      p.address.trimmed(),
                        p.condition.trimmed(), p.item.trimmed(), p.subNumber.trimmed()};
    const auto block = [&](const QString &pre, const Party &party) {
        x += QStringLiteral("<service_info_array>");
        bare(pre + QStringLiteral("number"), party.number);
        cd(pre + QStringLiteral("name"), party.name);
        cd(pre + QStringLiteral("master"), party.master);
        cd(pre + QStringLiteral("address"), party.address);
        cd(pre + QStringLiteral("condition"), party.condition);
        cd(pre + QStringLiteral("item"), party.item);
        bare(pre + QStringLiteral("tnumber"), party.tnumber);
        x += QStringLiteral("</service_info_array>");
    };
    // The supplier block comes first in both directions; only the party inside it changes. On a
    // sale s_ is the own business, on a purchase it is the partner.
    block(QStringLiteral("s_"), sale ? own : partner);
    block(QStringLiteral("r_"), sale ? partner : own);

    const etax::InvoiceRow &item = doc.rows.at(0);
    const QString supply = plainNumber(doc.totalSupply);
    // The empty text for a bill serves both tax_row and tax, so the item and the document show the
    // same absence of tax.
    const QString vat = bill ? QString() : plainNumber(doc.totalVat);
    x += QStringLiteral("<service_account_array>");
    bare(QStringLiteral("mm"), item.month.value_or(QString()));
    bare(QStringLiteral("dd"), item.day.value_or(QString()));
    cd(QStringLiteral("subject"), item.name.value_or(QString()).trimmed());
    for (const char *n : {"form", "count", "oneprice"})
        bare(QLatin1String(n), QString());
    // With a single item, the row's price equals the document's supplyprice further down, and both
    // use the same text.
    bare(QStringLiteral("price"), supply);
    bare(QStringLiteral("tax_row"), vat);
    bare(QStringLiteral("etc"), QString());
    bare(QStringLiteral("sum"), bill ? supply : plainNumber(doc.totalSum));
    x += QStringLiteral("</service_account_array>");
    // Together the two codes tell three cases apart: a normal tax invoice is A and A, a zero-rated
    // one B and A, a bill B and B.
    bare(QStringLiteral("kind"), !bill && doc.kind == etax::TaxKind::Normal ? QStringLiteral("A") : QStringLiteral("B"));
    bare(QStringLiteral("d_type"), bill ? QStringLiteral("B") : QStringLiteral("A"));
    bare(QStringLiteral("sendtype"), sale ? QStringLiteral("S") : QStringLiteral("R"));
    bare(QStringLiteral("book_no"), doc.serial1.trimmed());
    bare(QStringLiteral("serial"), doc.serial2.trimmed());
    bare(QStringLiteral("issue_date"), doc.date.toString(QStringLiteral("yyyy-MM-dd")));
    bare(QStringLiteral("supplyprice"), supply);
    bare(QStringLiteral("tax"), vat);
    bare(QStringLiteral("remark"), doc.memo.trimmed());
    bare(QStringLiteral("p_type"), doc.receiptOrClaim == etax::ReceiptOrClaim::Receipt ? QStringLiteral("R")
                                   : doc.receiptOrClaim == etax::ReceiptOrClaim::Claim ? QStringLiteral("C")
                                                                                       : QString());
    x += QStringLiteral("<total></total>");
    bare(QStringLiteral("money"), plainNumber(doc.cash));
    bare(QStringLiteral("moneycheck"), plainNumber(doc.cheque));
    bare(QStringLiteral("bill"), plainNumber(doc.bill));
    bare(QStringLiteral("uncollect"), plainNumber(doc.credit));
    // The contact elements describe the partner on sales and purchases alike. When the first
    // contact has no name, or only blanks, the partner's representative takes its place; the
    // second contact has no such substitute.
    const QString name1 = p.contact1.name.trimmed();
    bare(QStringLiteral("c_email"), p.contact1.email.trimmed());
    cd(QStringLiteral("c_name"), name1.isEmpty() ? p.ceo.trimmed() : name1);
    cd(QStringLiteral("c_cell"), p.contact1.tel.trimmed());
    bare(QStringLiteral("c_email2"), p.contact2.email.trimmed());
    cd(QStringLiteral("c_name2"), p.contact2.name.trimmed());
    cd(QStringLiteral("c_cell2"), p.contact2.tel.trimmed());
    x += QStringLiteral("<c_phone2></c_phone2><memo><![CDATA[]]></memo></HiworksBillData>");
    // What the service receives holds only characters of its code page.
    return text::fromCp949(text::toCp949(x));
}

// This method and those after it forward to client_ and return its result unchanged, so a false or
// an error count reaches the caller as it is.
bool SmileEdiClientAgent::SmSetUserInfo(const QByteArray &channel, const QByteArray &company, const QByteArray &user,
                                        const QByteArray &password)
{
    return client_.SmSetUserInfo(channel, company, user, password);
}
bool SmileEdiClientAgent::SmInitTax(int mode) { return client_.SmInitTax(mode); }
// The client takes three further arguments, which batch sending leaves empty.
void SmileEdiClientAgent::SmAddTax(const QByteArray &document) { client_.SmAddTax(document, {}, {}, {}); }
bool SmileEdiClientAgent::SmSendTax(const QByteArray &issueType, int reserved)
{
    return client_.SmSendTax(issueType, reserved);
}
QByteArray SmileEdiClientAgent::SmTaxState(const QByteArray &serial, const QByteArray &s, const QByteArray &r)
{
    return client_.SmTaxState(serial, s, r);
}
QByteArray SmileEdiClientAgent::SmTaxStateMsg(const QByteArray &serial, const QByteArray &s, const QByteArray &r)
{
    return client_.SmTaxStateMsg(serial, s, r);
}
int SmileEdiClientAgent::SmGetErrCount() { return client_.SmGetErrCount(); }
QByteArray SmileEdiClientAgent::SmGetMessage() { return client_.SmGetMessage(); }
void SmileEdiClientAgent::SmCloseTax() { client_.SmCloseTax(); }

// The document is passed as bytes, whereas batchHiworksBill returns a QString, so the encoding
// happens between the two calls.
QString HiworksClientAgent::LaunchOutV2(const QByteArray &xmlUtf8, const QString &domain, const QString &key,
                                        const QString &id, const QString &partnerNo)
{
    return client_.LaunchOutV2(xmlUtf8, domain, key, id, partnerNo);
}

} // namespace kovantu::invoices::batch
