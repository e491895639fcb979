// The SmileEDI and Hiworks issue sequences against the tests' own service server: what arrives
// there, each outcome's message, and the failures of the transport.
#include "invoices/etax/etaxfixture.h"

#include "invoices/etax/etaxissue.h"

using namespace kovantu;
using namespace kovantu::test;
using namespace kovantu::invoices::etax;

namespace {

pugi::xml_document parsedXml(const std::string &xml)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    return doc;
}

} // namespace

TEST(SendSmileEdi, AnIssuedSaleArrivesAsTheStandardDocumentAndTheSequenceIsClosed)
{
    EtaxServer server;
    etax::SmileEdiClient client(server.base(), trusting(server));
    const SmileEdiOutcome out = SendSmileEDI(saleInvoice(), account(), client);
    EXPECT_TRUE(out.issued);
    EXPECT_EQ(out.okCount, 1);
    EXPECT_EQ(out.message, u("전자세금계산서 전송에 성공하였습니다.\r성공 건수 : 1"));
    EXPECT_FALSE(client.inSequence());
    EXPECT_EQ(server.sessionsClosed(), 1);

    // The server keeps the document under serial1 and serial2 joined, 2512 and 0101.
    const auto issued = server.issued("25120101");
    ASSERT_TRUE(issued);
    EXPECT_EQ(issued->type, "N");
    const pugi::xml_document doc = parsedXml(issued->xml);
    const pugi::xml_node root = doc.document_element();
    EXPECT_EQ(at(root, "TaxInvoiceDocument/TypeCode"), "0101");
    EXPECT_EQ(at(root, "TaxInvoiceDocument/PurposeCode"), "01");
    EXPECT_EQ(at(root, "TaxInvoiceDocument/IssueDateTime"), "20251231");
    EXPECT_EQ(at(root, "TaxInvoiceDocument/DescriptionText"), "A<B & ]]>");
    // The rounded supply 1000 and tax 100 make 1100; the invoice's own totalSum of 1101 isn't what
    // arrives.
    EXPECT_EQ(at(root, "TaxInvoiceTradeSettlement/SpecifiedMonetarySummation/GrandTotalAmount"), "1100");
    const auto payments = root.select_nodes("TaxInvoiceTradeSettlement/SpecifiedPaymentMeans");
    // Cash is the one payment amount the fixture sets, and the others produce no entry of their
    // own. ASSERT guards the index below.
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(at(payments[0].node(), "TypeCode"), "10");
    EXPECT_EQ(at(payments[0].node(), "PaidAmount"), "1234.5");
    EXPECT_EQ(at(root, "TaxInvoiceTradeSettlement/InvoicerParty/ID"), "1234567890");
    EXPECT_EQ(at(root, "TaxInvoiceTradeSettlement/InvoiceeParty/NameText"), "한빛유통");
    EXPECT_EQ(at(root, "TaxInvoiceTradeSettlement/InvoiceeParty/SpecifiedOrganization/BusinessTypeCode"), "01");
    EXPECT_EQ(at(root, "TaxInvoiceTradeSettlement/InvoiceeParty/PrimaryDefinedContact/URICommunication"),
              "choi@hanbit.test");
    EXPECT_EQ(at(root, "TaxInvoiceTradeLineItem/ChargeableUnitQuantity"), "2.5");
    EXPECT_EQ(at(root, "TaxInvoiceTradeLineItem/UnitPrice/UnitAmount"), "400.2");
    EXPECT_EQ(at(root, "TaxInvoiceTradeLineItem/NameText"), "사과");

    QList<QByteArray> calls;
    for (const HttpRequest &r : server.requests()) {
        // The account's demo001 must not show up in a URL; it is checked on each request, the
        // session calls included.
        EXPECT_FALSE(r.target().contains("demo001")) << r.target().toStdString();
        calls << r.target();
    }
    // Compares the whole list, so an extra call, a missing close or another order fails.
    EXPECT_EQ(calls, (QList<QByteArray>{"/session/open", "/tax/issue?type=N", "/session/close"}));
}

TEST(SendSmileEdi, APurchaseGoesOutAsTheReverseIssueKeyedByThePartnerAsSupplier)
{
    EtaxServer server;
    etax::SmileEdiClient client(server.base(), trusting(server));
    ElectronicInvoice d = saleInvoice();
    d.side = InvoiceSide::Purchase;
    const SmileEdiOutcome out = SendSmileEDI(d, account(), client);
    EXPECT_TRUE(out.issued) << out.message.toStdString();
    const auto issued = server.issued("25120101");
    ASSERT_TRUE(issued);
    EXPECT_EQ(issued->type, "R");
    // The partner's number is the supplier here and the own company the receiver, the reverse of a
    // sale, and type R comes from the side alone.
    EXPECT_EQ(issued->supplier, "2208162517");
    EXPECT_EQ(issued->receiver, "1234567890");
}

