// The SmileEDI tag text and the HiworksBillData XML of one document: element order and number
// forms, the sides and partner kinds, the contacts, and values that would change the document.
#include "invoices/etax/etaxfixture.h"

#include "platform/errors.h"
#include "platform/text/cp949.h"

using namespace kovantu;
using namespace kovantu::test;
using namespace kovantu::invoices::etax;

namespace {

// Decodes the CP949 bytes so that the expectations can be written as Unicode text; checks on the
// encoding itself must use the bytes.
QString smileText(const ElectronicInvoice &d)
{
    return text::fromCp949(smileEdiDocumentText(d, account()));
}

// The value goes in as it stands, without escaping, so a caller expecting markup characters has to
// pass them escaped, as the Description check does.
QString element(const char *name, const QString &value)
{
    return QStringLiteral("<TaxInvoice.%1>%2</TaxInvoice.%1>").arg(QLatin1String(name), value);
}

pugi::xml_document parsed(const QString &xml)
{
    pugi::xml_document doc;
    const QByteArray bytes = xml.toUtf8();
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one. load_buffer copies the bytes, so the document may outlive them.
    EXPECT_TRUE(doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8))
        << xml.toStdString();
    return doc;
}

} // namespace

// The fixture's 1000.5 and 100.5 are written as 1000 and 100, because a half goes to the even
// neighbour, while cash 1234.5, quantity 2.5 and unit cost 400.2 keep their decimals. Serialnum
// joins 2512 and 0101, and the business numbers lose their hyphens.
TEST(SmileEdiText, ASaleIsWrittenInTheServicesOrderWithRoundedAmountsAndPlainParts)
{
    const QByteArray bytes = smileEdiDocumentText(saleInvoice(), account());
    const QString t = text::fromCp949(bytes);
    EXPECT_TRUE(t.startsWith(QStringLiteral(
        "<TaxInvoice>\r\n<TaxInvoice.Pubtype>N</TaxInvoice.Pubtype>\r\n<TaxInvoice.Doctype>0101</TaxInvoice.Doctype>\r\n"
        "<TaxInvoice.AmendmentStatusCode></TaxInvoice.AmendmentStatusCode><TaxInvoice.Serialnum>25120101"
        "</TaxInvoice.Serialnum><TaxInvoice.Publicdate>20251231</TaxInvoice.Publicdate>")))
        << t.toStdString();
    EXPECT_EQ(t.count(QStringLiteral("\r\n")), 3) << "line breaks only after the first three";
    // Looked up in the raw bytes, since the decoded text would no longer show which encoding was
    // used.
    EXPECT_TRUE(bytes.contains(text::toCp949(u("코반투상사")))) << "the text is CP949";

    for (const QString &expected :
         {element("S_compnum", QStringLiteral("1234567890")), element("S_a_id", QStringLiteral("demo001")),
          element("R_compnum", QStringLiteral("2208162517")), element("Businesstype", QStringLiteral("01")),
          element("Price", QStringLiteral("1000")), element("Tax", QStringLiteral("100")),
          element("P_cash", QStringLiteral("1234.5")), element("P_check", QStringLiteral("0")),
          element("Itemdate1", QStringLiteral("20251231")), element("Itemqnt1", QStringLiteral("2.5")),
          element("Itemcost1", QStringLiteral("400.2")), element("Itemprice1", QStringLiteral("1000")),
          element("Itemtax1", QStringLiteral("100")), element("Itemdesc1", QString()),
          element("Description", QStringLiteral("A&lt;B &amp; ]]&gt;"))})
        EXPECT_TRUE(t.contains(expected)) << expected.toStdString();
    EXPECT_TRUE(t.endsWith(QStringLiteral(
        "<TaxInvoice.Impo_num></TaxInvoice.Impo_num><TaxInvoice.Impo_cnt></TaxInvoice.Impo_cnt>"
        "<TaxInvoice.Impo_Startdt></TaxInvoice.Impo_Startdt><TaxInvoice.Impo_Enddt></TaxInvoice.Impo_Enddt></TaxInvoice>")));
    // The order of the blocks and of the items' eight elements.
    const QStringList order{"Serialnum", "S_compname", "S_a_phone", "R_compname", "BusinessTypeCode", "R_type",
                            "R_code", "R_a_phone2", "Description", "Businesstype", "Price", "Tax", "P_credit",
                            "Itemdate1", "Itemname1", "Itemnorm1", "Itemqnt1", "Itemcost1", "Itemprice1", "Itemtax1",
                            "Itemdesc1", "Impo_num"};
    qsizetype last = -1;
    for (const QString &name : order) {
        // The closing bracket keeps S_a_phone from matching a longer name such as S_a_phone2. A
        // missing element gives -1, which is never above last, so absence fails as well as a wrong
        // order.
        const qsizetype at = t.indexOf(QStringLiteral("<TaxInvoice.") + name + QLatin1Char('>'));
        EXPECT_GT(at, last) << name.toStdString();
        last = at;
    }
}

