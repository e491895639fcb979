// A batch row through the two e-tax services: the SmileEDI text byte for byte, the Hiworks bill
// as another parser reads it, and the writers against the tests' own service server.

#include "batchfixture.h"

#include "invoices/etax/etaxissue.h"
#include "platform/etax/hiworks.h"
#include "platform/etax/smileedi.h"
#include "platform/text/cp949.h"
#include "support/etaxserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace kovantu::test {
namespace {

// The business number holds the digits of own()'s 109-87-65432, and demo001 is what the expected
// S_a_id and R_a_id elements carry, so a change here must be repeated in those lists.
const invoices::etax::SmileEdiAccount kAccount{"101", "1098765432", "demo001", "demo001"};

// The row that the text tests start from; a test that needs something else changes its own copy.
// The amounts agree with each other: 1234.5 + 123 = 1357.5, all of it in uncollect, which is why
// P_credit is expected as 1357.5 and the other payment elements as 0.
BatchRow sampleRow()
{
    BatchRow r;
    r.order = 1;
    r.cu_no = 0;
    r.date = QDate(2024, 10, 30);
    r.saup = "123-45-67890";
    // The padding is deliberate: the expected S_code and R_code are the trimmed 0002.
    r.subcode = " 0002 ";
    r.name = u("가나상사");
    r.daepyo = u("박사장");
    r.pummyung = u("사과 외 1");
    // The half shows which elements keep a fraction: Price is expected as 1234, Itemprice1 as
    // 1234.5.
    r.gum = 1234.5;
    r.vat = 123;
    r.sum = 1357.5;
    r.yc = u("영수");
    // Holds two characters that XML must escape, so the SmileEDI Description is expected as
    // A&amp;B&lt;C.
    r.bigo = "A&B<C";
    r.damdang1 = u("최과장");
    r.tel1 = "010-1111-2222";
    r.email1 = "buyer@test.kr";
    r.add1 = u("부산시 해운대구 1");
    r.uptae = u("서비스");
    r.jongmok = u("유통");
    r.money = 0.0;
    r.moneycheck = 0.0;
    r.bill = 0.0;
    r.uncollect = 1357.5;
    return r;
}

// Filled by position, so the empty strings must keep their places. The SmileEDI texts expect this
// address with a space at its end, as they do for the sample row, whose add2 is not set.
OwnBusiness own()
{
    return {"109-87-65432", "", u("코반투상사"), u("김대표"), u("서울시 중구 1"), "", u("도소매"), u("공구"),
            u("이담당"), "me@kovantu.test", "02-111-2222"};
}

using Elements = std::vector<std::pair<const char *, QString>>;

// Compared as text, so that a difference reads; the bytes are CP949.
std::string sent(const invoices::etax::ElectronicInvoice &doc)
{
    // Decoding goes through the same CP949 table as tagText(), so both sides of a comparison have
    // made the same round trip.
    return text::fromCp949(batchSmileEdiText(doc, kAccount)).toStdString();
}

// Builds the expected document. Only the opening tag, Pubtype and Doctype are followed by a line
// break; the elements then run on without one up to the closing tag. Values go in as given, so a
// caller must pass them already escaped.
std::string tagText(const QString &pubtype, const QString &doctype, const Elements &elements)
{
    QString t = "<TaxInvoice>\r\n<TaxInvoice.Pubtype>" + pubtype + "</TaxInvoice.Pubtype>\r\n<TaxInvoice.Doctype>"
                + doctype + "</TaxInvoice.Doctype>\r\n";
    // The order of the list is the order in the text, so a moved element fails the comparison just
    // as a wrong value does.
    for (const auto &[name, value] : elements)
        t += QStringLiteral("<TaxInvoice.%1>%2</TaxInvoice.%1>").arg(QLatin1String(name), value);
    // Every character has its CP949 bytes: the round trip gives the text back.
    const QByteArray bytes = text::toCp949(t + "</TaxInvoice>");
    // No expected value contains a question mark, so one in the bytes would mean that a character
    // was replaced on the way to CP949. The check does not stop the test; the comparison still
    // runs.
    EXPECT_FALSE(bytes.contains('?'));
    return text::fromCp949(bytes).toStdString();
}

// The part that follows the two parties in sales, purchases and bills alike. For a bill, Tax and
// Itemtax1 are present but empty, not 0, while the amounts stay the same.
Elements common(bool bill)
{
    Elements e{{"Description", "A&amp;B&lt;C"}, {"Businesstype", "01"},  {"Price", "1234"},
               {"Tax", bill ? "" : "123"},     {"P_cash", "0"},         {"P_check", "0"},
               {"P_bill", "0"},               {"P_credit", "1357.5"},  {"Itemdate1", "20241030"},
               {"Itemname1", u("사과 외 1")},  {"Itemnorm1", ""},       {"Itemqnt1", ""},
               {"Itemcost1", ""},              {"Itemprice1", "1234.5"}, {"Itemtax1", bill ? "" : "123"},
               {"Itemdesc1", ""}};
    // A batch row fills the first item only. The other three are still written, as 3 x 8 = 24
    // empty elements.
    static const char *const itemSlots[3][8] = {
        {"Itemdate2", "Itemname2", "Itemnorm2", "Itemqnt2", "Itemcost2", "Itemprice2", "Itemtax2", "Itemdesc2"},
        {"Itemdate3", "Itemname3", "Itemnorm3", "Itemqnt3", "Itemcost3", "Itemprice3", "Itemtax3", "Itemdesc3"},
        {"Itemdate4", "Itemname4", "Itemnorm4", "Itemqnt4", "Itemcost4", "Itemprice4", "Itemtax4", "Itemdesc4"}};
    for (const auto &slot : itemSlots)
        for (const char *name : slot)
            e.push_back({name, ""});
    for (const char *name : {"Impo_num", "Impo_cnt", "Impo_Startdt", "Impo_Enddt"})
        e.push_back({name, ""});
    return e;
}

// Own business as S_, the row's customer as R_. BusinessTypeCode comes straight after the
// customer's number, so here it sits among the R_ elements and in a purchase among the S_ ones.
Elements sale(bool bill)
{
    Elements e{{"AmendmentStatusCode", ""},
               {"Serialnum", "24100001"},
               {"Publicdate", "20241030"},
               {"S_compname", u("코반투상사")},
               {"S_compnum", "1098765432"},
               {"S_code", ""},
               {"S_type", u("도소매")},
               {"S_classification", u("공구")},
               {"S_ceo", u("김대표")},
               {"S_address", u("서울시 중구 1 ")},
               {"S_a_name", u("이담당")},
               {"S_a_id", "demo001"},
               {"S_a_email", "me@kovantu.test"},
               {"S_a_phone", "02-111-2222"},
               {"R_compname", u("가나상사")},
               {"R_compnum", "1234567890"},
               {"BusinessTypeCode", "01"},
               {"R_type", u("서비스")},
               {"R_classification", u("유통")},
               {"R_ceo", u("박사장")},
               {"R_code", "0002"},
               {"R_address", u("부산시 해운대구 1 ")},
               {"R_a_name", u("최과장")},
               {"R_a_email", "buyer@test.kr"},
               {"R_a_phone", "010-1111-2222"},
               {"R_a_name2", ""},
               {"R_a_email2", ""},
               {"R_a_phone2", ""}};
    for (const auto &c : common(bill))
        e.push_back(c);
    return e;
}

class BatchServicesTest : public BatchFixture {
protected:
    // Takes the row by value, so a test can pass a changed copy, and sampleRow() is built anew for
    // each call that leaves it out. The serial is fixed: 2410 and 0001 become Serialnum 24100001.
    invoices::etax::ElectronicInvoice document(bool bill, BatchSide side, bool zero = false, BatchRow row = sampleRow())
    {
        BatchCriteria c = period("2024-10-01", "2024-10-31", side);
        c.zeroRated = zero;
        return electronicInvoiceOf(window(bill), row, c, own(), {"2410", "0001"});
    }
};

// Pubtype tells a sale (N) from a purchase (R), and Doctype tells the kind: 0101 with tax, 0102
// zero-rated, 0301 for a bill.
TEST_F(BatchServicesTest, SmileEdiTextOfASaleAPurchaseAndABillByteForByte)
{
    EXPECT_EQ(sent(document(false, BatchSide::Sale)), tagText("N", "0101", sale(false)));
    EXPECT_EQ(sent(document(true, BatchSide::Sale)), tagText("N", "0301", sale(true)));

    // The parties change places, but this is not sale() with the prefixes swapped. The supplier's
    // contact stays empty though the row has one, and both of the buyer's e-mail elements hold a
    // set text instead of own()'s address.
    Elements purchase{{"AmendmentStatusCode", ""},
                      {"Serialnum", "24100001"},
                      {"Publicdate", "20241030"},
                      {"S_compname", u("가나상사")},
                      {"S_compnum", "1234567890"},
                      {"BusinessTypeCode", "01"},
                      {"S_type", u("서비스")},
                      {"S_classification", u("유통")},
                      {"S_ceo", u("박사장")},
                      {"S_code", "0002"},
                      {"S_address", u("부산시 해운대구 1 ")},
                      {"S_a_name", ""},
                      {"S_a_email", ""},
                      {"S_a_phone", ""},
                      {"R_compname", u("코반투상사")},
                      {"R_compnum", "1098765432"},
                      {"R_code", ""},
                      {"R_type", u("도소매")},
                      {"R_classification", u("공구")},
                      {"R_ceo", u("김대표")},
                      {"R_address", u("서울시 중구 1 ")},
                      {"R_a_name", ""},
                      {"R_a_id", "demo001"},
                      {"R_a_email", u("수기입력")},
                      {"R_a_phone", ""},
                      {"R_a_name2", ""},
                      {"R_a_email2", u("수기입력")},
                      {"R_a_phone2", ""}};
    for (const auto &c : common(false))
        purchase.push_back(c);
    EXPECT_EQ(sent(document(false, BatchSide::Purchase)), tagText("R", "0101", purchase));

    BatchRow claim = sampleRow();
    // Without yc the Businesstype element is left out altogether, not sent empty.
    claim.yc.clear();
    const QByteArray none = batchSmileEdiText(document(false, BatchSide::Sale, true, claim), kAccount);
    // The search is case-sensitive and ends in the bracket, so it matches the opening and closing
    // Businesstype tags but not BusinessTypeCode.
    EXPECT_FALSE(none.contains("Businesstype>"));
    EXPECT_TRUE(none.contains("<TaxInvoice.Doctype>0102</TaxInvoice.Doctype>"));
}

// Every element of the bill as python's parser reads it: tag and text, in document order.
QJsonArray parsedByPython(const QString &bill)
{
    // The directory is deleted when the function returns, so python must have finished by then. A
    // parser that shares no code with the writer shows that the bill is well formed, not merely
    // that it reads back.
    QTemporaryDir dir;
    const QString path = dir.filePath("bill.xml");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bill.toUtf8());
    f.close();
    QProcess p;
    // After -c the path arrives as argv[1]. json.dumps writes characters outside ASCII as escapes,
    // so the Hangul does not depend on the output encoding of the process.
    p.start("/usr/bin/python3",
            {"-c", "import sys, json, xml.etree.ElementTree as E\n"
                   "r = E.parse(sys.argv[1]).getroot()\n"
                   "print(json.dumps([[e.tag, e.text or ''] for e in r.iter()]))",
             path});
    p.waitForFinished();
    // A bill that is not well formed makes python exit with an error, and its traceback becomes
    // the failure message. The array returned is then empty, and field() answers <missing> for
    // each tag.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// The text of the n-th element of that tag (0 the first).
QString field(const QJsonArray &elements, const QString &tag, int n = 0)
{
    // n is lowered only when the tag matches, because && stops before it otherwise. With n = 1 the
    // first match makes it 0 and the second is returned.
    for (const QJsonValue &v : elements)
        if (v.toArray()[0].toString() == tag && n-- == 0)
            return v.toArray()[1].toString();
    // Keeps an absent element apart from an empty one, so an expectation of "" fails when the tag
    // is not there at all.
    return "<missing>";
}

TEST_F(BatchServicesTest, HiworksBillsAreWellFormedWithTheSideKindAndContactRules)
{
    BatchRow row = sampleRow();
    // Besides & and <, the name holds the sequence that ends a CDATA section, so it comes back
    // whole only if the writer deals with that too.
    row.name = u("A&B<C ]]> 상사");
    // A contact of blanks counts as none: c_name is expected to be the daepyo value instead.
    row.damdang1 = "  ";
    // With no second part the Hiworks address has no space at its end, unlike the SmileEDI one.
    row.add2 = "";
    const QJsonArray saleBill = parsedByPython(batchHiworksBill(document(false, BatchSide::Sale, false, row)));
    EXPECT_EQ(field(saleBill, "s_number"), "109-87-65432");
    EXPECT_EQ(field(saleBill, "r_number"), "123-45-67890");
    EXPECT_EQ(field(saleBill, "r_name"), u("A&B<C ]]> 상사"));
    EXPECT_EQ(field(saleBill, "r_address"), u("부산시 해운대구 1"));
    EXPECT_EQ(field(saleBill, "remark"), "A&B<C");
    EXPECT_EQ(field(saleBill, "c_name"), u("박사장"));
    EXPECT_EQ(field(saleBill, "c_name2"), "");
    EXPECT_EQ(field(saleBill, "sendtype"), "S");
    EXPECT_EQ(field(saleBill, "kind"), "A");
    EXPECT_EQ(field(saleBill, "d_type"), "A");
    EXPECT_EQ(field(saleBill, "mm") + field(saleBill, "dd"), "1030");
    EXPECT_EQ(field(saleBill, "price"), "1234.5");
    EXPECT_EQ(field(saleBill, "sum"), "1357.5");
    EXPECT_EQ(field(saleBill, "uncollect"), "1357.5");
    EXPECT_EQ(field(saleBill, "total"), "");
    EXPECT_EQ(field(saleBill, "p_type"), "R");
    // The two fields are joined before comparing, so this checks the digits and their order but
    // not where the number is divided.
    EXPECT_EQ(field(saleBill, "book_no") + field(saleBill, "serial"), "24100001");

    const QJsonArray bought = parsedByPython(batchHiworksBill(document(false, BatchSide::Purchase)));
    EXPECT_EQ(field(bought, "s_number"), "123-45-67890");
    EXPECT_EQ(field(bought, "r_number"), "109-87-65432");
    EXPECT_EQ(field(bought, "sendtype"), "R");

    // Zero-rated and bill both give kind B; d_type tells them apart, A here and B for the bill.
    // The tax also differs: 0 here, empty there.
    BatchRow zeroRow = sampleRow();
    zeroRow.vat = 0;
    zeroRow.sum = 1234.5;
    const QJsonArray zero = parsedByPython(batchHiworksBill(document(false, BatchSide::Sale, true, zeroRow)));
    EXPECT_EQ(field(zero, "kind"), "B");
    EXPECT_EQ(field(zero, "d_type"), "A");
    EXPECT_EQ(field(zero, "tax"), "0");
    EXPECT_EQ(field(zero, "sum"), field(zero, "price"));

    const QJsonArray bill = parsedByPython(batchHiworksBill(document(true, BatchSide::Sale)));
    EXPECT_EQ(field(bill, "kind"), "B");
    EXPECT_EQ(field(bill, "d_type"), "B");
    EXPECT_EQ(field(bill, "tax"), "");
    EXPECT_EQ(field(bill, "tax_row"), "");
    // The row's own sum is still 1357.5; a bill leaves the tax out, so 1234.5 is expected.
    EXPECT_EQ(field(bill, "sum"), "1234.5");
}

// The client's calls, counted, with a state the test chooses.
class CountingAgent : public SmileEdiClientAgent {
public:
    using SmileEdiClientAgent::SmileEdiClientAgent;
    // Type and number are joined, so type N with 0 is recorded as N0. The real send still takes
    // place.
    bool SmSendTax(const QByteArray &type, int reserved) override
    {
        sendTypes << QString::fromLatin1(type) + QString::number(reserved);
        return SmileEdiClientAgent::SmSendTax(type, reserved);
    }
    // Records the serial, then the two business numbers in the order the run passed them, which is
    // how the tests see which side was the supplier. The real query is made even when its answer
    // will be replaced.
    QByteArray SmTaxState(const QByteArray &serial, const QByteArray &s, const QByteArray &r) override
    {
        keys << QString::fromLatin1(serial + "," + s + "," + r);
        const QByteArray real = SmileEdiClientAgent::SmTaxState(serial, s, r);
        // Tests for null, not for empty: a default QByteArray lets the real answer through, while
        // an empty but non-null one would be returned as the state.
        return forcedState.isNull() ? real : forcedState;
    }
    void SmCloseTax() override
    {
        ++closes;
        SmileEdiClientAgent::SmCloseTax();
    }
    QStringList sendTypes, keys;
    QByteArray forcedState;
    int closes = 0;
};

// Runs whole batches against a local server and the test database. Members are built in the order
// of their declaration, whatever the initializer list says, so server must stay first, each client
// ahead of its agent, and the agents ahead of services, which points to them.
class BatchThroughServices : public BatchFixture {
protected:
    BatchThroughServices() : client(server.base(), trusting()), hiworksClient(server.base(), trusting()), agent(client)
    {
        a = customer("C1", u("가나상사"), "1234567890");
        b = customer("C2", u("다라상사"), "2208162517");
        c = customer("C3", u("마바상사"), "1112233333");
        // Two deals for each customer in the period; the tests rely on three rows in the order a,
        // b, c.
        for (int cu : {a, b, c}) {
            deal(cu, "A", "2024-10-10", "I", u("사과"), 11000);
            deal(cu, "B", "2024-10-11", "I", u("부품"), 22000);
        }
        services.smileEdi = &agent;
        services.hiworks = &hiworks;
        services.account = kAccount;
        services.own = own();
        // A function and not a value, so a test can put another link in its place before the run.
        services.hiworksLink = [] { return invoices::etax::HiworksLink{"kovantu.office", "me", "K-1", "X0000"}; };
    }
    // Makes the clients accept the test server's own certificate. The two-second limits keep a
    // call that gets no answer from holding up the suite.
    http::Options trusting()
    {
        http::Options o;
        o.caFile = server.caFile();
        o.timeoutSeconds = 2;
        o.connectTimeoutSeconds = 2;
        return o;
    }
    // The same deals are returned even after documents were issued for them, which lets a test
    // issue for a customer again.
    std::vector<BatchRow> rows(BatchSide side = BatchSide::Sale)
    {
        return inquire(window(false), period("2024-10-01", "2024-10-31", side), QDate(2024, 10, 30));
    }
    // The rows are passed by reference because the run writes each result into bun1 and bun2,
    // which the tests then read. The state text selects the service, SmileEDI or Hiworks.
    void issue(std::vector<BatchRow> &r, BatchSide side, const QString &state)
    {
        host.state = state;
        BatchRun(db(), window(false), r, period("2024-10-01", "2024-10-31", side), host, services).issue();
    }

