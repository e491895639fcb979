/*
 * Talks to the SmileEDI tax invoice service by HTTP posts and turns tagged CP949 documents into
 * the XML it is sent. An issue runs in order: SmSetUserInfo opens the session, SmInitTax empties
 * the queues, SmAddTax or SmAddRow fills them, SmSendTax or a row action sends them, and
 * SmCloseTax ends the session. Answered documents stay in answered_, where the getters find them
 * by key or row number. The issue steps report failure by false and message_, while the membership
 * and account questions throw ServiceError.
 */
#include "platform/etax/smileedi.h"

#include "platform/text/cp949.h"

#include <QUrlQuery>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace kovantu::etax {

namespace {

const QString kNamespace =
    QStringLiteral("urn:kr:or:kec:standard:Tax:ReusableAggregateBusinessInformationEntitySchemaModule:1:0");

// Callers pass and receive CP949 bytes, while requests and replies are handled as QString; wide
// and narrow convert at that border.
QString wide(const QByteArray &cp949)
{
    return text::fromCp949(cp949);
}

QByteArray narrow(const QString &text)
{
    return text::toCp949(text);
}

// Empty, "X" and "E" count as not issued, and any other state as issued. SmSendTax builds its two
// counters on this.
bool issuedState(const QString &state)
{
    return !state.isEmpty() && state != QLatin1String("X") && state != QLatin1String("E");
}

} // namespace

SmileEdiClient::SmileEdiClient(QString serviceAddress, http::Options options)
    : address_(serviceAddress.trimmed()), options_(std::move(options))
{
}

QString SmileEdiClient::missingAddressMessage()
{
    return QStringLiteral("SmileEDI 서비스 주소가 설정되어 있지 않습니다. User.ini의 [Installation] 항목에 "
                          "SmileEdiAddress를 입력하세요.");
}

// Posts one operation and reads the SmileReply. A failed transfer or an unreadable answer throws
// ServiceError, but a Code other than "0" is simply returned: each caller has to check it.
SmileEdiClient::Reply SmileEdiClient::call(const QString &operation, const QByteArray &body,
                                           const QByteArray &contentType) const
{
    if (address_.isEmpty())
        throw ServiceError(missingAddressMessage());
    QByteArray answer;
    try {
        http::Headers headers;
        // SmSetUserInfo clears the session before it asks for a new one, so the opening call goes
        // out without this header.
        if (!session_.isEmpty())
            headers << sessionHeader();
        // The operation is joined to the address as it stands and may bring its own query, as
        // "tax/issue?type=N" does.
        answer = http::post(address_ + QLatin1Char('/') + operation, body, contentType, headers, options_);
    } catch (const http::HttpError &e) {
        throw ServiceError(e.message());
    }
    Reply reply;
    QXmlStreamReader xml(answer);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("SmileReply"))
        throw ServiceError(QStringLiteral("SmileEDI 서비스의 응답을 읽을 수 없습니다."));
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("Document")) {
            Document d;
            // Every child becomes an entry under its element name, and a name that comes twice
            // keeps the last text. Names unknown to this code are kept too, so SmGetTaxValueIdx
            // can ask for them.
            while (xml.readNextStartElement()) {
                const QString field = xml.name().toString();
                d[field] = xml.readElementText();
            }
            reply.documents.push_back(std::move(d));
            continue;
        }
        // Reading the text also moves past the end tag, which the loop relies on. An element
        // nested in the value puts the reader into its error state, caught after the loop.
        const QString value = xml.readElementText();
        if (name == QLatin1String("Code"))
            reply.code = value;
        else if (name == QLatin1String("Message"))
            reply.message = value;
        else if (name == QLatin1String("OkCount"))
            reply.ok = value.toInt();
        else if (name == QLatin1String("ErrCount"))
            reply.err = value.toInt();
        else if (name == QLatin1String("TotCount"))
            reply.tot = value.toInt();
        else if (name == QLatin1String("Value"))
            reply.value = value;
    }
    // The loop ends in the same way at the closing tag and at broken XML, so only this check keeps
    // a truncated answer from passing as a complete one.
    if (xml.hasError())
        throw ServiceError(QStringLiteral("SmileEDI 서비스의 응답을 읽을 수 없습니다."));
    return reply;
}

