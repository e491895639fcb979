/*
 * Sends one electronic invoice to SmileEDI or Hiworks and turns the service's answer into an
 * outcome for the caller. The SmileEDI path is a session of ordered client calls: sign in,
 * initialise, add the document, send, ask for its state, close; the first step that fails sets the
 * message and skips the rest up to the close. The Hiworks path is a single request whose XML reply
 * is judged by its result code. SendSmileEDI turns exceptions into messages, while SendHiworks
 * lets them reach its caller.
 */
#include "invoices/etax/etaxissue.h"

#include "app/dbmdl.h"
#include "app/settings.h"
#include "app/credentials.h"
#include "platform/etax/hiworks.h"
#include "platform/etax/smileedi.h"
#include "platform/errors.h"
#include "platform/text/cp949.h"

#include <QXmlStreamReader>

namespace kovantu::invoices::etax {

using kovantu::etax::HiworksClient;
using kovantu::etax::SmileEdiClient;

QString smileEdiSuccessText(int okCount)
{
    return QStringLiteral("전자세금계산서 전송에 성공하였습니다.\r성공 건수 : ") + QString::number(okCount);
}

SmileEdiOutcome SendSmileEDI(const ElectronicInvoice &doc, const SmileEdiAccount &account, SmileEdiClient &client)
{
    SmileEdiOutcome out;
    // Returns before any session call is made, so there is nothing to close on this path.
    if (client.serviceAddress().isEmpty()) {
        out.message = SmileEdiClient::missingAddressMessage();
        return out;
    }
    const QByteArray channel = account.channel.toLatin1();
    const QByteArray own = text::toCp949(account.companyNumber);
    const QByteArray partner = text::toCp949(digitsOnly(doc.partner.number));
    const QByteArray serial = text::toCp949(doc.serial1.trimmed() + doc.serial2.trimmed());
    const bool normal = doc.side == InvoiceSide::Sale;
    const auto fail = [&out](const QString &message, BoxKind box) {
        out.message = message;
        out.box = box;
    };
    try {
        if (!client.SmSetUserInfo(channel, own, text::toCp949(account.userId), text::toCp949(account.password))) {
            // A service out of reach is told as such, not as a refused account.
            if (client.lastCallUnanswered())
                fail(QStringLiteral("실패 : ") + text::fromCp949(client.SmGetMessage()), BoxKind::Information);
            else
                fail(kSmileEdiUserRefused, BoxKind::Plain);
        } else if (!client.SmInitTax(1)) {
            fail(QStringLiteral("초기화실패:") + text::fromCp949(client.SmGetMessage()), BoxKind::Plain);
        } else {
            // Building the text may raise UserError for a character that cannot be sent; the
            // handler below reports it, and nothing has been sent by then.
            client.SmAddTax(smileEdiDocumentText(doc, account), {}, {}, {});
            if (!client.SmSendTax(normal ? "N" : "R", 0)) {
                fail(QStringLiteral("실패 : ") + text::fromCp949(client.SmGetMessage()), BoxKind::Information);
            } else {
                // The state is asked for by supplier and receiver, so the numbers swap with the
                // side: on a sale the own number is s, otherwise the partner's is.
                const QByteArray s = normal ? own : partner, r = normal ? partner : own;
                const QByteArray state = client.SmTaxState(serial, s, r);
                const QString stateMsg = text::fromCp949(client.SmTaxStateMsg(serial, s, r));
                // An accepted send is not yet success: an empty state, "X" or "E" counts as a
                // failure, and issued is set only for other states.
                if (state.isEmpty() || state == "X" || state == "E") {
                    fail(QStringLiteral("오류 : ") + QString::number(client.SmGetErrCount()) + QStringLiteral("건\r\r")
                             + stateMsg,
                         BoxKind::Information);
                } else {
                    out.issued = true;
                    out.okCount = client.SmGetOkCount();
                    out.message = smileEdiSuccessText(out.okCount);
                }
            }
        }
    } catch (const UserError &e) {
        fail(QStringLiteral("전송 Exception:") + e.message(), BoxKind::Plain);
    } catch (const kovantu::etax::ServiceError &e) {
        fail(QStringLiteral("전송 Exception:") + e.message(), BoxKind::Plain);
    } catch (const std::exception &e) {
        fail(QStringLiteral("전송 Exception:") + QString::fromUtf8(e.what()), BoxKind::Plain);
    }
    // Reached after success, a refused step and a handled exception alike, and only after the
    // messages and counts have been read from the client.
    client.SmCloseTax();
    return out;
}

HiworksLink readHiworksLink(app::Tdbmdl_f &dm, const app::ProgramFolder &folder, const QString &partnerNo,
                            QString *problem)
{
    HiworksLink link;
    link.domain = dm.setting(QStringLiteral("hiworks_domain")).trimmed();
    link.id = dm.setting(QStringLiteral("hiworks_id")).trimmed();
    // The key comes from the credential store, not from the plain settings; SendHiworks refuses to
    // send when it is empty after trimming.
    link.key = app::readCredential(dm.FDConnection1, app::Credential::HiworksKey,
                                   app::CredentialVault(dm.FDConnection1, folder), problem)
                   .trimmed();
    link.partnerNo = partnerNo.trimmed();
    return link;
}

HiworksResult ApplyHiworksResult(const QString &reply, DocumentType type)
{
    // The result code of the reply's own element, never a "0000" met elsewhere in its text.
    QString code;
    QXmlStreamReader xml(reply);
    if (xml.readNextStartElement()) {
        // Looks only at direct children of the root and stops at the first "code"; other children
        // are skipped whole, so a "code" nested inside one of them is not taken.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("code")) {
                code = xml.readElementText().trimmed();
                break;
            }
            xml.skipCurrentElement();
        }
    }
    // An empty or unreadable reply leaves code empty and so counts as a failure. The error test
    // also catches a code element with child elements, which readElementText reports as an error.
    if (code == QLatin1String("0000") && !xml.hasError())
        return {true, {}};
    return {false, (type == DocumentType::Bill ? QStringLiteral("전자계산서 전송에 실패하였습니다.")
                                               : QStringLiteral("전자세금계산서 전송에 실패하였습니다."))
                       + QStringLiteral("\r\r실패 message : ") + reply};
}

HiworksOutcome SendHiworks(const ElectronicInvoice &doc, const HiworksLink &link, HiworksClient &client,
                           const std::function<bool()> &userInfoCheck)
{
    HiworksOutcome out;
    if (!userInfoCheck())
        return out;
    if (link.key.isEmpty()) {
        out.refusal = app::credentialUnreadable(app::Credential::HiworksKey);
        return out;
    }
    // May raise UserError, which leaves this function before sent is set.
    const QString xml = hiworksBillData(doc);
    // Marks that the document went to the service, whatever the reply says; whether it was
    // accepted stands in result.
    out.sent = true;
    out.reply = client.LaunchOutV2(xml.toUtf8(), link.domain, link.key, link.id, link.partnerNo);
    out.result = ApplyHiworksResult(out.reply, doc.type);
    return out;
}

} // namespace kovantu::invoices::etax