    EtaxServer server;
    kovantu::etax::SmileEdiClient client;
    kovantu::etax::HiworksClient hiworksClient;
    CountingAgent agent;
    HiworksClientAgent hiworks{hiworksClient};
    BatchServices services;
    RecordingHost host;
    int a = 0, b = 0, c = 0;
};

TEST_F(BatchThroughServices, SmileEdiIssuesSalesAndReverseIssuesPurchasesKeyedBySide)
{
    std::vector<BatchRow> r = rows();
    r[1].chosen = r[2].chosen = false;
    issue(r, BatchSide::Sale, "SmileEDI");
    // In a sale the own number comes before the customer's; the purchase below expects them the
    // other way round.
    EXPECT_EQ(agent.keys, QStringList{"24100001,1098765432,1234567890"});
    EXPECT_EQ(agent.sendTypes, QStringList{"N0"});
    EXPECT_EQ(r[0].bun1 + r[0].bun2, "24100001");
    EXPECT_EQ(count("select count(*) from tex where te_method = 'S' and te_bun2 = '0001'"), 1);
    EXPECT_EQ(host.notices, 1);
    EXPECT_EQ(agent.closes, 1);

    std::vector<BatchRow> bought = rows(BatchSide::Purchase);
    bought[1].chosen = bought[2].chosen = false;
    agent.keys.clear();
    agent.sendTypes.clear();
    issue(bought, BatchSide::Purchase, "SmileEDI");
    // Sales and purchases draw on one counter: after the sale took 0001, the purchase gets 0002.
    EXPECT_EQ(agent.keys, QStringList{"24100002,1234567890,1098765432"});
    EXPECT_EQ(agent.sendTypes, QStringList{"R0"});
    ASSERT_TRUE(server.issued("24100002").has_value());
    EXPECT_EQ(count("select count(*) from tex where te_gubun = :g and te_method = 'S'", {{"g", u("매입")}}), 1);
}

TEST_F(BatchThroughServices, SmileEdiRefusalsStoreNothingAndGiveTheSerialBack)
{
    std::vector<BatchRow> r = rows();
    r[1].chosen = r[2].chosen = false;
    // The agent now reports this state whatever the server answered, and the run must treat the
    // document as refused.
    agent.forcedState = "X";
    issue(r, BatchSide::Sale, "SmileEDI");
    EXPECT_EQ(r[0].bun1, u("실패"));
    EXPECT_TRUE(r[0].bun2.isEmpty());
    EXPECT_EQ(count("select count(*) from tex"), 0);
    EXPECT_EQ(count("select count(*) from serial_count"), 0);
    ASSERT_EQ(host.texts("inform").size(), 1);
    EXPECT_TRUE(host.texts("inform")[0].startsWith(u("오류 : ")));
    EXPECT_EQ(host.notices, 0); // nothing was issued

    // Back to the server's real answer. The same row, still marked as failed, can be issued again
    // and gets 0001, since the refusal gave that number back.
    agent.forcedState = QByteArray();
    issue(r, BatchSide::Sale, "SmileEDI");
    EXPECT_EQ(r[0].bun1 + r[0].bun2, "24100001");

    // A refused sign-in: one message and one close per row, nothing stored.
    std::vector<BatchRow> three = rows();
    three[0].bun1.clear();
    services.account.password = "wrong";
    agent.closes = 0;
    host.boxes.clear();
    // The first customer already has a document from the retry. Clearing the numbers makes each
    // row count as not yet issued, so the run tries all three.
    for (BatchRow &row : three)
        row.bun2.clear();
    BatchRun(db(), window(false), three, period("2024-10-01", "2024-10-31"), host, services).issue();
    EXPECT_EQ(host.texts("message"), QStringList({u("발급자정보 설정오류"), u("발급자정보 설정오류"), u("발급자정보 설정오류")}));
    EXPECT_EQ(agent.closes, 3);
    // The one document is from the retry above; the three refused sign-ins added none.
    EXPECT_EQ(count("select count(*) from tex"), 1);
}

TEST_F(BatchThroughServices, AnEmptiedAmountEndsTheRunBeforeAnythingIsSent)
{
    std::vector<BatchRow> r = rows();
    // The first row is issued before the run reaches this one, hence the count of 1 on the server.
    // The run stops here, so the third row gets no number, and no closing notice is given despite
    // the document that went out.
    r[1].gum.reset();
    issue(r, BatchSide::Sale, "SmileEDI");
    EXPECT_EQ(server.issuedCount(), 1u);
    EXPECT_EQ(host.texts("error"), QStringList{u("전자세금계산서 전송에 문제가 발생하였습니다.")});
    EXPECT_TRUE(r[2].bun2.isEmpty());
    EXPECT_EQ(host.notices, 0);
}

TEST_F(BatchThroughServices, AnEmptiedPaymentCellIsSentAsItsEmptyElementAndStoredAsZero)
{
    deal(a, "A", "2024-10-12", "N", u("쌀"), 30000);
    deal(b, "A", "2024-10-12", "N", u("보리"), 40000);
    const BatchCriteria c = period("2024-10-01", "2024-10-31");
    std::vector<BatchRow> r = inquire(window(true), c, QDate(2024, 10, 30));
    ASSERT_EQ(r.size(), 2u);
    // A cell without a value is not the same as 0.0: its element is sent empty, while the database
    // stores 0.
    r[0].money.reset();
    r[1].uncollect.reset();

    // The two documents as the services get them.
    const std::string smile = text::fromCp949(batchSmileEdiText(
                                  electronicInvoiceOf(window(true), r[0], c, own(), {"2410", "0001"}), kAccount))
                                  .toStdString();
    EXPECT_NE(smile.find("<TaxInvoice.P_cash></TaxInvoice.P_cash><TaxInvoice.P_check>0</TaxInvoice.P_check>"),
              std::string::npos)
        << smile;

    r[1].chosen = false;
    host.state = QStringLiteral("SmileEDI");
    BatchRun(db(), window(true), r, c, host, services).issue();
    // Both rows are chosen now, yet one bill reaches Hiworks: the first row already has its number
    // from SmileEDI and is passed over.
    r[1].chosen = true;
    host.state = QStringLiteral("Hiworks");
    BatchRun(db(), window(true), r, c, host, services).issue();
    EXPECT_TRUE(host.texts("error").isEmpty()) << host.texts("error").join('|').toStdString();
    EXPECT_TRUE(server.issued("24100001").has_value());
    ASSERT_EQ(server.bills().size(), 1u);
    const std::string hiworksBill = server.bills()[0];
    EXPECT_NE(hiworksBill.find("<bill>0</bill><uncollect></uncollect>"), std::string::npos) << hiworksBill;
    EXPECT_EQ(r[0].bun2 + r[1].bun2, "00010002");
    EXPECT_EQ(count("select count(*) from bil where bi_money = 0 and bi_uncollect = 0 and bi_method in ('S', 'H')"),
              2);
}

TEST_F(BatchThroughServices, AHiworksKeyThatDoesNotOpenEndsTheRunBeforeAnythingIsSent)
{
    // The program's link reads a key this computer cannot open as empty.
    services.hiworksLink = [] { return invoices::etax::HiworksLink{"kovantu.office", "me", "", "X0000"}; };
    std::vector<BatchRow> r = rows();
    issue(r, BatchSide::Sale, "Hiworks");
    EXPECT_TRUE(server.bills().empty());
    EXPECT_EQ(host.texts("error"), QStringList{app::credentialUnreadable(app::Credential::HiworksKey)});
    EXPECT_EQ(count("select count(*) from tex"), 0);
    EXPECT_EQ(count("select count(*) from serial_count"), 0);
    EXPECT_TRUE(r[0].bun1.isEmpty() && r[0].bun2.isEmpty());
    EXPECT_EQ(host.notices, 0);
}

TEST_F(BatchThroughServices, AcceptedButNotSavedNamesTheDocumentAndNeverReusesItsSerial)
{
    // The database refuses the first customer's document after the service has issued it.
    db::execDirect(db(), "create exception e_refused 'refused'");
    // Fires for one name only, so the second customer's document can still be saved and the test
    // can see that the run goes on.
    db::execDirect(db(), QString::fromUtf8("create trigger tex_refuse for tex active before insert position 5 as"
                                           " begin if (new.te_name = '가나상사') then exception e_refused; end"));
    std::vector<BatchRow> r = rows();
    r[2].chosen = false;
    issue(r, BatchSide::Sale, "SmileEDI");
    ASSERT_EQ(host.texts("error").size(), 1);
    const QString said = host.texts("error")[0];
    EXPECT_TRUE(said.contains(u("가나상사")) && said.contains("2410-0001")) << said.toStdString();
    // The service already holds this number, so the row keeps it although tex has no record of it.
    // The next row must take 0002, and the one stored document is that row's.
    EXPECT_EQ(r[0].bun1 + r[0].bun2, "24100001");
    EXPECT_EQ(text("select sc_bun2 from serial_count where sc_bun1 = '2410'"), "0002");
    EXPECT_EQ(count("select count(*) from tex"), 1);
    EXPECT_EQ(r[1].bun2, "0002");
    EXPECT_EQ(host.refreshes, 1);
}

TEST_F(BatchThroughServices, HiworksStoresWhatTheServiceAcceptedByItsResultCode)
{
    std::vector<BatchRow> r = rows();
    r[2].chosen = false;
    issue(r, BatchSide::Sale, "Hiworks");
    EXPECT_EQ(count("select count(*) from tex where te_method = 'H'"), 2);
    EXPECT_EQ(host.checks, 2);
    ASSERT_EQ(server.bills().size(), 2u);
    EXPECT_TRUE(QString::fromStdString(server.bills()[0]).contains("<sendtype>S</sendtype>"));
    EXPECT_EQ(host.notices, 1);

    // The text beside the failing code contains 0000 within 10000, so a search for those digits
    // anywhere in the reply would take a refusal for a success.
    server.hiworksReply("9000", "ERR 10000");
    std::vector<BatchRow> again = rows();
    again[1].chosen = again[2].chosen = false;
    issue(again, BatchSide::Sale, "Hiworks");
    EXPECT_EQ(again[0].bun1, u("실패"));
    ASSERT_EQ(host.texts("inform").size(), 1);
    EXPECT_TRUE(host.texts("inform")[0].startsWith(u("전자세금계산서 전송에 실패하였습니다.\r\r실패 message : ")));
    EXPECT_EQ(count("select count(*) from tex"), 2);
    // The refused document had drawn a third number; the counter is back at 0002, the last one in
    // use.
    EXPECT_EQ(text("select sc_bun2 from serial_count where sc_bun1 = '2410'"), "0002");
    EXPECT_EQ(host.notices, 1);

    // None of these may count as issued: no reply at all, the bare digits, or the digits inside an
    // error text.
    for (const QString &reply : {QString(), QStringLiteral("0000"), QStringLiteral("ERR 10000")})
        EXPECT_FALSE(invoices::etax::ApplyHiworksResult(reply, invoices::etax::DocumentType::TaxInvoice).issued) << reply.toStdString();
    EXPECT_EQ(invoices::etax::ApplyHiworksResult(QString(), invoices::etax::DocumentType::TaxInvoice).message,
              u("전자세금계산서 전송에 실패하였습니다.\r\r실패 message : "));
}

TEST_F(BatchThroughServices, ANameCp949LacksEndsTheSmileEdiRunNamingItBeforeAnythingIsSentOrStored)
{
    // CP949 has no code for U+9FD5. The name is changed in the customer table before rows() runs,
    // so it reaches the document by the usual inquiry.
    db::execWrite(db(), "update customer set cu_name = :n where cu_code = 'C2'", {{"n", u("다라\u9FD5상사")}});
    std::vector<BatchRow> r = rows();
    ASSERT_EQ(r.size(), 3u);
    issue(r, BatchSide::Sale, "SmileEDI");
    EXPECT_EQ(server.issuedCount(), 1u); // the row before it went out
    // The message gives the character, its code point and the field that holds it, so the user can
    // find what to change.
    EXPECT_EQ(host.texts("error"),
              QStringList{u("SmileEDI로 보낼 수 없는 문자 \"\u9FD5\"(U+9FD5)가 들어 있습니다: 상호")});
    EXPECT_EQ(count("select count(*) from tex"), 1);
    EXPECT_EQ(count("select count(*) from tex where te_name = :n", {{"n", u("다라\u9FD5상사")}}), 0);
    EXPECT_TRUE(r[1].bun2.isEmpty());
    // The run ends at the second row; the third is not tried, though its own name could be sent.
    EXPECT_TRUE(r[2].bun2.isEmpty());
}

} // namespace
} // namespace kovantu::test