// Builds a body such as channel=A&company=123. Only the values are percent-encoded, so field names
// must be plain words without '&' or '='.
SmileEdiClient::Reply SmileEdiClient::callForm(const QString &operation,
                                               const QList<QPair<QString, QString>> &fields) const
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += name.toLatin1() + '=' + http::percentEncode(value).toLatin1();
    }
    return call(operation, body, "application/x-www-form-urlencoded");
}

QByteArray SmileEdiClient::sessionHeader() const
{
    return "X-Smile-Session: " + session_.toLatin1();
}

// Stores the reason and returns false, so a caller can leave with a single return statement. The
// catch blocks pass true for `unanswered`; refusals that carry the service's own message do not.
bool SmileEdiClient::refuse(const QString &message, bool unanswered)
{
    message_ = narrow(message);
    unanswered_ = unanswered;
    return false;
}

// ---- the issue sequence ----

bool SmileEdiClient::SmSetUserInfo(const QByteArray &channel, const QByteArray &companyNumber,
                                   const QByteArray &userId, const QByteArray &password)
{
    // Ends an earlier session and empties both queues, so documents and rows have to be added
    // after this call.
    SmCloseTax();
    inSequence_ = true;
    try {
        const Reply r = callForm(QStringLiteral("session/open"), {{QStringLiteral("channel"), wide(channel)},
                                                                   {QStringLiteral("company"), wide(companyNumber)},
                                                                   {QStringLiteral("user"), wide(userId)},
                                                                   {QStringLiteral("password"), wide(password)}});
        // Code "0" without a value is refused as well, because an empty session_ means "no
        // session" to all the later steps.
        if (r.code != QLatin1String("0") || r.value.isEmpty())
            return refuse(r.message);
        session_ = r.value;
        userId_ = userId;
        message_.clear();
        unanswered_ = false;
        return true;
    } catch (const ServiceError &e) {
        return refuse(e.message(), true);
    }
}

bool SmileEdiClient::SmInitTax(int mode)
{
    // The mode is only checked, not stored: 1 and 2 lead to the same result.
    if (mode != 1 && mode != 2)
        return refuse(QStringLiteral("알 수 없는 발행 방식입니다."));
    if (session_.isEmpty())
        return refuse(QStringLiteral("발행자 정보가 설정되지 않았습니다."));
    // Starts a new batch within the open session. The session and the documents already answered
    // are left as they are.
    queued_.clear();
    rows_.clear();
    message_.clear();
    unanswered_ = false;
    return true;
}

bool SmileEdiClient::SmAddTax(const QByteArray &documentText, const QByteArray &, const QByteArray &,
                              const QByteArray &)
{
    // The text is parsed here only to check it, so a broken document is refused when it is added
    // and not halfway through sending. The original bytes are queued and parsed again by
    // standardTaxInvoiceXml.
    try {
        if (tagTextFields(documentText).count(QStringLiteral("Serialnum")) == 0)
            return refuse(QStringLiteral("일련번호가 없는 문서입니다."));
    } catch (const ServiceError &e) {
        return refuse(e.message(), true);
    }
    queued_.push_back(documentText);
    return true;
}

bool SmileEdiClient::SmAddRow(const QByteArray &rowText)
{
    try {
        // Only the three key fields are kept, the same ones find compares. A field missing from
        // the text becomes an empty value and does not refuse the row.
        Document d = tagTextFields(rowText);
        rows_.push_back({{QStringLiteral("Serialnum"), d[QStringLiteral("Serialnum")]},
                         {QStringLiteral("S_compnum"), d[QStringLiteral("S_compnum")]},
                         {QStringLiteral("R_compnum"), d[QStringLiteral("R_compnum")]}});
        return true;
    } catch (const ServiceError &e) {
        return refuse(e.message(), true);
    }
}