TEST(SmileEdiText, PartnerKindsSidesAndBillsChangeTheirElements)
{
    const struct {
        PartnerKind kind;
        const char *code, *type;
    } kinds[] = {{PartnerKind::Company, "01", "서비스"}, {PartnerKind::Person, "02", "."}, {PartnerKind::Foreigner, "03", "."}};
    for (const auto &k : kinds) {
        ElectronicInvoice d = saleInvoice();
        d.partnerKind = k.kind;
        const QString t = smileText(d);
        // Searching for the three elements joined together also checks that they follow each other
        // directly. A person or foreigner gets a dot for type and classification, although the
        // fixture's partner has 서비스 and 유통 filled in.
        EXPECT_TRUE(t.contains(element("BusinessTypeCode", QString::fromLatin1(k.code)) + element("R_type", u(k.type))
                               + element("R_classification", k.kind == PartnerKind::Company ? u("유통") : u("."))))
            << k.code;
    }

    ElectronicInvoice purchase = saleInvoice();
    // On a purchase the parties swap places: the partner 2208162517 moves to the S_ elements as
    // supplier and the own company 1234567890 to the R_ elements.
    purchase.side = InvoiceSide::Purchase;
    const QString r = smileText(purchase);
    EXPECT_TRUE(r.contains(element("Pubtype", QStringLiteral("R"))));
    EXPECT_TRUE(r.contains(element("S_compname", u("한빛유통")) + element("S_compnum", QStringLiteral("2208162517"))
                           + element("BusinessTypeCode", QStringLiteral("01"))));
    EXPECT_TRUE(r.contains(element("R_compname", u("코반투상사")) + element("R_compnum", QStringLiteral("1234567890"))));
    EXPECT_EQ(r.count(u("수기입력")), 2);

    ElectronicInvoice bill = saleInvoice();
    bill.type = DocumentType::Bill;
    bill.kind = TaxKind::ZeroRated; // a bill is always 0301
    const QString b = smileText(bill);
    EXPECT_TRUE(b.contains(element("Doctype", QStringLiteral("0301"))));
    // Empty and not 0, although the fixture has a VAT of 100.5 on the totals and the row: a bill
    // carries no tax.
    EXPECT_TRUE(b.contains(element("Tax", QString())));
    EXPECT_TRUE(b.contains(element("Itemtax1", QString())));

    ElectronicInvoice zero = saleInvoice();
    // With the same tax kind as the bill above, a tax invoice does become 0102, and a claim turns
    // Businesstype from 01 to 02.
    zero.kind = TaxKind::ZeroRated;
    zero.receiptOrClaim = ReceiptOrClaim::Claim;
    // The date is the document's year followed by the two cells without padding: 2025, 12 and 5
    // give 2025125, seven digits.
    zero.rows[0].month = QStringLiteral("12");
    zero.rows[0].day = QStringLiteral("5");
    const QString z = smileText(zero);
    EXPECT_TRUE(z.contains(element("Doctype", QStringLiteral("0102"))));
    EXPECT_TRUE(z.contains(element("Businesstype", QStringLiteral("02"))));
    EXPECT_TRUE(z.contains(element("Itemdate1", QStringLiteral("2025125")))) << "cells as they stand";
}