TEST(SendSmileEdi, RefusalsAndFailuresShowTheirMessageIssueNothingAndCloseTheSequence)
{
    // Each row breaks one stage: the account, the document, the server's reply, the waiting time
    // and the TLS check. Only the account refusal uses a plain box, the others an information box.
    const struct {
        const char *what;
        EtaxServer::Answer answer;
        bool wrongPassword, untrusted;
        const char *message; // exact, or the beginning when it ends in "…"
        BoxKind box;
    } cases[] = {
        {"account refused", EtaxServer::Answer::Issue, true, false, "발행자정보 설정오류", BoxKind::Plain},
        {"document refused", EtaxServer::Answer::Refuse, false, false, "오류 : 1건\r\r사업자 휴업", BoxKind::Information},
        {"HTTP 500", EtaxServer::Answer::Http500, false, false, "실패 : …", BoxKind::Information},
        {"stall", EtaxServer::Answer::Stall, false, false, "실패 : …", BoxKind::Information},
        {"untrusted certificate", EtaxServer::Answer::Issue, false, true, "실패 : …", BoxKind::Information},
    };
    for (const auto &c : cases) {
        EtaxServer server;
        server.answer(c.answer, "사업자 휴업");
        // One second keeps the stalled row short; the client has to give up by itself.
        http::Options options = trusting(server, 1);
        // Without the test's CA file the server's certificate can't be verified, so the connection
        // fails before a document is sent.
        if (c.untrusted)
            options.caFile.clear();
        etax::SmileEdiClient client(server.base(), options);
        SmileEdiAccount a = account();
        if (c.wrongPassword)
            a.password = QStringLiteral("wrong");
        const SmileEdiOutcome out = SendSmileEDI(saleInvoice(), a, client);
        EXPECT_FALSE(out.issued) << c.what;
        const QString expected = u(c.message);
        if (expected.endsWith(QChar(0x2026))) {
            // The wording of a transport failure isn't fixed, so only its start is compared, plus
            // a minimum length: "실패 : …" counts 6 characters, so the message needs at least 9,
            // which is 4 or more after the 5 of the prefix.
            EXPECT_TRUE(out.message.startsWith(expected.chopped(1)) && out.message.size() > expected.size() + 2)
                << c.what << ": " << out.message.toStdString();
        } else {
            EXPECT_EQ(out.message, expected) << c.what;
        }
        EXPECT_EQ(out.box, c.box) << c.what;
        // A sequence left open would outlive a failed document, so it must be closed after every
        // outcome, the refused account included.
        EXPECT_FALSE(client.inSequence()) << c.what;
        EXPECT_EQ(server.issuedCount(), 0u) << c.what;
    }
}

TEST(SendSmileEdi, NoServiceAddressOrABadValueSendsNothing)
{
    EtaxServer server;
    // A client built without an address; the message has to name SmileEdiAddress, so the user
    // learns what is absent.
    etax::SmileEdiClient none;
    const SmileEdiOutcome out = SendSmileEDI(saleInvoice(), account(), none);
    EXPECT_FALSE(out.issued);
    EXPECT_TRUE(out.message.contains(QStringLiteral("SmileEdiAddress"))) << out.message.toStdString();

    etax::SmileEdiClient client(server.base(), trusting(server));
    // A control character, and one CP949 lacks that would otherwise arrive as "?".
    for (const QString &name : {QStringLiteral("a\x02"), QStringLiteral("\u9FD5 세트")}) {
        // Both names go through the same client and server, so the second round also shows that
        // the first left no open sequence. The server's request list keeps growing, and neither
        // round may add a /tax/issue call.
        ElectronicInvoice bad = saleInvoice();
        bad.rows[0].name = name;
        const SmileEdiOutcome refused = SendSmileEDI(bad, account(), client);
        EXPECT_FALSE(refused.issued);
        EXPECT_TRUE(refused.message.startsWith(u("전송 Exception:"))) << refused.message.toStdString();
        // The refusal ends with the label of the offending field, here the item name.
        EXPECT_TRUE(refused.message.endsWith(u(": 품목"))) << refused.message.toStdString();
        EXPECT_EQ(refused.box, BoxKind::Plain);
        EXPECT_FALSE(client.inSequence());
        EXPECT_EQ(server.issuedCount(), 0u);
        for (const HttpRequest &r : server.requests())
            EXPECT_FALSE(r.target().startsWith("/tax/issue"));
    }
}