// Takes the counts as the service states them, unlike SmSendTax, which counts the states itself.
// Without a positive TotCount the number of documents stands in: three documents and no TotCount
// give 3.
void SmileEdiClient::takeDocuments(const Reply &reply)
{
    answered_ = reply.documents;
    totCount_ = reply.tot > 0 ? reply.tot : int(answered_.size());
    okCount_ = reply.ok;
    errCount_ = reply.err;
}

bool SmileEdiClient::SmSendTax(const QByteArray &issueType, int)
{
    // Old results go before any check, so after a refused call the getters cannot return states of
    // an earlier one.
    answered_.clear();
    okCount_ = errCount_ = totCount_ = 0;
    if (issueType != "N" && issueType != "R")
        return refuse(QStringLiteral("알 수 없는 발행 유형입니다."));
    if (session_.isEmpty())
        return refuse(QStringLiteral("발행자 정보가 설정되지 않았습니다."));
    if (queued_.empty())
        return refuse(QStringLiteral("전송할 세금계산서가 없습니다."));
    try {
        // Each document is a post of its own, and the first refusal ends the loop with the rest
        // unsent. The queue itself is emptied by SmInitTax or SmCloseTax, not by sending.
        for (const QByteArray &text : queued_) {
            const QByteArray xml = standardTaxInvoiceXml(text);
            const Reply r = call(QStringLiteral("tax/issue?type=") + QString::fromLatin1(issueType), xml,
                                 "application/xml; charset=UTF-8");
            if (r.code != QLatin1String("0"))
                return refuse(r.message);
            for (const Document &d : r.documents) {
                answered_.push_back(d);
                const auto state = d.find(QStringLiteral("State"));
                // A document without a State counts as an error. States "1", "X" and a missing one
                // leave okCount_ at 1 and errCount_ at 2.
                ++(issuedState(state == d.end() ? QString() : state->second) ? okCount_ : errCount_);
            }
        }
    } catch (const ServiceError &e) {
        // Answers collected from earlier documents of this batch are dropped too, so the getters
        // find nothing after such a failure.
        answered_.clear();
        okCount_ = errCount_ = 0;
        return refuse(e.message(), true);
    }
    // The total counts the documents found in the replies, not the ones queued.
    totCount_ = int(answered_.size());
    message_.clear();
    unanswered_ = false;
    return true;
}

// The shared path of the state, mail, cancel and NTS calls: it sends the rows gathered by SmAddRow
// in one request and replaces answered_ with the reply. The issue type is passed on unchecked,
// unlike in SmSendTax.
bool SmileEdiClient::rowAction(const QString &operation, const QByteArray &issueType)
{
    answered_.clear();
    okCount_ = errCount_ = totCount_ = 0;
    if (session_.isEmpty())
        return refuse(QStringLiteral("발행자 정보가 설정되지 않았습니다."));
    QByteArray body;
    QXmlStreamWriter w(&body);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Rows"));
    w.writeAttribute(QStringLiteral("type"), QString::fromLatin1(issueType));
    for (const Document &row : rows_) {
        w.writeStartElement(QStringLiteral("Row"));
        // Writes the three key fields SmAddRow stored, each as an element named after its field.
        for (const auto &[name, value] : row)
            w.writeTextElement(name, value);
        w.writeEndElement();
    }
    // Also closes the Rows element, which is still open here.
    w.writeEndDocument();
    try {
        const Reply r = call(operation, body, "application/xml; charset=UTF-8");
        if (r.code != QLatin1String("0"))
            return refuse(r.message);
        // Reached only with Code "0", so after a refusal answered_ stays empty and the counters
        // stay at zero.
        takeDocuments(r);
    } catch (const ServiceError &e) {
        return refuse(e.message(), true);
    }
    message_.clear();
    unanswered_ = false;
    return true;
}

bool SmileEdiClient::SmGetTaxStateAll(const QByteArray &issueType)
{
    return rowAction(QStringLiteral("tax/state"), issueType);
}

bool SmileEdiClient::SmSendMail(const QByteArray &issueType)
{
    return rowAction(QStringLiteral("tax/mail"), issueType);
}

bool SmileEdiClient::SmTaxCancel(const QByteArray &issueType)
{
    return rowAction(QStringLiteral("tax/cancel"), issueType);
}