TEST(EtaxNumbers, RoundedIntegersGoToTheEvenNeighbourAndPlainNumbersAreShortest)
{
    // Halves are exact in binary, so 1000.5 and 1001.5 are true ties: they give 1000 and 1002,
    // where rounding half up would turn the first into 1001. 0.1 + 0.2 is stored slightly above
    // 0.3 and still has to print as 0.3, and 12345678901 is past the 32-bit range and must not
    // turn into an exponent.
    const struct {
        double value;
        const char *rounded, *plain;
    } cases[] = {{1000.5, "1000", "1000.5"}, {1001.5, "1002", "1001.5"}, {2.5, "2", "2.5"}, {3.5, "4", "3.5"},
                 {-2.5, "-2", "-2.5"},       {0, "0", "0"},             {400.25, "400", "400.25"},
                 {0.1 + 0.2, "0", "0.3"},    {12345678901.0, "12345678901", "12345678901"}};
    for (const auto &c : cases) {
        EXPECT_EQ(roundedInteger(c.value), QLatin1String(c.rounded)) << c.value;
        EXPECT_EQ(plainNumber(c.value), QLatin1String(c.plain)) << c.value;
    }
}

TEST(HiworksBillData, ASaleCarriesBothBlocksTheContactsAndTheNumberForms)
{
    ElectronicInvoice d = saleInvoice();
    // Tested with 2500.5 here and 2501.5 at the end: dropping the fraction would pass the first
    // with 2500 but give 2501 for the second, and rounding half up would give 2501 for the first.
    d.credit = 2500.5;
    d.rows[0].unitPrice = 400.25;
    d.partner.contact2.ticked = true; // both ticked, the second one unnamed
    const QString xml = hiworksBillData(d);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><HiworksBillData><service_info_array>")));
    EXPECT_FALSE(xml.contains(QLatin1Char('\n')));
    EXPECT_TRUE(xml.contains(QStringLiteral("<total></total>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<uncollect>2500</uncollect>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<oneprice>400.25</oneprice>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<count>2.5</count>")));
    // Hiworks gets the number with its hyphens and the date as 2025-12-31, while the SmileEDI text
    // strips both.
    EXPECT_TRUE(xml.contains(QStringLiteral("<r_number>220-81-62517</r_number>")));

    const pugi::xml_document doc = parsed(xml);
    const pugi::xml_node root = doc.document_element();
    const auto blocks = root.select_nodes("service_info_array");
    // ASSERT stops here, because the checks below index both blocks. The first holds the own
    // company, the second the partner.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(at(blocks[0].node(), "s_name"), "코반투상사");
    EXPECT_EQ(at(blocks[1].node(), "r_name"), "한빛유통");
    EXPECT_EQ(at(blocks[1].node(), "r_master"), "박사장");
    EXPECT_EQ(at(root, "c_name"), "최과장");
    EXPECT_EQ(at(root, "c_name2"), "한빛유통") << "a blank contact name is the partner's";
    EXPECT_EQ(at(root, "c_email2"), "desk@hanbit.test");
    EXPECT_EQ(at(root, "kind"), "A");
    EXPECT_EQ(at(root, "sendtype"), "S");
    EXPECT_EQ(at(root, "book_no"), "2512");
    EXPECT_EQ(at(root, "issue_date"), "2025-12-31");
    EXPECT_EQ(at(root, "p_type"), "R");
    // pugixml answers a missing child with a null node of type node_null; even an empty CDATA
    // section would show as a child here.
    EXPECT_EQ(root.select_node("service_account_array/etc").node().first_child().type(), pugi::node_null)
        << "a null cell is an empty element";

    d.credit = 2501.5;
    EXPECT_TRUE(hiworksBillData(d).contains(QStringLiteral("<uncollect>2502</uncollect>")));
}

