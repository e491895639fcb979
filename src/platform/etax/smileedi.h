#pragma once

#include "platform/http/http.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace kovantu::etax {

// A call that could not reach the service or read its answer: no address, a refused
// certificate, a time-out, an HTTP error. The text says why (in Korean where it is ours).
class ServiceError : public std::runtime_error {
public:
    explicit ServiceError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// The SmileEDI service, with the calls and the 8-bit (CP949) texts of its client module, spoken
// over HTTPS to the installation's service address. Every call is a POST to
// address + "/" + operation; secrets (password, session) travel in the body and in headers,
// never in an address, and neither is ever logged.
//
// A sequence starts with SmSetUserInfo and ends with SmCloseTax, which forgets the session, the
// queued documents and rows and the last answers, whatever happened in between.
//
// Boolean calls that reach the service answer its verdict; when the service cannot be reached
// they answer false and SmGetMessage() says why. The member and user checks and the calls that
// answer a text or a number raise ServiceError instead, as their false or empty answer would
// read as the service's word.
class SmileEdiClient {
public:
    SmileEdiClient() = default;
    explicit SmileEdiClient(QString serviceAddress, http::Options options = http::defaultOptions());

    // The address from User.ini [Installation] SmileEdiAddress; empty: every call refuses.
    void setServiceAddress(const QString &address) { address_ = address.trimmed(); }
    const QString &serviceAddress() const { return address_; }
    void setOptions(const http::Options &options) { options_ = options; }
    // Where service pages open; the desktop's browser in the program.
    std::function<bool(const QUrl &)> openUrl;

    // What a missing address refuses with; it names the setting.
    static QString missingAddressMessage();

    // ---- one issue sequence ----
    bool SmSetUserInfo(const QByteArray &channel, const QByteArray &companyNumber, const QByteArray &userId,
                       const QByteArray &password);
    bool SmInitTax(int mode);
    // Queues one document of the tag text (`<TaxInvoice>` with `TaxInvoice.` elements).
    bool SmAddTax(const QByteArray &documentText, const QByteArray & = {}, const QByteArray & = {},
                  const QByteArray & = {});
    // Queues one key row: serial number and the two registration numbers.
    bool SmAddRow(const QByteArray &rowText);
    // Sends every queued document as a standard electronic tax invoice; issueType "N" or "R".
    bool SmSendTax(const QByteArray &issueType, int reserved = 0);
    bool SmGetTaxStateAll(const QByteArray &issueType);
    bool SmSendMail(const QByteArray &issueType);
    bool SmTaxCancel(const QByteArray &issueType);
    bool SmTaxNtsSend(const QByteArray &issueType);
    void SmCloseTax();
    bool inSequence() const { return inSequence_; }

    QByteArray SmGetMessage() const { return message_; }
    // The last call got no answer from the service (its message says why) rather than a refusal.
    bool lastCallUnanswered() const { return unanswered_; }
    int SmGetOkCount() const { return okCount_; }
    int SmGetErrCount() const { return errCount_; }
    int SmGetTotCount() const { return totCount_; }