bool SmileEdiClient::SmTaxNtsSend(const QByteArray &issueType)
{
    return rowAction(QStringLiteral("tax/nts"), issueType);
}

void SmileEdiClient::SmCloseTax()
{
    // The close request needs the session header, so it has to go out before session_ is cleared.
    // Without a session nothing is sent, and calling this twice does no harm.
    if (!session_.isEmpty()) {
        try {
            callForm(QStringLiteral("session/close"), {});
        } catch (const ServiceError &) {
            // the service lets an abandoned session lapse on its own
        }
    }
    // From here on only local state is reset. answered_, the counters and message_ are kept, so
    // results can still be read after closing.
    inSequence_ = false;
    session_.clear();
    userId_.clear();
    queued_.clear();
    rows_.clear();
}

// ---- states ----

const SmileEdiClient::Document *SmileEdiClient::find(const QByteArray &serial, const QByteArray &s,
                                                     const QByteArray &r) const
{
    // The keys are converted once and compared with each answered document in turn; all three must
    // match, and the first match wins. The pointer leads into answered_ and is valid only until
    // the next call that clears or refills it.
    const QString sn = wide(serial), sc = wide(s), rc = wide(r);
    for (const Document &d : answered_) {
        // A missing field reads as empty, so an empty key matches a document that lacks that
        // field.
        const auto at = [&d](const char *name) {
            const auto it = d.find(QLatin1String(name));
            return it == d.end() ? QString() : it->second;
        };
        if (at("Serialnum") == sn && at("S_compnum") == sc && at("R_compnum") == rc)
            return &d;
    }
    return nullptr;
}

// An unknown document and a missing field both give an empty result, so the caller cannot tell
// them apart.
QByteArray SmileEdiClient::field(const QByteArray &serial, const QByteArray &s, const QByteArray &r,
                                 const char *name) const
{
    const Document *d = find(serial, s, r);
    if (!d)
        return {};
    const auto it = d->find(QLatin1String(name));
    return it == d->end() ? QByteArray() : narrow(it->second);
}

QByteArray SmileEdiClient::fieldIdx(int row, const char *name) const
{
    // Rows count from 1: row 1 is answered_[0]. Row 0, a negative row or one past the end gives an
    // empty result.
    if (row < 1 || row > int(answered_.size()))
        return {};
    const Document &d = answered_[size_t(row - 1)];
    const auto it = d.find(QLatin1String(name));
    return it == d.end() ? QByteArray() : narrow(it->second);
}