TEST(HiworksBillData, ContactsFollowTheTicksAndPurchasesAndBillsTurnTheirFields)
{
    // The first three rows fill a single contact: the ticked one, or the first when none is
    // ticked. Only with both ticked does the second go to the fields numbered 2, which otherwise
    // stay empty.
    const struct {
        bool first, second;
        const char *email, *name, *email2;
    } cases[] = {{true, false, "choi@hanbit.test", "최과장", ""},
                 {false, true, "desk@hanbit.test", "한빛유통", ""},
                 {false, false, "choi@hanbit.test", "최과장", ""},
                 {true, true, "choi@hanbit.test", "최과장", "desk@hanbit.test"}};
    for (const auto &c : cases) {
        ElectronicInvoice d = saleInvoice();
        d.partner.contact1.ticked = c.first;
        d.partner.contact2.ticked = c.second;
        const pugi::xml_document doc = parsed(hiworksBillData(d));
        EXPECT_EQ(at(doc.document_element(), "c_email"), c.email) << c.first << c.second;
        EXPECT_EQ(at(doc.document_element(), "c_name"), c.name) << c.first << c.second;
        EXPECT_EQ(at(doc.document_element(), "c_email2"), c.email2) << c.first << c.second;
    }

    ElectronicInvoice purchase = saleInvoice();
    purchase.side = InvoiceSide::Purchase;
    purchase.partnerKind = PartnerKind::Person;
    const pugi::xml_document p = parsed(hiworksBillData(purchase));
    EXPECT_EQ(at(p.document_element(), "sendtype"), "R");
    EXPECT_EQ(at(p.document_element(), "service_info_array/s_name"), "한빛유통");
    EXPECT_EQ(at(p.document_element(), "service_info_array/s_master"), "한빛유통") << "a person's name is its master";

    ElectronicInvoice bill = saleInvoice();
    bill.type = DocumentType::Bill;
    const pugi::xml_document b = parsed(hiworksBillData(bill));
    EXPECT_EQ(at(b.document_element(), "kind"), "B");
    EXPECT_EQ(at(b.document_element(), "d_type"), "B");
    EXPECT_EQ(at(b.document_element(), "tax"), "");
    EXPECT_EQ(at(b.document_element(), "service_account_array/tax_row"), "");
    EXPECT_EQ(at(b.document_element(), "service_account_array/sum"), "1000.5");
}

TEST(EtaxDocuments, MarkupInValuesStaysTextAndControlCharactersAreRefused)
{
    ElectronicInvoice d = saleInvoice();
    // Inside a CDATA section the first ]]> ends it, so this name would be cut after the x and the
    // rest read as a price element unless the writer splits the section.
    d.rows[0].name = QStringLiteral("x]]><price>1</price>");
    d.partner.name = QStringLiteral("A&B <Co>");
    const pugi::xml_document doc = parsed(hiworksBillData(d));
    const pugi::xml_node root = doc.document_element();
    // A split CDATA value reads back whole: its sections joined.
    std::string subject;
    for (pugi::xml_node part : root.select_node("service_account_array/subject").node().children())
        subject += part.value();
    EXPECT_EQ(subject, "x]]><price>1</price>");
    EXPECT_EQ(root.select_nodes("service_account_array/price").size(), 1u);
    // at() returns just the first text node, so these two values must arrive in one piece to
    // match, unlike subject, whose parts are joined above.
    EXPECT_EQ(at(root, "remark"), "A<B & ]]>");
    EXPECT_EQ(at(root, "service_info_array[2]/r_name"), "A&B <Co>");

    const etax::SmileEdiClient::Document fields = etax::tagTextFields(smileEdiDocumentText(d, account()));
    EXPECT_EQ(fields.at(QStringLiteral("Itemname1")), QStringLiteral("x]]><price>1</price>"));
    EXPECT_EQ(fields.at(QStringLiteral("Description")), QStringLiteral("A<B & ]]>"));
    EXPECT_EQ(fields.count(QStringLiteral("price")), 0u);

    // XML 1.0 allows no control characters below U+0020 except tab, line feed and carriage return,
    // not even as character references. The last case here shows those three passing.
    ElectronicInvoice bad = saleInvoice();
    bad.memo = QStringLiteral("line\x01");
    EXPECT_THROW(smileEdiDocumentText(bad, account()), UserError);
    EXPECT_THROW(hiworksBillData(bad), UserError);
    // Starting over from saleInvoice drops the bad memo, which would otherwise raise the error in
    // place of the row's remark.
    bad = saleInvoice();
    bad.rows[0].remark = QStringLiteral("\x1b[0m");
    EXPECT_THROW(hiworksBillData(bad), UserError);
    bad = saleInvoice();
    bad.memo = QStringLiteral("two\r\nlines\tand a tab");
    EXPECT_NO_THROW(hiworksBillData(bad));
}

