#pragma once

#include "invoices/etax/electronicinvoice.h"
#include "invoices/etax/etaxdocuments.h"

#include <QString>

#include <functional>

namespace kovantu::etax {
class SmileEdiClient;
class HiworksClient;
} // namespace kovantu::etax

namespace kovantu::app {
class Tdbmdl_f;
class ProgramFolder;
} // namespace kovantu::app

namespace kovantu::invoices::etax {

// How the message of an outcome is shown: a plain box, or an information box with OK.
enum class BoxKind { Plain, Information };

// What an issue through SmileEDI came to. Nothing is saved here: when issued, the caller saves
// the document (IssueMethod "S"), resets the window and then shows the message, the success box;
// otherwise the message is the refusal and nothing is to be saved.
struct SmileEdiOutcome {
    bool issued = false;
    int okCount = 0;
    QString message;
    BoxKind box = BoxKind::Information;
};

inline const QString kSmileEdiUserRefused = QStringLiteral("발행자정보 설정오류");
QString smileEdiSuccessText(int okCount);

// Sends the one document through the client in the service's order: SmSetUserInfo,
// SmInitTax(1), SmAddTax, SmSendTax, the document's state keyed by side, the counts; SmCloseTax
// ends every path once SmSetUserInfo has begun. A client without a service address refuses
// before any call, naming the setting.
SmileEdiOutcome SendSmileEDI(const ElectronicInvoice &doc, const SmileEdiAccount &account,
                             kovantu::etax::SmileEdiClient &client);

// The Hiworks link values of one issue: office domain, user id, link key (plain) and the
// program's partner number.
struct HiworksLink {
    QString domain, id, key, partnerNo;
};
// The link of the settings row: domain and id from the in-memory copy, the link key read from
// the row and unprotected (readCredential), each trimmed. A key that does not open reads as
// empty and says why in problem.
HiworksLink readHiworksLink(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QString &partnerNo,
                            QString *problem = nullptr);

// The reading of a Hiworks reply: issued only when the reply's result code is "0000".
struct HiworksResult {
    bool issued = false;
    QString message; // the failure box; empty when issued
};
HiworksResult ApplyHiworksResult(const QString &reply, DocumentType type);

struct HiworksOutcome {
    bool sent = false; // false: the link check stopped it, nothing went out
    QString refusal;   // why nothing went out when the caller has to say it; empty: told already
    QString reply;
    HiworksResult result;
};
// userInfoCheck is UserInfo_Check of the main window (it tells the user itself). A link without
// its key (one that does not open here reads as empty) sends nothing and says so in refusal.
HiworksOutcome SendHiworks(const ElectronicInvoice &doc, const HiworksLink &link,
                           kovantu::etax::HiworksClient &client, const std::function<bool()> &userInfoCheck);

} // namespace kovantu::invoices::etax