// Each use defines two getters for one field: SmTaxState looks a document up by its three keys,
// and SmTaxStateIdx by its row number. The field name must equal the element name in the reply,
// since a wrong one compiles and only ever reads as empty.
#define KOVANTU_STATE_GETTERS(call, fieldName)                                                                \
    QByteArray SmileEdiClient::call(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const \
    {                                                                                                         \
        return field(serial, s, r, fieldName);                                                                \
    }                                                                                                         \
    QByteArray SmileEdiClient::call##Idx(int row) const { return fieldIdx(row, fieldName); }

KOVANTU_STATE_GETTERS(SmTaxState, "State")
KOVANTU_STATE_GETTERS(SmTaxStateMsg, "StateMsg")
KOVANTU_STATE_GETTERS(SmTaxStateDate, "StateDate")
KOVANTU_STATE_GETTERS(SmTaxNtsSendState, "NtsSendState")
KOVANTU_STATE_GETTERS(SmTaxNtsSendStateMsg, "NtsSendStateMsg")
KOVANTU_STATE_GETTERS(SmTaxNtsSendDate, "NtsSendDate")
KOVANTU_STATE_GETTERS(SmTaxNtsReturnDate, "NtsReturnDate")
KOVANTU_STATE_GETTERS(SmTaxNtsCode, "NtsCode")
KOVANTU_STATE_GETTERS(SmTaxNtsCloseDate, "NtsCloseDate")
KOVANTU_STATE_GETTERS(SmTaxNtsUpdate, "NtsUpdate")
KOVANTU_STATE_GETTERS(SmTaxReadDate, "ReadDate")
KOVANTU_STATE_GETTERS(SmTaxEmailError, "EmailError")
#undef KOVANTU_STATE_GETTERS

QByteArray SmileEdiClient::SmTaxSerialnumIdx(int row) const
{
    // The three key fields have getters by row only. Walking the rows with them yields the keys
    // that the getters by serial and company numbers ask for.
    return fieldIdx(row, "Serialnum");
}

QByteArray SmileEdiClient::SmTaxSCompnumIdx(int row) const
{
    return fieldIdx(row, "S_compnum");
}

QByteArray SmileEdiClient::SmTaxRCompnumIdx(int row) const
{
    return fieldIdx(row, "R_compnum");
}

// ---- searches ----

bool SmileEdiClient::SmGetTaxSearch(const QByteArray &side, const QByteArray &from, const QByteArray &to, int)
{
    // The last parameter has no name and is not sent.
    return search({{QStringLiteral("side"), wide(side)}, {QStringLiteral("from"), wide(from)},
                   {QStringLiteral("to"), wide(to)}});
}

bool SmileEdiClient::SmGetNonMembTaxSearch(const QByteArray &channel, const QByteArray &supplierNumber,
                                           const QByteArray &receiverNumber, const QByteArray &from,
                                           const QByteArray &to, int)
{
    // Differs from SmGetTaxSearch only in the fields it sends; the handling of the reply is shared
    // in search.
    return search({{QStringLiteral("channel"), wide(channel)},
                   {QStringLiteral("supplier"), wide(supplierNumber)},
                   {QStringLiteral("receiver"), wide(receiverNumber)},
                   {QStringLiteral("from"), wide(from)},
                   {QStringLiteral("to"), wide(to)}});
}

// Does not ask for an open session, though callForm sends the header when there is one. It fills
// the same answered_ as sending does, so a search replaces the states of the last issue.
bool SmileEdiClient::search(const QList<QPair<QString, QString>> &fields)
{
    answered_.clear();
    okCount_ = errCount_ = totCount_ = 0;
    try {
        const Reply r = callForm(QStringLiteral("tax/search"), fields);
        if (r.code != QLatin1String("0"))
            return refuse(r.message);
        takeDocuments(r);
    } catch (const ServiceError &e) {
        return refuse(e.message(), true);
    }
    message_.clear();
    unanswered_ = false;
    return true;
}

QByteArray SmileEdiClient::SmGetTaxValueIdx(int row, const QByteArray &field) const
{
    // Reads any field of the reply by its element name, including those without a getter of their
    // own.
    return fieldIdx(row, field.constData());
}

// ---- membership, account and certificate ----

bool SmileEdiClient::SmIsMember(const QByteArray &channel, const QByteArray &companyNumber)
{
    // Failures throw here instead of returning false, so that false has one meaning: the service
    // answered, and the answer was not "Y". message_ is not touched.
    const Reply r = callForm(QStringLiteral("member"), {{QStringLiteral("channel"), wide(channel)},
                                                         {QStringLiteral("company"), wide(companyNumber)}});
    if (r.code != QLatin1String("0"))
        throw ServiceError(r.message);
    return r.value == QLatin1String("Y");
}

bool SmileEdiClient::SmIsUser(const QByteArray &channel, const QByteArray &companyNumber, const QByteArray &userId,
                              const QByteArray &password)
{
    // Follows the contract of SmIsMember: a refusal or a lost answer throws, and false is the
    // service's own answer. The password travels in the form body, not in the address.
    const Reply r = callForm(QStringLiteral("user"), {{QStringLiteral("channel"), wide(channel)},
                                                       {QStringLiteral("company"), wide(companyNumber)},
                                                       {QStringLiteral("user"), wide(userId)},
                                                       {QStringLiteral("password"), wide(password)}});
    if (r.code != QLatin1String("0"))
        throw ServiceError(r.message);
    return r.value == QLatin1String("Y");
}

bool SmileEdiClient::SmViewCert(const QByteArray &companyNumber)
{
    if (address_.isEmpty())
        return refuse(missingAddressMessage());
    QUrl url(address_ + QStringLiteral("/site/CERT"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("company"), wide(companyNumber));
    url.setQuery(query);
    // openUrl is a callable that may be unset; that and a failed opening are refused alike.
    if (!openUrl || !openUrl(url))
        return refuse(QStringLiteral("인증서 관리 화면을 열지 못했습니다."));
    message_.clear();
    unanswered_ = false;
    return true;
}

QByteArray SmileEdiClient::SmGetCertExpirationDate(const QByteArray &companyNumber)
{
    // The date is handed over as the service wrote it, with no check of its form.
    const Reply r = callForm(QStringLiteral("cert/expiry"), {{QStringLiteral("company"), wide(companyNumber)}});
    if (r.code != QLatin1String("0"))
        throw ServiceError(r.message);
    return narrow(r.value);
}

QByteArray SmileEdiClient::SmGetNtsSendMode(const QByteArray &channel, const QByteArray &companyNumber)
{
    const Reply r = callForm(QStringLiteral("nts/mode"), {{QStringLiteral("channel"), wide(channel)},
                                                           {QStringLiteral("company"), wide(companyNumber)}});
    if (r.code != QLatin1String("0"))
        throw ServiceError(r.message);
    return narrow(r.value);
}

int SmileEdiClient::SmGetDelayAmt(const QByteArray &channel, const QByteArray &companyNumber)
{
    const Reply r = callForm(QStringLiteral("delay"), {{QStringLiteral("channel"), wide(channel)},
                                                        {QStringLiteral("company"), wide(companyNumber)}});
    if (r.code != QLatin1String("0"))
        throw ServiceError(r.message);
    bool ok = false;
    // The flag tells a real 0 from text that is no number. Without it an empty value would pass as
    // an amount of 0.
    const int amount = r.value.toInt(&ok);
    if (!ok)
        throw ServiceError(QStringLiteral("SmileEDI 서비스의 응답을 읽을 수 없습니다."));
    return amount;
}

// Returns nothing, so a missing address shows only in message_. The fourth parameter, where the
// free function of this name passes the password, is left unnamed and stays out of the page
// address.
void SmileEdiClient::SmEdiSiteOpen(const QByteArray &channel, const QByteArray &companyNumber,
                                   const QByteArray &userId, const QByteArray &, const QByteArray &page)
{
    if (address_.isEmpty()) {
        refuse(missingAddressMessage(), true);
        return;
    }
    QUrl url(address_ + QStringLiteral("/site/") + QString::fromLatin1(page));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("channel"), wide(channel));
    query.addQueryItem(QStringLiteral("company"), wide(companyNumber));
    // An empty user is left out altogether and not sent as an empty parameter.
    if (!userId.isEmpty())
        query.addQueryItem(QStringLiteral("user"), wide(userId));
    url.setQuery(query);
    message_.clear();
    if (openUrl)
        openUrl(url);
}

// Sends nothing and reports success; it only clears the message and the flag left by an earlier
// call.
bool SmileEdiClient::SmAutoUpdate(const QByteArray &, const QByteArray &)
{
    message_.clear();
    unanswered_ = false;
    return true;
}

bool SmileEdiClient::SmAutoUpdateH(const QByteArray &channel, const QByteArray &companyNumber)
{
    return SmAutoUpdate(channel, companyNumber);
}

// ---- the documents ----

SmileEdiClient::Document tagTextFields(const QByteArray &text)
{
    // Reads a flat document into a map with the prefix cut off: an element TaxInvoice.Serialnum
    // holding A1 becomes Serialnum with the value A1. One element without the prefix refuses the
    // whole document.
    SmileEdiClient::Document fields;
    QXmlStreamReader xml(text::fromCp949(text));
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("TaxInvoice"))
        throw ServiceError(QStringLiteral("전자세금계산서 문서를 읽을 수 없습니다."));
    const QString prefix = QStringLiteral("TaxInvoice.");
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        if (!name.startsWith(prefix))
            throw ServiceError(QStringLiteral("전자세금계산서 문서를 읽을 수 없습니다: ") + name);
        fields[name.mid(prefix.size())] = xml.readElementText();
    }
    // Also catches nested elements inside a field and a document that breaks off, both of which
    // end the loop without a word.
    if (xml.hasError())
        throw ServiceError(QStringLiteral("전자세금계산서 문서를 읽을 수 없습니다: ") + xml.errorString());
    return fields;
}

