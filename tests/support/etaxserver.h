/*
 * Plays both tax invoice services in one object: requests arrive on the HTTPS server's thread and
 * go through serve(), which picks a branch by path, while the test sets answers and reads results
 * through the public methods. The two sides share the accounts, sessions, issued documents and
 * bills, guarded by one mutex. A client opens a session first, and its token in the
 * X-Smile-Session header then unlocks the /tax/ operations; the remaining paths don't look at it.
 * What /tax/issue stores is what later row actions find, report and cancel.
 */
#pragma once

// A service server of the tests' own for both electronic tax invoice clients, over HTTPS with a
// test authority: the SmileEDI operations (session, issue, states, row actions, checks) and the
// Hiworks bill launch. It validates each standard tax invoice XML with pugixml, keeps the issued
// documents by serial number and numbers, and answers issued, refused ("E" with a message),
// HTTP 500 or a stall, as the test asks.
#include "support/httpsserver.h"

#include <QString>
#include <QUrlQuery>

#include <pugixml.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace kovantu::test {

class EtaxServer {
public:
    // Http500 and Stall act on both /tax/issue and /bill/launch. Refuse acts on /tax/issue; a
    // refused launch is set up with hiworksReply() instead.
    enum class Answer { Issue, Refuse, Http500, Stall };
    static constexpr const char *kNamespace =
        "urn:kr:or:kec:standard:Tax:ReusableAggregateBusinessInformationEntitySchemaModule:1:0";

    // The server is the last member, so the mutex and all the state serve() uses are built before
    // a first request can come in.
    EtaxServer() : server_([this](const HttpRequest &r, TlsStream &s) { serve(r, s); }) {}

    QString base() const { return server_.base(); }
    QString caFile() const { return server_.caFile(); }
    std::vector<HttpRequest> requests() const { return server_.requests(); }

    // How issues (SmileEDI) and launches (Hiworks) are answered from now on.
    void answer(Answer a, const std::string &message = "발행이 거부되었습니다")
    {
        std::lock_guard lock(mutex_);
        answer_ = a;
        refusal_ = message;
    }
    // The Hiworks reply's result code and message.
    void hiworksReply(const std::string &code, const std::string &message)
    {
        std::lock_guard lock(mutex_);
        hiworksCode_ = code;
        hiworksMessage_ = message;
    }
    // Adding a user again replaces the password. Both /session/open and /user check against this
    // list.
    void addAccount(const std::string &user, const std::string &password)
    {
        std::lock_guard lock(mutex_);
        accounts_[user] = password;
    }
    // Makes /member answer "Y" for this company; the match is on the exact text.
    void addMember(const std::string &company)
    {
        std::lock_guard lock(mutex_);
        members_.insert(company);
    }
    // The text goes out unchanged as the Value of /cert/expiry, so the test chooses its form.
    void setCertExpiry(const std::string &date)
    {
        std::lock_guard lock(mutex_);
        certExpiry_ = date;
    }