TEST(EtaxDocuments, NoncharactersAreRefusedByBothServicesAndCharactersWithoutCp949BySmileEdiAlone)
{
    // U+FFFE, U+FFFF and lone surrogates aren't XML characters, so both writers refuse them. Valid
    // characters that CP949 can't hold stop SmileEDI alone, since Hiworks gets UTF-8. A surrogate
    // pair is reported as one code point, U+1F600, a lone half as its own value, U+D83D, and each
    // message ends with the field's label.
    const struct {
        const char *what;
        void (*set)(ElectronicInvoice &);
        const char *hiworks; // the refusal, or nullptr when the document goes out
        const char *smileEdi;
    } cases[] = {
        {"U+FFFF in the note", [](ElectronicInvoice &d) { d.memo = QStringLiteral("끝\uFFFF"); },
         "보낼 수 없는 문자(U+FFFF)가 들어 있습니다: 비고", "보낼 수 없는 문자(U+FFFF)가 들어 있습니다: 비고"},
        {"U+FFFE in the name", [](ElectronicInvoice &d) { d.partner.name = QStringLiteral("\uFFFE상사"); },
         "보낼 수 없는 문자(U+FFFE)가 들어 있습니다: 상호", "보낼 수 없는 문자(U+FFFE)가 들어 있습니다: 상호"},
        {"a lone surrogate", [](ElectronicInvoice &d) { d.rows[0].size = QStringLiteral("10") + QChar(0xD83D); },
         "보낼 수 없는 문자(U+D83D)가 들어 있습니다: 규격", "보낼 수 없는 문자(U+D83D)가 들어 있습니다: 규격"},
        {"an ideograph CP949 lacks", [](ElectronicInvoice &d) { d.rows[0].name = QStringLiteral("\u9FD5 세트"); },
         nullptr, "SmileEDI로 보낼 수 없는 문자 \"\u9FD5\"(U+9FD5)가 들어 있습니다: 품목"},
        {"an emoji", [](ElectronicInvoice &d) { d.partner.contact1.name = QStringLiteral("김😀"); }, nullptr,
         "SmileEDI로 보낼 수 없는 문자 \"😀\"(U+1F600)가 들어 있습니다: 담당자1"},
        {"Hanja and symbols CP949 holds", [](ElectronicInvoice &d) { d.memo = QStringLiteral("漢字 ㈜ ① ※"); },
         nullptr, nullptr},
    };
    for (const auto &c : cases) {
        ElectronicInvoice d = saleInvoice();
        c.set(d);
        if (c.hiworks) {
            // try and catch instead of EXPECT_THROW, because the text of the message is compared
            // too; ADD_FAILURE reports a document that was accepted.
            try {
                hiworksBillData(d);
                ADD_FAILURE() << c.what << ": Hiworks took it";
            } catch (const UserError &e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.hiworks)) << c.what;
            }
        } else {
            parsed(hiworksBillData(d));
        }
        if (c.smileEdi) {
            try {
                smileEdiDocumentText(d, account());
                ADD_FAILURE() << c.what << ": SmileEDI took it";
            } catch (const UserError &e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.smileEdi)) << c.what;
            }
        } else {
            // Reading the memo back shows that nothing was replaced on the way to CP949, such as
            // 漢字 by question marks.
            EXPECT_EQ(etax::tagTextFields(smileEdiDocumentText(d, account())).at(QStringLiteral("Description")),
                      d.memo)
                << c.what;
        }
    }
}