// Builds the invoice in document order from the flat fields. A source field that is missing
// generally becomes an empty element; the amendment code, the payment means, the tax total and the
// line tax are left out instead. Throws ServiceError when the text cannot be read.
QByteArray standardTaxInvoiceXml(const QByteArray &documentText)
{
    const SmileEdiClient::Document f = tagTextFields(documentText);
    const auto v = [&f](const QString &name) {
        const auto it = f.find(name);
        return it == f.end() ? QString() : it->second;
    };
    const bool reverse = v(QStringLiteral("Pubtype")) == QLatin1String("R");

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Has to come before the root is opened, so the declaration lands on the root. The elements
    // below are written without a namespace and inherit it.
    w.writeDefaultNamespace(kNamespace);
    w.writeStartElement(kNamespace, QStringLiteral("TaxInvoice"));
    const auto text = [&w](const char *name, const QString &value) {
        w.writeTextElement(QString::fromLatin1(name), value);
    };

    w.writeStartElement(QStringLiteral("TaxInvoiceDocument"));
    text("IssueID", v(QStringLiteral("Serialnum")));
    text("TypeCode", v(QStringLiteral("Doctype")));
    text("DescriptionText", v(QStringLiteral("Description")));
    text("IssueDateTime", v(QStringLiteral("Publicdate")));
    if (!v(QStringLiteral("AmendmentStatusCode")).isEmpty())
        text("AmendmentStatusCode", v(QStringLiteral("AmendmentStatusCode")));
    text("PurposeCode", v(QStringLiteral("Businesstype")));
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("TaxInvoiceTradeSettlement"));
    const auto contact = [&](const char *element, const QString &name, const QString &phone, const QString &email) {
        w.writeStartElement(QString::fromLatin1(element));
        text("PersonNameText", name);
        text("TelephoneCommunication", phone);
        text("URICommunication", email);
        w.writeEndElement();
    };
    // Writes one side of the invoice. The prefix picks the source fields, so "R_" with "compnum"
    // reads R_compnum. Only the invoicee gets a business type and a second contact, the latter
    // written even when its fields are empty.
    const auto party = [&](const char *element, const QString &p, bool invoicee) {
        w.writeStartElement(QString::fromLatin1(element));
        text("ID", v(p + QStringLiteral("compnum")));
        text("TypeCode", v(p + QStringLiteral("type")));
        text("NameText", v(p + QStringLiteral("compname")));
        text("ClassificationCode", v(p + QStringLiteral("classification")));
        w.writeStartElement(QStringLiteral("SpecifiedOrganization"));
        text("TaxRegistrationID", v(p + QStringLiteral("code")));
        if (invoicee) {
            // In a reverse issue the invoicee is the own business, always a registered one.
            const QString kind = v(QStringLiteral("BusinessTypeCode"));
            // The kind from the document counts only when the issue is not a reverse one: "02"
            // stays "02" there, but becomes "01" in a reverse issue, as does an empty kind.
            text("BusinessTypeCode", reverse || kind.isEmpty() ? QStringLiteral("01") : kind);
        }
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("SpecifiedPerson"));
        text("NameText", v(p + QStringLiteral("ceo")));
        w.writeEndElement();
        contact(invoicee ? "PrimaryDefinedContact" : "DefinedContact", v(p + QStringLiteral("a_name")),
                v(p + QStringLiteral("a_phone")), v(p + QStringLiteral("a_email")));
        if (invoicee)
            contact("SecondaryDefinedContact", v(p + QStringLiteral("a_name2")), v(p + QStringLiteral("a_phone2")),
                    v(p + QStringLiteral("a_email2")));
        w.writeStartElement(QStringLiteral("SpecifiedAddress"));
        text("LineOneText", v(p + QStringLiteral("address")));
        w.writeEndElement();
        w.writeEndElement();
    };
    party("InvoicerParty", QStringLiteral("S_"), false);
    party("InvoiceeParty", QStringLiteral("R_"), true);

    const std::pair<const char *, const char *> means[] = {
        {"10", "P_cash"}, {"20", "P_check"}, {"30", "P_bill"}, {"40", "P_credit"}};
    for (const auto &[code, name] : means) {
        const QString amount = v(QString::fromLatin1(name));
        // Text that is no number converts to 0 and is skipped as well. With P_cash "0" and
        // P_credit "110000", only the means with code 40 is written.
        if (amount.isEmpty() || amount.toDouble() == 0)
            continue;
        w.writeStartElement(QStringLiteral("SpecifiedPaymentMeans"));
        text("TypeCode", QString::fromLatin1(code));
        text("PaidAmount", amount);
        w.writeEndElement();
    }
    const QString price = v(QStringLiteral("Price")), tax = v(QStringLiteral("Tax"));
    w.writeStartElement(QStringLiteral("SpecifiedMonetarySummation"));
    text("ChargeTotalAmount", price);
    if (!tax.isEmpty())
        text("TaxTotalAmount", tax);
    // Fifteen digits keep won amounts out of exponent form: 1000000 plus 100000 gives 1100000,
    // where the default precision of six would give 1.1e+06. An empty tax adds 0.
    text("GrandTotalAmount", QString::number(price.toDouble() + tax.toDouble(), 'g', 15));
    w.writeEndElement();
    w.writeEndElement();

    // Item numbers must run without a gap: the loop ends at the first n that has neither an
    // Itemname nor an Itemdate element. An empty element still counts as present here, so the
    // lines after it are reached.
    for (int n = 1; f.count(QStringLiteral("Itemname%1").arg(n)) || f.count(QStringLiteral("Itemdate%1").arg(n));
         ++n) {
        const auto item = [&](const char *name) { return v(QString::fromLatin1(name) + QString::number(n)); };
        // A document may carry its unused item slots as empty elements: they are no line.
        if (item("Itemname").isEmpty() && item("Itemdate").isEmpty() && item("Itemprice").isEmpty())
            continue;
        w.writeStartElement(QStringLiteral("TaxInvoiceTradeLineItem"));
        // The slot number is kept, not renumbered: with slot 2 unused, the lines carry 1 and 3.
        text("SequenceNumeric", QString::number(n));
        text("DescriptionText", item("Itemdesc"));
        text("InvoiceAmount", item("Itemprice"));
        text("ChargeableUnitQuantity", item("Itemqnt"));
        text("InformationText", item("Itemnorm"));
        text("NameText", item("Itemname"));
        text("PurchaseExpiryDateTime", item("Itemdate"));
        // A line without a tax value gets no TotalTax element at all, while its other fields are
        // written even when empty.
        if (!item("Itemtax").isEmpty()) {
            w.writeStartElement(QStringLiteral("TotalTax"));
            text("CalculatedAmount", item("Itemtax"));
            w.writeEndElement();
        }
        w.writeStartElement(QStringLiteral("UnitPrice"));
        text("UnitAmount", item("Itemcost"));
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// ---- the program's client ----

SmileEdiClient &smileEdi()
{
    // Created on first use and shared by the free functions below, so session, queues, answers and
    // message are common to all who call them.
    static SmileEdiClient client;
    return client;
}

// The free functions from here on only forward to that one client and keep no state themselves.
bool SmAutoUpdateH(const QByteArray &channel, const QByteArray &businessNumber)
{
    return smileEdi().SmAutoUpdateH(channel, businessNumber);
}

bool SmAutoUpdate(const QByteArray &channel, const QByteArray &businessNumber)
{
    return smileEdi().SmAutoUpdate(channel, businessNumber);
}

void SmEdiSiteOpen(const QByteArray &channel, const QByteArray &businessNumber, const QByteArray &userId,
                   const QByteArray &password, const QByteArray &page)
{
    smileEdi().SmEdiSiteOpen(channel, businessNumber, userId, password, page);
}

QByteArray SmGetMessage()
{
    // Asks the shared client, so a message left on a SmileEdiClient made elsewhere is not seen
    // here.
    return smileEdi().SmGetMessage();
}

} // namespace kovantu::etax