    // The xml is the request body byte for byte. The state is "30" once issued and becomes "X"
    // after /tax/cancel.
    struct Issued {
        std::string xml, supplier, receiver, type, state;
    };
    // Hands out a copy, so the caller holds nothing that a later request could change once the
    // lock is gone. Refused and invalid documents are not stored and give nullopt.
    std::optional<Issued> issued(const std::string &serial) const
    {
        std::lock_guard lock(mutex_);
        const auto it = issued_.find(serial);
        return it == issued_.end() ? std::nullopt : std::optional<Issued>(it->second);
    }
    // Counts distinct serial numbers: issuing the same serial twice replaces the first document
    // and still counts one.
    size_t issuedCount() const
    {
        std::lock_guard lock(mutex_);
        return issued_.size();
    }
    // Hiworks bills as received (UTF-8 bytes).
    std::vector<std::string> bills() const
    {
        std::lock_guard lock(mutex_);
        return bills_;
    }
    // Successful logins only; a wrong password leaves the number as it is.
    int sessionsOpened() const
    {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    // Counts each close request, also one whose token is unknown.
    int sessionsClosed() const
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    // Code and Message come first, then whatever `more` appends to the root. Code "0" means the
    // operation was carried out; a refused login gives "1" and a missing session "9".
    static std::string reply(const std::string &code, const std::string &message,
                             const std::function<void(pugi::xml_node)> &more = {})
    {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("SmileReply");
        root.append_child("Code").text() = code.c_str();
        root.append_child("Message").text() = message.c_str();
        if (more)
            more(root);
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw);
        return out.str();
    }
    // Percent escapes are decoded, but a plus sign stays a plus. A name that is not in the form
    // gives an empty string.
    static std::string field(const QUrlQuery &q, const char *name)
    {
        return q.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).toStdString();
    }
    // The map sorts the fields, so the elements come out in name order (R_compnum, S_compnum,
    // Serialnum, State and so on), whatever order the caller lists them in.
    static void document(pugi::xml_node root, const std::map<std::string, std::string> &fields)
    {
        pugi::xml_node d = root.append_child("Document");
        for (const auto &[k, v] : fields)
            d.append_child(k.c_str()).text() = v.c_str();
    }
    // What is missing or wrong in a standard tax invoice; empty when it is sound.
    static std::string invalid(const pugi::xml_document &doc)
    {
        const pugi::xml_node root = doc.document_element();
        // pugixml does not resolve namespaces, so this compares the literal root name and xmlns
        // attribute; a root written with a prefix is turned down.
        if (std::string(root.name()) != "TaxInvoice" || std::string(root.attribute("xmlns").value()) != kNamespace)
            return "root";
        // The first path not found is returned and reaches the client in StateMsg. Only presence
        // is checked: an empty element passes.
        for (const char *path :
             {"TaxInvoiceDocument/IssueID", "TaxInvoiceDocument/TypeCode", "TaxInvoiceDocument/IssueDateTime",
              "TaxInvoiceDocument/PurposeCode", "TaxInvoiceTradeSettlement/InvoicerParty/ID",
              "TaxInvoiceTradeSettlement/InvoicerParty/NameText", "TaxInvoiceTradeSettlement/InvoiceeParty/ID",
              "TaxInvoiceTradeSettlement/InvoiceeParty/SpecifiedOrganization/BusinessTypeCode",
              "TaxInvoiceTradeSettlement/SpecifiedMonetarySummation/ChargeTotalAmount",
              "TaxInvoiceTradeSettlement/SpecifiedMonetarySummation/GrandTotalAmount", "TaxInvoiceTradeLineItem"})
            if (!root.select_node(path))
                return path;
        // A node that is absent reads as 0. TaxTotalAmount is not among the required paths, so an
        // invoice without it passes when the charge equals the grand total.
        const auto number = [&root](const char *path) {
            return root.select_node(path).node().text().as_double();
        };
        const double charge = number("TaxInvoiceTradeSettlement/SpecifiedMonetarySummation/ChargeTotalAmount");
        const double tax = number("TaxInvoiceTradeSettlement/SpecifiedMonetarySummation/TaxTotalAmount");
        const double grand = number("TaxInvoiceTradeSettlement/SpecifiedMonetarySummation/GrandTotalAmount");
        // Exact comparison suits whole amounts, which a double holds without rounding: 100000 +
        // 10000 equals 110000.
        if (charge + tax != grand)
            return "GrandTotalAmount";
        return {};
    }

    void serve(const HttpRequest &r, TlsStream &s)
    {
        const std::string target = r.target().toStdString();
        const std::string path = target.substr(0, target.find('?'));
        // Held until the reply is written, so a test's setters and getters wait for a request in
        // progress. It is a unique_lock because the stall has to release it early.
        std::unique_lock lock(mutex_);
        const Answer answer = answer_;
        const bool answered = path == "/tax/issue" || path == "/bill/launch";
        // Decided ahead of the session check and the parsing, so a stall or an HTTP 500 comes even
        // without a session. The lock is dropped before the sleep so the test can go on meanwhile;
        // after 3 seconds the method returns without having written a byte.
        if (answered && answer == Answer::Stall) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::seconds(3));
            return;
        }
        if (answered && answer == Answer::Http500) {
            s.write(httpResponse(500, "server error"));
            return;
        }
        // Only the session, member and user branches read this; the invoice and bill branches take
        // the raw body.
        const QUrlQuery form(QString::fromUtf8(r.body));
        std::string body;
        if (path == "/session/open") {
            const auto account = accounts_.find(field(form, "user"));
            if (account != accounts_.end() && account->second == field(form, "password")) {
                // The counter makes each token unique: the first login gets "session-1", the next
                // "session-2".
                const std::string token = "session-" + std::to_string(++opened_);
                sessions_.insert(token);
                body = reply("0", "", [&](pugi::xml_node root) { root.append_child("Value").text() = token.c_str(); });
            } else {
                body = reply("1", "아이디 또는 비밀번호가 일치하지 않습니다.");
            }
        } else if (path == "/session/close") {
            // Erasing an unknown or empty token does nothing, and the client is still told "0".
            sessions_.erase(r.header("X-Smile-Session").toStdString());
            ++closed_;
            body = reply("0", "");
        } else if (path == "/member") {
            const bool member = members_.count(field(form, "company")) > 0;
            body = reply("0", "", [&](pugi::xml_node root) { root.append_child("Value").text() = member ? "Y" : "N"; });
        } else if (path == "/user") {
            const auto account = accounts_.find(field(form, "user"));
            const bool user = account != accounts_.end() && account->second == field(form, "password");
            body = reply("0", "", [&](pugi::xml_node root) { root.append_child("Value").text() = user ? "Y" : "N"; });
        } else if (path == "/cert/expiry") {
            body = reply("0", "", [&](pugi::xml_node root) { root.append_child("Value").text() = certExpiry_.c_str(); });
        } else if (path == "/nts/mode" || path == "/delay") {
            body = reply("0", "", [&](pugi::xml_node root) {
                // Must stay ahead of the /tax/ branches below, which rely on it and check no
                // session themselves. rfind with position 0 tests whether the path starts with
                // "/tax/".
                root.append_child("Value").text() = path == "/delay" ? "0" : "AUTO";
            });
        } else if (!sessions_.count(r.header("X-Smile-Session").toStdString()) && path.rfind("/tax/", 0) == 0) {
            body = reply("9", "세션이 없습니다.");
        } else if (path == "/tax/issue") {
            pugi::xml_document doc;
            const auto parsed = doc.load_buffer(r.body.constData(), size_t(r.body.size()), pugi::parse_default,
                                                pugi::encoding_utf8);
            // pugixml gives empty strings for nodes that are not there, so these reads need no
            // checks of their own and the reply can still be built for a broken document.
            const pugi::xml_node root = doc.document_element();
            const std::string serial = root.select_node("TaxInvoiceDocument/IssueID").node().text().get();
            const std::string supplier = root.select_node("TaxInvoiceTradeSettlement/InvoicerParty/ID").node().text().get();
            const std::string receiver = root.select_node("TaxInvoiceTradeSettlement/InvoiceeParty/ID").node().text().get();
            const std::string problem = parsed ? invalid(doc) : std::string("parse");
            std::string state = "30", message = "발행 완료";
            // A faulty document is reported as such even when the test asked for a refusal. In all
            // three cases the reply's Code stays "0"; the outcome is in State and StateMsg.
            if (!problem.empty()) {
                state = "E";
                message = "문서 오류: " + problem;
            } else if (answer == Answer::Refuse) {
                state = "E";
                message = refusal_;
            } else {
                // The type is everything after "type=", so that must be the last parameter:
                // "/tax/issue?type=A" gives "A".
                issued_[serial] = {std::string(r.body.constData(), size_t(r.body.size())), supplier, receiver,
                                   target.substr(target.find("type=") + 5), state};
            }
            body = reply("0", "", [&](pugi::xml_node root) {
                document(root, {{"Serialnum", serial}, {"S_compnum", supplier}, {"R_compnum", receiver},
                                {"State", state}, {"StateMsg", message}, {"StateDate", "20251231120000"}});
            });
        } else if (path.rfind("/tax/", 0) == 0 && path != "/tax/search") {
            // Serves the row actions: each Row is looked up by serial number and answered with its
            // own Document. Only /tax/cancel changes anything; other actions just report the
            // state.
            pugi::xml_document rows;
            rows.load_buffer(r.body.constData(), size_t(r.body.size()));
            int ok = 0, total = 0;
            body = reply("0", "", [&](pugi::xml_node root) {
                for (pugi::xml_node row : rows.document_element().children("Row")) {
                    ++total;
                    const std::string serial = row.child("Serialnum").text().get();
                    auto it = issued_.find(serial);
                    // Done before the state is read below, so the reply already shows "X".
                    if (it != issued_.end() && path == "/tax/cancel")
                        it->second.state = "X";
                    // An unknown serial number is answered with an empty state and counted as an
                    // error.
                    const std::string state = it == issued_.end() ? "" : it->second.state;
                    ok += it != issued_.end() ? 1 : 0;
                    document(root, {{"Serialnum", serial}, {"S_compnum", row.child("S_compnum").text().get()},
                                    {"R_compnum", row.child("R_compnum").text().get()}, {"State", state}});
                }
                // With three rows of which one is unknown: OkCount 2, ErrCount 1, TotCount 3.
                root.append_child("OkCount").text() = ok;
                root.append_child("ErrCount").text() = total - ok;
                root.append_child("TotCount").text() = total;
            });
        } else if (path == "/tax/search") {
            // A search finds no rows, whatever has been issued.
            body = reply("0", "", [](pugi::xml_node root) { root.append_child("TotCount").text() = 0; });
        } else if (path == "/bill/launch") {
            pugi::xml_document bill;
            const auto parsed = bill.load_buffer(r.body.constData(), size_t(r.body.size()), pugi::parse_default,
                                                 pugi::encoding_utf8);
            // Kept before the parse result is looked at, so a test can also inspect a bill that is
            // not well-formed XML.
            bills_.emplace_back(r.body.constData(), size_t(r.body.size()));
            pugi::xml_document doc;
            pugi::xml_node root = doc.append_child("result");
            // A bill that does not parse overrides the reply set by the test with "9999" and the
            // parser's own description.
            root.append_child("code").text() = parsed ? hiworksCode_.c_str() : "9999";
            root.append_child("message").text() = parsed ? hiworksMessage_.c_str() : parsed.description();
            std::ostringstream out;
            doc.save(out, "", pugi::format_raw);
            body = out.str();
        } else {
            // An unknown path fails at the HTTP level, so a client calling a wrong address cannot
            // mistake it for a service reply.
            s.write(httpResponse(404, "no such operation"));
            return;
        }
        s.write(httpResponse(200, QByteArray::fromStdString(body)));
    }

    // Mutable so that the const getters can lock it too.
    mutable std::mutex mutex_;
    Answer answer_ = Answer::Issue;
    std::string refusal_;
    std::string hiworksCode_ = "0000", hiworksMessage_ = "정상 처리되었습니다.";
    std::map<std::string, std::string> accounts_{{"demo001", "demo001"}};
    std::set<std::string> members_, sessions_;
    std::string certExpiry_ = "20261231";
    std::map<std::string, Issued> issued_;
    std::vector<std::string> bills_;
    int opened_ = 0, closed_ = 0;
    HttpsServer server_; // last: its thread ends before the state above goes
};

} // namespace kovantu::test