TEST(SendHiworks, AnAcceptedBillArrivesAsUtf8WithTheKeyOnlyInItsHeader)
{
    EtaxServer server;
    etax::HiworksClient client(server.base(), trusting(server));
    const HiworksLink link{QStringLiteral("kovantu.office"), QStringLiteral("me"), QStringLiteral("K-SECRET-77"),
                           QStringLiteral("X0000")};
    // The callback stands for the check of the link data; sending goes on only when it returns
    // true.
    const HiworksOutcome out = SendHiworks(saleInvoice(), link, client, [] { return true; });
    EXPECT_TRUE(out.sent);
    EXPECT_TRUE(out.result.issued) << out.reply.toStdString();
    ASSERT_EQ(server.bills().size(), 1u);
    const pugi::xml_document bill = parsedXml(server.bills()[0]);
    // XPath counts from 1, so [2] is the second block, the partner's.
    EXPECT_EQ(at(bill.document_element(), "service_info_array[2]/r_name"), "한빛유통") << "sent as UTF-8";
    const HttpRequest r = server.requests().back();
    // line is the request line, where a key in the query would show; searching for K-SECRET also
    // finds a shortened key.
    EXPECT_FALSE(r.line.contains("K-SECRET")) << r.line.toStdString();
    EXPECT_EQ(r.header("X-Hiworks-Key"), "K-SECRET-77");
    EXPECT_EQ(r.header("X-Hiworks-Domain"), "kovantu.office");
    EXPECT_EQ(r.header("X-Hiworks-Partner"), "X0000");
    EXPECT_TRUE(r.header("Content-Type").contains("UTF-8"));

    // A reply code other than "0000" fails, even with "0000" in its text.
    server.hiworksReply("9000", "처리 코드 0000 이 아닙니다");
    const HiworksOutcome failed = SendHiworks(saleInvoice(), link, client, [] { return true; });
    EXPECT_FALSE(failed.result.issued);
    EXPECT_TRUE(failed.reply.contains(QStringLiteral("0000")));
    // The server's reply is shown whole after the fixed heading, with bare carriage returns as
    // line breaks.
    EXPECT_EQ(failed.result.message, u("전자세금계산서 전송에 실패하였습니다.\r\r실패 message : ") + failed.reply);

    // Link data missing: the check has told the user; nothing goes out.
    const size_t before = server.requests().size();
    // Two requests are already on record, so the count is compared with its earlier value and not
    // with 0.
    EXPECT_FALSE(SendHiworks(saleInvoice(), link, client, [] { return false; }).sent);
    EXPECT_EQ(server.requests().size(), before);
}

TEST(SendHiworks, TransportFailuresAndReplyFormsNeverCountAsIssued)
{
    // Only the code element directly under result decides, with blanks around it trimmed: 0000
    // with spaces passes, while 0000 as bare text, in the message or in a code nested inside the
    // message fails, and so does an empty reply.
    const struct {
        const char *reply;
        DocumentType type;
        bool issued;
    } replies[] = {
        {"<result><code>0000</code><message>ok</message></result>", DocumentType::TaxInvoice, true},
        {"<?xml version=\"1.0\"?><result><message>x</message><code> 0000 </code></result>", DocumentType::Bill, true},
        {"0000", DocumentType::TaxInvoice, false},
        {"<result><code>9000</code><message>0000</message></result>", DocumentType::Bill, false},
        {"<result><message><code>0000</code></message><code>1</code></result>", DocumentType::TaxInvoice, false},
        {"", DocumentType::TaxInvoice, false},
    };
    for (const auto &c : replies) {
        const HiworksResult r = ApplyHiworksResult(QString::fromUtf8(c.reply), c.type);
        EXPECT_EQ(r.issued, c.issued) << c.reply;
        // A failure names the kind of document, 전자계산서 for a bill and 전자세금계산서 for a tax invoice.
        if (!c.issued) {
            EXPECT_TRUE(r.message.startsWith(c.type == DocumentType::Bill ? u("전자계산서 전송에 실패하였습니다.\r\r")
                                                                          : u("전자세금계산서 전송에 실패하였습니다.\r\r")))
                << c.reply;
        }
    }

    EtaxServer server;
    const HiworksLink link{QStringLiteral("d"), QStringLiteral("i"), QStringLiteral("k"), QStringLiteral("X0000")};
    // The failure comes back as an unissued result with its reason in reply and not as an
    // exception. Each answer gets its own client, with a one-second limit for the stall.
    for (const auto answer : {EtaxServer::Answer::Http500, EtaxServer::Answer::Stall}) {
        server.answer(answer);
        etax::HiworksClient client(server.base(), trusting(server, 1));
        const HiworksOutcome out = SendHiworks(saleInvoice(), link, client, [] { return true; });
        EXPECT_FALSE(out.result.issued);
        EXPECT_TRUE(out.reply.startsWith(u("실패 : "))) << out.reply.toStdString();
    }
    // A client without an address returns the same kind of result, with HiworksAddress named in
    // the reply.
    etax::HiworksClient none;
    const HiworksOutcome out = SendHiworks(saleInvoice(), link, none, [] { return true; });
    EXPECT_FALSE(out.result.issued);
    EXPECT_TRUE(out.reply.contains(QStringLiteral("HiworksAddress")));
}