    // ---- per document of the last answer, by (serial, supplier's number, receiver's number) ----
    QByteArray SmTaxState(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray SmTaxStateMsg(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray SmTaxStateDate(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray SmTaxNtsSendState(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray SmTaxNtsSendStateMsg(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray SmTaxNtsSendDate(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray SmTaxNtsReturnDate(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray SmTaxNtsCode(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray SmTaxNtsCloseDate(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray SmTaxNtsUpdate(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray SmTaxReadDate(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray SmTaxEmailError(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;

    // ---- the same by row 1 .. SmGetTotCount() of the last answer ----
    QByteArray SmTaxSerialnumIdx(int row) const;
    QByteArray SmTaxSCompnumIdx(int row) const;
    QByteArray SmTaxRCompnumIdx(int row) const;
    QByteArray SmTaxStateIdx(int row) const;
    QByteArray SmTaxStateMsgIdx(int row) const;
    QByteArray SmTaxStateDateIdx(int row) const;
    QByteArray SmTaxNtsSendStateIdx(int row) const;
    QByteArray SmTaxNtsSendStateMsgIdx(int row) const;
    QByteArray SmTaxNtsSendDateIdx(int row) const;
    QByteArray SmTaxNtsReturnDateIdx(int row) const;
    QByteArray SmTaxNtsCodeIdx(int row) const;
    QByteArray SmTaxNtsCloseDateIdx(int row) const;
    QByteArray SmTaxNtsUpdateIdx(int row) const;
    QByteArray SmTaxReadDateIdx(int row) const;
    QByteArray SmTaxEmailErrorIdx(int row) const;

    // ---- searches (dates yyyymmdd), then a field of a found document ----
    bool SmGetTaxSearch(const QByteArray &side, const QByteArray &from, const QByteArray &to, int reserved = 0);
    bool SmGetNonMembTaxSearch(const QByteArray &channel, const QByteArray &supplierNumber,
                               const QByteArray &receiverNumber, const QByteArray &from, const QByteArray &to,
                               int reserved = 0);
    QByteArray SmGetTaxValueIdx(int row, const QByteArray &field) const;

    // ---- membership, account and certificate ----
    bool SmIsMember(const QByteArray &channel, const QByteArray &companyNumber);
    bool SmIsUser(const QByteArray &channel, const QByteArray &companyNumber, const QByteArray &userId,
                  const QByteArray &password);
    // Opens the service's certificate page for the business; false (with a message) when it
    // cannot be opened.
    bool SmViewCert(const QByteArray &companyNumber);
    QByteArray SmGetCertExpirationDate(const QByteArray &companyNumber);
    QByteArray SmGetNtsSendMode(const QByteArray &channel, const QByteArray &companyNumber);
    int SmGetDelayAmt(const QByteArray &channel, const QByteArray &companyNumber);

    // Opens a service page (code such as "DTI_S_SEARCH") in the browser. The address names the
    // channel, the business, the user and the page; the password stays out of it.
    void SmEdiSiteOpen(const QByteArray &channel, const QByteArray &companyNumber, const QByteArray &userId,
                       const QByteArray &password, const QByteArray &page);
    // The module is this program's own code: nothing is ever downloaded or loaded.
    bool SmAutoUpdate(const QByteArray &channel, const QByteArray &companyNumber);
    bool SmAutoUpdateH(const QByteArray &channel, const QByteArray &companyNumber);

    // A document of an answer: its fields by element name.
    using Document = std::map<QString, QString>;

private:
    struct Reply {
        QString code, message;
        int ok = 0, err = 0, tot = 0;
        QString value;
        std::vector<Document> documents;
    };
    // POSTs the body to address/operation; raises ServiceError when there is no answer to read.
    Reply call(const QString &operation, const QByteArray &body, const QByteArray &contentType) const;
    Reply callForm(const QString &operation, const QList<QPair<QString, QString>> &fields) const;
    bool rowAction(const QString &operation, const QByteArray &issueType);
    void takeDocuments(const Reply &reply);
    // A search of stored documents by the given fields; the documents found become the answer.
    bool search(const QList<QPair<QString, QString>> &fields);
    bool refuse(const QString &message, bool unanswered = false);
    const Document *find(const QByteArray &serial, const QByteArray &s, const QByteArray &r) const;
    QByteArray field(const QByteArray &serial, const QByteArray &s, const QByteArray &r, const char *name) const;
    QByteArray fieldIdx(int row, const char *name) const;
    QByteArray sessionHeader() const;

    QString address_;
    http::Options options_ = http::defaultOptions();
    bool inSequence_ = false;
    QString session_;
    QByteArray userId_;
    std::vector<QByteArray> queued_;  // document texts as queued
    std::vector<Document> rows_;      // key rows
    std::vector<Document> answered_;  // documents of the last answer, in its order
    QByteArray message_;
    bool unanswered_ = false;
    int okCount_ = 0, errCount_ = 0, totCount_ = 0;
};

// The standard electronic tax invoice XML (UTF-8) of one document of the tag text; the issue
// type "R" makes the own business the invoicee. Raises ServiceError for a text that is not a
// document.
QByteArray standardTaxInvoiceXml(const QByteArray &documentText);
// The fields of a tag text by element name without the "TaxInvoice." prefix.
SmileEdiClient::Document tagTextFields(const QByteArray &text);

// The client the program's windows and menus use.
SmileEdiClient &smileEdi();

// The calls of the sign-in and the menus, on smileEdi().
bool SmAutoUpdateH(const QByteArray &channel, const QByteArray &businessNumber);
bool SmAutoUpdate(const QByteArray &channel, const QByteArray &businessNumber);
void SmEdiSiteOpen(const QByteArray &channel, const QByteArray &businessNumber, const QByteArray &userId,
                   const QByteArray &password, const QByteArray &page);
QByteArray SmGetMessage();

} // namespace kovantu::etax
